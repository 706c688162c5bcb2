// Tests of the path helpers: separators, trailing separators, the normal
// form of full paths (drive letters, UNC names, "..", the 270-byte limit,
// 0x5C trail bytes), the current directory and file-name wildcards.
#include "editor/store/paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/bvcore.h"
#include "lib/wfnsplit.h"
#include "tests/support/testutil.h"

// 表 is 0x95 0x5C: its trail byte is a backslash.
#define HYO "\x95\x5c"

// Checks the path helpers mostly through tables of cases, each run on a scratch buffer because the
// helpers rewrite the path in place. Many rows carry a Shift-JIS character whose second byte
// equals a backslash, which a byte-by-byte scan would take for a separator. The length tests sit
// right at the buffer limits. The current-directory test changes state of the whole process, so it
// remembers the starting directory and goes back to it.
TEST(Paths, SeparatorsRoundTripAndKeepTrailBytes) {
  static const struct { const char *id, *slashes, *backslashes; } cases[] = {
      {"plain", "C:/dir/a.txt", "C:\\dir\\a.txt"},
      {"unc", "//server/share/x", "\\\\server\\share\\x"},
      {"trail 0x5C", "C:/" HYO "/" HYO, "C:\\" HYO "\\" HYO},
      {"empty", "", ""},
  };
  for (const auto &c : cases) {
    char p[WPATH_BUF];
    strcpy(p, c.slashes);
    // The order matters: ToSlashes gets the output of ToBackslashes, so each row checks the way
    // there and the way back.
    EXPECT_STREQ(c.backslashes, ToBackslashes(p)) << c.id;
    EXPECT_STREQ(c.slashes, ToSlashes(p)) << c.id;
  }
  char lone[] = HYO;  // never taken for a separator, not even alone
  EXPECT_STREQ(HYO, ToSlashes(lone));
}

TEST(Paths, TrailingSlash) {
  // Both helpers also turn backslashes into slashes. A root keeps its slash when stripped, since
  // "C:" alone would mean something else, and an empty path gains none.
  static const struct { const char *id, *in, *added, *stripped; } cases[] = {
      {"dir", "C:\\dir", "C:/dir/", "C:/dir"},
      {"dir/", "C:\\dir\\", "C:/dir/", "C:/dir"},
      {"drive root", "C:\\", "C:/", "C:/"},
      {"root", "/", "/", "/"},
      {"trail 0x5C", "C:/" HYO, "C:/" HYO "/", "C:/" HYO},
      {"empty", "", "", ""},
  };
  for (const auto &c : cases) {
    char p[WPATH_BUF];
    strcpy(p, c.in);
    EXPECT_STREQ(c.added, AddTrailingSlash(p)) << c.id;
    // Loaded again because AddTrailingSlash has already changed p.
    strcpy(p, c.in);
    EXPECT_STREQ(c.stripped, StripTrailingSlash(p)) << c.id;
  }
  // A path that fills its WPATH_MAX buffer gets no byte more.
  std::string longest = "C:/" + std::string(WPATH_MAX - 4, 'a');
  // The path is 3 + (WPATH_MAX - 4) = WPATH_MAX - 1 bytes, and its closing null takes the last
  // one; an added slash would write past the array.
  char p[WPATH_MAX];
  strcpy(p, longest.c_str());
  EXPECT_EQ(longest, AddTrailingSlash(p));
}

TEST(Paths, NormalizePathCases) {
  // In "C:/a/../../x" the first ".." removes a and the second finds only the root, so C:/x
  // remains. For a UNC name the server and share together act as that root.
  static const struct { const char *id, *in, *want; } cases[] = {
      {"drive, backslashes, final dot", "c:\\dir\\sub\\.", "C:/dir/sub"},
      {"dot of a root", "c:/.", "C:/"},
      {"dot-dot", "C:/a/b/../c", "C:/a/c"},
      {"dot-dot above the root", "C:/a/../../x", "C:/x"},
      {"dot steps", "C:/./a/./b", "C:/a/b"},
      {"trailing separator kept", "C:\\dir\\", "C:/dir/"},
      {"unc", "\\\\server\\share\\dir\\..\\f.txt", "//server/share/f.txt"},
      {"unc never climbs above its share", "//server/share/../f", "//server/share/f"},
      {"trail 0x5C", "C:\\" HYO "\\" HYO ".txt", "C:/" HYO "/" HYO ".txt"},
      {"trail 0x5C before dot-dot", "C:/" HYO "/x/../y", "C:/" HYO "/y"},
  };
  for (const auto &c : cases) {
    char p[WPATH_BUF];
    strcpy(p, c.in);
    EXPECT_EQ(0u, NormalizePath(p)) << c.id;
    EXPECT_STREQ(c.want, p) << c.id;
  }
}

TEST(Paths, NormalizePathRelativeAndRefused) {
  char cwd[WPATH_BUF];
  ASSERT_TRUE(GetCurrentDir(cwd, sizeof cwd));
  // No directory sub is made; the ".." cancels it. The expected value adds "/x.txt" to the working
  // directory, so the test must not run in a root, whose path already ends in a slash.
  char p[WPATH_BUF] = "sub\\..\\x.txt";
  ASSERT_EQ(0u, NormalizePath(p));
  EXPECT_EQ(std::string(cwd) + "/x.txt", p);

  char empty[4] = "";
  EXPECT_EQ(BVERR_INVALID_NAME, NormalizePath(empty));

  // A long path within the limit is taken; one beyond 269 bytes is refused
  // and the path stays as it was.  (The Windows side's own limit is lower:
  // its ANSI call stops at 259.)
  std::string seg(100, 'a');
  // 3 + 100 + 1 + 100 + 1 + 50 = 255 bytes, which is below the lower Windows limit too.
  std::string fits = "C:/" + seg + "/" + seg + "/" + std::string(50, 'b');
  char big[WPATH_BUF + 8];
  strcpy(big, fits.c_str());
  EXPECT_EQ(0u, NormalizePath(big));
  EXPECT_EQ(fits, big);
  // 255 + 1 + (WPATH_MAX - 1 - 255) gives WPATH_MAX bytes, exactly one more than the longest path
  // allowed.
  std::string over = fits + "/" + std::string(WPATH_MAX - 1 - fits.size(), 'c');
  strcpy(big, over.c_str());
  EXPECT_EQ(BVERR_FILENAME_EXCED_RANGE, NormalizePath(big));
  EXPECT_EQ(over, big);
}

TEST(Paths, DriveTypeOfABareDrive) {
  // The machine that runs this must have C: as a fixed drive; the answer is the same with and
  // without the slash.
  EXPECT_EQ(DRIVE_KIND_FIXED, DriveType("C:"));
  EXPECT_EQ(DRIVE_KIND_FIXED, DriveType("C:/"));
}

TEST(Paths, CurrentDirectoryAndRestore) {
  char before[WPATH_BUF];
  ASSERT_TRUE(GetCurrentDir(before, sizeof before));
  char dir[WPATH_BUF];
  snprintf(dir, sizeof dir, "%s", TestTempDir("paths_cwd").c_str());
  // Brought to normal form first, because the directory read back below is compared with it as
  // text.
  ASSERT_EQ(0u, NormalizePath(dir));

  ASSERT_EQ(0u, SetCurrentDir(dir));
  char now[WPATH_BUF];
  ASSERT_TRUE(GetCurrentDir(now, sizeof now));
  EXPECT_STREQ(dir, now);
  char tiny[4];
  EXPECT_FALSE(GetCurrentDir(tiny, sizeof tiny));  // too small: refused, not cut

  // The global points at the local buffer, so it has to be set back to null before this function
  // returns.
  RememberedDirectory = before;
  EXPECT_EQ(0u, RestoreCurrentDir());
  ASSERT_TRUE(GetCurrentDir(now, sizeof now));
  EXPECT_STREQ(before, now);
  RememberedDirectory = nullptr;
  EXPECT_EQ(0u, RestoreCurrentDir());  // nothing remembered: nothing done

  // A failed change must leave the process where it was.
  EXPECT_NE(0u, SetCurrentDir((std::string(dir) + "/missing").c_str()));
  ASSERT_TRUE(GetCurrentDir(now, sizeof now));
  EXPECT_STREQ(before, now);
}

TEST(Paths, MatchFileNameCases) {
  static const struct { const char *id, *name, *base, *ext; int want; } cases[] = {
      {"star base, ext without dot", "README.TXT", "*", "txt", 1},
      {"ext with its dot", "a.txt", "*", ".TXT", 1},
      {"other ext", "a.doc", "*", "txt", 0},
      {"? is one character", "a.c", "?", "c", 1},
      {"? is not the end", "a.c", "??", "c", 0},
      {"one letter with ext vs no-ext pattern", "a.c", "?", "", 0},
      {"no ext matches the empty pattern", "a", "?", "", 1},
      {"lone dot is no ext", "a.", "a", "", 1},
      {"star ext takes no ext too", "makefile", "*", "*", 1},
      {"end of pattern needs end of part", "abc.txt", "ab", "txt", 0},
      {"star rest of part", "abc.txt", "a*", "t*", 1},
      {"trailing blanks dropped", "a.txt  ", "a", "txt", 1},
      {"directory ignored", "C:/dir.x/a.txt", "a", "txt", 1},
      {"kanji exact", HYO ".txt", HYO, "txt", 1},
      {"kanji is one character for ?", HYO ".txt", "?", "txt", 1},
      {"kanji never folds", "\x82\x60.txt", "\x82\x81", "txt", 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.want, MatchFileName(c.name, c.base, c.ext)) << c.id;
}
