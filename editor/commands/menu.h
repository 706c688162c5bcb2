// menu -- the menus described by the key-definition file: sections
// "MenuBar" (the frame's menu bar), "PopupMenu" (right-button popups) and
// "KeyMenu" (the popups of MenuKey1..9), read into plain trees of items; the
// texts of the recent-file items.  The platform's menus are built from the
// trees in win32/ (menuwin).
#ifndef BV_MENU_H
#define BV_MENU_H

#include <cstdint>

struct ProfileHandle;

enum {
  MENU_BAR = 0,        // LoadMenuDefinition types
  MENU_POPUPS = 1,
  MENU_KEYMENUS = 2,
  MENU_TYPES = 3,
  MENU_CASCADE_MAX = 2,   // cascade levels inside a top-level menu
  MENU_RECENT_ITEMS = 15,
  MENU_RECENT_FIRST = 7801,
  MENU_RECENT_TEXT = 64,  // bytes of one recent-file item text
};

// Node kinds.
enum { MENUNODE_ITEM = 0, MENUNODE_SEPARATOR = 1, MENUNODE_POPUP = 2 };

// One node of a definition, in file order.  A node belongs to the popup
// node `parent` (-1: a top-level menu itself, which belongs to the container
// or menu bar); the children of a popup follow it in the array.
struct MenuNode {
  uint8_t kind;
  int16_t parent;
  uint32_t id;   // items: command id, macro command id 6001.., or 0
  char *text;    // label or title (allocated), null for separators
};

struct MenuDefinition {
  int count;
  int capacity;
  MenuNode *nodes;
  int windowMenu;  // node of the top-level menu marked "!", -1 none
  int recentMenu;  // node of the top-level menu marked "*", -1 none
  int loaded;      // the section existed
};

// The three definitions, by type; empty until LoadMenuDefinition.
extern MenuDefinition MenuDefinitions[MENU_TYPES];

// Reads the section of the given type from the key file (path for the log
// lines); refused lines go to Host.iniErrorLog.  Replaces what was read before.
void LoadMenuDefinition(ProfileHandle *profile, int type, const char *path);

// The same over lines in memory (lineNumbers[i] is the number of lines[i] in
// the file); the reading that LoadMenuDefinition does.
void MenuDefinitionParse(int type, const char *const *lines, const unsigned *lineNumbers,
                         int count, const char *path);

// Frees one definition, or all of them.
void MenuDefinitionFree(int type);
void MenuDefinitionsFree();

// Checks a definition: parents are popups before their children, top-level
// menus are popups, cascades at most MENU_CASCADE_MAX deep, the marked menus
// top-level.  0 when sound, else the number of the rule.
int MenuDefinitionCheck(const MenuDefinition *d);

// The text of recent-file item `index` (0-based) for path: shortened to
// about 40 bytes, "&" doubled, with the mnemonic digit for items 1..9.
void RecentMenuText(int index, const char *path, char *out, int size);

// Whether an item id takes its state from IsCommandEnabled: odd within
// 1001..4999, or within 6001..7000.
int MenuIdIsCommand(uint32_t id);

#endif
