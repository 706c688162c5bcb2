// yime -- the IME's open state through the older IME message interface: a
// zero-filled shareable movable block holds the call record (function code
// IME_SETOPEN, the wanted state), SendIMEMessageExA returns the old state.
#include <windows.h>
#include <ime.h>

#include "lib/modid.h"
#include "lib/yime.h"

MODULE_ID("yime", 1);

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
