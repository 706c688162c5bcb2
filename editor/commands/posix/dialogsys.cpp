// dialogsys (POSIX) -- no windows and no IME here: dialogs are not made, the
// IME stays closed and reports no text.
#include "editor/commands/dialog.h"
#include "lib/modid.h"

MODULE_ID("dialogsys", 1);

intptr_t PlatformDialogRun(const void *, int, WindowRef, intptr_t, int, int *) { return -1; }
intptr_t ListDialogSizing(WindowRef, unsigned, uintptr_t, intptr_t, int, DialogRect *) {
  return 0;
}
int PlatformImeOpen(WindowRef, int) { return 0; }
void PlatformImeConversionWindow(WindowRef, int, int, int, int, const Document *, const char *) {}
int PlatformImeReportText(intptr_t, char *out, int size) {
  if (size > 0) out[0] = 0;
  return -1;
}
void PlatformPostImePlace(WindowRef) {}
void DeferredImePosition(WindowRef) {}
void BindCommandDialogs() {}
void DialogIconLoad() {}
