// Tests of the file layer against the disk, the same on both builds: opening
// by mode word, reading, writing, seeking, times, attributes, delete and
// rename, temporary names, directory tests and enumerations.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "lib/wfile.h"
#include "lib/wopen.h"
#include "tests/support/testutil.h"

namespace fs = std::filesystem;

namespace {

class WFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    FindEnd();
    // Read-only files left by a failing test would stop the next run's clean-up.
    for (auto &e : fs::recursive_directory_iterator(dir_))
      fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
  }
  std::string P(const char *name) const { return dir_ + "/" + name; }
  std::string dir_;
};

FileHandle Create(const std::string &path, const std::string &bytes) {
  FileHandle h = WOpen(path.c_str(), WOPEN_CREATE | WOPEN_WRITE);
  EXPECT_NE(h, BV_NO_FILE) << path;
  if (h == BV_NO_FILE) return h;
  EXPECT_EQ(WWrite(h, bytes.data(), (uint32_t)bytes.size()), (int32_t)bytes.size());
  return h;
}

void CreateClosed(const std::string &path, const std::string &bytes) {
  FileHandle h = Create(path, bytes);
  if (h != BV_NO_FILE) {
    EXPECT_EQ(WClose(h), 0);
  }
}

// Write, read back, seek from each origin, tell; reading at the end gives 0.
TEST_F(WFileTest, ReadWriteSeekTell) {
  std::string path = P("rw.bin");
  FileHandle h = Create(path, "0123456789");
  ASSERT_NE(h, BV_NO_FILE);
  EXPECT_EQ(WTell(h), 10u);
  EXPECT_EQ(WClose(h), 0);

  h = WOpen(path.c_str(), WOPEN_READ);
  ASSERT_NE(h, BV_NO_FILE);
  char buf[16] = {};
  EXPECT_EQ(WRead(h, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(WSeek(h, -3, 2), 7u);
  EXPECT_EQ(WRead(h, buf, 16), 3);
  EXPECT_EQ(std::string(buf, 3), "789");
  EXPECT_EQ(WRead(h, buf, 16), 0) << "end of file";
  EXPECT_EQ(WSeek(h, 2, 0), 2u);
  EXPECT_EQ(WSeek(h, 3, 1), 5u);
  EXPECT_EQ(WTell(h), 5u);
  EXPECT_EQ(WSeek(h, -10, 1), 0xFFFFFFFFu) << "before the start";
  EXPECT_EQ(LastError(), (uint32_t)BVERR_NEGATIVE_SEEK);
  EXPECT_EQ(WWrite(h, "x", 1), -1) << "opened for reading";
  EXPECT_EQ(WClose(h), 0);

  // Mode 2: read and write an existing file in place.
  h = WOpen(path.c_str(), WOPEN_READWRITE | WOPEN_DENYALL);
  ASSERT_NE(h, BV_NO_FILE);
  EXPECT_EQ(WSeek(h, 4, 0), 4u);
  EXPECT_EQ(WWrite(h, "ab", 2), 2);
  EXPECT_EQ(WClose(h), 0);
  EXPECT_EQ(ReadWholeFile(path), "0123ab6789");
}

// The creation bits: without them the file must exist; 0x1000 truncates;
// WOPEN_NEW refuses an existing file.  Errors are Win32 numbers.
TEST_F(WFileTest, CreationAndErrors) {
  std::string path = P("c.txt");
  EXPECT_EQ(WOpen(path.c_str(), WOPEN_WRITE), BV_NO_FILE) << "mode 1 does not create";
  EXPECT_EQ(LastError(), (uint32_t)BVERR_FILE_NOT_FOUND);
  EXPECT_EQ(WOpen(path.c_str(), WOPEN_READ), BV_NO_FILE);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_FILE_NOT_FOUND);
  EXPECT_EQ(WOpen(P("nodir/x.txt").c_str(), WOPEN_READ), BV_NO_FILE);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_PATH_NOT_FOUND);
  EXPECT_EQ(WOpen(P("nodir/x.txt").c_str(), 0x1001), BV_NO_FILE);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_PATH_NOT_FOUND);

  CreateClosed(path, "long old text");
  CreateClosed(path, "new");
  EXPECT_EQ(ReadWholeFile(path), "new") << "0x1001 truncates";

  FileHandle h = WOpen(path.c_str(), 0x1002);  // create for reading and writing
  ASSERT_NE(h, BV_NO_FILE);
  EXPECT_EQ(WWrite(h, "abc", 3), 3);
  EXPECT_EQ(WSeek(h, 0, 0), 0u);
  char buf[4] = {};
  EXPECT_EQ(WRead(h, buf, 3), 3);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(WClose(h), 0);

  EXPECT_EQ(WOpen(path.c_str(), WOPEN_NEW | WOPEN_WRITE), BV_NO_FILE);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_FILE_EXISTS);
  EXPECT_EQ(ReadWholeFile(path), "abc") << "a refused WOPEN_NEW leaves the file";

  // A directory is no file; paths beyond the layer's limit are refused.
  fs::create_directory(P("sub"));
  EXPECT_EQ(WOpen(P("sub").c_str(), WOPEN_READ), BV_NO_FILE);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_ACCESS_DENIED);
  std::string tooLong = dir_ + "/" + std::string(WPATH_MAX, 'x');
  EXPECT_EQ(WOpen(tooLong.c_str(), 0x1001), BV_NO_FILE);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_FILENAME_EXCED_RANGE);

  EXPECT_EQ(WClose(BV_NO_FILE), -1);
}

// Backslashes work as separators on both sides.
TEST_F(WFileTest, BackslashSeparators) {
  fs::create_directory(P("sub"));
  std::string win = dir_ + "\\sub\\b.txt";
  CreateClosed(win, "b");
  EXPECT_EQ(ReadWholeFile(P("sub/b.txt")), "b");
}

// The packed time of an open file and of its FindRecord: the FAT words of
// the last write, in local time.
time_t Unpack(uint32_t packed) {
  struct tm tm = {};
  tm.tm_sec = (int)(packed & 0x1F) * 2;
  tm.tm_min = (int)(packed >> 5 & 0x3F);
  tm.tm_hour = (int)(packed >> 11 & 0x1F);
  tm.tm_mday = (int)(packed >> 16 & 0x1F);
  tm.tm_mon = (int)(packed >> 21 & 0xF) - 1;
  tm.tm_year = (int)(packed >> 25) + 80;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

TEST_F(WFileTest, FileTimes) {
  std::string path = P("t.txt");
  time_t before = time(nullptr);
  CreateClosed(path, "t");
  FileHandle h = WOpen(path.c_str(), WOPEN_READ);
  ASSERT_NE(h, BV_NO_FILE);
  uint32_t packed = 0;
  EXPECT_EQ(WGetFileTime(h, &packed), 0);
  EXPECT_EQ(WClose(h), 0);
  EXPECT_LE(std::abs((double)(Unpack(packed) - before)), 4.0) << std::hex << packed;

  FindRecord rec;
  ASSERT_EQ(FindFirst(path.c_str(), &rec), 0);
  EXPECT_EQ((uint32_t)rec.date << 16 | rec.time, packed);
  FindEnd();

  // A time long ago (winter, so summer time plays no part in the offset).
  struct tm old = {};
  old.tm_year = 2001 - 1900;
  old.tm_mon = 0;
  old.tm_mday = 15;
  old.tm_hour = 13;
  old.tm_min = 45;
  old.tm_sec = 30;
  old.tm_isdst = -1;
  time_t t = mktime(&old);
  time_t nowT = time(nullptr);  // first, so the file's time is t + [0, 2) s
  auto now = fs::file_time_type::clock::now();
  fs::last_write_time(path, now - std::chrono::seconds(nowT - t));
  h = WOpen(path.c_str(), WOPEN_READ);
  ASSERT_NE(h, BV_NO_FILE);
  EXPECT_EQ(WGetFileTime(h, &packed), 0);
  EXPECT_EQ(WClose(h), 0);
  uint32_t want = (uint32_t)((2001 - 1980) << 9 | 1 << 5 | 15) << 16 | (13 << 11 | 45 << 5 | 15);
  EXPECT_EQ(packed, want) << std::hex << packed << " want " << want;
}

// Attributes: a created file carries the archive bit; read-only stops writes
// and plain deletes, and DeleteFileRetry clears it.
TEST_F(WFileTest, AttributesAndDelete) {
  std::string path = P("ro.txt");
  CreateClosed(path, "keep");
  FindRecord rec;
  ASSERT_EQ(FindFirst(path.c_str(), &rec), 0);
  EXPECT_EQ(rec.attributes & (FATTR_ARCHIVE | FATTR_DIRECTORY | FATTR_READONLY), FATTR_ARCHIVE);
  EXPECT_EQ(rec.size, 4u);
  EXPECT_STREQ(rec.name, "ro.txt");

  EXPECT_EQ(SetAttributes(path.c_str(), FATTR_READONLY), (int32_t)FATTR_READONLY);
  ASSERT_EQ(FindFirst(path.c_str(), &rec), 0);
  EXPECT_TRUE(rec.attributes & FATTR_READONLY);
  FileHandle h = WOpen(path.c_str(), WOPEN_WRITE);
  if (h != BV_NO_FILE) {
    // Wine run by root: the host lets root write the file.  Windows and
    // the POSIX side refuse.
    WClose(h);
    std::printf("note: this system lets a read-only file be written\n");
  } else {
    EXPECT_EQ(LastError(), (uint32_t)BVERR_ACCESS_DENIED);
    EXPECT_EQ(WOpen(path.c_str(), 0x1001), BV_NO_FILE) << "no truncating a read-only file";
    EXPECT_EQ(ReadWholeFile(path), "keep");
  }
  h = WOpen(path.c_str(), WOPEN_READ);
  EXPECT_NE(h, BV_NO_FILE) << "reading is allowed";
  WClose(h);

  EXPECT_EQ(DeleteFileRetry(path.c_str()), 0);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(DeleteFileRetry(path.c_str()), -1) << "missing file";
  EXPECT_EQ(LastError(), (uint32_t)BVERR_FILE_NOT_FOUND);
  EXPECT_EQ(SetAttributes(path.c_str(), FATTR_ARCHIVE), -1);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_FILE_NOT_FOUND);

  fs::create_directory(P("d"));
  ASSERT_EQ(FindFirst(P("d").c_str(), &rec), 0);
  EXPECT_TRUE(rec.attributes & FATTR_DIRECTORY);
  EXPECT_EQ(DeleteFileRetry(P("d").c_str()), -1) << "a directory is not deleted";
  EXPECT_TRUE(fs::exists(P("d")));
}

// RenameFile never replaces: the profile and document savers rely on it.
TEST_F(WFileTest, RenameNeverReplaces) {
  std::string a = P("a.txt"), b = P("b.txt"), c = P("c.txt");
  CreateClosed(a, "A");
  CreateClosed(b, "B");
  EXPECT_EQ(RenameFile(a.c_str(), b.c_str()), -1);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_ALREADY_EXISTS);
  EXPECT_EQ(ReadWholeFile(a), "A");
  EXPECT_EQ(ReadWholeFile(b), "B");
  EXPECT_EQ(RenameFile(a.c_str(), c.c_str()), 0);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(ReadWholeFile(c), "A");
  EXPECT_EQ(RenameFile(a.c_str(), P("d.txt").c_str()), -1);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_FILE_NOT_FOUND);
  EXPECT_EQ(RenameFile(c.c_str(), P("nodir/c.txt").c_str()), -1);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_PATH_NOT_FOUND);
}

// RenameReplacing takes the name of an existing file in one step (also of a
// read-only one, as a save over it needs); LinkFile gives a file a second
// name and never replaces.  The savers build their atomic replacement on
// both.
TEST_F(WFileTest, ReplacingRenameAndLinks) {
  std::string a = P("a.txt"), b = P("b.txt"), c = P("c.txt"), r = P("ro.txt");
  CreateClosed(a, "A");
  CreateClosed(b, "B");
  EXPECT_EQ(RenameReplacing(a.c_str(), b.c_str()), 0);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(ReadWholeFile(b), "A");
  EXPECT_EQ(RenameReplacing(b.c_str(), c.c_str()), 0) << "no file to replace";
  EXPECT_EQ(ReadWholeFile(c), "A");
  EXPECT_EQ(RenameReplacing(a.c_str(), c.c_str()), -1);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadWholeFile(c), "A");

  CreateClosed(r, "R");
  ASSERT_EQ(SetAttributes(r.c_str(), FATTR_READONLY), (int32_t)FATTR_READONLY);
  EXPECT_EQ(RenameReplacing(c.c_str(), r.c_str()), 0);
  EXPECT_EQ(ReadWholeFile(r), "A");

  // A second name: the same file under both (a write through one shows
  // through the other); an existing name is refused.
  CreateClosed(a, "one");
  ASSERT_EQ(LinkFile(a.c_str(), b.c_str()), 0);
  EXPECT_EQ(ReadWholeFile(b), "one");
  FileHandle h = WOpen(a.c_str(), WOPEN_READWRITE);
  ASSERT_NE(h, BV_NO_FILE);
  EXPECT_EQ(WWrite(h, "t", 1), 1);
  WClose(h);
  EXPECT_EQ(ReadWholeFile(b), "tne");
  EXPECT_EQ(LinkFile(a.c_str(), r.c_str()), -1);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_ALREADY_EXISTS);
  EXPECT_EQ(ReadWholeFile(r), "A");
  // Replacing one name leaves the other with the old file: a backup made so.
  CreateClosed(c, "new");
  EXPECT_EQ(RenameReplacing(c.c_str(), a.c_str()), 0);
  EXPECT_EQ(ReadWholeFile(a), "new");
  EXPECT_EQ(ReadWholeFile(b), "tne");
}

std::set<std::string> FindAll(const std::string &pattern) {
  std::set<std::string> names;
  FindRecord rec;
  for (int rc = FindFirst(pattern.c_str(), &rec); rc == 0; rc = FindNext(&rec))
    if (strcmp(rec.name, ".") != 0 && strcmp(rec.name, "..") != 0) names.insert(rec.name);
  return names;
}

// DOS wildcards, case-blind; "*.*" takes names without a dot too.
TEST_F(WFileTest, FindWildcards) {
  for (const char *n : {"a.txt", "B.TXT", "noext", "x.tar.gz", ".profile", "ab.c",
                        "abc.txt.bak", "\x95\x5c.txt"})
    CreateClosed(P(n), "x");
  fs::create_directory(P("sub"));
  typedef std::set<std::string> S;
  static const struct {
    const char *id, *mask;
    S want;
  } cases[] = {
      {"star dot star", "*.*",
       {"a.txt", "B.TXT", "noext", "x.tar.gz", ".profile", "ab.c", "abc.txt.bak", "\x95\x5c.txt",
        "sub"}},
      {"star", "*",
       {"a.txt", "B.TXT", "noext", "x.tar.gz", ".profile", "ab.c", "abc.txt.bak", "\x95\x5c.txt",
        "sub"}},
      {"ext case-blind", "*.txt", {"a.txt", "B.TXT", "\x95\x5c.txt"}},
      {"ext upper", "*.TXT", {"a.txt", "B.TXT", "\x95\x5c.txt"}},
      {"question", "?.txt", {"a.txt", "B.TXT", "\x95\x5c.txt"}},
      {"question in middle", "a?.c", {"ab.c"}},
      {"two stars", "*.t*", {"a.txt", "B.TXT", "x.tar.gz", "abc.txt.bak", "\x95\x5c.txt"}},
      {"exact, other case", "NOEXT", {"noext"}},
      {"name dot star", "noext.*", {"noext"}},
      {"prefix star", "ab*", {"ab.c", "abc.txt.bak"}},
      {"none", "*.zip", {}},
      {"kanji exact", "\x95\x5c.*", {"\x95\x5c.txt"}},
  };
  for (const auto &c : cases) EXPECT_EQ(FindAll(P(c.mask)), c.want) << c.id;

  // Many stars against a long name: a match and a miss, both found quickly.
  // (Under a short root: the name alone comes near the path limit.)
  std::string longName = std::string(200, 'a') + "b.txt";
  std::string shortDir = ShortTempDir("FindWildcards");
  CreateClosed(shortDir + "/" + longName, "x");
  EXPECT_EQ(FindAll(shortDir + "/*a*a*a*a*a*a*a*a*a*a*b.txt"), S{longName});
  EXPECT_EQ(FindAll(shortDir + "/*a*a*a*a*a*a*a*a*a*a*c.txt"), S{});

  FindRecord rec;
  EXPECT_EQ(FindFirst(P("*.zip").c_str(), &rec), 1);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirst(P("nodir/*.*").c_str(), &rec), 1);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_PATH_NOT_FOUND);
  EXPECT_EQ(FindNext(&rec), 1) << "no search open";
}

// One enumeration at a time: FindFirst ends the older one, and so do the
// helpers that search.
TEST_F(WFileTest, OneSearchAtATime) {
  for (const char *n : {"1.a", "2.a", "3.a", "1.b", "2.b"}) CreateClosed(P(n), "x");
  FindRecord rec;
  ASSERT_EQ(FindFirst(P("*.a").c_str(), &rec), 0);
  ASSERT_EQ(FindFirst(P("*.b").c_str(), &rec), 0);
  EXPECT_EQ(rec.name[2], 'b');
  EXPECT_EQ(FindNext(&rec), 0);
  EXPECT_EQ(rec.name[2], 'b') << "the newer search goes on";
  EXPECT_EQ(FindNext(&rec), 1);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_NO_MORE_FILES);
  EXPECT_EQ(FindNext(&rec), 1) << "the search is closed at its end";

  ASSERT_EQ(FindFirst(P("*.a").c_str(), &rec), 0);
  EXPECT_EQ(IsDirectory(dir_.c_str()), 1);
  EXPECT_EQ(FindNext(&rec), 1) << "IsDirectory ended the walk";
}

TEST_F(WFileTest, DirectoryTests) {
  CreateClosed(P("f.txt"), "x");
  fs::create_directory(P("empty"));
  static const struct {
    const char *id;
    std::string path;
    int want;
  } cases[] = {
      {"directory", P("empty"), 1},
      {"trailing slash, missing", P("missing/"), 1},  // not looked up
      {"folder with slash", dir_ + "/", 1},
      {"file", P("f.txt"), 0},
      {"missing", P("missing"), 0},
      {"wildcard", P("e*"), 0},
      {"question mark", P("empt?"), 0},
      {"name in missing dir", P("missing/x"), 0},
  };
  for (const auto &c : cases) EXPECT_EQ(IsDirectory(c.path.c_str()), c.want) << c.id;

  // DirectoryHasEntries looks at the folder part only: "." and ".." are
  // entries of any folder but a drive's root.
  EXPECT_EQ(DirectoryHasEntries(P("anything").c_str()), 1);
  EXPECT_EQ(DirectoryHasEntries(P("empty/x").c_str()), 1);
  EXPECT_EQ(DirectoryHasEntries(P("missing/x").c_str()), 0);
}

// Temporary names: "~~BVW%03X.$$$" in upper-case hex, the first one free.
TEST_F(WFileTest, MakeTempName) {
  char buf[WPATH_BUF];
  std::string d = dir_ + "/";
  snprintf(buf, sizeof buf, "%s", d.c_str());
  EXPECT_EQ(MakeTempName(buf), 0);
  EXPECT_EQ(std::string(buf), d + "~~BVW000.$$$");
  EXPECT_FALSE(fs::exists(buf)) << "MakeTempName only names";

  for (int i = 0; i < 11; i++) {
    char n[32];
    snprintf(n, sizeof n, "~~BVW%03X.$$$", i);
    CreateClosed(P(n), "");
  }
  snprintf(buf, sizeof buf, "%s", d.c_str());
  EXPECT_EQ(MakeTempName(buf), 0);
  EXPECT_EQ(std::string(buf), d + "~~BVW00B.$$$");

  std::string longDir(WPATH_MAX - 5, 'x');
  snprintf(buf, sizeof buf, "%s/", longDir.c_str());
  EXPECT_EQ(MakeTempName(buf), -1);
  EXPECT_EQ(std::string(buf), longDir + "/") << "unchanged";
}

// MakeTempFile creates the file exclusively and skips names taken meanwhile.
TEST_F(WFileTest, MakeTempFile) {
  std::string d = dir_ + "\\";
  char buf[WPATH_BUF];
  snprintf(buf, sizeof buf, "%s", d.c_str());
  FileHandle h = MakeTempFile(buf, WOPEN_WRITE);
  ASSERT_NE(h, BV_NO_FILE);
  EXPECT_EQ(std::string(buf), d + "~~BVW000.$$$");
  EXPECT_EQ(WWrite(h, "t", 1), 1);
  snprintf(buf, sizeof buf, "%s", d.c_str());
  FileHandle h2 = MakeTempFile(buf, WOPEN_READWRITE);
  ASSERT_NE(h2, BV_NO_FILE);
  EXPECT_EQ(std::string(buf), d + "~~BVW001.$$$") << "the open file's name is taken";
  EXPECT_EQ(WClose(h), 0);
  EXPECT_EQ(WClose(h2), 0);
  EXPECT_EQ(ReadWholeFile(P("~~BVW000.$$$")), "t");

  snprintf(buf, sizeof buf, "%s/nodir/", dir_.c_str());
  EXPECT_EQ(MakeTempFile(buf, WOPEN_WRITE), BV_NO_FILE);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_PATH_NOT_FOUND);
  EXPECT_EQ(std::string(buf), dir_ + "/nodir/") << "the directory text again";
}

// An empty directory text names a file of the current directory.
TEST_F(WFileTest, TempNamesInCurrentDirectory) {
  fs::path saved = fs::current_path();
  fs::current_path(dir_);
  char buf[WPATH_BUF] = "";
  EXPECT_EQ(MakeTempName(buf), 0);
  EXPECT_STREQ(buf, "~~BVW000.$$$");
  buf[0] = 0;
  FileHandle h = MakeTempFile(buf, WOPEN_WRITE);
  EXPECT_STREQ(buf, "~~BVW000.$$$");
  EXPECT_NE(h, BV_NO_FILE);
  WClose(h);
  buf[0] = 0;
  EXPECT_EQ(MakeTempName(buf), 0);
  EXPECT_STREQ(buf, "~~BVW001.$$$");
  fs::current_path(saved);
  EXPECT_TRUE(fs::exists(P("~~BVW000.$$$")));
}

// The search path serves reading only: a relative name found in the
// program's directory is read from there, but a create or a write goes to
// the current directory and leaves the program directory's file alone.
TEST_F(WFileTest, SearchPathIsForReadingOnly) {
  const char *bin = getenv("BV_BINARY_DIR");
  ASSERT_NE(bin, nullptr);
  const char *name = "wfile_searchpath_probe.ini";
  std::string inProgramDir = std::string(bin) + "/tests/" + name;
  WriteWholeFile(inProgramDir, "program");
  fs::path saved = fs::current_path();
  fs::current_path(dir_);

  FileHandle h = WOpen(name, WOPEN_READ);
  ASSERT_NE(h, BV_NO_FILE) << "found along the search path";
  char buf[16] = {};
  EXPECT_EQ(WRead(h, buf, sizeof buf - 1), 7);
  EXPECT_STREQ(buf, "program");
  WClose(h);

  EXPECT_EQ(WOpen(name, WOPEN_WRITE), BV_NO_FILE) << "a write is not looked up";
  h = WOpen(name, 0x1001);
  ASSERT_NE(h, BV_NO_FILE);
  EXPECT_EQ(WWrite(h, "here", 4), 4);
  WClose(h);
  h = WOpen(name, 0x1012);
  ASSERT_NE(h, BV_NO_FILE);
  WClose(h);

  fs::current_path(saved);
  EXPECT_EQ(ReadWholeFile(inProgramDir), "program") << "untouched";
  EXPECT_EQ(ReadWholeFile(P(name)), "") << "created in the current directory (0x1012 truncated)";
  fs::remove(inProgramDir);
}

// Free space: a 64-bit figure clamped to 0x7FFFFFFF, never a wrapped one.
TEST_F(WFileTest, DiskFreeBytes) {
  uint64_t avail = fs::space(dir_).available;
  fs::path saved = fs::current_path();
  fs::current_path(dir_);
  uint32_t got = DiskFreeBytes(0);
  fs::current_path(saved);
  if (avail >= 0x7FFFFFFF) {
    EXPECT_EQ(got, 0x7FFFFFFFu);
  } else {
    EXPECT_GT(got, 0u);
    EXPECT_LT(std::abs((double)got - (double)avail), (double)avail / 10 + 1e6);
  }
  EXPECT_EQ(DiskFreeBytes(27), 0u) << "no such drive number";
  EXPECT_EQ(DiskFreeBytes(-1), 0u);
  int cur = CurrentDrive();
  EXPECT_GE(cur, 0);
  EXPECT_LT(cur, 26);
  EXPECT_GT(DiskFreeBytes(cur + 1), 0u) << "the current drive by its letter";
}

}  // namespace
