// recent -- the recent-file list and document window titles.
//
// Owns the contents of RecentFiles (document.cpp allocates the table with the
// other side buffers), RecentHook and TitleShowsPath.  Invariants:
//   (1) the entries with a path come first, the most recent at 0; no path
//       stands in two entries (compared by ComparePathNames);
//   (2) the marks of an entry ascend and end at the first -1.
// Every change tells the resident list, once per call; RefreshRecentList
// tells it once at its end.
#include "editor/store/recent.h"

#include <cstdio>
#include <cstring>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/file.h"
#include "editor/store/openfile.h"
#include "editor/store/rows.h"
#include "editor/store/save.h"
#include "editor/store/strutil.h"
#include "editor/store/sub.h"
#include "lib/ask.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("recent", 1);

HOST_RECORD_DEFINE(RecentHooks, RecentHook, RECENT_HOOK_ROWS)
const int32_t *TitleShowsPath = nullptr;

static bool quietRefresh;  // inside RefreshRecentList: one refresh at its end

static void tellResidentList() {
  if (!quietRefresh && RecentHook.residentListRefresh) RecentHook.residentListRefresh();
}

static void clearMarks(RecentFile *e) {
  for (int32_t &m : e->marks) m = -1;
}

// The entry a document new to the list starts with: no cursor, lines, jump
// list, marks or time of another file; the placement of the entry that was
// in front stays, a window size being no file's own.
static void startEntry(RecentFile *e) {
  e->cursorOffset = e->topLine = e->cursorLine = 0;
  e->lastEditLine = -1;
  for (int32_t &j : e->jumpList) j = -1;
  clearMarks(e);
  e->time = 0;
  e->path[0] = 0;
}

int FindRecentEntry(const char *path) {
  if (!RecentFiles || !path || !path[0]) return -1;
  for (int i = 0; i < RECENT_FILES; i++)
    if (RecentFiles[i].path[0] && !ComparePathNames(RecentFiles[i].path, path)) return i;
  return -1;
}

// Local time in the DOS date and time format.
static uint32_t dosTimeNow() {
  LocalDate d;
  LocalTime t;
  GetLocalDateTime(&d, &t);
  uint32_t year = d.year >= 1980 ? d.year - 1980 : 0;
  return (year & 0x7F) << 25 | (uint32_t)d.month << 21 | (uint32_t)d.day << 16 |
         (uint32_t)t.hour << 11 | (uint32_t)t.minute << 5 | (uint32_t)(t.second / 2);
}

// The cursor's byte offset in its line: the row's start in the line plus the
// offset in the row; 0 when the row cannot be read.
static int32_t cursorOffsetInLine(Document *doc) {
  RowInfo r;
  if (!GetRows(doc, doc->cursorRow, 1, &r, nullptr) || !r.text) return 0;
  return (int32_t)(r.text - RecText(r.record)) + doc->cursorOffsetInRow;
}

static int32_t lineOfRow(Document *doc, int32_t row) {
  int32_t line = RowToLine(doc, row);
  return line < 0 ? 0 : line;
}

static void storePosition(Document *doc, RecentFile *e) {
  e->left = doc->windowLeft;
  e->top = doc->windowTop;
  e->width = doc->windowWidth;
  e->height = doc->windowHeight;
  e->cursorOffset = cursorOffsetInLine(doc);
  e->topLine = lineOfRow(doc, doc->topRow);
  e->cursorLine = lineOfRow(doc, doc->cursorRow);
  e->lastEditLine = doc->lastEditLine;
  static_assert((int)RECENT_JUMPS == (int)DOC_JUMPS, "one jump list");
  std::memcpy(e->jumpList, doc->jumpList, sizeof e->jumpList);
  SaveMarksToRecent(doc);
  e->time = dosTimeNow();
}

void UpdateRecentList(Document *doc, int positionOnly) {
  if (!RecentFiles || !doc || doc->kind != DOC_KIND_FILE || !doc->path || !doc->path[0]) return;
  if (doc->name && !std::strcmp(doc->name, UntitledName)) return;
  int found = FindRecentEntry(doc->path);
  int moved = found >= 0 ? found : RECENT_FILES - 1;
  RecentFile keep = RecentFiles[found >= 0 ? found : 0];
  std::memmove(&RecentFiles[1], &RecentFiles[0], (size_t)moved * sizeof(RecentFile));
  RecentFiles[0] = keep;
  if (found < 0) startEntry(&RecentFiles[0]);
  if (!positionOnly) storePosition(doc, &RecentFiles[0]);
  CopyBoundedDbcs(RecentFiles[0].path, doc->path, RECENT_PATH_SIZE);
  tellResidentList();
}

// The line numbers of the first RECENT_MARKS marked lines held, in order.
static void collectMarks(Document *doc, int32_t *marks) {
  for (int i = 0; i < RECENT_MARKS; i++) marks[i] = -1;
  if (!doc->blocks) return;
  LineIterator it;
  int n = 0;
  int32_t line = 0;
  for (LineRecord *r = LineIterBegin(doc, 0, &it); r && n < RECENT_MARKS;
       r = LineIterNext(&it), line++)
    if (RecFlags(r) & LINE_MARKED) marks[n++] = line;
}

// Too big a document keeps no marks; else the marks are taken again only when
// they changed since the load or the last save, so an entry keeps what an
// earlier session stored for lines never read in this one.
void SaveMarksToRecent(Document *doc) {
  if (!RecentFiles) return;
  if (!MarksKept(doc)) {
    clearMarks(&RecentFiles[0]);
  } else if (doc->markChangeCounter != 0) {
    collectMarks(doc, RecentFiles[0].marks);
  }
}

const char *RecentFirstPath() {
  return RecentFiles && RecentFiles[0].path[0] ? RecentFiles[0].path : nullptr;
}

void RecentStoreFirstMarks(const int32_t *marks) {
  if (!RecentFiles) return;
  std::memcpy(RecentFiles[0].marks, marks, sizeof RecentFiles[0].marks);
}

static void emptyEntry(RecentFile *e) {
  std::memset(e, 0, sizeof *e);
  clearMarks(e);
}

int DeleteRecentEntry(int index) {
  if (!RecentFiles || index < 0 || index >= RECENT_FILES || !RecentFiles[index].path[0]) return 0;
  int a = MessageDialogPrintf("項目の削除", MD_YES | MD_NO, 433,
                              "%s を 一覧から削除します\nファイルを削除するわけではありません\n"
                              "よろしいですか？",
                              RecentFiles[index].path);
  if (a != ANSWER_YES) return 0;
  std::memmove(&RecentFiles[index], &RecentFiles[index + 1],
               (size_t)(RECENT_FILES - 1 - index) * sizeof(RecentFile));
  emptyEntry(&RecentFiles[RECENT_FILES - 1]);
  tellResidentList();
  return 1;
}

int DeleteRecentEntries(const uint8_t *flags, const int *indices) {
  if (!RecentFiles) return 0;
  bool gone[RECENT_FILES] = {};
  for (int i = 0; i < RECENT_FILES; i++)
    if (flags[i] && indices[i] >= 0 && indices[i] < RECENT_FILES) gone[indices[i]] = true;
  int kept = 0;
  for (int i = 0; i < RECENT_FILES; i++)
    if (!gone[i]) {
      if (kept != i) RecentFiles[kept] = RecentFiles[i];
      kept++;
    }
  if (kept == RECENT_FILES) return 0;
  for (int i = kept; i < RECENT_FILES; i++) emptyEntry(&RecentFiles[i]);
  tellResidentList();
  return 1;
}

void RefreshRecentList() {
  Document *docs[DOC_SLOTS * 2];
  int n = RecentHook.documentWindows(docs, DOC_SLOTS * 2);
  quietRefresh = true;
  for (int i = n - 1; i >= 0; i--) {
    if (!docs[i]) {
      if (DebugFlag(-1)) DebugPrint("x7 ");
      break;
    }
    UpdateRecentList(docs[i], 1);
  }
  quietRefresh = false;
  tellResidentList();
}

static void updateRecentHook(Document *doc, int positionOnly) { UpdateRecentList(doc, positionOnly); }

void RecentInstallHooks() {
  SaveHook.updateRecentList = updateRecentHook;
  SaveHook.firstRecentPath = RecentFirstPath;
  SaveHook.storeRecentMarks = RecentStoreFirstMarks;
  FileHook.updateRecentList = updateRecentHook;
}

// ---- titles -------------------------------------------------------------------

char *MakeDocTitle(const Document *doc, char *out, int pane) {
  bool full = TitleShowsPath && *TitleShowsPath;
  const char *text = full ? doc->path : doc->name;
  const char *suffix = pane == 1 ? ":1" : pane == 2 ? ":2" : "";
  char base[RECENT_PATH_SIZE];
  CopyBoundedDbcs(base, text ? text : "", sizeof base);
  std::snprintf(out, DOC_TITLE_SIZE, "%s%s", base, suffix);
  return out;
}

// The window that shows the record's pane is firstWindow; paneIsSecond says
// which pane that is.
int DocWindowPane(WindowRef window, const Document *doc) {
  if (!doc->secondWindow) return 0;
  bool active = window == doc->firstWindow;
  return active == (doc->paneIsSecond != 0) ? 2 : 1;
}

void SetDocTitle(WindowRef window, const Document *doc) {
  char title[DOC_TITLE_SIZE];
  PlatformSetWindowText(window, MakeDocTitle(doc, title, DocWindowPane(window, doc)));
}
