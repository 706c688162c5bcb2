// printfmt (window side): the printer's system objects freed at exit.
#include "editor/view/printfmt.h"

#include <windows.h>

#include "lib/modid.h"

MODULE_ID("printfmtwin", 1);

void PrinterStateRelease() {
  if (Printer.dc) DeleteDC((HDC)Printer.dc);
  if (Printer.devMode) GlobalFree((HGLOBAL)Printer.devMode);
  if (Printer.devNames) GlobalFree((HGLOBAL)Printer.devNames);
  Printer.dc = Printer.devMode = Printer.devNames = nullptr;
}
