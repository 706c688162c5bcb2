// ztoolbar, the window: class "BVToolBar", a child window that draws the
// owner's ToolBarItem array (lib/ztoolbar.h) and reports to its parent only
// through the registered message "toolbar_command" (codes TBC_* there).
#ifndef BV_WIN32_ZTOOLBAR_H
#define BV_WIN32_ZTOOLBAR_H

#include <windows.h>

#include "lib/ztoolbar.h"

// One per bar window, held in window word 0.
struct ToolBarState {
  ToolBarCallback callback;  // passed back with command messages
  ToolBarItem *items;        // the owner's array, null before ToolBarBuild
  uint32_t keyValue;         // posted with TBC_KEY_TAKEN
  int charWidth, charHeight; // of the bar's font, measured at creation
  HFONT font;                // the system fixed font when none was given
  int edge;                  // 1 top edge (line below, hover reports), 0 bottom
  int style;                 // 0 disabled buttons crossed out, else grey
};

// The registered number of "toolbar_command".
UINT ToolBarMessage(void);

// A visible child of parent at 0,0, 100 wide and height high; null when the
// class cannot be registered or the window not made.
HWND CreateToolBar(HINSTANCE instance, HWND parent, int height, HFONT font, int edge);
HWND CreateToolBarTop(HINSTANCE instance, HWND parent, int height, HFONT font);
HWND CreateToolBarBottom(HINSTANCE instance, HWND parent, int height, HFONT font);

// The bar's state (null for a window that is no tool bar).
ToolBarState *ToolBarGetState(HWND bar);

// Fills the zero geometry of items from the bar's character size.
void ToolBarLayoutItems(HWND bar, ToolBarItem *items, int x0, int y0);

// Installs a new item array: hides the old children, makes an edit or combo
// child for every such item, lets go of a held button.
void ToolBarBuild(HINSTANCE instance, HWND bar, uint32_t keyValue, ToolBarCallback callback,
                  ToolBarItem *items);

void ToolBarSetValue(HWND bar, int value);
void ToolBarReleaseButtons(HWND bar);
void ToolBarInvalidateItem(HWND bar, int index);  // -1: the whole bar
void ToolBarEnable(HWND bar, int enable);
void ToolBarDestroyChildren(ToolBarItem *items);

// out (at least 256 bytes) = the text of the edit or combo item index (-1:
// the first such item), at most its text limit; push also puts it into the
// item's history.  "" when there is no such item.  Returns out.
char *ToolBarGetText(ToolBarItem *items, int index, int push, char *out);

void ToolBarLayoutFrame(int width, int height, HWND client, HWND top, int topShown, HWND bottom,
                        int bottomShown, const ToolBarMargins *margins);

#endif
