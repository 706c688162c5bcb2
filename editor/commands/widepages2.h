// widepages2 -- what the editor-wide pages of widepages2.cpp (development
// files, short-cut files, dictionaries, the input method, macros, the next
// start, the system, the settings store) need from the windows of other
// modules, and the choices of the dictionary index dialog (235), whose
// window is the dictionary binding's.
#ifndef BV_COMMANDS_WIDEPAGES2_H
#define BV_COMMANDS_WIDEPAGES2_H

#include "lib/bvcore.h"
#include "lib/hostrec.h"

enum {
  // The pages of widepages2.cpp in the list (those before are widepages.h's).
  WIDE_PAGE_DEV = 8, WIDE_PAGE_SHORT, WIDE_PAGE_DICTIONARY, WIDE_PAGE_IME, WIDE_PAGE_MACRO,
  WIDE_PAGE_MISC, WIDE_PAGE_SYSTEM, WIDE_PAGE_PROFILE,

  DIC_INDEX_TYPES = 5,  // the index kinds of dialog 235
};

// What the pages need from other modules; each entry works at its default.
struct WidePage2Hooks {
  // 1 while the dictionary library is usable.  Default: no library.
  int (*dicAvailable)() = DoesNothing;
  // Dialog 235 over the page for dictionary n (0..4) named file: 1 an index
  // was built, 0 not.  Default: nothing is built.
  int (*dicIndexDialog)(WindowRef page, int n, const char *file) = DoesNothing;
  // The task-bar icon of a resident editor added (on) or removed.  Default:
  // the icon comes with the next start.
  void (*residentIcon)(int on) = DoesNothing;
};
#define WIDE_PAGE2_HOOK_ROWS(X) \
  X(dicAvailable, nullptr) \
  X(dicIndexDialog, nullptr) \
  X(residentIcon, nullptr)
HOST_RECORD_DECLARE(WidePage2Hooks, WidePage2Hook)

// The lines of dialog 235's list; the first letter of a line is the kind
// handed to the library.
extern const char *const DicIndexTypes[DIC_INDEX_TYPES];
// The kind letter of choice i (0 when i is not a line of the list).
int DicIndexFlag(int choice);
// The line shown first for dictionary n: its DicType entry, 0 outside the
// list.
int DicIndexChoice(int n);
// Keeps choice i as dictionary n's kind (nothing for a choice outside the
// list).
void DicIndexKeep(int n, int choice);

#endif
