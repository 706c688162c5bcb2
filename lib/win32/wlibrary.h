// wlibrary -- a library beside the program: loaded by its full path in the
// folder of the running .exe, never found through the search path.
#ifndef BV_WIN32_WLIBRARY_H
#define BV_WIN32_WLIBRARY_H

#include <windows.h>

// The library `name` of the program's folder; null when the path does not
// fit or the library cannot be loaded (not installed).
HMODULE LoadProgramLibrary(const char *name);
// The full path of `name` in the program's folder into out (size bytes,
// '\' separators); 0 when it does not fit.
int ProgramLibraryPath(const char *name, char *out, int size);

#endif
