// Section LastEdit: the recent-file list written at exit comes back at the
// next start with every entry's placement, cursor, lines, jump list, time
// and marks; values edited by hand are read without going past an entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/store/paths.h"
#include "editor/store/recent.h"
#include "editor/view/lastedit.h"
#include "editor/view/settings.h"
#include "tests/support/testutil.h"

namespace {

struct LastEditTest : ::testing::Test {
  RecentFile table[RECENT_FILES];
  std::string dir, profile;
  void SetUp() override {
    RegistryLoadNum = 0;
    dir = TestTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    profile = dir + "/BVW.INI";
    std::memset(table, 0, sizeof table);
    RecentFiles = table;
  }
  void TearDown() override { RecentFiles = nullptr; }

  std::string full(const std::string &name) {
    char p[RECENT_PATH_SIZE + 64];
    std::snprintf(p, sizeof p, "%s/%s", dir.c_str(), name.c_str());
    NormalizePath(p);
    return p;
  }
  void write() {
    ProfileHandle *h = SettingsOpenWrite(profile.c_str());
    ASSERT_NE(nullptr, h);
    WriteLastEdit(h);
    ASSERT_EQ(1, SettingsCloseSave(h, profile.c_str()));
  }
  void read() {
    std::memset(table, 0x5A, sizeof table);  // nothing of the old table may survive
    ProfileHandle *h = SettingsOpenRead(profile.c_str());
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(1, ReadLastEdit(h));
    SettingsClose(h);
  }
};

RecentFile Entry(const std::string &path, int base) {
  RecentFile e;
  std::memset(&e, 0, sizeof e);
  e.left = base;
  e.top = base + 1;
  e.width = base + 300;
  e.height = base + 200;
  e.cursorOffset = base + 4;
  e.topLine = base + 10;
  e.cursorLine = base + 12;
  e.lastEditLine = base == 0 ? -1 : base + 11;
  for (int i = 0; i < RECENT_JUMPS; i++) e.jumpList[i] = i < 2 ? base + 100 * (i + 1) : -1;
  for (int i = 0; i < RECENT_MARKS; i++) e.marks[i] = i < 3 ? base + 5 * i : -1;
  e.time = 0x5A8E4C21u + (uint32_t)base;
  std::snprintf(e.path, sizeof e.path, "%s", path.c_str());
  return e;
}

void ExpectSame(const RecentFile &want, const RecentFile &got, const char *what) {
  EXPECT_STREQ(want.path, got.path) << what;
  EXPECT_EQ(0, std::memcmp(&want, &got, offsetof(RecentFile, path))) << what << ": numbers";
}

TEST_F(LastEditTest, TheListSurvivesAWriteAndARead) {
  // A path with blanks, a Shift-JIS name whose trail byte is '\\', an
  // entry without marks or jumps.
  table[0] = Entry(full("with blank/a b.txt"), 7);
  table[1] = Entry(full("\x95\x5c.txt"), 0);
  table[2] = Entry(full("plain.c"), 40000);
  for (int32_t &m : table[2].marks) m = -1;
  for (int32_t &j : table[2].jumpList) j = -1;
  for (int i = 3; i < RECENT_FILES; i++)
    for (int32_t &m : table[i].marks) m = -1;
  RecentFile want[3] = {table[0], table[1], table[2]};
  write();
  read();
  for (int i = 0; i < 3; i++) ExpectSame(want[i], table[i], want[i].path);
  for (int i = 3; i < RECENT_FILES; i++) {
    EXPECT_EQ(0, table[i].path[0]) << i;
    EXPECT_EQ(-1, table[i].marks[0]) << i;
  }
  // The value as the profile holds it.
  std::string text = ReadWholeFile(profile);
  EXPECT_NE(std::string::npos, text.find("[LastEdit]")) << text;
  EXPECT_NE(std::string::npos,
            text.find("LastFile1=" + std::string(want[0].path) +
                      "\" 7 8 314 215 11 17 19 18 107 207 -1 -1 -1 5a8e4c28"))
      << text;
  EXPECT_NE(std::string::npos, text.find("LastMark1=8 13 18 0 0 ")) << text;
}

TEST_F(LastEditTest, HandWrittenValuesStayInsideTheirEntries) {
  // The entry without a quote ends at its first blank: its file lies in a
  // folder without one, wherever the build tree is.
  char unquoted[RECENT_PATH_SIZE];
  std::snprintf(unquoted, sizeof unquoted, "%s/b.txt", ShortTempDir("lastedit").c_str());
  NormalizePath(unquoted);
  std::string a = full("a.txt"), b = unquoted, c = full("c d.txt");
  std::string tooLong = dir + "/" + std::string(RECENT_PATH_SIZE, 'x');
  std::string ini = "[LastEdit]\n"
                    "LastFile1=" + a + "\" 1 2 3\n"            // numbers missing: 0, width 3 - 1
                    "LastMark1=9 0 3 3 1\n"                    // unordered, repeated, none
                    "LastFile2=\n"                             // a gap: the list closes up
                    "LastFile3=" + b + " 5 6 7 8 9 10 11 12 1 2 3 4 5 ff\n"  // no quote
                    "LastFile4=" + a + "\" 9 9 9\n"            // the same file again
                    "LastFile5=" + tooLong + "\" 1\n"          // longer than an entry
                    "LastFile6=\t" + c + "\"4 x 5\n"           // not a number: the rest 0
                    "LastMark6=" + std::string(40, '7') + " 2\n";  // a number too big
  WriteWholeFile(profile, ini);
  read();
  static const struct {
    int index;
    const char *name;
    int32_t left, top, width, cursorLine;
    uint32_t time;
    int32_t marks[4];
  } want[] = {
      {0, "a", 1, 2, 2, 0, 0, {0, 2, 8, -1}},
      {1, "b", 5, 6, 2, 11, 0xff, {-1}},
      {2, "c", 4, 0, 0, 0, 0, {1, -1}},
  };
  std::string paths[] = {a, b, c};
  for (const auto &w : want) {
    const RecentFile &e = table[w.index];
    EXPECT_EQ(paths[w.index], e.path) << w.name;
    EXPECT_EQ(w.left, e.left) << w.name;
    EXPECT_EQ(w.top, e.top) << w.name;
    EXPECT_EQ(w.width, e.width) << w.name;
    EXPECT_EQ(w.cursorLine, e.cursorLine) << w.name;
    EXPECT_EQ(w.time, e.time) << w.name;
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(w.marks[i], e.marks[i]) << w.name << " mark " << i;
      if (w.marks[i] < 0) break;
    }
  }
  EXPECT_EQ(0, table[3].path[0]) << "dropped: the repeat and the long path";
}

}  // namespace
