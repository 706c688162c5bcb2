// toggle -- the display toggles.
//
// Invariants:
//  1. ModePrintValue is -1 except while ModePrintSet runs one handler.
//  2. A toggle records its own key-macro step ("%s %u", the state after it)
//     only when it flipped its setting; a step that sets a state records
//     nothing.
//  3. Each toggle's follow-up is the one of its row: a repaint, the band and
//     window size, the scroll ranges, the frame's layout or nothing.
#include "editor/commands/toggle.h"

#include <cstddef>
#include <cstring>

#include "editor/commands/commands.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/mode.h"
#include "editor/store/document.h"
#include "editor/store/geom.h"
#include "lib/modid.h"

// Every toggle command passes through one routine: its handler finds the command's table row, and
// Toggle works out the new state, writes it to a Document byte or a global setting, records a
// macro step if it flipped, and runs the row's follow-up. Replay calls the same handlers, but
// first puts the wanted state in ModePrintValue, a global that must return to -1 afterwards. The
// menu state is read through the same rows, so a toggle's command, storage and check mark agree.
MODULE_ID("toggle", 1);

HOST_RECORD_DEFINE(ToggleHooks, ToggleHook, TOGGLE_HOOK_ROWS)

int ModePrintValue = -1;

namespace {

enum Follow { F_REPAINT, F_BAND, F_SCROLL, F_FRAME, F_UNDERLINE, F_NONE };

// One toggle: its command row, the Document byte it switches (or the
// editor-wide setting), the follow-up.
struct ToggleRow {
  int row;
  size_t field;      // offset of a uint8_t in Document; NO_FIELD for editor-wide
  int32_t *setting;  // the editor-wide setting
  Follow follow;
};
// Offset 0 could be a real member, so the largest size_t marks the absence of a field.
constexpr size_t NO_FIELD = (size_t)-1;

// Row order is free because RowOf searches by command. Each row needs either a field offset or a
// setting pointer, and the field must be one byte wide since it is read and written as uint8_t.
const ToggleRow Toggles[] = {
    {CMD_ModePrintTab, offsetof(Document, showTabs), nullptr, F_REPAINT},
    {CMD_ModePrintReturn, offsetof(Document, showLineEnds), nullptr, F_REPAINT},
    {CMD_ModePrintFold, offsetof(Document, showFoldMarks), nullptr, F_REPAINT},
    {CMD_ModePrintEOF, offsetof(Document, showEofMark), nullptr, F_REPAINT},
    {CMD_ModePrintUnderEOF, offsetof(Document, showBelowEof), nullptr, F_REPAINT},
    {CMD_ModePrintModify, offsetof(Document, showModified), nullptr, F_REPAINT},
    {CMD_ModePrintString, offsetof(Document, colorStrings), nullptr, F_REPAINT},
    {CMD_ModePrintComment, offsetof(Document, colorComments), nullptr, F_REPAINT},
    {CMD_ModePrintKeyword, offsetof(Document, colorKeywords), nullptr, F_REPAINT},
    {CMD_ModePrintNumber, offsetof(Document, lineNumberWidth), nullptr, F_REPAINT},
    {CMD_ModePrintStatusLine, offsetof(Document, showStatusLine), nullptr, F_BAND},
    {CMD_ModePrintRuler, offsetof(Document, showRuler), nullptr, F_BAND},
    {CMD_ModePrintVScroll, offsetof(Document, showVScroll), nullptr, F_SCROLL},
    {CMD_ModePrintHScroll, offsetof(Document, showHScroll), nullptr, F_SCROLL},
    {CMD_ModePrintToolBar, NO_FIELD, &ToolBar, F_FRAME},
    {CMD_ModePrintStatusBar, NO_FIELD, &StatusBar, F_FRAME},
    {CMD_ModePrintUnderline, NO_FIELD, &CursorUnderline, F_UNDERLINE},
    {CMD_ModePrintWidthRule, offsetof(Document, showWidthRule), nullptr, F_REPAINT},
    {CMD_ModeReadOnly, offsetof(Document, readOnly), nullptr, F_NONE},
    {CMD_ModePrintZenSpace, offsetof(Document, showZenSpace), nullptr, F_REPAINT},
};
// This checks only the count. A new toggle also needs its handler and its entry in ModePrintStep.
static_assert(sizeof Toggles / sizeof Toggles[0] == MODE_PRINT_STEPS, "one row per step");

enum { LINE_NUMBER_DIGITS = 6 };

const ToggleRow *RowOf(int row) {
  for (const ToggleRow &t : Toggles)
    if (t.row == row) return &t;
  return nullptr;
}

uint8_t *FieldOf(const ToggleRow &t, Document *doc) {
  return doc && t.field != NO_FIELD ? (uint8_t *)doc + t.field : nullptr;
}

// The repaint, band and scroll cases use doc without a null test; their rows all have a Document
// field, and Toggle returns before this point when such a row has no document. The editor-wide
// rows can arrive with a null doc.
void FollowUp(const ToggleRow &t, Document *doc) {
  switch (t.follow) {
    case F_REPAINT: InvalidateDoc(doc); break;
    case F_BAND:
      RecalcWindowSize(doc);
      doc->rulerCursorColumn = -1;
      MakeCursorVisible(doc, nullptr);
      InvalidateDoc(doc);
      break;
    case F_SCROLL:
      SetScrollRanges(doc);
      UpdateScrollPos(doc);
      InvalidateDoc(doc);
      break;
    case F_FRAME: ToggleHook.frameLayout(); break;
    case F_UNDERLINE:
      if (doc) InvalidateDoc(doc);
      break;
    case F_NONE:  // the text stays; the status line's mark follows
      if (doc && doc->bandHeight) GeomHook.paintBand(doc);
      break;
  }
}

void Toggle(const ToggleRow &t, Document *doc) {
  uint8_t *field = FieldOf(t, doc);
  if (!field && !t.setting) return;  // a document's setting without a document
  bool numbers = t.row == CMD_ModePrintNumber;
  int on;
  if (ModePrintValue < 0) {
    on = field ? !*field : !*t.setting;
  } else {
    on = ModePrintValue != 0;
  }
  // The line-number field holds a width, not a flag: 6 flips to 0, and the next flip stores 6
  // again. Any other nonzero width also counts as on and is not remembered.
  if (field) *field = (uint8_t)(numbers ? (on ? LINE_NUMBER_DIGITS : 0) : on);
  else *t.setting = on;
  // Replay finds the step by this name, so the CommandTable name must match the one in
  // ModePrintStep.
  if (ModePrintValue < 0) KeyMacroRecord(0, "%s %u", CommandTable[t.row].name, (unsigned)on);
  FollowUp(t, doc);
}

// RowOf's result is dereferenced unchecked, so every name listed below must have a row in Toggles.
#define TOGGLE_HANDLER(name) \
  void name##Cmd(Document *doc) { Toggle(*RowOf(CMD_##name), doc); }
TOGGLE_HANDLER(ModePrintTab)
TOGGLE_HANDLER(ModePrintReturn)
TOGGLE_HANDLER(ModePrintFold)
TOGGLE_HANDLER(ModePrintEOF)
TOGGLE_HANDLER(ModePrintUnderEOF)
TOGGLE_HANDLER(ModePrintModify)
TOGGLE_HANDLER(ModePrintString)
TOGGLE_HANDLER(ModePrintComment)
TOGGLE_HANDLER(ModePrintKeyword)
TOGGLE_HANDLER(ModePrintNumber)
TOGGLE_HANDLER(ModePrintStatusLine)
TOGGLE_HANDLER(ModePrintRuler)
TOGGLE_HANDLER(ModePrintVScroll)
TOGGLE_HANDLER(ModePrintHScroll)
TOGGLE_HANDLER(ModePrintToolBar)
TOGGLE_HANDLER(ModePrintStatusBar)
TOGGLE_HANDLER(ModePrintUnderline)
TOGGLE_HANDLER(ModePrintWidthRule)
TOGGLE_HANDLER(ModeReadOnly)
TOGGLE_HANDLER(ModePrintZenSpace)
#undef TOGGLE_HANDLER

}  // namespace

#define STEP(name) {name##Cmd, #name}
// Replay takes the first name that begins the line, so no name may be a prefix of a later one. The
// null handler ends the loops over this table.
const ModePrintStepRow ModePrintStep[MODE_PRINT_STEPS + 1] = {
    STEP(ModePrintTab),        STEP(ModePrintReturn),    STEP(ModePrintFold),     STEP(ModePrintEOF),
    STEP(ModePrintUnderEOF),   STEP(ModePrintModify),    STEP(ModePrintString),   STEP(ModePrintComment),
    STEP(ModePrintKeyword),    STEP(ModePrintNumber),    STEP(ModePrintStatusLine), STEP(ModePrintRuler),
    STEP(ModePrintVScroll),    STEP(ModePrintHScroll),   STEP(ModePrintToolBar),  STEP(ModePrintStatusBar),
    STEP(ModePrintUnderline),  STEP(ModePrintWidthRule), STEP(ModeReadOnly),      STEP(ModePrintZenSpace),
    {nullptr, ""},
};
#undef STEP

void ModePrintSet(Document *doc, const char *line) {
  if (!line) return;
  for (const ModePrintStepRow *s = ModePrintStep; s->handler; s++) {
    size_t n = std::strlen(s->name);
    if (std::strncmp(line, s->name, n) != 0) continue;
    const char *p = line + n;
    while (*p == ' ' || *p == '\t') p++;
    // Only the first character after the blanks counts: "ModePrintTab 0" gives 0, while
    // "ModePrintTab 2" and a bare "ModePrintTab" give 1.
    ModePrintValue = *p == '0' ? 0 : 1;
    s->handler(doc);
    // Without this reset, the next command from the user would set this same state instead of
    // flipping, and would record nothing.
    ModePrintValue = -1;
    return;
  }
}

int ToggleState(int row, const Document *doc) {
  const ToggleRow *t = RowOf(row);
  if (!t) return -1;
  // Editor-wide rows must be answered here, because their NO_FIELD offset would point outside the
  // Document below.
  if (t->setting) return *t->setting != 0;
  return doc ? *((const uint8_t *)doc + t->field) != 0 : 0;
}

void ToggleBindCommands() {
  for (const ModePrintStepRow *s = ModePrintStep; s->handler; s++)
    CommandBind(CommandIndexByName(s->name), s->handler);
  // "ModeReadOnly" does not begin with "ModePrint", so it needs a binding of its own to the same
  // replay function.
  KeyMacroBindArg("ModePrint", ModePrintSet);
  KeyMacroBindArg("ModeReadOnly", ModePrintSet);
}
