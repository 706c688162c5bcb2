// The mouse's text arithmetic: a point of the window as a text place over
// Japanese lines (never inside a double-byte character), tabs and folded
// rows, with the cell under the point or the nearer boundary; the selection
// test of a drag start; the auto-scroll pace; the word under a point; and a
// dropped text as outside input (bounded by its block, ended by a NUL, long
// lines split).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor/commands/mode.h"
#include "editor/store/fold.h"
#include "editor/store/geom.h"
#include "editor/store/saveload.h"
#include "editor/store/selection.h"
#include "editor/view/mouse.h"
#include "tests/store/editmodel.h"

namespace {

const int kCell = 8, kRow = 16;

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StoreTestUp(160);
    AllocReadBuffers();
    SetKinsokuChars("", "");
    doc = &DocumentTable[0];
    ClickXToLeft = 1;
  }
  void TearDown() override {
    StoreTestDown();
    FreeReadBuffers();
    FreeKinsokuChars();
    ClickXToLeft = 1;
  }
  void Open(const MDoc &m, int fold = 20) {
    ASSERT_TRUE(OpenModel(doc, m, fold));
    doc->cellWidth = kCell;
    doc->charHeight = kRow;
    doc->rowHeight = kRow;
    doc->tabWidth = 8;
    doc->windowRows = 10;
    doc->windowColumns = 60;
    doc->bandHeight = 0;
    doc->lineSpacingPixels = 0;
    doc->lineNumberWidth = 0;
  }
  // The client x of a point `part` eighths into cell `column`.
  int X(int column, int part = 3) { return TextLeftOffset(doc) + column * kCell + part; }
  int Y(int row) { return row * kRow + kRow / 2; }
  Document *doc = nullptr;
};

// Line 0 "あい\tx": あ cells 0-1, い 2-3, the tab 4-7, x 8.  Line 1 folds
// at 20 columns into rows 1 and 2; line 2 "ab" is the last row (3).
const MDoc kText = {{"\x82\xA0\x82\xA2\tx", 0},
                    {"abcdefghijklmnopqrstuvwxyz", 0},
                    {"a\x82\xA0", 2}};

TEST_F(MouseTest, PointToTextOverJapaneseTabsAndFoldedRows) {
  Open(kText);
  ASSERT_EQ(4u, doc->totalRows);
  const struct {
    const char *id;
    int toLeft, x, y;
    int row, offset, column, margin, pastEnd;
  } cases[] = {
      {"first half of a kanji", 1, X(0), Y(0), 0, 0, 0, 0, 0},
      {"second half of a kanji", 1, X(1, 7), Y(0), 0, 0, 0, 0, 0},
      {"second half of the next", 1, X(3), Y(0), 0, 2, 2, 0, 0},
      {"inside the tab", 1, X(6), Y(0), 0, 4, 4, 0, 0},
      {"after the tab", 1, X(8), Y(0), 0, 5, 8, 0, 0},
      {"past the line's end", 1, X(30), Y(0), 0, 6, 9, 0, 0},
      {"the margin", 1, 1, Y(0), 0, 0, 0, 1, 0},
      {"a folded line's second row", 1, X(3), Y(2), 2, 3, 3, 0, 0},
      {"past a folded row's end", 1, X(25), Y(1), 1, 19, 19, 0, 0},
      {"a kanji after a letter", 1, X(2, 7), Y(3), 3, 1, 1, 0, 0},
      {"below the document", 1, X(1), Y(7), 3, 1, 1, 0, 1},
      // Rounded to the nearer boundary: a double-byte character's two ends.
      {"left part of a kanji", 0, X(0, 7), Y(0), 0, 0, 0, 0, 0},
      {"right part of a kanji", 0, X(1, 1), Y(0), 0, 2, 2, 0, 0},
      {"near the tab's end", 0, X(7, 2), Y(0), 0, 5, 8, 0, 0},
      {"early in the tab", 0, X(5), Y(0), 0, 4, 4, 0, 0},
  };
  for (const auto &c : cases) {
    ClickXToLeft = c.toLeft;
    TextPoint p;
    ASSERT_TRUE(PointToText(doc, c.x, c.y, &p)) << c.id;
    EXPECT_EQ(c.row, p.row) << c.id;
    EXPECT_EQ(c.offset, p.offset) << c.id;
    EXPECT_EQ(c.column, p.column) << c.id;
    EXPECT_EQ(c.margin, p.margin) << c.id;
    EXPECT_EQ(c.pastEnd, p.pastEnd) << c.id;
  }
}

// Every point across line 0 lands on a character start, and the cursor
// placed there settles on the same byte.
TEST_F(MouseTest, NoPointLandsInsideACharacter) {
  Open({{"x\x82\xA0\x82\xA2y\x83\x41\t\x83\x42", 2}});
  const std::vector<int> starts = {0, 1, 3, 5, 6, 8, 9, 11};
  for (int toLeft = 0; toLeft <= 1; toLeft++) {
    ClickXToLeft = toLeft;
    for (int x = 0; x < X(20); x++) {
      TextPoint p;
      ASSERT_TRUE(PointToText(doc, x, Y(0), &p));
      EXPECT_NE(std::find(starts.begin(), starts.end(), p.offset), starts.end()) << x;
      PlaceCursorAt(doc, &p);
      MakeCursorVisible(doc, nullptr);
      EXPECT_EQ(p.offset, doc->cursorOffsetInRow) << x;
    }
  }
}

// A scrolled view: the point counts from the top row and the left column;
// above the text and beyond the visible rows are told apart.
TEST_F(MouseTest, ScrolledViewAndOutsidePoints) {
  MDoc m;
  for (int i = 0; i < 30; i++) m.push_back({"line " + std::to_string(i) + " \x82\xA0\x82\xA0", 0});
  Open(m, 80);
  doc->topRow = 5;
  doc->leftColumn = 8;
  doc->bandHeight = 20;
  TextPoint p;
  ASSERT_TRUE(PointToText(doc, X(0), 20 + Y(2), &p));
  EXPECT_EQ(7, p.row);
  EXPECT_EQ(7, p.column);  // "line 7 " then the kanji at 7-8: its start
  EXPECT_EQ(7, p.offset);
  ASSERT_TRUE(PointToText(doc, X(0), 10, &p));
  EXPECT_TRUE(p.above);
  ASSERT_TRUE(PointToText(doc, X(0), 20 + Y(10), &p));
  EXPECT_TRUE(p.beyond);
  EXPECT_FALSE(p.pastEnd);
  ASSERT_TRUE(PointToText(doc, 1, 20 + Y(0), &p));
  EXPECT_TRUE(p.margin && p.leftOut);
}

TEST_F(MouseTest, InsideTheSelection) {
  Open(kText);
  doc->selectionState = SEL_STREAM;
  doc->anchorRow = 0, doc->anchorOffset = 2;
  doc->cursorRow = 1, doc->cursorOffsetInRow = 3;
  const struct { int row, offset, in; } cases[] = {
      {0, 0, 0}, {0, 2, 1}, {0, 5, 1}, {1, 0, 1}, {1, 2, 1}, {1, 3, 0}, {2, 0, 0}};
  for (int reversed = 0; reversed < 2; reversed++) {
    for (const auto &c : cases) EXPECT_EQ(c.in, IsInSelection(doc, c.row, c.offset)) << c.row << "," << c.offset;
    std::swap(doc->anchorRow, doc->cursorRow);
    std::swap(doc->anchorOffset, doc->cursorOffsetInRow);
  }
  doc->selectionState = SEL_BOX;
  EXPECT_EQ(0, IsInSelection(doc, 0, 3));
}

TEST_F(MouseTest, AutoScrollPace) {
  EXPECT_EQ(1, AutoScrollRows(0, 4000, 8000, 20));
  EXPECT_EQ(1, AutoScrollRows(3999, 4000, 8000, 20));
  EXPECT_EQ(2, AutoScrollRows(4000, 4000, 8000, 20));
  EXPECT_EQ(10, AutoScrollRows(8000, 4000, 8000, 20));
  EXPECT_EQ(2, AutoScrollRows(9000, 4000, 8000, 5));
  EXPECT_EQ(3, WheelRows(3, 20));
  EXPECT_EQ(2, WheelRows(9, 2));
  EXPECT_EQ(1, WheelRows(0, 20));
}

// The wheel moves the view; the cursor keeps its row while it stays in view.
TEST_F(MouseTest, WheelScrollKeepsTheCursorInView) {
  MDoc m;
  for (int i = 0; i < 40; i++) m.push_back({"\x82\xA0" + std::to_string(i), 0});
  Open(m, 80);
  doc->cursorRow = 4;
  MouseScrollDown(doc, 3);
  EXPECT_EQ(3, doc->topRow);
  EXPECT_EQ(4, doc->cursorRow);
  MouseScrollDown(doc, 3);
  EXPECT_EQ(6, doc->topRow);
  EXPECT_EQ(6, doc->cursorRow);  // stays on the top row
  MouseScrollUp(doc, 3);
  EXPECT_EQ(3, doc->topRow);
  EXPECT_EQ(6, doc->cursorRow);
}

TEST(MouseWords, WordAtText) {
  const struct {
    const char *id, *text;
    int at;
    const char *word, *next;
  } cases[] = {
      {"two English words", "hello world", 1, "hello", "world"},
      {"from the word's end", "hello world", 4, "hello", "world"},
      {"second word", "say hi there", 4, "hi", "there"},
      {"apostrophes", "'quote' it", 2, "quote", "it"},
      {"an apostrophe inside", "don't go", 0, "don't", "go"},
      {"extra characters", "a_b c", 0, "a_b", "c"},
      {"blank", "a  b", 1, "", "b"},
      {"kanji up to a stop", "\x93\xFA\x96\x7B\x81\x42\x8C\xEA", 0, "\x93\xFA\x96\x7B", ""},
      {"kanji then letters", "\x8E\x9A" "ab!", 0, "\x8E\x9A" "ab", ""},
      {"half-width kana", "\xB1\xB2 x", 0, "\xB1\xB2", ""},
      // A trail byte that looks like a letter is no letter.
      {"after a kanji", "\x83\x41" "b c", 2, "b", "c"},
  };
  for (const auto &c : cases) {
    char word[WORD_MAX + 1], next[WORD_MAX + 1];
    int got = WordAtText((const uint8_t *)c.text, (int)strlen(c.text), c.at, "_", word, next);
    EXPECT_EQ(c.word[0] != 0, got) << c.id;
    EXPECT_STREQ(c.word, word) << c.id;
    EXPECT_STREQ(c.next, next) << c.id;
  }
  char word[WORD_MAX + 1], next[WORD_MAX + 1];
  std::string longWord(300, 'w');
  EXPECT_EQ(1, WordAtText((const uint8_t *)longWord.data(), 300, 150, nullptr, word, next));
  EXPECT_EQ(std::string(WORD_MAX, 'w'), word);
  EXPECT_EQ(0, WordAtText((const uint8_t *)"ab", 2, 2, nullptr, word, next));
}

// A dropped text is read only within its block, up to a NUL; its lines
// reach the cut buffer no longer than a line may be.
TEST_F(MouseTest, DroppedTextIsBoundedAndSplit) {
  ASSERT_TRUE(CutBuffersCreate());
  Document *cut = &DocumentTable[DOC_CUT_SLOT];
  EXPECT_EQ(2u, DroppedTextLength("ab\0cd", 5));
  EXPECT_EQ(3u, DroppedTextLength("abc", 3));  // no NUL in the block
  EXPECT_EQ(0u, DroppedTextLength(nullptr, 9));

  std::string block = "x\r\n" + std::string(10000, 'a') + "\r\nend";  // no terminator
  ASSERT_TRUE(CutBufferFromDropped(block.data(), block.size()));
  std::string joined;
  int lines = 0;
  for (const MLine &l : ReadModel(cut)) {
    EXPECT_LE(l.text.size(), (size_t)LINE_MAX_LENGTH);
    joined += l.text;
    lines++;
  }
  EXPECT_EQ("x" + std::string(10000, 'a') + "end", joined);
  EXPECT_GE(lines, 5);  // x, the long line in three or more, end (and the buffer's last)

  const char withNul[] = "one\r\ntwo\0three";
  ASSERT_TRUE(CutBufferFromDropped(withNul, sizeof withNul));
  MDoc m = ReadModel(cut);
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ("one", m[0].text);
  EXPECT_EQ("two", m[1].text);
  CutBuffersFree();
}

}  // namespace
