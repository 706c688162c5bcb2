// Tests of the display toggles run through the dispatcher: each flips its
// setting and records "Name state"; replayed, the step sets the state it
// names (a bare name switches on, an unknown one does nothing); line
// numbers take 6 digits; the band height follows the status line and ruler;
// the scroll bars' ranges follow their toggles; the editor-wide ones need
// no document.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/keyset.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/mode.h"
#include "editor/commands/toggle.h"
#include "editor/store/document.h"
#include "editor/store/geom.h"
#include "editor/store/hooks.h"
#include "tests/store/editmodel.h"
#include "tests/support/testutil.h"

namespace {

WindowRef const WIN_A = (WindowRef)0x100;
struct Range {
  int bar, max;
  bool operator==(const Range &o) const { return bar == o.bar && max == o.max; }
};
std::vector<Range> Ranges;
int Layouts;

Document *View(WindowRef w) { return w == WIN_A ? &DocumentTable[0] : nullptr; }
int IsWin(WindowRef w) { return w == WIN_A; }
int NotFrame(WindowRef) { return 0; }
int One() { return 1; }
int NotHeld(int) { return 0; }

class Toggles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestTempDir("toggle");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
    StoreTestUp(160);
    Ranges.clear();
    Layouts = 0;
    CommandHost h = {};
    h.viewWindow = View;
    h.activeDocWindow = [] { return WIN_A; };
    h.isWindow = IsWin;
    h.isFrameOrClient = NotFrame;
    h.frameExists = One;
    h.keyHeld = NotHeld;
    SetCommandHost(&h);
    ASSERT_EQ(KeyTablesCreate(), 1);
    KeyTablesResolve();
    KeyCachesReset();
    ASSERT_EQ(CommandNameIndexCreate(), 1);
    CommandBindBuiltins();
    ToggleBindCommands();
    GeomHook = GeomHooks();
    GeomHook.clientSize = [](WindowRef, int *w, int *h) { *w = 640, *h = 400; };
    GeomHook.setScrollRange = [](WindowRef, int bar, int, int max) { Ranges.push_back({bar, max}); };
    ToggleHook.frameLayout = [] { Layouts++; };
    StoreHook.computeBandHeight = ComputeBandHeight;
    doc = &DocumentTable[0];
    ASSERT_TRUE(OpenModel(doc, {{"xyz", 0}, {"", 2}}));
    doc->firstWindow = WIN_A;
    doc->charHeight = 16;
    doc->rowHeight = 16;
    doc->cellWidth = 8;
    doc->windowRows = 20;
    PlaceCursor(doc, 0, 0);
    KeyMacroPlaying = KeyMacroRecording = 0;
  }
  void TearDown() override {
    KeyMacroFree();
    KeyMacroLoadFile(nullptr);
    KeyMacroPlaying = KeyMacroRecording = 0;
    KeyMacroBindArg("ModePrint", nullptr);
    KeyMacroBindArg("ModeReadOnly", nullptr);
    ToggleHook = ToggleHooks();
    GeomHook = GeomHooks();
    StoreHook = StoreHooks();
    KeyTablesDestroy();
    CommandNameIndexFree();
    SetCommandHost(nullptr);
    doc->firstWindow = nullptr;
    StoreTestDown();
    CurrentDocument = nullptr;
  }
  static void Command(uint32_t id) { DispatchInput(WIN_A, (int)id, INPUT_COMMAND); }
  static std::string Text() {
    int n = 0;
    const char *t = KeyMacroText(&n);
    return t ? std::string(t, (size_t)n) : std::string();
  }
  static void Play(const std::string &text) {
    WriteWholeFile(std::string(ProgramDir) + "/SET.BKM", text);
    ASSERT_EQ(KeyMacroLoadFile("SET"), KM_OK);
    Command(IDM_KeyMacroExec);
    for (int steps = 0; KeyMacroPlaying && steps < 100; steps++) DispatchInput(WIN_A, 0, INPUT_KEYMACRO_STEP);
  }
  std::string dir;
  Document *doc = nullptr;
};

// Every toggle flips its setting and its menu state; a second run flips it
// back.  Line numbers are 6 digits or none.
TEST_F(Toggles, EachFlipsItsSetting) {
  for (const ModePrintStepRow *s = ModePrintStep; s->handler; s++) {
    SCOPED_TRACE(s->name);
    int row = CommandIndexByName(s->name);
    int before = ToggleState(row, doc);
    ASSERT_GE(before, 0);
    Command(CommandTable[row].id);
    EXPECT_EQ(!before, ToggleState(row, doc));
    if (row == CMD_ModePrintNumber) {
      EXPECT_EQ(before ? 0 : 6, doc->lineNumberWidth);
    }
    Command(CommandTable[row].id);
    EXPECT_EQ(before, ToggleState(row, doc));
  }
  EXPECT_EQ(-1, ToggleState(CMD_ModePrintToolList, doc));
  EXPECT_EQ(4, Layouts);  // the tool bar and the status bar, twice each
}

// Recorded: the state after the flip.  Replayed: the state named; a bare
// name switches on; the tool list is no step; ModeReadOnly on a read-only
// document records 0.
TEST_F(Toggles, RecordAndReplay) {
  doc->readOnly = 1;
  doc->lineNumberWidth = 0;
  doc->showRuler = 0;
  Command(IDM_KeyMacroStart);
  ASSERT_EQ(1, KeyMacroRecording);
  Command(IDM_ModePrintNumber);
  Command(IDM_ModeReadOnly);
  Command(IDM_KeyMacroStart);
  EXPECT_EQ("ModePrintNumber 1\r\nModeReadOnly 0\r\n", Text());
  EXPECT_EQ(0, doc->readOnly);

  doc->lineNumberWidth = 0;
  Play("ModePrintNumber 1\r\nModePrintRuler\r\nModePrintToolList 1\r\nModeReadOnly 1\r\n");
  EXPECT_EQ(6, doc->lineNumberWidth);
  EXPECT_EQ(1, doc->showRuler);
  EXPECT_EQ(1, doc->readOnly);
  Play("ModePrintNumber 0\r\nModePrintNumber 0\r\nModePrintRuler\t0\r\n");
  EXPECT_EQ(0, doc->lineNumberWidth);  // set, not flipped: twice 0 stays 0
  EXPECT_EQ(0, doc->showRuler);
}

// The band: 0, status line 1 + 16, ruler 1 + 17, both 1 + 16 + 17; the
// window's rows follow.
TEST_F(Toggles, BandHeightPerToggle) {
  doc->showStatusLine = doc->showRuler = 0;
  ComputeBandHeight(doc);
  RecalcWindowSize(doc);
  EXPECT_EQ(0, doc->bandHeight);
  EXPECT_EQ(25, doc->windowRows);
  Command(IDM_ModePrintStatusLine);
  EXPECT_EQ(17, doc->bandHeight);
  EXPECT_EQ((400 - 17) / 16, doc->windowRows);
  Command(IDM_ModePrintRuler);
  EXPECT_EQ(34, doc->bandHeight);
  Command(IDM_ModePrintStatusLine);
  EXPECT_EQ(18, doc->bandHeight);
  Command(IDM_ModePrintRuler);
  EXPECT_EQ(0, doc->bandHeight);
  EXPECT_EQ(25, doc->windowRows);
}

// A scroll bar off: range 0..0; on again: 0..1000; the cache is forgotten.
TEST_F(Toggles, ScrollBarRanges) {
  doc->showVScroll = doc->showHScroll = 1;
  Command(IDM_ModePrintVScroll);
  ASSERT_GE(Ranges.size(), 2u);
  EXPECT_EQ((Range{GEOM_BAR_VERT, 0}), Ranges[Ranges.size() - 2]);
  EXPECT_EQ((Range{GEOM_BAR_HORZ, 1000}), Ranges.back());
  Ranges.clear();
  Command(IDM_ModePrintVScroll);
  ASSERT_GE(Ranges.size(), 2u);
  EXPECT_EQ((Range{GEOM_BAR_VERT, 1000}), Ranges[Ranges.size() - 2]);
}

}  // namespace
