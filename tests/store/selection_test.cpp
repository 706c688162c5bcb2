// Tests of selections and the cut buffers: a model-based run of random
// copies, cuts, deletions and pastes of stream, line and box selections
// against vectors of lines for the document and both buffers, every change
// undone and redone (large cuts and pastes through their single undo
// records), the block tables checked after every step; then the edges the
// model leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "editor/store/change.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/saveload.h"
#include "editor/store/selection.h"
#include "editor/store/sub.h"
#include "editor/store/undo.h"
#include "tests/store/editmodel.h"
#include "tests/support/testutil.h"

namespace {

// The three pointers lead into the global DocumentTable, and the buffer hooks and flags are
// globals too, so SetUp puts them in a known state before a test and TearDown takes back what it
// installed.
class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("selection").c_str());
    StoreTestUp(160);
    AllocReadBuffers();  // memory texts load through the reader
    // No answers are scripted: a question the store asks is only recorded, and tests look for it
    // afterwards with AskedQuestions or AskedCount.
    ScriptAnswers({});
    SetKinsokuChars("", "");
    ASSERT_TRUE(CutBuffersCreate());
    SelectionInstallUndoHooks();
    doc = &DocumentTable[0];
    cut = &DocumentTable[DOC_CUT_SLOT];
    box = &DocumentTable[DOC_BOX_CUT_SLOT];
    // With 1 a copy ends a fixed selection as well as an extending one, which the model relies on
    // when it expects state 0 after a copy.
    BlockCopyReset = 1;
    // Whole-line pasting is a global flag that outlives a test, so a value left by an earlier one
    // would shift the pastes here to the line start.
    CutBufferWholeLines = 0;
  }
  void TearDown() override {
    StoreTestDown();
    FreeReadBuffers();
    ClearAskScript();
    FreeKinsokuChars();
    // The undo hooks installed in SetUp are emptied again, so that code running after this fixture
    // does not call into the cut buffers.
    UndoCutHook = UndoCutHooks();
  }
  Document *doc = nullptr, *cut = nullptr, *box = nullptr;
};

// A buffer's content lines (its final empty line left out).
MDoc bufferModel(Document *buf) {
  MDoc m = ReadModel(buf);
  // EXPECT does not leave the function, so the return after it keeps back() from being called on
  // an empty vector.
  EXPECT_FALSE(m.empty());
  if (m.empty()) return m;
  EXPECT_EQ(m.back().text, "");
  m.pop_back();
  return m;
}

// Counts text bytes only; line ends are left out.
uint32_t modelBytes(const MDoc &m) {
  uint32_t n = 0;
  for (const MLine &l : m) n += (uint32_t)l.text.size();
  return n;
}

// Takes offsets within the line, not within a folded row. The anchor may lie after the cursor,
// which gives a backward selection.
void selectStream(Document *doc, int32_t al, int32_t ai, int32_t cl, int32_t ci, int state) {
  PlaceAnchor(doc, al, ai);
  PlaceCursor(doc, cl, ci);
  doc->selectionState = (uint8_t)state;
}

// The stream copy of [s, e) as buffer lines.
MDoc copyModel(const MDoc &m, int32_t sl, int32_t si, int32_t el, int32_t ei) {
  MDoc b;
  // The start must not lie after the end. End value 3 marks a piece without a line end: bytes 2 to
  // 5 of "abcdefgh" give the single line {"cde", 3}.
  if (sl == el) {
    b.push_back({m[sl].text.substr(si, ei - si), 3});
    return b;
  }
  b.push_back({m[sl].text.substr(si), m[sl].end});
  for (int32_t l = sl + 1; l < el; l++) b.push_back(m[l]);
  // An end at offset 0 adds no piece, so the copy then closes with a whole line. From (0,1) to
  // (1,0) of "ab", "cd" the result is {"b", 0} alone; to (1,1) it is {"b", 0}, {"c", 3}.
  if (ei > 0) b.push_back({m[el].text.substr(0, ei), 3});
  return b;
}

// Joins the head of the first line to the tail of the last, which also gives the line end. A range
// inside one line works the same way: "abcd" cut from 1 to 3 is "a" + "d".
void cutModel(MDoc &m, int32_t sl, int32_t si, int32_t el, int32_t ei) {
  MLine joined{m[sl].text.substr(0, si) + m[el].text.substr(ei), m[el].end};
  m.erase(m.begin() + sl, m.begin() + el + 1);
  m.insert(m.begin() + sl, joined);
}

// The paste of buffer lines b at (L, i) of a Shift-JIS document; the cursor
// ends at (*cl, *ci).
void pasteModel(MDoc &m, const MDoc &b, int32_t L, int32_t i, int32_t *cl, int32_t *ci) {
  // An empty buffer leaves *cl and *ci as they were, so the caller's -1 stays and the cursor is
  // not compared.
  if (b.empty()) return;
  std::string prefix = m[L].text.substr(0, i), suffix = m[L].text.substr(i);
  int end = m[L].end;
  MDoc out;
  for (size_t k = 0; k < b.size(); k++) {
    // A line end of 1 (LF) becomes 0 (CR LF), the form of a Shift-JIS document.
    MLine l{(k == 0 ? prefix : "") + b[k].text, b[k].end == 1 ? 0 : b[k].end};
    // A last piece without a line end takes the rest of the split line and its end, with the
    // cursor between the two. {"cde", 3} at offset 2 of "12345" gives "12cde345" and the cursor at
    // offset 5.
    if (k + 1 == b.size() && b[k].end == 3) {
      *cl = L + (int32_t)k;
      *ci = (int32_t)l.text.size();
      l.text += suffix;
      l.end = end;
    }
    out.push_back(l);
  }
  // A buffer that closes with a whole line pushes the rest of the split line onto a line of its
  // own, with the cursor at its start. At offset 0 the prefix is empty, so the buffer lines land
  // above the unchanged line.
  if (b.back().end != 3) {
    out.push_back({suffix, end});
    *cl = L + (int32_t)b.size();
    *ci = 0;
  }
  m.erase(m.begin() + L);
  m.insert(m.begin() + L, out.begin(), out.end());
}

// The box between two columns over the given lines, in each line's first
// row (no tabs in the model's text: a column is a byte, a double-byte
// character two).
struct BoxSpan {
  // The span is the half-open byte range [from, to); both are equal where the box takes nothing
  // from the line.
  int32_t line;
  int from, to;
};
// A character is in the box only if it starts at or after left and ends at or before right. For
// "a漢bcd" and columns 2 to 5, 漢 starts at 1 and stays out, b and c fit, d would end at 6: the span
// is [3, 5).
std::vector<BoxSpan> boxModel(Document *doc, const MDoc &m, int32_t first, int32_t last,
                              int left, int right) {
  std::vector<BoxSpan> v;
  for (int32_t l = first; l <= last; l++) {
    RowInfo ri;
    // The first row starts at the line's offset 0, so its offsets also index the model's text.
    // Text folded onto later rows is never in the box.
    GetRows(doc, LineToRow(doc, l), 1, &ri, nullptr);
    int n = ri.length, i = 0, from = -1;
    const std::string &s = m[l].text;
    while (i < n) {
      int size = MCharSize(s, (size_t)i);
      if (from < 0 && i >= left) from = i;
      if (from >= 0 && i + size > right) break;
      i += size;
    }
    // A row that ends before the left edge gives an empty span at its end.
    if (from < 0) from = n;
    v.push_back({l, from, std::max(i, from)});
  }
  return v;
}

// Mixes one-byte and two-byte characters, so that random offsets, folds and box edges meet both.
// Zero pieces, an empty line, is possible.
std::string randomText(std::mt19937 &rng, int maxPieces) {
  static const char *const pieces[] = {"a", "b", "c", " ", "漢", "字", "ｱ", "x"};
  std::string s;
  for (int k = (int)(rng() % (unsigned)(maxPieces + 1)); k > 0; k--) s += pieces[rng() % 8];
  return s;
}

struct SelectionRun {
  int foldWidth;
  // Seeds the generator, so a failing run repeats with the same steps.
  unsigned series;
};
class SelectionModel : public SelectionTest, public ::testing::WithParamInterface<SelectionRun> {};

// Each step applies one operation to the document and, by the plain vector helpers, to the model,
// compares both, then undoes and redoes it. The model carries over to the next step, which is why
// mismatches are ASSERTs: later steps would only repeat the failure.
TEST_P(SelectionModel, CopyCutDeletePasteUndoRedo) {
  const SelectionRun run = GetParam();
  std::mt19937 rng(run.series);
  MDoc m;
  // Up to 60 pieces make at most 120 bytes, about 37 on average, so the text starts near 7500
  // bytes, between the two limits that steer the operations below.
  for (int i = 0; i < 200; i++) m.push_back({randomText(rng, 60), 0});
  m.push_back({"", 2});
  ASSERT_TRUE(OpenModel(doc, m, run.foldWidth, 1));
  MDoc cutM, boxM;
  bool wholeLines = false;
  // Counted so that the end of the test can prove the large-edit paths were really taken by this
  // seed.
  int largeCuts = 0, largePastes = 0;
  bool pasteNext = false;
  for (int step = 0; step < 400; step++) {
    SCOPED_TRACE("step " + std::to_string(step));
    MDoc before = m;
    uint16_t counter = doc->editCounter;
    int32_t lines = (int32_t)m.size();
    int32_t al = (int32_t)(rng() % lines), cl = (int32_t)(rng() % lines);
    // Half the steps keep the cursor at most three lines below the anchor; the others mostly span
    // many lines and may run backward.
    if (rng() % 2) cl = std::min(lines - 1, al + (int32_t)(rng() % 4));  // short ranges too
    // Offsets are drawn from character starts, so that no position splits a double-byte character.
    std::vector<int> as = CharStarts(m[al].text), cs = CharStarts(m[cl].text);
    int32_t ai = as[rng() % as.size()], ci = cs[rng() % cs.size()];
    int32_t wantLine = -1, wantIndex = -1;
    bool big = modelBytes(m) > 25000 || m.size() > 400;
    bool small = modelBytes(m) < 6000;  // pastes grow it again
    // Keeps the size in bounds: a big document draws 0 to 4, which has no pastes, and a small one
    // draws a paste from 5 to 8 in half the cases.
    int op = (int)(big ? rng() % 5 : small && rng() % 2 ? 5 + rng() % 4 : rng() % 10);
    bool pasteBack = pasteNext;  // a large cut is pasted back (a large paste)
    pasteNext = false;
    if (pasteBack) op = 5;
    std::string what;
    bool wide = op == 9 && lines > 20;  // most of the document: a large cut
    if (wide) {
      al = (int32_t)(rng() % 5);
      cl = lines - 1 - (int32_t)(rng() % 5);
      ai = CharStarts(m[al].text)[0];
      ci = CharStarts(m[cl].text).back();
    }
    if (op <= 3 || wide) {  // stream (or line) selection: copy, append, cut, delete
      bool line = rng() % 4 == 0 && al != cl;
      if (line) {
        ai = ci = 0;
        selectStream(doc, al, 0, cl, 0, rng() % 2 ? SEL_LINE : SEL_LINE_EXTEND);
      } else {
        selectStream(doc, al, ai, cl, ci, rng() % 2 ? SEL_STREAM : SEL_STREAM_EXTEND);
      }
      // The model helpers need an ordered range, whichever end the anchor is.
      bool anchorFirst = al < cl || (al == cl && ai < ci);
      int32_t sl = anchorFirst ? al : cl, si = anchorFirst ? ai : ci;
      int32_t el = anchorFirst ? cl : al, ei = anchorFirst ? ci : ai;
      bool empty = sl == el && si == ei;
      MDoc copied = empty ? MDoc() : copyModel(m, sl, si, el, ei);
      int kind = wide ? 2 : (int)(rng() % 4);
      // An append of an empty range is replaced by a plain copy, which is expected to empty the
      // buffer.
      bool append = kind == 1 && !empty;
      if (kind == 0 || kind == 1) {
        what = append ? "copy append" : "copy";
        if (append) BlockCopyAppend(doc);
        else BlockCopy(doc);
      } else if (kind == 2) {
        what = "cut";
        // Only cuts over a line boundary count as large here.
        if (!empty && sl != el && modelBytes(copied) > LARGE_EDIT_BYTES) largeCuts++;
        pasteNext = wide;
        BlockCut(doc);
      } else {
        what = "delete";
        BlockDelete(doc);
      }
      // A delete leaves the cut buffer and its flag alone.
      if (kind != 3) {
        if (append) {
          // Appended text starts on a new line, so a last piece without a line end gets one first.
          if (!cutM.empty() && cutM.back().end == 3) cutM.back().end = 0;
          cutM.insert(cutM.end(), copied.begin(), copied.end());
        } else {
          cutM = copied;
        }
        // The flag follows the latest selection even after an append, when the buffer also holds
        // text of the other sort.
        if (!empty) wholeLines = line;  // an empty range leaves the flag
      }
      if (kind >= 2 && !empty) {
        cutModel(m, sl, si, el, ei);
        wantLine = sl;
        wantIndex = si;
      }
      EXPECT_EQ(doc->selectionState, 0);
    } else if (op == 4) {  // box copy or cut
      int left = (int)(rng() % 30);
      int32_t top = std::min(al, cl), bottom = std::max(al, cl);
      // At most 21 lines, which keeps box buffers small beside the document.
      if (bottom - top > 20) bottom = top + 20;
      PlaceAnchor(doc, top, 0);
      // The box takes its edge from this column, not from the anchor's offset, so it can stand
      // right of a short row's end.
      doc->anchorColumn = left;
      RowInfo ri;
      GetRows(doc, LineToRow(doc, bottom), 1, &ri, nullptr);
      std::vector<int> rs = CharStarts(std::string((const char *)ri.text, ri.length));
      int32_t off = rs[rng() % rs.size()];
      doc->cursorRow = LineToRow(doc, bottom);  // the first row, even at its end
      doc->cursorOffsetInRow = off;
      doc->selectionState = rng() % 2 ? SEL_BOX : SEL_BOX_EXTEND;
      int right = off, lo = std::min(left, right), hi = std::max(left, right);
      // Must run before the cut: it reads the rows from the document, and the cut changes them.
      std::vector<BoxSpan> spans = boxModel(doc, m, top, bottom, lo, hi);
      bool doCut = rng() % 2;
      what = doCut ? "box cut" : "box copy";
      if (doCut) BlockCut(doc);
      else BlockCopy(doc);
      boxM.clear();  // emptied even when the columns are equal
      if (lo != hi) {
        for (const BoxSpan &s : spans) {
          // A line the box misses still adds an empty line to the buffer, so buffer line k belongs
          // to line top + k.
          boxM.push_back({m[s.line].text.substr(s.from, s.to - s.from), 0});
          if (doCut) m[s.line].text.erase(s.from, s.to - s.from);
        }
      }
      EXPECT_EQ(doc->selectionState, 0);
    } else {  // paste
      doc->selectionState = 0;
      int kind = pasteBack ? 0 : (int)(rng() % 4);
      if (kind <= 1) {
        what = "paste";
        PlaceCursor(doc, al, ai);
        BlockPaste(doc);
        // A whole-line buffer goes in above the cursor line, whatever the cursor's offset is.
        if (wholeLines) ai = 0;
        if (modelBytes(cutM) > LARGE_EDIT_BYTES) largePastes++;
        pasteModel(m, cutM, al, ai, &wantLine, &wantIndex);
      } else if (kind == 2) {
        what = "box as lines";
        PlaceCursor(doc, al, ai);
        // Inserts the box buffer as ordinary lines at the cursor. They all have line ends, so the
        // text after the cursor moves to its own line, and the whole-line flag plays no part.
        BlockBoxPaste2(doc);
        pasteModel(m, boxM, al, ai, &wantLine, &wantIndex);
      } else {
        what = "box paste";
        RowInfo ri;
        GetRows(doc, LineToRow(doc, al), 1, &ri, nullptr);
        std::vector<int> rs = CharStarts(std::string((const char *)ri.text, ri.length));
        int32_t off = rs[rng() % rs.size()];
        int gap = (int)(rng() % 3);
        doc->freeCursor = gap > 0;
        doc->freeCursorZen = rng() % 2;
        // A cursor past the end of the row makes sense only from that end; elsewhere the gap is
        // dropped, though freeCursor may stay on.
        if (!gap || off != ri.length) gap = 0;
        int column = off + gap;
        doc->cursorRow = LineToRow(doc, al);  // the first row, even at its end
        doc->cursorOffsetInRow = off + gap;
        // Read before the paste, since inserting can fold the lines anew. Box lines that would
        // fall below the document's last line are left out: the paste adds no lines.
        std::vector<std::string> firstRows;
        for (size_t k = 0; k < boxM.size() && al + (int32_t)k < lines; k++) {
          RowInfo r;
          GetRows(doc, LineToRow(doc, al + (int32_t)k), 1, &r, nullptr);
          firstRows.push_back(std::string((const char *)r.text, r.length));
        }
        BoxPaste(doc);
        for (size_t k = 0; k < firstRows.size(); k++) {
          // An empty box line inserts nothing, not even blanks up to the column.
          if (boxM[k].text.empty()) continue;
          const std::string &row = firstRows[k];
          // Walks to the first character start at or after the column: column 2 inside a character
          // at 1 to 3 inserts at 3. A shorter row is filled up instead: length 2 and column 5 give
          // three columns, with freeCursorZen one double-byte blank and one plain blank.
          int at = 0;
          while (at < (int)row.size() && at < column) at += MCharSize(row, (size_t)at);
          int g = at < column ? column - at : 0;
          std::string fill;
          int i = 0;
          if (doc->freeCursorZen)
            for (; i + 1 < g; i += 2) fill += "　";
          for (; i < g; i++) fill += " ";
          m[al + k].text.insert((size_t)at, fill + boxM[k].text);
        }
        // The later steps place the cursor inside the text and expect no free cursor.
        doc->freeCursor = doc->freeCursorZen = 0;
      }
    }
    SCOPED_TRACE(what);
    ASSERT_TRUE(SameModel(ReadModel(doc), m));
    ASSERT_EQ(ShowModel(bufferModel(cut)), ShowModel(cutM));
    ASSERT_EQ(ShowModel(bufferModel(box)), ShowModel(boxM));
    ASSERT_EQ(CutBufferWholeLines != 0, wholeLines);
    ASSERT_TRUE(BlockTableCheck(doc, __LINE__));
    ASSERT_TRUE(BlockTableCheck(cut, __LINE__));
    ASSERT_TRUE(BlockTableCheck(box, __LINE__));
    ASSERT_TRUE(RowsOnCharStarts(doc));
    if (wantLine >= 0) {
      int32_t l, i;
      CursorAt(doc, &l, &i);
      EXPECT_EQ(l, wantLine);
      EXPECT_EQ(i, wantIndex);
    }
    // A step that changed nothing has nothing of its own to undo; an Undo here would take back an
    // earlier step.
    if (m == before) continue;
    // One operation is one edit, however many lines it touched. The cast lets the 16-bit counter
    // wrap.
    EXPECT_EQ(doc->editCounter, (uint16_t)(counter + 1));
    Undo(doc);
    ASSERT_TRUE(SameModel(ReadModel(doc), before)) << "undo";
    // UndoUndo is the redo. It brings the document back to m, so the next step can build on it.
    UndoUndo(doc);
    ASSERT_TRUE(SameModel(ReadModel(doc), m)) << "redo";
    ASSERT_TRUE(BlockTableCheck(doc, __LINE__));
    // an undo of a large paste cuts into the cut buffer: read it back
    cutM = bufferModel(cut);
    wholeLines = CutBufferWholeLines != 0;
  }
  EXPECT_GT(largeCuts, 0);
  EXPECT_GT(largePastes, 0);
  // No step may have raised a question, such as the one about a line that is too long.
  EXPECT_TRUE(AskedQuestions().empty());
}

// The widths give long rows, several rows for most longer lines (120 bytes at 23 columns need at
// least six), and a middle case, each with its own seed.
INSTANTIATE_TEST_SUITE_P(Folds, SelectionModel,
                         ::testing::Values(SelectionRun{254, 1}, SelectionRun{23, 2},
                                           SelectionRun{80, 3}));

// ---- the edges the model leaves out ---------------------------------------------------

TEST_F(SelectionTest, InlineAndWholeLinePastes) {
  ASSERT_TRUE(OpenModel(doc, {{"abcdefgh", 0}, {"12345", 0}, {"xyz", 0}, {"", 2}}));
  selectStream(doc, 0, 2, 0, 5, SEL_STREAM);
  BlockCopy(doc);
  PlaceCursor(doc, 1, 2);
  BlockPaste(doc);
  EXPECT_EQ(ReadModel(doc)[1], (MLine{"12cde345", 0}));
  EXPECT_EQ(ReadModel(doc).size(), 4u);
  selectStream(doc, 0, 0, 2, 0, SEL_STREAM);
  BlockCopy(doc);
  PlaceCursor(doc, 2, 1);
  BlockPaste(doc);  // two whole lines: at i > 0 they split the line
  MDoc m = ReadModel(doc);
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[2].text, "xabcdefgh");
  EXPECT_EQ(m[3].text, "12cde345");
  EXPECT_EQ(m[4].text, "yz");
  PlaceCursor(doc, 0, 0);
  BlockPaste(doc);  // at offset 0: above the cursor line
  m = ReadModel(doc);
  EXPECT_EQ(m[0].text, "abcdefgh");
  EXPECT_EQ(m[1].text, "12cde345");
  EXPECT_EQ(m[2].text, "abcdefgh");
}

TEST_F(SelectionTest, CutOverTheLineLimitChangesNothing) {
  std::string head(3000, 'a'), tail(2000, 'b');
  MDoc start = {{"keep", 0}, {head, 0}, {"mid", 0}, {tail, 0}, {"", 2}};
  ASSERT_TRUE(OpenModel(doc, start));
  // Fills the cut buffer with "keep" first, so that a refused cut that still touched the buffer
  // would show.
  selectStream(doc, 0, 0, 0, 4, SEL_STREAM);
  BlockCopy(doc);
  MDoc buffer = bufferModel(cut);
  // Removing "mid" and the line ends around it would join 3000 and 2000 bytes into one line of
  // 5000, which the store refuses with a message before it changes anything.
  selectStream(doc, 1, 3000, 3, 0, SEL_STREAM);
  uint16_t counter = doc->editCounter;
  BlockCut(doc);
  EXPECT_EQ(AskedCount(LineTooLongMessage), 1);
  EXPECT_EQ(ShowModel(ReadModel(doc)), ShowModel(start));
  EXPECT_EQ(ShowModel(bufferModel(cut)), ShowModel(buffer));
  EXPECT_EQ(doc->editCounter, counter);
}

TEST_F(SelectionTest, AppendAfterAPartialLineStartsANewLine) {
  ASSERT_TRUE(OpenModel(doc, {{"abc", 0}, {"def", 0}, {"", 2}}));
  selectStream(doc, 0, 1, 0, 2, SEL_STREAM);
  BlockCopy(doc);
  selectStream(doc, 1, 0, 1, 2, SEL_STREAM);
  BlockCopyAppend(doc);
  EXPECT_EQ(ShowModel(bufferModel(cut)), ShowModel({{"b", 0}, {"de", 3}}));
}

TEST_F(SelectionTest, PasteIntoAnEucDocumentEndsLinesWithLf) {
  ASSERT_TRUE(OpenModel(doc, {{"ab", 0}, {"cd", 0}, {"", 2}}));
  selectStream(doc, 0, 0, 2, 0, SEL_STREAM);
  BlockCopy(doc);
  Document *euc = &DocumentTable[1];
  ASSERT_TRUE(OpenModel(euc, {{"xy", 1}, {"", 2}}));
  euc->code = DOC_CODE_EUC;
  PlaceCursor(euc, 0, 1);
  BlockPaste(euc);
  EXPECT_EQ(ShowModel(ReadModel(euc)),
            ShowModel({{"xab", 1}, {"cd", 1}, {"y", 1}, {"", 2}}));
}

TEST_F(SelectionTest, LargeCutIsOneUndoRecord) {
  MDoc m;
  for (int i = 0; i < 200; i++) m.push_back({std::string(50, (char)('a' + i % 26)), 0});
  m.push_back({"", 2});
  ASSERT_TRUE(OpenModel(doc, m));
  selectStream(doc, 10, 5, 190, 7, SEL_STREAM);
  BlockCut(doc);
  ASSERT_GT(modelBytes(bufferModel(cut)), 9000u);
  ASSERT_EQ(doc->undoPosition, 1);
  // The record has a fixed size however long the cut is. The text itself stays in the cut buffer,
  // which ties the record to that buffer's content.
  EXPECT_EQ(doc->undo[0].size, (uint32_t)(UNDO_HEADER_SIZE + UNDO_LARGE_CUT_PAYLOAD));
  EXPECT_EQ(ReadModel(doc)[10].text, std::string(5, 'k') + std::string(43, (char)('a' + 190 % 26)));
  Undo(doc);
  EXPECT_EQ(ShowModel(ReadModel(doc)), ShowModel(m));
  EXPECT_EQ(doc->modified, 0);
  // A new cut buffer outdates the record: the history up to it goes.
  UndoUndo(doc);
  EXPECT_EQ(CanUndo(doc), 1);
  selectStream(doc, 0, 0, 0, 1, SEL_STREAM);
  BlockCopy(doc);
  EXPECT_EQ(CanUndo(doc), 0);
}

TEST_F(SelectionTest, BoxEdges) {
  ASSERT_TRUE(OpenModel(doc, {{"a漢bcd", 0}, {"0123456", 0}, {"", 2}}, 80, 1));
  // left edge inside the double-byte character: it stays
  PlaceAnchor(doc, 0, 0);
  doc->anchorColumn = 2;
  // The box covers columns 2 to 5: "bc" in the first line, as 漢 begins left of it, and "234" in
  // the second.
  PlaceCursor(doc, 1, 5);
  doc->selectionState = SEL_BOX;
  BlockDelete(doc);  // nothing in a box
  EXPECT_EQ(doc->selectionState, SEL_BOX);
  EXPECT_EQ(ReadModel(doc)[0].text, "a漢bcd");
  BlockCut(doc);
  EXPECT_EQ(ShowModel(bufferModel(box)), ShowModel({{"bc", 0}, {"234", 0}}));
  EXPECT_EQ(ReadModel(doc)[0].text, "a漢d");
  EXPECT_EQ(ReadModel(doc)[1].text, "0156");
  // proportional documents have no box selections
  doc->fixedCells = 0;
  doc->selectionState = SEL_STREAM;
  BlockModeChange(doc);
  EXPECT_EQ(doc->selectionState, SEL_STREAM);
  doc->selectionState = 0;
  BlockBoxSelect(doc);
  EXPECT_EQ(doc->selectionState, 0);
  doc->fixedCells = 1;
  BlockBoxSelect(doc);
  EXPECT_EQ(doc->selectionState, SEL_BOX_EXTEND);
  // Box mode switches the free cursor on for as long as it lasts, and the change back to a stream
  // selection switches it off.
  EXPECT_EQ(doc->boxFreeCursor, 1);
  BlockModeChange(doc);
  EXPECT_EQ(doc->selectionState, SEL_STREAM_EXTEND);
  EXPECT_EQ(doc->boxFreeCursor, 0);
}

TEST_F(SelectionTest, SelectedTextInLine) {
  ASSERT_TRUE(OpenModel(doc, {{"a漢字仮x\ty", 0}, {"", 2}}));
  char out[16];
  selectStream(doc, 0, 0, 0, 7, SEL_STREAM);
  // Size 4 leaves three bytes beside the terminator, which a and 漢 fill exactly. The result is the
  // length without the terminator.
  EXPECT_EQ(GetSelectedTextInLine(doc, out, 4, 0), 3);  // never half a character
  EXPECT_STREQ(out, "a漢");
  selectStream(doc, 0, 7, 0, 10, SEL_STREAM);
  // The last argument 1 writes the tab as a backslash and t, so the three selected bytes become
  // four.
  EXPECT_EQ(GetSelectedTextInLine(doc, out, sizeof out, 1), 4);
  EXPECT_STREQ(out, "x\\ty");
  selectStream(doc, 0, 2, 0, 2, SEL_STREAM);
  // An empty range gives length 0 and also ends the selection.
  EXPECT_EQ(GetSelectedTextInLine(doc, out, sizeof out, 0), 0);
  EXPECT_EQ(doc->selectionState, 0);
}

TEST_F(SelectionTest, GlobalTextAndSelectAll) {
  ASSERT_TRUE(OpenModel(doc, {{"ab", 0}, {"c\xff\x80", 0}, {"", 2}}));
  BlockSelectAll(doc);
  EXPECT_EQ(doc->selectionState, SEL_STREAM_EXTEND);
  // The caller owns the block and frees it with GlobalUnlockFree. The byte 0xFF is left out of the
  // text, while 0x80 is kept.
  void *g = SelectionToGlobalText(doc);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ((const char *)g, "ab\r\nc\x80\r\n");
  GlobalUnlockFree(g);
  EXPECT_EQ(ShowModel(bufferModel(cut)), ShowModel({}));  // the cut buffer is untouched
}

TEST_F(SelectionTest, BuffersAreNotSelectedOrPastedIntoThemselves) {
  EXPECT_FALSE(SelectionStart(cut));
  ASSERT_TRUE(OpenModel(doc, {{"abc", 0}, {"", 2}}));
  selectStream(doc, 0, 0, 0, 3, SEL_STREAM);
  BlockCopy(doc);
  // The cut buffer as both source and target: the paste must leave it as it is.
  PasteBuffer(cut, DOC_CUT_SLOT);
  EXPECT_EQ(ShowModel(bufferModel(cut)), ShowModel({{"abc", 3}}));
  EXPECT_STREQ(cut->name, "カットバッファ");
  EXPECT_STREQ(DocumentTable[DOC_LINE_DEL_SLOT].name, "行削除バッファ");
}

}  // namespace

namespace {

TEST_F(SelectionTest, CutBufferFromAMemoryText) {
  // Set beforehand to show that loading a text clears it: otherwise the paste below would go above
  // "xy" instead of splitting it.
  CutBufferWholeLines = 1;
  CutBufferFromText("ab\r\ncd");
  EXPECT_EQ(ShowModel(bufferModel(cut)), ShowModel({{"ab", 0}, {"cd", 3}}));
  EXPECT_EQ(CutBufferWholeLines, 0);
  ASSERT_TRUE(OpenModel(doc, {{"xy", 0}, {"", 2}}));
  PlaceCursor(doc, 0, 1);
  BlockPaste(doc);
  EXPECT_EQ(ShowModel(ReadModel(doc)), ShowModel({{"xab", 0}, {"cdy", 0}, {"", 2}}));
  CutBufferFromText("");
  EXPECT_EQ(ShowModel(bufferModel(cut)), ShowModel({}));
}

}  // namespace

namespace {

// An undo that cuts into the cut buffer (the undo of a large paste) outdates
// another document's large cut, whose undo would paste the wrong text back.
TEST_F(SelectionTest, UndoOfALargePasteDropsOtherLargeCuts) {
  MDoc m;
  for (int i = 0; i < 200; i++) m.push_back({std::string(50, (char)('a' + i % 26)), 0});
  m.push_back({"", 2});
  ASSERT_TRUE(OpenModel(doc, m));
  Document *other = &DocumentTable[1];
  ASSERT_TRUE(OpenModel(other, m));
  // the box buffer: 200 lines of 48 columns
  PlaceAnchor(doc, 0, 1);
  doc->anchorColumn = 1;
  doc->cursorRow = 199;
  // Columns 1 to 49 on 200 lines make 9600 bytes, enough for a large paste.
  doc->cursorOffsetInRow = 49;
  doc->selectionState = SEL_BOX;
  BlockCopy(doc);
  ASSERT_GT(modelBytes(bufferModel(box)), (uint32_t)LARGE_EDIT_BYTES);
  selectStream(other, 10, 5, 190, 7, SEL_STREAM);
  BlockCut(other);  // a large cut in the other document
  ASSERT_EQ(CanUndo(other), 1);
  PlaceCursor(doc, 3, 2);
  // Reads from the box buffer, so the cut buffer still holds the other document's text until the
  // Undo below.
  BlockBoxPaste2(doc);  // a large paste
  MDoc pasted = ReadModel(doc);
  Undo(doc);
  EXPECT_TRUE(SameModel(ReadModel(doc), m));
  EXPECT_EQ(CanUndo(other), 0);
  UndoUndo(doc);
  EXPECT_TRUE(SameModel(ReadModel(doc), pasted));
}

}  // namespace

namespace {

// The same in the document itself: its earlier large cut cannot be undone
// once the cut buffer holds other text.
TEST_F(SelectionTest, UndoOfALargePasteDropsItsOwnEarlierLargeCut) {
  MDoc m;
  for (int i = 0; i < 200; i++) m.push_back({std::string(50, (char)('a' + i % 26)), 0});
  m.push_back({"", 2});
  ASSERT_TRUE(OpenModel(doc, m));
  PlaceAnchor(doc, 0, 1);
  doc->anchorColumn = 1;
  doc->cursorRow = 199;
  doc->cursorOffsetInRow = 49;
  doc->selectionState = SEL_BOX;
  BlockCopy(doc);  // a large box buffer
  selectStream(doc, 10, 5, 190, 7, SEL_STREAM);
  BlockCut(doc);
  MDoc afterCut = ReadModel(doc);
  PlaceCursor(doc, 3, 2);
  BlockBoxPaste2(doc);
  // Two records: the cut and the paste. Undoing the paste uses up one and invalidates the other,
  // which leaves 0.
  ASSERT_EQ(CanUndo(doc), 2);
  Undo(doc);
  EXPECT_TRUE(SameModel(ReadModel(doc), afterCut));
  EXPECT_EQ(CanUndo(doc), 0);  // the cut's record would paste the box text
  // With no record left this Undo must do nothing.
  Undo(doc);
  EXPECT_TRUE(SameModel(ReadModel(doc), afterCut));
  EXPECT_TRUE(BlockTableCheck(doc, __LINE__));
}

}  // namespace

namespace {

// A conversion of a box runs the installed converter on each line's part of
// the box, as one undo step.
bool UpperCase(Document *doc, int32_t row, int32_t start, int32_t end, int32_t, uint8_t *work,
               int) {
  RowInfo ri;
  if (!GetRows(doc, row, 1, &ri, nullptr)) return false;
  const uint8_t *t = RecText(ri.record);
  // The cast-free uint8_t matters: toupper is defined for unsigned char values and EOF only. The
  // result goes to the caller's work buffer, and the text changes only in ReplaceInLine.
  for (int i = start; i < end; i++) work[i - start] = (uint8_t)std::toupper(t[i]);
  return ReplaceInLine(doc, row, start, end - start, work, end - start, LINE_FLAGS_KEEP) != 0;
}

TEST_F(SelectionTest, BoxConversionThroughTheConverter) {
  ASSERT_TRUE(OpenModel(doc, {{"abcdef", 0}, {"ghijkl", 0}, {"mn", 0}, {"", 2}}, 80, 1));
  PlaceAnchor(doc, 0, 1);
  PlaceCursor(doc, 2, 4);  // column 4 of a row that is 2 long
  // The box spans columns 1 to 4, but the row "mn" ends at 2, so the converter may only get its
  // "n".
  doc->cursorOffsetInRow = 4;
  doc->selectionState = SEL_BOX;
  // The failed call must leave the selection in place, as the next call uses it again.
  EXPECT_FALSE(BoxOperation(doc, 3, 0));  // no converter yet
  BoxConvertSegment = UpperCase;
  uint16_t counter = doc->editCounter;
  EXPECT_TRUE(BoxOperation(doc, 3, 0));
  // The converter is a global pointer, so it is cleared for the tests that follow.
  BoxConvertSegment = nullptr;
  EXPECT_TRUE(SameModel(ReadModel(doc), {{"aBCDef", 0}, {"gHIJkl", 0}, {"mN", 0}, {"", 2}}));
  EXPECT_EQ(doc->editCounter, (uint16_t)(counter + 1));
  EXPECT_EQ(doc->selectionState, 0);
  Undo(doc);
  EXPECT_TRUE(SameModel(ReadModel(doc), {{"abcdef", 0}, {"ghijkl", 0}, {"mn", 0}, {"", 2}}));
}

}  // namespace

namespace {

TEST_F(SelectionTest, StartToggleAndRange) {
  ASSERT_TRUE(OpenModel(doc, {{"ab\tc", 0}, {"def", 0}, {"", 2}}));
  doc->tabWidth = 4;
  PlaceCursor(doc, 0, 3);
  doc->cursorOffsetInRow = 5;  // past the end
  EXPECT_TRUE(SelectionStart(doc));
  EXPECT_EQ(doc->selectionState, SEL_STREAM_EXTEND);
  EXPECT_EQ(doc->anchorOffset, 4);   // clamped to the row
  EXPECT_EQ(doc->anchorColumn, 6);   // tab to 4, "c", then one past
  EXPECT_EQ(doc->lineSelAnchorRow, doc->anchorRow);
  int32_t sl, si, el, ei;
  int dir;
  PlaceCursor(doc, 1, 1);
  // The range comes back in text order and dir tells the direction: 1 with the cursor after the
  // anchor, -1 before it.
  ASSERT_TRUE(GetSelectionRange(doc, &sl, &si, &el, &ei, &dir));
  EXPECT_EQ(dir, 1);
  EXPECT_EQ(sl, 0);
  EXPECT_EQ(si, 4);
  EXPECT_EQ(el, 1);
  EXPECT_EQ(ei, 1);
  PlaceCursor(doc, 0, 1);
  ASSERT_TRUE(GetSelectionRange(doc, &sl, &si, &el, &ei, &dir));
  EXPECT_EQ(dir, -1);
  EXPECT_EQ(si, 1);
  EXPECT_EQ(ei, 4);
  BlockSelect(doc);  // a toggle: the selection ends
  EXPECT_EQ(doc->selectionState, 0);
  BlockCopyReset = 0;  // a fixed selection then stays after a copy
  selectStream(doc, 0, 0, 0, 2, SEL_STREAM);
  BlockCopy(doc);
  EXPECT_EQ(doc->selectionState, SEL_STREAM);
  int32_t a, b, c, d;
  // The range of the last block operation can still be read after the copy.
  GetLastBlockRange(&a, &b, &c, &d);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(d, 2);
  // An extending selection ends with the copy even when BlockCopyReset is 0.
  selectStream(doc, 0, 0, 0, 2, SEL_STREAM_EXTEND);
  BlockCopy(doc);
  EXPECT_EQ(doc->selectionState, 0);
}

}  // namespace
