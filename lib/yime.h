// yime -- opening and closing the input method of a window (Win32 only).
#ifndef BV_YIME_H
#define BV_YIME_H

#include "lib/bvcore.h"

// open 1 opens, 0 closes the IME of window.  Returns the previous state
// (nonzero: it was open), 0 when memory is short.  Callers keep the result
// to restore the state later.
int SetImeOpen(WindowRef window, int open);

// Lets the input method work again for the program's windows (the older
// interface's switch over all of them); nothing where the system lacks it.
void EnableIme();

#endif
