// mouse -- the arithmetic of the mouse in a document window that needs no
// window: which text place a point of the client area names (rows, folded
// rows, tabs, double-byte characters), whether a place lies inside the
// selection, the pace of auto-scrolling, the scrolling of the view for the
// wheel, picking the word under a point, and the bounds of a dropped text.
// The messages, the pointer shapes and the capture are win32/mouse.cpp's.
#ifndef BV_VIEW_MOUSE_H
#define BV_VIEW_MOUSE_H

#include <cstddef>
#include <cstdint>

struct Document;

// A point of the client area as a place in the text.
struct TextPoint {
  int32_t windowRow;  // rows below the top row (negative: above the text)
  int32_t row;        // display row, top row + windowRow, kept within the document
  int32_t column;     // the place's column (the wanted column)
  int32_t offset;     // byte offset in the row: never inside a double-byte character
  int32_t pixelX;     // x along the row from the text's start (scrolled part included)
  uint8_t margin;     // left of the text (the line-number margin): column 0
  uint8_t above;      // above the first text row
  uint8_t pastEnd;    // below the document's last row (row is that last row)
  uint8_t beyond;     // at or below the last visible row
  uint8_t leftOut;    // left of the text while the view is scrolled sideways
  uint8_t rightOut;   // at or beyond the visible columns
};

// Client coordinates (x, y) of the document's window as a text place; the
// vertical writing's rotation is applied first.  0 when the document has no
// rows yet.
int PointToText(Document *doc, int x, int y, TextPoint *out);

// The cursor goes to the place (row, offset, wanted column).
void PlaceCursorAt(Document *doc, const TextPoint *p);

// Whether (row, offset) lies inside the stream or line selection: between
// its start and its end in row and byte order, the end excluded.
int IsInSelection(const Document *doc, int32_t row, int32_t offset);

// Rows one auto-scroll step moves, after `elapsed` ms of holding the button
// outside the text: 1 before time1, 2 before time2, then half the visible
// rows when 6 or more are visible (else 2).
int AutoScrollRows(uint32_t elapsed, uint32_t time1, uint32_t time2, int visibleRows);
enum { AUTO_SCROLL_STEP_MS = 50 };  // at most one step this often

// The view moves n rows for the mouse; the cursor keeps its place in the
// text while it stays in view, else it stays on the window's edge row (the
// next input would bring a cursor outside the view back into it).
void MouseScrollDown(Document *doc, int32_t n);
void MouseScrollUp(Document *doc, int32_t n);

// Rows per wheel notch: WheelScroll within 1 .. the visible rows.
int WheelRows(int wheelScroll, int visibleRows);

// The word around byte `at` of a row's text (n bytes): 1 with word (and the
// next word after blanks, for a single-byte word) filled, each at most
// WORD_MAX bytes and 0-terminated; 0 when there is none.  extra: further
// characters that count as letters (may be null).
enum { WORD_MAX = 100 };
int WordAtText(const uint8_t *text, int n, int at, const char *extra, char *word, char *next);

// The bytes of a dropped or handed-over text held in a block of `size`
// bytes: up to the first NUL, never past the block.
size_t DroppedTextLength(const char *text, size_t size);
// The cut buffer takes such a text (lines over the line limit split as the
// loader splits those of a file).  1, or 0 when memory is short.
int CutBufferFromDropped(const char *text, size_t size);

#endif
