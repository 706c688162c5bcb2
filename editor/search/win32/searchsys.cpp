// searchsys, Win32 side of search: the Escape poll takes the key messages of
// the active document window out of its queue, one release and one press a
// call; the keys typed during a long scan are lost, except the Escape that
// stops it.
#include <windows.h>

#include "editor/search/searchhost.h"

int PlatformPollEscape(WindowRef w) {
  HWND h = (HWND)w;
  if (!h) return 0;  // a null window would take any window's messages
  MSG m;
  PeekMessageA(&m, h, WM_KEYUP, WM_KEYUP, PM_REMOVE);
  if (!PeekMessageA(&m, h, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) return 0;
  return m.wParam == VK_ESCAPE;
}
