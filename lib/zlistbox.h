// zlistbox -- the extended list box "BVExListBox": a grid of fixed-width
// cells over the owner's strings, single or multiple selection, type-ahead.
// This header holds the record the owner hands the control and the logic
// that needs no window (moves, type-ahead, toggles, hit tests, the text of
// Copy all, the scroll bar's arithmetic).  The window is in
// lib/win32/zlistbox.h.
//
// The control never owns the strings nor the selection bytes: the owner keeps
// them alive while the control shows them.
#ifndef BV_ZLISTBOX_H
#define BV_ZLISTBOX_H

#include <cstddef>
#include <cstdint>

enum { EXLIST_TYPED = 20 };  // typed-text buffer: at most 19 bytes and a NUL

struct ExListRecord {
  int32_t mode;          // -1 single selection; n >= 0 multiple, at most n selected
  uint8_t *selected;     // one byte per item, nonzero = selected (multiple mode)
  int32_t count;
  char **items;          // count text pointers
  int32_t columns;       // cells per row
  int32_t rows;          // visible rows; -1 = as many as fit (set at the first paint)
  int32_t current;
  int32_t first;         // first visible item, a multiple of columns
  int32_t typeColumn;    // byte offset where type-ahead compares
  int32_t margin;        // pixels left of and above the grid
  int32_t cellWidth;     // characters per cell
  int32_t caretColumn;   // typeColumn + bytes typed
  char typed[EXLIST_TYPED];
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ExListRecord) == 68, "seventeen 32-bit words");
#endif

// Messages of the control (besides the LB_* queries it answers).
enum {
  EXLM_UNLOCK = 1124,    // releases the record locked by EXLM_LOCK
  EXLM_LOCK = 1125,      // returns the control's ExListRecord*
  EXLM_TOGGLE = 2025,    // internal: toggle the current item by the key path
  EXLM_AUTOSCROLL = 2026,
  EXLM_ROWDOWN = 2034,
  EXLM_ROWUP = 2035,
};

// Notification codes (high word of WM_COMMAND to the parent).
enum { EXLN_TOGGLED = 1, EXLN_CURRENT = 2, EXLN_KEY = 3, EXLN_BEFORE_TOGGLE = 4 };

// Keys the control moves by (the system's virtual-key values).
enum {
  EXLK_BACK = 0x08, EXLK_SPACE = 0x20, EXLK_PRIOR = 0x21, EXLK_NEXT = 0x22,
  EXLK_LEFT = 0x25, EXLK_UP = 0x26, EXLK_RIGHT = 0x27, EXLK_DOWN = 0x28,
};

// Moves by key (EXLK_* arrows and page keys); scroll: Ctrl or Shift held.
// Then keeps the current item in the list and in view.  1 when the key is
// one of the moving keys.
int ExListMove(ExListRecord *r, int key, int scroll);

// Scrolls the view by one row (down > 0, up < 0), the current item kept in
// view; 1 when the view moved.
int ExListScrollRow(ExListRecord *r, int down);

// Keeps current within the list and scrolls by whole rows until it is
// visible.
void ExListKeepVisible(ExListRecord *r);

// The rows used for paging: rows, or 1 before the first paint set them.
int ExListRows(const ExListRecord *r);

int ExListSelectedCount(const ExListRecord *r);

// Toggles the current item in multiple mode: a selected item is deselected;
// an unselected one is selected only while fewer than mode items are.  1 when
// the item's state changed.
int ExListToggle(ExListRecord *r);

// Typed text back to empty, caret at the type-ahead column.
void ExListResetTyped(ExListRecord *r);

// Type-ahead with one more byte c (letters upper-cased): 1 when an item
// matched and became current; else the typed text is as it was before
// (a trail byte that does not match takes its lead byte out too).
int ExListTypeAhead(ExListRecord *r, int c);

// Backspace: the last typed character (both bytes of a double-byte one) goes.
void ExListBackspace(ExListRecord *r);

// Bytes of item text shown in a cell: min(length, cell width), one fewer
// when the cut would split a double-byte character.
int ExListCellBytes(const ExListRecord *r, const char *text);

// Item under client point (x, y) for a character size cw x ch: -1 outside
// the grid, over a gap column or past the last item.  *above/*below (may be
// null) tell whether the point lies above or below the grid.
int ExListHit(const ExListRecord *r, int cw, int ch, int x, int y, int *above, int *below);

// Copy all: bytes the clipboard block needs, and the text itself (each item's
// shown bytes and CR LF, then a NUL) written into out of size bytes.
size_t ExListCopySize(const ExListRecord *r);
void ExListCopyText(const ExListRecord *r, char *out, size_t size);

// The scroll bar (range 0..1000).  newStyle: the system has proportional
// thumbs (Windows 4, NT 3.51).  *page is 0 without them.
void ExListScrollBar(const ExListRecord *r, int newStyle, int *pos, int *page);
// The first visible item for a thumb position.
int32_t ExListFirstFromThumb(const ExListRecord *r, int newStyle, int pos);

#endif
