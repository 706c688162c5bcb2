// The menu bar of the key-definition file end to end: the editor started
// with a key file holding a MenuBar section shows that bar on its frame, with
// the room it takes above the client area, and logs a refused menu line to BVINIERR.LOG.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

std::string TestDir(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string unix = std::string(bin ? bin : "/tmp") + "/testtmp/e2e_menus/" + name;
  E2eRunUnix(("/bin/rm -rf " + E2eSh(unix) + "; /bin/mkdir -p " + E2eSh(unix)).c_str(), 10000);
  return "Z:" + unix;
}

std::string ProgramDir() {
  std::string exe = Exe();
  for (char &c : exe) if (c == '\\') c = '/';
  return exe.substr(0, exe.rfind('/'));
}

// The frame's non-client height, and what it would be with a menu bar of one row.
int NonClientHeight(HWND w) {
  RECT wr, cr;
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  return (wr.bottom - wr.top) - (cr.bottom - cr.top);
}
int HeightWithMenuBar(HWND w, BOOL menu) {
  RECT r = {0, 0, 200, 200};
  AdjustWindowRectEx(&r, (DWORD)GetWindowLongA(w, GWL_STYLE), menu, (DWORD)GetWindowLongA(w, GWL_EXSTYLE));
  return (r.bottom - r.top) - 200;
}

TEST(Menus, MenuBarFromTheKeyFile) {
  std::string dir = TestDir("bar");
  std::string log = ProgramDir() + "/BVINIERR.LOG";
  DeleteFileA(log.c_str());
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", ""));
  ASSERT_TRUE(E2eWriteFile(dir + "/KEYS.INI",
                        "[MenuBar]\r\n"
                        "menubar \"*ファイル(&F)\"\r\n"
                        "\"開く(&O)\" FileOpen\r\n"
                        "\"まちがい\" NoSuchCommand\r\n"
                        "separator\r\n"
                        "\"上書き保存(&S)\" FileSave\r\n"
                        "menubar \"!ウィンドウ(&W)\"\r\n"
                        "\"重ねて表示\" WindowCascade\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-K" + dir + "/KEYS.INI"),
                       kFrame, 30000));
  Sleep(500);
  // The menus live in the editor's process (their items cannot be read from
  // here under Wine); the bar is seen as the frame's menu and by the room it
  // takes above the client area.
  ASSERT_NE(nullptr, GetMenu(app.frame));
  EXPECT_EQ(HeightWithMenuBar(app.frame, TRUE), NonClientHeight(app.frame));
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
  std::string text = E2eReadFile(log);
  EXPECT_NE(std::string::npos, text.find("/KEYS.INI 4:定義名が不正です NoSuchCommand\r\n")) << text;
}

// Without a MenuBar section the frame has no menu bar from the key file.
TEST(Menus, NoSectionNoBar) {
  std::string dir = TestDir("none");
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", ""));
  ASSERT_TRUE(E2eWriteFile(dir + "/KEYS.INI", "[Key]\r\nCTRL A = Undo\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-K" + dir + "/KEYS.INI"),
                       kFrame, 30000));
  Sleep(500);
  EXPECT_EQ(nullptr, GetMenu(app.frame));
  EXPECT_EQ(HeightWithMenuBar(app.frame, FALSE), NonClientHeight(app.frame));
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// The files the build puts beside bvw32.exe: started with them (and a copy of
// the default profile), the editor comes up as an installed one does: the
// menu bar of the key file, no document yet, no notice holding the frame,
// and no line in BVINIERR.LOG.
TEST(Menus, InstalledDefaults) {
  std::string dir = TestDir("installed");
  std::string log = ProgramDir() + "/BVINIERR.LOG";
  DeleteFileA(log.c_str());
  ASSERT_TRUE(CopyFileA((ProgramDir() + "/BVW.INI").c_str(), (dir + "/BVW.INI").c_str(), FALSE));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), E2eArg("-P" + dir + "/BVW.INI"), kFrame, 30000));
  Sleep(1000);
  ASSERT_NE(nullptr, GetMenu(app.frame));
  EXPECT_EQ(HeightWithMenuBar(app.frame, TRUE), NonClientHeight(app.frame));
  EXPECT_TRUE(IsWindowEnabled(app.frame)) << "no message box is up";
  HWND client = E2eFindChild(app.frame, "MDIClient");
  ASSERT_NE(nullptr, client);
  // A first start reopens the most recent file, and the list is still empty.
  EXPECT_EQ(nullptr, FindWindowExA(client, nullptr, "BVWclasschild32", nullptr));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log.c_str())) << E2eReadFile(log);
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log.c_str())) << E2eReadFile(log);
}

// The help key (the key bound to Help) on a highlighted menu item asks the
// help viewer for that item's topic; the help file is not installed here, so
// the viewer says it cannot find BVW.HLP.
TEST(Menus, HelpKeyOnAMenuItem) {
  std::string dir = TestDir("help");
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", "[Mode]\r\nLoadLastFile=2\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/KEYS.INI",
                        "[MenuBar]\r\n"
                        "menubar \"*ファイル(&F)\"\r\n"
                        "\"開く(&O)\" FileOpen\r\n"
                        "[Key]\r\nF1 = Help\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-K" + dir + "/KEYS.INI"),
                       kFrame, 30000));
  SetForegroundWindow(app.frame);
  E2eSettle(app);
  ASSERT_TRUE(E2eXKeys("alt+f"));  // the menu opens on its first item
  for (int i = 0; i < 100 && !FindWindowA("#32768", nullptr); i++) Sleep(100);
  ASSERT_NE(nullptr, FindWindowA("#32768", nullptr));
  E2eSettle(app);
  ASSERT_TRUE(E2eXKeys("F1"));
  EXPECT_TRUE(E2eHelpViewerMissing("BVW.HLP", 20000)) << "no help viewer";
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

}  // namespace
