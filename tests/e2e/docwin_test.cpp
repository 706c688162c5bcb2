// bvw32.exe document windows end to end: files named on the command line
// open in MDI children of class BVWclasschild32 whose window word 0 is the
// document's slot, in Shift-JIS and EUC-JP; characters posted to the window
// (a double-byte one as lead then trail byte) reach the text and show in its
// first row only; a document window closes and leaves the frame running.
#include <gtest/gtest.h>

#include <windows.h>
#include <imm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
const char kChild[] = "BVWclasschild32";
enum { IDM_MODE_PRINT_UNDERLINE = 2241, IDM_FILE_ORIGINAL = 1015, IDM_HELP_KEYWORD_FILE = 2481 };

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

// A fresh folder for one test with an empty profile, as a Windows path.
std::string TestDir(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string unix = std::string(bin ? bin : "/tmp") + "/testtmp/e2e_docwin/" + name;
  E2eRunUnix(("/bin/rm -rf " + E2eSh(unix) + "; /bin/mkdir -p " + E2eSh(unix) +
              "; /usr/bin/touch " + E2eSh(unix) + "/BVW.INI")
                 .c_str(),
             10000);
  return "Z:" + unix;
}

std::string ProfileArgs(const std::string &dir) { return E2eArg("-P" + dir + "/BVW.INI") + " -K"; }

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

int FixedFontWidth() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmAveCharWidth > 0 ? (int)tm.tmAveCharWidth : 8;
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

// The pixels of client rows y0..y1 of a window, read from the screen; the
// caret's cells are blanked, so its blinking does not count as a change.
std::vector<unsigned char> Capture(HWND w, int y0, int y1) {
  RECT r;
  GetClientRect(w, &r);
  POINT p = {0, y0};
  ClientToScreen(w, &p);
  int width = r.right, height = y1 - y0;
  std::vector<unsigned char> px = E2eCaptureScreen(p.x, p.y, width, height);
  RECT caret;
  HWND owner = nullptr;
  if (E2eCaret(w, &caret, &owner) && owner == w) {
    for (int y = caret.top < y0 ? y0 : caret.top; y < caret.bottom && y < y1; y++)
      for (int x = caret.left < 0 ? 0 : caret.left; x < caret.right && x < width; x++)
        std::memset(&px[((size_t)(y - y0) * width + x) * 4], 0, 4);
  }
  return px;
}

// Whether any pixel differs from the first one (the row shows something).
bool ShowsSomething(const std::vector<unsigned char> &px) {
  for (size_t i = 4; i + 3 < px.size(); i += 4)
    if (px[i] != px[0] || px[i + 1] != px[1] || px[i + 2] != px[2]) return true;
  return false;
}

// The box around the pixels in which two captures of a width differ.
std::string DiffBox(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b, int width) {
  int x0 = width, y0 = 1 << 30, x1 = -1, y1 = -1;
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
    if (std::memcmp(&a[i], &b[i], 3)) {
      int x = (int)(i / 4 % (size_t)width), y = (int)(i / 4 / (size_t)width);
      x0 = x < x0 ? x : x0, x1 = x > x1 ? x : x1, y0 = y < y0 ? y : y0, y1 = y > y1 ? y : y1;
    }
  return "differ in x " + std::to_string(x0) + ".." + std::to_string(x1) + ", y " + std::to_string(y0) +
         ".." + std::to_string(y1);
}

HWND ActiveChild(HWND frame) {
  return (HWND)SendMessageA(E2eFindChild(frame, "MDIClient"), WM_MDIGETACTIVE, 0, 0);
}

// Starts the editor on dir/name (written with text first) and waits for its
// one document window, settled; null when it does not come.
HWND StartOnOneFile(E2eApp *app, const std::string &dir, const char *name, const std::string &text) {
  if (!E2eWriteFile(dir + "/" + name, text)) return nullptr;
  if (!E2eStart(app, Exe(), ProfileArgs(dir) + " " + E2eArg(dir + "/" + name), kFrame, 30000))
    return nullptr;
  std::vector<HWND> docs = WaitDocumentWindows(app->frame, 1, 15000);
  if (docs.size() != 1) return nullptr;
  Settle(*app);
  return docs[0];
}

// Both files start with "漢字 kanji", in Shift-JIS (8A BF 8E 9A) and in
// EUC-JP (B4 C1 BB FA): read in their codes, their first rows look the same.
TEST(DocumentWindows, FilesOpenInSlotsOfTheirOwn) {
  std::string dir = TestDir("open");
  ASSERT_TRUE(E2eWriteFile(dir + "/sjis.txt", "\x8A\xBF\x8E\x9A kanji\r\nline 2\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/euc.txt", "\xB4\xC1\xBB\xFA kanji\nline 2\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(
      E2eStart(&app, Exe(),
               ProfileArgs(dir) + " " + E2eArg(dir + "/sjis.txt") + " " + E2eArg(dir + "/euc.txt"),
               kFrame, 30000));
  std::vector<HWND> docs = WaitDocumentWindows(app.frame, 2, 15000);
  ASSERT_EQ(2u, docs.size());
  Settle(app);
  HWND sjis = nullptr, euc = nullptr;
  for (HWND w : docs) {
    std::string t = E2eDocTitle(w);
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
  // Compared left of the line-end marks, which tell CR LF from LF: the
  // mark column, the gap and most of the ten cells of text.
  int textRight = 10 * FixedFontWidth();
  std::vector<unsigned char> a = LeftPart(eucRow, h + 4, textRight),
                             b = LeftPart(Capture(sjis, 0, h + 4), h + 4, textRight);
  EXPECT_TRUE(a == b) << DiffBox(a, b, textRight);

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
  E2eApp app;
  E2eAppGuard guard{&app};
  HWND w = StartOnOneFile(&app, dir, "t.txt",
                          "x\r\n\r\n\r\n\r\nfifth line stays\r\nsixth line stays\r\n");
  ASSERT_NE(nullptr, w);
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
  for (int i = 0; i < 50 && (text = E2eReadFile(dir + "/t.txt")) != saved; i++) Sleep(200);
  EXPECT_EQ(saved, text);

  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// The editor's private message numbers, sent and posted by this test (a
// process of its own) to the frame and to the document window with every
// window of the editor in wParam: nothing closes, nothing opens, and the
// document keeps what was typed into it, as its save then shows.  Only the
// hand-over records (WM_COPYDATA, 3039, 3042) act for another process; the
// end of a session destroys documents only after they were asked
// (WM_QUERYENDSESSION), as the system always does.
TEST(DocumentWindows, ForeignPrivateMessagesChangeNothing) {
  std::string dir = TestDir("foreign");
  E2eApp app;
  E2eAppGuard guard{&app};
  HWND w = StartOnOneFile(&app, dir, "f.txt", "kept\r\n");
  ASSERT_NE(nullptr, w);
  HWND client = E2eFindChild(app.frame, "MDIClient");
  E2ePostChars(w, "ab");
  Settle(app);

  const HWND targets[] = {app.frame, w};
  const WPARAM windows[] = {(WPARAM)w, (WPARAM)app.frame, (WPARAM)client, 0};
  for (UINT m = 3020; m <= 3050; m++) {
    if (m == 3039 || m == 3042) continue;  // the plain hand-over questions
    for (HWND t : targets)
      for (WPARAM wp : windows) {
        DWORD_PTR answer;
        SendMessageTimeoutA(t, m, wp, 0, SMTO_ABORTIFHUNG, 3000, &answer);
        PostMessageA(t, m, wp, 0);
      }
  }
  for (WPARAM wp : windows) {  // the document window's own numbers
    PostMessageA(w, 1124, wp, 0);
    PostMessageA(w, 3041, wp, 0);
  }
  // The end of a session that nobody asked the documents about.
  DWORD_PTR answer;
  SendMessageTimeoutA(app.frame, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 3000, &answer);
  Settle(app);
  Sleep(500);
  ASSERT_TRUE(IsWindow(app.frame));
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(1u, DocumentWindows(app.frame).size()) << "a document opened or closed";
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(app.pi.hProcess, 0));

  E2ePostChars(w, "\x0bs");  // Ctrl+K S
  std::string text;
  for (int i = 0; i < 50 && (text = E2eReadFile(dir + "/f.txt")) != "abkept\r\n"; i++) Sleep(200);
  EXPECT_EQ("abkept\r\n", text);
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// The Unix permission bits of a file (a Z: path), as "644", read from the
// Linux side; "" when they cannot be read.
std::string UnixMode(const std::string &path) {
  std::string unix = path.substr(2), out = unix + ".mode";
  if (E2eRunUnix(("/usr/bin/stat -c %a " + E2eSh(unix) + " > " + E2eSh(out)).c_str(), 10000) != 0)
    return "";
  std::string mode = E2eReadFile("Z:" + out);
  while (!mode.empty() && (mode.back() == '\n' || mode.back() == '\r')) mode.pop_back();
  return mode;
}

// A save through the editor under Wine keeps the file's own permission bits
// (and its backup, the old file, keeps them too): a private file stays
// private, a script stays runnable, nothing is widened.
TEST(DocumentWindows, SaveKeepsThePermissionBits) {
  std::string dir = TestDir("modes");
  for (const char *mode : {"600", "644", "755", "640"}) {
    SCOPED_TRACE(mode);
    std::string name = std::string("m") + mode + ".txt", file = dir + "/" + name;
    E2eApp app;
    E2eAppGuard guard{&app};
    HWND w = StartOnOneFile(&app, dir, name.c_str(), "text\r\n");
    ASSERT_NE(nullptr, w);
    ASSERT_EQ(0,
              E2eRunUnix(("/bin/chmod " + std::string(mode) + " " + E2eSh(file.substr(2))).c_str(),
                         10000));
    ASSERT_EQ(mode, UnixMode(file));
    E2ePostChars(w, "z\x0bs");  // a letter, then Ctrl+K S
    std::string text;
    for (int i = 0; i < 50 && (text = E2eReadFile(file)) != "ztext\r\n"; i++) Sleep(200);
    ASSERT_EQ("ztext\r\n", text);
    EXPECT_EQ(mode, UnixMode(file));
    std::string bak = dir + "/m" + mode + ".BAK";
    EXPECT_EQ("text\r\n", E2eReadFile(bak));
    EXPECT_EQ(mode, UnixMode(bak));
    DWORD code = 99;
    ASSERT_TRUE(E2eClose(&app, 20000, &code));
    EXPECT_EQ(0u, code);
  }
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
  ASSERT_TRUE(
      E2eStart(&app, Exe(), ProfileArgs(dir) + " " + E2eArg(dir + "/p.txt"), kFrame, 30000));
  std::vector<HWND> docs = WaitDocumentWindows(app.frame, 1, 15000);
  ASSERT_EQ(1u, docs.size());
  Settle(app);
  E2eScreenshotPng((dir.substr(2) + "/painted.png").c_str());  // for a look by eye
  int h = FixedFontHeight();
  RECT r;
  GetClientRect(docs[0], &r);
  std::vector<unsigned char> px = Capture(docs[0], 0, 6 * h);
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

// The command ids of the display toggles (the frame hands ids to the
// dispatcher).
enum : UINT {
  ID_PRINT_TAB = 2203, ID_PRINT_RETURN = 2205, ID_PRINT_EOF = 2209, ID_PRINT_UNDER_EOF = 2211,
  ID_PRINT_NUMBER = 2221, ID_PRINT_STATUS_LINE = 2223, ID_PRINT_VSCROLL = 2225,
  ID_PRINT_HSCROLL = 2227, ID_READ_ONLY = 2233, ID_PRINT_RULER = 2237, ID_PRINT_ZEN_SPACE = 2295,
  ID_MOVE_FILE_BOTTOM = 1505, ID_MOVE_BEGINNING_LINE = 1523,
};

// The status line and the line numbers (on by default) and the ruler
// (switched on by its command); the file opened at "file,120".  The status line's digits "120"
// (cells 3-5 of "   120行") are found again, pixel for pixel, in the
// line-number column (the profile paints both in the same colours), so the
// status line shows line 120.  Then the ruler's marker follows the cursor.
TEST(DocumentWindows, StatusLineRulerAndLineNumbers) {
  std::string dir = TestDir("band");
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI",
                        "[Color]\r\nText=0 0 0\r\nTextBack=255 255 255\r\nStatus=0 0 128\r\n"
                        "StatusBack=224 224 255\r\nNum=0 0 128\r\nNumBack=224 224 255\r\n"
                        "NumLine=128 128 128\r\n"));
  std::string text;
  for (int i = 1; i < 120; i++) text += "line text " + std::to_string(i % 10) + "\r\n";
  ASSERT_TRUE(E2eWriteFile(dir + "/t.txt", text + "the last line"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(
      E2eStart(&app, Exe(), ProfileArgs(dir) + " " + E2eArg(dir + "/t.txt,120"), kFrame, 30000));
  std::vector<HWND> docs = WaitDocumentWindows(app.frame, 1, 15000);
  ASSERT_EQ(1u, docs.size());
  HWND w = docs[0];
  Settle(app);
  int h = FixedFontHeight(), cw = FixedFontWidth();
  std::vector<unsigned char> plain = Capture(w, 0, 3 * h);
  // Line 120 is the last line: the jump to the end goes there too, whether
  // the start-up jumped already or not.
  PostMessageA(app.frame, WM_COMMAND, ID_MOVE_FILE_BOTTOM, 0);
  PostMessageA(app.frame, WM_COMMAND, ID_MOVE_BEGINNING_LINE, 0);
  PostMessageA(app.frame, WM_COMMAND, ID_PRINT_RULER, 0);  // status line and numbers are on already
  Settle(app);
  E2eScreenshotPng((dir.substr(2) + "/band.png").c_str());  // for a look by eye
  EXPECT_NE(plain, Capture(w, 0, 3 * h));

  RECT r;
  GetClientRect(w, &r);
  std::vector<unsigned char> px = Capture(w, 0, r.bottom);
  auto at = [&](int x, int y) { return &px[((size_t)y * r.right + x) * 4]; };
  // The patch of the status line's "120": it must hold ink.
  const int px0 = 3 * cw, pw = 3 * cw;
  int ink = 0;
  for (int y = 0; y < h; y++)
    for (int x = px0; x < px0 + pw; x++) ink += at(x, y)[0] != at(0, h - 1)[0];
  ASSERT_GT(ink, 10) << "the status line shows no digits";
  int foundY = -1;
  int band = 2 * h + 2;
  for (int y = band; y + h <= r.bottom && foundY < 0; y++)
    for (int x = 0; x + pw <= 10 * cw && foundY < 0; x++) {
      bool same = true;
      for (int dy = 0; dy < h && same; dy++)
        same = std::memcmp(at(x, y + dy), at(px0, dy), (size_t)pw * 4) == 0;
      if (same) foundY = y;
    }
  EXPECT_GE(foundY, 0) << "the status line's digits are not those of line 120's number";

  // The ruler's marker: the inverted cell of the cursor's column, at the
  // cursor's column after three steps right, and nowhere else.
  int rulerTop = h + 1, rulerBottom = 2 * h;
  std::vector<unsigned char> ruler0 = Capture(w, rulerTop, rulerBottom);
  for (int i = 0; i < 3; i++) E2ePostKey(w, VK_RIGHT);
  Settle(app);
  std::vector<unsigned char> ruler1 = Capture(w, rulerTop, rulerBottom);
  int minX = r.right, maxX = -1;
  for (int y = 0; y < rulerBottom - rulerTop; y++)
    for (int x = 0; x < r.right; x++)
      if (std::memcmp(&ruler0[((size_t)y * r.right + x) * 4], &ruler1[((size_t)y * r.right + x) * 4], 3)) {
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
      }
  int x0 = cw * 4 / 5 + 6 * cw;  // margin and line-number column
  EXPECT_EQ(x0, minX) << "the old marker at column 0 went";
  EXPECT_EQ(x0 + 4 * cw - 1, maxX) << "the new marker at column 3 came";

  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// Each display toggle changes what is painted, and run again paints the
// window as before; read-only shows in the status line; the scroll-bar
// toggles take the bar away and give it back.
TEST(DocumentWindows, EachToggleChangesThePainting) {
  std::string dir = TestDir("toggles");
  std::string text = "a\tb\x81\x40" "c\r\nsecond\r\n";
  for (int i = 0; i < 100; i++) text += "more\r\n";
  ASSERT_TRUE(E2eWriteFile(dir + "/p.txt", text + "a\tb\x81\x40" "c last"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(
      E2eStart(&app, Exe(), ProfileArgs(dir) + " " + E2eArg(dir + "/p.txt"), kFrame, 30000));
  std::vector<HWND> docs = WaitDocumentWindows(app.frame, 1, 15000);
  ASSERT_EQ(1u, docs.size());
  HWND w = docs[0];
  Settle(app);
  // The file is longer than the window, so its vertical bar shows (the
  // horizontal one hides while the fold width fits).
  EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
  PostMessageA(app.frame, WM_COMMAND, ID_PRINT_VSCROLL, 0);
  Settle(app);
  EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL) << "the bar is gone";
  PostMessageA(app.frame, WM_COMMAND, ID_PRINT_VSCROLL, 0);
  Settle(app);
  EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL) << "the bar is back";
  PostMessageA(app.frame, WM_COMMAND, ID_MOVE_FILE_BOTTOM, 0);  // [EOF] and the rows below it show
  Settle(app);
  RECT r;
  GetClientRect(w, &r);
  static const struct {
    UINT id;
    const char *what;
  } toggles[] = {
      {ID_PRINT_TAB, "tab marks"},          {ID_PRINT_RETURN, "line-end marks"},
      {ID_PRINT_EOF, "[EOF]"},              {ID_PRINT_UNDER_EOF, "rows below [EOF]"},
      {ID_PRINT_NUMBER, "line numbers"},    {ID_PRINT_STATUS_LINE, "status line"},
      {ID_PRINT_RULER, "ruler"},            {ID_PRINT_ZEN_SPACE, "full-width spaces"},
  };
  for (const auto &t : toggles) {
    SCOPED_TRACE(t.what);
    std::vector<unsigned char> before = Capture(w, 0, r.bottom);
    PostMessageA(app.frame, WM_COMMAND, t.id, 0);
    Settle(app);
    EXPECT_NE(before, Capture(w, 0, r.bottom));
    PostMessageA(app.frame, WM_COMMAND, t.id, 0);
    Settle(app);
    std::vector<unsigned char> again = Capture(w, 0, r.bottom);
    EXPECT_TRUE(before == again) << DiffBox(before, again, r.right);
  }
  int h = FixedFontHeight();  // the status line is on by default
  std::vector<unsigned char> status = Capture(w, 0, h);
  PostMessageA(app.frame, WM_COMMAND, ID_READ_ONLY, 0);
  Settle(app);
  EXPECT_NE(status, Capture(w, 0, h)) << "read-only shows its mark";
  PostMessageA(app.frame, WM_COMMAND, ID_READ_ONLY, 0);
  Settle(app);
  EXPECT_EQ(status, Capture(w, 0, h));

  // (The range itself is not readable from another process: the bar's
  // style bit tells whether it shows.)
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// A document takes its font from the format setting chosen when it opens:
// with Fontsize 40 its text is painted in glyphs about twice as tall as with
// the default font (the rows of black text are counted in both screens).
TEST(DocumentWindows, FontOfTheFormatSetting) {
  std::string dir = TestDir("fontsize");
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", "[Color]\r\nText=0 0 0\r\nTextBack=255 255 255\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/f.txt", "WWWW\r\nMMMM\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/BIG.INI", "[MODE1]\r\nFile=*.txt\r\nComment=big\r\n"
                                          "Fontname=IPAGothic\r\nFontsize=40\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/NONE.INI", ""));
  // A format setting without a Fontname takes the text-window font of
  // section Font.
  ASSERT_TRUE(E2eWriteFile(dir + "/PLAIN.INI", "[MODE1]\r\nFile=*.txt\r\nComment=plain\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/FONT.INI", "[Color]\r\nText=0 0 0\r\nTextBack=255 255 255\r\n"
                                           "[Font]\r\nTextName=IPAGothic\r\nTextHeight=40\r\n"));
  // Pixel rows of the top of the window that hold black text pixels.
  auto blackRows = [](HWND w) {
    RECT r;
    GetClientRect(w, &r);
    int height = r.bottom < 300 ? r.bottom : 300;
    std::vector<unsigned char> px = Capture(w, 0, height);
    int rows = 0;
    for (int y = 0; y < height; y++) {
      int black = 0;
      for (int x = 0; x < r.right; x++) {
        const unsigned char *p = &px[((size_t)y * r.right + x) * 4];
        black += p[0] < 60 && p[1] < 60 && p[2] < 60;
      }
      rows += black > 0;
    }
    return rows;
  };
  // reloaded: the rows again after an edit was thrown away by reading the
  // file anew (FileOriginal, answered Yes).
  auto textRows = [&](const char *format, const char *shot, const char *profile = "BVW.INI",
                      int *reloaded = nullptr) {
    E2eApp app;
    E2eAppGuard guard{&app};
    if (!E2eStart(&app, Exe(),
                  E2eArg("-P" + dir + "/" + profile) + " -K " + E2eArg("-F" + dir + "/" + format) +
                      " " + E2eArg(dir + "/f.txt"),
                  kFrame, 30000))
      return -1;
    std::vector<HWND> docs = WaitDocumentWindows(app.frame, 1, 15000);
    if (docs.size() != 1) return -2;
    Settle(app);
    E2eScreenshotPng((dir.substr(2) + "/" + shot).c_str());  // for a look by eye
    int rows = blackRows(docs[0]);
    if (reloaded) {
      *reloaded = -1;
      E2ePostChars(docs[0], "x");
      Settle(app);
      PostMessageA(app.frame, WM_COMMAND, IDM_FILE_ORIGINAL, 0);
      HWND ask = E2eWaitDialog(app.pi.dwProcessId, "", 15000);
      if (ask) {
        PostMessageA(ask, WM_COMMAND, IDYES, (LPARAM)GetDlgItem(ask, IDYES));
        for (int i = 0; i < 150 && IsWindow(ask); i++) Sleep(100);
        Settle(app);
        *reloaded = blackRows(docs[0]);
      }
    }
    DWORD code = 99;
    E2eClose(&app, 20000, &code);
    return rows;
  };
  int normal = textRows("NONE.INI", "font-default.png");
  int big = textRows("BIG.INI", "font-40.png");
  ASSERT_GT(normal, 0);
  EXPECT_GT(big, normal * 3 / 2) << "default " << normal << " rows, Fontsize 40 " << big;
  int reloaded = 0;
  int section = textRows("PLAIN.INI", "font-section.png", "FONT.INI", &reloaded);
  EXPECT_GT(section, normal * 3 / 2) << "default " << normal << " rows, section Font's 40 " << section;
  EXPECT_EQ(reloaded, section) << "read anew";
}

// The client rows of band 0..height whose pixels x0..x1 are all dark: on a
// white background only the cursor-line underline draws such a row.
std::vector<int> DarkRows(HWND w, int height, int x0, int x1) {
  RECT r;
  GetClientRect(w, &r);
  std::vector<unsigned char> px = E2eCaptureRows(w, 0, height);
  std::vector<int> rows;
  for (int y = 0; y < height; y++) {
    bool dark = true;
    for (int x = x0; x < x1 && dark; x++) {
      const unsigned char *p = &px[((size_t)y * r.right + x) * 4];
      dark = p[0] < 60 && p[1] < 60 && p[2] < 60;
    }
    if (dark) rows.push_back(y);
  }
  return rows;
}

std::vector<int> WaitDarkRows(HWND w, int height, int x0, int x1, size_t n, int notAt) {
  std::vector<int> rows;
  for (int i = 0; i < 150; i++) {
    rows = DarkRows(w, height, x0, x1);
    if (rows.size() == n && (n == 0 || rows[0] != notAt)) break;
    Sleep(100);
  }
  return rows;
}

// CursorUnderline: one line under the cursor row across the text area, which
// follows the cursor down a row and goes when ModePrintUnderline switches
// the setting off.
TEST(DocumentWindows, CursorLineUnderlineFollowsTheCursor) {
  std::string dir = TestDir("underline");
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", "[Mode]\r\nCursorUnderline=TRUE\r\n"
                                          "[Color]\r\nText=0 0 0\r\nTextBack=255 255 255\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  HWND w = StartOnOneFile(&app, dir, "u.txt", "ab\r\ncd\r\nef\r\n");
  ASSERT_NE(nullptr, w);
  SetForegroundWindow(app.frame);
  int h = FixedFontHeight(), cw = FixedFontWidth();
  int x0 = 20 * cw, x1 = 40 * cw, band = 8 * h;
  std::vector<int> first = WaitDarkRows(w, band, x0, x1, 1, -1);
  ASSERT_EQ(first.size(), 1u) << "dark rows: " << first.size();
  E2eScreenshotPng((dir.substr(2) + "/underline.png").c_str());  // for a look by eye

  E2ePostKey(w, VK_DOWN);
  std::vector<int> second = WaitDarkRows(w, band, x0, x1, 1, first[0]);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_GT(second[0], first[0]);  // one row down, the old place clean
  EXPECT_LE(second[0] - first[0], 2 * h);
  E2eScreenshotPng((dir.substr(2) + "/underline-down.png").c_str());

  PostMessageA(app.frame, WM_COMMAND, IDM_MODE_PRINT_UNDERLINE, 0);
  EXPECT_TRUE(WaitDarkRows(w, band, x0, x1, 0, -1).empty());
  DWORD code = 99;
  EXPECT_TRUE(E2eClose(&app, 20000, &code));
}

// A stand-in debug viewer on a thread of its own: the editor started with
// -D sends it each trace line (WM_COPYDATA) and waits until it is taken.
struct TraceViewer {
  CRITICAL_SECTION lock;
  std::string lines;
  HANDLE thread = nullptr, ready = nullptr;
  HWND window = nullptr;
  static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COPYDATA) {
      TraceViewer *v = (TraceViewer *)GetWindowLongPtrA(w, GWLP_USERDATA);
      const COPYDATASTRUCT *cd = (const COPYDATASTRUCT *)lp;
      if (v && cd && cd->lpData && cd->cbData) {
        EnterCriticalSection(&v->lock);
        v->lines.append((const char *)cd->lpData, strnlen((const char *)cd->lpData, cd->cbData));
        LeaveCriticalSection(&v->lock);
      }
      return 1;
    }
    return DefWindowProcA(w, msg, wp, lp);
  }
  static DWORD WINAPI Run(void *p) {
    TraceViewer *v = (TraceViewer *)p;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PemoDebugWClass";
    RegisterClassA(&wc);
    v->window = CreateWindowA("PemoDebugWClass", "trace", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              wc.hInstance, nullptr);
    if (v->window) SetWindowLongPtrA(v->window, GWLP_USERDATA, (LONG_PTR)v);
    SetEvent(v->ready);
    MSG m;
    while (v->window && GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    return 0;
  }
  TraceViewer() {
    InitializeCriticalSection(&lock);
    ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    WaitForSingleObject(ready, 10000);
  }
  ~TraceViewer() {
    if (window) PostMessageA(window, WM_QUIT, 0, 0);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(ready);
    DeleteCriticalSection(&lock);
  }
  std::string Text() {
    EnterCriticalSection(&lock);
    std::string t = lines;
    LeaveCriticalSection(&lock);
    return t;
  }
};

// The last "ime style x y" trace line: the composition window the input
// method holds after the editor placed it; false when none came.
bool LastImePlace(const std::string &trace, long *style, long *x, long *y) {
  size_t at = trace.rfind("ime ");
  return at != std::string::npos && std::sscanf(trace.c_str() + at, "ime %ld %ld %ld", style, x, y) == 3;
}

// The input method's composition window follows the cursor: after End on
// the first line and Down to the next one, IMM32 holds a point (CFS_POINT)
// at the caret's column and the top of its row.
TEST(DocumentWindows, CompositionWindowStandsAtTheCursor) {
  TraceViewer viewer;
  ASSERT_NE(viewer.window, nullptr);
  std::string dir = TestDir("ime");
  ASSERT_TRUE(E2eWriteFile(dir + "/i.txt", "abcdef\r\nxy\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(
      E2eStart(&app, Exe(), ProfileArgs(dir) + " -D " + E2eArg(dir + "/i.txt"), kFrame, 30000));
  std::vector<HWND> docs = WaitDocumentWindows(app.frame, 1, 15000);
  ASSERT_EQ(docs.size(), 1u);
  HWND w = docs[0];
  SetForegroundWindow(app.frame);
  Settle(app);
  int h = FixedFontHeight();
  const struct {
    UINT key;
    int row;
  } steps[] = {{VK_END, 0}, {VK_DOWN, 1}};
  for (const auto &step : steps) {
    E2ePostKey(w, step.key);
    RECT caret = {};
    HWND owner = nullptr;
    long style = 0, x = -1, y = -1;
    bool placed = false;
    for (int i = 0; i < 150 && !placed; i++) {
      Sleep(100);
      placed = E2eCaret(w, &caret, &owner) && owner == w && LastImePlace(viewer.Text(), &style, &x, &y) &&
               x == caret.left && y <= caret.top && y > caret.top - h;
    }
    EXPECT_TRUE(placed) << "row " << step.row << ": caret " << caret.left << "," << caret.top << ", ime " << x
                        << "," << y;
    EXPECT_EQ(style, (long)CFS_POINT);
  }
  DWORD code = 99;
  EXPECT_TRUE(E2eClose(&app, 20000, &code));
}

// HelpKeywordFile with the cursor on a word of the keyword file: the status
// bar's message area shows the word's text (the look-up itself is the host
// tests'); the screenshot shows "printf = formatted output".
TEST(DocumentWindows, KeywordFileHelpShowsTheWordsText) {
  std::string dir = TestDir("kwhelp");
  ASSERT_TRUE(E2eWriteFile(dir + "/kw.txt", "print\tnot this\r\nprintf\tformatted output\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", "[Mode]\r\nKeyWordFile=" + dir + "/kw.txt\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  HWND w = StartOnOneFile(&app, dir, "k.c", "printf(x);\r\n");
  ASSERT_NE(nullptr, w);
  RECT c;
  GetClientRect(app.frame, &c);
  int bar = FixedFontHeight() + 8;
  std::vector<unsigned char> before = E2eCaptureRows(app.frame, c.bottom - bar, c.bottom);
  PostMessageA(app.frame, WM_COMMAND, IDM_HELP_KEYWORD_FILE, 0);
  bool changed = false;
  for (int i = 0; i < 150 && !changed; i++) {
    Sleep(100);
    changed = E2eCaptureRows(app.frame, c.bottom - bar, c.bottom) != before;
  }
  EXPECT_TRUE(changed);
  Settle(app);
  E2eScreenshotPng((dir.substr(2) + "/keyword-help.png").c_str());  // for a look by eye
  DWORD code = 99;
  EXPECT_TRUE(E2eClose(&app, 20000, &code));
}

// How many "ime style x y" trace lines came: each placement of the input
// method's composition window writes one in debug mode.
size_t ImePlacements(const std::string &trace) {
  size_t n = 0;
  for (size_t at = trace.find("ime "); at != std::string::npos; at = trace.find("ime ", at + 1)) n++;
  return n;
}

// Moving the frame places the composition window anew (the document window
// itself does not move within the frame, so nothing else places it).
TEST(DocumentWindows, MovingTheFramePlacesTheCompositionWindow) {
  TraceViewer viewer;
  ASSERT_NE(viewer.window, nullptr);
  std::string dir = TestDir("imemove");
  ASSERT_TRUE(E2eWriteFile(dir + "/i.txt", "abc\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(
      E2eStart(&app, Exe(), ProfileArgs(dir) + " -D " + E2eArg(dir + "/i.txt"), kFrame, 30000));
  ASSERT_EQ(WaitDocumentWindows(app.frame, 1, 15000).size(), 1u);
  SetForegroundWindow(app.frame);
  Settle(app);
  size_t before = 0;
  for (int i = 0; i < 150 && !(before = ImePlacements(viewer.Text())); i++) Sleep(100);
  ASSERT_GT(before, 0u) << "the focused document never placed the composition window";
  // Let the placements of the start settle: no new one for a second.
  for (int quiet = 0, i = 0; quiet < 10 && i < 300; i++) {
    Sleep(100);
    size_t now = ImePlacements(viewer.Text());
    quiet = now == before ? quiet + 1 : 0;
    before = now;
  }
  RECT r;
  GetWindowRect(app.frame, &r);
  SetWindowPos(app.frame, nullptr, r.left + 40, r.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  bool placed = false;
  for (int i = 0; i < 150 && !placed; i++) {
    Sleep(100);
    placed = ImePlacements(viewer.Text()) > before;
  }
  EXPECT_TRUE(placed) << "no placement after the move";
  DWORD code = 99;
  EXPECT_TRUE(E2eClose(&app, 20000, &code));
}

enum { IDM_KEYMACRO_EXEC = 1901, IDM_KEYMACRO_START = 1907 };

// A key macro of many downward moves scrolls the window fast (HighScroll
// rows a step, without the cursor-line underline); once it has played, the
// window is drawn again with the underline under the cursor's row.
TEST(DocumentWindows, AKeyMacroThatScrolledFastLeavesTheUnderlineAtTheCursor) {
  std::string dir = TestDir("kmfast");
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", "[Mode]\r\nCursorUnderline=TRUE\r\nHighScroll=2\r\n"
                                          "HighScrollTime=0\r\n"
                                          "[Color]\r\nText=0 0 0\r\nTextBack=255 255 255\r\n"));
  std::string text;
  for (int i = 0; i < 400; i++) text += "line " + std::to_string(i) + "\r\n";
  E2eApp app;
  E2eAppGuard guard{&app};
  HWND w = StartOnOneFile(&app, dir, "k.txt", text);
  ASSERT_NE(nullptr, w);
  SetForegroundWindow(app.frame);
  int h = FixedFontHeight(), cw = FixedFontWidth();
  RECT client;
  GetClientRect(w, &client);
  int x0 = 20 * cw, x1 = 40 * cw, band = client.bottom - 2;
  ASSERT_GT(x1, x0);
  ASSERT_LT(x1, client.right);
  ASSERT_EQ(WaitDarkRows(w, band, x0, x1, 1, -1).size(), 1u);

  // Recorded: 60 moves down, more than the window shows.
  PostMessageA(app.frame, WM_COMMAND, IDM_KEYMACRO_START, 0);
  for (int i = 0; i < 60; i++) E2ePostKey(w, VK_DOWN);
  PostMessageA(app.frame, WM_COMMAND, IDM_KEYMACRO_START, 0);
  Settle(app);
  PostMessageA(app.frame, WM_COMMAND, IDM_KEYMACRO_EXEC, 0);
  // Played: the cursor is 120 rows down, the underline under its row.
  RECT caret = {};
  HWND owner = nullptr;
  std::vector<int> rows;
  bool there = false;
  for (int i = 0; i < 150 && !there; i++) {
    Sleep(100);
    rows = DarkRows(w, band, x0, x1);
    there = rows.size() == 1 && E2eCaret(w, &caret, &owner) && owner == w && rows[0] >= caret.top &&
            rows[0] <= caret.top + h + 1;
  }
  E2eScreenshotPng((dir.substr(2) + "/kmfast.png").c_str());
  EXPECT_TRUE(there) << "dark rows " << rows.size() << ", caret top " << caret.top;
  DWORD code = 99;
  EXPECT_TRUE(E2eClose(&app, 20000, &code));
}

}  // namespace
