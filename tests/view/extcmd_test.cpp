// Tests of the external commands' command lines: the placeholders over a
// table of file names (blanks, shell metacharacters, '%', '"', Shift-JIS
// names whose trail byte is 0x5C, the shell on and off), the extra quotes
// that keep the command processor from dropping a value's quotes, and the
// recognition of the command processor as a line's program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor/view/extcmd.h"

namespace {

// Sets (or, with "", removes) a variable of this process's environment.
void SetEnv(const char *name, const char *value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  if (*value) setenv(name, value, 1);
  else unsetenv(name);
#endif
}

struct Case {
  const char *line, *path;
  int shell;
  int result;
  const char *want;  // the finished line (EXPAND_OK), or the refused character
};

// Shift-JIS kanji whose trail byte is 0x5C ('\').
#define HYOU "\x95\x5C"
#define SO "\x83\x5C"

const Case kCases[] = {
    // A file name that would be a second command is one quoted argument.
    {"cmd /c echo %f> out.txt", "C:/w/x&echo pwned.txt", 0, EXPAND_OK,
     "cmd /c echo \"x&echo pwned.txt\"> out.txt"},
    {"prog %p", "C:/My Docs/a b.txt", 0, EXPAND_OK, "prog \"C:\\My Docs\\a b.txt\""},
    {"prog %p", "C:/src/a.txt", 0, EXPAND_OK, "prog C:\\src\\a.txt"},
    {"prog \"%p\"", "C:/My Docs/a b.txt", 0, EXPAND_OK, "prog \"C:\\My Docs\\a b.txt\""},
    {"prog %f", "C:/a^b.txt", 1, EXPAND_OK, "prog \"a^b.txt\""},
    {"prog %f", "C:/a|b(1).txt", 0, EXPAND_OK, "prog \"a|b(1).txt\""},
    // '%' would be expanded by the shell even inside quotes.
    {"prog %f", "C:/100%.txt", 1, EXPAND_UNSAFE, "%"},
    {"cmd /c type %f", "C:/100%.txt", 0, EXPAND_UNSAFE, "%"},
    {"prog %f", "C:/100%.txt", 0, EXPAND_OK, "prog 100%.txt"},
    {"prog %f", "C:/a\"b.txt", 0, EXPAND_UNSAFE, "\""},
    // A trail byte 0x5C is no separator and no escape.
    {"prog %p", "C:/" HYOU "/" SO ".txt", 0, EXPAND_OK, "prog C:\\" HYOU "\\" SO ".txt"},
    {"prog %f", "C:/d/" HYOU " " SO ".txt", 1, EXPAND_OK, "prog \"" HYOU " " SO ".txt\""},
    // A value ending in 0x5C closes its quote before the tail, never as \".
    {"prog %f", "C:/d/a " HYOU, 0, EXPAND_OK, "prog \"a \"" HYOU},
    // Directory and name in one word: one quoted run.
    {"prog %d\\%f", "C:/My Docs/a b.txt", 0, EXPAND_OK, "prog \"C:\\My Docs\\a b.txt\""},
    {"prog %d\\%f", "C:/src/a b.txt", 0, EXPAND_OK, "prog \"C:\\src\\a b.txt\""},
    {"prog %d\\%f", "C:/My Docs/a.txt", 0, EXPAND_OK, "prog \"C:\\My Docs\"\\a.txt"},
    // The other placeholders; "%%"; an unknown letter is dropped with it.
    {"prog %n %e", "C:/d/a.b.txt", 0, EXPAND_OK, "prog a.b .txt"},
    {"prog %n%e", "C:/d/noext", 0, EXPAND_OK, "prog noext"},
    {"prog 100%% %x%f", "C:/d/a.txt", 0, EXPAND_OK, "prog 100% a.txt"},
    // Untitled: any placeholder refuses, "%%" does not.
    {"prog %f", "(無題)", 0, EXPAND_UNTITLED, ""},
    {"prog 100%%", "(無題)", 0, EXPAND_OK, "prog 100%"},
};

TEST(ExecPlaceholders, Table) {
  for (const Case &c : kCases) {
    char out[EXEC_LINE_MAX + 8];
    char unsafe = 'x';
    ExecNames names{c.path};
    int r = ExpandExecPlaceholders(c.line, &names, c.shell, out, sizeof out, &unsafe);
    EXPECT_EQ(c.result, r) << c.line << " on " << c.path;
    if (r == EXPAND_OK) {
      EXPECT_STREQ(c.want, out) << c.line << " on " << c.path;
    } else if (r == EXPAND_UNSAFE) {
      EXPECT_EQ(c.want[0], unsafe) << c.line << " on " << c.path;
    }
  }
}

TEST(ExecPlaceholders, ValuesPastTheLineLimitAreRefused) {
  std::string path = "C:/" + std::string(190, 'a') + ".txt";
  ExecNames names{path.c_str()};
  char out[EXEC_LINE_MAX + 8];
  EXPECT_EQ(EXPAND_TOO_LONG, ExpandExecPlaceholders("prog %p", &names, 0, out, sizeof out, nullptr));
  // With quotes the same name no longer fits either.
  std::string blank = "C:/" + std::string(96, 'a') + " " + std::string(94, 'b');
  names.path = blank.c_str();
  EXPECT_EQ(EXPAND_TOO_LONG, ExpandExecPlaceholders("prog %p", &names, 0, out, sizeof out, nullptr));
}

TEST(ExecPlaceholders, CommandProcessorKeepsTheQuotesOfAValue) {
  struct {
    const char *line, *want;
  } cases[] = {
      {"cmd /c \"x&y.bat\" arg", "cmd /c \"\"x&y.bat\" arg\""},
      {"C:\\WINDOWS\\system32\\CMD.EXE /C \"a b\"", "C:\\WINDOWS\\system32\\CMD.EXE /C \"\"a b\"\""},
      {"cmd /c echo \"a&b\"", "cmd /c echo \"a&b\""},
      {"prog /c \"a&b\"", "prog /c \"a&b\""},
  };
  for (auto &c : cases) {
    char line[128];
    std::snprintf(line, sizeof line, "%s", c.line);
    EXPECT_EQ(1, GuardShellQuotes(line, sizeof line));
    EXPECT_STREQ(c.want, line);
  }
  char tight[] = "cmd /c \"a\"";
  EXPECT_EQ(0, GuardShellQuotes(tight, sizeof tight));  // no room: refused, not cut
}

TEST(ExecPlaceholders, CommandProcessorIsRecognised) {
  EXPECT_TRUE(StartsCommandShell("cmd /c dir"));
  EXPECT_TRUE(StartsCommandShell("  \"C:\\Windows\\System32\\Cmd.exe\" /c dir"));
  EXPECT_TRUE(StartsCommandShell("C:/DOS/COMMAND.COM /c dir"));
  EXPECT_FALSE(StartsCommandShell("cmdx /c dir"));
  EXPECT_FALSE(StartsCommandShell("notepad cmd"));
}

// The processor's path is the line's first word: one with a blank is
// quoted, or CreateProcess would try "C:\Program.exe" first.
TEST(ExecPlaceholders, CommandProcessorPathWithABlankIsQuoted) {
  const char *old = std::getenv("COMSPEC");
  std::string saved = old ? old : "";
  struct {
    const char *comspec, *want;
  } cases[] = {
      {"C:\\Program Files\\shell\\cmd.exe", "\"C:\\Program Files\\shell\\cmd.exe\""},
      {"\"C:\\Program Files\\shell\\cmd.exe\"", "\"C:\\Program Files\\shell\\cmd.exe\""},
      {"C:\\WINDOWS\\system32\\cmd.exe", "C:\\WINDOWS\\system32\\cmd.exe"},
      {"", "CMD.EXE"},
  };
  for (auto &c : cases) {
    SetEnv("COMSPEC", c.comspec);
    char out[300];
    CommandProcessor(out, sizeof out, 1);
    EXPECT_STREQ(c.want, out) << c.comspec;
    EXPECT_TRUE(StartsCommandShell(out)) << c.comspec;
  }
  SetEnv("COMSPEC", saved.c_str());
}

}  // namespace
