// bench_find -- the find and replace commands over a 100 MB Shift-JIS
// document (benchutil.h) in the product's 2 MB pool with the real swap file,
// beside outside tools in the same run:
//   - a repeated search: SearchRepeatDown from the top until nothing is
//     found, beside the engine's own loop (SearchDown from each match) and
//     beside grep -c -F; the hits must equal the needles planted;
//   - replace-all of a common word ("value" by "VALUE" and back, the command
//     ReplaceRepeat with the question answered "全置換"), beside sed on a copy
//     of the file, and beside the floor of the engine and the store alone
//     (find, replace in the line, on behind it); the count must equal
//     grep -o's;
//   - the worst pattern '*a*a*a*a*b' over lines of 1,000 and of 4,000 bytes
//     of 'a' (the same bytes in all), with the literal filter and with every
//     line matched: seconds per MB for each length, and their ratio (1 for
//     a scan that stays linear in the line length).
// Figures are medians of paired runs; one "name: value unit" a line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "editor/commands/commands.h"
#include "editor/search/find/find.h"
#include "editor/search/regexp.h"
#include "editor/search/search.h"
#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/letter.h"
#include "editor/store/document.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "editor/store/undo.h"
#include "lib/wopen.h"

namespace {

const size_t SIZE = 100u << 20;
const int RUNS = 3;
Document *doc = &DocumentTable[0];
size_t needles = 0;

void plant(size_t i, std::string &s) {
  if (i % 997 == 3) {
    s += " zq7";
    needles++;
  }
}

// lines 0: the count is not checked.
bool load(const std::string &path, size_t lines) {
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;
  doc->code = DOC_CODE_SJIS;
  if (!LoadDocFile(path.c_str(), doc) || !EnsureLinesLoaded(doc, LOAD_ALL) || !doc->fullyRead ||
      (lines && (size_t)DocLineCount(doc) != lines + 1)) {
    std::fprintf(stderr, "bench_find: loading %s failed\n", path.c_str());
    return false;
  }
  CurrentDocument = doc;
  return true;
}

void unload() {
  if (doc->fileHandle != BV_NO_FILE) WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  BlockTableFree(doc);
  UndoHistoryFree(doc);
}

void top() {
  doc->cursorRow = 0;
  doc->cursorOffsetInRow = 0;
  doc->matchShown = 0;
}

// The repeat command from the top until it finds nothing: seconds, or -1
// when the hits are not the needles.
double repeatCommand() {
  std::strcpy(LastFind, "zq7");
  top();
  CommandHandler repeat = CommandHandlerOf(CMD_SearchRepeatDown);
  size_t n = 0;
  double t = BenchNow();
  for (;;) {
    doc->matchShown = 0;
    repeat(doc);
    if (!SearchFound) break;
    n++;
  }
  double s = BenchNow() - t;
  return n == needles ? s : -1;
}

double repeatEngine() {
  std::strcpy(LastFind, "zq7");
  top();
  size_t n = 0;
  double t = BenchNow();
  while (SearchDown(doc, nullptr, 1) == SEARCH_FOUND) {
    doc->matchShown = 0;
    n++;
  }
  double s = BenchNow() - t;
  return n == needles ? s : -1;
}

// ReplaceRepeat of `from` by `to` over the whole document from the top.
double replaceAll(const char *from, const char *to, size_t want) {
  std::strcpy(LastRFind, from);
  std::strcpy(LastRReplace, to);
  SearchOptions.caseSensitive = 1;
  top();
  double t = BenchNow();
  CommandHandlerOf(CMD_ReplaceRepeat)(doc);
  double s = BenchNow() - t;
  if ((size_t)ReplaceCount != want) {
    std::fprintf(stderr, "bench_find: %s -> %s replaced %ld, want %zu\n", from, to,
                 (long)ReplaceCount, want);
    return -1;
  }
  return s;
}

// The same replacements by the engine and the store alone (the floor under
// the command): find, replace in the line, go on behind it.
double replaceFloor(const char *from, const char *to, size_t want) {
  std::strcpy(LastFind, from);
  SearchOptions.caseSensitive = 1;
  top();
  int n = (int)std::strlen(to);
  size_t count = 0;
  int32_t len = 0;
  double t = BenchNow();
  ReplaceAllRunning = 1;
  while (SearchDown(doc, &len, 0) == SEARCH_FOUND) {
    RowInfo r;
    if (!GetRows(doc, doc->cursorRow, 1, &r, nullptr)) break;
    if (!ReplaceInLine(doc, doc->cursorRow, OffsetToIndex(doc->cursorOffsetInRow, &r), len,
                       (const uint8_t *)to, n, LINE_FLAGS_KEEP))
      break;
    doc->undoGrouping = 1;
    doc->cursorOffsetInRow += n;  // the same length: the rows stay as they were
    doc->matchShown = 0;
    count++;
  }
  ReplaceAllRunning = 0;
  doc->undoGrouping = 0;
  double s = BenchNow() - t;
  return count == want ? s : -1;
}

// The worst pattern over `bytes` of lines of `length` 'a's: seconds per MB.
double worst(const std::string &dir, int length, size_t bytes, int fast) {
  std::string line(length, 'a'), text;
  while (text.size() < bytes) text += line + "\r\n";
  std::string path = dir + "/worst" + std::to_string(length) + ".txt";
  if (!BenchWriteFile(path, text)) return -1;
  if (!load(path, 0)) return -1;
  RowInfo first;
  if (!GetRows(doc, 0, 1, &first, nullptr) || RecLength(first.record) != length) {
    std::fprintf(stderr, "bench_find: the lines of %s are not %d bytes\n", path.c_str(), length);
    return -1;
  }
  std::strcpy(LastFind, "*a*a*a*a*b");
  SearchFastPath = fast;
  std::vector<double> v;
  for (int i = 0; i < RUNS; i++) {
    top();
    double t = BenchNow();
    int rc = SearchDown(doc, nullptr, 1);
    v.push_back(BenchNow() - t);
    if (rc != SEARCH_NOT_FOUND) return -1;
  }
  SearchFastPath = 1;
  unload();
  std::remove(path.c_str());
  return BenchMedian(v) / ((double)text.size() / 1048576.0);
}

}  // namespace

int main() {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string dir = std::string(bin ? bin : ".") + "/bench_find";
  std::system(("mkdir -p '" + dir + "'").c_str());
  std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
  std::string path = dir + "/find100.txt", copy = dir + "/sed.txt";
  size_t lines = 0;
  std::string text = BenchText(SIZE, 29, plant, &lines);
  if (!BenchWriteFile(path, text)) return 1;
  text = std::string();
  if (!BenchStoreUp(dir.c_str(), 2048)) return 1;
  SearchLoadSettings(nullptr);
  FindBindCommands();
  if (!load(path, lines)) return 1;
  std::printf("find_document: %.1f MB\n", (double)doc->bytesInMemory / 1048576.0);
  std::printf("find_needles: %zu lines\n", needles);

  // the repeated search: the command beside the engine's loop and grep
  BenchFigures cmd, eng;
  std::string q = "'" + path + "'";
  // (the engine's loop runs beside grep too, so that both meet the same caches)
  auto grep = [&] { return BenchShell("LC_ALL=C grep -c -F zq7 " + q); };
  if (!BenchPaired(RUNS, repeatCommand, grep, &cmd) || !BenchPaired(RUNS, repeatEngine, grep, &eng)) {
    std::fprintf(stderr, "bench_find: the repeated search missed needles\n");
    return 1;
  }
  BenchReport("find_repeat", "grep_repeat", cmd);
  std::printf("find_repeat_engine_time: %.4f s\n", BenchMedian(eng.engine));
  std::printf("find_repeat_to_engine: %.2f x\n",
              BenchMedian(cmd.engine) / (BenchMedian(eng.engine) > 0 ? BenchMedian(eng.engine) : 1));

  // replace-all of a common word, beside sed on a copy
  std::string out;
  BenchShell("LC_ALL=C grep -o -F value " + q + " | wc -l", &out);
  size_t words = std::strtoul(out.c_str(), nullptr, 10);
  std::printf("find_replace_words: %zu words\n", words);
  BenchFigures rep;
  int round = 0;
  bool ok = BenchPaired(
      RUNS,
      [&] {
        UndoReset(doc);  // each run is measured with an empty history
        return round++ % 2 ? replaceAll("VALUE", "value", words) : replaceAll("value", "VALUE", words);
      },
      [&] { return BenchShell("LC_ALL=C sed 's/value/VALUE/g' " + q + " > '" + copy + "'"); }, &rep);
  if (!ok) return 1;
  BenchReport("find_replace_all", "sed_replace_all", rep);
  BenchFigures floor;
  if (!BenchPaired(
          RUNS,
          [&] {
            UndoReset(doc);
            return round++ % 2 ? replaceFloor("VALUE", "value", words)
                               : replaceFloor("value", "VALUE", words);
          },
          nullptr, &floor))
    return 1;
  double fl = BenchMedian(floor.engine);
  std::printf("find_replace_floor_time: %.4f s\n", fl);
  std::printf("find_replace_all_to_floor: %.2f x\n", fl > 0 ? BenchMedian(rep.engine) / fl : 0.0);
  unload();
  std::remove(path.c_str());
  std::remove(copy.c_str());

  // the worst pattern: linear in the line length, with and without the filter
  const size_t WORST = 8u << 20;
  for (int fast = 1; fast >= 0; fast--) {
    double s1 = worst(dir, 1000, fast ? WORST : WORST / 16, fast);
    double s4 = worst(dir, 4000, fast ? WORST : WORST / 16, fast);
    if (s1 < 0 || s4 < 0) return 1;
    const char *how = fast ? "filtered" : "matched";
    std::printf("find_worst_%s_1000_time: %.4f s/MB\n", how, s1);
    std::printf("find_worst_%s_4000_time: %.4f s/MB\n", how, s4);
    std::printf("find_worst_%s_4000_to_1000: %.2f x\n", how, s1 > 0 ? s4 / s1 : 0.0);
  }
  SearchSaveSettings(nullptr);
  SwapClose();
  FreeReadBuffers();
  TextPoolFree();
  FreeWorkBuffers();
  FreePathBuffers();
  return 0;
}
