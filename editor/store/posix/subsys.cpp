// subsys, POSIX side of sub: heap memory for global blocks, a silent beep
// that tests can count, and no dialogs.
#include <cstdlib>

#include "editor/store/sub.h"

int PlatformBeepCount = 0;  // tests read it

void PlatformBeep() { PlatformBeepCount++; }

void *PlatformGlobalAlloc(unsigned flags, uint32_t bytes) {
  return flags & GMEM_FLAG_ZEROINIT ? std::calloc(1, bytes ? bytes : 1)
                                    : std::malloc(bytes ? bytes : 1);
}

int PlatformGlobalFree(void *p) {
  std::free(p);
  return 0;
}

int PlatformGetWindowText(WindowRef, char *out, int size) {
  if (size > 0) out[0] = 0;
  return -1;
}
void PlatformSetWindowText(WindowRef, const char *) {}

void SetFixedFont(WindowRef, int) {}
void SetContextHelpStyle(WindowRef) {}
