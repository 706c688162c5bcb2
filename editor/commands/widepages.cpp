// widepages -- the editor-wide settings pages 0..6 of the list (display,
// tool bar, edit, mouse, open, backup, help): their binding tables and what
// each page loads, stores and applies besides them (templates in
// editor/resources/modeall.rc).  Row 7 is the colour page, which runs its
// own procedure.
// Invariants:
//   (1) a page applies only what its store changed: a page stored unchanged
//       asks nothing of the windows;
//   (2) the radio groups the pages set themselves (Rule) keep exactly one
//       button checked after a load and every click.
#include "editor/commands/widepages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/commands/setdlg.h"
#include "editor/resources/dlgids.h"
#include "editor/store/letter.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "lib/modid.h"
#include "lib/wstr.h"

// Ties the controls of the settings pages to the editor's global variables and tells the windows
// what has to be redone after a store. A page is a table of bindings plus optional load, store,
// enable and click functions, gathered in WidePageRowsFirst. Where windows must follow a change,
// the store function copies the old values, lets DlgStoreItems write the variables or refuse, and
// then compares the two and calls WidePageHook. A font chosen on the tool-bar page lives only in
// the dialog's text fields and two static flags until that page is stored.
MODULE_ID("widepages", 2);

HOST_RECORD_DEFINE(WidePageHooks, WidePageHook, WIDE_PAGE_HOOK_ROWS)

#define V(var) (void *)&(var)
#include "editor/commands/bindrows.h"

static const DialogBinding DisplayTable[] = {
    CHECK(23002, TitlePath, "タイトルバーに表示するファイル名はディレクトリも表示"),
    TEXT(23070, WallPaper, 128, "ふすま紙ファイルの指定"),
    CHECK(23007, CursorTypeDos, "挿入モードのときのカーソルは 文字の半分の高さ"),
    RADIO(23009, MouseIBEAM, 1, "ドキュメントウィンドウ内でのマウスカーソルの形は Ｉ"),
    RADIO(23010, MouseIBEAM, 0, "ドキュメントウィンドウ内でのマウスカーソルの形は 矢印"),
    CHECK(23011, ModifyResetSave, "文書を保存したら変更行マークをクリア(解除)する"),
    CHECK(23012, MdiScrollBar, "アプリケーションウィンドウにスクロールバーをつける"),
    CHECK(23014, CursorUnderline, "カーソル行にアンダーラインを表示する"),
    CHECK(23016, FlashLess, "画面のちらつきを防止"),
    NUMBER(23050, RuleScale, 2, "ルーラの罫線を何桁おきで表示するかの指定(1～99)"),
    NUMBER(23051, MarkSaveSize, 4, "指定したサイズ以下の文書サイズの時マークを保存する"),
    CHECK(23017, AppMaxHideCaption, "アプリケーションウィンドウを最大化したときにタイトルとメニューバーを消す"),
    RADIO(23018, StatusKanjiCode, 0, "ステータスラインに表示する文字コードは シフトＪＩＳ"),
    RADIO(23019, StatusKanjiCode, 1, "ステータスラインに表示する文字コードは ＪＩＳ"),
    RADIO(23020, StatusKanjiCode, 2, "ステータスラインに表示する文字コードは ＥＵＣ"),
    RADIO(23021, StatusKanjiCode, 3, "ステータスラインに表示する文字コードは 区点"),
    END,
};

// The two PAGE rows name no variable: the font buttons have only a help text here. The fonts
// themselves go through chooseFont and storeToolBar.
static const DialogBinding ToolBarTable[] = {
    CHECK(28800, ToolBar, "メニューバーの下にツールバーを表示"),
    CHECK(28808, ToolBarCheck, "使用不可能なツールバーのボタンは×印をつける"),
    CHECK(28801, StatusBar, "ウィンドウの一番下にステータスバーを表示"),
    CHECK(28813, ToolBar1Line, "ツールバーは１行で表示し、切換表示する"),
    CHECK(28833, ToolBarIconName, "ツールバーのアイコンは文字も表示する"),
    CHECK(28818, FunctionKey, "ステータスバーの上にファンクションキーの状態を表示"),
    CHECK(28819, PrLineStatus, "ステータスバーの右端に行/桁などを表示"),
    CHECK(28820, AlwaysWinPrint, "常駐リストを表示する"),
    RADIO(28821, AlwaysWin, 1, "常駐リストに編集している文書一覧を表示する"),
    RADIO(28822, AlwaysWin, 2, "常駐リストに最近編集した文書一覧を表示する"),
    RADIO(28823, AlwaysWin, 3, "常駐リスト最後に実行した一覧機能の結果を表示する"),
    RADIO(28824, AlwaysWin, 4, "常駐リストカレントディレクトリの内容を表示する"),
    CHECK(28825, AlwaysWinAutoMove, "常駐リストの強調位置をカーソル行と連動させる"),
    PAGE(28826, "ツールバー・ステータスバーのフォントを変更"),
    PAGE(28829, "常駐リストのフォントを変更"),
    CHECK(28832, AlwaysWinAutoNew, "文書が変更されたら常駐リスト自動的に更新する"),
    CHECK(28834, StatusPosNormal, "ステータスバーの状況表示エリア と 行/桁/時間表示エリアを交換"),
    END,
};

// HighScroll's range of 1 to 4 stands only in its help text here; storeEdit enforces it after the
// table has been stored.
static const DialogBinding EditTable[] = {
    CHECK(23102, ShiftSelect, "Shift + カーソル移動操作 でテキストを選択"),
    CHECK(23104, ClickStartSelect, "左ボタンのドラッグでテキストを選択"),
    NUMBER(23150, ScrollMargin, 1, "↑でウィンドウ端の何行手前からスクロールさせるか(0～9)"),
    NUMBER(23153, ScrollMargin2, 1, "↓でウィンドウ端の何行手前からスクロールさせるか(0～9)"),
    CHECK(23109, UpDownLine, "選択時にカーソルを上下に移動すると行選択にする"),
    NUMBER(23151, JumpScroll, 2, "指定した行数以下のジャンプはスクロールして表示"),
    RADIO(23111, Rule, 0, "罫線を引くときは全角文字（太）を使用"),
    RADIO(23112, Rule, 1, "罫線を引くときは全角文字（細）を使用"),
    RADIO(23113, Rule, 2, "罫線を引くときは半角文字を使用"),
    NUMBER(23152, HighScroll, 1, "↑↓で画面がスクロールするとき、まとめてスクロールする行数(1～4)"),
    CHECK(23120, Delete0ByteFile, "文書を閉じるときに０バイトのファイルは確認の上削除"),
    CHECK(23121, ReplaceSel, "選択時の文字入力で選択領域を置き換える"),
    CHECK(23123, ReplaceSpaceSkip, "置換確認時のスペース入力は置換しないで次を検索する"),
    CHECK(23124, IgnoreMenuKey, "単独で押した MENU キーを無視する"),
    CHECK(23125, RuleProtect, "カーソル位置以降に罫線がある時は罫線を保護する"),
    CHECK(23126, JumpLineNotMove, "検索時に画面上のカーソル行を動かさない"),
    END,
};

// This page has no store function of its own, so a change here calls no WidePageHook entry; the
// variables alone carry it.
static const DialogBinding MouseTable[] = {
    CHECK(23900, StringDragDrop, "選択文字列をドラッグ＆ドロップで移動またはコピー"),
    RADIO(23901, DragMove, 1, "ドラッグ開始時は 移動モード"),
    RADIO(23902, DragMove, 0, "ドラッグ開始時は コピーモード"),
    RADIO(23903, DragRightButton, 0, "ドラッグ時の右ボタンは何もしない"),
    RADIO(23904, DragRightButton, 1, "ドラッグ時の右ボタンでドロップ中止"),
    RADIO(23905, DragRightButton, 2, "ドラッグ時の右ボタンは 移動/コピー の切り換え"),
    CHECK(23906, TrackPopup, "右クリックでのﾎﾟｯﾌﾟｱｯﾌﾟﾒﾆｭｰは左ボタンを押さなくても強調項目が移動する"),
    CHECK(23907, ClickXToLeft, "文字をｸﾘｯｸしたとき、文字の左にｶｰｿﾙを移動 / 文字の右側なら次の文字に移動"),
    NUMBER(23950, WheelScroll, 1, "インテリマウスのホイールの回転でスクロールする行数"),
    END,
};

// The two text limits that are named constants must follow the sizes of OpenType and EUCDrive,
// since a store writes into those buffers.
static const DialogBinding OpenTable[] = {
    CHECK(23202, RestoreChildWindow, "ウィンドウ位置・大きさを閉じたときの状態に復元"),
    CHECK(23205, ChildMax, "最初にファイルを開くときはウィンドウを最大化"),
    CHECK(23200, ExtOpenDialog, "「開く」ダイアログは拡張ダイアログを使用"),
    NUMBER(23250, OpenReadSize, 4, "開いたときに読み込むファイルのサイズ"),
    NUMBER(23251, FreeReadSize, 4, "暇なときに先読みする上限のファイルサイズ"),
    CHECK(23207, RestoreCursor, "開いたときにカーソル行・ｘ位置を、前回閉じたときの状態に戻す"),
    CHECK(23209, QueryOpenNew, "開こうとしたファイルがディスクにないときは確認する"),
    CHECK(23211, QueryOpenBinary, " 開こうとしたファイルがバイナリファイルのときは確認する"),
    TEXT(23270, OpenType, MODE_OPEN_TYPE_SIZE, "「開く」ダイアログで最初に表示するファイル"),
    TEXT(23290, EUCDrive, MODE_EUC_DRIVE_SIZE, "テキストのコードを EUC で処理するドライブ（最大４ドライブ）"),
    NUMBER(23252, OpenWidth, 3, "新規に文書を開いたときのウィンドウの初期幅"),
    NUMBER(23253, OpenHeight, 3, "新規に文書を開いたときのウィンドウの初期高さ"),
    CHECK(23215, OpenCurDir, "開くダイアログで最初に表示するディレクトリはカレントディレクトリ"),
    END,
};

// The backup directory's buffer is longer than the setting it holds.
enum { BACKUP_DIR_TEXT = 64 };

// The rows with nullptr have no help text. BackupDir is limited by BACKUP_DIR_TEXT, not by the
// size of its buffer.
static const DialogBinding BackupTable[] = {
    NUMBER(23450, Backupn, 1, "バックアップファイルを作成する数(1～9) BAK, BK2～BK9 まで"),
    TEXT(23470, BackupDir, BACKUP_DIR_TEXT, "バックアップファイルを作成するディレクトリ(ドライブ名は指定できません)"),
    CHECK(23402, Backup, "変更したファイルを自動的にバックアップする"),
    NUMBER(23451, BackupCount, 4, nullptr),
    NUMBER(23452, BackupSec, 4, nullptr),
    NUMBER(23453, BackupMin, 4, nullptr),
    CHECK(23406, BackupDelSave, "ファイルを保存したときに自動バックアップファイルを削除する"),
    CHECK(23407, BackupDelClose, "ファイルを閉じるときに自動バックアップファイルを削除する"),
    END,
};

// clickHelp can open what is typed in the HelpFile fields; the UserHelp fields are only loaded and
// stored.
static const DialogBinding HelpTable[] = {
    TEXT(23670, HelpFile[0], 128, "共通ﾍﾙﾌﾟﾌｧｲﾙ１のファイル名(ドラッグ＆ドロップが可能) MENU Z でﾍﾙﾌﾟ表示"),
    TEXT(23671, HelpFile[1], 128, "共通ﾍﾙﾌﾟﾌｧｲﾙ２のファイル名(ドラッグ＆ドロップが可能) MENU Z でﾍﾙﾌﾟ表示"),
    TEXT(23672, HelpFile[2], 128, "共通ﾍﾙﾌﾟﾌｧｲﾙ３のファイル名(ドラッグ＆ドロップが可能) MENU Z でﾍﾙﾌﾟ表示"),
    TEXT(23673, HelpFile[3], 128, "共通ﾍﾙﾌﾟﾌｧｲﾙ４のファイル名(ドラッグ＆ドロップが可能) MENU Z でﾍﾙﾌﾟ表示"),
    TEXT(23674, HelpFile[4], 128, "共通ﾍﾙﾌﾟﾌｧｲﾙ５のファイル名(ドラッグ＆ドロップが可能) MENU Z でﾍﾙﾌﾟ表示"),
    TEXT(23675, UserHelp[0], 128, "ユーザヘルプファイル１のファイル名(ドラッグ＆ドロップが可能)"),
    TEXT(23676, UserHelp[1], 128, "ユーザヘルプファイル２のファイル名(ドラッグ＆ドロップが可能)"),
    TEXT(23677, UserHelp[2], 128, "ユーザヘルプファイル３のファイル名(ドラッグ＆ドロップが可能)"),
    PAGE(23600, "ファイルマネージャを起動"),
    END,
};

// The colour page runs its own procedure; its help texts are here.
const DialogBinding WideColorHelp[] = {
    PAGE(IDC_COLOR_ROWS, "色を変更したい項目を選んでください"),
    PAGE(IDC_COLOR_FORE, "文字の色を選んでください"),
    PAGE(IDC_COLOR_BACK, "背景色を選んでください"),
    PAGE(IDC_COLOR_RESET, "起動時の状態に戻す"),
    PAGE(IDC_COLOR_FORE_CUSTOM, "文字の色を基本20色以外の好みの色に設定"),
    PAGE(IDC_COLOR_BACK_CUSTOM, "背景色を基本20色以外の好みの色に設定"),
    END,
};
#include "editor/commands/bindrows_end.h"

// The tables write 128 as a plain number while storeDisplay and clickHelp size their local buffers
// by MODE_FILE_NAME_SIZE. Changing the constant alone stops the build here instead of letting the
// two drift apart.
static_assert(MODE_FILE_NAME_SIZE == 128, "the file-name fields hold 127 bytes");
// The table passes BACKUP_DIR_TEXT instead of the buffer's own size, so a shorter BackupDir would
// be overrun by a long entry.
static_assert(sizeof BackupDir >= BACKUP_DIR_TEXT, "the backup directory's buffer holds its text");

static bool checked(const DialogControls *c, int id) { return c->checked(c->dialog, id) != 0; }
static void enable(const DialogControls *c, int id, bool on) { c->enable(c->dialog, id, on); }

// A radio group the page sets itself: exactly `on` of first..last checked.
static void checkOneOf(const DialogControls *c, int first, int last, int on) {
  // The ids of a group must be consecutive in dlgids.h. An `on` outside first..last would leave
  // the whole group unchecked, so callers pass only ids from within it.
  for (int id = first; id <= last; id++) c->setChecked(c->dialog, id, id == on);
}

// ---- "P|表示" ------------------------------------------------------------------------------

// File names compared as the file system does: without regard to case.
static bool sameFileName(const char *a, const char *b) {
  // The upper-casing works in place, so it is done on copies and the caller's names keep the case
  // the user typed.
  char x[MODE_FILE_NAME_SIZE], y[MODE_FILE_NAME_SIZE];
  std::snprintf(x, sizeof x, "%s", a);
  std::snprintf(y, sizeof y, "%s", b);
  SjisStrUpr(x);
  SjisStrUpr(y);
  return !std::strcmp(x, y);
}

// Returns 0 when the table refuses an entry, before any hook has run, and 1 once the page is
// stored and applied.
static int storeDisplay(const DialogControls *c, BindingRefusal *why) {
  // The old values have to be taken before DlgStoreItems, which writes straight into these
  // variables; afterwards there would be nothing left to compare with.
  int32_t title = TitlePath, code = StatusKanjiCode, scale = RuleScale, flash = FlashLess,
          hide = AppMaxHideCaption, caret = CursorTypeDos, underline = CursorUnderline;
  char wall[MODE_FILE_NAME_SIZE];
  std::memcpy(wall, WallPaper, sizeof wall);
  if (!DlgStoreItems(DisplayTable, c, why)) return 0;
  if (title != TitlePath) WidePageHook.retitleAll();
  // A name that differs only in case, such as A.BMP after a.bmp, is stored but does not load the
  // picture again. An emptied field does differ from a name and reaches the hook as "".
  if (!sameFileName(wall, WallPaper)) WidePageHook.wallPaper(WallPaper);
  if (hide != AppMaxHideCaption) WidePageHook.relayoutMaximised();
  // One repaint at most: a changed character code needs the status lines too, and that repaint
  // already covers the settings tested in the else branch.
  if (code != StatusKanjiCode)
    WidePageHook.repaintAll(1);
  else if (scale != RuleScale || flash != FlashLess || caret != CursorTypeDos ||
           underline != CursorUnderline)
    WidePageHook.repaintAll(0);
  return 1;
}

// ---- "L|ツールバー" ----------------------------------------------------------------------

// Set by the font buttons; cleared by each load.
static int BarFontChanged, ListFontChanged;

// Shows the font now in use. The empty face and zero height set beforehand matter, because the
// hook's default writes nothing: the fields then show "" and "0".
static void showFont(const DialogControls *c, int kind, int faceId, int heightId) {
  char face[WIDE_FACE_SIZE] = "";
  int height = 0;
  WidePageHook.fontSetting(kind, face, &height);
  // Ends the name within the buffer even if the hook filled all WIDE_FACE_SIZE bytes.
  face[sizeof face - 1] = 0;
  char text[16];
  std::snprintf(text, sizeof text, "%d", height);
  c->setText(c->dialog, faceId, face, 0);
  c->setText(c->dialog, heightId, text, 0);
}

// Clearing the flags here drops a font that was chosen in an earlier showing of the page but never
// stored; the fields are filled again from the current setting.
static void loadToolBar(const DialogControls *c) {
  BarFontChanged = ListFontChanged = 0;
  showFont(c, WIDE_FONT_TOOLBAR, IDC_MALLL_BARFACE, IDC_MALLL_BARHEIGHT);
  showFont(c, WIDE_FONT_LIST, IDC_MALLL_LISTFACE, IDC_MALLL_LISTHEIGHT);
}

// Reads the check boxes, not the variables, so the dependent controls can follow a click before
// anything is stored. Disabling a control leaves its check mark as it was.
static void enableToolBar(const DialogControls *c) {
  bool bar = checked(c, IDC_MALLL_TOOLBAR), status = checked(c, IDC_MALLL_STATUSBAR),
       list = checked(c, IDC_MALLL_RES_LIST);
  enable(c, IDC_MALLL_ONELINE, bar);
  enable(c, IDC_MALLL_ICONNAME, bar);
  enable(c, IDC_MALLL_AUTOMOVE, list);
  enable(c, IDC_MALLL_AUTONEW, list);
  enable(c, IDC_MALLL_FKEY, status);
  enable(c, IDC_MALLL_LINESTATUS, status);
  enable(c, IDC_MALLL_SWAPPANES, status);
}

// Takes the font back from the dialog's text fields, the only place a choice is kept before the
// store. face must have room for WIDE_FACE_SIZE bytes; a height field without a number gives 0.
static void readFont(const DialogControls *c, int faceId, int heightId, char *face, int *height) {
  char text[16];
  c->text(c->dialog, faceId, face, WIDE_FACE_SIZE);
  c->text(c->dialog, heightId, text, (int)sizeof text);
  *height = std::atoi(text);
}

// Starts the font dialog from what the fields show, so opening it a second time continues from the
// previous choice rather than from the stored font.
static void chooseFont(const DialogControls *c, int kind, int faceId, int heightId, int *changed) {
  char face[WIDE_FACE_SIZE];
  int height;
  readFont(c, faceId, heightId, face, &height);
  // Cancelling leaves both the fields and *changed alone, so an earlier choice on the same page
  // still counts.
  if (!WidePageHook.fontDialog(kind, (WindowRef)c->dialog, face, &height)) return;
  face[sizeof face - 1] = 0;
  char text[16];
  std::snprintf(text, sizeof text, "%d", height);
  c->setText(c->dialog, faceId, face, 0);
  c->setText(c->dialog, heightId, text, 0);
  *changed = 1;
}

static void clickToolBar(const DialogControls *c, int id) {
  if (id == IDC_MALLL_BARFONT)
    chooseFont(c, WIDE_FONT_TOOLBAR, IDC_MALLL_BARFACE, IDC_MALLL_BARHEIGHT, &BarFontChanged);
  else if (id == IDC_MALLL_LISTFONT)
    chooseFont(c, WIDE_FONT_LIST, IDC_MALLL_LISTFACE, IDC_MALLL_LISTHEIGHT, &ListFontChanged);
}

// Collects BARS_* bits from the differences and hands them over in a single call, so the frame
// redoes each part once however many settings changed.
static int storeToolBar(const DialogControls *c, BindingRefusal *why) {
  const int32_t oneLine = ToolBar1Line, iconName = ToolBarIconName, swap = StatusPosNormal,
                line = PrLineStatus, check = ToolBarCheck, bar = ToolBar, status = StatusBar,
                kind = AlwaysWin, shown = AlwaysWinPrint;
  // A refused store returns with the font flags still set, so the chosen fonts are applied when
  // the user corrects the entry and stores again.
  if (!DlgStoreItems(ToolBarTable, c, why)) return 0;
  int what = 0;
  char face[WIDE_FACE_SIZE] = "", listFace[WIDE_FACE_SIZE] = "";
  int height = 0, listHeight = 0;
  // The flag decides, not a comparison of names: choosing the same font again still rebuilds the
  // bars. Without the flag, face and height stay "" and 0 and BARS_FONT is not set.
  if (BarFontChanged) {
    readFont(c, IDC_MALLL_BARFACE, IDC_MALLL_BARHEIGHT, face, &height);
    what |= BARS_FONT | BARS_REBUILD;
  }
  if (ListFontChanged) {
    readFont(c, IDC_MALLL_LISTFACE, IDC_MALLL_LISTHEIGHT, listFace, &listHeight);
    what |= BARS_LIST_FONT | BARS_RESIDENT;
  }
  // The order of these tests matters: BARS_REBUILD has to be settled before the lines for panes
  // and frame, which both follow from it. Switching only ToolBar1Line gives 0x2, then 0x8 and
  // 0x20, together 0x2a. A new tool-bar font adds 0x1, making 0x2b, while a new list font alone
  // gives 0x80 and 0x40, that is 0xc0.
  if (oneLine != ToolBar1Line || iconName != ToolBarIconName) what |= BARS_REBUILD;
  if (swap != StatusPosNormal) what |= BARS_SWAP;
  if (line != PrLineStatus || (what & BARS_REBUILD)) what |= BARS_PANES;
  if (check != ToolBarCheck) what |= BARS_STYLE;
  // The resident list takes room in the frame, so showing, hiding or switching it needs the layout
  // as well as a new filling.
  if (kind != AlwaysWin || shown != AlwaysWinPrint) what |= BARS_FRAME | BARS_RESIDENT;
  if (bar != ToolBar || status != StatusBar || (what & BARS_REBUILD)) what |= BARS_FRAME;
  // The choices are now used up; a further store without a new choice must not rebuild the bars.
  BarFontChanged = ListFontChanged = 0;
  if (what) WidePageHook.bars(what, face, height, listFace, listHeight);
  return 1;
}

// ---- "E|編集", "M|マウス", "B|バックアップ" ----------------------------------------------

static void loadEdit(const DialogControls *c) {
  // A Rule outside 0..2 matches none of the radio rows, so the first button is shown for it. Rule
  // 2 checks IDC_MALLE_RULE_THICK + 2, which has to be IDC_MALLE_RULE_HALF.
  int rule = Rule >= 0 && Rule <= 2 ? Rule : 0;
  checkOneOf(c, IDC_MALLE_RULE_THICK, IDC_MALLE_RULE_HALF, IDC_MALLE_RULE_THICK + rule);
}

// Checks the clicked button and clears the other two; Rule itself changes only when the page is
// stored.
static void clickEdit(const DialogControls *c, int id) {
  if (id >= IDC_MALLE_RULE_THICK && id <= IDC_MALLE_RULE_HALF)
    checkOneOf(c, IDC_MALLE_RULE_THICK, IDC_MALLE_RULE_HALF, id);
}

// Brings HighScroll into 1..4 silently instead of refusing the entry: 0 becomes 1 and 9 becomes 4.
// The dialog's field is not rewritten.
static int storeEdit(const DialogControls *c, BindingRefusal *why) {
  if (!DlgStoreItems(EditTable, c, why)) return 0;
  if (HighScroll < 1) HighScroll = 1;
  if (HighScroll > 4) HighScroll = 4;
  return 1;
}

// Depends on the ids from IDC_MALLM_MOVE to IDC_MALLM_RIGHT_SWITCH being consecutive and belonging
// to drag and drop; an id put between them would be switched along with them.
static void enableMouse(const DialogControls *c) {
  bool on = checked(c, IDC_MALLM_DRAGDROP);
  for (int id = IDC_MALLM_MOVE; id <= IDC_MALLM_RIGHT_SWITCH; id++) enable(c, id, on);
}

// Only the controls listed here follow the automatic backup's check box; the page's other fields
// stay usable without it.
static void enableBackup(const DialogControls *c) {
  bool on = checked(c, IDC_MALLB_AUTO);
  for (int id : {IDC_MALLB_EDITS, IDC_MALLB_SECONDS, IDC_MALLB_MINUTES, IDC_MALLB_DELSAVE,
                 IDC_MALLB_DELCLOSE})
    enable(c, id, on);
}

// ---- "H|ヘルプ" ----------------------------------------------------------------------------

// The open button: the help file of the common field that had the focus
// last (the first when none had), as typed.
static void clickHelp(const DialogControls *c, int id) {
  if (id == IDC_MODEALL_FILEMAN) {
    WidePageHook.fileManager();
    return;
  }
  if (id != IDC_MALLH_OPENHELP) return;
  // Relies on the five common help fields having consecutive ids. Focus last in a field outside
  // them, such as a user help file, falls back to the first.
  int field = WidePageFocusedId >= IDC_MALLH_HELP1 && WidePageFocusedId <= IDC_MALLH_HELP5
                  ? WidePageFocusedId
                  : IDC_MALLH_HELP1;
  char file[MODE_FILE_NAME_SIZE];
  c->text(c->dialog, field, file, (int)sizeof file);
  // The name comes from the dialog, so a help file can be tried before the page is stored; an
  // empty field opens nothing.
  if (file[0]) WidePageHook.openHelp((WindowRef)c->dialog, file);
}

// The position is the page number, so the rows must keep the order of the WIDE_PAGE_* values in
// widepages.h. The columns are table, load, store, enable and click, with nullptr where a page
// adds nothing of its own. The empty last row keeps the colour page's place.
const WidePageOps WidePageRowsFirst[WIDE_PAGES_FIRST] = {
    {DisplayTable, nullptr, storeDisplay, nullptr, nullptr},
    {ToolBarTable, loadToolBar, storeToolBar, enableToolBar, clickToolBar},
    {EditTable, loadEdit, storeEdit, nullptr, clickEdit},
    {MouseTable, nullptr, nullptr, enableMouse, nullptr},
    {OpenTable, nullptr, nullptr, nullptr, nullptr},
    {BackupTable, nullptr, nullptr, enableBackup, nullptr},
    {HelpTable, nullptr, nullptr, nullptr, clickHelp},
    {},  // "C|色" 237: the colour page's own procedure
};
