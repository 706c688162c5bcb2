// change -- the line editing primitives.  Every change to a document's text
// goes through ReplaceInLine, InsertLineAt and DeleteLineAt (SplitLineAt and
// JoinLineWithNext are made of them); they also split blocks that grow too
// full, and CompactBlocks merges small ones again.
//
// What each primitive keeps true after it returns 1 (checked by
// BlockTableCheck in debug mode and by the tests after every step):
//   (1) block used bytes, rows and records are the sums over the records,
//       and the block rows sum to totalRows;
//   (2) every record's rows are RowsOfLine of its text;
//   (3) bytesInMemory changed by the file bytes added minus those removed
//       (an escape pair is one byte, a line end 2, 1 or 0);
//   (4) exactly one undo record describes the edit (none for the buffer
//       documents or inside a compound edit, see undo.h), made before the
//       text changes, so it holds the bytes that the edit removed;
//   (5) no block is left empty unless it is the document's only block, and
//       BlockSplit never makes an empty block.
//   (6) the block index and the edited block's signposts (rows.h) follow
//       the edit: adjusted or shifted in place where the table kept its
//       shape, else made stale (BlockIndexInvalidate, SignpostsForget).
//   (7) the three primitives lock their block to read and declare the bytes
//       they are about to change (BlockChanging): the record and, when the
//       block's used bytes change, everything after it.  A block read back
//       from the swap file then writes only those bytes into its copy when
//       it leaves the pool.  Splits and merges lock to write.
// On failure the text is as it was (a block split already done stays).
// Owns the cursor lines kept by SaveCursorLine.
#include "editor/store/change.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "editor/store/error.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/store/sub.h"
#include "editor/store/undo.h"
#include "lib/debug.h"
#include "lib/modid.h"

MODULE_ID("change", 3);

const char LineTooLongMessage[] = "１行の長さは約4000文字までです";

enum { MAX_SPLITS = 16 };  // each split shrinks the edited block; a few always do

static int32_t savedCursorLine = -1, savedSecondLine = -1;  // SaveCursorLine

// A block's records while BlockSplit moves them (the buffer may be evicted
// by the block insertion).
static uint8_t splitCopy[POOL_ROOM];

static void put32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }
static void put16(uint8_t *p, uint16_t v) { std::memcpy(p, &v, 2); }

static void tooLong() {
  MessageDialogPrintf("編集", MD_OK | MD_HELP, EDIT_HELP_TOPIC, "%s", LineTooLongMessage);
}

static bool keepsFlags(int newFlags) { return newFlags < 0 || newFlags == LINE_FLAGS_KEEP; }

static int endBytes(int flags) {
  if (flags < 0) return 0;
  switch (flags & LINE_END_MASK) {
    case LINE_END_CRLF: return 2;
    case LINE_END_LF: return 1;
    default: return 0;
  }
}

int LineEndSizeDelta(int oldFlags, int newFlags) { return endBytes(newFlags) - endBytes(oldFlags); }

int RawByteCount(const uint8_t *text, int length) {
  return length > 0 ? FileByteCount(text, length) : 0;
}

static void addBytes(Document *doc, int delta) {
  doc->bytesInMemory = (uint32_t)((int64_t)doc->bytesInMemory + delta);
}

// The comment state of rows from `row` on must be looked at again.
static void widenColorRange(Document *doc, int32_t row) {
  if (doc->colorFirstRow < 0 || row < doc->colorFirstRow) doc->colorFirstRow = row;
  if (doc->colorLastRow >= 0 && row > doc->colorLastRow) doc->colorLastRow = row;
}

void SecondViewShift(Document *doc, int32_t row, int32_t n) {
  Document *second = doc->secondView;
  if (!second || n == 0 || row >= second->topRow) return;
  second->topRow += n;
  second->cursorRow += n;
}

// Recomputes a changed line's rows, and with them its block's and the total.
static void updateRows(Document *doc, BlockDescriptor *d, LineRecord *rec, int32_t row) {
  int rows = RowsOfLine(doc, RecText(rec), RecLength(rec));
  int delta = rows - RecRows(rec);
  if (!delta) return;
  RecSetRows(rec, (uint16_t)rows);
  d->rows = (uint16_t)(d->rows + delta);
  doc->totalRows += (uint32_t)delta;
  BlockIndexAdjust(doc, (int)(d - doc->blocks), delta, 0);
  SecondViewShift(doc, row, delta);
}

// The change serial of each slot: the value of one editor-wide counter at the
// slot's last edit or open.  It only grows (a save leaves it alone), so a
// cached result keyed on it never outlives a change.
static uint32_t changeSerialNext;
static uint32_t changeSerials[DOC_SLOTS];

void DocChangeSerialBump(const Document *doc) {
  int slot = DocSlot(doc);
  if (slot >= 0 && slot < DOC_SLOTS) changeSerials[slot] = ++changeSerialNext;
}

uint32_t DocChangeSerial(const Document *doc) {
  int slot = DocSlot(doc);
  return slot >= 0 && slot < DOC_SLOTS ? changeSerials[slot] : 0;
}

static void finishEdit(Document *doc, int callerLine) {
  doc->modified = 1;
  doc->editCounter++;
  DocChangeSerialBump(doc);
  BlockTableCheck(doc, callerLine);
}

// The line an edit at `row` works on: its row, its block, the block locked
// to read, the edit declaring its bytes (7) (the last edit line is set);
// null when the row does not exist.
static PoolBuffer *editTarget(Document *doc, int32_t row, RowInfo *ri, BlockDescriptor **bd) {
  if (!GetRows(doc, row, 1, ri, bd) || !ri->text) {
    TRACE("row %d", (int)row);
    return nullptr;
  }
  doc->lastEditLine = ri->line;
  return BlockLockRead(doc, *bd);
}

// ---- ReplaceInLine --------------------------------------------------------------

// The undo record of a replacement: insertion, deletion or both.
static void recordReplace(Document *doc, int32_t line, uint16_t flags, int32_t offset,
                          const uint8_t *deleted, int32_t d, int32_t n) {
  if (!d && !n) return;
  int kind = d == 0 ? UNDO_INSERT : n == 0 ? UNDO_DELETE : UNDO_REPLACE;
  uint32_t head = kind == UNDO_REPLACE ? 12 : 8;
  uint8_t *p = UndoRecord(doc, line, flags, kind, head + (kind == UNDO_INSERT ? 0 : d));
  if (!p) return;
  put32(p, (uint32_t)offset);
  if (kind == UNDO_INSERT) {
    put32(p + 4, (uint32_t)n);
    return;
  }
  put32(p + 4, (uint32_t)d);
  if (kind == UNDO_REPLACE) put32(p + 8, (uint32_t)n);
  std::memcpy(p + head, deleted, (size_t)d);
}

int ReplaceInLine(Document *doc, int32_t row, int32_t offset, int32_t d, const uint8_t *text,
                  int32_t n, int newFlags) {
  if (n > LINE_MAX_LENGTH) {
    tooLong();
    return 0;
  }
  if (d < 0 || n < 0 || offset < 0 || (n && !text)) {
    TRACE("%d %d", (int)d, (int)n);
    return 0;
  }
  bool keep = keepsFlags(newFlags);
  widenColorRange(doc, row);
  for (int splits = 0;; splits++) {
    RowInfo ri;
    BlockDescriptor *bd;
    PoolBuffer *b = editTarget(doc, row, &ri, &bd);
    if (!b) return 0;
    LineRecord *rec = ri.record;
    int len = RecLength(rec);
    uint16_t flags = RecFlags(rec);
    if (n + len - d > LINE_MAX_LENGTH) {
      tooLong();
      return 0;
    }
    if (len < offset + d) {
      TRACE("[%d %d %d]", len, (int)offset, (int)d);
      return 0;
    }
    uint8_t *at = RecText(rec) + offset;
    if (d == n && (n == 0 || std::memcmp(at, text, (size_t)n) == 0) &&
        (keep || (uint16_t)newFlags == flags))
      return 1;  // nothing changes: no record, no modified mark
    if (n + b->used - d + EDIT_MARGIN > POOL_EDIT_LIMIT) {
      if (splits >= MAX_SPLITS || !BlockSplit(doc, bd, REPLACE_SPLIT_OFFSET)) {
        TRACE("no room in block %d", (int)(bd - doc->blocks));
        return 0;
      }
      continue;
    }
    uint8_t *tail = at + d;
    long span = (long)(b->text + b->used - tail);
    if (span < 0 || span > POOL_EDIT_LIMIT) {
      TRACE("oversize=%d %lx, %d %d  ", (int)span, (unsigned long)b->used, (int)d, (int)n);
      return 0;
    }
    recordReplace(doc, ri.line, flags, offset, at, d, n);
    // the record's header and text to the edit's end; with a new length all
    // after it, and the used count (7)
    int from = (int)(RecBytes(rec) - b->text);
    int to = d != n ? std::max((int)b->used, (int)b->used + n - d) : (int)(at - b->text) + n;
    BlockChanging(bd, from, to, d != n);
    addBytes(doc, RawByteCount(text, n) - RawByteCount(at, d));
    if (d != n) {
      std::memmove(at + n, tail, (size_t)span);
      b->used = (uint16_t)(b->used + n - d);
      RecSetLength(rec, (uint16_t)(len + n - d));
    }
    if (n) std::memcpy(at, text, (size_t)n);
    if (keep) {
      RecSetFlags(rec, (uint16_t)(flags | LINE_MODIFIED));
    } else {
      addBytes(doc, LineEndSizeDelta(flags, (uint16_t)newFlags));
      RecSetFlags(rec, (uint16_t)(newFlags | LINE_MODIFIED));
    }
    int rowsBefore = bd->rows;
    updateRows(doc, bd, rec, row);
    SignpostsShift(doc, bd, b, (int)(RecBytes(rec) - b->text), n - d, bd->rows - rowsBefore);
    finishEdit(doc, __LINE__);
    return 1;
  }
}

// ---- DeleteLineAt ---------------------------------------------------------------

int DeleteLineAt(Document *doc, int32_t row) {
  widenColorRange(doc, row);
  RowInfo ri;
  BlockDescriptor *bd;
  PoolBuffer *b = editTarget(doc, row, &ri, &bd);
  if (!b) return 0;
  LineRecord *rec = ri.record;
  int len = RecLength(rec), rows = RecRows(rec), size = RecSize(rec);
  uint16_t flags = RecFlags(rec);
  uint8_t *p = UndoRecord(doc, ri.line, flags, UNDO_LINE_DELETE, 6 + (uint32_t)len);
  if (p) {
    put32(p, (uint32_t)len);
    put16(p + 4, flags);
    std::memcpy(p + 6, RecText(rec), (size_t)len);
  }
  addBytes(doc, -(RawByteCount(RecText(rec), len) + endBytes(flags)));
  uint8_t *start = RecBytes(rec);
  BlockChanging(bd, (int)(start - b->text), b->used, true);
  std::memmove(start, start + size, (size_t)(b->text + b->used - (start + size)));
  b->used = (uint16_t)(b->used - size);
  bd->rows = (uint16_t)(bd->rows - rows);
  bd->records--;
  doc->totalRows -= (uint32_t)rows;
  BlockIndexAdjust(doc, (int)(bd - doc->blocks), -rows, -1);
  SignpostsForget(bd->slot & BLOCK_SLOT_MASK);
  SecondViewShift(doc, doc->cursorRow, -rows);
  if (bd->records == 0 && doc->blocksUsed > 1) BlockRemove(doc, bd);
  finishEdit(doc, __LINE__);
  return 1;
}

// ---- InsertLineAt ---------------------------------------------------------------

// Where a new line goes for InsertLineAt: before the line of `row`, or after
// the last line when `row` is just past the end, or into the first block of
// an empty document.
static int insertPoint(Document *doc, int32_t row, BlockDescriptor **bd, LineRecord **at,
                       int32_t *line, uint16_t *flags) {
  RowInfo ri;
  if (row >= 0 && GetRows(doc, row, 1, &ri, bd) && ri.text) {
    *at = ri.record;
    *line = ri.line;
    *flags = RecFlags(ri.record);
    return 1;
  }
  if (row > 0 && GetRows(doc, row - 1, 1, &ri, bd) && ri.text) {
    *at = RecNext(ri.record);
    *line = ri.line + 1;
    *flags = RecFlags(ri.record);
    return 1;
  }
  if (row != 0 || doc->totalRows != 0) {
    TRACE("row %d", (int)row);
    return 0;
  }
  if (doc->blocksUsed == 0 && !BlockInsert(doc, 0)) return 0;
  *bd = &doc->blocks[0];
  PoolBuffer *b = BlockLock(doc, *bd);
  if (!b) return 0;
  *at = PoolFirstRecord(b);
  *line = 0;
  *flags = 0;
  return 1;
}

int InsertLineAt(Document *doc, int32_t row, const uint8_t *text, int32_t n, int flags) {
  if (n < 0 || n > LINE_MAX_LENGTH || (n && !text)) {
    TRACE("%d", (int)n);
    return 0;
  }
  widenColorRange(doc, row);
  for (int splits = 0;; splits++) {
    BlockDescriptor *bd;
    LineRecord *at;
    int32_t line;
    uint16_t atFlags;
    if (!insertPoint(doc, row, &bd, &at, &line, &atFlags)) return 0;
    doc->lastEditLine = line;
    PoolBuffer *b = BlockLockRead(doc, bd);
    if (!b) return 0;
    if (n + b->used + EDIT_MARGIN > POOL_EDIT_LIMIT) {
      if (splits >= MAX_SPLITS || !BlockSplit(doc, bd, INSERT_SPLIT_OFFSET)) {
        TRACE("no room in block %d", (int)(bd - doc->blocks));
        return 0;
      }
      continue;
    }
    UndoRecord(doc, line, atFlags, UNDO_LINE_INSERT, 0);
    bool asGiven = doc->kind == DOC_KIND_CUT || UndoMode == UNDO_MODE_UNDOING ||
                   UndoMode == UNDO_MODE_REDOING || UndoMode == UNDO_MODE_REPLAY_PASTE;
    uint16_t f = (uint16_t)(asGiven ? flags : flags | LINE_MODIFIED);
    uint8_t *pos = RecBytes(at);
    BlockChanging(bd, (int)(pos - b->text), b->used + LINE_HEADER_SIZE + n, true);
    std::memmove(pos + LINE_HEADER_SIZE + n, pos, (size_t)(b->text + b->used - pos));
    LineRecord *rec = RecAt(pos);
    RecSetFlags(rec, f);
    RecSetLength(rec, (uint16_t)n);
    if (n) std::memcpy(RecText(rec), text, (size_t)n);
    int rows = RowsOfLine(doc, RecText(rec), n);
    RecSetRows(rec, (uint16_t)rows);
    b->used = (uint16_t)(b->used + LINE_HEADER_SIZE + n);
    addBytes(doc, RawByteCount(text, n) + endBytes(f));
    bd->rows = (uint16_t)(bd->rows + rows);
    bd->records++;
    doc->totalRows += (uint32_t)rows;
    BlockIndexAdjust(doc, (int)(bd - doc->blocks), rows, 1);
    SignpostsForget(bd->slot & BLOCK_SLOT_MASK);
    SecondViewShift(doc, doc->cursorRow, rows);
    finishEdit(doc, __LINE__);
    return 1;
  }
}

// ---- splitting and joining lines ---------------------------------------------------

// The record of a line, read into the caller's variables.
static int lineFacts(Document *doc, int32_t line, int32_t *row, int *len, uint16_t *flags) {
  *row = LineToRow(doc, line);
  RowInfo ri;
  if (*row < 0 || !GetRows(doc, *row, 1, &ri, nullptr) || !ri.text) return 0;
  *len = RecLength(ri.record);
  *flags = RecFlags(ri.record);
  return 1;
}

// Copies `n` bytes of a line's text from `offset` into out.
static int copyLineText(Document *doc, int32_t row, int offset, int n, uint8_t *out) {
  RowInfo ri;
  if (!GetRows(doc, row, 1, &ri, nullptr) || !ri.text) return 0;
  std::memcpy(out, RecText(ri.record) + offset, (size_t)n);
  return 1;
}

int SplitLineAt(Document *doc, int32_t line, int32_t offset, int newFlags) {
  uint16_t counter = doc->editCounter;
  int32_t row;
  int len;
  uint16_t flags;
  if (!lineFacts(doc, line, &row, &len, &flags)) {
    TRACE("line %d", (int)line);
    return 0;
  }
  int tail = len - offset;
  if (offset < 0 || tail < 0 || tail > LINE_MAX_LENGTH) {
    TRACE("%d", tail);
    return 0;
  }
  uint8_t *buf = (uint8_t *)GetWorkBuffer();
  if (!buf || !copyLineText(doc, row, offset, tail, buf)) {
    ReleaseWorkBuffer((char *)buf);
    TRACE0();
    return 0;
  }
  int wasModified = doc->modified;
  int mode = UndoMode;
  UndoMode = UNDO_MODE_SPLIT;  // the two edits are one record
  int ok = InsertLineAt(doc, LineToRow(doc, line + 1), buf, tail, flags);
  if (ok && !ReplaceInLine(doc, row, offset, tail, nullptr, 0, newFlags)) {
    DeleteLineAt(doc, LineToRow(doc, line + 1));  // take the copied tail back
    ok = 0;
  }
  UndoMode = mode;
  ReleaseWorkBuffer((char *)buf);
  if (!ok) return 0;
  UndoRecordAs(doc, line, flags, UNDO_LINE_SPLIT, 0, wasModified);
  doc->editCounter = (uint16_t)(counter + 1);
  return 1;
}

int JoinLineWithNext(Document *doc, int32_t line) {
  uint16_t counter = doc->editCounter;
  int32_t row, nextRow;
  int len, nextLen;
  uint16_t flags, nextFlags;
  if (!lineFacts(doc, line, &row, &len, &flags) ||
      !lineFacts(doc, line + 1, &nextRow, &nextLen, &nextFlags)) {
    TRACE("line %d", (int)line);
    return 0;
  }
  if (len + nextLen > LINE_MAX_LENGTH) {
    tooLong();
    return 0;
  }
  uint8_t *buf = (uint8_t *)GetWorkBuffer();
  if (!buf || !copyLineText(doc, nextRow, 0, nextLen, buf)) {
    ReleaseWorkBuffer((char *)buf);
    TRACE0();
    return 0;
  }
  int wasModified = doc->modified;
  int mode = UndoMode;
  UndoMode = UNDO_MODE_JOIN;
  int ok = ReplaceInLine(doc, row, len, 0, buf, nextLen, nextFlags);
  if (ok && !DeleteLineAt(doc, LineToRow(doc, line + 1))) {
    ReplaceInLine(doc, row, len, nextLen, nullptr, 0, flags);  // undo the append
    ok = 0;
  }
  UndoMode = mode;
  ReleaseWorkBuffer((char *)buf);
  if (!ok) return 0;
  uint8_t *p = UndoRecordAs(doc, line, nextFlags, UNDO_LINE_JOIN, 6, wasModified);
  if (p) {
    put32(p, (uint32_t)len);
    put16(p + 4, flags);
  }
  doc->editCounter = (uint16_t)(counter + 1);
  return 1;
}

int SplitLine(Document *doc, const RowInfo *row, int newFlags) {
  if (!row || !row->text || !row->record) {
    TRACE0();
    return 0;
  }
  int32_t offset = (int32_t)(row->text - RecText(row->record)) + doc->cursorOffsetInRow;
  return SplitLineAt(doc, row->line, offset, newFlags);
}

int JoinNextLine(Document *doc, const RowInfo pair[2]) {
  if (!pair || !pair[0].text) {
    TRACE0();
    return 0;
  }
  return JoinLineWithNext(doc, pair[0].line);
}

// ---- blocks ---------------------------------------------------------------------------

// Records of block d that stay when it is split at `offset`: up to and
// including the first whose end lies beyond it, but never all of them.
static int recordsKept(PoolBuffer *b, BlockDescriptor *d, int offset, int *bytes, int *rows) {
  int keep = 0, end = 0, r = 0;
  LineRecord *rec = PoolFirstRecord(b);
  while (keep < d->records) {
    end += RecSize(rec);
    r += RecRows(rec);
    keep++;
    if (end > offset) break;
    rec = RecNext(rec);
  }
  if (keep == d->records && keep > 1) {  // the last record moves alone
    keep--;
    end -= RecSize(rec);
    r -= RecRows(rec);
  }
  *bytes = end;
  *rows = r;
  return keep;
}

int BlockSplit(Document *doc, BlockDescriptor *d, int offset) {
  int index = (int)(d - doc->blocks);
  PoolBuffer *b = BlockLock(doc, d);
  if (!b) return 0;
  int keepBytes, keepRows;
  int keep = recordsKept(b, d, offset, &keepBytes, &keepRows);
  if (keep < 1 || keep >= d->records) {
    TRACE("block %d of %d records cannot be split", index, (int)d->records);
    return 0;
  }
  int moveBytes = b->used - keepBytes;
  int moveRows = d->rows - keepRows, moveRecords = d->records - keep;
  std::memcpy(splitCopy, b->text + keepBytes, (size_t)moveBytes);
  if (!BlockInsert(doc, index + 1)) return 0;  // the table may have moved: use indexes
  BlockDescriptor *nd = &doc->blocks[index + 1];
  PoolBuffer *nb = BlockLock(doc, nd);
  if (!nb) return 0;
  std::memcpy(nb->text, splitCopy, (size_t)moveBytes);
  nb->used = (uint16_t)moveBytes;
  nd->rows = (uint16_t)moveRows;
  nd->records = (uint16_t)moveRecords;
  BlockDescriptor *od = &doc->blocks[index];
  PoolBuffer *ob = BlockLock(doc, od);
  if (!ob) return 0;
  ob->used = (uint16_t)keepBytes;
  od->rows = (uint16_t)keepRows;
  od->records = (uint16_t)keep;
  BlockIndexInvalidate(doc);
  DebugPrint(" (SP size %d %d %lx %lx)\n", keepBytes, moveBytes, (unsigned long)index,
             (unsigned long)doc->blocksUsed);
  BlockTableCheck(doc, __LINE__);
  return 1;
}

// Moves whole records from the front of block i + 1 to the end of block i,
// as many as fit; 1 when block i + 1 became empty and was removed.
static int mergeNext(Document *doc, int i) {
  BlockDescriptor *a = &doc->blocks[i], *c = &doc->blocks[i + 1];
  if ((a->slot & BLOCK_SWAPPED) || (c->slot & BLOCK_SWAPPED)) return 0;
  PoolBuffer *ba = BlockLock(doc, a);
  PoolBuffer *bc = BlockLock(doc, c);  // both resident: neither lock evicts
  if (!ba || !bc || ba->used > COMPACT_MAX_USED) return 0;
  int room = COMPACT_FILL - ba->used;
  int taken = 0, records = 0, rows = 0;
  LineRecord *r = PoolFirstRecord(bc);
  while (records < c->records && taken + RecLength(r) <= room) {
    taken += RecSize(r);
    rows += RecRows(r);
    records++;
    r = RecNext(r);
  }
  if (!records) return 0;
  std::memcpy(ba->text + ba->used, bc->text, (size_t)taken);
  ba->used = (uint16_t)(ba->used + taken);
  std::memmove(bc->text, bc->text + taken, (size_t)(bc->used - taken));
  bc->used = (uint16_t)(bc->used - taken);
  a->rows = (uint16_t)(a->rows + rows);
  a->records = (uint16_t)(a->records + records);
  c->rows = (uint16_t)(c->rows - rows);
  c->records = (uint16_t)(c->records - records);
  BlockIndexInvalidate(doc);
  if (c->records) return 0;
  BlockRemove(doc, c);
  return 1;
}

void CompactBlocks(Document *doc) {
  if (doc->editCounter == doc->compactMark) return;
  doc->compactMark = doc->editCounter;
  DebugPrint("clean ");
  for (int i = 0; i + 1 < doc->blocksUsed;)
    if (!mergeNext(doc, i)) i++;  // after a removal the new neighbour may fit too
  BlockTableCheck(doc, __LINE__);
}

// ---- the line-delete stack -----------------------------------------------------------

static Document *lineDeleteBuffer() { return &DocumentTable[DOC_LINE_DEL_SLOT]; }

int PushDeletedLine(const uint8_t *text, int length, int flags) {
  if ((flags & LINE_END_MASK) == LINE_END_MEMORY_LAST) flags &= ~LINE_END_MASK;
  return InsertLineAt(lineDeleteBuffer(), 0, text, length, flags);
}

// The buffer always ends with its empty last line: it holds a deleted line
// only while it has more than one row.
int PeekDeletedLine(RowInfo *out) {
  Document *buf = lineDeleteBuffer();
  if (buf->totalRows <= 1) return 0;
  return GetRows(buf, 0, 1, out, nullptr);
}

int PopDeletedLine() {
  Document *buf = lineDeleteBuffer();
  if (buf->totalRows <= 1) return 0;
  return DeleteLineAt(buf, 0);
}

// ---- checks and small helpers ----------------------------------------------------------

int LineEditWouldOverflow(Document *doc, int32_t row, int32_t offset, int32_t d,
                          const uint8_t *text, int32_t n) {
  (void)text;
  if (offset < 0 || d < 0 || n < 0 || d > LINE_MAX_LENGTH || n > LINE_MAX_LENGTH) return 1;
  RowInfo ri;
  if (!GetRows(doc, row, 1, &ri, nullptr) || !ri.text) return 1;
  int len = RecLength(ri.record);
  if (len - d + n > LINE_MAX_LENGTH || offset + d > len) return 1;
  const uint8_t *t = RecText(ri.record);
  if (CharKindAt(t, offset) == 2 || CharKindAt(t, offset + d) == 2) return 1;
  return 0;
}

void SaveCursorLine(Document *doc) {
  savedCursorLine = RowToLine(doc, doc->cursorRow);
  Document *second = doc->secondView;
  savedSecondLine = second ? RowToLine(doc, second->cursorRow) : -1;
}

void RestoreCursorLine(Document *doc) {
  if (savedCursorLine >= 0)
    StoreHook.gotoLine(doc, savedCursorLine, 0, 0x8002);
  Document *second = doc->secondView;
  if (second && savedSecondLine >= 0) {
    int32_t row = LineToRow(doc, savedSecondLine);
    if (row >= 0) {
      if (row < second->topRow) second->topRow = row;
      second->cursorRow = row;
    }
  }
}
