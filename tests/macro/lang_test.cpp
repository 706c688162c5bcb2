// The macro language through its entry points, as the editor drives it: a
// small symbol table of its own (a number and a string variable, an indexed
// variable, a procedure reading its arguments through MacroCalc, a command),
// programs compiled from text and stepped until they finish, and what they
// left behind or the message the callback got, with its line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "macro/lang.h"

namespace {

struct Editor {
  int number = 0;
  std::string text;
  int slots[4] = {0, 0, 0, 0};
  std::vector<std::string> calls;  // procedure calls and commands, in order
  std::string status;              // the last status text (errors)
  MacroStringResult result{0, nullptr};
  bool refuseSay = false;          // Say raises the editor's error 16
} E;

MacroValue Arg(const char **src, int want) {
  int type = 0;
  MacroValue v = MacroCalc(src, &type);
  if (*src && type != want) {
    if (type == MACRO_TYPE_STRING) MacroFunction(MACRO_FN_FREE_STRING, v, 0);
    MacroFunction(MACRO_FN_RAISE, MACRO_ERR_TYPE, 0);
    *src = nullptr;
  }
  return v;
}

enum { NUM, STR, SLOT, SAY, BEEP, COUNT };
const MacroSymbol Table[] = {
    {"Num", 0x10001, MSYM_SET_NUMBER | MSYM_GET_NUMBER},
    {"Text$", 0x10002, MSYM_SET_STRING | MSYM_GET_STRING},
    {"@Slot", 0x10003, MSYM_SET_NUMBER | MSYM_GET_NUMBER | MSYM_NUMBER_ARG},
    {"Say", 0x10004, MSYM_CALL},   // Say text [, number]
    {"Beep", 2701, MSYM_CALL},  // a command
    {nullptr, 0, 0},
};

MacroValue BVMAC_CALL Callback(int code, int op, MacroValue value, MacroValue arg) {
  if (code == -2) {
    E.status = (const char *)value;
    return 0;
  }
  if (code < 0) return 0;
  int index = code & 0x7FFF;
  EXPECT_EQ(index == SLOT, (code & MACRO_CODE_NO_DOCUMENT) != 0);
  switch (index) {
    case NUM:
      if (op) E.number = (int)value;
      return E.number;
    case STR:
      if (op) E.text = (const char *)value;
      E.result = {(uint16_t)E.text.size(), E.text.c_str()};
      return (MacroValue)&E.result;
    case SLOT:
      if (arg < 0 || arg > 3) {
        MacroFunction(MACRO_FN_RAISE, MACRO_ERR_RANGE, 0);
        return 0;
      }
      if (op) E.slots[arg] = (int)value;
      return E.slots[arg];
    case SAY: {
      const char **src = (const char **)arg;
      MacroValue s = Arg(src, MACRO_TYPE_STRING);
      if (!*src) return 0;
      const MacroStringArg *a = (const MacroStringArg *)s;
      std::string said(a->text, a->lengthBits & MACRO_STRING_LENGTH_MASK);
      MacroFunction(MACRO_FN_FREE_STRING, s, 0);  // copied: given back at once
      const char *p = *src;
      while (*p == ' ' || *p == '\t') p++;
      if (*p == ',') {
        *src = p + 1;
        MacroValue n = Arg(src, MACRO_TYPE_NUMBER);
        if (!*src) return 0;
        said += "#" + std::to_string((int)n);
      }
      if (E.refuseSay) {
        MacroFunction(MACRO_FN_RAISE, MACRO_ERR_RANGE, 0);
        return 0;
      }
      E.calls.push_back(said);
      return 0;
    }
    case BEEP: E.calls.push_back("beep"); return 0;
  }
  return 0;
}

// Compiles and runs proc "main"; returns the steps taken, -1 when it did not
// compile, -2 when it ran past the cap.
int RunSource(const std::string &source, int cap = 100000) {
  E = Editor();
  InitMacro(nullptr, Callback, Table);
  MacroCompile(MACRO_START);
  MacroContext c;
  if (!MacroCompileSource("t.mac", source.data(), source.size(), "main", &c)) return -1;
  MacroExec(MACRO_RUN_BEGIN, &c);
  uint32_t p = *MacroExecPointer(&c);
  int steps = 0;
  while (p != MACRO_EXEC_DONE && steps < cap) {
    ExecMacro1(&p, 0);
    steps++;
  }
  MacroExec(MACRO_RUN_END, &c);
  MacroExec(MACRO_RELEASE, &c);
  EXPECT_EQ(MacroStringsOutstanding(), 0);
  return steps < cap ? steps : -2;
}

struct Case {
  const char *source;
  int number;        // Num afterwards
  const char *text;  // Text$ afterwards
};

TEST(MacroLanguage, ProgramsLeaveTheirResults) {
  const Case cases[] = {
      // arithmetic: precedence, negatives, mod, wrap-around, hex
      {"proc main\nNum = 2 + 3 * 4 - -1\nendproc\n", 15, ""},
      {"proc main: Num = (7 mod 3) * 100 + -7 / 2: endproc", 97, ""},
      {"proc main\nNum = &H7FFFFFFF + 1\nendproc", (int)0x80000000u, ""},
      {"proc main\nNum = &HFFFFFFFF\nendproc", -1, ""},
      // comparisons give -1/0; and/or/not are bitwise
      {"proc main\nNum = (1 < 2) + (\"b\" > \"a\") * 10 + (3 = 4) * 100\nendproc", -11, ""},
      {"proc main\nNum = not 0 and 6 or 1\nendproc", 7, ""},
      // strings: doubled quotes, 0x5C as a trail byte, functions
      {"proc main\nText$ = \"a\"\"b\" + Str$(-12)\nendproc", 0, "a\"b-12"},
      {"proc main\nText$ = \"表示\": Num = Len(Text$)\nendproc", 4, "表示"},
      {"proc main\nText$ = Left$(\"表示x\", 3) + \"|\" + Right$(\"x表示\", 3) + \"|\" + Mid$(\"a表b\", 3, 2)\nendproc",
       0, "表|示|b"},
      {"proc main\nNum = Asc(\"表\") - Asc(Chr$(&H955C)) + Val(\" -&H10\") + Val(\"12ab\")\nendproc", -4, ""},
      {"proc main\nText$ = Chr$(65) + Mid$(\"abcdef\", 2) + Mid$(\"abc\", 9, 1)\nendproc", 0, "Abcdef"},
      // loops, if forms, procedures, variables shared between them
      {"proc main\ni = 0\nwhile i < 10\n  i = i + 1\n  if i mod 2 = 0 then Num = Num + i\nwend\nendproc", 30, ""},
      {"proc main\nif 0 then\nNum = 1\nelse\nNum = 2\nendif\nif -1 then Num = Num * 10 else Num = 0\nendproc", 20, ""},
      {"proc add\nn = n + 5\nendproc\nproc main\nadd: add\nNum = n\nText$ = s$\nendproc", 10, ""},
      {"proc main\nNum = 1\nif Num then end\nNum = 2\nendproc", 1, ""},
      {"proc main\nsub\nNum = Num + 1\nendproc\nproc sub\nNum = 5: return\nNum = 9\nendproc", 6, ""},
      // the editor's indexed variable
      {"proc main\n@Slot(2) = 7\nNum = @Slot(1 + 1) * 2\nendproc", 14, ""},
      // names are the same in any letter case
      {"PROC Main\nnum = 3\nENDPROC", 3, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_GT(RunSource(c.source), 0) << E.status;
    EXPECT_EQ(E.number, c.number);
    EXPECT_EQ(E.text, c.text);
  }
}

TEST(MacroLanguage, ProceduresAndCommandsReachTheEditor) {
  ASSERT_GT(RunSource("proc main\nSay \"a\" + \"b\", 1 + 2\nbeep\nSay (\"c\")\nendproc"), 0) << E.status;
  EXPECT_EQ(E.calls, (std::vector<std::string>{"ab#3", "beep", "c"}));
}

struct ErrorCase {
  const char *source;
  bool compiles;
  const char *where;  // what the message starts with
};

TEST(MacroLanguage, ErrorsNameTheirLine) {
  const ErrorCase cases[] = {
      {"proc main\nNum = \"x\"\nendproc", false, "t.mac(2):"},
      {"proc main\n\nNum = 1 +\nendproc", false, "t.mac(3):"},
      {"proc main\nwhile 1\nendproc", false, "t.mac(3):"},
      {"proc main\nif 1 then\nNum = 1\n", false, "t.mac(2):"},
      {"proc main\nText$ = \"open\nendproc", false, "t.mac(2):"},
      {"proc main\nNoSuchThing\nendproc", false, "t.mac(2):"},
      {"proc main\n@Nothing = 1\nendproc", false, "t.mac(2):"},
      {"Num = 1\n", false, "t.mac(1):"},
      {"proc main\nbeep 1\nendproc", false, "t.mac(2):"},
      {"proc main\nNum = 99999999999\nendproc", false, "t.mac(2):"},
      {"proc main\nNum = 1 / 0\nendproc", true, "t.mac(2):"},
      {"proc main\nNum = 1\n@Slot(9) = 1\nNum = 2\nendproc", true, "t.mac(3):"},
      {"proc main\nSay 1\nendproc", true, "t.mac(2):"},
      {"proc main\nSay \"a\" \"b\"\nendproc", false, "t.mac(2):"},
      {"proc main\nr\nendproc\nproc r\nr\nendproc", true, "t.mac(5):"},
      {"proc main\nText$ = Chr$(0)\nendproc", true, "t.mac(2):"},
  };
  for (const ErrorCase &c : cases) {
    SCOPED_TRACE(c.source);
    int steps = RunSource(c.source);
    EXPECT_EQ(steps != -1, c.compiles);
    EXPECT_EQ(E.status.rfind(c.where, 0), 0u) << E.status;
  }
  // The run stops at the failing statement.
  RunSource("proc main\nNum = 1\n@Slot(9) = 1\nNum = 2\nendproc");
  EXPECT_EQ(E.number, 1);
}

TEST(MacroLanguage, ARefusedProcedureGivesItsStringsBack) {
  E.refuseSay = true;
  Editor keep = E;
  (void)keep;
  InitMacro(nullptr, Callback, Table);
  const char src[] = "proc main\nSay \"x\", 1\nendproc";
  MacroContext c;
  ASSERT_TRUE(MacroCompileSource("t.mac", src, sizeof src - 1, "main", &c));
  E.refuseSay = true;
  MacroExec(MACRO_RUN_BEGIN, &c);
  uint32_t p = *MacroExecPointer(&c);
  while (p != MACRO_EXEC_DONE) ExecMacro1(&p, 0);
  EXPECT_EQ(MacroStringsOutstanding(), 0);
  EXPECT_NE(E.status.find("(16)"), std::string::npos) << E.status;
  MacroExec(MACRO_RUN_END, &c);
  MacroExec(MACRO_RELEASE, &c);
}

TEST(MacroLanguage, EntriesOfProceduresAndTheMissingOne) {
  InitMacro(nullptr, Callback, Table);
  const char src[] = "proc AutoKey\nendproc\nproc AutoOpen\nNum = 4\nendproc\n";
  MacroContext c;
  ASSERT_TRUE(MacroCompileSource("auto.mac", src, sizeof src - 1, "AutoKey", &c));
  EXPECT_NE(*MacroExecPointer(&c), 0u);
  uint32_t open = 0, exitEntry = 5;
  EXPECT_TRUE(MacroGetExecPtr("autoopen", &open));
  EXPECT_FALSE(MacroGetExecPtr("AutoExit", &exitEntry));
  EXPECT_EQ(exitEntry, 0u);
  MacroContext d;
  ASSERT_TRUE(MacroCompileSource("x.mac", src, sizeof src - 1, "nothere", &d));
  EXPECT_EQ(*MacroExecPointer(&d), 0u);
  MacroExec(MACRO_RELEASE, &d);
  // An automatic procedure runs from its entry in the kept context.
  E = Editor();
  MacroExec(MACRO_RUN_BEGIN, &c);
  uint32_t p = open;
  while (p != MACRO_EXEC_DONE) ExecMacro1(&p, 1);
  MacroExec(MACRO_RUN_END, &c);
  EXPECT_EQ(E.number, 4);
  MacroExec(MACRO_RELEASE, &c);
  char version[MACRO_VERSION_TEXT_SIZE];
  EXPECT_EQ(MacroFunction(MACRO_FN_VERSION, (MacroValue)version, 0), 450);
  EXPECT_NE(version[0], 0);
  const char *const *words = nullptr;
  int n = 0;
  MacroFunction(MACRO_FN_STATEMENT_WORDS, (MacroValue)&words, (MacroValue)&n);
  ASSERT_GT(n, 0);
  EXPECT_STREQ(words[0], "proc");
}

TEST(MacroLanguage, ARunawayLoopStepsOnePieceAtATime) {
  EXPECT_EQ(RunSource("proc main\nwhile -1: wend\nendproc", 5000), -2);
}

}  // namespace
