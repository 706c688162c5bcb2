// Tests of the file-error texts: the table, the last error, the fallback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/wfile.h"
#include "lib/wopen.h"
#include "lib/yerror.h"
#include "tests/support/testutil.h"

namespace {

std::string Text(uint32_t code) {
  char out[FILE_ERROR_TEXT_SIZE];
  memset(out, 'x', sizeof out);
  return FileErrorText(code, out);
}

TEST(FileErrorText, TableAndFallback) {
  static const struct {
    uint32_t code;
    const char *want;
  } cases[] = {
      {2, "ファイルが見つかりません"},
      {5, "アクセスできません"},
      {32, "共有違反です\n他のアプリがファイルを使用中です"},
      {123, "ファイル名が不正です"},
      {161, "ファイル名が不正です"},
      {2106, "パスまたはファイル名が不正です"},
      {4096, "パスまたはファイル名が不正です"},
      {1392, "ディスクエラー(570:1392)"},
      {112, "ディスクエラー(70:112)"},
      {0xFFFFFFFFu, "ディスクエラー(FFFFFFFF:4294967295)"},
  };
  for (const auto &c : cases) EXPECT_EQ(c.want, Text(c.code)) << c.code;
}

// Every text of the table, and the longest fallback, fit the buffer.
TEST(FileErrorText, EveryTextFits) {
  for (uint32_t code = 1; code <= 5000; code++)
    EXPECT_LT(Text(code).size(), (size_t)FILE_ERROR_TEXT_SIZE) << code;
}

// Code 0 is the file layer's last error.
TEST(FileErrorText, CodeZeroIsTheLastError) {
  std::string missing = TestTempDir("FileErrorText") + "/missing.txt";
  EXPECT_EQ(BV_NO_FILE, WOpen(missing.c_str(), WOPEN_READ));
  EXPECT_EQ("ファイルが見つかりません", Text(0));
}

}  // namespace
