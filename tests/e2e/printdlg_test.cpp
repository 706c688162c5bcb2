// The print dialogs end to end on the test printer, as a user works them:
// 印刷(&P) of the installed file menu opens the print dialog 268 titled with
// the printer; each of its dialogs (headers and footers 269, line breaks
// 272, the format list in load 273 and save 274 mode with the name dialog
// 275, shading 278, the print font) opens with every control inside its
// window; Cancel undoes the dialog's changes and Shift-Esc keeps them; a
// changed characters-per-line count stays for the next print and, saved as
// format 1, is in the profile after exit; OK prints into the output file,
// and so does the macro procedure FilePrintOK without waiting for the user.
// A format whose printer does not exist opens the dialog but prints nothing
// and says why.  Every dialog is photographed (testtmp/e2e_printdlg).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"
#include "tests/e2e/testprinter.h"

namespace {

const char kFrame[] = "BVWclassframe32";
enum {
  IDM_FILE_PRINT = 1029,
  PRINT_HEADERS = 26800, PRINT_NUMBER = 26811, PRINT_SELECTED = 26812, PRINT_PAPER = 26824,
  PRINT_FONT = 26819, PRINT_FONTNAME = 26825, FONT_FACES = 21300, PRINT_KINSOKU = 26829, PRINT_LOAD = 26830, PRINT_SAVE = 26831,
  PRINT_SHADING = 26834, PRINT_WIDTH = 26850, PRINT_HEIGHT = 26851, PRINT_TOP = 26852,
  PRINT_BOTTOM = 26855, PRINT_COLUMNS = 26859, PRINT_PAGES = 26828,
  PHEAD_TEXT1 = 26900, PHEAD_POS1_LEFT = 26902, PHEAD_HINTS = 26945,
  PKIN_TOP = 27204, PKIN_TOPCHARS = 27200,
  PFMT_CURRENT = 27300, PFMT_LIST = 27301, PFMT_DELETE = 27302,
  PNAME_NAME = 27500,
  PSHADE_ON = 27810, PSHADE_LIST1 = 27800, PSHADE_COMMENT = 27806,
  DLG_STATUS = 500,
};

std::string UnixDir(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  return std::string(bin ? bin : "/tmp") + "/testtmp/e2e_printdlg/" + name;
}

// A fresh folder with the program, the installed key file (its menus), a
// profile and a three-line Japanese document.
std::string TestDir(const char *name, const std::string &profile) {
  std::string unix = UnixDir(name);
  E2eRunUnix(("/bin/rm -rf " + E2eSh(unix) + "; /bin/mkdir -p " + E2eSh(unix)).c_str(), 10000);
  std::string dir = "Z:" + unix;
  CopyFileA(E2eBuildPath("editor/view/bvw32.exe").c_str(), (dir + "/bvw32.exe").c_str(), FALSE);
  CopyFileA(E2eBuildPath("editor/view/BVWKEY.INI").c_str(), (dir + "/BVWKEY.INI").c_str(), FALSE);
  E2eWriteFile(dir + "/BVW.INI", profile);
  E2eWriteFile(dir + "/t.txt", "印刷の試験です\r\n二行目\r\nthird line\r\n");
  return dir;
}

// The job's output goes to this file (the print loop's output seam).
std::string OutputFile(const std::string &dir) { return dir + "/out.ps"; }

bool Start(E2eApp *app, const std::string &dir) {
  SetEnvironmentVariableA("BV_PRINT_OUTPUT", OutputFile(dir).c_str());
  bool ok = E2eStart(app, dir + "/bvw32.exe",
                     E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-F" + dir + "/BVWMODE.INI") +
                         " " + E2eArg("-K" + dir + "/BVWKEY.INI") + " " + E2eArg(dir + "/t.txt"),
                     kFrame, 30000);
  SetEnvironmentVariableA("BV_PRINT_OUTPUT", nullptr);
  return ok && E2eWaitDocumentWindows(app->frame, 1, 20000).size() == 1;
}

void Photo(const char *dir, const char *name) {
  E2eScreenshotPng((UnixDir(dir) + "/" + name + ".png").c_str());
}

void Press(HWND d, int id) {
  PostMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(d, id));
}

bool Closed(HWND d) {
  for (int i = 0; i < 150 && IsWindow(d) && IsWindowVisible(d); i++) Sleep(100);
  return !(IsWindow(d) && IsWindowVisible(d));
}

std::string Text(HWND w) {
  char text[512] = "";
  SendMessageA(w, WM_GETTEXT, sizeof text, (LPARAM)text);
  return text;
}
std::string ItemText(HWND d, int id) { return Text(GetDlgItem(d, id)); }

// A dialog of the process titled with `title` that is not one of `others`.
// The dialogs are looked for among all top-level windows of the process, for
// up to 20 s.
struct NewDialog {
  DWORD pid;
  const char *title;
  const std::vector<HWND> *others;
  HWND found;
};
BOOL CALLBACK FindNewDialog(HWND w, LPARAM p) {
  NewDialog *a = (NewDialog *)p;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[16] = "", title[256] = "";
  GetClassNameA(w, cls, sizeof cls);
  GetWindowTextA(w, title, sizeof title);
  if (pid != a->pid || std::strcmp(cls, "#32770") || !IsWindowVisible(w) ||
      !std::strstr(title, a->title))
    return TRUE;
  for (HWND o : *a->others)
    if (o == w) return TRUE;
  a->found = w;
  return FALSE;
}
HWND WaitNew(const E2eApp &app, const char *title, std::vector<HWND> others) {
  DWORD start = GetTickCount();
  do {
    NewDialog a = {app.pi.dwProcessId, title, &others, nullptr};
    EnumWindows(FindNewDialog, (LPARAM)&a);
    if (a.found) return a.found;
    Sleep(50);
  } while (GetTickCount() - start < 20000);
  return nullptr;
}

// The file menu's 印刷(&P) with real keys.
HWND OpenFromMenu(const E2eApp &app) {
  SetForegroundWindow(app.frame);
  E2eSettle(app);
  if (!E2eXKeys("alt")) return nullptr;
  E2eSettle(app);
  if (!E2eXKeys("f")) return nullptr;
  E2eSettle(app);
  if (!E2eXKeys("p")) return nullptr;
  HWND d = E2eWaitDialog(app.pi.dwProcessId, "印刷 (", 20000);
  if (d) E2eSettle(app);
  return d;
}

// Starts the editor in a fresh folder and opens the print dialog from the menu.
HWND StartAndOpen(E2eApp *app, const std::string &dir) {
  if (!Start(app, dir)) return nullptr;
  return OpenFromMenu(*app);
}

// The ids of the visible controls that stand (partly) outside the client area.
struct OutsideWalk {
  HWND dialog;
  RECT client;
  std::string out;
};
BOOL CALLBACK CheckInside(HWND c, LPARAM p) {
  OutsideWalk *w = (OutsideWalk *)p;
  if (GetParent(c) != w->dialog || !IsWindowVisible(c)) return TRUE;
  RECT r;
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, w->dialog, (POINT *)&r, 2);
  if (r.left < w->client.left || r.top < w->client.top || r.right > w->client.right ||
      r.bottom > w->client.bottom)
    w->out += std::to_string(GetDlgCtrlID(c)) + " ";
  return TRUE;
}
std::string ControlsOutside(HWND d) {
  OutsideWalk walk{d, {}, ""};
  GetClientRect(d, &walk.client);
  EnumChildWindows(d, CheckInside, (LPARAM)&walk);
  return walk.out;
}

// Opens a sub-dialog of `owner` with its button, checks and photographs it.
HWND OpenSub(const E2eApp &app, HWND owner, int button, const char *title, const char *photo,
             const char *dir) {
  Press(owner, button);
  HWND d = WaitNew(app, title, {owner});
  if (!d) return nullptr;
  E2eSettle(app);
  EXPECT_EQ("", ControlsOutside(d)) << title;
  Photo(dir, photo);
  return d;
}

// Ends the editor as a user does; it must end cleanly.
void CloseEditor(E2eApp *app) {
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// Selects a line of a list box as a click does (the selection notice follows).
void SelectLine(HWND d, int id, int line) {
  SendDlgItemMessageA(d, id, LB_SETCURSEL, (WPARAM)line, 0);
  PostMessageA(d, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), (LPARAM)GetDlgItem(d, id));
}

// Every test prints on the test printer, made the default printer first.
class PrintDialogs : public ::testing::Test {
 protected:
  static bool printerReady;
  static std::string printerWhy;
  static void SetUpTestSuite() { printerReady = EnsureTestPrinter(&printerWhy); }
  void SetUp() override { ASSERT_TRUE(printerReady) << printerWhy; }
};
bool PrintDialogs::printerReady = false;
std::string PrintDialogs::printerWhy;

std::string ValueIn(const std::string &text, const char *section, const char *key) {
  std::string head = std::string("[") + section + "]";
  size_t at = text.find(head);
  if (at == std::string::npos) return "<no section>";
  size_t end = text.find("\n[", at + 1);
  std::string body = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  std::string k = std::string("\n") + key + "=";
  size_t p = body.find(k);
  if (p == std::string::npos) return "<no key>";
  p += k.size();
  return body.substr(p, body.find_first_of("\r\n", p) - p);
}

TEST_F(PrintDialogs, EveryDialogOpensWithItsControlsInside) {
  std::string dir = TestDir("dialogs", "");
  E2eApp app;
  E2eAppGuard guard{&app};
  HWND d = StartAndOpen(&app, dir);
  ASSERT_NE(nullptr, d) << E2eDescribeWindows(app.pi.dwProcessId);
  EXPECT_NE(std::string::npos, Text(d).find("(BV Test Printer)")) << Text(d);
  EXPECT_EQ("", ControlsOutside(d));
  EXPECT_EQ("80", ItemText(d, PRINT_WIDTH));
  EXPECT_EQ("明朝", ItemText(d, PRINT_FONTNAME));
  EXPECT_NE(std::string::npos, ItemText(d, PRINT_PAPER).find("A4")) << ItemText(d, PRINT_PAPER);
  EXPECT_EQ("?? ページ", ItemText(d, PRINT_PAGES));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, PRINT_SELECTED)));  // no selection
  Photo("dialogs", "print");

  HWND h = OpenSub(app, d, PRINT_HEADERS, "ヘッダ・フッタ", "headers", "dialogs");
  ASSERT_NE(nullptr, h);
  EXPECT_EQ(23, (int)SendDlgItemMessageA(h, PHEAD_HINTS, LB_GETCOUNT, 0, 0));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, PHEAD_TEXT1)));  // position "none"
  SendDlgItemMessageA(h, PHEAD_POS1_LEFT, BM_SETCHECK, BST_CHECKED, 0);
  SendDlgItemMessageA(h, PHEAD_POS1_LEFT - 1, BM_SETCHECK, BST_UNCHECKED, 0);
  Press(h, PHEAD_POS1_LEFT);
  for (int i = 0; i < 100 && !IsWindowEnabled(GetDlgItem(h, PHEAD_TEXT1)); i++) Sleep(100);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, PHEAD_TEXT1)));
  Press(h, IDCANCEL);
  ASSERT_TRUE(Closed(h));

  HWND k = OpenSub(app, d, PRINT_KINSOKU, "禁則処理", "kinsoku", "dialogs");
  ASSERT_NE(nullptr, k);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(k, PKIN_TOPCHARS)));  // the rule is off
  EXPECT_FALSE(ItemText(k, PKIN_TOPCHARS).empty());
  Press(k, IDCANCEL);
  ASSERT_TRUE(Closed(k));

  HWND s = OpenSub(app, d, PRINT_SHADING, "強調印刷設定", "shading", "dialogs");
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(6, (int)SendDlgItemMessageA(s, PSHADE_LIST1, CB_GETCOUNT, 0, 0));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(s, PSHADE_LIST1)));  // shading off
  SendDlgItemMessageA(s, PSHADE_ON, BM_SETCHECK, BST_CHECKED, 0);
  Press(s, PSHADE_ON);
  for (int i = 0; i < 100 && !IsWindowEnabled(GetDlgItem(s, PSHADE_LIST1)); i++) Sleep(100);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(s, PSHADE_LIST1)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(s, PSHADE_COMMENT)));  // a text file has no comments
  SendDlgItemMessageA(s, PSHADE_LIST1, CB_SETCURSEL, 2, 0);
  E2eSettle(app);
  Photo("dialogs", "shading-on");
  Press(s, IDCANCEL);
  ASSERT_TRUE(Closed(s));

  // The print font: the font dialog in printer mode, over the printer's faces.
  HWND f = OpenSub(app, d, PRINT_FONT, "フォント設定", "font", "dialogs");
  ASSERT_NE(nullptr, f);
  EXPECT_GT((int)SendDlgItemMessageA(f, FONT_FACES, LB_GETCOUNT, 0, 0), 0);
  Press(f, IDCANCEL);
  ASSERT_TRUE(Closed(f));

  HWND l = OpenSub(app, d, PRINT_LOAD, "印刷書式の読み込み", "load", "dialogs");
  ASSERT_NE(nullptr, l);
  EXPECT_EQ("現在の印刷書式番号 1", ItemText(l, PFMT_CURRENT));
  EXPECT_EQ(5, (int)SendDlgItemMessageA(l, PFMT_LIST, LB_GETCOUNT, 0, 0));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(l, IDOK)));
  SelectLine(l, PFMT_LIST, 1);
  for (int i = 0; i < 100 && IsWindowEnabled(GetDlgItem(l, IDOK)); i++) Sleep(100);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(l, IDOK)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(l, PFMT_DELETE)));
  Press(l, IDCANCEL);
  ASSERT_TRUE(Closed(l));

  HWND v = OpenSub(app, d, PRINT_SAVE, "印刷書式の保存", "save", "dialogs");
  ASSERT_NE(nullptr, v);
  HWND n = OpenSub(app, v, IDOK, "印刷書式の保存", "name", "dialogs");
  ASSERT_NE(nullptr, n);
  EXPECT_EQ("標準フォーマット", ItemText(n, PNAME_NAME));
  Press(n, IDCANCEL);
  ASSERT_TRUE(Closed(n));
  Press(v, IDCANCEL);
  ASSERT_TRUE(Closed(v));

  Press(d, IDCANCEL);
  ASSERT_TRUE(Closed(d));
  CloseEditor(&app);
}

// A changed width prints, stays for the next print of the session, and is in
// the profile after exit once saved as format 1.
TEST_F(PrintDialogs, AChangedWidthPrintsAndIsSavedWithTheFormat) {
  std::string dir = TestDir("width", "");
  {
    E2eApp app;
    E2eAppGuard guard{&app};
    HWND d = StartAndOpen(&app, dir);
    ASSERT_NE(nullptr, d) << E2eDescribeWindows(app.pi.dwProcessId);
    SetDlgItemTextA(d, PRINT_WIDTH, "100");
    E2eSettle(app);
    Press(d, IDOK);
    ASSERT_TRUE(Closed(d)) << ItemText(d, DLG_STATUS);
    std::string out = OutputFile(dir);
    ASSERT_TRUE(E2eWaitFile(out.c_str(), 30000));
    EXPECT_EQ(0u, E2eReadFile(out).find("%!PS"));

    d = OpenFromMenu(app);  // the same session: the changed width stays
    ASSERT_NE(nullptr, d);
    EXPECT_EQ("100", ItemText(d, PRINT_WIDTH));
    HWND v = OpenSub(app, d, PRINT_SAVE, "印刷書式の保存", "save", "width");
    ASSERT_NE(nullptr, v);
    HWND n = OpenSub(app, v, IDOK, "印刷書式の保存", "name", "width");
    ASSERT_NE(nullptr, n);
    SetDlgItemTextA(n, PNAME_NAME, "百桁");
    Press(n, IDOK);
    ASSERT_TRUE(Closed(n));
    ASSERT_TRUE(Closed(v));
    Press(d, IDCANCEL);
    ASSERT_TRUE(Closed(d));
    CloseEditor(&app);
  }
  std::string profile = E2eReadFile(dir + "/BVW.INI");
  EXPECT_EQ("100", ValueIn(profile, "Print1", "Width")) << profile;
  EXPECT_EQ("百桁", ValueIn(profile, "Print1", "FormatName"));
  EXPECT_EQ("BV Test Printer", ValueIn(profile, "Print1", "Device"));
  EXPECT_EQ("", ValueIn(profile, "Print2", "FormatName"));
  EXPECT_EQ("<no key>", ValueIn(profile, "Print2", "Width"));
}

// Cancel undoes what was changed in the dialog; Shift-Esc leaves it and
// keeps the changes for the next print.
TEST_F(PrintDialogs, CancelUndoesTheChangesAndShiftEscapeKeepsThem) {
  std::string dir = TestDir("cancel", "");
  E2eApp app;
  E2eAppGuard guard{&app};
  HWND d = StartAndOpen(&app, dir);
  ASSERT_NE(nullptr, d) << E2eDescribeWindows(app.pi.dwProcessId);
  SetDlgItemTextA(d, PRINT_WIDTH, "90");
  Press(d, PRINT_NUMBER);
  SendDlgItemMessageA(d, PRINT_NUMBER, BM_SETCHECK, BST_CHECKED, 0);
  E2eSettle(app);
  Press(d, IDCANCEL);
  ASSERT_TRUE(Closed(d));
  d = OpenFromMenu(app);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ("80", ItemText(d, PRINT_WIDTH));
  EXPECT_EQ(BST_UNCHECKED, (int)SendDlgItemMessageA(d, PRINT_NUMBER, BM_GETCHECK, 0, 0));

  SetDlgItemTextA(d, PRINT_WIDTH, "90");
  E2eSettle(app);
  SetForegroundWindow(d);
  E2eSettle(app);
  ASSERT_TRUE(E2eXKeys("shift+Escape"));
  ASSERT_TRUE(Closed(d));
  d = OpenFromMenu(app);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ("90", ItemText(d, PRINT_WIDTH));
  Press(d, IDCANCEL);
  ASSERT_TRUE(Closed(d));
  CloseEditor(&app);
}

// Loading format 2 fills every field of the print dialog with it (the
// fields' change notices do not store the half-loaded dialog over it).
TEST_F(PrintDialogs, LoadingAFormatFillsTheDialog) {
  std::string dir = TestDir("load",
                            "[Print2]\r\nFormatName=二番\r\nWidth=120\r\nHeight=60\r\n"
                            "SpaceTop=20\r\nSpaceBottom=15\r\nDankkumi=2\r\nNumber=TRUE\r\n");
  E2eApp app;
  E2eAppGuard guard{&app};
  HWND d = StartAndOpen(&app, dir);
  ASSERT_NE(nullptr, d) << E2eDescribeWindows(app.pi.dwProcessId);
  HWND l = OpenSub(app, d, PRINT_LOAD, "印刷書式の読み込み", "load", "load");
  ASSERT_NE(nullptr, l);
  SelectLine(l, PFMT_LIST, 1);
  for (int i = 0; i < 100 && !IsWindowEnabled(GetDlgItem(l, IDOK)); i++) Sleep(100);
  Press(l, IDOK);
  ASSERT_TRUE(Closed(l));
  for (int i = 0; i < 100 && ItemText(d, PRINT_WIDTH) != "120"; i++) Sleep(100);
  EXPECT_EQ("120", ItemText(d, PRINT_WIDTH));
  EXPECT_EQ("60", ItemText(d, PRINT_HEIGHT));
  EXPECT_EQ("20", ItemText(d, PRINT_TOP));
  EXPECT_EQ("15", ItemText(d, PRINT_BOTTOM));
  EXPECT_EQ("2", ItemText(d, PRINT_COLUMNS));
  EXPECT_EQ(BST_CHECKED, (int)SendDlgItemMessageA(d, PRINT_NUMBER, BM_GETCHECK, 0, 0));
  E2eSettle(app);
  Photo("load", "print");
  Press(d, IDCANCEL);
  ASSERT_TRUE(Closed(d));
  CloseEditor(&app);
}

// The macro procedure FilePrintOK: the print dialog presses OK by itself
// and the document prints.
TEST_F(PrintDialogs, FilePrintOKPrintsWithoutAQuestion) {
  std::string dir = TestDir("macro", "");
  ASSERT_TRUE(E2eWriteFile(dir + "/run.mac",
                           "proc main\r\n"
                           "  w = @OpenFile(\"" + dir + "/t.txt\")\r\n"
                           "  if w = 0 then end\r\n"
                           "  FilePrintOK\r\n"
                           "endproc\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  SetEnvironmentVariableA("BV_PRINT_OUTPUT", OutputFile(dir).c_str());
  bool started = E2eStart(
      &app, E2eBuildPath("editor/view/bvw32.exe"),
      E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg("-M" + dir + "/run.mac"), kFrame, 30000);
  SetEnvironmentVariableA("BV_PRINT_OUTPUT", nullptr);
  ASSERT_TRUE(started);
  std::string out = OutputFile(dir);
  ASSERT_TRUE(E2eWaitFile(out.c_str(), 60000)) << E2eDescribeWindows(app.pi.dwProcessId);
  EXPECT_EQ(0u, E2eReadFile(out).find("%!PS"));
  EXPECT_EQ(nullptr, E2eWaitDialog(app.pi.dwProcessId, "印刷 (", 100));  // closed by itself
  CloseEditor(&app);
}

// A format whose printer is gone: the dialog opens, OK prints nothing and
// the status bar says why.
TEST_F(PrintDialogs, APrinterThatCannotBeOpenedPrintsNothing) {
  std::string dir = TestDir("noprinter",
                            "[Print1]\r\nFormatName=gone\r\nDevice=No Such Printer\r\n"
                            "Driver=wineps.drv\r\nOutput=FILE:\r\n");
  E2eApp app;
  E2eAppGuard guard{&app};
  HWND d = StartAndOpen(&app, dir);
  ASSERT_NE(nullptr, d) << E2eDescribeWindows(app.pi.dwProcessId);
  Press(d, IDOK);
  std::string status;
  for (int i = 0; i < 150; i++) {
    status = ItemText(d, DLG_STATUS);
    if (status.find("プリンタを開けないため印刷できません") != std::string::npos) break;
    Sleep(100);
  }
  EXPECT_NE(std::string::npos, status.find("プリンタを開けないため印刷できません")) << status;
  EXPECT_TRUE(IsWindowVisible(d));
  Photo("noprinter", "print");
  Press(d, IDCANCEL);
  ASSERT_TRUE(Closed(d));
  CloseEditor(&app);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(OutputFile(dir).c_str()));
}

}  // namespace
