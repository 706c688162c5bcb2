// desktop, Win32 side: the desktop window's rectangle, against which a saved
// frame position is checked.
#include <windows.h>

#include "editor/commands/mode.h"
#include "lib/modid.h"

MODULE_ID("desktop", 1);

void PlatformDesktopRect(ModeRect *out) {
  RECT r = {0, 0, 0, 0};
  GetWindowRect(GetDesktopWindow(), &r);
  *out = ModeRect{(int32_t)r.left, (int32_t)r.top, (int32_t)r.right, (int32_t)r.bottom};
}
