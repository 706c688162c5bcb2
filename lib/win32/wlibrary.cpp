// wlibrary -- libraries loaded from the program's own folder.
#include "lib/win32/wlibrary.h"

#include <cstring>

#include "lib/modid.h"

MODULE_ID("wlibrary", 1);

int ProgramLibraryPath(const char *name, char *out, int size) {
  char exe[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  if (n == 0 || n >= MAX_PATH || !name || !out) return 0;
  exe[n] = 0;
  // The folder ends at the last separator; a '\' that is the second byte of
  // a double-byte character is not one.
  char *cut = exe;
  for (char *p = exe; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/') cut = p + 1;
  size_t folder = (size_t)(cut - exe), length = std::strlen(name);
  if (folder + length + 1 > (size_t)size) return 0;
  std::memcpy(out, exe, folder);
  std::memcpy(out + folder, name, length + 1);
  for (char *p = out; *p; p = CharNextA(p))
    if (*p == '/') *p = '\\';
  return 1;
}

HMODULE LoadProgramLibrary(const char *name) {
  char path[MAX_PATH + 1];
  if (!ProgramLibraryPath(name, path, sizeof path)) return nullptr;
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
