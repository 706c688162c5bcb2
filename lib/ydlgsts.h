// ydlgsts -- the text of a dialog status bar ("BVDlgStatusBar"): kept in a
// 256-byte buffer and cut to the width of the strip at whole characters.
// The window class itself is in lib/win32/ydlgsts.h.
#ifndef BV_YDLGSTS_H
#define BV_YDLGSTS_H

enum { DLGSTATUS_TEXT = 256 };  // buffer bytes, terminator included

// Copies text into buf (DLGSTATUS_TEXT bytes): at most 255 bytes, without a
// lead byte cut off from its trail byte.  Returns the length.
int DlgStatusSetText(char *buf, const char *text);

// Bytes of text (len bytes) to draw in a box boxWidth pixels wide when each
// byte is charWidth wide: all when they fit into boxWidth - 2, else
// (boxWidth - 2) / charWidth, one fewer when that would split a double-byte
// character; 0 when not even one character fits.
int DlgStatusFitBytes(const char *text, int len, int boxWidth, int charWidth);

#endif
