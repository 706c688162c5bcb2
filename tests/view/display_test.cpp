// Tests of the window-free half of painting: a row's cells (tabs, control
// characters, escaped bytes, full-width spaces, headings), the keyword carry
// over a folded line, line-number texts, the horizontal scroll's cut, the
// selected part of a row, tab groups and the marks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/search/keyword.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/selection.h"
#include "editor/view/color.h"
#include "editor/view/display.h"
#include "tests/support/testutil.h"

// Equality for the selection checks.
static bool operator==(const RowSelection &a, const RowSelection &b) {
  return a.start == b.start && a.end == b.end && a.throughEnd == b.throughEnd && a.none == b.none;
}

namespace {

// One character per cell: '.' text, 'c' control, 'e' escaped, 'm' comment,
// 's' string, 'z' full-width space, '0'-'5' keyword group, 'A'-'E' heading,
// a tab's first cell as its width; upper half cells as '+'.
std::string show(const CellAttribute *cells, int n) {
  std::string s;
  for (int i = 0; i < n; i++) {
    unsigned a = cells[i];
    if (a & CELL_SECOND) {
      s += '+';
      continue;
    }
    if (a >= 1 && a <= 8) s += (char)('0' + a);
    else if (a == CELL_TEXT) s += '.';
    else if (a == CELL_CONTROL) s += 'c';
    else if (a == CELL_ESCAPED) s += 'e';
    else if (a == CELL_COMMENT) s += 'm';
    else if (a == CELL_STRING) s += 's';
    else if (a == CELL_ZEN_SPACE) s += 'z';
    else if (a >= 60 && a <= 65) s += (char)('0' + a - 60);
    else if (a >= 70 && a <= 74) s += (char)('A' + a - 70);
    else s += '?';
  }
  return s;
}

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc = Document();
    doc.tabWidth = 8;
    doc.fixedCells = 1;
    doc.language = 0;
    doc.cellWidth = 8;
    doc.charHeight = 16;
    doc.rowHeight = 16;
    for (int i = 0; i < DOC_CAPTIONS; i++) {
      caption[i][0] = 0;
      doc.captions[i] = caption[i];
    }
    RowPaintReset();
  }
  void TearDown() override { FreeKeywordFiles(); }

  // Classifies a row (look: bytes of the line after it) and gives its
  // display text and cells; c receives the row's cell count.
  std::string classify(const std::string &row, const std::string &look = "", int first = 1,
                       unsigned flags = 0) {
    std::string all = row + look;
    c = ClassifyRow(&doc, (const uint8_t *)all.data(), (int)row.size(), (int)all.size(), text,
                    cells, first, flags);
    shown.assign((const char *)text, (size_t)c);
    return show(cells, c);
  }
  void loadKeywords(const std::string &body) {
    std::string path = TestTempDir("display") + "/k.txt";
    WriteWholeFile(path, body);
    ASSERT_EQ(1, LoadKeywordFile(0, path.c_str()));
    doc.keywordSet = 0;
    doc.colorKeywords = 1;
    doc.language = 3;  // plain text: keywords only
  }

  Document doc;
  char caption[DOC_CAPTIONS][DOC_CAPTION_SIZE];
  uint8_t text[ROW_CELLS_MAX + 1];
  CellAttribute cells[ROW_CELLS_MAX + 1];
  int c = 0;
  std::string shown;
};

// The cells of each kind of byte: tabs spread to the next stop (arrow class
// only with PrintTab), control characters as letters, escaped bytes as hex
// digits, double-byte characters over two cells.
TEST_F(DisplayTest, CellsOfEachByte) {
  static const struct {
    const char *id;
    const char *row;
    int showTabs, zen, fixed, tab;
    const char *cells;
    const char *text;
  } cases[] = {
      {"ascii", "ab c", 0, 0, 1, 8, "....", "ab c"},
      {"tab at 0", "\tx", 1, 0, 1, 8, "8+++++++.", "        x"},
      {"tab at 3", "abc\tx", 1, 0, 1, 8, "...5++++.", "abc     x"},
      {"tab stop 4", "a\tb", 1, 0, 1, 4, ".3++.", "a   b"},
      {"tab not shown", "a\tb", 0, 0, 1, 4, "..++.", "a   b"},
      {"control", "a\x01\x1b", 0, 0, 1, 8, ".cc", "aA["},
      {"escaped 1B", "\xff\x1bz", 0, 0, 1, 8, "e+.", "1Bz"},
      {"escaped 80", "\xff\x80", 0, 0, 1, 8, "e+", "80"},
      {"kanji", "\x88\x9f" "a", 0, 0, 1, 8, ".+.", "\x88\x9f" "a"},
      {"kana and 7F", "\xb1\x7f", 0, 0, 1, 8, "..", "\xb1\x7f"},
      {"zen space shown", "\x81\x40", 0, 1, 1, 8, "z+", "\x81\xa0"},
      {"zen space off", "\x81\x40", 0, 0, 1, 8, ".+", "\x81\x40"},
      {"zen space proportional", "\x81\x40", 0, 1, 0, 8, ".+", "\x81\x40"},
  };
  for (const auto &t : cases) {
    SCOPED_TRACE(t.id);
    doc.showTabs = (uint8_t)t.showTabs;
    doc.showZenSpace = (uint8_t)t.zen;
    doc.fixedCells = (uint8_t)t.fixed;
    doc.tabWidth = (uint8_t)t.tab;
    EXPECT_EQ(t.cells, classify(t.row));
    EXPECT_EQ(t.text, shown);
    EXPECT_EQ(CELL_TEXT, cells[c] & CELL_CLASS);  // readable past the row
  }
}

// A row that would spread past the buffers (tabs in a proportional font) is
// cut instead of written past them.
TEST_F(DisplayTest, OverlongRowIsCut) {
  doc.fixedCells = 0;
  std::string row(4000, '\t');
  classify(row);
  EXPECT_LT(c, ROW_CELLS_MAX);
  EXPECT_EQ(0, c % 8);
  doc.fixedCells = 1;
  classify(std::string(200, '\t'));
  EXPECT_LT(c, ROW_CELLS_FIXED);
}

// A keyword folded over two rows is coloured on both: the first row looks
// ahead into the line, the second takes the carry.  A word that only ends in
// a keyword's letters is not coloured on its second row.
TEST_F(DisplayTest, KeywordCarryOverFold) {
  loadKeywords("return\nurn\n");
  EXPECT_EQ("..000", classify("a ret", "urn x"));
  EXPECT_EQ(3, PaintRow.carryCount);
  EXPECT_EQ("000..", classify("urn x", "", 0));
  EXPECT_EQ(1, PaintRow.wordContinues);  // the row ended inside the word "x"

  RowPaintReset();
  EXPECT_EQ("...", classify("xre", "turn"));
  EXPECT_EQ(1, PaintRow.wordContinues);
  EXPECT_EQ("......", classify("turn a", "", 0));
  // "urn" alone on the next row of a line that broke after a blank is one.
  RowPaintReset();
  classify("xx ", "urn");
  EXPECT_EQ(3, PaintRow.carryCount);  // the look-ahead's own keyword
  EXPECT_EQ(0, PaintRow.wordContinues);
  EXPECT_EQ("000", classify("urn", "", 0));
  // A line's first row starts afresh even when a word was left open.
  classify("xre", "turn");
  EXPECT_EQ(1, PaintRow.wordContinues);
  EXPECT_EQ("000", classify("urn", "", 1));
}

// Headings by the five prefixes, the first matching level winning; leading
// blanks and full-width spaces count only with IgnoreSpCaption; only a line's
// first row is a heading.
TEST_F(DisplayTest, Headings) {
  std::strcpy(caption[0], "#");
  std::strcpy(caption[2], "##");
  std::strcpy(caption[4], "\x81\x9f");  // a black diamond
  const uint8_t *t = (const uint8_t *)"## x";
  EXPECT_EQ(0, GetHeadingLevel(&doc, t, 4));  // "#" is tried first
  EXPECT_EQ(4, GetHeadingLevel(&doc, (const uint8_t *)"\x81\x9f" "a", 3));
  EXPECT_EQ(-1, GetHeadingLevel(&doc, (const uint8_t *)"x#", 2));
  EXPECT_EQ(-1, GetHeadingLevel(&doc, (const uint8_t *)"#", 0));  // longer than the text
  const uint8_t *spaced = (const uint8_t *)" \t\x81\x40#a";
  EXPECT_EQ(-1, GetHeadingLevel(&doc, spaced, 6));
  doc.ignoreSpCaption = 1;
  EXPECT_EQ(0, GetHeadingLevel(&doc, spaced, 6));

  doc.showCaptions = 1;
  EXPECT_EQ("AAA", classify("#ab"));
  EXPECT_EQ("...", classify("#ab", "", 0));
  EXPECT_EQ("A+A", classify("\x81\x40#"));  // the second half keeps its bit
  doc.showCaptions = 0;
  EXPECT_EQ("...", classify("#ab"));
}

// Line numbers: page marks with PrintPage, display rows with LineScr, else
// the line on its first row and blanks on the others.
TEST_F(DisplayTest, LineNumberTexts) {
  char out[LINE_NUMBER_CHARS + 1];
  doc.showPageBreaks = 1;
  doc.pageLines = 60;
  LineNumberText(&doc, 120, 7, 0, out);
  EXPECT_STREQ("3====", out);
  LineNumberText(&doc, 121, 7, 1, out);
  EXPECT_STREQ("    2", out);
  LineNumberText(&doc, 60 * 11, 7, 1, out);
  EXPECT_STREQ("12===", out);
  doc.showPageBreaks = 0;
  doc.scrollByLines = 1;
  LineNumberText(&doc, 9, 3, 2, out);
  EXPECT_STREQ("   10", out);
  doc.scrollByLines = 0;
  LineNumberText(&doc, 9, 3, 0, out);
  EXPECT_STREQ("    4", out);
  LineNumberText(&doc, 9, 3, 1, out);
  EXPECT_STREQ("     ", out);
  FormatNumber5(1234567, out);
  EXPECT_STREQ("34567", out);
}

// The horizontal scroll in fixed cells: a double-byte character cut in two
// shows a blank; a row shorter than the scroll shows nothing.
TEST_F(DisplayTest, HorizontalShift) {
  classify("a\x88\x9f" "b");
  int n = ShiftRowCells(text, cells, c, 2);
  ASSERT_EQ(2, n);
  EXPECT_EQ(' ', text[0]);
  EXPECT_EQ(CELL_TEXT, cells[0]);
  EXPECT_EQ('b', text[1]);
  EXPECT_EQ(CELL_TEXT, cells[n] & CELL_CLASS);
  classify("ab");
  EXPECT_EQ(-1, ShiftRowCells(text, cells, c, 3));
  EXPECT_EQ(0, ShiftRowCells(text, cells, 2, 2));
  EXPECT_EQ(2, ShiftRowCells(text, cells, 2, 0));
}

// The selected cells of a row for stream, line and box selections, either
// end first; box ends move off second halves.
TEST_F(DisplayTest, SelectionSpans) {
  classify("ab\x88\x9f" "cd");  // ".. .+ .."
  RowSelection s;
  SelectionEnds stream = {SEL_STREAM, 5, 3, 7, 1};
  RowSelectionSpan(&stream, 4, 0, cells, c, &s);
  EXPECT_TRUE(s.none);
  RowSelectionSpan(&stream, 5, 0, cells, c, &s);
  EXPECT_EQ((RowSelection{3, 6, 1, 0}), s);
  RowSelectionSpan(&stream, 6, 0, cells, c, &s);
  EXPECT_EQ((RowSelection{0, 6, 1, 0}), s);
  RowSelectionSpan(&stream, 7, 0, cells, c, &s);
  EXPECT_EQ((RowSelection{0, 1, 0, 0}), s);
  SelectionEnds back = {SEL_LINE_EXTEND, 7, 1, 5, 3};  // cursor first
  RowSelectionSpan(&back, 5, 0, cells, c, &s);
  EXPECT_EQ((RowSelection{3, 6, 1, 0}), s);
  SelectionEnds one = {SEL_STREAM_EXTEND, 2, 5, 2, 1};
  RowSelectionSpan(&one, 2, 0, cells, c, &s);
  EXPECT_EQ((RowSelection{1, 5, 0, 0}), s);
  SelectionEnds empty = {SEL_STREAM, 2, 4, 2, 4};
  RowSelectionSpan(&empty, 2, 0, cells, c, &s);
  EXPECT_TRUE(s.none);
  SelectionEnds past = {SEL_STREAM, 2, 40, 3, 0};  // an end past the row is held to it
  RowSelectionSpan(&past, 2, 0, cells, c, &s);
  EXPECT_EQ((RowSelection{6, 6, 1, 0}), s);

  SelectionEnds box = {SEL_BOX, 3, 9, 1, 3};  // columns 3..9 over rows 1..3
  RowSelectionSpan(&box, 2, 0, cells, c, &s);
  EXPECT_EQ((RowSelection{4, 6, 0, 0}), s);  // start off the second half
  RowSelectionSpan(&box, 2, 1, cells, c, &s);
  EXPECT_TRUE(s.none);  // continuation rows are not part of a box
  RowSelectionSpan(&box, 4, 0, cells, c, &s);
  EXPECT_TRUE(s.none);
  SelectionEnds boxEnd = {SEL_BOX_EXTEND, 1, 0, 1, 3};
  RowSelectionSpan(&boxEnd, 1, 0, cells, c, &s);
  EXPECT_EQ((RowSelection{0, 2, 0, 0}), s);  // end off the second half
}

// Runs end where the class changes or a tab starts; whole tabs of one width
// go in one copy of up to 8 with fixed cells and stops 4 or 8.
TEST_F(DisplayTest, RunsAndTabGroups) {
  doc.showTabs = 1;
  classify("ab\x01\x88\x9f\t\t\tx");
  // ".. c .+ 3++ 8+++++++ 8+++++++ ."
  EXPECT_EQ(2, ClassRunEnd(cells, 0, c));
  EXPECT_EQ(3, ClassRunEnd(cells, 2, c));
  EXPECT_EQ(5, ClassRunEnd(cells, 3, c));
  TabGroup g;
  TabGroupAt(&doc, cells, 5, c, &g);
  EXPECT_EQ(1, g.tabs);  // a short tab alone
  EXPECT_EQ(3, g.cells);
  EXPECT_EQ(0, g.stripRow);
  TabGroupAt(&doc, cells, 8, c, &g);
  EXPECT_EQ(2, g.tabs);
  EXPECT_EQ(16, g.cells);

  classify(std::string(10, '\t'));
  TabGroupAt(&doc, cells, 0, c, &g);
  EXPECT_EQ(8, g.tabs);
  doc.tabWidth = 6;
  classify("\t\t");
  TabGroupAt(&doc, cells, 0, c, &g);
  EXPECT_EQ(1, g.tabs);
  EXPECT_EQ(2, g.stripRow);  // the rows of stop 4: an arrow at its fifth cell too
  doc.tabWidth = 8;
  doc.fixedCells = 0;
  classify("\t\t");
  TabGroupAt(&doc, cells, 0, c, &g);
  EXPECT_EQ(1, g.tabs);
}

// Colours by class; a class outside the table answers 0 with text colours.
TEST_F(DisplayTest, ClassColorTable) {
  static const struct { int cls, fore, back, bold, known; } cases[] = {
      {CELL_TEXT, COLOR_TEXT, COLOR_TEXT_BACK, 0, 1},
      {CELL_END, COLOR_TEXT, COLOR_TEXT_BACK, 0, 1},
      {CELL_ESCAPED, COLOR_CONTROL, COLOR_TEXT_BACK, 0, 1},
      {CELL_COMMENT, COLOR_COMMENT, COLOR_COMMENT_BACK, 1, 1},
      {CELL_ZEN_SPACE, COLOR_ZEN_SPACE, COLOR_ZEN_SPACE_BACK, 0, 1},
      {65, COLOR_WORD6, COLOR_WORD6_BACK, 1, 1},
      {72, COLOR_CAPTION3, COLOR_CAPTION3_BACK, 1, 1},
      {66, COLOR_TEXT, COLOR_TEXT_BACK, 0, 0},
  };
  for (const auto &t : cases) {
    SCOPED_TRACE(t.cls);
    int f, b, bold;
    EXPECT_EQ(t.known, ClassColors(t.cls, &f, &b, &bold));
    EXPECT_EQ(t.fore, f);
    EXPECT_EQ(t.back, b);
    EXPECT_EQ(t.bold, bold);
  }
}

// Line-end marks by kind and setting; the mark column by the line's flags
// (a mark wins, and shows without PrintModify); vertical rule columns.
TEST_F(DisplayTest, Marks) {
  doc.showLineEnds = 1;
  EXPECT_EQ(STRIP_RETURN, LineEndMarkCell(&doc, LINE_END_CRLF));
  EXPECT_EQ(STRIP_RETURN_LF, LineEndMarkCell(&doc, LINE_END_LF));
  EXPECT_EQ(STRIP_PRETURN, LineEndMarkCell(&doc, LINE_END_NONE));
  EXPECT_EQ(MARK_NONE, LineEndMarkCell(&doc, 3));
  doc.showFoldMarks = 1;
  EXPECT_EQ(STRIP_FOLD, LineEndMarkCell(&doc, 3));
  EXPECT_EQ(MARK_BAD_KIND, LineEndMarkCell(&doc, 4));
  doc.showLineEnds = 0;
  EXPECT_EQ(MARK_NONE, LineEndMarkCell(&doc, LINE_END_CRLF));

  EXPECT_EQ(COLOR_MARK, MarkColumnColor(&doc, LINE_MARKED | LINE_MODIFIED));
  EXPECT_EQ(-1, MarkColumnColor(&doc, LINE_MODIFIED));
  doc.showModified = 1;
  EXPECT_EQ(COLOR_MODIFY, MarkColumnColor(&doc, LINE_MODIFIED | LINE_SAVED_CHANGE));
  EXPECT_EQ(COLOR_MODIFY2, MarkColumnColor(&doc, LINE_SAVED_CHANGE));

  doc.vertColumns = 10;
  EXPECT_EQ(10, NextVertRuleColumn(&doc, 0));
  EXPECT_EQ(10, NextVertRuleColumn(&doc, 10));
  EXPECT_EQ(20, NextVertRuleColumn(&doc, 11));
}

// Row layout with and without line numbers, fixed and proportional.
TEST_F(DisplayTest, RowLayoutWidths) {
  RowLayout l;
  doc.xDotSpace = 2;
  doc.lineSpacingPixels = 3;
  doc.bandHeight = 20;
  ComputeRowLayout(&doc, &l);
  EXPECT_EQ(10, l.cell);
  EXPECT_EQ(6, l.margin);  // 8 * 4 / 5
  EXPECT_EQ(4, l.gap);
  EXPECT_EQ(10, l.x0);
  EXPECT_EQ(23, l.top);
  doc.lineNumberWidth = 6;
  ComputeRowLayout(&doc, &l);
  EXPECT_EQ(50, l.numbers);  // 6 digits of 8 plus xDotSpace
  EXPECT_EQ(56, l.x0);
  doc.fixedCells = 0;
  doc.digitWidth = 7;
  ComputeRowLayout(&doc, &l);
  EXPECT_EQ(8, l.cell);
  EXPECT_EQ(43, l.numbers);  // 5 digit advances and one character
}

}  // namespace
