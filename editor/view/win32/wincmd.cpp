// wincmd (Win32) -- closing document windows: the save question of one
// window, asking every window before the frame closes or Windows ends, and
// destroying them all at once.
//
// Invariants: (1) no document window is destroyed by the frame before every
// document has agreed (QueryCloseAll); (2) the frame closes from a posted
// WM_CLOSE, so a command that ends the editor finishes its own input first.
#include "editor/view/win32/wincmd.h"

#include <cstring>

#include "editor/commands/commands.h"
#include "editor/commands/kmacro.h"
#include "editor/store/document.h"
#include "editor/store/file.h"
#include "editor/store/save.h"
#include "editor/view/wincmd.h"
#include "editor/view/win32/view.h"
#include "lib/modid.h"

MODULE_ID("wincmd", 1);

enum { MAX_COLLECTED_WINDOWS = 129 };

int QueryCloseDocument(HWND w) {
  DispatchInput(AsWindowRef(w), 0, INPUT_MAKE_CURRENT);
  return SaveQuestion(ViewWindow(w));
}

int QueryCloseAll() {
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    WindowRef w = DocumentTable[slot].firstWindow;
    if (!w || w == DOC_BUFFER_NO_WINDOW || !IsWindow(AsHwnd(w))) continue;
    if (!SendMessageA(AsHwnd(w), WM_QUERYENDSESSION, 0, 0)) return 0;
  }
  return 1;
}

static bool IsDocumentWindow(HWND w) {
  char cls[32];
  return GetClassNameA(w, cls, sizeof cls) && std::strcmp(cls, ChildClassName) == 0;
}

void DestroyAllDocumentWindows() {
  if (!MdiClientWindow) return;
  ShowWindow(MdiClientWindow, SW_HIDE);
  HWND found[MAX_COLLECTED_WINDOWS];
  int n = 0;
  for (HWND c = GetWindow(MdiClientWindow, GW_CHILD); c && n < MAX_COLLECTED_WINDOWS;
       c = GetWindow(c, GW_HWNDNEXT))
    if (IsDocumentWindow(c)) found[n++] = c;
  while (n > 0) SendMessageA(MdiClientWindow, WM_MDIDESTROY, (WPARAM)found[--n], 0);
  ShowWindow(MdiClientWindow, SW_SHOW);
}

// ---- the file commands' window entries -------------------------------------------------

static WindowRef ActiveWindow() { return AsWindowRef(ActiveDocumentWindow); }

static void CloseFrame() {
  if (FrameWindow) PostMessageA(FrameWindow, WM_CLOSE, 0, 0);  // (2)
}

void WindowCommandsInstall() {
  FileHooksInstallSystem();  // WM_CLOSE to a window, the names of a drop
  FileHook.activeDocWindow = ActiveWindow;
  FileHook.closeFrame = CloseFrame;
  FileHook.endKeyMacroRecording = KeyMacroStop;
}
