// paths -- NormalizePath and the current directory over the platform's
// full-path call.  Owns nothing but the rules of the normal form: '/'
// separators (a 0x5C trail byte of a kanji stays), an upper-case drive
// letter, no final "." and at most WPATH_MAX - 1 bytes.
#include "editor/view/paths.h"

#include <cstdio>
#include <cstring>

#include "lib/bvcore.h"
#include "lib/wfile.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "lib/modid.h"

MODULE_ID("paths", 1);

static void ToSlashesInPlace(char *p) {
  for (; *p; p++) {
    if (IsSjisLead((unsigned char)*p) && p[1]) {
      p++;
      continue;
    }
    if (*p == '\\') *p = '/';
  }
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
  ToSlashesInPlace(full);
  DropFinalDot(full);
  if (strlen(full) >= WPATH_MAX) return BVERR_FILENAME_EXCED_RANGE;
  if (full[0] >= 'a' && full[0] <= 'z' && full[1] == ':') full[0] = (char)(full[0] - 32);
  strcpy(path, full);
  return 0;
}

int GetCurrentDir(char *out, int size) {
  char dir[WPATH_BUF];
  if (!PlatformGetCurrentDir(dir, (int)sizeof dir) || NormalizePath(dir)) return 0;
  if ((int)strlen(dir) >= size) return 0;
  strcpy(out, dir);
  return 1;
}

uint32_t SetCurrentDir(const char *path) { return PlatformSetCurrentDir(path); }

int FileExists(const char *path) {
  FileHandle h = WOpen(path, WOPEN_READ);
  if (h == BV_NO_FILE) return 0;
  WClose(h);
  return 1;
}
