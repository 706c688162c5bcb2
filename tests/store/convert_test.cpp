// Tests of the block conversions and indentation: a model-based run of
// random conversions over random selections (lines made of pieces whose
// conversions are known, tabs and spaces by column), each undone and redone;
// then the width classes, voicing marks, the line-length limit, folding,
// box selections and indentation.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "editor/store/change.h"
#include "editor/store/convert.h"
#include "editor/store/letter.h"
#include "editor/store/selection.h"
#include "editor/store/undo.h"
#include "tests/store/editmodel.h"
#include "tests/support/testutil.h"

namespace {

int32_t digitOn = 1, alphaOn = 1, kigouOn = 1, spaceOn = 1, kanaOn = 1;

class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("convert").c_str());
    StoreTestUp(160);
    ScriptAnswers({});
    SetKinsokuChars("", "");
    ASSERT_TRUE(CutBuffersCreate());
    doc = &DocumentTable[0];
    BlockCopyReset = 1;
    digitOn = alphaOn = kigouOn = spaceOn = kanaOn = 1;
    ZenHanClasses = {&digitOn, &alphaOn, &kigouOn, &spaceOn, &kanaOn};
  }
  void TearDown() override {
    ZenHanClasses = {};
    CutBuffersFree();
    StoreTestDown();
    ClearAskScript();
    FreeKinsokuChars();
  }
  void select(int32_t al, int32_t ai, int32_t cl, int32_t ci, int state = SEL_STREAM) {
    PlaceAnchor(doc, al, ai);
    PlaceCursor(doc, cl, ci);
    doc->selectionState = (uint8_t)state;
  }
  // Converts the whole of one line and returns it.
  std::string convertLine(const std::string &s, int type, int fold = 80, int fixed = 1) {
    if (!OpenModel(doc, {{s, 0}, {"", 2}}, fold, fixed)) return "<open failed>";
    select(0, 0, 0, (int32_t)s.size());
    ConvertSelection(doc, type);
    std::string got = ReadModel(doc)[0].text;
    StoreTestDown();
    StoreTestUp(160);
    CutBuffersCreate();
    return got;
  }
  Document *doc = nullptr;
};

// ---- the model ---------------------------------------------------------------------

// A piece and what types 2-7 make of it (all width classes on).
struct Piece {
  const char *text, *small, *capital, *zen, *han, *hira, *kata;
};
const Piece pieces[] = {
    {"a", "a", "A", "ａ", "a", "a", "a"},
    {"Z", "z", "Z", "Ｚ", "Z", "Z", "Z"},
    {"5", "5", "5", "５", "5", "5", "5"},
    {" ", " ", " ", "　", " ", " ", " "},
    {"!", "!", "!", "！", "!", "!", "!"},
    {"\t", "\t", "\t", "\t", "\t", "\t", "\t"},
    {"Ｂ", "ｂ", "Ｂ", "Ｂ", "B", "Ｂ", "Ｂ"},
    {"ｑ", "ｑ", "Ｑ", "ｑ", "q", "ｑ", "ｑ"},
    {"＄", "＄", "＄", "＄", "$", "＄", "＄"},
    {"ｱ", "ｱ", "ｱ", "ア", "ｱ", "ｱ", "ｱ"},
    {"ｶﾞ", "ｶﾞ", "ｶﾞ", "ガ", "ｶﾞ", "ｶﾞ", "ｶﾞ"},
    {"ﾊﾟ", "ﾊﾟ", "ﾊﾟ", "パ", "ﾊﾟ", "ﾊﾟ", "ﾊﾟ"},
    {"ｳﾞ", "ｳﾞ", "ｳﾞ", "ヴ", "ｳﾞ", "ｳﾞ", "ｳﾞ"},
    {"ア", "ア", "ア", "ア", "ｱ", "あ", "ア"},
    {"ガ", "ガ", "ガ", "ガ", "ｶﾞ", "が", "ガ"},
    {"ー", "ー", "ー", "ー", "ｰ", "ー", "ー"},
    {"あ", "あ", "あ", "あ", "あ", "あ", "ア"},
    {"ぱ", "ぱ", "ぱ", "ぱ", "ぱ", "ぱ", "パ"},
    {"ヴ", "ヴ", "ヴ", "ヴ", "ｳﾞ", "ヴ", "ヴ"},
    {"ヵ", "ヵ", "ヵ", "ヵ", "ヵ", "ヵ", "ヵ"},
    {"漢", "漢", "漢", "漢", "漢", "漢", "漢"},
    {"\x95\x5c", "\x95\x5c", "\x95\x5c", "\x95\x5c", "\x95\x5c", "\x95\x5c", "\x95\x5c"},
    {"\xff\x80", "\xff\x80", "\xff\x80", "\xff\x80", "\xff\x80", "\xff\x80", "\xff\x80"},
};
const int PIECES = (int)(sizeof pieces / sizeof pieces[0]);

const char *pieceAs(const Piece &p, int type) {
  switch (type) {
    case 2: return p.small;
    case 3: return p.capital;
    case 4: return p.zen;
    case 5: return p.han;
    case 6: return p.hira;
    default: return p.kata;
  }
}

typedef std::vector<int> PLine;  // piece numbers

std::string joined(const PLine &l, size_t from = 0, size_t to = (size_t)-1) {
  std::string s;
  for (size_t k = from; k < l.size() && k < to; k++) s += pieces[l[k]].text;
  return s;
}

// Types 10 and 11 on bytes [a, b) of s.
std::string tabModel(const std::string &s, size_t a, size_t b, int type, int ts) {
  if (type == 10) {
    if (a != 0) return s;
    size_t n = 0;
    while (n < b && s[n] == ' ') n++;
    size_t tabs = n / (size_t)ts;
    return std::string(tabs, '\t') + s.substr(tabs * (size_t)ts);
  }
  std::string out;
  int col = 0;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\t' && i >= a && i < b) {
      int next = (col / ts + 1) * ts;
      out += std::string((size_t)(next - col), ' ');
      col = next;
      continue;
    }
    out += s[i];
    col = s[i] == '\t' ? (col / ts + 1) * ts : col + 1;
  }
  return out;
}

struct ConvertRun {
  int foldWidth;
  int fixedCells;
  unsigned series;
};

class ConvertModel : public ConvertTest, public ::testing::WithParamInterface<ConvertRun> {};

TEST_P(ConvertModel, RandomConversionsUndoAndRedo) {
  const ConvertRun run = GetParam();
  std::mt19937 rng(run.series);
  std::vector<PLine> lines(8);
  for (PLine &l : lines)
    for (int k = (int)(rng() % 16); k > 0; k--) l.push_back((int)(rng() % PIECES));
  MDoc m;
  for (const PLine &l : lines) m.push_back({joined(l), 0});
  m.push_back({"", 2});
  ASSERT_TRUE(OpenModel(doc, m, run.foldWidth, run.fixedCells));
  doc->tabWidth = (uint8_t)(rng() % 2 ? 4 : 8);
  static const int types[] = {2, 3, 4, 5, 6, 7, 10, 11};
  for (int step = 0; step < 300; step++) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Selection ends on piece boundaries: a voicing mark stays with its kana.
    size_t l1 = rng() % lines.size(), l2 = rng() % lines.size();
    if (l1 > l2) std::swap(l1, l2);
    size_t p1 = rng() % (lines[l1].size() + 1), p2 = rng() % (lines[l2].size() + 1);
    if (l1 == l2 && p1 > p2) std::swap(p1, p2);
    int32_t i1 = (int32_t)joined(lines[l1], 0, p1).size();
    int32_t i2 = (int32_t)joined(lines[l2], 0, p2).size();
    if (rng() % 2) select((int32_t)l1, i1, (int32_t)l2, i2);
    else select((int32_t)l2, i2, (int32_t)l1, i1);
    int type = types[rng() % 8];
    MDoc before = m;
    uint16_t counter = doc->editCounter;
    ConvertSelection(doc, type);
    for (size_t l = l1; l <= l2; l++) {
      size_t from = l == l1 ? p1 : 0, to = l == l2 ? p2 : lines[l].size();
      if (type >= 10) {
        std::string s = joined(lines[l]);
        size_t a = joined(lines[l], 0, from).size(), b = joined(lines[l], 0, to).size();
        m[l].text = tabModel(s, a, b, type, doc->tabWidth);
        continue;
      }
      std::string s = joined(lines[l], 0, from);
      for (size_t k = from; k < to; k++) s += pieceAs(pieces[lines[l][k]], type);
      m[l].text = s + joined(lines[l], to);
    }
    ASSERT_EQ(ShowModel(ReadModel(doc)), ShowModel(m)) << "type " << type;
    ASSERT_TRUE(BlockTableCheck(doc, __LINE__));
    ASSERT_TRUE(RowsOnCharStarts(doc));
    bool empty = l1 == l2 && p1 == p2;
    EXPECT_EQ(doc->selectionState, empty ? SEL_STREAM : SEL_NONE) << "an empty range does nothing";
    doc->selectionState = SEL_NONE;
    if (m == before) {
      EXPECT_EQ(doc->editCounter, counter) << "a conversion that changes nothing records nothing";
      continue;
    }
    EXPECT_EQ(doc->editCounter, (uint16_t)(counter + 1));
    Undo(doc);
    ASSERT_EQ(ShowModel(ReadModel(doc)), ShowModel(before)) << "undo of type " << type;
    UndoUndo(doc);
    ASSERT_EQ(ShowModel(ReadModel(doc)), ShowModel(m)) << "redo of type " << type;
    // The undo buffer is kept and the lines go back to their pieces: undo
    // the step for good so the piece model stays true.
    Undo(doc);
    m = before;
  }
  EXPECT_TRUE(AskedQuestions().empty());
}

INSTANTIATE_TEST_SUITE_P(Pitches, ConvertModel,
                         ::testing::Values(ConvertRun{80, 1, 1}, ConvertRun{80, 0, 2},
                                           ConvertRun{20, 1, 3}, ConvertRun{21, 0, 4}));

// ---- the rules one by one ------------------------------------------------------------------

TEST_F(ConvertTest, WidthClassesAndVoicingMarks) {
  alphaOn = 0;
  EXPECT_EQ(convertLine("a5", 4), "a５");
  alphaOn = 1;
  EXPECT_EQ(convertLine("ｶﾞﾊﾟﾊﾞｳﾞﾀﾞﾞ", 4), "ガパバヴダ゛");
  EXPECT_EQ(convertLine("ｱﾟ", 4), "ア゜");  // a mark after a kana it does not fit stays
  kanaOn = 0;
  EXPECT_EQ(convertLine("ｶﾞa", 4), "ｶﾞａ");
  EXPECT_EQ(convertLine("ガＡ", 5), "ガA");
  kanaOn = 1;
  spaceOn = 0;
  EXPECT_EQ(convertLine("　 ", 5), "　 ");
  EXPECT_EQ(convertLine("a b", 4), "ａ ｂ");
  spaceOn = 1;
  kigouOn = 0;
  digitOn = 0;
  EXPECT_EQ(convertLine("！１x", 5), "！１x");
  EXPECT_EQ(convertLine("ガあ漢", 5), "ｶﾞあ漢");
  EXPECT_EQ(convertLine("ヴヵヶ", 6), "ヴヵヶ");
  EXPECT_EQ(convertLine("がヴ", 7), "ガヴ");
}

TEST_F(ConvertTest, TabsAndSpacesByColumn) {
  // The Part's cases: ten spaces with TabStop 4; two letters and a tab with 8.
  ASSERT_TRUE(OpenModel(doc, {{std::string(10, ' ') + "x", 0}, {"ab\tc", 0}, {"  y", 0}, {"", 2}}));
  doc->tabWidth = 4;
  select(0, 0, 1, 0);
  ConvertSelection(doc, CONVERT_SPACE_TO_TAB);
  EXPECT_EQ(ReadModel(doc)[0].text, "\t\t  x");
  doc->tabWidth = 8;
  select(1, 0, 2, 0);
  ConvertSelection(doc, CONVERT_TAB_TO_SPACE);
  EXPECT_EQ(ReadModel(doc)[1].text, "ab      c");
  // A selection that starts inside a line leaves that line's spaces alone.
  select(2, 1, 3, 0);
  ConvertSelection(doc, CONVERT_SPACE_TO_TAB);
  EXPECT_EQ(ReadModel(doc)[2].text, "  y");
}

TEST_F(ConvertTest, OnlyTheSelectedBytesChange) {
  // Starting after the first of a run of full-width letters.
  ASSERT_TRUE(OpenModel(doc, {{"ＡＢＣＤ", 0}, {"", 2}}));
  select(0, 2, 0, 6);
  ConvertSelection(doc, CONVERT_TO_SMALL);
  EXPECT_EQ(ReadModel(doc)[0].text, "ＡｂｃＤ");
  // A line selection being extended by the cursor is also converted and ends.
  select(0, 0, 1, 0, SEL_LINE_EXTEND);
  ConvertSelection(doc, CONVERT_TO_CAPITAL);
  EXPECT_EQ(ReadModel(doc)[0].text, "ＡＢＣＤ");
  EXPECT_EQ(doc->selectionState, SEL_NONE);
}

TEST_F(ConvertTest, LongLinesStopAtTheLimitAndFoldOnCharacters) {
  // 2048 letters become 4096 bytes: the most a line may hold.
  EXPECT_EQ(convertLine(std::string(2048, 'a'), 4, 21, 1).size(), 4096u);
  // One more is refused; the line stays as it was and the user is told.
  ScriptAnswers({1});
  EXPECT_EQ(convertLine(std::string(2049, 'a'), 4), std::string(2049, 'a'));
  // Tabs to spaces past the limit: refused as well.
  ScriptAnswers({1});
  EXPECT_EQ(convertLine(std::string(1000, '\t'), 11), std::string(1000, '\t'));
  // Halving the width refolds into rows that never split a character.
  ASSERT_TRUE(OpenModel(doc, {{"ａガ漢ｂ\x95\x5cｃアあ", 0}, {"", 2}}, 21, 1));
  select(0, 0, 0, 18);
  ConvertSelection(doc, CONVERT_TO_HANKAKU);
  EXPECT_EQ(ReadModel(doc)[0].text, "aｶﾞ漢b\x95\x5c" "cｱあ");
  EXPECT_TRUE(RowsOnCharStarts(doc));
  EXPECT_TRUE(BlockTableCheck(doc, __LINE__));
}

TEST_F(ConvertTest, BoxSelectionsConvertTheirColumns) {
  ASSERT_TRUE(OpenModel(doc, {{"abcdef", 0}, {"ghijkl", 0}, {"", 2}}));
  select(0, 1, 1, 3, SEL_BOX);
  uint16_t counter = doc->editCounter;
  ConvertSelection(doc, CONVERT_TO_CAPITAL);
  EXPECT_EQ(ReadModel(doc)[0].text, "aBCdef");
  EXPECT_EQ(ReadModel(doc)[1].text, "gHIjkl");
  EXPECT_EQ(doc->editCounter, (uint16_t)(counter + 1));
  Undo(doc);
  EXPECT_EQ(ReadModel(doc)[1].text, "ghijkl");
  ASSERT_TRUE(OpenModel(doc, {{"a\tb", 0}, {"\t", 0}, {"", 2}}));
  select(0, 0, 1, 3, SEL_BOX);
  counter = doc->editCounter;
  ConvertSelection(doc, CONVERT_TAB_TO_SPACE);  // no tab conversions in a box
  EXPECT_EQ(doc->editCounter, counter);
  EXPECT_EQ(ReadModel(doc)[0].text, "a\tb");
}

TEST_F(ConvertTest, IndentAndUnindentWholeLines) {
  ASSERT_TRUE(OpenModel(doc, {{"a", 0}, {"\tb", 0}, {"  c", 0}, {"d", 0}, {"", 2}}));
  select(0, 0, 3, 0, SEL_STREAM);
  uint16_t counter = doc->editCounter;
  BlockIndent(doc);
  EXPECT_EQ(ShowModel(ReadModel(doc)),
            ShowModel({{"\ta", 0}, {"\t\tb", 0}, {"\t  c", 0}, {"d", 0}, {"", 2}}));
  EXPECT_EQ(doc->editCounter, (uint16_t)(counter + 1));
  EXPECT_EQ(doc->anchorRow, 0);
  EXPECT_EQ(doc->cursorRow, 3);
  BlockUnindent(doc);
  BlockUnindent(doc);
  EXPECT_EQ(ShowModel(ReadModel(doc)),
            ShowModel({{"a", 0}, {"b", 0}, {"  c", 0}, {"d", 0}, {"", 2}}));
  Undo(doc);
  Undo(doc);
  Undo(doc);
  EXPECT_EQ(ReadModel(doc)[1].text, "\tb");
  EXPECT_EQ(ReadModel(doc)[0].text, "a");
  // Anchor and cursor on one row: nothing.
  select(1, 0, 1, 1, SEL_STREAM);
  counter = doc->editCounter;
  BlockIndent(doc);
  EXPECT_EQ(doc->editCounter, counter);
}

}  // namespace
