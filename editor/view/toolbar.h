// toolbar -- the buttons of the tool bars and of the status bar: their
// tables, the reader of the key file's [StatusBar] and [ToolBar]..[ToolBar4]
// sections, the writer that puts edited bars back into the key file, and the
// status-bar message through which every module shows short notices.  The
// bar windows, the panes, tooltips, help lines, the settings dialog and the
// search combo are the window side's (win32/toolbar.h).
#ifndef BV_VIEW_TOOLBAR_H
#define BV_VIEW_TOOLBAR_H

#include <cstdint>

#include "lib/bvcore.h"
#include "editor/store/waits.h"
#include "lib/hostrec.h"

struct ProfileHandle;

enum {
  TB_TABLE = 105,           // entries of the tool-bar table
  TB_MAX = 100,             // of them in use at most
  SB_TABLE = 35,            // entries of the status-bar table
  SB_MAX = 27,              // of them in use at most
  TB_BARS = 4,              // rows of the tool bar
  TB_BAR_ABSENT = 1000,     // start of a bar that is not there
  TB_INERT_ID = 0xFFFF,     // id of a label or gap
  TB_KIND_INERT = 0,        // kinds 1..20: function key F1..F20
  TB_KIND_COMMAND = 100,    // a command or a macro
  TB_KIND_COMBO = 200,      // the search combo box
  TB_DEFAULT_BUTTONS = 17,
  TB_GAP_MAX = 30,
  TB_TOOLTIP_MAX = 127,     // bytes of a tooltip from the icon library
  TB_FILE_ROOM = 0xFC00,    // the writer's buffer
  STATUS_MESSAGE_SIZE = 540,  // the pending message, its zero included
  STATUS_PANE_TEXT = 128,     // the message pane's own text, its zero included
  STATUS_FORMAT_ROOM = 812,   // StatusPrintf's work buffer
  STATUS_SECOND_PANE = 64,    // the line/time pane's text, its zero included
};

// The first byte of a tooltip that came from the icon library (never
// written back) and of a label that began with ';'.
inline constexpr char TB_LIBRARY_MARK = 0x01;

struct ToolbarButton {
  char *label;        // heap copy; null for an icon button
  uint32_t id;        // command id (kind 100), 1 (function key, combo), TB_INERT_ID; 0 ends
  uint8_t kind;       // TB_KIND_* or 1..20
  void *icon;         // icon handle or null
  uint8_t iconWidth, iconHeight;
  char *tooltip;      // heap copy or null; TB_LIBRARY_MARK first: from the icon library
  char *macroName;    // set by the button dialog only
  char *iconName;     // the icon as the definition names it (file,index); null for "*"
  char *macroText;    // the "$" macro text the definition gave, or null
};

// The tables (TB_TABLE and SB_TABLE entries, each ending at the first id 0).
extern ToolbarButton ToolButtons[TB_TABLE];
extern ToolbarButton StatusButtons[SB_TABLE];
extern int ToolBarStart[TB_BARS];  // [0] 0; the others an index or TB_BAR_ABSENT
extern int ToolBarCount;           // 1..4
extern int StatusRows;             // 1 without status-bar buttons, 2 with

// What the tables need from the window side.
struct ToolbarHooks {
  // The icon of a button: name is the definition's icon field ("" or "*"
  // names the icon library's icon of the command id); null when there is
  // none.  *w and *h get its size.
  void *(*loadIcon)(const char *name, uint32_t id, int *w, int *h) = DoesNothing;
  void (*destroyIcon)(void *icon) = DoesNothing;
  void *(*copyIcon)(void *icon) = DoesNothing;
  // The icon library's tooltip of a command id into out: its length, 0 none.
  int (*libraryTooltip)(uint32_t id, char *out, int size) = DoesNothing;
  // Search: Enter in the search combo searches for text (down 1, Shift held
  // 0); nonzero when it searched.  Default: nothing is searched (the combo
  // still keeps the text in the find history).
  int (*searchFromCombo)(const char *text, int down) = DoesNothing;
  // The status bar: a pane's text changed (0 the message pane, 1 the
  // line/time pane), and a repaint of the whole bar now.  Default: no bar.
  void (*paneChanged)(int pane) = DoesNothing;
  void (*statusRepaint)() = DoesNothing;
};
#define TOOLBAR_HOOK_ROWS(X)  \
  X(loadIcon, nullptr)        \
  X(destroyIcon, nullptr)     \
  X(copyIcon, nullptr)        \
  X(libraryTooltip, nullptr)  \
  X(searchFromCombo, nullptr) \
  X(paneChanged, nullptr)     \
  X(statusRepaint, nullptr)
HOST_RECORD_DECLARE(ToolbarHooks, ToolbarHook)

// Puts the 17 default buttons into the tool-bar table (one bar) and empties
// the status-bar table, freeing what they held.
void ToolBarDefaults();

// Reads [StatusBar] (when FunctionKey is on) and [ToolBar]..[ToolBar4] of the
// key file h (named name, for the error log).
void ReadToolBarDefinitions(ProfileHandle *h, const char *name);

// Frees every label, tooltip, name and icon of both tables and empties them.
void FreeToolBarData();
void FreeButton(ToolbarButton *b);

// Blanks of a "$G$...$n" gap label (1..30, 2 when malformed), 0 for any
// other label.
int GapBlanks(const char *label);

// The function key (1..20) of tool-bar button index, or of status-bar item
// index (items 0-3 are the panes), else 0.
int ButtonFunctionKey(int index, int onToolBar);

// The key file's text old (n bytes) with its [ToolBar]..[ToolBar4] sections
// left out and the tables' bars appended, into out (room bytes): its length,
// or -1 when it would not fit in room or reach the profile engine's limit.
int32_t ToolBarSectionsText(const char *old, uint32_t n, char *out, uint32_t room);

// Rewrites the tool-bar sections of the key file (KeyFileName) through a
// temporary file, the old file kept as ".BAK": 1, or 0 with the old file
// unchanged (no key file, too long, not writable).
int WriteToolBarSections();

// ---- the settings dialog's working list ------------------------------------------------

enum {
  TB_WORK_MAX = 1000,     // entries of the working list
  TB_MARKER_ID = 0xFFF0,  // + bar number 0..3: the marker before a bar's buttons
};
inline bool IsBarMarker(const ToolbarButton &b) { return b.id >= TB_MARKER_ID && b.id < TB_MARKER_ID + TB_BARS; }

// Copies the tool-bar buttons (texts and icons duplicated) into work with a
// marker before each bar; the markers of bars not there yet follow at the
// end, so the list always holds four.  The count.
int ToolBarWorkBuild(ToolbarButton *work, int max);
// Puts the working list in place of the tool-bar buttons: a marker followed
// by a button starts a bar; a marker followed by a marker or the end ends
// the copying (buttons after an empty bar are dropped).  An entry with a
// macro name gets that macro's command id.  The entries taken are cleared
// in work; ToolBarWorkFree frees the rest.
void ToolBarWorkApply(ToolbarButton *work, int n);
void ToolBarWorkFree(ToolbarButton *work, int n);

// ToolBarIconName changed (or may have): every icon button 32 pixels high
// becomes 22 while it is off, every one 22 high becomes 32 while it is on,
// so the buttons fit the rows the bars are rebuilt with.
void ToggleIconSize();

// ---- the status-bar message -----------------------------------------------------------

// Formats into the pending message (cut to 539 bytes at a whole character);
// a null format clears it.  Now: and shows it at once.
void StatusPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void StatusPrintfNow(const char *format, ...) __attribute__((format(printf, 1, 2)));
void StatusSetText(const char *text);   // null clears
void StatusShowText(const char *text);  // StatusSetText, then ShowStatusText
void StatusAppend(const char *text);
const char *StatusGetText();
void StatusUpdate();  // repaints the status bar now
// The message pane gets text (null: the pending message), cut to 127 bytes at
// a whole character, and is repainted; the pending message is emptied.
void ShowStatusText(const char *text);
const char *StatusPaneText();
// The line/time pane's text (copied, cut at a whole character) and repaint.
void SetSecondPaneText(const char *text);
const char *SecondPaneText();

#endif
