// printfmt (POSIX side): no printer to release.
#include "editor/view/printfmt.h"

#include "lib/modid.h"

MODULE_ID("printfmtposix", 1);

void PrinterStateRelease() {}
