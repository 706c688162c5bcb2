// block -- the text pool of 16 KB buffers, the line records inside them, and
// each document's block table.
//
// How a line is stored:
//   Document.blocks[i]   a BlockDescriptor: which pool slot (or swap slot)
//                        holds block i, its display rows and its line count;
//   TextPool.slots[s]    the PoolBuffer of pool slot s: a header naming the
//                        owner document by slot index, then `used` bytes of
//                        line records back to back;
//   a line record        6 header bytes (flags, length, rows; 16-bit little
//                        endian, unaligned) then `length` bytes of text.
// Lines run in order through the blocks in table order.  Read records only
// through the Rec* accessors below: they sit at odd offsets.
#ifndef BV_STORE_BLOCK_H
#define BV_STORE_BLOCK_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "editor/store/document.h"

enum {
  POOL_BUFFER_SIZE = 16384,
  POOL_HEADER_SIZE = 12,
  POOL_ROOM = POOL_BUFFER_SIZE - POOL_HEADER_SIZE,  // bytes for line records
  POOL_EDIT_LIMIT = 0x3FF0,   // edits keep `used` at or below this
  POOL_MIN_SLOTS = 10,
  POOL_MAX_SLOTS = 4000,

  LINE_HEADER_SIZE = 6,
  LINE_MAX_LENGTH = 4096,

  // LineRecord flags
  LINE_END_MASK = 0x3,
  LINE_END_CRLF = 0,
  LINE_END_LF = 1,
  LINE_END_NONE = 2,          // last line, or a piece of an over-long line
  LINE_END_MEMORY_LAST = 3,   // last text line of a memory text
  LINE_MODIFIED = 0x4,        // changed since the last save
  LINE_MARKED = 0x8,
  LINE_IN_COMMENT = 0x10,     // starts inside a block comment
  LINE_SAVED_CHANGE = 0x20,   // changed before the last save

  // BlockDescriptor.slot
  BLOCK_SLOT_MASK = 0x3FFF,
  BLOCK_NO_SLOT = 0x3FFF,     // a block whose swap write failed: text lost
  BLOCK_MARK_ON_SWAP_IN = 0x4000,  // saved while swapped: convert marks when read in
  BLOCK_SWAPPED = 0x8000,

  BLOCK_TABLE_STEP = 50,       // growth of a block table
  BLOCK_TABLE_LIMIT = 10000,   // no growth beyond this capacity
  BLOCK_TABLE_MAX_BYTES = 0xFC00,

  ROWS_LIMIT = 0x6400000,      // EnsureRowsLoaded refuses rows above this
};

// One 16 KB buffer of the pool.  The same layout in the 32-bit product and
// the 64-bit host: the owner is a slot index, not a pointer, so blocks split
// at the same offsets in both builds.  Invariant: `used` equals the sum of
// 6 + length over the records in text[0..used).
struct PoolBuffer {
  uint64_t stamp;    // LRU counter value at the last lock; 64 bits never wrap
  uint16_t owner;    // DocumentTable slot of the document whose block this is
  uint16_t used;     // bytes of line records in text
  uint8_t text[POOL_ROOM];
};
static_assert(sizeof(PoolBuffer) == POOL_BUFFER_SIZE, "one pool buffer is 16 KB");
static_assert(offsetof(PoolBuffer, text) == POOL_HEADER_SIZE, "records start at byte 12");

// One entry of a document's block table.
struct BlockDescriptor {
  uint16_t slot;     // bits 0-13 pool or swap slot, BLOCK_MARK_ON_SWAP_IN, BLOCK_SWAPPED
  uint16_t rows;     // sum of the rows of its records
  uint16_t records;  // line records in the block
};
static_assert(sizeof(BlockDescriptor) == 6, "a descriptor is 6 bytes");

// The one pool.  stamps only grow: lruCounter is the last stamp handed out.
struct TextPool {
  int32_t slotCount;
  PoolBuffer **slots;   // slotCount entries, null while a slot has no buffer
  uint64_t lruCounter;
};
extern TextPool TextPoolState;

// ---- line records -------------------------------------------------------
// A record is a run of bytes inside a PoolBuffer.  LineRecord is only a name
// for its first byte: the type is never defined, so a record is reached only
// as bytes of the buffer (RecBytes), never through an array member that its
// text would run past, and pointers to it carry no alignment.
struct LineRecord;

inline uint8_t *RecBytes(LineRecord *r) { return reinterpret_cast<uint8_t *>(r); }
inline const uint8_t *RecBytes(const LineRecord *r) { return reinterpret_cast<const uint8_t *>(r); }
inline LineRecord *RecAt(uint8_t *p) { return reinterpret_cast<LineRecord *>(p); }

inline uint16_t RecWord(const LineRecord *r, int at) {
  uint16_t v;
  std::memcpy(&v, RecBytes(r) + at, 2);
  return v;
}
inline void RecSetWord(LineRecord *r, int at, uint16_t v) { std::memcpy(RecBytes(r) + at, &v, 2); }

inline uint16_t RecFlags(const LineRecord *r) { return RecWord(r, 0); }
inline uint16_t RecLength(const LineRecord *r) { return RecWord(r, 2); }
inline uint16_t RecRows(const LineRecord *r) { return RecWord(r, 4); }
inline int RecEndKind(const LineRecord *r) { return RecFlags(r) & LINE_END_MASK; }
inline void RecSetFlags(LineRecord *r, uint16_t v) { RecSetWord(r, 0, v); }
inline void RecSetLength(LineRecord *r, uint16_t v) { RecSetWord(r, 2, v); }
inline void RecSetRows(LineRecord *r, uint16_t v) { RecSetWord(r, 4, v); }
inline uint8_t *RecText(LineRecord *r) { return RecBytes(r) + LINE_HEADER_SIZE; }
inline const uint8_t *RecText(const LineRecord *r) { return RecBytes(r) + LINE_HEADER_SIZE; }
inline int RecSize(const LineRecord *r) { return LINE_HEADER_SIZE + RecLength(r); }
inline LineRecord *RecNext(LineRecord *r) { return RecAt(RecBytes(r) + RecSize(r)); }

inline LineRecord *PoolFirstRecord(PoolBuffer *b) { return RecAt(b->text); }
inline LineRecord *PoolEndRecord(PoolBuffer *b) { return RecAt(b->text + b->used); }
// The record of line `index` of the block (0 .. records-1), by walking.
LineRecord *PoolRecordAt(PoolBuffer *b, int index);
// Appends a record at the end of the buffer; 0 when it does not fit in the
// edit limit (nothing written).  The caller keeps the descriptor's counts.
// `readable` (0: length) is the bytes that may be read from text on: with
// 15 to spare the text is copied in 16-byte steps (the loader's lines).
inline int PoolAppendRecord(PoolBuffer *b, uint16_t flags, const void *text, int length,
                            int rows, int readable = 0) {
  if (length < 0 || length > LINE_MAX_LENGTH) return 0;
  if (b->used + LINE_HEADER_SIZE + length > POOL_EDIT_LIMIT) return 0;
  uint8_t *r = b->text + b->used;
  uint16_t head[3] = {flags, (uint16_t)length, (uint16_t)rows};
  std::memcpy(r, head, LINE_HEADER_SIZE);
  uint8_t *to = r + LINE_HEADER_SIZE;
  const uint8_t *from = static_cast<const uint8_t *>(text);
  if (readable >= length + 15 && b->used + LINE_HEADER_SIZE + length + 15 <= POOL_ROOM) {
    for (int i = 0; i < length; i += 16) std::memcpy(to + i, from + i, 16);
  } else if (length) {
    std::memcpy(to, from, (size_t)length);
  }
  b->used = (uint16_t)(b->used + LINE_HEADER_SIZE + length);
  return 1;
}

// ---- the 0xFF escape of Japanese mode -------------------------------------
// Stores raw file bytes as line text: 0x80, 0xFD-0xFF and a lead byte without
// its trail byte (also a lead byte that ends the input) become 0xFF, byte.
// out needs room for 2 * n bytes.  Outside Japanese mode bytes are copied.
int EscapeLineBytes(const uint8_t *raw, int n, uint8_t *out);
// The reverse: each pair 0xFF x becomes x (Japanese mode).  out may be raw.
int UnescapeLineBytes(const uint8_t *text, int n, uint8_t *out);
// File bytes of a stored text: an escape pair counts one.
int FileByteCount(const uint8_t *text, int n);

// ---- the pool ---------------------------------------------------------------
int TextPoolCreate(int32_t kilobytes);
void TextPoolFree();
int PoolBufferAlloc(int slot);
void PoolBufferFree(int slot);
int PoolTakeSlot();
int PoolEvictOldest();

// ---- block tables -------------------------------------------------------------
int BlockTableCreate(Document *doc);
int BlockTableGrow(Document *doc, int n);
int BlockInsert(Document *doc, int index);
void BlockRemove(Document *doc, BlockDescriptor *d);
void BlockRelease(BlockDescriptor *d);
void BlockTableFree(Document *doc);
// Makes the block resident and returns its buffer, or null.  The pointer is
// good until the next BlockLock or BlockInsert of any document.  The caller
// may change the buffer: a block read back from the swap file gives up the
// copy it left there.
PoolBuffer *BlockLock(Document *doc, BlockDescriptor *d);
// The same for a caller that only reads the buffer, or that declares each
// change before it makes it (below): a block read back keeps its swap copy,
// and goes back to it when evicted, only the changed bytes written.
PoolBuffer *BlockLockRead(Document *doc, BlockDescriptor *d);
// The caller, holding resident block d by a lock to read, is about to change
// bytes from .. to - 1 of its buffer's text (and its used count with
// `counts`).
void BlockChanging(const BlockDescriptor *d, int from, int to, bool counts);
// A writer is about to change `bytes` bytes at `at` in a pool buffer it
// reached through a lock to read (a record GetRows or an iterator gave).
// Anything outside the pool: nothing.
void BlockTextChanged(const void *at, int bytes);
// The swap slot pool slot `slot` keeps as its block's copy, or -1.
int PoolSwapCopy(int slot);
void BlockMarkSaved(BlockDescriptor *d);
// The text of blocks for a scan that reads the whole document, without
// taking them into the pool: nothing is evicted, no swap copy is freed, so
// passing over a swapped block costs one read and no write.  From block
// `index` on, out[k] gets block index + k's buffer, for k below the count
// returned (0: it could not be read; at most `room`): a resident block's own
// buffer (the count is then 1), else copies in spare[0 .. room-1], several
// when their swap copies lie one after the other (one read for them all).
// Read only; a resident buffer is good until the next lock or insert, the
// copies until the next peek into spare or a change of the document.
int BlockPeek(Document *doc, int index, PoolBuffer *spare, int room, PoolBuffer **out);

void DocumentMarkSaved(Document *doc);
BlockDescriptor *RowToBlock(Document *doc, int32_t *row, int32_t *firstLine);
BlockDescriptor *LineToBlock(Document *doc, int32_t *line);
int EnsureRowsLoaded(Document *doc, int32_t row);
// ---- blocks the document's file still holds ---------------------------------------
// The loader records where a block it has just filled came from: `bytes` raw
// bytes of the file from `offset`.  While the block's records stay as read,
// evicting it only forgets it, and locking it reads it from the file again;
// it never needs the swap file.  A block that changes is written to the swap
// file as before.
// `raw` (null: none) is the RawHash of those bytes: with it the records'
// own hash is made only if the block is locked again.
void BlockFileRecord(Document *doc, int index, uint32_t offset, uint32_t bytes,
                     const uint64_t *raw = nullptr);
// A block the loader leaves in the file: it counts the lines of a block that
// the rest of a full load would push out of the pool anyway, and makes no
// records.  BlockInsertFileOnly puts an empty block at the end of the table,
// in the file alone from `offset` (as an evicted block that the file holds):
// 1, 0 when the document's file cannot hold blocks (BlockInsert then makes a
// block in the pool), -1 when the table could not grow.  BlockFileOnlyLines
// gives it its lines: `records` lines of `rows` rows in `bytes` raw bytes of
// RawHash `raw` (the caller adds the rows to the document's total): 1, or 0
// when block `index` is no such block.
int BlockInsertFileOnly(Document *doc, uint32_t offset);
int BlockFileOnlyLines(Document *doc, int index, int records, int rows, uint32_t bytes,
                       uint64_t raw);
// The code (DOC_CODE_*) of the bytes the document's file holds for its
// blocks: a block reads back, and its bytes may be copied, in this code.
int BlockFileCode(const Document *doc);
// 1 when block `index` is out of the pool with its text in the file alone.
int BlockInFileOnly(Document *doc, int index);
// 1 when block `index`'s records are still exactly the lines the loader
// read from bytes *offset .. *offset + *bytes - 1 of the document's file
// (in the file alone, swapped unchanged, or resident and not locked since),
// so that writing them out gives those bytes again.  Whether the file is
// still the one read is the caller's to check (its size and time).
int BlockFileExtent(Document *doc, int index, uint32_t *offset, uint32_t *bytes);
// A save about to put the file `newPath` in the place of the document's
// file: finds each block again in the new file (prepare), then takes the new
// places when the new file stands under the document's name (commit), or
// keeps the old ones when the save failed and the old file is still there
// (abort).  A block the new file does not hold as it is (the save converted
// it) is read back into the pool first: prepare returns 0 when that fails.
// `starts` (null: unknown) gives the new file's offset of each block's
// first line as the save wrote it, blocksUsed + 1 entries; prepare then
// reads only the blocks it can compare (those in the pool or in the old
// file alone), each at its own offset, and passes over those in swap.
// `asRead` (null: none; with starts only) is nonzero for the blocks the
// save wrote as the very bytes of their extent of the old file
// (BlockFileExtent): they are taken at their new offsets without being read.
int BlockFilePrepare(Document *doc, const char *newPath, const uint32_t *starts = nullptr,
                     const uint8_t *asRead = nullptr);
void BlockFileCommit(Document *doc);
void BlockFileAbort(Document *doc);
// A 64-bit hash over the line ends, lengths and texts of the first `records`
// records (their rows are left out: they follow the fold rules of the moment).
uint64_t RecordsHash(PoolBuffer *b, int records);
// The hash of a block's raw file bytes, fed in pieces as they pass (the same
// result however the bytes are cut): the loader makes it for each block it
// fills, and a save copying the block's bytes from the file checks them by
// it instead of decoding them.
struct RawHash {
  uint64_t lane[4];
  uint64_t total;     // bytes fed
  uint8_t tail[32];   // the bytes short of a whole step
};
void RawHashStart(RawHash *h);
void RawHashAdd(RawHash *h, const void *bytes, size_t n);
uint64_t RawHashEnd(const RawHash *h);
uint64_t RawHashOf(const void *bytes, size_t n);
// 1 when block `index` is out of the pool (in the file alone, or swapped
// unchanged) with its extent's raw bytes and their hash known: a save may
// copy *bytes bytes from *offset of the file, and must check them by *hash.
int BlockFileRaw(Document *doc, int index, uint32_t *offset, uint32_t *bytes, uint64_t *hash);

// Consistency checks (debug mode, and always when `always` is set by tests).
int BlockTableCheck(Document *doc, int callerLine);
int TextPoolCheckAll();
// Tests turn the checks on without the rest of debug mode.
extern bool BlockChecksAlways;

#endif
