// search -- the search state of the editor (options, find string, replace
// pair, histories, section "SEARCH", the equivalence table of
// "BVFIND1.TXT"), the pattern escape reader, and the two scans that look for
// the compiled find string through a Document and show the match.
#ifndef BV_SEARCH_SEARCH_H
#define BV_SEARCH_SEARCH_H

#include <cstdint>

#include "lib/yprofile.h"

struct Document;

// The option set; Incremental and equivalence are not saved.
struct SearchOptionSet {
  int caseSensitive;  // "Case": compare as they are; off folds single-byte letters
  int word;           // "Word": whole words only
  int fromTop;        // "FromTop": replace from the start of the document
  int goBack;         // "GoBack": back to the starting line after replacing
  int stopMark;       // "StopMark": stop at a marked line
  int incremental;    // the find dialog searches while typing
  int equivalence;    // double-byte characters through the equivalence table
};
extern SearchOptionSet SearchOptions;

enum {
  SEARCH_TEXT_SIZE = 69,    // LastFind, LastRFind, LastRReplace, history entries
  SEARCH_HISTORY = 20,
  SEARCH_HISTORY_KEEP = 64, // bytes an entry keeps when read from the settings: all a command stores
  SEARCH_READ_SIZE = 255,   // buffer a settings value is read into
  FIND_STATUS_MAX = 80,     // FindStatusText output, without the terminator
  REPLACE_STATUS_MAX = 128, // ReplaceStatusText output, without the terminator

  // Result codes of the scans
  SEARCH_FOUND = 0,
  SEARCH_NOT_FOUND = 1,
  SEARCH_ERROR = 2,
  SEARCH_ESCAPE = 3,
  SEARCH_MARK_STOP = 4,

  // LastSearchKind
  SEARCH_KIND_DOWN = 0,
  SEARCH_KIND_UP = 1,
  SEARCH_KIND_REPLACE = 2,
};

extern char LastFind[SEARCH_TEXT_SIZE];
extern char LastRFind[SEARCH_TEXT_SIZE];
extern char LastRReplace[SEARCH_TEXT_SIZE];
// Newest first; the entries point into one zero-filled block each (null
// before SearchLoadSettings), so a most-recently-used push moves pointers.
extern char *FindHistory[SEARCH_HISTORY];
extern char *ReplaceHistory[SEARCH_HISTORY];

extern int SearchFound;          // the last search found its text
// The status text of a search stopped at a marked line.
extern const char MarkStopText[];
extern int32_t LastSearchLine;   // line of the last find, or where Escape stopped
extern int LastSearchKind;       // SEARCH_KIND_*
extern int ReplaceAllRunning;    // a replace-all runs the downward scan
extern int SearchSettingsChanged;
// 1 (the default): the scans pass over lines that lack the pattern's literal
// without converting them, and the downward scan looks for it in whole
// blocks; 0: every line is converted and matched (the tests compare the two).
extern int SearchFastPath;
// 1 (the default): a scan that finds its text marks the match (the anchor
// at its end, matchShown, the host's showMatch); a replace-all pass, which
// replaces each match at once, sets 0 for its scans.
extern int SearchMarksMatch;

// The cursor's place in line terms, as the last scan that found its text
// left it (or a replace-all pass after its replacement): good only while
// the cursor stays at row, offset and the document is not edited.  A pass
// edits only through its own replacements, so its scans start from it
// instead of looking the cursor's line up again, and its replacements take
// the match's line from it.
struct SearchPlace {
  Document *doc;           // null: nothing known
  int32_t row, offset;     // the cursor it stands for
  uint32_t totalRows;      // the document's rows then
  int32_t line, index;     // the cursor's line and its byte in the line
  int32_t lineRow;         // the line's first row
  int32_t rows;            // the line's rows; -1 unknown
  unsigned flags;          // the line's flags (with rows)
};
extern SearchPlace CursorPlace;
// 1 when CursorPlace stands for doc's cursor.
bool CursorPlaceHolds(const Document *doc);

// 0x3000 representatives indexed by EquivalenceIndex; null when absent.
extern uint16_t *EquivalenceTable;

int SearchLoadSettings(ProfileHandle *h);
void SearchSaveSettings(ProfileHandle *h);
// Loads "BVFIND1.TXT" (any path for tests): 1 loaded, 0 absent.
int LoadEquivalenceTable(const char *path);
void FreeEquivalenceTable();

// The scans: SEARCH_* results.  delta: see the engine's comment.
int SearchDown(Document *doc, int32_t *matchLength, int delta);
int SearchUp(Document *doc, int delta);
int SearchAndReport(Document *doc, int down, int delta);

bool HasFindText();
// out: at least FIND_STATUS_MAX + 1 bytes.
void FindStatusText(char *out);
// out (null allowed): at least REPLACE_STATUS_MAX + 1 bytes.
int ReplaceStatusText(char *out);
void ShowSearchProgress(Document *doc, int32_t line);
bool IsEscapePressed();

// The escape reader of the pattern language.
int ReadPatternChar(const char **p);
// Escapes the metacharacters of a text in place (see search.cpp).
void EscapeFindText(char *text, int size);
// The bytes a replacement text stands for (out needs 2 * strlen(text)
// bytes; no terminator is written); -1 on a bad escape.
int UnescapeText(const char *text, char *out);
// ReadPatternChar with the case folding chosen by the caller.
int ReadPatternCharFold(const char **p, int fold);

#endif
