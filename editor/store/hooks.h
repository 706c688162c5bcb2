// hooks -- what the store's records and services need from the modules
// around them (loader, window geometry, path helpers, fonts, frame, help,
// status bar, start-up options).
//
// Each entry is filled by its owner at start-up; the store works with every
// entry null (the host tests run that way), doing what is written beside it.
#ifndef BV_STORE_HOOKS_H
#define BV_STORE_HOOKS_H

#include <cstdint>

#include "lib/bvcore.h"

struct Document;
struct PoolBuffer;

struct StoreHooks {
  // Loader: reads on until display row `target` is in memory (1: one more
  // part, -1: all).  Null: nothing more can be read (returns 0).
  int (*ensureLinesLoaded)(Document *doc, int32_t target);
  // Window geometry: recomputes doc->bandHeight.  Null: left as it is.
  void (*computeBandHeight)(Document *doc);
  // Path helpers: the letter case the file system reports, in place.  Null:
  // the path is kept as given.
  void (*canonicalPathCase)(char *path);
  // Path helpers: wildcard match of a name against a base-name and an
  // extension pattern.  Null: no format setting is ever chosen by pattern.
  int (*matchFileName)(const char *name, const char *base, const char *ext);
  // Frame: the window that owns message boxes (its last active pop-up).
  // Null: no owner.
  WindowRef (*messageOwner)();
  // Help: sets the help context and returns the one before (message boxes
  // set 0 while they show); shows a help topic (the Help button).
  int (*setHelpContext)(int context);
  void (*showHelpTopic)(int topic);
  // Status bar: one message.
  void (*statusText)(const char *text);
  // Window list: the document window activated before the current one.
  int (*findPrevWindowSlot)(int *previous, int *oldest);
  // Cursor: go to a line and byte offset (GotoLine flags), make it visible.
  void (*gotoLine)(Document *doc, int32_t line, int32_t offset, unsigned flags);
  void (*makeCursorVisible)(Document *doc);
  // Window: 1 when the document's window is maximised.
  int (*isMaximised)(Document *doc);
  // Frame: updates every window at once.
  void (*updateAllWindows)();
  // Shell library: moves a file ('\' separators) to the recycle bin; < 0 on
  // failure.  Null: the library does not offer it.
  int (*deleteToRecycleBin)(const char *name);
  // Window: repaints display rows first..last of the document's window
  // (both panes); last -1: down to the bottom; first -1: the whole window.
  // Null: nothing (no window).
  void (*invalidateRows)(Document *doc, int32_t first, int32_t last);
  // Key macros: records typed text as an insert (kind 1) or overwrite (2)
  // step while a key macro is being recorded.  Null: nothing is recorded.
  void (*keyMacroText)(int kind, const char *text, int length);
  // Settings of the command layer: ReplaceSel (typing replaces a finished
  // selection).  Null: on, its default.
  const int *replaceSel;
  // Drag and drop: 1 while a drag of text is under way.  Null: never.
  int (*dragUnderWay)();
  // Clipboard: writes the cut buffer's text to the clipboard.  Null: nothing.
  void (*cutBufferToClipboard)(Document *cut);
  // Document slots: opens a window on a document by name (type 2 cut buffer,
  // 3 box cut buffer).  Null: nothing opens.
  int (*openDocWindow)(const char *name, int type);
  // Loader: decodes `records` lines of a file from `offset` into `out` (its
  // used bytes from 0) as the loader stores them, the final empty line
  // included at the end of the file; *consumed gets the raw bytes taken.
  // `file` BV_NO_FILE: the document's own file, only while its size and
  // time are still those of the document (the handle's position is kept).
  // Returns the lines stored, or -1.  Null: blocks never go back to a file.
  int (*readFileLines)(Document *doc, FileHandle file, uint32_t offset, int records,
                       PoolBuffer *out, uint32_t *consumed);
};
extern StoreHooks StoreHook;

// Start-up state the store reads.
extern uint32_t ModeBits;       // the BVMODE word of section Mode
extern char ProgramDir[270];    // directory of the program, no trailing '/'

#endif
