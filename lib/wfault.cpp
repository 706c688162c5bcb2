// wfault -- the fault-injecting wrapper of the system table (lib/wsys.h),
// for tests.  Owns the counters and the armed faults:
//   (1) while armed, fileSys points at faultSys and every call is counted
//       in calls[kind] before it is passed on or failed; FaultReset puts the
//       table that was there before back and zeroes everything.
//   (2) a call fails when its count n lies in [from, from + times) of its
//       kind's plan (times < 0: no upper end), or when FaultStopAfter's
//       number of calls of all kinds together has been made.
// A failing call reaches the system only where the test needs it to: a
// failed close still closes, so no handle leaks from a test.
#include "lib/wfault.h"

#include <cstring>

#include "lib/bvcore.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wsys.h"

MODULE_ID("wfault", 2);

struct FaultPlan {
  int32_t from;    // first failing call, 1-based; 0 none
  int32_t times;   // how many from there; < 0 all
  uint32_t error;  // Win32 number to report
};

static const FileSys *inner;        // the table wrapped, null when disarmed
static int32_t calls[FAULT_KINDS];  // see (1)
static FaultPlan plans[FAULT_KINDS];
static int32_t shortWrite;          // the write made short, 0 none
static uint32_t shortKeep;          // bytes that write keeps
static int32_t shortRead;           // the read made short, 0 none
static uint32_t shortReadKeep;      // bytes that read gives
static int32_t fired;
static int32_t stopAfter = -1;      // FaultStopAfter's n, -1 none
static int32_t total;               // calls of every kind

// Counts a call of kind; 1 when it must fail (LastError already set).
static int Fails(int kind) {
  int32_t n = ++calls[kind];
  if (stopAfter >= 0 && ++total > stopAfter) {
    fired++;
    SetLastErrorCode(BVERR_GEN_FAILURE);
    return 1;
  }
  if (stopAfter < 0) total++;
  const FaultPlan &p = plans[kind];
  if (p.from == 0 || n < p.from) return 0;
  if (p.times >= 0 && n >= p.from + p.times) return 0;
  fired++;
  SetLastErrorCode(p.error);
  return 1;
}

static FileHandle FOpen(const char *path, int access, int share, int create) {
  return Fails(FAULT_OPEN) ? BV_NO_FILE : inner->open(path, access, share, create);
}

static int32_t FRead(FileHandle h, void *buf, uint32_t n) {
  if (Fails(FAULT_READ)) return -1;
  if (calls[FAULT_READ] != shortRead || n <= shortReadKeep) return inner->read(h, buf, n);
  fired++;
  return inner->read(h, buf, shortReadKeep);
}

static int32_t FWrite(FileHandle h, const void *buf, uint32_t n) {
  if (Fails(FAULT_WRITE)) return -1;
  int32_t k = calls[FAULT_WRITE];
  if (shortWrite == 0 || k < shortWrite) return inner->write(h, buf, n);
  fired++;
  SetLastErrorCode(BVERR_DISK_FULL);
  if (k > shortWrite) return -1;  // the disk stays full
  uint32_t keep = n < shortKeep ? n : shortKeep;
  if (keep == 0) return 0;
  int32_t done = inner->write(h, buf, keep);
  SetLastErrorCode(BVERR_DISK_FULL);
  return done;
}

static uint32_t FSeek(FileHandle h, int32_t offset, int origin) {
  return Fails(FAULT_SEEK) ? 0xFFFFFFFFu : inner->seek(h, offset, origin);
}

static int FClose(FileHandle h) {
  if (!Fails(FAULT_CLOSE)) return inner->close(h);
  uint32_t err = LastError();
  inner->close(h);
  SetLastErrorCode(err);
  return -1;
}

static int FFileTime(FileHandle h, uint32_t *packed) {
  return Fails(FAULT_TIME) ? -1 : inner->fileTime(h, packed);
}

static int FRename(const char *from, const char *to) {
  return Fails(FAULT_RENAME) ? -1 : inner->rename(from, to);
}

static int FRemove(const char *path) {
  return Fails(FAULT_DELETE) ? -1 : inner->remove(path);
}

static int FSetAttributes(const char *path, uint32_t attr) {
  return Fails(FAULT_ATTRIB) ? -1 : inner->setAttributes(path, attr);
}

static int FFindFirst(const char *pattern, FindRecord *rec, FindSearch *search) {
  return Fails(FAULT_FIND) ? 1 : inner->findFirst(pattern, rec, search);
}

static int FFindNext(FindSearch search, FindRecord *rec) {
  if (stopAfter >= 0 && total >= stopAfter) return 1;  // stopped: nothing more found
  return inner->findNext(search, rec);
}

static void FFindClose(FindSearch search) { inner->findClose(search); }

static int FDiskFree(int drive, uint64_t *bytes) {
  return Fails(FAULT_DISKFREE) ? -1 : inner->diskFree(drive, bytes);
}

static int FCurrentDrive(void) { return inner->currentDrive(); }

static int FSearchPath(const char *name, char *out, uint32_t size) {
  return inner->searchPath(name, out, size);
}

static int FFlush(FileHandle h) { return Fails(FAULT_FLUSH) ? -1 : inner->flush(h); }

static int FReplace(const char *from, const char *to) {
  return Fails(FAULT_RENAME) ? -1 : inner->replace(from, to);
}

static int FLink(const char *existing, const char *newName) {
  return Fails(FAULT_LINK) ? -1 : inner->link(existing, newName);
}

static const FileSys faultSys = {
    FOpen,   FRead,          FWrite,     FSeek,     FClose,      FFileTime,
    FRename, FRemove,        FSetAttributes, FFindFirst, FFindNext, FFindClose,
    FDiskFree, FCurrentDrive, FSearchPath, FFlush, FReplace, FLink,
};

static void Arm(void) {
  if (!inner) inner = FileSysInstall(&faultSys);
}

void FaultStart(void) {
  FaultReset();
  Arm();
}

void FaultInject(int kind, int32_t k, uint32_t error, int32_t times) {
  if (kind < 0 || kind >= FAULT_KINDS || k < 1 || times == 0) return;
  Arm();
  plans[kind].from = k;
  plans[kind].times = times;
  plans[kind].error = error;
}

void FaultShortWrite(int32_t k, uint32_t keep) {
  if (k < 1) return;
  Arm();
  shortWrite = k;
  shortKeep = keep;
}

void FaultShortRead(int32_t k, uint32_t keep) {
  if (k < 1) return;
  Arm();
  shortRead = k;
  shortReadKeep = keep;
}

void FaultStopAfter(int32_t n) {
  if (n < 0) return;
  Arm();
  stopAfter = n;
}

int32_t FaultTotal(void) { return total; }

void FaultReset(void) {
  if (inner) FileSysInstall(inner);
  inner = nullptr;
  memset(calls, 0, sizeof calls);
  memset(plans, 0, sizeof plans);
  shortWrite = 0;
  shortKeep = 0;
  shortRead = 0;
  shortReadKeep = 0;
  fired = 0;
  stopAfter = -1;
  total = 0;
}

int32_t FaultCount(int kind) {
  if (kind < 0 || kind >= FAULT_KINDS) return 0;
  return calls[kind];
}

int32_t FaultFired(void) { return fired; }
