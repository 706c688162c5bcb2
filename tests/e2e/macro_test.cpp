// Macros end to end: bvw32.exe with BVWMAC32.DLL beside it runs the -M
// macro of the command line, the automatic macros of the key file's Macro
// section when a file opens, a macro bound to a key, and stops a runaway
// macro on Escape; a copy of the program without the library starts and
// says the macro kit is missing when a macro command is given.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/e2e/driver.h"
#include "tests/support/testutil.h"

namespace {

const char kFrame[] = "BVWclassframe32";
enum {
  MACRO_COMMAND_F6 = 6002,  // the key file's second macro text
  IDM_MACRO_LIST = 2607,
  IDC_MACLIST_LIST = 26600,
  IDC_MACPROC_LIST = 26700,
  IDC_GOTO_TEXT = 20699,
  WMU_GETTRAYICON = 3040,
  IDM_END_RESIDENT = 1033,
};

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

std::string TestDir(const char *name) { return E2eTestDir("e2e_macro", name); }

// Waits until the file holds exactly the bytes.
bool WaitContent(const std::string &path, const std::string &want, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (E2eReadFile(path) != want) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(100);
  }
  return true;
}

DWORD Finish(E2eApp *app) {
  DWORD code = 99;
  return E2eClose(app, 30000, &code) ? code : 98;
}

// The texts of a dialog's children, joined.
std::string DialogText(HWND dialog) {
  std::string all;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char text[512] = "";
    SendMessageA(c, WM_GETTEXT, sizeof text, (LPARAM)text);  // another process's window
    all += text;
    all += "\n";
  }
  return all;
}

// Starts the editor with the folder's run.mac, holding source, as its -M macro.
bool StartMacro(E2eApp *app, const std::string &dir, const std::string &source) {
  return E2eWriteFile(dir + "/run.mac", source) &&
         E2eStart(app, Exe(),
                  E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg("-M" + dir + "/run.mac"),
                  kFrame, 30000);
}

// -M runs its macro at start: it opens a file, types into it, moves the
// cursor, types again and saves.
TEST(Macro, CommandLineMacroEditsAndSavesAFile) {
  std::string dir = TestDir("minusm");
  ASSERT_TRUE(E2eWriteFile(dir + "/t.txt", "one\r\ntwo\r\n"));
  E2eApp app = {};
  E2eAppGuard guard{&app};
  ASSERT_TRUE(StartMacro(&app, dir,
                           "' opens, types, moves and saves\r\n"
                           "proc main\r\n"
                           "  w = @OpenFile(\"" + dir + "/t.txt\")\r\n"
                           "  if w = 0 then end\r\n"
                           "  Insert \"abc\"\r\n"
                           "  Line = 2\r\n"
                           "  Insert \"<\" + Str$(Line) + \">\"\r\n"
                           "  FileSave\r\n"
                           "endproc\r\n"));
  EXPECT_TRUE(WaitContent(dir + "/t.txt", "abcone\r\ntwo<2>\r\n", 30000)) << E2eReadFile(dir + "/t.txt");
  EXPECT_EQ(Finish(&app), 0u);
}

const char kAutoMacros[] =
    "proc AutoOpen\r\n"
    "  @WindowVar(1) = 7\r\n"
    "endproc\r\n"
    "proc AutoOpened\r\n"
    "  if @WindowVar(1) = 7 then Insert \"open:\"\r\n"
    "  FileSave\r\n"
    "endproc\r\n";

const char kKeyMacros[] =
    "proc Hello\r\n"
    "  Insert \"key:\"\r\n"
    "  FileSave\r\n"
    "endproc\r\n"
    "proc Spin\r\n"
    "  Insert \"spin:\"\r\n"
    "  FileSave\r\n"
    "  while -1: wend\r\n"
    "endproc\r\n";

// The key macros' file, with kKeyMacros: a key file's value ends at its
// first blank, so it lies in a folder without one wherever the build tree is.
std::string KeyMacros(const std::string &test) {
  std::string path = ShortTempDir(("e2e_macro_" + test).c_str()) + "/keys.mac";
  E2eWriteFile(path, kKeyMacros);
  return path;
}

// The key file names the auto-macro file and binds two keys to macros.
std::string KeyFile(const std::string &dir, const std::string &keyMacros) {
  return "[Macro]\r\nAutoMacro=" + dir + "/auto.mac\r\n"
         "[Key]\r\n"
         "\t\tF5\t= $" + keyMacros + ",Hello\r\n"
         "\t\tF6\t= $" + keyMacros + ",Spin\r\n";
}

// Writes the key file, the automatic macros, the key macros and t.txt, and
// starts the editor on t.txt: its document window, null when none came.
HWND StartWithMacros(E2eApp *app, const std::string &dir, const std::string &autoMacros,
                     const std::string &text) {
  std::string keyMacros = KeyMacros(dir.substr(dir.find_last_of('/') + 1));
  if (!E2eWriteFile(dir + "/KEYS.INI", KeyFile(dir, keyMacros)) ||
      !E2eWriteFile(dir + "/auto.mac", autoMacros) || !E2eWriteFile(dir + "/t.txt", text))
    return nullptr;
  if (!E2eStart(app, Exe(),
                E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-K" + dir + "/KEYS.INI") + " " +
                    E2eArg(dir + "/t.txt"),
                kFrame, 30000))
    return nullptr;
  std::vector<HWND> docs = E2eWaitDocumentWindows(app->frame, 1, 15000);
  return docs.size() == 1 ? docs[0] : nullptr;
}

// AutoOpen and AutoOpened run as the file opens; F5 runs its macro.
TEST(Macro, AutoMacrosRunOnOpenAndAKeyRunsItsMacro) {
  std::string dir = TestDir("auto");
  E2eApp app = {};
  E2eAppGuard guard{&app};
  HWND doc = StartWithMacros(&app, dir, kAutoMacros, "text\r\n");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(WaitContent(dir + "/t.txt", "open:text\r\n", 30000)) << E2eReadFile(dir + "/t.txt");
  E2ePostKey(doc, VK_F5);
  EXPECT_TRUE(WaitContent(dir + "/t.txt", "open:key:text\r\n", 30000)) << E2eReadFile(dir + "/t.txt");
  EXPECT_EQ(Finish(&app), 0u);
}

// A macro that never ends stops on Escape; the editor then closes (it
// refuses to while a macro runs).
TEST(Macro, RunawayMacroStopsOnEscape) {
  std::string dir = TestDir("runaway");
  E2eApp app = {};
  E2eAppGuard guard{&app};
  HWND doc = StartWithMacros(&app, dir, "proc AutoInit\r\nendproc\r\n", "text\r\n");
  ASSERT_NE(doc, nullptr);
  E2eSettle(app);
  E2ePostKey(doc, VK_F6);
  ASSERT_TRUE(WaitContent(dir + "/t.txt", "spin:text\r\n", 30000)) << E2eReadFile(dir + "/t.txt");
  E2ePostKey(doc, VK_ESCAPE);
  EXPECT_EQ(Finish(&app), 0u);
}

// Waits for the list box of a dialog to hold n entries.
bool WaitListCount(HWND dialog, int list, int n) {
  DWORD start = GetTickCount();
  while (SendDlgItemMessageA(dialog, list, LB_GETCOUNT, 0, 0) != n)
    if (GetTickCount() - start > 15000) return false;
    else Sleep(50);
  return true;
}

// MacroList shows the macro directory's files with their descriptions; OK
// lists the chosen file's procedures, and OK there runs the chosen one.
TEST(Macro, MacroListRunsTheChosenProcedure) {
  std::string dir = TestDir("list");
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", "[Mode]\r\nMacroDir=" + dir + "\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/a.mac", "' the first\r\nproc main\r\nendproc\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/keys.mac", std::string("' keys and spins\r\n") + kKeyMacros));
  ASSERT_TRUE(E2eWriteFile(dir + "/t.txt", "text\r\n"));
  E2eApp app = {};
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg(dir + "/t.txt"), kFrame,
                       30000));
  ASSERT_EQ(E2eWaitDocumentWindows(app.frame, 1, 15000).size(), 1u);
  E2eSettle(app);
  PostMessageA(app.frame, WM_COMMAND, IDM_MACRO_LIST, 0);
  HWND list = E2eWaitDialog(app.pi.dwProcessId, "マクロ一覧", 20000);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(WaitListCount(list, IDC_MACLIST_LIST, 2));
  // A list box's text does not cross processes whole: its length does.
  EXPECT_EQ(SendDlgItemMessageA(list, IDC_MACLIST_LIST, LB_GETTEXTLEN, 1, 0),
            (LRESULT)std::strlen("keys.mac            : keys and spins"));
  SendDlgItemMessageA(list, IDC_MACLIST_LIST, LB_SETCURSEL, 1, 0);
  PostMessageA(list, WM_COMMAND, IDOK, 0);
  HWND procs = E2eWaitDialog(app.pi.dwProcessId, "プロシージャ一覧", 20000);
  ASSERT_NE(procs, nullptr);
  ASSERT_TRUE(WaitListCount(procs, IDC_MACPROC_LIST, 2));  // Hello and Spin
  EXPECT_EQ(SendDlgItemMessageA(procs, IDC_MACPROC_LIST, LB_GETTEXTLEN, 0, 0), 5);  // "Hello"
  PostMessageA(procs, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitContent(dir + "/t.txt", "key:text\r\n", 30000)) << E2eReadFile(dir + "/t.txt");
  EXPECT_EQ(Finish(&app), 0u);
}

// Without BVWMAC32.DLL beside it the editor starts, and a key bound to a
// macro and a macro command (the id the key file's text was given) say the
// kit is missing -- also when the current directory holds the library (it
// is loaded from the program's folder, never through the search path).
TEST(Macro, WithoutTheLibraryMacroCommandsSayTheKitIsMissing) {
  std::string dir = TestDir("nokit");
  std::string copy = dir + "/bvw32.exe";
  ASSERT_TRUE(CopyFileA(Exe().c_str(), copy.c_str(), FALSE));
  ASSERT_EQ(GetFileAttributesA((dir + "/BVWMAC32.DLL").c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(E2eWriteFile(dir + "/KEYS.INI", KeyFile(dir, KeyMacros("nokit"))));
  ASSERT_TRUE(E2eWriteFile(dir + "/t.txt", "text\r\n"));
  E2eApp app = {};
  E2eAppGuard guard{&app};
  std::string builtDir = Exe().substr(0, Exe().find_last_of("/\\"));
  ASSERT_NE(GetFileAttributesA((builtDir + "/BVWMAC32.DLL").c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(E2eStart(&app, copy,
                       E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-K" + dir + "/KEYS.INI") +
                           " " + E2eArg(dir + "/t.txt"),
                       kFrame, 30000, builtDir.c_str()));
  std::vector<HWND> docs = E2eWaitDocumentWindows(app.frame, 1, 15000);
  ASSERT_EQ(docs.size(), 1u);
  E2eSettle(app);
  E2ePostKey(docs[0], VK_F5);
  for (int round = 0; round < 2; round++) {
    HWND dialog = E2eWaitDialog(app.pi.dwProcessId, "マクロ", 20000);
    ASSERT_NE(dialog, nullptr) << round;
    EXPECT_NE(DialogText(dialog).find("マクロを実行するにはマクロキットが必要です"), std::string::npos)
        << DialogText(dialog);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    DWORD start = GetTickCount();
    while (IsWindow(dialog) && GetTickCount() - start < 15000) Sleep(50);
    ASSERT_FALSE(IsWindow(dialog));
    if (round == 0) PostMessageA(app.frame, WM_COMMAND, MACRO_COMMAND_F6, 0);
  }
  EXPECT_EQ(E2eReadFile(dir + "/t.txt"), "text\r\n");
  EXPECT_EQ(Finish(&app), 0u);
}


// A macro searches, replaces, saves under a new name and opens that file
// again: the first file keeps its bytes, the second has the replacements and
// what was typed after opening it.  Names of devices are refused as the open
// dialog refuses them.
TEST(Macro, SearchReplaceSaveAsAndOpenFromAMacro) {
  std::string dir = TestDir("replace");
  ASSERT_TRUE(E2eWriteFile(dir + "/a.txt", "one word\r\ntwo word\r\n"));
  E2eApp app = {};
  E2eAppGuard guard{&app};
  ASSERT_TRUE(StartMacro(&app, dir,
                           "proc main\r\n"
                           "  w = @OpenFile(\"" + dir + "/a.txt\")\r\n"
                           "  if w = 0 then end\r\n"
                           "  FindStringBottom \"word\"\r\n"
                           "  f = @SearchFound\r\n"
                           "  ReplaceString2 \"word\", \"WORD\", 1\r\n"
                           "  n = @ReplaceCount\r\n"
                           "  d = @OpenFile(\"COM1\") + @OpenFile(\"" + dir + "/NUL.txt\")\r\n"
                           "  s = SaveAs(\"" + dir + "/b.txt\")\r\n"
                           "  FileClose\r\n"
                           "  w = @OpenFile(\"" + dir + "/b.txt\")\r\n"
                           "  if w = 0 then end\r\n"
                           "  Line = 1: BytePos = 1\r\n"
                           "  Insert Str$(f) + Str$(n) + Str$(d) + Str$(s) + \":\"\r\n"
                           "  FileSave\r\n"
                           "endproc\r\n"));
  EXPECT_TRUE(WaitContent(dir + "/b.txt", "-120-1:one WORD\r\ntwo WORD\r\n", 30000)) << E2eReadFile(dir + "/b.txt");
  EXPECT_EQ(E2eReadFile(dir + "/a.txt"), "one word\r\ntwo word\r\n");
  EXPECT_EQ(Finish(&app), 0u);
}

// The leftmost column of a row band that is not the background (the pixel
// just right of the caret), -1 none.
int LeftmostInk(const std::vector<unsigned char> &px, int width, int y0, int y1, int from) {
  const unsigned char *bg = &px[((size_t)y0 * width + from) * 4];
  for (int x = from; x < width; x++)
    for (int y = y0; y < y1; y++)
      if (std::memcmp(&px[((size_t)y * width + x) * 4], bg, 3)) return x;
  return -1;
}

// AutoOpen sets the tab width: the document opens painted with it, the
// character after a tab standing where the one after four blanks stands.
TEST(Macro, AutoOpenTabWidthIsTheOneTheDocumentOpensWith) {
  std::string dir = TestDir("autotab");
  E2eApp app = {};
  E2eAppGuard guard{&app};
  HWND w = StartWithMacros(&app, dir,
                           "proc AutoOpen\r\n  Tab = 4\r\n  PrintTab = 0\r\n  PrintReturn = 0\r\n"
                           "  PrintNumber = 0\r\n  PrintEOF = 0\r\nendproc\r\n",
                           "\tX\r\n    X\r\n");
  ASSERT_NE(w, nullptr);
  int h = E2eFixedFontHeight(), cw = E2eFixedFontWidth();
  RECT client;
  GetClientRect(w, &client);
  int first = -1, second = -1;
  RECT caret = {};
  DWORD start = GetTickCount();
  // Painting is waited for: both X's shown.
  while (GetTickCount() - start < 20000) {
    E2eSettle(app);
    HWND owner = nullptr;
    if (E2eCaret(w, &caret, &owner) && owner == w) {
      std::vector<unsigned char> px = E2eCaptureRows(w, caret.top, caret.top + 2 * h);
      int from = caret.right + 1;
      first = LeftmostInk(px, client.right, 0, h, from);
      second = LeftmostInk(px, client.right, h, 2 * h, from);
      if (first > 0 && second > 0) break;
    }
    Sleep(200);
  }
  ASSERT_GT(first, 0);
  EXPECT_EQ(first, second) << "tab stop at " << (first - caret.left) / cw << " cells";
  EXPECT_GE(first - caret.left, 3 * cw);
  EXPECT_LT(first - caret.left, 6 * cw);
  E2eScreenshotPng((dir.substr(2) + "/autotab.png").c_str());  // for a look by eye
  EXPECT_EQ(Finish(&app), 0u);
}

// Ends the dialog as a click on one of its buttons does.
void PressButton(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

bool WaitGone(HWND w) {
  for (int i = 0; i < 300 && IsWindow(w); i++) Sleep(100);
  return !IsWindow(w);
}

// @DialogCancel reads the button that ended the macro's last dialog (Cancel,
// then OK of the go-to-line dialog); @ToolListType = 3 shows the directory
// in the resident list and @ToolListPos = 1 docks it at the top; @ResidentBV
// adds the notification-area icon, and the frame's "常駐解除" ends it.
TEST(Macro, DialogButtonResidentListAndResidentModeFromAMacro) {
  std::string dir = E2eTestDir("e2e_macro", "resident",
                               "[Mode]\r\nAlwaysWinPrint=TRUE\r\nAlwaysWin=1\r\nAlwaysWinPos=101\r\n"
                               "AlwaysWinyDot=120\r\n");
  ASSERT_TRUE(E2eWriteFile(dir + "/a.txt", "one\r\ntwo\r\n"));
  E2eApp app = {};
  E2eAppGuard guard{&app};
  // The -M macro runs before the frame shows: the start waits for its dialog.
  ASSERT_TRUE(E2eWriteFile(dir + "/run.mac",
                         "proc main\r\n"
                         "  w = @OpenFile(\"" + dir + "/a.txt\")\r\n"
                         "  if w = 0 then end\r\n"
                         "  MoveLine\r\n"
                         "  c = @DialogCancel\r\n"
                         "  MoveLine\r\n"
                         "  k = @DialogCancel\r\n"
                         "  @ToolListType = 3\r\n"
                         "  @ToolListPos = 1\r\n"
                         "  @ResidentBV = 1\r\n"
                         "  Line = 1: BytePos = 1\r\n"
                         "  Insert Str$(c) + Str$(k) + Str$(@ToolListType) + Str$(@ToolListPos) + "
                         "Str$(@ResidentBV) + \":\"\r\n"
                         "  FileSave\r\n"
                         "endproc\r\n"));
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg("-M" + dir + "/run.mac"),
                       "#32770", 30000, dir.c_str()));
  HWND first = app.frame;
  app.frame = E2eWaitWindow(app.pi.dwProcessId, kFrame, 30000);
  ASSERT_NE(app.frame, nullptr);
  PressButton(first, IDCANCEL);
  ASSERT_TRUE(WaitGone(first));
  HWND second = E2eWaitDialog(app.pi.dwProcessId, "", 30000);
  ASSERT_NE(second, nullptr) << E2eDescribeWindows(app.pi.dwProcessId);
  SendMessageA(GetDlgItem(second, IDC_GOTO_TEXT), WM_SETTEXT, 0, (LPARAM)"2");
  PressButton(second, IDOK);
  ASSERT_TRUE(WaitGone(second));
  EXPECT_TRUE(WaitContent(dir + "/a.txt", "-1031-1:one\r\ntwo\r\n", 30000)) << E2eReadFile(dir + "/a.txt");

  HWND panel = E2eFindChild(app.frame, "BVWclassListP");
  ASSERT_NE(panel, nullptr);
  HWND list = E2eFindChild(panel, "ListBox");
  E2eSettle(app);
  RECT p = {}, frame = {}, client = {};
  GetWindowRect(panel, &p);
  GetWindowRect(E2eFindChild(app.frame, "MDIClient"), &client);
  GetClientRect(app.frame, &frame);
  EXPECT_EQ(p.right - p.left, frame.right);  // across the top, the client below it
  EXPECT_EQ(p.bottom - p.top, 120);
  EXPECT_LE(p.bottom, client.top);
  // The files of the current directory (the test's folder) follow its heading.
  // The documents list held one line; now the heading and a.txt, BVW.INI
  // and run.mac at least.
  EXPECT_GE(SendMessageA(list, LB_GETCOUNT, 0, 0), 4);
  E2eScreenshotPng((dir.substr(2) + "/resident.png").c_str());
  EXPECT_NE(SendMessageA(app.frame, WMU_GETTRAYICON, 0, 0), 0);
  PostMessageA(app.frame, WM_COMMAND, IDM_END_RESIDENT, 0);  // "常駐解除": ends for real
  DWORD code = 99;
  EXPECT_TRUE(E2eClose(&app, 30000, &code));
}

}  // namespace
