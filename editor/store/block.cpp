// block -- the text pool, its LRU eviction to the swap file, and the block
// tables of the documents.
//
// Owns TextPoolState (the slot table of PoolBuffer pointers and the LRU
// counter) and every document's descriptor array.  Invariants, checked by
// BlockTableCheck:
//   (1) the blocks of a table, in order, hold the document's lines in order;
//   (2) the rows of all blocks sum to the document's totalRows;
//   (3) a resident block's buffer names the document as owner, and its used
//       bytes equal the sum of 6 + length over its `records` records;
//   (4) a slot with a buffer is named by exactly one resident descriptor;
//       eviction keeps that by turning the descriptor into a swapped one.
// A block moves between pool and swap only in PoolEvictOldest (out) and
// BlockLock (in).  Rows and editing inside blocks belong to other modules.
#include "editor/store/block.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("block", 1);

TextPool TextPoolState;            // the one pool; slotCount 0 until created
bool BlockChecksAlways = false;    // tests: check without debug mode

bool DiskFullFlag = false;         // set and cleared by the swap file and frame
bool SwapErrorFlag = false;
bool DiskBusyFlag = false;

static const SwapLayer *swapLayer = nullptr;  // null: nowhere to evict to

#define NO_MEMORY "メモリが足りません"
#define TOO_LARGE "ファイルが大きすぎます\n%s"

const SwapLayer *SetSwapLayer(const SwapLayer *layer) {
  const SwapLayer *old = swapLayer;
  swapLayer = layer;
  return old;
}

static int swapWrite(const void *buf) { return swapLayer ? swapLayer->write(buf) : -1; }
static int swapRead(void *buf, int slot) {
  return swapLayer && slot != SWAP_NO_SLOT ? swapLayer->read(buf, slot) : 0;
}
static void swapFree(int slot) {
  if (swapLayer && slot != SWAP_NO_SLOT) swapLayer->freeSlot(slot);
}

static bool debugMode() { return DebugFlag(-1) != 0; }

static uint64_t nextStamp() { return ++TextPoolState.lruCounter; }

// ---- line records -------------------------------------------------------

LineRecord *PoolRecordAt(PoolBuffer *b, int index) {
  LineRecord *r = PoolFirstRecord(b);
  for (int i = 0; i < index; i++) r = RecNext(r);
  return r;
}

int PoolAppendRecord(PoolBuffer *b, uint16_t flags, const void *text, int length,
                     int rows) {
  if (length < 0 || length > LINE_MAX_LENGTH) return 0;
  if (b->used + LINE_HEADER_SIZE + length > POOL_EDIT_LIMIT) return 0;
  LineRecord *r = PoolEndRecord(b);
  RecSetFlags(r, flags);
  RecSetLength(r, (uint16_t)length);
  RecSetRows(r, (uint16_t)rows);
  if (length) std::memcpy(RecText(r), text, (size_t)length);
  b->used = (uint16_t)(b->used + LINE_HEADER_SIZE + length);
  return 1;
}

// ---- the escape -------------------------------------------------------------

// Bytes that never stand alone in Shift-JIS text.
static bool needsEscape(uint8_t c) { return c == 0x80 || c >= 0xFD; }

int EscapeLineBytes(const uint8_t *raw, int n, uint8_t *out) {
  int k = 0;
  if (!IsJapaneseMode()) {
    std::memcpy(out, raw, (size_t)n);
    return n;
  }
  for (int i = 0; i < n; i++) {
    uint8_t c = raw[i];
    if (IsSjisLead(c)) {
      if (i + 1 < n && IsSjisTrail(raw[i + 1])) {  // a whole character
        out[k++] = c;
        out[k++] = raw[++i];
        continue;
      }
      out[k++] = 0xFF;  // a lead byte without its trail; the next byte stands alone
      out[k++] = c;
    } else if (needsEscape(c)) {
      out[k++] = 0xFF;
      out[k++] = c;
    } else {
      out[k++] = c;
    }
  }
  return k;
}

int UnescapeLineBytes(const uint8_t *text, int n, uint8_t *out) {
  int k = 0;
  bool japanese = IsJapaneseMode();
  for (int i = 0; i < n; i++) {
    if (japanese && text[i] == 0xFF && i + 1 < n) i++;
    out[k++] = text[i];
  }
  return k;
}

int FileByteCount(const uint8_t *text, int n) {
  if (!IsJapaneseMode()) return n;
  int k = 0;
  for (int i = 0; i < n; i++, k++)
    if (text[i] == 0xFF && i + 1 < n) i++;
  return k;
}

// ---- the pool -----------------------------------------------------------------

int TextPoolCreate(int32_t kilobytes) {
  int32_t count = kilobytes / 16;
  if (count < POOL_MIN_SLOTS) count = POOL_MIN_SLOTS;
  if (count > POOL_MAX_SLOTS) count = POOL_MAX_SLOTS;
  TextPoolState.slots = (PoolBuffer **)AllocZero(sizeof(PoolBuffer *) * (size_t)count);
  if (!TextPoolState.slots) {
    TRACE0();
    return 0;
  }
  TextPoolState.slotCount = count;
  TextPoolState.lruCounter = 0;
  DebugPrint("%d buffer ", count);
  return 1;
}

void TextPoolFree() {
  for (int s = 0; s < TextPoolState.slotCount; s++) PoolBufferFree(s);
  std::free(TextPoolState.slots);
  TextPoolState.slots = nullptr;
  TextPoolState.slotCount = 0;
  FreeDocumentBuffers();
}

int PoolBufferAlloc(int slot) {
  void *p = GlobalAllocLock(GMEM_FLAG_MOVEABLE | GMEM_FLAG_ZEROINIT, POOL_BUFFER_SIZE);
  if (!p) {
    MessageBoxPrintf(nullptr, 0, "%s", NO_MEMORY);
    return 0;
  }
  TextPoolState.slots[slot] = (PoolBuffer *)p;
  return 1;
}

void PoolBufferFree(int slot) {
  if (!TextPoolState.slots[slot]) return;
  GlobalUnlockFree(TextPoolState.slots[slot]);
  TextPoolState.slots[slot] = nullptr;
}

int PoolTakeSlot() {
  for (int s = 0; s < TextPoolState.slotCount; s++)
    if (!TextPoolState.slots[s]) return PoolBufferAlloc(s) ? s : -1;
  return PoolEvictOldest();
}

// The descriptor of `owner` that holds pool slot `slot`, or null.
static BlockDescriptor *residentDescriptor(Document *owner, int slot) {
  for (int i = 0; i < owner->blocksUsed; i++) {
    BlockDescriptor *d = &owner->blocks[i];
    if (!(d->slot & BLOCK_SWAPPED) && (d->slot & BLOCK_SLOT_MASK) == slot) return d;
  }
  return nullptr;
}

int PoolEvictOldest() {
  int oldest = -1;
  for (int s = 0; s < TextPoolState.slotCount; s++) {
    PoolBuffer *b = TextPoolState.slots[s];
    if (b && (oldest < 0 || b->stamp < TextPoolState.slots[oldest]->stamp)) oldest = s;
  }
  if (oldest < 0) return -1;
  PoolBuffer *b = TextPoolState.slots[oldest];
  Document *owner = DocAt(b->owner);
  BlockDescriptor *d = owner ? residentDescriptor(owner, oldest) : nullptr;
  if (!d) {
    TRACE("slot %d owner %u", oldest, b->owner);
    MessageBoxPrintf(nullptr, 0, "内部エラー");
    return -1;
  }
  int swapSlot = swapWrite(b);
  if (swapSlot < 0 || swapSlot >= SWAP_NO_SLOT) {
    // The block's text is lost; it will read back as "?" lines.
    TRACE("swap write of slot %d failed", oldest);
    swapSlot = BLOCK_NO_SLOT;
  }
  d->slot = (uint16_t)((d->slot & BLOCK_MARK_ON_SWAP_IN) | BLOCK_SWAPPED | swapSlot);
  return oldest;
}

// ---- block tables -------------------------------------------------------------

int BlockTableCreate(Document *doc) {
  uint32_t bytes = (uint32_t)doc->blockCapacity * sizeof(BlockDescriptor);
  if (doc->blockCapacity <= 0 || bytes >= BLOCK_TABLE_MAX_BYTES) {
    MessageBoxPrintf("開く", 0, TOO_LARGE, doc->path ? doc->path : "");
    return 0;
  }
  doc->blocks = (BlockDescriptor *)AllocZero(bytes);
  if (!doc->blocks) {
    TRACE0();
    MessageBoxPrintf(nullptr, 0, "%s", NO_MEMORY);
    return 0;
  }
  doc->blocksUsed = 0;
  return 1;
}

int BlockTableGrow(Document *doc, int n) {
  size_t bytes = sizeof(BlockDescriptor) * (size_t)(doc->blockCapacity + n);
  void *p = std::realloc(doc->blocks, bytes);
  if (!p) {
    TRACE0();
    MessageBoxPrintf(nullptr, 0, "%s", NO_MEMORY);
    return 0;
  }
  doc->blocks = (BlockDescriptor *)p;
  std::memset(doc->blocks + doc->blockCapacity, 0, sizeof(BlockDescriptor) * (size_t)n);
  doc->blockCapacity += n;
  return 1;
}

// Descriptor pointers into doc->blocks do not survive this call: growing the
// table moves it.
int BlockInsert(Document *doc, int index) {
  if (index < 0 || index > doc->blocksUsed) {
    TRACE("index %d of %d", index, doc->blocksUsed);
    return 0;
  }
  if (doc->blocksUsed + 5 >= doc->blockCapacity) {
    if (doc->blockCapacity > BLOCK_TABLE_LIMIT) {
      MessageBoxPrintf(nullptr, 0, TOO_LARGE, doc->path ? doc->path : "");
      TRACE0();
      return 0;
    }
    if (!BlockTableGrow(doc, BLOCK_TABLE_STEP)) return 0;
  }
  int slot = PoolTakeSlot();
  if (slot < 0) {
    TRACE0();
    return 0;
  }
  std::memmove(doc->blocks + index + 1, doc->blocks + index,
               sizeof(BlockDescriptor) * (size_t)(doc->blocksUsed - index));
  BlockDescriptor *d = &doc->blocks[index];
  d->slot = (uint16_t)slot;
  d->rows = 0;
  d->records = 0;
  PoolBuffer *b = TextPoolState.slots[slot];
  b->owner = (uint16_t)DocSlot(doc);
  b->used = 0;
  b->stamp = nextStamp();
  doc->blocksUsed++;
  return 1;
}

void BlockRelease(BlockDescriptor *d) {
  if (d->slot & BLOCK_SWAPPED)
    swapFree(d->slot & BLOCK_SLOT_MASK);
  else
    PoolBufferFree(d->slot & BLOCK_SLOT_MASK);
}

void BlockRemove(Document *doc, BlockDescriptor *d) {
  int index = (int)(d - doc->blocks);
  DebugPrint("dellman %d ", index);
  BlockRelease(d);
  std::memmove(d, d + 1, sizeof(BlockDescriptor) * (size_t)(doc->blocksUsed - index - 1));
  doc->blocksUsed--;
}

void BlockTableFree(Document *doc) {
  BlockIndexInvalidate(doc);  // a new table may come at the same address
  if (doc->blocks)
    for (int i = 0; i < doc->blocksUsed; i++) BlockRelease(&doc->blocks[i]);
  std::free(doc->blocks);
  doc->blocks = nullptr;
  doc->blocksUsed = 0;
  doc->blockCapacity = 0;
}

// The text of a block whose swap copy is lost: one "?" line (with the
// modified mark) for every line it held, so line numbers after it stay
// right.  A block of many short lines has no room for 7 bytes a line; its
// last lines then become empty lines.  The block's rows become one a line,
// and the document's total follows.
static void fillLostBlock(Document *doc, BlockDescriptor *d, PoolBuffer *b) {
  int lines = d->records;
  int marked = POOL_EDIT_LIMIT - LINE_HEADER_SIZE * lines;  // room for the "?" bytes
  if (marked > lines) marked = lines;
  if (marked < 0) marked = 0;
  b->used = 0;
  for (int i = 0; i < lines; i++)
    PoolAppendRecord(b, LINE_MODIFIED, "?", i < marked ? 1 : 0, 1);
  doc->totalRows = doc->totalRows - d->rows + (uint32_t)lines;
  d->rows = (uint16_t)lines;
}

static void markBufferSaved(PoolBuffer *b) {
  for (LineRecord *r = PoolFirstRecord(b); r < PoolEndRecord(b); r = RecNext(r)) {
    uint16_t f = RecFlags(r);
    if (f & LINE_MODIFIED) RecSetFlags(r, (uint16_t)((f & ~LINE_MODIFIED) | LINE_SAVED_CHANGE));
  }
}

PoolBuffer *BlockLock(Document *doc, BlockDescriptor *d) {
  PoolBuffer *b;
  if (d->slot & BLOCK_SWAPPED) {
    int slot = PoolTakeSlot();
    if (slot < 0) return nullptr;
    b = TextPoolState.slots[slot];
    int swapSlot = d->slot & BLOCK_SLOT_MASK;
    if (!swapRead(b, swapSlot)) {
      TRACE("swap read of block %d failed", (int)(d - doc->blocks));
      fillLostBlock(doc, d, b);
      swapFree(swapSlot);  // nothing names the slot any more
    }
    b->owner = (uint16_t)DocSlot(doc);
    d->slot = (uint16_t)((d->slot & BLOCK_MARK_ON_SWAP_IN) | slot);
    if (d->slot & BLOCK_MARK_ON_SWAP_IN) BlockMarkSaved(d);
  } else {
    b = TextPoolState.slots[d->slot & BLOCK_SLOT_MASK];
    if (!b) {
      TRACE("block %d has no buffer", (int)(d - doc->blocks));
      return nullptr;
    }
  }
  // Re-locking the most recent buffer keeps its stamp: tight loops over one
  // block do not churn the counter.
  if (b->stamp != TextPoolState.lruCounter) b->stamp = nextStamp();
  return b;
}

void BlockMarkSaved(BlockDescriptor *d) {
  if (d->slot & BLOCK_SWAPPED) {
    d->slot |= BLOCK_MARK_ON_SWAP_IN;
    DebugPrint(" ondisk clearmodify ");
    return;
  }
  d->slot &= (uint16_t)~BLOCK_MARK_ON_SWAP_IN;
  PoolBuffer *b = TextPoolState.slots[d->slot & BLOCK_SLOT_MASK];
  if (b) markBufferSaved(b);
}

void DocumentMarkSaved(Document *doc) {
  for (int i = 0; i < doc->blocksUsed; i++) BlockMarkSaved(&doc->blocks[i]);
}

BlockDescriptor *RowToBlock(Document *doc, int32_t *row, int32_t *firstLine) {
  int32_t r = *row, line = 0;
  for (int i = 0; i < doc->blocksUsed; i++) {
    BlockDescriptor *d = &doc->blocks[i];
    if (r >= 0 && r < d->rows) {
      *row = r;
      if (firstLine) *firstLine = line;
      return d;
    }
    r -= d->rows;
    line += d->records;
  }
  TRACE("row %d past the end", (int)*row);
  return nullptr;
}

BlockDescriptor *LineToBlock(Document *doc, int32_t *line) {
  int32_t n = *line;
  for (int i = 0; i < doc->blocksUsed; i++) {
    BlockDescriptor *d = &doc->blocks[i];
    if (n >= 0 && n < d->records) {
      *line = n;
      return d;
    }
    n -= d->records;
  }
  TRACE("line %d past the end", (int)*line);
  return nullptr;
}

static int readOn(Document *doc, int32_t target) {
  return StoreHook.ensureLinesLoaded(doc, target);
}

int EnsureRowsLoaded(Document *doc, int32_t row) {
  if (row > ROWS_LIMIT) return 0;
  while (row >= 0 && (uint32_t)row >= doc->totalRows) {
    if (doc->fullyRead || DiskFullFlag || SwapErrorFlag) return 0;
    uint32_t before = doc->totalRows;
    readOn(doc, row + 100);
    if (doc->totalRows == before) return 0;  // no progress: do not spin for ever
  }
  if (!doc->fullyRead && doc->totalRows < (uint32_t)row + 200) readOn(doc, 1);
  return 1;
}

// ---- checks -------------------------------------------------------------------

int BlockTableCheck(Document *doc, int callerLine) {
  if (!debugMode() && !BlockChecksAlways) return 1;
  if (!doc->firstWindow && !BlockChecksAlways) return 1;  // no window: not in use
  int ok = 1;
  uint32_t allRows = 0;
  for (int i = 0; i < doc->blocksUsed; i++) {
    BlockDescriptor *d = &doc->blocks[i];
    allRows += d->rows;
    if (d->slot & BLOCK_SWAPPED) continue;
    PoolBuffer *b = TextPoolState.slots[d->slot & BLOCK_SLOT_MASK];
    if (!b || b->owner != DocSlot(doc)) {
      TRACE("[%d owner line=%u]", i, (unsigned)callerLine);
      ok = 0;
      continue;
    }
    int calc = 0, rows = 0, records = 0;
    const uint8_t *end = b->text + b->used;
    for (LineRecord *r = PoolFirstRecord(b); r->head + LINE_HEADER_SIZE <= end &&
                                             records < d->records;
         r = RecNext(r), records++) {
      calc += RecSize(r);
      rows += RecRows(r);
    }
    if (calc != b->used || records != d->records) {
      TRACE("[%d calc=%d wSize=%d line=%u]", i, calc, (int)b->used, (unsigned)callerLine);
      TRACE("[l=%d lcr=%d]", (int)d->rows, (int)d->records);
      ok = 0;
    } else if (rows != d->rows) {
      TRACE("[l=%d lcr=%d]", (int)d->rows, (int)d->records);
      ok = 0;
    }
  }
  if (allRows != doc->totalRows) {
    TRACE("[lLastLine=%ld all=%ld line=%u]", (long)doc->totalRows, (long)allRows,
          (unsigned)callerLine);
    ok = 0;
  }
  return ok;
}

// Invariant (4): every buffer is named by one resident descriptor of its owner.
static int poolCheck() {
  int ok = 1;
  for (int s = 0; s < TextPoolState.slotCount; s++) {
    PoolBuffer *b = TextPoolState.slots[s];
    if (!b) continue;
    Document *owner = DocAt(b->owner);
    int named = 0;
    for (int i = 0; owner && i < owner->blocksUsed; i++)
      if (!(owner->blocks[i].slot & BLOCK_SWAPPED) &&
          (owner->blocks[i].slot & BLOCK_SLOT_MASK) == s)
        named++;
    if (named != 1) {
      TRACE("[slot %d owner %u named %d]", s, (unsigned)b->owner, named);
      ok = 0;
    }
  }
  return ok;
}

int TextPoolCheckAll() {
  if (!debugMode() && !BlockChecksAlways) return 1;
  int ok = poolCheck();
  for (int i = 0; i < DOC_SLOTS; i++)
    if (!BlockTableCheck(&DocumentTable[i], __LINE__)) {
      TRACE("%d", i);
      ok = 0;
    }
  return ok;
}
