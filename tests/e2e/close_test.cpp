// bvw32.exe closing and ending end to end, driven as a user drives it: the
// save question when a changed document window closes (Ctrl+F4, FileClose)
// and when the frame closes (Alt+F4, FileBVEnd, Windows ending), each answer
// doing what it says on disk; FileSaveQuit and FileAllSaveEnd; undo and redo
// showing on screen what they did to the text; the cursor placed by the
// lines of the command line and of a hand-over; the scroll thumb dragged.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
const char kQuestion[] = "保存の確認";
const char kYes[] = "はい(Y)";
const char kNo[] = "いいえ(N)";
const char kCancel[] = "キャンセル";

enum {
  ID_FILE_BVEND = 1007,
  ID_FILE_SAVEQUIT = 1009,
  ID_FILE_CLOSE = 1011,
  ID_FILE_ALLSAVEEND = 1021,
};

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

std::string TestDir(const char *name, const std::string &profile = "") {
  return E2eTestDir("e2e_close", name, profile);
}

std::string Args(const std::string &dir, const std::string &files) {
  return E2eArg("-P" + dir + "/BVW.INI") + " -K " + files;
}

// Starts the editor on the files and waits for n document windows; they
// come back (fewer when the start failed).
// Where the text rows begin, below the status line and ruler: the caret's top
// while the cursor is on the first line (set by the first TopRows of a test,
// taken when the cursor is there; StartOn forgets it).
int TextTop = -1;

std::vector<HWND> StartOn(E2eApp *app, const std::string &dir, const std::string &files, size_t n) {
  TextTop = -1;
  if (!E2eStart(app, Exe(), Args(dir, files), kFrame, 30000)) return {};
  std::vector<HWND> docs = E2eWaitDocumentWindows(app->frame, n, 15000);
  E2eSettle(*app);
  return docs;
}

// Ends the editor through its close box: 0 when it ended cleanly.
DWORD Finish(E2eApp *app) {
  DWORD code = 99;
  return E2eClose(app, 30000, &code) ? code : 98;
}

std::string Title(HWND w) {
  char text[300] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

HWND ActiveChild(HWND frame) {
  return (HWND)SendMessageA(E2eFindChild(frame, "MDIClient"), WM_MDIGETACTIVE, 0, 0);
}

HWND ChildTitled(HWND frame, const std::string &title) { return E2eChildTitled(frame, title); }

void Activate(const E2eApp &app, HWND w) {
  SendMessageA(E2eFindChild(app.frame, "MDIClient"), WM_MDIACTIVATE, (WPARAM)w, 0);
  E2eSettle(app);
}

// A menu item or tool-bar button: WM_COMMAND with the command's id.
void Command(const E2eApp &app, int id) {
  PostMessageA(app.frame, WM_COMMAND, id, 0);
}

// Real keys need the frame in front.
void XKeys(const E2eApp &app, const char *keys) {
  SetForegroundWindow(app.frame);
  E2eSettle(app);
  ASSERT_TRUE(E2eXKeys(keys));
  E2eSettle(app);
}

// Waits for the file to read `want`; its last contents.
std::string WaitContents(const std::string &path, const std::string &want) {
  std::string text;
  for (int i = 0; i < 50 && (text = E2eReadFile(path)) != want; i++) Sleep(200);
  return text;
}

// The save question shows; it is answered by a click on `button`.
void Answer(const E2eApp &app, const char *button) {
  HWND q = E2eWaitDialog(app.pi.dwProcessId, kQuestion, 10000);
  ASSERT_TRUE(q) << "no save question";
  ASSERT_TRUE(E2eClickButton(q, button)) << button;
  for (int i = 0; i < 50 && IsWindow(q) && IsWindowVisible(q); i++) Sleep(100);
  ASSERT_FALSE(IsWindow(q) && IsWindowVisible(q)) << "the question stays after " << button;
  E2eSettle(app);
}

bool Running(const E2eApp &app) { return WaitForSingleObject(app.pi.hProcess, 0) == WAIT_TIMEOUT; }

bool Ended(const E2eApp &app, DWORD ms) {
  return WaitForSingleObject(app.pi.hProcess, ms) == WAIT_OBJECT_0;
}

// Closing one window: Ctrl+F4 asks, Cancel keeps the window and the file,
// Yes saves and closes; FileClose asks too, No closes and leaves the file;
// FileSaveQuit saves and closes without asking; an unchanged window closes
// without a question.
TEST(Closing, DocumentWindowAsks) {
  std::string dir = TestDir("window");
  for (const char *f : {"a", "b", "c", "d"})
    ASSERT_TRUE(E2eWriteFile(dir + "/" + f + ".txt", std::string(f) + "\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  std::string files;
  for (const char *f : {"a", "b", "c", "d"}) files += E2eArg(dir + "/" + f + ".txt") + " ";
  ASSERT_EQ(4u, StartOn(&app, dir, files, 4).size());

  HWND c = ChildTitled(app.frame, "c.txt");
  ASSERT_TRUE(c);
  Activate(app, c);
  E2ePostChars(c, "1");
  E2eSettle(app);
  XKeys(app, "ctrl+F4");
  E2eScreenshotPng((dir.substr(2) + "/question.png").c_str());  // for a look by eye
  Answer(app, kCancel);
  EXPECT_TRUE(IsWindow(c)) << "Cancel keeps the window";
  EXPECT_EQ("c\r\n", E2eReadFile(dir + "/c.txt"));
  XKeys(app, "ctrl+F4");
  Answer(app, kYes);
  EXPECT_EQ("1c\r\n", WaitContents(dir + "/c.txt", "1c\r\n")) << "Yes saves";
  EXPECT_EQ(3u, E2eWaitDocumentWindows(app.frame, 3, 10000).size()) << "and closes";

  HWND b = ChildTitled(app.frame, "b.txt");
  ASSERT_TRUE(b);
  Activate(app, b);
  E2ePostChars(b, "2");
  E2eSettle(app);
  Command(app, ID_FILE_CLOSE);
  Answer(app, kNo);
  EXPECT_EQ(2u, E2eWaitDocumentWindows(app.frame, 2, 10000).size()) << "No closes";
  EXPECT_EQ("b\r\n", E2eReadFile(dir + "/b.txt")) << "and leaves the file";

  HWND a = ChildTitled(app.frame, "a.txt");
  ASSERT_TRUE(a);
  Activate(app, a);
  E2ePostChars(a, "3");
  E2eSettle(app);
  Command(app, ID_FILE_SAVEQUIT);
  EXPECT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 10000).size()) << "FileSaveQuit closes";
  EXPECT_EQ("3a\r\n", WaitContents(dir + "/a.txt", "3a\r\n"));
  EXPECT_FALSE(E2eWaitDialog(app.pi.dwProcessId, kQuestion, 500));

  Command(app, ID_FILE_CLOSE);  // d is unchanged: no question
  EXPECT_EQ(0u, E2eWaitDocumentWindows(app.frame, 0, 10000).size());
  EXPECT_FALSE(E2eWaitDialog(app.pi.dwProcessId, kQuestion, 500));
  EXPECT_EQ("ＢＶ32", Title(app.frame)) << "no document, no name in the title";
  EXPECT_TRUE(Running(app));
  EXPECT_EQ(0u, Finish(&app));
}

// Windows ending: WM_QUERYENDSESSION, the question answered with `button`;
// the frame's answer (-1 none).
LRESULT AskToEnd(const E2eApp &app, const char *button) {
  LRESULT mayEnd = -1;
  std::thread ask([&] {
    DWORD_PTR r = 0;
    if (SendMessageTimeoutA(app.frame, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 30000, &r))
      mayEnd = (LRESULT)r;
  });
  Answer(app, button);
  ask.join();
  return mayEnd;
}

// Closing the frame: Alt+F4 asks, Cancel keeps the editor and the text;
// Windows ending asks and No lets it go; FileBVEnd asks and Yes saves and
// ends the editor.
TEST(Closing, FrameAsks) {
  std::string dir = TestDir("frame");
  ASSERT_TRUE(E2eWriteFile(dir + "/a.txt", "a\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  std::vector<HWND> docs = StartOn(&app, dir, E2eArg(dir + "/a.txt"), 1);
  ASSERT_EQ(1u, docs.size());
  E2ePostChars(docs[0], "x");
  E2eSettle(app);

  XKeys(app, "alt+F4");
  Answer(app, kCancel);
  EXPECT_TRUE(Running(app)) << "Cancel keeps the editor";
  EXPECT_TRUE(IsWindow(docs[0]));
  EXPECT_EQ("a\r\n", E2eReadFile(dir + "/a.txt"));

  // Windows asks whether it may end: the answer of the question.
  EXPECT_EQ(1, AskToEnd(app, kNo));
  EXPECT_TRUE(Running(app)) << "only WM_ENDSESSION ends it";
  EXPECT_EQ(0, AskToEnd(app, kCancel));

  Command(app, ID_FILE_BVEND);
  Answer(app, kYes);
  EXPECT_TRUE(Ended(app, 20000)) << "FileBVEnd ends the editor";
  EXPECT_EQ("xa\r\n", E2eReadFile(dir + "/a.txt"));
}

// A document without a name is saved through Save As: Ctrl+K S opens the
// dialog (cancelled: nothing is written, the window stays), and Yes to the
// save question opens it too; the chosen name is written and the window goes.
TEST(Closing, UntitledGoesToSaveAs) {
  std::string dir = TestDir("untitled", "[Mode]\r\nLoadLastFile=1\r\n");
  E2eApp app;
  E2eAppGuard guard{&app};
  std::vector<HWND> docs = StartOn(&app, dir, "", 1);
  ASSERT_EQ(1u, docs.size());
  EXPECT_EQ("(無題)", Title(docs[0]));
  E2ePostChars(docs[0], "text\x0bs");
  auto saveAs = [&] { return E2eWaitDialog(app.pi.dwProcessId, "名前を付けて保存", 20000); };
  HWND d = saveAs();
  ASSERT_TRUE(d) << "Ctrl+K S on a document without a name";
  PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 100 && IsWindow(d); i++) Sleep(100);
  E2eSettle(app);
  EXPECT_TRUE(IsWindow(docs[0])) << "the document stays open";

  XKeys(app, "ctrl+F4");
  Answer(app, kYes);
  d = saveAs();
  ASSERT_TRUE(d) << "Yes to the question";
  E2eScreenshotPng((dir.substr(2) + "/saveas.png").c_str());  // for a look by eye
  HWND field = GetDlgItem(d, 0x47c);  // the name field (cmb13, or edt1 in older dialogs)
  if (!field) field = GetDlgItem(d, 0x480);
  ASSERT_TRUE(field);
  std::string target = dir + "/named.txt";
  for (char &c : target)
    if (c == '/') c = '\\';
  SendMessageA(field, WM_SETTEXT, 0, (LPARAM)target.c_str());
  PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(d, IDOK));
  EXPECT_EQ("text", WaitContents(dir + "/named.txt", "text"));
  EXPECT_EQ(0u, E2eWaitDocumentWindows(app.frame, 0, 10000).size());
  EXPECT_EQ(0u, Finish(&app));
}

// FileAllSaveEnd saves every changed document and ends without asking.
TEST(Closing, AllSaveEnd) {
  std::string dir = TestDir("allsave");
  ASSERT_TRUE(E2eWriteFile(dir + "/a.txt", "a\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/b.txt", "b\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  std::vector<HWND> docs =
      StartOn(&app, dir, E2eArg(dir + "/a.txt") + " " + E2eArg(dir + "/b.txt"), 2);
  ASSERT_EQ(2u, docs.size());
  for (HWND w : docs) {
    Activate(app, w);
    E2ePostChars(w, "z");
    E2eSettle(app);
  }
  Command(app, ID_FILE_ALLSAVEEND);
  EXPECT_TRUE(Ended(app, 20000));
  EXPECT_EQ("za\r\n", E2eReadFile(dir + "/a.txt"));
  EXPECT_EQ("zb\r\n", E2eReadFile(dir + "/b.txt"));
}

// The top rows of a window as the screen shows them, with where the caret
// stood; two shots compare equal when they differ only in the columns of
// either caret (its blinking does not count).
struct Shot {
  std::vector<unsigned char> px;
  int width = 0, rows = 0;
  RECT caret = {-9, 0, -9, 0};
};

Shot TopRows(const E2eApp &app, HWND w, int n = 1) {
  Shot s;
  GUITHREADINFO gui = {};
  gui.cbSize = sizeof gui;
  if (GetGUIThreadInfo(app.pi.dwThreadId, &gui) && gui.hwndCaret == w) s.caret = gui.rcCaret;
  if (TextTop < 0) TextTop = s.caret.bottom > s.caret.top ? (int)s.caret.top : 0;
  s.rows = n * E2eFixedFontHeight() + 2;
  s.px = E2eCaptureRows(w, TextTop, TextTop + s.rows);
  s.caret.top -= TextTop;
  s.caret.bottom -= TextTop;
  RECT r;
  GetClientRect(w, &r);
  s.width = r.right;
  return s;
}

void BlankColumns(Shot *s, const RECT &c) {
  for (int y = 0; y < s->rows; y++)
    for (int x = c.left - 1; x <= c.right; x++)
      if (x >= 0 && x < s->width)
        for (int k = 0; k < 4; k++) s->px[((size_t)y * s->width + x) * 4 + k] = 0;
}

bool operator==(Shot a, Shot b) {
  BlankColumns(&a, b.caret);
  BlankColumns(&b, a.caret);
  BlankColumns(&a, a.caret);
  BlankColumns(&b, b.caret);
  return a.px == b.px;
}
bool operator!=(const Shot &a, const Shot &b) { return !(a == b); }
std::ostream &operator<<(std::ostream &os, const Shot &s) {
  return os << s.width << "x" << s.rows << " caret at " << s.caret.left;
}

// Type "ab", then "c"; Alt+Backspace (Undo) shows "ab" again, as the screen
// showed it before the "c"; the keys after it are typed, not lost in the
// menu bar; the file saved shows the same text.  Redo shows the "c" again.
TEST(Closing, UndoShowsWhatItDid) {
  std::string dir = TestDir("undo");
  ASSERT_TRUE(E2eWriteFile(dir + "/u.txt", "x\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  std::vector<HWND> docs = StartOn(&app, dir, E2eArg(dir + "/u.txt"), 1);
  ASSERT_EQ(1u, docs.size());
  HWND w = docs[0];
  E2eSettle(app);
  E2ePostChars(w, "ab");
  E2eSettle(app);
  Shot ab = TopRows(app, w);
  E2ePostChars(w, "c");
  E2eSettle(app);
  Shot abc = TopRows(app, w);
  ASSERT_NE(ab, abc);

  XKeys(app, "alt+BackSpace");
  E2eScreenshotPng((dir.substr(2) + "/undone.png").c_str());  // for a look by eye
  EXPECT_EQ(ab, TopRows(app, w)) << "the screen shows the undone text";
  GUITHREADINFO gui = {};
  gui.cbSize = sizeof gui;
  ASSERT_TRUE(GetGUIThreadInfo(app.pi.dwThreadId, &gui));
  EXPECT_EQ(0u, gui.flags & GUI_INMENUMODE) << "no menu mode after Alt+Backspace";
  XKeys(app, "alt+Insert");  // Redo
  EXPECT_EQ(abc, TopRows(app, w)) << "the screen shows the redone text";
  XKeys(app, "alt+BackSpace y");
  EXPECT_NE(ab, TopRows(app, w)) << "the key after Undo is typed";


  // A line split and undone: the rows below come back up.
  Shot one = TopRows(app, w, 3);
  XKeys(app, "Return");
  ASSERT_NE(one, TopRows(app, w, 3));
  XKeys(app, "alt+BackSpace");
  EXPECT_EQ(one, TopRows(app, w, 3)) << "the split undone on screen";

  E2ePostChars(w, "\x0bs");  // Ctrl+K S
  EXPECT_EQ("abyx\r\n", WaitContents(dir + "/u.txt", "abyx\r\n"));
  EXPECT_EQ(0u, Finish(&app));
}

// n numbered lines "line 1" .. "line n".
std::string Numbered(int n) {
  std::string s;
  for (int i = 1; i <= n; i++) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

// The 1-based line that holds the marker "Q" typed at the cursor (after a
// save), 0 none; *at gets its offset.
int MarkedLine(const std::string &text, size_t *at = nullptr) {
  int line = 1;
  for (size_t i = 0, start = 0; i < text.size(); i++) {
    if (text[i] == 'Q') {
      if (at) *at = i - start;
      return line;
    }
    if (text[i] == '\n') {
      line++;
      start = i + 1;
    }
  }
  return 0;
}

// Types the marker into the active window and saves through the menu's
// FileSave; the marked line.  When the marker never reaches the file, the
// failure says what the editor had on the screen.
int MarkCursor(const E2eApp &app, const std::string &path, size_t *at = nullptr) {
  HWND w = nullptr;
  for (int i = 0; i < 50 && !(w = ActiveChild(app.frame)); i++) Sleep(100);
  if (!w) return -1;
  E2eSettle(app);
  E2ePostChars(w, "Q");
  PostMessageA(app.frame, WM_COMMAND, 1003, 0);  // FileSave
  std::string text;
  for (int i = 0; i < 100 && !MarkedLine(text = E2eReadFile(path), at); i++) Sleep(200);
  int line = MarkedLine(text, at);
  if (!line) ADD_FAILURE() << "no marker saved; on the screen:\n" << E2eDescribeWindows(app.pi.dwProcessId);
  return line;
}

// The cursor after start-up: "file,120", "file,2,3", -J4 and -J-5 (five
// lines from the end: line 196 of 200).
TEST(Closing, StartupLines) {
  static const struct {
    const char *id, *args;  // %s: the file, quoted (its folder may hold a blank)
    int line;
    size_t offset;
  } cases[] = {
      {"file,120", "\"%s,120\"", 120, 0},
      {"file,2,3", "\"%s,2,3\"", 2, 2},
      {"-J4", "-J4 \"%s\"", 4, 0},
      {"-J-5", "-J-5 \"%s\"", 196, 0},
      {"past the end", "\"%s,999\"", 201, 0},
  };
  for (const auto &c : cases) {
    std::string dir = TestDir("lines");
    std::string file = dir + "/n.txt";
    ASSERT_TRUE(E2eWriteFile(file, Numbered(200)));
    char args[600];
    std::snprintf(args, sizeof args, c.args, file.c_str());
    E2eApp app;
    E2eAppGuard guard{&app};
    ASSERT_TRUE(E2eStart(&app, Exe(), Args(dir, args), kFrame, 30000)) << c.id;
    size_t at = 99;
    int line = MarkCursor(app, file, &at);
    // Past the end the cursor stands on the last row, the empty one after
    // the last line end.
    EXPECT_EQ(c.line, line) << c.id;
    EXPECT_EQ(c.offset, at) << c.id;
    EXPECT_EQ(0u, Finish(&app)) << c.id;
  }
}

// A second start hands its file over to the running editor: a line without
// a column places the cursor too; the frame's title names the file that is
// active, before and after the hand-over, with its folder (TitlePath is on
// by default).
TEST(Closing, HandOverLineAndTitles) {
  std::string dir = TestDir("handover");
  std::string first = dir + "/first.txt", second = dir + "/second.txt";
  ASSERT_TRUE(E2eWriteFile(first, Numbered(50)));
  ASSERT_TRUE(E2eWriteFile(second, Numbered(50)));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), Args(dir, E2eArg(first)), kFrame, 30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  E2eSettle(app);
  EXPECT_EQ("ＢＶ32 - [" + first + "]", Title(app.frame));

  std::string cmd =
      E2eArg(Exe()) + " " + E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg(second + ",30");
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::vector<char> line(cmd.begin(), cmd.end());
  line.push_back(0);
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &si, &pi));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 20000)) << "the second start hands over";
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  ASSERT_EQ(2u, E2eWaitDocumentWindows(app.frame, 2, 15000).size());
  E2eSettle(app);
  EXPECT_EQ(second, Title(ActiveChild(app.frame)));
  EXPECT_EQ("second.txt", E2eDocTitle(ActiveChild(app.frame)));
  EXPECT_EQ("ＢＶ32 - [" + second + "]", Title(app.frame));
  EXPECT_EQ(30, MarkCursor(app, second));

  Activate(app, ChildTitled(app.frame, "first.txt"));
  EXPECT_EQ("ＢＶ32 - [" + first + "]", Title(app.frame));
  EXPECT_EQ(0u, Finish(&app));
}

// Dragging the thumb to the middle of the bar lands in the middle of the
// text: of a file read whole (the thumb tracks) and of one read only in
// part (the thumb's release goes there, reading on as needed).
TEST(Closing, ThumbDragToTheMiddle) {
  static const struct {
    const char *id, *profile;
    int lines;
  } cases[] = {
      {"read whole", "", 3000},
      {"read in part", "[Mode]\r\nOpenReadSize=64\r\nFreeReadSize=0\r\n", 40000},
  };
  for (const auto &c : cases) {
    std::string dir = TestDir("thumb", c.profile);
    std::string file = dir + "/long.txt";
    ASSERT_TRUE(E2eWriteFile(file, Numbered(c.lines)));
    E2eApp app;
    E2eAppGuard guard{&app};
    std::vector<HWND> docs = StartOn(&app, dir, E2eArg(file), 1);
    ASSERT_EQ(1u, docs.size()) << c.id;
    SetForegroundWindow(app.frame);
    E2eSettle(app);
    // The vertical bar runs down the right of the client area; its thumb
    // starts at the top, below the arrow.
    RECT client;
    GetClientRect(docs[0], &client);
    POINT top = {client.right, 0}, bottom = {client.right, client.bottom};
    ClientToScreen(docs[0], &top);
    ClientToScreen(docs[0], &bottom);
    int x = top.x + GetSystemMetrics(SM_CXVSCROLL) / 2;
    // The thumb's length follows the page (a long file's is a few pixels):
    // grab it just below the arrow, where it starts at the top of the file.
    int thumb = top.y + GetSystemMetrics(SM_CYVSCROLL) + 3;
    int middle = (top.y + bottom.y) / 2;
    ASSERT_TRUE(E2eXDrag(x, thumb, x, middle)) << c.id;
    E2eSettle(app);
    E2eScreenshotPng((dir.substr(2) + "/thumb.png").c_str());  // for a look by eye
    int line = MarkCursor(app, file);
    EXPECT_GT(line, c.lines * 35 / 100) << c.id;
    EXPECT_LT(line, c.lines * 65 / 100) << c.id;
    EXPECT_EQ(0u, Finish(&app)) << c.id;
  }
}

}  // namespace
