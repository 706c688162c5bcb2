// savesys -- what the swap file and the saver need of the system beyond the
// file layer (savesys.cpp in win32/ and posix/).
#ifndef BV_STORE_SAVESYS_H
#define BV_STORE_SAVESYS_H

#include "lib/bvcore.h"

// out (WPATH_BUF bytes) = the system's temporary directory with a trailing
// separator; 1, or 0 when there is none.
int PlatformTempDir(char *out);

// 0 when path lies on a removable, network or other drive that is not a
// fixed disk; 1 for a fixed disk and when that cannot be told.
int PlatformIsFixedDisk(const char *path);

// Gives the open file `to` the creation time of the file at `from`: 1, or 0.
int PlatformCopyCreationTime(const char *from, FileHandle to);

// Copies the discretionary access list of `from` to `to` (Windows NT): 1, or
// 0 where the system has none or it cannot be copied.
int PlatformCopyFileSecurity(const char *from, const char *to);

#endif
