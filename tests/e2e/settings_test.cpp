// The settings dialogs end to end: Shift+F1 and Ctrl+F1 of the default key
// file open the format and the editor-wide dialogs; every page of both
// opens inside its host with its controls inside the page (photographed,
// testtmp/e2e_settings); a fold width that does not fit is refused with the
// reason in the status bar and the focus on the field; changing the tab
// width on the edit page moves the caret behind a tab, and storing the
// setting on the save page puts it into BVWMODE.INI, which holds it after
// the editor has ended; with the dictionary library the format dictionary
// page offers the boxes of the named dictionaries, and the colour page shows
// its controls' help texts; a scroll bar switched on the display page shows
// or goes at once.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"
#include "tests/e2e/settingshost.h"

namespace {

using namespace settingshost;

const char kFrame[] = "BVWclassframe32";
enum {
  IDM_MODE_SET_ALL = 2701,
  IDM_MODE_SET_FORMAT = 2703,
  EDIT_TAB4 = 24106,
  EDIT_TAB8 = 24107,
  EDIT_WIDTH = 24150,
  SAVE_LIST = 24400,
  SAVE_STORE = 24401,
  STORE_COMMENT = 24501,
  STORE_PATTERNS = 24570,
  PAGE_DISPLAY = 0,
  PAGE_EDIT = 1,
  PAGE_DICTIONARY = 8,
  DISPLAY_VSCROLL = 24011,
  PAGE_SAVE = 9,
  WIDE_PAGE_COLOR = 7,
  DIC_USE = 24200,
  DIC_FIRST = 24201,
  COLOR_FORE_CUSTOM = 23706,
  FORMAT_PAGE_COUNT = 10,
  EDITOR_WIDE_PAGES_BUILT = 16,  // all of them
};

std::string UnixDir(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  return std::string(bin ? bin : "/tmp") + "/testtmp/e2e_settings/" + name;
}

std::string Args(const std::string &dir, const std::string &keys) {
  return E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-F" + dir + "/BVWMODE.INI") + " " +
         E2eArg("-K" + keys) + " " + E2eArg(dir + "/t.txt");
}

class Settings : public ::testing::Test {
 protected:
  E2eApp app = {};
  E2eAppGuard guard{&app};
  std::string dir, name;
  void Start(const char *test, const std::string &text, const std::string &keys = "",
             const std::string &profile = "") {
    name = test;
    dir = E2eTestDir("e2e_settings", test, profile);
    ASSERT_TRUE(E2eWriteFile(dir + "/t.txt", text));
    ASSERT_TRUE(E2eStart(&app, E2eBuildPath("editor/view/bvw32.exe"), Args(dir, keys), kFrame, 30000));
    ASSERT_EQ(E2eWaitDocumentWindows(app.frame, 1, 20000).size(), 1u);
    E2eSettle(app);
  }
  HWND Open(int command, const char *title) {
    PostMessageA(app.frame, WM_COMMAND, (WPARAM)command, 0);
    HWND d = E2eWaitDialog(app.pi.dwProcessId, title, 20000);
    if (d) E2eSettle(app);
    return d;
  }
  void Photo(const std::string &what) {
    E2eScreenshotPng((UnixDir(name.c_str()) + "/" + what + ".png").c_str());
  }
  void End() {
    DWORD code = 99;
    ASSERT_TRUE(E2eClose(&app, 20000, &code));
    EXPECT_EQ(code, 0u);
  }
};

TEST_F(Settings, TheDefaultKeysOpenBothDialogs) {
  Start("keys", "abc\r\n", E2eBuildPath("editor/view/BVWKEY.INI"));
  SetForegroundWindow(app.frame);
  E2eSettle(app);
  struct {
    const char *keys, *title;
  } cases[] = {{"shift+F1", "書式設定"}, {"ctrl+F1", "共通設定"}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.keys);
    ASSERT_TRUE(E2eXKeys(k.keys));
    HWND host = E2eWaitDialog(app.pi.dwProcessId, k.title, 20000);
    ASSERT_NE(host, nullptr) << E2eDescribeWindows(app.pi.dwProcessId);
    EXPECT_FALSE(IsWindowEnabled(app.frame));  // the documents wait
    PostMessageA(host, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(Closed(host));
    EXPECT_TRUE(IsWindowEnabled(app.frame));
  }
  End();
}

TEST_F(Settings, EveryPageOpensInsideItsHost) {
  Start("pages", "abc\r\n");
  struct {
    int command;
    const char *title;
    int pages;  // the pages listed; the editor-wide list holds at least these
  } hosts[] = {{IDM_MODE_SET_FORMAT, "書式設定", FORMAT_PAGE_COUNT},
               {IDM_MODE_SET_ALL, "共通設定", EDITOR_WIDE_PAGES_BUILT}};
  for (const auto &h : hosts) {
    HWND host = Open(h.command, h.title);
    ASSERT_NE(host, nullptr) << E2eDescribeWindows(app.pi.dwProcessId);
    int listed = (int)SendDlgItemMessageA(host, LIST, LB_GETCOUNT, 0, 0);
    if (h.command == IDM_MODE_SET_FORMAT)
      EXPECT_EQ(listed, h.pages);
    else
      EXPECT_GE(listed, h.pages);
    for (int i = 0; i < listed; i++) {
      char label[64] = "";
      SendDlgItemMessageA(host, LIST, LB_GETTEXT, (WPARAM)i, (LPARAM)label);
      SCOPED_TRACE(label);
      HWND page = ShowPage(host, i);
      ASSERT_NE(page, nullptr);
      E2eSettle(app);
      EXPECT_GE(CheckInside(host, page, label), 3) << "a blank page";
      Photo(std::to_string(h.command) + "-" + std::to_string(i));
    }
    PostMessageA(host, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(Closed(host));
  }
  End();
}

TEST_F(Settings, AFoldWidthThatDoesNotFitIsRefused) {
  Start("refused", "abc\r\n");
  HWND host = Open(IDM_MODE_SET_FORMAT, "書式設定");
  ASSERT_NE(host, nullptr);
  HWND page = ShowPage(host, PAGE_EDIT);
  ASSERT_NE(page, nullptr);
  SetDlgItemTextA(page, EDIT_WIDTH, "300");
  PostMessageA(page, WM_COMMAND, IDOK, 0);
  std::string status;
  for (int i = 0; i < 100 && (status = Text(GetDlgItem(host, STATUS))).find("20") == std::string::npos; i++)
    Sleep(100);
  EXPECT_EQ(status, "20～254 の数値を入力してください");
  EXPECT_TRUE(IsWindow(host));
  EXPECT_EQ(FocusOf(host), GetDlgItem(page, EDIT_WIDTH));
  // Leaving the page is refused too: the list stays on it.
  HWND list = GetDlgItem(host, LIST);
  SendMessageA(list, LB_SETCURSEL, PAGE_SAVE, 0);
  SendMessageA(host, WM_COMMAND, MAKEWPARAM(LIST, LBN_SELCHANGE), (LPARAM)list);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), PAGE_EDIT);
  Photo("refused");
  PostMessageA(host, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(host));
  End();
}

TEST_F(Settings, TabWidthFromTheEditPageRepaintsAndIsStored) {
  Start("tabwidth", "\tX\r\n");
  HWND doc = E2eDocumentWindows(app.frame)[0];
  E2ePostKey(doc, VK_RIGHT);  // behind the tab
  E2eSettle(app);
  RECT before = {}, after = {};
  ASSERT_TRUE(E2eCaret(doc, &before, nullptr));

  HWND host = Open(IDM_MODE_SET_FORMAT, "書式設定");
  ASSERT_NE(host, nullptr);
  HWND page = ShowPage(host, PAGE_EDIT);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(IsDlgButtonChecked(page, EDIT_TAB8), BST_CHECKED);
  SendDlgItemMessageA(page, EDIT_TAB4, BM_CLICK, 0, 0);
  E2eSettle(app);
  Photo("edit");

  // Leaving the page stores it; the save page stores the setting as number 1.
  page = ShowPage(host, PAGE_SAVE);
  ASSERT_NE(page, nullptr);
  SendDlgItemMessageA(page, SAVE_LIST, LB_SETCURSEL, 0, 0);
  PostMessageA(GetDlgItem(page, SAVE_STORE), BM_CLICK, 0, 0);
  HWND store = nullptr;
  for (int i = 0; i < 200 && !store; i++) {
    HWND w = E2eWaitDialog(app.pi.dwProcessId, "設定の保存", 100);
    if (w && GetDlgItem(w, STORE_PATTERNS)) store = w;
  }
  ASSERT_NE(store, nullptr) << E2eDescribeWindows(app.pi.dwProcessId);
  SetDlgItemTextA(store, STORE_COMMENT, "tab4");
  SetDlgItemTextA(store, STORE_PATTERNS, "*.txt");
  Photo("store");
  PostMessageA(store, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Closed(store));
  std::string mode;
  for (int i = 0; i < 100 && (mode = E2eReadFile(dir + "/BVWMODE.INI")).find("TabStop=4") == std::string::npos; i++)
    Sleep(100);
  EXPECT_NE(mode.find("TabStop=4"), std::string::npos) << mode;

  PostMessageA(host, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(host));
  E2eSettle(app);
  // The refold keeps the cursor on its line; behind the tab again, the caret
  // stands 4 cells further left.
  E2ePostKey(doc, VK_HOME);
  E2ePostKey(doc, VK_RIGHT);
  int want = before.left - 4 * E2eFixedFontWidth();
  for (int i = 0; i < 100 && (!E2eCaret(doc, &after, nullptr) || after.left != want); i++) Sleep(100);
  EXPECT_EQ(after.left, want);
  Photo("repainted");
  End();

  mode = E2eReadFile(dir + "/BVWMODE.INI");
  size_t at = mode.find("[MODE1]");
  ASSERT_NE(at, std::string::npos) << mode;
  std::string section = mode.substr(at, mode.find("\n[", at) - at);
  EXPECT_NE(section.find("File=*.txt"), std::string::npos) << section;
  EXPECT_NE(section.find("TabStop=4"), std::string::npos) << section;
}

// The vertical scroll bar switched off on the display page goes at once,
// and comes back when it is switched on again.
TEST_F(Settings, TheDisplayPageShowsAndHidesTheScrollBarAtOnce) {
  Start("scrollbar", "abc\r\n");
  HWND doc = E2eDocumentWindows(app.frame)[0];
  auto hasBar = [&] { return (GetWindowLongA(doc, GWL_STYLE) & WS_VSCROLL) != 0; };
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    EXPECT_EQ(hasBar(), !on);
    HWND host = Open(IDM_MODE_SET_FORMAT, "書式設定");
    ASSERT_NE(host, nullptr);
    HWND page = ShowPage(host, PAGE_DISPLAY);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(page, DISPLAY_VSCROLL), on ? BST_UNCHECKED : BST_CHECKED);
    SendDlgItemMessageA(page, DISPLAY_VSCROLL, BM_CLICK, 0, 0);
    PostMessageA(page, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Closed(host));
    for (int i = 0; i < 100 && hasBar() != on; i++) Sleep(100);
    EXPECT_EQ(hasBar(), on);
    Photo(on ? "bar-on" : "bar-off");
  }
  End();
}

// With the dictionary library beside the editor (the test library) the
// format dictionary page offers the master box and the box of each named
// dictionary only; the colour page of the editor-wide dialog shows the help
// text of the control that takes the focus.
TEST_F(Settings, DictionaryBoxesFollowTheNamedFilesAndColourControlsHaveHelp) {
  Start("dictionary", "abc\r\n", "", "[Mode]\r\nDicFile2=words.dic\r\n");
  HWND host = Open(IDM_MODE_SET_FORMAT, "書式設定");
  ASSERT_NE(host, nullptr);
  HWND page = ShowPage(host, PAGE_DICTIONARY);
  ASSERT_NE(page, nullptr);
  E2eSettle(app);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, DIC_USE)));
  for (int k = 0; k < 5; k++)
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, DIC_FIRST + k)) != 0, k == 1) << k;
  EXPECT_EQ(Text(GetDlgItem(page, DIC_FIRST + 1)), "(&2)words.dic");
  Photo("dictionary");
  PostMessageA(host, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(host));

  host = Open(IDM_MODE_SET_ALL, "共通設定");
  ASSERT_NE(host, nullptr);
  page = ShowPage(host, WIDE_PAGE_COLOR);
  ASSERT_NE(page, nullptr);
  PostMessageA(page, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(page, COLOR_FORE_CUSTOM), TRUE);
  std::string status;
  for (int i = 0; i < 200 && (status = Text(GetDlgItem(host, STATUS))).find("20") == std::string::npos; i++)
    Sleep(100);
  EXPECT_EQ(status, "文字の色を基本20色以外の好みの色に設定");
  Photo("colour");
  PostMessageA(host, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(host));
  End();
}

}  // namespace
