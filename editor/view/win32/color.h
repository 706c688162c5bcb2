// color (window side) -- the colour page of the settings dialog.
#ifndef BV_VIEW_WIN32_COLOR_H
#define BV_VIEW_WIN32_COLOR_H

#include <windows.h>

#include "editor/resources/dlgids.h"
#include "editor/view/color.h"

// The dialog procedure of the colour page (run by the settings pages).
INT_PTR CALLBACK ColorPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
