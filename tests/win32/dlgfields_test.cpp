// The checked edit fields and the dialog status bar as windows under Wine:
// typed characters by control id, text from the input method, dropped
// files, the status bar's place, text and drawing.
#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "lib/win32/ydlgedt.h"
#include "lib/win32/ydlgsts.h"
#include "tests/win32/ctlhost.h"

namespace {

class DlgFields : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    ASSERT_EQ(1, RegisterExEditClass(inst, 0));
    ASSERT_EQ(1, RegisterDlgStatusBarClass(inst, 0));
    ASSERT_EQ(1, RegisterDlgStatusBar2Class(inst, 0));
  }
  void SetUp() override { parent_ = CtlHostOpen(300, 100, 0); }
  void TearDown() override { CtlHostClose(); }
  HWND Field(int id) {
    HWND w = CreateWindowA("BVExEdit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 5, 5,
                           200, 24, parent_, (HMENU)(INT_PTR)id, GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(nullptr, w);
    return w;
  }
  HWND parent_;
};

std::string Text(HWND w) {
  char buf[300];
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

std::string Typed(HWND w, const char *s) {
  SetWindowTextA(w, "");
  for (; *s; s++) SendMessageA(w, WM_CHAR, (unsigned char)*s, 1);
  return Text(w);
}

TEST_F(DlgFields, CharactersByControlId) {
  static const struct { const char *id; int ctl; const char *typed, *want; } cases[] = {
    {"plain",            1010, "a1 -", "a1 -"},
    {"number",           1055, "a5b6 ", "56"},
    {"signed",           1099, "-x12+", "-12+"},
    {"letters",          1091, "a1B2", "aB"},
    {"file name",        1075, "c:\\x y", "c:\\x y"},
    {"restricted",       -1055, "a1+", ""},
    {"kana in number",   1055, "1\xb1\xdf", "1\xb1\xdf"},
    {"kanji in number",  1055, "\x8e\x9a" "9", "\x8e\x9a" "9"},  // 字: trail 0x9A
    {"kanji trail 0x61", 1055, "\x8c\x61" "a", "\x8c\x61"},  // 係: trail byte is a letter code
    {"kanji in letters", 1091, "\x95\x5c", "\x95\x5c"},
  };
  for (const auto &k : cases) {
    HWND w = Field(k.ctl);
    EXPECT_EQ(std::string(k.want), Typed(w, k.typed)) << k.id;
    DestroyWindow(w);
  }
}

TEST_F(DlgFields, InputMethodTextRefusedInRestrictedFields) {
  HWND number = Field(1055), plain = Field(1010);
  EXPECT_EQ(1, SendMessageA(number, WM_IME_CHAR, 0x8abf, 1));
  EXPECT_EQ(1, SendMessageA(number, 0x280 /* WM_IME_REPORT */, 0x140 /* IR_STRING */, 0));
  EXPECT_EQ("", Text(number));
  SendMessageA(plain, WM_IME_CHAR, 0x8abf, 1);
  Pump();  // the system may post the character on
  EXPECT_EQ("\x8a\xbf", Text(plain));
  // focus moves are harmless without an input method
  SetFocus(number);
  SetFocus(plain);
  EXPECT_EQ(plain, GetFocus());
}

// A DROPFILES block as the shell hands it over, with ANSI names.
HDROP MakeDrop(const char *names) {  // names: "a\0b\0\0"
  size_t n = 0;
  while (names[n] || names[n + 1]) n++;
  n += 2;
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + n);
  DROPFILES *d = (DROPFILES *)GlobalLock(g);
  d->pFiles = sizeof(DROPFILES);
  memcpy((char *)d + sizeof(DROPFILES), names, n);
  GlobalUnlock(g);
  return (HDROP)g;
}

TEST_F(DlgFields, FileNameFieldTakesDroppedPath) {
  HWND w = Field(1075);
  SetWindowTextA(w, "old");
  EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  EXPECT_EQ(0, SendMessageA(w, WM_DROPFILES, (WPARAM)MakeDrop("C:\\dir\\first.txt\0C:\\b.txt\0"), 0));
  EXPECT_EQ("C:\\dir\\first.txt", Text(w));
  EXPECT_FALSE(GetWindowLongA(Field(1010), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(DlgFields, StatusBarPlacesItselfAndKeepsText) {
  for (const char *cls : {"BVDlgStatusBar", "BVDlgStatusBar2"}) {
    HWND s = CreateWindowA(cls, "", WS_CHILD | WS_VISIBLE, 50, 10, 20, 20, parent_, (HMENU)500,
                           GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, s) << cls;
    RECT r;
    GetWindowRect(s, &r);
    MapWindowPoints(nullptr, parent_, (POINT *)&r, 2);
    TEXTMETRICA tm;
    HDC dc = GetDC(s);
    SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    GetTextMetricsA(dc, &tm);
    ReleaseDC(s, dc);
    EXPECT_EQ(0, r.left) << cls;
    EXPECT_EQ(300, r.right) << cls;
    EXPECT_EQ(100, r.bottom) << cls;
    EXPECT_EQ(tm.tmHeight + 7, r.bottom - r.top) << cls;

    std::string t300(300, 'y');
    SetWindowTextA(s, t300.c_str());
    EXPECT_EQ(std::string(255, 'y'), Text(s)) << cls;
    char small[10];
    EXPECT_EQ(9, SendMessageA(s, WM_GETTEXT, sizeof small, (LPARAM)small));
    EXPECT_STREQ("yyyyyyyyy", small);
    DestroyWindow(s);
  }
}

TEST_F(DlgFields, StatusBarDrawsTextCutAtCharacters) {
  HWND s = CreateWindowA("BVDlgStatusBar", "", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, parent_, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(nullptr, s);
  TEXTMETRICA tm;
  HDC dc = GetDC(s);
  SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  GetTextMetricsA(dc, &tm);
  ReleaseDC(s, dc);
  int cw = tm.tmAveCharWidth, h = tm.tmHeight + 7;
  COLORREF ink = GetSysColor(COLOR_BTNTEXT), shadow = GetSysColor(COLOR_BTNSHADOW);

  SetWindowTextA(s, "Hello");
  EXPECT_GT(CountPixels(s, 4, 4, 4 + 5 * cw, h - 4, ink), 5);
  EXPECT_EQ(shadow, PixelAt(s, 2, 2));                          // sunken box
  EXPECT_EQ(RGB(255, 255, 255), PixelAt(s, 297, h - 3));

  // box width - 2 = two cells: "a" and the lead byte of 漢 would fit, so
  // only "a" is drawn and nothing of the kanji
  MoveWindow(s, 0, 0, 2 * cw + 6, h, TRUE);
  SetWindowTextA(s, "a\x8a\xbf");
  EXPECT_GT(CountPixels(s, 4, 4, 4 + cw, h - 4, ink), 2);
  EXPECT_EQ(0, CountPixels(s, 4 + cw, 2, 2 * cw + 4, h - 2, ink));
  // too narrow for one character: nothing at all
  MoveWindow(s, 0, 0, cw + 5, h, TRUE);
  SetWindowTextA(s, "Hello");
  EXPECT_EQ(0, CountPixels(s, 0, 0, cw + 5, h, ink));
}

}  // namespace
