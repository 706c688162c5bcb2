// lastedit -- reading and writing section "LastEdit" (the recent-file list
// between runs).
//
// Invariants: (1) what is read keeps the recent list's own rules: entries
// with a path come first, no path twice, marks ascending and ended by -1;
// (2) a value is outside input (the profile may be edited by hand): a path
// too long for an entry, a missing quote or missing numbers never reach
// past the entry; missing numbers stay 0.
#include "editor/view/lastedit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/store/paths.h"
#include "editor/store/recent.h"
#include "editor/view/settings.h"
#include "lib/modid.h"

MODULE_ID("lastedit", 1);

static const char SECTION[] = "LastEdit";

static void emptyEntry(RecentFile *e) {
  std::memset(e, 0, sizeof *e);
  for (int32_t &m : e->marks) m = -1;
}

static bool isBlank(char c) { return c == ' ' || c == '\t'; }

void FormatLastFile(const RecentFile *e, char *out) {
  out[0] = 0;
  if (!e->path[0]) return;
  // The placement is written as its corners (left, top, right, bottom).
  int n = std::snprintf(out, LASTEDIT_VALUE_SIZE, "%s\" %d %d %d %d %d %ld %ld %ld", e->path,
                        (int)e->left, (int)e->top, (int)(e->left + e->width),
                        (int)(e->top + e->height),
                        (int)e->cursorOffset, (long)e->topLine, (long)e->cursorLine,
                        (long)e->lastEditLine);
  for (int i = 0; i < RECENT_JUMPS && n > 0 && n < LASTEDIT_VALUE_SIZE; i++)
    n += std::snprintf(out + n, (size_t)(LASTEDIT_VALUE_SIZE - n), " %ld", (long)e->jumpList[i]);
  if (n > 0 && n < LASTEDIT_VALUE_SIZE)
    std::snprintf(out + n, (size_t)(LASTEDIT_VALUE_SIZE - n), " %lx", (unsigned long)e->time);
}

int ParseLastFile(const char *value, RecentFile *e) {
  emptyEntry(e);
  const char *p = value;
  while (isBlank(*p)) p++;
  const char *quote = std::strchr(p, '"');
  const char *end = quote;
  if (!end)
    for (end = p; *end && !isBlank(*end); end++) {
    }
  size_t length = (size_t)(end - p);
  if (length == 0 || length >= sizeof e->path) return 0;
  std::memcpy(e->path, p, length);
  e->path[length] = 0;
  if (NormalizePath(e->path) != 0) {  // kept as written when it cannot be made full
    std::memcpy(e->path, p, length);
    e->path[length] = 0;
  }
  int32_t *fields[LASTEDIT_NUMBERS - 1] = {&e->left, &e->top, &e->width, &e->height,
                                           &e->cursorOffset, &e->topLine, &e->cursorLine,
                                           &e->lastEditLine};
  for (int i = 0; i < RECENT_JUMPS; i++) fields[8 + i] = &e->jumpList[i];
  p = quote ? quote + 1 : end;
  for (int i = 0; i < LASTEDIT_NUMBERS; i++) {
    while (isBlank(*p)) p++;
    if (!*p) break;
    char *next = nullptr;
    if (i < LASTEDIT_NUMBERS - 1)
      *fields[i] = (int32_t)std::strtol(p, &next, 10);
    else
      e->time = (uint32_t)std::strtoul(p, &next, 16);
    if (next == p) break;  // not a number: the rest stays 0
    p = next;
  }
  // Read as corners: the size is what lies between them, 0 when nothing does.
  e->width = e->width > e->left ? e->width - e->left : 0;
  e->height = e->height > e->top ? e->height - e->top : 0;
  return 1;
}

// Up to 30 numbers, each line + 1; the marks ascend without repeats (1).
static void parseMarks(const char *value, RecentFile *e) {
  int32_t got[RECENT_MARKS];
  int n = 0;
  const char *p = value;
  for (int i = 0; i < RECENT_MARKS; i++) {
    while (isBlank(*p)) p++;
    char *next = nullptr;
    unsigned long v = std::strtoul(p, &next, 10);
    if (next == p) break;
    p = next;
    if (v > 0 && v <= 0x7FFFFFFFul) got[n++] = (int32_t)(v - 1);
  }
  std::sort(got, got + n);
  n = (int)(std::unique(got, got + n) - got);
  for (int i = 0; i < RECENT_MARKS; i++) e->marks[i] = i < n ? got[i] : -1;
}

int ReadLastEdit(ProfileHandle *h) {
  if (!RecentFiles) return 1;
  for (int i = 0; i < RECENT_FILES; i++) emptyEntry(&RecentFiles[i]);
  int kept = 0;
  for (int n = 1; n <= RECENT_FILES; n++) {
    char key[24], value[LASTEDIT_VALUE_SIZE];
    std::snprintf(key, sizeof key, "LastFile%u", (unsigned)n);
    SettingsReadString(h, n == 1 ? SECTION : "", key, value, (int)sizeof value);
    RecentFile e;
    if (!value[0] || !ParseLastFile(value, &e) || FindRecentEntry(e.path) >= 0) continue;
    std::snprintf(key, sizeof key, "LastMark%u", (unsigned)n);
    SettingsReadString(h, "", key, value, (int)sizeof value);
    parseMarks(value, &e);
    RecentFiles[kept++] = e;
  }
  return 1;
}

void WriteLastEdit(ProfileHandle *h) {
  if (!RecentFiles) return;
  for (int n = 1; n <= RECENT_FILES; n++) {
    const RecentFile *e = &RecentFiles[n - 1];
    char key[24], value[LASTEDIT_VALUE_SIZE];
    std::snprintf(key, sizeof key, "LastFile%u", (unsigned)n);
    FormatLastFile(e, value);
    SettingsWriteString(h, n == 1 ? SECTION : "", key, value);
    if (!e->path[0]) continue;
    int at = 0;
    bool ended = false;  // (1): nothing after the first -1
    for (int i = 0; i < RECENT_MARKS; i++) {
      ended = ended || e->marks[i] < 0;
      unsigned long line = ended ? 0 : (unsigned long)e->marks[i] + 1;
      at += std::snprintf(value + at, sizeof value - (size_t)at, "%lu ", line);
    }
    std::snprintf(key, sizeof key, "LastMark%u", (unsigned)n);
    SettingsWriteString(h, "", key, value);
  }
}
