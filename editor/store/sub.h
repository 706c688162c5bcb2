// sub -- small shared services: scratch buffer pools, zero-filled and global
// memory, dialogs, the beep, deleting files, the double-byte boundary test,
// and the command TextCompare.
#ifndef BV_STORE_SUB_H
#define BV_STORE_SUB_H

#include <cstddef>
#include <cstdint>

#include "lib/bvcore.h"

enum {
  PATH_BUFFERS = 10,
  PATH_BUFFER_SIZE = 302,
  WORK_BUFFERS = 5,
  WORK_BUFFER_SIZE = 8192,
};

// Path buffers (302 bytes) and work buffers (8192 bytes): the first free pool
// buffer, or a new zero-filled heap block when all are taken or the pool is
// missing (null only when that fails too).  Release takes either kind back;
// null is ignored.
int InitPathBuffers();
void FreePathBuffers();
char *GetPathBuffer();
void ReleasePathBuffer(char *p);
int InitWorkBuffers();
void FreeWorkBuffers();
char *GetWorkBuffer();
void ReleaseWorkBuffer(char *p);

// Zero-filled heap memory, or null.  Free it with std::free.
void *AllocZero(size_t bytes);

// Global memory flags (GMEM_*).
enum { GMEM_FLAG_MOVEABLE = 0x2, GMEM_FLAG_ZEROINIT = 0x40, GMEM_FLAG_SHARE = 0x2000 };
// Locked global memory, or null (traced).  GlobalUnlockFree takes it back.
void *GlobalAllocLock(unsigned flags, uint32_t bytes);
void GlobalUnlockFree(void *p);

// 2 when cutting text at n would split a character (the byte at n - 1 is a
// lead byte or the escape 0xFF of a pair), else 1.  Always 1 outside
// Japanese mode.
int CharKindAt(const uint8_t *text, int n);
// Japanese mode: on unless option -E switched double-byte handling off.
bool IsJapaneseMode();

// Gives a dialog control the system's fixed font.
void SetFixedFont(WindowRef dialog, int controlId);
// Adds the context-help extended style on the Windows versions that have it
// (4 and later, NT 3.51).
void SetContextHelpStyle(WindowRef window);

// The warning sound, silent with BVMODE bit 0x1000.
void Beep();
// A dialog's title becomes "ＢＶ32 : <its title>".
void InitDialogTitle(WindowRef dialog);
// 0 deleted, -1 no such file, else failed; a read-only file is deleted too.
int DeleteFileForce(const char *name);
// Into the recycle bin where the shell library offers it, else deleted:
// 0 or -1 (also -1 for a missing file).
int DeleteFileToRecycle(const char *name);
void UpdateAllWindows();

// The command: compares the current document with the one activated before
// it, from the cursor lines on, and reports in the status bar.
void TextCompare();
// Settings: a run of blanks and tabs matches a run of any length.
extern int CompareSp2;
// The comparison of two lines that TextCompare runs (exposed for tests):
// 1 when they count as equal, else 0 with the two positions of the first
// difference.  sp2: CompareSp2.  Needs no buffers.
int CompareLineTexts(const uint8_t *a, int na, const uint8_t *b, int nb, int sp2,
                     int *posA, int *posB);

// The platform's side (sub/<platform>/).
void PlatformBeep();
void *PlatformGlobalAlloc(unsigned flags, uint32_t bytes);  // locked
int PlatformGlobalFree(void *p);  // 0 freed, 1 still locked, -1 failed
int PlatformGetWindowText(WindowRef w, char *out, int size);
void PlatformSetWindowText(WindowRef w, const char *text);

#endif
