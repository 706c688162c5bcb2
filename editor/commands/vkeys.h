// vkeys -- the virtual-key codes and scroll-bar actions the command layer
// names, as plain numbers (Win32's values), so platform-free code needs no
// system header for them.
#ifndef BV_VKEYS_H
#define BV_VKEYS_H

enum {
  VKEY_BACK = 8, VKEY_TAB = 9, VKEY_CLEAR = 12, VKEY_RETURN = 13,
  VKEY_SHIFT = 16, VKEY_CONTROL = 17, VKEY_MENU = 18,
  VKEY_KANJI = 25, VKEY_ESCAPE = 27, VKEY_CONVERT = 28, VKEY_NONCONVERT = 29,
  VKEY_SPACE = 32, VKEY_PRIOR = 33, VKEY_NEXT = 34, VKEY_END = 35, VKEY_HOME = 36,
  VKEY_LEFT = 37, VKEY_UP = 38, VKEY_RIGHT = 39, VKEY_DOWN = 40,
  VKEY_INSERT = 45, VKEY_DELETE = 46, VKEY_HELP = 47,
  VKEY_F1 = 112, VKEY_F24 = 135, VKEY_SCROLL = 145,
};

// Scroll-bar actions (SB_*).
enum {
  SBA_LINEUP = 0, SBA_LINEDOWN = 1, SBA_PAGEUP = 2, SBA_PAGEDOWN = 3,
  SBA_THUMBPOSITION = 4, SBA_THUMBTRACK = 5,
};

#endif
