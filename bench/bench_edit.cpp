// bench_edit -- the cost of the text store's edits and row reads:
//   100,000 ReplaceInLine calls at random rows of a document of 10,000
//   blocks, and 100,000 GetRows at random rows of it;
//   typing at the end of a 100 MB document (a character a call, a new line
//   every 70 characters);
//   Undo and redo of one step of 19,000 records (the most the 1000-entry
//   history keeps of one step at 20 records an entry, less the ten entries
//   dropped when it fills).
// Beside each store figure stands the same work on a plain vector of
// strings (the simplest line store) in the same run, and the ratio.  The
// pool is the largest (4000 blocks); evicted blocks go to a swap layer in
// memory.  Over 10,000 blocks most calls swap a block out and another in:
// the runs there also print the blocks and bytes moved a call (whole images
// written or read, and the changed bytes written into a block's swap copy),
// the cost of one move of each average size (and of a whole 16 KB block)
// between buffers out of the cache in the same run, and the store's cost a
// call beyond those moves.  Arguments name the runs to make (swapped, resident, typing, undo);
// none: all.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/memswap.h"
#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/rows.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "editor/store/undo.h"

namespace {

// A line of the test text: 60 bytes, its number first.
std::string lineText(long i) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%08ld The quick brown fox jumps over the lazy dog, Japan.", i);
  return buf;
}

// Opens doc with lines appended block by block (each filled to `fill`
// bytes, as the loader leaves room for edits) until it has `blocks` blocks
// or `bytes` bytes of text.  The same lines go into *copy when given.
void fillDocument(Document *doc, int blocks, long bytes, int fill,
                  std::vector<std::string> *copy) {
  InitDocument(doc);
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;
  doc->fullyRead = 1;
  BlockTableCreate(doc);
  BlockInsert(doc, 0);
  long total = 0;
  for (long i = 0;; i++) {
    std::string s = lineText(i);
    BlockDescriptor *d = &doc->blocks[doc->blocksUsed - 1];
    PoolBuffer *b = BlockLock(doc, d);
    if (b->used + LINE_HEADER_SIZE + (int)s.size() > fill) {
      if (doc->blocksUsed >= blocks || total >= bytes) return;
      if (!BlockInsert(doc, doc->blocksUsed)) {
        std::fprintf(stderr, "bench_edit: no block %d\n", doc->blocksUsed);
        std::exit(1);
      }
      d = &doc->blocks[doc->blocksUsed - 1];
      b = BlockLock(doc, d);
    }
    int rows = RowsOfLine(doc, (const uint8_t *)s.data(), (int)s.size());
    PoolAppendRecord(b, LINE_END_CRLF, s.data(), (int)s.size(), rows);
    d->records++;
    d->rows = (uint16_t)(d->rows + rows);
    doc->totalRows += (uint32_t)rows;
    doc->bytesInMemory += (uint32_t)s.size() + 2;
    total += (long)s.size() + 2;
    if (copy) copy->push_back(s);
  }
}

void fail(const char *what) {
  std::fprintf(stderr, "bench_edit: %s\n", what);
  std::exit(1);
}

// Every line of the document equals its copy.
void checkLines(Document *doc, const std::vector<std::string> &plain, const char *what) {
  LineIterator it;
  size_t i = 0;
  for (LineRecord *r = LineIterBegin(doc, 0, &it); r; r = LineIterNext(&it), i++)
    if (i >= plain.size() || plain[i].compare(0, std::string::npos, (const char *)RecText(r),
                                              RecLength(r)) != 0)
      fail(what);
  if (i != plain.size()) fail(what);
}

void print(const char *name, double store, double plain, const char *unit) {
  std::printf("%s: %.3f %s\n", name, store, unit);
  std::printf("%s_vector_of_strings: %.3f %s\n", name, plain, unit);
  std::printf("%s_ratio: %.1f x\n", name, plain > 0 ? store / plain : 0.0);
}

// The time of one move of `bytes` between the swap layer's slots and
// pool-sized buffers at random, as the swap layer makes them (cold in the
// cache).
double swapMoveMicros(size_t bytes) {
  const size_t slots = memSwapSlots.size();
  if (slots < 2) return 0;
  std::vector<std::unique_ptr<uint8_t[]>> pool(POOL_MAX_SLOTS);
  for (auto &p : pool) {
    p.reset(new uint8_t[SWAP_SLOT_SIZE]);
    std::memset(p.get(), 1, SWAP_SLOT_SIZE);
  }
  std::mt19937 rng(3);
  const int N = 20000;
  long sum = 0;
  double t = BenchNow();
  for (int i = 0; i < N; i++) {
    uint8_t *to = pool[rng() % pool.size()].get();
    std::memcpy(to, memSwapSlots[rng() % slots].get(), bytes);
    sum += to[(size_t)i % bytes];
  }
  double us = (BenchNow() - t) / N * 1e6;
  if (sum == -1) std::printf("\n");
  return us;
}

// The blocks and bytes moved a call and the store's cost beyond those moves
// (each costing a move of the average size).
struct Moves {
  long transfers, patches;
  long long bytes, patched;
};
Moves movesSoFar() { return {memSwapTransfers, memSwapPatches, memSwapMoved, memSwapPatched}; }
Moves movesSince(Moves from) {
  return {memSwapTransfers - from.transfers, memSwapPatches - from.patches,
          memSwapMoved - from.bytes, memSwapPatched - from.patched};
}

void printMoves(const char *name, double store, Moves m, int calls) {
  double perCall = (double)m.transfers / calls, patchesPerCall = (double)m.patches / calls;
  size_t size = m.transfers ? (size_t)(m.bytes / m.transfers) : (size_t)SWAP_SLOT_SIZE;
  size_t patchSize = m.patches ? (size_t)(m.patched / m.patches) : (size_t)SWAP_GRAIN;
  double moveUs = swapMoveMicros(size), patchUs = m.patches ? swapMoveMicros(patchSize) : 0;
  std::printf("%s_moves: %.2f blocks/op\n", name, perCall);
  std::printf("%s_patches: %.2f patches/op\n", name, patchesPerCall);
  std::printf("%s_bytes_moved: %.0f bytes/op\n", name,
              (double)(m.bytes + m.patched) / calls);
  std::printf("%s_move_of_average_size: %.3f us (%zu bytes)\n", name, moveUs, size);
  if (m.patches)
    std::printf("%s_patch_of_average_size: %.3f us (%zu bytes)\n", name, patchUs, patchSize);
  std::printf("%s_beyond_moves: %.3f us/op\n", name,
              store - perCall * moveUs - patchesPerCall * patchUs);
}

// ---- the runs -----------------------------------------------------------------------

void replaceAndRead() {
  Document *doc = &DocumentTable[0];
  std::vector<std::string> plain;
  fillDocument(doc, 10000, 1L << 40, 0x3000, &plain);
  std::printf("edit_document_blocks: %d blocks\n", doc->blocksUsed);
  std::printf("edit_document_lines: %ld lines\n", (long)plain.size());
  const int N = 100000;
  std::mt19937 rng(1);
  std::vector<int32_t> rows(N), offsets(N);
  for (int i = 0; i < N; i++) {
    rows[(size_t)i] = (int32_t)(rng() % doc->totalRows);
    offsets[(size_t)i] = (int32_t)(rng() % 60);
  }
  Moves moved = movesSoFar();
  double t = BenchNow();
  int failed = 0;
  for (int i = 0; i < N; i++) {
    uint8_t c = (uint8_t)('a' + i % 26);
    failed += !ReplaceInLine(doc, rows[(size_t)i], offsets[(size_t)i], 1, &c, 1, LINE_FLAGS_KEEP);
  }
  double store = (BenchNow() - t) / N * 1e6;
  Moves replaceMoves = movesSince(moved);
  double replaceStore = store;
  if (failed) fail("a ReplaceInLine failed");
  t = BenchNow();
  for (int i = 0; i < N; i++)
    plain[(size_t)rows[(size_t)i]].replace((size_t)offsets[(size_t)i], 1, 1, (char)('a' + i % 26));
  double vec = (BenchNow() - t) / N * 1e6;
  print("replace_in_line_10000_blocks", store, vec, "us/op");
  checkLines(doc, plain, "the edited lines differ from their copies");

  RowInfo ri;
  long sum = 0, plainSum = 0;
  moved = movesSoFar();
  t = BenchNow();
  for (int i = 0; i < N; i++)
    if (GetRows(doc, rows[(size_t)(N - 1 - i)], 1, &ri, nullptr)) sum += ri.length;
  store = (BenchNow() - t) / N * 1e6;
  Moves readMoves = movesSince(moved);
  t = BenchNow();
  for (int i = 0; i < N; i++) plainSum += (long)plain[(size_t)rows[(size_t)(N - 1 - i)]].size();
  vec = (BenchNow() - t) / N * 1e6;
  print("get_rows_10000_blocks", store, vec, "us/op");
  if (sum != plainSum) fail("GetRows read other lengths than the copies hold");
  std::printf("swap_block_move_16k: %.3f us\n", swapMoveMicros(SWAP_SLOT_SIZE));
  printMoves("replace_in_line_10000_blocks", replaceStore, replaceMoves, N);
  printMoves("get_rows_10000_blocks", store, readMoves, N);
  checkLines(doc, plain, "the lines read back after the reads differ from their copies");
  UndoReset(doc);
  BlockTableFree(doc);
}

// The same reads on a document that fits the pool: the block lookup alone,
// without eviction.
void readResident() {
  Document *doc = &DocumentTable[3];
  std::vector<std::string> plain;
  fillDocument(doc, POOL_MAX_SLOTS - 100, 1L << 40, 0x3000, &plain);
  const int N = 100000;
  std::mt19937 rng(2);
  RowInfo ri;
  long sum = 0;
  double t = BenchNow();
  for (int i = 0; i < N; i++)
    if (GetRows(doc, (int32_t)(rng() % doc->totalRows), 1, &ri, nullptr)) sum += ri.length;
  double store = (BenchNow() - t) / N * 1e6;
  t = BenchNow();
  for (int i = 0; i < N; i++) sum += (long)plain[rng() % plain.size()].size();
  double vec = (BenchNow() - t) / N * 1e6;
  char name[64];
  std::snprintf(name, sizeof name, "get_rows_%d_resident_blocks", doc->blocksUsed);
  print(name, store, vec, "us/op");
  if (sum == 42) std::printf("\n");
  BlockTableFree(doc);
}

void typeAtTheEnd() {
  Document *doc = &DocumentTable[1];
  fillDocument(doc, 100000, 100L << 20, POOL_EDIT_LIMIT, nullptr);
  std::printf("typing_document_blocks: %d blocks\n", doc->blocksUsed);
  std::string plainLine;
  std::vector<std::string> plain(1);
  const int N = 100000;
  double t = BenchNow();
  for (int i = 0; i < N; i++) {
    int32_t row = (int32_t)doc->totalRows - 1;
    if (i % 70 == 69) {  // Enter: a new empty line at the end
      if (!InsertLineAt(doc, (int32_t)doc->totalRows, nullptr, 0, LINE_END_CRLF))
        fail("a new line at the end failed");
      continue;
    }
    RowInfo ri;
    if (!GetRows(doc, row, 1, &ri, nullptr)) fail("GetRows of the last row failed");
    uint8_t c = (uint8_t)('a' + i % 26);
    if (!ReplaceInLine(doc, row, RecLength(ri.record), 0, &c, 1, LINE_FLAGS_KEEP))
      fail("typing failed");
  }
  double store = (BenchNow() - t) / N * 1e6;
  t = BenchNow();
  for (int i = 0; i < N; i++) {
    if (i % 70 == 69) {
      plain.emplace_back();
      continue;
    }
    plain.back().push_back((char)('a' + i % 26));
  }
  double vec = (BenchNow() - t) / N * 1e6;
  print("typing_at_end_100mb", store, vec, "us/key");
  UndoReset(doc);
  BlockTableFree(doc);
}

void undoRedoStep() {
  Document *doc = &DocumentTable[2];
  std::vector<std::string> plain;
  fillDocument(doc, 2000, 1L << 40, 0x3000, &plain);
  const int N = 19000;
  int32_t step = (int32_t)(doc->totalRows / N);
  for (int i = 0; i < N; i++) {
    doc->undoGrouping = i > 0;
    if (!ReplaceInLine(doc, i * step, 0, 0, (const uint8_t *)"x", 1, LINE_FLAGS_KEEP))
      fail("an edit of the undo step failed");
    plain[(size_t)(i * step)].insert(0, "x");
  }
  doc->undoGrouping = 0;
  int records = 0;
  for (int i = 0; i < doc->undoUsed; i++) records += doc->undo[i].records;
  std::printf("undo_step_records: %d records\n", records);
  std::printf("undo_step_entries: %d entries\n", (int)doc->undoUsed);
  double t = BenchNow();
  Undo(doc);
  double undo = (BenchNow() - t) * 1e3;
  t = BenchNow();
  UndoUndo(doc);
  double redo = (BenchNow() - t) * 1e3;
  // the vector does the same inserts and takes them back
  t = BenchNow();
  for (int i = 0; i < N; i++) plain[(size_t)(i * step)].erase(0, 1);
  for (int i = 0; i < N; i++) plain[(size_t)(i * step)].insert(0, 1, 'x');
  double vec = (BenchNow() - t) * 1e3 / 2;
  print("undo_step_19000_records", undo, vec, "ms");
  print("redo_step_19000_records", redo, vec, "ms");
  checkLines(doc, plain, "undo and redo did not bring the edited text back");
  UndoReset(doc);
  BlockTableFree(doc);
}

}  // namespace

int main(int argc, char **argv) {
  auto wanted = [&](const char *run) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; i++)
      if (std::strcmp(argv[i], run) == 0) return true;
    return false;
  };
  SetSwapLayer(&MemSwap);
  InitWorkBuffers();
  InitPathBuffers();
  AllocDocumentBuffers();
  if (!TextPoolCreate(POOL_MAX_SLOTS * 16)) return 1;
  SetKinsokuChars("", "");
  if (wanted("swapped")) replaceAndRead();
  if (wanted("resident")) readResident();
  if (wanted("typing")) typeAtTheEnd();
  if (wanted("undo")) undoRedoStep();
  TextPoolFree();
  return 0;
}
