// change -- the line editing primitives: every change to a document's text,
// the splitting and merging of blocks, and the line-delete stack.
#ifndef BV_STORE_CHANGE_H
#define BV_STORE_CHANGE_H

#include <cstdint>

#include "editor/store/rows.h"

enum {
  LINE_FLAGS_KEEP = 0xFFFF,      // as new flags: the line keeps its flags
  EDIT_MARGIN = 50,              // an edit stays in its block while used + growth + 50 <= 0x3FF0
  REPLACE_SPLIT_OFFSET = 8192,   // where ReplaceInLine splits a full block
  INSERT_SPLIT_OFFSET = 8184,    // where InsertLineAt splits
  COMPACT_MAX_USED = 0x3F00,     // a block this full or less takes records from the next
  COMPACT_FILL = 0x3FF0 - 0x40,  // and fills up to about this
  EDIT_HELP_TOPIC = 403,
};

// The message of an over-long line (title "編集").
extern const char LineTooLongMessage[];

// Each returns 1 or 0; a failure leaves the text as it was (a block split
// already done stays).  newFlags/flags: a full line flags word, or
// LINE_FLAGS_KEEP (also -1).  `text` must not point into a pool buffer (copy
// it out first): the edit moves the bytes of the block it lands in.
int ReplaceInLine(Document *doc, int32_t row, int32_t offset, int32_t deleteLength,
                  const uint8_t *text, int32_t insertLength, int newFlags);
int DeleteLineAt(Document *doc, int32_t row);
int InsertLineAt(Document *doc, int32_t row, const uint8_t *text, int32_t length, int flags);
// Breaks the line of the cursor row at the cursor (the row's start plus the
// cursor offset in the row); the head takes newFlags as its line end.
int SplitLine(Document *doc, const RowInfo *row, int newFlags);
// Appends the next line to the line of pair[0] (pair[1]: the row after it).
int JoinNextLine(Document *doc, const RowInfo pair[2]);
// The same two edits by line number and offset, as undo replays them.
int SplitLineAt(Document *doc, int32_t line, int32_t offset, int newFlags);
int JoinLineWithNext(Document *doc, int32_t line);

void CompactBlocks(Document *doc);
// The slot's change serial: it grows with every edit and every new open of
// the slot and never goes back (not on a save).
uint32_t DocChangeSerial(const Document *doc);
void DocChangeSerialBump(const Document *doc);
// Moves the records after `offset` bytes of the block (at least one record
// stays, at least one moves) into a new block after it.  0 when the block
// cannot be split or the table or pool has no room; nothing changes then.
int BlockSplit(Document *doc, BlockDescriptor *d, int offset);

// The line-delete buffer (slot 42) as a stack; row 0 is the top.
int PushDeletedLine(const uint8_t *text, int length, int flags);
int PeekDeletedLine(RowInfo *out);
int PopDeletedLine();

// 1 when ReplaceInLine with these arguments would be refused.
int LineEditWouldOverflow(Document *doc, int32_t row, int32_t offset, int32_t deleteLength,
                          const uint8_t *text, int32_t insertLength);
int RawByteCount(const uint8_t *text, int length);
// Bytes of the new line end minus those of the old (-1: no line end).
int LineEndSizeDelta(int oldFlags, int newFlags);
// Keep the cursor lines of both panes across a refold or a global change.
void SaveCursorLine(Document *doc);
void RestoreCursorLine(Document *doc);
// Moves the second pane by n rows when `row` lies above its top row.
void SecondViewShift(Document *doc, int32_t row, int32_t n);

#endif
