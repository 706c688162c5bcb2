// dlghelp, Windows side: control texts, combo strings, key names, enabling,
// the close label, the newly focused edit field, the input-method guard, the
// record lock of the utility library's controls and the MDI background.
#include <windows.h>

#include <cstring>

#include "editor/store/dlghelp.h"
#include "lib/yime.h"
#include "lib/zlistbox.h"

static HWND H(WindowRef w) { return (HWND)w; }

void PlatformSetDlgItemText(WindowRef dialog, int id, const char *text) {
  SetDlgItemTextA(H(dialog), id, text);
}

void PlatformComboAddString(WindowRef combo, const char *text) {
  SendMessageA(H(combo), CB_ADDSTRING, 0, (LPARAM)text);
}

int PlatformKeyName(int virtualKey, int extended, char *out, int size) {
  LONG scan = (LONG)MapVirtualKeyA((UINT)virtualKey, 0) << 16;
  if (extended) scan |= 1L << 24;
  return GetKeyNameTextA(scan, out, size) > 0;
}

void *PlatformLockControlRecord(WindowRef control) {
  return (void *)SendMessageA(H(control), EXLM_LOCK, 0, 0);
}

void PlatformUnlockControlRecord(WindowRef control) {
  SendMessageA(H(control), EXLM_UNLOCK, 0, 0);
}

// The tiled background's message and its "load this picture" word.
enum { MDI_BACKGROUND_MESSAGE = 4024, MDI_BACKGROUND_FILE = 0x1234 };

void PlatformSendBackground(WindowRef mdiClient, const char *file) {
  SendMessageA(H(mdiClient), MDI_BACKGROUND_MESSAGE, MDI_BACKGROUND_FILE, (LPARAM)file);
}

void EnableDlgItem(WindowRef dialog, int id, int enable) {
  EnableWindow(GetDlgItem(H(dialog), id), enable ? TRUE : FALSE);
}

void SetCancelToClose(WindowRef dialog) { SetDlgItemTextA(H(dialog), IDCANCEL, "終了"); }

static bool HasClass(HWND w, const char *name) {
  char cls[32];
  return GetClassNameA(w, cls, sizeof cls) > 0 && !lstrcmpiA(cls, name);
}

int FocusedEditId(WindowRef dialog, WindowRef *lastFocus) {
  HWND focus = GetFocus();
  if ((WindowRef)focus == *lastFocus) return 0;
  *lastFocus = (WindowRef)focus;
  if (!focus || !HasClass(focus, "Edit")) return 0;
  HWND parent = GetParent(focus);
  if (parent == H(dialog)) return GetDlgCtrlID(focus);
  if (parent && HasClass(parent, "ComboBox") && GetParent(parent) == H(dialog))
    return GetDlgCtrlID(parent);
  return 0;
}

// ---- the input-method guard ----------------------------------------------
// One chained procedure for all guarded controls (one window class), and
// whether the input method was open when the focus came: one field has the
// focus at a time.
static WNDPROC guardedProc;
static int imeWasOpen;

static LRESULT CALLBACK ImeOffProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETFOCUS) {
    imeWasOpen = SetImeOpen((WindowRef)w, 0);
  } else if (msg == WM_KILLFOCUS) {
    if (imeWasOpen) SetImeOpen((WindowRef)w, 1);
    imeWasOpen = 0;
  }
  return CallWindowProcA(guardedProc, w, msg, wp, lp);
}

void SubclassImeOff(WindowRef control) {
  WNDPROC old = (WNDPROC)SetWindowLongPtrA(H(control), GWLP_WNDPROC, (LONG_PTR)ImeOffProc);
  if (!guardedProc && old != ImeOffProc) guardedProc = old;
}
