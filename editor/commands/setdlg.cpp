// setdlg -- the page tables of the settings dialogs, the lookup of a page by
// its "IDD_" name, and the common load, store and click of the editor-wide
// pages (their own parts are in widepages.cpp and widepages2.cpp).
// Invariants:
//   (1) a refused store of an editor-wide page leaves every variable of its
//       table as it was before the store began.
#include "editor/commands/setdlg.h"

#include <cstring>

#include "editor/commands/widepages.h"
#include "editor/resources/dlgids.h"
#include "lib/modid.h"

MODULE_ID("setdlg", 3);

HOST_RECORD_DEFINE(SettingsDialogHooks, SettingsHook, SETTINGS_DIALOG_HOOK_ROWS)

const SettingsPage EditorWidePages[EDITOR_WIDE_PAGES] = {
    {"P|表示", DLG_MODEALL_DISPLAY, "IDD_MODEALLSETDISPLAY"},
    {"L|ツールバー", DLG_MODEALL_TOOLBAR, "IDD_MODEALLTOOLBAR"},
    {"E|編集", DLG_MODEALL_EDIT, "IDD_MODEALLSETEDIT"},
    {"M|マウス", DLG_MODEALL_MOUSE, "IDD_MODEALLMOUSE"},
    {"O|開く", DLG_MODEALL_OPEN, "IDD_MODEALLSETOPEN"},
    {"B|バックアップ", DLG_MODEALL_BACKUP, "IDD_MODEALLBACKUP"},
    {"H|ヘルプ", DLG_MODEALL_HELP, "IDD_MODEALLHELP"},
    {"C|色", DLG_COLOR_PAGE, "IDD_MODEALLCOLOR"},
    {"D|開発/ｷｰﾜｰﾄﾞ", DLG_MODEALL_DEV, "IDD_MODEALLDEV"},
    {"T|短縮入力", DLG_MODEALL_SHORT, "IDD_MODEALLSHORT"},
    {"Z|辞書", DLG_MODEALL_DICTIONARY, "IDD_MODEALLDICTIONARY"},
    {"I|IME/ｱｲｺﾝ", DLG_MODEALL_IME, "IDD_MODEALLIME"},
    {"R|マクロ", DLG_MODEALL_MACRO, "IDD_MODEALLMACRO"},
    {"N|次回起動時", DLG_MODEALL_MISC, "IDD_MODEALLMISC"},
    {"Y|システム", DLG_MODEALL_SYSTEM, "IDD_MODEALLSYSTEM"},
    {"S|設定保存情報", DLG_MODEALL_PROFILE, "IDD_MODEALLPROFILE"},
};

int WidePageFocusedId;

const WidePageOps *WidePageOpsOf(int page) {
  if (page < 0 || page >= EDITOR_WIDE_PAGES) return nullptr;
  return page < WIDE_PAGES_FIRST ? &WidePageRowsFirst[page]
                                 : &WidePageRowsSecond[page - WIDE_PAGES_FIRST];
}

int WidePageHasTable(int page) {
  const WidePageOps *ops = WidePageOpsOf(page);
  return ops && ops->table;
}

void WidePageLoad(int page, const DialogControls *c) {
  const WidePageOps *ops = WidePageOpsOf(page);
  if (!ops || !ops->table) return;
  DlgLoadItems(ops->table, c, 1);
  if (ops->load) ops->load(c);
  if (ops->enable) ops->enable(c);
}

// The variables of a table as they were before a store, for a refusal.
enum { SNAPSHOT_SIZE = 8192 };
static unsigned char Snapshot[SNAPSHOT_SIZE];

static int rowSize(const DialogBinding *r) {
  return BindIsText(r->kind) ? (int)(r->kind & 0x7FFF) : (int)sizeof(int32_t);
}

// Copies the table's variables into (save) or out of the snapshot: 1, or 0
// when they do not fit (nothing can be restored then).
static int snapshot(const DialogBinding *t, bool save) {
  int at = 0;
  for (const DialogBinding *r = t; r->id; r++) {
    if (!r->var) continue;
    int n = rowSize(r);
    if (n <= 0 || at + n > SNAPSHOT_SIZE) return 0;
    if (save)
      std::memcpy(Snapshot + at, r->var, (size_t)n);
    else
      std::memcpy(r->var, Snapshot + at, (size_t)n);
    at += n;
  }
  return 1;
}

int WidePageStore(int page, const DialogControls *c, BindingRefusal *why) {
  const WidePageOps *ops = WidePageOpsOf(page);
  if (!ops || !ops->table) return 1;
  int saved = snapshot(ops->table, true);
  int ok = ops->store ? ops->store(c, why) : DlgStoreItems(ops->table, c, why);
  if (!ok && saved) snapshot(ops->table, false);
  return ok;
}

void WidePageClick(int page, const DialogControls *c, int id) {
  const WidePageOps *ops = WidePageOpsOf(page);
  if (!ops || !ops->table) return;
  if (ops->click) ops->click(c, id);
  if (ops->enable) ops->enable(c);
}

const char *WidePageHelp(int page, int id) {
  if (page == WIDE_PAGE_COLOR) return BindingHelp(WideColorHelp, (uint32_t)id);
  const WidePageOps *ops = WidePageOpsOf(page);
  return ops && ops->table ? BindingHelp(ops->table, (uint32_t)id) : "";
}

int SettingsPageOfName(const char *name, int *kind, int *page) {
  int p = FormatPageOfName(name);
  if (p >= 0) {
    *kind = SETTINGS_FORMAT;
    *page = p;
    return 1;
  }
  for (int i = 0; name && i < EDITOR_WIDE_PAGES; i++)
    if (!std::strcmp(EditorWidePages[i].name, name)) {
      *kind = SETTINGS_EDITOR_WIDE;
      *page = i;
      return 1;
    }
  return 0;
}
