// wfault -- a fault-injecting file layer for tests: fail the k-th call of a
// kind (open, read, write, ...) with a chosen Win32 error number, or make the
// k-th write short as on a full disk, or the k-th read short; and count
// the calls.
//
// Arming anything puts a wrapper table in front of the system table
// (lib/wsys.h); FaultReset takes it away again, so an unarmed program calls
// the system table directly and pays nothing.  Calls are counted from the
// last FaultReset (or FaultStart), 1-based, per kind.
//
//   FaultStart();  SaveSomething();  int n = FaultCount(FAULT_WRITE);
//   for (int k = 1; k <= n; k++) {
//     FaultReset();  FaultInject(FAULT_WRITE, k, BVERR_WRITE_FAULT);
//     SaveSomething();  ... the old file is still whole ...
//   }
//   FaultReset();
#ifndef BV_WFAULT_H
#define BV_WFAULT_H

#include <cstdint>

// The kinds of call, one for each entry of the system table that can fail.
// MakeTempFile's exclusive creates count as opens; WTell counts as a seek.
enum FaultKind {
  FAULT_OPEN,
  FAULT_READ,
  FAULT_WRITE,
  FAULT_SEEK,
  FAULT_CLOSE,   // a failed close still closes the handle
  FAULT_RENAME,  // RenameFile and RenameReplacing
  FAULT_DELETE,
  FAULT_ATTRIB,  // SetAttributes
  FAULT_FIND,    // FindFirst (the first call of an enumeration)
  FAULT_TIME,    // WGetFileTime
  FAULT_DISKFREE,
  FAULT_FLUSH,   // WFlush
  FAULT_LINK,    // LinkFile
  FAULT_KINDS
};

// Fails the k-th call of kind (and the `times` - 1 calls after it; times < 0:
// every later call) with error: nothing reaches the system, the call returns
// its failure value and LastError() gives error.  Arms the wrapper.
void FaultInject(int kind, int32_t k, uint32_t error, int32_t times = 1);

// Makes the k-th write short: at most `keep` bytes of it are written and that
// count returned, with LastError() = BVERR_DISK_FULL; every later write then
// fails with BVERR_DISK_FULL (the disk stays full).  Arms the wrapper.
void FaultShortWrite(int32_t k, uint32_t keep);

// Makes the k-th read short: it gives at most `keep` bytes (no error), as a
// file cut short behind the reader does.  Arms the wrapper.
void FaultShortRead(int32_t k, uint32_t keep);

// Stops the world after n calls of any kind: from call n + 1 on, every call
// fails (error BVERR_GEN_FAILURE) and nothing more reaches the system, as
// when the program or the machine stops there.  Arms the wrapper.
void FaultStopAfter(int32_t n);

// Calls of every kind together since the last FaultReset/FaultStart.
int32_t FaultTotal(void);

// Arms the wrapper with nothing to fail: calls are only counted.
void FaultStart(void);

// Disarms everything, zeroes the counters, restores the system table.
void FaultReset(void);

// Calls of kind since the last FaultReset/FaultStart (0 when not armed).
int32_t FaultCount(int kind);

// Faults that have fired since the last FaultReset/FaultStart.
int32_t FaultFired(void);

#endif
