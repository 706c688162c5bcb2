// Fuzz target: the pattern matcher.  Input: one option byte, a pattern up to
// the first zero byte, then the text of a line.  Compiling any pattern and
// matching it against any line must end, stay inside the exact buffers (the
// sanitizers watch them), report a match inside the line that starts on a
// character boundary, and agree with plain backtracking on short inputs.
// The escape helpers run over the pattern too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/search/regexp.h"
#include "editor/search/search.h"
#include "editor/store/block.h"
#include "editor/store/sub.h"

namespace {

// Backtracking exactly as the rules say, for the small cases.
int refAt(const PatternCode *pat, const PatternCode *text, int pi, int tp, int end) {
  for (;; pi++) {
    PatternCode p = pat[pi];
    if (p == 0) return tp;
    if (p == PC_STAR) {
      if (pat[pi + 2] == 0) return end;
      for (int k = end; k >= tp; k--) {
        int e = refAt(pat, text, pi + 2, k, end);
        if (e >= 0) return e;
      }
      return -1;
    }
    PatternCode t = text[tp];
    if (p == PC_END) {
      if (t != 0 && t != '\n') return -1;
    } else if (p == PC_ANY) {
      if (t == 0) return -1;
      tp++;
    } else if (p == PC_START) {
      if (tp != 0) return -1;
    } else {
      if (t != p) return -1;
      tp++;
    }
  }
}

int codeBytes(PatternCode c) { return c < 256 || c == PC_NUL ? 1 : 2; }

uint16_t table[EQUIV_ENTRIES];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  SearchOptions.caseSensitive = data[0] & 1;
  SearchOptions.equivalence = (data[0] >> 1) & 1;
  // a small table: ア stands for ァ, and a row of the second lead range
  table[EquivalenceIndex(0x8340)] = 0x8341;
  table[EquivalenceIndex(0xE040)] = 0xE041;
  EquivalenceTable = table;
  data++;
  size--;

  const uint8_t *zero = (const uint8_t *)std::memchr(data, 0, size);
  size_t plen = zero ? (size_t)(zero - data) : size;
  std::vector<char> pattern(data, data + plen);
  pattern.push_back(0);
  const uint8_t *text = zero ? zero + 1 : data + size;
  size_t tlen = zero ? size - plen - 1 : 0;
  if (tlen > LINE_MAX_LENGTH) tlen = LINE_MAX_LENGTH;

  int flags, equiv;
  int rc = CompilePattern(pattern.data(), PatternCodes, PATTERN_CODES, &flags, &equiv);
  if (rc != COMPILE_OK && rc != COMPILE_SYNTAX && rc != COMPILE_TOO_LONG) abort();

  std::vector<uint8_t> line(text, text + tlen);  // exact size: no slack to read
  std::vector<PatternCode> codes(tlen + 1);
  LineToCodes(codes.data(), line.data(), (int)tlen, SearchOptions.caseSensitive);
  if (rc == COMPILE_OK) {
    int stars = 0, n = 0;
    while (PatternCodes[n]) stars += PatternCodes[n++] == PC_STAR;
    if (n > 255 || stars > PATTERN_MAX_STARS) abort();
    int s = -1, len = -1;
    bool hit = MatchLine(codes.data(), &s, &len);
    if (hit && (s < 0 || len < 0 || (size_t)(s + len) > tlen)) abort();
    if (hit && !LineMayMatch(line.data(), (int)tlen, SearchOptions.caseSensitive)) abort();
    // the literal filter finds the first place from any start: the vector
    // steps and the byte walk agree whatever the alignment
    const uint8_t *b = line.data(), *e = b + tlen;
    const uint8_t *first = LiteralFind(b, e);
    if (LiteralLength() > 0 && first) {
      if (first < b || first + LiteralLength() > e) abort();
      for (const uint8_t *q = b + 1; q <= first && q < b + 40; q++)
        if (LiteralFind(q, e) != first) abort();
      const uint8_t *again = LiteralFind(first + 1, e);
      if (again && again <= first) abort();
    }
    // half a character (a lead byte that ends the text stands alone, as no
    // stored line ends)
    if (hit && s > 0 && (size_t)s < tlen && CharKindAt(line.data(), s) == 2) abort();
    int ncodes = 0;
    while (codes[ncodes]) ncodes++;
    if (ncodes > 0 && ncodes <= 24 && stars <= 3) {
      int rs = -1, re = -1;
      for (int tp = 0; tp <= ncodes && rs < 0; tp++) {
        int e = refAt(PatternCodes, codes.data(), 0, tp, ncodes);
        if (e >= 0) rs = tp, re = e;
      }
      if (hit != (rs >= 0)) abort();
      if (hit) {
        int bs = 0, bl = 0;
        for (int i = 0; i < rs; i++) bs += codeBytes(codes[i]);
        for (int i = rs; i < re; i++) bl += codeBytes(codes[i]);
        if (bs != s || bl != len) abort();
      }
    }
  }

  // the escape helpers: a 64-byte text escaped in place, and the unescape
  char small[65];
  size_t k = plen < 64 ? plen : 64;
  std::memcpy(small, pattern.data(), k);
  small[k] = 0;
  EscapeFindText(small, sizeof small);
  if (std::strlen(small) >= sizeof small) abort();
  std::vector<char> out(2 * plen + 2);
  int u = UnescapeText(pattern.data(), out.data());
  if (u > (int)(2 * plen)) abort();

  EquivalenceTable = nullptr;
  SearchOptions.equivalence = 0;
  return 0;
}
