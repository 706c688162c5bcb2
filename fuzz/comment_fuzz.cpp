// comment_fuzz -- the comment scanner and the colour-value parser over any
// bytes: every read stays inside the given length (the line is copied to a
// buffer of exactly that size), the result is a truth value, and a line
// scanned inside a comment up to a "*/" outside any literal ends as the same
// line scanned from just after it.
//
// Input: one flag byte (bit 0: starts inside a comment), then the line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/view/color.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  int in = data[0] & 1;
  size_t n = size - 1 > 4096 ? 4096 : size - 1;
  std::vector<uint8_t> line(data + 1, data + 1 + n);
  int r = ScanCommentState(line.empty() ? nullptr : line.data(), (int)n, in);
  if (r != 0 && r != 1) {
    std::fprintf(stderr, "comment: result %d\n", r);
    std::abort();
  }
  // Inside a comment, the text up to the first "*/" is comment whatever it
  // holds (no lead byte before it may swallow the '*').
  if (in) {
    size_t k = 0;
    bool plain = true;
    for (; k + 1 < n; k++) {
      if (line[k] >= 0x80) plain = false;
      if (line[k] == '*' && line[k + 1] == '/') break;
    }
    if (plain && k + 1 < n) {
      int rest = ScanCommentState(line.data() + k + 2, (int)(n - k - 2), 0);
      if (rest != r) {
        std::fprintf(stderr, "comment: close at %zu gives %d, whole line %d\n", k, rest, r);
        std::abort();
      }
    }
  }
  std::string text((const char *)line.data(), n > 40 ? 40 : n);
  uint32_t c = 0x12345678;
  if (ParseColorValue(text.c_str(), &c) == 0 && c != 0x12345678) {
    std::fprintf(stderr, "color: a refused value changed the colour\n");
    std::abort();
  }
  if (c != 0x12345678 && (c >> 24) != 0) {
    std::fprintf(stderr, "color: %08x has a fourth byte\n", (unsigned)c);
    std::abort();
  }
  return 0;
}
