// jump -- GotoRow and GotoLine, the one road by which the editor moves a
// window's cursor to a far place; the document's jump history; the distance
// message; the go-to-line parser and its key-macro form; the returns to the
// last edited line and to the place before the last jump.
//
// The jump history (Document::jumpList) holds up to DOC_JUMPS logical lines,
// most recent first, -1 for an empty entry; a line stands in it at most once.
// Document::caretFrozen is set only for the duration of one smooth GotoRow.
// Scrolling and row-wise cursor steps are cursor movement's (JumpHook).
#include "editor/view/jump.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/commands.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/mode.h"
#include "editor/search/searchhost.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/file.h"
#include "editor/store/geom.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"
#include "editor/view/color.h"
#include "editor/view/font.h"
#include "lib/modid.h"

MODULE_ID("jump", 2);

HOST_RECORD_DEFINE(JumpHooks, JumpHook, JUMP_HOOK_ROWS)
JumpSettings JumpSetting;

static int32_t setting(const int32_t *p, int32_t dflt) { return p ? *p : dflt; }
static int32_t jumpScroll() {
  int32_t v = setting(JumpSetting.jumpScroll, 0);
  return v < 0 ? 0 : v > 100 ? 100 : v;
}
static int32_t scrollMargin2() { return setting(JumpSetting.scrollMargin2, 3); }

void StoreStatusText(const char *text) { StoreHook.statusText(text); }
static void statusText(const char *text) { JumpHook.statusText(text); }

static void dispatch(Document *doc, int code) {
  JumpHook.dispatch(doc->firstWindow, code);
}

static bool rowExists(Document *doc, int32_t row) {
  RowInfo ri;
  return GetRows(doc, row, 1, &ri, nullptr) && ri.text;
}

// Reads on, part by part, until the line is in memory or the file is done.
static void loadLine(Document *doc, int32_t line) {
  while (!doc->fullyRead && DocLineCount(doc) <= line) {
    int32_t before = DocLineCount(doc);
    if (!EnsureLinesLoaded(doc, LOAD_PART) || DocLineCount(doc) == before) break;
  }
}

// ---- jump history and message ------------------------------------------------------

int32_t PushJumpHistory(Document *doc, int32_t row) {
  int32_t line = RowToLine(doc, row);
  if (line < 0) return line;
  int at = DOC_JUMPS - 1;  // not there: the oldest entry drops out
  for (int i = 0; i < DOC_JUMPS; i++)
    if (doc->jumpList[i] == line) {
      at = i;
      break;
    }
  for (int i = at; i > 0; i--) doc->jumpList[i] = doc->jumpList[i - 1];
  doc->jumpList[0] = line;
  return line;
}

void ReportLineJump(Document *doc, int32_t target) {
  int32_t from = RowToLine(doc, doc->cursorRow), to = RowToLine(doc, target);
  if (from < 0 || to < 0 || from == to) return;
  char text[48];
  std::snprintf(text, sizeof text, "%ld %s", (long)(to - from), "行移動");
  statusText(text);
}

// ---- GotoRow -----------------------------------------------------------------------

int32_t NothingScrolled(Document *, int32_t n) { return n; }
void CursorRowDown(Document *doc, int32_t n) { doc->cursorRow += n; }
void CursorRowUp(Document *doc, int32_t n) { doc->cursorRow -= n; }

static int32_t scrollBy(Document *doc, int32_t d) {
  if (d > 0) return JumpHook.scrollViewDown(doc, d);
  return JumpHook.scrollViewUp(doc, -d);
}

static void stepRows(Document *doc, int32_t n) {
  if (n > 0) JumpHook.cursorDownRows(doc, n);
  else if (n < 0) JumpHook.cursorUpRows(doc, -n);
}

// Keeps the cursor's screen row: scroll by small distances, else move both.
static void gotoKeepScreenRow(Document *doc, int32_t row) {
  int32_t s = doc->cursorRow - doc->topRow;
  if (s < 0) s = 0;
  if (s > doc->windowRows) s = doc->windowRows;
  int32_t d = row - doc->cursorRow;
  if (std::abs(d) < doc->windowRows / 2 && !doc->selectionState && scrollBy(doc, d) == 0) return;
  doc->cursorRow = row;
  doc->topRow = row < s ? 0 : row - s;
  InvalidateDoc(doc);
}

// Re-centres: the row a quarter of the window from the top, the text's end
// no more than the margin above the window's bottom.
static void gotoJump(Document *doc, int32_t row) {
  int32_t wr = doc->windowRows, total = (int32_t)doc->totalRows;
  int32_t top = row < wr / 4 ? 0 : row - wr / 4;
  int32_t m = scrollMargin2();
  if (m > wr - 1) m = wr - 1;
  if (m < 0) m = 0;
  if (top + wr - m > total && total >= wr - m) top = total - (wr - m);
  doc->topRow = top;
  doc->cursorRow = row;
  InvalidateDoc(doc);
}

// Steps the view two rows at a time, each step painted.
static void gotoSmooth(Document *doc, int32_t row) {
  doc->caretFrozen = 1;
  int32_t d = row - doc->cursorRow;
  int32_t dir = d < 0 ? -1 : 1;
  for (int32_t left = std::abs(d); left > 0;) {
    int32_t n = left >= 2 ? 2 : 1;
    int32_t before = doc->cursorRow;
    dispatch(doc, INPUT_BEFORE_EDIT);
    stepRows(doc, dir * n);
    dispatch(doc, INPUT_AFTER_EDIT);
    left -= n;
    if (doc->cursorRow == before) break;  // the cursor cannot go further
  }
  doc->caretFrozen = 0;
  if (doc->cursorRow != row) TRACE("%ld %ld ", (long)doc->cursorRow, (long)row);
  if (doc->selectionState) InvalidateDoc(doc);
}

void GotoRow(Document *doc, int32_t row, unsigned flags) {
  if (!doc->fullyRead && row >= 0 && (int64_t)row + 100 >= doc->totalRows)
    EnsureLinesLoaded(doc, row + 100);
  int32_t last = doc->totalRows ? (int32_t)doc->totalRows - 1 : 0;
  if (row < 0 || row > last) row = last;  // JUMP_PAST_END too
  if (row != doc->cursorRow && !(flags & GOTO_NO_HISTORY)) {
    PushJumpHistory(doc, doc->cursorRow);
    ReportLineJump(doc, row);
  }
  flags &= ~GOTO_NO_HISTORY;
  bool smooth10 = (flags & GOTO_SMOOTH) && (flags & GOTO_SMOOTH_10);
  if (setting(JumpSetting.jumpLineNotMove, 0) && (flags & GOTO_KEEP_SCREEN) && !smooth10) {
    gotoKeepScreenRow(doc, row);
    return;
  }
  if ((flags & (GOTO_INSIDE | GOTO_INSIDE2)) && row >= doc->topRow &&
      row < doc->topRow + doc->windowRows) {
    if (rowExists(doc, row)) doc->cursorRow = row;
    if (doc->selectionState) InvalidateDoc(doc);
    return;
  }
  int32_t limit = jumpScroll();
  if (smooth10 && limit < 10) limit = 10;
  if (std::abs(row - doc->cursorRow) > limit || !(flags & GOTO_SMOOTH)) gotoJump(doc, row);
  else gotoSmooth(doc, row);
}

// ---- GotoLine ----------------------------------------------------------------------

// Start of the character holding byte off of a row (never a second byte).
static int32_t charStart(const RowInfo *ri, int32_t off) {
  int32_t i = 0;
  while (i < ri->length) {
    int size = CharSizeAt(ri->text, ri->length, i);
    if (i + size > off) return i;
    i += size;
  }
  return ri->length;
}

// The offset GotoLine leaves in the cursor row for a byte index.
static int32_t settleOffset(const RowInfo *ri, int32_t off) {
  if (off < 0) return 0;
  if (off < ri->length) return charStart(ri, off);
  off = ri->length;
  if (ri->endKind == 3 && off > 0) off = charStart(ri, off - 1);  // continues on the next row
  return off;
}

void GotoLine(Document *doc, int32_t line, unsigned flags, int32_t column) {
  bool wait = line > (int64_t)doc->totalRows + 100;
  if (wait) JumpHook.waitCursor(doc, 1);
  unsigned rowFlags = flags & ~GOTO_DISPLAY_ROW;
  int32_t target;
  if (flags & GOTO_DISPLAY_ROW) {
    if (!doc->fullyRead && (int64_t)line + 100 >= doc->totalRows) EnsureLinesLoaded(doc, line + 100);
    target = RowToLineStartRow(doc, line);
  } else {
    loadLine(doc, line);
    target = LineToRow(doc, line);
  }
  if (target < 0) target = JUMP_PAST_END;

  int32_t rowInLine = 0, off = -1;
  if (column >= 0 && target >= 0)
    off = IndexToRowOffset(doc, column == GOTO_LINE_END ? INT32_MAX / 2 : column, target,
                           &rowInLine);
  if (column == 0) {
    doc->cursorOffsetInRow = 0;
    doc->wantedColumn = -1;
    GotoRow(doc, target, rowFlags);
  } else if (column < 0 || off < 0) {
    GotoRow(doc, target, rowFlags);
  } else {
    GotoRow(doc, target + rowInLine, rowFlags);
    RowInfo ri;
    if (GetRows(doc, doc->cursorRow, 1, &ri, nullptr) && ri.text)
      doc->cursorOffsetInRow = column == GOTO_LINE_END ? ri.length : settleOffset(&ri, off);
    doc->wantedColumn = -1;
  }
  if (wait) JumpHook.waitCursor(doc, 0);
}

// ---- the go-to-line text -----------------------------------------------------------

int32_t ParseLineSpec(Document *doc, const char *text, int logicalLines, int pages) {
  int sign = 0;
  if (*text == '+') sign = 1, text++;
  else if (*text == '-') sign = -1, text++;
  if (!*text) return -1;
  int64_t n = 0;
  for (; *text; text++) {
    if (*text < '0' || *text > '9') return -1;
    if (n < 100000000) n = n * 10 + (*text - '0');  // far past any document
  }
  int64_t v = n > 0 ? n - 1 : 0, r;
  if (pages) {
    int64_t page = doc->pageLines > 0 ? doc->pageLines : 1;
    r = sign > 0 ? doc->cursorRow + n * page : sign < 0 ? doc->cursorRow - n * page : v * page;
  } else if (logicalLines) {
    int64_t cur = RowToLine(doc, doc->cursorRow);
    if (cur < 0) cur = 0;
    int64_t line = sign > 0 ? cur + n : sign < 0 ? cur - n : v;
    if (line < 0) line = 0;
    if (line > INT32_MAX / 2) return JUMP_PAST_END;
    loadLine(doc, (int32_t)line);
    int32_t row = LineToRow(doc, (int32_t)line);
    return row < 0 ? JUMP_PAST_END : row;
  } else {
    r = sign > 0 ? doc->cursorRow + n : sign < 0 ? doc->cursorRow - n : v;
  }
  if (r < 0) r = 0;
  return r > INT32_MAX / 2 ? INT32_MAX / 2 : (int32_t)r;
}

// ---- commands ----------------------------------------------------------------------

void MoveLastModify(Document *doc) {
  if (doc->lastEditLine == -1) return;
  int32_t row = LineToRow(doc, doc->lastEditLine);
  if (row >= 0) GotoRow(doc, row, GOTO_INSIDE);
}

void MoveLastJump(Document *doc) {
  if (doc->jumpList[0] != -1) GotoLine(doc, doc->jumpList[0], GOTO_INSIDE, -1);
}

int MoveLineMacroStep(Document *doc, const char *step) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s", step);
  const char *tok[3] = {nullptr, nullptr, nullptr};
  int n = 0;
  for (char *p = std::strtok(buf, ", \t"); p && n < 3; p = std::strtok(nullptr, ", \t"))
    tok[n++] = p;
  if (!tok[0] || (std::strcmp(tok[0], "MoveLine") != 0 && std::strcmp(tok[0], "MoveLineX") != 0))
    return 0;
  if (n < 3 || !doc) return 1;
  char mode = tok[1][0];
  int32_t row = ParseLineSpec(doc, tok[2], mode == 'c' || mode == 'C', mode == 'p' || mode == 'P');
  if (row != -1) GotoRow(doc, row, GOTO_NO_HISTORY | GOTO_INSIDE);
  return 1;
}

// ---- connection --------------------------------------------------------------------

static void storeGotoLine(Document *doc, int32_t line, int32_t offset, unsigned flags) {
  GotoLine(doc, line, flags, offset);
}
static void storeMakeVisible(Document *doc) { MakeCursorVisible(doc, nullptr); }
static void fileMakeVisible(Document *doc, int) { MakeCursorVisible(doc, nullptr); }
static void searchGotoLine(Document *doc, int32_t line, unsigned flags) {
  GotoLine(doc, line, flags, 0);
}
static void macroStep(Document *doc, const char *line) { MoveLineMacroStep(doc, line); }
static void moveLastModify(Document *doc) { MoveLastModify(doc); }
static void moveLastJump(Document *doc) { MoveLastJump(doc); }
static void modeInsert(Document *doc) { ModeInsert(doc); }
static void hostMakeVisible(Document *doc, int) { MakeCursorVisible(doc, nullptr); }
static int hostGotoRow(Document *doc, int32_t row, int flags) {
  GotoRow(doc, row, (unsigned)flags);
  return 0;
}

void JumpInstallHooks() {
  StoreHook.gotoLine = storeGotoLine;
  StoreHook.makeCursorVisible = storeMakeVisible;
  FileHook.gotoRow = GotoRow;
  FileHook.makeCursorVisible = fileMakeVisible;
  SearchHook.gotoRow = GotoRow;
  SearchHook.gotoLine = searchGotoLine;
  // The window side (GeomInstallSystem: caret, scroll bars, repainting) is
  // the start-up's to connect (wire).
  GeomHook.textWidth = TextWidth;
  ColorHook.invalidateDoc = InvalidateDoc;
  GeomSetting.cursorTypeDos = &CursorTypeDos;
  GeomSetting.mark2DotPlus = &Mark2DotPlus;
  GeomSetting.statusKanjiCode = &StatusKanjiCode;
  GeomSetting.cursorUnderline = &CursorUnderline;
  JumpSetting.jumpScroll = &JumpScroll;
  JumpSetting.jumpLineNotMove = &JumpLineNotMove;
  JumpSetting.scrollMargin2 = &ScrollMargin2;
  CommandHost h = Host;  // the services in force, with these added
  h.makeCursorVisible = hostMakeVisible;
  h.gotoRow = hostGotoRow;
  SetCommandHost(&h);
  CommandBind(CMD_MoveLastModify, moveLastModify);
  CommandBind(CMD_MoveLastJump, moveLastJump);
  CommandBind(CMD_ModeInsert, modeInsert);
  JumpDialogBind();
  KeyMacroBindArg("MoveLine", macroStep);
  KeyMacroBindArg("MoveLineX", macroStep);
}
