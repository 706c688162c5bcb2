// delete -- the delete commands: characters, words, the ends and starts of
// rows and lines, whole display rows onto the line-delete buffer (slot 42)
// and back.
#ifndef BV_STORE_DELETE_H
#define BV_STORE_DELETE_H

#include <cstdint>

#include "editor/store/document.h"
#include "editor/store/selection.h"

// Word classes of the word commands.
enum {
  WORD_BLANK = 0,     // space, tab
  WORD_CHAR = 1,      // IsWordChar under the document's Language
  WORD_ZEN = 2,       // any other double-byte character
  WORD_PARTICLE = 3,  // a double-byte particle or punctuation mark
  WORD_KANA = 4,      // half-width katakana and punctuation 0xA1-0xDF
  WORD_OTHER = 5,     // other single bytes, escape pairs
  WORD_RULE = 6,      // '+', '-', '|', box-drawing characters
};
int WordClass(Document *doc, const uint8_t *text, int length, int i);

// With RuleProtect on in a fixed-pitch document: deletes `length` bytes at
// `index` of the line of `row` without moving the next ruled-line run (the
// bytes in front of it shift left and spaces fill up).  false: no run
// follows, so the caller deletes plainly.
bool DeleteProtected(Document *doc, int32_t row, int32_t index, int32_t length);
// The character at the cursor, or the line end there (joining the next line).
bool DeleteCharAtCursor(Document *doc);

// Commands.
void DeleteChar(Document *doc);
void DeleteBack(Document *doc);
void DeleteWord(Document *doc);
void DeleteWordLeft(Document *doc);
void DeleteEndLine(Document *doc);
void DeleteEndLineCr(Document *doc);
void DeleteStartLine(Document *doc);
void DeleteLine(Document *doc);
void DeleteLinePop(Document *doc);
void DeleteLinePopPush(Document *doc);
void Delete1LineEdit(Document *doc);

// The handlers above by command name; ends with a null name.
extern const StoreCommand DeleteCommands[];

#endif
