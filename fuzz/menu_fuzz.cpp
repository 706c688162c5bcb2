// Menu sections from an outside key file.  The input is cut into lines; each
// line is taken raw, and lines whose first byte is below 8 are shaped into a
// likely line (a keyword or an item with a command name, a macro or a stray
// word) so that most runs reach cascades, marks and the log.  After each
// section the tree must keep its rules, and freeing must leave nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/menu.h"
#include "lib/yprofile.h"

namespace {

int NextId;
int RegisterMacro(const char *) { return NextId <= 7000 ? NextId++ : 0; }
void Log(const char *) {}

std::string Shaped(const std::string &raw) {
  static const char *const keywords[] = {"menubar ", "popup ", "separator", "cascade ", "end", "END"};
  int kind = raw[0];
  std::string rest = raw.substr(1);
  if (kind < 6) return keywords[kind] + rest;
  if (rest.empty()) return "\"\"";
  unsigned char pick = (unsigned char)rest[0];
  std::string word = pick % 3 == 0 ? CommandTable[pick % COMMAND_COUNT].name
                     : pick % 3 == 1 ? "$" + rest.substr(1, 8)
                                     : rest.substr(1, 5);
  return "\"" + rest + "\" " + word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  CommandHost h = {};
  h.iniErrorLog = Log;
  h.registerMacroCommand = RegisterMacro;
  SetCommandHost(&h);
  std::vector<std::string> text;
  std::string line;
  for (size_t i = 0; i <= size; i++) {
    char c = i < size ? (char)data[i] : '\n';
    if (c == '\n') {
      if (line.size() >= PROFILE_LINE_MAX) line.resize(PROFILE_LINE_MAX - 1);
      if (!line.empty()) text.push_back((unsigned char)line[0] < 8 ? Shaped(line) : line);
      line.clear();
    } else if (c != 0 && c != '\r') {
      line += c;
    }
  }
  std::vector<const char *> lines;
  for (const auto &s : text) lines.push_back(s.c_str());
  for (int type = 0; type < MENU_TYPES; type++) {
    NextId = 6001;
    MenuDefinitionParse(type, lines.data(), nullptr, (int)lines.size(), "K.INI");
    if (MenuDefinitionCheck(&MenuDefinitions[type]) != 0) __builtin_trap();
  }
  MenuDefinitionsFree();
  SetCommandHost(nullptr);
  return 0;
}
