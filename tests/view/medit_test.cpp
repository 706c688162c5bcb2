// Start-up without windows: the command-line split, the options, the profile
// names, the choice of the settings store, reading and writing the settings,
// the key file with "BVINIERR.LOG", and the walk over the file arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/keyset.h"
#include "editor/store/document.h"
#include "editor/store/paths.h"
#include "editor/view/medit.h"
#include "editor/view/settings.h"
#include "lib/bvcore.h"
#include "lib/wfault.h"
#include "tests/support/testutil.h"

namespace {

std::vector<std::string> Args() {
  std::vector<std::string> v;
  for (int i = 0; i < ArgCount; i++) v.push_back(ArgVector[i]);
  return v;
}

struct Startup : ::testing::Test {
  std::string dir, exe;
  void SetUp() override {
    StartupReset();
    ClearAskScript();
    dir = TestTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    NormalizeDir();
    exe = dir + "/bvw32.exe";
  }
  void TearDown() override {
    StartupReset();
    ClearAskScript();
    SetCommandHost(nullptr);
  }
  void NormalizeDir() {
    char d[300];
    snprintf(d, sizeof d, "%s", dir.c_str());
    ASSERT_EQ(0u, NormalizePath(d));
    dir = d;
  }
  // One argument in double quotes: the test folder's path may hold a blank.
  static std::string Quoted(const std::string &arg) { return "\"" + arg + "\""; }
  // Splits "prog <args>", reads the options and sets the directories.
  void Start(const std::string &args) {
    ASSERT_EQ(1, SplitCommandLine(("prog " + args).c_str(), exe.c_str()));
    ReadOptions();
    SetDirectories();
  }
};

// The splitter: quotes, blanks, -S and the table's limit.
TEST_F(Startup, SplitCommandLine) {
  static const struct {
    const char *id, *line;
    std::vector<std::string> want;  // after the program path
  } cases[] = {
      {"empty", "", {}},
      {"program only", "\"C:/Program Files/bvw32.exe\"", {}},
      {"blanks and tabs", "prog  a\tb   c ", {"a", "b", "c"}},
      {"quoted", "prog \"a b\" c", {"a b", "c"}},
      {"open quote", "prog x \"a b c", {"x", "a b c"}},
      {"quote in a word", "prog a\"b c", {"a\"b", "c"}},
      {"-S rest", "prog -S a b  c", {"a b  c"}},
      {"/s rest", "prog x /s  y \"z\"", {"x", "y \"z\""}},
      {"-S nothing", "prog a -S   ", {"a"}},
      {"-S word", "prog -Sfoo bar", {"foo bar"}},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(1, SplitCommandLine(c.line, exe.c_str())) << c.id;
    std::vector<std::string> want = {exe};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(want, Args()) << c.id;
    EXPECT_EQ(nullptr, ArgVector[ArgCount]) << c.id;
  }
  EXPECT_EQ(1, SplitCommandLine(nullptr, exe.c_str()));
  EXPECT_EQ(1, ArgCount);
}

TEST_F(Startup, SplitKeepsAtMost199Entries) {
  std::string line = "prog";
  for (int i = 0; i < 250; i++) line += " f" + std::to_string(i);
  ASSERT_EQ(1, SplitCommandLine(line.c_str(), exe.c_str()));
  ASSERT_EQ(199, ArgCount);
  EXPECT_STREQ("f0", ArgVector[1]);
  EXPECT_STREQ("f197", ArgVector[198]);
  EXPECT_EQ(nullptr, ArgVector[199]);
}

TEST_F(Startup, Options) {
  Start("-3 /q -r -Z -c -#7 -Mmac.mac,Main -N -V -Iatok10 -X file.txt");
  EXPECT_EQ(3, RegistryLoadNum);
  EXPECT_EQ(3, RegistrySaveNum);
  EXPECT_EQ(1, StartupOption.registryGiven);
  EXPECT_EQ(1, StartSecondEditor);
  EXPECT_EQ(1, OpenReadOnly);
  EXPECT_EQ(1, StartResident);
  EXPECT_EQ(1, StartClipboard);
  EXPECT_EQ(7, FrameIconId);
  ASSERT_NE(nullptr, StartMacro);
  EXPECT_STREQ("mac.mac,Main", StartMacro);
  EXPECT_EQ(1, VerboseTrace);
  EXPECT_EQ(1, ImeKindOption());
  EXPECT_EQ(dir, ProgramDirectory);
  OpenReadOnly = 0;

  static const struct { const char *arg; int want; } ime[] = {
      {"-I!ATOK10", 0}, {"-IAtok10", 1}, {"-Iatok", -1}, {"", -1}};
  for (const auto &c : ime) {
    StartupReset();
    Start(c.arg);
    EXPECT_EQ(c.want, ImeKindOption()) << c.arg;
  }
  StartupReset();
  Start("-M -K -P");
  EXPECT_EQ(nullptr, StartMacro);  // an empty -M is ignored
  EXPECT_EQ(1, StartupOption.keyGiven);
  EXPECT_STREQ("", StartupOption.key);
  EXPECT_EQ(1, StartupOption.profileGiven);
}

TEST_F(Startup, WorkingDirectory) {
  char before[300];
  ASSERT_TRUE(GetCurrentDir(before, sizeof before));
  Start(Quoted("-O" + dir + "/sub"));  // missing: dropped, the current one is used
  EXPECT_STREQ(before, WorkingDirectory);
  StartupReset();
  Start(Quoted("-O" + dir));
  EXPECT_EQ(dir, WorkingDirectory);
  char now[300];
  ASSERT_TRUE(GetCurrentDir(now, sizeof now));
  EXPECT_EQ(dir, now);
  SetCurrentDir(before);
}

TEST_F(Startup, ProfileNames) {
  Start("");
  SetProfileNames();
  EXPECT_EQ(dir + "/BVW.INI", ProfileFileName);
  EXPECT_EQ(dir + "/BVWMODE.INI", FormatFileName);

  StartupReset();
  Start(Quoted("-P" + dir + "/conf/") + " " + Quoted("-F" + dir + "/conf/my.ini"));
  SetProfileNames();
  EXPECT_EQ(dir + "/conf/BVW.INI", ProfileFileName);
  EXPECT_EQ(dir + "/conf/my.ini", FormatFileName);

  StartupReset();
  Start(Quoted("-P" + dir + "\\a\\..\\b.ini"));
  SetProfileNames();
  EXPECT_EQ(dir + "/b.ini", ProfileFileName);
}

int NoFrame() { return -1; }
int FrameOnSet4() { return 4; }
int FrameOnFiles() { return 0; }
int SetExists(int n) { return n == 1 || n == 3; }

TEST_F(Startup, ChoiceOfTheStore) {
  static const struct {
    const char *id, *args;
    int (*frame)();
    int load, save, notice;
    const char *profile;  // expected profile name below dir
  } cases[] = {
      {"-P alone", "-Pp.ini", FrameOnSet4, 0, 0, 0, "/p.ini"},
      {"-P with a set", "-5 -Pp.ini", NoFrame, 5, 5, 0, "/p.ini"},
      {"-F alone", "-Ff.ini", FrameOnSet4, 0, 0, 0, "/BVW.INI"},
      {"running frame's set", "", FrameOnSet4, 4, 4, 0, "/BVW.INI"},
      {"running frame on files", "", FrameOnFiles, 0, 0, 0, "/BVW.INI"},
      {"set 1 by default", "", NoFrame, 1, 1, 0, "/BVW.INI"},
      {"-3 exists", "-3", FrameOnSet4, 3, 3, 0, "/BVW.INI"},
      {"-7 missing", "-7", FrameOnSet4, 0, 7, 1, "/BVW.INI"},
  };
  for (const auto &c : cases) {
    StartupReset();
    RegistryLoadNum = 0;
    char cwd[300];
    ASSERT_TRUE(GetCurrentDir(cwd, sizeof cwd));
    SetCurrentDir(dir.c_str());
    Start(c.args);
    StoreProbes probes = {c.frame, SetExists};
    ChooseSettingsStore(&probes);
    SetCurrentDir(cwd);
    EXPECT_EQ(c.load, RegistryLoadNum) << c.id;
    EXPECT_EQ(c.save, RegistrySaveNum) << c.id;
    EXPECT_EQ(c.notice, RegistryNoticeDue()) << c.id;
    EXPECT_EQ(dir + c.profile, ProfileFileName) << c.id;
  }
  // "set 1 by default" with set 1 missing: files read, set 1 written.
  StartupReset();
  Start("");
  StoreProbes none = {NoFrame, [](int) { return 0; }};
  ChooseSettingsStore(&none);
  EXPECT_EQ(0, RegistryLoadNum);
  EXPECT_EQ(1, RegistrySaveNum);
  EXPECT_EQ(1, RegistryNoticeDue());
  RegistryLoadNum = 0;
}

// A missing profile is a notice; the defaults stay and the file appears at
// exit with the time of the save.
TEST_F(Startup, MissingProfileThenWrittenAtExit) {
  Start(Quoted("-P" + dir + "/BVW.INI"));
  SetProfileNames();
  ScriptAnswers({1});
  EXPECT_EQ(1, ReadAllSettings());
  ASSERT_EQ(1u, AskedQuestions().size());
  EXPECT_NE(std::string::npos, AskedQuestions()[0].find("指定されたプロファイルがありません"));
  EXPECT_NE(std::string::npos, AskedQuestions()[0].find(dir + "/BVW.INI"));

  WriteAllSettings();
  std::string text = ReadWholeFile(dir + "/BVW.INI");
  EXPECT_EQ(0u, text.find("[System]\r\ntime="));

  ClearAskScript();
  EXPECT_EQ(1, ReadAllSettings());
  EXPECT_TRUE(AskedQuestions().empty());  // now it exists
}

TEST_F(Startup, WritingTheSettings) {
  Start(Quoted("-P" + dir + "/BVW.INI"));
  SetProfileNames();
  ModeAllSave = 0;
  WriteAllSettings();
  EXPECT_FALSE(FileExists((dir + "/BVW.INI").c_str()));

  // Too large to be opened: nothing is written over it, and the user is told.
  ModeAllSave = 1;
  std::string big = "[Mode]\r\n" + std::string(0xF000, ';') + "\r\n";
  WriteWholeFile(dir + "/BVW.INI", big);
  ScriptAnswers({1});
  WriteAllSettings();
  EXPECT_EQ(big, ReadWholeFile(dir + "/BVW.INI"));
  EXPECT_EQ(1, AskedCount("設定を保存できませんでした"));

  // A full disk while the profile is written: the old file stays whole, and
  // the message names the file and the reason.
  WriteWholeFile(dir + "/BVW.INI", "[Mode]\r\nBackupn=3\r\n");
  for (int shortWrite = 0; shortWrite < 2; shortWrite++) {
    ScriptAnswers({1});
    if (shortWrite)
      FaultShortWrite(1, 10);
    else
      FaultInject(FAULT_WRITE, 1, BVERR_DISK_FULL, -1);
    WriteAllSettings();
    FaultReset();
    EXPECT_EQ("[Mode]\r\nBackupn=3\r\n", ReadWholeFile(dir + "/BVW.INI"));
    ASSERT_EQ(1u, AskedQuestions().size());
    const std::string &q = AskedQuestions()[0];
    EXPECT_NE(std::string::npos, q.find(dir + "/BVW.INI\n設定を保存できませんでした\n")) << q;
    EXPECT_NE(std::string::npos, q.find("(112)")) << q;
  }
  ClearAskScript();

  // A registry run whose save set a macro set to 0 exports to the program
  // directory; the set itself is not touched.
  RegistryLoadNum = 2;
  RegistrySaveNum = 0;
  WriteAllSettings();
  EXPECT_EQ(0, RegistryLoadNum);
  EXPECT_EQ(1, ForceSectionWrite);
  EXPECT_EQ(dir + "/BVW$$$.INI", ProfileFileName);
  EXPECT_EQ(dir + "/BVWM$$$.INI", FormatFileName);
  EXPECT_EQ(0u, ReadWholeFile(dir + "/BVW$$$.INI").find("[System]\r\ntime="));
}

struct KeyFile : Startup {
  void SetUp() override {
    Startup::SetUp();
    CommandHost h = {};
    h.iniErrorLog = IniErrorLogLine;
    SetCommandHost(&h);
    ASSERT_EQ(1, KeyTablesCreate());
  }
  void TearDown() override {
    KeyTablesDestroy();
    Startup::TearDown();
  }
};

// -K alone reads nothing; a missing file is a notice; errors go to the log,
// which replaces the documents of the command line.
TEST_F(KeyFile, ReadingAndTheErrorLog) {
  std::string log = dir + "/BVINIERR.LOG";
  Start("-K");
  int before = KeyBindingCount();
  EXPECT_EQ(1, ReadKeyFile());
  EXPECT_TRUE(AskedQuestions().empty());
  EXPECT_EQ(nullptr, KeyFileName);

  StartupReset();
  Start(Quoted("-K" + dir + "/none.ini"));
  ScriptAnswers({1});
  EXPECT_EQ(1, ReadKeyFile());
  ASSERT_EQ(1u, AskedQuestions().size());
  EXPECT_NE(std::string::npos, AskedQuestions()[0].find("指定されたキー定義ファイルがありません"));

  // The default name in the program directory, with two bad lines.
  StartupReset();
  ClearAskScript();
  WriteWholeFile(dir + "/BVWKEY.INI",
                 "[Key]\r\nCTRL A = Undo\r\nCTRL B = NoSuchCommand\r\nNOKEY\r\n");
  Start("");
  EXPECT_EQ(1, ReadKeyFile());
  EXPECT_TRUE(AskedQuestions().empty());
  ASSERT_NE(nullptr, KeyFileName);
  EXPECT_EQ(dir + "/BVWKEY.INI", KeyFileName);
  EXPECT_EQ(before, KeyBindingCount());  // CTRL A is a sequence row
  std::string text = ReadWholeFile(log);
  EXPECT_EQ(dir + "/BVWKEY.INI 3:CTRL B = NoSuchCommand\r\n" + dir + "/BVWKEY.INI 4:NOKEY\r\n",
            text);
  EXPECT_EQ(1, IniErrorLog(nullptr));  // it was written: opened instead of the files
  EXPECT_EQ(text, ReadWholeFile(log));

  // The next run without errors deletes the old log.
  StartupReset();
  Start("");
  EXPECT_EQ(0, IniErrorLog(nullptr));
  EXPECT_FALSE(FileExists(log.c_str()));
}

TEST_F(Startup, ErrorLogEntries) {
  Start("");
  std::string log = dir + "/BVINIERR.LOG";
  WriteWholeFile(log, "old run\r\n");
  EXPECT_EQ(1, IniErrorLog("%s %u:%s\r\n", "BVWKEY.INI", 12u, "bad"));
  EXPECT_EQ(1, IniErrorLog("%s", std::string(600, 'x').c_str()));  // cut to the line buffer
  EXPECT_EQ(1, IniErrorLog(nullptr));
  EXPECT_EQ("BVWKEY.INI 12:bad\r\n" + std::string(534, 'x'), ReadWholeFile(log));
  EXPECT_EQ(0, IniErrorLog(nullptr));  // closed already; the run's log stays
  EXPECT_TRUE(FileExists(log.c_str()));

  // The log cannot be made: 0.
  StartupReset();
  exe = dir + "/missing/bvw32.exe";
  Start("");
  EXPECT_EQ(0, IniErrorLog("x"));
}

struct Opened {
  std::string path;
  int line, column, pattern;
  int fromEnd = 0;  // the line counts back from the last one
  bool operator==(const Opened &o) const {
    return path == o.path && line == o.line && column == o.column && pattern == o.pattern &&
           fromEnd == o.fromEnd;
  }
};
std::ostream &operator<<(std::ostream &os, const Opened &o) {
  return os << o.path << "," << o.line << "," << o.column << (o.pattern ? " pattern" : "")
            << (o.fromEnd ? " from the end" : "");
}

TEST_F(Startup, FileArguments) {
  std::string d = dir + "/";
  static const struct {
    const char *id, *args;
    std::vector<Opened> want;  // paths below dir
  } cases[] = {
      {"commas in one", "a.txt,10,5", {{"a.txt", 9, 5, 0}}},
      {"commas apart", "a.txt ,10 ,5", {{"a.txt", 9, 5, 0}}},
      {"column apart", "a.txt,10 ,5 b", {{"a.txt", 9, 5, 0}, {"b", -1, 0, 0}}},
      {"line 0 is none", "a.txt,0,3", {{"a.txt", -1, 3, 0}}},
      {"-J next only", "-J20 a.txt b.txt", {{"a.txt", 19, 0, 0}, {"b.txt", -1, 0, 0}}},
      {"-J negative counts back", "-J-20 a.txt b.txt", {{"a.txt", 19, 0, 0, 1}, {"b.txt", -1, 0, 0}}},
      {"-J negative, a line wins", "-J-20 a.txt,3", {{"a.txt", 2, 0, 0}}},
      {"-J0", "-J0 a.txt", {{"a.txt", 0, 0, 0}}},
      {"-J and a line", "-J20 a.txt,3", {{"a.txt", 2, 0, 0}}},
      {"other option drops -J", "-J20 -R a.txt", {{"a.txt", -1, 0, 0}}},
      {"lone comma drops -J", "-J20 ,4 a.txt", {{"a.txt", -1, 0, 0}}},
      {"pattern", "*.c", {{"*.c", -1, 0, 1}}},
  };
  for (const auto &c : cases) {
    StartupReset();
    char cwd[300];
    ASSERT_TRUE(GetCurrentDir(cwd, sizeof cwd));
    SetCurrentDir(dir.c_str());
    Start(c.args);
    std::vector<Opened> got;
    FileArgumentWalk w;
    FileArgumentsBegin(&w);
    FileArgument a;
    while (FileArgumentNext(&w, &a)) {
      std::string p = a.path;
      if (!a.pattern && p.compare(0, d.size(), d) == 0) p = p.substr(d.size());
      got.push_back({p, a.line, a.column, a.pattern, a.fromEnd});
    }
    SetCurrentDir(cwd);
    OpenReadOnly = 0;
    EXPECT_EQ(c.want, got) << c.id;
  }
}

}  // namespace
