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
// What it keeps itself:
//   (5) it locks blocks to read (BlockLockRead): a block read back from
//       the swap file keeps its copy there.  The records it gives out are
//       to be read; the one change made through them, the flags, goes
//       through LineSetFlags and its siblings, which tell the pool first
//       (BlockTextChanged).  Text changes through the edits (change.h),
//       which declare what they change (BlockChanging).
// Owns two caches, both checked by BlockTableCheck against plain walks
// (BlockIndexCheck, SignpostsCheck); iterators belong to their callers.
//   (3) the block index of a document, while valid for its table, its size
//       and its total rows, gives for every block the sums of the rows and
//       records of the blocks before it: an edit that changes the counts of
//       one block adjusts it (BlockIndexAdjust), one that changes the table's
//       shape or moves counts unseen leaves it to be rebuilt;
//   (4) a slot's signposts, while their key (owner, the owner's layout
//       generation, the block's used bytes, rows and records) holds, give
//       the byte offset and the rows before of each record they name; the
//       pool forgets them when the slot takes another block, the edits
//       forget them (or shift them, SignpostsShift) for the block they
//       change, and BlockIndexInvalidate makes all of the owner's stale.
#include "editor/store/rows.h"

#include <cstdlib>
#include <cstring>

#include "editor/store/error.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "lib/modid.h"

MODULE_ID("rows", 3);

// ---- the block index ---------------------------------------------------------

// Per document: two Fenwick trees over the blocks, of their rows and of their
// records, so that an edit that changes one block's counts updates the index
// in O(log blocks) (BlockIndexAdjust) and a lookup descends it in as many
// steps.  rows[k] (k = 1 .. used) sums the rows of blocks k - (k & -k) .. k - 1;
// lines likewise.  Valid while `valid` is set and the table, its size and the
// total rows are the ones it was built for: a table that changed shape, or a
// total moved by code that did not adjust the index, makes it rebuilt.
struct BlockIndex {
  bool valid;
  const BlockDescriptor *blocks;
  int32_t used;
  uint32_t totalRows;
  uint32_t totalLines;
  int32_t top;       // the highest power of two not above used (0: no blocks)
  int32_t capacity;  // entries of rows and lines
  uint32_t *rows;
  uint32_t *lines;
};
static BlockIndex blockIndexes[DOC_SLOTS];

// Changed by every BlockIndexInvalidate of the document: the signposts of
// its blocks (below) made before are stale.
static uint32_t layoutGeneration[DOC_SLOTS];

static void freeSignposts();

void BlockIndexInvalidate(Document *doc) {
  int s = DocSlot(doc);
  if (s < 0 || s >= DOC_SLOTS) return;
  blockIndexes[s].valid = false;
  layoutGeneration[s]++;
}

void BlockIndexFree() {
  for (BlockIndex &x : blockIndexes) {
    std::free(x.rows);
    std::free(x.lines);
    x = BlockIndex();
  }
  freeSignposts();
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
  int32_t n = doc->blocksUsed;
  if (x->capacity < n + 1) {
    int32_t c = n + 1 + 64;
    uint32_t *r = (uint32_t *)std::realloc(x->rows, sizeof(uint32_t) * (size_t)c);
    if (r) x->rows = r;
    uint32_t *l = (uint32_t *)std::realloc(x->lines, sizeof(uint32_t) * (size_t)c);
    if (l) x->lines = l;
    if (!r || !l) return nullptr;
    x->capacity = c;
  }
  uint32_t rows = 0, lines = 0;
  x->rows[0] = x->lines[0] = 0;
  for (int32_t k = 1; k <= n; k++) {
    x->rows[k] = doc->blocks[k - 1].rows;
    x->lines[k] = doc->blocks[k - 1].records;
    rows += x->rows[k];
    lines += x->lines[k];
  }
  for (int32_t k = 1; k <= n; k++) {  // each node passes its sum to its parent
    int32_t up = k + (k & -k);
    if (up <= n) {
      x->rows[up] += x->rows[k];
      x->lines[up] += x->lines[k];
    }
  }
  if (rows != doc->totalRows) return nullptr;
  x->top = n ? 1 : 0;
  while (x->top && x->top <= n / 2) x->top <<= 1;
  x->valid = true;
  x->blocks = doc->blocks;
  x->used = n;
  x->totalRows = rows;
  x->totalLines = lines;
  return x;
}

void BlockIndexAdjust(Document *doc, int block, int32_t rows, int32_t records) {
  int s = DocSlot(doc);
  if (s < 0 || s >= DOC_SLOTS) return;
  BlockIndex *x = &blockIndexes[s];
  if (!x->valid || x->blocks != doc->blocks || x->used != doc->blocksUsed || block < 0 ||
      block >= x->used || x->totalRows + (uint32_t)rows != doc->totalRows) {
    x->valid = false;
    return;
  }
  for (int32_t k = block + 1; k <= x->used; k += k & -k) {
    x->rows[k] += (uint32_t)rows;
    x->lines[k] += (uint32_t)records;
  }
  x->totalRows += (uint32_t)rows;
  x->totalLines += (uint32_t)records;
}

// The sum over blocks 0 .. block - 1 of one tree.
static uint32_t sumBefore(const uint32_t *tree, int32_t block) {
  uint32_t sum = 0;
  for (int32_t k = block; k > 0; k -= k & -k) sum += tree[k];
  return sum;
}

// The last block i whose blocks before it sum to at most v in `tree` (blocks
// of 0 rows or lines are passed over, as the walks pass them), with *v made
// relative to it; v is below the tree's total.
static int32_t descend(const BlockIndex *x, const uint32_t *tree, uint32_t *v) {
  int32_t at = 0;
  for (int32_t step = x->top; step; step >>= 1)
    if (at + step <= x->used && tree[at + step] <= *v) {
      at += step;
      *v -= tree[at];
    }
  return at;
}

BlockDescriptor *IndexRowToBlock(Document *doc, int32_t *row, int32_t *firstLine) {
  BlockIndex *x = blockIndex(doc);
  if (!x || *row < 0 || (uint32_t)*row >= x->totalRows) return RowToBlock(doc, row, firstLine);
  uint32_t v = (uint32_t)*row;
  int32_t i = descend(x, x->rows, &v);
  *row = (int32_t)v;
  if (firstLine) *firstLine = (int32_t)sumBefore(x->lines, i);
  return &doc->blocks[i];
}

BlockDescriptor *IndexLineToBlock(Document *doc, int32_t *line, int32_t *rowsBefore) {
  BlockIndex *x = blockIndex(doc);
  if (!x || *line < 0 || (uint32_t)*line >= x->totalLines) {
    if (!x) return LineToBlock(doc, line);
    return nullptr;  // past the end: the caller decides
  }
  uint32_t v = (uint32_t)*line;
  int32_t i = descend(x, x->lines, &v);
  *line = (int32_t)v;
  if (rowsBefore) *rowsBefore = (int32_t)sumBefore(x->rows, i);
  return &doc->blocks[i];
}

// ---- signposts inside a block -------------------------------------------------------

// Per pool slot, for the block it holds: every `step`-th record's byte
// offset, index and the rows before it, so that finding a row or a line in
// a block walks a few records instead of all of them.  A slot's signposts
// are good while its key matches: the owner, the owner's layout generation
// and the block's used bytes, rows and records as they were when the
// signposts were made; a slot that takes another block forgets them
// (SignpostsForget), an edit in the block forgets or shifts them
// (SignpostsShift), and BlockIndexInvalidate changes the generation.
enum { SIGNPOSTS = 32, SIGNPOST_MIN_STEP = 8 };
struct Signpost {
  uint16_t offset, index, rowsBefore;
};
struct BlockSignposts {
  bool valid;
  uint8_t count;
  uint16_t owner;
  uint32_t generation;
  uint16_t used, rows, records;
  Signpost at[SIGNPOSTS];
};
static BlockSignposts *signposts;  // TextPoolState.slotCount entries
static int32_t signpostSlots;

static void freeSignposts() {
  std::free(signposts);
  signposts = nullptr;
  signpostSlots = 0;
}

void SignpostsForget(int slot) {
  if (slot >= 0 && slot < signpostSlots) signposts[slot].valid = false;
}

// The signposts of resident block d (its buffer b), made afresh when stale;
// null without memory.
static BlockSignposts *signpostsOf(Document *doc, const BlockDescriptor *d, PoolBuffer *b) {
  int slot = d->slot & BLOCK_SLOT_MASK;
  int ds = DocSlot(doc);
  if (ds < 0 || ds >= DOC_SLOTS || (d->slot & BLOCK_SWAPPED)) return nullptr;
  if (signpostSlots != TextPoolState.slotCount) {
    freeSignposts();
    signposts = (BlockSignposts *)std::calloc((size_t)TextPoolState.slotCount, sizeof *signposts);
    if (!signposts) return nullptr;
    signpostSlots = TextPoolState.slotCount;
  }
  if (slot >= signpostSlots) return nullptr;
  BlockSignposts *sp = &signposts[slot];
  if (sp->valid && sp->owner == ds && sp->generation == layoutGeneration[ds] &&
      sp->used == b->used && sp->rows == d->rows && sp->records == d->records)
    return sp;
  int step = (d->records + SIGNPOSTS - 1) / SIGNPOSTS;
  if (step < SIGNPOST_MIN_STEP) step = SIGNPOST_MIN_STEP;
  const uint8_t *end = b->text + b->used;
  LineRecord *r = PoolFirstRecord(b);
  int rows = 0, n = 0;
  for (int i = 0; i < d->records && RecBytes(r) + LINE_HEADER_SIZE <= end;
       i++, r = RecNext(r)) {
    if (i % step == 0 && n < SIGNPOSTS)
      sp->at[n++] = {(uint16_t)(RecBytes(r) - b->text), (uint16_t)i, (uint16_t)rows};
    rows += RecRows(r);
  }
  sp->valid = true;
  sp->count = (uint8_t)n;
  sp->owner = (uint16_t)ds;
  sp->generation = layoutGeneration[ds];
  sp->used = b->used;
  sp->rows = d->rows;
  sp->records = d->records;
  return sp;
}

void SignpostsShift(Document *doc, const BlockDescriptor *d, PoolBuffer *b, int offset,
                    int bytes, int rows) {
  int slot = d->slot & BLOCK_SLOT_MASK;
  if ((d->slot & BLOCK_SWAPPED) || slot >= signpostSlots) return;
  BlockSignposts *sp = &signposts[slot];
  int ds = DocSlot(doc);
  if (!sp->valid || sp->owner != ds || sp->generation != layoutGeneration[ds] ||
      sp->records != d->records || sp->used + bytes != b->used || sp->rows + rows != d->rows) {
    sp->valid = false;
    return;
  }
  for (int k = 0; k < sp->count; k++)
    if (sp->at[k].offset > offset) {
      sp->at[k].offset = (uint16_t)(sp->at[k].offset + bytes);
      sp->at[k].rowsBefore = (uint16_t)(sp->at[k].rowsBefore + rows);
    }
  sp->used = b->used;
  sp->rows = d->rows;
}

// The record of block d (locked as b) that holds row *r of the block: its
// index in *index, *r made the row inside it; at the end of the records
// when *r is beyond them (*index == d->records).
static LineRecord *recordAtRow(Document *doc, const BlockDescriptor *d, PoolBuffer *b,
                               int32_t *r, int *index) {
  LineRecord *p = PoolFirstRecord(b);
  int i = 0;
  if (BlockSignposts *sp = signpostsOf(doc, d, b)) {
    int lo = 0, hi = sp->count;  // the last signpost with rowsBefore <= *r
    while (hi - lo > 1) {
      int mid = (lo + hi) / 2;
      if (sp->at[mid].rowsBefore <= *r) lo = mid; else hi = mid;
    }
    if (sp->count && sp->at[lo].rowsBefore <= *r) {
      p = RecAt(b->text + sp->at[lo].offset);
      i = sp->at[lo].index;
      *r -= sp->at[lo].rowsBefore;
    }
  }
  while (i < d->records && *r >= RecRows(p)) {
    *r -= RecRows(p);
    p = RecNext(p);
    i++;
  }
  *index = i;
  return p;
}

// Record n (below d->records) of block d (locked as b), with the rows of the
// records before it added to *rows when given.
static LineRecord *recordAtIndex(Document *doc, const BlockDescriptor *d, PoolBuffer *b, int n,
                                 int32_t *rows) {
  LineRecord *p = PoolFirstRecord(b);
  int i = 0;
  if (BlockSignposts *sp = signpostsOf(doc, d, b)) {
    int lo = 0, hi = sp->count;  // the last signpost at or before record n
    while (hi - lo > 1) {
      int mid = (lo + hi) / 2;
      if (sp->at[mid].index <= n) lo = mid; else hi = mid;
    }
    if (sp->count && sp->at[lo].index <= n) {
      p = RecAt(b->text + sp->at[lo].offset);
      i = sp->at[lo].index;
      if (rows) *rows += sp->at[lo].rowsBefore;
    }
  }
  for (; i < n; i++, p = RecNext(p))
    if (rows) *rows += RecRows(p);
  return p;
}

int SignpostsCheck(Document *doc, const BlockDescriptor *d, PoolBuffer *b) {
  int slot = d->slot & BLOCK_SLOT_MASK;
  if ((d->slot & BLOCK_SWAPPED) || slot >= signpostSlots || !signposts[slot].valid) return 1;
  const BlockSignposts &sp = signposts[slot];
  int ds = DocSlot(doc);
  if (sp.owner != ds || sp.generation != layoutGeneration[ds] || sp.used != b->used ||
      sp.rows != d->rows || sp.records != d->records)
    return 1;  // stale: made afresh before any use
  LineRecord *r = PoolFirstRecord(b);
  int rows = 0, k = 0;
  for (int i = 0; i < d->records && k < sp.count; i++, r = RecNext(r)) {
    if (sp.at[k].index == i) {
      if (sp.at[k].offset != RecBytes(r) - b->text || sp.at[k].rowsBefore != rows) {
        TRACE("[slot %d signpost %d of record %d]", slot, k, i);
        return 0;
      }
      k++;
    }
    rows += RecRows(r);
  }
  if (k != sp.count) {
    TRACE("[slot %d signposts %d of %d]", slot, k, (int)sp.count);
    return 0;
  }
  return 1;
}

int BlockIndexCheck(Document *doc) {
  int s = DocSlot(doc);
  if (s < 0 || s >= DOC_SLOTS) return 1;
  const BlockIndex *x = &blockIndexes[s];
  if (!x->valid || x->blocks != doc->blocks || x->used != doc->blocksUsed ||
      x->totalRows != doc->totalRows)
    return 1;  // stale: rebuilt before any use
  uint32_t rows = 0, lines = 0;
  for (int32_t i = 0; i < x->used; i++) {
    if (sumBefore(x->rows, i) != rows || sumBefore(x->lines, i) != lines) {
      TRACE("[index of block %ld]", (long)i);
      return 0;
    }
    rows += doc->blocks[i].rows;
    lines += doc->blocks[i].records;
  }
  if (rows != x->totalRows || lines != x->totalLines) {
    TRACE("[index totals %lu %lu]", (unsigned long)rows, (unsigned long)lines);
    return 0;
  }
  return 1;
}

// ---- rows ------------------------------------------------------------------------

static void clearRows(RowInfo *out, int from, int count) {
  for (int i = from; i < count; i++) {
    std::memset(&out[i], 0, sizeof out[i]);
    out[i].line = -1;
  }
}

int32_t DocLineCount(Document *doc) {
  if (BlockIndex *x = blockIndex(doc)) return (int32_t)x->totalLines;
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
  PoolBuffer *b = BlockLockRead(doc, d);
  if (!b) return 0;
  int i;
  LineRecord *p = recordAtRow(doc, d, b, &r, &i);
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
      PoolBuffer *b = BlockLockRead(doc, d);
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
    uint32_t all = x->totalLines;
    if ((uint32_t)line >= all) {
      *missing = (int32_t)((uint32_t)line - all);
      return *missing == 0 ? (int32_t)x->totalRows : -1;
    }
    BlockDescriptor *d = IndexLineToBlock(doc, &n, &rows);
    PoolBuffer *b = d ? BlockLockRead(doc, d) : nullptr;
    if (!b) return -1;
    recordAtIndex(doc, d, b, n, &rows);
    return rows;
  }
  for (int i = 0; i < doc->blocksUsed; i++) {
    BlockDescriptor *d = &doc->blocks[i];
    if (n < d->records) {
      PoolBuffer *b = BlockLockRead(doc, d);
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
  PoolBuffer *b = BlockLockRead(doc, d);
  if (!b) return nullptr;
  LineRecord *rec = recordAtIndex(doc, d, b, n, nullptr);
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
  return BlockLockRead(it->doc, &it->doc->blocks[it->block]);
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
  LineRecord *rec = recordAtIndex(it->doc, &it->doc->blocks[it->block], b, it->left, nullptr);
  it->offset = (int32_t)(RecBytes(rec) - b->text);
  it->record = rec;
  return rec;
}

// ---- line flags ------------------------------------------------------------------

// The records come from locks to read (5): the pool is told of the change
// first (the block's swap copy then takes the word when it goes out).
static void setFlags(LineRecord *rec, uint16_t f) {
  if (f == RecFlags(rec)) return;
  BlockTextChanged(rec, 2);  // the flags word
  RecSetFlags(rec, f);
}

void LineSetFlags(Document *doc, LineRecord *rec, unsigned bits) {
  uint16_t f = RecFlags(rec);
  bits &= 0xFFFC;
  if ((bits & LINE_MARKED) && !(f & LINE_MARKED)) doc->markChangeCounter++;
  setFlags(rec, (uint16_t)(f | bits));
}

void LineClearFlags(Document *doc, LineRecord *rec, unsigned bits) {
  uint16_t f = RecFlags(rec);
  bits &= 0xFFFC;
  if ((bits & LINE_MARKED) && (f & LINE_MARKED)) doc->markChangeCounter++;
  setFlags(rec, (uint16_t)(f & ~bits));
}

void LineToggleFlags(Document *doc, LineRecord *rec, unsigned bits) {
  bits &= 0xFFFC;
  if (bits & LINE_MARKED) doc->markChangeCounter++;
  setFlags(rec, (uint16_t)(RecFlags(rec) ^ bits));
}
