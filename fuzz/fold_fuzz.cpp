// fold_fuzz -- row breaking over any line of bytes under any settings: the
// row count and the FirstRowLength steps must agree, every step takes at
// least one character, no step cuts a double-byte character, and it ends.
//
// Input: 8 setting bytes, 16 glyph-width bytes (one per high nibble of a
// byte), then the line (at most 4096 bytes, as a line record holds).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "tests/store/foldcheck.h"

static const char TOP_SET[] = "、。，．？！）〕］｝〉》」』】､｡,.?!)]}｣ﾞﾟ";
static const char BOTTOM_SET[] = "（〔［｛〈《「『【([{｢";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool setUp = SetKinsokuChars(TOP_SET, BOTTOM_SET) == 1;
  (void)setUp;
  if (size < 24) return 0;
  Document doc{};
  doc.foldWidth = (uint16_t)(20 + data[0] % 235);
  if (data[1] & 0x80) doc.foldWidth = (uint16_t)(1 + data[0] % 19);  // below the setting's range
  doc.tabWidth = (uint8_t)(4 + data[1] % 5);
  doc.fixedCells = (data[2] & 1) != 0;
  doc.cellWidth = (uint8_t)(data[2] >> 1 & 0x1F);
  doc.topKinsoku = data[3] & 1;
  doc.cntTopKinsoku = (uint8_t)(data[3] >> 1 & 3);
  doc.bottomKinsoku = data[4] & 1;
  doc.cntBottomKinsoku = (uint8_t)(data[4] >> 1 & 3);
  doc.wordWrap = data[5] & 1;
  doc.returnKinsoku = data[5] >> 1 & 1;
  FoldTextWidth = data[6] & 1 ? FoldCheckWidth : nullptr;
  for (int i = 0; i < 256; i++) FoldCheckWidths[i] = data[8 + (i >> 4)];
  const uint8_t *text = data + 24;
  int n = (int)(size - 24 > 4096 ? 4096 : size - 24);
  std::string why = FoldCheckLine(&doc, text, n);
  if (!why.empty()) {
    std::fprintf(stderr, "fold: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
