// Tests of the small string routines: histories, truth values, tab escapes,
// quoted words, bounded copies and appending formats, each with the
// double-byte characters that could be split or misread.
#include "editor/store/strutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// 表 is 0x95 0x5C (a backslash trail byte), あ is 0x82 0xA0.
#define HYO "\x95\x5c"
#define A_KANA "\x82\xa0"

// The list holds pointers to caller-owned buffers of 8 bytes, and the entries are read through it,
// since their order in the list changes while the buffers stay put.
TEST(StrUtil, PushHistoryMovesAndReuses) {
  char bufs[3][8] = {"", "", ""};
  char *list[3] = {bufs[0], bufs[1], bufs[2]};
  auto texts = [&] { return std::string(list[0]) + "|" + list[1] + "|" + list[2]; };
  PushHistory(list, 3, 8, "a");
  PushHistory(list, 3, 8, "b");
  PushHistory(list, 3, 8, "c");
  EXPECT_EQ("c|b|a", texts());
  PushHistory(list, 3, 8, "b");  // among the first count - 1: moved up
  EXPECT_EQ("b|c|a", texts());
  PushHistory(list, 3, 8, "a");  // the last one is only reused
  EXPECT_EQ("a|b|c", texts());
  PushHistory(list, 3, 8, "d");
  EXPECT_EQ("d|a|b", texts());
  PushHistory(list, 3, 8, "");  // ignored
  PushHistory(list, 3, 8, "D");  // exact comparison: a new entry
  EXPECT_EQ("D|d|a", texts());
  // Six letters and a two-byte character need 8 bytes plus the terminator, so the whole character
  // goes.
  PushHistory(list, 3, 8, "abcdef" A_KANA);  // cut to 7 bytes: no half kana
  EXPECT_STREQ("abcdef", list[0]);
}

// The word must match in full, in either case. Other text is false whatever the default is; the
// default is returned for an empty text.
TEST(StrUtil, TruthValuesAndNumbers) {
  EXPECT_EQ(1, ParseBool("TRUE", 0));
  EXPECT_EQ(1, ParseBool("true", 0));
  EXPECT_EQ(1, ParseBool("TrUe", 0));
  EXPECT_EQ(0, ParseBool("TRUEX", 1));
  EXPECT_EQ(0, ParseBool("TRU", 1));
  EXPECT_EQ(0, ParseBool("FALSE", 1));
  EXPECT_EQ(7, ParseBool("", 7));
  EXPECT_STREQ("TRUE", BoolText(5));
  EXPECT_STREQ("FALSE", BoolText(0));
  EXPECT_STREQ("4294967295", FormatUnsigned(0xFFFFFFFFu));
}

// The same table drives both directions. A byte 0x5C is doubled only when it is a character of its
// own, not the second half of one.
TEST(StrUtil, TabEscapesRoundTrip) {
  static const struct { const char *id, *plain, *escaped; } cases[] = {
      {"tab and backslash", "a\tb\\c", "a\\tb\\\\c"},
      {"trail 0x5C is no backslash", HYO "\t", HYO "\\t"},
      {"plain", "abc", "abc"},
  };
  for (const auto &c : cases) {
    char out[64];
    EXPECT_STREQ(c.escaped, EscapeTabs(out, sizeof out, c.plain)) << c.id;
    EXPECT_STREQ(c.plain, UnescapeTabs(out, sizeof out, c.escaped)) << c.id;
  }
  char out[64];
  EXPECT_STREQ("\\n\\", UnescapeTabs(out, sizeof out, "\\n\\")) << "other escapes stay";
  // "ab", the two-byte escape and the terminator need 5 bytes. Output stops there, so the "c" that
  // would still fit is not written.
  EXPECT_STREQ("ab", EscapeTabs(out, 4, "ab\tc")) << "an escape that does not fit is left out";
  EXPECT_STREQ("a" A_KANA, EscapeTabs(out, 5, "a" A_KANA HYO)) << "no half character";
}

// Blanks and tabs before the opening quote are skipped, and a doubled quote inside stands for one.
// The cursor moves only past a word that was closed.
TEST(StrUtil, ParseQuotedWords) {
  char text[] = "  \"say \"\"hi\"\"\" rest";
  char *cursor = text;
  char *word = ParseQuoted(&cursor);
  ASSERT_NE(nullptr, word);
  EXPECT_STREQ("say \"hi\"", word);
  EXPECT_STREQ(" rest", cursor) << "the cursor stands on the blank";

  char kanji[] = "\t\"" HYO "\" x";
  cursor = kanji;
  EXPECT_STREQ(HYO, ParseQuoted(&cursor));
  EXPECT_STREQ(" x", cursor);

  char open[] = " \"no end";
  cursor = open;
  EXPECT_STREQ("no end", ParseQuoted(&cursor));
  EXPECT_EQ(open, cursor) << "without a closing quote the cursor stays";

  char bare[] = "  word";
  cursor = bare;
  // Without an opening quote there is no word, which the null result tells apart from an empty
  // one.
  EXPECT_EQ(nullptr, ParseQuoted(&cursor));
}

TEST(StrUtil, BoundedCopies) {
  char out[8];
  // Filled with a letter so that a missing terminator would show up in the comparisons.
  memset(out, 'z', sizeof out);
  EXPECT_STREQ("abc", CopyBounded(out, "abc", 8));
  EXPECT_STREQ("abcdefg", CopyBounded(out, "abcdefghij", 8));
  EXPECT_STREQ("abcdef\x82", CopyBounded(out, "abcdef" A_KANA, 8)) << "a plain copy splits";
  EXPECT_EQ('\x82', out[6]);
  EXPECT_STREQ("abcdef", CopyBoundedDbcs(out, "abcdef" A_KANA, 8));
  EXPECT_EQ(0, out[6]);
  // Five letters and the character make exactly 7 bytes, so it is kept whole and only the "x" is
  // lost.
  EXPECT_STREQ("abcde" A_KANA, CopyBoundedDbcs(out, "abcde" A_KANA "x", 8));
  EXPECT_STREQ("", CopyBounded(out, "abc", 1));
}

// The size is that of the whole buffer, text already there included. "ab12" and "xyzABC" would
// need 11 bytes with the terminator, so the "C" is cut, and a full buffer then stays as it is.
TEST(StrUtil, AppendPrintfCuts) {
  char buf[10] = "ab";
  EXPECT_STREQ("ab12", AppendPrintf(buf, sizeof buf, "%d", 12));
  EXPECT_STREQ("ab12xyzAB", AppendPrintf(buf, sizeof buf, "xyz%s", "ABC"));
  EXPECT_STREQ("ab12xyzAB", AppendPrintf(buf, sizeof buf, "more"));
  char kana[8] = "abcde";
  // Two bytes are free after "abcde", so the first character fits and the second is dropped.
  EXPECT_STREQ("abcde" A_KANA, AppendPrintf(kana, sizeof kana, "%s", A_KANA A_KANA));
  char split[8] = "abcdef";
  EXPECT_STREQ("abcdef", AppendPrintf(split, sizeof split, "%s", A_KANA)) << "no half character";
}
