// color (window side) -- the colour page of the settings dialog.
#ifndef BV_VIEW_WIN32_COLOR_H
#define BV_VIEW_WIN32_COLOR_H

#include <windows.h>

#include "editor/view/color.h"

// Controls of dialog 237.
enum {
  COLOR_PAGE_DIALOG = 237,
  IDC_COLOR_ROWS = 23700,       // the 32 rows, two columns
  IDC_COLOR_FORE = 23701,       // palette of the colour (owner-drawn)
  IDC_COLOR_BACK = 23702,       // palette of the background (owner-drawn)
  IDC_COLOR_SAMPLE = 23703,
  IDC_COLOR_BACK_LABEL = 23704,
  IDC_COLOR_RESET = 23705,
  IDC_COLOR_FORE_CUSTOM = 23706,
  IDC_COLOR_BACK_CUSTOM = 23707,
  IDC_COLOR_BOLD = 23708,
};

// The dialog procedure of the colour page (run by the settings pages).
INT_PTR CALLBACK ColorPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
