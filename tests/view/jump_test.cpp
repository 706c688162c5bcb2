// Tests of the jumps: GotoRow's choice between moving inside the window,
// jumping, stepping smoothly and keeping the screen row (a table of flags
// and options), the jump history ring, GotoLine's columns, the go-to-line
// parser and its key-macro form, and the returns to the last edit and jump.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/store/geom.h"
#include "editor/view/jump.h"
#include "tests/store/editmodel.h"

namespace {

std::vector<std::string> messages;
int dispatches;
int32_t unscrolled;  // what the fake scrolling leaves undone

class JumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StoreTestUp(160);
    doc = &DocumentTable[0];
    messages.clear();
    dispatches = 0;
    unscrolled = 0;
    JumpHook = JumpHooks();
    JumpHook.statusText = [](const char *t) { messages.push_back(t); };
    JumpHook.dispatch = [](WindowRef, int) { dispatches++; };
    // scrolling moves the view and the cursor together, leaving `unscrolled`
    JumpHook.scrollViewDown = [](Document *d, int32_t n) {
      d->topRow += n - unscrolled;
      d->cursorRow += n - unscrolled;
      return unscrolled;
    };
    JumpSetting = JumpSettings();
    GeomHook = GeomHooks();
  }
  void TearDown() override {
    JumpHook = JumpHooks();
    JumpSetting = JumpSettings();
    StoreTestDown();
  }
  // n one-row lines "line<i>", 20 window rows.
  void open(int n) {
    MDoc m;
    for (int i = 0; i < n; i++) m.push_back({"line" + std::to_string(i), 0});
    ASSERT_TRUE(OpenModel(doc, m, 80, 1));
    doc->windowRows = 20;
    for (int32_t &j : doc->jumpList) j = -1;
  }
  Document *doc = nullptr;
};

// The history: most recent first, each line once, the oldest dropping out.
TEST_F(JumpTest, JumpHistoryRing) {
  open(50);
  for (int32_t row = 1; row <= 6; row++) EXPECT_EQ(row, PushJumpHistory(doc, row));
  EXPECT_EQ((std::vector<int32_t>{6, 5, 4, 3, 2}),
            std::vector<int32_t>(doc->jumpList, doc->jumpList + DOC_JUMPS));
  PushJumpHistory(doc, 4);  // already there: moves to the front, nothing lost
  EXPECT_EQ((std::vector<int32_t>{4, 6, 5, 3, 2}),
            std::vector<int32_t>(doc->jumpList, doc->jumpList + DOC_JUMPS));
  PushJumpHistory(doc, 4);
  EXPECT_EQ(4, doc->jumpList[0]);
  EXPECT_EQ(6, doc->jumpList[1]);
  PushJumpHistory(doc, 2);  // the last entry moves to the front
  EXPECT_EQ((std::vector<int32_t>{2, 4, 6, 5, 3}),
            std::vector<int32_t>(doc->jumpList, doc->jumpList + DOC_JUMPS));
}

// GotoRow over 200 rows in a window of 20, by flags and options.
TEST_F(JumpTest, GotoRowFlagTable) {
  static const struct {
    const char *id;
    int32_t cursor, top, target;
    unsigned flags;
    int32_t jumpScroll, notMove;
    int32_t wantCursor, wantTop, wantDispatches;
    bool recorded;
  } cases[] = {
      {"jump re-centres", 10, 0, 100, 0, 0, 0, 100, 95, 0, true},
      {"past the end: last row, margin 3", 10, 0, 999, 0, 0, 0, 199, 183, 0, true},
      {"near the end keeps the margin", 10, 0, 195, 0, 0, 0, 195, 183, 0, true},
      {"own row: no record, still re-centred", 10, 0, 10, 0, 0, 0, 10, 5, 0, false},
      {"JumpScroll 0 with 0x1 jumps", 10, 0, 11, 0x1, 0, 0, 11, 6, 0, true},
      {"smooth in 2+2+1", 10, 0, 15, 0x1, 10, 0, 15, 0, 6, true},
      {"smooth upwards", 15, 0, 10, 0x1, 10, 0, 10, 0, 6, true},
      {"0x1|0x8 steps up to 10", 10, 0, 17, 0x9, 0, 0, 17, 0, 8, true},
      {"0x1|0x8 past 10 jumps", 10, 0, 21, 0x9, 0, 0, 21, 16, 0, true},
      {"inside the window: cursor only", 10, 0, 18, 0x2, 0, 0, 18, 0, 0, true},
      {"0x4 outside the window jumps", 10, 0, 40, 0x4, 0, 0, 40, 35, 0, true},
      {"no history", 10, 0, 100, 0x8000, 0, 0, 100, 95, 0, false},
      {"keep screen row, far", 10, 5, 60, 0x10, 0, 1, 60, 55, 0, true},
      {"keep screen row off without option", 10, 5, 60, 0x10, 0, 0, 60, 55, 0, true},
      {"keep screen row near the top", 10, 5, 3, 0x10, 0, 1, 3, 0, 0, true},
      {"keep screen row, near: scrolled", 10, 5, 14, 0x10, 0, 1, 14, 9, 0, true},
      {"keep screen row, near, stuck", 10, 5, 14, 0x10, 0, 1, 14, 9, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    open(200);
    int32_t js = c.jumpScroll, nm = c.notMove;
    JumpSetting.jumpScroll = &js;
    JumpSetting.jumpLineNotMove = &nm;
    doc->cursorRow = c.cursor;
    doc->topRow = c.top;
    messages.clear();
    dispatches = 0;
    unscrolled = std::strstr(c.id, "stuck") ? 2 : 0;  // then both are set at once
    GotoRow(doc, c.target, c.flags);
    EXPECT_EQ(c.wantCursor, doc->cursorRow);
    EXPECT_EQ(c.wantTop, doc->topRow);
    EXPECT_EQ(c.wantDispatches, dispatches);
    EXPECT_EQ(c.recorded ? c.cursor : -1, doc->jumpList[0]);
    EXPECT_EQ(c.recorded ? 1u : 0u, messages.size());
    EXPECT_EQ(0, doc->caretFrozen);
    BlockTableFree(doc);
  }
}

// The distance message, signed, in lines.
TEST_F(JumpTest, DistanceMessage) {
  open(100);
  doc->cursorRow = 40;
  GotoRow(doc, 10, 0);
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(std::string("-30 ") + "行移動", messages[0]);
}

// A smooth step that cannot reach the target stops and leaves the cursor.
TEST_F(JumpTest, SmoothStepsStopWhenStuck) {
  open(100);
  int32_t js = 20;
  JumpSetting.jumpScroll = &js;
  JumpHook.cursorDownRows = [](Document *, int32_t) {};  // the cursor never moves
  doc->cursorRow = 10;
  GotoRow(doc, 16, GOTO_SMOOTH);
  EXPECT_EQ(10, doc->cursorRow);
  EXPECT_EQ(2, dispatches);  // one step tried
  EXPECT_EQ(0, doc->caretFrozen);
}

// GotoLine: line start, line end on a folded line, a byte index, a second
// byte, a kept offset and a display-row argument.
TEST_F(JumpTest, GotoLineColumns) {
  MDoc m = {{"first", 0}, {std::string(200, 'b'), 0}, {"a\x82\xa0" "bc", 0}, {"last", 0}};
  ASSERT_TRUE(OpenModel(doc, m, 80, 1));
  doc->windowRows = 20;
  ASSERT_EQ(6u, doc->totalRows);  // line 1 is rows 1..3

  GotoLine(doc, 1, GOTO_NO_HISTORY, GOTO_LINE_END);
  EXPECT_EQ(3, doc->cursorRow);  // after the last character, on the last row
  EXPECT_EQ(40, doc->cursorOffsetInRow);
  EXPECT_EQ(-1, doc->wantedColumn);

  GotoLine(doc, 1, GOTO_NO_HISTORY, 170);
  EXPECT_EQ(3, doc->cursorRow);
  EXPECT_EQ(10, doc->cursorOffsetInRow);

  GotoLine(doc, 1, GOTO_NO_HISTORY, 0);
  EXPECT_EQ(1, doc->cursorRow);
  EXPECT_EQ(0, doc->cursorOffsetInRow);

  GotoLine(doc, 2, GOTO_NO_HISTORY, 2);  // the second byte of a wide character
  EXPECT_EQ(4, doc->cursorRow);
  EXPECT_EQ(1, doc->cursorOffsetInRow);

  GotoLine(doc, 2, GOTO_NO_HISTORY, 99);  // past the end: the row's length
  EXPECT_EQ(5, doc->cursorOffsetInRow);

  doc->cursorOffsetInRow = 3;
  doc->wantedColumn = 7;
  GotoLine(doc, 3, GOTO_NO_HISTORY, -1);  // the offset stays
  EXPECT_EQ(5, doc->cursorRow);
  EXPECT_EQ(3, doc->cursorOffsetInRow);
  EXPECT_EQ(7, doc->wantedColumn);

  GotoLine(doc, 2, GOTO_NO_HISTORY | GOTO_DISPLAY_ROW, 0);  // row 2 is in line 1
  EXPECT_EQ(1, doc->cursorRow);

  GotoLine(doc, 50, GOTO_NO_HISTORY, 0);  // past the end
  EXPECT_EQ(5, doc->cursorRow);
}

// The go-to-line text in its three modes.
TEST_F(JumpTest, ParseLineSpec) {
  open(300);
  doc->cursorRow = 9;  // line 10, 1-based
  doc->pageLines = 60;
  static const struct {
    const char *id, *text;
    int logical, pages;
    int32_t want;
  } cases[] = {
      {"plus 5 from line 10", "+5", 1, 0, 14}, {"zero", "0", 1, 0, 0},
      {"one", "1", 1, 0, 0},                   {"trailing letter", "12a", 1, 0, -1},
      {"empty", "", 1, 0, -1},                 {"sign only", "+", 1, 0, -1},
      {"blank inside", "1 2", 1, 0, -1},       {"minus past start", "-20", 1, 0, 0},
      {"past the end", "9999", 1, 0, JUMP_PAST_END},
      {"huge", "99999999999999999999", 1, 0, JUMP_PAST_END},
      {"rows plus", "+3", 0, 0, 12},           {"rows minus", "-30", 0, 0, 0},
      {"rows absolute", "42", 0, 0, 41},       {"page 3", "3", 0, 1, 120},
      {"page plus", "+1", 0, 1, 69},           {"page minus", "-1", 0, 1, 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.want, ParseLineSpec(doc, c.text, c.logical, c.pages)) << c.id;
}

// The key-macro form "MoveLine C,120" and its neighbours.
TEST_F(JumpTest, MacroStep) {
  open(300);
  EXPECT_EQ(1, MoveLineMacroStep(doc, "MoveLine C,120"));
  EXPECT_EQ(119, doc->cursorRow);
  EXPECT_EQ(-1, doc->jumpList[0]);  // steps record no history
  EXPECT_EQ(1, MoveLineMacroStep(doc, "MoveLineX S\t+5"));
  EXPECT_EQ(124, doc->cursorRow);
  doc->pageLines = 60;
  EXPECT_EQ(1, MoveLineMacroStep(doc, "MoveLine p,2"));
  EXPECT_EQ(60, doc->cursorRow);
  EXPECT_EQ(1, MoveLineMacroStep(doc, "MoveLine C"));  // missing token: nothing
  EXPECT_EQ(1, MoveLineMacroStep(doc, "MoveLine C,x"));
  EXPECT_EQ(60, doc->cursorRow);
  EXPECT_EQ(0, MoveLineMacroStep(doc, "MoveLines C,1"));
  EXPECT_EQ(1, MoveLineMacroStep(nullptr, "MoveLine C,1"));
}

// Returning to the last jump alternates between two places; the last edit.
TEST_F(JumpTest, MoveLastJumpAndModify) {
  open(300);
  doc->cursorRow = 5;
  GotoRow(doc, 150, 0);
  MoveLastJump(doc);
  EXPECT_EQ(5, doc->cursorRow);
  MoveLastJump(doc);
  EXPECT_EQ(150, doc->cursorRow);
  doc->lastEditLine = -1;
  MoveLastModify(doc);
  EXPECT_EQ(150, doc->cursorRow);
  doc->lastEditLine = 42;
  MoveLastModify(doc);
  EXPECT_EQ(42, doc->cursorRow);
}

}  // namespace
