// wincmd -- the window commands' platform-free part: the save question a
// document window asks before it closes, the window activated before the
// current one, the two-window layouts, and the lines of the two document
// lists (the open documents, the recent files) and of the document
// information.  The Win32 side (win32/wincmd.cpp) has the windows, the
// dialogs and the commands.
#ifndef BV_VIEW_WINCMD_H
#define BV_VIEW_WINCMD_H

#include <cstdint>

struct Document;
struct RecentFile;

// The window-switch flag: set while WindowNext or WindowChange activates a
// window, so that the activation leaves the IME window where it is; cleared
// at once after it and by the frame timer's clock step.
extern int WindowSwitching;

// The save question: 1 the window may close, 0 it stays.  No document, a
// cut buffer or a document without changes: 1 without asking.  Yes saves
// (a failed save: CommandError, 0); No drops the changes and the marks
// meant for the recent list (1); Cancel: 0.
int SaveQuestion(Document *doc);

enum {
  HELP_SAVE_QUESTION = 401,
  HELP_DELETE_RECENT = 433,
};

// Among the slots with a window (not the no-window mark), by activation
// number (a second view counts with its own): *previous the slot activated
// last before the most recent one, *oldest the one activated longest ago;
// -1 where there is none.  1 when a previous slot was found.
int FindPrevWindowSlot(int *previous, int *oldest);

// A window's place: x, y, width, height in the MDI client.
struct WinRect {
  int x, y, width, height;
};
// The two-window layouts: the active window and the one behind it side by
// side (sideBySide) or one above the other, in a client of w x h whose
// windows have frame borders fx, fy; scrollBars: the MDI client was made
// with scroll bars.
void TwoWindowLayout(int sideBySide, int scrollBars, int w, int h, int fx, int fy,
                     WinRect *active, WinRect *other);

// ---- the open-document list --------------------------------------------------------

enum {
  FILE_LIST_LINES = 86,      // 43 slots, first and second view
  FILE_LIST_LINE_SIZE = 330,
  LAST_LIST_LINES = 60,
  LAST_LIST_LINE_SIZE = 320,
  LIST_NAME_BYTES = 20,
};
// Which window a list line stands for, for its mark.
enum { LIST_WINDOW_ACTIVE = 0, LIST_WINDOW_BEHIND = 1, LIST_WINDOW_OTHER = 2 };
extern const char FileListHeading[];
// One line (FILE_LIST_LINE_SIZE bytes): number (1-based), ':' first view or
// '*' second, the name cut to 20 bytes (empty for a cut buffer), the window
// mark, modified, read-only, size and path.
void FileListLine(char *out, int number, int secondView, const Document *doc, int which);

// ---- the recent-file list ----------------------------------------------------------

// The file-name part of a path (after the last '/').
const char *PathFileName(const char *path);
// The date column of an entry: "" without a time; "m/d hh:mm" (blank padded)
// in the current year, "yy/ m/ d" otherwise.
void RecentDateText(uint32_t dosTime, uint32_t currentYear, char *out, int size);
// One line (LAST_LIST_LINE_SIZE bytes): the entry's position (1-based), its
// file name cut to 20 bytes, "編集中" when open else its date, the path.
void LastListLine(char *out, int position, const RecentFile *e, int open, uint32_t currentYear);
// The indices of the entries with a path into order (at most RECENT_FILES),
// in list order or sorted by file name (case-blind in single-byte letters);
// the count.
int LastListOrder(int *order, int sorted);

// ---- the document information -------------------------------------------------------

// The facts of the file on disk that the information shows.
struct FileFacts {
  int found;                      // the file exists
  uint32_t written, created, accessed;  // local DOS date-times, 0 unknown
};
// Control 22101's text (size bytes): sizes, edit state, code, dates, save
// conversions.  conversions: the names of the save conversions, "" none.
void DocumentInfoText(const Document *doc, uint32_t sizeNow, const FileFacts *facts,
                      const char *conversions, char *out, int size);
// n with thousands separators.
void ThousandsText(uint32_t n, char *out, int size);

#endif
