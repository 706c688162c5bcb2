// msgbox, Win32 side of error: message boxes, the own message dialog 262,
// and the ExStatic control that shows its text.
//
// Dialog 262 is the program's template (msgbox.rc): an icon, the text, a
// placeholder that marks where the button row starts, and the buttons Yes,
// No, OK, Cancel and Help, all hidden; the flags choose which of them are
// shown and placed.  It runs on its own procedure, not through DoDialog:
// its Help button opens the topic the caller gave, where the wrapper would
// take the button for the dialog's own topic.  While a test has put an ask
// sink in place, the dialog is answered through AskUser like every other
// question.
#include <windows.h>

#include "editor/resources/dlgids.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "lib/ask.h"
#include "lib/modid.h"

MODULE_ID("msgbox", 2);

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

// ---- the dialog -------------------------------------------------------------------

struct DialogArgs {
  const char *caption;
  const char *text;
  unsigned flags;
  int helpTopic;
};

// Button order of the row, with the flag that selects each.
static const struct { int id; unsigned flag; } BUTTONS[] = {
    {IDYES, MD_YES}, {IDNO, MD_NO}, {IDOK, MD_OK}, {IDCANCEL, MD_CANCEL}, {IDC_DLG_HELP, MD_HELP},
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
      if (id == IDC_DLG_HELP) {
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
  ExStaticRegister(0);  // the text control's class
  DialogArgs a = {caption, text, flags, helpTopic};
  INT_PTR rc = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(DLG_MESSAGE),
                               (HWND)owner, MessageDialogProc, (LPARAM)&a);
  if (rc <= 0) ErrorTrace(ModuleId, __LINE__, "dialog %d", (int)rc);
  return rc > 0 ? (int)rc : IDCANCEL;
}
