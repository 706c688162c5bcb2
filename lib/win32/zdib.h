// zdib, the system's side: a ".BMP" file as a device bitmap with its palette.
#ifndef BV_WIN32_ZDIB_H
#define BV_WIN32_ZDIB_H

#include <windows.h>

// 1 with *bitmap and *palette set, or 0 with both null.
int LoadBmpFile(const char *path, HBITMAP *bitmap, HPALETTE *palette);

// Movable block of header, colour table and bits (lib/zdib.h), or null.
HGLOBAL ReadDib(const char *path);

// The palette for the header (followed in memory by its colour table), or
// null when the picture has none.
HPALETTE CreateDibPalette(const BITMAPINFOHEADER *header);

// A device bitmap made from the block through the palette, or null.
HBITMAP DibToBitmap(HGLOBAL block, HPALETTE palette);

#endif
