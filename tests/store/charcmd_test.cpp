// Tests of the character commands: the ruled-line character chosen over a
// table of neighbours (each box character's joins, both styles and the ASCII
// style, at line ends and next to double-byte characters), the drawing
// commands in four directions with their undo, split and merge, the case of
// one character, JIS to Shift-JIS over the valid range and its edges, the
// duplicated line and the control codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/store/charcmd.h"
#include "editor/store/letter.h"
#include "editor/store/undo.h"
#include "lib/wjis.h"
#include "tests/store/editmodel.h"
#include "tests/support/testutil.h"

namespace {

int32_t style = RULE_HEAVY;

class CharTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("charcmd").c_str());
    StoreTestUp(160);
    ScriptAnswers({});
    SetKinsokuChars("", "");
    ASSERT_TRUE(CutBuffersCreate());
    doc = &DocumentTable[0];
    style = RULE_HEAVY;
    RuleStyle = &style;
    StoreHook.gotoLine = [](Document *d, int32_t line, int32_t index, unsigned) {
      CursorToLineIndex(d, line, index);
    };
  }
  void TearDown() override {
    RuleStyle = nullptr;
    CutBuffersFree();
    StoreTestDown();
    ClearAskScript();
    FreeKinsokuChars();
  }
  std::string choose(int direction) {
    char out[2];
    int n = ChooseRuleChar(doc, direction, out);
    return std::string(out, (size_t)n);
  }
  std::string line(int i) { return ReadModel(doc)[(size_t)i].text; }
  Document *doc = nullptr;
};

// The character chosen at the middle of a 3x3 field (row 1, column 2) from
// its neighbours; "." is an empty cell (two spaces, or one in ASCII).
TEST_F(CharTest, ChooseByNeighbours) {
  static const struct {
    const char *id;
    int style;
    const char *above, *row, *below;  // the cursor sits at the row's cell 1
    int direction;
    const char *want;
  } cases[] = {
      {"alone right", RULE_HEAVY, "", "", "", RULE_RIGHT, "━"},
      {"alone down", RULE_HEAVY, "", "", "", RULE_DOWN, "┃"},
      {"light alone", RULE_LIGHT, "", "", "", RULE_LEFT, "─"},
      {"left heavy, going down", RULE_HEAVY, "", "━", "", RULE_DOWN, "┓"},
      {"left heavy, going right", RULE_HEAVY, "", "━", "", RULE_RIGHT, "━"},
      {"above heavy, going right", RULE_HEAVY, "　┃", "", "", RULE_RIGHT, "┗"},
      {"above and below, right", RULE_HEAVY, "　┃", "", "　┃", RULE_RIGHT, "┣"},
      {"cross", RULE_HEAVY, "　┃", "━　━", "　┃", RULE_DOWN, "╋"},
      {"above light, light style", RULE_LIGHT, "　│", "", "", RULE_RIGHT, "└"},
      {"above light in heavy style", RULE_HEAVY, "　│", "━", "", RULE_RIGHT, "┷"},
      {"left light, heavy going down", RULE_HEAVY, "", "─", "", RULE_DOWN, "┓"},
      {"above heavy, light style", RULE_LIGHT, "　┃", "─", "", RULE_RIGHT, "┸"},
      {"no mixed entry: moved to own", RULE_LIGHT, "　┃", "", "", RULE_DOWN, "│"},
      {"left is not a box char", RULE_HEAVY, "", "漢", "", RULE_DOWN, "┃"},
      {"above half a cell off", RULE_HEAVY, " ┃", "", "", RULE_RIGHT, "━"},
      {"above too short", RULE_HEAVY, "┃", "", "", RULE_RIGHT, "━"},
      {"ascii alone", RULE_ASCII, "", "", "", RULE_RIGHT, "-"},
      {"ascii corner", RULE_ASCII, " |", "-", "", RULE_RIGHT, "+"},
      {"ascii vertical", RULE_ASCII, " |", "", "", RULE_DOWN, "|"},
      {"ascii plus below", RULE_ASCII, "", "", " +", RULE_UP, "|"},
  };
  for (const auto &c : cases) {
    style = c.style;
    std::string row = c.row;
    int w = c.style == RULE_ASCII ? 1 : 2;
    // the cursor cell is the row's second cell; pad the row's first cell
    if (row.empty()) row = std::string((size_t)w, ' ');
    MDoc m = {{c.above, 0}, {row, 0}, {c.below, 0}, {"", 2}};
    BlockTableFree(doc);
    ASSERT_TRUE(OpenModel(doc, m)) << c.id;
    doc->freeCursor = 1;
    PlaceCursor(doc, 1, 0);
    doc->cursorOffsetInRow = w;  // beyond a short row with the free cursor
    EXPECT_EQ(choose(c.direction), c.want) << c.id;
  }
}

// Every table entry's mask is unique, and a neighbour carrying each of the
// 32 characters joins the cell exactly by the bit that points at it.
TEST_F(CharTest, EveryBoxCharacterJoinsByItsBits) {
  for (int i = 0; i < RULE_CHARS; i++)
    for (int k = i + 1; k < RULE_CHARS; k++) EXPECT_NE(RuleCharTable[i].mask, RuleCharTable[k].mask);
  for (const RuleChar &r : RuleCharTable) {
    char ch[3] = {(char)(r.code >> 8), (char)r.code, 0};
    std::string left = std::string(ch);
    MDoc m = {{"", 0}, {left, 0}, {"", 2}};
    BlockTableFree(doc);
    ASSERT_TRUE(OpenModel(doc, m));
    doc->freeCursor = 1;
    PlaceCursor(doc, 1, 2);
    for (int s : {RULE_HEAVY, RULE_LIGHT}) {
      style = s;
      std::string got = choose(RULE_DOWN);
      int own = s == RULE_HEAVY ? 0 : 4;
      bool joinsOwn = (r.mask >> own) & RULE_RIGHT, joinsOther = (r.mask >> (4 - own)) & RULE_RIGHT;
      int want = RULE_DOWN << own;
      if (joinsOwn) want |= RULE_LEFT << own;
      else if (joinsOther) want |= RULE_LEFT << (4 - own);
      int code = -1;
      for (const RuleChar &e : RuleCharTable)
        if (e.mask == want) code = e.code;
      if (code < 0)
        for (const RuleChar &e : RuleCharTable)
          if (e.mask == ((want & 0xF) | (want >> 4)) << own) code = e.code;
      if (code < 0) code = s == RULE_HEAVY ? 0x84AB : 0x84A0;  // the fallback of a vertical move
      char w[3] = {(char)(code >> 8), (char)code, 0};
      EXPECT_EQ(got, std::string(w)) << std::hex << r.code << " style " << s;
    }
  }
}

// Three CharRuleRight on an empty row draw three heavy horizontals; a
// CharRuleDown after them turns the corner; the ASCII style draws '-' and
// '+'.  Each command is one undo step.
TEST_F(CharTest, DrawingCommands) {
  ASSERT_TRUE(OpenModel(doc, {{"", 0}, {"", 0}, {"", 2}}));
  doc->freeCursor = 1;
  PlaceCursor(doc, 0, 0);
  for (int i = 0; i < 3; i++) CharRuleRight(doc);
  EXPECT_EQ(line(0), "━━━");
  CharRuleDown(doc);
  EXPECT_EQ(line(0), "━━━┓");
  int32_t l, i;
  CursorAt(doc, &l, &i);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(doc->cursorOffsetInRow, 6);
  EXPECT_EQ(line(1), "      ") << "the row below padded up to the cursor";
  CharRuleDown(doc);
  EXPECT_EQ(line(1), "      ┃");
  Undo(doc);
  EXPECT_EQ(line(1), "      ") << "the padding and the character are one step";
  Undo(doc);
  EXPECT_EQ(line(0), "━━━");
  EXPECT_EQ(line(1), "");

  BlockTableFree(doc);
  ASSERT_TRUE(OpenModel(doc, {{"", 0}, {"", 2}}));
  style = RULE_ASCII;
  PlaceCursor(doc, 0, 0);
  for (int k = 0; k < 3; k++) CharRuleRight(doc);
  CharRuleDown(doc);
  EXPECT_EQ(line(0), "---+");

  // Up on the first row draws and stays on the character.
  BlockTableFree(doc);
  ASSERT_TRUE(OpenModel(doc, {{"ab", 0}, {"", 2}}));
  style = RULE_HEAVY;
  PlaceCursor(doc, 0, 0);
  CharRuleUp(doc);
  EXPECT_EQ(line(0), "┃");
  CursorAt(doc, &l, &i);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(i, 0);

  // Left draws and lands on the whole cell before it, over a half-width pair.
  BlockTableFree(doc);
  ASSERT_TRUE(OpenModel(doc, {{"ab　", 0}, {"", 2}}));
  PlaceCursor(doc, 0, 2);
  CharRuleLeft(doc);
  EXPECT_EQ(line(0), "ab━");
  CursorAt(doc, &l, &i);
  EXPECT_EQ(i, 0);
}

TEST_F(CharTest, SplitMergeAndCase) {
  ASSERT_TRUE(OpenModel(doc, {{"x漢\x81\x81" "Ａｂc9", 0}, {"next", 0}, {"", 2}}));
  PlaceCursor(doc, 0, 1);
  CharSplit(doc);
  EXPECT_EQ(line(0), "x\xff\x8a\xbf\x81\x81Ａｂc9");
  int32_t l, i;
  CursorAt(doc, &l, &i);
  EXPECT_EQ(i, 4);
  CharSplit(doc);  // 0x81 0x81: the trail is itself a lead byte
  EXPECT_EQ(line(0), "x\xff\x8a\xbf\xff\x81\xff\x81Ａｂc9");
  PlaceCursor(doc, 0, 4);
  CharMerge(doc);
  PlaceCursor(doc, 0, 1);
  CharMerge(doc);
  EXPECT_EQ(line(0), "x漢\x81\x81Ａｂc9");
  CursorAt(doc, &l, &i);
  EXPECT_EQ(i, 3);

  PlaceCursor(doc, 0, 5);
  for (int k = 0; k < 5; k++) CharChangeAlpha(doc);  // Ａ ｂ c 9, then past the end
  EXPECT_EQ(line(0), "x漢\x81\x81ａＢC9");
  CursorAt(doc, &l, &i);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(i, 0);
}

// JIS to Shift-JIS: both bytes 0x21-0x7E; 0x20 and 0x7F on either side
// change nothing.
TEST_F(CharTest, JisToSjisOverTheRangeAndItsEdges) {
  static const struct {
    const char *id;
    const char *text;
    const char *want;
  } cases[] = {
      {"first", "!!", "\x81\x40"},
      {"hiragana a", "$\"", "\x82\xa0"},
      {"kanji", "4A", "\x8a\xbf"},
      {"last", "~~", "\xef\xfc"},
      {"row 0x7F", "\x7f!", "\x7f!"},
      {"cell 0x7F", "!\x7f", "!\x7f"},
      {"cell 0x20", "! ", "! "},
      {"row 0x20", " !", " !"},
      {"one byte", "!", "!"},
  };
  for (const auto &c : cases) {
    BlockTableFree(doc);
    ASSERT_TRUE(OpenModel(doc, {{c.text, 0}, {"", 2}})) << c.id;
    PlaceCursor(doc, 0, 0);
    CharChangeJisToSjis(doc);
    EXPECT_EQ(line(0), c.want) << c.id;
  }
  // Every valid code converts to a double-byte character.
  for (int row = 0x21; row <= 0x7E; row++)
    for (int cell = 0x21; cell <= 0x7E; cell++) {
      uint16_t s = JisToSjis(row, cell);
      ASSERT_TRUE(IsSjisLead((uint8_t)(s >> 8))) << row << " " << cell;
      uint8_t t = (uint8_t)s;
      ASSERT_TRUE((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC));
      ASSERT_EQ(SjisToJis(s >> 8, t), (uint16_t)(row << 8 | cell));
    }
}

TEST_F(CharTest, LineCopyAndControlCodes) {
  ASSERT_TRUE(OpenModel(doc, {{"abc", 1}, {"", 2}}));
  PlaceCursor(doc, 0, 1);
  CharLine(doc);
  EXPECT_TRUE(SameModel(ReadModel(doc), {{"abc", 1}, {"abc", 1}, {"", 2}}));
  PlaceCursor(doc, 0, 1);
  CharControlInput(doc, 9);
  EXPECT_EQ(line(0), "a\tbc");
  CharControlInput(doc, 10);
  EXPECT_TRUE(SameModel(ReadModel(doc), {{"a\t", 1}, {"bc", 1}, {"abc", 1}, {"", 2}}));
}

}  // namespace
