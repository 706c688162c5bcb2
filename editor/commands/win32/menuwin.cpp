// menuwin -- the Windows side of the defined menus: HMENUs built from
// MenuDefinitions, the menu bar handed to the frame, the popup and key-menu
// containers, the enabling and check marks when a menu opens, the recent-file
// items, the bound key names after the item texts, and the commands that show
// a menu (MenuBar1..9, MenuKey1..9).
// Invariants: Menus.bar is the built menu bar until InstallMenuBar hands it
// to the frame (then null: the frame destroys it); the containers live until
// DestroyMenus; recent and window menus are submenus of the bar or null.
#include "editor/commands/win32/menuwin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/keyset.h"
#include "editor/commands/mode.h"
#include "editor/commands/toggle.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/openfile.h"
#include "editor/store/recent.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wstr.h"

// Turns rows of menu nodes into Win32 menu trees, keeps the handles in one static record, and
// brings item states up to date just before a menu is seen. MenusBuild comes first. InstallMenuBar
// then passes the bar to the frame, and from there on the code reaches the bar through
// GetMenu(frame). Menus opened from the bar and popups tracked here share MenuInitPopup, which
// makes the active document current before it asks for command states. Key names are a separate
// pass over the installed bar that can be repeated.
MODULE_ID("menuwin", 1);

static struct {
  HMENU bar;           // built, not yet installed
  HMENU installed;     // the frame's menu bar once installed (owned by the frame)
  // This handle and recentMenu are borrowed from the bar's tree: they go when the bar is destroyed
  // and are never destroyed on their own.
  HMENU windowMenu;    // marked "!"
  HMENU recentMenu;    // marked "*"
  HMENU popups;        // PopupMenu container
  HMENU keyMenus;      // KeyMenu container
  // While 1, a tab in an item text belongs to the definition; once 0, the last tab starts the key
  // column that AddKeyNames wrote.
  int firstPass;       // key names not appended yet
} Menus = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1};

enum {
  MDI_LIST_FIRST = 32513,  // the MDI client's window-list items
  MDI_LIST_LAST = 32555,
  // Fits the longest result of AddKeyNames: 399 bytes of item text, a tab, 199 bytes of key names
  // and the final null make 600.
  MENU_TEXT_MAX = 600,
  MENU_KEYS_TWO = 21,      // CommandMenuKeyText: the two-key form
};

// ---- building ------------------------------------------------------------------

HMENU MenuBuild(const MenuDefinition *d, HMENU *windowMenu, HMENU *recentMenu) {
  // Cleared before the early returns, so a caller finds null and not an old handle when nothing is
  // built.
  if (windowMenu) *windowMenu = nullptr;
  if (recentMenu) *recentMenu = nullptr;
  if (!d || d->count == 0) return nullptr;
  // The address decides, not the contents: only the MENU_BAR entry of the table itself becomes a
  // menu bar, and a copy of it would become a popup.
  HMENU root = d == &MenuDefinitions[MENU_BAR] ? CreateMenu() : CreatePopupMenu();
  if (!root) return nullptr;
  // One slot per node, zeroed: slots of plain items, and of popups that could not be made, stay
  // null.
  HMENU *handles = (HMENU *)calloc((size_t)d->count, sizeof *handles);
  if (!handles) {
    DestroyMenu(root);
    return nullptr;
  }
  for (int i = 0; i < d->count; i++) {
    const MenuNode &n = d->nodes[i];
    // A parent has to stand before its children in the node array, since its slot is filled only
    // when the loop reaches it. A negative parent means the root.
    HMENU parent = n.parent < 0 ? root : handles[n.parent];
    // The loss is passed down: a popup skipped here leaves its own slot null, so its children are
    // skipped too.
    if (!parent) continue;  // its popup could not be made
    if (n.kind == MENUNODE_POPUP) {
      handles[i] = CreatePopupMenu();
      // MF_POPUP ties the new menu to its parent, so destroying the root later destroys the whole
      // tree.
      if (handles[i]) AppendMenuA(parent, MF_POPUP | MF_STRING, (UINT_PTR)handles[i], n.text);
    } else if (n.kind == MENUNODE_SEPARATOR) {
      AppendMenuA(parent, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(parent, MF_STRING, n.id, n.text);
    }
  }
  if (windowMenu && d->windowMenu >= 0) *windowMenu = handles[d->windowMenu];
  if (recentMenu && d->recentMenu >= 0) *recentMenu = handles[d->recentMenu];
  free(handles);
  return root;
}

static void ShowMenuBarN(int n);
static void ShowKeyMenuN(int n);

// A handler receives only the document, so the menu number is fixed at compile time:
// MenuBarCommand<3> calls ShowMenuBarN(3).
template <int N> static void MenuBarCommand(Document *) { ShowMenuBarN(N); }
template <int N> static void MenuKeyCommand(Document *) { ShowKeyMenuN(N); }

static void BindMenuCommands() {
  static const CommandHandler bars[9] = {MenuBarCommand<1>, MenuBarCommand<2>, MenuBarCommand<3>,
                                         MenuBarCommand<4>, MenuBarCommand<5>, MenuBarCommand<6>,
                                         MenuBarCommand<7>, MenuBarCommand<8>, MenuBarCommand<9>};
  static const CommandHandler keys[9] = {MenuKeyCommand<1>, MenuKeyCommand<2>, MenuKeyCommand<3>,
                                         MenuKeyCommand<4>, MenuKeyCommand<5>, MenuKeyCommand<6>,
                                         MenuKeyCommand<7>, MenuKeyCommand<8>, MenuKeyCommand<9>};
  // Needs the nine ids of each family to be consecutive and in order: i = 8 binds CMD_MenuBar1 + 8
  // to the handler for menu 9.
  for (int i = 0; i < 9; i++) {
    CommandBind(CMD_MenuBar1 + i, bars[i]);
    CommandBind(CMD_MenuKey1 + i, keys[i]);
  }
}

void MenusBuild() {
  // Releases the containers and a bar still waiting from an earlier build before their handles are
  // overwritten; an installed bar is left to the frame.
  DestroyMenus();
  Menus.bar = MenuBuild(&MenuDefinitions[MENU_BAR], &Menus.windowMenu, &Menus.recentMenu);
  if (Menus.windowMenu && !IsMenu(Menus.windowMenu)) Menus.windowMenu = nullptr;
  if (Menus.recentMenu && !IsMenu(Menus.recentMenu)) Menus.recentMenu = nullptr;
  Menus.popups = MenuBuild(&MenuDefinitions[MENU_POPUPS], nullptr, nullptr);
  Menus.keyMenus = MenuBuild(&MenuDefinitions[MENU_KEYMENUS], nullptr, nullptr);
  Menus.firstPass = 1;
  BindMenuCommands();
}

void InstallMenuBar(HWND frame, HWND mdiClient) {
  if (!Menus.bar || !frame) return;
  HMENU old = GetMenu(frame);
  // The MDI client also needs the window menu, because it adds the list of open child windows
  // there.
  if (mdiClient)
    SendMessageA(mdiClient, WM_MDISETMENU, (WPARAM)Menus.bar, (LPARAM)Menus.windowMenu);
  else
    SetMenu(frame, Menus.bar);
  // Falls back to SetMenu when the message did not leave our bar on the frame.
  if (GetMenu(frame) != Menus.bar) SetMenu(frame, Menus.bar);
  // Replacing a menu does not destroy the former one. This waits until the new bar is in place,
  // and the comparison spares a bar that was already on the frame.
  if (old && old != Menus.bar) DestroyMenu(old);
  DrawMenuBar(frame);
  Menus.installed = Menus.bar;
  // With bar null, DestroyMenus leaves the frame's menu alone and a second call returns at the
  // top.
  Menus.bar = nullptr;
}

void DestroyMenus() {
  if (Menus.popups) DestroyMenu(Menus.popups);
  if (Menus.bar) DestroyMenu(Menus.bar);
  if (Menus.keyMenus) DestroyMenu(Menus.keyMenus);
  Menus.popups = Menus.bar = Menus.keyMenus = nullptr;
  // Without an installed bar, both handles pointed into the tree just destroyed. With one they are
  // kept, as MenuInitPopup goes on refilling the recent menu.
  if (!Menus.installed) Menus.windowMenu = Menus.recentMenu = nullptr;
}

HMENU PopupMenuContainer() { return Menus.popups; }
HMENU RecentMenuHandle() { return Menus.recentMenu; }

// ---- states when a menu opens ----------------------------------------------------------

static HWND FrameOf() {
  HWND client = (HWND)Host.mdiClient();
  return client ? GetParent(client) : nullptr;
}

// The active document window is maximised: its system menu is position 0.
static int ChildMaximised() {
  HWND w = (HWND)Host.activeDocWindow();
  return w && IsZoomed(w);
}

static Document *CurrentForMenus() {
  WindowRef w = Host.activeDocWindow();
  // Must come before CurrentDocument is read, so that the result belongs to the active window and
  // not to the one used before.
  DispatchInput(w, 0, INPUT_MAKE_CURRENT);
  return w ? CurrentDocument : nullptr;
}

// Walks submenus recursively and works by position. Items whose id is neither a command nor in the
// window list keep their state.
static void EnableItems(HMENU menu, const Document *doc) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; i++) {
    HMENU sub = GetSubMenu(menu, i);
    if (sub) {
      EnableItems(sub, doc);
      continue;
    }
    UINT id = GetMenuItemID(menu, i);
    if (MenuIdIsCommand(id)) {
      UINT on = IsCommandEnabled(doc, (int)id, 1) ? MF_ENABLED : MF_GRAYED;
      EnableMenuItem(menu, i, MF_BYPOSITION | on);
    } else if (id >= MDI_LIST_FIRST && id <= MDI_LIST_LAST) {
      EnableMenuItem(menu, i, MF_BYPOSITION | (KeyMacroPlaying ? MF_GRAYED : MF_ENABLED));
    }
  }
}

void MenuInitPopup(HMENU menu) {
  if (!menu) return;
  Document *doc = CurrentForMenus();
  HWND frame = FrameOf();
  if (frame && menu == GetMenu(frame)) {
    int n = GetMenuItemCount(menu);
    // Starts at 1 when a child is maximised, which keeps the child's system menu out of the walk.
    for (int i = ChildMaximised() ? 1 : 0; i < n; i++) {
      HMENU sub = GetSubMenu(menu, i);
      if (sub) EnableItems(sub, doc);
    }
  } else {
    EnableItems(menu, doc);
  }
  static const struct { UINT id; } marks[] = {{IDM_ModeReadOnly}, {IDM_KeyMacroStart},
                                               {IDM_KeyMacroExec}, {IDM_ModeDebug}};
  // Runs parallel to marks: the order of the two arrays must stay the same.
  int on[4] = {doc && doc->readOnly, KeyMacroRecording, KeyMacroPlaying, DebugFlag(-1)};
  // By command, the search goes into submenus as well, and an id that the menu lacks changes
  // nothing.
  for (int i = 0; i < 4; i++)
    CheckMenuItem(menu, marks[i].id, MF_BYCOMMAND | (on[i] ? MF_CHECKED : MF_UNCHECKED));
  for (const ModePrintStepRow *s = ModePrintStep; s->handler; s++) {  // the display toggles
    int row = CommandIndexByName(s->name);
    // A negative state means no check mark, and it is tested before CommandTable is indexed with
    // row.
    int state = ToggleState(row, doc);
    if (state >= 0)
      CheckMenuItem(menu, CommandTable[row].id, MF_BYCOMMAND | (state ? MF_CHECKED : MF_UNCHECKED));
  }
  if (Menus.recentMenu) RecentFilesMenu(Menus.recentMenu);
}

// Whether path is open in a document window.
static int PathIsOpen(const char *path) {
  for (int s = 0; s < DOC_SLOTS; s++) {
    const Document &d = DocumentTable[s];
    // A slot counts only with a real window: both null and the DOC_BUFFER_NO_WINDOW marker are
    // ruled out before the paths are compared.
    if (d.firstWindow && d.firstWindow != DOC_BUFFER_NO_WINDOW && d.path &&
        ComparePathNames(d.path, path) == 0)
      return 1;
  }
  return 0;
}

void RecentFilesMenu(HMENU menu) {
  if (!menu) return;
  // Tries every possible id, since the number of items added last time is not kept. It runs before
  // the test of RecentFiles, so old items go even when there is no list.
  for (UINT id = MENU_RECENT_FIRST; id < MENU_RECENT_FIRST + MENU_RECENT_ITEMS; id++)
    DeleteMenu(menu, id, MF_BYCOMMAND);
  if (!RecentFiles) return;
  for (int i = 0; i < MENU_RECENT_ITEMS && i < RECENT_FILES; i++) {
    const char *path = RecentFiles[i].path;
    // The first empty path ends the list; entries behind it would not be shown.
    if (!path[0]) break;
    char text[MENU_RECENT_TEXT];
    RecentMenuText(i, path, text, sizeof text);
    // The break on the first item starts a new column, which sets the recent files apart from the
    // defined items.
    UINT flags = MF_STRING | (i == 0 ? MF_MENUBARBREAK : 0) | (KeyMacroPlaying ? MF_GRAYED : 0) |
                 (PathIsOpen(path) ? MF_CHECKED : 0);
    AppendMenuA(menu, flags, MENU_RECENT_FIRST + i, text);
  }
}

// ---- key names -----------------------------------------------------------------------

static void AddKeyNames(HMENU menu) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; i++) {
    HMENU sub = GetSubMenu(menu, i);
    if (sub) {
      AddKeyNames(sub);
      continue;
    }
    UINT id = GetMenuItemID(menu, i);
    if (!MenuIdIsCommand(id)) continue;
    char text[MENU_TEXT_MAX];
    if (!GetMenuStringA(menu, i, text, 400, MF_BYPOSITION)) text[0] = 0;
    // On later passes the old key column is cut at the last tab, so "Open\tCtrl+O" is "Open" again
    // before the new names are added. The SJIS search keeps double-byte characters whole.
    if (!Menus.firstPass) {
      char *tab = SjisStrRChr(text, '\t');
      if (tab) *tab = 0;
    }
    char keys[200];
    CommandMenuKeyText(id, keys, sizeof keys, MENU_KEYS_TWO);
    size_t used = strlen(text);
    // The tab is written even when no key is bound, so the next pass always has its own tab to
    // cut.
    snprintf(text + used, sizeof text - used, "\t%s", keys);
    // ModifyMenuA replaces the flags along with the text, so grey, check and column break are read
    // first and handed back.
    UINT state = GetMenuState(menu, i, MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED | MF_MENUBARBREAK);
    ModifyMenuA(menu, i, MF_BYPOSITION | MF_STRING | state, id, text);
  }
}

void AddKeyNamesToMenus() {
  if (!PulldownMenuKey) return;
  HWND frame = FrameOf();
  HMENU bar = frame ? GetMenu(frame) : nullptr;
  if (!bar) return;
  int n = GetMenuItemCount(bar);
  for (int i = ChildMaximised() ? 1 : 0; i < n; i++) {
    HMENU sub = GetSubMenu(bar, i);
    if (sub) AddKeyNames(sub);
  }
  // Reached only after a walk over the bar; the early returns leave the first pass still to be
  // done.
  Menus.firstPass = 0;
}

// ---- showing popups ------------------------------------------------------------------

// The built-in right-button menus for a key file without PopupMenu.
static HMENU BuiltinPopups() {
  static const struct { int popup; UINT id; const char *text; } items[] = {
      {0, IDM_Undo, "ＵＮＤＯ"}, {0, IDM_UndoUndo, "ＲＥＤＯ"}, {0, IDM_BlockPaste, "貼り付け"},
      {0, IDM_BlockClipboardPaste, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞから貼り付け"}, {0, 0, nullptr},
      {0, IDM_FileOpen, "開く..."}, {0, IDM_FileSaveQuit, "上書き保存 - 編集終了"},
      {0, IDM_FileClose, "閉じる"}, {0, IDM_FileAllSave, "全部保存"}, {0, 0, nullptr},
      {0, IDM_FileLastList, "最近編集した文書一覧"},
      {1, IDM_Undo, "ＵＮＤＯ"}, {1, IDM_UndoUndo, "ＲＥＤＯ"}, {1, IDM_BlockCopy, "コピー"},
      {1, IDM_BlockCut, "切り取り"}, {1, IDM_BlockClipboardCopy, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞへコピー"},
      {1, IDM_BlockClipboardCut, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞへ切り取り"}, {1, IDM_BlockCopyAppend, "コピー 追加"},
      {1, IDM_BlockCutAppend, "切り取り 追加"}, {1, IDM_BlockToCapital, "半角大文字へ"},
      {1, IDM_BlockToSmall, "半角小文字へ"}, {1, IDM_BlockIndent, "インデント"},
      {1, IDM_BlockUnindent, "アンインデント"},
  };
  HMENU container = CreatePopupMenu();
  HMENU popup[2] = {CreatePopupMenu(), CreatePopupMenu()};
  // A row without text becomes a separator. The first number picks the popup: 0 for no selection,
  // 1 for a selection, the order TrackRightButtonMenu expects.
  for (const auto &it : items)
    AppendMenuA(popup[it.popup], it.text ? MF_STRING : MF_SEPARATOR, it.id, it.text);
  // Only the submenus are ever tracked, so the label "test" is not displayed. Attaching them lets
  // one DestroyMenu on the container free all three menus.
  for (HMENU p : popup) AppendMenuA(container, MF_POPUP | MF_STRING, (UINT_PTR)p, "test");
  return container;
}

// The frame's WM_INITMENU walks only its menu bar, so a popup of the
// containers gets its states here.
static void TrackAt(HMENU popup, HWND frame, POINT screen) {
  if (!popup) return;
  MenuInitPopup(popup);
  // Returns once the menu has closed; the chosen item reaches the frame as WM_COMMAND.
  TrackPopupMenu(popup, TPM_LEFTBUTTON, screen.x, screen.y, 0, frame, nullptr);
}

int TrackRightButtonMenu(HWND window, int x, int y) {
  HWND frame = FrameOf();
  if (!frame || !IsWindowEnabled(frame) || GetCapture()) return 0;
  HMENU container = Menus.popups, builtin = nullptr;
  if (!container) container = builtin = BuiltinPopups();
  POINT p = {x, y};
  ClientToScreen(window, &p);
  Document *doc = CurrentForMenus();
  int which = doc && doc->selectionState ? 1 : 0;
  HMENU popup = GetSubMenu(container, which);
  // A container with a single popup serves both cases.
  if (!popup) popup = GetSubMenu(container, 0);
  TrackAt(popup, frame, p);
  // Only the menu made for this call is destroyed; Menus.popups stays for the next click.
  if (builtin) DestroyMenu(builtin);
  return 1;
}

// Below the tool bar at the frame's client point (0, 0): the bar's height
// joins with the tool bars.
static void ShowBelowBar(HMENU popup) {
  HWND frame = FrameOf();
  if (!frame || !popup) return;
  Host.statusClear(1);
  ReleaseCapture();
  POINT p = {0, 0};
  ClientToScreen(frame, &p);
  TrackAt(popup, frame, p);
}

static void ShowMenuBarN(int n) {
  HWND frame = FrameOf();
  HMENU bar = frame ? GetMenu(frame) : nullptr;
  // n counts from 1 and positions from 0, with one more for a maximised child's system menu:
  // MenuBar3 opens position 2, or 3 when maximised. A position past the end gives null, which
  // ShowBelowBar ignores.
  if (bar) ShowBelowBar(GetSubMenu(bar, n - 1 + (ChildMaximised() ? 1 : 0)));
}

static void ShowKeyMenuN(int n) {
  // The container never holds a child's system menu, so MenuKey1 is simply position 0.
  if (Menus.keyMenus) ShowBelowBar(GetSubMenu(Menus.keyMenus, n - 1));
}
