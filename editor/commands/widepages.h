// widepages -- the editor-wide settings pages of widepages.cpp and what they
// need from the windows of other modules.  The pages' common load, store and
// click are in setdlg; the dialog host is win32/settingsdlg.cpp.
#ifndef BV_COMMANDS_WIDEPAGES_H
#define BV_COMMANDS_WIDEPAGES_H

#include "lib/bvcore.h"
#include "lib/hostrec.h"

// What the pages need from other modules; each entry works at its default.
struct WidePageHooks {
  // Starts the file manager (the button of several pages).  Default: nothing.
  void (*fileManager)() = DoesNothing;
};
#define WIDE_PAGE_HOOK_ROWS(X) \
  X(fileManager, nullptr)
HOST_RECORD_DECLARE(WidePageHooks, WidePageHook)

#endif
