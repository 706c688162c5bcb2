// paths -- full path names and the current directory, over a small platform
// seam (win32/paths.cpp, posix/paths.cpp).  Paths are Shift-JIS with '/'
// separators and an upper-case drive letter; '\' only reaches the system.
#ifndef BV_VIEW_PATHS_H
#define BV_VIEW_PATHS_H

#include <cstdint>

// In place: the full path (at most 270 bytes) with '/' separators, an upper
// case drive letter and no final "."; 0, or the system error (the path is
// then left as it was).
uint32_t NormalizePath(char *path);
// out = the current directory, normalised: 1, or 0.
int GetCurrentDir(char *out, int size);
// Enters path (its drive first, when it names one): 0, or the system error.
uint32_t SetCurrentDir(const char *path);
// 1 when a file (not a directory) of that name exists.
int FileExists(const char *path);

// The platform's side: the system's full path name (separators as the system
// gives them) and the current directory.  0 / 1 as above.
uint32_t PlatformFullPath(const char *path, char *out, int size);
int PlatformGetCurrentDir(char *out, int size);
uint32_t PlatformSetCurrentDir(const char *path);

#endif
