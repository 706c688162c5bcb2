// openfile -- document slots and opening documents into windows.
//
// A slot of DocumentTable is free while its firstWindow is null.  While a
// file is loaded into a slot and its window is made, firstWindow holds the
// no-window mark, so that nothing opened meanwhile (an AutoOpen macro) takes
// the same slot; the window's creation replaces the mark with the window.
// Invariants after OpenDocWindow returns:
//   (1) a file slot is either free with no block table and no open file, or
//       has a window;
//   (2) a document has a second view exactly while its secondView is set,
//       and the record is freed when no second window came of it.
// The window layer (OpenFileHook) makes the window; a file's recent-file
// entry gives the placement, cursor, jump list and marks it had.
#include "editor/store/openfile.h"

#include <cstdlib>
#include <cstring>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/recent.h"
#include "editor/store/rows.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "lib/modid.h"
#include "lib/wopen.h"
#include "lib/wstr.h"

MODULE_ID("openfile", 1);

HOST_RECORD_DEFINE(OpenFileHooks, OpenFileHook, OPEN_FILE_HOOK_ROWS)
const char UntitledName[] = "(無題)";
const int32_t *RestoreChildWindowSetting;
const int32_t *RestoreCursorSetting;

static bool On(const int32_t *setting) { return setting && *setting; }

enum { READ_AHEAD_ROWS = 300 };  // read past the remembered cursor line

static bool HasWindow(const Document *doc) {
  return doc->firstWindow && doc->firstWindow != DOC_BUFFER_NO_WINDOW;
}

// ---- queries --------------------------------------------------------------------

int CountFreeDocSlots(int *lowest) {
  int n = 0;
  if (lowest) *lowest = -1;
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    if (DocumentTable[slot].firstWindow) continue;
    if (lowest && *lowest < 0) *lowest = slot;
    n++;
  }
  return n;
}

int CountOpenWindows() {
  int n = 0;
  for (int slot = 0; slot < DOC_SLOTS; slot++)
    if (HasWindow(&DocumentTable[slot])) n++;
  return n;
}

int CountOpenViews() {
  int n = 0;
  for (int slot = 0; slot < DOC_SLOTS; slot++) {
    const Document *doc = &DocumentTable[slot];
    if (!HasWindow(doc)) continue;
    n += doc->secondView ? 2 : 1;
  }
  return n;
}

static int FoldCase(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

int ComparePathNames(const char *a, const char *b) {
  const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
  while (*p || *q) {
    if (IsSjisLead(*p) && p[1]) {  // a double-byte character matches only itself
      if (p[0] != q[0] || p[1] != q[1]) return p[0] != q[0] ? p[0] - q[0] : p[1] - q[1];
      p += 2;
      q += 2;
      continue;
    }
    int d = FoldCase(*p) - FoldCase(*q);
    if (d) return d;
    p++;
    q++;
  }
  return 0;
}

int FindDocByPath(const char *name) {
  char path[DOC_PATH_SIZE];
  std::strncpy(path, name, sizeof path - 1);
  path[sizeof path - 1] = 0;
  StoreHook.canonicalPathCase(path);
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    const Document *doc = &DocumentTable[slot];
    if (HasWindow(doc) && doc->path && !ComparePathNames(doc->path, path)) return slot;
  }
  return -1;
}

// ---- opening ----------------------------------------------------------------------

static void Raise(WindowRef w) {
  OpenFileHook.raiseWindow(w);
}

// A file slot whose window did not come: back to free, restores (1).
static void ReleaseSlot(Document *doc) {
  BlockTableFree(doc);
  if (doc->fileHandle != BV_NO_FILE && WClose(doc->fileHandle) != 0) TRACE("%d", doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  UndoHistoryFree(doc);
  doc->firstWindow = nullptr;
}

static bool FileReadable(const char *path) {
  FileHandle h = WOpen(path, WOPEN_READ | 0x40);  // others may read and write
  if (h == BV_NO_FILE) return false;
  WClose(h);
  return true;
}

// Types 0, 1, 5 and 6: the slot loaded, or a result to return.  *entry gets
// a copy of the file's recent-file entry (its path empty when none).
static int LoadIntoSlot(const char *path, int type, int *slotOut, RecentFile *entry) {
  if (std::strcmp(path, UntitledName) != 0) {
    int open = FindDocByPath(path);
    if (open >= 0) {
      Raise(DocumentTable[open].firstWindow);
      return OPENDOC_OK;
    }
  }
  int known = RecentFiles ? FindRecentEntry(path) : -1;
  if (known >= 0) *entry = RecentFiles[known];  // opening reorders the list
  int slot;
  if (!CountFreeDocSlots(&slot)) return OPENDOC_NO_SLOT;
  if (type == OPENDOC_EXISTING && !FileReadable(path)) return OPENDOC_MISSING;
  Document *doc = &DocumentTable[slot];
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;  // taken while it loads
  doc->code = type == OPENDOC_EUC ? DOC_CODE_EUC : type == OPENDOC_SJIS ? DOC_CODE_SJIS
                                                                         : DOC_CODE_DETECT;
  if (!LoadDocFile(path, doc)) {
    ReleaseSlot(doc);
    return OPENDOC_FAILED;
  }
  EnsureLinesLoaded(doc, LOAD_PART);
  if (std::strcmp(path, UntitledName) != 0) NoticeUnfinishedSaves(path);
  *slotOut = slot;
  return -1;
}

// Type 7: the second view's record, or a result to return.
static int PrepareSecondView(int n) {
  Document *doc = DocAt(n);
  if (!doc || !HasWindow(doc) || doc->secondView) {
    TRACE("%d", n);
    return OPENDOC_FAILED;
  }
  Document *view = (Document *)AllocZero(sizeof(Document));
  if (!view) {
    TRACE0();
    return OPENDOC_FAILED;
  }
  std::memcpy(view, doc, sizeof *view);
  doc->secondView = view;
  return -1;
}

// ---- restoring a remembered cursor ----------------------------------------------------

static int32_t LastLine(Document *doc) {
  int32_t n = DocLineCount(doc);
  return n > 0 ? n - 1 : 0;
}

void ApplyRecentMarks(Document *doc, const RecentFile *entry, int noReading) {
  int32_t highest = entry->cursorLine;
  for (int i = 0; i < RECENT_MARKS && entry->marks[i] >= 0; i++)
    if (entry->marks[i] > highest) highest = entry->marks[i];
  while (!noReading && !doc->fullyRead && DocLineCount(doc) <= highest) {
    int32_t before = DocLineCount(doc);
    if (!EnsureLinesLoaded(doc, highest + READ_AHEAD_ROWS) || DocLineCount(doc) == before) break;
  }
  for (int i = 0; i < RECENT_MARKS && entry->marks[i] >= 0; i++) {
    if (entry->marks[i] > LastLine(doc)) break;
    LineIterator it;
    LineRecord *rec = LineIterBegin(doc, entry->marks[i], &it);
    if (rec) LineSetFlags(doc, rec, LINE_MARKED);
  }
  doc->markChangeCounter = 0;
}

// The remembered byte offset in the cursor line as a row and an offset in it.
static void RestoreCursorOffset(Document *doc, int32_t line, int32_t offset) {
  int32_t lineRow = LineToRow(doc, line);
  if (lineRow < 0) return;
  int32_t rowInLine = 0;
  int32_t off = IndexToRowOffset(doc, offset < 0 ? 0 : offset, lineRow, &rowInLine);
  if (off < 0) return;
  doc->cursorRow = lineRow + rowInLine;
  RowInfo row;
  if (GetRows(doc, doc->cursorRow, 1, &row, nullptr) && row.text) {
    if (off > row.length) off = row.length;
    if (off > 0 && CharKindAt(row.text, off) == 2) off--;  // not inside a character
  }
  doc->cursorOffsetInRow = off;
  doc->wantedColumn = -1;
}

// Where the file stood when it was last edited: top line, cursor, last edit
// line, jump list and marks.  A requested line (line >= 0) wins over the cursor.
static void RestoreRemembered(Document *doc, WindowRef w, int type, int32_t line, RecentFile *e) {
  if (!OpenFileHook.beforeRestore(w)) return;
  if (line >= 0 || doc->newFile || type == OPENDOC_EXISTING)
    e->topLine = e->cursorLine = e->cursorOffset = 0;
  // A file that shrank (or a read that failed) ends before the cursor line:
  // both lines are clamped to the last line.
  int noReading = 0;
  if (!EnsureLinesLoaded(doc, e->cursorLine + READ_AHEAD_ROWS) || e->cursorLine > LastLine(doc)) {
    int32_t last = LastLine(doc);
    if (e->topLine > last) e->topLine = last;
    if (e->cursorLine > last) {
      e->cursorLine = last;
      e->cursorOffset = 0;
    }
    noReading = 1;
  }
  if (line < 0 && On(RestoreCursorSetting)) {
    int32_t top = LineToRow(doc, e->topLine < 0 ? 0 : e->topLine);
    int32_t cur = LineToRow(doc, e->cursorLine < 0 ? 0 : e->cursorLine);
    bool both = top >= 0 && cur >= 0 && e->topLine <= LastLine(doc) && e->cursorLine <= LastLine(doc);
    doc->topRow = both ? top : 0;
    doc->cursorRow = both ? cur : 0;
  } else if (line >= 0) {
    StoreHook.gotoLine(doc, line, 0, 0x8002);
  }
  doc->lastEditLine = e->lastEditLine;
  for (int i = 0; i < DOC_JUMPS && i < RECENT_JUMPS; i++) doc->jumpList[i] = e->jumpList[i];
  int32_t lastRow = doc->totalRows ? (int32_t)doc->totalRows - 1 : 0;
  if (doc->topRow > lastRow) doc->topRow = lastRow;
  if (doc->cursorRow > lastRow) doc->cursorRow = lastRow;
  if (line < 0 && On(RestoreCursorSetting) && e->cursorLine >= 0 && e->cursorLine <= LastLine(doc))
    RestoreCursorOffset(doc, e->cursorLine, e->cursorOffset);
  ApplyRecentMarks(doc, e, noReading);
  OpenFileHook.afterRestore(w);
}

int OpenDocWindow(const char *path, int type, int n) {
  OpenFileHook.markResidentListStale();
  int slot = -1;
  RecentFile entry;
  entry.path[0] = 0;
  switch (type) {
    case OPENDOC_CUT:
    case OPENDOC_BOX_CUT:
    case OPENDOC_LINE_DEL: {
      slot = DOC_CUT_SLOT + type - OPENDOC_CUT;
      Document *buffer = &DocumentTable[slot];
      if (HasWindow(buffer)) {
        Raise(buffer->firstWindow);
        return OPENDOC_OK;
      }
      OpenFileHook.recreateFont(buffer);
      break;
    }
    case OPENDOC_SECOND_VIEW: {
      int rc = PrepareSecondView(n);
      if (rc >= 0) return rc;
      slot = n;
      break;
    }
    case OPENDOC_FILE:
    case OPENDOC_EXISTING:
    case OPENDOC_EUC:
    case OPENDOC_SJIS: {
      if (!path) return OPENDOC_FAILED;
      int rc = LoadIntoSlot(path, type, &slot, &entry);
      if (rc >= 0) return rc;
      break;
    }
    default:
      TRACE("%d", type);
      return OPENDOC_FAILED;
  }

  Document *doc = &DocumentTable[slot];
  bool remembered = entry.path[0] != 0;
  const int32_t *placement = remembered && On(RestoreChildWindowSetting) ? &entry.left : nullptr;
  WindowRef w = OpenFileHook.createWindow(doc, slot, type, placement);
  if (!w) {
    if (type == OPENDOC_SECOND_VIEW) {  // restores (2)
      std::free(doc->secondView);
      doc->secondView = nullptr;
      doc->secondWindow = nullptr;
    } else if (!IsBufferSlot(slot)) {
      ReleaseSlot(doc);
    }
    return OPENDOC_FAILED;
  }
  OpenFileHook.windowOpened(doc, w, type);
  if (remembered) RestoreRemembered(doc, w, type, n, &entry);
  OpenFileHook.openDone(doc, w);
  return OPENDOC_OK;
}
