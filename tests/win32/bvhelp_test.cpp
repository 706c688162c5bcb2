// bvhelp.dll under Wine: HelpProc's WM_COPYDATA to a stand-in editor frame,
// its refusal of texts that are too long or unterminated, the two window
// classes the library registers, and where the eyes' pupils stop.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helplib/bhelp.h"
#include "tests/support/testutil.h"

namespace {

typedef int(WINAPI *HelpProcFn)(const char *);

HMODULE Library() {
  static HMODULE lib = LoadLibraryA(BuildPath("helplib/bvhelp.dll").c_str());
  return lib;
}

HelpProcFn HelpProcOfLibrary() {
  return Library() ? (HelpProcFn)(void *)GetProcAddress(Library(), "HelpProc") : nullptr;
}

// What the stand-in frame received.
struct Received {
  int count;
  WPARAM from;
  ULONG_PTR number;
  DWORD size;
  std::vector<char> bytes;
} Got;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    const COPYDATASTRUCT *cd = (const COPYDATASTRUCT *)lp;
    Got.count++;
    Got.from = wp;
    Got.number = cd->dwData;
    Got.size = cd->cbData;
    const char *p = (const char *)cd->lpData;
    Got.bytes.assign(p, p + cd->cbData);
    return 1;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND MakeFrame() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BVWclassframe32";
    registered = RegisterClassA(&wc) != 0;
  }
  return CreateWindowA("BVWclassframe32", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                       nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

// The frame gets dwData 3035, wParam = itself, and the text with its 0.
TEST(HelpProc, SendsTextToEditorFrame) {
  HelpProcFn help = HelpProcOfLibrary();
  ASSERT_NE(help, nullptr);
  HWND frame = MakeFrame();
  ASSERT_NE(frame, nullptr);
  static const char *texts[] = {"IDM_FileOpen", "FileOpen", "$SAMPLE.MAC,Main",
                                "#IDD_MODE2", "IDD_MODEALL", "", "\x8a\xbf\x8e\x9a"};
  for (const char *t : texts) {
    SCOPED_TRACE(t);
    Got = Received();
    EXPECT_EQ(help(t), 1);
    EXPECT_EQ(Got.count, 1);
    EXPECT_EQ(Got.from, (WPARAM)frame);
    EXPECT_EQ(Got.number, 3035u);
    ASSERT_EQ(Got.size, std::strlen(t) + 1);
    EXPECT_EQ(std::memcmp(Got.bytes.data(), t, Got.size), 0);
  }
  DestroyWindow(frame);
}

// Texts of HELP_TEXT_MAX bytes or more, unterminated ones and null are
// refused without sending; with no editor running nothing is sent either.
TEST(HelpProc, RefusesBadTextsAndMissingEditor) {
  HelpProcFn help = HelpProcOfLibrary();
  ASSERT_NE(help, nullptr);
  HWND frame = MakeFrame();
  ASSERT_NE(frame, nullptr);

  std::string longest(HELP_TEXT_MAX - 1, 'x');
  Got = Received();
  EXPECT_EQ(help(longest.c_str()), 1);
  EXPECT_EQ(Got.size, (DWORD)HELP_TEXT_MAX);
  EXPECT_EQ(Got.bytes.back(), 0);

  std::string tooLong(HELP_TEXT_MAX, 'x');
  // A buffer of exactly HELP_TEXT_MAX bytes and no 0: nothing past it is read.
  char *unterminated = (char *)std::malloc(HELP_TEXT_MAX);
  std::memset(unterminated, 'y', HELP_TEXT_MAX);
  Got = Received();
  EXPECT_EQ(help(tooLong.c_str()), 0);
  EXPECT_EQ(help(unterminated), 0);
  EXPECT_EQ(help(nullptr), 0);
  EXPECT_EQ(Got.count, 0);
  std::free(unterminated);

  DestroyWindow(frame);
  EXPECT_EQ(help("IDM_FileOpen"), 0);
  EXPECT_EQ(Got.count, 0);
}

// Both classes exist once the library is loaded; an eyes window is 32 x 32
// at (0, 0) whatever it was created with.
TEST(HelpClasses, RegisteredAndSized) {
  ASSERT_NE(Library(), nullptr);
  WNDCLASSA wc;
  EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "helpclass", &wc));
  EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "helpcharclass", &wc));
  EXPECT_EQ(wc.cbWndExtra, 12);

  HWND eyes = CreateWindowA("helpclass", "", WS_POPUP, 50, 60, 200, 100, nullptr,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(eyes, nullptr);
  RECT r;
  GetWindowRect(eyes, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right - r.left, 32);
  EXPECT_EQ(r.bottom - r.top, 32);
  ShowWindow(eyes, SW_SHOWNOACTIVATE);
  UpdateWindow(eyes);
  SendMessageA(eyes, WM_RBUTTONDOWN, 0, 0);  // icon mode
  UpdateWindow(eyes);
  SendMessageA(eyes, WM_RBUTTONDOWN, 0, 0);
  DestroyWindow(eyes);
}

namespace {

// The help viewer's record for an embedded window: the text at offset 8.
struct Embed {
  WORD version, helpVersion;
  const char *file;
  const char *text;
};

HWND MakeBlinker(const Embed *data) {
  return CreateWindowA("helpcharclass", "", WS_POPUP, 40, 40, 300, 300, nullptr, nullptr,
                       GetModuleHandleA(nullptr), (LPVOID)data);
}

SIZE FixedFontCell() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return SIZE{tm.tmAveCharWidth, tm.tmHeight};
}

SIZE WindowSize(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void PumpFor(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  while ((int)(end - GetTickCount()) > 0) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(10);
  }
}

}  // namespace

// A blinking window keeps its own copy of the text, sized by the fixed
// font; long texts are cut at a character boundary; no text gives 1 x 1.
TEST(HelpClasses, BlinkingTextSizeAndCopy) {
  ASSERT_NE(Library(), nullptr);
  SIZE cell = FixedFontCell();
  char text[] = "Hello";
  Embed e = {1, 1, "BVW.HLP", text};
  HWND w = MakeBlinker(&e);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(WindowSize(w).cx, 5 * cell.cx);
  EXPECT_EQ(WindowSize(w).cy, cell.cy);
  const char *copy = (const char *)GetWindowLongPtrA(w, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  text[0] = 'J';  // the topic's text may go away
  EXPECT_STREQ(copy, "Hello");
  DestroyWindow(w);

  // 254 ASCII bytes, then a double-byte character across the limit.
  std::string longText(HELP_CHAR_MAX - 2, 'a');
  longText += "\x82\xa0";
  longText += std::string(100, 'b');
  e.text = longText.c_str();
  w = MakeBlinker(&e);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::strlen((const char *)GetWindowLongPtrA(w, 0)), (size_t)HELP_CHAR_MAX - 2);
  EXPECT_EQ(WindowSize(w).cx, (HELP_CHAR_MAX - 2) * cell.cx);
  DestroyWindow(w);

  static const struct { const char *id; bool data; } empties[] = {
    {"no creation data", false}, {"no text", true}};
  for (const auto &c : empties) {
    SCOPED_TRACE(c.id);
    Embed none = {1, 1, "BVW.HLP", nullptr};
    w = MakeBlinker(c.data ? &none : nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WindowSize(w).cx, 1);
    EXPECT_EQ(WindowSize(w).cy, 1);
    DestroyWindow(w);
  }
}

// Two blinking windows take successive timer ids and tick on their own.
TEST(HelpClasses, BlinkersTickIndependently) {
  ASSERT_NE(Library(), nullptr);
  Embed e = {1, 1, "BVW.HLP", "blink"};
  HWND a = MakeBlinker(&e);
  PumpFor(600);
  HWND b = MakeBlinker(&e);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetWindowLongA(b, 4), GetWindowLongA(a, 4) + 1);
  ShowWindow(a, SW_SHOWNOACTIVATE);
  ShowWindow(b, SW_SHOWNOACTIVATE);
  PumpFor(1300);
  LONG ta = GetWindowLongA(a, 8), tb = GetWindowLongA(b, 8);
  EXPECT_GE(ta, 3);
  EXPECT_GE(tb, 2);
  EXPECT_GT(ta, tb);
  DestroyWindow(b);
  PumpFor(600);
  EXPECT_GT(GetWindowLongA(a, 8), ta);  // a's timer outlives b's
  DestroyWindow(a);
}

// The pupil walks from the centre toward the pointer and stops at the first
// point outside 6 dx^2 + dy^2 <= 35.
TEST(HelpEyes, PupilStopsAtEdge) {
  static const struct { const char *id; int px, py, wantX, wantY; } cases[] = {
    {"far right", 1000, 16, 11, 16},
    {"far left", -1000, 16, 5, 16},
    {"far below", 8, 1000, 8, 22},
    {"far above", 8, -1000, 8, 10},
    {"at the centre", 8, 16, 8, 16},
    {"one right", 9, 16, 8, 16},    // the end point itself is never walked
    {"two below", 8, 18, 8, 17},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    POINT p = EyePupil(8, 16, c.px, c.py);
    EXPECT_EQ(p.x, c.wantX);
    EXPECT_EQ(p.y, c.wantY);
  }
  POINT right = EyePupil(24, 16, 1000, 16);  // the second eye alike
  EXPECT_EQ(right.x, 27);
}
