// tbdialog -- the tool-bar settings (dialog 226, command ToolBarSet) and the
// settings of one button (dialog 227): a working copy of the bars, edited in
// a list with a marker line before each bar, applied to the live bars,
// rebuilt, and on request written back into the key file.
// Owns: the working list and its changed flag, from the dialog's start to
// its end (freed in every case).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "editor/commands/bmac.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/fkeys.h"
#include "editor/resources/dlgids.h"
#include "editor/store/error.h"
#include "editor/store/strutil.h"
#include "editor/store/sub.h"
#include "editor/view/frame.h"
#include "editor/view/medit.h"
#include "editor/view/toolbar.h"
#include "editor/view/win32/fnchoice.h"
#include "editor/view/win32/font.h"
#include "editor/view/win32/toolbar.h"
#include "editor/view/win32/view.h"
#include "lib/modid.h"
#include "lib/wstr.h"
#include "lib/wwindow.h"

// Lets the user rearrange and edit tool-bar buttons on a private copy, so that cancelling leaves
// the live bars alone. ToolBarSetCommand builds Work, runs the list dialog and frees the copy. The
// list box stores indexes into Work.list, which makes Refill necessary after each change to the
// order or content. Add and Change open the one-button dialog through Btn, whose TakeFields checks
// the fields before it writes to the entry. OK and Save pass the copy to Apply; Save then writes
// the key file as well.
MODULE_ID("tbdialog", 2);

static const char SetCaption[] = "ツールバーの設定";

// Entries 0 to n - 1 are in use, bar markers among them, and the rest are kept cleared. A button's
// bar is given by nothing but its position after a marker.
static struct {
  ToolbarButton *list;  // TB_WORK_MAX entries
  int n;
  int changed;
} Work;

// ---- the lines of the list ---------------------------------------------------------

static const char *TipOf(const ToolbarButton &b) {
  if (!b.tooltip) return "";
  return b.tooltip[0] == TB_LIBRARY_MARK ? b.tooltip + 1 : b.tooltip;
}

// The order of the tests decides: a macro's name or text wins over the entry's id and kind, and
// the command table comes last. An id unknown to the table gives an empty text.
static void FunctionText(const ToolbarButton &b, char *out, int size) {
  int row = CommandIndexById(b.id);
  if (b.macroName)
    std::snprintf(out, size, "%s", b.macroName);
  else if (b.macroText)
    std::snprintf(out, size, "%s", b.macroText);
  else if (b.id == TB_INERT_ID)
    std::snprintf(out, size, "機能なし");
  else if (b.kind >= 1 && b.kind <= 20)
    std::snprintf(out, size, "ファンクションキー%d", b.kind);
  else if (b.kind == TB_KIND_COMBO)
    std::snprintf(out, size, "検索コンボ");
  else
    std::snprintf(out, size, "%s", row >= 0 ? CommandTable[row].description : "");
}

static void DrawLine(const DRAWITEMSTRUCT *d) {
  // An itemID of -1 is sent when an empty list box shows its focus. itemData is the index into
  // Work.list, not a string.
  if ((int)d->itemID < 0 || (int)d->itemData >= Work.n) return;
  const ToolbarButton &b = Work.list[d->itemData];
  bool selected = (d->itemState & ODS_SELECTED) != 0;
  HDC dc = d->hDC;
  RECT r = d->rcItem;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  char text[400], fn[200];
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  int y = r.top + (r.bottom - r.top - tm.tmHeight) / 2, x = r.left + 2;
  if (IsBarMarker(b)) {
    // The marker's id holds the bar's number counted from 0: TB_MARKER_ID itself is shown as
    // ToolBar1.
    std::snprintf(text, sizeof text, "ToolBar%d", (int)(b.id - TB_MARKER_ID) + 1);
    for (int i = 0; i < 80; i++) AppendPrintf(text, sizeof text, "-");
    TextOutA(dc, x, y, text, (int)std::strlen(text));
    return;
  }
  FunctionText(b, fn, sizeof fn);
  // The columns stand where the widest label and tip of the list end (the
  // dialog's font is proportional: padding by bytes would not line them up),
  // each 15 to 22 average characters wide, a longer text cut at its column.
  int ave = tm.tmAveCharWidth, gap = ave;
  // With an average width of 8 a column is 120 to 176 pixels wide. In a row starting at 0 with
  // both columns at their minimum, x is 2, the tip starts at 2 + 120 + 8 = 130 and the function at
  // 130 + 120 + 8 = 258.
  int labelWidth = 15 * ave, tipWidth = 15 * ave;
  for (int i = 0; i < Work.n; i++) {
    const ToolbarButton &o = Work.list[i];
    if (IsBarMarker(o)) continue;
    SIZE size;
    const char *tip = TipOf(o);
    if (GetTextExtentPoint32A(dc, tip, (int)std::strlen(tip), &size) && size.cx > tipWidth) tipWidth = size.cx;
    if (!o.icon && o.label &&
        GetTextExtentPoint32A(dc, o.label, (int)std::strlen(o.label), &size) && size.cx > labelWidth)
      labelWidth = size.cx;
  }
  if (labelWidth > 22 * ave) labelWidth = 22 * ave;
  if (tipWidth > 22 * ave) tipWidth = 22 * ave;
  int tipX = x + labelWidth + gap, fnX = tipX + tipWidth + gap;
  // A width of 0 lets the column run to the right edge of the row.
  auto column = [&](int left, int width, const char *s) {
    RECT c = {left, r.top, width ? left + width : r.right, r.bottom};
    ExtTextOutA(dc, left, y, ETO_CLIPPED, &c, s, (UINT)std::strlen(s), nullptr);
  };
  if (b.icon) {
    // One pixel stays free above and below: a row of 33 pixels gets an icon of 31.
    int side = r.bottom - r.top - 2;
    DrawIconEx(dc, x, r.top + 1, (HICON)b.icon, side, side, 0, nullptr, DI_NORMAL);
  } else {
    char label[64];
    CopyBoundedDbcs(label, b.label ? b.label : "", sizeof label);
    column(x, labelWidth, label);
  }
  column(tipX, tipWidth, TipOf(b));
  column(fnX, 0, fn);
}

static HWND List(HWND d) { return GetDlgItem(d, IDC_TBSET_LIST); }

// A line is the text's height and one pixel, or 33 pixels with an icon.
static void MeasureLine(HWND d, MEASUREITEMSTRUCT *m) {
  int i = (int)m->itemData;
  if (i >= 0 && i < Work.n && Work.list[i].icon) {
    m->itemHeight = 33;
    return;
  }
  HDC dc = GetDC(d);
  // A DC from GetDC starts with the system font, so the dialog's own font is selected before
  // measuring and put back before the DC is released.
  HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageA(d, WM_GETFONT, 0, 0));
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(d, dc);
  m->itemHeight = (UINT)tm.tmHeight + 1;
}

static int Selected(HWND d) { return (int)SendMessageA(List(d), LB_GETCURSEL, 0, 0); }

static void Refill(HWND d, int select) {
  HWND list = List(d);
  // Read before the reset, which would lose the scroll position. Redrawing stays off until the
  // list is filled again, to avoid flicker.
  int top = (int)SendMessageA(list, LB_GETTOPINDEX, 0, 0);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  // The value passed as the string is the index, which comes back as itemData when a line is
  // measured or drawn. Work must therefore be complete before this loop.
  for (int i = 0; i < Work.n; i++) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)i);
  SendMessageA(list, LB_SETTOPINDEX, top, 0);
  if (select >= 0) SendMessageA(list, LB_SETCURSEL, select, 0);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

static void EnableButtons(HWND d) {
  int i = Selected(d);
  bool entry = i >= 0 && i < Work.n && !IsBarMarker(Work.list[i]);
  // The TB_BARS marker lines are not buttons, so they are subtracted before comparing with the
  // button limit. The first test keeps room in the working array.
  EnableWindow(GetDlgItem(d, IDC_TBSET_ADD), Work.n < TB_WORK_MAX - 1 && Work.n - TB_BARS < TB_MAX);
  EnableWindow(GetDlgItem(d, IDC_TBSET_CHANGE), entry);
  EnableWindow(GetDlgItem(d, IDC_TBSET_DELETE), entry);
  EnableWindow(GetDlgItem(d, IDC_TBSET_UP), entry && i > 1);
  EnableWindow(GetDlgItem(d, IDC_TBSET_DOWN), entry && i + 1 < Work.n);
  EnableWindow(GetDlgItem(d, IDC_TBSET_SAVE), KeyFileName != nullptr);
}

// ---- one button (dialog 227) ------------------------------------------------------------

enum {
  TBBTN_TEXT_MAX = 128,     // the icon name and the label
  TBBTN_TOOLTIP_MAX = 64,
  TBBTN_COMBO_CHOICE = 20,  // the function-key list's entry of the search combo
};

// What dialog 227 works on: the entry, the command choice and the preview.
static struct {
  // Borrowed from EditButton's caller and set while the dialog runs: an entry of Work.list for
  // Change, a local entry for Add.
  ToolbarButton *b;
  FunctionChoice choice;
  HICON preview;
  DialogRect rect;
} Btn;

static bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

static int FunctionOf(HWND d) {
  for (int id : {IDC_KEYFN_MACRO, IDC_TBBTN_FKEY, IDC_TBBTN_NONE})
    if (Checked(d, id)) return id;
  // Also the answer when none of the four is checked.
  return IDC_KEYFN_BASIC;
}

static void CheckFunction(HWND d, int id) {
  for (int r : {IDC_KEYFN_BASIC, IDC_KEYFN_MACRO, IDC_TBBTN_FKEY, IDC_TBBTN_NONE})
    CheckDlgButton(d, r, r == id ? BST_CHECKED : BST_UNCHECKED);
}

static void CheckAppearance(HWND d, bool icon) {
  CheckDlgButton(d, IDC_TBBTN_ICON_MODE, icon ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, IDC_TBBTN_TEXT_MODE, icon ? BST_UNCHECKED : BST_CHECKED);
}

// The command id the function part names now: a selected command's, else 0.
static uint32_t ChosenCommandId(HWND d) {
  int row = FunctionOf(d) == IDC_KEYFN_BASIC ? FunctionChoiceRow(d, &Btn.choice) : -1;
  return row >= 0 ? CommandTable[row].id : 0;
}

// The preview: the named icon, or with no name the icon library's icon of
// the chosen command.
static void ShowPreview(HWND d) {
  char name[TBBTN_TEXT_MAX + 1] = "";
  GetDlgItemTextA(d, IDC_TBBTN_ICON, name, sizeof name);
  int w, h;
  HICON icon = LoadButtonIcon(name, &w, &h, ChosenCommandId(d));
  if (!icon && IsWindowsNT351()) icon = LoadIconA(nullptr, IDI_APPLICATION);
  // The control gets the new icon before the old one is destroyed, so it is not left showing a
  // destroyed handle.
  SendDlgItemMessageA(d, IDC_TBBTN_PREVIEW, STM_SETICON, (WPARAM)icon, 0);
  if (Btn.preview) DestroyIcon(Btn.preview);
  Btn.preview = icon;
}

static void EnableFunction(HWND d) {
  int f = FunctionOf(d);
  EnableWindow(GetDlgItem(d, IDC_KEYFN_CATEGORY), f == IDC_KEYFN_BASIC);
  EnableWindow(GetDlgItem(d, IDC_KEYFN_COMMANDS), f == IDC_KEYFN_BASIC);
  EnableWindow(GetDlgItem(d, IDC_KEYFN_VALUE), f == IDC_KEYFN_MACRO);
  EnableWindow(GetDlgItem(d, IDC_KEYFN_BROWSE), f == IDC_KEYFN_MACRO);
  EnableWindow(GetDlgItem(d, IDC_TBBTN_FKEYS), f == IDC_TBBTN_FKEY);
  // A function key shows its label: it has no icon.
  if (f == IDC_TBBTN_FKEY) CheckAppearance(d, false);
  EnableWindow(GetDlgItem(d, IDC_TBBTN_ICON_MODE), f != IDC_TBBTN_FKEY);
}

static void SetFields(HWND d, const ToolbarButton &b) {
  InitDialogTitle((WindowRef)d);
  // Id 0 marks the cleared entry that Add passes in.
  if (b.id == 0) SetWindowTextA(d, "ツールバー設定（追加）");
  for (int id : {IDC_TBBTN_ICON, IDC_TBBTN_LABEL, IDC_KEYFN_VALUE})
    SendDlgItemMessageA(d, id, EM_LIMITTEXT, TBBTN_TEXT_MAX, 0);
  SendDlgItemMessageA(d, IDC_TBBTN_TOOLTIP, EM_LIMITTEXT, TBBTN_TOOLTIP_MAX, 0);
  HWND keys = GetDlgItem(d, IDC_TBBTN_FKEYS);
  // Index 0 to 19 stand for keys 1 to 20, and the combo entry follows at index 20, which is
  // TBBTN_COMBO_CHOICE. The box has to keep this order: kind 5 selects index 4 below, and
  // TakeFields turns index 4 back into kind 5.
  for (int n = 1; n <= 20; n++) {
    char text[4];
    std::snprintf(text, sizeof text, "%d", n);
    SendMessageA(keys, CB_ADDSTRING, 0, (LPARAM)text);
  }
  SendMessageA(keys, CB_ADDSTRING, 0, (LPARAM) "検索コンボ");
  SendMessageA(keys, CB_SETCURSEL, 0, 0);
  // A macro entry may carry neither name nor text, just an id in this range; its text is then
  // looked up by the id.
  bool macro = b.macroName || b.macroText || (b.id >= 6001 && b.id <= 6501);
  int function = IDC_KEYFN_BASIC, row = -1;
  if (b.id == TB_INERT_ID) {
    function = IDC_TBBTN_NONE;
  } else if (b.kind >= 1 && b.kind <= 20) {
    function = IDC_TBBTN_FKEY;
    SendMessageA(keys, CB_SETCURSEL, b.kind - 1, 0);
  } else if (b.kind == TB_KIND_COMBO) {
    function = IDC_TBBTN_FKEY;
    SendMessageA(keys, CB_SETCURSEL, TBBTN_COMBO_CHOICE, 0);
  } else if (macro) {
    function = IDC_KEYFN_MACRO;
    const char *text = b.macroName ? b.macroName : b.macroText ? b.macroText : GetMacroCommandText((int)b.id);
    SetDlgItemTextA(d, IDC_KEYFN_VALUE, text ? text : "");
  } else {
    row = CommandIndexById(b.id);
  }
  FunctionChoiceInit(d, &Btn.choice, row);
  CheckFunction(d, function);
  // A tip taken from the library is not shown as the user's own. The field stays empty, and
  // TakeFields fetches the tip anew for the command chosen then.
  SetDlgItemTextA(d, IDC_TBBTN_TOOLTIP, b.tooltip && b.tooltip[0] != TB_LIBRARY_MARK ? b.tooltip : "");
  if (b.icon) SetDlgItemTextA(d, IDC_TBBTN_ICON, b.iconName ? b.iconName : "");
  else SetDlgItemTextA(d, IDC_TBBTN_LABEL, b.label ? b.label : "");
  CheckAppearance(d, b.icon != nullptr);
  // Comes after CheckAppearance because it switches a function key back to label mode. The preview
  // is last, as it reads the icon name and the chosen command.
  EnableFunction(d);
  ShowPreview(d);
}

// Null or empty text leaves the field null. The old string is freed first, so text must not point
// into it.
static void Replace(char **field, const char *text) {
  std::free(*field);
  *field = text && text[0] ? strdup(text) : nullptr;
}

static void Refuse(HWND d, int focus) {
  MessageBeep(MB_OK);
  SetFocus(GetDlgItem(d, focus));
}

// The fields into b: 1, or 0 (with a beep and the focus on the field at
// fault) while something the choice needs is missing.
static int TakeFields(HWND d, ToolbarButton *b) {
  char label[TBBTN_TEXT_MAX + 1], icon[TBBTN_TEXT_MAX + 1], tip[TBBTN_TOOLTIP_MAX + 1];
  char macroText[TBBTN_TEXT_MAX + 1];
  GetDlgItemTextA(d, IDC_TBBTN_LABEL, label, sizeof label);
  GetDlgItemTextA(d, IDC_TBBTN_ICON, icon, sizeof icon);
  GetDlgItemTextA(d, IDC_TBBTN_TOOLTIP, tip, sizeof tip);
  GetDlgItemTextA(d, IDC_KEYFN_VALUE, macroText, sizeof macroText);
  int function = FunctionOf(d);
  uint32_t id = TB_INERT_ID;
  int kind = TB_KIND_INERT;
  switch (function) {
    case IDC_KEYFN_BASIC: {
      int row = FunctionChoiceRow(d, &Btn.choice);
      if (row < 0) {
        Refuse(d, IDC_KEYFN_COMMANDS);
        return 0;
      }
      id = CommandTable[row].id;
      kind = TB_KIND_COMMAND;
      char line[32];
      std::snprintf(line, sizeof line, "基本 idm=%d ", (int)id);
      Host.debugLine(line);
      break;
    }
    case IDC_KEYFN_MACRO:
      // The id is assigned inside the test: an empty text is refused without registering, and a
      // returned id of 0 counts as failure.
      if (!macroText[0] || !(id = (uint32_t)Host.registerMacroCommand(macroText))) {
        Refuse(d, IDC_KEYFN_VALUE);
        return 0;
      }
      kind = TB_KIND_COMMAND;
      break;
    case IDC_TBBTN_FKEY: {
      int n = (int)SendDlgItemMessageA(d, IDC_TBBTN_FKEYS, CB_GETCURSEL, 0, 0);
      id = 1;
      // Index 4 gives kind 5 and index 20 the search combo; with no selection (-1) it falls back
      // to key 1.
      kind = n == TBBTN_COMBO_CHOICE ? TB_KIND_COMBO : n >= 0 && n < 20 ? n + 1 : 1;
      break;
    }
    default: break;  // none
  }
  bool iconMode = Checked(d, IDC_TBBTN_ICON_MODE);
  HICON got = nullptr;
  int w = 0, h = 0;
  if (iconMode) {
    // Null means the entry has no icon yet, while an empty string means it has one without a name.
    // The tests below depend on that difference.
    const char *old = b->icon ? (b->iconName ? b->iconName : "") : nullptr;
    if (!old || std::strcmp(old, icon) != 0 || b->id != id) got = LoadButtonIcon(icon, &w, &h, id);
    // A failed load is refused just when the name is new or changed. If the name is the same and
    // another command was chosen, the entry goes on with the icon it has.
    if (!got && (!old || std::strcmp(old, icon) != 0)) {  // the icon needs a real icon
      Refuse(d, IDC_TBBTN_ICON);
      return 0;
    }
  } else if (!label[0] && function != IDC_TBBTN_NONE) {
    Refuse(d, IDC_TBBTN_LABEL);
    return 0;
  }
  char line[TBBTN_TEXT_MAX * 2 + 64];
  std::snprintf(line, sizeof line, "id=%d macroname=%s iconname=%s  ", (int)id,
                function == IDC_KEYFN_MACRO ? macroText : "", iconMode ? icon : "");
  Host.debugLine(line);
  // The checks are over, and from here on the entry is changed. A refusal above leaves it as it
  // was, and so does cancelling after one.
  b->id = id;
  b->kind = (uint8_t)kind;
  Replace(&b->macroName, function == IDC_KEYFN_MACRO ? macroText : nullptr);
  Replace(&b->macroText, nullptr);
  if (iconMode) {
    Replace(&b->label, nullptr);
    if (got) {  // a failed load keeps the old icon
      // The entry owns its icon, so the old one is destroyed before the new handle takes its
      // place.
      if (b->icon) DestroyIcon((HICON)b->icon);
      b->icon = got;
      b->iconWidth = (uint8_t)w;
      b->iconHeight = (uint8_t)h;
      // A name of "*" or an empty one is stored as null, which SetFields shows as an empty field.
      Replace(&b->iconName, std::strcmp(icon, "*") ? icon : nullptr);
    }
  } else {
    if (b->icon) DestroyIcon((HICON)b->icon);
    b->icon = nullptr;
    b->iconWidth = b->iconHeight = 0;
    Replace(&b->iconName, nullptr);
    // An empty label gets this far just for a button without a function, and a single blank is
    // stored because Replace would turn an empty text into null.
    Replace(&b->label, label[0] ? label : " ");
  }
  Replace(&b->tooltip, tip);
  // With no tip typed, an icon button whose id is in this range takes the library's tip. The mark
  // goes in front, so TipOf can skip it and SetFields can tell it from a typed tip; the buffer
  // holds the mark, the text and the terminating zero.
  if (!b->tooltip && b->icon && id >= 1000 && id <= 5000) {
    char lib[TB_TOOLTIP_MAX + 2];
    lib[0] = TB_LIBRARY_MARK;
    if (ToolbarHook.libraryTooltip(id, lib + 1, TB_TOOLTIP_MAX + 1) > 0) Replace(&b->tooltip, lib);
  }
  return 1;
}

static INT_PTR ButtonCommand(HWND d, int id, int code) {
  switch (id) {
    case IDC_KEYFN_CATEGORY:
      if (code == LBN_SELCHANGE) {
        FunctionChoiceCategoryChanged(d, &Btn.choice);
        ShowPreview(d);
      }
      return TRUE;
    case IDC_KEYFN_COMMANDS:
      if (code == LBN_SELCHANGE) {
        FunctionChoiceShowBound(d, &Btn.choice);
        ShowPreview(d);
      }
      return TRUE;
    case IDC_TBBTN_ICON:
      // The icon is loaded when the field is left, not at each key typed.
      if (code == EN_KILLFOCUS) ShowPreview(d);
      return TRUE;
    case IDC_KEYFN_BASIC:
    case IDC_KEYFN_MACRO:
    case IDC_TBBTN_FKEY:
    case IDC_TBBTN_NONE:
      if (code == BN_CLICKED) {
        CheckFunction(d, id);
        EnableFunction(d);
        ShowPreview(d);
      }
      return TRUE;
    case IDC_TBBTN_ICON_MODE:
    case IDC_TBBTN_TEXT_MODE:
      if (code == BN_CLICKED) CheckAppearance(d, id == IDC_TBBTN_ICON_MODE);
      return TRUE;
    case IDC_KEYFN_BROWSE:
      if (code == BN_CLICKED) FunctionChoiceBrowseMacro(d);
      return TRUE;
    case IDOK:
      // While TakeFields refuses, the dialog stays open with the focus on the field concerned.
      if (code == BN_CLICKED && TakeFields(d, Btn.b)) EndDialog(d, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(d, 0);
      return TRUE;
  }
  return FALSE;
}

static INT_PTR CALLBACK ButtonProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  // Sees each message first; what it handles does not reach the switch.
  if (ListDialogSizing((WindowRef)d, msg, wp, lp, IDC_KEYFN_COMMANDS, &Btn.rect)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG:
      SetFields(d, *Btn.b);
      return TRUE;
    case WM_COMMAND:
      return ButtonCommand(d, LOWORD(wp), HIWORD(wp));
  }
  return FALSE;
}

static int EditButton(HWND d, ToolbarButton *b) {
  Btn.b = b;
  int rc = (int)DoDialog((const void *)ButtonProc, DLG_TOOLBAR_BUTTON, AsWindowRef(d));
  if (Btn.preview) DestroyIcon(Btn.preview);
  Btn.preview = nullptr;
  Btn.b = nullptr;
  // Cancelling gives 0, and so does any other result than 1, so the callers treat it as no change.
  return rc == 1;
}

// ---- the list's buttons --------------------------------------------------------------------

static void Change(HWND d) {
  int i = Selected(d);
  // Tested here too, because a double-click in the list gets here whatever the state of the Change
  // button.
  if (i < 0 || i >= Work.n || IsBarMarker(Work.list[i])) return;
  if (!EditButton(d, &Work.list[i])) return;
  Work.changed = 1;
  Refill(d, i);
}

static void Add(HWND d) {
  if (Work.n >= TB_WORK_MAX - 1) return;
  ToolbarButton b = {};  // a cleared entry: the dialog calls it new
  if (!EditButton(d, &b)) {
    FreeButton(&b);
    return;
  }
  int at = Selected(d);
  at = at < 0 ? Work.n : at + 1;
  std::memmove(&Work.list[at + 1], &Work.list[at], (size_t)(Work.n - at) * sizeof b);
  // A plain struct copy: the strings and the icon now belong to the list, so b must not be freed
  // on this path.
  Work.list[at] = b;
  Work.n++;
  Work.changed = 1;
  Refill(d, at);
}

static void Delete(HWND d) {
  int i = Selected(d);
  if (i < 0 || i >= Work.n || IsBarMarker(Work.list[i])) return;
  if (MessageBoxPrintfOwner(AsWindowRef(d), "ツールバーの削除", MB_YESNO | MB_ICONQUESTION,
                            "選択されているツールバーを削除します\nよろしいですか？") != IDYES)
    return;
  FreeButton(&Work.list[i]);
  std::memmove(&Work.list[i], &Work.list[i + 1], (size_t)(Work.n - i - 1) * sizeof Work.list[0]);
  // After the shift the old last slot still holds the same pointers as the entry before it.
  // Clearing it keeps ToolBarWorkFree, which is given the whole array, from meeting them twice.
  Work.list[--Work.n] = ToolbarButton{};
  Work.changed = 1;
  Refill(d, i < Work.n ? i : Work.n - 1);
}

static void Move(HWND d, int step) {
  int i = Selected(d), j = i + step;
  if (i < 0 || i >= Work.n || IsBarMarker(Work.list[i]) || j < 1 || j >= Work.n) return;
  ToolbarButton t = Work.list[i];
  Work.list[i] = Work.list[j];
  Work.list[j] = t;
  Work.changed = 1;
  Refill(d, j);
}

static void Apply() {
  ToolBarWorkApply(Work.list, Work.n);
  FKeyButtonsInvalidate();
  // The bars are rebuilt before the status panes and the frame's client area are laid out, so that
  // the layout works with the new bars.
  RecreateBars(nullptr, 0);
  RECT rc = {0, 0, 0, 0};
  if (FrameWindow) GetClientRect(FrameWindow, &rc);
  LayoutStatusPanes(rc.right);
  LayoutFrameClient(1);
}

static void Save(HWND d) {
  if (!KeyFileName) return;
  if (MessageBoxPrintfOwner(AsWindowRef(d), SetCaption, MB_YESNO | MB_ICONQUESTION,
                            "ツールバー定義を %s \nに保存します\nよろしいですか？", KeyFileName) != IDYES)
    return;
  // WriteToolBarSections is not given the working list, so the changes are applied first. They
  // stay applied if writing fails, and the dialog closes in both cases.
  Apply();
  EndDialog(d, 1);
  if (WriteToolBarSections())
    MessageBoxPrintf(SetCaption, MB_ICONINFORMATION, "ツールバー定義を保存しました");
  else
    MessageBoxPrintf(SetCaption, MB_ICONEXCLAMATION, "ツールバー定義を保存できませんでした");
}

// Keep the texts below 128 bytes: ShowControlHelp compares with a buffer of that size, and a
// longer one would be set again at every idle message.
static const struct {
  int id;
  const char *text;
} ControlHelp[] = {
    {IDC_TBSET_LIST, "変更したいツールバーボタンを選択してください"},
    {IDC_TBSET_CHANGE, "選択されているツールバーボタンを変更します"},
    {IDC_TBSET_ADD, "新たにツールバーボタンを追加します"},
    {IDC_TBSET_DELETE, "選択されているツールバーボタンを削除します"},
    {IDC_TBSET_SAVE, "設定されているツールバー定義をファイルに保存します"},
    {IDOK, "設定を終了します"},
    {IDCANCEL, "変更した内容を無効にして終了します"},
    {IDC_TBSET_UP, "選択されているツールバーボタンを上へ移動します"},
    {IDC_TBSET_DOWN, "選択されているツールバーボタンを下へ移動します"},
};

static void ShowControlHelp(HWND d) {
  HWND focus = GetFocus();
  // A focus outside the dialog's direct children gives id 0, which clears the help line.
  int id = focus && GetParent(focus) == d ? GetDlgCtrlID(focus) : 0;
  const char *text = "";
  for (const auto &h : ControlHelp)
    if (h.id == id) text = h.text;
  char now[128] = "";
  HWND bar = GetDlgItem(d, IDC_DLG_STATUS);
  GetWindowTextA(bar, now, sizeof now);
  // Set just when it differs, since idle messages come repeatedly and rewriting the same text
  // would flicker.
  if (std::strcmp(now, text)) SetWindowTextA(bar, text);
}

static INT_PTR CALLBACK SetProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      Refill(d, 0);
      EnableButtons(d);
      return TRUE;
    case WM_MEASUREITEM:
      MeasureLine(d, (MEASUREITEMSTRUCT *)lp);
      return TRUE;
    case WM_DRAWITEM:
      DrawLine((const DRAWITEMSTRUCT *)lp);
      return TRUE;
    case WMU_DIALOG_IDLE:
      ShowControlHelp(d);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDC_TBSET_LIST:
          if (HIWORD(wp) == LBN_DBLCLK) Change(d);
          // Runs for any notification of the list, as a new selection changes which buttons apply.
          EnableButtons(d);
          return TRUE;
        case IDC_TBSET_CHANGE: Change(d); break;
        case IDC_TBSET_ADD: Add(d); break;
        case IDC_TBSET_DELETE: Delete(d); break;
        case IDC_TBSET_UP: Move(d, -1); break;
        case IDC_TBSET_DOWN: Move(d, 1); break;
        case IDOK:
          Apply();
          EndDialog(d, 1);
          return TRUE;
        case IDC_TBSET_SAVE:
          Save(d);
          return TRUE;
        case IDCANCEL:
          // The question is asked just after a change; any answer but Yes keeps the dialog open.
          if (Work.changed &&
              MessageBoxPrintfOwner(AsWindowRef(d), SetCaption, MB_YESNO | MB_ICONQUESTION,
                                    "変更したツールバー定義が無効になります\nよろしいですか？\n"
                                    "設定に戻るには「いいえ」を選んでください") != IDYES)
            return TRUE;
          EndDialog(d, 0);
          return TRUE;
        default:
          return FALSE;
      }
      // Reached after the commands that break out of the switch, which may have changed the line
      // count or the selection.
      EnableButtons(d);
      return TRUE;
  }
  return FALSE;
}

void ToolBarSetCommand(Document *) {
  // Zeroed memory is required: the whole array is later passed to ToolBarWorkFree, unused entries
  // included.
  Work.list = (ToolbarButton *)std::calloc(TB_WORK_MAX, sizeof(ToolbarButton));
  if (!Work.list) {
    TRACE0();
    return;
  }
  // Work has to be filled before the dialog starts, because measuring and drawing read it
  // directly.
  Work.n = ToolBarWorkBuild(Work.list, TB_WORK_MAX);
  Work.changed = 0;
  HideTooltip((uint32_t)-1);
  DoDialog((const void *)SetProc, DLG_TOOLBAR_SET, AsWindowRef(FrameWindow));
  ToolBarWorkFree(Work.list, TB_WORK_MAX);
  std::free(Work.list);
  Work = {};
}
