// searchhost -- what the search engine needs from the modules around it: the
// settings store, the cursor and selection services of the view, the status
// bar, the pointer and the input method, the key-macro player and the
// keyboard.
//
// Each entry is filled by its owner at start-up.  Every entry may stay null
// (the host tests run so); the engine then does what is written beside it.
#ifndef BV_SEARCH_SEARCHHOST_H
#define BV_SEARCH_SEARCHHOST_H

#include <cstdint>

#include "lib/bvcore.h"
#include "lib/yprofile.h"

struct Document;

struct SearchHooks {
  // Settings store.  Null read: every value is empty (the defaults hold);
  // null write: nothing is written.
  void (*readSetting)(ProfileHandle *h, const char *section, const char *key, char *out,
                      int size);
  void (*writeSetting)(ProfileHandle *h, const char *section, const char *key,
                       const char *value);
  // Start-up: every section is to be written at exit.  Null: not so.
  int (*forceSectionWrite)();
  // Cursor: go to a display row or to the start of a line (GotoRow and
  // GotoLine flags).  Null: only the cursor row is set.
  void (*gotoRow)(Document *doc, int32_t row, unsigned flags);
  void (*gotoLine)(Document *doc, int32_t line, unsigned flags);
  // Leaves the temporary line-selection display.  Null: nothing.
  void (*endLineSelectDisplay)(Document *doc);
  // Caret of the document's window.  Null: nothing.
  void (*destroyCaret)(Document *doc);
  // A match was selected: repaint it, or invert one cell when it is empty.
  void (*showMatch)(Document *doc, int empty);
  // Pointer: shows it, with the wait cursor when `wait` is set; puts back
  // the pointer shape of the window.  Null: nothing.
  void (*waitCursor)(int wait);
  void (*restoreCursorShape)(Document *doc);
  // Input method of the document: sets it, returns the state before.
  // Null: closed, nothing changes.
  int (*imeOpen)(Document *doc, int open);
  // The line number as the status bar shows it.  Null: "%5ld" of line + 1.
  void (*formatLineNumber)(Document *doc, int32_t line, char *out);
  // Status bar: the pending message is set, extended or dropped; shown at
  // once (the progress of a scan).  Null: nothing is shown.
  void (*statusSet)(const char *text);
  void (*statusAppend)(const char *text);
  void (*statusClear)();
  void (*statusNow)(const char *text);
  // Stops a playing key macro.  Null: nothing plays.
  void (*stopKeyMacro)();
  // The active document window, for the Escape poll.  Null: none.
  WindowRef (*activeDocWindow)();
  // One poll of the keyboard for Escape.  Null: the platform's poll of the
  // active document window's key messages (PlatformPollEscape).
  int (*pollEscape)();
};
extern SearchHooks SearchHook;

// Removes one pending key release and one pending key press of window w from
// the message queue; 1 when that key press was Escape.  posix/: always 0.
int PlatformPollEscape(WindowRef w);

#endif
