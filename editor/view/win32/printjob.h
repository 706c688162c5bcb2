// printjob (window side) -- the layout against the printer DC and dialog
// 268, the print job with its abort dialog 271, page counting, the layout
// preview (dialog 270) and the GDI canvas the page loop draws on.  The
// layout and the loop themselves are editor/view/printjob.h.
#ifndef BV_VIEW_WIN32_PRINTJOB_H
#define BV_VIEW_WIN32_PRINTJOB_H

#include <windows.h>

#include "editor/view/printjob.h"

struct Document;

// The layout of format f on the printer dc into the job state: with a
// dialog (268), the layout's notes are shown in it (the caller stores the
// controls into the format first, PrintDialogStore); with newFont the print
// font is made anew.  0, or the control that does not fit
// (PRINT_LAYOUT_WIDTH, PRINT_LAYOUT_ROWS), or PRINT_LAYOUT_NO_PRINTER when
// the printer gives no page size (a beep and the status bar say so; nothing
// can be printed).  The page count shown is the print dialog's.  The
// preview measures on the dc of the last layout.
int ComputePrintLayoutFor(const PrintFormat *f, HDC dc, HWND dialog, int newFont);
// The same for the current format on the printer DC of the print dialog,
// the dialog's controls stored into the format first (a field that holds
// no number: its control is the result).
int ComputePrintLayout(HWND dialog, int newFont);

// Prints the document on the printer DC with the job state; the output goes
// to the file of the environment variable BV_PRINT_OUTPUT when it is set
// (DOCINFO's lpszOutput), else where the port says.  Returns 1 when the
// document was printed, 0 when it failed or was cancelled (a beep and the
// status bar say why).
int RunPrintJob(Document *doc, HDC printer);
// The pages the document takes with the job state (0 when stopped).
int CountPages(Document *doc, HDC printer);
// Dialog 270 over the owner: the first page at the preview width.
void ShowLayoutPreview(Document *doc, HWND owner, int charWidth, int charHeight);

// The header dialog's hint list 26945: every code with its expansion.
void FillCodeHints(HWND list);

// The five shading brushes (patterns 1-5), made from bitmaps 21-25.
void CreateShadingBrushes();
void DeleteShadingBrushes();

// The status bar text of the last job that failed ("" none).
const char *PrintJobFailure();

#endif
