// widepages2 -- the editor-wide settings pages 8..15 of the list: their
// binding tables and what each page loads, stores and applies besides them
// (templates in editor/resources/modeall2.rc).
#include "editor/commands/setdlg.h"
#include "lib/modid.h"

MODULE_ID("widepages2", 1);

// In list order; a row without a table is a page not built yet.
const WidePageOps WidePageRowsSecond[EDITOR_WIDE_PAGES - WIDE_PAGES_FIRST] = {
    {},  // "D|開発/ｷｰﾜｰﾄﾞ" 238
    {},  // "T|短縮入力" 251
    {},  // "Z|辞書" 253
    {},  // "I|IME/ｱｲｺﾝ" 252
    {},  // "R|マクロ" 287
    {},  // "N|次回起動時" 233
    {},  // "Y|システム" 286
    {},  // "S|設定保存情報" 291
};
