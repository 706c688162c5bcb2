// Printing end to end on the test printer: a PostScript printer (the Wine
// PostScript driver with a small generic PPD) on the port FILE:, made the
// default printer by the suite itself.  The editor prints into a file
// (BV_PRINT_OUTPUT); Ghostscript renders the pages and the glyphs of each
// page are read back from the PostScript by their names in the print font.
// The preview is photographed (testtmp/e2e_print/preview/preview.png).
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"
#include "tests/e2e/testprinter.h"

namespace {

const char kFrame[] = "BVWclassframe32";
const char kPrinter[] = "BV Test Printer";
enum { IDM_FILE_PRINT = 1029, IDC_PRINT_LAYOUT = 26821, IDC_PRINT_PAGES = 26828,
       IDC_PPREV_WIDTH = 27002 };

// Format 1 prints the file name at the left of the header and the page
// number in the middle of the footer; the preview opens tall enough for a page.
const char kProfile[] =
    "[Print]\r\nLayoutWidth=760\r\nLayoutHeight=1000\r\n"
    "[Print1]\r\nFormatName=test\r\nHeader1=%f\r\nHeaderPos1=1\r\nPagePos=2\r\n";

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }
std::string DefaultKeyFile() { return E2eBuildPath("editor/view/BVWKEY.INI"); }

// The status bar (the lower of the frame's two bars) and its message pane.
HWND StatusBar(HWND frame) {
  HWND low = nullptr;
  int lowest = -100000;
  for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = "";
    GetClassNameA(c, cls, sizeof cls);
    if (std::strcmp(cls, "BVToolBar") || !IsWindowVisible(c)) continue;
    RECT r;
    GetWindowRect(c, &r);
    if (r.top > lowest) {
      lowest = r.top;
      low = c;
    }
  }
  return low;
}

std::string UnixDir(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  return std::string(bin ? bin : "/tmp") + "/testtmp/e2e_print/" + name;
}

// ---- reading the PostScript back --------------------------------------------------------

// The glyph names of the print font ("明朝" as the printer maps it) from its
// 'post' table, by glyph index.
std::vector<std::string> PostNames(HDC dc) {
  std::vector<std::string> names;
  const DWORD tag = 'p' | ('o' << 8) | ('s' << 16) | ('t' << 24);
  DWORD size = GetFontData(dc, tag, 0, nullptr, 0);
  if (size == GDI_ERROR || size < 34) return names;
  std::vector<unsigned char> t(size);
  GetFontData(dc, tag, 0, t.data(), size);
  auto u16 = [&](size_t at) { return (unsigned)(t[at] << 8 | t[at + 1]); };
  if (u16(0) != 2) return names;  // format 2.0 only
  unsigned glyphs = u16(32);
  size_t strings = 34 + 2 * (size_t)glyphs;
  std::vector<std::string> pool;
  for (size_t p = strings; p < size;) {
    unsigned n = t[p];
    pool.push_back(std::string((const char *)&t[p + 1], n));
    p += 1 + n;
  }
  for (unsigned g = 0; g < glyphs; g++) {
    unsigned idx = u16(34 + 2 * (size_t)g);
    names.push_back(idx >= 258 && idx - 258 < pool.size() ? pool[idx - 258] : "std" + std::to_string(idx));
  }
  return names;
}

// The glyph names of a Shift-JIS text in the print font, blanks left out
// unless asked for.
std::vector<std::string> GlyphNamesOf(const std::string &sjis, bool blanks = false) {
  HDC dc = CreateDCA("WINSPOOL", kPrinter, nullptr, nullptr);
  std::vector<std::string> out;
  if (!dc) return out;
  HFONT font = CreateFontA(-41, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, PROOF_QUALITY,
                           FIXED_PITCH | FF_MODERN, "明朝");
  HGDIOBJ old = SelectObject(dc, font);
  std::vector<std::string> names = PostNames(dc);
  WCHAR w[512];
  int n = MultiByteToWideChar(932, 0, sjis.c_str(), -1, w, 512) - 1;
  for (int i = 0; i < n; i++) {
    if (!blanks && (w[i] == L' ' || w[i] == 0x3000)) continue;
    WORD g = 0;
    GetGlyphIndicesW(dc, &w[i], 1, &g, 0);
    out.push_back(g < names.size() ? names[g] : "?");
  }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return out;
}

// The pages of the PostScript, each as the names it shows with glyphshow.
std::vector<std::vector<std::string>> ShownGlyphs(const std::string &ps, const std::string &blank) {
  std::vector<std::vector<std::string>> pages(1);
  size_t at = 0;
  while (at < ps.size()) {
    size_t end = ps.find('\n', at);
    if (end == std::string::npos) end = ps.size();
    std::string line = ps.substr(at, end - at);
    at = end + 1;
    if (line == "showpage") {
      pages.emplace_back();
      continue;
    }
    const std::string op = " glyphshow";
    if (line.size() > op.size() + 1 && line[0] == '/' &&
        line.compare(line.size() - op.size(), op.size(), op) == 0) {
      std::string name = line.substr(1, line.size() - op.size() - 1);
      if (name != blank && name != "space") pages.back().push_back(name);
    }
  }
  pages.pop_back();  // after the last showpage
  return pages;
}

bool Contains(const std::vector<std::string> &hay, const std::vector<std::string> &needle) {
  if (needle.empty()) return false;
  for (size_t i = 0; i + needle.size() <= hay.size(); i++)
    if (std::equal(needle.begin(), needle.end(), hay.begin() + (long)i)) return true;
  return false;
}

// A document of `pages` pages of 50 lines; the first line of page p is
// "PAGE<p> 第<p>頁の先頭行".
std::string PagedText(int pages) {
  std::string text;
  for (int p = 1; p <= pages; p++)
    for (int i = 0; i < 50; i++) {
      if (i == 0) text += "PAGE" + std::to_string(p) + " 第" + std::to_string(p) + "頁の先頭行\r\n";
      else text += "行" + std::to_string(i) + " 日本語の文章です。\r\n";
    }
  return text;
}

class E2ePrint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { printerReady = EnsureTestPrinter(&printerWhy); }
  void SetUp() override { ASSERT_TRUE(printerReady) << printerWhy; }
  void TearDown() override {
    SetEnvironmentVariableA("BV_PRINT_OUTPUT", nullptr);
  }
  // Starts the editor on the document of the test's folder.
  void start(E2eApp *app, const char *name, const std::string &text,
             const char *outputName = "out.ps") {
    dir = E2eTestDir("e2e_print", name, kProfile);
    file = dir + "\\three.txt";
    output = dir + "\\" + outputName;
    ASSERT_TRUE(E2eWriteFile(file, text));
    DeleteFileA(output.c_str());
    SetEnvironmentVariableA("BV_PRINT_OUTPUT", output.c_str());
    ASSERT_TRUE(E2eStart(app, Exe(),
                         E2eArg("-P" + dir + "\\BVW.INI") + " " + E2eArg("-K" + DefaultKeyFile()) +
                             " " + E2eArg(file),
                         kFrame, 30000));
    ASSERT_EQ(1u, E2eWaitDocumentWindows(app->frame, 1, 20000).size());
    E2eSettle(*app);
  }
  // FilePrint: the print dialog on the test printer.
  HWND openPrintDialog(E2eApp *app) {
    PostMessageA(app->frame, WM_COMMAND, IDM_FILE_PRINT, 0);
    HWND d = E2eWaitDialog(app->pi.dwProcessId, kPrinter, 30000);
    if (d) E2eSettle(*app);
    return d;
  }
  // FilePrint and OK in the print dialog.
  bool print(E2eApp *app) {
    HWND d = openPrintDialog(app);
    if (!d) return false;
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    return true;
  }
  // Waits until the PostScript file is complete.
  bool waitPostScript(DWORD ms) {
    for (DWORD t = 0; t < ms; t += 200) {
      std::string ps = E2eReadFile(output);
      if (ps.size() > 6 && ps.find("%%EOF", ps.size() - 16) != std::string::npos) return true;
      Sleep(200);
    }
    return false;
  }
  static bool printerReady;
  static std::string printerWhy;
  std::string dir, file, output;
};
bool E2ePrint::printerReady;
std::string E2ePrint::printerWhy;

// Three pages of Japanese text: Ghostscript renders three pages, each
// holds its first line, and the header names the file and the page.
TEST_F(E2ePrint, ThreePagesToPostScript) {
  E2eApp app{};
  E2eAppGuard guard{&app};
  start(&app, "three", PagedText(3));
  ASSERT_TRUE(print(&app)) << E2eDescribeWindows(app.pi.dwProcessId);
  ASSERT_TRUE(waitPostScript(60000)) << E2eDescribeWindows(app.pi.dwProcessId);

  std::string unix = UnixDir("three");
  std::string gs = "rm -f " + E2eSh(unix) +
                   "/page*.png; gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pnggray -r50 " +
                   E2eSh("-sOutputFile=" + unix + "/page%d.png") + " " + E2eSh(unix + "/out.ps");
  ASSERT_EQ(0, E2eRunUnix(gs.c_str(), 60000));
  for (int p = 1; p <= 4; p++) {
    std::string png = dir + "\\page" + std::to_string(p) + ".png";
    EXPECT_EQ(p <= 3, GetFileAttributesA(png.c_str()) != INVALID_FILE_ATTRIBUTES) << png;
  }

  std::vector<std::string> blank = GlyphNamesOf(" ", true);
  ASSERT_EQ(1u, blank.size());
  auto pages = ShownGlyphs(E2eReadFile(output), blank[0]);
  ASSERT_EQ(3u, pages.size());
  for (int p = 1; p <= 3; p++) {
    SCOPED_TRACE(p);
    std::string first = "PAGE" + std::to_string(p) + " 第" + std::to_string(p) + "頁の先頭行";
    std::vector<std::string> want = GlyphNamesOf(first);
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(Contains(pages[p - 1], want)) << first;
    // The header (the file name) and the page number in the footer.
    EXPECT_TRUE(Contains(pages[p - 1], GlyphNamesOf("three.txt")));
    std::vector<std::string> number = GlyphNamesOf(std::to_string(p));
    EXPECT_EQ(number.back(), pages[p - 1].back()) << "the page number comes last";
    // Another page's first line is not on this page.
    std::string other = "PAGE" + std::to_string(p % 3 + 1) + " 第";
    EXPECT_FALSE(Contains(pages[p - 1], GlyphNamesOf(other)));
  }
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 30000, &code));
  EXPECT_EQ(0u, code);
}

// The layout button of the print dialog: the preview shows the first page
// and the pages the job prints, as the dialog's count does.
TEST_F(E2ePrint, PreviewShowsTheFirstPageAndTheCount) {
  E2eApp app{};
  E2eAppGuard guard{&app};
  start(&app, "preview", PagedText(3));
  HWND printDialog = openPrintDialog(&app);
  ASSERT_NE(nullptr, printDialog) << E2eDescribeWindows(app.pi.dwProcessId);
  PostMessageA(printDialog, WM_COMMAND, IDC_PRINT_LAYOUT, 0);
  HWND d = E2eWaitDialog(app.pi.dwProcessId, "レイアウト", 30000);
  ASSERT_NE(nullptr, d) << E2eDescribeWindows(app.pi.dwProcessId);
  E2eSettle(app);
  char label[128] = "";
  GetDlgItemTextA(d, IDC_PPREV_WIDTH, label, sizeof label);
  EXPECT_NE(nullptr, std::strstr(label, "3 ページ")) << label;
  EXPECT_NE(nullptr, std::strstr(label, "ドット")) << label;
  // Something dark (the text) stands on the white paper.
  RECT r;
  GetClientRect(d, &r);
  std::vector<unsigned char> px = E2eCaptureRows(d, r.bottom / 4, r.bottom / 4 + 40);
  int dark = 0;
  for (size_t i = 0; i + 3 < px.size(); i += 4) dark += px[i] < 80 && px[i + 1] < 80 && px[i + 2] < 80;
  EXPECT_GT(dark, 20);
  E2eScreenshotPng((UnixDir("preview") + "/preview.png").c_str());
  PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 100 && IsWindow(d); i++) Sleep(100);
  EXPECT_FALSE(IsWindow(d));
  // The dialog's own count agrees.
  PostMessageA(printDialog, WM_COMMAND, 26827, 0);
  char pages[64] = "";
  for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 20000; Sleep(100)) {
    GetDlgItemTextA(printDialog, IDC_PRINT_PAGES, pages, sizeof pages);
    if (std::strstr(pages, "3 ")) break;
  }
  EXPECT_STREQ("3 ページ", pages);
  PostMessageA(printDialog, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 100 && IsWindow(printDialog); i++) Sleep(100);
  EXPECT_FALSE(IsWindow(printDialog));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(output.c_str())) << "the preview prints nothing";
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 30000, &code));
  EXPECT_EQ(0u, code);
}

// Cancel in the abort dialog stops the job: the document is aborted well
// before its last page and the frame takes input again.
TEST_F(E2ePrint, CancelStopsTheJob) {
  E2eApp app{};
  E2eAppGuard guard{&app};
  start(&app, "cancel", PagedText(1000));
  ASSERT_TRUE(print(&app)) << E2eDescribeWindows(app.pi.dwProcessId);
  HWND d = E2eWaitDialog(app.pi.dwProcessId, "印刷中", 60000);
  ASSERT_NE(nullptr, d) << E2eDescribeWindows(app.pi.dwProcessId);
  EXPECT_FALSE(IsWindowEnabled(app.frame));
  PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 300 && IsWindow(d); i++) Sleep(100);
  ASSERT_FALSE(IsWindow(d));
  EXPECT_TRUE(IsWindowEnabled(app.frame));
  E2eSettle(app);
  std::string ps = E2eReadFile(output);
  size_t pages = 0;
  for (size_t at = ps.find("\nshowpage"); at != std::string::npos; at = ps.find("\nshowpage", at + 1)) pages++;
  EXPECT_LT(pages, 1000u);
  EXPECT_EQ(std::string::npos, ps.find("%%Pages: 1000"));
  HWND bar = StatusBar(app.frame);
  ASSERT_NE(nullptr, bar);
  char text[256] = "";
  for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 20000; Sleep(100)) {
    GetWindowTextA(bar, text, sizeof text);
    if (text[0]) break;
  }
  EXPECT_STREQ("印刷を中止しました", text);
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 30000, &code));
  EXPECT_EQ(0u, code);
}

// A job whose output cannot be written is not reported as printed: a beep
// and the status bar say so.
TEST_F(E2ePrint, FailedOutputIsReported) {
  E2eApp app{};
  E2eAppGuard guard{&app};
  start(&app, "failed", PagedText(1), "nofolder\\out.ps");
  ASSERT_TRUE(print(&app)) << E2eDescribeWindows(app.pi.dwProcessId);
  HWND bar = StatusBar(app.frame);
  ASSERT_NE(nullptr, bar);
  char text[256] = "";
  for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 30000; Sleep(100)) {
    GetWindowTextA(bar, text, sizeof text);
    if (text[0]) break;
  }
  EXPECT_STREQ("印刷できませんでした", text);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(output.c_str()));
  EXPECT_TRUE(IsWindowEnabled(app.frame)) << "the frame is enabled before the failure is told";
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 30000, &code));
  EXPECT_EQ(0u, code);
}

}  // namespace
