// letter -- the one road by which typed or inserted text enters a document
// (TypeText, PutText and its insert and overwrite forms, TypeChar), the
// newline with automatic indentation, the Tab key, and the editability tests
// every editing command makes first.
//
// Owns: the two typing-rhythm counters (one for text, one for newlines; on
// the second of every three calls the document's noImmediateRepaint is set,
// on the third cleared, so fast typing does not force a window update per
// key) and the setting RuleProtect.
// Every change goes through the primitives of change.cpp, which record undo
// and refold; so after any routine here the block tables hold (checked by
// BlockTableCheck) and one command is at most one undo step.
// Cursor placement here is plain field work (row, offset in row and line,
// wanted column -1); the view makes it visible through StoreHook.
#include "editor/store/letter.h"

#include <cstring>

#include "editor/store/change.h"
#include "editor/store/error.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/store/selection.h"
#include "editor/store/sub.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("letter", 1);

int RuleProtect = 0;

static int typeRhythm;     // calls of the insert core, 0..2
static int newlineRhythm;  // calls of InsertNewline, 0..2

static const uint8_t ZEN_SPACE_LEAD = 0x81, ZEN_SPACE_TRAIL = 0x40;

// ---- small helpers ---------------------------------------------------------------

static void rhythm(Document *doc, int *counter) {
  if (++*counter == 2) {
    doc->noImmediateRepaint = 1;
  } else if (*counter >= 3) {
    doc->noImmediateRepaint = 0;
    *counter = 0;
  }
}

static bool readRow(Document *doc, int32_t row, RowInfo *ri) {
  return row >= 0 && GetRows(doc, row, 1, ri, nullptr) && ri->text;
}

int CharSizeAt(const uint8_t *text, int n, int i) {
  if (i + 1 < n && IsJapaneseMode() && (IsSjisLead(text[i]) || text[i] == 0xFF)) return 2;
  return 1;
}

static bool isZenSpace(const uint8_t *t, int n, int i) {
  return i + 1 < n && t[i] == ZEN_SPACE_LEAD && t[i + 1] == ZEN_SPACE_TRAIL && IsJapaneseMode();
}

static int tabStop(const Document *doc) { return doc->tabWidth > 0 ? doc->tabWidth : 8; }

// Bytes of whole characters of text that fit in `room` bytes.
static int wholeChars(const uint8_t *text, int length, int room) {
  int i = 0;
  while (i < length) {
    int size = CharSizeAt(text, length, i);
    if (i + size > room) break;
    i += size;
  }
  return i;
}

bool ReplaceSelOn() { return *StoreHook.replaceSel != 0; }

static void macroText(int kind, const uint8_t *text, int length) {
  StoreHook.keyMacroText(kind, (const char *)text, length);
}

// ---- editability -------------------------------------------------------------------

bool IsEditable(Document *doc) {
  if (!doc) {
    TRACE0();
    return false;
  }
  return !doc->readOnly && doc->selectionState == 0 && doc->kind == DOC_KIND_FILE;
}

bool IsEditableForTyping(Document *doc) {
  if (!ReplaceSelOn()) return IsEditable(doc);
  if (!doc) {
    TRACE0();
    return false;
  }
  int s = doc->selectionState;
  return !doc->readOnly && doc->kind == DOC_KIND_FILE && (s == 0 || s == 1 || s == 5);
}

void DeleteSelectionForTyping(Document *doc) {
  if (!doc || (doc->selectionState != 1 && doc->selectionState != 5)) return;
  uint16_t counter = doc->editCounter;
  CutSelection(doc, 0, 1);
  if (doc->editCounter != counter) doc->undoGrouping = 1;
}

bool IsWordChar(Document *doc, int c) {
  c &= 0xFF;
  bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  if (alnum) return true;
  if (!doc) return false;
  switch (doc->language) {
    case 2:
      return c == '_' || c == '@' || c == '?' || c == '$';
    case 4:
      return c == '_' || c == '@' || c == '$' || (c >= 0xA1 && c <= 0xDF);
    case 0:
      if (!IsJapaneseMode()) return c == '_' || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
      return c == '_';
    default:
      return c == '_';
  }
}

// ---- rows, offsets, the cursor ------------------------------------------------------

void RefreshAfterEdit(Document *doc, uint32_t totalRowsBefore, unsigned lineFlagsBefore) {
  int32_t start = RowToLineStartRow(doc, doc->cursorRow);
  RowInfo ri;
  if (start < 0 || !readRow(doc, start, &ri)) return;
  int32_t last = start + RecRows(ri.record) - 1;
  // A line that already shows its change mark needs only the rows from the
  // cursor on; else its first row gets the mark too.
  int32_t first = (lineFlagsBefore & LINE_MODIFIED) ? doc->cursorRow : start;
  StoreHook.invalidateRows(doc, first, last);
  if (doc->totalRows != totalRowsBefore) StoreHook.invalidateRows(doc, doc->cursorRow, -1);
}

int32_t OffsetToIndex(int32_t offset, const RowInfo *row) {
  return (int32_t)(row->text - RecText(row->record)) + offset;
}

int32_t IndexToRowOffset(Document *doc, int32_t index, int32_t lineRow, int32_t *rowInLine) {
  int32_t start = RowToLineStartRow(doc, lineRow);
  RowInfo ri;
  *rowInLine = 0;
  if (start < 0 || !readRow(doc, start, &ri)) return -1;
  const uint8_t *t = RecText(ri.record);
  int n = RecLength(ri.record);
  int pos = 0;
  for (int k = 0;; k++) {
    int len = FirstRowLength(doc, t + pos, n - pos);
    if (len <= 0 || pos + len >= n || index < pos + len) {
      *rowInLine = k;
      int32_t off = index - pos;
      return off < 0 ? 0 : off > len ? len : off;
    }
    pos += len;
  }
}

void CursorToLineOffset(Document *doc, int32_t line, int32_t offset, unsigned) {
  CursorToLineIndex(doc, line, offset);
}

void CursorToLineIndex(Document *doc, int32_t line, int32_t index) {
  int32_t lineRow = LineToRow(doc, line);
  if (lineRow < 0 || lineRow >= (int32_t)doc->totalRows) return;
  int32_t k;
  int32_t off = IndexToRowOffset(doc, index, lineRow, &k);
  if (off < 0) return;
  doc->cursorRow = lineRow + k;
  doc->cursorOffsetInRow = off;
  doc->cursorOffsetInLine = index;
  doc->wantedColumn = -1;
  StoreHook.makeCursorVisible(doc);
}

// One row down (offset 0), when there is a row below.
static void cursorDownToRowStart(Document *doc) {
  if (doc->cursorRow + 1 < (int32_t)doc->totalRows) doc->cursorRow++;
  doc->cursorOffsetInRow = 0;
  doc->wantedColumn = -1;
  StoreHook.makeCursorVisible(doc);
}

// ---- ruled lines --------------------------------------------------------------------

static bool isDash(uint8_t c) { return c == '+' || c == '-'; }

int FindRuledLine(const uint8_t *text, int length, int start, int *runLength) {
  *runLength = 0;
  if (!RuleProtect || length <= 0 || start < 0 || std::memchr(text, '\t', (size_t)length))
    return -1;
  for (int i = start; i < length;) {
    uint8_t c = text[i];
    int size = CharSizeAt(text, length, i);
    if (size == 2) {
      unsigned code = (unsigned)c << 8 | text[i + 1];
      if (code >= 0x849F && code <= 0x84BE) {
        *runLength = 2;
        return i - start;
      }
      i += 2;
      continue;
    }
    if (c == '|') {
      *runLength = 1;
      return i - start;
    }
    if (isDash(c) && i + 1 < length) {  // a lone one in the last byte is no run
      bool begins = (c == '+' && text[i + 1] == '-') ||
                    (i + 2 < length && c == '-' && text[i + 1] == '-' && text[i + 2] == '-') ||
                    (i == start && i >= 2 && text[i - 1] == '-' && isDash(text[i - 2]));
      if (begins) {
        int j = i;
        while (j < length && isDash(text[j])) j++;
        *runLength = j - i;
        return i - start;
      }
    }
    i++;
  }
  return -1;
}

// Typing in front of a ruled line: the text takes the blanks in front of the
// run, so the ruled character keeps its column.  -1: not handled (no run);
// else the text bytes put in (0: nothing changed).
static int insertBeforeRule(Document *doc, const RowInfo *ri, int32_t index,
                            const uint8_t *text, int length) {
  if (!RuleProtect || !doc->fixedCells) return -1;
  const uint8_t *t = RecText(ri->record);
  int n = RecLength(ri->record);
  if (index > n) {
    TRACE("%d %d", (int)index, n);
    return -1;
  }
  int run;
  int at = FindRuledLine(t, n, index, &run);
  if (at < 0) return -1;
  if (at == 0) return 0;
  int rule = index + at;
  int b = rule;
  while (b > index) {
    if (t[b - 1] == ' ') {
      b--;
    } else if (b - 2 >= index && t[b - 2] == ZEN_SPACE_LEAD && t[b - 1] == ZEN_SPACE_TRAIL &&
               CharKindAt(t, b - 2) == 1) {
      b -= 2;
    } else {
      break;
    }
  }
  int k = wholeChars(text, length, rule - b);
  if (k == 0) return 0;  // the ruled line would move
  int span = rule - index;
  uint8_t *buf = (uint8_t *)GetWorkBuffer();
  if (!buf) return 0;
  std::memcpy(buf, text, (size_t)k);
  std::memcpy(buf + k, t + index, (size_t)(span - k));
  if (CharKindAt(buf, span) == 2) buf[span - 1] = ' ';  // a cut full-width blank
  int ok = ReplaceInLine(doc, doc->cursorRow, index, span, buf, span, LINE_FLAGS_KEEP);
  ReleaseWorkBuffer((char *)buf);
  return ok ? k : 0;
}

// ---- overwrite -------------------------------------------------------------------------

// End index of what `length` bytes of text replace from index in a
// fixed-pitch line: characters are walked from the line start counting
// display columns within fold rows.  *columns gets the columns replaced.
static int fixedReplaceEnd(Document *doc, const uint8_t *t, int n, int index, int length,
                           int *columns, bool *lastDouble) {
  int fold = doc->foldWidth > 0 ? doc->foldWidth : 0x7FFF;
  int tab = tabStop(doc);
  int col = 0, covered = 0, end = index;
  *lastDouble = false;
  for (int j = 0; j < n && (j < index || covered < length);) {
    int size = CharSizeAt(t, n, j);
    int w = 1;
    if (t[j] == '\t') {
      int next = (col / tab + 1) * tab;
      if (next > fold) next = fold;
      w = next > col ? next - col : 1;
    } else if (size == 2) {
      if (col + 2 > fold) col = 0;  // it starts the next fold row
      w = 2;
    }
    if (j >= index) {
      if (t[j] == '\t' && covered + w > length) break;  // a tab only when covered whole
      covered += w;
      end = j + size;
      *lastDouble = size == 2;
    }
    col += w;
    if (col >= fold) col = 0;
    j += size;
  }
  *columns = covered;
  return end;
}

static void overwrite(Document *doc, const RowInfo *ri, const uint8_t *text, int length,
                      bool record, bool move) {
  const uint8_t *t = RecText(ri->record);
  int n = RecLength(ri->record);
  int32_t index = OffsetToIndex(doc->cursorOffsetInRow, ri);
  int32_t line = ri->line;
  uint32_t rowsBefore = doc->totalRows;
  unsigned flagsBefore = RecFlags(ri->record);
  if (RuleProtect && doc->fixedCells) {
    int run;
    int at = FindRuledLine(t, n, index, &run);
    if (at == 0) return;
    if (at > 0 && at < length) length = wholeChars(text, length, at);
    if (length == 0) return;
  }
  if (record) macroText(2, text, length);
  int end, replaced;
  bool lastDouble = false;
  if (doc->fixedCells) {
    end = fixedReplaceEnd(doc, t, n, index, length, &replaced, &lastDouble);
  } else {
    end = index;
    while (end < n && end - index < length && t[end] != '\t') {
      int size = CharSizeAt(t, n, end);
      lastDouble = size == 2;
      end += size;
    }
    replaced = end - index;
  }
  if (length + 1 > WORK_BUFFER_SIZE) return;
  uint8_t *buf = (uint8_t *)GetWorkBuffer();
  if (!buf) return;
  std::memcpy(buf, text, (size_t)length);
  int total = length;
  if (lastDouble && length < replaced) buf[total++] = ' ';  // the row keeps its width
  if (ReplaceInLine(doc, doc->cursorRow, index, end - index, buf, total, LINE_FLAGS_KEEP)) {
    RefreshAfterEdit(doc, rowsBefore, flagsBefore);
    if (move) CursorToLineIndex(doc, line, index + length);
    else doc->wantedColumn = -1;
  }
  ReleaseWorkBuffer((char *)buf);
}

// ---- the insert core -----------------------------------------------------------------------

// Blanks for a cursor beyond the row's end; with FreeCursorZen pairs of
// them become full-width spaces.
static void fillBlanks(Document *doc, uint8_t *out, int n) {
  int i = 0;
  if (doc->freeCursorZen && IsJapaneseMode())
    for (; i + 1 < n; i += 2) {
      out[i] = ZEN_SPACE_LEAD;
      out[i + 1] = ZEN_SPACE_TRAIL;
    }
  for (; i < n; i++) out[i] = ' ';
}

static void putCore(Document *doc, const uint8_t *text, int length, bool record, bool move) {
  if (!IsEditable(doc) || length < 0 || (length && !text)) return;
  int32_t savedOffset = doc->cursorOffsetInRow;
  rhythm(doc, &typeRhythm);
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) return;
  int32_t offset = doc->cursorOffsetInRow;
  if (doc->overwrite && offset < ri.length && (ri.text[offset] != '\t' || doc->fixedCells)) {
    overwrite(doc, &ri, text, length, record, move);
    return;
  }
  if (record) macroText(1, text, length);
  uint32_t rowsBefore = doc->totalRows;
  unsigned flagsBefore = RecFlags(ri.record);
  int32_t line = ri.line;
  const uint8_t *put = text;
  int n = length;
  uint8_t *buf = nullptr;
  if (offset > ri.length) {
    int gap = offset - ri.length;
    if (gap + length > WORK_BUFFER_SIZE || !(buf = (uint8_t *)GetWorkBuffer())) {
      TRACE("%d %d", gap, length);
      return;
    }
    fillBlanks(doc, buf, gap);
    if (length) std::memcpy(buf + gap, text, (size_t)length);
    put = buf;
    n = gap + length;
    offset = ri.length;
  }
  int32_t index = OffsetToIndex(offset, &ri);
  int used = buf ? -1 : insertBeforeRule(doc, &ri, index, text, length);
  bool ok;
  if (used >= 0) {
    ok = used > 0;
  } else {
    ok = ReplaceInLine(doc, doc->cursorRow, index, 0, put, n, LINE_FLAGS_KEEP) != 0;
    used = n;
  }
  if (ok) {
    RefreshAfterEdit(doc, rowsBefore, flagsBefore);
    if (move) {
      CursorToLineIndex(doc, line, index + used);
    } else {
      doc->cursorOffsetInRow = savedOffset;
      doc->wantedColumn = -1;
    }
  }
  ReleaseWorkBuffer((char *)buf);
}

void TypeText(Document *doc, const char *text, int length) {
  putCore(doc, (const uint8_t *)text, length, true, true);
}

void PutText(Document *doc, const char *text, int length, int moveCursor) {
  putCore(doc, (const uint8_t *)text, length, false, moveCursor != 0);
}

static void putForced(Document *doc, const char *text, int length, int moveCursor, int mode) {
  if (!doc) return;
  uint8_t saved = doc->overwrite;
  doc->overwrite = (uint8_t)mode;
  PutText(doc, text, length, moveCursor);
  doc->overwrite = saved;
}

void PutTextInsert(Document *doc, const char *text, int length, int moveCursor) {
  putForced(doc, text, length, moveCursor, 0);
}

void PutTextOverwrite(Document *doc, const char *text, int length, int moveCursor) {
  putForced(doc, text, length, moveCursor, 1);
}

void TypeChar(Document *doc, int c) {
  char b = (char)c;
  TypeText(doc, &b, 1);
}

// ---- newline --------------------------------------------------------------------------------

// The indentation the new line takes: the line's leading blanks in front of
// the cursor, and with AutoIndent 2 a tab more after a single-byte '{'.
static int indentation(Document *doc, const uint8_t *t, int index, uint8_t *out) {
  int j = 0;
  while (j < index) {
    if (t[j] == ' ' || t[j] == '\t') j++;
    else if (doc->autoIndentZen && j + 1 < index && isZenSpace(t, index, j)) j += 2;
    else break;
  }
  int n = 0;
  if (doc->autoIndent == 2 && t[index - 1] == '{' && CharKindAt(t, index - 1) == 1)
    out[n++] = '\t';
  std::memcpy(out + n, t, (size_t)j);
  return n + j;
}

void InsertNewline(Document *doc, int lineEnd, int autoIndentAllowed) {
  if (!doc) return;
  uint16_t counter = doc->editCounter;
  if (!IsEditableForTyping(doc)) return;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) return;
  if (doc->cursorOffsetInRow > ri.length) {  // beyond the end: only down
    cursorDownToRowStart(doc);
    return;
  }
  if (ReplaceSelOn()) DeleteSelectionForTyping(doc);
  if (!readRow(doc, doc->cursorRow, &ri)) return;
  rhythm(doc, &newlineRhythm);
  int32_t index = OffsetToIndex(doc->cursorOffsetInRow, &ri);
  int32_t line = ri.line;
  int flags = lineEnd | (RecFlags(ri.record) & LINE_IN_COMMENT);
  if (index == 0) {
    if (InsertLineAt(doc, doc->cursorRow, nullptr, 0, flags)) {
      StoreHook.invalidateRows(doc, doc->cursorRow, -1);
      CursorToLineIndex(doc, line + 1, 0);
    }
  } else {
    uint8_t indent[LINE_MAX_LENGTH + 1];
    int n = 0;
    if (autoIndentAllowed && doc->autoIndent > 0)
      n = indentation(doc, RecText(ri.record), index, indent);
    if (!SplitLineAt(doc, line, index, flags)) return;
    int32_t placed = 0;
    if (n) {
      doc->undoGrouping = 1;
      if (ReplaceInLine(doc, LineToRow(doc, line + 1), 0, 0, indent, n, LINE_FLAGS_KEEP))
        placed = n;
      doc->undoGrouping = 0;
    }
    StoreHook.invalidateRows(doc, doc->cursorRow, -1);
    CursorToLineIndex(doc, line + 1, placed);
  }
  if (doc->editCounter != counter) doc->editCounter = (uint16_t)(counter + 1);
}

void CharReturn(Document *doc) {
  if (doc) InsertNewline(doc, doc->code == DOC_CODE_EUC ? LINE_END_LF : LINE_END_CRLF, 1);
}

void CharReturn2(Document *doc) {
  if (doc) InsertNewline(doc, doc->code == DOC_CODE_EUC ? LINE_END_LF : LINE_END_CRLF, 0);
}

void CharPReturn(Document *doc) { InsertNewline(doc, LINE_END_NONE, 0); }

// ---- Tab ------------------------------------------------------------------------------------

// In a table (ruled lines in the cursor line): to the next cell.
static bool tabToNextCell(Document *doc, const RowInfo *ri) {
  const uint8_t *t = RecText(ri->record);
  int n = RecLength(ri->record);
  int run;
  if (!RuleProtect || !doc->fixedCells || FindRuledLine(t, n, 0, &run) < 0) return false;
  int32_t index = OffsetToIndex(doc->cursorOffsetInRow, ri);
  if (index >= n) {
    cursorDownToRowStart(doc);
    return true;
  }
  int at = FindRuledLine(t, n, index, &run);
  int32_t j = n;
  if (at >= 0) {
    j = index + at + run;
    while (j < n && FindRuledLine(t, n, j, &run) == 0) j += run;
  }
  CursorToLineIndex(doc, ri->line, j);
  return true;
}

int32_t ColumnOfOffset(Document *doc, const RowInfo *row, int32_t offset) {
  int tab = tabStop(doc);
  int32_t col = 0;
  int32_t n = offset < row->length ? offset : row->length;
  for (int32_t i = 0; i < n; i++) col = row->text[i] == '\t' ? (col / tab + 1) * tab : col + 1;
  return col + (offset > row->length ? offset - row->length : 0);
}

void CharTab(Document *doc) {
  if (!IsEditableForTyping(doc)) return;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) return;
  if (tabToNextCell(doc, &ri)) return;
  if (ReplaceSelOn()) DeleteSelectionForTyping(doc);
  if (doc->tabToSpace == 2 && doc->fixedCells) {
    if (!readRow(doc, doc->cursorRow, &ri)) return;
    int tab = tabStop(doc);
    int n = tab - ColumnOfOffset(doc, &ri, doc->cursorOffsetInRow) % tab;
    if (n <= 0 || n > tab) n = tab;
    char spaces[32];
    std::memset(spaces, ' ', sizeof spaces);
    PutTextInsert(doc, spaces, n, 1);
  } else {
    PutTextInsert(doc, "\t", 1, 1);
  }
  doc->undoGrouping = 0;
}
