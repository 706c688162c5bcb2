// printjob -- the page layout, the header and footer codes and the page loop.
// Owns the job state (PrintJob) and the code context (PrintCodes).
// Invariants:
//   (1) after a layout that returned PRINT_LAYOUT_OK, chars x charWidth fits
//       columnWidth (fixed pitch) and rows x charHeight fits textHeight, and
//       every size is above 0; the loop runs only over such a state;
//   (2) an expansion never leaves half a double-byte character and never
//       writes past the buffer it was given;
//   (3) the loop restores the document's line-break sets and the fold
//       measurer it replaced, whatever way it ends.
// Drawing, fonts and the printer are the canvas's (win32/printjob.cpp).
#include "editor/view/printjob.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/search/keyword.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"
#include "editor/store/selection.h"
#include "editor/store/sub.h"
#include "editor/view/font.h"
#include "lib/modid.h"
#include "lib/wjis.h"
#include "lib/wstr.h"

MODULE_ID("printjob", 1);

static_assert((int)PRINT_PATH_SIZE >= (int)DOC_PATH_SIZE, "a path fits the expansion's spare room");

PrintJobState PrintJob;
PrintCodeContext PrintCodes;

// ---- the layout -----------------------------------------------------------------------------

static int minOf(int a, int b) { return a < b ? a : b; }
static int maxOf(int a, int b) { return a > b ? a : b; }

// mm to pixels across and down on the printable area.
static int mmToPxX(const PrintJobState *j, int mm) { return (int)((int64_t)mm * j->pxWide / j->mmWide); }
static int mmToPxY(const PrintJobState *j, int mm) { return (int)((int64_t)mm * j->pxHigh / j->mmHigh); }
// Pixels down to tenths of a millimetre.
static int pxToTenthsY(const PrintJobState *j, int px) {
  return (int)((int64_t)px * j->mmHigh * 10 / j->pxHigh);
}
static int pxToTenthsX(const PrintJobState *j, int px) {
  return (int)((int64_t)px * j->mmWide * 10 / j->pxWide);
}

// The printable size ordered for the orientation: portrait takes the
// smaller of each pair as the width.
static void orderPair(int a, int b, int landscape, int32_t *w, int32_t *h) {
  *w = landscape ? maxOf(a, b) : minOf(a, b);
  *h = landscape ? minOf(a, b) : maxOf(a, b);
}

int PrintFontPixels(const PrintFormat *f, const PrinterCaps *caps, int *width) {
  int32_t mmW, mmH, pxW, pxH;
  orderPair(caps->mmWide, caps->mmHigh, f->orientation, &mmW, &mmH);
  orderPair(caps->pxWide, caps->pxHigh, f->orientation, &pxW, &pxH);
  if (mmW <= 0 || mmH <= 0 || pxW <= 0 || pxH <= 0) {
    *width = 0;
    return 0;
  }
  int h;
  if (PrintPointIsDevice(f) && f->deviceHeight > 0) {
    h = f->deviceHeight;
    *width = maxOf(1, h / 2);
    return h;
  }
  // A point is 35.14 hundredths of a millimetre.
  int points = PrintPointIsDevice(f) ? f->point % PRINT_POINT_DEVICE : f->point;
  int hundredths = points * 3514 / 100;
  h = maxOf(1, (int)((int64_t)hundredths * pxH / (mmH * 100)));
  *width = maxOf(1, (int)((int64_t)hundredths * pxW / (mmW * 100) / 2));
  return h;
}

// Border of one direction, mm: the paper beyond the printable part, half
// of it on each side.  paper is in 0.1 mm and at least the printable size.
static int unprintableBorder(int paperTenths, int printableMm) {
  int paper = maxOf(paperTenths, printableMm * 10);
  int spare = paper - printableMm * 10;
  if (spare & 1) spare++;
  return spare / 2 / 10;
}

int LayoutPrintPage(const PrintFormat *f, const PrinterCaps *caps, int charWidth,
                    int charHeight, PrintJobState *job, PrintLayoutNotes *notes) {
  PrintJobState *j = job;
  int pageCount = j->pageCount;
  *j = PrintJobState();
  j->pageCount = pageCount;
  j->format = *f;
  *notes = PrintLayoutNotes();
  orderPair(caps->mmWide, caps->mmHigh, f->orientation, &j->mmWide, &j->mmHigh);
  orderPair(caps->pxWide, caps->pxHigh, f->orientation, &j->pxWide, &j->pxHigh);
  // A printer that could not be opened reports no size: nothing can be laid out.
  if (j->mmWide <= 0 || j->mmHigh <= 0 || j->pxWide <= 0 || j->pxHigh <= 0 || charHeight <= 0)
    return PRINT_LAYOUT_NO_PRINTER;
  int32_t paperW, paperH;
  orderPair(caps->paperWide, caps->paperHigh, f->orientation, &paperW, &paperH);
  j->borderTop = unprintableBorder(paperH, j->mmHigh);
  j->borderLeft = unprintableBorder(paperW, j->mmWide);
  std::snprintf(notes->minTopBottom, sizeof notes->minTopBottom, "(%u～  )", (unsigned)j->borderTop);
  std::snprintf(notes->minLeftRight, sizeof notes->minLeftRight, "(%u～  )", (unsigned)j->borderLeft);

  j->hasHeader = f->headerPos[0] != PRINT_POS_NONE || f->headerPos[1] != PRINT_POS_NONE;
  j->hasFooter = f->headerPos[2] != PRINT_POS_NONE || f->headerPos[3] != PRINT_POS_NONE ||
                 f->pagePos != PRINT_POS_NONE;
  notes->headerGapEnabled = j->hasHeader;
  notes->footerGapEnabled = j->hasFooter;
  j->charWidth = charWidth;
  j->charHeight = charHeight;
  j->columns = f->columns < 1 ? 1 : f->columns > 5 ? 5 : f->columns;
  j->chars = f->width;
  j->rows = f->height;

  // Margins in mm relative to the printable area.
  int top = maxOf(f->spaceTop, j->borderTop) - j->borderTop;
  int bottom = maxOf(f->spaceBottom, j->borderTop) - j->borderTop;
  int left = maxOf(f->spaceLeft, j->borderLeft) - j->borderLeft;
  int right = maxOf(f->spaceRight, j->borderLeft) - j->borderLeft;
  j->top = mmToPxY(j, top);
  j->bottom = mmToPxY(j, bottom);
  j->left = mmToPxX(j, left);
  j->right = mmToPxX(j, right);
  j->headerGap = j->hasHeader ? mmToPxY(j, f->spaceHeader) : 0;
  j->footerGap = j->hasFooter ? mmToPxY(j, f->spaceFooter) : 0;
  j->columnGap = j->columns > 1 ? mmToPxX(j, f->spaceColumn) : 0;

  int rc = PRINT_LAYOUT_OK;
  int columnMm = j->mmWide - left - right;
  int columnPx = j->pxWide - j->left - j->right;
  if (j->columns > 1) {
    columnMm = (columnMm - f->spaceColumn * (j->columns - 1)) / j->columns;
    columnPx = (columnPx - j->columnGap * (j->columns - 1)) / j->columns;
  }
  if (columnMm < 0 || columnPx < 0) rc = PRINT_LAYOUT_WIDTH;
  j->columnWidth = maxOf(columnPx, 0);
  int textPx = j->pxHigh - j->top - j->bottom;
  if (j->hasHeader) textPx -= charHeight + j->headerGap;
  if (j->hasFooter) textPx -= charHeight + j->footerGap;
  j->textHeight = maxOf(textPx, 0);

  notes->widthEnabled = charWidth > 0;
  if (charWidth > 0) {
    int most = j->columnWidth / charWidth;
    int n = std::snprintf(notes->widthInfo, sizeof notes->widthInfo, "(10～%3u) ", (unsigned)most);
    if (j->chars < 10 || j->columnWidth <= 0 || j->columnWidth < j->chars * charWidth) {
      if (!rc) rc = PRINT_LAYOUT_WIDTH;
    } else if (!rc) {
      int pitch = pxToTenthsX(j, j->columnWidth) / j->chars;
      std::snprintf(notes->widthInfo + n, sizeof notes->widthInfo - n, "文字間 %u.%umm",
                    (unsigned)(pitch / 10), (unsigned)(pitch % 10));
    }
  } else if (j->columnWidth <= 0 && !rc) {
    rc = PRINT_LAYOUT_WIDTH;
  }
  {
    int most = j->textHeight / charHeight;
    int n = std::snprintf(notes->heightInfo, sizeof notes->heightInfo, "(10～%3u) ", (unsigned)most);
    if (j->rows < 10 || j->textHeight <= 0 || j->textHeight < j->rows * charHeight) {
      if (!rc) rc = PRINT_LAYOUT_ROWS;
    } else {
      int pitch = pxToTenthsY(j, j->textHeight) / j->rows;
      std::snprintf(notes->heightInfo + n, sizeof notes->heightInfo - n, "　行間 %u.%umm",
                    (unsigned)(pitch / 10), (unsigned)(pitch % 10));
    }
  }
  return rc;
}

// ---- header and footer codes ----------------------------------------------------------------

const HeaderFooterCode HeaderFooterCodes[PRINT_CODE_COUNT] = {
    {'a', "曜日（省略形） Sun～Sat"},
    {'A', "曜日 Sunday～Saturday"},
    {'b', "月（省略形） Jan～Dec"},
    {'B', "月 January～December"},
    {'d', "日付  1～31"},
    {'f', "ファイル名"},
    {'F', "ディレクトリ付きのファイル名"},
    {'H', "時刻（24時間） 00～23"},
    {'I', "時刻（12時間） 01～12"},
    {'l', "ページ内の開始行番号"},
    {'L', "ページ内の終了行番号"},
    {'m', "月  1～12"},
    {'M', "分 00～59"},
    {'p', "AM または PM"},
    {'P', "ページ番号"},
    {'Q', "総ページ数"},
    {'r', "時刻（12時間） 10:12:30 AM"},
    {'S', "秒 00～59"},
    {'w', "曜日 日～土"},
    {'x', "日付 95/ 5/10"},
    {'X', "時刻（24時間） 23:59:00"},
    {'y', "西暦（下２桁） 95"},
    {'Y', "西暦 1995"},
};

static const char *const dayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
static const char *const monthNames[12] = {"January", "February", "March", "April",
                                           "May", "June", "July", "August",
                                           "September", "October", "November", "December"};
static const char *const japaneseDays[7] = {"日", "月", "火", "水", "木", "金", "土"};

void PrintCodesStart(Document *doc) {
  LocalDate d;
  LocalTime t;
  GetLocalDateTime(&d, &t);
  PrintCodes.year = (int32_t)d.year;
  PrintCodes.month = d.month;
  PrintCodes.day = d.day;
  PrintCodes.dayOfWeek = d.dayOfWeek;
  PrintCodes.hour = t.hour;
  PrintCodes.minute = t.minute;
  PrintCodes.second = t.second;
  PrintCodes.name = doc && doc->name ? doc->name : "";
  PrintCodes.path = doc && doc->path ? doc->path : "";
  PrintCodes.pageCount = PrintJob.pageCount;
}

static int hour12(int h) { return h % 12 ? h % 12 : 12; }

// The expansion of one code letter into buf; false for a letter outside the table.
static bool expandCode(char code, int page, char *buf, int size) {
  const PrintCodeContext *c = &PrintCodes;
  int wd = c->dayOfWeek >= 0 && c->dayOfWeek < 7 ? c->dayOfWeek : 0;
  int mo = c->month >= 1 && c->month <= 12 ? c->month - 1 : 0;
  unsigned y = (unsigned)c->year;
  switch (code) {
    case 'a': std::snprintf(buf, size, "%.3s", dayNames[wd]); break;
    case 'A': std::snprintf(buf, size, "%s", dayNames[wd]); break;
    case 'b': std::snprintf(buf, size, "%.3s", monthNames[mo]); break;
    case 'B': std::snprintf(buf, size, "%s", monthNames[mo]); break;
    case 'd': std::snprintf(buf, size, "%2u", (unsigned)c->day); break;
    case 'f': std::snprintf(buf, size, "%s", c->name ? c->name : ""); break;
    case 'F': std::snprintf(buf, size, "%s", c->path ? c->path : ""); break;
    case 'H': std::snprintf(buf, size, "%02u", (unsigned)c->hour); break;
    case 'I': std::snprintf(buf, size, "%02u", (unsigned)hour12(c->hour)); break;
    case 'l': std::snprintf(buf, size, "%lu", (unsigned long)c->firstLine); break;
    case 'L': std::snprintf(buf, size, "%lu", (unsigned long)c->lastLine); break;
    case 'm': std::snprintf(buf, size, "%2u", (unsigned)c->month); break;
    case 'M': std::snprintf(buf, size, "%02u", (unsigned)c->minute); break;
    case 'p': std::snprintf(buf, size, "%s", c->hour < 12 ? "AM" : "PM"); break;
    case 'P': std::snprintf(buf, size, "%u", (unsigned)page); break;
    case 'Q':
      if (c->pageCount < 0) std::snprintf(buf, size, "???");
      else std::snprintf(buf, size, "%u", (unsigned)c->pageCount);
      break;
    case 'r':
      std::snprintf(buf, size, "%02u:%02u:%02u %s", (unsigned)hour12(c->hour),
                    (unsigned)c->minute, (unsigned)c->second, c->hour < 12 ? "AM" : "PM");
      break;
    case 'S': std::snprintf(buf, size, "%02u", (unsigned)c->second); break;
    case 'w': std::snprintf(buf, size, "%s", japaneseDays[wd]); break;
    case 'x':
      std::snprintf(buf, size, "%2u/%2u/%2u", y % 100, (unsigned)c->month, (unsigned)c->day);
      break;
    case 'X':
      std::snprintf(buf, size, "%02u:%02u:%02u", (unsigned)c->hour, (unsigned)c->minute,
                    (unsigned)c->second);
      break;
    case 'y': std::snprintf(buf, size, "%02u", y % 100); break;
    case 'Y': std::snprintf(buf, size, "%4u", y); break;
    default: return false;
  }
  return true;
}

// Appends whole characters of s[0..n) while they fit before the zero;
// false when something was left out.  Keeps (2).
static bool putChars(char *out, int size, int *at, const char *s, int n) {
  int i = 0;
  while (i < n) {
    int m = IsSjisLead((uint8_t)s[i]) && i + 1 < n ? 2 : 1;
    if (*at + m > size - 1) {
      out[*at] = 0;
      return false;
    }
    std::memcpy(out + *at, s + i, (size_t)m);
    *at += m;
    i += m;
  }
  out[*at] = 0;
  return true;
}

int ExpandHeaderCodes(char *out, int size, const char *text, int page) {
  if (size <= 0) return 0;
  int at = 0;
  out[0] = 0;
  char buf[PRINT_PATH_SIZE + 8];
  const char *p = text;
  while (*p && at <= PRINT_CODE_LIMIT) {
    bool fits;
    if (IsSjisLead((uint8_t)p[0]) && p[1]) {
      fits = putChars(out, size, &at, p, 2);
      p += 2;
    } else if (p[0] == '%' && p[1]) {
      if (p[1] != '%' && expandCode(p[1], page, buf, (int)sizeof buf)) {
        fits = putChars(out, size, &at, buf, (int)std::strlen(buf));
      } else {
        // "%%" gives "%"; a letter outside the table stands for itself.
        int m = IsSjisLead((uint8_t)p[1]) && p[2] ? 2 : 1;
        fits = putChars(out, size, &at, p + 1, m);
        p += m - 1;
      }
      p += 2;
    } else {
      fits = putChars(out, size, &at, p, 1);
      p++;
    }
    if (!fits) break;
  }
  return at;
}

void CodeHintText(int index, char *out, int size) {
  if (size <= 0) return;
  out[0] = 0;
  if (index < 0 || index >= PRINT_CODE_COUNT) return;
  char text[3] = {'%', HeaderFooterCodes[index].code, 0};
  char expanded[PRINT_CODE_OUT_SIZE];
  ExpandHeaderCodes(expanded, (int)sizeof expanded, text, 1);
  std::snprintf(out, (size_t)size, "%s : %s", text, expanded);
  SjisTruncate(out, size - 1);
}

// ---- the page loop --------------------------------------------------------------------------

namespace {

enum { MODE_NO_JUSTIFY = 0x8000 };  // BVMODE: variable-pitch rows stay as measured

// The loop's working state for one run.
struct Run {
  Document *doc;
  Document work;                 // the document with the print settings
  const PrintCanvas *c;
  int mode;
  int previewScale;              // target width, 0: printer pixels
  uint8_t *line;                 // the current line's text (a copy)
  uint8_t *copy;                 // ColorPrintLine's copy
  CellAttribute *cells;          // its classes
  int lineLength;
  int at;                        // bytes of the current line already printed
  int32_t lineNo, endLine, endOffset;
  int32_t firstLineOfRange, linesInRange;  // linesInRange 0: the end is not known
  bool hasFormFeed;
  bool shading;
  bool done;
  int lastPercent;
};

Run *activeRun;  // for the fold measurer while a variable-pitch run lasts

int scaled(const Run *r, int v) {
  if (!r->previewScale || r->previewScale == PrintJob.pxWide) return v;
  return (int)((int64_t)v * r->previewScale / PrintJob.pxWide);
}

int measureForFold(Document *, const uint8_t *text, int length) {
  const PrintCanvas *c = activeRun ? activeRun->c : nullptr;
  if (!c || !c->measure) return length * FONT_FAILED_WIDTH;
  return c->measure(c->context, (const char *)text, length);
}

// Reads line n of the document into the run (false past the end).
bool loadLine(Run *r, int32_t n) {
  LineIterator it;
  LineRecord *rec = LineIterBegin(r->doc, n, &it);
  if (!rec || n > r->endLine) return false;
  int len = RecLength(rec);
  if (n == r->endLine && r->endOffset >= 0 && r->endOffset < len) len = r->endOffset;
  std::memcpy(r->line, RecText(rec), (size_t)len);
  r->line[len] = 0;
  r->lineLength = len;
  r->lineNo = n;
  r->at = 0;
  r->hasFormFeed = std::memchr(r->line, 0x0C, (size_t)len) != nullptr;
  if (r->shading) {
    int cells = len < PRINT_LINE_CELLS - 1 ? len : PRINT_LINE_CELLS - 1;
    ColorPrintLine(r->doc, r->line, r->cells, cells, r->copy);
  }
  // A last line without text or line end is the end of the file, not a row.
  if (len == 0 && RecEndKind(rec) == LINE_END_NONE && n > r->firstLineOfRange) {
    LineIterator next;
    if (!LineIterBegin(r->doc, n + 1, &next)) return false;
  }
  return true;
}

int shadePattern(int cls) {
  const PrintFormat *f = &PrintJob.format;
  if (cls == CELL_COMMENT) return f->shade[6];
  if (cls == CELL_STRING) return f->shade[7];
  if (cls >= CELL_KEYWORD && cls < CELL_KEYWORD + 6) return f->shade[cls - CELL_KEYWORD];
  return 0;
}

// Spreads a variable-pitch row of n bytes (advances w, 0 for trail bytes)
// over the column: a row wider than half the column loses a trailing
// blank, then gets pixels in front of its blanks (five passes) and of every
// character (one pass) until it fills the column.  A row of one character
// stays.  Returns the bytes left to print.
int justifyRow(const char *t, int n, int *w, int column) {
  bool starts[PRINT_ROW_MAX + 8];
  int chars = 0, width = 0, last = -1;
  for (int i = 0; i < n;) {
    int m = IsSjisLead((uint8_t)t[i]) && i + 1 < n ? 2 : 1;
    starts[i] = true;
    if (m == 2) starts[i + 1] = false;
    width += w[i] + (m == 2 ? w[i + 1] : 0);
    chars++;
    last = i;
    i += m;
  }
  if (chars < 2 || width * 2 <= column) return n;
  if (t[last] == ' ') {
    width -= w[last];
    n = last;
  }
  // Each pass puts a pixel in front of a character: the advance of the
  // character before it grows (its first byte carries the advance).
  int prev[PRINT_ROW_MAX + 8];
  for (int i = 0, p = 0; i < n; i++)
    if (starts[i]) {
      prev[i] = p;
      p = i;
    }
  while (width < column) {
    int before = width;
    for (int pass = 0; pass < 6 && width < column; pass++)
      for (int i = 1; i < n && width < column; i++) {
        if (!starts[i] || (pass < 5 && t[i] != ' ')) continue;
        w[prev[i]]++;
        width++;
      }
    if (width == before) break;
  }
  return n;
}

// One printed row of the current line at y: returns the bytes of the line
// left after it.  lineNumber < 0 marks a continuation row.
int printRow(Run *r, int x, int y, long lineNumber) {
  const PrintJobState *j = &PrintJob;
  const uint8_t *t = r->line + r->at;
  int left = r->lineLength - r->at;
  int n = left > 0 ? FirstRowLength(&r->work, t, left) : 0;
  if (n <= 0 && left > 0) n = left;
  if (r->mode == RENDER_COUNT) return left - n;

  char out[PRINT_ROW_MAX + 8];
  uint8_t cls[PRINT_ROW_MAX + 8];
  int o = 0;
  int numbered = j->format.lineNumbers && j->charWidth > 0;
  if (numbered) {
    if (lineNumber >= 0) std::snprintf(out, sizeof out, "%5lu ", (unsigned long)(lineNumber % 100000));
    else std::memcpy(out, "      ", 7);
    o = PRINT_LINE_NUMBER_CELLS;
    std::memset(cls, CELL_TEXT, (size_t)o);
  }
  int textStart = o;
  bool japanese = IsJapaneseMode();
  int tab = r->doc->tabWidth ? r->doc->tabWidth : 8;
  for (int i = 0; i < n && o < PRINT_ROW_MAX - 8;) {
    uint8_t b = t[i];
    int src = r->at + i;
    uint8_t k = r->shading && src < PRINT_LINE_CELLS - 1 ? (uint8_t)(r->cells[src] & CELL_CLASS) : (uint8_t)CELL_TEXT;
    if (japanese && b == 0xFF && i + 1 < n) {
      std::snprintf(out + o, 3, "%02X", t[i + 1]);
      cls[o] = cls[o + 1] = k;
      o += 2;
      i += 2;
    } else if (IsSjisLead(b) && i + 1 < n) {
      out[o] = (char)b;
      out[o + 1] = (char)t[i + 1];
      cls[o] = cls[o + 1] = k;
      o += 2;
      i += 2;
    } else if (b == '\t') {
      int col = o - textStart;
      int to = (col / tab + 1) * tab;
      while (col < to && o < PRINT_ROW_MAX - 8) {
        out[o] = ' ';
        cls[o++] = k;
        col++;
      }
      i++;
    } else if (b == 0x0C) {
      i++;  // a form feed prints nothing
    } else {
      out[o] = b < 0x20 || b == 0x7F ? '.' : (char)b;
      cls[o++] = k;
      i++;
    }
  }
  out[o] = 0;
  int cellsTotal = o;
  // A row that is comment from its first character to its end is shaded to
  // the right edge; leading blanks of a comment are plain with AmiNotTop.
  if (r->shading && j->charWidth > 0) {
    if (j->format.shadeNotTop) {
      for (int i = textStart; i < o && out[i] == ' ' && cls[i] == CELL_COMMENT; i++) cls[i] = CELL_TEXT;
    }
    // Leading blanks do not count: an indented comment line is all comment.
    int first = textStart;
    while (first < o && out[first] == ' ') first++;
    if (j->format.shadeCommentRight && first < o) {
      bool all = true;
      for (int i = first; i < o; i++) all = all && cls[i] == CELL_COMMENT;
      if (all) cellsTotal = j->chars > o ? j->chars : o;
    }
  }

  int colWidth = scaled(r, j->columnWidth);
  int advances[PRINT_ROW_MAX + 8];
  int pos[PRINT_ROW_MAX + 9];
  if (j->charWidth > 0) {
    for (int i = 0; i <= cellsTotal; i++) pos[i] = (int)((int64_t)i * colWidth / j->chars);
  } else {
    // Variable pitch: measured advances at the printer, justified when more
    // of the line follows, then scaled to the target.
    int measured[PRINT_ROW_MAX + 8];
    for (int i = 0; i < o;) {
      int m = IsSjisLead((uint8_t)out[i]) && i + 1 < o ? 2 : 1;
      measured[i] = r->c->measure ? r->c->measure(r->c->context, out + i, m) : m * FONT_FAILED_WIDTH;
      if (m == 2) measured[i + 1] = 0;
      i += m;
    }
    if (left - n > 0 && !(ModeBits & MODE_NO_JUSTIFY)) o = justifyRow(out, o, measured, j->columnWidth);
    pos[0] = 0;
    int sum = 0;
    for (int i = 0; i < o; i++) {
      sum += measured[i];
      pos[i + 1] = (int)((int64_t)sum * colWidth / (j->columnWidth ? j->columnWidth : 1));
    }
    cellsTotal = o;
  }
  for (int i = 0; i < o; i++) advances[i] = pos[i + 1] - pos[i];
  int rowHeight = maxOf(1, scaled(r, j->charHeight));
  if (r->shading && j->charWidth > 0 && r->c->shade) {
    for (int i = 0; i < cellsTotal;) {
      int k = i < o ? (int)cls[i] : (int)CELL_COMMENT;
      int e = i + 1;
      while (e < cellsTotal && (e < o ? (int)cls[e] : (int)CELL_COMMENT) == k) e++;
      int pattern = shadePattern(k);
      if (pattern > 0) r->c->shade(r->c->context, pattern, x + pos[i], y, pos[e] - pos[i], rowHeight);
      i = e;
    }
  }
  if (o && r->c->text) r->c->text(r->c->context, x, y, out, o, advances);
  return left - n;
}

void progress(Run *r, int sheet) {
  if (!r->c->progress) return;
  int percent = -1;
  if (r->linesInRange > 0) {
    percent = (int)((int64_t)(r->lineNo - r->firstLineOfRange) * 100 / r->linesInRange);
    if (percent == r->lastPercent) percent = -1;
    else r->lastPercent = percent;
  }
  r->c->progress(r->c->context, sheet, percent);
}

bool aborted(const Run *r) {
  if (PrintJob.aborted) return true;
  if (r->c->aborted && r->c->aborted(r->c->context)) {
    PrintJob.aborted = 1;
    return true;
  }
  return false;
}

// Headers and footers of one sheet over the last column that got text.
void drawHeadersFooters(Run *r, int page, int columnX, int headerY, int footerY) {
  const PrintJobState *j = &PrintJob;
  const PrintFormat *f = &j->format;
  if (!r->c->text) return;
  PrintCodes.firstLine = j->firstLine + 1;
  PrintCodes.lastLine = j->lastLine + 1;
  for (int i = 0; i < PRINT_HEADERS + 1; i++) {
    int where = i < PRINT_HEADERS ? f->headerPos[i] : f->pagePos;
    if (where == PRINT_POS_NONE) continue;
    char text[PRINT_CODE_OUT_SIZE];
    if (i < PRINT_HEADERS) ExpandHeaderCodes(text, (int)sizeof text, f->header[i], page);
    else std::snprintf(text, sizeof text, "%u", (unsigned)page);
    if (j->chars > 0 && j->chars < (int)sizeof text) SjisTruncate(text, j->chars);
    int n = (int)std::strlen(text);
    if (!n) continue;
    int width = j->charWidth > 0 ? n * j->charWidth
                                 : (r->c->measure ? r->c->measure(r->c->context, text, n) : n);
    width = scaled(r, width);
    int col = scaled(r, j->columnWidth);
    int x = where == PRINT_POS_LEFT ? 0 : where == PRINT_POS_CENTRE ? (col - width) / 2 : col - width;
    if (x < 0) x = 0;
    int advances[PRINT_CODE_OUT_SIZE];
    for (int k = 0; k < n; k++) {
      int m = IsSjisLead((uint8_t)text[k]) && k + 1 < n ? 2 : 1;
      int w = j->charWidth > 0 ? m * j->charWidth
                               : (r->c->measure ? r->c->measure(r->c->context, text + k, m) : m);
      advances[k] = scaled(r, w);
      if (m == 2) advances[++k] = 0;
    }
    r->c->text(r->c->context, columnX + x, i < 2 ? headerY : footerY, text, n, advances);
  }
}

// Frame and ruled lines of one column whose last printed row is lastRow.
void drawRules(Run *r, int x, int textTop, int lastRow) {
  const PrintJobState *j = &PrintJob;
  int w = scaled(r, j->columnWidth), h = scaled(r, j->textHeight);
  if ((j->format.frame || r->mode == RENDER_PREVIEW) && r->c->frame) r->c->frame(r->c->context, x, textTop, w, h);
  int every = j->format.ruledLines;
  if (every <= 0 || !r->c->line) return;
  int rowHeight = scaled(r, j->charHeight);
  for (int m = every - 1; m < j->rows - 1 && m <= lastRow; m += every) {
    int ym = textTop + (int)((int64_t)h * m / j->rows);
    int yn = textTop + (int)((int64_t)h * (m + 1) / j->rows);
    int y = (ym + rowHeight + yn) / 2;
    r->c->line(r->c->context, x, y, x + w, y);
  }
}

// The range of lines to print: false when there is nothing.
bool takeRange(Run *r) {
  Document *doc = r->doc;
  r->endOffset = -1;
  if (PrintJob.format.selectedOnly) {
    int32_t sl, si, el, ei;
    int dir;
    if (!doc->selectionState || !GetSelectionRange(doc, &sl, &si, &el, &ei, &dir)) return false;
    // A selection that ends at the start of a later line ends with the line before.
    if (ei == 0 && el > sl) {
      el--;
      ei = -1;
    }
    r->firstLineOfRange = sl;
    r->endLine = el;
    r->endOffset = ei;
    r->linesInRange = el - sl + 1;
    if (!loadLine(r, sl)) return false;
    r->at = si < r->lineLength ? si : r->lineLength;
    return true;
  }
  if (r->mode != RENDER_PREVIEW && !doc->fullyRead) EnsureLinesLoaded(doc, LOAD_ALL);
  r->firstLineOfRange = 0;
  r->endLine = DocLineCount(doc) - 1;
  r->linesInRange = r->mode == RENDER_PREVIEW || !doc->fullyRead ? 0 : r->endLine + 1;
  return r->endLine >= 0 && loadLine(r, 0);
}

// The working copy's print settings (folding as the format says).
void takeSettings(Run *r) {
  const PrintJobState *j = &PrintJob;
  const PrintFormat *f = &j->format;
  Document *w = &r->work;
  *w = *r->doc;
  w->wordWrap = (uint8_t)(f->wordWrap != 0);
  w->topKinsoku = (uint8_t)(f->topKinsokuOn != 0);
  w->cntTopKinsoku = (uint8_t)f->topKinsokuCount;
  w->bottomKinsoku = (uint8_t)(f->bottomKinsokuOn != 0);
  w->cntBottomKinsoku = (uint8_t)f->bottomKinsokuCount;
  w->returnKinsoku = 1;
  if (j->charWidth > 0) {
    w->fixedCells = 1;
    int width = j->chars - (f->lineNumbers ? PRINT_LINE_NUMBER_CELLS : 0);
    w->foldWidth = (uint16_t)(width > 1 ? width : 1);
  } else {
    w->fixedCells = 0;
    w->cellWidth = 1;
    w->foldWidth = (uint16_t)minOf(j->columnWidth > 1 ? j->columnWidth : 1, 0xFFFF);
  }
}

}  // namespace

int PrintRowLength(Document *doc, const uint8_t *text, int length) {
  Run r{};
  r.doc = doc;
  takeSettings(&r);
  return FirstRowLength(&r.work, text, length);
}

int RenderPages(Document *doc, const PrintCanvas *canvas, int mode) {
  PrintJobState *j = &PrintJob;
  if (!doc || j->rows <= 0 || j->chars <= 0 || j->charHeight <= 0 || j->pxWide <= 0) return -1;
  j->aborted = 0;
  Run *r = new Run();
  r->doc = doc;
  r->c = canvas;
  r->mode = mode;
  r->previewScale = mode == RENDER_PREVIEW ? canvas->previewWidth : 0;
  r->shading = j->format.shading && j->charWidth > 0 && mode != RENDER_COUNT;
  r->line = (uint8_t *)std::malloc(0x10000 + 2);
  r->copy = (uint8_t *)std::malloc(PRINT_LINE_CELLS + 1);
  r->cells = (CellAttribute *)std::malloc(PRINT_LINE_CELLS + 1);
  r->lastPercent = -1;
  if (!r->line || !r->copy || !r->cells) {
    std::free(r->line);
    std::free(r->copy);
    std::free(r->cells);
    delete r;
    return -1;
  }
  if (r->shading) ColorPrintLine(doc, nullptr, nullptr, 0, nullptr);
  takeSettings(r);
  SetKinsokuChars(j->format.topKinsoku, j->format.bottomKinsoku);
  FoldWidthFn savedMeasure = FoldTextWidth;
  if (j->charWidth <= 0) {
    activeRun = r;
    FoldTextWidth = measureForFold;
  }
  if (mode != RENDER_COUNT) PrintCodes.pageCount = j->pageCount;

  int rowHeight = maxOf(1, scaled(r, j->charHeight));
  int headerY = scaled(r, j->top);
  int footerY = scaled(r, j->pxHigh - j->bottom - j->charHeight);
  int textTop = scaled(r, j->top + (j->hasHeader ? j->charHeight + j->headerGap : 0));
  int textHeight = scaled(r, j->textHeight);
  (void)rowHeight;

  int result = 1;
  int page = j->format.startPage > 0 ? j->format.startPage : 1;
  int sheets = 0;
  bool more = takeRange(r);
  if (!more && mode == RENDER_COUNT) result = 0;
  while (more && !aborted(r)) {
    if (mode == RENDER_PRINT && canvas->startPage) {
      int rc = canvas->startPage(canvas->context);
      if (rc <= 0) {
        result = -1;
        break;
      }
    }
    sheets++;
    j->firstLine = r->lineNo;
    int lastColumnX = scaled(r, j->left);
    int lastRows[5] = {-1, -1, -1, -1, -1};
    bool pageBreak = false;
    for (int col = 0; col < j->columns && more && !pageBreak && !aborted(r); col++) {
      int x = scaled(r, j->left + (j->columnWidth + j->columnGap) * col);
      lastColumnX = x;
      if (mode != RENDER_COUNT) progress(r, sheets);
      for (int row = 0; row < j->rows && more; row++) {
        if (row % 5 == 0 && mode != RENDER_COUNT && row) progress(r, sheets);
        int y = textTop + (int)((int64_t)textHeight * row / j->rows);
        long number = r->at == 0 ? (long)r->lineNo + 1 : -1;
        int left = printRow(r, x, y, number);
        lastRows[col] = row;
        j->lastLine = r->lineNo;
        r->at = r->lineLength - left;
        if (left <= 0) {
          bool feed = r->hasFormFeed;
          more = r->lineNo < r->endLine && loadLine(r, r->lineNo + 1);
          if (feed) {
            pageBreak = true;
            break;
          }
        }
        if (aborted(r)) break;
      }
    }
    if (mode != RENDER_COUNT) {
      drawHeadersFooters(r, page, lastColumnX, headerY, footerY);
      for (int col = 0; col < j->columns; col++) {
        if (lastRows[col] < 0 && mode != RENDER_PREVIEW) continue;
        int x = scaled(r, j->left + (j->columnWidth + j->columnGap) * col);
        drawRules(r, x, textTop, lastRows[col] < 0 ? j->rows : lastRows[col]);
      }
    }
    page++;
    if (mode == RENDER_PRINT && canvas->endPage) {
      int rc = canvas->endPage(canvas->context);
      if (rc <= 0) {
        result = -1;
        break;
      }
      result = rc;
    }
    if (mode == RENDER_PREVIEW) break;
  }
  if (mode == RENDER_COUNT) result = aborted(r) ? 0 : sheets;

  FoldTextWidth = savedMeasure;
  activeRun = nullptr;
  SetKinsokuChars(nullptr, nullptr);
  std::free(r->line);
  std::free(r->copy);
  std::free(r->cells);
  delete r;
  return result;
}
