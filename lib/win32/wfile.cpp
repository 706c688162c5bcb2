// wfile, Win32-only part: GetFontCharSize (GDI).  No state.
#include "lib/win32/wfile.h"

// Both sizes stay 0 when no context or metrics can be had.
void GetFontCharSize(HWND window, HDC dc, HFONT font, int *width, int *height) {
  *width = *height = 0;
  HDC use = dc ? dc : GetDC(window);
  if (!use) return;
  HGDIOBJ old = SelectObject(use, font);
  TEXTMETRICA tm;
  if (GetTextMetricsA(use, &tm)) {
    *width = tm.tmAveCharWidth;
    *height = tm.tmHeight;
  }
  if (!dc) {
    // Deselects font before the release, so the borrowed context does not keep the caller from
    // deleting it.
    SelectObject(use, old);
    ReleaseDC(window, use);
  }
}
