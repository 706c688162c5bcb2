// The JIS conversion against glibc's iconv: every JIS X 0208 code that iconv
// maps from EUC-JP to Shift-JIS must give the same two bytes here, and back.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>

#include "lib/wjis.h"

namespace {

iconv_t OpenEucToSjis() {
  iconv_t cd = iconv_open("SHIFT_JIS", "EUC-JP");
  if (cd == (iconv_t)-1) cd = iconv_open("SJIS", "EUC-JP");
  return cd;
}

// Converts one EUC-JP pair; returns the number of Shift-JIS bytes, or -1
// when iconv has no mapping for it.
int Convert(iconv_t cd, unsigned char b1, unsigned char b2, unsigned char out[8]) {
  char in[2] = {(char)b1, (char)b2};
  char *pin = in, *pout = (char *)out;
  size_t nin = 2, nout = 8;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // fresh shift state
  if (iconv(cd, &pin, &nin, &pout, &nout) == (size_t)-1 || nin != 0) return -1;
  return (int)(8 - nout);
}

TEST(JisIconv, EveryMappedCodeAgrees) {
  iconv_t cd = OpenEucToSjis();
  ASSERT_NE(cd, (iconv_t)-1) << "iconv has no EUC-JP to Shift-JIS converter";
  int checked = 0;
  for (int row = 0x21; row <= 0x7E; row++) {
    for (int cell = 0x21; cell <= 0x7E; cell++) {
      unsigned char out[8];
      if (Convert(cd, (unsigned char)(row | 0x80), (unsigned char)(cell | 0x80), out) != 2)
        continue;
      uint16_t want = (uint16_t)(out[0] << 8 | out[1]);
      EXPECT_EQ(JisToSjis(row, cell), want) << std::hex << row << " " << cell;
      EXPECT_EQ(SjisToJis(out[0], out[1]), (row << 8) | cell) << std::hex << want;
      checked++;
    }
  }
  iconv_close(cd);
  // JIS X 0208 holds 6879 characters; glibc maps nearly all of them.
  EXPECT_GT(checked, 6800);
}

}  // namespace
