// display (window side) -- painting the client area of a document window:
// rows in colour runs by CellAttribute, tab and line-end marks from the
// document's mark strips, selections, the mark and line-number columns, the
// fold-width and vertical rules and the end-of-file mark; the shared paint
// objects; the drawing wrappers that let vertical writing use the same code.
// The window-free decisions are editor/view/display.h.
#ifndef BV_VIEW_WIN32_DISPLAY_H
#define BV_VIEW_WIN32_DISPLAY_H

#include <windows.h>

#include "editor/view/display.h"

// Paints the part of a document window inside `paint` (client coordinates),
// between BeginPaint and EndPaint.
void PaintDocumentWindow(HWND window, HDC dc, const RECT *paint);

// The same for a document without a window (tests paint into a memory DC):
// no document made current, no caret.
void PaintDocumentForTest(Document *doc, HDC dc, const RECT *paint);

// The two memory DCs and seven brushes every paint uses: made with the frame
// (or by the first paint), made again when the colours change.  1/0.
int CreatePaintObjects(HDC dc);
void DeletePaintObjects();

// The document's line-end and tab strips, for its font and the colours.
// 1/0 (traced).  A paint builds them when they are missing or were made for
// other metrics.
int BuildMarkStrips(Document *doc, HDC dc);
void DeleteMarkStrips(Document *doc);

// The resident list's colours (ToolList on ToolListBack) set on dc; returns
// the ToolListBack brush.
HBRUSH SetResidentListColors(HDC dc);

#endif
