// msgbox, Win32 side of error: message boxes, the own message dialog 262,
// and the ExStatic control that shows its text.
//
// Dialog 262 is built in memory (a DLGTEMPLATE), so it needs no resource
// script: an icon, the text, a placeholder that marks where the button row
// starts, and the buttons Yes, No, OK, Cancel and Help, of which the flags
// choose.  While a test has put an ask sink in place, the dialog is answered
// through AskUser like every other question.
#include <windows.h>

#include <vector>

#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "lib/ask.h"
#include "lib/modid.h"

MODULE_ID("msgbox", 1);

int PlatformMessageBox(WindowRef owner, const char *caption, const char *text,
                       unsigned style) {
  return AskUser(owner, caption, text, style);
}


// ---- ExStatic -------------------------------------------------------------------

static WNDPROC editProc = nullptr;     // the EDIT class's procedure
static bool exStaticRegistered = false;

// Selectable text that never keeps the focus: it goes straight back.
static LRESULT CALLBACK ExStaticProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETFOCUS) {
    HWND lost = (HWND)wp;
    if (lost) {
      SetFocus(lost);
      HWND parent = GetParent(w);
      if (GetParent(lost) == parent) SendMessageA(parent, WM_USER + 1, GetDlgCtrlID(lost), 0);
    }
    return 0;
  }
  return CallWindowProcA(editProc, w, msg, wp, lp);
}

int ExStaticRegister(int onlyFetch) {
  WNDCLASSA wc;
  if (!GetClassInfoA(nullptr, "EDIT", &wc)) {
    ErrorTrace(ModuleId, __LINE__, nullptr);
    return 0;
  }
  editProc = wc.lpfnWndProc;
  if (onlyFetch == 1 || exStaticRegistered) return 1;
  wc.lpfnWndProc = ExStaticProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "ExStatic";
  if (!RegisterClassA(&wc)) {
    ErrorTrace(ModuleId, __LINE__, nullptr);
    return 0;
  }
  exStaticRegistered = true;
  return 1;
}

// ---- the dialog template ----------------------------------------------------------

// Button order of the row, with the flag that selects each.
static const struct { int id; unsigned flag; const char *text; } BUTTONS[] = {
    {IDYES, MD_YES, "はい(&Y)"},
    {IDNO, MD_NO, "いいえ(&N)"},
    {IDOK, MD_OK, "OK"},
    {IDCANCEL, MD_CANCEL, "キャンセル"},
    {IDC_HELP_BUTTON, MD_HELP, "ヘルプ(&H)"},
};
enum { BUTTON_COUNT = sizeof BUTTONS / sizeof BUTTONS[0] };
enum { DLG_WIDTH = 280, DLG_HEIGHT = 96, BUTTON_W = 44, BUTTON_H = 14, ROW_Y = 74 };

struct TemplateWriter {
  std::vector<WORD> w;
  void align4() {
    if (w.size() % 2) w.push_back(0);
  }
  void text(const char *sjis) {
    int n = MultiByteToWideChar(932, 0, sjis, -1, nullptr, 0);
    size_t at = w.size();
    w.resize(at + (size_t)n);
    MultiByteToWideChar(932, 0, sjis, -1, (LPWSTR)&w[at], n);
  }
  void dword(DWORD v) {
    w.push_back(LOWORD(v));
    w.push_back(HIWORD(v));
  }
  void item(DWORD style, short x, short y, short cx, short cy, WORD id, const char *cls,
            WORD atom, const char *title) {
    align4();
    dword(style | WS_CHILD);
    dword(0);  // extended style
    w.push_back((WORD)x);
    w.push_back((WORD)y);
    w.push_back((WORD)cx);
    w.push_back((WORD)cy);
    w.push_back(id);
    if (cls) {
      text(cls);
    } else {
      w.push_back(0xFFFF);
      w.push_back(atom);
    }
    text(title);
    w.push_back(0);  // no creation data
  }
};

static std::vector<WORD> buildTemplate(const char *textClass) {
  TemplateWriter t;
  t.dword(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  t.dword(0);
  t.w.push_back(3 + BUTTON_COUNT);  // items: icon, text, row mark, buttons
  t.w.push_back(0);
  t.w.push_back(0);
  t.w.push_back(DLG_WIDTH);
  t.w.push_back(DLG_HEIGHT);
  t.w.push_back(0);  // no menu
  t.w.push_back(0);  // the dialog class
  t.w.push_back(0);  // the caption comes at WM_INITDIALOG
  t.w.push_back(9);
  t.text("ＭＳ Ｐゴシック");
  t.item(SS_ICON, 8, 8, 20, 20, IDC_MSG_ICON, nullptr, 0x0082, "");
  t.item(WS_VISIBLE | ES_MULTILINE | ES_READONLY, 36, 8, DLG_WIDTH - 44, ROW_Y - 14,
         IDC_MSG_TEXT, textClass, 0, "");
  t.item(0, 8, ROW_Y, 4, BUTTON_H, IDC_MSG_ROW, nullptr, 0x0082, "");
  for (const auto &b : BUTTONS)
    t.item(WS_TABSTOP | BS_PUSHBUTTON, 0, ROW_Y, BUTTON_W, BUTTON_H, (WORD)b.id, nullptr,
           0x0080, b.text);
  return t.w;
}

// ---- the dialog -------------------------------------------------------------------

struct DialogArgs {
  const char *caption;
  const char *text;
  unsigned flags;
  int helpTopic;
};

// The selected buttons in row order; with none, OK alone.
static unsigned shownButtons(unsigned flags) {
  unsigned shown = flags & (MD_YES | MD_NO | MD_OK | MD_CANCEL | MD_HELP);
  if (!(shown & (MD_YES | MD_NO | MD_OK | MD_CANCEL))) shown |= MD_OK;
  return shown;
}

static void placeButtons(HWND dlg, unsigned flags) {
  unsigned shown = shownButtons(flags);
  int count = 0;
  for (const auto &b : BUTTONS) count += (shown & b.flag) != 0;
  RECT unit = {0, 0, 4, 8};  // 4 dialog units: one base unit of the dialog font
  MapDialogRect(dlg, &unit);
  RECT row;
  GetWindowRect(GetDlgItem(dlg, IDC_MSG_ROW), &row);
  MapWindowPoints(nullptr, dlg, (POINT *)&row, 2);
  int x = row.left + unit.right * (1 + (count == 1 ? 19 : count == 2 ? 13 : count == 3 ? 6 : 0));
  for (const auto &b : BUTTONS) {
    HWND w = GetDlgItem(dlg, b.id);
    if (!(shown & b.flag)) continue;
    SetWindowPos(w, nullptr, x, row.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(w, SW_SHOW);
    x += unit.right * 13;
  }
}

static void initDialog(HWND dlg, const DialogArgs *a) {
  SetWindowLongPtrA(dlg, DWLP_USER, (LONG_PTR)a);
  SetWindowTextA(dlg, a->caption);
  if (a->flags & MD_ICON)
    SendDlgItemMessageA(dlg, IDC_MSG_ICON, STM_SETICON,
                        (WPARAM)LoadIcon(nullptr, IDI_EXCLAMATION), 0);
  ShowWindow(GetDlgItem(dlg, IDC_MSG_ICON), a->flags & MD_ICON ? SW_SHOW : SW_HIDE);
  SetDlgItemTextA(dlg, IDC_MSG_TEXT, a->text);
  placeButtons(dlg, a->flags);
}

static INT_PTR CALLBACK MessageDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  const DialogArgs *a = (const DialogArgs *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG:
      initDialog(dlg, (const DialogArgs *)lp);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wp);
      if (id == IDC_HELP_BUTTON) {
        StoreHook.showHelpTopic(a->helpTopic);
        return TRUE;
      }
      if (MessageDialogAnswerAllowed(a->flags, id)) EndDialog(dlg, id);
      return TRUE;
    }
  }
  return FALSE;
}

static bool askSinkInstalled() {
  AskSink s = SetAskSink(nullptr);
  SetAskSink(s);
  return s != nullptr;
}

int PlatformMessageDialog(WindowRef owner, const char *caption, const char *text,
                          unsigned flags, int helpTopic) {
  if (askSinkInstalled()) return AskUser(owner, caption, text, MessageDialogAskStyle(flags));
  ExStaticRegister(0);
  std::vector<WORD> tmpl = buildTemplate(exStaticRegistered ? "ExStatic" : "EDIT");
  DialogArgs a = {caption, text, flags, helpTopic};
  INT_PTR rc = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), (LPCDLGTEMPLATEA)tmpl.data(),
                                       (HWND)owner, MessageDialogProc, (LPARAM)&a);
  if (rc <= 0) ErrorTrace(ModuleId, __LINE__, "dialog %d", (int)rc);
  return rc > 0 ? (int)rc : IDCANCEL;
}
