// Tests of cursor movement and scrolling: a table of movement cases over a
// document in the pool (word moves over Shift-JIS text and kana, rows of
// folded lines, double-byte characters and escape pairs never entered,
// pages and the scroll limits at both ends), the margins and the held-key
// fast scrolling, the Shift selection's end, horizontal scrolling, the
// column math, and the exchange of a split window's panes.  Every command
// runs bound and dispatched through DispatchInput.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/keyset.h"
#include "editor/commands/mode.h"
#include "editor/commands/vkeys.h"
#include "editor/store/fold.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "editor/store/selection.h"
#include "editor/view/frame.h"
#include "editor/view/move.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

const WindowRef kWindow = (WindowRef)(intptr_t)0x1230;
const WindowRef kSecond = (WindowRef)(intptr_t)0x4560;
Document *TheDoc = nullptr;
int Invalidated = 0;

Document *TestViewWindow(WindowRef w) {
  if (!TheDoc) return nullptr;
  return ViewDocumentOf(w, 0);
}
WindowRef TestActive() { return TheDoc ? TheDoc->firstWindow : nullptr; }
// A plain stand-in for GotoRow: the row, kept in the window.
int TestGotoRow(Document *doc, int32_t row, int) {
  doc->cursorRow = row;
  ScrollCursorIntoView(doc);
  return 1;
}
void CountInvalidate(Document *) { Invalidated++; }
int ShiftHeld = 0;
int TestKeyHeld(int vk) { return vk == VKEY_SHIFT ? ShiftHeld : 0; }

class MoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StoreTestUp(160);
    SetKinsokuChars("", "");
    doc = &DocumentTable[0];
    TheDoc = doc;
    CommandHost h = {};
    h.viewWindow = TestViewWindow;
    h.activeDocWindow = TestActive;
    h.gotoRow = TestGotoRow;
    h.scrollCursorIntoView = ScrollCursorIntoView;
    h.keyHeld = TestKeyHeld;
    ShiftHeld = 0;
    SetCommandHost(&h);
    MoveHook = MoveHooks();
    MoveHook.invalidate = CountInvalidate;
    Invalidated = 0;
    MoveBindCommands();
    ScrollMargin = 0;
    ScrollMargin2 = 3;
    HighScroll = 2;
    HighScrollTime = 2000;
    HighScrollTimeUp = 300;
    UpDownLine = 1;
    ShiftSelect = 0;
    ClickXToLeft = 1;
    ModifierState = ModifierStates();
    FastScrollReset();
    LastInputTime = 100000;
  }
  void TearDown() override {
    TheDoc = nullptr;
    SetCommandHost(nullptr);
    MoveHook = MoveHooks();
    StoreTestDown();
    FreeKinsokuChars();
  }
  // Lines folded at `width` columns into a fixed-cell window of 10 rows.
  void Open(const std::vector<std::string> &lines, int width = 80) {
    ASSERT_TRUE(StoreTestFill(doc, lines));
    doc->firstWindow = kWindow;
    doc->fixedCells = 1;
    doc->cellWidth = 8;
    doc->tabWidth = 8;
    doc->foldWidth = (uint16_t)width;
    doc->windowRows = 10;
    doc->partialWindowRows = 10;
    doc->windowColumns = 80;
    doc->freeCursor = 0;
    doc->lineNumberWidth = 0;
    doc->wordWrap = 0;
    doc->wantedColumn = -1;
    RefoldDocument(doc);
  }
  void Run(uint32_t id) { DispatchInput(doc->firstWindow, (int)id, INPUT_COMMAND); }
  std::string RowText(int32_t row) {
    RowInfo ri;
    if (!GetRows(doc, row, 1, &ri, nullptr) || !ri.text) return "?";
    return std::string((const char *)ri.text, ri.length);
  }
  Document *doc = nullptr;
};

// ---- the table -----------------------------------------------------------------------------

struct MoveCase {
  const char *id;
  std::vector<std::string> lines;
  int width;                  // fold width
  int32_t row, offset;        // start
  int32_t top;                // start top row
  uint32_t command;
  int times;
  int32_t wantRow, wantOffset, wantTop;  // wantTop -1: not checked
};

TEST_F(MoveTest, TableOfMoves) {
  const std::vector<std::string> kanji = {"漢字は漢字", "次の行"};
  std::vector<std::string> thirty;
  for (int i = 0; i < 30; i++) thirty.push_back("line " + std::to_string(i));
  const MoveCase cases[] = {
      // words
      {"word ascii", {"abc def"}, 80, 0, 0, 0, IDM_MoveRightWord, 1, 0, 4, -1},
      {"word after particle", kanji, 80, 0, 0, 0, IDM_MoveRightWord, 1, 0, 6, -1},
      {"word to line end", kanji, 80, 0, 6, 0, IDM_MoveRightWord, 1, 0, 10, -1},
      {"word next line", kanji, 80, 0, 10, 0, IDM_MoveRightWord, 1, 1, 0, -1},
      {"word kana then space", {"カナ漢字 abc"}, 80, 0, 0, 0, IDM_MoveRightWord, 1, 0, 9, -1},
      {"word half-width kana", {"ｶﾀｶﾅabc"}, 80, 0, 0, 0, IDM_MoveRightWord, 1, 0, 4, -1},
      {"word left", {"abc def"}, 80, 0, 6, 0, IDM_MoveLeftWord, 1, 0, 4, -1},
      {"word left over particle", kanji, 80, 0, 8, 0, IDM_MoveLeftWord, 1, 0, 6, -1},
      {"word left at index 1", {"abc def"}, 80, 0, 1, 0, IDM_MoveLeftWord, 1, 0, 0, -1},
      {"word left to previous line", kanji, 80, 1, 0, 0, IDM_MoveLeftWord, 1, 0, 10, -1},
      {"word on a folded line", {"abc defgh ijk"}, 6, 0, 0, 0, IDM_MoveRightWord, 2, 1, 4, -1},
      // characters
      {"right over kanji", {"漢a"}, 80, 0, 0, 0, IDM_MoveRightChar, 1, 0, 2, -1},
      {"right over escape pair", {"a\xFF\x80" "b"}, 80, 0, 1, 0, IDM_MoveRightChar, 1, 0, 3, -1},
      {"right past line end", {"ab", "cd"}, 80, 0, 2, 0, IDM_MoveRightChar, 1, 1, 0, -1},
      {"right at the last line end", {"ab", "cd"}, 80, 1, 2, 0, IDM_MoveRightChar, 1, 1, 2, -1},
      {"left over kanji", {"漢a"}, 80, 0, 2, 0, IDM_MoveLeftChar, 1, 0, 0, -1},
      {"left to previous line end", {"ab", "cd"}, 80, 1, 0, 0, IDM_MoveLeftChar, 1, 0, 2, -1},
      {"left at document start", {"ab"}, 80, 0, 0, 0, IDM_MoveLeftChar, 1, 0, 0, -1},
      // folded rows: "ab漢字c" at width 5 is "ab漢" + "字c"
      {"right through a fold", {"ab漢字c"}, 5, 0, 2, 0, IDM_MoveRightChar, 1, 1, 0, -1},
      {"left back through a fold", {"ab漢字c"}, 5, 1, 0, 0, IDM_MoveLeftChar, 1, 0, 2, -1},
      {"right end of a folded row", {"ab漢字c"}, 5, 0, 0, 0, IDM_MoveRightLine, 1, 0, 2, -1},
      {"end of a folded line", {"ab漢字c", "x"}, 5, 0, 0, 0, IDM_MoveEndLine, 1, 1, 3, -1},
      {"beginning of a folded line", {"ab漢字c"}, 5, 1, 2, 0, IDM_MoveBeginningLine, 1, 0, 0, -1},
      {"left of the row", {"ab漢字c"}, 5, 1, 2, 0, IDM_MoveLeftLine, 1, 1, 0, -1},
      {"down through folded rows", {"ab漢字c", "x"}, 5, 0, 0, 0, IDM_MoveDownChar, 2, 2, 0, -1},
      // pages and the ends
      {"page down", thirty, 80, 0, 0, 0, IDM_ScrollDownPage, 1, 10, 0, 10},
      {"page down at the end", thirty, 80, 25, 0, 20, IDM_ScrollDownPage, 1, 29, 0, 23},
      {"page up at the top", thirty, 80, 5, 0, 0, IDM_ScrollUpPage, 1, 0, 0, 0},
      {"page up", thirty, 80, 25, 0, 20, IDM_ScrollUpPage, 1, 15, 0, 10},
      {"half page down", thirty, 80, 0, 0, 0, IDM_ScrollDownHalfPage, 1, 5, 0, 5},
      {"half page up", thirty, 80, 12, 0, 10, IDM_ScrollUpHalfPage, 1, 7, 0, 5},
      {"line down at the last row", thirty, 80, 29, 0, 23, IDM_ScrollDownLine, 1, 29, 0, 23},
      {"down char at the last row", thirty, 80, 29, 0, 20, IDM_MoveDownChar, 1, 29, 0, 20},
      {"two lines down", thirty, 80, 3, 0, 0, IDM_ScrollDown2Line, 1, 5, 0, 2},
      {"two lines up", thirty, 80, 5, 0, 2, IDM_ScrollUp2Line, 1, 3, 0, 0},
      {"file bottom", thirty, 80, 0, 3, 0, IDM_MoveFileBottom, 1, 29, 0, 20},
      {"file top", thirty, 80, 25, 3, 20, IDM_MoveFileTop, 1, 0, 0, 0},
      {"screen top", thirty, 80, 14, 0, 10, IDM_MoveScreenTop, 1, 14, 0, 14},
  };
  for (const MoveCase &c : cases) {
    SCOPED_TRACE(c.id);
    StoreTestDown();
    StoreTestUp(160);
    Open(c.lines, c.width);
    doc->cursorRow = c.row;
    doc->cursorOffsetInRow = c.offset;
    doc->topRow = c.top;
    FastScrollReset();
    for (int i = 0; i < c.times; i++) {
      LastInputTime += 1000;  // keys far apart: no fast scrolling
      Run(c.command);
    }
    EXPECT_EQ(c.wantRow, doc->cursorRow);
    EXPECT_EQ(c.wantOffset, doc->cursorOffsetInRow);
    if (c.wantTop >= 0) {
      EXPECT_EQ(c.wantTop, doc->topRow);
    }
  }
}

TEST_F(MoveTest, FoldUsedByTheTable) {
  Open({"ab漢字c"}, 5);
  ASSERT_EQ(2u, doc->totalRows);
  EXPECT_EQ("ab漢", RowText(0));
  EXPECT_EQ("字c", RowText(1));
}

// Any sequence of character and word moves keeps the cursor off second bytes.
TEST_F(MoveTest, NeverInsideADoubleByteCharacter) {
  Open({"漢字ｶﾅa\tは漢\xFF\x80字。です", "ab漢字cdかなカナ", "\x81\x40\x81\x40x"}, 7);
  // (Vertical moves keep the offset; fitting it to the row is the job of
  // the window geometry after the command, not of this module.)
  const uint32_t moves[] = {IDM_MoveRightChar, IDM_MoveRightWord, IDM_MoveLeftChar,
                            IDM_MoveLeftWord, IDM_MoveRightLine, IDM_MoveLeftLine,
                            IDM_MoveBeginningLine, IDM_MoveEndLine};
  uint32_t lcg = 7;
  for (int step = 0; step < 400; step++) {
    lcg = lcg * 1103515245u + 12345u;
    LastInputTime += 1000;
    Run(moves[(lcg >> 16) % 8]);
    RowInfo ri;
    ASSERT_TRUE(GetRows(doc, doc->cursorRow, 1, &ri, nullptr));
    int32_t i = 0;
    while (i < doc->cursorOffsetInRow && i < ri.length) i += CharSizeAt(ri.text, ri.length, i);
    ASSERT_TRUE(i == doc->cursorOffsetInRow || doc->cursorOffsetInRow >= ri.length)
        << "step " << step << " row " << doc->cursorRow << " offset " << doc->cursorOffsetInRow;
    ASSERT_LE(doc->topRow, doc->cursorRow);
    ASSERT_LT(doc->cursorRow, (int32_t)doc->totalRows);
  }
}

// ---- margins and fast scrolling ------------------------------------------------------------

TEST_F(MoveTest, MarginsBeforeTheViewScrolls) {
  std::vector<std::string> lines(40, "x");
  Open(lines);
  for (int i = 0; i < 6; i++) {
    LastInputTime += 1000;
    Run(IDM_MoveDownChar);
  }
  EXPECT_EQ(6, doc->cursorRow);  // the seventh row: three stay below it
  EXPECT_EQ(0, doc->topRow);
  LastInputTime += 1000;
  Run(IDM_MoveDownChar);
  EXPECT_EQ(7, doc->cursorRow);
  EXPECT_EQ(1, doc->topRow);
  // ScrollMargin 0: up to the top row before the view moves.
  for (int i = 0; i < 6; i++) {
    LastInputTime += 1000;
    Run(IDM_MoveUpChar);
  }
  EXPECT_EQ(1, doc->cursorRow);
  EXPECT_EQ(1, doc->topRow);
  LastInputTime += 1000;
  Run(IDM_MoveUpChar);
  EXPECT_EQ(0, doc->cursorRow);
  EXPECT_EQ(0, doc->topRow);
  // At the end the last row rises to ScrollMargin2 rows above the bottom.
  doc->cursorRow = 39;
  doc->topRow = 30;
  EXPECT_EQ(0, ScrollViewDown(doc, 2, 0));
  EXPECT_EQ(32, doc->topRow);
  EXPECT_EQ(1, ScrollViewDown(doc, 2, 0));
  EXPECT_EQ(33, doc->topRow);
  EXPECT_EQ(39, doc->cursorRow);
}

TEST_F(MoveTest, HeldKeyScrollsFastAfterTheHoldTime) {
  std::vector<std::string> lines(400, "x");
  Open(lines);
  doc->cursorRow = 6;  // on the margin: every step scrolls
  auto step = [&](uint32_t gap) {
    LastInputTime += gap;
    int32_t top = doc->topRow;
    Run(IDM_MoveDownChar);
    return doc->topRow - top;
  };
  int moved = 0;
  for (int i = 0; i < 20; i++) moved += step(100);  // 1900 ms of holding
  EXPECT_EQ(20, moved);
  EXPECT_FALSE(IsFastScrolled());
  EXPECT_EQ(2, step(100));  // 2000 ms: HighScroll rows a step
  EXPECT_TRUE(IsFastScrolled());
  EXPECT_EQ(2, step(100));
  EXPECT_EQ(1, step(400));  // a pause longer than HighScrollTimeUp
  EXPECT_EQ(1, step(100));
  FastScrollKeyUp();
  FastScrollReset();
  EXPECT_FALSE(IsFastScrolled());
  // HighScroll 1: never fast.
  HighScroll = 1;
  for (int i = 0; i < 40; i++) EXPECT_EQ(1, step(100));
}

// The main loop's steps around a held key: a key that moves no row ends the
// hold (the next Down starts counting again), and the release answers whether
// the window was scrolled fast, once.
TEST_F(MoveTest, AnotherKeyOrTheReleaseEndsTheHold) {
  std::vector<std::string> lines(400, "x");
  Open(lines);
  doc->cursorRow = 6;
  auto down = [&]() {
    LastInputTime += 100;
    FastScrollMessageBegin();
    Run(IDM_MoveDownChar);
    FastScrollStepEnd();
  };
  for (int i = 0; i < 21; i++) down();
  EXPECT_TRUE(IsFastScrolled());
  FastScrollMessageBegin();  // a message that is no key: nothing ends
  EXPECT_TRUE(IsFastScrolled());
  EXPECT_EQ(1, FastScrollKeyReleased());
  EXPECT_FALSE(IsFastScrolled());
  EXPECT_EQ(0, FastScrollKeyReleased());

  for (int i = 0; i < 15; i++) down();
  FastScrollMessageBegin();  // another key: the hold is over
  FastScrollStepEnd();
  for (int i = 0; i < 15; i++) down();
  EXPECT_FALSE(IsFastScrolled()) << "the hold went on over another key";
  EXPECT_EQ(0, FastScrollKeyReleased());
}

// ---- selections ----------------------------------------------------------------------------

TEST_F(MoveTest, ShiftSelectionEndsAtItsEnd) {
  // Shift comes with keys: the keys' default bindings, dispatched as keys.
  ASSERT_EQ(1, KeyTablesCreate());
  auto key = [&](int vk) { DispatchInput(doc->firstWindow, vk, INPUT_KEY); };
  Open({"abcdefgh", "ijkl"});
  ShiftSelect = 1;
  ShiftHeld = 1;
  doc->cursorOffsetInRow = 2;
  key(VKEY_RIGHT);
  key(VKEY_RIGHT);
  EXPECT_EQ(SEL_STREAM, doc->selectionState);
  EXPECT_EQ(2, doc->anchorOffset);
  EXPECT_EQ(4, doc->cursorOffsetInRow);
  ShiftHeld = 0;
  key(VKEY_RIGHT);  // ends the selection, no further step
  EXPECT_EQ(SEL_NONE, doc->selectionState);
  EXPECT_EQ(4, doc->cursorOffsetInRow);
  // Backwards: the left end is the cursor's, the later end the anchor's.
  ShiftHeld = 1;
  key(VKEY_LEFT);
  key(VKEY_LEFT);
  ShiftHeld = 0;
  key(VKEY_RIGHT);
  EXPECT_EQ(SEL_NONE, doc->selectionState);
  EXPECT_EQ(4, doc->cursorOffsetInRow);
  // Without Shift a fixed selection simply ends and the cursor moves on.
  ShiftHeld = 1;
  key(VKEY_DOWN);
  ShiftHeld = 0;
  key(VKEY_DOWN);
  EXPECT_EQ(SEL_NONE, doc->selectionState);
  EXPECT_EQ(1, doc->cursorRow);  // the last row
  KeyTablesDestroy();
}

TEST_F(MoveTest, VerticalMovesShowWholeLines) {
  Open({"abcdefgh", "ijkl", "mnop"});
  doc->cursorOffsetInRow = 3;
  ASSERT_TRUE(SelectionStart(doc));
  ASSERT_EQ(SEL_STREAM_EXTEND, doc->selectionState);
  Run(IDM_MoveDownChar);
  EXPECT_EQ(SEL_LINE_EXTEND, doc->selectionState);
  EXPECT_EQ(0, doc->anchorOffset);
  EXPECT_EQ(3, doc->lineSelOffset);
  EXPECT_EQ(0, doc->cursorOffsetInRow);
  Run(IDM_MoveRightChar);  // a horizontal move turns it back
  EXPECT_EQ(SEL_STREAM_EXTEND, doc->selectionState);
  EXPECT_EQ(3, doc->anchorOffset);
  EXPECT_EQ(1, doc->cursorOffsetInRow);
}

// ---- horizontal scrolling ------------------------------------------------------------------

TEST_F(MoveTest, HorizontalScroll) {
  Open({std::string(200, 'a'), "short"}, 250);
  doc->windowColumns = 40;
  doc->leftColumn = 5;
  Run(IDM_ScrollLeft);
  EXPECT_EQ(5, doc->leftColumn);  // less than 8: nothing
  doc->leftColumn = 0;
  doc->cursorOffsetInRow = 1;
  Run(IDM_ScrollRight);
  EXPECT_EQ(8, doc->leftColumn);
  EXPECT_EQ(17, doc->cursorOffsetInRow);  // left of scroll + 2: moved on 16
  doc->cursorOffsetInRow = 50;
  Run(IDM_ScrollLeft);
  EXPECT_EQ(0, doc->leftColumn);
  EXPECT_EQ(42, doc->cursorOffsetInRow);  // right of the window's end: 8 back
  // A short row scrolls only with a free cursor.
  doc->cursorRow = 1;
  doc->cursorOffsetInRow = 0;
  Run(IDM_ScrollRight);
  EXPECT_EQ(0, doc->leftColumn);
  doc->freeCursor = 1;
  Run(IDM_ScrollRight);
  EXPECT_EQ(8, doc->leftColumn);
  EXPECT_EQ(8, doc->cursorOffsetInRow);
}

// ---- column math ---------------------------------------------------------------------------

TEST_F(MoveTest, ColumnMath) {
  Open({"a\tb漢c", "\xFF\x80x"});
  EXPECT_EQ(12, RowColumns(doc, 0));  // a, tab to 8, b, two bytes, c
  EXPECT_EQ(8 * 8, RowWidthTo(doc, 0, 2));
  EXPECT_EQ(11 * 8, RowWidthTo(doc, 0, 5));
  EXPECT_EQ(3 * 8, RowWidthTo(doc, 1, 3));  // an escape pair is one two-cell character
  static const struct { const char *id; int32_t x; int exact, toLeft; int32_t want; } cases[] = {
      {"on a", 3, 1, 1, 0},
      {"in the tab", 30, 1, 1, 1},
      {"last tab cell, to left", 60, 0, 1, 1},
      {"last tab cell", 60, 0, 0, 8},
      {"on the kanji", 8 * 9 + 2, 1, 1, 9},
      {"right half of the kanji", 8 * 10 + 2, 0, 0, 11},
      {"left half of the kanji", 8 * 9 + 3, 0, 0, 9},
      {"past the end", 8 * 14, 1, 1, 14},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    ClickXToLeft = c.toLeft;
    EXPECT_EQ(c.want, XToColumn(doc, 0, c.x, c.exact));
  }
}

TEST_F(MoveTest, WordKindsForSelection) {
  Open({"x"});
  // "ab" "ー" "かな" "カナ" "漢" "、"
  std::string s = "abーかなカナ漢、";
  std::vector<uint8_t> k(s.size() + 1);
  ClassifyWordChars(doc, (const uint8_t *)s.data(), (int)s.size(), k.data(), WORDKIND_SELECT);
  const uint8_t want[] = {2, 2, 24, 24, 8, 8, 8, 8, 16, 16, 16, 16, 64, 64, 32, 32};
  ASSERT_EQ(sizeof want, s.size());
  for (size_t i = 0; i < sizeof want; i++) EXPECT_EQ(want[i], k[i]) << i;
}

TEST_F(MoveTest, SelectWordTakesTheKanaRun) {
  Open({"漢字ひらがなカナ"});
  doc->cursorOffsetInRow = 6;  // on ら
  SelectWord(doc);
  EXPECT_EQ(SEL_STREAM, doc->selectionState);
  EXPECT_EQ(6, doc->anchorOffset);  // a double-byte character starts the word at the cursor
  EXPECT_EQ(12, doc->cursorOffsetInRow);
}

// ---- panes ---------------------------------------------------------------------------------

TEST_F(MoveTest, SecondPaneKeepsItsOwnCursor) {
  std::vector<std::string> lines(50, "line");
  Open(lines);
  SecondView view = *doc;
  doc->secondView = &view;
  doc->secondWindow = kSecond;
  view.paneIsSecond = 1;
  view.cursorRow = 30;
  view.topRow = 25;
  doc->cursorRow = 2;
  DispatchInput(kSecond, (int)IDM_ScrollDownLine, INPUT_COMMAND);
  EXPECT_EQ(kSecond, doc->firstWindow);
  EXPECT_EQ(31, doc->cursorRow);
  EXPECT_EQ(26, doc->topRow);
  DispatchInput(kWindow, (int)IDM_MoveDownChar, INPUT_COMMAND);  // the first pane again
  EXPECT_EQ(kWindow, doc->firstWindow);
  EXPECT_EQ(3, doc->cursorRow);
  EXPECT_EQ(0, doc->topRow);
  EXPECT_EQ(31, view.cursorRow);
  EXPECT_EQ(nullptr, ViewDocumentOf((WindowRef)(intptr_t)0x999, 0));
  EXPECT_EQ(nullptr, ViewDocumentOf(kWindow, 43));
  doc->secondView = nullptr;
  doc->secondWindow = nullptr;
}

TEST_F(MoveTest, ClampAfterTheTextShrank) {
  Open({"a", "b", "c"});
  doc->cursorRow = 9;
  doc->topRow = 8;
  ClampCursor(doc);
  EXPECT_EQ(2, doc->cursorRow);
  EXPECT_EQ(2, doc->topRow);
  EXPECT_GT(Invalidated, 0);
}

// The cursor-line underline: the last pixel row of the cursor row's text
// (in the gap below it when there is one), from the text origin to the fold
// column; vertical writing takes the row's edge and leaves out the top row
// when there is a gap; a fold column scrolled out draws nothing.
TEST(CursorUnderline, PlaceOfTheLine) {
  const struct {
    int gap, vertical, cursorRow, topRow, leftColumn, numbers;
    int drawn, y, x0, endX;
  } cases[] = {
      {0, 0, 3, 1, 0, 0, 1, 47, 10, 650},
      {4, 0, 3, 1, 0, 0, 1, 60, 10, 650},
      {0, 0, 3, 1, 10, 0, 1, 47, 10, 570},
      {0, 0, 3, 1, 80, 0, 0, 0, 0, 0},
      {0, 0, 1, 1, 0, 6, 1, 15, 54, 694},  // six digits of line numbers
      {0, 1, 3, 1, 0, 0, 1, 32, 10, 650},
      {4, 1, 3, 1, 0, 0, 1, 43, 10, 650},
      {4, 1, 1, 1, 0, 0, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    Document doc{};
    doc.cellWidth = 8;
    doc.charHeight = 16;
    doc.lineSpacingPixels = (uint8_t)c.gap;
    doc.rowHeight = (uint8_t)(16 + c.gap);
    doc.fixedCells = 1;
    doc.foldWidth = 80;
    doc.vertical = (uint8_t)c.vertical;
    doc.cursorRow = c.cursorRow;
    doc.topRow = c.topRow;
    doc.leftColumn = (uint16_t)c.leftColumn;
    doc.lineNumberWidth = (uint8_t)c.numbers;
    UnderlineSpot spot{};
    int drawn = CursorUnderlineSpot(&doc, &spot);
    SCOPED_TRACE(std::to_string(c.gap) + " " + std::to_string(c.vertical) + " " + std::to_string(c.cursorRow) +
                 " " + std::to_string(c.leftColumn));
    EXPECT_EQ(drawn, c.drawn);
    if (!drawn) continue;
    EXPECT_EQ(spot.y, c.y);
    EXPECT_EQ(spot.x0, c.x0);
    EXPECT_EQ(spot.endX, c.endX);
    EXPECT_EQ(spot.gap, c.gap ? 1 : 0);
  }
}

}  // namespace
