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

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

std::string TestDir(const char *name) { return E2eTestDir("e2e_docwin", name); }

std::string ProfileArgs(const std::string &dir) { return "-P" + dir + "/BVW.INI -K"; }

std::string Title(HWND w) {
  char text[300] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

// The pixels left of x of every row of a capture of `rows` rows (the
// windows' widths may differ).
std::vector<unsigned char> LeftPart(const std::vector<unsigned char> &px, int rows, int x) {
  std::vector<unsigned char> out;
  size_t width = rows > 0 ? px.size() / 4 / (size_t)rows : 0;
  if ((size_t)x > width) x = (int)width;
  for (size_t row = 0; row < (size_t)rows && width; row++)
    out.insert(out.end(), px.begin() + row * width * 4, px.begin() + (row * width + x) * 4);
  return out;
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
  ASSERT_TRUE(E2eWriteFile(dir + "/sjis.txt", "\x8A\xBF\x8E\x9A kanji\r\nline 2\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/euc.txt", "\xB4\xC1\xBB\xFA kanji\nline 2\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       ProfileArgs(dir) + " " + dir + "/sjis.txt " + dir + "/euc.txt", kFrame,
                       30000));
  std::vector<HWND> docs = E2eWaitDocumentWindows(app.frame, 2, 15000);
  ASSERT_EQ(2u, docs.size());
  E2eSettle(app);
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
  int h = E2eFixedFontHeight();
  ASSERT_EQ(euc, ActiveChild(app.frame));
  std::vector<unsigned char> eucRow = E2eCaptureRows(euc, 0, h + 4);
  EXPECT_TRUE(ShowsSomething(eucRow));
  SendMessageA(E2eFindChild(app.frame, "MDIClient"), WM_MDIACTIVATE, (WPARAM)sjis, 0);
  E2eSettle(app);
  ASSERT_EQ(sjis, ActiveChild(app.frame));
  // Compared left of the line-end marks, which tell CR LF from LF: the
  // mark column, the gap and most of the ten cells of text.
  int textRight = 10 * E2eFixedFontWidth();
  EXPECT_EQ(LeftPart(eucRow, h + 4, textRight), LeftPart(E2eCaptureRows(sjis, 0, h + 4), h + 4, textRight));

  // A document window closes on its own; the frame stays.
  PostMessageA(sjis, WM_CLOSE, 0, 0);
  std::vector<HWND> left = E2eWaitDocumentWindows(app.frame, 1, 10000);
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
  ASSERT_TRUE(E2eWriteFile(dir + "/t.txt", "x\r\n\r\n\r\n\r\nfifth line stays\r\nsixth line stays\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), ProfileArgs(dir) + " " + dir + "/t.txt", kFrame, 30000));
  std::vector<HWND> docs = E2eWaitDocumentWindows(app.frame, 1, 15000);
  ASSERT_EQ(1u, docs.size());
  HWND w = docs[0];
  E2eSettle(app);
  int h = E2eFixedFontHeight();
  auto first = [&] { return E2eCaptureRows(w, 0, h + 4); };
  auto lower = [&] { return E2eCaptureRows(w, 4 * h, 6 * h); };
  std::vector<unsigned char> first0 = first(), lower0 = lower();
  ASSERT_TRUE(ShowsSomething(first0));
  ASSERT_TRUE(ShowsSomething(lower0));

  E2ePostChars(w, "ab");
  E2eSettle(app);
  std::vector<unsigned char> first1 = first();
  EXPECT_NE(first0, first1);
  EXPECT_EQ(lower0, lower());

  // "あ" (82 A0): the lead byte waits for its trail byte.
  E2ePostChars(w, "\x82");
  E2eSettle(app);
  EXPECT_EQ(first1, first());
  E2ePostChars(w, "\xA0");
  E2eSettle(app);
  EXPECT_NE(first1, first());
  EXPECT_EQ(lower0, lower());

  // Real keys: a letter becomes text through the system's translation;
  // Ctrl with a letter is a key stroke and types nothing.
  SetForegroundWindow(app.frame);
  E2eSettle(app);
  std::vector<unsigned char> first2 = first();
  ASSERT_TRUE(E2eXKeys("ctrl+b"));
  E2eSettle(app);
  EXPECT_EQ(first2, first());
  ASSERT_TRUE(E2eXKeys("y"));
  E2eSettle(app);
  EXPECT_NE(first2, first());
  EXPECT_EQ(lower0, lower());
  E2eScreenshotPng((dir.substr(2) + "/typed.png").c_str());  // for a look by eye

  // Ctrl+K S (FileSave) writes what was typed.
  const std::string saved = "ab\x82\xA0yx\r\n\r\n\r\n\r\nfifth line stays\r\nsixth line stays\r\n";
  E2ePostChars(w, "\x0bs");
  std::string text;
  for (int i = 0; i < 50 && (text = E2eReadFile(dir + "/t.txt")) != saved; i++) Sleep(200);
  EXPECT_EQ(saved, text);

  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// Painting: the profile's section Color decides the colours on screen; the
// tab's arrow in Tab, the CR LF marks in Return, the last line with no mark
// (its PReturn colour nowhere) and "[EOF]" on the row after the marks.
TEST(DocumentWindows, PaintedInTheProfilesColours) {
  std::string dir = TestDir("paint");
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI",
                        "[Color]\r\nText=0 0 0\r\nTextBack=255 255 255\r\nReturn=255 0 0\r\n"
                        "Tab=0 0 255\r\nPReturn=0 160 0\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/p.txt", "a\tb\r\nsecond\r\nlast"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), ProfileArgs(dir) + " " + dir + "/p.txt", kFrame, 30000));
  std::vector<HWND> docs = E2eWaitDocumentWindows(app.frame, 1, 15000);
  ASSERT_EQ(1u, docs.size());
  E2eSettle(app);
  E2eScreenshotPng((dir.substr(2) + "/painted.png").c_str());  // for a look by eye
  int h = E2eFixedFontHeight();
  RECT r;
  GetClientRect(docs[0], &r);
  std::vector<unsigned char> px = E2eCaptureRows(docs[0], 0, 6 * h);
  // Pixels of 0xRRGGBB in client rows [y1, y2) (the capture is B, G, R, 0).
  auto count = [&](int y1, int y2, uint32_t rgb) {
    int n = 0;
    for (int y = y1 < 0 ? 0 : y1; y < y2 && y < 6 * h; y++)
      for (int x = 0; x < r.right; x++) {
        const unsigned char *p = &px[((size_t)y * r.right + x) * 4];
        if ((uint32_t)(p[2] << 16 | p[1] << 8 | p[0]) == rgb) n++;
      }
    return n;
  };
  int firstRed = -1, lastRed = -1;
  for (int y = 0; y < 6 * h; y++)
    if (count(y, y + 1, 0xFF0000)) {
      if (firstRed < 0) firstRed = y;
      lastRed = y;
    }
  ASSERT_GE(firstRed, 0) << "no line-end mark in Return";
  EXPECT_LT(lastRed - firstRed, 3 * h) << "marks on two rows only";
  EXPECT_GT(count(firstRed - h, firstRed + h, 0x0000FF), 3) << "the tab's arrow in Tab";
  EXPECT_EQ(0, count(0, 6 * h, 0x00A000)) << "no mark on the last line";
  EXPECT_GT(count(lastRed + h / 4 + 1, lastRed + h + h / 4, 0x000000), 20)
      << "[EOF] on the row below the marks";
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

}  // namespace
