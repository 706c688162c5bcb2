// keydlg -- the key-definition dialogs and the two listings: KeySet runs the
// key definition dialog (281) over editing copies of the key tables, with a
// binding's function (282) and keys (283); ListKey shows every binding (225)
// and ListEdit every command (260), each able to write its list to a text
// file in the program directory.  The work behind the buttons (copies, list
// lines, the Key writer) is keydef's; these procedures only move it between
// the controls.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "editor/commands/bmac.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/fkeys.h"
#include "editor/commands/keydef.h"
#include "editor/commands/keyset.h"
#include "editor/commands/win32/menuwin.h"
#include "editor/resources/dlgids.h"
#include "editor/store/dlghelp.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/sub.h"
#include "editor/view/medit.h"
#include "editor/view/win32/fnchoice.h"
#include "editor/view/win32/view.h"
#include "lib/ask.h"
#include "lib/modid.h"

// The dialog procedures keep their working data in file-level variables (KeysEditing, Fn, Set,
// Func) that are set or filled around each modal call. In the key definition dialog one
// KeyEditState travels from a table row through the function and keys dialogs; each of them edits
// a local copy and assigns it back only when OK is accepted, so a cancel at any level drops just
// that level's work. KeyEditStore then puts the state into the editing tables and the list is
// refilled. KeySetCommand brackets all this with begin and commit or discard. ListEdit instead
// returns its choice as the dialog result and acts on it after the dialog has closed.
MODULE_ID("keydlg", 2);

enum {
  FUNC_TYPE_BASE = 4000,  // ListEdit's result for "type the name": row + this
  KEYSET_BOUND_MAX = 88,  // bytes of the keys shown for a command in 282
  FUNCLIST_KEYS_MAX = 128,
};

static const char KeyListFile[] = "BVWKEY.TXT";
static const char FuncListFile[] = "BVWFUNC.TXT";

// Dialogs are owned by the active document window; the frame stands in when no document is open.
static HWND ownerWindow() {
  WindowRef w = Host.activeDocWindow();
  return w ? (HWND)w : FrameWindow;
}

static void statusText(HWND d, const char *text) { SetDlgItemTextA(d, IDC_DLG_STATUS, text); }

// Callers compare the answer with ANSWER_YES, so every other result counts as a refusal. The
// format may hold at most one %s, and needs arg when it does.
static int ask(HWND owner, const char *title, const char *format, const char *arg = nullptr) {
  return MessageBoxPrintfOwner((WindowRef)owner, title, ASK_YESNO | ASK_ICONQUESTION, format, arg);
}

static void tell(HWND owner, const char *title, const char *format, const char *arg = nullptr) {
  MessageBoxPrintfOwner((WindowRef)owner, title, ASK_OK | ASK_ICONINFORMATION, format, arg);
}

// The path of a listing file in the program directory.
static void programFile(const char *name, char *out, int size) {
  // snprintf cuts an overlong path instead of overrunning out, and size must count the terminating
  // zero.
  std::snprintf(out, size, "%s/%s", ProgramDirectory, name);
}

// Writes a listing; the message box when the file cannot be made.
static void writeListing(HWND d, ListingText *t, const char *name, const char *title) {
  // The 16 bytes beyond WPATH_BUF take the slash and the file name: "/BVWFUNC.TXT", the longer of
  // the two, needs 12 and the terminator makes 13.
  char path[WPATH_BUF + 16];
  programFile(name, path, sizeof path);
  if (!ListingWrite(t, path)) tell(d, title, "一覧ファイル %s を作成できませんでした", path);
}

// ---- 283: the keys of a binding ----------------------------------------------------

static KeyEditState *KeysEditing;  // the state 283 works on

// The same three modifier bits appear twice, once for a character key (special 0) and once for a
// special key (special 1). The loops compare this field with the current mode, so the mode must be
// exactly 0 or 1 and not just nonzero.
static const struct { int id; uint16_t bit; int special; } ModifierBoxes[] = {
    {IDC_KEYKEYS_CCTRL, KEY_CTRL, 0},  {IDC_KEYKEYS_CSHIFT, KEY_SHIFT, 0},
    {IDC_KEYKEYS_CMENU, KEY_ALT, 0},   {IDC_KEYKEYS_KCTRL, KEY_CTRL, 1},
    {IDC_KEYKEYS_KSHIFT, KEY_SHIFT, 1}, {IDC_KEYKEYS_KMENU, KEY_ALT, 1},
};

// Opens the controls of the checked mode and greys those of the other one. It reads the radio
// buttons, so it must run after they are set.
static void keysModeEnable(HWND d) {
  int special = IsDlgButtonChecked(d, IDC_KEYKEYS_SPECIAL) == BST_CHECKED;
  for (const auto &b : ModifierBoxes) EnableWindow(GetDlgItem(d, b.id), b.special == special);
  EnableWindow(GetDlgItem(d, IDC_KEYKEYS_TEXT), !special);
  EnableWindow(GetDlgItem(d, IDC_KEYKEYS_LIST), special);
  EnableWindow(GetDlgItem(d, IDC_KEYKEYS_LABEL), special);
}

static void keysInit(HWND d) {
  KeyEditState *s = KeysEditing;
  InitDialogTitle((WindowRef)d);
  if (s->row < 0) SetWindowTextA(d, "キー定義変更（キー追加）");
  HWND list = GetDlgItem(d, IDC_KEYKEYS_LIST);
  // A list position is used as the choice index: keysRead hands the selected position straight to
  // KeyChoiceCode. The list box therefore has to keep the order of insertion and must not sort.
  for (int i = 0; i < KEY_CHOICE_COUNT; i++) {
    char name[64];
    KeyChoiceName(i, name, sizeof name);
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)name);
  }
  // A third of the client width for each column makes three columns fill the list.
  RECT r;
  GetClientRect(list, &r);
  SendMessageA(list, LB_SETCOLUMNWIDTH, (WPARAM)((r.right - r.left) / 3), 0);
  // A key sequence is at most two characters, which keysRead stores as first and second.
  SendDlgItemMessageA(d, IDC_KEYKEYS_TEXT, EM_LIMITTEXT, 2, 0);
  SendDlgItemMessageA(d, IDC_KEYKEYS_LABEL, EM_LIMITTEXT, KEYDEF_LABEL_MAX, 0);
  int special = !s->sequence;
  CheckRadioButton(d, IDC_KEYKEYS_CHARS, IDC_KEYKEYS_SPECIAL,
                   special ? IDC_KEYKEYS_SPECIAL : IDC_KEYKEYS_CHARS);
  // A special key carries its modifiers inside code, while a character sequence keeps them apart
  // in mods. Only the boxes of the current mode are checked from them; the other group starts
  // clear.
  uint16_t mods = special ? (uint16_t)(s->code & KEY_MODIFIERS) : s->mods;
  for (const auto &b : ModifierBoxes)
    CheckDlgButton(d, b.id, b.special == special && (mods & b.bit) ? BST_CHECKED : BST_UNCHECKED);
  if (s->sequence) {
    char text[3] = {(char)s->first, (char)s->second, 0};
    SetDlgItemTextA(d, IDC_KEYKEYS_TEXT, text);
  }
  // A binding being added gets no preselected key, so pressing OK without picking one leaves code
  // 0 in keysRead.
  if (special && s->row >= 0) SendMessageA(list, LB_SETCURSEL, (WPARAM)KeyChoiceIndex(s->code), 0);
  SetDlgItemTextA(d, IDC_KEYKEYS_LABEL, s->label);
  keysModeEnable(d);
}

// Only a to z change, for instance 'a' (97) to 'A' (65). Other bytes pass through as unsigned
// values, independent of the locale.
static uint8_t upperAscii(char c) { return (uint8_t)(c >= 'a' && c <= 'z' ? c - 32 : c); }

// The keys the controls give, in a copy of the state.
static void keysRead(HWND d, KeyEditState *s) {
  int special = IsDlgButtonChecked(d, IDC_KEYKEYS_SPECIAL) == BST_CHECKED;
  uint16_t mods = 0;
  // Boxes of the other mode are skipped even if still checked, because greying a box does not
  // clear it.
  for (const auto &b : ModifierBoxes)
    if (b.special == special && IsDlgButtonChecked(d, b.id) == BST_CHECKED) mods |= b.bit;
  s->sequence = !special;
  if (special) {
    LRESULT i = SendDlgItemMessageA(d, IDC_KEYKEYS_LIST, LB_GETCURSEL, 0, 0);
    // With nothing selected LB_GETCURSEL gives LB_ERR, which is negative, and code becomes 0. The
    // modifiers are added only to a nonzero code, so 0 keeps meaning that no key is chosen.
    uint16_t code = i >= 0 ? KeyChoiceCode((int)i) : 0;
    s->code = code ? (uint16_t)(code | mods) : 0;
    GetDlgItemTextA(d, IDC_KEYKEYS_LABEL, s->label, KEYDEF_LABEL_MAX + 1);
  } else {
    // The initializer zeroes the buffer, so text[1] is defined even for an empty field.
    char text[4] = "";
    GetDlgItemTextA(d, IDC_KEYKEYS_TEXT, text, sizeof text);
    s->first = upperAscii(text[0]);
    // "ab" gives 'A' and 'B', "a" gives 'A' and 0, and an empty field gives 0 and 0.
    s->second = text[0] ? upperAscii(text[1]) : 0;
    s->mods = mods;
    // A label goes only with a special key; switching a binding to characters drops the old one.
    s->label[0] = 0;
  }
}

// Reads the controls into a copy, so a rejected key or a declined question leaves the caller's
// state as it was and the dialog open.
static void keysOk(HWND d) {
  KeyEditState s = *KeysEditing;
  keysRead(d, &s);
  if (!KeyEditKeyValid(&s)) {
    tell(d, "キー定義の設定",
         "無効なキー操作か、またはキーが選択されていません\n設定し直してください。");
    return;
  }
  // A result of 0 or more means the keys are already in use. That is only a warning, and the user
  // may go on.
  if (KeyEditSameKeys(&s) >= 0 &&
      ask(d, "キー定義の設定", "同じキー操作がすでに設定されています\nかまわずに設定しますか？") !=
          ANSWER_YES)
    return;
  // Set on each accepted OK, even when the same keys were entered again. fnShowKeys uses it to
  // choose between the new keys and the text for no change.
  s.keyChanged = 1;
  *KeysEditing = s;
  EndDialog(d, 1);
}

// Returns null for controls without a hint, and the caller then leaves the status line as it is.
static const char *keysHelpText(int id) {
  switch (id) {
    case IDC_KEYKEYS_CHARS: return "CTRL A や MENU Z など英数字キーに割り当てます";
    case IDC_KEYKEYS_SPECIAL: return "F1, Tab, → などの特殊キーに割り当てます";
    case IDC_KEYKEYS_TEXT:
      return "１文字目は英数字と @ ^ [ \\ ] _  ２文字目はその他の記号も使用できます";
    case IDC_KEYKEYS_LIST:
      return "割り当てるｷｰを選択します。? がついているｷｰは現在のｷｰﾎﾞｰﾄﾞでは無効です";
    case IDC_KEYKEYS_LABEL:
      return "ﾌｧﾝｸｼｮﾝｷｰに表示する文字列。F1 などのﾌｧﾝｸｼｮﾝｷｰを選択しているときのみ有効";
    case IDOK: return "設定を終了します";
    case IDCANCEL: return "変更した内容を無効にして終了します";
  }
  return nullptr;
}

// The status bar follows the focus: the notifications of a control getting it.
static bool isFocusNote(int code) {
  return code == BN_SETFOCUS || code == EN_SETFOCUS || code == LBN_SETFOCUS;
}

static INT_PTR CALLBACK KeyKeysProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      keysInit(d);
      statusText(d, keysHelpText(KeysEditing->sequence ? IDC_KEYKEYS_CHARS : IDC_KEYKEYS_SPECIAL));
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if (isFocusNote(code) && keysHelpText(id)) statusText(d, keysHelpText(id));
      switch (id) {
        case IDC_KEYKEYS_CHARS:
        case IDC_KEYKEYS_SPECIAL:
          if (code == BN_CLICKED) keysModeEnable(d);
          return TRUE;
        case IDOK:
          // Enter also arrives as code 0, the value of BN_CLICKED, so the test lets the keyboard
          // through and stops only other notifications.
          if (code == BN_CLICKED) keysOk(d);
          return TRUE;
        case IDCANCEL:  // the buttons tell their focus too
          if (code == BN_CLICKED) EndDialog(d, 0);
          return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

// Runs 283 on the state; 1 when it gave keys.
static int runKeysDialog(HWND owner, KeyEditState *s) {
  // The previous pointer is put back afterwards, so a call made while another state is being
  // edited would not lose it. The state must outlive the modal call only.
  KeyEditState *outer = KeysEditing;
  KeysEditing = s;
  int rc = (int)DoDialog((const void *)KeyKeysProc, DLG_KEY_KEYS, (WindowRef)owner);
  KeysEditing = outer;
  return rc == 1;
}

// ---- 282: the function of a binding -------------------------------------------------

static struct {
  // Points at the state of the caller while runFunctionDialog runs and is null otherwise.
  KeyEditState *state;
  // The command rows behind the lines of the command list, refilled whenever the category changes.
  FunctionChoice choice;
  DialogRect rect;
} Fn;

// Kind 0 is a built-in command picked from the lists and needs no hint for the value field. The
// other kinds take their meaning from the typed value.
static const struct { int id; uint16_t kind; const char *help; } FunctionKinds[] = {
    {IDC_KEYFN_BASIC, 0, nullptr},
    {IDC_KEYFN_TEXT, KEY_KIND_TEXT, "文字列を入力してください"},
    {IDC_KEYFN_KMFILE, KEY_KIND_KMFILE, "キーマクロファイル名を入力してください 例:TEST.BKM"},
    {IDC_KEYFN_MACRO, KEY_KIND_MACRO,
     "マクロファイル名,プロシージャ名を入力してください 例:TEST.MAC,main"},
};

// With no button checked the answer is 0, the same as for the built-in commands.
static uint16_t fnKind(HWND d) {
  for (const auto &k : FunctionKinds)
    if (IsDlgButtonChecked(d, k.id) == BST_CHECKED) return k.kind;
  return 0;
}

// Either the two lists or the value field is usable, never both, and browsing is open for macros
// alone. fnOk reads just the side that belongs to the kind.
static void fnEnable(HWND d) {
  uint16_t kind = fnKind(d);
  EnableWindow(GetDlgItem(d, IDC_KEYFN_CATEGORY), kind == 0);
  EnableWindow(GetDlgItem(d, IDC_KEYFN_COMMANDS), kind == 0);
  EnableWindow(GetDlgItem(d, IDC_KEYFN_VALUE), kind != 0);
  EnableWindow(GetDlgItem(d, IDC_KEYFN_BROWSE), kind == KEY_KIND_MACRO);
}

// ---- the command choice (282 and 227) -------------------------------------------------

void FunctionChoiceBrowseMacro(HWND d) {
  // The field is written only when a macro was chosen, so backing out of the browser keeps what
  // was typed.
  char chosen[WPATH_BUF + MACRO_PROC_NAME + 2];
  if (ChooseMacroSpec((WindowRef)d, chosen, sizeof chosen)) SetDlgItemTextA(d, IDC_KEYFN_VALUE, chosen);
}

// Turns the selected line into a command row. It gives -1 when nothing is selected or the position
// lies outside the rows filled in.
int FunctionChoiceRow(HWND d, const FunctionChoice *f) {
  LRESULT i = SendDlgItemMessageA(d, IDC_KEYFN_COMMANDS, LB_GETCURSEL, 0, 0);
  return i >= 0 && i < f->count ? f->rows[i] : -1;
}

void FunctionChoiceShowBound(HWND d, const FunctionChoice *f) {
  char text[KEYDEF_LINE] = "";
  CommandKeysAndUsage(FunctionChoiceRow(d, f), text, sizeof text, KEYSET_BOUND_MAX);
  SetDlgItemTextA(d, IDC_KEYFN_BOUND, text);
}

static void fillCommands(HWND d, FunctionChoice *f, int category, int selectRow) {
  HWND list = GetDlgItem(d, IDC_KEYFN_COMMANDS);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  f->count = CommandRowsOfCategory(category, f->rows, COMMAND_COUNT);
  int select = 0;
  for (int i = 0; i < f->count; i++) {
    char line[KEYDEF_LINE];
    CommandChoiceLine(f->rows[i], line, sizeof line);
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)line);
    if (f->rows[i] == selectRow) select = i;
  }
  SendMessageA(list, LB_SETCURSEL, (WPARAM)select, 0);
  // LB_SETCURSEL sends no selection notification, so the field of bound keys has to be updated
  // here by hand.
  FunctionChoiceShowBound(d, f);
}

// Builds the rows of one category after another and returns the first that holds the row. A row
// found in none falls back to category 0.
static int categoryOf(int row) {
  int rows[COMMAND_COUNT];
  for (int c = 0; c < COMMAND_CATEGORY_COUNT; c++) {
    int n = CommandRowsOfCategory(c, rows, COMMAND_COUNT);
    for (int i = 0; i < n; i++)
      if (rows[i] == row) return c;
  }
  return 0;
}

// A category's position in the list is its index, which categoryOf returns and
// CommandRowsOfCategory takes. A negative row opens the first category with its first command
// selected.
void FunctionChoiceInit(HWND d, FunctionChoice *f, int row) {
  HWND cats = GetDlgItem(d, IDC_KEYFN_CATEGORY);
  SendMessageA(cats, LB_RESETCONTENT, 0, 0);
  for (const auto &c : CommandCategory) SendMessageA(cats, LB_ADDSTRING, 0, (LPARAM)c.name);
  int category = row >= 0 ? categoryOf(row) : 0;
  SendMessageA(cats, LB_SETCURSEL, (WPARAM)category, 0);
  SetFixedFont((WindowRef)d, IDC_KEYFN_COMMANDS);
  fillCommands(d, f, category, row);
}

// A new category has no command to return to, hence the -1. A list without a selection is treated
// as category 0.
void FunctionChoiceCategoryChanged(HWND d, FunctionChoice *f) {
  LRESULT c = SendDlgItemMessageA(d, IDC_KEYFN_CATEGORY, LB_GETCURSEL, 0, 0);
  fillCommands(d, f, c >= 0 ? (int)c : 0, -1);
}

// ---- 282 ------------------------------------------------------------------------------

static void fnShowKeys(HWND d) {
  KeyEditState *s = Fn.state;
  char keys[96];
  // A binding being added has no keys until dialog 283 has given some.
  if (s->row < 0 && !s->keyChanged)
    std::snprintf(keys, sizeof keys, "---");
  else
    KeyEditKeysText(s, keys, sizeof keys);
  if (s->row < 0) {
    SetDlgItemTextA(d, IDC_KEYFN_BEFORE, "---");
    SetDlgItemTextA(d, IDC_KEYFN_AFTER, keys);
    return;
  }
  // The old keys are loaded again from the table because the state may already hold changed ones.
  // The table still has the old keys, since nothing is stored until dialog 282 has closed with OK.
  KeyEditState before;
  KeyEditLoad(s->row, &before);
  KeyEditKeysText(&before, keys, sizeof keys);
  SetDlgItemTextA(d, IDC_KEYFN_BEFORE, keys);
  if (s->keyChanged)
    KeyEditKeysText(s, keys, sizeof keys);
  else
    std::snprintf(keys, sizeof keys, "変更されていません");
  SetDlgItemTextA(d, IDC_KEYFN_AFTER, keys);
}

static void fnInit(HWND d) {
  KeyEditState *s = Fn.state;
  InitDialogTitle((WindowRef)d);
  if (s->row < 0) SetWindowTextA(d, "キー定義変更（機能追加）");
  // Only a built-in command has a row to select; for the other kinds the lists start at the top.
  FunctionChoiceInit(d, &Fn.choice, s->kind == 0 ? s->commandIndex : -1);
  int radio = IDC_KEYFN_BASIC;
  for (const auto &k : FunctionKinds)
    if (k.kind == s->kind) radio = k.id;
  CheckRadioButton(d, IDC_KEYFN_BASIC, IDC_KEYFN_MACRO, radio);
  SendDlgItemMessageA(d, IDC_KEYFN_VALUE, EM_LIMITTEXT, KEYDEF_VALUE_MAX, 0);
  if (s->kind) {
    char shown[sizeof s->value];
    // Tabs are shown in an escaped form in the edit field; fnOk turns them back for the text kind.
    KeyValueEscapeTabs(s->value, shown, sizeof shown);
    SetDlgItemTextA(d, IDC_KEYFN_VALUE, shown);
  }
  fnShowKeys(d);
  // Must follow CheckRadioButton, because it reads the kind from the buttons.
  fnEnable(d);
}

// A binding has either a command or a value, so the unused one is cleared: the value becomes empty
// for kind 0 and commandIndex becomes -1 for the others. The state is handed back only if the
// result is valid.
static void fnOk(HWND d) {
  KeyEditState s = *Fn.state;
  s.kind = fnKind(d);
  if (s.kind == 0) {
    s.commandIndex = FunctionChoiceRow(d, &Fn.choice);
    s.value[0] = 0;
  } else {
    // EM_LIMITTEXT restrains typing but not text set by the program, such as a browsed macro name.
    // The size given here cuts that too.
    GetDlgItemTextA(d, IDC_KEYFN_VALUE, s.value, KEYDEF_VALUE_MAX + 1);
    // File and macro names are taken exactly as typed; only text has its tab escapes converted.
    if (s.kind == KEY_KIND_TEXT) KeyValueUnescapeTabs(s.value);
    s.commandIndex = -1;
  }
  // An invalid choice keeps the dialog open and moves the focus to the control that has to be
  // corrected.
  if (!KeyEditFunctionValid(&s)) {
    MessageBeep(MB_OK);
    SetFocus(GetDlgItem(d, s.kind ? IDC_KEYFN_VALUE : IDC_KEYFN_COMMANDS));
    return;
  }
  *Fn.state = s;
  EndDialog(d, 1);
}

static INT_PTR fnCommand(HWND d, int id, int code) {
  // The hint depends on the kind currently checked, not on the one the dialog was opened with.
  if (id == IDC_KEYFN_VALUE && code == EN_SETFOCUS) {
    for (const auto &k : FunctionKinds)
      if (k.kind == fnKind(d) && k.help) statusText(d, k.help);
    return TRUE;
  }
  switch (id) {
    case IDC_KEYFN_CATEGORY:
      if (code == LBN_SELCHANGE) FunctionChoiceCategoryChanged(d, &Fn.choice);
      return TRUE;
    case IDC_KEYFN_COMMANDS:
      if (code == LBN_SELCHANGE) FunctionChoiceShowBound(d, &Fn.choice);
      // A double click accepts the command as OK does.
      if (code == LBN_DBLCLK) fnOk(d);
      return TRUE;
    case IDC_KEYFN_BASIC:
    case IDC_KEYFN_TEXT:
    case IDC_KEYFN_KMFILE:
    case IDC_KEYFN_MACRO:
      if (code == BN_CLICKED) fnEnable(d);
      return TRUE;
    // Keys accepted in 283 go into the state of this dialog only. Cancelling 282 afterwards still
    // drops them, because the callers store nothing unless 282 itself returns 1.
    case IDC_KEYFN_KEYCHANGE: {
      KeyEditState s = *Fn.state;
      if (runKeysDialog(d, &s)) {
        *Fn.state = s;
        fnShowKeys(d);
      }
      return TRUE;
    }
    case IDC_KEYFN_BROWSE:
      if (code == BN_CLICKED) FunctionChoiceBrowseMacro(d);
      return TRUE;
    case IDOK:
      if (code == BN_CLICKED) fnOk(d);
      return TRUE;
    case IDCANCEL:
      EndDialog(d, 0);
      return TRUE;
  }
  return FALSE;
}

static INT_PTR CALLBACK KeyFunctionProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  // The sizing helper sees each message first, and one it claims never reaches the switch. It has
  // to let WM_INITDIALOG through for fnInit to run.
  if (ListDialogSizing((WindowRef)d, message, wParam, lParam, IDC_KEYFN_COMMANDS, &Fn.rect))
    return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      fnInit(d);
      return TRUE;
    case WM_COMMAND:
      return fnCommand(d, LOWORD(wParam), HIWORD(wParam));
  }
  return FALSE;
}

// There is a single Fn.state, so this dialog cannot be run from within itself. The rectangle in Fn
// survives from one run to the next.
static int runFunctionDialog(HWND owner, KeyEditState *s) {
  Fn.state = s;
  int rc = (int)DoDialog((const void *)KeyFunctionProc, DLG_KEY_FUNCTION, (WindowRef)owner);
  Fn.state = nullptr;
  return rc == 1;
}

// ---- 281: the key definition dialog ---------------------------------------------------

static struct {
  // Rows for which KeyEditListLine gives no line are left out of the list, so line numbers and row
  // numbers drift apart. Code that starts from a selection must translate it through this array.
  int rows[2 * KEY_TABLE_ROWS];  // combined rows of the list's lines
  int count;
} Set;

// Rebuilds the whole list, with drawing switched off to avoid flicker, and rewrites Set.rows in
// step with the lines added.
static void setFill(HWND d, int selectRow) {
  HWND list = GetDlgItem(d, IDC_KEYSET_LIST);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  Set.count = 0;
  int select = -1, n = KeyEditRowCount();
  for (int row = 0; row < n; row++) {
    char line[KEYDEF_LINE];
    if (!KeyEditListLine(row, line, sizeof line)) continue;
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)line);
    if (select < 0 && row >= selectRow) select = Set.count;
    Set.rows[Set.count++] = row;
  }
  // Past the end the last line is taken. For an empty list this gives -1, which means no
  // selection.
  if (select < 0) select = Set.count - 1;
  SendMessageA(list, LB_SETCURSEL, (WPARAM)select, 0);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  // Nothing was painted while drawing was off, so the list has to be invalidated explicitly.
  InvalidateRect(list, nullptr, TRUE);
  EnableWindow(GetDlgItem(d, IDC_KEYSET_DELETE), Set.count > 0);
  EnableWindow(GetDlgItem(d, IDC_KEYSET_CHANGE), Set.count > 0);
}

static int setSelectedRow(HWND d) {
  LRESULT i = SendDlgItemMessageA(d, IDC_KEYSET_LIST, LB_GETCURSEL, 0, 0);
  return i >= 0 && i < Set.count ? Set.rows[i] : -1;
}

// The row is loaded into a local state and reaches the editing tables only through KeyEditStore,
// after dialog 282 returned with OK.
static void setChange(HWND d) {
  int row = setSelectedRow(d);
  if (row < 0) return;
  KeyEditState s;
  KeyEditLoad(row, &s);
  if (!runFunctionDialog(d, &s)) return;
  int at = KeyEditStore(&s);
  // The stored binding may come back under another row, and the cursor follows it; a negative
  // result keeps the old row.
  setFill(d, at >= 0 ? at : row);
}

// Asks for the keys first and the function second. Row -1 marks the state as new for both dialogs,
// and cancelling either one adds nothing.
static void setAdd(HWND d) {
  KeyEditState s;
  KeyEditLoad(-1, &s);
  if (!runKeysDialog(d, &s) || !runFunctionDialog(d, &s)) return;
  int at = KeyEditStore(&s);  // a full table refuses it without a word
  setFill(d, at >= 0 ? at : setSelectedRow(d));
}

static void setDelete(HWND d) {
  int row = setSelectedRow(d);
  if (row < 0) return;
  if (ask(d, "キー定義の削除", "選択されているキー定義を削除します\nよろしいですか？") !=
      ANSWER_YES)
    return;
  KeyEditDelete(row);
  setFill(d, row);
}

// Other codes give an empty text, so the message then ends after its first line.
static const char *saveFailure(int rc) {
  switch (rc) {
    case KEYWRITE_TOO_LARGE:
      return "キー定義ファイルが大きくなりすぎるため保存できません\n(61440 バイト未満まで)";
    case KEYWRITE_LINE_LONG: return "長すぎるキー定義があるため保存できません";
  }
  return "";
}

static void setSave(HWND d) {
  // The fallback keeps a null pointer away from the %s in the question. KeySetProc also disables
  // the save button when there is no file name.
  const char *path = KeyFileName ? KeyFileName : "";
  if (ask(d, "キー定義の保存", "キー定義を %s \nに保存します\nよろしいですか？", path) != ANSWER_YES)
    return;
  // The file is written before the edit is committed. On failure the dialog stays open and can
  // still be cancelled; on success result 1 makes KeySetCommand commit, so the file and the
  // running tables go together.
  int rc = KeySectionWrite(path);
  if (rc != KEYWRITE_OK) {
    MessageBoxPrintfOwner((WindowRef)d, "キー定義の保存", ASK_OK | ASK_ICONEXCLAMATION,
                          "キー定義を保存できませんでした\n%s", saveFailure(rc));
    return;
  }
  tell(d, "キー定義の保存", "キー定義を保存しました");
  EndDialog(d, 1);
}

static void setCancel(HWND d) {
  // Only asks when something would be lost; an untouched edit closes at once.
  if (KeyEdit.changed &&
      ask(d, "キー定義の設定",
          "変更したキー定義が無効になります\nよろしいですか？\n"
          "キー定義の設定に戻るには「いいえ」を選んでください") != ANSWER_YES)
    return;
  EndDialog(d, 0);
}

static INT_PTR CALLBACK KeySetProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialogTitle((WindowRef)d);
      SetFixedFont((WindowRef)d, IDC_KEYSET_LIST);
      setFill(d, 0);
      EnableWindow(GetDlgItem(d, IDC_KEYSET_SAVE), KeyFileName != nullptr);
      statusText(d, "キーを選んで機能を変更するか、キー定義を追加・削除します");
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        case IDC_KEYSET_LIST:
          if (code == LBN_DBLCLK) setChange(d);
          return TRUE;
        case IDC_KEYSET_CHANGE: setChange(d); return TRUE;
        case IDC_KEYSET_ADD: setAdd(d); return TRUE;
        case IDC_KEYSET_DELETE: setDelete(d); return TRUE;
        case IDC_KEYSET_SAVE: setSave(d); return TRUE;
        // Gives the same result as a successful save, but no file is written: the changes are
        // committed to the running editor only.
        case IDOK: EndDialog(d, 1); return TRUE;
        case IDCANCEL: setCancel(d); return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

// The tables changed: caches, menus' key names, function-key buttons.
static void keyTablesChanged() {
  // Call this after KeyEditCommit, so that menus and buttons are refreshed from the new tables.
  AddKeyNamesToMenus();
  FKeyButtonsInvalidate();
  if (FrameWindow) RedrawWindow(FrameWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Once CommandUsageBuild has succeeded, each way out must pass CommandUsageFree, and a successful
// KeyEditBegin must be followed by exactly one commit or discard. Result 1 comes from OK or a
// successful save; anything else, including a dialog that could not be opened, discards.
static void KeySetCommand(Document *) {
  if (!CommandUsageBuild(nullptr, 0, nullptr, 0)) return;
  if (!KeyEditBegin()) {
    CommandUsageFree();
    return;
  }
  if (DoDialog((const void *)KeySetProc, DLG_KEY_SET, (WindowRef)ownerWindow()) == 1) {
    KeyEditCommit();
    keyTablesChanged();
  } else {
    KeyEditDiscard();
  }
  CommandUsageFree();
}

// ---- 225: ListKey ---------------------------------------------------------------------

static DialogRect KeyListRect;

// Shows the tables in force, not the editing copies. Plain bindings and sequences share one row
// numbering, and no map from lines to rows is kept because nothing is done with the selection.
static void keyListFill(HWND d) {
  HWND list = GetDlgItem(d, IDC_KEYLIST_LIST);
  int n = KeyBindingCount() + KeySequenceCount();
  for (int row = 0; row < n; row++) {
    char line[KEYDEF_LINE];
    if (KeyLiveListLine(row, line, sizeof line)) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)line);
  }
  SendMessageA(list, LB_SETCURSEL, 0, 0);
}

static INT_PTR CALLBACK KeyListProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ListDialogSizing((WindowRef)d, message, wParam, lParam, IDC_KEYLIST_LIST, &KeyListRect))
    return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      InitDialogTitle((WindowRef)d);
      SetFixedFont((WindowRef)d, IDC_KEYLIST_LIST);
      keyListFill(d);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_KEYLIST_FILE: {
          ListingText t;
          if (ListingBegin(&t)) {
            KeyListingText(&t);
            writeListing(d, &t, KeyListFile, "キー定義一覧ファイルの作成");
            ListingFree(&t);
          }
          // The dialog closes whether or not the file could be written.
          EndDialog(d, 1);
          return TRUE;
        }
        case IDOK:
        case IDCANCEL:
          EndDialog(d, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

static void ListKeyCommand(Document *) {
  // The input method is closed while the dialog is up and reopened only if this first call
  // reported a nonzero state.
  int ime = DocumentImeOpen(0);
  DoDialog((const void *)KeyListProc, DLG_KEY_LIST, (WindowRef)ownerWindow());
  if (ime) DocumentImeOpen(1);
}

// ---- 260: ListEdit ---------------------------------------------------------------------

static struct {
  // Line i of the list shows command rows[i]. The array is still needed after the dialog has
  // closed, when ListEditCommand decodes a request to type a name.
  int rows[KEYDEF_FUNC_ENTRIES];
  int count;
  int preselect;  // command row, -1 none
  DialogRect rect;
} Func = {{0}, 0, -1, {0, 0, 0, 0}};

// Returns the list line and not the command row; callers index Func.rows with it.
static int funcSelected(HWND d) {
  LRESULT i = SendDlgItemMessageA(d, IDC_FUNCLIST_LIST, LB_GETCURSEL, 0, 0);
  return i >= 0 && i < Func.count ? (int)i : -1;
}

static void funcShowKeys(HWND d) {
  int i = funcSelected(d);
  // Starts empty so that losing the selection clears the field.
  char text[KEYDEF_LINE] = "";
  if (i >= 0) CommandKeysAndUsage(Func.rows[i], text, sizeof text, FUNCLIST_KEYS_MAX);
  SetDlgItemTextA(d, IDC_FUNCLIST_KEYS, text);
}

static void funcInit(HWND d) {
  InitDialogTitle((WindowRef)d);
  SetFixedFont((WindowRef)d, IDC_FUNCLIST_LIST);
  HWND list = GetDlgItem(d, IDC_FUNCLIST_LIST);
  Func.count = FunctionListRows(Func.rows, KEYDEF_FUNC_ENTRIES);
  int select = 0;
  for (int i = 0; i < Func.count; i++) {
    char line[KEYDEF_LINE];
    FunctionListLine(Func.rows[i], line, sizeof line);
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)line);
    // With preselect at -1 no row matches and the first line stays selected.
    if (Func.rows[i] == Func.preselect) select = i;
  }
  SendMessageA(list, LB_SETCURSEL, (WPARAM)select, 0);
  // Typing a name needs a document to type into.
  EnableWindow(GetDlgItem(d, IDC_FUNCLIST_TYPE), Host.activeDocWindow() != nullptr);
  EnableWindow(GetDlgItem(d, IDC_FUNCLIST_HELP), FALSE);  // help waits for its module
  funcShowKeys(d);
}

static INT_PTR funcCommand(HWND d, int id, int code) {
  int i = funcSelected(d);
  switch (id) {
    case IDC_FUNCLIST_LIST:
      if (code == LBN_SELCHANGE) funcShowKeys(d);
      // The dialog does not run the command; it returns its id, and ListEditCommand dispatches it
      // once the dialog is gone.
      if (code == LBN_DBLCLK && i >= 0) EndDialog(d, CommandTable[Func.rows[i]].id);
      return TRUE;
    case IDOK:
      if (i >= 0) EndDialog(d, CommandTable[Func.rows[i]].id);
      return TRUE;
    case IDC_FUNCLIST_TYPE:
      // Returns the line rather than the command id, moved up by the base so the two kinds of
      // result can be told apart.
      if (i >= 0) EndDialog(d, FUNC_TYPE_BASE + i);
      return TRUE;
    case IDC_FUNCLIST_FILE: {
      ListingText t;
      if (ListingBegin(&t)) {
        FunctionListingText(&t);
        writeListing(d, &t, FuncListFile, "機能一覧ファイルの作成");
        ListingFree(&t);
      }
      EndDialog(d, 0);
      return TRUE;
    }
    case IDCANCEL:
      EndDialog(d, 0);
      return TRUE;
  }
  return FALSE;
}

static INT_PTR CALLBACK FuncListProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ListDialogSizing((WindowRef)d, message, wParam, lParam, IDC_FUNCLIST_LIST, &Func.rect))
    return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      funcInit(d);
      return TRUE;
    case WM_COMMAND:
      return funcCommand(d, LOWORD(wParam), HIWORD(wParam));
  }
  return FALSE;
}

// Types the command's name at the cursor of the active document.
static void typeCommandName(int row) {
  WindowRef w = Host.activeDocWindow();
  Document *doc = w ? Host.viewWindow(w) : nullptr;
  if (!doc) return;
  const char *name = CommandTable[row].name;
  // The two inputs enclose the typing and must stay paired around it. Both null checks come before
  // the first, so an early return never leaves it open.
  DispatchInput(w, 0, INPUT_BEFORE_EDIT);
  Host.typeText(doc, name, (int)std::strlen(name));
  DispatchInput(w, 0, INPUT_AFTER_EDIT);
}

static void ListEditCommand(Document *) {
  if (!CommandUsageBuild(nullptr, 0, nullptr, 0)) return;
  intptr_t rc = DoDialog((const void *)FuncListProc, DLG_FUNC_LIST, (WindowRef)ownerWindow());
  // The preselection serves one run; the next plain ListEdit starts at the first line again.
  Func.preselect = -1;
  CommandUsageFree();
  // Paints what the closed dialog uncovered right away, before the chosen command starts.
  if (FrameWindow) RedrawWindow(FrameWindow, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // Tested before the command ids. With 10 lines listed, 4005 types the name of Func.rows[5],
  // while 4010 is outside the range and is looked up as a command.
  if (rc >= FUNC_TYPE_BASE && rc < FUNC_TYPE_BASE + Func.count) {
    typeCommandName(Func.rows[rc - FUNC_TYPE_BASE]);
    return;
  }
  // Drops a cancel (0), a failed dialog (negative), unknown ids and ListEdit itself, which would
  // only open the list again.
  if (rc <= 0 || rc == IDM_ListEdit || CommandIndexById((uint32_t)rc) < 0) return;
  WindowRef w = Host.activeDocWindow();
  DispatchInput(w ? w : (WindowRef)FrameWindow, (int)rc, INPUT_COMMAND);
}

void ListEditSelect(const char *name) {
  // A null name is looked up as an empty string. The null document passed on is harmless because
  // ListEditCommand ignores its argument.
  Func.preselect = CommandIndexByName(name ? name : "");
  ListEditCommand(nullptr);
}

// Connects the three commands to their handlers; until this has run they do not lead here.
void KeyDialogBind() {
  CommandBind(CMD_KeySet, KeySetCommand);
  CommandBind(CMD_ListKey, ListKeyCommand);
  CommandBind(CMD_ListEdit, ListEditCommand);
}
