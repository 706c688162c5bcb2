// bhelp -- the help hand-over library's inner helpers, for its tests.
// The library's interface is its export HelpProc (bvhelp.def).
#ifndef BV_BHELP_H
#define BV_BHELP_H

#include <windows.h>

// Longest text HelpProc sends, terminating 0 included.
#define HELP_TEXT_MAX 4000
// Longest text a blinking-text window keeps, terminating 0 included.
#define HELP_CHAR_MAX 256

// The length of a hand-over text, or -1 when it is null or has no
// terminating 0 within HELP_TEXT_MAX bytes (nothing past them is read).
int HelpTextLength(const char *text);
// Where the pupil of the eye centred at (cx, cy) sits when the pointer is at
// (px, py), all in client coordinates.
POINT EyePupil(int cx, int cy, int px, int py);

extern "C" int WINAPI HelpProc(const char *text);

#endif
