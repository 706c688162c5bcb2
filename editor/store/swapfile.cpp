// swapfile -- the one swap file: a flat array of 16384-byte slots that takes
// the pool buffers the text pool evicts whose text no file holds (edited
// blocks, new documents, buffers), the bitmap of slots in use with the bytes
// each holds, and the watch over the free space of its drive.
//
// Owns the SwapFile record below and the three flags' swap-side moves.
// Invariants:
//   (1) a slot n is handed out only when n < slot count <= SWAP_SLOT_LIMIT,
//       so it fits the bitmap and never equals SWAP_NO_SLOT;
//   (2) every slot below the search start has its bit set;
//   (3) slot n holds bytes[n] bytes from its start (the image given to the
//       write, rounded up by SwapSlotBytes; set with its bit); a write or
//       read that did not move exactly those bytes is a failure.  A read
//       keeps the slot: only SwapFreeSlot gives it back, so the pool may
//       keep a copy of a block it has taken in (see block.cpp), and
//       rewrite only the bytes that changed in it (SwapTryPatch: whole
//       steps of SWAP_GRAIN, the slot's bytes growing to cover them).
//   (4) the pool's transfers (SwapTryWrite, SwapTryRead) never show anything:
//       a free-space warning found due while allocating waits in `warning`
//       until SwapShowWarning, and the retry question is the pool's to ask
//       (SwapAskRetry) once its operation has left it whole.  A message box
//       runs a message loop, and a window painted from it must not find the
//       pool half way through an eviction.
// States:  closed --SwapOpen--> open --SwapClose--> closed.  While open, this
// module is the pool's swap layer (SetSwapLayer); giving up a retry leaves
// SwapErrorFlag set until the frame is restored (the frame clears it).
// DiskFullFlag, set by a full drive, goes when the frame is restored or when
// the drive is found to have room again after the warning or a Yes to the
// retry question.
// The pool (block.cpp) decides what a lost block becomes.
#include "editor/store/swapfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/store/error.h"
#include "editor/store/savesys.h"
#include "editor/store/sub.h"
#include "lib/ask.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wopen.h"

MODULE_ID("swapfile", 3);

enum {
  SWAP_BITMAP_BYTES = 4000,
  // Slots stay below both the "no slot" value and the bitmap's end.
  SWAP_SLOT_LIMIT = SWAP_NO_SLOT < SWAP_BITMAP_BYTES * 8 ? SWAP_NO_SLOT : SWAP_BITMAP_BYTES * 8,
  SWAP_FULL_BYTES = 0x20000,  // at or below: the disk counts as full
  SWAP_WARN_BYTES = 0x40000,  // at or below: warn
  SWAP_CHECK_SOON = 4,        // allocations before the next check when low
  HELP_SWAPDIR = 432,
  HELP_TEMPDIR = 415,
};

char SwapDir[270] = "";
HOST_RECORD_DEFINE(SwapHooks, SwapHook, SWAP_HOOK_ROWS)

static struct {
  FileHandle handle;
  bool open;
  char name[WPATH_BUF];    // directory + "~~BVW%03X.$$$"
  uint8_t *bitmap;         // SWAP_BITMAP_BYTES, bit set = slot in use
  uint16_t *bytes;         // SWAP_SLOT_LIMIT entries: the bytes each slot holds, see (3)
  int32_t count;           // slots ever handed out: the file's size in slots
  int32_t searchStart;     // lowest slot that may be free, see (2)
  int32_t countdown;       // allocations left before the next free-space check
  uint32_t freeBytes;      // at the last check
  int warning;             // WARN_*: a warning found due and not shown yet, see (4)
} swf = {BV_NO_FILE, false, "", nullptr, nullptr, 0, 0, 0, 0, 0};

enum { WARN_NONE, WARN_LOW, WARN_FULL };

static const SwapLayer fileLayer = {SwapTryWrite, SwapTryRead, SwapFreeSlot, SwapAskRetry,
                                    SwapShowWarning, SwapTryPeek,  SwapSlotsInUse,
                                    SwapTryPatch};

static void measureDisk();
static bool roomMadeAgain();

static const char TITLE_INIT[] = "初期化";
static const char RETRY_TEXT[] =
    "一時ファイルエラー\nリトライしますか?\n[いいえ]を選ぶとデータが破壊されます";
static const char FULL_TEXT[] =
    "一時ファイル用のディスクがいっぱいです\n\n編集を続行するのは危険です !!\n"
    "ドライブ %c: の空き容量を増やしてください\nまたは、ただちにＢＶを終了してください";

static bool debugMode() { return DebugFlag(-1) != 0; }

static bool slotInUse(int32_t n) { return (swf.bitmap[n >> 3] >> (n & 7)) & 1; }
static void setSlot(int32_t n) { swf.bitmap[n >> 3] |= (uint8_t)(1u << (n & 7)); }
static void clearSlot(int32_t n) { swf.bitmap[n >> 3] &= (uint8_t) ~(1u << (n & 7)); }

static void minimizeFrame() {
  SwapHook.minimizeFrame();
}

// ---- opening and closing ---------------------------------------------------------

// The drive of the swap file: 1 for A:, ...; 0 (the current drive) without one.
static int swapDrive() {
  char c = swf.name[0];
  if (swf.name[1] != ':') return 0;
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
  return 0;
}

uint32_t SwapFreeBytes() { return DiskFreeBytes(swapDrive()); }

// Creates the swap file in dir; 1, or 0 with the system error traced.
static int createIn(const char *dir) {
  char buf[WPATH_BUF];
  std::snprintf(buf, sizeof buf, "%s", dir);
  size_t n = std::strlen(buf);
  if (n > 0 && buf[n - 1] != '\\' && buf[n - 1] != '/') {
    if (n + 1 >= WPATH_MAX) return 0;
    std::strcat(buf, "/");
  }
  if (!PlatformIsFixedDisk(buf)) Beep();
  FileHandle h =
      MakeTempFile(buf, WOPEN_READWRITE | WOPEN_DENYALL | WOPEN_CREATE | WOPEN_TEMPORARY);
  if (h == BV_NO_FILE) {
    TRACE("%s %d", buf, (int)LastError());
    return 0;
  }
  SwapHook.normalizePath(buf);
  std::snprintf(swf.name, sizeof swf.name, "%s", buf);
  swf.handle = h;
  swf.open = true;
  swf.freeBytes = SwapFreeBytes();
  return 1;
}

int SwapOpen() {
  if (swf.open) return 1;
  swf.bitmap = (uint8_t *)AllocZero(SWAP_BITMAP_BYTES);
  swf.bytes = (uint16_t *)AllocZero(sizeof(uint16_t) * SWAP_SLOT_LIMIT);
  if (!swf.bitmap || !swf.bytes) {
    TRACE0();
    std::free(swf.bitmap);
    std::free(swf.bytes);
    swf.bitmap = nullptr;
    swf.bytes = nullptr;
    return 0;
  }
  swf.count = 0;
  swf.searchStart = 0;
  swf.countdown = 0;
  swf.warning = WARN_NONE;
  if (SwapDir[0]) {
    if (createIn(SwapDir)) goto opened;
    MessageDialogPrintf(TITLE_INIT, MD_OK, HELP_SWAPDIR,
                        "%s\n一時ファイルを作成できません\n起動後、共通設定(システム)で"
                        "「一時ファイルディレクトリ」を正しく設定してください。",
                        SwapDir);
  }
  {
    char temp[WPATH_BUF];
    if (!PlatformTempDir(temp)) temp[0] = 0;
    if (!createIn(temp)) {
      MessageDialogPrintf(TITLE_INIT, MD_OK, HELP_TEMPDIR,
                          "%s\n一時ファイルを作成できませんでした", temp);
      TRACE("%s", temp);
      std::free(swf.bitmap);
      std::free(swf.bytes);
      swf.bitmap = nullptr;
      swf.bytes = nullptr;
      return 0;
    }
  }
opened:
  SetSwapLayer(&fileLayer);
  return 1;
}

void SwapClose() {
  if (swf.open) {
    SetSwapLayer(nullptr);
    WClose(swf.handle);  // the system deletes the file
  }
  swf.handle = BV_NO_FILE;
  swf.open = false;
  std::free(swf.bitmap);
  std::free(swf.bytes);
  swf.bitmap = nullptr;
  swf.bytes = nullptr;
  swf.count = 0;
  swf.searchStart = 0;
}

// ---- slots ------------------------------------------------------------------------

// The first free slot from the search start, else a new one at the end (the
// file grows; the free space is checked first).  -1 when the file has no
// slot left under the limit (1).
static int32_t allocSlot() {
  for (int32_t n = swf.searchStart; n < swf.count; n++)
    if (!slotInUse(n)) {
      swf.searchStart = n + 1;
      return n;
    }
  swf.searchStart = swf.count;
  measureDisk();  // the warning, if due, waits: see (4)
  if (swf.count >= SWAP_SLOT_LIMIT) return -1;
  swf.searchStart = swf.count + 1;
  return swf.count++;
}

void SwapFreeSlot(int slot) {
  if (!swf.bitmap || slot < 0 || slot >= swf.count) return;
  clearSlot(slot);
  if (slot < swf.searchStart) swf.searchStart = slot;
}

int SwapSlotsInUse() {
  int n = 0;
  for (int32_t s = 0; swf.bitmap && s < swf.count; s++) n += slotInUse(s);
  return n;
}

// Moves the file to byte `from` of slot n: 1, or 0.
static int seekSlot(int32_t n, int32_t from = 0) {
  uint32_t at = (uint32_t)n * SWAP_SLOT_SIZE + (uint32_t)from;
  return WSeek(swf.handle, (int32_t)at, 0) == at;
}

int SwapAskRetry() {
  SwapErrorFlag = true;
  DiskBusyFlag = true;
  int a = MessageBoxPrintf(nullptr, ASK_YESNO | ASK_ICONEXCLAMATION, "%s", RETRY_TEXT);
  DiskBusyFlag = false;
  if (a == ANSWER_YES) {
    SwapErrorFlag = false;
    roomMadeAgain();  // the user may have made room before answering
    return 1;
  }
  minimizeFrame();
  return 0;
}

int SwapTryWrite(const void *buffer, int bytes) {
  if (!swf.open || bytes <= 0 || bytes > SWAP_SLOT_SIZE) return -1;
  int32_t n = allocSlot();
  if (n < 0) {
    TRACE("swap file full %d", (int)swf.count);
    return -1;
  }
  if (debugMode()) DebugPrint("{O=%u}", (unsigned)n);
  int32_t put = SwapSlotBytes(bytes);
  if (seekSlot(n) && WWrite(swf.handle, buffer, (uint32_t)put) == put) {
    setSlot(n);
    swf.bytes[n] = (uint16_t)put;
    return n;
  }
  uint32_t err = LastError();
  TRACE("%d %lx %d", (int)n, (unsigned long)((uint32_t)n * SWAP_SLOT_SIZE), (int)err);
  TRACE("%ld bytes free", (long)SwapFreeBytes());
  swf.countdown = 0;
  SwapFreeSlot(n);  // its bit was never set: only the search start moves back
  return -1;
}

int SwapTryRead(void *buffer, int slot) {
  if (slot == SWAP_NO_SLOT) return 0;
  if (!swf.open || slot < 0 || slot >= swf.count) {
    TRACE("bad block number=%d %d", slot, (int)swf.count);
    return 0;
  }
  if (!slotInUse(slot)) {
    TRACE("read of free slot %d", slot);
    return 0;
  }
  if (!seekSlot(slot)) {
    TRACE("%d %lx %d", slot, (unsigned long)((uint32_t)slot * SWAP_SLOT_SIZE),
          (int)LastError());
    return 0;
  }
  int32_t want = swf.bytes[slot], got = WRead(swf.handle, buffer, (uint32_t)want);
  if (got != want) {
    TRACE("%d %lx %d %d", slot, (unsigned long)((uint32_t)slot * SWAP_SLOT_SIZE), (int)got,
          (int)LastError());
    return 0;
  }
  return 1;
}

// One read for a run of slots in use, from the first slot's start to the
// last one's bytes (the unused ends of the others come along).
int SwapTryPeek(void *buffer, int slot, int count) {
  if (!swf.open || count <= 0 || slot < 0 || slot + count > swf.count) return 0;
  for (int i = 0; i < count; i++)
    if (!slotInUse(slot + i)) {
      TRACE("peek of free slot %d", slot + i);
      return 0;
    }
  uint32_t bytes = (uint32_t)(count - 1) * SWAP_SLOT_SIZE + swf.bytes[slot + count - 1];
  if (!seekSlot(slot) || WRead(swf.handle, buffer, bytes) != (int32_t)bytes) {
    TRACE("%d %d %d", slot, count, (int)LastError());
    return 0;
  }
  return 1;
}

// The changed bytes of a slot's image, in whole steps.  A failed write
// leaves the slot in use (its owner frees it) with bytes not to be trusted.
int SwapTryPatch(const void *buffer, int slot, int from, int to) {
  if (!swf.open || slot < 0 || slot >= swf.count || !slotInUse(slot) || from < 0 || from >= to ||
      to > SWAP_SLOT_SIZE)
    return 0;
  int32_t start = from / SWAP_GRAIN * SWAP_GRAIN, end = SwapSlotBytes(to);
  if (!seekSlot(slot, start) ||
      WWrite(swf.handle, (const uint8_t *)buffer + start, (uint32_t)(end - start)) != end - start) {
    TRACE("%d %d %d %d", slot, (int)start, (int)end, (int)LastError());
    swf.countdown = 0;
    return 0;
  }
  if (end > swf.bytes[slot]) swf.bytes[slot] = (uint16_t)end;
  return 1;
}

// A slot taken by a failed read stays taken: a bad slot number is no retry.
static bool readable(int slot) {
  return slot != SWAP_NO_SLOT && swf.open && slot >= 0 && slot < swf.count;
}

int SwapWrite(const void *buffer, int bytes) {
  if (!swf.open) return -1;
  for (;;) {
    int n = SwapTryWrite(buffer, bytes);
    SwapShowWarning();
    if (n >= 0) return n;
    if (!SwapAskRetry()) return -1;
  }
}

int SwapRead(void *buffer, int slot) {
  if (!readable(slot)) return SwapTryRead(buffer, slot);
  for (;;) {
    if (SwapTryRead(buffer, slot)) return 1;
    if (!SwapAskRetry()) return 0;
  }
}

// ---- the free space -------------------------------------------------------------

void SwapCheckNow() { swf.countdown = 0; }

// The warning about the swap drive; DiskBusyFlag while it is on screen.
static void warnFull() {
  int letter = swapDrive() ? 'A' + swapDrive() - 1 : '?';
  Beep();
  DiskBusyFlag = true;
  MessageBoxPrintf(nullptr, ASK_OK | ASK_ICONINFORMATION, FULL_TEXT, letter);
  DiskBusyFlag = false;
}

// A full drive that has room again (the user made some while a box was on
// screen): the free space is measured anew, and above the full mark the
// disk-full flag goes, so the long loops it stops go on.  true when it went.
static bool roomMadeAgain() {
  if (!DiskFullFlag || !swf.open) return false;
  uint32_t free = SwapFreeBytes();
  swf.freeBytes = free;
  if (free <= SWAP_FULL_BYTES) return false;
  DiskFullFlag = false;
  swf.countdown = 0;  // the next allocation checks again
  return true;
}

// The measuring half of the check: flags and countdown; the warning it finds
// due is left in swf.warning.  DiskFullFlag is set at once on a full drive,
// so lazy reading and long loops stop before the warning is even shown.
static void measureDisk() {
  if (!swf.open) return;
  if (swf.countdown > 0) {
    swf.countdown--;
    if (debugMode()) DebugPrint("%d ", (int)swf.countdown);
    return;
  }
  uint32_t free = SwapFreeBytes();
  swf.freeBytes = free;
  if (debugMode()) DebugPrint("DCheck %ld Free ", (long)free);
  if (!DiskFullFlag && swf.warning == WARN_NONE) {
    if (free <= SWAP_FULL_BYTES) {
      DiskFullFlag = true;
      swf.warning = WARN_FULL;
      return;
    }
    if (free <= SWAP_WARN_BYTES) {
      swf.warning = WARN_LOW;
      swf.countdown = SWAP_CHECK_SOON;
      return;
    }
  }
  // One check per 32 KB that could still be written.
  swf.countdown = free / 0x4000 <= 16 ? SWAP_CHECK_SOON : (int32_t)(free / 0x8000);
}

void SwapShowWarning() {
  int w = swf.warning;
  swf.warning = WARN_NONE;
  if (w == WARN_FULL) {
    DiskFullFlag = true;
    warnFull();
    if (roomMadeAgain()) return;
    bool other = SwapHook.otherWindowActive();
    if (!other)
      minimizeFrame();  // the flag stays until the frame is restored or room is made
    else
      DiskFullFlag = false;
  } else if (w == WARN_LOW) {
    DiskFullFlag = true;  // only while the warning shows
    warnFull();
    DiskFullFlag = false;
  }
}

void SwapCheckDisk() {
  measureDisk();
  SwapShowWarning();
}
