// block -- the text pool, its LRU eviction (an unedited block back to its
// document's file, any other to the swap file), and the block tables of the
// documents.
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
//   (5) nothing is shown while an operation of the pool runs: the swap layer
//       is called for one quiet attempt, and the retry question and the
//       free-space warning come at the end of BlockLock, BlockInsert or
//       PoolTakeSlot, with (4) holding again and nothing half evicted.
//       While such a question is on screen (`asking`) DiskBusyFlag keeps
//       the windows from painting, and any pool operation started from its
//       message loop is refused, so the caller's buffer stays its own.
//   (7) the slots with a buffer form one list, oldest stamp first (`lru`),
//       and each names the index of its descriptor in its owner's table
//       (`slotIndex`): an eviction takes the list's head and finds its
//       descriptor without a scan.  Every restamp moves the slot to the
//       tail; a table's insert or remove shifts the indexes after it (none
//       at the table's end).  Every slot below `firstEmpty` has a buffer, so
//       the lowest empty slot is found without scanning the full ones.
//   (6) a block whose records still equal what the loader read from the
//       document's file (same hash of line ends, lengths and texts, made by
//       BlockFileRecord as the loader leaves the block) is evicted by
//       forgetting it (FILE_ONLY: swapped, no swap slot) and read back from
//       the file; only blocks that changed are written to the swap file.
//       The loader may also make a block in that state at once
//       (BlockInsertFileOnly), with no buffer ever, for a block that the
//       rest of its load would push out.
//       A block read back is taken only when the same bytes of the file
//       give the same records again (readFromFile): a file rewritten
//       behind the editor can never change the text silently.  With the
//       sharing setting denying others' writes the editor's open handle
//       guards the file; with the default sharing the check is the guard,
//       and a block the file no longer holds reads back as "?" lines with
//       the modified mark, as a lost swap block does.
//   (9) a slot that takes another block (takeSlot, PoolBufferFree) forgets
//       the signposts rows.cpp keeps for it; BlockTableCheck also checks
//       those and the block index against walks of the blocks.
//   (8) BlockFileInfo runs beside the table: state FILE_KNOWN or FILE_ONLY
//       has a hash; FILE_ONLY exactly when the descriptor is swapped with
//       no swap slot and its text is in the file; its kept marks belong to
//       FILE_ONLY alone.
//   (9) the hashes count only while the state is FILE_KNOWN or FILE_ONLY,
//       and then at least one is known: `raw` (rawKnown), the RawHash of
//       the extent's bytes as the loader read them (or as a save wrote
//       them into the file now named), and `hash` (recKnown), of the
//       records as read.  The loader gives raw alone; the records' hash is
//       made when the block is first locked or read back, before any
//       change.  A read back is checked by raw where known (the same bytes
//       decode to the same records in the file's code), and a save copying
//       the bytes checks them by raw as they come in.
//  (10) a swap slot in use belongs to exactly one block: a swapped
//       descriptor names it (the slot holds the block's text), or it is the
//       swap copy of a resident block (`copies` of its pool slot): the image
//       the block was read back from, still equal to its buffer.  A block
//       read back from the swap file keeps its slot.  A change the writer
//       declares (BlockChanging, BlockTextChanged: the bytes it is about to
//       change) keeps it too, with the range of the image changed since;
//       any other gives the slot up: a lock to write (BlockLock), a save's
//       mark that changes a record, the block's end (BlockRelease, the slot
//       given back).  Evicting a block with its copy writes the changed
//       range alone into it (nothing when none: the swap layer's patch) and
//       its descriptor names the copy's slot again; a patch that fails gives
//       the slot up and the block is written whole as any other.  Readers
//       lock with BlockLockRead.  With the checks on, a copy nothing has
//       changed keeps the hash of the buffer as read and BlockTableCheck
//       compares it; the pool's check counts the slots the blocks name
//       (each once) against the swap layer's slots in use.
// A block moves between pool and swap (or file) only in PoolEvictOldest
// (out) and BlockLock (in).  Rows and editing inside blocks belong to other
// modules.
#include "editor/store/block.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wopen.h"
#include "lib/wstr.h"

MODULE_ID("block", 5);

TextPool TextPoolState;            // the one pool; slotCount 0 until created
bool BlockChecksAlways = false;    // tests: check without debug mode

bool DiskFullFlag = false;         // set and cleared by the swap file and frame
bool SwapErrorFlag = false;
bool DiskBusyFlag = false;

static const SwapLayer *swapLayer = nullptr;  // null: nowhere to evict to

// Where a block's text is in its document's file, see (6): one entry per
// descriptor, at the same index, the same capacity.
enum { FILE_NONE, FILE_KNOWN, FILE_ONLY };
struct BlockFileInfo {
  uint32_t offset;  // file offset of the block's first raw line
  uint32_t bytes;   // raw bytes of its lines
  uint64_t hash;    // of the records as read (RecordsHash), when recKnown
  uint8_t state;    // FILE_NONE; FILE_KNOWN resident or swapped; FILE_ONLY
  uint16_t kept;    // FILE_ONLY: records with marks, pairs in `marks`
  uint16_t *marks;  // record index, flags: the marks the file does not hold
  uint64_t raw;     // of the extent's raw bytes (RawHash), when rawKnown
  uint8_t rawKnown; // the loader (or a save copying the bytes) gave raw
  uint8_t recKnown; // hash made: by the first lock or read back after the load
};
enum { KEPT_MARKS_MAX = 256 };  // a block with more marked lines goes to swap
static BlockFileInfo *fileInfo[DOC_SLOTS];
// The code (DOC_CODE_*) the document's file holds its blocks' lines in: the
// document's code when the loader read them or a save wrote them.  The
// code may change after that (a document read whole is saved in another);
// the file's bytes still decode, and copy, only in their own.
static uint8_t fileCode[DOC_SLOTS];
// A save's new extents, between BlockFilePrepare and commit or abort.
static BlockFileInfo *pendingInfo[DOC_SLOTS];

// Per pool slot: 1 once the buffer was locked since it last held exactly what
// the file gives (BlockFileRecord, a read back from the file).  Every writer
// locks first, so a buffer not touched needs no hash to be known unchanged.
static uint8_t *touched;

// (7): per pool slot, the neighbours in the age list (-1 none) and the
// descriptor index; the list's ends.
static int32_t *lruPrev, *lruNext, *slotIndex;
static int32_t lruHead = -1, lruTail = -1;
static int32_t buffersUsed;  // slots with a buffer
static int32_t firstEmpty;   // every slot below it has a buffer

static void lruUnlink(int s) {
  int32_t p = lruPrev[s], n = lruNext[s];
  if (p >= 0) lruNext[p] = n; else lruHead = n;
  if (n >= 0) lruPrev[n] = p; else lruTail = p;
  lruPrev[s] = lruNext[s] = -1;
}

static void lruAppend(int s) {
  lruPrev[s] = lruTail;
  lruNext[s] = -1;
  if (lruTail >= 0) lruNext[lruTail] = s; else lruHead = s;
  lruTail = s;
}

static void lruPrepend(int s) {
  lruNext[s] = lruHead;
  lruPrev[s] = -1;
  if (lruHead >= 0) lruPrev[lruHead] = s; else lruTail = s;
  lruHead = s;
}

// (10): per pool slot, the swap slot still holding its block as read back
// (SWAP_NO_SLOT: none), the runs of bytes of the image changed since (from
// .. to - 1 each, apart from each other; `head` the header's counts), and,
// with the checks on and nothing changed, the hash of the buffer as read.
enum { COPY_RUNS = 4 };  // a fifth run joins the last
struct SwapCopy {
  uint16_t slot;
  bool hashed;
  bool head;
  uint8_t runs;
  uint16_t from[COPY_RUNS], to[COPY_RUNS];
  uint64_t hash;
};
static const SwapCopy NO_COPY = {SWAP_NO_SLOT, false, false, 0, {0}, {0}, 0};
static SwapCopy *copies;
static int32_t copiesKept;       // pool slots with a swap copy
// (7): per pool slot, the owner of its block (NO_OWNER: no buffer), so that
// the table's index shifts need not read the buffers.
enum { NO_OWNER = 0xFFFF };
static uint16_t *slotOwner;

static bool asking = false;       // a question of the pool is on screen, see (5)
static bool swapFailed = false;   // the last eviction found the swap layer failing

#define NO_MEMORY "メモリが足りません"
#define TOO_LARGE "ファイルが大きすぎます\n%s"

static void dropCopy(int s);

const SwapLayer *SetSwapLayer(const SwapLayer *layer) {
  const SwapLayer *old = swapLayer;
  // the copies kept are the old layer's slots (10)
  for (int s = 0; layer != old && copies && s < TextPoolState.slotCount; s++) dropCopy(s);
  swapLayer = layer;
  return old;
}

// The buffer's header and the records it uses go out; the rest of it is not
// moved.
static int swapWrite(const PoolBuffer *b) {
  return swapLayer ? swapLayer->write(b, POOL_HEADER_SIZE + b->used) : -1;
}
static int swapAskRetry() {
  return swapLayer && swapLayer->askRetry ? swapLayer->askRetry() : 0;
}
static void swapAfterOperation() {
  if (swapLayer && swapLayer->afterOperation) swapLayer->afterOperation();
}
static int swapRead(void *buf, int slot) {
  return swapLayer && slot != SWAP_NO_SLOT ? swapLayer->read(buf, slot) : 0;
}
static void swapFree(int slot) {
  if (swapLayer && slot != SWAP_NO_SLOT) swapLayer->freeSlot(slot);
}

static bool debugMode() { return DebugFlag(-1) != 0; }
static bool checksOn() { return debugMode() || BlockChecksAlways; }

// The hash a swap copy is checked by: the records the buffer uses (10).
static uint64_t bufferHash(const PoolBuffer *b) { return RawHashOf(b->text, b->used) ^ b->used; }

// Slot s gives up its swap copy: its buffer is changing or going (10).
static void dropCopy(int s) {
  if (!copies || copies[s].slot == SWAP_NO_SLOT) return;
  swapFree(copies[s].slot);
  copies[s] = NO_COPY;
  copiesKept--;
}

// Bytes from .. to - 1 of slot s's image (and its header's counts with
// `head`) are about to change: its copy keeps them to be written (10).
static void noteChange(int s, int from, int to, bool head) {
  if (!copies || copies[s].slot == SWAP_NO_SLOT) return;
  SwapCopy &c = copies[s];
  if (from < 0 || to > POOL_BUFFER_SIZE || from > to) {
    TRACE("slot %d bytes %d .. %d", s, from, to);
    dropCopy(s);
    return;
  }
  if (from < to) {
    // joins every run it meets (or comes within a step of), else starts one
    int k = 0;
    for (int i = 0; i < c.runs; i++) {
      if (from > c.to[i] + SWAP_GRAIN || to + SWAP_GRAIN < c.from[i]) {
        c.from[k] = c.from[i];
        c.to[k++] = c.to[i];
        continue;
      }
      if (c.from[i] < from) from = c.from[i];
      if (c.to[i] > to) to = c.to[i];
    }
    c.runs = (uint8_t)k;
    if (k == COPY_RUNS) {
      k--;
      if (c.from[k] < from) from = c.from[k];
      if (c.to[k] > to) to = c.to[k];
    }
    c.from[k] = (uint16_t)from;
    c.to[k] = (uint16_t)to;
    c.runs = (uint8_t)(k + 1);
  }
  c.head = c.head || head;
  c.hashed = false;  // no longer the image as read: not checked by its hash
}

static uint64_t nextStamp() { return ++TextPoolState.lruCounter; }

// A new stamp for the buffer of slot s: the youngest, at the list's tail (7).
static void restamp(int s) {
  TextPoolState.slots[s]->stamp = nextStamp();
  if (lruTail != s) {
    lruUnlink(s);
    lruAppend(s);
  }
}

// ---- line records -------------------------------------------------------

LineRecord *PoolRecordAt(PoolBuffer *b, int index) {
  LineRecord *r = PoolFirstRecord(b);
  for (int i = 0; i < index; i++) r = RecNext(r);
  return r;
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
  std::free(lruPrev);
  std::free(lruNext);
  std::free(slotIndex);
  std::free(copies);
  std::free(slotOwner);
  lruPrev = (int32_t *)std::malloc(sizeof(int32_t) * (size_t)count);
  lruNext = (int32_t *)std::malloc(sizeof(int32_t) * (size_t)count);
  slotIndex = (int32_t *)AllocZero(sizeof(int32_t) * (size_t)count);
  copies = (SwapCopy *)std::malloc(sizeof(SwapCopy) * (size_t)count);
  slotOwner = (uint16_t *)std::malloc(sizeof(uint16_t) * (size_t)count);
  if (!lruPrev || !lruNext || !slotIndex || !copies || !slotOwner) {
    TRACE0();
    std::free(TextPoolState.slots);
    TextPoolState.slots = nullptr;
    return 0;
  }
  for (int32_t s = 0; s < count; s++) {
    lruPrev[s] = lruNext[s] = -1;
    copies[s] = NO_COPY;
    slotOwner[s] = NO_OWNER;
  }
  copiesKept = 0;
  lruHead = lruTail = -1;
  buffersUsed = 0;
  firstEmpty = 0;
  TextPoolState.slotCount = count;
  TextPoolState.lruCounter = 0;
  std::free(touched);
  touched = (uint8_t *)AllocZero((size_t)count);  // without it: every block hashed
  DebugPrint("%d buffer ", count);
  return 1;
}

void TextPoolFree() {
  for (int s = 0; s < TextPoolState.slotCount; s++) PoolBufferFree(s);
  std::free(TextPoolState.slots);
  TextPoolState.slots = nullptr;
  std::free(touched);
  touched = nullptr;
  std::free(lruPrev);
  std::free(lruNext);
  std::free(slotIndex);
  lruPrev = lruNext = slotIndex = nullptr;
  std::free(copies);
  copies = nullptr;
  copiesKept = 0;
  std::free(slotOwner);
  slotOwner = nullptr;
  lruHead = lruTail = -1;
  buffersUsed = 0;
  TextPoolState.slotCount = 0;
  BlockIndexFree();
  FreeDocumentBuffers();
}

int PoolBufferAlloc(int slot) {
  void *p = GlobalAllocLock(GMEM_FLAG_MOVEABLE | GMEM_FLAG_ZEROINIT, POOL_BUFFER_SIZE);
  if (!p) {
    asking = true;  // nothing is half done, and nothing may start (5)
    MessageBoxPrintf(nullptr, 0, "%s", NO_MEMORY);
    asking = false;
    return 0;
  }
  TextPoolState.slots[slot] = (PoolBuffer *)p;
  buffersUsed++;
  // Stamp 0: among the oldest until its first lock, after the other
  // never-locked ones (equal stamps leave the lower slot first).
  int32_t after = -1;
  for (int32_t s = lruHead; s >= 0 && TextPoolState.slots[s]->stamp == 0; s = lruNext[s]) after = s;
  if (after < 0) {
    lruPrepend(slot);
  } else {
    lruPrev[slot] = after;
    lruNext[slot] = lruNext[after];
    if (lruNext[after] >= 0) lruPrev[lruNext[after]] = slot; else lruTail = slot;
    lruNext[after] = slot;
  }
  return 1;
}

void PoolBufferFree(int slot) {
  if (!TextPoolState.slots[slot]) return;
  dropCopy(slot);
  slotOwner[slot] = NO_OWNER;
  GlobalUnlockFree(TextPoolState.slots[slot]);
  TextPoolState.slots[slot] = nullptr;
  buffersUsed--;
  if (slot < firstEmpty) firstEmpty = slot;
  lruUnlink(slot);
  SignpostsForget(slot);
}

// ---- the file behind a block ------------------------------------------------------

static BlockFileInfo *infoOf(const Document *doc, int index) {
  int slot = DocSlot(doc);
  if (slot < 0 || slot >= DOC_SLOTS || !fileInfo[slot] || index < 0 ||
      index >= doc->blockCapacity)
    return nullptr;
  return &fileInfo[slot][index];
}

static int indexOf(const Document *doc, const BlockDescriptor *d) { return (int)(d - doc->blocks); }

// Eight bytes at a time: the hash runs over every block the pool evicts.
static inline uint64_t mixWord(uint64_t h, uint64_t w) {
  h = (h ^ w) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

static inline uint64_t loadWord(const uint8_t *p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

uint64_t RecordsHash(PoolBuffer *b, int records) {
  // The records as one run of bytes, hashed a word at a time in four lanes
  // so the multiplies overlap: their line ends, lengths and texts.  The
  // marks are kept beside a forgotten block and rows follow the fold rules
  // of the day, so neither counts: while the run is hashed each header
  // holds its line end alone and no rows, and is put back afterwards.
  static uint16_t saved[2 * (POOL_ROOM / LINE_HEADER_SIZE + 1)];
  const uint8_t *end = b->text + b->used;
  LineRecord *r = PoolFirstRecord(b);
  int n = 0;
  for (; n < records && RecBytes(r) + LINE_HEADER_SIZE <= end && RecText(r) + RecLength(r) <= end;
       n++, r = RecNext(r)) {
    saved[2 * n] = RecFlags(r);
    saved[2 * n + 1] = RecRows(r);
    RecSetFlags(r, (uint16_t)RecEndKind(r));
    RecSetRows(r, 0);
  }
  const uint8_t *p = b->text;
  size_t left = (size_t)(RecBytes(r) - p);
  uint64_t l0 = 1469598103934665603ull, l1 = 1, l2 = 2, l3 = 3;
  for (; left >= 32; p += 32, left -= 32) {
    l0 = mixWord(l0, loadWord(p));
    l1 = mixWord(l1, loadWord(p + 8));
    l2 = mixWord(l2, loadWord(p + 16));
    l3 = mixWord(l3, loadWord(p + 24));
  }
  for (; left >= 8; p += 8, left -= 8) l0 = mixWord(l0, loadWord(p));
  uint64_t w = 0;
  std::memcpy(&w, p, left);
  l1 = mixWord(l1, w ^ (uint64_t)left << 56);
  r = PoolFirstRecord(b);
  for (int i = 0; i < n; i++, r = RecNext(r)) {
    RecSetFlags(r, saved[2 * i]);
    RecSetRows(r, saved[2 * i + 1]);
  }
  return mixWord(mixWord(mixWord(l0, l1), mixWord(l2, l3)), (uint64_t)records << 32 | (uint64_t)n);
}

void RawHashStart(RawHash *h) {
  h->lane[0] = 1469598103934665603ull;
  h->lane[1] = 1;
  h->lane[2] = 2;
  h->lane[3] = 3;
  h->total = 0;
}

static inline void rawStep(uint64_t *l, const uint8_t *p) {
  l[0] = mixWord(l[0], loadWord(p));
  l[1] = mixWord(l[1], loadWord(p + 8));
  l[2] = mixWord(l[2], loadWord(p + 16));
  l[3] = mixWord(l[3], loadWord(p + 24));
}

void RawHashAdd(RawHash *h, const void *bytes, size_t n) {
  const uint8_t *p = static_cast<const uint8_t *>(bytes);
  size_t have = (size_t)(h->total & 31);
  h->total += n;
  if (have) {  // the tail first makes up a whole step
    size_t k = 32 - have < n ? 32 - have : n;
    std::memcpy(h->tail + have, p, k);
    p += k;
    n -= k;
    if (have + k < 32) return;
    rawStep(h->lane, h->tail);
  }
  uint64_t l[4] = {h->lane[0], h->lane[1], h->lane[2], h->lane[3]};
  for (; n >= 32; p += 32, n -= 32) rawStep(l, p);
  std::memcpy(h->lane, l, sizeof l);
  if (n) std::memcpy(h->tail, p, n);
}

uint64_t RawHashEnd(const RawHash *h) {
  uint64_t l[4] = {h->lane[0], h->lane[1], h->lane[2], h->lane[3]};
  size_t left = (size_t)(h->total & 31);
  const uint8_t *p = h->tail;
  for (; left >= 8; p += 8, left -= 8) l[0] = mixWord(l[0], loadWord(p));
  uint64_t w = 0;
  std::memcpy(&w, p, left);
  l[1] = mixWord(l[1], w ^ (uint64_t)left << 56);
  return mixWord(mixWord(mixWord(l[0], l[1]), mixWord(l[2], l[3])), h->total);
}

uint64_t RawHashOf(const void *bytes, size_t n) {
  RawHash h;
  RawHashStart(&h);
  RawHashAdd(&h, bytes, n);
  return RawHashEnd(&h);
}

static bool fileReadable(const Document *doc) {
  return StoreReadsFileLines() && doc->kind == DOC_KIND_FILE && !doc->newFile && doc->path &&
         doc->path[0];
}

// 1 when block `index` may be forgotten and read back from the file later:
// its records are still those read there (6).  A block found changed loses
// its extent for good.
static bool fileHolds(Document *doc, int index, PoolBuffer *b, int slot) {
  BlockFileInfo *fi = infoOf(doc, index);
  if (!fi || fi->state != FILE_KNOWN || !fileReadable(doc)) return false;
  BlockDescriptor *d = &doc->blocks[index];
  bool untouched = touched && !touched[slot];
  if (!untouched && (!fi->recKnown || RecordsHash(b, d->records) != fi->hash)) {
    fi->state = FILE_NONE;
    return false;
  }
  // During a save the block must be whole in the new file as in the old one.
  int ds = DocSlot(doc);
  if (pendingInfo[ds] && pendingInfo[ds][index].state != FILE_KNOWN) return false;
  return true;
}

void BlockFileRecord(Document *doc, int index, uint32_t offset, uint32_t bytes,
                     const uint64_t *raw) {
  int slot = DocSlot(doc);
  if (slot >= 0 && slot < DOC_SLOTS && !fileInfo[slot] && doc->blocks)
    // Without it blocks only go to the swap file.
    fileInfo[slot] = (BlockFileInfo *)AllocZero(sizeof(BlockFileInfo) * (size_t)doc->blockCapacity);
  BlockFileInfo *fi = infoOf(doc, index);
  if (!fi || index >= doc->blocksUsed) return;
  BlockDescriptor *d = &doc->blocks[index];
  fi->state = FILE_NONE;
  fileCode[slot] = doc->code;
  if ((d->slot & BLOCK_SWAPPED) || !fileReadable(doc) || pendingInfo[DocSlot(doc)]) return;
  int s = d->slot & BLOCK_SLOT_MASK;
  if (!TextPoolState.slots[s] || !touched) return;
  fi->offset = offset;
  fi->bytes = bytes;
  // With the raw bytes' hash the records' waits for the block's first lock:
  // most blocks of a large file leave the pool untouched and never need it.
  fi->rawKnown = raw != nullptr;
  fi->raw = raw ? *raw : 0;
  fi->recKnown = raw == nullptr;
  fi->hash = raw ? 0 : RecordsHash(TextPoolState.slots[s], d->records);
  fi->state = FILE_KNOWN;
  touched[s] = 0;
}

int BlockInsertFileOnly(Document *doc, uint32_t offset) {
  int slot = DocSlot(doc);
  if (slot < 0 || slot >= DOC_SLOTS || !doc->blocks || !fileReadable(doc) || pendingInfo[slot] ||
      asking || doc->blockCapacity > BLOCK_TABLE_LIMIT)
    return 0;  // a block in the pool instead (BlockInsert tells of a full table)
  if (doc->blocksUsed + 5 >= doc->blockCapacity && !BlockTableGrow(doc, BLOCK_TABLE_STEP))
    return -1;
  if (!fileInfo[slot])
    fileInfo[slot] = (BlockFileInfo *)AllocZero(sizeof(BlockFileInfo) * (size_t)doc->blockCapacity);
  if (!fileInfo[slot]) return 0;
  int index = doc->blocksUsed;
  BlockDescriptor *d = &doc->blocks[index];
  d->slot = (uint16_t)(BLOCK_SWAPPED | BLOCK_NO_SLOT);
  d->rows = 0;
  d->records = 0;
  BlockFileInfo *fi = &fileInfo[slot][index];
  *fi = BlockFileInfo();
  fi->offset = offset;
  fi->raw = RawHashOf(nullptr, 0);
  fi->rawKnown = 1;
  fi->state = FILE_ONLY;
  fileCode[slot] = doc->code;
  doc->blocksUsed++;
  return 1;
}

int BlockFileOnlyLines(Document *doc, int index, int records, int rows, uint32_t bytes,
                       uint64_t raw) {
  BlockFileInfo *fi = infoOf(doc, index);
  if (!fi || index >= doc->blocksUsed || fi->state != FILE_ONLY) return 0;
  BlockDescriptor *d = &doc->blocks[index];
  d->records = (uint16_t)records;
  d->rows = (uint16_t)rows;
  fi->bytes = bytes;
  fi->raw = raw;
  return 1;
}

// The records of block d, in b, are still as read (not locked since): their
// hash is made now if it waits, before the caller may change them (9).
static void hashAsRead(Document *doc, BlockDescriptor *d, PoolBuffer *b) {
  BlockFileInfo *fi = infoOf(doc, indexOf(doc, d));
  if (fi && fi->state == FILE_KNOWN && !fi->recKnown) {
    fi->hash = RecordsHash(b, d->records);
    fi->recKnown = 1;
  }
}

int BlockFileRaw(Document *doc, int index, uint32_t *offset, uint32_t *bytes, uint64_t *hash) {
  BlockFileInfo *fi = infoOf(doc, index);
  if (!fi || !fi->rawKnown || !(doc->blocks[index].slot & BLOCK_SWAPPED) ||
      !BlockFileExtent(doc, index, offset, bytes))
    return 0;
  *hash = fi->raw;
  return 1;
}

int BlockFileCode(const Document *doc) {
  int slot = DocSlot(doc);
  return slot >= 0 && slot < DOC_SLOTS ? fileCode[slot] : doc->code;
}

int BlockInFileOnly(Document *doc, int index) {
  BlockFileInfo *fi = infoOf(doc, index);
  return fi && fi->state == FILE_ONLY;
}

int BlockFileExtent(Document *doc, int index, uint32_t *offset, uint32_t *bytes) {
  BlockFileInfo *fi = infoOf(doc, index);
  if (!fi || index >= doc->blocksUsed || !fileReadable(doc)) return 0;
  const BlockDescriptor *d = &doc->blocks[index];
  bool swapped = (d->slot & BLOCK_SWAPPED) != 0;
  bool untouched = !swapped && touched && !touched[d->slot & BLOCK_SLOT_MASK];
  bool same;
  switch (fi->state) {
    case FILE_ONLY: same = true; break;
    // swapped: its records hashed as read when it went out, and a block
    // changes only in the pool
    case FILE_KNOWN: same = (swapped && (d->slot & BLOCK_SLOT_MASK) != BLOCK_NO_SLOT) || untouched; break;
    default: same = false; break;  // a fresh block has no hash yet to be taken with it
  }
  if (!same) return 0;
  *offset = fi->offset;
  *bytes = fi->bytes;
  return 1;
}

// Reads block d of doc back from its file into b: 1 with the records, the
// block's rows and the document's total as the fold rules give them now;
// 0 when the file no longer holds the block as it was; READ_FAILED when the
// file could not be read (another try may get it).  A block taken into the
// pool (intoPool) gets its records' hash here if it has none yet (9); a
// copy only looked at needs none.
enum { READ_FAILED = -1 };
static int readFromFile(Document *doc, BlockDescriptor *d, PoolBuffer *b, bool intoPool) {
  BlockFileInfo *fi = infoOf(doc, indexOf(doc, d));
  if (!fi || !StoreReadsFileLines()) return 0;
  uint32_t consumed = fi->bytes;
  b->used = 0;
  int got = StoreHook.readFileLines(doc, BV_NO_FILE, fi->offset, d->records, b, &consumed);
  if (got < 0) {
    TRACE("block %d: %s not read", indexOf(doc, d), doc->path);
    return READ_FAILED;
  }
  // the raw bytes' hash where known: the same bytes decode to the same
  // records in the file's own code
  bool same = got == d->records && consumed == fi->bytes &&
              (fi->rawKnown ? FileLinesRawHash() == fi->raw
                            : fi->recKnown && RecordsHash(b, d->records) == fi->hash);
  if (!same) {
    TRACE("block %d not in %s any more (%d %u)", indexOf(doc, d), doc->path, got,
          (unsigned)consumed);
    return 0;
  }
  if (intoPool && !fi->recKnown) {
    fi->hash = RecordsHash(b, d->records);
    fi->recKnown = 1;
  }
  int rows = 0;
  for (LineRecord *r = PoolFirstRecord(b); r < PoolEndRecord(b); r = RecNext(r)) rows += RecRows(r);
  if (rows != d->rows) {
    TRACE("block %d rows %d read %d", indexOf(doc, d), (int)d->rows, rows);
    doc->totalRows = doc->totalRows - d->rows + (uint32_t)rows;
    d->rows = (uint16_t)rows;
    BlockIndexInvalidate(doc);
  }
  return 1;
}

// ---- evicting ----------------------------------------------------------------------

static bool namesSlot(const BlockDescriptor *d, int slot) {
  return !(d->slot & BLOCK_SWAPPED) && (d->slot & BLOCK_SLOT_MASK) == slot;
}

// The descriptor of `owner` that holds pool slot `slot`, or null: the one
// its index names (7); a wrong index is traced and the table searched.
static BlockDescriptor *residentDescriptor(Document *owner, int slot) {
  int32_t at = slotIndex[slot];
  if (at >= 0 && at < owner->blocksUsed && namesSlot(&owner->blocks[at], slot))
    return &owner->blocks[at];
  TRACE("slot %d index %ld", slot, (long)at);
  for (int i = 0; i < owner->blocksUsed; i++) {
    BlockDescriptor *d = &owner->blocks[i];
    if (!(d->slot & BLOCK_SWAPPED) && (d->slot & BLOCK_SLOT_MASK) == slot) return d;
  }
  return nullptr;
}

// The marks of buffer b's records (flags beyond the line end), kept for a
// block that is forgotten: 1, or 0 when there are too many or no memory.
static int keepMarks(BlockFileInfo *fi, PoolBuffer *b, int records) {
  fi->kept = 0;
  fi->marks = nullptr;
  int n = 0;
  LineRecord *r = PoolFirstRecord(b);
  for (int i = 0; i < records; i++, r = RecNext(r)) n += (RecFlags(r) & ~LINE_END_MASK) != 0;
  if (!n) return 1;
  if (n > KEPT_MARKS_MAX) return 0;
  fi->marks = (uint16_t *)std::malloc(sizeof(uint16_t) * 2 * (size_t)n);
  if (!fi->marks) return 0;
  r = PoolFirstRecord(b);
  for (int i = 0; i < records; i++, r = RecNext(r))
    if (RecFlags(r) & ~LINE_END_MASK) {
      fi->marks[2 * fi->kept] = (uint16_t)i;
      fi->marks[2 * fi->kept + 1] = RecFlags(r);
      fi->kept++;
    }
  return 1;
}

static void dropMarks(BlockFileInfo *fi) {
  std::free(fi->marks);
  fi->marks = nullptr;
  fi->kept = 0;
}

// Forgets a resident block its file holds: 1, or 0 (nothing changed).
static int forgetToFile(Document *owner, BlockDescriptor *d, PoolBuffer *b) {
  BlockFileInfo *fi = infoOf(owner, indexOf(owner, d));
  // Not locked since it was read: its flags are the line ends alone.
  bool asRead = touched && !touched[d->slot & BLOCK_SLOT_MASK];
  if (asRead) {
    fi->kept = 0;
    fi->marks = nullptr;
  } else if (!keepMarks(fi, b, d->records)) {
    return 0;
  }
  fi->state = FILE_ONLY;
  d->slot = (uint16_t)((d->slot & BLOCK_MARK_ON_SWAP_IN) | BLOCK_SWAPPED | BLOCK_NO_SLOT);
  return 1;
}

static bool hasCopy(int s) { return copies && copies[s].slot != SWAP_NO_SLOT; }
static bool copyClean(int s) { return hasCopy(s) && !copies[s].runs && !copies[s].head; }

// The changed bytes of slot s's image written into its copy (10): 1, or 0
// when that failed (the copy is then given up).
static int patchCopy(int s, const PoolBuffer *b) {
  SwapCopy &c = copies[s];
  bool ok = swapLayer && swapLayer->patch &&
            (!c.head || swapLayer->patch(b, c.slot, 0, POOL_HEADER_SIZE));
  for (int i = 0; ok && i < c.runs; i++) ok = swapLayer->patch(b, c.slot, c.from[i], c.to[i]) != 0;
  if (!ok) dropCopy(s);
  return ok;
}

// A resident block with its swap copy goes back to it, the changed bytes
// written first when `write` allows (10): the descriptor names the copy's
// slot again.  1, or 0 (no copy, or one that could not be brought up to date
// and is given up).
static int leaveToCopy(BlockDescriptor *d, int s, bool write = true) {
  if (!hasCopy(s) || (!copyClean(s) && (!write || !patchCopy(s, TextPoolState.slots[s]))))
    return 0;
  uint16_t copy = copies[s].slot;
  copies[s] = NO_COPY;
  copiesKept--;
  d->slot = (uint16_t)((d->slot & BLOCK_MARK_ON_SWAP_IN) | BLOCK_SWAPPED | copy);
  return 1;
}

// The oldest buffer that can leave without a write: its swap copy kept and
// unchanged, or its block still held by its file; -1 for none.  Only after a failed swap
// write: it may hash every buffer.  The buffers of the last half-pool of
// locks are never taken: the caller may still be using them (a block is
// never evicted while locked).
static int oldestWithoutWrite() {
  int best = -1;
  uint64_t recent = (uint64_t)(TextPoolState.slotCount / 2);
  uint64_t newest = TextPoolState.lruCounter > recent ? TextPoolState.lruCounter - recent : 0;
  for (int s = 0; s < TextPoolState.slotCount; s++) {
    PoolBuffer *b = TextPoolState.slots[s];
    if (!b || b->stamp > newest ||
        (best >= 0 && b->stamp >= TextPoolState.slots[best]->stamp))
      continue;
    if (copyClean(s)) {
      best = s;
      continue;
    }
    Document *owner = DocAt(b->owner);
    BlockDescriptor *d = owner ? residentDescriptor(owner, s) : nullptr;
    if (d && fileHolds(owner, indexOf(owner, d), b, s)) best = s;
  }
  return best;
}

// One eviction, asking nothing (5).  The oldest buffer goes back to its swap
// copy (10), to its file (6) or, with EVICT_TRY, to the swap layer; when that
// write fails, the oldest buffer that needs no write goes instead, and with
// none the result is -1 with swapFailed set and nothing changed.  EVICT_LOSE
// (the user gave up the retry) writes nothing: a buffer that needs no write
// goes, else the oldest block's text is given up and reads back as "?" lines.
enum { EVICT_TRY, EVICT_LOSE };
static bool internalError = false;  // shown by afterOperation
static bool moved = false;          // a block changed place: checked by afterOperation

static int evict(int mode) {
  moved = true;
  int oldest = lruHead;
  if (oldest < 0 || oldest >= TextPoolState.slotCount) return -1;
  // the owner from slotOwner: a buffer going back to its copy unchanged is
  // not read at all
  PoolBuffer *b = TextPoolState.slots[oldest];
  Document *owner = DocAt(slotOwner[oldest]);
  BlockDescriptor *d = owner ? residentDescriptor(owner, oldest) : nullptr;
  if (!d) {
    TRACE("slot %d owner %u", oldest, slotOwner[oldest]);
    internalError = true;
    return -1;
  }
  // Read back from the swap file: its copy there needs the changed bytes
  // alone, or nothing (10); a changed one is asked first whether its file
  // still holds it, so that it loses its extent when its records changed
  // (a swapped block of FILE_KNOWN is taken as the file's bytes).  A block
  // its file still holds is forgotten, never written (6); asked first in
  // every other case, so a changed one loses its extent here.
  if (hasCopy(oldest) && !copyClean(oldest)) fileHolds(owner, indexOf(owner, d), b, oldest);
  if (leaveToCopy(d, oldest, mode == EVICT_TRY)) return oldest;
  dropCopy(oldest);  // it leaves some other way, or stays without its copy
  bool held = fileHolds(owner, indexOf(owner, d), b, oldest);
  if (held && forgetToFile(owner, d, b)) return oldest;
  if (mode == EVICT_TRY) {
    int swapSlot = swapWrite(b);
    if (swapSlot >= 0 && swapSlot < SWAP_NO_SLOT) {
      d->slot = (uint16_t)((d->slot & BLOCK_MARK_ON_SWAP_IN) | BLOCK_SWAPPED | swapSlot);
      return oldest;
    }
    if (swapSlot >= 0) swapFree(swapSlot);
    swapFailed = true;
  }
  int other = oldestWithoutWrite();
  if (other >= 0) {
    PoolBuffer *ob = TextPoolState.slots[other];
    Document *o = DocAt(ob->owner);
    BlockDescriptor *od = residentDescriptor(o, other);
    if (leaveToCopy(od, other, false)) return other;
    if (forgetToFile(o, od, ob)) {
      dropCopy(other);
      return other;
    }
  }
  if (mode == EVICT_TRY) return -1;
  // The user gave up the retry: the block's text is lost.
  TRACE("swap write of slot %d failed", oldest);
  d->slot = (uint16_t)((d->slot & BLOCK_MARK_ON_SWAP_IN) | BLOCK_SWAPPED | BLOCK_NO_SLOT);
  return oldest;
}

// A pool operation started from the message loop of the pool's own
// question is refused (5).
static bool refusedWhileAsking(int line) {
  if (!asking) return false;
  TRACE("pool busy (line %d)", line);
  return true;
}

// The retry question, with the pool whole: 1 to try again.
static int askRetry() {
  asking = true;
  int again = swapAskRetry();
  asking = false;
  return again;
}

// The question after a failed read of a block's file, with the pool whole
// and the windows kept from painting, as for the swap file's question.
static int askFileRetry(Document *doc) {
  asking = true;
  DiskBusyFlag = true;
  int again = AskFileReadRetry(doc);
  DiskBusyFlag = false;
  asking = false;
  return again;
}

// A document whose file lost lines read back from it, told once the pool
// is whole; toldChanged keeps it to one notice a document.
static Document *changedBehind = nullptr;
static bool toldChanged[DOC_SLOTS];

// What an operation held back, shown once the pool is whole (5).  In debug
// mode (and in tests, BlockChecksAlways) the pool and every block table are
// checked after each eviction.
static void afterOperation() {
  if (moved && (debugMode() || BlockChecksAlways)) TextPoolCheckAll();
  moved = false;
  asking = true;
  if (internalError) {
    internalError = false;
    MessageBoxPrintf(nullptr, 0, "内部エラー");
  }
  swapAfterOperation();
  if (Document *doc = changedBehind) {
    changedBehind = nullptr;
    toldChanged[DocSlot(doc)] = true;
    DiskBusyFlag = true;
    TellFileChangedBehind(doc);
    DiskBusyFlag = false;
  }
  asking = false;
}

int PoolEvictOldest() {
  if (refusedWhileAsking(__LINE__)) return -1;
  int s = evict(EVICT_TRY);
  if (s < 0 && swapFailed) s = evict(EVICT_LOSE);
  SignpostsForget(s);
  afterOperation();
  return s;
}

// A slot for a new or returning block: an empty one, else an eviction; a
// failing swap drive asks for a retry once nothing is half done, and No
// gives up the oldest block as the question says.
static int findSlot() {
  for (int s = firstEmpty; buffersUsed < TextPoolState.slotCount && s < TextPoolState.slotCount;
       s++) {
    if (TextPoolState.slots[s]) continue;
    firstEmpty = s;
    return PoolBufferAlloc(s) ? s : -1;
  }
  for (;;) {
    swapFailed = false;
    int s = evict(EVICT_TRY);
    if (s >= 0 || !swapFailed) return s;
    if (!askRetry()) return evict(EVICT_LOSE);
  }
}

// The slot is to take another block: the signposts of the last one go, and
// it has no swap copy (10).
static int takeSlot() {
  int s = findSlot();
  SignpostsForget(s);
  if (s >= 0 && hasCopy(s)) {
    TRACE("slot %d kept copy %u", s, (unsigned)copies[s].slot);
    dropCopy(s);
  }
  return s;
}

int PoolTakeSlot() {
  if (refusedWhileAsking(__LINE__)) return -1;
  int s = takeSlot();
  afterOperation();
  return s;
}

// ---- block tables -------------------------------------------------------------

static void freeFileInfo(int slot) {
  Document *doc = &DocumentTable[slot];
  for (int i = 0; fileInfo[slot] && i < doc->blockCapacity; i++) dropMarks(&fileInfo[slot][i]);
  std::free(fileInfo[slot]);
  fileInfo[slot] = nullptr;
  std::free(pendingInfo[slot]);
  pendingInfo[slot] = nullptr;
}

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
  int slot = DocSlot(doc);
  if (slot >= 0 && slot < DOC_SLOTS) {
    freeFileInfo(slot);
    toldChanged[slot] = false;
    if (changedBehind == doc) changedBehind = nullptr;
  }  // made by the first BlockFileRecord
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
  int slot = DocSlot(doc);
  if (slot >= 0 && slot < DOC_SLOTS && fileInfo[slot]) {
    size_t room = sizeof(BlockFileInfo) * (size_t)(doc->blockCapacity + n);
    BlockFileInfo *fi = (BlockFileInfo *)std::realloc(fileInfo[slot], room);
    if (!fi) {
      // No blocks may stay in the file alone without their extents: there
      // are none to lose only when none is FILE_ONLY, so keep the old table.
      TRACE0();
      MessageBoxPrintf(nullptr, 0, "%s", NO_MEMORY);
      return 0;
    }
    std::memset(fi + doc->blockCapacity, 0, sizeof(BlockFileInfo) * (size_t)n);
    fileInfo[slot] = fi;
  }
  doc->blockCapacity += n;
  return 1;
}

// Moves the file entries of a table with its descriptors.
static void shiftFileInfo(Document *doc, int index, int by) {
  int slot = DocSlot(doc);
  if (slot < 0 || slot >= DOC_SLOTS || !fileInfo[slot]) return;
  if (pendingInfo[slot]) {
    // The table changed shape under a save: its new places no longer fit.
    TRACE("%d", slot);
    BlockFileAbort(doc);
  }
  BlockFileInfo *fi = fileInfo[slot];
  if (by > 0) {
    std::memmove(fi + index + 1, fi + index,
                 sizeof(BlockFileInfo) * (size_t)(doc->blocksUsed - index));
    fi[index] = BlockFileInfo();
  } else {
    std::memmove(fi + index, fi + index + 1,
                 sizeof(BlockFileInfo) * (size_t)(doc->blocksUsed - index - 1));
  }
}

// The slot indexes of doc's resident blocks at `index` and after follow
// their descriptors one place on (by 1) or back (by -1) (7).
// The owners come from slotOwner, not from the buffers: one pass over two
// small arrays, no buffer header read.
static void shiftSlotIndexes(Document *doc, int index, int by) {
  if (index >= doc->blocksUsed) return;  // at the end (a load's new block): none after it
  uint16_t owner = (uint16_t)DocSlot(doc);
  int32_t n = TextPoolState.slotCount;
  for (int32_t s = 0; s < n; s++)
    slotIndex[s] += (slotOwner[s] == owner && slotIndex[s] >= index) ? by : 0;
}

// Descriptor pointers into doc->blocks do not survive this call: growing the
// table moves it.
int BlockInsert(Document *doc, int index) {
  if (index < 0 || index > doc->blocksUsed) {
    TRACE("index %d of %d", index, doc->blocksUsed);
    return 0;
  }
  if (refusedWhileAsking(__LINE__)) return 0;
  if (doc->blocksUsed + 5 >= doc->blockCapacity) {
    if (doc->blockCapacity > BLOCK_TABLE_LIMIT) {
      MessageBoxPrintf(nullptr, 0, TOO_LARGE, doc->path ? doc->path : "");
      TRACE0();
      return 0;
    }
    if (!BlockTableGrow(doc, BLOCK_TABLE_STEP)) return 0;
  }
  int slot = takeSlot();
  if (slot < 0) {
    TRACE0();
    afterOperation();
    return 0;
  }
  std::memmove(doc->blocks + index + 1, doc->blocks + index,
               sizeof(BlockDescriptor) * (size_t)(doc->blocksUsed - index));
  shiftFileInfo(doc, index, 1);
  shiftSlotIndexes(doc, index, 1);
  BlockDescriptor *d = &doc->blocks[index];
  d->slot = (uint16_t)slot;
  d->rows = 0;
  d->records = 0;
  PoolBuffer *b = TextPoolState.slots[slot];
  b->owner = (uint16_t)DocSlot(doc);
  b->used = 0;
  slotOwner[slot] = b->owner;
  slotIndex[slot] = index;
  restamp(slot);
  if (touched) touched[slot] = 1;
  doc->blocksUsed++;
  afterOperation();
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
  if (BlockFileInfo *fi = infoOf(doc, index)) dropMarks(fi);
  std::memmove(d, d + 1, sizeof(BlockDescriptor) * (size_t)(doc->blocksUsed - index - 1));
  shiftFileInfo(doc, index, -1);
  shiftSlotIndexes(doc, index + 1, -1);
  doc->blocksUsed--;
}

void BlockTableFree(Document *doc) {
  BlockIndexInvalidate(doc);  // a new table may come at the same address
  if (doc->blocks)
    for (int i = 0; i < doc->blocksUsed; i++) BlockRelease(&doc->blocks[i]);
  int slot = DocSlot(doc);
  if (slot >= 0 && slot < DOC_SLOTS) freeFileInfo(slot);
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
  BlockIndexInvalidate(doc);
}

// 1 when a record changed.
static int markBufferSaved(PoolBuffer *b) {
  int changed = 0;
  for (LineRecord *r = PoolFirstRecord(b); r < PoolEndRecord(b); r = RecNext(r)) {
    uint16_t f = RecFlags(r);
    if (f & LINE_MODIFIED) {
      RecSetFlags(r, (uint16_t)((f & ~LINE_MODIFIED) | LINE_SAVED_CHANGE));
      changed = 1;
    }
  }
  return changed;
}

// Brings a swapped (or file-only) block into slot `slot`: 1, or 0 when the
// swap read (or, with fileReadFailed set, the file read) failed; nothing
// changed then: the buffer is given back, so the pool is whole while the
// caller asks.
static bool fileReadFailed = false;
static int bringIn(Document *doc, BlockDescriptor *d, int slot) {
  PoolBuffer *b = TextPoolState.slots[slot];
  BlockFileInfo *fi = infoOf(doc, indexOf(doc, d));
  fileReadFailed = false;
  // The swap copy brings the stamp of its last lock; the slot keeps its own
  // and its place in the age list (7) until the caller restamps it.
  uint64_t stamp = b->stamp;
  if (fi && fi->state == FILE_ONLY) {
    int got = readFromFile(doc, d, b, true);
    if (got == READ_FAILED) {  // the question comes once the pool is whole
      fileReadFailed = true;
      PoolBufferFree(slot);
      return 0;
    }
    if (!got) {
      fi->state = FILE_NONE;
      fillLostBlock(doc, d, b);
      int ds = DocSlot(doc);
      if (ds >= 0 && ds < DOC_SLOTS && !toldChanged[ds]) changedBehind = doc;
    } else {
      fi->state = FILE_KNOWN;
      for (int k = 0; k < fi->kept; k++) {
        LineRecord *r = PoolRecordAt(b, fi->marks[2 * k]);
        RecSetFlags(r, fi->marks[2 * k + 1]);
      }
    }
    dropMarks(fi);
  } else {
    int swapSlot = d->slot & BLOCK_SLOT_MASK;
    // A swapped copy that cannot be read (or is gone) of a block the file
    // still holds comes from the file instead.  One read back stays as the
    // block's swap copy (10).
    bool fromFile = false;
    if (swapSlot != BLOCK_NO_SLOT && swapRead(b, swapSlot)) {
      copies[slot] = NO_COPY;
      copies[slot].slot = (uint16_t)swapSlot;
      copies[slot].hashed = checksOn();
      if (copies[slot].hashed) copies[slot].hash = bufferHash(b);
      copiesKept++;
    } else {
      fromFile = fi && fi->state == FILE_KNOWN && readFromFile(doc, d, b, true) == 1;
      if (!fromFile && swapSlot != BLOCK_NO_SLOT) {
        PoolBufferFree(slot);
        return 0;
      }
      if (fromFile && swapSlot != BLOCK_NO_SLOT) {
        TRACE("swap read of block %d failed: read from %s", indexOf(doc, d), doc->path);
        swapFree(swapSlot);
      }
    }
    if (swapSlot == BLOCK_NO_SLOT && !fromFile) {
      TRACE("block %d was lost", indexOf(doc, d));
      fillLostBlock(doc, d, b);
    }
  }
  b->stamp = stamp;
  b->owner = (uint16_t)DocSlot(doc);
  slotOwner[slot] = b->owner;
  slotIndex[slot] = indexOf(doc, d);
  d->slot = (uint16_t)((d->slot & BLOCK_MARK_ON_SWAP_IN) | slot);
  if (d->slot & BLOCK_MARK_ON_SWAP_IN) BlockMarkSaved(d);
  return 1;
}

// A lock to write gives up the block's swap copy (10); a lock to read keeps it.
static PoolBuffer *lockBlock(Document *doc, BlockDescriptor *d, bool write) {
  PoolBuffer *b;
  if (d->slot & BLOCK_SWAPPED) {
    if (refusedWhileAsking(__LINE__)) return nullptr;
    for (;;) {
      int slot = takeSlot();
      if (slot < 0) {
        afterOperation();
        return nullptr;
      }
      if (bringIn(doc, d, slot)) {
        b = TextPoolState.slots[slot];
        break;
      }
      if (fileReadFailed ? askFileRetry(doc) : askRetry()) continue;
      // Given up: the block reads as "?" lines, its swap slot is free.
      int swapSlot = d->slot & BLOCK_SLOT_MASK;
      TRACE("%s read of block %d failed", fileReadFailed ? "file" : "swap", indexOf(doc, d));
      if (BlockFileInfo *fi = fileReadFailed ? infoOf(doc, indexOf(doc, d)) : nullptr) {
        fi->state = FILE_NONE;
        dropMarks(fi);
      }
      swapFree(swapSlot);
      d->slot = (uint16_t)((d->slot & BLOCK_MARK_ON_SWAP_IN) | BLOCK_SWAPPED | BLOCK_NO_SLOT);
    }
    afterOperation();
  } else {
    b = TextPoolState.slots[d->slot & BLOCK_SLOT_MASK];
    if (!b) {
      TRACE("block %d has no buffer", (int)(d - doc->blocks));
      return nullptr;
    }
  }
  // Re-locking the most recent buffer keeps its stamp: tight loops over one
  // block do not churn the counter.
  int s = d->slot & BLOCK_SLOT_MASK;
  if (b->stamp != TextPoolState.lruCounter) restamp(s);
  if (touched) {  // may be written from here on
    if (!touched[s]) hashAsRead(doc, d, b);
    touched[s] = 1;
  }
  if (write) dropCopy(s);
  return b;
}

PoolBuffer *BlockLock(Document *doc, BlockDescriptor *d) { return lockBlock(doc, d, true); }

PoolBuffer *BlockLockRead(Document *doc, BlockDescriptor *d) { return lockBlock(doc, d, false); }

void BlockTextChanged(const void *at, int bytes) {
  if (!copiesKept) return;
  uintptr_t p = (uintptr_t)at;
  // The most recent locks first: a reader's record is in one of them.
  for (int32_t s = lruTail; s >= 0; s = lruPrev[s]) {
    uintptr_t b = (uintptr_t)TextPoolState.slots[s];
    if (p >= b && p < b + POOL_BUFFER_SIZE) {
      noteChange(s, (int)(p - b), (int)(p - b) + bytes, false);
      return;
    }
  }
}

void BlockChanging(const BlockDescriptor *d, int from, int to, bool counts) {
  if (d->slot & BLOCK_SWAPPED) return;
  noteChange(d->slot & BLOCK_SLOT_MASK, POOL_HEADER_SIZE + from, POOL_HEADER_SIZE + to, counts);
}

int PoolSwapCopy(int slot) {
  return copies && slot >= 0 && slot < TextPoolState.slotCount && copies[slot].slot != SWAP_NO_SLOT
             ? copies[slot].slot
             : -1;
}

// ---- reading without taking in ---------------------------------------------------------

static int swapPeek(void *buf, int slot, int count) {
  return swapLayer && swapLayer->peek && slot != SWAP_NO_SLOT ? swapLayer->peek(buf, slot, count)
                                                               : 0;
}

// Swapped block i of doc whose swap copy can be peeked (not lost, not in
// the file alone): its swap slot, else -1.
static int peekableSlot(Document *doc, int i) {
  const BlockDescriptor *d = &doc->blocks[i];
  if (!(d->slot & BLOCK_SWAPPED)) return -1;
  int s = d->slot & BLOCK_SLOT_MASK;
  if (s == BLOCK_NO_SLOT) return -1;
  BlockFileInfo *fi = infoOf(doc, i);
  return fi && fi->state == FILE_ONLY ? -1 : s;
}

int BlockPeek(Document *doc, int index, PoolBuffer *spare, int room, PoolBuffer **out) {
  if (index < 0 || index >= doc->blocksUsed || room <= 0) return 0;
  BlockDescriptor *d = &doc->blocks[index];
  if (!(d->slot & BLOCK_SWAPPED)) {
    out[0] = TextPoolState.slots[d->slot & BLOCK_SLOT_MASK];
    return out[0] ? 1 : 0;
  }
  if (refusedWhileAsking(__LINE__)) return 0;
  int first = peekableSlot(doc, index), n = 1;
  if (first >= 0) {
    // the run of blocks after it whose copies follow its copy in the swap file
    while (n < room && index + n < doc->blocksUsed && peekableSlot(doc, index + n) == first + n)
      n++;
    if (swapPeek(spare, first, n)) {
      for (int k = 0; k < n; k++) {
        PoolBuffer *b = &spare[k];
        b->owner = (uint16_t)DocSlot(doc);
        if (doc->blocks[index + k].slot & BLOCK_MARK_ON_SWAP_IN) markBufferSaved(b);
        out[k] = b;
      }
      return n;
    }
  } else {
    BlockFileInfo *fi = infoOf(doc, index);
    if (fi && fi->state == FILE_ONLY && readFromFile(doc, d, spare, false) == 1) {
      for (int k = 0; k < fi->kept; k++)
        RecSetFlags(PoolRecordAt(spare, fi->marks[2 * k]), fi->marks[2 * k + 1]);
      spare->owner = (uint16_t)DocSlot(doc);
      out[0] = spare;
      return 1;
    }
  }
  // A copy that cannot be read, or none: the lock reads it, asks and tells.
  out[0] = BlockLock(doc, d);
  return out[0] ? 1 : 0;
}

// ---- a save replacing the file --------------------------------------------------

int BlockFilePrepare(Document *doc, const char *newPath, const uint32_t *starts,
                     const uint8_t *asRead) {
  int slot = DocSlot(doc);
  if (slot < 0 || slot >= DOC_SLOTS || !fileInfo[slot] || !StoreReadsFileLines() ||
      doc->kind != DOC_KIND_FILE)
    return 1;
  BlockFileAbort(doc);
  BlockFileInfo *fi = fileInfo[slot];
  // From here until commit or abort a block goes to a file alone only when
  // both files hold it (fileHolds).
  BlockFileInfo *pend =
      (BlockFileInfo *)AllocZero(sizeof(BlockFileInfo) * (size_t)doc->blockCapacity);
  PoolBuffer *scratch = (PoolBuffer *)AllocZero(sizeof(PoolBuffer));
  FileHandle h = pend && scratch && newPath ? WOpen(newPath, WOPEN_READ) : BV_NO_FILE;
  int ok = h != BV_NO_FILE;
  if (!ok) TRACE("%s %d", newPath ? newPath : "", (int)LastError());
  // The new file read as the loader reads it: where each block is, and
  // whether it holds the block as it is.  A read error fails the save: a
  // file that does not read back must not take the document's name.
  uint32_t at = 0;
  for (int i = 0; ok && i < doc->blocksUsed; i++) {
    BlockDescriptor *d = &doc->blocks[i];
    if (!d->records) continue;
    // With the written places known, a block in swap (nothing to compare
    // it with) is not read at all, and every other one is read where it
    // was written.
    bool comparable = !(d->slot & BLOCK_SWAPPED) || fi[i].state == FILE_ONLY;
    if (starts && !comparable) continue;
    if (starts) at = starts[i];
    // Written as the bytes of its extent of the old file, which it still
    // matches: the same bytes, so the same records, stand at its start.
    uint32_t from, bytes;
    if (starts && asRead && asRead[i] && BlockFileExtent(doc, i, &from, &bytes) &&
        at + bytes == starts[i + 1]) {
      pend[i] = {at,      bytes,      fi[i].hash,    FILE_KNOWN,
                 0,       nullptr,    fi[i].raw,     fi[i].rawKnown, fi[i].recKnown};
      continue;
    }
    uint32_t consumed = 0;
    int got = StoreHook.readFileLines(doc, h, at, d->records, scratch, &consumed);
    if (got < 0) {
      TRACE("%s", newPath);
      ok = 0;
      break;
    }
    if (got != d->records || (starts && at + consumed != starts[i + 1])) {
      if (starts) continue;  // this block is not there as it is; the next may be
      break;                 // the rest of the new file is not the text
    }
    uint64_t hash = RecordsHash(scratch, d->records), raw = FileLinesRawHash();
    // A block in the swap file stays there; the others are compared: one in
    // the old file alone by its raw bytes where the two files share a code.
    bool same;
    if (fi[i].state == FILE_ONLY)
      same = fi[i].rawKnown && BlockFileCode(doc) == doc->code ? fi[i].raw == raw
                                                              : fi[i].recKnown && fi[i].hash == hash;
    else if (d->slot & BLOCK_SWAPPED)
      same = false;
    else
      same = RecordsHash(TextPoolState.slots[d->slot & BLOCK_SLOT_MASK], d->records) == hash;
    if (same) pend[i] = {at, consumed, hash, FILE_KNOWN, 0, nullptr, raw, 1, 1};
    at += consumed;
  }
  if (h != BV_NO_FILE) WClose(h);
  std::free(scratch);
  if (!pend) return 0;
  pendingInfo[slot] = pend;
  if (!ok) {
    BlockFileAbort(doc);
    return 0;
  }
  // What the new file does not hold comes back from the old one now, while
  // it is still there, and stays out of both from here on.
  for (int i = 0; i < doc->blocksUsed; i++) {
    if (pend[i].state == FILE_KNOWN) continue;
    if (fi[i].state == FILE_ONLY) {
      PoolBuffer *b = BlockLock(doc, &doc->blocks[i]);
      if (!b || fi[i].state != FILE_KNOWN) ok = 0;  // not read back: the file changed
    }
    fi[i].state = FILE_NONE;
  }
  if (!ok) {
    TRACE("%s", doc->path);
    BlockFileAbort(doc);
  }
  return ok;
}

void BlockFileCommit(Document *doc) {
  int slot = DocSlot(doc);
  if (slot < 0 || slot >= DOC_SLOTS || !fileInfo[slot]) return;
  BlockFileInfo *fi = fileInfo[slot], *pend = pendingInfo[slot];
  // the new file is in the code it was written in; blocks left in the old
  // one (the table changed shape since prepare) keep nothing else
  if (pend) fileCode[slot] = doc->code;
  for (int i = 0; i < doc->blocksUsed; i++) {
    if (pend && pend[i].state == FILE_KNOWN) {
      fi[i].offset = pend[i].offset;
      fi[i].bytes = pend[i].bytes;
      fi[i].hash = pend[i].hash;
      fi[i].raw = pend[i].raw;
      fi[i].rawKnown = pend[i].rawKnown;
      fi[i].recKnown = pend[i].recKnown;
      if (fi[i].state != FILE_ONLY) fi[i].state = FILE_KNOWN;
    } else if (fi[i].state == FILE_ONLY) {
      // Only when the table changed shape since prepare: its old place is
      // all there is, and reading it back will tell.
      TRACE("block %d", i);
    } else {
      fi[i].state = FILE_NONE;
    }
  }
  std::free(pend);
  pendingInfo[slot] = nullptr;
}

void BlockFileAbort(Document *doc) {
  int slot = DocSlot(doc);
  if (slot < 0 || slot >= DOC_SLOTS) return;
  std::free(pendingInfo[slot]);
  pendingInfo[slot] = nullptr;
}

void BlockMarkSaved(BlockDescriptor *d) {
  if (d->slot & BLOCK_SWAPPED) {
    d->slot |= BLOCK_MARK_ON_SWAP_IN;
    DebugPrint(" ondisk clearmodify ");
    return;
  }
  d->slot &= (uint16_t)~BLOCK_MARK_ON_SWAP_IN;
  PoolBuffer *b = TextPoolState.slots[d->slot & BLOCK_SLOT_MASK];
  if (b && markBufferSaved(b)) dropCopy(d->slot & BLOCK_SLOT_MASK);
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
    for (LineRecord *r = PoolFirstRecord(b); RecBytes(r) + LINE_HEADER_SIZE <= end &&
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
    } else if (!SignpostsCheck(doc, d, b)) {
      TRACE("[%d signposts line=%u]", i, (unsigned)callerLine);
      ok = 0;
    }
    // (10): a buffer with its swap copy is still the image it was read from
    const SwapCopy *c = copies ? &copies[d->slot & BLOCK_SLOT_MASK] : nullptr;
    if (c && c->slot != SWAP_NO_SLOT && c->hashed && bufferHash(b) != c->hash) {
      TRACE("[%d changed under its swap copy %u line=%u]", i, (unsigned)c->slot,
            (unsigned)callerLine);
      ok = 0;
    }
  }
  if (!BlockIndexCheck(doc)) {
    TRACE("[index line=%u]", (unsigned)callerLine);
    ok = 0;
  }
  // (8): the file states agree with the descriptors.
  int ds = DocSlot(doc);
  for (int i = 0; ds >= 0 && ds < DOC_SLOTS && fileInfo[ds] && i < doc->blocksUsed; i++) {
    const BlockFileInfo &fi = fileInfo[ds][i];
    const BlockDescriptor &d = doc->blocks[i];
    bool fileOnly = (d.slot & BLOCK_SWAPPED) && (d.slot & BLOCK_SLOT_MASK) == BLOCK_NO_SLOT;
    if ((fi.state == FILE_ONLY && !fileOnly) ||
        (fi.state != FILE_ONLY && (fi.kept || fi.marks)) || fi.state > FILE_ONLY ||
        (fi.kept > KEPT_MARKS_MAX) || fi.rawKnown > 1 || fi.recKnown > 1 ||
        (fi.state != FILE_NONE && !fi.rawKnown && !fi.recKnown)) {
      TRACE("[%d file state %d slot %x line=%u]", i, (int)fi.state, (unsigned)d.slot,
            (unsigned)callerLine);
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

// (10): every swap slot the blocks hold -- named by a swapped descriptor or
// kept as a resident block's copy -- is held once, and they are the slots
// the swap layer has in use (where it counts them).
static int swapSlotsCheck() {
  static uint8_t held[(SWAP_NO_SLOT + 7) / 8];
  std::memset(held, 0, sizeof held);
  int ok = 1, count = 0, kept = 0;
  auto hold = [&](int slot, int where) {
    if (held[slot >> 3] & (1 << (slot & 7))) {
      TRACE("[swap slot %d held twice (%d)]", slot, where);
      ok = 0;
    }
    held[slot >> 3] = (uint8_t)(held[slot >> 3] | 1 << (slot & 7));
    count++;
  };
  for (int s = 0; s < TextPoolState.slotCount; s++) {
    if (copies[s].slot == SWAP_NO_SLOT) continue;
    if (!TextPoolState.slots[s] || copies[s].slot > SWAP_NO_SLOT) {
      TRACE("[slot %d copy %u without its buffer]", s, (unsigned)copies[s].slot);
      ok = 0;
      continue;
    }
    kept++;
    hold(copies[s].slot, -s - 1);
  }
  for (int i = 0; i < DOC_SLOTS; i++) {
    const Document &doc = DocumentTable[i];
    for (int k = 0; doc.blocks && k < doc.blocksUsed; k++) {
      uint16_t slot = doc.blocks[k].slot;
      if ((slot & BLOCK_SWAPPED) && (slot & BLOCK_SLOT_MASK) != BLOCK_NO_SLOT)
        hold(slot & BLOCK_SLOT_MASK, i);
    }
  }
  if (kept != copiesKept) {
    TRACE("[copies %d counted %ld]", kept, (long)copiesKept);
    ok = 0;
  }
  if (swapLayer && swapLayer->inUse && swapLayer->inUse() != count) {
    TRACE("[swap slots in use %d held %d]", swapLayer->inUse(), count);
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
    if (slotOwner[s] != b->owner) {
      TRACE("[slot %d owner %u kept as %u]", s, (unsigned)b->owner, (unsigned)slotOwner[s]);
      ok = 0;
    }
    int32_t at = slotIndex[s];
    if (owner && (at < 0 || at >= owner->blocksUsed || !namesSlot(&owner->blocks[at], s))) {
      TRACE("[slot %d index %ld]", s, (long)at);
      ok = 0;
    }
  }
  // (7): the age list holds every buffer once, oldest first.
  int listed = 0;
  uint64_t last = 0;
  for (int32_t s = lruHead, prev = -1; s >= 0; prev = s, s = lruNext[s]) {
    PoolBuffer *b = s < TextPoolState.slotCount ? TextPoolState.slots[s] : nullptr;
    if (!b || lruPrev[s] != prev || b->stamp < last || ++listed > TextPoolState.slotCount) {
      TRACE("[age list at slot %ld]", (long)s);
      return 0;
    }
    last = b->stamp;
  }
  if (listed != buffersUsed) {
    TRACE("[age list %d of %ld]", listed, (long)buffersUsed);
    ok = 0;
  }
  for (int32_t s = 0; s < firstEmpty && s < TextPoolState.slotCount; s++)
    if (!TextPoolState.slots[s]) {
      TRACE("[slot %ld empty below %ld]", (long)s, (long)firstEmpty);
      ok = 0;
      break;
    }
  int swapOk = swapSlotsCheck();
  return ok && swapOk;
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
