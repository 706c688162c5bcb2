// fold -- folding a line into display rows under the fold width and the
// Japanese line-break rules (kinsoku), and refolding a whole document.
#ifndef BV_STORE_FOLD_H
#define BV_STORE_FOLD_H

#include <cstdint>

#include "editor/store/document.h"

enum { KINSOKU_TEXT_SIZE = 161 };  // a set: up to 160 bytes and the zero

// The settings texts TopKinsoku (characters that may not start a row) and
// BottomKinsoku (characters that may not end a row), as read at start-up.
extern char TopKinsokuText[KINSOKU_TEXT_SIZE];
extern char BottomKinsokuText[KINSOKU_TEXT_SIZE];

// Copies the two sets the rules use; a null argument takes the settings text.
// The previous copies are freed.  Returns 1, or 0 when memory ran out (the
// sets are then empty).
int SetKinsokuChars(const char *top, const char *bottom);
void FreeKinsokuChars();

// Measures `length` bytes of text in the document's font, in pixels; used
// when the document has no fixed cells.  The font module installs it; while
// it is null every character is taken as one cell width per byte.
typedef int (*FoldWidthFn)(Document *doc, const uint8_t *text, int length);
extern FoldWidthFn FoldTextWidth;

// Display rows of a line of text (at least 1).
int RowsOfLine(Document *doc, const uint8_t *text, int length);
// The same for a text the caller has seen to hold no tab (the loader's
// scan).  With fixed cells every byte is then one column, so a line shorter
// than the fold width is one row without a look at its text.
int RowsOfTablessLongLine(Document *doc, const uint8_t *text, int length);
inline int RowsOfTablessLine(Document *doc, const uint8_t *text, int length) {
  if (doc->fixedCells && length < doc->foldWidth) return 1;
  return RowsOfTablessLongLine(doc, text, length);
}
// Bytes of the first display row of the text (all of it when it fits one
// row); at least one character when the text is not empty, and never a cut
// through a double-byte character.
int FirstRowLength(Document *doc, const uint8_t *text, int length);
// Recomputes the rows of every line, after the fold width, the font or a
// rule changed.  The selection of both panes is cleared.
void RefoldDocument(Document *doc);

#endif
