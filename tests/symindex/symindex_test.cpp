// The tag-file builder run in-process over the fixtures of
// tests/data/symindex: each case's standard output, standard error and exit
// code against the expected bytes, and the tag lines read back in the form
// the tag jump reads them.
#include "symindex/symindex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>
#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tests/support/testutil.h"

namespace fs = std::filesystem;

static std::string Got[3];  // indexed by SYM_STDOUT, SYM_STDERR

static void Capture(int stream, const char *p, size_t n) { Got[stream].append(p, n); }

// Runs symindex with the arguments in the folder dir; returns the exit code.
static int RunIn(const std::string &dir, const std::vector<std::string> &args) {
  Got[SYM_STDOUT].clear();
  Got[SYM_STDERR].clear();
  std::vector<char *> argv{const_cast<char *>("symindex")};
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  fs::path old = fs::current_path();
  fs::current_path(dir);
  static const SymOutput out = {Capture, nullptr};
  int rc = SymIndexRun((int)argv.size(), argv.data(), &out);
  fs::current_path(old);
  return rc;
}

static std::vector<std::string> Words(const char *s) {
  std::vector<std::string> w;
  std::istringstream in(s);
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

static std::string DataDir() { return SourcePath("tests/data/symindex"); }

// One row per rule; the expected bytes are expect/<id>.out and expect/<id>.err.
static const struct {
  const char *id;
  const char *args;
  int rc;
} Cases[] = {
    {"same_line", "src/same_line.c", 0},                // '{' on the header's line
    {"next_line", "src/next_line.c", 0},                // '{' below; prototypes; ')' on a later line
    {"oldstyle", "src/oldstyle.c", 0},                  // '{' as the 20th and 21st line, and 26th
    {"oldstyle_nolook", "-{ src/oldstyle.c", 0},        // no look-ahead: every candidate
    {"keywords", "src/keywords.c", 0},                  // keywords, a label, "::" in the first word
    {"pointers", "src/pointers.c", 0},                  // (*f(...))(...), (*p)(...), (name)(...)
    {"members", "src/members.cpp", 0},                  // Class::method
    {"structs", "-S src/members.cpp", 0},               // class and struct lines
    {"macros", "src/macros.h", 0},                      // function-like macros only
    {"macros_all", "/d src/macros.h", 0},               // every #define ('/' option, any case)
    {"calls", "-F src/calls.c", 0},                     // once per function and name
    {"asm", "src/START.ASM src/helpers.inc", 0},        // procedures, '_' names, .ASM and .inc
    {"asm_proto", "-; src/START.ASM", 0},               // lines as read, comment cut
    {"asm_as_c", "-C src/START.ASM", 0},                // -C wins over the extension
    {"comment", "src/comment.c", 0},                    // open comment hides 15 lines only
    {"strings", "src/strings.c", 0},                    // comments removed, strings blanked
    {"proto", "-; -S src/proto.c", 0},                  // prototype mode
    {"lower_bare", "-P -U src/Sub/DEMO.C", 0},          // bare lower-case name
    {"lower_dir", "-u src/Sub/*.c", 0},                 // directory with '/', case-blind wildcard
    {"long_line", "src/long.c", 0},                     // a 600-byte line keeps one number
    {"listing", "-L -F src/listing.c", 0},              // echo and colours
    {"echo_err", "-E src/same_line.c", 0},              // tag lines also on standard error
    {"kana", "src/kana.c", 0},                          // trail byte 0x7B is no '{'
    {"no_match", "src/none*.c src/same_line.c", 0},     // message, the run goes on
    {"bad_option", "-D -Q src/same_line.c", 1},         // nothing scanned
    {"usage", "", 0},
    {"usage_bad_option", "-Q", 0},                      // no file: usage before options are read
};

TEST(SymIndexFixtures, OutputsMatchByteForByte) {
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.id);
    int rc = RunIn(DataDir(), Words(c.args));
    std::string base = DataDir() + "/expect/" + c.id;
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(Got[SYM_STDOUT], ReadWholeFile(base + ".out"));
    EXPECT_EQ(Got[SYM_STDERR], ReadWholeFile(base + ".err"));
  }
}

// Options past the fiftieth are not read, so a bad letter there is harmless.
TEST(SymIndexFixtures, OnlyFiftyOptionsAreRead) {
  std::vector<std::string> args(50, "-D");
  args.push_back("-Q");
  args.push_back("src/same_line.c");
  EXPECT_EQ(RunIn(DataDir(), args), 0);
  EXPECT_EQ(Got[SYM_STDOUT], ReadWholeFile(DataDir() + "/expect/same_line.out"));
}

// The i-th line (1-based) of a file; a line longer than the scanner's pieces
// is still one line, as the editor counts it.
static std::string Piece(const std::string &text, int n) {
  size_t at = 0;
  for (int i = 1;; i++) {
    size_t nl = text.find('\n', at);
    size_t end = nl == std::string::npos ? text.size() : nl + 1;
    if (i == n) return text.substr(at, end - at);
    if (end >= text.size()) return std::string();
    at = end;
  }
}

// The line holds name followed by '(' (after blanks, or after ')' for the
// "(name)(" and "(*name)(" forms).
static bool NameBeforeParen(const std::string &text, const char *name) {
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    size_t after = text.find_first_not_of(" \t)", at + strlen(name));
    if (after != std::string::npos && text[after] == '(') return true;
  }
  return false;
}

// Every definition tag parses with the editor's "%s %d:\t[%s]" form, and the
// line it names holds the name in front of a '('.
TEST(SymIndexFixtures, TagLinesReadBack) {
  const char *files[] = {"src/same_line.c", "src/next_line.c", "src/pointers.c", "src/members.cpp",
                         "src/calls.c",     "src/comment.c",   "src/long.c",     "src/kana.c"};
  int checked = 0;
  for (const char *f : files) {
    SCOPED_TRACE(f);
    ASSERT_EQ(RunIn(DataDir(), {"-F", f}), 0);
    std::string source = ReadWholeFile(DataDir() + "/" + f);
    std::istringstream lines(Got[SYM_STDOUT]);
    for (std::string line; std::getline(lines, line);) {
      char file[300], name[300];
      int n = 0;
      if (line.compare(0, 7, "/******") == 0) continue;
      if (line.find(":\t\t(") != std::string::npos) continue;  // a call line
      ASSERT_EQ(std::sscanf(line.c_str(), "%299s %d:\t[%299[^]]]", file, &n, name), 3) << line;
      EXPECT_STREQ(file, f);
      EXPECT_TRUE(NameBeforeParen(Piece(source, n), name)) << line;
      checked++;
    }
  }
  EXPECT_GE(checked, 15);
}

// Names made at run time with Shift-JIS bytes: a directory whose trail byte is
// 0x5C and a file whose trail byte is 'A'.  The directory part ends at the '/',
// and -U lower-cases only single-byte letters.
TEST(SymIndexNames, ShiftJisDirectoryAndLowerCase) {
  std::string dir = TestTempDir("symindex_sjis");
  // The C runtime's narrow calls take the names as the system's code page
  // (932 on a Japanese system); std::filesystem would not.
  std::string sub = dir + "/\x95\x5C";
#ifdef _WIN32
  ASSERT_EQ(_mkdir(sub.c_str()), 0);
#else
  ASSERT_EQ(mkdir(sub.c_str(), 0777), 0);
#endif
  FILE *fp = std::fopen((sub + "/\x83\x41" "B.C").c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  std::fputs("int f(void) {\n}\n", fp);
  std::fclose(fp);
  EXPECT_EQ(RunIn(dir, {"-U", "\x95\x5C/*.c"}), 0);
  EXPECT_EQ(Got[SYM_STDOUT],
            "/****** \x83\x41" "B.C ******/\r\n"
            "\x95\x5C/\x83\x41" "b.c 1:\t[f]\r\n");
  EXPECT_EQ(Got[SYM_STDERR], "[ \x83\x41" "B.C        ]  1\x8C\xC2\r\n");
}

#ifndef _WIN32
// On the host an absolute path starts with '/', which otherwise starts an
// option: an argument naming an existing file, or a pattern in an existing
// directory, is a file.
TEST(SymIndexNames, AbsolutePathsAreFilesOnTheHost) {
  std::string abs = fs::absolute(DataDir() + "/src").generic_string();
  EXPECT_EQ(RunIn(DataDir(), {abs + "/same_line.c", abs + "/same_l*.c", "/d"}), 0);
  std::string tags = abs + "/same_line.c 1:\t[add]\r\n" + abs + "/same_line.c 4:\t[run]\r\n";
  std::string one = "/****** same_line.c ******/\r\n" + tags;
  EXPECT_EQ(Got[SYM_STDOUT], one + one);
  std::string count = "[ same_line.c  ]  2\x8C\xC2\r\n";
  EXPECT_EQ(Got[SYM_STDERR], count + count);
}

// A name without wildcards names one file, looked up as it stands (its folder
// is not read): beside "one.c" a case variant "ONE.C" is not scanned with it.
// A name that exists only in another case is still found, case-blind, in the
// folder's listing.
TEST(SymIndexNames, PlainNameIsTheOneFile) {
  std::string dir = TestTempDir("symindex_plain");
  WriteWholeFile(dir + "/one.c", "int low(void) {\n}\n");
  WriteWholeFile(dir + "/ONE.C", "int high(void) {\n}\n");
  EXPECT_EQ(RunIn(dir, {"one.c"}), 0);
  EXPECT_EQ(Got[SYM_STDOUT], "/****** one.c ******/\r\none.c 1:\t[low]\r\n");
  EXPECT_EQ(RunIn(dir, {"ONE.C"}), 0);
  EXPECT_EQ(Got[SYM_STDOUT], "/****** ONE.C ******/\r\nONE.C 1:\t[high]\r\n");
  EXPECT_EQ(RunIn(dir, {"One.c"}), 0);
  EXPECT_NE(Got[SYM_STDOUT].find("/****** one.c ******/\r\none.c 1:\t[low]\r\n"), std::string::npos);
  EXPECT_NE(Got[SYM_STDOUT].find("/****** ONE.C ******/\r\nONE.C 1:\t[high]\r\n"), std::string::npos);
}

// A file that is found but cannot be opened (a link to nothing) stops the run
// with exit code 1 after its header: later arguments are not scanned.
TEST(SymIndexNames, UnopenableFileStopsTheRun) {
  std::string dir = TestTempDir("symindex_unopenable");
  ASSERT_EQ(symlink("missing.c", (dir + "/gone.c").c_str()), 0);
  WriteWholeFile(dir + "/later.c", "int f(void) {\n}\n");
  EXPECT_EQ(RunIn(dir, {"gone.c", "later.c"}), 1);
  EXPECT_EQ(Got[SYM_STDOUT], "/****** gone.c ******/\r\n");
  EXPECT_EQ(Got[SYM_STDERR], "\x83G\x83\x89\x81[ gone.c\r\n");
}
#endif
