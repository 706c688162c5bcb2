// move -- cursor movement and scrolling of a document pane (see move.h).
//
// Invariants kept for the pane the Document describes:
//   (1) 0 <= topRow <= cursorRow <= totalRows - 1 after every primitive
//       (ClampCursor restores it after a pane exchange);
//   (2) the cursor never stands on the second byte of a double-byte
//       character or of an escape pair (offsets move by whole characters);
//   (3) every vertical primitive changes topRow only together with telling
//       the window (scroll or invalidate), so the pixels follow the rows.
// The fast-scroll state is one record for the editor: a held vertical key
// runs it from the first press until FastScrollKeyUp/FastScrollReset.
// GotoRow, MakeCursorVisible and the window itself belong to others; they
// are reached through the command layer's Host and MoveHook.
#include "editor/view/move.h"

#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/mode.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"
#include "editor/store/selection.h"
#include "editor/store/sub.h"
#include "editor/view/display.h"
#include "editor/view/font.h"
#include "editor/view/frame.h"
#include "lib/modid.h"
#include "lib/wstr.h"

// Moves the cursor and the view of a document pane by characters, rows, words, lines and pages,
// scrolls it sideways, and keeps the selection in step. A command handler usually applies the
// selection rule first and then calls a cursor primitive. The vertical primitives go through
// ScrollViewDown or ScrollViewUp, which carry the cursor with the view and return the rows the
// view could not take, so that the cursor walks those alone. Word commands classify the whole
// logical line into the shared work buffer before they step. MoveBindCommands hands the handlers
// to the command table, and RepaintChangedRows afterwards invalidates the rows around the old and
// new cursor.
MODULE_ID("move", 1);

HOST_RECORD_DEFINE(MoveHooks, MoveHook, MOVE_HOOK_ROWS)

// The held vertical key (times are LastInputTime ticks).
static struct {
  uint32_t holdStart;  // when the current hold began
  uint32_t lastStep;   // time of the previous step
  int direction;       // 0 none, 1 down, 2 up
  int fast;            // scrolling by HighScroll rows per step
  int stepped;         // the message being handled took a step
} Fast;

// GotoRow flags used here.
enum { GOTO_NO_JUMP = 0x8000, GOTO_IF_VISIBLE = 0x4, GOTO_LINE_MOVE = 0x800D };

// ---- window side ---------------------------------------------------------------------

static void invalidate(Document *doc) {
  MoveHook.invalidate(doc);
}
static void invalidateBand(Document *doc, int32_t first, int32_t rows) {
  MoveHook.invalidateBand(doc, first, rows);
}
static void updateWindow(Document *doc) {
  MoveHook.update(doc);
}
static void caret(Document *doc, int show) {
  MoveHook.caret(doc, show);
}
// Bands count rows from the top of the window, so topRow is subtracted; the call belongs before
// any change of topRow that is meant to repaint the old place.
static void invalidateCursorLine(Document *doc) { invalidateBand(doc, doc->cursorRow - doc->topRow, 1); }

// An empty document yields 0 instead of -1, so callers can clamp against it without getting a
// negative row.
static int32_t lastRow(const Document *doc) {
  return doc->totalRows > 0 ? (int32_t)doc->totalRows - 1 : 0;
}
static int32_t atMost(int32_t v, int32_t hi) { return v > hi ? hi : v; }
// The lower margin is capped at half the window: with 5 visible rows it is at most 2, whatever
// ScrollMargin2 says.
static int32_t margin2(const Document *doc) {
  int32_t m = ScrollMargin2, half = doc->windowRows / 2;
  return m < half ? m : half;
}
static bool selectionActive(const Document *doc) { return doc->selectionState != SEL_NONE; }
static bool freeCursorOn(const Document *doc) { return doc->freeCursor || doc->boxFreeCursor; }

// The row and the one after it (its rowInLine tells whether the row
// continues).  false when the row cannot be read.
static bool readRows(Document *doc, int32_t row, RowInfo r[2]) {
  if (row < 0 || !GetRows(doc, row, 2, r, nullptr) || !r[0].text) return false;
  return true;
}
static bool rowContinues(const RowInfo r[2]) { return r[1].text && r[1].rowInLine > 0; }

// The start of the character holding offset `off` of a row (restores (2)).
static int32_t charStart(const uint8_t *text, int32_t length, int32_t off) {
  // The walk starts at the row's beginning because a byte alone does not tell whether it is the
  // second half of a character. With two double-byte characters, offset 3 gives 2. An offset at or
  // past the length comes back unchanged.
  int32_t i = 0;
  while (i < length) {
    int size = CharSizeAt(text, length, i);
    if (i + size > off) return i;
    i += size;
  }
  return off;
}

// A width of zero falls back to 8, since the result is used as a divisor in the column arithmetic.
static int tabStop(const Document *doc) { return doc->tabWidth > 0 ? doc->tabWidth : 8; }
static int cellWidth(const Document *doc) { return doc->cellWidth > 0 ? doc->cellWidth : 1; }

// The offset of the character at a column (its first byte); beyond the row
// the offset counts on by columns with a free cursor, else the row's end.
static int32_t offsetAtColumn(Document *doc, const RowInfo *ri, int32_t column) {
  // For "a", a tab and "b" with tab width 8, column 5 falls inside the tab and gives offset 1.
  // Column 20 lies beyond the text, which ends at column 9 and offset 3: a free cursor gets 3 + 11
  // = 14, otherwise the offset stays 3.
  int tab = tabStop(doc);
  int32_t col = 0, i = 0;
  while (i < ri->length) {
    int size = CharSizeAt(ri->text, ri->length, i);
    int32_t next = ri->text[i] == '\t' ? (col / tab + 1) * tab : col + size;
    if (column < next) return i;
    col = next;
    i += size;
  }
  return freeCursorOn(doc) && column > col ? i + (column - col) : i;
}

// ---- panes -------------------------------------------------------------------------

template <typename T> static void swapField(T &a, T &b) {
  T t = a;
  a = b;
  b = t;
}

// The Document's own fields describe one pane at a time and secondView parks those of the other. A
// field missing from the list below is not exchanged and so stays as it is when the panes change
// places; state that belongs to one pane has to be added there.
void ViewSwapPane(Document *doc) {
  Document *v = doc ? doc->secondView : nullptr;
  if (!v) return;
  swapField(doc->firstWindow, doc->secondWindow);
#define X(f) swapField(doc->f, v->f);
  X(topRow) X(cursorRow) X(windowRows) X(partialWindowRows) X(windowColumns) X(caretX)
  X(caretY) X(cursorOffsetInRow) X(wantedColumn) X(cursorColumn) X(leftColumn)
  X(vScrollCache) X(hScrollCache) X(readOnly) X(iconic) X(selectionState) X(overwrite)
  X(lastEditLine) X(anchorRow) X(anchorOffset) X(anchorColumn) X(windowLeft) X(windowTop)
  X(windowWidth) X(windowHeight) X(matchShown) X(boxFreeCursor) X(boxColumn)
  X(cursorEndColumn) X(activationNumber) X(lineSelOffset) X(lineSelColumn)
  X(cursorOffsetInLine) X(paneByte) X(vPage) X(hPage) X(clientExtent) X(rulerCursorColumn)
  X(paneIsSecond)
#undef X
  for (int i = 0; i < DOC_JUMPS; i++) swapField(doc->jumpList[i], v->jumpList[i]);
  for (int i = 0; i < 2; i++) swapField(doc->cursorChar[i], v->cursorChar[i]);
  // The row count is not exchanged, so the pane coming back may hold rows beyond the present end
  // of the text.
  ClampCursor(doc);
}

// Looking up the second pane's window has a side effect: the panes are exchanged, so that the
// returned Document describes the window asked for. Pane values a caller read earlier are then
// those of the other pane.
Document *ViewDocumentOf(WindowRef window, int slot) {
  if (slot < 0 || slot >= DOC_SLOTS) {
    TRACE("%x %d", (unsigned)(uintptr_t)window, slot);
    return nullptr;
  }
  Document *doc = &DocumentTable[slot];
  // The test for a null window keeps it from matching a slot whose window field is null as well.
  if (window && doc->firstWindow == window) return doc;
  if (window && doc->secondWindow == window && doc->secondView) {
    ViewSwapPane(doc);
    return doc;
  }
  TRACE("%x %x %x %d", (unsigned)(uintptr_t)window, (unsigned)(uintptr_t)doc->firstWindow,
        (unsigned)(uintptr_t)doc->secondWindow, slot);
  return nullptr;
}

// The cursor is brought inside the text before the top row is compared with it. With 10 rows,
// cursor 15 and top 12, both end at 9. Only upper bounds are restored here; negative rows are left
// as they are.
void ClampCursor(Document *doc) {
  int32_t last = lastRow(doc);
  if (doc->cursorRow > last) {
    doc->cursorRow = last;
    invalidate(doc);
  }
  if (doc->topRow > last) {
    doc->topRow = last;
    invalidate(doc);
  }
  if (doc->topRow > doc->cursorRow) {
    doc->topRow = doc->cursorRow;
    invalidate(doc);
  }
}

// Changes topRow by the least that shows the cursor: with 20 visible rows, top 0 and cursor 25,
// the top becomes 6. The match display is dropped first, while topRow still tells where that line
// stands in the window. During a mouse capture the view stays put.
void ScrollCursorIntoView(Document *doc) {
  if (!doc) return;
  if (doc->matchShown) {
    doc->matchShown = 0;
    invalidateCursorLine(doc);
  }
  if (MoveHook.mouseCaptured()) return;
  int32_t rows = doc->windowRows > 0 ? doc->windowRows : 1;
  if (doc->cursorRow >= doc->topRow + rows) {
    doc->topRow = doc->cursorRow - rows + 1;
    invalidate(doc);
  } else if (doc->cursorRow < doc->topRow) {
    doc->topRow = doc->cursorRow;
    invalidate(doc);
  }
}

// ---- scrolling primitives ------------------------------------------------------------

// Moves the view by c rows (> 0 down) after the primitives chose c; (3).
static void moveView(Document *doc, int32_t c, int repaintAll) {
  if (c == 0) return;
  int32_t n = c > 0 ? c : -c;
  // Pixels are scrolled only while at least half of the window survives: of 20 rows, a move by 10
  // scrolls and a move by 11 repaints everything.
  if (repaintAll || doc->windowRows < 2 * n) {
    invalidate(doc);
    return;
  }
  // With a selection the cursor's last row must be repainted too.
  int32_t shortBy = c > 0 && selectionActive(doc) &&
                    doc->cursorRow == doc->topRow + doc->windowRows - 1;
  caret(doc, 0);
  MoveHook.scroll(doc, c, shortBy);
  caret(doc, 1);
}

// The cursor moves along with the view and so keeps its window row. The result is the number of
// rows the view could not take. With 100 rows, 20 visible, a margin of 3, top 80 and n 10, the
// limit is 103, so the view moves 3 rows and 7 are returned. The margin lets a few blank rows
// appear below the text.
int32_t ScrollViewDown(Document *doc, int32_t n, int repaintAll) {
  if (!doc) {
    TRACE(nullptr);
    return 0;
  }
  if (n < 1) n = 1;
  int32_t total = (int32_t)doc->totalRows, limit = total + margin2(doc);
  int32_t c = n, rest = 0;
  if (doc->topRow + doc->windowRows + n > limit) {
    c = limit - doc->topRow - doc->windowRows;
    if (c < 0) c = 0;
    rest = n - c;
  }
  // The window is brought up to date while topRow still has its old value, because the scroll
  // below shifts pixels that must already show the old rows.
  updateWindow(doc);
  int32_t top = atMost(doc->topRow + c, lastRow(doc));
  c = top - doc->topRow;
  doc->topRow = top;
  doc->cursorRow = atMost(doc->cursorRow + c, lastRow(doc));
  moveView(doc, c, repaintAll);
  return rest;
}

// The counterpart of ScrollViewDown, without a margin: the view stops at row 0. From top 3 with n
// 10 both view and cursor go up 3 rows and 7 are returned for the caller to walk.
int32_t ScrollViewUp(Document *doc, int32_t n, int repaintAll) {
  if (!doc) {
    TRACE(nullptr);
    return 0;
  }
  if (n < 0) n = 1;
  int32_t c = n < doc->topRow ? n : doc->topRow;
  updateWindow(doc);
  doc->topRow -= c;
  doc->cursorRow -= c;
  if (doc->cursorRow < 0) doc->cursorRow = 0;
  moveView(doc, -c, repaintAll);
  return n - c;
}

// Whether the cursor may step down without the view: the margin below it
// still inside the window and inside the text.
static bool roomBelow(const Document *doc) {
  // The tested row is the lowest margin row after the step. With a margin of 3 and rows 0 to 19
  // visible, a cursor on 15 tests row 19 and may step alone; on 16 it tests row 20, and the view
  // has to move.
  int32_t r = doc->cursorRow + ScrollMargin2 + 1;
  return r < doc->topRow + doc->windowRows && r < (int32_t)doc->totalRows;
}

int CursorDownRow(Document *doc) {
  if (!doc) {
    TRACE(nullptr);
    return 0;
  }
  // On the last row there is nowhere to go: neither move nor scroll.
  if (doc->cursorRow >= lastRow(doc)) return 0;
  int32_t before = doc->cursorRow;
  if (roomBelow(doc)) {
    doc->cursorRow++;
    return 1;
  }
  // The scroll has already moved the cursor when it returns 0. Only when the view stands at its
  // limit does the row come back, and the cursor takes it alone. The result tells whether the
  // cursor really moved, which stepToRow needs in order to end.
  int32_t rest = ScrollViewDown(doc, 1, 0);
  for (; rest > 0 && doc->cursorRow < lastRow(doc); rest--) doc->cursorRow++;
  return doc->cursorRow != before;
}

// With top 10 and a margin of 3, a cursor on row 14 steps alone, while on 13 the view scrolls and
// takes it along. At top 0 the scroll returns the row unused and the cursor walks into the margin.
int CursorUpRow(Document *doc) {
  if (!doc) {
    TRACE(nullptr);
    return 0;
  }
  if (doc->cursorRow <= 0) return 0;
  if (doc->topRow + ScrollMargin < doc->cursorRow) {
    doc->cursorRow--;
    return 1;
  }
  int32_t rest = ScrollViewUp(doc, 1, 0);
  doc->cursorRow -= rest;
  if (doc->cursorRow < 0) doc->cursorRow = 0;
  return 1;
}

void CursorDownRows(Document *doc, int32_t n, int repaintAll) {
  if (!doc) {
    TRACE(nullptr);
    return;
  }
  // This is noted before the scroll, which moves the cursor itself. From the last row the view may
  // still move on, but the rows left over are dropped; otherwise each of them is a full
  // CursorDownRow, which may scroll again.
  bool wasLast = doc->cursorRow >= lastRow(doc);
  int32_t rest = ScrollViewDown(doc, n, repaintAll);
  if (wasLast) return;
  for (; rest > 0; rest--) {
    caret(doc, 0);
    CursorDownRow(doc);
    caret(doc, 1);
    if (selectionActive(doc) && n > 2) invalidate(doc);
  }
}

void CursorUpRows(Document *doc, int32_t n, int repaintAll) {
  if (!doc) {
    TRACE(nullptr);
    return;
  }
  // Unlike the downward version, a cursor on the first row leaves the view alone too.
  if (doc->cursorRow <= 0) return;
  int32_t rest = ScrollViewUp(doc, n, repaintAll);
  for (; rest > 0; rest--) {
    caret(doc, 0);
    CursorUpRow(doc);
    caret(doc, 1);
    if (selectionActive(doc) && n > 2) invalidate(doc);
  }
}

// Walks the cursor to a display row by single-row steps (the view follows
// with its margins).
static void stepToRow(Document *doc, int32_t row) {
  // A target outside the text cannot hang the walk, because the step returns 0 at either end.
  while (doc->cursorRow < row)
    if (!CursorDownRow(doc)) break;
  while (doc->cursorRow > row)
    if (!CursorUpRow(doc)) break;
}

// ---- characters ----------------------------------------------------------------------

int CursorRightChar(Document *doc) {
  if (!doc) {
    TRACE(nullptr);
    return 0;
  }
  RowInfo r[2];
  if (!readRows(doc, doc->cursorRow, r)) return 0;
  bool ends = !rowContinues(r);
  int32_t off = doc->cursorOffsetInRow;
  int32_t old = off;
  // Beyond the text there are no characters to measure, so one offset stands for one column.
  off += off < r[0].length ? CharSizeAt(r[0].text, r[0].length, off) : 1;
  // A row that ends its line has one more place, behind its last character; a folded row does not,
  // because that place is the start of the next row. With 5 bytes the offsets are 0 to 5 in the
  // first case and 0 to 4 in the second.
  int32_t limit = r[0].length + (ends ? 1 : 0);
  if (off >= limit) {
    if (doc->cursorRow >= lastRow(doc)) {
      // There is no row below to step into: the cursor stops at the end of the row, and a place
      // beyond it is kept only with a free cursor.
      off = old < limit - 1 ? limit - 1 : old;  // steps back onto the end
      if (off > r[0].length && !freeCursorOn(doc)) off = r[0].length;
    } else if (freeCursorOn(doc) && ends && ColumnOfOffset(doc, &r[0], old) + 1 < doc->foldWidth) {
      // stays beyond the line end
    } else {
      off = 0;
      CursorDownRow(doc);
    }
  }
  doc->cursorOffsetInRow = off;
  // -1 is no column: sideways moves drop the wanted column this way, while the vertical primitives
  // leave it untouched.
  doc->wantedColumn = -1;
  return 1;
}

int CursorLeftChar(Document *doc) {
  if (!doc) {
    TRACE(nullptr);
    return 0;
  }
  // One byte back may land on the second half of a character, so charStart corrects it: from
  // offset 4, behind a double-byte character at 2, the step goes to 3 and then 2.
  int32_t off = doc->cursorOffsetInRow - 1;
  if (off < 0) {
    if (doc->cursorRow > 0) {
      RowInfo r[2];
      if (!readRows(doc, doc->cursorRow - 1, r)) return 0;
      // Going up from the start of a row, the cursor lands behind the last character of a finished
      // line, but on the last character of a folded row, whose end is the very place it came from.
      off = r[0].length - (rowContinues(r) ? 1 : 0);
      if (off < 0) off = 0;
      off = charStart(r[0].text, r[0].length, off);
      CursorUpRow(doc);
    } else {
      off = 0;
    }
  } else {
    RowInfo r[2];
    if (!readRows(doc, doc->cursorRow, r)) return 0;
    if (off > r[0].length) {
      if (!freeCursorOn(doc)) off = r[0].length;
    } else {
      off = charStart(r[0].text, r[0].length, off);
    }
  }
  doc->cursorOffsetInRow = off;
  doc->wantedColumn = -1;
  return 1;
}

// ---- column math ---------------------------------------------------------------------

// Pixels of one character (size bytes at text) in the document's font.
static int32_t charWidth(Document *doc, const uint8_t *text, int size) {
  // With fixed cells a character takes one cell per byte, so a double-byte one takes two, which
  // agrees with the column counting.
  if (doc->fixedCells) return size * cellWidth(doc);
  int w = TextWidth(doc, text, size);
  // A width that is not positive is replaced by the cell estimate, so every character advances the
  // x position.
  return w > 0 ? w : size * cellWidth(doc);
}

int32_t RowWidthTo(Document *doc, int32_t row, int32_t bytes) {
  RowInfo ri;
  if (!doc || !GetRows(doc, row, 1, &ri, nullptr) || !ri.text) return 0;
  // Tab stops are counted in pixels from the row's start: with cells of 8 and a tab width of 4
  // they lie every 32 pixels, and a tab after "ab" leads from 16 to 32. Bytes beyond the row add
  // no width.
  int32_t stop = tabStop(doc) * cellWidth(doc), x = 0;
  int32_t n = bytes < ri.length ? bytes : ri.length;
  for (int32_t i = 0; i < n;) {
    int size = CharSizeAt(ri.text, ri.length, i);
    x = ri.text[i] == '\t' ? (x / stop + 1) * stop : x + charWidth(doc, ri.text + i, size);
    i += size;
  }
  return x;
}

int32_t XToColumn(Document *doc, int32_t row, int32_t x, int exact) {
  RowInfo ri;
  if (!doc || !GetRows(doc, row, 1, &ri, nullptr) || !ri.text) return 0;
  int tab = tabStop(doc);
  int32_t cw = cellWidth(doc), stop = tab * cw, px = 0, col = 0;
  // In the left mode the character under x is taken; otherwise the nearer edge is. With cells of
  // 8, x 13 over the second of two letters gives column 1 in the left mode and 2 otherwise, since
  // 13 is past the middle at 12. A tab counts as passed only within its last cell.
  bool toLeft = exact || ClickXToLeft;
  for (int32_t i = 0; i < ri.length;) {
    int size = CharSizeAt(ri.text, ri.length, i);
    bool isTab = ri.text[i] == '\t';
    int32_t cols = isTab ? (col / tab + 1) * tab - col : size;
    int32_t w = isTab ? (doc->fixedCells ? cols * cw : (px / stop + 1) * stop - px)
                      : charWidth(doc, ri.text + i, size);
    if (x < px + w) {
      if (toLeft) return col;
      if (isTab) return x >= px + w - cw ? col + cols : col;
      return x >= px + w / 2 ? col + cols : col;
    }
    px += w;
    col += cols;
    i += size;
  }
  // Right of the text the columns go on in whole cells, whether or not a free cursor is in use;
  // offsetAtColumn decides later if such a column can be kept.
  return x > px ? col + (x - px) / cw : col;
}

int32_t RowColumns(Document *doc, int32_t row) {
  RowInfo ri;
  if (!doc || !GetRows(doc, row, 1, &ri, nullptr) || !ri.text) return 0;
  int tab = tabStop(doc);
  int32_t col = 0;
  // Counting single bytes is enough because a double-byte character is as many columns wide as it
  // has bytes.
  for (int32_t i = 0; i < ri.length; i++) col = ri.text[i] == '\t' ? (col / tab + 1) * tab : col + 1;
  return col;
}

// ---- word kinds ----------------------------------------------------------------------

// The double-byte characters after which a word of Japanese text ends.
static bool isWordBreakChar(unsigned code) {
  static const unsigned breaks[] = {
      0x8141, 0x8142, 0x8143, 0x8144,  // 、 。 ， ．
      0x82F0, 0x82CD, 0x82AA, 0x82C9, 0x82D6, 0x82CC,  // を は が に へ の
  };
  for (unsigned b : breaks)
    if (code == b) return true;
  return false;
}

static uint8_t selectKind(unsigned code) {
  // 24 carries both the 8 and the 16 bit, so in SelectWord these characters continue a run of
  // either kind. The test comes first because the same codes also lie below 0x8240 and would
  // otherwise become 32.
  if ((code >= 0x8152 && code <= 0x8159) || code == 0x815B) return 24;
  if (code < 0x8240) return 32;
  if (code >= 0x829F && code <= 0x82F1) return 8;
  if (code >= 0x8340 && code <= 0x8396) return 16;
  return 64;
}

// The output needs length + 1 bytes. Select mode leaves one kind per byte and a closing 0. Move
// mode turns the kinds into marks: "ab cd" has kinds 2 2 0 2 2, which gives '#' at 0 and 3 and a
// last one at 5, the line's end. Blanks and other characters of kind 0 start no word, except at
// the line's first byte.
void ClassifyWordChars(Document *doc, const uint8_t *text, int length, uint8_t *out, int mode) {
  uint8_t current = 64;
  for (int i = 0; i < length;) {
    int size = CharSizeAt(text, length, i);
    uint8_t kind = 0;
    if (size == 2 && text[i] != 0xFF) {
      unsigned code = text[i] * 256u + text[i + 1];
      if (mode == WORDKIND_MOVE) {
        kind = current;
        // The kind flips only after the break character has taken the old one, so that character
        // still belongs to the word before it and the mark falls on what follows.
        if (isWordBreakChar(code)) current = current == 64 ? 128 : 64;
      } else {
        kind = selectKind(code);
      }
    } else if (size == 1) {
      uint8_t c = text[i];
      if (IsJapaneseMode() && c >= 0xA1 && c <= 0xDF) kind = 4;
      else if (c > ' ' && c != 0x7F && IsWordChar(doc, c)) kind = 2;
    }
    // Both bytes of a character get the same kind, so the second pass cannot set a mark in the
    // middle of one.
    for (int k = 0; k < size; k++) out[i + k] = kind;
    i += size;
  }
  out[length] = 0;
  if (mode != WORDKIND_MOVE) return;
  uint8_t prev = 0;
  for (int i = 0; i < length; i++) {
    uint8_t kind = out[i];
    out[i] = i == 0 || (kind != prev && kind != 0) ? '#' : 0;
    // The kind is remembered from before the overwrite, because out[i] now holds a mark and no
    // longer tells the kind.
    prev = kind;
  }
  out[length] = '#';
}

// ---- fast scrolling ------------------------------------------------------------------

int IsFastScrolled() { return Fast.fast; }
// Clears the direction alone, so the next step starts a new hold, while the fast flag stays
// readable until a reset.
void FastScrollKeyUp() { Fast.direction = 0; }
void FastScrollReset() {
  Fast.holdStart = 0;
  Fast.direction = 0;
  Fast.fast = 0;
}

void FastScrollMessageBegin() { Fast.stepped = 0; }

// A key or character that took no step ends the hold: the next step of the
// vertical key starts a new one.
void FastScrollStepEnd() {
  // This works as a pair with FastScrollMessageBegin, which has to clear the flag before the
  // message is handled; fastStep sets it in between.
  if (!Fast.stepped) FastScrollKeyUp();
}

int FastScrollKeyReleased() {
  if (!Fast.fast && !Fast.direction) return 0;
  // The flag is read before the reset clears it, since the caller learns from the result whether
  // fast scrolling was under way.
  int wasFast = Fast.fast;
  FastScrollKeyUp();
  FastScrollReset();
  return wasFast;
}

// One step of a held vertical key, down (dir 1) or up (dir 2).
static void fastStep(Document *doc, int dir) {
  // Take a hold of 300 and a pause of 100 ticks. A press at 1000 starts the hold and moves one
  // row; while repeats keep scrolling the view, the start stays, so the step at 1300 is the first
  // fast one. A gap of more than 100 since the last step starts over. The differences are
  // unsigned, so they survive a wrap of the tick counter.
  uint32_t now = LastInputTime;
  Fast.stepped = 1;
  if (Fast.direction == 0 || Fast.direction != dir) Fast.holdStart = now;
  Fast.direction = dir;
  uint32_t pause = (uint32_t)HighScrollTimeUp, hold = (uint32_t)HighScrollTime;
  if (now - Fast.lastStep > pause || now - Fast.holdStart > hold + pause) Fast.holdStart = now;
  // A step of fewer than two rows would be no faster, so the hold is restarted every time and does
  // not build up.
  if (HighScroll < 2) {
    Fast.holdStart = now;
    Fast.direction = 0;
  }
  bool down = dir == 1;
  if (now - Fast.holdStart < hold) {
    int32_t top = doc->topRow;
    if (down) CursorDownRow(doc);
    else CursorUpRow(doc);
    if (doc->topRow == top) Fast.holdStart = now;  // only scrolling counts as holding
  } else {
    // The start is pulled along just behind the threshold. Otherwise a long hold would exceed hold
    // + pause in the test above and drop back to single rows.
    Fast.holdStart = now - hold - 1;
    bool inside = down ? roomBelow(doc) : doc->topRow + ScrollMargin < doc->cursorRow;
    if (inside) {
      if (down ? doc->cursorRow >= lastRow(doc) : doc->cursorRow <= 0) return;
      doc->cursorRow += down ? 1 : -1;
      // While the cursor can still move inside the window, fast mode is not entered and the hold
      // begins again.
      Fast.holdStart = now;
    } else {
      Fast.fast = 1;
      int32_t rest = down ? ScrollViewDown(doc, HighScroll, 0) : ScrollViewUp(doc, HighScroll, 0);
      // At the end of the text the view cannot take all the rows, and the cursor walks the
      // remainder directly, stopping at the first or last row.
      for (; rest > 0; rest--) {
        if (down ? doc->cursorRow >= lastRow(doc) : doc->cursorRow <= 0) break;
        doc->cursorRow += down ? 1 : -1;
      }
    }
  }
  Fast.lastStep = now;
}

// ---- selection rules -----------------------------------------------------------------

void ShiftSelectStart(Document *doc) {
  // A selection of any kind is left as it is, and the state changes only when SelectionStart
  // succeeds. The start goes into a recorded macro as a command of its own, because
  // MoveSelectionRule does nothing during playback.
  if (selectionActive(doc) || !SelectionStart(doc)) return;
  doc->selectionState = SEL_STREAM;
  if (KeyMacroRecording) KeyMacroRecord(0, "%s", "BlockSelectStart");
}

void SelectionEndRecorded(Document *doc) {
  SelectionEnd(doc);
  if (KeyMacroRecording) KeyMacroRecord(0, "%s", "BlockSelectEnd");
}

// Runs before the cursor moves, so that a selection started by Shift begins at the place being
// left. Without Shift the three plain states end, whereas the extend states survive and grow with
// the cursor.
void MoveSelectionRule(Document *doc) {
  if (KeyMacroPlaying) return;
  if (ModifierState.shift) {
    if (ShiftSelect) ShiftSelectStart(doc);
    return;
  }
  uint8_t s = doc->selectionState;
  if (s == SEL_STREAM || s == SEL_BOX || s == SEL_LINE) SelectionEndRecorded(doc);
}

void EnterLineSelectDisplay(Document *doc) {
  // Vertical moves turn a stream selection being extended into one of whole lines. The anchor's
  // offset and column are parked in the lineSel fields, from which EndLineSelectDisplay takes them
  // back on the next sideways move; the cursor's own offset is not kept.
  if (!UpDownLine || doc->selectionState != SEL_STREAM_EXTEND) return;
  doc->selectionState = SEL_LINE_EXTEND;
  invalidate(doc);
  if (doc->anchorOffset || doc->anchorColumn) {
    doc->lineSelOffset = doc->anchorOffset;
    doc->lineSelColumn = doc->anchorColumn;
    doc->anchorOffset = 0;
    doc->anchorColumn = 0;
  }
  doc->cursorOffsetInRow = 0;
  doc->wantedColumn = -1;
}

void EndLineSelectDisplay(Document *doc) {
  if (doc->selectionState != SEL_LINE_EXTEND) return;
  doc->selectionState = SEL_STREAM_EXTEND;
  doc->anchorOffset = doc->lineSelOffset;
  doc->anchorColumn = doc->lineSelColumn;
  invalidate(doc);
}

// ---- the commands --------------------------------------------------------------------

static void gotoRow(Document *doc, int32_t row, int flags) { Host.gotoRow(doc, row, flags); }

static void MoveDownChar(Document *doc) {
  MoveSelectionRule(doc);
  EnterLineSelectDisplay(doc);
  // The step goes through fastStep and not straight to CursorDownRow, so that a held key can speed
  // up.
  fastStep(doc, 1);
}

static void MoveUpChar(Document *doc) {
  MoveSelectionRule(doc);
  EnterLineSelectDisplay(doc);
  fastStep(doc, 2);
}

// A Shift selection (state 1) ends with the cursor on its later (right) or
// earlier (left) end instead of moving on.
static bool endShiftSelection(Document *doc, bool right) {
  if (doc->selectionState != SEL_STREAM || KeyMacroPlaying || ModifierState.shift) return false;
  bool anchorLater = doc->anchorRow > doc->cursorRow ||
                     (doc->anchorRow == doc->cursorRow && doc->anchorOffset > doc->cursorOffsetInRow);
  // The anchor is copied before the selection ends, as it is needed afterwards. With the anchor on
  // row 4 and the cursor on row 7, Right leaves the cursor where it is and Left sends it to row 4.
  int32_t row = doc->anchorRow, off = doc->anchorOffset;
  SelectionEndRecorded(doc);
  if (anchorLater == right) {
    gotoRow(doc, row, GOTO_NO_JUMP | GOTO_IF_VISIBLE);
    doc->cursorOffsetInRow = off;
    doc->wantedColumn = -1;
  }
  return true;
}

static void MoveRightChar(Document *doc) {
  if (endShiftSelection(doc, true)) return;
  MoveSelectionRule(doc);
  EndLineSelectDisplay(doc);
  CursorRightChar(doc);
}

static void MoveLeftChar(Document *doc) {
  if (endShiftSelection(doc, false)) return;
  MoveSelectionRule(doc);
  EndLineSelectDisplay(doc);
  CursorLeftChar(doc);
}

// Goes to the start of the display row; MoveBeginningLine goes to the start of the logical line,
// which may be several folded rows higher.
static void MoveLeftLine(Document *doc) {
  MoveSelectionRule(doc);
  EndLineSelectDisplay(doc);
  doc->cursorOffsetInRow = 0;
  doc->wantedColumn = -1;
}

static void MoveBeginningLine(Document *doc) {
  MoveSelectionRule(doc);
  EndLineSelectDisplay(doc);
  int32_t first = RowToLineStartRow(doc, doc->cursorRow);
  if (first < 0) return;
  doc->cursorOffsetInRow = 0;
  doc->wantedColumn = -1;
  gotoRow(doc, first, GOTO_LINE_MOVE);
}

static void MoveRightLine(Document *doc) {
  MoveSelectionRule(doc);
  EndLineSelectDisplay(doc);
  RowInfo r[2];
  if (!readRows(doc, doc->cursorRow, r)) return;
  // The end of a folded row belongs to the next row, so the cursor goes onto the last character
  // instead: in a folded row of 80 bytes that is offset 79, or 78 if the row closes with a
  // double-byte character.
  int32_t off = r[0].length - (rowContinues(r) ? 1 : 0);
  doc->cursorOffsetInRow = off > 0 ? charStart(r[0].text, r[0].length, off) : 0;
  doc->wantedColumn = -1;
}

static void MoveEndLine(Document *doc) {
  MoveSelectionRule(doc);
  EndLineSelectDisplay(doc);
  RowInfo ri;
  if (!GetRows(doc, doc->cursorRow, 1, &ri, nullptr) || !ri.text) return;
  int32_t first = doc->cursorRow - ri.rowInLine, rowInLine = 0;
  // The line's length is converted into a row and an offset, which finds the last folded row: a
  // cursor on row 12 that is rowInLine 2 gives first row 10, and rowInLine then counts on from
  // there.
  int32_t off = IndexToRowOffset(doc, RecLength(ri.record), first, &rowInLine);
  if (off < 0) return;
  gotoRow(doc, first + rowInLine, GOTO_LINE_MOVE);
  doc->cursorOffsetInRow = off;
  doc->wantedColumn = -1;
}

// The cursor's logical line classified for word movement into a scratch
// buffer: marks at [0, length].  false when the row cannot be read.
struct WordLine {
  // Borrowed from the shared work buffer; wordMove gives it back once the step has read the marks.
  uint8_t *marks;
  // The index is the cursor's byte position in the whole logical line, not in its display row.
  int32_t length, index, firstRow, rows;
};

static bool wordLineOpen(Document *doc, WordLine *w) {
  RowInfo ri;
  w->marks = nullptr;
  if (!GetRows(doc, doc->cursorRow, 1, &ri, nullptr) || !ri.text) return false;
  w->length = RecLength(ri.record);
  // One byte more than the text is needed for the mark at the line's end.
  if (w->length + 1 > WORK_BUFFER_SIZE) return false;
  w->marks = (uint8_t *)GetWorkBuffer();
  if (!w->marks) return false;
  int32_t off = doc->cursorOffsetInRow < ri.length ? doc->cursorOffsetInRow : ri.length;
  w->index = OffsetToIndex(off, &ri);
  w->firstRow = doc->cursorRow - ri.rowInLine;
  w->rows = RecRows(ri.record);
  ClassifyWordChars(doc, RecText(ri.record), w->length, w->marks, WORDKIND_MOVE);
  return true;
}

// Puts the cursor at an index of the word line.
static void wordLineGo(Document *doc, const WordLine *w, int32_t index) {
  // The marks are not read here, so SelectWord can pass a WordLine without any.
  int32_t rowInLine = 0;
  int32_t off = IndexToRowOffset(doc, index, w->firstRow, &rowInLine);
  if (off < 0) return;
  stepToRow(doc, w->firstRow + rowInLine);
  doc->cursorOffsetInRow = off;
}

static void wordMoved(Document *doc) {
  doc->wantedColumn = -1;
  if (selectionActive(doc)) {
    doc->noImmediateRepaint = 1;
    invalidateCursorLine(doc);
  }
}

// Word movement: the rule, then `step` over the classified line.
static void wordMove(Document *doc, void (*step)(Document *doc, const WordLine *w)) {
  MoveSelectionRule(doc);
  EndLineSelectDisplay(doc);
  WordLine w;
  if (wordLineOpen(doc, &w)) {
    step(doc, &w);
    wordMoved(doc);
  }
  ReleaseWorkBuffer((char *)w.marks);
}

static void wordLeft(Document *doc, const WordLine *w) {
  // From the first two places a plain step to the left is enough, and from index 0 it crosses into
  // the row above.
  if (w->index <= 1) {
    CursorLeftChar(doc);
    return;
  }
  // The search begins one byte before the cursor, so a cursor already on a word start moves to the
  // previous word: in "ab cd" index 5 goes to 3, and 3 goes to 0.
  int32_t j = w->index - 1;
  while (j > 0 && w->marks[j] != '#') j--;
  wordLineGo(doc, w, j);
}

static void wordRight(Document *doc, const WordLine *w) {
  if (w->index < w->length) {
    // The end of the line is a stop of its own: in "ab cd" index 3 goes to 5, and only the next
    // command moves on to the following line.
    int32_t j = w->index + 1;
    while (j < w->length && w->marks[j] != '#') j++;
    wordLineGo(doc, w, j);
  } else if (w->firstRow + w->rows <= lastRow(doc)) {
    stepToRow(doc, w->firstRow + w->rows);  // the next line's start
    doc->cursorOffsetInRow = 0;
  } else {
    CursorRightChar(doc);
  }
}

static void MoveLeftWord(Document *doc) { wordMove(doc, wordLeft); }
static void MoveRightWord(Document *doc) { wordMove(doc, wordRight); }

static void MoveFileTop(Document *doc) {
  MoveSelectionRule(doc);
  gotoRow(doc, 0, 2);
  doc->cursorOffsetInRow = 0;
  EnterLineSelectDisplay(doc);
  CompactBlocks(doc);
}

static void MoveFileBottom(Document *doc) {
  MoveSelectionRule(doc);
  EnterLineSelectDisplay(doc);
  // Loading comes first because lastRow is computed from totalRows, which must cover the whole
  // file by then.
  EnsureLinesLoaded(doc, LOAD_ALL);
  gotoRow(doc, lastRow(doc), 2);
  doc->cursorOffsetInRow = 0;
  CompactBlocks(doc);
}

static void MoveScreenTop(Document *doc) {
  // The view moves and the cursor does not: its row becomes the top one, with no regard to the
  // upper margin.
  if (doc->topRow == doc->cursorRow) return;
  doc->topRow = doc->cursorRow;
  invalidate(doc);
}

static int32_t halfPage(const Document *doc) { return doc->windowRows / 2 > 0 ? doc->windowRows / 2 : 1; }

static void verticalRule(Document *doc) {
  MoveSelectionRule(doc);
  EnterLineSelectDisplay(doc);
}

static void ScrollDownLine(Document *doc) { verticalRule(doc); CursorDownRows(doc, 1, 0); }
static void ScrollDown2Line(Document *doc) { verticalRule(doc); CursorDownRows(doc, 2, 0); }
static void ScrollUpLine(Document *doc) { verticalRule(doc); CursorUpRows(doc, 1, 0); }
static void ScrollUp2Line(Document *doc) { verticalRule(doc); CursorUpRows(doc, 2, 0); }
static void ScrollDownHalfPage(Document *doc) {
  verticalRule(doc);
  // With a selection the whole window is repainted instead of having its pixels scrolled.
  CursorDownRows(doc, halfPage(doc), selectionActive(doc));
}
static void ScrollUpHalfPage(Document *doc) {
  verticalRule(doc);
  CursorUpRows(doc, halfPage(doc), selectionActive(doc));
}
static void ScrollDownPage(Document *doc) { verticalRule(doc); CursorDownRows(doc, doc->windowRows, 1); }
static void ScrollUpPage(Document *doc) { verticalRule(doc); CursorUpRows(doc, doc->windowRows, 1); }

// ---- horizontal scrolling ------------------------------------------------------------

static void horizontalDone(Document *doc) {
  // Every visible row depends on leftColumn, so the whole window is invalidated and not just the
  // cursor's line.
  doc->wantedColumn = -1;
  invalidate(doc);
}

static void ScrollRight(Document *doc) {
  // Stops when two columns past the fold width are already in view: with a fold of 80 and a
  // line-number width of 6, a window of 90 columns shows 84 and does not scroll, while one of 86
  // does.
  if (doc->foldWidth + 2 < doc->windowColumns - doc->lineNumberWidth + doc->leftColumn) return;
  MoveSelectionRule(doc);
  EndLineSelectDisplay(doc);
  RowInfo ri;
  if (!GetRows(doc, doc->cursorRow, 1, &ri, nullptr) || !ri.text) return;
  int32_t cw = cellWidth(doc);
  if (doc->fixedCells) {
    int32_t cols = RowColumns(doc, doc->cursorRow);
    if (cols > doc->leftColumn + 10) {
      doc->leftColumn = (uint16_t)(doc->leftColumn + 8);
      int32_t col = ColumnOfOffset(doc, &ri, doc->cursorOffsetInRow);
      // A cursor that would be at or behind the new left edge jumps ahead: with the left column
      // going from 0 to 8, a cursor in column 5 goes to 21.
      if (col <= doc->leftColumn + 2) doc->cursorOffsetInRow = offsetAtColumn(doc, &ri, col + 16);
    } else if (doc->freeCursor) {
      doc->leftColumn = (uint16_t)(doc->leftColumn + 8);
      // The limit is the offset whose column is the last before the fold. With a fold of 80 and 10
      // bytes filling 17 columns it is 72, and 17 + (72 - 10) is column 79.
      int32_t off = doc->cursorOffsetInRow + 8, most = doc->foldWidth - cols + ri.length - 1;
      doc->cursorOffsetInRow = off < most ? off : (most > 0 ? most : 0);
    } else {
      return;
    }
  } else {
    if (RowWidthTo(doc, doc->cursorRow, ri.length) <= (doc->leftColumn + 10) * cw) return;
    doc->leftColumn = (uint16_t)(doc->leftColumn + 8);
    int32_t x = RowWidthTo(doc, doc->cursorRow, doc->cursorOffsetInRow);
    if (x <= (doc->leftColumn + 2) * cw) {
      int32_t col = XToColumn(doc, doc->cursorRow, x + 16 * cw, 1);
      // XToColumn reads rows on its own, so the row is fetched again before its text is used.
      if (GetRows(doc, doc->cursorRow, 1, &ri, nullptr) && ri.text)
        doc->cursorOffsetInRow = offsetAtColumn(doc, &ri, col);
    }
  }
  horizontalDone(doc);
}

static void ScrollLeft(Document *doc) {
  RowInfo ri;
  // With fewer than 8 columns scrolled out there is no full step left, and the test also keeps the
  // unsigned leftColumn from wrapping.
  if (doc->leftColumn < 8 || !GetRows(doc, doc->cursorRow, 1, &ri, nullptr) || !ri.text) return;
  MoveSelectionRule(doc);
  EndLineSelectDisplay(doc);
  if (!GetRows(doc, doc->cursorRow, 1, &ri, nullptr) || !ri.text) return;
  doc->leftColumn = (uint16_t)(doc->leftColumn - 8);
  int32_t cw = cellWidth(doc);
  // The rightmost column the cursor may keep, four short of the edge. With the left column now 8,
  // 80 window columns and 6 for line numbers it is 78; a cursor in column 82 goes to 74.
  int32_t right = doc->leftColumn + doc->windowColumns - doc->lineNumberWidth - 4;
  if (doc->fixedCells) {
    if (doc->cursorOffsetInRow > ri.length) {
      // Beyond the text one offset is one column, so the cursor goes back 8 with the view. If that
      // brings it into the text, the column test below still applies.
      int32_t off = doc->cursorOffsetInRow - 8;
      doc->cursorOffsetInRow = off > 0 ? off : 0;
    }
    if (doc->cursorOffsetInRow <= ri.length) {
      int32_t col = ColumnOfOffset(doc, &ri, doc->cursorOffsetInRow);
      if (col > right) doc->cursorOffsetInRow = offsetAtColumn(doc, &ri, col - 8);
    }
  } else {
    int32_t x = RowWidthTo(doc, doc->cursorRow, doc->cursorOffsetInRow);
    if (x > right * cw) {
      int32_t to = x - 8 * cw;
      int32_t col = XToColumn(doc, doc->cursorRow, to > 0 ? to : 0, 1);
      if (GetRows(doc, doc->cursorRow, 1, &ri, nullptr) && ri.text)
        doc->cursorOffsetInRow = offsetAtColumn(doc, &ri, col);
    }
  }
  horizontalDone(doc);
}

// ---- the window below ----------------------------------------------------------------

static void scrollReference(bool up, int32_t n) {
  Document *ref = MoveHook.referenceDocument();
  if (!ref) return;
  // The other document's selection ends without being recorded, unlike one ended by
  // MoveSelectionRule. Its cursor is then brought into view, because the row moves expect it not
  // to stand above topRow.
  if (selectionActive(ref)) SelectionEnd(ref);
  ScrollCursorIntoView(ref);
  if (up) CursorUpRows(ref, n, 0);
  else CursorDownRows(ref, n, 0);
  Host.makeCursorVisible(ref, 0);
  MoveHook.referenceDone(ref);
}

// The R commands leave the active window as it is.
static void ScrollDownLineR(Document *) { scrollReference(false, 1); RepaintAfterCommand = 0; }
static void ScrollDown2LineR(Document *) { scrollReference(false, 2); RepaintAfterCommand = 0; }
static void ScrollUpLineR(Document *) { scrollReference(true, 1); RepaintAfterCommand = 0; }
static void ScrollUp2LineR(Document *) { scrollReference(true, 2); RepaintAfterCommand = 0; }
// The 2Win commands leave out the selection rule, so in the active window they neither start nor
// end a selection.
static void ScrollDownLine2Win(Document *doc) { CursorDownRows(doc, 1, 0); scrollReference(false, 1); }
static void ScrollDown2Line2Win(Document *doc) { CursorDownRows(doc, 2, 0); scrollReference(false, 2); }
static void ScrollUpLine2Win(Document *doc) { CursorUpRows(doc, 1, 0); scrollReference(true, 1); }
static void ScrollUp2Line2Win(Document *doc) { CursorUpRows(doc, 2, 0); scrollReference(true, 2); }

// ---- SelectWord ----------------------------------------------------------------------

void SelectWord(Document *doc) {
  RowInfo ri;
  if (!doc || !GetRows(doc, doc->cursorRow, 1, &ri, nullptr) || !ri.text) return;
  int32_t length = RecLength(ri.record);
  if (length + 1 > WORK_BUFFER_SIZE) return;
  uint8_t *kinds = (uint8_t *)GetWorkBuffer();
  if (!kinds) return;
  const uint8_t *text = RecText(ri.record);
  ClassifyWordChars(doc, text, length, kinds, WORDKIND_SELECT);
  int32_t first = doc->cursorRow - ri.rowInLine;
  int32_t off = doc->cursorOffsetInRow < ri.length ? doc->cursorOffsetInRow : ri.length;
  int32_t index = OffsetToIndex(off, &ri);
  if (index < length) {
    // Only a single-byte word is extended backwards; on a double-byte character the selection
    // starts at the cursor. In "foo bar" index 5 gives 4 to 7. A character of kind 0 is selected
    // alone, and at the end of the line nothing is.
    int32_t start = index;
    uint8_t k = kinds[index];
    if (k && CharSizeAt(text, length, index) == 1)
      while (start > 0 && kinds[start - 1] == k && CharSizeAt(text, length, start - 1) == 1) start--;
    int32_t end = index;
    if (!k) {
      end += CharSizeAt(text, length, index);
    } else {
      while (end < length) {
        uint8_t e = kinds[end];
        // Kinds 8 and 16 are compared by bit, so characters of kind 24 do not interrupt either
        // run, whereas the others must match exactly.
        bool same = k == 32 ? e == 32 : (k & 8) ? (e & 8) != 0 : (k & 16) ? (e & 16) != 0 : e == k;
        if (!same) break;
        end += CharSizeAt(text, length, end);
      }
    }
    ReleaseWorkBuffer((char *)kinds);
    WordLine w = {nullptr, length, index, first, RecRows(ri.record)};
    wordLineGo(doc, &w, start);
    // The order matters: the cursor stands on the word's start when the new selection begins, and
    // only then moves to the end, which leaves the word between anchor and cursor.
    if (selectionActive(doc)) SelectionEnd(doc);
    if (SelectionStart(doc)) doc->selectionState = SEL_STREAM;
    wordLineGo(doc, &w, end);
    doc->wantedColumn = -1;
    invalidateCursorLine(doc);
    return;
  }
  ReleaseWorkBuffer((char *)kinds);
}

static void BlockSelectStart(Document *doc) { ShiftSelectStart(doc); }
static void BlockSelectEnd(Document *doc) { SelectionEndRecorded(doc); }

void MoveBindCommands() {
  static const struct {
    int row;
    CommandHandler handler;
  } rows[] = {
      {CMD_MoveDownChar, MoveDownChar},         {CMD_MoveUpChar, MoveUpChar},
      {CMD_MoveRightChar, MoveRightChar},       {CMD_MoveLeftChar, MoveLeftChar},
      {CMD_MoveLeftLine, MoveLeftLine},         {CMD_MoveBeginningLine, MoveBeginningLine},
      {CMD_MoveRightLine, MoveRightLine},       {CMD_MoveEndLine, MoveEndLine},
      {CMD_MoveLeftWord, MoveLeftWord},         {CMD_MoveRightWord, MoveRightWord},
      {CMD_MoveFileTop, MoveFileTop},           {CMD_MoveFileBottom, MoveFileBottom},
      {CMD_MoveScreenTop, MoveScreenTop},       {CMD_ScrollDownLine, ScrollDownLine},
      {CMD_ScrollDown2Line, ScrollDown2Line},   {CMD_ScrollDownHalfPage, ScrollDownHalfPage},
      {CMD_ScrollDownPage, ScrollDownPage},     {CMD_ScrollUpLine, ScrollUpLine},
      {CMD_ScrollUp2Line, ScrollUp2Line},       {CMD_ScrollUpHalfPage, ScrollUpHalfPage},
      {CMD_ScrollUpPage, ScrollUpPage},         {CMD_ScrollRight, ScrollRight},
      {CMD_ScrollLeft, ScrollLeft},             {CMD_ScrollDownLineR, ScrollDownLineR},
      {CMD_ScrollDown2LineR, ScrollDown2LineR}, {CMD_ScrollUpLineR, ScrollUpLineR},
      {CMD_ScrollUp2LineR, ScrollUp2LineR},     {CMD_ScrollDownLine2Win, ScrollDownLine2Win},
      {CMD_ScrollDown2Line2Win, ScrollDown2Line2Win},
      {CMD_ScrollUpLine2Win, ScrollUpLine2Win}, {CMD_ScrollUp2Line2Win, ScrollUp2Line2Win},
      {CMD_BlockSelectStart, BlockSelectStart}, {CMD_BlockSelectEnd, BlockSelectEnd},
  };
  // A handler is reachable through the command table only if it has an entry above.
  for (const auto &r : rows) CommandBind(r.row, r.handler);
}

// ---- repainting after a command ------------------------------------------------------

void InvalidateSelectedRows(Document *doc) {
  int32_t a = doc->anchorRow, b = doc->cursorRow;
  // The range is widened by two rows above and three below and then cut to the window. With anchor
  // 10, cursor 14 and top 5, the window rows 3 to 12 are repainted; a range wholly outside the
  // window gives nothing.
  int32_t first = (a < b ? a : b) - 2 - doc->topRow, last = (a > b ? a : b) + 3 - doc->topRow;
  if (first < 0) first = 0;
  if (last > doc->windowRows) last = doc->windowRows;
  if (last >= first) invalidateBand(doc, first, last - first + 1);
}

void RepaintChangedRows(Document *doc, const Document *before) {
  if (!doc || !before) return;
  if (StoreHook.dragUnderWay()) return;
  if (doc->matchShown && doc->cursorRow == doc->anchorRow &&
      doc->cursorOffsetInRow == doc->anchorOffset)
    return;
  bool box = doc->selectionState == SEL_BOX || doc->selectionState == SEL_BOX_EXTEND;
  // A change of column moves the edge of the box in all its rows, so repainting near the cursor
  // would not be enough.
  if (box && (doc->cursorColumn != before->cursorColumn || doc->boxColumn != before->boxColumn)) {
    InvalidateSelectedRows(doc);
    doc->noImmediateRepaint = 1;
    return;
  }
  int32_t d = before->cursorRow - doc->cursorRow;
  if (d < 0) d = -d;
  // The band reaches as far above and below the cursor as it has moved: from row 10 to 12 it
  // covers rows 10 to 15. The cap keeps a long jump to 10 rows around the new place.
  if (d > 4) d = 4;
  if (!doc->noImmediateRepaint) updateWindow(doc);
  caret(doc, 0);
  invalidateBand(doc, doc->cursorRow - doc->topRow - d, 2 * d + 2);
  caret(doc, 1);
}

// ---- the cursor-line underline ----------------------------------------------------------

int CursorUnderlineSpot(Document *doc, UnderlineSpot *spot) {
  RowLayout l;
  ComputeRowLayout(doc, &l);
  int rowY = l.top + (doc->cursorRow - doc->topRow) * l.pitch;
  spot->gap = doc->lineSpacingPixels > 0;
  if (!doc->vertical) {
    // With line spacing the underline lies in the gap just below the characters, otherwise on
    // their last pixel row. With height 16 and rowY 32 that is y 48 or 47.
    spot->y = rowY + doc->charHeight - (spot->gap ? 0 : 1);
  } else {
    // In vertical writing the line lies on the other side of the row, in the gap before it, and
    // the top row has no such gap inside the text area.
    if (spot->gap && doc->cursorRow == doc->topRow) return 0;
    spot->y = rowY - (spot->gap ? 1 : 0);
  }
  spot->x0 = l.x0;
  // The line reaches to the fold column, less what is scrolled out on the left; once the view is
  // scrolled past that column there is nothing to draw and the result is 0.
  spot->endX = l.x0 + (doc->foldWidth - doc->leftColumn) * l.cell;
  return spot->endX > spot->x0;
}
