// paths, Windows side: the system's full path name, current directory and
// drive type.  Drive first: SetCurrentDirectory of "D:/x" also makes D: the
// current drive.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "editor/store/paths.h"

// The system's form of a path: '\' separators, cut to the buffer.
static void SystemPath(const char *in, char *out, int size) {
  snprintf(out, (size_t)size, "%s", in);
  ToBackslashes(out);
}

uint32_t PlatformFullPath(const char *path, char *out, int size) {
  char system[MAX_PATH * 2];
  SystemPath(path, system, (int)sizeof system);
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
  SystemPath(path, system, (int)sizeof system);
  if (!SetCurrentDirectoryA(system)) return GetLastError() ? GetLastError() : ERROR_PATH_NOT_FOUND;
  return 0;
}

int PlatformDriveType(const char *root) { return (int)GetDriveTypeA(root); }
