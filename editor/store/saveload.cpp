// saveload -- reading documents: the line reader, decoding, code detection,
// opening a document's file and reading its lines into blocks on demand.
//
// Owns the reader state `rd` (one reader at a time: it belongs to whoever
// called ReadLineReset last), the loader settings of section Mode, the
// per-slot "reading stopped" marks and the memory text handed over by the
// cut-buffer module.  Invariants:
//   (1) doc->bytesRead is the file offset just after the last raw line
//       stored; bytes the reader holds beyond it (buffered, carried, the held
//       lead byte) are read again after a ReadLineReset and a seek there;
//   (2) a document is marked fully read only when its file (or memory text)
//       really ended: a read error, a full block table or a refused retry
//       leaves it not fully read, and then stopped (readStopped), so lazy
//       reading ends and a save still copies the unread rest;
//   (3) the reader's `failed` flag is set by a failing read and cleared only
//       by ReadLineReset, so a line cut short by an error is never stored;
//   (4) one read into blocks at a time: a window painted meanwhile (progress,
//       a dialog) gets no further rows, and a line decoded before a hook
//       that may paint is kept apart from the line buffers painting borrows;
//   (5) each block a call fills from a file is recorded with the pool
//       (BlockFileRecord) as the raw bytes from the bytes-read offset at its
//       first line to the one after its last; ReadFileLines decodes such a
//       span again with a reader of its own (its own buffers, the loader's
//       state put aside, the block's bytes asked for in one read), so the
//       pool can read a block back from the file at any moment, also in the
//       middle of a read;
//   (6) a line is stored the same whichever way it was found (LoadScanMode):
//       the quick scans take only lines whose stored text needs no decoder's
//       care, wholly inside the file buffer, and leave every other line, and
//       any line while the reader carries or holds bytes, to the decoders;
//   (7) the raw bytes of the lines a block took, and only those, in file
//       order, are hashed for it (BlockFileRawHash): lines one after the
//       other in the file buffer as one run (rawRun), hashed before a
//       refill overwrites them and when the block ends;
//   (8) a read of everything from a file makes the blocks that its rest
//       would push out of the pool (more than the pool's bytes and one
//       block before the end of the file) in the file alone
//       (BlockInsertFileOnly): their lines are counted, never stored, and
//       the block gets its lines, rows and raw hash when it ends, before
//       anything may paint; the document's total takes its rows then.  Its
//       lines are what the pool reads back later, the same as (6).
// Document states:
//   opened --ReadLinesIntoBlocks--> partly read --(end of file)--> fully read
//                    |                   |
//                    +--(give up)--------+--> stopped (no more reading)
// Rows of a line come from the fold rules; blocks and records from block.cpp.
#include "editor/store/saveload.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "lib/ask.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wfnsplit.h"
#include "lib/wjis.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "lib/yerror.h"

MODULE_ID("saveload", 5);

// ---- settings (section Mode) ------------------------------------------------
int32_t OpenReadSize = 0;
int32_t FileClose = 0;
int32_t QueryOpenNew = 1;
int32_t QueryOpenBinary = 1;
int32_t FileUsedOtherApp = 1;
int32_t AutoKanjiCode = 1;
char EUCDrive[5] = "";
int32_t ShareMode = 0;

HOST_RECORD_DEFINE(LoadHooks, LoadHook, LOAD_HOOK_ROWS)

enum {
  NO_HELD = 0xFFFF,
  BLOCK_FILL = 16256,       // a block takes lines while used + line <= this
  DETECT_BYTES = 8192,
  BINARY_BYTES = 1024,
  SMALL_READ_ROWS = 300,
  PROGRESS_ROWS = 200,
  ESCAPE_TARGET = 1000,
  MEMORY_TARGET = 100,
  LANGUAGE_C = 1,           // C sources are always read whole
};

static const char UNTITLED[] = "(無題)";
static const char TITLE_OPEN[] = "開く";
static const char TITLE_READ[] = "ファイルの読み込み";

// ---- the reader ------------------------------------------------------------
alignas(64) static uint8_t fileBuffer[READ_FILE_BUFFER];  // the loader's file buffer

static struct {
  uint8_t *file;                   // READ_FILE_BUFFER bytes taken from the file or memory
  int fileCount;                   // unread bytes in file[] from filePos
  int filePos;
  uint8_t *raw, *decoded, *carry;  // READ_LINE_BUFFER each (AllocReadBuffers)
  int carryCount;                  // raw bytes of an over-long line kept for later
  uint16_t held;                   // a lead byte that ended a full raw read, or NO_HELD
  const uint8_t *mem;              // memory source: memSize bytes, or up to a zero
  uint32_t memSize, memPos;
  bool failed;                     // a read failed: what was collected is not a line
  uint32_t fill;                   // which filling of file[] it holds (fillCounter)
  uint32_t nextRead;               // bytes the next read from a file asks for; 0 a whole buffer
} rd = {fileBuffer, 0, 0, nullptr, nullptr, nullptr, 0, NO_HELD, nullptr, 0, 0, false, 0, 0};

static uint32_t fillCounter;  // fillings of the file buffer by any reader

// The raw bytes of the lines the loader stored last, still in the file
// buffer and not yet hashed, see (7): fed to `into` before a refill
// overwrites them, and when the block ends.
static struct {
  const uint8_t *from, *to;
  RawHash *into;
} rawRun = {nullptr, nullptr, nullptr};

static void flushRawRun() {
  if (rawRun.into && rawRun.to > rawRun.from)
    RawHashAdd(rawRun.into, rawRun.from, (size_t)(rawRun.to - rawRun.from));
  rawRun.from = rawRun.to = nullptr;
}

// A stored line's raw bytes (raw: where nextLoadLine found them) into the
// block's hash: lines one after the other in the file buffer make one run.
static void hashRawLine(const uint8_t *raw, int n) {
  if (raw == rawRun.to && raw) {
    rawRun.to += n;
    return;
  }
  flushRawRun();
  if (raw >= rd.file && raw + n <= rd.file + READ_FILE_BUFFER) {
    rawRun.from = raw;
    rawRun.to = raw + n;
  } else if (rawRun.into) {
    RawHashAdd(rawRun.into, raw, (size_t)n);
  }
}

int AllocReadBuffers() {
  rd.raw = (uint8_t *)AllocZero(READ_LINE_BUFFER);
  rd.decoded = (uint8_t *)AllocZero(READ_LINE_BUFFER);
  rd.carry = (uint8_t *)AllocZero(READ_LINE_BUFFER);
  if (rd.raw && rd.decoded && rd.carry) return 1;
  TRACE0();
  FreeReadBuffers();
  return 0;
}

void FreeReadBuffers() {
  std::free(rd.raw);
  std::free(rd.decoded);
  std::free(rd.carry);
  rd.raw = rd.decoded = rd.carry = nullptr;
  rd.carryCount = 0;
}

void GetLineBuffers(uint8_t **decoded, uint8_t **raw) {
  if (decoded) *decoded = rd.decoded;
  if (raw) *raw = rd.raw;
}

void ReadLineReset() {
  rd.fileCount = rd.filePos = 0;
  rd.carryCount = 0;
  rd.held = NO_HELD;
  rd.failed = false;
  rd.nextRead = 0;
}

int ReadLineFailed() { return rd.failed ? 1 : 0; }

void SetReadMemory(const char *text, uint32_t size) {
  rd.mem = (const uint8_t *)text;
  rd.memSize = text ? size : 0;
  rd.memPos = 0;
}

// Fills the file buffer: 1 with bytes, 0 at the end (or on an error, which
// sets rd.failed).  The memory source ends at its first zero or its size.
static int refill(FileHandle h) {
  flushRawRun();  // the bytes about to be overwritten
  rd.filePos = 0;
  rd.fileCount = 0;
  rd.fill = ++fillCounter;
  if (h == READ_MEMORY) {
    if (!rd.mem) return 0;
    uint32_t left = rd.memSize - rd.memPos;
    uint32_t n = left < (uint32_t)READ_FILE_BUFFER ? left : (uint32_t)READ_FILE_BUFFER;
    const uint8_t *p = rd.mem + rd.memPos;
    const uint8_t *zero = n ? (const uint8_t *)std::memchr(p, 0, n) : nullptr;
    if (zero) {
      n = (uint32_t)(zero - p);
      rd.memSize = rd.memPos + n;  // nothing after the terminator is read
    }
    std::memcpy(rd.file, p, n);
    rd.memPos += n;
    rd.fileCount = (int)n;
    return n != 0;
  }
  if (h == BV_NO_FILE || rd.failed) return 0;
  uint32_t want = READ_FILE_BUFFER;
  if (rd.nextRead && rd.nextRead < want) want = rd.nextRead;
  rd.nextRead = 0;
  int32_t n = WRead(h, rd.file, want);
  if (n < 0) {
    rd.failed = true;
    return 0;
  }
  rd.fileCount = n;
  return n != 0;
}

int ReadRawLine(FileHandle h, uint8_t *out, int max) {
  if (h == READ_RESET) {
    ReadLineReset();
    return 0;
  }
  int n = 0;
  if (rd.carryCount > 0) {
    int k = rd.carryCount < max ? rd.carryCount : max;
    const uint8_t *lf = (const uint8_t *)std::memchr(rd.carry, '\n', (size_t)k);
    if (lf) k = (int)(lf - rd.carry) + 1;
    std::memcpy(out, rd.carry, (size_t)k);
    rd.carryCount -= k;
    std::memmove(rd.carry, rd.carry + k, (size_t)rd.carryCount);
    n = k;
    if (lf || n == max) return n;
  }
  if (rd.held != NO_HELD && n < max) {
    out[n++] = (uint8_t)rd.held;
    rd.held = NO_HELD;
  }
  while (n < max) {
    if (rd.fileCount == 0 && !refill(h)) break;
    const uint8_t *p = rd.file + rd.filePos;
    int room = max - n;
    int k = rd.fileCount < room ? rd.fileCount : room;
    const uint8_t *lf = (const uint8_t *)std::memchr(p, '\n', (size_t)k);
    if (lf) k = (int)(lf - p) + 1;
    std::memcpy(out + n, p, (size_t)k);
    n += k;
    rd.filePos += k;
    rd.fileCount -= k;
    if (lf) break;
  }
  return n;
}

int ReadLine(FileHandle h, char *buffer, int size) {
  if (size < 2) {
    if (size == 1) buffer[0] = 0;
    return 0;
  }
  if (size > READ_LINE_BUFFER) size = READ_LINE_BUFFER;
  int n = ReadRawLine(h, (uint8_t *)buffer, size - 1);
  if (rd.failed) n = 0;  // a line cut short by a read error is no line
  buffer[n] = 0;
  return n;
}

// ---- decoding ------------------------------------------------------------------
// Both decoders share one frame: a raw line of at most READ_RAW_LIMIT bytes,
// its ASCII prefix copied as it is, then byte by byte while the decoded line
// is at most READ_RAW_LIMIT long.  Raw bytes left when the decoded line is
// full go to the carry and start the next line; a lead byte that ends a full
// raw read is held for the next read (the character continues there).  What
// is carried or held is not counted in *rawLength.

static int readRawForDecode(FileHandle h, int *rawLength) {
  *rawLength = 0;
  if (!rd.raw || !rd.decoded || !rd.carry) {
    TRACE0();
    rd.failed = true;  // no buffers: that is not the end of the file
    return 0;
  }
  int n = ReadRawLine(h, rd.raw, READ_RAW_LIMIT);
  *rawLength = n;
  return n;
}

// The raw bytes from i on go to the carry.
static void carryRest(int i, int n, int *rawLength) {
  int rest = n - i;
  if (rest <= 0) return;
  std::memmove(rd.carry + rest, rd.carry, (size_t)rd.carryCount);
  std::memcpy(rd.carry, rd.raw + i, (size_t)rest);
  rd.carryCount += rest;
  *rawLength -= rest;
}

static int asciiPrefix(int n) {
  int i = 0;
  while (i < n && rd.raw[i] < 0x80) i++;
  std::memcpy(rd.decoded, rd.raw, (size_t)i);
  return i;
}

static bool isEucByte(uint8_t c) { return c >= 0xA1 && c <= 0xFE; }
static bool isEucKana(uint8_t c) { return c >= 0xA0 && c <= 0xDF; }

// One character from raw[i] (a byte of 0x80 or more), n raw bytes in all:
// appends its internal form at out[*k] and returns the bytes it took, or 0
// for a lead byte that ends a full raw read (it is held for the next one).
typedef int (*DecodeStep)(const uint8_t *raw, int i, int n, bool full, uint8_t *out, int *k);

static int escapeByte(uint8_t c, uint8_t *out, int *k) {
  out[(*k)++] = 0xFF;
  out[(*k)++] = c;
  return 1;
}

static int sjisStep(const uint8_t *raw, int i, int n, bool full, uint8_t *out, int *k) {
  uint8_t c = raw[i];
  if (!IsSjisLead(c)) {
    if ((c == 0x80 || c >= 0xFD) && IsJapaneseMode()) return escapeByte(c, out, k);
    out[(*k)++] = c;
    return 1;
  }
  if (i + 1 == n) return full ? 0 : escapeByte(c, out, k);
  if (!IsSjisTrail(raw[i + 1])) return escapeByte(c, out, k);  // the next byte stands alone
  out[(*k)++] = c;
  out[(*k)++] = raw[i + 1];
  return 2;
}

// JisToSjis for every pair of EUC bytes 0xA1-0xFE, computed once (sjisPairs):
// the lead and the trail byte in order, so one copy stores both.  The EUC
// readers convert every pair of a file through it.
static uint8_t sjisPairs[94][94][2];
static bool sjisPairsMade = false;

static void makeSjisPairs() {
  if (sjisPairsMade) return;
  for (int r = 0; r < 94; r++)
    for (int k = 0; k < 94; k++) {
      uint16_t s = JisToSjis(r + 0x21, k + 0x21);
      sjisPairs[r][k][0] = (uint8_t)(s >> 8);
      sjisPairs[r][k][1] = (uint8_t)s;
    }
  sjisPairsMade = true;
}

static int eucStep(const uint8_t *raw, int i, int n, bool full, uint8_t *out, int *k) {
  uint8_t c = raw[i];
  bool lead = c == 0x8E || isEucByte(c);
  if (i + 1 == n) return lead && full ? 0 : escapeByte(c, out, k);
  uint8_t next = raw[i + 1];
  if (c == 0x8E && isEucKana(next)) {
    out[(*k)++] = next;
    return 2;
  }
  if (isEucByte(c) && isEucByte(next)) {
    makeSjisPairs();
    std::memcpy(out + *k, sjisPairs[c - 0xA1][next - 0xA1], 2);
    *k += 2;
    return 2;
  }
  return escapeByte(c, out, k);  // not a code of EUC-JP: kept as the byte itself
}

template <DecodeStep step>
static int decodeLine(FileHandle h, int *rawLength) {
  int n = readRawForDecode(h, rawLength);
  if (n == 0) return 0;
  const uint8_t *raw = rd.raw;
  uint8_t *out = rd.decoded;
  bool full = n == READ_RAW_LIMIT;
  int i = asciiPrefix(n);
  int k = i;
  while (i < n && k <= READ_RAW_LIMIT) {
    if (raw[i] < 0x80) {
      out[k++] = raw[i++];
      continue;
    }
    int used = step(raw, i, n, full, out, &k);
    if (used == 0) {  // the character goes on in the next read
      rd.held = raw[i];
      (*rawLength)--;
      i = n;
      break;
    }
    i += used;
  }
  carryRest(i, n, rawLength);
  return k;
}

int DecodeSjisLine(FileHandle h, int *rawLength) { return decodeLine<sjisStep>(h, rawLength); }
int DecodeEucLine(FileHandle h, int *rawLength) { return decodeLine<eucStep>(h, rawLength); }

// ---- the quick line scan -----------------------------------------------------------
// Most lines of a file need none of the decoders' care: the file buffer
// holds them whole up to their LF, they are shorter than a raw read, and no
// byte of them is escaped.  The loader takes such a line straight from the
// file buffer (Shift-JIS: its stored text is its raw bytes) or converts it
// in one pass (EUC-JP); any other line goes through the decoders above,
// which give the same text for a clean line.  A word at a time passes over
// ASCII without LF or tab; the word is the machine's (4 bytes in the
// 32-bit product), so the scan needs no vector unit.

typedef uintptr_t ScanWord;
static const ScanWord WORD_ONES = (ScanWord)-1 / 0xFF;  // 0x01 in every byte
static const ScanWord WORD_HIGHS = WORD_ONES * 0x80;

// Nonzero when some byte of w equals c.
static inline ScanWord wordHas(ScanWord w, uint8_t c) {
  ScanWord x = w ^ (WORD_ONES * c);
  return (x - WORD_ONES) & ~x & WORD_HIGHS;
}

// Nonzero when the word holds a byte of 0x80 or more, an LF or a tab.
static inline ScanWord wordStops(const uint8_t *p) {
  ScanWord w;
  std::memcpy(&w, p, sizeof w);
  return (w & WORD_HIGHS) | wordHas(w, '\n') | wordHas(w, '\t');
}

struct QuickLine {
  const uint8_t *text;  // the stored text with its line end
  int length;           // its bytes
  int raw;              // the file bytes it took
  const uint8_t *rawAt; // where they are: in the file buffer, or rd.raw
  bool tab;             // a tab occurs in it
  int readable;         // bytes that may be read from text on
};

// A clean Shift-JIS line at p (avail bytes in the buffer): 1 with q set.
static int quickSjisLine(const uint8_t *p, int avail, bool japanese, QuickLine *q) {
  int limit = avail < READ_RAW_LIMIT ? avail : READ_RAW_LIMIT;
  bool tab = false;
  int i = 0;
  for (;;) {
    while (i + (int)sizeof(ScanWord) <= limit && !wordStops(p + i)) i += (int)sizeof(ScanWord);
    if (i >= limit) return 0;  // no LF within reach: the decoder reads it
    uint8_t c = p[i];
    if (c < 0x80) {
      i++;
      if (c == '\n') break;
      tab |= c == '\t';
      continue;
    }
    // A run of double-byte and single-byte kana characters.
    do {
      if (IsSjisLead(c)) {
        if (i + 1 >= limit || !IsSjisTrail(p[i + 1])) return 0;
        i += 2;
      } else {
        if (japanese && (c == 0x80 || c >= 0xFD)) return 0;
        i++;
      }
      if (i >= limit) return 0;
      c = p[i];
    } while (c >= 0x80);
  }
  q->text = p;
  q->length = q->raw = i;
  q->tab = tab;
  return 1;
}

// A clean EUC-JP line at p: 1 with its Shift-JIS form in out (at least as
// many bytes as the line's raw ones) and q set.
static int quickEucLine(const uint8_t *p, int avail, uint8_t *out, QuickLine *q) {
  makeSjisPairs();
  int limit = avail < READ_RAW_LIMIT ? avail : READ_RAW_LIMIT;
  bool tab = false;
  int i = 0, k = 0;
  for (;;) {
    while (i + (int)sizeof(ScanWord) <= limit && !wordStops(p + i)) {
      std::memcpy(out + k, p + i, sizeof(ScanWord));
      i += (int)sizeof(ScanWord);
      k += (int)sizeof(ScanWord);
    }
    if (i >= limit) return 0;
    uint8_t c = p[i];
    if (c < 0x80) {
      out[k++] = c;
      i++;
      if (c == '\n') break;
      tab |= c == '\t';
      continue;
    }
    do {
      if (i + 1 >= limit) return 0;
      uint8_t next = p[i + 1];
      unsigned row = c - 0xA1u, cell = next - 0xA1u;
      if (row < 94 && cell < 94) {
        std::memcpy(out + k, sjisPairs[row][cell], 2);
        k += 2;
      } else if (c == 0x8E && isEucKana(next)) {
        out[k++] = next;
      } else {
        return 0;  // escaped by the decoder
      }
      i += 2;
      if (i >= limit) return 0;
      c = p[i];
    } while (c >= 0x80);
  }
  q->text = out;
  q->length = k;
  q->raw = i;
  q->tab = tab;
  return 1;
}

int LoadScanMode = LOAD_SCAN_BEST;

// ---- the vector scan -----------------------------------------------------------
// The Shift-JIS file buffer is classified a vector of 16 bytes at a time
// into bit masks, one bit a byte (bit i of word w stands for byte
// SCAN_BITS * w + i): the stops (LF and tab) and the bytes that make their
// line unclean.  Which bytes are trail bytes follows from the runs of
// lead-capable bytes: a byte that cannot lead always ends a character, so
// each run starts at a character and pairs up from there (lead, trail,
// lead, ...).  Runs never cross an LF, so the masks are right for every line
// that starts after an LF of the buffer (or at its start after a filling);
// the line that began in the buffer before is read by the decoder.  A line
// is then its stretch up to the next LF bit, clean when the first unclean
// byte at or after its start lies beyond it: one count of trailing zeros
// per line, and one search for the next unclean byte per unclean line.
//
// Unclean, to send a line to the decoder: a lead byte followed by a byte
// that cannot trail (below 0x40, 0x7F, 0xFD-0xFF), a 0x80 that is not a
// trail byte (Japanese mode escapes it), and 0x7F and 0xFD-0xFF wherever
// they stand (the decoder escapes most of them; the few it keeps, it keeps
// the same).  The words are the machine's: 64 bits, or 32 in the 32-bit
// product, where the vector unit is used when the processor has one.
#if defined(__SSE2__) || (defined(__i386__) && defined(__GNUC__))
#define SCAN_VECTOR 1
#include <emmintrin.h>
#if defined(__SSE2__)
#define SCAN_TARGET
static bool haveVectors() { return true; }
#else
#define SCAN_TARGET __attribute__((target("sse2")))
static bool haveVectors() {
  static int have = -1;
  if (have < 0) have = __builtin_cpu_supports("sse2") ? 1 : 0;
  return have != 0;
}
#endif

typedef uintptr_t ScanMask;
enum {
  SCAN_BITS = (int)sizeof(ScanMask) * 8,
  MASK_WORDS = READ_FILE_BUFFER / SCAN_BITS,
};
static_assert(READ_FILE_BUFFER % SCAN_BITS == 0, "whole mask words");
static const ScanMask EVEN_BITS = (ScanMask)0x5555555555555555ull;

static inline unsigned lowestBit(ScanMask m) {
  return sizeof m == 8 ? (unsigned)__builtin_ctzll((unsigned long long)m)
                       : (unsigned)__builtin_ctz((unsigned)m);
}

static struct {
  ScanMask stop[MASK_WORDS], dirty[MASK_WORDS];
  uint32_t fill;       // the filling of rd.file they describe; 0 none
  bool japanese;       // the mode they were made in
  unsigned end;        // the bytes the words made stand for
  unsigned nextDirty;  // the first unclean byte at or after the last line's start
} masks;

// The first byte from `from` on, below `bound` (at most the end of the
// masks made), whose bit is set in m; bound when there is none.
static inline unsigned nextBit(const ScanMask *m, unsigned from, unsigned bound) {
  if (from >= bound) return bound;
  unsigned w = from / SCAN_BITS;
  ScanMask x = m[w] & (~(ScanMask)0 << (from % SCAN_BITS));
  while (!x) {
    if (++w * SCAN_BITS >= bound) return bound;
    x = m[w];
  }
  unsigned at = w * SCAN_BITS + lowestBit(x);
  return at < bound ? at : bound;
}

// The classes of 16 bytes, 0xFF in each byte of the class.
struct Stops {  // LF and tab: v - 9 is 0 or 1
  SCAN_TARGET __m128i operator()(__m128i v) const {
    return _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(v, _mm_set1_epi8(9)), _mm_set1_epi8(1)),
                          _mm_setzero_si128());
  }
};
struct Leads {  // 0x81-0x9F, 0xE0-0xFC
  // xor 0xA0 makes them 0x21-0x5C, the add moves that to the lowest signed
  // bytes, -128 to -69
  SCAN_TARGET __m128i operator()(__m128i v) const {
    return _mm_cmpgt_epi8(_mm_set1_epi8(-68),
                          _mm_add_epi8(_mm_xor_si128(v, _mm_set1_epi8((char)0xA0)), _mm_set1_epi8(0x5F)));
  }
};
struct Lows {  // below 0x40: cannot trail
  SCAN_TARGET __m128i operator()(__m128i v) const {
    return _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x3F)), v);
  }
};
struct Odd {  // 0x7F and 0xFD-0xFF: cannot trail, and most are escaped alone
  SCAN_TARGET __m128i operator()(__m128i v) const {
    return _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8((char)0xFD)), v),
                        _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
  }
};
struct Byte80 {  // 0x80: escaped alone in Japanese mode
  SCAN_TARGET __m128i operator()(__m128i v) const {
    return _mm_cmpeq_epi8(v, _mm_set1_epi8((char)0x80));
  }
};
// 0 in the bytes that are odd or 0x80: the lesser of v - 0x7F above 1 and
// 0xFD - v, both saturated.
SCAN_TARGET static inline __m128i seldomZero(__m128i v) {
  return _mm_min_epu8(_mm_subs_epu8(_mm_sub_epi8(v, _mm_set1_epi8(0x7F)), _mm_set1_epi8(1)),
                      _mm_subs_epu8(_mm_set1_epi8((char)0xFD), v));
}

enum { SCAN_VECTORS = SCAN_BITS / 16 };

SCAN_TARGET static inline __m128i load16(const uint8_t *p) { return _mm_load_si128((const __m128i *)p); }

// The bits of a class over the word at p, one a byte, in byte order.
template <typename Class>
SCAN_TARGET static inline ScanMask maskOf(const uint8_t *p, Class c) {
  ScanMask m = 0;
  for (int k = 0; k < SCAN_VECTORS; k++)
    m |= (ScanMask)(unsigned)_mm_movemask_epi8(c(load16(p + 16 * k))) << (16 * k);
  return m;
}

__attribute__((noinline)) SCAN_TARGET static void makeMasks(bool japanese) {
  const ScanMask even = EVEN_BITS, odd = ~EVEN_BITS;
  unsigned bytes = (unsigned)(rd.filePos + rd.fileCount);
  unsigned words = (bytes + SCAN_BITS - 1) / SCAN_BITS;
  ScanMask carry = 0;  // byte 0 of this word is the trail of the last one's lead
  for (unsigned w = 0; w < words; w++) {
    const uint8_t *p = rd.file + SCAN_BITS * w;
    ScanMask lead = maskOf(p, Leads()) & ~carry;
    ScanMask starts = lead & ~(lead << 1);
    ScanMask evenRuns = lead & ~(lead + (starts & even));  // runs that start at an even bit
    ScanMask leads = (evenRuns & even) | (lead & ~evenRuns & odd);
    ScanMask trails = (leads << 1) | carry;
    ScanMask dirty = trails & maskOf(p, Lows());
    __m128i seldom = seldomZero(load16(p));
    for (int k = 1; k < SCAN_VECTORS; k++) seldom = _mm_min_epu8(seldom, seldomZero(load16(p + 16 * k)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(seldom, _mm_setzero_si128()))) {
      dirty |= maskOf(p, Odd());  // unclean wherever they stand
      if (japanese) dirty |= maskOf(p, Byte80()) & ~trails;
    }
    masks.stop[w] = maskOf(p, Stops());
    masks.dirty[w] = dirty;
    carry = leads >> (SCAN_BITS - 1);
  }
  masks.fill = rd.fill;
  masks.japanese = japanese;
  masks.end = words * SCAN_BITS;
  masks.nextDirty = nextBit(masks.dirty, 0, masks.end);
}

// The end of the line at byte `start` of the buffer by the masks made (the
// byte after its LF), with *tab set when a tab occurs in it; 0 when it does
// not end in the buffer within a raw read, or when the first unclean byte
// from its start on, nextDirty, lies in it.
static inline unsigned cleanLineEnd(unsigned start, unsigned end, unsigned nextDirty, bool *tab) {
  unsigned limit = end - start < READ_RAW_LIMIT ? end : start + READ_RAW_LIMIT;
  unsigned at = nextBit(masks.stop, start, limit);
  *tab = false;
  while (at < limit && rd.file[at] == '\t') {
    *tab = true;
    at = nextBit(masks.stop, at + 1, limit);
  }
  if (at >= limit || nextDirty <= at) return 0;  // the decoder reads it
  return at + 1;
}

// 1 when the masks tell the line at byte `start` of the buffer: it starts
// after an LF (see above).  The masks are made first if they are not the
// buffer's, and the first unclean byte is found from there on.
static inline bool masksReach(unsigned start, unsigned end, bool japanese) {
  if (start >= end || (start > 0 && rd.file[start - 1] != '\n')) return false;
  if (masks.fill != rd.fill || masks.japanese != japanese) makeMasks(japanese);
  if (masks.nextDirty < start) masks.nextDirty = nextBit(masks.dirty, start, masks.end);
  return true;
}

// A clean line at the reader's position by the masks: 1 with q set.
static int maskedSjisLine(bool japanese, QuickLine *q) {
  unsigned start = (unsigned)rd.filePos, end = start + (unsigned)rd.fileCount;
  unsigned next = 0;
  if (masksReach(start, end, japanese)) next = cleanLineEnd(start, end, masks.nextDirty, &q->tab);
  if (!next) return 0;
  q->text = rd.file + start;
  q->length = q->raw = (int)(next - start);
  return 1;
}
#endif

// 1 when Shift-JIS lines are found by the vector scan.
static bool vectorSjis(bool euc) {
#if defined(SCAN_VECTOR)
  return !euc && LoadScanMode >= LOAD_SCAN_VECTOR && IsSjisLead(0x81) && haveVectors();
#else
  return false;
#endif
}

// The quick scan of a Shift-JIS line by the mode in force.
static int quickSjis(bool japanese, QuickLine *q) {
#if defined(SCAN_VECTOR)
  if (vectorSjis(false)) return maskedSjisLine(japanese, q);
#endif
  return quickSjisLine(rd.file + rd.filePos, rd.fileCount, japanese, q);
}

// The next line for the loader: the quick scan where it applies (the
// reader holds nothing carried or held), else the decoder.  0 at the end or
// on a read error, as the decoders.
static int nextLoadLine(FileHandle h, bool euc, bool japanese, QuickLine *q) {
  if (LoadScanMode != LOAD_SCAN_DECODERS && rd.carryCount == 0 && rd.held == NO_HELD &&
      !rd.failed && rd.raw && rd.decoded) {
    if (rd.fileCount == 0) refill(h);
    const uint8_t *p = rd.file + rd.filePos;
    if (rd.fileCount > 0 &&
        (euc ? quickEucLine(p, rd.fileCount, rd.decoded, q) : quickSjis(japanese, q))) {
      q->rawAt = p;
      rd.filePos += q->raw;
      rd.fileCount -= q->raw;
      q->readable = euc ? READ_LINE_BUFFER : (int)(rd.file + READ_FILE_BUFFER - q->text);
      return q->length;
    }
  }
  int n = euc ? DecodeEucLine(h, &q->raw) : DecodeSjisLine(h, &q->raw);
  q->text = rd.decoded;
  q->rawAt = rd.raw;
  q->length = n;
  q->tab = true;  // not looked at
  q->readable = READ_LINE_BUFFER;
  return n;
}

// ---- code detection and the data-file check ------------------------------------

// Reads up to max bytes from the start of the file and seeks back; short
// reads are collected.  The count read.
static int readHead(FileHandle h, uint8_t *buf, int max) {
  int n = 0;
  while (n < max) {
    int32_t r = WRead(h, buf + n, (uint32_t)(max - n));
    if (r <= 0) break;
    n += r;
  }
  WSeek(h, 0, 0);
  return n;
}

static bool sjisValid(const uint8_t *p, int n) {
  for (int i = 0; i < n; i++) {
    if (!IsSjisLead(p[i])) continue;
    if (i + 1 >= n) break;  // the last byte is not examined as a lead
    if (!IsSjisTrail(p[i + 1])) return false;
    i++;
  }
  return true;
}

static bool eucValid(const uint8_t *p, int n) {
  for (int i = 0; i < n; i++) {
    uint8_t c = p[i];
    if (c < 0x80 || c == 0x8F) continue;
    if (c != 0x8E && !isEucByte(c)) return false;
    if (i + 1 >= n) break;
    if (c == 0x8E ? !isEucKana(p[i + 1]) : !isEucByte(p[i + 1])) return false;
    i++;
  }
  return true;
}

static bool onEucDrive(const char *path) {
  if (!path || !std::isalpha((unsigned char)path[0]) || path[1] != ':') return false;
  int letter = std::toupper((unsigned char)path[0]);
  for (int i = 0; i < 4 && EUCDrive[i]; i++)
    if (std::toupper((unsigned char)EUCDrive[i]) == letter) return true;
  return false;
}

int DetectCode(const char *path, FileHandle h, int requested) {
  if (requested == DOC_CODE_SJIS || requested == DOC_CODE_EUC) return requested;
  if (onEucDrive(path)) return DOC_CODE_EUC;
  if (!AutoKanjiCode || h == BV_NO_FILE) return DOC_CODE_SJIS;
  uint8_t *buf = (uint8_t *)GetWorkBuffer();
  if (!buf) return DOC_CODE_SJIS;
  int n = readHead(h, buf, DETECT_BYTES);
  int code;
  if (std::memchr(buf, '\r', (size_t)n)) {
    DebugPrint("0xd ");
    code = DOC_CODE_SJIS;
  } else {
    bool sjis = sjisValid(buf, n), euc = eucValid(buf, n);
    DebugPrint("sjis=%d euc=%d ", sjis, euc);
    if (sjis != euc)
      code = euc ? DOC_CODE_EUC : DOC_CODE_SJIS;
    else
      code = sjis && euc && std::memchr(buf, '\n', (size_t)n) ? DOC_CODE_EUC : DOC_CODE_SJIS;
  }
  ReleaseWorkBuffer((char *)buf);
  return code;
}

int QueryBinaryFile(Document *doc) {
  if (doc->fileHandle == BV_NO_FILE) return 0;
  uint8_t buf[BINARY_BYTES];
  int n = readHead(doc->fileHandle, buf, BINARY_BYTES);
  bool japanese = IsJapaneseMode();
  bool binary = false;
  for (int i = 0; i < n && !binary; i++) {
    uint8_t c = buf[i];
    binary = c == 0 || (japanese && c == 0xFF) ||
             (doc->code == DOC_CODE_SJIS && (c == 0xFD || c == 0xFE));
  }
  if (!binary) return 0;
  int a = MessageDialogPrintf(TITLE_OPEN, MD_YES | MD_NO, 407,
                              "%s\nこのファイルはバイナリファイルのようです\nそれでも開きますか?",
                              doc->path);
  return a == ANSWER_YES ? 0 : 1;
}

// ---- path case ---------------------------------------------------------------------

void CanonicalPathCase(char *path) {
  if (!path) return;
  size_t len = std::strlen(path);
  // Only full paths with a drive: relative and network names stay as given.
  if (len < 3 || len >= WPATH_MAX || !std::isalpha((unsigned char)path[0]) ||
      path[1] != ':' || (path[2] != '/' && path[2] != '\\'))
    return;
  char out[WPATH_BUF];
  std::snprintf(out, sizeof out, "%c:", std::toupper((unsigned char)path[0]));
  const char *p = path + 2;
  bool trailing = false;
  FindRecord rec;
  while (*p) {
    while (*p == '/' || *p == '\\') p++;
    if (!*p) {
      trailing = true;
      break;
    }
    char part[WPATH_BUF];
    int k = 0;
    while (*p && *p != '/' && *p != '\\' && k < WPATH_MAX) {
      if (IsSjisLead((unsigned char)*p) && p[1]) part[k++] = *p++;  // a trail 0x5C is no separator
      part[k++] = *p++;
    }
    part[k] = 0;
    if (std::strpbrk(part, "*?") || !std::strcmp(part, ".") || !std::strcmp(part, "..")) return;
    char pattern[WPATH_BUF * 2];
    std::snprintf(pattern, sizeof pattern, "%s/%s", out, part);
    int found = FindFirst(pattern, &rec);
    FindEnd();
    if (found != 0) return;  // a component not found: the path stays as it was
    size_t used = std::strlen(out);
    if (used + 1 + std::strlen(rec.name) >= WPATH_MAX) return;
    out[used] = '/';
    std::strcpy(out + used + 1, rec.name);
  }
  if (trailing && std::strlen(out) + 1 < WPATH_MAX) std::strcat(out, "/");
  std::strcpy(path, out);
}

// ---- the stopped state and memory texts ----------------------------------------------

static uint8_t readStopped[DOC_SLOTS];  // 1: reading given up before the end

static uint8_t *stoppedMark(const Document *doc) {
  int slot = DocSlot(doc);
  return slot >= 0 && slot < DOC_SLOTS ? &readStopped[slot] : nullptr;
}

static void setStopped(Document *doc, int on) {
  if (uint8_t *m = stoppedMark(doc)) *m = (uint8_t)(on != 0);
}

void SetDocReadStopped(Document *doc, int stopped) { setStopped(doc, stopped); }

int DocReadStopped(const Document *doc) {
  const uint8_t *m = stoppedMark(doc);
  return m ? *m : 0;
}

static const char *handedText;   // LoadMemoryText's text, until the next memory read
static uint32_t handedSize;

void LoadMemoryText(const char *text, uint32_t size) {
  handedText = text;
  handedSize = text ? size : 0;
}

// ---- opening ------------------------------------------------------------------------

static void closeDocFile(Document *doc) {
  if (doc->fileHandle == BV_NO_FILE) return;
  WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
}

static void closeIfFileClose(Document *doc) {
  if (ShareMode == 0 && FileClose) closeDocFile(doc);
}

void FileErrorMessageBox(const char *title, uint32_t code, const char *path) {
  char text[FILE_ERROR_TEXT_SIZE];
  FileErrorText(code, text);
  MessageBoxPrintf(title, ASK_OK | ASK_ICONINFORMATION, "[%s]\n%s", path, text);
}

// The names the system keeps for character devices (CON, NUL, COM1 ...):
// opening them gives no file to read.
static bool isDeviceName(const char *path) {
  static const char *const names[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
  char base[WFN_PART];
  WFnSplit(path, nullptr, nullptr, base, nullptr);
  for (char *q = base; *q; q++) *q = (char)std::toupper((unsigned char)*q);
  for (const char *n : names)
    if (!std::strcmp(base, n)) return true;
  return (!std::strncmp(base, "COM", 3) || !std::strncmp(base, "LPT", 3)) &&
         base[3] >= '1' && base[3] <= '9' && !base[4];
}

// Type 2: the text goes, the settings stay.
static void resetForReload(Document *doc) {
  BlockTableFree(doc);
  doc->blockCapacity = DOC_BLOCK_CAPACITY;
  doc->cursorOffsetInRow = 0;
  doc->wantedColumn = 0;
  doc->bytesInMemory = 0;
  doc->topRow = 0;
  doc->cursorRow = 0;
  doc->bytesRead = 0;
  doc->totalRows = 0;
  doc->leftColumn = 0;
  doc->selectionState = 0;
  doc->fullyRead = 0;
  doc->newFile = 0;
  doc->colorFirstRow = 0;
  doc->colorLastRow = -1;
  doc->markChangeCounter = 0;
}

// Opens the document's file with the share mode (step 5).  OPEN_OK with
// doc->fileHandle set, or with no handle for a file that is to be made.
static int openNamedFile(Document *doc, int type) {
  bool usedElsewhere = false;
  if (FileUsedOtherApp) {
    FileHandle t = WOpen(doc->path, WOPEN_READ | WOPEN_DENYALL);
    if (t == BV_NO_FILE)
      usedElsewhere = true;
    else
      WClose(t);
  }
  FileHandle h = WOpen(doc->path, WOPEN_READ | (unsigned)ShareMode);
  if (h == BV_NO_FILE) {
    uint32_t err = LastError();
    if (type == OPEN_TYPE_RELOAD) return OPEN_RELOAD_FAILED;
    if (err != BVERR_FILE_NOT_FOUND && err != BVERR_PATH_NOT_FOUND) {
      LoadHook.fileErrorBox(TITLE_OPEN, err, doc->path);
      return OPEN_ERROR_SHOWN;
    }
    if (QueryOpenNew &&
        MessageDialogPrintf(TITLE_OPEN, MD_YES | MD_NO, 408,
                            "%s\nこのファイルはディスクにありません\n新しく作るファイルですか?",
                            doc->path) != ANSWER_YES)
      return OPEN_NEW_DECLINED;
    doc->modified = 1;
    doc->newFile = 1;
    doc->readOnly = 0;
    return OPEN_OK;
  }
  doc->fileHandle = h;
  if (usedElsewhere) {
    doc->readOnly = 1;
    MessageBoxPrintf(TITLE_OPEN, ASK_OK | ASK_ICONINFORMATION,
                     "%s\n他のアプリで使用中と思われるため\n編集禁止状態で開きます", doc->path);
  }
  return OPEN_OK;
}

// A file position past 4 GB may come back cut to its low 32 bits: a byte
// found at the reported end means the file goes on beyond it.
static bool goesOnPast(FileHandle h, uint32_t size) {
  uint8_t b;
  return WSeek(h, (int32_t)size, 0) == size && WRead(h, &b, 1) == 1;
}

// Step 6 with a handle: size, time, code, the data-file check.
static int checkOpenedFile(Document *doc, int type, int requested) {
  FileHandle h = doc->fileHandle;
  bool device = isDeviceName(doc->path);
  uint32_t size = device ? 0xFFFFFFFFu : WSeek(h, 0, 2);
  // The system refuses a seek whose position does not fit in 32 bits.
  bool tooLarge = !device && size == 0xFFFFFFFFu && LastError() == BVERR_INVALID_PARAMETER;
  if (size != 0xFFFFFFFFu && (size > (uint32_t)DOC_FILE_LIMIT || goesOnPast(h, size)))
    tooLarge = true;
  if (tooLarge) {
    // 32-bit offsets cannot address it: refuse instead of wrapping.
    closeDocFile(doc);
    MessageBoxPrintf(TITLE_OPEN, ASK_OK, "ファイルが大きすぎます\n%s", doc->path);
    return OPEN_ERROR_SHOWN;
  }
  if (size == 0xFFFFFFFFu || WSeek(h, 0, 0) != 0) {
    closeDocFile(doc);
    MessageBoxPrintf(TITLE_OPEN, ASK_OK, "%s\nファイル名が誤っています", doc->path);
    return OPEN_ERROR_SHOWN;
  }
  doc->fileSize = size;
  doc->bytesInMemory = 0;
  if (WGetFileTime(h, &doc->fileTime) != 0) doc->fileTime = 0;
  if (type != OPEN_TYPE_RELOAD) {
    doc->code = (uint8_t)DetectCode(doc->path, h, requested);
    if (QueryOpenBinary && QueryBinaryFile(doc)) return OPEN_BINARY_DECLINED;
  }
  return OPEN_OK;
}

int OpenDocFile(const char *path, Document *doc, int type) {
  int requested = doc->code;
  if (path) {
    char own[WPATH_BUF];  // a reload may pass the document's own path buffer
    std::snprintf(own, sizeof own, "%s", path);
    SetDocPath(own, doc);
  }
  setStopped(doc, 0);
  if (type == OPEN_TYPE_NEW) {
    InitDocument(doc);
    if (LoadHook.runAutoOpen != LoadHooks().runAutoOpen) {  // macros are on
      doc->code = DOC_CODE_DETECT;
      LoadHook.runAutoOpen(doc);
      if (doc->code != DOC_CODE_DETECT) requested = doc->code;
      doc->code = DOC_CODE_SJIS;
    }
  } else if (type == OPEN_TYPE_RELOAD) {
    resetForReload(doc);
  }
  if (!path) return BlockTableCreate(doc) ? OPEN_OK : OPEN_NO_TABLE;

  if (!std::strcmp(doc->name, UNTITLED)) {
    doc->newFile = 1;
    doc->readOnly = 0;
    closeDocFile(doc);
  } else if (doc->fileHandle == BV_NO_FILE) {
    int rc = openNamedFile(doc, type);
    if (rc != OPEN_OK) return rc;
  }
  if (doc->fileHandle == BV_NO_FILE) {
    doc->fileSize = 0;
    doc->bytesInMemory = 0;
    doc->fileTime = 0;
  } else {
    int rc = checkOpenedFile(doc, type, requested);
    if (rc != OPEN_OK) return rc;
  }
  if (!BlockTableCreate(doc)) return OPEN_NO_TABLE;
  if (doc->fileHandle != BV_NO_FILE) {
    FindRecord rec;
    if (FindFirst(doc->path, &rec) == 0 && (rec.attributes & FATTR_READONLY)) doc->readOnly = 1;
    FindEnd();
  }
  return OPEN_OK;
}

int ClearDocText(Document *doc) { return OpenDocFile(nullptr, doc, OPEN_TYPE_RELOAD) == OPEN_OK; }

int LoadDocFile(const char *path, Document *doc) {
  if (OpenDocFile(path, doc, OPEN_TYPE_NEW) != OPEN_OK) {
    closeDocFile(doc);
    UndoHistoryFree(doc);
    return 0;
  }
  closeIfFileClose(doc);
  if (path && LoadHook.recreateFont) LoadHook.recreateFont(doc);
  return 1;
}

// ---- reading into blocks --------------------------------------------------------------

// A document whose lines come from its own file (not new, with a name).
static bool readsFromFile(const Document *doc) {
  return doc->kind == DOC_KIND_FILE && !doc->newFile && doc->path && doc->path[0] &&
         std::strcmp(doc->name, UNTITLED) != 0;
}

// Step 2: the handle again where FileClose closed it; 0 when the user gave
// reading up (the document is then stopped).
static int reopenForReading(Document *doc) {
  int tries = 4;
  while (doc->fileHandle == BV_NO_FILE) {
    for (; tries > 0 && doc->fileHandle == BV_NO_FILE; tries--)
      doc->fileHandle = WOpen(doc->path, WOPEN_READ | (unsigned)ShareMode);
    if (doc->fileHandle != BV_NO_FILE) break;
    uint32_t err = LastError();
    bool gone = err == BVERR_FILE_NOT_FOUND || err == BVERR_PATH_NOT_FOUND;
    DiskBusyFlag = true;
    int a = gone ? MessageDialogPrintf(nullptr, MD_YES | MD_NO | MD_ICON, 427,
                                       "%s\nファイルが無くなっているため続きを読み込めません\n"
                                       "リトライしますか?\n[いいえ]を選ぶと途中で打ち切ります",
                                       doc->path)
                 : MessageDialogPrintf(nullptr, MD_YES | MD_NO | MD_ICON, 428,
                                       "%s\nファイルの続きを読み込めません\n"
                                       "他のアプリが使用中かもしれません\n"
                                       "リトライしますか?\n[いいえ]を選ぶと途中で打ち切ります",
                                       doc->path);
    DiskBusyFlag = false;
    if (a != ANSWER_YES) {
      TRACE("%s", doc->path);
      setStopped(doc, 1);
      return 0;
    }
    tries = 1;
  }
  return 1;
}

// Puts the file at bytes read, asking for a retry while that fails (also
// after a read error); 0 when the user gave reading up.
int AskFileReadRetry(const Document *doc) {
  int a = MessageDialogPrintf(TITLE_READ, MD_YES | MD_NO, 420,
                              "%s\nこのファイルを読み込めません\nリトライしますか？",
                              doc->path ? doc->path : "");
  return a == ANSWER_YES;
}

// Says that the file no longer holds lines the document left unchanged
// and read back from it, so those lines now show as "?" (modified, so
// the document is not taken for the file).
void TellFileChangedBehind(const Document *doc) {
  MessageDialogPrintf(TITLE_READ, MD_OK, 420,
                      "%s\nこのファイルは他から変更されています\n"
                      "ファイルから読み戻せなかった行は ? で表示します",
                      doc->path ? doc->path : "");
}

static int seekForReading(Document *doc, bool afterError) {
  while (afterError || WSeek(doc->fileHandle, (int32_t)doc->bytesRead, 0) != doc->bytesRead) {
    if (!AskFileReadRetry(doc)) {
      TRACE("%s %u", doc->path, (unsigned)doc->bytesRead);
      setStopped(doc, 1);
      MessageDialogPrintf(TITLE_READ, MD_OK, 421, "ファイルの読み込めない部分を捨てました");
      return 0;
    }
    afterError = false;
  }
  return 1;
}

// The last line record of the document, in its locked block, or null.
static LineRecord *lastRecord(Document *doc) {
  for (int i = doc->blocksUsed - 1; i >= 0; i--) {
    BlockDescriptor *d = &doc->blocks[i];
    if (!d->records) continue;
    PoolBuffer *b = BlockLock(doc, d);
    return b ? PoolRecordAt(b, d->records - 1) : nullptr;
  }
  return nullptr;
}

// Appends one record to block `index` (locked afresh) and keeps the counts.
static int storeLine(Document *doc, int index, uint16_t flags, const uint8_t *text, int length) {
  BlockDescriptor *d = &doc->blocks[index];
  PoolBuffer *b = BlockLock(doc, d);
  int rows = RowsOfLine(doc, text, length);
  if (!b || !PoolAppendRecord(b, flags, text, length, rows)) {
    TRACE("%d %d", index, length);
    return 0;
  }
  d->records++;
  d->rows = (uint16_t)(d->rows + rows);
  doc->totalRows += (uint32_t)rows;
  return 1;
}

// The empty last line: into the block in use, else the last block when it
// has room, else a new block.
static void storeFinalLine(Document *doc, int index) {
  if (index < 0 && doc->blocksUsed > 0) {
    BlockDescriptor *d = &doc->blocks[doc->blocksUsed - 1];
    PoolBuffer *b = BlockLock(doc, d);
    if (b && b->used + LINE_HEADER_SIZE <= BLOCK_FILL) index = doc->blocksUsed - 1;
  }
  if (index < 0) {
    if (!BlockInsert(doc, doc->blocksUsed)) return;
    index = doc->blocksUsed - 1;
  }
  static const uint8_t empty[1] = {0};
  storeLine(doc, index, LINE_END_NONE, empty, 0);
}

static void showProgress(Document *doc) {
  uint64_t read = doc->bytesRead;
  unsigned pct = (unsigned)(read >= 21474836 ? read * 10 / (doc->fileSize / 10)
                                             : read * 100 / doc->fileSize);
  char text[40];
  std::snprintf(text, sizeof text, "読み込み中(%u%%)", pct);
  StoreHook.statusText(text);
  LoadHook.updateWindow(doc);
}

// Where the lines come from for this call.
struct LineSource {
  FileHandle handle;   // a file, READ_MEMORY, or BV_NO_FILE (nothing to read)
  bool memory;
  bool clipboardLocked;
};

static void openMemorySource(Document *doc, LineSource *src) {
  const char *text = nullptr;
  uint32_t size = 0;
  if (handedText) {
    text = handedText;
    size = handedSize;
    handedText = nullptr;
  } else if (LoadHook.lockClipboard(&text, &size)) {
    src->clipboardLocked = true;
  }
  SetReadMemory(text, size);
  rd.memPos = doc->bytesRead < rd.memSize ? doc->bytesRead : rd.memSize;
  src->handle = READ_MEMORY;
  src->memory = true;
}

// Steps 1-2: 1 with src set, 0 when nothing may be read now.
static int openSource(Document *doc, uint32_t target, LineSource *src) {
  src->handle = doc->fileHandle;
  src->memory = false;
  src->clipboardLocked = false;
  if (readsFromFile(doc)) {
    if (!reopenForReading(doc) || !seekForReading(doc, false)) return 0;
    src->handle = doc->fileHandle;
  } else if (doc->kind == DOC_KIND_CUT && target > MEMORY_TARGET &&
             (handedText || (LoadHook.clipboardMode()))) {
    openMemorySource(doc, src);
  } else if (doc->kind != DOC_KIND_FILE || doc->newFile) {
    src->handle = BV_NO_FILE;  // a buffer or a new file: nothing on disk
  }
  return 1;
}

static void closeSource(LineSource *src) {
  if (src->clipboardLocked && LoadHook.unlockClipboard) LoadHook.unlockClipboard();
  SetReadMemory(nullptr, 0);
}

// The line end of a decoded line: its kind and the length without it.
static uint16_t lineEnd(const uint8_t *text, int n, int *length) {
  if (n > 0 && text[n - 1] == '\n') {
    if (n > 1 && text[n - 2] == '\r') {
      *length = n - 2;
      return LINE_END_CRLF;
    }
    *length = n - 1;
    return LINE_END_LF;
  }
  *length = n;
  return LINE_END_NONE;
}

// Lines stored by takeMaskedLines: their records, rows and raw bytes, and
// the line end of the last.
struct LineRun {
  int records;
  uint32_t rows, raw;
  uint16_t lastKind;
};

// Stores the clean lines at the reader's position into b straight from the
// masks, each as the one-line path stores it (line end, rows, record, raw
// hash when `hashed`), while the reader holds nothing carried or held, the
// line fits (b's used bytes and the line's at most `fill`) and fewer than
// `most` are taken.  With no b the lines are only counted: *counted holds
// the bytes their records would take.  The caller keeps the counts of the
// run.
static LineRun takeMaskedLines(Document *doc, PoolBuffer *b, int *counted, int fill, int most,
                               bool japanese, bool hashed) {
  LineRun run = {0, 0, 0, LINE_END_NONE};
#if defined(SCAN_VECTOR)
  if (rd.carryCount || rd.held != NO_HELD || rd.failed || !rd.raw || !rd.decoded) return run;
  unsigned start = (unsigned)rd.filePos, end = start + (unsigned)rd.fileCount, next;
  if (!masksReach(start, end, japanese)) return run;
  const uint8_t *first = rd.file + start;
  int used = b ? b->used : *counted;
  // Every line taken is clean and ends before the first unclean byte, so
  // that byte stays the first from each next line's start on.
  unsigned nextDirty = masks.nextDirty;
  bool tab;
  while (run.records < most && (next = cleanLineEnd(start, end, nextDirty, &tab)) != 0) {
    int n = (int)(next - start), length;
    if (used + n > fill) break;
    const uint8_t *text = rd.file + start;
    uint16_t kind = lineEnd(text, n, &length);
    int rows = tab ? RowsOfLine(doc, text, length) : RowsOfTablessLine(doc, text, length);
    if (!b) {
      used += LINE_HEADER_SIZE + length;
    } else if (PoolAppendRecord(b, kind, text, length, rows, READ_FILE_BUFFER - (int)start)) {
      used = b->used;
    } else {
      break;
    }
    run.records++;
    run.rows += (uint32_t)rows;
    run.raw += (uint32_t)n;
    run.lastKind = kind;
    start = next;
  }
  rd.filePos = (int)start;
  rd.fileCount = (int)(end - start);
  if (!b) *counted = used;
  if (hashed && run.raw) hashRawLine(first, (int)run.raw);
#else
  (void)doc, (void)b, (void)counted, (void)fill, (void)most, (void)japanese, (void)hashed;
#endif
  return run;
}

static int readLines(Document *doc, uint32_t target, LineSource *src);

// 1 while lines are being read: a window painted from a progress update or
// a dialog must not start a second read through the one reader.
static bool readingNow = false;

int ReadLinesIntoBlocks(Document *doc, uint32_t target) {
  if (doc->fullyRead) return 1;
  if (DocReadStopped(doc) || readingNow) return 0;
  if ((DiskFullFlag || SwapErrorFlag) && doc->totalRows) return 0;
  readingNow = true;
  LineSource src;
  int rc = openSource(doc, target, &src) ? readLines(doc, target, &src) : 0;
  readingNow = false;
  return rc;
}

// Step 3: the lines, until the end, a stop or enough for target.  The block
// being filled is locked once, when it is made: nothing between two lines
// locks or inserts, so its buffer stays put until the next block is made.
static int readLines(Document *doc, uint32_t target, LineSource *src) {
  ReadLineReset();
  bool euc = doc->code == DOC_CODE_EUC, japanese = IsJapaneseMode(), vector = vectorSjis(euc);
  bool first = true, shown = false;
  int index = -1;  // the block this call fills
  PoolBuffer *cur = nullptr;  // its buffer
  uint32_t blockStart = 0;  // its first line's offset, see (5)
  bool recorded = !src->memory && src->handle != BV_NO_FILE && readsFromFile(doc);
  // A read of everything leaves the blocks that its rest would push out of
  // the pool in the file (8): such a block's lines are only counted.
  bool leaving = recorded && target == (uint32_t)LOAD_ALL;
  uint64_t keepBytes = ((uint64_t)TextPoolState.slotCount + 1) * POOL_BUFFER_SIZE;
  bool counting = false;  // the block is left in the file
  int countedUsed = 0, countedRecords = 0;  // its record bytes and lines so far
  uint32_t countedRows = 0;
  bool open = false;  // the block has lines not yet recorded with the pool
  int rc = 1;
  uint8_t kept[READ_LINE_BUFFER], keptRaw[READ_LINE_BUFFER];
  RawHash blockHash;  // of the raw bytes of the block's lines stored so far
  RawHashStart(&blockHash);
  rawRun.from = rawRun.to = nullptr;
  rawRun.into = recorded ? &blockHash : nullptr;
  auto closeBlock = [&] {
    if (!open) return;
    open = false;
    flushRawRun();
    uint64_t raw = RawHashEnd(&blockHash);
    if (counting) {
      if (BlockFileOnlyLines(doc, index, countedRecords, (int)countedRows,
                             doc->bytesRead - blockStart, raw))
        doc->totalRows += countedRows;
      else
        TRACE("block %d", index);
      counting = false;
    } else if (recorded) {
      BlockFileRecord(doc, index, blockStart, doc->bytesRead - blockStart, &raw);
    }
    RawHashStart(&blockHash);
  };
  for (;;) {
    QuickLine q;
    int n = nextLoadLine(src->handle, euc, japanese, &q);
    if (ReadLineFailed()) {  // a read error is not the end of the file
      ReadLineReset();
      if (counting) closeBlock();  // whole while the question shows; a new block follows
      if (src->memory || !seekForReading(doc, true)) {
        setStopped(doc, 1);
        rc = 0;
        break;
      }
      continue;
    }
    if (n == 0) {  // the end
      doc->fullyRead = 1;
      if (counting) closeBlock();  // the table whole before its last record is looked at
      LineRecord *last = lastRecord(doc);
      if (last && RecEndKind(last) == LINE_END_NONE) {
        if (!src->memory) break;
        RecSetFlags(last, (uint16_t)((RecFlags(last) & ~LINE_END_MASK) | LINE_END_MEMORY_LAST));
      }
      storeFinalLine(doc, index);
      break;
    }
    if (n > READ_LINE_BUFFER) {
      TRACE("%d %d", n, READ_LINE_BUFFER);
      n = READ_LINE_BUFFER;
    }
    const uint8_t *line = q.text;
    if (first || (!cur && !counting) || (counting ? countedUsed : cur->used) + n > BLOCK_FILL) {
      // Painting borrows the line buffers as scratch (progress, Escape).
      std::memcpy(kept, line, (size_t)n);
      line = kept;
      if (recorded && q.rawAt == rd.raw) {
        std::memcpy(keptRaw, q.rawAt, (size_t)q.raw);
        q.rawAt = keptRaw;
      }
      q.readable = (int)sizeof kept;
      cur = nullptr;
      if (counting) closeBlock();  // the table whole before a window paints
      if ((DiskFullFlag || SwapErrorFlag) && doc->totalRows) {
        rc = 0;
        break;
      }
      if (doc->fileSize && ((uint64_t)doc->totalRows + PROGRESS_ROWS < target ||
                            (uint64_t)doc->bytesRead + READ_PROGRESS_SLACK <
                                (uint64_t)OpenReadSize * 1024)) {
        showProgress(doc);
        shown = true;
      }
      if (!src->memory && doc->language != LANGUAGE_C && !first &&
          doc->bytesRead >= (uint32_t)OpenReadSize * 1024 && doc->totalRows >= target)
        break;
      if (target > ESCAPE_TARGET && !first &&
          LoadHook.escapePressed()) {
        rc = 0;
        break;
      }
      closeBlock();
      int left = leaving && doc->fileSize > doc->bytesRead + keepBytes
                     ? BlockInsertFileOnly(doc, doc->bytesRead)
                     : 0;
      if (left < 0 || (!left && !BlockInsert(doc, doc->blocksUsed))) {
        // table full: stop, but not as read whole
        index = -1;
        setStopped(doc, 1);
        rc = 0;
        break;
      }
      index = doc->blocksUsed - 1;
      counting = left > 0;
      countedUsed = countedRecords = 0;
      countedRows = 0;
      if (!counting) cur = BlockLock(doc, &doc->blocks[index]);
      blockStart = doc->bytesRead;
      open = true;
      first = false;
    }
    int length;
    uint16_t kind = lineEnd(line, n, &length);
    int rows = q.tab ? RowsOfLine(doc, line, length) : RowsOfTablessLine(doc, line, length);
    if (counting) {
      countedUsed += LINE_HEADER_SIZE + length;
      countedRecords++;
      countedRows += (uint32_t)rows;
    } else if (!cur || !PoolAppendRecord(cur, kind, line, length, rows, q.readable)) {
      TRACE("%d %d", index, length);
      setStopped(doc, 1);
      rc = 0;
      break;
    } else {
      BlockDescriptor *d = &doc->blocks[index];
      d->records++;
      d->rows = (uint16_t)(d->rows + rows);
      doc->totalRows += (uint32_t)rows;
    }
    doc->bytesInMemory += (uint32_t)q.raw;
    doc->bytesRead += (uint32_t)q.raw;
    if (recorded) hashRawLine(q.rawAt, q.raw);
    if (vector) {  // the clean lines after it, as many as the block takes
      LineRun run = takeMaskedLines(doc, cur, &countedUsed, BLOCK_FILL, BLOCK_FILL, japanese, recorded);
      if (counting) {
        countedRecords += run.records;
        countedRows += run.rows;
      } else {
        BlockDescriptor *d = &doc->blocks[index];
        d->records = (uint16_t)(d->records + run.records);
        d->rows = (uint16_t)(d->rows + run.rows);
        doc->totalRows += run.rows;
      }
      doc->bytesInMemory += run.raw;
      doc->bytesRead += run.raw;
    }
  }
  closeBlock();
  rawRun.into = nullptr;
  closeSource(src);
  if (shown && StoreHook.statusText) StoreHook.statusText("");
  return rc;
}

// ---- a block's lines again from the file -------------------------------------------

// The reader of ReadFileLines: the loader's state is put aside meanwhile, and
// these buffers stand in for its line buffers (which painting may be using).
static uint8_t againRaw[READ_LINE_BUFFER], againDecoded[READ_LINE_BUFFER],
    againCarry[READ_LINE_BUFFER];
alignas(64) static uint8_t againFile[READ_FILE_BUFFER];

// The document's own file: its handle, or one opened for the call (*opened
// set), or BV_NO_FILE.  The file may have changed since it was read (an
// append, a touch, a rewrite): the pool compares what this gives with the
// block it stands for (block.cpp, readFromFile), so no size or time test.
static FileHandle ownFile(Document *doc, bool *opened) {
  FileHandle h = doc->fileHandle;
  *opened = false;
  if (h == BV_NO_FILE) {
    h = WOpen(doc->path, WOPEN_READ | (unsigned)ShareMode);
    if (h == BV_NO_FILE) return BV_NO_FILE;
    *opened = true;
  }
  return h;
}

static uint64_t linesRaw;  // the last ReadFileLines's RawHash

uint64_t FileLinesRawHash() { return linesRaw; }

int ReadFileLines(Document *doc, FileHandle file, uint32_t offset, int records, PoolBuffer *out,
                  uint32_t *consumed) {
  uint32_t took = *consumed;  // the bytes the lines took when read; 0 unknown
  *consumed = 0;
  out->used = 0;
  bool own = file == BV_NO_FILE, opened = false;
  uint32_t keep = 0;
  FileHandle h = file;
  if (own) {
    if (doc->fileHandle != BV_NO_FILE) keep = WTell(doc->fileHandle);
    h = ownFile(doc, &opened);
    if (h == BV_NO_FILE) {
      if (doc->fileHandle != BV_NO_FILE) WSeek(doc->fileHandle, (int32_t)keep, 0);
      return -1;
    }
  }
  static decltype(rd) aside;
  flushRawRun();  // the loader's (painting may read a block back while it reads)
  auto loaderRun = rawRun;
  RawHash linesHash;
  RawHashStart(&linesHash);
  rawRun.into = &linesHash;
  aside = rd;
  rd.file = againFile;
  rd.raw = againRaw;
  rd.decoded = againDecoded;
  rd.carry = againCarry;
  rd.mem = nullptr;
  rd.memSize = rd.memPos = 0;
  ReadLineReset();
  rd.nextRead = took;  // the block's bytes, where known: no more is read for most blocks
  // the document's own file in the code its blocks were read in; a file
  // a save just wrote in the document's code
  bool euc = (own ? BlockFileCode(doc) : doc->code) == DOC_CODE_EUC, japanese = IsJapaneseMode();
  bool vector = vectorSjis(euc);
  int got = WSeek(h, (int32_t)offset, 0) == offset ? 0 : -1;
  uint16_t lastKind = LINE_END_NONE;
  while (got >= 0 && got < records) {
    QuickLine q;
    bool taken = took && *consumed == took && got == records - 1;
    int n = taken ? 0 : nextLoadLine(h, euc, japanese, &q);
    if (ReadLineFailed()) {
      got = -1;
      break;
    }
    if (n == 0) {  // the end: the loader's final empty line, where it made one
      static const uint8_t empty[1] = {0};
      if (got > 0 && got == records - 1 && lastKind != LINE_END_NONE &&
          PoolAppendRecord(out, LINE_END_NONE, empty, 0, RowsOfLine(doc, empty, 0)))
        got++;
      break;
    }
    if (n > READ_LINE_BUFFER) n = READ_LINE_BUFFER;
    int length;
    lastKind = lineEnd(q.text, n, &length);
    int rows = q.tab ? RowsOfLine(doc, q.text, length) : RowsOfTablessLine(doc, q.text, length);
    if (!PoolAppendRecord(out, lastKind, q.text, length, rows, q.readable))
      break;  // more than a block: the file does not hold these lines as they were
    *consumed += (uint32_t)q.raw;
    hashRawLine(q.rawAt, q.raw);
    got++;
    if (vector && got < records - 1) {  // the clean lines after it, all but the last record
      LineRun run = takeMaskedLines(doc, out, nullptr, POOL_ROOM, records - 1 - got, japanese, true);
      *consumed += run.raw;
      got += run.records;
      if (run.records) lastKind = run.lastKind;
    }
  }
  flushRawRun();
  linesRaw = RawHashEnd(&linesHash);
  rawRun = loaderRun;
  rd = aside;
  if (opened) WClose(h);
  else if (own) WSeek(h, (int32_t)keep, 0);
  return got;
}

int EnsureLinesLoaded(Document *doc, int32_t target) {
  if (doc->fullyRead) return 1;
  uint32_t t = (uint32_t)target;
  bool small = t == LOAD_PART ? doc->bytesRead + 0x8000u > (uint32_t)OpenReadSize * 1024
                              : (uint64_t)t < (uint64_t)doc->totalRows + SMALL_READ_ROWS;
  if (!small && LoadHook.busyBegin) LoadHook.busyBegin(doc);
  int rc = ReadLinesIntoBlocks(doc, t);
  if (!small && LoadHook.busyEnd) LoadHook.busyEnd(doc);
  closeIfFileClose(doc);
  return rc;
}

void LoaderInstallHooks() {
  StoreHook.ensureLinesLoaded = EnsureLinesLoaded;
  StoreHook.readFileLines = ReadFileLines;
  StoreHook.canonicalPathCase = CanonicalPathCase;
}
