// help (POSIX side): no viewer; the calls go nowhere.
#include "editor/view/help.h"

#include "lib/modid.h"

MODULE_ID("helpposix", 1);

int PlatformWinHelp(WindowRef, const char *, unsigned, uintptr_t) { return 0; }
WindowRef PlatformHelpOwner() { return nullptr; }
int PlatformControlId(WindowRef control, WindowRef *target) {
  if (target) *target = control;
  return 0;
}
void DialogContextMenuHelp(WindowRef, int, int, int) {}
void PlatformUserHelpDialog(const char *, const char *) {}
