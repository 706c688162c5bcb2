// regexp -- the find-string matcher: compiling a pattern text into 16-bit
// codes, turning a line of Shift-JIS text into the same codes, and finding
// the leftmost match.
//
// The pattern language is a small glob: ^ at the start, $ at the end, ? any
// one character, * any run, and backslash escapes (\$ \* \? \\ \^ \n \t
// \xHH).  Comparison is on codes, so a double-byte character is one code and
// is never matched by half.
#ifndef BV_SEARCH_REGEXP_H
#define BV_SEARCH_REGEXP_H

#include <cstdint>

typedef uint16_t PatternCode;

enum : PatternCode {
  PC_NUL = 0xFD00,          // a NUL byte of the text
  PC_ESCAPED = 0xFF00,      // + b: the stored pair 0xFF, b (a lone byte)
  PC_SPECIAL = 0xFE00,      // codes at or above this are no plain double-byte code
  PC_START = 0xFE5E,        // ^ as the first code
  PC_END = 0xFE24,          // $ as the last character, or \n
  PC_ANY = 0xFE3F,          // ?
  PC_STAR = 0xFE2A,         // *, always followed by PC_ANY
  PC_BAD_ESCAPE = 0xFEFF,   // ReadPatternChar: not an escape
};

enum {
  PATTERN_CODES = 256,      // PatternCodes: 255 codes and the terminator
  LINE_CODES = 4146,        // LineCodes: a stored line's bytes and the terminator
  PATTERN_MAX_STARS = 5,

  // PatternFlags
  PF_START = 1,             // starts with the start anchor
  PF_DOLLAR = 2,            // holds a $ (anchor or literal) or \n became the end anchor
  PF_STAR = 4,
  PF_ANY = 8,

  // CompilePattern results
  COMPILE_OK = 0,
  COMPILE_SYNTAX = 1,       // empty, starts with a newline, bad escape, sixth star
  COMPILE_NO_BUFFER = 2,
  COMPILE_TOO_LONG = 3,

  EQUIV_ENTRIES = 0x3000,   // EquivalenceTable entries
};

// The compiled find pattern, the converted line and the flags of the last
// compilation (one of each for the editor).  LineCodes is allocated by
// SearchLoadSettings; null before that.
extern PatternCode PatternCodes[PATTERN_CODES];
extern PatternCode *LineCodes;
extern int PatternFlags;
extern int EquivalenceUsed;

int CompilePattern(const char *text, PatternCode *codes, int capacity, int *flags,
                   int *equivalenceUsed);
// CompilePattern into PatternCodes; true when it compiled.
bool CompileFindPattern(const char *text, int *flags, int *equivalenceUsed);
// n bytes into codes plus the terminator (codes has room for n + 1);
// caseSensitive 0 folds single-byte letters as the pattern reader does.
bool LineToCodes(PatternCode *codes, const uint8_t *bytes, int n, int caseSensitive);
// Leftmost match of PatternCodes in codes (from LineToCodes): byte offset and
// byte length in the converted bytes.
bool MatchLine(const PatternCode *codes, int *start, int *length);
// False when n bytes of a line cannot hold a match of PatternCodes (they
// lack the bytes of a run of its plain codes), so the scan need not convert
// them; true otherwise.  Prepares the literal filter below on demand.
bool LineMayMatch(const uint8_t *bytes, int n, int caseSensitive);

// The literal filter behind LineMayMatch: the bytes of the run of plain
// codes of PatternCodes that is likely rarest in a text.  LiteralPrepare
// builds it for the folding given (again only when PatternCodes, the folding,
// the equivalence option or the mode changed) and returns its length in
// bytes, 0 when the pattern has no run that names its bytes.
int LiteralPrepare(int caseSensitive);
int LiteralLength();
// The first start in [p, end) where the prepared literal's bytes stand (any
// byte boundary, also inside a character), or null; p itself for no literal.
const uint8_t *LiteralFind(const uint8_t *p, const uint8_t *end);
// LineMayMatch with the filter as prepared.
bool LiteralMayMatch(const uint8_t *bytes, int n);
// 1 when the prepared literal has bytes and none of them is 0xFF, CR or LF:
// it then also stands in the file bytes a Shift-JIS line was read from
// wherever it stands in the line (the escapes only put 0xFF in front of
// bytes, and the line ends are dropped).
int LiteralInFileBytes();
// 1 when the prepared literal is the pattern's start after ^: it can only
// match at the start of a line.
int LiteralAnchored();
// 1 when the prepared literal is the whole pattern (no anchor, no ? or *):
// wherever its bytes stand at a character start of a line, the pattern
// matches there.
int LiteralIsPattern();
// The first or last code of PatternCodes when below 256, else 255 (the last
// of an empty pattern is 0): for the whole-word test.
int FirstPatternCode();
int LastPatternCode();

// The linear index of a double-byte code; a code below 256 is returned as
// it is.
int EquivalenceIndex(PatternCode code);
// The representative of a double-byte code when the equivalence option is on
// and the table has one; *mapped (may be null) tells whether it did.
PatternCode MapEquivalent(PatternCode code, int *mapped);

// Single-byte case folding of the pattern reader and of LineToCodes.
int FoldByte(int b);

#endif
