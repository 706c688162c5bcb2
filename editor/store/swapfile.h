// swapfile -- where the text pool puts the blocks it evicts whose text no
// file holds (an unedited block of a file goes back to that file).
//
// The swap file is a flat array of 16384-byte slots; one slot holds one
// PoolBuffer image: its header and the bytes of line records it uses (the
// rest of the buffer is not written), rounded up to SWAP_GRAIN.  The pool
// (block.cpp) reaches it only through the SwapLayer below, so tests can put a
// double in its place that fails on demand.  The swap file module installs
// its own layer when it opens the file (and removes it when it closes); with
// no layer installed there is nowhere to evict to, and an eviction behaves as
// a failed write (a block its file holds is forgotten; the text of any other
// is lost and reads back as "?" lines).
#ifndef BV_STORE_SWAPFILE_H
#define BV_STORE_SWAPFILE_H

#include <cstdint>
#include "lib/hostrec.h"

enum {
  SWAP_SLOT_SIZE = 16384,
  SWAP_NO_SLOT = 0x3FFF,   // the slot value that means "no slot"
  SWAP_GRAIN = 64,         // a slot's bytes are moved in steps of 64 (cache lines)
};

// The bytes a slot moves for an image of `bytes` bytes (1 .. 16384).
inline int SwapSlotBytes(int bytes) {
  int n = (bytes + SWAP_GRAIN - 1) / SWAP_GRAIN * SWAP_GRAIN;
  return n < SWAP_GRAIN ? SWAP_GRAIN : n > SWAP_SLOT_SIZE ? SWAP_SLOT_SIZE : n;
}

// The calls the pool makes.  The transfers are one attempt each and never
// ask anything: the pool is in the middle of an operation while it calls
// them.  The questions come afterwards, when the pool is whole again:
//   write(buffer, bytes) -> a new slot holding the first `bytes` bytes of
//                         buffer (1 .. 16384; buffer has SwapSlotBytes of
//                         them, the layer may move that many), or -1;
//   read(buffer, slot) -> 1 with the slot's bytes read back, the slot kept
//                         (it stays in use until freeSlot), or 0
//                         (SWAP_NO_SLOT gives 0 at once);
//   freeSlot(slot)     -> the slot may be reused (its copy is no longer wanted);
//   askRetry()         -> the retry question after a failed transfer: 1 try
//                         again, 0 the user gave up.  Null: never retried;
//   afterOperation()   -> shows what a transfer held back (the warning about
//                         the swap drive's free space).  Null: nothing;
//   peek(buffer, slot, count) -> 1 with the bytes of each of the count slots
//                         from `slot` on (all in use) read into buffer, slot
//                         slot + k at buffer + k * 16384, the slots kept; 0
//                         when any is not in use or the read failed.  Null: no
//                         peeking (the pool then takes the block in);
//   inUse()            -> the slots in use, for the pool's checks.  Null: not
//                         counted;
//   patch(buffer, slot, from, to) -> 1 when bytes from .. to - 1 of the slot
//                         (in use) are those of buffer (a whole image: the
//                         layer may write more of its bytes, up to
//                         SwapSlotBytes(to)), the slot then holding at least
//                         `to` bytes; 0 when the write failed, the slot's
//                         bytes then not to be trusted.  Null: no patching
//                         (the pool writes the whole image to a new slot).
struct SwapLayer {
  int (*write)(const void *buffer, int bytes);
  int (*read)(void *buffer, int slot);
  void (*freeSlot)(int slot);
  int (*askRetry)();
  void (*afterOperation)();
  int (*peek)(void *buffer, int slot, int count);
  int (*inUse)();
  int (*patch)(const void *buffer, int slot, int from, int to);
};

// Installs the layer the pool evicts through (null: none); returns the one
// before.  Kept by the pool (block.cpp).
const SwapLayer *SetSwapLayer(const SwapLayer *layer);

// The swap file itself (swapfile.cpp): SwapOpen installs these as the
// pool's layer, SwapClose removes them.
int SwapOpen();
void SwapClose();
int SwapWrite(const void *buffer, int bytes);
int SwapRead(void *buffer, int slot);
void SwapFreeSlot(int slot);
int SwapSlotsInUse();
// The pool's side of them: one attempt, no question (SwapWrite and SwapRead
// are these with the question and the warning around them).
int SwapTryWrite(const void *buffer, int bytes);
int SwapTryRead(void *buffer, int slot);
int SwapTryPeek(void *buffer, int slot, int count);
int SwapTryPatch(const void *buffer, int slot, int from, int to);
// The retry question: 1 when the user wants another try.  No leaves
// SwapErrorFlag set and gets the frame out of the way.
int SwapAskRetry();
// Shows the free-space warning that a slot allocation found due, if any.
void SwapShowWarning();

// Sets the countdown to 0: the next slot allocation checks the free space
// (after saves and backups, and when the program is activated).
void SwapCheckNow();
// The free-space check itself with its warning (also run by the frame on
// activation).  Inside a transfer only the measuring part runs; the warning
// waits for SwapShowWarning.
void SwapCheckDisk();
// Free bytes of the swap file's drive.
uint32_t SwapFreeBytes();

// The SwapDir setting: the directory of the swap file; empty = the system's
// temporary directory.
extern char SwapDir[270];

// What the swap file needs of the frame.  Defaults: nothing happens
// (minimize), no other window counts as active, the path is kept as made.
struct SwapHooks {
  void (*minimizeFrame)() = DoesNothing;          // the user gave up: out of the way
  int (*otherWindowActive)() = DoesNothing;       // 1 when a window of the program other
                                    // than the frame is active (a dialog)
  void (*normalizePath)(char *path) = DoesNothing;  // full path in the system's form
};
#define SWAP_HOOK_ROWS(X) \
  X(minimizeFrame, nullptr) \
  X(otherWindowActive, nullptr) \
  X(normalizePath, nullptr)
HOST_RECORD_DECLARE(SwapHooks, SwapHook)

// Flags of the text store, read by painting and every long loop.
extern bool DiskFullFlag;   // the swap drive has 128 KB or less free
extern bool SwapErrorFlag;  // a swap read or write failed and the user gave up
extern bool DiskBusyFlag;   // a disk message is on screen: windows do not paint

#endif
