// The about box end to end: VersionDialog opens dialog 261, whose version
// line carries the build number -- the sum of the revisions of the module id
// strings in bvw32.exe, counted here from the file's own bytes -- whose
// second line names the macro library's version, and whose memory lines are
// filled.  The box is photographed (testtmp/e2e_about).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
enum { IDM_VERSION_DIALOG = 2261 };

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

// "@(#)<name> version=<digits>" followed by a zero byte, summed over the file.
unsigned long IdRevisionSum(const std::string &bytes) {
  unsigned long sum = 0;
  const std::string marker = std::string("@(#") + ")";
  for (size_t at = bytes.find(marker); at != std::string::npos; at = bytes.find(marker, at + 1)) {
    size_t p = at + marker.size(), name = p;
    while (p < bytes.size() && bytes[p] > ' ' && bytes[p] < 0x7F) p++;
    const std::string key = " version=";
    if (p == name || bytes.compare(p, key.size(), key)) continue;
    p += key.size();
    size_t digits = p;
    unsigned long v = 0;
    while (p < bytes.size() && bytes[p] >= '0' && bytes[p] <= '9') v = v * 10 + (bytes[p++] - '0');
    if (p > digits && p < bytes.size() && bytes[p] == 0) sum += v;
  }
  return sum;
}

std::string ItemText(HWND d, int id) {
  char text[256] = "";
  SendMessageA(GetDlgItem(d, id), WM_GETTEXT, sizeof text, (LPARAM)text);
  return text;
}

TEST(AboutBox, ShowsTheBuildNumberOfTheModules) {
  std::string dir = E2eTestDir("e2e_about", "box");
  unsigned long build = IdRevisionSum(E2eReadFile(Exe()));
  ASSERT_GT(build, 40u);  // every module carries an id
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), E2eArg("-P" + dir + "/BVW.INI") + " -K", kFrame, 30000));
  E2eSettle(app);
  PostMessageA(app.frame, WM_COMMAND, IDM_VERSION_DIALOG, 0);
  HWND d = E2eWaitDialog(app.pi.dwProcessId, "バージョン情報", 15000);
  ASSERT_NE(nullptr, d) << E2eDescribeWindows(app.pi.dwProcessId);
  E2eSettle(app);
  EXPECT_EQ("Version 4.50 (Build " + std::to_string(build) + ")", ItemText(d, 26107));
  // The macro library beside the editor names its version, "　" follows; no
  // dictionary library.
  std::string libraries = ItemText(d, 26108);
  EXPECT_EQ(0u, libraries.find("BVWMAC32")) << libraries;
  EXPECT_EQ(libraries.size() - 2, libraries.rfind("　")) << libraries;
  EXPECT_NE(std::string::npos, ItemText(d, 26102).find("物理メモリ"));
  EXPECT_NE(std::string::npos, ItemText(d, 26105).find("空き物理メモリ"));
  const char *bin = std::getenv("BV_BINARY_DIR");
  E2eScreenshotPng((std::string(bin ? bin : "/tmp") + "/testtmp/e2e_about/box/about.png").c_str());
  PostMessageA(d, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 50 && IsWindow(d); i++) Sleep(100);
  EXPECT_FALSE(IsWindow(d));
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

}  // namespace
