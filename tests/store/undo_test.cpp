// Tests of the undo history's edges: grouping into continuation entries, the
// full array, saving, lost redo, steps of more than 64 KB, line numbers past
// 24 bits, and the history reset when recording runs out of memory or a
// replay fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/rows.h"
#include "editor/store/undo.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("undo").c_str());
    StoreTestUp(160);
    doc = &DocumentTable[0];
    std::vector<std::string> lines;
    for (int i = 0; i < 200; i++) lines.push_back("line " + std::to_string(i));
    ASSERT_TRUE(StoreTestFill(doc, lines));
    original = texts();
  }
  void TearDown() override {
    UndoAllocate = std::malloc;
    StoreTestDown();
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const StoreTestLine &l : StoreTestLines(doc)) out.push_back(l.text);
    return out;
  }
  // One typed character at the start of a line.
  void typeAt(int line) {
    ASSERT_EQ(ReplaceInLine(doc, LineToRow(doc, line), 0, 0, (const uint8_t *)"x", 1,
                            LINE_FLAGS_KEEP),
              1);
  }
  Document *doc = nullptr;
  std::vector<std::string> original;
};

// 25 grouped edits: entries of 20 and 5 records, the second a continuation;
// one Undo reverts all of them and one redo brings them back.
TEST_F(UndoTest, GroupingContinues) {
  for (int i = 0; i < 25; i++) {
    doc->undoGrouping = i > 0;
    typeAt(i);
  }
  doc->undoGrouping = 0;
  ASSERT_EQ(doc->undoUsed, 2);
  EXPECT_EQ(doc->undo[0].records, 20);
  EXPECT_EQ(doc->undo[1].records, 5);
  EXPECT_EQ(doc->undo[1].flags & UNDO_CONTINUES, UNDO_CONTINUES);
  EXPECT_EQ(CanUndo(doc), 1);
  std::vector<std::string> edited = texts();
  Undo(doc);
  EXPECT_EQ(texts(), original);
  EXPECT_EQ(CanUndo(doc), 0);
  EXPECT_EQ(CanRedo(doc), 1);
  EXPECT_EQ(doc->modified, 0);
  UndoUndo(doc);
  EXPECT_EQ(texts(), edited);
  EXPECT_EQ(doc->modified, 1);
}

// The edit that makes the 1000th entry drops the ten oldest at once.
TEST_F(UndoTest, FullHistoryDropsTheOldestTen) {
  for (int i = 0; i < 999; i++) typeAt(i % 200);
  EXPECT_EQ(CanUndo(doc), 999);
  typeAt(0);
  EXPECT_EQ(CanUndo(doc), 990);
  typeAt(0);
  EXPECT_EQ(CanUndo(doc), 991);
}

// Undoing past a save leaves the document modified; an edit after an undo
// loses the redo; a read-only document is not undone.
TEST_F(UndoTest, SavedMarkAndLostRedo) {
  typeAt(1);
  typeAt(2);
  MarkUndoSaved(doc);
  doc->modified = 0;  // as a save leaves it
  typeAt(3);
  Undo(doc);
  EXPECT_EQ(doc->modified, 0);  // back at the saved state
  Undo(doc);
  EXPECT_EQ(doc->modified, 1);  // before the save: differs from the file
  Undo(doc);
  EXPECT_EQ(texts(), original);
  EXPECT_EQ(doc->modified, 1);

  EXPECT_EQ(CanRedo(doc), 3);
  typeAt(4);
  EXPECT_EQ(CanRedo(doc), 0);
  EXPECT_EQ(CanUndo(doc), 1);
  doc->readOnly = 1;
  Undo(doc);
  EXPECT_EQ(CanUndo(doc), 1);
}

// A step of 20 deletions of 4000-byte lines holds about 80 KB; it is undone
// and redone whole.
TEST_F(UndoTest, StepsPastSixtyFourKilobytes) {
  for (int i = 0; i < 20; i++) {
    std::string big(4000, (char)('a' + i));
    ASSERT_EQ(InsertLineAt(doc, LineToRow(doc, 10), (const uint8_t *)big.data(), 4000, 0), 1);
  }
  UndoReset(doc);
  std::vector<std::string> before = texts();
  for (int i = 0; i < 20; i++) {
    doc->undoGrouping = i > 0;
    ASSERT_EQ(DeleteLineAt(doc, LineToRow(doc, 10)), 1);
  }
  doc->undoGrouping = 0;
  ASSERT_EQ(doc->undoUsed, 1);
  EXPECT_GT(doc->undo[0].size, 65535u);
  std::vector<std::string> after = texts();
  Undo(doc);
  EXPECT_EQ(texts(), before);
  UndoUndo(doc);
  EXPECT_EQ(texts(), after);
  Undo(doc);
  EXPECT_EQ(texts(), before);
}

// A record keeps the whole 32-bit line number.
TEST_F(UndoTest, LineNumbersPast24Bits) {
  uint8_t *p = UndoRecord(doc, 20000000, 0, UNDO_LINE_INSERT, 0);
  ASSERT_NE(p, nullptr);
  uint32_t line;
  std::memcpy(&line, doc->undo[0].data, 4);
  EXPECT_EQ(line, 20000000u);
  // Replaying it finds no such line: the history is reset, the text kept.
  Undo(doc);
  EXPECT_EQ(CanUndo(doc), 0);
  EXPECT_EQ(doc->undoUsed, 0);
  EXPECT_EQ(texts(), original);
}

int allocations;
void *failingAlloc(size_t n) { return --allocations < 0 ? nullptr : std::malloc(n); }

// Out of memory while recording: the history is reset, so no later undo
// replays its records at shifted lines; the edit itself is made.
TEST_F(UndoTest, NoMemoryResetsTheHistory) {
  typeAt(5);
  ASSERT_EQ(DeleteLineAt(doc, 0), 1);
  ASSERT_EQ(CanUndo(doc), 2);
  UndoAllocate = failingAlloc;
  allocations = 0;
  ASSERT_EQ(DeleteLineAt(doc, 0), 1);
  EXPECT_EQ(CanUndo(doc), 0);
  EXPECT_EQ(doc->undoUsed, 0);
  EXPECT_EQ(texts().size(), 198u);

  // the same while an undo collects the inverse records
  UndoAllocate = std::malloc;
  typeAt(7);
  typeAt(8);
  UndoAllocate = failingAlloc;
  allocations = 0;
  Undo(doc);
  EXPECT_EQ(CanUndo(doc), 0);
  EXPECT_EQ(CanRedo(doc), 0);
  EXPECT_EQ(UndoMode, UNDO_MODE_NORMAL);
  EXPECT_EQ(doc->undoGrouping, 0);
}

// Buffer documents have no history.
TEST_F(UndoTest, BufferDocumentsRecordNothing) {
  Document *cut = &DocumentTable[DOC_CUT_SLOT];
  ASSERT_TRUE(StoreTestFill(cut, {"a", ""}, "cut"));
  EXPECT_EQ(UndoRecord(cut, 0, 0, UNDO_INSERT, 8), nullptr);
  ASSERT_EQ(InsertLineAt(cut, 0, (const uint8_t *)"b", 1, LINE_END_LF), 1);
  EXPECT_EQ(StoreTestLines(cut)[0].flags, LINE_END_LF);  // stored as given
  EXPECT_EQ(CanUndo(cut), 0);
}

// Undo and redo repaint what they change: the edited line's rows, and
// everything below when the number of rows changed (a line inserted and
// taken out again).
std::vector<std::pair<int32_t, int32_t>> painted;
void recordPaint(Document *, int32_t first, int32_t last) { painted.push_back({first, last}); }
void cursorToLine(Document *d, int32_t line, int32_t, unsigned) { d->cursorRow = LineToRow(d, line); }
bool paints(int32_t row, bool toBottom) {
  for (auto p : painted)
    if (p.first == -1 || (p.first <= row && (p.second == -1 || row <= p.second)))
      if (!toBottom || p.second == -1) return true;
  return false;
}

TEST_F(UndoTest, StepsRepaintWhatTheyChange) {
  StoreHook.invalidateRows = recordPaint;
  StoreHook.gotoLine = cursorToLine;
  typeAt(7);
  painted.clear();
  Undo(doc);
  EXPECT_EQ(texts(), original);
  EXPECT_TRUE(paints(7, false));
  EXPECT_FALSE(paints(7, true)) << "the rows below stay";
  painted.clear();
  UndoUndo(doc);
  EXPECT_EQ(texts()[7], "xline 7");
  EXPECT_TRUE(paints(7, false));

  ASSERT_EQ(InsertLineAt(doc, 3, (const uint8_t *)"new", 3, LINE_END_LF), 1);
  painted.clear();
  Undo(doc);
  EXPECT_EQ(texts()[3], "line 3");
  EXPECT_TRUE(paints(3, true));
}

// Large cut and paste records replay through the cut buffers' hooks, which
// get the record's line and payload and record the inverse; without a hook
// the replay fails and the history is reset.  Replacing the cut buffer drops
// the history up to the newest large-cut entry, or, when that entry can only
// be redone, it and what follows.
int32_t pasteLine;
uint8_t pastePayload[UNDO_LARGE_PASTE_PAYLOAD];
int replayPaste(Document *doc, int32_t line, const uint8_t *payload) {
  pasteLine = line;
  std::memcpy(pastePayload, payload, sizeof pastePayload);
  uint8_t *p = UndoRecord(doc, line, 0, UNDO_LARGE_CUT, UNDO_LARGE_CUT_PAYLOAD);  // the cut's inverse
  if (p) std::memset(p, 0, UNDO_LARGE_CUT_PAYLOAD);
  return p != nullptr;
}

TEST_F(UndoTest, LargeCutRecords) {
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;
  typeAt(1);
  ASSERT_NE(UndoRecord(doc, 7, 0, UNDO_LARGE_CUT, UNDO_LARGE_CUT_PAYLOAD), nullptr);
  typeAt(2);
  ASSERT_EQ(doc->undoPosition, 3);
  DropLargeCutUndo();  // below the position: it and everything older go
  EXPECT_EQ(doc->undoPosition, 1);
  EXPECT_EQ(doc->undoUsed, 1);

  uint8_t *p = UndoRecord(doc, 9, 0, UNDO_LARGE_PASTE, UNDO_LARGE_PASTE_PAYLOAD);
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "0123456789ab", UNDO_LARGE_PASTE_PAYLOAD);
  UndoCutHook.replayLargePaste = replayPaste;
  Undo(doc);
  UndoCutHook = UndoCutHooks();
  EXPECT_EQ(pasteLine, 9);
  EXPECT_EQ(std::memcmp(pastePayload, "0123456789ab", UNDO_LARGE_PASTE_PAYLOAD), 0);
  ASSERT_EQ(doc->undoPosition, 1);
  ASSERT_EQ(doc->undoUsed, 2);
  DropLargeCutUndo();  // the large cut can only be redone: it goes
  EXPECT_EQ(doc->undoPosition, 1);
  EXPECT_EQ(doc->undoUsed, 1);

  ASSERT_NE(UndoRecord(doc, 1, 0, UNDO_LARGE_PASTE, UNDO_LARGE_PASTE_PAYLOAD), nullptr);
  Undo(doc);  // no hook: the replay fails, the history is reset
  EXPECT_EQ(doc->undoUsed, 0);
  EXPECT_EQ(CanUndo(doc), 0);
}

}  // namespace
