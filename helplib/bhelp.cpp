// bhelp -- the help hand-over library bvhelp: HelpProc, which hands a text
// from the help file (a command, a macro, a settings page) to the running
// editor, and the two small window classes a help topic can embed:
// "helpclass" (a pair of eyes following the pointer) and "helpcharclass"
// (one line of blinking text).
//
// Texts come from another program: HelpProc sends only a text terminated
// within HELP_TEXT_MAX bytes, and only to a window of the editor's frame
// class; a blinking-text window keeps its own copy, cut to HELP_CHAR_MAX.
// The eyes' state is shared by every "helpclass" window (there is one pointer).
#include "helplib/bhelp.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "lib/modid.h"
#include "lib/wstr.h"
#include "lib/wwindow.h"

MODULE_ID("bhelp", 1);

enum {
  WMU_HELPREQUEST = 3035,  // the editor's hand-over number for help texts
  EYES_TIMER = 21,
  EYES_SIZE = 32,
  EYES_ICON = 100,
  CHAR_WORD_TEXT = 0,      // helpcharclass window words
  CHAR_WORD_TIMER = 4,
  CHAR_WORD_TICK = 8,
  CHAR_WORDS = 12,
};

static const char FrameClass[] = "BVWclassframe32";
static const char EyesClass[] = "helpclass";
static const char CharClass[] = "helpcharclass";

static HINSTANCE Module;       // this library, for the eyes' icon

static struct {                // shared by every eyes window
  int iconMode;                // 1: show the icon in place of the eyes
  POINT lastPointer;           // pointer (screen) at the last paint
} Eyes;

static UINT_PTR NextCharTimer = 20;  // each blinking window takes the next id

// ---------------------------------------------------------------------------
// Hand-over

int HelpTextLength(const char *text) {
  if (!text) return -1;
  const void *end = std::memchr(text, 0, HELP_TEXT_MAX);
  return end ? (int)((const char *)end - text) : -1;
}

extern "C" int WINAPI HelpProc(const char *text) {
  int n = HelpTextLength(text);
  if (n < 0) return 0;
  HWND frame = FindWindowA(FrameClass, nullptr);
  if (!frame) return 0;
  COPYDATASTRUCT cd;
  cd.dwData = WMU_HELPREQUEST;
  cd.cbData = (DWORD)n + 1;
  cd.lpData = (void *)text;
  return (int)SendMessageA(frame, WM_COPYDATA, (WPARAM)frame, (LPARAM)&cd);
}

// ---------------------------------------------------------------------------
// Eyes

struct PupilWalk {
  int cx, cy;      // centre of the eye
  POINT kept;      // last point kept
  int done;        // a point outside the pupil's range was kept
};

// The range is an upright ellipse: the eye is twice as tall as wide.
static void CALLBACK PupilStep(int x, int y, LPARAM lp) {
  PupilWalk *w = (PupilWalk *)lp;
  if (w->done) return;
  w->kept.x = x;
  w->kept.y = y;
  int dx = x - w->cx, dy = y - w->cy;
  if (6 * dx * dx + dy * dy > 35) w->done = 1;
}

POINT EyePupil(int cx, int cy, int px, int py) {
  PupilWalk w = {cx, cy, {cx, cy}, 0};  // pointer at the centre: no points
  LineDDA(cx, cy, px, py, PupilStep, (LPARAM)&w);
  return w.kept;
}

static void PaintEyes(HWND hwnd, HDC mem) {
  RECT r = {0, 0, EYES_SIZE, EYES_SIZE};
  if (Eyes.iconMode) {
    FillRect(mem, &r, GetSysColorBrush(COLOR_WINDOW));
    HICON icon = LoadIconA(Module, MAKEINTRESOURCEA(EYES_ICON));
    if (icon) DrawIcon(mem, 0, 0, icon);
    return;
  }
  PatBlt(mem, 0, 0, EYES_SIZE, EYES_SIZE, WHITENESS);
  GetCursorPos(&Eyes.lastPointer);
  POINT p = Eyes.lastPointer;
  ScreenToClient(hwnd, &p);
  HGDIOBJ oldBrush = SelectObject(mem, GetStockObject(WHITE_BRUSH));
  HGDIOBJ oldPen = SelectObject(mem, GetStockObject(BLACK_PEN));
  Ellipse(mem, 0, 0, 16, 32);
  Ellipse(mem, 16, 0, 32, 32);
  SelectObject(mem, GetStockObject(BLACK_BRUSH));
  static const int centreX[2] = {8, 24};
  for (int cx : centreX) {
    POINT q = EyePupil(cx, 16, p.x, p.y);
    Ellipse(mem, q.x - 4, q.y - 4, q.x + 4, q.y + 4);
  }
  SelectObject(mem, oldPen);
  SelectObject(mem, oldBrush);
}

// The whole window is drawn into a memory bitmap first, against flicker.
static void OnEyesPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, EYES_SIZE, EYES_SIZE);
  if (mem && bmp) {
    HGDIOBJ old = SelectObject(mem, bmp);
    PaintEyes(hwnd, mem);
    BitBlt(dc, 0, 0, EYES_SIZE, EYES_SIZE, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
  }
  if (bmp) DeleteObject(bmp);
  if (mem) DeleteDC(mem);
  EndPaint(hwnd, &ps);
}

static void OnEyesTimer(HWND hwnd) {
  POINT p;
  if (!GetCursorPos(&p)) return;
  if (p.x != Eyes.lastPointer.x || p.y != Eyes.lastPointer.y)
    InvalidateRect(hwnd, nullptr, FALSE);
}

static LRESULT CALLBACK EyesProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_CREATE:
    MoveWindow(hwnd, 0, 0, EYES_SIZE, EYES_SIZE, FALSE);
    SetTimer(hwnd, EYES_TIMER, 100, nullptr);
    return 0;
  case WM_TIMER:
    OnEyesTimer(hwnd);
    return 0;
  case WM_RBUTTONDOWN:
    Eyes.iconMode = !Eyes.iconMode;
    InvalidateRect(hwnd, nullptr, TRUE);
    break;
  case WM_PAINT:
    OnEyesPaint(hwnd);
    return 0;
  case WM_NCDESTROY:
    KillTimer(hwnd, EYES_TIMER);
    break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// Blinking text

// The help viewer's embedded-window record: two 16-bit version numbers, the
// help file's name, then the text the topic gives the window.
struct EmbedData {
  WORD version;
  WORD helpVersion;
  const char *file;
  const char *text;
};
static_assert(offsetof(EmbedData, text) == 8, "text pointer at offset 8");

// A copy of the topic's text, cut to HELP_CHAR_MAX without splitting a
// character; null without a text or memory.
static char *CopyCharText(const EmbedData *data) {
  if (!data || !data->text) return nullptr;
  const char *end = (const char *)std::memchr(data->text, 0, HELP_CHAR_MAX);
  size_t n = end ? (size_t)(end - data->text) : HELP_CHAR_MAX - 1;
  char *copy = (char *)std::malloc(n + 1);
  if (!copy) return nullptr;
  std::memcpy(copy, data->text, n);
  copy[n] = 0;
  if (!end) SjisTruncate(copy, (int)n);
  return copy;
}

static void OnCharCreate(HWND hwnd, const CREATESTRUCTA *cs) {
  char *text = CopyCharText((const EmbedData *)cs->lpCreateParams);
  if (!text) {
    MoveWindow(hwnd, 0, 0, 1, 1, FALSE);
    return;
  }
  UINT_PTR id = NextCharTimer++;
  SetWindowLongPtrA(hwnd, CHAR_WORD_TEXT, (LONG_PTR)text);
  SetWindowLongA(hwnd, CHAR_WORD_TIMER, (LONG)id);
  SetWindowLongA(hwnd, CHAR_WORD_TICK, 0);
  SetTimer(hwnd, id, 500, nullptr);
  TEXTMETRICA tm = {};
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  MoveWindow(hwnd, 0, 0, (int)std::strlen(text) * tm.tmAveCharWidth, tm.tmHeight,
             FALSE);
}

// Every fourth half second the colours turn round.
static void OnCharPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  const char *text = (const char *)GetWindowLongPtrA(hwnd, CHAR_WORD_TEXT);
  int flash = GetWindowLongA(hwnd, CHAR_WORD_TICK) % 4 == 0;
  RECT r;
  GetClientRect(hwnd, &r);
  SetTextColor(dc, flash ? RGB(255, 255, 255) : RGB(0, 0, 0));
  SetBkColor(dc, flash ? RGB(0, 0, 0) : RGB(255, 255, 255));
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, text ? text : "",
              text ? (UINT)std::strlen(text) : 0, nullptr);
  EndPaint(hwnd, &ps);
}

static void OnCharDestroy(HWND hwnd) {
  char *text = (char *)GetWindowLongPtrA(hwnd, CHAR_WORD_TEXT);
  if (!text) return;
  KillTimer(hwnd, (UINT_PTR)GetWindowLongA(hwnd, CHAR_WORD_TIMER));
  SetWindowLongPtrA(hwnd, CHAR_WORD_TEXT, 0);
  std::free(text);
}

static LRESULT CALLBACK CharProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_CREATE:
    OnCharCreate(hwnd, (const CREATESTRUCTA *)lp);
    return 0;
  case WM_TIMER:
    InvalidateRect(hwnd, nullptr, FALSE);
    SetWindowLongA(hwnd, CHAR_WORD_TICK, GetWindowLongA(hwnd, CHAR_WORD_TICK) + 1);
    return 0;
  case WM_PAINT:
    OnCharPaint(hwnd);
    return 0;
  case WM_DESTROY:
    OnCharDestroy(hwnd);
    break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// Library entry

static void RegisterHelpClass(const char *name, WNDPROC proc, int extra) {
  WNDCLASSA wc = {};
  wc.style = IsWindowsNT() ? CS_GLOBALCLASS : 0;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = name;
  RegisterClassA(&wc);  // a failure leaves the class unregistered
}

// The classes' procedures live in this library: when it is unloaded while
// the process goes on, the classes go with it.
extern "C" BOOL WINAPI DllMain(HINSTANCE inst, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    Module = inst;
    RegisterHelpClass(EyesClass, EyesProc, 0);
    RegisterHelpClass(CharClass, CharProc, CHAR_WORDS);
  } else if (reason == DLL_PROCESS_DETACH && !reserved) {
    UnregisterClassA(EyesClass, nullptr);
    UnregisterClassA(CharClass, nullptr);
  }
  return TRUE;
}
