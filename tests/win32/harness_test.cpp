// The Wine harness itself: what every Windows test relies on.
#include <windows.h>

#include <gtest/gtest.h>

// Every Windows program runs with the Japanese ANSI code page.
TEST(Harness, AnsiCodePageIsJapanese) {
  EXPECT_EQ(932u, GetACP());
  wchar_t w[2] = {};
  ASSERT_EQ(1, MultiByteToWideChar(CP_ACP, 0, "\x82\xa0", 2, w, 2));
  EXPECT_EQ(0x3042, w[0]);  // hiragana a
}

// The string literals of the sources arrive as Shift-JIS.
TEST(Harness, LiteralsAreShiftJis) {
  const char *a = "あ";
  EXPECT_EQ(2u, strlen(a));
  EXPECT_EQ(0x82, (unsigned char)a[0]);
  EXPECT_EQ(0xA0, (unsigned char)a[1]);
}

// The system fixed font is a real fixed-pitch Japanese face: a full-width
// character is exactly two half-width cells.
TEST(Harness, SystemFixedFontIsFixedPitchJapanese) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(nullptr, dc);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  SIZE half = {}, full = {};
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "a", 1, &half));
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "あ", 2, &full));
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  EXPECT_GT(half.cx, 0);
  EXPECT_EQ(2 * half.cx, full.cx);
  EXPECT_EQ(SHIFTJIS_CHARSET, tm.tmCharSet);
}
