// bench_save -- saving a 100 MB Shift-JIS document after a one-byte edit at
// its start: once with only the first part read (the rest is copied from
// the file), once fully read (every block comes back from the swap file),
// each beside `cp` of the same file and beside `cp` followed by `sync` of
// the copy (a save flushes its file before it takes the target's name; cp
// does not).  Saves and copies run in turn; the figures are medians.
//
// The text has the shape of real files (benchutil.h).  Every saved file is
// compared with the bytes it must hold (one more "x" in front per save), so
// a save that writes too little cannot look fast.  Made under
// $BV_BINARY_DIR/bench_save; the pool is the product's 2 MB over the real
// swap file in that folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/benchutil.h"
#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/hooks.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "lib/wopen.h"

namespace {

long fileBytes(const std::string &path) {
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n;
}

std::string original;  // the text as made
int saves = 0;         // saves so far: that many "x" stand in front

// The saved file holds "x" * saves and the original text.
bool savedRight(const std::string &path) {
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string got;
  got.reserve(original.size() + (size_t)saves);
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) got.append(buf, n);
  std::fclose(f);
  return got.size() == original.size() + (size_t)saves &&
         got.compare(0, (size_t)saves, std::string((size_t)saves, 'x')) == 0 &&
         got.compare((size_t)saves, std::string::npos, original) == 0;
}

Document *doc = &DocumentTable[0];

void closeDoc() {
  if (doc->fileHandle != BV_NO_FILE) WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  BlockTableFree(doc);
  UndoHistoryFree(doc);
}

void fail(const char *what) {
  std::fprintf(stderr, "bench_save: %s failed\n", what);
  std::exit(1);
}

// Opens path, reads `target`, inserts one byte at the start, and times the
// save.  Each save puts one more byte in front: the file grows by one.
double timedSave(const std::string &path, int32_t target) {
  doc->code = DOC_CODE_SJIS;
  if (!LoadDocFile(path.c_str(), doc) || !EnsureLinesLoaded(doc, target)) fail("loading");
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;
  if (!ReplaceInLine(doc, 0, 0, 0, (const uint8_t *)"x", 1, LINE_FLAGS_KEEP)) fail("the edit");
  double t = BenchNow();
  if (SaveDocument(doc, nullptr) != SAVE_OK) fail("saving");
  double s = BenchNow() - t;
  closeDoc();
  saves++;
  if (!savedRight(path)) fail("the saved bytes");
  return s;
}

}  // namespace

int main() {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string dir = std::string(bin ? bin : ".") + "/bench_save";
  std::system(("mkdir -p '" + dir + "'").c_str());
  std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
  std::string file = dir + "/doc100.txt", copy = dir + "/copy100.txt";
  const size_t size = 100u << 20;
  original = BenchText(size, 5, nullptr, nullptr);
  if (!BenchWriteFile(file, original)) fail("making the file");

  InitWorkBuffers();
  InitPathBuffers();
  AllocDocumentBuffers();
  TextPoolCreate(2048);
  AllocReadBuffers();
  LoaderInstallHooks();
  std::snprintf(SwapDir, sizeof SwapDir, "%s", dir.c_str());
  if (!SwapOpen()) fail("opening the swap file");
  QueryOpenBinary = 0;
  Backupn = 0;
  UpdateVersion = UpdateTime = 0;

  const int runs = 5;
  auto cpRun = [&](bool flush) {
    double c = BenchShell("cp '" + file + "' '" + copy + "'" + (flush ? " && sync '" + copy + "'" : ""));
    if (c < 0 || fileBytes(copy) != fileBytes(file)) fail(flush ? "cp and sync" : "cp");
    std::remove(copy.c_str());
    return c;
  };
  BenchFigures partly, fully, cp;
  BenchPaired(runs, [&] { return timedSave(file, LOAD_PART); }, [&] { return cpRun(true); }, &partly);
  BenchPaired(runs, [&] { return timedSave(file, LOAD_ALL); }, [&] { return cpRun(true); }, &fully);
  BenchPaired(runs, [&] { return cpRun(false); }, nullptr, &cp);
  BenchReport("save_100mb_partly_read", "cp_sync_100mb_beside_partly", partly);
  BenchReport("save_100mb_fully_read", "cp_sync_100mb_beside_fully", fully);
  std::printf("cp_100mb_time: %.4f s\n", BenchMedian(cp.engine));
  std::printf("save_partly_read_to_cp: %.2f x\n", BenchMedian(partly.engine) / BenchMedian(cp.engine));
  std::printf("save_fully_read_to_cp: %.2f x\n", BenchMedian(fully.engine) / BenchMedian(cp.engine));

  SwapClose();
  FreeReadBuffers();
  TextPoolFree();
  FreeWorkBuffers();
  FreePathBuffers();
  return 0;
}
