// toggle -- the display toggles: twenty commands that switch one display
// setting of the current document (or of the editor) on or off, their
// key-macro steps ("ModePrintTab 1") and the replay of those steps, and the
// on/off state the menus show as a check mark.
#ifndef BV_COMMANDS_TOGGLE_H
#define BV_COMMANDS_TOGGLE_H

#include <cstdint>

#include "lib/bvcore.h"
#include "editor/store/waits.h"
#include "lib/hostrec.h"

struct Document;

// -1: a toggle flips its setting (run as a command); 0 or 1: it sets it
// (a replayed key-macro step).
extern int ModePrintValue;

enum { MODE_PRINT_STEPS = 20 };
struct ModePrintStepRow {
  void (*handler)(Document *doc);  // null ends the table
  const char *name;
};
extern const ModePrintStepRow ModePrintStep[MODE_PRINT_STEPS + 1];

// What the toggles need from the frame.
struct ToggleHooks {
  // Lays the frame's client area out again after the tool bar or the status
  // bar was switched, and forgets the function-key button cache.  Default:
  // nothing (the bars are not there).
  void (*frameLayout)() = DoesNothing;
};
#define TOGGLE_HOOK_ROWS(X) X(frameLayout, nullptr)
HOST_RECORD_DECLARE(ToggleHooks, ToggleHook)

// The handler of the key-macro lines "ModePrint..." and "ModeReadOnly":
// the first step whose name begins the line, set to 0 when "0" follows the
// name (after blanks and tabs), else to 1.  Nothing for an unknown name.
void ModePrintSet(Document *doc, const char *line);

// 1 when the toggle command of row is on for doc (doc may be null for the
// editor-wide ones); -1 when row is not a toggle.
int ToggleState(int row, const Document *doc);

// Binds the twenty commands and the two key-macro argument lines.
void ToggleBindCommands();

#endif
