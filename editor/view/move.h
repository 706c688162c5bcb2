// move -- moving the cursor and the view of a document pane: the pane
// exchange of a split window, vertical scrolling with its margins, held-key
// fast scrolling, the character, word, line, page and document movement
// commands, horizontal scrolling, and the column and pixel arithmetic of a
// row over tabs and Shift-JIS.  Platform-free: the window operations go
// through MoveHook (filled by win32/move.cpp).
#ifndef BV_VIEW_MOVE_H
#define BV_VIEW_MOVE_H

#include <cstdint>

#include "lib/bvcore.h"
#include "lib/hostrec.h"

struct Document;

// What this module needs of the document's window (the pane the record
// describes).  Every entry may stay null: nothing is drawn then.
struct MoveHooks {
  void (*invalidate)(Document *doc) = DoesNothing;                       // the whole window
  // Window rows first..first+rows-1 (relative to the top row), not erased.
  void (*invalidateBand)(Document *doc, int32_t first, int32_t rows) = DoesNothing;
  void (*update)(Document *doc) = DoesNothing;                           // UpdateWindow
  // Moves the text area by `rows` row pitches (> 0: up, the view scrolls
  // down; < 0: down) and invalidates the uncovered band; `shortBy` rows at
  // the far end are left out of the move and repainted.
  void (*scroll)(Document *doc, int32_t rows, int32_t shortBy) = DoesNothing;
  void (*caret)(Document *doc, int show) = DoesNothing;                  // only with the focus
  int (*mouseCaptured)() = DoesNothing;
  // The reference window's Document for the R and 2Win commands (the
  // document window below the active one), its panes already exchanged;
  // done(doc) is called after the work to exchange them back.  Default: none.
  Document *(*referenceDocument)() = DoesNothing;
  void (*referenceDone)(Document *doc) = DoesNothing;
};
#define MOVE_HOOK_ROWS(X) \
  X(invalidate, nullptr) \
  X(invalidateBand, nullptr) \
  X(update, nullptr) \
  X(scroll, nullptr) \
  X(caret, nullptr) \
  X(mouseCaptured, nullptr) \
  X(referenceDocument, nullptr) \
  X(referenceDone, nullptr)
HOST_RECORD_DECLARE(MoveHooks, MoveHook)

// The pane exchange of a split window: the second view's pane fields trade
// places with the Document's, the two window handles swap, then ClampCursor.
void ViewSwapPane(Document *doc);
// Which Document a window is: slot is the window's word 0.  Null (traced)
// for a slot above 42 or a window of neither pane; the second pane's window
// exchanges the panes first.
Document *ViewDocumentOf(WindowRef window, int slot);

void ClampCursor(Document *doc);
void ScrollCursorIntoView(Document *doc);

// Scrolling primitives: the rows that were not scrolled.
int32_t ScrollViewDown(Document *doc, int32_t n, int repaintAll);
int32_t ScrollViewUp(Document *doc, int32_t n, int repaintAll);
int CursorDownRow(Document *doc);  // 1 when the cursor moved
int CursorUpRow(Document *doc);
void CursorDownRows(Document *doc, int32_t n, int repaintAll);
void CursorUpRows(Document *doc, int32_t n, int repaintAll);
int CursorRightChar(Document *doc);
int CursorLeftChar(Document *doc);

// Column math over one display row.
int32_t RowWidthTo(Document *doc, int32_t row, int32_t bytes);       // pixels
int32_t XToColumn(Document *doc, int32_t row, int32_t x, int exact); // a column
int32_t RowColumns(Document *doc, int32_t row);                      // columns

// Word kinds, one byte per byte of text (out holds length + 1 bytes).  Word
// movement mode turns them into word-start marks '#'.
enum { WORDKIND_SELECT = 0, WORDKIND_MOVE = 1 };
void ClassifyWordChars(Document *doc, const uint8_t *text, int length, uint8_t *out, int mode);
void SelectWord(Document *doc);

// The cursor-line underline's place in the document's window: the row
// coordinate y (in vertical writing counted from the right edge), the text
// origin x0 and the end x at the fold column, and whether a line gap holds
// it (then it is drawn in colours, else inverted).  0 when it is not drawn:
// vertical writing with a line gap on the top row, or the fold column
// scrolled out to the left.
struct UnderlineSpot {
  int y, x0, endX, gap;
};
int CursorUnderlineSpot(Document *doc, UnderlineSpot *spot);

// Fast scrolling of a held vertical key.
int IsFastScrolled();
void FastScrollKeyUp();
void FastScrollReset();
// The main loop's steps: before each message; after a key or character
// (one that moved no row ends the hold); at a key's release, which ends
// the hold and answers whether the window was scrolled fast (then it is
// to be drawn again with its cursor).
void FastScrollMessageBegin();
void FastScrollStepEnd();
int FastScrollKeyReleased();

// Selection rules around movement.
void MoveSelectionRule(Document *doc);
void ShiftSelectStart(Document *doc);
void SelectionEndRecorded(Document *doc);
void EnterLineSelectDisplay(Document *doc);
void EndLineSelectDisplay(Document *doc);

// The rows a command changed, against the snapshot taken before it; the
// rows of a box selection whose column changed.
void RepaintChangedRows(Document *doc, const Document *before);
void InvalidateSelectedRows(Document *doc);

// Binds the movement and scrolling commands to their rows.
void MoveBindCommands();

#endif
