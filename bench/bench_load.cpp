// bench_load -- loading documents: the time to open a 100 MB Shift-JIS file
// up to its first screen of lines (against a 1 MB file: it must not grow
// with the size), and the full load of 100 MB of Shift-JIS and of EUC-JP,
// each beside `wc -l` and `iconv -c -f EUC-JP -t SHIFT_JIS` on the same file,
// run in turn with the engine; the figures are medians.
//
// The files have the shape of real text (benchutil.h: Japanese and ASCII
// mixed, a quarter of the lines over the fold width): Shift-JIS with CR LF,
// and the same text in EUC-JP with LF and a JIS X 0212 character (0x8F and
// two bytes) at the start of every 50th line.  Each load is checked: its line
// count against the generator's, its row count against the rows of every
// line by the fold rule (RowsOfLine), so a loader that drops or miscounts
// cannot look fast.  Made under $BV_BINARY_DIR/bench_load; the pool is the
// product's 2 MB, evicted blocks go to a swap layer in memory, and for one
// more figure to the real swap file (in $BV_BINARY_DIR/bench_load/swap), as
// in the editor, with the count of its writes during a load.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "bench/benchutil.h"
#include "bench/memswap.h"
#include "lib/wfault.h"
#include "lib/wopen.h"

namespace {

// ---- the files -------------------------------------------------------------------
long fileBytes(const std::string &path) {
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n;
}
double fileMb(const std::string &path) { return fileBytes(path) / 1048576.0; }

std::string readFile(const std::string &path) {
  std::string s;
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

// The EUC-JP file: the text with LF through iconv, then a JIS X 0212
// character at the start of every 50th line.
bool makeEuc(const std::string &dir, const std::string &sjisLf, const std::string &euc) {
  std::string lf = dir + "/sjis100lf.txt", plain = dir + "/euc100plain.txt";
  if (!BenchWriteFile(lf, sjisLf)) return false;
  int rc = std::system(("iconv -f SHIFT_JIS -t EUC-JP '" + lf + "' > '" + plain + "'").c_str());
  std::remove(lf.c_str());
  if (rc != 0) return false;
  std::string in = readFile(plain), out;
  std::remove(plain.c_str());
  out.reserve(in.size() + in.size() / 1000);
  size_t line = 0;
  for (size_t at = 0; at < in.size(); line++) {
    size_t nl = in.find('\n', at);
    size_t end = nl == std::string::npos ? in.size() : nl + 1;
    if (line % 50 == 7) out += "\x8F\xB0\xA1";
    out.append(in, at, end - at);
    at = end;
  }
  return BenchWriteFile(euc, out);
}

Document *doc = &DocumentTable[0];

void closeDoc() {
  if (doc->fileHandle != BV_NO_FILE) WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  BlockTableFree(doc);
  UndoHistoryFree(doc);
}

// The lines and rows of the loaded document, the rows by the fold rule line
// by line; false when the store cannot be read.
bool countRows(size_t *lines, uint64_t *rows) {
  *lines = 0;
  *rows = 0;
  LineIterator it;
  for (LineRecord *r = LineIterBegin(doc, 0, &it); r; r = LineIterNext(&it)) {
    (*lines)++;
    *rows += (uint64_t)RowsOfLine(doc, RecText(r), RecLength(r));
  }
  return *lines > 0;
}

size_t wantLines = 0;   // lines of the text, and the empty one after the last end
uint64_t checkedRows;   // rows of the last checked load

// One full load, checked; its seconds, or -1.
double fullLoad(const std::string &path, int code, bool check) {
  double t = BenchNow();
  doc->code = (uint8_t)code;
  if (!LoadDocFile(path.c_str(), doc) || !EnsureLinesLoaded(doc, LOAD_ALL) || !doc->fullyRead) {
    std::fprintf(stderr, "bench_load: loading %s failed\n", path.c_str());
    return -1;
  }
  double s = BenchNow() - t;
  size_t lines = 0;
  uint64_t rows = 0;
  if (check && (!countRows(&lines, &rows) || lines != wantLines || rows != doc->totalRows)) {
    std::fprintf(stderr, "bench_load: %s gave %zu lines (want %zu), %lu rows (the lines make %lu)\n",
                 path.c_str(), lines, wantLines, (unsigned long)doc->totalRows,
                 (unsigned long)rows);
    return -1;
  }
  checkedRows = rows;
  closeDoc();
  return s;
}

double firstScreen(const std::string &path) {
  double t = BenchNow();
  doc->code = DOC_CODE_DETECT;
  if (!LoadDocFile(path.c_str(), doc) || !EnsureLinesLoaded(doc, LOAD_PART) ||
      !EnsureRowsLoaded(doc, 60)) {
    std::fprintf(stderr, "bench_load: opening %s failed\n", path.c_str());
    return -1;
  }
  double s = BenchNow() - t;
  closeDoc();
  return s;
}

// The lines of a `wc -l` run: its seconds, or -1 when its count is wrong.
double wcLines(const std::string &path) {
  std::string out;
  double s = BenchShell("wc -l < '" + path + "'", &out);
  if (s < 0 || std::strtoul(out.c_str(), nullptr, 10) + 1 != wantLines) return -1;
  return s;
}

}  // namespace

int main() {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string dir = std::string(bin ? bin : ".") + "/bench_load";
  std::system(("mkdir -p '" + dir + "'").c_str());
  std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
  const size_t size = 100u << 20;
  const int runs = 5;
  std::string sjis = dir + "/sjis100r.txt", euc = dir + "/euc100r.txt", small = dir + "/sjis1r.txt";
  size_t lines = 0, smallLines = 0;
  std::string text = BenchText(size, 11, nullptr, &lines);
  if (!BenchWriteFile(sjis, text) ||
      !BenchWriteFile(small, BenchText(1u << 20, 11, nullptr, &smallLines))) {
    std::fprintf(stderr, "bench_load: cannot write under %s\n", dir.c_str());
    return 1;
  }
  // the same text with LF ends for the EUC-JP file
  std::string lf;
  lf.reserve(text.size());
  for (char c : text)
    if (c != '\r') lf += c;
  text = std::string();
  if (!makeEuc(dir, lf, euc)) {
    std::fprintf(stderr, "bench_load: iconv failed\n");
    return 1;
  }
  lf = std::string();

  BenchStoreUp();
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;

  // the first screen does not grow with the file
  wantLines = smallLines + 1;
  if (fullLoad(small, DOC_CODE_SJIS, true) < 0) return 1;  // also warms the pool
  BenchFigures open;
  if (!BenchPaired(runs, [&] { return firstScreen(sjis); }, [&] { return firstScreen(small); },
                   &open))
    return 1;
  std::printf("open_first_screen_100mb_time: %.3f ms\n", BenchMedian(open.engine) * 1e3);
  std::printf("open_first_screen_1mb_time: %.3f ms\n", BenchMedian(open.peer) * 1e3);
  std::printf("open_first_screen_100mb_to_1mb: %.2f x\n",
              BenchMedian(open.engine) / BenchMedian(open.peer));

  // full loads, each checked once; the timed runs alternate with the tool's
  wantLines = lines + 1;
  std::printf("load_document_lines: %zu lines\n", lines);
  for (int code : {DOC_CODE_SJIS, DOC_CODE_EUC}) {
    if (fullLoad(code == DOC_CODE_SJIS ? sjis : euc, code, true) < 0) return 1;
    std::printf("load_%s_rows: %lu rows\n", code == DOC_CODE_SJIS ? "sjis" : "euc",
                (unsigned long)checkedRows);
  }
  BenchFigures sj, eu;
  if (!BenchPaired(runs, [&] { return fullLoad(sjis, DOC_CODE_SJIS, false); },
                   [&] { return wcLines(sjis); }, &sj) ||
      !BenchPaired(runs, [&] { return fullLoad(euc, DOC_CODE_EUC, false); },
                   [&] { return BenchShell("iconv -c -f EUC-JP -t SHIFT_JIS '" + euc + "' > /dev/null"); },
                   &eu)) {
    std::fprintf(stderr, "bench_load: a run failed\n");
    return 1;
  }
  double mb = fileMb(sjis), mbEuc = fileMb(euc);
  BenchReport("load_sjis", "wc_l", sj);
  std::printf("load_sjis: %.1f MB/s\n", mb / BenchMedian(sj.engine));
  BenchReport("load_euc", "iconv_euc_to_sjis", eu);
  std::printf("load_euc: %.1f MB/s\n", mbEuc / BenchMedian(eu.engine));
  std::printf("iconv_euc_to_sjis: %.1f MB/s\n", mbEuc / BenchMedian(eu.peer));

  // The same load over the swap file the editor uses, and its writes.
  std::string swapDir = dir + "/swap";
  std::system(("mkdir -p '" + swapDir + "'").c_str());
  std::snprintf(SwapDir, sizeof SwapDir, "%s", swapDir.c_str());
  SetSwapLayer(nullptr);
  if (SwapOpen()) {
    BenchFigures sw;
    if (!BenchPaired(runs, [&] { return fullLoad(sjis, DOC_CODE_SJIS, false); },
                     [&] { return wcLines(sjis); }, &sw)) {
      std::fprintf(stderr, "bench_load: a run over the swap file failed\n");
      return 1;
    }
    BenchReport("load_sjis_swapfile", "wc_l_beside_swapfile", sw);
    FaultStart();  // only counts: writes to the swap file during one load
    if (fullLoad(sjis, DOC_CODE_SJIS, true) < 0) return 1;
    std::printf("load_sjis_swapfile_writes: %d writes\n", (int)FaultCount(FAULT_WRITE));
    FaultReset();
    SwapClose();
  }
  SetSwapLayer(&MemSwap);

  FreeReadBuffers();
  TextPoolFree();
  FreeWorkBuffers();
  FreePathBuffers();
  return 0;
}
