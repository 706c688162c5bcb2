// wopen -- WOpen and its mode word, and the thin wrappers for reading,
// writing, seeking and closing.  Owns the pointer to the system table
// (fileSys): every call below goes through it, so the fault layer can stand
// in between.  Holds no other state.
#include "lib/wopen.h"

#include <cstring>

#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wfnsplit.h"
#include "lib/wsys.h"

MODULE_ID("wopen", 1);

const FileSys *fileSys = &PlatformFileSys;

const FileSys *FileSysInstall(const FileSys *sys) {
  const FileSys *old = fileSys;
  fileSys = sys ? sys : &PlatformFileSys;
  return old;
}

static int IsRelative(const char *path) {
  return path[0] != '/' && path[0] != '\\' && (path[0] == 0 || path[1] != ':');
}

static int DecodeShare(unsigned mode) {
  switch (mode & WOPEN_SHARE) {
    case WOPEN_DENYALL: return WSYS_SHARE_NONE;
    case WOPEN_DENYWRITE: return WSYS_SHARE_READ;
    case WOPEN_DENYREAD: return WSYS_SHARE_WRITE;
    default: return WSYS_SHARE_ALL;
  }
}

FileHandle WOpen(const char *path, unsigned mode) {
  int access = (int)(mode & WOPEN_ACCESS);
  if (access == 3) access = WSYS_READ;
  int create = (mode & WOPEN_NEW) ? WSYS_CREATE_NEW
               : (mode & WOPEN_CREATE) ? WSYS_CREATE_ALWAYS
                                       : WSYS_OPEN_EXISTING;
  // The search path is for reading only: a create or a write through it
  // would truncate or change whatever same-named file it finds.
  char found[WPATH_BUF];
  if (access == WSYS_READ && create == WSYS_OPEN_EXISTING && IsRelative(path) &&
      path[0] != 0 && fileSys->searchPath(path, found, sizeof found))
    path = found;
  if ((mode & WOPEN_TEMPORARY) && create != WSYS_OPEN_EXISTING) create |= WSYS_DELETE_ON_CLOSE;
  return fileSys->open(path, access, DecodeShare(mode), create);
}

// -1 is no handle here; to Win32 it is the process itself, which "closes".
int WClose(FileHandle h) {
  if (h == BV_NO_FILE) {
    SetLastErrorCode(BVERR_INVALID_HANDLE);
    return -1;
  }
  return fileSys->close(h);
}

int32_t WRead(FileHandle h, void *buf, uint32_t n) { return fileSys->read(h, buf, n); }

// A write that puts fewer bytes than asked without an error found the disk
// full: it says so, so the caller's trace and message name the reason.
int32_t WWrite(FileHandle h, const void *buf, uint32_t n) {
  int32_t put = fileSys->write(h, buf, n);
  if (put >= 0 && (uint32_t)put < n) SetLastErrorCode(BVERR_DISK_FULL);
  return put;
}

uint32_t WSeek(FileHandle h, int32_t offset, int origin) {
  return fileSys->seek(h, offset, origin);
}

int WFlush(FileHandle h) { return fileSys->flush(h); }

uint32_t WTell(FileHandle h) { return fileSys->seek(h, 0, 1); }

int WGetFileTime(FileHandle h, uint32_t *packed) { return fileSys->fileTime(h, packed); }
