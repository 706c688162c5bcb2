// rows -- the read side of the text store: display rows and lines.
//
// A line occupies RecRows display rows; rows are numbered over the whole
// document in block order.  This module turns rows into lines and back, cuts
// a line into its rows (FirstRowLength steps, the last row taking the rest),
// walks lines with iterators and changes line flags.  Every lookup first
// reads far enough into a partly loaded file (EnsureRowsLoaded).
// Invariants it relies on (kept by block.cpp and change.cpp):
//   (1) every record has at least one row; a record with 0 rows is a fault
//       that GetRows traces and stops at;
//   (2) a block's rows and records are the sums over its records.
// Owns no state: iterators belong to their callers.
#include "editor/store/rows.h"

#include <cstdlib>
#include <cstring>

#include "editor/store/error.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "lib/modid.h"

MODULE_ID("rows", 1);

// ---- the block index ---------------------------------------------------------

// Per document: rows[i] and lines[i] count the rows and lines of the blocks
// before block i; rows[used] and lines[used] are the totals.  Valid while
// `valid` is set and the table, its size and the total rows are the ones it
// was built from.
struct BlockIndex {
  bool valid;
  const BlockDescriptor *blocks;
  int32_t used;
  uint32_t totalRows;
  int32_t capacity;  // entries of rows and lines
  uint32_t *rows;
  uint32_t *lines;
};
static BlockIndex blockIndexes[DOC_SLOTS];

void BlockIndexInvalidate(Document *doc) {
  int s = DocSlot(doc);
  if (s >= 0 && s < DOC_SLOTS) blockIndexes[s].valid = false;
}

void BlockIndexFree() {
  for (BlockIndex &x : blockIndexes) {
    std::free(x.rows);
    std::free(x.lines);
    x = BlockIndex();
  }
}

// The document's index, rebuilt when stale; null when it cannot be had (no
// memory, or a table whose rows disagree with the total): callers then walk.
static BlockIndex *blockIndex(Document *doc) {
  int s = DocSlot(doc);
  if (s < 0 || s >= DOC_SLOTS) return nullptr;
  BlockIndex *x = &blockIndexes[s];
  if (x->valid && x->blocks == doc->blocks && x->used == doc->blocksUsed &&
      x->totalRows == doc->totalRows)
    return x;
  x->valid = false;
  if (x->capacity < doc->blocksUsed + 1) {
    int32_t n = doc->blocksUsed + 1 + 64;
    uint32_t *r = (uint32_t *)std::realloc(x->rows, sizeof(uint32_t) * (size_t)n);
    if (r) x->rows = r;
    uint32_t *l = (uint32_t *)std::realloc(x->lines, sizeof(uint32_t) * (size_t)n);
    if (l) x->lines = l;
    if (!r || !l) return nullptr;
    x->capacity = n;
  }
  uint32_t rows = 0, lines = 0;
  for (int i = 0; i < doc->blocksUsed; i++) {
    x->rows[i] = rows;
    x->lines[i] = lines;
    rows += doc->blocks[i].rows;
    lines += doc->blocks[i].records;
  }
  x->rows[doc->blocksUsed] = rows;
  x->lines[doc->blocksUsed] = lines;
  if (rows != doc->totalRows) return nullptr;
  x->valid = true;
  x->blocks = doc->blocks;
  x->used = doc->blocksUsed;
  x->totalRows = doc->totalRows;
  return x;
}

// The last block i with at[i] <= v (blocks of 0 rows or lines are passed
// over, as the walks pass them); v < at[used].
static int lastAtOrBelow(const uint32_t *at, int used, uint32_t v) {
  int lo = 0, hi = used;  // at[lo] <= v < at[hi]
  while (hi - lo > 1) {
    int mid = lo + (hi - lo) / 2;
    if (at[mid] <= v)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

BlockDescriptor *IndexRowToBlock(Document *doc, int32_t *row, int32_t *firstLine) {
  BlockIndex *x = blockIndex(doc);
  if (!x || *row < 0 || (uint32_t)*row >= x->rows[x->used]) return RowToBlock(doc, row, firstLine);
  int i = lastAtOrBelow(x->rows, x->used, (uint32_t)*row);
  *row -= (int32_t)x->rows[i];
  if (firstLine) *firstLine = (int32_t)x->lines[i];
  return &doc->blocks[i];
}

BlockDescriptor *IndexLineToBlock(Document *doc, int32_t *line, int32_t *rowsBefore) {
  BlockIndex *x = blockIndex(doc);
  if (!x || *line < 0 || (uint32_t)*line >= x->lines[x->used]) {
    if (!x) return LineToBlock(doc, line);
    return nullptr;  // past the end: the caller decides
  }
  int i = lastAtOrBelow(x->lines, x->used, (uint32_t)*line);
  *line -= (int32_t)x->lines[i];
  if (rowsBefore) *rowsBefore = (int32_t)x->rows[i];
  return &doc->blocks[i];
}

// ---- rows ------------------------------------------------------------------------

static void clearRows(RowInfo *out, int from, int count) {
  for (int i = from; i < count; i++) {
    std::memset(&out[i], 0, sizeof out[i]);
    out[i].line = -1;
  }
}

int32_t DocLineCount(Document *doc) {
  if (BlockIndex *x = blockIndex(doc)) return (int32_t)x->lines[x->used];
  int32_t n = 0;
  for (int i = 0; i < doc->blocksUsed; i++) n += doc->blocks[i].records;
  return n;
}

// The line holding `row` inside its block: the block is locked, *rec is its
// record, *index its index in the block, *line its number and *skip the rows
// of the line before `row`.  0 when the row does not exist.
static int findRow(Document *doc, int32_t row, BlockDescriptor **block, LineRecord **rec,
                   int *index, int32_t *line, int32_t *skip) {
  if (row < 0 || !EnsureRowsLoaded(doc, row)) return 0;
  int32_t r = row, firstLine = 0;
  BlockDescriptor *d = IndexRowToBlock(doc, &r, &firstLine);
  if (!d) return 0;
  PoolBuffer *b = BlockLock(doc, d);
  if (!b) return 0;
  LineRecord *p = PoolFirstRecord(b);
  int i = 0;
  while (i < d->records && r >= RecRows(p)) {
    r -= RecRows(p);
    p = RecNext(p);
    i++;
  }
  if (i >= d->records) {
    TRACE("row %d: block rows disagree with its records", (int)row);
    return 0;
  }
  *block = d;
  *rec = p;
  *index = i;
  *line = firstLine + i;
  *skip = r;
  return 1;
}

int GetRows(Document *doc, int32_t row, int count, RowInfo *out, BlockDescriptor **first) {
  if (first) *first = nullptr;
  if (count <= 0) return 0;
  if (row < 0 || !EnsureRowsLoaded(doc, row)) {
    if (row > 0 && !EnsureRowsLoaded(doc, row - 1))
      TRACE("%ld %ld", (long)row, (long)doc->totalRows);
    return 0;
  }
  BlockDescriptor *d;
  LineRecord *rec;
  int index;
  int32_t line, rowIn;
  if (!findRow(doc, row, &d, &rec, &index, &line, &rowIn)) {
    clearRows(out, 0, count);
    return 0;
  }
  if (first) *first = d;
  int bi = (int)(d - doc->blocks);
  uint8_t *p = RecText(rec);
  int rest = RecLength(rec);
  int rows = RecRows(rec);
  for (int k = 0; k < rowIn; k++) {  // to the start row inside the line
    int f = FirstRowLength(doc, p, rest);
    p += f;
    rest -= f;
  }
  int filled = 0;
  while (filled < count) {
    bool lastRow = rowIn >= rows - 1;
    int len = lastRow ? rest : FirstRowLength(doc, p, rest);
    RowInfo *o = &out[filled++];
    o->text = p;
    o->record = rec;
    o->line = line;
    o->length = len;
    o->endKind = lastRow ? RecEndKind(rec) : 3;
    o->rowInLine = rowIn;
    p += len;
    rest -= len;
    if (!lastRow) {
      rowIn++;
      continue;
    }
    // the next line: in this block, else at the start of the next one
    if (++index < d->records) {
      rec = RecNext(rec);
    } else {
      do {  // the next block that holds lines
        if (++bi >= doc->blocksUsed) break;
        d = &doc->blocks[bi];
      } while (d->records == 0);
      if (bi >= doc->blocksUsed) break;
      PoolBuffer *b = BlockLock(doc, d);
      if (!b) {
        TRACE("block %d", bi);
        break;
      }
      rec = PoolFirstRecord(b);
      index = 0;
    }
    line++;
    rowIn = 0;
    p = RecText(rec);
    rest = RecLength(rec);
    rows = RecRows(rec);
    if (rows == 0) {
      TRACE("line %d has no rows", (int)line);
      clearRows(out, filled, count);
      return 1;
    }
  }
  clearRows(out, filled, count);
  if (!filled) {
    TRACE0();
    return 0;
  }
  return 1;
}

int32_t RowToLine(Document *doc, int32_t row) {
  BlockDescriptor *d;
  LineRecord *rec;
  int index;
  int32_t line, skip;
  return findRow(doc, row, &d, &rec, &index, &line, &skip) ? line : -1;
}

int32_t RowToLineStartRow(Document *doc, int32_t row) {
  BlockDescriptor *d;
  LineRecord *rec;
  int index;
  int32_t line, skip;
  return findRow(doc, row, &d, &rec, &index, &line, &skip) ? row - skip : -1;
}

// One search over the blocks held: the row of `line`, the total rows for the
// line count, -1 beyond; *missing gets the lines lacking.
static int32_t lineToRowHeld(Document *doc, int32_t line, int32_t *missing) {
  int32_t n = line, rows = 0;
  if (BlockIndex *x = blockIndex(doc)) {
    uint32_t all = x->lines[x->used];
    if ((uint32_t)line >= all) {
      *missing = (int32_t)((uint32_t)line - all);
      return *missing == 0 ? (int32_t)x->rows[x->used] : -1;
    }
    BlockDescriptor *d = IndexLineToBlock(doc, &n, &rows);
    PoolBuffer *b = d ? BlockLock(doc, d) : nullptr;
    if (!b) return -1;
    LineRecord *p = PoolFirstRecord(b);
    for (int k = 0; k < n; k++, p = RecNext(p)) rows += RecRows(p);
    return rows;
  }
  for (int i = 0; i < doc->blocksUsed; i++) {
    BlockDescriptor *d = &doc->blocks[i];
    if (n < d->records) {
      PoolBuffer *b = BlockLock(doc, d);
      if (!b) return -1;
      LineRecord *p = PoolFirstRecord(b);
      for (int k = 0; k < n; k++, p = RecNext(p)) rows += RecRows(p);
      return rows;
    }
    n -= d->records;
    rows += d->rows;
  }
  *missing = n;
  return n == 0 ? rows : -1;
}

// Reads `parts` more parts of a partly loaded file; 0 when nothing came in.
static int readParts(Document *doc, int parts) {
  uint32_t before = doc->totalRows;
  for (int i = 0; i < parts; i++)
    StoreHook.ensureLinesLoaded(doc, 1);
  return doc->totalRows != before;
}

int32_t LineToRow(Document *doc, int32_t line) {
  if (line < 0) return -1;
  EnsureRowsLoaded(doc, line + 100);  // a line has at least one row
  for (int tries = 0;; tries++) {
    int32_t missing = 0;
    int32_t row = lineToRowHeld(doc, line, &missing);
    if (row >= 0 || missing <= 0 || doc->fullyRead || tries >= 100) return row;
    // beyond the lines held: read on and look again
    if (!readParts(doc, 2)) return -1;
    EnsureRowsLoaded(doc, (int32_t)doc->totalRows + missing);
  }
}

// ---- iterators ---------------------------------------------------------------

// Sets the iterator on `line`; backward walks keep the line's own number.
static LineRecord *iterAt(Document *doc, int32_t line, LineIterator *it, bool back) {
  int32_t row = LineToRow(doc, line);
  if (row < 0 || (uint32_t)row >= doc->totalRows) return nullptr;  // no such line
  int32_t n = line;
  BlockDescriptor *d = IndexLineToBlock(doc, &n, nullptr);
  if (!d) return nullptr;
  PoolBuffer *b = BlockLock(doc, d);
  if (!b) return nullptr;
  LineRecord *rec = PoolRecordAt(b, n);
  it->doc = doc;
  it->block = (int32_t)(d - doc->blocks);
  it->line = back ? line : line + 1;
  it->left = back ? n : d->records - n - 1;
  it->offset = (int32_t)(RecBytes(rec) - b->text);
  it->record = rec;
  return rec;
}

// The iterator's block, locked, or null when the table changed under it.
static PoolBuffer *iterLock(LineIterator *it) {
  if (it->block < 0 || it->block >= it->doc->blocksUsed) return nullptr;
  return BlockLock(it->doc, &it->doc->blocks[it->block]);
}

LineRecord *LineIterBegin(Document *doc, int32_t line, LineIterator *it) {
  return iterAt(doc, line, it, false);
}

LineRecord *LineIterNext(LineIterator *it) {
  if (it->left == 0) return iterAt(it->doc, it->line, it, false);
  PoolBuffer *b = iterLock(it);
  if (!b) return nullptr;
  LineRecord *cur = RecAt(b->text + it->offset);
  LineRecord *rec = RecNext(cur);
  it->line++;
  it->left--;
  it->offset = (int32_t)(RecBytes(rec) - b->text);
  it->record = rec;
  return rec;
}

LineRecord *LineIterBeginBack(Document *doc, int32_t line, LineIterator *it) {
  return iterAt(doc, line, it, true);
}

LineRecord *LineIterPrev(LineIterator *it) {
  if (it->left == 0) return it->line <= 0 ? nullptr : iterAt(it->doc, it->line - 1, it, true);
  PoolBuffer *b = iterLock(it);
  if (!b) return nullptr;
  it->line--;
  it->left--;
  LineRecord *rec = PoolRecordAt(b, it->left);
  it->offset = (int32_t)(RecBytes(rec) - b->text);
  it->record = rec;
  return rec;
}

// ---- line flags ------------------------------------------------------------------

void LineSetFlags(Document *doc, LineRecord *rec, unsigned bits) {
  uint16_t f = RecFlags(rec);
  bits &= 0xFFFC;
  if ((bits & LINE_MARKED) && !(f & LINE_MARKED)) doc->markChangeCounter++;
  RecSetFlags(rec, (uint16_t)(f | bits));
}

void LineClearFlags(Document *doc, LineRecord *rec, unsigned bits) {
  uint16_t f = RecFlags(rec);
  bits &= 0xFFFC;
  if ((bits & LINE_MARKED) && (f & LINE_MARKED)) doc->markChangeCounter++;
  RecSetFlags(rec, (uint16_t)(f & ~bits));
}

void LineToggleFlags(Document *doc, LineRecord *rec, unsigned bits) {
  bits &= 0xFFFC;
  if (bits & LINE_MARKED) doc->markChangeCounter++;
  RecSetFlags(rec, (uint16_t)(RecFlags(rec) ^ bits));
}
