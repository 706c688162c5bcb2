// Tests of the line marks and change marks (set, search both ways, the
// not-found texts, clearing, marks across an edit and its undo), the jump
// list's dialog lines, the cut buffer as a clipboard text and a clipboard
// text as the cut buffer (line ends, NUL bytes, escape pairs, a text without
// a terminator in its block, over-long lines, a 1 MB text), and a cut whose
// copy stops on a swap failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/store/letter.h"
#include "editor/store/marks.h"
#include "editor/store/saveload.h"
#include "editor/store/selection.h"
#include "editor/store/swapfile.h"
#include "editor/store/undo.h"
#include "tests/store/editmodel.h"
#include "tests/support/testutil.h"

namespace {

std::vector<std::string> statusTexts;

class MarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("marks").c_str());
    StoreTestUp(160);
    AllocReadBuffers();
    ScriptAnswers({});
    SetKinsokuChars("", "");
    ASSERT_TRUE(CutBuffersCreate());
    SelectionInstallUndoHooks();
    doc = &DocumentTable[0];
    cut = &DocumentTable[DOC_CUT_SLOT];
    statusTexts.clear();
    StoreHook.statusText = [](const char *t) { statusTexts.push_back(t); };
    StoreHook.gotoLine = [](Document *d, int32_t line, int32_t, unsigned) {
      CursorToLineIndex(d, line, 0);
    };
    MarkSearchFound = &found;
  }
  void TearDown() override {
    MarkSearchFound = nullptr;
    LoadHook = LoadHooks();
    SwapErrorFlag = false;
    StoreTestDown();
    FreeReadBuffers();
    ClearAskScript();
    FreeKinsokuChars();
    UndoCutHook = UndoCutHooks();
  }
  int32_t cursorLine() {
    int32_t line, index;
    CursorAt(doc, &line, &index);
    return line;
  }
  void flag(int32_t line, unsigned bits) {
    LineIterator it;
    LineRecord *rec = LineIterBegin(doc, line, &it);
    ASSERT_NE(rec, nullptr);
    LineSetFlags(doc, rec, bits);
  }
  Document *doc = nullptr, *cut = nullptr;
  int found = 0;
};

MDoc lines(int n) {
  MDoc m;
  for (int i = 0; i < n; i++) m.push_back({"line " + std::to_string(i), 0});
  m.push_back({"", 2});
  return m;
}

// Marks set on two lines are found in order both ways; past the last one
// the search reports the not-found text with the direction's arrow, and the
// cursor stays.
TEST_F(MarksTest, MarkSearchBothWaysAndNotFound) {
  ASSERT_TRUE(OpenModel(doc, lines(8)));
  PlaceCursor(doc, 2, 0);
  MarkSet(doc);
  PlaceCursor(doc, 5, 0);
  MarkToggle(doc);
  EXPECT_EQ(CountMarkedLines(doc), 2);
  PlaceCursor(doc, 0, 0);
  MarkSearchDown(doc);
  EXPECT_EQ(cursorLine(), 2);
  EXPECT_EQ(found, 1);
  MarkSearchDown(doc);
  EXPECT_EQ(cursorLine(), 5);
  MarkSearchDown(doc);
  EXPECT_EQ(cursorLine(), 5);
  EXPECT_EQ(found, 0);
  ASSERT_FALSE(statusTexts.empty());
  EXPECT_EQ(statusTexts.back(), "マークが見つかりません↓");
  MarkSearchUp(doc);
  EXPECT_EQ(cursorLine(), 2);
  MarkSearchUp(doc);
  EXPECT_EQ(cursorLine(), 2);
  EXPECT_EQ(statusTexts.back(), "マークが見つかりません↑");
  PlaceCursor(doc, 0, 0);  // starting on the first line
  statusTexts.clear();
  MarkSearchUp(doc);
  EXPECT_EQ(statusTexts.back(), "マークが見つかりません↑");

  PlaceCursor(doc, 5, 0);
  MarkToggle(doc);  // off again
  MarkReset(doc);   // and a reset of an unmarked line stays unmarked
  EXPECT_EQ(CountMarkedLines(doc), 1);
  MarkResetAll(doc);
  EXPECT_EQ(CountMarkedLines(doc), 0);
}

// A mark belongs to its line: deleting a line above moves it up with the
// line, and the undo of the deletion puts it back where it was.
TEST_F(MarksTest, MarksFollowTheirLineThroughAnEditAndItsUndo) {
  ASSERT_TRUE(OpenModel(doc, lines(6)));
  PlaceCursor(doc, 4, 0);
  MarkSet(doc);
  PlaceAnchor(doc, 1, 0);
  PlaceCursor(doc, 2, 0);
  doc->selectionState = SEL_STREAM;
  BlockCut(doc);
  ASSERT_EQ(ReadModel(doc)[1].text, "line 2");
  PlaceCursor(doc, 0, 0);
  MarkSearchDown(doc);
  EXPECT_EQ(cursorLine(), 3);
  Undo(doc);
  ASSERT_EQ(ReadModel(doc)[1].text, "line 1");
  PlaceCursor(doc, 0, 0);
  MarkSearchDown(doc);
  EXPECT_EQ(cursorLine(), 4);
  EXPECT_EQ(CountMarkedLines(doc), 1);
}

// The change marks: 4 this session, 0x20 before the last save.  The plain
// search sees only 4, the second one both; after ModifyResetAll every 4 is
// a 0x20, so only the second one still finds them.
TEST_F(MarksTest, ChangeMarkSearches) {
  ASSERT_TRUE(OpenModel(doc, lines(8)));
  flag(2, LINE_SAVED_CHANGE);
  flag(5, LINE_MODIFIED);
  PlaceCursor(doc, 0, 0);
  ModifySearchDown(doc);
  EXPECT_EQ(cursorLine(), 5);
  PlaceCursor(doc, 0, 0);
  Modify2SearchDown(doc);
  EXPECT_EQ(cursorLine(), 2);
  PlaceCursor(doc, 7, 0);
  ModifySearchUp(doc);
  EXPECT_EQ(cursorLine(), 5);
  ModifyResetAll(doc);
  PlaceCursor(doc, 0, 0);
  statusTexts.clear();
  ModifySearchDown(doc);
  EXPECT_EQ(cursorLine(), 0);
  EXPECT_EQ(statusTexts.back(), "変更行マークが見つかりません↓");
  Modify2SearchDown(doc);
  EXPECT_EQ(cursorLine(), 2);
  Modify2SearchDown(doc);
  EXPECT_EQ(cursorLine(), 5);
  PlaceCursor(doc, 7, 0);
  Modify2SearchUp(doc);
  EXPECT_EQ(cursorLine(), 5);
}

// Escape during a long clear stops it with its status text (the poll comes
// every 501 lines, so the first 501 lines are cleared).
TEST_F(MarksTest, EscapeStopsAClearOfAllMarks) {
  ASSERT_TRUE(OpenModel(doc, lines(1200)));
  for (int32_t l = 0; l < 1200; l += 100) flag(l, LINE_MARKED);
  LoadHook.escapePressed = [] { return 1; };
  MarkResetAll(doc);
  EXPECT_EQ(statusTexts.back(), "中止しました");
  EXPECT_EQ(CountMarkedLines(doc), 6);  // lines 600..1100 kept their marks
}

// The jump list's dialog lines: the numbers (rows with LineScr), the text
// made printable, cut at 128 bytes without splitting a double-byte
// character, and "?????" for a line that is not there.
TEST_F(MarksTest, JumpListLines) {
  std::string kanji;
  for (int i = 0; i < 100; i++) kanji += "漢";
  MDoc m = {{"first", 0}, {std::string("a\tb\x01" "c"), 0}, {"x" + kanji, 0}, {"", 2}};
  ASSERT_TRUE(OpenModel(doc, m, 20));
  for (int &j : doc->jumpList) j = -1;
  doc->jumpList[0] = 1;
  doc->jumpList[1] = 2;
  char out[DOC_JUMPS][JUMP_LIST_TEXT + 1];
  ASSERT_EQ(JumpListLines(doc, out, DOC_JUMPS), 2);
  EXPECT_STREQ(out[0], "    2行 a bAc");
  std::string second = out[1];
  EXPECT_EQ(second.substr(0, 9), "    3行 x");
  EXPECT_LE(second.size(), (size_t)JUMP_LIST_TEXT);
  EXPECT_EQ((second.size() - 9) % 2, 0u) << "a kanji was split";
  EXPECT_GT(second.size(), (size_t)JUMP_LIST_TEXT - 2);

  doc->scrollByLines = 1;  // rows: "a\tb\x01c" starts at row 1, the kanji line at row 2
  doc->jumpList[0] = 2;
  doc->jumpList[1] = 1;
  doc->jumpList[2] = 40;  // not there
  ASSERT_EQ(JumpListLines(doc, out, DOC_JUMPS), 3);
  EXPECT_EQ(std::string(out[0]).substr(0, 8), "    3行 ");
  EXPECT_EQ(std::string(out[1]).substr(0, 8), "    2行 ");
  EXPECT_STREQ(out[2], "   41行 ?????");
  MoveToJumpEntry(doc, 1);
  EXPECT_EQ(cursorLine(), 1);
}

// The printable copy and the number formats.
TEST_F(MarksTest, PrintableTextAndNumbers) {
  char text[] = "\t\x01\x1f\xff\x80z\x82\xa0";
  MakePrintable(text, 8);
  EXPECT_STREQ(text, " A_  z\x82\xa0");
  ASSERT_TRUE(OpenModel(doc, lines(3)));
  char b[16];
  EXPECT_STREQ(FormatLineNumber(doc, 2, b), "    3");
  EXPECT_STREQ(FormatRowNumber(doc, -1, b), "     ");
  EXPECT_STREQ(FormatLineNumber(doc, 0, nullptr), "    1");
}

// ---- the clipboard text -----------------------------------------------------------

std::string clipText(Document *cut) {
  int32_t size = ClipboardTextSize(cut);
  std::string out((size_t)size + 8, '#');
  int32_t wrote = ClipboardTextWrite(cut, &out[0], size);
  EXPECT_EQ(wrote, size) << "the size is exact";
  if (wrote < 1) return "<failed>";
  EXPECT_EQ(out[(size_t)wrote - 1], '\0');
  EXPECT_EQ(out[(size_t)wrote], '#') << "nothing written past the size";
  return out.substr(0, (size_t)wrote - 1);
}

// The cut buffer's lines as the clipboard gets them: CR LF, LF, a last line
// without an end, a NUL as a space, an escape pair's 0xFF dropped (a lone
// lead byte at the end stands alone).
TEST_F(MarksTest, CutBufferAsClipboardText) {
  static const struct {
    const char *id;
    MDoc lines;
    std::string want;
  } cases[] = {
      {"crlf", {{"ab", 0}, {"cd", 0}}, "ab\r\ncd\r\n"},
      {"lf", {{"ab", 1}, {"", 1}}, "ab\n\n"},
      {"last without end", {{"ab", 0}, {"cd", 3}}, "ab\r\ncd"},
      {"nul", {{std::string("a\0b", 3), 3}}, "a b"},
      {"escape pair", {{"\xff\x80x", 0}}, "\x80x\r\n"},
      {"lone lead at the end", {{"x\xff\x82", 3}}, "x\x82"},
      {"kinds 2 and 3", {{"a", 2}, {"b", 3}}, "ab"},
  };
  for (const auto &c : cases) {
    MDoc m = c.lines;
    m.push_back({"", 2});
    BlockTableFree(cut);
    ASSERT_TRUE(OpenModel(cut, m)) << c.id;
    cut->kind = DOC_KIND_CUT;
    EXPECT_EQ(clipText(cut), c.want) << c.id;
  }
  // A 1 MB text: the size is still exact.
  MDoc big;
  std::string want;
  for (int i = 0; i < 16384; i++) {
    std::string l(62, (char)('a' + i % 26));
    big.push_back({l, i % 2});
    want += l + (i % 2 ? "\n" : "\r\n");
  }
  big.push_back({"", 2});
  BlockTableFree(cut);
  StoreTestDown();
  StoreTestUp(2048);
  ASSERT_TRUE(CutBuffersCreate());
  BlockTableFree(cut);
  ASSERT_TRUE(OpenModel(cut, big));
  EXPECT_GE(want.size(), 1000000u);
  EXPECT_EQ(clipText(cut), want);
}

// A clipboard text as the cut buffer (a paste in clipboard mode).
struct Clip {
  std::string block;
  int locks = 0, unlocks = 0;
} clip;

int lockClip(const char **text, uint32_t *size) {
  clip.locks++;
  *text = clip.block.data();
  *size = (uint32_t)clip.block.size();
  return 1;
}
void unlockClip() { clip.unlocks++; }

// Pastes the clipboard block into an empty document, returns its lines.
MDoc pasteClip(Document *doc, const std::string &block) {
  clip = Clip();
  clip.block = block;
  LoadHook.clipboardMode = [] { return CutBufferClipboard; };
  LoadHook.lockClipboard = lockClip;
  LoadHook.unlockClipboard = unlockClip;
  if (!OpenModel(doc, {{"", 2}})) return {};
  BlockClipboardPaste(doc);
  EXPECT_EQ(clip.locks, 1);
  EXPECT_EQ(clip.unlocks, 1);
  EXPECT_EQ(CutBufferClipboard, 0);
  return ReadModel(doc);
}

TEST_F(MarksTest, ClipboardTextPastes) {
  static const struct {
    const char *id;
    std::string block;
    MDoc want;
  } cases[] = {
      // a Shift-JIS document takes CR LF for the pasted LF
      {"crlf and lf", std::string("ab\r\ncd\nef\0", 10), {{"ab", 0}, {"cd", 0}, {"ef", 2}}},
      {"no terminator in the block", "ab\r\ncd", {{"ab", 0}, {"cd", 2}}},
      {"a nul ends the text", std::string("ab\0cd\r\n\0", 8), {{"ab", 2}}},
      {"a lone lead byte at the end", "x\x82", {{"x\xff\x82", 2}}},
  };
  for (const auto &c : cases) {
    MDoc got = pasteClip(doc, c.block);
    EXPECT_TRUE(SameModel(got, c.want)) << c.id;
    BlockTableFree(doc);
  }
  // A line over 4096 bytes is split where typing splits it.
  std::string longLine(5000, 'q');
  MDoc got = pasteClip(doc, longLine + "\r\nz");
  ASSERT_GE(got.size(), 3u);
  std::string joined;
  for (size_t i = 0; i + 1 < got.size(); i++) {
    EXPECT_LE(got[i].text.size(), (size_t)LINE_MAX_LENGTH);
    joined += got[i].text;
  }
  EXPECT_EQ(joined, longLine);
  EXPECT_EQ(got.back().text, "z");
}

// A cut whose copy stops on a swap failure fails: the text stays.
TEST_F(MarksTest, CutStoppedBySwapFailureKeepsTheText) {
  MDoc start = lines(5);
  ASSERT_TRUE(OpenModel(doc, start));
  PlaceAnchor(doc, 1, 0);
  PlaceCursor(doc, 3, 2);
  doc->selectionState = SEL_STREAM;
  SwapErrorFlag = true;
  BlockCut(doc);
  SwapErrorFlag = false;
  EXPECT_TRUE(SameModel(ReadModel(doc), start));
}

}  // namespace
