// Tests of the messages and the error log: the exact log format, what debug
// mode adds, the texts the ask sink receives (Shift-JIS, captions, CR LF in
// dialog formats), and the dialog's button rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/sub.h"
#include "lib/ask.h"
#include "lib/debug.h"
#include "lib/wfile.h"
#include "lib/wstr.h"
#include "tests/support/testutil.h"

namespace {

// Each test gets its own log path: ProgramDir points at a temporary directory before the trace
// state is reset, and TearDown undoes the globals a test may have set, so one test's state does
// not reach the next.
class ErrorTest : public ::testing::Test {
 protected:
  std::string log;
  void SetUp() override {
    std::string dir = TestTempDir("error");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
    log = dir + "/BVWERROR.LOG";
    InitWorkBuffers();
    ErrorTraceReset();
    DebugFlag(0);
  }
  void TearDown() override {
    DebugFlag(0);
    // The stack dump test stores the address of its own frame here, and that address is stale once
    // the test returns.
    StackTop = 0;
    FreeWorkBuffers();
    ClearAskScript();
    // Drops the help context function that the dialog test installs.
    StoreHook = StoreHooks();
  }
};

// The year is written as an offset from 1900 and the date is padded with blanks, the time with
// zeros: 5 March 2024, 09:07:02 gives "124/ 3/ 5 09:07:02 ", with a closing blank before the
// module text.
std::string header(const LocalDate &d, const LocalTime &t) {
  char s[64];
  std::snprintf(s, sizeof s, "%2u/%2u/%2u %02u:%02u:%02u ", (unsigned)(d.year - 1900),
                (unsigned)d.month, (unsigned)d.day, (unsigned)t.hour, (unsigned)t.minute,
                (unsigned)t.second);
  return s;
}

// Traces with the clock read before and after, so a second boundary between
// them cannot fail the comparison.
std::string traced(const std::string &log, const char *rest, void (*trace)()) {
  LocalDate d0, d1;
  LocalTime t0, t1;
  GetLocalDateTime(&d0, &t0);
  trace();
  GetLocalDateTime(&d1, &t1);
  // The whole log is compared, so the traced entry must be the only one in it.
  std::string got = ReadWholeFile(log);
  std::string a = header(d0, t0) + rest, b = header(d1, t1) + rest;
  // A mismatch returns the log itself, so the failed comparison with "ok" prints what was written.
  return got == a || got == b ? "ok" : got + " (wanted " + a + ")";
}

TEST_F(ErrorTest, TraceLineHasTheExactFormat) {
  EXPECT_EQ(traced(log, "@(#)block version=1 123 5\r\ntext 7 \x82\xA0\r\n",
                   [] {
                     // This code ends the header line, after the 123; it is set right before the
                     // trace so that no other call can change it.
                     SetLastErrorCode(5);
                     ErrorTrace("@(#)block version=1", 123, "text %d %s", 7, "\x82\xA0");
                   }),
            "ok");
}

TEST_F(ErrorTest, NullFormatWritesTheHeaderAlone) {
  EXPECT_EQ(traced(log, "@(#)sub version=2 9 0\r\n",
                   [] {
                     SetLastErrorCode(0);
                     ErrorTrace("@(#)sub version=2", 9, nullptr);
                   }),
            "ok");
}

TEST_F(ErrorTest, EntriesAreAppended) {
  WriteWholeFile(log, "old\r\n");
  ErrorTrace("m", 1, "first");
  ErrorTrace("m", 2, nullptr);
  std::string got = ReadWholeFile(log);
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  ASSERT_EQ(got.rfind("old\r\n", 0), 0u);
  EXPECT_NE(got.find(" m 1 "), std::string::npos);
  EXPECT_NE(got.find("first\r\n"), std::string::npos);
  EXPECT_NE(got.find(" m 2 "), std::string::npos);
  EXPECT_EQ(got.substr(got.size() - 2), "\r\n");
}

TEST_F(ErrorTest, MissingDirectoryDropsTheEntry) {
  std::snprintf(ProgramDir, sizeof ProgramDir, "%s/no/such/dir", TestTempDir("error2").c_str());
  ErrorTrace("m", 1, "lost");  // nothing to see, nothing to crash
  SUCCEED();
}

TEST_F(ErrorTest, DebugModeAlarmsOnceAndDumpsTheStack) {
  DebugFlag(1);
  StackTop = (uintptr_t)__builtin_frame_address(0);
  // Two answers are ready although one alarm is expected, so a second alarm would show up in the
  // count below.
  ScriptAnswers({ANSWER_OK, ANSWER_OK});
  ErrorTrace("m", 1, "one");
  ErrorTrace("m", 2, "two");
  ASSERT_EQ(AskedQuestions().size(), 1u) << "the alarm shows for the first trace only";
  EXPECT_EQ(AskedQuestions()[0], "error|エラー発生");

  std::string got = ReadWholeFile(log);
  size_t top = got.find("top=");
  ASSERT_NE(top, std::string::npos);
  size_t eol = got.find("\r\n", top);
  // Dump rows begin on the line after the one holding "top=", and an empty line ends them.
  size_t line = eol + 2;
  int lines = 0;
  // "%08X" then 16 bytes, "|" before bytes 0, 4, 8, 12 and a blank otherwise.
  while (got.compare(line, 2, "\r\n") != 0 && lines < 5000) {
    size_t end = got.find("\r\n", line);
    ASSERT_NE(end, std::string::npos);
    std::string l = got.substr(line, end - line);
    // Eight address digits plus 16 groups of three make 56 characters. The separator of byte i
    // stands at 8 + 3 * i: byte 4 has its "|" at 20, byte 1 its blank at 11.
    ASSERT_EQ(l.size(), 8u + 16 * 3) << l;
    for (int i = 0; i < 16; i++) ASSERT_EQ(l[8 + 3 * i], i % 4 ? ' ' : '|') << l;
    lines++;
    line = end + 2;
  }
  EXPECT_GT(lines, 0);
}

TEST_F(ErrorTest, MessageBoxTextAndCaptionAreShiftJis) {
  ScriptAnswers({ANSWER_YES});
  EXPECT_EQ(MessageBoxPrintf("開く", ASK_YESNO, "%s\nが足りません", "メモリ"), ANSWER_YES);
  ASSERT_EQ(AskedQuestions().size(), 1u);
  // The expected bytes are spelled out, which tests the encoding itself; comparing two literals
  // would pass under whatever encoding both share. The literal is split before "32" because a hex
  // escape would swallow those digits.
  const std::string &q = AskedQuestions()[0];
  // "ＢＶ32 : 開く|メモリ\nが足りません" in Shift-JIS bytes.
  EXPECT_EQ(q, "\x82\x61\x82\x75" "32 : \x8A\x4A\x82\xAD|\x83\x81\x83\x82\x83\x8A\n"
               "\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1");
  char caption[64];
  EXPECT_STREQ(MessageCaption(nullptr, caption), "ＢＶ32 : ");
}

int helpContext = 77;
std::vector<int> contextsSeen;
// Returns the previous context, which lets the dialog put it back afterwards.
int setContext(int c) {
  int old = helpContext;
  helpContext = c;
  contextsSeen.push_back(c);
  return old;
}

TEST_F(ErrorTest, DialogTurnsFormatNewlinesIntoCrLfOnly) {
  StoreHook.setHelpContext = setContext;
  contextsSeen.clear();
  ScriptAnswers({ANSWER_NO});
  // Only the newline of the format gains a CR; the one arriving through %s stays a bare LF.
  EXPECT_EQ(MessageDialogPrintf("保存", 108, 404, "a\nb%s%d", "\nc", 5), ANSWER_NO);
  ASSERT_EQ(AskedQuestions().size(), 1u);
  EXPECT_EQ(AskedQuestions()[0], "ＢＶ32 : 保存|a\r\nb\nc5");
  EXPECT_EQ(MessageDialogLastAnswer, ANSWER_NO);
  EXPECT_EQ(contextsSeen, (std::vector<int>{0, 77})) << "help context 0 while shown";
  EXPECT_EQ(helpContext, 77);
}

// Flags 76 and 108 give the same buttons and differ only by 32, yet only 108 accepts cancel. 78
// accepts it without that bit, having a Cancel button.
TEST_F(ErrorTest, DialogButtonRules) {
  static const struct { unsigned flags; unsigned style; } styles[] = {
      {97, ASK_OK | ASK_ICONEXCLAMATION},
      {108, ASK_YESNO | ASK_ICONEXCLAMATION},
      {76, ASK_YESNO | ASK_ICONEXCLAMATION},
      {78, ASK_YESNOCANCEL | ASK_ICONEXCLAMATION},
      {0, ASK_OK},
      {3, ASK_OKCANCEL},
  };
  for (const auto &c : styles) EXPECT_EQ(MessageDialogAskStyle(c.flags), c.style) << c.flags;

  static const struct { unsigned flags; int id, allowed; } answers[] = {
      {76, ANSWER_CANCEL, 0},   // Yes, No, icon: Escape does nothing
      {108, ANSWER_CANCEL, 1},  // with the Escape flag it returns 2
      {76, ANSWER_YES, 1},      {76, ANSWER_NO, 1},     {76, ANSWER_OK, 0},
      {97, ANSWER_OK, 1},       {97, ANSWER_CANCEL, 1}, {97, ANSWER_YES, 0},
      {0, ANSWER_OK, 1},        // flags 0: the lone OK button closes it
      {78, ANSWER_CANCEL, 1},
  };
  for (const auto &c : answers)
    EXPECT_EQ(MessageDialogAnswerAllowed(c.flags, c.id), c.allowed) << c.flags << " " << c.id;
}

}  // namespace
