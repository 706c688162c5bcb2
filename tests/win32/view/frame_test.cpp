// The frame window in this process: its MDI client and timer, the answers of
// its private messages, the transparent-frame region, and the close.
#include <windows.h>

#include <gtest/gtest.h>

#include "editor/view/frame.h"
#include "editor/view/medit.h"
#include "editor/view/win32/view.h"

HINSTANCE AppInstance;  // WinMain's in the program

namespace {

LRESULT CALLBACK ChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefMDIChildProcA(w, m, wp, lp);
}

struct FrameWindowTest : ::testing::Test {
  static void SetUpTestSuite() {
    AppInstance = GetModuleHandleA(nullptr);
    ASSERT_EQ(1, FrameRegisterClass(AppInstance));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ChildProc;
    wc.hInstance = AppInstance;
    wc.lpszClassName = "FrameTestChild";
    ASSERT_NE(0, RegisterClassA(&wc));
  }
  void SetUp() override {
    ASSERT_EQ(1, FrameCreate());
    ASSERT_NE(nullptr, FrameWindow);
    ShowWindow(FrameWindow, SW_SHOWNORMAL);
    SetWindowPos(FrameWindow, nullptr, 50, 50, 600, 400, SWP_NOZORDER);
  }
  void TearDown() override {
    FrameSetRegionMode(0);
    FrameDestroy();
    EXPECT_EQ(nullptr, FrameWindow);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {}  // the quit message of the close
  }
};

TEST_F(FrameWindowTest, MessagesAndClose) {
  HWND client = MdiClientWindow;
  ASSERT_TRUE(IsWindow(client));
  EXPECT_EQ(FrameWindow, GetParent(client));
  RegistrySaveNum = 6;
  EXPECT_EQ(6, SendMessageA(FrameWindow, WMU_GETREGNUMBER, 0, 0));
  RegistrySaveNum = 0;
  EXPECT_EQ(0, SendMessageA(FrameWindow, WMU_GETTRAYICON, 0, 0));

  // 3031 destroys a window only when the frame posted it itself
  // (PostDestroyWindow); the same number from anywhere else does nothing.
  HWND victim = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 1, 1, FrameWindow, nullptr,
                              AppInstance, nullptr);
  HWND other = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 1, 1, FrameWindow, nullptr,
                             AppInstance, nullptr);
  SendMessageA(FrameWindow, WMU_DESTROYWINDOW, (WPARAM)victim, 0);
  PostMessageA(FrameWindow, WMU_DESTROYWINDOW, (WPARAM)victim, 0);
  MSG pm;
  while (PeekMessageA(&pm, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&pm);
  EXPECT_TRUE(IsWindow(victim));
  ASSERT_EQ(1, PostDestroyWindow(victim));
  SendMessageA(FrameWindow, WMU_DESTROYWINDOW, (WPARAM)other, 0);  // not the one asked for
  while (PeekMessageA(&pm, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&pm);
  EXPECT_FALSE(IsWindow(victim));
  EXPECT_TRUE(IsWindow(other));
  DestroyWindow(other);

  // The maximised frame keeps its border off the screen.
  MINMAXINFO mm = {};
  SendMessageA(FrameWindow, WM_GETMINMAXINFO, 0, (LPARAM)&mm);
  EXPECT_EQ(-GetSystemMetrics(SM_CXFRAME), mm.ptMaxPosition.x);
  EXPECT_EQ(-GetSystemMetrics(SM_CYFRAME), mm.ptMaxPosition.y);

  // A menu opening marks the pop-up; a click on the frame clears it and is eaten.
  SendMessageA(FrameWindow, WM_INITMENU, 0, 0);
  EXPECT_EQ(1, PopupActive());
  EXPECT_EQ(MA_ACTIVATEANDEAT, SendMessageA(FrameWindow, WM_MOUSEACTIVATE, 0, 0));
  EXPECT_EQ(0, PopupActive());

  // The restored frame remembers where it stands.
  RECT r;
  GetWindowRect(FrameWindow, &r);
  SendMessageA(FrameWindow, WM_MOVE, 0, 0);
  EXPECT_EQ(r.left, FrameWindowRect.left);
  EXPECT_EQ(r.bottom, FrameWindowRect.bottom);

  // The close box ends the frame (no document window asks to stay).
  SendMessageA(FrameWindow, WM_CLOSE, 0, 0);
  EXPECT_EQ(nullptr, FrameWindow);
  MSG m;
  bool quit = false;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) quit |= m.message == WM_QUIT;
  EXPECT_TRUE(quit);
}

// Region mode: the empty MDI client is cut out of the frame, the document
// windows and the frame's own border and caption stay; a maximised document
// window takes the region away.
TEST_F(FrameWindowTest, TransparentFrameRegion) {
  MDICREATESTRUCTA mc = {};
  mc.szClass = "FrameTestChild";
  mc.szTitle = "doc";
  mc.hOwner = AppInstance;
  mc.x = 10;
  mc.y = 10;
  mc.cx = 150;
  mc.cy = 100;
  HWND child = (HWND)SendMessageA(MdiClientWindow, WM_MDICREATE, 0, (LPARAM)&mc);
  ASSERT_NE(nullptr, child);
  FrameSetRegionMode(1);

  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(ERROR, GetWindowRgn(FrameWindow, rgn));
  RECT frame, doc, client;
  GetWindowRect(FrameWindow, &frame);
  GetWindowRect(child, &doc);
  GetClientRect(MdiClientWindow, &client);
  MapWindowPoints(MdiClientWindow, nullptr, (POINT *)&client, 2);
  auto inside = [&](int x, int y) { return PtInRegion(rgn, x - frame.left, y - frame.top) != 0; };
  EXPECT_TRUE(inside((doc.left + doc.right) / 2, (doc.top + doc.bottom) / 2));
  EXPECT_FALSE(inside(client.right - 5, client.bottom - 5));  // empty client area
  EXPECT_TRUE(inside(frame.left + 2, frame.top + 2));          // the border

  ActiveDocumentWindow = child;
  ShowWindow(child, SW_MAXIMIZE);
  FrameRegionUpdate();
  EXPECT_EQ(ERROR, GetWindowRgn(FrameWindow, rgn));
  ActiveDocumentWindow = nullptr;
  DeleteObject(rgn);
}

}  // namespace
