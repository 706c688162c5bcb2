// Tests of the colour page's dialog procedure under Wine, on its template
// 237: rows, palettes, what is shown per row, the sample's colours and OK.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/view/win32/color.h"

namespace {

// The page from the program's own template (color.rc is linked in).
HWND MakePage() {
  // The dialog is modeless and has no owner, so each test drives it with SendMessageA, needs no
  // message loop and must end it with DestroyWindow.
  return CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(DLG_COLOR_PAGE), nullptr,
                            ColorPageProc, 0);
}

// LB_SETCURSEL moves the selection without notifying the parent, so LBN_SELCHANGE is sent by hand.
// Without it the page would go on showing the previous row.
void SelectRow(HWND page, int row) {
  SendDlgItemMessageA(page, IDC_COLOR_ROWS, LB_SETCURSEL, (WPARAM)row, 0);
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_COLOR_ROWS, LBN_SELCHANGE),
               (LPARAM)GetDlgItem(page, IDC_COLOR_ROWS));
}

void PickPalette(HWND page, int list, int entry) {
  SendDlgItemMessageA(page, list, LB_SETCURSEL, (WPARAM)entry, 0);
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), (LPARAM)GetDlgItem(page, list));
}

bool Shown(HWND page, int id) { return (GetWindowLongA(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; }

// The hook takes a plain function, which cannot reach the fixture, so the count is a global that
// SetUp sets to zero.
int Changes;
void CountChange(int) { Changes++; }

// OK writes into the global Colors, so each test works between a copy taken in SetUp and its
// restoration in TearDown.
struct ColorPageWin : ::testing::Test {
  ColorTable saved;
  void SetUp() override {
    saved = Colors;
    Changes = 0;
    ColorPageHook.colorsChanged = CountChange;
    // The page opens on the row remembered here. A row left by an earlier test, such as 17, would
    // break the check that row 0 is selected first.
    ColorPageLastRow = 0;
  }
  void TearDown() override {
    ColorPageHook = ColorPageHooks();
    Colors = saved;
  }
};

TEST_F(ColorPageWin, RowsPalettesAndOk) {
  HWND page = MakePage();
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(COLOR_PAGE_ROWS, SendDlgItemMessageA(page, IDC_COLOR_ROWS, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(COLOR_PALETTE_SIZE, SendDlgItemMessageA(page, IDC_COLOR_FORE, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(0, SendDlgItemMessageA(page, IDC_COLOR_ROWS, LB_GETCURSEL, 0, 0));
  EXPECT_EQ(7, SendDlgItemMessageA(page, IDC_COLOR_FORE, LB_GETCURSEL, 0, 0)) << "Text is white";

  SelectRow(page, 2);  // "タブ": no background, not boldable
  EXPECT_FALSE(Shown(page, IDC_COLOR_BACK));
  EXPECT_FALSE(Shown(page, IDC_COLOR_BACK_LABEL));
  EXPECT_FALSE(Shown(page, IDC_COLOR_BACK_CUSTOM));
  EXPECT_FALSE(Shown(page, IDC_COLOR_BOLD));
  EXPECT_EQ(8, SendDlgItemMessageA(page, IDC_COLOR_FORE, LB_GETCURSEL, 0, 0)) << "192 192 192";

  SelectRow(page, 17);  // "コメント"
  EXPECT_TRUE(Shown(page, IDC_COLOR_BACK));
  EXPECT_TRUE(Shown(page, IDC_COLOR_BOLD));
  PickPalette(page, IDC_COLOR_FORE, 4);
  PickPalette(page, IDC_COLOR_BACK, 10);
  CheckDlgButton(page, IDC_COLOR_BOLD, BST_CHECKED);
  // CheckDlgButton changes the box but sends no BN_CLICKED, so the click is sent separately for
  // the page to take up the new state.
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_COLOR_BOLD, BN_CLICKED), 0);

  // The sample shows the working colours.
  HWND sample = GetDlgItem(page, IDC_COLOR_SAMPLE);
  HDC dc = GetDC(sample);
  // The handler sets its colours in the DC it is handed, so they can be read back from that same
  // DC, before it is released.
  SendMessageA(page, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)sample);
  EXPECT_EQ(Colors.palette[4], GetTextColor(dc));
  EXPECT_EQ(Colors.palette[10], GetBkColor(dc));
  ReleaseDC(sample, dc);
  EXPECT_EQ(saved.color[COLOR_COMMENT], Colors.color[COLOR_COMMENT]) << "not before OK";

  SendMessageA(page, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(Colors.palette[4], Colors.color[COLOR_COMMENT]);
  EXPECT_EQ(Colors.palette[10], Colors.color[COLOR_COMMENT_BACK]);
  EXPECT_EQ(1, Colors.bold[COLOR_COMMENT]);
  // Foreground, background and bold were all set, yet one OK calls the hook once.
  EXPECT_EQ(1, Changes);
  DestroyWindow(page);

  // Opened again: the last row is selected; OK without changes repaints nothing.
  page = MakePage();
  EXPECT_EQ(17, SendDlgItemMessageA(page, IDC_COLOR_ROWS, LB_GETCURSEL, 0, 0));
  EXPECT_EQ(4, SendDlgItemMessageA(page, IDC_COLOR_FORE, LB_GETCURSEL, 0, 0));
  SendMessageA(page, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(1, Changes);

  // Reset takes the colours as read.
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_COLOR_RESET, BN_CLICKED), 0);
  // Reset changes the page's selection first; the table follows at the next OK, which raises the
  // count from 1 to 2.
  EXPECT_EQ(PaletteIndexOf(Colors.asRead[COLOR_COMMENT]),
            SendDlgItemMessageA(page, IDC_COLOR_FORE, LB_GETCURSEL, 0, 0));
  SendMessageA(page, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(Colors.asRead[COLOR_COMMENT], Colors.color[COLOR_COMMENT]);
  EXPECT_EQ(2, Changes);
  DestroyWindow(page);
}

// The palette items are drawn in their colours (a pixel inside the frame).
TEST_F(ColorPageWin, PaletteItemsAreDrawnInTheirColours) {
  HWND page = MakePage();
  ASSERT_NE(nullptr, page);
  ShowWindow(page, SW_SHOW);
  // UpdateWindow has the pending paint done at once, so the pixels exist before GetPixel reads
  // them.
  UpdateWindow(page);
  HWND list = GetDlgItem(page, IDC_COLOR_FORE);
  RECT r = {};
  // The item rectangle is in the list's client coordinates, the same origin as the DC from
  // GetDC(list).
  ASSERT_NE(LB_ERR, SendMessageA(list, LB_GETITEMRECT, 1, (LPARAM)&r));
  EXPECT_GT(r.bottom - r.top, 4) << "item height from the dialog font";
  HDC dc = GetDC(list);
  EXPECT_EQ(Colors.palette[1], GetPixel(dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  ReleaseDC(list, dc);
  DestroyWindow(page);
}

}  // namespace
