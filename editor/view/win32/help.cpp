// help (Windows side) -- WinHelpA behind the seam, the owner of the calls,
// the control ids and the walk of the right button's help over a dialog.
#include "editor/view/help.h"

#include <windows.h>

#include "editor/commands/cmdhost.h"
#include "editor/commands/dialog.h"
#include "editor/resources/dlgids.h"
#include "lib/modid.h"

MODULE_ID("helpwin", 1);

enum { UPDOWN_ID = 3000, WALK_STEPS = 10 };

int PlatformWinHelp(WindowRef owner, const char *file, unsigned command, uintptr_t data) {
  return WinHelpA((HWND)owner, file, command, (ULONG_PTR)data) ? 1 : 0;
}

// The frame: the MDI client's parent.
WindowRef PlatformHelpOwner() {
  HWND client = (HWND)Host.mdiClient();
  return client ? (WindowRef)GetParent(client) : nullptr;
}

int PlatformControlId(WindowRef control, WindowRef *target) {
  HWND c = (HWND)control;
  int id = GetDlgCtrlID(c);
  if (id == UPDOWN_ID) {  // an up-down control stands for its buddy edit
    HWND buddy = (HWND)SendMessageA(c, WM_USER + 106 /* UDM_GETBUDDY */, 0, 0);
    if (buddy) {
      c = buddy;
      id = GetDlgCtrlID(buddy);
    }
  }
  if (target) *target = (WindowRef)c;
  return id;
}

static bool isGroupBox(HWND c) {
  char cls[16] = "";
  GetClassNameA(c, cls, sizeof cls);
  return !lstrcmpiA(cls, "Button") && (GetWindowLongA(c, GWL_STYLE) & 0xF) == BS_GROUPBOX;
}

static bool isButton(HWND c) {
  char cls[16] = "";
  GetClassNameA(c, cls, sizeof cls);
  return !lstrcmpiA(cls, "Button");
}

void DialogContextMenuHelp(WindowRef dialog, int x, int y, int dialogId) {
  HWND d = (HWND)dialog;
  POINT at = {x, y};
  HWND c = WindowFromPoint(at);
  if (c == d) {  // the dialog itself: the child whose rectangle holds the point
    c = nullptr;
    for (HWND k = GetWindow(d, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) {
      RECT r;
      GetWindowRect(k, &r);
      if (PtInRect(&r, at) && !isGroupBox(k)) {
        c = k;
        break;
      }
    }
  }
  if (!c || GetParent(c) != d) return;
  for (int step = 0; step < WALK_STEPS && c; step++) {
    int id = GetDlgCtrlID(c);
    if (id != -1 && id != 0xFFFF) {  // a numbered control, listed in the pairs or not
      DialogF1Help((WindowRef)c, dialogId);
      return;
    }
    // An unnumbered label passes on to the control after it, unless that is a button.
    HWND next = GetWindow(c, GW_HWNDNEXT);
    if (!next || isButton(next)) {
      DialogF1Help((WindowRef)c, dialogId);
      return;
    }
    c = next;
  }
}

// ---- the user help dialog (280) ------------------------------------------------------------

namespace {
struct UserHelpShown {
  const char *key, *text;
};
}  // namespace

static INT_PTR CALLBACK UserHelpProc(HWND d, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_INITDIALOG: {
      const UserHelpShown *u = (const UserHelpShown *)lp;
      SetDlgItemTextA(d, IDC_USER_HELP_KEY, u->key);
      SendDlgItemMessageA(d, IDC_USER_HELP_TEXT, WM_SETFONT, (WPARAM)GetStockObject(SYSTEM_FIXED_FONT), 0);
      SetDlgItemTextA(d, IDC_USER_HELP_TEXT, u->text);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        EndDialog(d, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

void PlatformUserHelpDialog(const char *key, const char *text) {
  UserHelpShown u{key, text};
  DoDialogParam((const void *)UserHelpProc, DLG_USER_HELP, Host.activeDocWindow(), (intptr_t)&u);
}
