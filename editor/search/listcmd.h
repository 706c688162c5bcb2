// listcmd -- what the List commands do around the outline scanner: the
// cache of the last list, the run of one list kind up to the entry nearest
// the cursor, the texts of the list dialog, the history of user strings
// (section "SEARCH", ListUser1..ListUser10), and the searches for the next
// or previous section and heading line.  The dialogs are the window layer's
// (view/win32/listdlg.cpp).
#ifndef BV_SEARCH_LISTCMD_H
#define BV_SEARCH_LISTCMD_H

#include <cstdint>

#include "lib/yprofile.h"

struct Document;

enum {
  LIST_KINDS = 10,
  LIST_KIND_LAST = -1,      // ListIsCurrent: the kind of the last list
  LIST_KIND_RESIDENT = -2,  // ListIsCurrent: the resident list's kind
  LIST_USER_ENTRY = 70,     // bytes of a history entry (64 used)
  LIST_COUNTS_SIZE = 128,
  LIST_RESIDENT_READ = -1000,  // ListResidentMode: read only
};

// The last list's cache key.  changeSerial is the store's change serial of
// the document, which no save resets (the edit counter goes back to 0 on a
// save, so two different texts could show the same counter).
struct ListCacheKey {
  int32_t kind;
  Document *doc;
  uint8_t modified;
  uint32_t fileSize;
  int16_t activation;
  uint32_t changeSerial;
  uint8_t countsRows;       // LineScr
  uint8_t language;
  uint16_t markChanges;
  uint32_t totalRows;
  int32_t invalid;          // 1: the next list scans again
};
extern ListCacheKey ListCache;
extern int32_t ResidentListKind;  // -1 before the first resident list
extern char *ListUserHistory[10];  // newest first; null before ListUserLoad

// Runs the scan of `kind` for doc when the cache is not current, orders
// threads, and sets OutlineListState.current to the entry nearest the
// cursor.  The number of entries, or 0 (the empty message shown, the list
// freed) when there is none.  resident: the list goes to the resident list.
int ListPrepare(Document *doc, int kind, int resident);
// Records the cache key for the list just shown.
void ListRecordKey(Document *doc);
int ListIsCurrent(Document *doc, int kind);
void ListInvalidate();
void ListUserReset();
// set 0: read (-1 on, 0 off); else the ordering becomes value (nonzero = on).
int ListThreadMode(int set, int value);
int ListResidentMode(int value);
int ListUserLoad(ProfileHandle *h);
void ListUserSave(ProfileHandle *h);

// The kind ListFunction runs for the document (1, or 9 without a language).
int ListFunctionKind(const Document *doc);
// The number at the start of entry i (after the name column of C and macro
// function lists).
int32_t ListEntryNumber(int i);
// The cursor's number as the entries count it.
int32_t ListCursorNumber(Document *doc);
const char *ListTitle(int kind, int language);
const char *ListMissingName(int kind);
int ListHelpTopic(int kind);
int ListTypeColumn(int kind, int language);
// The counts line of the list dialog: entries, the cursor line, the stop.
void ListCountsText(Document *doc, char *out, int size);

// A section line of the document's language (language 0: a heading).
int LineIsSection(Document *doc, const char *text, int length, int language);
// The bracket searches (caption: headings whatever the language); 1 when a
// line was found and the cursor moved there.
int SearchSection(Document *doc, int down, int caption);

// Binds the List commands and the section searches (view/win32/listdlg.cpp;
// called by the wiring).
void ListDialogBind();

#endif
