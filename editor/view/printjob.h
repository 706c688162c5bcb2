// printjob -- the page layout and the page loop: the job state computed from
// the current print format and the printer's capabilities, the header and
// footer percent codes, and the renderer that lays the rows of a document
// out page by page in one or more columns (line numbers, shading, ruled
// lines, frames).  Printing, counting and the preview all run the same loop;
// it draws through a canvas of function pointers that the window side fills
// with GDI calls (win32/printjob.h), so this header is platform-free.
#ifndef BV_VIEW_PRINTJOB_H
#define BV_VIEW_PRINTJOB_H

#include <cstdint>

#include "editor/view/printfmt.h"

struct Document;

enum {
  // Results of the layout: 0, or the control whose value does not fit.
  PRINT_LAYOUT_OK = 0,
  PRINT_LAYOUT_WIDTH = 26850,    // characters per line (margins, columns)
  PRINT_LAYOUT_ROWS = 26851,     // rows per page
  PRINT_LAYOUT_NO_PRINTER = 1,   // the printer gave no page size

  PRINT_CODE_COUNT = 23,         // header and footer codes
  PRINT_CODE_LIMIT = 1024,       // expansion stops past this many bytes
  PRINT_PATH_SIZE = 270,         // the longest single expansion (a path)
  PRINT_CODE_OUT_SIZE = PRINT_CODE_LIMIT + PRINT_PATH_SIZE + 1,
  PRINT_LINE_NUMBER_CELLS = 6,   // "%5lu " before each printed row
  PRINT_ROW_MAX = 1024,          // bytes of one printed row
  PRINT_HINT_SIZE = 160,         // one line of the code hints
  PRINT_NOT_COUNTED = -1,
};

// The printer's capabilities as the layout needs them.
struct PrinterCaps {
  int32_t mmWide, mmHigh;        // printable size in mm (HORZSIZE, VERTSIZE)
  int32_t pxWide, pxHigh;        // printable size in pixels (HORZRES, VERTRES)
  int32_t paperWide, paperHigh;  // the paper, 0.1 mm (0: the printable size)
};

// The texts the layout leaves for the print dialog (empty: unchanged).
struct PrintLayoutNotes {
  char minTopBottom[32];         // 26817 "(%u～  )"
  char minLeftRight[32];         // 26818
  char widthInfo[64];            // 26815 "(10～%3u) 文字間 %u.%umm", "" variable pitch
  char heightInfo[64];           // 26816 "(10～%3u) 　行間 %u.%umm"
  int32_t widthEnabled;          // characters per line and line numbers usable
  int32_t headerGapEnabled, footerGapEnabled;
};

// The job state: the format's values and the layout in printer pixels,
// relative to the printable area.  Rebuilt by every layout; read by the
// renderer.
struct PrintJobState {
  PrintFormat format;            // a copy of the current format at layout time
  int32_t pxWide, pxHigh;        // printable page in pixels
  int32_t mmWide, mmHigh;
  int32_t borderTop, borderLeft; // unprintable borders, mm
  int32_t top, bottom, left, right;   // margins, pixels from the printable edge
  int32_t headerGap, footerGap, columnGap;  // pixels (0 without headers/footers)
  int32_t columnWidth;           // pixels of one column
  int32_t textHeight;            // pixels of the rows of one column
  int32_t charWidth, charHeight; // pixels; width 0 for a variable-pitch font
  int32_t columns, chars, rows;
  int32_t hasHeader, hasFooter;
  int32_t pageCount;             // PRINT_NOT_COUNTED or the pages counted
  // While a page is laid out: the lines it shows (for %l and %L).
  int32_t firstLine, lastLine;
  int32_t aborted;               // the abort dialog's Cancel
};
extern PrintJobState PrintJob;

// Lays the format out on the printer: fills *job (the format copied in) and
// the notes; charWidth and charHeight are the print font's (width 0 for a
// variable-pitch font).  Returns PRINT_LAYOUT_*.
int LayoutPrintPage(const PrintFormat *f, const PrinterCaps *caps, int charWidth,
                    int charHeight, PrintJobState *job, PrintLayoutNotes *notes);
// The font height in pixels for the format's point size on the printer
// (the device height for a device size); *width gets half of it across.
int PrintFontPixels(const PrintFormat *f, const PrinterCaps *caps, int *width);

// ---- header and footer codes ----------------------------------------------------------------
// The code table: letter and description, in the order the hint list shows.
struct HeaderFooterCode {
  char code;
  const char *description;
};
extern const HeaderFooterCode HeaderFooterCodes[PRINT_CODE_COUNT];

// What the codes expand from; set when a job (or a dialog's preview of the
// codes) starts.
struct PrintCodeContext {
  const char *name;              // the document's name
  const char *path;              // its path
  int32_t year, month, day, dayOfWeek;  // local date, 0 = Sunday
  int32_t hour, minute, second;
  int32_t firstLine, lastLine;   // lines of the page (1-based)
  int32_t pageCount;             // PRINT_NOT_COUNTED: "???"
};
extern PrintCodeContext PrintCodes;
// Takes the local date and time and the document's name and path.
void PrintCodesStart(Document *doc);

// Expands the percent codes of text for page `page` into out (size bytes,
// at least PRINT_CODE_OUT_SIZE for the whole expansion); a double-byte
// character is copied whole or not at all; copying stops once more than
// PRINT_CODE_LIMIT bytes were produced or out is full.  Returns the length.
int ExpandHeaderCodes(char *out, int size, const char *text, int page);
// Hint line i of the header dialog: the code, a separator and its
// expansion for page 1.
void CodeHintText(int index, char *out, int size);

// ---- the page loop ------------------------------------------------------------------------
// How the loop draws.  Coordinates are in target units (printer pixels, or
// the preview's scale), relative to the printable area.  Null entries draw
// nothing.
struct PrintCanvas {
  void *context;
  int previewWidth;              // 0: printing at the printer's resolution
  int (*startPage)(void *context);   // >0 to go on
  int (*endPage)(void *context);
  // One row: text of n bytes at (x, y), advances[i] the step after byte i
  // (0 for a trail byte).
  void (*text)(void *context, int x, int y, const char *text, int n, const int *advances);
  // A shading run: pattern 1-5 over the rectangle.
  void (*shade)(void *context, int pattern, int x, int y, int w, int h);
  void (*line)(void *context, int x1, int y1, int x2, int y2);
  void (*frame)(void *context, int x, int y, int w, int h);
  // Width of text in the print font, measuring units (variable pitch only).
  int (*measure)(void *context, const char *text, int n);
  // The abort dialog: the sheet being printed, the progress in percent.
  void (*progress)(void *context, int sheet, int percent);
  int (*aborted)(void *context);     // 1 stops the loop
};

enum {
  RENDER_PRINT = 0,
  RENDER_COUNT = 1,              // count pages only: nothing is drawn
  RENDER_PREVIEW = 2,            // the first page only
};

// The page loop over the document with the job state.  Counting returns the
// pages; printing returns the last page's result (negative on failure) and
// the preview 1.  Only the selected lines when the format says so (no
// selection: nothing is printed, result 1).
int RenderPages(Document *doc, const PrintCanvas *canvas, int mode);

// The part of one line that fits a printed row, from text[0..length): its
// bytes.  The print settings of the job are applied to a working copy of
// the document (fold width, rules, fixed cells).
int PrintRowLength(Document *doc, const uint8_t *text, int length);

#endif
