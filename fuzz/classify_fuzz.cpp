// Fuzz target for the row classifier of painting: rows of any bytes (lone
// lead bytes, escape bytes at the end, tabs that spread past the buffers)
// with any look-ahead, settings and keyword carry, one row after another as a
// paint goes.  Checks: every cell count stays inside the buffers and leaves
// room for the end sentinel; a double-byte character's second cell, an
// escaped byte's second digit and a tab's further cells carry bit 0x80 and
// never start the row's first character; the carry stays within its bounds;
// the horizontal cut and the selection span stay inside the row.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/search/keyword.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/selection.h"
#include "editor/view/display.h"

namespace {

struct Input {
  const uint8_t *p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    n--;
    return *p++;
  }
};

void Fail(const char *what, int a, int b) {
  std::fprintf(stderr, "classify: %s (%d %d)\n", what, a, b);
  std::abort();
}

uint8_t Text[ROW_CELLS_MAX + 2];
CellAttribute Cells[ROW_CELLS_MAX + 2];
uint8_t Row[LINE_MAX_LENGTH + 32];
char Captions[DOC_CAPTIONS][DOC_CAPTION_SIZE] = {"#", "##", "", "*", "\x81\x9f"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in = {data, size};
  Document doc = Document();
  uint8_t s = in.Byte();
  doc.fixedCells = s & 1;
  doc.showTabs = (s >> 1) & 1;
  doc.showZenSpace = (s >> 2) & 1;
  doc.showCaptions = (s >> 3) & 1;
  doc.ignoreSpCaption = (s >> 4) & 1;
  doc.tabWidth = (uint8_t)(4 + in.Byte() % 5);
  doc.language = (uint8_t)(in.Byte() % 7);
  for (int i = 0; i < DOC_CAPTIONS; i++) doc.captions[i] = Captions[i];
  RowPaintReset();
  while (in.n) {
    int rowBytes = in.Byte() | (in.Byte() & 0x0F) << 8;
    int extra = in.Byte() % (ROW_LOOK_AHEAD + 1);
    int total = rowBytes + extra;
    if (total > LINE_MAX_LENGTH) total = LINE_MAX_LENGTH;
    if (rowBytes > total) rowBytes = total;
    // Short inputs stretch: the bytes given repeat over the row.
    size_t pattern = in.n < 16 ? in.n : 16;
    for (int i = 0; i < total; i++) Row[i] = pattern ? in.p[i % pattern] : (uint8_t)'\t';
    for (size_t i = 0; i < pattern; i++) in.Byte();
    int first = in.Byte() & 1;
    int c = ClassifyRow(&doc, Row, rowBytes, total, Text, Cells, first, in.Byte());
    int prepared = doc.fixedCells ? ROW_CELLS_FIXED : ROW_CELLS_MAX;
    if (c < 0 || c >= prepared) Fail("cells outside the buffer", c, prepared);
    if (c > 0 && (Cells[0] & CELL_SECOND)) Fail("row starts on a second half", Cells[0], c);
    for (int i = 0; i < c; i++)
      if (Cells[i] == 0) Fail("cell without a class", i, c);
    if (PaintRow.carryCount < 0 || PaintRow.carryCount > KEYWORD_CARRY_MAX)
      Fail("carry", PaintRow.carryCount, 0);
    Cells[c] = CELL_END;
    int scroll = in.Byte() % 40;
    int left = ShiftRowCells(Text, Cells, c, scroll);
    if (left > c || (left < 0 && c >= scroll)) Fail("shift", left, c);
    if (left > 0) {
      if (Cells[0] & CELL_SECOND) Fail("half left after the shift", Cells[0], left);
      if ((Cells[left] & CELL_CLASS) != CELL_END) Fail("sentinel lost", Cells[left], left);
      SelectionEnds e = {in.Byte() % 7, 0, (int32_t)(in.Byte() % 64) - 8, 1,
                         (int32_t)(in.Byte() % 64) - 8};
      RowSelection r;
      RowSelectionSpan(&e, in.Byte() % 2, 0, Cells, left, &r);
      if (!r.none && (r.start < 0 || r.end > left || r.start > r.end))
        Fail("selection outside the row", r.start, r.end);
    }
  }
  return 0;
}
