// paths -- separators, full path names, the current directory, drive types
// and wildcard matching of file names, over the platform's calls in
// posix/pathsys.cpp and win32/pathsys.cpp.
//
// Owns the rules of the normal form: '/' separators (a 0x5C trail byte of a
// kanji stays), an upper-case drive letter, no final "." and at most
// WPATH_MAX - 1 bytes.  Owns RememberedDirectory, the pointer start-up sets
// to the editor's working directory.  Links nothing of the document store.
#include "editor/store/paths.h"

#include <cstdio>
#include <cstring>

#include "lib/bvcore.h"
#include "lib/modid.h"
#include "lib/wfnsplit.h"
#include "lib/wopen.h"
#include "lib/wstr.h"

MODULE_ID("paths", 1);

const char *RememberedDirectory = nullptr;

// Replaces every single-byte character from by to; double-byte characters
// (a 0x5C trail byte among them) are stepped over whole.
static char *ReplaceSeparators(char *path, char from, char to) {
  for (char *p = path; *p; p++) {
    if (IsSjisLead((unsigned char)*p) && p[1]) {
      p++;
      continue;
    }
    if (*p == from) *p = to;
  }
  return path;
}

char *ToBackslashes(char *path) { return ReplaceSeparators(path, '/', '\\'); }
char *ToSlashes(char *path) { return ReplaceSeparators(path, '\\', '/'); }

// '/' is never a trail byte, so the last byte tells.
static bool EndsWithSlash(const char *p) { return LastChar(p) == '/'; }

static bool IsRoot(const char *p) {
  return !strcmp(p, "/") || (p[0] && p[1] == ':' && !strcmp(p + 2, "/"));
}

char *AddTrailingSlash(char *path) {
  ToSlashes(path);
  size_t n = strlen(path);
  if (n > 0 && n < WPATH_MAX - 1 && !EndsWithSlash(path)) strcpy(path + n, "/");
  return path;
}

char *StripTrailingSlash(char *path) {
  ToSlashes(path);
  if (EndsWithSlash(path) && !IsRoot(path)) SetLastChar(path, 0);
  return path;
}

// Drops a final "." that names the directory itself ("C:/dir/." -> "C:/dir").
static void DropFinalDot(char *p) {
  size_t n = strlen(p);
  if (n >= 2 && p[n - 1] == '.' && p[n - 2] == '/') {
    p[n - 2] = 0;
    if (n == 4 && p[1] == ':') strcpy(p + 2, "/");  // "C:/." keeps its root
  }
}

uint32_t NormalizePath(char *path) {
  if (!path || !path[0]) return BVERR_INVALID_NAME;
  char full[WPATH_BUF + 64];
  uint32_t rc = PlatformFullPath(path, full, (int)sizeof full);
  if (rc) return rc;
  ToSlashes(full);
  DropFinalDot(full);
  if (strlen(full) >= WPATH_MAX) return BVERR_FILENAME_EXCED_RANGE;
  if (full[0] >= 'a' && full[0] <= 'z' && full[1] == ':') full[0] = (char)(full[0] - 32);
  strcpy(path, full);
  return 0;
}

int DriveType(const char *path) {
  char root[WPATH_BUF];
  snprintf(root, sizeof root, "%s", path);
  if (root[0] && root[1] == ':' && !root[2]) strcpy(root + 2, "\\");
  return PlatformDriveType(ToBackslashes(root));
}

int GetCurrentDir(char *out, int size) {
  char dir[WPATH_BUF];
  if (!PlatformGetCurrentDir(dir, (int)sizeof dir) || NormalizePath(dir)) return 0;
  if ((int)strlen(dir) >= size) return 0;
  strcpy(out, dir);
  return 1;
}

uint32_t SetCurrentDir(const char *path) { return PlatformSetCurrentDir(path); }

uint32_t RestoreCurrentDir() {
  if (!RememberedDirectory || !RememberedDirectory[0]) return 0;
  return SetCurrentDir(RememberedDirectory);
}

int FileExists(const char *path) {
  FileHandle h = WOpen(path, WOPEN_READ);
  if (h == BV_NO_FILE) return 0;
  WClose(h);
  return 1;
}

// ---- wildcards ------------------------------------------------------------

static int FoldCase(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Length of the character at s: 2 for a lead byte with its trail, else 1.
static int CharLength(const unsigned char *s) { return IsSjisLead(*s) && s[1] ? 2 : 1; }

// One part against its pattern.
static bool MatchPart(const char *pattern, const char *part) {
  const unsigned char *p = (const unsigned char *)pattern, *s = (const unsigned char *)part;
  while (*p) {
    if (*p == '*') return true;
    if (!*s) return false;  // '?' too: it never matches the end
    int np = CharLength(p), ns = CharLength(s);
    if (*p == '?') {
      p++;
      s += ns;
      continue;
    }
    if (np != ns) return false;
    if (np == 2 ? (p[0] != s[0] || p[1] != s[1]) : FoldCase(*p) != FoldCase(*s)) return false;
    p += np;
    s += ns;
  }
  return !*s;
}

// An extension without its dot; "" (none, or a lone dot) becomes ".".
static const char *ExtensionPart(const char *ext) {
  if (*ext == '.') ext++;
  return *ext ? ext : ".";
}

int MatchFileName(const char *name, const char *base, const char *ext) {
  char nameBase[WFN_PART], nameExt[WFN_PART];
  WFnSplit(name, nullptr, nullptr, nameBase, nameExt);  // drops trailing blanks
  return MatchPart(base, nameBase) && MatchPart(ExtensionPart(ext), ExtensionPart(nameExt));
}
