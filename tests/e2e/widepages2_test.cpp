// The editor-wide settings pages of development files, short-cut files,
// dictionaries, the input method, macros, the next start, the system and
// the settings store, end to end: the dialog opens from the menu of the
// default key file ("その他" / "全体の設定"), each page opens inside the
// host with every control inside it (photographed, testtmp/e2e_widepages2);
// a short-cut file named on its page is used by CharShort1 at once and is
// in BVW.INI after the editor has ended; the dictionary page's index button
// opens dialog 235, which builds the index through our own BVDIC.DLL and
// keeps the kind chosen; the settings store's page sets the registry set
// the running editor answers with, and with saving at exit turned off the
// profile is left as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/driver.h"
#include "tests/e2e/settingshost.h"

namespace {

using settingshost::CheckInside;
using settingshost::Closed;
using settingshost::PageOf;

const char kFrame[] = "BVWclassframe32";
enum {
  IDM_MODE_SET_ALL = 2701,
  IDM_CHAR_SHORT1 = 2033,
  LIST = settingshost::LIST,
  SHORT_FILE1 = 25170,
  SHORT_LIST = 27900,
  DIC_INDEX1 = 25310,
  DIC_FILE1 = 25375,
  INDEX_TEXT = 23500,
  INDEX_TYPES = 23501,
  SAVE_AT_EXIT = 29105,
  SAVE_REGISTRY = 29150,
  WMU_GETREGNUMBER = 3039,
};

// The labels of the pages, as the host lists them.
const char *const kLabels[] = {
    "D|開発/ｷｰﾜｰﾄﾞ", "T|短縮入力", "Z|辞書", "I|IME/ｱｲｺﾝ",
    "R|マクロ", "N|次回起動時", "Y|システム", "S|設定保存情報",
};

// A control's text, asked of the control itself (it lives in another
// process).
std::string ControlText(HWND w) {
  char text[300] = "";
  SendMessageA(w, WM_GETTEXT, sizeof text, (LPARAM)text);
  return text;
}

std::string UnixDir(const std::string &name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  return std::string(bin ? bin : "/tmp") + "/testtmp/e2e_widepages2/" + name;
}

// The list line of a page's label, -1 when the host does not list it.  The
// lines are compared by their first letter, the key that selects the page
// (the list's text read from another process may come as UTF-16).
int LineOf(HWND host, const char *label) {
  HWND list = GetDlgItem(host, LIST);
  int n = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char text[128] = "";
    SendMessageA(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
    if (text[0] == label[0]) return i;
  }
  return -1;
}

// Selects the page of a label as a click in the list would, and waits for it.
HWND ShowPage(HWND host, const char *label) {
  int line = LineOf(host, label);
  if (line < 0) return nullptr;
  HWND list = GetDlgItem(host, LIST);
  SendMessageA(list, LB_SETCURSEL, (WPARAM)line, 0);
  SendMessageA(host, WM_COMMAND, MAKEWPARAM(LIST, LBN_SELCHANGE), (LPARAM)list);
  for (int k = 0; k < 100; k++) {
    HWND page = PageOf(host);
    if (page && SendMessageA(list, LB_GETCURSEL, 0, 0) == line) return page;
    Sleep(100);
  }
  return nullptr;
}

class WidePages : public ::testing::Test {
 protected:
  E2eApp app = {};
  E2eAppGuard guard{&app};
  std::string dir, name;
  void Start(const char *test, const std::string &profile, const std::string &keys = "") {
    name = test;
    dir = E2eTestDir("e2e_widepages2", test, profile);
    ASSERT_TRUE(E2eWriteFile(dir + "/t.txt", "abc\r\n"));
    ASSERT_TRUE(E2eStart(&app, E2eBuildPath("editor/view/bvw32.exe"),
                         E2eArg("-P" + dir + "/BVW.INI") + " " +
                             E2eArg("-F" + dir + "/BVWMODE.INI") + " " + E2eArg("-K" + keys) + " " +
                             E2eArg(dir + "/t.txt"),
                         kFrame, 30000));
    ASSERT_EQ(E2eWaitDocumentWindows(app.frame, 1, 20000).size(), 1u);
    E2eSettle(app);
  }
  HWND OpenHost() {
    PostMessageA(app.frame, WM_COMMAND, IDM_MODE_SET_ALL, 0);
    HWND d = E2eWaitDialog(app.pi.dwProcessId, "共通設定", 20000);
    if (d) E2eSettle(app);
    return d;
  }
  void Photo(const std::string &what) {
    E2eScreenshotPng((UnixDir(name) + "/" + what + ".png").c_str());
  }
  void End() {
    DWORD code = 99;
    ASSERT_TRUE(E2eClose(&app, 20000, &code));
    EXPECT_EQ(code, 0u);
  }
};

TEST_F(WidePages, EachPageOpensFromTheMenuInsideTheHost) {
  Start("pages", "", E2eBuildPath("editor/view/BVWKEY.INI"));
  SetForegroundWindow(app.frame);
  E2eSettle(app);
  // The menu "その他(&O)" opened from the keyboard as the system does for
  // its mnemonic (the editor hands Alt with a letter to its key table), and
  // "全体の設定(&A)" chosen with a real key.
  PostMessageA(app.frame, WM_SYSCOMMAND, SC_KEYMENU, 'o');
  E2eSettle(app);
  Photo("menu");
  ASSERT_TRUE(E2eXKeys("a"));
  HWND host = E2eWaitDialog(app.pi.dwProcessId, "共通設定", 20000);
  ASSERT_NE(host, nullptr) << E2eDescribeWindows(app.pi.dwProcessId);
  E2eSettle(app);
  for (int i = 0; i < (int)(sizeof kLabels / sizeof kLabels[0]); i++) {
    SCOPED_TRACE(kLabels[i]);
    HWND page = ShowPage(host, kLabels[i]);
    ASSERT_NE(page, nullptr) << "not listed or not shown";
    E2eSettle(app);
    EXPECT_GE(CheckInside(host, page, kLabels[i]), 4) << "a blank page";
    Photo("page" + std::to_string(8 + i));
  }
  PostMessageA(host, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(host));
  End();
}

TEST_F(WidePages, AShortCutFileNamedOnItsPageIsUsedAtOnceAndStored) {
  Start("short", "");
  std::string file = dir + "/short.txt";
  ASSERT_TRUE(E2eWriteFile(file, "sig\tBest regards\r\nhello\r\nbye\r\n"));
  HWND host = OpenHost();
  ASSERT_NE(host, nullptr) << E2eDescribeWindows(app.pi.dwProcessId);
  HWND page = ShowPage(host, "T|短縮入力");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ControlText(GetDlgItem(page, SHORT_FILE1)), "");
  SetDlgItemTextA(page, SHORT_FILE1, file.c_str());
  Photo("typed");
  PostMessageA(page, WM_COMMAND, IDOK, 0);  // the page's OK stores and closes
  ASSERT_TRUE(Closed(host));
  E2eSettle(app);

  PostMessageA(app.frame, WM_COMMAND, IDM_CHAR_SHORT1, 0);
  HWND d = E2eWaitDialog(app.pi.dwProcessId, "短縮入力", 20000);
  ASSERT_NE(d, nullptr) << E2eDescribeWindows(app.pi.dwProcessId);
  EXPECT_EQ(SendMessageA(GetDlgItem(d, SHORT_LIST), LB_GETCOUNT, 0, 0), 3);
  Photo("used");
  PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(d));
  End();
  std::string profile = E2eReadFile(dir + "/BVW.INI");
  EXPECT_NE(profile.find("ShortFile1=" + file + "\r\n"), std::string::npos) << profile;
}

TEST_F(WidePages, TheIndexDialogBuildsTheIndexAndKeepsItsKind) {
  // Start in the profile: the dictionary's file.
  std::string unixDir = UnixDir("index");
  std::string winDir = "Z:" + unixDir;
  std::string dic = winDir + "/words.dic";
  Start("index", "[Mode]\r\nDicFile1=" + dic + "\r\n");
  ASSERT_TRUE(E2eWriteFile(dic, "pear\t\x97\x9c\r\napple\t\x82\xe8\x82\xf1\x82\xb2\r\n"));
  HWND host = OpenHost();
  ASSERT_NE(host, nullptr) << E2eDescribeWindows(app.pi.dwProcessId);
  HWND page = ShowPage(host, "Z|辞書");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ControlText(GetDlgItem(page, DIC_FILE1)), dic);
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, DIC_INDEX1)));  // the library is beside
  PostMessageA(GetDlgItem(page, DIC_INDEX1), BM_CLICK, 0, 0);
  HWND d = E2eWaitDialog(app.pi.dwProcessId, "インデックスの作成", 20000);
  ASSERT_NE(d, nullptr) << E2eDescribeWindows(app.pi.dwProcessId);
  E2eSettle(app);
  EXPECT_EQ(ControlText(GetDlgItem(d, INDEX_TEXT)), dic + "\nのインデックスを作成します");
  HWND types = GetDlgItem(d, INDEX_TYPES);
  EXPECT_EQ(SendMessageA(types, LB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(SendMessageA(types, LB_GETCURSEL, 0, 0), 0);
  SendMessageA(types, LB_SETCURSEL, 3, 0);  // "T  TAB区切り形式"
  Photo("index");
  PostMessageA(d, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Closed(d));
  std::string index, want = "apple\t9\r\npear\t0\r\n";
  for (int i = 0; i < 100 && (index = E2eReadFile(winDir + "/words.BVI")) != want; i++) Sleep(100);
  EXPECT_EQ(index, want);
  PostMessageA(host, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(host));
  End();
  std::string profile = E2eReadFile(dir + "/BVW.INI");
  EXPECT_NE(profile.find("DicType1=3\r\n"), std::string::npos) << profile;
}

TEST_F(WidePages, TheSettingsStorePageTakesEffectAtOnce) {
  const std::string profile = "[Mode]\r\nWheelScroll=3\r\n";
  Start("store", profile);
  EXPECT_EQ(SendMessageA(app.frame, WMU_GETREGNUMBER, 0, 0), 0);  // -P: the profile files
  HWND host = OpenHost();
  ASSERT_NE(host, nullptr) << E2eDescribeWindows(app.pi.dwProcessId);
  HWND page = ShowPage(host, "S|設定保存情報");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ControlText(GetDlgItem(page, SAVE_REGISTRY)), "");  // 0 shows empty
  EXPECT_EQ(IsDlgButtonChecked(page, SAVE_AT_EXIT), BST_CHECKED);
  SetDlgItemTextA(page, SAVE_REGISTRY, "7");
  SendDlgItemMessageA(page, SAVE_AT_EXIT, BM_CLICK, 0, 0);
  Photo("store");
  PostMessageA(page, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Closed(host));
  EXPECT_EQ(SendMessageA(app.frame, WMU_GETREGNUMBER, 0, 0), 7);
  End();
  EXPECT_EQ(E2eReadFile(dir + "/BVW.INI"), profile);  // nothing was written at exit
}

// A second start after the page moved the running editor to another set:
// asked with 3039 it names the new set, and there it is found and handed
// the file; no second editor comes up.
TEST_F(WidePages, ASecondStartFindsTheEditorUnderItsNewSet) {
  Start("newset", "[Mode]\r\n");
  HWND host = OpenHost();
  ASSERT_NE(host, nullptr) << E2eDescribeWindows(app.pi.dwProcessId);
  HWND page = ShowPage(host, "S|設定保存情報");
  ASSERT_NE(page, nullptr);
  SetDlgItemTextA(page, SAVE_REGISTRY, "8");
  SendDlgItemMessageA(page, SAVE_AT_EXIT, BM_CLICK, 0, 0);  // nothing written at exit
  PostMessageA(page, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Closed(host));
  ASSERT_EQ(SendMessageA(app.frame, WMU_GETREGNUMBER, 0, 0), 8);
  struct Round {
    const char *set, *file;
  } rounds[] = {{"", "second.txt"}, {"-8 ", "third.txt"}};  // the running set, the set named
  size_t open = 1;
  for (const Round &r : rounds) {
    SCOPED_TRACE(r.file);
    ASSERT_TRUE(E2eWriteFile(dir + "/" + r.file, "2\r\n"));
    std::string line =
        E2eArg(E2eBuildPath("editor/view/bvw32.exe")) + " " + r.set + "-K " + E2eArg(dir + "/" + r.file);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &pi));
    CloseHandle(pi.hThread);
    DWORD code = 99;
    if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0) {
      GetExitCodeProcess(pi.hProcess, &code);
    } else {
      TerminateProcess(pi.hProcess, 99);
    }
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 0u) << "the second start did not hand over and end";
    std::vector<HWND> docs = E2eWaitDocumentWindows(app.frame, ++open, 20000);
    ASSERT_EQ(docs.size(), open);
    bool found = false;
    for (HWND w : docs) found = found || E2eDocTitle(w).find(r.file) != std::string::npos;
    EXPECT_TRUE(found) << "the running editor did not open the file";
  }
  End();
}

}  // namespace
