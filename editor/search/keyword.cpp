// keyword -- owns the three keyword sets (rows 0-2, one per keyword file),
// the macro keyword set, and the colouring of strings, comments and keywords
// in the cells of a row.
//
// Invariants (KeywordSetCheck):
//   (1) a hash slot is empty (0xFFFF) or the pool offset of an identifier
//       keyword (letters, digits, '_', starting with a letter or '_');
//   (2) a bucket item names its keyword in the pool: `length` bytes, then 0;
//   (3) firstIndex[c] is 0xFF or a bucket below bucketCount; bucket c holds
//       only keywords whose upper-cased first byte is c;
//   (4) a row that is not loaded owns no memory.
// Colouring never allocates: it probes the fixed tables of the set.
// Painting and printing own the basic classes (tabs, control characters,
// escaped bytes, headings); this module only recolours cells of text.
#include "editor/search/keyword.h"

#include <cstdlib>
#include <cstring>

#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/saveload.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wopen.h"
#include "lib/wstr.h"

MODULE_ID("keyword", 1);

KeywordSet KeywordSets[KEYWORD_ROWS];
MacroKeywordSet MacroKeywords;

char KeyWordFile[KEYWORD_FILE_NAME_SIZE] = "";
char KeyWordFile2[KEYWORD_FILE_NAME_SIZE] = "";
char KeyWordFile3[KEYWORD_FILE_NAME_SIZE] = "";

// The block-comment state of the print loop, carried from line to line.
static int printInComment = 0;

// ---- character tests ----------------------------------------------------------

static inline bool isAlpha(unsigned c) { return (c | 0x20) - 'a' < 26u; }
static inline bool isDigit(unsigned c) { return c - '0' < 10u; }
static inline bool isWordStart(unsigned c) { return isAlpha(c) || c == '_'; }
static inline bool isWordChar(unsigned c) { return isAlpha(c) || isDigit(c) || c == '_'; }
static inline unsigned upper(unsigned c) { return c - 'a' < 26u ? c - 0x20 : c; }
static inline unsigned fold(unsigned c) { return c - 'A' < 26u ? c + 0x20 : c; }

// ---- the hash ---------------------------------------------------------------

uint32_t KeywordHash(const uint8_t *word, int length) {
  uint32_t h = (uint32_t)((int)(word[0] | 0x20) - 64) << 5;
  for (int i = 1; i < length; i++) {
    uint32_t v = (uint32_t)((int)(word[i] | 0x20) - 64);
    h = (i % 4) ? h + v : h - v;
    h = 2 * h + ((h >> 15) & 1);
  }
  return h;
}

// The step after a collision.  The keyword's last byte is folded to lower
// case in the loader and in every lookup, so that the assembler's
// case-blind lookup walks the same slots as the loader did for a keyword
// written in the other case.
static inline uint32_t probeStep(int probe, unsigned last) {
  return probe == 0 ? (last | 0x20) : 63;
}

int KeywordGroup(const KeywordSet *set, uint32_t offset) {
  for (int g = 0; g < KEYWORD_GROUPS - 1; g++)
    if (offset < set->groupEnd[g]) return g;
  return KEYWORD_GROUPS - 1;
}

static int macroGroup(uint32_t offset) {
  if (offset < MacroKeywords.groupEnd[0]) return 0;
  if (offset < MacroKeywords.groupEnd[1]) return 1;
  return 2;
}

// ---- loading --------------------------------------------------------------

static void clearRow(KeywordSet *set) {
  std::memset(set, 0, sizeof *set);
  std::memset(set->firstIndex, KEYWORD_NO_BUCKET, sizeof set->firstIndex);
}

void FreeKeywordFile(int row) {
  if (row < 0 || row >= KEYWORD_ROWS) return;
  KeywordSet *set = &KeywordSets[row];
  std::free(set->hash);
  std::free(set->pool);
  for (int i = 0; i < set->bucketCount; i++) std::free(set->buckets[i].items);
  std::free(set->buckets);
  clearRow(set);
}

void FreeKeywordFiles() {
  for (int row = 0; row < KEYWORD_ROWS; row++) FreeKeywordFile(row);
}

static uint32_t poolAppend(KeywordSet *set, const char *word, int n) {
  uint32_t at = set->poolUsed;
  std::memcpy(set->pool + at, word, (size_t)n);
  set->pool[at + (uint32_t)n] = 0;
  set->poolUsed += (uint32_t)n + 1;
  return at;
}

// The identifier path: 1 placed or dropped after 128 probes, 0 when the word
// is not an identifier (it goes to the buckets).
static int addIdentifier(KeywordSet *set, const char *word, int n) {
  const uint8_t *w = (const uint8_t *)word;
  if (w[0] >= 0x80 || !isWordStart(w[0])) return 0;
  for (int i = 1; i < n; i++)
    if (w[i] >= 0x80 || !isWordChar(w[i])) return 0;
  uint32_t h = KeywordHash(w, n);
  for (int probe = 0; probe < KEYWORD_PROBES; probe++) {
    uint16_t *slot = &set->hash[h & (KEYWORD_HASH_SLOTS - 1)];
    if (*slot == KEYWORD_SLOT_EMPTY) {
      *slot = (uint16_t)poolAppend(set, word, n);
      if (probe > 4 && DebugFlag(-1)) DebugPrint(".%d", probe);
      return 1;
    }
    h += probeStep(probe, w[n - 1]);
  }
  return 1;  // every probe collided: the keyword is left out
}

// The bucket path: 1 done, 0 when memory runs out (traced).
static int addToBucket(KeywordSet *set, const char *word, int n) {
  const uint8_t *w = (const uint8_t *)word;
  if (n > 255) return 1;  // an item holds an 8-bit length: such a word is left out
  unsigned key = upper(w[0]);
  if (set->firstIndex[key] == KEYWORD_NO_BUCKET) {
    if (set->bucketCount >= KEYWORD_BUCKETS - 1) return 1;  // 0xFF stays "none"
    KeywordBucket *b = &set->buckets[set->bucketCount];
    std::memset(b, 0, sizeof *b);
    b->items = (KeywordItem *)std::malloc(KEYWORD_BUCKET_STEP * sizeof(KeywordItem));
    if (!b->items) {
      TRACE0();
      return 0;
    }
    b->capacity = KEYWORD_BUCKET_STEP;
    set->firstIndex[key] = (uint8_t)set->bucketCount++;
  }
  KeywordBucket *b = &set->buckets[set->firstIndex[key]];
  if (n == 1) {
    std::memset(b->second, 0xFF, sizeof b->second);
  } else {
    unsigned s = upper(w[1]);
    b->second[s >> 3] |= (uint8_t)(1u << (s & 7));
  }
  if (b->count == b->capacity) {
    if (b->capacity > 0xFFFF - KEYWORD_BUCKET_STEP) return 1;
    uint16_t capacity = (uint16_t)(b->capacity + KEYWORD_BUCKET_STEP);
    KeywordItem *grown = (KeywordItem *)std::realloc(b->items, capacity * sizeof(KeywordItem));
    if (!grown) {
      TRACE0();
      return 0;
    }
    b->items = grown;
    b->capacity = capacity;
  }
  KeywordItem *it = &b->items[b->count++];
  std::memset(it, 0, sizeof *it);
  it->offset = (uint16_t)poolAppend(set, word, n);
  it->length = (uint8_t)n;
  std::memcpy(it->first, w, (size_t)(n < 4 ? n : 4));
  it->last = w[n - 1];
  set->hasBuckets = 1;
  return 1;
}

// Gives the tables back their unused room; a failed shrink keeps the block.
static void shrinkRow(KeywordSet *set) {
  if (void *p = std::realloc(set->pool, set->poolUsed + 10)) set->pool = (char *)p;
  if (set->bucketCount == 0) {
    std::free(set->buckets);
    set->buckets = nullptr;
    return;
  }
  if (void *p = std::realloc(set->buckets, (size_t)set->bucketCount * sizeof(KeywordBucket)))
    set->buckets = (KeywordBucket *)p;
  for (int i = 0; i < set->bucketCount; i++) {
    KeywordBucket *b = &set->buckets[i];
    if (void *p = std::realloc(b->items, (size_t)b->count * sizeof(KeywordItem))) {
      b->items = (KeywordItem *)p;
      b->capacity = b->count;
    }
  }
}

// Reads the rest of a line longer than the buffer, which is ignored.
static void skipLineRest(FileHandle h, char *line, int n) {
  while (n > 0 && line[n - 1] != '\n') n = ReadLine(h, line, KEYWORD_LINE_SIZE);
}

// Group header "\t-" [Cc] [Dd] [Zz].  Returns 0 when reading must stop.
static int readHeader(KeywordSet *set, const char *p, int *groups, bool *bucketMode) {
  if (*groups >= KEYWORD_GROUPS) return 0;
  int flag = KEYWORD_OUTSIDE_COMMENTS;
  if (*p == 'C' || *p == 'c') flag = KEYWORD_ALSO_IN_COMMENTS, p++;
  if (*p == 'D' || *p == 'd') flag = KEYWORD_ONLY_IN_COMMENTS, p++;
  *bucketMode = (*p == 'Z' || *p == 'z');
  set->groupEnd[*groups] = set->poolUsed;
  ++*groups;
  // The sixth header closes group 5's end but opens no group of its own.
  if (*groups < KEYWORD_GROUPS) set->groupFlag[*groups] = (uint8_t)flag;
  return 1;
}

static int readKeywords(KeywordSet *set, FileHandle h) {
  char line[KEYWORD_LINE_SIZE];
  int groups = 0;
  bool bucketMode = false;
  ReadLineReset();
  while (int n = ReadLine(h, line, sizeof line)) {
    if (line[0] == '\t') {
      if (line[1] == '-' && !readHeader(set, line + 2, &groups, &bucketMode)) break;
    } else {
      int k = 0;
      while ((uint8_t)line[k] >= 32) k++;  // the keyword ends at its first control byte
      if (k > 0 && (bucketMode || !addIdentifier(set, line, k)) && !addToBucket(set, line, k))
        return 0;
    }
    if (set->poolUsed >= KEYWORD_POOL_FULL) break;
    skipLineRest(h, line, n);
  }
  if (groups < KEYWORD_GROUPS) set->groupEnd[groups] = set->poolUsed;
  return 1;
}

int LoadKeywordFile(int row, const char *fileName) {
  if (row < 0 || row >= KEYWORD_ROWS) return 0;
  FreeKeywordFile(row);
  KeywordSet *set = &KeywordSets[row];
  if (!fileName || !fileName[0]) return 1;
  FileHandle h = WOpen(fileName, WOPEN_READ);
  if (h == BV_NO_FILE) return 0;
  set->hash = (uint16_t *)std::malloc(KEYWORD_HASH_SLOTS * sizeof(uint16_t));
  set->pool = (char *)std::malloc(KEYWORD_POOL_SIZE);
  set->buckets = (KeywordBucket *)std::calloc(KEYWORD_BUCKETS, sizeof(KeywordBucket));
  int rc = 0;
  if (!set->hash || !set->pool || !set->buckets) {
    TRACE0();
  } else {
    std::memset(set->hash, 0xFF, KEYWORD_HASH_SLOTS * sizeof(uint16_t));
    rc = readKeywords(set, h);
  }
  WClose(h);
  if (!rc) {
    FreeKeywordFile(row);
    return 0;
  }
  shrinkRow(set);
  set->loaded = 1;
  return 1;
}

int LoadKeywordFiles() {
  int a = LoadKeywordFile(0, KeyWordFile);
  int b = LoadKeywordFile(1, KeyWordFile2);
  int c = LoadKeywordFile(2, KeyWordFile3);
  return a && b && c;
}

// ---- the macro set --------------------------------------------------------------

void FreeMacroKeywords() {
  std::free(MacroKeywords.hash);
  std::free(MacroKeywords.pool);
  std::memset(&MacroKeywords, 0, sizeof MacroKeywords);
}

// Adds one name (with an optional prefix byte); 0 when the pool is full.
static int addMacroName(const char *name, char prefix) {
  MacroKeywordSet *m = &MacroKeywords;
  uint8_t word[KEYWORD_LINE_SIZE];
  int n = 0;
  if (prefix) word[n++] = (uint8_t)prefix;
  for (const char *p = name; *p && n < (int)sizeof word - 1; p++) word[n++] = (uint8_t)*p;
  if (n == 0) return 1;
  if (m->poolUsed + (uint32_t)n + 1 > KEYWORD_POOL_SIZE) return 0;
  uint32_t h = KeywordHash(word, n);
  for (int probe = 0; probe < KEYWORD_PROBES; probe++) {
    uint16_t *slot = &m->hash[h & (MACRO_HASH_SLOTS - 1)];
    if (*slot == KEYWORD_SLOT_EMPTY) {
      *slot = (uint16_t)m->poolUsed;
      std::memcpy(m->pool + m->poolUsed, word, (size_t)n);
      m->pool[m->poolUsed + (uint32_t)n] = 0;
      m->poolUsed += (uint32_t)n + 1;
      if (probe > 4 && DebugFlag(-1)) DebugPrint(",%d", probe);
      break;
    }
    h += probeStep(probe, word[n - 1]);
  }
  return m->poolUsed <= KEYWORD_POOL_FULL - 1;
}

int BuildMacroKeywords(const char *const *statements, int statementCount,
                       const char *const *functions, int functionCount,
                       const void *symbols, size_t symbolSize) {
  FreeMacroKeywords();
  MacroKeywordSet *m = &MacroKeywords;
  m->hash = (uint16_t *)std::malloc(MACRO_HASH_SLOTS * sizeof(uint16_t));
  m->pool = (char *)std::malloc(KEYWORD_POOL_SIZE);
  if (!m->hash || !m->pool) {
    TRACE0();
    FreeMacroKeywords();
    return 0;
  }
  std::memset(m->hash, 0xFF, MACRO_HASH_SLOTS * sizeof(uint16_t));
  m->built = 1;
  bool room = true;
  for (int i = 0; room && statements && i < statementCount; i++)
    if (statements[i]) room = addMacroName(statements[i], 0);
  m->groupEnd[0] = m->poolUsed;
  for (int i = 0; room && functions && i < functionCount; i++)
    if (functions[i]) room = addMacroName(functions[i], 0);
  m->groupEnd[1] = m->poolUsed;
  const uint8_t *rec = (const uint8_t *)symbols;
  for (; room && rec && symbolSize >= sizeof(const char *); rec += symbolSize) {
    const char *name;
    std::memcpy(&name, rec, sizeof name);
    if (!name) break;
    room = addMacroName(name, '@');
  }
  m->groupEnd[2] = m->poolUsed;
  if (void *p = std::realloc(m->pool, m->poolUsed + 10)) m->pool = (char *)p;
  return 1;
}

// ---- filling cells -----------------------------------------------------------------

void FillAttribute(CellAttribute *cells, int count, int cls, int fixedCells) {
  for (int i = 0; i < count; i++) {
    unsigned c = cells[i] & CELL_CLASS;
    if (c == CELL_CONTROL || c == CELL_ESCAPED) continue;
    if (c >= CELL_TAB_MIN && c <= CELL_TAB_MAX && !fixedCells) continue;
    cells[i] = (CellAttribute)((cells[i] & CELL_SECOND) | cls);
  }
}

// Cells from..to inclusive, clipped to the row.
static void fillRange(CellAttribute *cells, int count, int from, int to, int cls, int fixed) {
  if (to >= count) to = count - 1;
  if (from <= to) FillAttribute(cells + from, to - from + 1, cls, fixed);
}

// ---- colouring a row -------------------------------------------------------------------

struct RowColor {
  const KeywordSet *set;   // null: no keywords
  const uint8_t *text;
  CellAttribute *cells;
  int count;
  int kind;
  bool strings, comments;
  bool foldCase;           // assembler: letters compare without case
  int fixed;
  bool eol;                // after "//" or ";": end-of-line-comment mode
};

static inline bool sameByte(const RowColor *rc, unsigned a, unsigned b) {
  return a == b || (rc->foldCase && a < 0x80 && fold(a) == fold(b));
}

static bool sameText(const RowColor *rc, const uint8_t *a, const char *b, int n) {
  for (int i = 0; i < n; i++)
    if (!sameByte(rc, a[i], (uint8_t)b[i])) return false;
  return true;
}

static inline int charStep(const uint8_t *text, int i) { return IsSjisLead(text[i]) ? 2 : 1; }

// A group's keyword is coloured here?  Flag 2 only in comments, flag 0 only
// outside them.
static inline bool groupColoured(const RowColor *rc, int group) {
  int flag = rc->set->groupFlag[group];
  return rc->eol ? flag != KEYWORD_OUTSIDE_COMMENTS : flag != KEYWORD_ONLY_IN_COMMENTS;
}

// The first bucket item that matches at p (its cells all text or comment):
// its length, or 0.
static int bucketMatch(const RowColor *rc, int p, int *group) {
  const KeywordSet *set = rc->set;
  const uint8_t *t = rc->text + p;
  unsigned b = set->firstIndex[upper(t[0])];
  if (b == KEYWORD_NO_BUCKET) return 0;
  const KeywordBucket *bk = &set->buckets[b];
  unsigned s = upper(t[1]);  // t[1] exists: the text is readable one byte past the row
  if (!(bk->second[s >> 3] & (1u << (s & 7)))) return 0;
  int left = rc->count - p;
  for (int i = 0; i < bk->count; i++) {
    const KeywordItem *it = &bk->items[i];
    int n = it->length;
    if (n > left) continue;  // every item must lie inside the row
    if (n >= 2 && !sameText(rc, t, (const char *)it->first, n < 4 ? n : 4)) continue;
    if (n >= 4 && (!sameByte(rc, t[n - 1], it->last) ||
                   !sameText(rc, t, set->pool + it->offset, n)))
      continue;
    if (n == 1 && !sameByte(rc, t[0], it->first[0])) continue;
    for (int k = 0; k < n; k++) {
      unsigned c = rc->cells[p + k] & CELL_CLASS;
      if (c != CELL_TEXT && c != CELL_COMMENT) return 0;
    }
    *group = KeywordGroup(set, it->offset);
    return n;
  }
  return 0;
}

// The identifier keyword of text[p..p+n): its pool offset, or -1.
static int32_t identifierLookup(const RowColor *rc, int p, int n) {
  const KeywordSet *set = rc->set;
  const uint8_t *t = rc->text + p;
  uint32_t h = KeywordHash(t, n);
  for (int probe = 0; probe < KEYWORD_PROBES; probe++) {
    uint16_t off = set->hash[h & (KEYWORD_HASH_SLOTS - 1)];
    if (off == KEYWORD_SLOT_EMPTY) return -1;
    const char *k = set->pool + off;
    if (sameText(rc, t, k, n) && k[n] == 0) return off;
    h += probeStep(probe, t[n - 1]);
  }
  return -1;
}

// A keyword at p: colours it and returns the position after what was
// passed over.
static int keywordAt(const RowColor *rc, int p) {
  const uint8_t *t = rc->text;
  CellAttribute *cells = rc->cells;
  if (rc->set->hasBuckets) {
    int group;
    if (int n = bucketMatch(rc, p, &group)) {
      if (groupColoured(rc, group)) {
        for (int k = 0; k < n; k++)
          cells[p + k] = (CellAttribute)((cells[p + k] & CELL_SECOND) | (CELL_KEYWORD + group));
        return p + n;
      }
      // Not coloured here: the place may still hold an identifier keyword.
    }
  }
  unsigned c0 = cells[p];
  if (!isWordStart(t[p]) || !(c0 == CELL_TEXT || (rc->eol && c0 == CELL_COMMENT)))
    return p + charStep(t, p);
  int end = p + 1;
  while (end < rc->count && isWordChar(t[end]) &&
         (cells[end] == CELL_TEXT || cells[end] == CELL_COMMENT))
    end++;
  int32_t off = identifierLookup(rc, p, end - p);
  if (off >= 0) {
    int group = KeywordGroup(rc->set, (uint32_t)off);
    if (groupColoured(rc, group))
      std::memset(cells + p, CELL_KEYWORD + group, (size_t)(end - p));
  }
  return end;
}

static int keywordOrStep(const RowColor *rc, int p) {
  return rc->set ? keywordAt(rc, p) : p + charStep(rc->text, p);
}

// The end of a string opened at p: the closing quote's index, or count when
// the row ends first.
static int stringEnd(const RowColor *rc, int p, bool backslash) {
  const uint8_t *t = rc->text;
  uint8_t q = t[p];
  int j = p + 1;
  while (j < rc->count) {
    if (t[j] == q) return j;
    if (backslash && t[j] == '\\') j += 2;
    else j += charStep(t, j);
  }
  return rc->count;
}

// "# directive": the directive word is never a keyword.
static int skipDirective(const RowColor *rc) {
  const uint8_t *t = rc->text;
  int i = 0;
  while (i < rc->count && (t[i] == ' ' || t[i] == '\t')) i++;
  if (i >= rc->count || t[i] != '#') return 0;
  i++;
  while (i < rc->count && (t[i] == ' ' || t[i] == '\t')) i++;
  while (i < rc->count && isWordChar(t[i])) i++;
  return i;
}

// One walk over the row; *inComment carries the block comment of kind 1.
static void colorRow(RowColor *rc, int *inComment) {
  const uint8_t *t = rc->text;
  int n = rc->count;
  bool c = rc->kind == COLOR_KIND_C, asmKind = rc->kind == COLOR_KIND_ASM;
  bool block = c && *inComment;
  int blockStart = 0;
  int i = 0;
  if (c && !block && !(rc->set && rc->set->hasBuckets)) i = skipDirective(rc);
  while (i < n) {
    uint8_t b = t[i];
    if (block) {  // look only for the end of the comment
      if (b == '*' && i + 1 < n && t[i + 1] == '/') {
        if (rc->comments) fillRange(rc->cells, n, blockStart, i + 1, CELL_COMMENT, rc->fixed);
        block = false;
        i += 2;
      } else {
        i += charStep(t, i);
      }
      continue;
    }
    if (rc->eol) {
      i = keywordOrStep(rc, i);
      continue;
    }
    if ((c || asmKind) && (b == '"' || b == '\'')) {
      int end = stringEnd(rc, i, c);
      if (rc->strings) fillRange(rc->cells, n, i, end, CELL_STRING, rc->fixed);
      i = end + 1;
      continue;
    }
    uint8_t next = i + 1 < n ? t[i + 1] : 0;
    if (c && b == '/' && next == '*') {
      block = true;
      blockStart = i;
      i += 2;
      continue;
    }
    if ((c && b == '/' && next == '/') || (asmKind && b == ';')) {
      if (rc->comments) fillRange(rc->cells, n, i, n - 1, CELL_COMMENT, rc->fixed);
      rc->eol = true;
      i += c ? 2 : 1;
      continue;
    }
    if (c && b == '*' && next == '/') {  // the end of a comment begun on an earlier row
      if (rc->comments) fillRange(rc->cells, n, 0, i + 1, CELL_COMMENT, rc->fixed);
      i += 2;
      continue;
    }
    i = keywordOrStep(rc, i);
  }
  if (block && rc->comments) fillRange(rc->cells, n, blockStart, n - 1, CELL_COMMENT, rc->fixed);
  if (c) *inComment = block ? 1 : 0;
}

static const KeywordSet *documentSet(const Document *doc) {
  unsigned row = doc->keywordSet;
  if (row >= KEYWORD_ROWS || !KeywordSets[row].loaded) return nullptr;
  return &KeywordSets[row];
}

static void colorWith(Document *doc, const uint8_t *text, CellAttribute *cells, int count,
                      int kind, int *inComment, bool all) {
  if (!text || !cells || count <= 0 || kind == COLOR_KIND_NONE) return;
  RowColor rc = {};
  rc.text = text;
  rc.cells = cells;
  rc.count = count;
  rc.kind = kind;
  rc.fixed = doc->fixedCells;
  rc.foldCase = kind == COLOR_KIND_ASM;
  bool full = kind == COLOR_KIND_C || kind == COLOR_KIND_ASM;
  rc.strings = full && (all || doc->colorStrings);
  rc.comments = full && (all || doc->colorComments);
  if (all || doc->colorKeywords) rc.set = documentSet(doc);
  if (!full && !rc.set) return;
  colorRow(&rc, inComment);
}

void ColorLine(Document *doc, const uint8_t *text, CellAttribute *cells, int count, int kind,
               int inComment) {
  if (!doc) return;
  int state = inComment ? 1 : 0;
  colorWith(doc, text, cells, count, kind, &state, false);
}

// ---- macro source --------------------------------------------------------------------

static inline bool macroWordStart(unsigned c) {
  return isAlpha(c) || c == '_' || c == '$' || c == '@';
}
static inline bool macroWordChar(unsigned c) { return macroWordStart(c) || isDigit(c); }

static int macroLookup(const uint8_t *t, int n) {
  const MacroKeywordSet *m = &MacroKeywords;
  uint32_t h = KeywordHash(t, n);
  for (int probe = 0; probe < KEYWORD_PROBES; probe++) {
    uint16_t off = m->hash[h & (MACRO_HASH_SLOTS - 1)];
    if (off == KEYWORD_SLOT_EMPTY) return -1;
    const uint8_t *k = (const uint8_t *)m->pool + off;
    if (fold(k[0]) == fold(t[0]) && fold(k[1]) == fold(t[1]) &&
        std::strlen((const char *)k) == (size_t)n) {
      bool exact = macroGroup(off) == 1;
      int i = 2;
      while (i < n && (exact ? k[i] == t[i] : fold(k[i]) == fold(t[i]))) i++;
      if (i == n) return off;
    }
    h += probeStep(probe, t[n - 1]);
  }
  return -1;
}

void ColorMacroLine(Document *doc, const uint8_t *text, CellAttribute *cells, int count) {
  if (!text || !cells || count <= 0) return;
  bool strings = !doc || doc->colorStrings;
  bool comments = !doc || doc->colorComments;
  bool keywords = (!doc || doc->colorKeywords) && MacroKeywords.built;
  int fixed = doc ? doc->fixedCells : 1;
  int i = 0;
  while (i < count && (text[i] == ' ' || text[i] == '\t')) i++;
  while (i < count) {
    uint8_t b = text[i];
    if (b == '"' || b == '`') {
      int j = i + 1;
      while (j < count && text[j] != b) j += charStep(text, j);
      if (strings) fillRange(cells, count, i, j, CELL_STRING, fixed);
      i = j + 1;
    } else if (b == '\'') {
      if (comments) fillRange(cells, count, i, count - 1, CELL_COMMENT, fixed);
      return;
    } else if (IsSjisLead(b)) {
      i += 2;
    } else if (macroWordStart(b) && cells[i] == CELL_TEXT) {
      int j = i + 1;
      while (j < count && macroWordChar(text[j]) && cells[j] == CELL_TEXT) j++;
      if (keywords && j - i >= 2) {
        int off = macroLookup(text + i, j - i);
        if (off >= 0) std::memset(cells + i, CELL_KEYWORD + macroGroup((uint32_t)off), (size_t)(j - i));
      }
      i = j;
    } else {
      i++;
    }
  }
}

// ---- printing -------------------------------------------------------------------------

void ColorPrintLine(Document *doc, const uint8_t *text, CellAttribute *cells, int count,
                    uint8_t *copy) {
  if (!text || !cells) {
    printInComment = 0;
    return;
  }
  if (!doc || !copy || count < 0) return;
  if (count > PRINT_LINE_CELLS - 1) count = PRINT_LINE_CELLS - 1;
  std::memset(cells, CELL_TEXT, (size_t)count + 1);
  std::memcpy(copy, text, (size_t)count);
  copy[count] = 0;
  int lang = doc->language;
  if (lang == 4) {
    ColorMacroLine(nullptr, copy, cells, count);
    return;
  }
  colorWith(doc, copy, cells, count, lang, &printInComment, true);
}

// ---- checks -------------------------------------------------------------------------------

int KeywordSetCheck(int row) {
  if (row < 0 || row >= KEYWORD_ROWS) return 0;
  const KeywordSet *set = &KeywordSets[row];
  if (!set->loaded) return !set->hash && !set->pool && !set->buckets;  // (4)
  for (int s = 0; s < KEYWORD_HASH_SLOTS; s++) {  // (1)
    uint16_t off = set->hash[s];
    if (off == KEYWORD_SLOT_EMPTY) continue;
    if (off >= set->poolUsed) return 0;
    const uint8_t *k = (const uint8_t *)set->pool + off;
    if (!isWordStart(k[0])) return 0;
    for (const uint8_t *p = k; *p; p++)
      if (!isWordChar(*p)) return 0;
  }
  for (int c = 0; c < 256; c++) {  // (2), (3)
    unsigned b = set->firstIndex[c];
    if (b == KEYWORD_NO_BUCKET) continue;
    if ((int)b >= set->bucketCount) return 0;
    const KeywordBucket *bk = &set->buckets[b];
    for (int i = 0; i < bk->count; i++) {
      const KeywordItem *it = &bk->items[i];
      if (it->offset + (uint32_t)it->length >= set->poolUsed) return 0;
      const char *k = set->pool + it->offset;
      if (std::strlen(k) != it->length || upper((uint8_t)k[0]) != (unsigned)c) return 0;
    }
  }
  return 1;
}
