// yime -- the IME's open state through the older IME message interface: a
// zero-filled shareable movable block holds the call record (function code
// IME_SETOPEN, the wanted state), SendIMEMessageExA returns the old state;
// and the same interface's switch that enables the IME.
#include <windows.h>
#include <ime.h>

#include "lib/modid.h"
#include "lib/yime.h"

MODULE_ID("yime", 2);

enum { IME_CALL_SETOPEN = 4, IME_BLOCK_SIZE = 32 };
static_assert(sizeof(IMESTRUCT) <= IME_BLOCK_SIZE, "the call record fits its block");

int SetImeOpen(WindowRef window, int open) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, IME_BLOCK_SIZE);
  if (!block) return 0;
  IMESTRUCT *call = (IMESTRUCT *)GlobalLock(block);
  if (!call) {
    GlobalFree(block);
    return 0;
  }
  call->fnc = IME_CALL_SETOPEN;
  call->wParam = (WPARAM)open;
  GlobalUnlock(block);
  int previous = (int)SendIMEMessageExA((HWND)window, (LPARAM)block);
  GlobalFree(block);
  return previous;
}

// Looked up by name: a system without the older interface simply has none.
void EnableIme() {
  typedef BOOL(WINAPI * EnableFn)(HWND, BOOL);
  HMODULE user = GetModuleHandleA("USER32.DLL");
  auto enable = user ? (EnableFn)(void *)GetProcAddress(user, "WINNLSEnableIME") : nullptr;
  if (enable) enable(nullptr, TRUE);
}
