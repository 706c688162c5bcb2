// The format pages against a document: each page loads its controls from the
// document's format fields and stores them back, with the checks and the
// effects of its own (refolding on a tab or fold-width change, line numbers
// in six cells, the save-converts flag, heading escapes, the enabling of
// dependent controls); a refused value leaves the document as it was; a
// store never copies more than the format fields.  And the page names of
// the help hand-over.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/bmac.h"
#include "editor/commands/fmtpages.h"
#include "editor/commands/formatset.h"
#include "editor/commands/setdlg.h"
#include "editor/commands/mode.h"
#include "editor/commands/widepages.h"
#include "editor/commands/widepages2.h"
#include "editor/resources/dlgids.h"
#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/geom.h"
#include "editor/store/hooks.h"
#include "tests/support/pagecontrols.h"
#include "tests/support/storetest.h"

namespace {

int ViewFontCalls, ListCalls, CommentCalls;

class FormatPagesTest : public ::testing::Test {
 protected:
  Document *doc = nullptr;
  void SetUp() override {
    StoreTestUp(160);
    FormatHook = FormatSettingHooks();
    FormatHook.viewFontSet = [](Document *) { ViewFontCalls++; };
    FormatHook.listInvalidate = [] { ListCalls++; };
    FormatHook.rescanCommentState = [](Document *) { CommentCalls++; };
    ViewFontCalls = ListCalls = CommentCalls = 0;
    doc = &DocumentTable[0];
    ASSERT_TRUE(StoreTestOpen(doc, "a.txt"));
    // One line of 100 characters: 2 rows at width 80, 3 at width 40.
    ASSERT_TRUE(StoreTestAppend(doc, std::string(100, 'x')));
    ASSERT_TRUE(StoreTestAppend(doc, "\tb"));
    doc->windowRows = doc->partialWindowRows = 20;
    doc->foldWidth = 80;
    doc->tabWidth = 8;
    RefoldDocument(doc);
  }
  void TearDown() override {
    FormatHook = FormatSettingHooks();
    StoreTestDown();
  }
};

TEST_F(FormatPagesTest, EditPageStoresTabAndWidthAndRefolds) {
  PageControls p;
  ASSERT_EQ(FormatPageLoad(FMT_PAGE_EDIT, doc, &p), 1);
  EXPECT_EQ(p.checked[IDC_FMTE_TAB8], 1);
  EXPECT_EQ(p.checked[IDC_FMTE_TAB4], 0);
  EXPECT_EQ(p.text[IDC_FMTE_WIDTH], "80");
  uint32_t rows = doc->totalRows;
  BlockDescriptor *blocks = doc->blocks;
  char *help = doc->helpFiles[0];

  p.checked[IDC_FMTE_TAB8] = 0, p.checked[IDC_FMTE_TAB4] = 1;
  p.text[IDC_FMTE_WIDTH] = "40";
  BindingRefusal why = {};
  ASSERT_EQ(FormatPageStore(FMT_PAGE_EDIT, doc, &p, &why), 1);
  EXPECT_EQ(doc->tabWidth, 4);
  EXPECT_EQ(doc->foldWidth, 40);
  EXPECT_EQ(doc->totalRows, rows + 1);  // the long line now takes 3 rows
  EXPECT_EQ(doc->blocks, blocks);       // only the format fields were copied back
  EXPECT_EQ(doc->helpFiles[0], help);
}

// A refused store leaves the document as it was; the control and the reason
// are given.
TEST_F(FormatPagesTest, RefusedValuesLeaveTheDocument) {
  struct {
    int page, id;
    const char *typed;
    const char *why;
  } cases[] = {
      {FMT_PAGE_EDIT, IDC_FMTE_WIDTH, "300", "20～254 の数値を入力してください"},
      {FMT_PAGE_DISPLAY, IDC_FMTP_PAGELINE, "0", "1～999 の数値を入力してください"},
      {FMT_PAGE_KINSOKU, IDC_FMTK_TOPCOUNT, "0", "1～3 の数値を入力してください"},
      {FMT_PAGE_KINSOKU, IDC_FMTK_BOTTOMCOUNT, "0", "1～3 の数値を入力してください"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.id);
    doc->cntTopKinsoku = doc->cntBottomKinsoku = 1;
    doc->pageLines = 60;
    Document before = *doc;
    PageControls p;
    ASSERT_EQ(FormatPageLoad(k.page, doc, &p), 1);
    p.checked[IDC_FMTE_TAB4] = 1, p.checked[IDC_FMTE_TAB8] = 0;  // a change before it
    p.text[k.id] = k.typed;
    BindingRefusal why = {};
    EXPECT_EQ(FormatPageStore(k.page, doc, &p, &why), 0);
    EXPECT_EQ(why.id, (uint32_t)k.id);
    EXPECT_STREQ(why.text, k.why);
    EXPECT_EQ(std::memcmp(&before, doc, sizeof before), 0);
  }
}

TEST_F(FormatPagesTest, DisplayPageLineNumbersAndFont) {
  doc->lineNumberWidth = 0;
  doc->xDotSpace = 0;
  PageControls p;
  ASSERT_EQ(FormatPageLoad(FMT_PAGE_DISPLAY, doc, &p), 1);
  EXPECT_EQ(p.items[IDC_FMTP_INTERLINE].size(), 10u);
  EXPECT_EQ(p.spin[IDC_FMTP_VERTKETA], std::make_pair(2, 80));
  EXPECT_EQ(p.spin[IDC_FMTP_XDOTSPACE], std::make_pair(0, 9));
  p.checked[IDC_FMTP_NUMBER] = 1;
  p.text[IDC_FMTP_XDOTSPACE] = "2";
  ASSERT_EQ(FormatPageStore(FMT_PAGE_DISPLAY, doc, &p, nullptr), 1);
  EXPECT_EQ(doc->lineNumberWidth, FORMAT_LINE_NUMBER_CELLS);
  EXPECT_EQ(doc->xDotSpace, 2);
  EXPECT_EQ(ViewFontCalls, 1);  // the font is remade for the new spacing

  // The page-line field follows its check box.
  p.checked[IDC_FMTP_PAGE] = 0;
  FormatPageEnable(FMT_PAGE_DISPLAY, &p);
  EXPECT_EQ(p.enabled[IDC_FMTP_PAGELINE], 0);
  p.checked[IDC_FMTP_PAGE] = 1;
  FormatPageEnable(FMT_PAGE_DISPLAY, &p);
  EXPECT_EQ(p.enabled[IDC_FMTP_PAGELINE], 1);
}

// Choosing the help-file language disables every colouring option without
// changing the stored flags.
// A scroll bar switched on the display page shows or goes at once: the
// window's ranges are set again (a range of 0 hides the bar); a store that
// leaves both alone does not touch them.
TEST_F(FormatPagesTest, DisplayPageScrollBarsFollowAtOnce) {
  static std::vector<std::pair<int, int>> ranges;
  GeomHook = GeomHooks();
  GeomHook.setScrollRange = [](WindowRef, int bar, int, int max) { ranges.push_back({bar, max}); };
  WindowRef saved = doc->firstWindow;
  doc->firstWindow = (WindowRef)(intptr_t)0x300;
  doc->vertical = 0;
  doc->showVScroll = 1;
  doc->showHScroll = 0;
  PageControls p;
  ASSERT_EQ(FormatPageLoad(FMT_PAGE_DISPLAY, doc, &p), 1);
  ranges.clear();
  ASSERT_EQ(FormatPageStore(FMT_PAGE_DISPLAY, doc, &p, nullptr), 1);
  EXPECT_TRUE(ranges.empty());  // nothing switched
  p.checked[IDC_FMTP_VSCROLL] = 0;
  p.checked[IDC_FMTP_HSCROLL] = 1;
  ASSERT_EQ(FormatPageStore(FMT_PAGE_DISPLAY, doc, &p, nullptr), 1);
  EXPECT_EQ(doc->showVScroll, 0);
  std::vector<std::pair<int, int>> want = {{GEOM_BAR_VERT, 0}, {GEOM_BAR_HORZ, 1000}};
  EXPECT_EQ(ranges, want);
  doc->firstWindow = saved;
  GeomHook = GeomHooks();
}

TEST_F(FormatPagesTest, LanguagePageEnablesByKind) {
  doc->colorKeywords = doc->colorStrings = 1;
  PageControls p;
  ASSERT_EQ(FormatPageLoad(FMT_PAGE_LANGUAGE, doc, &p), 1);
  EXPECT_EQ(p.items[IDC_FMTT_KEYFILES].size(), 3u);
  struct {
    int radio;
    int keyword, list, string;
  } cases[] = {
      {IDC_FMTT_C, 1, 1, 1}, {IDC_FMTT_HELP, 0, 0, 0}, {IDC_FMTT_INI, 0, 0, 0},
      {IDC_FMTT_MACRO, 1, 0, 1}, {IDC_FMTT_TEXT, 1, 1, 0}, {IDC_FMTT_MAIL, 1, 1, 0},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.radio);
    for (int id : {IDC_FMTT_TEXT, IDC_FMTT_C, IDC_FMTT_ASM, IDC_FMTT_HELP, IDC_FMTT_MACRO,
                   IDC_FMTT_NIFTY, IDC_FMTT_PCVAN, IDC_FMTT_INI, IDC_FMTT_MAIL})
      p.checked[id] = id == k.radio;
    FormatPageEnable(FMT_PAGE_LANGUAGE, &p);
    EXPECT_EQ(p.enabled[IDC_FMTT_KEYWORD], k.keyword);
    EXPECT_EQ(p.enabled[IDC_FMTT_KEYFILES], k.list);
    EXPECT_EQ(p.enabled[IDC_FMTT_STRING], k.string);
    EXPECT_EQ(p.enabled[IDC_FMTT_COMMENT], k.string);
  }
  // The macro-file kind is there (shown and enabled) only with the macro
  // library; without it the button is hidden, not only greyed.
  for (int library : {0, 1}) {
    SCOPED_TRACE(library);
    MacrosEnabled = library;
    FormatPageEnable(FMT_PAGE_LANGUAGE, &p);
    EXPECT_EQ(p.shown[IDC_FMTT_MACRO], library);
    EXPECT_EQ(p.enabled[IDC_FMTT_MACRO], library);
  }
  MacrosEnabled = 0;
  p.selection[IDC_FMTT_KEYFILES] = 2;
  ASSERT_EQ(FormatPageStore(FMT_PAGE_LANGUAGE, doc, &p, nullptr), 1);
  EXPECT_EQ(doc->language, 8);
  EXPECT_EQ(doc->keywordSet, 2);
  EXPECT_EQ(doc->colorKeywords, 1);
  EXPECT_EQ(doc->colorStrings, 1);
  EXPECT_EQ(CommentCalls, 1);
}

// The dictionary boxes: all off without the library; with it the master box
// is on and each dictionary's box only while its file is named.  What the
// boxes hold is stored back either way.
TEST_F(FormatPagesTest, DictionaryPageEnablesWithTheLibrary) {
  char saved[MODE_DICTIONARIES][MODE_FILE_NAME_SIZE];
  std::memcpy(saved, DicFile, sizeof saved);
  for (auto &f : DicFile) f[0] = 0;
  std::strcpy(DicFile[0], "words.dic");
  std::strcpy(DicFile[3], "kanji.dic");
  static int library;
  struct {
    int library;
    int use, dic[MODE_DICTIONARIES];
  } cases[] = {
      {0, 0, {0, 0, 0, 0, 0}},
      {1, 1, {1, 0, 0, 1, 0}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.library);
    library = k.library;
    WidePage2Hook.dicAvailable = [] { return library; };
    PageControls p;
    ASSERT_EQ(FormatPageLoad(FMT_PAGE_DICTIONARY, doc, &p), 1);
    EXPECT_EQ(p.enabled[IDC_FMTZ_USE], k.use);
    for (int n = 0; n < MODE_DICTIONARIES; n++) EXPECT_EQ(p.enabled[IDC_FMTZ_DIC1 + n], k.dic[n]) << n;
    EXPECT_EQ(p.text[IDC_FMTZ_DIC1], "(&1)words.dic");
    p.checked[IDC_FMTZ_USE] = 1;
    p.checked[IDC_FMTZ_DIC1] = 1;
    ASSERT_EQ(FormatPageStore(FMT_PAGE_DICTIONARY, doc, &p, nullptr), 1);
    EXPECT_EQ(doc->useDictionary[0], 1);
    EXPECT_EQ(doc->useDictionary[1], 1);
  }
  WidePage2Hook = WidePage2Hooks();
  std::memcpy(DicFile, saved, sizeof saved);
}

// The page buttons: the file manager from the text and help pages, and the
// help file of the help field that had the focus last (the first when the
// focus was elsewhere); an empty field opens nothing.
TEST_F(FormatPagesTest, PageButtonsStartFileManagerAndHelp) {
  static int fileManagers;
  static std::string opened;
  WidePageHook.fileManager = [] { fileManagers++; };
  WidePageHook.openHelp = [](WindowRef, const char *file) { opened = file; };
  struct {
    int page, id, focused;
    int fileManager;
    const char *help;
  } cases[] = {
      {FMT_PAGE_LANGUAGE, IDC_FMT_FILEMAN, 0, 1, ""},
      {FMT_PAGE_HELP, IDC_FMT_FILEMAN, 0, 1, ""},
      {FMT_PAGE_EDIT, IDC_FMT_FILEMAN, 0, 0, ""},
      {FMT_PAGE_HELP, IDC_FMTH_OPENHELP, IDC_FMTH_FILE1 + 2, 0, "c.hlp"},
      {FMT_PAGE_HELP, IDC_FMTH_OPENHELP, IDC_FMT_FILEMAN, 0, "a.hlp"},  // focus elsewhere
      {FMT_PAGE_HELP, IDC_FMTH_OPENHELP, IDC_FMTH_FILE1 + 1, 0, ""},  // empty field
      {FMT_PAGE_LANGUAGE, IDC_FMTH_OPENHELP, IDC_FMTH_FILE1, 0, ""},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.id);
    fileManagers = 0;
    opened.clear();
    PageControls p;
    p.text[IDC_FMTH_FILE1] = "a.hlp";
    p.text[IDC_FMTH_FILE1 + 2] = "c.hlp";
    FormatPageClick(k.page, &p, k.id, k.focused);
    EXPECT_EQ(fileManagers, k.fileManager);
    EXPECT_EQ(opened, k.help);
  }
  WidePageHook = WidePageHooks();
}

TEST_F(FormatPagesTest, SaveChangeSetsTheConvertFlag) {
  doc->tabToSpace = 0;
  doc->delLastSp = doc->delLastZsp = doc->delLastTab = 0;
  doc->saveConverts = 0;
  PageControls p;
  ASSERT_EQ(FormatPageLoad(FMT_PAGE_SAVECHANGE, doc, &p), 1);
  EXPECT_EQ(p.checked[IDC_FMTC_NONE], 1);
  p.checked[IDC_FMTC_NONE] = 0, p.checked[IDC_FMTC_TABTOSP] = 1;
  ASSERT_EQ(FormatPageStore(FMT_PAGE_SAVECHANGE, doc, &p, nullptr), 1);
  EXPECT_EQ(doc->tabToSpace, 2);
  EXPECT_EQ(doc->saveConverts, 1);
  p.checked[IDC_FMTC_TABTOSP] = 0, p.checked[IDC_FMTC_NONE] = 1;
  ASSERT_EQ(FormatPageStore(FMT_PAGE_SAVECHANGE, doc, &p, nullptr), 1);
  EXPECT_EQ(doc->saveConverts, 0);
}

TEST_F(FormatPagesTest, HeadingsAndHelpFilesAreTexts) {
  std::strcpy(doc->captions[0], "a\tb\\");
  std::strcpy(doc->helpFiles[1], "c:/x.hlp");
  PageControls p;
  ASSERT_EQ(FormatPageLoad(FMT_PAGE_CAPTION, doc, &p), 1);
  EXPECT_EQ(p.text[IDC_FMTM_TEXT1], "a\\tb\\\\");
  EXPECT_EQ(p.limit[IDC_FMTM_TEXT1], CAPTION_EDIT_MAX);
  p.text[IDC_FMTM_TEXT1 + 2] = "## \\t";
  ASSERT_EQ(FormatPageStore(FMT_PAGE_CAPTION, doc, &p, nullptr), 1);
  EXPECT_STREQ(doc->captions[0], "a\tb\\");
  EXPECT_STREQ(doc->captions[2], "## \t");
  EXPECT_EQ(ListCalls, 1);  // a changed heading drops the outline list

  PageControls h;
  ASSERT_EQ(FormatPageLoad(FMT_PAGE_HELP, doc, &h), 1);
  EXPECT_EQ(h.text[IDC_FMTH_FILE1 + 1], "c:/x.hlp");
  h.text[IDC_FMTH_FILE1 + 4] = std::string(200, 'h');
  ASSERT_EQ(FormatPageStore(FMT_PAGE_HELP, doc, &h, nullptr), 1);
  EXPECT_EQ(std::strlen(doc->helpFiles[4]), (size_t)FORMAT_HELP_SIZE - 1);
}

TEST_F(FormatPagesTest, WithoutADocumentNothingHappens) {
  PageControls p;
  EXPECT_EQ(FormatPageLoad(FMT_PAGE_EDIT, nullptr, &p), 0);
  EXPECT_EQ(FormatPageStore(FMT_PAGE_EDIT, nullptr, &p, nullptr), 0);
  EXPECT_TRUE(p.text.empty());
}

TEST(SettingsPageNames, ExactNamesFindTheirPage) {
  struct {
    const char *name;
    int found, kind, page;
  } cases[] = {
      {"IDD_MODEKINSOKU", 1, SETTINGS_FORMAT, FMT_PAGE_KINSOKU},
      {"IDD_MODEMODESAVE", 1, SETTINGS_FORMAT, FMT_PAGE_SAVE},
      {"IDD_MODEALLSETDISPLAY", 1, SETTINGS_EDITOR_WIDE, 0},
      {"IDD_MODEALLCOLOR", 1, SETTINGS_EDITOR_WIDE, 7},
      {"IDD_MODEALLPROFILE", 1, SETTINGS_EDITOR_WIDE, 15},
      {"idd_modekinsoku", 0, 0, 0},
      {"IDD_MODE", 0, 0, 0},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    int kind = -1, page = -1;
    EXPECT_EQ(SettingsPageOfName(k.name, &kind, &page), k.found);
    if (k.found) {
      EXPECT_EQ(kind, k.kind);
      EXPECT_EQ(page, k.page);
    }
  }
}

}  // namespace
