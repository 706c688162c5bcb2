// Fuzz target for the command line of bvw32 (text another program chose):
// any line is split within the table's limits into terminated copies of its
// own bytes, and the file-argument walk over it (with -J, ',' continuation
// arguments and line/column parts) stays inside the table and its buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/view/medit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string line((const char *)data, size);
  line = line.substr(0, line.find('\0'));
  if (!SplitCommandLine(line.c_str(), "Z:/bv/bvw32.exe")) return 0;
  if (ArgCount < 1 || ArgCount > ARG_KEPT_MAX || ArgVector[ArgCount] != nullptr) abort();
  if (strcmp(ArgVector[0], "Z:/bv/bvw32.exe") != 0) abort();
  for (int i = 1; i < ArgCount; i++) {
    size_t n = strlen(ArgVector[i]);
    if (n == 0 && line.find('"') == std::string::npos) abort();  // only "" makes an empty one
    if (n > line.size()) abort();
  }
  FileArgumentWalk walk;
  FileArgumentsBegin(&walk);
  FileArgument arg;
  int files = 0;
  while (FileArgumentNext(&walk, &arg)) {
    if (walk.index > ArgCount || ++files > ArgCount) abort();
    if (strlen(arg.path) >= sizeof arg.path) abort();
    if (arg.line < -1 || arg.column < 0) abort();
  }
  FreeArgVector();
  return 0;
}
