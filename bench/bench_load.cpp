// bench_load -- loading documents: the time to open a 100 MB Shift-JIS file
// up to its first screen of lines (against a 1 MB file: it must not grow
// with the size), and the full-load throughput of 100 MB of Shift-JIS and of
// EUC-JP, each beside the time of `wc -l` and of `iconv -f EUC-JP -t
// SHIFT_JIS` on the same file, measured in the same run.
//
// The files are made under $BV_BINARY_DIR/bench_load (kept for the next
// run): a Japanese text in Shift-JIS with CR LF, and the same text turned
// into EUC-JP with LF by iconv.  The pool is the default 2 MB; evicted
// blocks go to a swap layer in memory, and for one more figure to the real
// swap file (in $BV_BINARY_DIR/bench_load/swap), as in the editor.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/hooks.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "bench/benchutil.h"
#include "bench/memswap.h"
#include "lib/wfault.h"
#include "lib/wopen.h"

namespace {

// ---- the files -------------------------------------------------------------------
const char *const paragraph[] = {
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。",
    "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。",
    "吾輩はここで始めて人間というものを見た。しかもあとで聞くとそれは書生という",
    "人間中で一番獰悪な種族であったそうだ。この書生というのは時々我々を捕えて",
    "煮て食うという話である。しかしその当時は何という考もなかったから別段恐し",
    "いとも思わなかった。ただ彼の掌に載せられてスーと持ち上げられた時何だか",
    "フワフワした感じがあったばかりである。int main(void) { return 0; }",
    "",
};

std::string sjisText(size_t bytes, const char *eol) {
  std::string unit;
  for (const char *line : paragraph) unit += std::string(line) + eol;
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out += unit;
  out.resize(bytes - bytes % unit.size());  // whole paragraphs
  return out;
}

long fileBytes(const std::string &path) {
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n;
}
double fileMb(const std::string &path) { return fileBytes(path) / 1048576.0; }
bool fileHasSize(const std::string &path, size_t size) {
  long n = fileBytes(path);
  return n > 0 && (size_t)n >= size * 9 / 10;
}

void writeFile(const std::string &path, const std::string &bytes) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// ---- timing ----------------------------------------------------------------------------
double bestOf(int runs, double (*run)(const std::string &), const std::string &arg) {
  double best = 1e30;
  for (int i = 0; i < runs; i++) best = std::min(best, run(arg));
  return best;
}

double shellTime(const std::string &command) {
  double t = BenchNow();
  if (std::system(command.c_str()) != 0) return -1;
  return BenchNow() - t;
}

Document *doc = &DocumentTable[0];

void closeDoc() {
  if (doc->fileHandle != BV_NO_FILE) WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  BlockTableFree(doc);
  UndoHistoryFree(doc);
}

int codeOf = DOC_CODE_SJIS;

double fullLoad(const std::string &path) {
  double t = BenchNow();
  doc->code = (uint8_t)codeOf;
  if (!LoadDocFile(path.c_str(), doc) || !EnsureLinesLoaded(doc, LOAD_ALL) || !doc->fullyRead) {
    std::fprintf(stderr, "bench_load: loading %s failed\n", path.c_str());
    std::exit(1);
  }
  double s = BenchNow() - t;
  closeDoc();
  return s;
}

double firstScreen(const std::string &path) {
  double t = BenchNow();
  doc->code = DOC_CODE_DETECT;
  if (!LoadDocFile(path.c_str(), doc) || !EnsureLinesLoaded(doc, LOAD_PART) ||
      !EnsureRowsLoaded(doc, 60)) {
    std::fprintf(stderr, "bench_load: opening %s failed\n", path.c_str());
    std::exit(1);
  }
  double s = BenchNow() - t;
  closeDoc();
  return s;
}

}  // namespace

int main() {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string dir = std::string(bin ? bin : ".") + "/bench_load";
  std::system(("mkdir -p '" + dir + "'").c_str());
  std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
  const size_t size = 100u << 20;
  std::string sjis = dir + "/sjis100.txt", euc = dir + "/euc100.txt", small = dir + "/sjis1.txt";
  if (!fileHasSize(sjis, size)) writeFile(sjis, sjisText(size, "\r\n"));
  if (!fileHasSize(small, 1u << 20)) writeFile(small, sjisText(1u << 20, "\r\n"));
  if (!fileHasSize(euc, size)) {
    std::string lf = dir + "/sjis100lf.txt";
    writeFile(lf, sjisText(size, "\n"));
    if (std::system(("iconv -f SHIFT_JIS -t EUC-JP '" + lf + "' > '" + euc + "'").c_str()) != 0) {
      std::fprintf(stderr, "bench_load: iconv failed\n");
      return 1;
    }
    std::remove(lf.c_str());
  }

  BenchStoreUp();
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;

  // Warm the page cache and the pool once.
  fullLoad(small);
  double open1 = bestOf(5, firstScreen, small);
  double open100 = bestOf(5, firstScreen, sjis);
  std::printf("open_first_screen_1mb: %.3f ms\n", open1 * 1e3);
  std::printf("open_first_screen_100mb: %.3f ms\n", open100 * 1e3);
  std::printf("open_first_screen_ratio_100mb_to_1mb: %.2f x\n", open100 / open1);

  double mb = fileMb(sjis);
  codeOf = DOC_CODE_SJIS;
  double loadSjis = bestOf(3, fullLoad, sjis);
  double wcSjis = 1e30;
  for (int i = 0; i < 3; i++) wcSjis = std::min(wcSjis, shellTime("wc -l '" + sjis + "' > /dev/null"));
  std::printf("load_sjis_100mb: %.1f MB/s\n", mb / loadSjis);
  std::printf("load_sjis_100mb_time: %.3f s\n", loadSjis);
  std::printf("wc_l_sjis_100mb_time: %.3f s\n", wcSjis);
  std::printf("load_sjis_to_wc_l_ratio: %.2f x\n", loadSjis / wcSjis);

  // The same load over the swap file the editor uses.
  std::string swapDir = dir + "/swap";
  std::system(("mkdir -p '" + swapDir + "'").c_str());
  std::snprintf(SwapDir, sizeof SwapDir, "%s", swapDir.c_str());
  SetSwapLayer(nullptr);
  if (SwapOpen()) {
    double loadSwap = bestOf(3, fullLoad, sjis);
    std::printf("load_sjis_100mb_swapfile_time: %.3f s\n", loadSwap);
    FaultStart();  // only counts: writes to the swap file during one load
    fullLoad(sjis);
    std::printf("load_sjis_100mb_swapfile_writes: %d\n", (int)FaultCount(FAULT_WRITE));
    FaultReset();
    SwapClose();
  }
  SetSwapLayer(&MemSwap);

  double mbEuc = fileMb(euc);
  codeOf = DOC_CODE_EUC;
  double loadEuc = bestOf(3, fullLoad, euc);
  double iconvEuc = 1e30, wcEuc = 1e30;
  for (int i = 0; i < 3; i++) {
    iconvEuc = std::min(iconvEuc, shellTime("iconv -f EUC-JP -t SHIFT_JIS '" + euc + "' > /dev/null"));
    wcEuc = std::min(wcEuc, shellTime("wc -l '" + euc + "' > /dev/null"));
  }
  std::printf("load_euc_100mb: %.1f MB/s\n", mbEuc / loadEuc);
  std::printf("load_euc_100mb_time: %.3f s\n", loadEuc);
  std::printf("iconv_euc_to_sjis_100mb_time: %.3f s\n", iconvEuc);
  std::printf("iconv_euc_to_sjis_100mb: %.1f MB/s\n", mbEuc / iconvEuc);
  std::printf("wc_l_euc_100mb_time: %.3f s\n", wcEuc);
  std::printf("load_euc_to_iconv_ratio: %.2f x\n", loadEuc / iconvEuc);
  std::printf("load_euc_to_wc_l_ratio: %.2f x\n", loadEuc / wcEuc);

  FreeReadBuffers();
  TextPoolFree();
  FreeWorkBuffers();
  FreePathBuffers();
  return 0;
}
