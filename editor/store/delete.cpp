// delete -- the commands that delete text around the cursor without a
// selection (DeleteChar and DeleteBack hand a finished selection to
// BlockDelete), and the line-delete buffer's commands.
//
// Owns: the delete rhythm counter (the skip-update flag on the second of
// every three deletions, as typing does with its own counter).
// Every change goes through ReplaceInLine, JoinLineWithNext, DeleteLineAt and
// InsertLineAt, so undo records it; each command is one undo step and leaves
// the edit counter at its value before plus 1.  With RuleProtect on in a
// fixed-pitch document, character and word deletions never pull a ruled-line
// character to the left (DeleteProtected); the row and line commands delete
// plainly.  A word command never joins lines.
#include "editor/store/delete.h"

#include <cstring>

#include "editor/store/change.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/openfile.h"
#include "editor/store/rows.h"
#include "editor/store/sub.h"
#include "lib/modid.h"

MODULE_ID("delete", 1);

static int deleteRhythm;  // calls of the deleting cores, 0..2

enum {
  GOTO_AFTER_DELETE = 0x800B,
  FIXED_ROW_MAX = 254,  // a fixed-pitch row is never longer (Width <= 254)
};

// ---- small helpers -------------------------------------------------------------------

static void rhythm(Document *doc) {
  if (++deleteRhythm == 2) {
    doc->noImmediateRepaint = 1;
  } else if (deleteRhythm >= 3) {
    doc->noImmediateRepaint = 0;
    deleteRhythm = 0;
  }
}

static bool readRow(Document *doc, int32_t row, RowInfo *ri) {
  return row >= 0 && row < (int32_t)doc->totalRows && GetRows(doc, row, 1, ri, nullptr) &&
         ri->text;
}

// One command, one undo step: the counter ends at its value before plus 1.
static void endCommand(Document *doc, uint16_t counter) {
  doc->undoGrouping = 0;
  if (doc->editCounter != counter) doc->editCounter = (uint16_t)(counter + 1);
}

static void gotoIndex(Document *doc, int32_t line, int32_t index) {
  StoreHook.gotoLine(doc, line, index, GOTO_AFTER_DELETE);
}

static void repaintFrom(Document *doc, int32_t row) {
  StoreHook.invalidateRows(doc, row, -1);
}

static bool plainDelete(Document *doc, int32_t row, int32_t index, int32_t length) {
  return ReplaceInLine(doc, row, index, length, nullptr, 0, LINE_FLAGS_KEEP) != 0;
}

// Character and word deletions: protected first, else plain.
static bool deleteSpan(Document *doc, int32_t row, int32_t index, int32_t length) {
  if (length <= 0) return false;
  if (DeleteProtected(doc, row, index, length)) return true;
  return plainDelete(doc, row, index, length);
}

// ---- word classes --------------------------------------------------------------------

static bool isParticle(unsigned code) {
  static const uint16_t particles[] = {
      0x8140, 0x8141, 0x8142, 0x8143, 0x8144,  // 　、。，．
      0x82F0, 0x82CD, 0x82AA, 0x82C9, 0x82D6, 0x82CC,  // をはがにへの
  };
  for (uint16_t p : particles)
    if (p == code) return true;
  return false;
}

int WordClass(Document *doc, const uint8_t *t, int n, int i) {
  uint8_t c = t[i];
  if (c == ' ' || c == '\t') return WORD_BLANK;
  if (CharSizeAt(t, n, i) == 2) {
    if (c == 0xFF) return WORD_OTHER;  // an escaped byte
    unsigned code = (unsigned)c << 8 | t[i + 1];
    if (code >= 0x849F && code <= 0x84BE) return WORD_RULE;
    return isParticle(code) ? WORD_PARTICLE : WORD_ZEN;
  }
  if (c == '+' || c == '-' || c == '|') return WORD_RULE;
  if (IsWordChar(doc, c)) return WORD_CHAR;
  if (c >= 0xA1 && c <= 0xDF) return WORD_KANA;
  return WORD_OTHER;
}

// ---- protected deletion --------------------------------------------------------------

bool DeleteProtected(Document *doc, int32_t row, int32_t index, int32_t length) {
  if (!RuleProtect || !doc->fixedCells) return false;
  RowInfo ri;
  if (!readRow(doc, row, &ri)) return false;
  const uint8_t *t = RecText(ri.record);
  int n = RecLength(ri.record);
  if (index < 0 || index > n) return false;
  int run;
  int at = FindRuledLine(t, n, index, &run);
  if (at < 0) return false;
  if (at == 0) return true;  // the ruled line itself stays
  if (length > at) length = at;
  // The span up to the run keeps its length: what stays of it moves left
  // and spaces fill in before the ruled character.
  uint8_t span[LINE_MAX_LENGTH];
  int rest = at - length;
  std::memcpy(span, t + index + length, (size_t)rest);
  std::memset(span + rest, ' ', (size_t)length);
  ReplaceInLine(doc, row, index, at, span, at, LINE_FLAGS_KEEP);
  return true;
}

// ---- one character ---------------------------------------------------------------------

bool DeleteCharAtCursor(Document *doc) {
  rhythm(doc);
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) return false;
  if (doc->cursorOffsetInRow > ri.length) return false;
  doc->wantedColumn = -1;
  if (doc->fixedCells && ri.length > FIXED_ROW_MAX) {
    TRACE("%d", (int)ri.length);
    return false;
  }
  const uint8_t *t = RecText(ri.record);
  int n = RecLength(ri.record);
  int32_t line = ri.line;
  int32_t index = OffsetToIndex(doc->cursorOffsetInRow, &ri);
  int32_t lineRow = doc->cursorRow - ri.rowInLine;
  bool nextRow = lineRow + RecRows(ri.record) < (int32_t)doc->totalRows;
  uint32_t rowsBefore = doc->totalRows;
  unsigned flagsBefore = RecFlags(ri.record);
  bool done = false;
  if (index < n) {
    // Inside the line (also at the end of a row the line continues past).
    done = deleteSpan(doc, doc->cursorRow, index, CharSizeAt(t, n, index));
  } else if (!nextRow) {
    return false;  // the document's end
  } else if (n > 0) {
    done = JoinLineWithNext(doc, line) != 0;
    if (done) repaintFrom(doc, lineRow);
  } else {
    done = DeleteLineAt(doc, doc->cursorRow) != 0;
    if (done) repaintFrom(doc, doc->cursorRow);
  }
  gotoIndex(doc, line, index);
  RefreshAfterEdit(doc, rowsBefore, flagsBefore);
  return done;
}

// Delete and Backspace: a finished normal or line selection is deleted
// instead.  true when the command is done (or may not edit).
static bool selectionOrNotEditable(Document *doc) {
  if (!doc) return true;
  if (doc->selectionState == SEL_STREAM || doc->selectionState == SEL_LINE) {
    BlockDelete(doc);
    return true;
  }
  return !IsEditable(doc);
}

void DeleteChar(Document *doc) {
  if (selectionOrNotEditable(doc)) return;
  uint16_t counter = doc->editCounter;
  DeleteCharAtCursor(doc);
  endCommand(doc, counter);
}

// One character to the left, wrapping from a line's start to the end of the
// line before; false at the document's start.
static bool cursorLeftChar(Document *doc) {
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) return false;
  if (doc->cursorOffsetInRow > ri.length) {  // beyond the row's end: a column left
    doc->cursorOffsetInRow--;
    doc->wantedColumn = -1;
    return true;
  }
  int32_t index = OffsetToIndex(doc->cursorOffsetInRow, &ri);
  if (index == 0) {
    if (ri.line == 0) return false;
    RowInfo prev;
    if (!readRow(doc, doc->cursorRow - 1, &prev)) return false;
    CursorToLineIndex(doc, prev.line, RecLength(prev.record));
    return true;
  }
  const uint8_t *t = RecText(ri.record);
  int n = RecLength(ri.record);
  int32_t start = 0;
  for (int32_t i = 0; i < index; i += CharSizeAt(t, n, i)) start = i;
  CursorToLineIndex(doc, ri.line, start);
  return true;
}

void DeleteBack(Document *doc) {
  if (selectionOrNotEditable(doc)) return;
  uint16_t counter = doc->editCounter;
  if (cursorLeftChar(doc)) DeleteCharAtCursor(doc);
  StoreHook.invalidateRows(doc, -1, -1);
  endCommand(doc, counter);
}

// ---- words -----------------------------------------------------------------------------

void DeleteWord(Document *doc) {
  if (!IsEditable(doc)) return;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri) || doc->cursorOffsetInRow >= ri.length) return;
  uint16_t counter = doc->editCounter;
  const uint8_t *t = RecText(ri.record);
  int n = RecLength(ri.record);
  int32_t line = ri.line;
  int32_t index = OffsetToIndex(doc->cursorOffsetInRow, &ri);
  uint32_t rowsBefore = doc->totalRows;
  unsigned flagsBefore = RecFlags(ri.record);
  int cls = WordClass(doc, t, n, index);
  int32_t j = index;
  while (j < n && WordClass(doc, t, n, j) == cls) j += CharSizeAt(t, n, j);
  if (cls == WORD_ZEN && j < n && WordClass(doc, t, n, j) == WORD_PARTICLE)
    j += CharSizeAt(t, n, j);
  deleteSpan(doc, doc->cursorRow, index, j - index);
  RefreshAfterEdit(doc, rowsBefore, flagsBefore);
  gotoIndex(doc, line, index);
  endCommand(doc, counter);
}

void DeleteWordLeft(Document *doc) {
  if (!IsEditable(doc)) return;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri) || doc->cursorOffsetInRow > ri.length) return;
  int32_t index = OffsetToIndex(doc->cursorOffsetInRow, &ri);
  if (index == 0) return;
  uint16_t counter = doc->editCounter;
  const uint8_t *t = RecText(ri.record);
  int n = RecLength(ri.record);
  int32_t line = ri.line;
  uint32_t rowsBefore = doc->totalRows;
  unsigned flagsBefore = RecFlags(ri.record);
  // The start of the last class run that begins before the cursor.
  int32_t start = 0;
  int previous = -1;
  for (int32_t i = 0; i < index; i += CharSizeAt(t, n, i)) {
    int cls = WordClass(doc, t, n, i);
    if (cls != previous) start = i;
    previous = cls;
  }
  deleteSpan(doc, doc->cursorRow, start, index - start);
  RefreshAfterEdit(doc, rowsBefore, flagsBefore);
  gotoIndex(doc, line, start);
  endCommand(doc, counter);
}

// ---- row and line ends -------------------------------------------------------------------

// Deletes bytes [from, to) of the cursor line and puts the cursor at `from`.
static void deleteRange(Document *doc, const RowInfo *ri, int32_t from, int32_t to) {
  uint16_t counter = doc->editCounter;
  uint32_t rowsBefore = doc->totalRows;
  unsigned flagsBefore = RecFlags(ri->record);
  int32_t line = ri->line;
  if (to > from) plainDelete(doc, doc->cursorRow, from, to - from);
  gotoIndex(doc, line, from);
  RefreshAfterEdit(doc, rowsBefore, flagsBefore);
  endCommand(doc, counter);
}

void DeleteEndLine(Document *doc) {
  if (!IsEditable(doc)) return;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri) || doc->cursorOffsetInRow >= ri.length) return;
  deleteRange(doc, &ri, OffsetToIndex(doc->cursorOffsetInRow, &ri), OffsetToIndex(ri.length, &ri));
}

void DeleteEndLineCr(Document *doc) {
  if (!IsEditable(doc)) return;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri) || doc->cursorOffsetInRow > ri.length) return;
  int32_t index = OffsetToIndex(doc->cursorOffsetInRow, &ri);
  int32_t n = RecLength(ri.record);
  if (index >= n) return;
  deleteRange(doc, &ri, index, n);
}

void DeleteStartLine(Document *doc) {
  if (!IsEditable(doc)) return;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) return;
  if (doc->cursorOffsetInRow > ri.length) doc->cursorOffsetInRow = ri.length;
  deleteRange(doc, &ri, OffsetToIndex(0, &ri), OffsetToIndex(doc->cursorOffsetInRow, &ri));
}

// ---- whole rows and the line-delete buffer ------------------------------------------------

void DeleteLine(Document *doc) {
  if (!IsEditable(doc)) return;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) return;
  uint16_t counter = doc->editCounter;
  int32_t line = ri.line;
  int32_t rowStart = OffsetToIndex(0, &ri);
  bool lastRow = doc->cursorRow + 1 >= (int32_t)doc->totalRows;
  // The row's text is copied out of the pool before the buffer takes it.
  uint8_t text[LINE_MAX_LENGTH];
  int32_t length = ri.length;
  std::memcpy(text, ri.text, (size_t)length);
  if (lastRow || RecRows(ri.record) == 1 || length > 0) {
    if (lastRow && length == 0) return;
    if (!PushDeletedLine(text, length, ri.endKind)) return;
    if (RecRows(ri.record) == 1 && !lastRow) DeleteLineAt(doc, doc->cursorRow);
    else plainDelete(doc, doc->cursorRow, rowStart, length);
  } else {
    doc->cursorOffsetInRow = 0;
    DeleteCharAtCursor(doc);
  }
  rhythm(doc);
  gotoIndex(doc, line, rowStart);
  repaintFrom(doc, doc->cursorRow);
  endCommand(doc, counter);
}

static void popLine(Document *doc, bool keep) {
  if (!IsEditable(doc)) return;
  RowInfo ri;
  if (!readRow(doc, doc->cursorRow, &ri)) return;
  if (ri.rowInLine != 0) {
    Beep();
    return;
  }
  RowInfo top;
  if (!PeekDeletedLine(&top) || !top.text) return;
  uint16_t counter = doc->editCounter;
  uint8_t text[LINE_MAX_LENGTH];
  int32_t length = RecLength(top.record);
  std::memcpy(text, RecText(top.record), (size_t)length);
  if (InsertLineAt(doc, doc->cursorRow, text, length, RecEndKind(top.record)) && !keep)
    PopDeletedLine();
  rhythm(doc);
  repaintFrom(doc, doc->cursorRow);
  endCommand(doc, counter);
}

void DeleteLinePop(Document *doc) { popLine(doc, false); }
void DeleteLinePopPush(Document *doc) { popLine(doc, true); }

void Delete1LineEdit(Document *doc) {
  OpenDocWindow("行削除バッファ", 4, 0);
  if (doc) doc->noImmediateRepaint = 1;
}

const StoreCommand DeleteCommands[] = {
    {"DeleteChar", DeleteChar},           {"DeleteBack", DeleteBack},
    {"DeleteWord", DeleteWord},           {"DeleteWordLeft", DeleteWordLeft},
    {"DeleteEndLine", DeleteEndLine},     {"DeleteEndLineCr", DeleteEndLineCr},
    {"DeleteStartLine", DeleteStartLine}, {"DeleteLine", DeleteLine},
    {"DeleteLinePop", DeleteLinePop},     {"DeleteLinePopPush", DeleteLinePopPush},
    {"Delete1LineEdit", Delete1LineEdit}, {nullptr, nullptr},
};
