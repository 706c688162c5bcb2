// rows -- reading a document's text by display rows and by lines: row
// descriptions, row/line conversion, line iterators, line flags.
#ifndef BV_STORE_ROWS_H
#define BV_STORE_ROWS_H

#include <cstdint>

#include "editor/store/block.h"

// One display row.  The pointers are good only until the next block lock of
// any document (they point into a pool buffer).
struct RowInfo {
  uint8_t *text;        // first byte of the row; null for an entry past the end
  LineRecord *record;   // the line's record
  int32_t line;         // line number
  int32_t length;       // bytes of text in the row
  int32_t endKind;      // last row of the line: its end kind; other rows 3
  int32_t rowInLine;    // 0 for the first row of the line
};

// A walk over lines, owned by the caller.  The record is kept as its byte
// offset inside its block, so a block evicted and read back into another
// pool buffer between two steps is walked correctly.
struct LineIterator {
  Document *doc;
  int32_t block;        // index of the current line's block
  int32_t line;         // forward: the line after the current one; backward: the current line
  int32_t left;         // forward: records after the current one in the block;
                        // backward: the current record's index in its block
  int32_t offset;       // byte offset of the record in its block's text
  LineRecord *record;   // the current record, good until the next lock
};

// Fills `count` rows from display row `row`; entries past the end get a null
// text.  A run over more blocks than the pool holds may evict the buffers of
// its first entries (the blocks it locks last are the most recent).  *first (when given) receives the block of the first row.  1, or 0
// for a count of 0 or a start row past the end.
int GetRows(Document *doc, int32_t row, int count, RowInfo *out, BlockDescriptor **first);
// The line of a display row, or -1.
int32_t RowToLine(Document *doc, int32_t row);
// The first display row of a line; the line count gives the total rows; -1
// beyond that.
int32_t LineToRow(Document *doc, int32_t line);
// The first display row of the line holding `row`, or -1.
int32_t RowToLineStartRow(Document *doc, int32_t row);

LineRecord *LineIterBegin(Document *doc, int32_t line, LineIterator *it);
LineRecord *LineIterNext(LineIterator *it);
LineRecord *LineIterBeginBack(Document *doc, int32_t line, LineIterator *it);
LineRecord *LineIterPrev(LineIterator *it);

// Flag bits of a line; the line end (bits 0-1) never changes here.  Setting,
// clearing or toggling the mark (bit 3) counts in the mark change counter.
// The records GetRows and the iterators give are read only but for these:
// they are read under a lock to read, and only these tell the pool of the
// change (a block's swap copy then takes the changed word when it goes out).
void LineSetFlags(Document *doc, LineRecord *rec, unsigned bits);
void LineClearFlags(Document *doc, LineRecord *rec, unsigned bits);
void LineToggleFlags(Document *doc, LineRecord *rec, unsigned bits);

// Lines held: the sum of the block record counts.
int32_t DocLineCount(Document *doc);

// The block lookups of this module and of the edits, with the results of
// RowToBlock and LineToBlock, through a cumulative index of block rows and
// records kept per document.  The index notices a changed table size or
// total row count by itself; code that moves rows or records between blocks
// without changing those (compaction, refolding) calls BlockIndexInvalidate.
BlockDescriptor *IndexRowToBlock(Document *doc, int32_t *row, int32_t *firstLine);
BlockDescriptor *IndexLineToBlock(Document *doc, int32_t *line, int32_t *rowsBefore);
void BlockIndexInvalidate(Document *doc);
// Block `block`'s rows and records grew by `rows` and `records` (negative:
// shrank), the total rows already changed with them, the table kept its
// shape: the index follows in O(log blocks) instead of being rebuilt.
void BlockIndexAdjust(Document *doc, int block, int32_t rows, int32_t records);
void BlockIndexFree();
// 1 when the index, where valid, agrees with a walk of the table.
int BlockIndexCheck(Document *doc);

// Signposts inside a resident block: a few records' offsets and rows before
// them, so a row or line is found walking a few records.  A pool slot that
// takes another block forgets its own; an edit that moved the bytes after
// the record at byte `offset` of block d by `bytes` and its rows by `rows`
// (records unchanged) shifts them; any other edit of a block forgets them.
void SignpostsForget(int slot);
void SignpostsShift(Document *doc, const BlockDescriptor *d, PoolBuffer *b, int offset, int bytes,
                    int rows);
// 1 when block d's signposts (b its buffer), where valid, agree with a walk.
int SignpostsCheck(Document *doc, const BlockDescriptor *d, PoolBuffer *b);

#endif
