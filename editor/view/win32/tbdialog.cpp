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

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/fkeys.h"
#include "editor/resources/dlgids.h"
#include "editor/store/error.h"
#include "editor/store/strutil.h"
#include "editor/view/frame.h"
#include "editor/view/medit.h"
#include "editor/view/toolbar.h"
#include "editor/view/win32/font.h"
#include "editor/view/win32/toolbar.h"
#include "editor/view/win32/view.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("tbdialog", 1);

static const char SetCaption[] = "ツールバーの設定";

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
    std::snprintf(text, sizeof text, "ToolBar%d", (int)(b.id - TB_MARKER_ID) + 1);
    for (int i = 0; i < 80; i++) AppendPrintf(text, sizeof text, "-");
    TextOutA(dc, x, y, text, (int)std::strlen(text));
    return;
  }
  FunctionText(b, fn, sizeof fn);
  if (b.icon) {
    int side = r.bottom - r.top - 2;
    DrawIconEx(dc, x, r.top + 1, (HICON)b.icon, side, side, 0, nullptr, DI_NORMAL);
    std::snprintf(text, sizeof text, "%-15.60s %s", TipOf(b), fn);
    TextOutA(dc, x + 16 * tm.tmAveCharWidth, y, text, (int)std::strlen(text));
  } else {
    char label[64];
    CopyBoundedDbcs(label, b.label ? b.label : "", sizeof label);
    std::snprintf(text, sizeof text, "%-15s %-15.60s %s", label, TipOf(b), fn);
    TextOutA(dc, x, y, text, (int)std::strlen(text));
  }
}

static HWND List(HWND d) { return GetDlgItem(d, IDC_TBSET_LIST); }

static int Selected(HWND d) { return (int)SendMessageA(List(d), LB_GETCURSEL, 0, 0); }

static void Refill(HWND d, int select) {
  HWND list = List(d);
  int top = (int)SendMessageA(list, LB_GETTOPINDEX, 0, 0);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < Work.n; i++) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)i);
  SendMessageA(list, LB_SETTOPINDEX, top, 0);
  if (select >= 0) SendMessageA(list, LB_SETCURSEL, select, 0);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

static void EnableButtons(HWND d) {
  int i = Selected(d);
  bool entry = i >= 0 && i < Work.n && !IsBarMarker(Work.list[i]);
  EnableWindow(GetDlgItem(d, IDC_TBSET_ADD), Work.n < TB_WORK_MAX - 1 && Work.n - TB_BARS < TB_MAX);
  EnableWindow(GetDlgItem(d, IDC_TBSET_CHANGE), entry);
  EnableWindow(GetDlgItem(d, IDC_TBSET_DELETE), entry);
  EnableWindow(GetDlgItem(d, IDC_TBSET_UP), entry && i > 1);
  EnableWindow(GetDlgItem(d, IDC_TBSET_DOWN), entry && i + 1 < Work.n);
  EnableWindow(GetDlgItem(d, IDC_TBSET_SAVE), KeyFileName != nullptr);
}

// ---- one button (dialog 227) ------------------------------------------------------------

static void SetFields(HWND d, const ToolbarButton &b) {
  char fn[256] = "";
  int row = CommandIndexById(b.id);
  if (b.macroName || b.macroText)
    std::snprintf(fn, sizeof fn, "$%s", b.macroName ? b.macroName : b.macroText);
  else if (b.kind == TB_KIND_COMBO)
    std::snprintf(fn, sizeof fn, "SearchCombo");
  else if (b.kind >= 1 && b.kind <= 20)
    std::snprintf(fn, sizeof fn, "%d", b.kind);
  else if (b.kind == TB_KIND_COMMAND && row >= 0)
    std::snprintf(fn, sizeof fn, "%s", CommandName(row));
  SetDlgItemTextA(d, IDC_TBBTN_FUNCTION, fn);
  SetDlgItemTextA(d, IDC_TBBTN_LABEL, b.label ? b.label : "");
  SetDlgItemTextA(d, IDC_TBBTN_ICON, b.icon ? (b.iconName ? b.iconName : "*") : "");
  SetDlgItemTextA(d, IDC_TBBTN_TOOLTIP, b.tooltip && b.tooltip[0] != TB_LIBRARY_MARK ? b.tooltip : "");
  CheckRadioButton(d, IDC_TBBTN_TEXT_MODE, IDC_TBBTN_ICON_MODE,
                   b.icon ? IDC_TBBTN_ICON_MODE : IDC_TBBTN_TEXT_MODE);
}

static void Replace(char **field, const char *text) {
  std::free(*field);
  *field = text && text[0] ? strdup(text) : nullptr;
}

// The fields into b: 1, or 0 when the function names no command.
static int TakeFields(HWND d, ToolbarButton *b) {
  char fn[256], label[256], icon[256], tip[256];
  GetDlgItemTextA(d, IDC_TBBTN_FUNCTION, fn, sizeof fn);
  GetDlgItemTextA(d, IDC_TBBTN_LABEL, label, sizeof label);
  GetDlgItemTextA(d, IDC_TBBTN_ICON, icon, sizeof icon);
  GetDlgItemTextA(d, IDC_TBBTN_TOOLTIP, tip, sizeof tip);
  uint32_t id;
  int kind;
  const char *macro = nullptr;
  if (!fn[0]) {
    id = TB_INERT_ID;
    kind = TB_KIND_INERT;
  } else if (fn[0] == '$') {
    id = b->id >= 6001 && b->id <= 7000 ? b->id : 6001;
    kind = TB_KIND_COMMAND;
    macro = fn + 1;
  } else if (fn[0] >= '0' && fn[0] <= '9') {
    int n = std::atoi(fn);
    id = 1;
    kind = (n >= 1 && n <= 20) || n == TB_KIND_COMBO ? n : 1;
  } else if (!std::strcmp(fn, "SearchCombo")) {
    id = 1;
    kind = TB_KIND_COMBO;
  } else if ((id = CommandIdByName(fn)) != 0) {
    kind = TB_KIND_COMMAND;
  } else {
    MessageBoxPrintfOwner(AsWindowRef(d), SetCaption, MB_ICONEXCLAMATION, "定義名が不正です %s", fn);
    return 0;
  }
  Host.debugLine(fn);
  b->id = id;
  b->kind = (uint8_t)kind;
  Replace(&b->macroName, macro);
  if (macro) Replace(&b->macroText, nullptr);
  bool iconMode = IsDlgButtonChecked(d, IDC_TBBTN_ICON_MODE) == BST_CHECKED && icon[0];
  if (iconMode) {
    const char *old = b->icon ? (b->iconName ? b->iconName : "*") : "";
    if (!b->icon || std::strcmp(old, icon) != 0) {
      int w, h;
      HICON got = LoadButtonIcon(icon, &w, &h, id);
      if (got) {  // a failed load keeps the old icon
        if (b->icon) DestroyIcon((HICON)b->icon);
        b->icon = got;
        b->iconWidth = (uint8_t)w;
        b->iconHeight = (uint8_t)h;
        Replace(&b->iconName, std::strcmp(icon, "*") ? icon : nullptr);
      }
    }
  }
  if (iconMode && b->icon) {
    Replace(&b->label, nullptr);
  } else {
    if (b->icon) DestroyIcon((HICON)b->icon);
    b->icon = nullptr;
    b->iconWidth = b->iconHeight = 0;
    Replace(&b->iconName, nullptr);
    Replace(&b->label, label[0] ? label : (b->id != TB_INERT_ID ? "?" : " "));
  }
  Replace(&b->tooltip, tip);
  if (!b->tooltip && b->icon && id >= 1000 && id <= 5000) {
    char lib[TB_TOOLTIP_MAX + 2];
    lib[0] = TB_LIBRARY_MARK;
    if (ToolbarHook.libraryTooltip(id, lib + 1, TB_TOOLTIP_MAX + 1) > 0) Replace(&b->tooltip, lib);
  }
  return 1;
}

static INT_PTR CALLBACK ButtonProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(d, DWLP_USER, lp);
      SetFields(d, *(ToolbarButton *)lp);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        if (TakeFields(d, (ToolbarButton *)GetWindowLongPtrA(d, DWLP_USER))) EndDialog(d, 1);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(d, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

static int EditButton(HWND d, ToolbarButton *b) {
  return DoDialogParam((const void *)ButtonProc, DLG_TOOLBAR_BUTTON, AsWindowRef(d), (intptr_t)b) == 1;
}

// ---- the list's buttons --------------------------------------------------------------------

static void Change(HWND d) {
  int i = Selected(d);
  if (i < 0 || i >= Work.n || IsBarMarker(Work.list[i])) return;
  if (!EditButton(d, &Work.list[i])) return;
  Work.changed = 1;
  Refill(d, i);
}

static void Add(HWND d) {
  if (Work.n >= TB_WORK_MAX - 1) return;
  ToolbarButton b = {};
  b.id = TB_INERT_ID;
  if (!EditButton(d, &b)) {
    FreeButton(&b);
    return;
  }
  int at = Selected(d);
  at = at < 0 ? Work.n : at + 1;
  std::memmove(&Work.list[at + 1], &Work.list[at], (size_t)(Work.n - at) * sizeof b);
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
  Apply();
  EndDialog(d, 1);
  if (WriteToolBarSections())
    MessageBoxPrintf(SetCaption, MB_ICONINFORMATION, "ツールバー定義を保存しました");
  else
    MessageBoxPrintf(SetCaption, MB_ICONEXCLAMATION, "ツールバー定義を保存できませんでした");
}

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
  int id = focus && GetParent(focus) == d ? GetDlgCtrlID(focus) : 0;
  const char *text = "";
  for (const auto &h : ControlHelp)
    if (h.id == id) text = h.text;
  char now[128] = "";
  HWND bar = GetDlgItem(d, IDC_DLG_STATUS);
  GetWindowTextA(bar, now, sizeof now);
  if (std::strcmp(now, text)) SetWindowTextA(bar, text);
}

static INT_PTR CALLBACK SetProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      Refill(d, 0);
      EnableButtons(d);
      return TRUE;
    case WM_MEASUREITEM: {
      MEASUREITEMSTRUCT *m = (MEASUREITEMSTRUCT *)lp;
      m->itemHeight = 24;
      return TRUE;
    }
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
      EnableButtons(d);
      return TRUE;
  }
  return FALSE;
}

void ToolBarSetCommand(Document *) {
  Work.list = (ToolbarButton *)std::calloc(TB_WORK_MAX, sizeof(ToolbarButton));
  if (!Work.list) {
    TRACE0();
    return;
  }
  Work.n = ToolBarWorkBuild(Work.list, TB_WORK_MAX);
  Work.changed = 0;
  HideTooltip((uint32_t)-1);
  DoDialog((const void *)SetProc, DLG_TOOLBAR_SET, AsWindowRef(FrameWindow));
  ToolBarWorkFree(Work.list, TB_WORK_MAX);
  std::free(Work.list);
  Work = {};
}
