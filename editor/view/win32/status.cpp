// status (window side) -- the top band: the status line, the ruler's scale
// and digits, and its cursor marker (an inverted cell).
//
// Invariants:
//  1. doc->rulerCursorColumn is the column whose marker cell is inverted on
//     the screen, or -1 when none is: a full draw sets it anew, a partial
//     draw inverts the old cell back before it inverts the new one.
//  2. Only fixed cells get a marker (a proportional font's columns have no
//     one width).
//  3. The band is laid out as its height counts it: the status line (one
//     character height), the ruler (one character height and a line), one
//     line at the bottom.
#include "editor/view/win32/status.h"

#include "editor/commands/mode.h"
#include "editor/store/document.h"
#include "editor/store/geom.h"
#include "editor/view/color.h"
#include "editor/view/display.h"
#include "editor/view/status.h"
#include "editor/view/win32/view.h"
#include "lib/modid.h"

#include <cstring>

MODULE_ID("status", 1);

namespace {

struct Band {
  HDC dc;
  Document *doc;
  RowLayout l;
  int h;         // character height
  int right;     // client width
  int rulerTop;  // y of the ruler row
};

COLORREF Col(int index) { return (COLORREF)Colors.color[index]; }

void Fill(HDC dc, int x, int y, int w, int h, COLORREF c) {
  if (w <= 0 || h <= 0) return;
  RECT r = {x, y, x + w, y + h};
  SetBkColor(dc, c);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
}

void HLine(HDC dc, int y, int x0, int x1, COLORREF c) { Fill(dc, x0, y, x1 - x0, 1, c); }

int ColumnX(const Band &b, int32_t column) { return b.l.x0 + (column - b.doc->leftColumn) * b.l.cell; }

void InvertRulerCell(const Band &b, int32_t column) {
  int x = ColumnX(b, column);
  PatBlt(b.dc, x, b.rulerTop + 1, b.l.cell, b.h - 1, DSTINVERT);
}

void DrawRulerScale(const Band &b) {
  Document *doc = b.doc;
  int scale = RuleScale > 0 ? RuleScale : 5;
  int cell = b.l.cell > 0 ? b.l.cell : 1;
  HPEN pen = CreatePen(PS_SOLID, 1, Col(COLOR_STATUS));
  HGDIOBJ oldPen = SelectObject(b.dc, pen);
  int bottom = b.rulerTop + b.h;  // the ruler's last pixel row
  int32_t first = doc->leftColumn - (b.l.x0 / cell) - 1;
  if (first < 0) first = 0;
  first -= first % scale;
  for (int32_t c = first;; c += scale) {
    int x = ColumnX(b, c) - cell / 2;
    if (x >= b.right) break;
    if (x < 0) continue;
    int from = c == 0 && doc->leftColumn == 0 ? b.h / 3 : b.h * 2 / 3;
    MoveToEx(b.dc, x, b.rulerTop + from, nullptr);
    LineTo(b.dc, x, bottom + 1);
  }
  SelectObject(b.dc, oldPen);
  DeleteObject(pen);
  SetTextColor(b.dc, Col(COLOR_STATUS));
  SetBkColor(b.dc, Col(COLOR_STATUS_BACK));
  SetBkMode(b.dc, OPAQUE);
  int32_t tens = doc->leftColumn / 10;
  for (int32_t k = tens > 0 ? tens : 1;; k++) {
    int x = ColumnX(b, k * 10);
    if (x >= b.right + 20) break;
    if (x < b.l.x0) continue;
    char digit = (char)('0' + k % 10);
    TextOutA(b.dc, x - cell, b.rulerTop, &digit, 1);
  }
}

void DrawStatusText(const Band &b, const char *text) {
  Document *doc = b.doc;
  int n = text ? (int)std::strlen(text) : 0;
  SetTextColor(b.dc, Col(COLOR_STATUS));
  SetBkColor(b.dc, Col(COLOR_STATUS_BACK));
  SetBkMode(b.dc, OPAQUE);
  // The text's cells are filled to the row's full height (a font may be
  // lower than the character height), the rest of the row after them.
  int width = 0;
  if (n > 0) {
    if (n > STATUS_LINE_MAX) n = STATUS_LINE_MAX;
    if (doc->fixedCells) {
      width = n * b.l.cell;
      RECT cells = {0, 0, width, b.h};
      ExtTextOutA(b.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &cells, text, (UINT)n, nullptr);
    } else {
      INT dx[STATUS_LINE_MAX];
      int advance = doc->digitWidth ? doc->digitWidth : doc->cellWidth;
      for (int i = 0; i < n; i++) dx[i] = advance;
      width = n * advance;
      RECT cells = {0, 0, width, b.h};
      ExtTextOutA(b.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &cells, text, (UINT)n, dx);
    }
  }
  Fill(b.dc, width, 0, b.right - width, b.h, Col(COLOR_STATUS_BACK));
}

}  // namespace

void DrawStatusAndRuler(HDC dc, Document *doc, const char *text, int full) {
  if (!doc->showStatusLine && !doc->showRuler) return;
  Band b;
  b.dc = dc;
  b.doc = doc;
  ComputeRowLayout(doc, &b.l);
  b.h = doc->charHeight;
  RECT client = {0, 0, 0, 0};
  if (doc->firstWindow && doc->firstWindow != DOC_BUFFER_NO_WINDOW)
    GetClientRect(AsHwnd(doc->firstWindow), &client);
  b.right = client.right > 0 ? client.right : doc->clientExtent;
  if (doc->vertical) {  // the band stands at the right edge, in its colours
    Fill(dc, b.right - doc->bandHeight, 0, doc->bandHeight, client.bottom, Col(COLOR_STATUS_BACK));
    return;
  }
  // The painting's colours, font and modes come back as they were: the rows
  // after the band rely on them.
  int saved = SaveDC(dc);
  SelectObject(dc, doc->font ? (HGDIOBJ)doc->font : GetStockObject(SYSTEM_FIXED_FONT));
  SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
  if (doc->showStatusLine) DrawStatusText(b, text);
  b.rulerTop = doc->showStatusLine ? b.h : 0;
  if (doc->showRuler) {
    if (full) {
      Fill(dc, 0, b.rulerTop, b.right, b.h + 1, Col(COLOR_STATUS_BACK));
      DrawRulerScale(b);
      doc->rulerCursorColumn = -1;
    }
    int32_t column = doc->cursorColumn;
    if (!doc->fixedCells) {
      doc->rulerCursorColumn = -1;
    } else if (doc->rulerCursorColumn != column) {
      int32_t old = doc->rulerCursorColumn;
      if (old >= 0 && ColumnX(b, old) >= b.l.x0) InvertRulerCell(b, old);
      if (ColumnX(b, column) >= b.l.x0 && ColumnX(b, column) < b.right) {
        InvertRulerCell(b, column);
        doc->rulerCursorColumn = column;
      } else {
        doc->rulerCursorColumn = -1;
      }
    }
    if (doc->showStatusLine) HLine(dc, b.rulerTop, 0, b.right, Col(COLOR_NUM_LINE));
  }
  HLine(dc, doc->bandHeight - 1, 0, b.right, Col(COLOR_NUM_LINE));
  RestoreDC(dc, saved);
}

void PaintBand(Document *doc) {
  if (!doc->bandHeight || !doc->firstWindow || doc->firstWindow == DOC_BUFFER_NO_WINDOW) return;
  HWND w = AsHwnd(doc->firstWindow);
  char text[STATUS_LINE_MAX];
  if (!FormatStatusText(doc, text, sizeof text)) text[0] = 0;
  HDC dc = GetDC(w);
  if (!dc) return;
  RECT client;
  GetClientRect(w, &client);
  IntersectClipRect(dc, 0, 0, client.right, doc->bandHeight);
  DrawStatusAndRuler(dc, doc, text, 0);
  ReleaseDC(w, dc);
}
