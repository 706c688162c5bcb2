// wopen -- opening files by a small DOS-style mode word, and reading, writing,
// seeking and closing the handles it gives.
//
// Every call goes through the system table of lib/wsys.h, so a test can fail
// any one of them (lib/wfault.h).  Failures return -1 (0xFFFFFFFF for WSeek)
// and leave the Win32 error number in LastError() (lib/wfile.h).
#ifndef BV_WOPEN_H
#define BV_WOPEN_H

#include <cstdint>

#include "lib/bvcore.h"

// The mode word of WOpen.  Bits not named here are ignored.
enum : unsigned {
  WOPEN_READ = 0x0,        // bits 0-1: access (3 counts as read)
  WOPEN_WRITE = 0x1,
  WOPEN_READWRITE = 0x2,
  WOPEN_ACCESS = 0x3,
  WOPEN_DENYALL = 0x10,    // bits 4-6: sharing; 0x10 none
  WOPEN_DENYWRITE = 0x20,  //   others may read
  WOPEN_DENYREAD = 0x30,   //   others may write
  WOPEN_SHARE = 0x70,      //   any other value: others may read and write
  WOPEN_CREATE = 0x1000,   // create, or truncate an existing file
  WOPEN_NEW = 0x2000,      // create, and fail (BVERR_FILE_EXISTS) when the
                           // file exists; wins over WOPEN_CREATE
  WOPEN_TEMPORARY = 0x4000,  // with a create bit: a hidden temporary file that
                             // the system deletes when the handle closes
};

// Opens path with the access, sharing and creation of mode; a created file
// gets the archive attribute.  A relative path ("x", "dir/x"; not "/x", "\x"
// or "C:...") opened for reading only, without a create bit, is looked up
// along the system's search path first (program directory, current
// directory, system directories, PATH) and opened where it is found.  A name
// opened for writing or creating is never looked up: it is taken relative to
// the current directory, so a same-named file elsewhere is left alone.
// Paths may use '/' or '\'; longer than WPATH_MAX bytes: BVERR_FILENAME_EXCED_RANGE.
FileHandle WOpen(const char *path, unsigned mode);

// 0, or -1 when closing failed (the handle is gone either way).
int WClose(FileHandle h);

// Bytes read (0 at the end of the file), or -1.
int32_t WRead(FileHandle h, void *buf, uint32_t n);

// Bytes written (fewer than n when the disk is full), or -1.
int32_t WWrite(FileHandle h, const void *buf, uint32_t n);

// Puts everything written so far on the disk: 0, or -1.  A file that is to
// replace another is flushed before the rename, so a crash leaves either.
int WFlush(FileHandle h);

// origin 0 start, 1 current, 2 end.  The new position, or 0xFFFFFFFF.
uint32_t WSeek(FileHandle h, int32_t offset, int origin);

// The current position (WSeek by 0 from the current position).
uint32_t WTell(FileHandle h);

// *packed = the file's last-write time as a FAT time word (low 16 bits:
// seconds/2 in 0-4, minutes 5-10, hours 11-15) and FAT date word (high 16
// bits: day 0-4, month 5-8, years since 1980 9-15), local time.  0 or -1.
int WGetFileTime(FileHandle h, uint32_t *packed);

#endif
