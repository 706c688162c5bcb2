// Tests of the tag jumps' and short-cut texts' logic: the file-and-line
// parser over message lines, grep lines and tag lines (names with blanks in
// quotes, Shift-JIS names whose trail byte is '\', numbers past 32 bits),
// the "#include" names, the tag file's candidates and their paths, the
// nearest line holding the word, the history of origins, the failures of a
// jump, and the short-cut list with the typing of its texts as one undo step.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/search/tagchar.h"
#include "editor/store/document.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/undo.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

std::vector<std::string> StatusTexts;

class TagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder without a blank wherever the build tree is: a tag line's
    // name ends at its first blank (the folder with one has a test of its own).
    dir = ShortTempDir("tagchar");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
    StoreTestUp(160);
    doc = &DocumentTable[0];
    StatusTexts.clear();
    StoreHook.statusText = [](const char *t) { StatusTexts.push_back(t); };
  }
  void TearDown() override {
    FreeJumpHistory();
    FreeShortList();
    TagSetting = TagSettings{};
    StoreTestDown();
  }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const StoreTestLine &l : StoreTestLines(doc)) out.push_back(l.text);
    return out;
  }
  std::string dir;
  Document *doc = nullptr;
};

// The table of message lines: the name left in the text and the line.
TEST(ParseFileAndLine, MessageLines) {
  static const struct {
    const char *id, *text, *name;
    int32_t line;
  } cases[] = {
      {"blank", "a.c 12", "a.c", 12},
      {"grep", "a.c:12: int x;", "a.c", 12},
      {"paren", "a.c(12)", "a.c", 12},
      {"compiler", "main.c(120) : error C2065", "main.c", 120},
      {"quoted name", "\"my file.c\" 12", "my file.c", 12},
      {"comma before", "a.c, line 12", "line", 12},
      {"number at the start", "2024 notes.txt 5", "notes.txt", 5},
      {"second byte", "a5 b.c 7", "b.c", 7},
      {"paren then number", "x.c(3) 12", "x.c(3)", 12},
      {"paren not closed", "f(12 a.c 4", "a.c", 4},
      {"digits in quotes", "\"v2 1.c\" 8", "v2 1.c", 8},
      {"tag line", "src/a.c 10:\t[f]", "src/a.c", 10},
      {"path with drive", "C:/src/b.c(33): warning", "C:/src/b.c", 33},
      {"sjis trail 0x5C", "\x95\x5C.c(7) : x", "\x95\x5C.c", 7},
      {"sjis trail digit-free", "\x83\x5C\x83\x74\x83\x67.txt 9", "\x83\x5C\x83\x74\x83\x67.txt", 9},
      {"past 32 bits", "a.c 99999999999", "a.c", INT32_MAX},
  };
  for (const auto &c : cases) {
    char text[TAG_PATH_SIZE];
    std::snprintf(text, sizeof text, "%s", c.text);
    EXPECT_EQ(c.line, ParseFileAndLine(text)) << c.id;
    EXPECT_STREQ(c.name, text) << c.id;
  }
  static const char *const none[] = {"no number here", "a.c 0", "12", ":12", "a.c(12)x", ""};
  for (const char *t : none) {
    char text[TAG_PATH_SIZE];
    std::snprintf(text, sizeof text, "%s", t);
    EXPECT_EQ(-1, ParseFileAndLine(text)) << t;
  }
}

TEST(TagReadTarget, StopsAtThe32BitLimit) {
  EXPECT_EQ(1001, TagReadTarget(1));
  EXPECT_EQ(INT32_MAX, TagReadTarget(INT32_MAX - 999));
  EXPECT_EQ(INT32_MAX, TagReadTarget(INT32_MAX));
  EXPECT_EQ(INT32_MAX - 1, TagReadTarget(INT32_MAX - 1001));
}

TEST(IncludeLineName, Forms) {
  static const struct {
    const char *line, *name;
  } cases[] = {
      {"#include <stdio.h>", "stdio.h"},
      {"  #  include \"a b.h\"", "a b.h"},
      {"#include\t<sys/x.h> // c", "sys/x.h"},
      {"#include stdio.h", nullptr},
      {"#define include <x>", nullptr},
      {"#include <>", nullptr},
      {"x #include <a.h>", nullptr},
  };
  for (const auto &c : cases) {
    char out[TAG_PATH_SIZE] = "";
    EXPECT_EQ(c.name ? 1 : 0, IncludeLineName(c.line, out, sizeof out)) << c.line;
    if (c.name) {
      EXPECT_STREQ(c.name, out) << c.line;
    }
  }
}

// Candidates: "[f]" not at the line start, one per line, control bytes as
// blanks, the bracket a character of its own (not the trail byte 0x5B);
// names with the trail byte 0x5C; twenty at most; a missing file gives -1.
TEST_F(TagTest, TagFileCandidates) {
  std::string tags =
      "src/a.c 10:\t[f]\r\n"
      "b.c 3:\t[ff]\r\n"
      "[f] at the start\r\n"
      "c.c 5: [g] [f] [f]\r\n"
      "d.c 6: f\r\n"
      "\x83\x66\x81\x5B\x83\x5B" "f] 7: no bracket before f\r\n"  // "デーゼ": ゼ ends in 0x5B
      "\x95\x5C.c 8:\t[f]\r\n";
  for (int i = 0; i < 25; i++) tags += "e.c " + std::to_string(i + 1) + ": [many]\n";
  WriteWholeFile(dir + "/TAGS", tags);
  TagSetting.tagDirectory = dir.c_str();
  char path[TAG_PATH_SIZE + 8];
  TagFilePath(path, sizeof path);
  EXPECT_EQ(dir + "/TAGS", std::string(path));

  char *out[TAG_CANDIDATES];
  ASSERT_EQ(3, ReadTagCandidates(path, "f", '[', ']', out, TAG_CANDIDATES));
  EXPECT_STREQ("src/a.c 10: [f]", out[0]);
  EXPECT_STREQ("c.c 5: [g] [f] [f]", out[1]);
  EXPECT_STREQ("\x95\x5C.c 8: [f]", out[2]);
  char absolute[TAG_PATH_SIZE];
  TagLineAbsolute(out[0], absolute);
  EXPECT_EQ(dir + "/src/a.c 10: [f]", std::string(absolute));
  TagLineAbsolute("C:/x.c 3: [f]", absolute);
  EXPECT_STREQ("C:/x.c 3: [f]", absolute);
  TagLineAbsolute(out[2], absolute);
  EXPECT_EQ(dir + "/\x95\x5C.c 8: [f]", std::string(absolute));
  for (int i = 0; i < 3; i++) std::free(out[i]);

  ASSERT_EQ(TAG_CANDIDATES, ReadTagCandidates(path, "many", '[', ']', out, TAG_CANDIDATES));
  for (char *p : out) std::free(p);
  EXPECT_EQ(-1, ReadTagCandidates((dir + "/NONE").c_str(), "f", '[', ']', out, TAG_CANDIDATES));

  TagSetting.tagDirectory = nullptr;
  TagSetting.workingDirectory = "C:/work";
  TagSetting.tagFileName = "tags.txt";
  TagFilePath(path, sizeof path);
  EXPECT_STREQ("C:/work/tags.txt", path);
}

// A tag line made absolute reads back as the whole path and the line, also
// when the tag directory holds a blank or the line's name is quoted.
TEST_F(TagTest, AbsoluteTagLineKeepsAFolderWithABlank) {
  static const struct {
    const char *id, *folder, *line, *name;
    int32_t number;
  } cases[] = {
      {"plain folder", "/plain", "src/a.c 10:\t[f]", "src/a.c", 10},
      {"folder with a blank", "/tag dir", "src/a.c 10:\t[f]", "src/a.c", 10},
      {"quoted name", "/plain", "\"b c.c\" 3: [f]", "b c.c", 3},
      {"both", "/tag dir", "\"b c.c\" 3: [f]", "b c.c", 3},
      {"kanji ending in 0x5C", "/tag dir", "\x95\x5C.c 8: [f]", "\x95\x5C.c", 8},
  };
  for (const auto &c : cases) {
    std::string folder = dir + c.folder;
    TagSetting.tagDirectory = folder.c_str();
    char absolute[TAG_PATH_SIZE];
    TagLineAbsolute(c.line, absolute);
    EXPECT_EQ(c.number, ParseFileAndLine(absolute)) << c.id;
    EXPECT_EQ(folder + "/" + c.name, std::string(absolute)) << c.id;
  }
  TagSetting.tagDirectory = nullptr;
}

// The line nearest the tag's line that holds the word: lines before it give
// way to nearer ones; at or after it the first one wins unless an earlier one
// is strictly nearer.
TEST_F(TagTest, NearestWordLine) {
  static const struct {
    const char *id;
    std::vector<int> holding;  // lines (from 0) that hold the word
    int32_t around, want;
  } cases[] = {
      {"at the line", {9}, 9, 9},
      {"moved down", {13}, 9, 13},
      {"moved up", {2, 5}, 9, 5},
      {"tie goes down", {5, 13}, 9, 13},
      {"earlier nearer", {8, 13}, 9, 8},
      {"beyond 200", {240}, 9, -1},
      {"none", {}, 9, -1},
  };
  for (const auto &c : cases) {
    std::vector<std::string> text(260, "nothing");
    for (int i : c.holding) text[i] = "int word;";
    ASSERT_TRUE(StoreTestFill(doc, text));
    EXPECT_EQ(c.want, NearestWordLine(doc, c.around, "word")) << c.id;
  }
}

// Ten origins, the newest first; the same origin again moves to the front.
TEST_F(TagTest, HistoryOfOrigins) {
  ASSERT_TRUE(StoreTestFill(doc, std::vector<std::string>(30, "x"), "a.txt"));
  EXPECT_FALSE(HasJumpHistory());
  for (int i = 0; i < 12; i++) {
    doc->cursorRow = i;
    PushTagHistory(doc);
  }
  ASSERT_EQ(TAG_HISTORY, JumpHistoryCount());
  EXPECT_EQ(11, JumpHistory[0].line);
  EXPECT_EQ(2, JumpHistory[9].line);
  EXPECT_STREQ("C:/a.txt", JumpHistory[0].name);
  doc->cursorRow = 5;
  PushTagHistory(doc);
  EXPECT_EQ(TAG_HISTORY, JumpHistoryCount());
  EXPECT_EQ(5, JumpHistory[0].line);
  EXPECT_EQ(11, JumpHistory[1].line);
  EXPECT_EQ(4, JumpHistory[7].line);  // 5 left its place; the older ones moved up
  EXPECT_EQ(2, JumpHistory[9].line);
  JumpHistoryRemove(0);
  EXPECT_EQ(TAG_HISTORY - 1, JumpHistoryCount());
  EXPECT_EQ(11, JumpHistory[0].line);
  FreeJumpHistory();
  EXPECT_FALSE(HasJumpHistory());
}

// A jump that cannot happen says why, and records no origin.
TEST_F(TagTest, JumpFailures) {
  ASSERT_TRUE(StoreTestFill(doc, {"x"}));
  EXPECT_EQ(TAGJUMP_FAILED, TagJumpTo(doc, "no number", 0));
  ASSERT_FALSE(StatusTexts.empty());
  EXPECT_EQ("「ファイルネーム 行番号」の形式ではありません", StatusTexts.back());
  std::string missing = dir + "/missing.c(3) : e";
  EXPECT_EQ(TAGJUMP_FAILED, TagJumpTo(doc, missing.c_str(), 0));
  EXPECT_EQ("ファイルが見つかりません " + dir + "/missing.c", StatusTexts.back());
  EXPECT_FALSE(HasJumpHistory());
}

// The short-cut file: control-led lines skipped, "name<TAB>text" shown with
// an arrow and typed from the text; a first part of 252 bytes (the line is
// read in 255-byte pieces) puts the typed text at byte 256 of the entry.
TEST_F(TagTest, ShortCutList) {
  std::string longName(252, 'n');
  WriteWholeFile(dir + "/short.txt",
                 "sig\tBest regards\\nName\r\n"
                 "\tskipped\r\n"
                 "plain\r\n"
                 "tabs only\t\t\r\n" +
                     longName + "\tlt\r\n");
  ASSERT_EQ(4, ReadShortFile((dir + "/short.txt").c_str()));
  EXPECT_STREQ("sig → Best regards\\nName", ShortEntryText(0));
  EXPECT_STREQ("Best regards\\nName", ShortEntryInsert(0));
  EXPECT_STREQ("plain", ShortEntryInsert(1));
  EXPECT_STREQ("tabs only", ShortEntryText(2));
  EXPECT_EQ(longName + " → lt", ShortEntryText(3));
  EXPECT_STREQ("lt", ShortEntryInsert(3));
  EXPECT_EQ(-1, ReadShortFile((dir + "/none.txt").c_str()));
}

// Escapes become a backslash, a tab and new lines; the whole text is one
// undo step; a lone lead byte at the end is dropped.
TEST_F(TagTest, InsertShortTextIsOneUndoStep) {
  static const struct {
    const char *id, *text;
    std::vector<std::string> want;
  } cases[] = {
      {"new line", "Best regards\\nName", {"Best regards", "Nameabc"}},
      {"tab and backslash", "a\\tb\\\\c", {"a\tb\\cabc"}},
      {"leading new line", "\\nx", {"", "xabc"}},
      {"lead byte at the end", "k\x82", {"kabc"}},
      {"sjis trail 0x5C", "\x95\x5Cn", {"\x95\x5Cnabc"}},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(StoreTestFill(doc, {"abc"}));
    doc->firstWindow = DOC_BUFFER_NO_WINDOW;
    InsertShortText(doc, c.text);
    EXPECT_EQ(c.want, lines()) << c.id;
    EXPECT_EQ(0, doc->undoGrouping) << c.id;
    Undo(doc);
    EXPECT_EQ(std::vector<std::string>{"abc"}, lines()) << c.id;
  }
}

}  // namespace
