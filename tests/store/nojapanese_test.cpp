// Outside Japanese mode (option -E) nothing is escaped or unescaped and every
// byte is a character of its own.  A program of its own: the switch holds
// for the rest of the run.
#include <gtest/gtest.h>

#include <string>

#include "editor/store/block.h"
#include "editor/store/sub.h"
#include "lib/wstr.h"

TEST(NoJapaneseTest, BytesStandAsTheyAre) {
  SjisDoubleByteOff();
  ASSERT_FALSE(IsJapaneseMode());
  std::string raw;
  for (int c = 0; c < 256; c++) raw += (char)c;
  raw += "\x82";  // a former lead byte at the end
  uint8_t out[600];
  int n = EscapeLineBytes((const uint8_t *)raw.data(), (int)raw.size(), out);
  EXPECT_EQ(std::string((const char *)out, (size_t)n), raw);
  const uint8_t pair[] = {0xFF, 0x41};
  EXPECT_EQ(UnescapeLineBytes(pair, 2, out), 2);
  EXPECT_EQ(FileByteCount(pair, 2), 2);
  const uint8_t kanji[] = {'a', 0x82, 0xA0};
  EXPECT_EQ(CharKindAt(kanji, 2), 1);
  EXPECT_EQ(CharKindAt(pair, 1), 1);
}
