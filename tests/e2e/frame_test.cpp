// bvw32.exe end to end: the frame comes up with its MDI client and the
// program ends cleanly when the frame is closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/driver.h"

// Starts as an installed editor would: with a profile that exists and no key
// file, so that no notice of a missing file holds the start-up.
static std::string InstalledArgs() {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string dir = std::string(bin ? bin : "/tmp") + "/testtmp/e2e_frame";
  E2eRunUnix(
      ("/bin/mkdir -p " + E2eSh(dir) + "; /usr/bin/touch " + E2eSh(dir + "/BVW.INI")).c_str(),
      10000);
  return E2eArg("-PZ:" + dir + "/BVW.INI") + " -K";
}

TEST(Frame, StartsWithMdiClientAndClosesCleanly) {
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, E2eBuildPath("editor/view/bvw32.exe"), InstalledArgs(),
                       "BVWclassframe32", 30000));
  EXPECT_TRUE(IsWindowVisible(app.frame));
  EXPECT_NE(nullptr, E2eFindChild(app.frame, "MDIClient"));
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// The helpers the later end-to-end tests stand on: Linux programs started from
// the Windows side, a PNG of the screen, and real keys through X.
TEST(Frame, ScreenshotAndRealKeys) {
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, E2eBuildPath("editor/view/bvw32.exe"), InstalledArgs(),
                       "BVWclassframe32", 30000));
  const char *bin = std::getenv("BV_BINARY_DIR");
  ASSERT_NE(nullptr, bin);
  std::string dir = std::string(bin) + "/testtmp";
  E2eRunUnix(("/bin/mkdir -p " + E2eSh(dir)).c_str(), 5000);
  std::string png = dir + "/frame.png";
  ASSERT_TRUE(E2eScreenshotPng(png.c_str()));
  EXPECT_TRUE(E2eWaitFile(("Z:" + png).c_str(), 5000));

  // Alt+F4 through X reaches the frame as a real key and closes it.
  SetForegroundWindow(app.frame);
  ASSERT_TRUE(E2eXKeys("alt+F4"));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(app.pi.hProcess, 20000));
  DWORD code = 99;
  GetExitCodeProcess(app.pi.hProcess, &code);
  EXPECT_EQ(0u, code);
}
