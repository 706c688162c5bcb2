// fmtpages -- the format settings pages' tables, loads, checks and applies.
// Every page works on a working copy: load copies the document's format
// fields into FormatTemplate and the table loads from it; store copies them
// again, stores the table into it, checks, and copies the format fields
// back (never the whole record: the document keeps its own blocks, buffers
// and cursor).
// Invariants:
//   (1) a refused store leaves the document unchanged;
//   (2) a document is refolded exactly when a field of the row breaking
//       changed (tab width, fold width, line-break rules), keeping the
//       cursor on its line.
#include "editor/commands/fmtpages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/bmac.h"
#include "editor/commands/formatset.h"
#include "editor/commands/mode.h"
#include "editor/commands/widepages.h"
#include "editor/commands/widepages2.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/geom.h"
#include "editor/store/hooks.h"
#include "editor/search/keyword.h"
#include "editor/resources/dlgids.h"
#include "lib/modid.h"
#include "lib/wstr.h"

// Drives the pages from tables that tie dialog controls to fields of one shared FormatTemplate.
// FormatPageLoad fills that record from the document, lets the table set the controls, adds what a
// table cannot express and then sets the enabled states. FormatPageStore refills the record, keeps
// a copy for comparison, reads the controls and, once the checks pass, does the work the page
// needs: new fonts, refolding, rescanning or repainting. Between load and store the user's input
// lives in the controls alone, so the shared record may serve another document meanwhile.
MODULE_ID("fmtpages", 2);

// While non-zero, the display page's store takes the font name and size from the dialog. Loading
// that page clears it, and so does a completed store, so a font choice is applied once.
int FormatPageFontChanged;

// Each row holds an address inside the single FormatTemplate, never inside a document. The tables
// can therefore be constant, but the record must be filled from the right document before a table
// is used.
#define V(field) (void *)&FormatTemplate.field
#include "editor/commands/bindrows.h"

// The line spacing row is a combo box whose entries are added by loadExtras.
static const DialogBinding DisplayTable[] = {
    CHECK(24000, showTabs, "タブ(コード 09) を >････ と表示"),
    CHECK(24001, showLineEnds, "改行(コード 0D 0A または 0A) を↓ と表示"),
    CHECK(24002, showFoldMarks, "行の折り返し位置を < と表示"),
    CHECK(24003, lineNumberWidth, "行番号をウィンドウの左端に表示"),
    CHECK(24004, showEofMark, "文書の最後の部分を [EOF] と表示"),
    CHECK(24017, showModified, "変更した行の左端にマークを表示"),
    CHECK(24016, showBelowEof, "文書の最後以降を ~ と表示"),
    CHECK(24010, showStatusLine, "カーソル位置・カーソル位置のコードなどをウィンドウの上部に表示"),
    CHECK(24020, showRuler, "カーソルのＸ位置を表示するスケールを表示"),
    CHECK(24011, showVScroll, "縦方向のスクロールバーをウィンドウの右端に表示"),
    CHECK(24012, showHScroll, "横方向のスクロールバーをウィンドウの下部に表示"),
    CHECK(24021, showPageBreaks, "行番号はページ内での行番号を表示"),
    NUMBER(24050, pageLines, 3, "１ページの行数"),
    {24023, V(lineSpacing), BIND_COMBO, "行と行の間の大きさを指定"},
    CHECK(24027, showWidthRule, "折り返し桁位置に罫線を表示"),
    CHECK(24028, showZenSpace, "全角スペースを □ と表示"),
    CHECK(24029, vertRules, "改行よりも右の部分に縦罫線を表示"),
    NUMBER(24051, vertColumns, 2, "縦罫線を何桁おきで表示するかの指定(2～80)"),
    NUMBER(24052, xDotSpace, 1, "文字間のスペース（ドット単位）"),
    PAGE(24024, "文書を表示するフォントおよび大きさを変更"),
    END,
};

// Radio rows that share a field form one group, each with the value it stands for: autoIndent has
// three, tabWidth and scrollByLines two each. The store later compares tabWidth and foldWidth to
// decide on refolding.
static const DialogBinding EditTable[] = {
    RADIO(24115, autoIndent, 0, "改行したときに、カーソルは次の行の先頭に移動"),
    RADIO(24113, autoIndent, 1, "改行したときに、行頭のスペース・タブを次の行の行頭に挿入"),
    RADIO(24114, autoIndent, 2, "改行したときに、行末に { があると１タブ多くインデント"),
    NUMBER(24150, foldWidth, 3, "画面上で次の行に折り返す大きさ(20～254)"),
    RADIO(24106, tabWidth, 4, "タブ(コード 09) をスペース４文字分とみなす"),
    RADIO(24107, tabWidth, 8, "タブ(コード 09) をスペース８文字分とみなす"),
    RADIO(24108, scrollByLines, 0, "行の数え方は、改行(コード 0D 0A または 0A)の数を数える"),
    RADIO(24109, scrollByLines, 1, "行の数え方は、折り返しも含め画面上で見える行数を数える"),
    CHECK(24118, freeCursor, "カーソルを改行の後ろにも移動できるようにする"),
    CHECK(24120, columnScroll, "ステータスラインの桁表示は画面上の位置で表示"),
    CHECK(24121, autoIndentZen, "全角スペースもオートインデントする"),
    CHECK(24122, freeCursorZen, "フリーカーソル時に改行よりも後ろでの入力は全角空白で埋める"),
    END,
};

// The values do not follow the order of the rows or control ids: 24317 stores 7 and 24316 stores
// 6. They are the numbers that command enabling tests in the document's language, such as 1 for C
// and 2 for assembler, so a row may move but its value must not change.
static const DialogBinding LanguageTable[] = {
    RADIO(24300, language, 0, "編集する文書は通常のテキスト・ドキュメント"),
    RADIO(24301, language, 1, "編集する文書はＣ言語のソース"),
    RADIO(24302, language, 2, "編集する文書はアセンブラのソース"),
    RADIO(24312, language, 3, "編集する文書はヘルプファイル"),
    RADIO(24313, language, 4, "編集する文書はマクロファイル"),
    RADIO(24314, language, 5, "編集する文書は NIFTY のログ"),
    RADIO(24317, language, 7, "編集する文書は PCVAN のログ"),
    RADIO(24316, language, 6, "編集する文書は INI ファイル"),
    RADIO(24318, language, 8, "編集する文書は Internetメール"),
    CHECK(24303, colorKeywords, "キーワードファイルで指定した単語を強調する"),
    CHECK(24304, colorStrings, "Ｃまたはアセンブラの文字列を強調する"),
    CHECK(24305, colorComments, "Ｃまたはアセンブラのコメントを強調する"),
    PAGE(24315, "強調するキーワードの格納されたファイル"),
    END,
};

// No row here names a field; the file names are filled in by loadExtras and read back by
// storeTexts.
static const DialogBinding HelpTable[] = {
    PAGE(24670, "ヘルプファイル１のファイル名(ドラッグ＆ドロップが可能)"),
    PAGE(24671, "ヘルプファイル２のファイル名(ドラッグ＆ドロップが可能)"),
    PAGE(24672, "ヘルプファイル３のファイル名(ドラッグ＆ドロップが可能)"),
    PAGE(24673, "ヘルプファイル４のファイル名(ドラッグ＆ドロップが可能)"),
    PAGE(24674, "ヘルプファイル５のファイル名(ドラッグ＆ドロップが可能)"),
    PAGE(IDC_FMT_FILEMAN, "ファイルマネージャを起動"),
    END,
};

static const DialogBinding SaveChangeTable[] = {
    CHECK(24700, queryChangeSave, "保存時にタブ←→スペースの変換、行末の削除を行う時は確認する"),
    RADIO(24701, tabToSpace, 0, "保存時に何も変換しない"),
    RADIO(24702, tabToSpace, 1, "保存時に行頭の半角スペースをタブに変換する"),
    RADIO(24703, tabToSpace, 2, "保存時にタブを半角スペースに変換する"),
    CHECK(24704, delLastSp, "保存時に行末の半角スペースを削除する"),
    CHECK(24705, delLastZsp, "保存時に行末の全角スペースを削除する"),
    CHECK(24706, delLastTab, "保存時に行末のタブを削除する"),
    CHECK(24707, noLoadNoChange, "メモリ上に読み込んでいない部分は変換しないで高速保存する"),
    END,
};

static const DialogBinding ImeTable[] = {
    RADIO(24800, openImeMode, 0, "文書を開くときにＩＭＥの状態を変更しない"),
    RADIO(24801, openImeMode, 1, "文書を開くときにＩＭＥ off"),
    RADIO(24802, openImeMode, 2, "文書を開くときにＩＭＥ on"),
    END,
};

// Only the two check boxes are bound to fields. The five texts need escaping, so loadCaptions and
// storeTexts carry them.
static const DialogBinding CaptionTable[] = {
    CHECK(24905, showCaptions, "行頭に見出し文字列のある行を強調表示"),
    CHECK(24915, ignoreSpCaption, "行頭の空白を無視して見出しの判定を行う"),
    PAGE(24900, "見出し文字列１"),
    PAGE(24901, "見出し文字列２"),
    PAGE(24902, "見出し文字列３"),
    PAGE(24903, "見出し文字列４"),
    PAGE(24904, "見出し文字列５"),
    END,
};

static const DialogBinding KinsokuTable[] = {
    CHECK(28900, topKinsoku, "行頭にあってはいけない文字を前の行の行末にぶら下げる"),
    NUMBER(28950, cntTopKinsoku, 1, "行頭禁則を行う文字数(1～3)"),
    CHECK(28903, bottomKinsoku, "行末にあってはいけない文字を次の行の行頭に追い出す"),
    NUMBER(28951, cntBottomKinsoku, 1, "行末禁則を行う文字数(1～3)"),
    CHECK(28906, returnKinsoku, "改行が行頭にこないようにする"),
    CHECK(28910, wordWrap, "英単語が２行にまたがらないようにする"),
    END,
};

// Element 0 switches the automatic lookup, and elements 1 to 5 each select one dictionary.
static const DialogBinding DictionaryTable[] = {
    CHECK(24200, useDictionary[0], "マウスカーソル位置の単語を元に自動辞書引きを行う"),
    CHECK(24201, useDictionary[1], "この辞書を使用する"),
    CHECK(24202, useDictionary[2], "この辞書を使用する"),
    CHECK(24203, useDictionary[3], "この辞書を使用する"),
    CHECK(24204, useDictionary[4], "この辞書を使用する"),
    CHECK(24205, useDictionary[5], "この辞書を使用する"),
    END,
};

static const DialogBinding SaveTable[] = {
    PAGE(24400, "保存または削除したい番号を選択してください"),
    PAGE(24402, "選択されている書式を削除"),
    PAGE(24404, "選択されている書式を読み込みます"),
    PAGE(24401, "設定した内容を、選択されている書式番号に保存"),
    END,
};
#include "editor/commands/bindrows_end.h"

// The position in this array is the page number, and Tables below must keep the same order; a page
// added to one needs its entry at the same place in the other.
const SettingsPage FormatPages[FORMAT_PAGES] = {
    {"P|表示", DLG_FMT_DISPLAY, "IDD_MODEDISPLAY"},
    {"E|編集", DLG_FMT_EDIT, "IDD_MODEEDIT"},
    {"T|テキスト", DLG_FMT_LANGUAGE, "IDD_MODELANGUAGE"},
    {"H|ヘルプ", DLG_FMT_HELP, "IDD_MODEHELP"},
    {"C|保存変換", DLG_FMT_SAVECHANGE, "IDD_MODESAVECHANGE"},
    {"I|ＩＭＥ", DLG_FMT_IME, "IDD_MODEIME"},
    {"M|見出し", DLG_FMT_CAPTION, "IDD_MODECAPTION"},
    {"K|禁則処理", DLG_FMT_KINSOKU, "IDD_MODEKINSOKU"},
    {"Z|辞書", DLG_FMT_DICTIONARY, "IDD_MODEDICTIONARY"},
    {"S|設定の保存", DLG_FORMAT_SAVE_PAGE, "IDD_MODEMODESAVE"},
};

static const DialogBinding *const Tables[FORMAT_PAGES] = {
    DisplayTable, EditTable,    LanguageTable, HelpTable,       SaveChangeTable,
    ImeTable,     CaptionTable, KinsokuTable,  DictionaryTable, SaveTable,
};

// The position of a choice is the value kept in lineSpacing: 3 means three dots, 6 means a fifth
// of the font. Reordering the list would change the meaning of stored settings.
static const char *const InterLineChoices[] = {
    "0 ドット", "1 ドット", "2 ドット", "3 ドット", "4 ドット",
    "5 ドット", "1/5 ﾌｫﾝﾄ", "1/4 ﾌｫﾝﾄ", "1/3 ﾌｫﾝﾄ", "1/2 ﾌｫﾝﾄ",
};

// The match is exact. A null or unknown name gives -1, for which FormatPageTable returns null, so
// load and store then return 0.
int FormatPageOfName(const char *name) {
  if (!name) return -1;
  for (int i = 0; i < FORMAT_PAGES; i++)
    if (!std::strcmp(FormatPages[i].name, name)) return i;
  return -1;
}

const DialogBinding *FormatPageTable(int page) {
  return page >= 0 && page < FORMAT_PAGES ? Tables[page] : nullptr;
}

static bool checked(const DialogControls *c, int id) { return c->checked(c->dialog, id) != 0; }
static void enable(const DialogControls *c, int id, bool on) { c->enable(c->dialog, id, on); }

// Works from the state of the controls and not from FormatTemplate, so it can run again after a
// click, before anything is stored. FormatPageLoad calls it last, when the boxes it reads have
// been set.
void FormatPageEnable(int page, const DialogControls *c) {
  switch (page) {
    case FMT_PAGE_DISPLAY:
      enable(c, IDC_FMTP_PAGELINE, checked(c, IDC_FMTP_PAGE));
      enable(c, IDC_FMTP_VERTKETA, checked(c, IDC_FMTP_VERTRULE));
      break;
    case FMT_PAGE_EDIT:
      // The full-width space option matters only when some form of auto indent is chosen.
      enable(c, IDC_FMTE_INDENTZEN, !checked(c, IDC_FMTE_INDENT0));
      enable(c, IDC_FMTE_COLUMNSCR, checked(c, IDC_FMTE_LINES));
      break;
    case FMT_PAGE_LANGUAGE: {
      // For C or assembler all four controls below are on. A macro file keeps keywords, strings
      // and comments but loses the list of keyword files; help and INI files lose all four, and
      // the other kinds keep only the keyword box and the list.
      bool code = checked(c, IDC_FMTT_C) || checked(c, IDC_FMTT_ASM);
      bool macro = checked(c, IDC_FMTT_MACRO);
      bool none = checked(c, IDC_FMTT_HELP) || checked(c, IDC_FMTT_INI);
      enable(c, IDC_FMTT_KEYWORD, !none);
      enable(c, IDC_FMTT_KEYFILES, !none && !macro);
      enable(c, IDC_FMTT_STRING, code || macro);
      enable(c, IDC_FMTT_COMMENT, code || macro);
      // The macro-file kind exists only with the macro library.
      if (c->show) c->show(c->dialog, IDC_FMTT_MACRO, MacrosEnabled != 0);
      // The show callback is optional, so the button is also disabled for dialogs that lack it.
      enable(c, IDC_FMTT_MACRO, MacrosEnabled != 0);
      break;
    }
    case FMT_PAGE_KINSOKU:
      enable(c, IDC_FMTK_TOPCOUNT, checked(c, IDC_FMTK_TOP));
      enable(c, IDC_FMTK_BOTTOMCOUNT, checked(c, IDC_FMTK_BOTTOM));
      break;
    case FMT_PAGE_DICTIONARY: {
      // Without the dictionary library all are off; with it a dictionary's
      // box is on only while its file is named.
      bool library = WidePage2Hook.dicAvailable() != 0;
      enable(c, IDC_FMTZ_USE, library);
      for (int k = 0; k < MODE_DICTIONARIES; k++)
        enable(c, IDC_FMTZ_DIC1 + k, library && DicFile[k][0] != 0);
      break;
    }
  }
}

void FormatPageClick(int page, const DialogControls *c, int id, int focused) {
  if (id == IDC_FMT_FILEMAN && (page == FMT_PAGE_LANGUAGE || page == FMT_PAGE_HELP)) {
    WidePageHook.fileManager();
    return;
  }
  if (id != IDC_FMTH_OPENHELP || page != FMT_PAGE_HELP) return;
  // Opens the help file whose field has the focus, or the first one when the focus is elsewhere.
  int field = focused >= IDC_FMTH_FILE1 && focused <= IDC_FMTH_FILE5 ? focused : IDC_FMTH_FILE1;
  char file[FORMAT_HELP_SIZE];
  // The name comes from the control, so one just typed can be opened before it is stored. An empty
  // field does nothing.
  c->text(c->dialog, field, file, (int)sizeof file);
  if (file[0]) WidePageHook.openHelp((WindowRef)c->dialog, file);
}

// ---- loading ---------------------------------------------------------------------------

static void loadCaptions(Document *doc, const DialogControls *c) {
  for (int k = 0; k < DOC_CAPTIONS; k++) {
    // Sized for two characters per stored one, plus the ',' and the terminator.
    char shown[2 * DOC_CAPTION_SIZE + 2];
    // A null slot is escaped as an empty text. The result still ends in ',', so the strlen - 1
    // below cannot go below zero.
    EscapeCaption(doc->captions[k] ? doc->captions[k] : "", shown);
    shown[std::strlen(shown) - 1] = 0;  // the stored form's ','
    c->setText(c->dialog, IDC_FMTM_TEXT1 + k, shown, CAPTION_EDIT_MAX);
  }
}

void FormatPageShowKinsokuChars(const DialogControls *c) {
  char text[KINSOKU_TEXT_SIZE + 32];
  // The 32 extra bytes of the buffer hold the heading; snprintf cuts a longer text instead of
  // overrunning it.
  std::snprintf(text, sizeof text, "行頭禁則文字:%s", TopKinsokuText);
  c->setText(c->dialog, IDC_FMTK_TOPCHARS, text, 0);
  std::snprintf(text, sizeof text, "行末禁則文字:%s", BottomKinsokuText);
  c->setText(c->dialog, IDC_FMTK_BOTTOMCHARS, text, 0);
}

static void loadExtras(int page, Document *doc, const DialogControls *c) {
  char text[KINSOKU_TEXT_SIZE + 32];
  switch (page) {
    case FMT_PAGE_DISPLAY:
      for (const char *choice : InterLineChoices) c->addItem(c->dialog, IDC_FMTP_INTERLINE, choice);
      // Set after the entries exist, because an index cannot select from an empty list.
      c->setSelection(c->dialog, IDC_FMTP_INTERLINE, FormatTemplate.lineSpacing);
      c->setText(c->dialog, IDC_FMTP_FONTNAME, doc->fontName ? doc->fontName : "", 0);
      std::snprintf(text, sizeof text, "%u", (unsigned)doc->fontSize);
      c->setText(c->dialog, IDC_FMTP_FONTSIZE, text, 0);
      c->addSpin(c->dialog, IDC_FMTP_VERTKETA, 2, 80);
      c->addSpin(c->dialog, IDC_FMTP_XDOTSPACE, 0, 9);
      break;
    case FMT_PAGE_LANGUAGE: {
      const char *files[] = {KeyWordFile, KeyWordFile2, KeyWordFile3};
      // The list shows numbers from 1 while keywordSet counts from 0: a stored 1 selects the entry
      // that begins with "2:".
      for (int k = 0; k < 3; k++) {
        std::snprintf(text, sizeof text, "%d:%s", k + 1, files[k]);
        c->addItem(c->dialog, IDC_FMTT_KEYFILES, text);
      }
      c->setSelection(c->dialog, IDC_FMTT_KEYFILES, FormatTemplate.keywordSet);
      break;
    }
    case FMT_PAGE_HELP:
      // A missing buffer is shown as an empty field, though storeTexts will not keep text typed
      // there.
      for (int k = 0; k < DOC_HELP_FILES; k++)
        c->setText(c->dialog, IDC_FMTH_FILE1 + k, doc->helpFiles[k] ? doc->helpFiles[k] : "",
                   FORMAT_HELP_SIZE - 1);
      break;
    case FMT_PAGE_CAPTION:
      loadCaptions(doc, c);
      break;
    case FMT_PAGE_DICTIONARY:
      for (int k = 0; k < MODE_DICTIONARIES; k++) {
        std::snprintf(text, sizeof text, "(&%d)%s", k + 1, DicFile[k]);
        c->setText(c->dialog, IDC_FMTZ_DIC1 + k, text, 0);
      }
      break;
    case FMT_PAGE_KINSOKU:
      FormatPageShowKinsokuChars(c);
      c->addSpin(c->dialog, IDC_FMTK_TOPCOUNT, 1, 3);
      c->addSpin(c->dialog, IDC_FMTK_BOTTOMCOUNT, 1, 3);
      break;
  }
}

// Reads the document without changing its format fields. The order matters: the record is filled
// before the table reads it, and the enabled states come last because they depend on the boxes.
// Returns 0 for a null document or an unknown page, before touching the dialog.
int FormatPageLoad(int page, Document *doc, const DialogControls *c) {
  const DialogBinding *table = FormatPageTable(page);
  if (!doc || !table) return 0;
  CopyFormatFields(&FormatTemplate, doc);
  if (page == FMT_PAGE_DISPLAY) FormatPageFontChanged = 0;
  FormatLoadItems(table, c);
  loadExtras(page, doc, c);
  FormatPageEnable(page, c);
  return 1;
}

// ---- storing ---------------------------------------------------------------------------

static int refuse(BindingRefusal *why, uint32_t id, const char *text) {
  if (why) {
    why->id = id;
    std::snprintf(why->text, sizeof why->text, "%s", text);
  }
  return 0;
}

// The checks of the pages beyond the ranges of the format keys.
static int pageCheck(int page, BindingRefusal *why) {
  if (page == FMT_PAGE_KINSOKU) {
    // A count of 0 is refused even when its check box is off. Only FormatTemplate has been altered
    // by then, so the document keeps its old values.
    if (FormatTemplate.cntTopKinsoku < 1)
      return refuse(why, IDC_FMTK_TOPCOUNT, "1～3 の数値を入力してください");
    if (FormatTemplate.cntBottomKinsoku < 1)
      return refuse(why, IDC_FMTK_BOTTOMCOUNT, "1～3 の数値を入力してください");
  }
  return 1;
}

static void refold(Document *doc) {
  // The cursor's line must be saved while the old row breaks still hold. The new fields then go
  // in, the rows are rebuilt from them, and the cursor is put back in the new layout; any other
  // order would mix old rows with new widths.
  SaveCursorLine(doc);
  CopyFormatFields(doc, &FormatTemplate);
  RefoldDocument(doc);
  RestoreCursorLine(doc);
}

static void storeTexts(int page, Document *doc, const DialogControls *c, bool *changed) {
  if (page == FMT_PAGE_HELP) {
    for (int k = 0; k < DOC_HELP_FILES; k++) {
      // A slot without a buffer is skipped, since nothing is allocated here.
      if (!doc->helpFiles[k]) continue;
      char buf[FORMAT_HELP_SIZE];
      c->text(c->dialog, IDC_FMTH_FILE1 + k, buf, (int)sizeof buf);
      SjisTruncate(buf, FORMAT_HELP_SIZE - 1);
      std::memcpy(doc->helpFiles[k], buf, std::strlen(buf) + 1);
    }
  } else if (page == FMT_PAGE_CAPTION) {
    for (int k = 0; k < DOC_CAPTIONS; k++) {
      if (!doc->captions[k]) continue;
      // The control holds the escaped form, which can be longer than the stored one. It is
      // unescaped first and cut to DOC_CAPTION_SIZE - 1 afterwards, so the limit applies to the
      // real text and the copy below fits with its terminator.
      char buf[2 * DOC_CAPTION_SIZE + 2];
      c->text(c->dialog, IDC_FMTM_TEXT1 + k, buf, (int)sizeof buf);
      UnescapeCaption(buf);
      SjisTruncate(buf, DOC_CAPTION_SIZE - 1);
      // Comparing first keeps an untouched page from invalidating the list and repainting.
      if (std::strcmp(buf, doc->captions[k])) {
        std::memcpy(doc->captions[k], buf, std::strlen(buf) + 1);
        *changed = true;
      }
    }
  }
}

int FormatPageStore(int page, Document *doc, const DialogControls *c, BindingRefusal *why) {
  const DialogBinding *table = FormatPageTable(page);
  if (!doc || !table) return 0;
  // Returns before any copying, so neither the record nor the document is touched.
  if (page == FMT_PAGE_SAVE) return 1;  // the save page stores through its buttons
  // Filled again rather than kept from the load, since another page or document may have used the
  // record in between. Fields that this page does not show thus keep the document's current
  // values.
  CopyFormatFields(&FormatTemplate, doc);
  // Must be taken before the controls are read: every later test for a change compares against it.
  const Document before = FormatTemplate;
  // All refusals happen here, before the first write to doc.
  if (!FormatStoreItems(table, c, why) || !pageCheck(page, why)) return 0;
  if (page == FMT_PAGE_LANGUAGE) {
    int sel = c->selection(c->dialog, IDC_FMTT_KEYFILES);
    // Any other result, such as -1 for no selection, keeps the current keyword set.
    if (sel >= 0 && sel <= 2) FormatTemplate.keywordSet = (uint8_t)sel;
  }
  Document &t = FormatTemplate;
  bool repaint = false;
  switch (page) {
    case FMT_PAGE_DISPLAY: {
      // The field is a width in cells but is shown as a check box, so any non-zero value becomes
      // the fixed width and zero hides the numbers.
      t.lineNumberWidth = t.lineNumberWidth ? FORMAT_LINE_NUMBER_CELLS : 0;
      // Dot spacing and line spacing also call for setting the view's font again, even when the
      // font itself is the same.
      bool font = FormatPageFontChanged || t.xDotSpace != before.xDotSpace ||
                  t.lineSpacing != before.lineSpacing;
      CopyFormatFields(doc, &t);
      // Runs after the format fields are copied, so the copy cannot put an older font back.
      // Without a name buffer the size is left alone too.
      if (FormatPageFontChanged && doc->fontName) {
        char face[DOC_FONT_NAME_SIZE], size[8];
        c->text(c->dialog, IDC_FMTP_FONTNAME, face, (int)sizeof face);
        c->text(c->dialog, IDC_FMTP_FONTSIZE, size, (int)sizeof size);
        int height = std::atoi(size);
        if (face[0]) std::memcpy(doc->fontName, face, std::strlen(face) + 1);
        // A size of 12 is stored; 9, 100 or text that is no number, which atoi reads as 0, leaves
        // the old size.
        if (height >= 10 && height <= 99) doc->fontSize = (uint8_t)height;
      }
      FormatPageFontChanged = 0;
      StoreHook.computeBandHeight(doc);
      if (font) FormatHook.viewFontSet(doc);
      FormatHook.recalcWindowSize(doc);
      // Compared with the old values so that the scroll ranges are set only when a bar was
      // switched.
      if (t.showVScroll != before.showVScroll || t.showHScroll != before.showHScroll) {
        SetScrollRanges(doc);  // a scroll bar switched on or off shows or goes at once
        UpdateScrollPos(doc);
      }
      repaint = true;
      break;
    }
    case FMT_PAGE_EDIT:
    case FMT_PAGE_KINSOKU: {
      // Both pages edit fields that decide where rows break, so they share this test. Changing
      // tabWidth from 4 to 8 refolds; changing only freeCursor just copies the fields. A new field
      // that affects row breaking must be added here, or the rows would stay as they were.
      bool fold = t.tabWidth != before.tabWidth || t.foldWidth != before.foldWidth ||
                  t.topKinsoku != before.topKinsoku || t.cntTopKinsoku != before.cntTopKinsoku ||
                  t.bottomKinsoku != before.bottomKinsoku ||
                  t.cntBottomKinsoku != before.cntBottomKinsoku ||
                  t.returnKinsoku != before.returnKinsoku || t.wordWrap != before.wordWrap;
      if (fold)
        refold(doc);
      else
        CopyFormatFields(doc, &t);
      // The last two fields change how lines or columns are counted on screen but not where rows
      // break, so a repaint is enough.
      repaint = fold || t.scrollByLines != before.scrollByLines ||
                t.columnScroll != before.columnScroll;
      break;
    }
    case FMT_PAGE_LANGUAGE:
      repaint = t.language != before.language || t.colorKeywords != before.colorKeywords ||
                t.colorStrings != before.colorStrings ||
                t.colorComments != before.colorComments || t.keywordSet != before.keywordSet;
      CopyFormatFields(doc, &t);
      // Follows the copy so that the scan sees the new language, and runs even when nothing
      // changed.
      FormatHook.rescanCommentState(doc);
      break;
    case FMT_PAGE_SAVECHANGE:
      // Set when a conversion is newly switched on or the tab conversion changes kind, as from 0
      // to 2 or from 1 to 2. Cleared below only when all four are off; otherwise, as when 2 stays
      // 2, the flag keeps its value.
      if ((t.tabToSpace && t.tabToSpace != before.tabToSpace) || (t.delLastSp && !before.delLastSp) ||
          (t.delLastZsp && !before.delLastZsp) || (t.delLastTab && !before.delLastTab))
        doc->saveConverts = 1;
      if (!t.tabToSpace && !t.delLastSp && !t.delLastZsp && !t.delLastTab) doc->saveConverts = 0;
      CopyFormatFields(doc, &t);
      break;
    case FMT_PAGE_CAPTION: {
      bool changed = false;
      storeTexts(page, doc, c, &changed);
      // Lists are dropped only when a caption text really differs; the two check boxes cause just
      // a repaint.
      if (changed) FormatHook.listInvalidate();
      repaint = changed || t.showCaptions != before.showCaptions ||
                t.ignoreSpCaption != before.ignoreSpCaption;
      CopyFormatFields(doc, &t);
      break;
    }
    // Serves the help, IME and dictionary pages. storeTexts acts only for help here, and changed
    // is not used because none of these pages needs a repaint.
    default: {
      bool changed = false;
      storeTexts(page, doc, c, &changed);
      CopyFormatFields(doc, &t);
      break;
    }
  }
  // Done once, after the new fields are in the document, so the window is drawn from them.
  if (repaint) InvalidateDoc(doc);
  return 1;
}
