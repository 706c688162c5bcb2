// wizard -- the installer's seven pages in one frame dialog, the summary, and
// the installation sequence run when the user confirms it.
//
// Invariants:
//  1. Next and Back pass over disabled pages; exactly one page is shown.
//  2. Paths are those of the folder the summary showed: the chosen folder,
//     the setup's own folder for an installation in place, or the installed
//     folder (from App Paths) for a settings-only reinstall.
//  3. The closing message names every registration that failed.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "editor/store/paths.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wstr.h"
#include "lib/wwindow.h"
#include "setup/setupids.h"
#include "setup/win32/setupsys.h"

// Runs the installation wizard as a modeless frame dialog holding seven page dialogs. RunWizard
// looks for an installed editor, creates the frame and pages, fills in the defaults and pumps
// messages until the frame is destroyed. The choices live in the page controls until BuildSummary
// copies them into Options and, unless only settings change, sets Paths. Next on the last page
// posts WM_SETUP_START to the frame, whose procedure asks once more and calls Install, which works
// from Options and Paths.
MODULE_ID("wizard", 1);

// 0x300000 is 3,145,728 bytes, or 3 MB.
enum { FREE_BYTES_MIN = 0x300000 };

static HWND Frame;
static HWND Pages[SETUP_PAGES];
// Whether Next and Back stop at a page. Only entries 1 to 3 change after creation; the first and
// last pages can be reached whatever these say.
static int PageEnabled[SETUP_PAGES];
static int Current;
static char Greeting[600];
// Null before Windows 4 or when the library cannot be loaded. Lib95Entry then returns null, and
// browsing and shortcut making do nothing.
static HMODULE Lib95;
// Filled by FrameCreated; "" makes MakeShortcut skip that folder.
static char SendToDir[WPATH_BUF], DesktopDir[WPATH_BUF];


static FARPROC Lib95Entry(const char *name) {
  return Lib95 ? GetProcAddress(Lib95, name) : nullptr;
}

static int Checked(int page, int id) {
  return IsDlgButtonChecked(Pages[page], id) == BST_CHECKED;
}
static void Check(int page, int id, int on) {
  CheckDlgButton(Pages[page], id, on ? BST_CHECKED : BST_UNCHECKED);
}
static void Show(int page, int id, int on) {
  ShowWindow(GetDlgItem(Pages[page], id), on ? SW_SHOW : SW_HIDE);
}
static void Enable(int page, int id, int on) { EnableWindow(GetDlgItem(Pages[page], id), on); }

// 1 when a lettered drive has less room than an installation needs.
static int DriveTooFull(const char *path) {
  char c = path[0];
  // A path without a drive letter, such as a network path, is not measured and counts as having
  // room.
  if (path[1] != ':' || !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return 0;
  // Setting bit 0x20 makes the letter lower case, so both C and c give drive number 3.
  uint32_t free = DiskFreeBytes((c | 0x20) - 'a' + 1);
  DebugPrint("%ld bytes free", (long)free);
  return free < FREE_BYTES_MIN;
}

// A first installation, or a forced reinstall, goes through pages 1 to 3. Otherwise they are
// switched off and Next leads from page 0 straight to page 4. It is called again whenever the
// choice on page 0 is clicked.
static void SetPagesFromReinstall(void) {
  int all = !Reinstall || Checked(0, IDC_FORCE);
  for (int i = 1; i <= 3; i++) PageEnabled[i] = all;
}

static void InitPages(void) {
  SetDlgItemTextA(Pages[0], IDC_GREETING, Greeting);
  Show(0, IDC_FORCE, Reinstall);
  Show(0, IDC_SETTINGSONLY, Reinstall);
  Show(0, IDC_REINSTALL_NOTE, Reinstall);
  Check(0, IDC_SETTINGSONLY, Reinstall);
  SetPagesFromReinstall();

  Check(1, IDC_COPYTO, 1);
  // Installing in place is not offered when the drive setup runs from has too little room.
  if (DriveTooFull(SourceFolder)) Enable(1, IDC_INPLACE, 0);
  char folder[WPATH_BUF], windows[WPATH_BUF];
  if (Reinstall) {
    // On a reinstall, RunWizard has already set Paths to the installed folder.
    snprintf(folder, sizeof folder, "%s", Paths.folder);
    ToBackslashes(folder);
  } else {
    GetWindowsDirectoryA(windows, sizeof windows);
    // The precision .2 takes just the drive from the Windows folder: C:\WINDOWS gives C:\Program
    // Files\BV, or C:\ZAROREVO on NT 3.51.
    snprintf(folder, sizeof folder, "%.2s\\%s", windows,
             IsWindowsNT351() ? "ZAROREVO" : "Program Files\\BV");
  }
  SetDlgItemTextA(Pages[1], IDC_FOLDER, folder);
  if (IsWindowsNT351()) Show(1, IDC_BROWSE, 0);

  Check(2, IDC_LAYOUT_AUTHOR, 1);
  // A keyboard of the other maker's machines (OEM subtype above 0xCFF) has
  // fifteen function keys.
  Check(2, GetKeyboardType(1) > 0xCFF ? IDC_FKEYS_555 : IDC_FKEYS_444, 1);
  Check(2, IDC_TOOL_ICONS, 1);

  Check(3, IDC_BACK_BLACK, 1);
  Check(3, IDC_DISPLAY_RICH, 1);

  Check(4, IDC_STARTMENU, 1);
  // These choices exist only from Windows 4 on; ReadOptions makes the same test before it believes
  // the boxes.
  if (IsWindows4()) {
    SetDlgItemTextA(Pages[4], IDC_STARTMENU, "スタートメニューに登録する(&P)");
    int ids[] = {IDC_SENDTO, IDC_CONTEXTMENU, IDC_DESKTOP, IDC_NOTE_SENDTO, IDC_NOTE_CONTEXT,
                 IDC_NOTE_DESKTOP};
    for (int id : ids) Show(4, id, 1);
    Check(4, IDC_SENDTO, 1);
    Check(4, IDC_CONTEXTMENU, 1);
    Check(4, IDC_DESKTOP, 1);
  }
  SetDlgItemTextA(Pages[5], IDC_EXTENSIONS, "txt mac ini buh c h cpp asm inc");
}

static void ShowPage(int page) {
  ShowWindow(Pages[page], SW_SHOW);
  // Current still names the old page here. The test keeps a page that is shown again from being
  // hidden at once.
  if (page != Current) ShowWindow(Pages[Current], SW_HIDE);
  Current = page;
  SetFocus(GetDlgItem(Pages[page], IDC_NEXT));
}

// Returns the first checked button of a group, or the first id when none is checked, so the order
// of the caller's list sets the fallback.
static int CheckedOf(int page, const int *ids, int n) {
  for (int i = 0; i < n; i++)
    if (Checked(page, ids[i])) return ids[i];
  return ids[0];
}

// Reads every page, also those passed over, each time a summary is prepared, so changes made after
// going back are picked up.
static void ReadOptions(void) {
  Options.forced = Reinstall && Checked(0, IDC_FORCE);
  GetDlgItemTextA(Pages[1], IDC_FOLDER, Options.folder, sizeof Options.folder);
  Options.inPlace = Checked(1, IDC_INPLACE);
  int layouts[] = {IDC_LAYOUT_AUTHOR, IDC_LAYOUT_DOS, IDC_LAYOUT_WIN};
  Options.layout = CheckedOf(2, layouts, 3);
  int fkeys[] = {IDC_FKEYS_444, IDC_FKEYS_555};
  Options.fkeys = CheckedOf(2, fkeys, 2);
  int backs[] = {IDC_BACK_BLACK, IDC_BACK_WHITE};
  Options.background = CheckedOf(3, backs, 2);
  int displays[] = {IDC_DISPLAY_RICH, IDC_DISPLAY_SIMPLE};
  Options.display = CheckedOf(3, displays, 2);
  Options.startMenu = Checked(4, IDC_STARTMENU);
  Options.sendTo = IsWindows4() && Checked(4, IDC_SENDTO);
  Options.contextMenu = IsWindows4() && Checked(4, IDC_CONTEXTMENU);
  Options.desktop = IsWindows4() && Checked(4, IDC_DESKTOP);
  GetDlgItemTextA(Pages[5], IDC_EXTENSIONS, Options.extensions, sizeof Options.extensions);
  int tools[] = {IDC_TOOL_ICONS, IDC_TOOL_TEXT};
  Options.toolbar = CheckedOf(2, tools, 2);
}

// Adds to the end within the size of the buffer; what does not fit is cut off and the text stays
// terminated. The format may use one string argument at most.
static void Append(char *text, size_t size, const char *format, const char *arg) {
  size_t n = strlen(text);
  snprintf(text + n, size - n, format, arg);
}

// The summary page; 0 when the chosen folder is wrong (the page stays).
static int BuildSummary(HWND owner) {
  // Must come first, because SettingsOnly depends on Options.forced.
  ReadOptions();
  char text[2048] = "";
  if (Reinstall) Append(text, sizeof text, "%s", Options.forced ? "再インストール\n" : "設定のみ行います\n");
  // Marks the end of the reinstall heading. If the text is no longer than this at the end, nothing
  // was chosen; that can happen only when just the settings are changed, as otherwise the folder
  // line is there.
  size_t head = strlen(text);
  if (!SettingsOnly()) {
    char folder[WPATH_BUF];
    if (Options.inPlace) {
      snprintf(folder, sizeof folder, "%s", SourceFolder);
    } else {
      char probe[WPATH_BUF + 16];
      // Tests the folder with the ten characters of \setup.exe added, so that a folder too long to
      // hold its files is refused. CheckPath rewrites its argument, hence the separate buffer.
      snprintf(probe, sizeof probe, "%s\\setup.exe", Options.folder);
      if (strlen(probe) >= WPATH_MAX || CheckPath(probe)) {
        Tell(owner, MB_ICONEXCLAMATION, "フォルダが誤っています(%s)", Options.folder);
        return 0;
      }
      snprintf(folder, sizeof folder, "%s", Options.folder);
    }
    ToBackslashes(folder);
    CheckPath(folder);
    // Here the chosen folder takes effect: Install later takes its file and folder names from
    // Paths.
    SetInstallFolder(folder, &Paths);
    Append(text, sizeof text, "インストールする場所\n → %s\n", folder);
    Append(text, sizeof text, "キー定義＆メニュー → %s\n",
           Options.layout == IDC_LAYOUT_DOS ? "DOSエディタ風"
           : Options.layout == IDC_LAYOUT_WIN ? "Windows 風" : "作者風");
    Append(text, sizeof text, "ツールバー → %s\n",
           Options.toolbar == IDC_TOOL_TEXT ? "文字" : "アイコン");
    Append(text, sizeof text, "機種 → %s\n", Options.fkeys == IDC_FKEYS_555 ? "98" : "DOS/V");
    Append(text, sizeof text, "背景色 → %s\n",
           Options.background == IDC_BACK_WHITE ? "白" : "黒");
    Append(text, sizeof text, "画面表示 → %s\n",
           Options.display == IDC_DISPLAY_SIMPLE ? "シンプル" : "たくさん");
  }
  if (Options.startMenu)
    Append(text, sizeof text, "%s",
           IsWindows4() ? "スタートメニューに登録する\n" : "プログラムマネージャに登録する\n");
  if (Options.sendTo) Append(text, sizeof text, "%s", "｢送る｣メニューに登録する\n");
  if (Options.contextMenu) Append(text, sizeof text, "%s", "コンテキストメニューに登録する\n");
  if (Options.desktop) Append(text, sizeof text, "%s", "デスクトップに登録する\n");
  char ext[ASSOC_WORDS_MAX][ASSOC_EXT_MAX + 1];
  if (SplitExtensions(Options.extensions, ext, ASSOC_WORDS_MAX) > 0)
    Append(text, sizeof text, "関連付けるファイルの拡張子\n → %s\n", Options.extensions);
  int nothing = strlen(text) == head;
  if (nothing) Append(text, sizeof text, "%s", "\n\n変更項目がありません");
  // With nothing to do, Next on the summary is disabled and the installation cannot be started.
  Enable(6, IDC_NEXT, !nothing);
  SetDlgItemTextA(Pages[6], IDC_SUMMARY, text);
  return 1;
}

// Page 1's folder: 1 when it may be installed to (else a message, page stays).
static int CheckFolderPage(HWND page) {
  char buf[WPATH_BUF + 64];
  // The limit counts the terminator, so at most 320 characters are read, and never more than the
  // buffer holds.
  GetDlgItemTextA(page, IDC_FOLDER, buf, 321 < sizeof buf ? 321 : sizeof buf);
  if (strlen(buf) >= WPATH_MAX) {
    Tell(page, MB_ICONEXCLAMATION, "フォルダが誤っています(%s)", buf);
    return 0;
  }
  size_t n = strlen(buf);
  // Strips trailing separators. A byte 0x5C may also be the second half of a Japanese double-byte
  // character, as in 表 (0x95 0x5C); the comparison with LastChar is there to keep such a byte.
  while (n > 0 && (buf[n - 1] == '\\' || buf[n - 1] == '/') && LastChar(buf) == buf[n - 1])
    buf[--n] = 0;
  char original[WPATH_BUF];
  // CheckPath replaces buf by the full path, so the text as entered is kept for the message.
  snprintf(original, sizeof original, "%s", buf);
  // An entry made only of separators has become empty by now and is refused here.
  if (n == 0 || CheckPath(buf)) {
    Tell(page, MB_ICONEXCLAMATION, "フォルダが誤っています(%s)", original);
    return 0;
  }
  if (IsRootFolder(buf)) {
    Tell(page, MB_ICONEXCLAMATION, "ルートにはインストールできません");
    return 0;
  }
  DebugPrint("buf=%s\n", buf);
  if (DriveTooFull(buf)) {
    Tell(page, MB_ICONEXCLAMATION, "ディスク容量が足りません");
    return 0;
  }
  // The full path goes back into the field, where ReadOptions finds it for the summary.
  SetDlgItemTextA(page, IDC_FOLDER, buf);
  return 1;
}

static void OnNext(int page) {
  if (page == SETUP_PAGES - 1) {
    // Posted rather than called, so the page's click handler has returned before the installation
    // runs and destroys the frame together with its pages.
    PostMessageA(Frame, WM_SETUP_START, 0, 0);
    return;
  }
  if (page == 0 && SettingsOnly()) {
    SetDlgItemTextA(Pages[5], IDC_EXTENSIONS, "");
    int boxes[] = {IDC_STARTMENU, IDC_SENDTO, IDC_CONTEXTMENU, IDC_DESKTOP};
    for (int id : boxes) Check(4, id, 0);
  }
  // The field is disabled while installing in place is chosen, and then there is no folder to
  // check.
  if (page == 1 && IsWindowEnabled(GetDlgItem(Pages[1], IDC_FOLDER)) && !CheckFolderPage(Pages[1]))
    return;
  // Passes over disabled pages but stops at the last one: with pages 1 to 3 off, page 0 leads to
  // page 4.
  int next = page + 1;
  while (next < SETUP_PAGES - 1 && !PageEnabled[next]) next++;
  // The summary is built before its page is shown; if the folder is refused, the current page
  // stays.
  if (next == SETUP_PAGES - 1 && !BuildSummary(Pages[page])) return;
  ShowPage(next);
}

// The mirror of OnNext: with pages 1 to 3 off, page 4 leads back to page 0. From page 0 prev is -1
// and nothing happens.
static void OnBack(int page) {
  int prev = page - 1;
  while (prev > 0 && !PageEnabled[prev]) prev--;
  if (prev >= 0) ShowPage(prev);
}

static void OnBrowse(HWND page) {
  auto browse = (BrowseForFolderFn)(void *)Lib95Entry("BrowseForFolder");
  char folder[WPATH_BUF] = "";
  // The field changes only when a folder was picked; it is checked later, when Next is pressed.
  if (browse && browse(page, "フォルダを選択してください", folder) == 1)
    SetDlgItemTextA(page, IDC_FOLDER, folder);
}

static int PageOf(HWND w) {
  for (int i = 0; i < SETUP_PAGES; i++)
    if (Pages[i] == w) return i;
  // Also the answer while a page is being created, since its handle is not yet in Pages; PageProc
  // then ignores the command.
  return -1;
}

static INT_PTR CALLBACK PageProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) return FALSE;
  // Lets only button clicks through; edit fields also send WM_COMMAND for their own notifications.
  if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return FALSE;
  int page = PageOf(w);
  if (page < 0) return FALSE;
  switch (LOWORD(wp)) {
    case IDC_NEXT: OnNext(page); return TRUE;
    case IDC_BACK: OnBack(page); return TRUE;
    case IDC_CANCEL_PAGE: PostMessageA(Frame, WM_COMMAND, IDCANCEL, 0); return TRUE;
    case IDC_FORCE:
    case IDC_SETTINGSONLY: SetPagesFromReinstall(); return TRUE;
    case IDC_INPLACE:
    case IDC_COPYTO: {
      int copy = !Checked(1, IDC_INPLACE);
      // OnNext reads the enabled state of this field to decide whether the folder needs checking.
      Enable(1, IDC_FOLDER, copy);
      Enable(1, IDC_BROWSE, copy);
      return TRUE;
    }
    case IDC_BROWSE: OnBrowse(w); return TRUE;
  }
  return FALSE;
}

// Does nothing when the library lacks the entry, the folder is unknown or the link's path would be
// too long. Paths uses forward slashes, so copies with backslashes are handed over.
static void MakeShortcut(const char *dir, const char *debugLine) {
  auto make = (CreateShortCutFn)(void *)Lib95Entry("CreateShortCut");
  if (!make || !dir[0]) return;
  DebugPrint("%s", debugLine);
  char link[WPATH_BUF], editor[WPATH_BUF];
  ShortcutLink(dir, link);
  if (!link[0]) return;
  snprintf(editor, sizeof editor, "%s", Paths.editor);
  ToBackslashes(editor);
  char folder[WPATH_BUF];
  snprintf(folder, sizeof folder, "%s", Paths.folder);
  ToBackslashes(folder);
  make(link, editor, nullptr, folder, "BVエディタ");
}

// The installation after the user confirmed: 1 done, 0 back to the wizard.
static int Install(HWND owner) {
  char folder[WPATH_BUF];
  snprintf(folder, sizeof folder, "%s", Paths.folder);
  ToBackslashes(folder);
  if (!IsDirectory(folder)) {
    if (!AskYes(owner, InstallTitle, "%s はありません\n作成します\nよろしいですか？", folder))
      return 0;
    if (!MakeFolders(folder)) {
      Tell(owner, MB_ICONSTOP, "フォルダの作成に失敗しました");
      return 0;
    }
  }
  // A settings-only reinstall leaves the installed program files as they are.
  if (!SettingsOnly() && !CopyInstallFiles(owner)) return 0;
  char failed[1024] = "";
  if (RegisterAssociations(owner, Options.extensions))
    Append(failed, sizeof failed, "%s", "ファイルの関連付け\n");
  if (!SettingsOnly()) {
    if (WriteProfileDefaults()) Append(failed, sizeof failed, "%s\n", Paths.profile);
    if (WriteKeyFile(owner)) Append(failed, sizeof failed, "%s\n", Paths.keys);
  }
  // Written on every run, also for settings only; InstalledFolder finds the editor through this
  // entry next time.
  if (RegisterAppPath()) Append(failed, sizeof failed, "%s", "App Paths\n");
  if (IsWindows4()) {
    if (RegisterUninstall()) Append(failed, sizeof failed, "%s", "アンインストール情報\n");
    if (Options.sendTo) MakeShortcut(SendToDir, "makesendto");
    if (Options.desktop) MakeShortcut(DesktopDir, "makedesktop");
    // Unlike its neighbours, this function returns 1 for success, hence the negation.
    if (Options.contextMenu && !RegisterContextMenu())
      Append(failed, sizeof failed, "%s", "コンテキストメニュー\n");
  }
  char text[1400];
  const char *where = IsWindows4() ? "スタートメニュー" : "プログラムマネージャ";
  if (Options.startMenu) {
    int readmeFailed = 0;
    snprintf(text, sizeof text, "%s%s", where,
             CreateProgramGroup(owner, &readmeFailed) ? "に登録しました" : "に登録できませんでした");
    // readmeFailed is set by CreateProgramGroup in the call above, so it can be tested only after
    // that.
    if (readmeFailed) Append(failed, sizeof failed, "%s", "ＢＶ readme\n");
  } else
    snprintf(text, sizeof text, "インストールを終了しました");
  if (failed[0]) {
    size_t n = strlen(text);
    snprintf(text + n, sizeof text - n, "\n\n次の登録に失敗しました\n%s", failed);
  }
  // The text is passed through %s because it may hold paths, in which a percent sign would be
  // taken as a format.
  Tell(owner, failed[0] ? MB_ICONEXCLAMATION : MB_ICONINFORMATION, "%s", text);
  return 1;
}

// Runs inside the creation of the frame, before any page exists. The library stays loaded while
// the wizard runs, as OnBrowse and MakeShortcut look up entries in it.
static void FrameCreated(HWND w) {
  if (!IsWindows4()) return;
  Lib95 = LoadLibraryA("BVLIB95.DLL");
  if (!Lib95) return;
  DebugPrint("init bvlib95");
  auto get = (GetSpecialDirectoryFn)(void *)Lib95Entry("GetSpecialDirectory");
  if (get) {
    // On failure the buffer is emptied, whatever the call left in it.
    if (get(9, SendToDir) != 1) SendToDir[0] = 0;
    if (get(16, DesktopDir) != 1) DesktopDir[0] = 0;
  }
  DebugPrint("sendto=%s  desktop=%s  ", SendToDir, DesktopDir);
}

static INT_PTR CALLBACK FrameProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      FrameCreated(w);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDCANCEL && AskYes(w, InstallTitle, "中止しますか？")) DestroyWindow(w);
      return TRUE;
    case WM_CLOSE:
      // Closing the window takes the same way as Cancel, so the question is asked there too.
      PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_SETUP_START:
      // Install runs only after a yes, and only its success destroys the frame, which ends the
      // loop in RunWizard.
      if (AskYes(w, InstallTitle, "インストールを開始します\nよろしいですか？") && Install(w))
        DestroyWindow(w);
      return TRUE;
  }
  return FALSE;
}

void RunWizard(void) {
  char folder[WPATH_BUF];
  snprintf(Greeting, sizeof Greeting, "ＢＶをインストールします");
  // Only a recorded folder that SetInstallFolder accepts makes this a reinstall.
  if (InstalledFolder(folder) && !SetInstallFolder(folder, &Paths)) {
    char editor[WPATH_BUF];
    snprintf(editor, sizeof editor, "%s", Paths.editor);
    ToBackslashes(editor);
    snprintf(Greeting, sizeof Greeting, "ＢＶは\n%s\nにすでにインストールされています", editor);
    Reinstall = 1;
  }
  Append(Greeting, sizeof Greeting, "%s", "\n\n設定するごとに「次へ」ボタンを押してください");
  HWND before = GetForegroundWindow();
  Frame = CreateDialogParamA(SetupInstance, "InstallBV", nullptr, FrameProc, 0);
  if (!Frame) {
    MessageBoxA(nullptr, "CreateDialog error", InstallTitle, MB_OK);
    return;
  }
  for (int i = 0; i < SETUP_PAGES; i++) {
    // The page templates must have consecutive ids from IDD_PAGE0, in page order.
    Pages[i] = CreateDialogParamA(SetupInstance, MAKEINTRESOURCEA(IDD_PAGE0 + i), Frame, PageProc, 0);
    if (!Pages[i]) {
      MessageBoxA(nullptr, "CreateDialog ub error", InstallTitle, MB_OK);
      DestroyWindow(Frame);
      return;
    }
    PageEnabled[i] = 1;
  }
  // Needs all the pages, because it sets controls on nearly every one of them.
  InitPages();
  Current = 0;
  ShowWindow(Pages[0], SW_SHOW);
  ShowWindow(Frame, SW_SHOW);
  SetForegroundWindow(Frame);
  SetFocus(GetDlgItem(Pages[0], IDC_NEXT));
  MSG m;
  // No quit message is posted: the loop ends because IsWindow fails once the frame has been
  // destroyed.
  while (IsWindow(Frame) && GetMessageA(&m, nullptr, 0, 0) > 0) {
    if (IsDialogMessageA(Frame, &m)) continue;
    int taken = 0;
    // Each page is a dialog of its own and needs the message for its Tab and Enter keys. The first
    // one to take it ends the search, and a message taken must not be dispatched again.
    for (HWND p : Pages)
      if (p && IsDialogMessageA(p, &m)) {
        taken = 1;
        break;
      }
    if (!taken) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  // Gives the foreground back to the window that had it before the wizard opened.
  if (before) SetForegroundWindow(before);
  if (Lib95) FreeLibrary(Lib95);
}
