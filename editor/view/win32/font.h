// font (window side) -- making fonts with GDI, the measuring DC, document
// fonts, the printer's width table and the fonts of the tool bars and of the
// resident list.  The settings, the width tables and TextWidth are in
// editor/view/font.h.
#ifndef BV_VIEW_WIN32_FONT_H
#define BV_VIEW_WIN32_FONT_H

#include <windows.h>
#include "lib/hostrec.h"

#include "editor/resources/dlgids.h"
#include "editor/view/font.h"

// The measuring DC: a memory DC compatible with the screen holding the
// system fixed font.  Create measures the system fixed font and installs the
// GDI measurer and TextWidth as the folding's width; 1, or 0 (traced) when
// the DC cannot be made.  Delete undoes it.
int MeasureDCCreate();
void MeasureDCDelete();
// Selects the document's font into the measuring DC (the system fixed font
// for a document without one) and returns the DC; Release selects the system
// fixed font back.
HDC MeasureDCSelect(Document *doc);
void MeasureDCRelease();

// Makes a font of face and height (clamped to 10..99) and reports its
// average width, height and whether it is fixed-pitch.  No face: no font (null)
// and the system fixed font's metrics.  forceSjis: the Shift-JIS character
// set even outside Japanese mode.
HFONT CreateFontFor(HDC dc, const char *face, int height, int *cellWidth, int *charHeight,
                    int *fixed, int forceSjis);
// The first character set other than Shift-JIS among the face's fonts, 0 when
// none; whether the DC knows the face at all.
int FaceCharset(HDC dc, const char *face);
int FaceExists(HDC dc, const char *face);

// The document's font and metrics (dc null: the measuring DC); the width
// table for a proportional font.  1, or 0 when the width table could not be
// made (the font is kept, measuring goes to the system).
int DocumentFontCreate(Document *doc, HDC dc, const char *face, int height);
// Deletes the document's font and table; the system fixed font's metrics.
void DocumentFontReset(Document *doc);
// A new font for the document's window, with refolding and a new layout.
void ViewFontSet(Document *doc, const char *face, int height);
void ViewFontRecreate(Document *doc);
// The font of the document's format setting made anew from its face and
// height before its text is read or its window opens (nothing for a
// document that no format setting chose: it keeps the system fixed font).
void FormatFontRecreate(Document *doc);
// The text-window font setting (TextName, TextHeight) as a format's font:
// face into face (size bytes), the height held to 10..99.
void FormatTextFont(char *face, int size, uint8_t *height);

// The default text font (TextName, TextHeight) gives new documents their
// font size (DefaultFontHeight: TextHeight held to 10..99) and cell width
// (DefaultCellWidth, measured).  After the settings and the measuring DC.
void DefaultFontMetrics();

// Printing: the printer's font and width table for one print run.
int PrinterWidthsBegin(HDC printer, HFONT font);
void PrinterWidthsEnd();

// The tool-bar and resident-list fonts (null: the system fixed font) and
// their metrics.
extern HFONT ToolBarFont;
extern int ToolBarCellWidth, ToolBarCharHeight;
extern HFONT ListFont;
extern int ListCellWidth, ListCharHeight;
void ToolBarFontCreate(HDC dc);
void ToolBarFontSet(const char *face, int height);
void ListFontCreate();
void ListFontSet(const char *face, int height);
void ToolBarFontReset();

// ---- the font dialog (dialog 213, controls in editor/resources/dlgids.h) ---------

// Runs dialog 213 for kind FONT_KIND_TEXT, _TOOLBAR or _LIST on face (in and
// out, FACE_NAME_SIZE bytes) and *height.  1 and both set on OK, 0 on cancel
// (nothing changed).  For the document kind the choice also becomes the
// default text font (TextName, TextHeight).
int FontDialog(Document *doc, HWND owner, char *face, int *height, int kind);
// The command Font: the dialog on the document's font, then ViewFontSet.
void FontCommand(Document *doc, HWND owner);
// Binds the command Font.
void FontBindCommands();
// The dialog procedure; lParam of WM_INITDIALOG: the FontDialogRun.
struct FontDialogRun {
  int kind;
  char face[FACE_NAME_SIZE];
  int height;         // printer mode: the size in points, + 10000 for a device size
  HDC printer;        // printer mode: the printer's DC, else null
  int scale;          // printer mode: device units to points (x 100 / 3514)
  int deviceHeight;   // printer mode, out: the device height of a device size
};
// Dialog 213 in printer mode: the printer's faces ("◆" device fonts first)
// and sizes in points.  1 on OK with face, *size (+ 10000 for a listed size
// of a device face) and *deviceHeight set; 0 on cancel.
int PrintFontDialog(HWND owner, char *face, int *size, HDC printer, int scale,
                    int *deviceHeight);
INT_PTR CALLBACK FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// What a new font asks of the window around the document; null entries do
// nothing (no window yet).
struct FontHooks {
  void (*windowMetrics)(Document *doc) = DoesNothing;  // rows and columns of the window
  void (*resizeCaret)(Document *doc) = DoesNothing;
  void (*relayout)(Document *doc) = DoesNothing;       // scroll ranges, window size, repaint
};
#define FONT_HOOK_ROWS(X) \
  X(windowMetrics, nullptr) \
  X(resizeCaret, nullptr) \
  X(relayout, nullptr)
HOST_RECORD_DECLARE(FontHooks, FontHook)

#endif
