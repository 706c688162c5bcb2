// geomsys (Win32) -- the window operations of the geometry module: client
// size, focus, invalidation, scroll bars, caret, redraw and the beep, on the
// document windows (a WindowRef is the HWND).
#include <windows.h>

#include "editor/store/geom.h"
#include "lib/modid.h"

// Routes the geometry module's window work to Win32 by way of function pointers in GeomHook.
// GeomInstallSystem fills those entries, so it must run before a call through them can arrive
// here. The wrappers keep no state of their own.
MODULE_ID("geomsys", 1);

static HWND hwndOf(WindowRef w) { return (HWND)w; }
static int barOf(int bar) { return bar == GEOM_BAR_VERT ? SB_VERT : SB_HORZ; }

static void clientSize(WindowRef w, int *width, int *height) {
  RECT r = {0, 0, 0, 0};
  GetClientRect(hwndOf(w), &r);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

static int hasFocus(WindowRef w) { return GetFocus() == hwndOf(w); }

// Four -1 values mean the whole client area; -1 in only some of them is an ordinary coordinate.
// The background is not erased, so painting must cover the old pixels.
static void invalidateRect(WindowRef w, int left, int top, int right, int bottom) {
  if (left == -1 && top == -1 && right == -1 && bottom == -1) {
    InvalidateRect(hwndOf(w), nullptr, FALSE);
    return;
  }
  RECT r = {left, top, right, bottom};
  InvalidateRect(hwndOf(w), &r, FALSE);
}

static void setScrollRange(WindowRef w, int bar, int min, int max) {
  SetScrollRange(hwndOf(w), barOf(bar), min, max, TRUE);
}

// A page of 0 or less leaves the bar's page size as it was. With range 0 to 99 and page 10,
// Windows limits the position to 90.
static void setScrollPos(WindowRef w, int bar, int pos, int page) {
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  if (page > 0) {
    si.fMask |= SIF_PAGE;
    si.nPage = (UINT)page;
  }
  SetScrollInfo(hwndOf(w), barOf(bar), &si, TRUE);
}

static int proportionalScrollBoxes() {
  // SetScrollInfo's page exists from Windows 95 and NT 4 on
  return (GetVersion() & 0xFF) >= 4;
}

// A new caret starts hidden until showCaret.
static void createCaret(WindowRef w, int width, int height) {
  CreateCaret(hwndOf(w), nullptr, width, height);
}
static void setCaretPos(WindowRef, int x, int y) { SetCaretPos(x, y); }
static void showCaret(WindowRef w) { ShowCaret(hwndOf(w)); }
static void hideCaret(WindowRef w) { HideCaret(hwndOf(w)); }
static void setRedraw(WindowRef w, int on) {
  SendMessageA(hwndOf(w), WM_SETREDRAW, on ? TRUE : FALSE, 0);
}
static void beep() { MessageBeep(0); }

void GeomInstallSystem() {
  GeomHook.clientSize = clientSize;
  GeomHook.hasFocus = hasFocus;
  GeomHook.invalidateRect = invalidateRect;
  GeomHook.setScrollRange = setScrollRange;
  GeomHook.setScrollPos = setScrollPos;
  GeomHook.proportionalScrollBoxes = proportionalScrollBoxes;
  GeomHook.createCaret = createCaret;
  GeomHook.setCaretPos = setCaretPos;
  GeomHook.showCaret = showCaret;
  GeomHook.hideCaret = hideCaret;
  GeomHook.setRedraw = setRedraw;
  GeomHook.beep = beep;
}
