// tagchar -- the tag jumps and the short-cut texts: the file-and-line parser
// of a message line, the opening of a file at a line, the look-up of a word
// in the tag file, the history of ten jump origins, and the short-cut list
// read from a short-cut file with the typing of its texts.  The dialogs and
// the command handlers are the window layer's (view/win32/tagdlg.cpp).
#ifndef BV_SEARCH_TAGCHAR_H
#define BV_SEARCH_TAGCHAR_H

#include <cstdint>

struct Document;

enum {
  TAG_PATH_SIZE = 270,        // a file name, a line taken from a document
  TAG_HISTORY = 10,
  TAG_CANDIDATES = 20,
  TAG_READ_PIECE = 269,       // bytes of a tag-file line looked at
  TAG_WORD_MAX = 128,
  TAG_LOOK_AROUND = 200,      // lines around the tag's line searched for the word
  TAG_READ_AHEAD = 1000,      // lines read past the target before the jump
  TAG_NAME_SHOWN = 80,        // bytes of a name in "ファイルが見つかりません %s"

  SHORT_POOL = 0xFC00,
  SHORT_POOL_LIMIT = 63512,   // reading stops once the pool holds this much
  SHORT_ENTRIES = 4096,
  SHORT_ENTRY_MAX = 4086,
  SHORT_LINE_PIECE = 256,
  SHORT_OFFSET_BYTES = 2,     // the offset of the typed text within an entry
  SHORT_TYPE_UNCHANGED = 256,  // texts this long are typed without escapes

  // TagJumpTo results
  TAGJUMP_FAILED = 0,
  TAGJUMP_DONE = 1,
};

// Settings the jumps read (section Mode and @TagFilename$); null: empty.
struct TagSettings {
  const char *tagDirectory;      // TagDirectory
  const char *includeDir;        // IncludeDir, directories separated by ';'
  const char *workingDirectory;  // the editor's working directory
  const char *tagFileName;       // @TagFilename$; empty: "TAGS"
};
extern TagSettings TagSetting;

// One origin of a jump.  An empty name ends the list.
struct JumpHistoryEntry {
  int32_t line;        // counted from 0
  int16_t slot;        // the document's slot when it had no file
  char name[TAG_PATH_SIZE];  // "(無題)" for an untitled document
};
static_assert(sizeof(JumpHistoryEntry) == 276, "line, slot, name");

// Null until the first jump.
extern JumpHistoryEntry *JumpHistory;

// The line number of a message line and, in place, the text cut to the file
// name; -1 when it holds no line number or no name.
int32_t ParseFileAndLine(char *text);
// An "#include" line: the name between the brackets or quotes into out
// (size bytes); 1, or 0 when the line is no include line.
int IncludeLineName(const char *line, char *out, int size);
// Opens the named file at the named line (includeMode: also along
// IncludeDir).  TAGJUMP_DONE, or TAGJUMP_FAILED after a beep and a message.
int TagJumpTo(Document *doc, const char *text, int includeMode);
// The lines read before a jump to line (from 1): the look-ahead added,
// INT32_MAX at most.
int32_t TagReadTarget(int32_t line);

// The tag file's path: the tag directory with a '/', then the file name.
void TagFilePath(char *out, int size);
// The tag file's lines holding "[word]" (not at the line start), control
// characters as blanks, each allocated into out; the count (at most max), or
// -1 when the file cannot be opened.
int ReadTagCandidates(const char *path, const char *word, char open, char close, char **out,
                      int max);
// A chosen tag line made absolute: the tag directory put before a relative
// name, inside the name's quotes when it has them or the directory holds a
// blank (so that ParseFileAndLine reads the whole path back).  out:
// TAG_PATH_SIZE bytes.
void TagLineAbsolute(const char *line, char *out);
// The line nearest `around` (within TAG_LOOK_AROUND) that holds the word, or
// -1.
int32_t NearestWordLine(Document *doc, int32_t around, const char *word);

void PushTagHistory(Document *doc);
int HasJumpHistory();
int JumpHistoryCount();
// Entry i leaves the history; those after it move up.
void JumpHistoryRemove(int i);
void FreeJumpHistory();

// The short-cut list: entries[i] points at the 16-bit offset of the text to
// type within the entry, followed by the entry (display text).
struct ShortList {
  char *pool;
  char **entries;
  int32_t count;
  int32_t used;
};
extern ShortList ShortCutList;
// Loads the list from a short-cut file: the number of entries (0 on failure;
// -1 when the file cannot be opened).
int ReadShortFile(const char *name);
void FreeShortList();
const char *ShortEntryText(int i);     // what the list shows
const char *ShortEntryInsert(int i);   // what is typed
// Types the text into doc (escapes \\, \t, \n below SHORT_TYPE_UNCHANGED
// bytes), as one undo step.
void InsertShortText(Document *doc, const char *text);

// Binds the tag-jump and short-cut commands (view/win32/tagdlg.cpp; called
// by the wiring).
void TagDialogBind();

#endif
