// jump -- moving a window's cursor to a far place: GotoRow and GotoLine
// (jump, smooth steps, keeping the screen row), the jump history of five
// lines, the distance message, the line-number parser of the go-to-line
// command and its key-macro form, the return to the last edit and the last
// jump.
#ifndef BV_VIEW_JUMP_H
#define BV_VIEW_JUMP_H

#include <cstdint>

#include "lib/bvcore.h"

struct Document;

// GotoRow / GotoLine flags.
enum {
  GOTO_SMOOTH = 0x1,         // small distances step the view
  GOTO_INSIDE = 0x2,         // target inside the window: only the cursor moves
  GOTO_INSIDE2 = 0x4,
  GOTO_SMOOTH_10 = 0x8,      // with 0x1: step up to at least 10 rows
  GOTO_KEEP_SCREEN = 0x10,   // keep the cursor's screen row (JumpLineNotMove)
  GOTO_DISPLAY_ROW = 0x4000, // GotoLine: the argument is a display row
  GOTO_NO_HISTORY = 0x8000,  // no jump-list entry, no distance message
};

enum { GOTO_LINE_END = 0x7FFF };  // GotoLine column: after the line's last byte

// What the jumps need of cursor movement and the windows.  Null entries do
// what is written beside them.
struct JumpHooks {
  // Scroll the view (and the cursor with it) by n rows, returning the rows
  // NOT scrolled.  Null: nothing scrolls (n is returned).
  int32_t (*scrollViewDown)(Document *doc, int32_t n);
  int32_t (*scrollViewUp)(Document *doc, int32_t n);
  // Move the cursor (and the view with it) by n rows.  Null: the cursor row
  // alone moves.
  void (*cursorDownRows)(Document *doc, int32_t n);
  void (*cursorUpRows)(Document *doc, int32_t n);
  // DispatchInput(window, 0, code).  Null: nothing.
  void (*dispatch)(WindowRef w, int code);
  // Status message.  Null: nothing.
  void (*statusText)(const char *text);
  // Wait pointer on (1) and back to the window's shape (0).  Null: nothing.
  void (*waitCursor)(Document *doc, int on);
};
extern JumpHooks JumpHook;

// Options of section Mode read here; null: the default.
struct JumpSettings {
  const int32_t *jumpScroll;       // JumpScroll, default 0
  const int32_t *jumpLineNotMove;  // JumpLineNotMove, default 0
  const int32_t *scrollMargin2;    // ScrollMargin2, default 3
};
extern JumpSettings JumpSetting;

void GotoRow(Document *doc, int32_t row, unsigned flags);
void GotoLine(Document *doc, int32_t line, unsigned flags, int32_t column);
int32_t PushJumpHistory(Document *doc, int32_t row);
void ReportLineJump(Document *doc, int32_t target);
// A display row, or -1 for a text that is not a number; logical lines past
// the end give JUMP_PAST_END.
int32_t ParseLineSpec(Document *doc, const char *text, int logicalLines, int pages);
enum { JUMP_PAST_END = -65536 };

// Commands.
void MoveLastModify(Document *doc);
void MoveLastJump(Document *doc);
// The key-macro step "MoveLine C,120": 1 when the step was one of these.
int MoveLineMacroStep(Document *doc, const char *step);

// Binds MoveLine and MoveLineX, the go-to-line dialog's commands (win32/
// jumpdlg.cpp; the POSIX side binds nothing).
void JumpDialogBind();

// Fills the hook entries of the store, search and command layers.
void JumpInstallHooks();

#endif
