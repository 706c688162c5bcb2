// The macro host with the macro language itself: the symbol table against
// the command table, macros run from files on a document (whole long lines
// through TextCr$ and @Global$, the cursor moved, text put in), the errors
// a refused item raises, argument strings given back on refused calls, and
// the one range of macro command ids; the sample macros that ship with the
// editor compile against the real symbol table and do what their tool-bar
// buttons say.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "editor/commands/bmac.h"
#include "editor/commands/bmacvar.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/mode.h"
#include "editor/search/keyword.h"
#include "editor/search/tagchar.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "editor/store/document.h"
#include "macro/lang.h"
#include "tests/store/editmodel.h"
#include "tests/support/testutil.h"

namespace {

WindowRef const WIN = (WindowRef)0x100;
WindowRef ActiveWindow;
std::string Status;
std::vector<int> Ran;  // command rows run

const MacroLibraryEntries Library = {InitMacro,  MacroCompile, toicmain,  MacroGetExecPtr,
                                     MacroExec,  ExecMacro1,   MacroCalc, MacroFunction};

template <int Row>
void Record(Document *) {
  Ran.push_back(Row);
}

class MacroHost : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestTempDir("bmac");
    StoreTestUp(160);
    Status.clear();
    Ran.clear();
    ScriptAnswers({});
    ActiveWindow = WIN;
    CommandHost h = {};
    h.viewWindow = [](WindowRef w) { return w == WIN ? &DocumentTable[0] : nullptr; };
    h.activeDocWindow = [] { return ActiveWindow; };
    h.isWindow = [](WindowRef w) { return w == WIN ? 1 : 0; };
    h.isFrameOrClient = [](WindowRef) { return 0; };
    h.frameExists = [] { return 1; };
    h.statusSet = [](const char *text) { Status = text; };
    h.typeText = [](Document *doc, const char *t, int n) { TypeText(doc, t, n); };
    h.gotoRow = [](Document *doc, int32_t row, int) {
      doc->cursorRow = row;
      doc->cursorOffsetInRow = 0;
      return 1;
    };
    SetCommandHost(&h);
    ASSERT_EQ(CommandNameIndexCreate(), 1);
    for (int i = 0; i < COMMAND_COUNT; i++) CommandBind(i, nullptr);
    CommandBindBuiltins();
    CommandBind(CMD_MoveDownChar, Record<CMD_MoveDownChar>);
    MacroRunning = 0;
    std::snprintf(MacroDir, sizeof MacroDir, "%s", "");
    MacroSetProgramDirectory(dir.c_str(), nullptr);
    ASSERT_EQ(MacroStartup(&Library, 1), 1);
    Document *d = &DocumentTable[0];
    ASSERT_TRUE(StoreTestFill(d, {std::string(4096, 'x'), "ab", ""}));
    d->windowRows = 20;
    d->firstWindow = WIN;
  }
  void TearDown() override {
    MacroShutdown();
    FreeMacroTables();
    CommandNameIndexFree();
    SetCommandHost(nullptr);
    StoreTestDown();
    ClearAskScript();
    CurrentDocument = nullptr;
  }
  // Writes the macro file and runs its procedure.
  void Run(const std::string &source, const char *proc = "main") {
    std::string path = dir + "/t.mac";
    WriteWholeFile(path, source);
    RunMacroSpec(("t.mac," + std::string(proc)).c_str());
  }
  std::string Line(int i) {
    MDoc m = ReadModel(&DocumentTable[0]);
    return i < (int)m.size() ? m[i].text : "?";
  }
  std::string dir;
};

TEST_F(MacroHost, SymbolTableHoldsEveryCommandInTheTablesOrder) {
  const MacroSymbol *t = MacroSymbolTable();
  int n = MacroSymbolCount(), handlers = n - COMMAND_COUNT;
  ASSERT_GT(handlers, 0);
  std::set<std::string> names;
  for (int i = 0; i < n; i++) {
    ASSERT_NE(t[i].name, nullptr) << i;
    std::string lower;
    for (const char *p = t[i].name; *p; p++) lower += (char)(*p >= 'A' && *p <= 'Z' ? *p + 32 : *p);
    EXPECT_TRUE(names.insert(lower).second) << "twice: " << t[i].name;
    if (i < handlers) {
      EXPECT_GE(t[i].handler, (uintptr_t)MACRO_COMMAND_ID_LIMIT) << t[i].name;
      EXPECT_NE(t[i].flags & (MSYM_CALL | MSYM_GET_NUMBER | MSYM_GET_STRING | MSYM_SET_NUMBER |
                              MSYM_SET_STRING), 0u) << t[i].name;
      EXPECT_EQ(t[i].flags & MSYM_IN_AUTOEXIT, 0u) << t[i].name;  // no entry has it
    } else {
      const CommandEntry &c = CommandTable[i - handlers];
      EXPECT_STREQ(t[i].name, c.name);
      EXPECT_EQ(t[i].handler, c.id);
      EXPECT_EQ(t[i].flags, (uint32_t)MSYM_CALL) << c.name;
    }
  }
  EXPECT_EQ(t[n].name, nullptr);
  EXPECT_EQ(t[n].handler, 0u);
}

// A 4096-byte line comes back whole through TextCr$ and through @Global$.
TEST_F(MacroHost, WholeLongLinesTheCursorAndInsertedText) {
  Run("proc main\n"
      "@Global$(\"long\") = TextCr$(1)\n"
      "Line = 2\n"
      "Insert Str$(Len(@Global$(\"long\"))) + \"|\" + Right$(TextCr$(1), 2) + Text$(2) + \"|\", 1\n"
      "MoveDownChar\n"
      "Insert Str$(Line) + \"=\" + Str$(@Version)\n"
      "endproc\n");
  EXPECT_EQ(Status, "");
  EXPECT_EQ(Line(1), "4096|xxab|2=450ab");  // MoveDownChar ran here as a stand-in
  EXPECT_EQ(Ran, std::vector<int>{CMD_MoveDownChar});
  EXPECT_EQ(MacroStringsLeaked(), 0);
}

// The text, cursor and window items on a small document, their values
// typed into its last line.
TEST_F(MacroHost, TextCursorAndWindowItems) {
  Document *d = &DocumentTable[0];
  BlockTableFree(d);
  ASSERT_TRUE(StoreTestFill(d, {"ab表c", "xyz", ""}));
  d->firstWindow = WIN;
  d->windowVar = 5;
  Run("proc main\n"
      "BytePos = 4: a = BytePos: c = Code\n"  // inside the double-byte character: its first byte
      "Line = 2: BytePos = 9: e = Code\n"      // the end of a row that others follow
      "Line = 3: f = Code\n"                   // the end of the document
      "Change 2, 1, 1, \"YY\"\n"
      "@Global$(\"k\") = \"v\": @Global$(\"k\") = \"\": g$ = @Global$(\"k\")\n"
      "i = 0: while i < 41: @Global$(\"n\" + Str$(i)) = \"x\": i = i + 1: wend\n"
      "h$ = @Global$(\"n39\") + \"|\" + @Global$(\"n40\")\n"
      "w = @FindWindowVar(5): x = @GetHwnd(1): y = @GetHwnd(0)\n"
      "Line = 3\n"
      "Insert Str$(a) + \",\" + Str$(c) + \",\" + Str$(e) + \",\" + Str$(f) + \",\" + g$ + \",\" + h$\n"
      "Insert \",\" + Str$(LineCount(1)) + Str$(LineCount(9)) + Text$(9) + Str$((w = hwnd) + (x = hwnd) + (y = 0))\n"
      "endproc\n");
  EXPECT_EQ(Status, "");
  EXPECT_EQ(Line(1), "xYYz");
  EXPECT_EQ(Line(2), "3,38236,-224,-223,,x|,10-3");
  // A change that would cut a double-byte character changes nothing.
  Run("proc main\nChange 1, 2, 1, \"z\"\nendproc\n");
  EXPECT_NE(Status.find("(16)"), std::string::npos) << Status;
  EXPECT_EQ(Line(0), "ab表c");
}

// BAOPEN03 runs without 01 and 02; BAOPEN11 never runs.
TEST_F(MacroHost, NumberedOpenFilesRunFromTheMacroDirectory) {
  WriteWholeFile(dir + "/BAOPEN03.MAC", "proc AutoOpen\nMoveDownChar\nendproc\n");
  WriteWholeFile(dir + "/BAOPEN11.MAC", "proc AutoOpen\nMoveDownChar\nendproc\n");
  EXPECT_EQ(RunAutoMacroFiles("BAOPEN%02d.MAC", "AutoOpen", 0), 1);
  EXPECT_TRUE(Ran.empty());
  RunAutoOpen(&DocumentTable[0]);
  EXPECT_EQ(Ran.size(), 1u) << Status;
  EXPECT_EQ(AutoEventKind, 0);
}

// @JumpMacro runs the named procedure of a file of the macro directory
// after the macro ends, unless it ended on an error.
TEST_F(MacroHost, JumpMacroChainsToTheNextMacro) {
  WriteWholeFile(dir + "/next.mac", "proc go\nMoveDownChar\nendproc\n");
  Run("proc main\n@JumpMacro \" next.mac , go \"\nendproc\n");
  EXPECT_EQ(Ran.size(), 1u);
  Run("proc main\n@JumpMacro \"next.mac,go\"\nTab = 6\nendproc\n");
  EXPECT_EQ(Ran.size(), 1u);
}

struct Refusal {
  const char *source;
  const char *code;  // in the message
  const char *line;  // "t.mac(N)"
};

TEST_F(MacroHost, RefusedItemsStopTheRunAndGiveTheirStringsBack) {
  const Refusal cases[] = {
      {"proc main\nInsert 5\nInsert \"no\"\nendproc\n", "(9)", "t.mac(2)"},
      {"proc main\n\nInsert \"a\", \"b\"\nendproc\n", "(9)", "t.mac(3)"},
      {"proc main\nInsert \"a\" \"b\"\nendproc\n", "", "t.mac(2)"},
      {"proc main\nInsert \"a\", 1, \"b\"\nendproc\n", "", "t.mac(2)"},
      {"proc main\nInsert \"\x95\"\nendproc\n", "(16)", "t.mac(2)"},
      {"proc main\n@WindowVar(6) = 1\nendproc\n", "(16)", "t.mac(2)"},
      {"proc main\n@HighScroll = 0\nendproc\n", "(16)", "t.mac(2)"},
  };
  for (const Refusal &c : cases) {
    SCOPED_TRACE(c.source);
    Status.clear();
    Run(c.source);
    EXPECT_NE(Status.find(c.code), std::string::npos) << Status;
    EXPECT_EQ(Status.rfind(dir + "/" + c.line, 0), 0u) << Status;
    EXPECT_EQ(Line(1), "ab");
  }
  EXPECT_EQ(MacroStringsLeaked(), 0);
  // Without a document window a document item raises 35; hwnd reads 0.
  ActiveWindow = nullptr;
  Status.clear();
  Run("proc main\nif hwnd = 0 then Line = 1\nendproc\n");
  EXPECT_NE(Status.find("(35)"), std::string::npos) << Status;
}

TEST_F(MacroHost, AMissingProcedureRunsNothingAndARunIsNotReentered) {
  Run("proc other\nInsert \"x\"\nendproc\n", "main");
  EXPECT_EQ(Line(0).size(), 4096u);
  EXPECT_EQ(AskedCount("プロシージャmain が見つかりません"), 1);
  MacroRunning = 1;
  Run("proc main\nInsert \"x\"\nendproc\n");
  MacroRunning = 0;
  EXPECT_EQ(Line(0).size(), 4096u);
}

MacroValue BVMAC_CALL OldLibrary(int request, MacroValue a, MacroValue b) {
  return request == MACRO_FN_VERSION ? 449 : MacroFunction(request, a, b);
}

// A library older than 450 is refused: macros stay off and say so.
TEST_F(MacroHost, TheLibrarysVersionAndTheColouringWords) {
  char text[MACRO_VERSION_TEXT_SIZE];
  EXPECT_EQ(MacroLibraryVersion(text), 450);
  EXPECT_NE(text[0], 0);
  EXPECT_EQ(MacroKeywords.built, 1);
  MacroShutdown();
  MacroLibraryEntries old = Library;
  old.function = OldLibrary;
  EXPECT_EQ(MacroStartup(&old, 1), 0);
  EXPECT_EQ(MacrosEnabled, 0);
  EXPECT_EQ(MacroLibraryVersion(text), 0);
  RunMacroSpec("t.mac");
  EXPECT_EQ(AskedCount("マクロキットが必要です"), 1);
}

// The macro list: the directory's macro files sorted without regard to
// case, the first line's description, the second line's help file; the
// procedures of a file in their order.
TEST_F(MacroHost, MacroListAndProcedures) {
  WriteWholeFile(dir + "/b.mac", "'マクロの説明\r\n'*help.txt\r\nproc One\r\n  PROC\ttwo\r\nendproc\r\nprocedure x\r\n");
  WriteWholeFile(dir + "/A.MAC", "proc main\r\n");
  WriteWholeFile(dir + "/c.txt", "proc not\r\n");
  std::vector<MacroListEntry> list(4);
  ASSERT_EQ(MacroListBuild(list.data(), 4), 2);
  EXPECT_STREQ(list[0].file, "A.MAC");
  EXPECT_STREQ(list[0].description, "");
  EXPECT_STREQ(list[1].file, "b.mac");
  EXPECT_STREQ(list[1].description, "マクロの説明");
  EXPECT_STREQ(list[1].helpFile, "HELP.TXT");
  char doc[WPATH_BUF];
  ASSERT_TRUE(MacroDocumentOf(&list[1], doc, sizeof doc));
  EXPECT_EQ(std::string(doc), dir + "/HELP.TXT");
  EXPECT_FALSE(MacroDocumentOf(&list[0], doc, sizeof doc));  // no A.txt beside it
  char names[8][MACRO_PROC_NAME];
  ASSERT_EQ(MacroProcedures((dir + "/b.mac").c_str(), names, 8), 2);
  EXPECT_STREQ(names[0], "One");
  EXPECT_STREQ(names[1], "two");
  EXPECT_EQ(MacroProcedures((dir + "/none.mac").c_str(), names, 8), -1);
}

TEST_F(MacroHost, MacroCommandIdsAreOneRangeUpTo7000) {
  EXPECT_EQ(RegisterMacroCommand("A.MAC,Run"), 6001);
  EXPECT_EQ(RegisterMacroCommand("a.mac,Run"), 6001);  // file names compare without case
  EXPECT_EQ(RegisterMacroCommand("a.mac,run"), 6002);  // procedure names do not
  EXPECT_EQ(RegisterMacroCommand("a.mac"), 6003);
  EXPECT_EQ(RegisterMacroCommand("a.mac,main"), 6004);
  EXPECT_STREQ(GetMacroCommandText(6002), "a.mac,run");
  EXPECT_STREQ(GetMacroCommandText(7001), "");
  int last = 0;
  for (int i = 5; i <= 1000; i++) last = RegisterMacroCommand(("m" + std::to_string(i) + ".mac").c_str());
  EXPECT_EQ(last, 7000);
  EXPECT_EQ(RegisterMacroCommand("one.more.mac"), 0);  // refused, never 7001
  EXPECT_EQ(RegisterMacroCommand(nullptr), 1000);
}

// The file part of a macro text compares as a file name: single-byte
// letters without case, a double-byte character only with itself, even
// when its trail byte is a letter.
TEST_F(MacroHost, MacroFileNamesFoldOnlySingleByteLetters) {
  int a = RegisterMacroCommand("\x83\x41x.MAC,Run");  // katakana a, trail byte 'A'
  ASSERT_NE(a, 0);
  EXPECT_EQ(RegisterMacroCommand("\x83\x41X.mac,Run"), a);
  EXPECT_NE(RegisterMacroCommand("\x83\x61x.MAC,Run"), a);  // trail byte 'a': another character
}

TEST_F(MacroHost, AutoMacrosRunTheirProceduresWithTheirEvent) {
  WriteWholeFile(dir + "/auto.mac",
                 "proc AutoKey\nif @Key = 113 then @Key = -1\nif @Key = 97 then @Key = 98\nendproc\n"
                 "proc AutoOpen\nTab = 4\nWidth = 40\nTopLine = 1\nendproc\n");
  MacroShutdown();
  ReadAutoMacroSetting("  auto.mac");
  ASSERT_EQ(MacroStartup(&Library, 1), 1);
  EXPECT_EQ(RunAutoKey('q'), -1);
  EXPECT_EQ(RunAutoKey('a'), 'b');
  EXPECT_EQ(RunAutoKey('z'), 'z');
  EXPECT_EQ(RunAutoVKey(0x70), 0x70);  // no AutoVKey: the key stays
  Status.clear();
  Document *d = &DocumentTable[0];
  d->tabWidth = 8;
  uint32_t rows = d->totalRows;
  RunAutoOpen(d);  // the fields change unfolded; TopLine is not an AutoOpen item
  EXPECT_EQ(d->tabWidth, 4);
  EXPECT_EQ(d->foldWidth, 40);
  EXPECT_EQ(d->totalRows, rows) << "no refolding inside AutoOpen";
  EXPECT_NE(Status.find("(31)"), std::string::npos) << Status;
  EXPECT_EQ(AutoEventKind, 0);
}


// The variables of the settings and the document's format, each row a macro
// statement and what the owner's variable holds after it: a value out of
// range (16) or a text too long (18, a double-byte text included) leaves it
// as it was.
TEST_F(MacroHost, VariablesStoreInTheirOwnersAndRefuseWhatDoesNotFit) {
  Document *d = &DocumentTable[0];
  BlockTableFree(d);
  ASSERT_TRUE(StoreTestFill(d, {"ab", "cd", ""}));
  d->firstWindow = WIN;
  std::string a63(63, 'a'), a64(64, 'a'), h127(127, 'h'), h128(128, 'h');
  struct Row {
    std::string statement;
    std::function<std::string()> owner;
    const char *expected;
    const char *error;  // "" none
  };
  auto num = [](const int32_t &v) { return [&v] { return std::to_string(v); }; };
  auto byte = [](const uint8_t &v) { return [&v] { return std::to_string(v); }; };
  auto text = [](const char *t) { return [t] { return std::string(t); }; };
  const Row rows[] = {
      {"@ScrollMargin = 7", num(ScrollMargin), "7", ""},
      {"@ScrollMargin = 10", num(ScrollMargin), "7", "(16)"},
      {"@HighScroll = 0", num(HighScroll), "2", "(16)"},
      {"@OpenWidth = 10", num(OpenWidth), "10", ""},  // the profile reader's rule is not the variable's
      {"@WorkBuffer = 65537", num(TextBuffer), "2048", "(16)"},  // never wrapped to 1
      {"@AutoBackup = 5", num(Backup), "1", ""},
      {"@UpdateTime = 0", num(UpdateTime), "0", ""},
      {"@Share = 2", [] { return std::to_string(ShareMode) + "," + std::to_string(FileClose); }, "0,1", ""},
      {"@Share = 4", [] { return std::to_string(ShareMode) + "," + std::to_string(FileClose); }, "16,1", ""},
      {"@Share = 5", [] { return std::to_string(ShareMode); }, "16", "(16)"},
      {"@OpenReadOnly = 3", [] { return std::to_string(OpenReadOnlyMode); }, "0", "(16)"},
      {"@BackupDir$ = \"" + a63 + "\"", text(BackupDir), a63.c_str(), ""},
      {"@BackupDir$ = \"" + a64 + "\"", text(BackupDir), a63.c_str(), "(18)"},
      {"@EUCDrive$ = \"表表\"", text(EUCDrive), "表表", ""},
      {"@EUCDrive$ = \"表表表\"", text(EUCDrive), "表表", "(18)"},  // never cut inside 表
      {"@ZenHanMode = 5", [] {
         return std::to_string(ZenHanDigit) + std::to_string(ZenHanAlpha) + std::to_string(ZenHanKigou) +
                std::to_string(ZenHanKana) + std::to_string(ZenHanSpace);
       }, "10100", ""},
      {"Tab = 6", byte(d->tabWidth), "8", "(16)"},
      {"Tab = 4", byte(d->tabWidth), "4", ""},
      {"Width = 300", [d] { return std::to_string(d->foldWidth); }, "80", "(16)"},
      {"InterLine = -3", byte(d->lineSpacing), "8", ""},
      {"InterLine = -1", byte(d->lineSpacing), "8", "(16)"},
      {"KinsokuTopCount = 0", byte(d->cntTopKinsoku), "1", "(16)"},
      {"CnvTabSpace = 3", [d] { return std::to_string(d->tabToSpace) + std::to_string(d->saveConverts); }, "21", ""},
      {"HelpFileName$(2) = \"" + h127 + "\"", [d] { return std::string(d->helpFiles[1]); }, h127.c_str(), ""},
      {"HelpFileName$(2) = \"" + h128 + "\"", [d] { return std::string(d->helpFiles[1]); }, h127.c_str(), "(18)"},
      {"HelpFileName$(6) = \"x\"", [d] { return std::string(d->helpFiles[1]); }, h127.c_str(), "(16)"},
      {"Caption$(1) = \"a\\tb\\\\\"", [d] { return std::string(d->captions[0]); }, "a\tb\\", ""},
      {"PrintTab = 7", byte(d->showTabs), "1", ""},
  };
  ScrollMargin = 0;
  HighScroll = 2;
  TextBuffer = 2048;
  OpenReadOnlyMode = 0;
  d->tabWidth = 8;
  d->foldWidth = 80;
  d->cntTopKinsoku = 1;
  d->tabToSpace = d->saveConverts = 0;
  for (const Row &r : rows) {
    Status.clear();
    Run("proc main\n" + r.statement + "\nendproc\n");
    EXPECT_EQ(r.owner(), r.expected) << r.statement;
    if (*r.error) EXPECT_NE(Status.find(r.error), std::string::npos) << r.statement << ": " << Status;
    else EXPECT_EQ(Status, "") << r.statement;
  }
  // Reading gives the language's form: truths -1/0, 1-based, "\t" and "\\".
  Run("proc main\n"
      "Line = 3\n"
      "Insert Str$(@AutoBackup) + Str$(@UpdateTime) + \",\" + Str$(@Share) + \",\" + Str$(InterLine) + \",\" + "
      "Str$(CnvTabSpace) + \",\" + Caption$(1) + \",\" + Str$(@ZenHanMode) + Str$(PrintTab)\n"
      "endproc\n");
  EXPECT_EQ(Status, "");
  EXPECT_EQ(Line(2), "-10,4,-3,3,a\\tb\\\\,5-1");
  EXPECT_EQ(MacroStringsLeaked(), 0);
}

// Options a macro sets are the settings written at exit: a new start that
// reads the written section has them.
TEST_F(MacroHost, OptionsSetByAMacroAreWrittenAndReadAgain) {
  ReadModeSection(nullptr);
  Run("proc main\n@ScrollMargin = 4\n@AutoBackup = 1\n@WheelScroll = 9\n@Share = 3\n"
      "@TagDir$ = \"c:/tags\"\n@QOpenNew = 0\nendproc\n");
  ASSERT_EQ(Status, "");
  std::string ini = dir + "/bv.ini";
  ProfileHandle *w = SettingsStore.openWrite(ini.c_str());
  ASSERT_NE(w, nullptr);
  WriteModeSection(w);
  ASSERT_EQ(SettingsStore.closeSave(w, ini.c_str()), 1);
  ReadModeSection(nullptr);  // a start without the file: the defaults
  ASSERT_EQ(ScrollMargin, 0);
  ProfileHandle *r = SettingsStore.openRead(ini.c_str());
  ASSERT_NE(r, nullptr);
  ReadModeSection(r);
  SettingsStore.close(r);
  EXPECT_EQ(ScrollMargin, 4);
  EXPECT_EQ(Backup, 1);
  EXPECT_EQ(WheelScroll, 9);
  EXPECT_EQ(ShareMode, 0x20);
  EXPECT_STREQ(TagDirectory, "c:/tags");
  EXPECT_EQ(QueryOpenNew, 0);
  Run("proc main\nLine = 3\nInsert @TagDir$\nendproc\n");
  EXPECT_EQ(Line(2), "c:\\tags");
}


// Lines and rows: the 4096-byte first line folds into many rows at width 100
// (the assignment refolds); moving by
// logical lines lands on their first rows, and the conversions agree.
TEST_F(MacroHost, LogicalLinesRowsAndTheTagFileName) {
  Run("proc main\n"
      "Width = 100: Line = 3: MoveNextLineCr: a = Line: MovePrevLineCr: b = Line\n"
      "c = CrLineToScrLine(2): d = ScrLineToCrLine(a): e = ScrLineToCrLine(99999)\n"
      "t$ = @TagFilename$: @TagFilename$ = \"tags.lst\"\n"
      "Line = a\n"
      "Insert Str$(a = c) + \",\" + Str$(b) + \",\" + Str$(d) + \",\" + Str$(e) + \",\" + t$ + \",\"\n"
      "endproc\n");
  EXPECT_EQ(Status, "");
  EXPECT_EQ(Line(1), "-1,1,2,0,TAGS,ab");
  EXPECT_EQ(DocumentTable[0].totalRows, 41u + 2u);  // 4096 bytes in rows of 100
  EXPECT_STREQ(TagSetting.tagFileName, "tags.lst");
  Run("proc main\n@TagFilename$ = \"123456789012345678901\"\nendproc\n");
  EXPECT_NE(Status.find("(18)"), std::string::npos) << Status;
  EXPECT_STREQ(TagSetting.tagFileName, "tags.lst");
  Status.clear();
  Run("proc main\nx = JumpLineCr(6)\nendproc\n");
  EXPECT_NE(Status.find("(16)"), std::string::npos) << Status;
  // @OpenFileCode holds for one run: the next one starts at 0.
  Status.clear();
  Run("proc main\n@OpenFileCode = 2\nLine = CrLineToScrLine(2)\nInsert Str$(@OpenFileCode)\nendproc\n");
  Run("proc main\nLine = CrLineToScrLine(2)\nInsert Str$(@OpenFileCode)\n@OpenFileCode = 3\nendproc\n");
  EXPECT_EQ(Line(1).substr(0, 3), "02-");
  EXPECT_NE(Status.find("(16)"), std::string::npos) << Status;
}


// The font items hand the window layer the document's face and height, the
// part left out kept; a height out of range or a face too long changes nothing.
std::string FontsSet;
TEST_F(MacroHost, FontItemsKeepThePartLeftOut) {
  Document *d = &DocumentTable[0];
  std::snprintf(d->fontName, DOC_FONT_NAME_SIZE, "%s", "Mono");
  d->fontSize = 14;
  FontsSet.clear();
  MacroViewHook.fontSet = [](Document *doc, const char *face, int height) {
    FontsSet += std::string(face) + ":" + std::to_string(height) + ";";
    doc->fontSize = (uint8_t)height;
  };
  std::string longFace(DOC_FONT_NAME_SIZE, 'f');
  const struct {
    std::string statement;
    const char *set, *error;
  } rows[] = {
      {"FontNameSize , 16", "Mono:16;", ""},
      {"FontNameSize \"Gothic\"", "Gothic:16;", ""},
      {"FontNameSize \"\", 12", ":12;", ""},  // the default font
      {"FontSize = 20", "Mono:20;", ""},
      {"FontSize = 5", "", "(16)"},
      {"FontNameSize , 300", "", "(16)"},
      {"FontName$ = \"" + longFace + "\"", "", "(18)"},
      {"CharPitch = 10", "", "(16)"},
  };
  for (const auto &r : rows) {
    FontsSet.clear();
    Status.clear();
    d->fontSize = 16;
    Run("proc main\n" + r.statement + "\nendproc\n");
    EXPECT_EQ(FontsSet, r.set) << r.statement;
    if (*r.error) EXPECT_NE(Status.find(r.error), std::string::npos) << r.statement << ": " << Status;
    else EXPECT_EQ(Status, "") << r.statement;
  }
  MacroViewHook = MacroViewHooks();
}

// The resident list, the resident mode and the last dialog's button: each
// row a statement and what the owner then holds, with the window layer's
// calls; a number outside 1..4 changes nothing.
std::string ViewCalls;
TEST_F(MacroHost, ResidentListResidentModeAndTheLastDialog) {
  Document *d = &DocumentTable[0];
  BlockTableFree(d);
  ASSERT_TRUE(StoreTestFill(d, {"ab", "cd", ""}));
  d->firstWindow = WIN;
  ViewCalls.clear();
  MacroViewHook.residentListType = [](int t) {
    ViewCalls += "type" + std::to_string(t) + ";";
    AlwaysWin = t;
  };
  MacroViewHook.residentListEdge = [](int e) {
    ViewCalls += "edge" + std::to_string(e) + ";";
    AlwaysWinPos = e;
  };
  MacroViewHook.taskBarIcon = [](int on) { ViewCalls += "icon" + std::to_string(on) + ";"; };
  AlwaysWin = RLIST_DOCUMENTS;
  AlwaysWinPos = RLIST_LEFT;
  ResidentBV = 0;
  auto both = [] { return std::to_string(AlwaysWin) + "," + std::to_string(AlwaysWinPos) + "," +
                          std::to_string(ResidentBV); };
  const struct {
    const char *statement, *owner, *calls, *error;
  } rows[] = {
      {"@ToolListType = 3", "4,101,0", "type4;", ""},  // the current directory
      {"@ToolListType = 4", "3,101,0", "type3;", ""},  // the last list
      {"@ToolListType = 5", "3,101,0", "", "(16)"},
      {"@ToolListPos = 1", "3,102,0", "edge102;", ""},
      {"@ToolListPos = 4", "3,103,0", "edge103;", ""},
      {"@ToolListPos = 0", "3,103,0", "", "(16)"},
      {"@ResidentBV = 7", "3,103,1", "icon1;", ""},
      {"@ResidentBV = 1", "3,103,1", "", ""},  // unchanged: no second icon
      {"@ResidentBV = 0", "3,103,0", "icon0;", ""},
  };
  for (const auto &r : rows) {
    ViewCalls.clear();
    Status.clear();
    Run(std::string("proc main\n") + r.statement + "\nendproc\n");
    EXPECT_EQ(both(), r.owner) << r.statement;
    EXPECT_EQ(ViewCalls, r.calls) << r.statement;
    if (*r.error) EXPECT_NE(Status.find(r.error), std::string::npos) << r.statement << ": " << Status;
    else EXPECT_EQ(Status, "") << r.statement;
  }
  // Reading maps back; values the panel does not know read as what it shows.
  // @DialogCancel is -1 after a Cancel until a command runs for the macro.
  AlwaysWin = RLIST_FILES;
  AlwaysWinPos = RLIST_BOTTOM;
  ResidentBV = 1;
  LastDialogButton = 2;
  ViewCalls.clear();
  Run("proc main\nLine = 3\n"
      "a$ = Str$(@ToolListType) + Str$(@ToolListPos) + Str$(@ResidentBV) + Str$(@DialogCancel)\n"
      "MoveDownChar\nInsert a$ + \",\" + Str$(@DialogCancel)\nendproc\n");
  EXPECT_EQ(Status, "");
  AlwaysWin = 9;
  AlwaysWinPos = 0;
  LastDialogButton = 1;
  Run("proc main\nLine = 1\nInsert Str$(@ToolListType) + Str$(@ToolListPos) + Str$(@DialogCancel)\nendproc\n");
  EXPECT_EQ(Line(0), "230ab");
  EXPECT_EQ(Line(2), "32-1-1,0");
  EXPECT_EQ(LastDialogButton, 1);
  EXPECT_EQ(ViewCalls, "");
  MacroViewHook = MacroViewHooks();
  AlwaysWin = AlwaysWinPos = ResidentBV = 0;
}

}  // namespace

namespace {

// The sample macros of setup/defaults/macros, by file name.
std::vector<std::string> SampleMacros() {
  std::vector<std::string> names;
  DIR *d = opendir(SourcePath("setup/defaults/macros").c_str());
  if (!d) return names;
  while (dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".MAC") == 0) names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The "$NAME.MAC" macro names of a definition text, in their order.
std::vector<std::string> MacroNames(const std::string &text) {
  std::vector<std::string> names;
  for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1)) {
    size_t end = text.find_first_of("\r\n\t ", at);
    names.push_back(text.substr(at + 1, end - at - 1));
  }
  return names;
}

}  // namespace

// Every sample compiles in the macro library against the editor's own
// symbol table (an unknown name or a wrong type fails it) and has a main;
// the tool bar's second row and the macro menu of every key layout name
// each sample once, and nothing else.
TEST_F(MacroHost, SampleMacrosCompileAndTheDefaultsNameEachOnce) {
  std::vector<std::string> samples = SampleMacros();
  ASSERT_EQ(samples.size(), 11u);
  for (const std::string &name : samples) {
    SCOPED_TRACE(name);
    EXPECT_EQ(name[0], 'B');
    std::string text = ReadWholeFile(SourcePath(("setup/defaults/macros/" + name).c_str()));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.compare(0, 2, "' "), 0) << "a first comment line describes it in the macro list";
    Status.clear();
    MacroContext context;
    EXPECT_EQ(MacroCompileSource(name.c_str(), text.data(), text.size(), "main", &context), 1) << Status;
    EXPECT_NE(*MacroExecPointer(&context), 0u) << "no main";
    MacroExec(MACRO_RELEASE, &context);
  }
  for (const char *file : {"toolbar-icon.ini", "toolbar-text.ini", "layout-dos.ini", "layout-windows.ini",
                           "layout-author-555.ini", "layout-author-444.ini"}) {
    SCOPED_TRACE(file);
    std::vector<std::string> names = MacroNames(ReadWholeFile(SourcePath((std::string("setup/defaults/") + file).c_str())));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, samples);
  }
}

// The samples that work on the text run on a small document: each case
// puts the cursor (and a selection) and names the lines it leaves.
TEST_F(MacroHost, SampleMacrosDoWhatTheirButtonsSay) {
  struct Case {
    const char *file;
    std::vector<std::string> before;
    int anchorRow, anchorOffset;  // -1: no selection
    int cursorRow, cursorOffset;
    std::vector<std::string> after;
  };
  const std::string zen = "\x81\x40";  // a full-width blank
  const Case cases[] = {
      // The selected lines; a selection that ends at the start of a line leaves that line out.
      {"BNUMBER.MAC", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}, 0, 1, 11, 0,
       {" 1: a", " 2: b", " 3: c", " 4: d", " 5: e", " 6: f", " 7: g", " 8: h", " 9: i", "10: j", "11: k", "l"}},
      {"BNUMBER.MAC", {"a", "b"}, -1, 0, 1, 0, {"a", "1: b"}},
      {"BQUOTE.MAC", {"one", "two", "three"}, 1, 2, 0, 0, {"> one", "> two", "three"}},
      {"BUNQUOTE.MAC", {"> one", ">two", "three", "> four"}, 0, 0, 3, 1, {"one", "two", "three", "four"}},
      // Comments go on when a line lacks one, and come off when all have one.
      {"BCOMMENT.MAC", {"// a", "b"}, 0, 0, 1, 1, {"// // a", "// b"}},
      {"BCOMMENT.MAC", {"// a", "//b", "c"}, 0, 0, 2, 0, {"a", "b", "c"}},
      // Blanks, tabs and full-width blanks at line ends; a double-byte
      // character whose trail byte is '@' is not taken for a blank.
      {"BTRIM.MAC", {"a \t", "b" + zen + " " + zen, " c", "\x88\x81@", "\x88\x81@ ", "  "}, -1, 0, 0, 0,
       {"a", "b", " c", "\x88\x81@", "\x88\x81@", ""}},
      // The cursor line twice, the cursor on the lower copy.
      {"BDUP.MAC", {"ab", "c"}, -1, 0, 0, 1, {"ab", "ab", "c"}},
      // The first selected character decides the way.
      {"BZENHAN.MAC", {"ab1"}, 0, 0, 0, 2, {"\x82\x81\x82\x82" "1"}},
      {"BZENHAN.MAC", {"\x82\x81\x82\x82" "1"}, 0, 0, 0, 5, {"ab1"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    WriteWholeFile(dir + "/" + c.file, ReadWholeFile(SourcePath((std::string("setup/defaults/macros/") + c.file).c_str())));
    Document *d = &DocumentTable[0];
    BlockTableFree(d);
    std::vector<std::string> lines = c.before;
    lines.push_back("");
    ASSERT_TRUE(StoreTestFill(d, lines));
    d->firstWindow = WIN;
    d->selectionState = c.anchorRow >= 0 ? 1 : 0;
    d->anchorRow = c.anchorRow;
    d->anchorOffset = c.anchorOffset;
    d->cursorRow = c.cursorRow;
    d->cursorOffsetInRow = c.cursorOffset;
    Status.clear();
    RunMacroSpec(c.file);
    EXPECT_EQ(Status, "");
    std::vector<std::string> want = c.after;
    want.push_back("");
    MDoc m = ReadModel(d);
    std::vector<std::string> got;
    for (const auto &l : m) got.push_back(l.text);
    EXPECT_EQ(got, want);
  }
  EXPECT_EQ(MacroStringsLeaked(), 0);
}
