// Tests of the keyword files and the colouring of rows: file parsing (groups,
// help texts, limits), strings and comments over positions, double-byte
// cells, the assembler's case rule, the macro set and the print twin.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/search/keyword.h"
#include "editor/store/document.h"
#include "editor/store/saveload.h"
#include "tests/support/testutil.h"

namespace {

// One letter per cell: '.' text, 'c' comment, 's' string, 'x' control,
// 'e' escaped, 't' tab, '0'-'5' keyword group; a second cell (bit 0x80)
// shows the same class in upper case ('A'-'F' for the groups, ':' for text).
std::string show(const std::vector<CellAttribute> &cells, int n) {
  std::string out;
  for (int i = 0; i < n; i++) {
    unsigned c = cells[i] & CELL_CLASS;
    bool second = cells[i] & CELL_SECOND;
    char ch = '?';
    if (c == CELL_TEXT) ch = second ? ':' : '.';
    else if (c == CELL_COMMENT) ch = second ? 'C' : 'c';
    else if (c == CELL_STRING) ch = second ? 'S' : 's';
    else if (c == CELL_CONTROL) ch = 'x';
    else if (c == CELL_ESCAPED) ch = second ? 'E' : 'e';
    else if (c >= CELL_TAB_MIN && c <= CELL_TAB_MAX) ch = 't';
    else if (c >= CELL_KEYWORD && c < CELL_KEYWORD + 6)
      ch = (char)(second ? 'A' + (c - CELL_KEYWORD) : '0' + (c - CELL_KEYWORD));
    out += ch;
  }
  return out;
}

// The basic classes of a row as painting makes them for plain text: 50, and
// 50 | 0x80 on the second byte of a double-byte character.
std::vector<CellAttribute> basicCells(const std::string &row) {
  std::vector<CellAttribute> cells(row.size() + 1, CELL_TEXT);
  for (size_t i = 0; i < row.size(); i++) {
    if ((uint8_t)row[i] >= 0x81 && (uint8_t)row[i] <= 0x9F) cells[++i] = CELL_TEXT | CELL_SECOND;
    else if ((uint8_t)row[i] >= 0xE0 && (uint8_t)row[i] <= 0xFC) cells[++i] = CELL_TEXT | CELL_SECOND;
  }
  return cells;
}

class KeywordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestTempDir("keyword");
    doc = Document();
    doc.language = 1;
    doc.keywordSet = 0;
    doc.colorStrings = doc.colorComments = doc.colorKeywords = 1;
    doc.fixedCells = 1;
    ASSERT_TRUE(AllocReadBuffers());
  }
  void TearDown() override {
    FreeKeywordFiles();
    FreeMacroKeywords();
    FreeReadBuffers();
  }
  std::string file(const char *name, const std::string &text) {
    std::string path = dir + "/" + name;
    WriteWholeFile(path, text);
    return path;
  }
  void load(const std::string &text, int row = 0) {
    ASSERT_EQ(1, LoadKeywordFile(row, file("k.txt", text).c_str()));
    ASSERT_TRUE(KeywordSetCheck(row));
  }
  // The classes ColorLine gives the row for a kind.
  std::string color(const std::string &row, int kind, int inComment = 0) {
    std::vector<CellAttribute> cells = basicCells(row);
    std::string text = row + '\0';
    ColorLine(&doc, (const uint8_t *)text.data(), cells.data(), (int)row.size(), kind, inComment);
    return show(cells, (int)row.size());
  }
  std::string dir;
  Document doc;
};

// The Part's four-line file: two groups, the second also coloured in
// comments; "if" after "//" stays a comment.
TEST_F(KeywordTest, GroupsAndCommentFlags) {
  load("if\nelse\n\t-C\nNB\n");
  const KeywordSet &s = KeywordSets[0];
  EXPECT_TRUE(s.loaded);
  EXPECT_EQ(s.groupFlag[1], KEYWORD_ALSO_IN_COMMENTS);
  EXPECT_EQ(s.groupEnd[0], 8u);  // "if\0else\0"
  EXPECT_EQ(s.groupEnd[1], 11u);
  EXPECT_EQ(color("if a else NB // if NB", 1), "00...0000.11.cccccc11");
  EXPECT_EQ(color("if a else NB ; if NB", 2), "00...0000.11.ccccc11");
  // Text kinds colour keywords only: no comment there, so "if" is coloured.
  EXPECT_EQ(color("if // NB", 0), "00....11");
  // Identifiers are taken whole: "ifx" and "xif" are no keyword.
  EXPECT_EQ(color("ifx xif if_ _if if2 if", 1), "....................00");
}

// A "\t-D" group is coloured only in end-of-line comments, and never in the
// kinds that have none.
TEST_F(KeywordTest, OnlyInCommentsGroup) {
  load("int\n\t-D\nTODO\n");
  EXPECT_EQ(KeywordSets[0].groupFlag[1], KEYWORD_ONLY_IN_COMMENTS);
  EXPECT_EQ(color("int TODO; // TODO int", 1), "000.......ccc1111cccc");
  EXPECT_EQ(color("TODO ; TODO", 2), ".....cc1111");
  EXPECT_EQ(color("TODO int", 3), ".....000");
  // "D" wins over "C"; the letters may be lower case.
  load("\t-cd\nX1\n");
  EXPECT_EQ(KeywordSets[0].groupFlag[1], KEYWORD_ONLY_IN_COMMENTS);
}

// Bucket keywords ("#include", anything that is not an identifier, and a Z
// group) match anywhere; without buckets the directive word is skipped.
TEST_F(KeywordTest, BucketsAndDirectives) {
  load("#include\ninclude\n");
  EXPECT_TRUE(KeywordSets[0].hasBuckets);
  EXPECT_EQ(color("#include <a.h>", 1), "00000000......");
  load("include\ndefine\nx\n");
  EXPECT_FALSE(KeywordSets[0].hasBuckets);
  EXPECT_EQ(color("  # include x", 1), "............0");
  EXPECT_EQ(color("define x", 1), "000000.0");  // no "#": an ordinary word
  // Z: identifiers too go to the buckets and match without a word end;
  // the walk still passes over an identifier that no bucket keyword starts.
  load("\t-Z\nab\nq\n");
  EXPECT_TRUE(KeywordSets[0].hasBuckets);
  EXPECT_EQ(color("aby xab q", 1), "11......1");
  EXPECT_EQ(color("AB", 1), "..");  // C compares with case
  // A bucket keyword must lie inside the row: "abc" at the row's end.
  load("abc+\n");
  EXPECT_EQ(color("abc", 1), "...");
  EXPECT_EQ(color("abc+", 1), "0000");
}

// Strings and comments: keywords inside are not coloured; the block
// comment from "/*" through "*/"; a comment open at the row end; the
// starts-in-a-comment flag; "*/" met outside a comment.
TEST_F(KeywordTest, StringsAndCommentsOverPositions) {
  load("if\n");
  static const struct {
    const char *id, *row;
    int inComment;
    const char *want;
  } cases[] = {
      {"keyword in string", "if \"if\" 'i'", 0, "00.ssss.sss"},
      {"backslash hides quote", "\"a\\\"if\" if", 0, "sssssss.00"},
      {"string to row end", "x \"if", 0, "..sss"},
      {"block comment", "a /* x */ b", 0, "..ccccccc.."},
      {"keyword in block", "/* if */ if", 0, "cccccccc.00"},
      {"open at row end", "if /* if", 0, "00.ccccc"},
      {"starts in comment", "if */ if", 1, "ccccc.00"},
      {"stays in comment", "if if", 1, "ccccc"},
      {"end without start", "x */ if", 0, "cccc.00"},
      {"slash star in string", "\"/*\" if", 0, "ssss.00"},
      {"line comment", "if // \"if\"", 0, "00.ccccccc"},
  };
  for (const auto &c : cases) EXPECT_EQ(color(c.row, 1, c.inComment), c.want) << c.id;
  // Assembler: no backslash rule, ';' starts the comment.
  EXPECT_EQ(color("'a\\' if ; if", 2), "ssss.00.cccc");
  // With the flags off nothing is coloured, but strings still hide keywords.
  doc.colorStrings = doc.colorComments = 0;
  EXPECT_EQ(color("\"if\" /* if */ if", 1), "..............00");
  doc.colorKeywords = 0;
  EXPECT_EQ(color("if", 1), "..");
}

// Double-byte characters: their second cells keep bit 0x80 through every
// colouring, a trail byte equal to '\\' does not hide the closing quote, and
// a double-byte keyword goes to the buckets.
TEST_F(KeywordTest, DoubleByteCells) {
  load("漢字\nif\n");
  EXPECT_EQ(color("\"表\"if", 1), "ssSs00");             // 表 = 0x95 0x5C
  EXPECT_EQ(color("漢字 if", 1), "0A0A.00");
  EXPECT_EQ(color("// 漢字", 1), "ccccCcC");  // group 0 is not coloured in comments
  EXPECT_EQ(color("あif", 1), ".:00");        // a word right after a kanji
}

// The assembler compares ASCII letters without case, C with case; a keyword
// that lost the first probe to another is found in either case too.
TEST_F(KeywordTest, CaseRuleAndCollisions) {
  // Two identifiers that share their first hash slot.
  std::string a, b;
  std::vector<std::string> bySlot(KEYWORD_HASH_SLOTS);
  for (char c1 = 'A'; c1 <= 'Z' && b.empty(); c1++)
    for (char c2 = 'A'; c2 <= 'Z' && b.empty(); c2++)
      for (char c3 = 'A'; c3 <= 'Z' && b.empty(); c3++) {
        std::string w = {c1, c2, c3};
        unsigned slot = KeywordHash((const uint8_t *)w.data(), 3) & (KEYWORD_HASH_SLOTS - 1);
        if (bySlot[slot].empty()) bySlot[slot] = w;
        else a = bySlot[slot], b = w;
      }
  ASSERT_FALSE(b.empty());
  load("MOV\nIf\n" + a + "\n" + b + "\n");
  EXPECT_EQ(color("mov MOV Mov", 2), "000.000.000");
  EXPECT_EQ(color("if If", 1), "...00");
  std::string lower = b;
  for (char &ch : lower) ch = (char)(ch + 0x20);
  EXPECT_EQ(color(lower, 2), "000") << a << " " << b;
  EXPECT_EQ(color(b, 1), "000");
}

// The file format: help texts after a tab, leading blanks kept, other tab
// lines ignored, an over-long line cut at the buffer, empty lines skipped.
TEST_F(KeywordTest, FileFormat) {
  std::string longWord(600, 'w');
  load("word\tthe help text\r\n\tignored\n\n  sp\nlast\r\n" + longWord + "\nafter");
  EXPECT_EQ(color("word the help", 0), "0000.........");
  EXPECT_EQ(color("  sp sp", 0), "0000...");
  EXPECT_EQ(color("last after ignored", 0), "0000.00000........");
  // The long word's first 511 bytes make an identifier keyword; the rest of
  // that line is not read as a keyword of its own.
  EXPECT_EQ(color(std::string(511, 'w'), 0), std::string(511, '0'));
  EXPECT_EQ(color(std::string(89, 'w'), 0), std::string(89, '.'));
}

// Empty names, missing files, reloading.
TEST_F(KeywordTest, LoadResults) {
  EXPECT_EQ(1, LoadKeywordFile(0, ""));
  EXPECT_FALSE(KeywordSets[0].loaded);
  EXPECT_EQ(0, LoadKeywordFile(1, (dir + "/missing.txt").c_str()));
  EXPECT_FALSE(KeywordSets[1].loaded);
  EXPECT_TRUE(KeywordSetCheck(1));
  doc.keywordSet = 1;
  EXPECT_EQ(color("if", 1), "..");  // an unloaded row colours nothing
  EXPECT_EQ(0, LoadKeywordFile(3, "x"));
  std::snprintf(KeyWordFile, sizeof KeyWordFile, "%s", file("a.txt", "aa\n").c_str());
  std::snprintf(KeyWordFile2, sizeof KeyWordFile2, "%s", "");
  std::snprintf(KeyWordFile3, sizeof KeyWordFile3, "%s", file("c.txt", "cc\n").c_str());
  EXPECT_EQ(1, LoadKeywordFiles());
  EXPECT_TRUE(KeywordSets[0].loaded && !KeywordSets[1].loaded && KeywordSets[2].loaded);
  doc.keywordSet = 2;
  EXPECT_EQ(color("aa cc", 1), "...00");
  KeyWordFile[0] = KeyWordFile3[0] = 0;
}

// Six group headers at most: the sixth records group 5's end and opens
// nothing (its words are group 5 with group 5's flag); the seventh ends the
// reading.  A full pool ends the reading too.
TEST_F(KeywordTest, GroupAndPoolLimits) {
  load("g0\n\t-\ng1\n\t-\ng2\n\t-\ng3\n\t-\ng4\n\t-C\ng5\n\t-D\nh5\n\t-\nlost\n");
  for (int g = 0; g <= 5; g++) {
    std::string w = "g" + std::to_string(g);
    EXPECT_EQ(color(w, 1), std::string(2, (char)('0' + g))) << w;
  }
  EXPECT_EQ(KeywordSets[0].groupFlag[5], KEYWORD_ALSO_IN_COMMENTS);
  EXPECT_EQ(color("h5 // h5", 1), "55.ccc55");  // the sixth header's D is dropped
  EXPECT_EQ(color("lost", 1), "....");

  // Long words, so that the pool fills long before the hash table.
  std::string many, last;
  for (int w = 0; many.size() < 0x10000; w++) {
    last = "kw" + std::to_string(w) + std::string(40, 'x');
    many += last + "\n";
  }
  load(many);
  uint32_t used = KeywordSets[0].poolUsed;
  EXPECT_GE(used, (uint32_t)KEYWORD_POOL_FULL);
  EXPECT_LT(used, (uint32_t)KEYWORD_POOL_FULL + 64);  // the line that filled it
  EXPECT_EQ(color("kw0" + std::string(40, 'x'), 1), std::string(43, '0'));
  EXPECT_EQ(color(last, 1), std::string(last.size(), '.'));
}

// FillAttribute: control characters and escaped bytes keep their class,
// tab cells keep theirs unless cells are fixed; bit 0x80 stays.
TEST_F(KeywordTest, FillAttributeRules) {
  std::vector<CellAttribute> cells = {CELL_TEXT, 4, CELL_TEXT | CELL_SECOND, CELL_CONTROL,
                                      CELL_ESCAPED, CELL_ESCAPED | CELL_SECOND, CELL_TEXT};
  std::vector<CellAttribute> c = cells;
  FillAttribute(c.data(), (int)c.size(), CELL_STRING, 0);
  EXPECT_EQ(show(c, 7), "stSxeEs");
  c = cells;
  FillAttribute(c.data(), (int)c.size(), CELL_STRING, 1);
  EXPECT_EQ(show(c, 7), "ssSxeEs");
  // Through ColorLine: a tab cell inside a string, without fixed cells.
  load("if\n");
  doc.fixedCells = 0;
  std::string row = "\"    \" if";
  std::vector<CellAttribute> r = basicCells(row);
  r[1] = 4;
  r[2] = r[3] = r[4] = CELL_TEXT | CELL_SECOND;
  std::string text = row + '\0';
  ColorLine(&doc, (const uint8_t *)text.data(), r.data(), (int)row.size(), 1, 0);
  EXPECT_EQ(show(r, (int)row.size()), "stSSSs.00");
}

// Kind 6 (INI) colours nothing.
TEST_F(KeywordTest, IniColoursNothing) {
  load("if\n");
  EXPECT_EQ(color("if \"a\"", COLOR_KIND_NONE), "......");
}

// The macro set: statements, functions (compared with case after the first
// two bytes), symbol names with "@"; strings in double quotes and
// backquotes; "'" starts the comment.
TEST_F(KeywordTest, MacroSource) {
  struct Symbol {
    const char *name;
    int handler;
  };
  static const Symbol symbols[] = {{"Line", 1}, {"@Err", 2}, {nullptr, 0}};
  static const char *const statements[] = {"If", "Then"};
  static const char *const functions[] = {"Len"};
  ASSERT_EQ(1, BuildMacroKeywords(statements, 2, functions, 1, symbols, sizeof(Symbol)));
  auto macro = [&](const std::string &row, Document *d) {
    std::vector<CellAttribute> cells = basicCells(row);
    std::string text = row + '\0';
    ColorMacroLine(d, (const uint8_t *)text.data(), cells.data(), (int)row.size());
    return show(cells, (int)row.size());
  };
  EXPECT_EQ(macro("if x then LEN Len @line @@err @err", &doc), "00...0000.....111.22222.22222.....");
  EXPECT_EQ(macro("x = \"if\" ' if", &doc), "....ssss.cccc");
  EXPECT_EQ(macro("`Ａ` if", &doc), "ssSs.00");  // Ａ = 0x82 0x60: its trail is a backquote
  EXPECT_EQ(macro("$if", &doc), "...");         // one word "$if", not "if"
  doc.colorComments = 0;
  EXPECT_EQ(macro("' if", &doc), "....");
  EXPECT_EQ(macro("' if", nullptr), "cccc");  // printing: everything on
  FreeMacroKeywords();
  EXPECT_EQ(macro("if", nullptr), "..");
}

// The print twin: always colours, carries the block comment from line to
// line, and is reset by a call with null arguments.
TEST_F(KeywordTest, PrintLines) {
  load("if\n");
  doc.colorStrings = doc.colorComments = doc.colorKeywords = 0;
  auto print = [&](const std::string &line) {
    std::vector<CellAttribute> cells(line.size() + 2, 0);
    std::vector<uint8_t> copy(line.size() + 1);
    ColorPrintLine(&doc, (const uint8_t *)line.data(), cells.data(), (int)line.size(), copy.data());
    EXPECT_EQ(cells[line.size()], CELL_TEXT);  // count + 1 cells are set
    EXPECT_EQ(0, std::memcmp(copy.data(), line.c_str(), line.size() + 1));
    return show(cells, (int)line.size());
  };
  ColorPrintLine(&doc, nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(print("if /* a"), "00.cccc");
  EXPECT_EQ(print("if */ if"), "ccccc.00");
  EXPECT_EQ(print("/* open"), "ccccccc");
  ColorPrintLine(&doc, nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(print("if \"x\""), "00.sss");
  doc.language = 2;
  EXPECT_EQ(print("IF ; x"), "00.ccc");
}

}  // namespace
