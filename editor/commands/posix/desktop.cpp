// desktop, host side: there is no desktop window, so the settings see one
// screen of 1024 x 768 pixels at the origin.
#include "editor/commands/mode.h"
#include "lib/modid.h"

MODULE_ID("desktop", 1);

void PlatformDesktopRect(ModeRect *out) { *out = ModeRect{0, 0, 1024, 768}; }
