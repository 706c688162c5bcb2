// widthtable_fuzz -- width sums over any bytes with a measurer whose widths
// come from the input: a sum is the same when the text is cut at any
// character boundary and the parts are added, the same again once the cache
// is filled, and a width the cache can hold (1..255) is never measured twice.
//
// Input: 16 width bytes (one per high nibble of the first byte measured),
// then the text (at most 4096 bytes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "editor/view/font.h"
#include "lib/wstr.h"

static uint8_t Widths[16];
static std::map<unsigned, int> Measured;

static int measure(void *, const uint8_t *t, int n, int32_t *w) {
  *w = 0;
  for (int i = 0; i < n; i++) *w += Widths[t[i] >> 4] + (n == 2 ? 1 : 0);
  if (n == 2 && *w <= 255) Measured[(unsigned)t[0] << 8 | t[1]]++;  // a width the cache keeps
  return 0;
}

static void fail(const char *what, int a, int b) {
  std::fprintf(stderr, "widthtable: %s (%d, %d)\n", what, a, b);
  std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 16) return 0;
  std::memcpy(Widths, data, 16);
  size_t n = size - 16 > 4096 ? 4096 : size - 16;
  std::vector<uint8_t> text(data + 16, data + 16 + n);
  const uint8_t *t = text.empty() ? nullptr : text.data();
  Measured.clear();
  uint8_t *table = WidthTableMake(measure, nullptr);
  if (!table) return 0;
  int whole = WidthTableSum(table, t, (int)n, measure, nullptr);
  if (whole < 0) fail("negative sum", whole, 0);
  if (WidthTableSum(table, t, (int)n, measure, nullptr) != whole) fail("second sum differs", whole, 0);
  for (const auto &m : Measured)
    if (m.second > 1 && WidthTableIndex(m.first) >= 0) fail("cached code measured again", (int)m.first, m.second);
  // Cut at each character boundary the sum itself uses (pairs of a lead byte
  // or of the escape byte 0xFF and the byte after it).
  for (size_t i = 0, step = 0; i < n && step < 64; step++) {
    size_t k = i + ((i + 1 < n && (IsSjisLead(t[i]) || t[i] == 0xFF)) ? 2 : 1);
    int left = WidthTableSum(table, t, (int)k, measure, nullptr);
    int right = WidthTableSum(table, t + k, (int)(n - k), measure, nullptr);
    if (left + right != whole) fail("parts differ from the whole", left + right, whole);
    i = k;
  }
  std::free(table);
  return 0;
}
