// marks -- line marks and change marks: setting them on the cursor line,
// clearing them in every line, and the searches for the next or previous
// line that carries one; the jump list's dialog lines; the cut buffer as a
// clipboard text and the clipboard commands.
//
// Invariants:
//  1. Flags change only through LineSetFlags / LineClearFlags /
//     LineToggleFlags, so the mark change counter follows every change of
//     a line mark (the recent list and the save question read it).
//  2. A long walk (clear, search) polls Escape every MARK_*_POLL_LINES lines
//     and stops at a swap failure; the pointer shape and the IME it changed
//     are restored on every way out.
//  3. ClipboardTextWrite never writes more than ClipboardTextSize says, and
//     the size is exact: what a line adds is counted the way it is written.
#include "editor/store/marks.h"

#include <cstdio>
#include <cstring>

#include "editor/store/block.h"
#include "editor/store/hooks.h"
#include "editor/store/openfile.h"
#include "editor/store/recent.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("marks", 1);

int *MarkSearchFound;

static const char NotFoundMark[] = "マークが見つかりません";
static const char NotFoundModify[] = "変更行マークが見つかりません";
static const char StoppedText[] = "中止しました";
static const char SearchStopped[] = "検索中止";

static bool swapTrouble() { return SwapErrorFlag || DiskFullFlag; }

static void setFound(int v) {
  if (MarkSearchFound) *MarkSearchFound = v;
}

// The cursor's line record (good until the next lock) and line, or null.
static LineRecord *cursorRecord(Document *doc, int32_t *line) {
  *line = RowToLine(doc, doc->cursorRow);
  if (*line < 0) return nullptr;
  LineIterator it;
  return LineIterBegin(doc, *line, &it);
}

static void repaintLine(Document *doc, int32_t line) {
  int32_t first = LineToRow(doc, line);
  int32_t next = LineToRow(doc, line + 1);
  if (first < 0) return;
  StoreHook.invalidateRows(doc, first, next > first ? next - 1 : first);
}

// ---- marks on the cursor line --------------------------------------------------------

static void changeCursorMark(Document *doc, void (*change)(Document *, LineRecord *, unsigned)) {
  int32_t line;
  LineRecord *rec = cursorRecord(doc, &line);
  if (!rec) return;  // a row that cannot be read: nothing
  change(doc, rec, LINE_MARKED);
  repaintLine(doc, line);
}

void MarkSet(Document *doc) { changeCursorMark(doc, LineSetFlags); }
void MarkReset(Document *doc) { changeCursorMark(doc, LineClearFlags); }
void MarkToggle(Document *doc) { changeCursorMark(doc, LineToggleFlags); }

void ModifyResetAll(Document *doc) {
  DocumentMarkSaved(doc);
  StoreHook.invalidateRows(doc, -1, -1);
}

// ---- the long walks ----------------------------------------------------------------------

void ClearLineFlagsAll(Document *doc, unsigned mask) {
  LoadHook.busyBegin(doc);  // hourglass, IME closed
  int32_t lines = DocLineCount(doc);
  LineIterator it;
  LineRecord *rec = lines > 0 ? LineIterBegin(doc, 0, &it) : nullptr;
  for (int32_t line = 0; rec && line < lines; line++) {
    if (line && line % MARK_CLEAR_POLL_LINES == 0 && LoadHook.escapePressed()) {
      StoreHook.statusText(StoppedText);
      break;
    }
    if (RecFlags(rec) & mask) LineClearFlags(doc, rec, mask);
    if (swapTrouble()) break;
    rec = LineIterNext(&it);
  }
  LoadHook.busyEnd(doc);
  StoreHook.invalidateRows(doc, -1, -1);
}

void MarkResetAll(Document *doc) { ClearLineFlagsAll(doc, MARK_MASK); }

void ReportFlagNotFound(unsigned mask, int upward) {
  const char *text = mask == MARK_MASK ? NotFoundMark
                     : mask == MODIFY_MASK || mask == MODIFY2_MASK ? NotFoundModify
                                                                   : nullptr;
  if (!text) return;
  char msg[64];
  std::snprintf(msg, sizeof msg, "%s%s", text, upward ? "↑" : "↓");
  StoreHook.statusText(msg);
}

// One step of a search walk: the poll every MARK_SEARCH_POLL_LINES lines.
// 0 to go on, 1 when Escape stopped the walk.
struct Walk {
  Document *doc;
  int32_t steps;
  bool busy;
};

static int walkPoll(Walk *w, int32_t line) {
  if (++w->steps % MARK_SEARCH_POLL_LINES) return 0;
  if (LoadHook.escapePressed()) {
    char num[16], msg[64];
    std::snprintf(msg, sizeof msg, "%s(%s行)", SearchStopped, FormatLineNumber(w->doc, line, num));
    StoreHook.statusText(msg);
    return 1;
  }
  char num[16], msg[64];
  std::snprintf(msg, sizeof msg, "%s(%s行)", "検索中", FormatLineNumber(w->doc, line, num));
  StoreHook.statusText(msg);
  if (!w->busy) {
    w->busy = true;
    LoadHook.busyBegin(w->doc);
  }
  return 0;
}

static int found(Walk *w, int32_t line) {
  if (w->busy) LoadHook.busyEnd(w->doc);
  StoreHook.statusText("");
  StoreHook.gotoLine(w->doc, line, -1, 5);
  setFound(1);
  return 1;
}

static int notFound(Walk *w, unsigned mask, int upward, bool report) {
  if (w->busy) LoadHook.busyEnd(w->doc);
  if (report) ReportFlagNotFound(mask, upward);
  return 0;
}

int SearchLineFlagDown(Document *doc, unsigned mask) {
  setFound(0);
  Walk w = {doc, 0, false};
  int32_t start = RowToLine(doc, doc->cursorRow);
  if (start < 0) return 0;
  LineIterator it;
  LineRecord *rec = LineIterBegin(doc, start, &it);
  int32_t lines = DocLineCount(doc);
  for (int32_t line = start + 1; rec && line < lines; line++) {
    rec = LineIterNext(&it);
    if (!rec || swapTrouble()) return notFound(&w, mask, 0, false);
    if (walkPoll(&w, line)) return notFound(&w, mask, 0, false);
    if (RecFlags(rec) & mask) return found(&w, line);
  }
  return notFound(&w, mask, 0, true);
}

int SearchLineFlagUp(Document *doc, unsigned mask) {
  setFound(0);
  Walk w = {doc, 0, false};
  int32_t start = RowToLine(doc, doc->cursorRow);
  if (start < 0) return 0;
  LineIterator it;
  LineRecord *rec = LineIterBeginBack(doc, start, &it);
  for (int32_t line = start - 1; rec && line >= 0; line--) {
    rec = LineIterPrev(&it);
    if (!rec || swapTrouble()) return notFound(&w, mask, 1, false);
    if (walkPoll(&w, line)) return notFound(&w, mask, 1, false);
    if (RecFlags(rec) & mask) return found(&w, line);
  }
  return notFound(&w, mask, 1, true);
}

void MarkSearchDown(Document *doc) { SearchLineFlagDown(doc, MARK_MASK); }
void MarkSearchUp(Document *doc) { SearchLineFlagUp(doc, MARK_MASK); }
void ModifySearchDown(Document *doc) { SearchLineFlagDown(doc, MODIFY_MASK); }
void ModifySearchUp(Document *doc) { SearchLineFlagUp(doc, MODIFY_MASK); }
void Modify2SearchDown(Document *doc) { SearchLineFlagDown(doc, MODIFY2_MASK); }
void Modify2SearchUp(Document *doc) { SearchLineFlagUp(doc, MODIFY2_MASK); }

// ---- counting and the recent list --------------------------------------------------------

int32_t CountMarkedLines(Document *doc) {
  int32_t n = 0, lines = DocLineCount(doc);
  LineIterator it;
  LineRecord *rec = lines > 0 ? LineIterBegin(doc, 0, &it) : nullptr;
  for (int32_t line = 0; rec && line < lines; line++, rec = LineIterNext(&it))
    if (RecFlags(rec) & LINE_MARKED) n++;
  return n;
}

void ApplyFirstRecentMarks(Document *doc) {
  const char *first = RecentFirstPath();
  if (!first || !doc->path || FindRecentEntry(doc->path) != 0) return;
  ApplyRecentMarks(doc, &RecentFiles[0], 0);
}

// ---- formatting for the list dialogs ---------------------------------------------------

void MakePrintable(char *text, int length) {
  bool japanese = IsJapaneseMode();
  for (int i = 0; i < length; i++) {
    uint8_t c = (uint8_t)text[i];
    if (japanese && c == 0xFF && i + 1 < length) {
      text[i] = text[i + 1] = ' ';
      i++;
    } else if (japanese && IsSjisLead(c) && i + 1 < length) {
      i++;  // a double-byte character stays whole
    } else if (c == '\t') {
      text[i] = ' ';
    } else if (c < 0x20) {
      text[i] = (char)(c + 0x40);
    }
  }
}

static char NumberBuffer[16];

static const char *formatNumber(int32_t n, char *buffer) {
  char *out = buffer ? buffer : NumberBuffer;
  if (n < 0) std::snprintf(out, 16, "     ");
  else std::snprintf(out, 16, "%5ld", (long)n + 1);
  return out;
}

const char *FormatRowNumber(Document *doc, int32_t row, char *buffer) {
  int32_t n = row < 0 ? -1 : doc->scrollByLines ? row : RowToLine(doc, row);
  return formatNumber(n, buffer);
}

const char *FormatLineNumber(Document *doc, int32_t line, char *buffer) {
  int32_t n = line < 0 ? -1 : doc->scrollByLines ? LineToRow(doc, line) : line;
  return formatNumber(n, buffer);
}

// ---- the jump list ----------------------------------------------------------------------

// Cuts text to at most max bytes without splitting a double-byte character.
static int cutWhole(const char *text, int n, int max) {
  if (n <= max) return n;
  int i = 0;
  while (i < max) {
    int w = IsJapaneseMode() && (IsSjisLead((uint8_t)text[i]) || (uint8_t)text[i] == 0xFF) ? 2 : 1;
    if (i + w > max) break;
    i += w;
  }
  return i;
}

int JumpListLines(Document *doc, char out[][JUMP_LIST_TEXT + 1], int max) {
  int n = 0;
  for (int i = 0; i < DOC_JUMPS && n < max && doc->jumpList[i] >= 0; i++, n++) {
    int32_t line = doc->jumpList[i];
    char text[2 * JUMP_LIST_TEXT + 32];
    int32_t shown = doc->scrollByLines ? LineToRow(doc, line) : line;
    int used = std::snprintf(text, sizeof text, "%5ld行 ", (long)(shown < 0 ? line : shown) + 1);
    LineIterator it;
    LineRecord *rec = LineIterBegin(doc, line, &it);
    if (!rec) {
      used += std::snprintf(text + used, sizeof text - used, "?????");
    } else {
      int len = RecLength(rec);
      if (len > JUMP_LIST_TEXT) len = cutWhole((const char *)RecText(rec), len, JUMP_LIST_TEXT);
      std::memcpy(text + used, RecText(rec), (size_t)len);
      MakePrintable(text + used, len);
      used += len;
    }
    int keep = cutWhole(text, used, JUMP_LIST_TEXT);
    std::memcpy(out[n], text, (size_t)keep);
    out[n][keep] = 0;
  }
  return n;
}

void MoveToJumpEntry(Document *doc, int index) {
  if (index < 0 || index >= DOC_JUMPS || doc->jumpList[index] < 0) return;
  StoreHook.gotoLine(doc, doc->jumpList[index], -1, 2);
}

// ---- the cut buffer as a clipboard text -------------------------------------------------

// What one line adds to the text: its bytes (an escape pair's 0xFF dropped)
// and its line end.
static int32_t lineTextSize(const uint8_t *t, int n, int end, bool japanese) {
  int32_t size = 0;
  for (int i = 0; i < n; i++, size++)
    if (japanese && t[i] == 0xFF && i + 1 < n) i++;
  return size + (end == LINE_END_CRLF ? 2 : end == LINE_END_LF ? 1 : 0);
}

int32_t ClipboardTextSize(Document *cut) {
  int32_t lines = DocLineCount(cut) - 1;  // the final empty line is not text
  int32_t size = 1;
  bool japanese = IsJapaneseMode();
  LineIterator it;
  LineRecord *rec = lines > 0 ? LineIterBegin(cut, 0, &it) : nullptr;
  for (int32_t line = 0; rec && line < lines; line++, rec = LineIterNext(&it))
    size += lineTextSize(RecText(rec), RecLength(rec), RecEndKind(rec), japanese);
  return size;
}

int32_t ClipboardTextWrite(Document *cut, char *out, int32_t size) {
  if (size < 1) return -1;
  int32_t lines = DocLineCount(cut) - 1;
  int32_t used = 0;
  bool japanese = IsJapaneseMode();
  LineIterator it;
  LineRecord *rec = lines > 0 ? LineIterBegin(cut, 0, &it) : nullptr;
  for (int32_t line = 0; line < lines; line++, rec = LineIterNext(&it)) {
    if (!rec) return -1;
    const uint8_t *t = RecText(rec);
    int n = RecLength(rec), end = RecEndKind(rec);
    if (used + lineTextSize(t, n, end, japanese) > size - 1) return -1;
    for (int i = 0; i < n; i++) {
      uint8_t c = t[i];
      if (japanese && c == 0xFF && i + 1 < n) c = t[++i];  // the escaped byte alone
      out[used++] = c ? (char)c : ' ';
    }
    if (end == LINE_END_CRLF) out[used++] = '\r';
    if (end == LINE_END_CRLF || end == LINE_END_LF) out[used++] = '\n';
  }
  out[used++] = 0;
  return used;
}

// ---- the clipboard commands ----------------------------------------------------------

// The cut-buffer command with the cut buffer tied to the clipboard for the call.
static void withClipboard(Document *doc, void (*command)(Document *)) {
  int saved = CutBufferClipboard;
  CutBufferClipboard = 1;
  command(doc);
  CutBufferClipboard = saved;
}

void BlockClipboardCopy(Document *doc) { withClipboard(doc, BlockCopy); }
void BlockClipboardCut(Document *doc) { withClipboard(doc, BlockCut); }
void BlockClipboardPaste(Document *doc) { withClipboard(doc, BlockPaste); }

const StoreCommand MarkCommands[] = {
    {"MarkSet", MarkSet},
    {"MarkReset", MarkReset},
    {"MarkToggle", MarkToggle},
    {"MarkResetAll", MarkResetAll},
    {"MarkSearchDown", MarkSearchDown},
    {"MarkSearchUp", MarkSearchUp},
    {"ModifyResetAll", ModifyResetAll},
    {"ModifySearchDown", ModifySearchDown},
    {"ModifySearchUp", ModifySearchUp},
    {"Modify2SearchDown", Modify2SearchDown},
    {"Modify2SearchUp", Modify2SearchUp},
    {"BlockClipboardCopy", BlockClipboardCopy},
    {"BlockClipboardCut", BlockClipboardCut},
    {"BlockClipboardPaste", BlockClipboardPaste},
    {nullptr, nullptr},
};
