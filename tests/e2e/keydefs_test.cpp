// The key definitions end to end, as a user works them: the menu item
// キー定義 of the installed key file opens the key definition dialog; a new
// binding (F16 = FileSave) is added through the key and function dialogs
// (a key the reader could not take is refused with its message first) and
// saved into the key file, whose old version becomes BVWKEY.BAK; after a
// restart F16 saves the typed document.  ListKey writes the lines it shows
// to BVWKEY.TXT; ListEdit writes BVWFUNC.TXT, opens on the command the help
// hand-over names and types a command's name into the document.  Each dialog
// is photographed (testtmp/e2e_keydefs).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
enum {
  IDM_LIST_KEY = 1717,
  IDM_LIST_EDIT = 1719,
  IDM_FILE_SAVE = 1003,
  // The dialogs' controls.
  KEYLIST_LIST = 22500, KEYLIST_FILE = 22501,
  FUNCLIST_LIST = 26000, FUNCLIST_FILE = 26001, FUNCLIST_TYPE = 26003,
  KEYSET_LIST = 28100, KEYSET_ADD = 28102, KEYSET_SAVE = 28104,
  KEYFN_COMMANDS = 28201,
  KEYKEYS_CHARS = 28300, KEYKEYS_SPECIAL = 28301, KEYKEYS_CCTRL = 28302, KEYKEYS_TEXT = 28305,
  KEYKEYS_LIST = 28309,
};

std::string UnixDir(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  return std::string(bin ? bin : "/tmp") + "/testtmp/e2e_keydefs/" + name;
}

// A fresh folder with a copy of the program and the installed key file, so
// that the program folder (listings) and the key file saved are the test's.
std::string TestDir(const char *name) {
  std::string unix = UnixDir(name);
  E2eRunUnix(("/bin/rm -rf " + unix + "; /bin/mkdir -p " + unix + "; /usr/bin/touch " + unix +
              "/BVW.INI").c_str(),
             10000);
  std::string dir = "Z:" + unix;
  CopyFileA(E2eBuildPath("editor/view/bvw32.exe").c_str(), (dir + "/bvw32.exe").c_str(), FALSE);
  CopyFileA(E2eBuildPath("editor/view/BVWKEY.INI").c_str(), (dir + "/BVWKEY.INI").c_str(), FALSE);
  return dir;
}

bool Start(E2eApp *app, const std::string &dir, const char *file) {
  return E2eStart(app, dir + "/bvw32.exe",
                  "-P" + dir + "/BVW.INI -K" + dir + "/BVWKEY.INI " + dir + "/" + file, kFrame,
                  20000);
}

void Photo(const char *dir, const char *name) {
  E2eScreenshotPng((UnixDir(dir) + "/" + name + ".png").c_str());
}

// Clicks a dialog's button as a user does: BN_CLICKED from the control.
void Press(HWND d, int id) {
  PostMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(d, id));
}

bool Closed(HWND d) {
  for (int i = 0; i < 100 && IsWindow(d) && IsWindowVisible(d); i++) Sleep(100);
  return !(IsWindow(d) && IsWindowVisible(d));
}

// Waits for a dialog titled `title` other than `not_this`.
HWND WaitOther(const E2eApp &app, const char *title, HWND not_this) {
  for (int i = 0; i < 200; i++) {
    HWND d = E2eWaitDialog(app.pi.dwProcessId, title, 100);
    if (d && d != not_this) return d;
  }
  return nullptr;
}

// Answers a message box titled `title` with the button id.
void Answer(const E2eApp &app, const char *title, int button, HWND not_this = nullptr) {
  HWND box = WaitOther(app, title, not_this);
  ASSERT_NE(nullptr, box) << "no message box " << title;
  E2eSettle(app);
  PostMessageA(box, WM_COMMAND, button, 0);
  ASSERT_TRUE(Closed(box)) << title;
}

// The list box's line i (asked in UTF-16, which crosses the processes
// whole) in Shift-JIS.
std::string ListText(HWND list, int i) {
  WCHAR wide[512] = L"";
  SendMessageW(list, LB_GETTEXT, (WPARAM)i, (LPARAM)wide);
  char text[1024] = "";
  WideCharToMultiByte(932, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  return text;
}

// The first line of the list box that begins with `prefix` (ASCII), -1 none.
int FindLine(HWND d, int id, const char *prefix, bool exact = false) {
  HWND list = GetDlgItem(d, id);
  int n = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    std::string line = ListText(list, i);
    if (exact ? line == prefix : line.compare(0, std::strlen(prefix), prefix) == 0) return i;
  }
  return -1;
}

std::string WaitContaining(const std::string &path, const std::string &want) {
  std::string text;
  for (int i = 0; i < 150 && (text = E2eReadFile(path)).find(want) == std::string::npos; i++)
    Sleep(200);
  return text;
}

HWND DocWindow(const E2eApp &app) {
  auto docs = E2eWaitDocumentWindows(app.frame, 1, 20000);
  return docs.empty() ? nullptr : docs[0];
}

TEST(KeyDefs, ABindingAddedAndSavedRunsAfterARestart) {
  std::string dir = TestDir("bind");
  ASSERT_TRUE(E2eWriteFile(dir + "/t.txt", "abc\r\n"));
  std::string oldKeys = E2eReadFile(dir + "/BVWKEY.INI");
  ASSERT_NE(std::string::npos, oldKeys.find("[Key]"));
  {
    E2eApp app;
    E2eAppGuard guard{&app};
    ASSERT_TRUE(Start(&app, dir, "t.txt"));
    ASSERT_NE(nullptr, DocWindow(app));
    E2eSettle(app);
    // The item キー定義(&K) of the menu その他(&O), with real keys.
    SetForegroundWindow(app.frame);
    E2eSettle(app);
    ASSERT_TRUE(E2eXKeys("alt"));  // Alt alone: the menu bar's keyboard mode
    E2eSettle(app);
    ASSERT_TRUE(E2eXKeys("o"));
    E2eSettle(app);
    Photo("bind", "menu");
    ASSERT_TRUE(E2eXKeys("k"));
    HWND set = E2eWaitDialog(app.pi.dwProcessId, "キー定義設定", 20000);
    ASSERT_NE(nullptr, set);
    E2eSettle(app);
    EXPECT_GT(SendDlgItemMessageA(set, KEYSET_LIST, LB_GETCOUNT, 0, 0), 100);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(set, KEYSET_SAVE)));
    Photo("bind", "keyset");

    // Add: first the keys.  Ctrl with "!" is refused with its message.
    Press(set, KEYSET_ADD);
    HWND keys = E2eWaitDialog(app.pi.dwProcessId, "キー追加", 20000);
    ASSERT_NE(nullptr, keys);
    E2eSettle(app);
    Photo("bind", "keys");
    SendDlgItemMessageA(keys, KEYKEYS_CCTRL, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessageA(keys, KEYKEYS_TEXT, WM_SETTEXT, 0, (LPARAM)"!");
    Press(keys, IDOK);
    Answer(app, "キー定義の設定", IDOK, set);
    ASSERT_TRUE(IsWindow(keys));
    // The status bar follows the focus onto the mode buttons and OK.
    const struct {
      int id;
      const char *text;
    } focused[] = {{KEYKEYS_SPECIAL, "F1, Tab, → などの特殊キーに割り当てます"},
                   {IDOK, "設定を終了します"},
                   {KEYKEYS_CHARS, "CTRL A や MENU Z など英数字キーに割り当てます"}};
    for (const auto &f : focused) {
      SendMessageA(keys, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(keys, f.id), TRUE);
      char shown[256] = "";
      for (int i = 0; i < 100 && std::strcmp(shown, f.text); i++, Sleep(100))
        SendDlgItemMessageA(keys, 500, WM_GETTEXT, sizeof shown, (LPARAM)shown);
      EXPECT_STREQ(f.text, shown) << f.id;
    }
    ASSERT_TRUE(IsWindow(keys));
    // Then F16 from the special keys.
    SendDlgItemMessageA(keys, KEYKEYS_CHARS, BM_SETCHECK, BST_UNCHECKED, 0);
    SendDlgItemMessageA(keys, KEYKEYS_SPECIAL, BM_SETCHECK, BST_CHECKED, 0);
    int f16 = FindLine(keys, KEYKEYS_LIST, "F16");  // "F16 ?" when Windows has no name for it
    ASSERT_GE(f16, 0) << ListText(GetDlgItem(keys, KEYKEYS_LIST), 36);
    SendDlgItemMessageA(keys, KEYKEYS_LIST, LB_SETCURSEL, (WPARAM)f16, 0);
    Press(keys, IDOK);
    ASSERT_TRUE(Closed(keys));

    // The function: FileSave of the first category.
    HWND fn = E2eWaitDialog(app.pi.dwProcessId, "機能追加", 20000);
    ASSERT_NE(nullptr, fn);
    E2eSettle(app);
    int save = FindLine(fn, KEYFN_COMMANDS, "FileSave ");
    ASSERT_GE(save, 0);
    SendDlgItemMessageA(fn, KEYFN_COMMANDS, LB_SETCURSEL, (WPARAM)save, 0);
    Photo("bind", "function");
    Press(fn, IDOK);
    ASSERT_TRUE(Closed(fn));
    E2eSettle(app);
    HWND list = GetDlgItem(set, KEYSET_LIST);
    LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
    EXPECT_NE(std::string::npos, ListText(list, (int)sel).find("FileSave")) << ListText(list, (int)sel);
    Photo("bind", "keyset-added");

    // Save and end: the question names the key file, then the notice.
    Press(set, KEYSET_SAVE);
    HWND question = WaitOther(app, "キー定義の保存", set);
    ASSERT_NE(nullptr, question);
    E2eSettle(app);
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(Closed(question));
    Answer(app, "キー定義の保存", IDOK, question);
    ASSERT_TRUE(Closed(set));
    std::string text = E2eReadFile(dir + "/BVWKEY.INI");
    EXPECT_NE(std::string::npos, text.find("\t\tF16\t= FileSave\r\n"));
    EXPECT_EQ(oldKeys, E2eReadFile(dir + "/BVWKEY.BAK"));
    // The sections before the Key section are as they were.
    EXPECT_EQ(oldKeys.substr(0, oldKeys.find("[Key]")), text.substr(0, oldKeys.find("[Key]")));
    DWORD code = 1;
    ASSERT_TRUE(E2eClose(&app, 20000, &code));
  }
  // After a restart F16 saves the document typed into.
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Start(&app, dir, "t.txt"));
  HWND doc = DocWindow(app);
  ASSERT_NE(nullptr, doc);
  E2eSettle(app);
  E2ePostChars(doc, "Z");
  E2ePostKey(doc, VK_F16);
  EXPECT_EQ("Zabc\r\n", WaitContaining(dir + "/t.txt", "Zabc"));
  DWORD code = 1;
  EXPECT_TRUE(E2eClose(&app, 20000, &code));
}

TEST(KeyDefs, TheListingsWriteTheirFiles) {
  std::string dir = TestDir("lists");
  ASSERT_TRUE(E2eWriteFile(dir + "/t.txt", "abc\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Start(&app, dir, "t.txt"));
  HWND doc = DocWindow(app);
  ASSERT_NE(nullptr, doc);
  E2eSettle(app);

  // ListKey: the file holds the lines the dialog shows, CR LF each.
  PostMessageA(app.frame, WM_COMMAND, IDM_LIST_KEY, 0);
  HWND keys = E2eWaitDialog(app.pi.dwProcessId, "キー定義一覧", 20000);
  ASSERT_NE(nullptr, keys);
  E2eSettle(app);
  Photo("lists", "listkey");
  HWND list = GetDlgItem(keys, KEYLIST_LIST);
  int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
  ASSERT_GT(count, 100);
  std::string shown;
  for (int i = 0; i < count; i++) shown += ListText(list, i) + "\r\n";
  Press(keys, KEYLIST_FILE);
  ASSERT_TRUE(Closed(keys));
  EXPECT_EQ(shown, WaitContaining(dir + "/BVWKEY.TXT", shown));

  // ListEdit: the file of every command with its keys and where it appears.
  PostMessageA(app.frame, WM_COMMAND, IDM_LIST_EDIT, 0);
  HWND funcs = E2eWaitDialog(app.pi.dwProcessId, "機能一覧", 20000);
  ASSERT_NE(nullptr, funcs);
  E2eSettle(app);
  Photo("lists", "listedit");
  Press(funcs, FUNCLIST_FILE);
  ASSERT_TRUE(Closed(funcs));
  std::string text = WaitContaining(dir + "/BVWFUNC.TXT", "FileSave ");
  size_t at = text.find("\r\nFileSave ");
  ASSERT_NE(std::string::npos, at);
  std::string line = text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
  EXPECT_NE(std::string::npos, line.find("上書き保存")) << line;
  EXPECT_NE(std::string::npos, line.find("<MenuBar1>")) << line;

  // The help hand-over "#FileSave" opens the list on FileSave; 文書へ入力
  // types the command's name at the cursor.
  const char request[] = "#FileSave";
  E2eSendCopyData(app.frame, 3035, request, sizeof request);
  funcs = E2eWaitDialog(app.pi.dwProcessId, "機能一覧", 20000);
  ASSERT_NE(nullptr, funcs);
  E2eSettle(app);
  int save = FindLine(funcs, FUNCLIST_LIST, "FileSave ");
  ASSERT_GE(save, 0);
  EXPECT_EQ(save, (int)SendDlgItemMessageA(funcs, FUNCLIST_LIST, LB_GETCURSEL, 0, 0));
  Press(funcs, FUNCLIST_TYPE);
  ASSERT_TRUE(Closed(funcs));
  E2eSettle(app);
  PostMessageA(app.frame, WM_COMMAND, IDM_FILE_SAVE, 0);
  EXPECT_EQ("FileSaveabc\r\n", WaitContaining(dir + "/t.txt", "FileSave"));
  DWORD code = 1;
  EXPECT_TRUE(E2eClose(&app, 20000, &code));
}

}  // namespace
