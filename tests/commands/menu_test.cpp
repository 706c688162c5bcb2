// Menu sections: each kind of line, separators, cascades, unknown names, too
// deep, lines out of place, macro items and the log lines refused lines
// give; the whole walk from a key file; the recent-file item texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/menu.h"
#include "lib/yprofile.h"
#include "tests/support/testutil.h"

namespace {

std::vector<std::string> Logged;
int NextMacroId;

void LogLine(const char *text) { Logged.push_back(text); }
// Macro commands get ids from 6001 until the table of 1000 is full.
int RegisterMacro(const char *) { return NextMacroId <= 7000 ? NextMacroId++ : 0; }

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    Logged.clear();
    NextMacroId = 6001;
    CommandHost h = {};
    h.iniErrorLog = LogLine;
    h.registerMacroCommand = RegisterMacro;
    SetCommandHost(&h);
  }
  void TearDown() override {
    for (const MenuDefinition &d : MenuDefinitions) EXPECT_EQ(MenuDefinitionCheck(&d), 0);
    MenuDefinitionsFree();
    SetCommandHost(nullptr);
  }
  // Reads lines (numbered from 1) as a section of the type.
  const MenuDefinition &Parse(int type, const std::vector<const char *> &lines) {
    MenuDefinitionParse(type, lines.data(), nullptr, (int)lines.size(), "K.INI");
    return MenuDefinitions[type];
  }
};

// The tree as one line per node: depth dots, then kind and id and text.
std::string Dump(const MenuDefinition &d) {
  std::string s;
  for (int i = 0; i < d.count; i++) {
    const MenuNode &n = d.nodes[i];
    int depth = 0;
    for (int p = n.parent; p >= 0; p = d.nodes[p].parent) depth++;
    s += std::string(depth, '.');
    if (n.kind == MENUNODE_POPUP) s += "[" + std::string(n.text) + "]";
    if (n.kind == MENUNODE_SEPARATOR) s += "-";
    if (n.kind == MENUNODE_ITEM) s += std::to_string(n.id) + ":" + n.text;
    s += "\n";
  }
  return s;
}

std::string Joined(const std::vector<std::string> &v) {
  std::string s;
  for (const auto &x : v) s += x;
  return s;
}

// Each kind of line in the menu bar: titles with and without marks, items
// with a command name (first letter exact, the rest in any case), a macro, no word at all, "" inside a label,
// separators, two levels of cascades, keywords in any case and indented.
TEST_F(Menus, MenuBarLines) {
  const MenuDefinition &d = Parse(MENU_BAR, {
      "menubar \"*ファイル(&F)\"",
      "\"開く(&O)...\" FileOpen",
      "\"保存\"\tFILESAVE",
      "SEPARATOR",
      "  cascade \"その他\"",
      "\"マクロ\" $A.MAC,main",
      "Cascade \"深い\"",
      "\"say \"\"hi\"\"\"",
      "end",
      "END",
      "\"終了\" FileBVEnd",
      "MenuBar \"!ウィンドウ(&W)\"",
      "\"並べる\" WindowCascade",
  });
  EXPECT_EQ(Dump(d),
            "[ファイル(&F)]\n"
            ".1001:開く(&O)...\n"
            ".1003:保存\n"
            ".-\n"
            ".[その他]\n"
            "..6001:マクロ\n"
            "..[深い]\n"
            "...0:say \"hi\"\n"
            "." + std::to_string(IDM_FileBVEnd) + ":終了\n"
            "[ウィンドウ(&W)]\n"
            ".2303:並べる\n");
  EXPECT_EQ(d.recentMenu, 0);
  EXPECT_EQ(d.windowMenu, 9);
  EXPECT_EQ(d.loaded, 1);
  EXPECT_TRUE(Logged.empty()) << Joined(Logged);
}

// Popup sections: "popup" starts each menu whatever follows it, titled "test".
TEST_F(Menus, PopupSections) {
  const MenuDefinition &d = Parse(MENU_POPUPS, {
      "popup ignored words",
      "\"元に戻す\" Undo",
      "popup",
      "\"コピー\" BlockCopy",
  });
  EXPECT_EQ(Dump(d), "[test]\n.1301:元に戻す\n[test]\n.1105:コピー\n");
  EXPECT_EQ(d.windowMenu, -1);
  EXPECT_EQ(d.recentMenu, -1);
  EXPECT_TRUE(Logged.empty()) << Joined(Logged);
}

// Refused lines: the log line, and whether reading goes on after it.
TEST_F(Menus, RefusedLines) {
  static const struct {
    const char *id;
    int type;
    std::vector<const char *> lines;
    const char *tree;
    const char *log;
  } cases[] = {
      {"unknown name skipped", MENU_BAR,
       {"menubar \"F\"", "\"a\" NoSuchCommand", "\"b\" FileOpen"},
       "[F]\n.1001:b\n", "K.INI 2:定義名が不正です NoSuchCommand\r\n"},
      {"item before menubar", MENU_BAR, {"\"a\" FileOpen", "menubar \"F\""}, "",
       "K.INI 1:menubar(popup)がありません\r\n"},
      {"separator before popup", MENU_KEYMENUS, {"separator", "popup"}, "",
       "K.INI 1:menubar(popup)がありません\r\n"},
      {"title not quoted", MENU_BAR, {"menubar \"F\"", "\"a\" FileOpen", "menubar F", "\"b\" FileNew"},
       "[F]\n.1001:a\n", "K.INI 3:文字列が不正です\r\n"},
      {"label not closed", MENU_BAR, {"menubar \"F\"", "\"a FileOpen", "\"b\" FileNew"}, "[F]\n",
       "K.INI 2:文字列が不正です\r\n"},
      {"third cascade level", MENU_BAR,
       {"menubar \"F\"", "\"a\" FileOpen", "cascade \"1\"", "cascade \"2\"", "cascade \"3\"",
        "\"b\" FileNew"},
       // the open cascades are dropped; the top-level menu stays
       "[F]\n.1001:a\n", "K.INI 5:cascade レベルが不正です\r\nK.INI 5:cascade レベルが不正です\r\n"},
      {"end without cascade", MENU_BAR, {"menubar \"F\"", "end", "\"a\" FileOpen"}, "[F]\n",
       "K.INI 2:cascade レベルが不正です\r\n"},
      {"menubar in open cascade", MENU_BAR,
       {"menubar \"F\"", "cascade \"C\"", "\"a\" FileOpen", "menubar \"G\""}, "[F]\n",
       "K.INI 4:cascade レベルが不正です\r\nK.INI 4:cascade レベルが不正です\r\n"},
      {"cascade open at the end", MENU_POPUPS, {"popup", "\"a\" FileOpen", "cascade \"C\"", "\"b\" FileNew"},
       "[test]\n.1001:a\n", "K.INI 4:cascade レベルが不正です\r\n"},
      {"popup in the menu bar", MENU_BAR, {"menubar \"F\"", "popup", "\"a\" FileOpen"}, "[F]\n",
       "K.INI 2:不正な文字列があります\r\n"},
      {"menubar in popups", MENU_POPUPS, {"popup", "menubar \"F\""}, "[test]\n",
       "K.INI 2:不正な文字列があります\r\n"},
      {"stray word", MENU_KEYMENUS, {"popup", "\"a\" FileOpen", "junk", "\"b\" FileNew"}, "[test]\n.1001:a\n",
       "K.INI 3:不正な文字列があります\r\n"},
  };
  for (const auto &c : cases) {
    Logged.clear();
    const MenuDefinition &d = Parse(c.type, c.lines);
    EXPECT_EQ(Dump(d), c.tree) << c.id;
    EXPECT_EQ(Joined(Logged), c.log) << c.id;
    EXPECT_EQ(MenuDefinitionCheck(&d), 0) << c.id;
  }
}

// More macro items than macro command ids: the ones without an id are
// logged and left out, the others keep 6001..7000.
TEST_F(Menus, TooManyMacroItems) {
  std::vector<std::string> text = {"popup"};
  for (int i = 0; i < 1002; i++) text.push_back("\"m\" $M.MAC,p" + std::to_string(i));
  std::vector<const char *> lines;
  for (const auto &s : text) lines.push_back(s.c_str());
  const MenuDefinition &d = Parse(MENU_KEYMENUS, lines);
  ASSERT_EQ(d.count, 1 + 1000);
  EXPECT_EQ(d.nodes[1].id, 6001u);
  EXPECT_EQ(d.nodes[1000].id, 7000u);
  ASSERT_EQ(Logged.size(), 2u);
  EXPECT_EQ(Logged[0], "K.INI 1002:定義名が不正です $M.MAC,p1000\r\n");
}

// The walk over a key file: the section's own line numbers in the log, no
// menu without the section, the other sections left alone.
TEST_F(Menus, FromKeyFile) {
  std::string dir = TestTempDir("menus_keyfile");
  std::string path = dir + "/BVWKEY.INI";
  WriteWholeFile(path, "[Key]\r\nF1=FileOpen\r\n[MenuBar]\r\nmenubar \"F\"\r\n; comment\r\n"
                       "\"a\" Bogus\r\n\"b\" FileOpen\r\n[PopupMenu]\r\npopup\r\n\"c\" Undo\r\n");
  ProfileHandle *h = ProfileOpen(path.c_str());
  ASSERT_NE(h, nullptr);
  LoadMenuDefinition(h, MENU_BAR, path.c_str());
  LoadMenuDefinition(h, MENU_POPUPS, path.c_str());
  LoadMenuDefinition(h, MENU_KEYMENUS, path.c_str());
  ProfileClose(h);
  EXPECT_EQ(Dump(MenuDefinitions[MENU_BAR]), "[F]\n.1001:b\n");
  EXPECT_EQ(Dump(MenuDefinitions[MENU_POPUPS]), "[test]\n.1301:c\n");
  EXPECT_EQ(MenuDefinitions[MENU_KEYMENUS].loaded, 0);
  EXPECT_EQ(MenuDefinitions[MENU_KEYMENUS].count, 0);
  EXPECT_EQ(Joined(Logged), path + " 6:定義名が不正です Bogus\r\n");
}

TEST(MenuIds, CommandRanges) {
  EXPECT_TRUE(MenuIdIsCommand(1001));
  EXPECT_TRUE(MenuIdIsCommand(4999));
  EXPECT_FALSE(MenuIdIsCommand(1002));
  EXPECT_FALSE(MenuIdIsCommand(5001));
  EXPECT_TRUE(MenuIdIsCommand(6002));
  EXPECT_TRUE(MenuIdIsCommand(7000));
  EXPECT_FALSE(MenuIdIsCommand(7801));
}

// Recent-file items: mnemonics for the first nine, "&" doubled, a long
// directory shortened to "/../", a long name alone, a long text cut whole.
TEST(RecentMenu, Texts) {
  static const struct { const char *id; int index; const char *path; const char *want; } cases[] = {
      {"short", 0, "C:/a/b.txt", "&1 C:/a/b.txt"},
      {"ninth", 8, "C:/x", "&9 C:/x"},
      {"tenth", 9, "C:/x", "  C:/x"},
      {"ampersand", 1, "C:/R&D/a.txt", "&2 C:/R&&D/a.txt"},
      {"long directory", 0, "C:/first/second/third/fourth/fifth/file.txt",
       "&1 C:/first/second/third/fourth/../file.txt"},
      {"root directory cut", 0, "C:/a-very-long-file-name-of-many-bytes.txt",
       "&1 C:/a-very-long-file-name-of-many-bytes.t..."},
      {"long name alone", 0, "C:/dir/a-name-that-is-longer-than-forty-bytes.text",
       "&1 a-name-that-is-longer-than-forty-bytes.t..."},
      {"cut before a character", 0, "C:/dir/x\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0"
       "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0"
       "\x82\xa0\x82\xa0\x82\xa0",
       "&1 x\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0"
       "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0..."},
      {"cut with dots", 0, "/\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0"
                           "\x82\xa0/012345678901234567890.txt",
       "&1 /../012345678901234567890.txt"},
  };
  for (const auto &c : cases) {
    char out[MENU_RECENT_TEXT * 2];
    RecentMenuText(c.index, c.path, out, sizeof out);
    EXPECT_STREQ(out, c.want) << c.id;
  }
}

}  // namespace
