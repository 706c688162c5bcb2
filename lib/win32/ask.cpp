// ask, Win32 side: a message box owned by the given window.
#include <windows.h>

#include "lib/ask.h"

int PlatformAsk(void *owner, const char *caption, const char *text, unsigned flags) {
  return MessageBoxA((HWND)owner, text, caption, flags);
}
