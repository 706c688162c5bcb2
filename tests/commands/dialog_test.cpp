// The platform-free half of the dialog road and the IME helpers: a dialog
// that cannot be made reports -1 and leaves no dialog running; the help
// seam's defaults; collecting an IME result string (the 1000-byte rule, a
// double-byte character kept or lost whole, BVMODE 0x100) and inserting it
// through the dispatcher as typed text; IR_STRING reports dropped while a key
// macro plays and ignored under BVMODE 0x200; the conversion window's point
// and the faces ATOK10 asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/mode.h"
#include "editor/store/document.h"
#include "editor/store/hooks.h"

namespace {

WindowRef const WIN = (WindowRef)(intptr_t)0x200;

struct Record {
  std::string typed;
  int inputs = 0, zkeys = 0, hidden = 0, deletes = 0;
} R;

Document *Doc() { return &DocumentTable[0]; }
WindowRef Active() { return WIN; }
Document *View(WindowRef w) { return w == WIN ? Doc() : nullptr; }
int IsWin(WindowRef) { return 1; }
void TypeText(Document *, const char *t, int n) { R.typed.append(t, (size_t)n); }
void DeleteSel(Document *) { R.deletes++; }
void NoteInput() { R.inputs++; }
void ZKey(char *text, int) {
  R.zkeys++;
  if (text[0] == 'z') text[0] = 'Z';  // the macro may change the text
}
void Hide() { R.hidden++; }

class ImeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    R = Record();
    *Doc() = Document();
    Doc()->firstWindow = WIN;
    CommandHost h = {};
    h.activeDocWindow = Active;
    h.viewWindow = View;
    h.isWindow = IsWin;
    h.typeText = TypeText;
    h.deleteSelectionForTyping = DeleteSel;
    SetCommandHost(&h);
    ImeHost ime = {};
    ime.noteInput = NoteInput;
    ime.autoZKey = ZKey;
    ime.hideMousePointer = Hide;
    SetImeHost(&ime);
    ModeBits = 0;
    KeyMacroPlaying = 0;
    ReplaceSel = 0;
    AutoMacrosDisabled = 0;
    ImeStringReset();
  }
  void TearDown() override {
    ImeStringReset();
    SetCommandHost(nullptr);
    SetImeHost(nullptr);
    ModeBits = 0;
    KeyMacroPlaying = 0;
    *Doc() = Document();
  }
  // The characters as the window gets them: one WM_CHAR per byte.
  static void Chars(const std::string &s) {
    for (unsigned char c : s) EXPECT_EQ(1, ImeStringAddChar(WIN, c));
  }
};

TEST(DoDialogTest, ADialogThatCannotBeMadeReportsMinusOneAndNothingRuns) {
  EXPECT_EQ(-1, RunningDialogId());
  EXPECT_EQ(-1, DoDialog(nullptr, 206, nullptr));
  EXPECT_EQ(-1, RunningDialogId());
}

TEST(DoDialogTest, HelpSeamDefaultsDoNothingAndKeepInstalledEntries) {
  static int topic = 0;
  DialogHelpHost h = {};
  h.dialogHelp = [](int id) { topic = id; };
  SetDialogHelpHost(&h);
  DialogHelp.dialogHelp(206);
  DialogHelp.controlHelp(nullptr, 206);        // defaults: callable, silent
  DialogHelp.contextHelp(nullptr, 1, 2, 206);
  EXPECT_EQ(206, topic);
  SetDialogHelpHost(nullptr);
  DialogHelp.dialogHelp(250);
  EXPECT_EQ(206, topic);
}

TEST(DoDialogTest, TheReportNamesEveryEntryLeftAtItsDefaultWithAReason) {
  static std::vector<std::string> names;
  names.clear();
  auto collect = [](const char *name, const char *reason) {
    names.push_back(name);
    EXPECT_STRNE("", reason);
  };
  SetDialogHelpHost(nullptr);
  SetImeHost(nullptr);
  EXPECT_EQ(8, DialogHostReport(collect));
  EXPECT_EQ("DialogHelp.controlHelp", names[0]);
  EXPECT_EQ("ImeServices.clientHeight", names.back());
  ImeHost ime = {};
  ime.noteInput = [] {};
  SetImeHost(&ime);
  names.clear();
  EXPECT_EQ(7, DialogHostReport(collect));
  for (const std::string &n : names) EXPECT_NE("ImeServices.noteInput", n);
  SetImeHost(nullptr);
}

TEST_F(ImeTest, NothingIsTakenWhileNoStringIsCollected) {
  EXPECT_EQ(0, ImeStringAddChar(WIN, 'a'));
  EXPECT_EQ(nullptr, ImeStringText(nullptr));
}

TEST_F(ImeTest, StringEndInsertsTheCollectedTextAsTypedText) {
  EXPECT_EQ(0, ImeReport(WIN, IME_REPORT_STRINGSTART, 0));
  Chars("zあいa");
  int n = 0;
  EXPECT_STREQ("zあいa", ImeStringText(&n));
  EXPECT_EQ(6, n);
  EXPECT_EQ(0, ImeReport(WIN, IME_REPORT_STRINGEND, 0));
  EXPECT_EQ("Zあいa", R.typed);  // through AutoZKey
  EXPECT_EQ(1, R.zkeys);
  EXPECT_EQ(1, R.inputs);
  EXPECT_EQ(1, R.hidden);
  EXPECT_EQ(0, Doc()->undoGrouping);
  EXPECT_EQ(nullptr, ImeStringText(nullptr));  // freed
}

// A full buffer is typed before the next character is held: nothing is
// lost, the order is kept, and a double-byte character is never split.
TEST_F(ImeTest, AFullStringIsTypedAndCollectingGoesOn) {
  ImeReport(WIN, IME_REPORT_STRINGSTART, 0);
  for (int i = 0; i < 1000; i++) EXPECT_EQ(1, ImeStringAddChar(WIN, '0' + i % 10));
  EXPECT_EQ("", R.typed);
  AutoMacrosDisabled = 1;
  EXPECT_EQ(1, ImeStringAddChar(WIN, 'X'));  // the 1001st: the 1000 go first
  ASSERT_EQ(1000u, R.typed.size());
  EXPECT_EQ('9', R.typed.back());
  int n = 0;
  EXPECT_STREQ("X", ImeStringText(&n));
  EXPECT_EQ(1, n);
  ImeReport(WIN, IME_REPORT_STRINGEND, 0);
  ASSERT_EQ(1001u, R.typed.size());
  EXPECT_EQ('X', R.typed.back());
  EXPECT_EQ(0, R.zkeys);  // off
}

TEST_F(ImeTest, ADoubleByteCharacterIsNeverSplitAtTheLimit) {
  AutoMacrosDisabled = 1;
  ImeReport(WIN, IME_REPORT_STRINGSTART, 0);
  for (int i = 0; i < 999; i++) ImeStringAddChar(WIN, 'a');
  Chars("あ");  // two bytes would make 1001: the 999 go first, the character is held whole
  EXPECT_EQ(std::string(999, 'a'), R.typed);
  int n = 0;
  EXPECT_STREQ("あ", ImeStringText(&n));
  for (int i = 0; i < 997; i++) ImeStringAddChar(WIN, 'b');
  ImeStringAddChar(WIN, 0x82A0);  // a whole character in one value: 1001 again
  EXPECT_EQ(std::string(999, 'a') + "あ" + std::string(997, 'b'), R.typed);
  EXPECT_STREQ("あ", ImeStringText(&n));
}

TEST_F(ImeTest, ResetDropsTheStringWithoutInserting) {
  ImeReport(WIN, IME_REPORT_STRINGSTART, 0);
  Chars("abc");
  ImeStringReset();
  EXPECT_EQ(0, ImeStringAddChar(WIN, 'd'));
  ImeReport(WIN, IME_REPORT_STRINGEND, 0);
  EXPECT_EQ("", R.typed);
}

TEST_F(ImeTest, NoCollectingUnderBvmode100) {
  ModeBits = BVMODE_IME_NO_COLLECT;
  ImeReport(WIN, IME_REPORT_STRINGSTART, 0);
  EXPECT_EQ(0, ImeStringAddChar(WIN, 'a'));  // goes on as a plain character
}

TEST_F(ImeTest, AStringTypedWhileAKeyMacroPlaysIsDropped) {
  KeyMacroPlaying = 1;
  EXPECT_EQ(1, ImeReport(WIN, IME_REPORT_STRING, 0x1234));  // answered, dropped
  ImeReport(WIN, IME_REPORT_STRINGSTART, 0);
  Chars("xy");
  ImeReport(WIN, IME_REPORT_STRINGEND, 0);
  InsertImeString(WIN, "dropped too");
  EXPECT_EQ("", R.typed);
  EXPECT_EQ(0, R.inputs);
}

TEST_F(ImeTest, StringReportsAreIgnoredUnderBvmode200OrWhenTheirBlockIsUnusable) {
  ModeBits = BVMODE_IME_NO_STRING;
  EXPECT_EQ(0, ImeReport(WIN, IME_REPORT_STRING, 0x1234));
  ModeBits = 0;
  EXPECT_EQ(1, ImeReport(WIN, IME_REPORT_STRING, 0));  // no block here: traced only
  EXPECT_EQ("", R.typed);
  EXPECT_EQ(0, ImeReport(WIN, 0x999, 0));
}

TEST_F(ImeTest, InsertingReplacesTheSelectionUnderReplaceSelAndNeedsADocument) {
  InsertImeString(WIN, "");
  InsertImeString(WIN, nullptr);
  EXPECT_EQ(0, R.inputs);
  ReplaceSel = 1;
  InsertImeString(WIN, "q");
  EXPECT_EQ(1, R.deletes);
  EXPECT_EQ("q", R.typed);
  InsertImeString((WindowRef)(intptr_t)0x999, "r");  // no Document: nothing typed
  EXPECT_EQ("q", R.typed);
}

TEST(ImeConversionTest, ThePointFollowsTheCaretAndTheWritingDirection) {
  Document d = {};
  d.rowHeight = 20;
  d.charHeight = 16;
  int32_t dos = CursorTypeDos, atok = ATOK10;
  struct Case {
    int vertical, cursorTypeDos, atok, insert, x, y, height, outX, outY;
  } cases[] = {
      {0, 0, 0, 1, 30, 40, 300, 30, 40},   // the caret as it is
      {0, 1, 0, 1, 30, 40, 300, 30, 30},   // half-height insert caret: up by half a row
      {0, 1, 0, 0, 30, 40, 300, 30, 40},   // overwrite: unchanged
      {1, 1, 0, 1, 30, 40, 300, 260, 30},  // vertical: mirrored, not moved up
      {1, 0, 1, 1, 30, 10, 300, 289, 30},  // ATOK10, char height >= caret y: one less
      {1, 0, 1, 1, 30, 40, 300, 260, 30},
  };
  for (const Case &c : cases) {
    d.vertical = (uint8_t)c.vertical;
    CursorTypeDos = c.cursorTypeDos;
    ATOK10 = c.atok;
    int x = -1, y = -1;
    ImeConversionPoint(&d, c.insert, c.x, c.y, c.height, &x, &y);
    EXPECT_EQ(c.outX, x) << c.vertical << c.cursorTypeDos << c.atok << c.insert << c.y;
    EXPECT_EQ(c.outY, y) << c.vertical << c.cursorTypeDos << c.atok << c.insert << c.y;
  }
  CursorTypeDos = dos;
  ATOK10 = atok;
}

TEST(ImeConversionTest, Atok10GetsItsOwnFaces) {
  int32_t atok = ATOK10;
  struct Case {
    int atok;
    const char *face, *out;
  } cases[] = {
      {0, "@FixedSys", "@FixedSys"},
      {1, "@FixedSys", "@ＭＳ ゴシック"},
      {1, "@Terminal", "@ＭＳ ゴシック"},
      {1, "ＦＡ明朝", "ＭＳ 明朝"},
      {1, "@ＦＡゴシック", "@ＭＳ ゴシック"},
      {1, "ＭＳ 明朝", "ＭＳ 明朝"},
      {0, "ＦＡ明朝", "ＦＡ明朝"},
  };
  for (const Case &c : cases) {
    ATOK10 = c.atok;
    char out[64];
    ImeConversionFace(c.face, out, sizeof out);
    EXPECT_STREQ(c.out, out) << c.face;
  }
  char small[7];
  ATOK10 = 0;
  ImeConversionFace("ＭＳ 明朝", small, sizeof small);  // cut whole: never half a kanji
  EXPECT_STREQ("ＭＳ ", small);
  ATOK10 = atok;
}

}  // namespace
