// The dialog status bar's text: the 255-byte buffer and the cut to the
// strip's width at whole characters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/ydlgsts.h"

namespace {

TEST(DlgStatusText, BufferKeepsAtMost255Bytes) {
  char buf[DLGSTATUS_TEXT];
  std::string long300(300, 'x');
  EXPECT_EQ(255, DlgStatusSetText(buf, long300.c_str()));
  EXPECT_EQ(std::string(255, 'x'), buf);
  // a kanji across the 255th byte goes whole
  std::string k = std::string(254, 'a') + "\x8a\xbf";
  EXPECT_EQ(254, DlgStatusSetText(buf, k.c_str()));
  EXPECT_EQ(0, DlgStatusSetText(buf, nullptr));
  EXPECT_EQ(2, DlgStatusSetText(buf, "ok"));
  EXPECT_STREQ("ok", buf);
}

TEST(DlgStatusText, FitToWidth) {
  static const struct { const char *id, *text; int box, w, want; } cases[] = {
    {"fits",            "abcd",         40, 8, 4},
    {"exactly",         "abcd",         34, 8, 4},   // 4 * 8 = 32 = 34 - 2
    {"cut",             "abcdef",       34, 8, 4},
    {"cut before kanji", "abc\x8a\xbf", 34, 8, 3},  // the 4th byte is a lead
    {"kanji fits",      "ab\x8a\xbf" "c", 34, 8, 4},
    {"one char",        "abc",          10, 8, 1},
    {"none fits",       "abc",          9, 8, 0},
    {"lone kanji",      "\x8a\xbf",     10, 8, 0},
    {"negative box",    "abc",          1, 8, 0},
    {"empty",           "",             34, 8, 0},
  };
  for (const auto &k : cases)
    EXPECT_EQ(k.want, DlgStatusFitBytes(k.text, (int)strlen(k.text), k.box, k.w)) << k.id;
}

}  // namespace
