// The external commands end to end: a command line whose file-name
// placeholder holds '&' and a blank runs one command with the whole name as
// its argument; a name holding '%' is refused with a message before anything
// starts; a captured output opens as a document; the settings of one
// command say in their status bar what the focused field is for.  The editor runs from the
// build tree, where its capture program RELCAP.EXE stands beside it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
enum {
  IDM_EXEC_COMMAND1 = 2445,
  IDM_EXEC_COMMAND2 = 2447,
  IDM_EXEC_GETDOS = 2465,
  IDM_EXEC_COMMAND_SET = 2467,
};

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

std::string Profile() {
  return "[Command]\r\n"
         "Command1=cmd /c echo %f> out.txt\r\n"
         "Comment1=echo\r\n"
         "Dir1=%d\r\n"
         "Command2=cmd /c dir /b\r\n"
         "Comment2=list\r\n"
         "Dir2=%d\r\n"
         "GetDos2=TRUE\r\n";
}

bool Start(E2eApp *app, const std::string &dir, const std::string &file) {
  return E2eStart(app, Exe(), "-P" + dir + "/BVW.INI -K \"" + dir + "/" + file + "\"", kFrame, 30000) &&
         !E2eWaitDocumentWindows(app->frame, 1, 15000).empty();
}

std::string WaitContent(const std::string &path, DWORD ms) {
  std::string text;
  for (DWORD t = 0; t < ms && (text = E2eReadFile(path)).empty(); t += 200) Sleep(200);
  if (!text.empty()) E2eWaitFile(path.c_str(), 5000);
  return E2eReadFile(path);
}

BOOL CALLBACK AddChildText(HWND c, LPARAM p) {
  char text[512] = "";
  SendMessageA(c, WM_GETTEXT, sizeof text, (LPARAM)text);  // edit controls' texts too
  *(std::string *)p += std::string(text) + "\n";
  return TRUE;
}

// The texts of every control of a window.
std::string ChildTexts(HWND w) {
  std::string all;
  EnumChildWindows(w, AddChildText, (LPARAM)&all);
  return all;
}

TEST(ExternalCommands, FileNameWithShellCharactersIsOneArgument) {
  std::string dir = E2eTestDir("e2e_extcmd", "inject", Profile());
  ASSERT_TRUE(E2eWriteFile(dir + "/x&echo pwned.txt", "text\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Start(&app, dir, "x&echo pwned.txt"));
  E2eSettle(app);
  PostMessageA(app.frame, WM_COMMAND, IDM_EXEC_COMMAND1, 0);
  std::string out = WaitContent(dir + "/out.txt", 20000);
  // The name is echoed as one quoted argument; no second command wrote it.
  EXPECT_EQ("\"x&echo pwned.txt\"\r\n", out) << E2eDescribeWindows(app.pi.dwProcessId);
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

TEST(ExternalCommands, PercentInANameIsRefusedWithAMessage) {
  std::string dir = E2eTestDir("e2e_extcmd", "percent", Profile());
  ASSERT_TRUE(E2eWriteFile(dir + "/100%PATH%.txt", "text\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Start(&app, dir, "100%PATH%.txt"));
  E2eSettle(app);
  PostMessageA(app.frame, WM_COMMAND, IDM_EXEC_COMMAND1, 0);
  HWND box = E2eWaitDialog(app.pi.dwProcessId, "コマンドの実行", 15000);
  ASSERT_NE(nullptr, box) << E2eDescribeWindows(app.pi.dwProcessId);
  std::string screen = ChildTexts(box);
  EXPECT_NE(std::string::npos, screen.find("環境変数")) << screen;  // it says why
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 50 && IsWindow(box); i++) Sleep(100);
  E2eSettle(app);
  EXPECT_EQ("", E2eReadFile(dir + "/out.txt"));  // nothing ran
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

TEST(ExternalCommands, CapturedOutputOpensAsADocument) {
  std::string dir = E2eTestDir("e2e_extcmd", "capture", Profile());
  ASSERT_TRUE(E2eWriteFile(dir + "/listed.txt", "text\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Start(&app, dir, "listed.txt"));
  E2eSettle(app);
  PostMessageA(app.frame, WM_COMMAND, IDM_EXEC_COMMAND2, 0);
  std::string log = WaitContent(dir + "/RELCAP.LOG", 20000);
  EXPECT_NE(std::string::npos, log.find("listed.txt")) << log;
  // Once the capture has ended (the frame's timer sees it), the command opens it.
  std::vector<HWND> windows;
  for (int i = 0; i < 60 && windows.size() < 2; i++) {
    PostMessageA(app.frame, WM_COMMAND, IDM_EXEC_GETDOS, 0);
    windows = E2eWaitDocumentWindows(app.frame, 2, 500);
  }
  ASSERT_EQ(2u, windows.size()) << E2eDescribeWindows(app.pi.dwProcessId);
  char title[300] = "";
  GetWindowTextA(windows[0], title, sizeof title);
  EXPECT_NE(std::string::npos, std::string(title).find("RELCAP.LOG")) << title;
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// The list of commands, "設定..." on the first, then the focus walked over
// the fields of the command's settings: the status bar names each.
TEST(ExternalCommands, SettingsSayWhatTheFocusedFieldIsFor) {
  std::string dir = E2eTestDir("e2e_extcmd", "sethelp", Profile());
  ASSERT_TRUE(E2eWriteFile(dir + "/doc.txt", "text\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Start(&app, dir, "doc.txt"));
  E2eSettle(app);
  PostMessageA(app.frame, WM_COMMAND, IDM_EXEC_COMMAND_SET, 0);
  HWND list = E2eWaitDialog(app.pi.dwProcessId, "コマンド一覧", 15000);
  ASSERT_NE(nullptr, list) << E2eDescribeWindows(app.pi.dwProcessId);
  PostMessageA(list, WM_COMMAND, IDOK, 0);
  HWND set = E2eWaitDialog(app.pi.dwProcessId, "コマンド設定", 15000);
  ASSERT_NE(nullptr, set) << E2eDescribeWindows(app.pi.dwProcessId);
  HWND status = GetDlgItem(set, 500);
  ASSERT_NE(nullptr, status);
  const struct {
    int id;
    const char *text;
  } fields[] = {
      {22901, "コマンド及び引数"},
      {22902, "コマンド実行前に移動するディレクトリ(ドラッグ & ドロップ可能)"},
      {22907, "シェル(command.comまたはcmd.exe)を使用してコマンドを実行"},
      {22903, "DOS の画面出力を取り込む　DOSコマンドを実行するときのみ指定可能"},
      {22905, "コマンド実行前に変更した文書を全部保存"},
      {22900, "コマンドについての説明を入力してください"},
  };
  for (const auto &f : fields) {
    SCOPED_TRACE(f.id);
    SendMessageA(set, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(set, f.id), TRUE);
    std::string shown;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(100)) {
      char text[256] = "";
      GetWindowTextA(status, text, sizeof text);
      if ((shown = text) == f.text) break;
    }
    EXPECT_EQ(f.text, shown);
  }
  PostMessageA(set, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 100 && IsWindow(set); i++) Sleep(100);
  PostMessageA(list, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 100 && IsWindow(list); i++) Sleep(100);
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

}  // namespace
