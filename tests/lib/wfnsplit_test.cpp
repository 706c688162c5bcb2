// Tests of the path helpers that need no disk: WFnSplit, BakName,
// NameAndExtension, HasNamePrefix.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/wfile.h"
#include "lib/wfnsplit.h"

namespace {

// Every split of the table, all four parts at once; then each part alone, so
// a part asked for alone comes out the same.
TEST(WFnSplit, Table) {
  static const struct {
    const char *id, *path, *drive, *dir, *base, *ext;
  } cases[] = {
      {"full", "D:/dir/sub/file.tar.gz", "D:", "/dir/sub/", "file.tar", ".gz"},
      {"drive relative", "D:file.txt", "D:", "", "file", ".txt"},
      {"dotdot dir", "..\\x", "", "..\\", "x", ""},
      {"dot file", ".profile", "", "", ".profile", ""},
      {"trailing dot", "a.b.", "", "", "a.b", "."},
      {"empty", "", "", "", "", ""},
      {"drive alone", "C:", "C:", "", "", ""},
      {"root", "C:\\", "C:", "\\", "", ""},
      {"mixed separators", "C:/a\\b/c.ini", "C:", "/a\\b/", "c", ".ini"},
      {"later of both kinds", "a\\b/c\\d", "", "a\\b/c\\", "d", ""},
      {"trailing blanks", "x.txt  ", "", "", "x", ".txt"},
      {"dots only", "..", "", "", "..", ""},
      {"dot dir with ext", "dir/.a.b", "", "dir/", ".a", ".b"},
      {"ext only after dir", "dir/x.", "", "dir/", "x", "."},
      // 0x95 0x5C is one kanji; its 0x5C is no separator.
      {"kanji 5C trail", "\x95\x5c", "", "", "\x95\x5c", ""},
      {"kanji 5C in dir", "a\\\x95\x5c\\b.c", "", "a\\\x95\x5c\\", "b", ".c"},
      {"kanji 5C then ext", "\x95\x5c.txt", "", "", "\x95\x5c", ".txt"},
      {"lone lead byte kept", "d/x\x95", "", "d/", "x\x95", ""},
  };
  for (const auto &c : cases) {
    char drive[WFN_DRIVE] = "?", dir[WFN_PART] = "?", base[WFN_PART] = "?", ext[WFN_PART] = "?";
    WFnSplit(c.path, drive, dir, base, ext);
    EXPECT_STREQ(drive, c.drive) << c.id;
    EXPECT_STREQ(dir, c.dir) << c.id;
    EXPECT_STREQ(base, c.base) << c.id;
    EXPECT_STREQ(ext, c.ext) << c.id;
    char one[WFN_PART] = "?";
    WFnSplit(c.path, nullptr, nullptr, one, nullptr);
    EXPECT_STREQ(one, c.base) << c.id << " (base alone)";
    WFnSplit(c.path, nullptr, one, nullptr, nullptr);
    EXPECT_STREQ(one, c.dir) << c.id << " (dir alone)";
  }
}

// Parts longer than 255 bytes are cut to 255, never in the middle of a
// double-byte character; the work copy of a path is 271 bytes at most.
TEST(WFnSplit, LongPartsAreCut) {
  std::string longDir = "/" + std::string(258, 'd') + "/";  // 260 bytes
  char dir[WFN_PART], base[WFN_PART], ext[WFN_PART];
  WFnSplit((longDir + "f.x").c_str(), nullptr, dir, base, ext);
  EXPECT_EQ(std::string(dir), longDir.substr(0, 255));
  EXPECT_STREQ(base, "f");
  EXPECT_STREQ(ext, ".x");

  // A base name beyond 255 bytes, after a short directory.
  WFnSplit(("d/" + std::string(265, 'b')).c_str(), nullptr, dir, base, nullptr);
  EXPECT_STREQ(dir, "d/");
  EXPECT_EQ(std::string(base), std::string(255, 'b'));

  // "a/" then 130 kanji: byte 254 is a lead byte, cut before it.
  std::string kanjiDir = "a/";
  for (int i = 0; i < 130; i++) kanjiDir += "\x88\x9f";
  kanjiDir += "/";
  WFnSplit((kanjiDir + "f").c_str(), nullptr, dir, base, nullptr);
  EXPECT_EQ(std::string(dir), kanjiDir.substr(0, 254));
  EXPECT_STREQ(base, "f");
}

TEST(PathNames, BakNameAndNameAndExtension) {
  static const struct {
    const char *id, *path, *bak, *nameExt;
  } cases[] = {
      {"plain", "C:/dir/bvw.ini", "C:/dir/bvw.BAK", "bvw.ini"},
      {"no extension", "dir\\file", "dir\\file.BAK", "file"},
      {"two dots", "a.tar.gz", "a.tar.BAK", "a.tar.gz"},
      {"already bak", "x.bak", "x.BAK", "x.bak"},
      {"dot file", "/h/.profile", "/h/.profile.BAK", ".profile"},
      {"kanji", "\x95\x5c\\\x95\x5c.txt", "\x95\x5c\\\x95\x5c.BAK", "\x95\x5c.txt"},
  };
  for (const auto &c : cases) {
    char out[WPATH_BUF];
    BakName(c.path, out);
    EXPECT_STREQ(out, c.bak) << c.id;
    int n = NameAndExtension(c.path, out);
    EXPECT_STREQ(out, c.nameExt) << c.id;
    EXPECT_EQ(n, (int)strlen(c.nameExt)) << c.id;
  }
  // The longest path the layer takes still fits the buffer with ".BAK".
  std::string longest(WPATH_MAX, 'n');
  char out[WPATH_BUF];
  BakName(longest.c_str(), out);
  EXPECT_EQ(std::string(out), std::string(255, 'n') + ".BAK") << "base cut to 255";
}

TEST(PathNames, HasNamePrefix) {
  static const struct {
    const char *path;
    int want;
  } cases[] = {
      {"C:/x", 0},   {"ab:c", 1},    {"prn:", 1},     {"C:", 0},  {"x", 0},
      {"1ab:c", 0},  {"", 0},        {"\x95\x5c:x", 0}, {"a:b:c", 0}, {"abc", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(HasNamePrefix(c.path), c.want) << c.path;
}

}  // namespace
