// extcmd (Windows side) -- starting the command lines, watching a capture,
// the list of commands (228), one command's settings (229), the argument
// prompt (264) and the file manager.
#include "editor/view/extcmd.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/dialog.h"
#include "editor/commands/mode.h"
#include "editor/resources/dlgids.h"
#include "editor/store/sub.h"
#include "lib/modid.h"

// Starts external programs for the editor and runs the dialogs around them. Command lines go
// through CreateProcessA, and a caller that asks for the process handle polls it and later closes
// it. The list dialog works on the shared ExecCommands table: it opens the settings dialog for the
// selected entry, which edits that entry in place, and then refills itself from the table. Running
// from the list goes through RunExecCommand, whose result decides whether the list closes, opens
// the settings or stays up. The argument prompt writes into its caller's buffer, and the file
// manager is picked from a comma-separated list of names.
MODULE_ID("extcmdwin", 2);

// ---- processes ---------------------------------------------------------------------

uint32_t PlatformExecStart(const char *line, int keepProcess, uintptr_t *process) {
  *process = 0;
  // CreateProcessA takes a non-const command line, so it gets a local copy; anything past 1023
  // bytes is cut off.
  char copy[1024];
  std::snprintf(copy, sizeof copy, "%s", line);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // With no application name the program is the first token of the line, and with a null directory
  // the child starts in the editor's current one. A failure must return nonzero because 0 means
  // started, hence the 1 when GetLastError gives 0.
  if (!CreateProcessA(nullptr, copy, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return GetLastError() ? GetLastError() : 1;
  // Gives a windowed program up to a second to become ready for input. For a console program the
  // call fails at once, which does no harm as the result is ignored.
  WaitForInputIdle(pi.hProcess, 1000);
  CloseHandle(pi.hThread);
  // From here the caller owns the handle; otherwise it is closed now, which does not end the
  // process.
  if (keepProcess) *process = (uintptr_t)pi.hProcess;
  else CloseHandle(pi.hProcess);
  return 0;
}

// Returns 0 while the process runs, 1 once it has ended and -1 when it cannot be queried. In the
// -1 case the handle is already closed here, so the caller must not pass it to PlatformExecClose
// again.
int PlatformExecEnded(uintptr_t process) {
  DWORD code = 0;
  if (!GetExitCodeProcess((HANDLE)process, &code)) {
    CloseHandle((HANDLE)process);
    return -1;
  }
  return code != STILL_ACTIVE;
}

void PlatformExecClose(uintptr_t process) {
  if (process) CloseHandle((HANDLE)process);
}

// ---- the argument prompt (264) ------------------------------------------------------------

namespace {
// Carries the caller's strings and result buffer through the dialog's LPARAM; it owns none of them
// and lives on the stack of PlatformExecAskArgs while the dialog runs.
struct ArgsPrompt {
  const char *shown, *dir;
  char *args;
  int size;
};
}  // namespace

static INT_PTR CALLBACK ArgsDialogProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  // Set at WM_INITDIALOG and used by later messages, so only one such prompt can be open at a
  // time.
  static ArgsPrompt *prompt;
  switch (msg) {
    case WM_INITDIALOG:
      prompt = (ArgsPrompt *)lp;
      InitDialogTitle((WindowRef)d);
      SetDlgItemTextA(d, IDC_EXEC_ARGS_SHOWN, prompt->shown);
      SetDlgItemTextA(d, IDC_EXEC_ARGS_DIR, prompt->dir);
      SendDlgItemMessageA(d, IDC_EXEC_ARGS_TEXT, EM_LIMITTEXT, EXEC_ARGS_MAX, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        GetDlgItemTextA(d, IDC_EXEC_ARGS_TEXT, prompt->args, prompt->size);
        prompt->args[prompt->size - 1] = 0;
        EndDialog(d, 1);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(d, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// Returns 1 only when the prompt was accepted. `args` is emptied first and written only on OK, so
// after a cancel it is an empty string; `size` must be at least 1.
int PlatformExecAskArgs(const char *shown, const char *dir, char *args, int size) {
  ArgsPrompt p{shown, dir, args, size};
  args[0] = 0;
  return DoDialogParam((const void *)ArgsDialogProc, DLG_EXEC_ARGS, Host.activeDocWindow(),
                       (intptr_t)&p) == 1;
}

// ---- one command's settings (229) -----------------------------------------------------------

static const char *setHelpText(int id) {
  switch (id) {
    case IDC_EXEC_COMMENT: return "コマンドについての説明を入力してください";
    case IDC_EXEC_COMMAND: return "コマンド及び引数";
    case IDC_EXEC_DIR: return "コマンド実行前に移動するディレクトリ(ドラッグ & ドロップ可能)";
    case IDC_EXEC_CAPTURE:
      return "DOS の画面出力を取り込む　DOSコマンドを実行するときのみ指定可能";
    case IDC_EXEC_SAVE_NONE: return "コマンド実行前に何もしない";
    case IDC_EXEC_SAVE_ALL: return "コマンド実行前に変更した文書を全部保存";
    case IDC_EXEC_SAVE_CURRENT: return "コマンド実行前に編集中の文書を保存";
    case IDC_EXEC_SHELL: return "シェル(command.comまたはcmd.exe)を使用してコマンドを実行";
  }
  return nullptr;
}

// The status bar follows the focus: the notifications of a control getting it.
static void showSetHelp(HWND d, int id, int code) {
  const char *text = setHelpText(id);
  if (text && (code == EN_SETFOCUS || code == BN_SETFOCUS)) SetDlgItemTextA(d, IDC_DLG_STATUS, text);
}

// A file or folder dropped on the dialog becomes the directory to run in.
static void dropDirectory(HWND d, HDROP drop) {
  char path[EXEC_DIR_SIZE + 1] = "";
  UINT n = DragQueryFileA(drop, 0, nullptr, 0);
  // The length excludes the terminator, so it must be strictly below the buffer size. A longer
  // path is ignored rather than cut, since a shortened one would name another place.
  if (n != 0xFFFFFFFF && n > 0 && n < sizeof path) {
    DragQueryFileA(drop, 0, path, sizeof path);
    path[sizeof path - 1] = 0;
    SetDlgItemTextA(d, IDC_EXEC_DIR, path);
  }
  // Releases the drop handle on both paths, whether or not the name was used.
  DragFinish(drop);
}

static void initSetDialog(HWND d, int index) {
  const ExecCommandEntry &e = ExecCommands[index];
  InitDialogTitle((WindowRef)d);
  SendDlgItemMessageA(d, IDC_EXEC_COMMENT, EM_LIMITTEXT, EXEC_COMMENT_SIZE - 1, 0);
  SendDlgItemMessageA(d, IDC_EXEC_COMMAND, EM_LIMITTEXT, EXEC_COMMAND_SIZE - 1, 0);
  SendDlgItemMessageA(d, IDC_EXEC_DIR, EM_LIMITTEXT, EXEC_DIR_SIZE - 1, 0);
  SetDlgItemTextA(d, IDC_EXEC_COMMENT, e.comment);
  SetDlgItemTextA(d, IDC_EXEC_COMMAND, e.command);
  SetDlgItemTextA(d, IDC_EXEC_DIR, e.directory);
  CheckDlgButton(d, IDC_EXEC_SHELL, e.shell ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, IDC_EXEC_CAPTURE, e.capture ? BST_CHECKED : BST_UNCHECKED);
  // Relies on the three save buttons having consecutive ids in the order of the saveMode values.
  CheckRadioButton(d, IDC_EXEC_SAVE_NONE, IDC_EXEC_SAVE_CURRENT, IDC_EXEC_SAVE_NONE + e.saveMode);
  DragAcceptFiles(d, TRUE);
}

// Writes straight into the shared table, so it runs only on OK; a cancel leaves the entry as it
// was. The changed flag is set even if the texts are the same as before.
static void acceptSetDialog(HWND d, int index) {
  ExecCommandEntry &e = ExecCommands[index];
  GetDlgItemTextA(d, IDC_EXEC_COMMENT, e.comment, sizeof e.comment);
  GetDlgItemTextA(d, IDC_EXEC_COMMAND, e.command, sizeof e.command);
  GetDlgItemTextA(d, IDC_EXEC_DIR, e.directory, sizeof e.directory);
  e.comment[sizeof e.comment - 1] = e.command[sizeof e.command - 1] = 0;
  e.directory[sizeof e.directory - 1] = 0;
  e.shell = IsDlgButtonChecked(d, IDC_EXEC_SHELL) == BST_CHECKED;
  e.capture = IsDlgButtonChecked(d, IDC_EXEC_CAPTURE) == BST_CHECKED;
  e.saveMode = IsDlgButtonChecked(d, IDC_EXEC_SAVE_ALL) == BST_CHECKED       ? EXEC_SAVE_ALL
               : IsDlgButtonChecked(d, IDC_EXEC_SAVE_CURRENT) == BST_CHECKED ? EXEC_SAVE_CURRENT
                                                                               : EXEC_SAVE_NOTHING;
  ExecCommandsChanged = 1;
}

static INT_PTR CALLBACK SetDialogProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  static int index;
  switch (msg) {
    case WM_INITDIALOG:
      index = (int)lp;
      initSetDialog(d, index);
      return TRUE;
    case WM_DROPFILES:
      dropDirectory(d, (HDROP)wp);
      return TRUE;
    case WM_COMMAND:
      showSetHelp(d, LOWORD(wp), HIWORD(wp));
      if (LOWORD(wp) == IDOK) {
        acceptSetDialog(d, index);
        EndDialog(d, 1);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(d, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

static void editCommand(HWND owner, int index) {
  DoDialogParam((const void *)SetDialogProc, DLG_EXEC_SET, (WindowRef)owner, index);
}

// ---- the list (228) --------------------------------------------------------------------------

static void fillList(HWND d, int select) {
  HWND list = GetDlgItem(d, IDC_EXEC_LIST);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < EXEC_COMMANDS; i++) {
    char line[EXEC_COMMENT_SIZE + 8];
    // Labels count from 1 and keep the last digit: index 0 shows "1:", index 8 "9:" and index 9
    // "0:". The list position is later used as the table index, so the list box must keep
    // insertion order.
    std::snprintf(line, sizeof line, "%d:%s", (i + 1) % 10, ExecCommands[i].comment);
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)line);
  }
  SendMessageA(list, LB_SETCURSEL, select, 0);
  EnableWindow(GetDlgItem(d, IDC_EXEC_RUN), IsExecCommandSet(select));
}

static int selected(HWND d) {
  int i = (int)SendDlgItemMessageA(d, IDC_EXEC_LIST, LB_GETCURSEL, 0, 0);
  // With no selection LB_GETCURSEL gives -1, which becomes entry 0, so callers can index the table
  // without a check.
  return i < 0 || i >= EXEC_COMMANDS ? 0 : i;
}

static INT_PTR CALLBACK ListDialogProc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      InitDialogTitle((WindowRef)d);
      fillList(d, 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDC_EXEC_LIST:
          if (HIWORD(wp) == LBN_SELCHANGE)
            EnableWindow(GetDlgItem(d, IDC_EXEC_RUN), IsExecCommandSet(selected(d)));
          // A double click goes on into the OK case: both edit the selected entry and leave the
          // list open.
          if (HIWORD(wp) != LBN_DBLCLK) return TRUE;
          [[fallthrough]];
        case IDOK: {
          int i = selected(d);
          editCommand(d, i);
          fillList(d, i);
          return TRUE;
        }
        case IDC_EXEC_RUN: {
          int i = selected(d);
          int r = RunExecCommand(i);
          // A refused command opens its settings so that it can be corrected; any other result
          // just leaves the list up.
          if (r == EXEC_STARTED) EndDialog(d, 1);
          else if (r == EXEC_REFUSED) {
            editCommand(d, i);
            fillList(d, i);
          }
          return TRUE;
        }
        case IDCANCEL: EndDialog(d, 0); return TRUE;
      }
      break;
  }
  return FALSE;
}

void PlatformExecCommandSet() {
  int ime = DocumentImeOpen(0);  // closed while the lists are up
  DoDialog((const void *)ListDialogProc, DLG_EXEC_LIST, Host.activeDocWindow());
  if (ime) DocumentImeOpen(1);
}

// ---- the file manager ------------------------------------------------------------------------

void PlatformExecFileManager() {
  // A copy, because the loop overwrites each comma with a terminator. For "a,,b" it tries "a",
  // skips the empty name, then tries "b", and stops at the first that starts.
  char names[sizeof FileManName];
  std::snprintf(names, sizeof names, "%s", FileManName);
  for (char *p = names; p && *p;) {
    char *comma = std::strchr(p, ',');
    if (comma) *comma = 0;
    // WinExec reports success with a value above 31; lower values are errors, and the next name is
    // tried.
    if (*p && WinExec(p, SW_SHOWNORMAL) >= 32) {
      HWND client = (HWND)Host.mdiClient();
      HWND frame = client ? GetParent(client) : nullptr;
      if (FileManIcon && frame) ShowWindow(frame, SW_MINIMIZE);
      return;
    }
    p = comma ? comma + 1 : nullptr;
  }
}
