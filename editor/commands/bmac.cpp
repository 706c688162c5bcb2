// bmac -- the macro host: the symbol table the macro library resolves names
// against, MacroCallback through which a running macro reads and sets the
// editor's variables and calls its procedures and commands, the run loops,
// the automatic macros and the macro commands.
//
// Invariants:
//  1. One run at a time: MacroRunning is set for the whole of every run,
//     the automatic procedures included; an event that comes meanwhile is
//     dropped.
//  2. AutoEventKind and AutoEventDocument are set only around an automatic
//     run and are 0 afterwards.
//  3. Every string argument a procedure takes from MacroCalc is given back
//     (MacroFunction 1) on every path, refused calls included.
//  4. Macro command ids are 6001 + the index into the command list, at most
//     MACRO_COMMAND_LAST; a registration past it is refused and traced.
#include "editor/commands/bmac.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/bmacvar.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/dialog.h"
#include "editor/commands/opendlg.h"
#include "editor/search/listcmd.h"
#include "editor/search/search.h"
#include "editor/search/tagchar.h"
#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/search/keyword.h"
#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/letter.h"
#include "editor/store/openfile.h"
#include "editor/store/paths.h"
#include "editor/store/rows.h"
#include "editor/store/save.h"
#include "editor/store/selection.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wstr.h"

// Runs macros through a separately bound macro library and answers that library's questions about
// the editor. MacroStartup binds the library and hands it the symbol table and MacroCallback; the
// library then names an item by its index in that table, and MacroCallback checks the item's
// flags, chooses the document, leaves the operands in M and calls the handler. RunMacroFile
// compiles and steps a macro file, while RunMacroProc steps the auto-macro procedures compiled at
// start-up; both go through StepLoop and hold MacroRunning meanwhile. The frame and the auto-macro
// file must be set before MacroStartup, which uses both. Strings handed to the library live in
// shared buffers that later results overwrite.
MODULE_ID("bmac", 3);

// 1 from the moment MacroStartup has stored the library's entries until MacroShutdown clears them.
// M.lib holds null entries outside that time, so a path that may run without the library tests
// this first, as RaiseError does.
int MacrosEnabled;
// 0 outside an event; 1 AutoKey, 2 AutoVKey, 3 AutoOpen, 4 AutoOpened, 5 AutoClosed and registered
// close macros, 6 AutoExit, 7 AutoZKey, 8 AutoInit, 9 registered save macros. The numbers are not
// the AE_ indexes: AutoOpened has index 2 but kind 4.
int AutoEventKind;

namespace {

// ---- run state ---------------------------------------------------------------

struct {
  MacroLibraryEntries lib;          // bound while MacrosEnabled
  int stop;                         // MacroStop: ends the step loop
  Document *document;               // MacroDocument
  Document *eventDocument;          // AutoEventDocument
  // What this holds depends on the item: a number for an indexed variable, a string record for an
  // item that takes a string, and for a procedure the address of the library's source cursor, from
  // which NextArg reads.
  MacroValue argument;              // MacroArgument
  // Written by MacroCallback just before a handler is called to assign. A number is held as it is;
  // a string arrives as a pointer to terminated text, unlike string arguments, which are counted
  // records.
  MacroValue newValue;              // MacroNewValue
  char status[MACRO_STATUS_SIZE];   // MacroStatusText
  int stopSearchBad;                // StopSearchBadFlag
  char *jump;                       // JumpMacroSpec
  int key, vkey;                    // @Key, @VKey
  WindowRef target;                 // MacroTargetWindow: 0 the active window
  int getHwndNext;                  // @GetHwnd's next slot, -1 restart
  int repaintAll;                   // a text procedure asks for every window
  int frameRedrawOff;               // @Redraw switched the frame's painting off
  int windowVars[5];                // @WindowVar(1..5)
  char programDir[WPATH_BUF];
  void *frame;
  char *autoFile;                   // AutoMacroFile
  MacroContext autoContext;         // kept from start-up to exit
  int autoCompiled;
  // Indexed by the AE_ values. A 0 means there is no such procedure, and RunAuto and the key
  // functions then leave without touching the run state.
  uint32_t autoEntry[8];            // AutoKey .. AutoInit
  char **commands;                  // MacroCommandList
  int commandCount, commandCapacity;
} M;

// The order must match AutoNames: MacroStartup looks up AutoNames[i] and stores the entry at
// autoEntry[i], so moving a name in one list alone would run the wrong procedure for an event.
enum { AE_KEY, AE_VKEY, AE_OPENED, AE_OPEN, AE_CLOSED, AE_EXIT, AE_ZKEY, AE_INIT };
const char *const AutoNames[8] = {"AutoKey",   "AutoVKey", "AutoOpened", "AutoOpen",
                                  "AutoClosed", "AutoExit", "AutoZKey",  "AutoInit"};

// @Global$: forty named strings.
enum { GLOBALS = 40, GLOBAL_NAME_MAX = 255 };
// A slot is either free, with both pointers null, or in use, with both set. Global restores this
// after a failed allocation too, so a reader may use the value of a slot whose name matched
// without testing it.
struct {
  char *name, *value;
} Globals[GLOBALS];

// String results: one record, the 540-byte work buffer and the line buffer.
MacroStringResult Result;
char Work[MACRO_STATUS_SIZE];
char LineBuffer[MACRO_LINE_BUFFER];

// Returns the address of the one shared record, so a second string result replaces the first. An
// empty string is given as length 0 with a null text pointer.
MacroValue StringResult(const char *text, int length) {
  Result.length = (uint16_t)length;
  Result.text = length ? text : nullptr;
  return (MacroValue)&Result;
}
// Copies into Work, cutting the text at the buffer's size, so the result does not depend on how
// long the caller's string lives. A null text becomes the empty string.
MacroValue WorkResult(const char *text) {
  std::snprintf(Work, sizeof Work, "%s", text ? text : "");
  return StringResult(Work, (int)std::strlen(Work));
}

const char MacroTitle[] = "マクロ";
enum { MESSAGE_FLAGS = 97 };  // OK, Escape

void MacroMessage(const char *title, const char *text) {
  MessageDialogPrintf(title, MESSAGE_FLAGS, 0, "%s", text);
}

// Reports the error to the library and marks the run as stopped, but returns to its caller like
// any function. A handler must therefore leave by itself afterwards; StepLoop ends once the
// current step has come back.
void RaiseError(int code) {
  M.stop = 1;
  if (MacrosEnabled) M.lib.function(MACRO_FN_RAISE, code, 0);
}

// The macro language's true is -1, with all bits set, while the editor's own flags hold 1.
// Handlers convert here instead of returning a flag as it stands.
MacroValue Truth(int v) { return v ? -1 : 0; }

// ---- the editor around a change ------------------------------------------------

WindowRef TargetWindow() {
  // A window chosen by @Activehwnd2 may have been closed by the macro since, so it is tested
  // before use. With no active document window either, input goes to the MDI client, which lets
  // commands that need no document still be dispatched.
  if (M.target && Host.isWindow(M.target)) return M.target;
  WindowRef w = Host.activeDocWindow();
  return w ? w : Host.mdiClient();
}
void MacroRunCommand(int value, int kind) { DispatchInput(TargetWindow(), value, kind); }
// During AutoOpen, AutoClosed, AutoExit and AutoInit the edit brackets are left out, so Snapshot
// and Update do nothing. The other events, the registered save macros' 9 included, keep them.
bool RepaintSkipped() { return AutoEventKind == 3 || AutoEventKind == 5 || AutoEventKind == 6 || AutoEventKind == 8; }
// Opens the bracket that Update closes. Handlers check their input first, then call Snapshot,
// change the text or cursor and call Update, so a refused call leaves the bracket unopened.
void Snapshot() {
  if (!RepaintSkipped()) MacroRunCommand(0, INPUT_BEFORE_EDIT);
}
void Update() {
  if (!RepaintSkipped()) MacroRunCommand(0, INPUT_AFTER_EDIT);
}

// ---- arguments of procedures ---------------------------------------------------

struct Args {
  // Points at the library's own cursor in the macro source, so reading an argument moves the
  // library on as well. The cursor turns null when an expression fails, which NextArg takes as a
  // failure already reported.
  const char **source;
  MacroValue given[4];  // strings to give back
  int count;
};

// Must come after the last use of any string argument's text. The count goes back to 0, so calling
// it a second time frees nothing twice.
void GiveBack(Args *a) {
  for (int i = 0; i < a->count; i++) M.lib.function(MACRO_FN_FREE_STRING, a->given[i], 0);
  a->count = 0;
}

// The next argument: 1 read, 0 failed (already reported).  first: no "," before it.
int NextArg(Args *a, int type, MacroValue *out, bool first) {
  if (!*a->source) return 0;
  if (!first) {
    const char *p = *a->source;
    while (*p == ' ' || *p == '\t') p++;
    // Later arguments must stand behind a comma. From the source ` , 5` the blanks are skipped,
    // the comma is found and the cursor is set just behind it, so calc reads 5.
    if (*p != ',') {
      RaiseError(MACRO_ERR_COMMA);
      return 0;
    }
    *a->source = p + 1;
  }
  int got = 0;
  MacroValue v = M.lib.calc(a->source, &got);
  if (!*a->source) return 0;
  // The string is noted before its type is checked: when a number was wanted and a string came,
  // the call is refused but GiveBack still returns the string.
  if (got == MACRO_TYPE_STRING && a->count < 4) a->given[a->count++] = v;
  if (got != type) {
    RaiseError(MACRO_ERR_TYPE);
    return 0;
  }
  *out = v;
  return 1;
}

// Only looks ahead and leaves the cursor where it is, so the following NextArg finds the comma
// itself. A null cursor, left by a failed expression, counts as no more arguments.
bool MoreArgs(const Args *a) {
  const char *p = *a->source;
  if (!p) return false;
  while (*p == ' ' || *p == '\t') p++;
  return *p == ',';
}

const MacroStringArg *StringArg(MacroValue v) { return (const MacroStringArg *)v; }
int StringArgLength(MacroValue v) { return StringArg(v)->lengthBits & MACRO_STRING_LENGTH_MASK; }

// ---- text and cursor --------------------------------------------------------------

Document *Doc() { return M.document; }

// Macros count from 1 and the store from 0: 5 becomes 4. Both 0 and negative numbers become 0, so
// they mean the first row and need no error.
int32_t RowArg(int32_t n) { return n > 0 ? n - 1 : 0; }

// Rows are loaded as far as the one wanted before it is asked for. True means r is filled and
// r->text is not null; callers must not read r after false.
bool ReadRow(Document *doc, int32_t row, RowInfo *r) {
  if (row < 0) return false;
  EnsureRowsLoaded(doc, row);
  return GetRows(doc, row, 1, r, nullptr) && r->text;
}

// The pattern of the variable handlers: op 0 returns the value, any other op stores M.newValue.
// What an assignment returns does not matter, since MacroCallback returns 0 to the library in that
// case.
MacroValue Line(int op) {
  Document *doc = Doc();
  if (!op) return doc->cursorRow + 1;
  Snapshot();
  Host.gotoRow(doc, RowArg((int32_t)M.newValue), 0x8006);
  Update();
  return 0;
}

// XLeft = n: the left column n - 1 rounded down to a multiple of 8, reached
// by scrolling one step at a time while the column still changes.
MacroValue XLeft(int op) {
  Document *doc = Doc();
  if (!op) return doc->leftColumn + 1;
  int32_t want = (int32_t)M.newValue - 1;
  if (want < 0) want = 0;
  // Clears the low three bits: XLeft = 20 gives 19 and then 16, the nearest multiple of 8 below.
  want &= ~7;
  // Two limits keep this from looping forever: at most 4096 steps, and an end as soon as a step
  // leaves the column unchanged, as at the edge of the scroll range.
  for (int guard = 0; guard < 4096 && doc->leftColumn != want; guard++) {
    int before = doc->leftColumn;
    MacroRunCommand(doc->leftColumn < want ? (int)IDM_ScrollRight : (int)IDM_ScrollLeft, INPUT_COMMAND);
    if (doc->leftColumn == before) break;
  }
  return 0;
}

MacroValue XDisplay(int op) {
  Document *doc = Doc();
  if (!op) return doc->cursorColumn + 1;
  Snapshot();
  // The wanted column is set together with the real one, so the two agree after the assignment.
  doc->wantedColumn = doc->cursorColumn = RowArg((int32_t)M.newValue);
  Update();
  return 0;
}

// BytePos = n: offset n - 1 in the cursor row, on a character's first byte;
// past the end of a row that goes on in the next row, its last character.
MacroValue BytePos(int op) {
  Document *doc = Doc();
  if (!op) return doc->cursorOffsetInRow + 1;
  RowInfo r;
  if (!ReadRow(doc, doc->cursorRow, &r)) return 0;
  int32_t want = RowArg((int32_t)M.newValue), at = 0, last = 0;
  bool continues = r.endKind == 3;
  // Steps over whole characters until the next one would pass the wanted offset. For a row of a
  // one-byte, a two-byte and a one-byte character, BytePos = 3 wants offset 2: at becomes 1, the
  // two-byte character would reach 3, and the cursor stays at 1, its first byte.
  while (at < r.length) {
    int step = IsSjisLead(r.text[at]) && at + 1 < r.length ? 2 : 1;
    if (at + step > want) break;
    last = at;
    at += step;
  }
  // In a row with endKind 3 the offset behind the last byte belongs to the next row. With 80
  // one-byte characters and BytePos = 200, at ends at 80 and last is 79, so the cursor goes to 79.
  if (at >= r.length && continues && r.length) at = last;
  Snapshot();
  doc->cursorOffsetInRow = at;
  doc->wantedColumn = -1;
  Update();
  return 0;
}

MacroValue BytePosCr(int op) {
  Document *doc = Doc();
  RowInfo r;
  if (!ReadRow(doc, doc->cursorRow, &r)) return 0;
  // The row's text points into its line's record, so the difference is where the row starts in the
  // line. A row starting at byte 80 with the cursor at offset 5 reads 86.
  if (!op) return (r.text - RecText(r.record)) + doc->cursorOffsetInRow + 1;
  Snapshot();
  CursorToLineIndex(doc, r.line, RowArg((int32_t)M.newValue));
  Update();
  return 0;
}

// The argument names a screen row; the answer is the number of rows taken by the whole line that
// row belongs to, whichever of its rows was named.
MacroValue LineCount(int) {
  RowInfo r;
  if (!ReadRow(Doc(), RowArg((int32_t)M.argument), &r)) return 0;
  return RecRows(r.record);
}

MacroValue TextSelect(int) {
  enum { SELECT_TEXT_MAX = 265 };
  char text[SELECT_TEXT_MAX + 1] = "";
  // Without a selection nothing is copied and the result is empty. The text is capped at
  // SELECT_TEXT_MAX bytes, and the local buffer has one more for the terminator.
  int n = Doc()->selectionState ? GetSelectedTextInLine(Doc(), text, SELECT_TEXT_MAX, 0) : 0;
  if (n <= 0) return StringResult(nullptr, 0);
  std::memcpy(Work, text, n);
  Work[n] = 0;
  return StringResult(Work, n);
}

// The offset in its line of a row's offset; -1 when the row cannot be read.
int32_t LineOffset(Document *doc, int32_t row, int32_t offset) {
  RowInfo r;
  if (!ReadRow(doc, row, &r)) return -1;
  // An offset past the row's text counts as the row's end, so the position in the line cannot run
  // beyond what this row holds.
  if (offset > r.length) offset = r.length;
  return (int32_t)(r.text - RecText(r.record)) + offset;
}
MacroValue SelectBytePosCr(bool end) {
  Document *doc = Doc();
  if (!doc->selectionState) return 0;
  int32_t a = LineOffset(doc, doc->anchorRow, doc->anchorOffset);
  int32_t c = LineOffset(doc, doc->cursorRow, doc->cursorOffsetInRow);
  if (a < 0 || c < 0) return 0;
  int32_t first, second;
  // On different rows the row order decides, because the offsets may belong to different lines.
  // Anchor row 2 at offset 50 and cursor row 5 at offset 3 give start 51 and end 4. On the same
  // row the smaller offset is the start.
  if (doc->anchorRow != doc->cursorRow) {
    bool anchorFirst = doc->anchorRow < doc->cursorRow;
    first = anchorFirst ? a : c;
    second = anchorFirst ? c : a;
  } else {
    first = a < c ? a : c;
    second = a < c ? c : a;
  }
  return (end ? second : first) + 1;
}
MacroValue SelectStartBytePosCr(int) { return SelectBytePosCr(false); }
MacroValue SelectEndBytePosCr(int) { return SelectBytePosCr(true); }

// Gives the character under the cursor as one number, with two negative values for places without
// one: -223 at the end of the last row or when the row cannot be read, -224 at the end of any
// other row.
MacroValue Code(int) {
  Document *doc = Doc();
  RowInfo r;
  if (!ReadRow(doc, doc->cursorRow, &r)) return -223;
  int32_t at = doc->cursorOffsetInRow;
  if (at >= r.length) return (uint32_t)doc->cursorRow + 1 >= doc->totalRows ? -223 : -224;
  int c = r.text[at];
  // A two-byte character is returned as lead * 256 + trail: the bytes 0x82 0xA0 give 33280 + 160 =
  // 33440. A lead byte that is last in the row has no partner and is returned alone. 0xFF is
  // paired with the byte after it in the same way.
  if (at + 1 < r.length && (IsSjisLead(c) || c == 0xFF)) return c * 256 + r.text[at + 1];
  return c;
}

MacroValue TextRow(int) {
  RowInfo r;
  if (!ReadRow(Doc(), RowArg((int32_t)M.argument), &r)) return StringResult(nullptr, 0);
  // One byte of LineBuffer is kept for the terminator, so a longer row is cut at MACRO_LINE_BUFFER
  // - 1 bytes.
  int n = r.length < MACRO_LINE_BUFFER - 1 ? r.length : MACRO_LINE_BUFFER - 1;
  std::memcpy(LineBuffer, r.text, n);
  LineBuffer[n] = 0;
  return StringResult(LineBuffer, n);
}

// The whole line through the line buffer: a line holds at most 4096 bytes.
MacroValue TextLine(int) {
  RowInfo r;
  if (!ReadRow(Doc(), RowArg((int32_t)M.argument), &r)) return StringResult(nullptr, 0);
  int n = RecLength(r.record);
  if (n > MACRO_LINE_BUFFER - 1) n = MACRO_LINE_BUFFER - 1;
  std::memcpy(LineBuffer, RecText(r.record), n);
  LineBuffer[n] = 0;
  return StringResult(LineBuffer, n);
}

// Gives a path to the macro with backslashes as separators, converting a copy in Work so that the
// document's own path keeps its form.
MacroValue PathResult(const char *path) {
  std::snprintf(Work, sizeof Work, "%s", path ? path : "");
  for (char *p = Work; *p; p++) {
    // A double-byte character is stepped over whole, so its second byte is not looked at as a
    // separator. The test of p[1] keeps a lone lead byte at the end from carrying the loop past
    // the terminator.
    if (IsSjisLead((unsigned char)*p) && p[1]) p++;
    else if (*p == '/') *p = '\\';
  }
  return StringResult(Work, (int)std::strlen(Work));
}
MacroValue Pathname(int) { return PathResult(Doc()->path); }
MacroValue Filename(int) { return WorkResult(Doc()->name); }
MacroValue Select(int) { return Doc()->selectionState; }
MacroValue SelectLine(int end) {
  Document *doc = Doc();
  if (!doc->selectionState) return 0;
  int32_t a = doc->anchorRow, c = doc->cursorRow;
  // Chooses the smaller row for the start and the larger for the end. Anchor 3 and cursor 7: for
  // end 0 both sides are true and a gives 4; for end 1 they differ and c gives 8. With anchor and
  // cursor exchanged the results are the same.
  return ((a < c) == (end == 0) ? a : c) + 1;
}
MacroValue SelectStartLine(int) { return SelectLine(0); }
MacroValue SelectEndLine(int) { return SelectLine(1); }

// A text that ends inside a double-byte character.
bool CutsCharacter(const char *t, int n) {
  // Walks by whole characters and compares where it lands. One single-byte character and a lead
  // byte, n = 2, go 0, 1, 3; since 3 is not 2, the text ends inside a character.
  int i = 0;
  while (i < n) i += IsSjisLead((unsigned char)t[i]) ? 2 : 1;
  return i != n;
}

// Change row, offset, count, text: the bytes replaced in the row's line.
MacroValue Change(int) {
  Document *doc = Doc();
  // Refused before any argument is read, so there is no string to give back on this way out.
  if (!IsEditable(doc)) return RaiseError(MACRO_ERR_READ_ONLY), 0;
  Args a{(const char **)M.argument, {}, 0};
  MacroValue row = 0, offset = 0, count = 0, text = 0;
  // The row counts from 1, but the offset is used as it is and counts from 0, in the whole line
  // and not in the row. `Change 3, 0, 2, "xy"` replaces the first two bytes of the line that row 3
  // belongs to. Row 0 changes nothing and raises no error.
  if (NextArg(&a, MACRO_TYPE_NUMBER, &row, true) && NextArg(&a, MACRO_TYPE_NUMBER, &offset, false) &&
      NextArg(&a, MACRO_TYPE_NUMBER, &count, false) && NextArg(&a, MACRO_TYPE_STRING, &text, false) &&
      row != 0) {
    int n = StringArgLength(text);
    const uint8_t *t = (const uint8_t *)StringArg(text)->text;
    RowInfo r;
    int32_t at = RowArg((int32_t)row);
    bool readable = ReadRow(doc, at, &r);
    int len = readable ? RecLength(r.record) : 0;
    // All checks stand before Snapshot, so a refused call leaves the text untouched. They cover a
    // row that cannot be read, a range outside the line, new text ending in half a character, and
    // a line that would grow too long.
    if (!readable || offset < 0 || count < 0 || offset + count > len || CutsCharacter((const char *)t, n) ||
        LineEditWouldOverflow(doc, at, (int32_t)offset, (int32_t)count, t, n)) {
      RaiseError(MACRO_ERR_RANGE);
    } else {
      Snapshot();
      ReplaceInLine(doc, at, (int32_t)offset, (int32_t)count, t, n, LINE_FLAGS_KEEP);
      // The new text may take fewer rows than the old. A cursor row now beyond the end is moved to
      // the last row before Update runs, which would otherwise find the cursor on a row that is
      // gone.
      if (doc->totalRows && (uint32_t)doc->cursorRow >= doc->totalRows) doc->cursorRow = (int32_t)doc->totalRows - 1;
      Update();
      M.repaintAll = 1;
    }
  }
  GiveBack(&a);
  return 0;
}

// Input, Insert, OverWrite: text [, number].
MacroValue PutProcedure(int kind) {
  // The shared body of three procedures: kind 0 types the text, 1 inserts it, 2 overwrites. The
  // optional number defaults to 1 and is handed on as a yes or no by kinds 1 and 2; kind 0 accepts
  // it without using it.
  Document *doc = Doc();
  Args a{(const char **)M.argument, {}, 0};
  MacroValue text = 0, number = 1;
  bool ok = NextArg(&a, MACRO_TYPE_STRING, &text, true) &&
            (!MoreArgs(&a) || NextArg(&a, MACRO_TYPE_NUMBER, &number, false));
  // This check comes after the arguments were read, so it clears ok instead of returning and lets
  // the call reach GiveBack.
  if (ok && !IsEditable(doc)) {
    RaiseError(MACRO_ERR_READ_ONLY);
    ok = false;
  }
  int n = ok ? StringArgLength(text) : 0;
  if (ok && n) {
    const char *t = StringArg(text)->text;
    if (CutsCharacter(t, n)) {
      RaiseError(MACRO_ERR_RANGE);
    } else {
      Snapshot();
      if (kind == 0) TypeText(doc, t, n);
      else if (kind == 1) PutTextInsert(doc, t, n, number != 0);
      else PutTextOverwrite(doc, t, n, number != 0);
      Update();
    }
  }
  GiveBack(&a);
  return 0;
}
MacroValue Input(int) { return PutProcedure(0); }
MacroValue Insert(int) { return PutProcedure(1); }
MacroValue OverWrite(int) { return PutProcedure(2); }

// ---- keys and windows --------------------------------------------------------------

MacroValue Key(int op) {
  // Inside AutoKey this is how a macro changes what was typed: RunAutoKey puts the character here
  // before the run and returns whatever stands here afterwards.
  if (op) M.key = (int)M.newValue;
  return M.key;
}
MacroValue VKey(int op) {
  if (op) M.vkey = (int)M.newValue;
  return M.vkey;
}
MacroValue Shift(int) {
  // Bits are added for the keys held: Shift 1, Ctrl 2, Alt 4. Shift and Alt together read as 5.
  return (Host.keyHeld(0x10) ? 1 : 0) + (Host.keyHeld(0x11) ? 2 : 0) + (Host.keyHeld(0x12) ? 4 : 0);
}
// A document kept as a mere buffer carries a marker in place of a window; it reads as 0 so that a
// macro does not get the marker as a handle.
MacroValue Hwnd(int) {
  Document *doc = Doc();
  return doc && doc->firstWindow != DOC_BUFFER_NO_WINDOW ? (MacroValue)doc->firstWindow : 0;
}
MacroValue FrameHwnd(int) { return (MacroValue)M.frame; }
MacroValue EditCount(int) { return Host.query(Q_OPEN_WINDOWS, nullptr); }
MacroValue EditCount2(int) { return Host.query(Q_OPEN_VIEWS, nullptr); }
MacroValue WindowVar(int op) {
  if (op) Doc()->windowVar = (int32_t)M.newValue;
  return Doc()->windowVar;
}
MacroValue EditorWindowVar(int op) {
  MacroValue n = M.argument;
  if (n < 1 || n > 5) {
    RaiseError(MACRO_ERR_RANGE);
    return 0;
  }
  if (op) M.windowVars[n - 1] = (int)M.newValue;
  return M.windowVars[n - 1];
}

// @Global$(name): the argument is a string the library owns for the call.
MacroValue Global(int op) {
  const MacroStringArg *a = StringArg(M.argument);
  int n = a ? StringArgLength(M.argument) : 0;
  // A name that is too long is refused rather than cut, since two long names could otherwise end
  // up as the same variable.
  if (n > GLOBAL_NAME_MAX) {
    RaiseError(MACRO_ERR_TOO_LONG);
    return 0;
  }
  char name[GLOBAL_NAME_MAX + 1];
  std::memcpy(name, a ? a->text : "", n);
  name[n] = 0;
  int found = -1, free = -1;
  // One pass finds both the slot with this name and the first free one, so an existing name is
  // reused even when an earlier slot has become free.
  for (int i = 0; i < GLOBALS; i++) {
    if (Globals[i].name && !std::strcmp(Globals[i].name, name)) found = i;
    if (!Globals[i].name && free < 0) free = i;
  }
  if (!op) {
    if (found < 0) return StringResult(nullptr, 0);
    int len = (int)std::strlen(Globals[found].value);
    if (len > MACRO_LINE_BUFFER - 1) len = MACRO_LINE_BUFFER - 1;
    std::memcpy(LineBuffer, Globals[found].value, len);
    LineBuffer[len] = 0;
    return StringResult(LineBuffer, len);
  }
  const char *value = (const char *)M.newValue;
  if (found >= 0) {
    std::free(Globals[found].value);
    Globals[found].value = nullptr;
    // Assigning an empty string deletes the variable and frees its slot. That makes an unset name
    // and an empty one read alike, and lets a macro make room among the forty.
    if (!value || !*value) {
      std::free(Globals[found].name);
      Globals[found].name = nullptr;
      return 0;
    }
    Globals[found].value = strdup(value);
    // When the copy fails the name is dropped as well, so that no slot is left with a name and no
    // value.
    if (!Globals[found].value) {
      std::free(Globals[found].name);
      Globals[found].name = nullptr;
    }
    return 0;
  }
  if (!value || !*value || free < 0) return 0;  // forty names: a new one is dropped
  Globals[free].name = strdup(name);
  Globals[free].value = strdup(value);
  if (!Globals[free].name || !Globals[free].value) {
    std::free(Globals[free].name);
    std::free(Globals[free].value);
    Globals[free].name = Globals[free].value = nullptr;
  }
  return 0;
}

// Redraw: the document window's painting.
MacroValue Redraw(int op) {
  Document *doc = Doc();
  WindowRef w = doc->firstWindow;
  if (!op) return Truth(!doc->paintingOff);
  bool on = M.newValue != 0;
  Host.setRedraw(w, on);
  doc->paintingOff = on ? 0 : 1;
  // Painting missed while it was off is made up for by invalidating the window, and by repainting
  // all windows when the run ends. A macro that does not switch painting back on has it restored
  // by EndOfRun.
  if (on) {
    Host.invalidate(w);
    M.repaintAll = 1;
  }
  return 0;
}

// @Redraw: the frame's painting (0 off, 2 on only, else on and redrawn).
MacroValue FrameRedraw(int op) {
  if (!op) return Truth(M.frameRedrawOff);
  int v = (int)M.newValue;
  MacroFrameRedraw(v);
  // Remembered so that EndOfRun can turn the frame's painting on again when the macro ends without
  // doing so.
  M.frameRedrawOff = v == 0;
  return 0;
}

// Document windows: slots with a window (the buffers' marker is none).
WindowRef SlotWindow(int slot) {
  Document *d = DocAt(slot);
  return d && d->firstWindow && d->firstWindow != DOC_BUFFER_NO_WINDOW ? d->firstWindow : nullptr;
}

MacroValue FindWindowVar(int) {
  for (int slot = 0; slot < DOC_SLOTS; slot++)
    if (SlotWindow(slot) && DocAt(slot)->windowVar == (int32_t)M.argument) return (MacroValue)SlotWindow(slot);
  return 0;
}

// Walks the document windows over several calls. A nonzero argument, or the -1 set at the start of
// a run, begins again at slot 0; later calls with 0 go on behind the slot last returned. Once the
// slots are used up it keeps returning 0 until restarted.
MacroValue GetHwnd(int) {
  if (M.argument || M.getHwndNext < 0) M.getHwndNext = 0;
  while (M.getHwndNext < DOC_FILE_SLOTS) {
    WindowRef w = SlotWindow(M.getHwndNext++);
    if (w) return (MacroValue)w;
  }
  return 0;
}

// The document whose first or second window is w, or null.
Document *DocumentOfWindow(WindowRef w) {
  for (int slot = 0; w && slot < DOC_SLOTS; slot++) {
    Document *d = DocAt(slot);
    if (SlotWindow(slot) && (d->firstWindow == w || d->secondWindow == w)) return d;
  }
  return nullptr;
}

MacroValue ActiveFile(int) {
  int n = StringArgLength(M.argument);
  if (n >= WPATH_MAX) return RaiseError(MACRO_ERR_TOO_LONG), 0;
  char path[WPATH_BUF];
  std::memcpy(path, StringArg(M.argument)->text, n);
  path[n] = 0;
  // A nonzero result means the path could not be normalized; the macro then reads 0 and goes on,
  // as it does when the file is not open in a window.
  if (NormalizePath(path)) return 0;
  int slot = FindDocByPath(path);
  WindowRef w = slot >= 0 ? SlotWindow(slot) : nullptr;
  if (!w) return 0;
  OpenFileHook.raiseWindow(w);
  return (MacroValue)w;
}

// A procedure's one number argument: 1 read, 0 reported.
int OneNumber(MacroValue *out) {
  Args a{(const char **)M.argument, {}, 0};
  int ok = NextArg(&a, MACRO_TYPE_NUMBER, out, true);
  GiveBack(&a);
  return ok;
}

MacroValue Activehwnd(int) {
  MacroValue w = 0;
  if (!OneNumber(&w)) return 0;
  Document *d = DocumentOfWindow((WindowRef)w);
  if (!d) return RaiseError(MACRO_ERR_RANGE), 0;
  // A document may have two windows; the handle the macro gave decides which of them is raised.
  OpenFileHook.raiseWindow((WindowRef)w == d->secondWindow ? d->secondWindow : d->firstWindow);
  return 0;
}

// Redirects the run without raising a window: later commands and document items go to M.target. An
// argument of 0 means the active window, and choosing the active window clears the target, so the
// run follows the active window again.
MacroValue Activehwnd2(int) {
  MacroValue w = 0;
  if (!OneNumber(&w)) return 0;
  WindowRef target = w ? (WindowRef)w : Host.activeDocWindow();
  if (!DocumentOfWindow(target)) return RaiseError(MACRO_ERR_RANGE), 0;
  M.target = target == Host.activeDocWindow() ? nullptr : target;
  return 0;
}

MacroValue ActiveFrame(int) {
  MacroActivateFrame();
  return 0;
}

// ---- editor state -------------------------------------------------------------------

MacroValue Err(int) { return Truth(CommandError); }
MacroValue Version(int) { return MACRO_VERSION; }
MacroValue StopSearchBad(int op) {
  if (op) {
    M.stopSearchBad = M.newValue != 0;
    // Assigning the flag also resets the search result to found, so a miss from before the
    // assignment does not count as one after it.
    SearchFound = 1;
  }
  return Truth(M.stopSearchBad);
}

// A file name argument of at most WPATH_MAX - 1 bytes: 1, or 0 with 18 raised.
int FileNameArgument(MacroValue arg, char *out) {
  int n = StringArgLength(arg);
  if (n >= WPATH_MAX) return RaiseError(MACRO_ERR_TOO_LONG), 0;
  std::memcpy(out, StringArg(arg)->text, n);
  out[n] = 0;
  return 1;
}
// @OpenFile(file): opens the file and gives the window it made current.  The
// name passes the checks the open dialog makes: its length, no device name.
int OpenFileCodeChoice;
MacroValue OpenFile(int) {
  char path[WPATH_BUF];
  if (!FileNameArgument(M.argument, path)) return 0;
  // A name that fails these checks sets CommandError, which @Err reads, and the macro runs on. A
  // name that is too long raises an error and stops the run.
  if (!path[0] || IsReservedDeviceName(path) || NormalizePath(path)) {
    CommandError = 1;
    return 0;
  }
  static const int Types[] = {OPENDOC_FILE, OPENDOC_SJIS, OPENDOC_EUC};
  // OpenFileCodeChoice is 0, 1 or 2, because @OpenFileCode refuses other values and a run starts
  // with 0. It can therefore index Types without a further check.
  if (OpenDocWindow(path, Types[OpenFileCodeChoice], -1) != OPENDOC_OK) return 0;
  return (MacroValue)Host.activeDocWindow();
}

// The document's registered macros: 20 texts, 0-9 close, 10-19 save.
enum { REGISTERED_PER_KIND = 10 };
// One array of 20 pointers holds both kinds, so the entry is kind * 10 + i: the fourth save macro
// stands at 13. Entries are filled from the front, and the first null ends a kind's list.
char **RegisteredOf(Document *doc) { return (char **)doc->macros; }

MacroValue RegisterDocumentMacro(int kind) {
  Document *doc = Doc();
  Args a{(const char **)M.argument, {}, 0};
  MacroValue text = 0;
  if (NextArg(&a, MACRO_TYPE_STRING, &text, true)) {
    int n = StringArgLength(text);
    // The table is made at the first registration and stays with the document until
    // FreeRegisteredMacros. If that allocation fails the loop is skipped and the call ends with
    // the no-room error.
    if (!doc->macros) doc->macros = std::calloc(2 * REGISTERED_PER_KIND, sizeof(char *));
    char **table = RegisteredOf(doc);
    int place = -1;
    bool known = false;
    for (int i = 0; table && i < REGISTERED_PER_KIND; i++) {
      char *e = table[kind * REGISTERED_PER_KIND + i];
      if (!e) {
        place = i;
        break;
      }
      // Entries stand without gaps, so all of them have been compared by the time the first null
      // is reached. A text already registered is accepted quietly and not added twice, and no
      // error is raised even when the list is full.
      if ((int)std::strlen(e) == n && !std::memcmp(e, StringArg(text)->text, n)) known = true;
    }
    char *copy = !known && place >= 0 && n <= MACRO_SPEC_MAX ? (char *)std::malloc(n + 1) : nullptr;
    if (copy) {
      std::memcpy(copy, StringArg(text)->text, n);
      copy[n] = 0;
      table[kind * REGISTERED_PER_KIND + place] = copy;
    } else if (!known) {
      RaiseError(n > MACRO_SPEC_MAX ? MACRO_ERR_TOO_LONG : MACRO_ERR_NO_ROOM);
    }
  }
  GiveBack(&a);
  return 0;
}
MacroValue RegisterAutoClosed(int) { return RegisterDocumentMacro(0); }
MacroValue RegisterAutoSaved(int) { return RegisterDocumentMacro(1); }

// @JumpMacro text: the macro "file,procedure" run when this one ends.
MacroValue JumpMacro(int) {
  Args a{(const char **)M.argument, {}, 0};
  MacroValue text = 0;
  if (NextArg(&a, MACRO_TYPE_STRING, &text, true)) {
    int n = StringArgLength(text);
    char *copy = n <= MACRO_SPEC_MAX ? (char *)std::malloc(n + 1) : nullptr;
    if (!copy) {
      RaiseError(n > MACRO_SPEC_MAX ? MACRO_ERR_TOO_LONG : MACRO_ERR_NO_ROOM);
    } else {
      std::memcpy(copy, StringArg(text)->text, n);
      copy[n] = 0;
      // A second @JumpMacro in the same run replaces the first. The text is kept here until
      // RunMacroFile takes it over after the run.
      std::free(M.jump);
      M.jump = copy;
    }
  }
  GiveBack(&a);
  return 0;
}

// @ImeString$: the input method's text that AutoZKey may change.
enum { IME_STRING_SIZE = 256 };
// RunAutoZKey fills this before AutoZKey runs and copies it back afterwards, so an assignment to
// @ImeString$ changes the text passed on to the editor.
char ImeString[IME_STRING_SIZE];
MacroValue ImeStringVar(int op) {
  if (op) {
    const char *v = (const char *)M.newValue;
    if (std::strlen(v) >= IME_STRING_SIZE) return RaiseError(MACRO_ERR_TOO_LONG), 0;
    std::snprintf(ImeString, sizeof ImeString, "%s", v);
  }
  return WorkResult(ImeString);
}


// ---- search, files and the rest -------------------------------------------------

MacroValue CrLineToScrLine(int) {
  Document *doc = Doc();
  int32_t line = RowArg((int32_t)M.argument);
  return LineToRow(doc, line) + 1;
}
MacroValue ScrLineToCrLine(int) {
  Document *doc = Doc();
  int32_t row = RowArg((int32_t)M.argument);
  // The rows must be loaded before the row is compared with totalRows. A row past the end gives 0,
  // which is no valid line number for the macro.
  EnsureRowsLoaded(doc, row);
  if ((uint32_t)row >= doc->totalRows) return 0;
  return RowToLine(doc, row) + 1;
}
MacroValue ModifyLineCr(int) { return Doc()->lastEditLine + 1; }
MacroValue JumpLineCr(int) {
  MacroValue n = M.argument;
  if (n < 1 || n > DOC_JUMPS) return RaiseError(MACRO_ERR_RANGE), 0;
  return Doc()->jumpList[n - 1] + 1;
}
MacroValue ScreenHeight(int) { return Doc()->windowRows; }
MacroValue ScreenWidth(int) { return Doc()->windowColumns; }

// MoveNextLineCr, MovePrevLineCr: the first row of the next or the previous
// logical line (from a continuation row, of the line the row belongs to).
MacroValue MoveToLine(int step) {
  Document *doc = Doc();
  int32_t line = RowToLine(doc, doc->cursorRow);
  // Going back from a continuation row stops at the start of its own line. If a line covers rows
  // 10 to 12, going back from row 11 leads to row 10, and from row 10 to the first row of the line
  // before.
  if (step < 0 && RowToLineStartRow(doc, doc->cursorRow) != doc->cursorRow) step = 0;
  int32_t target = line + step < 0 ? 0 : LineToRow(doc, line + step);
  EnsureRowsLoaded(doc, target);
  // A target past the end becomes the last row, so moving on from the last line stays inside the
  // document. A step before the first line was already turned into row 0.
  if (doc->totalRows && (target < 0 || (uint32_t)target >= doc->totalRows)) target = (int32_t)doc->totalRows - 1;
  Snapshot();
  doc->cursorOffsetInRow = 0;
  Host.gotoRow(doc, target, 0x8006);
  Update();
  return 0;
}
MacroValue MoveNextLineCr(int) { return MoveToLine(1); }
MacroValue MovePrevLineCr(int) { return MoveToLine(-1); }

MacroValue CanEdit(int) { return Truth(IsEditable(Doc())); }
MacroValue CanEditSel(int) { return Truth(Doc()->kind == DOC_KIND_FILE && !Doc()->readOnly); }
enum { CURSOR_WORD_SIZE = 274 };
MacroValue GetCursorWord(int) {
  char word[CURSOR_WORD_SIZE] = "";
  if (MacroViewHook.wordAtCursor(Doc(), word, sizeof word) <= 0) word[0] = 0;
  return WorkResult(word);
}
MacroValue SearchFoundVar(int) { return Truth(SearchFound); }
MacroValue ReplaceCountVar(int) { return MacroViewHook.replaceCount(); }

// Writes one handler per find option; the handlers differ only in the number given to findOption.
// The numbers 0 to 6 below must agree with the view's own numbering of the options.
#define FIND_OPTION_HANDLER(fn, which) \
  MacroValue fn(int op) { return Truth(MacroViewHook.findOption(which, op, M.newValue != 0)); }
FIND_OPTION_HANDLER(FindSame1, 0)
FIND_OPTION_HANDLER(FindWord, 1)
FIND_OPTION_HANDLER(FindCaseSensitive, 2)
FIND_OPTION_HANDLER(FindFromTop, 3)
FIND_OPTION_HANDLER(FindGoBack, 4)
FIND_OPTION_HANDLER(FindStopMark, 5)
FIND_OPTION_HANDLER(FindIncremental, 6)

MacroValue PrintLineOnSBar(int op) {
  int32_t before = PrLineStatus;
  MacroValue r = MacroTruth(op, &PrLineStatus);
  // The panes are laid out again only when the value really changed, so a macro that assigns the
  // same value repeatedly costs nothing here.
  if (PrLineStatus != before) MacroViewHook.relayStatusPanes();
  return r;
}
MacroValue StatusPosNormalVar(int op) {
  if (!op) return Truth(MacroViewHook.swapStatusPanes(-1));
  if (MacroViewHook.swapStatusPanes(M.newValue != 0 ? 1 : 0)) {
    WindowRef w = Host.activeDocWindow();
    if (w) Host.invalidate(w);
  }
  return 0;
}
// @StatusKanjiCode: the code the status bar shows characters in, 1..4.
MacroValue StatusKanjiCodeVar(int op) {
  // Macros use 1 to 4 for a setting stored as 0 to 3, hence the added one here and the subtracted
  // one on assignment.
  if (!op) return StatusKanjiCode + 1;
  int32_t v = 0;
  if (!MacroInRange(1, 4, &v) || v - 1 == StatusKanjiCode) return 0;
  StatusKanjiCode = v - 1;
  // The setting belongs to the whole editor and not to one document, so each file window gets its
  // own pair of edit messages, sent straight to it instead of to the run's target.
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    WindowRef w = SlotWindow(slot);
    if (!w) continue;
    DispatchInput(w, 0, INPUT_BEFORE_EDIT);
    DispatchInput(w, 0, INPUT_AFTER_EDIT);
  }
  return 0;
}

// ---- fonts of the document -----------------------------------------------------

enum { FONT_HEIGHT_MIN = 10, FONT_HEIGHT_MAX = 99, CHAR_PITCH_MAX = 9 };
// All font changes pass through here: the view sets the font between Snapshot and Update, and the
// document's windows are then invalidated, because the text has to be drawn again in the new size.
void ApplyFont(Document *doc, const char *face, int height) {
  Snapshot();
  MacroViewHook.fontSet(doc, face, height);
  Update();
  MacroVarInvalidate(doc);
}
const char *FontOf(Document *doc) { return doc->fontName ? doc->fontName : ""; }
MacroValue FontNameVar(int op) {
  Document *doc = Doc();
  if (!op) return WorkResult(FontOf(doc));
  if (!MacroFits(DOC_FONT_NAME_SIZE)) return RaiseError(MACRO_ERR_TOO_LONG), 0;
  ApplyFont(doc, MacroVarString(M.newValue), doc->fontSize);
  return 0;
}
MacroValue FontSizeVar(int op) {
  Document *doc = Doc();
  if (!op) return doc->fontSize;
  int32_t v = 0;
  if (MacroInRange(FONT_HEIGHT_MIN, FONT_HEIGHT_MAX, &v)) {
    char face[DOC_FONT_NAME_SIZE];
    // The name is copied first because FontOf returns a pointer to the document's own string,
    // which the font change is about to set.
    std::snprintf(face, sizeof face, "%s", FontOf(doc));
    ApplyFont(doc, face, v);
  }
  return 0;
}
MacroValue FontProportional(int) { return Truth(!Doc()->fixedCells); }
MacroValue CharPitch(int op) {
  Document *doc = Doc();
  if (!op) return doc->xDotSpace;
  int32_t v = 0;
  if (!MacroInRange(0, CHAR_PITCH_MAX, &v) || v == doc->xDotSpace) return 0;
  // The spacing is stored first and the unchanged font is then applied again, so that the view
  // works with the new spacing.
  doc->xDotSpace = (uint8_t)v;
  char face[DOC_FONT_NAME_SIZE];
  std::snprintf(face, sizeof face, "%s", FontOf(doc));
  ApplyFont(doc, face, doc->fontSize);
  return 0;
}
// FilePrintOK: the print dialog over the macro's document, printing at once.
MacroValue FilePrintOK(int) {
  MacroViewHook.filePrint(Doc());
  return 0;
}
// FontNameSize [name] [, size]: a leading "," leaves the name out.
MacroValue FontNameSize(int) {
  Document *doc = Doc();
  Args a{(const char **)M.argument, {}, 0};
  char face[DOC_FONT_NAME_SIZE];
  std::snprintf(face, sizeof face, "%s", FontOf(doc));
  MacroValue name = 0, size = doc->fontSize;
  const char *p = a.source && *a.source ? *a.source : "";
  while (*p == ' ' || *p == '\t') p++;
  // The name counts as left out when the source stands at its end, a comma, a colon or a line end.
  // With `, 12` no name is read, MoreArgs sees the comma and the size becomes 12; with a name
  // alone the document's present size is kept.
  bool named = *p && *p != ',' && *p != ':' && *p != '\n' && *p != '\r';
  bool ok = !named || NextArg(&a, MACRO_TYPE_STRING, &name, true);
  if (ok && MoreArgs(&a)) ok = NextArg(&a, MACRO_TYPE_NUMBER, &size, false);
  if (ok && name) {
    int n = StringArgLength(name);
    if (n >= DOC_FONT_NAME_SIZE) {
      RaiseError(MACRO_ERR_TOO_LONG);
      ok = false;
    } else {
      std::memcpy(face, StringArg(name)->text, n);
      face[n] = 0;
    }
  }
  if (ok && (size < FONT_HEIGHT_MIN || size > FONT_HEIGHT_MAX)) {
    RaiseError(MACRO_ERR_RANGE);
    ok = false;
  }
  // The name now lies in face, so the library's string can go back before the font is applied.
  GiveBack(&a);
  if (ok) ApplyFont(doc, face, (int)size);
  return 0;
}

// ---- the settings sets and files ---------------------------------------------------

MacroValue RegistryLoadNumVar(int) { return MacroViewHook.registrySet(0, 0, 0); }
MacroValue RegistrySaveNumVar(int op) { return MacroViewHook.registrySet(1, op, (int)M.newValue); }
MacroValue SettingsFileResult(int which) {
  const char *name = MacroViewHook.settingsFile(which);
  return PathResult(name ? name : "");
}
MacroValue ProfileFileNameVar(int) { return SettingsFileResult(0); }
MacroValue FormatFileNameVar(int) { return SettingsFileResult(1); }
MacroValue KeyFileNameVar(int) { return SettingsFileResult(2); }

MacroValue ListAutoClose(int op) {
  if (op) ListResidentMode(M.newValue != 0);
  return Truth(ListResidentMode(LIST_RESIDENT_READ));
}
// @ToolListType and @ToolListPos: the macro's numbers 1..4 against the
// list's own values; a value the panel does not know reads as the one it
// shows (the recent files, the left edge).
const int32_t ListTypes[4] = {RLIST_DOCUMENTS, RLIST_RECENT, RLIST_FILES, RLIST_OUTLINE};
const int32_t ListEdges[4] = {RLIST_TOP, RLIST_BOTTOM, RLIST_LEFT, RLIST_RIGHT};
// Maps the macro's 1 to 4 onto the list's constants through values. Assigning 3 to @ToolListPos
// passes ListEdges[2], the left edge, to set. Reading looks for the current value first and, if it
// is not among the four, for the one actually shown.
MacroValue ListChoice(int op, const int32_t *values, int32_t current, int32_t shown, void (*set)(int)) {
  if (op) {
    int32_t v = 0;
    if (MacroInRange(1, 4, &v)) set(values[v - 1]);
    return 0;
  }
  for (int i = 0; i < 4; i++)
    if (values[i] == current) return i + 1;
  for (int i = 0; i < 4; i++)
    if (values[i] == shown) return i + 1;
  return 0;
}
MacroValue ToolListType(int op) {
  return ListChoice(op, ListTypes, AlwaysWin, RLIST_RECENT, MacroViewHook.residentListType);
}
MacroValue ToolListPos(int op) {
  return ListChoice(op, ListEdges, AlwaysWinPos, RLIST_LEFT, MacroViewHook.residentListEdge);
}
// @ResidentBV: the notification-area icon comes and goes with the setting.
MacroValue ResidentBv(int op) {
  int32_t before = ResidentBV;
  MacroValue r = MacroTruth(op, &ResidentBV);
  // The icon is touched only when the setting changed, so assigning the same value again neither
  // adds nor removes it.
  if (ResidentBV != before) MacroViewHook.taskBarIcon(ResidentBV);
  return r;
}
MacroValue DialogCancel(int) { return Truth(LastDialogButton == 2); }

MacroValue ListTree(int op) {
  if (op) ListThreadMode(1, M.newValue != 0);
  return Truth(ListThreadMode(0, 0));
}
MacroValue ListResetCache(int) {
  ListInvalidate();
  return 0;
}

// @ZenHanMode: one bit per kind of character the width conversions take.
MacroValue ZenHanMode(int op) {
  // The order of this list fixes the bits: digits 1, letters 2, then 4, 8 and 16 for the last
  // three. Assigning 5, binary 101, turns on the first and third and turns the others off.
  int32_t *const kinds[] = {&ZenHanDigit, &ZenHanAlpha, &ZenHanKigou, &ZenHanKana, &ZenHanSpace};
  MacroValue bits = 0;
  for (int i = 0; i < 5; i++) {
    if (op) *kinds[i] = (M.newValue >> i) & 1;
    if (*kinds[i]) bits |= 1 << i;
  }
  return bits;
}

// @OpenFileCode: the code of the files @OpenFile opens during this run.
MacroValue OpenFileCode(int op) {
  if (!op) return OpenFileCodeChoice;
  int32_t v = 0;
  if (MacroInRange(0, 2, &v)) OpenFileCodeChoice = v;
  return 0;
}

MacroValue BvDirectory(int) { return PathResult(M.programDir); }
MacroValue MacroDirectoryVar(int) {
  char dir[WPATH_BUF];
  MacroDirectoryPath(dir, sizeof dir);
  size_t n = std::strlen(dir);
  // MacroDirectoryPath ends its result with a separator, which macros do not get. A path of a
  // single separator is left alone, since removing it would leave nothing.
  if (n > 1 && (dir[n - 1] == '/' || dir[n - 1] == '\\')) dir[n - 1] = 0;
  return PathResult(dir);
}

// SaveAs(file), Append(file): the file dialogs' checks through their flows.
MacroValue SaveAs(int) {
  char name[WPATH_BUF];
  if (!FileNameArgument(M.argument, name)) return 0;
  return Truth(SaveAsFlow(Doc(), name));
}
MacroValue Append(int) {
  char name[WPATH_BUF];
  if (!FileNameArgument(M.argument, name)) return 0;
  return Truth(AppendToFileFlow(Doc(), name));
}

// A procedure's one string argument into out (size bytes): 1 read, 0 reported.
int OneString(char *out, int size) {
  // Copies the text out before the string is given back, so out stays valid for the caller. A text
  // that does not fit with its terminator is refused, not cut.
  Args a{(const char **)M.argument, {}, 0};
  MacroValue text = 0;
  int ok = NextArg(&a, MACRO_TYPE_STRING, &text, true);
  if (ok) {
    int n = StringArgLength(text);
    if (n >= size) {
      RaiseError(MACRO_ERR_TOO_LONG);
      ok = 0;
    } else {
      std::memcpy(out, StringArg(text)->text, n);
      out[n] = 0;
    }
  }
  GiveBack(&a);
  return ok;
}
enum { FIND_TEXT_SIZE = 256 };
MacroValue FindInDirection(int down) {
  char text[FIND_TEXT_SIZE];
  if (OneString(text, sizeof text) && text[0]) MacroViewHook.findString(text, down);
  return 0;
}
MacroValue FindStringBottom(int) { return FindInDirection(1); }
MacroValue FindStringTop(int) { return FindInDirection(0); }
MacroValue FindAddStringProc(int) {
  char text[FIND_TEXT_SIZE];
  if (OneString(text, sizeof text)) MacroViewHook.findAddString(text);
  return 0;
}

// @FileOpenDir directory [, pattern]: the open-files flow started there.
enum { OPEN_PATTERN_MAX = 59 };
MacroValue FileOpenDir(int) {
  Args a{(const char **)M.argument, {}, 0};
  MacroValue dirArg = 0, patternArg = 0;
  bool ok = NextArg(&a, MACRO_TYPE_STRING, &dirArg, true) &&
            (!MoreArgs(&a) || NextArg(&a, MACRO_TYPE_STRING, &patternArg, false));
  char dir[WPATH_BUF] = "", pattern[OPEN_PATTERN_MAX + 1] = "";
  if (ok) {
    int n = StringArgLength(dirArg);
    // Four bytes are held back because "*.*" and a terminator may be added below.
    if (n >= WPATH_MAX - 4) {
      RaiseError(MACRO_ERR_TOO_LONG);
      ok = false;
    } else {
      std::memcpy(dir, StringArg(dirArg)->text, n);
      dir[n] = 0;
    }
  }
  if (ok && patternArg) {
    int n = StringArgLength(patternArg);
    if (n > OPEN_PATTERN_MAX) n = OPEN_PATTERN_MAX;
    // Cutting the pattern at 59 bytes may leave the first half of a double-byte character at the
    // end; that one byte is dropped.
    if (CutsCharacter(StringArg(patternArg)->text, n)) n--;  // whole characters only
    std::memcpy(pattern, StringArg(patternArg)->text, n);
    pattern[n] = 0;
  }
  GiveBack(&a);
  if (!ok) return 0;
  if (dir[0]) {
    size_t n = std::strlen(dir);
    if (dir[n - 1] == '\\' || dir[n - 1] == '/') std::strcat(dir, "*.*");
    if (NormalizePath(dir)) return 0;
    size_t m = std::strlen(dir);
    if (m >= 4 && !std::strcmp(dir + m - 4, "/*.*")) dir[m - 4] = 0;
  }
  OpenFilesFlow(dir[0] ? dir : nullptr, pattern[0] ? pattern : nullptr);
  return 0;
}

// @TagFilename$: the tag file the tag jump reads, "TAGS" until one is set.
enum { TAG_FILE_NAME_MAX = 20 };
char TagFileName[TAG_FILE_NAME_MAX + 1];
MacroValue TagFilenameVar(int op) {
  if (op) {
    const char *v = MacroVarString(M.newValue);
    if (std::strlen(v) > TAG_FILE_NAME_MAX) return RaiseError(MACRO_ERR_TOO_LONG), 0;
    std::snprintf(TagFileName, sizeof TagFileName, "%s", v);
  } else if (!TagFileName[0]) {
    std::snprintf(TagFileName, sizeof TagFileName, "%s", "TAGS");
  }
  // The tag jump is pointed at this buffer on reads as well as on assignments. After an empty name
  // is assigned, the next read fills in the default.
  TagSetting.tagFileName = TagFileName;
  return op ? 0 : WorkResult(TagFileName);
}

// ReplaceString2 find, replacement [, mode]: mode 1 replaces all unasked.
MacroValue ReplaceString2(int) {
  Args a{(const char **)M.argument, {}, 0};
  MacroValue find = 0, with = 0, mode = 0;
  bool ok = NextArg(&a, MACRO_TYPE_STRING, &find, true) && NextArg(&a, MACRO_TYPE_STRING, &with, false) &&
            (!MoreArgs(&a) || NextArg(&a, MACRO_TYPE_NUMBER, &mode, false));
  if (ok && !IsEditable(Doc())) {
    RaiseError(MACRO_ERR_READ_ONLY);
    ok = false;
  }
  int nf = ok ? StringArgLength(find) : 0, nw = ok ? StringArgLength(with) : 0;
  if (ok && (nf >= FIND_TEXT_SIZE || nw >= FIND_TEXT_SIZE)) {
    RaiseError(MACRO_ERR_TOO_LONG);
    ok = false;
  }
  // An empty search text does nothing and raises no error, while an empty replacement is allowed
  // and deletes what is found. Both texts are copied so that replaceString works on terminated
  // strings.
  if (ok && nf) {
    char f[FIND_TEXT_SIZE], w[FIND_TEXT_SIZE];
    std::memcpy(f, StringArg(find)->text, nf);
    f[nf] = 0;
    std::memcpy(w, StringArg(with)->text, nw);
    w[nw] = 0;
    MacroViewHook.replaceString(f, w, (int)mode);
  }
  GiveBack(&a);
  return 0;
}

// @KeywordReset n: keyword set n - 1 read again from its file.
MacroValue KeywordResetProc(int) {
  MacroValue n = 0;
  if (!OneNumber(&n)) return 0;
  if (n < 1 || n > KEYWORD_ROWS) return RaiseError(MACRO_ERR_RANGE), 0;
  int row = (int)n - 1;
  const char *file = row == 0 ? KeyWordFile : row == 1 ? KeyWordFile2 : KeyWordFile3;
  // The old words are freed before the file is read again. If loading fails the error is raised,
  // but the loop below still repaints the windows using this set, since their colouring has
  // changed either way.
  FreeKeywordFile(row);
  if (!LoadKeywordFile(row, file)) RaiseError(MACRO_ERR_KEYWORD_FILE);
  for (int slot = 0; slot < DOC_SLOTS; slot++)
    if (SlotWindow(slot) && DocAt(slot)->keywordSet == row) Host.invalidate(SlotWindow(slot));
  return 0;
}

}  // namespace

// ---- what the variable families share (bmacvar.h) -------------------------------

MacroValue MacroVarValue() { return M.newValue; }
MacroValue MacroVarArgument() { return M.argument; }
Document *MacroVarDocument() { return M.document; }
int MacroVarInAutoOpen() { return AutoEventKind == 3; }
void MacroVarRaise(int code) { RaiseError(code); }
void MacroVarSnapshot() { Snapshot(); }
void MacroVarUpdate() { Update(); }
void MacroVarCommand(int id) { MacroRunCommand(id, INPUT_COMMAND); }
// Repaints both windows of a split document and asks for the general repaint at the end of the
// run. The marker of a document without a window is left out, as it is no window handle.
void MacroVarInvalidate(Document *doc) {
  if (!doc) return;
  const WindowRef windows[] = {doc->firstWindow, doc->secondWindow};
  for (WindowRef w : windows)
    if (w && w != DOC_BUFFER_NO_WINDOW) Host.invalidate(w);
  M.repaintAll = 1;
}
void MacroStoreListType(int type) { AlwaysWin = type; }
void MacroStoreListEdge(int edge) { AlwaysWinPos = edge; }
MacroValue MacroVarText(const char *text) { return WorkResult(text); }
MacroValue MacroVarPath(const char *path) { return PathResult(path); }
// Turns a null string value into the empty string, so the callers can measure and copy it without
// a test of their own.
const char *MacroVarString(MacroValue v) { return v ? (const char *)v : ""; }

// Stores 0 or 1 and reads back 0 or -1. After a macro assigns 7 the variable holds 1 and reads as
// -1.
MacroValue MacroTruth(int op, int32_t *var) {
  if (op) *var = M.newValue != 0;
  return op ? 0 : Truth(*var);
}
// Raises the range error itself and then leaves *out alone, so callers only test the result. Both
// limits are allowed values.
int MacroInRange(int32_t min, int32_t max, int32_t *out) {
  if (M.newValue < min || M.newValue > max) return RaiseError(MACRO_ERR_RANGE), 0;
  *out = (int32_t)M.newValue;
  return 1;
}
MacroValue MacroNumber(int op, int32_t *var, int32_t min, int32_t max) {
  if (!op) return *var;
  int32_t v = 0;
  if (MacroInRange(min, max, &v)) *var = v;
  return 0;
}
// The size includes the terminator: a 256-byte buffer takes a text of up to 255 bytes.
int MacroFits(int size) { return std::strlen(MacroVarString(M.newValue)) < (size_t)size; }
MacroValue MacroTextVar(int op, char *buf, int size, bool path) {
  if (!op) return path ? PathResult(buf) : WorkResult(buf);
  if (!MacroFits(size)) return RaiseError(MACRO_ERR_TOO_LONG), 0;
  const char *v = MacroVarString(M.newValue);
  std::memcpy(buf, v, std::strlen(v) + 1);
  return 0;
}
// Turns an index counted from 1 into one counted from 0: with count 10, 1 gives 0 and 10 gives 9.
// The -1 means the error is already raised, so the caller must not use it as an index.
int MacroIndex(int count) {
  if (M.argument < 1 || M.argument > count) return RaiseError(MACRO_ERR_RANGE), -1;
  return (int)M.argument - 1;
}

namespace {

// An item this editor does not serve yet: the language's own error.
MacroValue Unbuilt(int) {
  RaiseError(MACRO_ERR_NOT_AVAILABLE);
  return 0;
}

// ---- the symbol table ------------------------------------------------------------------


// name, handler, flags: the variables and procedures, then the commands.
#define MACRO_SYMBOL_ROWS(X) \
  X("Line", Line, RN | WN) \
  X("XLeft", XLeft, RN | WN) \
  X("BytePos", BytePos, RN | WN) \
  X("XDisplay", XDisplay, RN | WN) \
  X("BytePosCr", BytePosCr, RN | WN) \
  X("Code", Code, RN) \
  X("Text$", TextRow, RS | AN) \
  X("TextCr$", TextLine, RS | AN) \
  X("LineCount", LineCount, RN | AN) \
  X("TextSelect$", TextSelect, RS) \
  X("Pathname$", Pathname, RS | AC) \
  X("Filename$", Filename, RS | AC) \
  X("Width", WidthVar, RN | WN | AO) \
  X("Select", Select, RN) \
  X("SelectStartLine", SelectStartLine, RN) \
  X("SelectEndLine", SelectEndLine, RN) \
  X("SelectStartBytePosCr", SelectStartBytePosCr, RN) \
  X("SelectEndBytePosCr", SelectEndBytePosCr, RN) \
  X("Change", Change, PR) \
  X("Input", Input, PR) \
  X("Insert", Insert, PR) \
  X("OverWrite", OverWrite, PR) \
  X("Redraw", Redraw, RN | WN) \
  X("@Redraw", FrameRedraw, RN | WN) \
  X("@Key", Key, RN | WN) \
  X("@VKey", VKey, RN | WN) \
  X("@Shift", Shift, RN) \
  X("hwnd", Hwnd, RN | AO) \
  X("@hwnd", FrameHwnd, RN) \
  X("@EditCount", EditCount, RN) \
  X("@EditCount2", EditCount2, RN) \
  X("WindowVar", WindowVar, RN | WN | AC) \
  X("@WindowVar", EditorWindowVar, RN | WN | AN) \
  X("@FindWindowVar", FindWindowVar, RN | AN) \
  X("@GetHwnd", GetHwnd, RN | AN) \
  X("@Global$", Global, RS | WS | AS) \
  X("@ActiveFile", ActiveFile, RN | AS | NA) \
  X("@Activehwnd", Activehwnd, PR | NA) \
  X("@Activehwnd2", Activehwnd2, PR) \
  X("@ActiveFrame", ActiveFrame, PR | NA) \
  MACRO_DOC_ROWS(X) \
  MACRO_OPTION_ROWS(X) \
  MACRO_REST_ROWS(X)

// Search, files and the rest, in their order.
#define MACRO_REST_ROWS(X) \
  X("ModifyLineCr", ModifyLineCr, RN) X("JumpLineCr", JumpLineCr, RN | AN) \
  X("CrLineToScrLine", CrLineToScrLine, RN | AN) X("ScrLineToCrLine", ScrLineToCrLine, RN | AN) \
  X("ScreenHeight", ScreenHeight, RN) X("ScreenWidth", ScreenWidth, RN) X("CanEdit", CanEdit, RN) \
  X("CanEditSel", CanEditSel, RN) X("GetCursorWord$", GetCursorWord, RS) \
  X("@Err", Err, RN) X("@Version", Version, RN) X("@DialogCancel", DialogCancel, RN) \
  X("@SearchFound", SearchFoundVar, RN) X("@StopSearchBad", StopSearchBad, RN | WN) \
  X("@ReplaceCount", ReplaceCountVar, RN) \
  X("@RegistryLoadNum", RegistryLoadNumVar, RN) X("@RegistrySaveNum", RegistrySaveNumVar, RN | WN) \
  X("@BvDirectory$", BvDirectory, RS) X("@MacroDirectory$", MacroDirectoryVar, RS) \
  X("@ProfileFileName$", ProfileFileNameVar, RS) X("@FormatFileName$", FormatFileNameVar, RS) \
  X("@KeyFileName$", KeyFileNameVar, RS) X("@TagFilename$", TagFilenameVar, RS | WS) \
  X("@ImeString$", ImeStringVar, RS | WS) X("@StatusKanjiCode", StatusKanjiCodeVar, RN | WN) \
  X("@PrintLineOnSBar", PrintLineOnSBar, RN | WN) X("@StatusPosNormal", StatusPosNormalVar, RN | WN) \
  X("@ResidentBV", ResidentBv, RN | WN) X("@ToolListPos", ToolListPos, RN | WN) \
  X("@ToolListType", ToolListType, RN | WN) X("@ListAutoClose", ListAutoClose, RN | WN) \
  X("@ListTree", ListTree, RN | WN) X("@ZenHanMode", ZenHanMode, RN | WN) \
  X("@FindSame1", FindSame1, RN | WN) X("@FindWord", FindWord, RN | WN) \
  X("@FindCaseSensitive", FindCaseSensitive, RN | WN) X("@FindFromTop", FindFromTop, RN | WN) \
  X("@FindGoBack", FindGoBack, RN | WN) X("@FindStopMark", FindStopMark, RN | WN) \
  X("@FindIncremental", FindIncremental, RN | WN) X("FontName$", FontNameVar, RS | WS) \
  X("FontSize", FontSizeVar, RN | WN) X("FontProportional", FontProportional, RN) \
  X("CharPitch", CharPitch, RN | WN) X("@OpenFile", OpenFile, RN | AS | NA) \
  X("@OpenFileCode", OpenFileCode, RN | WN) \
  X("SaveAs", SaveAs, RN | AS) X("Append", Append, RN | AS) \
  X("FindStringBottom", FindStringBottom, PR) X("FindStringTop", FindStringTop, PR) \
  X("ReplaceString2", ReplaceString2, PR) \
  X("@FindAddString", FindAddStringProc, PR) X("@FileOpenDir", FileOpenDir, PR | NA) \
  X("MoveNextLineCr", MoveNextLineCr, PR) X("MovePrevLineCr", MovePrevLineCr, PR) \
  X("FontNameSize", FontNameSize, PR) X("FilePrintOK", FilePrintOK, PR) \
  X("@ListResetCache", ListResetCache, PR) X("@JumpMacro", JumpMacro, PR) \
  X("RegisterAutoClosed", RegisterAutoClosed, PR | AO | AC) X("RegisterAutoSaved", RegisterAutoSaved, PR | AO)

// One type serves variables and procedures alike. Procedures are called with op 0 and take their
// operands from M.argument.
typedef MacroValue (*SymbolHandler)(int op);
#define HANDLER_ROW(name, fn, flags) {name, fn, flags},
// A row's position is the number the library uses for the item, both here and in Symbols, so the
// two tables must keep the same order. Commands have no row here, only in Symbols.
const struct {
  const char *name;
  SymbolHandler handler;
  uint32_t flags;
} HandlerRows[] = {MACRO_SYMBOL_ROWS(HANDLER_ROW)};
#undef HANDLER_ROW
enum { HANDLER_COUNT = sizeof HandlerRows / sizeof HandlerRows[0] };
static_assert(HANDLER_COUNT == 238, "238 variables and procedures before the commands");

// Holds the handlers first, then the commands, then one entry with a null name that marks the end.
MacroSymbol Symbols[HANDLER_COUNT + COMMAND_COUNT + 1];

void BuildSymbols() {
  // A filled first name means the table is already built, so later calls cost nothing and the
  // library can keep the address it was given.
  if (Symbols[0].name) return;
  for (int i = 0; i < HANDLER_COUNT; i++)
    Symbols[i] = {HandlerRows[i].name, (uintptr_t)HandlerRows[i].handler, HandlerRows[i].flags};
  for (int row = 0; row < COMMAND_COUNT; row++)
    Symbols[HANDLER_COUNT + row] = {CommandTable[row].name, CommandTable[row].id, MSYM_CALL};
  Symbols[HANDLER_COUNT + COMMAND_COUNT] = {nullptr, 0, 0};
}

// ---- MacroCallback ----------------------------------------------------------------------

bool RefusedInEvent(uint32_t flags) {
  // Applies to items that need a document. While a document is being opened or closed, or the
  // editor starts or exits, just the items flagged for that event are allowed; in the other events
  // nothing is refused here.
  switch (AutoEventKind) {
    case 3: return !(flags & MSYM_IN_AUTOOPEN);
    case 5: return !(flags & MSYM_IN_AUTOCLOSED);
    case 6: case 8: return !(flags & MSYM_IN_AUTOEXIT);
    default: return false;
  }
}
bool NotInThisAuto(uint32_t flags) {
  int k = AutoEventKind;
  // Kinds 1, 2 and 7, the key and input method events, are missing from this list on purpose of
  // the rule: items with the flag stay available there and are refused in the remaining events.
  return (flags & MSYM_NOT_IN_AUTO) && (k == 3 || k == 4 || k == 5 || k == 6 || k == 8 || k == 9);
}

void ShowMacroStatus(const char *text) {
  Host.statusClear(0);
  // The text is kept as well as shown, because EndOfRun puts it back after repainting and
  // MacroOwnsStatus judges by whether it is empty.
  std::snprintf(M.status, sizeof M.status, "%s", text ? text : "");
  Host.statusSet(M.status);
  Host.statusShow(1);
  MacroStatusShown = 1;
}

// The document of a document item: 1 with M.document set, 0 refused.
int TakeDocument() {
  // The event's document comes first: the one being opened, saved or closed need not be the active
  // one. Without an event the target window's document is made current and used.
  if (M.eventDocument) {
    M.document = M.eventDocument;
    return 1;
  }
  // Tested before dispatching, because TargetWindow would otherwise fall back to the MDI client
  // and there would be no document to make current.
  if (!Host.activeDocWindow() && !M.target) return 0;
  MacroRunCommand(0, INPUT_MAKE_CURRENT);
  M.document = CurrentDocument;
  return M.document != nullptr;
}

// The library's single way into the editor. The codes -1, -2 and -3 mean nothing to do, a status
// text and a debug line; other negative codes are ignored. From 0 up, the low 15 bits are the
// symbol's index and one further bit says that the item needs no document. The result matters just
// for reading a variable.
MacroValue BVMAC_CALL MacroCallback(int code, int op, MacroValue value, MacroValue argument) {
  if (code == -1) return 0;
  if (code == -2) {
    ShowMacroStatus((const char *)value);
    return 0;
  }
  if (code == -3) {
    if (value) Host.debugLine((const char *)value);
    return 0;
  }
  if (code < 0) return 0;
  bool needsDocument = !(code & MACRO_CODE_NO_DOCUMENT);
  int index = code & 0x7FFF;
  if (index >= HANDLER_COUNT + COMMAND_COUNT) return 0;
  const MacroSymbol &s = Symbols[index];
  M.argument = argument;
  // Commands and procedures share the call flag. What tells them apart is the handler field, which
  // holds a small command id for the one and a function's address for the other.
  if ((s.flags & MSYM_CALL) && s.handler < MACRO_COMMAND_ID_LIMIT) {  // a command
    if (NotInThisAuto(s.flags)) {
      RaiseError(MACRO_ERR_NOT_IN_AUTO);
      return 0;
    }
    LastDialogButton = 1;  // a dialog the command does not show counts as confirmed
    MacroRunCommand((int)s.handler, INPUT_COMMAND);
    return 0;
  }
  SymbolHandler handler = HandlerRows[index].handler;
  if (s.flags & MSYM_CALL) {  // a procedure
    if (needsDocument) {
      // Items that need a document are tested against the event's own flag, the others against the
      // not-in-auto flag; which test applies follows from the code, not from the table. The event
      // test comes first, so a refused item does not change the current document.
      if (RefusedInEvent(s.flags)) return RaiseError(MACRO_ERR_NOT_IN_AUTO), 0;
      if (!TakeDocument()) return RaiseError(MACRO_ERR_NO_DOCUMENT), 0;
    } else if (NotInThisAuto(s.flags)) {
      return RaiseError(MACRO_ERR_NOT_IN_AUTO), 0;
    }
    handler(0);
    return 0;
  }
  bool readable = s.flags & (MSYM_GET_NUMBER | MSYM_GET_STRING);
  bool settable = s.flags & (MSYM_SET_NUMBER | MSYM_SET_STRING);
  if (op ? !settable : !readable) return RaiseError(op ? MACRO_ERR_NOT_ASSIGNABLE : MACRO_ERR_NOT_READABLE), 0;
  if (needsDocument ? RefusedInEvent(s.flags) : NotInThisAuto(s.flags))
    return RaiseError(MACRO_ERR_NOT_IN_AUTO), 0;
  if (needsDocument && !TakeDocument()) {
    // Reading hwnd is how a macro can find out that no document is open, so it gives 0 where other
    // document items stop the run with an error.
    if (!std::strcmp(s.name, "hwnd")) return 0;
    return RaiseError(MACRO_ERR_NO_DOCUMENT), 0;
  }
  if (!op) return handler(0);
  // Stored only for an assignment and after all checks, so a refused item leaves the earlier value
  // in place.
  M.newValue = value;
  handler(1);
  return 0;
}

// ---- the run loops ----------------------------------------------------------------------

void ResetRunState() {
  // Clears what must not pass from one run to the next. The stop flag is left to StepLoop, and
  // painting switched off by a macro is undone by EndOfRun.
  M.stopSearchBad = 0;
  OpenFileCodeChoice = 0;
  M.status[0] = 0;
  M.document = nullptr;
  M.target = nullptr;
  M.getHwndNext = -1;
  M.repaintAll = 0;
}

// Steps until the pointer is done; Escape is looked at every few hundred steps.
void StepLoop(uint32_t *pointer, int mode) {
  M.stop = 0;
  int steps = 0;
  // The frame is tested before each step because a macro command may close the editor. A raised
  // error or MacroStop ends the loop through M.stop, with the pointer left where it was.
  while (*pointer != MACRO_EXEC_DONE && !M.stop && Host.frameExists()) {
    M.lib.exec1(pointer, mode);
    // The key state is asked for at intervals only, to keep the steps cheap. A macro that has just
    // finished is not reported as stopped, since the pointer is tested before Escape is.
    if (++steps % MACRO_ESCAPE_POLL_STEPS == 0 && *pointer != MACRO_EXEC_DONE && MacroEscapePressed()) {
      RaiseError(MACRO_ERR_STOPPED);
      break;
    }
  }
}

// The painting a macro switched off comes back; windows are repainted.
void EndOfRun() {
  // With the frame gone there is nothing left to repaint, and the window calls below would have no
  // windows to work on.
  if (!Host.frameExists()) return;
  if (M.frameRedrawOff) {
    MacroFrameRedraw(1);
    M.frameRedrawOff = 0;
  }
  for (int slot = 0; slot < DOC_SLOTS; slot++) {
    Document *d = DocAt(slot);
    WindowRef w = SlotWindow(slot);
    if (!w || !d->paintingOff) continue;
    Host.setRedraw(w, 1);
    d->paintingOff = 0;
    Host.invalidate(w);
    Host.updateWindow(w);
  }
  if (M.repaintAll) MacroRepaintAll();
  M.repaintAll = 0;
  // Shown again last, after the repainting, so the macro's message is what remains on the status
  // line.
  if (M.status[0]) {
    Host.statusSet(M.status);
    Host.statusShow(1);
  }
}

bool Absolute(const char *p) {
  // A drive letter with a colon counts as absolute even when no separator follows, and so does a
  // path that begins with one. The test of p[0] keeps an empty string from being read past its
  // end.
  return (p[0] && p[1] == ':') || p[0] == '/' || p[0] == '\\';
}

void Trim(char *s) {
  char *b = s;
  while (*b == ' ' || *b == '\t') b++;
  std::memmove(s, b, std::strlen(b) + 1);
  size_t n = std::strlen(s);
  while (n && (s[n - 1] == ' ' || s[n - 1] == '\t')) s[--n] = 0;
}

// Splits "file,proc" into a full file name and a procedure ("main" when none).
int SplitSpec(const char *text, char *file, int fileSize, char *proc, int procSize) {
  // Works on a copy, so the caller's text stays whole. The first comma divides it: " sort.mac ,
  // Run" gives the macro directory followed by "sort.mac" and the procedure "Run", and "sort.mac"
  // alone gives "main". Without a file name the result is 0 and file is not written.
  char name[MACRO_SPEC_MAX + 1];
  std::snprintf(name, sizeof name, "%s", text ? text : "");
  char *comma = std::strchr(name, ',');
  std::snprintf(proc, procSize, "%s", comma ? comma + 1 : "");
  if (comma) *comma = 0;
  Trim(name);
  Trim(proc);
  if (!proc[0]) std::snprintf(proc, procSize, "main");
  if (!name[0]) return 0;
  if (Absolute(name)) {
    std::snprintf(file, fileSize, "%s", name);
  } else {
    MacroDirectoryPath(file, fileSize);
    size_t n = std::strlen(file);
    std::snprintf(file + n, fileSize - (int)n, "%s", name);
  }
  return 1;
}

int RunMacroProc(uint32_t entry) {
  // Entry 0 means the procedure does not exist. A call during another run is dropped, not queued.
  if (!MacrosEnabled || !M.autoCompiled || !entry || MacroRunning) return 0;
  MacroRunning = 1;
  ResetRunState();
  M.lib.exec(MACRO_RUN_BEGIN, &M.autoContext);
  // Stepping moves the pointer, so a copy is used and the stored entry stays at the procedure's
  // start for the next event. The context, too, is kept between runs and is released only by
  // MacroShutdown.
  uint32_t pointer = entry;
  StepLoop(&pointer, 1);
  M.lib.exec(MACRO_RUN_END, &M.autoContext);
  EndOfRun();
  MacroRunning = 0;
  return 1;
}

// An automatic procedure of the auto-macro file, with its event around it.
int RunAuto(int which, int kind, Document *doc) {
  // These tests stand before the event is set. Were a nested call let through to the lines below,
  // it would clear the event kind and document of the run in progress. The result is 1 only if the
  // procedure ran, which the key functions rely on.
  if (!MacrosEnabled || MacroRunning || !M.autoEntry[which]) return 0;
  AutoEventKind = kind;
  M.eventDocument = doc;
  int ran = RunMacroProc(M.autoEntry[which]);
  AutoEventKind = 0;
  M.eventDocument = nullptr;
  return ran;
}

// ---- the commands -----------------------------------------------------------------------

void MacroDisableAutoCommand(Document *) {
  if (!MacrosEnabled) return MacroKitMissing();
  // Stops the open, opened, closed, exit and input method events. AutoKey, AutoVKey, AutoInit and
  // the macros registered on a document do not look at this flag.
  AutoMacrosDisabled = 1;
}
void MacroEnableAutoCommand(Document *) {
  if (!MacrosEnabled) return MacroKitMissing();
  AutoMacrosDisabled = 0;
}

bool HasMacExtension(const char *name) {
  size_t n = name ? std::strlen(name) : 0;
  return n >= 4 && name[n - 4] == '.' && (name[n - 3] | 0x20) == 'm' && (name[n - 2] | 0x20) == 'a' &&
         (name[n - 1] | 0x20) == 'c';
}

void MacroExecMainCommand(Document *) {
  if (!MacrosEnabled) return MacroKitMissing();
  Document *found = nullptr;
  int count = 0;
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    Document *d = DocAt(slot);
    if (d && d->firstWindow && d->firstWindow != DOC_BUFFER_NO_WINDOW && HasMacExtension(d->name)) {
      found = d;
      count++;
    }
  }
  // The command has no way to choose, so exactly one open macro file is required. The message
  // tells several from none.
  if (count != 1) {
    MacroMessage("マクロ main実行", count ? "拡張子が MAC のファイルを複数編集しています"
                                         : "拡張子が MAC のファイルを１つも編集していません");
    return;
  }
  // The library reads the file from disk, so unsaved changes are written first. If saving fails
  // nothing is run, rather than an older text than the one on screen.
  if (found->modified && !SaveDocWithStatus(found, nullptr)) return;
  char path[WPATH_BUF];
  // The path is copied because the macro may close the document that owns the string.
  std::snprintf(path, sizeof path, "%s", found->path);
  RunMacroFile(path, "main");
}


// ---- the macro list ------------------------------------------------------------------------

// The first line of a file cut at its first control character, at most 280
// bytes read.
int ReadListLine(FILE *f, char *out, int size) {
  char line[284];
  if (!std::fgets(line, sizeof line, f)) return 0;
  // When the buffer filled up before the line ended, the rest is read away. Otherwise the next
  // call would take the tail of this line for the second line of the file.
  if (!std::strchr(line, '\n') && !std::feof(f)) {  // the rest of a long line
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {}
  }
  int n = 0;
  while (line[n] && (unsigned char)line[n] >= 32) n++;
  line[n] = 0;
  std::snprintf(out, size, "%s", line);
  return 1;
}

// Cuts text to at most max bytes without splitting a double-byte character.
void CutText(char *text, int max) {
  int i = 0, n = (int)std::strlen(text);
  while (i < n) {
    int step = IsSjisLead((unsigned char)text[i]) && i + 1 < n ? 2 : 1;
    // With max 80 and a double-byte character starting at byte 79, 79 + 2 is over the limit, so
    // the text ends at 79.
    if (i + step > max) break;
    i += step;
  }
  text[i] = 0;
}

// Compares byte by byte with A to Z taken as a to z. The result is negative, 0 or positive like
// strcmp's; a shorter name sorts before a longer one that begins with it.
int NameCompare(const char *a, const char *b) {
  for (;; a++, b++) {
    int ca = (unsigned char)*a, cb = (unsigned char)*b;
    if (ca >= 'A' && ca <= 'Z') ca += 32;
    if (cb >= 'A' && cb <= 'Z') cb += 32;
    if (ca != cb || !ca) return ca - cb;
  }
}

void MacroListCommand(Document *) {
  if (!MacrosEnabled) return MacroKitMissing();
  MacroListEntry *entries = (MacroListEntry *)std::calloc(MACRO_LIST_MAX, sizeof(MacroListEntry));
  if (!entries) return TRACE0();
  int n = MacroListBuild(entries, MACRO_LIST_MAX);
  MacroChoice c = {};
  if (n == 0) {
    Host.statusSet("マクロは１つもありません");
    Host.statusShow(1);
    Host.beep();
  } else if (ChooseMacro(entries, n, 1, &c) && c.entry >= 0 && c.entry < n) {
    char path[WPATH_BUF * 2];
    MacroDirectoryPath(path, WPATH_BUF);
    size_t k = std::strlen(path);
    std::snprintf(path + k, sizeof path - k, "%s", entries[c.entry].file);
    switch (c.action) {
      case MACRO_CHOSE_RUN: RunMacroFile(path, c.proc); break;
      case MACRO_CHOSE_MAIN: RunMacroFile(path, "main"); break;
      case MACRO_CHOSE_INSERT: {
        char text[WPATH_BUF + MACRO_PROC_NAME + 2];
        std::snprintf(text, sizeof text, "%s,%s", entries[c.entry].file, c.proc);
        // The inserted text goes through the same edit bracket as a macro's own changes, and
        // CurrentDocument is read after the opening message has been dispatched.
        MacroRunCommand(0, INPUT_BEFORE_EDIT);
        if (CurrentDocument) TypeText(CurrentDocument, text, (int)std::strlen(text));
        MacroRunCommand(0, INPUT_AFTER_EDIT);
        break;
      }
      case MACRO_CHOSE_EDIT: OpenDocWindow(path, OPENDOC_FILE, 0); break;
      case MACRO_CHOSE_DOCUMENT: {
        char doc[WPATH_BUF];
        if (MacroDocumentOf(&entries[c.entry], doc, sizeof doc)) OpenDocWindow(doc, OPENDOC_FILE, 0);
        break;
      }
    }
  }
  std::free(entries);
}

}  // namespace

int ChooseMacroSpec(WindowRef owner, char *out, int size) {
  if (!MacrosEnabled) {
    MacroKitMissing();
    return 0;
  }
  MacroListEntry *entries = (MacroListEntry *)std::calloc(MACRO_LIST_MAX, sizeof(MacroListEntry));
  if (!entries) {
    TRACE0();
    return 0;
  }
  int n = MacroListBuild(entries, MACRO_LIST_MAX);
  MacroChoice c = {};
  int chosen = 0;
  if (n == 0) {
    Host.statusSet("マクロは１つもありません");
    Host.statusShow(1);
    Host.beep();
  } else if (ChooseMacro(entries, n, 0, &c, owner) && c.entry >= 0 && c.entry < n && c.proc[0]) {
    // snprintf returns the length the whole text needs, so k < size means nothing was cut. A text
    // that did not fit is emptied and reported as not chosen, since half a name could refer to
    // another macro.
    int k = std::snprintf(out, (size_t)size, "%s,%s", entries[c.entry].file, c.proc);
    chosen = k > 0 && k < size;
    if (!chosen && size > 0) out[0] = 0;
  }
  std::free(entries);
  return chosen;
}

// Works in three passes: collect the names, read each file's first lines, sort. The search is
// ended before the files are opened. Returns the number of entries filled, at most max; a file
// that cannot be opened stays listed with an empty description.
int MacroListBuild(MacroListEntry *out, int max) {
  char dir[WPATH_BUF], pattern[WPATH_BUF + 8];
  MacroDirectoryPath(dir, sizeof dir);
  std::snprintf(pattern, sizeof pattern, "%s*.mac", dir);
  FindRecord rec;
  int n = 0;
  for (int rc = FindFirst(pattern, &rec); rc == 0 && n < max; rc = FindNext(&rec)) {
    const uint32_t volumeLabel = 0x08;
    if (rec.attributes & (FATTR_DIRECTORY | volumeLabel)) continue;
    std::snprintf(out[n].file, sizeof out[n].file, "%s", rec.name);
    out[n].description[0] = out[n].helpFile[0] = 0;
    n++;
  }
  FindEnd();
  for (int i = 0; i < n; i++) {
    char path[WPATH_BUF * 2], line[300];
    std::snprintf(path, sizeof path, "%s%s", dir, out[i].file);
    FILE *f = std::fopen(path, "rb");
    if (!f) continue;
    // A first line beginning with an apostrophe is the description, cut at 80 bytes. Only then is
    // the second line looked at, and one beginning with '* names the help file: from `'*sort.hlp`
    // the entry gets "SORT.HLP".
    if (ReadListLine(f, line, sizeof line) && line[0] == '\'') {
      CutText(line + 1, 80);
      std::snprintf(out[i].description, sizeof out[i].description, "%s", line + 1);
      if (ReadListLine(f, line, sizeof line) && line[0] == '\'' && line[1] == '*') {
        for (char *p = line + 2; *p; p++)
          if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 32);
        std::snprintf(out[i].helpFile, sizeof out[i].helpFile, "%s", line + 2);
      }
    }
    std::fclose(f);
  }
  // Neighbours are exchanged only when the first is strictly greater, which leaves equal names in
  // the order they were found.
  for (int i = 1; i < n; i++)  // a stable insertion sort: at most 300 entries
    for (int j = i; j > 0 && NameCompare(out[j - 1].file, out[j].file) > 0; j--) {
      MacroListEntry t = out[j];
      out[j] = out[j - 1];
      out[j - 1] = t;
    }
  return n;
}

// Finds procedures by looking at the start of each line, without compiling. Returns -1 when the
// file cannot be opened, which is different from 0, a file without procedures; at most max names
// are stored.
int MacroProcedures(const char *path, char (*names)[MACRO_PROC_NAME], int max) {
  FILE *f = std::fopen(path, "rb");
  if (!f) return -1;
  char line[324];
  int n = 0;
  while (n < max && std::fgets(line, sizeof line, f)) {
    const char *p = line;
    while (*p == ' ' || *p == '\t') p++;
    // The word must be "proc" in any case with a blank or tab behind it, so "Proc main" is taken
    // and "procedure main" is not.
    if (!((p[0] | 0x20) == 'p' && (p[1] | 0x20) == 'r' && (p[2] | 0x20) == 'o' && (p[3] | 0x20) == 'c' &&
          (p[4] == ' ' || p[4] == '\t')))
      continue;
    p += 4;
    while (*p == ' ' || *p == '\t') p++;
    unsigned char c = (unsigned char)*p;
    // The first character must be a letter, an underscore, an at sign or a double-byte character.
    // Digits and the dollar sign are accepted only after it.
    if (!((c | 0x20) >= 'a' && (c | 0x20) <= 'z') && c != '_' && c != '@' && !IsSjisLead(c)) continue;
    int k = 0;
    // A step may add two bytes, so the loop leaves room for a double-byte character and the
    // terminator. At k = MACRO_PROC_NAME - 3 such a character ends at MACRO_PROC_NAME - 1, where
    // the 0 still fits.
    while (k + 2 < MACRO_PROC_NAME) {
      c = (unsigned char)p[k];
      if (IsSjisLead(c) && p[k + 1]) {
        k += 2;
        continue;
      }
      if (!(((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
            c == '$'))
        break;
      k++;
    }
    std::memcpy(names[n], p, k);
    names[n][k] = 0;
    n++;
  }
  std::fclose(f);
  return n;
}

int MacroDocumentOf(const MacroListEntry *e, char *out, int size) {
  char dir[WPATH_BUF];
  MacroDirectoryPath(dir, sizeof dir);
  size_t n = std::strlen(e->helpFile);
  // A document named in the macro file comes first and is returned without looking whether it
  // exists. A name ending in .HLP gives 0, since it is no text to open in the editor.
  if (n) {
    if (n >= 4 && !NameCompare(e->helpFile + n - 4, ".HLP")) return 0;  // a help file: WinHelp's
    std::snprintf(out, size, "%s%s", dir, e->helpFile);
    return 1;
  }
  size_t k = std::strlen(e->file);
  if (k < 4 || NameCompare(e->file + k - 4, ".mac")) return 0;
  // Keeps the name up to and including the dot and adds the new ending: for "sort.mac", k is 8,
  // five characters "sort." are printed and "txt" follows. The path counts only if that file
  // exists.
  std::snprintf(out, size, "%s%.*stxt", dir, (int)(k - 3), e->file);
  return FileExists(out);
}

// ---- public -------------------------------------------------------------------------------

const MacroSymbol *MacroSymbolTable() {
  BuildSymbols();
  return Symbols;
}
int MacroSymbolCount() { return HANDLER_COUNT + COMMAND_COUNT; }

void MacroSetProgramDirectory(const char *programDir, void *frame) {
  std::snprintf(M.programDir, sizeof M.programDir, "%s", programDir ? programDir : "");
  M.frame = frame;
}

void *MacroFrameHandle() { return M.frame; }

void MacroDirectoryPath(char *out, int size) {
  // An absolute setting is used as it is, a relative one is taken below the program's directory,
  // and without a setting the program's own directory serves.
  if (MacroDir[0] && Absolute(MacroDir)) std::snprintf(out, size, "%s", MacroDir);
  else if (MacroDir[0]) std::snprintf(out, size, "%s/%s", M.programDir, MacroDir);
  else std::snprintf(out, size, "%s", M.programDir);
  size_t n = std::strlen(out);
  // Callers append a file name directly, so the path is made to end in a separator. One already
  // there is kept, and nothing is added to an empty path or when there is no room.
  if (n && out[n - 1] != '/' && out[n - 1] != '\\' && (int)n + 1 < size) {
    out[n] = '/';
    out[n + 1] = 0;
  }
}

// Forgets the earlier file and keeps the full path of the new one, resolved against the macro
// directory as it is now. A blank value leaves no auto-macro file. MacroStartup is where the path
// is used, so a later change has no effect on procedures already compiled.
void ReadAutoMacroSetting(const char *value) {
  M.stopSearchBad = 1;
  std::free(M.autoFile);
  M.autoFile = nullptr;
  while (value && (*value == ' ' || *value == '\t')) value++;
  if (!value || !*value) return;
  char name[WPATH_BUF];
  if (Absolute(value)) {
    std::snprintf(name, sizeof name, "%s", value);
  } else {
    MacroDirectoryPath(name, sizeof name);
    size_t n = std::strlen(name);
    std::snprintf(name + n, sizeof name - n, "%s", value);
  }
  M.autoFile = strdup(name);
  if (!M.autoFile) TRACE0();
}

int MacroStartup(const MacroLibraryEntries *entries, int japaneseMode) {
  MacroLibraryEntries lib = {};
  if (entries) lib = *entries;
  else if (!MacroLibraryLoad(&lib)) return 0;
  M.lib = lib;
  // Set before the checks that follow, because MacroShutdown returns at once while it is 0 and
  // would then leave the library loaded after a failure.
  MacrosEnabled = 1;
  if (M.lib.function(MACRO_FN_VERSION, 0, 0) < MACRO_VERSION) {
    MacroShutdown();
    return 0;
  }
  // The table has to be complete here: the library receives its address in the next call and from
  // then on names items by their place in it.
  BuildSymbols();
  M.lib.init(M.frame, MacroCallback, Symbols);
  if (!M.lib.compile(MACRO_START)) {
    MacroShutdown();
    return 0;
  }
  if (!japaneseMode) M.lib.compile(MACRO_START_SINGLE_BYTE);
  // The words that colour macro files: the language's and the table's names.
  const char *const *statements = nullptr, *const *functions = nullptr;
  int statementCount = 0, functionCount = 0;
  // The library fills in the addresses of its word lists and their lengths through the pointers
  // passed as values. If either list stays null, no keywords are built.
  M.lib.function(MACRO_FN_STATEMENT_WORDS, (MacroValue)&statements, (MacroValue)&statementCount);
  M.lib.function(MACRO_FN_FUNCTION_WORDS, (MacroValue)&functions, (MacroValue)&functionCount);
  if (statements && functions)
    BuildMacroKeywords(statements, statementCount, functions, functionCount, Symbols, sizeof(MacroSymbol));
  // The file is compiled with AutoKey as its procedure, so that entry comes from the context
  // itself and the loop fetches the other seven by name. Compiling once here lets RunMacroProc
  // start a procedure without reading the file again.
  if (M.autoFile && M.lib.toicmain(M.autoFile, "AutoKey", &M.autoContext)) {
    M.autoCompiled = 1;
    M.autoEntry[AE_KEY] = *MacroExecPointer(&M.autoContext);
    for (int i = 1; i < 8; i++) M.lib.getExecPtr(AutoNames[i], &M.autoEntry[i]);
    M.lib.compile(MACRO_RESET);
  }
  return 1;
}

// The library is unloaded only after the last call into it: the context is released and the
// library shut down first. Clearing the entries makes later events return without a run. Calling
// it when nothing is loaded does no harm.
int MacroShutdown() {
  if (!MacrosEnabled) return 1;
  if (M.autoCompiled) M.lib.exec(MACRO_RELEASE, &M.autoContext);
  M.autoCompiled = 0;
  std::memset(M.autoEntry, 0, sizeof M.autoEntry);
  M.lib.compile(MACRO_SHUTDOWN);
  FreeMacroKeywords();
  MacroLibraryUnload();
  M.lib = {};
  MacrosEnabled = 0;
  return 1;
}

void FreeMacroTables() {
  std::free(M.jump);
  M.jump = nullptr;
  std::free(M.autoFile);
  M.autoFile = nullptr;
  for (auto &g : Globals) {
    std::free(g.name);
    std::free(g.value);
    g.name = g.value = nullptr;
  }
  // The list owns its texts. After this no registered command id is known: GetMacroCommandText
  // gives an empty string and RunRegisteredMacroCommand gives 0.
  for (int i = 0; i < M.commandCount; i++) std::free(M.commands[i]);
  std::free(M.commands);
  M.commands = nullptr;
  M.commandCount = M.commandCapacity = 0;
}

int MacroLibraryVersion(char *buffer) {
  // Emptied first, so the caller has a terminated string even when no library is loaded and 0 is
  // returned.
  if (buffer) buffer[0] = 0;
  return MacrosEnabled ? (int)M.lib.function(MACRO_FN_VERSION, (MacroValue)buffer, 0) : 0;
}

void MacroKitMissing() { MacroMessage(MacroTitle, "マクロを実行するにはマクロキットが必要です"); }

int RunMacroFile(const char *file, const char *proc) {
  if (!MacrosEnabled) {
    MacroKitMissing();
    return 0;
  }
  // Tested before the line is recorded and before any state is reset, so a request during a run
  // leaves no trace in that run.
  if (!file || MacroRunning) return 0;
  if (!proc || !*proc) proc = "main";
  char line[MACRO_SPEC_MAX + 16];
  std::snprintf(line, sizeof line, "MACRO %s,%s", file, proc);
  // The key macro recorder gets the call as a line of text before the file is compiled, so it is
  // recorded even if the file then turns out to have errors.
  Host.keyMacroRecord(line);
  MacroRunning = 1;
  ResetRunState();
  // The chain: each macro may name the next with @JumpMacro.
  static char chainFile[WPATH_BUF + MACRO_SPEC_MAX], chainProc[MACRO_SPEC_MAX + 1];
  // The names are copied into static buffers that the chain rewrites for each following macro.
  // MacroRunning allows one run at a time, so no second run can be using them.
  std::snprintf(chainFile, sizeof chainFile, "%s", file);
  std::snprintf(chainProc, sizeof chainProc, "%s", proc);
  for (;;) {
    MacroContext context;
    M.lib.compile(MACRO_RESET);
    // Assumes failure until StepLoop sets it back to 0. If the file does not compile or the
    // procedure is missing, the flag is still 1 below and the chain ends.
    M.stop = 1;
    if (M.lib.toicmain(chainFile, chainProc, &context)) {
      uint32_t *pointer = MacroExecPointer(&context);
      if (*pointer == 0) {
        MessageDialogPrintf("マクロ 解析エラー", MESSAGE_FLAGS, 0,
                            "ファイル %s\n\nプロシージャ%s が見つかりません", chainFile, chainProc);
      } else {
        // The target window and the @GetHwnd walk start afresh for each macro of a chain. The
        // status text and @OpenFileCode were reset once before the loop and carry over from one
        // macro to the next.
        M.target = nullptr;
        M.getHwndNext = -1;
        M.lib.exec(MACRO_RUN_BEGIN, &context);
        StepLoop(pointer, 0);
        EndOfRun();
        M.lib.exec(MACRO_RUN_END, &context);
      }
    }
    M.lib.compile(MACRO_RESET);
    M.lib.exec(MACRO_RELEASE, &context);
    char *next = M.jump;
    // Taken out of M at once, so the next macro starts without a successor and the chain goes on
    // only if it names one itself. The text is freed below whether or not it is followed.
    M.jump = nullptr;
    // After an error or MacroStop the requested jump is dropped. SplitSpec has already overwritten
    // the chain's file and procedure when this is true.
    bool chained = next && !M.stop &&
                   SplitSpec(next, chainFile, sizeof chainFile, chainProc, sizeof chainProc);
    std::free(next);
    if (!chained) break;
  }
  MacroStatusShown = 1;
  RepaintAfterCommand = 0;
  MacroRunning = 0;
  return 0;
}

int RunMacroSpec(const char *text) {
  if (!MacrosEnabled) {
    MacroKitMissing();
    return 0;
  }
  char file[WPATH_BUF + MACRO_SPEC_MAX], proc[MACRO_SPEC_MAX + 1];
  if (!SplitSpec(text, file, sizeof file, proc, sizeof proc)) return 0;
  return RunMacroFile(file, proc);
}

static bool SameMacroText(const char *a, const char *b) {
  const char *ca = std::strchr(a, ','), *cb = std::strchr(b, ',');
  if (!ca && !cb) return ComparePathNames(a, b) == 0;
  // The file parts must be equally long, and the comma with everything after it must match
  // exactly. "Sort.mac,Main" is thus the same as "SORT.MAC,Main" but not as "Sort.mac,main".
  if (!ca || !cb || ca - a != cb - b || std::strcmp(ca, cb) != 0) return false;
  // The file parts as file names: single-byte letters without case, a
  // double-byte character only with itself (its trail byte may be a letter).
  const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
  while (p < (const unsigned char *)ca) {
    if (IsSjisLead(*p) && p + 1 < (const unsigned char *)ca) {
      if (p[0] != q[0] || p[1] != q[1]) return false;
      p += 2, q += 2;
      continue;
    }
    unsigned x = *p >= 'a' && *p <= 'z' ? *p - 32u : *p, y = *q >= 'a' && *q <= 'z' ? *q - 32u : *q;
    if (x != y) return false;
    p++, q++;
  }
  return true;
}

int RegisterMacroCommand(const char *text) {
  // A null text is a question, not a registration: the answer is the number of commands, not an
  // id.
  if (!text) return M.commandCount;
  for (int i = 0; i < M.commandCount; i++)
    if (SameMacroText(M.commands[i], text)) return MACRO_COMMAND_FIRST + i;
  if (MACRO_COMMAND_FIRST + M.commandCount > MACRO_COMMAND_LAST) {
    TRACE("macro command beyond %d refused: %.200s", MACRO_COMMAND_LAST, text);
    return 0;
  }
  // Grows by 50 as soon as fewer than 10 places are free: from 0 to 50 at the first command, and
  // to 100 when 41 are in use. The new pointer is stored only if realloc succeeded, so a failure
  // leaves the old list usable.
  if (M.commandCapacity - M.commandCount < 10) {
    char **grown = (char **)std::realloc(M.commands, sizeof(char *) * (M.commandCapacity + 50));
    if (!grown) return 0;
    M.commands = grown;
    M.commandCapacity += 50;
  }
  char *copy = strdup(text);
  if (!copy) return 0;
  M.commands[M.commandCount++] = copy;
  // The count has gone up already, hence the subtraction: the first command gets 6001, the third
  // 6003. The id stays valid because entries are neither moved in order nor removed singly.
  return MACRO_COMMAND_FIRST + M.commandCount - 1;
}

const char *GetMacroCommandText(int id) {
  int i = id - MACRO_COMMAND_FIRST;
  return i >= 0 && i < M.commandCount ? M.commands[i] : "";
}

int RunRegisteredMacroCommand(int id) {
  int i = id - MACRO_COMMAND_FIRST;
  if (i < 0 || i >= M.commandCount) return 0;
  char text[MACRO_SPEC_MAX + 1];
  std::snprintf(text, sizeof text, "%s", M.commands[i]);  // the list may grow meanwhile
  RunMacroSpec(text);
  // The 1 says that the id belongs to a registered command, not that the macro ran well.
  return 1;
}

// Returns the character the editor should go on with: the one passed in when no procedure ran,
// else what AutoKey left in @Key.
int RunAutoKey(int ch) {
  if (!M.autoEntry[AE_KEY]) return ch;
  M.key = ch;
  if (!RunAuto(AE_KEY, 1, nullptr)) return ch;
  return M.key;
}

int RunAutoVKey(int vk) {
  if (!M.autoEntry[AE_VKEY]) return vk;
  M.vkey = vk;
  if (!RunAuto(AE_VKEY, 2, nullptr)) return vk;
  return M.vkey;
}

int RunAutoMacroFiles(const char *pattern, const char *proc, int run) {
  if (!MacrosEnabled) return 0;
  // Shift, Ctrl and Alt held while a file opens: no numbered file runs.
  if (run && Host.keyHeld(0x10) && Host.keyHeld(0x11) && Host.keyHeld(0x12)) return 0;
  int count = 0;
  // Numbers 1 to 10 are tried and a gap does not end the search. With "BAOPEN%02d.MAC", n = 3
  // looks for BAOPEN03.MAC. When run is 0 the files are only counted.
  for (int n = 1; n <= 10; n++) {
    char name[16], path[WPATH_BUF + 16];
    std::snprintf(name, sizeof name, pattern, n);
    MacroDirectoryPath(path, WPATH_BUF);
    size_t k = std::strlen(path);
    std::snprintf(path + k, sizeof path - k, "%s", name);
    if (!FileExists(path)) continue;
    count++;
    if (!run) continue;
    RunMacroFile(path, proc);  // the full name already
  }
  return count;
}

// The numbered files of an event, with the event around each run.
static void RunEventFiles(const char *pattern, const char *proc, int kind, Document *doc) {
  // The event variables may belong to the run in progress, so they are left alone then. Without
  // this they would be cleared below in the middle of that run.
  if (MacroRunning) return;
  AutoEventKind = kind;
  M.eventDocument = doc;
  RunAutoMacroFiles(pattern, proc, 1);
  AutoEventKind = 0;
  M.eventDocument = nullptr;
}

void RunAutoOpen(Document *doc) {
  if (AutoMacrosDisabled) return;
  // The procedure of the auto-macro file runs first, then the numbered files. Both see the opened
  // document as the event's document, whichever window is active.
  RunAuto(AE_OPEN, 3, doc);
  RunEventFiles("BAOPEN%02d.MAC", "AutoOpen", 3, doc);
}
void RunAutoOpened() {
  if (AutoMacrosDisabled) return;
  // No document is passed, so document items work on the active window's document, unlike in
  // AutoOpen and AutoClosed.
  RunAuto(AE_OPENED, 4, nullptr);
  RunEventFiles("BAOPND%02d.MAC", "AutoOpened", 4, nullptr);
}
void RunAutoClosed(Document *doc) {
  if (AutoMacrosDisabled) return;
  RunAuto(AE_CLOSED, 5, doc);
  RunEventFiles("BACLSD%02d.MAC", "AutoClosed", 5, doc);
}
void RunAutoExit() {
  if (!AutoMacrosDisabled) RunAuto(AE_EXIT, 6, nullptr);
}
void RunAutoZKey(char *text, int size) {
  if (!M.autoEntry[AE_ZKEY] || AutoMacrosDisabled || size <= 0) return;
  std::snprintf(ImeString, sizeof ImeString, "%s", text);
  // The text is written back only if the procedure ran, cut to the caller's buffer. Otherwise the
  // caller keeps its text unchanged.
  if (RunAuto(AE_ZKEY, 7, nullptr)) std::snprintf(text, size, "%s", ImeString);
}
void RunAutoInit() { RunAuto(AE_INIT, 8, nullptr); }
// The registered texts of a kind run in order, each through RunMacroSpec.
static void RunRegistered(Document *doc, int kind, int eventKind, bool freeEach) {
  if (!doc || !doc->macros || !MacrosEnabled) return;
  char **table = (char **)doc->macros;
  for (int i = 0; i < 10; i++) {
    char *text = table[kind * 10 + i];
    // The entries are packed from the front, so the first null is the end of this kind's list.
    if (!text) break;
    AutoEventKind = eventKind;
    M.eventDocument = doc;
    RunMacroSpec(text);
    AutoEventKind = 0;
    M.eventDocument = nullptr;
    if (freeEach) {
      // A close macro is used once, so its text is freed and its place emptied right after the
      // run. Save macros stay for the next save.
      std::free(text);
      table[kind * 10 + i] = nullptr;
    }
  }
}

void RunRegisteredSaveMacros(Document *doc) { RunRegistered(doc, 1, 9, false); }

void RunRegisteredCloseMacros(Document *doc) {
  // Runs as event 5, under the same limits as AutoClosed. Afterwards the whole table goes,
  // including the save macros, because the document is closing.
  RunRegistered(doc, 0, 5, true);
  FreeRegisteredMacros(doc);
}

void FreeRegisteredMacros(Document *doc) {
  if (!doc || !doc->macros) return;
  char **table = (char **)doc->macros;
  for (int i = 0; i < 20; i++) std::free(table[i]);
  std::free(table);
  // Cleared so that a second call does nothing and a later registration makes a new table.
  doc->macros = nullptr;
}

const char *MacroStatusTextBuffer() { return M.status; }
int MacroOwnsStatus() { return M.status[0] != 0; }

void MacroBindCommands() {
  CommandBind(CMD_MacroDisableAuto, MacroDisableAutoCommand);
  CommandBind(CMD_MacroEnableAuto, MacroEnableAutoCommand);
  CommandBind(CMD_MacroExecMain, MacroExecMainCommand);
  CommandBind(CMD_MacroList, MacroListCommand);
}
