// display -- what painting a document window decides without drawing: the
// cells of a row (ClassifyRow) with the keyword carry between rows, heading
// levels, line-number texts, the runs and tab groups a row is drawn in, the
// horizontal scroll's cut, the selected part of a row, and which mark a
// line end and a mark column get.  The drawing itself is win32/display.h.
#ifndef BV_VIEW_DISPLAY_H
#define BV_VIEW_DISPLAY_H

#include <cstdint>

#include "editor/search/keyword.h"

struct Document;

enum {
  ROW_CELLS_MAX = 4138,        // cells of a row's buffers (proportional fonts)
  ROW_CELLS_FIXED = 296,       // cells prepared with fixed cells
  ROW_FIXED_DRAW_MAX = 264,    // a fixed-cell row with more cells is not drawn
  ROW_LOOK_AHEAD = 20,         // bytes of the line past a row looked at for keywords
  KEYWORD_CARRY_MAX = 32,
  PAINT_ROWS_MAX = 140,        // rows fetched by one paint
  LINE_NUMBER_CHARS = 5,
};

// State that lives for one paint: the colours-at-default flag of the drawing
// side and the keyword carry from one row to the next.  Invariant:
// carryCount <= KEYWORD_CARRY_MAX; wordContinues implies carryCount == 1.
struct RowPaintState {
  int colorsAtDefault;         // the DC holds Text on TextBack
  CellAttribute carry[KEYWORD_CARRY_MAX];
  int carryCount;
  int wordContinues;           // the previous row ended inside a word
};
extern RowPaintState PaintRow;
void RowPaintReset();

// Fills text and cells for a row: `rowBytes` bytes of the row, then up to
// `lookBytes` - rowBytes bytes of its line after it (keywords running on).
// Both buffers hold ROW_CELLS_MAX + 1 bytes; text gets a zero after the
// look-ahead.  firstRow: the row is its line's first; lineFlags: the line
// record's flags.  Returns the row's cells (without the look-ahead).
int ClassifyRow(Document *doc, const uint8_t *row, int rowBytes, int lookBytes, uint8_t *text,
                CellAttribute *cells, int firstRow, unsigned lineFlags);
// The heading level 0-4 of a text by the document's five prefixes, -1 none.
int GetHeadingLevel(Document *doc, const uint8_t *text, int length);
// The cell of a byte offset of a row, by ClassifyRow's rules (offsets past
// the row's end counted on one cell a byte).
int32_t RowCellOfOffset(Document *doc, const uint8_t *row, int rowBytes, int32_t offset);

// A number right-aligned in 5 characters (the last 5 digits of a larger one).
void FormatNumber5(uint32_t n, char out[LINE_NUMBER_CHARS + 1]);
// The 5 characters of a row's line-number column.
void LineNumberText(Document *doc, int32_t displayRow, int32_t line, int32_t rowInLine,
                    char out[LINE_NUMBER_CHARS + 1]);

// ---- runs ---------------------------------------------------------------------------------
// The end (exclusive) of the run starting at `from`: the cells up to where
// the class changes or a tab starts.  A tab's first cell is not a run start
// here (see TabGroup).
int ClassRunEnd(const CellAttribute *cells, int from, int count);
// Whether a cell is the first cell of a tab (PrintTab on).
inline bool IsTabCell(CellAttribute a) { return a >= CELL_TAB_MIN && a <= CELL_TAB_MAX; }

// Tabs drawn from the tab strip in one copy starting at a tab's first cell.
struct TabGroup {
  int tabs;        // whole tabs in the copy
  int cells;       // cells they cover
  int stripRow;    // 0 tab stop 8, 2 tab stop 4 (add 1 for the inverted row)
};
void TabGroupAt(Document *doc, const CellAttribute *cells, int from, int count, TabGroup *g);

// The colours of a class: COLOR_* indexes of text and background and whether
// the colour's bold flag counts.  0 for a class outside the table (text
// colours given).
int ClassColors(int cls, int *fore, int *back, int *boldable);

// Fixed cells: drops the first `scroll` cells of the row (text and cells move
// left, a second half left in front becomes a blank).  The cells left, or -1
// when the scroll hides the row.
int ShiftRowCells(uint8_t *text, CellAttribute *cells, int count, int scroll);
// Shows a second half at the start as a blank (after any shift).
void BlankLeadingHalf(uint8_t *text, CellAttribute *cells, int count);

// ---- selection ----------------------------------------------------------------------------
// The inverted cells [start, end) of a row, and whether its line end lies
// inside the selection (throughEnd).  none: nothing of the row is selected.
struct RowSelection {
  int start, end;
  int throughEnd;
  int none;
};
// The two ends as (display row, cell); box selections use the columns of
// anchor and cursor instead.  Cells and columns already reduced by the
// row's horizontal offset.
struct SelectionEnds {
  int state;                   // SEL_* (a shown match counts as SEL_STREAM)
  int32_t anchorRow, anchorCell;
  int32_t cursorRow, cursorCell;
};
void RowSelectionSpan(const SelectionEnds *ends, int32_t row, int rowInLine,
                      const CellAttribute *cells, int count, RowSelection *out);

// ---- marks --------------------------------------------------------------------------------
enum {
  STRIP_RETURN = 0, STRIP_FOLD = 1, STRIP_PRETURN = 2, STRIP_RETURN_LF = 3,
  STRIP_NUM_LINE = 4, STRIP_VERT_RULE = 5, STRIP_CELLS = 6,
  MARK_NONE = -1, MARK_BAD_KIND = -2,
};
// The line-end strip cell of an end kind, MARK_NONE when the setting hides
// it, MARK_BAD_KIND for a kind above 3.
int LineEndMarkCell(Document *doc, int endKind);
// The colour of the mark column for a line's flags, -1: plain TextBack.
int MarkColumnColor(Document *doc, unsigned lineFlags);
// The first column at or after `column` that carries a vertical rule.
int32_t NextVertRuleColumn(Document *doc, int32_t column);

// Row layout in pixels: the mark column, the gap or line-number column and
// the text origin (before the scroll).
struct RowLayout {
  int margin;                  // MarginWidth
  int gap;                     // LeftGapWidth (no line numbers), else 0
  int numbers;                 // LineNumberAreaWidth, 0 without line numbers
  int textLeft;                // TextLeftOffset: margin + gap
  int x0;                      // text origin: textLeft + numbers
  int cell;                    // cell width
  int top;                     // TextTopOffset
  int pitch;                   // row pitch
};
void ComputeRowLayout(Document *doc, RowLayout *l);

#endif
