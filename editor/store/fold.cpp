// fold -- row breaking: how a line is cut into display rows under the fold
// width and the line-break rules, and refolding a whole document.
//
// Owns the two kinsoku sets (copies of the TopKinsoku and BottomKinsoku
// texts) and the width callback.  One routine, breakRows, does all the rule
// work, either counting the rows of a line or measuring its first row, so
// the stored row counts (LineRecord rows) and the rows GetRows cuts always
// agree:
//   (1) every row holds at least one character, whatever the rules or widths
//       say, so counting ends and GetRows never makes an empty text row;
//   (2) a row never ends inside a double-byte character or an escape pair;
//   (3) RowsOfLine(t) = 1 + RowsOfLine(rest) while FirstRowLength(t) is not
//       the whole text; when it is, RowsOfLine is 1, or 2 when the line end
//       needs a cell of its own (fixed cells, the last row exactly full).
// Knows nothing of blocks except in RefoldDocument.
#include "editor/store/fold.h"

#include <cstdlib>
#include <cstring>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/rows.h"
#include "editor/store/sub.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("fold", 3);

char TopKinsokuText[KINSOKU_TEXT_SIZE];
char BottomKinsokuText[KINSOKU_TEXT_SIZE];
FoldWidthFn FoldTextWidth = nullptr;

static char *topSet;     // characters that may not start a row; null: none
static char *bottomSet;  // characters that may not end a row; null: none

// ---- the sets ------------------------------------------------------------------

// A heap copy of at most 160 bytes of s, never ending in half a character.
static char *copySet(const char *s) {
  size_t n = 0, limit = KINSOKU_TEXT_SIZE - 1;
  while (n < limit && s[n]) {
    size_t m = IsSjisLead((uint8_t)s[n]) && s[n + 1] ? 2 : 1;
    if (n + m > limit) break;
    n += m;
  }
  char *p = (char *)std::malloc(n + 1);
  if (!p) return nullptr;
  std::memcpy(p, s, n);
  p[n] = 0;
  return p;
}

void FreeKinsokuChars() {
  std::free(topSet);
  std::free(bottomSet);
  topSet = bottomSet = nullptr;
}

int SetKinsokuChars(const char *top, const char *bottom) {
  char *t = copySet(top ? top : TopKinsokuText);
  char *b = copySet(bottom ? bottom : BottomKinsokuText);
  FreeKinsokuChars();
  topSet = t;
  bottomSet = b;
  if (!t || !b) {
    TRACE0();
    FreeKinsokuChars();
    return 0;
  }
  return 1;
}

static bool isAlnum(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Letters and digits never count as kinsoku characters.
static bool inSet(const char *set, const uint8_t *c, int size) {
  if (!set || isAlnum(c[0])) return false;
  for (const uint8_t *p = (const uint8_t *)set; *p;) {
    int m = IsSjisLead(*p) && p[1] ? 2 : 1;
    if (m == size && p[0] == c[0] && (m == 1 || p[1] == c[1])) return true;
    p += m;
  }
  return false;
}

// Bytes a word may not be broken at.
static bool isWordByte(uint8_t c, bool japanese) {
  return isAlnum(c) || (!japanese && c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// ---- row breaking ---------------------------------------------------------------

// The document's folding settings, taken once per call.
struct FoldRules {
  Document *doc;
  bool japanese;
  bool fixed;
  int limit;       // row limit in columns (fixed cells) or pixels
  int tabStep;     // a tab advances to the next multiple of this
  bool top;        // top hanging active
  int hangMax;     // bytes that may hang: cntTopKinsoku x 2
  bool bottom;     // bottom moving active
  int zoneWidth;   // the bottom zone: the last cntBottomKinsoku x 2 columns
  int skipMax;     // bottom-set bytes the word walk may skip
  bool wrap;
};

static void takeRules(Document *doc, FoldRules *r) {
  int unit = doc->fixedCells ? 1 : (doc->cellWidth ? doc->cellWidth : 1);
  r->doc = doc;
  r->japanese = IsJapaneseMode();
  r->fixed = doc->fixedCells != 0;
  r->limit = doc->foldWidth * unit;
  if (r->limit < 1) r->limit = 1;
  r->tabStep = (doc->tabWidth ? doc->tabWidth : 1) * unit;
  r->top = doc->topKinsoku && doc->cntTopKinsoku > 0 && topSet;
  r->hangMax = doc->cntTopKinsoku * 2;
  r->bottom = doc->bottomKinsoku && doc->cntBottomKinsoku > 0 && bottomSet;
  r->zoneWidth = doc->cntBottomKinsoku * 2 * unit;
  r->skipMax = doc->cntBottomKinsoku * 2;
  r->wrap = doc->wordWrap != 0;
}

// Bytes of the character at i: a lead byte with the byte after it, or an
// escape pair, is one double-byte character.
static int charSize(const FoldRules *r, const uint8_t *t, int i, int n) {
  if (i + 1 < n && (IsSjisLead(t[i]) || (r->japanese && t[i] == 0xFF))) return 2;
  return 1;
}

static int charWidth(const FoldRules *r, const uint8_t *t, int i, int size, int used) {
  if (size == 1 && t[i] == '\t') return (used / r->tabStep + 1) * r->tabStep - used;
  if (r->fixed) return size;
  if (!FoldTextWidth) return size * (r->doc->cellWidth ? r->doc->cellWidth : 1);
  int w = FoldTextWidth(r->doc, t + i, size);
  return w > 0 ? w : 0;
}

// The bottom rule: the row [start, end] ends with a character of the bottom
// set, so it ends after the last character of the zone outside the set, or
// just before the zone.  Keeps `end` when that would leave the row empty.
static int moveBottom(const FoldRules *r, const uint8_t *t, int n, int start, int zone,
                      int end) {
  int keep = zone - 1;
  for (int p = zone; p <= end;) {
    int m = charSize(r, t, p, n);
    if (!inSet(bottomSet, t + p, m)) keep = p + m - 1;
    p += m;
  }
  return keep >= start ? keep : end;
}

// Word wrap: walks back from the row end towards the half-row point for a
// place where no word is cut.  Every byte walked lies after the last
// double-byte character, so each is a character of its own.
static int wrapWord(const FoldRules *r, const uint8_t *t, int half, int lastWide, int end) {
  int skipped = 0;
  for (int p = end; p >= half; p--) {
    if (p <= lastWide) return p;  // never back into a double-byte character
    if (r->bottom && skipped < r->skipMax && inSet(bottomSet, t + p, 1)) {
      skipped++;
      continue;
    }
    if (skipped) return p;
    if (!isWordByte(t[p], r->japanese)) return p;
  }
  return end;  // no place before the half-row point: the word is cut
}

// Counting (measure false) returns the rows of the text; measuring returns
// the bytes of its first row.
static int breakRows(Document *doc, const uint8_t *t, int n, bool measure) {
  FoldRules r;
  takeRules(doc, &r);
  int rows = 1, used = 0, hang = 0;
  int rowStart = 0, prev = -1;     // start of the row and of the character before i
  int half = -1, zone = -1;        // half-row point and bottom zone of this row
  int lastWide = -1;               // last byte of the last double-byte character
  int i = 0;
  while (i < n) {
    int size = charSize(&r, t, i, n);
    int k = i + size - 1;
    if (r.wrap && half < 0 && used >= r.limit / 2) half = i;
    if (r.bottom && zone < 0 && used >= r.limit - r.zoneWidth) zone = i;
    used += charWidth(&r, t, i, size, used);
    if (size == 2) lastWide = k;
    if (used <= r.limit) {
      prev = i;
      i = k + 1;
      continue;
    }
    // Overflow: the row ends after the previous character, or after this one
    // when it is the first of the row (wider than the whole row).
    int end = i - 1, last = prev;
    if (end < rowStart) {
      if (k == n - 1) break;  // the last character: its row ends the text
      end = k;
      last = i;
    } else if (r.top && hang < r.hangMax && inSet(topSet, t + i, size)) {
      hang += size;  // it may not start a row: it hangs beyond the limit
      prev = i;
      i = k + 1;
      continue;
    }
    if (r.bottom && zone >= 0 && zone <= end &&
        inSet(bottomSet, t + last, end - last + 1)) {
      end = moveBottom(&r, t, n, rowStart, zone, end);
    } else if (r.wrap && half >= 0 && end > lastWide && end + 1 < n &&
               charSize(&r, t, end + 1, n) == 1 && isWordByte(t[end], r.japanese) &&
               isWordByte(t[end + 1], r.japanese)) {
      end = wrapWord(&r, t, half, lastWide, end);
    }
    if (measure) return end + 1;
    rows++;
    used = hang = 0;
    half = zone = -1;
    prev = -1;
    rowStart = i = end + 1;
  }
  if (measure) return n;
  // The line end takes a cell of its own after an exactly full last row.
  if (r.fixed && !doc->returnKinsoku && n > rowStart && used >= r.limit) rows++;
  return rows;
}

// Counting without rules: fixed cells, no tab, no line-break rule and no
// word wrap, so each byte is one column and a row is the fold width's bytes
// unless a double-byte character would cross its end (it then begins the
// next row); the result is breakRows' in that case.  Whether one crosses is
// read backwards from the row end: a byte that cannot lead a character ends
// one, so after the last such byte the lead-capable bytes pair up from a
// character start, and the parity of their run says where the row ends.
static int plainRows(const uint8_t *t, int n, int limit, bool japanese, bool lineEndCell) {
  int rows = 1, rowStart = 0;
  for (;;) {
    int cap = rowStart + limit;  // the first byte beyond the row
    if (n <= cap) {              // the rest fits
      if (lineEndCell && n - rowStart >= limit) rows++;
      return rows;
    }
    int q = cap;  // start of the run of lead-capable bytes before cap
    while (q > rowStart && (IsSjisLead(t[q - 1]) || (japanese && t[q - 1] == 0xFF))) q--;
    int next = cap;
    if ((cap - q) & 1) {         // the character at cap - 1 crosses the row end
      next = cap - 1;
      if (next == rowStart) {    // wider than a row: a row of its own
        next = rowStart + 2;
        if (next >= n) {         // and the line's last character
          if (lineEndCell) rows++;
          return rows;
        }
      }
    }
    rows++;
    rowStart = next;
  }
}

static bool rulesOff(const Document *doc) {
  return !doc->wordWrap && !(doc->topKinsoku && doc->cntTopKinsoku > 0 && topSet) &&
         !(doc->bottomKinsoku && doc->cntBottomKinsoku > 0 && bottomSet);
}

// Fixed cells and no tab: every byte is one column (a double-byte character
// or an escape pair is two bytes and two columns), so a line shorter than
// the fold width is one row, and without rules the rows follow from bytes.
static int tablessRows(Document *doc, const uint8_t *text, int length) {
  if (length < doc->foldWidth) return 1;
  if (rulesOff(doc))
    return plainRows(text, length, doc->foldWidth > 0 ? doc->foldWidth : 1, IsJapaneseMode(),
                     !doc->returnKinsoku);
  return breakRows(doc, text, length, false);
}

int RowsOfLine(Document *doc, const uint8_t *text, int length) {
  if (length <= 0) return 1;
  if (doc->fixedCells && !std::memchr(text, '\t', (size_t)length))
    return tablessRows(doc, text, length);
  return breakRows(doc, text, length, false);
}

int RowsOfTablessLongLine(Document *doc, const uint8_t *text, int length) {
  if (length <= 0) return 1;
  if (doc->fixedCells) return tablessRows(doc, text, length);
  return breakRows(doc, text, length, false);
}

int FirstRowLength(Document *doc, const uint8_t *text, int length) {
  if (length <= 0) return 0;
  return breakRows(doc, text, length, true);
}

// ---- refolding ------------------------------------------------------------------

void RefoldDocument(Document *doc) {
  for (int i = 0; i < doc->blocksUsed; i++) {
    BlockDescriptor *d = &doc->blocks[i];
    PoolBuffer *b = BlockLock(doc, d);
    if (!b) {
      TRACE("block %d", i);
      continue;
    }
    int rows = 0;
    LineRecord *rec = PoolFirstRecord(b);
    for (int k = 0; k < d->records; k++, rec = RecNext(rec)) {
      int n = RowsOfLine(doc, RecText(rec), RecLength(rec));
      if (n != RecRows(rec)) RecSetRows(rec, (uint16_t)n);
      rows += n;
    }
    doc->totalRows = doc->totalRows - d->rows + (uint32_t)rows;
    d->rows = (uint16_t)rows;
  }
  BlockIndexInvalidate(doc);
  doc->selectionState = 0;
  if (doc->secondView) doc->secondView->selectionState = 0;
  BlockTableCheck(doc, __LINE__);
}
