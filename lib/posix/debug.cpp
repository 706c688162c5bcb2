// debug, host side: there is no viewer window here, so nothing is ever kept
// and trace lines go nowhere.
#include "lib/debug.h"

int DebugFindWindow(void) { return 1; }

int DebugViewerKept(void) { return 0; }

void DebugViewerSend(const char *text, uint32_t size) {}
