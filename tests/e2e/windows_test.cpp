// The window commands and the document lists end to end, driven as a user
// drives them (menu commands, keys into the lists, dialog buttons by id):
// WindowTileYoko lays three windows out side by side, WindowNext visits all
// of them and WindowChange goes back and forth; FileList shows every open
// document and switches to the one chosen, its information dialog names the
// document; WindowCloseAll asks once for each changed document; a second
// run lists the first run's files in FileLastList and reopens one at the
// line where its cursor stood; Windows ending writes the recent files.
// Each dialog is photographed (testtmp/e2e_windows).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "editor/resources/dlgids.h"
#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
const char kQuestion[] = "保存の確認";
const char kNo[] = "いいえ(N)";
const char kYes[] = "はい(Y)";
const char kFileListTitle[] = "現在編集している文書一覧";
const char kLastListTitle[] = "最近編集した文書一覧";
const char kInfoTitle[] = "文書の詳細情報";

enum {
  ID_FILE_SAVE = 1003,
  ID_FILE_LAST_LIST = 1017,
  ID_FILE_LIST = 1019,
  ID_WINDOW_TILE_YOKO = 2301,
  ID_WINDOW_CLOSE_ALL = 2305,
  ID_WINDOW_NEXT = 2309,
  ID_WINDOW_CHANGE = 2311,
  ID_WINDOW_TILE_YOKO2 = 2315,
  ID_WINDOW_NEW = 2327,
  ID_TEXT_COMPARE = 2119,
  ID_RECENT_FIRST = 7801,
};

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

std::string UnixDir(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  return std::string(bin ? bin : "/tmp") + "/testtmp/e2e_windows/" + name;
}

void Photo(const char *dir, const char *name) {
  E2eScreenshotPng((UnixDir(dir) + "/" + name + ".png").c_str());
}

// Files a.txt, b.txt, ... with `lines` numbered lines each; the list of
// their Windows paths for the command line.
std::string MakeFiles(const std::string &dir, const char *names, int lines) {
  std::string files;
  for (const char *n = names; *n; n++) {
    std::string text;
    for (int i = 1; i <= lines; i++) text += std::string(1, *n) + std::to_string(i) + "\r\n";
    std::string path = dir + "/" + *n + ".txt";
    EXPECT_TRUE(E2eWriteFile(path, text));
    files += E2eArg(path) + " ";
  }
  return files;
}

// Starts the editor on the files and waits for its n document windows.
bool Start(E2eApp *app, const std::string &dir, const std::string &files, size_t n) {
  if (!E2eStart(app, Exe(), E2eArg("-P" + dir + "/BVW.INI") + " -K " + files, kFrame, 30000))
    return false;
  bool all = E2eWaitDocumentWindows(app->frame, n, 15000).size() == n;
  E2eSettle(*app);
  return all;
}

// Ends the editor through its close box: true when it ended cleanly.
bool Finish(E2eApp *app) {
  DWORD code = 99;
  return E2eClose(app, 30000, &code) && code == 0;
}

HWND Client(const E2eApp &app) { return E2eFindChild(app.frame, "MDIClient"); }
HWND ActiveChild(const E2eApp &app) {
  return (HWND)SendMessageA(Client(app), WM_MDIGETACTIVE, 0, 0);
}

HWND ChildTitled(const E2eApp &app, const std::string &title) {
  return E2eChildTitled(app.frame, title);
}

void Command(const E2eApp &app, int id) { PostMessageA(app.frame, WM_COMMAND, id, 0); }

// A command that changes the active window, and the wait for it.
HWND ActiveAfter(const E2eApp &app, int id, HWND before) {
  Command(app, id);
  HWND now = before;
  for (int i = 0; i < 100 && (now = ActiveChild(app)) == before; i++) Sleep(100);
  E2eSettle(app);
  return now;
}

// A button of a dialog pressed by its id, as a click would.
void Press(HWND d, int id) {
  PostMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(d, id));
}

bool Closed(HWND d) {
  for (int i = 0; i < 100 && IsWindow(d) && IsWindowVisible(d); i++) Sleep(100);
  return !(IsWindow(d) && IsWindowVisible(d));
}

std::string ItemText(HWND d, int id) {
  char text[1024] = "";
  GetDlgItemTextA(d, id, text, sizeof text);
  return text;
}

// The list control's lines, as its Copy all (Ctrl+C) puts them on the
// clipboard.
std::vector<std::string> ListLines(HWND list) {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  PostMessageA(list, WM_CHAR, 3, 0);
  std::string text;
  for (int i = 0; i < 100 && text.empty(); i++, Sleep(100)) {
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(nullptr)) continue;
    HANDLE h = GetClipboardData(CF_TEXT);
    const char *p = h ? (const char *)GlobalLock(h) : nullptr;
    if (p) text = p;
    if (h) GlobalUnlock(h);
    CloseClipboard();
  }
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

int LineWith(const std::vector<std::string> &lines, const std::string &part) {
  for (size_t i = 0; i < lines.size(); i++)
    if (lines[i].find(part) != std::string::npos) return (int)i;
  return -1;
}

// Types a file's first letter into a list: the type-ahead makes that
// file's line current; the wait until it is.
bool ChooseByTyping(const E2eApp &app, HWND list, char letter, int line) {
  PostMessageA(list, WM_CHAR, (WPARAM)(unsigned char)letter, 0);
  for (int i = 0; i < 100; i++, Sleep(100))
    if ((int)SendMessageA(list, LB_GETCURSEL, 0, 0) == line) {
      E2eSettle(app);
      return true;
    }
  return false;
}

// Three windows, tiled side by side: one row, no overlap, the client's
// width shared.  WindowNext visits every window and comes back; WindowChange
// twice returns to the window it started from; WindowTileYoko2 puts the
// active window and the one behind it side by side.
TEST(WindowCommands, TileSideBySideAndCycle) {
  std::string dir = E2eTestDir("e2e_windows", "tile");
  std::string files = MakeFiles(dir, "abc", 3);
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Start(&app, dir, files, 3));
  std::vector<HWND> docs = E2eDocumentWindows(app.frame);

  Command(app, ID_WINDOW_TILE_YOKO);
  RECT client;
  GetClientRect(Client(app), &client);
  std::vector<RECT> rects;
  for (int i = 0; i < 100; i++, Sleep(100)) {
    rects.clear();
    for (HWND w : docs) {
      RECT r;
      GetWindowRect(w, &r);
      MapWindowPoints(nullptr, Client(app), (POINT *)&r, 2);
      rects.push_back(r);
    }
    std::sort(rects.begin(), rects.end(), [](const RECT &a, const RECT &b) { return a.left < b.left; });
    if (rects[0].top == rects[2].top && rects[1].top == rects[2].top &&
        rects[0].right <= rects[1].left)
      break;
  }
  E2eSettle(app);
  Photo("tile", "tiled");
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(rects[0].top, rects[i].top) << "one row, window " << i;
    EXPECT_EQ(rects[0].bottom, rects[i].bottom) << "window " << i;
    if (i) EXPECT_LE(rects[i - 1].right, rects[i].left) << "no overlap, window " << i;
    int width = rects[i].right - rects[i].left;
    EXPECT_NEAR(client.right / 3, width, 3) << "a third of the width, window " << i;
  }
  EXPECT_NEAR(client.right, rects[2].right, 3) << "the row fills the client";

  HWND start = ActiveChild(app);
  std::set<HWND> seen{start};
  HWND w = start;
  for (int step = 0; step < 2; step++) {
    w = ActiveAfter(app, ID_WINDOW_NEXT, w);
    seen.insert(w);
  }
  EXPECT_EQ(3u, seen.size()) << "WindowNext visits every window";
  EXPECT_EQ(start, ActiveAfter(app, ID_WINDOW_NEXT, w)) << "and comes back";

  HWND other = ActiveAfter(app, ID_WINDOW_CHANGE, start);
  EXPECT_NE(start, other);
  EXPECT_EQ(start, ActiveAfter(app, ID_WINDOW_CHANGE, other)) << "WindowChange twice goes back";

  Command(app, ID_WINDOW_TILE_YOKO2);
  RECT a = {}, b = {};
  for (int i = 0; i < 100; i++, Sleep(100)) {
    GetWindowRect(start, &a);
    GetWindowRect(other, &b);
    if (a.right - a.left > client.right / 3 + 10 && b.right - b.left > client.right / 3 + 10) break;
  }
  MapWindowPoints(nullptr, Client(app), (POINT *)&a, 2);
  MapWindowPoints(nullptr, Client(app), (POINT *)&b, 2);
  EXPECT_NEAR(client.right / 2, a.right - a.left, 12) << "the active window takes the left half";
  EXPECT_NEAR(client.right / 2, b.left, 12) << "the one behind it the right half";
  EXPECT_LT(a.left, b.left);
  EXPECT_TRUE(Finish(&app));
}

// WindowNew opens a second view; FileList shows one line per view, the
// active one and the one behind it marked; the information of a chosen
// document names it; the chosen line becomes the active window.
TEST(DocumentLists, FileListSwitchesAndShowsInformation) {
  std::string dir = E2eTestDir("e2e_windows", "filelist");
  std::string files = MakeFiles(dir, "abc", 2);
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Start(&app, dir, files, 3));
  Command(app, ID_WINDOW_NEW);  // a second view of the active document
  ASSERT_EQ(4u, E2eWaitDocumentWindows(app.frame, 4, 15000).size());
  E2eSettle(app);
  HWND active = ActiveChild(app);
  std::string activeName = E2eDocTitle(active);  // "x.txt:2"
  activeName = activeName.substr(0, activeName.find(':'));

  Command(app, ID_FILE_LIST);
  HWND d = E2eWaitDialog(app.pi.dwProcessId, kFileListTitle, 10000);
  ASSERT_TRUE(d) << "no FileList dialog";
  E2eSettle(app);
  Photo("filelist", "filelist");
  HWND list = GetDlgItem(d, IDC_FILELIST_LIST);
  std::vector<std::string> lines = ListLines(list);
  ASSERT_EQ(4u, lines.size());
  for (const char *name : {"a.txt", "b.txt", "c.txt"}) EXPECT_GE(LineWith(lines, name), 0) << name;
  int activeLine = LineWith(lines, "◎");
  ASSERT_GE(activeLine, 0);
  EXPECT_NE(std::string::npos, lines[activeLine].find(activeName)) << lines[activeLine];
  EXPECT_EQ('*', lines[activeLine][2]) << "the second view: " << lines[activeLine];
  EXPECT_GE(LineWith(lines, "○"), 0) << "the window behind it";
  EXPECT_EQ(activeLine, (int)SendMessageA(list, LB_GETCURSEL, 0, 0)) << "the active one is chosen";

  std::string target = activeName == "a.txt" ? "b.txt" : "a.txt";
  ASSERT_TRUE(ChooseByTyping(app, list, target[0], LineWith(lines, target)));
  Press(d, IDC_FILELIST_INFO);
  HWND info = E2eWaitDialog(app.pi.dwProcessId, kInfoTitle, 10000);
  ASSERT_TRUE(info) << "no information dialog";
  E2eSettle(app);
  Photo("filelist", "information");
  EXPECT_NE(std::string::npos, ItemText(info, IDC_INFO_PATH).find(target)) << ItemText(info, IDC_INFO_PATH);
  std::string facts = ItemText(info, IDC_INFO_TEXT);
  EXPECT_NE(std::string::npos, facts.find("現在のサイズ")) << facts;
  EXPECT_NE(std::string::npos, facts.find("シフトJIS")) << facts;
  Press(info, IDOK);
  ASSERT_TRUE(Closed(info));

  Press(d, IDOK);
  ASSERT_TRUE(Closed(d));
  HWND now = active;
  for (int i = 0; i < 100 && (now = ActiveChild(app)) == active; i++) Sleep(100);
  EXPECT_EQ(target, E2eDocTitle(now)) << "the chosen document is active";
  EXPECT_TRUE(Finish(&app));
}

// WindowCloseAll with two changed documents and one unchanged: two
// questions; Yes saves the first asked, No leaves the other's file; every
// window goes.
TEST(WindowCommands, CloseAllAsksForEachChangedDocument) {
  std::string dir = E2eTestDir("e2e_windows", "closeall");
  std::string files = MakeFiles(dir, "abc", 1);
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Start(&app, dir, files, 3));
  for (const char *name : {"a.txt", "b.txt"}) {
    HWND w = ChildTitled(app, name);
    ASSERT_TRUE(w) << name;
    SendMessageA(Client(app), WM_MDIACTIVATE, (WPARAM)w, 0);
    E2ePostChars(w, "Z");
    E2eSettle(app);
  }
  Command(app, ID_WINDOW_CLOSE_ALL);
  int asked = 0;
  for (const char *button : {kYes, kNo}) {
    HWND q = E2eWaitDialog(app.pi.dwProcessId, kQuestion, 10000);
    ASSERT_TRUE(q) << "question " << asked + 1;
    if (!asked) Photo("closeall", "question");
    ASSERT_TRUE(E2eClickButton(q, button));
    ASSERT_TRUE(Closed(q));
    asked++;
  }
  EXPECT_EQ(0u, E2eWaitDocumentWindows(app.frame, 0, 10000).size()) << "every window goes";
  EXPECT_FALSE(E2eWaitDialog(app.pi.dwProcessId, kQuestion, 1000)) << "no third question";
  std::string a = E2eReadFile(dir + "/a.txt"), b = E2eReadFile(dir + "/b.txt");
  EXPECT_EQ(1, (a == "Za1\r\n") + (b == "Zb1\r\n")) << "one saved: " << a << " / " << b;
  EXPECT_EQ(1, (a == "a1\r\n") + (b == "b1\r\n")) << "one left: " << a << " / " << b;
  EXPECT_EQ("c1\r\n", E2eReadFile(dir + "/c.txt"));
  EXPECT_TRUE(Finish(&app));
}

// The recent files between runs: the first run leaves b.txt's cursor on
// line 12; the second run, started without files, lists both files in
// FileLastList, and b.txt chosen there opens with its cursor on line 12 (a
// letter typed lands there in the saved file); the recent-file menu opens
// the other; a marked line goes from the list on Delete.
TEST(DocumentLists, SecondRunReopensARecentFileAtItsLine) {
  // The second run opens nothing by itself: the list is the road.
  std::string dir = E2eTestDir("e2e_windows", "lastedit", "[Mode]\r\nLoadLastFile=2\r\n");
  std::string files = MakeFiles(dir, "ab", 20);
  {
    E2eApp app;
    E2eAppGuard guard{&app};
    ASSERT_TRUE(Start(&app, dir, files, 2));
    HWND b = ChildTitled(app, "b.txt");
    ASSERT_TRUE(b);
    SendMessageA(Client(app), WM_MDIACTIVATE, (WPARAM)b, 0);
    E2eSettle(app);
    for (int i = 0; i < 11; i++) E2ePostKey(b, VK_DOWN);
    ASSERT_TRUE(Finish(&app));  // the keys are taken before the close
  }
  std::string profile = E2eReadFile(dir + "/BVW.INI");
  EXPECT_NE(std::string::npos, profile.find("[LastEdit]")) << profile;
  EXPECT_NE(std::string::npos, profile.find("b.txt\" ")) << profile;

  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Start(&app, dir, "", 0));
  Command(app, ID_FILE_LAST_LIST);
  HWND d = E2eWaitDialog(app.pi.dwProcessId, kLastListTitle, 10000);
  ASSERT_TRUE(d) << "no FileLastList dialog";
  E2eSettle(app);
  Photo("lastedit", "lastlist");
  HWND list = GetDlgItem(d, IDC_LASTLIST_LIST);
  std::vector<std::string> lines = ListLines(list);
  int a = LineWith(lines, "a.txt"), bLine = LineWith(lines, "b.txt");
  EXPECT_GE(a, 0) << "a.txt listed";
  ASSERT_GE(bLine, 0) << "b.txt listed";
  ASSERT_TRUE(ChooseByTyping(app, list, 'b', bLine));
  // The preview shows the chosen file; closing it goes back to the list.
  Press(d, IDC_LASTLIST_PREVIEW);
  HWND preview = E2eWaitDialog(app.pi.dwProcessId, "ファイルプレビュー", 10000);
  ASSERT_TRUE(preview) << "no preview";
  char shown[600] = "";
  GetDlgItemTextA(preview, IDC_PREVIEW_PATH, shown, sizeof shown);
  EXPECT_NE(nullptr, std::strstr(shown, "b.txt")) << shown;
  Press(preview, IDCANCEL);
  ASSERT_TRUE(Closed(preview));
  Press(d, IDOK);
  ASSERT_TRUE(Closed(d));
  HWND b = nullptr;
  for (int i = 0; i < 100 && !(b = ChildTitled(app, "b.txt")); i++) Sleep(100);
  ASSERT_TRUE(b) << "b.txt opens";
  E2eSettle(app);
  E2ePostChars(b, "Q");
  E2eSettle(app);
  Command(app, ID_FILE_SAVE);
  std::string text;
  for (int i = 0; i < 100 && (text = E2eReadFile(dir + "/b.txt")).find('Q') == std::string::npos; i++)
    Sleep(100);
  EXPECT_NE(std::string::npos, text.find("b11\r\nQb12\r\nb13")) << text;
  Command(app, ID_RECENT_FIRST + 1);  // the recent-file menu's second item: a.txt
  EXPECT_EQ(2u, E2eWaitDocumentWindows(app.frame, 2, 15000).size());
  EXPECT_TRUE(ChildTitled(app, "a.txt")) << "the recent-file menu opens a.txt";

  // A marked line goes from the list on Delete, after a question.
  Command(app, ID_FILE_LAST_LIST);
  d = E2eWaitDialog(app.pi.dwProcessId, kLastListTitle, 10000);
  ASSERT_TRUE(d) << "no FileLastList dialog";
  E2eSettle(app);
  list = GetDlgItem(d, IDC_LASTLIST_LIST);
  lines = ListLines(list);
  ASSERT_EQ(2u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("編集中")) << lines[0];
  ASSERT_TRUE(ChooseByTyping(app, list, 'a', LineWith(lines, "a.txt")));
  PostMessageA(list, WM_KEYDOWN, VK_SPACE, 0);  // marks it
  E2eSettle(app);
  PostMessageA(list, WM_KEYDOWN, VK_DELETE, 0);
  HWND q = E2eWaitDialog(app.pi.dwProcessId, "項目の削除", 10000);
  ASSERT_TRUE(q) << "no question";
  E2eSettle(app);
  Photo("lastedit", "delete");
  ASSERT_TRUE(E2eClickButton(q, kYes));
  ASSERT_TRUE(Closed(q));
  lines = ListLines(list);
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("b.txt")) << lines[0];
  Press(d, IDCANCEL);
  ASSERT_TRUE(Closed(d));
  EXPECT_TRUE(Finish(&app));
}

// TextCompare compares the active document with the window activated
// before it: the cursor stops where the texts differ.
TEST(WindowCommands, TextCompareTakesThePreviousWindow) {
  std::string dir = E2eTestDir("e2e_windows", "compare");
  ASSERT_TRUE(E2eWriteFile(dir + "/a.txt", "one\r\ntwo\r\nthree\r\nfour\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/b.txt", "one\r\ntwo\r\nthrEE\r\nfour\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/c.txt", "c\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Start(&app, dir,
                    E2eArg(dir + "/a.txt") + " " + E2eArg(dir + "/b.txt") + " " +
                        E2eArg(dir + "/c.txt"),
                    3));
  for (const char *name : {"b.txt", "a.txt"}) {  // a last: b is the one before
    SendMessageA(Client(app), WM_MDIACTIVATE, (WPARAM)ChildTitled(app, name), 0);
    E2eSettle(app);
  }
  HWND a = ChildTitled(app, "a.txt");
  Command(app, ID_TEXT_COMPARE);
  E2eSettle(app);
  E2ePostChars(a, "#");
  E2eSettle(app);
  Command(app, ID_FILE_SAVE);
  std::string text;
  for (int i = 0; i < 100 && (text = E2eReadFile(dir + "/a.txt")).find('#') == std::string::npos; i++)
    Sleep(100);
  EXPECT_EQ("one\r\ntwo\r\nthr#ee\r\nfour\r\n", text) << "the cursor at the first difference";
  EXPECT_TRUE(Finish(&app));
}

// With the installed key definitions: Shift+Home is WindowNext, Home
// WindowChange, F2 opens FileList.
TEST(WindowCommands, DefaultKeysReachThem) {
  std::string dir = E2eTestDir("e2e_windows", "keys");
  std::string exe = Exe();
  std::string programDir = exe.substr(0, exe.find_last_of("/\\"));
  ASSERT_TRUE(CopyFileA((programDir + "/BVW.INI").c_str(), (dir + "/BVW.INI").c_str(), FALSE));
  std::string files = MakeFiles(dir, "abc", 1);
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, exe, E2eArg("-P" + dir + "/BVW.INI") + " " + files, kFrame, 30000));
  ASSERT_EQ(3u, E2eWaitDocumentWindows(app.frame, 3, 15000).size());
  SetForegroundWindow(app.frame);
  E2eSettle(app);
  HWND start = ActiveChild(app);
  ASSERT_TRUE(E2eXKeys("shift+Home"));
  HWND next = start;
  for (int i = 0; i < 100 && (next = ActiveChild(app)) == start; i++) Sleep(100);
  EXPECT_NE(start, next) << "Shift+Home: WindowNext";
  E2eSettle(app);
  ASSERT_TRUE(E2eXKeys("Home"));
  HWND back = next;
  for (int i = 0; i < 100 && (back = ActiveChild(app)) == next; i++) Sleep(100);
  EXPECT_EQ(start, back) << "Home: WindowChange, back to the window before";
  E2eSettle(app);
  ASSERT_TRUE(E2eXKeys("F2"));
  HWND d = E2eWaitDialog(app.pi.dwProcessId, kFileListTitle, 10000);
  EXPECT_TRUE(d) << "F2: FileList";
  if (d) {
    Press(d, IDCANCEL);
    EXPECT_TRUE(Closed(d));
  }
  EXPECT_TRUE(Finish(&app));
}

// The numbers of the profile's LastFile value for the file `name`.
std::vector<long> LastFileNumbers(const std::string &profile, const std::string &name) {
  size_t at = profile.find(name + "\" ");
  std::vector<long> out;
  if (at == std::string::npos) return out;
  std::istringstream in(profile.substr(at + name.size() + 1, profile.find('\n', at) - at));
  for (long v; in >> v;) out.push_back(v);
  return out;
}

// Windows ending: a WM_ENDSESSION nobody asked for destroys nothing; asked
// with WM_QUERYENDSESSION, the changed document's question answered No,
// WM_ENDSESSION writes the settings with the recent files (b.txt with its
// cursor line) and leaves the file as it was.
TEST(WindowCommands, SessionEndWritesTheRecentFiles) {
  std::string dir = E2eTestDir("e2e_windows", "session");
  std::string files = MakeFiles(dir, "ab", 5);
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Start(&app, dir, files, 2));
  HWND b = ChildTitled(app, "b.txt");
  ASSERT_TRUE(b);
  SendMessageA(Client(app), WM_MDIACTIVATE, (WPARAM)b, 0);
  E2eSettle(app);
  E2ePostKey(b, VK_DOWN);
  E2ePostKey(b, VK_DOWN);
  E2ePostChars(b, "W");
  E2eSettle(app);

  SendMessageA(app.frame, WM_ENDSESSION, TRUE, 0);  // not asked first
  E2eSettle(app);
  EXPECT_EQ(2u, E2eDocumentWindows(app.frame).size()) << "an unasked end destroys nothing";

  LRESULT mayEnd = -1;
  std::thread ask([&] {
    DWORD_PTR r = 0;
    if (SendMessageTimeoutA(app.frame, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 30000, &r))
      mayEnd = (LRESULT)r;
  });
  HWND q = E2eWaitDialog(app.pi.dwProcessId, kQuestion, 10000);
  EXPECT_TRUE(q) << "the changed document asks";
  if (q) EXPECT_TRUE(E2eClickButton(q, kNo));
  ask.join();
  EXPECT_EQ(1, mayEnd) << "No lets Windows end";
  EXPECT_FALSE(E2eWaitDialog(app.pi.dwProcessId, kQuestion, 1000)) << "one question";

  std::string before = E2eReadFile(dir + "/BVW.INI");
  SendMessageA(app.frame, WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(0u, E2eWaitDocumentWindows(app.frame, 0, 10000).size()) << "the windows go";
  std::string profile;
  for (int i = 0; i < 100 && (profile = E2eReadFile(dir + "/BVW.INI")) == before; i++) Sleep(100);
  std::vector<long> numbers = LastFileNumbers(profile, "b.txt");
  ASSERT_GE(numbers.size(), 7u) << profile;
  EXPECT_EQ(2, numbers[6]) << "b.txt's cursor line: " << profile;
  EXPECT_FALSE(LastFileNumbers(profile, "a.txt").empty()) << profile;
  EXPECT_EQ("b1\r\nb2\r\nb3\r\nb4\r\nb5\r\n", E2eReadFile(dir + "/b.txt")) << "No kept the file";
  E2eKill(&app);  // Windows would end the process now
}

}  // namespace
