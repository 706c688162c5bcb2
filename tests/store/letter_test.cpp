// Tests of typing: a model-based run of random typing (insert, overwrite,
// beyond the row's end), text put without moving the cursor and newlines
// with automatic indentation, each step checked against a vector of lines,
// undone and redone; then the rules the model leaves out: ruled lines, tabs,
// the typing rhythm, the line-length limit and editability.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "editor/store/change.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/selection.h"
#include "editor/store/undo.h"
#include "tests/store/editmodel.h"
#include "tests/support/testutil.h"

namespace {

class LetterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("letter").c_str());
    StoreTestUp(160);
    ScriptAnswers({});
    SetKinsokuChars("", "");
    doc = &DocumentTable[0];
    RuleProtect = 0;
  }
  void TearDown() override {
    RuleProtect = 0;
    StoreTestDown();
    ClearAskScript();
    FreeKinsokuChars();
  }
  Document *doc = nullptr;
};

// ---- the model of typing -----------------------------------------------------------------

// What overwriting `t` at index i of s replaces: proportional, whole
// characters byte for byte up to a tab; fixed pitch, whole characters until
// the text's columns are covered, counting columns from the line start
// within fold rows, a tab only when covered whole.  A space follows when a
// double-byte character was replaced by fewer columns.
std::string overwriteModel(std::string s, size_t i, const std::string &t, bool fixed, int fold,
                           int tab) {
  size_t j = 0, end = i;
  int col = 0, covered = 0;
  bool lastDouble = false;
  if (!fixed) {
    for (j = i; j < s.size() && j - i < t.size() && s[j] != '\t';) {
      int size = MCharSize(s, j);
      lastDouble = size == 2;
      j += (size_t)size;
    }
    end = j;
    covered = (int)(end - i);
  } else {
    while (j < s.size() && (j < i || covered < (int)t.size())) {
      int size = MCharSize(s, j);
      int w = 1;
      if (s[j] == '\t') {
        int next = std::min((col / tab + 1) * tab, fold);
        w = next > col ? next - col : 1;
      } else if (size == 2) {
        if (col + 2 > fold) col = 0;
        w = 2;
      }
      if (j >= i) {
        if (s[j] == '\t' && covered + w > (int)t.size()) break;
        covered += w;
        end = j + (size_t)size;
        lastDouble = size == 2;
      }
      col += w;
      if (col >= fold) col = 0;
      j += (size_t)size;
    }
  }
  std::string put = t;
  if (lastDouble && (int)t.size() < covered) put += " ";
  return s.replace(i, end - i, put);
}

std::string blanks(int n, bool zen) {
  std::string s;
  int i = 0;
  if (zen)
    for (; i + 1 < n; i += 2) s += "　";
  for (; i < n; i++) s += " ";
  return s;
}

std::string indentModel(const std::string &s, size_t idx, int autoIndent, bool zen) {
  if (autoIndent == 0) return "";
  size_t j = 0;
  while (j < idx) {
    if (s[j] == ' ' || s[j] == '\t') j++;
    else if (zen && j + 1 < idx && s.compare(j, 2, "　") == 0) j += 2;
    else break;
  }
  std::string ind = s.substr(0, j);
  if (autoIndent == 2 && s[idx - 1] == '{') {
    std::vector<int> starts = CharStarts(s.substr(0, idx));
    if (std::find(starts.begin(), starts.end(), (int)idx - 1) != starts.end()) ind = "\t" + ind;
  }
  return ind;
}

struct TypingRun {
  int foldWidth;
  int fixedCells;
  unsigned series;
};

class TypingModel : public LetterTest, public ::testing::WithParamInterface<TypingRun> {};

TEST_P(TypingModel, RandomTypingNewlinesUndoAndRedo) {
  const TypingRun run = GetParam();
  static const char *const pieces[] = {"a", "b", " ", "{", "漢", "字", "ｱ", "ー", "　"};
  MDoc m = {{"abc", 0}, {"  def {", 0}, {"漢字ｱ", 0}, {"\t x", 0}, {"", 2}};
  ASSERT_TRUE(OpenModel(doc, m, run.foldWidth, run.fixedCells));
  std::mt19937 rng(run.series);
  for (int step = 0; step < 500; step++) {
    SCOPED_TRACE("step " + std::to_string(step));
    MDoc before = m;
    int32_t L = (int32_t)(rng() % m.size());
    std::vector<int> starts = CharStarts(m[L].text);
    int32_t idx = starts[rng() % starts.size()];
    PlaceCursor(doc, L, idx);
    doc->overwrite = 0;
    uint16_t counter = doc->editCounter;
    int32_t wantLine = L, wantIndex = idx;
    int op = (int)(rng() % 10);
    if (m[L].text.size() > 150) op = 6;  // keep lines short: break this one
    std::string t;
    for (int k = 1 + (int)(rng() % 3); k > 0; k--) t += pieces[rng() % 9];
    if (op <= 4) {  // type, inserting or overwriting
      bool over = rng() % 3 == 0;
      doc->overwrite = (uint8_t)over;
      bool tabUnder = (size_t)idx < m[L].text.size() && m[L].text[idx] == '\t';
      TypeText(doc, t.data(), (int)t.size());
      if (over && (size_t)idx < m[L].text.size() && !(tabUnder && !run.fixedCells))
        m[L].text = overwriteModel(m[L].text, (size_t)idx, t, run.fixedCells != 0, run.foldWidth,
                                   doc->tabWidth);
      else
        m[L].text.insert((size_t)idx, t);
      wantIndex = idx + (int32_t)t.size();
    } else if (op == 5) {  // put, the cursor staying
      PutTextInsert(doc, t.data(), (int)t.size(), 0);
      m[L].text.insert((size_t)idx, t);
    } else if (op <= 7) {  // newline
      doc->autoIndent = (uint8_t)(rng() % 3);
      doc->autoIndentZen = (uint8_t)(rng() % 2);
      int which = (int)(rng() % 3);
      int end = which == 2 ? LINE_END_NONE : LINE_END_CRLF;
      int ai = which == 0 ? doc->autoIndent : 0;
      if (which == 0) CharReturn(doc);
      else if (which == 1) CharReturn2(doc);
      else CharPReturn(doc);
      std::string s = m[L].text;
      if (idx == 0) {
        m.insert(m.begin() + L, MLine{"", end});
        wantLine = L + 1;
        wantIndex = 0;
      } else {
        std::string ind = indentModel(s, (size_t)idx, ai, doc->autoIndentZen);
        m[L].text = s.substr(0, (size_t)idx);
        int oldEnd = m[L].end;
        m[L].end = end;
        m.insert(m.begin() + L + 1, MLine{ind + s.substr((size_t)idx), oldEnd});
        wantLine = L + 1;
        wantIndex = (int32_t)ind.size();
      }
    } else {  // beyond the row's end
      int gap = 1 + (int)(rng() % 5);
      bool zen = rng() % 2;
      doc->freeCursorZen = (uint8_t)zen;
      PlaceCursor(doc, L, (int32_t)m[L].text.size());
      doc->cursorOffsetInRow += gap;
      doc->overwrite = (uint8_t)(rng() % 2);
      TypeText(doc, t.data(), (int)t.size());
      m[L].text += blanks(gap, zen) + t;
      wantIndex = (int32_t)m[L].text.size();
      doc->freeCursorZen = 0;
    }
    ASSERT_EQ(ShowModel(ReadModel(doc)), ShowModel(m));
    ASSERT_TRUE(BlockTableCheck(doc, __LINE__));
    ASSERT_TRUE(RowsOnCharStarts(doc));
    int32_t cl, ci;
    CursorAt(doc, &cl, &ci);
    EXPECT_EQ(cl, wantLine);
    EXPECT_EQ(ci, wantIndex);
    if (m == before) continue;
    EXPECT_EQ(doc->editCounter, (uint16_t)(counter + 1));
    Undo(doc);
    ASSERT_EQ(ShowModel(ReadModel(doc)), ShowModel(before)) << "undo";
    UndoUndo(doc);
    ASSERT_EQ(ShowModel(ReadModel(doc)), ShowModel(m)) << "redo";
    ASSERT_TRUE(BlockTableCheck(doc, __LINE__));
  }
  EXPECT_TRUE(AskedQuestions().empty());
}

INSTANTIATE_TEST_SUITE_P(Pitches, TypingModel,
                         ::testing::Values(TypingRun{254, 1, 1}, TypingRun{254, 0, 2},
                                           TypingRun{20, 0, 3}, TypingRun{23, 1, 4}));

// ---- the rules the model leaves out -----------------------------------------------------

// Overwriting next to tabs and double-byte characters.
TEST_F(LetterTest, OverwriteCases) {
  static const struct {
    const char *id;
    int fixed;
    const char *line;
    int index;
    const char *text;
    const char *want;
  } cases[] = {
      {"dbcs by one, fixed", 1, "漢x", 0, "a", "a x"},
      {"dbcs by two, fixed", 1, "漢x", 0, "ab", "abx"},
      {"dbcs by one, proportional", 0, "漢x", 0, "a", "a x"},
      {"dbcs by two, proportional", 0, "漢x", 0, "ab", "abx"},
      {"stops before a tab, proportional", 0, "ab\tc", 0, "xyz", "xyz\tc"},
      {"tab not covered, fixed", 1, "ab\tc", 1, "xy", "axy\tc"},
      {"tab covered, fixed", 1, "ab\tc", 2, "123456", "ab123456c"},
      {"past the line end", 0, "ab", 1, "xyz", "axyz"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(OpenModel(doc, {{c.line, 0}, {"", 2}}, 80, c.fixed));
    doc->tabWidth = 8;
    PlaceCursor(doc, 0, c.index);
    doc->overwrite = 1;
    TypeText(doc, c.text, (int)std::strlen(c.text));
    EXPECT_EQ(ReadModel(doc)[0].text, c.want);
    BlockTableFree(doc);
  }
}

// A tab under the cursor of a proportional document is never overwritten:
// the text goes in front of it.
TEST_F(LetterTest, ProportionalTabUnderCursorInserts) {
  ASSERT_TRUE(OpenModel(doc, {{"a\tb", 0}, {"", 2}}, 80, 0));
  PlaceCursor(doc, 0, 1);
  doc->overwrite = 1;
  TypeText(doc, "xy", 2);
  EXPECT_EQ(ReadModel(doc)[0].text, "axy\tb");
}

TEST_F(LetterTest, RuledLinesKeepTheirColumn) {
  RuleProtect = 1;
  static const struct {
    const char *id;
    const char *line;
    int index;
    const char *text;
    int overwrite;
    const char *want;
  } cases[] = {
      {"eats the blanks before |", "| ab   | c", 4, "xy", 0, "| abxy | c"},
      {"only what fits", "| ab | c", 4, "xyz", 0, "| abx| c"},
      {"no blank left", "| ab| c", 3, "x", 0, "| ab| c"},
      {"cursor on the |", "| ab| c", 4, "x", 1, "| ab| c"},
      {"cursor on the | (insert)", "|ab |", 4, "x", 0, "|ab |"},
      {"overwrite cut before the rule", "|ab  |", 1, "wxyz", 1, "|wxyz|"},
      {"overwrite stops at a box character", "|ab│", 1, "wxyz", 1, "|wx│"},
      {"dash run", "a   +---+", 1, "xy", 0, "axy +---+"},
      {"full-width blank before the rule", "a　|", 1, "x", 0, "ax |"},
      {"tab in the line: no protection", "a \t|", 1, "x", 0, "ax \t|"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(OpenModel(doc, {{c.line, 0}, {"", 2}}, 80, 1));
    PlaceCursor(doc, 0, c.index);
    doc->overwrite = (uint8_t)c.overwrite;
    TypeText(doc, c.text, (int)std::strlen(c.text));
    EXPECT_EQ(ReadModel(doc)[0].text, c.want);
    BlockTableFree(doc);
  }
}

TEST_F(LetterTest, FindRuledLineRuns) {
  RuleProtect = 1;
  static const struct {
    const char *id;
    const char *text;
    int start;
    int at;
    int run;
  } cases[] = {
      {"bar", "ab|c", 0, 2, 1},
      {"box character", "ab│", 0, 2, 2},
      {"three dashes", "a---b", 0, 1, 3},
      {"plus dash", "a+-+-b", 0, 1, 4},
      {"two dashes are no run", "a--b", 0, -1, 0},
      {"lone dash at the end", "ab-", 0, -1, 0},
      {"inside a run at the start", "+--x", 2, 0, 1},
      {"a tab switches it off", "a\t|", 0, -1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    int run = -1;
    int at = FindRuledLine((const uint8_t *)c.text, (int)std::strlen(c.text), c.start, &run);
    EXPECT_EQ(at, c.at);
    if (at >= 0) {
      EXPECT_EQ(run, c.run);
    }
  }
  RuleProtect = 0;
  int run;
  EXPECT_EQ(FindRuledLine((const uint8_t *)"a|", 2, 0, &run), -1);
}

TEST_F(LetterTest, TabKey) {
  ASSERT_TRUE(OpenModel(doc, {{"abc", 0}, {"", 2}}, 80, 1));
  doc->tabWidth = 4;
  PlaceCursor(doc, 0, 1);
  doc->overwrite = 1;  // a tab is never typed over text
  CharTab(doc);
  EXPECT_EQ(ReadModel(doc)[0].text, "a\tbc");
  EXPECT_EQ(doc->undoGrouping, 0);
  doc->tabToSpace = 2;
  PlaceCursor(doc, 0, 0);
  CharTab(doc);
  EXPECT_EQ(ReadModel(doc)[0].text, "    a\tbc");
  PlaceCursor(doc, 0, 5);  // column 5: three spaces to the tab stop
  CharTab(doc);
  EXPECT_EQ(ReadModel(doc)[0].text, "    a   \tbc");
  BlockTableFree(doc);

  // In a table the Tab key moves to the next cell.
  RuleProtect = 1;
  ASSERT_TRUE(OpenModel(doc, {{"|ab |cd||ef", 0}, {"x", 2}}, 80, 1));
  PlaceCursor(doc, 0, 1);
  CharTab(doc);
  int32_t line, index;
  CursorAt(doc, &line, &index);
  EXPECT_EQ(index, 5);
  CharTab(doc);
  CursorAt(doc, &line, &index);
  EXPECT_EQ(index, 9);  // past "||"
  PlaceCursor(doc, 0, 11);
  CharTab(doc);
  CursorAt(doc, &line, &index);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(ReadModel(doc)[0].text, "|ab |cd||ef");
}

TEST_F(LetterTest, NewlineLineEnds) {
  ASSERT_TRUE(OpenModel(doc, {{"abcd", 0}, {"", 2}}));
  doc->code = DOC_CODE_EUC;
  PlaceCursor(doc, 0, 2);
  CharReturn(doc);
  MDoc m = ReadModel(doc);
  EXPECT_EQ(m[0], (MLine{"ab", LINE_END_LF}));
  EXPECT_EQ(m[1], (MLine{"cd", LINE_END_CRLF}));
  // beyond the row's end the cursor only goes down
  PlaceCursor(doc, 0, 2);
  doc->cursorOffsetInRow = 5;
  uint16_t counter = doc->editCounter;
  CharReturn(doc);
  EXPECT_EQ(doc->editCounter, counter);
  EXPECT_EQ(doc->cursorRow, 1);
  EXPECT_EQ(doc->cursorOffsetInRow, 0);
}

// The skip-update flag: set on the second of every three calls, cleared on
// the third (the counter runs on from earlier tests, so find its phase).
TEST_F(LetterTest, TypingRhythm) {
  ASSERT_TRUE(OpenModel(doc, {{"", 2}}));
  for (int kind = 0; kind < 2; kind++) {
    SCOPED_TRACE(kind ? "newline" : "typing");
    std::vector<int> seen;
    for (int i = 0; i < 9; i++) {
      doc->noImmediateRepaint = 0;
      if (kind) CharReturn2(doc);
      else TypeChar(doc, 'a');
      seen.push_back(doc->noImmediateRepaint);
    }
    int ones = 0;
    for (int i = 0; i < 9; i++) ones += seen[i];
    EXPECT_EQ(ones, 3);
    for (int i = 0; i + 3 < 9; i++) EXPECT_EQ(seen[i], seen[i + 3]);
  }
}

TEST_F(LetterTest, LineLimitRefusesAndSaysSo) {
  std::string longLine(4090, 'x');
  ASSERT_TRUE(OpenModel(doc, {{longLine, 0}, {"", 2}}));
  PlaceCursor(doc, 0, 10);
  uint16_t counter = doc->editCounter;
  TypeText(doc, "0123456789", 10);
  EXPECT_EQ(ReadModel(doc)[0].text, longLine);
  EXPECT_EQ(doc->editCounter, counter);
  EXPECT_EQ(AskedCount(LineTooLongMessage), 1);
  int32_t line, index;
  CursorAt(doc, &line, &index);
  EXPECT_EQ(index, 10);
  TypeText(doc, "012345", 6);  // exactly 4096 fits
  EXPECT_EQ(ReadModel(doc)[0].text.size(), 4096u);
}

TEST_F(LetterTest, EditabilityAndSelections) {
  int replaceSel = 1;
  StoreHook.replaceSel = &replaceSel;
  ASSERT_TRUE(OpenModel(doc, {{"abc", 0}, {"", 2}}));
  static const struct {
    int state, editable, typing, typingOff;
  } states[] = {{0, 1, 1, 1}, {1, 0, 1, 0}, {2, 0, 0, 0}, {3, 0, 0, 0},
                {4, 0, 0, 0}, {5, 0, 1, 0}, {6, 0, 0, 0}};
  for (const auto &s : states) {
    SCOPED_TRACE(s.state);
    doc->selectionState = (uint8_t)s.state;
    replaceSel = 1;
    EXPECT_EQ(IsEditable(doc), (bool)s.editable);
    EXPECT_EQ(IsEditableForTyping(doc), (bool)s.typing);
    replaceSel = 0;
    EXPECT_EQ(IsEditableForTyping(doc), (bool)s.typingOff);
    PlaceCursor(doc, 0, 0);
    TypeText(doc, "z", 1);  // typing never goes into a shown selection
    EXPECT_EQ(ReadModel(doc)[0].text, s.state ? "abc" : "zabc");
    if (!s.state) Undo(doc);
  }
  doc->selectionState = 0;
  doc->readOnly = 1;
  EXPECT_FALSE(IsEditable(doc));
  EXPECT_FALSE(IsEditableForTyping(doc));
  doc->readOnly = 0;
  EXPECT_FALSE(IsEditable(nullptr));
  ASSERT_TRUE(CutBuffersCreate());
  EXPECT_FALSE(IsEditable(&DocumentTable[DOC_CUT_SLOT]));
  EXPECT_FALSE(IsEditableForTyping(&DocumentTable[DOC_LINE_DEL_SLOT]));

  // A finished selection is replaced by the newline, in one undo step.
  replaceSel = 1;
  PlaceAnchor(doc, 0, 1);
  PlaceCursor(doc, 0, 2);
  doc->selectionState = SEL_STREAM;
  uint16_t counter = doc->editCounter;
  CharReturn2(doc);
  MDoc m = ReadModel(doc);
  EXPECT_EQ(m[0].text, "a");
  EXPECT_EQ(m[1].text, "c");
  EXPECT_EQ(doc->editCounter, (uint16_t)(counter + 1));
  Undo(doc);
  EXPECT_EQ(ReadModel(doc)[0].text, "abc");
}

TEST_F(LetterTest, WordCharacters) {
  ASSERT_TRUE(OpenModel(doc, {{"", 2}}));
  EXPECT_TRUE(IsWordChar(nullptr, 'a'));
  EXPECT_FALSE(IsWordChar(nullptr, '_'));
  doc->language = 2;
  EXPECT_TRUE(IsWordChar(doc, '?'));
  EXPECT_TRUE(IsWordChar(doc, '@'));
  EXPECT_FALSE(IsWordChar(doc, 0xB1));
  doc->language = 4;
  EXPECT_TRUE(IsWordChar(doc, 0xB1));
  EXPECT_FALSE(IsWordChar(doc, '?'));
  EXPECT_FALSE(IsWordChar(doc, 0xFF));
  doc->language = 1;
  EXPECT_TRUE(IsWordChar(doc, '_'));
  EXPECT_FALSE(IsWordChar(doc, 0x88));  // a lead byte: never
}

}  // namespace

namespace {

std::vector<std::string> macroSteps;
void recordStep(int kind, const char *text, int length) {
  macroSteps.push_back(std::to_string(kind) + ":" + std::string(text, (size_t)length));
}
std::vector<std::pair<int32_t, int32_t>> repaints;
void recordRepaint(Document *, int32_t first, int32_t last) { repaints.push_back({first, last}); }

// Typed text goes into a key macro being recorded (an insert or an
// overwrite step, as typed); PutText does not record.
TEST_F(LetterTest, KeyMacroSteps) {
  macroSteps.clear();
  StoreHook.keyMacroText = recordStep;
  ASSERT_TRUE(OpenModel(doc, {{"abc|", 0}, {"", 2}}));
  PlaceCursor(doc, 0, 0);
  TypeText(doc, "xy", 2);
  PutText(doc, "z", 1, 1);
  doc->overwrite = 1;
  RuleProtect = 1;
  PlaceCursor(doc, 0, 4);  // "xyzabc|": the run is 2 bytes on
  TypeText(doc, "1234", 4);
  EXPECT_EQ(ReadModel(doc)[0].text, "xyza12|");
  ASSERT_EQ(macroSteps.size(), 2u);
  EXPECT_EQ(macroSteps[0], "1:xy");
  EXPECT_EQ(macroSteps[1], "2:12");
}

// The rows repainted after an edit: from the cursor row in a line already
// marked as changed, else from the line's first row; to the bottom when the
// row count changed.
TEST_F(LetterTest, RepaintedRows) {
  repaints.clear();
  StoreHook.invalidateRows = recordRepaint;
  ASSERT_TRUE(OpenModel(doc, {{"0123456789012345678901234", 0}, {"", 2}}, 20, 1));
  ASSERT_EQ(doc->totalRows, 3u);
  PlaceCursor(doc, 0, 22);  // the second row of the line
  TypeText(doc, "a", 1);
  ASSERT_EQ(repaints.size(), 1u);
  EXPECT_EQ(repaints[0], std::make_pair(0, 1));
  repaints.clear();
  TypeText(doc, std::string(20, 'b').c_str(), 20);  // marked now; one row more
  ASSERT_EQ(repaints.size(), 2u);
  EXPECT_EQ(repaints[0], std::make_pair(1, 2));
  EXPECT_EQ(repaints[1], std::make_pair(1, -1));
}

}  // namespace
