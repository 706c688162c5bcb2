// ydlgsts, the window: classes "BVDlgStatusBar" and "BVDlgStatusBar2", a
// sunken one-line strip that puts itself along the bottom of its dialog and
// shows the text set with WM_SETTEXT.
#ifndef BV_WIN32_YDLGSTS_H
#define BV_WIN32_YDLGSTS_H

#include <windows.h>

// 1, or 0 when the class cannot be registered.
int RegisterDlgStatusBarClass(HINSTANCE instance, UINT classStyle);
int RegisterDlgStatusBar2Class(HINSTANCE instance, UINT classStyle);

#endif
