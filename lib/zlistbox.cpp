// zlistbox -- the window-free logic of the extended list box: moving the
// current item and the view, type-ahead, toggling, hit tests, Copy all and
// the scroll bar's proportions, all on the owner's ExListRecord.
// Invariants kept by every function that moves (ExListKeepVisible):
//   (1) 0 <= current < count, or current == 0 for an empty list;
//   (2) first is a multiple of columns, 0 <= first, and first <= current <
//       first + rows * columns (the current item is visible);
//   (3) typed holds at most EXLIST_TYPED - 1 bytes and never ends inside a
//       double-byte character once a character is complete.
// No state of its own; the window (win32/zlistbox.cpp) draws and notifies.
#include "lib/zlistbox.h"

#include <cstring>

#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("zlistbox", 1);

static int Columns(const ExListRecord *r) { return r->columns > 0 ? r->columns : 1; }

int ExListRows(const ExListRecord *r) { return r->rows > 0 ? r->rows : 1; }

void ExListKeepVisible(ExListRecord *r) {
  int cols = Columns(r), page = ExListRows(r) * cols;
  if (r->current >= r->count) r->current = r->count - 1;
  if (r->current < 0) r->current = 0;
  if (r->first < 0) r->first = 0;
  r->first -= r->first % cols;
  while (r->current < r->first) r->first -= cols;
  while (r->current >= r->first + page) r->first += cols;  // restores (2)
}

int ExListScrollRow(ExListRecord *r, int down) {
  int cols = Columns(r);
  if (down > 0) {
    if (r->first + ExListRows(r) * cols >= r->count) return 0;  // no row below the view
    r->first += cols;
    r->current += cols;
  } else {
    if (r->first <= 0) return 0;
    r->first -= cols;
    r->current -= cols;
  }
  ExListKeepVisible(r);
  return 1;
}

// One row down without scrolling: the item below, else the last item when
// the current row is not the last one.
static void RowDown(ExListRecord *r) {
  int cols = Columns(r);
  if (r->current + cols < r->count)
    r->current += cols;
  else if (r->current / cols < (r->count - 1) / cols)
    r->current = r->count - 1;
}

static void Page(ExListRecord *r, int down) {
  int cols = Columns(r);
  for (int i = 0; i < ExListRows(r); i++) {
    if (ExListScrollRow(r, down)) continue;
    int next = r->current + (down ? cols : -cols);
    if (next < 0 || next >= r->count) break;
    r->current = next;
  }
}

int ExListMove(ExListRecord *r, int key, int scroll) {
  int cols = Columns(r);
  switch (key) {
    case EXLK_RIGHT:
      if (r->current + 1 < r->count) r->current++;
      break;
    case EXLK_LEFT:
      if (r->current > 0) r->current--;
      break;
    case EXLK_DOWN:
      if (!scroll || !ExListScrollRow(r, 1)) RowDown(r);
      break;
    case EXLK_UP:
      if ((!scroll || !ExListScrollRow(r, -1)) && r->current - cols >= 0) r->current -= cols;
      break;
    case EXLK_NEXT:
      Page(r, 1);
      break;
    case EXLK_PRIOR:
      Page(r, 0);
      break;
    default:
      return 0;
  }
  ExListKeepVisible(r);
  return 1;
}

int ExListSelectedCount(const ExListRecord *r) {
  int n = 0;
  for (int i = 0; r->selected && i < r->count; i++) n += r->selected[i] != 0;
  return n;
}

int ExListToggle(ExListRecord *r) {
  if (r->mode < 0 || !r->selected || r->current < 0 || r->current >= r->count) return 0;
  uint8_t *s = &r->selected[r->current];
  if (*s) {
    *s = 0;
    return 1;
  }
  if (ExListSelectedCount(r) >= r->mode) return 0;
  *s = 1;
  return 1;
}

void ExListResetTyped(ExListRecord *r) {
  r->typed[0] = 0;
  r->caretColumn = r->typeColumn;
}

static int Fold(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// text begins with prefix, ASCII letters compared case-blind; the bytes of a
// double-byte character are compared exactly (a trail byte is no letter).
static int BeginsWith(const char *text, const char *prefix) {
  for (size_t i = 0; prefix[i]; i++) {
    unsigned char a = (unsigned char)text[i], b = (unsigned char)prefix[i];
    if (!a) return 0;
    if (IsSjisLead(b)) {
      if (a != b || (prefix[i + 1] && text[i + 1] != prefix[i + 1])) return 0;
      if (prefix[i + 1]) i++;
      continue;
    }
    if (Fold(a) != Fold(b)) return 0;
  }
  return 1;
}

static int ItemMatches(const ExListRecord *r, int i) {
  const char *t = r->items[i];
  if (!t || (int)strlen(t) < r->typeColumn) return 0;
  t += r->typeColumn;
  if (*t == '/' && r->typed[0] != '/') t++;
  return BeginsWith(t, r->typed);
}

// Bytes of the last character of s (len bytes): 2 for a double-byte one.
static int LastCharBytes(const char *s, int len) {
  return len >= 2 && SjisBoundary(s, len - 1) == 2 ? 2 : 1;
}

int ExListTypeAhead(ExListRecord *r, int c) {
  int len = (int)strlen(r->typed);
  if (len >= EXLIST_TYPED - 1 || !r->items || (c & 0xFF) == 0) return 0;  // a NUL would end the text
  r->typed[len] = (char)(c & 0xFF);
  r->typed[len + 1] = 0;
  if (LastCharBytes(r->typed, len + 1) == 1) r->typed[len] = (char)Fold(c & 0xFF);  // no trail byte
  int found = -1;
  for (int i = r->current; i < r->count && found < 0; i++)
    if (i >= 0 && ItemMatches(r, i)) found = i;
  for (int i = r->current - 1; i >= 0 && found < 0; i--)
    if (i < r->count && ItemMatches(r, i)) found = i;
  if (found < 0) {
    int back = LastCharBytes(r->typed, len + 1);
    r->typed[len + 1 - back] = 0;  // restores (3)
    r->caretColumn = r->typeColumn + len + 1 - back;  // a lead byte may have gone too
    return 0;
  }
  r->current = found;
  r->caretColumn = r->typeColumn + len + 1;
  ExListKeepVisible(r);
  return 1;
}

void ExListBackspace(ExListRecord *r) {
  int len = (int)strlen(r->typed);
  if (len == 0) return;
  len -= LastCharBytes(r->typed, len);
  r->typed[len] = 0;
  r->caretColumn = r->typeColumn + len;
}

int ExListCellBytes(const ExListRecord *r, const char *text) {
  if (!text) return 0;
  int n = (int)strlen(text);
  if (n > r->cellWidth) n = r->cellWidth;
  if (n > 0 && SjisBoundary(text, n) == 2) n--;
  return n < 0 ? 0 : n;
}

int ExListHit(const ExListRecord *r, int cw, int ch, int x, int y, int *above, int *below) {
  int cols = Columns(r), rows = ExListRows(r);
  int gx = x - r->margin, gy = y - r->margin;
  if (above) *above = gy < 0;
  if (below) *below = cw > 0 && ch > 0 && gy >= rows * ch;
  if (cw <= 0 || ch <= 0 || gx < 0 || gy < 0 || gy >= rows * ch) return -1;
  int pitch = (r->cellWidth + 1) * cw;  // a cell and its gap
  int col = gx / pitch;
  if (col >= cols || gx % pitch >= r->cellWidth * cw) return -1;
  int i = r->first + (gy / ch) * cols + col;
  return i < r->count ? i : -1;
}

size_t ExListCopySize(const ExListRecord *r) {
  size_t n = 1000;
  for (int i = 0; i < r->count; i++) n += ExListCellBytes(r, r->items[i]) + 3;
  return n;
}

void ExListCopyText(const ExListRecord *r, char *out, size_t size) {
  size_t at = 0;
  for (int i = 0; i < r->count; i++) {
    size_t n = ExListCellBytes(r, r->items[i]);
    if (at + n + 3 > size) break;
    memcpy(out + at, r->items[i], n);
    at += n;
    out[at++] = '\r';
    out[at++] = '\n';
  }
  if (size) out[at < size ? at : size - 1] = 0;
}

static int TotalRows(const ExListRecord *r) {
  int cols = Columns(r);
  return (r->count + cols - 1) / cols;
}

void ExListScrollBar(const ExListRecord *r, int newStyle, int *pos, int *page) {
  int total = TotalRows(r), rows = ExListRows(r), cols = Columns(r);
  *pos = *page = 0;
  if (total <= 0) return;
  if (newStyle) {
    *page = rows * 1000 / total;
    if (*page > 999) *page = 999;
    *pos = (r->first / cols) * 1000 / total;
    return;
  }
  int span = total * cols - rows * cols;
  *pos = span > 0 ? (int)((int64_t)r->first * 1000 / span) : 0;
}

int32_t ExListFirstFromThumb(const ExListRecord *r, int newStyle, int pos) {
  int total = TotalRows(r), rows = ExListRows(r), cols = Columns(r);
  int row = 0;
  if (newStyle) {
    row = (int)((int64_t)pos * total / 1000);
  } else {
    int span = total * cols - rows * cols;
    row = span > 0 ? (int)((int64_t)pos * span / 1000) / cols : 0;
  }
  if (row > total - rows) row = total - rows;
  if (row < 0) row = 0;
  return row * cols;
}
