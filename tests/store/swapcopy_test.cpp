// Tests of the swap copies a block keeps: a block read back from the swap
// file goes back to its copy when evicted, nothing written while it is
// unchanged, the changed bytes alone after an edit that declares them; any
// other change gives the copy up.  A stale copy is never read: each case
// changes a block that holds its copy (edits, a mark through a reader's
// record, a save's marks, a split, a merge, undo and redo, a failing
// patch), then every block leaves the pool and the document reads back as
// a plain copy of its text says.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/rows.h"
#include "editor/store/undo.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

struct Line {
  std::string text;
  uint16_t flags;
};
typedef std::vector<Line> Plain;

class SwapCopyTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir = TestTempDir("swapcopy");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
    std::remove((dir + "/BVWERROR.LOG").c_str());
    StoreTestUp(160);  // 10 pool buffers
    doc = &DocumentTable[0];
    other = &DocumentTable[1];
  }
  void TearDown() override { StoreTestDown(); }

  // A document of 6000 lines in blocks filled to about 8 KB (room to merge
  // two), every block then out of the pool: each has been written once.
  void open() {
    ASSERT_TRUE(StoreTestOpen(doc));
    for (int i = 0; i < 6000; i++) {
      char text[64];
      std::snprintf(text, sizeof text, "line %05d of the document, to be read back", i);
      BlockDescriptor *d = &doc->blocks[doc->blocksUsed - 1];
      PoolBuffer *b = BlockLock(doc, d);
      ASSERT_NE(b, nullptr);
      if (b->used > 8000) {
        ASSERT_EQ(BlockInsert(doc, doc->blocksUsed), 1);
      }
      ASSERT_TRUE(StoreTestAppend(doc, text, LINE_END_CRLF));
      plain.push_back({text, LINE_END_CRLF});
    }
    ASSERT_GT(doc->blocksUsed, 3 * TextPoolState.slotCount);
    // another document as large as the pool and a bit, for walks elsewhere
    ASSERT_TRUE(StoreTestOpen(other, "other.txt"));
    while (other->blocksUsed <= TextPoolState.slotCount + 1)
      ASSERT_TRUE(StoreTestAppend(other, std::string(200, 'o')));
    evictAll();
  }

  // Every block of the document out of the pool, as a walk over another
  // document leaves it.
  void evictAll() {
    for (int i = 0; i < other->blocksUsed; i++)
      ASSERT_NE(BlockLockRead(other, &other->blocks[i]), nullptr);
    for (int i = 0; i < doc->blocksUsed; i++)
      ASSERT_TRUE(doc->blocks[i].slot & BLOCK_SWAPPED) << "block " << i;
  }

  // Block `index` taken in by a reader: it keeps its copy.
  void readBlock(int index) {
    ASSERT_NE(BlockLockRead(doc, &doc->blocks[index]), nullptr);
    ASSERT_GE(PoolSwapCopy(doc->blocks[index].slot & BLOCK_SLOT_MASK), 0) << "block " << index;
  }

  int32_t firstLineOf(int index) {
    int32_t line = 0;
    for (int i = 0; i < index; i++) line += doc->blocks[i].records;
    return line;
  }

  // The first check that failed inside a pool operation (after an eviction
  // or a read back), as the error log tells it: "[...]".
  std::string failedChecks() {
    std::string name = dir + "/BVWERROR.LOG", log = ReadWholeFile(name);
    std::remove(name.c_str());
    size_t at = log.find("\n[");
    return at == std::string::npos ? "" : log.substr(at + 1, log.find('\r', at) - at - 1);
  }

  // The document reads as the plain copy: texts and flags; the checks hold,
  // also those made inside the pool's operations on the way.
  ::testing::AssertionResult same() {
    std::vector<StoreTestLine> got = StoreTestLines(doc);
    if (got.size() != plain.size())
      return ::testing::AssertionFailure() << got.size() << " lines, " << plain.size() << " meant";
    for (size_t i = 0; i < got.size(); i++)
      if (got[i].text != plain[i].text || got[i].flags != plain[i].flags)
        return ::testing::AssertionFailure() << "line " << i << ": \"" << got[i].text << "\" "
                                             << got[i].flags << ", meant \"" << plain[i].text
                                             << "\" " << plain[i].flags;
    if (!BlockTableCheck(doc, __LINE__) || !TextPoolCheckAll())
      return ::testing::AssertionFailure() << "the pool's checks";
    std::string failed = failedChecks();
    if (!failed.empty()) return ::testing::AssertionFailure() << "a check failed: " << failed;
    return ::testing::AssertionSuccess();
  }

  // Out of the pool and read again, twice: the copies left behind are right.
  ::testing::AssertionResult sameAfterEviction() {
    for (int round = 0; round < 2; round++) {
      evictAll();
      ::testing::AssertionResult r = same();
      if (!r) return r << " (round " << round << ")";
    }
    return ::testing::AssertionSuccess();
  }

  void replace(int32_t line, int offset, int d, const std::string &text) {
    ASSERT_EQ(ReplaceInLine(doc, LineToRow(doc, line), offset, d, (const uint8_t *)text.data(),
                            (int)text.size(), LINE_FLAGS_KEEP),
              1);
    plain[(size_t)line].text.replace((size_t)offset, (size_t)d, text);
    plain[(size_t)line].flags |= LINE_MODIFIED;
  }

  Document *doc = nullptr, *other = nullptr;
  Plain plain;
  std::string dir;
};

// Reading the whole document again and again writes nothing and frees
// nothing: each block goes back to the copy it was read from.  An edit keeps
// the copy and only its bytes are written into it; a lock to write gives the
// copy up, and the block is written whole to a new slot.
TEST_F(SwapCopyTest, ReadingBackWritesNothing) {
  open();
  int writes = swapDouble.writes, blocks = doc->blocksUsed;
  EXPECT_EQ(writes, blocks + other->blocksUsed) << "each block written once";
  for (int round = 0; round < 3; round++) ASSERT_TRUE(same());
  EXPECT_EQ(swapDouble.writes, writes);
  EXPECT_EQ(swapDouble.frees, 0);
  EXPECT_EQ((int)swapDouble.slots.size(), blocks + other->blocksUsed) << "one slot a block";

  int b = blocks / 2;
  readBlock(b);
  int copy = PoolSwapCopy(doc->blocks[b].slot & BLOCK_SLOT_MASK);
  replace(firstLineOf(b) + 3, 5, 5, "LINE!");
  EXPECT_EQ(PoolSwapCopy(doc->blocks[b].slot & BLOCK_SLOT_MASK), copy);
  evictAll();
  EXPECT_EQ(doc->blocks[b].slot & BLOCK_SLOT_MASK, copy) << "back to its own copy";
  EXPECT_EQ(swapDouble.writes, writes);
  EXPECT_EQ(swapDouble.patches, 1) << "the record alone: the used count stayed";
  ASSERT_TRUE(sameAfterEviction());

  readBlock(b);
  ASSERT_NE(BlockLock(doc, &doc->blocks[b]), nullptr);
  EXPECT_EQ(PoolSwapCopy(doc->blocks[b].slot & BLOCK_SLOT_MASK), -1);
  EXPECT_EQ(swapDouble.slots.count(copy), 0u) << "the copy was given back";
  ASSERT_TRUE(sameAfterEviction());
  EXPECT_EQ(swapDouble.writes, writes + 1) << "only the block locked to write is written";
}

// Each change of a block that holds its copy; the document read back after
// every block left the pool is the plain copy.
TEST_F(SwapCopyTest, AChangedBlockNeverReadsItsOldCopy) {
  struct Case {
    const char *id;
    std::function<void(SwapCopyTest &, int block)> change;
  };
  const Case cases[] = {
      {"replace, same length",
       [](SwapCopyTest &t, int b) { t.replace(t.firstLineOf(b) + 7, 0, 4, "EDIT"); }},
      {"replace, longer",
       [](SwapCopyTest &t, int b) { t.replace(t.firstLineOf(b) + 1, 10, 0, "inserted text "); }},
      {"replace, shorter", [](SwapCopyTest &t, int b) { t.replace(t.firstLineOf(b), 0, 11, ""); }},
      {"replace in the last line, longer",
       [](SwapCopyTest &t, int b) {
         int32_t last = t.firstLineOf(b + 1) - 1;
         t.replace(last, (int)t.plain[(size_t)last].text.size(), 0, std::string(300, 'z'));
       }},
      {"edits at both ends of the block",
       [](SwapCopyTest &t, int b) {
         t.replace(t.firstLineOf(b + 1) - 1, 0, 1, "Z");
         t.replace(t.firstLineOf(b), 0, 1, "A");
         t.replace(t.firstLineOf(b) + 1, 0, 0, "grown ");
       }},
      {"edits in six places apart",
       [](SwapCopyTest &t, int b) {
         for (int k : {100, 0, 60, 20, 140, 40}) t.replace(t.firstLineOf(b) + k, 5, 5, "abcde");
       }},
      {"a patch fails: written whole instead",
       [](SwapCopyTest &t, int b) {
         t.replace(t.firstLineOf(b) + 6, 0, 4, "FAIL");
         int writes = swapDouble.writes;
         swapDouble.failAllPatches = true;
         t.evictAll();
         swapDouble.failAllPatches = false;
         EXPECT_EQ(swapDouble.writes, writes + 1);
       }},
      {"mark through a reader's record",
       [](SwapCopyTest &t, int b) {
         int32_t line = t.firstLineOf(b) + 2;
         LineIterator it;
         LineRecord *rec = LineIterBegin(t.doc, line, &it);
         ASSERT_NE(rec, nullptr);
         LineSetFlags(t.doc, rec, LINE_MARKED);
         t.plain[(size_t)line].flags |= LINE_MARKED;
       }},
      {"mark cleared and toggled",
       [](SwapCopyTest &t, int b) {
         int32_t line = t.firstLineOf(b) + 4;
         RowInfo ri;
         ASSERT_EQ(GetRows(t.doc, LineToRow(t.doc, line), 1, &ri, nullptr), 1);
         LineToggleFlags(t.doc, ri.record, LINE_MARKED);
         t.plain[(size_t)line].flags ^= LINE_MARKED;
       }},
      {"a save's marks",
       [](SwapCopyTest &t, int b) {
         // an edited line goes out and comes back with its copy, then the save
         t.replace(t.firstLineOf(b) + 5, 0, 1, "X");
         t.evictAll();
         t.readBlock(b);
         DocumentMarkSaved(t.doc);
         for (Line &l : t.plain)
           if (l.flags & LINE_MODIFIED)
             l.flags = (uint16_t)((l.flags & ~LINE_MODIFIED) | LINE_SAVED_CHANGE);
       }},
      {"a line deleted",
       [](SwapCopyTest &t, int b) {
         int32_t line = t.firstLineOf(b) + 9;
         ASSERT_EQ(DeleteLineAt(t.doc, LineToRow(t.doc, line)), 1);
         t.plain.erase(t.plain.begin() + line);
       }},
      {"a line inserted",
       [](SwapCopyTest &t, int b) {
         int32_t line = t.firstLineOf(b) + 9;
         const std::string text = "a new line";
         ASSERT_EQ(InsertLineAt(t.doc, LineToRow(t.doc, line), (const uint8_t *)text.data(),
                                (int)text.size(), LINE_END_LF),
                   1);
         t.plain.insert(t.plain.begin() + line, {text, LINE_END_LF | LINE_MODIFIED});
       }},
      {"the block split",
       [](SwapCopyTest &t, int b) {
         ASSERT_EQ(BlockSplit(t.doc, &t.doc->blocks[b], 4000), 1);
       }},
      {"merged with the next block",
       [](SwapCopyTest &t, int b) {
         t.readBlock(b + 1);
         t.readBlock(b);
         int before = t.doc->blocksUsed;
         t.doc->compactMark = (uint16_t)(t.doc->editCounter + 1);
         CompactBlocks(t.doc);
         ASSERT_LT(t.doc->blocksUsed, before);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    UndoHistoryFree(doc);
    for (Document &d : DocumentTable) {
      BlockTableFree(&d);
      InitDocument(&d);
    }
    plain.clear();
    open();
    ASSERT_TRUE(same());  // every block has been read back once
    int b = doc->blocksUsed / 2;
    readBlock(b);
    c.change(*this, b);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(same());
    ASSERT_TRUE(sameAfterEviction());
  }
}

// Undo and redo of edits in blocks that were read back with their copies:
// each state reads back after every block left the pool.
TEST_F(SwapCopyTest, UndoAndRedoOverBlocksWithCopies) {
  open();
  Plain start = plain;
  std::vector<int> edited = {1, doc->blocksUsed / 2, doc->blocksUsed - 2};
  for (int b : edited) {  // one step of six edits
    readBlock(b);
    doc->undoGrouping = b != edited[0];
    replace(firstLineOf(b) + 2, 0, 4, "undo");
    doc->undoGrouping = 1;
    replace(firstLineOf(b) + 3, 5, 0, "longer ");
  }
  doc->undoGrouping = 0;
  Plain changed = plain;
  ASSERT_TRUE(sameAfterEviction());
  for (int round = 0; round < 2; round++) {
    for (int b : edited) readBlock(b);
    Undo(doc);
    plain = start;
    std::vector<StoreTestLine> got = StoreTestLines(doc);
    ASSERT_EQ(got.size(), plain.size());
    for (size_t i = 0; i < got.size(); i++) ASSERT_EQ(got[i].text, plain[i].text) << i;
    evictAll();
    got = StoreTestLines(doc);
    for (size_t i = 0; i < got.size(); i++) ASSERT_EQ(got[i].text, plain[i].text) << i;
    for (int b : edited) readBlock(b);
    UndoUndo(doc);
    plain = changed;
    ASSERT_TRUE(sameAfterEviction()) << "round " << round;
  }
}

}  // namespace
