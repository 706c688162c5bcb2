// The input dispatcher on recording stubs: key and character bindings with
// and without modifiers, two-stroke sequences, typed text, refused commands,
// nested dispatch, Repeat, block compaction and the scroll-bar actions; and
// the enabling rules RunCommand and the menus ask.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/keyset.h"
#include "editor/commands/vkeys.h"
#include "editor/store/document.h"
#include "tests/commands/keynames.h"

namespace {

WindowRef const FRAME = (WindowRef)(intptr_t)0x100;
WindowRef const WIN_A = (WindowRef)(intptr_t)0x200;
WindowRef const WIN_B = (WindowRef)(intptr_t)0x300;
WindowRef const WIN_EMPTY = (WindowRef)(intptr_t)0x400;  // a window without a Document

struct Call {
  int row;
  Document *doc;      // the handler's argument
  Document *current;  // CurrentDocument as the handler saw it
  int shift;
};

struct Record {
  std::vector<Call> calls;
  std::string typed;
  std::vector<std::string> status, debug, ime, recorded;
  int beeps = 0, compacted = 0, updates = 0, scrollBar = -1, newShell = 0;
  int held = 0;  // 1 Shift, 2 Ctrl, 4 Alt
  int imeOpen = 1;
  WindowRef active = WIN_A;
  std::map<int, int> answers;  // Host.query
  std::vector<int32_t> gotoRows;
  int32_t lines = 0;
} R;

Document *DocA() { return &DocumentTable[0]; }
Document *DocB() { return &DocumentTable[1]; }

WindowRef Active() { return R.active; }
WindowRef Client() { return FRAME; }
int IsFrame(WindowRef w) { return w == FRAME; }
int One() { return 1; }
int IsWin(WindowRef) { return 1; }
Document *View(WindowRef w) { return w == WIN_A ? DocA() : w == WIN_B ? DocB() : nullptr; }
void Update(WindowRef) { R.updates++; }
int BarPos(WindowRef) { return R.scrollBar; }
int NewShell() { return R.newShell; }
int Held(int vk) {
  return (vk == VKEY_SHIFT && (R.held & 1)) || (vk == VKEY_CONTROL && (R.held & 2)) ||
         (vk == VKEY_MENU && (R.held & 4));
}
int Ime(WindowRef, int open) {
  int was = R.imeOpen;
  R.imeOpen = open;
  R.ime.push_back(open ? "open" : "close");
  return was;
}
void StatusSet(const char *t) { R.status.push_back(t); }
void TypeText(Document *, const char *t, int n) { R.typed.append(t, n); }
void TypeChar(Document *, int c) { R.typed.push_back((char)c); }
void Compact(Document *) { R.compacted++; }
void Beep() { R.beeps++; }
void Debug(const char *t) { R.debug.push_back(t); }
void KmRecord(const char *name) { R.recorded.push_back(name); }
int Query(int what, const Document *) { return R.answers.count(what) ? R.answers[what] : 0; }
int Goto(Document *d, int32_t row, int) {
  R.gotoRows.push_back(row);
  d->cursorRow = row;
  return 1;
}
int32_t Lines(Document *) { return R.lines; }

template <int Row>
void Rec(Document *doc) {
  R.calls.push_back({Row, doc, CurrentDocument, ModifierState.shift});
}

// A handler that edits through codes 100 and 101 and runs a command in
// another window before it ends.
void Nested(Document *doc) {
  R.calls.push_back({-1, doc, CurrentDocument, 0});
  DispatchInput(WIN_A, 0, INPUT_BEFORE_EDIT);
  R.calls.push_back({-2, doc, CurrentDocument, 0});
  DispatchInput(WIN_A, 0, INPUT_AFTER_EDIT);
  R.calls.push_back({-3, doc, CurrentDocument, 0});
  DispatchInput(WIN_B, IDM_MoveUpChar, INPUT_COMMAND);
  R.calls.push_back({-4, doc, CurrentDocument, 0});
}

void Edits150(Document *doc) { doc->editCounter = 150; }
void Edits100(Document *doc) { doc->editCounter = 100; }

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    R = Record();
    R.answers[Q_FIND_STRING] = 1;
    CommandHost h = {};
    h.activeDocWindow = Active;
    h.mdiClient = Client;
    h.isFrameOrClient = IsFrame;
    h.frameExists = One;
    h.isWindow = IsWin;
    h.viewWindow = View;
    h.updateWindow = Update;
    h.scrollBarPos = BarPos;
    h.newShell = NewShell;
    h.keyHeld = Held;
    h.keyNameText = TestKeyName;
    h.imeOpen = Ime;
    h.statusSet = StatusSet;
    h.typeText = TypeText;
    h.typeChar = TypeChar;
    h.compactBlocks = Compact;
    h.beep = Beep;
    h.debugLine = Debug;
    h.keyMacroRecord = KmRecord;
    h.query = Query;
    h.gotoRow = Goto;
    h.estimatedLines = Lines;
    SetCommandHost(&h);
    for (Document *d : {DocA(), DocB()}) {
      std::memset(d, 0, sizeof *d);
      d->windowRows = 20;
      d->fullyRead = 1;
      d->fixedCells = 1;
      d->language = 1;  // C: the outline commands are enabled
      d->lastEditLine = -1;
      for (int32_t &j : d->jumpList) j = -1;
    }
    DocA()->firstWindow = WIN_A;
    DocB()->firstWindow = WIN_B;
    ASSERT_EQ(KeyTablesCreate(), 1);
    KeyTablesResolve();
    KeyCachesReset();
    for (int i = 0; i < COMMAND_COUNT; i++) CommandBind(i, nullptr);
    CommandBindBuiltins();
    EditInstallHooks();
    CommandBind(CMD_MoveUpChar, Rec<CMD_MoveUpChar>);
    CommandBind(CMD_MoveDownChar, Rec<CMD_MoveDownChar>);
    CommandBind(CMD_MoveLeftChar, Rec<CMD_MoveLeftChar>);
    CommandBind(CMD_ScrollUpLine, Rec<CMD_ScrollUpLine>);
    CommandBind(CMD_ScrollUp2Line, Rec<CMD_ScrollUp2Line>);
    CommandBind(CMD_ScrollDown2Line, Rec<CMD_ScrollDown2Line>);
    CommandBind(CMD_ScrollUpPage, Rec<CMD_ScrollUpPage>);
    CommandBind(CMD_ScrollLeft, Rec<CMD_ScrollLeft>);
    CommandBind(CMD_SearchRepeatDown, Rec<CMD_SearchRepeatDown>);
    CommandBind(CMD_SearchRepeatUp, Rec<CMD_SearchRepeatUp>);
    CommandBind(CMD_ListFunction, Rec<CMD_ListFunction>);
    CommandBind(CMD_BlockSelect, Rec<CMD_BlockSelect>);
    CommandBind(CMD_BlockCut, Rec<CMD_BlockCut>);
    CommandBind(CMD_Undo, Rec<CMD_Undo>);
    CommandBind(CMD_FileOpen, Rec<CMD_FileOpen>);
    CommandBind(CMD_SearchString, Rec<CMD_SearchString>);
    ShiftSelect = ReplaceSel = 0;
    KeyMacroPlaying = KeyMacroRecording = MacroRunning = AutoMacrosDisabled = 0;
    CommandError = 0;
    DispatchInput(WIN_A, 0, INPUT_CANCEL_PREFIX);
    R.ime.clear();
    CurrentDocument = nullptr;
  }
  void TearDown() override {
    EXPECT_EQ(CurrentDocument, nullptr);  // no dispatch leaves it behind
    KeyTablesDestroy();
    SetCommandHost(nullptr);
  }
  std::vector<int> Rows() {
    std::vector<int> rows;
    for (const auto &c : R.calls) rows.push_back(c.row);
    return rows;
  }
};

TEST_F(Dispatch, KeysFindTheirBindings) {
  static const struct { const char *id; int key, held, shiftSelect, vertical, rc, row; } cases[] = {
    {"up", VKEY_UP, 0, 0, 0, 1, CMD_MoveUpChar},
    {"ctrl up", VKEY_UP, 2, 0, 0, 1, CMD_ScrollUpLine},
    {"shift up", VKEY_UP, 1, 0, 0, 1, CMD_ScrollUp2Line},
    {"alt up unbound", VKEY_UP, 4, 0, 0, 0, -100},
    {"f5", 116, 0, 0, 0, 1, CMD_SearchRepeatDown},
    {"shift f5", 116, 1, 0, 0, 1, CMD_SearchRepeatUp},
    {"alt f1", 112, 4, 0, 0, 1, CMD_ListFunction},
    {"letter looked up bare", 'A', 2, 0, 0, 0, -100},
    {"shiftselect down", VKEY_DOWN, 1, 1, 0, 1, CMD_MoveDownChar},
    {"shiftselect f5", 116, 1, 1, 0, 1, CMD_SearchRepeatUp},
    {"vertical left", VKEY_LEFT, 0, 0, 1, 1, CMD_MoveDownChar},
    {"vertical up", VKEY_UP, 0, 0, 1, 1, CMD_MoveLeftChar},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    R.calls.clear();
    R.held = c.held;
    ShiftSelect = c.shiftSelect;
    DocA()->vertical = (uint8_t)c.vertical;
    EXPECT_EQ(DispatchInput(WIN_A, c.key, INPUT_KEY), c.rc);
    if (c.row == -100) {
      EXPECT_TRUE(R.calls.empty());
      continue;
    }
    ASSERT_EQ(R.calls.size(), 1u);
    EXPECT_EQ(R.calls[0].row, c.row);
    EXPECT_EQ(R.calls[0].doc, DocA());
    EXPECT_EQ(R.calls[0].current, DocA());
    if (c.shiftSelect) {
      EXPECT_EQ(R.calls[0].shift, 1);  // the movement extends the selection
    }
  }
}

TEST_F(Dispatch, TwoStrokeSequences) {
  // Ctrl+K waits; B completes Ctrl+K B.
  EXPECT_EQ(DispatchInput(WIN_A, 11, INPUT_CHAR), 1);
  EXPECT_TRUE(R.calls.empty());
  EXPECT_EQ(R.ime, std::vector<std::string>{"close"});
  ASSERT_FALSE(R.status.empty());
  EXPECT_EQ(R.status.back(), "Ctrl K");
  EXPECT_EQ(DispatchInput(WIN_A, 'b', INPUT_CHAR), 1);
  EXPECT_EQ(Rows(), std::vector<int>{CMD_BlockSelect});
  EXPECT_EQ(R.ime.back(), "open");
  int first, second;
  LastKeyCode(&first, &second);
  EXPECT_EQ(first, 'K');
  EXPECT_EQ(second, 'B');

  // Ctrl+K Z is not bound: both strokes are dropped and typing goes on.
  R.calls.clear();
  R.ime.clear();
  EXPECT_EQ(DispatchInput(WIN_A, 11, INPUT_CHAR), 1);
  EXPECT_EQ(DispatchInput(WIN_A, 'z', INPUT_CHAR), 1);
  EXPECT_TRUE(R.calls.empty());
  EXPECT_EQ(R.ime, (std::vector<std::string>{"close", "open"}));
  EXPECT_EQ(R.typed, "");
  EXPECT_EQ(DispatchInput(WIN_A, 'b', INPUT_CHAR), 1);
  EXPECT_EQ(R.typed, "b");

  // Cancelled by code 103, and by a special key (which is itself dropped).
  R.typed.clear();
  DispatchInput(WIN_A, 11, INPUT_CHAR);
  EXPECT_EQ(DispatchInput(WIN_A, 0, INPUT_CANCEL_PREFIX), 0);
  DispatchInput(WIN_A, 'b', INPUT_CHAR);
  EXPECT_EQ(R.typed, "b");
  DispatchInput(WIN_A, 17, INPUT_CHAR);  // Ctrl+Q
  EXPECT_EQ(DispatchInput(WIN_A, VKEY_UP, INPUT_KEY), 1);
  EXPECT_TRUE(R.calls.empty());
  DispatchInput(WIN_A, 'f', INPUT_CHAR);
  EXPECT_EQ(R.typed, "bf");
  EXPECT_TRUE(R.calls.empty());

  // Ctrl+Q F with Ctrl still held at the second stroke.
  R.held = 2;
  DispatchInput(WIN_A, 17, INPUT_CHAR);
  DispatchInput(WIN_A, 6, INPUT_CHAR);
  EXPECT_EQ(Rows(), std::vector<int>{CMD_SearchString});
}

TEST_F(Dispatch, SingleStrokeBeatsTwoStrokeRows) {
  ASSERT_EQ(KeyLineStore("CTRL K = ScrollUpLine"), KEYLINE_OK);
  ASSERT_EQ(KeyLineStore("CTRL KB = BlockSelect"), KEYLINE_OK);
  KeyTablesResolve();
  KeyCachesReset();
  EXPECT_EQ(DispatchInput(WIN_A, 11, INPUT_CHAR), 1);
  EXPECT_EQ(Rows(), std::vector<int>{CMD_ScrollUpLine});
  DispatchInput(WIN_A, 'b', INPUT_CHAR);
  EXPECT_EQ(R.typed, "b");
}

TEST_F(Dispatch, TypedCharacters) {
  static const struct { const char *id; int ch, rc; const char *typed; } cases[] = {
    {"ascii", 'a', 1, "a"},
    {"kana", 0xB1, 1, "\xb1"},
    {"lone lead byte", 0x82, 0, ""},
    {"double-byte", 0x82A0, 1, "\x82\xa0"},
    {"bad trail", 0x8220, 0, ""},
    {"0xFD", 0xFD, 0, ""},
    {"space", ' ', 1, " "},  // SPACE is not bound by default
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    R.typed.clear();
    DocA()->undoGrouping = 1;
    EXPECT_EQ(DispatchInput(WIN_A, c.ch, INPUT_CHAR), c.rc);
    EXPECT_EQ(R.typed, c.typed);
    if (c.rc) {
      EXPECT_EQ(DocA()->undoGrouping, 0);
    }
  }
  // A text binding types its text; SPACE bound as a key wins over typing.
  ASSERT_EQ(KeyLineStore("SPACE = \"<sp>\""), KEYLINE_OK);
  KeyCachesReset();
  R.typed.clear();
  DispatchInput(WIN_A, ' ', INPUT_CHAR);
  EXPECT_EQ(R.typed, "<sp>");
}

TEST_F(Dispatch, RefusedCommands) {
  // Bound but not built: beep, CommandError, handled.
  EXPECT_EQ(DispatchInput(WIN_A, IDM_MoveFileTop, INPUT_COMMAND), 1);
  EXPECT_EQ(CommandError, 1);
  EXPECT_EQ(R.beeps, 1);
  // Not built and running without a document.
  CommandError = 0;
  R.answers[Q_FREE_DOC_SLOT] = 1;
  EXPECT_EQ(DispatchInput(WIN_A, IDM_FileNew, INPUT_COMMAND), 1);
  EXPECT_EQ(CommandError, 1);
  EXPECT_EQ(R.beeps, 2);
  // Disabled: silent, the handler does not run.
  CommandError = 0;
  EXPECT_EQ(DispatchInput(WIN_A, IDM_BlockCut, INPUT_COMMAND), 1);  // no selection
  EXPECT_EQ(CommandError, 1);
  EXPECT_EQ(R.beeps, 2);
  EXPECT_TRUE(R.calls.empty());
  CommandError = 0;
  R.answers[Q_FREE_DOC_SLOT] = 0;
  EXPECT_EQ(DispatchInput(WIN_A, IDM_FileOpen, INPUT_COMMAND), 1);
  EXPECT_EQ(CommandError, 1);
  EXPECT_TRUE(R.calls.empty());
  // A command that needs a document, sent to the frame: handled, nothing runs.
  CommandError = 0;
  EXPECT_EQ(DispatchInput(FRAME, IDM_MoveDownChar, INPUT_COMMAND), 1);
  EXPECT_TRUE(R.calls.empty());
  EXPECT_EQ(CommandError, 0);
  // A window without a Document, and an id that is no command.
  EXPECT_EQ(DispatchInput(WIN_EMPTY, IDM_MoveDownChar, INPUT_COMMAND), 0);
  ASSERT_FALSE(R.debug.empty());
  EXPECT_EQ(R.debug[0], "x3");
  EXPECT_EQ(DispatchInput(WIN_A, 1002, INPUT_COMMAND), 0);
  // A key macro plays: commands other than its steps are refused.
  KeyMacroPlaying = 1;
  EXPECT_EQ(DispatchInput(WIN_A, VKEY_UP, INPUT_KEY), 0);
  EXPECT_TRUE(R.calls.empty());
  KeyMacroPlaying = 0;
  // A window that shows no rows runs nothing.
  DocA()->windowRows = 0;
  EXPECT_EQ(DispatchInput(WIN_A, VKEY_UP, INPUT_KEY), 0);
  EXPECT_TRUE(R.calls.empty());
}

TEST_F(Dispatch, NestedDispatchKeepsTheCurrentDocument) {
  CommandBind(CMD_MoveDownChar, Nested);
  EXPECT_EQ(DispatchInput(WIN_A, VKEY_DOWN, INPUT_KEY), 1);
  ASSERT_EQ(R.calls.size(), 5u);
  EXPECT_EQ(R.calls[0].current, DocA());
  EXPECT_EQ(R.calls[1].current, DocA());  // code 100 leaves it set
  EXPECT_EQ(R.calls[2].current, DocA());
  EXPECT_EQ(R.calls[3].row, CMD_MoveUpChar);  // ran in the other window
  EXPECT_EQ(R.calls[3].current, DocB());
  EXPECT_EQ(R.calls[4].current, DocA());  // back to the outer command's Document
}

TEST_F(Dispatch, RepeatReplaysTheLastBoundInput) {
  DispatchInput(WIN_A, 116, INPUT_KEY);  // F5
  DispatchInput(WIN_A, 'x', INPUT_CHAR);   // typed text is not recorded
  DispatchInput(WIN_A, IDM_Repeat, INPUT_COMMAND);
  EXPECT_EQ(Rows(), (std::vector<int>{CMD_SearchRepeatDown, CMD_SearchRepeatDown}));
  // Bound to a key and pressed twice: the input before it each time.
  ASSERT_EQ(KeyLineStore("F11 = Repeat"), KEYLINE_OK);
  ASSERT_EQ(KeyLineStore("F5 = SearchRepeatDown"), KEYLINE_OK);
  ASSERT_EQ(KeyLineStore("CTRL KB = BlockSelect"), KEYLINE_OK);
  KeyCachesReset();
  R.calls.clear();
  DispatchInput(WIN_A, 11, INPUT_CHAR);
  DispatchInput(WIN_A, 'b', INPUT_CHAR);
  DispatchInput(WIN_A, 122, INPUT_KEY);
  DispatchInput(WIN_A, 122, INPUT_KEY);
  EXPECT_EQ(Rows(), (std::vector<int>{CMD_BlockSelect, CMD_BlockSelect, CMD_BlockSelect}));
  EXPECT_EQ(R.beeps, 0);
}

TEST_F(Dispatch, BlocksAreCompactedEveryFiftyEditsPastAHundred) {
  CommandBind(CMD_MoveUpChar, Edits150);
  DispatchInput(WIN_A, VKEY_UP, INPUT_KEY);
  EXPECT_EQ(R.compacted, 1);
  CommandBind(CMD_MoveUpChar, Edits100);
  DispatchInput(WIN_A, VKEY_UP, INPUT_KEY);
  EXPECT_EQ(R.compacted, 1);
}

TEST_F(Dispatch, KeyMacroSteps) {
  KeyMacroRecording = 1;
  DispatchInput(WIN_A, VKEY_UP, INPUT_KEY);
  EXPECT_EQ(R.recorded, std::vector<std::string>{"MoveUpChar"});
  EXPECT_STREQ(CurrentCommandName(), "");
  R.held = 2;
  DispatchInput(WIN_A, 17, INPUT_CHAR);
  DispatchInput(WIN_A, 6, INPUT_CHAR);  // SearchString writes its own step
  EXPECT_EQ(R.recorded.size(), 1u);
  EXPECT_STREQ(CurrentCommandName(), "SearchString");
  KeyMacroRecording = 0;
}

TEST_F(Dispatch, ScrollBarActions) {
  VScrollAction(WIN_A, SBA_LINEDOWN, 0);
  VScrollAction(WIN_A, SBA_PAGEUP, 0);
  HScrollAction(WIN_A, SBA_LINEUP);
  EXPECT_EQ(Rows(), (std::vector<int>{CMD_ScrollDown2Line, CMD_ScrollUpPage, CMD_ScrollLeft}));
  R.calls.clear();
  DocA()->vertical = 1;
  VScrollAction(WIN_A, SBA_LINEDOWN, 0);
  EXPECT_EQ(Rows(), std::vector<int>{CMD_ScrollUp2Line});
  DocA()->vertical = 0;

  // Thumb tracking over three million rows: no overflow on the way.
  Document *d = DocA();
  d->totalRows = 3000000;
  d->topRow = 10;
  d->cursorRow = 15;
  VScrollAction(WIN_A, SBA_THUMBTRACK, 999);
  EXPECT_EQ(d->topRow, (int32_t)(999LL * (3000000 - 20) / 1000));
  EXPECT_EQ(d->cursorRow, d->topRow + 5);
  R.newShell = 1;
  VScrollAction(WIN_A, SBA_THUMBTRACK, 1000);
  EXPECT_EQ(d->topRow, 3000000 - 20);  // kept so the window stays filled
  EXPECT_LT(d->cursorRow, 3000000);
  R.scrollBar = 500;
  int top = d->topRow;
  VScrollAction(WIN_A, SBA_THUMBTRACK, 500);  // where the bar already is
  EXPECT_EQ(d->topRow, top);
  d->totalRows = 5;  // shorter than the window
  VScrollAction(WIN_A, SBA_THUMBTRACK, 700);
  EXPECT_EQ(d->topRow, 0);

  // Thumb position while the file is still being read.
  d->fullyRead = 0;
  R.lines = 2500000;
  VScrollAction(WIN_A, SBA_THUMBPOSITION, 900);
  ASSERT_FALSE(R.gotoRows.empty());
  EXPECT_EQ(R.gotoRows.back(), 2250000);
}

// ---- enabling ----------------------------------------------------------------

TEST_F(Dispatch, EnablingRules) {
  Document *d = DocA();
  auto on = [&](uint32_t id, int menu = 0) { return IsCommandEnabled(d, (int)id, menu); };
  EXPECT_EQ(on(IDM_ModeDebug), 0);  // empty description
  EXPECT_EQ(on(IDM_TagJumpMark), 0);
  EXPECT_EQ(on(1033), 1);
  EXPECT_EQ(on(6001), 0);
  R.answers[Q_MACRO_LIBRARY] = 1;
  EXPECT_EQ(on(6001), 1);
  EXPECT_EQ(on(IDM_MacroList), 1);
  EXPECT_EQ(on(1002), 0);
  EXPECT_EQ(IsCommandEnabled(d, -(CMD_MoveUpChar + 1), 0), 1);

  // Selections and read-only documents.
  d->selectionState = 3;  // box
  EXPECT_EQ(on(IDM_BlockDelete), 0);
  EXPECT_EQ(on(IDM_BlockCopy), 1);
  EXPECT_EQ(on(IDM_BlockIndent), 0);
  d->selectionState = 1;
  d->readOnly = 1;
  EXPECT_EQ(on(IDM_BlockCopy), 1);
  EXPECT_EQ(on(IDM_BlockCut), 0);
  EXPECT_EQ(on(IDM_DeleteBack), 1);  // deletes the selection
  EXPECT_EQ(on(IDM_DeleteLine), 0);
  EXPECT_EQ(on(IDM_CharReturn), 0);
  d->readOnly = 0;
  EXPECT_EQ(on(IDM_CharReturn), 0);
  ReplaceSel = 1;
  EXPECT_EQ(on(IDM_CharReturn), 1);
  ReplaceSel = 0;
  d->selectionState = 0;
  EXPECT_EQ(on(IDM_CharReturn), 1);
  EXPECT_EQ(on(IDM_BlockCut), 0);

  // Undo needs a step and an editable kind.
  EXPECT_EQ(on(IDM_Undo), 0);
  d->undoUsed = 2;
  d->undoPosition = 2;
  EXPECT_EQ(on(IDM_Undo), 1);
  EXPECT_EQ(on(IDM_UndoUndo), 0);
  d->kind = DOC_KIND_CUT;
  EXPECT_EQ(on(IDM_Undo), 0);
  d->kind = DOC_KIND_FILE;

  // Without a document window only the document-free rows run.
  R.active = nullptr;
  EXPECT_EQ(on(IDM_MoveUpChar), 0);
  EXPECT_EQ(on(IDM_Repeat), 1);
  EXPECT_EQ(on(IDM_FileList), 0);
  R.active = WIN_A;
  EXPECT_EQ(on(IDM_FileList), 1);

  // A playing key macro greys every menu item but KeyMacroExec.
  KeyMacroPlaying = 1;
  EXPECT_EQ(on(IDM_MoveUpChar, 1), 0);
  EXPECT_EQ(on(IDM_KeyMacroExec, 1), 1);
  EXPECT_EQ(on(IDM_MoveUpChar, 0), 1);
  EXPECT_EQ(on(IDM_KeyMacroStart, 0), 0);
  KeyMacroPlaying = 0;

  // Numbered rows and document settings.
  R.answers[Q_EXT_COMMAND + 9] = 1;
  EXPECT_EQ(on(IDM_ExecCommand10), 1);
  EXPECT_EQ(on(IDM_ExecCommand9), 0);
  char help[DOC_PATH_SIZE] = "C.HLP";
  char empty[1] = "";
  for (char *&h : d->helpFiles) h = empty;
  d->helpFiles[2] = help;
  EXPECT_EQ(on(IDM_Help3), 1);
  EXPECT_EQ(on(IDM_HelpOnCursor3), 1);
  EXPECT_EQ(on(IDM_Help2), 0);
  for (char *&h : d->helpFiles) h = nullptr;
  d->language = 4;
  EXPECT_EQ(on(IDM_ListStruct), 1);
  EXPECT_EQ(on(IDM_ListCase), 0);
  EXPECT_EQ(on(IDM_SearchBracketDown), 1);
  d->language = 0;
  EXPECT_EQ(on(IDM_SearchBracketDown), 0);
  d->fixedCells = 0;
  EXPECT_EQ(on(IDM_CharRuleLeft), 0);
  EXPECT_EQ(on(IDM_BlockBoxSelect), 0);
}

}  // namespace

namespace {

TEST_F(Dispatch, ShiftSelectWithCharacters) {
  ASSERT_EQ(KeyLineStore("CTRL E = MoveUpChar"), KEYLINE_OK);
  ASSERT_EQ(KeyLineStore("CTRL Y = DeleteLine"), KEYLINE_OK);
  ASSERT_EQ(KeyLineStore("CTRL SHIFT Y = \"shifted\""), KEYLINE_OK);
  KeyTablesResolve();
  KeyCachesReset();
  ShiftSelect = 1;
  R.held = 3;  // Shift and Ctrl
  EXPECT_EQ(DispatchInput(WIN_A, 5, INPUT_CHAR), 1);  // Ctrl+Shift+E: the movement, with Shift
  ASSERT_EQ(Rows(), std::vector<int>{CMD_MoveUpChar});
  EXPECT_EQ(R.calls[0].shift, 1);
  EXPECT_EQ(DispatchInput(WIN_A, 25, INPUT_CHAR), 1);  // Ctrl+Shift+Y: not a movement
  EXPECT_EQ(R.typed, "shifted");
}

TEST_F(Dispatch, CachesFollowTheTables) {
  EXPECT_EQ(DispatchInput(WIN_A, VKEY_UP, INPUT_KEY), 1);
  ASSERT_EQ(KeyLineStore("F1 = MoveDownChar"), KEYLINE_OK);  // replaces the default rows
  EXPECT_EQ(KeyDownDispatch(nullptr, 0, INPUT_KEY, nullptr), 1);  // empties the key cache
  EXPECT_EQ(DispatchInput(WIN_A, VKEY_UP, INPUT_KEY), 0);
  EXPECT_EQ(DispatchInput(WIN_A, 112, INPUT_KEY), 1);
  EXPECT_EQ(Rows(), (std::vector<int>{CMD_MoveUpChar, CMD_MoveDownChar}));
}

}  // namespace

namespace {

// Typing or an editing key in a read-only document is refused with a reason:
// a beep and the status notice, and the error flag that macros read; the text
// is not touched.  Movement still runs, silently.
TEST_F(Dispatch, ReadOnlyDocumentSaysWhyTypingIsRefused) {
  DocA()->readOnly = 1;
  static const struct { const char *id; int code, kind; bool refused; } cases[] = {
      {"a character", 'a', INPUT_CHAR, true},
      {"Enter", VKEY_RETURN, INPUT_KEY, true},
      {"Delete", VKEY_DELETE, INPUT_KEY, true},
      {"a movement", VKEY_UP, INPUT_KEY, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    R.calls.clear();
    R.status.clear();
    R.beeps = 0;
    R.typed.clear();
    CommandError = 0;
    EXPECT_EQ(1, DispatchInput(WIN_A, c.code, c.kind));
    EXPECT_EQ("", R.typed);
    EXPECT_EQ(c.refused ? 1 : 0, R.beeps);
    EXPECT_EQ(c.refused ? 1 : 0, CommandError);
    bool notice = false;
    for (const std::string &t : R.status) notice |= t.find("編集禁止の文書です") != std::string::npos;
    EXPECT_EQ(c.refused, notice);
    if (c.refused) {
      EXPECT_TRUE(R.calls.empty());
    }
  }
  DocA()->readOnly = 0;
  R.beeps = 0;
  EXPECT_EQ(1, DispatchInput(WIN_A, 'a', INPUT_CHAR));
  EXPECT_EQ("a", R.typed);
  EXPECT_EQ(0, R.beeps);
}

}  // namespace
