// The editor-wide pages display, tool bar, edit, mouse, open, backup and
// help against their variables: a load shows them, a changed control stores
// into them and the page applies only what changed (retitling, repainting,
// the background, the bars); a value that does not fit is refused with the
// control and the reason and leaves every variable of the page as it was;
// texts are cut to their buffers; the controls that follow others are
// enabled with them; the radio group the edit page sets itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/commands/setdlg.h"
#include "editor/commands/widepages.h"
#include "editor/resources/dlgids.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "tests/support/pagecontrols.h"

namespace {

struct Calls {
  int retitle = 0, repaint = 0, repaintStatus = 0, wall = 0, fileManager = 0, bars = 0;
  int barsWhat = 0, barHeight = 0, listHeight = 0;
  std::string wallFile, barFace, listFace, help;
};
Calls Got;

class WidePagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Got = Calls();
    WidePageHook = WidePageHooks();
    WidePageHook.retitleAll = [] { Got.retitle++; };
    WidePageHook.repaintAll = [](int status) { (status ? Got.repaintStatus : Got.repaint)++; };
    WidePageHook.wallPaper = [](const char *f) {
      Got.wall++;
      Got.wallFile = f;
    };
    WidePageHook.fileManager = [] { Got.fileManager++; };
    WidePageHook.fontSetting = [](int kind, char *face, int *height) {
      std::strcpy(face, kind == WIDE_FONT_LIST ? "Lst" : "Bar");
      *height = kind == WIDE_FONT_LIST ? 14 : 12;
    };
    WidePageHook.fontDialog = [](int kind, WindowRef, char *face, int *height) {
      std::strcpy(face, kind == WIDE_FONT_LIST ? "NewList" : "NewBar");
      *height = 16;
      return 1;
    };
    WidePageHook.bars = [](int what, const char *face, int height, const char *lf, int lh) {
      Got.bars++;
      Got.barsWhat = what;
      Got.barFace = face;
      Got.barHeight = height;
      Got.listFace = lf;
      Got.listHeight = lh;
    };
    WidePageHook.openHelp = [](WindowRef, const char *file) { Got.help = file; };
    TitlePath = 0, RuleScale = 5, FlashLess = 0, StatusKanjiCode = 0, AppMaxHideCaption = 0;
    CursorUnderline = CursorTypeDos = 0, MarkSaveSize = 1000;
    std::strcpy(WallPaper, "c:\\wall.bmp");
    ToolBar = StatusBar = 1, ToolBar1Line = ToolBarIconName = ToolBarCheck = 0;
    StatusPosNormal = PrLineStatus = 0, AlwaysWin = 2, AlwaysWinPrint = 0;
    ScrollMargin = 0, ScrollMargin2 = 3, HighScroll = 2, Rule = 0, JumpScroll = 0;
    OpenWidth = OpenHeight = 0, OpenReadSize = FreeReadSize = 0;
    std::strcpy(EUCDrive, "");
    Backupn = 1, Backup = 0, BackupDir[0] = 0;
    HelpFile[0][0] = HelpFile[1][0] = 0;
    StringDragDrop = 1, DragRightButton = 0, WheelScroll = 2;
    WidePageFocusedId = 0;
  }
  void TearDown() override { WidePageHook = WidePageHooks(); }
  int Nothing() const {
    return Got.retitle + Got.repaint + Got.repaintStatus + Got.wall + Got.bars;
  }
};

// One change on a page, stored: the variable's new value and what the page
// redid.
TEST_F(WidePagesTest, AChangeIsStoredAndAppliedOnlyWhenItChanged) {
  struct {
    const char *what;
    int page, id;
    const char *typed;  // null: the control is clicked (a check box, or a radio button of
                        // the group up to `last`)
    int last;
    int32_t *var;
    int32_t want;
    int retitle, repaint, repaintStatus;
  } cases[] = {
      {"title path", WIDE_PAGE_DISPLAY, IDC_MALLP_TITLEPATH, nullptr, 0, &TitlePath, 1, 1, 0, 0},
      {"rule scale", WIDE_PAGE_DISPLAY, IDC_MALLP_RULESCALE, "3", 0, &RuleScale, 3, 0, 1, 0},
      {"no flicker", WIDE_PAGE_DISPLAY, IDC_MALLP_FLASHLESS, nullptr, 0, &FlashLess, 1, 0, 1, 0},
      {"underline", WIDE_PAGE_DISPLAY, IDC_MALLP_UNDERLINE, nullptr, 0, &CursorUnderline, 1, 0, 1, 0},
      {"marks kept", WIDE_PAGE_DISPLAY, IDC_MALLP_MARKSIZE, "20", 0, &MarkSaveSize, 20, 0, 0, 0},
      {"status code", WIDE_PAGE_DISPLAY, IDC_MALLP_EUC, nullptr, IDC_MALLP_KUTEN, &StatusKanjiCode,
       2, 0, 0, 1},
      {"scroll margin", WIDE_PAGE_EDIT, IDC_MALLE_MARGINUP, "9", 0, &ScrollMargin, 9, 0, 0, 0},
      {"high scroll", WIDE_PAGE_EDIT, IDC_MALLE_HIGHSCROLL, "4", 0, &HighScroll, 4, 0, 0, 0},
      {"right button", WIDE_PAGE_MOUSE, IDC_MALLM_RIGHT_CANCEL, nullptr, IDC_MALLM_RIGHT_SWITCH,
       &DragRightButton, 1, 0, 0, 0},
      {"wheel", WIDE_PAGE_MOUSE, IDC_MALLM_WHEEL, "7", 0, &WheelScroll, 7, 0, 0, 0},
      {"open width", WIDE_PAGE_OPEN, IDC_MALLO_WIDTH, "100", 0, &OpenWidth, 100, 0, 0, 0},
      {"backups", WIDE_PAGE_BACKUP, IDC_MALLB_COUNT, "9", 0, &Backupn, 9, 0, 0, 0},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    PageControls p;
    WidePageLoad(k.page, &p);
    BindingRefusal why = {};
    ASSERT_EQ(WidePageStore(k.page, &p, &why), 1) << why.text;  // the page as loaded
    EXPECT_EQ(Nothing(), 0);
    if (k.typed) {
      p.text[k.id] = k.typed;
    } else {
      for (int id = k.id; id <= k.last; id++) p.checked[id] = 0;  // the rest of the group
      p.checked[k.id] = !p.checked[k.id];
    }
    ASSERT_EQ(WidePageStore(k.page, &p, &why), 1) << why.text;
    EXPECT_EQ(*k.var, k.want);
    EXPECT_EQ(Got.retitle, k.retitle);
    EXPECT_EQ(Got.repaint, k.repaint);
    EXPECT_EQ(Got.repaintStatus, k.repaintStatus);
    EXPECT_EQ(Got.bars, 0);
  }
}

// A number that does not fit is refused with the control and the reason;
// whatever the page stored before it is taken back.
TEST_F(WidePagesTest, ARefusedNumberLeavesEveryVariableOfThePage) {
  struct {
    int page, id;
    const char *typed, *why;
  } cases[] = {
      {WIDE_PAGE_DISPLAY, IDC_MALLP_RULESCALE, "50", "1～10 の数値を入力してください"},
      {WIDE_PAGE_DISPLAY, IDC_MALLP_RULESCALE, "0", "1～10 の数値を入力してください"},
      {WIDE_PAGE_EDIT, IDC_MALLE_MARGINUP, "10", "0～9 の数値を入力してください"},
      {WIDE_PAGE_EDIT, IDC_MALLE_HIGHSCROLL, "0", "1～4 の数値を入力してください"},
      {WIDE_PAGE_EDIT, IDC_MALLE_HIGHSCROLL, "9", "1～4 の数値を入力してください"},
      {WIDE_PAGE_OPEN, IDC_MALLO_WIDTH, "19", "20～999 の数値を入力してください"},
      {WIDE_PAGE_OPEN, IDC_MALLO_READSIZE, "x", "0～9999 の数値を入力してください"},
      {WIDE_PAGE_BACKUP, IDC_MALLB_MINUTES, "10000", "0～9999 の数値を入力してください"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.typed);
    SetUp();
    PageControls p;
    WidePageLoad(k.page, &p);
    // A check box of the page's first row changed too: it must not stay stored.
    const DialogBinding *first = WidePageOpsOf(k.page)->table;
    while (first->kind != BIND_CHECK) first++;
    int32_t before = *(int32_t *)first->var;
    p.checked[(int)first->id] = !before;
    p.text[k.id] = k.typed;
    BindingRefusal why = {};
    EXPECT_EQ(WidePageStore(k.page, &p, &why), 0);
    EXPECT_EQ(why.id, (uint32_t)k.id);
    EXPECT_STREQ(why.text, k.why);
    EXPECT_EQ(*(int32_t *)first->var, before);
    EXPECT_EQ(Nothing(), 0);
  }
}

TEST_F(WidePagesTest, TextsAreCutToTheirBuffers) {
  struct {
    int page, id;
    std::string typed;
    const char *buf;
    size_t kept;
  } cases[] = {
      {WIDE_PAGE_OPEN, IDC_MALLO_EUCDRIVE, "ABCDEFG", EUCDrive, 4},
      {WIDE_PAGE_OPEN, IDC_MALLO_TYPE, std::string(80, 't'), OpenType, 59},
      {WIDE_PAGE_BACKUP, IDC_MALLB_DIR, std::string(100, 'd'), BackupDir, 63},
      {WIDE_PAGE_HELP, IDC_MALLH_HELP1, std::string(200, 'h'), HelpFile[0], 127},
      {WIDE_PAGE_HELP, IDC_MALLH_USER3, std::string(200, 'u'), UserHelp[2], 127},
      {WIDE_PAGE_DISPLAY, IDC_MALLP_WALLPAPER, std::string(126, 'w') + "\x82\xa0", WallPaper, 126},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.id);
    SetUp();
    PageControls p;
    WidePageLoad(k.page, &p);
    p.text[k.id] = k.typed;
    ASSERT_EQ(WidePageStore(k.page, &p, nullptr), 1);
    EXPECT_EQ(std::string(k.buf), k.typed.substr(0, k.kept));
  }
}

TEST_F(WidePagesTest, TheDisplayPageSetsTheBackgroundOnlyForAnotherFile) {
  PageControls p;
  WidePageLoad(WIDE_PAGE_DISPLAY, &p);
  EXPECT_EQ(p.text[IDC_MALLP_WALLPAPER], "c:\\wall.bmp");
  EXPECT_EQ(p.limit[IDC_MALLP_WALLPAPER], 127);
  EXPECT_EQ(p.spin[IDC_MALLP_RULESCALE], std::make_pair(1, 10));
  p.text[IDC_MALLP_WALLPAPER] = "C:\\WALL.BMP";
  ASSERT_EQ(WidePageStore(WIDE_PAGE_DISPLAY, &p, nullptr), 1);
  EXPECT_EQ(Got.wall, 0);
  p.text[IDC_MALLP_WALLPAPER] = "c:\\other.bmp";
  ASSERT_EQ(WidePageStore(WIDE_PAGE_DISPLAY, &p, nullptr), 1);
  EXPECT_EQ(Got.wall, 1);
  EXPECT_EQ(Got.wallFile, "c:\\other.bmp");
}

// The tool-bar page asks the frame for just the parts its changes need.
TEST_F(WidePagesTest, TheToolBarPageRedoesWhatItsChangesNeed) {
  struct {
    const char *what;
    int id;     // a check box or radio button clicked, or a font button
    int bars;   // 0: nothing asked
  } cases[] = {
      {"tool bar off", IDC_MALLL_TOOLBAR, BARS_FRAME},
      {"status bar off", IDC_MALLL_STATUSBAR, BARS_FRAME},
      {"one line", IDC_MALLL_ONELINE, BARS_REBUILD | BARS_PANES | BARS_FRAME},
      {"icon names", IDC_MALLL_ICONNAME, BARS_REBUILD | BARS_PANES | BARS_FRAME},
      {"swap panes", IDC_MALLL_SWAPPANES, BARS_SWAP},
      {"line status", IDC_MALLL_LINESTATUS, BARS_PANES},
      {"crossed out", IDC_MALLL_CHECK, BARS_STYLE},
      {"list shown", IDC_MALLL_RESIDENT, BARS_FRAME | BARS_RESIDENT},
      {"list kind", IDC_MALLL_RES_DIR, BARS_FRAME | BARS_RESIDENT},
      {"bar font", IDC_MALLL_BARFONT, BARS_FONT | BARS_REBUILD | BARS_PANES | BARS_FRAME},
      {"list font", IDC_MALLL_LISTFONT, BARS_LIST_FONT | BARS_RESIDENT},
      {"auto move", IDC_MALLL_AUTOMOVE, 0},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    PageControls p;
    WidePageLoad(WIDE_PAGE_TOOLBAR, &p);
    EXPECT_EQ(p.text[IDC_MALLL_BARFACE], "Bar");
    EXPECT_EQ(p.text[IDC_MALLL_LISTHEIGHT], "14");
    if (k.id == IDC_MALLL_BARFONT || k.id == IDC_MALLL_LISTFONT) {
      WidePageClick(WIDE_PAGE_TOOLBAR, &p, k.id);
    } else if (k.id >= IDC_MALLL_RES_DOCS && k.id <= IDC_MALLL_RES_DIR) {
      for (int id = IDC_MALLL_RES_DOCS; id <= IDC_MALLL_RES_DIR; id++) p.checked[id] = id == k.id;
    } else {
      p.checked[k.id] = !p.checked[k.id];
    }
    ASSERT_EQ(WidePageStore(WIDE_PAGE_TOOLBAR, &p, nullptr), 1);
    EXPECT_EQ(Got.bars, k.bars ? 1 : 0);
    EXPECT_EQ(Got.barsWhat, k.bars);
    if (k.bars & BARS_FONT) {
      EXPECT_EQ(Got.barFace + " " + std::to_string(Got.barHeight), "NewBar 16");
    }
    if (k.bars & BARS_LIST_FONT) {
      EXPECT_EQ(Got.listFace + " " + std::to_string(Got.listHeight), "NewList 16");
    }
    // Stored again unchanged: nothing more is asked (the font choice is spent).
    ASSERT_EQ(WidePageStore(WIDE_PAGE_TOOLBAR, &p, nullptr), 1);
    EXPECT_EQ(Got.bars, k.bars ? 1 : 0);
  }
}

TEST_F(WidePagesTest, ControlsFollowTheOnesTheyDependOn) {
  struct {
    int page, id;                 // the control switched off
    std::vector<int> followers;   // disabled with it
    std::vector<int> others;      // still enabled
  } cases[] = {
      {WIDE_PAGE_TOOLBAR, IDC_MALLL_TOOLBAR, {IDC_MALLL_ONELINE, IDC_MALLL_ICONNAME},
       {IDC_MALLL_FKEY}},
      {WIDE_PAGE_TOOLBAR, IDC_MALLL_STATUSBAR,
       {IDC_MALLL_FKEY, IDC_MALLL_LINESTATUS, IDC_MALLL_SWAPPANES}, {IDC_MALLL_ONELINE}},
      {WIDE_PAGE_TOOLBAR, IDC_MALLL_RES_LIST, {IDC_MALLL_AUTOMOVE, IDC_MALLL_AUTONEW}, {}},
      {WIDE_PAGE_MOUSE, IDC_MALLM_DRAGDROP,
       {IDC_MALLM_MOVE, IDC_MALLM_COPY, IDC_MALLM_RIGHT_NONE, IDC_MALLM_RIGHT_CANCEL,
        IDC_MALLM_RIGHT_SWITCH},
       {IDC_MALLM_WHEEL}},
      {WIDE_PAGE_BACKUP, IDC_MALLB_AUTO,
       {IDC_MALLB_EDITS, IDC_MALLB_SECONDS, IDC_MALLB_MINUTES, IDC_MALLB_DELSAVE,
        IDC_MALLB_DELCLOSE},
       {IDC_MALLB_COUNT, IDC_MALLB_DIR}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.id);
    SetUp();
    AlwaysWin = 3;  // the list kind the resident-list options follow
    Backup = 1;
    PageControls p;
    WidePageLoad(k.page, &p);
    for (int id : k.followers) EXPECT_EQ(p.enabled[id], 1) << id;
    p.checked[k.id] = 0;
    WidePageClick(k.page, &p, k.id);
    for (int id : k.followers) EXPECT_EQ(p.enabled[id], 0) << id;
    for (int id : k.others) EXPECT_NE(p.enabled.count(id) ? p.enabled[id] : 1, 0) << id;
  }
}

TEST_F(WidePagesTest, TheEditPageSetsItsRuleButtonsItself) {
  Rule = 1;
  PageControls p;
  WidePageLoad(WIDE_PAGE_EDIT, &p);
  EXPECT_EQ(p.checked[IDC_MALLE_RULE_THIN], 1);
  EXPECT_EQ(p.checked[IDC_MALLE_RULE_THICK] + p.checked[IDC_MALLE_RULE_HALF], 0);
  WidePageClick(WIDE_PAGE_EDIT, &p, IDC_MALLE_RULE_HALF);
  EXPECT_EQ(p.checked[IDC_MALLE_RULE_HALF], 1);
  EXPECT_EQ(p.checked[IDC_MALLE_RULE_THIN] + p.checked[IDC_MALLE_RULE_THICK], 0);
  ASSERT_EQ(WidePageStore(WIDE_PAGE_EDIT, &p, nullptr), 1);
  EXPECT_EQ(Rule, 2);
}

TEST_F(WidePagesTest, TheHelpPageOpensTheFieldThatHadTheFocus) {
  std::strcpy(HelpFile[0], "one.hlp");
  std::strcpy(HelpFile[2], "three.hlp");
  PageControls p;
  WidePageLoad(WIDE_PAGE_HELP, &p);
  WidePageClick(WIDE_PAGE_HELP, &p, IDC_MALLH_OPENHELP);  // no field had the focus: the first
  EXPECT_EQ(Got.help, "one.hlp");
  WidePageFocusedId = IDC_MALLH_HELP1 + 2;
  p.text[IDC_MALLH_HELP1 + 2] = "typed.hlp";  // as typed, not yet stored
  WidePageClick(WIDE_PAGE_HELP, &p, IDC_MALLH_OPENHELP);
  EXPECT_EQ(Got.help, "typed.hlp");
  WidePageClick(WIDE_PAGE_HELP, &p, IDC_MODEALL_FILEMAN);
  EXPECT_EQ(Got.fileManager, 1);
  EXPECT_STREQ(WidePageHelp(WIDE_PAGE_HELP, IDC_MODEALL_FILEMAN), "ファイルマネージャを起動");
}

// Every page of the list is built but the colour page, which brings its own
// procedure; the pages of the other file are asked the same way.
TEST(WidePageRows, TheFirstPagesHaveTables) {
  for (int i = 0; i < WIDE_PAGE_COLOR; i++) EXPECT_TRUE(WidePageHasTable(i)) << i;
  EXPECT_FALSE(WidePageHasTable(WIDE_PAGE_COLOR));
  EXPECT_EQ(WidePageOpsOf(EDITOR_WIDE_PAGES), nullptr);
  EXPECT_EQ(EditorWidePages[WIDE_PAGE_COLOR].dialogId, DLG_COLOR_PAGE);
  EXPECT_EQ(EditorWidePages[WIDE_PAGE_TOOLBAR].dialogId, DLG_MODEALL_TOOLBAR);
}

// The colour page brings its own procedure but its controls still have the
// status-bar help texts of a page.
TEST(WidePageRows, TheColourPageHasHelpTexts) {
  struct {
    int id;
    const char *help;
  } cases[] = {
      {IDC_COLOR_ROWS, "色を変更したい項目を選んでください"},
      {IDC_COLOR_BACK, "背景色を選んでください"},
      {IDC_COLOR_RESET, "起動時の状態に戻す"},
      {IDC_COLOR_FORE_CUSTOM, "文字の色を基本20色以外の好みの色に設定"},
      {IDC_COLOR_SAMPLE, ""},
  };
  for (const auto &k : cases) EXPECT_STREQ(WidePageHelp(WIDE_PAGE_COLOR, k.id), k.help) << k.id;
}

}  // namespace
