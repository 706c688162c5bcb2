// ydlgsts, the window -- the dialog status bar.  Each window owns a
// DLGSTATUS_TEXT-byte buffer (window word 0) from WM_CREATE to WM_NCDESTROY.
// Owns: the system fixed font's character size, measured at registration.
#include "lib/win32/ydlgsts.h"

#include <cstdlib>
#include <cstring>

#include "lib/modid.h"
#include "lib/win32/wfile.h"
#include "lib/wstr.h"
#include "lib/ydlgsts.h"

// Registration measures the fixed font into CharW and CharH, so it has to come before the first
// window, which places itself by that height in WM_CREATE. WM_SETTEXT stores the text in the
// window's buffer and invalidates; WM_PAINT later draws from that buffer. WM_GETTEXT answers from
// the same buffer. Both classes share one window procedure and differ in name and in the style
// passed.
MODULE_ID("ydlgsts.win32", 1);

static int CharW, CharH;  // of the system fixed font

static char *Buffer(HWND w) { return (char *)GetWindowLongPtrA(w, 0); }

// Along the bottom of the parent's client area, one text line high.
static void PlaceAtBottom(HWND w) {
  RECT pc;
  GetClientRect(GetParent(w), &pc);
  // The 7 extra pixels hold margins and border: with CharH 16 the strip is 23 high, Paint's box
  // runs from 2 to 21, the text fills rows 4 to 19 and the light bottom line lies on row 20.
  int h = CharH + 7;
  MoveWindow(w, 0, pc.bottom - h, pc.right, h, FALSE);
}

static void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// LineTo leaves out its end point, so each line starts where the one before stopped: the top right
// and bottom left corners stay dark, the bottom right one is light.
static void DrawBox(HDC dc, const RECT &box, const char *text) {
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN light = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(dc, dark);
  Line(dc, box.left, box.bottom - 1, box.left, box.top);
  Line(dc, box.left, box.top, box.right, box.top);
  SelectObject(dc, light);
  Line(dc, box.right - 1, box.top + 1, box.right - 1, box.bottom - 1);
  Line(dc, box.right - 1, box.bottom - 1, box.left, box.bottom - 1);
  // A pen still selected into a device context cannot be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(dark);
  DeleteObject(light);
  int n = DlgStatusFitBytes(text, (int)strlen(text), box.right - box.left, CharW);
  if (n <= 0) return;
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  TextOutA(dc, box.left + 2, box.top + 2, text, n);
  SelectObject(dc, oldFont);
}

static void Paint(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT client;
  GetClientRect(w, &client);
  RECT box = {2, 2, client.right - 2, client.bottom - 2};
  const char *text = Buffer(w) ? Buffer(w) : "";
  HDC mem = CreateCompatibleDC(dc);
  // Made from the window's context, because a new memory context holds a monochrome bitmap and
  // would give a monochrome picture.
  HBITMAP pic = mem ? CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr;
  if (pic && box.right > box.left && box.bottom > box.top) {
    HGDIOBJ oldPic = SelectObject(mem, pic);
    DrawBox(mem, box, text);
    // The two-pixel rim outside the box is left to the class brush.
    BitBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, mem, box.left,
           box.top, SRCCOPY);
    SelectObject(mem, oldPic);
  }
  if (pic) DeleteObject(pic);
  if (mem) DeleteDC(mem);
  EndPaint(w, &ps);
}

static LRESULT CALLBACK StatusProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      char *buf = (char *)calloc(1, DLGSTATUS_TEXT);
      // -1 makes the window's creation fail; the buffer word is then still null, which free
      // accepts.
      if (!buf) return -1;
      SetWindowLongPtrA(w, 0, (LONG_PTR)buf);
      PlaceAtBottom(w);
      return 0;
    }
    case WM_NCDESTROY:
      free(Buffer(w));
      SetWindowLongPtrA(w, 0, 0);
      break;
    case WM_PAINT:
      Paint(w);
      return 0;
    case WM_SETTEXT:
      if (Buffer(w)) {
        DlgStatusSetText(Buffer(w), (const char *)lp);
        // No erase is needed, since Paint covers the whole box in one copy; this avoids flicker.
        InvalidateRect(w, nullptr, FALSE);
      }
      break;  // the window's own title too
    case WM_GETTEXT: {
      char *buf = Buffer(w), *out = (char *)lp;
      if (!buf || !out || wp == 0) break;
      int n = (int)strlen(buf);
      // wp counts the closing zero: with wp 5 and ten bytes of text, four are copied and out[4]
      // ends them.
      if (n > (int)wp - 1) n = (int)wp - 1;
      memcpy(out, buf, n);
      out[n] = 0;
      SjisTruncate(out, n);
      // Measured again, because SjisTruncate may have shortened the text.
      return (LRESULT)strlen(out);
    }
  }
  return DefWindowProcA(w, msg, wp, lp);
}

static int Register(HINSTANCE instance, UINT classStyle, const char *name) {
  GetFontCharSize(nullptr, nullptr, (HFONT)GetStockObject(SYSTEM_FIXED_FONT), &CharW, &CharH);
  WNDCLASSA wc = {};
  wc.style = classStyle;
  wc.lpfnWndProc = StatusProc;
  // Room for the buffer pointer; Windows zeroes it, so Buffer gives null until WM_CREATE has run.
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  return RegisterClassA(&wc) ? 1 : 0;
}

int RegisterDlgStatusBarClass(HINSTANCE instance, UINT classStyle) {
  return Register(instance, classStyle, "BVDlgStatusBar");
}

int RegisterDlgStatusBar2Class(HINSTANCE instance, UINT classStyle) {
  return Register(instance, classStyle, "BVDlgStatusBar2");
}
