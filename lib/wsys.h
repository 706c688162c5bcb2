// wsys -- the system table under the file layer: one function pointer for
// every call that reaches the operating system.  lib/win32/wsys.cpp (Win32
// API) and lib/posix/wsys.cpp (host tests) each define PlatformFileSys;
// wopen and wfile call through fileSys, which points at it unless the fault
// layer (lib/wfault.h) has put its wrapper in between.
//
// Paths reach the table as the layer got them ('/' or '\', Shift-JIS); each
// side turns them into its system's form.  Every entry that fails stores the
// Win32 error number with SetLastErrorCode (lib/wfile.h) before it returns.
#ifndef BV_WSYS_H
#define BV_WSYS_H

#include <cstdint>

#include "lib/bvcore.h"

struct FindRecord;

// open(): access, sharing and creation, already decoded from the mode word.
enum { WSYS_READ = 0, WSYS_WRITE = 1, WSYS_READWRITE = 2 };
enum { WSYS_SHARE_NONE = 0, WSYS_SHARE_READ = 1, WSYS_SHARE_WRITE = 2, WSYS_SHARE_ALL = 3 };
enum { WSYS_OPEN_EXISTING = 0, WSYS_CREATE_ALWAYS = 1, WSYS_CREATE_NEW = 2 };
// Added to create: a temporary, hidden file that the system deletes when its
// handle closes (also when the process dies).
enum { WSYS_CREATE_MASK = 0x3, WSYS_DELETE_ON_CLOSE = 0x100 };

// A search in progress (one side's own record), or 0.
typedef intptr_t FindSearch;

struct FileSys {
  FileHandle (*open)(const char *path, int access, int share, int create);
  int32_t (*read)(FileHandle h, void *buf, uint32_t n);         // n, 0..n, -1
  int32_t (*write)(FileHandle h, const void *buf, uint32_t n);  // 0..n, -1
  uint32_t (*seek)(FileHandle h, int32_t offset, int origin);   // 0xFFFFFFFF
  int (*close)(FileHandle h);                                   // 0, -1
  int (*fileTime)(FileHandle h, uint32_t *packed);              // 0, -1
  int (*rename)(const char *from, const char *to);  // 0, -1; never replaces
  int (*remove)(const char *path);                  // 0, -1
  int (*setAttributes)(const char *path, uint32_t attr);  // 0, -1
  // 0 and *search set with rec filled; 1 when nothing matches.
  int (*findFirst)(const char *pattern, FindRecord *rec, FindSearch *search);
  int (*findNext)(FindSearch search, FindRecord *rec);  // 0, 1 at the end
  void (*findClose)(FindSearch search);
  // Free bytes available on drive (0 current, 1 A:, ...): 0, or -1.
  int (*diskFree)(int drive, uint64_t *bytes);
  int (*currentDrive)(void);  // 0 for A:
  // Full path of a relative name found along the search path: 1, or 0.
  // A miss is no failure: the last error is left as it was.
  int (*searchPath)(const char *name, char *out, uint32_t size);
  // Writes what the system holds of the file to the disk: 0, or -1.
  int (*flush)(FileHandle h);
  // Renames from to to in one step that replaces an existing to (also a
  // read-only one): at every moment the name to stands for the old file or
  // for from, never for nothing; written through to the disk.  0, or -1.
  int (*replace)(const char *from, const char *to);
  // Gives the file existing the second name newName (a hard link); never
  // replaces.  0, or -1 (BVERR_NOT_SUPPORTED where the file system or the
  // system has no links, BVERR_NOT_SAME_DEVICE across drives).
  int (*link)(const char *existing, const char *newName);
};

extern const FileSys PlatformFileSys;

// What the layer calls through.  Only FileSysInstall changes it.
extern const FileSys *fileSys;

// Puts sys in place (null: the platform's own table); returns the old one.
const FileSys *FileSysInstall(const FileSys *sys);

// The system's own last error number (Win32's GetLastError; the file
// layer's on the host, which has no such word), and setting it.  It follows
// the layer's (SetLastErrorCode calls PlatformSetLastError), so a trace
// taken after a layer failure logs that failure.
uint32_t PlatformLastError(void);
void PlatformSetLastError(uint32_t code);

// out (size bytes) = the system's own text for a Win32 error number, one
// line without its full stop: 1, or 0 when the system has none.
int PlatformErrorText(uint32_t code, char *out, uint32_t size);

// POSIX side: "X:..." paths live under root/<x> (x the drive letter in lower
// case), except Z:, which is the host's "/" as under Wine.  The default root
// is $BV_DRIVE_ROOT, else /tmp/bvdrives.  The Win32 side has real drives and
// ignores the call.
void FileSysSetDriveRoot(const char *root);

#endif
