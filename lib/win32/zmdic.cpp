// zmdic -- paints the MDI client's background as the wallpaper bitmap,
// tiled from the client's top-left corner.
// Owns: the wallpaper bitmap and its palette (both null, or both set: a
// bitmap is only kept together with the palette it was made through) and
// the client's previous window procedure.  One MDI client per program.
#include "lib/win32/zmdic.h"

#include "lib/modid.h"
#include "lib/win32/zdib.h"

MODULE_ID("zmdic", 1);

static HBITMAP Wallpaper;
static HPALETTE WallPalette;
static WNDPROC ClientProc;

static void DropWallpaper(void) {
  if (Wallpaper) DeleteObject(Wallpaper);
  if (WallPalette) DeleteObject(WallPalette);
  Wallpaper = nullptr;
  WallPalette = nullptr;
}

static int Realize(HWND w) {
  if (!WallPalette) return 0;
  HDC dc = GetDC(w);
  HPALETTE old = SelectPalette(dc, WallPalette, FALSE);
  UINT changed = RealizePalette(dc);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(w, dc);
  if (changed == 0 || changed == GDI_ERROR) return 0;
  InvalidateRect(w, nullptr, TRUE);
  return 1;
}

static LRESULT Load(HWND w, const char *name) {
  InvalidateRect(w, nullptr, TRUE);
  DropWallpaper();  // a failed load leaves no wallpaper
  if (!name || !*name) return 0;
  LoadBmpFile(name, &Wallpaper, &WallPalette);
  return (LRESULT)Wallpaper;
}

static void PaintTiles(HWND w) {
  RECT update;
  GetUpdateRect(w, &update, FALSE);
  ValidateRect(w, nullptr);
  BITMAP bm;
  if (!GetObjectA(Wallpaper, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  Realize(w);
  RECT client;
  GetClientRect(w, &client);
  HDC dc = GetDC(w);
  HDC mem = CreateCompatibleDC(dc);
  HPALETTE old = SelectPalette(dc, WallPalette, FALSE);
  HGDIOBJ oldBm = SelectObject(mem, Wallpaper);
  for (int y = 0; y < client.bottom; y += bm.bmHeight)
    for (int x = 0; x < client.right; x += bm.bmWidth) {
      RECT tile = {x, y, x + bm.bmWidth, y + bm.bmHeight}, meet;
      if (IntersectRect(&meet, &tile, &update))
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    }
  SelectObject(mem, oldBm);
  SelectPalette(dc, old, FALSE);
  DeleteDC(mem);
  ReleaseDC(w, dc);
}

static LRESULT CALLBACK WallpaperProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case MDIC_MESSAGE:
      if (wp == MDIC_LOAD) return Load(w, (const char *)lp);
      if (wp == MDIC_REALIZE) return Realize(w);
      break;
    case WM_PAINT:
      if (!Wallpaper) break;
      PaintTiles(w);
      return 0;
    case WM_ERASEBKGND:
      if (Wallpaper) return 1;
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (Wallpaper) InvalidateRect(w, nullptr, TRUE);  // tiles stay anchored to the client
      break;
    case WM_NCCREATE:
      Wallpaper = nullptr;
      WallPalette = nullptr;
      break;
    case WM_NCDESTROY:
      DropWallpaper();
      break;
  }
  return CallWindowProcA(ClientProc, w, msg, wp, lp);
}

int SubclassMdiClient(HWND frame, HWND client) {
  (void)frame;
  ClientProc = (WNDPROC)SetWindowLongPtrA(client, GWLP_WNDPROC, (LONG_PTR)WallpaperProc);
  return 1;
}
