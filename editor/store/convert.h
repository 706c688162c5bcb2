// convert -- block conversions of the selected text in place (case, width,
// kana, tabs and spaces) and the indentation of selected lines.
#ifndef BV_STORE_CONVERT_H
#define BV_STORE_CONVERT_H

#include <cstdint>

#include "editor/store/document.h"
#include "editor/store/selection.h"

// Conversion types (2-7 are BoxOperation's conversion types too).
enum {
  CONVERT_TO_SMALL = 2,
  CONVERT_TO_CAPITAL = 3,
  CONVERT_TO_ZENKAKU = 4,
  CONVERT_TO_HANKAKU = 5,
  CONVERT_TO_HIRAGANA = 6,
  CONVERT_TO_KATAKANA = 7,
  CONVERT_SPACE_TO_TAB = 10,
  CONVERT_TAB_TO_SPACE = 11,
  CONVERT_WORK_SIZE = 61440,
};

// The width classes the width conversions touch, as the command layer keeps
// them (ZenHanDigit, ZenHanAlpha, ZenHanKigou, ZenHanSpace, ZenHanKana).
// A null entry counts as on, the settings' default.
struct ZenHanClassSettings {
  const int32_t *digit, *alpha, *kigou, *space, *kana;
};
extern ZenHanClassSettings ZenHanClasses;

void ConvertSelection(Document *doc, int type);
// Converts bytes [start, end) of the line `line` whose display rows include
// `row`, through `work` (at least WORK_BUFFER_SIZE bytes); only the part
// that changed is rewritten.  false on a bad segment or a refused edit.
bool ConvertSegment(Document *doc, int32_t row, int32_t start, int32_t end, int32_t line,
                    uint8_t *work, int type);
void IndentLines(Document *doc, int indent);

// Commands.
void BlockToSmall(Document *doc);
void BlockToCapital(Document *doc);
void BlockToZenkaku(Document *doc);
void BlockToHankaku(Document *doc);
void BlockToHiragana(Document *doc);
void BlockToKatakana(Document *doc);
void BlockToTab(Document *doc);
void BlockToSpace(Document *doc);
void BlockIndent(Document *doc);
void BlockUnindent(Document *doc);

extern const StoreCommand ConvertCommands[];

#endif
