// wfile -- file and directory helpers: temporary and backup names, free disk
// space, attributes, rename and forced delete, the last error of the file
// layer, and one file enumeration at a time (FindFirst/FindNext/FindEnd).
//
// Errors are Win32 numbers (BVERR_* in lib/bvcore.h).  Every failing call of
// the file layer (wopen, wfile) stores its number; LastError() gives it back
// until the next failure.
#ifndef BV_WFILE_H
#define BV_WFILE_H

#include <cstdint>

#include "lib/bvcore.h"
#include "lib/wfnsplit.h"

// System file attributes (Win32's values).
enum : uint32_t {
  FATTR_READONLY = 0x01,
  FATTR_HIDDEN = 0x02,
  FATTR_SYSTEM = 0x04,
  FATTR_DIRECTORY = 0x10,
  FATTR_ARCHIVE = 0x20,
  FATTR_NORMAL = 0x80,
};

// One entry found by FindFirst/FindNext.
struct FindRecord {
  uint32_t reserved;    // not filled
  uint32_t size;        // low 32 bits of the file size
  uint32_t attributes;  // FATTR_*
  uint16_t time;        // FAT time of the last write, local
  uint16_t date;        // FAT date of the last write, local
  char name[260];       // long name, NUL-terminated
};

// 1 when path starts with an ASCII letter and its first ':' stands at index 2
// or later (a prefix of several letters, no drive letter), else 0.  File
// dialogs refuse such names with file-error code 4096.
int HasNamePrefix(const char *path);

// 0 when path holds '*' or '?'; 1 when it ends with '/'; else 1 when a search
// for path + "/*.*" finds an entry.  Ends any open enumeration.
int IsDirectory(const char *path);

// 1 when the drive and directory of path + "*.*" finds an entry (the name part
// is ignored), else 0.  Ends any open enumeration.
int DirectoryHasEntries(const char *path);

// Free bytes on drive (0 the current drive, 1 A:, 2 B:, ...), a 64-bit figure
// clamped to 0x7FFFFFFF; 0 when the drive cannot be queried.
uint32_t DiskFreeBytes(int drive);

// The current drive: 0 for A:, 1 for B:, ...; -1 when the current directory
// has no drive letter (a network path).
int CurrentDrive(void);

// Sets the attributes (FATTR_*) of path: attr, or -1 on failure.
int32_t SetAttributes(const char *path, uint32_t attr);

// Deletes path: 0 deleted; -1 when it does not exist (nothing touched); else
// its attributes become FATTR_ARCHIVE alone (read-only, hidden and system
// cleared) and the delete is tried once more: 0 or -1.
int DeleteFileRetry(const char *path);

// Renames (moves) from to to: 0, or -1.  Fails with BVERR_ALREADY_EXISTS when
// to exists: nothing is ever replaced.
int RenameFile(const char *from, const char *to);

// Renames from to to in one step, replacing an existing to: the name to
// always holds the whole old file or the whole of from.  0, or -1.
int RenameReplacing(const char *from, const char *to);

// Gives existing a second name (a hard link; never replaces): 0, or -1.
int LinkFile(const char *existing, const char *newName);

// out (WPATH_BUF bytes) = path with its extension replaced by ".BAK".
void BakName(const char *path, char *out);

// out (WPATH_BUF bytes) = base name + extension of path; returns its length.
int NameAndExtension(const char *path, char *out);

// The Win32 error number of the layer's last failure.
uint32_t LastError(void);

// Stores an error number for LastError (the system sides, the fault layer and
// other seams that share the vocabulary call it).
void SetLastErrorCode(uint32_t code);

// buf (WPATH_BUF bytes) holds a directory, "" or ending with a separator.
// Appends the first name "~~BVW%03X.$$$" (i = 0 .. 64999, hex upper case)
// that no file in that directory has, or "$$$$$$$$.$$$" when all exist.
// Returns 0, or -1 when the directory text is too long (buf unchanged).
// The name is free only at the moment of the test: a caller that creates the
// file itself creates it exclusively (WOPEN_NEW) and asks again when that
// fails with BVERR_FILE_EXISTS.  Prefer MakeTempFile.
int MakeTempName(char *buf);

// Like MakeTempName, but creates the file at once, exclusively, with mode
// (a WOpen mode word; WOPEN_NEW is added): a name that exists by then is
// skipped for the next.  Returns the open handle with buf holding its path,
// or -1 (LastError set; buf holds the directory text again).
FileHandle MakeTempFile(char *buf, unsigned mode);

// Starts an enumeration of pattern (DOS wildcards '*' and '?' in the last
// part, case-blind; "*.*" also matches names without a dot).  0 and rec
// filled when an entry matches, 1 when none does (no search stays open).
// Any enumeration still open is ended first: one search at a time.
int FindFirst(const char *pattern, FindRecord *rec);

// 0 and rec filled; 1 at the end, when the search is closed (also when no
// search is open).
int FindNext(FindRecord *rec);

// Ends the open enumeration, if any.
void FindEnd(void);

#endif
