// setup -- the installer's start: the command line, the single-instance
// mutex, the paths, and the choice between the wizard and the uninstaller.
//
// Invariants:
//  1. At most one installer runs: the mutex is created first and its result
//     looked at, so two starts can never both pass.
//  2. SourceFolder is the folder setup.exe was started from and never changes;
//     Paths follow the folder the user chooses.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "editor/store/paths.h"
#include "lib/ctl3d.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/win32/ydlgsts.h"
#include "lib/wwindow.h"
#include "setup/win32/setupsys.h"

MODULE_ID("setup", 1);

const char InstallTitle[] = "ＢＶのインストール";
const char UninstallTitle[] = "ＢＶのアンインストール";

HINSTANCE SetupInstance;
InstallPaths Paths;
char SourceFolder[WPATH_BUF];
InstallOptions Options;
int Reinstall;

static int Vmessage(HWND owner, const char *title, UINT type, const char *format, va_list ap) {
  char text[1024];
  vsnprintf(text, sizeof text, format, ap);
  return MessageBoxA(owner, text, title, type);
}

int Tell(HWND owner, UINT type, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  int r = Vmessage(owner, InstallTitle, type, format, ap);
  va_end(ap);
  return r;
}

int AskYes(HWND owner, const char *title, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  UINT type = MB_YESNO | (title == UninstallTitle ? MB_ICONEXCLAMATION | MB_DEFBUTTON2
                                                  : MB_ICONQUESTION);
  int r = Vmessage(owner, title, type, format, ap);
  va_end(ap);
  return r == IDYES;
}

void ShortcutLink(const char *dir, char *out) {
  size_t n = strlen(dir);
  if (n == 0 || snprintf(out, WPATH_BUF, "%s%sBVエディタ.LNK", dir,
                         dir[n - 1] == '\\' ? "" : "\\") >= WPATH_MAX)
    out[0] = 0;
}

int SettingsOnly(void) { return Reinstall && !Options.forced; }

// The options of the command line: words at blanks and tabs, a quoted word
// may hold blanks (an unclosed quote runs to the end); the first word is the
// program.  Each option letter found sets its bit.
enum { OPT_N = 1, OPT_U = 2, OPT_W = 4 };
static int ReadOptions(const char *line) {
  int options = 0, words = 0;
  const char *p = line;
  while (*p && words < 199) {
    while (*p == ' ' || *p == '\t') p++;
    if (!*p) break;
    const char *start = p;
    if (*p == '"') {
      p++;
      start = p;
      while (*p && *p != '"') p++;
    } else {
      while (*p && *p != ' ' && *p != '\t') p++;
    }
    if (words++ > 0 && (start[0] == '-' || start[0] == '/') && p - start >= 2) {
      switch (start[1] | 0x20) {
        case 'n': options |= OPT_N; break;
        case 'u': options |= OPT_U; break;
        case 'w': options |= OPT_W; break;
      }
    }
    if (*p == '"') p++;
  }
  return options;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int) {
  if (previous) return 0;
  SetupInstance = instance;
  DebugFlag(1);
  DebugFindWindow();
  const char *line = GetCommandLineA();
  DebugPrint("install %s", line);
  int options = ReadOptions(line);
  if (options & OPT_W) {
    Sleep(500);
    return 0;
  }
  HANDLE mutex = CreateMutexA(nullptr, TRUE, "BVSETUPMUTEX");
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
    MessageBeep(0xFFFFFFFF);
    if (mutex) CloseHandle(mutex);
    return 0;
  }
  char own[WPATH_BUF];
  DWORD n = GetModuleFileNameA(nullptr, own, WPATH_MAX);
  if (n == 0 || n >= WPATH_MAX || SetInstallPaths(own, &Paths)) {
    Tell(nullptr, MB_ICONSTOP, "フォルダが誤っています(%s)", own);
    CloseHandle(mutex);
    return 1;
  }
  strcpy(SourceFolder, Paths.folder);
  RegisterDlgStatusBarClass(instance, 0);
  SetErrorMode(0x8001);
  int ctl3d = !(options & OPT_N) && !IsWindows4() && Ctl3dLoad(instance);
  if (options & OPT_U)
    RunUninstall();
  else
    RunWizard();
  if (ctl3d) Ctl3dFree(instance);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}
