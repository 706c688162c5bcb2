// list -- the outline scanner: the one editor-wide OutlineList, built by
// ListScan from a Document for one list kind (preprocessor lines, function
// heads, marks, includes, user strings, case labels, struct heads, comments,
// control statements, headings), the forum-log and mail parsers that fill
// its thread records, and the thread ordering of those lists.
#ifndef BV_SEARCH_LIST_H
#define BV_SEARCH_LIST_H

#include <cstdint>

struct Document;

enum {
  // List kinds
  LIST_PREPROCESSOR = 0,
  LIST_FUNCTION = 1,
  LIST_MARK = 2,
  LIST_INCLUDE_DEFINE = 3,
  LIST_USER = 4,
  LIST_CASE = 5,
  LIST_STRUCT = 6,
  LIST_COMMENT = 7,
  LIST_CLANGUAGE = 8,
  LIST_CAPTION = 9,

  // Languages of a Document
  LANG_NONE = 0,
  LANG_C = 1,
  LANG_ASM = 2,
  LANG_HELP = 3,
  LANG_MACRO = 4,
  LANG_NIFTY = 5,
  LANG_INI = 6,
  LANG_PCVAN = 7,
  LANG_MAIL = 8,

  LIST_MAX_ENTRIES = 10000,
  LIST_POINTERS = 10002,
  LIST_CHUNK_SIZE = 65000,
  LIST_CHUNK_START_LIMIT = 64000,  // an entry never begins past this in a chunk
  LIST_CHUNKS = 21,                // the first chunk and at most 20 more
  LIST_ENTRY_MAX = 500,            // bytes of an entry (and of a scanned line)
  LIST_SUBJECTS = 255,             // index 255: the pool is full
  LIST_SUBJECT_MAX = 100,
  LIST_NAME_SIZE = 80,             // CFunctionName's buffer
  LIST_NAME_COLUMNS = 25,          // the name column of C and macro entries
  LIST_USER_STRINGS = 10,
  LIST_USER_STRING_SIZE = 64,
  LIST_POLL_LINES = 202,
  LIST_ROOM_CELLS = 30,            // full-width spaces of the thread room
  LIST_TREE_DEPTH = 30,

  // ThreadRecord.message
  THREAD_NO_MESSAGE = 0xFFFF,
  THREAD_PLACED = 0xFFFE,

  // AsmConditionalKind
  ASM_COND_NONE = 0,
  ASM_COND_IF = 1,
  ASM_COND_ELIF = 2,
  ASM_COND_ELSE = 3,
  ASM_COND_ENDIF = 4,
};

// One entry's place in a message thread.
struct ThreadRecord {
  uint16_t message;     // THREAD_NO_MESSAGE, THREAD_PLACED, or the message number
  uint16_t answers;     // the message it answers, 0xFFFF none
  uint8_t subjectStart; // 1 on the extra entry that opens a subject
  uint8_t subject;      // subject index, 0xFF none
  char *id;             // the mail's Message-Id (copied), or null
};

// The list.  Invariants:
//   (1) entries[0..count) point into chunks[0..chunkCount), count <= 10000;
//   (2) an entry is zero-terminated and at most LIST_ENTRY_MAX bytes long;
//   (3) threads[i] belongs to entries[i];
//   (4) subjectCount <= LIST_SUBJECTS; subjects[i] holds at most 100 bytes.
struct OutlineList {
  char *chunks[LIST_CHUNKS];
  int32_t chunkCount;
  int32_t chunkUsed;        // bytes used in the last chunk
  char **entries;           // LIST_POINTERS
  ThreadRecord *threads;    // LIST_POINTERS
  int32_t count;
  int32_t kind;             // the list kind in effect (set by the caller)
  int32_t current;          // the entry nearest the cursor (the caller's)
  int32_t caretColumn;      // (the caller's)
  Document *doc;
  int32_t resident;         // the list goes to the resident list: no progress text
  int32_t stopRow, stopLine;  // where a scan stopped early; -1, -1 when it ran through
  char *subjects;           // LIST_SUBJECTS x (LIST_SUBJECT_MAX + 1)
  int32_t subjectCount;
  int32_t currentSubject;
  int32_t subjectAdded;     // the last SubjectIntern added a subject
};
extern OutlineList OutlineListState;

// Settings: looser C function heads (section Mode); the user strings of the
// User list, separated by commas; thread ordering of forum and mail lists.
extern int32_t CFuncNoArg;
extern char ListUserString[LIST_USER_STRING_SIZE];
extern int32_t ListThreadOrdering;
// The heading test of painting (its level 0-4, or -1).  Null: no line is a
// heading.
extern int (*ListHeadingLevel)(Document *doc, const char *text, int length);

int ListAlloc();
void ListFree();
// Scans for OutlineListState.kind; kinds 5 and 8 start at the line of
// `startRow`, the others at the first line.  Returns the number of entries.
int ListScan(Document *doc, int32_t startRow);
// Orders a forum or mail list of kind 1 into reply trees (the list's
// document gives the language).  1 ordered, 0 left in scan order.
int ListOrderThreads();

int SubjectIntern(const char *text, int length);
int IsProcLine(const char *line);
int CFunctionName(char *name, const char *line);
int AsmConditionalKind(const char *line, const char *two, int length);
const char *FindWordInLine(const char *text, int length, const char *word);
int IsIdentFirstChar(int c);
int IsIdentChar(int c);
// The parsers: with a null line they reset their state; index -1 only
// tests whether the line is a message header.  1 when the line was taken.
int NiftyLine(const char *line, int length, int32_t index);
int PcvanLine(const char *line, int length, int32_t index);
// continuation: the line continues the one before (no header can start it).
int MailLine(const char *line, int length, int32_t index, int continuation);

// The walk behind ListScan, for tests: checks invariants (1)-(4).
int ListCheck();

#endif
