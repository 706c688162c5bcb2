// The Win32 side of the file layer where it differs from the host: sharing
// modes of the mode word, a replace that waits for a brief reader, the
// system's search path (for reading only), the drive helpers and
// GetFontCharSize.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/wfile.h"
#include "lib/win32/wfile.h"
#include "lib/wopen.h"
#include "tests/support/testutil.h"

namespace fs = std::filesystem;

namespace {

// Each row: the first open's mode, the second open's mode, whether the second
// gets the file.  Sharing is of the mode word's bits 4-6.
TEST(Win32File, SharingModes) {
  std::string path = TestTempDir("win32_sharing") + "/s.txt";
  WriteWholeFile(path, "s");
  static const struct {
    const char *id;
    unsigned first, second;
    bool opens;
  } cases[] = {
      {"shared read, read", 0x00, 0x00, true},
      {"shared read, write", 0x00, 0x01, true},
      {"0x40 shares all", 0x40, 0x02, true},
      {"exclusive read, read", 0x10, 0x00, false},
      {"deny write, read", 0x20, 0x00, true},
      {"deny write, write", 0x20, 0x01, false},
      {"deny read, read", 0x30, 0x00, false},
      {"deny read, write", 0x30, 0x01, true},
      {"shared, then exclusive", 0x00, 0x12, false},
      {"exclusive create, read", 0x1011, 0x00, false},
  };
  for (const auto &c : cases) {
    FileHandle a = WOpen(path.c_str(), c.first);
    ASSERT_NE(a, BV_NO_FILE) << c.id;
    FileHandle b = WOpen(path.c_str(), c.second);
    EXPECT_EQ(b != BV_NO_FILE, c.opens) << c.id;
    if (b == BV_NO_FILE) {
      EXPECT_EQ(LastError(), (uint32_t)BVERR_SHARING_VIOLATION) << c.id;
    } else {
      WClose(b);
    }
    WClose(a);
  }
}

DWORD WINAPI CloseSoon(LPVOID handle) {
  Sleep(100);  // the reader's moment
  CloseHandle((HANDLE)handle);
  return 0;
}

// Another program holding the target open for a moment (a reader polling
// the file as it changes) delays a replacing rename instead of failing it;
// one holding it throughout still fails it, with the system's reason.
TEST(Win32File, ReplaceWaitsForABriefReader) {
  std::string dir = TestTempDir("win32_replace");
  std::string target = dir + "/t.txt", next = dir + "/n.txt";
  WriteWholeFile(target, "old");
  WriteWholeFile(next, "new");
  HANDLE reader = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  HANDLE closer = CreateThread(nullptr, 0, CloseSoon, reader, 0, nullptr);
  ASSERT_NE(closer, nullptr);
  EXPECT_EQ(RenameReplacing(next.c_str(), target.c_str()), 0);
  WaitForSingleObject(closer, INFINITE);
  CloseHandle(closer);
  EXPECT_EQ(ReadWholeFile(target), "new");

  WriteWholeFile(next, "newer");
  reader = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(RenameReplacing(next.c_str(), target.c_str()), -1);
  uint32_t why = LastError();
  EXPECT_TRUE(why == BVERR_ACCESS_DENIED || why == BVERR_SHARING_VIOLATION) << why;
  CloseHandle(reader);
  EXPECT_EQ(ReadWholeFile(target), "new");
}

// win.ini lives in the Windows directory, which is on the search path: a
// read finds it there, a create makes a new file in the current directory
// and leaves the system's file as it was.
TEST(Win32File, SearchPathReadsButNeverCreates) {
  char windir[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryA(windir, sizeof windir), 0u);
  std::string sys = std::string(windir) + "\\win.ini";
  if (!fs::exists(sys)) WriteWholeFile(sys, "[windows]\r\n");
  std::string before = ReadWholeFile(sys);

  std::string dir = TestTempDir("win32_searchpath");
  fs::path saved = fs::current_path();
  fs::current_path(dir);
  FileHandle h = WOpen("win.ini", WOPEN_READ);
  EXPECT_NE(h, BV_NO_FILE) << "found along the search path";
  WClose(h);
  h = WOpen("win.ini", 0x1001);
  ASSERT_NE(h, BV_NO_FILE);
  EXPECT_EQ(WWrite(h, "mine", 4), 4);
  WClose(h);
  h = WOpen("win.ini", WOPEN_READWRITE);  // a write without create: no search
  ASSERT_NE(h, BV_NO_FILE);
  WClose(h);
  fs::current_path(saved);

  EXPECT_EQ(ReadWholeFile(sys), before);
  EXPECT_EQ(ReadWholeFile(dir + "/win.ini"), "mine");
}

// Drive numbers: CurrentDrive counts from 0 = A:, DiskFreeBytes from 1 = A:.
TEST(Win32File, DriveHelpers) {
  char cwd[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
  EXPECT_EQ(CurrentDrive(), (cwd[0] & ~0x20) - 'A');
  EXPECT_GT(DiskFreeBytes(3), 0u) << "C:";
  EXPECT_EQ(DiskFreeBytes(CurrentDrive() + 1), DiskFreeBytes(0));
  EXPECT_EQ(DiskFreeBytes(17), 0u) << "Q: is not mapped";

  // The drive-letter root as a directory; "C:" alone is the drive.
  EXPECT_EQ(IsDirectory("C:"), 1);
  EXPECT_EQ(IsDirectory("C:/windows"), 1);
  EXPECT_EQ(DirectoryHasEntries("C:/windows/"), 1);
  FindRecord rec;
  EXPECT_EQ(FindFirst("c:/WINDOWS/WIN.INI", &rec), 0);
  EXPECT_STREQ(rec.name, "win.ini");
  FindEnd();
}

// The metrics come from the font, selected into the context given (and kept
// there) or into a context of the window (released again).
TEST(Win32File, GetFontCharSize) {
  HFONT font = (HFONT)GetStockObject(SYSTEM_FIXED_FONT);
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  int w = 0, h = 0;
  GetFontCharSize(nullptr, dc, font, &w, &h);
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  EXPECT_EQ(w, tm.tmAveCharWidth);
  EXPECT_EQ(h, tm.tmHeight);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, w);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font) << "kept selected";
  DeleteDC(dc);

  int w2 = 0, h2 = 0;
  GetFontCharSize(GetDesktopWindow(), nullptr, font, &w2, &h2);
  EXPECT_EQ(w2, w);
  EXPECT_EQ(h2, h);
}

}  // namespace
