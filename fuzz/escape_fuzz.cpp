// Fuzz target: the 0xFF escape of stored lines.  Any raw bytes escape into a
// text that unescapes to the same bytes, counts as many file bytes, never
// ends inside a pair, and whose pair boundaries CharKindAt reports.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/sub.h"
#include "lib/wstr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > LINE_MAX_LENGTH) size = LINE_MAX_LENGTH;
  std::vector<uint8_t> stored(2 * size + 1), back(2 * size + 1);
  int n = EscapeLineBytes(data, (int)size, stored.data());
  if (n < (int)size || n > 2 * (int)size) abort();
  int m = UnescapeLineBytes(stored.data(), n, back.data());
  if (m != (int)size || (size && memcmp(back.data(), data, size) != 0)) abort();
  if (FileByteCount(stored.data(), n) != (int)size) abort();
  // Walk the characters of the stored text: every start is a safe cut.
  int i = 0;
  while (i < n) {
    int step = (IsSjisLead(stored[i]) || stored[i] == 0xFF) ? 2 : 1;
    if (i + step > n) abort();  // a pair cut by the end of the record
    if (step == 2 && CharKindAt(stored.data(), i + 1) != 2) abort();
    i += step;
    if (CharKindAt(stored.data(), i) != 1) abort();
  }
  return 0;
}
