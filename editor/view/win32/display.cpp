// display (window side) -- draws a document window's client area row by row.
//
// Owns: the shared paint objects (memory DC A for the line-end strip, memory
// DC B for the tab strip, seven solid brushes), each document's mark strips
// (Document.lineEndStrip and .tabStrip, with the metrics they were drawn
// for), and the state of one paint (Pt).
// Invariants:
//   (1) all drawing goes through the View*/Strip* wrappers in row
//       coordinates (x along the row, y across the rows); in vertical
//       writing they mirror them into the window;
//   (2) between two runs PaintRow.colorsAtDefault is set exactly when the
//       window DC holds Text on TextBack;
//   (3) a strip is selected into its memory DC only during a paint, and the
//       DC's own bitmap is put back before the paint returns.
// What to draw is decided by editor/view/display.cpp; the status line and
// ruler belong to their module (named call sites below until it lands).
#include "editor/view/win32/display.h"

#include <cstring>
#include <utility>

#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/geom.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "editor/store/selection.h"
#include "editor/view/color.h"
#include "editor/view/font.h"
#include "editor/view/status.h"
#include "editor/view/win32/font.h"
#include "editor/view/win32/status.h"
#include "lib/modid.h"

MODULE_ID("display", 1);

enum {
  BRUSH_TEXT_BACK, BRUSH_TEXT, BRUSH_MODIFY, BRUSH_MODIFY2, BRUSH_MARK, BRUSH_TOOL_LIST_BACK,
  BRUSH_NUM_BACK, BRUSH_COUNT,
  TAB_STRIP_CELLS = 64,
};

static const int BrushColor[BRUSH_COUNT] = {
    COLOR_TEXT_BACK, COLOR_TEXT, COLOR_MODIFY, COLOR_MODIFY2, COLOR_MARK, COLOR_TOOL_LIST_BACK,
    COLOR_NUM_BACK,
};

// The shared paint objects.
static struct {
  HDC stripDC, tabDC;          // memory DCs A and B
  HBITMAP stripOld, tabOld;    // their own bitmaps, put back after a paint (3)
  HBRUSH brush[BRUSH_COUNT];
  uint32_t brushColor[BRUSH_COUNT];  // the colours the brushes were made in
  int made;
} Obj;

// The metrics each document's strips were drawn for: a change of font,
// spacing, colours or writing direction makes the paint draw them again.
struct StripKey {
  int cell, height, vertical, colorBitmap;
  uint32_t colors[8];
};
// The strips made for each slot, kept here as well: InitDocument clears the
// record's pointers when a slot is used again, and these still free them.
static struct {
  HBITMAP ends, tabs;
  StripKey key;
} Strips[DOC_SLOTS];

static bool InTable(const Document *doc) { return doc >= DocumentTable && doc < DocumentTable + DOC_SLOTS; }

// One paint.
static struct {
  HDC dc;                      // the window DC
  Document *doc;
  RowLayout l;
  int vertical, extent;        // vertical writing and the pane's client extent W
  int h, gap;                  // character height and line gap
  HDC mem;                     // FlashLess: the one-row text bitmap's DC, else null
  HBITMAP memBitmap, memOld;
  HGDIOBJ memFont;
  int memColor;                // the memory bitmap is colour
  int32_t scroll;              // horizontal scroll in columns
  int32_t foldX;
  SelectionEnds sel;
  int32_t anchorOffset, cursorOffset;
  int selecting;               // a selection or a shown match is drawn
} Pt;

static uint8_t RowText[ROW_CELLS_MAX + 2];
static CellAttribute RowCells[ROW_CELLS_MAX + 2];
static RowInfo Rows[PAINT_ROWS_MAX + 2];

static uint32_t Col(int index) { return Colors.color[index]; }

// ---- the wrappers (1) ----------------------------------------------------------------
static int StripVertical;  // the strip being built or read is stored turned

static HBITMAP ViewCreateBitmap(HDC dc, int w, int h, int colour) {
  if (StripVertical) std::swap(w, h);
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  return colour ? CreateCompatibleBitmap(dc, w, h) : CreateBitmap(w, h, 1, 1, nullptr);
}

static void StripBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy) {
  if (StripVertical) BitBlt(dst, y, x, h, w, src, sy, sx, SRCCOPY);
  else BitBlt(dst, x, y, w, h, src, sx, sy, SRCCOPY);
}
static void StripFill(HDC dc, int x, int y, int w, int h) {
  if (StripVertical) PatBlt(dc, y, x, h, w, PATCOPY);
  else PatBlt(dc, x, y, w, h, PATCOPY);
}
static void StripMoveTo(HDC dc, int x, int y) {
  if (StripVertical) MoveToEx(dc, y, x, nullptr);
  else MoveToEx(dc, x, y, nullptr);
}
static void StripLineTo(HDC dc, int x, int y) {
  if (StripVertical) LineTo(dc, y, x);
  else LineTo(dc, x, y);
}

static void ViewBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy) {
  if (Pt.vertical) BitBlt(dst, Pt.extent - h - y, x, h, w, src, sy, sx, SRCCOPY);
  else BitBlt(dst, x, y, w, h, src, sx, sy, SRCCOPY);
}
static void ViewFill(HDC dc, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  if (Pt.vertical) PatBlt(dc, Pt.extent - y - h, x, h, w, PATCOPY);
  else PatBlt(dc, x, y, w, h, PATCOPY);
}
static void ViewTextOut(HDC dc, int x, int y, const char *text, int n) {
  if (Pt.vertical) TextOutA(dc, Pt.extent - y, x, text, n);
  else TextOutA(dc, x, y, text, n);
}
// Text with every advance given; clipped to the cells unless TextOutNoR.
static void ViewExtTextOut(HDC dc, int x, int y, const char *text, int n, const INT *dx,
                           int advance) {
  RECT r = {x, y, x + n * advance, y + Pt.h};
  if (Pt.vertical) {
    r = RECT{Pt.extent - y - Pt.h, x, Pt.extent - y, x + n * advance};
    x = Pt.extent - y;
    y = r.top;
  }
  if (TextOutNoR) ExtTextOutA(dc, x, y, 0, nullptr, text, (UINT)n, dx);
  else ExtTextOutA(dc, x, y, ETO_CLIPPED, &r, text, (UINT)n, dx);
}
static void ViewExcludeAbove(HDC dc, int y, int right) {
  if (Pt.vertical) ExcludeClipRect(dc, Pt.extent - y, 0, Pt.extent, right);
  else ExcludeClipRect(dc, 0, 0, right, y);
}

// The paint rectangle in row coordinates.
static RECT RotatePaintRect(const RECT *r) {
  if (!Pt.vertical) return *r;
  return RECT{r->top, Pt.extent - r->right, r->bottom, Pt.extent - r->left};
}

// ---- paint objects -----------------------------------------------------------------------

int CreatePaintObjects(HDC dc) {
  DeletePaintObjects();
  Obj.stripDC = CreateCompatibleDC(dc);
  Obj.tabDC = CreateCompatibleDC(dc);
  for (int i = 0; i < BRUSH_COUNT; i++) {
    Obj.brushColor[i] = Col(BrushColor[i]);
    Obj.brush[i] = CreateSolidBrush(Obj.brushColor[i]);
  }
  Obj.made = Obj.stripDC && Obj.tabDC;
  for (int i = 0; i < BRUSH_COUNT; i++) Obj.made = Obj.made && Obj.brush[i];
  if (!Obj.made) TRACE0();
  return Obj.made;
}

void DeletePaintObjects() {
  if (Obj.stripDC) DeleteDC(Obj.stripDC);
  if (Obj.tabDC) DeleteDC(Obj.tabDC);
  for (HBRUSH b : Obj.brush)
    if (b) DeleteObject(b);
  Obj = {};
}

// The colour page changed a colour the brushes were made in.
static bool BrushesStale() {
  for (int i = 0; i < BRUSH_COUNT; i++)
    if (Obj.brushColor[i] != Col(BrushColor[i])) return true;
  return false;
}

HBRUSH SetResidentListColors(HDC dc) {
  if (!Obj.made) CreatePaintObjects(dc);
  SetTextColor(dc, Col(COLOR_TOOL_LIST));
  SetBkColor(dc, Col(COLOR_TOOL_LIST_BACK));
  return Obj.brush[BRUSH_TOOL_LIST_BACK];
}

// ---- mark strips -----------------------------------------------------------------------

static StripKey KeyOf(Document *doc) {
  RowLayout l;
  ComputeRowLayout(doc, &l);
  StripKey k = {};
  k.cell = l.cell;
  k.height = doc->charHeight;
  k.vertical = doc->vertical;
  k.colorBitmap = Colors.useColorBitmap;
  static const int used[8] = {COLOR_TEXT_BACK, COLOR_RETURN, COLOR_FOLD, COLOR_PRETURN,
                              COLOR_RETURN_LF, COLOR_NUM_LINE, COLOR_VERT_RULE, COLOR_TAB};
  for (int i = 0; i < 8; i++) k.colors[i] = Col(used[i]);
  return k;
}

static void Line(HDC dc, int x1, int y1, int x2, int y2) {
  StripMoveTo(dc, x1, y1);
  StripLineTo(dc, x2, y2);
}

// The downward arrow of a line end in a cell at (x, 0); along the row in
// vertical writing.
static void DrawReturnArrow(HDC dc, int x, int w, int h) {
  int top = SmallReturn ? h / 3 : h / 5;
  int bottom = h - h / 5;
  int mid = SmallReturn ? h * 2 / 3 : h / 2;
  int inset = SmallReturn ? w / 5 : 1;
  if (StripVertical) {  // turned: the arrow runs along the row
    int m = h / 2;
    Line(dc, x + 1, m, x + w - 1, m);
    Line(dc, x + w - 2, m, x + w / 2, m - w / 2);
    Line(dc, x + w - 2, m, x + w / 2, m + w / 2);
    return;
  }
  int sx = (w / 2) & ~1;
  Line(dc, x + sx, top, x + sx, bottom);
  Line(dc, x + sx, bottom - 1, x + inset, mid);
  Line(dc, x + sx, bottom - 1, x + 2 * sx - inset, mid);
}

// One mark of the line-end strip in cell `cell`, row `row` (0 normal, 1
// inverted), drawn with the current pen.
static void DrawStripMark(HDC dc, int cell, int cw, int h, int w) {
  int x = cell * cw, m = h / 2;
  switch (cell) {
    case STRIP_RETURN:
    case STRIP_RETURN_LF: DrawReturnArrow(dc, x, w, h); break;
    case STRIP_FOLD:
      StripMoveTo(dc, x + w / 2 + 1, m - w / 2);
      StripLineTo(dc, x + 1, m);
      StripLineTo(dc, x + w / 2 + 2, m + w / 2 + 1);
      break;
    case STRIP_PRETURN:
      Line(dc, x + w - 1, m, x + 1, m);
      Line(dc, x + 1, m, x + w / 2 + 1, m + w / 2);
      Line(dc, x + 1, m, x + w / 2 + 1, m - w / 2);
      break;
    case STRIP_NUM_LINE: Line(dc, x + w / 2, 0, x + w / 2, h); break;
    case STRIP_VERT_RULE:
      for (int y = h - 2; y >= 1; y -= 2) Line(dc, x, y, x, y + 1);
      Line(dc, x + 2, h - 2, x + 2, h - 1);
      break;
    default: break;
  }
}

static const int StripMarkColor[STRIP_CELLS] = {COLOR_RETURN, COLOR_FOLD, COLOR_PRETURN,
                                                COLOR_RETURN_LF, COLOR_NUM_LINE, COLOR_VERT_RULE};

static void FillWith(HDC dc, uint32_t color, int x, int y, int w, int h) {
  HBRUSH b = CreateSolidBrush(color);
  HGDIOBJ old = SelectObject(dc, b);
  StripFill(dc, x, y, w, h);
  SelectObject(dc, old);
  DeleteObject(b);
}

static void PenMark(HDC dc, uint32_t color, int cell, int cw, int h, int w, int y) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  if (y) SetViewportOrgEx(dc, StripVertical ? y : 0, StripVertical ? 0 : y, nullptr);
  DrawStripMark(dc, cell, cw, h, w);
  if (y) SetViewportOrgEx(dc, 0, 0, nullptr);
  SelectObject(dc, old);
  DeleteObject(pen);
}

static HBITMAP BuildLineEndStrip(Document *doc, HDC dc, HDC mem, int cw, int h) {
  HBITMAP bmp = ViewCreateBitmap(dc, STRIP_CELLS * cw, 2 * h, 1);
  if (!bmp) return nullptr;
  HGDIOBJ old = SelectObject(mem, bmp);
  int w = doc->cellWidth;
  uint32_t back = Col(COLOR_TEXT_BACK);
  for (int c = 0; c < STRIP_CELLS; c++) {
    uint32_t mark = Col(StripMarkColor[c]);
    bool rule = c == STRIP_VERT_RULE;  // TextBack under the dots in both rows
    FillWith(mem, back, c * cw, 0, cw, h);
    FillWith(mem, rule ? back : mark, c * cw, h, cw, h);
    PenMark(mem, mark, c, cw, h, w, 0);
    PenMark(mem, rule ? mark : back, c, cw, h, w, h);
  }
  SelectObject(mem, old);
  return bmp;
}

// Rows 0/1 tab stop 8, rows 2/3 tab stop 4; arrows in the first cell of each
// stop, dashes in the others.
static HBITMAP BuildTabStrip(Document *doc, HDC dc, HDC mem, int cw, int h) {
  int colour = Colors.useColorBitmap;
  HBITMAP bmp = ViewCreateBitmap(dc, TAB_STRIP_CELLS * cw, 4 * h, colour);
  if (!bmp) return nullptr;
  HGDIOBJ old = SelectObject(mem, bmp);
  uint32_t mark = colour ? Col(COLOR_TAB) : RGB(0, 0, 0);
  uint32_t back = colour ? Col(COLOR_TEXT_BACK) : RGB(255, 255, 255);
  int w = doc->cellWidth, m = h / 2;
  for (int row = 0; row < 4; row++) {
    bool inv = row & 1;
    int y = row * h;
    FillWith(mem, inv ? mark : back, 0, y, 8 * cw, h);
    HPEN pen = CreatePen(PS_SOLID, 1, inv ? back : mark);
    HGDIOBJ op = SelectObject(mem, pen);
    int stop = row < 2 ? 8 : 4;
    for (int c = 0; c < stop; c++) {
      int x = c * cw;
      if (c == 0) {
        Line(mem, x + 1, y + m, x + w - 1, y + m);
        Line(mem, x + w - 2, y + m, x + w - 2 - w / 2, y + m - w / 2);
        Line(mem, x + w - 2, y + m, x + w - 2 - w / 2, y + m + w / 2);
      } else {
        Line(mem, x + cw / 2 - 1, y + m, x + cw / 2 + 1, y + m);
      }
    }
    SelectObject(mem, op);
    DeleteObject(pen);
    if (stop == 4) StripBlt(mem, 4 * cw, y, 4 * cw, h, mem, 0, y);
    for (int x = 8 * cw; x < TAB_STRIP_CELLS * cw; x += 8 * cw) StripBlt(mem, x, y, 8 * cw, h, mem, 0, y);
  }
  SelectObject(mem, old);
  return bmp;
}

int BuildMarkStrips(Document *doc, HDC dc) {
  DeleteMarkStrips(doc);
  if (!doc->charHeight || !doc->cellWidth) return 0;
  StripKey key = KeyOf(doc);
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) {
    TRACE0();
    return 0;
  }
  StripVertical = doc->vertical;
  HBITMAP ends = BuildLineEndStrip(doc, dc, mem, key.cell, doc->charHeight);
  HBITMAP tabs = BuildTabStrip(doc, dc, mem, key.cell, doc->charHeight);
  StripVertical = 0;
  DeleteDC(mem);
  doc->lineEndStrip = ends;
  doc->tabStrip = tabs;
  if (InTable(doc)) {
    int slot = DocSlot(doc);
    Strips[slot].ends = ends;
    Strips[slot].tabs = tabs;
    Strips[slot].key = key;
  }
  if (!ends || !tabs) {
    TRACE("%d %d", key.cell, key.height);
    DeleteMarkStrips(doc);
    return 0;
  }
  return 1;
}

static void DeleteBitmap(void *b) {
  if (b) DeleteObject((HBITMAP)b);
}

void DeleteMarkStrips(Document *doc) {
  if (InTable(doc)) {
    int slot = DocSlot(doc);
    if (doc->lineEndStrip != Strips[slot].ends) DeleteBitmap(Strips[slot].ends);
    if (doc->tabStrip != Strips[slot].tabs) DeleteBitmap(Strips[slot].tabs);
    Strips[slot] = {};
  }
  DeleteBitmap(doc->lineEndStrip);
  DeleteBitmap(doc->tabStrip);
  doc->lineEndStrip = doc->tabStrip = nullptr;
}

static bool StripsCurrent(Document *doc) {
  if (!doc->lineEndStrip || !doc->tabStrip || !InTable(doc)) return false;
  int slot = DocSlot(doc);
  StripKey k = KeyOf(doc);
  return doc->lineEndStrip == Strips[slot].ends && doc->tabStrip == Strips[slot].tabs &&
         std::memcmp(&k, &Strips[slot].key, sizeof k) == 0;
}

// ---- colours and fills ---------------------------------------------------------------------

static void SetColors(uint32_t fore, uint32_t back) {
  SetTextColor(Pt.dc, fore);
  SetBkColor(Pt.dc, back);
}
static void DefaultColors() {
  SetColors(Col(COLOR_TEXT), Col(COLOR_TEXT_BACK));
  PaintRow.colorsAtDefault = 1;  // (2)
}
static void UseBrush(int b) { SelectObject(Pt.dc, Obj.brush[b]); }

static void FillLineGap(int x, int y, int w) {
  if (Pt.gap) ViewFill(Pt.dc, x, y + Pt.h, w, Pt.gap);
}
static void FillRowBand(int x, int y, int w) { ViewFill(Pt.dc, x, y, w, Pt.l.pitch); }

// ---- row pieces --------------------------------------------------------------------------

// Draws text at (x, y) in the DC's colours; returns the width.
static int DrawTextRun(int x, int y, const uint8_t *text, int n, int fillGap, int digits,
                       int bold) {
  if (n <= 0) return 0;
  if (n > ROW_CELLS_MAX) n = ROW_CELLS_MAX;
  Document *doc = Pt.doc;
  HDC dc = Pt.mem ? Pt.mem : Pt.dc;
  int tx = Pt.mem ? 0 : x, ty = Pt.mem ? 0 : y;
  if (Pt.mem && Pt.memColor) {
    SetTextColor(Pt.mem, GetTextColor(Pt.dc));
    SetBkColor(Pt.mem, GetBkColor(Pt.dc));
  }
  int advance = digits && !doc->fixedCells ? doc->digitWidth : doc->cellWidth + doc->xDotSpace;
  bool spaced = (doc->fixedCells && doc->xDotSpace && !digits) || (digits && !doc->fixedCells);
  int width;
  if (spaced) {
    width = n * advance;
  } else if (doc->fixedCells) {
    width = n * doc->cellWidth;
  } else {
    SIZE s = {0, 0};
    GetTextExtentPoint32A(dc, (const char *)text, n, &s);
    width = s.cx;  // the bold overprint's extra pixel stays inside the advance
  }
  // The cells are filled first and the text drawn over them: a face lower
  // than the row's character height (or a turned face, which fills nothing)
  // would leave the rest of the cells as they were.
  if (Pt.mem) {
    HBRUSH b = CreateSolidBrush(Pt.memColor ? GetBkColor(dc) : RGB(255, 255, 255));
    RECT cellRect = {0, 0, width + 1, Pt.h};
    FillRect(dc, &cellRect, b);
    DeleteObject(b);
  } else {
    HBRUSH b = CreateSolidBrush(GetBkColor(dc));
    HGDIOBJ old = SelectObject(dc, b);
    ViewFill(dc, x, y, width, Pt.h);
    SelectObject(dc, old);
    DeleteObject(b);
  }
  static INT dx[ROW_CELLS_MAX + 1];
  if (spaced)
    for (int i = 0; i < n; i++) dx[i] = advance;
  for (int pass = 0; pass < (bold ? 2 : 1); pass++) {
    int px = tx + pass;
    SetBkMode(dc, TRANSPARENT);
    if (spaced && Pt.mem) ExtTextOutA(dc, px, ty, 0, nullptr, (const char *)text, (UINT)n, dx);
    else if (spaced) ViewExtTextOut(dc, px, ty, (const char *)text, n, dx, advance);
    else if (Pt.mem) TextOutA(dc, px, ty, (const char *)text, n);
    else ViewTextOut(dc, px, ty, (const char *)text, n);
    SetBkMode(dc, OPAQUE);
  }
  if (Pt.mem) ViewBlt(Pt.dc, x, y, width, Pt.h, Pt.mem, 0, 0);
  if (fillGap) FillLineGap(x, y, width);
  return width;
}

// The width of a tab group at x.
static int TabPixels(int x, const TabGroup *g) {
  if (Pt.doc->fixedCells) return g->cells * Pt.l.cell;
  int stop = (Pt.doc->tabWidth ? Pt.doc->tabWidth : 8) * Pt.l.cell;
  int from = x - Pt.l.x0;
  if (from < 0) from = 0;
  return (from / stop + 1) * stop - from;
}

static int DrawTabs(int x, int y, const TabGroup *g, int inverted) {
  int w = TabPixels(x, g);
  int most = TAB_STRIP_CELLS * Pt.l.cell;
  if (w > most) w = most;
  SetColors(Col(COLOR_TAB), Col(COLOR_TEXT_BACK));  // a monochrome strip takes these
  PaintRow.colorsAtDefault = 0;
  ViewBlt(Pt.dc, x, y, w, Pt.h, Obj.tabDC, 0, (g->stripRow + inverted) * Pt.h);
  return w;
}

// Sets the colours of a class (swapped when inverted); returns the bold flag.
static int RunColors(int cls, int inverted) {
  int fore, back, boldable;
  if (!ClassColors(cls, &fore, &back, &boldable)) TRACE("%x", (unsigned)cls);
  bool plain = fore == COLOR_TEXT && back == COLOR_TEXT_BACK;
  if (plain && !inverted) {
    if (!PaintRow.colorsAtDefault) DefaultColors();
  } else {
    if (inverted) SetColors(Col(back), Col(fore));
    else SetColors(Col(fore), Col(back));
    PaintRow.colorsAtDefault = 0;
  }
  return boldable && Colors.bold[fore];
}

static int DrawClassRuns(int x, int y, const uint8_t *text, const CellAttribute *cells, int n,
                         int inverted) {
  if (n < 0 || (Pt.doc->fixedCells && n > ROW_FIXED_DRAW_MAX)) {
    TRACE("len=%d [%.20s]", n, (const char *)text);
    return x;
  }
  for (int i = 0; i < n;) {
    CellAttribute a = cells[i];
    if (a == 0) {
      TRACE("%ld %d %d %d ", (long)Pt.doc->cursorRow, i, n, (int)a);
      break;
    }
    if (IsTabCell(a)) {
      TabGroup g;
      TabGroupAt(Pt.doc, cells, i, n, &g);
      x += DrawTabs(x, y, &g, inverted);
      i += g.cells;
      continue;
    }
    int end = ClassRunEnd(cells, i, n);
    int bold = RunColors(a & CELL_CLASS, inverted);
    x += DrawTextRun(x, y, text + i, end - i, 0, 0, bold);
    i = end;
  }
  if (inverted) DefaultColors();
  return x;
}

// A piece of the row in one state, with the line gap under it.
static int DrawPiece(int x, int y, const uint8_t *text, const CellAttribute *cells, int n,
                     int inverted) {
  if (n <= 0) return x;
  int nx = DrawClassRuns(x, y, text, cells, n, inverted);
  UseBrush(inverted ? BRUSH_TEXT : BRUSH_TEXT_BACK);
  FillLineGap(x, y, nx - x);
  UseBrush(BRUSH_TEXT_BACK);
  return nx;
}

// The row with its selected part inverted; *selRow gets the character height
// when the line end lies inside the selection.
static int DrawSelectedRow(int x, int y, const RowInfo *ri, const uint8_t *text,
                           const CellAttribute *cells, int n, int32_t row, int32_t skipped,
                           int *selRow) {
  SelectionEnds e = Pt.sel;
  Document *doc = Pt.doc;
  bool box = e.state == SEL_BOX || e.state == SEL_BOX_EXTEND;
  if (!box) {
    if (row == e.anchorRow) e.anchorCell = RowCellOfOffset(doc, ri->text, ri->length, Pt.anchorOffset);
    if (row == e.cursorRow) e.cursorCell = RowCellOfOffset(doc, ri->text, ri->length, Pt.cursorOffset);
  } else if (e.anchorCell < 0 || e.cursorCell < 0) {
    TRACE("%d %d %d", (int)e.anchorCell, (int)e.cursorCell, n);
    *selRow = 0;
    return x;
  }
  e.anchorCell -= skipped;
  e.cursorCell -= skipped;
  RowSelection s;
  RowSelectionSpan(&e, row, ri->rowInLine, cells, n, &s);
  *selRow = !s.none && s.throughEnd ? Pt.h : 0;
  if (s.none) return DrawPiece(x, y, text, cells, n, 0);
  x = DrawPiece(x, y, text, cells, s.start, 0);
  x = DrawPiece(x, y, text + s.start, cells + s.start, s.end - s.start, 1);
  return DrawPiece(x, y, text + s.end, cells + s.end, n - s.end, 0);
}

static int DrawLineEndMark(int x, int y, int selRow, int endKind) {
  int cell = LineEndMarkCell(Pt.doc, endKind);
  if (cell == MARK_BAD_KIND) TRACE("%d", endKind);
  if (cell < 0) return 0;
  ViewBlt(Pt.dc, x, y, Pt.l.cell, Pt.h, Obj.stripDC, cell * Pt.l.cell, selRow);
  UseBrush(selRow ? BRUSH_TEXT : BRUSH_TEXT_BACK);
  FillLineGap(x, y, Pt.l.cell);
  UseBrush(BRUSH_TEXT_BACK);
  return Pt.l.cell;
}

// The NumLine cell at x, carried on through the line gap.
static void DrawRuleCell(int x, int y, int cell) {
  ViewBlt(Pt.dc, x, y, Pt.l.cell, Pt.h, Obj.stripDC, cell * Pt.l.cell, 0);
  for (int g = 0; g < Pt.gap; g += Pt.h) {
    int part = Pt.gap - g < Pt.h ? Pt.gap - g : Pt.h;
    ViewBlt(Pt.dc, x, y + Pt.h + g, Pt.l.cell, part, Obj.stripDC, cell * Pt.l.cell, 0);
  }
}

static void DrawNumberSeparator(int y) {
  DrawRuleCell(Pt.l.x0 - Pt.l.cell, y, STRIP_NUM_LINE);
}

static void FillRowRest(int x, int y, int selRow, int right) {
  Document *doc = Pt.doc;
  bool inverted = (doc->selectionState == SEL_LINE || doc->selectionState == SEL_LINE_EXTEND) &&
                  selRow && Pt.selecting;
  int foldX = Pt.foldX;
  bool rule = !inverted && doc->showWidthRule && x <= foldX && foldX < right;
  UseBrush(inverted ? BRUSH_TEXT : BRUSH_TEXT_BACK);
  if (rule) {
    FillRowBand(foldX + Pt.l.cell, y, right - foldX - Pt.l.cell);
    DrawRuleCell(foldX, y, STRIP_NUM_LINE);
    FillRowBand(x, y, foldX - x);
  } else {
    FillRowBand(x, y, right - x);
  }
  UseBrush(BRUSH_TEXT_BACK);
  if (inverted || !doc->vertRules || !Pt.l.cell) return;
  int32_t first = (x - Pt.l.x0 + Pt.l.cell - 1) / Pt.l.cell + Pt.scroll;
  int step = doc->vertColumns >= 2 ? doc->vertColumns : 2;
  for (int32_t c = NextVertRuleColumn(doc, first); c <= doc->foldWidth; c += step) {
    int px = Pt.l.x0 + (c - Pt.scroll) * Pt.l.cell;
    if (px >= right) break;
    if (px < x || (c == doc->foldWidth && doc->showWidthRule)) continue;
    ViewBlt(Pt.dc, px, y, Pt.l.cell, Pt.h, Obj.stripDC, STRIP_VERT_RULE * Pt.l.cell, 0);
  }
}

// The mark column (and the gap right of it); returns the next row's y.
static int DrawMarkColumn(int y, unsigned flags) {
  Document *doc = Pt.doc;
  int color = MarkColumnColor(doc, flags);
  int margin = doc->lineNumberWidth ? Pt.l.margin : Pt.l.textLeft;
  if (color >= 0) {
    UseBrush(color == COLOR_MARK ? BRUSH_MARK : color == COLOR_MODIFY ? BRUSH_MODIFY : BRUSH_MODIFY2);
    ViewFill(Pt.dc, 0, y, Pt.l.margin, Pt.h);
    UseBrush(BRUSH_TEXT_BACK);
    if (!doc->lineNumberWidth) ViewFill(Pt.dc, Pt.l.margin, y, Pt.l.gap, Pt.h);
  } else {
    UseBrush(BRUSH_TEXT_BACK);
    ViewFill(Pt.dc, 0, y, margin, Pt.h);
  }
  FillLineGap(0, y, margin);
  return y + Pt.h + Pt.gap;
}

// ---- steps owned by the status line's module -----------------------------------------
static void DrawBand(Document *doc) {
  char text[STATUS_LINE_MAX];
  if (!FormatStatusText(doc, text, sizeof text)) text[0] = 0;
  DrawStatusAndRuler(Pt.dc, doc, text, 1);
}

// ---- one row ---------------------------------------------------------------------------

// Proportional fonts: whole characters are skipped until the scroll's width
// is reached; returns the cells skipped, *over the overshoot in pixels.
static int SkipProportional(const uint8_t *text, const CellAttribute *cells, int n, int *over) {
  Document *doc = Pt.doc;
  int want = Pt.scroll * Pt.l.cell, done = 0, i = 0;
  MeasureDCSelect(doc);
  while (i < n && done < want) {
    int step = 1, w;
    if (text[i] == ' ' && i + 1 < n && cells[i + 1] == (CELL_TEXT | CELL_SECOND)) {
      while (i + step < n && cells[i + step] == (CELL_TEXT | CELL_SECOND) && text[i + step] == ' ')
        step++;  // a tab's blanks
      w = step * Pt.l.cell;
    } else {
      if (i + 1 < n && (cells[i + 1] & CELL_SECOND)) step = 2;
      w = TextWidth(doc, text + i, step);
    }
    done += w;
    i += step;
  }
  if (done < want) TRACE("%d %d %d", done, want, n);
  *over = done > want ? done - want : 0;
  return i;
}

// Draws the row's text and line end from x0; returns the x after it.
static int DrawRow(int y, const RowInfo *ri, int32_t displayRow, int right, int *selRowOut) {
  Document *doc = Pt.doc;
  int x = Pt.l.x0;
  int look = ri->length;
  if (doc->colorKeywords && ri->endKind == 3) {
    const uint8_t *end = RecText(ri->record) + RecLength(ri->record);
    int left = (int)(end - ri->text);
    look = left < ri->length + ROW_LOOK_AHEAD ? left : ri->length + ROW_LOOK_AHEAD;
  }
  int n = ClassifyRow(doc, ri->text, ri->length, look, RowText, RowCells, ri->rowInLine == 0,
                      RecFlags(ri->record));
  RowCells[n] = CELL_END;
  bool last = (uint32_t)displayRow + 1 == doc->totalRows;
  bool hidden = false;
  int32_t skipped = 0;
  if (Pt.scroll > 0) {
    if (doc->fixedCells) {
      int left = ShiftRowCells(RowText, RowCells, n, Pt.scroll);
      if (left < 0) {
        hidden = true;
        n = 0;
      } else {
        n = left;
      }
      skipped = Pt.scroll;
    } else {
      int over = 0;
      skipped = SkipProportional(RowText, RowCells, n, &over);
      std::memmove(RowText, RowText + skipped, (size_t)(n - skipped) + 1);
      std::memmove(RowCells, RowCells + skipped, (size_t)(n - skipped) + 1);
      n -= skipped;
      BlankLeadingHalf(RowText, RowCells, n);
      UseBrush(BRUSH_TEXT_BACK);
      FillRowBand(x, y, over);
      x += over;
    }
  }
  int selRow = 0;
  if (doc->fixedCells && n > ROW_FIXED_DRAW_MAX) {
    TRACE("%d ", n);
  } else if (Pt.selecting) {
    x = DrawSelectedRow(x, y, ri, RowText, RowCells, n, displayRow, skipped, &selRow);
  } else {
    x = DrawPiece(x, y, RowText, RowCells, n, 0);
  }
  if (last || hidden) {
    if (last && doc->showEofMark) {
      DefaultColors();
      const char *eof = doc->vertical ? "[終]" : "[EOF]";
      x += DrawTextRun(x, y, (const uint8_t *)eof, (int)std::strlen(eof), 1, 0, 0);
    }
  } else {
    x += DrawLineEndMark(x, y, selRow, ri->endKind);
  }
  if (!PaintRow.colorsAtDefault) DefaultColors();
  *selRowOut = selRow;
  (void)right;
  return x;
}

// ---- the paint ------------------------------------------------------------------------

static void BeginTextBitmap(int width) {
  Pt.mem = nullptr;
  // Vertical faces are drawn straight into the window: where a turned face
  // puts its glyphs relative to a one-row bitmap depends on the face.
  if (!FlashLess || Pt.vertical) return;
  HDC mem = CreateCompatibleDC(Pt.dc);
  if (!mem) return;
  Pt.memColor = Colors.useColorBitmap;
  Pt.memBitmap = ViewCreateBitmap(Pt.dc, width, Pt.h, Pt.memColor);
  if (!Pt.memBitmap) {
    DeleteDC(mem);
    return;
  }
  Pt.memOld = (HBITMAP)SelectObject(mem, Pt.memBitmap);
  Pt.memFont = SelectObject(mem, Pt.doc->font ? (HGDIOBJ)Pt.doc->font : GetStockObject(SYSTEM_FIXED_FONT));
  SetTextAlign(mem, TA_TOP);
  if (!Pt.memColor) {  // black on white: the window DC's colours come in with the copy
    SetTextColor(mem, RGB(0, 0, 0));
    SetBkColor(mem, RGB(255, 255, 255));
  }
  Pt.mem = mem;
}

static void EndTextBitmap() {
  if (!Pt.mem) return;
  SelectObject(Pt.mem, Pt.memFont);
  SelectObject(Pt.mem, Pt.memOld);
  DeleteDC(Pt.mem);
  DeleteObject(Pt.memBitmap);
  Pt.mem = nullptr;
  Pt.memBitmap = nullptr;
}

// The ends of a selection or shown match, as far as they are known before
// the rows: rows, and the columns of a box.
static void TakeSelection(Document *doc) {
  Pt.selecting = doc->selectionState != SEL_NONE || doc->matchShown;
  Pt.sel.state = doc->selectionState != SEL_NONE ? doc->selectionState : (int)SEL_STREAM;
  Pt.sel.anchorRow = doc->anchorRow;
  Pt.sel.cursorRow = doc->cursorRow;
  Pt.anchorOffset = doc->anchorOffset;
  Pt.cursorOffset = doc->cursorOffsetInRow;
  Pt.sel.anchorCell = doc->anchorColumn;
  Pt.sel.cursorCell = doc->cursorColumn;
  if (Pt.selecting && (Pt.sel.state == SEL_BOX || Pt.sel.state == SEL_BOX_EXTEND)) {
    RowInfo ri;
    if (GetRows(doc, doc->cursorRow, 1, &ri, nullptr) && ri.text)
      Pt.sel.cursorCell = ColumnOfOffset(doc, &ri, doc->cursorOffsetInRow);
  }
}

// Paints the document's rows inside `paint` into dc; the window's part
// (making the document current, the caret) is PaintDocumentWindow's.
// A document whose font has not been measured yet is drawn in the system
// fixed font's cells.
static void EnsureMetrics(Document *doc, HDC dc) {
  if (doc->cellWidth && doc->charHeight) return;
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRICA tm;
  if (GetTextMetricsA(dc, &tm)) {
    doc->cellWidth = (uint8_t)tm.tmAveCharWidth;
    doc->charHeight = (uint8_t)tm.tmHeight;
    doc->rowHeight = (uint8_t)(tm.tmHeight + doc->lineSpacingPixels);
  }
  SelectObject(dc, old);
}

static void PaintDocument(Document *doc, HDC dc, const RECT *paint) {
  if ((!Obj.made || BrushesStale()) && !CreatePaintObjects(dc)) return;
  EnsureMetrics(doc, dc);
  if (!StripsCurrent(doc) && !BuildMarkStrips(doc, dc)) return;
  Pt.dc = dc;
  Pt.doc = doc;
  RowPaintReset();
  ComputeRowLayout(doc, &Pt.l);
  Pt.vertical = doc->vertical;
  Pt.extent = doc->clientExtent;
  Pt.h = doc->charHeight;
  Pt.gap = doc->lineSpacingPixels;
  Pt.scroll = doc->leftColumn;
  Pt.foldX = (doc->foldWidth - Pt.scroll) * Pt.l.cell + Pt.l.x0;
  TakeSelection(doc);
  Obj.stripOld = (HBITMAP)SelectObject(Obj.stripDC, (HBITMAP)doc->lineEndStrip);
  Obj.tabOld = (HBITMAP)SelectObject(Obj.tabDC, (HBITMAP)doc->tabStrip);
  doc->noImmediateRepaint = 0;
  HGDIOBJ oldFont = SelectObject(dc, doc->font ? (HGDIOBJ)doc->font : GetStockObject(SYSTEM_FIXED_FONT));
  HGDIOBJ oldBrush = SelectObject(dc, Obj.brush[BRUSH_TEXT_BACK]);
  int savedDC = SaveDC(dc);
  SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);  // text at the points given
  SetBkMode(dc, OPAQUE);
  RECT r = RotatePaintRect(paint);
  BeginTextBitmap(r.right);

  int first = 0;
  DefaultColors();
  if (r.top < Pt.l.top) {
    if (!doc->caretFrozen) DrawBand(doc);
  } else {
    first = (r.top - Pt.l.top) / Pt.l.pitch;
  }
  UseBrush(BRUSH_TEXT_BACK);
  if (Pt.gap && doc->bandHeight + Pt.gap >= r.top)
    ViewFill(dc, r.left, doc->bandHeight, r.right - r.left, Pt.gap);
  int y = Pt.l.top + first * Pt.l.pitch;
  int n = r.bottom - 1 < Pt.l.top ? 0 : (r.bottom - 1 - Pt.l.top) / Pt.l.pitch + 1;
  if (doc->colorKeywords && n > first && doc->topRow + first > 0) {
    ViewExcludeAbove(dc, y, r.right);  // the row above is drawn only for its keyword carry
    first--;
    y -= Pt.l.pitch;
  }
  int count = n - first;
  if (count > PAINT_ROWS_MAX + 1) count = PAINT_ROWS_MAX + 1;  // Rows holds count + 1
  bool fetched = false;
  if (count > 0) {
    int32_t from = doc->topRow + first;
    EnsureRowsLoaded(doc, from + count);  // lazily read files: the rows shown, as far as they go
    fetched = EnsureRowsLoaded(doc, from) && GetRows(doc, from, count + 1, Rows, nullptr);
  }
  for (int i = 0; i < count; i++) {
    const RowInfo *ri = fetched ? &Rows[i] : nullptr;
    int32_t displayRow = doc->topRow + first + i;
    unsigned flags = 0;
    int x, selRow = 0;
    if (!ri || !ri->text) {
      x = Pt.l.textLeft;
      if (doc->showBelowEof) x += DrawTextRun(x, y, (const uint8_t *)"~", 1, 1, 0, 0);
    } else {
      flags = RecFlags(ri->record);
      if (doc->lineNumberWidth) {
        char num[LINE_NUMBER_CHARS + 1];
        LineNumberText(doc, displayRow, ri->line, ri->rowInLine, num);
        SetColors(Col(COLOR_NUM), Col(COLOR_NUM_BACK));
        UseBrush(BRUSH_NUM_BACK);
        DrawTextRun(Pt.l.textLeft, y, (const uint8_t *)num, LINE_NUMBER_CHARS, 1, 1, 0);
        DrawNumberSeparator(y);
        DefaultColors();
        UseBrush(BRUSH_TEXT_BACK);
      }
      x = DrawRow(y, ri, displayRow, r.right, &selRow);
    }
    UseBrush(BRUSH_TEXT_BACK);
    if (x < r.right) FillRowRest(x, y, selRow, r.right);
    y = DrawMarkColumn(y, flags);
  }

  EndTextBitmap();
  RestoreDC(dc, savedDC);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldFont);
  SelectObject(Obj.stripDC, Obj.stripOld);  // (3)
  SelectObject(Obj.tabDC, Obj.tabOld);
  Pt.dc = nullptr;
  Pt.doc = nullptr;
}

void PaintDocumentWindow(HWND window, HDC dc, const RECT *paint) {
  DispatchInput((WindowRef)window, 0, INPUT_MAKE_CURRENT);
  Document *doc = CurrentDocument;
  if (!doc || !doc->blocks) return;
  int last = doc->topRow + doc->partialWindowRows + 1;
  if (UpdateCommentState(doc, doc->topRow, last)) return;  // the window is painted anew
  // The inverted underline goes before the rows are drawn over it and comes
  // back afterwards in the window with the focus.
  GeomHook.cursorUnderline(doc, 0);
  PaintDocument(doc, dc, paint);
  if (GetFocus() == window) GeomHook.cursorUnderline(doc, 1);
}

void PaintDocumentForTest(Document *doc, HDC dc, const RECT *paint) { PaintDocument(doc, dc, paint); }
