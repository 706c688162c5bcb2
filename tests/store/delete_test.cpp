// Tests of the delete commands: a model-based run of random deletions
// (characters both ways, words both ways, row and line ends, whole rows onto
// the line-delete buffer and back) against a vector of lines, each step
// undone and redone; then ruled-line protection, wrapped rows and the
// buffer's stack.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "editor/store/change.h"
#include "editor/store/delete.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/selection.h"
#include "editor/store/undo.h"
#include "tests/store/editmodel.h"
#include "tests/support/testutil.h"

namespace {

// Drives the delete commands on a real document and compares its contents with the same edit done
// on plain strings. The tests build document slot 0 with OpenModel, set the cursor through
// PlaceCursor or directly as row and offset, run a command and read the lines back with ReadModel.
// The random test does this step by step against a model that also mirrors the line-delete buffer,
// while the other tests pin single cases. RuleProtect and the line-delete buffer are global state,
// so the fixture resets both before and after a test. Loops that reopen the document take the
// store down and up again between cases.
class DeleteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("delete").c_str());
    StoreTestUp(160);
    ScriptAnswers({});
    SetKinsokuChars("", "");
    ASSERT_TRUE(CutBuffersCreate());
    doc = &DocumentTable[0];
    RuleProtect = 0;
    // Pops until the buffer reports empty. A line left by an earlier test would put
    // PeekDeletedLine out of step with the model's stack, which starts empty.
    while (PopDeletedLine()) {
    }
  }
  void TearDown() override {
    RuleProtect = 0;
    // The stack is emptied while the cut buffers still exist; they are freed next, before the
    // store itself goes down.
    while (PopDeletedLine()) {
    }
    CutBuffersFree();
    StoreTestDown();
    ClearAskScript();
    FreeKinsokuChars();
  }
  // Reads the whole document back on each call and picks one logical line, not a screen row. The
  // index is not checked, so the line must exist.
  std::string text(int32_t line) { return ReadModel(doc)[(size_t)line].text; }
  Document *doc = nullptr;
};

// ---- the model ---------------------------------------------------------------------

// Word classes as the commands read them (Language 0, Japanese mode).
int modelClass(const std::string &s, size_t i) {
  // Taken as unsigned, because where char is signed the ranges from 0xA1 up would not match and
  // isalnum could get a negative value.
  unsigned char c = (unsigned char)s[i];
  if (c == ' ' || c == '\t') return 0;
  if (MCharSize(s, i) == 2) {
    // A pair led by 0xFF is grouped with the leftover symbols such as '.', not with ordinary
    // double-byte text.
    if (c == 0xFF) return 5;
    // Lead byte high: the bytes 0x84 0xA0 give 0x84A0, inside the box-drawing range, which shares
    // class 6 with '+', '-' and '|'.
    unsigned code = c << 8 | (unsigned char)s[i + 1];
    if (code >= 0x849F && code <= 0x84BE) return 6;
    static const char *const particles[] = {"　", "、", "。", "，", "．", "を",
                                            "は", "が", "に", "へ", "の"};
    // Compares two bytes with the whole literal, so the table matches only if this source is
    // compiled with a two-byte encoding such as Shift-JIS.
    for (const char *p : particles)
      if (s.compare(i, 2, p) == 0) return 3;
    return 2;
  }
  if (c == '+' || c == '-' || c == '|') return 6;
  if (isalnum(c) || c == '_') return 1;
  // Single-byte half-width katakana form a class of their own, apart from double-byte text.
  if (c >= 0xA1 && c <= 0xDF) return 4;
  return 5;
}

// Finds the start of the character before i by walking from the front, since a trail byte cannot
// be told from a single byte when looking backwards. For "a漢" and i = 3 the walk visits 0 and 1
// and returns 1. With i = 0 it returns 0.
size_t prevStart(const std::string &s, size_t i) {
  size_t p = 0;
  for (size_t k = 0; k < i; k += (size_t)MCharSize(s, k)) p = k;
  return p;
}

// Joins line l with the next one. The result takes the second line's end kind, because the first
// line's end is what was deleted. Line l + 1 must exist.
void joinModel(MDoc &m, size_t l) {
  m[l].text += m[l + 1].text;
  m[l].end = m[l + 1].end;
  m.erase(m.begin() + (long)l + 1);
}

struct DeleteRun {
  int foldWidth;
  int fixedCells;
  bool rows;  // one row a line: the row commands run too
  // Seed of the random generator. A fixed seed repeats the same steps, so the step and op numbers
  // of a failure can be reproduced.
  unsigned series;
};

class DeleteModel : public DeleteTest, public ::testing::WithParamInterface<DeleteRun> {};

// Each step picks a random cursor position, runs one command on the document and the matching edit
// on m, then compares text, block table, rows, cursor and buffer top. A step that changed
// something is also undone and redone, which leaves the document equal to m again for the next
// step.
TEST_P(DeleteModel, RandomDeletionsUndoAndRedo) {
  const DeleteRun run = GetParam();
  // The mix reaches each class of modelClass and has a character whose trail byte is 0x5C, the
  // ASCII backslash, to catch code that steps by bytes. The 16 in randomLine must match the number
  // of pieces.
  static const char *const pieces[] = {"a", "b", "_", " ", "\t", "漢", "字", "を", "ｱ",
                                       "-", "|", "、", "\xff\x80", "\x95\x5c", "━", "."};
  std::mt19937 rng(run.series);
  auto randomLine = [&]() {
    std::string s;
    for (int k = (int)(rng() % 14); k > 0; k--) s += pieces[rng() % 16];
    return s;
  };
  MDoc m;
  for (int k = 0; k < 12; k++) m.push_back({randomLine(), 0});
  m.push_back({"", 2});
  ASSERT_TRUE(OpenModel(doc, m, run.foldWidth, run.fixedCells));
  // Model of the line-delete buffer; the back element is its top.
  std::vector<MLine> stack;
  for (int step = 0; step < 600; step++) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Done before the copy and the edit counter are taken, so the undo check below covers the
    // delete command alone.
    if (m.size() < 4) {  // keep something to delete: a line in front
      std::string s = randomLine();
      PlaceCursor(doc, 0, 0);
      PutTextInsert(doc, s.data(), (int)s.size(), 1);
      CharReturn2(doc);
      m.insert(m.begin(), MLine{s, 0});
      ASSERT_EQ(ShowModel(ReadModel(doc)), ShowModel(m));
    }
    MDoc before = m;
    size_t L = rng() % m.size();
    std::vector<int> starts = CharStarts(m[L].text);
    // Only character starts are picked, so the cursor cannot land inside a two-byte character. An
    // index equal to the text's length is handled too: there Delete joins lines and DeleteWord
    // does nothing.
    size_t idx = (size_t)starts[rng() % starts.size()];
    PlaceCursor(doc, (int32_t)L, (int32_t)idx);
    uint16_t counter = doc->editCounter;
    size_t wantLine = L, wantIndex = idx;
    // A reference into m. Once a case removes or inserts a line it may name another line or none,
    // so no case uses it after that.
    std::string &s = m[L].text;
    // Folded runs stop at op 4: the later commands work on one screen row, which a model made of
    // whole lines cannot describe.
    int op = (int)(rng() % (run.rows ? 11 : 5));
    switch (op) {
      case 0:
        DeleteChar(doc);
        if (idx < s.size()) s.erase(idx, (size_t)MCharSize(s, idx));
        else if (L + 1 < m.size()) joinModel(m, L);
        break;
      case 1:
        DeleteBack(doc);
        if (idx > 0) {
          wantIndex = prevStart(s, idx);
          s.erase(wantIndex, idx - wantIndex);
        } else if (L > 0) {
          wantLine = L - 1;
          // The length has to be read before joinModel appends to that line; it is the joint where
          // the cursor must land.
          wantIndex = m[L - 1].text.size();
          joinModel(m, L - 1);
        }
        break;
      case 2: {
        DeleteWord(doc);
        if (idx >= s.size()) break;
        int cls = modelClass(s, idx);
        size_t j = idx;
        while (j < s.size() && modelClass(s, j) == cls) j += (size_t)MCharSize(s, j);
        // A double-byte word takes one following particle with it: in 漢字を、 the run ends at byte 4,
        // を moves j to 6, and 、 stays.
        if (cls == 2 && j < s.size() && modelClass(s, j) == 3) j += (size_t)MCharSize(s, j);
        s.erase(idx, j - idx);
        break;
      }
      case 3: {
        DeleteWordLeft(doc);
        if (idx == 0) break;
        size_t start = 0;
        int previous = -1;
        // Leaves start at the last change of class before the cursor. In "ab 漢字" with the cursor
        // at 7, start moves through 0, 2 and 3, so bytes 3 to 6 go. A particle is a run of its own
        // here: behind 漢字を only を is deleted.
        for (size_t i = 0; i < idx; i += (size_t)MCharSize(s, i)) {
          if (modelClass(s, i) != previous) start = i;
          previous = modelClass(s, i);
        }
        s.erase(start, idx - start);
        wantIndex = start;
        break;
      }
      case 4:
        DeleteEndLineCr(doc);
        s.erase(idx);
        break;
      // With one row a line the row's end is the line's end, so the model's edit equals op 4's.
      // RowCommandsOnAWrappedLine shows where the two differ.
      case 5:
        DeleteEndLine(doc);
        s.erase(idx);
        break;
      case 6:
        DeleteStartLine(doc);
        s.erase(0, idx);
        wantIndex = 0;
        break;
      // Two of the eleven numbers push a line and only op 9 takes one off, so the buffer usually
      // has something for the pop commands.
      case 7:
      case 8:
        DeleteLine(doc);
        wantIndex = 0;
        // The last line cannot be removed: its text goes to the buffer and an empty line stays. If
        // it is already empty, nothing is pushed.
        if (L + 1 == m.size()) {
          if (s.empty()) break;
          stack.push_back({s, m[L].end == 3 ? 0 : m[L].end});
          s.clear();
        } else {
          stack.push_back(m[L]);
          m.erase(m.begin() + (long)L);
        }
        break;
      default: {
        bool keep = op == 10;
        if (keep) DeleteLinePopPush(doc);
        else DeleteLinePop(doc);
        // With nothing to pop, the text, the cursor and the edit counter must all stay as they
        // were; the checks below see to that.
        if (stack.empty()) break;
        m.insert(m.begin() + (long)L, stack.back());
        if (!keep) stack.pop_back();
        wantLine = wantIndex = (size_t)-1;  // the cursor row stays: no index to check
        break;
      }
    }
    ASSERT_EQ(ShowModel(ReadModel(doc)), ShowModel(m)) << "op " << op;
    ASSERT_TRUE(BlockTableCheck(doc, __LINE__));
    ASSERT_TRUE(RowsOnCharStarts(doc));
    if (wantLine != (size_t)-1) {
      int32_t cl, ci;
      CursorAt(doc, &cl, &ci);
      EXPECT_EQ(cl, (int32_t)wantLine) << "op " << op;
      EXPECT_EQ(ci, (int32_t)wantIndex) << "op " << op;
    }
    // The top is compared after each step, so a command that touches the buffer when it should not
    // is caught as well.
    RowInfo top;
    if (stack.empty()) {
      EXPECT_FALSE(PeekDeletedLine(&top));
    } else {
      ASSERT_TRUE(PeekDeletedLine(&top));
      EXPECT_EQ(std::string((const char *)RecText(top.record), (size_t)RecLength(top.record)),
                stack.back().text);
    }
    // A command without effect must not advance the counter. Undo is skipped, because it would
    // take back an earlier step instead.
    if (m == before) {
      EXPECT_EQ(doc->editCounter, counter) << "op " << op;
      continue;
    }
    // The cast lets the 16-bit counter wrap from 65535 to 0. One command counts as one edit, and
    // the single Undo below must reverse all of it.
    EXPECT_EQ(doc->editCounter, (uint16_t)(counter + 1)) << "op " << op;
    Undo(doc);
    ASSERT_EQ(ShowModel(ReadModel(doc)), ShowModel(before)) << "undo of op " << op;
    // The model's stack is not rolled back, so undo and redo must leave the line-delete buffer
    // alone or the next step's check fails.
    UndoUndo(doc);
    ASSERT_EQ(ShowModel(ReadModel(doc)), ShowModel(m)) << "redo of op " << op;
    ASSERT_TRUE(BlockTableCheck(doc, __LINE__));
  }
  EXPECT_TRUE(AskedQuestions().empty());
}

INSTANTIATE_TEST_SUITE_P(Pitches, DeleteModel,
                         ::testing::Values(DeleteRun{254, 1, true, 1}, DeleteRun{254, 0, true, 2},
                                           DeleteRun{20, 1, false, 3}, DeleteRun{21, 0, false, 4}));

// ---- ruled lines ------------------------------------------------------------------------

TEST_F(DeleteTest, RuledLinesKeepTheirColumns) {
  // id, line, cursor index, command, the line after
  static const struct {
    const char *id;
    const char *line;
    int index;
    void (*command)(Document *);
    const char *want;
  } cases[] = {
      {"char before bar", "ab|cd", 0, DeleteChar, "b |cd"},
      {"char on bar", "ab|cd", 2, DeleteChar, "ab|cd"},
      {"char after bar", "ab|cd", 3, DeleteChar, "ab|d"},
      {"double-byte before bar", "漢字|x", 0, DeleteChar, "字  |x"},
      {"back before bar", "ab|", 2, DeleteBack, "a |"},
      {"word up to bar", "abc de|", 0, DeleteWord, " de   |"},
      {"word cut at the run", "ab+--+", 0, DeleteWord, "  +--+"},
      {"word left", "x abc|", 5, DeleteWordLeft, "x    |"},
      {"box character", "a━b", 0, DeleteChar, " ━b"},
      {"dash run", "a---b", 0, DeleteChar, " ---b"},
      {"no run: plain", "ab-c", 0, DeleteChar, "b-c"},
      {"tab in line: plain", "a\tb|", 0, DeleteChar, "\tb|"},
  };
  // Left of a rule the gap is filled with blanks, so the rule keeps its column: "ab|cd" becomes "b
  // |cd", and a deleted 漢 leaves two blanks. Deleting on the rule itself does nothing. A lone '-'
  // is plain text while "---" counts as a rule, and a tab in the line turns the protection off.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    RuleProtect = 1;
    ASSERT_TRUE(OpenModel(doc, {{c.line, 0}, {"", 2}}, 80, 1));
    PlaceCursor(doc, 0, c.index);
    c.command(doc);
    EXPECT_EQ(text(0), c.want);
    // Gives the next case a fresh store with cut buffers, which SetUp made only for the first. It
    // also runs after the last case, so TearDown finds a store to take down.
    StoreTestDown();
    StoreTestUp(160);
    ASSERT_TRUE(CutBuffersCreate());
  }
}

TEST_F(DeleteTest, ProportionalOrProtectionOffDeletesPlainly) {
  for (int fixed = 0; fixed < 2; fixed++) {
    // Pass 0 has protection on with proportional cells, pass 1 fixed cells with protection off.
    // Either condition alone must be enough for plain deletion.
    RuleProtect = fixed ? 0 : 1;
    ASSERT_TRUE(OpenModel(doc, {{"ab|cd", 0}, {"", 2}}, 80, fixed));
    PlaceCursor(doc, 0, 0);
    DeleteChar(doc);
    EXPECT_EQ(text(0), "b|cd");
    PlaceCursor(doc, 0, 1);
    DeleteChar(doc);
    EXPECT_EQ(text(0), "bcd");
    StoreTestDown();
    StoreTestUp(160);
    ASSERT_TRUE(CutBuffersCreate());
  }
}

// ---- wrapped rows and the buffer ---------------------------------------------------------

TEST_F(DeleteTest, DeleteLineOnAWrappedRowTakesOnlyThatRow) {
  // Fold 20: three rows of 20, 20 and 5 bytes.
  std::string line = std::string(20, 'a') + std::string(20, 'b') + "ccccc";
  ASSERT_TRUE(OpenModel(doc, {{line, 0}, {"next", 0}, {"", 2}}, 20, 1));
  doc->cursorRow = 1;
  doc->cursorOffsetInRow = 3;
  DeleteLine(doc);
  EXPECT_EQ(text(0), std::string(20, 'a') + "ccccc");
  int32_t cl, ci;
  CursorAt(doc, &cl, &ci);
  EXPECT_EQ(cl, 0);
  // The five c's move up to byte 20, and the cursor goes to the start of that row.
  EXPECT_EQ(ci, 20);
  RowInfo top;
  ASSERT_TRUE(PeekDeletedLine(&top));
  EXPECT_EQ(std::string((const char *)RecText(top.record), 20), std::string(20, 'b'));
  EXPECT_EQ(RecEndKind(top.record), LINE_END_CRLF);  // a continuing row goes in as a line
  Undo(doc);
  EXPECT_EQ(text(0), line);

  // The pop commands work only on a line's first row.
  PlaceCursor(doc, 0, 25);
  // Byte 25 lies in row 1. If it fell in the first row, the pop would be allowed and the check
  // below would test nothing.
  ASSERT_EQ(doc->cursorRow, 1);
  uint32_t rows = doc->totalRows;
  DeleteLinePop(doc);
  EXPECT_EQ(doc->totalRows, rows);
  // The refused pop must leave the line in the buffer; the Undo before it did not take the line
  // back either.
  ASSERT_TRUE(PeekDeletedLine(&top));
}

// Row commands on the middle row of a line folded at 20 into 20, 20 and 5
// bytes; the cursor given as row and offset.
TEST_F(DeleteTest, RowCommandsOnAWrappedLine) {
  const std::string a(20, 'a'), b(20, 'b'), c(5, 'c');
  static const struct {
    const char *id;
    int32_t row, offset;
    void (*command)(Document *);
    int cut;     // bytes cut from the line: from, length
    int length;
    int32_t wantIndex;
  } cases[] = {
      {"end of row", 1, 3, DeleteEndLine, 23, 17, 23},
      {"end of line", 1, 3, DeleteEndLineCr, 23, 22, 23},
      {"start of row", 1, 3, DeleteStartLine, 20, 3, 20},
      {"start of row, cursor beyond", 2, 9, DeleteStartLine, 40, 5, 40},
      {"back over the fold", 1, 0, DeleteBack, 19, 1, 19},
      {"delete at a row's end stays in the line", 0, 20, DeleteChar, 20, 1, 20},
      {"word stops at the line's end, not the row's", 1, 0, DeleteWord, 20, 25, 20},
  };
  // A cursor at row 1, offset 3 is byte 23: the row's end is 17 bytes away, the line's end 22. An
  // offset past the end of the short last row still removes only its 5 bytes. Row 0, offset 20 is
  // the same byte as row 1, offset 0.
  for (const auto &k : cases) {
    SCOPED_TRACE(k.id);
    ASSERT_TRUE(OpenModel(doc, {{a + b + c, 0}, {"next", 0}, {"", 2}}, 20, 1));
    doc->cursorRow = k.row;
    doc->cursorOffsetInRow = k.offset;
    k.command(doc);
    std::string want = a + b + c;
    want.erase((size_t)k.cut, (size_t)k.length);
    EXPECT_EQ(ShowModel(ReadModel(doc)), ShowModel({{want, 0}, {"next", 0}, {"", 2}}));
    int32_t cl, ci;
    CursorAt(doc, &cl, &ci);
    EXPECT_EQ(cl, 0);
    EXPECT_EQ(ci, k.wantIndex);
    StoreTestDown();
    StoreTestUp(160);
    ASSERT_TRUE(CutBuffersCreate());
  }
}

TEST_F(DeleteTest, PopPushInsertsAgainAndPopEmptiesTheTop) {
  ASSERT_TRUE(OpenModel(doc, {{"one", 0}, {"two", 1}, {"", 2}}, 80, 1));
  PlaceCursor(doc, 1, 0);
  DeleteLine(doc);
  ASSERT_EQ(ShowModel(ReadModel(doc)), ShowModel({{"one", 0}, {"", 2}}));
  PlaceCursor(doc, 0, 0);
  // Three inserts that keep the top and one that removes it give four copies, each put in before
  // the cursor's row with end kind 1 preserved.
  for (int k = 0; k < 3; k++) DeleteLinePopPush(doc);
  DeleteLinePop(doc);
  EXPECT_EQ(ShowModel(ReadModel(doc)),
            ShowModel({{"two", 1}, {"two", 1}, {"two", 1}, {"two", 1}, {"one", 0}, {"", 2}}));
  RowInfo top;
  EXPECT_FALSE(PeekDeletedLine(&top));
  uint16_t counter = doc->editCounter;
  DeleteLinePop(doc);  // empty buffer: nothing
  EXPECT_EQ(doc->editCounter, counter);
  EXPECT_EQ(ReadModel(doc).size(), 6u);
}

TEST_F(DeleteTest, SelectionAndEditabilityGates) {
  ASSERT_TRUE(OpenModel(doc, {{"abcdef", 0}, {"", 2}}, 80, 1));
  // A finished stream selection: Delete removes it.
  PlaceAnchor(doc, 0, 1);
  PlaceCursor(doc, 0, 4);
  // Anchor 1 and cursor 4 select "bcd"; the character at the cursor is not part of the selection.
  doc->selectionState = SEL_STREAM;
  DeleteChar(doc);
  EXPECT_EQ(text(0), "aef");
  EXPECT_EQ(doc->selectionState, SEL_NONE);
  // A selection being extended blocks every delete command.
  PlaceAnchor(doc, 0, 0);
  PlaceCursor(doc, 0, 1);
  doc->selectionState = SEL_STREAM_EXTEND;
  for (void (*c)(Document *) : {DeleteChar, DeleteBack, DeleteWord, DeleteLine, DeleteEndLineCr})
    c(doc);
  EXPECT_EQ(text(0), "aef");
  // Cleared first, so that the next check tests readOnly alone and not the selection gate again.
  doc->selectionState = SEL_NONE;
  doc->readOnly = 1;
  DeleteChar(doc);
  DeleteLine(doc);
  EXPECT_EQ(text(0), "aef");
  doc->readOnly = 0;
}

TEST_F(DeleteTest, DeleteRhythmSetsSkipUpdateOnEverySecondOfThree) {
  ASSERT_TRUE(OpenModel(doc, {{"abcdefghij", 0}, {"", 2}}, 80, 1));
  PlaceCursor(doc, 0, 0);
  // The counter is the module's own: find the phase first.
  int seen = 0;
  // Six deletions span two full cycles of three, so the flag is seen twice whatever phase the
  // counter starts in.
  for (int k = 0; k < 6; k++) {
    DeleteChar(doc);
    seen += doc->noImmediateRepaint;
  }
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(text(0), "ghij");
}

}  // namespace
