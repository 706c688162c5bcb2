// status -- the in-window status line's text and the status bar's position
// pane: the cursor's line (or page) and column, the document's size, the
// code under the cursor in the chosen code system, the modified and
// read-only marks and the selection or drag state word.
//
// The window side draws the text with the ruler (win32/status.cpp); this
// part only formats, so the host tests run it.
#ifndef BV_VIEW_STATUS_H
#define BV_VIEW_STATUS_H

#include <cstdint>

#include "lib/bvcore.h"
#include "editor/store/waits.h"
#include "lib/hostrec.h"

struct Document;

enum {
  STATUS_LINE_MAX = 200,  // bytes of a status-line text, the zero included
  STATUS_PANE_MAX = 40,   // bytes of the position pane's text
  STATUS_NAME_MAX = 80,   // bytes of the document name appended when captions hide
};

// What the status texts need from the modules around them.
struct StatusHooks {
  // Drag and drop: while a drag of text is under way, 1 moving or 2
  // copying, and the document dragged.  Default: no drag (0).
  int (*dragState)(const Document **dragged) = DoesNothing;
  // Frame: 1 when the frame window is maximised.  Default: never.
  int (*frameMaximised)() = DoesNothing;
  // Line marks: the number of marked lines of a document.  Default: none.
  int32_t (*markedLines)(Document *doc) = DoesNothing;
};
#define STATUS_HOOK_ROWS(X)      \
  X(dragState, nullptr)          \
  X(frameMaximised, nullptr)     \
  X(markedLines, nullptr)
HOST_RECORD_DECLARE(StatusHooks, StatusHook)

// The code field: 5 characters (a blank and 4 digits, or the decimal code
// right-aligned), from the converted code (0xFFFF none) or the two raw byte
// words (0xFFFF none).  out holds 6 bytes.
void StatusCodeField(uint16_t code, int16_t raw0, int16_t raw1, int decimal, char *out);

// The selection, drag or empty state word of the status line.
const char *StatusStateWord(const Document *doc);

// Fills the status-line text into out (size bytes, cut at a whole
// character) when the document shows its status line, and, with
// PrLineStatus, hands the position to the status bar's second pane.
// Returns the length of the status-line text, 0 when none was made.
int FormatStatusText(Document *doc, char *out, int size);

// The position pane's text alone (PrLineStatus's form); returns its length.
int FormatStatusPane(Document *doc, char *out, int size);

#endif
