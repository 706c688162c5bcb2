// ansichar -- hands typed characters from an ANSI subclass procedure on to a
// system edit control.  A double-byte character arrives as two WM_CHAR
// messages, lead byte then trail byte; passed on one by one through
// CallWindowProcA, each byte would be converted alone and the control would
// store two wrong characters.  The lead byte is therefore held back and the
// pair goes on as one character through the control's Unicode procedure.
#ifndef BV_WIN32_ANSICHAR_H
#define BV_WIN32_ANSICHAR_H

#include <windows.h>

// The control's procedures, as GetWindowLongPtrA and GetWindowLongPtrW (or
// GetClassInfoA and GetClassInfoW) give them.
struct AnsiCharProcs {
  WNDPROC a, w;
};

// A held lead byte and the window it was typed into.  One per module: only
// the focused field receives characters.
struct AnsiCharJoin {
  HWND window;
  unsigned char lead;
};

inline LRESULT PassAnsiChar(AnsiCharJoin *j, const AnsiCharProcs *p, HWND w, WPARAM c, LPARAM lp) {
  unsigned char b = (unsigned char)c;
  if (j->lead && j->window == w) {
    char pair[2] = {(char)j->lead, (char)b};
    j->lead = 0;
    WCHAR wc = 0;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pair, 2, &wc, 1) == 1)
      return CallWindowProcW(p->w, w, WM_CHAR, wc, lp);
    CallWindowProcA(p->a, w, WM_CHAR, (unsigned char)pair[0], lp);
    return CallWindowProcA(p->a, w, WM_CHAR, b, lp);
  }
  j->lead = 0;
  if (c < 0x100 && IsDBCSLeadByte(b)) {
    j->lead = b;
    j->window = w;
    return 0;
  }
  return CallWindowProcA(p->a, w, WM_CHAR, c, lp);
}

#endif
