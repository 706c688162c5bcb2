// geom -- the arithmetic between a Document's text and its window: margins
// and offsets of the text area, the rows and columns that fit, the scroll
// bars (always 0..1000), the cursor's column and byte offset under tabs and
// double-byte characters, the caret's place and shape, and the horizontal
// scrolling that keeps the cursor visible.
//
// The window itself (scroll bars, caret, repainting, the font's widths) is
// reached through GeomHook; with every entry at its default the arithmetic still runs
// (the host tests run so).
#ifndef BV_STORE_GEOM_H
#define BV_STORE_GEOM_H

#include <cstdint>

#include "lib/bvcore.h"
#include "editor/store/waits.h"
#include "lib/hostrec.h"

struct Document;
struct RowInfo;

// Scroll bars, as the window side names them.
enum { GEOM_BAR_HORZ = 0, GEOM_BAR_VERT = 1 };

// The defaults of the entries below that do something of their own.
int CellTextWidth(Document *doc, const uint8_t *text, int length);  // a cell a byte
int32_t KeepWantedColumn(Document *doc, int x);  // the wanted column stays
int StoreDragUnderWay();                         // StoreHook.dragUnderWay
void Beep();                                     // the store's beep

struct GeomHooks {
  // Client size of a window in pixels.  Default: 0 x 0.
  void (*clientSize)(WindowRef w, int *width, int *height) = DoesNothing;
  // 1 when the window has the keyboard focus.  Default: never.
  int (*hasFocus)(WindowRef w) = DoesNothing;
  // Repaints a rectangle of the window (right, bottom exclusive); all -1:
  // the whole window.  Default: nothing.
  void (*invalidateRect)(WindowRef w, int left, int top, int right, int bottom) = DoesNothing;
  // Scroll bars: range, and position with page (page 0: the bar has no
  // proportional box).  Default: nothing.
  void (*setScrollRange)(WindowRef w, int bar, int min, int max) = DoesNothing;
  void (*setScrollPos)(WindowRef w, int bar, int pos, int page) = DoesNothing;
  // 1 when the system draws proportional scroll boxes.  Default: yes.
  int (*proportionalScrollBoxes)() = AnswersOne;
  // Caret of the window.  Default: nothing.
  void (*createCaret)(WindowRef w, int width, int height) = DoesNothing;
  void (*setCaretPos)(WindowRef w, int x, int y) = DoesNothing;
  void (*showCaret)(WindowRef w) = DoesNothing;
  void (*hideCaret)(WindowRef w) = DoesNothing;
  // Cursor-line underline drawn (on 1) or removed (0).  Default: nothing.
  void (*cursorUnderline)(Document *doc, int on) = DoesNothing;
  // Pixels of a text in the document's font (tabs expanded).  Default: every
  // byte one cell plus extra dots.
  int (*textWidth)(Document *doc, const uint8_t *text, int length) = CellTextWidth;
  // Proportional fonts: the column under pixel x of the cursor row.
  // Default: the wanted column stays.
  int32_t (*xToColumn)(Document *doc, int x) = KeepWantedColumn;
  // Input method window follows the caret.  Default: nothing.
  void (*moveImeWindow)(Document *doc) = DoesNothing;
  // Redraws the in-window status line and ruler.  Default: nothing.
  void (*paintBand)(Document *doc) = DoesNothing;
  // 1 while a drag of text is under way.  Default: StoreHook.dragUnderWay.
  int (*dragging)() = StoreDragUnderWay;
  // Redraw of a window switched off (0) and on (1).  Default: nothing.
  void (*setRedraw)(WindowRef w, int on) = DoesNothing;
  void (*beep)() = Beep;
};
#define GEOM_HOOK_ROWS(X) \
  X(clientSize, nullptr) \
  X(hasFocus, nullptr) \
  X(invalidateRect, nullptr) \
  X(setScrollRange, nullptr) \
  X(setScrollPos, nullptr) \
  X(proportionalScrollBoxes, nullptr) \
  X(createCaret, nullptr) \
  X(setCaretPos, nullptr) \
  X(showCaret, nullptr) \
  X(hideCaret, nullptr) \
  X(cursorUnderline, nullptr) \
  X(textWidth, nullptr) \
  X(xToColumn, nullptr) \
  X(moveImeWindow, nullptr) \
  X(paintBand, nullptr) \
  X(dragging, HookServedByDefault) \
  X(setRedraw, nullptr) \
  X(beep, nullptr)
HOST_RECORD_DECLARE(GeomHooks, GeomHook)

// Fills the entries the system itself answers (win32/geomsys.cpp: client
// size, focus, repainting, scroll bars, caret, redraw, beep); the view fills
// the font's and the painting's.  The POSIX side fills nothing.
void GeomInstallSystem();

// Settings of the command layer read here (section Mode); each null pointer
// gives the default.
struct GeomSettings {
  const int32_t *cursorTypeDos;    // CursorTypeDos, default 1
  const int32_t *mark2DotPlus;     // Mark2DotPlus, default 0
  const int32_t *statusKanjiCode;  // StatusKanjiCode, default 0
  int32_t *cursorUnderline;        // CursorUnderline, suspended by SetScrollRanges
};
extern GeomSettings GeomSetting;

// Layout of the text area, in pixels.
int MarginWidth(const Document *doc);
int LeftGapWidth(const Document *doc);
int TextLeftOffset(const Document *doc);
int LineNumberAreaWidth(const Document *doc);
int TextTopOffset(const Document *doc);
void ComputeBandHeight(Document *doc);
// (LineSpacingPixels, the InterLine choice in pixels, is the font module's.)

// Repainting: both panes.  InvalidateRows modes: 0 the row's line, 1 from the
// row to its line's end, 2 from the row to the bottom.
void InvalidateDoc(Document *doc);
void InvalidateRows(Document *doc, int32_t row, int mode);
void InvalidateCursorLine(Document *doc);
void InvalidateToLineEnd(Document *doc);
void InvalidateToBottom(Document *doc);

// Window size and scroll bars.
struct GeomRect { int left, top, right, bottom; };
int RecalcWindowSize(Document *doc);
void SwapRectAxes(const Document *doc, GeomRect *rect);
void SetScrollRanges(Document *doc);
void UpdateScrollPos(Document *doc);
int32_t EstimateLineCount(Document *doc);

// Scroll-bar figures without the window: vertical and horizontal position
// and page, for proportional boxes (proportional 1) or older bars.
struct ScrollFigures { int vPos, vPage, hPos, hPage; };
void ComputeScrollFigures(Document *doc, int proportional, ScrollFigures *out);

// Cursor column and offset within a row.
int32_t CursorColumn(const Document *doc, const RowInfo *row);
int32_t ColumnToOffset(const Document *doc, const RowInfo *row);
int32_t ColumnToOffsetAny(const Document *doc, const RowInfo *row);
int32_t ColumnToOffsetSb(const Document *doc, const RowInfo *row);
int TextPixelWidth(Document *doc, const uint8_t *text, int length);
int CharUnderCursor(Document *doc, const RowInfo *row);

// Caret.
void ShowDocCaret(Document *doc);
void HideDocCaret(Document *doc);

// The left column that keeps `column` visible (steps of 8 columns).
int32_t HorizontalFollow(const Document *doc, int32_t column);

// After every command: the cursor's column, offset, caret and horizontal
// scroll agree again.  row: the cursor row's RowInfo, or null to fetch it.
void MakeCursorVisible(Document *doc, const RowInfo *row);

// Commands.
void Dummy(Document *doc);
void Dummy2(Document *doc);
int ModeInsert(Document *doc);

#endif
