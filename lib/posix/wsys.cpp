// wsys, POSIX side: the file layer's system table over POSIX calls, for the
// host tests.  It behaves as Win32 does where the layer's callers can tell:
//   - "X:..." paths live under driveRoot/<x> (Z: is the host's "/", as under
//     Wine); '\' separators become '/' (never a 0x5C trail byte);
//   - errno becomes the Win32 number (ENOENT: 2 or 3 by whether the folder
//     exists); a read-only file (no owner write bit) cannot be opened for
//     writing or deleted; a directory cannot be opened as a file;
//   - rename never replaces its target; replace is rename(2), link link(2);
//   - searches match DOS wildcards themselves, case-blind.
// Sharing modes are not emulated.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wfnsplit.h"
#include "lib/wstr.h"
#include "lib/wsys.h"

MODULE_ID("wsys", 3);

static std::string driveRoot;  // "" until first use: then $BV_DRIVE_ROOT or /tmp/bvdrives

void FileSysSetDriveRoot(const char *root) {
  driveRoot = root && *root ? root : "";
  while (driveRoot.size() > 1 && driveRoot.back() == '/') driveRoot.pop_back();
}

static const std::string &DriveRoot() {
  if (driveRoot.empty()) {
    const char *env = getenv("BV_DRIVE_ROOT");
    FileSysSetDriveRoot(env && *env ? env : "/tmp/bvdrives");
  }
  return driveRoot;
}

// Host folder of drive letter c (any case); "" for Z: (the host root).
static std::string LetterRoot(char c) {
  c = (char)((c | 0x20));
  if (c == 'z') return "";
  return DriveRoot() + "/" + c;
}

// Index of the current drive (0 A:): the letter whose folder holds the
// current directory, else Z: (the host root).
static int HostCurrentDrive(void) {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return 25;
  const std::string &root = DriveRoot();
  size_t n = root.size();
  if (strncmp(cwd, root.c_str(), n) == 0 && cwd[n] == '/' && cwd[n + 1] >= 'a' &&
      cwd[n + 1] <= 'y' && (cwd[n + 2] == '/' || cwd[n + 2] == 0))
    return cwd[n + 1] - 'a';
  return 25;
}

static int IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

static uint32_t ErrnoToWin32(int e, const char *hostPath);

// The host form of a layer path.  0, or -1 with the error stored.
static int HostPath(const char *path, std::string *out) {
  size_t n = strlen(path);
  if (n > WPATH_MAX) {
    SetLastErrorCode(BVERR_FILENAME_EXCED_RANGE);
    return -1;
  }
  if (n == 0) {
    SetLastErrorCode(BVERR_PATH_NOT_FOUND);
    return -1;
  }
  std::string s;
  const char *p = path;
  if (IsAsciiLetter(p[0]) && p[1] == ':') {
    s = LetterRoot(p[0]);
    p += 2;
    if (*p != '/' && *p != '\\') s += "/";  // "C:x": relative to the drive's root
  } else if (p[0] == '/' || p[0] == '\\') {
    s = LetterRoot((char)('a' + HostCurrentDrive()));
  }
  while (*p) {
    unsigned char c = (unsigned char)*p;
    if (IsSjisLead(c) && p[1]) {
      s += p[0];
      s += p[1];
      p += 2;
      continue;
    }
    s += c == '\\' ? '/' : (char)c;
    p++;
  }
  *out = s;
  return 0;
}

static int ParentExists(const char *hostPath) {
  std::string s = hostPath;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  size_t slash = s.rfind('/');
  if (slash == std::string::npos) return 1;  // the current directory
  s.resize(slash == 0 ? 1 : slash);
  struct stat st;
  return stat(s.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static uint32_t ErrnoToWin32(int e, const char *hostPath) {
  switch (e) {
    case ENOENT: return hostPath && !ParentExists(hostPath) ? BVERR_PATH_NOT_FOUND
                                                            : BVERR_FILE_NOT_FOUND;
    case ENOTDIR: return BVERR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return BVERR_ACCESS_DENIED;
    case EEXIST: return BVERR_FILE_EXISTS;
    case EMFILE:
    case ENFILE: return BVERR_TOO_MANY_OPEN_FILES;
    case EBADF: return BVERR_INVALID_HANDLE;
    case ENOMEM: return BVERR_NOT_ENOUGH_MEMORY;
    case EROFS: return BVERR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT: return BVERR_DISK_FULL;
    case ENAMETOOLONG: return BVERR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return BVERR_DIR_NOT_EMPTY;
    case EBUSY:
    case ETXTBSY: return BVERR_SHARING_VIOLATION;
    case EINVAL: return BVERR_INVALID_PARAMETER;
    case EILSEQ: return BVERR_INVALID_NAME;
    default: return BVERR_GEN_FAILURE;
  }
}

static void Fail(int e, const char *hostPath) { SetLastErrorCode(ErrnoToWin32(e, hostPath)); }

// The FAT time word (low 16 bits) and date word (high 16 bits) of t in local
// time; 0 (and -1 returned) outside 1980-2107, which FAT cannot hold.
static int PackLocalTime(time_t t, uint32_t *packed) {
  struct tm tm;
  *packed = 0;
  if (!localtime_r(&t, &tm) || tm.tm_year < 80 || tm.tm_year > 207) return -1;
  uint32_t time = (uint32_t)(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  uint32_t date = (uint32_t)((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  *packed = date << 16 | time;
  return 0;
}

static uint32_t HostAttributes(const struct stat &st) {
  uint32_t a = S_ISDIR(st.st_mode) ? FATTR_DIRECTORY : FATTR_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) a |= FATTR_READONLY;
  return a;
}

// --- handles ----------------------------------------------------------------

static FileHandle PxOpen(const char *path, int access, int, int create) {
  bool deleteOnClose = (create & WSYS_DELETE_ON_CLOSE) != 0;
  create &= WSYS_CREATE_MASK;
  std::string p;
  if (HostPath(path, &p) != 0) return BV_NO_FILE;
  struct stat st;
  int exists = stat(p.c_str(), &st) == 0;
  // Win32 refuses to write, truncate or open as a file these two.
  if (exists && create != WSYS_CREATE_NEW &&
      (S_ISDIR(st.st_mode) ||
       ((access != WSYS_READ || create == WSYS_CREATE_ALWAYS) && !(st.st_mode & S_IWUSR)))) {
    SetLastErrorCode(BVERR_ACCESS_DENIED);
    return BV_NO_FILE;
  }
  int flags = access == WSYS_READ ? O_RDONLY : access == WSYS_WRITE ? O_WRONLY : O_RDWR;
  if (create == WSYS_CREATE_ALWAYS) flags |= O_CREAT | O_TRUNC;
  if (create == WSYS_CREATE_NEW) flags |= O_CREAT | O_EXCL;
  int fd = open(p.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    Fail(errno, p.c_str());
    return BV_NO_FILE;
  }
  if (deleteOnClose) unlink(p.c_str());  // the name goes now, the file with the last close
  return fd;
}

static int32_t PxRead(FileHandle h, void *buf, uint32_t n) {
  if (n > INT32_MAX) n = INT32_MAX;
  ssize_t r;
  do r = read(h, buf, n);
  while (r < 0 && errno == EINTR);
  if (r < 0) {
    Fail(errno, nullptr);
    return -1;
  }
  return (int32_t)r;
}

static int32_t PxWrite(FileHandle h, const void *buf, uint32_t n) {
  if (n > INT32_MAX) n = INT32_MAX;
  const char *p = (const char *)buf;
  uint32_t done = 0;
  while (done < n) {
    ssize_t w = write(h, p + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      Fail(w < 0 ? errno : ENOSPC, nullptr);
      if (done == 0) return -1;
      break;  // a part is written: the count says how much
    }
    done += (uint32_t)w;
  }
  return (int32_t)done;
}

static uint32_t PxSeek(FileHandle h, int32_t offset, int origin) {
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  off_t r = lseek(h, offset, whence);
  if (r < 0) {
    SetLastErrorCode(errno == EINVAL ? BVERR_NEGATIVE_SEEK : ErrnoToWin32(errno, nullptr));
    return 0xFFFFFFFFu;
  }
  return (uint32_t)r;
}

static int PxClose(FileHandle h) {
  if (close(h) == 0) return 0;
  Fail(errno, nullptr);
  return -1;
}

static int PxFileTime(FileHandle h, uint32_t *packed) {
  struct stat st;
  if (fstat(h, &st) != 0) {
    Fail(errno, nullptr);
    return -1;
  }
  if (PackLocalTime(st.st_mtime, packed) != 0) {
    SetLastErrorCode(BVERR_INVALID_PARAMETER);
    return -1;
  }
  return 0;
}

// --- names --------------------------------------------------------------------

static int PxRename(const char *from, const char *to) {
  std::string f, t;
  if (HostPath(from, &f) != 0 || HostPath(to, &t) != 0) return -1;
  struct stat st;
  if (lstat(f.c_str(), &st) != 0) {
    Fail(errno, f.c_str());
    return -1;
  }
  if (renameat2(AT_FDCWD, f.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EINVAL || errno == ENOSYS) {  // no RENAME_NOREPLACE here
    if (lstat(t.c_str(), &st) == 0) {
      SetLastErrorCode(BVERR_ALREADY_EXISTS);
      return -1;
    }
    if (rename(f.c_str(), t.c_str()) == 0) return 0;
  }
  SetLastErrorCode(errno == EEXIST ? BVERR_ALREADY_EXISTS
                   : errno == ENOENT ? BVERR_PATH_NOT_FOUND
                                     : ErrnoToWin32(errno, t.c_str()));
  return -1;
}

static int PxRemove(const char *path) {
  std::string p;
  if (HostPath(path, &p) != 0) return -1;
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) {
    Fail(errno, p.c_str());
    return -1;
  }
  if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))) {
    SetLastErrorCode(BVERR_ACCESS_DENIED);
    return -1;
  }
  if (unlink(p.c_str()) == 0) return 0;
  Fail(errno, p.c_str());
  return -1;
}

// Only the read-only bit has a host form (the write bits); the others are
// accepted and forgotten.
static int PxSetAttributes(const char *path, uint32_t attr) {
  std::string p;
  if (HostPath(path, &p) != 0) return -1;
  struct stat st;
  if (stat(p.c_str(), &st) != 0) {
    Fail(errno, p.c_str());
    return -1;
  }
  mode_t m = st.st_mode & 07777;
  m = (attr & FATTR_READONLY) ? (mode_t)(m & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (m | S_IWUSR);
  if (chmod(p.c_str(), m) == 0) return 0;
  Fail(errno, p.c_str());
  return -1;
}

// --- searches -------------------------------------------------------------------

// One character of a Shift-JIS name: 2 bytes for a lead byte with its trail.
static int CharLen(const char *s) { return IsSjisLead((unsigned char)s[0]) && s[1] ? 2 : 1; }

static int FoldAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; }

// 1 when the characters at m and n match: '?' any, a letter either case, a
// double-byte character byte for byte.
static int CharMatches(const char *m, const char *n) {
  if (*m == '?') return 1;
  int len = CharLen(m);
  if (len != CharLen(n)) return 0;
  return len == 1 ? FoldAscii((unsigned char)*m) == FoldAscii((unsigned char)*n)
                  : memcmp(m, n, 2) == 0;
}

// DOS wildcard match, case-blind for single-byte letters: '*' any run, '?'
// one character; when the name is used up, trailing '.' and '*' of the mask
// match nothing, so "*.*" and "x.*" also take names without a dot.  One
// backtracking point (the last '*'), so the time is length x length at worst.
static int DosMatch(const char *mask, const char *name) {
  const char *star = nullptr, *starName = nullptr;
  while (*name) {
    if (*mask == '*') {
      while (*mask == '*') mask++;
      star = mask;
      starName = name;
    } else if (*mask && CharMatches(mask, name)) {
      mask += *mask == '?' ? 1 : CharLen(mask);
      name += CharLen(name);
    } else if (star) {
      starName += CharLen(starName);  // let the '*' take one more character
      name = starName;
      mask = star;
    } else {
      return 0;
    }
  }
  while (*mask == '.' || *mask == '*') mask++;
  return !*mask;
}

struct PxSearch {
  DIR *dir;            // null for a name without wildcards found as it stands
  std::string folder;  // host folder, ending with '/' (or "" for ".")
  std::string mask;
};

// 0 and rec filled for the entry `name` of the folder, else 1.
static int FillEntry(const std::string &folder, const char *name, FindRecord *rec) {
  if (strlen(name) > sizeof rec->name - 1) return 1;
  std::string full = folder + name;
  struct stat st;
  if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) return 1;
  memset(rec, 0, sizeof *rec);
  rec->size = (uint32_t)st.st_size;
  rec->attributes = HostAttributes(st);
  uint32_t packed;
  PackLocalTime(st.st_mtime, &packed);
  rec->time = (uint16_t)packed;
  rec->date = (uint16_t)(packed >> 16);
  strcpy(rec->name, name);
  return 0;
}

// 0 and rec filled from the next entry that matches, else 1.
static int NextMatch(PxSearch *s, FindRecord *rec) {
  if (!s->dir) return 1;
  while (struct dirent *e = readdir(s->dir)) {
    if (DosMatch(s->mask.c_str(), e->d_name) && FillEntry(s->folder, e->d_name, rec) == 0)
      return 0;
  }
  return 1;
}

static int PxFindFirst(const char *pattern, FindRecord *rec, FindSearch *search) {
  *search = 0;
  std::string p;
  if (HostPath(pattern, &p) != 0) return 1;
  // Split at the last '/': HostPath left no '\' separators, and '/' is
  // never a trail byte.
  size_t slash = p.rfind('/');
  PxSearch *s = new PxSearch;
  s->folder = slash == std::string::npos ? "" : p.substr(0, slash + 1);
  s->mask = slash == std::string::npos ? p : p.substr(slash + 1);
  // A name without wildcards that exists as it stands is the one entry, as
  // the system's own search gives it: no folder is read.  Otherwise (another
  // case of its letters) the folder is read, and so it is for a name ending
  // in '.', which also matches the name without its dots.
  s->dir = nullptr;
  if (!s->mask.empty() && s->mask.find_first_of("*?") == std::string::npos &&
      s->mask.back() != '.' && FillEntry(s->folder, s->mask.c_str(), rec) == 0) {
    *search = (FindSearch)s;
    return 0;
  }
  s->dir = opendir(s->folder.empty() ? "." : s->folder.c_str());
  if (!s->dir) {
    SetLastErrorCode(errno == ENOENT || errno == ENOTDIR ? BVERR_PATH_NOT_FOUND
                                                         : ErrnoToWin32(errno, nullptr));
    delete s;
    return 1;
  }
  if (s->mask.empty() || NextMatch(s, rec) != 0) {
    SetLastErrorCode(BVERR_FILE_NOT_FOUND);
    closedir(s->dir);
    delete s;
    return 1;
  }
  *search = (FindSearch)s;
  return 0;
}

static int PxFindNext(FindSearch search, FindRecord *rec) {
  if (NextMatch((PxSearch *)search, rec) == 0) return 0;
  SetLastErrorCode(BVERR_NO_MORE_FILES);
  return 1;
}

static void PxFindClose(FindSearch search) {
  PxSearch *s = (PxSearch *)search;
  if (s->dir) closedir(s->dir);
  delete s;
}

// --- drives ---------------------------------------------------------------------

static int PxDiskFree(int drive, uint64_t *bytes) {
  std::string where = ".";
  if (drive < 0 || drive > 26) {
    SetLastErrorCode(BVERR_INVALID_DRIVE);
    return -1;
  }
  if (drive > 0) where = LetterRoot((char)('a' + drive - 1)) + "/";
  struct statvfs v;
  if (statvfs(where.c_str(), &v) != 0) {
    SetLastErrorCode(errno == ENOENT ? BVERR_INVALID_DRIVE : ErrnoToWin32(errno, nullptr));
    return -1;
  }
  *bytes = (uint64_t)v.f_bavail * v.f_frsize;
  return 0;
}

static int PxCurrentDrive(void) { return HostCurrentDrive(); }

// The program's directory, then the current directory.
static int PxSearchPath(const char *name, char *out, uint32_t size) {
  std::string rel;
  if (HostPath(name, &rel) != 0) return 0;
  char exe[PATH_MAX], cwd[PATH_MAX];
  std::string dirs[2];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = 0;
    char *slash = strrchr(exe, '/');
    if (slash) dirs[0].assign(exe, (size_t)(slash - exe));
  }
  if (getcwd(cwd, sizeof cwd)) dirs[1] = cwd;
  for (const std::string &d : dirs) {
    if (d.empty()) continue;
    std::string full = d + "/" + rel;
    struct stat st;
    if (stat(full.c_str(), &st) != 0 || full.size() > WPATH_MAX || full.size() >= size) continue;
    strcpy(out, full.c_str());
    return 1;
  }
  return 0;
}

static int PxFlush(FileHandle h) {
  if (fsync(h) == 0) return 0;
  Fail(errno, nullptr);
  return -1;
}

uint32_t PlatformLastError(void) { return LastError(); }

void PlatformSetLastError(uint32_t) {}

int PlatformErrorText(uint32_t, char *, uint32_t) { return 0; }

static int PxReplace(const char *from, const char *to) {
  std::string f, t;
  if (HostPath(from, &f) != 0 || HostPath(to, &t) != 0) return -1;
  if (rename(f.c_str(), t.c_str()) == 0) return 0;
  Fail(errno, errno == ENOENT ? f.c_str() : t.c_str());
  return -1;
}

static int PxLink(const char *existing, const char *newName) {
  std::string f, t;
  if (HostPath(existing, &f) != 0 || HostPath(newName, &t) != 0) return -1;
  if (link(f.c_str(), t.c_str()) == 0) return 0;
  SetLastErrorCode(errno == EEXIST                      ? BVERR_ALREADY_EXISTS
                   : errno == EXDEV                     ? BVERR_NOT_SAME_DEVICE
                   : errno == EPERM || errno == ENOTSUP ? BVERR_NOT_SUPPORTED
                                                        : ErrnoToWin32(errno, t.c_str()));
  return -1;
}

const FileSys PlatformFileSys = {
    PxOpen,   PxRead,   PxWrite,         PxSeek,      PxClose,    PxFileTime,
    PxRename, PxRemove, PxSetAttributes, PxFindFirst, PxFindNext, PxFindClose,
    PxDiskFree, PxCurrentDrive, PxSearchPath, PxFlush, PxReplace, PxLink,
};
