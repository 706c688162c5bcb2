// toolbar (window side) -- the frame's tool bar and status bar windows built
// from the button tables (editor/view/toolbar.h): their items and layout,
// the panes the timer keeps, the function-key buttons, tooltips, the help
// line of what lies under the pointer, the search combo and the layout of
// the frame's client area.
#ifndef BV_VIEW_WIN32_TOOLBAR_H
#define BV_VIEW_WIN32_TOOLBAR_H

#include <windows.h>

#include <cstdint>

enum {
  SEARCH_COMBO_ID = 209,  // control id of the search combo box
  PANE_CAPS_ID = 7600,
  PANE_COUNT_ID = 7601,
  PANE_LINE_ID = 7602,
};

extern HWND ToolBarWindow, StatusBarWindow;

// The icon library the buttons take their icons and tooltips from (null: none).
void ToolBarSetIconLibrary(HMODULE library);
// A button's icon: "file,index" from that file, "" or "*" the icon
// library's icon of the command id.  Null when there is none.
HICON LoadButtonIcon(const char *name, int *width, int *height, uint32_t id);

// Pixels of one tool-bar row.
int ToolBarRowHeight();
// Makes both bars on the frame and fills them: 1, or 0 (traced).
int CreateBars(HWND frame);
// Rebuilds both bars (with a new bar font when face is not null); the old
// bars stay when a new one cannot be made.
void RecreateBars(const char *face, int size);
void DestroyBars();
// Places the bars and the MDI client in the frame's client area.
void LayoutFrameClient(int moveList);
void LayoutStatusPanes(int width);
// -1: 1 when the line/time pane stands right (StatusPosNormal off); else
// puts the panes in the order v == 0 asks for.
int SwapStatusPanes(int v);

// The frame timer's share: the CAPS/kana and count panes, the function-key
// buttons for the modifiers held, hiding a tooltip that has stood long.
void ToolBarTimerWork(uint32_t now);
void UpdateStatusPanes();
// Once a second: the clock in the line/time pane (not while it shows the
// cursor's position, PrLineStatus, or the key-macro mark).
void ToolBarClockTick();
void UpdateFunctionKeyButtons(int force);

// A "toolbar_command" message reached the frame.
LRESULT ToolBarFrameMessage(HWND frame, WPARAM wp, LPARAM lp);

void ShowTooltip(int x, int y, const char *hint, int id);
void HideTooltip(uint32_t time);  // (uint32_t)-1: at once
// The help text of a command, menu item or pane in the message pane; -1 the
// pointer left.
void ShowHelpLine(int id);
// The help line of a WM_MENUSELECT: the highlighted item's, nothing for a
// submenu, -1 when the menu closed.
void ShowMenuSelectHelp(WPARAM wp, LPARAM lp);

// The search combo.
HWND FindSearchCombo();
void RefreshSearchCombo();
int CloseComboDropdown();
void SearchComboEnter(HWND combo);
// 1 when w is the tool bar or one of its children (the combo and its edit).
int IsToolBarChild(HWND w);

// ModeStatusBarPos, ModeSwitchToolBar and ToolBarSet.
void ToolBarBindCommands();
// ToolBarSet: the tool-bar settings dialog (tbdialog.cpp).
struct Document;
void ToolBarSetCommand(Document *doc);
// The button tables' icon entries (wire).
void ToolBarInstallHooks();

#endif
