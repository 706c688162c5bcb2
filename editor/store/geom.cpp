// geom -- window geometry and cursor visibility of a Document: the layout of
// the text area, rows and columns that fit, scroll-bar figures, the cursor's
// column and offset in its row, the caret and the horizontal follow.
//
// Invariants kept by MakeCursorVisible (for the active pane's fields):
//   (1) cursorOffsetInRow lies on a character boundary of the cursor row, or
//       past its end only with a free cursor (at most fold width - 1);
//   (2) leftColumn is a multiple of 8 and >= 0;
//   (3) cursorOffsetInLine = the row's start in its line + cursorOffsetInRow.
// Scroll-bar positions are cached with bit 0x8000 so a bar is touched only
// when its position or page changed; -1 means "not set yet".
// The window operations are GeomHook's; the font's widths come from there.
#include "editor/store/geom.h"

#include <cstring>
#include <utility>

#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/file.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "editor/store/sub.h"
#include "lib/modid.h"
#include "lib/wjis.h"

// Turns a document's font metrics, settings and client size into layout figures, then uses them to
// place the cursor, caret and scroll boxes. RecalcWindowSize has to run before the rest, because
// repainting, scroll figures and the horizontal follow read the extent, rows and columns it
// stores. MakeCursorVisible is the main path: it fetches the cursor row, settles offset and
// column, picks leftColumn, places the caret and updates the bars. The Document's own fields and
// firstWindow describe the active pane, secondView and secondWindow the other one. Vertical
// writing is computed as if horizontal, and axes are swapped only where window coordinates enter
// or leave.
MODULE_ID("geom", 2);

HOST_RECORD_DEFINE(GeomHooks, GeomHook, GEOM_HOOK_ROWS)
GeomSettings GeomSetting;

// An unset setting counts as 1, which gives the half-height caret in insert mode.
static int cursorTypeDos() { return GeomSetting.cursorTypeDos ? *GeomSetting.cursorTypeDos : 1; }
// Limits the setting to 0..48, so -3 gives 0 and 60 gives 48; an unset pointer gives 0.
static int mark2DotPlus() {
  int v = GeomSetting.mark2DotPlus ? *GeomSetting.mark2DotPlus : 0;
  return v < 0 ? 0 : v > 48 ? 48 : v;
}
static int statusKanjiCode() {
  return GeomSetting.statusKanjiCode ? *GeomSetting.statusKanjiCode : 0;
}
int StoreDragUnderWay() { return StoreHook.dragUnderWay(); }
static int dragging() { return GeomHook.dragging(); }
// The fallback of 8 keeps the tab divisions below from dividing by zero.
static int tabStop(const Document *doc) { return doc->tabWidth > 0 ? doc->tabWidth : 8; }
// Distance from one cell's start to the next, including the extra dots between characters; it can
// differ from cellWidth, which is the glyph cell alone.
static int cellPitch(const Document *doc) { return doc->cellWidth + doc->xDotSpace; }
static int rowHeight(const Document *doc) { return doc->rowHeight > 0 ? doc->rowHeight : 1; }
// Two values mean "no window": null and DOC_BUFFER_NO_WINDOW. Both must be ruled out before a
// window hook is called.
static bool hasWindow(WindowRef w) { return w && w != DOC_BUFFER_NO_WINDOW; }

int32_t KeepWantedColumn(Document *doc, int) { return doc->wantedColumn; }

// ---- layout of the text area ---------------------------------------------------

int MarginWidth(const Document *doc) { return doc->cellWidth * 4 / 5; }

int LeftGapWidth(const Document *doc) { return doc->cellWidth / 2 + mark2DotPlus(); }

// The left gap is added only when line numbers are off. With cellWidth 10 and a dot setting of 3
// the offset is 8 with numbers and 8 + 5 + 3 = 16 without.
int TextLeftOffset(const Document *doc) {
  return doc->lineNumberWidth ? MarginWidth(doc) : MarginWidth(doc) + LeftGapWidth(doc);
}

// In proportional fonts all digits but one take digitWidth and the last place a full cell: 5
// digits with digitWidth 6 and cellWidth 8 need 4 * 6 + 8 = 32 pixels.
int LineNumberAreaWidth(const Document *doc) {
  int digits = doc->lineNumberWidth;
  if (!digits) return 0;
  if (doc->fixedCells) return digits * doc->cellWidth + doc->xDotSpace;
  return (digits - 1) * doc->digitWidth + doc->cellWidth;
}

int TextTopOffset(const Document *doc) { return doc->bandHeight + doc->lineSpacingPixels; }

// One pixel is shared by both parts and the ruler adds one more: with charHeight 16, ruler and
// status line together give 1 + 17 + 16 = 34. The cap at 255 keeps the 8-bit field from wrapping.
void ComputeBandHeight(Document *doc) {
  int h = 0;
  if (doc->showRuler || doc->showStatusLine) {
    h = 1;
    if (doc->showRuler) h += doc->charHeight + 1;
    if (doc->showStatusLine) h += doc->charHeight;
  }
  doc->bandHeight = (uint8_t)(h > 255 ? 255 : h);
}

// ---- repainting ----------------------------------------------------------------

static void invalidateAll(WindowRef w) {
  if (hasWindow(w) && GeomHook.invalidateRect) GeomHook.invalidateRect(w, -1, -1, -1, -1);
}

void InvalidateDoc(Document *doc) {
  // A freshly built GeomHooks holds the default functions, so equality here means that
  // invalidateRect has not been replaced.
  if (GeomHook.invalidateRect == GeomHooks().invalidateRect) {
    // no window side: the document windows' own repaint
    StoreHook.invalidateRows(doc, -1, -1);
    return;
  }
  invalidateAll(doc->secondWindow);
  invalidateAll(doc->firstWindow);
}

// Rows first..last (last -1: to the bottom) of one pane whose view starts at
// topRow; nothing when the range lies wholly outside the text area.
static void invalidatePaneRows(Document *doc, WindowRef w, int32_t topRow, int32_t first,
                               int32_t last) {
  if (!hasWindow(w)) return;
  int width = 0, height = 0;
  GeomHook.clientSize(w, &width, &height);
  // From here on height runs in the direction in which rows follow each other, whichever way the
  // text is written.
  if (doc->vertical) std::swap(width, height);
  int top = TextTopOffset(doc);
  // The product is 64-bit because a range far from topRow could overflow 32 bits before it is
  // clipped to the text area.
  int64_t y0 = top + (int64_t)(first - topRow) * rowHeight(doc);
  int64_t y1 = last < 0 ? height : top + (int64_t)(last + 1 - topRow) * rowHeight(doc);
  // Clipping to top keeps the band above the text out of the repainted area.
  if (y0 < top) y0 = top;
  if (y1 > height) y1 = height;
  if (y1 <= y0) return;
  GeomHook.hideCaret(w);
  // With clientExtent 800, y0 40 and y1 60 become the strip from x = 740 to 760; y1 gives the left
  // edge because the direction is reversed.
  if (doc->vertical)  // rows are columns counted from the right edge
    GeomHook.invalidateRect(w, (int)(doc->clientExtent - y1), 0, (int)(doc->clientExtent - y0),
                            width);
  else
    GeomHook.invalidateRect(w, 0, (int)y0, width, (int)y1);
  GeomHook.showCaret(w);
}

// The rows of one pane that mode repaints around `row`.
static void invalidatePane(Document *doc, WindowRef w, int32_t topRow, int32_t row, int mode) {
  // A row outside the document cannot be mapped to a line, so the whole pane is repainted.
  if (row < 0 || (uint32_t)row >= doc->totalRows) {
    invalidateAll(w);
    return;
  }
  int32_t first = row, last = -1;
  // Take row 12 in a line that covers rows 10 to 14, below the top of the view: mode 0 repaints 10
  // to 14, mode 1 repaints 11 to 14, and mode 2 goes from 12 to the bottom.
  if (mode != 2) {
    int32_t line = RowToLine(doc, row);
    int32_t next = line >= 0 ? LineToRow(doc, line + 1) : -1;
    // The line ends one row before the next line starts; when that lookup gives nothing beyond
    // row, only row itself is taken.
    last = next > row ? next - 1 : row;
    if (mode == 0) {
      int32_t start = RowToLineStartRow(doc, row);
      if (start >= 0) first = start;
    }
    // The row above is included unless row is the view's first, since the text after a break helps
    // decide where that break falls (see breakRows).
    if (row != topRow && row > 0 && first > row - 1) first = row - 1;
  }
  invalidatePaneRows(doc, w, topRow, first, last);
}

// Touches the active pane only, unlike the three cursor variants below, which also repaint the
// other pane around its own cursor row.
void InvalidateRows(Document *doc, int32_t row, int mode) {
  invalidatePane(doc, doc->firstWindow, doc->topRow, row, mode);
}

// The cursor row in the active pane and in the other one.
static void invalidateCursor(Document *doc, int mode) {
  invalidatePane(doc, doc->firstWindow, doc->topRow, doc->cursorRow, mode);
  if (doc->secondView && hasWindow(doc->secondWindow))
    invalidatePane(doc, doc->secondWindow, doc->secondView->topRow, doc->secondView->cursorRow,
                   mode);
}
void InvalidateCursorLine(Document *doc) { invalidateCursor(doc, 0); }
void InvalidateToLineEnd(Document *doc) { invalidateCursor(doc, 1); }
void InvalidateToBottom(Document *doc) { invalidateCursor(doc, 2); }

// ---- window size and scroll bars -------------------------------------------------

void SwapRectAxes(const Document *doc, GeomRect *rect) {
  // Only right and bottom are exchanged, which is enough for a client rectangle whose left and top
  // are 0.
  if (!doc->vertical) return;
  int t = rect->right;
  rect->right = rect->bottom;
  rect->bottom = t;
}

// Returns the cell pitch, or the bare cellWidth when there is no window; in that case no stored
// figure changes.
int RecalcWindowSize(Document *doc) {
  if (!hasWindow(doc->firstWindow)) return doc->cellWidth;
  GeomRect r = {0, 0, 0, 0};
  GeomHook.clientSize(doc->firstWindow, &r.right, &r.bottom);
  // Taken before the axes are swapped: this is the real client width, from whose right edge
  // vertical writing counts its rows.
  doc->clientExtent = (uint16_t)(r.right < 0 ? 0 : r.right);
  SwapRectAxes(doc, &r);
  // Must precede TextTopOffset, which reads the band height set here.
  ComputeBandHeight(doc);
  int top = TextTopOffset(doc), rh = rowHeight(doc);
  int rows = 1, partial = 1;
  if (r.bottom > top) {
    // Whole rows are rounded down and visible rows up: 205 pixels at a row height of 20 give 10
    // and 11. Both stay at least 1 even when the window has no room for text.
    rows = (r.bottom - top) / rh;
    partial = (r.bottom - top + rh - 1) / rh;
    if (rows < 1) rows = 1;
    if (partial < 1) partial = 1;
  }
  doc->windowRows = (uint16_t)rows;
  doc->partialWindowRows = (uint16_t)partial;
  int pitch = cellPitch(doc) > 0 ? cellPitch(doc) : 1;
  // The line number area is not subtracted here; the scroll figures and HorizontalFollow take
  // lineNumberWidth off themselves.
  int cols = (r.right - TextLeftOffset(doc)) / pitch;
  doc->windowColumns = (uint16_t)(cols < 0 ? 0 : cols);
  return cellPitch(doc);
}

// Scales the rows known so far by the share of bytes in memory: 1000 rows from 40000 of 200000
// bytes give 5000. The early return also avoids a division by zero.
int32_t EstimateLineCount(Document *doc) {
  if (doc->fullyRead || doc->bytesInMemory == 0) return (int32_t)doc->totalRows;
  // 64-bit product: the exact ratio, no halving needed to stay in range
  int64_t n = (int64_t)doc->totalRows * DocByteSize(doc) / doc->bytesInMemory;
  return n > INT32_MAX ? INT32_MAX : (int32_t)n;
}

static int clampInt(int64_t v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : (int)v; }

void ComputeScrollFigures(Document *doc, int proportional, ScrollFigures *out) {
  int64_t rows = doc->fullyRead ? (int64_t)doc->totalRows : EstimateLineCount(doc);
  int64_t wr = doc->windowRows, top = doc->topRow;
  if (proportional) {
    out->vPage = 1000;
    out->vPos = 0;
    // With 40 window rows of 200 and topRow 50, the page is 200 and the position 250.
    if (wr < rows) {
      out->vPage = clampInt(wr * 1000 / rows, 0, 1000);
      out->vPos = clampInt(top * 1000 / rows, 0, 999);
    }
    // Vertical writing starts at the right, so the box is mirrored with its own length taken off:
    // 1000 - 250 - 200 = 550.
    if (doc->vertical) out->vPos = 1000 - out->vPos - out->vPage;
  } else {
    out->vPage = 0;
    // Without a page size the position is measured against the last possible top row: top 50 of
    // 200 - 40 gives 50 * 1000 / 160 = 312.
    out->vPos = rows > wr ? clampInt(top * 1000 / (rows - wr), 0, 999) : 0;
    if (doc->vertical) out->vPos = 1000 - out->vPos;
  }
  int64_t visible = (int64_t)doc->windowColumns - doc->lineNumberWidth - 2;
  int64_t fold = doc->foldWidth > 0 ? doc->foldWidth : 1, left = doc->leftColumn;
  if (visible < 0) visible = 0;
  if (proportional) {
    out->hPage = 1000;
    out->hPos = 0;
    if (visible < fold) {
      out->hPage = clampInt(visible * 1000 / fold, 0, 1000);
      out->hPos = clampInt(left * 1000 / fold, 0, 1000);
    }
  } else {
    out->hPage = 0;
    out->hPos = 0;
    if (fold > visible) {
      // leftColumn moves in steps of 8, so the span is rounded up to match: fold 100 with 77
      // visible columns leaves 23, taken as 24, and leftColumn 24 then gives exactly 1000.
      int64_t span = (fold - visible + 7) / 8 * 8;
      out->hPos = clampInt(left * 1000 / span, 0, 1000);
    }
    // A view still scrolled right although the fold width fits shows its box at the end instead of
    // at 0.
    if (left > 0 && out->hPos == 0) out->hPos = 1000;
  }
}

// One bar: touched only when its cached position or page changed.
static void setBar(Document *doc, int bar, int pos, int page, int32_t *cache, uint16_t *pageCache) {
  // The result lies in 0x8000..0xFFFF and so can never equal -1; resetting the cache to -1
  // therefore forces the next call through.
  int32_t want = (pos & 0x7FFF) | 0x8000;
  if (*cache == want && *pageCache == (uint16_t)page) return;
  *cache = want;
  *pageCache = (uint16_t)page;
  GeomHook.setScrollPos(doc->firstWindow, bar, pos, page);
}

void UpdateScrollPos(Document *doc) {
  if (!hasWindow(doc->firstWindow)) return;
  int proportional = GeomHook.proportionalScrollBoxes();
  ScrollFigures f;
  ComputeScrollFigures(doc, proportional, &f);
  // vertical writing: the rows run along the horizontal bar
  int rowBar = doc->vertical ? GEOM_BAR_HORZ : GEOM_BAR_VERT;
  int colBar = doc->vertical ? GEOM_BAR_VERT : GEOM_BAR_HORZ;
  if (doc->showVScroll) setBar(doc, rowBar, f.vPos, f.vPage, &doc->vScrollCache, &doc->vPage);
  if (doc->showHScroll) setBar(doc, colBar, f.hPos, f.hPage, &doc->hScrollCache, &doc->hPage);
}

static void setPaneRanges(Document *doc, WindowRef w) {
  if (!hasWindow(w)) return;
  int rowBar = doc->vertical ? GEOM_BAR_HORZ : GEOM_BAR_VERT;
  int colBar = doc->vertical ? GEOM_BAR_VERT : GEOM_BAR_HORZ;
  // A bar that is switched off gets the empty range 0..0.
  GeomHook.setScrollRange(w, rowBar, 0, doc->showVScroll ? 1000 : 0);
  GeomHook.setScrollRange(w, colBar, 0, doc->showHScroll ? 1000 : 0);
}

void SetScrollRanges(Document *doc) {
  static int busy;  // setting a range sends WM_SIZE, which comes back here
  if (busy) return;
  busy = 1;
  // The underline setting is held at 0 while the ranges change and restored at the end, so an
  // early return added in between would leave it, and busy, wrong.
  int32_t underline = GeomSetting.cursorUnderline ? *GeomSetting.cursorUnderline : 0;
  if (GeomSetting.cursorUnderline) *GeomSetting.cursorUnderline = 0;
  setPaneRanges(doc, doc->firstWindow);
  // Forgets the cached positions, so the next UpdateScrollPos sets the shown bars again even if
  // the figures are the same.
  doc->vScrollCache = doc->hScrollCache = -1;
  if (hasWindow(doc->secondWindow)) {
    int quiet = StoreHook.isMaximised(doc);
    if (quiet && GeomHook.setRedraw) GeomHook.setRedraw(doc->secondWindow, 0);
    setPaneRanges(doc, doc->secondWindow);
    if (quiet && GeomHook.setRedraw) GeomHook.setRedraw(doc->secondWindow, 1);
  }
  if (doc->secondView) doc->secondView->vScrollCache = doc->secondView->hScrollCache = -1;
  if (GeomSetting.cursorUnderline) *GeomSetting.cursorUnderline = underline;
  busy = 0;
}

// ---- cursor column and offset ------------------------------------------------------

int32_t CursorColumn(const Document *doc, const RowInfo *row) {
  // Counts one column per byte, so a double-byte character gives two. With tab stops of 8, offset
  // 4 in "ab<tab>c" is column 9. An offset past the row's end counts only up to the end;
  // settleColumn adds the rest.
  int32_t n = row->text ? row->length : 0, end = doc->cursorOffsetInRow, col = 0;
  if (end > n) end = n;
  for (int32_t i = 0; i < end; i++)
    col = row->text[i] == '\t' ? (col / tabStop(doc) + 1) * tabStop(doc) : col + 1;
  return col;
}

// Walks the row to the wanted column: stops before a tab or a wide character
// that would pass it.  sb: every byte one column.
static int32_t columnToOffset(const Document *doc, const RowInfo *row, int32_t want, bool sb) {
  int32_t n = row->text ? row->length : 0, i = 0, col = 0;
  while (i < n && col < want) {
    int size = sb ? 1 : CharSizeAt(row->text, n, i);
    int32_t next = row->text[i] == '\t' ? (col / tabStop(doc) + 1) * tabStop(doc) : col + size;
    // In "ab<tab>c" with tab stops of 8, wanted column 5 stops at offset 2, in front of the tab,
    // because the tab would lead to column 8.
    if (next > want) break;
    col = next;
    i += size;
  }
  return i;
}

// Start of the last character of a row of n bytes.
static int32_t lastCharStart(const RowInfo *row) {
  int32_t i = 0, last = 0;
  // Walks from the row's start because a trail byte can look like a lead byte, so stepping back
  // from the end could misjudge the boundary.
  while (i < row->length) {
    last = i;
    i += CharSizeAt(row->text, row->length, i);
  }
  return last;
}

int32_t ColumnToOffset(const Document *doc, const RowInfo *row) {
  int32_t off = columnToOffset(doc, row, doc->wantedColumn, false);
  // a continued row: the cursor would stand on the next row's first place
  if (row->endKind == 3 && row->text && row->length > 0 && off >= row->length)
    off = lastCharStart(row);
  return off;
}

// Without the correction for continued rows, so the result may be the row's length, the place just
// after its last character.
int32_t ColumnToOffsetAny(const Document *doc, const RowInfo *row) {
  return columnToOffset(doc, row, doc->wantedColumn, false);
}

// Treats each byte as a column, so the offset may fall between the two bytes of a double-byte
// character.
int32_t ColumnToOffsetSb(const Document *doc, const RowInfo *row) {
  return columnToOffset(doc, row, doc->wantedColumn, true);
}

int TextPixelWidth(Document *doc, const uint8_t *text, int length) {
  return GeomHook.textWidth(doc, text, length);
}

int CellTextWidth(Document *doc, const uint8_t *text, int length) {
  int x = 0, pitch = cellPitch(doc), tab = tabStop(doc) * pitch;
  for (int i = 0; i < length;) {
    int size = CharSizeAt(text, length, i);
    // Tab stops are counted in pixels from the start of the text: with a pitch of 8 and tabs of 4,
    // "a<tab>b" goes 8, 32, 40.
    x = text[i] == '\t' && tab > 0 ? (x / tab + 1) * tab : x + size * pitch;
    i += size;
  }
  return x;
}

// Code of a double-byte character in the status bar's code system.
static int16_t statusCode(int lead, int trail) {
  uint16_t jis = SjisToJis(lead, trail);
  switch (statusKanjiCode()) {
    case 1: return (int16_t)jis;
    // EUC is the JIS code with the high bit set in both bytes: 0x3021 becomes 0xB0A1, which is
    // negative in the 16-bit result.
    case 2: return (int16_t)(jis | 0x8080);
    // Row and cell as a decimal number: JIS 0x3021 gives 16 * 100 + 1 = 1601.
    case 3: return (int16_t)(((jis >> 8) - 0x20) * 100 + ((jis & 0xFF) - 0x20));
    default: return (int16_t)((lead << 8) | trail);
  }
}

int CharUnderCursor(Document *doc, const RowInfo *row) {
  int32_t off = doc->cursorOffsetInRow, n = row->text ? row->length : 0;
  // -1 marks an unused place; each path below fills in only what applies. The return value is 1
  // only for a true double-byte character, which caretSize takes as wide.
  doc->cursorChar[0] = doc->cursorChar[1] = -1;
  doc->charCode = -1;
  if (off < 0 || !row->text) return 0;
  if (off >= n) {
    // At the row's end the cursor stands on the line end itself: CR LF for endKind 0, LF for
    // endKind 1, and nothing for other kinds or for places further right.
    if (off == n && row->endKind == 0) doc->cursorChar[0] = 13, doc->cursorChar[1] = 10;
    if (off == n && row->endKind == 1) doc->cursorChar[0] = 10;
    return 0;
  }
  const uint8_t *p = row->text + off;
  if (CharSizeAt(row->text, n, off) == 2) {
    if (p[0] == 0xFF) {  // an escaped byte stands for itself
      doc->cursorChar[0] = p[1];
      return 0;
    }
    doc->cursorChar[0] = p[0];
    doc->cursorChar[1] = p[1];
    doc->charCode = statusCode(p[0], p[1]);
    return 1;
  }
  doc->cursorChar[0] = p[0];
  // EUC writes a half-width katakana byte with the prefix 0x8E, so 0xB1 is shown as 0x8EB1.
  if (p[0] >= 0xA0 && p[0] <= 0xDF && statusKanjiCode() == 2)
    doc->charCode = (int16_t)(0x8E00 + p[0]);
  return 0;
}

// ---- caret -------------------------------------------------------------------------

void ShowDocCaret(Document *doc) {
  WindowRef w = doc->firstWindow;
  if (!hasWindow(w)) return;
  int x = doc->caretX, y = doc->caretY;
  if (doc->vertical) {
    // Rows run leftwards from the right edge, and the caret's left side lies one character height
    // further: extent 600, caretY 40 and charHeight 16 give x = 544.
    x = doc->clientExtent - doc->caretY - doc->charHeight;
    y = doc->caretX;
  }
  GeomHook.setCaretPos(w, x, y);
  GeomHook.cursorUnderline(doc, 1);
  GeomHook.showCaret(w);
}

void HideDocCaret(Document *doc) {
  WindowRef w = doc->firstWindow;
  if (!hasWindow(w)) return;
  // The same mapping as in ShowDocCaret; the two must change together so that both address the
  // same spot.
  int x = doc->vertical ? doc->clientExtent - doc->caretY - doc->charHeight : doc->caretX;
  GeomHook.setCaretPos(w, x, doc->vertical ? doc->caretX : doc->caretY);
  GeomHook.cursorUnderline(doc, 0);
  GeomHook.hideCaret(w);
}

// Caret size for the cursor's character (wide: a double-byte character).
static void caretSize(Document *doc, const RowInfo *row, int wide, int *w, int *h) {
  int cell = wide ? doc->cellWidth * 2 + doc->xDotSpace : doc->cellWidth;
  // A proportional character is measured on its own; at or past the row's end the cell width from
  // above stays.
  if (!doc->fixedCells && row->text && doc->cursorOffsetInRow < row->length) {
    int size = CharSizeAt(row->text, row->length, doc->cursorOffsetInRow);
    cell = TextPixelWidth(doc, row->text + doc->cursorOffsetInRow, size);
  }
  *w = 2;
  *h = doc->charHeight;
  // The order of the cases matters: dragging keeps the 2-pixel bar whatever the mode, and
  // overwrite wins over the half-height form. placeCaret lowers the caret by half a character
  // under the same conditions as the last case, so both must agree.
  if (dragging()) {
  } else if (doc->overwrite) {
    *w = cell;
  } else if (cursorTypeDos() && !doc->vertical) {
    *w = cell;
    *h = doc->charHeight / 2;
  }
  if (doc->vertical) std::swap(*w, *h);
}

// ---- MakeCursorVisible ---------------------------------------------------------------

int32_t HorizontalFollow(const Document *doc, int32_t column) {
  int32_t visible = (int32_t)doc->windowColumns - doc->lineNumberWidth;
  int32_t left = doc->leftColumn, fold = doc->foldWidth;
  while (left > 0 && fold + 10 < visible + left) left -= 8;
  // With 80 visible columns, leftColumn 0 and column 90, the view moves to 8 and then 16, where 16
  // + 76 is no longer below 90. The test against left + 10 stops a narrow window from scrolling
  // past the column, so the two loops cannot undo each other.
  if (!doc->noHorizontalFollow) {
    while (left > 0 && column < left + 2) left -= 8;
    while (left + visible - 4 < column && column >= left + 10) left += 8;
  }
  // When the whole fold width fits there is nothing to scroll to, unless a free cursor stands
  // beyond it.
  if (fold <= visible && column <= fold) left = 0;
  return left < 0 ? 0 : left;
}

// Steps 2-3: the cursor's offset and column from the wanted column or back.
static int32_t settleColumn(Document *doc, const RowInfo *row, bool *storeCaretX) {
  int32_t n = row->text ? row->length : 0, column;
  // -1 asks for the column to be taken from the present offset; otherwise the offset is derived
  // from the remembered column, as when moving between rows.
  if (doc->wantedColumn == -1) {
    column = doc->wantedColumn = doc->boxColumn = CursorColumn(doc, row);
    // boxColumn also counts the places past the row's end, while wantedColumn stops at the end of
    // the text.
    if (doc->cursorOffsetInRow > n) doc->boxColumn += doc->cursorOffsetInRow - n;
    column = doc->boxColumn;
    *storeCaretX = true;
  } else if (dragging() || !(doc->freeCursor || doc->boxFreeCursor)) {
    // In proportional fonts the goal is a pixel position, converted to a column anew for each row.
    if (!doc->fixedCells)
      doc->wantedColumn = GeomHook.xToColumn(doc, doc->rememberedCaretX);
    doc->cursorOffsetInRow = ColumnToOffset(doc, row);
    column = CursorColumn(doc, row);
  } else {
    // ColumnToOffset reads its goal from wantedColumn, so boxColumn is lent to it for one call and
    // the old value is put back.
    int32_t saved = doc->wantedColumn;
    doc->wantedColumn = doc->boxColumn;
    doc->cursorOffsetInRow = ColumnToOffset(doc, row);
    doc->wantedColumn = saved;
    column = CursorColumn(doc, row);
    if (doc->cursorOffsetInRow >= n && column < doc->boxColumn) {
      // A 10-byte row ending at column 10 with boxColumn 25 gives offset 25; with fold width 20
      // the limit makes it 19. The limit is ignored when it lies inside the text, so the cursor is
      // not pulled back into the row.
      int32_t off = n + doc->boxColumn - column, limit = doc->foldWidth - 1;
      doc->cursorOffsetInRow = off > limit && limit >= n ? limit : off;
      column += doc->cursorOffsetInRow - n;
    }
  }
  doc->cursorColumn = column;
  doc->cursorEndColumn = column;
  doc->cursorOffsetInLine =
      row->text ? OffsetToIndex(doc->cursorOffsetInRow, row) : doc->cursorOffsetInRow;
  return column;
}

// Step 6: the caret's pixel place; proportional fonts measure the text.
static void placeCaret(Document *doc, const RowInfo *row, bool storeCaretX) {
  int left = LineNumberAreaWidth(doc) + TextLeftOffset(doc);
  if (doc->fixedCells) {
    doc->caretX = (int16_t)(left + (doc->cursorColumn - doc->leftColumn) * cellPitch(doc));
  } else {
    int32_t n = row->text ? row->length : 0, off = doc->cursorOffsetInRow;
    int x = row->text ? TextPixelWidth(doc, row->text, off < n ? off : n) : 0;
    if (off > n) x += (off - n) * cellPitch(doc);
    // Stored only when the column was taken from the offset, so a run of vertical moves keeps
    // aiming at the same pixel place.
    if (storeCaretX) doc->rememberedCaretX = (int16_t)x;
    // Replaces the column from settleColumn by one counted in cell widths; the horizontal follow
    // has already used the settled one.
    if (doc->cellWidth) doc->cursorColumn = x / doc->cellWidth;
    doc->caretX = (int16_t)(left + x - doc->leftColumn * doc->cellWidth);
  }
  int y = TextTopOffset(doc) + (doc->cursorRow - doc->topRow) * rowHeight(doc);
  if (cursorTypeDos() && !dragging() && !doc->overwrite && !doc->vertical)
    y += doc->charHeight / 2;
  doc->caretY = (int16_t)y;
}

void MakeCursorVisible(Document *doc, const RowInfo *known) {
  // Places past the text's end need a fixed cell grid, so proportional fonts drop the free cursor
  // before the column is settled.
  if (!doc->fixedCells) doc->freeCursor = doc->boxFreeCursor = 0;
  RowInfo row;
  if (known) {
    row = *known;
  } else if (!GetRows(doc, doc->cursorRow, 1, &row, nullptr)) {
    // A zeroed row has null text and length 0, which the steps below treat as an empty row.
    std::memset(&row, 0, sizeof row);
  }
  bool storeCaretX = false;
  int32_t column = settleColumn(doc, &row, &storeCaretX);
  // The cursor fields are already updated here, but the view, caret and bars stay as they were.
  if (doc->fixedCells && column >= doc->foldWidth + 8) {
    TRACE("%ld %d %d ", (long)doc->cursorRow, (int)column, (int)doc->foldWidth);
    return;
  }
  if (doc->caretFrozen) return;

  int32_t left = HorizontalFollow(doc, column);
  if (left != doc->leftColumn) {
    // Must be stored before placeCaret, which subtracts leftColumn to get the caret's x.
    doc->leftColumn = (uint16_t)left;
    InvalidateDoc(doc);
  }
  placeCaret(doc, &row, storeCaretX);
  // Called even without focus, because it also refreshes cursorChar and charCode.
  int wide = CharUnderCursor(doc, &row);

  WindowRef w = doc->firstWindow;
  if (hasWindow(w) && GeomHook.hasFocus(w)) {
    GeomHook.hideCaret(w);
    int cw, ch;
    caretSize(doc, &row, wide, &cw, &ch);
    // The caret is created anew each time because its size depends on the character under it, and
    // it is positioned before being shown.
    GeomHook.createCaret(w, cw, ch);
    ShowDocCaret(doc);
    GeomHook.moveImeWindow(doc);
  }
  if (doc->bandHeight && GeomHook.paintBand) GeomHook.paintBand(doc);
  UpdateScrollPos(doc);
}

// ---- commands ----------------------------------------------------------------------

void Dummy(Document *) {}

void Dummy2(Document *) {
  GeomHook.beep();
}

// Returns the new state. The caret keeps its old shape until MakeCursorVisible next builds it.
int ModeInsert(Document *doc) {
  doc->overwrite = !doc->overwrite;
  return doc->overwrite;
}
