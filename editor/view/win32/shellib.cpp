// shellib -- binding BVLIB95.DLL, IMM32 and COMCTL32 at run time, and what
// the editor does with them.
//
// Invariants:
//   (1) an entry point is non-null only while its library is loaded;
//   (2) TrayShown is 1 only between a successful TaskBarAddIcon and its
//       TaskBarDeleteIcon;
//   (3) a resolved shortcut's target replaces the path only when it is
//       non-empty, terminated within its buffer and fits the path buffer.
#include "editor/view/win32/shellib.h"

#include <imm.h>

#include <cstdio>
#include <cstring>

#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/win32/menuwin.h"
#include "editor/resources/dlgids.h"
#include "editor/store/paths.h"
#include "editor/view/frame.h"
#include "editor/view/medit.h"
#include "lib/modid.h"
#include "lib/win32/wlibrary.h"
#include "lib/wwindow.h"
#include "shell/bvlib95/bvlib95.h"

// Loads three libraries on demand, keeps their handles and entry points in file-level state, and
// offers wrappers over them for shortcuts, recycling, the tray icon and IME text. Each wrapper
// tests its own pointer or module handle first, so a failed load turns into a "not done" result.
// The tray icon has a required order: load the library, add the icon, delete the icon, then free
// the library. Tray mouse messages come back to the frame, and TrayIconEvent turns them into a
// raised window or a popup menu.
MODULE_ID("shellib", 1);

namespace {
HMODULE Shell;
GetShortCutNameFn GetShortCut;
DeleteFileToRecycleBinFn Recycle;
TaskBarAddIconFn AddIcon;
TaskBarDeleteIconFn DeleteIcon;
int TrayShown;  // (2)

HMODULE Imm;
typedef HIMC(WINAPI *ImmGetContextFn)(HWND);
typedef LONG(WINAPI *ImmGetCompositionStringAFn)(HIMC, DWORD, LPVOID, DWORD);
typedef BOOL(WINAPI *ImmReleaseContextFn)(HWND, HIMC);
ImmGetContextFn ImmGetContextP;
ImmGetCompositionStringAFn ImmGetCompositionStringP;
ImmReleaseContextFn ImmReleaseContextP;
HMODULE Comctl;

const char TrayTip[] = "ZA Rorevo";
const char FrameClass[] = "BVWclassframe32";

// A library of the system folder by its full path.
HMODULE LoadSystemLibrary(const char *name) {
  // n is at most 259 after the check, which leaves at least 33 bytes; "\COMCTL32.DLL" with its
  // terminator needs 14.
  char path[MAX_PATH + 32];
  UINT n = GetSystemDirectoryA(path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::snprintf(path + n, sizeof path - n, "\\%s", name);
  return LoadLibraryA(path);
}
}  // namespace

// ---- BVLIB95 ----------------------------------------------------------------------

void LoadShellLibrary() {
  if (Shell || !IsWindows4()) return;
  // From the program folder only: the search path never decides what runs.
  Shell = LoadProgramLibrary("BVLIB95.DLL");
  if (!Shell) return;
  // The four lookups are independent: a missing export leaves just its own pointer null, and the
  // wrapper using it declines.
  GetShortCut = (GetShortCutNameFn)(void *)GetProcAddress(Shell, "GetShortCutName");
  Recycle = (DeleteFileToRecycleBinFn)(void *)GetProcAddress(Shell, "DeleteFileToRecycleBin");
  AddIcon = (TaskBarAddIconFn)(void *)GetProcAddress(Shell, "TaskBarAddIcon");
  DeleteIcon = (TaskBarDeleteIconFn)(void *)GetProcAddress(Shell, "TaskBarDeleteIcon");
}

// Does not take the tray icon down. Once DeleteIcon is null, DeleteTaskBarIcon can merely clear
// its flag, so it has to run before this.
void FreeShellLibrary() {
  if (Shell) FreeLibrary(Shell);
  Shell = nullptr;
  GetShortCut = nullptr;
  Recycle = nullptr;
  AddIcon = nullptr;
  DeleteIcon = nullptr;
}

// Works on copies and writes path last, so every early return leaves the caller's text unchanged.
// path must be a buffer of SHORTCUT_PATH_SIZE bytes.
void ResolveShortcutName(char *path) {
  if (!GetShortCut || !path) return;
  size_t n = strnlen(path, SHORTCUT_PATH_SIZE);
  // For "a.lnk" n is 5 and the comparison starts at path + 1. n equal to SHORTCUT_PATH_SIZE means
  // no terminator was found within the buffer.
  if (n < 4 || n >= SHORTCUT_PATH_SIZE || lstrcmpiA(path + n - 4, ".lnk")) return;
  char link[SHORTCUT_PATH_SIZE];
  std::memcpy(link, path, n + 1);
  ToBackslashes(link);
  char target[BVLIB95_NAME_SIZE] = "";
  GetShortCut(link, target, 0);
  target[sizeof target - 1] = 0;  // (3)
  size_t t = std::strlen(target);
  if (t == 0 || t >= SHORTCUT_PATH_SIZE) return;
  char full[SHORTCUT_PATH_SIZE];
  std::memcpy(full, target, t + 1);
  // A nonzero result is taken as failure, and the shortcut's own name is kept.
  if (NormalizePath(full)) return;
  std::memcpy(path, full, std::strlen(full) + 1);
}

// Returns 0 on success; -1 covers both a missing entry point and a failed deletion, which the
// caller cannot tell apart.
int ShellDeleteToRecycleBin(const char *name) {
  if (!Recycle) return -1;
  return Recycle(name) ? 0 : -1;
}

// ---- the notification-area icon --------------------------------------------------------

namespace {
// Carries the search state through EnumWindows: self is skipped, shown is the answer, walked
// bounds the walk.
struct OtherIcon {
  HWND self;
  int shown;
  int walked;
};
BOOL CALLBACK FindOtherIcon(HWND w, LPARAM p) {
  OtherIcon *o = (OtherIcon *)p;
  // The 1002nd window ends the walk with shown still 0, which counts as no other icon.
  if (++o->walked > 1001) return FALSE;
  char cls[32];
  if (w == o->self || !GetClassNameA(w, cls, sizeof cls) || std::strcmp(cls, FrameClass)) return TRUE;
  DWORD_PTR answer = 0;
  // A frame that is hung or silent for two seconds counts as having no icon, so it cannot block
  // this one indefinitely.
  if (SendMessageTimeoutA(w, WMU_GETTRAYICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer) && answer) {
    o->shown = 1;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

// Returns 1 if this process already has the icon or adds it now, and 0 if another frame window
// reports one.
int AddTaskBarIcon(HWND frame) {
  if (TrayShown) return 1;
  if (!IsWindows4() || !AddIcon || !frame) return 0;
  OtherIcon other{frame, 0, 0};
  EnumWindows(FindOtherIcon, (LPARAM)&other);
  if (other.shown) return 0;
  HICON icon = (HICON)LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ICON_FRAME), IMAGE_ICON,
                                 16, 16, 0);
  if (AddIcon(frame, TRAY_ICON_ID, icon, TrayTip, WMU_TRAYICON)) TrayShown = 1;
  return TrayShown;
}

void DeleteTaskBarIcon(HWND frame) {
  if (IsWindows4() && DeleteIcon && TrayShown) DeleteIcon(frame, TRAY_ICON_ID);
  // Cleared even when no call was made, so a later AddTaskBarIcon can try again.
  TrayShown = 0;
}

int TaskBarIconShown() { return TrayShown; }

static void raiseFrame(HWND frame, int show) {
  if (show) ShowWindow(frame, SW_SHOW);
  if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
  // Activates the frame's last active popup, so an open dialog gets the focus rather than the
  // frame behind it.
  SetForegroundWindow(GetLastActivePopup(frame));
}

static void trayMenu(HWND frame) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  AppendMenuA(menu, MF_STRING, 1027, "新規作成(&N)");
  AppendMenuA(menu, MF_STRING, 1001, "開く(&O)...");
  AppendMenuA(menu, MF_STRING, 1017, "最近編集した文書一覧(&L)");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 1033, "常駐解除(&Z)");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  RecentFilesMenu(menu);
  POINT p;
  GetCursorPos(&p);
  // Without a foreground window of this process, the menu would not close when the user clicks
  // elsewhere.
  SetForegroundWindow(GetLastActivePopup(frame));
  // Without TPM_RETURNCMD the choice reaches the frame as a WM_COMMAND carrying the item's id.
  TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, frame, nullptr);
  // Forces a task switch to the frame after the menu, so the next menu does not vanish at once.
  // Its zero lParam matches no case in TrayIconEvent.
  PostMessageA(frame, WMU_TRAYICON, 0, 0);
  DestroyMenu(menu);
}

void TrayIconEvent(HWND frame, LPARAM mouseMessage) {
  switch ((UINT)mouseMessage) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (IsWindowVisible(frame)) raiseFrame(frame, 0);
      else trayMenu(frame);
      break;
    case WM_LBUTTONDBLCLK: raiseFrame(frame, 1); break;
  }
}

// ---- IMM32 and COMCTL32 ---------------------------------------------------------------------

int LoadImm() {
  if (Imm) return 1;
  if (!IsWindows4() && !IsWindowsNT351()) return 0;
  Imm = LoadSystemLibrary("IMM32.DLL");
  if (!Imm) return 0;
  ImmGetContextP = (ImmGetContextFn)(void *)GetProcAddress(Imm, "ImmGetContext");
  ImmGetCompositionStringP =
      (ImmGetCompositionStringAFn)(void *)GetProcAddress(Imm, "ImmGetCompositionStringA");
  ImmReleaseContextP = (ImmReleaseContextFn)(void *)GetProcAddress(Imm, "ImmReleaseContext");
  if (ImmGetContextP && ImmGetCompositionStringP && ImmReleaseContextP) return 1;
  // All three or none: ImeCompositionResult tests Imm alone before calling through the pointers.
  FreeImm();
  return 0;
}

void FreeImm() {
  if (Imm) FreeLibrary(Imm);
  Imm = nullptr;
  ImmGetContextP = nullptr;
  ImmGetCompositionStringP = nullptr;
  ImmReleaseContextP = nullptr;
}

void LoadComctl(int wanted) {
  if (Comctl || !wanted || (!IsWindows4() && !IsWindowsNT351())) return;
  Comctl = LoadSystemLibrary("COMCTL32.DLL");
}

void FreeComctl() {
  if (Comctl) FreeLibrary(Comctl);
  Comctl = nullptr;
}

// Returns 0 when IMM32 is not loaded, flags lack a result string or allocation fails. During key
// macro playback it returns 1 without inserting anything.
int ImeCompositionResult(HWND window, LPARAM flags) {
  if (KeyMacroPlaying) return 1;
  if (!Imm || !(flags & GCS_RESULTSTR)) return 0;
  HIMC context = ImmGetContextP(window);
  if (!context) return 1;
  // A null buffer asks for the length in bytes. Negative values are error codes and are treated as
  // an empty string.
  LONG length = ImmGetCompositionStringP(context, GCS_RESULTSTR, nullptr, 0);
  if (length < 0) length = 0;
  // The extra byte holds the terminator: a 4-byte result gets 5 bytes, and text[4] is set to 0.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)length + 1);
  if (!memory) {
    ImmReleaseContextP(window, context);
    return 0;
  }
  char *text = (char *)GlobalLock(memory);
  if (text && length) ImmGetCompositionStringP(context, GCS_RESULTSTR, text, (DWORD)length);
  ImmReleaseContextP(window, context);
  if (text) {
    text[length] = 0;  // the string the IME reports is not terminated
    InsertImeString((WindowRef)window, text);
    GlobalUnlock(memory);
  }
  GlobalFree(memory);
  return 1;
}
