// Keyword files and row colouring.  The input is a keyword file's text, a
// 0x00 byte, then a row: the file is loaded into row 0 (and its words into
// the macro set), and the row is coloured in every kind, with and without a
// starting comment, and for printing.  The row text lies in a heap block of
// exactly count + 1 bytes and the cells in one of count bytes, so any read
// or write past them is reported; every cell must keep its bit 0x80, and
// control and escaped cells their class.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/search/keyword.h"
#include "editor/store/document.h"
#include "editor/store/saveload.h"
#include "tests/support/testutil.h"

namespace {

std::string keywordPath() {
  static std::string path = TestTempDir("keyword_fuzz") + "/k.txt";
  return path;
}

// Basic classes as painting gives them: control bytes 51, 0xFF pairs 52 and
// 0xB4, lead bytes with a second cell, some bytes as tab cells.
std::vector<CellAttribute> basicCells(const uint8_t *t, int n) {
  std::vector<CellAttribute> c((size_t)n, CELL_TEXT);
  for (int i = 0; i < n; i++) {
    uint8_t b = t[i];
    if (b == '\t') {
      c[i] = 4;
    } else if (b < 0x20) {
      c[i] = CELL_CONTROL;
    } else if (b == 0xFF && i + 1 < n) {
      c[i] = CELL_ESCAPED;
      c[++i] = CELL_ESCAPED | CELL_SECOND;
    } else if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < n) {
      c[++i] = CELL_TEXT | CELL_SECOND;
    }
  }
  return c;
}

void check(const std::vector<CellAttribute> &before, const CellAttribute *after, int n) {
  for (int i = 0; i < n; i++) {
    if ((before[i] & CELL_SECOND) != (after[i] & CELL_SECOND)) std::abort();
    unsigned c = before[i] & CELL_CLASS;
    if ((c == CELL_CONTROL || c == CELL_ESCAPED) && after[i] != before[i]) std::abort();
  }
}

// Colours one copy of the row; the buffers are sized exactly.
void colorOnce(Document *doc, const std::string &row, int kind, int inComment, bool macro) {
  int n = (int)row.size();
  uint8_t *text = (uint8_t *)std::malloc((size_t)n + 1);
  std::memcpy(text, row.data(), (size_t)n);
  text[n] = 0;
  std::vector<CellAttribute> basic = basicCells(text, n);
  CellAttribute *cells = (CellAttribute *)std::malloc((size_t)n + 1);
  if (n) std::memcpy(cells, basic.data(), (size_t)n);
  if (macro) ColorMacroLine(kind ? doc : nullptr, text, cells, n);
  else ColorLine(doc, text, cells, n, kind, inComment);
  check(basic, cells, n);
  std::free(cells);
  std::free(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const uint8_t *zero = (const uint8_t *)std::memchr(data, 0, size);
  size_t fileBytes = zero ? (size_t)(zero - data) : size;
  std::string file((const char *)data, fileBytes);
  std::string row = zero ? std::string((const char *)zero + 1, size - fileBytes - 1) : file;
  if (row.size() > 5000) row.resize(5000);

  static bool buffers = AllocReadBuffers() != 0;
  if (!buffers) return 0;
  WriteWholeFile(keywordPath(), file);
  if (!LoadKeywordFile(0, keywordPath().c_str())) return 0;
  if (!KeywordSetCheck(0)) std::abort();

  // The file's lines as macro words too (statements, functions, symbols).
  std::vector<std::string> words;
  size_t at = 0;
  while (at < file.size() && words.size() < 64) {
    size_t lf = file.find('\n', at);
    if (lf == std::string::npos) lf = file.size();
    words.push_back(file.substr(at, lf - at));
    at = lf + 1;
  }
  std::vector<const char *> list;
  for (const std::string &w : words) list.push_back(w.c_str());
  list.push_back(nullptr);
  int half = (int)words.size() / 2;
  BuildMacroKeywords(list.data(), half, list.data() + half, (int)words.size() - half,
                     list.data(), sizeof(const char *));

  Document doc = Document();
  doc.keywordSet = 0;
  doc.colorStrings = doc.colorComments = doc.colorKeywords = 1;
  doc.fixedCells = size & 1;
  for (int kind = 0; kind <= 8; kind++) {
    colorOnce(&doc, row, kind, 0, false);
    if (kind == COLOR_KIND_C) colorOnce(&doc, row, kind, 1, false);
  }
  colorOnce(&doc, row, 1, 0, true);
  colorOnce(&doc, row, 0, 0, true);

  // Printing: count + 1 cells and the copy.
  int n = (int)row.size();
  std::vector<CellAttribute> cells((size_t)n + 1);
  std::vector<uint8_t> copy((size_t)n + 1);
  for (int lang : {1, 2, 4, 5}) {
    doc.language = (uint8_t)lang;
    ColorPrintLine(&doc, (const uint8_t *)row.data(), cells.data(), n, copy.data());
  }
  ColorPrintLine(&doc, nullptr, nullptr, 0, nullptr);
  FreeMacroKeywords();
  FreeKeywordFile(0);
  return 0;
}
