// undo -- the undo history of each file document: recording the inverse of
// every primitive edit, and replaying a step backwards or forwards.
//
// History of a Document (undo, undoCapacity, undoUsed, undoPosition):
//   entries [0, position) can be undone, [position, used) redone;
//   an entry's data is its records back to back, the newest first; each
//   record is an 8-byte header (32-bit line, kind and bits) and its payload;
//   an entry with UNDO_CONTINUES belongs to the step of the entry before it.
// Invariants:
//   (1) replaying an entry's records in order undoes (or redoes) exactly the
//       edits it describes, at the lines it names; so whenever a record
//       cannot be made (no memory) or a replay fails, the whole history is
//       reset rather than left with a gap that later steps would replay at
//       shifted lines;
//   (2) a step leaves UndoMode 0 and grouping 0.
// Replaying runs the primitives of change.cpp with UndoMode 1 or 2; their
// records (the inverse edits) are collected into the entry being replayed,
// which is emptied first, so the same entry can then be replayed the other
// way.  The large cut and paste records (kinds 7 and 8) belong to the cut
// buffers, which replay them through UndoCutHook.
#include "editor/store/undo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/error.h"
#include "editor/store/geom.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "lib/modid.h"

MODULE_ID("undo", 2);

static_assert(sizeof(((UndoEntry *)nullptr)->size) >= 4,
              "an entry of 20 records of long lines passes 64 KB");

int UndoMode = UNDO_MODE_NORMAL;
HOST_RECORD_DEFINE(UndoCutHooks, UndoCutHook, UNDO_CUT_HOOK_ROWS)
void *(*UndoAllocate)(size_t bytes) = std::malloc;

// Set when a record could not be made during a replay: the step stops.
static bool historyLost;

static uint32_t get32(const uint8_t *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
static uint16_t get16(const uint8_t *p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
static void put32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }

static bool hasHistory(Document *doc) {
  return doc && doc->undo && doc->undoCapacity > 0 && doc->kind == DOC_KIND_FILE;
}

// Switches the redrawing of the document's window; 1 when it could.
static bool windowRedraw(Document *doc, int on) {
  WindowRef w = doc->firstWindow;
  if (!GeomHook.setRedraw || !w || w == DOC_BUFFER_NO_WINDOW) return false;
  GeomHook.setRedraw(w, on);
  return true;
}

static void freeEntries(Document *doc, int from, int to) {
  for (int i = from; i < to; i++) {
    std::free(doc->undo[i].data);
    std::memset(&doc->undo[i], 0, sizeof doc->undo[i]);
  }
}

// Drops the n oldest entries, moving the rest down.
static void dropOldest(Document *doc, int n) {
  if (n > doc->undoUsed) n = doc->undoUsed;
  freeEntries(doc, 0, n);
  std::memmove(doc->undo, doc->undo + n, sizeof(UndoEntry) * (size_t)(doc->undoCapacity - n));
  std::memset(doc->undo + doc->undoCapacity - n, 0, sizeof(UndoEntry) * (size_t)n);
  doc->undoPosition -= n;
  doc->undoUsed -= n;
}

void UndoReset(Document *doc) {
  if (!doc || !doc->undo) return;
  freeEntries(doc, 0, doc->undoCapacity);
  doc->undoUsed = doc->undoPosition = 0;
}

// ---- recording ---------------------------------------------------------------------

// The entry a new record goes to, or null.  *merge: it joins older records.
static UndoEntry *targetEntry(Document *doc, bool *merge) {
  if (UndoMode == UNDO_MODE_UNDOING || UndoMode == UNDO_MODE_REDOING) {
    int t = UndoMode == UNDO_MODE_UNDOING ? doc->undoPosition - 1 : doc->undoPosition;
    if (t < 0 || t >= doc->undoUsed) {
      TRACE("%d %d", t, (int)doc->undoUsed);
      return nullptr;
    }
    UndoEntry *e = &doc->undo[t];
    e->flags &= (uint8_t)~UNDO_BEFORE_SAVE;
    *merge = e->size > 0;
    return e;
  }
  int p = doc->undoPosition;
  bool continues = false;
  if (p < doc->undoCapacity) doc->undo[p].flags &= (uint8_t)~UNDO_CONTINUES;
  if (doc->undoGrouping && p > 0 && doc->undo[p - 1].records >= UNDO_GROUP_RECORDS) {
    doc->undoGrouping = 0;  // a long command goes on in a continuation entry
    continues = true;
  }
  if (doc->undoGrouping && p > 0) {
    freeEntries(doc, p, doc->undoUsed);  // an edit always ends what could be redone
    doc->undoUsed = p;
    UndoEntry *e = &doc->undo[p - 1];
    e->records++;
    e->flags &= (uint8_t)~UNDO_BEFORE_SAVE;
    *merge = true;
    return e;
  }
  freeEntries(doc, p, doc->undoUsed);  // what could be redone is lost
  doc->undoPosition = doc->undoUsed = p + 1;
  if (doc->undoPosition >= doc->undoCapacity) dropOldest(doc, UNDO_DROP);
  UndoEntry *e = &doc->undo[doc->undoPosition - 1];
  e->records = 1;
  e->flags = continues ? UNDO_CONTINUES : 0;
  *merge = false;
  return e;
}

uint8_t *UndoRecordAs(Document *doc, int32_t line, unsigned lineFlags, int kind,
                      uint32_t payloadSize, int wasModified) {
  if (!hasHistory(doc) || UndoMode >= UNDO_MODE_SPLIT) return nullptr;
  bool merge;
  UndoEntry *e = targetEntry(doc, &merge);
  if (!e) return nullptr;
  uint32_t need = UNDO_HEADER_SIZE + payloadSize;
  uint32_t old = merge ? e->size : 0;
  uint8_t *data = (uint8_t *)UndoAllocate((size_t)old + need);
  if (!data) {
    // An edit without its record would shift every older record: start over.
    TRACE("%u", (unsigned)(old + need));
    UndoReset(doc);
    historyLost = true;
    return nullptr;
  }
  if (old) std::memcpy(data + need, e->data, old);
  std::free(e->data);
  e->data = data;
  e->size = old + need;
  uint32_t bits = ((uint32_t)kind << UNDO_KIND_SHIFT) & UNDO_KIND_MASK;
  if (lineFlags & LINE_MODIFIED) bits |= UNDO_LINE_WAS_MARKED;
  if (wasModified) bits |= UNDO_WAS_MODIFIED;
  if (merge) bits |= UNDO_MERGED;
  put32(data, (uint32_t)line);
  put32(data + 4, bits);
  Document *second = doc->secondView;
  if (second && (second->selectionState || second->matchShown))
    second->selectionState = second->matchShown = 0;
  return data + UNDO_HEADER_SIZE;
}

uint8_t *UndoRecord(Document *doc, int32_t line, unsigned lineFlags, int kind,
                    uint32_t payloadSize) {
  return UndoRecordAs(doc, line, lineFlags, kind, payloadSize, doc ? doc->modified : 0);
}

// ---- replaying ---------------------------------------------------------------------

static void gotoEdit(Document *doc, int32_t line, int32_t offset) {
  StoreHook.gotoLine(doc, line, offset, 0x8005);
}

// After a line was deleted the cursor and the top row stay on the text.
static void clampCursor(Document *doc) {
  int32_t last = doc->totalRows ? (int32_t)doc->totalRows - 1 : 0;
  if (doc->cursorRow > last) doc->cursorRow = last;
  if (doc->topRow > last) doc->topRow = last;
}

// Clears the modified mark of a line.
static void clearLineMark(Document *doc, int32_t line) {
  LineIterator it;
  LineRecord *rec = LineIterBegin(doc, line, &it);
  if (rec) LineClearFlags(doc, rec, LINE_MODIFIED);
}

static bool hasLineMark(Document *doc, int32_t line) {
  LineIterator it;
  LineRecord *rec = LineIterBegin(doc, line, &it);
  return rec && (RecFlags(rec) & LINE_MODIFIED);
}

// Replays the record's edit; returns its payload size, or -1.  *cursorLine
// gets the line the cursor is left on (-1: none to look at).
static int replayEdit(Document *doc, int kind, int32_t line, const uint8_t *p, uint32_t avail,
                      int32_t *cursorLine) {
  int32_t row = LineToRow(doc, line);
  int32_t lines = DocLineCount(doc);
  *cursorLine = line;
  if (row < 0 || line > lines) return -1;
  bool onLine = line < lines;
  switch (kind) {
    case UNDO_REPLACE: {
      if (avail < 12 || !onLine) return -1;
      uint32_t off = get32(p), d = get32(p + 4), n = get32(p + 8);
      if (d > LINE_MAX_LENGTH || n > LINE_MAX_LENGTH || avail < 12 + d) return -1;
      if (!ReplaceInLine(doc, row, (int32_t)off, (int32_t)n, p + 12, (int32_t)d, LINE_FLAGS_KEEP))
        return -1;
      gotoEdit(doc, line, (int32_t)off);
      return 12 + (int)d;
    }
    case UNDO_INSERT: {
      if (avail < 8 || !onLine) return -1;
      uint32_t off = get32(p), n = get32(p + 4);
      if (n > LINE_MAX_LENGTH) return -1;
      if (!ReplaceInLine(doc, row, (int32_t)off, (int32_t)n, nullptr, 0, LINE_FLAGS_KEEP))
        return -1;
      gotoEdit(doc, line, (int32_t)off);
      return 8;
    }
    case UNDO_DELETE: {
      if (avail < 8 || !onLine) return -1;
      uint32_t off = get32(p), d = get32(p + 4);
      if (d > LINE_MAX_LENGTH || avail < 8 + d) return -1;
      if (!ReplaceInLine(doc, row, (int32_t)off, 0, p + 8, (int32_t)d, LINE_FLAGS_KEEP))
        return -1;
      gotoEdit(doc, line, (int32_t)off);
      return 8 + (int)d;
    }
    case UNDO_LINE_INSERT:
      if (!onLine || !DeleteLineAt(doc, row)) return -1;
      gotoEdit(doc, line, 0);
      clampCursor(doc);
      *cursorLine = -1;  // the line it leaves the cursor on was not the edit's
      return 0;
    case UNDO_LINE_DELETE: {
      if (avail < 6) return -1;
      uint32_t n = get32(p);
      if (n > LINE_MAX_LENGTH || avail < 6 + n) return -1;
      if (!InsertLineAt(doc, row, p + 6, (int32_t)n, get16(p + 4))) return -1;
      gotoEdit(doc, line, 0);
      return 6 + (int)n;
    }
    case UNDO_LINE_SPLIT:
      if (line + 1 < lines) {
        LineIterator it;
        LineRecord *rec = LineIterBegin(doc, line, &it);
        int32_t end = rec ? RecLength(rec) : 0;
        if (!JoinLineWithNext(doc, line)) return -1;
        gotoEdit(doc, line, end);  // where the line was split
      }
      return 0;
    case UNDO_LINE_JOIN: {
      if (avail < 6) return -1;
      uint32_t n = get32(p);
      uint16_t flags = get16(p + 4);
      if (n > LINE_MAX_LENGTH) return -1;
      if (onLine) {
        if (!SplitLineAt(doc, line, (int32_t)n, flags)) return -1;
        if (!(flags & LINE_MODIFIED)) clearLineMark(doc, line);
        doc->cursorOffsetInRow = 0;
        doc->wantedColumn = -1;
        gotoEdit(doc, line + 1, 0);
        *cursorLine = line + 1;
      }
      return 6;
    }
    case UNDO_LARGE_CUT:
      if (avail < UNDO_LARGE_CUT_PAYLOAD || !UndoCutHook.replayLargeCut(doc, line, p))
        return -1;
      *cursorLine = -1;  // the cut buffers settle the marks themselves
      return UNDO_LARGE_CUT_PAYLOAD;
    case UNDO_LARGE_PASTE:
      if (avail < UNDO_LARGE_PASTE_PAYLOAD || !UndoCutHook.replayLargePaste(doc, line, p))
        return -1;
      *cursorLine = -1;
      return UNDO_LARGE_PASTE_PAYLOAD;
    default:
      TRACE("kind %d", kind);
      return -1;
  }
}

int UndoReplay(Document *doc, const uint8_t *record, uint32_t size, int entrySaved) {
  if (doc->undoUsed < doc->undoPosition) {
    TRACE("%d %d", (int)doc->undoUsed, (int)doc->undoPosition);
    return -1;
  }
  if (size < UNDO_HEADER_SIZE) return -1;
  int32_t line = (int32_t)get32(record);
  uint32_t bits = get32(record + 4);
  int kind = (int)((bits & UNDO_KIND_MASK) >> UNDO_KIND_SHIFT);
  int32_t cursorLine;
  uint32_t rowsBefore = doc->totalRows;
  int payload = replayEdit(doc, kind, line, record + UNDO_HEADER_SIZE,
                           size - UNDO_HEADER_SIZE, &cursorLine);
  if (payload < 0) {
    TRACE("kind %d line %d", kind, (int)line);
    return -1;
  }
  // The line keeps its modified mark only if it had one before the edit.
  if (cursorLine >= 0 && !(bits & UNDO_LINE_WAS_MARKED) && hasLineMark(doc, cursorLine))
    clearLineMark(doc, cursorLine);
  if (!entrySaved && !(bits & UNDO_WAS_MODIFIED)) doc->modified = 0;
  // The screen shows what the replay changed: the cursor's line, and the
  // rows below it when the number of rows changed.
  RefreshAfterEdit(doc, rowsBefore, 0);
  return UNDO_HEADER_SIZE + payload;
}

// Entries of the step that starts at the position, for the progress.
static int stepEntries(Document *doc, int direction) {
  int n = 0;
  if (direction == 1) {
    for (int i = doc->undoPosition - 1; i >= 0; i--) {
      n++;
      if (!(doc->undo[i].flags & UNDO_CONTINUES)) break;
    }
  } else {
    for (int i = doc->undoPosition; i < doc->undoUsed; i++) {
      if (i > doc->undoPosition && !(doc->undo[i].flags & UNDO_CONTINUES)) break;
      n++;
    }
  }
  return n;
}

static void status(const char *text) {
  StoreHook.statusText(text);
}

// Replays one entry; 0 when the history had to be reset.
static int replayEntry(Document *doc, UndoEntry *e, int direction) {
  uint32_t size = e->size;
  uint8_t *copy = (uint8_t *)std::malloc(size ? size : 1);
  if (!copy) {
    TRACE("%u", (unsigned)size);
    return 0;
  }
  if (size) std::memcpy(copy, e->data, size);
  int saved = (e->flags & UNDO_BEFORE_SAVE) != 0;
  // Several records: the window is redrawn once, after all of them.
  bool quiet = size >= UNDO_HEADER_SIZE && (get32(copy + 4) & UNDO_MERGED) && windowRedraw(doc, 0);
  // The inverse records collect in the emptied entry, newest in front.
  std::free(e->data);
  e->data = nullptr;
  e->size = 0;
  doc->undoGrouping = 1;
  historyLost = false;
  int ok = 1;
  for (uint32_t at = 0; at < size;) {
    UndoMode = direction;
    int used = UndoReplay(doc, copy + at, size - at, saved);
    if (used <= 0 || historyLost) {
      ok = 0;
      break;
    }
    at += (uint32_t)used;
  }
  std::free(copy);
  doc->undoGrouping = 0;
  UndoMode = UNDO_MODE_NORMAL;
  if (quiet) {
    windowRedraw(doc, 1);
    if (StoreHook.invalidateRows) StoreHook.invalidateRows(doc, -1, -1);
  }
  return ok;
}

void UndoStep(Document *doc, int direction) {
  if (!hasHistory(doc) || (direction != 1 && direction != 2)) return;
  uint16_t counter = doc->editCounter;
  int count = stepEntries(doc, direction), done = 0;
  for (;;) {
    int t = direction == 1 ? doc->undoPosition - 1 : doc->undoPosition;
    if (t < 0 || t >= doc->undoUsed) break;
    if (!replayEntry(doc, &doc->undo[t], direction)) {
      TRACE("replay of entry %d failed", t);
      UndoReset(doc);
      doc->undoGrouping = 0;
      UndoMode = UNDO_MODE_NORMAL;
      break;
    }
    done++;
    bool more;
    if (direction == 1) {
      doc->undoPosition--;
      more = doc->undoPosition > 0 && (doc->undo[doc->undoPosition].flags & UNDO_CONTINUES);
    } else {
      doc->undoPosition++;
      more = doc->undoPosition < doc->undoUsed &&
             (doc->undo[doc->undoPosition].flags & UNDO_CONTINUES);
    }
    if (!more) break;
    char text[32];
    if (count > 0)
      std::snprintf(text, sizeof text, "処理中 %u%%", (unsigned)(done * 100 / count));
    else
      std::snprintf(text, sizeof text, "処理中");
    status(text);
  }
  if (doc->editCounter != counter)
    doc->editCounter = (uint16_t)(direction == 1 ? counter - 1 : counter + 1);
  if (done > 1) status("");
}

// ---- commands and queries -------------------------------------------------------------

static bool mayStep(Document *doc) { return hasHistory(doc) && !doc->readOnly; }

void Undo(Document *doc) {
  if (mayStep(doc) && CanUndo(doc)) UndoStep(doc, 1);
}

void UndoUndo(Document *doc) {
  if (mayStep(doc) && CanRedo(doc)) UndoStep(doc, 2);
}

int CanUndo(Document *doc) {
  if (!hasHistory(doc)) return 0;
  int n = 0;
  for (int i = 0; i < doc->undoPosition; i++)
    if (i == 0 || !(doc->undo[i].flags & UNDO_CONTINUES)) n++;
  return n;
}

int CanRedo(Document *doc) {
  if (!hasHistory(doc)) return 0;
  int n = 0;
  for (int i = doc->undoPosition; i < doc->undoUsed; i++)
    if (i == doc->undoPosition || !(doc->undo[i].flags & UNDO_CONTINUES)) n++;
  return n;
}

void UndoClear(Document *doc) { UndoReset(doc); }

void UndoClearAll(Document *) {
  for (int i = 0; i < DOC_SLOTS; i++)
    if (DocumentTable[i].firstWindow) UndoReset(&DocumentTable[i]);
}

void MarkUndoSaved(Document *doc) {
  if (!hasHistory(doc)) return;
  for (int i = 0; i < doc->undoUsed; i++) {
    UndoEntry *e = &doc->undo[i];
    e->flags |= UNDO_BEFORE_SAVE;
    if (e->size >= UNDO_HEADER_SIZE) put32(e->data + 4, get32(e->data + 4) | UNDO_WAS_MODIFIED);
  }
}

static int newestKind(const UndoEntry *e) {
  if (!e->data || e->size < UNDO_HEADER_SIZE) return -1;
  return (int)((get32(e->data + 4) & UNDO_KIND_MASK) >> UNDO_KIND_SHIFT);
}

void DropLargeCutUndo() {
  for (int s = 0; s < DOC_FILE_SLOTS; s++) {
    Document *doc = &DocumentTable[s];
    if (!doc->firstWindow || !hasHistory(doc)) continue;
    int i = 0;
    while (i < doc->undoUsed && newestKind(&doc->undo[i]) != UNDO_LARGE_CUT) i++;
    if (i >= doc->undoUsed) continue;
    if (i < doc->undoPosition) {
      dropOldest(doc, i + 1);
    } else {
      freeEntries(doc, i, doc->undoUsed);
      doc->undoUsed = i;
    }
  }
}
