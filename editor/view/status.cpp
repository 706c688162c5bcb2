// status -- the status line's text and the status bar's position pane.
//
// Invariants:
//  1. Every text handed out is cut at a whole Shift-JIS character: formats
//     go to a buffer large enough for their longest form first, and only
//     then are cut to the caller's size (SjisTruncate).
//  2. Nothing here draws or asks the window: the window side draws the
//     text, the status bar shows the pane (Host.statusSecondPane).
#include "editor/view/status.h"

#include <cstdio>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/store/document.h"
#include "editor/store/file.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "editor/store/selection.h"
#include "editor/view/medit.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wstr.h"

// Turns a document's cursor position, size, character code and state into short texts for its own
// status line and for the status bar's second pane. FormatStatusText and FormatStatusPane both
// start from CursorPosition, which settles the numbers once in a Position, so the line and the
// pane cannot disagree. Marks, code and state word are then printed into an oversized local
// buffer, and CutCopy shortens the result as the last step. Drag state, frame state and line marks
// come in through StatusHook, the active window through Host.
MODULE_ID("status", 1);

HOST_RECORD_DEFINE(StatusHooks, StatusHook, STATUS_HOOK_ROWS)

// Copies text into out (size bytes) cut at a whole character; the length.
static int CutCopy(const char *text, char *out, int size) {
  if (!out || size <= 0) return 0;
  // Has the same size as the text buffer in FormatStatusText, so nothing is lost here before the
  // cut to the caller's size.
  char cut[STATUS_LINE_MAX + STATUS_NAME_MAX + 64];
  std::snprintf(cut, sizeof cut, "%s", text);
  int n = (int)std::strlen(cut);
  // One byte of size is kept for the terminator. The length is measured again after the cut
  // because SjisTruncate may leave less than size - 1 bytes rather than split a double-byte
  // character.
  if (n > size - 1) {
    SjisTruncate(cut, size - 1);
    n = (int)std::strlen(cut);
  }
  std::memcpy(out, cut, (size_t)n + 1);
  return n;
}

// ---- the position ---------------------------------------------------------------

static int TabStopOf(const Document *doc) { return doc->tabWidth > 0 ? doc->tabWidth : 8; }

// Display columns of a whole row (tabs to the next stop).
static int32_t RowColumns(const Document *doc, const RowInfo *ri) {
  int32_t col = 0;
  int tab = TabStopOf(doc);
  // A row without text counts as 0 columns. i steps by whole characters, so the second byte of a
  // double-byte character is never tested for being a tab.
  for (int i = 0; ri->text && i < ri->length;) {
    int size = CharSizeAt(ri->text, ri->length, i);
    // A tab moves to the next stop even when it already stands on one: with stops of 8, column 10
    // goes to 16 and column 8 also goes to 16. Other characters add their byte size, a double-byte
    // one therefore two columns.
    col = ri->text[i] == '\t' ? (col / tab + 1) * tab : col + size;
    i += size;
  }
  return col;
}

// The cursor's column counted from the start of its logical line: the
// columns of the line's rows above the cursor row, then the cursor's.
static int32_t ColumnInLine(Document *doc) {
  // Example: a line wrapped into rows of 80 columns with the cursor at column 5 of its third row
  // gives 80 + 80 + 5 = 165.
  int32_t start = RowToLineStartRow(doc, doc->cursorRow);
  int32_t col = doc->cursorColumn;
  // A negative start row skips the loop and leaves the cursor's column within its own row as the
  // answer.
  for (int32_t row = start; row >= 0 && row < doc->cursorRow; row++) {
    RowInfo ri;
    // A row that cannot be fetched ends the sum; the columns gathered so far are still returned.
    if (!GetRows(doc, row, 1, &ri, nullptr) || !ri.text) break;
    col += RowColumns(doc, &ri);
  }
  return col;
}

// The numbers are ready for display, counted from 1. Readers must test pages first: it decides
// whether a is a page or a line, and c is 0 in the line form.
struct Position {
  int pages;        // the page form
  int32_t a, b, c;  // page, line, column or line, column
};

static void CursorPosition(Document *doc, Position *p) {
  // Page breaks and scrolling by lines count screen rows; otherwise the wrapped rows of one
  // logical line share that line's number.
  bool byRows = doc->scrollByLines || doc->showPageBreaks;
  int32_t r = byRows ? doc->cursorRow : RowToLine(doc, doc->cursorRow);
  if (r < 0) r = 0;
  p->pages = doc->showPageBreaks;
  if (p->pages) {
    int32_t lines = doc->pageLines ? doc->pageLines : 1;
    p->a = r / lines + 1;
    p->b = r % lines + 1;
    p->c = doc->cursorColumn + 1;
    return;
  }
  p->a = r + 1;
  // The cheap column within the row serves for scrolling by lines and for columnScroll; only the
  // remaining case adds up the wrapped rows above through ColumnInLine.
  p->b = (doc->scrollByLines || doc->columnScroll ? doc->cursorColumn : ColumnInLine(doc)) + 1;
  p->c = 0;
}

// ---- the fields ---------------------------------------------------------------------

void StatusCodeField(uint16_t code, int16_t raw0, int16_t raw1, int decimal, char *out) {
  if (code != 0xFFFF) {
    // The forms below all fill exactly 5 characters, so the fields after the code keep their
    // place: 0x41 gives "   65" in decimal and " 41  " in hex, 0x82A0 gives " 82A0".
    if (decimal) std::snprintf(out, 6, "%5d", (int)code);
    else if (code < 0x100) std::snprintf(out, 6, " %02X  ", (unsigned)code);
    else std::snprintf(out, 6, " %04X", (unsigned)code);
    return;
  }
  char a[3] = "  ", b[3] = "  ";
  // Only the low byte of a raw word is printed, and the unsigned cast keeps a negative value from
  // printing as more than two digits. A word of 0xFFFF leaves its two blanks, which holds the
  // field's width.
  if ((uint16_t)raw0 != 0xFFFF) std::snprintf(a, sizeof a, "%02X", (unsigned)(uint8_t)raw0);
  if ((uint16_t)raw1 != 0xFFFF) std::snprintf(b, sizeof b, "%02X", (unsigned)(uint8_t)raw1);
  std::snprintf(out, 6, " %s%s", a, b);
}

// Indexed directly by selectionState, 0 to 6, so this table and the English one must keep the same
// order and length.
static const char *const StateJapanese[] = {"", "選択", "選択+", "箱選択", "箱選択+", "行選択", "行選択+"};
static const char *const StateEnglish[] = {"", "Select", "Select+", "BoxSel", "BoxSel+", "LineSel", "LineSel+"};

const char *StatusStateWord(const Document *doc) {
  const Document *dragged = nullptr;
  int drag = StatusHook.dragState(&dragged);
  if (drag) {
    // While a drag is under way its state replaces the selection's: documents other than the
    // dragged one, and a read-only one, show no word even if they have a selection.
    if (dragged != doc || doc->readOnly) return "";
    if (drag == 2) return doc->vertical ? "複写中" : JapaneseMode ? "ｺﾋﾟｰ中" : "Copy";
    return JapaneseMode ? "移動中" : "Move";
  }
  int s = doc->selectionState;
  // Guards the table lookup below against a state without an entry.
  if (s < 0 || s > 6) return "";
  // A stream or box selection whose anchor is still at the cursor covers nothing, so no word
  // appears until the cursor moves away. The other states show their word even there.
  if ((s == SEL_STREAM || s == SEL_BOX) && doc->anchorRow == doc->cursorRow &&
      doc->anchorOffset == doc->cursorOffsetInRow)
    return "";
  return JapaneseMode ? StateJapanese[s] : StateEnglish[s];
}

// ---- the texts ----------------------------------------------------------------------

static bool IsActiveWindow(const Document *doc) {
  // A document may have no window at all or carry the DOC_BUFFER_NO_WINDOW mark; neither may be
  // compared with the host's active window.
  WindowRef w = doc->firstWindow;
  return w && w != DOC_BUFFER_NO_WINDOW && Host.activeDocWindow() == w;
}

static int FormatPane(const Position &p, Document *doc, char *out, int size) {
  char text[STATUS_PANE_MAX + 32];
  if (p.pages)
    std::snprintf(text, sizeof text, JapaneseMode ? "  %4d頁%3d行%3d桁" : "  %4dP %3dL %3dC ", (int)p.a,
                  (int)p.b, (int)p.c);
  else
    std::snprintf(text, sizeof text, JapaneseMode ? "  %6ld行%4d桁" : "  %6ldL %4dC ", (long)p.a, (int)p.b);
  if (KeyMacroRecording) text[0] = 'K';
  if (doc->modified) text[1] = '*';
  return CutCopy(text, out, size);
}

int FormatStatusPane(Document *doc, char *out, int size) {
  Position p;
  CursorPosition(doc, &p);
  return FormatPane(p, doc, out, size);
}

int FormatStatusText(Document *doc, char *out, int size) {
  if (!doc->showStatusLine && !PrLineStatus) return 0;
  Position p;
  CursorPosition(doc, &p);
  // The status bar is shared by the documents, so only the one in the active window may set the
  // pane; a background document being formatted would otherwise replace the position shown.
  if (PrLineStatus && IsActiveWindow(doc)) {
    char pane[STATUS_PANE_MAX];
    FormatPane(p, doc, pane, sizeof pane);
    Host.statusSecondPane(pane);
  }
  // Must come after the pane update: a document that hides its own status line still reports its
  // position to the status bar.
  if (!doc->showStatusLine || !out || size <= 0) return 0;

  char code[6];
  StatusCodeField((uint16_t)doc->charCode, doc->cursorChar[0], doc->cursorChar[1], StatusKanjiCode == 3,
                  code);
  uint32_t bytes = DocByteSize(doc);
  // The tenth is truncated, not rounded: 1536 bytes give 1.5, 2047 bytes give 1.9. Taking the
  // remainder first keeps the product at 10230 or less, so it cannot overflow for large documents.
  unsigned kb = bytes / 1024, tenths = (bytes % 1024) * 10 / 1024;
  // The Japanese blank is a full-width one, as wide as the mark it stands in for, so the line does
  // not jump when the document becomes modified.
  const char *mod = doc->modified ? (JapaneseMode ? "変" : "*") : (JapaneseMode ? "　" : " ");
  const char *ro = doc->readOnly ? (JapaneseMode ? "禁" : "R") : (JapaneseMode ? "　" : " ");
  const char *state = StatusStateWord(doc);

  char text[STATUS_LINE_MAX + STATUS_NAME_MAX + 64];
  if (p.pages)
    std::snprintf(text, sizeof text,
                  JapaneseMode ? "%4d頁%3d行%3d桁%5lu.%1uKB%s %s %s %-8s " : "%4dP %3dL %3dC %5lu.%1uKB%s %s %s %-8s ",
                  (int)p.a, (int)p.b, (int)p.c, (unsigned long)kb, tenths, code, mod, ro, state);
  else
    std::snprintf(text, sizeof text,
                  JapaneseMode ? "%6ld行%4d桁%5lu.%1uKB%s %s %s %-8s " : "%6ldL %4dC %5lu.%1uKB%s %s %s %-8s ",
                  (long)p.a, (int)p.b, (unsigned long)kb, tenths, code, mod, ro, state);
  size_t used = std::strlen(text);
  // The name is appended only when captions are hidden and both the frame and this active document
  // are maximised, since no title then shows it.
  if (AppMaxHideCaption && StatusHook.frameMaximised() && IsActiveWindow(doc) && StoreHook.isMaximised(doc) &&
      doc->name) {
    // Room for one byte more than the limit, so that an overlong name is still overlong when
    // SjisTruncate cuts it and the cut falls on a whole character.
    char name[STATUS_NAME_MAX + 2];
    std::snprintf(name, sizeof name, "%s", doc->name);
    SjisTruncate(name, STATUS_NAME_MAX);
    std::snprintf(text + used, sizeof text - used, "%s", name);
    used = std::strlen(text);
  }
  if (DebugFlag(-1))
    std::snprintf(text + used, sizeof text - used, ":len=%6ld %d %d", (long)bytes, (int)doc->editCounter,
                  (int)StatusHook.markedLines(doc));
  return CutCopy(text, out, size);
}
