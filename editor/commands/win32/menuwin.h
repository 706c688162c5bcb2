// menuwin -- the Windows menus built from the menu definitions: the frame's
// menu bar, the popup and key-menu containers, their states and key names.
#ifndef BV_MENUWIN_H
#define BV_MENUWIN_H

#include <windows.h>

#include "editor/commands/menu.h"

// Builds one definition: the menu bar (type MENU_BAR, a menu bar with the
// top-level menus as its popups) or a container (a menu whose submenus are
// the popups).  The marked menus of the menu bar go to *windowMenu and
// *recentMenu (null when none; either pointer may be null).  Null when the
// definition is empty.
HMENU MenuBuild(const MenuDefinition *d, HMENU *windowMenu, HMENU *recentMenu);

// Builds the three menus from MenuDefinitions (start-up, after the sections
// were read) and binds the commands MenuBar1..9 and MenuKey1..9.
void MenusBuild();

// Puts the defined menu bar on the frame (WM_MDISETMENU to the MDI client
// with the window-list menu), destroys the menu it replaces, redraws the
// bar; the frame owns it from then on.  Nothing without a MenuBar section.
void InstallMenuBar(HWND frame, HWND mdiClient);

// Destroys the containers and a menu bar that was never installed (exit).
void DestroyMenus();

HMENU PopupMenuContainer();
HMENU RecentMenuHandle();  // the menu marked for recent files, null none

// WM_INITMENU / WM_INITMENUPOPUP: enabling, check marks, the recent files.
void MenuInitPopup(HMENU menu);
// Rebuilds the items 7801..7815 of the menu.
void RecentFilesMenu(HMENU menu);
// Appends the bound keys to the items of the frame's menu bar.
void AddKeyNamesToMenus();

// The right-button menu of a document window at its client point (x, y);
// 1 when it was shown (not while the frame is disabled or the mouse captured).
int TrackRightButtonMenu(HWND window, int x, int y);

#endif
