// wjis -- one JIS X 0208 code to and from Shift-JIS, by the published rule.
#ifndef BV_WJIS_H
#define BV_WJIS_H

#include <cstdint>

// Row and cell 0x21-0x7E each; result: lead byte << 8 | trail byte.
uint16_t JisToSjis(int row, int cell);
// Lead and trail byte; result: row << 8 | cell.  Inputs are not checked.
uint16_t SjisToJis(int lead, int trail);

#endif
