// Tests of the pattern matcher: compiling (results, flags, star collapsing,
// capacity), matching every construct over Shift-JIS text, case folding of
// single-byte letters only, the equivalence table, the escape helpers, and
// two differential checks on random text: against a literal backtracking
// matcher (the star memo must not change a result) and against std::wregex
// on the shared subset.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "editor/search/regexp.h"
#include "editor/search/search.h"
#include "editor/store/hooks.h"
#include "tests/support/testutil.h"

namespace {

struct Found {
  bool hit;
  int start, length;
};

// Compiles `pattern` into PatternCodes and matches it against `text`.
Found find(const std::string &pattern, const std::string &text) {
  int flags, equiv;
  EXPECT_TRUE(CompileFindPattern(pattern.c_str(), &flags, &equiv)) << pattern;
  std::vector<PatternCode> codes(text.size() + 1);
  LineToCodes(codes.data(), (const uint8_t *)text.data(), (int)text.size(),
              SearchOptions.caseSensitive);
  Found f;
  f.hit = MatchLine(codes.data(), &f.start, &f.length);
  return f;
}

class RegexpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SearchOptions = SearchOptionSet();
    SearchOptions.caseSensitive = 1;
  }
  void TearDown() override {
    FreeEquivalenceTable();
    SearchOptions = SearchOptionSet();
  }
};

// Every construct of the language, over single- and double-byte text.
TEST_F(RegexpTest, MatchTable) {
  static const struct {
    const char *id;
    int caseSensitive;
    const char *pattern, *text;
    bool hit;
    int start, length;
  } cases[] = {
      {"literal", 1, "bc", "abcd", true, 1, 2},
      {"case on", 1, "ABC", "abc", false, 0, 0},
      {"case on exact", 1, "ABC", "xABC", true, 1, 3},
      {"case off lower", 0, "ABC", "abc", true, 0, 3},
      {"case off mixed", 0, "ABC", "xaBc", true, 1, 3},
      {"case off pattern", 0, "abc", "ABC", true, 0, 3},
      {"no full-width fold", 0, "ABC", "ＡＢＣ", false, 0, 0},
      {"full-width exact", 0, "ＢＣ", "ＡＢＣ", true, 2, 4},
      {"full-width no fold", 0, "ａ", "Ａ", false, 0, 0},
      {"any one", 1, "a?c", "abc", true, 0, 3},
      {"any double", 1, "a?c", "aＡc", true, 0, 4},
      {"any not half", 1, "a??c", "aＡc", false, 0, 0},
      {"star longest", 1, "a*c", "abcbc", true, 0, 5},
      {"star empty", 1, "a*b", "ab", true, 0, 2},
      {"star end", 1, "b*", "abcd", true, 1, 3},
      {"star leading", 1, "*c", "abcbc", true, 0, 5},
      {"stars", 1, "a*b*c", "xaxbxcxbxc", true, 1, 9},
      {"star double", 1, "Ａ*Ｃ", "ＡＢＣＣ", true, 0, 8},
      {"dollar empty line", 1, "$", "", true, 0, 0},
      {"dollar end", 1, "$", "abc", true, 3, 0},
      {"dollar after", 1, "c$", "abcc", true, 3, 1},
      {"dollar not end", 1, "b$", "abc", false, 0, 0},
      {"dollar literal", 1, "a$b", "xa$b", true, 1, 3},
      {"caret alone", 1, "^", "abc", true, 0, 0},
      {"caret alone empty", 1, "^", "", true, 0, 0},
      {"caret dollar empty", 1, "^$", "", true, 0, 0},
      {"caret dollar text", 1, "^$", "a", false, 0, 0},
      {"caret anchors", 1, "^b", "ab", false, 0, 0},
      {"caret start", 1, "^ab", "abab", true, 0, 2},
      {"caret literal", 1, "a^b", "a^b", true, 0, 3},
      {"star on empty", 1, "*", "", false, 0, 0},
      {"escaped star", 1, "a\\*c", "abc a*c", true, 4, 3},
      {"escaped question", 1, "\\?", "a?", true, 1, 1},
      {"escaped dollar", 1, "\\$", "$a", true, 0, 1},
      {"escaped caret", 1, "\\^a", "x^a", true, 1, 2},
      {"escaped backslash", 1, "\\\\", "a\\b", true, 1, 1},
      {"tab", 1, "a\\tb", "a\tb", true, 0, 3},
      {"newline anchors", 1, "c\\n", "abc", true, 2, 1},
      {"hex", 1, "\\x41", "xA", true, 1, 1},
      {"hex folds", 0, "\\x41", "a", true, 0, 1},
      {"hex case on", 1, "\\x41", "a", false, 0, 0},
      {"hex lead stored", 1, "\\x81", "a\xFF\x81", true, 1, 2},
      {"hex lead not pair", 1, "\\x81", "\x81\x40", false, 0, 0},
      {"hex 0x80 stored", 1, "\\x80", "\xFF\x80", true, 0, 2},
      {"trail 0x5C plain", 1, "表", "表示", true, 0, 2},
      {"trail 0x5C no backslash", 1, "\\\\", "表示", false, 0, 0},
      {"trail 0x5E no caret", 1, "\\^", "\x81\x5E", false, 0, 0},
      {"trail is no char", 1, "`", "Ａ", false, 0, 0},       // 0x82 0x60
      {"trail 0x5C star", 1, "ソ*", "ソ\\", true, 0, 3},    // 0x83 0x5C
  };
  for (const auto &c : cases) {
    SearchOptions.caseSensitive = c.caseSensitive;
    Found f = find(c.pattern, c.text);
    EXPECT_EQ(f.hit, c.hit) << c.id;
    if (f.hit && c.hit) {
      EXPECT_EQ(f.start, c.start) << c.id;
      EXPECT_EQ(f.length, c.length) << c.id;
    }
  }
}

// A NUL byte in a line is the code 0xFD00, and \x00 in a pattern finds it.
TEST_F(RegexpTest, NulByte) {
  std::string text("a\0b", 3);
  ASSERT_TRUE(CompileFindPattern("a\\x00b", nullptr, nullptr));
  std::vector<PatternCode> codes(4);
  LineToCodes(codes.data(), (const uint8_t *)text.data(), 3, 1);
  EXPECT_EQ(codes[1], PC_NUL);
  int s, n;
  ASSERT_TRUE(MatchLine(codes.data(), &s, &n));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(n, 3);
}

// Results, flags and the codes written.
TEST_F(RegexpTest, CompileResults) {
  static const struct {
    const char *id, *pattern;
    int rc, flags, codes;
  } cases[] = {
      {"empty", "", COMPILE_SYNTAX, 0, 0},
      {"newline first", "\nabc", COMPILE_SYNTAX, 0, 0},
      {"stops at newline", "ab\ncd", COMPILE_OK, 0, 2},
      {"anchors", "^a$", COMPILE_OK, PF_START | PF_DOLLAR, 3},
      {"literal dollar", "a$b", COMPILE_OK, PF_DOLLAR, 3},
      {"dollar before newline", "a$\nb", COMPILE_OK, PF_DOLLAR, 2},
      {"star and any", "a*?", COMPILE_OK, PF_STAR | PF_ANY, 4},
      {"stars collapse", "***", COMPILE_OK, PF_STAR, 2},
      {"five stars", "*a*b*c*d*e", COMPILE_OK, PF_STAR, 15},
      {"six stars", "*a*b*c*d*e*", COMPILE_SYNTAX, PF_STAR, 0},
      {"six collapsed", "**a*b*c*d*e**", COMPILE_SYNTAX, PF_STAR, 0},
      {"double-byte", "ＡＢ", COMPILE_OK, 0, 2},
      {"escape n", "a\\n", COMPILE_OK, PF_DOLLAR, 2},
      {"two newlines", "a\\n\\n", COMPILE_OK, PF_DOLLAR, 3},
      {"short hex", "\\x4", COMPILE_SYNTAX, 0, 0},
      {"short hex end", "\\x4g", COMPILE_SYNTAX, 0, 0},
      {"unknown escape", "\\q", COMPILE_SYNTAX, 0, 0},
      {"trailing backslash", "abc\\", COMPILE_SYNTAX, 0, 0},
  };
  for (const auto &c : cases) {
    PatternCode codes[PATTERN_CODES];
    int flags = -1, equiv = -1;
    EXPECT_EQ(CompilePattern(c.pattern, codes, PATTERN_CODES, &flags, &equiv), c.rc) << c.id;
    EXPECT_EQ(flags, c.flags) << c.id;
    EXPECT_EQ(equiv, 0) << c.id;
    if (c.rc == COMPILE_OK) {
      int n = 0;
      while (codes[n]) n++;
      EXPECT_EQ(n, c.codes) << c.id;
    }
  }
  PatternCode codes[8];
  EXPECT_EQ(CompilePattern("a", nullptr, 8, nullptr, nullptr), COMPILE_NO_BUFFER);
  // "\n\n": the second newline stays code 10, which no stored line holds
  ASSERT_EQ(CompilePattern("a\\n\\n", codes, 8, nullptr, nullptr), COMPILE_OK);
  EXPECT_EQ(codes[1], PC_END);
  EXPECT_EQ(codes[2], '\n');
  ASSERT_EQ(CompilePattern("*", codes, 8, nullptr, nullptr), COMPILE_OK);
  EXPECT_EQ(codes[0], PC_STAR);
  EXPECT_EQ(codes[1], PC_ANY);
  EXPECT_EQ(codes[2], 0);
}

// 255 codes and the terminator fit; one more does not; a star needs two.
TEST_F(RegexpTest, CompileCapacity) {
  PatternCode codes[PATTERN_CODES];
  std::string p(255, 'a');
  EXPECT_EQ(CompilePattern(p.c_str(), codes, PATTERN_CODES, nullptr, nullptr), COMPILE_OK);
  EXPECT_EQ(codes[255], 0);
  p += 'a';
  EXPECT_EQ(CompilePattern(p.c_str(), codes, PATTERN_CODES, nullptr, nullptr), COMPILE_TOO_LONG);
  p = std::string(254, 'a') + "*";
  EXPECT_EQ(CompilePattern(p.c_str(), codes, PATTERN_CODES, nullptr, nullptr), COMPILE_TOO_LONG);
  p = std::string(253, 'a') + "**";  // the second star writes nothing
  EXPECT_EQ(CompilePattern(p.c_str(), codes, PATTERN_CODES, nullptr, nullptr), COMPILE_OK);
  // 127 double-byte characters are 127 codes
  p.clear();
  for (int i = 0; i < 127; i++) p += "Ａ";
  EXPECT_EQ(CompilePattern(p.c_str(), codes, PATTERN_CODES, nullptr, nullptr), COMPILE_OK);
  EXPECT_EQ(CompilePattern(p.c_str(), codes, 127, nullptr, nullptr), COMPILE_TOO_LONG);
}

TEST_F(RegexpTest, FirstAndLastCodes) {
  ASSERT_TRUE(CompileFindPattern("cat", nullptr, nullptr));
  EXPECT_EQ(FirstPatternCode(), 'c');
  EXPECT_EQ(LastPatternCode(), 't');
  ASSERT_TRUE(CompileFindPattern("^Ａ*", nullptr, nullptr));
  EXPECT_EQ(FirstPatternCode(), 255);
  EXPECT_EQ(LastPatternCode(), 255);
  PatternCodes[0] = 0;
  EXPECT_EQ(LastPatternCode(), 0);
}

// The literal is the whole pattern only without anchors, ? and *, and
// while every code names its bytes (no equivalence, no escaped lone byte).
TEST_F(RegexpTest, LiteralAsTheWholePattern) {
  std::string table = TestTempDir("regexp_whole") + "/BVFIND1.TXT";
  WriteWholeFile(table, "アァ\r\n");
  ASSERT_EQ(LoadEquivalenceTable(table.c_str()), 1);
  static const struct {
    const char *pattern;
    int caseSensitive, equivalence, whole;
  } cases[] = {
      {"abc", 1, 0, 1},   {"abc", 0, 0, 1},  {"表示", 1, 0, 1},  {"\\*\\?", 1, 0, 1},
      {"a?c", 1, 0, 0},   {"a*c", 1, 0, 0},  {"^abc", 1, 0, 0},  {"abc$", 1, 0, 0},
      {"ア", 1, 1, 0},    {"xア", 1, 1, 0},   {"ア", 1, 0, 1},    {"a\\x80", 1, 0, 0},
  };
  for (const auto &c : cases) {
    SearchOptions.caseSensitive = c.caseSensitive;
    SearchOptions.equivalence = c.equivalence;
    ASSERT_TRUE(CompileFindPattern(c.pattern, nullptr, nullptr)) << c.pattern;
    LiteralPrepare(c.caseSensitive);
    EXPECT_EQ(LiteralIsPattern(), c.whole) << c.pattern << " equivalence " << c.equivalence;
  }
}

// A lead byte at the very end of a pattern or a converted run stands alone;
// nothing past the end is read (the sanitizers watch the exact buffers).
TEST_F(RegexpTest, LeadByteAtTheEnd) {
  std::vector<char> pattern = {'a', '\x82', 0};
  ASSERT_TRUE(CompileFindPattern(pattern.data(), nullptr, nullptr));
  EXPECT_EQ(PatternCodes[1], 0x82);
  EXPECT_EQ(PatternCodes[2], 0);
  std::vector<uint8_t> text = {'a', 0x82};
  std::vector<PatternCode> line(3);
  LineToCodes(line.data(), text.data(), 2, 1);
  EXPECT_EQ(line[1], 0x82);
  int s, n;
  ASSERT_TRUE(MatchLine(line.data(), &s, &n));
  EXPECT_EQ(n, 2);
}

// The escape reader alone: the bytes taken and the codes.
TEST_F(RegexpTest, ReadPatternChar) {
  static const struct {
    const char *id, *text;
    int code, used;
  } cases[] = {
      {"plain", "a", 'a', 1},
      {"double", "表", 0x955C, 2},
      {"tab", "\\t", 9, 2},
      {"hex lower", "\\x4a", 'J', 4},
      {"hex lead", "\\x81", PC_ESCAPED + 0x81, 4},
      {"hex FD", "\\xFD", PC_ESCAPED + 0xFD, 4},
      {"hex A0", "\\xA0", 0xA0, 4},
      {"bad", "\\q", PC_BAD_ESCAPE, 0},
      {"bad end", "\\", PC_BAD_ESCAPE, 0},
  };
  for (const auto &c : cases) {
    const char *p = c.text;
    EXPECT_EQ(ReadPatternChar(&p), c.code) << c.id;
    EXPECT_EQ(p - c.text, c.used) << c.id;
  }
}

TEST_F(RegexpTest, EscapeAndUnescape) {
  char t[64] = "a*b\\tc";
  EscapeFindText(t, sizeof t);
  EXPECT_STREQ(t, "a\\*b\\tc");
  std::strcpy(t, "^x$?\\y");
  EscapeFindText(t, sizeof t);
  EXPECT_STREQ(t, "\\^x\\$\\?\\\\y");
  std::strcpy(t, "表*");  // the trail byte 0x5C is no backslash
  EscapeFindText(t, sizeof t);
  EXPECT_STREQ(t, "表\\*");
  std::strcpy(t, "a*b");  // "a\*b" is 4 bytes long: not below 4
  EscapeFindText(t, 4);
  EXPECT_STREQ(t, "a*b");
  EscapeFindText(t, 5);
  EXPECT_STREQ(t, "a\\*b");

  char out[32];
  EXPECT_EQ(UnescapeText("a\\x82\\xA0", out), 4);
  EXPECT_EQ(std::string(out, 4), "a\xFF\x82\xA0");
  EXPECT_EQ(UnescapeText("x\\q", out), -1);
  EXPECT_EQ(UnescapeText("$^?*\\t", out), 5);  // plain characters here
  EXPECT_EQ(std::string(out, 5), "$^?*\t");
  SearchOptions.caseSensitive = 0;  // never folds
  EXPECT_EQ(UnescapeText("ab\\x61", out), 3);
  EXPECT_EQ(std::string(out, 3), "aba");
}

// Indices of the two lead-byte ranges; the map only with the option and a table.
TEST_F(RegexpTest, Equivalence) {
  EXPECT_EQ(EquivalenceIndex(0x41), 0x41);
  EXPECT_EQ(EquivalenceIndex(0x8140), 0);
  EXPECT_EQ(EquivalenceIndex(0x9FFC), 30 * 189 + 188);
  EXPECT_EQ(EquivalenceIndex(0xE040), 31 * 189);
  EXPECT_EQ(EquivalenceIndex(0xFCFC), 11339);

  std::string dir = TestTempDir("regexp_equiv");
  std::string path = dir + "/BVFIND1.TXT";
  // ア (0x8341) first: it stands for ァ (0x8340) too.  A comment line, a
  // group cut by a blank, and a character listed twice (the last group wins).
  WriteWholeFile(path,
                 "; comment アァ\r\n"
                 "アァ\r\n"
                 "カヵ ガ\r\n"
                 "\r\n"
                 "キヵ\r\n");
  ASSERT_EQ(LoadEquivalenceTable(path.c_str()), 1);
  ASSERT_NE(EquivalenceTable, nullptr);
  EXPECT_EQ(EquivalenceTable[EquivalenceIndex(0x8340)], 0x8341);  // ァ
  EXPECT_EQ(EquivalenceTable[EquivalenceIndex(0x8341)], 0x8341);  // ア
  EXPECT_EQ(EquivalenceTable[EquivalenceIndex(0x834B)], 0);       // ガ after the blank
  EXPECT_EQ(EquivalenceTable[EquivalenceIndex(0x8395)], 0x834C);  // ヵ: キ's group came last

  int flags, equiv;
  SearchOptions.equivalence = 0;
  ASSERT_TRUE(CompileFindPattern("ァ", &flags, &equiv));
  EXPECT_EQ(equiv, 0);
  EXPECT_FALSE(find("ァ", "ア").hit);
  EXPECT_TRUE(find("ァ", "ァ").hit);

  SearchOptions.equivalence = 1;
  ASSERT_TRUE(CompileFindPattern("xァ", &flags, &equiv));
  EXPECT_EQ(equiv, 1);
  EXPECT_TRUE(find("ァ", "ア").hit);
  EXPECT_TRUE(find("ァ", "ァ").hit);
  EXPECT_TRUE(find("ア", "ァ").hit);
  EXPECT_FALSE(find("ァ", "カ").hit);
  // the next compilation without such a character clears the mark
  ASSERT_TRUE(CompileFindPattern("abc", &flags, &equiv));
  EXPECT_EQ(equiv, 0);
  int mapped = 1;
  EXPECT_EQ(MapEquivalent(0xFF81, &mapped), 0xFF81);  // an escaped lone byte
  EXPECT_EQ(mapped, 0);

  // without the file the table is absent and the option goes off with it
  EXPECT_EQ(LoadEquivalenceTable((dir + "/none.txt").c_str()), 0);
  EXPECT_EQ(EquivalenceTable, nullptr);
  EXPECT_EQ(SearchOptions.equivalence, 0);
}

// ---- differential checks ------------------------------------------------------------

// The matcher exactly as the rules say it: plain backtracking, no memo.
int refMatchAt(const PatternCode *pat, const PatternCode *text, int pi, int tp, int textEnd) {
  for (;; pi++) {
    PatternCode p = pat[pi];
    if (p == 0) return tp;
    if (p == PC_STAR) {
      if (pat[pi + 2] == 0) return textEnd;
      for (int k = textEnd; k >= tp; k--) {
        int e = refMatchAt(pat, text, pi + 2, k, textEnd);
        if (e >= 0) return e;
      }
      return -1;
    }
    PatternCode t = text[tp];
    if (p == PC_END) {
      if (t != 0 && t != '\n') return -1;
    } else if (p == PC_ANY) {
      if (t == 0) return -1;
      tp++;
    } else if (p == PC_START) {
      if (tp != 0) return -1;
    } else {
      if (t != p) return -1;
      tp++;
    }
  }
}

// Code positions of the reference match, or false.
bool refMatch(const PatternCode *pat, const PatternCode *text, int *start, int *end) {
  int n = 0;
  while (text[n]) n++;
  if (n == 0) {
    *start = *end = 0;
    return pat[0] == PC_END || (pat[0] == PC_START && (pat[1] == 0 || pat[1] == PC_END));
  }
  for (int tp = 0; tp <= n; tp++) {
    int e = refMatchAt(pat, text, 0, tp, n);
    if (e >= 0) {
      *start = tp;
      *end = e;
      return true;
    }
  }
  return false;
}

int bytesOf(const std::vector<PatternCode> &codes, int from, int to) {
  int b = 0;
  for (int i = from; i < to; i++) b += codes[i] < 256 || codes[i] == PC_NUL ? 1 : 2;
  return b;
}

// Pieces of random text: single bytes, double-byte characters (trail bytes
// 0x5C and 0x40 among them) and a stored lone lead byte.
const char *const textPieces[] = {"a", "b", "c", "A", "ア", "ァ", "表", "\xFF\x81", " "};
const char *const patternPieces[] = {"a", "b", "A", "ア", "表", "\\x81", "?", "*", " "};

std::string randomText(std::mt19937 &rng, int maxPieces, const char *const *pieces, int count) {
  std::string s;
  int n = (int)(rng() % (unsigned)(maxPieces + 1));
  for (int i = 0; i < n; i++) s += pieces[rng() % (unsigned)count];
  return s;
}

// The memo of stars and the prefix skip give the same matches as plain
// backtracking, case folding on and off.
TEST_F(RegexpTest, AgreesWithBacktracking) {
  std::mt19937 rng(1234);
  int hits = 0;
  for (int round = 0; round < 20000; round++) {
    SearchOptions.caseSensitive = (int)(rng() % 2);
    std::string text = randomText(rng, 14, textPieces, 9);
    std::string pattern = randomText(rng, 7, patternPieces, 9);
    if (rng() % 4 == 0) pattern = "^" + pattern;
    if (rng() % 4 == 0) pattern += "$";
    PatternCode pat[PATTERN_CODES];
    if (CompilePattern(pattern.c_str(), pat, PATTERN_CODES, nullptr, nullptr) != COMPILE_OK)
      continue;
    std::memcpy(PatternCodes, pat, sizeof pat);
    std::vector<PatternCode> codes(text.size() + 1);
    LineToCodes(codes.data(), (const uint8_t *)text.data(), (int)text.size(),
                SearchOptions.caseSensitive);
    int rs = 0, re = 0, s = -1, n = -1;
    bool want = refMatch(pat, codes.data(), &rs, &re);
    bool got = MatchLine(codes.data(), &s, &n);
    ASSERT_EQ(got, want) << "pattern [" << pattern << "] text [" << text << "]";
    // the pre-check never drops a line that matches
    if (want) {
      ASSERT_TRUE(LineMayMatch((const uint8_t *)text.data(), (int)text.size(),
                               SearchOptions.caseSensitive))
          << pattern << " / " << text;
    }
    if (want) {
      hits++;
      ASSERT_EQ(s, bytesOf(codes, 0, rs)) << pattern << " / " << text;
      ASSERT_EQ(n, bytesOf(codes, rs, re)) << pattern << " / " << text;
    }
  }
  EXPECT_GT(hits, 2000);
}

// The literal filter finds the first place where a literal's bytes stand,
// at every alignment and length around its 16-byte steps: single bytes fold
// with Case off, double-byte characters never (ア 83 41 is not ャ 83 61),
// and a trail byte may start a hit (the scan checks the boundary later).
TEST_F(RegexpTest, LiteralFindAgreesWithPlainSearch) {
  static const char *const pieces[] = {"a", "A", "b", "x", "ア", "ャ", "表", "\\", "@", "の"};
  std::mt19937 rng(4242);
  int hits = 0;
  for (int round = 0; round < 4000; round++) {
    SearchOptions.caseSensitive = (int)(rng() % 2);
    std::string text = randomText(rng, 50, pieces, 10), pattern, bytes;
    std::vector<int> folds;  // per literal byte: 1 when it may be either case
    int n = 1 + (int)(rng() % 3);
    for (int k = 0; k < n; k++) {
      std::string p = pieces[rng() % 10];
      pattern += p == "\\" ? "\\\\" : p;
      for (char c : p) {
        bytes += c;
        folds.push_back(p.size() == 1 && !SearchOptions.caseSensitive);
      }
    }
    ASSERT_TRUE(CompileFindPattern(pattern.c_str(), nullptr, nullptr)) << pattern;
    ASSERT_EQ(LiteralPrepare(SearchOptions.caseSensitive), (int)bytes.size()) << pattern;
    const uint8_t *t = (const uint8_t *)text.data();
    int len = (int)text.size();
    for (int from = 0; from <= 3 && from <= len; from++) {
      int want = -1;
      for (int i = from; want < 0 && i + (int)bytes.size() <= len; i++) {
        bool ok = true;
        for (size_t j = 0; ok && j < bytes.size(); j++) {
          int a = (unsigned char)text[i + j], b = (unsigned char)bytes[j];
          ok = folds[j] ? FoldByte(a) == FoldByte(b) : a == b;
        }
        if (ok) want = i;
      }
      const uint8_t *got = LiteralFind(t + from, t + len);
      ASSERT_EQ(got ? (int)(got - t) : -1, want) << pattern << " / " << text << " from " << from;
      hits += want >= 0;
    }
  }
  EXPECT_GT(hits, 1000);
}

// Where the two languages mean the same (literals, ? * ^ $ on non-empty
// lines without line feeds), the leftmost match with greedy stars equals
// ECMAScript's, over the codes as wide characters.
TEST_F(RegexpTest, AgreesWithStdRegex) {
  std::mt19937 rng(99);
  int compared = 0;
  for (int round = 0; round < 3000; round++) {
    std::string text = randomText(rng, 12, textPieces, 9);
    if (text.empty()) continue;  // "*" on an empty line finds nothing here
    std::string pattern = randomText(rng, 6, patternPieces, 9);
    if (rng() % 4 == 0) pattern = "^" + pattern;
    if (rng() % 4 == 0) pattern += "$";
    if (!CompileFindPattern(pattern.c_str(), nullptr, nullptr)) continue;
    std::wstring re;
    for (int i = 0; PatternCodes[i]; i++) {
      PatternCode c = PatternCodes[i];
      if (c == PC_START) re += L"^";
      else if (c == PC_END) re += L"$";
      else if (c == PC_ANY) re += L"[\\s\\S]";
      else if (c == PC_STAR) { re += L"[\\s\\S]*"; i++; }
      else {
        wchar_t u[8];
        std::swprintf(u, 8, L"\\u%04X", (unsigned)c);
        re += u;
      }
    }
    std::vector<PatternCode> codes(text.size() + 1);
    LineToCodes(codes.data(), (const uint8_t *)text.data(), (int)text.size(), 1);
    std::wstring wide;
    for (int i = 0; codes[i]; i++) wide += (wchar_t)codes[i];
    std::wsmatch m;
    bool want = std::regex_search(wide, m, std::wregex(re));
    int s, n;
    bool got = MatchLine(codes.data(), &s, &n);
    ASSERT_EQ(got, want) << pattern << " / " << text;
    if (want) {
      int ms = (int)m.position(0), me = ms + (int)m.length(0);
      ASSERT_EQ(s, bytesOf(codes, 0, ms)) << pattern << " / " << text;
      ASSERT_EQ(n, bytesOf(codes, ms, me)) << pattern << " / " << text;
    }
    compared++;
  }
  EXPECT_GT(compared, 1000);
}

// Five stars against a long line that almost matches: the memo keeps this
// to a few passes over the line.
TEST_F(RegexpTest, FiveStarsOnALongLine) {
  std::string text(4000, 'a');
  text += 'b';
  ASSERT_TRUE(CompileFindPattern("*a*a*a*a*ac", nullptr, nullptr));
  std::vector<PatternCode> codes(text.size() + 1);
  LineToCodes(codes.data(), (const uint8_t *)text.data(), (int)text.size(), 1);
  int s, n;
  EXPECT_FALSE(MatchLine(codes.data(), &s, &n));
  ASSERT_TRUE(CompileFindPattern("a*a*a*a*a*b", nullptr, nullptr));
  ASSERT_TRUE(MatchLine(codes.data(), &s, &n));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(n, 4001);
}

}  // namespace
