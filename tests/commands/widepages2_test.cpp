// The editor-wide pages of the development files, short-cut files,
// dictionaries, the input method, macros, the next start, the system and
// the settings store, against their variables: each page loads its
// variables into its controls and stores the changes back; numbers that do
// not fit and texts that are too long; what a page applies when a value
// changed (and only then); the pages that set their radio groups
// themselves; the dictionary page without the library storing nothing; the
// settings store's page with its empty number; the choices of the
// dictionary index dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "editor/commands/bmac.h"
#include "editor/commands/bmacvar.h"
#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/commands/setdlg.h"
#include "editor/commands/widepages.h"
#include "editor/commands/widepages2.h"
#include "editor/resources/dlgids.h"
#include "editor/search/keyword.h"
#include "editor/search/list.h"
#include "editor/search/listcmd.h"
#include "editor/store/saveload.h"
#include "editor/store/swapfile.h"
#include "tests/support/pagecontrols.h"
#include "tests/support/testutil.h"

namespace {


// What the services of other modules were asked.
struct Seen {
  int fileManager = 0, icon = 0, iconOn = -1, indexDialog = 0, indexOf = -1, repaints = 0;
  std::string indexFile;
  int modeAllSave = 1, registryLoad = 0, registrySave = 0;
  int library = 0;
  const char *files[3] = {"C:/BV/BVW.INI", "C:/BV/BVWMODE.INI", "C:/BV/BVWKEY.INI"};
} S;

class WidePagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    S = Seen();
    ReadModeSection(nullptr);  // every Mode default
    ShareMode = 0, FileClose = 0, AutoMacrosDisabled = 0, MacrosEnabled = 0;
    WidePage2Hook = WidePage2Hooks();
    WidePage2Hook.dicAvailable = [] { return S.library; };
    WidePage2Hook.residentIcon = [](int on) { S.icon++, S.iconOn = on; };
    WidePage2Hook.dicIndexDialog = [](WindowRef, int n, const char *file) {
      S.indexDialog++, S.indexOf = n, S.indexFile = file;
      return 1;
    };
    WidePageHook = WidePageHooks();
    WidePageHook.fileManager = [] { S.fileManager++; };
    WidePageHook.repaintAll = [](int) { S.repaints++; };
    MacroViewHook = MacroViewHooks();
    MacroViewHook.modeAllSave = [](int set, int value) {
      if (set) S.modeAllSave = value;
      return S.modeAllSave;
    };
    MacroViewHook.registrySet = [](int which, int set, int value) {
      int &n = which ? S.registrySave : S.registryLoad;
      if (set) n = value;
      return n;
    };
    MacroViewHook.settingsFile = [](int which) { return S.files[which]; };
  }
  void TearDown() override {
    WidePage2Hook = WidePage2Hooks();
    WidePageHook = WidePageHooks();
    MacroViewHook = MacroViewHooks();
    FreeKeywordFiles();
  }
  static int Store(int page, PageControls &p, BindingRefusal *why = nullptr) {
    BindingRefusal local = {};
    return WidePageStore(page, &p, why ? why : &local);
  }
};

// Every bound control of the eight pages: loaded from its variable, a
// change stored back into it.
TEST_F(WidePagesTest, EachPageLoadsAndStoresItsVariables) {
  S.library = 1;
  struct Text {
    int page, id;
    char *var;
  } texts[] = {
      {WIDE_PAGE_DEV, IDC_MALLD_KEYWORD1, KeyWordFile},  {WIDE_PAGE_DEV, IDC_MALLD_KEYWORD3, KeyWordFile3},
      {WIDE_PAGE_DEV, IDC_MALLD_TAGDIR, TagDirectory},   {WIDE_PAGE_DEV, IDC_MALLD_INCLUDE, IncludeDir},
      {WIDE_PAGE_SHORT, IDC_MALLT_SHORT1, ShortFile[0]}, {WIDE_PAGE_SHORT, IDC_MALLT_SHORT3, ShortFile[2]},
      {WIDE_PAGE_DICTIONARY, IDC_MALLZ_FILE1, DicFile[0]}, {WIDE_PAGE_DICTIONARY, IDC_MALLZ_FILE5, DicFile[4]},
      {WIDE_PAGE_IME, IDC_MALLI_FILEMANNAME, FileManName}, {WIDE_PAGE_MACRO, IDC_MALLR_DIR, MacroDir},
      {WIDE_PAGE_SYSTEM, IDC_MALLY_SWAPDIR, SwapDir},
  };
  for (const Text &t : texts) {
    SCOPED_TRACE(t.id);
    std::strcpy(t.var, "C:/old");
    PageControls p;
    WidePageLoad(t.page, &p);
    EXPECT_EQ(p.text[t.id], "C:/old");
    EXPECT_EQ(p.limit[t.id], 127);
    p.text[t.id] = "D:/new dir";
    ASSERT_EQ(Store(t.page, p), 1);
    EXPECT_STREQ(t.var, "D:/new dir");
  }
  struct Flag {
    int page, id;
    int32_t *var;
  } flags[] = {
      {WIDE_PAGE_DEV, IDC_MALLD_CFUNC, &CFuncNoArg},
      {WIDE_PAGE_DICTIONARY, IDC_MALLZ_ENG1, &DicEng[0]},
      {WIDE_PAGE_DICTIONARY, IDC_MALLZ_ENG5, &DicEng[4]},
      {WIDE_PAGE_DICTIONARY, IDC_MALLZ_IDIOM, &DicIdiom1},
      {WIDE_PAGE_IME, IDC_MALLI_IMEOFFFILE, &IMEOffFileDlg},
      {WIDE_PAGE_IME, IDC_MALLI_IMEOFFEXIT, &IMEOffExit},
      {WIDE_PAGE_IME, IDC_MALLI_FILEMANICON, &FileManIcon},
      {WIDE_PAGE_IME, IDC_MALLI_ICONTOPMOST, &IconTopMost},
      {WIDE_PAGE_MACRO, IDC_MALLR_DISABLE, (int32_t *)&AutoMacrosDisabled},
      {WIDE_PAGE_MISC, IDC_MALLN_RESTOREWIN, &RestoreWindow},
      {WIDE_PAGE_SYSTEM, IDC_MALLY_RESIDENT, &ResidentBV},
      {WIDE_PAGE_SYSTEM, IDC_MALLY_FILEUSED, &FileUsedOtherApp},
  };
  for (const Flag &f : flags) {
    SCOPED_TRACE(f.id);
    for (int value : {0, 1}) {
      *f.var = value;
      PageControls p;
      WidePageLoad(f.page, &p);
      EXPECT_EQ(p.checked[f.id], value);
      p.checked[f.id] = !value;
      ASSERT_EQ(Store(f.page, p), 1);
      EXPECT_EQ(*f.var, !value);
    }
  }
  // The text pool's size: a number of four digits with a spin button over
  // its range in the Mode table.
  TextBuffer = 2048;
  PageControls p;
  WidePageLoad(WIDE_PAGE_SYSTEM, &p);
  EXPECT_EQ(p.text[IDC_MALLY_TEXTBUFFER], "2048");
  EXPECT_EQ(p.spin[IDC_MALLY_TEXTBUFFER], std::make_pair(0, 9999));
  p.text[IDC_MALLY_TEXTBUFFER] = "4096";
  ASSERT_EQ(Store(WIDE_PAGE_SYSTEM, p), 1);
  EXPECT_EQ(TextBuffer, 4096);
}

// A number that does not fit is refused and the page's variables stay as
// they were; a text longer than its buffer is cut on a whole character.
TEST_F(WidePagesTest, NumbersThatDoNotFitAreRefusedAndLongTextsCut) {
  struct {
    int page, id;
    const char *typed;
  } refused[] = {
      {WIDE_PAGE_SYSTEM, IDC_MALLY_TEXTBUFFER, "12345"},
      {WIDE_PAGE_SYSTEM, IDC_MALLY_TEXTBUFFER, "-1"},
      {WIDE_PAGE_SYSTEM, IDC_MALLY_TEXTBUFFER, "2k"},
      {WIDE_PAGE_PROFILE, IDC_MALLS_REGNUM, "10000"},
      {WIDE_PAGE_PROFILE, IDC_MALLS_REGNUM, "x"},
  };
  for (const auto &r : refused) {
    SCOPED_TRACE(r.typed);
    TextBuffer = 2048, ResidentBV = 0, ShareMode = 0;
    std::strcpy(SwapDir, "C:/swap");
    S.registrySave = 3, S.modeAllSave = 1;
    PageControls p;
    WidePageLoad(r.page, &p);
    p.text[r.id] = r.typed;
    p.text[IDC_MALLY_SWAPDIR] = "C:/other";
    p.checked[IDC_MALLY_RESIDENT] = 1;
    p.checked[IDC_MALLY_SHARE_NONE] = 0, p.checked[IDC_MALLY_SHARE_ALL] = 1;
    p.checked[IDC_MALLS_SAVE] = 0;
    BindingRefusal why = {};
    EXPECT_EQ(Store(r.page, p, &why), 0);
    EXPECT_EQ(why.id, (uint32_t)r.id);
    EXPECT_NE(why.text[0], 0);
    EXPECT_EQ(TextBuffer, 2048);
    EXPECT_STREQ(SwapDir, "C:/swap");
    EXPECT_EQ(ResidentBV, 0);
    EXPECT_EQ(ShareMode, 0);
    EXPECT_EQ(S.icon, 0);
    EXPECT_EQ(S.registrySave, 3);
    EXPECT_EQ(S.modeAllSave, 1);
  }
  // 126 single bytes and a double-byte character: only the bytes fit.
  std::string longName = std::string(126, 'a') + "\x82\xa0" + "tail";
  PageControls p;
  WidePageLoad(WIDE_PAGE_DEV, &p);
  p.text[IDC_MALLD_TAGDIR] = longName;
  ASSERT_EQ(Store(WIDE_PAGE_DEV, p), 1);
  EXPECT_EQ(std::string(TagDirectory), std::string(126, 'a'));
}

// Without the dictionary library the page shows its fields disabled and
// stores none of them; with it every field is enabled and stored.
TEST_F(WidePagesTest, TheDictionaryPageWithoutTheLibraryStoresNothing) {
  for (int library : {0, 1}) {
    SCOPED_TRACE(library);
    S.library = library;
    std::strcpy(DicFile[1], "C:/dic/eng.dic");
    DicEng[1] = 0, DicIdiom1 = 1;
    PageControls p;
    WidePageLoad(WIDE_PAGE_DICTIONARY, &p);
    for (int k = 0; k < 5; k++) {
      EXPECT_EQ(p.enabled[IDC_MALLZ_FILE1 + k], library);
      EXPECT_EQ(p.enabled[IDC_MALLZ_ENG1 + k], library);
      EXPECT_EQ(p.enabled[IDC_MALLZ_INDEX1 + k], library);
    }
    EXPECT_EQ(p.enabled[IDC_MALLZ_IDIOM], library);
    p.text[IDC_MALLZ_FILE2] = "";
    p.checked[IDC_MALLZ_ENG2] = 1;
    p.checked[IDC_MALLZ_IDIOM] = 0;
    ASSERT_EQ(Store(WIDE_PAGE_DICTIONARY, p), 1);
    EXPECT_STREQ(DicFile[1], library ? "" : "C:/dic/eng.dic");
    EXPECT_EQ(DicEng[1], library);
    EXPECT_EQ(DicIdiom1, !library);
  }
}

// An index button opens the index dialog for its dictionary with the file
// named in its field; an empty field, or no library, opens nothing.
TEST_F(WidePagesTest, AnIndexButtonOpensTheIndexDialogForItsField) {
  struct {
    int library, n;
    const char *field;
    int opened;
  } cases[] = {
      {1, 2, "C:/dic/words.dic", 1},
      {1, 0, "", 0},
      {0, 2, "C:/dic/words.dic", 0},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.n);
    S = Seen();
    S.library = k.library;
    PageControls p;
    WidePageLoad(WIDE_PAGE_DICTIONARY, &p);
    p.text[IDC_MALLZ_FILE1 + k.n] = k.field;  // typed, not yet stored
    WidePageClick(WIDE_PAGE_DICTIONARY, &p, IDC_MALLZ_INDEX1 + k.n);
    EXPECT_EQ(S.indexDialog, k.opened);
    if (k.opened) {
      EXPECT_EQ(S.indexOf, k.n);
      EXPECT_EQ(S.indexFile, k.field);
    }
  }
}

TEST_F(WidePagesTest, TheIndexDialogsChoices) {
  const char letters[] = "EFPTS";
  for (int i = 0; i < DIC_INDEX_TYPES; i++) EXPECT_EQ(DicIndexFlag(i), letters[i]);
  EXPECT_EQ(DicIndexFlag(-1), 0);
  EXPECT_EQ(DicIndexFlag(5), 0);
  DicType[3] = 4;
  EXPECT_EQ(DicIndexChoice(3), 4);
  DicType[3] = 9;  // a value the list has no line for shows the first
  EXPECT_EQ(DicIndexChoice(3), 0);
  DicIndexKeep(3, 2);
  EXPECT_EQ(DicType[3], 2);
  DicIndexKeep(3, 7);
  EXPECT_EQ(DicType[3], 2);
  DicIndexKeep(5, 1);  // no sixth dictionary
  EXPECT_EQ(DicIndexChoice(5), 0);
}

// The file-manager button of the pages that have one.
TEST_F(WidePagesTest, TheFileManagerButtonStartsIt) {
  S.library = 1;
  for (int page : {WIDE_PAGE_SHORT, WIDE_PAGE_IME, WIDE_PAGE_DICTIONARY}) {
    PageControls p;
    WidePageLoad(page, &p);
    WidePageClick(page, &p, IDC_MODEALL_FILEMAN);
  }
  EXPECT_EQ(S.fileManager, 3);
}

// The radio groups the pages set themselves: the next start's file and the
// file sharing (two buttons for ShareMode 0, told apart by FileClose).
TEST_F(WidePagesTest, ThePageSetRadioGroups) {
  const int next[] = {IDC_MALLN_LAST, IDC_MALLN_UNTITLED, IDC_MALLN_NOTHING};
  for (int v = 0; v < 3; v++) {
    LoadLastFile = v;
    PageControls p;
    WidePageLoad(WIDE_PAGE_MISC, &p);
    for (int k = 0; k < 3; k++) EXPECT_EQ(p.checked[next[k]], k == v);
    int clicked = next[(v + 1) % 3];
    WidePageClick(WIDE_PAGE_MISC, &p, clicked);
    for (int k = 0; k < 3; k++) EXPECT_EQ(p.checked[next[k]], next[k] == clicked);
    ASSERT_EQ(Store(WIDE_PAGE_MISC, p), 1);
    EXPECT_EQ(LoadLastFile, (v + 1) % 3);
  }
  struct {
    int32_t share, close;
    int button;
  } sharing[] = {
      {0, 0, IDC_MALLY_SHARE_NONE},
      {0, 1, IDC_MALLY_SHARE_CLOSE},
      {0x20, 0, IDC_MALLY_SHARE_WRITE},
      {0x10, 0, IDC_MALLY_SHARE_ALL},
  };
  for (const auto &from : sharing) {
    for (const auto &to : sharing) {
      ShareMode = from.share, FileClose = from.close;
      PageControls p;
      WidePageLoad(WIDE_PAGE_SYSTEM, &p);
      for (const auto &b : sharing) EXPECT_EQ(p.checked[b.button], b.button == from.button);
      WidePageClick(WIDE_PAGE_SYSTEM, &p, to.button);
      ASSERT_EQ(Store(WIDE_PAGE_SYSTEM, p), 1);
      EXPECT_EQ(ShareMode, to.share);
      if (to.share == 0) EXPECT_EQ(FileClose, to.close);
    }
  }
}

// What a store applies happens only when its value changed.
TEST_F(WidePagesTest, AStoreAppliesOnlyWhatChanged) {
  // The task-bar icon follows ResidentBV.
  struct {
    int32_t before;
    int checked, calls, on;
  } resident[] = {{0, 1, 1, 1}, {1, 0, 1, 0}, {1, 1, 0, -1}, {0, 0, 0, -1}};
  for (const auto &r : resident) {
    S = Seen();
    ResidentBV = r.before;
    PageControls p;
    WidePageLoad(WIDE_PAGE_SYSTEM, &p);
    p.checked[IDC_MALLY_RESIDENT] = r.checked;
    ASSERT_EQ(Store(WIDE_PAGE_SYSTEM, p), 1);
    EXPECT_EQ(S.icon, r.calls);
    EXPECT_EQ(S.iconOn, r.on);
  }
  // The outline list is dropped when the C function rule changes.
  for (int change : {0, 1}) {
    CFuncNoArg = 0;
    ListCache.invalid = 0;
    PageControls p;
    WidePageLoad(WIDE_PAGE_DEV, &p);
    p.checked[IDC_MALLD_CFUNC] = change;
    ASSERT_EQ(Store(WIDE_PAGE_DEV, p), 1);
    EXPECT_EQ(ListCache.invalid, change);
  }
  // A keyword file named anew is read at once; an unchanged name is not
  // read again.
  std::string dir = TestTempDir("widepages_keywords");
  WriteWholeFile(dir + "/c.kwd", "while\r\nfor\r\n");
  ASSERT_TRUE(AllocReadBuffers());
  KeyWordFile2[0] = 0;
  LoadKeywordFile(1, KeyWordFile2);
  PageControls p;
  WidePageLoad(WIDE_PAGE_DEV, &p);
  p.text[IDC_MALLD_KEYWORD2] = dir + "/c.kwd";
  S.repaints = 0;
  ASSERT_EQ(Store(WIDE_PAGE_DEV, p), 1);
  EXPECT_EQ(KeywordSets[1].loaded, 1);
  EXPECT_EQ(S.repaints, 1);  // the documents show the new words
  FreeKeywordFile(1);
  PageControls again;
  WidePageLoad(WIDE_PAGE_DEV, &again);
  ASSERT_EQ(Store(WIDE_PAGE_DEV, again), 1);
  EXPECT_EQ(KeywordSets[1].loaded, 0);
  EXPECT_EQ(S.repaints, 1);
  FreeReadBuffers();
}

// Without the macro library the macro page's controls are disabled; its
// list counts the numbered automatic files.
TEST_F(WidePagesTest, TheMacroPageFollowsTheLibrary) {
  for (int enabled : {0, 1}) {
    MacrosEnabled = enabled;
    PageControls p;
    WidePageLoad(WIDE_PAGE_MACRO, &p);
    for (int id : {IDC_MALLR_DIR, IDC_MALLR_DISABLE, IDC_MALLR_LABEL, IDC_MALLR_COUNTS})
      EXPECT_EQ(p.enabled[id], enabled);
    ASSERT_EQ(p.items[IDC_MALLR_COUNTS].size(), 3u);
    EXPECT_EQ(p.items[IDC_MALLR_COUNTS][0].rfind("AutoOpen ", 0), 0u);
    EXPECT_EQ(p.items[IDC_MALLR_COUNTS][1].rfind("AutoOpened ", 0), 0u);
    EXPECT_EQ(p.items[IDC_MALLR_COUNTS][2].rfind("AutoClosed ", 0), 0u);
  }
  MacrosEnabled = 0;
}

// The settings store's page: where the settings came from, the registry
// set written at exit shown empty while it is 0 (the profile files), and
// both values stored back.
TEST_F(WidePagesTest, TheSettingsStorePage) {
  struct {
    int loaded, save;
    const char *profile, *format, *number;
  } cases[] = {
      {0, 0, "C:/BV/BVW.INI", "C:/BV/BVWMODE.INI", ""},
      {2, 2, "レジストリ番号 2", "レジストリ番号 2", "2"},
  };
  for (const auto &k : cases) {
    S = Seen();
    S.registryLoad = k.loaded, S.registrySave = k.save;
    PageControls p;
    WidePageLoad(WIDE_PAGE_PROFILE, &p);
    EXPECT_EQ(p.text[IDC_MALLS_PROFILE], k.profile);
    EXPECT_EQ(p.text[IDC_MALLS_FORMAT], k.format);
    EXPECT_EQ(p.text[IDC_MALLS_KEYFILE], "C:/BV/BVWKEY.INI");
    EXPECT_EQ(p.text[IDC_MALLS_REGNUM], k.number);
    EXPECT_EQ(p.checked[IDC_MALLS_SAVE], 1);
  }
  S = Seen();
  S.files[2] = nullptr;  // no key file was found
  PageControls p;
  WidePageLoad(WIDE_PAGE_PROFILE, &p);
  EXPECT_EQ(p.text[IDC_MALLS_KEYFILE], "");
  struct {
    const char *typed;
    int saved;
  } stores[] = {{"7", 7}, {"", 0}, {"  ", 0}, {"0", 0}};
  for (const auto &s : stores) {
    SCOPED_TRACE(s.typed);
    S.registrySave = 5, S.modeAllSave = 1;
    p.text[IDC_MALLS_REGNUM] = s.typed;
    p.checked[IDC_MALLS_SAVE] = 0;
    ASSERT_EQ(Store(WIDE_PAGE_PROFILE, p), 1);
    EXPECT_EQ(S.registrySave, s.saved);
    EXPECT_EQ(S.modeAllSave, 0);
  }
}

// Every control of the tables has its help text for the status bar.
TEST_F(WidePagesTest, HelpTextsOfThePages) {
  struct {
    int page, id;
    const char *help;
  } cases[] = {
      {WIDE_PAGE_DEV, IDC_MALLD_TAGDIR, "TAGS ファイルのあるディレクトリ(ドラッグ＆ドロップが可能)"},
      {WIDE_PAGE_SHORT, IDC_MODEALL_FILEMAN, "ファイルマネージャを起動"},
      {WIDE_PAGE_DICTIONARY, IDC_MALLZ_INDEX5, "辞書ファイル５のインデックスを作成します"},
      {WIDE_PAGE_IME, IDC_MALLI_IMEOFFEXIT, "ＢＶ終了時にＩＭＥをoff にする"},
      {WIDE_PAGE_MACRO, IDC_MALLR_COUNTS, "ファイルとして登録されている自動実行マクロの個数を表示します"},
      {WIDE_PAGE_MISC, IDC_MALLN_NOTHING, "次回起動時に、何も開かない"},
      {WIDE_PAGE_SYSTEM, IDC_MALLY_SHARE_CLOSE, "排他制御はしない  「しない」で不具合があるときに使用"},
      {WIDE_PAGE_PROFILE, IDC_MALLS_REGNUM, "終了時に各種情報を記録するレジストリの番号"},
      {WIDE_PAGE_PROFILE, 12345, ""},
  };
  for (const auto &k : cases) EXPECT_STREQ(WidePageHelp(k.page, k.id), k.help) << k.id;
}

}  // namespace
