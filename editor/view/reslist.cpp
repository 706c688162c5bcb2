// reslist -- the lines of the resident list's four lists.
//
// Invariants:
//   (1) lines->count <= lines->cap; text[i] and tag[i] exist for i < count;
//   (2) every text[i] is terminated within RLIST_LINE_SIZE bytes and never
//       ends with half a double-byte character;
//   (3) the documents list names a window at most once and never the
//       marker of a buffer without a window.
#include "editor/view/reslist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/search/list.h"
#include "editor/search/listcmd.h"
#include "editor/store/document.h"
#include "editor/store/filelist.h"
#include "editor/store/recent.h"
#include "lib/modid.h"
#include "lib/wstr.h"

// Builds the rows of the resident list as text lines, each with a tag that leads back to its
// source. Each of the four builders empties the caller's ResidentLines and refills it through
// ResidentLinesAdd, so a rebuild replaces the old rows and reuses their storage. The builders read
// shared tables (DocumentTable, RecentFiles, OutlineListState) or a listing passed in.
// ResidentHeadingLine works on the tags that ResidentOutlineLines leaves, so it needs that list
// built first.
MODULE_ID("reslist", 1);

// ---- the line store -------------------------------------------------------------------

int ResidentLinesAdd(ResidentLines *lines, const char *text, intptr_t tag) {
  // Capacity goes 0, 64, 128 and so on. Each pointer is stored as soon as its block has grown,
  // because realloc may have freed the old one. cap is raised only after both succeed, so a
  // failure in between leaves the old cap true for both arrays and the next call tries again.
  if (lines->count == lines->cap) {
    int cap = lines->cap ? lines->cap * 2 : 64;
    void *t = std::realloc(lines->text, (size_t)cap * RLIST_LINE_SIZE);
    if (!t) return 0;
    lines->text = (char(*)[RLIST_LINE_SIZE])t;
    void *g = std::realloc(lines->tag, (size_t)cap * sizeof(intptr_t));
    if (!g) return 0;
    lines->tag = (intptr_t *)g;
    lines->cap = cap;
  }
  char *out = lines->text[lines->count];
  std::snprintf(out, RLIST_LINE_SIZE, "%s", text ? text : "");
  // snprintf cuts by bytes and can split a double-byte character at the end, which would break
  // invariant (2).
  SjisTruncate(out, RLIST_LINE_SIZE - 1);
  lines->tag[lines->count++] = tag;
  return 1;
}

// Keeps both blocks and cap for the next rebuild; only ResidentLinesFree releases them.
void ResidentLinesClear(ResidentLines *lines) { lines->count = 0; }

void ResidentLinesFree(ResidentLines *lines) {
  std::free(lines->text);
  std::free(lines->tag);
  *lines = ResidentLines{};
}

// ---- the commands' steps --------------------------------------------------------------

int ResidentNextType(int type) {
  switch (type) {
    case RLIST_DOCUMENTS: return RLIST_RECENT;
    case RLIST_RECENT: return RLIST_FILES;
    case RLIST_FILES: return RLIST_OUTLINE;
    default: return RLIST_DOCUMENTS;
  }
}

int ResidentNextEdge(int edge) {
  switch (edge) {
    case RLIST_LEFT: return RLIST_RIGHT;
    case RLIST_RIGHT: return RLIST_TOP;
    case RLIST_TOP: return RLIST_BOTTOM;
    default: return RLIST_LEFT;
  }
}

// ---- type 1: the documents being edited ------------------------------------------------

static bool isWindow(WindowRef w) { return w && w != DOC_BUFFER_NO_WINDOW; }

int ResidentDocumentLines(ResidentLines *lines, WindowRef active) {
  ResidentLinesClear(lines);
  int selected = -1;
  for (int slot = 0; slot < DOC_SLOTS && lines->count < RLIST_WINDOWS; slot++) {
    const Document *doc = &DocumentTable[slot];
    if (!isWindow(doc->firstWindow)) continue;
    const char *name = doc->name ? doc->name : "";
    char text[RLIST_LINE_SIZE];
    WindowRef views[2] = {doc->firstWindow, doc->secondWindow};
    // The limit is tested here as well because one document can add two lines.
    for (int v = 0; v < 2 && lines->count < RLIST_WINDOWS; v++) {
      if (!isWindow(views[v]) || (v == 1 && views[1] == views[0])) continue;
      std::snprintf(text, sizeof text, "%s%s", name, v ? "*" : "");
      if (!ResidentLinesAdd(lines, text, (intptr_t)views[v])) continue;
      // This is an index into lines, not a slot number: skipped slots and second panes make the
      // two differ.
      if (views[v] == active) selected = lines->count - 1;
    }
  }
  return selected;
}

// ---- type 2: the recently edited files ------------------------------------------------

// 1 when path's directory (without its last '/') equals dir, letters
// compared without regard to case.
static bool inDirectory(const char *path, const char *dir) {
  if (!dir || !dir[0]) return false;
  const char *slash = nullptr;
  for (const char *p = path; *p; p++) {
    // Steps over a double-byte character as a unit. The p[1] test keeps a lone lead byte at the
    // end from carrying p past the terminator.
    if (IsSjisLead((unsigned char)*p) && p[1]) {
      p++;
      continue;
    }
    if (*p == '/') slash = p;
  }
  if (!slash) return false;
  // n leaves out the last slash, so trailing slashes are dropped from dir too: for "C:/work/a.txt"
  // and "c:/WORK/", n is 7 and d goes from 8 to 7.
  size_t n = (size_t)(slash - path), d = std::strlen(dir);
  while (d > 0 && dir[d - 1] == '/') d--;
  if (n != d) return false;
  for (size_t i = 0; i < n; i++) {
    unsigned char a = (unsigned char)path[i], b = (unsigned char)dir[i];
    if (a >= 'a' && a <= 'z') a = (unsigned char)(a - 32);
    if (b >= 'a' && b <= 'z') b = (unsigned char)(b - 32);
    if (a != b) return false;
  }
  return true;
}

static const char *baseName(const char *path) {
  const char *name = path;
  for (const char *p = path; *p; p++) {
    if (IsSjisLead((unsigned char)*p) && p[1]) {
      p++;
      continue;
    }
    if (*p == '/') name = p + 1;
  }
  return name;
}

void ResidentRecentLine(const char *path, int open, int missing, const char *workDir, char *out,
                        int size) {
  if (size <= 0) return;
  int n = std::snprintf(out, size, "%s%s%s\t", open ? "◆" : missing ? "*" : "", baseName(path),
                        inDirectory(path, workDir) ? "･" : "");
  // n is the full length the prefix needed, even if it was cut. Requiring n < size keeps out + n
  // inside the buffer and size - n positive.
  if (n >= 0 && n < RLIST_RECENT_PATH_BEFORE && n < size)
    std::snprintf(out + n, size - n, "%s", path);
  SjisTruncate(out, size - 1);
}

void ResidentRecentLines(ResidentLines *lines, const ResidentProbe *probe, const char *workDir) {
  ResidentLinesClear(lines);
  if (!RecentFiles) return;
  // Explicitly signed, since plain char may be unsigned and the f < 0 test would then never hold.
  signed char fixed[26];
  std::memset(fixed, -1, sizeof fixed);  // -1: not asked yet in this rebuild
  for (int i = 0; i < RECENT_FILES; i++) {
    const char *path = RecentFiles[i].path;
    if (!path[0]) continue;
    int open = probe && probe->isOpen ? probe->isOpen(path) : 0;
    int missing = 0;
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = (char)(letter - 32);
    // An open file is not probed, and paths without a drive letter, such as network paths, stay
    // unmarked.
    if (!open && probe && !probe->skipMissing && letter >= 'A' && letter <= 'Z' &&
        path[1] == ':') {
      signed char &f = fixed[letter - 'A'];
      if (f < 0) f = probe->driveIsFixed && probe->driveIsFixed(letter) ? 1 : 0;
      if (f && probe->fileExists) missing = !probe->fileExists(path);
    }
    char text[RLIST_LINE_SIZE];
    ResidentRecentLine(path, open, missing, workDir, text, sizeof text);
    // The tag is the index in RecentFiles, which differs from the line number once an empty entry
    // has been skipped.
    ResidentLinesAdd(lines, text, i);
  }
}

// ---- type 3: the last outline list -----------------------------------------------------

void ResidentOutlineLines(ResidentLines *lines, const char *docPath) {
  ResidentLinesClear(lines);
  // Tag 0 keeps the path line out of the heading search, which accepts only tags from 1 up.
  ResidentLinesAdd(lines, docPath, 0);
  for (int i = 0; i < OutlineListState.count; i++)
    ResidentLinesAdd(lines, OutlineListState.entries[i], ListEntryNumber(i));
}

int ResidentHeadingLine(const ResidentLines *lines, int32_t cursorNumber) {
  int line = 0;
  for (int i = 1; i < lines->count; i++)
    if (lines->tag[i] >= 1 && lines->tag[i] <= cursorNumber) line = i;
  return line;
}

// ---- type 4: the files of a directory --------------------------------------------------

void ResidentDirectoryLines(ResidentLines *lines, const FileListing *list) {
  ResidentLinesClear(lines);
  // The negative tag sets the directory line apart from entry 0, whose tag is 0.
  ResidentLinesAdd(lines, list->dir, RLIST_TAG_HEAD);
  char text[RLIST_LINE_SIZE];
  for (int i = 0; i < list->count; i++) {
    FileListLineText(&list->entries[i], text, sizeof text);
    ResidentLinesAdd(lines, text, i);
  }
}
