// widepages -- the editor-wide settings pages 0..6 of the list: their
// binding tables and what each page loads, stores and applies besides them
// (templates in editor/resources/modeall.rc).  Row 7 is the colour page,
// which runs its own procedure.
#include "editor/commands/widepages.h"

#include "editor/commands/setdlg.h"
#include "lib/modid.h"

MODULE_ID("widepages", 1);

HOST_RECORD_DEFINE(WidePageHooks, WidePageHook, WIDE_PAGE_HOOK_ROWS)

const WidePageOps WidePageRowsFirst[WIDE_PAGES_FIRST] = {
    {},  // "P|表示" 230
    {},  // "L|ツールバー" 288
    {},  // "E|編集" 231
    {},  // "M|マウス" 239
    {},  // "O|開く" 232
    {},  // "B|バックアップ" 234
    {},  // "H|ヘルプ" 236
    {},  // "C|色" 237: the colour page's own procedure
};
