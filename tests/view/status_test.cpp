// Tests of the status texts: the line and column of the cursor (folded
// lines, tabs, the last line), the code under the cursor in each code
// system (Shift-JIS, JIS, EUC, ku-ten; a half-width kana; line ends), the
// size in tenths of a KB, the marks and state words, the Japanese form cut
// at whole characters, and the status bar's position pane.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/store/geom.h"
#include "editor/store/selection.h"
#include "editor/view/medit.h"
#include "editor/view/status.h"
#include "tests/store/editmodel.h"

namespace {

std::string pane;
const WindowRef kWindow = (WindowRef)(intptr_t)0x1234;

class StatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StoreTestUp(160);
    doc = &DocumentTable[0];
    JapaneseMode = 0;
    StatusKanjiCode = 0;
    PrLineStatus = 0;
    KeyMacroRecording = 0;
    GeomSetting.statusKanjiCode = &StatusKanjiCode;
    GeomHook = GeomHooks();
    StatusHook = StatusHooks();
    pane.clear();
    saved = Host;
  }
  void TearDown() override {
    Host = saved;
    JapaneseMode = 1;
    StatusKanjiCode = 0;
    PrLineStatus = 0;
    GeomSetting.statusKanjiCode = nullptr;
    StoreTestDown();
  }
  // The lines of the table's document, a status line shown, 1536 bytes.
  void open(int foldWidth = 80) {
    MDoc m = {{"abc", 0},          {"\x88\x9Fx", 1}, {"\xB1z", 0},
              {"\ttab", 0},        {std::string(25, 'a'), 0}, {"end", 2}};
    ASSERT_TRUE(OpenModel(doc, m, foldWidth, 1));
    doc->tabWidth = 8;
    doc->showStatusLine = 1;
    doc->fullyRead = 1;
    doc->bytesInMemory = 1536;
  }
  std::string at(int32_t line, int32_t index) {
    PlaceCursor(doc, line, index);
    MakeCursorVisible(doc, nullptr);
    char text[STATUS_LINE_MAX];
    int n = FormatStatusText(doc, text, sizeof text);
    EXPECT_EQ((int)std::strlen(text), n);
    return text;
  }
  Document *doc = nullptr;
  CommandHost saved;
};

// Line, column, size and code field over a table of cursor places and code
// systems.  English form: "%6ldL %4dC %5lu.%1uKB" is 23 bytes, the code
// field the 5 after it.
TEST_F(StatusTest, PositionAndCodeTable) {
  static const struct {
    const char *what;
    int32_t line, index;
    int code;
    const char *position, *field;
  } cases[] = {
      {"a letter: its byte", 0, 0, 0, "     1L    1C     1.5KB", " 61  "},
      {"a CR LF line end", 0, 3, 0, "     1L    4C     1.5KB", " 0D0A"},
      {"a kanji in Shift-JIS", 1, 0, 0, "     2L    1C     1.5KB", " 889F"},
      {"the same in JIS", 1, 0, 1, "     2L    1C     1.5KB", " 3021"},
      {"the same in EUC", 1, 0, 2, "     2L    1C     1.5KB", " B0A1"},
      {"the same as ku-ten", 1, 0, 3, "     2L    1C     1.5KB", " 1601"},
      {"after the kanji", 1, 2, 0, "     2L    3C     1.5KB", " 78  "},
      {"an LF line end", 1, 3, 0, "     2L    4C     1.5KB", " 0A  "},
      {"a half-width kana: its byte", 2, 0, 0, "     3L    1C     1.5KB", " B1  "},
      {"a half-width kana in EUC", 2, 0, 2, "     3L    1C     1.5KB", " 8EB1"},
      {"after a tab", 3, 1, 0, "     4L    9C     1.5KB", " 74  "},
      {"the end of the last line", 5, 3, 0, "     6L    4C     1.5KB", "     "},
  };
  open();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    StatusKanjiCode = c.code;
    std::string s = at(c.line, c.index);
    ASSERT_GE(s.size(), 28u) << s;
    EXPECT_EQ(c.position, s.substr(0, 23)) << s;
    EXPECT_EQ(c.field, s.substr(23, 5)) << s;
  }
}

// A folded line counts its columns from the line's start; ColumnScr counts
// the row's.
TEST_F(StatusTest, FoldedLineColumn) {
  open(20);
  EXPECT_EQ("     5L   23C", at(4, 22).substr(0, 13));
  doc->columnScroll = 1;
  EXPECT_EQ("     5L    3C", at(4, 22).substr(0, 13));
  doc->columnScroll = 0;
  doc->scrollByLines = 1;  // LineScr: display rows and the row's column; lines 0-3 are one row each
  EXPECT_EQ("     6L    3C", at(4, 22).substr(0, 13));
}

// Sizes in tenths (truncated), the marks and the state words.
TEST_F(StatusTest, SizeMarksAndStates) {
  open();
  doc->bytesInMemory = 1023;
  std::string s = at(0, 0);
  EXPECT_EQ("    0.9KB", s.substr(14, 9));
  EXPECT_EQ(" 61  " + std::string(14, ' '), s.substr(23));
  doc->modified = 1;
  doc->readOnly = 1;
  s = at(0, 0);
  EXPECT_EQ(" * R ", s.substr(28, 5));
  // A Select without extent shows no word; with extent it does; Select+ always.
  doc->selectionState = SEL_STREAM;
  PlaceAnchor(doc, 0, 0);
  EXPECT_EQ(std::string(9, ' '), at(0, 0).substr(33));
  PlaceAnchor(doc, 0, 2);
  EXPECT_EQ("Select   ", at(0, 0).substr(33));
  doc->selectionState = SEL_STREAM + 1;
  PlaceAnchor(doc, 0, 0);
  EXPECT_EQ("Select+  ", at(0, 0).substr(33));
  doc->selectionState = SEL_BOX;
  EXPECT_EQ(std::string(9, ' '), at(0, 0).substr(33));
  doc->selectionState = SEL_LINE;
  EXPECT_EQ("LineSel  ", at(0, 0).substr(33));
  // A drag of this document: the copying word, not the selection's.
  StatusHook.dragState = [](const Document **d) {
    *d = &DocumentTable[0];
    return 2;
  };
  doc->readOnly = 0;
  EXPECT_EQ("Copy     ", at(0, 0).substr(33));
  doc->readOnly = 1;  // a read-only document shows no word while dragged
  EXPECT_EQ(std::string(9, ' '), at(0, 0).substr(33));
}

// The Japanese form, and a buffer too small for it: cut before a
// double-byte character, never inside one.
TEST_F(StatusTest, JapaneseFormCutAtWholeCharacters) {
  open();
  JapaneseMode = 1;
  doc->modified = 1;
  std::string s = at(1, 0);
  const std::string want = "     2\x8D\x73   1\x8C\x85    1.5KB 889F \x95\xCF \x81\x40 ";
  EXPECT_EQ(want, s.substr(0, want.size()));
  char small[8];
  FormatStatusText(doc, small, sizeof small);  // 6 digits fit, the lead of 行 would be the 7th
  EXPECT_STREQ("     2", small);
  char nine[9];
  FormatStatusText(doc, nine, sizeof nine);
  EXPECT_STREQ("     2\x8D\x73", nine);
}

// Neither the status line nor PrLineStatus: nothing.  PrLineStatus with the
// document's window active: the pane gets the line form, K while a key
// macro is recorded and * when modified.
TEST_F(StatusTest, PositionPane) {
  open();
  doc->showStatusLine = 0;
  char text[STATUS_LINE_MAX] = "x";
  PlaceCursor(doc, 2, 1);
  MakeCursorVisible(doc, nullptr);
  EXPECT_EQ(0, FormatStatusText(doc, text, sizeof text));
  PrLineStatus = 1;
  CommandHost h = {};
  h.activeDocWindow = [] { return kWindow; };
  h.statusSecondPane = [](const char *t) { pane = t; };
  SetCommandHost(&h);
  doc->firstWindow = nullptr;  // not the active window: the pane is left alone
  FormatStatusText(doc, text, sizeof text);
  EXPECT_EQ("", pane);
  doc->firstWindow = kWindow;
  EXPECT_EQ(0, FormatStatusText(doc, text, sizeof text));  // no status line of its own
  EXPECT_EQ("       3L    2C ", pane);
  KeyMacroRecording = 1;
  doc->modified = 1;
  FormatStatusText(doc, text, sizeof text);
  EXPECT_EQ("K*     3L    2C ", pane);
  KeyMacroRecording = 0;
  doc->showPageBreaks = 1;
  doc->pageLines = 2;
  FormatStatusText(doc, text, sizeof text);  // row 2: page 2, line 1
  EXPECT_EQ(" *   2P   1L   2C ", pane);
  doc->firstWindow = nullptr;
}

}  // namespace
