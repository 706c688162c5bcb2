// wjis -- converts one JIS X 0208 code to and from Shift-JIS by the
// published arithmetic rule, for the EUC-JP reader and writer.
// Owns no state.  Neither direction checks its input: callers pass EUC-JP
// bytes with the top bit cleared, or a lead byte with its trail byte.
#include "lib/wjis.h"

#include "lib/modid.h"

MODULE_ID("wjis", 1);

// Two JIS rows share one lead byte: the odd row takes trail bytes
// 0x40-0x9E (skipping 0x7F), the even row 0x9F-0xFC.  Lead bytes skip the
// single-byte kana range 0xA0-0xDF.
uint16_t JisToSjis(int row, int cell) {
  int lead = ((row - 0x21) >> 1) + 0x81;
  if (lead >= 0xA0) lead += 0x40;
  int trail;
  if (row & 1) {
    trail = cell + 0x1F;
    if (trail >= 0x7F) trail++;
  } else {
    trail = cell + 0x7E;
  }
  return (uint16_t)(((lead & 0xFF) << 8) | (trail & 0xFF));
}

uint16_t SjisToJis(int lead, int trail) {
  int row = lead <= 0x9F ? (lead - 0x71) * 2 + 1 : (lead - 0xB1) * 2 + 1;
  int cell;
  if (trail >= 0x9F) {
    row++;
    cell = trail - 0x7E;
  } else if (trail >= 0x80) {
    cell = trail - 0x20;
  } else {
    cell = trail - 0x1F;
  }
  return (uint16_t)(((row & 0xFF) << 8) | (cell & 0xFF));
}
