// status (window side) -- the top band of a document window: the status
// line's text and the column ruler with its cursor marker.
#ifndef BV_VIEW_WIN32_STATUS_H
#define BV_VIEW_WIN32_STATUS_H

#include <windows.h>

struct Document;

// Draws the band into dc.  full 1: the whole band (painting); 0: the status
// text again and only the ruler's marker moved.  text: the status-line
// text (FormatStatusText), or null for none.
void DrawStatusAndRuler(HDC dc, Document *doc, const char *text, int full);

// After a cursor move (GeomHook.paintBand): the text formatted and drawn
// into the document's window, clipped to the band.
void PaintBand(Document *doc);

#endif
