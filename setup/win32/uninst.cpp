// uninst -- the uninstaller (setup -U): its dialog, the removal of the program
// files and shortcuts, and the batch file that deletes the setup program
// after it has ended.
//
// Invariants:
//  1. Only the folder named by the editor's "App Paths" entry is emptied, and
//     only when setup.exe is there: a setup started elsewhere never deletes
//     its own folder's files by mistake.
//  2. Data files that came with the system and were changed since (their
//     stamp differs from the reference stamp) stay.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "editor/store/paths.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wwindow.h"
#include "setup/setupids.h"
#include "setup/win32/setupsys.h"

// Removes an installed editor: registry entries, files, shortcuts, program group and at last the
// setup program. RunUninstall first points Paths at the installed folder, and every later step
// takes its names from there. The dialog's OK button leads to OnStart, which runs the three
// removals in turn and ends the dialog with the answer of RemoveFiles. Only the result 1 lets
// SelfDelete write and start the batch file, since a running program cannot delete its own file.
MODULE_ID("uninst", 1);

// The control whose help text was looked up last; null at the start, so the first focused control
// counts as a change.
static HWND LastFocus;

struct HelpLine {
  int id;
  const char *text;
};
static const HelpLine HelpLines[] = {
    {IDOK, "アンインストールを開始します"},
    {IDCANCEL, "アンインストールを中止します"},
    {IDC_UNINSTALL_HELP, "詳しい説明を表示します"},
};

// The Send To and desktop shortcuts' paths through bvlib95; "" when a
// folder cannot be had.
static void ShortcutPaths(char *sendTo, char *desktop) {
  // Emptied before anything can fail: the caller takes "" to mean that there is no shortcut to
  // delete.
  sendTo[0] = desktop[0] = 0;
  HMODULE lib = LoadLibraryA("BVLIB95.DLL");
  if (!lib) return;
  auto get = (GetSpecialDirectoryFn)(void *)GetProcAddress(lib, "GetSpecialDirectory");
  char *outs[] = {sendTo, desktop};
  // Runs parallel to outs: folder 9 fills sendTo, folder 16 fills desktop. ShortcutLink adds the
  // same link name as at installation, so the names match.
  int folders[] = {9, 16};
  for (int i = 0; i < 2 && get; i++) {
    char dir[WPATH_BUF] = "";
    if (get(folders[i], dir) == 1) ShortcutLink(dir, outs[i]);
  }
  FreeLibrary(lib);
}

static int DeleteIfExists(const char *path) {
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return -1;
  // DeleteFileA refuses a read-only file, so the attributes are reset first.
  SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  DebugPrint("del %s ", path);
  return DeleteFileA(path) ? 0 : -1;
}

// Gives local time in DOS form, which counts in two-second steps, so stamps are compared no finer
// than that. Both halves stay 0 when the local time cannot be had.
static void Stamp(const FILETIME *ft, WORD *date, WORD *time) {
  FILETIME local;
  *date = *time = 0;
  if (FileTimeToLocalFileTime(ft, &local)) FileTimeToDosDateTime(&local, date, time);
}

// Returns 0 only when the user declines. After a pass through the table it returns 1, even if
// single files could not be deleted.
static int RemoveFiles(HWND owner) {
  if (!AskYes(owner, UninstallTitle,
              "ＢＶおよび、関係するファイルを削除します\n"
              "なお、ＢＶで作成したテキストファイルは削除しません\n\n"
              "削除を開始します。よろしいですか？"))
    return 0;
  char sendTo[WPATH_BUF], desktop[WPATH_BUF];
  ShortcutPaths(sendTo, desktop);
  if (sendTo[0]) DeleteIfExists(sendTo);
  if (desktop[0]) DeleteIfExists(desktop);
  char folder[WPATH_BUF], path[WPATH_BUF];
  snprintf(folder, sizeof folder, "%s", Paths.folder);
  ToBackslashes(folder);
  WORD refDate = 0, refTime = 0;
  WIN32_FIND_DATAA fd;
  // The stamp of SETUP.EXE is the reference until a row with rule -1 replaces it.
  snprintf(path, sizeof path, "%s\\SETUP.EXE", folder);
  HANDLE find = FindFirstFileA(path, &fd);
  if (find != INVALID_HANDLE_VALUE) {
    Stamp(&fd.ftLastWriteTime, &refDate, &refTime);
    FindClose(find);
  }
  // The order of the rows matters, because a rule -1 row sets the reference for itself and the
  // rows after it. With a reference of 10:00, a rule 0 file stamped 12:00 the same day stays,
  // while a row with another rule is deleted whatever its stamp.
  for (int i = 0; i < UninstallFileCount; i++) {
    const UninstallFileEntry &row = UninstallFiles[i];
    char pattern[WPATH_BUF];
    snprintf(pattern, sizeof pattern, "%s\\%s", folder, row.name);
    find = FindFirstFileA(pattern, &fd);
    if (find == INVALID_HANDLE_VALUE) continue;
    if (row.rule == -1) Stamp(&fd.ftLastWriteTime, &refDate, &refTime);
    do {
      // In a do-while loop, continue goes to the condition, so the search still moves on to the
      // next match.
      if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM)) continue;
      WORD d, t;
      Stamp(&fd.ftLastWriteTime, &d, &t);
      if (row.rule == 0 && (d != refDate || t != refTime)) continue;
      // The search returns bare file names, so the folder is put in front again.
      snprintf(path, sizeof path, "%s\\%s", folder, fd.cFileName);
      DeleteIfExists(path);
    } while (FindNextFileA(find, &fd));
    FindClose(find);
  }
  return 1;
}

static void SelfDelete(void) {
  char folder[WPATH_BUF], setup[WPATH_BUF], batch[WPATH_BUF], text[2048];
  snprintf(folder, sizeof folder, "%s", Paths.folder);
  ToBackslashes(folder);
  snprintf(setup, sizeof setup, "%s", Paths.setup);
  ToBackslashes(setup);
  if (snprintf(batch, sizeof batch, "%s\\$UNINST$.BAT", folder) >= WPATH_MAX) return;
  // Elsewhere than on Windows 95 and its kin the folder becomes the current directory; the NT
  // command below names the batch file without a path and depends on that.
  int win95 = IsWindows4() && !IsWindowsNT();
  if (!win95) SetCurrentDirectoryA(folder);
  if (FormatSelfDeleteBatch(setup, batch, win95, text, sizeof text)) return;
  HANDLE f = CreateFileA(batch, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD done;
  int ok = WriteFile(f, text, (DWORD)strlen(text), &done, nullptr);
  // The file was opened without sharing, so it must be closed before the command interpreter can
  // read it.
  CloseHandle(f);
  // A read-only setup program would withstand the batch file's delete.
  SetFileAttributesA(setup, FILE_ATTRIBUTE_NORMAL);
  // The text around the path, command.com /c and two quotes, takes 17 characters, so the 40 extra
  // bytes hold it and the terminator.
  char command[WPATH_BUF + 40];
  if (IsWindowsNT())
    snprintf(command, sizeof command, "cmd.exe /c \"%s\"", "$UNINST$.BAT");
  else
    snprintf(command, sizeof command, "command.com /c \"%s\"", batch);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi;
  if (ok && CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                           win95 ? nullptr : folder, &si, &pi)) {
    WaitForInputIdle(pi.hProcess, 1000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  } else {
    // If the text was not written or the process did not start, the batch file is not left behind.
    DeleteFileA(batch);
  }
}

static void ShowHelpLine(HWND dlg) {
  HWND focus = GetFocus();
  if (focus == LastFocus) return;
  // Stored before the text is set: a repaint of the help line can send WM_CTLCOLORSTATIC and come
  // back here, where the comparison then stops it.
  LastFocus = focus;
  int id = GetDlgCtrlID(focus);
  for (const HelpLine &h : HelpLines)
    if (h.id == id) SetDlgItemTextA(dlg, IDC_HELPLINE, h.text);
}

// A refusal in one removal does not stop the others; the three results only choose the closing
// text. The dialog result is that of the files alone.
static void OnStart(HWND dlg) {
  if (!AskYes(dlg, UninstallTitle, "ＢＶのアンインストールを開始します\n本当によろしいですか？"))
    return;
  int reg = RemoveRegistry(dlg);
  int files = RemoveFiles(dlg);
  int group = RemoveProgramGroup(dlg);
  MessageBoxA(dlg,
              reg && files && group ? "アンインストールを終了しました"
                                    : "アンインストールを終了しました\n"
                                      "「いいえ」を選んだ項目に関しては手動で削除してください",
              UninstallTitle, MB_OK | MB_ICONINFORMATION);
  EndDialog(dlg, files);
}

static INT_PTR CALLBACK UninstallProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      SendMessageA(dlg, WM_SETICON, ICON_BIG,
                   (LPARAM)LoadIconA(SetupInstance, MAKEINTRESOURCEA(IDI_SETUP)));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) OnStart(dlg);
      if (LOWORD(wp) == IDCANCEL) EndDialog(dlg, 0);
      return TRUE;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      // The colour messages arrive when controls are repainted, as on a focus change, and serve as
      // the signal to look at the focus. Returning FALSE keeps the default colours.
      ShowHelpLine(dlg);
      return FALSE;
  }
  return FALSE;
}

void RunUninstall(void) {
  if (FindWindowA("BVWclassframe32", nullptr)) {
    MessageBoxA(nullptr, "ＢＶを終了させてからアンインストールしてください", UninstallTitle,
                MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  char folder[WPATH_BUF];
  // The order counts: InstalledFolder fills folder, SetInstallFolder derives Paths from it, and
  // only then does Paths.setup name the installed copy. Before this, Paths still holds the folder
  // setup was started from.
  if (!InstalledFolder(folder) || SetInstallFolder(folder, &Paths) ||
      GetFileAttributesA(Paths.setup) == INVALID_FILE_ATTRIBUTES) {
    MessageBoxA(nullptr, "ＢＶはインストールされていません", UninstallTitle,
                MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Cancel gives 0 and a dialog that cannot be created gives -1, so neither reaches SelfDelete.
  if (DialogBoxParamA(SetupInstance, MAKEINTRESOURCEA(IDD_UNINSTALL), nullptr, UninstallProc, 0) == 1)
    SelfDelete();
}
