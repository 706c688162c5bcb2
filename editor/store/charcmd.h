// charcmd -- the character commands that change the text at the cursor other
// than by typing: ruled lines drawn with box characters in four directions,
// splitting and merging double-byte characters, the case of one character,
// a JIS code to Shift-JIS, the date and the time, duplicating the cursor
// line and the control code chosen from a list.
#ifndef BV_STORE_CHARCMD_H
#define BV_STORE_CHARCMD_H

#include <cstdint>

#include "editor/store/document.h"
#include "editor/store/selection.h"

enum {
  RULE_HEAVY = 0,      // Rule: full-width heavy characters
  RULE_LIGHT = 1,      //       full-width light characters
  RULE_ASCII = 2,      //       half-width '-', '|' and '+'
  RULE_RIGHT = 1,      // directions, as the connection bits
  RULE_LEFT = 2,
  RULE_UP = 4,
  RULE_DOWN = 8,
  RULE_CHARS = 32,     // entries of RuleCharTable
};

// One box-drawing character and its connections: low nibble heavy, high
// nibble light; in each, 1 right, 2 left, 4 up, 8 down.
struct RuleChar {
  uint16_t code;  // Shift-JIS
  uint8_t mask;
};
extern const RuleChar RuleCharTable[RULE_CHARS];

// Rule (section Mode, 0..2): the command layer points this at its setting;
// null: 0.
extern const int32_t *RuleStyle;

// The character to draw moving in direction (RULE_*) from the cursor cell,
// into out (2 bytes, or 1 in the ASCII style); returns its length.  A
// cursor row that cannot be read gives two spaces.
int ChooseRuleChar(Document *doc, int direction, char *out);
// PutTextOverwrite with RuleProtect off for the call, the cursor moving on.
void PutRuleChar(Document *doc, const char *text, int length);
// The JIS code at the cursor (two bytes 0x21-0x7E) as its Shift-JIS
// character: 1 when it was converted.
int ChangeJisAtCursor(Document *doc);
// The control-code list's choice: row 10 breaks the line with an LF end and
// no indentation, any other row n types the byte n.
void CharControlInput(Document *doc, int code);

// Commands.
void CharRuleRight(Document *doc);
void CharRuleLeft(Document *doc);
void CharRuleUp(Document *doc);
void CharRuleDown(Document *doc);
void CharSplit(Document *doc);
void CharMerge(Document *doc);
void CharChangeAlpha(Document *doc);
void CharChangeJisToSjis(Document *doc);
void CharDate(Document *doc);
void CharTime(Document *doc);
void CharLine(Document *doc);
extern const StoreCommand CharCommands[];

#endif
