// wfile -- file and directory helpers over the system table (lib/wsys.h).
// Owns the layer's last error number and the one live enumeration:
//   (1) openSearch is 0 or the search that FindFirst started and that has
//       not reached its end; FindFirst, IsDirectory, DirectoryHasEntries and
//       MakeTempName end it first, so at most one search is ever open.
//   (2) lastError is the Win32 number of the last failure, kept until the
//       next one (a success does not clear it); the system's own word is
//       set with it.
#include "lib/wfile.h"

#include <cstdio>
#include <cstring>

#include "lib/modid.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "lib/wsys.h"

MODULE_ID("wfile", 2);

static uint32_t lastError;     // see (2)
static FindSearch openSearch;  // see (1)

uint32_t LastError(void) { return lastError; }

void SetLastErrorCode(uint32_t code) {
  lastError = code;
  PlatformSetLastError(code);
}

// out = a + b + c + d, cut to WPATH_BUF - 1 bytes on a character boundary.
static int JoinPath(char *out, const char *a, const char *b, const char *c, const char *d) {
  const char *parts[4] = {a, b, c, d};
  size_t n = 0;
  int cut = 0;
  for (const char *p : parts) {
    size_t len = strlen(p);
    if (len > WPATH_BUF - 1 - n) {
      len = WPATH_BUF - 1 - n;
      cut = 1;
    }
    memcpy(out + n, p, len);
    n += len;
  }
  out[n] = 0;
  if (cut) SjisTruncate(out, (int)n);
  return (int)strlen(out);
}

int HasNamePrefix(const char *path) {
  char c = path[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return 0;
  const char *colon = strchr(path, ':');  // ':' is never a trail byte
  return colon && colon - path >= 2;
}

// --- enumeration ------------------------------------------------------------

int FindFirst(const char *pattern, FindRecord *rec) {
  FindEnd();
  FindSearch s = 0;
  if (fileSys->findFirst(pattern, rec, &s) != 0) return 1;
  openSearch = s;
  return 0;
}

int FindNext(FindRecord *rec) {
  if (!openSearch) {
    SetLastErrorCode(BVERR_NO_MORE_FILES);
    return 1;
  }
  if (fileSys->findNext(openSearch, rec) == 0) return 0;
  FindEnd();
  return 1;
}

void FindEnd(void) {
  if (openSearch) fileSys->findClose(openSearch);
  openSearch = 0;
}

// 1 when pattern finds an entry; the search is ended either way.
static int AnyEntry(const char *pattern) {
  FindRecord rec;
  int found = FindFirst(pattern, &rec) == 0;
  FindEnd();
  return found;
}

int IsDirectory(const char *path) {
  if (strpbrk(path, "*?")) return 0;  // neither is ever a trail byte
  size_t n = strlen(path);
  if (n > 0 && path[n - 1] == '/') return 1;
  if (n + 4 > WPATH_MAX) {
    SetLastErrorCode(BVERR_FILENAME_EXCED_RANGE);
    return 0;
  }
  char pattern[WPATH_BUF];
  JoinPath(pattern, path, "/*.*", "", "");
  return AnyEntry(pattern);
}

int DirectoryHasEntries(const char *path) {
  char drive[WFN_DRIVE], dir[WFN_PART], pattern[WPATH_BUF];
  WFnSplit(path, drive, dir, nullptr, nullptr);
  JoinPath(pattern, drive, dir, "*.*", "");
  return AnyEntry(pattern);
}

// --- drives, attributes, names ------------------------------------------------

uint32_t DiskFreeBytes(int drive) {
  uint64_t bytes = 0;
  if (fileSys->diskFree(drive, &bytes) != 0) return 0;
  return bytes >= 0x7FFFFFFF ? 0x7FFFFFFFu : (uint32_t)bytes;
}

int CurrentDrive(void) { return fileSys->currentDrive(); }

int32_t SetAttributes(const char *path, uint32_t attr) {
  return fileSys->setAttributes(path, attr) == 0 ? (int32_t)attr : -1;
}

int DeleteFileRetry(const char *path) {
  if (fileSys->remove(path) == 0) return 0;
  if (lastError == BVERR_FILE_NOT_FOUND || lastError == BVERR_PATH_NOT_FOUND) return -1;
  // Read-only, hidden or system: clear them and try once more.
  uint32_t err = lastError;
  if (fileSys->setAttributes(path, FATTR_ARCHIVE) != 0) {
    SetLastErrorCode(err);
    return -1;
  }
  return fileSys->remove(path) == 0 ? 0 : -1;
}

int RenameFile(const char *from, const char *to) { return fileSys->rename(from, to); }

int RenameReplacing(const char *from, const char *to) { return fileSys->replace(from, to); }

int LinkFile(const char *existing, const char *newName) { return fileSys->link(existing, newName); }

void BakName(const char *path, char *out) {
  char drive[WFN_DRIVE], dir[WFN_PART], base[WFN_PART];
  WFnSplit(path, drive, dir, base, nullptr);
  JoinPath(out, drive, dir, base, ".BAK");
}

int NameAndExtension(const char *path, char *out) {
  char base[WFN_PART], ext[WFN_PART];
  WFnSplit(path, nullptr, nullptr, base, ext);
  return JoinPath(out, base, ext, "", "");
}

// --- temporary names ----------------------------------------------------------

enum { TEMP_NAMES = 65000, TEMP_NAME_LEN = 13 };  // "~~BVWFDE7.$$$"

static void TempName(char *buf, size_t n, int i) {
  if (i < TEMP_NAMES)
    snprintf(buf + n, WPATH_BUF - n, "~~BVW%03X.$$$", (unsigned)i);
  else
    snprintf(buf + n, WPATH_BUF - n, "$$$$$$$$.$$$");
}

static int TempDirFits(const char *buf) {
  if (strlen(buf) + TEMP_NAME_LEN <= WPATH_MAX) return 1;
  SetLastErrorCode(BVERR_FILENAME_EXCED_RANGE);
  return 0;
}

int MakeTempName(char *buf) {
  if (!TempDirFits(buf)) return -1;
  size_t n = strlen(buf);
  for (int i = 0; i < TEMP_NAMES; i++) {
    TempName(buf, n, i);
    if (!AnyEntry(buf)) return 0;
  }
  TempName(buf, n, TEMP_NAMES);
  return 0;
}

FileHandle MakeTempFile(char *buf, unsigned mode) {
  if (!TempDirFits(buf)) return BV_NO_FILE;
  size_t n = strlen(buf);
  for (int i = 0; i <= TEMP_NAMES; i++) {
    TempName(buf, n, i);
    FileHandle h = WOpen(buf, mode | WOPEN_NEW);
    if (h != BV_NO_FILE) return h;
    // Taken by now (or all along): try the next name.  Anything else (no
    // such directory, no access) would fail for every name.
    if (lastError != BVERR_FILE_EXISTS && lastError != BVERR_ALREADY_EXISTS) break;
  }
  buf[n] = 0;
  return BV_NO_FILE;
}
