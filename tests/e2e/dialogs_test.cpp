// The editor's modal dialogs end to end: MoveLine opens the go-to-line
// dialog, the line typed with real keys becomes the cursor line (a letter
// typed then lands there in the saved file); the font dialog, the width
// conversion's classes and the key macros' load (listing the program
// folder's files), repeat-count and save dialogs open from their commands,
// show their Japanese texts and close with Cancel, changing nothing; the
// save dialog's OK writes the key-macro file with its comment, and its help
// line names what OK does while OK has the focus, which alone saves nothing.
// Each open dialog is photographed (testtmp/e2e_dialogs).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
const char kDialog[] = "#32770";
enum {
  IDM_MOVE_LINE = 1503,
  IDM_FONT = 2705,
  IDM_KEYMACRO_START = 1907,
  IDM_KEYMACRO_EXECN = 1909,
  IDM_KEYMACRO_SAVE = 1905,
  IDM_BLOCK_TO_ZENHAN = 1153,
  IDM_KEYMACRO_LOAD = 1903,
};

// A copy of the program in the test's folder, so that its program folder
// (key-macro files, the last key macro) is the test's own.
std::string Exe(const std::string &dir) {
  std::string copy = dir + "/bvw32.exe";
  CopyFileA(E2eBuildPath("editor/view/bvw32.exe").c_str(), copy.c_str(), FALSE);
  return copy;
}

std::string UnixDir(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  return std::string(bin ? bin : "/tmp") + "/testtmp/e2e_dialogs/" + name;
}

std::string TestDir(const char *name) {
  std::string unix = UnixDir(name);
  E2eRunUnix(("/bin/rm -rf " + E2eSh(unix) + "; /bin/mkdir -p " + E2eSh(unix) +
              "; /usr/bin/touch " + E2eSh(unix) + "/BVW.INI")
                 .c_str(),
             10000);
  return "Z:" + unix;
}

void Settle(const E2eApp &app) {
  WaitForInputIdle(app.pi.hProcess, 5000);
  Sleep(400);
}

std::string Title(HWND w) {
  char text[300] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

// Sends a command as a menu would and waits for the dialog it opens.
HWND OpenDialog(const E2eApp &app, int command) {
  PostMessageA(app.frame, WM_COMMAND, (WPARAM)command, 0);
  HWND d = E2eWaitWindow(app.pi.dwProcessId, kDialog, 10000);
  if (d) Settle(app);
  return d;
}

// Waits until the dialog is gone.
bool Closed(HWND d) {
  for (int i = 0; i < 50 && IsWindow(d); i++) Sleep(100);
  return !IsWindow(d);
}

void Photo(const char *dir, const char *name) {
  E2eScreenshotPng((UnixDir(dir) + "/" + name + ".png").c_str());
}

TEST(Dialogs, MoveLineGoesToTheLineTyped) {
  std::string dir = TestDir("moveline");
  std::string text;
  for (int i = 1; i <= 200; i++) text += "line " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(E2eWriteFile(dir + "/t.txt", text));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(dir),
                       E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg(dir + "/t.txt"), kFrame,
                       20000));
  Settle(app);

  HWND d = OpenDialog(app, IDM_MOVE_LINE);
  ASSERT_NE(nullptr, d);
  EXPECT_NE(std::string::npos, Title(d).find("指定する行へ移動"));
  SetForegroundWindow(d);
  Settle(app);
  ASSERT_TRUE(E2eXKeys("1 2 0"));
  Settle(app);
  Photo("moveline", "goto");
  ASSERT_TRUE(E2eXKeys("Return"));
  ASSERT_TRUE(Closed(d));
  Settle(app);
  ASSERT_TRUE(E2eXKeys("Z"));  // typed at the cursor: the start of line 120
  Settle(app);
  PostMessageA(app.frame, WM_COMMAND, 1003, 0);  // FileSave
  std::string want = text;
  want.insert(want.find("line 120\r\n"), "Z");
  std::string saved;
  for (int i = 0; i < 50 && (saved = E2eReadFile(dir + "/t.txt")) != want; i++) Sleep(200);
  EXPECT_EQ(want, saved);
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

TEST(Dialogs, FontAndKeyMacroDialogsOpenAndCancel) {
  std::string dir = TestDir("opencancel");
  ASSERT_TRUE(E2eWriteFile(dir + "/t.txt", "abc\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/jump.BKM", ";行頭へ\r\nMoveLineTop\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(dir),
                       E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg(dir + "/t.txt"), kFrame,
                       20000));
  Settle(app);

  HWND d = OpenDialog(app, IDM_FONT);
  ASSERT_NE(nullptr, d);
  EXPECT_NE(std::string::npos, Title(d).find("フォント設定"));
  HWND faces = GetDlgItem(d, 21300);
  EXPECT_GT(SendMessageA(faces, LB_GETCOUNT, 0, 0), 0);  // the faces of the screen
  Photo("opencancel", "font");
  PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(d));

  d = OpenDialog(app, IDM_KEYMACRO_LOAD);
  ASSERT_NE(nullptr, d);
  EXPECT_NE(std::string::npos, Title(d).find("キーマクロ読み込み"));
  HWND files = GetDlgItem(d, 21800);
  ASSERT_EQ(1, SendMessageA(files, LB_GETCOUNT, 0, 0));
  // "%-20s %s" of the name and the first line (the text itself does not
  // cross the process boundary; its length does).
  EXPECT_EQ((LRESULT)(std::string("jump") + std::string(17, ' ') + ";行頭へ").size(),
            SendMessageA(files, LB_GETTEXTLEN, 0, 0));
  Photo("opencancel", "kmload");
  PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(d));

  d = OpenDialog(app, IDM_BLOCK_TO_ZENHAN);
  ASSERT_NE(nullptr, d);
  EXPECT_NE(std::string::npos, Title(d).find("全角半角変換 文字種設定"));
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(d, 25001));  // the classes' default: on
  Photo("opencancel", "zenhan");
  PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(d));

  // A key macro to repeat and to save: record "q".
  PostMessageA(app.frame, WM_COMMAND, IDM_KEYMACRO_START, 0);
  Settle(app);
  SetForegroundWindow(app.frame);
  ASSERT_TRUE(E2eXKeys("q"));
  Settle(app);
  PostMessageA(app.frame, WM_COMMAND, IDM_KEYMACRO_START, 0);
  Settle(app);

  d = OpenDialog(app, IDM_KEYMACRO_EXECN);
  ASSERT_NE(nullptr, d);
  char count[8] = "";
  GetDlgItemTextA(d, 26350, count, sizeof count);
  EXPECT_STREQ("2", count);
  Photo("opencancel", "kmcount");
  PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(d));

  d = OpenDialog(app, IDM_KEYMACRO_SAVE);
  ASSERT_NE(nullptr, d);
  EXPECT_NE(std::string::npos, Title(d).find("キーマクロ保存"));
  char status[128] = "";
  GetDlgItemTextA(d, 500, status, sizeof status);
  EXPECT_STREQ("保存するファイル名を60文字以内で入力してください", status);
  Photo("opencancel", "kmsave");
  PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Closed(d));
  Settle(app);
  EXPECT_EQ("", E2eReadFile(dir + "/saved.BKM"));

  // Saved for real: name and comment typed, OK.
  d = OpenDialog(app, IDM_KEYMACRO_SAVE);
  ASSERT_NE(nullptr, d);
  SetDlgItemTextA(d, 21900, "saved");
  SetDlgItemTextA(d, 21901, "キュー");
  PostMessageA(d, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Closed(d));
  std::string bkm;
  for (int i = 0; i < 50 && (bkm = E2eReadFile(dir + "/saved.BKM")).empty(); i++) Sleep(100);
  EXPECT_EQ(0u, bkm.find(";キュー\r\n")) << bkm;
  EXPECT_NE(std::string::npos, bkm.find("q")) << bkm;

  PostMessageA(app.frame, WM_COMMAND, 1003, 0);  // FileSave: only the recorded "q"
  std::string saved;
  for (int i = 0; i < 50 && (saved = E2eReadFile(dir + "/t.txt")) != "qabc\r\n"; i++) Sleep(200);
  EXPECT_EQ("qabc\r\n", saved);
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// The status text of a dialog (its dialog status bar 500), waited for.
bool WaitStatus(HWND d, const char *want) {
  char status[128] = "";
  for (int i = 0; i < 100; i++) {
    GetDlgItemTextA(d, 500, status, sizeof status);
    if (!std::strcmp(status, want)) return true;
    Sleep(100);
  }
  return false;
}

// The key macro save dialog: the focus on its OK button shows "ディスクに保存します";
// the focus coming and going saves nothing, only OK itself does.
TEST(Dialogs, KeyMacroSaveOkHelpsWithoutSaving) {
  std::string dir = TestDir("kmsavefocus");
  ASSERT_TRUE(E2eWriteFile(dir + "/t.txt", "abc\r\ndef\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(dir),
                       E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg(dir + "/t.txt"), kFrame,
                       20000));
  std::vector<HWND> docs = E2eWaitDocumentWindows(app.frame, 1, 15000);
  ASSERT_EQ(1u, docs.size());
  Settle(app);
  PostMessageA(app.frame, WM_COMMAND, IDM_KEYMACRO_START, 0);
  E2ePostKey(docs[0], VK_DOWN);
  PostMessageA(app.frame, WM_COMMAND, IDM_KEYMACRO_START, 0);
  Settle(app);

  HWND d = OpenDialog(app, IDM_KEYMACRO_SAVE);
  ASSERT_NE(nullptr, d);
  SetDlgItemTextA(d, 21900, "focused");
  const std::string file = dir + "/focused.BKM";
  PostMessageA(d, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(d, IDOK), TRUE);
  EXPECT_TRUE(WaitStatus(d, "ディスクに保存します"));
  Photo("kmsavefocus", "ok-focused");
  PostMessageA(d, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(d, 21901), TRUE);
  EXPECT_TRUE(WaitStatus(d, "コメントを入力してください"));
  Settle(app);
  EXPECT_TRUE(IsWindow(d)) << "the focus leaving OK closed the dialog";
  EXPECT_EQ("", E2eReadFile(file)) << "saved without OK";

  PostMessageA(d, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Closed(d));
  std::string bkm;
  for (int i = 0; i < 50 && (bkm = E2eReadFile(file)).empty(); i++) Sleep(100);
  EXPECT_NE(std::string::npos, bkm.find("MoveDownChar")) << bkm;
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

}  // namespace
