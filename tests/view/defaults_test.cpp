// The definition files an installed editor starts with (setup/defaults, put
// beside bvw32.exe by the build): every menu, key and setting line of them
// is taken by the editor's own readers, none lands in the start-up error log,
// and they give the menu bar, the pop-ups and the key layout they describe.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/commands/bmac.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/formatset.h"
#include "editor/commands/keyset.h"
#include "editor/commands/menu.h"
#include "editor/commands/mode.h"
#include "editor/store/saveload.h"
#include "editor/view/color.h"
#include "editor/view/toolbar.h"
#include "lib/yprofile.h"
#include "tests/support/testutil.h"

namespace {

std::vector<std::string> Logged;
void LogLine(const char *text) { Logged.push_back(text); }

std::string Default(const char *name) {
  return ReadWholeFile(SourcePath((std::string("setup/defaults/") + name).c_str()));
}

// The three texts of BVWKEY.INI one after the other, as the build joins them.
std::string KeyFileText() {
  return Default("layout-author-444.ini") + Default("toolbar-icon.ini") + Default("status-444.ini");
}

class Defaults : public ::testing::Test {
 protected:
  void SetUp() override {
    Logged.clear();
    CommandHost h = {};
    h.iniErrorLog = LogLine;
    h.registerMacroCommand = RegisterMacroCommand;  // the sample macros' entries and buttons
    SetCommandHost(&h);
    dir_ = TestTempDir("defaults");
  }
  void TearDown() override {
    MenuDefinitionsFree();
    KeyTablesDestroy();
    FreeMacroTables();
    SetCommandHost(nullptr);
  }
  // Reads a key file of this text as the editor does at start: its menus,
  // keys, tool bars and status-bar buttons.  false when it cannot be opened.
  bool ReadKeyFile(const std::string &text) {
    std::string path = dir_ + "/BVWKEY.INI";
    WriteWholeFile(path, text);
    if (KeyTablesCreate() != 1) return false;
    ProfileHandle *h = ProfileOpen(path.c_str());
    if (!h) return false;
    for (int type = MENU_BAR; type < MENU_TYPES; type++) LoadMenuDefinition(h, type, path.c_str());
    KeyDefinitionsLoad(h, path.c_str());
    FunctionKey = 1;
    ReadToolBarDefinitions(h, path.c_str());  // the tool bars and the status bar's buttons
    ProfileClose(h);
    KeyTablesResolve();
    return true;
  }
  std::string dir_;
};

std::vector<std::string> TopLevelTitles(const MenuDefinition &d) {
  std::vector<std::string> t;
  for (int i = 0; i < d.count; i++)
    if (d.nodes[i].parent < 0) t.push_back(d.nodes[i].text);
  return t;
}

TEST_F(Defaults, EveryTextIsShiftJisWithCrLf) {
  for (const char *name : {"layout-author-444.ini", "layout-author-555.ini", "layout-dos.ini",
                           "layout-windows.ini", "toolbar-icon.ini", "toolbar-text.ini",
                           "status-444.ini", "status-555.ini", "profile.ini", "format.ini"}) {
    std::string t = Default(name);
    ASSERT_FALSE(t.empty()) << name;
    EXPECT_EQ("\r\n", t.substr(t.size() - 2)) << name;
    for (size_t i = 0; i < t.size(); i++) {
      if (t[i] == '\n') {
        EXPECT_TRUE(i > 0 && t[i - 1] == '\r') << name << " byte " << i;
      }
    }
    EXPECT_EQ(std::string::npos, t.find("\xEF\xBB\xBF")) << name << ": no UTF-8 mark";
  }
}

TEST_F(Defaults, KeyFileReadsWithoutALogLine) {
  ASSERT_TRUE(ReadKeyFile(KeyFileText()));
  EXPECT_EQ(std::vector<std::string>{}, Logged);
  EXPECT_EQ(2, ToolBarCount);
  EXPECT_EQ(2, StatusRows);
  int buttons = 0, macros = 0;
  for (; ToolButtons[buttons].id; buttons++) macros += ToolButtons[buttons].id >= 6001 && ToolButtons[buttons].id <= 7000;
  EXPECT_GE(buttons, 20);
  EXPECT_EQ(macros, 11) << "the second row's sample macros";
  FreeToolBarData();

  const MenuDefinition &bar = MenuDefinitions[MENU_BAR];
  EXPECT_EQ((std::vector<std::string>{"ﾌｧｲﾙ(&F)", "移動(&M)", "検索(&S)", "編集(&E)",
                                      "その他(&O)", "ﾏｸﾛ(&C)", "ｳｨﾝﾄﾞｳ(&W)", "&?"}),
            TopLevelTitles(bar));
  ASSERT_GE(bar.recentMenu, 0);
  EXPECT_STREQ("ﾌｧｲﾙ(&F)", bar.nodes[bar.recentMenu].text);
  ASSERT_GE(bar.windowMenu, 0);
  EXPECT_STREQ("ｳｨﾝﾄﾞｳ(&W)", bar.nodes[bar.windowMenu].text);
  EXPECT_EQ((std::vector<std::string>{"test", "test"}), TopLevelTitles(MenuDefinitions[MENU_POPUPS]));
  for (const MenuDefinition &d : MenuDefinitions) EXPECT_EQ(MenuDefinitionCheck(&d), 0);

  // Every line of section Key made a row: none fell back to the built-in rows.
  EXPECT_EQ(KeyBindingRowsWritten, KeyBindingCount());
  EXPECT_EQ(KeySequenceRowsWritten, KeySequenceCount());
  EXPECT_GE(KeyBindingRowsWritten, 60);
  EXPECT_GE(KeySequenceRowsWritten, 78);
  int commands = 0;
  for (int i = 0; i < KeyBindingCount(); i++) commands += KeyBindings[i].commandIndex >= 0;
  EXPECT_EQ(KeyBindingCount(), commands) << "every key names a command";
}

// Every key-definition file the installer can write: each key layout with a
// tool bar and the status bar of its function-key arrangement.  Each reads
// without one refused line; a telling line of the layout binds its command;
// the 5-5-5 files reach F13-F15 and have fifteen buttons in three groups,
// the 4-4-4 ones stop at F12 with twelve; the text bar labels every button.
TEST_F(Defaults, EveryInstallableKeyFileReadsWithoutALogLine) {
  struct Case {
    const char *layout, *toolbar, *status;
    int fkeys;             // function keys of the status bar
    int bound;             // the highest function key the layout binds
    const char *telling;   // a key line whose binding the file must hold
    const char *extraMenu; // a top-level menu of this layout only, or null
  } cases[] = {
      {"layout-dos.ini", "toolbar-icon.ini", "status-444.ini", 12, 12,
       "CTRL\t\tqf\t= SearchString", nullptr},
      {"layout-dos.ini", "toolbar-text.ini", "status-555.ini", 15, 12,
       "CTRL\t\ts\t= MoveLeftChar", nullptr},
      {"layout-windows.ini", "toolbar-icon.ini", "status-444.ini", 12, 12,
       "CTRL\t\tz\t= Undo", "挿入(&I)"},
      {"layout-windows.ini", "toolbar-text.ini", "status-555.ini", 15, 12,
       "SHIFT\t\tINSERT\t= BlockClipboardPaste", "挿入(&I)"},
      {"layout-author-555.ini", "toolbar-icon.ini", "status-555.ini", 15, 15,
       "\t\tF15\t= ModifySearchDown", nullptr},
      {"layout-author-555.ini", "toolbar-text.ini", "status-555.ini", 15, 15,
       "CTRL\t\tkb\t= BlockSelect", nullptr},
      {"layout-author-444.ini", "toolbar-text.ini", "status-444.ini", 12, 12,
       "CTRL\t\tkb\t= BlockSelect", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.toolbar + " " + c.status);
    Logged.clear();
    ASSERT_TRUE(ReadKeyFile(Default(c.layout) + Default(c.toolbar) + Default(c.status)));
    EXPECT_EQ(std::vector<std::string>{}, Logged);
    EXPECT_EQ(KeyBindingRowsWritten, KeyBindingCount());
    EXPECT_EQ(KeySequenceRowsWritten, KeySequenceCount());

    // The menus: the common ones, the recent-file and window marks, and the
    // layout's own menu.
    const MenuDefinition &bar = MenuDefinitions[MENU_BAR];
    std::vector<std::string> titles = TopLevelTitles(bar);
    for (const char *t : {"ﾌｧｲﾙ(&F)", "移動(&M)", "検索(&S)", "編集(&E)", "その他(&O)", "ﾏｸﾛ(&C)",
                          "ｳｨﾝﾄﾞｳ(&W)", "&?"})
      EXPECT_NE(std::find(titles.begin(), titles.end(), t), titles.end()) << t;
    EXPECT_EQ(c.extraMenu != nullptr,
              c.extraMenu && std::find(titles.begin(), titles.end(), c.extraMenu) != titles.end());
    EXPECT_GE(bar.recentMenu, 0);
    EXPECT_GE(bar.windowMenu, 0);
    for (const MenuDefinition &d : MenuDefinitions) EXPECT_EQ(MenuDefinitionCheck(&d), 0);

    // The telling line is bound as it reads.
    KeyLine want;
    ASSERT_EQ(KeyLineParse(c.telling, &want), KEYLINE_OK);
    int got = -1;
    if (want.sequence) {
      int prefix = 0;
      int row = KeySequenceFind(want.first, want.second, want.flags & KEY_MODIFIERS,
                                want.second != 0, &prefix);
      if (row >= 0) got = KeySequences[row].commandIndex;
    } else {
      int row = KeyBindingFind(want.code);
      if (row >= 0) got = KeyBindings[row].commandIndex;
    }
    EXPECT_EQ(got, want.commandIndex) << c.telling;

    // Function keys past F12 only in the 5-5-5 files.
    int highest = 0;
    for (int i = 0; i < KeyBindingCount(); i++) {
      int vk = KeyBindings[i].code & 0xFF;
      if (vk >= 0x70 && vk <= 0x83 && !(KeyBindings[i].code & KEY_SCROLLBAR))
        highest = std::max(highest, vk - 0x70 + 1);
    }
    EXPECT_EQ(highest, c.bound);

    // The status bar: the function keys in three groups.
    int keys = 0, gaps = 0;
    for (int i = 0; StatusButtons[i].id; i++) {
      if (StatusButtons[i].kind >= 1 && StatusButtons[i].kind <= 20) {
        EXPECT_EQ(StatusButtons[i].kind, keys + 1);
        keys++;
      } else {
        gaps++;
      }
    }
    EXPECT_EQ(keys, c.fkeys);
    EXPECT_EQ(gaps, 2);

    // The text bar labels every command button; the icon bar labels none
    // but its first (">>").
    int text = std::string(c.toolbar) == "toolbar-text.ini", labelled = 0, commands = 0;
    for (int i = 0; i < ToolBarStart[1] && ToolButtons[i].id; i++) {
      if (ToolButtons[i].kind != TB_KIND_COMMAND) continue;
      commands++;
      labelled += ToolButtons[i].label != nullptr;
    }
    EXPECT_EQ(commands, 19);
    EXPECT_EQ(labelled, text ? 19 : 1);
    FreeToolBarData();
    MenuDefinitionsFree();
    KeyTablesDestroy();
  }
}

TEST_F(Defaults, ProfileAndFormatFileRead) {
  std::string profile = dir_ + "/BVW.INI", format = dir_ + "/BVWMODE.INI";
  WriteWholeFile(profile, Default("profile.ini"));
  WriteWholeFile(format, Default("format.ini"));
  ProfileHandle *h = ProfileOpen(profile.c_str());
  ASSERT_NE(nullptr, h);
  // Each colour is three numbers 0..255.
  char value[PROFILE_LINE_MAX];
  for (const char *key : {"Text", "TextBack", "Comment", "NumBack"}) {
    ProfileReadString(h, "Color", key, value, sizeof value);
    unsigned r = 999, g = 999, b = 999;
    EXPECT_EQ(3, sscanf(value, "%u %u %u", &r, &g, &b)) << key;
    EXPECT_TRUE(r < 256 && g < 256 && b < 256) << key;
  }
  ProfileReadString(h, "Color", "TextBack", value, sizeof value);
  EXPECT_STREQ("0 0 0", value) << "the black background";
  ProfileReadString(h, "Mode", "ShiftSelect", value, sizeof value);
  EXPECT_STREQ("FALSE", value);
  ProfileClose(h);

  FormatStoreName = format.c_str();
  ASSERT_EQ(1, ReadFormatSettings());
  // The tenth setting holds the display keys only: no file patterns, so it
  // applies to no document until the user gives it some.
  for (int i = 0; i < FORMAT_SETTINGS; i++) EXPECT_STREQ("", FormatSettings[i].patterns) << i;
  FreeFormatSettings();
  FormatStoreName = nullptr;
  EXPECT_EQ(std::vector<std::string>{}, Logged);
}

}  // namespace
