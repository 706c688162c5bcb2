// bmacsys, Windows side: BVWMAC32.DLL loaded and its eight entry points
// bound by name, Escape looked for in the queue while a macro runs, and the
// macro host's message dialogs.
#include <windows.h>

#include "editor/commands/bmac.h"
#include "editor/store/error.h"
#include "lib/modid.h"

MODULE_ID("bmacsys", 1);

namespace {
HMODULE Library;
const char Title[] = "マクロ";
enum { MESSAGE_FLAGS = 97 };  // OK, Escape
}  // namespace

int MacroLibraryLoad(MacroLibraryEntries *out) {
  *out = {};
  HMODULE lib = LoadLibraryA("BVWMAC32.DLL");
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

void MacroKitMissingMessage() {
  MessageDialogPrintf(Title, MESSAGE_FLAGS, 0, "%s", "マクロを実行するにはマクロキットが必要です");
}

void MacroNotFoundMessage(const char *file, const char *proc) {
  MessageDialogPrintf("マクロ 解析エラー", MESSAGE_FLAGS, 0, "ファイル %s\n\nプロシージャ%s が見つかりません",
                      file, proc);
}

void MacroMessage(const char *title, const char *text) {
  MessageDialogPrintf(title, MESSAGE_FLAGS, 0, "%s", text);
}
