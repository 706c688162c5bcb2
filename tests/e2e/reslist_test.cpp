// The resident list as a user meets it: docked at the left of the frame it
// lists the open documents, and a click on a line brings that document to
// the front (the active window's title); ModePrintToolList hides it (the MDI
// client takes its room) and shows it again; the directory list opens a
// file on a double click.  Screenshots: testtmp/e2e_reslist.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
const char kPanel[] = "BVWclassListP";
enum { IDM_PRINT_TOOL_LIST = 2715 };

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

void Photo(const std::string &dir, const char *name) {
  E2eScreenshotPng((dir.substr(2) + "/" + name + ".png").c_str());
}

std::string Title(HWND w) {
  char text[300] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

HWND ActiveDoc(HWND frame) {
  HWND client = E2eFindChild(frame, "MDIClient");
  return client ? (HWND)SendMessageA(client, WM_MDIGETACTIVE, 0, 0) : nullptr;
}

// Waits until the list box holds n lines.
bool WaitLines(HWND list, int n) {
  for (int i = 0; i < 150; i++) {
    if (SendMessageA(list, LB_GETCOUNT, 0, 0) == n) return true;
    Sleep(100);
  }
  return false;
}

// A click (or a double click) on line i of the list box.
void ClickLine(HWND list, int i, bool twice) {
  int h = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  int top = (int)SendMessageA(list, LB_GETTOPINDEX, 0, 0);
  LPARAM at = MAKELPARAM(8, (i - top) * h + h / 2);
  PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(list, WM_LBUTTONUP, 0, at);
  if (twice) {
    PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
  }
}

bool WaitActiveTitle(HWND frame, const std::string &name, std::string *seen) {
  for (int i = 0; i < 150; i++) {
    HWND a = ActiveDoc(frame);
    *seen = a ? Title(a) : "";
    if (seen->find(name) != std::string::npos) return true;
    Sleep(100);
  }
  return false;
}

RECT ClientOf(HWND w) {
  RECT r = {};
  GetWindowRect(w, &r);
  return r;
}

TEST(ResidentList, ListsTheOpenDocumentsAndAClickSwitchesToTheClickedOne) {
  std::string dir = E2eTestDir("e2e_reslist", "documents",
                               "[Mode]\r\nAlwaysWinPrint=TRUE\r\nAlwaysWin=1\r\nAlwaysWinPos=101\r\n"
                               "AlwaysWinxDot=160\r\n");
  ASSERT_TRUE(E2eWriteFile(dir + "/first.txt", "the first document\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/second.txt", "the second document\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg(dir + "/first.txt") + " " +
                           E2eArg(dir + "/second.txt"),
                       kFrame, 30000));
  ASSERT_EQ(2u, E2eWaitDocumentWindows(app.frame, 2, 15000).size());
  HWND panel = E2eFindChild(app.frame, kPanel);
  ASSERT_NE(nullptr, panel);
  HWND list = E2eFindChild(panel, "ListBox");
  ASSERT_NE(nullptr, list);
  ASSERT_TRUE(WaitLines(list, 2)) << SendMessageA(list, LB_GETCOUNT, 0, 0);
  E2eSettle(app);
  // Slot order: first.txt, then second.txt (the names' lengths cross the
  // process boundary, their texts do not).
  EXPECT_EQ((LRESULT)std::string("first.txt").size(), SendMessageA(list, LB_GETTEXTLEN, 0, 0));
  EXPECT_EQ((LRESULT)std::string("second.txt").size(), SendMessageA(list, LB_GETTEXTLEN, 1, 0));
  std::string seen;
  ASSERT_TRUE(WaitActiveTitle(app.frame, "second.txt", &seen)) << seen;
  EXPECT_EQ(1, SendMessageA(list, LB_GETCURSEL, 0, 0));  // the active window's line

  // The panel is at the left, the MDI client beside it.
  RECT p = ClientOf(panel), c = ClientOf(E2eFindChild(app.frame, "MDIClient"));
  EXPECT_EQ(160, p.right - p.left);
  EXPECT_LE(p.right, c.left);
  Photo(dir, "documents");

  ClickLine(list, 0, false);
  EXPECT_TRUE(WaitActiveTitle(app.frame, "first.txt", &seen)) << seen;
  ClickLine(list, 1, false);
  EXPECT_TRUE(WaitActiveTitle(app.frame, "second.txt", &seen)) << seen;
}

TEST(ResidentList, PrintToolListHidesAndShowsThePanel) {
  std::string dir = E2eTestDir("e2e_reslist", "toggle",
                               "[Mode]\r\nAlwaysWinPrint=TRUE\r\nAlwaysWin=1\r\nAlwaysWinxDot=150\r\n");
  ASSERT_TRUE(E2eWriteFile(dir + "/one.txt", "one\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg(dir + "/one.txt"), kFrame,
                       30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  HWND panel = E2eFindChild(app.frame, kPanel);
  ASSERT_NE(nullptr, panel);
  HWND client = E2eFindChild(app.frame, "MDIClient");
  E2eSettle(app);
  ASSERT_TRUE(IsWindowVisible(panel));
  RECT frame;
  GetClientRect(app.frame, &frame);
  Photo(dir, "shown");
  int shownWidth = ClientOf(client).right - ClientOf(client).left;

  PostMessageA(app.frame, WM_COMMAND, IDM_PRINT_TOOL_LIST, 0);
  for (int i = 0; i < 150 && IsWindowVisible(panel); i++) Sleep(100);
  EXPECT_FALSE(IsWindowVisible(panel));
  E2eSettle(app);
  EXPECT_EQ(frame.right, ClientOf(client).right - ClientOf(client).left);  // the client has it all
  Photo(dir, "hidden");

  PostMessageA(app.frame, WM_COMMAND, IDM_PRINT_TOOL_LIST, 0);
  for (int i = 0; i < 150 && !IsWindowVisible(panel); i++) Sleep(100);
  EXPECT_TRUE(IsWindowVisible(panel));
  E2eSettle(app);
  EXPECT_EQ(shownWidth, ClientOf(client).right - ClientOf(client).left);
  HWND list = E2eFindChild(panel, "ListBox");
  EXPECT_TRUE(WaitLines(list, 1));  // refreshed when shown again
}

TEST(ResidentList, DirectoryListOpensAFileOnADoubleClick) {
  std::string dir = E2eTestDir("e2e_reslist", "files",
                               "[Mode]\r\nAlwaysWinPrint=TRUE\r\nAlwaysWin=4\r\nAlwaysWinxDot=260\r\n"
                               "AutoPreView=FALSE\r\n");
  std::string docs = dir + "/docs";
  CreateDirectoryA(docs.c_str(), nullptr);
  ASSERT_TRUE(E2eWriteFile(docs + "/apple.txt", "apple\r\n"));
  ASSERT_TRUE(E2eWriteFile(docs + "/banana.txt", "banana\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-O" + docs),
                       kFrame, 30000));
  HWND panel = E2eFindChild(app.frame, kPanel);
  ASSERT_NE(nullptr, panel);
  HWND list = E2eFindChild(panel, "ListBox");
  ASSERT_NE(nullptr, list);
  // Line 0 the directory, then the two files by name, then ".." and the root
  // and the drives.
  for (int i = 0; i < 150 && SendMessageA(list, LB_GETCOUNT, 0, 0) < 3; i++) Sleep(100);
  ASSERT_GE(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
  E2eSettle(app);
  Photo(dir, "files");
  std::vector<HWND> before = E2eDocumentWindows(app.frame);
  ClickLine(list, 2, true);  // banana.txt
  std::string seen;
  EXPECT_TRUE(WaitActiveTitle(app.frame, "banana.txt", &seen)) << seen;
  EXPECT_EQ(before.size() + 1, E2eDocumentWindows(app.frame).size());
}

// The preview's delete button with the question switched off moves the
// file to the recycle bin: it leaves the folder, no failure is reported, and
// the list loses its line.
TEST(ResidentList, PreviewDeletesIntoTheRecycleBinWithoutAQuestionWhenAskedNot) {
  std::string dir = E2eTestDir("e2e_reslist", "recycle",
                               "[Mode]\r\nAlwaysWinPrint=TRUE\r\nAlwaysWin=4\r\nAlwaysWinxDot=260\r\n"
                               "AutoPreView=TRUE\r\nQueryDelPreView=FALSE\r\n");
  std::string docs = dir + "/docs";
  CreateDirectoryA(docs.c_str(), nullptr);
  std::string gone = docs + "/gone.txt";
  ASSERT_TRUE(E2eWriteFile(gone, "to the recycle bin\r\n"));
  ASSERT_TRUE(E2eWriteFile(docs + "/kept.txt", "kept\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-O" + docs),
                       kFrame, 30000));
  HWND panel = E2eFindChild(app.frame, kPanel);
  ASSERT_NE(nullptr, panel);
  HWND list = E2eFindChild(panel, "ListBox");
  for (int i = 0; i < 150 && SendMessageA(list, LB_GETCOUNT, 0, 0) < 3; i++) Sleep(100);
  LRESULT lines = SendMessageA(list, LB_GETCOUNT, 0, 0);
  ASSERT_GE(lines, 3);
  E2eSettle(app);
  ClickLine(list, 1, false);  // gone.txt: previewed
  HWND preview = E2eWaitWindow(app.pi.dwProcessId, "#32770", 20000);
  ASSERT_NE(nullptr, preview);
  for (int i = 0; i < 150 && !IsWindowVisible(preview); i++) Sleep(100);
  EXPECT_NE(std::string::npos, Title(GetDlgItem(preview, 27700)).find("gone.txt"));
  E2eSettle(app);
  Photo(dir, "preview");
  PostMessageA(preview, WM_COMMAND, MAKEWPARAM(27702, BN_CLICKED), (LPARAM)GetDlgItem(preview, 27702));
  for (int i = 0; i < 150 && GetFileAttributesA(gone.c_str()) != INVALID_FILE_ATTRIBUTES; i++)
    Sleep(100);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(gone.c_str()));
  EXPECT_EQ(nullptr, E2eWaitDialog(app.pi.dwProcessId, "ファイルの削除", 1000));
  EXPECT_TRUE(WaitLines(list, (int)lines - 1));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((docs + "/kept.txt").c_str()));
}

// The lines of the list box as the editor holds them (cross-process the
// list box hands its text over in UTF-16).
std::vector<std::wstring> Lines(HWND list) {
  std::vector<std::wstring> out;
  int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    wchar_t text[400] = L"";
    if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 300) SendMessageW(list, LB_GETTEXT, i, (LPARAM)text);
    out.push_back(text);
  }
  return out;
}

int LineOf(HWND list, const wchar_t *name) {
  std::vector<std::wstring> lines = Lines(list);
  for (size_t i = 0; i < lines.size(); i++)
    if (lines[i].find(name) != std::wstring::npos) return (int)i;
  return -1;
}

bool WaitNoLine(HWND list, const wchar_t *name) {
  for (int i = 0; i < 150 && LineOf(list, name) >= 0; i++) Sleep(100);
  return LineOf(list, name) < 0;
}

// Answers the recent list's question with Yes.
bool AnswerYes(const E2eApp &app) {
  HWND ask = E2eWaitDialog(app.pi.dwProcessId, "項目の削除", 20000);
  if (!ask) return false;
  PostMessageA(ask, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), (LPARAM)GetDlgItem(ask, IDYES));
  for (int i = 0; i < 150 && IsWindow(ask); i++) Sleep(100);
  return !IsWindow(ask);
}

// Delete in the recent files list takes the selected entry off the list
// (the file stays) after a Yes, and Ctrl+Shift+Delete every entry whose file
// is gone ("*" lines); the files that exist stay listed.
TEST(ResidentList, DeleteTakesRecentEntriesOffTheList) {
  std::string dir = E2eTestDir("e2e_reslist", "recent",
                               "[Mode]\r\nAlwaysWinPrint=TRUE\r\nAlwaysWin=2\r\nAlwaysWinxDot=300\r\n"
                               "AutoPreView=FALSE\r\nFileClose=TRUE\r\n");
  for (const char *name : {"alpha.txt", "bb.txt", "gone.txt"})
    ASSERT_TRUE(E2eWriteFile(dir + "/" + name, std::string(name) + "\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg(dir + "/alpha.txt") + " " +
                           E2eArg(dir + "/bb.txt") + " " + E2eArg(dir + "/gone.txt"),
                       kFrame, 30000));
  std::vector<HWND> windows = E2eWaitDocumentWindows(app.frame, 3, 15000);
  ASSERT_EQ(3u, windows.size());
  HWND panel = E2eFindChild(app.frame, kPanel);
  ASSERT_NE(nullptr, panel);
  HWND list = E2eFindChild(panel, "ListBox");
  // bb.txt and gone.txt closed, gone.txt deleted: the list marks it missing.
  ASSERT_TRUE(DeleteFileA((dir + "/gone.txt").c_str()));
  for (HWND w : windows)
    if (Title(w).find("alpha") == std::string::npos) PostMessageA(w, WM_CLOSE, 0, 0);
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  for (int i = 0; i < 150 && !(LineOf(list, L"*gone.txt") >= 0 && LineOf(list, L"bb.txt") >= 0); i++) Sleep(100);
  ASSERT_GE(LineOf(list, L"*gone.txt"), 0) << Lines(list).size();
  ASSERT_GE(LineOf(list, L"bb.txt"), 0);
  E2eSettle(app);
  Photo(dir, "recent");

  int bb = LineOf(list, L"bb.txt");
  SendMessageA(list, LB_SETCURSEL, (WPARAM)bb, 0);
  E2ePostKey(list, VK_DELETE);
  ASSERT_TRUE(AnswerYes(app));
  EXPECT_TRUE(WaitNoLine(list, L"bb.txt"));
  EXPECT_GE(LineOf(list, L"alpha.txt"), 0);
  EXPECT_GE(LineOf(list, L"*gone.txt"), 0);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((dir + "/bb.txt").c_str()));
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), bb < (int)Lines(list).size() ? bb : (int)Lines(list).size() - 1);

  // Ctrl+Shift+Delete with the real keyboard, the list focused by a click.
  SetForegroundWindow(app.frame);
  E2eSettle(app);
  ClickLine(list, LineOf(list, L"alpha.txt"), false);
  E2eSettle(app);
  ASSERT_TRUE(E2eXKeys("ctrl+shift+Delete"));
  ASSERT_TRUE(AnswerYes(app));
  EXPECT_TRUE(WaitNoLine(list, L"gone.txt"));
  EXPECT_GE(LineOf(list, L"alpha.txt"), 0);
  Photo(dir, "recent-deleted");
}

// Ctrl+Down and Ctrl+Up in the outline list scroll its document by a line
// and back, the list keeping the focus.
TEST(ResidentList, CtrlUpDownBesideAnOutlineListScrollTheDocument) {
  std::string dir = E2eTestDir("e2e_reslist", "outline",
                               "[Mode]\r\nAlwaysWinPrint=TRUE\r\nAlwaysWin=3\r\nAlwaysWinxDot=200\r\n");
  std::string source;
  for (int i = 1; i <= 3; i++)
    source += "int f" + std::to_string(i) + "(void)\r\n{\r\n  return " + std::to_string(i) + ";\r\n}\r\n";
  for (int i = 0; i < 80; i++) source += "/* line " + std::to_string(i) + " */\r\n";
  ASSERT_TRUE(E2eWriteFile(dir + "/f.c", source));
  ASSERT_TRUE(E2eWriteFile(dir + "/C.INI", "[MODE1]\r\nFile=*.c\r\nLanguage=1\r\n"));
  // @ListAutoClose sends the next list to the panel: F11 (ListFunction in
  // the default key file) once the start is over.
  ASSERT_TRUE(E2eWriteFile(dir + "/run.mac", "proc main\r\n  w = @OpenFile(\"" + dir +
                                                 "/f.c\")\r\n  @ListAutoClose = 1\r\nendproc\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-F" + dir + "/C.INI") + " " +
                           E2eArg("-M" + dir + "/run.mac"),
                       kFrame, 30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  HWND panel = E2eFindChild(app.frame, kPanel);
  ASSERT_NE(nullptr, panel);
  HWND list = E2eFindChild(panel, "ListBox");
  HWND doc = ActiveDoc(app.frame);
  E2eSettle(app);
  E2ePostKey(doc, VK_F11);
  ASSERT_TRUE(WaitLines(list, 4)) << SendMessageA(list, LB_GETCOUNT, 0, 0);  // the heading, f1..f3
  E2eSettle(app);
  Photo(dir, "outline");
  SetForegroundWindow(app.frame);
  E2eSettle(app);
  ClickLine(list, 0, false);  // the heading: focus, no jump
  E2eSettle(app);
  RECT r;
  GetClientRect(doc, &r);
  auto top = [&] { return E2eCaptureRows(doc, 0, r.bottom / 2); };
  std::vector<unsigned char> before = top();
  ASSERT_TRUE(E2eXKeys("ctrl+Down"));
  bool moved = false;
  for (int i = 0; i < 150 && !moved; i++) {
    Sleep(100);
    moved = top() != before;
  }
  EXPECT_TRUE(moved);
  Photo(dir, "scrolled");
  ASSERT_TRUE(E2eXKeys("ctrl+Up"));
  bool back = false;
  for (int i = 0; i < 150 && !back; i++) {
    Sleep(100);
    back = top() == before;
  }
  EXPECT_TRUE(back);
}

}  // namespace
