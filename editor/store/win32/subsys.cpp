// subsys, Win32 side of sub: locked global memory, the system beep, dialog
// controls' fonts and styles, window texts.
#include <windows.h>

#include "editor/store/sub.h"
#include "lib/wwindow.h"

void PlatformBeep() { MessageBeep(0); }

void *PlatformGlobalAlloc(unsigned flags, uint32_t bytes) {
  HGLOBAL h = GlobalAlloc(flags, bytes);
  if (!h) return nullptr;
  void *p = GlobalLock(h);
  if (!p) GlobalFree(h);
  return p;
}

int PlatformGlobalFree(void *p) {
  HGLOBAL h = GlobalHandle(p);
  if (!h) return -1;
  if (GlobalUnlock(h)) return 1;  // still locked by someone else: keep it
  return GlobalFree(h) ? -1 : 0;
}

int PlatformGetWindowText(WindowRef w, char *out, int size) {
  if (size > 0) out[0] = 0;
  return w ? GetWindowTextA((HWND)w, out, size) : -1;
}

void PlatformSetWindowText(WindowRef w, const char *text) {
  if (w) SetWindowTextA((HWND)w, text);
}

void SetFixedFont(WindowRef dialog, int controlId) {
  static HFONT fixed = nullptr;  // fetched once; a stock object is never freed
  if (!fixed) fixed = (HFONT)GetStockObject(SYSTEM_FIXED_FONT);
  SendDlgItemMessageA((HWND)dialog, controlId, WM_SETFONT, (WPARAM)fixed, 0);
}

void SetContextHelpStyle(WindowRef window) {
  if (!IsWindows4() && !IsWindowsNT351()) return;  // the versions with context help
  HWND w = (HWND)window;
  SetWindowLongA(w, GWL_EXSTYLE, GetWindowLongA(w, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
}
