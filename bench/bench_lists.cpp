// bench_lists -- the outline list of a 100 MB C file against universal-ctags
// on the same file in the same run: the function list (ListPrepare, kind 1,
// the cache dropped before each run) beside `ctags -x --c-kinds=f`, and the
// include and define list (no entries: the bare walk) alone.  The file holds 9,000 functions with long bodies
// (the list keeps at most 10,000 entries), preprocessor lines between them;
// the function list must find every function, as ctags must, or the
// benchmark fails.  Runs alternate; the figures are medians.
//
// The file is made under $BV_BINARY_DIR/bench_lists (kept for the next run)
// and loaded whole into the product's 2 MB pool with the real swap file, so
// the scan reads most blocks back from the swap file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "editor/search/list.h"
#include "editor/search/listcmd.h"
#include "editor/store/document.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"

namespace {

const size_t SIZE = 100u << 20;
const int FUNCTIONS = 9000;
const int RUNS = 5;

Document *doc = &DocumentTable[0];

// Function i: a comment, a preprocessor guard, the head, a body of tab-led
// statements, so the 9,000 heads spread evenly over the file.
std::string source(size_t *lines) {
  std::string s;
  s.reserve(SIZE + (1u << 20));
  size_t perFunction = SIZE / FUNCTIONS;
  *lines = 0;
  static const char *const body[] = {
      "\tcount = count + table[i] * 3;\r\n", "\tif (p != NULL && *p == 'x') {\r\n",
      "\t\tp = next_item(p, count);\r\n",     "\t}\r\n",
      "\tfor (i = 0; i < n; i++) sum += a[i];\r\n", "\t/* keep the sum within range */\r\n",
  };
  for (int f = 0; f < FUNCTIONS; f++) {
    size_t start = s.size();
    s += "/* function " + std::to_string(f) + " */\r\n";
    s += "#if defined(FEATURE_" + std::to_string(f % 17) + ")\r\n";
    s += "static int function_" + std::to_string(f) + "(int count, const char *p)\r\n{\r\n";
    *lines += 4;
    for (int k = 0; s.size() - start < perFunction - 32; k++) {
      s += body[k % 6];
      (*lines)++;
    }
    s += "\treturn count;\r\n}\r\n#endif\r\n";
    *lines += 3;
  }
  return s;
}

double ctagsRun(const std::string &file, int want) {
  std::string out;
  double t = BenchShell("ctags -x --c-kinds=f --language-force=C '" + file + "' | wc -l", &out);
  if (t < 0 || std::atoi(out.c_str()) != want) {
    std::fprintf(stderr, "bench_lists: ctags found %s functions, not %d\n", out.c_str(), want);
    return -1;
  }
  return t;
}

double listRun(int kind, int want) {
  ListInvalidate();
  double t = BenchNow();
  int n = ListPrepare(doc, kind, 1);
  double s = BenchNow() - t;
  if (n != want) {
    std::fprintf(stderr, "bench_lists: list kind %d has %d entries, not %d\n", kind, n, want);
    return -1;
  }
  return s;
}

}  // namespace

int main() {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string dir = std::string(bin ? bin : ".") + "/bench_lists";
  std::string mk = "mkdir -p '" + dir + "'";
  if (std::system(mk.c_str()) != 0) return 1;
  std::string path = dir + "/outline.c";
  size_t lines = 0;
  {
    std::string text = source(&lines);
    if (!BenchWriteFile(path, text)) {
      std::fprintf(stderr, "bench_lists: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  if (!BenchStoreUp(dir.c_str())) {
    std::fprintf(stderr, "bench_lists: no swap file in %s\n", dir.c_str());
    return 1;
  }
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;
  doc->code = DOC_CODE_SJIS;
  if (!LoadDocFile(path.c_str(), doc) || !EnsureLinesLoaded(doc, LOAD_ALL) || !doc->fullyRead) {
    std::fprintf(stderr, "bench_lists: loading %s failed\n", path.c_str());
    return 1;
  }
  doc->language = LANG_C;
  doc->tabWidth = 8;
  std::printf("lists_document: %.1f MB\n", (double)doc->bytesInMemory / 1048576.0);
  std::printf("lists_document_lines: %ld lines\n", (long)DocLineCount(doc));
  std::printf("lists_functions: %d entries\n", FUNCTIONS);

  BenchFigures f;
  if (!BenchPaired(RUNS, [] { return listRun(LIST_FUNCTION, FUNCTIONS); },
                   [&] { return ctagsRun(path, FUNCTIONS); }, &f))
    return 1;
  BenchReport("lists_function", "ctags", f);

  // The include and define list finds nothing in this file: the walk over
  // the whole document with the line tests and no entries to keep.
  BenchFigures pre;
  if (!BenchPaired(RUNS, [] { return listRun(LIST_INCLUDE_DEFINE, 0); }, nullptr, &pre)) return 1;
  std::printf("lists_include_define_time: %.4f s\n", BenchMedian(pre.engine));
  std::printf("lists_include_define_spread: %.0f %%\n", BenchSpread(pre.engine));
  return 0;
}
