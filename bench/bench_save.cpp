// bench_save -- saving a 100 MB Shift-JIS document after a one-byte edit at
// its start: once with only the first part read (the rest is copied from
// the file), once fully read (every block comes back from the swap file),
// each beside `cp` of the same file in the same run, and beside `cp`
// followed by `sync` of the copy (a save flushes its file before it takes
// the target's name; cp does not).
//
// The file is made under $BV_BINARY_DIR/bench_save (kept for the next run).
// The pool is the default 2 MB over the real swap file in that folder.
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

double shellTime(const std::string &command) {
  double t = BenchNow();
  if (std::system(command.c_str()) != 0) return -1;
  return BenchNow() - t;
}

long fileBytes(const std::string &path) {
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n;
}

// Japanese lines of varied length with CR LF, about `size` bytes.
void makeFile(const std::string &path, size_t size) {
  static const char *const words[] = {"\x93\xfa\x96\x7b\x8c\xea", "text ", "\x83\x65\x83\x58\x83\x67",
                                      "12345 ", "\x8a\xbf\x8e\x9a", "abc "};
  std::string s;
  s.reserve(size + 256);
  unsigned lcg = 1;
  while (s.size() < size) {
    lcg = lcg * 1103515245 + 12345;
    int n = 3 + (lcg >> 16) % 20;
    for (int i = 0; i < n; i++) s += words[(lcg >> (i % 13)) % 6];
    s += "\r\n";
  }
  std::FILE *f = std::fopen(path.c_str(), "wb");
  std::fwrite(s.data(), 1, s.size(), f);
  std::fclose(f);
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
  if (fileBytes(file) < (long)size) makeFile(file, size);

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

  const int runs = 3;
  double partly = 1e30, fully = 1e30, cp = 1e30, cpSync = 1e30;
  for (int i = 0; i < runs; i++) {
    partly = std::min(partly, timedSave(file, LOAD_PART));
    fully = std::min(fully, timedSave(file, LOAD_ALL));
    double c = shellTime("cp '" + file + "' '" + copy + "'");
    if (c < 0) fail("cp");
    cp = std::min(cp, c);
    std::remove(copy.c_str());
    c = shellTime("cp '" + file + "' '" + copy + "' && sync '" + copy + "'");
    if (c < 0) fail("cp and sync");
    cpSync = std::min(cpSync, c);
    std::remove(copy.c_str());
  }
  std::printf("save_100mb_partly_read_time: %.3f s\n", partly);
  std::printf("save_100mb_fully_read_time: %.3f s\n", fully);
  std::printf("cp_100mb_time: %.3f s\n", cp);
  std::printf("cp_sync_100mb_time: %.3f s\n", cpSync);
  std::printf("save_partly_read_to_cp_ratio: %.2f x\n", partly / cp);
  std::printf("save_fully_read_to_cp_ratio: %.2f x\n", fully / cp);
  std::printf("save_partly_read_to_cp_sync_ratio: %.2f x\n", partly / cpSync);
  std::printf("save_fully_read_to_cp_sync_ratio: %.2f x\n", fully / cpSync);

  SwapClose();
  FreeReadBuffers();
  TextPoolFree();
  FreeWorkBuffers();
  FreePathBuffers();
  return 0;
}
