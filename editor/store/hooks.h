// hooks -- what the store's records and services need from the modules
// around them (loader, window geometry, path helpers, fonts, frame, help,
// status bar, start-up options).
//
// A host record (lib/hostrec.h): the start-up (wire) fills each entry whose
// owner exists; the store works with every entry at its default (the host
// tests run that way), doing what is written beside it.
#ifndef BV_STORE_HOOKS_H
#define BV_STORE_HOOKS_H

#include <cstdint>

#include "lib/bvcore.h"
#include "editor/store/waits.h"
#include "lib/hostrec.h"

struct Document;
struct PoolBuffer;

// The default of StoreHook.gotoLine: the cursor goes to the byte of the line
// (CursorToLineIndex), the view stays.
void CursorToLineOffset(Document *doc, int32_t line, int32_t offset, unsigned flags);
// The default of StoreHook.readFileLines: no lines (-1); and 1 when the
// loader serves that entry (a block may then go back to its file).
int NoFileLines(Document *doc, FileHandle file, uint32_t offset, int records, PoolBuffer *out,
                uint32_t *consumed);
int StoreReadsFileLines();
// The default of StoreHook.replaceSel: on.
extern const int ReplaceSelDefault;

struct StoreHooks {
  // Loader: reads on until display row `target` is in memory (1: one more
  // part, -1: all).  Default: nothing more can be read (returns 0).
  int (*ensureLinesLoaded)(Document *doc, int32_t target) = DoesNothing;
  // Window geometry: recomputes doc->bandHeight.  Default: left as it is.
  void (*computeBandHeight)(Document *doc) = DoesNothing;
  // Path helpers: the letter case the file system reports, in place.  Default:
  // the path is kept as given.
  void (*canonicalPathCase)(char *path) = DoesNothing;
  // Path helpers: wildcard match of a name against a base-name and an
  // extension pattern.  Default: no format setting is ever chosen by pattern.
  int (*matchFileName)(const char *name, const char *base, const char *ext) = DoesNothing;
  // Frame: the window that owns message boxes (its last active pop-up).
  // Default: no owner.
  WindowRef (*messageOwner)() = DoesNothing;
  // Help: sets the help context and returns the one before (message boxes
  // set 0 while they show); shows a help topic (the Help button).
  int (*setHelpContext)(int context) = DoesNothing;
  void (*showHelpTopic)(int topic) = DoesNothing;
  // Status bar: one message.
  void (*statusText)(const char *text) = DoesNothing;
  // Window list: the document window activated before the current one.
  int (*findPrevWindowSlot)(int *previous, int *oldest) = DoesNothing;
  // Cursor: go to a line and byte offset (GotoLine flags), make it visible.
  void (*gotoLine)(Document *doc, int32_t line, int32_t offset, unsigned flags) = CursorToLineOffset;
  void (*makeCursorVisible)(Document *doc) = DoesNothing;
  // Window: 1 when the document's window is maximised.
  int (*isMaximised)(Document *doc) = DoesNothing;
  // Frame: updates every window at once.
  void (*updateAllWindows)() = DoesNothing;
  // Shell library: moves a file ('\' separators) to the recycle bin; < 0 on
  // failure.  Default: the library does not offer it.
  int (*deleteToRecycleBin)(const char *name) = DoesNothing;
  // Window: repaints display rows first..last of the document's window
  // (both panes); last -1: down to the bottom; first -1: the whole window.
  // Default: nothing (no window).
  void (*invalidateRows)(Document *doc, int32_t first, int32_t last) = DoesNothing;
  // Key macros: records typed text as an insert (kind 1) or overwrite (2)
  // step while a key macro is being recorded.  Default: nothing is recorded.
  void (*keyMacroText)(int kind, const char *text, int length) = DoesNothing;
  // Settings of the command layer: ReplaceSel (typing replaces a finished
  // selection).  Default: on, its default.
  const int *replaceSel = &ReplaceSelDefault;
  // Drag and drop: 1 while a drag of text is under way.  Default: never.
  int (*dragUnderWay)() = DoesNothing;
  // Clipboard: writes the cut buffer's text to the clipboard.  Default: nothing.
  void (*cutBufferToClipboard)(Document *cut) = DoesNothing;
  // Document slots: opens a window on a document by name (type 2 cut buffer,
  // 3 box cut buffer).  Default: nothing opens.
  int (*openDocWindow)(const char *name, int type) = DoesNothing;
  // Loader: decodes `records` lines of a file from `offset` into `out` (its
  // used bytes from 0) as the loader stores them, the final empty line
  // included at the end of the file; *consumed gets the raw bytes taken.
  // On entry *consumed is the raw bytes the lines took when they were read
  // (0: not known): once they are taken with one line left, that line is
  // the final empty one, as at the end of the file (text appended to the
  // file since is not read).  `file` BV_NO_FILE: the document's own file
  // (the handle's position is kept); the caller checks what it gives.
  // Returns the lines stored (fewer when they do not fit a block), or -1
  // when the file could not be read.  Default (NoFileLines): -1, and blocks
  // never go back to a file (StoreReadsFileLines is 0).
  int (*readFileLines)(Document *doc, FileHandle file, uint32_t offset, int records,
                       PoolBuffer *out, uint32_t *consumed) = NoFileLines;
};
#define STORE_HOOK_ROWS(X) \
  X(ensureLinesLoaded, nullptr) \
  X(computeBandHeight, nullptr) \
  X(canonicalPathCase, nullptr) \
  X(matchFileName, nullptr) \
  X(messageOwner, nullptr) \
  X(setHelpContext, nullptr) \
  X(showHelpTopic, nullptr) \
  X(statusText, nullptr) \
  X(findPrevWindowSlot, nullptr) \
  X(gotoLine, nullptr) \
  X(makeCursorVisible, nullptr) \
  X(isMaximised, nullptr) \
  X(updateAllWindows, nullptr) \
  X(deleteToRecycleBin, nullptr) \
  X(invalidateRows, nullptr) \
  X(keyMacroText, nullptr) \
  X(replaceSel, nullptr) \
  X(dragUnderWay, nullptr) \
  X(cutBufferToClipboard, nullptr) \
  X(openDocWindow, nullptr) \
  X(readFileLines, nullptr)
HOST_RECORD_DECLARE(StoreHooks, StoreHook)

// Start-up state the store reads.
extern uint32_t ModeBits;       // the BVMODE word of section Mode
extern char ProgramDir[270];    // directory of the program, no trailing '/'

#endif
