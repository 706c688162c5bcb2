// The hand-over between two editors without windows: the texts a second
// start sends for its command line, and the receiver's checks of data that
// comes from another process (lengths, terminators, paths, help texts).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/commands/commands.h"
#include "editor/store/paths.h"
#include "editor/view/frame.h"
#include "editor/view/instance.h"
#include "editor/view/medit.h"
#include "tests/support/testutil.h"

namespace {

// ---- the receiver's copy of WM_COPYDATA --------------------------------------------------

TEST(HandOverText, CopyStaysWithinTheData) {
  char out[8];
  // Without a terminator: the stated bytes only, terminated here.
  const char raw[] = {'a', 'b', 'c', 'X', 'X'};
  EXPECT_EQ(HANDOVER_TEXT, CopyHandOverText(raw, 3, out, sizeof out));
  EXPECT_STREQ("abc", out);
  // An embedded zero ends the text.
  EXPECT_EQ(HANDOVER_TEXT, CopyHandOverText("ab\0cd", 6, out, sizeof out));
  EXPECT_STREQ("ab", out);
  EXPECT_EQ(HANDOVER_TEXT, CopyHandOverText("", 1, out, sizeof out));
  EXPECT_STREQ("", out);
  // No data at all.
  EXPECT_EQ(HANDOVER_NO_TEXT, CopyHandOverText(nullptr, 0, out, sizeof out));
  EXPECT_EQ(HANDOVER_NO_TEXT, CopyHandOverText("abc", 0, out, sizeof out));
  // A length without data, and texts that do not fit, with or without zero.
  strcpy(out, "old");
  EXPECT_EQ(HANDOVER_REFUSED, CopyHandOverText(nullptr, 5, out, sizeof out));
  EXPECT_STREQ("", out);
  EXPECT_EQ(HANDOVER_REFUSED, CopyHandOverText("12345678", 9, out, sizeof out));
  EXPECT_EQ(HANDOVER_REFUSED, CopyHandOverText("12345678", 8, out, sizeof out));
  EXPECT_STREQ("", out);
  EXPECT_EQ(HANDOVER_TEXT, CopyHandOverText("1234567", 8, out, sizeof out));
  EXPECT_STREQ("1234567", out);
  // A large record whose text is short is taken up to its zero.
  std::string big(100000, 'z');
  big[2] = 0;
  EXPECT_EQ(HANDOVER_TEXT, CopyHandOverText(big.data(), (uint32_t)big.size(), out, sizeof out));
  EXPECT_STREQ("zz", out);
}

// ---- 3032 texts -------------------------------------------------------------------------

struct HandOver : ::testing::Test {
  std::string dir;
  char cwd[300];
  void SetUp() override {
    StartupReset();
    dir = TestTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    char d[300];
    snprintf(d, sizeof d, "%s", dir.c_str());
    ASSERT_EQ(0u, NormalizePath(d));
    dir = d;
    ASSERT_TRUE(GetCurrentDir(cwd, sizeof cwd));
    SetCurrentDir(dir.c_str());
  }
  void TearDown() override {
    SetCurrentDir(cwd);
    StartupReset();
  }
};

TEST_F(HandOver, OpenFileTexts) {
  FileArgument a;
  EXPECT_EQ(0u, ParseOpenFileText("a.txt,10,5", &a));
  EXPECT_EQ(dir + "/a.txt", a.path);
  EXPECT_EQ(9, a.line);
  EXPECT_EQ(5, a.column);
  EXPECT_EQ(0u, ParseOpenFileText("b.txt", &a));
  EXPECT_EQ(-1, a.line);
  EXPECT_EQ(0, a.column);
  EXPECT_EQ(0u, ParseOpenFileText("b.txt,x,y", &a));  // not numbers: no line, no column
  EXPECT_EQ(-1, a.line);
  EXPECT_EQ(0, a.column);
  EXPECT_EQ(0u, ParseOpenFileText("*.c", &a));
  EXPECT_EQ(1, a.pattern);
  EXPECT_EQ("*.c", std::string(a.path));

  EXPECT_EQ((uint32_t)BVERR_INVALID_DATA, ParseOpenFileText("", &a));
  EXPECT_EQ((uint32_t)BVERR_INVALID_DATA, ParseOpenFileText(",10", &a));
  std::string longPath(WPATH_MAX, 'p');
  EXPECT_EQ((uint32_t)BVERR_INVALID_DATA, ParseOpenFileText(longPath.c_str(), &a));
  EXPECT_EQ((uint32_t)BVERR_INVALID_DATA, ParseOpenFileText((longPath + ",3").c_str(), &a));
  // A path that fits here but not once made absolute.
  std::string nearLimit(WPATH_MAX - 2, 'q');
  EXPECT_EQ((uint32_t)BVERR_INVALID_NAME, ParseOpenFileText(nearLimit.c_str(), &a));
  EXPECT_EQ(1, a.invalid);
}

// ---- help texts (3035, 3044) -----------------------------------------------------------------

TEST(HelpText, OnlyCommandsOfTheTableRun) {
  HelpRequest r;
  ParseHelpText("IDM_FileOpen", &r);
  EXPECT_EQ(HELPREQ_COMMAND, r.kind);
  EXPECT_EQ((uint32_t)IDM_FileOpen, r.command);
  ParseHelpText("FileOpen", &r);
  EXPECT_EQ(HELPREQ_COMMAND, r.kind);
  EXPECT_EQ((uint32_t)IDM_FileOpen, r.command);
  for (const char *refused : {"", "IDM_", "IDM_NoSuchCommand", "NoSuchCommand", "idm_FileOpen",
                              "FileOpen ", "IDM_FileOpen\r", "$", "#", "1137", "-M x.mac"}) {
    ParseHelpText(refused, &r);
    EXPECT_EQ(HELPREQ_NOTHING, r.kind) << refused;
    EXPECT_EQ(0u, r.command) << refused;
  }
  ParseHelpText(nullptr, &r);
  EXPECT_EQ(HELPREQ_NOTHING, r.kind);
}

TEST(HelpText, PagesMacrosAndTheCommandList) {
  HelpRequest r;
  ParseHelpText("IDD_MODE2", &r);
  EXPECT_EQ(HELPREQ_SETTINGS_PAGE, r.kind);
  EXPECT_STREQ("IDD_MODE2", r.name);
  ParseHelpText("$SAMPLE.MAC,Main", &r);
  EXPECT_EQ(HELPREQ_MACRO, r.kind);
  EXPECT_STREQ("SAMPLE.MAC,Main", r.macro);
  static const struct { const char *text, *selected; } lists[] = {
      {"#IDD_MODE2", "ModeSetFormat"},
      {"#idd_modeall1", "ModeSetAllWindow"},
      {"#IDD_MODEALL", "ModeSetAllWindow"},
      {"#FileOpen", "FileOpen"},
  };
  for (const auto &c : lists) {
    ParseHelpText(c.text, &r);
    EXPECT_EQ(HELPREQ_COMMAND_LIST, r.kind) << c.text;
    EXPECT_STREQ(c.selected, r.name) << c.text;
  }
  // A name longer than the record holds is refused, not cut.
  std::string longName = "IDD_" + std::string(HANDOVER_NAME_MAX, 'X');
  ParseHelpText(longName.c_str(), &r);
  EXPECT_EQ(HELPREQ_NOTHING, r.kind);
  ParseHelpText(("#" + longName.substr(4)).c_str(), &r);
  EXPECT_EQ(HELPREQ_NOTHING, r.kind);
}

// ---- the sender's walk -----------------------------------------------------------------------

std::vector<std::pair<int, std::string>> Sent;
int FrameEnabled = 1;
int Beeps;

int PortEnabled() { return FrameEnabled; }
void PortBeep() { Beeps++; }
int PortSend(int number, const char *text) {
  Sent.push_back({number, text ? text : "(none)"});
  return 0;
}

struct Walk {
  int result, sent;
};

Walk HandOverWalk(const std::string &dir, const std::string &args) {
  Sent.clear();
  Beeps = 0;
  EXPECT_EQ(1, SplitCommandLine(("prog " + args).c_str(), (dir + "/bvw32.exe").c_str()));
  HandOverPort port = {PortEnabled, PortBeep, PortSend, nullptr};
  static char buffer[HANDOVER_BUFFER];
  Walk w;
  w.result = HandOverArguments(&port, buffer, &w.sent);
  return w;
}

TEST_F(HandOver, ArgumentsBecomeOneTextPerFile) {
  std::string d = dir + "/";
  static const struct {
    const char *id, *args;
    std::vector<std::pair<int, std::string>> want;  // "@" stands for the folder
  } cases[] = {
      {"commas apart", "a.txt ,10 ,5", {{3032, "@a.txt,10,5"}}},
      {"commas in one", "a.txt,10,5", {{3032, "@a.txt,10,5"}}},
      {"line apart", "a.txt,10 ,5 b", {{3032, "@a.txt,10,5"}, {3032, "@b"}}},
      {"-J", "-J7 b.txt", {{3032, "@b.txt,7"}}},
      {"-J negative, next only", "-J-7 b.txt c", {{3032, "@b.txt,7"}, {3032, "@c"}}},
      {"-J and a line", "-J7 b.txt,3", {{3032, "@b.txt,3"}}},
      {"-C", "-C", {{3032, "(none)"}}},
      {"-M", "-MSAMPLE.MAC,Main a", {{3034, "SAMPLE.MAC,Main"}, {3032, "@a"}}},
      {"lone comma", ",4 a", {{3032, "@a"}}},
      {"other options", "-R -2 -K a", {{3032, "@a"}}},
  };
  for (const auto &c : cases) {
    Walk w = HandOverWalk(dir, c.args);
    EXPECT_EQ(HANDOVER_DONE, w.result) << c.id;
    EXPECT_EQ(1, w.sent) << c.id;
    std::vector<std::pair<int, std::string>> want = c.want;
    for (auto &m : want)
      if (m.second[0] == '@') m.second = d + m.second.substr(1);
    EXPECT_EQ(want, Sent) << c.id;
  }
}

TEST_F(HandOver, NothingSentQAndADisabledFrame) {
  // Nothing to hand over; -M alone does not count as sent.
  Walk w = HandOverWalk(dir, "");
  EXPECT_EQ(HANDOVER_DONE, w.result);
  EXPECT_EQ(0, w.sent);
  w = HandOverWalk(dir, "-Mx.mac");
  EXPECT_EQ(0, w.sent);
  EXPECT_EQ(1u, Sent.size());
  // -Q: what came before it is handed over, then this editor starts.
  w = HandOverWalk(dir, "a -Q b");
  EXPECT_EQ(HANDOVER_START, w.result);
  ASSERT_EQ(1u, Sent.size());
  EXPECT_EQ(dir + "/a", Sent[0].second);
  // A frame in a modal dialog: a beep for each file, -C and -M.
  FrameEnabled = 0;
  w = HandOverWalk(dir, "a b -C -Mx");
  FrameEnabled = 1;
  EXPECT_EQ(0, w.sent);
  EXPECT_TRUE(Sent.empty());
  EXPECT_EQ(4, Beeps);
  // A path that cannot be made absolute within the limit, and a text too
  // long for the buffer, are not sent; each path says why.
  ScriptAnswers({1, 1});
  w = HandOverWalk(dir, std::string(WPATH_MAX, 'p') + " " + std::string(WPATH_MAX - 2, 'q') + " a," +
                   std::string(HANDOVER_BUFFER, '9'));
  EXPECT_EQ(0, w.sent);
  EXPECT_TRUE(Sent.empty());
  ASSERT_EQ(2u, AskedQuestions().size());
  EXPECT_EQ(2, AskedCount("このファイルは開けません"));
  EXPECT_NE(std::string::npos, AskedQuestions()[0].find(std::string(WPATH_MAX, 'p') + "\n"));
  EXPECT_NE(std::string::npos, AskedQuestions()[0].find("パス名が長すぎます(269 バイトまで)"));
  EXPECT_NE(std::string::npos, AskedQuestions()[1].find(std::string(WPATH_MAX - 2, 'q') + "\n"));
  ClearAskScript();
}

}  // namespace
