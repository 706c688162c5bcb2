// list -- owns the one OutlineList (entry chunks, entry pointers, thread
// records, the subject pool), the scan that fills it from a Document, the
// line tests of every list kind, the NIFTY, PCVAN and mail parsers, and the
// thread ordering of their lists.
//
// Invariants (ListCheck):
//   (1) entries[0..count) point into chunks[0..chunkCount); count <= 10000;
//       a new chunk starts when an entry would begin past byte 64000;
//   (2) every entry is zero-terminated, at most 500 bytes, without control
//       bytes, and never ends inside a double-byte character;
//   (3) threads[i] describes entries[i]; ordering moves both together;
//   (4) at most 255 subjects of at most 100 bytes; index 255 = pool full.
// The scan reads each line once through a line iterator and copies at most
// 500 bytes of it into a work buffer, so no pool pointer is held across a
// block lock.  The dialogs that show the list and cache it live elsewhere.
#include "editor/search/list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/search/search.h"
#include "editor/search/searchhost.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/rows.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "lib/modid.h"
#include "lib/wstr.h"

// Builds the list in three steps: ListAlloc provides the storage, ListScan walks the document and
// turns each line into at most a few entries, and ListOrderThreads may then regroup the result and
// draw reply trees into it. ListScan copies a line and hands it to lineEntry, which chooses a test
// by list kind and language. Simple tests return the entry text for ListScan to store; the NIFTY,
// PCVAN and mail parsers store their own entries with a thread record, because one message spans
// several lines. These parsers keep state between lines in file statics, which a call with a null
// line resets.
MODULE_ID("list", 1);

OutlineList OutlineListState = {};
// When nonzero, a C function head may end right after its "(", with the parameters on the
// following lines; cFunctionOnce refuses such a line otherwise.
int32_t CFuncNoArg = 0;
char ListUserString[LIST_USER_STRING_SIZE] = "";
// Read both while entries are built (room, afterRoom) and when they are ordered, so it has to keep
// one value from the start of a scan to the end of ListOrderThreads.
int32_t ListThreadOrdering = 1;
// Returns a negative value for a line that is no heading. While it is null, the caption list stays
// empty.
int (*ListHeadingLevel)(Document *doc, const char *text, int length) = nullptr;

static OutlineList &L = OutlineListState;

enum {
  ENTRY_BUFFER = 1600,      // an entry as built, before the cut to 500 bytes
  SUBJECT_SLOT = LIST_SUBJECT_MAX + 1 + 1,  // length byte, text, terminator
  ROOM_BYTES = LIST_ROOM_CELLS * 2,
  // Equals the 0xFFFF that noThread leaves in a record's number fields, so "no answered message"
  // looks the same in the parser and in the record.
  NO_NUMBER = 0xFFFF,
};

// The code counts on two bytes per full-width character in these literals: it compares at p + 2,
// copies 2 bytes per cell and skips "題名：" with + 6. The source must therefore be compiled with a
// Shift-JIS execution character set.
static const char ZEN_SPACE[] = "　";
static const char MAIL_SUBJECT[] = "メール";

// ---- character tests -------------------------------------------------------------

static inline bool isAlpha(int c) { return (unsigned)((c | 0x20) - 'a') < 26u; }
static inline bool isDigit(int c) { return (unsigned)(c - '0') < 10u; }
static inline bool isBlank(int c) { return c == ' ' || c == '\t'; }
static inline bool cIdentFirst(int c) { return isAlpha(c) || c == '_'; }
static inline bool cIdent(int c) { return isAlpha(c) || isDigit(c) || c == '_'; }
static inline bool asmIdent(int c) { return cIdent(c) || c == '@' || c == '?' || c == '$'; }
static inline bool isLead(int c) { return IsSjisLead((unsigned char)c); }
static inline int upperAscii(int c) { return (unsigned)(c - 'a') < 26u ? c - 0x20 : c; }

// The range test comes first because c indexes SjisCharClass; negative values and 255 are refused
// before the table is read. Half-width kana count as letters here, unlike in cIdentFirst.
int IsIdentFirstChar(int c) {
  if (c < 0 || c >= 255) return 0;
  return isAlpha(c) || c == '_' || c == '$' || (SjisCharClass[c] & (CC_KANA | CC_KANA_PUNCT));
}

int IsIdentChar(int c) { return IsIdentFirstChar(c) || (c >= 0 && c < 255 && isDigit(c)); }

// The loop runs to the end of word. A shorter s fails at its terminator, which differs from the
// next letter of word, so nothing behind the terminator is read.
static bool startsNoCase(const char *s, const char *word) {
  for (; *word; s++, word++)
    if (upperAscii((unsigned char)*s) != upperAscii((unsigned char)*word)) return false;
  return true;
}

static bool starts(const char *s, const char *word) {
  return std::strncmp(s, word, std::strlen(word)) == 0;
}

static const char *skipBlanks(const char *p) {
  while (isBlank(*p)) p++;
  return p;
}

const char *FindWordInLine(const char *text, int length, const char *word) {
  int n = (int)std::strlen(word);
  if (n == 0) return nullptr;
  // Bounded by length, not by a terminator. A lead byte takes its trail byte along, since a trail
  // byte can equal an ASCII character: the second byte of 表 is 0x5C, the backslash.
  for (int i = 0; i + n <= length; i++) {
    if (std::memcmp(text + i, word, (size_t)n) == 0) return text + i;
    if (isLead((unsigned char)text[i])) i++;  // never start on a trail byte
  }
  return nullptr;
}

// A word of the given test that no identifier character touches.
static const char *findWord(const char *line, const char *word, bool (*ident)(int)) {
  int n = (int)std::strlen(word);
  int len = (int)std::strlen(line);
  // A hit inside a longer name does not end the search. In "procedure proc" the first "proc" is
  // followed by "e", so p moves on one byte and the second one is found.
  for (const char *p = line; (p = FindWordInLine(p, len - (int)(p - line), word)); p++) {
    bool before = p > line && ident((unsigned char)p[-1]);
    if (!before && !ident((unsigned char)p[n])) return p;
  }
  return nullptr;
}

// ---- storage -----------------------------------------------------------------------

int ListAlloc() {
  ListFree();
  L.chunks[0] = (char *)std::malloc(LIST_CHUNK_SIZE);
  L.entries = (char **)std::calloc(LIST_POINTERS, sizeof(char *));
  L.threads = (ThreadRecord *)std::malloc(LIST_POINTERS * sizeof(ThreadRecord));
  L.subjects = (char *)std::calloc(LIST_SUBJECTS, SUBJECT_SLOT);
  if (!L.chunks[0] || !L.entries || !L.threads || !L.subjects) {
    TRACE0();
    ListFree();
    return 0;
  }
  std::memset(L.threads, 0xFF, LIST_POINTERS * sizeof(ThreadRecord));
  // ListFree and resetList pass the id of each slot to free, so this field needs a real null where
  // the other fields hold the 0xFF pattern for "none".
  for (int i = 0; i < LIST_POINTERS; i++) L.threads[i].id = nullptr;
  L.chunkCount = 1;
  L.chunkUsed = 0;
  L.count = 0;
  L.subjectCount = 0;
  L.currentSubject = 0;
  L.subjectAdded = 0;
  // -1 stands for a scan that was not cut short; ListScan sets both when it stops early.
  L.stopRow = L.stopLine = -1;
  return 1;
}

void ListFree() {
  for (int i = 0; i < LIST_CHUNKS; i++) {
    std::free(L.chunks[i]);
    L.chunks[i] = nullptr;
  }
  if (L.threads)
    for (int i = 0; i < LIST_POINTERS; i++) std::free(L.threads[i].id);
  std::free(L.threads);
  std::free(L.entries);
  std::free(L.subjects);
  L.threads = nullptr;
  L.entries = nullptr;
  L.subjects = nullptr;
  L.chunkCount = L.chunkUsed = L.count = 0;
  L.subjectCount = 0;
}

// The bytes of an entry as stored: control bytes and escaped bytes become
// blanks, cut to 500 bytes without splitting a double-byte character.
static int cleanEntry(const char *text, int n, char *out) {
  bool japanese = IsJapaneseMode();
  int k = 0;
  for (int i = 0; i < n && k < LIST_ENTRY_MAX;) {
    unsigned char b = (unsigned char)text[i];
    // In Japanese mode 0xFF and the byte after it form one escaped byte. Two bytes become two
    // blanks, so the result is never longer than the input.
    if (japanese && b == 0xFF && i + 1 < n) {
      out[k++] = ' ';
      if (k < LIST_ENTRY_MAX) out[k++] = ' ';
      i += 2;
    } else if (isLead(b) && i + 1 < n && (unsigned char)text[i + 1] >= 0x20) {
      // A pair that no longer fits ends the entry: at k = 499 it would need byte 501, so the entry
      // stays at 499 bytes.
      if (k + 2 > LIST_ENTRY_MAX) break;
      out[k++] = (char)b;
      out[k++] = text[i + 1];
      i += 2;
    } else {
      out[k++] = b < 0x20 ? ' ' : (char)b;
      i++;
    }
  }
  out[k] = 0;
  return k;
}

// 0 stored; 1 when the list is full (the scan stops early).
static int storeEntry(const char *text, int n, const ThreadRecord *rec) {
  if (L.count >= LIST_MAX_ENTRIES) return 1;
  // Testing the start position is enough because an entry takes at most 501 bytes with its
  // terminator. Entries are not split over two chunks, and earlier chunks stay where they are, so
  // stored pointers remain valid.
  if (L.chunkUsed > LIST_CHUNK_START_LIMIT) {
    if (L.chunkCount >= LIST_CHUNKS) return 1;
    char *c = (char *)std::malloc(LIST_CHUNK_SIZE);
    if (!c) {
      TRACE0();
      return 1;
    }
    L.chunks[L.chunkCount++] = c;
    L.chunkUsed = 0;
  }
  char *at = L.chunks[L.chunkCount - 1] + L.chunkUsed;
  int k = cleanEntry(text, n, at);
  // The terminator counts too, so the next entry starts right behind it.
  L.chunkUsed += k + 1;
  L.entries[L.count] = at;
  // Without a record the slot keeps what resetList put there: no message, no answer, no
  // identifier.
  if (rec) L.threads[L.count] = *rec;
  L.count++;
  // The entry that fills the list is stored and still reports 1, so the scan stops without trying
  // another line.
  return L.count >= LIST_MAX_ENTRIES ? 1 : 0;
}

// Appends to the last entry stored (it ends its chunk), within 500 bytes.
static void extendLastEntry(const char *more) {
  if (L.count == 0) return;
  // The joined text is built in a buffer of its own because cleanEntry then writes over the entry
  // that the text was taken from.
  char buf[ENTRY_BUFFER];
  char *e = L.entries[L.count - 1];
  int n = std::snprintf(buf, sizeof buf, "%s%s", e, more);
  // snprintf returns the length it would have needed, which may lie past the buffer.
  if (n >= (int)sizeof buf) n = (int)sizeof buf - 1;
  int k = cleanEntry(buf, n, e);
  // The used size is computed again from the start of the entry, not added to, since cleanEntry
  // rewrote the whole entry. This holds only while the last entry is also the last text in the
  // current chunk.
  L.chunkUsed = (int32_t)(e - L.chunks[L.chunkCount - 1]) + k + 1;
}

// ---- subjects -----------------------------------------------------------------------

static char *subjectAt(int i) { return L.subjects + (size_t)i * SUBJECT_SLOT; }

// Returns the index of an equal subject or adds a new one, and tells the two apart through
// L.subjectAdded, which the callers read to place a heading entry. Texts are compared after the
// cut, so two that differ only past byte 100 share an index. LIST_SUBJECTS comes back when there
// is no pool or no free slot; a subject already in a full pool is still found.
int SubjectIntern(const char *text, int length) {
  L.subjectAdded = 0;
  if (!L.subjects) return LIST_SUBJECTS;
  if (length < 0) length = (int)std::strlen(text);
  char cut[LIST_SUBJECT_MAX + 2];
  int n = length < LIST_SUBJECT_MAX ? length : LIST_SUBJECT_MAX;
  std::memcpy(cut, text, (size_t)n);
  cut[n] = 0;
  SjisTruncate(cut, n);
  // SjisTruncate may have shortened the text by a byte to keep a character whole, so the length is
  // taken again before it is compared and stored.
  n = (int)std::strlen(cut);
  for (int i = 0; i < L.subjectCount; i++) {
    const char *s = subjectAt(i);
    if ((unsigned char)s[0] == n && std::memcmp(s + 1, cut, (size_t)n) == 0) return i;
  }
  if (L.subjectCount >= LIST_SUBJECTS) return LIST_SUBJECTS;
  char *s = subjectAt(L.subjectCount);
  // The length fits one byte because the text was cut to LIST_SUBJECT_MAX. Comparing it first
  // spares most of the memcmp calls above.
  s[0] = (char)n;
  std::memcpy(s + 1, cut, (size_t)n + 1);
  L.subjectAdded = 1;
  return L.subjectCount++;
}

// The index of a refused subject is outside the range and gives an empty text.
static const char *subjectText(int i) {
  return i >= 0 && i < L.subjectCount ? subjectAt(i) + 1 : "";
}

// ---- shared entry forms -----------------------------------------------------------------

// The number in `width` columns, ":" and the line.
static int plainEntry(char *out, int32_t number, const char *line, int width = 5) {
  int n = std::snprintf(out, 16, "%*ld:", width, (long)number);
  int k = (int)std::strlen(line);
  // Copies the terminator as well. The number column widens for large numbers, which is why the
  // line goes to n and not to a fixed column: 42 gives "   42:" and n = 6.
  std::memcpy(out + n, line, (size_t)k + 1);
  return n + k;
}

// The name in 25 columns, then "%5ld:" and the line.
static int nameEntry(char *out, const char *name, int32_t number, const char *line) {
  char col[LIST_NAME_COLUMNS + 2];
  std::snprintf(col, sizeof col, "%-25.25s", name);
  // The 25-column cut may fall between the two bytes of a character. After the half is removed the
  // column is one short, and the loop below fills it up again so that the numbers stay aligned.
  SjisTruncate(col, LIST_NAME_COLUMNS);
  int n = (int)std::strlen(col);
  while (n < LIST_NAME_COLUMNS) col[n++] = ' ';
  col[n] = 0;
  std::memcpy(out, col, (size_t)n);
  return n + plainEntry(out + n, number, line);
}

// The room of 30 full-width spaces in which the tree is drawn later.
static const char *room() {
  static char r[ROOM_BYTES + 1];
  if (!r[0])
    for (int i = 0; i < LIST_ROOM_CELLS; i++) std::memcpy(r + 2 * i, ZEN_SPACE, 2);
  // Without thread ordering no tree will be drawn, so the entries are built without the gap.
  return ListThreadOrdering ? r : "";
}

// Double blanks and double full-width spaces become one, in place.
static void reduceBlanks(char *s) {
  char *w = s;
  for (const char *p = s; *p;) {
    // Drops a blank that another blank follows, so the last one of a run stays: three blanks lose
    // two.
    if (*p == ' ' && p[1] == ' ') {
      p++;
      continue;
    }
    if (starts(p, ZEN_SPACE) && starts(p + 2, ZEN_SPACE)) {
      p += 2;
      continue;
    }
    // Double-byte characters move as a pair; otherwise a trail byte would be tested as a character
    // of its own. The writer never passes the reader, but the two may overlap, hence memmove.
    int step = isLead((unsigned char)*p) && p[1] ? 2 : 1;
    std::memmove(w, p, (size_t)step);
    w += step;
    p += step;
  }
  *w = 0;
}

// The text of a message entry after its "%6lu:" and the room, which the
// blank reduction must leave alone.
static char *afterRoom(char *entry) {
  // Seven bytes of number and colon plus 60 bytes of room, so 67 with thread ordering and 7
  // without. An entry shorter than that gives its end, and there is nothing to reduce.
  size_t skip = 7 + (ListThreadOrdering ? ROOM_BYTES : 0);
  return std::strlen(entry) >= skip ? entry + skip : entry + std::strlen(entry);
}

// The starting record of each entry the parsers make: 0xFF bytes mean "none" in the number fields,
// and the caller sets just what it knows.
static ThreadRecord noThread() {
  ThreadRecord r;
  std::memset(&r, 0xFF, sizeof r);
  r.id = nullptr;
  return r;
}

// Numbers from THREAD_PLACED up become the one just below it, so a real message number cannot look
// like the mark placeOne sets on entries that are done.
static uint16_t clampNumber(unsigned long v) {
  return (uint16_t)(v >= THREAD_PLACED ? THREAD_PLACED - 1 : v);
}

// ---- kind 0: preprocessor ----------------------------------------------------------------

static int depth = 0;  // open #if levels of the scan

// `two` holds the first two letters of the line in upper case and picks the branch; the rest is
// compared without regard to case. "IFNDEF" passes as IF with suffix "NDEF", "ELSEIFDEF" as ELIF
// with suffix "DEF", while "IFX" fits no suffix that ends the word.
int AsmConditionalKind(const char *line, const char *two, int length) {
  // The empty suffix accepts a plain IF. The order is free, because a suffix counts only when the
  // word ends after it.
  static const char *const suffixes[] = {"DIFI", "IDNI", "NDEF", "DEF", "DIF", "IDN",
                                         "NB",   "1",    "2",    "B",   "E",   ""};
  auto wordEnds = [&](int at) { return at >= length || !asmIdent((unsigned char)line[at]); };
  auto ifForm = [&](int at) {
    for (const char *s : suffixes) {
      int n = (int)std::strlen(s);
      if (at + n <= length && startsNoCase(line + at, s) && wordEnds(at + n)) return true;
    }
    return false;
  };
  if (std::strcmp(two, "IF") == 0) return ifForm(2) ? ASM_COND_IF : ASM_COND_NONE;
  if (std::strcmp(two, "EL") == 0 && length >= 4 && startsNoCase(line, "ELSE")) {
    if (wordEnds(4)) return ASM_COND_ELSE;
    if (length >= 6 && startsNoCase(line + 4, "IF") && ifForm(6)) return ASM_COND_ELIF;
    return ASM_COND_NONE;
  }
  if (std::strcmp(two, "EN") == 0 && length >= 5 && startsNoCase(line, "ENDIF") && wordEnds(5))
    return ASM_COND_ENDIF;
  return ASM_COND_NONE;
}

// -1 means that a C line is no directive. ASM_COND_NONE means a different directive, such as
// "#define", which C lists keep and assembler lists drop. The caller makes sure there are at least
// two bytes, which the assembler branch reads.
static int preprocessorKind(const char *p, int n, int language) {
  if (language == LANG_ASM) {
    char two[3] = {(char)upperAscii((unsigned char)p[0]), (char)upperAscii((unsigned char)p[1]), 0};
    return AsmConditionalKind(p, two, n);
  }
  if (*p != '#') return -1;
  p = skipBlanks(p + 1);
  // Covers "ifdef" and "ifndef" as well, since only the beginning is compared.
  if (starts(p, "if")) return ASM_COND_IF;
  if (starts(p, "elif")) return ASM_COND_ELIF;
  if (starts(p, "else")) return ASM_COND_ELSE;
  if (starts(p, "endif")) return ASM_COND_ENDIF;
  return ASM_COND_NONE;
}

static int preprocessorEntry(char *out, int32_t number, const char *line, int language) {
  const char *p = skipBlanks(line);
  int n = (int)std::strlen(p);
  if (n < 2) return 0;
  int k = preprocessorKind(p, n, language);
  if (k < 0 || (language == LANG_ASM && k == ASM_COND_NONE)) return 0;
  // 36 columns: the number and the printable line.
  char col[40];
  std::memset(col, ' ', 36);
  // Writes over the start of the 36 blanks and leaves a terminator at w, which the line text or
  // the final fill replaces. col is copied by length and needs no terminator.
  int w = std::snprintf(col, sizeof col, "%5ld:", (long)number);
  for (const char *q = line; *q && w < 36; q++) {
    unsigned char b = (unsigned char)*q;
    if (IsJapaneseMode() && b == 0xFF && q[1]) {
      col[w++] = ' ';
      if (w < 36) col[w++] = ' ';
      q++;
    } else if (isLead(b) && q[1]) {
      // A double-byte character that would cross column 36 is left out, and the fill below puts a
      // blank in its place.
      if (w + 2 > 36) break;
      col[w++] = (char)b;
      col[w++] = *++q;
    } else {
      // Other control bytes are shown as a visible character: 0x01 becomes "A" (0x41).
      col[w++] = b == '\t' ? ' ' : b < 0x20 ? (char)(b + 0x40) : (char)b;
    }
  }
  for (int i = w; i < 36; i++) col[i] = ' ';
  bool counted = k == ASM_COND_IF || k == ASM_COND_ENDIF;
  // An #if raises the depth before its line is drawn and an #endif lowers it after, so both show
  // the same number. Two nested pairs give 1, 2, 2, 1, and the inner marks stand one column
  // further right.
  if (k == ASM_COND_IF) depth++;
  if (counted)
    for (int c = w + 3; c < 36; c++)
      if (c % 2 == 0) col[c] = '-';
  std::memcpy(out, col, 36);
  int o = 36;
  if (counted) o += std::snprintf(out + o, 8, "%3u ", (unsigned)depth);
  else o += std::snprintf(out + o, 8, "    ");
  bool stray = (k == ASM_COND_ELIF || k == ASM_COND_ELSE || k == ASM_COND_ENDIF) && depth == 0;
  if (stray) {
    o += std::snprintf(out + o, 4, "??");
  } else {
    // A directive outside of any #if is drawn at level 1. Past 25 levels the drawing stops moving
    // right, while the number printed before it goes on counting.
    int level = depth < 1 ? 1 : depth;
    if (level > 25) level = 25;
    for (int i = 1; i < level; i++) o += std::snprintf(out + o, 4, "│");
    const char *mark = k == ASM_COND_IF ? "┐" : k == ASM_COND_ENDIF ? "┘"
                       : k == ASM_COND_NONE ? "│" : "┤";
    o += std::snprintf(out + o, 4, "%s", mark);
  }
  if (k == ASM_COND_ENDIF && depth > 0) depth--;
  return o;
}

// ---- kind 1: function heads ------------------------------------------------------------------

int IsProcLine(const char *line) {
  char copy[LIST_ENTRY_MAX + 1];
  std::snprintf(copy, sizeof copy, "%s", line);
  // What follows ";" is an assembler comment, so a "proc" in it does not count.
  if (char *semi = SjisStrChr(copy, ';')) *semi = 0;
  auto ident = [](int c) { return asmIdent(c); };
  return findWord(copy, "proc", ident) || findWord(copy, "PROC", ident) ||
         findWord(copy, "cProc", ident);
}

// Removes "/* ... */" (an unclosed one cuts the line) and cuts at "//".
static void dropComments(char *s) {
  for (char *p = s; *p;) {
    if (p[0] == '/' && p[1] == '/') {
      *p = 0;
      break;
    }
    if (p[0] == '/' && p[1] == '*') {
      char *end = std::strstr(p + 2, "*/");
      if (!end) {
        *p = 0;
        break;
      }
      std::memmove(p, end + 2, std::strlen(end + 2) + 1);
      // Stays at the same position because the text moved up may begin with another comment.
      continue;
    }
    p++;
  }
}

// Removes "__declspec" with its parenthesised argument; 1 when found.
static int dropDeclspec(char *s) {
  char *p = std::strstr(s, "__declspec");
  if (!p) return 0;
  // 10 is the length of "__declspec".
  char *q = p + 10;
  while (isBlank(*q)) q++;
  if (*q == '(') {
    // Counts nested parentheses, so "__declspec(align(8)) int f(int a)" loses everything up to the
    // second ")". Without a closing parenthesis the rest of the line goes too.
    int level = 0;
    for (; *q; q++) {
      if (*q == '(') level++;
      else if (*q == ')' && --level == 0) {
        q++;
        break;
      }
    }
  }
  std::memmove(p, q, std::strlen(q) + 1);
  return 1;
}

static bool isOperatorChar(int c) { return c && std::strchr("!%&()*+-/:<=>[]^|~", c) != nullptr; }

// Decides whether a line, already freed of comments, class prefix and __declspec, is a function
// head. It finds the first "(", reads the name inside it or back from it, and then refuses lines
// that look like calls, statements or labels. `name` is written only on success.
static int cFunctionOnce(char *name, char *s) {
  const char *p = skipBlanks(s);
  if (*p == '~') p++;  // a destructor whose class the "::" took away
  if (!cIdentFirst((unsigned char)*p)) return 0;
  char *open = std::strchr(s, '(');
  // A semicolon marks a prototype or a statement, and a quote after the "(" marks a call with a
  // string argument.
  if (!open || std::strchr(s, ';') || std::strchr(open, '"')) return 0;
  const char *b = nullptr, *e = nullptr;
  // "(*name)(...)" and "type (name)(...)": the inner parenthesis names it.
  const char *in = skipBlanks(open + 1);
  if (*in == '*') in = skipBlanks(in + 1);
  if (cIdentFirst((unsigned char)*in)) {
    const char *end = in;
    while (cIdent((unsigned char)*end)) end++;
    const char *close = skipBlanks(end);
    // The inner name counts only when a second "(" follows. "int (run)(int a)" is named "run", but
    // in "run(a)" nothing follows the ")", so the name is taken from before the parenthesis.
    if (*close == ')' && *skipBlanks(close + 1) == '(') {
      b = in;
      e = end;
      open = (char *)skipBlanks(close + 1);
    }
  }
  const char *after = skipBlanks(open + 1);
  // The parameter list must be closed at once or begin with a type name, which rules out calls
  // such as "f(3)" or "f(&x)".
  if (!(*after == ')' || cIdentFirst((unsigned char)*after) || (CFuncNoArg && !*after))) return 0;
  if (!b) {
    // Back from the "(" over blanks and up to two operator characters,
    // which only "operator" may carry.
    const char *q = open;
    while (q > s && isBlank(q[-1])) q--;
    const char *opEnd = q;
    int ops = 0;
    while (q > s && ops < 2 && isOperatorChar((unsigned char)q[-1])) q--, ops++;
    if (ops)
      while (q > s && isBlank(q[-1])) q--;
    b = q;
    while (b > s && cIdent((unsigned char)b[-1])) b--;
    if (b == q) return 0;
    // "operator+(" steps back over "+" and finds the 8 letters of "operator", so the name is
    // "operator+". In "a*(b)" the word before the sign is "a", and the line is refused.
    if (ops && !(q - b == 8 && std::strncmp(b, "operator", 8) == 0)) return 0;
    e = ops ? opEnd : q;
    if (b > s && b[-1] == '~') b--;
  }
  const char *before = b;
  while (before > s && isBlank(before[-1])) before--;
  // These characters before the name belong to an expression: in "x = f(a)" the "=" refuses the
  // line.
  if (before > s && std::strchr("%=!#$'.?@`", before[-1])) return 0;
  int n = (int)(e - b);
  static const char *const reserved[] = {"for", "while", "if", "switch", "return", "case"};
  for (const char *r : reserved)
    if ((int)std::strlen(r) == n && std::strncmp(b, r, (size_t)n) == 0) return 0;
  // "public:" and other labels.
  const char *w = skipBlanks(s);
  while (cIdent((unsigned char)*w)) w++;
  w = skipBlanks(w);
  if (w[0] == ':' && w[1] != ':') return 0;
  if (n > LIST_NAME_SIZE - 1) n = LIST_NAME_SIZE - 1;
  // The name comes back filled with blanks to the full field, not ended behind its last letter.
  std::memset(name, ' ', LIST_NAME_SIZE - 1);
  std::memcpy(name, b, (size_t)n);
  name[LIST_NAME_SIZE - 1] = 0;
  return 1;
}

// Prepares a copy of the line for cFunctionOnce. The order matters: comments go first, so that
// their text cannot trip the tests that follow.
int CFunctionName(char *name, const char *line) {
  int blanks = 0;
  while (line[blanks] == ' ') blanks++;
  // Four or more leading blanks are taken for the inside of a body, and a leading "*" for the
  // middle of a block comment.
  if (blanks >= 4 || line[0] == '*') return 0;
  char s[LIST_ENTRY_MAX + 1];
  std::snprintf(s, sizeof s, "%s", line);
  dropComments(s);
  // Outside comments a function head is expected to be plain ASCII.
  for (const char *p = s; *p; p++)
    if ((unsigned char)*p >= 0x80) return 0;
  const char *w = skipBlanks(s);
  if ((starts(w, "asm") && !cIdent((unsigned char)w[3])) ||
      (starts(w, "_asm") && !cIdent((unsigned char)w[4])))
    return 0;
  // Cuts through the first "::", so "void Foo::Bar(int a)" becomes "Bar(int a)" and is listed as
  // "Bar". A destructor is left with its "~" in front, which cFunctionOnce allows for.
  if (char *colons = std::strstr(s, "::")) std::memmove(s, colons + 2, std::strlen(colons + 2) + 1);
  while (dropDeclspec(s)) {
  }
  return cFunctionOnce(name, s);
}

// The name of a macro "sub", "proc" or "function" line, or 0.
static int macroSubName(char *name, const char *line) {
  const char *p = skipBlanks(line);
  static const char *const words[] = {"sub", "proc", "function"};
  for (const char *w : words) {
    int n = (int)std::strlen(w);
    if (!startsNoCase(p, w)) continue;
    unsigned char after = (unsigned char)p[n];
    // The word must end here, otherwise "subject = 1" would count as a "sub" line.
    if (IsIdentChar(after) || isLead(after)) continue;
    const char *q = skipBlanks(p + n);
    int k = 0;
    // Stops two short of the size so that a double-byte character and the terminator still fit:
    // from k = LIST_NAME_SIZE - 3 a pair ends at the last byte but one.
    while (*q && k < LIST_NAME_SIZE - 2) {
      if (isLead((unsigned char)*q) && q[1]) {
        name[k++] = *q++;
        name[k++] = *q++;
      } else if (IsIdentChar((unsigned char)*q)) {
        name[k++] = *q++;
      } else {
        break;
      }
    }
    name[k] = 0;
    return 1;
  }
  return 0;
}

// ---- the forum and mail parsers ---------------------------------------------------------------

// What the current line makes: entries go through these so that the tests
// of the section search (index -1) never store anything.
static bool testOnly(int32_t index) { return index < 0 || !L.entries; }

// The parsers do not look at the result. ListScan recognises a full list itself, from the count
// and the chunk use, after a parser has taken a line.
static int emit(const char *text, const ThreadRecord *rec) {
  return storeEntry(text, (int)std::strlen(text), rec);
}

// The extra entry "      :- %s -" before the first message of a subject.
static void subjectEntry(int subject) {
  char buf[ENTRY_BUFFER];
  std::snprintf(buf, sizeof buf, "      :- %s -", subjectText(subject));
  ThreadRecord r = noThread();
  // Having no message number, this entry is sorted to the front of its subject by sortGroup and is
  // not indented by placeOne.
  r.subjectStart = 1;
  r.subject = (uint8_t)subject;
  emit(buf, &r);
}

static unsigned long readNumber(const char **p) {
  // Takes the value from at most 9 digits, so that it cannot overflow 32 bits, but moves past all
  // of them. Callers rely on that when they measure the number's width or test the character
  // behind it.
  unsigned long v = 0;
  int k = 0;
  while (isDigit((unsigned char)**p) && k < 9) v = v * 10 + (unsigned long)(*(*p)++ - '0'), k++;
  while (isDigit((unsigned char)**p)) (*p)++;
  return v;
}

// -- NIFTY --
static struct {
  int32_t afterHeader;     // the line after a header: the entry index that may be answered, else -1
  char sender[LIST_ENTRY_MAX + 1];  // a possible sender line
  // a "TO:" mail being collected
  int toActive;
  int32_t toNumber;
  char recipients[100];
  // a "題名：" mail waiting for its "From: " line
  int gateLeft;
  char gateEntry[ENTRY_BUFFER];
} nifty;

// Accepts a number with its "/" in column 3 to 5, a reply field of up to five blanks or digits, a
// blank, and then a letter. In "  123/  120 GCA01234  NAME" the "/" is at 5, the field takes 6 to
// 10, the blank is at 11 and the letter at 12.
static bool niftyHeader(const char *s, int n, unsigned long *number) {
  // Also keeps the fixed-column reads below inside the line: the furthest one is s[20].
  if (n <= 20) return false;
  int i = 0;
  while (i < 5 && s[i] == ' ') i++;
  const char *p = s + i;
  if (!isDigit((unsigned char)*p)) return false;
  const char *q = p;
  unsigned long v = readNumber(&q);
  int slash = (int)(q - s);
  if (*q != '/' || slash < 3 || slash > 5) return false;
  int j = slash + 1, k = 0;
  while (k < 5 && (s[j] == ' ' || isDigit((unsigned char)s[j]))) j++, k++;
  int blank = s[j - 1] == ' ' && k > 0 ? j - 1 : (s[j] == ' ' ? j : -1);
  if (blank < 7) return false;
  j = blank + 1;
  k = 0;
  while (k < 8 && s[j] == ' ') j++, k++;
  if (!isAlpha((unsigned char)s[j])) return false;
  *number = v;
  return true;
}

// A title line begins with "- " and ends with a digit, a blank and "-". The lower limit of 36 also
// keeps the n - 10 that NiftyLine passes on positive.
static bool niftySubject(const char *s, int n) {
  return n >= 36 && n <= 80 && starts(s, "- ") && s[n - 2] == ' ' && s[n - 1] == '-' &&
         isDigit((unsigned char)s[n - 3]);
}

static void niftyFinishTo(const char *sub, int32_t index) {
  char buf[ENTRY_BUFFER];
  std::snprintf(buf, sizeof buf, "%6lu:%sSEND %s●%s", (unsigned long)nifty.toNumber, room(),
                sub, nifty.recipients);
  reduceBlanks(afterRoom(buf));
  ThreadRecord r = noThread();
  // 0 and not "none", because placeOne passes just entries with a message number to indentEntry,
  // which closes the gap of the room.
  r.message = 0;
  r.subject = (uint8_t)SubjectIntern(MAIL_SUBJECT, -1);
  if (!testOnly(index)) emit(buf, &r);
}

static void niftyEmitGate(const char *sender) {
  char buf[ENTRY_BUFFER];
  std::snprintf(buf, sizeof buf, "%s%s", nifty.gateEntry, sender);
  reduceBlanks(afterRoom(buf));
  ThreadRecord r = noThread();
  r.message = 0;
  r.subject = (uint8_t)SubjectIntern(MAIL_SUBJECT, -1);
  emit(buf, &r);
  // Ends the wait, so the mail is stored once, whether its "From: " line came, the lines ran out
  // or the text ended.
  nifty.gateLeft = 0;
}

// The sender of a "題名：" mail: the line before, its first two fields passed over.
static const char *senderField(const char *line) {
  const char *p = skipBlanks(line);
  for (int f = 0; f < 2; f++) {
    while (*p && !isBlank(*p)) p++;
    p = skipBlanks(p);
  }
  return p;
}

// Finishes what earlier lines began before it tests the line for something new: first a waiting
// gate mail, then a "TO:" mail, then the line after a header. Returns 1 when the line was used.
// With a negative index it answers only whether a section starts here and changes no state.
int NiftyLine(const char *s, int n, int32_t index) {
  if (!s) {
    std::memset(&nifty, 0, sizeof nifty);
    nifty.afterHeader = -1;
    // The pool has just been emptied, so the empty subject gets index 0. "No title yet" and a
    // return by "＞GO" are both written as currentSubject = 0 below.
    L.currentSubject = SubjectIntern("", 0);
    return 0;
  }
  unsigned long number;
  if (testOnly(index)) return niftySubject(s, n) || niftyHeader(s, n, &number);
  if (nifty.gateLeft > 0) {  // a gate mail looks for its "From: " line
    if (starts(s, "From: ")) {
      niftyEmitGate(s + 6);
      return 1;
    }
    // Four lines are looked at for the sender. After the fourth the mail is stored with a fixed
    // sender, and the line itself goes on to the tests below.
    if (--nifty.gateLeft == 0) niftyEmitGate("INET GATE");
  }
  if (nifty.toActive) {
    if (starts(s, "TO:")) {
      const char *t = s + 3;
      if (starts(t, "INET:")) t += 5;
      size_t have = std::strlen(nifty.recipients);
      std::snprintf(nifty.recipients + have, sizeof nifty.recipients - have, ", %s", t);
      return 1;
    }
    if (starts(s, "CC:") || starts(s, "SDATE:") || starts(s, "FROM:")) return 1;
    // Any line but TO:, CC:, SDATE: or FROM: ends the collecting. "SUB:" completes the entry;
    // other lines drop the mail without one and are then tested afresh.
    nifty.toActive = 0;
    if (starts(s, "SUB:")) {
      niftyFinishTo(s + 4, index);
      return 1;
    }
  }
  if (nifty.afterHeader >= 0) {  // the line right after a header
    int32_t e = nifty.afterHeader;
    // Cleared at once, because only the line directly behind the header can name the answered
    // message.
    nifty.afterHeader = -1;
    if (starts(s, "＞GO")) L.currentSubject = 0;
    const char *c = s[0] == '(' ? std::strstr(s, "へのコメント") : nullptr;
    if (c) {
      // Walks back over the digits that stand right before the phrase. They count when a blank
      // precedes them and the header's entry was really stored, which e < L.count tells.
      const char *d = c;
      while (d > s && isDigit((unsigned char)d[-1])) d--;
      if (d < c && d > s && d[-1] == ' ' && e < L.count) {
        const char *q = d;
        L.threads[e].answers = clampNumber(readNumber(&q));
      }
    }
    return 0;
  }
  if (niftySubject(s, n)) {
    // The last ten bytes, with the closing digit and " -", stay out of the key, so title lines
    // that differ only there share one subject.
    int subject = SubjectIntern(s, n - 10);
    if (subject != LIST_SUBJECTS) L.currentSubject = subject;  // a full pool keeps the old one
    ThreadRecord r = noThread();
    r.subject = (uint8_t)subject;
    char buf[ENTRY_BUFFER];
    // Built without the room, so byte 7 is the "-" of the title. ListOrderThreads recognises
    // repeated title lines by it.
    std::snprintf(buf, sizeof buf, "%6lu:%s", (unsigned long)index, s);
    emit(buf, &r);
    return 1;
  }
  if (starts(s, "＞GO")) {
    L.currentSubject = 0;
    return 0;
  }
  if (niftyHeader(s, n, &number)) {
    ThreadRecord r = noThread();
    r.message = clampNumber(number);
    r.subject = (uint8_t)L.currentSubject;
    char buf[ENTRY_BUFFER];
    std::snprintf(buf, sizeof buf, "%6lu:%s%s", (unsigned long)index, room(), s);
    // The index the entry is about to get, noted before emit raises the count.
    nifty.afterHeader = L.count;
    emit(buf, &r);
    return 1;
  }
  if (starts(s, "TO:")) {
    const char *t = s + 3;
    if (starts(t, "INET:")) t += 5;
    nifty.toActive = 1;
    nifty.toNumber = index;
    std::snprintf(nifty.recipients, sizeof nifty.recipients, "%s", t);
    return 1;
  }
  const char *t = s;
  for (int k = 0; k < 5 && *t == ' '; k++) t++;
  if (starts(t, "題名：")) {
    const char *from = senderField(nifty.sender);
    // The entry carries the number of the line before, where the sender stands. t + 6 skips the
    // three double-byte characters of the mark.
    std::snprintf(nifty.gateEntry, sizeof nifty.gateEntry, "%6lu:%sMAIL %s●",
                  (unsigned long)(index - 1), room(), t + 6);
    if (starts(from, "INET GATE")) {
      nifty.gateLeft = 4;
    } else {
      niftyEmitGate(from);
    }
    return 1;
  }
  // Reached by lines that no test above took; the latest one is kept in case a "題名：" line follows.
  if (n < 80) std::snprintf(nifty.sender, sizeof nifty.sender, "%s", s);
  return 0;
}

// -- PCVAN --
static struct {
  int state;              // 0 none; board: 1 title next, 2 third line next; mail: 3..5; article: 6
  int32_t number;         // the "#" line's entry number
  unsigned long message;
  int subject;
  int lines;              // lines since the state's start
  char sender[LIST_ENTRY_MAX + 1];
  char group[LIST_SUBJECT_MAX + 1];
} pc;

// Accepts "#", at most five digits, "/" and a digit, as in "#123/456". PcvanLine takes a "#" line
// with more than five digits for a mail, so the two do not collide.
static bool pcBoard(const char *s, int n, unsigned long *number) {
  if (n <= 10 || s[0] != '#' || !isDigit((unsigned char)s[1])) return false;
  const char *p = s + 1;
  const char *q = p;
  *number = readNumber(&q);
  return q - p <= 5 && *q == '/' && isDigit((unsigned char)q[1]);
}

static void pcBoardSubject(const char *s) {
  char head[LIST_ENTRY_MAX + 1];
  std::snprintf(head, sizeof head, "%.100s", s);
  // The reply marker and the blanks before it are cut off, and later the numbers in front.
  // "#123/456 TITLE" and a reply to it with another number thus share the subject "TITLE".
  if (char *c = std::strstr(head, "*** ｺﾒﾝﾄ ***")) {
    while (c > head && c[-1] == ' ') c--;
    *c = 0;
  }
  const char *p = std::strchr(head, '/');
  p = p ? p + 1 : head;
  for (int k = 0; k < 5 && isDigit((unsigned char)*p); k++) p++;
  while (*p == ' ' || starts(p, ZEN_SPACE)) p += *p == ' ' ? 1 : 2;
  pc.subject = SubjectIntern(p, -1);
}

// The answered number of a board message's third line, or NO_NUMBER.
static unsigned long pcAnswered(const char *s) {
  // Looks for "RE" or "AP" in any case, then allows optional blanks and ">", ":", "#" in this
  // order before the number. "RE: #45" gives 45. A pair without a number behind it, as in
  // "REPORT", does not end the search.
  for (const char *p = s; p[0] && p[1]; p++) {
    int a = upperAscii((unsigned char)p[0]), b = upperAscii((unsigned char)p[1]);
    if (!((a == 'R' && b == 'E') || (a == 'A' && b == 'P'))) continue;
    const char *q = p + 2;
    if (*q == ' ') q++;
    if (*q == '>') q++;
    if (*q == ' ') q++;
    if (*q == ':') q++;
    if (*q == ' ') q++;
    if (*q == '#') q++;
    if (isDigit((unsigned char)*q)) return readNumber(&q);
  }
  return NO_NUMBER;
}

static void pcEmitMessage(const char *text, int32_t number, unsigned long message,
                          unsigned long answered, int subject) {
  // Still speaks of the SubjectIntern call made for this message, two lines earlier for a board
  // message. No other subject may be interned in between, or the heading entry would be lost or
  // misplaced.
  if (L.subjectAdded) subjectEntry(subject);
  ThreadRecord r = noThread();
  r.message = clampNumber(message);
  // "None" passes unchanged, since clampNumber would turn it into a real number.
  r.answers = (uint16_t)(answered == NO_NUMBER ? 0xFFFF : clampNumber(answered));
  r.subject = (uint8_t)subject;
  char buf[ENTRY_BUFFER];
  std::snprintf(buf, sizeof buf, "%6lu:%s#%u:%s", (unsigned long)number, room(),
                (unsigned)message, text);
  emit(buf, &r);
}

// A state machine: pc.state says which line must come next. A case that gives up sets the state to
// 0 and breaks, so the same line can still start a new sequence below; a case that goes on waiting
// returns.
int PcvanLine(const char *s, int n, int32_t index) {
  if (!s) {
    std::memset(&pc, 0, sizeof pc);
    return 0;
  }
  unsigned long number;
  if (testOnly(index)) {
    const char *q = s + 1;
    while (isDigit((unsigned char)*q)) q++;
    return pcBoard(s, n, &number) || (s[0] == '#' && q - s - 1 > 5) ||
           (n > 20 && starts(s, "Article ") && isDigit((unsigned char)s[8]));
  }
  // Each new state that counts sets this to 0, so the first line after it is number 1.
  pc.lines++;
  switch (pc.state) {
    case 1:  // "★タイトル" must follow
      pc.state = starts(s, "★タイトル") && n > 10 ? 2 : 0;
      if (pc.state) return 1;
      break;
    case 2: {  // the third line completes the board message
      pc.state = 0;
      // A third line that begins with "-" holds no message, and is listed as it stands, without a
      // message number or room.
      if (s[0] == '-') {
        char buf[ENTRY_BUFFER];
        std::snprintf(buf, sizeof buf, "%6lu:%s", (unsigned long)pc.number, s);
        ThreadRecord r = noThread();
        r.subject = (uint8_t)pc.subject;
        emit(buf, &r);
      } else {
        pcEmitMessage(s, pc.number, pc.message, pcAnswered(s), pc.subject);
      }
      return 1;
    }
    case 3:  // mail: "発信者：" two lines after the "#" line
      // The first line after the "#" line is passed over unseen.
      if (pc.lines == 1) return 1;
      if (n < 80 && starts(s, "発信者：")) {
        const char *p = s + 8;
        if (*p == ' ') p++;
        // pc.sender is both a source and the target, so the two parts are joined in a buffer of
        // their own and cut to fit before they are copied back.
        char both[2 * LIST_ENTRY_MAX + 4];
        std::snprintf(both, sizeof both, "%s %s", p, pc.sender);
        SjisTruncate(both, LIST_ENTRY_MAX);
        std::memcpy(pc.sender, both, std::strlen(both) + 1);
        pc.number = index;
        pc.state = 4;
        return 1;
      }
      pc.state = 0;
      break;
    case 4:
      if (n < 80 && starts(s, "受信者：")) {
        pc.state = 5;
        pc.lines = 0;
        return 1;
      }
      pc.state = 0;
      break;
    case 5:
      if (n < 80 && starts(s, "文書名：")) {
        pc.state = 0;
        int subject = SubjectIntern("MAIL", -1);
        if (L.subjectAdded) subjectEntry(subject);
        char buf[ENTRY_BUFFER];
        std::snprintf(buf, sizeof buf, "%6lu:%s%s●%s", (unsigned long)pc.number, room(), s + 8,
                      pc.sender);
        reduceBlanks(afterRoom(buf));
        ThreadRecord r = noThread();
        r.message = 0;
        r.subject = (uint8_t)subject;
        emit(buf, &r);
        return 1;
      }
      // The title line may be up to 100 lines away. The 101st line ends the wait and is itself
      // tested as a new start.
      if (pc.lines > 100) pc.state = 0;
      if (pc.state) return 0;
      break;
    case 6:  // an article waits for its "Subject:" line
      if (starts(s, "Subject:") && n > 8) {
        pc.state = 0;
        int subject = SubjectIntern(pc.group, -1);
        // The entry carries the number of the line three above this one. s + 9 skips "Subject:"
        // and the character after it.
        pcEmitMessage(n > 9 ? s + 9 : "", index - 3, pc.message, NO_NUMBER, subject);
        return 1;
      }
      if (pc.lines > 14) pc.state = 0;
      if (pc.state) return 0;
      break;
  }
  // A new sequence starts?
  if (pcBoard(s, n, &number)) {
    pcBoardSubject(s);
    pc.state = 1;
    pc.number = index;
    pc.message = number;
    pc.lines = 0;
    return 1;
  }
  if (s[0] == '#') {
    const char *q = s + 1;
    while (isDigit((unsigned char)*q)) q++;
    // Six digits or more mark a mail; the rest of the line is kept as the first part of the
    // sender.
    if (q - s - 1 > 5) {
      std::snprintf(pc.sender, sizeof pc.sender, "%s", skipBlanks(q));
      pc.state = 3;
      pc.lines = 0;
      return 1;
    }
  }
  // From "Article 12 (3 of 40) in group:" the message number is 3, the one in the parenthesis, and
  // the subject is "group" with its colon removed.
  if (n > 20 && starts(s, "Article ") && isDigit((unsigned char)s[8])) {
    const char *q = s + 8;
    readNumber(&q);
    q = skipBlanks(q);
    const char *in = std::strstr(q, " in ");
    if (*q == '(' && isDigit((unsigned char)q[1]) && in) {
      q++;
      pc.message = readNumber(&q);
      std::snprintf(pc.group, sizeof pc.group, "%s", in + 4);
      int k = (int)std::strlen(pc.group);
      if (k > 0 && pc.group[k - 1] == ':') pc.group[k - 1] = 0;
      pc.state = 6;
      pc.lines = 0;
      return 1;
    }
  }
  return 0;
}

// -- Internet mail --
static struct {
  int inBlock;            // lines left in the header block (0: none)
  int hadSubject;
  int32_t entry;          // the entry of this block's Subject line, -1 none
  int32_t messages;       // the running message counter
  int replyNext;          // "In-Reply-To:" held no identifier: look at the next line
  char sender[LIST_ENTRY_MAX + 1];
  char date[LIST_ENTRY_MAX + 1];
  char *id;               // this mail's identifier until its entry exists
  uint16_t answers;
} mail;

static const char *mailHeader(const char *s, const char *name) {
  // Case is ignored except in the first letter: "SUBJECT:" is accepted, "subject:" is not. The
  // result points behind the colon.
  if (s[0] != name[0] || !startsNoCase(s, name)) return nullptr;
  return s + std::strlen(name);
}

static bool isMailHeader(const char *s) {
  static const char *const names[] = {"Subject:", "From:", "Date:", "Message-Id:",
                                      "In-Reply-To:", "References:"};
  for (const char *n : names)
    if (mailHeader(s, n)) return true;
  return false;
}

// "<id@host>": the identifier before "@" (after `from`), in out; 0 without "@".
static int mailId(const char *from, char *out, int size) {
  const char *at = std::strchr(from, '@');
  if (!at) return 0;
  // Only the part before "@" is kept, for stored and looked-up identifiers alike, so both sides
  // compare in the same form.
  int n = (int)(at - from);
  if (n >= size) n = size - 1;
  std::memcpy(out, from, (size_t)n);
  out[n] = 0;
  return 1;
}

// The reply's identifier (after the last "<") among the mails so far.
static int mailLookUpReply(const char *s) {
  const char *lt = SjisStrRChr(s, '<');
  if (!lt) return 0;
  char id[LIST_ENTRY_MAX + 1];
  if (!mailId(lt + 1, id, sizeof id)) return 0;
  // The first match stays, so a later "References:" line does not replace what "In-Reply-To:"
  // found. As mails are searched among the entries stored so far, a reply that stands before its
  // original finds nothing.
  if (mail.answers == 0xFFFF)
    for (int i = 0; i < L.count; i++)
      if (L.threads[i].id && std::strcmp(L.threads[i].id, id) == 0) {
        mail.answers = L.threads[i].message;
        break;
      }
  // Reports that the text held an identifier, not that a mail matched it. On 0 MailLine tries the
  // following line.
  return 1;
}

// Completes a mail once its header block is over, since the headers may come in any order: sender,
// date, answered mail and identifier are gathered in `mail` until here. It also readies `mail` for
// the next block.
static void mailEndBlock(int textEnded) {
  // extendLastEntry can lengthen just the newest entry, so this one must still be the last.
  if (mail.hadSubject && !textEnded && mail.entry >= 0 && mail.entry == L.count - 1) {
    char more[2 * LIST_ENTRY_MAX + 8];
    std::snprintf(more, sizeof more, "●%s%s", mail.sender, mail.date);
    extendLastEntry(more);
    // Shortens the text in place; the chunk's used size is not lowered, and the freed bytes simply
    // stay unused.
    reduceBlanks(afterRoom(L.entries[L.count - 1]));
  }
  if (mail.entry >= 0 && mail.entry < L.count) {
    L.threads[mail.entry].answers = mail.answers;
    if (mail.id) {
      // The record takes over the identifier's memory. Clearing mail.id keeps the free below from
      // releasing it.
      std::free(L.threads[mail.entry].id);
      L.threads[mail.entry].id = mail.id;
      mail.id = nullptr;
    }
  }
  std::free(mail.id);
  mail.id = nullptr;
  mail.inBlock = mail.hadSubject = mail.replyNext = 0;
  mail.entry = -1;
  mail.answers = 0xFFFF;
  mail.sender[0] = mail.date[0] = 0;
}

int MailLine(const char *s, int n, int32_t index, int continuation) {
  if (!s) {
    std::free(mail.id);
    std::memset(&mail, 0, sizeof mail);
    mail.entry = -1;
    mail.answers = 0xFFFF;
    return 0;
  }
  bool test = testOnly(index);
  if (test) return !continuation && mailHeader(s, "Subject:") ? 1 : 0;
  if (mail.inBlock) {
    // An empty line ends the block, and so does the 31st line after its first header. That last
    // line is then tested like any other and may open a new block.
    if (n == 0 || --mail.inBlock == 0) {
      mailEndBlock(0);
      if (n == 0) return 0;
    }
  }
  if (n == 0) {
    mail.sender[0] = mail.date[0] = 0;
    return 0;
  }
  if (mail.replyNext) {
    mail.replyNext = 0;
    // A folded header continues on a line that begins with a blank; other lines are tested as
    // headers of their own.
    if (isBlank(s[0]) && mailLookUpReply(s)) return 1;
  }
  // `continuation` marks the rest of a line that had no line end before it, so its beginning is no
  // real line start.
  if (continuation || !isMailHeader(s)) return 0;
  if (!mail.inBlock) mail.inBlock = 31;  // this line and at most 30 after it
  const char *v;
  if ((v = mailHeader(s, "Subject:"))) {
    mail.hadSubject = 1;
    int subject = SubjectIntern("MAIL", -1);
    if (L.subjectAdded) subjectEntry(subject);
    ThreadRecord r = noThread();
    // Mails have no number of their own; the running count gives each one that replies can point
    // to.
    r.message = clampNumber((unsigned long)++mail.messages);
    r.subject = (uint8_t)subject;
    char buf[ENTRY_BUFFER];
    std::snprintf(buf, sizeof buf, "%6lu:%s%s", (unsigned long)index, room(), v);
    emit(buf, &r);
    mail.entry = L.count - 1;
  } else if ((v = mailHeader(s, "From:"))) {
    char from[LIST_ENTRY_MAX + 1];
    std::snprintf(from, sizeof from, "%.100s", skipBlanks(v));
    // Keeps the name in front of the address. A blank is then made sure of at its end, because the
    // date is appended right behind it.
    if (char *lt = std::strchr(from, '<')) *lt = 0;
    int k = (int)std::strlen(from);
    if (k == 0 || from[k - 1] != ' ') std::snprintf(from + k, sizeof from - (size_t)k, " ");
    std::snprintf(mail.sender, sizeof mail.sender, "%s", from);
  } else if ((v = mailHeader(s, "Date:"))) {
    std::snprintf(mail.date, sizeof mail.date, "%s", skipBlanks(v));
  } else if ((v = mailHeader(s, "Message-Id:"))) {
    const char *p = skipBlanks(v);
    if (*p == '<') p++;
    char id[LIST_ENTRY_MAX + 1];
    if (mailId(p, id, sizeof id)) {
      std::free(mail.id);
      mail.id = (char *)std::malloc(std::strlen(id) + 1);
      if (mail.id) std::memcpy(mail.id, id, std::strlen(id) + 1);
    }
  } else if ((v = mailHeader(s, "In-Reply-To:"))) {
    if (!mailLookUpReply(v)) mail.replyNext = 1;
  } else if ((v = mailHeader(s, "References:"))) {
    mailLookUpReply(v);
  }
  return 1;
}

// ---- the other kinds -------------------------------------------------------------------------------

static int indentColumns(const char **p, int tab) {
  int col = 0;
  if (tab < 1) tab = 1;
  // A tab goes to the next multiple: with tab 4, column 5 becomes (5 / 4 + 1) * 4 = 8. The line
  // above keeps a width of 0 from being divided by.
  for (; isBlank(**p); (*p)++) col = **p == ' ' ? col + 1 : (col / tab + 1) * tab;
  return col;
}

static bool beginsWord(const char *p, const char *word) {
  size_t n = std::strlen(word);
  return std::strncmp(p, word, n) == 0 && !cIdent((unsigned char)p[n]);
}

static int caseEntry(char *out, int32_t number, const char *line, int tab, bool *stop) {
  // A "}" in the first column is taken for the end of the function, and the scan stops there.
  if (line[0] == '}') {
    *stop = true;
    return 0;
  }
  const char *p = line;
  int col = indentColumns(&p, tab);
  static const char *const words[] = {"case", "switch", "default"};
  for (const char *w : words) {
    if (!beginsWord(p, w) || !p[std::strlen(w)]) continue;
    // Two blanks per indent level, at most 20 levels: with tab 4, a "case" in column 8 is at level
    // 2 and gets 4 blanks.
    int levels = col / (tab < 1 ? 1 : tab);
    if (levels > 20) levels = 20;
    int o = std::snprintf(out, 16, "%5ld:", (long)number);
    std::memset(out + o, ' ', (size_t)levels * 2);
    o += levels * 2;
    return o + std::snprintf(out + o, LIST_ENTRY_MAX + 1, "%s", p);
  }
  return 0;
}

static int controlEntry(char *out, int32_t number, const char *line, int tab, bool *stop) {
  // On a line that starts in the first column, a colon is taken for the end of a label and the
  // rest is tested: "done: return x;" is listed as "return x;".
  const char *p = line;
  if (!isBlank(*p))
    if (const char *colon = std::strchr(p, ':')) p = colon + 1;
  int col = indentColumns(&p, tab);
  static const char *const words[] = {"if",    "for",   "while",    "return", "case",
                                      "switch", "else", "continue", "break",  "do",
                                      "default", "goto"};
  bool ok = *p == '{' || *p == '}';
  for (const char *w : words) ok = ok || beginsWord(p, w);
  if (!ok) return 0;
  // One blank per half tab: with tab 4, column 8 gives 8 / 2 = 4 blanks. A tab width of 1 would
  // make the divisor 0, so it is at least 1.
  int half = tab / 2 < 1 ? 1 : tab / 2;
  int blanks = col / half;
  if (blanks > 40) blanks = 40;
  int o = std::snprintf(out, 16, "%5d:", (int)number);
  std::memset(out + o, ' ', (size_t)blanks);
  o += blanks;
  // Unlike in caseEntry, the closing "}" is listed itself before the scan stops.
  if (line[0] == '}') *stop = true;
  return o + std::snprintf(out + o, LIST_ENTRY_MAX + 1, "%s", p);
}

static bool structLine(const char *line, int language) {
  if (language == LANG_ASM) {
    auto ident = [](int c) { return asmIdent(c); };
    return findWord(line, "STRUC", ident) || findWord(line, "struc", ident);
  }
  if (language == LANG_MACRO) {
    const char *p = skipBlanks(line);
    unsigned char after = (unsigned char)p[4];
    return startsNoCase(p, "type") && !IsIdentChar(after) && !isLead(after);
  }
  static const char *const words[] = {"struct", "class", "union"};
  auto ident = [](int c) { return cIdent(c); };
  for (const char *w : words) {
    const char *p = findWord(line, w, ident);
    if (!p) continue;
    p = skipBlanks(p + std::strlen(w));
    // The keyword needs a name behind it; "struct {" makes no entry.
    if (!cIdent((unsigned char)*p)) continue;
    while (cIdent((unsigned char)*p)) p++;
    p = skipBlanks(p);
    // After the name only the line's end, a body, a comment or a base list fits a definition.
    // "struct Foo *p" is refused as a use of the type.
    if (!*p || *p == '{' || *p == '/' || *p == ':') return true;
  }
  return false;
}

static bool commentLine(const char *line, int language) {
  const char *p = skipBlanks(line);
  if (language == LANG_ASM) return *p == ';';
  if (language == LANG_MACRO) return *p == '\'';
  return starts(p, "//") || starts(p, "/*");
}

static bool includeDefineLine(const char *line) {
  const char *p = skipBlanks(line);
  if (*p != '#') return false;
  p = skipBlanks(p + 1);
  int rest = (int)std::strlen(p);
  return (rest > 6 && starts(p, "include")) || (rest > 5 && starts(p, "define"));
}

// The user strings, split at commas.
static int userCount;
static char userStrings[LIST_USER_STRINGS][LIST_USER_STRING_SIZE];

// Empty parts are passed over, so "a,,b" gives two strings. Parts beyond LIST_USER_STRINGS are
// dropped and overlong ones cut.
static void splitUserStrings() {
  userCount = 0;
  const char *p = ListUserString;
  while (*p && userCount < LIST_USER_STRINGS) {
    const char *comma = SjisStrChr(p, ',');
    int n = comma ? (int)(comma - p) : (int)std::strlen(p);
    if (n > 0) {
      if (n >= LIST_USER_STRING_SIZE) n = LIST_USER_STRING_SIZE - 1;
      std::memcpy(userStrings[userCount], p, (size_t)n);
      userStrings[userCount++][n] = 0;
    }
    if (!comma) break;
    p = comma + 1;
  }
}

static const char *stripLeading(const char *p) {
  for (;;) {
    if (isBlank(*p)) p++;
    else if (starts(p, ZEN_SPACE)) p += 2;
    else return p;
  }
}

// ---- the scan --------------------------------------------------------------------------------------

struct ScanLine {
  Document *doc;
  const char *text;   // at most 500 bytes, terminated
  int length;
  uint16_t flags;
  int32_t number;     // entry number
  bool continues;     // the line before had no line end
};

// The entry of one line, into out; 0 when the line makes none, -1 for a
// line the parser took (it stored what it made itself).  *stop ends the scan.
static int lineEntry(const ScanLine *ln, char *out, bool *stop) {
  const char *s = ln->text;
  int lang = ln->doc->language;
  int32_t num = ln->number;
  switch (L.kind) {
    case LIST_PREPROCESSOR:
      return preprocessorEntry(out, num, s, lang);
    case LIST_FUNCTION:
      if (lang == LANG_NIFTY) return NiftyLine(s, ln->length, num) ? -1 : 0;
      if (lang == LANG_PCVAN) return PcvanLine(s, ln->length, num) ? -1 : 0;
      if (lang == LANG_MAIL) return MailLine(s, ln->length, num, ln->continues) ? -1 : 0;
      // For the languages below, a line that begins with a tab is no head. The message formats
      // above are handed on before this test.
      if (s[0] == '\t') return 0;
      switch (lang) {
        case LANG_ASM:
          return IsProcLine(s) ? plainEntry(out, num, s) : 0;
        case LANG_HELP:
          return ln->length >= 5 && (starts(s, ".topi") || starts(s, ".popu"))
                     ? plainEntry(out, num, s) : 0;
        case LANG_INI:
          return s[0] == '[' ? plainEntry(out, num, s) : 0;
        case LANG_MACRO: {
          char name[LIST_NAME_SIZE];
          return macroSubName(name, s) ? nameEntry(out, name, num, s) : 0;
        }
        default: {
          char name[LIST_NAME_SIZE];
          return CFunctionName(name, s) ? nameEntry(out, name, num, s) : 0;
        }
      }
    case LIST_MARK:
      return (ln->flags & LINE_MARKED) ? plainEntry(out, num, s) : 0;
    case LIST_INCLUDE_DEFINE:
      return includeDefineLine(s) ? plainEntry(out, num, s) : 0;
    case LIST_USER:
      // The first string found makes the entry, so a line with several of them is listed once.
      for (int i = 0; i < userCount; i++)
        if (FindWordInLine(s, ln->length, userStrings[i]))
          return plainEntry(out, num, stripLeading(s));
      return 0;
    case LIST_CASE:
      return caseEntry(out, num, s, ln->doc->tabWidth, stop);
    case LIST_STRUCT:
      return structLine(s, lang) ? plainEntry(out, num, s) : 0;
    case LIST_COMMENT:
      return commentLine(s, lang) ? plainEntry(out, num, s) : 0;
    case LIST_CLANGUAGE:
      return controlEntry(out, num, s, ln->doc->tabWidth, stop);
    case LIST_CAPTION:
      return ListHeadingLevel && ListHeadingLevel(ln->doc, s, ln->length) >= 0
                 ? plainEntry(out, num, s, 6) : 0;
  }
  return 0;
}

// A scan starts from an empty list: no entries, records, identifiers or
// subjects of an earlier scan on the same allocation.
static void resetList() {
  // The identifiers have to be freed before the fill below overwrites their pointers.
  for (int i = 0; i < LIST_POINTERS; i++) std::free(L.threads[i].id);
  std::memset(L.threads, 0xFF, LIST_POINTERS * sizeof(ThreadRecord));
  for (int i = 0; i < LIST_POINTERS; i++) L.threads[i].id = nullptr;
  // The first chunk stays, since storeEntry expects a current chunk from the start.
  for (int i = 1; i < L.chunkCount; i++) {
    std::free(L.chunks[i]);
    L.chunks[i] = nullptr;
  }
  L.chunkCount = 1;
  L.chunkUsed = 0;
  L.count = 0;
  L.subjectCount = 0;
  L.currentSubject = 0;
  L.subjectAdded = 0;
}

static void resetParsers() {
  // Has to run after resetList: the NIFTY reset puts the empty subject into the pool and counts on
  // getting index 0.
  depth = 0;
  NiftyLine(nullptr, 0, -1);
  PcvanLine(nullptr, 0, -1);
  MailLine(nullptr, 0, -1, 0);
}

static void showProgress(Document *doc, int32_t row) {
  if (L.resident || L.kind == LIST_CASE || L.kind == LIST_CLANGUAGE) return;
  // An empty document would make the percentage divide by zero.
  if (doc->totalRows == 0) return;
  char text[32];
  std::snprintf(text, sizeof text, "%2u%% 検索中",
                (unsigned)((uint64_t)row * 100 / doc->totalRows));
  SearchHook.statusNow(text);
}

// Fills the list of L.kind from the document and returns the number of entries. ListAlloc must
// have run. The case and control lists begin at the line that holds startRow, the others at the
// top. L.stopLine and L.stopRow tell where an early stop happened and stay -1 otherwise.
int ListScan(Document *doc, int32_t startRow) {
  if (!doc || !L.entries) return 0;
  L.doc = doc;
  L.stopRow = L.stopLine = -1;
  resetList();
  resetParsers();
  bool fromCursor = L.kind == LIST_CASE || L.kind == LIST_CLANGUAGE;
  // Gives mails the index right after the empty subject, so ListOrderThreads places them ahead of
  // the titled subjects however late the first one appears.
  if (L.kind == LIST_FUNCTION && doc->language == LANG_NIFTY) SubjectIntern(MAIL_SUBJECT, -1);
  if (L.kind == LIST_USER) {
    splitUserStrings();
    if (userCount == 0) return 0;
  }
  char *line = GetWorkBuffer();
  char *out = GetWorkBuffer();
  if (!line || !out) {
    ReleaseWorkBuffer(line);
    ReleaseWorkBuffer(out);
    return 0;
  }
  int32_t lineIndex = 0, row = 0;
  if (fromCursor && startRow > 0) {
    lineIndex = RowToLine(doc, startRow);
    row = RowToLineStartRow(doc, startRow);
    if (lineIndex < 0) lineIndex = row = 0;
  }
  LineIterator it;
  bool early = false, stop = false, continues = false;
  int polled = 0;
  for (LineRecord *rec = LineIterBegin(doc, lineIndex, &it); rec; rec = LineIterNext(&it)) {
    if (DiskFullFlag || SwapErrorFlag) {
      early = true;
      break;
    }
    // Escape and the progress text are looked at once per LIST_POLL_LINES lines, not for each
    // line.
    if (++polled >= LIST_POLL_LINES) {
      polled = 0;
      if (IsEscapePressed()) {
        early = true;
        break;
      }
      showProgress(doc, row);
    }
    ScanLine ln;
    ln.doc = doc;
    ln.flags = RecFlags(rec);
    ln.length = RecLength(rec) < (int)LIST_ENTRY_MAX ? RecLength(rec) : (int)LIST_ENTRY_MAX;
    std::memcpy(line, RecText(rec), (size_t)ln.length);
    line[ln.length] = 0;
    ln.text = line;
    // Counts from 1, in rows or in lines as the document is set to scroll.
    ln.number = (doc->scrollByLines ? row : lineIndex) + 1;
    // Takes the state the previous line left; the statement after it prepares the state for the
    // next line, so the two must not change places.
    ln.continues = continues;
    continues = RecEndKind(rec) == LINE_END_NONE;
    int32_t rows = RecRows(rec);
    // Empty lines matter in two cases: a mark can sit on one, and a mail's header block ends at
    // one.
    if (ln.length > 0 || L.kind == LIST_MARK ||
        (L.kind == LIST_FUNCTION && doc->language == LANG_MAIL)) {
      int n = lineEntry(&ln, out, &stop);
      if (n > 0 && storeEntry(out, n, nullptr)) early = true;
      if (n < 0 && L.count >= LIST_MAX_ENTRIES) early = true;
      // Needed besides the result of storeEntry, because the parsers store entries themselves and
      // pass no failure on.
      if (L.chunkCount >= LIST_CHUNKS && L.chunkUsed > LIST_CHUNK_START_LIMIT) early = true;
    }
    lineIndex++;
    row += rows;
    if (early) {
      // The stop position: the line after the last one looked at.
      L.stopLine = lineIndex;
      L.stopRow = row;
      break;
    }
    if (stop) break;
  }
  // Reached by the breaks at the top of the loop, where the line had not been looked at yet, so
  // that line is the stop position.
  if (early && L.stopLine < 0) {
    L.stopLine = lineIndex;
    L.stopRow = row;
  }
  // The text ended inside a mail's header block: the entry stays as it is.
  if (L.kind == LIST_FUNCTION && doc->language == LANG_MAIL && mail.inBlock) mailEndBlock(1);
  // A mail still waiting for its sender when the text ends is stored with the fixed one. After an
  // early stop it is left out.
  if (L.kind == LIST_FUNCTION && doc->language == LANG_NIFTY && nifty.gateLeft > 0 && !early)
    niftyEmitGate("INET GATE");
  ReleaseWorkBuffer(line);
  ReleaseWorkBuffer(out);
  return L.count;
}

// ---- thread ordering ----------------------------------------------------------------------------

// A NIFTY header's "/" and reply field in an entry text after the room.
static void trimNiftyField(char *t) {
  // Once the tree shows who answers whom, the reply field is not needed: "  123/  120 GCA01234
  // NAME" becomes "  123 GCA01234 NAME". A field that does not end in a digit names no message,
  // and the text stays as it is.
  int i = 0;
  while (i < 5 && (t[i] == ' ' || isDigit((unsigned char)t[i]))) i++;
  if (i == 0 || t[i] != '/') return;
  int j = i + 1;
  for (int k = 0; k < 5; k++)
    if (!(t[j + k] == ' ' || isDigit((unsigned char)t[j + k]))) return;
  if (!isDigit((unsigned char)t[j + 4])) return;
  std::memmove(t + i, t + j + 5, std::strlen(t + j + 5) + 1);
  // " GCA01234  name": one of the two blanks goes too.
  const char *p = t + i + 1;
  for (int k = 0; k < 8; k++)
    if (!(isAlpha((unsigned char)p[k]) || isDigit((unsigned char)p[k]))) return;
  if (p[8] == ' ' && p[9] == ' ') std::memmove(t + i + 9, t + i + 10, std::strlen(t + i + 10) + 1);
}

// Moves the "%6lu:" prefix right so that 2 x depth bytes of the room stay.
static char *indentEntry(char *e, int d) {
  if (std::strlen(e) < 7 + (size_t)ROOM_BYTES) return nullptr;  // made without the room
  trimNiftyField(e + 7 + ROOM_BYTES);
  int shift = ROOM_BYTES - 2 * d;
  // The ranges overlap when the shift is below 7, which happens from depth 27 on.
  std::memmove(e + shift, e, 7);
  e += shift;
  if (d > 0) {
    std::memcpy(e + 7 + 2 * (d - 1), "┗", 2);
  }
  return e;
}

struct Placement {
  const int *order;        // entries in group order
  char **out;              // the entries as placed
  ThreadRecord *outThreads;
  int placed;
};

// Redraws the lines above a new "┗" at byte column c.
static void joinAbove(Placement *pl, int c) {
  // Runs before the new entry is placed, so the last one placed is directly above it. Full-width
  // spaces belong to deeper replies and become "┃"; the "┗" of an earlier reply to the same
  // message becomes "┣" and ends the walk, as does any other text.
  for (int i = pl->placed - 1; i >= 0; i--) {
    char *e = pl->out[i];
    if (std::strlen(e) < (size_t)c + 2) return;
    if (starts(e + c, "┗")) {
      std::memcpy(e + c, "┣", 2);
      return;
    }
    if (!starts(e + c, ZEN_SPACE)) return;
    std::memcpy(e + c, "┃", 2);
  }
}

// Places order[pos] at depth d; returns its message number.
static uint16_t placeOne(Placement *pl, int pos, int d) {
  ThreadRecord *t = &L.threads[pl->order[pos]];
  char *text = L.entries[pl->order[pos]];
  // A message deeper than LIST_TREE_DEPTH keeps its whole room and gets no branch; shifting it
  // would need more room than there is.
  if (t->message != THREAD_NO_MESSAGE && d <= LIST_TREE_DEPTH) {
    if (char *moved = indentEntry(text, d)) {
      text = moved;
      if (d > 0) joinAbove(pl, 7 + 2 * (d - 1));
    }
  }
  pl->out[pl->placed] = text;
  // The copy is made before the record is marked below, so the placed list keeps the real message
  // number.
  pl->outThreads[pl->placed] = *t;
  pl->placed++;
  t->id = nullptr;  // the placed copy owns it now
  uint16_t number = t->message;
  t->message = THREAD_PLACED;
  return number;
}

struct TreeFrame {
  uint16_t number;  // the message whose replies are looked for
  int depth;
  int next;         // where the search for its replies goes on
};

// Places order[start] and then its replies (later entries of the group up
// to `end` that answer it), depth first.
static void placeTree(Placement *pl, TreeFrame *stack, int start, int end) {
  // Take messages 10, 11 answering 10, 12 answering 11, and 13 answering 10. They are placed in
  // this order at depths 0, 1, 2 and 1, and placing 13 turns the branch of 11 into "┣" and draws
  // "┃" beside 12.
  uint16_t number = placeOne(pl, start, 0);
  // Nothing can answer an entry without a number. Going on would hang every entry with an empty
  // answers field below it.
  if (number == THREAD_NO_MESSAGE) return;
  int top = 0;
  // Replies are searched only behind their message, so one that stands before its original starts
  // a tree of its own.
  stack[top++] = {number, 0, start + 1};
  while (top > 0) {
    TreeFrame *f = &stack[top - 1];
    int k = f->next;
    while (k < end) {
      const ThreadRecord *t = &L.threads[pl->order[k]];
      if (t->message != THREAD_PLACED && t->message != THREAD_NO_MESSAGE &&
          t->answers == f->number)
        break;
      k++;
    }
    if (k >= end) {
      top--;
      continue;
    }
    // The search goes on here when the tree below this reply is finished. This must be set before
    // the push, after which another frame is on top.
    f->next = k + 1;
    int d = f->depth + 1;
    uint16_t reply = placeOne(pl, k, d);
    // Each entry is pushed once at most, because placeOne marks it as placed; n + 1 frames are
    // therefore enough.
    stack[top++] = {reply, d, k + 1};
  }
}

// Stable selection by message number within order[first..last), messages
// without a number first.
static void sortGroup(int *order, int first, int last) {
  // -1 sorts entries without a number, such as the subject heading, in front of message 0.
  auto key = [](int e) {
    uint16_t m = L.threads[e].message;
    return m == THREAD_NO_MESSAGE ? -1 : (int)m;
  };
  for (int a = first; a < last; a++) {
    int best = a;
    // The strict comparison keeps the earlier of two equal numbers in front, and the memmove
    // shifts the skipped entries without changing their order.
    for (int b = a + 1; b < last; b++)
      if (key(order[b]) < key(order[best])) best = b;
    int chosen = order[best];
    std::memmove(order + a + 1, order + a, (size_t)(best - a) * sizeof(int));
    order[a] = chosen;
  }
}

// Regroups a finished NIFTY, PCVAN or mail list by subject and draws the reply trees. Returns 1
// when the list was reordered; on 0 it is as the scan left it, because the work is done in new
// arrays only after every allocation has succeeded.
int ListOrderThreads() {
  Document *doc = L.doc;
  if (!doc || !L.entries || L.count == 0 || !ListThreadOrdering) return 0;
  int lang = doc->language;
  if (L.kind != LIST_FUNCTION || (lang != LANG_NIFTY && lang != LANG_PCVAN && lang != LANG_MAIL))
    return 0;
  int n = L.count;
  // A refused subject has index 255, which no group below would collect, so its entries would
  // vanish from the list. The whole ordering is given up instead.
  for (int i = 0; i < n; i++)
    if (L.threads[i].subject >= L.subjectCount) {  // a subject the full pool refused
      TRACE0();
      return 0;
    }
  int *order = (int *)std::malloc((size_t)n * sizeof(int));
  int *groupEnd = (int *)std::malloc((size_t)n * sizeof(int));
  TreeFrame *stack = (TreeFrame *)std::malloc(((size_t)n + 1) * sizeof(TreeFrame));
  char **out = (char **)std::calloc(LIST_POINTERS, sizeof(char *));
  ThreadRecord *outThreads = (ThreadRecord *)std::malloc(LIST_POINTERS * sizeof(ThreadRecord));
  int rc = 0;
  if (!order || !groupEnd || !stack || !out || !outThreads) {
    TRACE0();
  } else {
    // Group by subject, keeping the scan order inside a group.
    int m = 0;
    for (int s = 0; s < L.subjectCount; s++) {
      int first = m;
      for (int i = 0; i < n; i++) {
        if (L.threads[i].subject != s) continue;
        // Of several title lines for one subject just the first entry of the group survives;
        // entries with a room have a full-width space at byte 7. Dropped entries get no place in
        // `order`, so the count shrinks.
        if (lang == LANG_NIFTY && m > first && L.entries[i][7] == '-') continue;  // dropped
        order[m++] = i;
      }
      // NIFTY groups keep the order of the scan; the others are sorted, so that a message comes
      // before later numbers that answer it.
      if (lang != LANG_NIFTY) sortGroup(order, first, m);
      for (int k = first; k < m; k++) groupEnd[k] = m;
    }
    Placement pl = {order, out, outThreads, 0};
    // What is still unplaced when its turn comes starts a tree of its own; replies already drawn
    // under an earlier message are passed over.
    for (int pos = 0; pos < m; pos++)
      if (L.threads[order[pos]].message != THREAD_PLACED) placeTree(&pl, stack, pos, groupEnd[pos]);
    for (int i = 0; i < n; i++) std::free(L.threads[i].id);  // the dropped ones' (others moved)
    // Unused slots must look as resetList leaves them, with a null id, because the identifiers are
    // freed over the full array and not just up to the count.
    std::memset(outThreads + pl.placed, 0xFF, (size_t)(LIST_POINTERS - pl.placed) * sizeof(ThreadRecord));
    for (int i = pl.placed; i < LIST_POINTERS; i++) outThreads[i].id = nullptr;
    std::free(L.entries);
    std::free(L.threads);
    // From here on the order of the entries no longer follows their place in the chunks, so
    // extendLastEntry must not be used on an ordered list.
    L.entries = out;
    L.threads = outThreads;
    L.count = pl.placed;
    // The list owns both arrays now; the nulls keep the common cleanup below from freeing them.
    out = nullptr;
    outThreads = nullptr;
    rc = 1;
  }
  std::free(order);
  std::free(groupEnd);
  std::free(stack);
  std::free(out);
  std::free(outThreads);
  return rc;
}

// ---- checks ------------------------------------------------------------------------------------------

int ListCheck() {
  // Without storage, an empty list is the one valid state.
  if (!L.entries) return L.count == 0;
  if (L.count < 0 || L.count > LIST_MAX_ENTRIES) return 0;
  if (L.subjectCount < 0 || L.subjectCount > LIST_SUBJECTS) return 0;
  for (int i = 0; i < L.count; i++) {
    const char *e = L.entries[i];
    bool inside = false;
    // Also holds for an ordered list: indentEntry moves an entry's start, but within its own
    // chunk.
    for (int c = 0; c < L.chunkCount && !inside; c++)
      inside = e >= L.chunks[c] && e < L.chunks[c] + LIST_CHUNK_SIZE;
    if (!inside) return 0;  // (1)
    size_t n = std::strlen(e);
    if (n > LIST_ENTRY_MAX) return 0;  // (2)
    for (size_t k = 0; k < n; k++) {
      unsigned char b = (unsigned char)e[k];
      if (b < 0x20) return 0;
      // A lead byte needs a partner before the terminator. The partner is stepped over and not
      // tested as a character of its own.
      if (isLead(b)) {
        if (k + 1 >= n) return 0;
        k++;
      }
    }
  }
  for (int s = 0; s < L.subjectCount; s++)
    if ((unsigned char)subjectAt(s)[0] > LIST_SUBJECT_MAX) return 0;  // (4)
  return 1;
}
