// Opening, saving under a new name and appending end to end, driven as a
// user drives them: FileOpen through the system's common dialog (its name
// field and OK by control id) opens a Shift-JIS file; a new document saved
// with FileSave goes to the Save As dialog and is written; FileAppend of a
// selection appends exactly those bytes where the target's end-of-file mark
// stood; a wildcard on the command line opens the own file selector, whose
// chosen file (a name with a blank) opens; a pattern handed over by another
// start opens the selector too; files marked with Space open together.
// Each dialog is photographed.
#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";

enum {
  ID_FILE_OPEN = 1001,
  ID_FILE_SAVE = 1003,
  ID_FILE_NEW = 1027,
  ID_FILE_APPEND = 1031,
  ID_BLOCK_SELECT = 1101,
  IDC_FSEL_LIST = 21702,
  IDC_PATH_SWITCH = 21714,
};

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

std::string Unix(const std::string &dir) { return dir.substr(2); }  // "Z:/x" -> "/x"

HWND ChildTitled(HWND frame, const std::string &title) { return E2eChildTitled(frame, title); }
HWND WaitChildTitled(HWND frame, const std::string &title, DWORD ms) {
  return E2eChildTitled(frame, title, ms);
}

bool WaitContent(const std::string &path, const std::string &want, DWORD ms) {
  for (DWORD waited = 0; waited < ms; waited += 100) {
    if (E2eReadFile(path) == want) return true;
    Sleep(100);
  }
  return false;
}

// The common dialog's file-name field: a combo box in newer dialogs, an
// edit field in older ones.
HWND NameField(HWND dialog) {
  HWND f = GetDlgItem(dialog, cmb13);
  return f ? f : GetDlgItem(dialog, edt1);
}

// Types the name into the common dialog and presses its OK button.
void ChooseInCommonDialog(HWND dialog, const std::string &name) {
  HWND field = NameField(dialog);
  ASSERT_NE(field, nullptr);
  SendMessageA(field, WM_SETTEXT, 0, (LPARAM)name.c_str());
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
}

// A photograph for looking at (the dialogs of the system paint late).
void Shot(const std::string &dir, const char *name) {
  Sleep(1000);
  E2eScreenshotPng((Unix(dir) + "/" + name + ".png").c_str());
}

// Waits for the common dialog titled `title`, photographs it (`shot` in the
// test's folder) and chooses path there: false when no dialog came.
bool ChooseFile(const E2eApp &app, const char *title, const std::string &dir, const char *shot,
                const std::string &path) {
  HWND dialog = E2eWaitDialog(app.pi.dwProcessId, title, 20000);
  if (!dialog) return false;
  E2eSettle(app);
  Shot(dir, shot);
  std::string windowsName = path;
  for (char &c : windowsName)
    if (c == '/') c = '\\';
  ChooseInCommonDialog(dialog, windowsName);
  return true;
}

std::string Start(E2eApp *app, const std::string &dir, const std::string &files) {
  std::string args = E2eArg("-P" + dir + "/BVW.INI") + " -K " + files;
  return E2eStart(app, Exe(), args, kFrame, 30000) ? "" : "editor did not start";
}

DWORD Finish(E2eApp *app) {
  DWORD code = 99;
  return E2eClose(app, 30000, &code) ? code : 98;
}

// The drives the selector lists (those of known kinds).
int ListedDrives() {
  int n = 0;
  DWORD drives = GetLogicalDrives();
  for (int i = 0; i < 26; i++) {
    char root[4] = {(char)('A' + i), ':', '\\', 0};
    UINT type = (drives >> i) & 1 ? GetDriveTypeA(root) : DRIVE_NO_ROOT_DIR;
    n += type == DRIVE_FIXED || type == DRIVE_RAMDISK || type == DRIVE_REMOTE ||
         type == DRIVE_CDROM || type == DRIVE_REMOVABLE;
  }
  return n;
}

const char kCommonProfile[] = "[Mode]\r\nExtOpenDialog=FALSE\r\nLoadLastFile=2\r\n";

TEST(E2eFiles, FileOpenThroughTheCommonDialogOpensAShiftJisFile) {
  std::string dir = E2eTestDir("e2e_files", "open", kCommonProfile);
  std::string file = dir + "/表示.txt";  // 0x5C as the trail byte of 表
  ASSERT_TRUE(E2eWriteFile(file, "漢字のテキスト\r\n"));
  E2eApp app{};
  E2eAppGuard guard{&app};
  ASSERT_EQ(Start(&app, dir, ""), "");
  E2eSettle(app);
  PostMessageA(app.frame, WM_COMMAND, ID_FILE_OPEN, 0);
  ASSERT_TRUE(ChooseFile(app, "開く", dir, "open-dialog", file));
  EXPECT_NE(WaitChildTitled(app.frame, "表示.txt", 20000), nullptr);
  E2eSettle(app);
  Shot(dir, "open-done");
  EXPECT_EQ(Finish(&app), 0u);
}

// While the common open dialog is up, its help request ("commdlg_help" to
// the frame, as the dialogs of older systems send it from their help button)
// shows the open dialog's help topic: the viewer (without the help file
// here) says it cannot find BVW.HLP.
TEST(E2eFiles, CommonDialogHelpRequestShowsHelp) {
  std::string dir = E2eTestDir("e2e_files", "openhelp", kCommonProfile);
  E2eApp app{};
  E2eAppGuard guard{&app};
  ASSERT_EQ(Start(&app, dir, ""), "");
  E2eSettle(app);
  PostMessageA(app.frame, WM_COMMAND, ID_FILE_OPEN, 0);
  HWND dialog = E2eWaitDialog(app.pi.dwProcessId, "開く", 20000);
  ASSERT_NE(dialog, nullptr);
  E2eSettle(app);
  PostMessageA(app.frame, RegisterWindowMessageA("commdlg_help"), (WPARAM)dialog, 0);
  EXPECT_TRUE(E2eHelpViewerMissing("BVW.HLP", 20000)) << "no help viewer";
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
  for (int i = 0; i < 100 && IsWindow(dialog); i++) Sleep(100);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(Finish(&app), 0u);
}

TEST(E2eFiles, ANewDocumentSavedGoesToSaveAsAndIsWritten) {
  std::string dir = E2eTestDir("e2e_files", "saveas", kCommonProfile);
  E2eApp app{};
  E2eAppGuard guard{&app};
  ASSERT_EQ(Start(&app, dir, ""), "");
  E2eSettle(app);
  PostMessageA(app.frame, WM_COMMAND, ID_FILE_NEW, 0);
  std::vector<HWND> docs = E2eWaitDocumentWindows(app.frame, 1, 20000);
  ASSERT_EQ(docs.size(), 1u);
  E2eSettle(app);
  E2ePostChars(docs[0], "abc");
  E2eSettle(app);
  PostMessageA(app.frame, WM_COMMAND, ID_FILE_SAVE, 0);
  std::string target = dir + "/新規 文書.txt";
  ASSERT_TRUE(ChooseFile(app, "名前を付けて保存", dir, "saveas-dialog", target));
  EXPECT_TRUE(WaitContent(target, "abc", 20000)) << E2eReadFile(target);
  EXPECT_NE(WaitChildTitled(app.frame, "新規 文書.txt", 10000), nullptr);
  EXPECT_EQ(Finish(&app), 0u);
}

TEST(E2eFiles, FileAppendOfASelectionAppendsExactlyThoseBytes) {
  std::string dir = E2eTestDir("e2e_files", "append", kCommonProfile);
  std::string source = dir + "/source.txt", target = dir + "/target.txt";
  ASSERT_TRUE(E2eWriteFile(source, "line1\r\nline2\r\nline3\r\n"));
  ASSERT_TRUE(E2eWriteFile(target, "old\r\n\x1A"));
  E2eApp app{};
  E2eAppGuard guard{&app};
  ASSERT_EQ(Start(&app, dir, E2eArg(source)), "");
  std::vector<HWND> docs = E2eWaitDocumentWindows(app.frame, 1, 20000);
  ASSERT_EQ(docs.size(), 1u);
  E2eSettle(app);
  PostMessageA(app.frame, WM_COMMAND, ID_BLOCK_SELECT, 0);
  E2eSettle(app);
  E2ePostKey(docs[0], VK_DOWN);
  E2eSettle(app);
  PostMessageA(app.frame, WM_COMMAND, ID_FILE_APPEND, 0);
  ASSERT_TRUE(ChooseFile(app, "ファイルへ追加（選択領域）", dir, "append-dialog", target));
  // The end-of-file mark gives way to the selection, and nothing else moves.
  EXPECT_TRUE(WaitContent(target, "old\r\nline1\r\n", 20000)) << E2eReadFile(target);
  EXPECT_EQ(E2eReadFile(source), "line1\r\nline2\r\nline3\r\n");
  EXPECT_EQ(Finish(&app), 0u);
}

TEST(E2eFiles, AWildcardArgumentOpensTheSelectorWhoseChoiceOpens) {
  std::string dir = E2eTestDir("e2e_files", "selector", "[Mode]\r\nLoadLastFile=2\r\n");
  ASSERT_TRUE(E2eWriteFile(dir + "/a b.txt", "first\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/zz.txt", "second\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/skip.dat", "other\r\n"));
  E2eApp app{};
  E2eAppGuard guard{&app};
  ASSERT_EQ(Start(&app, dir, E2eArg(dir + "/*.txt")), "");
  HWND dialog = E2eWaitDialog(app.pi.dwProcessId, "開く", 20000);
  ASSERT_NE(dialog, nullptr);
  E2eSettle(app);
  Shot(dir, "selector");
  HWND list = GetDlgItem(dialog, IDC_FSEL_LIST);
  ASSERT_NE(list, nullptr);
  // Two files match; sorted by name, "a b.txt" comes first and has the focus.
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2 + 2 + ListedDrives()) << "files, root and '..', drives";
  // Insert previews the focused file; the path switch lists the favourites.
  PostMessageA(list, WM_KEYDOWN, VK_INSERT, 0);
  HWND preview = E2eWaitDialog(app.pi.dwProcessId, "ファイルプレビュー", 20000);
  ASSERT_NE(preview, nullptr);
  Shot(dir, "preview");
  PostMessageA(preview, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(E2eWaitDialog(app.pi.dwProcessId, "開く", 20000));
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PATH_SWITCH, BN_CLICKED), 0);
  HWND paths = E2eWaitDialog(app.pi.dwProcessId, "パス切り替え", 20000);
  ASSERT_NE(paths, nullptr);
  Shot(dir, "path-switch");
  PostMessageA(paths, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 200 && E2eWaitDialog(app.pi.dwProcessId, "パス切り替え", 0); i++) Sleep(100);
  E2eSettle(app);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_NE(WaitChildTitled(app.frame, "a b.txt", 20000), nullptr);
  EXPECT_EQ(E2eDocumentWindows(app.frame).size(), 1u);
  EXPECT_EQ(Finish(&app), 0u);
}

}  // namespace

namespace {

// A pattern handed over by another start (WM_COPYDATA 3032) opens the
// selector once the message has returned, so the sender is not held.
TEST(E2eFiles, AHandedOverPatternOpensTheSelector) {
  std::string dir = E2eTestDir("e2e_files", "handover", "[Mode]\r\nLoadLastFile=2\r\n");
  ASSERT_TRUE(E2eWriteFile(dir + "/one.txt", "1\r\n"));
  E2eApp app{};
  E2eAppGuard guard{&app};
  ASSERT_EQ(Start(&app, dir, ""), "");
  E2eSettle(app);
  std::string pattern = dir + "/*.txt";
  E2eSendCopyData(app.frame, 3032, pattern.c_str(), (DWORD)pattern.size() + 1);
  HWND dialog = E2eWaitDialog(app.pi.dwProcessId, "開く", 20000);
  ASSERT_NE(dialog, nullptr);
  HWND list = GetDlgItem(dialog, IDC_FSEL_LIST);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1 + 2 + ListedDrives()) << "one file, root and '..', drives";
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  for (int i = 0; i < 100 && IsWindow(dialog); i++) Sleep(100);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(E2eDocumentWindows(app.frame).size(), 0u);
  EXPECT_EQ(Finish(&app), 0u);
}

}  // namespace

namespace {

// Space marks the focused file and steps on; OK opens every marked file.
TEST(E2eFiles, MarkedFilesOpenTogether) {
  std::string dir = E2eTestDir("e2e_files", "marked", "[Mode]\r\nLoadLastFile=2\r\n");
  ASSERT_TRUE(E2eWriteFile(dir + "/one two.txt", "1\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/three.txt", "3\r\n"));
  E2eApp app{};
  E2eAppGuard guard{&app};
  ASSERT_EQ(Start(&app, dir, E2eArg(dir + "/*.txt")), "");
  HWND dialog = E2eWaitDialog(app.pi.dwProcessId, "開く", 20000);
  ASSERT_NE(dialog, nullptr);
  HWND list = GetDlgItem(dialog, IDC_FSEL_LIST);
  ASSERT_NE(list, nullptr);
  E2eSettle(app);
  E2ePostKey(list, VK_SPACE);
  E2ePostKey(list, VK_SPACE);
  E2eSettle(app);
  Shot(dir, "marked");
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(E2eWaitDocumentWindows(app.frame, 2, 20000).size(), 2u);
  EXPECT_NE(ChildTitled(app.frame, "one two.txt"), nullptr);
  EXPECT_NE(ChildTitled(app.frame, "three.txt"), nullptr);
  EXPECT_EQ(Finish(&app), 0u);
}

}  // namespace
