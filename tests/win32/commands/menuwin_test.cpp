// Defined menus as real menus: item ids, texts, separators and cascades;
// grey items for disabled commands and the check marks when a menu opens;
// the recent-file items; the menu bar on a frame and its key names.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/keyset.h"
#include "editor/commands/mode.h"
#include "editor/commands/win32/menuwin.h"
#include "editor/store/recent.h"
#include "tests/commands/keynames.h"

namespace {

HWND TestClient;
WindowRef Client() { return (WindowRef)TestClient; }
int Query(int what, const Document *) { return what == Q_FREE_DOC_SLOT; }

std::string Text(HMENU m, int pos) {
  char s[300] = "";
  GetMenuStringA(m, pos, s, sizeof s, MF_BYPOSITION);
  return s;
}
bool Grey(HMENU m, int pos) { return GetMenuState(m, pos, MF_BYPOSITION) & MF_GRAYED; }
bool Checked(HMENU m, int pos) { return GetMenuState(m, pos, MF_BYPOSITION) & MF_CHECKED; }

struct MenuWin : ::testing::Test {
  void SetUp() override {
    CommandHost h = {};
    h.query = Query;
    h.mdiClient = Client;
    h.keyNameText = TestKeyName;
    SetCommandHost(&h);
    ASSERT_EQ(KeyTablesCreate(), 1);
  }
  void TearDown() override {
    DestroyMenus();
    MenuDefinitionsFree();
    KeyTablesDestroy();
    SetCommandHost(nullptr);
    KeyMacroRecording = 0;
  }
  void Parse(int type, const std::vector<const char *> &lines) {
    MenuDefinitionParse(type, lines.data(), nullptr, (int)lines.size(), "K.INI");
  }
};

// A menu bar of two menus with a cascade: ids, texts, separators, marks.
TEST_F(MenuWin, BuildsTheTree) {
  Parse(MENU_BAR, {"menubar \"*ファイル(&F)\"", "\"開く(&O)\" FileOpen", "separator",
                   "cascade \"ブロック\"", "\"コピー\" BlockCopy", "end", "\"見出し\"",
                   "menubar \"!窓\"", "\"重ねる\" WindowCascade"});
  HMENU window, recent;
  HMENU bar = MenuBuild(&MenuDefinitions[MENU_BAR], &window, &recent);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(Text(bar, 0), "ファイル(&F)");
  EXPECT_EQ(Text(bar, 1), "窓");
  HMENU file = GetSubMenu(bar, 0);
  EXPECT_EQ(recent, file);
  EXPECT_EQ(window, GetSubMenu(bar, 1));
  ASSERT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 0), 1001u);
  EXPECT_EQ(Text(file, 0), "開く(&O)");
  EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
  HMENU block = GetSubMenu(file, 2);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Text(file, 2), "ブロック");
  EXPECT_EQ(GetMenuItemID(block, 0), (UINT)IDM_BlockCopy);
  EXPECT_EQ(GetMenuItemID(file, 3), 0u);  // a label without a command
  DestroyMenu(bar);
  EXPECT_EQ(MenuBuild(&MenuDefinitions[MENU_KEYMENUS], nullptr, nullptr), nullptr);
}

// With no document window, a command that needs a document is grey, one that
// runs without one is not, a row with no description is grey; the recording
// check mark; the recent files appended after a bar break, the open one... not
// open here, so unchecked, and items stop at the first empty path.
TEST_F(MenuWin, StatesWhenOpened) {
  Parse(MENU_POPUPS, {"popup", "\"開く\" FileOpen", "\"コピー\" BlockCopy", "\"dbg\" ModeDebug",
                      "cascade \"c\"", "\"記録\" KeyMacroStart", "end"});
  MenusBuild();
  HMENU popup = GetSubMenu(PopupMenuContainer(), 0);
  ASSERT_NE(popup, nullptr);
  KeyMacroRecording = 1;
  MenuInitPopup(popup);
  EXPECT_FALSE(Grey(popup, 0));
  EXPECT_TRUE(Grey(popup, 1));
  EXPECT_TRUE(Grey(popup, 2));
  HMENU cascade = GetSubMenu(popup, 3);
  EXPECT_TRUE(Checked(cascade, 0));
  KeyMacroRecording = 0;
  MenuInitPopup(popup);
  EXPECT_FALSE(Checked(cascade, 0));

  std::vector<RecentFile> files(RECENT_FILES);
  memset(files.data(), 0, files.size() * sizeof files[0]);
  for (int i = 0; i < 11; i++) snprintf(files[i].path, sizeof files[i].path, "C:/d/f%d.txt", i);
  RecentFile *saved = RecentFiles;
  RecentFiles = files.data();
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1001, "開く");
  RecentFilesMenu(menu);
  RecentFilesMenu(menu);  // rebuilding replaces the items
  RecentFiles = saved;
  ASSERT_EQ(GetMenuItemCount(menu), 12);
  EXPECT_EQ(GetMenuItemID(menu, 1), 7801u);
  EXPECT_EQ(Text(menu, 1), "&1 C:/d/f0.txt");
  EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_MENUBARBREAK);
  EXPECT_FALSE(GetMenuState(menu, 2, MF_BYPOSITION) & MF_MENUBARBREAK);
  EXPECT_EQ(Text(menu, 10), "  C:/d/f9.txt");
  EXPECT_EQ(GetMenuItemID(menu, 11), 7811u);
  DestroyMenu(menu);
}

// The menu bar goes onto the frame through its MDI client; the bound keys
// follow a tab, and a second pass replaces them instead of adding more.
TEST_F(MenuWin, InstalledWithKeyNames) {
  HWND frame = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(frame, nullptr);
  CLIENTCREATESTRUCT ccs = {};
  ccs.idFirstChild = 50000;
  TestClient = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD, 0, 0, 100, 100, frame, nullptr,
                               GetModuleHandleA(nullptr), &ccs);
  ASSERT_NE(TestClient, nullptr);
  Parse(MENU_BAR, {"menubar \"F\"", "\"コピー\" BlockCopy", "\"x\" ModeDebug", "menubar \"!W\""});
  MenusBuild();
  InstallMenuBar(frame, TestClient);
  HMENU bar = GetMenu(frame);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(Text(bar, 0), "F");
  PulldownMenuKey = 1;
  AddKeyNamesToMenus();
  AddKeyNamesToMenus();
  HMENU file = GetSubMenu(bar, 0);
  char keys[200];
  CommandMenuKeyText(IDM_BlockCopy, keys, sizeof keys, 21);
  EXPECT_NE(keys[0], 0);
  EXPECT_EQ(Text(file, 0), std::string("コピー\t") + keys);
  PulldownMenuKey = 0;
  // No right-button menu while the frame is disabled (a dialog is up) or
  // the mouse is captured.
  EnableWindow(frame, FALSE);
  EXPECT_EQ(TrackRightButtonMenu(TestClient, 5, 5), 0);
  EnableWindow(frame, TRUE);
  SetCapture(frame);
  EXPECT_EQ(TrackRightButtonMenu(TestClient, 5, 5), 0);
  ReleaseCapture();
  DestroyWindow(frame);
  TestClient = nullptr;
}

}  // namespace
