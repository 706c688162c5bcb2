// The outline list, the tag jumps and the short-cut texts end to end: a
// TagJump on "main.c(120) : error" opens main.c at line 120 and TagJumpBack
// (dialog 222) returns to the message line; the function list (dialog 214)
// of a small C file lists its three functions and choosing the last moves
// the cursor to it; TagJumpDirect offers its candidates (dialog 216) and
// goes to the word near the tag's line; CharShort1 (dialog 279) types the chosen short-cut text
// and one Undo takes all of it back.  Where the cursor went is read back
// from the saved file: a letter typed there.  Each dialog is photographed
// (testtmp/e2e_lists).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
const char kDialog[] = "#32770";
enum {
  IDM_FILE_SAVE = 1003,
  IDM_UNDO = 1301,
  IDM_TAG_JUMP_DIRECT = 1803,
  IDM_TAG_JUMP_BACK = 1807,
  IDM_CHAR_SHORT1 = 2033,
};

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

void Photo(const std::string &dir, const char *name) {
  E2eScreenshotPng((dir.substr(2) + "/" + name + ".png").c_str());
}

// Sends a command as a menu would and waits for the dialog it opens.
HWND OpenDialog(const E2eApp &app, int command, const char *title) {
  PostMessageA(app.frame, WM_COMMAND, (WPARAM)command, 0);
  HWND d = E2eWaitDialog(app.pi.dwProcessId, title, 20000);
  if (d) E2eSettle(app);
  return d;
}

bool Closed(HWND d) {
  for (int i = 0; i < 100 && IsWindow(d); i++) Sleep(100);
  return !IsWindow(d);
}

// The active document window (the MDI client's first child).
HWND ActiveDoc(HWND frame) {
  std::vector<HWND> docs = E2eDocumentWindows(frame);
  return docs.empty() ? nullptr : docs[0];
}

// Types a letter into the active document window and saves it; true when
// the file then reads `want`.
bool TypeAndSave(const E2eApp &app, const char *letter, const std::string &path,
                 const std::string &want, std::string *saved) {
  HWND doc = ActiveDoc(app.frame);
  if (!doc) return false;
  E2ePostChars(doc, letter);
  PostMessageA(app.frame, WM_COMMAND, IDM_FILE_SAVE, 0);
  for (int i = 0; i < 100 && (*saved = E2eReadFile(path)) != want; i++) Sleep(200);
  return *saved == want;
}

std::string Numbered(int n) {
  std::string text;
  for (int i = 1; i <= n; i++) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

std::string Text(HWND dialog, int id) {
  char text[300] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

TEST(Lists, TagJumpOpensTheLineAndTagJumpBackReturns) {
  std::string dir = E2eTestDir("e2e_lists", "tagjump");
  std::string mainText = Numbered(200);
  ASSERT_TRUE(E2eWriteFile(dir + "/main.c", mainText));
  std::string log = "make\r\nmain.c(120) : error\r\n";
  ASSERT_TRUE(E2eWriteFile(dir + "/build.log", log));
  E2eApp app;
  E2eAppGuard guard{&app};
  // The default key file beside the program: F10 is TagJump.
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg(dir + "/build.log"), kFrame,
                       30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  E2eSettle(app);

  HWND logWindow = ActiveDoc(app.frame);
  E2ePostKey(logWindow, VK_DOWN);  // onto the message line
  E2ePostKey(logWindow, VK_F10);
  ASSERT_EQ(2u, E2eWaitDocumentWindows(app.frame, 2, 20000).size());
  E2eSettle(app);
  Photo(dir, "jumped");
  std::string want = mainText, saved;
  want.insert(want.find("line 120\r\n"), "Z");
  EXPECT_TRUE(TypeAndSave(app, "Z", dir + "/main.c", want, &saved)) << saved;

  HWND d = OpenDialog(app, IDM_TAG_JUMP_BACK, "バックタグジャンプ");
  ASSERT_NE(nullptr, d);
  HWND list = GetDlgItem(d, 22200);
  ASSERT_EQ(1, SendMessageA(list, LB_GETCOUNT, 0, 0));
  // "%6ld行 %s" of the origin's line + 1 and its path (the text itself does
  // not cross the process boundary; its length does).
  EXPECT_EQ((LRESULT)(std::string("     2行 ") + dir + "/build.log").size(),
            SendMessageA(list, LB_GETTEXTLEN, 0, 0));
  Photo(dir, "back");
  PostMessageA(d, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Closed(d));
  E2eSettle(app);
  std::string wantLog = "make\r\nYmain.c(120) : error\r\n";
  EXPECT_TRUE(TypeAndSave(app, "Y", dir + "/build.log", wantLog, &saved)) << saved;

  // The chosen newest entry left the history: nothing more to go back to.
  PostMessageA(app.frame, WM_COMMAND, IDM_TAG_JUMP_BACK, 0);
  EXPECT_EQ(nullptr, E2eWaitDialog(app.pi.dwProcessId, "バックタグジャンプ", 1500));
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// The word under the cursor looked up in the tag file: two candidates open
// the choice (216), Cancel leaves everything as it was; one candidate opens
// its file, relative to the tag file, and the cursor goes to the nearby line
// that holds the word (14) rather than the tag's line (10).  The tag
// directory's name holds a blank.
TEST(Lists, TagJumpDirectChoosesAndGoesToTheWord) {
  std::string dir = E2eTestDir("e2e_lists", "direct jump");
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", "[Mode]\r\nTagDirectory=" + dir + "\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/use.c", "f();\r\n"));
  std::string source;
  for (int i = 1; i <= 20; i++) source += i == 14 ? "int f(void)\r\n" : "x\r\n";
  E2eRunUnix(("/bin/mkdir -p " + E2eSh(dir.substr(2) + "/src")).c_str(), 10000);
  ASSERT_TRUE(E2eWriteFile(dir + "/src/a.c", source));
  ASSERT_TRUE(E2eWriteFile(dir + "/TAGS", "src/a.c 10:\t[f]\r\nsrc/b.c 3:\t[f]\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg(dir + "/use.c"), kFrame,
                       30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  E2eSettle(app);

  HWND d = OpenDialog(app, IDM_TAG_JUMP_DIRECT, "ダイレクトタグジャンプ");
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(2, SendMessageA(GetDlgItem(d, 21600), LB_GETCOUNT, 0, 0));
  Photo(dir, "choice");
  PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(d));
  E2eSettle(app);
  EXPECT_EQ(1u, E2eDocumentWindows(app.frame).size());

  ASSERT_TRUE(E2eWriteFile(dir + "/TAGS", "src/a.c 10:\t[f]\r\n"));
  PostMessageA(app.frame, WM_COMMAND, IDM_TAG_JUMP_DIRECT, 0);
  ASSERT_EQ(2u, E2eWaitDocumentWindows(app.frame, 2, 20000).size());
  E2eSettle(app);
  std::string want = source, saved;
  want.insert(want.find("int f"), "Z");
  EXPECT_TRUE(TypeAndSave(app, "Z", dir + "/src/a.c", want, &saved)) << saved;
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

TEST(Lists, FunctionListShowsTheFunctionsAndChoosingOneJumpsThere) {
  std::string dir = E2eTestDir("e2e_lists", "functions");
  std::string source =
      "/* three functions */\r\n"
      "int first(void)\r\n{\r\n  return 1;\r\n}\r\n"
      "static long second(int a)\r\n{\r\n  return a;\r\n}\r\n"
      "void third(char *p, int n)\r\n{\r\n}\r\n";
  ASSERT_TRUE(E2eWriteFile(dir + "/f.c", source));
  ASSERT_TRUE(E2eWriteFile(dir + "/C.INI", "[MODE1]\r\nFile=*.c\r\nLanguage=1\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  // The default key file beside the program: F11 is ListFunction.
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-F" + dir + "/C.INI") + " " +
                           E2eArg(dir + "/f.c"),
                       kFrame, 30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  E2eSettle(app);

  HWND window = ActiveDoc(app.frame);
  E2ePostKey(window, VK_RIGHT);  // off the line start: the jump goes to the start of its line
  E2ePostKey(window, VK_F11);
  HWND d = E2eWaitDialog(app.pi.dwProcessId, "関数一覧", 20000);
  ASSERT_NE(nullptr, d);
  E2eSettle(app);
  HWND list = GetDlgItem(d, 21400);
  EXPECT_EQ(3, SendMessageA(list, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(0u, Text(d, 21402).find("項目数=3個 ｶｰｿﾙ=1行目")) << Text(d, 21402);
  EXPECT_NE(std::string::npos, Text(d, 21401).find("f.c")) << Text(d, 21401);
  Photo(dir, "functions");
  // Posted in order: two steps down the list, then 移動.
  E2ePostKey(list, VK_DOWN);
  E2ePostKey(list, VK_DOWN);
  PostMessageA(d, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Closed(d));
  E2eSettle(app);
  std::string want = source, saved;
  want.insert(want.find("void third"), "Z");
  EXPECT_TRUE(TypeAndSave(app, "Z", dir + "/f.c", want, &saved)) << saved;
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

TEST(Lists, CharShortTypesTheChosenTextAsOneUndoStep) {
  std::string dir = E2eTestDir("e2e_lists", "short");
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", "[Mode]\r\nShortFile1=" + dir + "/short.txt\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/short.txt", "sig\tBest regards\\nName\r\nhello\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/t.txt", "abc\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg(dir + "/t.txt"), kFrame,
                       30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  E2eSettle(app);

  HWND d = OpenDialog(app, IDM_CHAR_SHORT1, "短縮入力");
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(2, SendMessageA(GetDlgItem(d, 27900), LB_GETCOUNT, 0, 0));
  Photo(dir, "short");
  PostMessageA(d, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Closed(d));
  E2eSettle(app);
  PostMessageA(app.frame, WM_COMMAND, IDM_FILE_SAVE, 0);
  std::string saved, want = "Best regards\r\nNameabc\r\n";
  for (int i = 0; i < 100 && (saved = E2eReadFile(dir + "/t.txt")) != want; i++) Sleep(200);
  EXPECT_EQ(want, saved);
  PostMessageA(app.frame, WM_COMMAND, IDM_UNDO, 0);
  PostMessageA(app.frame, WM_COMMAND, IDM_FILE_SAVE, 0);
  for (int i = 0; i < 100 && (saved = E2eReadFile(dir + "/t.txt")) != "abc\r\n"; i++) Sleep(200);
  EXPECT_EQ("abc\r\n", saved);
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

}  // namespace
