// sjislit: the copies the clang build compiles hold, in plain literals, the
// very Shift-JIS bytes that g++ makes of the UTF-8 source, and nothing else
// of the source changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/testutil.h"

namespace {

struct Copy {
  int rc;
  std::string text;  // without the #line that names the source
};

// A word of the shell's line in single quotes: the build tree's path may
// hold a blank.
std::string ShellWord(const std::string &word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

Copy Convert(const std::string &source) {
  std::string dir = TestTempDir("sjislit");
  std::string in = dir + "/in.cpp", out = dir + "/copy/in.cpp";
  WriteWholeFile(in, source);
  std::string cmd = ShellWord(std::string(std::getenv("BV_BINARY_DIR")) + "/sjislit") + " " +
                    ShellWord(in) + " " + ShellWord(out) + " 2>/dev/null";
  Copy c{std::system(cmd.c_str()), ""};
  if (c.rc == 0) {
    std::string all = ReadWholeFile(out);
    std::string head = "#line 1 \"" + in + "\"\n";
    EXPECT_EQ(all.compare(0, head.size(), head), 0) << "the copy names its source";
    c.text = all.substr(std::min(all.size(), head.size()));
  }
  return c;
}

// Inputs are u8 literals: this file itself is compiled to Shift-JIS.
TEST(Sjislit, LiteralsBecomeOctalShiftJis) {
  static const struct {
    const char *id;
    const char *in;
    const char *want;
  } cases[] = {
      {"string", u8"s = \"保存\";", "s = \"\\225\\333\\221\\266\";"},
      {"digit after", u8"\"あ1\"", "\"\\202\\2401\""},  // \2401 would be one octal escape too many
      {"hex escapes kept", u8"\"\\x82\\xa0い\"", "\"\\x82\\xa0\\202\\242\""},
      {"escaped quote", u8"\"a\\\"あ\"", "\"a\\\"\\202\\240\""},
      {"character", u8"c = 'あ';", "c = '\\202\\240';"},
      {"half-width kana", u8"\"ｱ\"", "\"\\261\""},
      {"two on a line", u8"f(\"あ\", \"い\");", "f(\"\\202\\240\", \"\\202\\242\");"},
      {"u8 kept", u8"u8\"保存\"", u8"u8\"保存\""},
      {"wide kept", u8"L\"保存\" L'あ'", u8"L\"保存\" L'あ'"},
      {"raw kept", u8"R\"x(保\"存)x\" \"あ\"", u8"R\"x(保\"存)x\" \"\\202\\240\""},
      {"line comment", u8"// it's \"あ\"\n'い'", u8"// it's \"あ\"\n'\\202\\242'"},
      {"block comment", u8"/* \"あ\n' */ \"い\"", u8"/* \"あ\n' */ \"\\202\\242\""},
      {"digit separator", u8"n = 1'000 + 'あ';", "n = 1'000 + '\\202\\240';"},
      {"prefix-like name", u8"MyL\"あ\"", "MyL\"\\202\\240\""},
      {"lines stay", u8"a\n\"あ\"\nb\n", "a\n\"\\202\\240\"\nb\n"},
  };
  for (const auto &c : cases) {
    Copy got = Convert(c.in);
    EXPECT_EQ(got.rc, 0) << c.id;
    EXPECT_EQ(got.text, c.want) << c.id;
  }
}

TEST(Sjislit, TextWithoutShiftJisFormFails) {
  EXPECT_NE(Convert("\"\xF0\x9F\x98\x80\"").rc, 0) << "g++ refuses it too";  // U+1F600
}

}  // namespace
