// search -- owns the search state of the editor: the option set, the find
// string and the last replace pair, the two histories, section "SEARCH" of
// the settings, the equivalence table, LineCodes, and the found/line/kind
// results of the last scan.  It reads patterns with the escape reader below
// and runs the matcher of regexp.cpp over the lines of a Document.
//
// Invariants:
//   (1) LineCodes, the history blocks and EquivalenceTable exist only
//       between SearchLoadSettings and SearchSaveSettings;
//   (2) every history entry and text is zero-terminated within
//       SEARCH_TEXT_SIZE bytes;
//   (3) a scan converts a line only from a character boundary, so a match
//       never starts inside a double-byte character;
//   (4) a scan never moves the cursor unless it found its text or stopped at
//       a marked line;
//   (5) the block walks (SearchFastPath) give what the line walk gives: they
//       pass over a line unconverted only when it lacks the pattern's
//       literal and is no stopping mark, count it for the progress report,
//       and look their block up again after every report;
//   (6) the walks take no block into the pool but the one they are about
//       to find their text in (takeIn): they read through BlockPeek, and
//       the copies they hold are dropped at the start of every scan and
//       whenever a partly read document reads on.
// The cursor, the selection display, the status bar, the pointer, the input
// method and the settings store belong to other modules: they are reached
// through SearchHook (searchhost.h).
#include "editor/search/search.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "editor/search/regexp.h"
#include "editor/search/searchhost.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"
#include "editor/store/selection.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "lib/modid.h"
#include "lib/wopen.h"
#include "lib/wstr.h"

MODULE_ID("search", 4);

SearchOptionSet SearchOptions = {1, 0, 0, 0, 0, 0, 0};
char LastFind[SEARCH_TEXT_SIZE];
char LastRFind[SEARCH_TEXT_SIZE];
char LastRReplace[SEARCH_TEXT_SIZE];
char *FindHistory[SEARCH_HISTORY];
char *ReplaceHistory[SEARCH_HISTORY];
const char MarkStopText[] = "マーク行で停止";
int SearchFound;
int32_t LastSearchLine;
int LastSearchKind;
int ReplaceAllRunning;
int SearchSettingsChanged;
int SearchFastPath = 1;
int SearchMarksMatch = 1;
SearchPlace CursorPlace;
uint16_t *EquivalenceTable;
HOST_RECORD_DEFINE(SearchHooks, SearchHook, SEARCH_HOOK_ROWS)

static const char SECTION[] = "SEARCH";
static const char EQUIV_FILE[] = "/BVFIND1.TXT";

// The blocks behind FindHistory and ReplaceHistory.
static char *findBlock, *replaceBlock;

enum {
  LINE_CODES_BYTES = LINE_CODES * 2,  // 8292
  PROGRESS_LINES = 200,               // progress and Escape every 202nd line
  MATCH_ROWS = 100,                   // rows past the start a match end is looked for
  BVMODE_NO_MARK_BEEP = 0x80,
  GOTO_FLAGS = 0x15,
  GOTO_NO_JUMP = 0x8000,
};

// ---- the escape reader -----------------------------------------------------------

static int hexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int ReadPatternCharFold(const char **pp, int fold) {
  const unsigned char *p = (const unsigned char *)*pp;
  if (p[0] == '\\') {
    switch (p[1]) {
      case '$':
      case '*':
      case '?':
      case '\\':
      case '^':
        *pp += 2;
        return p[1];
      case 'n':
        *pp += 2;
        return '\n';
      case 't':
        *pp += 2;
        return '\t';
      case 'x': {
        int h = hexDigit(p[2]), l = h < 0 ? -1 : hexDigit(p[3]);
        if (l < 0) break;
        int v = h * 16 + l;
        *pp += 4;
        // a byte that cannot stand alone matches its stored escape pair
        if (IsSjisLead((unsigned char)v) || (IsJapaneseMode() && (v == 0x80 || v >= 0xFD)))
          return PC_ESCAPED + v;
        return fold ? FoldByte(v) : v;
      }
      default:
        break;
    }
    Beep();
    return PC_BAD_ESCAPE;  // *pp stays on the backslash
  }
  if (IsSjisLead(p[0]) && p[1] != 0) {  // a lead byte before the end stands alone
    *pp += 2;
    return p[0] << 8 | p[1];
  }
  *pp += 1;
  return fold ? FoldByte(p[0]) : p[0];
}

int ReadPatternChar(const char **p) {
  return ReadPatternCharFold(p, !SearchOptions.caseSensitive);
}

void EscapeFindText(char *text, int size) {
  char work[256];
  int n = 0;
  const unsigned char *p = (const unsigned char *)text;
  while (*p) {
    if (n + 3 > (int)sizeof work) return;  // cannot fit: leave the text as it is
    if (IsSjisLead(*p) && p[1]) {
      work[n++] = (char)*p++;
      work[n++] = (char)*p++;
    } else if (*p == '\\' && p[1] == 't') {
      work[n++] = (char)*p++;  // a tab written as \t stays an escape
      work[n++] = (char)*p++;
    } else {
      if (std::strchr("$^\\?*", *p)) work[n++] = '\\';
      work[n++] = (char)*p++;
    }
  }
  work[n] = 0;
  if (n < size) std::memcpy(text, work, (size_t)n + 1);
}

int UnescapeText(const char *text, char *out) {
  int n = 0;
  const char *p = text;
  while (*p) {
    int c = ReadPatternCharFold(&p, 0);
    if (c == PC_BAD_ESCAPE) return -1;
    if (c < 256) {
      out[n++] = (char)c;
    } else {
      out[n++] = (char)(c >> 8);
      out[n++] = (char)(c & 0xFF);
    }
  }
  return n;
}

// ---- settings ----------------------------------------------------------------------

static int parseBool(const char *text, int dflt) {
  if (!text[0]) return dflt;
  return strcasecmp(text, "TRUE") == 0 ? 1 : 0;
}

// A value of section SEARCH with its last "," removed, cut to `keep` bytes.
static void readValue(ProfileHandle *h, const char *key, char *out, int keep) {
  char buf[SEARCH_READ_SIZE];
  buf[0] = 0;
  SearchHook.readSetting(h, SECTION, key, buf, sizeof buf);
  buf[sizeof buf - 1] = 0;
  if (LastChar(buf) == ',') SetLastChar(buf, 0);
  SjisTruncate(buf, keep);
  std::memcpy(out, buf, std::strlen(buf) + 1);
}

static void writeValue(ProfileHandle *h, const char *key, const char *value) {
  SearchHook.writeSetting(h, SECTION, key, value);
}

static void writeText(ProfileHandle *h, const char *key, const char *text) {
  char buf[SEARCH_TEXT_SIZE + 2];
  std::snprintf(buf, sizeof buf, "%s,", text);
  writeValue(h, key, buf);
}

// The options saved in section SEARCH, in the order they are read and written.
static const struct {
  const char *key;
  int *value;
  int dflt;
} boolKeys[] = {
    {"Case", &SearchOptions.caseSensitive, 1},
    {"Word", &SearchOptions.word, 0},
    {"FromTop", &SearchOptions.fromTop, 0},
    {"GoBack", &SearchOptions.goBack, 0},
    {"StopMark", &SearchOptions.stopMark, 0},
};

static const struct {
  const char *key;
  char *text;
} textKeys[] = {
    {"LastFind", LastFind},
    {"LastRFind", LastRFind},
    {"LastRReplace", LastRReplace},
};

static char *newHistory(char **list) {
  char *block = (char *)AllocZero(SEARCH_HISTORY * SEARCH_TEXT_SIZE);
  for (int i = 0; i < SEARCH_HISTORY; i++) list[i] = block ? block + i * SEARCH_TEXT_SIZE : nullptr;
  return block;
}

static void readHistory(ProfileHandle *h, const char *prefix, char **list) {
  char key[16];
  for (int i = 0; i < SEARCH_HISTORY; i++) {
    std::snprintf(key, sizeof key, "%s%d", prefix, i + 1);
    readValue(h, key, list[i], SEARCH_HISTORY_KEEP);
  }
}

static void writeHistory(ProfileHandle *h, const char *prefix, char **list) {
  char key[16];
  for (int i = 0; i < SEARCH_HISTORY; i++) {
    std::snprintf(key, sizeof key, "%s%d", prefix, i + 1);
    writeText(h, key, list[i] ? list[i] : "");
  }
}

int SearchLoadSettings(ProfileHandle *h) {
  LineCodes = (PatternCode *)AllocZero(LINE_CODES_BYTES);
  if (!LineCodes) {
    TRACE0();
    return 0;
  }
  findBlock = newHistory(FindHistory);
  if (!findBlock) {
    TRACE0();
    return 0;
  }
  replaceBlock = newHistory(ReplaceHistory);
  if (!replaceBlock) {
    TRACE0();
    return 0;
  }
  readHistory(h, "Find", FindHistory);
  readHistory(h, "Replace", ReplaceHistory);
  for (const auto &k : boolKeys) {
    char buf[SEARCH_TEXT_SIZE];
    readValue(h, k.key, buf, SEARCH_TEXT_SIZE - 1);
    *k.value = parseBool(buf, k.dflt);
  }
  for (const auto &k : textKeys) readValue(h, k.key, k.text, SEARCH_TEXT_SIZE - 1);
  if (IsJapaneseMode()) {
    char path[sizeof ProgramDir + sizeof EQUIV_FILE];
    std::snprintf(path, sizeof path, "%s%s", ProgramDir, EQUIV_FILE);
    LoadEquivalenceTable(path);
  }
  return 1;
}

static void rawFree();  // the buffer of the file's bytes, see "blocks in the file alone"

void SearchSaveSettings(ProfileHandle *h) {
  std::free(LineCodes);
  LineCodes = nullptr;
  rawFree();
  bool force = SearchHook.forceSectionWrite();
  if (SearchSettingsChanged || force) {
    if (findBlock) writeHistory(h, "Find", FindHistory);
    if (replaceBlock) writeHistory(h, "Replace", ReplaceHistory);
    for (const auto &k : boolKeys) writeValue(h, k.key, *k.value ? "TRUE" : "FALSE");
    for (const auto &k : textKeys) writeText(h, k.key, k.text);
  }
  std::free(findBlock);
  std::free(replaceBlock);
  findBlock = replaceBlock = nullptr;
  for (int i = 0; i < SEARCH_HISTORY; i++) FindHistory[i] = ReplaceHistory[i] = nullptr;
  FreeEquivalenceTable();
}

// ---- the equivalence table -----------------------------------------------------------

static bool isPair(const uint8_t *q) { return IsSjisLead(q[0]) && IsSjisTrail(q[1]); }

// A line that starts with a double-byte character: it and the characters
// directly after it get it as their representative.
static void readEquivalenceGroup(uint16_t *table, const uint8_t *q) {
  if (!isPair(q)) return;  // comments, empty lines
  uint16_t rep = (uint16_t)(q[0] << 8 | q[1]);
  for (; isPair(q); q += 2) {
    int i = EquivalenceIndex((PatternCode)(q[0] << 8 | q[1]));
    if (i < 0 || i >= EQUIV_ENTRIES) break;
    table[i] = rep;
  }
}

int LoadEquivalenceTable(const char *path) {
  FreeEquivalenceTable();
  FileHandle f = WOpen(path, WOPEN_READ | WOPEN_SHARE);
  if (f == BV_NO_FILE) return 0;
  uint16_t *table = (uint16_t *)AllocZero(EQUIV_ENTRIES * sizeof(uint16_t));
  if (!table) {
    WClose(f);
    return 0;
  }
  char line[256];
  ReadLineReset();
  while (ReadLine(f, line, sizeof line) > 0) readEquivalenceGroup(table, (const uint8_t *)line);
  bool failed = ReadLineFailed() != 0;
  ReadLineReset();
  WClose(f);
  if (failed) {
    std::free(table);
    return 0;
  }
  EquivalenceTable = table;
  return 1;
}

void FreeEquivalenceTable() {
  std::free(EquivalenceTable);
  EquivalenceTable = nullptr;
  SearchOptions.equivalence = 0;  // the option cannot stay on without its table
}

// ---- small services ---------------------------------------------------------------------

bool HasFindText() { return LastFind[0] != 0; }

void FindStatusText(char *out) {
  out[0] = 0;
  if (!LastFind[0]) return;
  char buf[SEARCH_TEXT_SIZE + 3];
  std::snprintf(buf, sizeof buf, "[%s]", LastFind);
  SjisTruncate(buf, FIND_STATUS_MAX);
  std::memcpy(out, buf, std::strlen(buf) + 1);
}

int ReplaceStatusText(char *out) {
  if (!LastRFind[0]) {
    if (out) out[0] = 0;
    return 0;
  }
  if (out) {
    char buf[2 * SEARCH_TEXT_SIZE + 8];
    std::snprintf(buf, sizeof buf, "[%s]→[%s]", LastRFind, LastRReplace);
    SjisTruncate(buf, REPLACE_STATUS_MAX);
    std::memcpy(out, buf, std::strlen(buf) + 1);
  }
  return 1;
}

void PlainLineNumber(Document *, int32_t line, char *out) {
  std::snprintf(out, 32, "%5ld", (long)line + 1);
}

static void formatLine(Document *doc, int32_t line, char *out) {
  SearchHook.formatLineNumber(doc, line, out);
}

void ShowSearchProgress(Document *doc, int32_t line) {
  char num[32], msg[64];
  formatLine(doc, line, num);
  std::snprintf(msg, sizeof msg, "%s(%s行)", "検索中", num);
  SearchHook.statusNow(msg);
}

bool IsEscapePressed() {
  if (DiskFullFlag || SwapErrorFlag) return true;
  return SearchHook.pollEscape() != 0;
}

int PollActiveWindowEscape() { return PlatformPollEscape(SearchHook.activeDocWindow()); }

static bool wordChar(Document *doc, int c) { return IsWordChar(doc, c > 255 ? 255 : c); }

// ---- cursor and rows -------------------------------------------------------------------

bool CursorPlaceHolds(const Document *doc) {
  const SearchPlace &p = CursorPlace;
  return p.doc && p.doc == doc && p.row == doc->cursorRow && p.offset == doc->cursorOffsetInRow &&
         p.totalRows == doc->totalRows;
}

// The cursor's row and line, and the line index where the row starts.
static bool cursorLine(Document *doc, int32_t *line, int32_t *rowStart, RowInfo *cur) {
  if (!GetRows(doc, doc->cursorRow, 1, cur, nullptr) || !cur->text) return false;
  *line = cur->line;
  *rowStart = OffsetToIndex(0, cur);
  return true;
}

// The same for a downward scan, from CursorPlace while a replace-all pass
// runs (its row is then not needed).
static bool cursorLineDown(Document *doc, int32_t *line, int32_t *rowStart) {
  if (!SearchMarksMatch && CursorPlaceHolds(doc)) {
    *line = CursorPlace.line;
    *rowStart = CursorPlace.index - CursorPlace.offset;
    return true;
  }
  RowInfo cur;
  return cursorLine(doc, line, rowStart, &cur);
}

static bool lastRowOfLine(const RowInfo &x) { return x.rowInLine + 1 >= RecRows(x.record); }

void CursorRowOnly(Document *doc, int32_t row, unsigned) { doc->cursorRow = row; }

static void gotoRow(Document *doc, int32_t row, unsigned flags) {
  SearchHook.gotoRow(doc, row, flags);
}

void CursorLineStartOnly(Document *doc, int32_t line, unsigned) {
  int32_t row = LineToRow(doc, line);
  if (row >= 0) doc->cursorRow = row;
  doc->cursorOffsetInRow = 0;
  doc->wantedColumn = -1;
}

static void gotoLineStart(Document *doc, int32_t line, unsigned flags) {
  SearchHook.gotoLine(doc, line, flags);
}

// Marks the match from the cursor over n bytes: the anchor goes to its end
// and the painter shows the text between inverted.
static void selectMatch(Document *doc, int32_t n) {
  if (doc->selectionState != 0) return;
  int32_t r = doc->cursorRow, left = doc->cursorOffsetInRow + n;
  RowInfo x;
  for (int i = 0;; i++, r++) {
    if (i > MATCH_ROWS || !GetRows(doc, r, 1, &x, nullptr) || !x.text) return;
    if (left <= x.length || lastRowOfLine(x)) {
      if (left > x.length) left = x.length;
      break;
    }
    left -= x.length;
  }
  doc->matchShown = 1;
  doc->anchorRow = r;
  doc->anchorOffset = left;
  doc->anchorColumn = ColumnOfOffset(doc, &x, left);
  SearchHook.showMatch(doc, n == 0);
}

// The cursor to the match at byte `index` of line `line` (record rec) and
// the match shown.
static int showFound(Document *doc, int32_t line, const LineRecord *rec, int32_t index, int32_t n,
                     unsigned flags) {
  LastSearchLine = line;
  int32_t rows = RecRows(rec);
  unsigned lineFlags = RecFlags(rec);  // rec may move with the look-ups below
  int32_t k = 0, first = LineToRow(doc, line);
  // a line of one row: the offset in the row is the index in the line
  int32_t offset = first < 0 ? -1 : rows == 1 ? index : IndexToRowOffset(doc, index, first, &k);
  if (offset < 0) return SEARCH_ERROR;
  int32_t row = first + k;
  doc->cursorOffsetInRow = 0;
  doc->wantedColumn = 0;
  doc->cursorColumn = 0;
  SearchHook.endLineSelectDisplay(doc);
  if (!SearchOptions.incremental && SearchHook.destroyCaret) SearchHook.destroyCaret(doc);
  gotoRow(doc, row, flags);
  doc->cursorOffsetInRow = offset;
  doc->wantedColumn = -1;
  CursorPlace.doc = nullptr;
  if (doc->cursorRow == row)
    CursorPlace = {doc, row, offset, doc->totalRows, line, index, first, rows, lineFlags};
  if (SearchMarksMatch) selectMatch(doc, n);
  return SEARCH_FOUND;
}

static void stopAtMark(Document *doc, int32_t line, unsigned flags) {
  gotoLineStart(doc, line, flags);
  if (!(ModeBits & BVMODE_NO_MARK_BEEP)) Beep();
}

// ---- reading blocks -------------------------------------------------------------------
// The walks read blocks through BlockPeek: a swapped block is read into
// `spare` (with the blocks whose swap copies follow it, one read for the
// run) and never taken into the pool, so a scan neither writes the pool out
// to the swap file nor pushes the blocks being edited out of it.  The run's
// copies stay good for the rest of the scan (the scan changes nothing; a
// partly read document that reads on drops them); a resident block is its
// own buffer, looked up afresh each time.
enum { PEEK_RUN = 16 };
static PoolBuffer spare[PEEK_RUN];
static struct {
  Document *doc;        // null: nothing held
  int32_t first, count; // blocks first .. first + count - 1 are in spare
  PoolBuffer *buf[PEEK_RUN];
} held;

static void dropHeld() { held.doc = nullptr; }

static bool isCopy(const PoolBuffer *b) { return b >= spare && b < spare + PEEK_RUN; }

// Block bi's records for reading, the peek starting at `from` (<= bi) when
// bi is not held; null when it cannot be read.
static PoolBuffer *peekFrom(Document *doc, int32_t bi, int32_t from) {
  if (held.doc == doc && bi >= held.first && bi < held.first + held.count)
    return held.buf[bi - held.first];
  PoolBuffer *out[PEEK_RUN];
  int n = BlockPeek(doc, from, spare, PEEK_RUN, out);
  if (n > 0 && from + n <= bi) n = BlockPeek(doc, from = bi, spare, PEEK_RUN, out);
  if (n <= 0) return nullptr;
  if (isCopy(out[0])) {
    held.doc = doc;
    held.first = from;
    held.count = n;
    std::memcpy(held.buf, out, sizeof(PoolBuffer *) * (size_t)n);
  }
  return out[bi - from];
}

// Downward: block bi and those after it.
static PoolBuffer *viewBlock(Document *doc, int32_t bi) { return peekFrom(doc, bi, bi); }

// Block bi taken into the pool: for a block the scan will find its text in,
// where the cursor goes (and a replace-all edits), which takes it in anyway,
// so that it is read once, not as a copy first and then again.
static PoolBuffer *lockBlock(Document *doc, int32_t bi) { return BlockLock(doc, &doc->blocks[bi]); }

// Upward: block bi and the swapped ones before it whose swap copies lie
// just before its own, so that one read serves the next blocks up.
static PoolBuffer *viewBlockUp(Document *doc, int32_t bi) {
  int32_t from = bi;
  const BlockDescriptor *d = &doc->blocks[bi];
  int slot = d->slot & BLOCK_SLOT_MASK;
  if ((d->slot & BLOCK_SWAPPED) && slot != BLOCK_NO_SLOT) {
    while (from > 0 && bi - from + 1 < PEEK_RUN) {
      const BlockDescriptor *p = &doc->blocks[from - 1];
      if (!(p->slot & BLOCK_SWAPPED) || (p->slot & BLOCK_SLOT_MASK) != slot - (bi - from + 1)) break;
      from--;
    }
  }
  return peekFrom(doc, bi, from);
}

// ---- blocks in the file alone --------------------------------------------------------
// A block that only the document's file holds would be decoded from it to be
// read.  While the file is the one read (size and time) and the literal
// names no 0xFF and no line end, the literal is looked for in the file's own
// bytes of the block first (LiteralInFileBytes): a block where it does not
// stand there passes without being read.  Marks of such blocks are kept
// apart from the file, so not with StopMark; not for EUC-JP files either.
// A scan reads the file in pieces that double from RAW_FIRST bytes up to
// RAW_BUFFER: a repeated search that finds its text soon reads little.
enum { RAW_BUFFER = 0x40000, RAW_FIRST = 0x8000, RAW_NONE = 0, RAW_NO_HIT, RAW_HIT };
static struct {
  Document *doc;        // the scan's document; null: not usable in this scan
  FileHandle h;         // its file (BV_NO_FILE until needed)
  bool opened;          // opened by the scan (closed at its end)
  uint32_t keep;        // the file pointer of the document's own handle
  uint8_t *buf;         // RAW_BUFFER bytes: file bytes at .. at + len - 1
  uint32_t at, len;
  uint32_t piece;       // bytes the next read asks for
} raw;

static void rawFree() {
  std::free(raw.buf);
  raw.buf = nullptr;
}

static void rawBegin(Document *doc) {
  raw.doc = SearchFastPath && doc->kind == DOC_KIND_FILE && doc->code == DOC_CODE_SJIS &&
                    !SearchOptions.stopMark && LiteralInFileBytes() && doc->path && doc->path[0]
                ? doc
                : nullptr;
  raw.h = BV_NO_FILE;
  raw.opened = false;
  raw.len = 0;
  raw.piece = RAW_FIRST;
}

static void rawEnd() {
  if (raw.h != BV_NO_FILE) {
    if (raw.opened) WClose(raw.h);
    else WSeek(raw.h, (int32_t)raw.keep, 0);
  }
  raw.h = BV_NO_FILE;
  raw.doc = nullptr;
}

// The file, opened (or its handle borrowed) and checked on first use.
static bool rawFile() {
  if (raw.h != BV_NO_FILE) return true;
  Document *doc = raw.doc;
  if (!raw.buf) raw.buf = (uint8_t *)std::malloc(RAW_BUFFER);
  raw.opened = doc->fileHandle == BV_NO_FILE;
  raw.h = raw.opened ? WOpen(doc->path, WOPEN_READ | (unsigned)ShareMode) : doc->fileHandle;
  if (raw.h == BV_NO_FILE || !raw.buf) {
    raw.h = BV_NO_FILE;
    return false;
  }
  raw.keep = raw.opened ? 0 : WTell(raw.h);
  uint32_t time = 0;
  if (WSeek(raw.h, 0, 2) != doc->fileSize ||
      (doc->fileTime && (WGetFileTime(raw.h, &time) != 0 || time != doc->fileTime))) {
    rawEnd();
    return false;
  }
  return true;
}

// Whether block bi (a whole one) may hold the literal, judged by the file's
// bytes where that can be done: RAW_NONE (read the block), RAW_NO_HIT or
// RAW_HIT.  The file is read in large pieces, onward from the block for the
// downward walk (step 1), back from it for the upward one.
static int rawVerdict(Document *doc, int32_t bi, int step) {
  uint32_t off, len;
  if (raw.doc != doc || !BlockInFileOnly(doc, bi) || !BlockFileExtent(doc, bi, &off, &len) ||
      len > RAW_BUFFER || !rawFile())
    return RAW_NONE;
  if (off < raw.at || off + len > raw.at + raw.len) {
    uint32_t piece = raw.piece > len ? raw.piece : len;
    if (raw.piece < RAW_BUFFER) raw.piece *= 2;
    uint32_t from = step > 0 ? off : off + len > piece ? off + len - piece : 0;
    int32_t got = WSeek(raw.h, (int32_t)from, 0) == from ? WRead(raw.h, raw.buf, piece) : -1;
    if (got < 0 || from + (uint32_t)got < off + len) {
      raw.len = 0;
      return RAW_NONE;  // the block reads as it would have
    }
    raw.at = from;
    raw.len = (uint32_t)got;
  }
  const uint8_t *p = raw.buf + (off - raw.at), *end = p + len;
  if (!LiteralAnchored()) return LiteralFind(p, end) ? RAW_HIT : RAW_NO_HIT;
  // after ^ only a line's start counts: after a line feed, or where the
  // loader may have cut an over-long line into pieces (a piece holds at
  // least half of READ_RAW_LIMIT file bytes: an escape makes two of one)
  const uint8_t *line = p;
  for (const uint8_t *q = p; (q = LiteralFind(q, end)) != nullptr; q++) {
    for (const uint8_t *lf; (lf = (const uint8_t *)std::memchr(line, '\n', (size_t)(q - line)));)
      line = lf + 1;
    if (q == line || q - line >= READ_RAW_LIMIT / 2) return RAW_HIT;
  }
  return RAW_NO_HIT;
}

// Whether a block whose file bytes hold the literal (RAW_HIT) goes straight
// into the pool: in a replace-all, which edits it, and where the literal is
// the whole pattern, so the scan all but surely finds it there.
static bool takeIn(int verdict) {
  return verdict == RAW_HIT && (ReplaceAllRunning || (LiteralIsPattern() && !SearchOptions.word));
}

// ---- one scan ---------------------------------------------------------------------------

struct ScanState {
  int lines;        // lines examined since the last progress report
  bool reported;    // the first report has shown the pointer
  bool waitShown;   // the wait cursor is shown
  bool imeClosed;   // the input method was closed by the scan
  int imeWas;       // its state before
  bool firstWord, lastWord;  // the pattern's first and last codes are word characters
};

// The scan's pattern is a literal without 0xFF: where its bytes stand from
// a character boundary to one, they are the match, without converting the
// line (the codes of those bytes are the pattern's, and nothing before them
// matched).
static bool plainLiteral;

// Compiles the find string and prepares the scan; false when it cannot run.
static bool beginScan(Document *doc, int kind, ScanState *st) {
  if (!CompileFindPattern(LastFind, &PatternFlags, &EquivalenceUsed)) return false;
  LiteralPrepare(SearchOptions.caseSensitive);
  plainLiteral = LiteralIsPattern() && LiteralInFileBytes();
  st->firstWord = wordChar(doc, FirstPatternCode());
  st->lastWord = wordChar(doc, LastPatternCode());
  LastSearchKind = kind;
  dropHeld();  // the document may have changed since the last scan
  rawBegin(doc);
  if (doc->selectionState == 1 || doc->selectionState == 3 || doc->selectionState == 5)
    SelectionEnd(doc);
  return LineCodes != nullptr;  // a scan cannot run without its buffer
}

// Every 202nd line: progress, Escape, and the first time the pointer and the
// input method.  True on Escape.
static bool scanProgress(Document *doc, ScanState *st, int32_t line, bool wait) {
  if (st->lines++ <= PROGRESS_LINES) return false;
  LastSearchLine = line;
  ShowSearchProgress(doc, line);
  if (IsEscapePressed()) return true;
  st->lines = 0;
  if (!st->reported) {
    st->reported = true;
    SearchHook.waitCursor(wait);
    st->waitShown = wait;
    st->imeWas = SearchHook.imeOpen(doc, 0);
    st->imeClosed = true;
  }
  return false;
}

static void endScan(Document *doc, const ScanState *st, int rc) {
  if (st->imeClosed && st->imeWas) SearchHook.imeOpen(doc, 1);
  if (rc != SEARCH_FOUND) SearchHook.stopKeyMacro();
  if (st->waitShown) SearchHook.restoreCursorShape(doc);
}

static bool swapFailed() { return SwapErrorFlag || DiskFullFlag; }

// The next character start after byte `at` of a line.
static int nextChar(const uint8_t *text, int len, int at) {
  int next = at + 1;
  if (next < len && CharKindAt(text, next) == 2) next++;
  return next;
}

// A match at byte `at` of n bytes that the scan passes over: it starts on a
// trail byte, or Word is on and a word character touches it.  The byte
// before is not looked at when the match starts at the scan's start column.
static bool rejectMatch(Document *doc, const ScanState *st, const uint8_t *text, int len, int at,
                        int n, int scanStart) {
  if (at > 0 && CharKindAt(text, at) == 2) return true;
  if (!SearchOptions.word) return false;
  if (st->firstWord && at != scanStart && at > 0 && wordChar(doc, text[at - 1]) &&
      CharKindAt(text, at - 1) != 2)
    return true;
  return st->lastWord && at + n < len && wordChar(doc, text[at + n]);
}

// Converts the line from byte `from` and matches: the match's byte in the
// line and its length.
static bool matchFrom(const uint8_t *text, int len, int from, int *at, int *n) {
  int count = len - from;
  if (count > LINE_CODES - 1) count = LINE_CODES - 1;  // a stored line is shorter
  if (SearchFastPath && plainLiteral) {
    const uint8_t *hit = LiteralFind(text + from, text + from + count);
    if (!hit) return false;
    int a = (int)(hit - text), e = a + LiteralLength();
    if (CharKindAt(text, a) != 2 && (e == len || CharKindAt(text, e) != 2)) {
      *at = a;
      *n = LiteralLength();
      return true;
    }  // else inside characters: the codes decide
  } else if (SearchFastPath && !LiteralMayMatch(text + from, count)) {
    return false;
  }
  LineToCodes(LineCodes, text + from, count, SearchOptions.caseSensitive);
  int s;
  if (!MatchLine(LineCodes, &s, n)) return false;
  *at = from + s;
  return true;
}

enum { LINE_NO_MATCH, LINE_MATCH, LINE_MARK_STOP };

// The downward scan of one line from column c.
static int scanLineDown(Document *doc, const ScanState *st, LineRecord *rec, int c, bool exempt,
                        int *at, int *n) {
  const uint8_t *text = RecText(rec);
  int len = RecLength(rec);
  bool stop = SearchOptions.stopMark && !exempt && (RecFlags(rec) & LINE_MARKED) && c == 0;
  for (int from = c;; ) {
    if (from != c && (PatternFlags & PF_START)) return LINE_NO_MATCH;
    if (from > len || !matchFrom(text, len, from, at, n)) return stop ? LINE_MARK_STOP : LINE_NO_MATCH;
    if (rejectMatch(doc, st, text, len, *at, *n, c)) {
      from = nextChar(text, len, *at);
      continue;
    }
    // a marked line stops the scan, unless the match is at its very start
    if (stop && !(*at == 0 && !ReplaceAllRunning)) return LINE_MARK_STOP;
    return LINE_MATCH;
  }
}

// ---- the block walks ---------------------------------------------------------------
// A line without the pattern's literal (LiteralFind) cannot match, so after
// the starting line both scans look for the literal in the bytes of whole
// blocks, headers and all, and only the lines it stands in go through
// scanLineDown or scanLineUp.  A hit across a record header is no hit; one
// inside a character is left to the line scan.  The lines passed over still
// count for the progress report, which comes at the same lines as line by
// line, and a report re-locks the block (it may have moved).

// k lines from `line` on pass without a look; the reports among them as
// scanProgress would give them.  True on Escape; *reported tells whether a
// report came (it may have moved blocks).
// step is +1 for the downward scan, -1 for the upward one.
static bool passLines(Document *doc, ScanState *st, int32_t line, int32_t k, int step, bool wait,
                      bool *reported) {
  while (k > 0) {
    int32_t quiet = PROGRESS_LINES + 1 - st->lines;  // calls before the next report
    if (quiet >= k) {
      st->lines += k;
      return false;
    }
    if (quiet > 0) {
      st->lines += quiet;
      line += quiet * step;
      k -= quiet;
    }
    *reported = true;
    if (scanProgress(doc, st, line, wait)) return true;
    line += step;
    k--;
  }
  return false;
}

// The block walks need a pattern that names bytes.
static bool blockWalkUsable() { return SearchFastPath && LiteralLength() > 0; }

// A marked line with StopMark on ends the scan whether or not the literal
// stands in it, so the walks stop at it as at a hit.
static bool stopsAt(const LineRecord *rec) {
  return SearchOptions.stopMark && (RecFlags(rec) & LINE_MARKED);
}

// Where the walk stands: block bi, the record at byte `offset` of its text
// (line `line`), `left` records from there to the block's end.
struct BlockWalk {
  int32_t bi, offset, left, line;
};

// The walk onto the next block with records; false at the end of the text
// (a partly read document reads on first, as the line walk does).
static bool nextBlock(Document *doc, BlockWalk *w) {
  while (++w->bi < doc->blocksUsed) {
    w->offset = 0;
    w->left = doc->blocks[w->bi].records;
    if (w->left > 0) return true;
  }
  if (doc->fullyRead) return false;
  dropHeld();  // reading on may add records to the last block
  LineIterator it;
  if (!LineIterBegin(doc, w->line, &it)) return false;
  w->bi = it.block;
  w->offset = it.offset;
  w->left = it.left + 1;
  return true;
}

// Block bi looked up again after a report (records keep their offsets: a
// resident block may have moved); false when that failed.
static bool relock(Document *doc, int32_t bi, PoolBuffer **b) {
  *b = viewBlock(doc, bi);
  return *b && !swapFailed();
}

static int walkDown(Document *doc, ScanState *st, BlockWalk w, unsigned flags,
                    int32_t *matchLength) {
  bool wait = !ReplaceAllRunning;
  for (;;) {
    if (w.left == 0 && !nextBlock(doc, &w)) return swapFailed() ? SEARCH_ERROR : SEARCH_NOT_FOUND;
    int verdict = w.offset == 0 ? rawVerdict(doc, w.bi, 1) : RAW_NONE;
    if (verdict == RAW_NO_HIT) {
      bool reported = false;
      if (passLines(doc, st, w.line, w.left, 1, wait, &reported)) return SEARCH_ESCAPE;
      w.line += w.left;
      w.left = 0;
      continue;
    }
    PoolBuffer *b = takeIn(verdict) ? lockBlock(doc, w.bi) : viewBlock(doc, w.bi);
    if (swapFailed()) return SEARCH_ERROR;
    if (!b) return SEARCH_NOT_FOUND;
    int32_t from = w.offset;  // where the literal is looked for
    while (w.left > 0) {
      const uint8_t *hit = LiteralFind(b->text + from, b->text + b->used);
      int32_t h = hit ? (int32_t)(hit - b->text) : INT32_MAX;  // none: every record passes
      // the records before the hit pass without a look
      int32_t passed = 0;
      LineRecord *rec = (LineRecord *)(b->text + w.offset);
      if (!hit && !SearchOptions.stopMark) {  // the rest of the block, without a walk
        passed = w.left;
        w.left = 0;
        w.offset = b->used;
      }
      while (w.left > 0 && w.offset + RecSize(rec) <= h && !stopsAt(rec)) {
        w.offset += RecSize(rec);
        rec = RecNext(rec);
        w.left--;
        passed++;
      }
      bool reported = false;
      if (passLines(doc, st, w.line, passed, 1, wait, &reported)) return SEARCH_ESCAPE;
      w.line += passed;
      if (w.left == 0) break;
      if (reported && !relock(doc, w.bi, &b)) return swapFailed() ? SEARCH_ERROR : SEARCH_NOT_FOUND;
      rec = (LineRecord *)(b->text + w.offset);
      int32_t text = w.offset + LINE_HEADER_SIZE;
      if (!stopsAt(rec) && (h < text || h + LiteralLength() > text + RecLength(rec))) {
        from = h + 1;  // across a header: look on
        continue;
      }
      // the literal stands in this line, or it is marked: the exact scan decides
      if (scanProgress(doc, st, w.line, wait)) return SEARCH_ESCAPE;
      if (st->lines == 0) {
        if (!relock(doc, w.bi, &b)) return swapFailed() ? SEARCH_ERROR : SEARCH_NOT_FOUND;
        rec = (LineRecord *)(b->text + w.offset);
      }
      int at, n;
      switch (scanLineDown(doc, st, rec, 0, false, &at, &n)) {
        case LINE_MATCH:
          *matchLength = n;
          return showFound(doc, w.line, rec, at, n, flags);
        case LINE_MARK_STOP:
          stopAtMark(doc, w.line, flags);
          return SEARCH_MARK_STOP;
        default:
          break;
      }
      w.offset += RecSize(rec);
      w.left--;
      w.line++;
      from = w.offset;
    }
  }
}

static int scanDown(Document *doc, int delta, ScanState *st, int32_t *matchLength) {
  if (!beginScan(doc, SEARCH_KIND_DOWN, st)) return SEARCH_ERROR;
  int32_t line, rowStart;
  if (!cursorLineDown(doc, &line, &rowStart)) return SEARCH_ERROR;
  bool exempt = delta < 0;
  int32_t c = rowStart + doc->cursorOffsetInRow + (delta > 0 ? delta : 0);
  LineIterator it;
  LineRecord *rec = LineIterBegin(doc, line, &it);
  if (!rec) return SEARCH_ERROR;
  int32_t len = RecLength(rec);
  if (c > 0 && c < len && CharKindAt(RecText(rec), c) == 2) c++;
  bool skip = c > len || (c != 0 && (PatternFlags & PF_START));
  unsigned flags = GOTO_FLAGS | (ReplaceAllRunning ? GOTO_NO_JUMP : 0);
  bool walk = blockWalkUsable();
  for (;; rec = LineIterNext(&it), line++, c = 0, exempt = false, skip = false) {
    if (!skip) {
      if (swapFailed()) return SEARCH_ERROR;
      if (!rec) return SEARCH_NOT_FOUND;
      if (scanProgress(doc, st, line, !ReplaceAllRunning)) return SEARCH_ESCAPE;
      if (st->lines == 0 && !(rec = LineIterBegin(doc, line, &it)))
        return SEARCH_ERROR;  // the report may have moved the line's block
      int at, n;
      switch (scanLineDown(doc, st, rec, c, exempt, &at, &n)) {
        case LINE_MATCH:
          *matchLength = n;
          return showFound(doc, line, rec, at, n, flags);
        case LINE_MARK_STOP:
          stopAtMark(doc, line, flags);
          return SEARCH_MARK_STOP;
        default:
          break;
      }
    }
    // the rest of the text by blocks, from the record after this one
    if (walk) {
      BlockWalk w = {it.block, it.offset + RecSize(it.record), it.left, line + 1};
      return walkDown(doc, st, w, flags, matchLength);
    }
  }
}

// The last acceptable match of a line that starts before `end` (or at it,
// for a whole line and a pattern with $).
static bool scanLineUp(Document *doc, const ScanState *st, LineRecord *rec, int end, bool whole,
                       int *best, int *bestN) {
  const uint8_t *text = RecText(rec);
  int len = RecLength(rec);
  bool found = false;
  for (int from = 0; from <= len;) {
    int at, n;
    if (!matchFrom(text, len, from, &at, &n)) break;
    if (at > end || (at == end && !((PatternFlags & PF_DOLLAR) && whole))) break;
    if (!rejectMatch(doc, st, text, len, at, n, 0)) {
      *best = at;
      *bestN = n;
      found = true;
      if (n == 0) break;
    }
    if (PatternFlags & PF_START) break;
    from = nextChar(text, len, at);
  }
  return found;
}

// The upward walk: block by block towards the top, from the line before
// `line` (record `index` of block bi).  The literal is looked for forward
// through the records above, and the lines it stands in (and the marked
// lines that stop the scan) are taken from the lowest up, each whole, as
// line by line.
static int walkUp(Document *doc, ScanState *st, int32_t bi, int32_t index, int32_t line,
                  int32_t *matchLength) {
  static int32_t hits[POOL_ROOM / LINE_HEADER_SIZE + 1];  // candidate records' offsets
  static int32_t hitIndex[POOL_ROOM / LINE_HEADER_SIZE + 1];
  int32_t next = line - 1;  // the next line to examine
  for (;;) {
    while (index == 0) {
      if (--bi < 0) return SEARCH_NOT_FOUND;
      index = doc->blocks[bi].records;
    }
    int verdict = index == doc->blocks[bi].records ? rawVerdict(doc, bi, -1) : RAW_NONE;
    if (verdict == RAW_NO_HIT) {
      bool reported = false;
      if (passLines(doc, st, next, index, -1, true, &reported)) return SEARCH_ESCAPE;
      next -= index;
      index = 0;
      continue;
    }
    PoolBuffer *b = takeIn(verdict) ? lockBlock(doc, bi) : viewBlockUp(doc, bi);
    if (swapFailed()) return SEARCH_ERROR;
    if (!b) return SEARCH_NOT_FOUND;
    int32_t base = next - (index - 1);  // the line of the block's first record
    // the candidates among records 0 .. index-1
    int nhits = 0, k = 0;
    int32_t offset = 0, from = 0;
    LineRecord *rec = PoolFirstRecord(b);
    while (k < index) {
      const uint8_t *hit = LiteralFind(b->text + from, b->text + b->used);
      int32_t h = hit ? (int32_t)(hit - b->text) : INT32_MAX;
      if (!hit && !SearchOptions.stopMark) break;  // no candidate left in the block
      while (k < index && offset + RecSize(rec) <= h && !stopsAt(rec)) {
        offset += RecSize(rec);
        rec = RecNext(rec);
        k++;
      }
      if (k == index) break;
      int32_t text = offset + LINE_HEADER_SIZE;
      if (!stopsAt(rec) && (h < text || h + LiteralLength() > text + RecLength(rec))) {
        from = h + 1;
        continue;
      }
      hits[nhits] = offset;
      hitIndex[nhits++] = k;
      offset += RecSize(rec);
      rec = RecNext(rec);
      k++;
      from = offset;
    }
    // the candidates from the lowest up
    for (int i = nhits - 1; i >= 0; i--) {
      int32_t cl = base + hitIndex[i];
      bool reported = false;
      if (passLines(doc, st, next, next - cl, -1, true, &reported)) return SEARCH_ESCAPE;
      if (scanProgress(doc, st, cl, true)) return SEARCH_ESCAPE;
      if ((reported || st->lines == 0) && !relock(doc, bi, &b))
        return swapFailed() ? SEARCH_ERROR : SEARCH_NOT_FOUND;
      LineRecord *r = (LineRecord *)(b->text + hits[i]);
      int at, n;
      if (scanLineUp(doc, st, r, RecLength(r), true, &at, &n)) {
        *matchLength = n;
        return showFound(doc, cl, r, at, n, GOTO_FLAGS);
      }
      if (cl == 0) return SEARCH_NOT_FOUND;
      if (stopsAt(r)) {
        stopAtMark(doc, cl, GOTO_FLAGS);
        return SEARCH_MARK_STOP;
      }
      next = cl - 1;
    }
    bool reported = false;
    if (passLines(doc, st, next, next - base + 1, -1, true, &reported)) return SEARCH_ESCAPE;
    next = base - 1;
    index = 0;
  }
}

static int scanUp(Document *doc, int delta, ScanState *st, int32_t *matchLength) {
  if (!beginScan(doc, SEARCH_KIND_UP, st)) return SEARCH_ERROR;
  RowInfo cur;
  int32_t line, rowStart;
  if (!cursorLine(doc, &line, &rowStart, &cur)) return SEARCH_ERROR;
  int32_t o = doc->cursorOffsetInRow - delta;
  int32_t end = rowStart + o + 1;  // matches start before this byte
  bool whole = false, subject = o >= 0;
  if (o < 0 && cur.rowInLine == 0) {
    if (doc->cursorRow == 0 || line == 0) return SEARCH_NOT_FOUND;
    line--;
    whole = true;
  }
  LineIterator it;
  LineRecord *rec = LineIterBeginBack(doc, line, &it);
  if (!rec) return SEARCH_ERROR;
  bool walk = blockWalkUsable();
  for (;; rec = LineIterPrev(&it), line--, subject = true, whole = true) {
    if (swapFailed()) return SEARCH_ERROR;
    if (!rec) return SEARCH_NOT_FOUND;
    if (scanProgress(doc, st, line, true)) return SEARCH_ESCAPE;
    if (st->lines == 0 && !(rec = LineIterBeginBack(doc, line, &it))) return SEARCH_ERROR;
    if (whole) end = RecLength(rec);
    int at, n;
    if (scanLineUp(doc, st, rec, end, whole, &at, &n)) {
      *matchLength = n;
      return showFound(doc, line, rec, at, n, GOTO_FLAGS);
    }
    if (line == 0) return SEARCH_NOT_FOUND;
    if (SearchOptions.stopMark && subject && (RecFlags(rec) & LINE_MARKED)) {
      stopAtMark(doc, line, GOTO_FLAGS);
      return SEARCH_MARK_STOP;
    }
    // the lines above by blocks
    if (walk) return walkUp(doc, st, it.block, it.left, line, matchLength);
  }
}

// Start delta: SearchDown starts at the cursor's offset plus the delta (1
// after the cursor character, 0 at it); a negative delta starts at the
// cursor and exempts the starting line from the marked-line stop.  SearchUp
// only finds matches that start at or before the cursor's offset minus the
// delta.
typedef int (*ScanFn)(Document *doc, int delta, ScanState *st, int32_t *matchLength);

static int runScan(ScanFn scan, Document *doc, int delta, int32_t *matchLength) {
  ScanState st = {};
  int32_t n = 0;
  int rc = scan(doc, delta, &st, &n);
  if (rc != SEARCH_FOUND) CursorPlace.doc = nullptr;  // (a find has set it anew)
  rawEnd();
  if (matchLength) *matchLength = rc == SEARCH_FOUND ? n : 0;
  endScan(doc, &st, rc);
  return rc;
}

int SearchDown(Document *doc, int32_t *matchLength, int delta) {
  return runScan(scanDown, doc, delta, matchLength);
}

int SearchUp(Document *doc, int delta) { return runScan(scanUp, doc, delta, nullptr); }

// ---- reporting ----------------------------------------------------------------------------

static void statusSet(const char *text) {
  SearchHook.statusSet(text);
}

static void statusAppend(const char *text) {
  SearchHook.statusAppend(text);
}

int SearchAndReport(Document *doc, int down, int delta) {
  int rc = down ? SearchDown(doc, nullptr, delta) : SearchUp(doc, delta);
  SearchFound = rc == SEARCH_FOUND;
  char find[FIND_STATUS_MAX + 1], msg[160], num[32];
  FindStatusText(find);
  switch (rc) {
    case SEARCH_FOUND:
      if (!SearchOptions.incremental)
        statusAppend(" ");
      else SearchHook.statusClear();
      statusAppend("発見 ");
      if (EquivalenceUsed) statusAppend("※");
      statusAppend(" ");
      statusAppend(find);
      break;
    case SEARCH_NOT_FOUND:
      std::snprintf(msg, sizeof msg, "%s%s%s", "文字列が見つかりません", down ? "↓" : "↑", find);
      statusSet(msg);
      if (SearchOptions.incremental) Beep();
      break;
    case SEARCH_ERROR:
      if (!SearchOptions.incremental) statusSet("エラー発生");
      break;
    case SEARCH_ESCAPE:
      formatLine(doc, LastSearchLine, num);
      std::snprintf(msg, sizeof msg, "%s(%s行)", "検索中止", num);
      statusSet(msg);
      break;
    case SEARCH_MARK_STOP:
      statusSet(MarkStopText);
      break;
  }
  return rc;
}
