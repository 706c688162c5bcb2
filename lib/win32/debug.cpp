// debug, Win32 side: the viewer window, looked up once by class name, and
// the WM_COPYDATA that carries a line to it.  A viewer that hangs must not
// hang the editor: the send gives up on a hung window and after a timeout.
#include <windows.h>

#include "lib/debug.h"

static HWND viewer;  // the viewer's window, kept for the run; null: none

enum { DEBUG_SEND_TIMEOUT_MS = 5000 };

int DebugFindWindow(void) {
  if (!viewer) viewer = FindWindowA("PemoDebugWClass", nullptr);
  return 1;
}

int DebugViewerKept(void) { return viewer != nullptr; }

void DebugViewerSend(const char *text, uint32_t size) {
  COPYDATASTRUCT cd;
  cd.dwData = 0;
  cd.cbData = size;
  cd.lpData = (void *)text;
  DWORD_PTR result;
  SendMessageTimeoutA(viewer, WM_COPYDATA, 0, (LPARAM)&cd, SMTO_ABORTIFHUNG,
                      DEBUG_SEND_TIMEOUT_MS, &result);
}
