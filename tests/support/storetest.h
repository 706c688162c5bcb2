// storetest -- a store fixture for tests over the text pool: a pool of a
// given size over the swap double, the table's side buffers, the scratch
// pools, and helpers that fill a document with lines and read them back.
// Header-only: it calls into bvstore, which the store tests link.
#ifndef BV_TESTS_STORETEST_H
#define BV_TESTS_STORETEST_H

#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/hooks.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "lib/wopen.h"
#include "tests/support/swapdouble.h"

// Brings the store up with `kilobytes` of pool (160 gives the smallest pool,
// 10 blocks) and the swap double in place; every record is cleared.
inline void StoreTestUp(int kilobytes = 160) {
  SwapDoubleReset();
  SetSwapLayer(&SwapDouble);
  BlockChecksAlways = true;
  for (Document &d : DocumentTable) d = Document();
  InitWorkBuffers();
  InitPathBuffers();
  AllocDocumentBuffers();
  TextPoolCreate(kilobytes);
}

// The loader installed with its read buffers, reading whole files and asking
// nothing (no question about new or binary files, no sharing): opens go
// straight through.  FreeReadBuffers takes the buffers back.
inline void StoreTestLoaderUp() {
  LoaderInstallHooks();
  AllocReadBuffers();
  OpenReadSize = 0;
  FileClose = 0;
  QueryOpenNew = 0;
  QueryOpenBinary = 0;
  ShareMode = 0;
}

// Closes the file every document holds open, then takes the store and the
// loader's buffers down (the end of a test that opened files).
inline void StoreTestDown();
inline void StoreTestFilesDown() {
  for (Document &d : DocumentTable)
    if (d.fileHandle > 0) {
      WClose(d.fileHandle);
      d.fileHandle = BV_NO_FILE;
    }
  StoreTestDown();
  FreeReadBuffers();
}

// Frees every document's blocks and undo history, then the pool and buffers.
inline void StoreTestDown() {
  for (Document &d : DocumentTable) {
    BlockTableFree(&d);
    UndoHistoryFree(&d);
  }
  TextPoolFree();  // also the table's side buffers
  FreeWorkBuffers();
  FreePathBuffers();
  SetSwapLayer(nullptr);
  BlockChecksAlways = false;
  StoreHook = StoreHooks();
}

// InitDocument, a block table and one empty block: an empty document.
inline bool StoreTestOpen(Document *doc, const char *name = "a.txt") {
  InitDocument(doc);
  if (doc->name) std::snprintf(doc->name, DOC_PATH_SIZE, "%s", name);
  if (doc->path) std::snprintf(doc->path, DOC_PATH_SIZE, "C:/%s", name);
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;
  doc->fullyRead = 1;
  return BlockTableCreate(doc) && BlockInsert(doc, 0);
}

// Appends one line at the end of the document (a new block when the last
// one is full): rows and counts kept as the store's invariants ask.
inline bool StoreTestAppend(Document *doc, const std::string &text, uint16_t flags = 0,
                            int rows = 1) {
  BlockDescriptor *d = &doc->blocks[doc->blocksUsed - 1];
  PoolBuffer *b = BlockLock(doc, d);
  if (!b) return false;
  if (!PoolAppendRecord(b, flags, text.data(), (int)text.size(), rows)) {
    if (!BlockInsert(doc, doc->blocksUsed)) return false;
    d = &doc->blocks[doc->blocksUsed - 1];
    b = BlockLock(doc, d);
    if (!b || !PoolAppendRecord(b, flags, text.data(), (int)text.size(), rows)) return false;
  }
  d->records++;
  d->rows = (uint16_t)(d->rows + rows);
  doc->totalRows += (uint32_t)rows;
  return true;
}

inline bool StoreTestFill(Document *doc, const std::vector<std::string> &lines,
                          const char *name = "a.txt") {
  if (!StoreTestOpen(doc, name)) return false;
  for (const std::string &s : lines)
    if (!StoreTestAppend(doc, s)) return false;
  return true;
}

struct StoreTestLine {
  uint16_t flags;
  uint16_t rows;
  std::string text;
};

// Every line of the document, read through BlockLockRead as a reader reads.
inline std::vector<StoreTestLine> StoreTestLines(Document *doc) {
  std::vector<StoreTestLine> out;
  for (int i = 0; i < doc->blocksUsed; i++) {
    BlockDescriptor *d = &doc->blocks[i];
    PoolBuffer *b = BlockLockRead(doc, d);
    if (!b) break;
    LineRecord *r = PoolFirstRecord(b);
    for (int k = 0; k < d->records; k++, r = RecNext(r))
      out.push_back({RecFlags(r), RecRows(r),
                     std::string((const char *)RecText(r), RecLength(r))});
  }
  return out;
}

// Every line of the document read through BlockPeek, `room` blocks at a
// time, as a scan reads them; *runs counts the peeks that gave more than one
// block.  Stops short when a peek fails.
inline std::vector<StoreTestLine> StoreTestPeekLines(Document *doc, int room, int *runs = nullptr) {
  std::vector<StoreTestLine> out;
  std::vector<PoolBuffer> spare((size_t)room);
  std::vector<PoolBuffer *> got((size_t)room);
  if (runs) *runs = 0;
  for (int i = 0; i < doc->blocksUsed;) {
    int n = BlockPeek(doc, i, spare.data(), room, got.data());
    if (n <= 0 || n > room) break;
    if (runs && n > 1) ++*runs;
    for (int j = 0; j < n; j++, i++) {
      LineRecord *r = PoolFirstRecord(got[(size_t)j]);
      for (int k = 0; k < doc->blocks[i].records; k++, r = RecNext(r))
        out.push_back({RecFlags(r), RecRows(r),
                       std::string((const char *)RecText(r), RecLength(r))});
    }
  }
  return out;
}

#endif
