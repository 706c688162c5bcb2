// recent -- the list of the 60 most recently edited files (where each window
// stood, cursor, top line, jump list, marked lines), and document window
// titles.  The settings section that keeps the list between runs reads and
// writes RecentFiles directly; every other change goes through the calls here.
#ifndef BV_STORE_RECENT_H
#define BV_STORE_RECENT_H

#include <cstddef>
#include <cstdint>

#include "lib/bvcore.h"
#include "editor/store/waits.h"
#include "lib/hostrec.h"

struct Document;

enum {
  RECENT_FILES = 60,
  RECENT_JUMPS = 5,
  RECENT_MARKS = 30,
  RECENT_PATH_SIZE = 270,
  DOC_TITLE_SIZE = RECENT_PATH_SIZE + 2,  // a path or name and ":1" / ":2"
};

// One entry, the most recent first.  An empty path marks a free entry.
struct RecentFile {
  int32_t left, top, width, height;  // window placement
  int32_t cursorOffset;              // cursor byte offset in its line
  int32_t topLine;
  int32_t cursorLine;
  int32_t lastEditLine;
  int32_t jumpList[RECENT_JUMPS];    // lines, -1 empty
  int32_t marks[RECENT_MARKS];       // marked lines ascending, -1 ends the list
  uint32_t time;                     // local DOS date and time of the last update
  char path[RECENT_PATH_SIZE];
  uint8_t reserved[5];               // kept with the entry
};
static_assert(offsetof(RecentFile, cursorOffset) == 16 && offsetof(RecentFile, jumpList) == 32 &&
                  offsetof(RecentFile, marks) == 52 && offsetof(RecentFile, time) == 172 &&
                  offsetof(RecentFile, path) == 176 && offsetof(RecentFile, reserved) == 446,
              "the entry's layout");

// RECENT_FILES entries, zero-filled, made by AllocDocumentBuffers and freed
// with the table's other side buffers; null before.
extern RecentFile *RecentFiles;

// What the list needs of the windows around it.  Every entry may stay at its default.
struct RecentHooks {
  // The resident list's refresh for a changed recent list.  Default: nothing.
  void (*residentListRefresh)() = DoesNothing;
  // The documents of the open document windows, from the top of the window
  // order down, into out (at most max); a window without a document gives a
  // null entry.  The count.  Default: no windows.
  int (*documentWindows)(Document **out, int max) = DoesNothing;
};
#define RECENT_HOOK_ROWS(X) \
  X(residentListRefresh, nullptr) \
  X(documentWindows, nullptr)
HOST_RECORD_DECLARE(RecentHooks, RecentHook)

// TitlePath: titles show the full path.  The command layer points this at
// its setting; null: off.
extern const int32_t *TitleShowsPath;

// Moves the document's entry to the front (a new one when the path is not in
// the list; the last entry then drops out).  Unless positionOnly, stores the
// document's placement, cursor, top line, last edit line, jump list, marks and
// the time.  Only file documents with a name other than "(無題)".
void UpdateRecentList(Document *doc, int positionOnly);
// The document's marked lines into entry 0 (see recent.cpp).
void SaveMarksToRecent(Document *doc);
// Asks, then removes entry index (the later ones move up): 1, or 0 (No, or
// no such entry).
int DeleteRecentEntry(int index);
// Removes every entry indices[i] whose flags[i] is set (i = 0..59), keeping
// the order of the rest: 1 when anything was removed.
int DeleteRecentEntries(const uint8_t *flags, const int *indices);
// UpdateRecentList (position only) for every open document window, the
// topmost last.
void RefreshRecentList();
// Index of the entry with that path (ComparePathNames), or -1.
int FindRecentEntry(const char *path);

// For the saver's and the file commands' hooks: the path of entry 0 (null
// when the list is empty), and marks (RECENT_MARKS lines, -1 empty) into it.
const char *RecentFirstPath();
void RecentStoreFirstMarks(const int32_t *marks);
// Points the saver's and the file commands' recent-list hooks here.
void RecentInstallHooks();

// out (DOC_TITLE_SIZE bytes) = the path with TitlePath, else the name;
// pane 1 and 2 append ":1" and ":2".  Returns out.
char *MakeDocTitle(const Document *doc, char *out, int pane);
// The pane a window of the document shows: 0 when it has one window, else 1
// or 2 (the pane state of the record decides).
int DocWindowPane(WindowRef window, const Document *doc);
// Titles one of the document's windows: with two panes ":1" or ":2" by the
// pane the window shows, a single window without a suffix.
void SetDocTitle(WindowRef window, const Document *doc);

#endif
