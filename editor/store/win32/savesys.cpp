// savesys, Win32 side: the temporary directory, the drive type, creation
// times and the access lists of files, straight from the system (none of
// these goes through the file layer: none of them decides whether text
// survives).
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "editor/store/savesys.h"
#include "lib/wfnsplit.h"

static void systemPath(const char *path, char *out) {
  std::snprintf(out, WPATH_BUF, "%s", path);
  for (char *p = out; *p; p++)
    if (*p == '/') *p = '\\';
}

int PlatformTempDir(char *out) {
  DWORD n = GetTempPathA(WPATH_BUF, out);
  return n > 0 && n < WPATH_MAX;
}

int PlatformIsFixedDisk(const char *path) {
  char root[4] = {0, ':', '\\', 0};
  if (!path[0] || path[1] != ':') return 1;  // a network path: cannot be told here
  root[0] = path[0];
  UINT kind = GetDriveTypeA(root);
  return kind == DRIVE_FIXED || kind == DRIVE_RAMDISK || kind == DRIVE_UNKNOWN;
}

int PlatformCopyCreationTime(const char *from, FileHandle to) {
  char p[WPATH_BUF];
  systemPath(from, p);
  HANDLE h = CreateFileA(p, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FILETIME created;
  BOOL ok = GetFileTime(h, &created, nullptr, nullptr);
  CloseHandle(h);
  return ok && SetFileTime((HANDLE)(intptr_t)to, &created, nullptr, nullptr);
}

// Windows NT only: the other systems keep no access lists.
int PlatformCopyFileSecurity(const char *from, const char *to) {
  enum { SECURITY_BUFFER = 30000 };
  OSVERSIONINFOA v;
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExA(&v) || v.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
  char f[WPATH_BUF], t[WPATH_BUF];
  systemPath(from, f);
  systemPath(to, t);
  static unsigned char buffer[SECURITY_BUFFER];
  DWORD needed = 0;
  if (!GetFileSecurityA(f, DACL_SECURITY_INFORMATION, (PSECURITY_DESCRIPTOR)buffer,
                        sizeof buffer, &needed))
    return 0;
  return SetFileSecurityA(t, DACL_SECURITY_INFORMATION, (PSECURITY_DESCRIPTOR)buffer) != 0;
}
