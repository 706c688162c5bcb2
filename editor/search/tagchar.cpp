// tagchar -- owns the jump history (ten origins, allocated at the first
// jump), the short-cut list (one pool and its entry pointers), the parser
// that finds a file name and a line number in a message line, the opening
// of that file at that line, and the reading of the tag file.
//
// Invariants:
//   (1) the history's entries [0, JumpHistoryCount()) have names; the first
//       entry with an empty name ends the list, and every later one is empty;
//   (2) every short-cut entry lies inside the pool: its 16-bit offset (two
//       bytes, low first), then a terminated display text; the offset points
//       into that text, so the text typed is never outside the entry (a first
//       part of 255 bytes and the arrow put the offset past one byte);
//   (3) line numbers are kept in 32 bits and never wrap: a number too large
//       for them, or a target plus the lines read ahead, stops at INT32_MAX.
// Knows nothing of dialogs: the window layer lists candidates, history and
// short-cut entries and hands back the choice.
#include "editor/search/tagchar.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/search/list.h"
#include "editor/search/searchhost.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/file.h"
#include "editor/store/geom.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/openfile.h"
#include "editor/store/paths.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "editor/store/undo.h"
#include "lib/modid.h"
#include "lib/wopen.h"
#include "lib/wstr.h"

MODULE_ID("tagchar", 2);

TagSettings TagSetting = {};
JumpHistoryEntry *JumpHistory = nullptr;
ShortList ShortCutList = {};

static const char MSG_FORMAT[] = "「ファイルネーム 行番号」の形式ではありません";
static const char MSG_NOT_FOUND[] = "ファイルが見つかりません %s";
static const char MSG_NO_SLOT[] = "これ以上ファイルを開けません";
static const char ARROW[] = " → ";

static inline bool isDigit(int c) { return (unsigned)(c - '0') < 10u; }
static inline bool isBlank(int c) { return c == ' ' || c == '\t'; }
static inline bool isLead(int c) { return IsSjisLead((unsigned char)c); }
static const char *orEmpty(const char *s) { return s ? s : ""; }

static void status(const char *text) {
  Beep();
  StoreHook.statusText(text);
}

// Copies at most size - 1 bytes, never ending inside a double-byte character.
static void copyCut(char *out, const char *in, int size) {
  int n = 0;
  while (in[n] && n < size - 1) {
    int w = isLead(in[n]) && in[n + 1] ? 2 : 1;
    if (n + w > size - 1) break;
    n += w;
  }
  std::memcpy(out, in, (size_t)n);
  out[n] = 0;
}

// ---- the file name and the line ---------------------------------------------------------

// The value of a run of digits; a value past 32 bits stays at INT32_MAX.
static int32_t runValue(const char *p, int n) {
  int64_t v = 0;
  for (int i = 0; i < n; i++) {
    v = v * 10 + (p[i] - '0');
    if (v > INT32_MAX) return INT32_MAX;
  }
  return (int32_t)v;
}

// Where the line number's run starts, or -1; *length gets its length.
static int findNumberRun(const char *t, int *length) {
  bool quoted = false;
  for (int i = 0; t[i]; i++) {
    unsigned char c = (unsigned char)t[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (isLead(c) && t[i + 1]) {
      i++;
      continue;
    }
    if (quoted || !isDigit(c)) continue;
    int end = i;
    while (isDigit(t[end])) end++;
    bool take = false;
    if (i >= 2) {
      char before = t[i - 1];
      if (before == '\t' || before == ' ' || before == ',' || before == ':') {
        take = true;
      } else if (before == '(' && t[end] == ')') {
        char after = t[end + 1];
        if (after == ' ' || after == '\t' || after == ':' || after == 0) {
          int k = end + 1;
          while (t[k] == ' ') k++;
          take = !(k > end + 1 && isDigit(t[k]));  // "(3) 12": the later number is the line
        }
      }
    }
    if (take) {
      *length = end - i;
      return i;
    }
    i = end - 1;
  }
  return -1;
}

int32_t ParseFileAndLine(char *text) {
  int n = 0;
  int at = findNumberRun(text, &n);
  if (at < 0) return -1;
  int32_t line = runValue(text + at, n);
  if (line == 0) return -1;
  int end = at - 1;  // the byte before the number ends the name
  while (end > 0 && (isBlank(text[end - 1]) || text[end - 1] == ',')) end--;
  if (end <= 0) return -1;
  int start;
  if (text[end - 1] == '"') {
    end--;
    start = end;
    while (start > 0 && text[start - 1] != '"') start--;
  } else {
    start = end;
    while (start > 0 && !isBlank(text[start - 1])) start--;
  }
  if (end <= start) return -1;
  std::memmove(text, text + start, (size_t)(end - start));
  text[end - start] = 0;
  return line;
}

int IncludeLineName(const char *line, char *out, int size) {
  const char *p = line;
  while (isBlank(*p)) p++;
  if (*p++ != '#') return 0;
  while (isBlank(*p)) p++;
  if (std::strncmp(p, "include", 7) != 0) return 0;
  p += 7;
  while (isBlank(*p)) p++;
  if (*p != '<' && *p != '"') return 0;
  char close = *p == '<' ? '>' : '"';
  const char *q = ++p;
  while (*q && *q != close) q += isLead(*q) && q[1] ? 2 : 1;
  int n = (int)(q - p);
  if (n <= 0 || n >= size) return 0;
  std::memcpy(out, p, (size_t)n);
  out[n] = 0;
  return 1;
}

static bool hasDrive(const char *name) { return name[0] && name[1] == ':'; }
static bool isRooted(const char *name) { return name[0] == '/' || name[0] == '\\'; }

static bool isUntitled(const Document *doc) {
  return !doc->path || !doc->path[0] || (doc->name && !std::strcmp(doc->name, UntitledName));
}

// The directory of the document's file with its final separator, or the
// working directory with one.
static void baseDirectory(const Document *doc, char *out, int size) {
  out[0] = 0;
  if (doc && !isUntitled(doc)) {
    const char *slash = nullptr;
    for (const char *p = doc->path; *p; p += isLead(*p) && p[1] ? 2 : 1)
      if (*p == '/' || *p == '\\') slash = p;
    if (slash) {
      int n = (int)(slash - doc->path) + 1;
      if (n < size) {
        std::memcpy(out, doc->path, (size_t)n);
        out[n] = 0;
        return;
      }
    }
  }
  copyCut(out, orEmpty(TagSetting.workingDirectory), size - 1);
  int n = (int)std::strlen(out);
  if (n > 0 && out[n - 1] != '/' && out[n - 1] != '\\') std::strcat(out, "/");
}

static bool join(char *out, int size, const char *a, const char *b) {
  return std::snprintf(out, (size_t)size, "%s%s", a, b) < size;
}

// The file a parsed name stands for, into path (TAG_PATH_SIZE bytes).
static void resolveName(const Document *doc, const char *name, int includeMode, char *path) {
  char base[TAG_PATH_SIZE];
  baseDirectory(doc, base, sizeof base);
  path[0] = 0;
  if (hasDrive(name)) {
    copyCut(path, name, TAG_PATH_SIZE);
  } else if (isRooted(name)) {
    char drive[3] = {0};
    if (hasDrive(base)) drive[0] = base[0], drive[1] = ':';
    join(path, TAG_PATH_SIZE, drive, name);
  } else {
    join(path, TAG_PATH_SIZE, base, name);
  }
  if (FileExists(path)) return;
  copyCut(path, name, TAG_PATH_SIZE);
  if (!includeMode || hasDrive(name) || isRooted(name)) return;
  const char *dirs = orEmpty(TagSetting.includeDir);
  while (*dirs) {
    const char *semi = std::strchr(dirs, ';');
    int n = semi ? (int)(semi - dirs) : (int)std::strlen(dirs);
    char dir[TAG_PATH_SIZE];
    if (n > 0 && n < (int)sizeof dir - 1) {
      std::memcpy(dir, dirs, (size_t)n);
      dir[n] = 0;
      if (dir[n - 1] != '/' && dir[n - 1] != '\\') std::strcat(dir, "/");
      char tried[TAG_PATH_SIZE];
      if (join(tried, sizeof tried, dir, name) && FileExists(tried)) {
        std::strcpy(path, tried);
        return;
      }
    }
    dirs += n;
    if (*dirs == ';') dirs++;
  }
}

// Lines read before a jump to `line` (counted from 1): the target and the
// look-ahead, stopping at INT32_MAX instead of wrapping (3).
int32_t TagReadTarget(int32_t line) {
  return line > INT32_MAX - TAG_READ_AHEAD ? INT32_MAX : line + TAG_READ_AHEAD;
}

int TagJumpTo(Document *doc, const char *text, int includeMode) {
  StoreHook.statusText("");
  char name[TAG_PATH_SIZE];
  copyCut(name, text, sizeof name);
  int32_t line = ParseFileAndLine(name);
  if (line < 0) {
    status(MSG_FORMAT);
    return TAGJUMP_FAILED;
  }
  char path[TAG_PATH_SIZE];
  resolveName(doc, name, includeMode, path);
  if (NormalizePath(path) != 0) {
    status(MSG_FORMAT);
    return TAGJUMP_FAILED;
  }
  switch (OpenDocWindow(path, OPENDOC_EXISTING, -1)) {
    case OPENDOC_OK: break;
    case OPENDOC_MISSING: {
      char shown[TAG_NAME_SHOWN + 1], msg[TAG_NAME_SHOWN + 64];
      copyCut(shown, name, sizeof shown);
      std::snprintf(msg, sizeof msg, MSG_NOT_FOUND, shown);
      status(msg);
      return TAGJUMP_FAILED;
    }
    case OPENDOC_NO_SLOT: status(MSG_NO_SLOT); return TAGJUMP_FAILED;
    default: return TAGJUMP_FAILED;
  }
  if (doc) PushTagHistory(doc);
  int slot = FindDocByPath(path);
  Document *target = slot >= 0 ? &DocumentTable[slot] : CurrentDocument;
  if (!target) return TAGJUMP_DONE;
  if (!target->fullyRead) EnsureLinesLoaded(target, TagReadTarget(line));
  if (DocLineCount(target) >= line) SearchHook.gotoLine(target, line - 1, 0x8002);
  MakeCursorVisible(target, nullptr);
  if (FileRepaintAfterCommand) *FileRepaintAfterCommand = 0;
  return TAGJUMP_DONE;
}

// ---- the tag file --------------------------------------------------------------------------------

static void tagDirectory(char *out, int size) {
  const char *dir = orEmpty(TagSetting.tagDirectory);
  if (!dir[0]) dir = orEmpty(TagSetting.workingDirectory);
  copyCut(out, dir, size - 1);
  int n = (int)std::strlen(out);
  if (n > 0 && out[n - 1] != '/' && out[n - 1] != '\\') std::strcat(out, "/");
}

void TagFilePath(char *out, int size) {
  char dir[TAG_PATH_SIZE];
  tagDirectory(dir, sizeof dir);
  const char *file = orEmpty(TagSetting.tagFileName);
  if (!file[0]) file = "TAGS";
  std::snprintf(out, (size_t)size, "%s%s", dir, file);
}

// A plain reader of a text file's lines in pieces (the store's reader
// belongs to the document being loaded).
struct LineReader {
  FileHandle h;
  char buf[4096];
  int n, at;
  bool eof;
};

static int readerByte(LineReader *r) {
  if (r->at >= r->n) {
    if (r->eof) return -1;
    int32_t got = WRead(r->h, r->buf, sizeof r->buf);
    if (got <= 0) {
      r->eof = true;
      return -1;
    }
    r->n = got;
    r->at = 0;
  }
  return (unsigned char)r->buf[r->at++];
}

// The next line, its first size - 1 bytes kept (the rest passed over), the
// line end dropped; 0 at the end of the file.
static int readerLine(LineReader *r, char *out, int size) {
  int n = 0, c;
  bool any = false;
  while ((c = readerByte(r)) >= 0) {
    any = true;
    if (c == '\n') break;
    if (n < size - 1) out[n++] = (char)c;
  }
  if (n > 0 && out[n - 1] == '\r') n--;
  out[n] = 0;
  return any;
}

// "[word]" with the brackets as characters of their own: the trail byte of
// a double-byte character ("ー" is 0x815B) is no opening bracket.
static bool holdsTag(const char *line, const char *word, char open, char close) {
  int w = (int)std::strlen(word);
  if (w == 0) return false;
  const char *before = nullptr;  // the character before p
  for (const char *p = line; *p; before = p, p += isLead(*p) && p[1] ? 2 : 1) {
    if (before && before > line && before + 1 == p && *before == open &&
        std::strncmp(p, word, (size_t)w) == 0 && p[w] == close)
      return true;
  }
  return false;
}

int ReadTagCandidates(const char *path, const char *word, char open, char close, char **out,
                      int max) {
  LineReader *r = (LineReader *)std::calloc(1, sizeof(LineReader));
  if (!r) {
    TRACE0();
    return 0;
  }
  r->h = WOpen(path, WOPEN_READ | WOPEN_DENYWRITE);
  if (r->h == BV_NO_FILE) {
    std::free(r);
    return -1;
  }
  int n = 0;
  char line[TAG_READ_PIECE + 1];
  while (n < max && readerLine(r, line, sizeof line)) {
    if (!holdsTag(line, word, open, close)) continue;
    for (char *p = line; *p; p++)
      if ((unsigned char)*p < 32) *p = ' ';
    out[n] = (char *)std::malloc(std::strlen(line) + 1);
    if (!out[n]) {
      TRACE0();
      break;
    }
    std::strcpy(out[n++], line);
  }
  WClose(r->h);
  std::free(r);
  return n;
}

void TagLineAbsolute(const char *line, char *out) {
  bool quoted = line[0] == '"';
  const char *name = quoted ? line + 1 : line;
  if (hasDrive(name) || isRooted(name)) {
    copyCut(out, line, TAG_PATH_SIZE);
    return;
  }
  char dir[TAG_PATH_SIZE];
  tagDirectory(dir, sizeof dir);
  // The directory goes inside the name's quotes: a name read from the line
  // ends at its first blank, so a directory with a blank gets quotes of its
  // own (blanks are never trail bytes).
  int n;
  if (quoted) {
    n = std::snprintf(out, TAG_PATH_SIZE, "\"%s%s", dir, name);
  } else if (std::strpbrk(dir, " \t")) {
    const char *end = name;
    while (*end && !isBlank(*end)) end++;
    n = std::snprintf(out, TAG_PATH_SIZE, "\"%s%.*s\"%s", dir, (int)(end - name), name, end);
  } else {
    n = std::snprintf(out, TAG_PATH_SIZE, "%s%s", dir, name);
  }
  if (n < 0 || n >= TAG_PATH_SIZE) copyCut(out, line, TAG_PATH_SIZE);
}

int32_t NearestWordLine(Document *doc, int32_t around, const char *word) {
  int32_t from = around > TAG_LOOK_AROUND ? around - TAG_LOOK_AROUND : 0;
  int32_t to = around > INT32_MAX - TAG_LOOK_AROUND ? INT32_MAX : around + TAG_LOOK_AROUND;
  int32_t best = -1;
  LineIterator it;
  int32_t i = from;
  for (LineRecord *rec = LineIterBegin(doc, from, &it); rec && i <= to; rec = LineIterNext(&it), i++) {
    if (DiskFullFlag || SwapErrorFlag) break;
    if (!FindWordInLine((const char *)RecText(rec), RecLength(rec), word)) continue;
    if (i < around) {
      best = i;  // a later earlier line is nearer
      continue;
    }
    if (best < 0 || around - best >= i - around) best = i;
    break;
  }
  return best;
}

// ---- the history ----------------------------------------------------------------------------------

static bool sameOrigin(const JumpHistoryEntry &e, const JumpHistoryEntry &o) {
  if (e.line != o.line || ComparePathNames(e.name, o.name) != 0) return false;
  return std::strcmp(o.name, UntitledName) != 0 || e.slot == o.slot;
}

void PushTagHistory(Document *doc) {
  if (!JumpHistory) {
    JumpHistory = (JumpHistoryEntry *)std::calloc(TAG_HISTORY, sizeof(JumpHistoryEntry));
    if (!JumpHistory) {
      TRACE0();
      return;
    }
  }
  JumpHistoryEntry origin = {};
  int32_t line = RowToLine(doc, doc->cursorRow);
  origin.line = line < 0 ? 0 : line;
  origin.slot = (int16_t)(doc - DocumentTable);
  copyCut(origin.name, isUntitled(doc) ? UntitledName : doc->path, sizeof origin.name);
  int drop = TAG_HISTORY - 1;
  for (int i = 0; i < TAG_HISTORY - 1 && JumpHistory[i].name[0]; i++)
    if (sameOrigin(JumpHistory[i], origin)) {
      drop = i;
      break;
    }
  std::memmove(JumpHistory + 1, JumpHistory, (size_t)drop * sizeof(JumpHistoryEntry));
  JumpHistory[0] = origin;
}

int JumpHistoryCount() {
  int n = 0;
  while (JumpHistory && n < TAG_HISTORY && JumpHistory[n].name[0]) n++;
  return n;
}

int HasJumpHistory() { return JumpHistoryCount() > 0; }

void JumpHistoryRemove(int i) {
  int n = JumpHistoryCount();
  if (i < 0 || i >= n) return;
  std::memmove(JumpHistory + i, JumpHistory + i + 1, (size_t)(TAG_HISTORY - 1 - i) * sizeof(JumpHistoryEntry));
  JumpHistory[TAG_HISTORY - 1] = JumpHistoryEntry{};
}

void FreeJumpHistory() {
  std::free(JumpHistory);
  JumpHistory = nullptr;
}

// ---- the short-cut texts ---------------------------------------------------------------------------

void FreeShortList() {
  std::free(ShortCutList.pool);
  std::free(ShortCutList.entries);
  ShortCutList = ShortList{};
}

// One line of a short-cut file as an entry: the display text and the offset
// of the text typed (0: all of it); 0 when the line makes none.
static int shortEntry(const char *line, char *out, int *insertAt) {
  *insertAt = 0;
  if ((unsigned char)line[0] < 32) return 0;
  int n = 0;
  while ((unsigned char)line[n] >= 32) n++;
  std::memcpy(out, line, (size_t)n);
  out[n] = 0;
  if (line[n] != '\t') return n;
  const char *rest = line + n;
  while (*rest == '\t') rest++;
  if ((unsigned char)*rest < 32) return n;
  int m = 0;
  while ((unsigned char)rest[m] >= 32) m++;
  std::memcpy(out + n, ARROW, sizeof ARROW - 1);
  std::memcpy(out + n + sizeof ARROW - 1, rest, (size_t)m);
  *insertAt = n + (int)sizeof ARROW - 1;
  n += (int)sizeof ARROW - 1 + m;
  out[n] = 0;
  return n;
}

int ReadShortFile(const char *name) {
  FreeShortList();
  FileHandle h = WOpen(name, WOPEN_READ | WOPEN_DENYWRITE);
  if (h == BV_NO_FILE) return -1;
  ShortList &s = ShortCutList;
  s.pool = (char *)std::malloc(SHORT_POOL);
  s.entries = (char **)std::calloc(SHORT_ENTRIES, sizeof(char *));
  LineReader *r = (LineReader *)std::calloc(1, sizeof(LineReader));
  if (!s.pool || !s.entries || !r) {
    TRACE0();
    WClose(h);
    std::free(r);
    FreeShortList();
    return 0;
  }
  r->h = h;
  char line[SHORT_LINE_PIECE];
  char entry[SHORT_LINE_PIECE + sizeof ARROW];
  while (s.count < SHORT_ENTRY_MAX && s.used < SHORT_POOL_LIMIT && readerLine(r, line, sizeof line)) {
    int at = 0;
    int n = shortEntry(line, entry, &at);
    if (n <= 0) continue;
    if (s.used + n + SHORT_OFFSET_BYTES + 1 > SHORT_POOL) break;
    char *e = s.pool + s.used;
    e[0] = (char)(uint8_t)(at & 0xFF);
    e[1] = (char)(uint8_t)(at >> 8);
    std::memcpy(e + SHORT_OFFSET_BYTES, entry, (size_t)n + 1);
    s.entries[s.count++] = e;
    s.used += n + SHORT_OFFSET_BYTES + 1;
  }
  WClose(h);
  std::free(r);
  return s.count;
}

const char *ShortEntryText(int i) {
  return i >= 0 && i < ShortCutList.count ? ShortCutList.entries[i] + SHORT_OFFSET_BYTES : "";
}

const char *ShortEntryInsert(int i) {
  if (i < 0 || i >= ShortCutList.count) return "";
  const uint8_t *e = (const uint8_t *)ShortCutList.entries[i];
  return (const char *)e + SHORT_OFFSET_BYTES + (e[0] | e[1] << 8);
}

// Every edit after the first joins the first one's undo step.
static void typePiece(Document *doc, const char *piece, int n, bool *edited) {
  if (n <= 0) return;
  if (*edited) doc->undoGrouping = 1;
  TypeText(doc, piece, n);
  *edited = true;
}

void InsertShortText(Document *doc, const char *text) {
  int len = (int)std::strlen(text);
  if (len >= SHORT_TYPE_UNCHANGED) {
    TypeText(doc, text, len);
    return;
  }
  char piece[SHORT_TYPE_UNCHANGED];
  int n = 0;
  bool edited = false;
  for (const char *p = text; *p; p++) {
    if (*p == '\\' && (p[1] == '\\' || p[1] == 't')) {
      piece[n++] = p[1] == 't' ? '\t' : '\\';
      p++;
    } else if (*p == '\\' && p[1] == 'n') {
      typePiece(doc, piece, n, &edited);
      n = 0;
      if (edited) doc->undoGrouping = 1;
      CharReturn2(doc);
      edited = true;
      p++;
    } else if (isLead(*p)) {
      if (!p[1]) break;  // a lead byte at the very end is dropped
      piece[n++] = *p++;
      piece[n++] = *p;
    } else {
      piece[n++] = *p;
    }
  }
  typePiece(doc, piece, n, &edited);
  doc->undoGrouping = 0;
}
