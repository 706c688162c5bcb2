// mouse -- the window-free half of the mouse in document windows: a point
// of the client area as a text place, the selection test of a drag start,
// the auto-scroll pace, the wheel's view scrolling and the word under a
// point.  The window half (messages, capture, pointers, the middle-button
// indicator, drags) is win32/mouse.cpp.
//
// Invariants:
//   (1) a TextPoint's offset is a character start of its row (or, beyond
//       the row with a free cursor, past its end): never the trail byte of
//       a double-byte character nor the second byte of an escape pair;
//   (2) a TextPoint's row lies within 0 .. totalRows - 1.
#include "editor/view/mouse.h"

#include <cstdlib>
#include <cstring>

#include "editor/commands/mode.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/geom.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "editor/store/selection.h"
#include "editor/view/move.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("mouse", 1);

static int rowPitch(const Document *doc) { return doc->rowHeight > 0 ? doc->rowHeight : 1; }
static int tabStop(const Document *doc) { return doc->tabWidth > 0 ? doc->tabWidth : 8; }
static int cellPitch(const Document *doc) {
  int w = doc->cellWidth + (doc->fixedCells ? doc->xDotSpace : 0);
  return w > 0 ? w : 1;
}
static int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Fixed cells: the column under (ClickXToLeft) or nearest to pixel x of the
// row; the two halves of a double-byte character are one place.
static int32_t fixedColumnAt(const Document *doc, const RowInfo *ri, int32_t x) {
  int32_t pitch = cellPitch(doc), tab = tabStop(doc), px = 0, col = 0;
  int32_t n = ri->text ? ri->length : 0;
  for (int32_t i = 0; i < n;) {
    int size = CharSizeAt(ri->text, n, i);
    bool isTab = ri->text[i] == '\t';
    int32_t cols = isTab ? (col / tab + 1) * tab - col : size, w = cols * pitch;
    if (x < px + w) {
      if (ClickXToLeft) return col;
      if (isTab) return x >= px + w - pitch ? col + cols : col;
      return x >= px + w / 2 ? col + cols : col;
    }
    px += w;
    col += cols;
    i += size;
  }
  int32_t rest = x - px;
  return col + (ClickXToLeft ? rest / pitch : (rest + pitch / 2) / pitch);
}

// The character start at or before column `want` (1); beyond the row's end
// *reached is the row's last column.
static int32_t offsetAtColumn(const Document *doc, const RowInfo *ri, int32_t want, int32_t *reached) {
  int32_t n = ri->text ? ri->length : 0, i = 0, col = 0, tab = tabStop(doc);
  while (i < n && col < want) {
    int size = CharSizeAt(ri->text, n, i);
    int32_t next = ri->text[i] == '\t' ? (col / tab + 1) * tab : col + size;
    if (next > want) break;
    col = next;
    i += size;
  }
  *reached = col;
  return i;
}

// Start of a row's last character.
static int32_t lastCharStart(const RowInfo *ri) {
  int32_t i = 0, last = 0;
  while (i < ri->length) {
    last = i;
    i += CharSizeAt(ri->text, ri->length, i);
  }
  return last;
}

// The column at which byte `offset` of the row starts.
static int32_t columnOfOffset(const Document *doc, const RowInfo *ri, int32_t offset) {
  int32_t col = 0, tab = tabStop(doc);
  for (int32_t i = 0; i < offset && i < ri->length;) {
    int size = CharSizeAt(ri->text, ri->length, i);
    col = ri->text[i] == '\t' ? (col / tab + 1) * tab : col + size;
    i += size;
  }
  return col;
}

int PointToText(Document *doc, int x, int y, TextPoint *out) {
  std::memset(out, 0, sizeof *out);
  if (!doc || doc->totalRows == 0) return 0;
  if (doc->vertical) {  // rows run down the window: rotate into row coordinates
    int along = y;
    y = doc->clientExtent - x;
    x = along;
  }
  int top = TextTopOffset(doc), x0 = TextLeftOffset(doc) + LineNumberAreaWidth(doc);
  int pitch = cellPitch(doc);
  int32_t visibleCols = (int32_t)doc->windowColumns - doc->lineNumberWidth;
  if (visibleCols < 1) visibleCols = 1;
  out->above = y < top;
  out->windowRow = floorDiv(y - top, rowPitch(doc));
  out->beyond = out->windowRow >= (int32_t)doc->windowRows;
  out->margin = x < x0;
  out->leftOut = out->margin && doc->leftColumn > 0;
  out->rightOut = x - x0 >= visibleCols * pitch;

  int32_t last = (int32_t)doc->totalRows - 1;
  int32_t row = doc->topRow + out->windowRow;
  if (row > last) {
    row = last;
    out->pastEnd = 1;
  }
  if (row < 0) row = 0;
  out->row = row;  // (2)

  RowInfo ri;
  if (!GetRows(doc, row, 1, &ri, nullptr)) std::memset(&ri, 0, sizeof ri);
  int32_t column;
  if (out->margin) {
    out->pixelX = 0;
    column = 0;
  } else if (doc->fixedCells) {
    out->pixelX = x - x0 + doc->leftColumn * pitch;
    column = fixedColumnAt(doc, &ri, out->pixelX);
  } else {
    out->pixelX = x - x0 + doc->leftColumn * doc->cellWidth;
    column = XToColumn(doc, row, out->pixelX, 0);
  }
  int32_t reached;
  int32_t offset = offsetAtColumn(doc, &ri, column, &reached);
  int32_t n = ri.text ? ri.length : 0;
  if (offset >= n && reached < column && doc->freeCursor && doc->fixedCells) {
    offset = n + (column - reached);  // a free cursor stands beyond the end
  } else {
    column = reached;
    // a folded row's end is the next row's start: stay on its last character
    if (ri.endKind == 3 && n > 0 && offset >= n) {
      offset = lastCharStart(&ri);
      column = columnOfOffset(doc, &ri, offset);
    }
  }
  out->column = column;
  out->offset = offset;  // (1)
  return 1;
}

void PlaceCursorAt(Document *doc, const TextPoint *p) {
  doc->cursorRow = p->row;
  doc->cursorOffsetInRow = p->offset;
  doc->wantedColumn = p->column;
  doc->boxColumn = p->column;
  if (!doc->fixedCells) doc->rememberedCaretX = (int16_t)p->pixelX;
}

static bool before(int32_t r1, int32_t o1, int32_t r2, int32_t o2) {
  return r1 < r2 || (r1 == r2 && o1 < o2);
}

int IsInSelection(const Document *doc, int32_t row, int32_t offset) {
  int s = doc->selectionState;
  if (s != SEL_STREAM && s != SEL_STREAM_EXTEND && s != SEL_LINE && s != SEL_LINE_EXTEND) return 0;
  int32_t sr = doc->anchorRow, so = doc->anchorOffset, er = doc->cursorRow, eo = doc->cursorOffsetInRow;
  if (s == SEL_LINE || s == SEL_LINE_EXTEND) so = eo = 0;
  if (before(er, eo, sr, so)) {
    int32_t tr = sr, to = so;
    sr = er, so = eo, er = tr, eo = to;
  }
  return !before(row, offset, sr, so) && before(row, offset, er, eo);
}

int AutoScrollRows(uint32_t elapsed, uint32_t time1, uint32_t time2, int visibleRows) {
  if (elapsed < time1) return 1;
  if (elapsed < time2) return 2;
  return visibleRows >= 6 ? visibleRows / 2 : 2;
}

int WheelRows(int wheelScroll, int visibleRows) {
  int n = wheelScroll;
  if (n > visibleRows) n = visibleRows;
  return n < 1 ? 1 : n;
}

// The scrolling primitives move the cursor with the view; the mouse keeps
// it where it was in the text, within the window.
static void keepCursor(Document *doc, int32_t row) {
  int32_t first = doc->topRow, lastVisible = doc->topRow + (doc->windowRows ? doc->windowRows : 1) - 1;
  int32_t last = doc->totalRows ? (int32_t)doc->totalRows - 1 : 0;
  if (lastVisible > last) lastVisible = last;
  if (row < first) row = first;
  if (row > lastVisible) row = lastVisible;
  if (row != doc->cursorRow && doc->wantedColumn < 0) doc->wantedColumn = doc->cursorColumn;
  doc->cursorRow = row;
}

void MouseScrollDown(Document *doc, int32_t n) {
  int32_t row = doc->cursorRow;
  ScrollViewDown(doc, n, 0);
  keepCursor(doc, row);
}

void MouseScrollUp(Document *doc, int32_t n) {
  int32_t row = doc->cursorRow;
  ScrollViewUp(doc, n, 0);
  keepCursor(doc, row);
}

// ---- the word under a point ----------------------------------------------------------

static bool isAsciiWord(uint8_t c, const char *extra) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c && extra && std::strchr(extra, c) != nullptr;
}
// Inside a single-byte word an apostrophe belongs to it ("don't"); the
// word's own ends lose theirs afterwards.
static bool isWordByte(uint8_t c, const char *extra) { return c == '\'' || isAsciiWord(c, extra); }
static bool isHalfKana(uint8_t c) { return c >= 0xA1 && c <= 0xDF; }

// The double-byte characters that end a Japanese word: 　、。，．？！
static bool endsJapaneseWord(const uint8_t *p) {
  static const uint8_t ends[][2] = {{0x81, 0x40}, {0x81, 0x41}, {0x81, 0x42}, {0x81, 0x43},
                                    {0x81, 0x44}, {0x81, 0x48}, {0x81, 0x49}};
  for (const auto &e : ends)
    if (p[0] == e[0] && p[1] == e[1]) return true;
  return false;
}

static void trimApostrophes(char *s) {
  size_t n = std::strlen(s), i = 0;
  while (i < n && s[i] == '\'') i++;
  while (n > i && s[n - 1] == '\'') n--;
  std::memmove(s, s + i, n - i);
  s[n - i] = 0;
}

int WordAtText(const uint8_t *text, int n, int at, const char *extra, char *word, char *next) {
  word[0] = next[0] = 0;
  if (!text || at < 0 || at >= n) return 0;
  int k = 0;
  int size = CharSizeAt(text, n, at);
  if ((size == 2 && IsSjisLead(text[at])) || isHalfKana(text[at])) {
    for (int i = at; i < n;) {
      int s = CharSizeAt(text, n, i);
      if (s == 2) {
        if (!IsSjisLead(text[i]) || endsJapaneseWord(text + i) || k + 2 > WORD_MAX) break;
      } else {
        uint8_t c = text[i];
        if (!(isAsciiWord(c, extra) || c == '(' || c == ')' || isHalfKana(c)) || k + 1 > WORD_MAX) break;
      }
      std::memcpy(word + k, text + i, (size_t)s);
      k += s;
      i += s;
    }
    word[k] = 0;
  } else {
    // A byte of a double-byte character is never a letter here.
    static uint8_t kinds[LINE_MAX_LENGTH + 8];
    int m = n < LINE_MAX_LENGTH ? n : LINE_MAX_LENGTH;
    if (at >= m) return 0;
    for (int i = 0; i < m;) {
      int s = CharSizeAt(text, m, i);
      for (int j = 0; j < s && i + j < m; j++) kinds[i + j] = s == 2 ? '#' : text[i];
      i += s;
    }
    int start = at;
    if (isWordByte(kinds[at], extra))
      while (start > 0 && isWordByte(kinds[start - 1], extra)) start--;
    int i = start;
    while (i < m && isWordByte(kinds[i], extra) && k < WORD_MAX) word[k++] = (char)text[i++];
    word[k] = 0;
    while (i < m && (kinds[i] == ' ' || kinds[i] == '\t')) i++;
    int j = 0;
    while (i < m && isWordByte(kinds[i], extra) && j < WORD_MAX) next[j++] = (char)text[i++];
    next[j] = 0;
  }
  trimApostrophes(word);
  trimApostrophes(next);
  return word[0] != 0;
}

size_t DroppedTextLength(const char *text, size_t size) {
  if (!text) return 0;
  const void *nul = std::memchr(text, 0, size);
  return nul ? (size_t)((const char *)nul - text) : size;
}

int CutBufferFromDropped(const char *text, size_t size) {
  size_t n = DroppedTextLength(text, size);
  char *copy = (char *)std::malloc(n + 1);
  if (!copy) return 0;
  if (n) std::memcpy(copy, text, n);
  copy[n] = 0;
  CutBufferFromText(copy);
  std::free(copy);
  return 1;
}
