// Tests of row and line access: rows of folded lines, the ends of the text,
// iterators over a document larger than the pool, and line flags.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/rows.h"
#include "editor/store/undo.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

class RowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("rows").c_str());
    StoreTestUp(160);
    doc = &DocumentTable[0];
    ASSERT_TRUE(StoreTestOpen(doc));
    doc->foldWidth = 20;
  }
  void TearDown() override { StoreTestDown(); }
  void append(const std::string &s, uint16_t flags = LINE_END_CRLF) {
    ASSERT_TRUE(StoreTestAppend(doc, s, flags,
                                RowsOfLine(doc, (const uint8_t *)s.data(), (int)s.size())));
  }
  Document *doc = nullptr;
};

std::string rowText(const RowInfo &r) { return std::string((const char *)r.text, (size_t)r.length); }

// A line of three rows read from its second row, then the end of the text.
TEST_F(RowsTest, RowsOfAFoldedLineAndTheEnd) {
  append("first");
  append(std::string(20, 'a') + std::string(20, 'b') + "ccc", LINE_END_LF);  // rows 1..3
  append("last", LINE_END_NONE);
  ASSERT_EQ(doc->totalRows, 5u);
  RowInfo r[10];
  ASSERT_EQ(GetRows(doc, 2, 10, r, nullptr), 1);
  EXPECT_EQ(rowText(r[0]), std::string(20, 'b'));
  EXPECT_EQ(r[0].rowInLine, 1);
  EXPECT_EQ(r[0].endKind, 3);
  EXPECT_EQ(rowText(r[1]), "ccc");
  EXPECT_EQ(r[1].rowInLine, 2);
  EXPECT_EQ(r[1].endKind, LINE_END_LF);
  EXPECT_EQ(rowText(r[2]), "last");
  EXPECT_EQ(r[2].line, 2);
  EXPECT_EQ(r[2].endKind, LINE_END_NONE);
  for (int i = 3; i < 10; i++) EXPECT_EQ(r[i].text, nullptr) << i;

  EXPECT_EQ(GetRows(doc, 5, 1, r, nullptr), 0);  // just past the end
  EXPECT_EQ(GetRows(doc, 0, 0, r, nullptr), 0);
  EXPECT_EQ(RowToLine(doc, 3), 1);
  EXPECT_EQ(RowToLineStartRow(doc, 3), 1);
  EXPECT_EQ(RowToLine(doc, 5), -1);
  EXPECT_EQ(RowToLineStartRow(doc, 7), -1);
  EXPECT_EQ(LineToRow(doc, 2), 4);
  EXPECT_EQ(LineToRow(doc, 3), 5);   // the line count: the total rows
  EXPECT_EQ(LineToRow(doc, 4), -1);
}

// Rows across block boundaries come out in order, each block's first row
// where the block table says.
TEST_F(RowsTest, RowsAcrossBlocks) {
  for (int i = 0; i < 3000; i++) append("line " + std::to_string(i));
  ASSERT_GT(doc->blocksUsed, 1);
  int32_t boundary = doc->blocks[0].rows;
  RowInfo r[4];
  BlockDescriptor *first;
  ASSERT_EQ(GetRows(doc, boundary - 2, 4, r, &first), 1);
  EXPECT_EQ(first, &doc->blocks[0]);
  for (int i = 0; i < 4; i++) EXPECT_EQ(rowText(r[i]), "line " + std::to_string(boundary - 2 + i));
  EXPECT_EQ(LineToRow(doc, boundary), boundary);
}

// Iterators walk every line once, in order, while other code locks blocks
// of another document between the steps (so the walked block is evicted).
TEST_F(RowsTest, IteratorsSurviveEviction) {
  for (int i = 0; i < 6000; i++) append("line " + std::to_string(i));
  Document *other = &DocumentTable[1];
  ASSERT_TRUE(StoreTestOpen(other, "b.txt"));
  for (int i = 0; i < 3000; i++) ASSERT_TRUE(StoreTestAppend(other, std::string(40, 'o')));
  ASSERT_GT(doc->blocksUsed + other->blocksUsed, TextPoolState.slotCount);
  auto churn = [&](int i) {
    for (int k = 0; k < other->blocksUsed; k += 1 + i % 3) BlockLock(other, &other->blocks[k]);
  };

  LineIterator it;
  int n = 0;
  for (LineRecord *rec = LineIterBegin(doc, 0, &it); rec; rec = LineIterNext(&it), n++) {
    ASSERT_EQ(std::string((const char *)RecText(rec), RecLength(rec)), "line " + std::to_string(n));
    if (n % 97 == 0) churn(n);
  }
  EXPECT_EQ(n, 6000);

  n = 5999;
  for (LineRecord *rec = LineIterBeginBack(doc, 5999, &it); rec; rec = LineIterPrev(&it), n--) {
    ASSERT_EQ(std::string((const char *)RecText(rec), RecLength(rec)), "line " + std::to_string(n));
    if (n % 89 == 0) churn(n);
  }
  EXPECT_EQ(n, -1);
  EXPECT_EQ(LineIterBegin(doc, 6000, &it), nullptr);
  EXPECT_EQ(LineIterBeginBack(doc, -1, &it), nullptr);
}

// Every lookup agrees with a plain walk of the blocks.  Checked after each
// step, every lookup is made once and so fills the block index and the
// signposts of the blocks it visits; the next edit must leave them true.
::testing::AssertionResult lookupsMatchWalk(Document *doc) {
  if (!BlockTableCheck(doc, __LINE__)) return ::testing::AssertionFailure() << "table check";
  std::vector<StoreTestLine> lines = StoreTestLines(doc);
  if (DocLineCount(doc) != (int32_t)lines.size())
    return ::testing::AssertionFailure() << "line count " << DocLineCount(doc);
  int32_t row = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    int32_t line = (int32_t)i, last = row + lines[i].rows - 1;
    RowInfo ri;
    if (LineToRow(doc, line) != row || RowToLine(doc, row) != line ||
        RowToLineStartRow(doc, last) != row || !GetRows(doc, last, 1, &ri, nullptr) ||
        ri.line != line || ri.rowInLine != lines[i].rows - 1 ||
        std::string((const char *)RecText(ri.record), RecLength(ri.record)) != lines[i].text)
      return ::testing::AssertionFailure() << "line " << i << " at row " << row;
    row += lines[i].rows;
  }
  if (LineToRow(doc, (int32_t)lines.size()) != row || (uint32_t)row != doc->totalRows)
    return ::testing::AssertionFailure() << "the end at row " << row;
  LineIterator it;
  int32_t n = (int32_t)lines.size() - 1;
  for (LineRecord *r = LineIterBeginBack(doc, n, &it); r; r = LineIterPrev(&it), n--)
    if (n < 0 || std::string((const char *)RecText(r), RecLength(r)) != lines[(size_t)n].text)
      return ::testing::AssertionFailure() << "backward walk at line " << n;
  if (n != -1) return ::testing::AssertionFailure() << "backward walk ended at " << n;
  return ::testing::AssertionSuccess();
}

// Edits that change a block's rows, bytes and records, at block edges, that
// split, empty and merge blocks, undo, redo and refolding, on a document
// larger than the pool: the lookups after each agree with a walk.
TEST_F(RowsTest, LookupsFollowEveryEdit) {
  for (int i = 0; i < 6000; i++) append("L" + std::to_string(i) + std::string(9 + i * 7 % 40, 'x'));
  ASSERT_GT(doc->blocksUsed, TextPoolState.slotCount);
  // The first line of block b and the first row of a line, by a walk.
  auto firstLine = [&](int b) {
    int32_t n = 0;
    for (int i = 0; i < b; i++) n += doc->blocks[i].records;
    return n;
  };
  auto rowOf = [&](int32_t line) {
    std::vector<StoreTestLine> lines = StoreTestLines(doc);
    int32_t row = 0;
    for (int32_t i = 0; i < line; i++) row += lines[(size_t)i].rows;
    return row;
  };
  auto lineLength = [&](int32_t line) { return (int)StoreTestLines(doc)[(size_t)line].text.size(); };
  const std::string wide(30, 'g');
  struct Step {
    const char *what;
    std::function<bool()> edit;
  };
  const Step steps[] = {
      {"a line gains rows early in a block",
       [&] { return ReplaceInLine(doc, rowOf(5), 0, 0, (const uint8_t *)wide.data(), 30, -1); }},
      {"a tab in place of a letter: same bytes, more rows",
       [&] {
         int32_t line = firstLine(1) + 3;
         while (lineLength(line) != 19) line++;
         return ReplaceInLine(doc, rowOf(line), 2, 1, (const uint8_t *)"	", 1, -1);
       }},
      {"the last line of a block loses bytes and rows",
       [&] {
         int32_t line = firstLine(2) - 1;
         return ReplaceInLine(doc, rowOf(line), 1, lineLength(line) - 1, nullptr, 0, -1);
       }},
      {"a line before a block's first line",
       [&] { return InsertLineAt(doc, rowOf(firstLine(2)), (const uint8_t *)"new", 3, 0); }},
      {"a line before a block's last line",
       [&] { return InsertLineAt(doc, rowOf(firstLine(3) - 1), (const uint8_t *)wide.data(), 30, 0); }},
      {"a block's last line deleted", [&] { return DeleteLineAt(doc, rowOf(firstLine(4) - 1)); }},
      {"a block emptied and removed",
       [&] {
         int used = doc->blocksUsed, records = doc->blocks[4].records;
         for (int k = 0; k < records; k++)
           if (!DeleteLineAt(doc, rowOf(firstLine(4)))) return false;
         return doc->blocksUsed == used - 1;
       }},
      {"a block split by long lines",
       [&] {
         int used = doc->blocksUsed;
         const std::string longLine(3000, 's');
         for (int k = 0; k < 6 && doc->blocksUsed == used; k++)
           if (!InsertLineAt(doc, rowOf(firstLine(1) + 7), (const uint8_t *)longLine.data(), 3000, 0))
             return false;
         return doc->blocksUsed > used;
       }},
      {"a line split, and lines joined across a block edge",
       [&] {
         return SplitLineAt(doc, firstLine(2), 3, 0) && JoinLineWithNext(doc, firstLine(3) - 1);
       }},
      {"compaction merges blocks",
       [&] {
         int used = doc->blocksUsed;
         CompactBlocks(doc);
         return doc->blocksUsed < used;
       }},
      {"every step undone",
       [&] {
         if (!CanUndo(doc)) return false;
         while (CanUndo(doc)) Undo(doc);
         return true;
       }},
      {"every step redone",
       [&] {
         if (!CanRedo(doc)) return false;
         while (CanRedo(doc)) UndoUndo(doc);
         return true;
       }},
      {"refolded at another width",
       [&] {
         doc->foldWidth = 13;
         RefoldDocument(doc);
         return true;
       }},
  };
  ASSERT_TRUE(lookupsMatchWalk(doc));
  for (const Step &s : steps) {
    ASSERT_TRUE(s.edit()) << s.what;
    ASSERT_TRUE(lookupsMatchWalk(doc)) << s.what;
  }
}

// Flags: the line end never changes; the mark counts only real changes,
// except a toggle, which always counts.
TEST_F(RowsTest, LineFlags) {
  append("x", LINE_END_LF);
  LineIterator it;
  LineRecord *rec = LineIterBegin(doc, 0, &it);
  ASSERT_NE(rec, nullptr);
  doc->markChangeCounter = 0;
  LineSetFlags(doc, rec, LINE_MARKED | LINE_END_MASK);
  EXPECT_EQ(RecFlags(rec), LINE_MARKED | LINE_END_LF);
  EXPECT_EQ(doc->markChangeCounter, 1);
  LineSetFlags(doc, rec, LINE_MARKED);  // already marked
  EXPECT_EQ(doc->markChangeCounter, 1);
  LineClearFlags(doc, rec, LINE_MARKED | LINE_END_MASK);
  EXPECT_EQ(RecFlags(rec), LINE_END_LF);
  EXPECT_EQ(doc->markChangeCounter, 2);
  LineClearFlags(doc, rec, LINE_MARKED);  // not marked
  EXPECT_EQ(doc->markChangeCounter, 2);
  LineToggleFlags(doc, rec, LINE_MARKED | LINE_IN_COMMENT | 2);
  EXPECT_EQ(RecFlags(rec), LINE_MARKED | LINE_IN_COMMENT | LINE_END_LF);
  LineToggleFlags(doc, rec, LINE_MARKED);
  EXPECT_EQ(doc->markChangeCounter, 4);
  EXPECT_EQ(RecFlags(rec), LINE_IN_COMMENT | LINE_END_LF);
}

}  // namespace
