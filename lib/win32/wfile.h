// wfile, Win32-only part: text metrics of a font (GDI).
#ifndef BV_WIN32_WFILE_H
#define BV_WIN32_WFILE_H

#include <windows.h>

// Selects font into dc (or, when dc is null, into a context of window,
// released afterwards) and sets *width to its average character width and
// *height to its height.  A dc passed in keeps the font selected.
void GetFontCharSize(HWND window, HDC dc, HFONT font, int *width, int *height);

#endif
