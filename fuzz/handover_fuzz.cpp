// Fuzz target for the data another process hands the frame (WM_COPYDATA
// 3032 and 3035): any bytes of any stated length are copied only within
// that length and terminated; an open-file text gives a path inside its
// buffer or is refused; a help text runs nothing but an id of the command
// table.  The second half of the input is also walked as a second start's
// command line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/commands/commands.h"
#include "editor/view/instance.h"
#include "editor/view/medit.h"

static int Enabled() { return 1; }
static void NoBeep() {}
static int CheckSent(int number, const char *text) {
  if (number != 3032 && number != 3034) abort();
  if (text && strlen(text) >= HANDOVER_BUFFER) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The exact bytes on the heap, so that reading past them is caught.
  std::vector<uint8_t> bytes(data, data + size);
  static char text[HANDOVER_BUFFER];
  int rc = CopyHandOverText(size ? bytes.data() : nullptr, (uint32_t)size, text, sizeof text);
  if (rc == HANDOVER_TEXT) {
    size_t n = strlen(text);
    if (n > size || memcmp(text, data, n) != 0) abort();
    FileArgument arg;
    if (ParseOpenFileText(text, &arg) == 0 && strlen(arg.path) >= WPATH_MAX) abort();
    HelpRequest r;
    ParseHelpText(text, &r);
    if (r.kind == HELPREQ_COMMAND && CommandIndexById(r.command) < 0) abort();
    if (r.kind != HELPREQ_COMMAND && r.command) abort();
    if (strlen(r.name) >= sizeof r.name) abort();
  } else if (text[0] != 0) {
    abort();
  }

  std::string line((const char *)data + size / 2, size - size / 2);
  line = line.substr(0, line.find('\0'));
  if (!SplitCommandLine(line.c_str(), "Z:/bv/bvw32.exe")) return 0;
  HandOverPort port = {Enabled, NoBeep, CheckSent, nullptr};
  static char buffer[HANDOVER_BUFFER];
  int sent;
  HandOverArguments(&port, buffer, &sent);
  FreeArgVector();
  return 0;
}
