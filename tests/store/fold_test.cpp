// Tests of row breaking: the line-break rules on small fixed cases, the two
// modes agreeing over random text, widths and rules, and refolding.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/rows.h"
#include "tests/store/foldcheck.h"
#include "tests/support/storetest.h"

namespace {

const char TOP_SET[] = "、。，．？！）〕］｝〉》」』】､｡,.?!)]}｣ﾞﾟ";
const char BOTTOM_SET[] = "（〔［｛〈《「『【([{｢";

struct FoldDoc {
  Document doc{};
  FoldDoc() {
    doc.foldWidth = 10;
    doc.tabWidth = 8;
    doc.fixedCells = 1;
    doc.cellWidth = 8;
    doc.cntTopKinsoku = 1;
    doc.cntBottomKinsoku = 1;
  }
};

class FoldTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SetKinsokuChars(TOP_SET, BOTTOM_SET), 1); }
  void TearDown() override {
    FreeKinsokuChars();
    FoldTextWidth = nullptr;
  }
};

int rowsOf(Document *d, const std::string &s) {
  return RowsOfLine(d, (const uint8_t *)s.data(), (int)s.size());
}
int firstOf(Document *d, const std::string &s) {
  return FirstRowLength(d, (const uint8_t *)s.data(), (int)s.size());
}

// The rules' own cases, at fold width 10 with fixed cells.
TEST_F(FoldTest, KinsokuCases) {
  enum { NONE = 0, TOP = 1, BOTTOM = 2, WRAP = 4, RETURN = 8 };
  static const struct {
    const char *id;
    int rules;
    const char *text;
    int rows;   // RowsOfLine
    int first;  // FirstRowLength
  } cases[] = {
      {"25 columns, 3 rows", NONE, "aaaaaaaaaabbbbbbbbbbccccc", 3, 10},
      {"exactly full: the line end takes a row", NONE, "aaaaaaaaaa", 2, 10},
      {"exactly full, line end may hang", RETURN, "aaaaaaaaaa", 1, 10},
      {"short text fits", NONE, "abc", 1, 3},
      {"full stop hangs at the row end", TOP, "あいうえお。かき", 2, 12},
      {"full stop starts the row without the rule", NONE, "あいうえお。かき", 2, 10},
      {"only cntTopKinsoku characters hang", TOP, "あいうえお。。かき", 2, 12},
      {"opening bracket moves to the next row", BOTTOM, "あいうえ「かきく", 2, 8},
      {"bracket stays without the rule", NONE, "あいうえ「かきく", 2, 10},
      {"word moves behind the blank", WRAP, "abcdef ghijklmn", 2, 7},
      {"blank before the half-row point: word cut", WRAP, "abcd efghijklmn", 2, 10},
      {"bracket before a word goes with it", WRAP | BOTTOM, "abcdef (hijklmn", 2, 7},
      {"double-byte character never split", NONE, "aあいうえおか", 2, 9},
      {"tab at the row end moves whole", NONE, "abcdefgh\tx", 2, 8},
      {"tab inside the row", NONE, "ab\tc", 1, 4},
      {"escape pair counts 2 columns", NONE, "abcdefghi\xff\x80z", 2, 9},
  };
  for (const auto &c : cases) {
    FoldDoc f;
    f.doc.topKinsoku = (c.rules & TOP) != 0;
    f.doc.bottomKinsoku = (c.rules & BOTTOM) != 0;
    f.doc.wordWrap = (c.rules & WRAP) != 0;
    f.doc.returnKinsoku = (c.rules & RETURN) != 0;
    EXPECT_EQ(rowsOf(&f.doc, c.text), c.rows) << c.id;
    EXPECT_EQ(firstOf(&f.doc, c.text), c.first) << c.id;
    std::string why = FoldCheckLine(&f.doc, (const uint8_t *)c.text, (int)strlen(c.text));
    EXPECT_EQ(why, "") << c.id;
  }
}

// A row always takes a character, even when nothing fits: a glyph wider
// than the row, or a bottom zone that covers the whole row.
TEST_F(FoldTest, EveryRowTakesACharacter) {
  FoldDoc wide;
  wide.doc.fixedCells = 0;
  memset(FoldCheckWidths, 200, sizeof FoldCheckWidths);  // each byte wider than 10 cells
  FoldTextWidth = FoldCheckWidth;
  EXPECT_EQ(rowsOf(&wide.doc, "abc"), 3);
  EXPECT_EQ(firstOf(&wide.doc, "abc"), 1);
  EXPECT_EQ(firstOf(&wide.doc, "あい"), 2);  // the whole character, never half
  FoldTextWidth = nullptr;

  FoldDoc zone;
  zone.doc.foldWidth = 4;
  zone.doc.bottomKinsoku = 1;
  zone.doc.cntBottomKinsoku = 3;  // the zone starts at column 0
  EXPECT_EQ(firstOf(&zone.doc, "(((((((("), 4);
  EXPECT_EQ(FoldCheckLine(&zone.doc, (const uint8_t *)"((((((((", 8), "");

  FoldDoc hang;
  hang.doc.topKinsoku = 1;
  hang.doc.cntTopKinsoku = 3;
  std::string stops;
  for (int i = 0; i < 12; i++) stops += "。";
  EXPECT_EQ(FoldCheckLine(&hang.doc, (const uint8_t *)stops.data(), (int)stops.size()), "");
  EXPECT_EQ(firstOf(&hang.doc, stops), 16);  // 10 columns and three hanging
}

// Random text, fold widths, rules and glyph widths: the two modes agree.
TEST_F(FoldTest, ModesAgreeOnRandomText) {
  static const char *pieces[] = {"a", "Z", "9", " ", "\t", "(", ")", ".", "あ", "漢", "。",
                                 "、", "「", "」", "（", "\xff\x80", "\xff\xfd", "ｱ", "ﾞ"};
  std::mt19937 rng(20261218);
  for (int iter = 0; iter < 4000; iter++) {
    FoldDoc f;
    f.doc.foldWidth = (uint16_t)(iter % 10 == 0 ? 1 + rng() % 19 : 20 + rng() % 235);
    f.doc.tabWidth = (uint8_t)(4 + rng() % 5);
    f.doc.fixedCells = rng() % 3 != 0;
    f.doc.cellWidth = (uint8_t)(rng() % 17);
    f.doc.topKinsoku = rng() & 1;
    f.doc.cntTopKinsoku = (uint8_t)(rng() % 4);
    f.doc.bottomKinsoku = rng() & 1;
    f.doc.cntBottomKinsoku = (uint8_t)(rng() % 4);
    f.doc.wordWrap = rng() & 1;
    f.doc.returnKinsoku = rng() & 1;
    for (auto &w : FoldCheckWidths) w = (uint8_t)(rng() % 4 == 0 ? rng() % 255 : rng() % 20);
    FoldTextWidth = rng() % 5 ? FoldCheckWidth : nullptr;
    std::string s;
    int n = (int)(rng() % 600);
    while ((int)s.size() < n) s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    std::string why = FoldCheckLine(&f.doc, (const uint8_t *)s.data(), (int)s.size());
    ASSERT_EQ(why, "") << "iteration " << iter << " width " << f.doc.foldWidth;
  }
}

// Lines without tabs under fixed cells and no rules, where counting takes
// its short way: it agrees with stepping row by row, at every fold width
// from one column, with double-byte characters and escape pairs crossing
// the row ends.
TEST_F(FoldTest, PlainRowsAgreeWithSteppedRows) {
  static const char *pieces[] = {"a", "Z", " ", "(", "あ", "漢", "。", "\xff\x80", "ｱ"};
  std::mt19937 rng(20261219);
  for (int iter = 0; iter < 4000; iter++) {
    FoldDoc f;
    f.doc.foldWidth = (uint16_t)(iter % 4 == 0 ? 1 + rng() % 5 : 6 + rng() % 250);
    f.doc.fixedCells = 1;
    f.doc.returnKinsoku = rng() & 1;
    std::string s;
    int n = (int)(rng() % 1200);
    while ((int)s.size() < n) s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    if (rng() % 8 == 0 && !s.empty()) s.back() = (char)0x88;  // a lone lead byte at the end
    std::string why = FoldCheckLine(&f.doc, (const uint8_t *)s.data(), (int)s.size());
    ASSERT_EQ(why, "") << "iteration " << iter << " width " << f.doc.foldWidth;
  }
}

// Refolding after a width change gives every line the rows it now takes,
// and GetRows cuts them the same way.
TEST_F(FoldTest, RefoldDocument) {
  StoreTestUp(160);
  Document *doc = &DocumentTable[0];
  ASSERT_TRUE(StoreTestOpen(doc));
  doc->foldWidth = 80;
  std::string longLine(190, 'x');
  for (int i = 0; i < 300; i++)
    ASSERT_TRUE(StoreTestAppend(doc, i % 3 ? "short" : longLine, 0,
                                i % 3 ? 1 : RowsOfLine(doc, (const uint8_t *)longLine.data(), 190)));
  EXPECT_EQ(doc->totalRows, 100u * 3 + 200u);
  doc->selectionState = 1;
  doc->foldWidth = 20;
  RefoldDocument(doc);
  EXPECT_EQ(doc->totalRows, 100u * 10 + 200u);
  EXPECT_EQ(doc->selectionState, 0);
  EXPECT_EQ(BlockTableCheck(doc, __LINE__), 1);
  RowInfo r[11];
  ASSERT_EQ(GetRows(doc, 0, 11, r, nullptr), 1);
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(r[i].length, i < 9 ? 20 : 10);
    EXPECT_EQ(r[i].rowInLine, i);
    EXPECT_EQ(r[i].endKind, i < 9 ? 3 : 0);
  }
  EXPECT_EQ(r[10].line, 1);
  StoreTestDown();
}

}  // namespace
