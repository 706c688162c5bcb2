// paths, Windows side: the system's full path name and current directory.
// Drive first: SetCurrentDirectory of "D:/x" also makes D: the current drive.
#include <windows.h>

#include <cstring>

#include "editor/view/paths.h"

static void ToBackslashes(const char *in, char *out, int size) {
  int i = 0;
  for (; in[i] && i < size - 1; i++) out[i] = in[i] == '/' ? '\\' : in[i];
  out[i] = 0;
}

uint32_t PlatformFullPath(const char *path, char *out, int size) {
  char system[MAX_PATH * 2];
  ToBackslashes(path, system, (int)sizeof system);
  DWORD n = GetFullPathNameA(system, (DWORD)size, out, nullptr);
  if (n == 0) return GetLastError() ? GetLastError() : ERROR_INVALID_NAME;
  if (n >= (DWORD)size) return ERROR_FILENAME_EXCED_RANGE;
  return 0;
}

int PlatformGetCurrentDir(char *out, int size) {
  DWORD n = GetCurrentDirectoryA((DWORD)size, out);
  return n > 0 && n < (DWORD)size;
}

uint32_t PlatformSetCurrentDir(const char *path) {
  char system[MAX_PATH * 2];
  ToBackslashes(path, system, (int)sizeof system);
  if (!SetCurrentDirectoryA(system)) return GetLastError() ? GetLastError() : ERROR_PATH_NOT_FOUND;
  return 0;
}
