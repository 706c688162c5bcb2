// regexp -- owns the compiled find pattern (PatternCodes, PatternFlags,
// EquivalenceUsed), the line converter and the matcher.  LineCodes is only
// declared here; the search module allocates and frees it.
//
// Invariants:
//   (1) PatternCodes holds at most 255 codes and a 0 terminator; every
//       PC_STAR is directly followed by PC_ANY, no two star pairs are
//       adjacent, and there are at most five of them;
//   (2) a converted line holds no code of PC_SPECIAL or above except the
//       escaped lone bytes PC_ESCAPED + b (0xFE is never a lead byte), so a
//       text code never looks like an anchor;
//   (3) the matcher reads the text only up to its terminator;
//   (4) the literal filter has no false misses: every text that matches
//       PatternCodes holds the prepared literal's bytes (LiteralFind may
//       also stop inside a character or across a record; callers check).
// Pure computation over memory: the only effect outside the buffers is the
// beep of the escape reader (search.cpp).
#include "editor/search/regexp.h"

#include <cstring>

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
#include <immintrin.h>
#define LIT_VECTOR 1  // SSE2 (always on x86-64, on x86 when the processor has
                      // it), AVX2 when the processor has it
#endif

#include "editor/search/search.h"
#include "editor/store/sub.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("regexp", 3);

PatternCode PatternCodes[PATTERN_CODES];
PatternCode *LineCodes;
int PatternFlags;
int EquivalenceUsed;

// ---- codes of single bytes ---------------------------------------------------

int FoldByte(int b) {
  if (b >= 'a' && b <= 'z') return b - 0x20;
  // Outside Japanese mode the Latin-1 small letters fold too (0xF7 is the
  // division sign, 0xFF has no capital in the range).
  if (!IsJapaneseMode() && b >= 0xE0 && b <= 0xFE && b != 0xF7) return b - 0x20;
  return b;
}

int EquivalenceIndex(PatternCode code) {
  if (code < 256) return code;
  int hi = code >> 8, lo = code & 0xFF;
  return code < 0xE000 ? (hi - 0x81) * 189 + (lo - 0x40) : (hi - 0xC1) * 189 + (lo - 0x40);
}

PatternCode MapEquivalent(PatternCode code, int *mapped) {
  if (mapped) *mapped = 0;
  if (!SearchOptions.equivalence || !EquivalenceTable || code < 256) return code;
  if (!IsSjisLead((unsigned char)(code >> 8)) || !IsSjisTrail((unsigned char)(code & 0xFF)))
    return code;
  int i = EquivalenceIndex(code);
  if (i < 0 || i >= EQUIV_ENTRIES || EquivalenceTable[i] == 0) return code;
  if (mapped) *mapped = 1;
  return EquivalenceTable[i];
}

// ---- compiling ------------------------------------------------------------------

int CompilePattern(const char *text, PatternCode *codes, int capacity, int *flags,
                   int *equivalenceUsed) {
  int f = 0, used = 0, stars = 0, rc = COMPILE_OK;
  if (equivalenceUsed) *equivalenceUsed = 0;
  if (!text || !text[0] || text[0] == '\n') {
    rc = COMPILE_SYNTAX;
  } else if (!codes) {
    rc = COMPILE_NO_BUFFER;
  } else {
    int n = 0;  // codes written
    const char *p = text;
    while (*p && *p != '\n') {
      unsigned char ch = (unsigned char)*p;
      // a star right after a star adds nothing
      bool dropStar = ch == '*' && n >= 2 && codes[n - 2] == PC_STAR && codes[n - 1] == PC_ANY;
      int need = dropStar ? 0 : ch == '*' ? 2 : 1;
      if (n + need + 1 > capacity) {
        rc = COMPILE_TOO_LONG;
        break;
      }
      if (ch == '?') {
        codes[n++] = PC_ANY;
        f |= PF_ANY;
        p++;
      } else if (ch == '^') {
        if (n == 0) {
          codes[n++] = PC_START;
          f |= PF_START;
        } else {
          codes[n++] = '^';
        }
        p++;
      } else if (ch == '$') {
        codes[n++] = (p[1] == 0 || p[1] == '\n') ? (PatternCode)PC_END : (PatternCode)'$';
        f |= PF_DOLLAR;
        p++;
      } else if (ch == '*') {
        p++;
        if (dropStar) continue;
        if (++stars > PATTERN_MAX_STARS) {
          rc = COMPILE_SYNTAX;
          break;
        }
        codes[n++] = PC_STAR;
        codes[n++] = PC_ANY;
        f |= PF_STAR;
      } else {
        int c = ReadPatternChar(&p);
        if (c == PC_BAD_ESCAPE) {
          rc = COMPILE_SYNTAX;
          break;
        }
        if (c == 0) {
          c = PC_NUL;
        } else if (c == '\n') {
          // \n ends the line; a second one in a row stays a code no line holds
          if (n == 0 || codes[n - 1] != PC_END) {
            c = PC_END;
            f |= PF_DOLLAR;
          }
        } else {
          int mapped;
          c = MapEquivalent((PatternCode)c, &mapped);
          if (mapped && equivalenceUsed) *equivalenceUsed = 1;
        }
        codes[n++] = (PatternCode)c;
      }
    }
    used = n;
    if (capacity > 0) codes[used < capacity ? used : capacity - 1] = 0;
  }
  if (flags) *flags = f;
  return rc;
}

bool CompileFindPattern(const char *text, int *flags, int *equivalenceUsed) {
  return CompilePattern(text, PatternCodes, PATTERN_CODES, flags, equivalenceUsed) == COMPILE_OK;
}

// ---- converting a line -------------------------------------------------------------

bool LineToCodes(PatternCode *codes, const uint8_t *bytes, int n, int caseSensitive) {
  bool japanese = IsJapaneseMode();
  int j = 0;
  for (int i = 0; i < n;) {
    uint8_t b = bytes[i];
    if (b == 0) {
      codes[j++] = PC_NUL;
      i++;
    } else if ((IsSjisLead(b) || (japanese && b == 0xFF)) && i + 1 < n) {
      // a pair; the escape pair 0xFF, b becomes PC_ESCAPED + b, left alone by the map
      codes[j++] = MapEquivalent((PatternCode)(b << 8 | bytes[i + 1]), nullptr);
      i += 2;
    } else {
      codes[j++] = (PatternCode)(caseSensitive ? b : FoldByte(b));
      i++;
    }
  }
  codes[j] = 0;
  return true;
}

// ---- matching ------------------------------------------------------------------------
// MatchAt walks the pattern from code pi at text position tp and returns
// the end of the match or -1.  Its result depends on (pi, tp) only, so each
// star remembers what it found for the current text: a star at pi tried
// from tp takes the farthest k in [tp, end] where the rest matches; once
// that k is known every start up to k gives the same answer and every start
// beyond it fails, and a failure from lo means every k >= lo fails.  So a
// star tries each text position once per line, and five stars cannot make
// the backtracking explode.

namespace {

enum { STAR_UNKNOWN, STAR_FOUND, STAR_FAILED };

struct StarMemo {
  int state;
  int lo;   // STAR_FAILED: every k >= lo fails
  int k;    // STAR_FOUND: the farthest k where the rest matches
  int end;  // STAR_FOUND: the end of that match
};

struct MatchState {
  const PatternCode *text;
  int textEnd;  // index of the terminator
  StarMemo star[PATTERN_CODES];
} M;

int matchAt(int pi, int tp);

int matchStar(int pi, int tp) {
  int rest = pi + 2;  // past PC_STAR, PC_ANY
  if (PatternCodes[rest] == 0) return M.textEnd;  // the star ends the pattern
  StarMemo &s = M.star[pi];
  if (s.state == STAR_FOUND) return tp <= s.k ? s.end : -1;
  int k = M.textEnd;
  if (s.state == STAR_FAILED) {
    if (tp >= s.lo) return -1;
    k = s.lo - 1;
  }
  for (; k >= tp; k--) {
    int e = matchAt(rest, k);
    if (e >= 0) {
      s = {STAR_FOUND, 0, k, e};
      return e;
    }
  }
  s.state = STAR_FAILED;
  s.lo = tp;
  return -1;
}

int matchAt(int pi, int tp) {
  for (;; pi++) {
    PatternCode p = PatternCodes[pi];
    if (p == 0) return tp;
    if (p == PC_STAR) return matchStar(pi, tp);
    PatternCode t = M.text[tp];
    switch (p) {
      case PC_END:
        if (t != 0 && t != '\n') return -1;
        break;
      case PC_ANY:
        if (t == 0) return -1;
        tp++;
        break;
      case PC_START:
        if (tp != 0) return -1;
        break;
      default:
        if (t != p) return -1;  // never the terminator: p is not 0
        tp++;
    }
  }
}

// Bytes of the converted text before code position n.
int byteOffset(const PatternCode *codes, int n) {
  int b = 0;
  for (int i = 0; i < n; i++) b += (codes[i] < 256 || codes[i] == PC_NUL) ? 1 : 2;
  return b;
}

// The first position from `from` where the literal run of the pattern's
// first codes stands in the text, or -1.
int skipToPrefix(const PatternCode *text, int textEnd) {
  int run = 0;
  while (PatternCodes[run] != 0 && PatternCodes[run] < PC_SPECIAL) run++;
  PatternCode first = PatternCodes[0];
  for (int tp = 0; tp + run <= textEnd; tp++) {
    if (text[tp] != first) continue;
    int i = 1;
    while (i < run && text[tp + i] == PatternCodes[i]) i++;
    if (i == run) return tp;
  }
  return -1;
}

}  // namespace

bool MatchLine(const PatternCode *codes, int *start, int *length) {
  *start = *length = 0;
  PatternCode first = PatternCodes[0];
  if (first == 0 || !codes) return false;
  if (codes[0] == 0)  // an empty text: only the anchors can match it
    return first == PC_END ||
           (first == PC_START && (PatternCodes[1] == 0 || PatternCodes[1] == PC_END));
  if (first == PC_START && PatternCodes[1] == 0) return true;

  M.text = codes;
  M.textEnd = 0;
  while (codes[M.textEnd]) M.textEnd++;
  for (int i = 0; PatternCodes[i]; i++)
    if (PatternCodes[i] == PC_STAR) M.star[i].state = STAR_UNKNOWN;

  int from = 0, last = M.textEnd;
  if (first < PC_SPECIAL) {
    from = skipToPrefix(codes, M.textEnd);
    if (from < 0) return false;
  } else if (first == PC_START) {
    last = 0;  // only the first position can hold the start anchor
  }
  for (int tp = from; tp <= last; tp++) {
    int e = matchAt(0, tp);
    if (e >= 0) {
      *start = byteOffset(codes, tp);
      *length = byteOffset(codes + tp, e - tp);
      return true;
    }
  }
  return false;
}

// ---- the literal filter -------------------------------------------------------------
// Every plain code of the pattern must meet an equal code of the text, and
// equal codes stand for the same bytes (a single byte for itself or, folded,
// for its small letter too; a pair for its two bytes; PC_NUL for 0).  So a
// run of plain codes names a byte string that every matching line holds, and
// a line without it need not be converted.  Double-byte codes name no bytes
// while the equivalence table maps them, and the escaped lone bytes end a run.
//
// Lit is prepared from PatternCodes by LiteralPrepare; `key` remembers what
// it was prepared from, so LineMayMatch can prepare on demand.

namespace {

enum { LIT_MAX = 2 * PATTERN_CODES };

struct LiteralState {
  int m;                   // bytes of the literal; 0 none
  int anchored;            // the literal is the pattern's start after ^
  int whole;               // the literal is the whole pattern
  int r1, r2;              // its two rarest positions (r1 == r2 for one byte)
  uint8_t one[LIT_MAX];    // the byte at each position ...
  uint8_t two[LIT_MAX];    // ... and a second one that folds alike (or the same)
  // what Lit was prepared from
  PatternCode key[PATTERN_CODES];
  int keyCase, keyEquiv, keyJapanese;
  bool valid;
} Lit;

// A rough rarity of each byte in Japanese and program text (higher is rarer):
// the kana and punctuation lead bytes stand in most lines, lower-case
// letters and blanks next, kanji lead bytes and trail bytes spread thin.
int byteRarity(int b) {
  if (b >= 0x81 && b <= 0x83) return 2;
  if (b == ' ') return 3;
  if (b && std::strchr("etaoinsrhl", b)) return 4;
  if (b >= 'a' && b <= 'z') return 6;
  if ((b >= 0x88 && b <= 0x9F) || b == '\t') return 5;
  if ((b >= '0' && b <= '9') || (b >= 0x21 && b <= 0x2F) || (b >= 0xE0 && b <= 0xEA)) return 6;
  if (b >= 0x40 && b <= 0xFC) return 7;
  return 9;
}

// The bytes a text holds for the plain code c: their count (0 when c names
// none), written to out.
int codeBytes(PatternCode c, int caseSensitive, bool equiv, uint8_t out[2][2]) {
  if (c == 0 || c >= PC_SPECIAL) return 0;
  if (c == PC_NUL) {
    out[0][0] = out[0][1] = 0;
    return 1;
  }
  if (c >= 256) {
    if (equiv) return 0;  // the map may bring it from any member of its group
    out[0][0] = out[0][1] = (uint8_t)(c >> 8);
    out[1][0] = out[1][1] = (uint8_t)(c & 0xFF);
    return 2;
  }
  int n = 0;
  for (int b = 0; b < 256 && n < 2; b++)
    if ((caseSensitive ? b : FoldByte(b)) == c) out[0][n++] = (uint8_t)b;
  if (n == 0) return 0;
  if (n == 1) out[0][1] = out[0][0];
  return 1;
}

bool litAt(const uint8_t *s) {
  for (int j = 0; j < Lit.m; j++)
    if (s[j] != Lit.one[j] && s[j] != Lit.two[j]) return false;
  return true;
}

}  // namespace

int LiteralPrepare(int caseSensitive) {
  bool equiv = SearchOptions.equivalence && EquivalenceTable;
  int japanese = IsJapaneseMode();
  if (Lit.valid && Lit.keyCase == caseSensitive && Lit.keyEquiv == (int)equiv &&
      Lit.keyJapanese == japanese) {
    int i = 0;
    while (PatternCodes[i] && PatternCodes[i] == Lit.key[i]) i++;
    if (PatternCodes[i] == Lit.key[i]) return Lit.m;
  }
  // the run of plain codes with the most rarity; of two as rare, the one
  // whose commonest byte is rarer ("zq" before "the")
  int best = -1, bestLeast = 0, bestStart = 0, bestEnd = 0, i = 0;
  while (PatternCodes[i]) {
    uint8_t b[2][2];
    int start = i, score = 0, least = 99, bytes = 0;
    for (int k; PatternCodes[i] && (k = codeBytes(PatternCodes[i], caseSensitive, equiv, b)) > 0;
         i++) {
      if (bytes + k > LIT_MAX) break;
      for (int j = 0; j < k; j++) {
        int r = byteRarity(b[j][1]) - (b[j][0] != b[j][1]);
        score += r;
        if (r < least) least = r;
      }
      bytes += k;
    }
    if (i > start && (score > best || (score == best && least > bestLeast)))
      best = score, bestLeast = least, bestStart = start, bestEnd = i;
    if (i == start) i++;  // a code that names no bytes
  }
  Lit.m = 0;
  Lit.anchored = best >= 0 && bestStart == 1 && PatternCodes[0] == PC_START;
  Lit.whole = best >= 0 && bestStart == 0 && PatternCodes[bestEnd] == 0;
  for (int k = bestStart; best >= 0 && k < bestEnd; k++) {
    uint8_t b[2][2];
    int n = codeBytes(PatternCodes[k], caseSensitive, equiv, b);
    for (int j = 0; j < n; j++, Lit.m++) {
      Lit.one[Lit.m] = b[j][0];
      Lit.two[Lit.m] = b[j][1];
    }
  }
  // the two rarest positions test 16 starts at a time; of equally rare ones
  // the second lies farthest from the first (neighbours go together, as the
  // trail bytes of "のの" do)
  auto weight = [](int j) { return byteRarity(Lit.one[j]) - (Lit.one[j] != Lit.two[j]) * 2; };
  Lit.r1 = 0;
  for (int j = 1; j < Lit.m; j++)
    if (weight(j) > weight(Lit.r1)) Lit.r1 = j;
  Lit.r2 = Lit.r1;
  for (int j = 0; j < Lit.m; j++) {
    if (j == Lit.r1) continue;
    int dj = j > Lit.r1 ? j - Lit.r1 : Lit.r1 - j;
    int d2 = Lit.r2 > Lit.r1 ? Lit.r2 - Lit.r1 : Lit.r1 - Lit.r2;
    if (Lit.r2 == Lit.r1 || weight(j) > weight(Lit.r2) || (weight(j) == weight(Lit.r2) && dj > d2))
      Lit.r2 = j;
  }
  i = 0;
  do Lit.key[i] = PatternCodes[i]; while (PatternCodes[i++]);
  Lit.keyCase = caseSensitive;
  Lit.keyEquiv = equiv;
  Lit.keyJapanese = japanese;
  Lit.valid = true;
  return Lit.m;
}

#if LIT_VECTOR
// 16 starts s .. s + 15 at a time while they are all at or before `last`,
// so both loads stay in the bytes: the first hit, or where the scalar walk
// goes on.
__attribute__((target("sse2"))) static const uint8_t *findVector(const uint8_t *s,
                                                                 const uint8_t *last,
                                                                 const uint8_t **hit) {
  const __m128i a1 = _mm_set1_epi8((char)Lit.one[Lit.r1]), a2 = _mm_set1_epi8((char)Lit.two[Lit.r1]);
  const __m128i c1 = _mm_set1_epi8((char)Lit.one[Lit.r2]), c2 = _mm_set1_epi8((char)Lit.two[Lit.r2]);
  for (; last - s >= 15; s += 16) {
    __m128i x = _mm_loadu_si128((const __m128i *)(s + Lit.r1));
    __m128i y = _mm_loadu_si128((const __m128i *)(s + Lit.r2));
    __m128i e = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(x, a1), _mm_cmpeq_epi8(x, a2)),
                              _mm_or_si128(_mm_cmpeq_epi8(y, c1), _mm_cmpeq_epi8(y, c2)));
    for (unsigned mask = (unsigned)_mm_movemask_epi8(e); mask; mask &= mask - 1) {
      const uint8_t *t = s + __builtin_ctz(mask);
      if (litAt(t)) {
        *hit = t;
        return s;
      }
    }
  }
  *hit = nullptr;
  return s;
}

// The same with 32 starts a step.
__attribute__((target("avx2"))) static const uint8_t *findWide(const uint8_t *s,
                                                               const uint8_t *last,
                                                               const uint8_t **hit) {
  const __m256i a1 = _mm256_set1_epi8((char)Lit.one[Lit.r1]);
  const __m256i a2 = _mm256_set1_epi8((char)Lit.two[Lit.r1]);
  const __m256i c1 = _mm256_set1_epi8((char)Lit.one[Lit.r2]);
  const __m256i c2 = _mm256_set1_epi8((char)Lit.two[Lit.r2]);
  for (; last - s >= 31; s += 32) {
    __m256i x = _mm256_loadu_si256((const __m256i *)(s + Lit.r1));
    __m256i y = _mm256_loadu_si256((const __m256i *)(s + Lit.r2));
    __m256i e = _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, a1), _mm256_cmpeq_epi8(x, a2)),
                                 _mm256_or_si256(_mm256_cmpeq_epi8(y, c1), _mm256_cmpeq_epi8(y, c2)));
    for (unsigned mask = (unsigned)_mm256_movemask_epi8(e); mask; mask &= mask - 1) {
      const uint8_t *t = s + __builtin_ctz(mask);
      if (litAt(t)) {
        *hit = t;
        return s;
      }
    }
  }
  *hit = nullptr;
  return s;
}

// 0 none, 1 SSE2, 2 AVX2 as well; asked of the processor once.
static int vectorLevel() {
  static int level = -1;
  if (level < 0) {
    __builtin_cpu_init();
#if defined(__x86_64__)
    level = 1;
#else
    level = __builtin_cpu_supports("sse2") ? 1 : 0;
#endif
    if (level && __builtin_cpu_supports("avx2")) level = 2;
  }
  return level;
}
#endif

const uint8_t *LiteralFind(const uint8_t *p, const uint8_t *end) {
  if (Lit.m == 0) return p;
  if (end - p < Lit.m) return nullptr;
  const uint8_t *last = end - Lit.m;  // the last start that fits
  const uint8_t *s = p;
#if LIT_VECTOR
  int level = vectorLevel();
  if (level > 0) {
    const uint8_t *hit = nullptr;
    if (level > 1) s = findWide(s, last, &hit);
    if (!hit) s = findVector(s, last, &hit);  // the starts the wide steps left
    if (hit) return hit;
  }
#endif
  // the starts the vector steps left (or all of them): one byte tested first
  for (; s <= last; s++) {
    uint8_t x = s[Lit.r1];
    if ((x == Lit.one[Lit.r1] || x == Lit.two[Lit.r1]) && litAt(s)) return s;
  }
  return nullptr;
}

int LiteralLength() { return Lit.m; }

int LiteralAnchored() { return Lit.anchored; }

int LiteralIsPattern() { return Lit.m > 0 && Lit.whole; }

int LiteralInFileBytes() {
  if (Lit.m == 0) return 0;
  auto lineByte = [](uint8_t b) { return b == 0xFF || b == '\r' || b == '\n'; };
  for (int j = 0; j < Lit.m; j++)
    if (lineByte(Lit.one[j]) || lineByte(Lit.two[j])) return 0;
  return 1;
}

bool LiteralMayMatch(const uint8_t *bytes, int n) {
  if (n <= 0 || Lit.m == 0) return true;  // the anchors' rules for an empty text
  if (Lit.anchored) return n >= Lit.m && litAt(bytes);  // only the first position counts
  return LiteralFind(bytes, bytes + n) != nullptr;
}

bool LineMayMatch(const uint8_t *bytes, int n, int caseSensitive) {
  LiteralPrepare(caseSensitive);
  return LiteralMayMatch(bytes, n);
}

int FirstPatternCode() { return PatternCodes[0] < 256 ? PatternCodes[0] : 255; }

int LastPatternCode() {
  int n = 0;
  while (PatternCodes[n]) n++;
  if (n == 0) return 0;
  return PatternCodes[n - 1] < 256 ? PatternCodes[n - 1] : 255;
}
