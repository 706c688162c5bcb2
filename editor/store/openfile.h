// openfile -- document slots and the one way a document gets a window
// (OpenDocWindow): a file or a new untitled document into a free slot of
// 0..39, one of the three buffers (slots 40..42), or a second window onto an
// open document.  The window itself is made by the window layer through
// OpenFileHook; this side chooses the slot, loads the text and undoes the
// load when no window comes of it.
#ifndef BV_STORE_OPENFILE_H
#define BV_STORE_OPENFILE_H

#include <cstdint>

#include "lib/bvcore.h"
#include "editor/store/waits.h"
#include "lib/hostrec.h"

struct Document;

// OpenDocWindow types and results.
enum {
  OPENDOC_FILE = 0,         // a file, its code detected; n: line to go to, -1 none
  OPENDOC_EXISTING = 1,     // a file only when it exists; n: line, -1 none
  OPENDOC_CUT = 2,          // the cut buffer (slot 40)
  OPENDOC_BOX_CUT = 3,      // the box cut buffer (slot 41)
  OPENDOC_LINE_DEL = 4,     // the line-delete buffer (slot 42)
  OPENDOC_EUC = 5,          // a file read as EUC-JP; n: line, -1 none
  OPENDOC_SJIS = 6,         // a file read as Shift-JIS; "(無題)": a new untitled document
  OPENDOC_SECOND_VIEW = 7,  // a second window onto document slot n (0..42)

  OPENDOC_OK = 0,           // opened, or an existing window raised
  OPENDOC_MISSING = 1,      // type 1: the file cannot be read
  OPENDOC_NO_SLOT = 2,      // all 40 file slots are taken
  OPENDOC_FAILED = 3,       // the load or the window failed, or a bad type 7
};

// What opening needs of the window layer.  Every entry has its default (the host
// tests run that way); opening then does what is written beside it.
struct OpenFileHooks {
  // The resident list is out of date.  Default: nothing.
  void (*markResidentListStale)() = DoesNothing;
  // Restores a window from its icon and brings it to the top.  Default: nothing.
  void (*raiseWindow)(WindowRef w) = DoesNothing;
  // Re-creates a buffer document's font before its window opens.  Default: nothing.
  void (*recreateFont)(Document *doc) = DoesNothing;
  // Makes the MDI child of class BVWclasschild32 for the document in slot
  // (its creation parameter), titled and sized; placement (left, top, width,
  // height) when a remembered one replaces the default.  The window's
  // creation records it in the document.  Null result or default: no
  // window.
  WindowRef (*createWindow)(Document *doc, int slot, int type, const int32_t *placement) = DoesNothing;
  // After a window came: tool bar, focus, update, input method.  Default: nothing.
  void (*windowOpened)(Document *doc, WindowRef w, int type) = DoesNothing;
  // Around restoring a remembered cursor: the dispatcher's snapshot for the
  // window (0: no current document, the restoring is skipped) and, after it,
  // the status message cleared, the repaint against the snapshot and the
  // window repainted.  Default: go on / nothing.
  int (*beforeRestore)(WindowRef w) = AnswersOne;
  void (*afterRestore)(WindowRef w) = DoesNothing;
  // The last step: the pop-up flag cleared, the AutoOpened macros.  Default: nothing.
  void (*openDone)(Document *doc, WindowRef w) = DoesNothing;
};
#define OPEN_FILE_HOOK_ROWS(X) \
  X(markResidentListStale, nullptr) \
  X(raiseWindow, nullptr) \
  X(recreateFont, nullptr) \
  X(createWindow, nullptr) \
  X(windowOpened, nullptr) \
  X(beforeRestore, nullptr) \
  X(afterRestore, nullptr) \
  X(openDone, nullptr)
HOST_RECORD_DECLARE(OpenFileHooks, OpenFileHook)

int OpenDocWindow(const char *path, int type, int n);

// Free slots among 0..39; *lowest (when given) gets the lowest free index, -1 none.
int CountFreeDocSlots(int *lowest);
// Records among all 43 with a window (set and not the no-window mark).
int CountOpenWindows();
// The same, a document with a second window counting twice.
int CountOpenViews();
// 0 when equal: byte by byte, single-byte characters compared without case,
// double-byte characters exactly; else the sign of the first difference.
int ComparePathNames(const char *a, const char *b);
// Slot 0..39 of the open document whose path equals name brought into the
// on-disk letter case; -1 none.
int FindDocByPath(const char *name);

struct RecentFile;
// Sets the marks saved in a recent-file entry on the document's lines
// (reading on to the highest of them unless noReading) and resets the mark
// change counter.
void ApplyRecentMarks(Document *doc, const RecentFile *entry, int noReading);

// Settings of section Mode: a remembered window placement (RestoreChildWindow)
// and a remembered cursor (RestoreCursor) are restored on opening.  The
// window layer points these at the settings; null: off.
extern const int32_t *RestoreChildWindowSetting;
extern const int32_t *RestoreCursorSetting;

// The name every routine that needs a file treats as no file.
extern const char UntitledName[];

#endif
