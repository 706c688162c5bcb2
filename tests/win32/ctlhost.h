// ctlhost -- a plain top-level window for the tests of the library's own
// window classes: it records the WM_COMMAND and "toolbar_command" messages
// its children send or post, and reads back what they painted.
#ifndef BV_TESTS_WIN32_CTLHOST_H
#define BV_TESTS_WIN32_CTLHOST_H

#include <windows.h>

#include <vector>

struct HostMessage {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  int sent;  // 1: arrived through SendMessage, 0: posted
};

struct CtlHost {
  HWND window;
  UINT watched;                        // a registered message to record too
  std::vector<HostMessage> got;
  LRESULT answer;                      // what a recorded message returns
  LRESULT (*onMessage)(UINT, WPARAM, LPARAM);  // or this, when set
};

inline CtlHost &Host() {
  static CtlHost h;
  return h;
}

inline LRESULT CALLBACK CtlHostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  CtlHost &h = Host();
  if (msg == WM_COMMAND || (h.watched && msg == h.watched)) {
    h.got.push_back({msg, wp, lp, InSendMessage() ? 1 : 0});
    return h.onMessage ? h.onMessage(msg, wp, lp) : h.answer;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

// A visible top-level window of width x height (client), recording `watched`.
inline HWND CtlHostOpen(int width, int height, UINT watched) {
  CtlHost &h = Host();
  static int registered;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CtlHostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "BvCtlHost";
    registered = RegisterClassA(&wc) != 0;
  }
  RECT r = {0, 0, width, height};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  h.window = CreateWindowA("BvCtlHost", "host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 10,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  h.watched = watched;
  h.got.clear();
  h.answer = 0;
  h.onMessage = nullptr;
  ShowWindow(h.window, SW_SHOW);
  SetForegroundWindow(h.window);
  UpdateWindow(h.window);
  return h.window;
}

inline void CtlHostClose() {
  CtlHost &h = Host();
  if (h.window) DestroyWindow(h.window);
  h.window = nullptr;
  h.got.clear();
}

// Dispatches every waiting message (posted ones reach the host this way).
inline void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Pixel of window w at client point (x, y), after painting what is due.
inline COLORREF PixelAt(HWND w, int x, int y) {
  UpdateWindow(w);
  HDC dc = GetDC(w);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(w, dc);
  return c;
}

// Number of pixels in the client rectangle (x0, y0)-(x1, y1) of colour c.
inline int CountPixels(HWND w, int x0, int y0, int x1, int y1, COLORREF c) {
  UpdateWindow(w);
  HDC dc = GetDC(w);
  int n = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      if (GetPixel(dc, x, y) == c) n++;
  ReleaseDC(w, dc);
  return n;
}

inline LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

#endif
