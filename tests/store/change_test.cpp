// Tests of the line editing primitives and of undo over them: a model-based
// run of random edits, compactions, undos and redos on a document in the
// smallest pool (10 blocks, so blocks are swapped all the time) against a
// vector of lines, then the primitives' own edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/undo.h"
#include "tests/store/foldcheck.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

const char TOP_SET[] = "、。，．？！）〕］｝〉》」』】､｡,.?!)]}｣ﾞﾟ";
const char BOTTOM_SET[] = "（〔［｛〈《「『【([{｢";

class ChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("change").c_str());
    StoreTestUp(160);
    ScriptAnswers({});
    SetKinsokuChars(TOP_SET, BOTTOM_SET);
    doc = &DocumentTable[0];
  }
  void TearDown() override {
    StoreTestDown();
    ClearAskScript();
    FreeKinsokuChars();
  }
  Document *doc = nullptr;
};

// ---- the model ----------------------------------------------------------------

struct Line {
  std::string text;
  int end;  // line end kind
  bool operator==(const Line &o) const { return text == o.text && end == o.end; }
};
typedef std::vector<Line> Model;

int endBytes(int end) { return end == 0 ? 2 : end == 1 ? 1 : 0; }

uint32_t modelBytes(const Model &m) {
  uint32_t n = 0;
  for (const Line &l : m)
    n += (uint32_t)FileByteCount((const uint8_t *)l.text.data(), (int)l.text.size()) +
         (uint32_t)endBytes(l.end);
  return n;
}

// Opens the document with the model's lines, each with its real rows.
bool openWith(Document *doc, const Model &m) {
  if (!StoreTestOpen(doc)) return false;
  for (const Line &l : m)
    if (!StoreTestAppend(doc, l.text, (uint16_t)l.end,
                         RowsOfLine(doc, (const uint8_t *)l.text.data(), (int)l.text.size())))
      return false;
  doc->bytesInMemory = modelBytes(m);
  return true;
}

// The document against the model: text, line ends, rows of every line,
// byte count and the block tables.
::testing::AssertionResult matches(Document *doc, const Model &m) {
  std::vector<StoreTestLine> got = StoreTestLines(doc);
  if (got.size() != m.size())
    return ::testing::AssertionFailure() << got.size() << " lines, model " << m.size();
  for (size_t i = 0; i < m.size(); i++) {
    if (got[i].text != m[i].text || (got[i].flags & 3) != m[i].end)
      return ::testing::AssertionFailure() << "line " << i << " differs";
    int rows = RowsOfLine(doc, (const uint8_t *)got[i].text.data(), (int)got[i].text.size());
    if (got[i].rows != rows)
      return ::testing::AssertionFailure() << "line " << i << " rows " << got[i].rows
                                           << ", folds into " << rows;
  }
  // Lookups through the block index agree with the rows stored, at a
  // spread of lines, the last line and the end.
  std::vector<int32_t> startRow(got.size() + 1, 0);
  for (size_t i = 0; i < got.size(); i++) startRow[i + 1] = startRow[i] + got[i].rows;
  std::vector<size_t> probes;
  for (size_t i = 0; i < got.size(); i += got.size() / 23 + 1) probes.push_back(i);
  if (!got.empty()) probes.push_back(got.size() - 1);
  probes.push_back(got.size());
  for (size_t i : probes) {
    if (LineToRow(doc, (int32_t)i) != startRow[i])
      return ::testing::AssertionFailure() << "LineToRow(" << i << ") " << LineToRow(doc, (int32_t)i)
                                           << ", rows before it " << startRow[i];
    if (i < got.size() && (RowToLine(doc, startRow[i] + got[i].rows - 1) != (int32_t)i ||
                           RowToLineStartRow(doc, startRow[i] + got[i].rows - 1) != startRow[i]))
      return ::testing::AssertionFailure() << "RowToLine of line " << i;
  }
  if (DocLineCount(doc) != (int32_t)got.size())
    return ::testing::AssertionFailure() << "line count " << DocLineCount(doc);
  if (doc->bytesInMemory != modelBytes(m))
    return ::testing::AssertionFailure() << "bytes " << doc->bytesInMemory << ", model "
                                         << modelBytes(m);
  if (!BlockTableCheck(doc, __LINE__) || !TextPoolCheckAll())
    return ::testing::AssertionFailure() << "block table check";
  for (int i = 0; i < doc->blocksUsed; i++)
    if (doc->blocks[i].records == 0 && doc->blocksUsed > 1)
      return ::testing::AssertionFailure() << "empty block " << i;
  return ::testing::AssertionSuccess();
}

// Random text: letters, blanks, tabs, double-byte characters, escape pairs.
std::string randomText(std::mt19937 &rng, int n) {
  static const char *pieces[] = {"a", "b", "Z", "7", " ", "\t", "(", ".", "あ", "漢",
                                 "。", "「", "\xff\x80", "ｱ"};
  std::string s;
  while ((int)s.size() < n) s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
  return s;
}

int randomLength(std::mt19937 &rng) {
  int k = (int)(rng() % 100);
  return k < 70 ? (int)(rng() % 12) : k < 95 ? (int)(rng() % 200) : (int)(rng() % 2500);
}

// A character boundary of the line at or before `at`.
int boundary(const std::string &s, int at) {
  std::vector<bool> starts = FoldCheckStarts((const uint8_t *)s.data(), (int)s.size());
  while (at > 0 && !starts[(size_t)at]) at--;
  return at;
}

// The display row of byte `offset` of line `line`, and the row's start.
void rowOfOffset(Document *doc, int32_t line, int offset, int32_t *row, int *rowStart) {
  *row = LineToRow(doc, line);
  *rowStart = 0;
  RowInfo ri;
  while (GetRows(doc, *row + 1, 1, &ri, nullptr) && ri.text && ri.line == line &&
         (int)(ri.text - RecText(ri.record)) <= offset) {
    *rowStart = (int)(ri.text - RecText(ri.record));
    ++*row;
  }
}

// One random primitive edit on document and model; false when the store
// refused it (and then the model must not change either), or it changed
// nothing.
bool randomEdit(std::mt19937 &rng, Document *doc, Model &m) {
  int lines = (int)m.size();
  int op = (int)(rng() % 100);
  int L = lines ? (int)(rng() % lines) : 0;
  if (lines == 0 || op < 15) {  // insert a line
    int at = (int)(rng() % (lines + 1));
    Line l{randomText(rng, randomLength(rng)), (int)(rng() % 3)};
    if (l.text.size() > 4096) l.text.resize((size_t)boundary(l.text, 4096));
    bool ok = InsertLineAt(doc, LineToRow(doc, at), (const uint8_t *)l.text.data(),
                           (int)l.text.size(), l.end) == 1;
    if (ok) m.insert(m.begin() + at, l);
    return ok;
  }
  std::string &s = m[(size_t)L].text;
  if (op < 55) {  // replace bytes in a line, from any of its rows
    int off = boundary(s, s.empty() ? 0 : (int)(rng() % (s.size() + 1)));
    int d = boundary(s, std::min((int)s.size(), off + (int)(rng() % 8))) - off;
    if (d < 0) d = 0;
    if (rng() % 4 == 0) d = boundary(s, (int)s.size()) - off;
    std::string ins = randomText(rng, rng() % 5 == 0 ? 0 : randomLength(rng) % 1500);
    if (ins.size() > 4096) ins.clear();
    int32_t row;
    int rowStart;
    rowOfOffset(doc, L, off, &row, &rowStart);
    bool fits = (int)s.size() - d + (int)ins.size() <= 4096;
    bool same = d == (int)ins.size() && s.compare((size_t)off, (size_t)d, ins) == 0;
    int rc = ReplaceInLine(doc, row, off, d, (const uint8_t *)ins.data(), (int)ins.size(),
                           LINE_FLAGS_KEEP);
    EXPECT_EQ(rc, fits ? 1 : 0) << "replace in line " << L;
    if (rc == 1) s.replace((size_t)off, (size_t)d, ins);
    return rc == 1 && !same;
  }
  if (op < 70) {  // delete a line
    int32_t row = LineToRow(doc, L) + (int32_t)(rng() % 2);
    if (RowToLine(doc, row) != L) row = LineToRow(doc, L);
    bool ok = DeleteLineAt(doc, row) == 1;
    EXPECT_TRUE(ok);
    if (ok) m.erase(m.begin() + L);
    return ok;
  }
  if (op < 85) {  // split a line at the cursor
    int off = boundary(s, s.empty() ? 0 : (int)(rng() % (s.size() + 1)));
    int32_t row;
    int rowStart;
    rowOfOffset(doc, L, off, &row, &rowStart);
    RowInfo ri;
    if (!GetRows(doc, row, 1, &ri, nullptr)) return false;
    doc->cursorOffsetInRow = off - rowStart;
    int end = (int)(rng() % 3);
    bool ok = SplitLine(doc, &ri, end) == 1;
    EXPECT_TRUE(ok);
    if (ok) {
      Line tail{s.substr((size_t)off), m[(size_t)L].end};
      s.resize((size_t)off);
      m[(size_t)L].end = end;
      m.insert(m.begin() + L + 1, tail);
    }
    return ok;
  }
  if (L + 1 >= lines) return false;  // join with the next line
  RowInfo pair[2];
  GetRows(doc, LineToRow(doc, L), 1, &pair[0], nullptr);
  GetRows(doc, LineToRow(doc, L + 1), 1, &pair[1], nullptr);
  bool fits = s.size() + m[(size_t)L + 1].text.size() <= 4096;
  bool ok = JoinNextLine(doc, pair) == 1;
  EXPECT_EQ(ok, fits);
  if (ok) {
    s += m[(size_t)L + 1].text;
    m[(size_t)L].end = m[(size_t)L + 1].end;
    m.erase(m.begin() + L + 1);
  }
  return ok;
}

// Random edits, commands of several edits, compactions, undos and redos:
// after every step the text is the model's and the tables hold; undoing
// everything gives the opening text back, unmodified, with its line flags.
TEST_F(ChangeTest, ModelBasedEditsAndUndo) {
  for (int series = 1; series <= 4; series++) {
    SCOPED_TRACE("series " + std::to_string(series));
    std::mt19937 rng((unsigned)series);
    Model start;
    for (int i = 0; i < 2000; i++) start.push_back({randomText(rng, randomLength(rng)), i % 2});
    if (doc->blocks) {
      BlockTableFree(doc);
      UndoHistoryFree(doc);
    }
    ASSERT_TRUE(openWith(doc, start));
    doc->foldWidth = (uint16_t)(series % 2 ? 20 : 80);
    doc->topKinsoku = doc->bottomKinsoku = series % 3 == 0;
    doc->wordWrap = series % 4 == 0;
    RefoldDocument(doc);
    std::vector<uint16_t> startFlags;
    for (const StoreTestLine &l : StoreTestLines(doc)) startFlags.push_back(l.flags);
    ASSERT_GT(doc->blocksUsed, 10);  // larger than the pool

    std::vector<Model> states{start};  // states[0..pos] undoable, the rest redoable
    size_t pos = 0;
    Model m = start;
    for (int step = 0; step < 600; step++) {
      int what = (int)(rng() % 100);
      if (what < 12 && pos > 0) {
        Undo(doc);
        m = states[--pos];
      } else if (what < 20 && pos + 1 < states.size()) {
        UndoUndo(doc);
        m = states[++pos];
      } else if (what < 24) {
        CompactBlocks(doc);
      } else {
        // one command: a single edit, or up to 30 grouped into one step
        int edits = what < 32 ? 2 + (int)(rng() % 29) : 1;
        int done = 0;
        for (int e = 0; e < edits; e++) {
          doc->undoGrouping = done > 0;
          if (randomEdit(rng, doc, m)) done++;
        }
        doc->undoGrouping = 0;
        if (done) {
          states.resize(pos + 1);
          states.push_back(m);
          pos++;
        }
      }
      ASSERT_TRUE(matches(doc, m)) << "step " << step;
      ASSERT_EQ(CanUndo(doc), (int)pos) << "step " << step;
      ASSERT_EQ(CanRedo(doc), (int)(states.size() - 1 - pos)) << "step " << step;
      ASSERT_EQ(doc->modified, pos > 0 ? 1 : 0) << "step " << step;
    }
    while (CanUndo(doc)) Undo(doc);
    ASSERT_TRUE(matches(doc, start));
    EXPECT_EQ(doc->modified, 0);
    std::vector<uint16_t> endFlags;
    for (const StoreTestLine &l : StoreTestLines(doc)) endFlags.push_back(l.flags);
    EXPECT_EQ(endFlags, startFlags);
    while (CanRedo(doc)) UndoUndo(doc);
    ASSERT_TRUE(matches(doc, states.back()));
  }
}

// ---- the primitives' edges --------------------------------------------------------

// Replacing bytes by the same bytes changes nothing at all; a line that
// would pass 4096 bytes is refused with the message and nothing changes.
TEST_F(ChangeTest, NoChangeAndTooLong) {
  ASSERT_TRUE(openWith(doc, {{"abcdef", 0}, {std::string(4000, 'x'), 0}}));
  uint16_t counter = doc->editCounter;
  EXPECT_EQ(ReplaceInLine(doc, 0, 1, 3, (const uint8_t *)"bcd", 3, LINE_FLAGS_KEEP), 1);
  EXPECT_EQ(doc->modified, 0);
  EXPECT_EQ(doc->editCounter, counter);
  EXPECT_EQ(CanUndo(doc), 0);
  EXPECT_EQ(StoreTestLines(doc)[0].flags, 0);

  int32_t row = LineToRow(doc, 1);
  std::string more(97, 'y');
  EXPECT_EQ(ReplaceInLine(doc, row, 0, 0, (const uint8_t *)more.data(), 97, LINE_FLAGS_KEEP), 0);
  ASSERT_EQ(AskedQuestions().size(), 1u);
  EXPECT_NE(AskedQuestions()[0].find(LineTooLongMessage), std::string::npos);
  EXPECT_EQ(ReplaceInLine(doc, row, 0, 1, (const uint8_t *)more.data(), 97, LINE_FLAGS_KEEP), 1);
  RowInfo pair[2];
  GetRows(doc, 0, 1, &pair[0], nullptr);
  GetRows(doc, row, 1, &pair[1], nullptr);
  EXPECT_EQ(JoinNextLine(doc, pair), 0);  // 6 + 4096 bytes
  EXPECT_EQ(AskedQuestions().size(), 2u);
  EXPECT_TRUE(matches(doc, {{"abcdef", 0}, {more + std::string(3999, 'x'), 0}}));
}

// A long last record straddling the split offset, and a large line inserted
// before it: the split moves that record alone instead of adding empty
// blocks, and the edit lands.  A block of one record cannot be split.
TEST_F(ChangeTest, BlockSplitMakesRoom) {
  Model m = {{std::string(4090, 'a'), 0}, {std::string(4020, 'b'), 0}, {std::string(4096, 'c'), 0}};
  ASSERT_TRUE(openWith(doc, m));
  ASSERT_EQ(doc->blocksUsed, 1);
  PoolBuffer *b = BlockLock(doc, &doc->blocks[0]);
  ASSERT_EQ(b->used, 12224);  // the last record starts before 8184 and ends after it
  std::string big(4096, 'n');
  EXPECT_EQ(InsertLineAt(doc, LineToRow(doc, 2), (const uint8_t *)big.data(), 4096, 0), 1);
  m.insert(m.begin() + 2, {big, 0});
  EXPECT_TRUE(matches(doc, m));
  EXPECT_EQ(doc->blocksUsed, 2);
  // ReplaceInLine growing the straddling record of a full block.
  EXPECT_EQ(ReplaceInLine(doc, LineToRow(doc, 1), 0, 0, (const uint8_t *)"++", 2, LINE_FLAGS_KEEP), 1);
  m[1].text.insert(0, "++");
  EXPECT_TRUE(matches(doc, m));

  Document *one = &DocumentTable[1];
  ASSERT_TRUE(openWith(one, {{std::string(100, 'z'), 0}}));
  EXPECT_EQ(BlockSplit(one, &one->blocks[0], 8192), 0);
  EXPECT_EQ(one->blocksUsed, 1);
}

// Split and join are one edit each and undo each other; deleting the only
// line of a block drops the block; a line inserted above the second pane
// moves it down; compaction merges blocks once per edit count.
TEST_F(ChangeTest, SplitJoinDeleteCompact) {
  Model m;
  for (int i = 0; i < 2000; i++) m.push_back({"line " + std::to_string(i) + std::string(20, '.'), 0});
  ASSERT_TRUE(openWith(doc, m));
  uint16_t counter = doc->editCounter;
  RowInfo ri;
  ASSERT_EQ(GetRows(doc, 5, 1, &ri, nullptr), 1);
  doc->cursorOffsetInRow = 3;
  ASSERT_EQ(SplitLine(doc, &ri, LINE_END_LF), 1);
  RowInfo pair[2];
  GetRows(doc, 5, 1, &pair[0], nullptr);
  GetRows(doc, 6, 1, &pair[1], nullptr);
  ASSERT_EQ(JoinNextLine(doc, pair), 1);
  EXPECT_EQ(doc->editCounter, (uint16_t)(counter + 2));
  EXPECT_TRUE(matches(doc, m));

  SecondView second{};
  second.topRow = 100;
  second.cursorRow = 110;
  doc->secondView = &second;
  doc->cursorRow = 50;
  ASSERT_EQ(InsertLineAt(doc, 50, (const uint8_t *)"new", 3, 0), 1);
  EXPECT_EQ(second.topRow, 101);
  EXPECT_EQ(second.cursorRow, 111);
  doc->cursorRow = 500;
  ASSERT_EQ(InsertLineAt(doc, 500, (const uint8_t *)"new", 3, 0), 1);
  EXPECT_EQ(second.topRow, 101);  // below its top row
  doc->secondView = nullptr;
  m.insert(m.begin() + 50, {"new", 0});
  m.insert(m.begin() + 500, {"new", 0});

  // the first block down to one line, then none
  int blocks = doc->blocksUsed;
  while (doc->blocks[0].records > 1) {
    ASSERT_EQ(DeleteLineAt(doc, 0), 1);
    m.erase(m.begin());
  }
  ASSERT_EQ(DeleteLineAt(doc, 0), 1);
  m.erase(m.begin());
  EXPECT_EQ(doc->blocksUsed, blocks - 1);
  EXPECT_TRUE(matches(doc, m));

  // thin every block out, then compact
  for (size_t i = m.size(); i-- > 0;)
    if (i % 4) {
      ASSERT_EQ(DeleteLineAt(doc, (int32_t)i), 1);
      m.erase(m.begin() + (long)i);
    }
  blocks = doc->blocksUsed;
  CompactBlocks(doc);
  EXPECT_LT(doc->blocksUsed, blocks);
  EXPECT_TRUE(matches(doc, m));
  // a second pass without an edit in between does nothing
  BlockDescriptor before = doc->blocks[0];
  ASSERT_EQ(DeleteLineAt(doc, 1), 1);
  m.erase(m.begin() + 1);
  doc->compactMark = doc->editCounter;
  blocks = doc->blocksUsed;
  CompactBlocks(doc);
  EXPECT_EQ(doc->blocksUsed, blocks);
  EXPECT_EQ(doc->blocks[0].records, before.records - 1);
  EXPECT_TRUE(matches(doc, m));
}

// Bytes in memory count file bytes: an escape pair is one byte, and a new
// line end changes the count by its size.
TEST_F(ChangeTest, ByteCounts) {
  ASSERT_TRUE(openWith(doc, {{"ab", LINE_END_CRLF}, {"cd", LINE_END_LF}}));
  uint32_t bytes = doc->bytesInMemory;
  ASSERT_EQ(ReplaceInLine(doc, 0, 2, 0, (const uint8_t *)"\xff\x80x", 3, LINE_END_NONE), 1);
  EXPECT_EQ(doc->bytesInMemory, bytes + 2 - 2);
  EXPECT_EQ(RawByteCount((const uint8_t *)"\xff\x80x", 3), 2);
  EXPECT_EQ(LineEndSizeDelta(LINE_END_CRLF, LINE_END_LF), -1);
  EXPECT_EQ(LineEndSizeDelta(-1, LINE_END_CRLF), 2);
  EXPECT_EQ(LineEndSizeDelta(LINE_END_LF, LINE_END_MEMORY_LAST), -1);
  EXPECT_TRUE(matches(doc, {{"ab\xff\x80x", LINE_END_NONE}, {"cd", LINE_END_LF}}));
}

// Which edits a macro may make.
TEST_F(ChangeTest, LineEditWouldOverflow) {
  ASSERT_TRUE(openWith(doc, {{"aあb", 0}, {std::string(4090, 'x'), 0}}));
  static const struct {
    const char *id;
    int line, offset, del, ins, want;
  } cases[] = {
      {"plain edit", 0, 1, 2, 3, 0},
      {"offset at the end", 0, 4, 0, 1, 0},
      {"negative offset", 0, -1, 0, 1, 1},
      {"negative length", 0, 0, -1, 1, 1},
      {"delete above 4096", 0, 0, 4097, 0, 1},
      {"insert above 4096", 0, 0, 0, 4097, 1},
      {"past the line end", 0, 3, 2, 0, 1},
      {"offset on a trail byte", 0, 2, 0, 1, 1},
      {"range ends on a trail byte", 0, 0, 2, 0, 1},
      {"line would pass 4096", 1, 0, 0, 7, 1},
      {"line reaches 4096", 1, 0, 0, 6, 0},
      {"no such row", 5, 0, 0, 0, 1},
  };
  std::string text(4097, 'q');
  for (const auto &c : cases) {
    int32_t row = c.line < 2 ? LineToRow(doc, c.line) : 99;
    EXPECT_EQ(LineEditWouldOverflow(doc, row, c.offset, c.del, (const uint8_t *)text.data(), c.ins),
              c.want)
        << c.id;
  }
}

// The line-delete buffer as a stack, with its final empty line.
TEST_F(ChangeTest, LineDeleteStack) {
  Document *buf = &DocumentTable[DOC_LINE_DEL_SLOT];
  ASSERT_TRUE(StoreTestOpen(buf, "del"));
  ASSERT_TRUE(StoreTestAppend(buf, ""));
  RowInfo ri;
  EXPECT_EQ(PeekDeletedLine(&ri), 0);
  EXPECT_EQ(PopDeletedLine(), 0);
  ASSERT_EQ(PushDeletedLine((const uint8_t *)"one", 3, LINE_END_MEMORY_LAST), 1);
  ASSERT_EQ(PushDeletedLine((const uint8_t *)"two", 3, LINE_END_LF), 1);
  ASSERT_EQ(PeekDeletedLine(&ri), 1);
  EXPECT_EQ(std::string((const char *)ri.text, 3), "two");
  ASSERT_EQ(PopDeletedLine(), 1);
  ASSERT_EQ(PeekDeletedLine(&ri), 1);
  EXPECT_EQ(std::string((const char *)ri.text, 3), "one");
  EXPECT_EQ(ri.endKind, LINE_END_CRLF);  // a memory text's end is stored as CR LF
  ASSERT_EQ(PopDeletedLine(), 1);
  EXPECT_EQ(PopDeletedLine(), 0);
  EXPECT_EQ(CanUndo(buf), 0);
}

}  // namespace
