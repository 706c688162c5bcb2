// wfnsplit -- WFnSplit: a path into drive, directory, base name, extension.
// No state.  Separators are found with SjisStrRChr, so the 0x5C trail byte
// of a kanji never splits a path.
#include "lib/wfnsplit.h"

#include <cstring>

#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("wfnsplit", 1);

// Copies n bytes of src into a WFN_PART buffer, cut to 255 bytes on a
// character boundary.
static void CopyPart(char *out, const char *src, size_t n) {
  if (!out) return;
  int cut = n > WFN_PART - 1;
  if (cut) n = WFN_PART - 1;
  memcpy(out, src, n);
  out[n] = 0;
  if (cut) SjisTruncate(out, (int)n);
}

void WFnSplit(const char *path, char *drive, char *dir, char *base, char *ext) {
  char work[272];
  size_t n = strlen(path);
  int cut = n > sizeof work - 1;
  if (cut) n = sizeof work - 1;
  memcpy(work, path, n);
  work[n] = 0;
  if (cut) {
    SjisTruncate(work, (int)n);
    n = strlen(work);
  }
  while (n > 0 && work[n - 1] == ' ') work[--n] = 0;

  if (drive) drive[0] = 0;
  if (dir) dir[0] = 0;
  if (base) base[0] = 0;
  if (ext) ext[0] = 0;

  char *rest = work;
  if (work[0] != 0 && work[1] == ':') {
    if (drive) {
      drive[0] = work[0];
      drive[1] = ':';
      drive[2] = 0;
    }
    rest = work + 2;
  }

  char *slash = SjisStrRChr(rest, '/');
  char *back = SjisStrRChr(rest, '\\');
  char *sep = !slash ? back : !back ? slash : slash > back ? slash : back;
  char *name = rest;
  if (sep) {
    CopyPart(dir, rest, (size_t)(sep + 1 - rest));
    name = sep + 1;
  }

  // Leading dots belong to the base name (".profile", "..").
  char *p = name;
  while (*p == '.') p++;
  char *dot = strrchr(p, '.');  // '.' is never a trail byte
  if (dot) {
    CopyPart(base, name, (size_t)(dot - name));
    CopyPart(ext, dot, strlen(dot));
  } else {
    CopyPart(base, name, strlen(name));
  }
}
