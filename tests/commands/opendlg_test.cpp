// Tests of open, save as and append: the checks of a target name (devices
// with and without extension, prefixes, wildcards, directories, the length
// limit, a kanji whose trail byte is 0x5C), Save As onto a file another
// document holds under another spelling (asked, never written), over an
// existing file (No asks for another name), under the document's own name;
// an untitled document's save going to Save As; an append that overwrites
// the end-of-file mark, and a failed one that leaves the target byte for
// byte; section OpenDialog written and read back; the history; the name of
// a recorded FileOpen line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/mode.h"
#include "editor/commands/opendlg.h"
#include "editor/store/document.h"
#include "editor/store/filelist.h"
#include "editor/store/openfile.h"
#include "editor/store/paths.h"
#include "editor/store/save.h"
#include "lib/ask.h"
#include "lib/debug.h"
#include "lib/wfault.h"
#include "lib/wfile.h"
#include "lib/yprofile.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace fs = std::filesystem;

namespace {

// A folder in the editor's own form (a drive letter on Windows), as every
// document's path is.
std::string NormalDir(const char *name) {
  char dir[WPATH_BUF];
  std::snprintf(dir, sizeof dir, "%s", TestTempDir(name).c_str());
  NormalizePath(dir);
  return dir;
}

TEST(OpenDialogNames, ReservedDevices) {
  struct {
    const char *name;
    int device;
  } cases[] = {
      {"CON", 1},          {"con.txt", 1},    {"C:/dir/NUL", 1},  {"com1.log", 1},
      {"LPT1", 1},         {"AUX.", 1},       {"prn:", 1},        {"C:\\x\\aux.c", 1},
      {"clock$", 1},       {"CON .txt", 1},   {"COM0", 0},        {"CONSOLE", 0},
      {"表CON", 0},        {"dir/CONx", 0},   {"LPT10", 0},       {"a.con", 0},
      {"C:/CON/a.txt", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(IsReservedDeviceName(c.name), c.device) << c.name;
}

TEST(OpenDialogNames, TargetChecks) {
  std::string dir = NormalDir("opendlg_names");
  fs::create_directories(dir + "/sub");
  struct {
    std::string name;
    uint32_t result;
  } cases[] = {
      {"", NAME_INVALID},
      {"ab:cd.txt", NAME_INVALID},
      {dir + "/a*.txt", NAME_INVALID},
      {dir + "/a?.txt", NAME_INVALID},
      {dir + "/sub", NAME_INVALID},
      {dir + "/CON", NAME_DEVICE},
      {dir + "/nul.txt", NAME_DEVICE},
      {dir + "/com1", NAME_DEVICE},
      {dir + "/LPT1.doc", NAME_DEVICE},
      {dir + "/aux", NAME_DEVICE},
      {dir + "/prn.txt", NAME_DEVICE},
      {dir + "/表.txt", NAME_OK},
      {dir + "/ok.txt", NAME_OK},
  };
  for (const auto &c : cases) {
    char name[WPATH_BUF];
    std::snprintf(name, sizeof name, "%s", c.name.c_str());
    EXPECT_EQ(CheckTargetName(name), c.result) << c.name;
  }
  // The kanji keeps its 0x5C trail byte: no separator is made of it.
  char kanji[WPATH_BUF];
  std::snprintf(kanji, sizeof kanji, "%s/表.txt", dir.c_str());
  ASSERT_EQ(CheckTargetName(kanji), (uint32_t)NAME_OK);
  std::string k(kanji);
  EXPECT_EQ(k.substr(k.size() - 7), "/表.txt");
  // Near the length limit: the system's own (259 bytes for its ANSI calls)
  // passes, the editor's (270) does not.
  std::string base = dir + "/";
  std::string at = base + std::string(259 - base.size(), 'n');
  std::string over = base + std::string(WPATH_MAX - base.size(), 'n');
  char name[WPATH_BUF];
  std::snprintf(name, sizeof name, "%s", at.c_str());
  EXPECT_EQ(CheckTargetName(name), (uint32_t)NAME_OK);
  std::snprintf(name, sizeof name, "%s", over.c_str());
  EXPECT_NE(CheckTargetName(name), (uint32_t)NAME_OK);
}

TEST(OpenDialogNames, RecordedFileOpenLines) {
  struct {
    const char *line;
    int ok;
    const char *name;
  } cases[] = {
      {"FileOpen \"C:/a b/c,d.txt\"", 1, "C:/a b/c,d.txt"},
      {"FileOpen C:/x.txt", 1, "C:/x.txt"},
      {"FileOpen,\tC:/表.txt", 1, "C:/表.txt"},
      {"FileOpen \"C:/open", 0, ""},
      {"FileOpen", 0, ""},
  };
  for (const auto &c : cases) {
    char out[WPATH_BUF];
    EXPECT_EQ(FileOpenArgName(c.line, out), c.ok) << c.line;
    if (c.ok) EXPECT_STREQ(out, c.name) << c.line;
  }
  std::string longLine = "FileOpen \"" + std::string(256, 'x') + "\"";
  char out[WPATH_BUF];
  EXPECT_EQ(FileOpenArgName(longLine.c_str(), out), 0);
}

TEST(OpenDialogSection, WrittenAndReadBack) {
  std::string dir = TestTempDir("opendlg_section");
  std::string path = dir + "/BVW.INI";
  SetSettingsStore(nullptr);
  OpenDlg.sort = FSORT_RDATE;
  OpenDlg.yoko = 3;
  OpenDlg.printBinary = 1;
  OpenDlg.printBackup = 0;
  OpenDlg.backSpaceDir = 0;
  for (auto &h : OpenDlg.history) h[0] = 0;
  std::strcpy(OpenDlg.history[0], "*.c;*.h");
  std::strcpy(OpenDlg.history[1], "C:/表/メモ.txt");
  for (auto &d : OpenDlg.dirs) d[0] = 0;
  std::strcpy(OpenDlg.dirs[0], "C:/src");
  std::strcpy(OpenDlg.dirs[9], "D:/表/資料");
  ProfileHandle *h = SettingsStore.openWrite(path.c_str());
  ASSERT_NE(h, nullptr);
  SaveOpenDialogOptions(h);
  SaveOpenDialogLists(h);
  ASSERT_EQ(SettingsStore.closeSave(h, path.c_str()), 1);
  // The ';' of the history is stored as ','.
  EXPECT_NE(ReadWholeFile(path).find("File1=*.c,*.h"), std::string::npos) << ReadWholeFile(path);

  OpenDialogState saved = OpenDlg;
  OpenDlg = OpenDialogState();
  h = SettingsStore.openRead(path.c_str());
  ASSERT_NE(h, nullptr);
  LoadOpenDialogOptions(h);
  ASSERT_EQ(LoadOpenDialogLists(h), 1);
  SettingsStore.close(h);
  EXPECT_EQ(OpenDlg.sort, saved.sort);
  EXPECT_EQ(OpenDlg.yoko, 3);
  EXPECT_EQ(OpenDlg.printBinary, 1);
  EXPECT_EQ(OpenDlg.printBackup, 0);
  EXPECT_EQ(OpenDlg.backSpaceDir, 0);
  EXPECT_STREQ(OpenDlg.history[0], "*.c;*.h");
  EXPECT_STREQ(OpenDlg.history[1], "C:/表/メモ.txt");
  EXPECT_STREQ(OpenDlg.history[2], "");
  EXPECT_STREQ(OpenDlg.dirs[0], "C:/src");
  EXPECT_STREQ(OpenDlg.dirs[9], "D:/表/資料");
  EXPECT_STREQ(OpenDlg.patterns[1], "*.c;*.h;*.cpp");

  // Values the reader does not know take their defaults.
  WriteWholeFile(path, "[OpenDialog]\r\nSORT=SIZE\r\nYOKO=\r\n");
  h = SettingsStore.openRead(path.c_str());
  ASSERT_NE(h, nullptr);
  LoadOpenDialogOptions(h);
  SettingsStore.close(h);
  EXPECT_EQ(OpenDlg.sort, FSORT_NAME);
  EXPECT_EQ(OpenDlg.yoko, 1);
  EXPECT_EQ(OpenDlg.backSpaceDir, 1);
}

TEST(OpenDialogSection, HistoryKeepsTwentyNewestFirst) {
  for (auto &h : OpenDlg.history) h[0] = 0;
  for (int i = 0; i < 25; i++) PushHistory(("f" + std::to_string(i) + ".txt").c_str());
  EXPECT_STREQ(OpenDlg.history[0], "f24.txt");
  EXPECT_STREQ(OpenDlg.history[19], "f5.txt");
  PushHistory("F10.TXT");  // an equal entry moves up, nothing drops out
  EXPECT_STREQ(OpenDlg.history[0], "F10.TXT");
  EXPECT_STREQ(OpenDlg.history[1], "f24.txt");
  EXPECT_STREQ(OpenDlg.history[19], "f5.txt");
  PushHistory(std::string(100, 'x').c_str());
  EXPECT_EQ(std::strlen(OpenDlg.history[0]), (size_t)OPEN_HISTORY_TEXT);
}

// The flows over real files, with the dialogs standing in.
std::vector<std::string> DialogNames;  // what the next dialogs answer, in order
int DialogCalls;
int DialogTypes[8];
int Retitled;

int FakeDialog(char *path, const char *, int type) {
  if (DialogCalls < 8) DialogTypes[DialogCalls] = type;
  if (DialogCalls >= (int)DialogNames.size()) return FDLG_CANCELLED;
  std::snprintf(path, WPATH_BUF, "%s", DialogNames[DialogCalls++].c_str());
  return FDLG_CHOSEN;
}
void FakeRetitle(Document *) { Retitled++; }

class OpenDialogFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = NormalDir("opendlg_flow");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", NormalDir("opendlg_program").c_str());
    StoreTestUp(160);
    StoreTestLoaderUp();
    Backupn = 0;
    IMEOffFileDlg = 0;
    FileDialogHook = FileDialogHooks();
    FileDialogHook.commonDialog = FakeDialog;
    FileDialogHook.retitle = FakeRetitle;
    DialogNames.clear();
    DialogCalls = Retitled = 0;
    ScriptAnswers({});
    doc = &DocumentTable[0];
    ASSERT_TRUE(StoreTestFill(doc, {"x", "y"}, "a.txt"));
    setPath(doc, "a.txt");
    other = &DocumentTable[1];
    ASSERT_TRUE(StoreTestFill(other, {"other"}, "b.txt"));
    setPath(other, "b.txt");
  }
  void TearDown() override {
    FaultReset();
    StoreTestFilesDown();
    ClearAskScript();
    FileDialogHook = FileDialogHooks();
    SaveHook = SaveHooks();
  }
  void setPath(Document *d, const char *name) {
    std::snprintf(d->path, DOC_PATH_SIZE, "%s/%s", dir.c_str(), name);
    std::snprintf(d->name, DOC_PATH_SIZE, "%s", name);
  }
  std::string p(const char *name) { return dir + "/" + name; }
  std::vector<std::string> files() {
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string dir;
  Document *doc = nullptr, *other = nullptr;
};

TEST_F(OpenDialogFlow, SaveAsOntoAFileAnotherDocumentHoldsAsksAndWritesNothing) {
  // The other document's file under another spelling.
  DialogNames = {dir + "/./B.TXT"};
  ScriptAnswers({ANSWER_CANCEL});
  EXPECT_EQ(SaveAsFlow(doc, nullptr), 0);
  EXPECT_EQ(AskedCount("編集中"), 1);
  EXPECT_FALSE(fs::exists(p("b.txt")));
  EXPECT_FALSE(fs::exists(p("B.TXT")));
  EXPECT_EQ(std::string(doc->path), p("a.txt"));
  // OK asks for another name: the dialog comes again.
  DialogNames = {p("b.txt"), p("c.txt")};
  DialogCalls = 0;
  ScriptAnswers({ANSWER_OK});
  EXPECT_EQ(SaveAsFlow(doc, nullptr), 1);
  EXPECT_EQ(DialogCalls, 2);
  EXPECT_EQ(ReadWholeFile(p("c.txt")), "x\r\ny\r\n");
  EXPECT_EQ(std::string(doc->path), p("c.txt"));
  EXPECT_STREQ(doc->name, "c.txt");
  EXPECT_EQ(Retitled, 1);
  EXPECT_EQ(DialogTypes[0], FDLG_SAVE_AS);
}

TEST_F(OpenDialogFlow, SaveAsRefusesDevicesAndKeepsTheOwnName) {
  for (const char *device : {"CON", "nul.txt", "COM1.log", "LPT1", "AUX", "PRN.txt"}) {
    ClearAskScript();
    ScriptAnswers({ANSWER_OK});
    EXPECT_EQ(SaveAsFlow(doc, p(device).c_str()), 0) << device;
    EXPECT_EQ(AskedCount("デバイス"), 1) << device;
  }
  EXPECT_EQ(files(), (std::vector<std::string>{}));
  // Its own name in other letters: nothing to do, nothing asked.
  ClearAskScript();
  std::string own = dir + "/A.TXT";
  EXPECT_EQ(SaveAsFlow(doc, own.c_str()), 1);
  EXPECT_TRUE(AskedQuestions().empty());
  EXPECT_EQ(files(), (std::vector<std::string>{}));
}

TEST_F(OpenDialogFlow, SaveAsOverAnExistingFileAsksAndNoChoosesAgain) {
  WriteWholeFile(p("c.txt"), "keep");
  DialogNames = {p("c.txt"), p("d.txt")};
  ScriptAnswers({ANSWER_NO});
  EXPECT_EQ(SaveAsFlow(doc, nullptr), 1);
  EXPECT_EQ(AskedCount("すでに存在します"), 1);
  EXPECT_EQ(ReadWholeFile(p("c.txt")), "keep");
  EXPECT_EQ(ReadWholeFile(p("d.txt")), "x\r\ny\r\n");
  DialogNames = {p("c.txt")};
  DialogCalls = 0;
  ScriptAnswers({ANSWER_YES});
  EXPECT_EQ(SaveAsFlow(doc, nullptr), 1);
  EXPECT_EQ(ReadWholeFile(p("c.txt")), "x\r\ny\r\n");
}

TEST_F(OpenDialogFlow, AnUntitledDocumentsSaveGoesToSaveAs) {
  Document *untitled = &DocumentTable[2];
  ASSERT_TRUE(StoreTestFill(untitled, {"new"}, "(無題)"));
  untitled->path[0] = 0;
  std::strcpy(untitled->name, UntitledName);
  SaveHook.saveAs = SaveAsForSaver;
  DialogNames = {p("named.txt")};
  EXPECT_EQ(SaveDocWithStatus(untitled, nullptr), 1);
  EXPECT_EQ(ReadWholeFile(p("named.txt")), "new\r\n");
  EXPECT_EQ(std::string(untitled->path), p("named.txt"));
  // Cancelled: not saved, nothing written.
  Document *second = &DocumentTable[3];
  ASSERT_TRUE(StoreTestFill(second, {"more"}, "(無題)"));
  second->path[0] = 0;
  std::strcpy(second->name, UntitledName);
  EXPECT_EQ(SaveDocWithStatus(second, nullptr), 0);
  EXPECT_EQ(files(), (std::vector<std::string>{"named.txt"}));
}

TEST_F(OpenDialogFlow, AppendOverwritesTheEndOfFileMark) {
  WriteWholeFile(p("t.txt"), std::string("old\r\n\x1A", 6));
  EXPECT_EQ(AppendToFileFlow(doc, p("t.txt").c_str()), 1);
  EXPECT_EQ(ReadWholeFile(p("t.txt")), "old\r\nx\r\ny\r\n");
  // A file without a mark: behind its end; a new file: made.
  EXPECT_EQ(AppendToFileFlow(doc, p("t.txt").c_str()), 1);
  EXPECT_EQ(ReadWholeFile(p("t.txt")), "old\r\nx\r\ny\r\nx\r\ny\r\n");
  EXPECT_EQ(AppendToFileFlow(doc, p("n.txt").c_str()), 1);
  EXPECT_EQ(ReadWholeFile(p("n.txt")), "x\r\ny\r\n");
  // From the dialog a new file is asked for first.
  DialogNames = {p("m.txt")};
  ScriptAnswers({ANSWER_CANCEL});
  EXPECT_EQ(AppendToFileFlow(doc, nullptr), 0);
  EXPECT_EQ(AskedCount("ディスクにありません"), 1);
  EXPECT_FALSE(fs::exists(p("m.txt")));
  EXPECT_EQ(DialogTypes[0], FDLG_APPEND);
}

// In debug mode a file made by appending is named to the debug viewer with
// the answer that made it (0: a given name, made without asking); a file
// that exists is not.
TEST_F(OpenDialogFlow, DebugModeNamesTheFileAnAppendMakes) {
  DebugFlag(1);
  DebugCaptureBegin();
  EXPECT_EQ(AppendToFileFlow(doc, p("given.txt").c_str()), 1);
  DialogNames = {p("asked.txt")};
  ScriptAnswers({ANSWER_YES});
  EXPECT_EQ(AppendToFileFlow(doc, nullptr), 1);
  EXPECT_EQ(AppendToFileFlow(doc, p("given.txt").c_str()), 1);  // exists now
  std::string lines = DebugCaptured();
  DebugCaptureEnd();
  DebugFlag(0);
  std::string given = "[appendname=" + p("given.txt") + " 0]";
  std::string asked = "[appendname=" + p("asked.txt") + " " + std::to_string(ANSWER_YES) + "]";
  size_t at = lines.find(given);
  EXPECT_NE(at, std::string::npos) << lines;
  EXPECT_NE(lines.find(asked, at), std::string::npos) << lines;
  size_t count = 0;
  for (size_t i = lines.find("[appendname="); i != std::string::npos; i = lines.find("[appendname=", i + 1))
    count++;
  EXPECT_EQ(count, 2u) << lines;
}

TEST_F(OpenDialogFlow, AFailedAppendLeavesTheTargetByteForByte) {
  const std::string before("old\r\n\x1A", 6);
  struct {
    const char *what;
    int kind;
  } faults[] = {{"write", FAULT_WRITE}, {"rename", FAULT_RENAME}, {"flush", FAULT_FLUSH},
                {"read", FAULT_READ},   {"close", FAULT_CLOSE}};
  for (const auto &f : faults) {
    WriteWholeFile(p("t.txt"), before);
    FaultInject(f.kind, 1, BVERR_DISK_FULL, -1);
    EXPECT_EQ(AppendToFileFlow(doc, p("t.txt").c_str()), 0) << f.what;
    FaultReset();
    EXPECT_EQ(ReadWholeFile(p("t.txt")), before) << f.what;
    EXPECT_EQ(files(), (std::vector<std::string>{"t.txt"})) << f.what;
  }
  WriteWholeFile(p("t.txt"), before);
  FaultShortWrite(1, 2);
  EXPECT_EQ(AppendToFileFlow(doc, p("t.txt").c_str()), 0);
  FaultReset();
  EXPECT_EQ(ReadWholeFile(p("t.txt")), before);
}

TEST_F(OpenDialogFlow, AppendToAFileADocumentHoldsIsRefused) {
  WriteWholeFile(p("b.txt"), "disk");
  ScriptAnswers({ANSWER_CANCEL});
  EXPECT_EQ(AppendToFileFlow(doc, (dir + "/B.txt").c_str()), 0);
  EXPECT_EQ(AskedCount("編集中"), 1);
  EXPECT_EQ(ReadWholeFile(p("b.txt")), "disk");
}

}  // namespace

namespace {

WindowRef NextWindow = (WindowRef)(intptr_t)0x500;
WindowRef CreateStub(Document *doc, int, int, const int32_t *) {
  doc->firstWindow = NextWindow;
  NextWindow = (WindowRef)((intptr_t)NextWindow + 1);
  return doc->firstWindow;
}

// A key macro recorded around FileOpen holds the name in quotes, so a name
// with a blank and a comma opens again on replay without a dialog.
TEST_F(OpenDialogFlow, ARecordedOpenReplaysANameWithBlanksAndCommas) {
  WriteWholeFile(p("a b,c.txt"), "text\r\n");
  OpenFileHook.createWindow = CreateStub;
  ExtOpenDialog = 0;
  CommandHost h = {};
  h.query = [](int what, const Document *) { return what == Q_FREE_DOC_SLOT ? 1 : 0; };
  SetCommandHost(&h);
  ASSERT_EQ(CommandNameIndexCreate(), 1);
  KeyMacroBindCommands();
  OpenDialogBindCommands();
  DispatchInput(nullptr, IDM_KeyMacroStart, INPUT_COMMAND);
  ASSERT_EQ(KeyMacroRecording, 1);
  DialogNames = {p("a b,c.txt")};
  DispatchInput(nullptr, IDM_FileOpen, INPUT_COMMAND);
  DispatchInput(nullptr, IDM_KeyMacroStart, INPUT_COMMAND);
  int n = 0;
  const char *t = KeyMacroText(&n);
  ASSERT_TRUE(t);
  std::string text(t, (size_t)n);
  EXPECT_NE(text.find("FileOpen \"" + p("a b,c.txt") + "\""), std::string::npos) << text;
  int slot = FindDocByPath(p("a b,c.txt").c_str());
  ASSERT_GE(slot, 0);
  // Replay: the line's handler opens the file it names, without a dialog.
  WriteWholeFile(p("x y,z.txt"), "more\r\n");
  char line[WPATH_BUF + 16];
  std::snprintf(line, sizeof line, "FileOpen \"%s\"", p("x y,z.txt").c_str());
  ArgCommandHandler replay = nullptr;
  for (ArgCommand *a = ArgCommands; a->name[0]; a++)
    if (!std::strcmp(a->name, "FileOpen")) replay = a->handler;
  ASSERT_TRUE(replay);
  int calls = DialogCalls;
  replay(nullptr, line);
  EXPECT_EQ(DialogCalls, calls);
  EXPECT_GE(FindDocByPath(p("x y,z.txt").c_str()), 0);
  KeyMacroFree();
  CommandNameIndexFree();
  OpenFileHook = OpenFileHooks();
  SetCommandHost(nullptr);
  ExtOpenDialog = 1;
}

}  // namespace
