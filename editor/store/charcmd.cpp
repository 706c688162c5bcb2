// charcmd -- the character commands: ruled lines, split and merge of
// double-byte characters, the case of one character, JIS code to
// Shift-JIS, date and time, the duplicated line, the control code.
//
// Owns: RuleCharTable and the choice of a ruled-line character from the four
// neighbours of the cursor cell.
// Invariants:
//  1. Every mask of RuleCharTable occurs once (the table is searched from
//     entry 0 for an exact mask).
//  2. A command that edits counts as one edit: the edit counter ends at its
//     value before plus 1, and its primitive edits form one undo step.
//  3. Nothing is changed unless the whole change can be made: a row that
//     cannot be read or a refused primitive ends the command.
#include "editor/store/charcmd.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "editor/store/change.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "editor/store/sub.h"
#include "lib/modid.h"
#include "lib/wjis.h"
#include "lib/wstr.h"

MODULE_ID("charcmd", 1);

const int32_t *RuleStyle;

const RuleChar RuleCharTable[RULE_CHARS] = {
    {0x84AA, 0x03}, {0x84AC, 0x09}, {0x84AF, 0x05}, {0x84AD, 0x0A},  // ━ ┏ ┗ ┓
    {0x84AE, 0x06}, {0x84B3, 0x07}, {0x84B1, 0x0B}, {0x84AB, 0x0C},  // ┛ ┻ ┳ ┃
    {0x84B0, 0x0D}, {0x84B2, 0x0E}, {0x84B4, 0x0F}, {0x849F, 0x30},  // ┣ ┫ ╋ ─
    {0x84A1, 0x90}, {0x84A4, 0x50}, {0x84A2, 0xA0}, {0x84A3, 0x60},  // ┌ └ ┐ ┘
    {0x84A8, 0x70}, {0x84A6, 0xB0}, {0x84A0, 0xC0}, {0x84A5, 0xD0},  // ┴ ┬ │ ├
    {0x84A7, 0xE0}, {0x84A9, 0xF0}, {0x84B5, 0x1C}, {0x84B6, 0x83},  // ┤ ┼ ┠ ┯
    {0x84B7, 0x2C}, {0x84B8, 0x43}, {0x84B9, 0xC3}, {0x84BA, 0xC1},  // ┨ ┷ ┿ ┝
    {0x84BB, 0x38}, {0x84BC, 0xC2}, {0x84BD, 0x34}, {0x84BE, 0x3C},  // ┰ ┥ ┸ ╂
};

static const char AsciiRule[] = " ---|+++|+++|+++";
static_assert(sizeof AsciiRule == 17, "one character for each 4-bit mask");

enum {
  FULL_SPACE = 0x8140,
  CELL_NONE = -1,
};

static int ruleStyle() {
  int s = RuleStyle ? (int)*RuleStyle : 0;
  return s >= RULE_HEAVY && s <= RULE_ASCII ? s : RULE_HEAVY;
}

static bool readRow(Document *doc, int32_t row, RowInfo *ri) {
  return row >= 0 && row < (int32_t)doc->totalRows && GetRows(doc, row, 1, ri, nullptr) && ri->text;
}

// The mask of a box character, or -1.
static int ruleMask(int code) {
  for (const RuleChar &r : RuleCharTable)
    if (r.code == code) return r.mask;
  return -1;
}

static int ruleCodeOf(int mask) {
  for (const RuleChar &r : RuleCharTable)
    if (r.mask == mask) return r.code;
  return -1;
}

// The character of a row whose cell starts exactly at column x inside the
// row: a byte, lead << 8 | trail, or CELL_NONE.
static int cellAt(Document *doc, int32_t row, int32_t x) {
  RowInfo ri;
  if (x < 0 || !readRow(doc, row, &ri)) return CELL_NONE;
  for (int off = 0; off < ri.length;) {
    int32_t col = ColumnOfOffset(doc, &ri, off);
    int w = CharSizeAt(ri.text, ri.length, off);
    if (col == x) {
      if (w == 2 && ri.text[off] != 0xFF) return ri.text[off] << 8 | ri.text[off + 1];
      return w == 1 ? (int)ri.text[off] : (int)CELL_NONE;
    }
    if (col > x) break;
    off += w;
  }
  return CELL_NONE;
}

int ChooseRuleChar(Document *doc, int direction, char *out) {
  int style = ruleStyle();
  int w = style == RULE_ASCII ? 1 : 2;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) {
    out[0] = out[1] = ' ';
    return 2;
  }
  int32_t x = ColumnOfOffset(doc, &ri, doc->cursorOffsetInRow);
  // The neighbours: above, right, left, below; with the bit each gains the
  // cursor cell and the bit by which it points back at the cursor.
  struct Near {
    int dir, cell, gains, back;
  } nb[4] = {
      {RULE_UP, cellAt(doc, doc->cursorRow - 1, x), RULE_UP, RULE_DOWN},
      {RULE_RIGHT, cellAt(doc, doc->cursorRow, x + w), RULE_RIGHT, RULE_LEFT},
      {RULE_LEFT, cellAt(doc, doc->cursorRow, x - w), RULE_LEFT, RULE_RIGHT},
      {RULE_DOWN, cellAt(doc, doc->cursorRow + 1, x), RULE_DOWN, RULE_UP},
  };
  if (style == RULE_ASCII) {
    int a = 0;
    for (const Near &n : nb) {
      bool vertical = n.dir == RULE_UP || n.dir == RULE_DOWN;
      if (n.cell == '+' || n.cell == (vertical ? '|' : '-')) a |= n.gains;
    }
    out[0] = AsciiRule[(a | direction) & 0xF];
    return 1;
  }
  int own = style == RULE_HEAVY ? 0 : 4, other = 4 - own;
  int a = 0;
  for (const Near &n : nb) {
    if (n.dir == direction) continue;
    int m = n.cell > 0xFF ? ruleMask(n.cell) : -1;
    if (m < 0) continue;
    if ((m >> own) & n.back) a |= n.gains << own;
    else if ((m >> other) & n.back) a |= n.gains << other;
  }
  a |= direction << own;
  int code = ruleCodeOf(a);
  if (code < 0) code = ruleCodeOf(((a & 0xF) | (a >> 4)) << own);
  if (code < 0) {
    bool horizontal = direction == RULE_RIGHT || direction == RULE_LEFT;
    bool vertical = direction == RULE_UP || direction == RULE_DOWN;
    code = horizontal ? (style == RULE_HEAVY ? 0x84AA : 0x849F)
           : vertical ? (style == RULE_HEAVY ? 0x84AB : 0x84A0)
                      : FULL_SPACE;
  }
  out[0] = (char)(code >> 8);
  out[1] = (char)code;
  return 2;
}

void PutRuleChar(Document *doc, const char *text, int length) {
  int saved = RuleProtect;
  RuleProtect = 0;
  PutTextOverwrite(doc, text, length, 1);
  RuleProtect = saved;
}

// ---- the ruled-line commands ----------------------------------------------------------

// Around one command: its edits are one undo step and one edit.
struct EditScope {
  Document *doc;
  uint16_t counter;
  int32_t grouping;
};

static EditScope beginEdit(Document *doc) { return {doc, doc->editCounter, doc->undoGrouping}; }

// After a primitive: once something was recorded, the rest joins its step.
static void joinStep(EditScope *s) {
  if (s->doc->editCounter != s->counter) s->doc->undoGrouping = 1;
}

static void endEdit(EditScope *s) {
  Document *doc = s->doc;
  doc->undoGrouping = s->grouping;
  if (doc->editCounter != s->counter) doc->editCounter = (uint16_t)(s->counter + 1);
}

// Draws the chosen character; the cursor ends after it.  0 when the row
// cannot be read.
static int drawRule(Document *doc, int direction, int *width) {
  char text[2];
  *width = ChooseRuleChar(doc, direction, text);
  PutRuleChar(doc, text, *width);
  return 1;
}

void CharRuleRight(Document *doc) {
  if (!IsEditable(doc)) return;
  EditScope s = beginEdit(doc);
  int w;
  drawRule(doc, RULE_RIGHT, &w);
  endEdit(&s);
}

// The start of the character in front of offset (a row's text).
static int charStartBefore(const RowInfo &ri, int offset) {
  int start = 0;
  for (int off = 0; off < offset;) {
    start = off;
    off += CharSizeAt(ri.text, ri.length, off);
  }
  return start;
}

void CharRuleLeft(Document *doc) {
  if (!IsEditable(doc)) return;
  EditScope s = beginEdit(doc);
  int w;
  drawRule(doc, RULE_LEFT, &w);
  joinStep(&s);
  doc->cursorOffsetInRow -= w;  // back onto the character
  doc->wantedColumn = -1;
  RowInfo ri;
  if (doc->cursorOffsetInRow > 0 && readRow(doc, doc->cursorRow, &ri)) {
    int off = doc->cursorOffsetInRow < ri.length ? doc->cursorOffsetInRow : ri.length;
    int prev = charStartBefore(ri, off);
    int size = off - prev;
    if (size == w) {
      doc->cursorOffsetInRow = prev;
    } else if (w == 2) {
      // a half-width character: one more, so the next cell is whole
      int before = prev > 0 ? charStartBefore(ri, prev) : prev;
      doc->cursorOffsetInRow = prev > 0 && prev - before == 1 ? before : prev;
    } else {
      // a double-byte character in the half-width style: blanked by two spaces
      uint32_t rows = doc->totalRows;
      unsigned flags = RecFlags(ri.record);
      if (ReplaceInLine(doc, doc->cursorRow, prev, size, (const uint8_t *)"  ", 2, LINE_FLAGS_KEEP)) {
        joinStep(&s);
        RefreshAfterEdit(doc, rows, flags);
        doc->cursorOffsetInRow = prev + 1;
      }
    }
  }
  StoreHook.makeCursorVisible(doc);
  endEdit(&s);
}

// The byte offset of column x in a row (past the end counted on in cells).
static int32_t offsetOfColumn(Document *doc, const RowInfo &ri, int32_t x) {
  for (int off = 0; off < ri.length;) {
    if (ColumnOfOffset(doc, &ri, off) >= x) return off;
    off += CharSizeAt(ri.text, ri.length, off);
  }
  int32_t end = ColumnOfOffset(doc, &ri, ri.length);
  return ri.length + (x > end ? x - end : 0);
}

static void ruleVertical(Document *doc, int direction) {
  if (!IsEditable(doc)) return;
  EditScope s = beginEdit(doc);
  int w;
  drawRule(doc, direction, &w);
  joinStep(&s);
  doc->cursorOffsetInRow -= w;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) {
    endEdit(&s);
    return;
  }
  int32_t x = ColumnOfOffset(doc, &ri, doc->cursorOffsetInRow);
  int32_t target = doc->cursorRow + (direction == RULE_UP ? -1 : 1);
  if (target >= 0 && target < (int32_t)doc->totalRows && readRow(doc, target, &ri)) {
    uint8_t savedFree = doc->freeCursor;
    doc->freeCursor = 1;
    doc->cursorRow = target;
    doc->cursorOffsetInRow = offsetOfColumn(doc, ri, x);
    doc->wantedColumn = -1;
    if (doc->cursorOffsetInRow > ri.length) {
      PutTextInsert(doc, "", 0, 1);  // the row padded with spaces up to the cursor
      joinStep(&s);
    }
    doc->freeCursor = savedFree;
  }
  doc->wantedColumn = -1;
  StoreHook.makeCursorVisible(doc);
  endEdit(&s);
}

void CharRuleUp(Document *doc) { ruleVertical(doc, RULE_UP); }
void CharRuleDown(Document *doc) { ruleVertical(doc, RULE_DOWN); }

// ---- one character ------------------------------------------------------------------

// Replaces n bytes at the cursor by text and repaints; 1 when it was done.
static int replaceAtCursor(Document *doc, const RowInfo &ri, int n, const uint8_t *text, int length) {
  uint32_t rows = doc->totalRows;
  unsigned flags = RecFlags(ri.record);
  if (!ReplaceInLine(doc, doc->cursorRow, doc->cursorOffsetInRow, n, text, length, LINE_FLAGS_KEEP))
    return 0;
  RefreshAfterEdit(doc, rows, flags);
  return 1;
}

// The cursor n bytes on, into the next row when it passes this one's end.
static void cursorOn(Document *doc, int n) {
  RowInfo ri;
  int32_t off = doc->cursorOffsetInRow + n;
  while (readRow(doc, doc->cursorRow, &ri) && off > ri.length && ri.endKind == 3 &&
         doc->cursorRow + 1 < (int32_t)doc->totalRows) {
    off -= ri.length;
    doc->cursorRow++;
  }
  doc->cursorOffsetInRow = off;
  doc->wantedColumn = -1;
  StoreHook.makeCursorVisible(doc);
}

static bool mayTrail(uint8_t c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

void CharSplit(Document *doc) {
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) return;
  int off = doc->cursorOffsetInRow;
  if (off + 2 > ri.length || !IsJapaneseMode() || !IsSjisLead(ri.text[off])) return;
  uint8_t lead = ri.text[off], trail = ri.text[off + 1];
  uint8_t text[4] = {0xFF, lead, 0, 0};
  int n = 2;
  if (IsSjisLead(trail) || trail == 0x80 || trail > 0xFC) text[n++] = 0xFF;
  text[n++] = trail;
  if (replaceAtCursor(doc, ri, 2, text, n)) cursorOn(doc, n);
}

void CharMerge(Document *doc) {
  if (!IsJapaneseMode()) return;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) return;
  int off = doc->cursorOffsetInRow, left = ri.length - off;
  const uint8_t *t = ri.text + off;
  if (left < 3 || t[0] != 0xFF || !IsSjisLead(t[1])) return;
  int n;
  uint8_t trail;
  if (t[2] == 0xFF && left >= 4) {
    n = 4;
    trail = t[3];
  } else {
    n = 3;
    trail = t[2];
  }
  if (!mayTrail(trail)) return;
  uint8_t text[2] = {t[1], trail};
  if (replaceAtCursor(doc, ri, n, text, 2)) cursorOn(doc, 2);
}

void CharChangeAlpha(Document *doc) {
  if (!IsEditable(doc)) return;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) return;
  int off = doc->cursorOffsetInRow;
  if (off >= ri.length) {
    if (doc->cursorRow + 1 >= (int32_t)doc->totalRows) return;
    doc->cursorRow++;
    doc->cursorOffsetInRow = 0;
    doc->wantedColumn = -1;
    StoreHook.makeCursorVisible(doc);
    return;
  }
  int w = CharSizeAt(ri.text, ri.length, off);
  uint8_t text[2] = {ri.text[off], w == 2 ? ri.text[off + 1] : (uint8_t)0};
  bool changed = false;
  if (w == 2 && text[0] != 0xFF) {
    int code = text[0] << 8 | text[1];
    if (code >= 0x8260 && code <= 0x8279) code += 0x21, changed = true;
    else if (code >= 0x8281 && code <= 0x829A) code -= 0x21, changed = true;
    text[0] = (uint8_t)(code >> 8);
    text[1] = (uint8_t)code;
  } else if (w == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
    text[0] ^= 0x20;
    changed = true;
  }
  if (changed && !replaceAtCursor(doc, ri, w, text, w)) return;
  cursorOn(doc, w);
}

int ChangeJisAtCursor(Document *doc) {
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) return 0;
  int off = doc->cursorOffsetInRow;
  if (off + 2 > ri.length) return 0;
  uint8_t row = ri.text[off], cell = ri.text[off + 1];
  // JIS X 0208 rows and cells are 0x21-0x7E; 0x7F is DEL, no cell.
  if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return 0;
  uint16_t code = JisToSjis(row, cell);
  uint8_t text[2] = {(uint8_t)(code >> 8), (uint8_t)code};
  int32_t line = ri.line;
  int32_t index = OffsetToIndex(off, &ri);
  if (!replaceAtCursor(doc, ri, 2, text, 2)) return 0;
  StoreHook.gotoLine(doc, line, index + 2, 0x8002);
  return 1;
}

void CharChangeJisToSjis(Document *doc) {
  if (IsEditable(doc)) ChangeJisAtCursor(doc);
}

// ---- date, time, the line, control codes ---------------------------------------------

static void putNow(Document *doc, bool date) {
  std::time_t now = std::time(nullptr);
  std::tm *t = std::localtime(&now);
  if (!t) return;
  char text[32];
  int n = date ? std::snprintf(text, sizeof text, "%2d/%02d/%02d", t->tm_year + 1900, t->tm_mon + 1,
                               t->tm_mday)
               : std::snprintf(text, sizeof text, "%2d:%02d:%02d", t->tm_hour, t->tm_min, t->tm_sec);
  PutText(doc, text, n, 1);
}

void CharDate(Document *doc) { putNow(doc, true); }
void CharTime(Document *doc) { putNow(doc, false); }

void CharLine(Document *doc) {
  if (!IsEditable(doc)) return;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) return;
  int32_t line = ri.line;
  LineIterator it;
  LineRecord *rec = LineIterBegin(doc, line, &it);
  if (!rec) return;
  uint8_t text[LINE_MAX_LENGTH];
  int n = RecLength(rec);
  int end = RecEndKind(rec);
  std::memcpy(text, RecText(rec), (size_t)n);
  if (!InsertLineAt(doc, LineToRow(doc, line), text, n, end)) return;
  StoreHook.invalidateRows(doc, -1, -1);
}

void CharControlInput(Document *doc, int code) {
  if (code == '\n') InsertNewline(doc, LINE_END_LF, 0);
  else if (code >= 0 && code < 0x20) TypeChar(doc, code);
}

const StoreCommand CharCommands[] = {
    {"CharRuleRight", CharRuleRight},     {"CharRuleLeft", CharRuleLeft},
    {"CharRuleUp", CharRuleUp},           {"CharRuleDown", CharRuleDown},
    {"CharSplit", CharSplit},             {"CharMerge", CharMerge},
    {"CharChangeAlpha", CharChangeAlpha}, {"CharChangeJisToSjis", CharChangeJisToSjis},
    {"CharDate", CharDate},               {"CharTime", CharTime},
    {"CharLine", CharLine},               {nullptr, nullptr},
};
