// Tests of row and line access: rows of folded lines, the ends of the text,
// iterators over a document larger than the pool, and line flags.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/rows.h"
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
