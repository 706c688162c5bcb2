// paths -- the editor's path helpers: separators, trailing separators, full
// path names, the current directory, drive types and file-name wildcards.
// Paths are Shift-JIS with '/' separators and an upper-case drive letter;
// '\' only reaches the system.  A 0x5C trail byte of a kanji is never a
// separator.  The installer links this module alone: it needs nothing of the
// document store.
#ifndef BV_STORE_PATHS_H
#define BV_STORE_PATHS_H

#include <cstdint>

// Drive types (Win32's values).
enum {
  DRIVE_KIND_UNKNOWN = 0,
  DRIVE_KIND_NO_ROOT = 1,
  DRIVE_KIND_REMOVABLE = 2,
  DRIVE_KIND_FIXED = 3,
  DRIVE_KIND_REMOTE = 4,
  DRIVE_KIND_CDROM = 5,
  DRIVE_KIND_RAMDISK = 6,
};

// In place: every '/' becomes '\' (ToBackslashes), every '\' that is a
// character of its own becomes '/' (ToSlashes).  Return path.
char *ToBackslashes(char *path);
char *ToSlashes(char *path);
// ToSlashes, then a '/' appended when the path does not end with one.  An
// empty path stays empty, and a path of WPATH_MAX - 1 bytes gets nothing (the
// buffer is taken to hold WPATH_MAX bytes).
char *AddTrailingSlash(char *path);
// ToSlashes, then a final '/' removed, except from a root ("/", "C:/").
char *StripTrailingSlash(char *path);

// In place: the full path (at most 270 bytes) with '/' separators, an upper
// case drive letter and no final "."; 0, or the system error (the path is
// then left as it was).
uint32_t NormalizePath(char *path);
// The system's drive type (DRIVE_KIND_*) of the drive that holds path; a bare
// "X:" is asked as "X:\".
int DriveType(const char *path);
// out = the current directory, normalised: 1, or 0.
int GetCurrentDir(char *out, int size);
// Enters path (its drive first, when it names one): 0, or the system error.
uint32_t SetCurrentDir(const char *path);
// Back to the editor's remembered directory (RememberedDirectory; nothing
// while it is null or empty): 0, or the system error.
uint32_t RestoreCurrentDir();
extern const char *RememberedDirectory;
// 1 when a file (not a directory) of that name exists.
int FileExists(const char *path);

// 1 when the file name matches the base-name and extension patterns.  The
// name's trailing blanks are dropped and its directory ignored; extensions are
// compared without their dot, an empty one counting as "." (so the pattern
// "" stands for "no extension").  Letters match without case, double-byte
// characters exactly; '*' matches the rest of the part, '?' any one
// character but not the end.
int MatchFileName(const char *name, const char *base, const char *ext);

// The platform's side (posix/pathsys.cpp, win32/pathsys.cpp): the system's
// full path name (separators as the system gives them), the current
// directory and the drive type.  0 / 1 as above.
uint32_t PlatformFullPath(const char *path, char *out, int size);
int PlatformGetCurrentDir(char *out, int size);
uint32_t PlatformSetCurrentDir(const char *path);
int PlatformDriveType(const char *root);

#endif
