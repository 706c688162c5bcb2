// Outside Japanese mode (option -E): every byte is one code, Case off also
// folds the Latin-1 small letters, \xHH never means a stored lone byte, and
// no equivalence table is loaded.  A program of its own: the switch holds
// for the rest of the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/search/regexp.h"
#include "editor/search/search.h"
#include "editor/search/searchhost.h"
#include "editor/store/hooks.h"
#include "editor/store/sub.h"
#include "lib/wstr.h"
#include "tests/support/testutil.h"

namespace {

bool hit(const char *pattern, const std::string &text, int *start = nullptr) {
  EXPECT_TRUE(CompileFindPattern(pattern, nullptr, nullptr)) << pattern;
  std::vector<PatternCode> codes(text.size() + 1);
  LineToCodes(codes.data(), (const uint8_t *)text.data(), (int)text.size(),
              SearchOptions.caseSensitive);
  int s, n;
  bool h = MatchLine(codes.data(), &s, &n);
  if (start) *start = s;
  return h;
}

TEST(NoJapaneseTest, SingleByteCodes) {
  SjisDoubleByteOff();
  ASSERT_FALSE(IsJapaneseMode());
  SearchOptions.caseSensitive = 0;
  EXPECT_TRUE(hit("\xE9", "\xC9"));   // é finds É
  EXPECT_TRUE(hit("\xC9", "\xE9"));
  EXPECT_TRUE(hit("\xFE", "\xDE"));
  EXPECT_FALSE(hit("\xF7", "\xD7"));  // the division sign has no capital
  EXPECT_TRUE(hit("\xF7", "\xF7"));
  EXPECT_FALSE(hit("\xFF", "\xDF"));
  EXPECT_TRUE(hit("\xFF", "\xFF"));
  EXPECT_TRUE(hit("\\xe9", "\xC9"));
  SearchOptions.caseSensitive = 1;
  EXPECT_FALSE(hit("\xE9", "\xC9"));

  // a former lead byte is a character of its own: "?" takes one byte
  int s = -1;
  EXPECT_TRUE(hit("?\xA0", "\x82\xA0", &s));
  EXPECT_EQ(s, 0);
  EXPECT_TRUE(hit("\xA0", "\x82\xA0", &s));
  EXPECT_EQ(s, 1);
  EXPECT_TRUE(hit("\\x82", "a\x82", &s));  // no stored pairs outside Japanese mode
  EXPECT_EQ(s, 1);
  EXPECT_TRUE(hit("\\xFF", "\xFF", &s));
  const char *p = "\\x81";
  EXPECT_EQ(ReadPatternChar(&p), 0x81);
  char out[8];
  EXPECT_EQ(UnescapeText("\\x82\\xA0", out), 2);
  EXPECT_EQ(std::string(out, 2), "\x82\xA0");
}

TEST(NoJapaneseTest, NoEquivalenceTable) {
  std::string dir = TestTempDir("search_nojapanese");
  std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
  WriteWholeFile(dir + "/BVFIND1.TXT", "\x83\x41\x83\x40\r\n");
  SearchHook = SearchHooks();
  ASSERT_EQ(SearchLoadSettings(nullptr), 1);
  EXPECT_EQ(EquivalenceTable, nullptr);
  SearchSaveSettings(nullptr);
}

}  // namespace
