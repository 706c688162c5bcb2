// wsys, Win32 side: the file layer's system table over the Win32 API.
// Paths become the system's form ('/' turned into '\') only here, at the
// call; every failure stores GetLastError() with SetLastErrorCode.
// A FileHandle is the HANDLE's value (Win32 handles fit in 32 bits).
#include <windows.h>

#include <cstring>

#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wfnsplit.h"
#include "lib/wsys.h"

MODULE_ID("wsys", 3);

void FileSysSetDriveRoot(const char *) {}

static void Fail(void) { SetLastErrorCode(GetLastError()); }

// '/' is never a Shift-JIS trail byte, so the turn is byte by byte.
static int SystemPath(const char *path, char *out) {
  size_t n = strlen(path);
  if (n > WPATH_MAX) {
    SetLastErrorCode(BVERR_FILENAME_EXCED_RANGE);
    return -1;
  }
  for (size_t i = 0; i <= n; i++) out[i] = path[i] == '/' ? '\\' : path[i];
  return 0;
}

static HANDLE H(FileHandle h) { return (HANDLE)(intptr_t)h; }

static FileHandle WinOpen(const char *path, int access, int share, int create) {
  char p[WPATH_BUF];
  if (SystemPath(path, p) != 0) return BV_NO_FILE;
  static const DWORD accessBits[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  static const DWORD shareBits[] = {0, FILE_SHARE_READ, FILE_SHARE_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE};
  static const DWORD disposition[] = {OPEN_EXISTING, CREATE_ALWAYS, CREATE_NEW};
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  if (create & WSYS_DELETE_ON_CLOSE)
    attributes = FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE;
  HANDLE h = CreateFileA(p, accessBits[access], shareBits[share], nullptr,
                         disposition[create & WSYS_CREATE_MASK], attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Fail();
    return BV_NO_FILE;
  }
  return (FileHandle)(intptr_t)h;
}

static int32_t WinRead(FileHandle h, void *buf, uint32_t n) {
  DWORD got = 0;
  if (!ReadFile(H(h), buf, n, &got, nullptr)) {
    Fail();
    return -1;
  }
  return (int32_t)got;
}

static int32_t WinWrite(FileHandle h, const void *buf, uint32_t n) {
  DWORD put = 0;
  if (!WriteFile(H(h), buf, n, &put, nullptr)) {
    Fail();
    return -1;
  }
  return (int32_t)put;
}

static uint32_t WinSeek(FileHandle h, int32_t offset, int origin) {
  static const DWORD method[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  if (origin < 0 || origin > 2) {
    SetLastErrorCode(BVERR_INVALID_PARAMETER);
    return 0xFFFFFFFFu;
  }
  SetLastError(NO_ERROR);
  DWORD r = SetFilePointer(H(h), offset, nullptr, method[origin]);
  if (r == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) Fail();
  return r;
}

static int WinClose(FileHandle h) {
  if (CloseHandle(H(h))) return 0;
  Fail();
  return -1;
}

// FAT date (high word) and time (low word), local time; 0 when the time has
// no FAT form (before 1980).
static int PackFileTime(const FILETIME *ft, uint32_t *packed) {
  FILETIME local;
  WORD date = 0, time = 0;
  *packed = 0;
  if (!FileTimeToLocalFileTime(ft, &local) || !FileTimeToDosDateTime(&local, &date, &time))
    return -1;
  *packed = (uint32_t)date << 16 | time;
  return 0;
}

static int WinFileTime(FileHandle h, uint32_t *packed) {
  FILETIME ft;
  if (!GetFileTime(H(h), nullptr, nullptr, &ft) || PackFileTime(&ft, packed) != 0) {
    Fail();
    return -1;
  }
  return 0;
}

static int WinRename(const char *from, const char *to) {
  char f[WPATH_BUF], t[WPATH_BUF];
  if (SystemPath(from, f) != 0 || SystemPath(to, t) != 0) return -1;
  if (MoveFileA(f, t)) return 0;
  Fail();
  return -1;
}

static int WinRemove(const char *path) {
  char p[WPATH_BUF];
  if (SystemPath(path, p) != 0) return -1;
  if (DeleteFileA(p)) return 0;
  Fail();
  return -1;
}

static int WinSetAttributes(const char *path, uint32_t attr) {
  char p[WPATH_BUF];
  if (SystemPath(path, p) != 0) return -1;
  if (SetFileAttributesA(p, attr)) return 0;
  Fail();
  return -1;
}

static void FillRecord(const WIN32_FIND_DATAA &d, FindRecord *rec) {
  memset(rec, 0, sizeof *rec);
  rec->size = d.nFileSizeLow;
  rec->attributes = d.dwFileAttributes;
  uint32_t packed;
  PackFileTime(&d.ftLastWriteTime, &packed);
  rec->time = (uint16_t)packed;
  rec->date = (uint16_t)(packed >> 16);
  size_t n = strnlen(d.cFileName, sizeof rec->name - 1);
  memcpy(rec->name, d.cFileName, n);
}

static int WinFindFirst(const char *pattern, FindRecord *rec, FindSearch *search) {
  char p[WPATH_BUF];
  *search = 0;
  if (SystemPath(pattern, p) != 0) return 1;
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA(p, &d);
  if (h == INVALID_HANDLE_VALUE) {
    Fail();
    return 1;
  }
  FillRecord(d, rec);
  *search = (FindSearch)h;
  return 0;
}

static int WinFindNext(FindSearch search, FindRecord *rec) {
  WIN32_FIND_DATAA d;
  if (!FindNextFileA((HANDLE)search, &d)) {
    Fail();
    return 1;
  }
  FillRecord(d, rec);
  return 0;
}

static void WinFindClose(FindSearch search) { FindClose((HANDLE)search); }

// The caller's share of the free space, as a 64-bit figure: the product of
// clusters and sector sizes wraps in 32 bits on today's disks.
static int WinDiskFree(int drive, uint64_t *bytes) {
  char root[4] = {(char)('A' + drive - 1), ':', '\\', 0};
  if (drive < 0 || drive > 26) {
    SetLastErrorCode(BVERR_INVALID_DRIVE);
    return -1;
  }
  ULARGE_INTEGER avail, total, free;
  if (!GetDiskFreeSpaceExA(drive == 0 ? nullptr : root, &avail, &total, &free)) {
    Fail();
    return -1;
  }
  *bytes = avail.QuadPart;
  return 0;
}

static int WinCurrentDrive(void) {
  char cwd[MAX_PATH + 1];
  DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
  if (n == 0 || n >= sizeof cwd || cwd[1] != ':') return -1;
  char c = (char)(cwd[0] & ~0x20);
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

// The system's order: program directory, current directory, system
// directories, PATH.  Leaves the layer's last error alone.
static int WinSearchPath(const char *name, char *out, uint32_t size) {
  char p[WPATH_BUF];
  if (strlen(name) > WPATH_MAX) return 0;
  SystemPath(name, p);
  DWORD n = SearchPathA(nullptr, p, nullptr, size, out, nullptr);
  return n > 0 && n < size && n <= WPATH_MAX;
}

static int WinFlush(FileHandle h) {
  if (FlushFileBuffers(H(h))) return 0;
  Fail();
  return -1;
}

uint32_t PlatformLastError(void) { return GetLastError(); }

void PlatformSetLastError(uint32_t code) { SetLastError(code); }

int PlatformErrorText(uint32_t code, char *out, uint32_t size) {
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, out, size, nullptr);
  if (n == 0 || n >= size) return 0;
  // One line: the line breaks become blanks; the closing full stop and
  // blanks go ("。" is 0x81 0x42 in Shift-JIS).
  for (DWORD i = 0; i < n; i++) {
    if (IsDBCSLeadByte((BYTE)out[i]) && i + 1 < n) {
      i++;
    } else if (out[i] == '\r' || out[i] == '\n') {
      out[i] = ' ';
    }
  }
  while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '.')) n--;
  if (n >= 2 && (BYTE)out[n - 2] == 0x81 && out[n - 1] == 0x42) n -= 2;
  out[n] = 0;
  return n > 0;
}

// One replacing move.  A target another program holds open for a moment (a
// virus scanner, an indexer, a viewer reading the file as it changes)
// refuses it with a sharing error: the move is tried again every 50 ms for
// up to two seconds before the save gives up.  A read-only target is
// refused at once (the caller lifts the attribute).
static BOOL MoveReplacing(const char *f, const char *t) {
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  for (int tries = 1;; tries++) {
    if (MoveFileExA(f, t, flags)) return TRUE;
    DWORD err = GetLastError(), attr = GetFileAttributesA(t);
    bool busy = (err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION) &&
                attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_READONLY);
    if (!busy || tries >= 40) {
      SetLastError(err);
      return FALSE;
    }
    Sleep(50);
  }
}

// MoveFileEx replaces in one step.  A read-only target refuses it: its
// attribute is lifted for the move (and put back when the move fails).
// Systems without MoveFileEx (Windows 9x) delete the target first, the only
// way they have.
static int WinReplace(const char *from, const char *to) {
  char f[WPATH_BUF], t[WPATH_BUF];
  if (SystemPath(from, f) != 0 || SystemPath(to, t) != 0) return -1;
  if (MoveReplacing(f, t)) return 0;
  DWORD err = GetLastError();
  DWORD attr = GetFileAttributesA(t);
  if (err == ERROR_ACCESS_DENIED && attr != INVALID_FILE_ATTRIBUTES &&
      (attr & FILE_ATTRIBUTE_READONLY) && SetFileAttributesA(t, attr & ~FILE_ATTRIBUTE_READONLY)) {
    if (MoveReplacing(f, t)) return 0;
    err = GetLastError();
    SetFileAttributesA(t, attr);
  } else if (err == ERROR_CALL_NOT_IMPLEMENTED) {
    if ((attr == INVALID_FILE_ATTRIBUTES || DeleteFileA(t)) && MoveFileA(f, t)) return 0;
    err = GetLastError();
  }
  SetLastErrorCode(err);
  return -1;
}

// CreateHardLinkA is looked up: the systems before Windows 2000 have none.
static int WinLink(const char *existing, const char *newName) {
  typedef BOOL(WINAPI * LinkFn)(LPCSTR, LPCSTR, LPSECURITY_ATTRIBUTES);
  static LinkFn createLink =
      (LinkFn)(void *)GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateHardLinkA");
  char f[WPATH_BUF], t[WPATH_BUF];
  if (SystemPath(existing, f) != 0 || SystemPath(newName, t) != 0) return -1;
  if (!createLink) {
    SetLastErrorCode(BVERR_NOT_SUPPORTED);
    return -1;
  }
  if (createLink(t, f, nullptr)) return 0;
  Fail();
  return -1;
}

const FileSys PlatformFileSys = {
    WinOpen,   WinRead,   WinWrite,         WinSeek,      WinClose,    WinFileTime,
    WinRename, WinRemove, WinSetAttributes, WinFindFirst, WinFindNext, WinFindClose,
    WinDiskFree, WinCurrentDrive, WinSearchPath, WinFlush, WinReplace, WinLink,
};
