// The POSIX side of the file layer: drive-letter paths under the drive
// root, backslashes that are separators and those that are trail bytes,
// and the current drive.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "lib/wfile.h"
#include "lib/wopen.h"
#include "lib/wsys.h"
#include "tests/support/testutil.h"

namespace fs = std::filesystem;

namespace {

class PosixDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::canonical(TestTempDir("posix_drives")).string();
    fs::create_directories(root_ + "/c/sub");
    FileSysSetDriveRoot(root_.c_str());
    saved_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(saved_);
    FileSysSetDriveRoot(nullptr);
  }
  void Write(const char *path, const char *text) {
    FileHandle h = WOpen(path, 0x1001);
    ASSERT_NE(h, BV_NO_FILE) << path;
    WWrite(h, text, (uint32_t)strlen(text));
    WClose(h);
  }
  std::string root_;
  fs::path saved_;
};

TEST_F(PosixDrives, LettersMapUnderTheRoot) {
  static const struct {
    const char *id, *path, *host;
  } cases[] = {
      {"slash", "C:/a.txt", "/c/a.txt"},
      {"backslash, lower-case letter", "c:\\sub\\b.txt", "/c/sub/b.txt"},
      {"drive-relative", "C:d.txt", "/c/d.txt"},
      {"kanji 0x5C trail stays in the name", "C:/sub/\x95\x5c.txt", "/c/sub/\x95\x5c.txt"},
  };
  for (const auto &c : cases) {
    Write(c.path, c.id);
    EXPECT_EQ(ReadWholeFile(root_ + c.host), c.id) << c.id;
  }
  // Z: is the host's own root, as under Wine.
  std::string z = "Z:" + root_ + "/c/a.txt";
  FileHandle h = WOpen(z.c_str(), WOPEN_READ);
  EXPECT_NE(h, BV_NO_FILE);
  WClose(h);
  EXPECT_EQ(WOpen("C:/a.txt/x", WOPEN_READ), BV_NO_FILE);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_PATH_NOT_FOUND) << "a file used as a folder";
}

// The current drive is the letter whose folder holds the current directory;
// a rooted path without a letter is on it.
TEST_F(PosixDrives, CurrentDrive) {
  fs::current_path(root_ + "/c/sub");
  EXPECT_EQ(CurrentDrive(), 2);
  Write("\\top.txt", "top");
  EXPECT_EQ(ReadWholeFile(root_ + "/c/top.txt"), "top");
  EXPECT_GT(DiskFreeBytes(3), 0u);
  EXPECT_EQ(DiskFreeBytes(4), 0u) << "no folder for D:";
  fs::current_path(saved_);
  EXPECT_EQ(CurrentDrive(), 25) << "outside the root: Z:";
}

}  // namespace
