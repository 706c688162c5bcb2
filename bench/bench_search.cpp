// bench_search -- the search engine over a 100 MB Shift-JIS document with the
// shape of real text (benchutil.h), against grep on the same file in the same
// run: a literal with a rare first byte ("zq7"), one whose first byte stands
// in nearly every line ("のののの", lead byte 0x82), the same rare literal
// case-blind and searched upward, and two patterns (anchors, a star and an
// any-character; one whose first character "。" stands in most lines).
//
// Each engine run counts its hits over the whole document: a downward search
// from the top, then again from each match (delta 1) until nothing is found;
// the count must equal grep's count of matching lines (each needle stands at
// most once in a line) and the number of needles planted, or the benchmark
// fails.  Engine and grep runs alternate; the figures are medians.
//
// The file is made under $BV_BINARY_DIR/bench_search (kept for the next
// run); the document is loaded whole into the product's 2 MB pool with the
// real swap file beside it, so the scans read most blocks back from the swap
// file as they go.  Two floors are printed: every block taken into the pool
// once (what a lock costs), and every block peeked once (what the scans pay
// for reading the text, before looking at it).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchutil.h"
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
#include "lib/wstr.h"

namespace {

const size_t SIZE = 100u << 20;
const int RUNS = 5;

// The needles: "zq7" in three spellings at the end of every 19997th line,
// every other such line starting with "the "; "のののの" inside every
// 20011th.  Few hits, so the figures are those of the scans (each hit costs
// the store's row look-ups, which are not the search's).
struct Planted {
  size_t zq7 = 0, anyCase = 0, theZq7 = 0, kana = 0, kanaZq = 0;
} planted;

void plant(size_t i, std::string &s) {
  if (i % 19997 == 17) {
    size_t k = i / 19997;
    static const char *const spell[] = {"zq7", "ZQ7", "Zq7"};
    s += " ";
    s += spell[k % 3];
    if (k % 2 == 0) s = "the " + s;
    planted.anyCase++;
    if (k % 3 == 0) planted.zq7++;
    if (k % 3 == 0 && k % 2 == 0) planted.theZq7++;
    if (k % 3 == 0 && s.find("。") != std::string::npos) planted.kanaZq++;
  }
  if (i % 20011 == 5) {
    size_t at = 0;  // a character start near the middle
    while (at < s.size() / 2) at += IsSjisLead((unsigned char)s[at]) ? 2 : 1;
    s.insert(at, "のののの");
    planted.kana++;
  }
}

Document *doc = &DocumentTable[0];

// Counts the matches of `pattern` over the whole document, downward from the
// top or upward from the end: the seconds it took, or -1 when the count is
// not `want`.
double countScan(const char *pattern, bool down, size_t want) {
  std::snprintf(LastFind, sizeof LastFind, "%s", pattern);
  doc->cursorRow = down ? 0 : (int32_t)doc->totalRows - 1;
  doc->cursorOffsetInRow = 0;
  RowInfo last;
  if (!down && GetRows(doc, doc->cursorRow, 1, &last, nullptr)) doc->cursorOffsetInRow = last.length;
  doc->matchShown = 0;
  size_t n = 0;
  double t = BenchNow();
  int rc = down ? SearchDown(doc, nullptr, 0) : SearchUp(doc, 0);
  while (rc == SEARCH_FOUND) {
    // grep counts lines: on from the next line's start, or the found line's
    // start upward (delta 1: only what lies before it)
    n++;
    doc->matchShown = 0;
    int32_t row = LineToRow(doc, LastSearchLine + (down ? 1 : 0));
    if (row < 0 || (uint32_t)row >= doc->totalRows) break;
    doc->cursorRow = row;
    doc->cursorOffsetInRow = 0;
    rc = down ? SearchDown(doc, nullptr, 0) : SearchUp(doc, 1);
  }
  if (rc == SEARCH_FOUND) rc = SEARCH_NOT_FOUND;  // found on the last line
  double s = BenchNow() - t;
  if (rc != SEARCH_NOT_FOUND || n != want) {
    std::fprintf(stderr, "bench_search: [%s] %s gave %d after %zu hits, want %zu\n", pattern,
                 down ? "down" : "up", rc, n, want);
    return -1;
  }
  return s;
}

std::string grepFile;

// grep's count, checked against the planted number: its seconds or -1.
double grepCount(const std::string &options, const std::string &pattern, size_t want) {
  std::string out;
  double s = BenchShell("LC_ALL=C grep -c " + options + " '" + pattern + "' " + grepFile, &out);
  if (s < 0 || std::strtoul(out.c_str(), nullptr, 10) != want) {
    std::fprintf(stderr, "bench_search: grep %s [%s] counted %s, want %zu\n", options.c_str(),
                 pattern.c_str(), out.c_str(), want);
    return -1;
  }
  return s;
}

std::string prefix;  // "search" or "search_resident"

// One case: `what` names it ("literal_rare"), the engine's figures are
// <prefix>_<what>, grep's grep_<what> (the resident run: grep_resident_<what>).
bool pair(const char *what, const char *pattern, bool down, int caseSensitive, size_t planted,
          const std::string &grepOptions, const std::string &grepPattern) {
  std::string name = prefix + "_" + what;
  std::string peerName = "grep" + prefix.substr(6) + "_" + what;
  // grep's count, first and untimed: every needle and any that the text
  // makes by chance
  std::string out;
  if (BenchShell("LC_ALL=C grep -c " + grepOptions + " '" + grepPattern + "' " + grepFile, &out) <
      0) {
    std::fprintf(stderr, "bench_search: grep failed\n");
    return false;
  }
  size_t want = std::strtoul(out.c_str(), nullptr, 10);
  if (want < planted) {
    std::fprintf(stderr, "bench_search: grep %s [%s] counted %zu, fewer than the %zu planted\n",
                 grepOptions.c_str(), grepPattern.c_str(), want, planted);
    return false;
  }
  BenchFigures f;
  bool ok = BenchPaired(
      RUNS,
      [&] {
        SearchOptions.caseSensitive = caseSensitive;
        return countScan(pattern, down, want);
      },
      [&] { return grepCount(grepOptions, grepPattern, want); }, &f);
  if (!ok) return false;
  BenchReport(name, peerName, f);
  std::printf("%s_hits: %zu lines\n", name.c_str(), want);
  return true;
}

// Makes a file of `size` bytes, loads it into a pool of `poolKb` and runs
// every case; false when a result was wrong.
bool runAll(const std::string &dir, size_t size, int poolKb) {
  std::string path = dir + "/sjis" + std::to_string(size >> 20) + "r.txt";
  size_t lines = 0;
  planted = Planted();
  std::string text = BenchText(size, 23, plant, &lines);
  if (!BenchWriteFile(path, text)) {
    std::fprintf(stderr, "bench_search: cannot write %s\n", path.c_str());
    return false;
  }
  text = std::string();
  grepFile = "'" + path + "'";

  if (!BenchStoreUp(dir.c_str(), poolKb)) {
    std::fprintf(stderr, "bench_search: no swap file in %s\n", dir.c_str());
    return false;
  }
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;
  doc->code = DOC_CODE_SJIS;
  if (!LoadDocFile(path.c_str(), doc) || !EnsureLinesLoaded(doc, LOAD_ALL) || !doc->fullyRead ||
      (size_t)DocLineCount(doc) != lines + 1) {  // and the empty line after the last end
    std::fprintf(stderr, "bench_search: loading %s failed (%ld of %zu lines)\n", path.c_str(),
                 (long)DocLineCount(doc), lines);
    return false;
  }
  SearchLoadSettings(nullptr);
  const char *p = prefix.c_str();
  std::printf("%s_document: %.1f MB\n", p, (double)doc->bytesInMemory / 1048576.0);
  std::printf("%s_document_lines: %zu lines\n", p, lines);
  std::printf("%s_document_rows: %lu rows\n", p, (unsigned long)doc->totalRows);
  std::printf("%s_document_blocks: %d blocks\n", p, doc->blocksUsed);
  std::printf("%s_pool: %d blocks\n", p, TextPoolState.slotCount);

  // the floor under any scan through the store: every block locked once
  // (read back from the swap file, another evicted to make room, unless the
  // document fits the pool)
  std::vector<double> floor;
  for (int i = 0; i < RUNS; i++) {
    double t = BenchNow();
    uint64_t bytes = 0;
    for (int32_t b = 0; b < doc->blocksUsed; b++) {
      PoolBuffer *pb = BlockLock(doc, &doc->blocks[b]);
      if (!pb) return false;
      bytes += pb->used;
    }
    floor.push_back(BenchNow() - t);
    if (bytes < size / 2) return false;
  }
  std::printf("%s_store_floor_time: %.4f s\n", p, BenchMedian(floor));
  std::printf("%s_store_floor_spread: %.0f %%\n", p, BenchSpread(floor));
  // the floor under the scans as they read: every block peeked once, 16 at
  // a time, nothing taken into the pool
  std::vector<double> peekFloor;
  std::vector<PoolBuffer> spare(16);
  PoolBuffer *got[16];
  for (int i = 0; i < RUNS; i++) {
    double t = BenchNow();
    uint64_t bytes = 0;
    for (int32_t b = 0; b < doc->blocksUsed;) {
      int n = BlockPeek(doc, b, spare.data(), 16, got);
      if (n <= 0) return false;
      for (int k = 0; k < n; k++) bytes += got[k]->used;
      b += n;
    }
    peekFloor.push_back(BenchNow() - t);
    if (bytes < size / 2) return false;
  }
  std::printf("%s_peek_floor_time: %.4f s\n", p, BenchMedian(peekFloor));
  std::printf("%s_peek_floor_spread: %.0f %%\n", p, BenchSpread(peekFloor));

  const char CR = '\r';
  std::string eol = std::string(1, CR) + "$";  // grep sees the CR of each line end
  bool ok = pair("literal_rare", "zq7", true, 1, planted.zq7, "-F", "zq7") &&
            pair("literal_common", "のののの", true, 1, planted.kana, "-F", "のののの") &&
            pair("literal_nocase", "ZQ7", true, 0, planted.anyCase, "-F -i", "ZQ7") &&
            pair("literal_up", "zq7", false, 1, planted.zq7, "-F", "zq7") &&
            pair("pattern", "^the*zq?$", true, 1, planted.theZq7, "-E", "^the.*zq." + eol) &&
            pair("pattern_common", "。*zq?$", true, 1, planted.kanaZq, "-E", "。.*zq." + eol);

  SearchSaveSettings(nullptr);
  if (doc->fileHandle != BV_NO_FILE) WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  BlockTableFree(doc);
  SwapClose();
  FreeReadBuffers();
  TextPoolFree();
  FreeWorkBuffers();
  FreePathBuffers();
  std::remove(path.c_str());
  return ok;
}

}  // namespace

int main() {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string dir = std::string(bin ? bin : ".") + "/bench_search";
  std::system(("mkdir -p '" + dir + "'").c_str());
  std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
  // 100 MB in the product's 2 MB pool: most blocks come back from the swap
  // file as the scans go; then 40 MB resident in the largest pool, where the
  // scans alone are measured
  prefix = "search";
  if (!runAll(dir, SIZE, 2048)) return 1;
  prefix = "search_resident";
  return runAll(dir, 40u << 20, 64000) ? 0 : 1;
}
