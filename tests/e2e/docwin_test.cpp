// bvw32.exe document windows end to end: files named on the command line
// open in MDI children of class BVWclasschild32 whose window word 0 is the
// document's slot, in Shift-JIS and EUC-JP; characters posted to the window
// (a double-byte one as lead then trail byte) reach the text and show in its
// first row only; a document window closes and leaves the frame running.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
const char kChild[] = "BVWclasschild32";

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

// A fresh folder for one test with an empty profile, as a Windows path.
std::string TestDir(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string unix = std::string(bin ? bin : "/tmp") + "/testtmp/e2e_docwin/" + name;
  E2eRunUnix(("/bin/rm -rf " + unix + "; /bin/mkdir -p " + unix + "; /usr/bin/touch " + unix +
              "/BVW.INI").c_str(),
             10000);
  return "Z:" + unix;
}

std::string ProfileArgs(const std::string &dir) { return "-P" + dir + "/BVW.INI -K"; }

bool WriteFile(const std::string &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  fwrite(text.data(), 1, text.size(), f);
  return fclose(f) == 0;
}

std::string ReadFile(const std::string &path) {
  std::string s;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

std::vector<HWND> DocumentWindows(HWND frame) {
  std::vector<HWND> out;
  HWND client = E2eFindChild(frame, "MDIClient");
  for (HWND c = client ? GetWindow(client, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[64] = "";
    GetClassNameA(c, cls, sizeof cls);
    if (std::string(cls) == kChild) out.push_back(c);
  }
  return out;
}

// Waits until the frame shows n document windows.
std::vector<HWND> WaitDocumentWindows(HWND frame, size_t n, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  std::vector<HWND> w;
  while ((w = DocumentWindows(frame)).size() != n && GetTickCount() - start < timeoutMs) Sleep(100);
  return w;
}

std::string Title(HWND w) {
  char text[300] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

// Lets the editor take the posted messages and paint.
void Settle(const E2eApp &app) {
  WaitForInputIdle(app.pi.hProcess, 5000);
  Sleep(400);
}

int FixedFontHeight() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight > 0 ? (int)tm.tmHeight : 16;
}

// The pixels of client rows y0..y1 of a window, read from the screen.
std::vector<unsigned char> Capture(HWND w, int y0, int y1) {
  RECT r;
  GetClientRect(w, &r);
  POINT p = {0, y0};
  ClientToScreen(w, &p);
  int width = r.right, height = y1 - y0;
  std::vector<unsigned char> px((size_t)width * height * 4);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib) {
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, width, height, screen, p.x, p.y, SRCCOPY);
    GdiFlush();
    std::memcpy(px.data(), bits, px.size());
    SelectObject(mem, old);
    DeleteObject(dib);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return px;
}

// Whether any pixel differs from the first one (the row shows something).
bool ShowsSomething(const std::vector<unsigned char> &px) {
  for (size_t i = 4; i + 3 < px.size(); i += 4)
    if (px[i] != px[0] || px[i + 1] != px[1] || px[i + 2] != px[2]) return true;
  return false;
}

HWND ActiveChild(HWND frame) {
  return (HWND)SendMessageA(E2eFindChild(frame, "MDIClient"), WM_MDIGETACTIVE, 0, 0);
}

// Both files start with "漢字 kanji", in Shift-JIS (8A BF 8E 9A) and in
// EUC-JP (B4 C1 BB FA): read in their codes, their first rows look the same.
TEST(DocumentWindows, FilesOpenInSlotsOfTheirOwn) {
  std::string dir = TestDir("open");
  ASSERT_TRUE(WriteFile(dir + "/sjis.txt", "\x8A\xBF\x8E\x9A kanji\r\nline 2\r\n"));
  ASSERT_TRUE(WriteFile(dir + "/euc.txt", "\xB4\xC1\xBB\xFA kanji\nline 2\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       ProfileArgs(dir) + " " + dir + "/sjis.txt " + dir + "/euc.txt", kFrame,
                       30000));
  std::vector<HWND> docs = WaitDocumentWindows(app.frame, 2, 15000);
  ASSERT_EQ(2u, docs.size());
  Settle(app);
  HWND sjis = nullptr, euc = nullptr;
  for (HWND w : docs) {
    std::string t = Title(w);
    WORD slot = (WORD)GetWindowWord(w, 0);
    if (t == "sjis.txt") {
      EXPECT_EQ(0, slot);
      sjis = w;
    } else if (t == "euc.txt") {
      EXPECT_EQ(1, slot);
      euc = w;
    } else {
      ADD_FAILURE() << "title " << t;
    }
  }
  ASSERT_TRUE(sjis && euc);

  // The last one opened is active; then the first is brought forward.
  int h = FixedFontHeight();
  ASSERT_EQ(euc, ActiveChild(app.frame));
  std::vector<unsigned char> eucRow = Capture(euc, 0, h + 4);
  EXPECT_TRUE(ShowsSomething(eucRow));
  SendMessageA(E2eFindChild(app.frame, "MDIClient"), WM_MDIACTIVATE, (WPARAM)sjis, 0);
  Settle(app);
  ASSERT_EQ(sjis, ActiveChild(app.frame));
  EXPECT_EQ(eucRow, Capture(sjis, 0, h + 4));

  // A document window closes on its own; the frame stays.
  PostMessageA(sjis, WM_CLOSE, 0, 0);
  std::vector<HWND> left = WaitDocumentWindows(app.frame, 1, 10000);
  ASSERT_EQ(1u, left.size());
  EXPECT_EQ(euc, left[0]);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(app.pi.hProcess, 0));
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// Characters posted to the document window are typed at the cursor (the
// start of the first line): the first row changes and a row further down
// does not.  A lead byte alone changes nothing until its trail byte comes.
// Real keys take the way through the key filter and the translation; the
// two-stroke Ctrl+K S saves the text typed.
TEST(DocumentWindows, TypedCharactersReachTheText) {
  std::string dir = TestDir("type");
  ASSERT_TRUE(WriteFile(dir + "/t.txt", "x\r\n\r\n\r\n\r\nfifth line stays\r\nsixth line stays\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), ProfileArgs(dir) + " " + dir + "/t.txt", kFrame, 30000));
  std::vector<HWND> docs = WaitDocumentWindows(app.frame, 1, 15000);
  ASSERT_EQ(1u, docs.size());
  HWND w = docs[0];
  Settle(app);
  int h = FixedFontHeight();
  auto first = [&] { return Capture(w, 0, h + 4); };
  auto lower = [&] { return Capture(w, 4 * h, 6 * h); };
  std::vector<unsigned char> first0 = first(), lower0 = lower();
  ASSERT_TRUE(ShowsSomething(first0));
  ASSERT_TRUE(ShowsSomething(lower0));

  E2ePostChars(w, "ab");
  Settle(app);
  std::vector<unsigned char> first1 = first();
  EXPECT_NE(first0, first1);
  EXPECT_EQ(lower0, lower());

  // "あ" (82 A0): the lead byte waits for its trail byte.
  E2ePostChars(w, "\x82");
  Settle(app);
  EXPECT_EQ(first1, first());
  E2ePostChars(w, "\xA0");
  Settle(app);
  EXPECT_NE(first1, first());
  EXPECT_EQ(lower0, lower());

  // Real keys: a letter becomes text through the system's translation;
  // Ctrl with a letter is a key stroke and types nothing.
  SetForegroundWindow(app.frame);
  Settle(app);
  std::vector<unsigned char> first2 = first();
  ASSERT_TRUE(E2eXKeys("ctrl+b"));
  Settle(app);
  EXPECT_EQ(first2, first());
  ASSERT_TRUE(E2eXKeys("y"));
  Settle(app);
  EXPECT_NE(first2, first());
  EXPECT_EQ(lower0, lower());
  E2eScreenshotPng((dir.substr(2) + "/typed.png").c_str());  // for a look by eye

  // Ctrl+K S (FileSave) writes what was typed.
  const std::string saved = "ab\x82\xA0yx\r\n\r\n\r\n\r\nfifth line stays\r\nsixth line stays\r\n";
  E2ePostChars(w, "\x0bs");
  std::string text;
  for (int i = 0; i < 50 && (text = ReadFile(dir + "/t.txt")) != saved; i++) Sleep(200);
  EXPECT_EQ(saved, text);

  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

}  // namespace
