// about -- the build number from the module id strings and the texts of the
// about box.
//
// Invariant: only a complete id string counts (marker, name, " version=",
// digits, a zero byte inside the bytes scanned), each once.
#include "editor/view/about.h"

#include <cstdio>
#include <cstring>

#include "editor/commands/commands.h"
#include "lib/modid.h"

MODULE_ID("about", 1);

const char *DictionaryLibraryVersion = "";

// The marker, spelt out so this module's own code holds no string that
// starts like an id.
static const char Marker[4] = {'@', '(', '#', ')'};
static const char VersionKey[] = " version=";

// The id string at p (at most end - p bytes): its revision, or -1.
static long idAt(const char *p, const char *end) {
  const char *q = p + sizeof Marker;
  const char *name = q;
  while (q < end && *q > ' ' && *q < 0x7F) q++;
  if (q == name) return -1;
  size_t k = sizeof VersionKey - 1;
  if ((size_t)(end - q) < k || std::memcmp(q, VersionKey, k)) return -1;
  q += k;
  long v = 0;
  const char *digits = q;
  while (q < end && *q >= '0' && *q <= '9' && q - digits < 9) v = v * 10 + (*q++ - '0');
  if (q == digits || q >= end || *q != 0) return -1;
  return v;
}

int ScanModuleIds(const char *data, size_t size, void (*each)(const char *id, uint32_t revision),
                  uint32_t *sum) {
  int n = 0;
  uint32_t total = 0;
  const char *end = data + size;
  for (const char *p = data; p && (size_t)(end - p) >= sizeof Marker;) {
    p = (const char *)std::memchr(p, '@', (size_t)(end - p));
    if (!p || (size_t)(end - p) < sizeof Marker) break;
    if (std::memcmp(p, Marker, sizeof Marker)) {
      p++;
      continue;
    }
    long v = idAt(p, end);
    if (v >= 0) {
      n++;
      total += (uint32_t)v;
      if (each) each(p, (uint32_t)v);
      p += std::strlen(p);
    } else {
      p++;
    }
  }
  if (sum) *sum = total;
  return n;
}

void VersionLine(char *out, int size, uint32_t build) {
  std::snprintf(out, size, "%s (Build %lu)", "Version 4.50", (unsigned long)build);
}

void LibraryVersionLine(const char *macro, const char *dictionary, char *out, int size) {
  const char *m = macro ? macro : "";
  const char *d = dictionary ? dictionary : "";
  std::snprintf(out, size, "%s%s%s", m, m[0] ? "　" : "", d);
}

static void VersionDialog(Document *) { PlatformAboutDialog(); }

void AboutBind() { CommandBind(CMD_VersionDialog, VersionDialog); }
