// savesys, Win32 side: the temporary directory, the drive type, creation
// times and the access lists of files (under Wine: their permission bits),
// straight from the system (none of these goes through the file layer: none
// of them decides whether text survives).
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

// ---- permission bits under Wine ------------------------------------------------------
//
// Wine keeps a file's access list as its Unix permission bits, and the
// translation is lossy both ways: an access list read from a 0644 file and
// set on another makes that one 0775 (every save would widen the file).
// Under Wine on Linux the bits themselves are copied instead, through the
// kernel's own stat64 and chmod (int 0x80: the system calls of 32-bit Linux,
// which a 32-bit Wine process makes like any other); the Unix names come
// from Wine's wine_get_unix_file_name.  Elsewhere under Wine nothing is
// copied: a new file keeps the bits the system gave it.

typedef char *(__cdecl *UnixNameFn)(const WCHAR *dosName);
typedef void(__cdecl *HostVersionFn)(const char **sysname, const char **release);

enum { WINE_NO = 0, WINE_LINUX = 1, WINE_OTHER = 2 };

static int WineKind() {
  static int kind = -1;
  if (kind >= 0) return kind;
  HMODULE nt = GetModuleHandleA("ntdll.dll");
  HostVersionFn host = nt ? (HostVersionFn)(void *)GetProcAddress(nt, "wine_get_host_version") : nullptr;
  if (!nt || !GetProcAddress(nt, "wine_get_version")) {
    kind = WINE_NO;
  } else {
    const char *sys = nullptr, *release = nullptr;
    if (host) host(&sys, &release);
    kind = sys && !std::strcmp(sys, "Linux") ? WINE_LINUX : WINE_OTHER;
  }
  return kind;
}

// The Unix name of a path (process heap; free with HeapFree), or null.
static char *UnixName(const char *path) {
  static UnixNameFn unixName = (UnixNameFn)(void *)GetProcAddress(
      GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
  WCHAR wide[WPATH_BUF];
  char p[WPATH_BUF];
  systemPath(path, p);
  if (!unixName || !MultiByteToWideChar(CP_ACP, 0, p, -1, wide, WPATH_BUF)) return nullptr;
  return unixName(wide);
}

static long LinuxCall2(long number, long a, long b) {
  long r;
  __asm__ volatile("int $0x80" : "=a"(r) : "a"(number), "b"(a), "c"(b) : "memory");
  return r;
}

static int CopyUnixMode(const char *from, const char *to) {
  enum { SYS_CHMOD = 15, SYS_STAT64 = 195, STAT64_SIZE = 96, STAT64_MODE = 16 };
  char *f = UnixName(from), *t = UnixName(to);
  int ok = 0;
  unsigned char st[STAT64_SIZE + 32];
  if (f && t && LinuxCall2(SYS_STAT64, (long)f, (long)st) == 0) {
    unsigned mode;
    std::memcpy(&mode, st + STAT64_MODE, sizeof mode);
    ok = LinuxCall2(SYS_CHMOD, (long)t, (long)(mode & 07777)) == 0;
  }
  if (f) HeapFree(GetProcessHeap(), 0, f);
  if (t) HeapFree(GetProcessHeap(), 0, t);
  return ok;
}

// Windows NT only: the other systems keep no access lists.  Wine: see above.
int PlatformCopyFileSecurity(const char *from, const char *to) {
  enum { SECURITY_BUFFER = 30000 };
  int wine = WineKind();
  if (wine == WINE_LINUX) return CopyUnixMode(from, to);
  if (wine == WINE_OTHER) return 0;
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
