// letter -- text typed or put into a document at the cursor: insert and
// overwrite, blanks before a cursor beyond the row's end, ruled-line
// protection, the Tab key and the newline with automatic indentation.
#ifndef BV_STORE_LETTER_H
#define BV_STORE_LETTER_H

#include <cstdint>

#include "editor/store/rows.h"

// Settings of section Mode owned here.
extern int RuleProtect;  // typing never moves or overwrites ruled-line characters

// Whether a document may be edited: not read-only, a file document, and no
// selection shown (IsEditable) or a finished normal or line selection that
// typing replaces (IsEditableForTyping, with ReplaceSel on).
bool IsEditable(Document *doc);
bool IsEditableForTyping(Document *doc);
// ReplaceSel's value as the command layer keeps it (on when not installed).
bool ReplaceSelOn();
// A finished normal or line selection is deleted; the typed text then joins
// the deletion's undo step.
void DeleteSelectionForTyping(Document *doc);

// Word characters by the document's Language (null: ASCII letters and digits).
bool IsWordChar(Document *doc, int c);

// Bytes of the character at i of a line text (2 for a double-byte character
// or an escape pair in Japanese mode, never past n).
int CharSizeAt(const uint8_t *text, int n, int i);

// Repaints after an edit of the cursor line (see RefreshAfterEdit in
// letter.cpp for the rows).
void RefreshAfterEdit(Document *doc, uint32_t totalRowsBefore, unsigned lineFlagsBefore);
// Index in the line of an offset in a row.
int32_t OffsetToIndex(int32_t offset, const RowInfo *row);
// Offset in its display row of an index of the line that starts at display
// row lineRow; *rowInLine gets that row's place in the line.  Past the end:
// the last row and its length.  -1 when the line cannot be read.
int32_t IndexToRowOffset(Document *doc, int32_t index, int32_t lineRow, int32_t *rowInLine);
// Display column of an offset in a row: tabs expanded to TabStop, every
// other byte one column, offsets beyond the row's end counted on.
int32_t ColumnOfOffset(Document *doc, const RowInfo *row, int32_t offset);
// Puts the cursor at an index of a line (the row and offset holding it),
// with the wanted column to be recomputed, and has it shown.
void CursorToLineIndex(Document *doc, int32_t line, int32_t index);

// The first ruled-line run at or after start, relative to start, or -1
// (also with RuleProtect off, an empty text or a tab in the text).
int FindRuledLine(const uint8_t *text, int length, int start, int *runLength);

// Typing and putting text at the cursor.
void TypeText(Document *doc, const char *text, int length);
void PutText(Document *doc, const char *text, int length, int moveCursor);
void PutTextInsert(Document *doc, const char *text, int length, int moveCursor);
void PutTextOverwrite(Document *doc, const char *text, int length, int moveCursor);
void TypeChar(Document *doc, int c);

// The newline: lineEnd is a line-end kind (0 CR LF, 1 LF, 2 none).
void InsertNewline(Document *doc, int lineEnd, int autoIndentAllowed);

// Commands.
void CharTab(Document *doc);
void CharReturn(Document *doc);
void CharReturn2(Document *doc);
void CharPReturn(Document *doc);

#endif
