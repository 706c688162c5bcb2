// bench_save -- saving a 100 MB Shift-JIS document after a one-byte edit at
// its start: once with only the first part read (the rest is copied from
// the file), once fully read (every block comes back from the swap file),
// each beside `cp` of the same file and beside `cp` followed by `sync` of
// the copy (a save flushes its file before it takes the target's name; cp
// does not), and beside `cp`, `sync` and `mv` of the copy over a file of the
// same size (a save's new file takes the place of the old one, which is
// deleted when no backup is kept, as here).  The fully read save runs once
// more with the file locked against other writers, where the unchanged
// blocks are copied from the file.  Saves and copies run in turn; the
// figures are medians.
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
  // What a save does beyond the copy: the new file takes the place of one
  // of the same size, which goes (no backup is kept here).  The old one is
  // made first, untimed, and on the disk and in memory as the document's
  // file is (deleting a file whose blocks are not yet placed costs less).
  std::string old = dir + "/old100.txt";
  auto replaceRun = [&] {
    if (BenchShell("cp '" + file + "' '" + old + "' && sync '" + old + "'") < 0)
      fail("making the file to replace");
    double c = BenchShell("cp '" + file + "' '" + copy + "' && sync '" + copy + "' && mv '" + copy +
                          "' '" + old + "'");
    if (c < 0 || fileBytes(old) != fileBytes(file)) fail("cp, sync and mv");
    std::remove(old.c_str());
    return c;
  };
  BenchFigures partly, fully, cp, partlyRe, fullyRe, lockedRe;
  BenchPaired(runs, [&] { return timedSave(file, LOAD_PART); }, [&] { return cpRun(true); }, &partly);
  BenchPaired(runs, [&] { return timedSave(file, LOAD_ALL); }, [&] { return cpRun(true); }, &fully);
  BenchPaired(runs, [&] { return timedSave(file, LOAD_PART); }, replaceRun, &partlyRe);
  BenchPaired(runs, [&] { return timedSave(file, LOAD_ALL); }, replaceRun, &fullyRe);
  // the file locked against other writers while it is open: the unchanged
  // blocks are the file's own bytes
  int32_t share = ShareMode;
  ShareMode = WOPEN_DENYWRITE;
  BenchPaired(runs, [&] { return timedSave(file, LOAD_ALL); }, replaceRun, &lockedRe);
  ShareMode = share;
  BenchPaired(runs, [&] { return cpRun(false); }, nullptr, &cp);
  BenchReport("save_100mb_partly_read", "cp_sync_100mb_beside_partly", partly);
  BenchReport("save_100mb_fully_read", "cp_sync_100mb_beside_fully", fully);
  BenchReport("save_100mb_partly_read_again", "cp_sync_replace_100mb_beside_partly", partlyRe);
  BenchReport("save_100mb_fully_read_again", "cp_sync_replace_100mb_beside_fully", fullyRe);
  BenchReport("save_100mb_fully_read_locked", "cp_sync_replace_100mb_beside_locked", lockedRe);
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
