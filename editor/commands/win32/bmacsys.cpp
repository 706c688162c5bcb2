// bmacsys, Windows side: BVWMAC32.DLL loaded and its eight entry points
// bound by name, Escape looked for in the queue while a macro runs, and the
// frame's painting.
#include <windows.h>

#include "editor/commands/bmac.h"
#include "lib/modid.h"
#include "lib/win32/wlibrary.h"

MODULE_ID("bmacsys", 2);

namespace {
HMODULE Library;
}  // namespace

int MacroLibraryLoad(MacroLibraryEntries *out) {
  *out = {};
  HMODULE lib = LoadProgramLibrary("BVWMAC32.DLL");
  if (!lib) return 0;
  MacroLibraryEntries e;
  e.exec1 = (ExecMacro1Fn)(void *)GetProcAddress(lib, "ExecMacro1");
  e.toicmain = (ToicmainFn)(void *)GetProcAddress(lib, "toicmain");
  e.init = (InitMacroFn)(void *)GetProcAddress(lib, "InitMacro");
  e.calc = (MacroCalcFn)(void *)GetProcAddress(lib, "MacroCalc");
  e.function = (MacroFunctionFn)(void *)GetProcAddress(lib, "MacroFunction");
  e.exec = (MacroExecFn)(void *)GetProcAddress(lib, "MacroExec");
  e.compile = (MacroCompileFn)(void *)GetProcAddress(lib, "MacroCompile");
  e.getExecPtr = (MacroGetExecPtrFn)(void *)GetProcAddress(lib, "MacroGetExecPtr");
  if (!e.exec1 || !e.toicmain || !e.init || !e.calc || !e.function || !e.exec || !e.compile ||
      !e.getExecPtr) {
    FreeLibrary(lib);
    return 0;
  }
  Library = lib;
  *out = e;
  return 1;
}

void MacroLibraryUnload() {
  if (Library) FreeLibrary(Library);
  Library = nullptr;
}

// An Escape key press waiting in this thread's queue (taken), or one made
// since the last look.
int MacroEscapePressed() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
    if (msg.wParam == VK_ESCAPE) return 1;
  return (GetAsyncKeyState(VK_ESCAPE) & 1) ? 1 : 0;
}

void MacroFrameRedraw(int mode) {
  HWND frame = (HWND)MacroFrameHandle();
  if (!frame) return;
  if (mode == 0) HideCaret(nullptr);
  SendMessageA(frame, WM_SETREDRAW, mode != 0, 0);
  if (mode != 0 && mode != 2)
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void MacroActivateFrame() {
  HWND frame = (HWND)MacroFrameHandle();
  if (frame) SetForegroundWindow(GetLastActivePopup(frame));
}

void MacroRepaintAll() {
  HWND frame = (HWND)MacroFrameHandle();
  if (frame) RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}
