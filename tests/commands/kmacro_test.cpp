// Tests of key macros: recording typed text (Shift-JIS too), plain commands
// and self-recording commands with arguments through the dispatcher, then
// replaying them into a second document one step at a time and comparing the
// handler calls and the text; the joining of typed text into lines and the
// step-buffer limit; the 8000-byte limit on recording and on files; ".BKM"
// files and "BVWKEYM"; the ways playing ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/keyset.h"
#include "editor/commands/kmacro.h"
#include "editor/search/searchhost.h"
#include "editor/store/document.h"
#include "editor/store/file.h"
#include "editor/store/hooks.h"
#include "lib/ask.h"
#include "lib/wfnsplit.h"
#include "lib/bvcore.h"
#include "lib/yerror.h"
#include "lib/wfault.h"
#include "tests/store/editmodel.h"
#include "tests/support/testutil.h"

namespace {

WindowRef const WIN_A = (WindowRef)0x100;
WindowRef const WIN_B = (WindowRef)0x200;

struct Call {
  int row;
  int doc;  // index in DocumentTable, -1 none
  std::string line;
  bool operator==(const Call &o) const { return row == o.row && doc == o.doc && line == o.line; }
};
std::vector<Call> Calls;
std::vector<std::string> MacroSpecs;
int Beeps;
std::string Status, Pane;

int DocIndex(Document *doc) { return doc ? (int)(doc - DocumentTable) : -1; }

Document *View(WindowRef w) {
  if (w == WIN_A) return &DocumentTable[0];
  if (w == WIN_B) return &DocumentTable[1];
  return nullptr;
}
int IsWin(WindowRef w) { return w == WIN_A || w == WIN_B; }
int NotFrame(WindowRef) { return 0; }
int One() { return 1; }
int NotHeld(int) { return 0; }
void HostType(Document *doc, const char *text, int n) { TypeText(doc, text, n); }
void HostTypeChar(Document *doc, int c) { TypeChar(doc, c); }
void HostBeep() { Beeps++; }
int HostMacroSpec(const char *call) {
  MacroSpecs.push_back(call);
  return 1;
}

// A plain command: the key macro records its name.
template <int Row>
void Plain(Document *doc) {
  Calls.push_back({Row, DocIndex(doc), ""});
}
// A self-recording command: writes its own step with an argument.
void MoveLineCmd(Document *doc) {
  Calls.push_back({CMD_MoveLine, DocIndex(doc), ""});
  KeyMacroRecord(0, "%s %c,%s", CurrentCommandName(), 'L', "12");
}
void ModePrintTabCmd(Document *doc) {
  Calls.push_back({CMD_ModePrintTab, DocIndex(doc), ""});
  KeyMacroRecord(0, "%s %u", CurrentCommandName(), 1u);
}
// The argument forms that replay them.
void MoveLineArg(Document *doc, const char *line) {
  Calls.push_back({CMD_MoveLine, DocIndex(doc), line});
}
void ModePrintArg(Document *doc, const char *line) {
  Calls.push_back({CMD_ModePrintTab, DocIndex(doc), line});
}

class KeyMacro : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestTempDir("kmacro");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
    StoreTestUp(160);
    ScriptAnswers({});
    Calls.clear();
    MacroSpecs.clear();
    Beeps = 0;
    Status.clear();
    Pane.clear();
    CommandHost h = {};
    h.viewWindow = View;
    h.activeDocWindow = [] { return WIN_A; };
    h.isWindow = IsWin;
    h.isFrameOrClient = NotFrame;
    h.frameExists = One;
    h.keyHeld = NotHeld;
    h.typeText = HostType;
    h.typeChar = HostTypeChar;
    h.beep = HostBeep;
    h.statusSet = [](const char *text) { Status = text; };
    h.statusSecondPane = [](const char *text) { Pane = text; };
    h.runMacroSpec = HostMacroSpec;
    h.query = [](int what, const Document *) { return what == Q_MACRO_LIBRARY ? 1 : 0; };
    SetCommandHost(&h);
    ASSERT_EQ(KeyTablesCreate(), 1);
    KeyTablesResolve();
    KeyCachesReset();
    ASSERT_EQ(CommandNameIndexCreate(), 1);
    for (int i = 0; i < COMMAND_COUNT; i++) CommandBind(i, nullptr);
    CommandBindBuiltins();
    EditInstallHooks();
    CommandBind(CMD_MoveUpChar, Plain<CMD_MoveUpChar>);
    CommandBind(CMD_MoveRightChar, Plain<CMD_MoveRightChar>);
    CommandBind(CMD_MacroList, Plain<CMD_MacroList>);
    CommandBind(CMD_MoveLine, MoveLineCmd);
    CommandBind(CMD_ModePrintTab, ModePrintTabCmd);
    KeyMacroBindArg("MoveLine", MoveLineArg);
    KeyMacroBindArg("ModePrint", ModePrintArg);
    KeyMacroPlaying = KeyMacroRecording = MacroRunning = 0;
    CommandError = 0;
    ReplaceSel = 0;
    for (int i = 0; i < 2; i++) {
      Document *d = &DocumentTable[i];
      ASSERT_TRUE(OpenModel(d, {{"xyz", 0}, {"", 2}}));
      d->windowRows = 20;
      d->firstWindow = i == 0 ? WIN_A : WIN_B;
      PlaceCursor(d, 0, 0);
    }
  }
  void TearDown() override {
    KeyMacroFree();
    KeyMacroLoadFile(nullptr);
    KeyMacroPlaying = KeyMacroRecording = 0;
    KeyMacroBindArg("MoveLine", nullptr);
    KeyMacroBindArg("ModePrint", nullptr);
    KeyMacroDialog = KeyMacroDialogHooks();
    KeyTablesDestroy();
    CommandNameIndexFree();
    SetCommandHost(nullptr);
    StoreTestDown();
    ClearAskScript();
    CurrentDocument = nullptr;
  }
  static void Command(WindowRef w, uint32_t id) { DispatchInput(w, (int)id, INPUT_COMMAND); }
  static std::string Text() {
    int n = 0;
    const char *t = KeyMacroText(&n);
    return t ? std::string(t, (size_t)n) : std::string();
  }
  static void StartRecording() {
    Command(WIN_A, IDM_KeyMacroStart);
    ASSERT_EQ(KeyMacroRecording, 1);
  }
  // Steps until playing ends (or a bound, against a loop that never ends).
  static int PlayAll(WindowRef w) {
    int steps = 0;
    while (KeyMacroPlaying && steps < 1000) {
      DispatchInput(w, 0, INPUT_KEYMACRO_STEP);
      steps++;
    }
    return steps;
  }
  static void SetText(const std::string &text) {
    std::string path = std::string(ProgramDir) + "/SET.BKM";
    WriteWholeFile(path, text);
    ASSERT_EQ(KeyMacroLoadFile("SET"), KM_OK);
  }
  std::string dir;
};

// Typed text, plain commands and self-recording commands go into the text
// as the dispatcher runs them, and replay into another document as the same
// handler calls in the same order and the same text.
TEST_F(KeyMacro, RecordThenReplayIntoAnotherDocument) {
  StartRecording();
  EXPECT_EQ(Status, "キーマクロ記録開始");
  EXPECT_EQ(Pane, "ｷｰﾏｸﾛ");
  DispatchInput(WIN_A, 'a', INPUT_CHAR);
  DispatchInput(WIN_A, 'b', INPUT_CHAR);
  DispatchInput(WIN_A, 0x8ABF, INPUT_CHAR);  // 漢 typed as one double-byte character
  Command(WIN_A, IDM_MoveUpChar);
  Command(WIN_A, IDM_MoveLine);
  Command(WIN_A, IDM_ModePrintTab);
  Command(WIN_A, IDM_MacroList);  // a "Macro" command records nothing
  DispatchInput(WIN_A, 'c', INPUT_CHAR);
  Command(WIN_A, IDM_MoveRightChar);
  Command(WIN_A, IDM_KeyMacroStart);
  EXPECT_EQ(KeyMacroRecording, 0);
  EXPECT_EQ(Status, "キーマクロ記録終了");
  EXPECT_EQ(Text(),
            "_Iab\x8A\xBF\r\nMoveUpChar\r\nMoveLine L,12\r\nModePrintTab 1\r\n_Ic\r\n"
            "MoveRightChar\r\n");
  EXPECT_TRUE(KeyMacroStored());
  EXPECT_EQ(KeyMacroChanged(), 1);
  MDoc typed = ReadModel(&DocumentTable[0]);
  ASSERT_EQ(typed[0].text, "ab\x8A\xBF" "cxyz");

  std::vector<Call> recorded = Calls;
  Calls.clear();
  Command(WIN_B, IDM_KeyMacroExec);
  ASSERT_EQ(KeyMacroPlaying, 1);
  PlayAll(WIN_B);
  EXPECT_EQ(KeyMacroPlaying, 0);
  const std::vector<Call> want = {
      {CMD_MoveUpChar, 1, ""},
      {CMD_MoveLine, 1, "MoveLine L,12"},
      {CMD_ModePrintTab, 1, "ModePrintTab 1"},
      {CMD_MoveRightChar, 1, ""},
  };
  EXPECT_EQ(Calls, want);
  ASSERT_EQ(recorded.size(), 5u);  // the recording ran each once, MacroList too
  EXPECT_TRUE(SameModel(ReadModel(&DocumentTable[1]), typed));
}

// How typed text becomes lines: short texts join the line before them while
// it is of their kind and stays within the step buffer; anything else starts
// a line; empty texts are the zero-byte lines.
TEST_F(KeyMacro, TypedTextLines) {
  const std::string a64(64, 'a'), a65(65, 'a'), b290(290, 'b');
  struct Case {
    const char *id;
    std::vector<std::pair<int, std::string>> steps;  // type, text
    std::string want;
  };
  const std::vector<Case> cases = {
      {"three letters, one line", {{1, "a"}, {1, "b"}, {1, "c"}}, "_Iabc\r\n"},
      {"insert then overwrite", {{1, "a"}, {2, "b"}, {2, "c"}, {1, "d"}},
       "_Ia\r\n_Obc\r\n_Id\r\n"},
      {"a command between", {{1, "a"}, {0, "MoveUpChar"}, {1, "b"}},
       "_Ia\r\nMoveUpChar\r\n_Ib\r\n"},
      {"64 bytes join", {{1, "x"}, {1, a64}}, "_Ix" + a64 + "\r\n"},
      {"65 bytes do not", {{1, "x"}, {1, a65}}, "_Ix\r\n_I" + a65 + "\r\n"},
      {"empty texts", {{1, ""}, {2, ""}}, "!I\r\n!O\r\n"},
      {"text after a zero byte starts a line", {{1, ""}, {1, "a"}}, "!I\r\n_Ia\r\n"},
      {"the step buffer bounds joining",
       {{1, b290}, {1, "1234"}, {1, "5678"}},  // 2 + 290 + 4 = 296, + 4 = 300
       "_I" + b290 + "1234\r\n_I5678\r\n"},
      {"a line break ends typed text", {{1, "ab\r\nMoveUpChar"}}, "_Iab\r\n"},
      {"Macro lines are dropped", {{0, "MacroExecMain"}, {0, "MACRO a.mac,main"}},
       "MACRO a.mac,main\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    StartRecording();
    for (const auto &s : c.steps) KeyMacroRecord(s.first, "%s", s.second.c_str());
    EXPECT_EQ(Text(), c.want);
    KeyMacroStop();
  }
}

// A text too long for one step line is split at whole characters, and every
// recorded line fits the step buffer.
TEST_F(KeyMacro, LongTextSplitsAtCharacters) {
  std::string text = "a";
  for (int i = 0; i < 200; i++) text += "\x8A\xBF";  // 401 bytes
  StartRecording();
  KeyMacroRecord(1, "%s", text.c_str());
  std::string t = Text(), joined;
  size_t at = 0;
  while (at < t.size()) {
    size_t end = t.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    std::string line = t.substr(at, end - at);
    EXPECT_LE(line.size(), (size_t)KEYMACRO_STEP - 1);
    ASSERT_EQ(line.compare(0, 2, "_I"), 0);
    joined += line.substr(2);
    at = end + 2;
  }
  EXPECT_EQ(joined, text);
  KeyMacroStop();
  // and it replays whole
  Command(WIN_B, IDM_KeyMacroExec);
  PlayAll(WIN_B);
  EXPECT_EQ(ReadModel(&DocumentTable[1])[0].text, text + "xyz");
}

// Typed text from the store longer than one formatted line, with a zero
// byte inside, is recorded whole and replays the same.
TEST_F(KeyMacro, LongTypedTextKeepsEveryByte) {
  std::string text;
  for (int i = 0; i < 350; i++) text += i % 3 ? "\x8A\xBF" : "q";
  text += std::string(1, '\0') + "tail";
  StartRecording();
  ASSERT_TRUE(StoreHook.keyMacroText);
  StoreHook.keyMacroText(1, text.data(), (int)text.size());
  KeyMacroStop();
  std::string t = Text();
  EXPECT_NE(t.find("\r\n!I\r\n_Itail\r\n"), std::string::npos);
  for (size_t at = 0, end; (end = t.find("\r\n", at)) != std::string::npos; at = end + 2)
    EXPECT_LE(end - at, (size_t)KEYMACRO_STEP - 1);
  Command(WIN_B, IDM_KeyMacroExec);
  PlayAll(WIN_B);
  EXPECT_EQ(ReadModel(&DocumentTable[1])[0].text, text + "xyz");
}

// The buffer stays below 8000 bytes: the step that would reach the limit is
// refused with the message, recording ends, and what came before stays.
TEST_F(KeyMacro, RecordingStopsAtTheLimit) {
  ScriptAnswers({1, 1});
  StartRecording();
  std::string line(99, 'C');  // 101 bytes a line with CR LF
  int n = 0;
  while (KeyMacroRecording && n < 200) {
    KeyMacroRecord(0, "%s", line.c_str());
    n++;
  }
  EXPECT_EQ(KeyMacroRecording, 0);
  EXPECT_EQ(AskedCount("これ以上のキー操作は登録できません"), 1);
  std::string t = Text();
  EXPECT_LT(t.size(), (size_t)KEYMACRO_LIMIT);
  EXPECT_EQ(t.size() % 101, 0u);
  EXPECT_EQ(t.size() / 101, (size_t)(n - 1));
  // typed text cannot pass it either
  KeyMacroRecording = 1;
  std::string big(500, 'x');
  KeyMacroRecord(1, "%s", big.c_str());
  EXPECT_LT(Text().size(), (size_t)KEYMACRO_LIMIT);
  EXPECT_EQ(AskedCount("これ以上のキー操作は登録できません"), 2);
  KeyMacroRecording = 0;
}

// ".BKM" files: the name gets the extension once; saving writes the comment
// line and the text byte for byte, loading gives the file back whole.
TEST_F(KeyMacro, FilesRoundTrip) {
  char path[WPATH_BUF + 16];
  ASSERT_EQ(KeyMacroPath("TEST", path, (int)sizeof path), 0);
  EXPECT_EQ(std::string(path), dir + "/TEST.BKM");
  ASSERT_EQ(KeyMacroPath("test.bkm", path, (int)sizeof path), 0);
  EXPECT_EQ(std::string(path), dir + "/test.bkm");

  const std::string body = "_I\x8A\xBF\r\nMoveUpChar\r\nMoveLine L,12\r\n!O\r\n";
  SetText(body);
  ASSERT_EQ(KeyMacroSaveFile("TEST", "コメント"), 1);
  const std::string file = ";コメント\r\n" + body;
  EXPECT_EQ(ReadWholeFile(dir + "/TEST.BKM"), file);
  ASSERT_EQ(KeyMacroSaveFile("PLAIN", nullptr), 1);
  EXPECT_EQ(ReadWholeFile(dir + "/PLAIN.BKM"), body);

  KeyMacroFree();
  ASSERT_EQ(KeyMacroLoadFile("TEST.BKM"), KM_OK);
  EXPECT_EQ(Text(), file);
  EXPECT_EQ(KeyMacroChanged(), 1);
  ASSERT_EQ(KeyMacroSaveFile("AGAIN", nullptr), 1);
  EXPECT_EQ(ReadWholeFile(dir + "/AGAIN.BKM"), file);
  EXPECT_EQ(KeyMacroLoadFile("MISSING"), KM_READ_FAILED);
  EXPECT_EQ(Text(), file);  // nothing read, nothing lost
}

// Files of 8000 bytes or more are refused and the buffer is kept; 7999 loads.
// A comment is cut so that a saved file always loads again.
TEST_F(KeyMacro, FileSizeLimit) {
  SetText("MoveUpChar\r\n");
  std::string big(7999, 'x');
  WriteWholeFile(dir + "/BIG.BKM", big + "y");
  EXPECT_EQ(KeyMacroLoadFile("BIG"), KM_TOO_LARGE);
  EXPECT_EQ(Text(), "MoveUpChar\r\n");
  WriteWholeFile(dir + "/BIG.BKM", big);
  EXPECT_EQ(KeyMacroLoadFile("BIG"), KM_OK);
  EXPECT_EQ(Text(), big);

  std::string body = ";" + std::string(7900, 'c') + "\r\nMoveUpChar\r\n";  // 7915 bytes
  SetText(body);
  std::string comment;
  for (int i = 0; i < 60; i++) comment += "\x8A\xBF";  // 60 characters, 120 bytes
  ASSERT_EQ(KeyMacroSaveFile("FULL", comment.c_str()), 1);
  std::string saved = ReadWholeFile(dir + "/FULL.BKM");
  EXPECT_LT(saved.size(), (size_t)KEYMACRO_LIMIT);
  EXPECT_EQ(saved.substr(saved.size() - body.size()), body);
  size_t head = saved.size() - body.size();
  EXPECT_EQ((head - 3) % 2, 0u);  // ";", whole characters, CR LF
  EXPECT_EQ(KeyMacroLoadFile("FULL"), KM_OK);
}

// "BVWKEYM": written at exit only when the macro changed, read back at the
// next start and marked unchanged.
TEST_F(KeyMacro, LastMacroKeptBetweenRuns) {
  const std::string path = dir + "/BVWKEYM.BKM";
  std::remove(path.c_str());
  StartRecording();
  DispatchInput(WIN_A, 'q', INPUT_CHAR);
  Command(WIN_A, IDM_MoveUpChar);
  Command(WIN_A, IDM_KeyMacroStart);
  KeyMacroSaveLast();
  EXPECT_EQ(ReadWholeFile(path), "_Iq\r\nMoveUpChar\r\n");

  KeyMacroFree();  // the next run
  KeyMacroLoadLast();
  EXPECT_EQ(Text(), "_Iq\r\nMoveUpChar\r\n");
  EXPECT_EQ(KeyMacroChanged(), 0);
  WriteWholeFile(path, "other\r\n");
  KeyMacroSaveLast();  // unchanged: the file stays as it is
  EXPECT_EQ(ReadWholeFile(path), "other\r\n");
}

// ExecN's count, comment lines, lines that must not run and the ends of
// playing.
TEST_F(KeyMacro, PlayingRules) {
  static int count = 3;
  KeyMacroDialog.askCount = [](char *text, int size) {
    EXPECT_STREQ(text, "2");
    std::snprintf(text, (size_t)size, "%d", count);
    return 1;
  };
  SetText(";comment\r\nMoveUpChar\r\n;x\r\n");
  Command(WIN_B, IDM_KeyMacroExecN);
  PlayAll(WIN_B);
  EXPECT_EQ(Calls.size(), 3u);
  count = 0;  // a count of 0 starts nothing
  Command(WIN_B, IDM_KeyMacroExecN);
  EXPECT_EQ(KeyMacroPlaying, 0);
  KeyMacroDialog = KeyMacroDialogHooks();

  // Lines that name no command, or not exactly, or that are too long for the
  // step buffer are not run; a last line without CR LF ends playing.
  Calls.clear();
  std::string longLine = "MoveUpChar" + std::string(300, ' ');
  SetText("moveupchar\r\nMoveUpCharX\r\nNoSuchCommand\r\n" + longLine +
          "\r\nMoveRightChar\r\nMoveUpChar");
  Command(WIN_B, IDM_KeyMacroExec);
  PlayAll(WIN_B);
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].row, CMD_MoveRightChar);
  EXPECT_EQ(KeyMacroPlaying, 0);

  // An argument line whose command is not built is refused; the MACRO line
  // runs the rest as a macro call.
  Calls.clear();
  SetText("SearchString D,0,0,abc\r\nMACRO  a.mac,main\r\nMoveUpChar\r\n");
  Command(WIN_B, IDM_KeyMacroExec);
  PlayAll(WIN_B);
  EXPECT_EQ(CommandError, 1);
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(MacroSpecs, std::vector<std::string>{"a.mac,main"});
  EXPECT_EQ(Calls.size(), 1u);
}

// Bytes a recording never writes: a line holding a zero byte is not run,
// and a lead byte without its trail byte is not put before the text after
// the cursor, where it would pair with the next character.
TEST_F(KeyMacro, FileBytesCheckedBeforeTheyRun) {
  SetText(std::string("MoveUpChar\0X\r\n_I\x8A\xBF\0MoveUpChar\r\n", 31) +
          "_Iab\x8A\r\nMoveRightChar\r\n");
  Document *d = &DocumentTable[1];
  ASSERT_TRUE(OpenModel(d, {{"\x8A\xBFz", 0}, {"", 2}}));
  d->windowRows = 20;
  d->firstWindow = WIN_B;
  PlaceCursor(d, 0, 0);
  Command(WIN_B, IDM_KeyMacroExec);
  PlayAll(WIN_B);
  const std::vector<Call> want = {{CMD_MoveRightChar, 1, ""}};
  EXPECT_EQ(Calls, want);
  EXPECT_EQ(ReadModel(d)[0].text, "ab\x8A\xBFz");
}

// Playing ends with Esc (the window code clears the flag), with
// KeyMacroExec again, and with a failed search; a refused command only sets
// CommandError and playing goes on.
TEST_F(KeyMacro, PlayingStops) {
  SetText("MoveUpChar\r\nMoveUpChar\r\nMoveUpChar\r\n");
  Command(WIN_B, IDM_KeyMacroExec);
  DispatchInput(WIN_B, 0, INPUT_KEYMACRO_STEP);
  KeyMacroPlaying = 0;  // Esc
  PlayAll(WIN_B);
  EXPECT_EQ(Calls.size(), 1u);

  Calls.clear();
  Command(WIN_B, IDM_KeyMacroExec);
  DispatchInput(WIN_B, 0, INPUT_KEYMACRO_STEP);
  Command(WIN_B, IDM_MoveUpChar);  // typed keys do not run while playing
  Command(WIN_B, IDM_KeyMacroExec);
  EXPECT_EQ(KeyMacroPlaying, 0);
  EXPECT_EQ(Calls.size(), 1u);

  Calls.clear();
  Command(WIN_B, IDM_KeyMacroExec);
  DispatchInput(WIN_B, 0, INPUT_KEYMACRO_STEP);
  ASSERT_TRUE(SearchHook.stopKeyMacro);
  SearchHook.stopKeyMacro();  // a search that found nothing
  PlayAll(WIN_B);
  EXPECT_EQ(Calls.size(), 1u);

  // A command refused in the replayed document: CommandError, then on.
  Calls.clear();
  CommandError = 0;
  SetText("MoveUpChar\r\nDeleteChar\r\nMoveRightChar\r\n");
  DocumentTable[1].readOnly = 1;
  CommandBind(CMD_DeleteChar, Plain<CMD_DeleteChar>);
  Command(WIN_B, IDM_KeyMacroExec);
  PlayAll(WIN_B);
  DocumentTable[1].readOnly = 0;
  EXPECT_EQ(CommandError, 1);
  const std::vector<Call> want = {{CMD_MoveUpChar, 1, ""}, {CMD_MoveRightChar, 1, ""}};
  EXPECT_EQ(Calls, want);
}

// Recording and playing exclude each other; a key-macro-file key plays its
// file, and the file commands stop recording.
TEST_F(KeyMacro, StatesExcludeEachOther) {
  WriteWholeFile(dir + "/KEYS.BKM", "MoveUpChar\r\n");
  StartRecording();
  EXPECT_EQ(RunKeyMacroFile("KEYS"), 0);  // would replace the recording
  Command(WIN_A, IDM_KeyMacroExec);
  EXPECT_EQ(KeyMacroPlaying, 0);
  ASSERT_TRUE(FileHook.endKeyMacroRecording);
  FileHook.endKeyMacroRecording();
  EXPECT_EQ(KeyMacroRecording, 0);

  EXPECT_EQ(RunKeyMacroFile("KEYS"), 1);
  EXPECT_EQ(KeyMacroPlaying, 1);
  Command(WIN_B, IDM_KeyMacroStart);  // disabled while playing
  EXPECT_EQ(KeyMacroRecording, 0);
  PlayAll(WIN_B);
  EXPECT_EQ(Calls.size(), 1u);
  EXPECT_EQ(RunKeyMacroFile("NONE"), 0);
}

// A save that fails names the error of the call that failed: a write that
// found the disk full, even when the close after it fails otherwise; an
// open refused.
TEST_F(KeyMacro, AFailedSaveNamesTheErrorOfTheFailedCall) {
  SetText("MoveUpChar\r\n");
  const struct {
    const char *what;
    void (*arm)();
    uint32_t shown;
  } cases[] = {
      {"short write, failing close",
       [] {
         FaultShortWrite(1, 0);
         FaultInject(FAULT_CLOSE, 1, BVERR_ACCESS_DENIED);
       },
       BVERR_DISK_FULL},
      {"failed write", [] { FaultInject(FAULT_WRITE, 1, BVERR_WRITE_PROTECT); }, BVERR_WRITE_PROTECT},
      {"failed open", [] { FaultInject(FAULT_OPEN, 1, BVERR_SHARING_VIOLATION, -1); },
       BVERR_SHARING_VIOLATION},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((dir + "/FAILS.BKM").c_str());  // no question about replacing it
    ScriptAnswers({ANSWER_OK});
    c.arm();
    EXPECT_EQ(KeyMacroSaveNamed("FAILS", "c"), 0);
    FaultReset();
    char text[FILE_ERROR_TEXT_SIZE];
    FileErrorText(c.shown, text);
    ASSERT_EQ(AskedQuestions().size(), 1u);
    EXPECT_NE(AskedQuestions()[0].find(std::string("FAILS.BKM\n") + text), std::string::npos)
        << AskedQuestions()[0];
  }
}

// The load and save dialogs' work: the file list, copying an entry back,
// the checks and questions of saving, the messages of loading, deleting.
TEST_F(KeyMacro, DialogWork) {
  static char entries[KEYMACRO_LIST_MAX][KEYMACRO_ENTRY];
  Command(WIN_A, IDM_KeyMacroLoad);  // no files: a beep and the status text
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(Status, "キーマクロは１つもありません");

  WriteWholeFile(dir + "/ONE.BKM", ";first\tcomment\r\nMoveUpChar\r\n");
  WriteWholeFile(dir + "/a-name-longer-than-twenty.bkm", "MoveUpChar\r\n");
  WriteWholeFile(dir + "/other.txt", "x");
  int n = KeyMacroListFiles(entries, KEYMACRO_LIST_MAX);
  ASSERT_EQ(n, 2);
  std::vector<std::string> got(entries, entries + n);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got[0], "ONE                  ;first comment");
  EXPECT_EQ(got[1], "a-name-longer-than-t MoveUpChar");
  char name[KEYMACRO_NAME_COLUMN + 1], comment[KEYMACRO_ENTRY];
  KeyMacroEntryParts(got[0].c_str(), name, comment);
  EXPECT_STREQ(name, "ONE");
  EXPECT_STREQ(comment, "first comment");
  EXPECT_EQ(KeyMacroListFiles(entries, 1), 1);

  SetText("MoveUpChar\r\n");
  Beeps = 0;
  EXPECT_EQ(KeyMacroSaveNamed("", "c"), 0);
  EXPECT_EQ(Beeps, 1);
  ScriptAnswers({1, 1});
  EXPECT_EQ(KeyMacroSaveNamed("a*b", "c"), 0);
  EXPECT_EQ(KeyMacroSaveNamed("ab:c", "c"), 0);
  EXPECT_EQ(AskedCount("ab:c"), 1);
  ScriptAnswers({ANSWER_NO, ANSWER_YES});
  EXPECT_EQ(KeyMacroSaveNamed("ONE", "new"), 0);  // No keeps the dialog and the file
  EXPECT_EQ(AskedCount("ONE はすでに存在します"), 1);
  EXPECT_EQ(ReadWholeFile(dir + "/ONE.BKM"), ";first\tcomment\r\nMoveUpChar\r\n");
  EXPECT_EQ(KeyMacroSaveNamed("ONE", "new"), 1);
  EXPECT_EQ(ReadWholeFile(dir + "/ONE.BKM"), ";new\r\nMoveUpChar\r\n");
  EXPECT_EQ(Status, "キーマクロ ONE を保存しました");

  ScriptAnswers({1, 1});
  EXPECT_EQ(KeyMacroLoadNamed("NONE", 0), 0);
  EXPECT_EQ(AskedCount("NONE.BKM"), 1);
  WriteWholeFile(dir + "/BIG.BKM", std::string(8000, 'x'));
  EXPECT_EQ(KeyMacroLoadNamed("BIG", 0), 0);
  EXPECT_EQ(AskedCount("キーマクロファイルが大きすぎます"), 1);
  EXPECT_EQ(KeyMacroLoadNamed("ONE", 0), 1);
  EXPECT_EQ(Status, "キーマクロ ONE を読み込みました");
  EXPECT_EQ(KeyMacroPlaying, 0);
  EXPECT_EQ(KeyMacroLoadNamed("ONE", 1), 1);  // load and play
  EXPECT_EQ(KeyMacroPlaying, 1);
  PlayAll(WIN_B);
  EXPECT_EQ(Calls.size(), 1u);

  ScriptAnswers({ANSWER_NO, ANSWER_YES});
  EXPECT_EQ(KeyMacroDeleteNamed("ONE"), 0);
  EXPECT_EQ(KeyMacroDeleteNamed("ONE"), 1);
  EXPECT_EQ(KeyMacroListFiles(entries, KEYMACRO_LIST_MAX), 3);  // BIG, SET, the long name
}

}  // namespace
