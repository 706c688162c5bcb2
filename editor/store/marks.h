// marks -- the line marks the user sets and searches (flag 8 of a line),
// the change marks the store keeps by itself (4 changed since the last
// save, 0x20 changed before it), the lines of the jump-list dialog, and
// the number and printable-text formatting the list dialogs share, and
// the clipboard commands (the cut-buffer commands tied to the clipboard).
#ifndef BV_STORE_MARKS_H
#define BV_STORE_MARKS_H

#include <cstdint>

#include "editor/store/document.h"
#include "editor/store/selection.h"

// Search masks.
enum {
  MARK_MASK = 0x08,             // line marks
  MODIFY_MASK = 0x04,           // change marks of this session
  MODIFY2_MASK = 0x24,          // change marks including earlier saves
  MARK_CLEAR_POLL_LINES = 501,  // lines between two Escape polls of a clear
  MARK_SEARCH_POLL_LINES = 201, // lines between two polls of a search
  JUMP_LIST_TEXT = 128,         // bytes of a jump-list line at most
};

// Set when a mark search finds a line, cleared when one starts: the
// command layer points it at the search's found flag (null: not kept).
extern int *MarkSearchFound;

void ClearLineFlagsAll(Document *doc, unsigned mask);
// 1 when a line was found and the cursor moved to it.
int SearchLineFlagDown(Document *doc, unsigned mask);
int SearchLineFlagUp(Document *doc, unsigned mask);
void ReportFlagNotFound(unsigned mask, int upward);

// A line's copy for a list box, in place: tab -> space, other bytes below
// 0x20 -> byte + 0x40, an 0xFF escape pair (Japanese mode) -> two spaces.
void MakePrintable(char *text, int length);
// "%5ld" of the number + 1 (the row's line, or the row itself with LineScr);
// -1 gives five blanks.  A null buffer: the module's own (16 bytes).
const char *FormatRowNumber(Document *doc, int32_t row, char *buffer);
const char *FormatLineNumber(Document *doc, int32_t line, char *buffer);

// The number of marked lines of a document (the status line's count).
int32_t CountMarkedLines(Document *doc);
// Reverting a file: the marks of the first recent-file entry, when it is
// this document's, go back on its lines.
void ApplyFirstRecentMarks(Document *doc);

// The jump list's entries up to the first empty one, each as one list line
// ("%5ld行 " and at most 128 bytes of the line, printable; "?????" for a
// line that cannot be read) into out[i] (JUMP_LIST_TEXT + 1 bytes each).
// Returns the number of lines.
int JumpListLines(Document *doc, char out[][JUMP_LIST_TEXT + 1], int max);
// Moves the cursor to jump entry index (GotoLine flags 2, column -1).
void MoveToJumpEntry(Document *doc, int index);

// The clipboard text of the cut buffer (BufferToClipboard): each line with
// NUL bytes as spaces and an escape pair's 0xFF dropped (Japanese mode),
// then CR LF for line-end kind 0, LF for kind 1, nothing for kinds 2 and 3,
// and a terminating zero.  ClipboardTextSize is the exact size written
// (the zero included); ClipboardTextWrite writes at most size bytes and
// returns what it wrote, or -1 when a line cannot be read.
int32_t ClipboardTextSize(Document *cut);
int32_t ClipboardTextWrite(Document *cut, char *out, int32_t size);

// Commands.
void MarkSet(Document *doc);
void MarkReset(Document *doc);
void MarkToggle(Document *doc);
void MarkResetAll(Document *doc);
void MarkSearchDown(Document *doc);
void MarkSearchUp(Document *doc);
void ModifyResetAll(Document *doc);
void ModifySearchDown(Document *doc);
void ModifySearchUp(Document *doc);
void Modify2SearchDown(Document *doc);
void Modify2SearchUp(Document *doc);
void BlockClipboardCopy(Document *doc);
void BlockClipboardCut(Document *doc);
void BlockClipboardPaste(Document *doc);
extern const StoreCommand MarkCommands[];

#endif
