// bench_search -- scanning a 100 MB Shift-JIS document for a literal, for a
// pattern (anchors, a star and an any-character), for a pattern whose first
// character stands in most lines, and for a literal with case folding, each
// matching only on its last line, so each scan walks every line; beside the time of `grep -c` on
// the same file with the same search, measured in the same run.
//
// The file is made under $BV_BINARY_DIR/bench_search (kept for the next
// run).  The document is loaded whole into the default 2 MB pool first, its
// evicted blocks kept by a swap layer in memory, so the scans also read
// blocks back from the swap side as they go.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchutil.h"
#include "bench/memswap.h"
#include "editor/search/regexp.h"
#include "editor/search/search.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "lib/wopen.h"

namespace {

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
const char LAST_LINE[] = "the end of the text。 zq7";

bool fileIsThere(const std::string &path, long size) {
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n >= size;
}

void makeFile(const std::string &path, size_t bytes) {
  std::string unit;
  for (const char *line : paragraph) unit += std::string(line) + "\r\n";
  std::FILE *f = std::fopen(path.c_str(), "wb");
  for (size_t n = 0; n + unit.size() <= bytes; n += unit.size()) std::fwrite(unit.data(), 1, unit.size(), f);
  std::fprintf(f, "%s\r\n", LAST_LINE);
  std::fclose(f);
}

Document *doc = &DocumentTable[0];

// One scan from the top; the seconds it took.
double scan(const char *pattern) {
  std::snprintf(LastFind, sizeof LastFind, "%s", pattern);
  doc->cursorRow = 0;
  doc->cursorOffsetInRow = 0;
  doc->matchShown = 0;
  double t = BenchNow();
  int32_t n;
  int rc = SearchDown(doc, &n, 0);
  double s = BenchNow() - t;
  if (rc != SEARCH_FOUND || (uint32_t)doc->cursorRow + 1 != doc->totalRows - 1) {
    std::fprintf(stderr, "bench_search: [%s] gave %d at row %ld of %lu\n", pattern, rc,
                 (long)doc->cursorRow, (unsigned long)doc->totalRows);
    std::exit(1);
  }
  return s;
}

double bestScan(const char *pattern) {
  double best = 1e30;
  for (int i = 0; i < 3; i++) best = std::min(best, scan(pattern));
  return best;
}

double bestShell(const std::string &command) {
  double best = 1e30;
  for (int i = 0; i < 3; i++) {
    double t = BenchNow();
    if (std::system(command.c_str()) != 0) return -1;
    best = std::min(best, BenchNow() - t);
  }
  return best;
}

}  // namespace

int main() {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string dir = std::string(bin ? bin : ".") + "/bench_search";
  std::system(("mkdir -p '" + dir + "'").c_str());
  std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
  const size_t size = 100u << 20;
  std::string path = dir + "/sjis100e.txt";
  if (!fileIsThere(path, (long)(size * 9 / 10))) makeFile(path, size);

  BenchStoreUp();
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;
  doc->code = DOC_CODE_SJIS;
  if (!LoadDocFile(path.c_str(), doc) || !EnsureLinesLoaded(doc, LOAD_ALL) || !doc->fullyRead) {
    std::fprintf(stderr, "bench_search: loading %s failed\n", path.c_str());
    return 1;
  }
  SearchLoadSettings(nullptr);
  SearchOptions.caseSensitive = 1;

  double mb = (double)doc->bytesInMemory / 1048576.0;
  const std::string grepFile = " '" + path + "' > /dev/null";
  double literal = bestScan("zq7");
  double grepLiteral = bestShell("LC_ALL=C grep -c -F 'zq7'" + grepFile);
  std::printf("search_literal_100mb_time: %.3f s\n", literal);
  std::printf("search_literal_100mb: %.1f MB/s\n", mb / literal);
  std::printf("grep_c_literal_100mb_time: %.3f s\n", grepLiteral);
  std::printf("search_literal_to_grep_ratio: %.2f x\n", literal / grepLiteral);

  double pattern = bestScan("^the*zq?$");
  double grepPattern = bestShell("LC_ALL=C grep -c '^the.*zq.\r\\?$'" + grepFile);
  std::printf("search_pattern_100mb_time: %.3f s\n", pattern);
  std::printf("search_pattern_100mb: %.1f MB/s\n", mb / pattern);
  std::printf("grep_c_pattern_100mb_time: %.3f s\n", grepPattern);
  std::printf("search_pattern_to_grep_ratio: %.2f x\n", pattern / grepPattern);

  // a pattern whose first character ("。", lead byte 0x81) stands in most
  // lines: they are converted and the star runs over them
  double star = bestScan("。*zq?$");
  double grepStar = bestShell("LC_ALL=C grep -c '。.*zq.\r\\?$'" + grepFile);
  std::printf("search_common_star_100mb_time: %.3f s\n", star);
  std::printf("search_common_star_100mb: %.1f MB/s\n", mb / star);
  std::printf("grep_c_common_star_100mb_time: %.3f s\n", grepStar);
  std::printf("search_common_star_to_grep_ratio: %.2f x\n", star / grepStar);

  SearchOptions.caseSensitive = 0;
  double folded = bestScan("ZQ7");
  double grepFolded = bestShell("LC_ALL=C grep -c -i -F 'ZQ7'" + grepFile);
  std::printf("search_literal_nocase_100mb_time: %.3f s\n", folded);
  std::printf("grep_c_i_literal_100mb_time: %.3f s\n", grepFolded);
  std::printf("search_literal_nocase_to_grep_ratio: %.2f x\n", folded / grepFolded);

  SearchSaveSettings(nullptr);
  FreeReadBuffers();
  TextPoolFree();
  FreeWorkBuffers();
  FreePathBuffers();
  return 0;
}
