// bvcore -- the few types every module of the system shares, and the seam rules.
//
// Platform-free modules include this header, never <windows.h>.  Anything that
// must reach the operating system goes through a small header of the project's
// own (files, time, the user's answer to a question) with a win32/ and a posix/
// implementation; CMake picks the side, core code has no #ifdef for it.
#ifndef BV_BVCORE_H
#define BV_BVCORE_H

#include <cstddef>
#include <cstdint>

// An open file: the value of a Win32 HANDLE in the product, a POSIX fd on the
// host.  BV_NO_FILE (-1) is "no file" on both sides (INVALID_HANDLE_VALUE).
typedef int32_t FileHandle;
enum { BV_NO_FILE = -1 };

// A window, opaque to the core.  Only the view layer casts it to HWND.
typedef struct BvWindowTag *WindowRef;

// Error numbers: Win32's, on both sides.  The POSIX side maps errno onto them.
// Named with a BVERR_ prefix so a unit that also includes <windows.h> does not
// clash with winerror.h's macros; the values are Win32's own.
enum : uint32_t {
  BVERR_SUCCESS = 0,
  BVERR_INVALID_FUNCTION = 1,
  BVERR_FILE_NOT_FOUND = 2,
  BVERR_PATH_NOT_FOUND = 3,
  BVERR_TOO_MANY_OPEN_FILES = 4,
  BVERR_ACCESS_DENIED = 5,
  BVERR_INVALID_HANDLE = 6,
  BVERR_NOT_ENOUGH_MEMORY = 8,
  BVERR_INVALID_DRIVE = 15,
  BVERR_WRITE_PROTECT = 19,
  BVERR_NOT_READY = 21,
  BVERR_WRITE_FAULT = 29,
  BVERR_READ_FAULT = 30,
  BVERR_GEN_FAILURE = 31,
  BVERR_SHARING_VIOLATION = 32,
  BVERR_LOCK_VIOLATION = 33,
  BVERR_HANDLE_EOF = 38,
  BVERR_HANDLE_DISK_FULL = 39,
  BVERR_NOT_SAME_DEVICE = 17,
  BVERR_NOT_SUPPORTED = 50,
  BVERR_FILE_EXISTS = 80,
  BVERR_INVALID_PARAMETER = 87,
  BVERR_DISK_FULL = 112,
  BVERR_INVALID_NAME = 123,
  BVERR_NEGATIVE_SEEK = 131,
  BVERR_DIR_NOT_EMPTY = 145,
  BVERR_BUSY = 170,
  BVERR_ALREADY_EXISTS = 183,
  BVERR_FILENAME_EXCED_RANGE = 206,
  BVERR_NO_MORE_FILES = 18,
  BVERR_INVALID_DATA = 13,
};

#endif
