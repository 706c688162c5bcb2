// printdlg -- the print dialogs and the choice of the printer: FilePrint
// and MacroFilePrint, the printer of a format (OpenFormatPrinter), the
// common print dialog (PrinterSetupDialog, DefaultPrinterFromDialog), the
// printer DC and font, the paper information, and the procedures of the
// print dialog 268, the header and footer dialog 269, the line-break dialog
// 272, the format list 273 with its name dialog 275 and the shading dialog
// 278.  The record and the printer state are in editor/view/printfmt.h.
#ifndef BV_VIEW_WIN32_PRINTDLG_H
#define BV_VIEW_WIN32_PRINTDLG_H

#include <windows.h>

#include "editor/resources/dlgids.h"
#include "editor/view/printfmt.h"

struct Document;

// The printer state's system objects.
inline HGLOBAL PrinterDevMode() { return (HGLOBAL)Printer.devMode; }
inline HGLOBAL PrinterDevNames() { return (HGLOBAL)Printer.devNames; }
inline HDC PrinterDC() { return (HDC)Printer.dc; }

// Command 1029: the print dialog over the current format, then the print
// job on OK.  MacroFilePrint: the same run with dialog 268 pressing OK by
// itself as soon as it has opened (the macro procedure FilePrintOK).
void FilePrint(Document *doc);
void MacroFilePrint(Document *doc);
// Binds FilePrint to its command row (wire).
void PrintBind();

// The printer of the current format: its names (the system's default
// printer for empty ones), its DEVMODE with the format's paper merged in,
// kept as the printer settings, and a new printer DC.  1, or 0 (a beep for
// no default printer; "openerr" to the debug viewer) when it cannot be
// opened: the printer DC is then null.
int OpenFormatPrinter(HWND owner);
// The common print dialog in set-up mode over the kept settings; on OK they
// are replaced, the printer names taken and a DC made and returned; null on
// cancel (an error code is shown).
HDC PrinterSetupDialog(HWND owner);
// The default printer's DEVMODE and DEVNAMES through the common dialog
// (PD_RETURNDEFAULT) into the printer state; 1, or 0 with the error shown.
int DefaultPrinterFromDialog(HWND owner);
// A DC for the printer names of the state with devMode (may be null).
HDC CreatePrinterDC(const DEVMODEA *devMode);
// The names of the system's default printer (profile section "windows",
// key "device": device,driver,port); 1, or 0 when a part is missing.
int SystemDefaultPrinter(char *device, char *driver, char *port);
// Control 26824 of dialog 268: the paper of the printer DC; also sets
// Printer.paperWidth and Printer.paperLength (0.1 mm).
void ShowPaperInfo(HWND dialog);
// A print font of *height device units (in/out) and face; *width the
// average width (in/out, 0 out for a variable-pitch font), *fixed asks for
// (in) and reports (out) a fixed-pitch font.  Null when none could be made.
HFONT CreatePrintFont(HDC dc, const char *face, int *width, int *height, int *fixed);

// Stores the controls of dialog 268 into the current format (the layout
// calls it first); 1, or 0 when a number field holds no number (focus and
// beep are the caller's; *badId names the control).
int PrintDialogStore(HWND dialog, int *badId);
// The page count field 26828 and its button after a count or a reset.
void PrintDialogShowPages(HWND dialog);

INT_PTR CALLBACK PrintDialogProc(HWND, UINT, WPARAM, LPARAM);        // 268
INT_PTR CALLBACK PrintHeaderDialogProc(HWND, UINT, WPARAM, LPARAM);  // 269
INT_PTR CALLBACK PrintKinsokuDialogProc(HWND, UINT, WPARAM, LPARAM); // 272
INT_PTR CALLBACK PrintFormatListProc(HWND, UINT, WPARAM, LPARAM);    // 273 (lParam: save)
INT_PTR CALLBACK PrintFormatNameProc(HWND, UINT, WPARAM, LPARAM);    // 275 (lParam: slot)
INT_PTR CALLBACK PrintShadingDialogProc(HWND, UINT, WPARAM, LPARAM); // 278

// The shading bitmaps 21-25 (patterns 1-5) as resources of the program.
HBITMAP LoadShadingBitmap(int pattern);

#endif
