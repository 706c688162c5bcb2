// selection -- the selection of a document window (states 0-6 in
// Document.selectionState, the anchor beside it), the buffer documents of
// slots 40 (cut buffer), 41 (box cut buffer) and 42 (line-delete buffer),
// and the copy, cut, delete and paste operations over them.
//
// Owns: the last block range (filled by every copy), the clipboard and
// collect flags (each for one call), the global text block of collect mode,
// the counters that compact a document's blocks on every fourth paste and
// every fourth cut, the cut counter whose low bit becomes the skip-update
// flag, and the whole-lines flag of slot 40.
// Invariants:
//   (1) every buffer document ends with its final empty line: content lines
//       go in front of it (CutBufferAppendLine);
//   (2) one command is one undo step and raises the edit counter by one:
//       cut and paste set the grouping flag around their edits and collapse
//       the counter at the end;
//   (3) a cut or paste of more than LARGE_EDIT_BYTES over several lines is
//       one undo record (kind 7 or 8) replayed through the cut buffer, the
//       single edits being made in undo mode 5, 6 or 7 (not recorded).
// Buffer documents are never undone and never saved.
#include "editor/store/selection.h"

#include <cstdio>
#include <cstring>

#include "editor/store/change.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "editor/store/undo.h"
#include "lib/modid.h"

MODULE_ID("selection", 1);

int BlockCopyReset = 1;
int CutBufferClipboard;
int CutBufferWholeLines;

static struct {
  int32_t startLine, startIndex, endLine, endIndex;
  int direction;  // 1 anchor first, -1 cursor first, 0 empty
} LastBlock;

static bool collecting;     // copies go to the global text (SelectionToGlobalText)
static struct {
  uint8_t *text;            // locked global memory, NUL-terminated
  uint32_t size, used;
} Global;
static unsigned pasteCount, cutCount, cutRhythm;

enum {
  COPY_PROGRESS_LINES = 501,
  PASTE_PROGRESS_LINES = 301,
  BOX_PROGRESS_ROWS = 201,
  GLOBAL_STEP = 0x10000,
  GLOBAL_SLACK = 1000,
};

static const char *const BufferNames[3] = {"カットバッファ", "箱型カットバッファ", "行削除バッファ"};

// ---- small helpers ---------------------------------------------------------------------

static void put32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }
static void put16(uint8_t *p, uint16_t v) { std::memcpy(p, &v, 2); }
static int32_t get32(const uint8_t *p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
static uint16_t get16(const uint8_t *p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

static void repaintAll(Document *doc) {
  if (doc->firstWindow && doc->firstWindow != DOC_BUFFER_NO_WINDOW)
    StoreHook.invalidateRows(doc, -1, -1);
}

static bool readRow(Document *doc, int32_t row, RowInfo *ri) {
  return row >= 0 && GetRows(doc, row, 1, ri, nullptr) && ri->text;
}

static bool swapTrouble() { return SwapErrorFlag || DiskFullFlag; }

static bool replaying() {
  return UndoMode == UNDO_MODE_UNDOING || UndoMode == UNDO_MODE_REDOING;
}

// A line's text and flags copied out of the pool (the pointer into a block
// is good only until the next lock).  Length, or -1.
static int copyLine(Document *doc, int32_t line, uint8_t *out, uint16_t *flags) {
  LineIterator it;
  LineRecord *rec = LineIterBegin(doc, line, &it);
  if (!rec) return -1;
  int n = RecLength(rec);
  std::memcpy(out, RecText(rec), (size_t)n);
  if (flags) *flags = RecFlags(rec);
  return n;
}

static int lineLength(Document *doc, int32_t line, uint16_t *flags) {
  LineIterator it;
  LineRecord *rec = LineIterBegin(doc, line, &it);
  if (!rec) return -1;
  if (flags) *flags = RecFlags(rec);
  return RecLength(rec);
}

// Bytes of text in a buffer document (its line ends not counted).
static uint32_t bufferBytes(Document *buf) {
  uint32_t n = 0;
  LineIterator it;
  for (LineRecord *rec = LineIterBegin(buf, 0, &it); rec; rec = LineIterNext(&it))
    n += RecLength(rec);
  return n;
}

// The final empty line of a buffer that has no text.  A buffer has no file
// to read it from: it is made here, and the buffer counts as fully read.
static bool finalLine(Document *buf) {
  buf->fullyRead = 1;
  if (DocLineCount(buf) == 0 && !InsertLineAt(buf, 0, nullptr, 0, LINE_END_NONE)) return false;
  return DocLineCount(buf) >= 1;
}

// Empties a buffer document down to its final empty line.
static bool emptyBuffer(Document *buf) {
  return ClearDocText(buf) && finalLine(buf);
}

static void collapseCounter(Document *doc, uint16_t before) {
  if (doc->editCounter != before) doc->editCounter = (uint16_t)(before + 1);
}

// ---- buffer documents ---------------------------------------------------------------------

bool CutBuffersCreate() {
  for (int s = DOC_CUT_SLOT; s < DOC_SLOTS; s++) {
    Document *doc = DocAt(s);
    if (!doc->firstWindow) doc->firstWindow = DOC_BUFFER_NO_WINDOW;
    if (!LoadDocFile(nullptr, doc)) {
      TRACE("%d", s);
      return false;
    }
    const char *name = BufferNames[s - DOC_CUT_SLOT];
    if (doc->path) std::snprintf(doc->path, DOC_PATH_SIZE, "%s", name);
    if (doc->name) std::snprintf(doc->name, DOC_PATH_SIZE, "%s", name);
    if (!finalLine(doc)) {
      TRACE("%d", s);
      return false;
    }
  }
  return true;
}

void CutBuffersFree() {
  for (int s = DOC_CUT_SLOT; s < DOC_SLOTS; s++) {
    Document *doc = DocAt(s);
    if (doc->firstWindow) BlockTableFree(doc);
  }
}

int GlobalTextAppend(const uint8_t *text, int length, int lineEnd) {
  if (!text) {
    Global.text = (uint8_t *)GlobalAllocLock(
        GMEM_FLAG_MOVEABLE | GMEM_FLAG_ZEROINIT | GMEM_FLAG_SHARE, GLOBAL_STEP);
    Global.size = Global.text ? GLOBAL_STEP : 0;
    Global.used = 0;
    return Global.text != nullptr;
  }
  if (!Global.text || length < 0) return 0;
  if (Global.size - Global.used < (uint32_t)length + GLOBAL_SLACK) {
    uint32_t size = Global.size + GLOBAL_STEP;
    while (size - Global.used < (uint32_t)length + GLOBAL_SLACK) size += GLOBAL_STEP;
    uint8_t *p = (uint8_t *)GlobalAllocLock(
        GMEM_FLAG_MOVEABLE | GMEM_FLAG_ZEROINIT | GMEM_FLAG_SHARE, size);
    if (!p) {
      TRACE("%u", (unsigned)size);
      return 0;
    }
    std::memcpy(p, Global.text, Global.used);
    GlobalUnlockFree(Global.text);
    Global.text = p;
    Global.size = size;
  }
  uint8_t *out = Global.text + Global.used;
  int n = IsJapaneseMode() ? UnescapeLineBytes(text, length, out)
                           : (std::memcpy(out, text, (size_t)length), length);
  if (lineEnd == LINE_END_CRLF || lineEnd == LINE_END_LF) {
    out[n++] = '\r';
    out[n++] = '\n';
  }
  Global.used += (uint32_t)n;
  Global.text[Global.used] = 0;
  return 1;
}

int CutBufferAppendLine(int slot, const uint8_t *text, int length, int lineEnd) {
  if (collecting) return GlobalTextAppend(text, length, lineEnd);
  Document *buf = DocAt(slot);
  int32_t lines = buf ? DocLineCount(buf) : 0;
  if (lines < 1) {
    TRACE("%d", slot);
    return 0;
  }
  return InsertLineAt(buf, LineToRow(buf, lines - 1), text, length, lineEnd & LINE_END_MASK);
}

void ShowBlockProgress(int32_t first, int32_t current, int32_t last, const char *label) {
  if (!label) {
    StoreHook.statusText("");
    return;
  }
  int64_t span = (int64_t)last - first + 1;
  int64_t pct = span > 0 ? ((int64_t)current - first + 1) * 100 / span : 100;
  if (pct > 100) pct = 100;
  if (pct < 0) pct = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%s %3u%%", label, (unsigned)pct);
  StoreHook.statusText(text);
}

void CutBufferFromText(const char *text) {
  Document *cut = DocAt(DOC_CUT_SLOT);
  LoadMemoryText(text ? text : "", text ? (uint32_t)std::strlen(text) : 0);
  if (ClearDocText(cut)) EnsureLinesLoaded(cut, 200);
  LoadMemoryText(nullptr, 0);
  finalLine(cut);
  repaintAll(cut);
  DropLargeCutUndo();
  CutBufferWholeLines = 0;
}

// ---- selection state -------------------------------------------------------------------------

void SelectionEnd(Document *doc) {
  if (doc->selectionState) {
    doc->selectionState = SEL_NONE;
    repaintAll(doc);
  }
  doc->boxFreeCursor = 0;
}

bool SelectionStart(Document *doc) {
  if (doc->kind != DOC_KIND_FILE) return false;
  if (doc->selectionState) {
    SelectionEnd(doc);
    return false;
  }
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) {
    TRACE("%d", (int)doc->cursorRow);
    return false;
  }
  doc->selectionState = SEL_STREAM_EXTEND;
  doc->anchorRow = doc->cursorRow;
  doc->anchorColumn = ColumnOfOffset(doc, &ri, doc->cursorOffsetInRow);
  doc->anchorOffset = doc->cursorOffsetInRow < ri.length ? doc->cursorOffsetInRow : ri.length;
  doc->lineSelOffset = doc->anchorOffset;
  doc->lineSelColumn = doc->anchorColumn;
  doc->lineSelAnchorRow = doc->anchorRow;
  return true;
}

static void positionOf(const RowInfo *ri, int32_t offset, int32_t *line, int32_t *index) {
  if (offset > ri->length) offset = ri->length;
  if (offset < 0) offset = 0;
  *line = ri->line;
  *index = OffsetToIndex(offset, ri);
}

bool GetSelectionRange(Document *doc, int32_t *startLine, int32_t *startIndex,
                       int32_t *endLine, int32_t *endIndex, int *direction) {
  RowInfo ri;
  int32_t al, ai, cl, ci;
  if (!readRow(doc, doc->anchorRow, &ri)) return false;
  positionOf(&ri, doc->anchorOffset, &al, &ai);
  if (!readRow(doc, doc->cursorRow, &ri)) return false;
  positionOf(&ri, doc->cursorOffsetInRow, &cl, &ci);
  bool anchorFirst = al < cl || (al == cl && ai < ci);
  bool equal = al == cl && ai == ci;
  *direction = equal ? 0 : anchorFirst ? 1 : -1;
  *startLine = anchorFirst ? al : cl;
  *startIndex = anchorFirst ? ai : ci;
  *endLine = anchorFirst ? cl : al;
  *endIndex = anchorFirst ? ci : ai;
  return true;
}

void GetLastBlockRange(int32_t *startLine, int32_t *startIndex, int32_t *endLine,
                       int32_t *endIndex) {
  *startLine = LastBlock.startLine;
  *startIndex = LastBlock.startIndex;
  *endLine = LastBlock.endLine;
  *endIndex = LastBlock.endIndex;
}

// ---- copy --------------------------------------------------------------------------------------

// The lines of the range into slot 40 (or the global text).
static bool copyLines(int32_t sl, int32_t si, int32_t el, int32_t ei, Document *doc) {
  uint8_t text[LINE_MAX_LENGTH];
  Document *cut = DocAt(DOC_CUT_SLOT);
  for (int32_t line = sl; line <= el; line++) {
    uint16_t flags;
    int n = copyLine(doc, line, text, &flags);
    if (n < 0) {
      TRACE("line %d", (int)line);
      return false;
    }
    int from = line == sl ? si : 0;
    int to = line == el ? ei : n;
    int end = line == el ? LINE_END_MEMORY_LAST : flags & LINE_END_MASK;
    if (line == el && sl != el && ei == 0) break;  // nothing of the end line
    if (!CutBufferAppendLine(DOC_CUT_SLOT, text + from, to - from, end)) return false;
    if (!collecting && line > sl && (line - sl) % COPY_PROGRESS_LINES == 0) {
      CompactBlocks(cut);
      ShowBlockProgress(sl, line, el, "コピー中");
    }
    // A swap failure with lines still to copy leaves the buffer short: the
    // copy fails, so a cut never deletes what the buffer does not hold.
    if (swapTrouble() && line < el) return false;
  }
  return true;
}

bool CopySelection(Document *doc, int append, int checkJoin, int measureOnly) {
  int state = doc->selectionState;
  if (!state) return false;
  if (state == SEL_BOX || state == SEL_BOX_EXTEND) return BoxOperation(doc, BOX_COPY, append);
  int32_t sl, si, el, ei;
  int dir;
  if (!GetSelectionRange(doc, &sl, &si, &el, &ei, &dir)) return false;
  uint16_t startFlags;
  int startLen = lineLength(doc, sl, &startFlags);
  int endLen = lineLength(doc, el, nullptr);
  if (startLen < si || endLen < ei) {
    TRACE("%d %d", startLen, endLen);
    return false;
  }
  // The join check comes first, so a refused cut leaves the buffer too.
  if (checkJoin && dir && si > 0 && si + (endLen - ei) > LINE_MAX_LENGTH) {
    MessageDialogPrintf("編集", MD_OK | MD_ICON | MD_HELP, EDIT_HELP_TOPIC, "%s",
                        LineTooLongMessage);
    return false;
  }
  Document *cut = DocAt(DOC_CUT_SLOT);
  bool writes = !measureOnly && !collecting;
  if (writes) {
    repaintAll(cut);
    int32_t lines = DocLineCount(cut);
    if (append && lines >= 2) {
      // appended text starts on a new line
      int32_t last = lines - 2;
      uint16_t flags = 0;
      if (lineLength(cut, last, &flags) >= 0 && (flags & LINE_END_MASK) == LINE_END_MEMORY_LAST)
        ReplaceInLine(cut, LineToRow(cut, last), 0, 0, nullptr, 0,
                      (flags & ~LINE_END_MASK) | LINE_END_CRLF);
    } else if (!append && !emptyBuffer(cut)) {
      return false;
    }
    // Replacing the buffer outdates the undo records that paste it back,
    // also during a replay (an undo of a large paste cuts into the buffer):
    // the history then finds its entries again by position.
    DropLargeCutUndo();
  }
  LastBlock = {sl, si, el, ei, dir};
  if (dir == 0) {
    SelectionEnd(doc);
    return true;
  }
  RowInfo ri;
  if (readRow(doc, doc->cursorRow, &ri) && doc->cursorOffsetInRow > ri.length)
    doc->cursorOffsetInRow = ri.length;
  if (!measureOnly && !copyLines(sl, si, el, ei, doc)) return false;
  if (!collecting) {
    if (!measureOnly) CutBufferWholeLines = state == SEL_LINE || state == SEL_LINE_EXTEND;
    if (BlockCopyReset || state == SEL_STREAM_EXTEND || state == SEL_LINE_EXTEND)
      SelectionEnd(doc);
    CompactBlocks(cut);
    if (!measureOnly && !append && CutBufferClipboard)
      StoreHook.cutBufferToClipboard(cut);
  }
  ShowBlockProgress(0, 0, 0, nullptr);
  return true;
}

// ---- cut ---------------------------------------------------------------------------------------

static void recordLargeCut(Document *doc, int32_t sl, int32_t si, int32_t el) {
  uint16_t startFlags = 0, endFlags = 0;
  lineLength(doc, sl, &startFlags);
  lineLength(doc, el, &endFlags);
  uint8_t *p = UndoRecord(doc, sl, startFlags, UNDO_LARGE_CUT, UNDO_LARGE_CUT_PAYLOAD);
  if (!p) return;
  std::memset(p, 0, UNDO_LARGE_CUT_PAYLOAD);
  put32(p, (uint32_t)si);
  put16(p + 4, endFlags);
}

// After a primitive edit: the first one that was made opens the command's
// undo step, the rest join it (grouping set only once an edit is recorded,
// or the first would join the step before).  Returns ok; a failure is traced.
static int edited(Document *doc, int ok) {
  if (ok) doc->undoGrouping = 1;
  else TRACE0();
  return ok;
}

// Deletes the range over several lines; the start line then holds its head
// and the end line's rest.
static void deleteLines(Document *doc, int32_t sl, int32_t si, int32_t el, int32_t ei) {
  int32_t line = sl;
  if (si > 0) {
    int n = lineLength(doc, sl, nullptr);
    if (n > si) edited(doc, ReplaceInLine(doc, LineToRow(doc, sl), si, n - si, nullptr, 0,
                                          LINE_FLAGS_KEEP));
    line = sl + 1;
  }
  int32_t count = el - line;
  for (int32_t k = 0; k < count; k++) {
    if (!edited(doc, DeleteLineAt(doc, LineToRow(doc, line)))) return;
    if (k && k % COPY_PROGRESS_LINES == 0) ShowBlockProgress(0, k, count - 1, "削除中");
    if (swapTrouble()) return;
  }
  if (ei > 0) edited(doc, ReplaceInLine(doc, LineToRow(doc, line), 0, ei, nullptr, 0,
                                        LINE_FLAGS_KEEP));
  if (si > 0 && !JoinLineWithNext(doc, sl)) TRACE("join %d", (int)sl);
}

void CutSelection(Document *doc, int append, int deleteOnly) {
  if (doc->readOnly || doc->kind != DOC_KIND_FILE) return;
  if (doc->selectionState == SEL_BOX || doc->selectionState == SEL_BOX_EXTEND) {
    BoxOperation(doc, BOX_CUT, append);
    return;
  }
  uint16_t counter = doc->editCounter;
  int savedMode = UndoMode;
  int savedGrouping = doc->undoGrouping;
  if (!CopySelection(doc, append, 1, deleteOnly)) return;
  int32_t sl = LastBlock.startLine, si = LastBlock.startIndex;
  int32_t el = LastBlock.endLine, ei = LastBlock.endIndex;
  SelectionEnd(doc);
  if (LastBlock.direction == 0) return;
  if (sl == el) {
    ReplaceInLine(doc, LineToRow(doc, sl), si, ei - si, nullptr, 0, LINE_FLAGS_KEEP);
    doc->undoGrouping = 1;
  } else {
    bool large = !append && !deleteOnly && bufferBytes(DocAt(DOC_CUT_SLOT)) > LARGE_EDIT_BYTES &&
                 !(StoreHook.dragUnderWay());
    if (large) {
      recordLargeCut(doc, sl, si, el);
      UndoMode = UNDO_MODE_CUT;
    }
    deleteLines(doc, sl, si, el, ei);
    if (++cutCount % 4 == 0) CompactBlocks(doc);
  }
  CursorToLineIndex(doc, sl, si);
  repaintAll(doc);
  doc->undoGrouping = savedGrouping;
  UndoMode = savedMode;
  collapseCounter(doc, counter);
  ShowBlockProgress(0, 0, 0, nullptr);
  doc->noImmediateRepaint = (uint8_t)(++cutRhythm & 1);
}

// ---- paste -------------------------------------------------------------------------------------

// The line end a pasted line takes in this document: its code's own.
static int pastedEnd(Document *doc, int end) {
  if (replaying()) return end;  // an undo puts back exactly what was there
  if (doc->code == DOC_CODE_EUC && end == LINE_END_CRLF) return LINE_END_LF;
  if (doc->code == DOC_CODE_SJIS && end == LINE_END_LF) return LINE_END_CRLF;
  return end;
}

// Inserts the buffer's lines at (line, i); *endLine/*endIndex get where the
// pasted text ends.
static void pasteLines(Document *doc, Document *buf, int32_t line, int32_t i, int32_t lines,
                       int32_t *endLine, int32_t *endIndex) {
  uint8_t text[LINE_MAX_LENGTH];
  int32_t tail = line;  // the line in front of which lines go
  *endLine = line;
  *endIndex = i;
  for (int32_t k = 0; k < lines; k++) {
    uint16_t bflags;
    int n = copyLine(buf, k, text, &bflags);
    if (n < 0) {
      TRACE("line %d", (int)k);
      return;
    }
    int end = bflags & LINE_END_MASK;
    bool last = k == lines - 1;
    bool ok;
    if (k == 0 && i > 0) {
      uint16_t flags = 0;
      lineLength(doc, line, &flags);
      ok = SplitLineAt(doc, line, i, (flags & ~LINE_END_MASK) | pastedEnd(doc, end));
      if (ok) doc->undoGrouping = 1;
      ok = ok && ReplaceInLine(doc, LineToRow(doc, line), i, 0, text, n, LINE_FLAGS_KEEP);
      tail = line + 1;
      *endLine = last ? tail : line;
      *endIndex = last ? 0 : i + n;
    } else if (last && end == LINE_END_MEMORY_LAST) {
      ok = ReplaceInLine(doc, LineToRow(doc, tail), 0, 0, text, n, LINE_FLAGS_KEEP);
      *endLine = tail;
      *endIndex = n;
    } else {
      ok = InsertLineAt(doc, LineToRow(doc, tail), text, n, pastedEnd(doc, end));
      tail++;
      *endLine = tail;
      *endIndex = 0;
    }
    if (!ok) {
      TRACE("line %d", (int)k);
      return;
    }
    doc->undoGrouping = 1;  // the first edit opened the step; the rest join it
    if (k && k % PASTE_PROGRESS_LINES == 0) {
      CompactBlocks(doc);
      ShowBlockProgress(0, k, lines - 1, "貼り付け中");
    }
    if (swapTrouble()) return;
  }
}

// The paste of a buffer document into doc at the cursor; a replay (undo of a
// large cut) neither moves to the line start nor deletes a selection.
static void pasteCore(Document *doc, int slot, bool replay) {
  Document *buf = DocAt(slot);
  if (!buf || buf == doc || doc->readOnly || doc->kind != DOC_KIND_FILE) return;
  uint16_t counter = doc->editCounter;
  int wasModified = doc->modified;
  int savedMode = UndoMode;
  int savedGrouping = doc->undoGrouping;
  RowInfo ri;
  if (!replay && slot == DOC_CUT_SLOT && CutBufferWholeLines && readRow(doc, doc->cursorRow, &ri)) {
    CursorToLineIndex(doc, ri.line, 0);
    doc->wantedColumn = 0;
  }
  if (!readRow(doc, doc->cursorRow, &ri)) return;
  if (doc->cursorOffsetInRow > ri.length) {
    uint16_t c = doc->editCounter;
    PutTextInsert(doc, "", 0, 1);
    if (doc->editCounter != c) doc->undoGrouping = 1;
  }
  int32_t lines = DocLineCount(buf) - 1;  // the final empty line stays
  if (lines < 1) return;
  if (!replay && ReplaceSelOn()) DeleteSelectionForTyping(doc);
  SelectionEnd(doc);
  repaintAll(doc);
  doc->noImmediateRepaint = 1;
  if (!readRow(doc, doc->cursorRow, &ri)) return;
  int32_t line, i;
  positionOf(&ri, doc->cursorOffsetInRow, &line, &i);
  uint16_t startFlags = 0;
  lineLength(doc, line, &startFlags);
  uint16_t firstFlags = 0;
  lineLength(buf, 0, &firstFlags);
  if (lines == 1 && (firstFlags & LINE_END_MASK) == LINE_END_MEMORY_LAST) {
    uint8_t text[LINE_MAX_LENGTH];
    int n = copyLine(buf, 0, text, nullptr);
    if (n > 0) PutTextInsert(doc, (const char *)text, n, 1);
  } else {
    bool large = bufferBytes(buf) > LARGE_EDIT_BYTES &&
                 !(StoreHook.dragUnderWay());
    if (large) UndoMode = replaying() ? UNDO_MODE_REPLAY_PASTE : UNDO_MODE_PASTE;
    int32_t endLine, endIndex;
    int opened = doc->undoGrouping;  // whether this step already has a record
    pasteLines(doc, buf, line, i, lines, &endLine, &endIndex);
    CursorToLineIndex(doc, endLine, endIndex);
    UndoMode = savedMode;
    if (large) {
      doc->undoGrouping = opened;  // the paste's one record opens its own step
      uint8_t *p = UndoRecordAs(doc, line, startFlags, UNDO_LARGE_PASTE,
                                UNDO_LARGE_PASTE_PAYLOAD, wasModified);
      if (p) {
        put32(p, (uint32_t)endLine);
        put32(p + 4, (uint32_t)i);
        put32(p + 8, (uint32_t)endIndex);
      }
    }
  }
  if (++pasteCount % 4 == 0) CompactBlocks(doc);
  doc->undoGrouping = replay ? savedGrouping : 0;
  UndoMode = savedMode;
  collapseCounter(doc, counter);
  ShowBlockProgress(0, 0, 0, nullptr);
}

void PasteBuffer(Document *doc, int slot) {
  if (doc) pasteCore(doc, slot, false);
}

// ---- the undo records of large cuts and pastes -----------------------------------------------------

static void clearMark(Document *doc, int32_t line) {
  LineIterator it;
  LineRecord *rec = LineIterBegin(doc, line, &it);
  if (rec) LineClearFlags(doc, rec, LINE_MODIFIED);
}

// Kind 7: the cut text goes back from the cut buffer.  The record's header
// (two words in front of the payload, see undo.h) tells whether the start
// line was marked as changed before the cut.
static int replayLargeCut(Document *doc, int32_t line, const uint8_t *payload) {
  uint32_t bits = (uint32_t)get32(payload - 4);
  int32_t si = get32(payload);
  uint16_t endFlags = get16(payload + 4);
  if (line < 0 || line >= DocLineCount(doc) || si < 0 || si > lineLength(doc, line, nullptr))
    return 0;
  SelectionEnd(doc);
  CursorToLineIndex(doc, line, si);
  pasteCore(doc, DOC_CUT_SLOT, true);
  bool marked = (bits & UNDO_LINE_WAS_MARKED) != 0;
  int32_t endLine = RowToLine(doc, doc->cursorRow);  // the paste leaves the cursor at its end
  if (!marked) clearMark(doc, line);
  if (!(marked && (endFlags & LINE_MODIFIED)) && endLine > line) clearMark(doc, endLine);
  return 1;
}

// Kind 8: the pasted range is cut again (into the cut buffer).
static int replayLargePaste(Document *doc, int32_t line, const uint8_t *payload) {
  int32_t endLine = get32(payload), si = get32(payload + 4), ei = get32(payload + 8);
  int32_t lines = DocLineCount(doc);
  if (line < 0 || endLine < line || endLine >= lines || si < 0 || ei < 0) return 0;
  int32_t row = LineToRow(doc, line), endRow = LineToRow(doc, endLine), k;
  doc->selectionState = SEL_NONE;
  doc->anchorOffset = IndexToRowOffset(doc, si, row, &k);
  doc->anchorRow = row + k;
  doc->cursorOffsetInRow = IndexToRowOffset(doc, ei, endRow, &k);
  doc->cursorRow = endRow + k;
  if (doc->anchorOffset < 0 || doc->cursorOffsetInRow < 0) return 0;
  doc->selectionState = SEL_STREAM_EXTEND;
  uint16_t counter = doc->editCounter;
  CutSelection(doc, 0, 0);
  return doc->editCounter != counter;
}

void SelectionInstallUndoHooks() {
  UndoCutHook.replayLargeCut = replayLargeCut;
  UndoCutHook.replayLargePaste = replayLargePaste;
}

// ---- box selections ---------------------------------------------------------------------------

// Byte offsets in a row of the characters between two display columns:
// those that start at or after left and end at or before right.
static void boxSpan(Document *doc, const RowInfo *ri, int32_t left, int32_t right, int *from,
                    int *to) {
  int tab = doc->tabWidth > 0 ? doc->tabWidth : 8;
  const uint8_t *t = ri->text;
  int n = ri->length;
  int32_t col = 0;
  int i = 0;
  *from = *to = -1;
  while (i < n) {
    int size = CharSizeAt(t, n, i);
    int32_t w = t[i] == '\t' ? (col / tab + 1) * tab - col : size;
    if (*from < 0 && col >= left) *from = i;
    if (*from >= 0 && col + w > right) break;
    col += w;
    i += size;
  }
  if (*from < 0) *from = n;
  *to = i < *from ? *from : i;
}

BoxConvertFn BoxConvertSegment;

bool BoxOperation(Document *doc, int type, int append) {
  bool convert = type >= BOX_CONVERT_FIRST && type <= BOX_CONVERT_LAST;
  if (!doc->selectionState || (!convert && type != BOX_COPY && type != BOX_CUT)) return false;
  if (convert && !BoxConvertSegment) return false;
  if ((type == BOX_CUT || convert) && (doc->readOnly || doc->kind != DOC_KIND_FILE)) return false;
  Document *box = DocAt(DOC_BOX_CUT_SLOT);
  uint16_t counter = doc->editCounter;
  if (!convert) {
    if (!append && !collecting && !emptyBuffer(box)) return false;
    repaintAll(box);
  }
  RowInfo ri;
  if (!readRow(doc, doc->anchorRow, &ri)) return false;
  int32_t anchorLine = ri.line;
  if (!readRow(doc, doc->cursorRow, &ri)) return false;
  int32_t cursorLine = ri.line;
  int32_t cursorCol = ColumnOfOffset(doc, &ri, doc->cursorOffsetInRow);
  int32_t left = doc->anchorColumn < cursorCol ? doc->anchorColumn : cursorCol;
  int32_t right = doc->anchorColumn < cursorCol ? cursorCol : doc->anchorColumn;
  if (left == right) {
    SelectionEnd(doc);
    return true;
  }
  bool anchorAbove = doc->anchorRow < doc->cursorRow;
  int32_t topRow = anchorAbove ? doc->anchorRow : doc->cursorRow;
  int32_t bottomRow = anchorAbove ? doc->cursorRow : doc->anchorRow;
  // Lines rather than rows: a cut that refolds a line shifts the rows below.
  int32_t first = RowToLine(doc, topRow);
  if (RowToLineStartRow(doc, topRow) != topRow) first++;
  int32_t last = RowToLine(doc, bottomRow);
  int32_t firstCut = -1;
  int cutOffset = 0, cursorCutOffset = -1;
  uint8_t text[LINE_MAX_LENGTH];
  uint8_t *work = convert ? (uint8_t *)GetWorkBuffer() : nullptr;
  if (convert && !work) return false;
  for (int32_t line = first; line <= last; line++) {
    int32_t row = LineToRow(doc, line);
    if (!readRow(doc, row, &ri)) break;
    int from, to;
    boxSpan(doc, &ri, left, right, &from, &to);
    if (convert) {
      uint16_t c = doc->editCounter;
      if (to > from) BoxConvertSegment(doc, row, from, to, line, work, type);
      if (doc->editCounter != c) doc->undoGrouping = 1;
      continue;
    }
    std::memcpy(text, ri.text + from, (size_t)(to - from));
    if (!CutBufferAppendLine(DOC_BOX_CUT_SLOT, text, to - from, LINE_END_CRLF)) break;
    if (type == BOX_CUT && to > from)
      edited(doc, ReplaceInLine(doc, row, from, to - from, nullptr, 0, LINE_FLAGS_KEEP));
    if (firstCut < 0) {
      firstCut = line;
      cutOffset = from;
    }
    if (line == cursorLine) cursorCutOffset = from;
    if (line > first && (line - first) % BOX_PROGRESS_ROWS == 0)
      ShowBlockProgress(first, line, last, type == BOX_CUT ? "削除中" : "コピー中");
    if (swapTrouble()) break;
  }
  ReleaseWorkBuffer((char *)work);
  int state = doc->selectionState;
  bool toLineStart = type == BOX_TO_LINE_START_A || type == BOX_TO_LINE_START_B;
  if (BlockCopyReset || state == SEL_BOX_EXTEND || type == BOX_CUT || toLineStart)
    SelectionEnd(doc);
  else
    repaintAll(doc);
  if (!convert) CompactBlocks(box);
  if (toLineStart) {
    doc->cursorOffsetInRow = 0;
    doc->wantedColumn = -1;
  }
  if (type == BOX_CUT) {
    CompactBlocks(doc);
    if (anchorAbove && cursorCutOffset >= 0) CursorToLineIndex(doc, cursorLine, cursorCutOffset);
    else if (firstCut >= 0) CursorToLineIndex(doc, firstCut, cutOffset);
  }
  (void)anchorLine;
  doc->undoGrouping = 0;
  collapseCounter(doc, counter);
  ShowBlockProgress(0, 0, 0, nullptr);
  return true;
}

// The offset in a row at a display column; *gap gets the columns missing
// when the row ends before it.
static int offsetAtColumn(Document *doc, const RowInfo *ri, int32_t column, int32_t *gap) {
  int tab = doc->tabWidth > 0 ? doc->tabWidth : 8;
  int32_t col = 0;
  int i = 0;
  while (i < ri->length && col < column) {
    int size = CharSizeAt(ri->text, ri->length, i);
    col = ri->text[i] == '\t' ? (col / tab + 1) * tab : col + size;
    i += size;
  }
  *gap = col < column ? column - col : 0;
  return i;
}

void BoxPaste(Document *doc) {
  if (!IsEditable(doc)) return;
  Document *box = DocAt(DOC_BOX_CUT_SLOT);
  int32_t lines = DocLineCount(box) - 1;
  if (lines < 1) return;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) return;
  if (ri.rowInLine != 0) {
    Beep();
    return;
  }
  if (!doc->freeCursor && doc->cursorOffsetInRow > ri.length) doc->cursorOffsetInRow = ri.length;
  int32_t column = ColumnOfOffset(doc, &ri, doc->cursorOffsetInRow);
  int32_t line = ri.line;
  uint16_t counter = doc->editCounter;
  uint8_t text[LINE_MAX_LENGTH];
  uint8_t *put = (uint8_t *)GetWorkBuffer();
  if (!put) return;
  int32_t k = 0;
  for (; k < lines && line + k < DocLineCount(doc); k++) {
    int n = copyLine(box, k, text, nullptr);
    if (n < 0) break;
    if (n == 0) continue;
    int32_t row = LineToRow(doc, line + k);
    if (!readRow(doc, row, &ri)) break;
    int32_t gap;
    int at = offsetAtColumn(doc, &ri, column, &gap);
    if (ri.length + n + gap >= LINE_MAX_LENGTH) gap = 0;  // to the row's end instead
    int m = 0;
    if (doc->freeCursorZen && IsJapaneseMode())
      for (; m + 1 < gap; m += 2) {
        put[m] = 0x81;
        put[m + 1] = 0x40;
      }
    for (; m < gap; m++) put[m] = ' ';
    std::memcpy(put + m, text, (size_t)n);
    ReplaceInLine(doc, row, OffsetToIndex(at, &ri), 0, put, m + n, LINE_FLAGS_KEEP);
    doc->undoGrouping = 1;
    if (k && k % PASTE_PROGRESS_LINES == 0) ShowBlockProgress(0, k, lines - 1, "貼り付け中");
    if (swapTrouble()) break;
  }
  ReleaseWorkBuffer((char *)put);
  repaintAll(doc);
  doc->undoGrouping = 0;
  collapseCounter(doc, counter);
  ShowBlockProgress(0, 0, 0, nullptr);
  int32_t below = LineToRow(doc, line + k);
  if (below >= 0 && below < (int32_t)doc->totalRows) {
    doc->cursorRow = below;
    if (readRow(doc, below, &ri) && !doc->freeCursor && doc->cursorOffsetInRow > ri.length)
      doc->cursorOffsetInRow = ri.length;
    StoreHook.makeCursorVisible(doc);
  }
}

// ---- the selected text -----------------------------------------------------------------------

int GetSelectedTextInLine(Document *doc, char *buffer, int maximum, int escapeTabs) {
  if (maximum < 1) return 0;
  buffer[0] = 0;
  if (doc->selectionState != SEL_STREAM) return 0;
  int32_t sl, si, el, ei;
  int dir;
  if (!GetSelectionRange(doc, &sl, &si, &el, &ei, &dir) || sl != el) return 0;
  if (dir == 0) {
    SelectionEnd(doc);
    return 0;
  }
  uint8_t text[LINE_MAX_LENGTH];
  int n = copyLine(doc, sl, text, nullptr);
  if (n < ei) return 0;
  int k = 0;
  bool japanese = IsJapaneseMode();
  for (int i = si; i < ei;) {
    int size = CharSizeAt(text, n, i);
    uint8_t c = text[i];
    if (size == 2 && japanese && c == 0xFF) {  // an escaped byte is left out
      i += 2;
      continue;
    }
    if (size == 1 && c < 0x20 && c != '\t') {
      i++;
      continue;
    }
    int need = c == '\t' && escapeTabs ? 2 : size;
    if (k + need > maximum - 1) break;
    if (c == '\t' && escapeTabs) {
      buffer[k++] = '\\';
      buffer[k++] = 't';
    } else {
      std::memcpy(buffer + k, text + i, (size_t)size);
      k += size;
    }
    i += size;
  }
  buffer[k] = 0;
  LastBlock.startIndex = si;
  LastBlock.endIndex = ei;
  return k;
}

void *SelectionToGlobalText(Document *doc) {
  if (!GlobalTextAppend(nullptr, 0, 0)) return nullptr;
  collecting = true;
  CopySelection(doc, 0, 0, 0);
  collecting = false;
  void *p = Global.text;
  Global.text = nullptr;
  Global.size = Global.used = 0;
  return p;
}

// ---- commands ---------------------------------------------------------------------------------

void BlockSelect(Document *doc) { SelectionStart(doc); }

void BlockBoxSelect(Document *doc) {
  if (!doc->fixedCells) return;
  RowInfo ri;
  if (!doc->freeCursor && doc->wantedColumn >= 0 && readRow(doc, doc->cursorRow, &ri)) {
    int32_t gap;
    doc->cursorOffsetInRow = offsetAtColumn(doc, &ri, doc->wantedColumn, &gap);
  }
  int32_t wanted = doc->wantedColumn;
  SelectionStart(doc);
  if (doc->selectionState != SEL_STREAM_EXTEND) return;
  doc->selectionState = SEL_BOX_EXTEND;
  doc->boxFreeCursor = 1;
  if (!doc->freeCursor) {
    if (wanted >= 0) doc->anchorColumn = wanted;
    doc->wantedColumn = -1;
  }
}

void BlockSelectAll(Document *doc) {
  if (doc->selectionState) SelectionEnd(doc);
  doc->cursorRow = 0;
  doc->cursorOffsetInRow = 0;
  doc->wantedColumn = -1;
  if (!SelectionStart(doc)) return;
  StoreHook.ensureLinesLoaded(doc, -1);
  RowInfo ri;
  int32_t last = (int32_t)doc->totalRows - 1;
  if (!readRow(doc, last, &ri)) return;
  doc->cursorRow = last;
  doc->cursorOffsetInRow = ri.length;
  doc->wantedColumn = -1;
  StoreHook.makeCursorVisible(doc);
}

void BlockModeChange(Document *doc) {
  if (!doc->fixedCells) return;
  static const uint8_t swapped[5] = {0, SEL_BOX, SEL_BOX_EXTEND, SEL_STREAM, SEL_STREAM_EXTEND};
  int s = doc->selectionState;
  if (s < 1 || s > 4) return;
  doc->selectionState = swapped[s];
  doc->boxFreeCursor = doc->selectionState == SEL_BOX || doc->selectionState == SEL_BOX_EXTEND;
  doc->wantedColumn = -1;
  doc->noImmediateRepaint = 1;
  repaintAll(doc);
}

void BlockCopy(Document *doc) { CopySelection(doc, 0, 0, 0); }
void BlockCopyAppend(Document *doc) { CopySelection(doc, 1, 0, 0); }
void BlockCut(Document *doc) { CutSelection(doc, 0, 0); }
void BlockCutAppend(Document *doc) { CutSelection(doc, 1, 0); }

void BlockDelete(Document *doc) {
  if (doc->selectionState != SEL_BOX && doc->selectionState != SEL_BOX_EXTEND)
    CutSelection(doc, 0, 1);
}

void BlockPaste(Document *doc) {
  if (!IsEditableForTyping(doc)) return;
  if (CutBufferClipboard) {
    Document *cut = DocAt(DOC_CUT_SLOT);
    if (ClearDocText(cut)) EnsureLinesLoaded(cut, 200);
    finalLine(cut);
    repaintAll(cut);
    DropLargeCutUndo();
    CutBufferWholeLines = 0;
  }
  PasteBuffer(doc, DOC_CUT_SLOT);
}

void BlockBoxPaste(Document *doc) { BoxPaste(doc); }

void BlockBoxPaste2(Document *doc) {
  if (IsEditableForTyping(doc)) PasteBuffer(doc, DOC_BOX_CUT_SLOT);
}

static void openBuffer(Document *doc, int slot, int type) {
  Document *buf = DocAt(slot);
  if (buf->name) StoreHook.openDocWindow(buf->name, type);
  if (doc) doc->noImmediateRepaint = 1;
}

void BlockEdit(Document *doc) { openBuffer(doc, DOC_CUT_SLOT, 2); }
void BlockBoxEdit(Document *doc) { openBuffer(doc, DOC_BOX_CUT_SLOT, 3); }

const StoreCommand EditingCommands[] = {
    {"BlockSelect", BlockSelect},         {"BlockBoxSelect", BlockBoxSelect},
    {"BlockSelectAll", BlockSelectAll},   {"BlockModeChange", BlockModeChange},
    {"BlockCopy", BlockCopy},             {"BlockCopyAppend", BlockCopyAppend},
    {"BlockCut", BlockCut},               {"BlockCutAppend", BlockCutAppend},
    {"BlockDelete", BlockDelete},         {"BlockPaste", BlockPaste},
    {"BlockBoxPaste", BlockBoxPaste},     {"BlockBoxPaste2", BlockBoxPaste2},
    {"BlockEdit", BlockEdit},             {"BlockBoxEdit", BlockBoxEdit},
    {"CharTab", CharTab},                 {"CharReturn", CharReturn},
    {"CharReturn2", CharReturn2},         {"CharPReturn", CharPReturn},
    {nullptr, nullptr},
};
