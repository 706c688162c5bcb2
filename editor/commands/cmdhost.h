// cmdhost -- what the command layer needs from the rest of the program: the
// windows, the keyboard, the status bar, the editing services and the macro
// hosts.  One table of function pointers, filled at start-up by the modules
// that own each service (SetCommandHost); every entry left null keeps a safe
// default (no window, nothing pending, nothing typed), so the dispatcher runs
// on the host with only the services a test installs.
#ifndef BV_CMDHOST_H
#define BV_CMDHOST_H

#include <cstdint>

#include "lib/bvcore.h"
#include "lib/hostrec.h"

struct Document;

// Questions of IsCommandEnabled about state that other modules own
// (CommandHost::query).  The ones ending in a number take it as an offset.
enum {
  Q_FREE_DOC_SLOT = 1,   // a free document slot exists
  Q_RECENT_FILE,         // the recent-file list has an entry
  Q_KEYMACRO_STORED,     // a key macro is stored
  Q_NT,                  // running on Windows NT
  Q_CAPTURE_FILE,        // a captured-output file is known
  Q_MACRO_LIBRARY,       // the macro library is loaded
  Q_DICTIONARY,          // the dictionary library is loaded
  Q_CUT_TEXT,            // the cut buffer holds text
  Q_BOX_CUT_TEXT,        // the box cut buffer holds text
  Q_CLIPBOARD_TEXT,      // the clipboard holds CF_TEXT
  Q_FIND_STRING,         // a find string is set
  Q_REPLACE_PAIR,        // a replace pair is set
  Q_TAG_HISTORY,         // the tag-jump history has an entry
  Q_OPEN_WINDOWS,        // count of open document windows
  Q_OPEN_VIEWS,          // count of open views (a split window counts two)
  Q_SAVE_MARKED,         // doc is marked for saving
  Q_KEYWORD_FILE,        // the keyword file of doc's keyword row is set
  Q_CURSOR_UNDERLINE,    // the cursor-line underline is shown
  Q_HELP_ALL = 40,       // + 0..4: editor-wide help file Help0..Help4 is set
  Q_EXT_COMMAND = 50,    // + 0..9: external command 1..10 has a command line
  Q_SHORT_FILE = 60,     // + 0..2: short-cut text file 1..3 is set
  Q_USER_HELP = 70,      // + 0..2: user help file 1..3 is set
};

struct CommandHost {
  // Windows.  The frame and the MDI client count as "no document window".
  WindowRef (*activeDocWindow)();
  WindowRef (*mdiClient)();
  int (*isFrameOrClient)(WindowRef w);
  int (*frameExists)();
  int (*isWindow)(WindowRef w);
  Document *(*viewWindow)(WindowRef w);  // the window's Document, null none
  void (*updateWindow)(WindowRef w);
  void (*invalidate)(WindowRef w);
  void (*setRedraw)(WindowRef w, int on);
  int (*scrollBarPos)(WindowRef w);      // the vertical bar's position
  int (*newShell)();                     // Windows 4 or later, or NT 3.51

  // Keyboard and input method.
  int (*keyHeld)(int vk);                // high bit of GetKeyState
  int (*keyNameText)(int vk, char *out, int size);
  int (*imeOpen)(WindowRef w, int open); // sets the state, returns the old one

  // Status bar.
  void (*statusClear)(int now);          // drop the pending message (now: repaint too)
  int (*statusPending)();
  void (*statusSet)(const char *text);   // becomes the pending message
  void (*statusShow)(int repaint);       // show the pending message in the pane
  void (*refreshStatusPosition)();
  int (*macroOwnsStatus)();              // a macro wrote a status text of its own
  void (*statusSecondPane)(const char *text);  // the second pane (the clock's)

  // Editing and view services.
  void (*scrollCursorIntoView)(Document *doc);
  void (*makeCursorVisible)(Document *doc, int flags);
  void (*repaintChangedRows)(Document *doc, const Document *before);
  void (*typeText)(Document *doc, const char *text, int n);
  void (*typeChar)(Document *doc, int c);
  void (*deleteSelectionForTyping)(Document *doc);
  void (*compactBlocks)(Document *doc);
  int (*gotoRow)(Document *doc, int32_t row, int flags);
  int32_t (*estimatedLines)(Document *doc);

  // Macros and key macros.
  int (*autoKey)(int c);                 // -1: taken; else the value to use
  int (*autoVKey)(int vk);
  int (*runMacroCommand)(WindowRef w, int id);
  int (*runMacroSpec)(const char *macro);
  int (*registerMacroCommand)(const char *macro);  // id 6001.., 0 on failure
  int (*runKeyMacroFile)(const char *name);
  int (*keyMacroStep)(WindowRef w);
  void (*keyMacroRecord)(const char *name);

  // Odds and ends.
  void (*beep)();
  void (*debugLine)(const char *text);
  void (*iniErrorLog)(const char *text);  // one finished line for "BVINIERR.LOG"
  int (*query)(int what, const Document *doc);
};

// The services in force; never null, every entry set.
extern CommandHost Host;

// Installs the non-null entries of *h over the defaults (null: all defaults).
void SetCommandHost(const CommandHost *h);

// The entries as the wiring report shows them (lib/hostrec.h).
int CommandHostRows(WireRow *out, int max);

// The platform's own keyboard services (win32/ or posix/).
int PlatformKeyHeld(int vk);
int PlatformKeyNameText(int vk, char *out, int size);

#endif
