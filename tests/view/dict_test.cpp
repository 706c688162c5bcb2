// The dictionary binding's rules: the result the library leaves is read
// within its buffer and always terminated; the hover countdown looks a
// resting word up once and not again while the pointer stays; the index
// file's name; the dialog's query split; the options record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/commands/mode.h"
#include "editor/store/document.h"
#include "editor/view/dict.h"

namespace {

// A buffer of exactly n bytes on the heap: reading past it is caught.
std::unique_ptr<char[]> Exact(const std::string &bytes) {
  std::unique_ptr<char[]> p(new char[bytes.size()]);
  std::memcpy(p.get(), bytes.data(), bytes.size());
  return p;
}

TEST(DicResultText, ReadsOnlyWithinTheBufferAndTerminates) {
  struct Case {
    const char *what;
    std::string buf;   // as the library left it
    int outSize;
    std::string want;
  } cases[] = {
      {"lines", std::string("apple\n\x81\x40" "fruit\0junk", 18), 64, "apple\r\n\x81\x40" "fruit"},
      {"unterminated", std::string(10, 'a'), 64, std::string(10, 'a')},
      {"controls become blanks", std::string("a\tb\x01" "c\x7f", 6), 64, "a b c "},
      {"half a character at the end", std::string("ab\x82", 3), 64, "ab"},
      {"lead byte before the zero", std::string("ab\x82\0z", 5), 64, "ab"},
      {"output cut, terminated", std::string(40, 'x'), 8, std::string(7, 'x')},
      {"CR LF never split", std::string("abcdef\nz", 8), 8, "abcdef"},
      {"double-byte never split", std::string("abcdef\x88\x9f", 8), 8, "abcdef"},
  };
  for (const Case &c : cases) {
    auto buf = Exact(c.buf);
    std::unique_ptr<char[]> out(new char[c.outSize]);
    int n = DicResultText(buf.get(), (int)c.buf.size(), out.get(), c.outSize);
    EXPECT_EQ(c.want, std::string(out.get())) << c.what;
    EXPECT_EQ((int)c.want.size(), n) << c.what;
  }
  char one[1] = {'z'};
  EXPECT_EQ(0, DicResultText("abc", 3, one, 1));
  EXPECT_EQ(0, one[0]);
}

TEST(DicHover, ARestingPointerLooksUpOnceAndMovingAwayHidesAndLooksAgain) {
  DicHoverState s;
  DicHoverReset(&s);
  DicHoverTrack(&s, 2, 100, 50);  // the pointer comes to rest
  EXPECT_EQ(DIC_STEP_NONE, DicHoverStep(&s, 100, 50));
  EXPECT_EQ(DIC_STEP_LOOKUP, DicHoverStep(&s, 100, 50));  // two ticks
  DicHoverLooked(&s, "apple", 100, 50);
  for (int i = 0; i < 5; i++) EXPECT_EQ(DIC_STEP_NONE, DicHoverStep(&s, 100, 50));
  DicHoverTrack(&s, 2, 103, 52);  // within the dead zone: the countdown is not re-armed
  EXPECT_EQ(DIC_STEP_NONE, DicHoverStep(&s, 103, 52));
  DicHoverTrack(&s, 2, 140, 50);  // further: armed again, the pop-up goes first
  EXPECT_EQ(DIC_STEP_HIDE, DicHoverStep(&s, 140, 50));
  EXPECT_EQ(DIC_STEP_LOOKUP, DicHoverStep(&s, 140, 50));

  DicHoverTrack(&s, DIC_PARKED, 140, 50);  // a key: parked high
  DicHoverTrack(&s, DIC_PARKED, 140, 50);
  EXPECT_EQ(DIC_PARKED, s.countdown);
  DicHoverTrack(&s, 2, 300, 300);  // only a new movement arms it
  EXPECT_EQ(2, s.countdown);
}

TEST(DicNames, IndexNameAndExtraCharactersAndQuerySplit) {
  char out[64];
  EXPECT_EQ(0, DicIndexName("C:/dic/words.BVI", out, sizeof out));
  EXPECT_EQ(0, DicIndexName("C:/dic/words.bvi", out, sizeof out));
  ASSERT_EQ(1, DicIndexName("C:/dic/words.dic", out, sizeof out));
  EXPECT_STREQ("C:/dic/words.BVI", out);
  ASSERT_EQ(1, DicIndexName("C:/d.x/words", out, sizeof out));  // a dot in a directory only
  EXPECT_STREQ("C:/d.x/words.BVI", out);
  EXPECT_EQ(0, DicIndexName("C:/dic/words.dic", out, 10));

  EXPECT_EQ(1, DicWordHasExtra("e-mail", "-'.:/@_~"));
  EXPECT_EQ(0, DicWordHasExtra("email", "-'.:/@_~"));
  EXPECT_EQ(0, DicWordHasExtra("\x83\x5c", "\\"));  // a trail byte 0x5C is no character

  char word[DIC_QUERY_SIZE], second[DIC_QUERY_SIZE];
  DicSplitQuery("take off quickly", word, second);
  EXPECT_STREQ("take", word);
  EXPECT_STREQ("off quickly", second);
  DicSplitQuery("alone", word, second);
  EXPECT_STREQ("alone", word);
  EXPECT_STREQ("", second);
}

TEST(DicOptionsRecord, TheDocumentsFlagsOrEveryDictionaryWithoutOne) {
  Document doc = {};
  doc.useDictionary[0] = 1;
  doc.useDictionary[2] = 1;
  doc.cellWidth = 9;
  DicEng[1] = 1;
  DicOptions o;
  DicFillOptions(&o, &doc, -1, 1, 0);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 0, 0}), std::vector<int32_t>(o.use, o.use + 5));
  EXPECT_EQ(1, o.english[1]);
  EXPECT_EQ(9, o.cellWidth);
  EXPECT_EQ(1, o.keep);
  EXPECT_EQ(1, o.idioms);
  DicFillOptions(&o, nullptr, -1, 0, 1);
  EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 1, 1}), std::vector<int32_t>(o.use, o.use + 5));
  EXPECT_EQ(DIC_NO_DOC_CELL, o.cellWidth);
  EXPECT_EQ(1, o.fuzzy);
  DicFillOptions(&o, &doc, 0, 0, 0);  // dialog 298
  EXPECT_EQ(0, o.cellWidth);
  DicEng[1] = 0;
}

}  // namespace
