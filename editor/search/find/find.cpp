// find -- the find and replace commands over the search engine.
//
// Invariants:
//   (1) LastFind, LastRFind, LastRReplace and every history entry this
//       module writes hold at most FIND_TEXT_MAX bytes, cut before a
//       character or an escape that would not fit whole (copyPattern);
//   (2) every text taken from the document into a find field is escaped so
//       that it stands for itself: a backslash in the text becomes "\\",
//       never the start of "\t";
//   (3) a replace run never replaces twice at one place: after a
//       replacement the next scan starts behind it, and an empty match right
//       where the last replacement ended is passed over;
//   (4) a replacement the store refuses (a line over 4096 bytes, a document
//       that may not be edited) ends the run: the store has said why once;
//   (5) replace-all records one undo step (the grouping flag joins every
//       replacement after the first to its entry).
// The windows (the dialogs, the tool-bar combo, the jump list) are reached
// through FindDialog (find.h); the status bar, the cursor jumps and the
// input method through SearchHook (searchhost.h).
#include "editor/search/find/find.h"

#include <cstdio>
#include <cstring>

#include "editor/commands/commands.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/dialog.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/mode.h"
#include "editor/search/regexp.h"
#include "editor/search/search.h"
#include "editor/search/searchhost.h"
#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/geom.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "editor/store/selection.h"
#include "editor/store/strutil.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("find", 2);

HOST_RECORD_DEFINE(FindDialogs, FindDialog, FIND_DIALOG_ROWS)

char FindPrefill[FIND_PREFILL_SIZE];
int ReplaceConfirmOpen;
int32_t ReplaceCount;
int32_t ReplaceCountShown;
int FindDialogResult;
int ReplaceAllNoAsk;
int ReplaceAllPassRunning;

enum {
  PAIR_POLL_LINES = 202,     // the bracket search polls Escape this often
  STRETCH_ROWS = 100,        // replace-all: rows of one stretch without a pause
  STRETCH_REPLACEMENTS = 30, // and replacements
  PASS_ROWS = 500,           // a pass yields this far past where it began
  GOTO_FROM_TOP = 0x2,
  GOTO_MATCH = 0x15,
  GOTO_BACK = 0x8002,
  GOTO_PAIR = 0x5,
  GOTO_INCREMENTAL = 0x8014,
};

static const char NotFoundText[] = "文字列が見つかりません";
static const char ReplacedText[] = "%lu 個置換しました ";

// The options that restore-next-time saves.
struct OptionBackup {
  int word, caseSensitive, stopMark, fromTop, goBack, equivalence;
};
static OptionBackup Backup;
static int RestorePending;

// The incremental search of the open find dialog.
static struct {
  char text[INCREMENTAL_SIZE];
  int32_t row, offset;
  int caseSensitive, equivalence;  // -1: no step yet
} Incremental;

static int32_t TakeInPosition[2] = {-1, -1};  // find dialog, replace dialog

// The replacement of the run: bytes and count.
static uint8_t ReplacementBytes[REPLACE_BYTES_SIZE];
static int ReplacementCount;
static int32_t MatchLength;   // of the current match
static int NextDelta;         // start delta of the next scan
static uint16_t SavedEditCounter;
// Where the last replacement ended (line -1: none this run).
static int32_t LastEndLine = -1, LastEndIndex;

// ---- small services ------------------------------------------------------------

static WindowRef activeWindow() { return Host.activeDocWindow(); }
static void dispatch(int code) { DispatchInput(activeWindow(), 0, code); }
static Document *currentDoc(Document *fallback) {
  dispatch(INPUT_MAKE_CURRENT);
  return CurrentDocument ? CurrentDocument : fallback;
}
static void status(const char *text) { SearchHook.statusSet(text); }

// Bytes of the pattern unit at p: an escape (\xHH four, other escapes two),
// a double-byte character two, else one.
static int patternUnit(const char *p) {
  const unsigned char *u = (const unsigned char *)p;
  if (u[0] == '\\' && u[1]) {
    if (u[1] == 'x' && u[2] && u[3]) return 4;
    return 2;
  }
  if (IsSjisLead(u[0]) && u[1]) return 2;
  return 1;
}

// out (FIND_TEXT_MAX + 1 bytes at least) = text cut to FIND_TEXT_MAX bytes
// before the first unit that would not fit whole.
static void copyPattern(char *out, const char *text, int max = FIND_TEXT_MAX) {
  int n = 0;
  for (const char *p = text; *p;) {
    int k = patternUnit(p);
    for (int i = 0; i < k; i++)
      if (!p[i]) k = i;  // a unit cut by the end of the text
    if (n + k > max) break;
    std::memcpy(out + n, p, (size_t)k);
    n += k;
    p += k;
  }
  out[n] = 0;
}

static void setLastFind(const char *text) { copyPattern(LastFind, text); }

// A word or a macro's text as a find text: the metacharacters escaped as
// EscapeFindText does (a written "\t" stays a tab), cut before an escape
// that would pass FIND_TEXT_MAX bytes (the escaped form is never dropped
// for the bare one).
static void escapeForFind(const char *text, char *out) {
  char work[256];
  CopyBoundedDbcs(work, text, FIND_TEXT_MAX + 1);
  const unsigned char *p = (const unsigned char *)work;
  int n = 0;
  while (*p) {
    char unit[2];
    int u = 0;
    if (IsSjisLead(*p) && p[1]) {
      unit[u++] = (char)*p++;
      unit[u++] = (char)*p++;
    } else if (*p == '\\' && p[1] == 't') {
      unit[u++] = (char)*p++;
      unit[u++] = (char)*p++;
    } else {
      if (std::strchr("$^\\?*", *p)) unit[u++] = '\\';
      unit[u++] = (char)*p++;
    }
    if (n + u > FIND_TEXT_MAX) break;
    std::memcpy(out + n, unit, (size_t)u);
    n += u;
  }
  out[n] = 0;
}

static void pushFindHistory(const char *text) {
  if (!FindHistory[0]) return;  // before the settings were read
  char cut[FIND_TEXT_MAX + 1];
  copyPattern(cut, text);
  PushHistory(FindHistory, SEARCH_HISTORY, SEARCH_TEXT_SIZE, cut);
}

static void pushReplaceHistory(const char *text) {
  if (!ReplaceHistory[0]) return;
  char cut[FIND_TEXT_MAX + 1];
  copyPattern(cut, text);
  PushHistory(ReplaceHistory, SEARCH_HISTORY, SEARCH_TEXT_SIZE, cut);
}

// The cursor's line and its index there.
static bool cursorPlace(Document *doc, RowInfo *r, int32_t *index) {
  if (!GetRows(doc, doc->cursorRow, 1, r, nullptr) || !r->text) return false;
  *index = OffsetToIndex(doc->cursorOffsetInRow, r);
  return true;
}

// The cursor to byte `index` of `line` with a jump of these flags.
static void cursorTo(Document *doc, int32_t line, int32_t index, unsigned flags) {
  int32_t first = LineToRow(doc, line), k = 0;
  if (first < 0) return;
  int32_t offset = IndexToRowOffset(doc, index, first, &k);
  if (offset < 0) return;
  SearchHook.gotoRow(doc, first + k, flags);
  doc->cursorOffsetInRow = offset;
  doc->wantedColumn = -1;
}

// ---- text from the document -------------------------------------------------------

void EscapeSelectedText(const char *text, int n, char *out, int size) {
  int k = 0;
  const unsigned char *p = (const unsigned char *)text;
  for (int i = 0; i < n;) {
    char unit[3];
    int u = 0;
    if (IsSjisLead(p[i]) && i + 1 < n) {
      unit[u++] = (char)p[i++];
      unit[u++] = (char)p[i++];
    } else if (p[i] == '\t') {
      unit[u++] = '\\';
      unit[u++] = 't';
      i++;
    } else {
      if (std::strchr("$^\\?*", p[i]) && p[i]) unit[u++] = '\\';
      unit[u++] = (char)p[i++];
    }
    if (k + u > size - 1 || k + u > FIND_TEXT_MAX) break;
    std::memcpy(out + k, unit, (size_t)u);
    k += u;
  }
  out[k] = 0;
}

int SelectionAsFindText(Document *doc, char *out) {
  out[0] = 0;
  if (doc->selectionState != SEL_STREAM) return 0;
  int32_t sl, si, el, ei;
  int dir;
  if (!GetSelectionRange(doc, &sl, &si, &el, &ei, &dir) || sl != el) return 0;
  char raw[FIND_SELECTION_MAX + 1];
  int n = GetSelectedTextInLine(doc, raw, sizeof raw, 0);  // tabs as they are
  EscapeSelectedText(raw, n, out, FIND_PREFILL_SIZE);
  return 1;
}

// ---- the dialogs' work ---------------------------------------------------------------

static void saveBackup() {
  Backup = {SearchOptions.word,     SearchOptions.caseSensitive, SearchOptions.stopMark,
            SearchOptions.fromTop,  SearchOptions.goBack,        SearchOptions.equivalence};
}

void FindDialogOpening(Document *doc, int replace, FindBoxes *boxes) {
  if (RestorePending) {
    SearchOptions.word = Backup.word;
    SearchOptions.caseSensitive = Backup.caseSensitive;
    SearchOptions.stopMark = Backup.stopMark;
    SearchOptions.equivalence = EquivalenceTable ? Backup.equivalence : 0;
    if (replace) {
      SearchOptions.fromTop = Backup.fromTop;
      SearchOptions.goBack = Backup.goBack;
    }
    RestorePending = 0;
  }
  if (!EquivalenceTable) SearchOptions.equivalence = 0;
  *boxes = {SearchOptions.caseSensitive, SearchOptions.word,        SearchOptions.stopMark,
            SearchOptions.fromTop,       SearchOptions.goBack,      SearchOptions.equivalence,
            replace ? 0 : SearchOptions.incremental, 0};
  TakeInPosition[replace ? 1 : 0] = -1;
  Incremental.text[0] = 0;
  Incremental.caseSensitive = Incremental.equivalence = -1;
  Incremental.row = doc ? doc->cursorRow : 0;
  Incremental.offset = doc ? doc->cursorOffsetInRow : 0;
}

static void readBoxes(const FindBoxes *b, int replace) {
  SearchOptions.caseSensitive = b->caseSensitive;
  SearchOptions.word = b->word;
  SearchOptions.stopMark = b->stopMark;
  SearchOptions.equivalence = EquivalenceTable ? b->equivalence : 0;
  if (replace) {
    SearchOptions.fromTop = b->fromTop;
    SearchOptions.goBack = b->goBack;
  } else {
    SearchOptions.incremental = b->incremental;
  }
}

// A find text the dialogs accept: 1 to FIND_TEXT_MAX bytes that compile.
static bool goodFindText(const char *text) {
  if (!text[0] || (int)std::strlen(text) > FIND_TEXT_MAX) return false;
  int flags, equivalence;
  PatternCode saved[PATTERN_CODES];
  std::memcpy(saved, PatternCodes, sizeof saved);
  bool ok = CompileFindPattern(text, &flags, &equivalence);
  std::memcpy(PatternCodes, saved, sizeof saved);
  return ok;
}

int FindDialogAccept(const char *text, const FindBoxes *boxes, int button) {
  if (!goodFindText(text)) return 0;
  pushFindHistory(text);
  setLastFind(text);
  if (boxes->restore) {
    saveBackup();
    RestorePending = 1;
  }
  readBoxes(boxes, 0);
  KeyMacroRecord(0, "%s %c,%c,%c,%s", CurrentCommandName(), button == FIND_UP ? 'T' : 'B',
                 SearchOptions.caseSensitive ? 'C' : '-', SearchOptions.word ? 'W' : '-', LastFind);
  SearchSettingsChanged = 1;
  FindDialog.refreshCombo();
  return 1;
}

int ReplaceDialogAccept(const char *find, const char *replacement, const FindBoxes *boxes) {
  if (!goodFindText(find) || (int)std::strlen(replacement) > FIND_TEXT_MAX) return 0;
  char bytes[2 * REPLACE_FIELD_READ];
  if (UnescapeText(replacement, bytes) < 0) return 0;
  pushFindHistory(find);
  pushReplaceHistory(replacement);
  setLastFind(find);
  copyPattern(LastRFind, find);
  copyPattern(LastRReplace, replacement);
  SearchSettingsChanged = 1;
  if (boxes->restore) {
    saveBackup();
    RestorePending = 1;
  }
  readBoxes(boxes, 1);
  KeyMacroRecord(0, "%s %c,%c,%s\x01%s", CurrentCommandName(),
                 SearchOptions.caseSensitive ? 'C' : '-', SearchOptions.word ? 'W' : '-', LastFind,
                 LastRReplace);
  FindDialog.refreshCombo();
  return 1;
}

static void backToDialogStart(Document *doc) {
  SearchHook.gotoRow(doc, Incremental.row, GOTO_INCREMENTAL);
  doc->cursorOffsetInRow = Incremental.offset;
  doc->wantedColumn = -1;
  doc->matchShown = 0;
}

void IncrementalStep(Document *doc, const char *t, int caseSensitive, int equivalence) {
  if (!std::strcmp(t, Incremental.text) && caseSensitive == Incremental.caseSensitive &&
      equivalence == Incremental.equivalence)
    return;
  if (!t[0]) {
    backToDialogStart(doc);
    Incremental.text[0] = 0;
    return;
  }
  size_t had = std::strlen(Incremental.text);
  bool extends = std::strlen(t) > had && !std::strncmp(t, Incremental.text, had);
  if (!extends) backToDialogStart(doc);
  CopyBoundedDbcs(Incremental.text, t, sizeof Incremental.text);
  Incremental.caseSensitive = caseSensitive;
  Incremental.equivalence = equivalence;
  SearchFound = 0;
  setLastFind(t);
  SearchOptionSet saved = SearchOptions;
  SearchOptions.word = SearchOptions.stopMark = 0;
  SearchOptions.caseSensitive = caseSensitive;
  SearchOptions.equivalence = EquivalenceTable ? equivalence : 0;
  SearchAndReport(doc, 1, 0);
  SearchOptions.word = saved.word;
  SearchOptions.stopMark = saved.stopMark;
  SearchOptions.caseSensitive = saved.caseSensitive;
  SearchOptions.equivalence = saved.equivalence;
}

int TakeInChar(Document *doc, int replace, char *field, int size) {
  RowInfo r;
  int32_t index;
  if (!doc || !cursorPlace(doc, &r, &index)) return 0;
  int32_t &pos = TakeInPosition[replace ? 1 : 0];
  if (pos == -1) pos = index;
  const uint8_t *t = RecText(r.record);
  int len = RecLength(r.record);
  if (pos < 0 || pos >= len) return 0;
  char piece[8];
  int advance = 1;
  uint8_t b = t[pos];
  if (IsJapaneseMode() && b == 0xFF && pos + 1 < len) {
    std::snprintf(piece, sizeof piece, "\\x%02X", t[pos + 1]);
    advance = 2;
  } else if (b < 32) {
    if (b == '\t')
      std::snprintf(piece, sizeof piece, "\\t");
    else
      std::snprintf(piece, sizeof piece, "\\x%02X", b);
  } else if (IsSjisLead(b) && pos + 1 < len) {
    piece[0] = (char)b;
    piece[1] = (char)t[pos + 1];
    piece[2] = 0;
    advance = 2;
  } else if (std::strchr("$*?\\^", b)) {
    piece[0] = '\\';
    piece[1] = (char)b;
    piece[2] = 0;
  } else {
    piece[0] = (char)b;
    piece[1] = 0;
  }
  char now[FIND_PREFILL_SIZE];
  CopyBoundedDbcs(now, field, sizeof now);
  if (std::strlen(now) + std::strlen(piece) > FIND_TEXT_MAX || size <= FIND_TEXT_MAX) {
    Beep();
    return 0;
  }
  std::strcat(now, piece);
  std::memcpy(field, now, std::strlen(now) + 1);
  pos += advance;
  return 1;
}

// ---- the replace run ----------------------------------------------------------------

// Reports a scan of the replace run that found nothing.
static void reportReplaceScan(Document *doc, int rc) {
  char msg[160], find[FIND_STATUS_MAX + 1], num[32];
  switch (rc) {
    case SEARCH_NOT_FOUND:
      FindStatusText(find);
      std::snprintf(msg, sizeof msg, "%s%s", NotFoundText, find);
      status(msg);
      break;
    case SEARCH_ERROR: status("error"); break;
    case SEARCH_ESCAPE:
      SearchHook.formatLineNumber(doc, LastSearchLine, num);
      std::snprintf(msg, sizeof msg, "%s(%s行)", "検索中止", num);
      status(msg);
      break;
    case SEARCH_MARK_STOP: status(MarkStopText); break;
    default: break;
  }
}

// The empty line without a line end after the last line end of a text:
// where the text ends, not a line of it.
static bool endOfTextLine(Document *doc, const RowInfo &r) {
  int kind = RecEndKind(r.record);
  return RecLength(r.record) == 0 && (kind == LINE_END_NONE || kind == LINE_END_MEMORY_LAST) &&
         doc->fullyRead && r.line + 1 >= DocLineCount(doc);
}

// The downward scan of a replace run from `delta`.  An empty match right
// where the last replacement ended is passed over, and so is one in the
// end-of-text line ("$" finds the ends of the text's lines only).
static int replaceScan(Document *doc, int delta) {
  ReplaceAllRunning = 1;
  int32_t n = 0, row = doc->cursorRow, offset = doc->cursorOffsetInRow;
  int rc = SearchDown(doc, &n, delta);
  RowInfo r;
  int32_t index;
  if (rc == SEARCH_FOUND && n == 0 && LastEndLine >= 0 && cursorPlace(doc, &r, &index) &&
      r.line == LastEndLine && index == LastEndIndex) {
    doc->matchShown = 0;
    rc = SearchDown(doc, &n, 1);
  }
  if (rc == SEARCH_FOUND && n == 0 && cursorPlace(doc, &r, &index) && endOfTextLine(doc, r)) {
    doc->matchShown = 0;
    doc->cursorRow = row;  // as a scan that found nothing
    doc->cursorOffsetInRow = offset;
    rc = SEARCH_NOT_FOUND;
  }
  ReplaceAllRunning = 0;
  SearchFound = rc == SEARCH_FOUND;
  MatchLength = rc == SEARCH_FOUND ? n : 0;
  return rc;
}

// The replacement itself; `bracket` takes the snapshot before it and
// repaints against it after (the question's buttons; a replace-all pass
// brackets itself once).
static int replaceMatch(Document *doc, bool bracket) {
  if (MatchLength == 0 && ReplacementCount == 0) return 0;
  if (bracket) dispatch(INPUT_BEFORE_EDIT);
  doc->matchShown = 0;
  // the match's line: as the scan left it in a pass (nothing edits between)
  const SearchPlace &p = CursorPlace;
  bool known = !bracket && CursorPlaceHolds(doc) && p.rows > 0;
  RowInfo r;
  int32_t index = p.index;
  if (!known && !cursorPlace(doc, &r, &index)) {
    if (bracket) dispatch(INPUT_AFTER_EDIT);
    return 0;
  }
  uint32_t rowsBefore = doc->totalRows;
  unsigned flagsBefore = known ? p.flags : RecFlags(r.record);
  bool oneRow = (known ? p.rows : RecRows(r.record)) == 1;
  int32_t lineRow = known ? p.lineRow : doc->cursorRow - r.rowInLine, line = known ? p.line : r.line;
  if (!IsEditable(doc) || !ReplaceInLine(doc, doc->cursorRow, index, MatchLength, ReplacementBytes,
                                         ReplacementCount, LINE_FLAGS_KEEP)) {
    if (bracket) dispatch(INPUT_AFTER_EDIT);
    return 0;
  }
  ReplaceCount++;
  ReplaceCountShown = ReplaceCount;
  NextDelta = MatchLength == 0 && (PatternFlags & PF_DOLLAR) ? 1 : -1;
  LastEndLine = line;
  LastEndIndex = index + ReplacementCount;
  // the cursor after the replacement (a line of one row needs no folding)
  // (a line of one row that stays one row needs no folding)
  oneRow = oneRow && doc->totalRows == rowsBefore;
  int32_t k = 0, offset = oneRow ? LastEndIndex : IndexToRowOffset(doc, LastEndIndex, lineRow, &k);
  CursorPlace.doc = nullptr;
  if (offset >= 0) {
    doc->cursorRow = lineRow + k;
    doc->cursorOffsetInRow = offset;
    // where the pass's next scan starts (the line's rows are not known)
    CursorPlace = {doc, doc->cursorRow, offset, doc->totalRows, line, LastEndIndex, lineRow, -1, 0};
  }
  doc->wantedColumn = -1;
  if (bracket) {
    RefreshAfterEdit(doc, rowsBefore, flagsBefore);
    dispatch(INPUT_AFTER_EDIT);
  } else if (doc->totalRows != rowsBefore) {
    InvalidateDoc(doc);  // a pass repaints the whole window once a stretch
  }
  return 1;
}

int ReplaceCurrentMatch(Document *doc) { return replaceMatch(doc, true); }

int ReplaceSearchNext(Document *doc, int skip) {
  if (skip) {
    doc->matchShown = 0;
    InvalidateDoc(doc);
    NextDelta = 1;
  }
  dispatch(INPUT_BEFORE_EDIT);
  int32_t jump = JumpScroll;
  JumpScroll = 0;
  int rc = replaceScan(doc, NextDelta);
  JumpScroll = jump;
  dispatch(INPUT_AFTER_EDIT);
  if (rc == SEARCH_FOUND)
    SearchHook.statusClear();
  else
    reportReplaceScan(doc, rc);
  return rc;
}

int ReplaceAllPass(Document *doc, ReplaceAllState *st) {
  int32_t jump = JumpScroll;
  JumpScroll = 0;
  int32_t passStart = doc->cursorRow, stretchStart = passStart;
  int inStretch = 0, yield = 0;
  st->markStop = 0;
  dispatch(INPUT_BEFORE_EDIT);
  ReplaceAllPassRunning = 1;
  SearchMarksMatch = 0;  // each match is replaced at once
  CursorPlace.doc = nullptr;  // the pass's first scan looks the cursor up
  while (!DiskFullFlag && !SwapErrorFlag) {
    int rc = replaceScan(doc, NextDelta);
    if (rc != SEARCH_FOUND) {
      st->markStop = rc == SEARCH_MARK_STOP;
      break;
    }
    if (!replaceMatch(doc, false)) break;  // nothing to replace, or refused (said once)
    if (NextDelta < 0) NextDelta = 0;
    doc->undoGrouping = 1;  // the whole run is one undo step
    if ((ReplaceCount <= 9 || ReplaceCount % 10 == 0) && st->showCount) st->showCount(ReplaceCount);
    doc->matchShown = 0;
    inStretch++;
    if (doc->cursorRow - stretchStart <= STRETCH_ROWS && inStretch <= STRETCH_REPLACEMENTS) continue;
    if (doc->cursorRow - passStart > PASS_ROWS) {
      yield = 1;
      break;
    }
    InvalidateDoc(doc);
    if (doc->firstWindow != DOC_BUFFER_NO_WINDOW) Host.updateWindow(doc->firstWindow);
    if (st->inputWaiting && st->inputWaiting()) {
      yield = 1;
      break;
    }
    ShowSearchProgress(doc, LastSearchLine);
    stretchStart = doc->cursorRow;
    inStretch = 0;
  }
  ReplaceAllPassRunning = 0;
  SearchMarksMatch = 1;
  ShowSearchProgress(doc, LastSearchLine);
  JumpScroll = jump;
  LastSearchKind = SEARCH_KIND_REPLACE;
  doc->matchShown = 0;
  InvalidateDoc(doc);
  dispatch(INPUT_AFTER_EDIT);
  return yield;
}

void ReplaceAllDone(Document *doc, const ReplaceAllState *st) {
  // The run counts as one edit: one step past the counter it began with
  // (back to that very value, anything keyed on it would miss the change).
  if ((uint16_t)(doc->editCounter - SavedEditCounter) > 1)
    doc->editCounter = (uint16_t)(SavedEditCounter + 1);
  char msg[80];
  std::snprintf(msg, sizeof msg, ReplacedText, (unsigned long)ReplaceCount);
  if (st && st->markStop) AppendPrintf(msg, sizeof msg, "%s", MarkStopText);
  status(msg);
}

int ConfirmDefault(Document *doc) {
  if (!ReplaceCurrentMatch(doc)) return FIND_CANCEL;
  doc->undoGrouping = 1;
  return CONFIRM_ALL;
}

void ReplaceAllDefault(Document *doc) {
  ReplaceAllState st = {};
  while (ReplaceAllPass(doc, &st)) {
  }
  ReplaceAllDone(doc, &st);
}

void ReplaceRun(Document *doc) {
  NextDelta = 0;
  ReplaceCount = 0;
  LastEndLine = -1;
  int n = UnescapeText(LastRReplace, (char *)ReplacementBytes);
  if (n < 0) return;
  ReplacementCount = n;
  dispatch(INPUT_BEFORE_EDIT);
  int rc = replaceScan(doc, -1);
  LastSearchKind = SEARCH_KIND_REPLACE;
  dispatch(INPUT_AFTER_EDIT);
  if (rc != SEARCH_FOUND) {
    reportReplaceScan(doc, rc);
    return;
  }
  ReplaceConfirmOpen = 1;
  int how = FindDialog.confirm(doc);
  ReplaceConfirmOpen = 0;
  if (ReplaceCount) {
    char msg[64];
    std::snprintf(msg, sizeof msg, ReplacedText, (unsigned long)ReplaceCount);
    status(msg);
  }
  if (how == CONFIRM_ALL) {
    SavedEditCounter = doc->editCounter;
    FindDialog.replaceAll(doc);
  }
  LastSearchKind = SEARCH_KIND_REPLACE;
}

// ---- the commands ---------------------------------------------------------------------

int FindDialogDefault(int replace) {
  FindBoxes b;
  FindDialogOpening(CurrentDocument, replace, &b);
  const char *text = FindPrefill[0] ? FindPrefill : LastFind;
  if (replace) return ReplaceDialogAccept(text, LastRReplace, &b) ? FIND_DOWN : -1;
  return FindDialogAccept(text, &b, FIND_DOWN) ? FIND_DOWN : -1;
}

static void SearchStringCommand(Document *doc) {
  SelectionAsFindText(doc, FindPrefill);
  int r = FindDialog.findDialog(0);
  SearchOptions.incremental = 0;
  FindDialogResult = r;
  if (r != FIND_DOWN && r != FIND_UP) return;
  UpdateAllWindows();
  doc = currentDoc(doc);
  SearchFound = 0;
  SearchAndReport(doc, r == FIND_DOWN, 1);
}

static void ReplaceStringCommand(Document *doc) {
  ReplaceAllNoAsk = 0;
  ReplaceCountShown = 0;
  SearchFound = 0;
  FindDialogResult = 2;
  if (doc->selectionState == SEL_STREAM) {
    if (!SelectionAsFindText(doc, FindPrefill)) {
      Beep();
      return;
    }
    SelectionEnd(doc);
  }
  int r = FindDialog.findDialog(1);
  FindDialogResult = r;
  if (r != FIND_DOWN) return;
  UpdateAllWindows();
  doc = currentDoc(doc);
  int32_t backLine = RowToLine(doc, doc->cursorRow);
  if (SearchOptions.fromTop) {
    dispatch(INPUT_BEFORE_EDIT);
    SearchHook.gotoRow(doc, 0, GOTO_FROM_TOP);
    doc->cursorOffsetInRow = 0;
    dispatch(INPUT_AFTER_EDIT);
  }
  ReplaceRun(doc);
  if (SearchOptions.goBack && backLine >= 0) {
    FindDialog.pushJumpHistory(doc, doc->cursorRow);
    SearchHook.gotoLine(doc, backLine, GOTO_BACK);
  }
  doc->undoGrouping = 0;
}

static void SearchRepeatDown(Document *doc) {
  SearchFound = 0;
  if (HasFindText()) SearchAndReport(doc, 1, 1);
}

static void SearchRepeatUp(Document *doc) {
  SearchFound = 0;
  if (HasFindText()) SearchAndReport(doc, 0, 1);
}

static void replaceAgain(Document *doc, const char *find) {
  ReplaceCountShown = 0;
  SearchFound = 0;
  if (!find[0]) return;
  if (find != LastFind) setLastFind(find);
  ReplaceRun(doc);
  doc->undoGrouping = 0;
}

static void ReplaceRepeat(Document *doc) { replaceAgain(doc, LastRFind); }

static void SearchRepeat(Document *doc) {
  switch (LastSearchKind) {
    case SEARCH_KIND_DOWN: SearchRepeatDown(doc); break;
    case SEARCH_KIND_UP: SearchRepeatUp(doc); break;
    default:
      if (!doc->readOnly) replaceAgain(doc, LastFind);
      break;
  }
}

// The word under the cursor as LastFind, searched down or up.
static void searchWord(Document *doc, int down) {
  SearchFound = 0;
  char word[FIND_WORK_SIZE];
  int32_t count = 0;
  if (!GetWordAtCursor(doc, &count, word, FIND_TEXT_MAX, WORD_FOR_SEARCH)) return;
  char escaped[FIND_TEXT_MAX + 1];
  escapeForFind(word, escaped);
  pushFindHistory(escaped);
  setLastFind(escaped);
  SearchSettingsChanged = 1;
  SearchAndReport(doc, down, down ? 1 : (int)count);
  FindDialog.refreshCombo();
}

static void SearchWordDown(Document *doc) { searchWord(doc, 1); }
static void SearchWordUp(Document *doc) { searchWord(doc, 0); }
static void SearchPairCommand(Document *doc) { SearchPair(doc); }

static void searchCombo(Document *doc, int down) {
  SearchFound = 0;
  char text[FIND_WORK_SIZE] = "";
  if (!FindDialog.comboText(text, sizeof text) || !text[0]) return;
  text[sizeof text - 1] = 0;
  pushFindHistory(text);
  setLastFind(text);
  SearchSettingsChanged = 1;
  SearchAndReport(doc, down, 1);
  FindDialog.refreshCombo();
}

static void SearchComboDown(Document *doc) { searchCombo(doc, 1); }
static void SearchComboUp(Document *doc) { searchCombo(doc, 0); }

// ---- the word under the cursor -----------------------------------------------------

// The start of the character before byte i of a line (i > 0).
static int32_t charBefore(const uint8_t *t, int32_t len, int32_t i) {
  int32_t at = 0;
  for (int32_t j = 0; j < i;) {
    at = j;
    j += CharSizeAt(t, len, j);
  }
  return at;
}

int GetWordAtCursor(Document *doc, int32_t *count, char *buffer, int maximum, int mode) {
  buffer[0] = 0;
  RowInfo r;
  int32_t i;
  bool ok = cursorPlace(doc, &r, &i);
  const uint8_t *t = ok ? RecText(r.record) : nullptr;
  int32_t len = ok ? RecLength(r.record) : 0;
  if (ok && doc->cursorOffsetInRow >= r.length) {
    if (mode == WORD_FOR_SEARCH) {
      ok = false;
    } else {
      i = OffsetToIndex(r.length, &r);
      if (i == 0)
        ok = false;
      else
        i = charBefore(t, len, i);
    }
  }
  if (ok && mode != WORD_FOR_SEARCH && i > 0 && (t[i] == '(' || t[i] == ' ')) i--;
  if (!ok || i >= len || !IsWordChar(doc, t[i])) {
    status("カーソルが単語上にありません");
    return 0;
  }
  int32_t s = i, e = i;
  while (s > 0 && IsWordChar(doc, t[s - 1])) s--;
  while (e < len && IsWordChar(doc, t[e])) e += CharSizeAt(t, len, e);  // whole characters
  int32_t n = i - s + 1;
  // a word that begins with the trail byte of a character begins after it
  if (s > 0 && CharKindAt(t, s) == 2) {
    s++;
    n--;
  }
  if (e - s >= maximum) {
    status("単語が長すぎます");
    return 0;
  }
  if (e <= s) {
    status("カーソルが単語上にありません");
    return 0;
  }
  std::memcpy(buffer, t + s, (size_t)(e - s));
  buffer[e - s] = 0;
  if (count) *count = n;
  return 1;
}

// ---- the bracket pair ---------------------------------------------------------------

static bool pairStopped(int lines) {
  if (DiskFullFlag || SwapErrorFlag) return true;
  return lines % PAIR_POLL_LINES == PAIR_POLL_LINES - 1 && IsEscapePressed();
}

// Forward from byte `from` of `line`: the partner's line and index.
static bool pairForward(Document *doc, int32_t line, int32_t from, uint8_t open, uint8_t close,
                        int32_t *atLine, int32_t *atIndex) {
  LineIterator it;
  int depth = 0;
  bool c = doc->language == 1;
  int lines = 0;
  for (LineRecord *rec = LineIterBegin(doc, line, &it); rec; rec = LineIterNext(&it), line++, from = 0) {
    if (pairStopped(lines++)) return false;
    const uint8_t *t = RecText(rec);
    int32_t len = RecLength(rec);
    bool dq = false, sq = false;
    for (int32_t j = from; j < len;) {
      int size = CharSizeAt(t, len, j);
      uint8_t b = t[j];
      if (size == 2) {
        j += 2;
        continue;
      }
      if (c && b == '\\') {
        j += 2;
        continue;
      }
      if (b == '"' && !sq) dq = !dq;
      else if (b == '\'' && !dq) sq = !sq;
      else if (!dq && !sq) {
        if (b == open) {
          depth++;
        } else if (b == close) {
          if (depth == 0) {
            *atLine = line;
            *atIndex = j;
            return true;
          }
          depth--;
        }
      }
      j++;
    }
  }
  return false;
}

// The bytes [0, end) of a line into work with double-byte characters (and
// in C a backslash with the byte after it) blanked.
static void blankedCopy(Document *doc, const uint8_t *t, int32_t len, int32_t end, uint8_t *work) {
  bool c = doc->language == 1;
  for (int32_t j = 0; j < end;) {
    int size = CharSizeAt(t, len, j);
    if (size == 2 || (c && t[j] == '\\')) {
      work[j] = ' ';
      if (j + 1 < end) work[j + 1] = ' ';
      j += 2;
      continue;
    }
    work[j] = t[j];
    j++;
  }
}

static bool pairBackward(Document *doc, int32_t line, int32_t end, uint8_t close, uint8_t open,
                         int32_t *atLine, int32_t *atIndex) {
  uint8_t *work = (uint8_t *)GetWorkBuffer();
  if (!work) return false;
  LineIterator it;
  int depth = 0, lines = 0;
  bool found = false;
  for (LineRecord *rec = LineIterBeginBack(doc, line, &it); rec;
       rec = LineIterPrev(&it), line--, end = -1) {
    if (pairStopped(lines++)) break;
    int32_t len = RecLength(rec);
    if (end < 0 || end > len) end = len;
    blankedCopy(doc, RecText(rec), len, end, work);
    bool dq = false, sq = false;
    for (int32_t j = end - 1; j >= 0 && !found; j--) {
      uint8_t b = work[j];
      if (b == '"' && !sq) dq = !dq;
      else if (b == '\'' && !dq) sq = !sq;
      else if (!dq && !sq) {
        if (b == close) {
          depth++;
        } else if (b == open) {
          if (depth == 0) {
            *atLine = line;
            *atIndex = j;
            found = true;
          } else {
            depth--;
          }
        }
      }
    }
    if (found || line == 0) break;
  }
  ReleaseWorkBuffer((char *)work);
  return found;
}

int SearchPair(Document *doc) {
  static const char pairs[] = "()[]{}<>";
  SearchFound = 0;
  RowInfo r;
  int32_t i;
  const char *p = nullptr;
  if (cursorPlace(doc, &r, &i) && doc->cursorOffsetInRow < r.length) {
    const uint8_t *t = RecText(r.record);
    if (t[i] && CharKindAt(t, i) != 2) p = std::strchr(pairs, t[i]);
  }
  if (!p) {
    status("カーソル上に括弧がありません");
    return 0;
  }
  int k = (int)(p - pairs);
  uint8_t self = (uint8_t)pairs[k], partner = (uint8_t)pairs[k ^ 1];
  int imeWas = DocumentImeOpen(0);
  if (doc->selectionState == SEL_STREAM || doc->selectionState == SEL_BOX ||
      doc->selectionState == SEL_LINE)
    SelectionEnd(doc);
  int32_t line = r.line, atLine = -1, atIndex = -1;
  bool found;
  if (k % 2 == 0) {
    found = pairForward(doc, line, i + 1, self, partner, &atLine, &atIndex);
  } else {
    int32_t end = i;
    if (doc->cursorOffsetInRow == 0 && r.rowInLine == 0) {
      end = -1;  // the whole previous line
      line--;
    }
    found = line >= 0 && pairBackward(doc, line, end, self, partner, &atLine, &atIndex);
  }
  if (imeWas) DocumentImeOpen(1);
  SearchFound = found;
  if (!found) {
    status("対応する括弧が見つかりません");
    return 0;
  }
  SearchHook.endLineSelectDisplay(doc);
  cursorTo(doc, atLine, atIndex, GOTO_PAIR);
  return 1;
}

// ---- the tool bar, key macros and macros ----------------------------------------------

int SearchFromCombo(const char *text, int down) {
  WindowRef w = activeWindow();
  SearchFound = 0;
  if (!w || !text || (int)std::strlen(text) > FIND_TEXT_MAX) return 0;
  SearchSettingsChanged = 1;
  setLastFind(text);
  DispatchInput(w, 0, INPUT_BEFORE_EDIT);
  Document *doc = CurrentDocument;
  int rc = doc ? SearchAndReport(doc, down, 1) : SEARCH_ERROR;
  DispatchInput(w, 0, INPUT_AFTER_EDIT);
  pushFindHistory(text);
  return rc == SEARCH_FOUND || rc == SEARCH_ESCAPE || rc == SEARCH_MARK_STOP;
}

// The next token of a step line: separators are commas, blanks, tabs and
// the bytes of `more`; out gets at most size - 1 bytes (the rest of a
// longer token is skipped and *tooLong set).
static const char *stepToken(const char *p, char *out, int size, const char *more, bool *tooLong) {
  auto sep = [more](char c) { return c == ',' || c == ' ' || c == '\t' || (c && std::strchr(more, c)); };
  while (*p && sep(*p)) p++;
  int n = 0;
  *tooLong = false;
  while (*p && !sep(*p)) {
    if (n < size - 1)
      out[n++] = *p;
    else
      *tooLong = true;
    p++;
  }
  out[n] = 0;
  return p;
}

struct StepHead {
  char second[8], caseTok[8], wordTok[8];
};

static const char *stepHead(const char *line, StepHead *h, bool withDirection) {
  char name[32];
  bool longTok;
  const char *p = stepToken(line, name, sizeof name, "", &longTok);
  h->second[0] = 0;
  if (withDirection) p = stepToken(p, h->second, sizeof h->second, "", &longTok);
  p = stepToken(p, h->caseTok, sizeof h->caseTok, "", &longTok);
  p = stepToken(p, h->wordTok, sizeof h->wordTok, "", &longTok);
  return p;
}

static int letterIs(const char *tok, char c) { return (tok[0] | 0x20) == c; }

void FindStepHandler(Document *doc, const char *line) {
  StepHead h;
  const char *p = stepHead(line, &h, true);
  char text[FIND_TEXT_MAX + 1];
  bool tooLong;
  stepToken(p, text, sizeof text, "", &tooLong);
  if (!text[0] || tooLong) return;
  SearchFound = 0;
  setLastFind(text);
  SearchSettingsChanged = 1;
  SearchOptions.caseSensitive = letterIs(h.caseTok, 'c');
  SearchOptions.word = letterIs(h.wordTok, 'w');
  SearchAndReport(doc, letterIs(h.second, 'b'), 1);
}

void ReplaceStepHandler(Document *doc, const char *line) {
  StepHead h;
  const char *p = stepHead(line, &h, false);
  char find[FIND_TEXT_MAX + 1], repl[FIND_TEXT_MAX + 1];
  bool tooLong, replTooLong;
  p = stepToken(p, find, sizeof find, "\x01", &tooLong);
  if (*p == '\x01') p++;
  repl[0] = 0;
  replTooLong = false;
  if (*p && *p != ',' && *p != ' ' && *p != '\t') stepToken(p, repl, sizeof repl, "", &replTooLong);
  char bytes[2 * FIND_TEXT_MAX + 2];
  if (!find[0] || tooLong || replTooLong || UnescapeText(repl, bytes) < 0) return;
  SearchFound = 0;
  setLastFind(find);
  copyPattern(LastRFind, find);
  copyPattern(LastRReplace, repl);
  SearchSettingsChanged = 1;
  SearchOptions.caseSensitive = letterIs(h.caseTok, 'c');
  SearchOptions.word = letterIs(h.wordTok, 'w');
  ReplaceRun(doc);
  doc->undoGrouping = 0;
}

int MacroFindString(const char *text, int down) {
  SearchFound = 0;
  if (!text || (int)std::strlen(text) > FIND_TEXT_MAX) return 0;
  dispatch(INPUT_BEFORE_EDIT);
  SearchSettingsChanged = 1;
  setLastFind(text);
  if (CurrentDocument) SearchAndReport(CurrentDocument, down, 1);
  dispatch(INPUT_AFTER_EDIT);
  return 0;
}

int MacroReplaceString(const char *find, const char *replacement, int mode) {
  SearchFound = 0;
  if (!find || !replacement || (int)std::strlen(find) > FIND_TEXT_MAX ||
      (int)std::strlen(replacement) > FIND_TEXT_MAX)
    return 0;
  dispatch(INPUT_MAKE_CURRENT);
  Document *doc = CurrentDocument;
  if (!doc || !IsEditable(doc)) return 1;
  SearchSettingsChanged = 1;
  setLastFind(find);
  copyPattern(LastRReplace, replacement);
  copyPattern(LastRFind, find);
  ReplaceAllNoAsk = mode == 1;  // the bar goes on as "全置換" at once
  ReplaceRun(doc);
  ReplaceAllNoAsk = 0;
  doc->undoGrouping = 0;
  return 0;
}

void FindAddString(const char *text) {
  if (!text || (int)std::strlen(text) >= FIND_TEXT_MAX) return;
  char escaped[FIND_TEXT_MAX + 1];
  escapeForFind(text, escaped);
  pushFindHistory(escaped);
  setLastFind(escaped);
  FindDialog.refreshCombo();
}

static int option(int *value, int set, int v) {
  if (set) {
    *value = v ? 1 : 0;
    SearchSettingsChanged = 1;
  }
  return *value;
}
int FindSame1Option(int set, int value) {
  return option(&SearchOptions.equivalence, set && EquivalenceTable, value);
}
int FindWordOption(int set, int value) { return option(&SearchOptions.word, set, value); }
int FindCaseSensitiveOption(int set, int value) {
  return option(&SearchOptions.caseSensitive, set, value);
}
int FindFromTopOption(int set, int value) { return option(&SearchOptions.fromTop, set, value); }
int FindGoBackOption(int set, int value) { return option(&SearchOptions.goBack, set, value); }
int FindStopMarkOption(int set, int value) { return option(&SearchOptions.stopMark, set, value); }
int FindIncrementalOption(int set, int value) {
  return option(&SearchOptions.incremental, set, value);
}

int NoSearchCombo(char *text, int size) {
  if (size > 0) text[0] = 0;
  return 0;
}

void FindBindCommands() {
  CommandBind(CMD_SearchString, SearchStringCommand);
  CommandBind(CMD_ReplaceString, ReplaceStringCommand);
  CommandBind(CMD_SearchRepeatDown, SearchRepeatDown);
  CommandBind(CMD_SearchRepeatUp, SearchRepeatUp);
  CommandBind(CMD_ReplaceRepeat, ReplaceRepeat);
  CommandBind(CMD_SearchWordDown, SearchWordDown);
  CommandBind(CMD_SearchRepeat, SearchRepeat);
  CommandBind(CMD_SearchPair, SearchPairCommand);
  CommandBind(CMD_SearchWordUp, SearchWordUp);
  CommandBind(CMD_SearchComboDown, SearchComboDown);
  CommandBind(CMD_SearchComboUp, SearchComboUp);
  KeyMacroBindArg("SearchString", FindStepHandler);
  KeyMacroBindArg("ReplaceString", ReplaceStepHandler);
}
