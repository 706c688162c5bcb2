// Key-definition lines from an outside file.  Each input is parsed as a raw
// line, and also shaped into a likely line (modifiers, a key, "=", a value of
// some kind, a label) so that most runs reach the storing and writing paths:
// nothing may leave its buffer, and a stored row written back must read back
// as the same row.
#include <cstdint>
#include <cstring>
#include <string>

#include "editor/commands/commands.h"
#include "editor/commands/keyset.h"

namespace {

// The bytes as one raw line, as the profile engine hands it (no NUL, CR, LF).
std::string RawLine(const uint8_t *p, size_t n) {
  std::string s(reinterpret_cast<const char *>(p), n);
  for (char &c : s)
    if (c == 0 || c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string Quoted(const std::string &s) {
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// byte 0: modifier words; byte 1: key; byte 2: value kind; the rest: the
// value text, then after a 0xFF byte the label text.
std::string ShapedLine(const uint8_t *p, size_t n) {
  if (n < 3) return "";
  static const char *const words[] = {"CTRL", "SHIFT", "MENU", "SCROLL"};
  std::string line;
  for (int i = 0; i < 4; i++)
    if (p[0] & (1 << i)) line += std::string(words[i]) + " ";
  if (p[1] < 128) line += KeyNameTable[p[1] % KEY_NAME_COUNT].name;
  else line += std::string(1, (char)('A' + p[1] % 26)) + (p[1] & 1 ? "" : "B");
  std::string rest = RawLine(p + 3, n - 3), value = rest, label;
  size_t cut = rest.find('\xFF');
  if (cut != std::string::npos) {
    value = rest.substr(0, cut);
    label = rest.substr(cut + 1);
  }
  line += " = ";
  switch (p[2] % 4) {
    case 0: line += Quoted(value); break;
    case 1: line += "#" + value.substr(0, value.find_first_of(" \t")); break;
    case 2: line += "$" + value.substr(0, value.find_first_of(" \t")); break;
    default: line += CommandTable[p[2] % COMMAND_COUNT].name; break;
  }
  if (!label.empty()) line += " " + Quoted(label);
  return line;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void StoreAndReadBack(const std::string &line) {
  KeyLine k;
  if (KeyLineParse(line.c_str(), &k) != KEYLINE_OK) return;
  if (KeyBindingRowsWritten >= KEY_TABLE_LIMIT || KeySequenceRowsWritten >= KEY_TABLE_LIMIT)
    Check(KeyTablesCreate() == 1);
  Check(KeyLineStore(line.c_str()) == KEYLINE_OK);
  char out[KEY_LINE_MAX * 3];
  if (k.sequence)
    KeySequenceLineText(&KeySequences[KeySequenceRowsWritten - 1], out, sizeof out);
  else
    KeyBindingLineText(&KeyBindings[KeyBindingRowsWritten - 1], out, sizeof out);
  if (std::strlen(out) >= KEY_LINE_MAX - 1) return;  // would not fit a profile line
  KeyLine again;
  Check(KeyLineParse(out, &again) == KEYLINE_OK);
  Check(again.sequence == k.sequence && again.kind == k.kind);
  if (k.sequence)
    Check(again.first == k.first && again.second == k.second && again.flags == k.flags);
  else
    Check(again.code == k.code && again.hasLabel == k.hasLabel);
  Check(std::strcmp(again.value, k.value) == 0 && again.commandIndex == k.commandIndex);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool made = KeyTablesCreate() == 1;
  if (!made) return 0;
  if (size > 700) size = 700;
  StoreAndReadBack(RawLine(data, size));
  StoreAndReadBack(ShapedLine(data, size));
  Check(KeyTablesCheck() == 0);
  return 0;
}
