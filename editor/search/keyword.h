// keyword -- the three keyword files, the built-in keyword set of macro
// sources, and the colouring of a row's cells by strings, comments and
// keywords (CellAttribute classes).
//
// Painting and printing hand a row as display text with one attribute byte
// per byte of that text (a tab already spread over its cells, an escaped byte
// already shown as two hex digits), so text[i] and cells[i] always describe
// the same cell.  The text must be readable one byte past the count.
#ifndef BV_SEARCH_KEYWORD_H
#define BV_SEARCH_KEYWORD_H

#include <cstddef>
#include <cstdint>

struct Document;

// CellAttribute: one byte per display cell; the class is the low seven bits.
typedef uint8_t CellAttribute;
enum {
  CELL_TAB_MIN = 1,        // 1-8: first cell of a tab of that many cells
  CELL_TAB_MAX = 8,
  CELL_TEXT = 50,
  CELL_CONTROL = 51,
  CELL_ESCAPED = 52,       // a stored lone byte
  CELL_COMMENT = 53,
  CELL_STRING = 54,
  CELL_ZEN_SPACE = 55,
  CELL_KEYWORD = 60,       // 60 + group 0-5
  CELL_HEADING = 70,       // 70 + level 0-4
  CELL_END = 80,
  CELL_SECOND = 0x80,      // second cell of a double-byte character, further tab cells
  CELL_CLASS = 0x7F,
};

enum {
  KEYWORD_ROWS = 3,
  KEYWORD_GROUPS = 6,
  KEYWORD_HASH_SLOTS = 8192,
  KEYWORD_SLOT_EMPTY = 0xFFFF,
  KEYWORD_POOL_SIZE = 0xFC00,
  KEYWORD_POOL_FULL = 0xF800,   // reading stops once the pool holds this much
  KEYWORD_LINE_SIZE = 512,      // a keyword file line is read into this buffer
  KEYWORD_PROBES = 128,
  KEYWORD_BUCKETS = 256,
  KEYWORD_BUCKET_STEP = 50,     // item array: first capacity and growth
  KEYWORD_NO_BUCKET = 0xFF,
  KEYWORD_FILE_NAME_SIZE = 128,

  MACRO_HASH_SLOTS = 2048,
  MACRO_GROUPS = 3,

  // Group flags
  KEYWORD_OUTSIDE_COMMENTS = 0,
  KEYWORD_ALSO_IN_COMMENTS = 1,
  KEYWORD_ONLY_IN_COMMENTS = 2,

  // Kinds of ColorLine (from the document's Language)
  COLOR_KIND_C = 1,
  COLOR_KIND_ASM = 2,
  COLOR_KIND_NONE = 6,          // INI files: nothing is coloured

  PRINT_LINE_CELLS = 4097,      // ColorPrintLine fills at most this many cells
};

// One keyword of a bucket (8 bytes).
struct KeywordItem {
  uint16_t offset;   // pool offset of the keyword
  uint8_t length;
  uint8_t first[4];  // zero-filled when shorter
  uint8_t last;
};
static_assert(sizeof(KeywordItem) == 8, "a bucket item is 8 bytes");

// The keywords whose upper-cased first byte is the same.
struct KeywordBucket {
  uint8_t second[32];    // set of upper-cased second bytes; all set for a one-byte keyword
  KeywordItem *items;
  uint16_t count;
  uint16_t capacity;
};

// One keyword file.  Invariants once loaded:
//   (1) every hash slot is KEYWORD_SLOT_EMPTY or the pool offset of a
//       zero-terminated identifier keyword;
//   (2) every item offset names its keyword in the pool, `length` bytes long;
//   (3) firstIndex[c] is KEYWORD_NO_BUCKET or below bucketCount.
struct KeywordSet {
  uint8_t loaded;
  uint16_t *hash;                       // KEYWORD_HASH_SLOTS
  char *pool;                           // keywords back to back
  uint32_t poolUsed;
  uint32_t groupEnd[KEYWORD_GROUPS];    // pool offsets
  uint8_t groupFlag[KEYWORD_GROUPS];    // KEYWORD_OUTSIDE_COMMENTS ...
  uint8_t hasBuckets;
  uint8_t firstIndex[256];
  KeywordBucket *buckets;
  int32_t bucketCount;
};
extern KeywordSet KeywordSets[KEYWORD_ROWS];

// The macro sources' set: statements (group 0), functions (1), the macro
// symbol names with "@" in front (2).
struct MacroKeywordSet {
  uint8_t built;
  uint16_t *hash;                       // MACRO_HASH_SLOTS
  char *pool;
  uint32_t poolUsed;
  uint32_t groupEnd[MACRO_GROUPS];
};
extern MacroKeywordSet MacroKeywords;

// Settings of section Mode: the keyword file of each row.
extern char KeyWordFile[KEYWORD_FILE_NAME_SIZE];
extern char KeyWordFile2[KEYWORD_FILE_NAME_SIZE];
extern char KeyWordFile3[KEYWORD_FILE_NAME_SIZE];

// Clears row 0..2 and loads the file into it: 1 done (or an empty name), 0
// when the file cannot be opened or memory runs out (traced).
int LoadKeywordFile(int row, const char *fileName);
int LoadKeywordFiles();
void FreeKeywordFile(int row);
void FreeKeywordFiles();

// Builds the macro set from the library's statement and function words and
// the names of the macro symbol table: `symbols` points at the first of its
// records, each `symbolSize` bytes and starting with its name pointer; the
// table ends at a null name.  0 when memory runs out (traced), else 1.
int BuildMacroKeywords(const char *const *statements, int statementCount,
                       const char *const *functions, int functionCount,
                       const void *symbols, size_t symbolSize);
void FreeMacroKeywords();

// Sets the class of `count` cells, keeping bit 0x80; control characters and
// escaped bytes keep theirs, tab first cells too unless `fixedCells`.
void FillAttribute(CellAttribute *cells, int count, int cls, int fixedCells);

// Marks strings, comments and keywords of one row for painting.
void ColorLine(Document *doc, const uint8_t *text, CellAttribute *cells, int count, int kind,
               int inComment);
// The same for macro source; doc null (printing): everything on.
void ColorMacroLine(Document *doc, const uint8_t *text, CellAttribute *cells, int count);
// Prepares (count + 1 cells of 50, at most PRINT_LINE_CELLS) and colours one
// line for printing; `copy` receives the line and a terminator (count + 1
// bytes).  A null text or null cells resets the block-comment state only.
void ColorPrintLine(Document *doc, const uint8_t *text, CellAttribute *cells, int count,
                    uint8_t *copy);

// The keyword hash of the identifier path: used by the loader, the lookups
// and the macro set alike.
uint32_t KeywordHash(const uint8_t *word, int length);
// The group of a pool offset of row `row`.
int KeywordGroup(const KeywordSet *set, uint32_t offset);
// Checks the invariants of a row (tests, debug): 1 when they hold.
int KeywordSetCheck(int row);

#endif
