// sub -- small shared services of the editor: the path and work buffer
// pools, zero-filled and global memory, dialogs, the beep, deleting files,
// the double-byte boundary test, and the command TextCompare.
//
// Owns the two scratch pools and the store's hook table (hooks.h).
// Invariants of a pool: inUse[i] is set exactly while buffer i is handed
// out; a pointer that is not one of the pool's buffers came from the heap
// and is freed on release.  Pool buffers are not cleared between uses.
#include "editor/store/sub.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/swapfile.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wsys.h"
#include "lib/wstr.h"
#include "lib/wwindow.h"

MODULE_ID("sub", 1);

const int ReplaceSelDefault = 1;
int NoFileLines(Document *, FileHandle, uint32_t, int, PoolBuffer *, uint32_t *) { return -1; }
int StoreReadsFileLines() { return StoreHook.readFileLines != StoreHooks().readFileLines; }
HOST_RECORD_DEFINE(StoreHooks, StoreHook, STORE_HOOK_ROWS)
uint32_t ModeBits = 0;
char ProgramDir[270] = ".";
int CompareSp2 = 0;

// ---- scratch pools ------------------------------------------------------------

struct ScratchPool {
  int count;
  int size;
  char *block;        // count * size bytes, null while the pool is missing
  bool inUse[WORK_BUFFERS > PATH_BUFFERS ? WORK_BUFFERS : PATH_BUFFERS];
  bool traced;        // debug mode traces buffers 1.. (the work pool)
};

static ScratchPool pathPool = {PATH_BUFFERS, PATH_BUFFER_SIZE, nullptr, {}, false};
static ScratchPool workPool = {WORK_BUFFERS, WORK_BUFFER_SIZE, nullptr, {}, true};

static int poolInit(ScratchPool *p) {
  p->block = (char *)AllocZero((size_t)p->count * (size_t)p->size);
  std::memset(p->inUse, 0, sizeof p->inUse);
  if (!p->block) {
    TRACE0();
    return 0;
  }
  return 1;
}

static void poolFree(ScratchPool *p) {
  std::free(p->block);
  p->block = nullptr;
}

static char *poolGet(ScratchPool *p) {
  for (int i = 0; p->block && i < p->count; i++)
    if (!p->inUse[i]) {
      p->inUse[i] = true;
      if (p->traced && i > 0 && DebugFlag(-1)) DebugPrint("<%d ", i);
      return p->block + (size_t)i * (size_t)p->size;
    }
  return (char *)AllocZero((size_t)p->size);
}

static void poolRelease(ScratchPool *p, char *q) {
  if (!q) return;
  if (p->block && q >= p->block && q < p->block + (size_t)p->count * (size_t)p->size) {
    int i = (int)((q - p->block) / p->size);
    p->inUse[i] = false;
    if (p->traced && i > 0 && DebugFlag(-1)) DebugPrint("%d>", i);
    return;
  }
  std::free(q);
}

int InitPathBuffers() { return poolInit(&pathPool); }
void FreePathBuffers() { poolFree(&pathPool); }
char *GetPathBuffer() { return poolGet(&pathPool); }
void ReleasePathBuffer(char *p) { poolRelease(&pathPool, p); }
int InitWorkBuffers() { return poolInit(&workPool); }
void FreeWorkBuffers() { poolFree(&workPool); }
char *GetWorkBuffer() { return poolGet(&workPool); }
void ReleaseWorkBuffer(char *p) { poolRelease(&workPool, p); }

// ---- memory -------------------------------------------------------------------

void *AllocZero(size_t bytes) { return std::calloc(1, bytes ? bytes : 1); }

void *GlobalAllocLock(unsigned flags, uint32_t bytes) {
  void *p = PlatformGlobalAlloc(flags, bytes);
  if (!p) TRACE("%x %ld", flags, (long)bytes);
  return p;
}

void GlobalUnlockFree(void *p) {
  if (!p) return;
  int rc = PlatformGlobalFree(p);
  if (rc == 1) TRACE("%lx", (unsigned long)(uintptr_t)p);  // still locked: kept
  if (rc < 0) TRACE("%lx %lx", (unsigned long)(uintptr_t)p, (unsigned long)PlatformLastError());
}

// ---- dialogs and sounds ---------------------------------------------------------

void InitDialogTitle(WindowRef dialog) {
  char title[129];
  char caption[160];
  if (PlatformGetWindowText(dialog, title, sizeof title) < 0) title[0] = 0;
  PlatformSetWindowText(dialog, MessageCaption(title, caption));
}

void Beep() {
  if (!(ModeBits & 0x1000)) PlatformBeep();
}

void UpdateAllWindows() {
  StoreHook.updateAllWindows();
}

// ---- files ----------------------------------------------------------------------

static bool isMissing(uint32_t error) {
  return error == BVERR_FILE_NOT_FOUND || error == BVERR_PATH_NOT_FOUND;
}

int DeleteFileForce(const char *name) {
  SetLastErrorCode(0);
  if (DeleteFileRetry(name) == 0) return 0;
  uint32_t error = LastError();
  if (isMissing(error)) return -1;
  return error ? (int)error : 1;
}

int DeleteFileToRecycle(const char *name) {
  if (!IsWindows4() || StoreHook.deleteToRecycleBin == StoreHooks().deleteToRecycleBin)
    return DeleteFileForce(name) == 0 ? 0 : -1;
  FindRecord rec;
  if (FindFirst(name, &rec) != 0) return -1;  // no such file
  FindEnd();
  char system[WPATH_BUF];
  std::snprintf(system, sizeof system, "%s", name);
  for (char *p = system; *p; p++) {
    if (IsSjisLead((unsigned char)*p) && p[1]) {
      p++;  // a trail byte 0x5C is no separator
      continue;
    }
    if (*p == '/') *p = '\\';
  }
  return StoreHook.deleteToRecycleBin(system) < 0 ? -1 : 0;
}

// ---- the double-byte boundary ---------------------------------------------------

bool IsJapaneseMode() {
  // Option -E clears the lead-byte bits of the class table for the run.
  return IsSjisLead(0x81);
}

int CharKindAt(const uint8_t *text, int n) {
  if (n <= 0 || !IsJapaneseMode()) return 1;
  // The position after a byte at or below 0x80 is always a boundary: no
  // lead byte is that small, so the scan may start there.
  if (text[n - 1] <= 0x80) return 1;
  int i = 0;
  if (n >= 2 && text[n - 2] <= 0x80)
    i = n - 1;
  else if (text[n / 2] <= 0x80)
    i = n / 2 + 1;
  while (i < n) i += IsSjisLead(text[i]) || text[i] == 0xFF ? 2 : 1;
  return i == n + 1 ? 2 : 1;
}

// ---- TextCompare ----------------------------------------------------------------

static uint8_t blankTab(uint8_t c) { return c == '\t' ? ' ' : c; }

int CompareLineTexts(const uint8_t *a, int na, const uint8_t *b, int nb, int sp2,
                     int *posA, int *posB) {
  int n = na < nb ? na : nb;
  int i = 0;
  while (i < n && a[i] == b[i]) i++;
  if (i == n && na == nb) return 1;
  if (!sp2) {
    *posA = *posB = i;
    return 0;
  }
  int j = 0;
  i = 0;
  while (i < na && j < nb) {
    uint8_t x = blankTab(a[i]), y = blankTab(b[j]);
    if (x == ' ' && y == ' ') {  // a run of blanks matches a run of any length
      while (i < na && blankTab(a[i]) == ' ') i++;
      while (j < nb && blankTab(b[j]) == ' ') j++;
      continue;
    }
    if (x != y) break;
    i++;
    j++;
  }
  if (i == na && j == nb) return 1;
  *posA = i;
  *posB = j;
  return 0;
}

static int32_t lineCount(Document *doc) {
  int32_t n = 0;
  for (int i = 0; i < doc->blocksUsed; i++) n += doc->blocks[i].records;
  return n;
}

// Copies line `line` of doc into out (WORK_BUFFER_SIZE bytes); reads on when
// the line is not in memory yet.  The length, or -1 past the end.
static int copyLine(Document *doc, int32_t line, uint8_t *out) {
  while (line >= lineCount(doc) && !doc->fullyRead && !DiskFullFlag && !SwapErrorFlag) {
    uint32_t before = doc->totalRows;
    StoreHook.ensureLinesLoaded(doc, (int32_t)doc->totalRows + 300);
    if (doc->totalRows == before) break;
  }
  int32_t rel = line;
  BlockDescriptor *d = line < lineCount(doc) ? LineToBlock(doc, &rel) : nullptr;
  PoolBuffer *b = d ? BlockLock(doc, d) : nullptr;
  if (!b) return -1;
  LineRecord *r = PoolRecordAt(b, rel);
  int n = RecLength(r);
  std::memcpy(out, RecText(r), (size_t)n);
  return n;
}

// The line that holds the cursor's display row.
static int32_t cursorLine(Document *doc) {
  int32_t row = doc->cursorRow, first = 0;
  BlockDescriptor *d = row >= 0 && (uint32_t)row < doc->totalRows
                           ? RowToBlock(doc, &row, &first)
                           : nullptr;
  PoolBuffer *b = d ? BlockLock(doc, d) : nullptr;
  if (!b) return 0;
  LineRecord *r = PoolFirstRecord(b);
  for (int i = 0; i < d->records; i++, r = RecNext(r)) {
    if (row < RecRows(r)) return first + i;
    row -= RecRows(r);
  }
  return first + d->records - 1;
}

void TextCompare() {
  Document *cur = CurrentDocument;
  int prev = -1, oldest = -1;
  if (!cur) return;
  StoreHook.findPrevWindowSlot(&prev, &oldest);
  Document *ref = DocAt(prev);
  if (!ref || ref == cur) return;
  uint8_t *textA = (uint8_t *)GetWorkBuffer();
  uint8_t *textB = (uint8_t *)GetWorkBuffer();
  if (!textA || !textB) {
    ReleaseWorkBuffer((char *)textA);
    ReleaseWorkBuffer((char *)textB);
    Beep();
    return;
  }
  cur->selectionState = 0;
  ref->selectionState = 0;
  int32_t lineA = cursorLine(cur), lineB = cursorLine(ref);
  int posA = 0, posB = 0;
  bool bothEnded = false, stopped = false;
  for (;;) {
    if (DiskFullFlag || SwapErrorFlag) {
      stopped = true;
      break;
    }
    int na = copyLine(cur, lineA, textA);
    int nb = copyLine(ref, lineB, textB);
    if (na < 0 || nb < 0) {  // a document ended
      bothEnded = na < 0 && nb < 0;
      lineA--;
      lineB--;
      posA = posB = 0;
      break;
    }
    if (!CompareLineTexts(textA, na, textB, nb, CompareSp2, &posA, &posB)) break;
    lineA++;
    lineB++;
  }
  ReleaseWorkBuffer((char *)textA);
  ReleaseWorkBuffer((char *)textB);
  if (stopped) return;
  // Behind a maximised window the reference's own row counts are stale:
  // it scrolls by the current window's, and keeps its own afterwards.
  bool borrow = StoreHook.isMaximised(cur);
  uint16_t rows = ref->windowRows, partial = ref->partialWindowRows;
  if (borrow) {
    ref->windowRows = cur->windowRows;
    ref->partialWindowRows = cur->partialWindowRows;
  }
  StoreHook.gotoLine(ref, lineB < 0 ? 0 : lineB, posB, 0x8002);
  StoreHook.makeCursorVisible(ref);
  if (borrow) {
    ref->windowRows = rows;
    ref->partialWindowRows = partial;
  }
  StoreHook.gotoLine(cur, lineA < 0 ? 0 : lineA, posA, 0x8002);
  StoreHook.makeCursorVisible(cur);
  StoreHook.statusText(bothEnded ? "違いは見つかりません" : "違いがありました");
}
