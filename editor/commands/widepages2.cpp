// widepages2 -- the editor-wide settings pages 8..15 of the list: their
// binding tables and what each page loads, stores and applies besides them
// (templates in editor/resources/modeall2.rc).
//
// Most of these settings are read where they are used (the file names of
// tags, short-cut texts, dictionaries and macros, the input-method flags,
// the file manager); the pages apply the rest themselves: the outline list
// is dropped when the C function rule changes, a keyword file that changed
// is read again, the task-bar icon follows ResidentBV, and the settings
// store's two values go back through the macro variables' services.  The
// text pool's size, the swap directory, the next start's file and the
// frame's place take effect at the next start.
// Invariants:
//   (1) without the dictionary library the dictionary page stores nothing:
//       its disabled fields keep the values they had;
//   (2) a store that changes nothing applies nothing (no icon is added
//       twice, no keyword file is read again).
#include "editor/commands/widepages2.h"

#include <cstdio>
#include <cstring>

#include "editor/commands/bmac.h"
#include "editor/commands/bmacvar.h"
#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/commands/setdlg.h"
#include "editor/commands/widepages.h"
#include "editor/resources/dlgids.h"
#include "editor/search/keyword.h"
#include "editor/search/list.h"
#include "editor/search/listcmd.h"
#include "editor/store/saveload.h"
#include "editor/store/swapfile.h"
#include "lib/modid.h"

MODULE_ID("widepages2", 1);

HOST_RECORD_DEFINE(WidePage2Hooks, WidePage2Hook, WIDE_PAGE2_HOOK_ROWS)

// The settings store's two values as the page edits them (their owners are
// above this library: the page reads and sets them through the services of
// the macro variables).
static int32_t SaveAtExit, SaveRegistry;

#define V(var) (void *)&(var)
#include "editor/commands/bindrows.h"

static const DialogBinding DevTable[] = {
    TEXT(IDC_MALLD_KEYWORD1, KeyWordFile, 128, "キーワードを定義するファイル名１(ドラッグ＆ドロップが可能)"),
    TEXT(IDC_MALLD_KEYWORD2, KeyWordFile2, 128, "キーワードを定義するファイル名２(ドラッグ＆ドロップが可能)"),
    TEXT(IDC_MALLD_KEYWORD3, KeyWordFile3, 128, "キーワードを定義するファイル名３(ドラッグ＆ドロップが可能)"),
    TEXT(IDC_MALLD_TAGDIR, TagDirectory, 128, "TAGS ファイルのあるディレクトリ(ドラッグ＆ドロップが可能)"),
    TEXT(IDC_MALLD_INCLUDE, IncludeDir, 128, "#include ディレクトリ(ドラッグ＆ドロップが可能)"),
    CHECK(IDC_MALLD_CFUNC, CFuncNoArg, "ｃ言語の関数一覧で出力する関数の判定を甘くする"),
    END,
};

static const DialogBinding ShortTable[] = {
    TEXT(IDC_MALLT_SHORT1, ShortFile[0], 128, "短縮入力ファイル名１(ドラッグ＆ドロップが可能)"),
    TEXT(IDC_MALLT_SHORT2, ShortFile[1], 128, "短縮入力ファイル名２(ドラッグ＆ドロップが可能)"),
    TEXT(IDC_MALLT_SHORT3, ShortFile[2], 128, "短縮入力ファイル名３(ドラッグ＆ドロップが可能)"),
    PAGE(IDC_MODEALL_FILEMAN, "ファイルマネージャを起動"),
    END,
};

static const DialogBinding DictionaryTable[] = {
    TEXT(IDC_MALLZ_FILE1 + 0, DicFile[0], 128, "辞書ファイル名１(ドラッグ＆ドロップが可能)"),
    TEXT(IDC_MALLZ_FILE1 + 1, DicFile[1], 128, "辞書ファイル名２(ドラッグ＆ドロップが可能)"),
    TEXT(IDC_MALLZ_FILE1 + 2, DicFile[2], 128, "辞書ファイル名３(ドラッグ＆ドロップが可能)"),
    TEXT(IDC_MALLZ_FILE1 + 3, DicFile[3], 128, "辞書ファイル名４(ドラッグ＆ドロップが可能)"),
    TEXT(IDC_MALLZ_FILE1 + 4, DicFile[4], 128, "辞書ファイル名５(ドラッグ＆ドロップが可能)"),
    CHECK(IDC_MALLZ_ENG1 + 0, DicEng[0], "英単語の変化形もさがす(例：stydied->stydy)"),
    CHECK(IDC_MALLZ_ENG1 + 1, DicEng[1], "英単語の変化形もさがす(例：stydied->stydy)"),
    CHECK(IDC_MALLZ_ENG1 + 2, DicEng[2], "英単語の変化形もさがす(例：stydied->stydy)"),
    CHECK(IDC_MALLZ_ENG1 + 3, DicEng[3], "英単語の変化形もさがす(例：stydied->stydy)"),
    CHECK(IDC_MALLZ_ENG1 + 4, DicEng[4], "英単語の変化形もさがす(例：stydied->stydy)"),
    CHECK(IDC_MALLZ_IDIOM, DicIdiom1, "指定単語で始まる熟語も検索する"),
    PAGE(IDC_MODEALL_FILEMAN, "ファイルマネージャを起動"),
    PAGE(IDC_MALLZ_INDEX1 + 0, "辞書ファイル１のインデックスを作成します"),
    PAGE(IDC_MALLZ_INDEX1 + 1, "辞書ファイル２のインデックスを作成します"),
    PAGE(IDC_MALLZ_INDEX1 + 2, "辞書ファイル３のインデックスを作成します"),
    PAGE(IDC_MALLZ_INDEX1 + 3, "辞書ファイル４のインデックスを作成します"),
    PAGE(IDC_MALLZ_INDEX1 + 4, "辞書ファイル５のインデックスを作成します"),
    END,
};

static const DialogBinding ImeTable[] = {
    CHECK(IDC_MALLI_IMEOFFFILE, IMEOffFileDlg, "「開く」ダイアログなどを表示するときにＩＭＥをoff にする"),
    CHECK(IDC_MALLI_IMEOFFEXIT, IMEOffExit, "ＢＶ終了時にＩＭＥをoff にする"),
    CHECK(IDC_MALLI_FILEMANICON, FileManIcon, "ファイルマネージャを起動するときはエディタをアイコンにする"),
    CHECK(IDC_MALLI_ICONTOPMOST, IconTopMost, "エディタをアイコンにするときは常に画面の手前に見えるようにする"),
    TEXT(IDC_MALLI_FILEMANNAME, FileManName, 128, "ファイルマネージャプログラムのファイル名"),
    PAGE(IDC_MODEALL_FILEMAN, "ファイルマネージャを起動"),
    END,
};

static const DialogBinding MacroTable[] = {
    TEXT(IDC_MALLR_DIR, MacroDir, 128, "マクロファイル(*.mac)をおくディレクトリの指定"),
    CHECK(IDC_MALLR_DISABLE, AutoMacrosDisabled, "自動実行マクロを停止させる"),
    PAGE(IDC_MALLR_COUNTS, "ファイルとして登録されている自動実行マクロの個数を表示します"),
    END,
};

static const DialogBinding MiscTable[] = {
    RADIO(IDC_MALLN_LAST, LoadLastFile, 0, "次回起動時に、最後に編集していたファイルを自動的に開く"),
    RADIO(IDC_MALLN_UNTITLED, LoadLastFile, 1, "次回起動時に、無題ファイルを開く"),
    RADIO(IDC_MALLN_NOTHING, LoadLastFile, 2, "次回起動時に、何も開かない"),
    CHECK(IDC_MALLN_RESTOREWIN, RestoreWindow, "次回起動時に、ウィンドウの位置・大きさを復元"),
    END,
};

static const DialogBinding SystemTable[] = {
    NUMBER(IDC_MALLY_TEXTBUFFER, TextBuffer, 4, "編集に使用するメモリの大きさ(0～9999)"),
    TEXT(IDC_MALLY_SWAPDIR, SwapDir, 128, "一時ファイル用のディレクトリ"),
    CHECK(IDC_MALLY_RESIDENT, ResidentBV, "ＢＶを終了できなくする"),
    PAGE(IDC_MALLY_SHARE_NONE, "排他制御はしない"),
    PAGE(IDC_MALLY_SHARE_CLOSE, "排他制御はしない  「しない」で不具合があるときに使用"),
    PAGE(IDC_MALLY_SHARE_WRITE, "開いているファイルは、他のアプリから書き込み禁止"),
    PAGE(IDC_MALLY_SHARE_ALL, "開いているファイルは、他のアプリからは一切使用できない"),
    CHECK(IDC_MALLY_FILEUSED, FileUsedOtherApp, "他のアプリで使用中のファイルを開くときはメッセージを表示し編集禁止にする"),
    END,
};

static const DialogBinding ProfileTable[] = {
    CHECK(IDC_MALLS_SAVE, SaveAtExit, "終了時に各種情報をプロファイルに保存する"),
    NUMBER(IDC_MALLS_REGNUM, SaveRegistry, 4, "終了時に各種情報を記録するレジストリの番号"),
    PAGE(IDC_MALLS_PROFILE, "起動時に読み込んだプロファイルのファイル名"),
    PAGE(IDC_MALLS_FORMAT, "起動時に読み込んだ書式ファイルのファイル名"),
    PAGE(IDC_MALLS_KEYFILE, "起動時に読み込んだキー定義ファイルのファイル名"),
    END,
};
#include "editor/commands/bindrows_end.h"

static bool checked(const DialogControls *c, int id) { return c->checked(c->dialog, id) != 0; }
static void check(const DialogControls *c, int id, bool on) { c->setChecked(c->dialog, id, on); }
static void enable(const DialogControls *c, int id, bool on) { c->enable(c->dialog, id, on); }

// The buttons of a group the page sets itself: the one clicked on, the
// others off.
static void checkOneOf(const DialogControls *c, const int *ids, int n, int id) {
  for (int i = 0; i < n; i++) check(c, ids[i], ids[i] == id);
}
static bool isOneOf(const int *ids, int n, int id) {
  for (int i = 0; i < n; i++)
    if (ids[i] == id) return true;
  return false;
}

// ---- D: development files --------------------------------------------------------------

static char *const KeywordFiles[KEYWORD_ROWS] = {KeyWordFile, KeyWordFile2, KeyWordFile3};

static int storeDev(const DialogControls *c, BindingRefusal *why) {
  char before[KEYWORD_ROWS][KEYWORD_FILE_NAME_SIZE];
  for (int k = 0; k < KEYWORD_ROWS; k++) std::memcpy(before[k], KeywordFiles[k], sizeof before[k]);
  int32_t cfunc = CFuncNoArg;
  if (!DlgStoreItems(DevTable, c, why)) return 0;
  if (CFuncNoArg != cfunc) ListInvalidate();
  bool reread = false;
  for (int k = 0; k < KEYWORD_ROWS; k++)
    if (std::strcmp(before[k], KeywordFiles[k])) {
      LoadKeywordFile(k, KeywordFiles[k]);
      reread = true;
    }
  if (reread) WidePageHook.repaintAll(0);
  return 1;
}

// ---- T, I: the file manager button ----------------------------------------------------

static void clickFileManager(const DialogControls *, int id) {
  if (id == IDC_MODEALL_FILEMAN) WidePageHook.fileManager();
}

// ---- Z: dictionaries ------------------------------------------------------------------

const char *const DicIndexTypes[DIC_INDEX_TYPES] = {
    "E  FENG形式", "F  FENG(大小区別)", "P  2行１組形式", "T  TAB区切り形式", "S  Space区切り形式",
};

int DicIndexFlag(int choice) {
  return choice >= 0 && choice < DIC_INDEX_TYPES ? (unsigned char)DicIndexTypes[choice][0] : 0;
}

int DicIndexChoice(int n) {
  if (n < 0 || n >= MODE_DICTIONARIES) return 0;
  return DicType[n] >= 0 && DicType[n] < DIC_INDEX_TYPES ? DicType[n] : 0;
}

void DicIndexKeep(int n, int choice) {
  if (n >= 0 && n < MODE_DICTIONARIES && choice >= 0 && choice < DIC_INDEX_TYPES)
    DicType[n] = choice;
}

static void enableDictionary(const DialogControls *c) {
  bool on = WidePage2Hook.dicAvailable() != 0;
  for (int k = 0; k < MODE_DICTIONARIES; k++) {
    enable(c, IDC_MALLZ_FILE1 + k, on);
    enable(c, IDC_MALLZ_ENG1 + k, on);
    enable(c, IDC_MALLZ_INDEX1 + k, on);
  }
  enable(c, IDC_MALLZ_IDIOM, on);
}

static int storeDictionary(const DialogControls *c, BindingRefusal *why) {
  if (!WidePage2Hook.dicAvailable()) return 1;  // (1)
  return DlgStoreItems(DictionaryTable, c, why);
}

static void clickDictionary(const DialogControls *c, int id) {
  clickFileManager(c, id);
  int n = id - IDC_MALLZ_INDEX1;
  if (n < 0 || n >= MODE_DICTIONARIES || !WidePage2Hook.dicAvailable()) return;
  char file[MODE_FILE_NAME_SIZE];
  c->text(c->dialog, IDC_MALLZ_FILE1 + n, file, (int)sizeof file);
  if (!file[0]) return;
  WidePage2Hook.dicIndexDialog((WindowRef)c->dialog, n, file);
}

// ---- R: macros ------------------------------------------------------------------------

static void loadMacro(const DialogControls *c) {
  static const char *const Kinds[][2] = {
      {"BAOPEN%02d.MAC", "AutoOpen"},
      {"BAOPND%02d.MAC", "AutoOpened"},
      {"BACLSD%02d.MAC", "AutoClosed"},
  };
  for (const auto &k : Kinds) {
    char line[40];
    std::snprintf(line, sizeof line, "%s %d", k[1], RunAutoMacroFiles(k[0], k[1], 0));
    c->addItem(c->dialog, IDC_MALLR_COUNTS, line);
  }
}

static void enableMacro(const DialogControls *c) {
  static const int Controls[] = {IDC_MALLR_DIR, IDC_MALLR_DISABLE, IDC_MALLR_LABEL,
                                 IDC_MALLR_COUNTS};
  for (int id : Controls) enable(c, id, MacrosEnabled != 0);
}

// ---- N: the next start ----------------------------------------------------------------

static const int NextStart[] = {IDC_MALLN_LAST, IDC_MALLN_UNTITLED, IDC_MALLN_NOTHING};

static void clickMisc(const DialogControls *c, int id) {
  if (isOneOf(NextStart, 3, id)) checkOneOf(c, NextStart, 3, id);
}

// ---- Y: the system --------------------------------------------------------------------

static const int Sharing[] = {IDC_MALLY_SHARE_NONE, IDC_MALLY_SHARE_CLOSE, IDC_MALLY_SHARE_WRITE,
                              IDC_MALLY_SHARE_ALL};

static void loadSystem(const DialogControls *c) {
  int id = ShareMode == 0x20   ? IDC_MALLY_SHARE_WRITE
           : ShareMode == 0x10 ? IDC_MALLY_SHARE_ALL
           : FileClose         ? IDC_MALLY_SHARE_CLOSE
                               : IDC_MALLY_SHARE_NONE;
  checkOneOf(c, Sharing, 4, id);
}

static void clickSystem(const DialogControls *c, int id) {
  if (isOneOf(Sharing, 4, id)) checkOneOf(c, Sharing, 4, id);
}

static int storeSystem(const DialogControls *c, BindingRefusal *why) {
  int32_t resident = ResidentBV;
  if (!DlgStoreItems(SystemTable, c, why)) return 0;
  if (checked(c, IDC_MALLY_SHARE_WRITE)) {
    ShareMode = 0x20;
  } else if (checked(c, IDC_MALLY_SHARE_ALL)) {
    ShareMode = 0x10;
  } else if (checked(c, IDC_MALLY_SHARE_CLOSE)) {
    ShareMode = 0, FileClose = 1;
  } else if (checked(c, IDC_MALLY_SHARE_NONE)) {
    ShareMode = 0, FileClose = 0;
  }
  if ((ResidentBV != 0) != (resident != 0)) WidePage2Hook.residentIcon(ResidentBV != 0);
  return 1;
}

// ---- S: the settings store ------------------------------------------------------------

static void loadProfile(const DialogControls *c) {
  // The table has loaded the values this page holds; they come first.
  SaveAtExit = MacroViewHook.modeAllSave(0, 0) != 0;
  SaveRegistry = MacroViewHook.registrySet(1, 0, 0);
  check(c, IDC_MALLS_SAVE, SaveAtExit != 0);
  char text[WPATH_MAX + 32];
  std::snprintf(text, sizeof text, "%u", (unsigned)SaveRegistry);
  c->setText(c->dialog, IDC_MALLS_REGNUM, SaveRegistry ? text : "", 4);
  int loaded = MacroViewHook.registrySet(0, 0, 0);
  for (int k = 0; k < 3; k++) {
    int id = IDC_MALLS_PROFILE + k;
    const char *file = MacroViewHook.settingsFile(k);
    if (loaded && k < 2)
      std::snprintf(text, sizeof text, "レジストリ番号 %u", (unsigned)loaded);
    else
      std::snprintf(text, sizeof text, "%s", file ? file : "");
    c->setText(c->dialog, id, text, 0);
  }
}

static int storeProfile(const DialogControls *c, BindingRefusal *why) {
  char typed[16];
  c->text(c->dialog, IDC_MALLS_REGNUM, typed, (int)sizeof typed);
  size_t blank = std::strspn(typed, " ");
  if (!typed[blank]) {
    // An empty number field stands for 0: the settings go to the profile files.
    const DialogBinding saveOnly[] = {ProfileTable[0], {0, nullptr, 0, nullptr}};
    if (!DlgStoreItems(saveOnly, c, why)) return 0;
    SaveRegistry = 0;
  } else if (!DlgStoreItems(ProfileTable, c, why)) {
    return 0;
  }
  MacroViewHook.modeAllSave(1, SaveAtExit);
  MacroViewHook.registrySet(1, 1, SaveRegistry);
  return 1;
}

// In list order.
const WidePageOps WidePageRowsSecond[EDITOR_WIDE_PAGES - WIDE_PAGES_FIRST] = {
    {DevTable, nullptr, storeDev, nullptr, nullptr},                          // "D|開発/ｷｰﾜｰﾄﾞ" 238
    {ShortTable, nullptr, nullptr, nullptr, clickFileManager},                // "T|短縮入力" 251
    {DictionaryTable, nullptr, storeDictionary, enableDictionary, clickDictionary},  // "Z|辞書" 253
    {ImeTable, nullptr, nullptr, nullptr, clickFileManager},                  // "I|IME/ｱｲｺﾝ" 252
    {MacroTable, loadMacro, nullptr, enableMacro, nullptr},                   // "R|マクロ" 287
    {MiscTable, nullptr, nullptr, nullptr, clickMisc},                        // "N|次回起動時" 233
    {SystemTable, loadSystem, storeSystem, nullptr, clickSystem},             // "Y|システム" 286
    {ProfileTable, loadProfile, storeProfile, nullptr, nullptr},              // "S|設定保存情報" 291
};
