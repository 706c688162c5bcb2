// Tests of the swap copies a block keeps: a block read back from the swap
// file and not changed since goes back to its copy when evicted, nothing
// written; every change gives the copy up, so a stale copy is never read.
// Each case changes a block that holds its copy (an edit, a mark through a
// reader's record, a save's marks, a split, a merge, undo and redo), then
// every block leaves the pool and the document reads back as a plain copy
// of its text says.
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
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("swapcopy").c_str());
    StoreTestUp(160);  // 10 pool buffers
    doc = &DocumentTable[0];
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
    evictAll();
  }

  // Every buffer out of the pool, as a long walk elsewhere would leave it.
  void evictAll() {
    for (int k = 0; k < TextPoolState.slotCount; k++) {
      int s = PoolEvictOldest();
      if (s < 0) break;
      PoolBufferFree(s);
    }
    for (int s = 0; s < TextPoolState.slotCount; s++) ASSERT_EQ(TextPoolState.slots[s], nullptr);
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

  // The document reads as the plain copy: texts and flags; the checks hold.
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

  Document *doc = nullptr;
  Plain plain;
};

// Reading the whole document again and again writes nothing and frees
// nothing: each block goes back to the copy it was read from.  The first
// change of a block gives its copy up, and only that block is written again.
TEST_F(SwapCopyTest, ReadingBackWritesNothing) {
  open();
  int writes = swapDouble.writes, blocks = doc->blocksUsed;
  EXPECT_EQ(writes, blocks);
  for (int round = 0; round < 3; round++) ASSERT_TRUE(same());
  EXPECT_EQ(swapDouble.writes, writes);
  EXPECT_EQ(swapDouble.frees, 0);
  EXPECT_EQ((int)swapDouble.slots.size(), blocks) << "one slot a block";

  int b = blocks / 2;
  readBlock(b);
  int copy = PoolSwapCopy(doc->blocks[b].slot & BLOCK_SLOT_MASK);
  replace(firstLineOf(b) + 3, 5, 5, "LINE!");
  EXPECT_EQ(PoolSwapCopy(doc->blocks[b].slot & BLOCK_SLOT_MASK), -1);
  EXPECT_EQ(swapDouble.slots.count(copy), 0u) << "the stale copy was given back";
  ASSERT_TRUE(sameAfterEviction());
  EXPECT_EQ(swapDouble.writes, writes + 1) << "only the changed block is written";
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
    for (Document &d : DocumentTable) BlockTableFree(&d);
    UndoHistoryFree(doc);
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
