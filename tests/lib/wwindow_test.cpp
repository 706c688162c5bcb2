// Tests of the Windows version tests on the version words of the systems
// the editor knows.
#include <gtest/gtest.h>

#include "lib/wwindow.h"

namespace {

TEST(WindowsVersion, TestsOnVersionWords) {
  static const struct {
    const char *id;
    uint32_t word;
    int win4, nt, nt351, nt4;
  } cases[] = {
      {"Windows 95", 0x80000004u, 1, 0, 0, 0},
      {"Windows 98", 0x80000A04u, 1, 0, 0, 0},
      {"Win32s on 3.1", 0x80000A03u, 0, 0, 0, 0},
      {"NT 3.5", 0x00003203u, 0, 1, 0, 0},
      {"NT 3.51", 0x00003303u, 0, 1, 1, 0},
      {"NT 4.0", 0x00000004u, 1, 1, 0, 1},
      {"Windows 7", 0x1DB10106u, 1, 1, 0, 1},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.win4, VersionIsWindows4(c.word)) << c.id;
    EXPECT_EQ(c.nt, VersionIsWindowsNT(c.word)) << c.id;
    EXPECT_EQ(c.nt351, VersionIsWindowsNT351(c.word)) << c.id;
    EXPECT_EQ(c.nt4, VersionIsWindowsNT4(c.word)) << c.id;
  }
}

// The running system (Wine reports an NT of version 6; the host side the same).
TEST(WindowsVersion, RunningSystemIsModernNT) {
  EXPECT_EQ(1, IsWindows4());
  EXPECT_EQ(1, IsWindowsNT());
  EXPECT_EQ(1, IsWindowsNT4());
  EXPECT_EQ(0, IsWindowsNT351());
}

}  // namespace
