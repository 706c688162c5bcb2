// Tests of the text pool and the block tables: a model-based run of several
// documents in the smallest pool against plain vectors of lines, then the
// pool's edges (eviction order, lost swap blocks, limits, marks).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "lib/ask.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

class BlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("block").c_str());
    StoreTestUp(160);
  }
  void TearDown() override {
    StoreTestDown();
    ClearAskScript();
  }
};

// ---- the model ------------------------------------------------------------------

struct ModelLine {
  uint16_t flags;
  uint16_t rows;
  std::string text;
};

struct ModelDoc {
  Document *doc;
  std::vector<ModelLine> lines;
};

// Byte offset of record `rel` in a buffer.
int recordOffset(PoolBuffer *b, int rel) {
  return (int)((uint8_t *)PoolRecordAt(b, rel) - b->text);
}

void writeRecord(uint8_t *at, const ModelLine &l) {
  LineRecord *r = RecAt(at);
  RecSetFlags(r, l.flags);
  RecSetLength(r, (uint16_t)l.text.size());
  RecSetRows(r, l.rows);
  memcpy(RecText(r), l.text.data(), l.text.size());
}

// Appends a run of whole records (bytes, count, rows) to block `index`.
void appendRun(Document *doc, int index, const std::string &bytes, int records, int rows) {
  BlockDescriptor *d = &doc->blocks[index];
  PoolBuffer *b = BlockLock(doc, d);
  ASSERT_NE(b, nullptr);
  ASSERT_LE(b->used + bytes.size(), (size_t)POOL_EDIT_LIMIT);
  memcpy(b->text + b->used, bytes.data(), bytes.size());
  b->used = (uint16_t)(b->used + bytes.size());
  d->records = (uint16_t)(d->records + records);
  d->rows = (uint16_t)(d->rows + rows);
}

// Inserts a line before line `at` (0..lines) through the block calls alone,
// as an editor would: in place when the block has room, else the block is
// split after the insertion point and the line goes where it fits.
void insertLine(ModelDoc &m, int at, const ModelLine &l) {
  Document *doc = m.doc;
  int index, rel;
  if (at == (int)m.lines.size()) {
    index = doc->blocksUsed - 1;
    rel = doc->blocks[index].records;
  } else {
    int32_t line = at;
    BlockDescriptor *d = LineToBlock(doc, &line);
    ASSERT_NE(d, nullptr);
    index = (int)(d - doc->blocks);
    rel = line;
  }
  int size = LINE_HEADER_SIZE + (int)l.text.size();
  PoolBuffer *b = BlockLock(doc, &doc->blocks[index]);
  ASSERT_NE(b, nullptr);
  int offset = recordOffset(b, rel);
  doc->totalRows += l.rows;
  if (b->used + size <= POOL_EDIT_LIMIT) {
    memmove(b->text + offset + size, b->text + offset, (size_t)(b->used - offset));
    writeRecord(b->text + offset, l);
    b->used = (uint16_t)(b->used + size);
    doc->blocks[index].records++;
    doc->blocks[index].rows = (uint16_t)(doc->blocks[index].rows + l.rows);
  } else {
    // Split: the tail moves out, then the line and the tail go where they fit.
    BlockDescriptor *d = &doc->blocks[index];
    std::string tail((const char *)b->text + offset, (size_t)(b->used - offset));
    int tailRecords = d->records - rel, tailRows = 0;
    for (int k = 0; k < tailRecords; k++) tailRows += m.lines[at + k].rows;
    b->used = (uint16_t)offset;
    d->records = (uint16_t)rel;
    d->rows = (uint16_t)(d->rows - tailRows);
    int next = index + 1;
    if (b->used + size <= POOL_EDIT_LIMIT) {
      std::string one(size, 0);
      writeRecord((uint8_t *)&one[0], l);
      appendRun(doc, index, one, 1, l.rows);
    } else {
      ASSERT_EQ(BlockInsert(doc, next), 1);
      std::string one(size, 0);
      writeRecord((uint8_t *)&one[0], l);
      appendRun(doc, next, one, 1, l.rows);
      next++;
    }
    if (tailRecords) {
      // The tail joins the block of the new line when it fits.
      BlockDescriptor *last = &doc->blocks[next - 1];
      PoolBuffer *lb = BlockLock(doc, last);
      ASSERT_NE(lb, nullptr);
      if (next - 1 > index && lb->used + tail.size() <= (size_t)POOL_EDIT_LIMIT) {
        appendRun(doc, next - 1, tail, tailRecords, tailRows);
      } else {
        ASSERT_EQ(BlockInsert(doc, next), 1);
        appendRun(doc, next, tail, tailRecords, tailRows);
      }
    }
  }
  m.lines.insert(m.lines.begin() + at, l);
}

void removeBlock(ModelDoc &m, int index) {
  Document *doc = m.doc;
  int first = 0;
  for (int i = 0; i < index; i++) first += doc->blocks[i].records;
  BlockDescriptor *d = &doc->blocks[index];
  doc->totalRows -= d->rows;
  m.lines.erase(m.lines.begin() + first, m.lines.begin() + first + d->records);
  BlockRemove(doc, d);
}

void markSaved(ModelDoc &m) {
  DocumentMarkSaved(m.doc);
  for (ModelLine &l : m.lines)
    if (l.flags & LINE_MODIFIED) l.flags = (uint16_t)((l.flags & ~LINE_MODIFIED) | LINE_SAVED_CHANGE);
}

ModelLine randomLine(std::mt19937 &rng) {
  ModelLine l;
  int kind = (int)(rng() % 100);
  size_t n = kind < 8 ? 1000 + rng() % 3097 : kind < 15 ? 0 : rng() % 400;
  l.text.resize(n);
  for (char &c : l.text) c = (char)(rng() & 0xFF);
  l.flags = (uint16_t)((rng() % 4) | (rng() % 2 ? LINE_MODIFIED : 0) | (rng() % 8 == 0 ? LINE_MARKED : 0));
  l.rows = (uint16_t)(1 + rng() % 3);
  return l;
}

void expectSame(const ModelDoc &m, int step) {
  std::vector<StoreTestLine> got = StoreTestLines(m.doc);
  ASSERT_EQ(got.size(), m.lines.size()) << "step " << step;
  for (size_t i = 0; i < got.size(); i++) {
    ASSERT_EQ(got[i].text, m.lines[i].text) << "step " << step << " line " << i;
    ASSERT_EQ(got[i].flags, m.lines[i].flags) << "step " << step << " line " << i;
    ASSERT_EQ(got[i].rows, m.lines[i].rows) << "step " << step << " line " << i;
  }
}

void expectConsistent(std::vector<ModelDoc> &docs, int step) {
  size_t swapped = 0;
  for (ModelDoc &m : docs) {
    ASSERT_EQ(BlockTableCheck(m.doc, __LINE__), 1) << "step " << step;
    int32_t records = 0;
    uint32_t rows = 0;
    for (int i = 0; i < m.doc->blocksUsed; i++) {
      records += m.doc->blocks[i].records;
      if (m.doc->blocks[i].slot & BLOCK_SWAPPED) swapped++;
    }
    for (const ModelLine &l : m.lines) rows += l.rows;
    ASSERT_EQ(records, (int32_t)m.lines.size()) << "step " << step;
    ASSERT_EQ(m.doc->totalRows, rows) << "step " << step;
  }
  ASSERT_EQ(TextPoolCheckAll(), 1) << "step " << step;
  size_t kept = 0;  // resident blocks read back and unchanged keep their swap copies
  for (int s = 0; s < TextPoolState.slotCount; s++) kept += PoolSwapCopy(s) >= 0;
  ASSERT_EQ(swapped + kept, swapDouble.slots.size()) << "step " << step << ": swap slots leaked";
}

// Toggles the mark of line `at` through a lock to read, as the mark
// commands do through the records a reader gives.
void toggleMark(ModelDoc &m, int at) {
  int32_t line = at;
  BlockDescriptor *d = LineToBlock(m.doc, &line);
  ASSERT_NE(d, nullptr);
  PoolBuffer *b = BlockLockRead(m.doc, d);
  ASSERT_NE(b, nullptr);
  LineToggleFlags(m.doc, PoolRecordAt(b, line), LINE_MARKED);
  m.lines[(size_t)at].flags ^= LINE_MARKED;
}

// Several documents share a pool of 10 blocks: random inserts, locks (to
// write and to read), marks set through a reader's record, block removals
// and saves; after every step the checks hold, and every line reads back
// byte for byte through eviction and the swap double.
TEST_F(BlockTest, ModelRunAgainstVectors) {
  for (unsigned series : {1u, 2u, 3u}) {
    std::mt19937 rng(series);
    std::vector<ModelDoc> docs;
    for (int slot : {0, 1, 7, (int)DOC_CUT_SLOT}) {
      Document *doc = &DocumentTable[slot];
      ASSERT_TRUE(StoreTestOpen(doc));
      docs.push_back({doc, {}});
    }
    for (int step = 0; step < 3000; step++) {
      ModelDoc &m = docs[rng() % docs.size()];
      int op = (int)(rng() % 100);
      if (op < 60) {
        insertLine(m, (int)(rng() % (m.lines.size() + 1)), randomLine(rng));
      } else if (op < 72) {
        ASSERT_NE(BlockLock(m.doc, &m.doc->blocks[rng() % m.doc->blocksUsed]), nullptr);
      } else if (op < 82) {
        ASSERT_NE(BlockLockRead(m.doc, &m.doc->blocks[rng() % m.doc->blocksUsed]), nullptr);
      } else if (op < 85) {
        if (!m.lines.empty()) toggleMark(m, (int)(rng() % m.lines.size()));
      } else if (op < 87) {
        if (m.doc->blocksUsed > 1) removeBlock(m, (int)(rng() % m.doc->blocksUsed));
      } else if (op < 93) {
        markSaved(m);
      } else {
        expectSame(m, step);
      }
      if (HasFatalFailure()) return;
      expectConsistent(docs, step);
      if (HasFatalFailure()) return;
    }
    for (ModelDoc &m : docs) expectSame(m, -1);
    EXPECT_GT(swapDouble.writes, 100) << "the run should have evicted a lot";
    for (ModelDoc &m : docs) BlockTableFree(m.doc);
    EXPECT_TRUE(swapDouble.slots.empty()) << "freeing the tables frees their swap slots";
    for (int s = 0; s < TextPoolState.slotCount; s++) EXPECT_EQ(TextPoolState.slots[s], nullptr);
  }
}

// ---- edges ----------------------------------------------------------------------

std::vector<std::string> numbered(int n, const char *prefix, size_t width) {
  std::vector<std::string> v;
  for (int i = 0; i < n; i++) {
    std::string s = prefix + std::to_string(i);
    s.resize(width, '.');
    v.push_back(s);
  }
  return v;
}

TEST_F(BlockTest, PoolSizeComesFromKilobytes) {
  static const struct { int kb, slots; } cases[] = {
      {0, 10}, {159, 10}, {160, 10}, {176, 11}, {2048, 128}, {64000, 4000}, {99999, 4000},
  };
  for (const auto &c : cases) {
    TextPoolFree();
    AllocDocumentBuffers();
    ASSERT_EQ(TextPoolCreate(c.kb), 1);
    EXPECT_EQ(TextPoolState.slotCount, c.slots) << c.kb << " KB";
  }
}

// The block locked longest ago goes first, whatever its slot; each lock
// makes a block the youngest, and the pool's checks hold after each step.
TEST_F(BlockTest, TheLeastRecentlyLockedGoesFirst) {
  Document *doc = &DocumentTable[0];
  ASSERT_TRUE(StoreTestOpen(doc));
  for (int i = 1; i < TextPoolState.slotCount; i++) ASSERT_EQ(BlockInsert(doc, i), 1);
  int n = doc->blocksUsed;
  ASSERT_NE(nullptr, BlockLock(doc, &doc->blocks[7]));
  ASSERT_NE(nullptr, BlockLock(doc, &doc->blocks[3]));
  for (int i = 0; i < n; i++) {
    if (i == 3 || i == 7) continue;
    ASSERT_NE(nullptr, BlockLock(doc, &doc->blocks[i]));
  }
  int slot7 = doc->blocks[7].slot & BLOCK_SLOT_MASK, slot3 = doc->blocks[3].slot & BLOCK_SLOT_MASK;
  EXPECT_EQ(PoolEvictOldest(), slot7);
  EXPECT_TRUE(doc->blocks[7].slot & BLOCK_SWAPPED);
  EXPECT_FALSE(doc->blocks[3].slot & BLOCK_SWAPPED);
  // The caller owns the evicted slot; given back empty, the block that
  // comes back takes it and is the youngest.
  PoolBufferFree(slot7);
  ASSERT_NE(nullptr, BlockLock(doc, &doc->blocks[7]));
  EXPECT_EQ(slot7, doc->blocks[7].slot & BLOCK_SLOT_MASK);
  EXPECT_EQ(PoolEvictOldest(), slot3);
  EXPECT_TRUE(doc->blocks[3].slot & BLOCK_SWAPPED);
  PoolBufferFree(slot3);
  EXPECT_EQ(1, TextPoolCheckAll());
}

// A block inserted or removed before resident blocks moves their places in
// the table; evictions still find each buffer's own descriptor.
TEST_F(BlockTest, InsertAndRemoveKeepTheSlotsOwnDescriptors) {
  Document *doc = &DocumentTable[0];
  ASSERT_TRUE(StoreTestOpen(doc));
  for (int i = 1; i < TextPoolState.slotCount; i++) ASSERT_EQ(BlockInsert(doc, i), 1);
  for (int round = 0; round < 3 * TextPoolState.slotCount; round++) {
    int at = (round * 7) % (doc->blocksUsed + 1);
    if (round % 3 == 2 && doc->blocksUsed > 2)
      BlockRemove(doc, &doc->blocks[at % doc->blocksUsed]);
    else
      ASSERT_EQ(BlockInsert(doc, at), 1) << round;
    ASSERT_EQ(1, TextPoolCheckAll()) << round;
  }
  for (int i = 0; i < doc->blocksUsed; i++) ASSERT_NE(nullptr, BlockLock(doc, &doc->blocks[i]));
  EXPECT_EQ(1, TextPoolCheckAll());
}

TEST_F(BlockTest, RelockingTheNewestBufferKeepsTheCounter) {
  Document *doc = &DocumentTable[0];
  ASSERT_TRUE(StoreTestFill(doc, {"a", "b"}));
  BlockLock(doc, &doc->blocks[0]);
  uint64_t counter = TextPoolState.lruCounter;
  for (int i = 0; i < 5; i++) BlockLock(doc, &doc->blocks[0]);
  EXPECT_EQ(TextPoolState.lruCounter, counter);
}

// Six documents of 3 blocks each in a 10-block pool, read over and over.
TEST_F(BlockTest, LargeDocumentsReadBackThroughRepeatedEviction) {
  std::vector<std::vector<std::string>> texts;
  for (int k = 0; k < 6; k++) {
    texts.push_back(numbered(120, ("doc" + std::to_string(k) + " line ").c_str(), 300));
    ASSERT_TRUE(StoreTestFill(&DocumentTable[k], texts[k]));
    EXPECT_GE(DocumentTable[k].blocksUsed, 3);
  }
  for (int round = 0; round < 3; round++)
    for (int k = 0; k < 6; k++) {
      std::vector<StoreTestLine> got = StoreTestLines(&DocumentTable[k]);
      ASSERT_EQ(got.size(), texts[k].size());
      for (size_t i = 0; i < got.size(); i++) ASSERT_EQ(got[i].text, texts[k][i]);
      ASSERT_EQ(BlockTableCheck(&DocumentTable[k], __LINE__), 1);
    }
  EXPECT_EQ(TextPoolCheckAll(), 1);
}

// Evicts block 0 of doc (with the given swap behaviour) by filling the pool
// from another document.
void evictFirstBlock(Document *doc, Document *other) {
  ASSERT_TRUE(StoreTestOpen(other, "other.txt"));
  for (int i = 1; !(doc->blocks[0].slot & BLOCK_SWAPPED); i++) {
    ASSERT_LT(i, 2 * TextPoolState.slotCount);
    ASSERT_EQ(BlockInsert(other, i), 1);
  }
}

// A block whose swap write failed reads back as one "?" line per lost line,
// with the modified mark; line numbers after it stay right.
TEST_F(BlockTest, LostBlockReadsBackAsOneQuestionMarkALine) {
  Document *doc = &DocumentTable[0];
  ASSERT_TRUE(StoreTestOpen(doc));
  for (int i = 0; i < 5; i++) ASSERT_TRUE(StoreTestAppend(doc, "long line", 0, 3));  // 15 rows
  ASSERT_EQ(BlockInsert(doc, 1), 1);
  ASSERT_TRUE(StoreTestAppend(doc, "after", 0, 1));
  swapDouble.failAllWrites = true;
  evictFirstBlock(doc, &DocumentTable[1]);
  EXPECT_EQ(doc->blocks[0].slot & BLOCK_SLOT_MASK, BLOCK_NO_SLOT);
  swapDouble.failAllWrites = false;

  std::vector<StoreTestLine> got = StoreTestLines(doc);
  ASSERT_EQ(got.size(), 6u);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(got[i].text, "?");
    EXPECT_EQ(got[i].flags, LINE_MODIFIED);
    EXPECT_EQ(got[i].rows, 1);
  }
  EXPECT_EQ(got[5].text, "after");
  EXPECT_EQ(doc->blocks[0].records, 5);
  EXPECT_EQ(doc->totalRows, 6u);
  EXPECT_EQ(BlockTableCheck(doc, __LINE__), 1);
}

TEST_F(BlockTest, FailedSwapReadGivesQuestionMarksAndFreesTheSlot) {
  Document *doc = &DocumentTable[0];
  ASSERT_TRUE(StoreTestFill(doc, {"one", "two", "three"}));
  evictFirstBlock(doc, &DocumentTable[1]);
  ASSERT_EQ(swapDouble.slots.size(), 1u);
  swapDouble.failAllReads = true;
  std::vector<StoreTestLine> got = StoreTestLines(doc);
  ASSERT_EQ(got.size(), 3u);
  for (const StoreTestLine &l : got) EXPECT_EQ(l.text, "?");
  EXPECT_EQ(swapDouble.frees, 1) << "the unreadable slot is given back";
  EXPECT_EQ(BlockTableCheck(doc, __LINE__), 1);
}

// A block of 2,700 empty lines has no room for 7 bytes a line: the lost form
// stays within the block and keeps the line count.
TEST_F(BlockTest, LostBlockOfManyEmptyLinesStaysWithinTheBlock) {
  Document *doc = &DocumentTable[0];
  ASSERT_TRUE(StoreTestOpen(doc));
  for (int i = 0; i < 2700; i++) ASSERT_TRUE(StoreTestAppend(doc, ""));
  ASSERT_EQ(doc->blocksUsed, 1);
  swapDouble.failAllWrites = true;
  evictFirstBlock(doc, &DocumentTable[1]);
  swapDouble.failAllWrites = false;
  PoolBuffer *b = BlockLock(doc, &doc->blocks[0]);
  ASSERT_NE(b, nullptr);
  EXPECT_LE(b->used, POOL_EDIT_LIMIT);
  EXPECT_EQ(doc->blocks[0].records, 2700);
  std::vector<StoreTestLine> got = StoreTestLines(doc);
  ASSERT_EQ(got.size(), 2700u);
  EXPECT_EQ(got[0].text, "?");
  for (const StoreTestLine &l : got) EXPECT_EQ(l.flags, LINE_MODIFIED);
  EXPECT_EQ(BlockTableCheck(doc, __LINE__), 1);
}

// Saving while a block is swapped: its marks turn into saved marks when it is
// next read in, not before; resident blocks turn at once.
TEST_F(BlockTest, SaveMarksSwappedBlocksOnSwapIn) {
  Document *doc = &DocumentTable[0];
  ASSERT_TRUE(StoreTestOpen(doc));
  ASSERT_TRUE(StoreTestAppend(doc, "changed", LINE_MODIFIED | LINE_END_LF));
  ASSERT_TRUE(StoreTestAppend(doc, "kept", LINE_END_CRLF));
  ASSERT_EQ(BlockInsert(doc, 1), 1);
  ASSERT_TRUE(StoreTestAppend(doc, "resident", LINE_MODIFIED));
  evictFirstBlock(doc, &DocumentTable[1]);
  BlockLock(doc, &doc->blocks[1]);  // block 1 may have gone too
  DocumentMarkSaved(doc);
  EXPECT_TRUE(doc->blocks[0].slot & BLOCK_MARK_ON_SWAP_IN);
  std::string image = swapDouble.slots.begin()->second;
  EXPECT_EQ((uint8_t)image[POOL_HEADER_SIZE], LINE_MODIFIED | LINE_END_LF)
      << "the swapped copy is untouched";
  std::vector<StoreTestLine> got = StoreTestLines(doc);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].flags, LINE_SAVED_CHANGE | LINE_END_LF);
  EXPECT_EQ(got[1].flags, LINE_END_CRLF);
  EXPECT_EQ(got[2].flags, LINE_SAVED_CHANGE);
  EXPECT_FALSE(doc->blocks[0].slot & BLOCK_MARK_ON_SWAP_IN);
}

// A scan's peek: resident blocks are their own buffers, swapped ones copies
// (a run in one read where their swap copies follow each other), the marks
// of a save applied to the copies only; nothing is taken in, written, read
// back or freed.  A peek the swap layer cannot serve takes the block in.
TEST_F(BlockTest, PeekReadsSwappedBlocksWithoutTakingThemIn) {
  Document *doc = &DocumentTable[0];
  std::vector<std::string> text = numbered(8000, "peek line ", 40);
  ASSERT_TRUE(StoreTestOpen(doc));
  ASSERT_TRUE(StoreTestAppend(doc, text[0], LINE_MODIFIED));
  for (size_t i = 1; i < text.size(); i++) ASSERT_TRUE(StoreTestAppend(doc, text[i]));
  ASSERT_GT(doc->blocksUsed, 2 * TextPoolState.slotCount);
  DocumentMarkSaved(doc);  // swapped blocks change their marks when taken in
  ASSERT_TRUE(doc->blocks[0].slot & BLOCK_MARK_ON_SWAP_IN);
  auto state = [&] {
    std::string s;
    for (int i = 0; i < doc->blocksUsed; i++) s += std::to_string(doc->blocks[i].slot) + " ";
    return s;
  };
  std::string before = state();
  SwapDoubleState was = swapDouble;
  for (int room : {1, 4, 16}) {
    int runs = 0;
    std::vector<StoreTestLine> got = StoreTestPeekLines(doc, room, &runs);
    ASSERT_EQ(got.size(), text.size()) << room;
    for (size_t i = 0; i < got.size(); i++) ASSERT_EQ(got[i].text, text[i]) << room << " " << i;
    EXPECT_EQ(got[0].flags & (LINE_MODIFIED | LINE_SAVED_CHANGE), LINE_SAVED_CHANGE);
    if (room > 1) EXPECT_GT(runs, 0) << "swap copies in order are read as runs";
  }
  EXPECT_EQ(state(), before);
  EXPECT_EQ(swapDouble.writes, was.writes);
  EXPECT_EQ(swapDouble.reads, was.reads);
  EXPECT_EQ(swapDouble.frees, was.frees);
  EXPECT_GT(swapDouble.peeks, was.peeks);

  // the resident block is the pool's own buffer
  int last = doc->blocksUsed - 1;
  PoolBuffer *own = BlockLock(doc, &doc->blocks[last]), *out[4];
  PoolBuffer spare[4];
  EXPECT_EQ(BlockPeek(doc, last, spare, 4, out), 1);
  EXPECT_EQ(out[0], own);

  // no peek: the block comes in as by a lock
  swapDouble.failAllPeeks = true;
  ASSERT_TRUE(doc->blocks[0].slot & BLOCK_SWAPPED);
  ASSERT_EQ(BlockPeek(doc, 0, spare, 4, out), 1);
  EXPECT_FALSE(doc->blocks[0].slot & BLOCK_SWAPPED);
  EXPECT_EQ(std::string((const char *)RecText(PoolFirstRecord(out[0])),
                        RecLength(PoolFirstRecord(out[0]))),
            text[0]);
  swapDouble.failAllPeeks = false;
  EXPECT_EQ(BlockTableCheck(doc, __LINE__), 1);
  EXPECT_EQ(TextPoolCheckAll(), 1);
}

TEST_F(BlockTest, BlockTableLimit) {
  Document *doc = &DocumentTable[0];
  ASSERT_TRUE(StoreTestOpen(doc, "big.txt"));
  // Grow the table as loading would, step by step, to just above 10000.
  while (doc->blockCapacity <= BLOCK_TABLE_LIMIT) ASSERT_EQ(BlockTableGrow(doc, BLOCK_TABLE_STEP), 1);
  EXPECT_EQ(doc->blockCapacity, 10050);
  int slotsBefore = 0;
  for (int s = 0; s < TextPoolState.slotCount; s++) slotsBefore += TextPoolState.slots[s] != nullptr;
  doc->blocksUsed = doc->blockCapacity - 5;  // pretend: the table is that full
  ScriptAnswers({ANSWER_OK});
  EXPECT_EQ(BlockInsert(doc, 0), 0);
  ASSERT_EQ(AskedQuestions().size(), 1u);
  EXPECT_EQ(AskedQuestions()[0], "ＢＶ32 : |ファイルが大きすぎます\nC:/big.txt");
  doc->blocksUsed = 1;
  int slotsAfter = 0;
  for (int s = 0; s < TextPoolState.slotCount; s++) slotsAfter += TextPoolState.slots[s] != nullptr;
  EXPECT_EQ(slotsAfter, slotsBefore) << "no pool slot is taken";
  // A table too large to create at all.
  Document *big = &DocumentTable[1];
  InitDocument(big);
  std::snprintf(big->path, DOC_PATH_SIZE, "C:/x");
  big->blockCapacity = BLOCK_TABLE_MAX_BYTES / 6 + 1;
  ScriptAnswers({ANSWER_OK});
  EXPECT_EQ(BlockTableCreate(big), 0);
  EXPECT_EQ(AskedQuestions().at(0), "ＢＶ32 : 開く|ファイルが大きすぎます\nC:/x");
}

TEST_F(BlockTest, RowAndLineLookup) {
  Document *doc = &DocumentTable[0];
  ASSERT_TRUE(StoreTestOpen(doc));
  ASSERT_TRUE(StoreTestAppend(doc, "a", 0, 2));
  ASSERT_TRUE(StoreTestAppend(doc, "b", 0, 1));
  ASSERT_EQ(BlockInsert(doc, 1), 1);
  ASSERT_TRUE(StoreTestAppend(doc, "c", 0, 4));
  static const struct { int32_t row, wantBlock, wantRow, wantFirst; } rows[] = {
      {0, 0, 0, 0}, {2, 0, 2, 0}, {3, 1, 0, 2}, {6, 1, 3, 2},
  };
  for (const auto &c : rows) {
    int32_t row = c.row, first = -1;
    BlockDescriptor *d = RowToBlock(doc, &row, &first);
    ASSERT_NE(d, nullptr) << c.row;
    EXPECT_EQ(d - doc->blocks, c.wantBlock) << c.row;
    EXPECT_EQ(row, c.wantRow) << c.row;
    EXPECT_EQ(first, c.wantFirst) << c.row;
  }
  int32_t row = 7;
  EXPECT_EQ(RowToBlock(doc, &row, nullptr), nullptr);
  int32_t line = 2;
  EXPECT_EQ(LineToBlock(doc, &line), &doc->blocks[1]);
  EXPECT_EQ(line, 0);
  line = 3;
  EXPECT_EQ(LineToBlock(doc, &line), nullptr);
}

int readCalls;
int32_t lastTarget;
int fakeReader(Document *doc, int32_t target) {
  readCalls++;
  lastTarget = target;
  doc->totalRows += 50;  // as if a part was read
  if (doc->totalRows >= 500) doc->fullyRead = 1;
  return 1;
}

TEST_F(BlockTest, EnsureRowsLoaded) {
  Document *doc = &DocumentTable[0];
  InitDocument(doc);
  StoreHook.ensureLinesLoaded = fakeReader;
  readCalls = 0;
  EXPECT_EQ(EnsureRowsLoaded(doc, ROWS_LIMIT + 1), 0);
  EXPECT_EQ(readCalls, 0) << "a row above 104857600 is refused without reading";

  EXPECT_EQ(EnsureRowsLoaded(doc, 120), 1);
  EXPECT_GE(doc->totalRows, 121u);
  EXPECT_EQ(lastTarget, 1) << "then one more part while fewer than row + 200 rows";

  EXPECT_EQ(EnsureRowsLoaded(doc, 600), 0) << "the file ends first";
  EXPECT_TRUE(doc->fullyRead);

  InitDocument(doc);
  DiskFullFlag = true;
  readCalls = 0;
  EXPECT_EQ(EnsureRowsLoaded(doc, 10), 0);
  EXPECT_EQ(readCalls, 0);
  DiskFullFlag = false;

  StoreHook.ensureLinesLoaded = StoreHooks().ensureLinesLoaded;  // no reader: no endless loop
  EXPECT_EQ(EnsureRowsLoaded(doc, 10), 0);
}

TEST_F(BlockTest, EvictionWithoutOwnerDescriptorIsAnInternalError) {
  Document *doc = &DocumentTable[0];
  ASSERT_TRUE(StoreTestOpen(doc));
  for (int i = 1; i < TextPoolState.slotCount; i++) ASSERT_EQ(BlockInsert(doc, i), 1);
  doc->blocks[0].slot = 5;  // two descriptors name slot 5, none slot 0
  TextPoolState.slots[0]->stamp = 0;
  ScriptAnswers({ANSWER_OK});
  EXPECT_EQ(PoolEvictOldest(), -1);
  EXPECT_EQ(AskedQuestions().at(0), "ＢＶ32 : |内部エラー");
  EXPECT_EQ(TextPoolCheckAll(), 0);
  doc->blocks[0].slot = 0;
}

}  // namespace
