// The button tables: the reader of the key file's bar sections, the writer
// that puts them back (what it writes reads back as the same bars, the rest
// of the file kept), and the status-bar message and panes, which never end
// inside a double-byte character.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/store/paths.h"
#include "editor/view/medit.h"
#include "editor/view/toolbar.h"
#include "lib/wstr.h"
#include "lib/yprofile.h"
#include "tests/support/testutil.h"

namespace {

std::vector<std::string> Logged;
void LogLine(const char *text) { Logged.push_back(text); }
int MacroId(const char *) { return 6001; }

// The window side's icons stand in as tokens: "*" and named files give one,
// "none.ico" gives none.
char IconToken;
bool NoIcons;  // the icon library and files are missing
void *LoadIcon(const char *name, uint32_t, int *w, int *h) {
  if (NoIcons || !std::strcmp(name, "none.ico")) return nullptr;
  *w = *h = 22;
  return &IconToken;
}
int Tooltip(uint32_t id, char *out, int size) {
  std::snprintf(out, size, "tip%u", (unsigned)id);
  return (int)std::strlen(out);
}

class Bars : public ::testing::Test {
 protected:
  void SetUp() override {
    Logged.clear();
    CommandHost h = {};
    h.iniErrorLog = LogLine;
    h.registerMacroCommand = MacroId;
    SetCommandHost(&h);
    ToolbarHooks t;
    t.loadIcon = LoadIcon;
    t.libraryTooltip = Tooltip;
    MergeToolbarHooks(&t);
    FunctionKey = 1;
    dir_ = TestTempDir("toolbar");
  }
  void TearDown() override {
    FreeToolBarData();
    ToolbarHook = ToolbarHooks{};
    SetCommandHost(nullptr);
    std::free(KeyFileName);
    KeyFileName = nullptr;
  }
  // Reads text as the key file.
  void Read(const std::string &text) {
    path_ = dir_ + "/BVWKEY.INI";
    WriteWholeFile(path_, text);
    ProfileHandle *h = ProfileOpen(path_.c_str());
    ASSERT_NE(nullptr, h);
    ToolBarDefaults();
    ReadToolBarDefinitions(h, "KEY");
    ProfileClose(h);
  }
  std::string dir_, path_;
};

std::string Field(const char *s) { return s ? (s[0] == TB_LIBRARY_MARK ? "^" + std::string(s + 1) : s) : "-"; }

// One line per button, bars separated by "|".
std::string Dump() {
  std::string out;
  for (int k = 0; k < ToolBarCount; k++) {
    int to = k + 1 < ToolBarCount ? ToolBarStart[k + 1] : TB_TABLE;
    out += "|";
    for (int i = ToolBarStart[k]; i < to && ToolButtons[i].id; i++) {
      const ToolbarButton &b = ToolButtons[i];
      out += Field(b.label) + "," + Field(b.tooltip) + "," + std::to_string(b.id) + "," +
             std::to_string(b.kind) + "," + (b.icon ? "I" : "") + Field(b.iconName) + "," +
             Field(b.macroText) + ";";
    }
  }
  return out;
}

int Count(const ToolbarButton *t, int n) {
  int i = 0;
  while (i < n && t[i].id) i++;
  return i;
}

TEST_F(Bars, SectionsAndTheirLines) {
  // No [ToolBar]: the seventeen default buttons in one row.
  Read("[Key]\r\n");
  EXPECT_EQ(TB_DEFAULT_BUTTONS, Count(ToolButtons, TB_TABLE));
  EXPECT_EQ(1, ToolBarCount);
  EXPECT_EQ(IDM_FileOpen, ToolButtons[0].id);
  EXPECT_STREQ("CASCADE", ToolButtons[16].label);

  // ToolBar and ToolBar3 without ToolBar2: only ToolBar is read.
  Read("[ToolBar]\r\n\"A\"\tUndo\r\n[ToolBar3]\r\n\"B\"\tUndo\r\n");
  EXPECT_EQ("|A,-,"+std::to_string(IDM_Undo)+",100,-,-;", Dump());

  struct Case {
    const char *line;
    uint32_t id;
    int kind;
  } cases[] = {
      {"\"F\"\t7", 1, 7},                     // an F7 button
      {"\"F\"\t25", 1, 1},                    // out of range: F1
      {"\"F\"\t200", 1, TB_KIND_COMBO},       // the combo kind by number
      {"\"L\"", TB_INERT_ID, TB_KIND_INERT},  // a label
      {"\"M\"\t$m.mac,Proc", 6001, TB_KIND_COMMAND},
      {"\"S\"\tSearchCombo", 1, TB_KIND_COMBO},
      {"\"C\" \"tip\"\tUndoUndo", IDM_UndoUndo, TB_KIND_COMMAND},
  };
  for (const Case &c : cases) {
    Read(std::string("[ToolBar]\r\n") + c.line + "\r\n");
    ASSERT_EQ(1, Count(ToolButtons, TB_TABLE)) << c.line;
    EXPECT_EQ(c.id, ToolButtons[0].id) << c.line;
    EXPECT_EQ(c.kind, ToolButtons[0].kind) << c.line;
    if (c.id == 6001) {
      EXPECT_STREQ("m.mac,Proc", ToolButtons[0].macroText);
    }
  }

  // A wrong name is logged with its line and skipped; a second combo is
  // skipped silently; an unclosed label ends the section.
  Read("[ToolBar]\r\n\"a\"\tNoSuch\r\n\"b\"\tSearchCombo\r\n\"c\"\tSearchCombo\r\n\"d\"\tUndo\r\n"
       "\"e\r\n\"f\"\tUndo\r\n");
  EXPECT_EQ("|b,-,1,200,-,-;d,-," + std::to_string(IDM_Undo) + ",100,-,-;", Dump());
  ASSERT_EQ(1u, Logged.size());
  EXPECT_EQ("KEY 2:定義名が不正です NoSuch\r\n", Logged[0]);

  // Icons: "*" takes the library's icon and tooltip and keeps no name; a
  // named icon is kept; a missing one leaves the button without an icon
  // but keeps its name, so that a save writes the button again.
  Read("[ToolBar]\r\n*\t\tUndo\r\nmy.ico,2\t\"own\"\tUndo\r\nnone.ico\t\tUndo\r\n");
  std::string undo = std::to_string(IDM_Undo);
  EXPECT_EQ("|-,^tip" + undo + "," + undo + ",100,I-,-;-,own," + undo + ",100,Imy.ico,2,-;-,-," +
                undo + ",100,none.ico,-;",
            Dump());

  // 101 lines: the 101st is ignored.
  std::string many = "[ToolBar]\r\n";
  for (int i = 0; i < 101; i++) many += "\"x\"\tUndo\r\n";
  Read(many);
  EXPECT_EQ(TB_MAX, Count(ToolButtons, TB_TABLE));
}

// More status-bar lines than the bar holds: the extra ones are logged, and
// the tool bars are still read (so a later save keeps them).
TEST_F(Bars, TooManyStatusEntriesKeepTheToolBars) {
  for (int n : {26, 27, 30}) {
    Logged.clear();
    std::string text = "[StatusBar]\r\n";
    for (int i = 0; i < n; i++) text += "\"  \"\t" + std::to_string(i % 20 + 1) + "\r\n";
    text += "[ToolBar]\r\n\"A\"\tUndo\r\n[ToolBar2]\r\n\"B\"\tUndo\r\n";
    Read(text);
    EXPECT_EQ(n < SB_MAX ? n : SB_MAX, Count(StatusButtons, SB_TABLE)) << n;
    EXPECT_EQ(2, StatusRows);
    EXPECT_EQ(2, ToolBarCount) << n;
    EXPECT_EQ(2, Count(ToolButtons, TB_TABLE)) << n;
    EXPECT_EQ((size_t)(n > SB_MAX ? n - SB_MAX : 0), Logged.size()) << n;
    if (!Logged.empty()) {
      EXPECT_EQ("KEY " + std::to_string(SB_MAX + 2) + ":ステータスバーの定義が多すぎます\r\n", Logged[0]);
    }
  }
  EXPECT_EQ(0, ButtonFunctionKey(3, 0));  // a pane
  EXPECT_EQ(1, ButtonFunctionKey(4, 0));  // the first status button, F1
  EXPECT_EQ(0, ButtonFunctionKey(0, 1));  // "A": a command
}

// parse -> write -> parse gives the same bars, and the rest of the file
// stays as it was, in its order.
TEST_F(Bars, WriterRoundTrip) {
  const std::string before = "; head\r\n[Key]\r\nCTRL A = Undo\r\n";
  const std::string bars =
      "  [ToolBar]\r\n"                      // indented header: still a bar section
      "\"say \"\"hi\"\"\"\t\"a \"\"q\"\"\"\tUndo\r\n"  // quotes in label and tooltip
      "\";semi\"\tUndo\r\n"                   // a label that began with ';'
      "deco.ico\r\n"                          // no tab: ends the section
      "[Macro]\r\n"
      "AutoMacro = a.mac\r\n"
      "[ToolBar2]\r\n"
      "deco.ico\t\"\"\r\n"                    // an inert icon without a tooltip
      "*\t\tUndoUndo\r\n"
      "\"K\"\t\"12345\"\t7\r\n"               // a five-byte tooltip
      "\"$G$x$5\"\r\n"
      "\"S\"\tSearchCombo\r\n"
      "\"M\"\t$m.mac,Proc\r\n"
      "\t[Menu]\r\n"                          // an indented header of another section
      "x = 1\r\n";
  Read(before + bars);
  const std::string first = Dump();
  EXPECT_EQ(2, ToolBarCount);
  EXPECT_EQ(8, Count(ToolButtons, TB_TABLE));

  std::string old = ReadWholeFile(path_);
  std::vector<char> out(TB_FILE_ROOM);
  int32_t n = ToolBarSectionsText(old.data(), (uint32_t)old.size(), out.data(), TB_FILE_ROOM);
  ASSERT_GT(n, 0);
  std::string text(out.data(), (size_t)n);
  EXPECT_EQ(0u, text.find(before));
  EXPECT_NE(std::string::npos, text.find("[Macro]\r\nAutoMacro = a.mac\r\n\t[Menu]\r\nx = 1\r\n[ToolBar]\r\n"));
  EXPECT_NE(std::string::npos, text.find("\"K\"\t\t\"12345\"\t7\r\n"));
  EXPECT_NE(std::string::npos, text.find("deco.ico\t\"\"\t\r\n"));
  EXPECT_NE(std::string::npos, text.find("\";semi\"\t\tUndo\r\n"));
  EXPECT_EQ(std::string::npos, text.find("  [ToolBar]"));

  Read(text);
  EXPECT_EQ(first, Dump());
  // Written again, the text is the same.
  std::vector<char> again(TB_FILE_ROOM);
  int32_t m = ToolBarSectionsText(text.data(), (uint32_t)text.size(), again.data(), TB_FILE_ROOM);
  EXPECT_EQ(text, std::string(again.data(), (size_t)m));

  // Without the icons, the icon buttons are still written as they were read.
  NoIcons = true;
  Read("[ToolBar]\r\n*\t\tUndo\r\nmy.ico,2\t\"own\"\tUndo\r\n");
  NoIcons = false;
  m = ToolBarSectionsText("", 0, again.data(), TB_FILE_ROOM);
  EXPECT_EQ("[ToolBar]\r\n*\t\tUndo\r\nmy.ico,2\t\"own\"\t\tUndo\r\n", std::string(again.data(), (size_t)m));
}

// A save that would reach the profile engine's limit is refused and the
// old key file stays; a save that fits replaces it and keeps a ".BAK".
TEST_F(Bars, WriterKeepsTheOldFileWhenTooLong) {
  std::string filler = "[Key]\r\n";
  while (filler.size() < PROFILE_MAX_FILE - 300) filler += "; " + std::string(70, 'f') + "\r\n";
  Read(filler + "[ToolBar]\r\n\"A\"\tUndo\r\n");
  KeyFileName = strdup(path_.c_str());
  EXPECT_EQ(1, WriteToolBarSections());
  EXPECT_TRUE(FileExists((dir_ + "/BVWKEY.BAK").c_str()));
  for (int i = 1; i < 40; i++) {  // long tooltips push it past the limit
    ToolButtons[i] = ToolButtons[0];
    ToolButtons[i].label = strdup("A");
    ToolButtons[i].tooltip = strdup(std::string(30, 't').c_str());
  }
  const std::string kept = ReadWholeFile(path_);
  EXPECT_EQ(0, WriteToolBarSections());
  EXPECT_EQ(kept, ReadWholeFile(path_));
}

// The message buffers: bounded, cut at whole characters.
TEST_F(Bars, StatusTextsCutAtWholeCharacters) {
  std::string kanji;
  for (int i = 0; i < 400; i++) kanji += "\x8a\xbf";  // 800 bytes
  struct Case {
    std::string text;
    size_t pending, pane;
  } cases[] = {
      {"short", 5, 5},
      {std::string(900, 'a'), STATUS_MESSAGE_SIZE - 1, STATUS_PANE_TEXT - 1},
      {kanji, 538, 126},           // 539 and 127 would split a character
      {"a" + kanji, 539, 127},
  };
  for (const Case &c : cases) {
    StatusPrintf("%s", c.text.c_str());
    EXPECT_EQ(c.pending, std::strlen(StatusGetText())) << c.text.size();
    ShowStatusText(nullptr);
    EXPECT_EQ(c.pane, std::strlen(StatusPaneText())) << c.text.size();
    EXPECT_STREQ("", StatusGetText());  // shown: the pending message is gone
    StatusSetText(c.text.c_str());
    EXPECT_EQ(c.pending, std::strlen(StatusGetText()));
    SetSecondPaneText(c.text.c_str());
    EXPECT_LT(std::strlen(SecondPaneText()), (size_t)STATUS_SECOND_PANE);
    EXPECT_EQ(0, std::strncmp(SecondPaneText(), c.text.c_str(), std::strlen(SecondPaneText())));
  }
  for (const char *s : {StatusGetText(), StatusPaneText(), SecondPaneText()}) {
    size_t n = std::strlen(s);
    EXPECT_EQ(n, std::strlen(SjisTruncate(std::string(s).data(), (int)n)));
  }
  StatusSetText("abc");
  StatusAppend(kanji.c_str());
  EXPECT_EQ(539u, std::strlen(StatusGetText()));  // 3 + 536
  StatusPrintf(nullptr);
  EXPECT_STREQ("", StatusGetText());
}

// The settings dialog's working list: a marker before each bar (four in
// all); applied, an emptied bar ends the bars there.
TEST_F(Bars, WorkingListApplied) {
  const std::string three = "[ToolBar]\r\n\"a\"\tUndo\r\n[ToolBar2]\r\n\"b\"\tUndo\r\n\"c\"\tUndo\r\n"
                            "[ToolBar3]\r\n\"d\"\tUndo\r\n";
  std::vector<ToolbarButton> work(TB_WORK_MAX);
  struct Case {
    std::vector<int> removed;  // working-list lines taken out, one after the other
    int bars;
    std::string labels;
  } cases[] = {
      {{}, 3, "a|b,c|d"},
      {{3, 3}, 1, "a"},        // the second bar emptied: the third goes with it
      {{6}, 2, "a|b,c"},       // the last of three emptied
      {{1}, 1, ""},            // the first emptied: nothing stays
  };
  for (const Case &c : cases) {
    Read(three);
    int n = ToolBarWorkBuild(work.data(), TB_WORK_MAX);
    ASSERT_EQ(8, n);  // 4 markers, 4 buttons
    EXPECT_TRUE(IsBarMarker(work[0]) && IsBarMarker(work[2]) && IsBarMarker(work[5]) && IsBarMarker(work[7]));
    for (int i : c.removed) {
      FreeButton(&work[i]);
      for (int j = i; j + 1 < n; j++) work[j] = work[j + 1];
      work[--n] = ToolbarButton{};
    }
    ToolBarWorkApply(work.data(), n);
    ToolBarWorkFree(work.data(), TB_WORK_MAX);
    EXPECT_EQ(c.bars, ToolBarCount);
    std::string labels;
    for (int k = 0; k < ToolBarCount; k++) {
      int to = k + 1 < ToolBarCount ? ToolBarStart[k + 1] : TB_TABLE;
      if (k) labels += "|";
      for (int i = ToolBarStart[k]; i < to && ToolButtons[i].id; i++)
        labels += std::string(i > ToolBarStart[k] ? "," : "") + ToolButtons[i].label;
    }
    EXPECT_EQ(c.labels, labels);
    for (int k = ToolBarCount; k < TB_BARS; k++) EXPECT_EQ(TB_BAR_ABSENT, ToolBarStart[k]);
    // What is written reads back as these bars.
    std::vector<char> out(TB_FILE_ROOM);
    int32_t m = ToolBarSectionsText("", 0, out.data(), TB_FILE_ROOM);
    ASSERT_GT(m, 0);
    std::string before = Dump();
    Read(std::string(out.data(), (size_t)m));
    if (!c.labels.empty()) {
      EXPECT_EQ(before, Dump());
    }
  }
}

// The icon buttons follow the icon rows' height when it is switched; label
// buttons and icons of another height stay.
TEST_F(Bars, IconHeightsFollowTheRowSetting) {
  Read("[ToolBar]\r\n*\tFileOpen\r\n\"A\"\tUndo\r\n*\tFileClose\r\n");
  ASSERT_TRUE(ToolButtons[0].icon && ToolButtons[2].icon && !ToolButtons[1].icon);
  ToolButtons[2].iconHeight = 16;
  int32_t was = ToolBarIconName;
  const struct {
    int32_t on;
    int first;
  } steps[] = {{1, 32}, {1, 32}, {0, 22}, {0, 22}, {1, 32}};
  for (const auto &s : steps) {
    ToolBarIconName = s.on;
    ToggleIconSize();
    EXPECT_EQ(s.first, ToolButtons[0].iconHeight) << s.on;
    EXPECT_EQ(0, ToolButtons[1].iconHeight);
    EXPECT_EQ(16, ToolButtons[2].iconHeight);
  }
  ToolBarIconName = was;
}

TEST(Gaps, Blanks) {
  struct {
    const char *label;
    int blanks;
  } cases[] = {{"$G$any$5", 5}, {"$G$$30", 30}, {"$G$x$31", 2}, {"$G$x$0", 2},
               {"$G$nodollar", 2}, {"$g$x$5", 0}, {"plain", 0}, {nullptr, 0}};
  for (const auto &c : cases) EXPECT_EQ(c.blanks, GapBlanks(c.label)) << (c.label ? c.label : "null");
}

}  // namespace
