// bench_classify -- colouring rows: every display row of a 100 MB C-like
// Shift-JIS document is turned into display text with its basic classes
// (tabs spread, lead bytes with a second cell, control bytes) and coloured
// for strings, comments and keywords of a C keyword file, as painting does
// row by row.  Beside it, `grep -c` for a keyword over the same file in the
// same run.
//
// The file is made under $BV_BINARY_DIR/bench_classify (kept for the next
// run); the pool is the default 2 MB with evicted blocks in memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/benchutil.h"
#include "bench/memswap.h"
#include "editor/search/keyword.h"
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

const char *const source[] = {
    "#include <stdio.h>",
    "/* 行の色分けの計測用の C ソース */",
    "static int count_lines(const char *text, int length)",
    "{",
    "\tint n = 0;  // 行の数",
    "\tfor (int i = 0; i < length; i++) {",
    "\t\tif (text[i] == '\\n') n++;",
    "\t\telse if (text[i] == '\\r' && text[i + 1] != '\\n') n++;",
    "\t}",
    "\tprintf(\"%d 行です\\n\", n);",
    "\treturn n;",
    "}",
    "",
};

const char *const keywords =
    "if\nelse\nfor\nwhile\ndo\nreturn\nswitch\ncase\ndefault\nbreak\ncontinue\ngoto\n"
    "int\nchar\nshort\nlong\nunsigned\nsigned\nconst\nstatic\nextern\nvoid\nstruct\n"
    "union\nenum\ntypedef\nsizeof\n\t-C\nTODO\nFIXME\n\t-Z\n#include\n#define\n";

long fileBytes(const std::string &path) {
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n;
}

void writeFile(const std::string &path, const std::string &bytes) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string cText(size_t bytes) {
  std::string unit;
  for (const char *line : source) unit += std::string(line) + "\r\n";
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out += unit;
  return out;
}

double shellTime(const std::string &command) {
  double t = BenchNow();
  if (std::system(command.c_str()) != 0) return -1;
  return BenchNow() - t;
}

// The display text and basic classes of one row, as the painter makes them.
int basicRow(const Document *doc, const uint8_t *t, int n, uint8_t *text, CellAttribute *cells) {
  int k = 0;
  int tab = doc->tabWidth ? doc->tabWidth : 8;
  for (int i = 0; i < n && k < 4000; i++) {
    uint8_t b = t[i];
    if (b == '\t') {
      int w = tab - k % tab;
      for (int j = 0; j < w; j++) {
        text[k] = ' ';
        cells[k++] = j ? (CELL_TEXT | CELL_SECOND) : (CellAttribute)w;
      }
    } else if (b < 0x20) {
      text[k] = (uint8_t)(b + 0x40);
      cells[k++] = CELL_CONTROL;
    } else if (IsSjisLead(b) && i + 1 < n) {
      text[k] = b;
      cells[k++] = CELL_TEXT;
      text[k] = t[++i];
      cells[k++] = CELL_TEXT | CELL_SECOND;
    } else {
      text[k] = b;
      cells[k++] = CELL_TEXT;
    }
  }
  text[k] = 0;
  cells[k] = CELL_END;
  return k;
}

Document *doc = &DocumentTable[0];

// Every row, 128 at a time; returns the bytes of row text coloured.  Without
// `color` only the rows and their basic classes are made (the share of the
// colouring is the difference).
double classifyAll(uint64_t *bytes, uint64_t *keywordCells, bool color) {
  static uint8_t text[4200];
  static CellAttribute cells[4200];
  RowInfo rows[128];
  *bytes = *keywordCells = 0;
  double t = BenchNow();
  for (int32_t row = 0; row < (int32_t)doc->totalRows; row += 128) {
    if (!GetRows(doc, row, 128, rows, nullptr)) break;
    for (const RowInfo &r : rows) {
      if (!r.text) break;
      int n = basicRow(doc, r.text, r.length, text, cells);
      int inComment = (RecFlags(r.record) & LINE_IN_COMMENT) ? 1 : 0;
      if (color) ColorLine(doc, text, cells, n, COLOR_KIND_C, inComment);
      *bytes += (uint64_t)r.length;
      for (int i = 0; i < n; i++) *keywordCells += (cells[i] & CELL_CLASS) >= CELL_KEYWORD;
    }
  }
  return BenchNow() - t;
}

}  // namespace

int main() {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string dir = std::string(bin ? bin : ".") + "/bench_classify";
  std::system(("mkdir -p '" + dir + "'").c_str());
  std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
  const size_t size = 100u << 20;
  std::string path = dir + "/c100.c", kw = dir + "/c.kwd";
  if (fileBytes(path) < (long)size) writeFile(path, cText(size));
  writeFile(kw, keywords);

  BenchStoreUp();
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;
  doc->code = DOC_CODE_SJIS;
  if (!LoadDocFile(path.c_str(), doc) || !EnsureLinesLoaded(doc, LOAD_ALL) || !doc->fullyRead) {
    std::fprintf(stderr, "bench_classify: loading %s failed\n", path.c_str());
    return 1;
  }
  if (!LoadKeywordFile(0, kw.c_str())) {
    std::fprintf(stderr, "bench_classify: the keyword file failed\n");
    return 1;
  }
  doc->language = 1;
  doc->keywordSet = 0;
  doc->colorStrings = doc->colorComments = doc->colorKeywords = 1;

  uint64_t bytes = 0, keywordCells = 0;
  double best = 1e30;
  for (int i = 0; i < 3; i++) best = std::min(best, classifyAll(&bytes, &keywordCells, true));
  uint64_t plainBytes = 0, none = 0;
  double plain = 1e30;
  for (int i = 0; i < 3; i++) plain = std::min(plain, classifyAll(&plainBytes, &none, false));
  // grep stops at the first match when its output is /dev/null: count into a file.
  double grep = 1e30;
  for (int i = 0; i < 3; i++)
    grep = std::min(grep, shellTime("grep -c return '" + path + "' > '" + dir + "/grep.out'"));
  double mb = (double)fileBytes(path) / 1048576.0;
  std::printf("classify_rows_c_100mb: %.1f MB/s\n", (double)bytes / 1048576.0 / best);
  std::printf("classify_rows_c_100mb_time: %.3f s\n", best);
  std::printf("classify_rows_c_100mb_rows: %u rows\n", (unsigned)doc->totalRows);
  std::printf("classify_rows_keyword_cells: %llu cells\n", (unsigned long long)keywordCells);
  std::printf("rows_and_basic_classes_only_100mb: %.1f MB/s\n", (double)plainBytes / 1048576.0 / plain);
  std::printf("color_line_share: %.0f %%\n", 100.0 * (best - plain) / best);
  std::printf("grep_c_100mb: %.1f MB/s\n", mb / grep);
  std::printf("grep_c_100mb_time: %.3f s\n", grep);
  std::printf("classify_to_grep_c_ratio: %.2f x\n", best / grep);

  FreeKeywordFiles();
  FreeReadBuffers();
  TextPoolFree();
  FreeWorkBuffers();
  FreePathBuffers();
  return 0;
}
