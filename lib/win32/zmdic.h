// zmdic -- the MDI client with a tiled wallpaper.  The client answers
// message MDIC_MESSAGE (4024): wParam MDIC_LOAD with a file name in lParam
// (empty: no wallpaper) gives the new bitmap or 0; wParam MDIC_REALIZE
// realises the wallpaper's palette and gives 1 when colours changed.
#ifndef BV_WIN32_ZMDIC_H
#define BV_WIN32_ZMDIC_H

#include <windows.h>

enum { MDIC_MESSAGE = 4024, MDIC_LOAD = 0x1234, MDIC_REALIZE = 0x1235 };

// Installs the wallpaper procedure on the frame's MDI client: 1.
int SubclassMdiClient(HWND frame, HWND client);

#endif
