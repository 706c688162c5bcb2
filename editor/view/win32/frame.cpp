// frame -- the MDI frame window of class BVWclassframe32 and its MDI client.
#include <windows.h>

#include "editor/view/win32/view.h"
#include "lib/modid.h"

MODULE_ID("frame", 1);

const char FrameClassName[] = "BVWclassframe32";
const char ChildClassName[] = "BVWclasschild32";
static const char ProductName[] = "BV";

HWND FrameWindow;
HWND MdiClientWindow;

static bool FrameOnCreate(HWND hwnd) {
  CLIENTCREATESTRUCT ccs = {};
  ccs.idFirstChild = 8001;  // above every command and recent-file id
  MdiClientWindow = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                    WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL |
                                        WS_HSCROLL | WS_VISIBLE,
                                    0, 0, 0, 0, hwnd, nullptr, AppInstance, &ccs);
  return MdiClientWindow != nullptr;
}

static LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      return FrameOnCreate(hwnd) ? 0 : -1;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefFrameProcA(hwnd, MdiClientWindow, msg, wp, lp);
}

bool FrameRegisterClass(HINSTANCE instance) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = FrameClassName;
  return RegisterClassA(&wc) != 0;
}

HWND FrameCreate(int showCommand) {
  FrameWindow = CreateWindowExA(0, FrameClassName, ProductName,
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, nullptr,
                                nullptr, AppInstance, nullptr);
  if (!FrameWindow) return nullptr;
  ShowWindow(FrameWindow, showCommand);
  UpdateWindow(FrameWindow);
  return FrameWindow;
}
