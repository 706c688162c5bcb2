// fkeys -- the function-key buttons of the tool bar and status bar: for the
// held Shift, Ctrl and Alt, the command, label and enabled state of each
// button assigned a function key, through a cache of the F1..F15 bindings.
#ifndef BV_FKEYS_H
#define BV_FKEYS_H

#include <cstdint>

struct Document;

enum {
  FKEY_CACHED = 15,          // F1..F15 are cached, F16..F20 looked up each time
  FKEY_LAST = 20,
  FKEY_CACHE_SIZE = FKEY_CACHED * 8,
  FKEY_UNKNOWN = -1,         // cache entry not looked up yet
  FKEY_UNBOUND = -2,         // the key is not bound with those modifiers
};

// What one button shows and does.  command: a command id, a negated macro
// command id, or 0; label: the row's or the command's label ("" none).
struct FKeyButtonState {
  int32_t command;
  const char *label;
  int enabled;
};

// Forgets the cached bindings (key dialog, tool-bar settings, bar toggles).
void FKeyButtonsInvalidate();

// The modifier code (KEY_SHIFT | KEY_CTRL | KEY_ALT) the buttons were last
// labelled for, -1 after FKeyButtonsInvalidate; FKeyButtonsSetCode stores it.
int FKeyButtonsCode();
void FKeyButtonsSetCode(int code);

// The state of the button of function key n (1..20) with the modifiers,
// for doc (may be null).  0 when n is out of range.
int FKeyButtonLookup(int n, int modifiers, Document *doc, FKeyButtonState *out);

#endif
