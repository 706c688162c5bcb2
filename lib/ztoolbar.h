// ztoolbar -- the items of a tool bar or status bar window (class
// "BVToolBar") and the parts of the bar that need no window: item layout,
// hit testing, the input filter of edit fields, the history of an edit
// field and the arithmetic that places the bars around the MDI client.
// The window itself is in lib/win32/ztoolbar.h.
//
// The owner keeps its ToolBarItem array alive while a bar uses it; the array
// ends with an item whose x is negative.
#ifndef BV_ZTOOLBAR_H
#define BV_ZTOOLBAR_H

#include <cstdint>

#include "lib/bvcore.h"

// ToolBarItem.type
enum { TBI_PUSH = 1, TBI_LABEL = 3, TBI_EDIT = 4, TBI_COMBO = 5 };

// ToolBarItem.filter: which typed characters an edit or combo accepts.
// Characters below 0x20 always pass.
enum : uint32_t {
  TBF_LETTERS = 0x01,  // ASCII letters, made upper case
  TBF_DIGITS = 0x02,
  TBF_HEX = 0x04,      // hexadecimal digits, made upper case
  TBF_SIGN = 0x08,     // '+' and '-'
  TBF_NOBLANK = 0x10,  // anything but the blank; a single-byte '\' becomes '/'
  TBF_ANY = 0x20,
  TBF_HEXMASK = 0x40,  // hexadecimal digits, blank and '?', made upper case
};

// wParam codes of the "toolbar_command" message; any other wParam is the
// command id of a released push button.
enum : uint32_t {
  TBC_ENTER = 1,            // posted: Enter typed in an edit or combo
  TBC_ESCAPE = 2,           // posted: Esc typed in an edit or combo
  TBC_COMBO_ENTER = 0xFFF7, // posted: Enter in a combo box; lParam the combo
  TBC_HOVER = 0xFFF9,       // sent: lParam a ToolBarHover*
  TBC_KEY = 0xFFFB,         // sent: key down in an edit; nonzero takes it
  TBC_PRESS = 0xFFFD,       // posted: id pressed (0 none) or -1 released
  TBC_KEY_TAKEN = 0xFFFF,   // posted after the parent took a key
};

// The owner's command routine, handed back with every command message.
typedef void (*ToolBarCallback)(int id);

struct ToolBarItem {
  int32_t x, y, width, height;  // bar coordinates; 0 = ToolBarLayoutItems fills it
  uint8_t type;                 // TBI_*
  uint8_t pressed;              // push button drawn pressed; label drawn sunken
  int32_t id;                   // command id; control id of an edit or combo
  const char *text;             // label text, initial text of an edit or combo
  WindowRef child;              // the edit or combo window (ToolBarBuild)
  char **history;               // historySize buffers, newest first, or null
  uint8_t historyCase;          // 0 entries compare exactly, else case-blind
  uint32_t filter;              // TBF_*
  uint8_t enabled;              // 1 after ToolBarInitItems
  uint8_t historySize;
  uint8_t textLimit;            // most characters of an edit or combo; each
                                // history buffer holds textLimit + 1 bytes
                                // (256 when textLimit is 0)
  uint8_t row;                  // the owner's; the bar ignores it
  void *icon;                   // icon handle shown instead of the text, or null
  const char *hint;             // reported while the pointer rests on the item
  const char *caption;          // the owner's; the bar ignores it
};

// Sent with TBC_HOVER; over no item {null, -1, -1, 0}.
struct ToolBarHover {
  const char *hint;
  int32_t x, y, id;
};

struct ToolBarMargins {
  int32_t left, top, right, bottom;
};

// Where ToolBarLayoutFrame puts the MDI client and the two bars.  A hidden
// bar goes below the bottom edge (y = height) so that it is out of sight.
struct ToolBarFramePlan {
  int clientShown;                   // 0: the client is hidden
  int32_t clientX, clientY, clientW, clientH;
  int32_t topY, topW, topH;          // the top bar at x 0
  int bottomMoved;                   // 0: leave the bottom bar where it is
  int32_t bottomY, bottomW, bottomH; // the bottom bar at x 0
};

// Clears n items: all zero, type label, enabled.
void ToolBarInitItems(ToolBarItem *items, int n);

// Fills the zero geometry of the items from the bar font's character width
// cw and height ch, starting at x0, y0 (the window side adds the bar).
void ToolBarLayoutCells(ToolBarItem *items, int cw, int ch, int x0, int y0);

// Index of the first item whose rectangle holds (x, y), or -1.
int ToolBarHitTest(const ToolBarItem *items, int x, int y);

// Index of the first edit or combo item, -1 when none (or items is null).
int ToolBarFirstEdit(const ToolBarItem *items);

// Puts a non-empty text at the front of the item's history (see the module).
void ToolBarPushHistory(ToolBarItem *item, const char *text);

// A typed character c (0..255) under filter: the character to pass on
// (perhaps changed), or -1 to swallow it.  Keeps a module flag so that the
// trail byte after an accepted lead byte passes unchanged.
int ToolBarFilterChar(uint32_t filter, int c);

// Forgets a pending trail byte (a new field got the focus).
void ToolBarFilterReset(void);

// Places the client and the bars in a frame client area of width x height;
// T and B are the heights of the top and bottom bar windows.
void ToolBarPlanFrame(int32_t width, int32_t height, int32_t T, int topShown, int32_t B,
                      int bottomShown, const ToolBarMargins *m, ToolBarFramePlan *plan);

#endif
