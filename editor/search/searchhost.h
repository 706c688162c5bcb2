// searchhost -- what the search engine needs from the modules around it: the
// settings store, the cursor and selection services of the view, the status
// bar, the pointer and the input method, the key-macro player and the
// keyboard.
//
// Each entry is filled at start-up (wire).  Every entry may stay at its
// default (the host tests run so); the engine then does what is written beside it.
#ifndef BV_SEARCH_SEARCHHOST_H
#define BV_SEARCH_SEARCHHOST_H

#include <cstdint>

#include "lib/bvcore.h"
#include "editor/store/waits.h"
#include "lib/hostrec.h"
#include "lib/yprofile.h"

struct Document;

// The defaults of the entries below that do something of their own.
void CursorRowOnly(Document *doc, int32_t row, unsigned flags);
void CursorLineStartOnly(Document *doc, int32_t line, unsigned flags);
void PlainLineNumber(Document *doc, int32_t line, char *out);
int PollActiveWindowEscape();

struct SearchHooks {
  // Settings store.  Default read: every value is empty (the defaults hold);
  // default write: nothing is written.
  void (*readSetting)(ProfileHandle *h, const char *section, const char *key, char *out,
                      int size) = DoesNothing;
  void (*writeSetting)(ProfileHandle *h, const char *section, const char *key,
                       const char *value) = DoesNothing;
  // Start-up: every section is to be written at exit.  Default: not so.
  int (*forceSectionWrite)() = DoesNothing;
  // Cursor: go to a display row or to the start of a line (GotoRow and
  // GotoLine flags).  Default: only the cursor row is set.
  void (*gotoRow)(Document *doc, int32_t row, unsigned flags) = CursorRowOnly;
  void (*gotoLine)(Document *doc, int32_t line, unsigned flags) = CursorLineStartOnly;
  // Leaves the temporary line-selection display.  Default: nothing.
  void (*endLineSelectDisplay)(Document *doc) = DoesNothing;
  // Caret of the document's window.  Default: nothing.
  void (*destroyCaret)(Document *doc) = DoesNothing;
  // A match was selected: repaint it, or invert one cell when it is empty.
  void (*showMatch)(Document *doc, int empty) = DoesNothing;
  // Pointer: shows it, with the wait cursor when `wait` is set; puts back
  // the pointer shape of the window.  Default: nothing.
  void (*waitCursor)(int wait) = DoesNothing;
  void (*restoreCursorShape)(Document *doc) = DoesNothing;
  // Input method of the document: sets it, returns the state before.
  // Default: closed, nothing changes.
  int (*imeOpen)(Document *doc, int open) = DoesNothing;
  // The line number as the status bar shows it.  Default: "%5ld" of line + 1.
  void (*formatLineNumber)(Document *doc, int32_t line, char *out) = PlainLineNumber;
  // Status bar: the pending message is set, extended or dropped; shown at
  // once (the progress of a scan).  Default: nothing is shown.
  void (*statusSet)(const char *text) = DoesNothing;
  void (*statusAppend)(const char *text) = DoesNothing;
  void (*statusClear)() = DoesNothing;
  void (*statusNow)(const char *text) = DoesNothing;
  // Stops a playing key macro.  Default: nothing plays.
  void (*stopKeyMacro)() = DoesNothing;
  // The active document window, for the Escape poll.  Default: none.
  WindowRef (*activeDocWindow)() = DoesNothing;
  // One poll of the keyboard for Escape.  Default: the platform's poll of the
  // active document window's key messages (PlatformPollEscape).
  int (*pollEscape)() = PollActiveWindowEscape;
};
#define SEARCH_HOOK_ROWS(X) \
  X(readSetting, nullptr) \
  X(writeSetting, nullptr) \
  X(forceSectionWrite, nullptr) \
  X(gotoRow, nullptr) \
  X(gotoLine, nullptr) \
  X(endLineSelectDisplay, nullptr) \
  X(destroyCaret, nullptr) \
  X(showMatch, nullptr) \
  X(waitCursor, nullptr) \
  X(restoreCursorShape, nullptr) \
  X(imeOpen, nullptr) \
  X(formatLineNumber, HookServedByDefault) \
  X(statusSet, nullptr) \
  X(statusAppend, nullptr) \
  X(statusClear, nullptr) \
  X(statusNow, nullptr) \
  X(stopKeyMacro, nullptr) \
  X(activeDocWindow, nullptr) \
  X(pollEscape, HookServedByDefault)
HOST_RECORD_DECLARE(SearchHooks, SearchHook)

// Removes one pending key release and one pending key press of window w from
// the message queue; 1 when that key press was Escape.  posix/: always 0.
int PlatformPollEscape(WindowRef w);

#endif
