// Tests of the file selector's entries: which names count as binary or
// backup files, the texts of an entry (the name field that holds its 31
// characters, a cut that never splits a kanji, four-digit years, the sizes
// of the column view), the sort orders over a table of names, a listing of a
// real folder with two patterns and the filters, and the preview text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/store/filelist.h"
#include "lib/wfile.h"
#include "lib/wstr.h"
#include "tests/support/testutil.h"

namespace {

FileEntry File(const char *name, uint32_t size = 0, uint16_t date = 0, uint16_t time = 0) {
  FileEntry e{};
  e.kind = FENTRY_FILE;
  e.size = size;
  e.date = date;
  e.time = time;
  std::snprintf(e.name, sizeof e.name, "%s", name);
  return e;
}

FileEntry Dir(const char *name) {
  FileEntry e = File(name);
  e.kind = FENTRY_DIR;
  return e;
}

uint16_t FatDate(int year, int month, int day) {
  return (uint16_t)((year - 1980) << 9 | month << 5 | day);
}

TEST(FileList, BinaryAndBackupNames) {
  struct {
    const char *name;
    int binary, backup;
  } cases[] = {
      {"prog.EXE", 1, 0},   {"prog.exe", 1, 0},   {"a.b$c", 1, 0},     {"x.~ab", 1, 0},
      {"CONFIG.SYS", 0, 0}, {"config.sys", 0, 0}, {"io.sys", 1, 0},    {"a.zip", 1, 0},
      {"a.ani", 1, 0},      {"a.wsp", 1, 0},      {"a.txt", 0, 0},     {"a.BAK", 0, 1},
      {"a.bk1", 0, 1},      {"a.BK", 0, 1},       {"a.bkup", 0, 0},    {"README", 0, 0},
      {"表.exe", 1, 0},     {"表.txt", 0, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(FileIsBinary(c.name), c.binary) << c.name;
    EXPECT_EQ(FileIsBackup(c.name), c.backup) << c.name;
  }
}

TEST(FileList, NameFieldHoldsItsWidthAndCutsWholeCharacters) {
  char field[FILE_NAME_FIELD + 1];
  // "%5s" of 12,345 is "12,345": the name may take 31 - 6 - 1 = 24 characters.
  std::string fits(24, 'a');
  FileEntry e = File(fits.c_str(), 12345);
  FileNameField(&e, field);
  EXPECT_EQ(std::string(field), fits + " 12,345");
  EXPECT_EQ(std::strlen(field), (size_t)FILE_NAME_FIELD);
  // One more character: cut, and a '*' says so.
  e = File((fits + "b").c_str(), 12345);
  FileNameField(&e, field);
  EXPECT_EQ(std::string(field), std::string(23, 'a') + "* 12,345");
  // Kanji (two bytes each; "表" has the trail byte 0x5C) are never split.
  std::string kanji;
  for (int i = 0; i < 13; i++) kanji += "表";
  e = File(kanji.c_str(), 1);
  FileNameField(&e, field);
  std::string shown(field);
  size_t star = shown.find('*');
  ASSERT_NE(star, std::string::npos) << shown;
  EXPECT_EQ(star % 2, 0u) << shown;
  EXPECT_EQ(shown.substr(0, star), kanji.substr(0, star));
  // Directories: "/name/" and "<dir>", ".." as the way up, the root.
  e = Dir("src");
  FileNameField(&e, field);
  EXPECT_EQ(std::string(field), "/src/" + std::string(21, ' ') + "<dir>");
  e = Dir("..");
  FileNameField(&e, field);
  EXPECT_EQ(std::string(field).substr(0, 4), "/../");
  EXPECT_NE(std::string(field).find("1つ上"), std::string::npos);
}

TEST(FileList, DetailTextShowsTheWholeYearAndAttributes) {
  FileEntry e = File("a b.txt", 7, FatDate(2025, 3, 9), (uint16_t)(14 << 11 | 5 << 5 | 30 / 2));
  e.attributes = FATTR_READONLY | FATTR_ARCHIVE;
  char text[FILE_DETAIL_SIZE];
  FileDetailText(&e, text);
  EXPECT_EQ(std::string(text), "a b.txt                       7 2025-03-09 14:05:30 R--A");
}

TEST(FileList, ColumnSizes) {
  struct {
    uint32_t size;
    const char *tail;
  } cases[] = {{2500, " 2.4"}, {1023, " 0.9"}, {150000, " 146"}, {20000000, " 19M"}, {0, " 0.0"}};
  for (const auto &c : cases) {
    FileEntry e = File("a.txt", c.size);
    char text[FILE_COLUMN_SIZE];
    FileColumnText(&e, text);
    std::string s(text);
    EXPECT_EQ(s.substr(0, 13), "a.txt        ") << c.size;
    EXPECT_EQ(s.substr(13), c.tail) << c.size;
  }
  FileEntry longName = File("abcdefghijklmnop.txt", 10);
  char text[FILE_COLUMN_SIZE];
  FileColumnText(&longName, text);
  EXPECT_EQ(std::string(text).substr(0, 13), "abcdefghijkl*");
  FileEntry d = Dir("sub");
  FileColumnText(&d, text);
  EXPECT_EQ(std::string(text), "/sub          ");
}

std::vector<std::string> Sorted(std::vector<FileEntry> v, int order) {
  SortFileEntries(v.data(), (int)v.size(), order);
  std::vector<std::string> names;
  for (const FileEntry &e : v) names.push_back(e.kind == FENTRY_ROOT ? "<root>" : e.name);
  return names;
}

TEST(FileList, SortOrdersOverATableOfNames) {
  FileEntry root{};
  root.kind = FENTRY_ROOT;
  FileEntry drive{};
  drive.kind = FENTRY_DRIVE;
  std::strcpy(drive.name, "C:");
  std::vector<FileEntry> v = {
      File("beta.TXT", 300, FatDate(2024, 1, 2)), File("Alpha.c", 10, FatDate(2025, 6, 1)),
      drive,                                      Dir("zdir"),
      File("表.txt", 5, FatDate(2023, 5, 5)),     File("alpha.b", 20, FatDate(2024, 1, 1)),
      root,                                       Dir("ADir"),
  };
  using V = std::vector<std::string>;
  // Files, then the root and directories, then drives; names without case,
  // single-byte names before double-byte ones.
  EXPECT_EQ(Sorted(v, FSORT_NAME),
            (V{"alpha.b", "Alpha.c", "beta.TXT", "表.txt", "<root>", "ADir", "zdir", "C:"}));
  EXPECT_EQ(Sorted(v, FSORT_EXT),
            (V{"alpha.b", "Alpha.c", "beta.TXT", "表.txt", "<root>", "ADir", "zdir", "C:"}));
  EXPECT_EQ(Sorted(v, FSORT_DATE),
            (V{"表.txt", "alpha.b", "beta.TXT", "Alpha.c", "<root>", "ADir", "zdir", "C:"}));
  EXPECT_EQ(Sorted(v, FSORT_RDATE),
            (V{"Alpha.c", "beta.TXT", "alpha.b", "表.txt", "<root>", "ADir", "zdir", "C:"}));
  // The extension decides before the name.
  std::vector<FileEntry> ext = {File("a.txt"), File("b.c"), File("c.TXT"), File("noext")};
  EXPECT_EQ(Sorted(ext, FSORT_EXT), (V{"noext", "b.c", "a.txt", "c.TXT"}));
}

class FileListDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestTempDir("filelist");
    for (const char *name : {"a b.txt", "main.c", "main.h", "prog.exe", "CONFIG.SYS", "x.bak",
                             "y.bk1", "z.bkup", "表.txt", "notes.doc"})
      WriteWholeFile(dir + "/" + name, "x");
    entries.resize(FILE_LIST_MAX);
    list.entries = entries.data();
  }
  std::vector<std::string> names(int kind = FENTRY_FILE) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count; i++)
      if (list.entries[i].kind == kind) out.push_back(list.entries[i].name);
    return out;
  }
  std::string dir;
  std::vector<FileEntry> entries;
  FileListing list{};
};

TEST_F(FileListDir, TwoPatternsAndTheFilters) {
  ASSERT_EQ(FileListRead((dir + "/*.c;*.txt").c_str(), 0, 0, nullptr, 0, &list), FLIST_OK);
  SortFileEntries(list.entries, list.count, FSORT_NAME);
  EXPECT_EQ(names(), (std::vector<std::string>{"a b.txt", "main.c", "表.txt"}));
  EXPECT_EQ(list.allFiles, 10);
  EXPECT_EQ(list.shownFiles, 3);
  ASSERT_EQ(FileListRead((dir + "/*.*").c_str(), 0, 0, nullptr, 0, &list), FLIST_OK);
  SortFileEntries(list.entries, list.count, FSORT_NAME);
  // Without the filters: no EXE, no BAK, no BK1; CONFIG.SYS and BKUP stay.
  EXPECT_EQ(names(), (std::vector<std::string>{"a b.txt", "CONFIG.SYS", "main.c", "main.h",
                                               "notes.doc", "z.bkup", "表.txt"}));
  ASSERT_EQ(FileListRead((dir + "/*.*").c_str(), 1, 1, nullptr, 0, &list), FLIST_OK);
  EXPECT_EQ(list.shownFiles, 10);
  // The root entry always, ".." but never ".".
  EXPECT_EQ(names(FENTRY_ROOT).size(), 1u);
  for (const std::string &d : names(FENTRY_DIR)) EXPECT_NE(d, ".");
}

TEST_F(FileListDir, ChosenNamesComeBackMarkedAndDevicePatternsAreRefused) {
  const char *chosen[] = {"A B.TXT", "main.h"};
  ASSERT_EQ(FileListRead((dir + "/*.*").c_str(), 0, 0, chosen, 2, &list), FLIST_OK);
  int marked = 0;
  for (int i = 0; i < list.count; i++)
    if (list.entries[i].marked) {
      marked++;
      EXPECT_TRUE(!std::strcmp(list.entries[i].name, "a b.txt") ||
                  !std::strcmp(list.entries[i].name, "main.h"))
          << list.entries[i].name;
    }
  EXPECT_EQ(marked, 2);
  EXPECT_EQ(FileListRead((dir + "/LPT1:").c_str(), 0, 0, nullptr, 0, &list), FLIST_BAD_PATTERN);
  EXPECT_EQ(FileListRead((dir + "/ab:cd").c_str(), 0, 0, nullptr, 0, &list), FLIST_BAD_PATTERN);
}

TEST(FileList, PatternSplitting) {
  char dir[WPATH_BUF], base[FILE_PATTERNS_MAX][WFN_PART], ext[FILE_PATTERNS_MAX][WFN_PART];
  int n = SplitFilePatterns("C:/src/表/*.c;*.h;README", dir, base, ext);
  EXPECT_STREQ(dir, "C:/src/表/");
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(base[0], "*");
  EXPECT_STREQ(ext[0], "c");
  EXPECT_STREQ(ext[1], "h");
  EXPECT_STREQ(base[2], "README");
  EXPECT_STREQ(ext[2], ".");  // no extension
  n = SplitFilePatterns("C:/src/", dir, base, ext);
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(base[0], "*");
  EXPECT_STREQ(ext[0], "*");
}

TEST(FileList, PreviewText) {
  char out[4096];
  // EUC: 漢 (B4 C1), half-width kana ｱ (8E B1).
  const uint8_t euc[] = {0xB4, 0xC1, 0x8E, 0xB1, '\n', 'x'};
  PreviewText(euc, sizeof euc, 1, 1, out, sizeof out);
  EXPECT_STREQ(out, "漢ｱ\r\nx[EOF]");
  // Binary bytes: control characters dropped, 80 columns a line.
  std::vector<uint8_t> bin(100, 'a');
  bin[3] = 0x01;
  bin[4] = 0x7F;
  PreviewText(bin.data(), (int)bin.size(), 0, 0, out, sizeof out);
  std::string s(out);
  EXPECT_EQ(s.find("\r\n"), 80u);
  EXPECT_EQ(s.substr(80 + 2, 18), std::string(18, 'a'));
  EXPECT_NE(s.find("-----以下省略"), std::string::npos);
  // A tab goes to the next multiple of 8; a kanji never straddles column 80.
  std::string line(79, 'b');
  line += "表";
  PreviewText((const uint8_t *)line.data(), (int)line.size(), 0, 1, out, sizeof out);
  EXPECT_EQ(std::string(out), std::string(79, 'b') + "\r\n表[EOF]");
  const uint8_t tab[] = {'a', '\t', 'b'};
  PreviewText(tab, 3, 0, 1, out, sizeof out);
  EXPECT_STREQ(out, "a       b[EOF]");
}

}  // namespace
