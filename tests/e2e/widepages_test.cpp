// The editor-wide settings pages end to end: その他 → 全体の設定 of the
// default key file opens the dialog; its display, tool-bar, edit, mouse,
// open, backup and help pages each open with their controls inside the page
// and their number fields with spin buttons (photographed,
// testtmp/e2e_widepages); a ruler spacing that does not fit is refused with
// the reason and the focus on the field, and what was stored is in the
// profile after the end; the tool-bar page hides the tool bar and shows the
// resident list, and a window size left at its default stays so; the help
// hand-over's page names open their pages.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/e2e/driver.h"
#include "tests/e2e/settingshost.h"

namespace {

using namespace settingshost;

const char kFrame[] = "BVWclassframe32";
const char kTitle[] = "共通設定";
enum {
  IDM_MODE_SET_ALL = 2701,
  HELP_HANDOVER = 3035,
  TITLE_PATH = 23002,
  RULE_SCALE = 23050,
  TOOL_BAR = 28800,
  RESIDENT_LIST = 28820,
  BACKUP_COUNT = 23450,
  SCROLL_MARGIN = 23150,
  PAGE_DISPLAY = 0,
  PAGE_TOOLBAR = 1,
  PAGE_OPEN = 4,
  OPEN_WIDTH = 23252,
  OWN_PAGES = 7,
};

std::string UnixDir(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  return std::string(bin ? bin : "/tmp") + "/testtmp/e2e_widepages/" + name;
}

std::string ClassOf(HWND w) {
  char cls[64] = "";
  GetClassNameA(w, cls, sizeof cls);
  return cls;
}

// The page of the host that has control id, waited for.
HWND WaitPageWith(HWND host, int id) {
  for (int k = 0; k < 200; k++) {
    HWND page = PageOf(host);
    if (page && GetDlgItem(page, id)) return page;
    Sleep(100);
  }
  return nullptr;
}

// The letter of the page selected in the host's list.
char Selected(HWND host) {
  char label[64] = "";
  HWND list = GetDlgItem(host, LIST);
  int i = (int)SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (i >= 0) SendMessageA(list, LB_GETTEXT, (WPARAM)i, (LPARAM)label);
  return label[0];
}

// The section of a profile text, "" when it has none.
std::string Section(const std::string &text, const char *name) {
  size_t at = text.find(std::string("[") + name + "]");
  if (at == std::string::npos) return "";
  size_t end = text.find("\n[", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The value of a key in a section's text, up to the end of its line.
std::string Value(const std::string &section, const char *key) {
  size_t at = section.find(std::string("\n") + key + "=");
  if (at == std::string::npos) return "(none)";
  at += std::strlen(key) + 2;
  return section.substr(at, section.find_first_of("\r\n", at) - at);
}

class WidePages : public ::testing::Test {
 protected:
  E2eApp app = {};
  E2eAppGuard guard{&app};
  std::string dir, name;
  void Start(const char *test, const std::string &profile = "") {
    name = test;
    dir = E2eTestDir("e2e_widepages", test, profile);
    ASSERT_TRUE(E2eWriteFile(dir + "/t.txt", "abc\r\n"));
    std::string args = E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-F" + dir + "/BVWMODE.INI") +
                       " " + E2eArg("-K" + E2eBuildPath("editor/view/BVWKEY.INI")) + " " +
                       E2eArg(dir + "/t.txt");
    ASSERT_TRUE(E2eStart(&app, E2eBuildPath("editor/view/bvw32.exe"), args, kFrame, 30000));
    ASSERT_EQ(E2eWaitDocumentWindows(app.frame, 1, 20000).size(), 1u);
    E2eSettle(app);
  }
  HWND Open() {
    PostMessageA(app.frame, WM_COMMAND, IDM_MODE_SET_ALL, 0);
    HWND d = E2eWaitDialog(app.pi.dwProcessId, kTitle, 20000);
    if (d) E2eSettle(app);
    return d;
  }
  void HandOver(const char *page) {
    E2eSendCopyData(app.frame, HELP_HANDOVER, page, (DWORD)std::strlen(page) + 1);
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

TEST_F(WidePages, TheMenuOpensTheDialogOnEachPage) {
  Start("menu");
  ASSERT_NE(GetMenu(app.frame), nullptr);
  SetForegroundWindow(app.frame);
  E2eSettle(app);
  // Alt+O as the system takes it: the menu bar's item by its mnemonic.
  PostMessageA(app.frame, WM_SYSCOMMAND, SC_KEYMENU, 'o');
  HWND popup = nullptr;
  for (int i = 0; i < 200 && !(popup && IsWindowVisible(popup)); i++) {
    popup = FindWindowA("#32768", nullptr);
    Sleep(100);
  }
  ASSERT_NE(popup, nullptr) << "その他 did not open";
  ASSERT_TRUE(E2eXKeys("a"));
  HWND host = E2eWaitDialog(app.pi.dwProcessId, kTitle, 20000);
  ASSERT_NE(host, nullptr) << E2eDescribeWindows(app.pi.dwProcessId);
  E2eSettle(app);
  // The pages in list order, by the letters that select them.
  const char letters[] = "PLEMOBHC";
  HWND list = GetDlgItem(host, LIST);
  for (int i = 0; letters[i]; i++) {
    char label[64] = "";
    SendMessageA(list, LB_GETTEXT, (WPARAM)i, (LPARAM)label);
    EXPECT_EQ(label[0], letters[i]) << i;
  }
  // Each page: its controls inside it, none blank, its numbers with spin buttons.
  const int numbers[OWN_PAGES] = {2, 0, 4, 1, 4, 4, 0};
  for (int i = 0; i < OWN_PAGES; i++) {
    SCOPED_TRACE(letters[i]);
    HWND page = ShowPage(host, i);
    ASSERT_NE(page, nullptr);
    E2eSettle(app);
    int shown = CheckInside(host, page, std::string(1, letters[i])), spins = 0;
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (!IsWindowVisible(c)) continue;
      std::string cls = ClassOf(c);
      if (cls == "msctls_updown32") spins++;
      if (cls == "Button") {
        EXPECT_FALSE(Text(c).empty()) << "button " << GetDlgCtrlID(c);
      }
    }
    EXPECT_GE(shown, 8) << "a blank page";
    EXPECT_EQ(spins, numbers[i]);
    Photo("page" + std::to_string(i));
  }
  PostMessageA(host, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(host));
  EXPECT_TRUE(IsWindowEnabled(app.frame));
  End();
}

TEST_F(WidePages, ARefusedNumberKeepsTheFocusAndTheStoredOnesStayInTheProfile) {
  Start("display", "[Mode]\r\nTitlePath=FALSE\r\n");
  HWND host = Open();
  ASSERT_NE(host, nullptr) << E2eDescribeWindows(app.pi.dwProcessId);
  HWND page = ShowPage(host, PAGE_DISPLAY);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(IsDlgButtonChecked(page, TITLE_PATH), BST_UNCHECKED);
  SendDlgItemMessageA(page, TITLE_PATH, BM_CLICK, 0, 0);

  // A ruler spacing that does not fit: refused, the reason shown, the field
  // keeps the focus and the dialog stays.
  SetDlgItemTextA(page, RULE_SCALE, "50");
  PostMessageA(page, WM_COMMAND, IDOK, 0);
  std::string status;
  for (int i = 0; i < 200 && (status = Text(GetDlgItem(host, STATUS))).find("10") == std::string::npos; i++)
    Sleep(100);
  EXPECT_EQ(status, "1～10 の数値を入力してください");
  EXPECT_TRUE(IsWindow(host));
  EXPECT_EQ(FocusOf(host), GetDlgItem(page, RULE_SCALE));
  Photo("refused");

  SetDlgItemTextA(page, RULE_SCALE, "3");
  PostMessageA(page, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Closed(host));
  End();

  std::string mode = Section(E2eReadFile(dir + "/BVW.INI"), "Mode");
  EXPECT_EQ(Value(mode, "TitlePath"), "TRUE") << mode;
  EXPECT_EQ(Value(mode, "RuleScale"), "3") << mode;
}

TEST_F(WidePages, TheToolBarPageHidesTheBarAndShowsTheResidentList) {
  Start("toolbar");
  // The tool bar is the upper of the two bars.
  HWND bar = nullptr, panel = nullptr;
  RECT barRect = {};
  for (HWND c = GetWindow(app.frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) == "BVWclassListP") panel = c;
    if (ClassOf(c) != "BVToolBar" || !IsWindowVisible(c)) continue;
    RECT r;
    GetWindowRect(c, &r);
    if (!bar || r.top < barRect.top) bar = c, barRect = r;
  }
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(panel, nullptr);
  ASSERT_FALSE(IsWindowVisible(panel));
  HWND host = Open();
  ASSERT_NE(host, nullptr);
  HWND page = ShowPage(host, PAGE_TOOLBAR);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(IsDlgButtonChecked(page, TOOL_BAR), BST_CHECKED);
  SendDlgItemMessageA(page, TOOL_BAR, BM_CLICK, 0, 0);
  SendDlgItemMessageA(page, RESIDENT_LIST, BM_CLICK, 0, 0);
  Photo("changed");
  // Leaving the page stores it; the open page shows the window size's
  // default 0 (below its range) as it is and stores it so.
  page = ShowPage(host, PAGE_OPEN);
  ASSERT_NE(page, nullptr);
  char width[16] = "";
  SendDlgItemMessageA(page, OPEN_WIDTH, WM_GETTEXT, sizeof width, (LPARAM)width);
  EXPECT_STREQ(width, "0");
  PostMessageA(page, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Closed(host));
  for (int i = 0; i < 200 && (IsWindowVisible(bar) || !IsWindowVisible(panel)); i++) Sleep(100);
  EXPECT_FALSE(IsWindowVisible(bar));
  EXPECT_TRUE(IsWindowVisible(panel));
  E2eSettle(app);
  Photo("applied");
  End();
  std::string mode = Section(E2eReadFile(dir + "/BVW.INI"), "Mode");
  EXPECT_EQ(Value(mode, "ToolBar"), "FALSE") << mode;
  EXPECT_EQ(Value(mode, "AlwaysWinPrint"), "TRUE") << mode;
  EXPECT_EQ(Value(mode, "OpenWidth"), "0") << mode;
}

// "IDD_" names of the help hand-over: with nothing open the dialog opens on
// the named page; while it is open the request turns the page; a format
// page's name does nothing while the editor-wide dialog is open.
TEST_F(WidePages, PageNamesOfTheHelpHandOverOpenTheirPage) {
  Start("handover");
  HandOver("IDD_MODEALLBACKUP");
  HWND host = E2eWaitDialog(app.pi.dwProcessId, kTitle, 20000);
  ASSERT_NE(host, nullptr) << E2eDescribeWindows(app.pi.dwProcessId);
  ASSERT_NE(WaitPageWith(host, BACKUP_COUNT), nullptr);
  EXPECT_EQ(Selected(host), 'B');

  HandOver("IDD_MODEALLSETEDIT");
  ASSERT_NE(WaitPageWith(host, SCROLL_MARGIN), nullptr);
  EXPECT_EQ(Selected(host), 'E');

  HandOver("IDD_MODEKINSOKU");
  HandOver("IDD_MODEALLSETEDIT");  // a request after it, to know the first was handled
  E2eSettle(app);
  EXPECT_EQ(Selected(host), 'E');
  EXPECT_EQ(E2eWaitDialog(app.pi.dwProcessId, "書式設定", 500), nullptr);
  PostMessageA(host, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(host));
  End();
}

}  // namespace
