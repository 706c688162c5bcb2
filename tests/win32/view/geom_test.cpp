// Window geometry on a real window: the scroll bars take the 0..1000 range,
// the position and page of the view, and the caret stands where the cursor
// is, through the Win32 side of the geometry hooks.
#include <windows.h>

#include <gtest/gtest.h>

#include "editor/store/geom.h"
#include "tests/store/editmodel.h"

namespace {

class GeomWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "GeomTestWindow";
    RegisterClassA(&wc);
    hwnd = CreateWindowA("GeomTestWindow", "geom", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL,
                         0, 0, 600, 400, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    StoreTestUp(160);
    GeomHook = GeomHooks();
    GeomSetting = GeomSettings();
    GeomInstallSystem();
    doc = &DocumentTable[0];
    MDoc m;
    for (int i = 0; i < 100; i++) m.push_back({"abc\tdef", 0});
    ASSERT_TRUE(OpenModel(doc, m, 200, 1));
    doc->firstWindow = (WindowRef)hwnd;
    doc->cellWidth = 8;
    doc->charHeight = 16;
    doc->rowHeight = 16;
    doc->tabWidth = 8;
    doc->lineNumberWidth = 0;
    doc->lineSpacingPixels = doc->xDotSpace = doc->bandHeight = 0;
    doc->showRuler = doc->showStatusLine = 0;
    doc->showVScroll = doc->showHScroll = 1;
    doc->leftColumn = 0;
  }
  void TearDown() override {
    GeomHook = GeomHooks();
    StoreTestDown();
    DestroyCaret();
    DestroyWindow(hwnd);
  }
  HWND hwnd = nullptr;
  Document *doc = nullptr;
};

TEST_F(GeomWindowTest, ScrollBarsFollowTheView) {
  RecalcWindowSize(doc);
  ASSERT_GT(doc->windowRows, 5);
  doc->windowRows = 20;  // a known page: 20 of 100 rows
  doc->windowColumns = 62;
  SetScrollRanges(doc);
  int lo = -1, hi = -1;
  GetScrollRange(hwnd, SB_VERT, &lo, &hi);
  EXPECT_EQ(0, lo);
  EXPECT_EQ(1000, hi);
  doc->topRow = 50;
  doc->cursorRow = 55;
  doc->wantedColumn = -1;
  doc->cursorOffsetInRow = 4;  // after the tab: column 8
  MakeCursorVisible(doc, nullptr);
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(hwnd, SB_VERT, &si));
  EXPECT_EQ(500, si.nPos);
  EXPECT_EQ(200u, si.nPage);
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(hwnd, SB_HORZ, &si));
  EXPECT_EQ(300u, si.nPage);  // 60 of 200 columns
  EXPECT_EQ(0, si.nPos);

  // a bar that is not shown gets the empty range
  doc->showHScroll = 0;
  SetScrollRanges(doc);
  GetScrollRange(hwnd, SB_HORZ, &lo, &hi);
  EXPECT_EQ(0, hi);
}

TEST_F(GeomWindowTest, CaretStandsAtTheCursor) {
  RecalcWindowSize(doc);
  doc->cursorRow = 3;
  doc->wantedColumn = -1;
  doc->cursorOffsetInRow = 4;
  MakeCursorVisible(doc, nullptr);
  EXPECT_EQ(8, doc->cursorColumn);
  EXPECT_EQ(TextLeftOffset(doc) + 8 * 8, doc->caretX);
  EXPECT_EQ(3 * 16 + 8, doc->caretY);  // CursorTypeDos: the lower half
  if (GetFocus() != hwnd) GTEST_SKIP() << "the test window has no focus here";
  POINT p = {-1, -1};
  ASSERT_TRUE(GetCaretPos(&p));
  EXPECT_EQ(doc->caretX, p.x);
  EXPECT_EQ(doc->caretY, p.y);
}

}  // namespace
