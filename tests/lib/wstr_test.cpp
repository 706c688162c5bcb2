// Tests of the Shift-JIS string routines and the JIS conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "lib/wjis.h"
#include "lib/wstr.h"

namespace {

// Restores the character-class table after a test switched double-byte
// handling off, so the other tests see the table the program starts with.
class WstrTest : public ::testing::Test {
 protected:
  void SetUp() override { memcpy(saved_, SjisCharClass, sizeof saved_); }
  void TearDown() override { memcpy(SjisCharClass, saved_, sizeof saved_); }
  unsigned char saved_[256];
};

// The table against the ranges of code page 932, byte by byte.
TEST_F(WstrTest, CharClassTableMatchesRanges) {
  for (int b = 0; b < 256; b++) {
    int want = 0;
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) want |= CC_LEAD;
    if ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC)) want |= CC_TRAIL;
    if (b >= 0xA6 && b <= 0xDF) want |= CC_KANA;
    if (b >= 0xA1 && b <= 0xA5) want |= CC_KANA_PUNCT;
    EXPECT_EQ(SjisCharClass[b], want) << "byte 0x" << std::hex << b;
  }
}

// Searches for a byte: trail bytes never match, lone lead bytes at the end
// do not swallow the terminator.
TEST_F(WstrTest, StrChrAndStrRChr) {
  static const struct {
    const char *id;
    const char *s;
    int c;
    int first, last;  // index of the hit, -1 none
  } cases[] = {
      {"trail 0x5C", "\x95\x5c", 0x5C, -1, -1},
      {"around kanji", "a\\\x95\x5c\\b", 0x5C, 1, 4},
      {"plain ascii", "a/b/c", '/', 1, 3},
      {"none", "abc", '/', -1, -1},
      {"empty", "", '/', -1, -1},
      {"trail equals c", "\x82\x61" "a", 'a', 2, 2},
      {"lead as c", "\x82\x82\x40", 0x82, 0, 0},  // the second 0x82 is a trail
      {"lone lead at end", "a\x82", 0x82, 1, 1},
      {"terminator", "ab", 0, 2, 2},
  };
  for (const auto &k : cases) {
    const char *f = SjisStrChr(k.s, k.c);
    const char *l = SjisStrRChr(k.s, k.c);
    EXPECT_EQ(f ? f - k.s : -1, k.first) << k.id;
    EXPECT_EQ(l ? l - k.s : -1, k.last) << k.id;
  }
}

TEST_F(WstrTest, CaseFolding) {
  static const struct {
    const char *id, *s, *upper, *lower;
  } cases[] = {
      {"ascii", "aBz09", "ABZ09", "abz09"},
      {"trail letter kept", "a\x82\x61" "b", "A\x82\x61" "B", "a\x82\x61" "b"},
      {"trail 'A' kept", "\x83\x41" "A", "\x83\x41" "A", "\x83\x41" "a"},
      {"kana kept", "\xb1x", "\xb1X", "\xb1x"},
      {"lone lead at end", "q\x82", "Q\x82", "q\x82"},
      {"empty", "", "", ""},
  };
  for (const auto &k : cases) {
    char buf[32];
    strcpy(buf, k.s);
    EXPECT_EQ(SjisStrUpr(buf), buf);
    EXPECT_STREQ(buf, k.upper) << k.id;
    strcpy(buf, k.s);
    EXPECT_EQ(SjisStrLwr(buf), buf);
    EXPECT_STREQ(buf, k.lower) << k.id;
  }
}

TEST_F(WstrTest, LastCharAndSetLastChar) {
  EXPECT_EQ(LastChar(""), 0);
  EXPECT_EQ(LastChar("ab/"), '/');
  EXPECT_EQ(LastChar("\x82\xa0"), 0xA0);  // a byte, not a character

  char empty[4] = {0, 'x', 'y', 0};
  EXPECT_EQ(SetLastChar(empty, 'z'), -1);
  EXPECT_EQ(memcmp(empty, "\0xy", 4), 0);

  char path[8] = "dir/";
  EXPECT_EQ(SetLastChar(path, 0), 3);
  EXPECT_STREQ(path, "dir");
  EXPECT_EQ(SetLastChar(path, '\\'), 2);
  EXPECT_STREQ(path, "di\\");
}

TEST_F(WstrTest, Truncate) {
  static const struct {
    const char *id, *s;
    int n;
    const char *want;
  } cases[] = {
      {"kanji fits", "a\x82\xa0", 3, "a\x82\xa0"},
      {"lead at n-1", "ab\x82\xa0", 3, "ab"},
      {"cut ascii", "abcdef", 4, "abcd"},
      {"cut after kanji", "\x82\xa0\x82\xa2x", 4, "\x82\xa0\x82\xa2"},
      {"shorter than n", "ab", 10, "ab"},
      {"n is 0", "abc", 0, ""},
      {"lone lead at n-1", "ab\x82", 3, "ab"},
      {"lone lead before n-1", "a\x82", 5, "a\x82"},
      {"trail 0x5C at n-1", "\x95\x5c\\", 2, "\x95\x5c"},
  };
  for (const auto &k : cases) {
    char buf[32];
    strcpy(buf, k.s);
    EXPECT_EQ(SjisTruncate(buf, k.n), buf);
    EXPECT_STREQ(buf, k.want) << k.id;
  }
}

TEST_F(WstrTest, Prepend) {
  char buf[32] = "name.txt";
  EXPECT_EQ(StrPrepend(buf, "dir\\"), buf);
  EXPECT_STREQ(buf, "dir\\name.txt");
  EXPECT_STREQ(StrPrepend(buf, ""), "dir\\name.txt");
  char empty[8] = "";
  EXPECT_STREQ(StrPrepend(empty, "\x82\xa0"), "\x82\xa0");
}

TEST_F(WstrTest, BoundaryNamedCases) {
  static const struct {
    const char *id, *s;
    int n, want;
  } cases[] = {
      {"n 0", "a\x82\xa0", 0, 1},
      {"lead at 0, n 1", "\x82\xa0", 1, 2},
      {"ascii at 0, n 1", "a", 1, 1},
      {"lead at 1", "a\x82\xa0", 2, 2},
      {"trail at 2", "a\x82\xa0", 3, 1},
      {"trail 0x5C", "\x95\x5c", 2, 1},
      {"trail looks like lead", "\x82\x82\x82\xa0", 2, 1},
      {"lead after lead-valued trail", "\x82\x82\x82\xa0", 3, 2},
      {"lone lead at end", "a\x82", 2, 2},
      {"at terminator", "a\x82\xa0", 4, 1},
  };
  for (const auto &k : cases) EXPECT_EQ(SjisBoundary(k.s, k.n), k.want) << k.id;
}

// The plain definition: walk character starts from the beginning; 2 when
// byte n - 1 is a character start holding a lead byte.
int ReferenceBoundary(const std::string &s, int n) {
  if (n == 0) return 1;
  int p = 0;
  while (p < n - 1) p += IsSjisLead((unsigned char)s[p]) ? 2 : 1;
  if (p != n - 1 || p >= (int)s.size()) return 1;
  return IsSjisLead((unsigned char)s[p]) ? 2 : 1;
}

// Random byte strings rich in lead bytes and high trail bytes, so that the
// fast path's shortcuts (n - 1, n - 2, n / 2) meet every mix of bytes.
void CheckBoundaryAgainstWalk(uint32_t series) {
  std::mt19937 rng(series);
  for (int iter = 0; iter < 4000; iter++) {
    int len = (int)(rng() % (iter % 10 == 0 ? 300 : 24));
    std::string s;
    for (int i = 0; i < len; i++) {
      uint32_t r = rng() % 10;
      int b = r < 4 ? 0x81 + (int)(rng() % 0x1F)    // lead 0x81-0x9F
              : r < 7 ? 0x81 + (int)(rng() % 0x7F)  // any byte above 0x80
                      : 0x01 + (int)(rng() % 0x80);  // 0x01-0x80
      s.push_back((char)b);
    }
    for (int n = 0; n <= len + 1; n++) {
      ASSERT_EQ(SjisBoundary(s.c_str(), n), ReferenceBoundary(s, n))
          << "series " << series << " iter " << iter << " n " << n;
    }
  }
}

TEST_F(WstrTest, BoundaryFastPathAgreesWithWalk) { CheckBoundaryAgainstWalk(1); }

// With -E every byte is a character: kanji become two single bytes.
TEST_F(WstrTest, DoubleByteOff) {
  SjisDoubleByteOff();
  for (int b = 0; b < 256; b++) EXPECT_EQ(SjisCharClass[b] & 0x0F, 0) << b;

  const char *kanji = "\x95\x5c";
  EXPECT_EQ(SjisStrChr(kanji, 0x5C), kanji + 1);
  const char *s = "a\\\x95\x5c";
  EXPECT_EQ(SjisStrRChr(s, 0x5C), s + 3);
  EXPECT_EQ(SjisBoundary("a\x82\xa0", 2), 1);
  char buf[8] = "ab\x82\xa0";
  EXPECT_STREQ(SjisTruncate(buf, 3), "ab\x82");
  char up[8] = "\x82\x61" "a";
  EXPECT_STREQ(SjisStrUpr(up), "\x82\x41" "A");
  CheckBoundaryAgainstWalk(2);
}

TEST_F(WstrTest, NumberWithCommas) {
  static const struct {
    long v;
    const char *want;
  } cases[] = {
      {0, "0"},           {7, "7"},
      {999, "999"},       {1000, "1,000"},
      {12345, "12,345"},  {100000, "100,000"},
      {999999, "999,999"}, {1000000, "1,000,000"},
      {2147483647L, "2,147,483,647"},
      {-100, "-100"},     {-1000, "-1,000"},  // the sign is not a digit
  };
  for (const auto &k : cases) EXPECT_STREQ(NumberWithCommas(k.v), k.want) << k.v;
}

TEST_F(WstrTest, JisConversionNamedValues) {
  EXPECT_EQ(JisToSjis(0x30, 0x21), 0x889F);
  EXPECT_EQ(JisToSjis(0x24, 0x22), 0x82A0);
  EXPECT_EQ(JisToSjis(0x21, 0x21), 0x8140);
  EXPECT_EQ(JisToSjis(0x21, 0x60), 0x8180);  // skips trail 0x7F
  EXPECT_EQ(JisToSjis(0x5F, 0x21), 0xE040);  // lead skips 0xA0-0xDF
  EXPECT_EQ(JisToSjis(0x7E, 0x7E), 0xEFFC);
  EXPECT_EQ(SjisToJis(0x88, 0x9F), 0x3021);
  EXPECT_EQ(SjisToJis(0xE0, 0x40), 0x5F21);
  EXPECT_EQ(SjisToJis(0x81, 0x80), 0x2160);
  EXPECT_EQ(SjisToJis(0xEF, 0xFC), 0x7E7E);
}

// Every row and cell maps to a valid lead/trail pair and back.
TEST_F(WstrTest, JisRoundTripOverWholeGrid) {
  int checked = 0;
  for (int row = 0x21; row <= 0x7E; row++) {
    for (int cell = 0x21; cell <= 0x7E; cell++) {
      uint16_t sj = JisToSjis(row, cell);
      int lead = sj >> 8, trail = sj & 0xFF;
      ASSERT_TRUE(IsSjisLead((unsigned char)lead)) << row << "," << cell;
      ASSERT_TRUE(IsSjisTrail((unsigned char)trail)) << row << "," << cell;
      ASSERT_EQ(SjisToJis(lead, trail), (row << 8) | cell) << row << "," << cell;
      checked++;
    }
  }
  EXPECT_EQ(checked, 94 * 94);
}

bool SameClock(const LocalDate &d, const LocalTime &t, time_t when) {
  struct tm *lt = localtime(&when);
  return d.day == lt->tm_mday && d.month == lt->tm_mon + 1 &&
         d.year == (uint32_t)(lt->tm_year + 1900) && d.dayOfWeek == lt->tm_wday &&
         t.hour == lt->tm_hour && t.minute == lt->tm_min && t.second == lt->tm_sec;
}

// The records show the local clock of the moment of the call.
TEST_F(WstrTest, LocalDateTime) {
  LocalDate d;
  LocalTime t;
  memset(&d, 0xEE, sizeof d);
  memset(&t, 0xEE, sizeof t);
  time_t before = time(nullptr);
  GetLocalDateTime(&d, &t);
  time_t after = time(nullptr);
  // time() may read a coarser clock than the one the routine reads, so the
  // routine's second can be one past `after`.
  bool match = false;
  for (time_t w = before; w <= after + 1; w++) match = match || SameClock(d, t, w);
  EXPECT_TRUE(match) << (int)d.year << "-" << (int)d.month << "-" << (int)d.day << " "
                     << (int)t.hour << ":" << (int)t.minute << ":" << (int)t.second;
  EXPECT_LT(t.hundredths, 100);
  EXPECT_GE(d.year, 2000u);

  LocalDate d2;
  GetLocalDateTime(&d2, nullptr);  // either record may be left out
  EXPECT_GE(d2.month, 1);
  EXPECT_LE(d2.month, 12);
  LocalTime t2;
  GetLocalDateTime(nullptr, &t2);
  EXPECT_LT(t2.hour, 24);
  GetLocalDateTime(nullptr, nullptr);
}

}  // namespace
