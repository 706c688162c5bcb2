// display -- the window-free half of painting document windows: a row's
// display text and CellAttribute cells (ClassifyRow), the keyword carry from
// one row to the next (PaintRow), heading levels, line-number texts, and the
// arithmetic the drawing side splits a row by (runs, tab groups, the
// horizontal scroll, the selected part, the marks).
//
// Invariants of a classified row of c cells:
//   (1) text[i] and cells[i] describe the same cell; a double-byte character,
//       an escaped byte and a tab cover several cells, all but the first
//       with bit CELL_SECOND;
//   (2) cells past the row up to the buffer's prepared length hold the
//       look-ahead's classes or CELL_TEXT, so cells[c] is readable;
//   (3) no cell is ever written at or past ROW_CELLS_MAX (a row that would
//       grow past it is cut), and text holds a zero after the look-ahead.
// The carry in PaintRow is reset by RowPaintReset at the start of a paint.
#include "editor/view/display.h"

#include <cstdio>
#include <cstring>

#include "editor/commands/mode.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/selection.h"
#include "editor/store/sub.h"
#include "editor/view/color.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("display", 1);

RowPaintState PaintRow;

void RowPaintReset() { PaintRow = RowPaintState(); }

static const char HexDigits[] = "0123456789ABCDEF";

static inline bool isWordByte(unsigned c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
static inline bool isKeywordClass(unsigned cls) {
  return cls >= CELL_KEYWORD && cls < CELL_KEYWORD + KEYWORD_GROUPS;
}

// ---- classifying a row -------------------------------------------------------------

// Where ClassifyRow writes; `limit` keeps (3).
struct CellWriter {
  uint8_t *text;
  CellAttribute *cells;
  int k;
  int limit;
};

static bool room(const CellWriter *w, int n) { return w->k + n <= w->limit; }

static void put(CellWriter *w, uint8_t ch, CellAttribute a) {
  w->text[w->k] = ch;
  w->cells[w->k] = a;
  w->k++;
}

// Step over one stored character of the row at i: its cells into w.  Returns
// the bytes used, 0 when the cells do not fit.
static int classifyChar(Document *doc, const uint8_t *row, int n, int i, CellWriter *w,
                        bool japanese) {
  uint8_t b = row[i];
  if (b == '\t') {
    int tab = doc->tabWidth ? doc->tabWidth : 8;
    int cw = tab - w->k % tab;
    if (!room(w, cw)) return 0;
    put(w, ' ', doc->showTabs ? (CellAttribute)cw : (CellAttribute)CELL_TEXT);
    for (int j = 1; j < cw; j++) put(w, ' ', CELL_TEXT | CELL_SECOND);
    return 1;
  }
  if (b < 0x20) {
    if (!room(w, 1)) return 0;
    put(w, (uint8_t)(b + 0x40), CELL_CONTROL);
    return 1;
  }
  if (b == 0xFF && japanese && i + 1 < n) {
    if (!room(w, 2)) return 0;
    put(w, (uint8_t)HexDigits[row[i + 1] >> 4], CELL_ESCAPED);
    put(w, (uint8_t)HexDigits[row[i + 1] & 15], CELL_ESCAPED | CELL_SECOND);
    return 2;
  }
  if (IsSjisLead(b) && i + 1 < n) {
    if (!room(w, 2)) return 0;
    if (b == 0x81 && row[i + 1] == 0x40 && doc->showZenSpace && doc->fixedCells) {
      put(w, 0x81, CELL_ZEN_SPACE);  // shown as a white square
      put(w, 0xA0, CELL_ZEN_SPACE | CELL_SECOND);
    } else {
      put(w, b, CELL_TEXT);
      put(w, row[i + 1], CELL_TEXT | CELL_SECOND);
    }
    return 2;
  }
  if (!room(w, 1)) return 0;
  put(w, b, CELL_TEXT);
  return 1;
}

// The look-ahead: the line's next bytes, for the colouring only.  A control
// character or escaped byte ends it (the escaped byte marked).
static void appendLookAhead(const uint8_t *row, int from, int n, CellWriter *w, bool japanese) {
  for (int i = from; i < n;) {
    uint8_t b = row[i];
    if (b < 0x20 || (b == 0xFF && japanese)) {
      if (room(w, 1)) put(w, b < 0x20 ? (uint8_t)(b + 0x40) : b, b < 0x20 ? CELL_CONTROL : CELL_ESCAPED);
      return;
    }
    if (IsSjisLead(b) && i + 1 < n) {
      if (!room(w, 2)) return;
      put(w, b, CELL_TEXT);
      put(w, row[i + 1], CELL_TEXT | CELL_SECOND);
      i += 2;
    } else {
      if (!room(w, 1)) return;
      put(w, b, CELL_TEXT);
      i++;
    }
  }
}

// Cells at the start of a continuation row that the previous row's keyword
// already decided: returns how many to leave out of the colouring.
static int applyCarry(uint8_t *text, CellAttribute *cells, int total) {
  if (!PaintRow.carryCount) return 0;
  if (PaintRow.wordContinues) {
    int i = 0;
    while (i < total && !(cells[i] & CELL_SECOND) && isWordByte(text[i])) i++;
    return i;
  }
  int n = PaintRow.carryCount;
  if (PaintRow.carry[n - 1] & CELL_SECOND) n--;
  if (n > total) n = total;
  for (int i = 0; i < n; i++)
    cells[i] = (CellAttribute)((cells[i] & CELL_SECOND) | (PaintRow.carry[i] & CELL_CLASS));
  return n;
}

// What the next row of the line takes over from this one (c cells of total).
static void keepCarry(const uint8_t *text, const CellAttribute *cells, int c, int total) {
  PaintRow.carryCount = 0;
  PaintRow.wordContinues = 0;
  unsigned next = cells[c] & CELL_CLASS;
  if (c < total && isKeywordClass(next)) {
    int n = 0;
    while (c + n < total && n < KEYWORD_CARRY_MAX && isKeywordClass(cells[c + n] & CELL_CLASS)) {
      PaintRow.carry[n] = cells[c + n];
      n++;
    }
    PaintRow.carryCount = n;
  } else if (next == CELL_TEXT && c > 0 && !(cells[c - 1] & CELL_SECOND) &&
             (cells[c - 1] & CELL_CLASS) != CELL_CONTROL && isWordByte(text[c - 1])) {
    PaintRow.wordContinues = 1;
    PaintRow.carry[0] = cells[c - 1];
    PaintRow.carryCount = 1;
  }
}

static void colorCells(Document *doc, uint8_t *text, CellAttribute *cells, int count,
                       unsigned lineFlags) {
  if (count <= 0) return;
  int lang = doc->language;
  if (lang == 4)
    ColorMacroLine(doc, text, cells, count);
  else if (lang == LANGUAGE_C)
    ColorLine(doc, text, cells, count, COLOR_KIND_C, (lineFlags & LINE_IN_COMMENT) != 0);
  else
    ColorLine(doc, text, cells, count, lang, 0);
}

int ClassifyRow(Document *doc, const uint8_t *row, int rowBytes, int lookBytes, uint8_t *text,
                CellAttribute *cells, int firstRow, unsigned lineFlags) {
  int prepared = doc->fixedCells ? ROW_CELLS_FIXED : ROW_CELLS_MAX;
  std::memset(cells, CELL_TEXT, (size_t)prepared);
  CellWriter w = {text, cells, 0, prepared - 1};  // one cell stays for the end sentinel
  bool japanese = IsJapaneseMode();
  if (rowBytes < 0) rowBytes = 0;
  if (lookBytes < rowBytes) lookBytes = rowBytes;
  for (int i = 0; i < rowBytes;) {
    int used = classifyChar(doc, row, rowBytes, i, &w, japanese);
    if (!used) break;  // (3): the rest of an impossible row is cut
    i += used;
  }
  int c = w.k;
  appendLookAhead(row, rowBytes, lookBytes, &w, japanese);
  int total = w.k;
  text[total] = 0;
  int skip = firstRow ? 0 : applyCarry(text, cells, total);
  colorCells(doc, text + skip, cells + skip, total - skip, lineFlags);
  if (firstRow && doc->showCaptions) {
    int level = GetHeadingLevel(doc, row, rowBytes);
    if (level >= 0) FillAttribute(cells, c, CELL_HEADING + level, doc->fixedCells);
  }
  keepCarry(text, cells, c, total);
  return c;
}

int GetHeadingLevel(Document *doc, const uint8_t *text, int length) {
  int i = 0;
  if (doc->ignoreSpCaption) {
    while (i < length) {
      if (text[i] == ' ' || text[i] == '\t') {
        i++;
      } else if (i + 1 < length && text[i] == 0x81 && text[i + 1] == 0x40) {
        i += 2;
      } else {
        break;
      }
    }
  }
  for (int level = 0; level < DOC_CAPTIONS; level++) {
    const char *p = doc->captions[level];
    if (!p || !p[0]) continue;
    size_t n = std::strlen(p);
    if ((int)n <= length - i && std::memcmp(text + i, p, n) == 0) return level;
  }
  return -1;
}

int32_t RowCellOfOffset(Document *doc, const uint8_t *row, int rowBytes, int32_t offset) {
  int tab = doc->tabWidth ? doc->tabWidth : 8;
  bool japanese = IsJapaneseMode();
  int32_t k = 0, i = 0;
  while (i < offset && i < rowBytes) {
    uint8_t b = row[i];
    if (b == '\t') {
      k += tab - k % tab;
      i++;
    } else if (i + 1 < rowBytes && ((b == 0xFF && japanese) || IsSjisLead(b))) {
      k += 2;
      i += 2;
    } else {
      k++;
      i++;
    }
  }
  if (offset > i) k += offset - i;
  return k;
}

// ---- line numbers ------------------------------------------------------------------

void FormatNumber5(uint32_t n, char out[LINE_NUMBER_CHARS + 1]) {
  std::snprintf(out, LINE_NUMBER_CHARS + 1, "%5u", (unsigned)(n % 100000));
}

void LineNumberText(Document *doc, int32_t displayRow, int32_t line, int32_t rowInLine,
                    char out[LINE_NUMBER_CHARS + 1]) {
  if (doc->showPageBreaks && doc->pageLines > 0) {
    int32_t r = displayRow % doc->pageLines;
    if (r > 0) {
      FormatNumber5((uint32_t)r + 1, out);
      return;
    }
    char page[LINE_NUMBER_CHARS + 1];
    std::snprintf(page, sizeof page, "%u", (unsigned)((displayRow / doc->pageLines + 1) % 100000));
    std::memset(out, '=', LINE_NUMBER_CHARS);
    std::memcpy(out, page, std::strlen(page));
    out[LINE_NUMBER_CHARS] = 0;
    return;
  }
  if (doc->scrollByLines) {
    FormatNumber5((uint32_t)displayRow + 1, out);
  } else if (rowInLine == 0) {
    FormatNumber5((uint32_t)line + 1, out);
  } else {
    std::memset(out, ' ', LINE_NUMBER_CHARS);
    out[LINE_NUMBER_CHARS] = 0;
  }
}

// ---- runs ---------------------------------------------------------------------------------

int ClassRunEnd(const CellAttribute *cells, int from, int count) {
  unsigned cls = cells[from] & CELL_CLASS;
  int i = from + 1;
  while (i < count && !IsTabCell(cells[i]) && (cells[i] & CELL_CLASS) == cls) i++;
  return i;
}

void TabGroupAt(Document *doc, const CellAttribute *cells, int from, int count, TabGroup *g) {
  int stop = doc->tabWidth ? doc->tabWidth : 8;
  g->stripRow = stop == 8 ? 0 : 2;
  int width = cells[from];
  g->tabs = 1;
  g->cells = width;
  bool grouped = doc->fixedCells && (stop == 4 || stop == 8);
  if (!grouped) return;
  // Only tabs of one width line up with the strip's arrows in one copy.
  while (g->tabs < 8) {
    int next = from + g->cells;
    if (next >= count || cells[next] != width) break;
    g->tabs++;
    g->cells += width;
  }
}

int ClassColors(int cls, int *fore, int *back, int *boldable) {
  *fore = COLOR_TEXT;
  *back = COLOR_TEXT_BACK;
  *boldable = 0;
  if (cls == CELL_TEXT || cls == CELL_END) return 1;
  if (cls == CELL_CONTROL || cls == CELL_ESCAPED) {
    *fore = COLOR_CONTROL;
  } else if (cls == CELL_COMMENT) {
    *fore = COLOR_COMMENT, *back = COLOR_COMMENT_BACK, *boldable = 1;
  } else if (cls == CELL_STRING) {
    *fore = COLOR_STRING, *back = COLOR_STRING_BACK, *boldable = 1;
  } else if (cls == CELL_ZEN_SPACE) {
    *fore = COLOR_ZEN_SPACE, *back = COLOR_ZEN_SPACE_BACK;
  } else if (isKeywordClass((unsigned)cls)) {
    *fore = COLOR_WORD1 + (cls - CELL_KEYWORD);
    *back = COLOR_WORD1_BACK + (cls - CELL_KEYWORD);
    *boldable = 1;
  } else if (cls >= CELL_HEADING && cls < CELL_HEADING + 5) {
    *fore = COLOR_CAPTION1 + (cls - CELL_HEADING);
    *back = COLOR_CAPTION1_BACK + (cls - CELL_HEADING);
    *boldable = 1;
  } else {
    return 0;
  }
  return 1;
}

int ShiftRowCells(uint8_t *text, CellAttribute *cells, int count, int scroll) {
  if (scroll <= 0) return count;
  if (count < scroll) return -1;
  int left = count - scroll;
  // One more: the end sentinel and the look-ahead's first cell move along.
  std::memmove(text, text + scroll, (size_t)left + 1);
  std::memmove(cells, cells + scroll, (size_t)left + 1);
  BlankLeadingHalf(text, cells, left);
  return left;
}

void BlankLeadingHalf(uint8_t *text, CellAttribute *cells, int count) {
  if (count > 0 && (cells[0] & CELL_SECOND)) {
    text[0] = ' ';
    cells[0] = (CellAttribute)(cells[0] & CELL_CLASS);
  }
}

// ---- selection ----------------------------------------------------------------------------

static int clampCell(int32_t v, int count) { return v < 0 ? 0 : v > count ? count : (int)v; }

void RowSelectionSpan(const SelectionEnds *e, int32_t row, int rowInLine,
                      const CellAttribute *cells, int count, RowSelection *out) {
  *out = RowSelection{0, 0, 0, 1};
  if (e->state == SEL_BOX || e->state == SEL_BOX_EXTEND) {
    int32_t top = e->anchorRow < e->cursorRow ? e->anchorRow : e->cursorRow;
    int32_t bottom = e->anchorRow < e->cursorRow ? e->cursorRow : e->anchorRow;
    if (rowInLine != 0 || row < top || row > bottom) return;
    int a = clampCell(e->anchorCell < e->cursorCell ? e->anchorCell : e->cursorCell, count);
    int b = clampCell(e->anchorCell < e->cursorCell ? e->cursorCell : e->anchorCell, count);
    while (a < count && (cells[a] & CELL_SECOND)) a++;
    while (b > 0 && b < count && (cells[b] & CELL_SECOND)) b--;
    if (a >= b) return;
    *out = RowSelection{a, b, 0, 0};
    return;
  }
  if (e->state == SEL_NONE) return;
  bool anchorFirst = e->anchorRow < e->cursorRow ||
                     (e->anchorRow == e->cursorRow && e->anchorCell <= e->cursorCell);
  int32_t r1 = anchorFirst ? e->anchorRow : e->cursorRow;
  int32_t c1 = anchorFirst ? e->anchorCell : e->cursorCell;
  int32_t r2 = anchorFirst ? e->cursorRow : e->anchorRow;
  int32_t c2 = anchorFirst ? e->cursorCell : e->anchorCell;
  if (row < r1 || row > r2) return;
  int a = row == r1 ? clampCell(c1, count) : 0;
  int b = row == r2 ? clampCell(c2, count) : count;
  bool through = row != r2;
  if (a > b || (a == b && !through)) return;
  *out = RowSelection{a, b, through ? 1 : 0, 0};
}

// ---- marks --------------------------------------------------------------------------------

int LineEndMarkCell(Document *doc, int endKind) {
  switch (endKind) {
    case LINE_END_CRLF: return doc->showLineEnds ? STRIP_RETURN : MARK_NONE;
    case LINE_END_LF: return doc->showLineEnds ? STRIP_RETURN_LF : MARK_NONE;
    case LINE_END_NONE: return doc->showLineEnds ? STRIP_PRETURN : MARK_NONE;
    case LINE_END_MEMORY_LAST: return doc->showFoldMarks ? STRIP_FOLD : MARK_NONE;
    default: return MARK_BAD_KIND;
  }
}

int MarkColumnColor(Document *doc, unsigned lineFlags) {
  if (lineFlags & LINE_MARKED) return COLOR_MARK;
  if (doc->showModified && (lineFlags & LINE_MODIFIED)) return COLOR_MODIFY;
  if (doc->showModified && (lineFlags & LINE_SAVED_CHANGE)) return COLOR_MODIFY2;
  return -1;
}

int32_t NextVertRuleColumn(Document *doc, int32_t column) {
  int step = doc->vertColumns >= 2 ? doc->vertColumns : 2;
  if (column < step) return step;  // no rule on the text's left edge
  return (column + step - 1) / step * step;
}

void ComputeRowLayout(Document *doc, RowLayout *l) {
  int cw = doc->cellWidth;
  l->cell = doc->fixedCells ? cw + doc->xDotSpace : cw;
  l->margin = cw * 4 / 5;
  int digits = doc->lineNumberWidth;
  if (digits) {
    l->gap = 0;
    l->numbers = doc->fixedCells ? digits * cw + doc->xDotSpace
                                 : (digits - 1) * doc->digitWidth + cw;
  } else {
    l->gap = cw / 2 + Mark2DotPlus;
    l->numbers = 0;
  }
  l->textLeft = l->margin + l->gap;
  l->x0 = l->textLeft + l->numbers;
  l->top = doc->bandHeight + doc->lineSpacingPixels;
  l->pitch = doc->rowHeight ? doc->rowHeight : doc->charHeight + doc->lineSpacingPixels;
}
