// zdib, the system's side -- turns the block that lib/zdib.cpp reads into
// GDI objects on the screen's device context.  No state; every object made
// is handed to the caller or deleted before returning.
#include "lib/win32/zdib.h"

#include <cstdlib>
#include <cstring>

#include "lib/modid.h"
#include "lib/zdib.h"

// LoadBmpFile runs the whole path: ReadDib puts the picture in a movable block, CreateDibPalette
// builds a palette from its colour table, and DibToBitmap makes the bitmap through that palette.
// The block is locked just while it is read or filled.
MODULE_ID("zdib.win32", 1);

HGLOBAL ReadDib(const char *path) {
  uint8_t *data;
  uint32_t size;
  if (DibReadFile(path, &data, &size) != 0) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  void *p = h ? GlobalLock(h) : nullptr;
  if (p) {
    memcpy(p, data, size);
    GlobalUnlock(h);
  } else if (h) {
    // A block that cannot be locked is given up, so the caller gets a filled block or null.
    GlobalFree(h);
    h = nullptr;
  }
  free(data);
  return h;
}

HPALETTE CreateDibPalette(const BITMAPINFOHEADER *header) {
  uint8_t rgb[DIB_MAX_COLORS * 3];
  int n = DibPaletteColors((const uint8_t *)header, rgb);
  if (n <= 0) return nullptr;
  // LOGPALETTE already contains one entry, so 16 colours get room for 17.
  LOGPALETTE *lp = (LOGPALETTE *)calloc(1, sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
  if (!lp) return nullptr;
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)n;
  for (int i = 0; i < n; i++)
    lp->palPalEntry[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0};
  HPALETTE pal = CreatePalette(lp);
  free(lp);
  return pal;
}

HBITMAP DibToBitmap(HGLOBAL block, HPALETTE palette) {
  const uint8_t *p = (const uint8_t *)GlobalLock(block);
  if (!p) return nullptr;
  HDC dc = GetDC(nullptr);
  HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
  // Realized before the bitmap is made, because CreateDIBitmap matches colours against the palette
  // of the device context.
  if (palette) RealizePalette(dc);
  const BITMAPINFOHEADER *h = (const BITMAPINFOHEADER *)p;
  HBITMAP bm = CreateDIBitmap(dc, h, CBM_INIT, p + DibBitsOffset(p), (const BITMAPINFO *)h,
                              DIB_RGB_COLORS);
  if (old) SelectPalette(dc, old, FALSE);
  ReleaseDC(nullptr, dc);
  GlobalUnlock(block);
  return bm;
}

int LoadBmpFile(const char *path, HBITMAP *bitmap, HPALETTE *palette) {
  *bitmap = nullptr;
  *palette = nullptr;
  HGLOBAL block = ReadDib(path);
  if (!block) return 0;
  const BITMAPINFOHEADER *h = (const BITMAPINFOHEADER *)GlobalLock(block);
  HPALETTE pal = h ? CreateDibPalette(h) : nullptr;
  if (h) GlobalUnlock(block);
  // A picture without a palette fails here, though DibToBitmap itself accepts a null palette.
  HBITMAP bm = pal ? DibToBitmap(block, pal) : nullptr;
  // The bitmap has its own copy of the pixels, so the block can go whether or not it was made.
  GlobalFree(block);
  if (!bm) {
    if (pal) DeleteObject(pal);
    return 0;
  }
  *bitmap = bm;
  *palette = pal;
  return 1;
}
