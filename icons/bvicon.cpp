// bvicon -- the tool-bar icon library: nothing but resources (bvicon.rc) and
// this entry.  The editor loads the library by name and asks it for icons by
// command name and for tooltips by command id; see icons/tooltips.inc.
#include <windows.h>

#include "lib/modid.h"

MODULE_ID("bvicon", 8);

// The library has no state: every attach and detach succeeds.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
