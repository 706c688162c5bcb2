// The MDI wallpaper under Wine: bitmap files loaded as device bitmaps with
// palettes, and an MDI client that tiles one over its area and goes back to
// its own background when the name is empty.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "lib/win32/zdib.h"
#include "lib/win32/zmdic.h"
#include "tests/support/testutil.h"
#include "tests/win32/ctlhost.h"

namespace {

void Put16(std::string &s, uint16_t v) { s += (char)(v & 0xFF); s += (char)(v >> 8); }
void Put32(std::string &s, uint32_t v) { for (int i = 0; i < 4; i++) s += (char)(v >> (8 * i)); }

// A w x h bitmap of `bits` (8 or 24) whose pixel (0, 0) (top-left) is red and
// every other one blue.
std::string Picture(int w, int h, int bits, bool fileHeader = true) {
  std::string info;
  Put32(info, 40);
  Put32(info, (uint32_t)w);
  Put32(info, (uint32_t)h);
  Put16(info, 1);
  Put16(info, (uint16_t)bits);
  for (int i = 0; i < 6; i++) Put32(info, i == 4 && bits == 8 ? 2 : 0);  // 2 colours used
  std::string table;
  if (bits == 8) table = std::string("\xFF\0\0\0\0\0\xFF\0", 8);  // 0 blue, 1 red
  uint32_t row = ((uint32_t)w * bits + 31) / 32 * 4;
  std::string px;
  for (int y = h - 1; y >= 0; y--) {  // bottom-up rows
    std::string r(row, '\0');
    for (int x = 0; x < w; x++) {
      bool red = x == 0 && y == 0;
      if (bits == 8) {
        r[x] = red ? 1 : 0;
      } else {
        r[3 * x] = red ? 0 : (char)0xFF;
        r[3 * x + 2] = red ? (char)0xFF : 0;
      }
    }
    px += r;
  }
  std::string out;
  if (fileHeader) {
    out = "BM";
    Put32(out, 14 + (uint32_t)(info.size() + table.size() + px.size()));
    Put32(out, 0);
    Put32(out, 14 + (uint32_t)(info.size() + table.size()));
  }
  return out + info + table + px;
}

std::string WinPath(const std::string &unix) { return "Z:" + unix; }

class Wallpaper : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = TestTempDir("wallpaper"); }
  std::string File(const char *name, const std::string &bytes) {
    WriteWholeFile(dir_ + "/" + name, bytes);
    return WinPath(dir_ + "/" + name);
  }
  std::string dir_;
};

TEST_F(Wallpaper, LoadsBitmapFiles) {
  for (bool header : {true, false}) {
    HBITMAP bm = nullptr;
    HPALETTE pal = nullptr;
    ASSERT_EQ(1, LoadBmpFile(File("a.bmp", Picture(10, 10, 8, header)).c_str(), &bm, &pal));
    BITMAP info;
    ASSERT_TRUE(GetObjectA(bm, sizeof info, &info));
    EXPECT_EQ(10, info.bmWidth);
    EXPECT_EQ(10, info.bmHeight);
    EXPECT_EQ(2u, GetPaletteEntries(pal, 0, 0, nullptr));
    DeleteObject(bm);
    DeleteObject(pal);
  }
  HBITMAP bm = nullptr;
  HPALETTE pal = nullptr;
  ASSERT_EQ(1, LoadBmpFile(File("c.bmp", Picture(4, 3, 24)).c_str(), &bm, &pal));
  EXPECT_EQ(256u, GetPaletteEntries(pal, 0, 0, nullptr));  // the colour cube
  PALETTEENTRY e;
  GetPaletteEntries(pal, 9, 1, &e);
  EXPECT_EQ(32, e.peRed);
  EXPECT_EQ(32, e.peGreen);
  EXPECT_EQ(0, e.peBlue);
  DeleteObject(bm);
  DeleteObject(pal);

  bm = (HBITMAP)1;
  pal = (HPALETTE)1;
  EXPECT_EQ(0, LoadBmpFile(File("d.bmp", "not a bitmap at all, not at all").c_str(), &bm, &pal));
  EXPECT_EQ(nullptr, bm);
  EXPECT_EQ(nullptr, pal);
  EXPECT_EQ(nullptr, ReadDib(WinPath(dir_ + "/missing.bmp").c_str()));
}

LRESULT CALLBACK FrameProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return DefFrameProcA(w, nullptr, msg, wp, lp);
}

TEST_F(Wallpaper, MdiClientTilesTheBitmap) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "BvTestFrame";
  RegisterClassA(&wc);
  HWND frame = CreateWindowA("BvTestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                             200, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(nullptr, frame);
  CLIENTCREATESTRUCT ccs = {nullptr, 100};
  HWND client = CreateWindowA("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                              100, 50, frame, nullptr, wc.hInstance, &ccs);
  ASSERT_NE(nullptr, client);
  EXPECT_EQ(1, SubclassMdiClient(frame, client));
  UpdateWindow(frame);
  COLORREF plain = GetSysColor(COLOR_APPWORKSPACE);
  EXPECT_EQ(plain, PixelAt(client, 50, 25));

  std::string path = File("t.bmp", Picture(10, 10, 8));
  EXPECT_NE(0, SendMessageA(client, MDIC_MESSAGE, MDIC_LOAD, (LPARAM)path.c_str()));
  UpdateWindow(client);
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  EXPECT_EQ(10 * 5, CountPixels(client, 0, 0, 100, 50, red));  // one red corner per tile
  EXPECT_EQ(100 * 50 - 50, CountPixels(client, 0, 0, 100, 50, blue));
  EXPECT_EQ(red, PixelAt(client, 90, 40));
  EXPECT_EQ(0, SendMessageA(client, MDIC_MESSAGE, MDIC_REALIZE, 0));  // true colour: nothing changes

  // an empty name removes it: the client's own background again
  EXPECT_EQ(0, SendMessageA(client, MDIC_MESSAGE, MDIC_LOAD, (LPARAM)""));
  UpdateWindow(client);
  EXPECT_EQ(plain, PixelAt(client, 50, 25));
  EXPECT_EQ(0, CountPixels(client, 0, 0, 100, 50, red));
  // a file that does not load leaves no wallpaper either
  SendMessageA(client, MDIC_MESSAGE, MDIC_LOAD, (LPARAM)path.c_str());
  EXPECT_EQ(0, SendMessageA(client, MDIC_MESSAGE, MDIC_LOAD, (LPARAM)"Z:/nowhere/x.bmp"));
  UpdateWindow(client);
  EXPECT_EQ(plain, PixelAt(client, 0, 0));

  // a 24-bit picture through the cube palette
  std::string deep = File("deep.bmp", Picture(10, 10, 24));
  EXPECT_NE(0, SendMessageA(client, MDIC_MESSAGE, MDIC_LOAD, (LPARAM)deep.c_str()));
  UpdateWindow(client);
  EXPECT_EQ(50, CountPixels(client, 0, 0, 100, 50, red));
  DestroyWindow(frame);
}

}  // namespace
