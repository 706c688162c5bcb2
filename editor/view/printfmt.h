// printfmt -- the print formats: the PrintFormat record with its settings
// keys (sections "Print" and "Print1".."Print5"), the five stored formats
// and the current one the print dialogs edit, the printer kept from
// start-up to exit, and the reader and writer of the sections.  The dialogs,
// the choice of the printer and FilePrint are the window side's
// (win32/printdlg.h); this header is platform-free.
#ifndef BV_VIEW_PRINTFMT_H
#define BV_VIEW_PRINTFMT_H

#include <cstdint>

struct ProfileHandle;

enum {
  PRINT_FORMATS = 5,             // stored formats, sections Print1..Print5
  PRINT_HEADER_SIZE = 64,        // header 1, header 2, footer 1, footer 2
  PRINT_HEADERS = 4,
  PRINT_KINSOKU_SIZE = 161,      // line-start and line-end characters
  PRINT_FONT_NAME_SIZE = 80,
  PRINT_FORMAT_NAME_SIZE = 40,   // 39 characters and the zero
  PRINT_PRINTER_NAME_SIZE = 128, // driver, device, port
  PRINT_SHADES = 8,              // keyword groups 1-6, comments, strings
  PRINT_SHADE_PATTERNS = 5,      // patterns 1-5 (0 none): bitmaps 21-25
  PRINT_POINT_DEVICE = 10000,    // a point size above this: a device size
  PRINT_POINT_DEFAULT = 10,
  PRINT_POINT_MIN = 2,
  PRINT_POINT_MAX = 50,
  PRINT_PAGES_UNCOUNTED = -1,
};

// Header and page-number positions.
enum { PRINT_POS_NONE = 0, PRINT_POS_LEFT = 1, PRINT_POS_CENTRE = 2, PRINT_POS_RIGHT = 3 };

// One print format; the keys are in printfmt.cpp.  All numbers are held as
// 32-bit integers (flags 0 or 1), lengths in mm unless said otherwise.
struct PrintFormat {
  int32_t width;                 // Width: half-width characters per printed line
  int32_t height;                // Height: rows per page and column
  int32_t spaceTop, spaceLeft, spaceRight, spaceBottom;  // SpaceTop.. margins
  int32_t spaceHeader;           // SpaceHeader: between the headers and the text
  int32_t spaceFooter;           // SpaceFooter: between the text and the footers
  int32_t spaceColumn;           // SpaceTozi: between columns
  int32_t columns;               // Dankkumi: 1-5
  int32_t lineNumbers;           // Number (flag)
  int32_t selectedOnly;          // not stored: only the selected lines
  int32_t orientation;           // PaperOrientation: 0 portrait, 1 landscape
  char header[PRINT_HEADERS][PRINT_HEADER_SIZE];  // Header1..Header4, percent codes
  int32_t headerPos[PRINT_HEADERS];               // HeaderPos1..4: PRINT_POS_*
  int32_t startPage;             // StartPage: 1-9999
  int32_t pagePos;               // PagePos: PRINT_POS_*
  int32_t frame;                 // Frame (flag)
  int32_t topKinsokuOn;          // TouKin (flag): line-start rule
  int32_t bottomKinsokuOn;       // MatuKin (flag): line-end rule
  int32_t topKinsokuCount;       // TouKinCount 0-9
  int32_t bottomKinsokuCount;    // MatuKinCount 0-9
  int32_t wordWrap;              // Wordrap (flag)
  int32_t ruledLines;            // KeisenLine: a line under every n rows, 0 none
  char topKinsoku[PRINT_KINSOKU_SIZE];     // TouKinsoku
  char bottomKinsoku[PRINT_KINSOKU_SIZE];  // MatuKinsoku
  char fontName[PRINT_FONT_NAME_SIZE];     // Font ("" until FilePrint makes it 明朝)
  // Point: 2-50 points; above PRINT_POINT_DEVICE a device size of the font
  // dialog, PrintPointSize points with deviceHeight the printer's height
  // for it (0 after a read of the settings: the layout takes the points).
  int32_t point;
  int32_t deviceHeight;          // not stored
  char formatName[PRINT_FORMAT_NAME_SIZE]; // FormatName; "" an empty slot
  int32_t shading;               // Ami (flag)
  int32_t shade[PRINT_SHADES];   // Ami1..Ami8: 0 none, 1-5 a pattern
  int32_t shadeNotTop;           // AmiNotTop (flag)
  int32_t shadeCommentRight;     // AmiCmtRight (flag)
  char driver[PRINT_PRINTER_NAME_SIZE];    // Driver
  char device[PRINT_PRINTER_NAME_SIZE];    // Device
  char output[PRINT_PRINTER_NAME_SIZE];    // Output (the port)
  int32_t paperSize;             // PaperSize: the system's paper code, 0 custom
  int32_t paperWidth, paperLength;         // PaperWidth, PaperLength: 0.1 mm
};

// The five stored formats (a slot with an empty name is empty) and the
// current one: what the dialogs edit and what printing uses.
extern PrintFormat PrintFormats[PRINT_FORMATS];
extern PrintFormat CurrentPrintFormat;

// The preview window's place, section "Print".
struct PrintPreviewPlace {
  int32_t maximised;             // LayoutMax (flag)
  int32_t width, height;         // LayoutWidth 10-2000 (400), LayoutHeight (300)
  int32_t x, y;                  // LayoutX, LayoutY 0-2000
};
extern PrintPreviewPlace PrintPreview;

// The printer, kept from start-up to exit.  The system objects are held as
// opaque pointers here (the window side knows them as HGLOBAL and HDC).
struct PrinterState {
  char driver[PRINT_PRINTER_NAME_SIZE];
  char device[PRINT_PRINTER_NAME_SIZE];
  char output[PRINT_PRINTER_NAME_SIZE];
  void *devMode;                 // moveable global memory with a DEVMODE, or null
  void *devNames;                // the common dialog's DEVNAMES, or null
  void *dc;                      // the printer DC while dialog 268 runs, or null
  int32_t current;               // the current format's slot, 0-4
  int32_t pageCount;             // pages of the current settings, PRINT_PAGES_UNCOUNTED
  int32_t firstPrint;            // set at start: the first FilePrint takes format 1
  int32_t autoOk;                // MacroFilePrint: dialog 268 presses OK by itself
  int32_t counting;              // pages are being counted
  int32_t paperWidth, paperLength;  // the paper of the printer DC, 0.1 mm (ShowPaperInfo)
};
extern PrinterState Printer;

// What the user reads when the printer cannot be opened (nothing prints).
extern const char PrintNoPrinterNotice[];

// A format with every key at its default (format name and printer empty).
void PrintFormatDefaults(PrintFormat *f);
// The point size of a format: point, or point mod 10000 for a device size.
int PrintPointSize(const PrintFormat *f);
// 1 when the format's point size is a device size of the font dialog.
inline int PrintPointIsDevice(const PrintFormat *f) { return f->point > PRINT_POINT_DEVICE; }

// Start-up: section "Print", then Print1..Print5 into the slots (empty
// character sets get their defaults; format 1 without a name is named
// "標準フォーマット", the others stay empty); format 1 becomes current, the
// current index 0, the first-print flag set.  A null store gives defaults.
void ReadPrintFormats(ProfileHandle *store);
// The defaults when start-up found no settings to read them from.
void EnsurePrintFormats();
// Exit: section "Print", then each slot: a named one writes all its keys,
// an empty one only FormatName "".  The printer memory is freed (through
// the window side's release, PrinterStateRelease).
void WritePrintFormats(ProfileHandle *store);
// Frees the printer settings and DC (the window side; nothing on POSIX).
void PrinterStateRelease();

// ---- what the dialogs do with the formats ----------------------------------------------
// The range of an integer key of the current record's field (Point: 2-50);
// 1, or 0 when the field has no integer key.
int PrintFormatKeyRange(const int32_t *field, int *min, int *max);
// A cancelled print dialog: the current record becomes *saved again, all but
// the printer names and the paper (what the printer set-up chose stays).
void PrintRestoreAfterCancel(const PrintFormat *saved);
// The columns field: empty stays empty (0), below 1 becomes 1, above 5 5.
int CorrectedColumns(int value, int hasText);
// The format list's line of a slot: "%u:%s" (the name empty for an empty slot).
void PrintFormatListText(int slot, char *out, int size);
// Load: a named slot becomes the current record and the current index.
void PrintFormatLoad(int slot);
// The paper of the printer settings, saved with a format.
struct PrintPaper {
  int32_t size, width, length;   // the paper code, custom size in 0.1 mm
};
// Save: the current record takes the name (and, with paper, the printer's
// names and paper) and goes into the slot, which becomes current; 0 for an
// empty name.
int PrintFormatSave(int slot, const char *name, const PrintPaper *paper);
// Delete: the slot's name is cleared; the current index falls back to 0
// when it was the current one.
void PrintFormatDelete(int slot);
// Which shading controls the document's Language enables (with the shading
// box ticked): bits 0-5 keyword lists 1-6, bit 6 comments, bit 7 strings.
enum {
  SHADE_ENABLE_NOT_TOP = 0x100,  // leading blanks of comments (C source only)
  SHADE_ENABLE_CMT_RIGHT = 0x200,
  SHADE_ENABLE_ALL = 0x3FF,
};
unsigned ShadingControlsEnabled(int language);

// The text of "Print%u" for slot 0-4.
void PrintSectionName(int slot, char *out, int size);

#endif
