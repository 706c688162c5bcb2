// jump -- moving a window's cursor to a far place: GotoRow and GotoLine
// (jump, smooth steps, keeping the screen row), the jump history of five
// lines, the distance message, the line-number parser of the go-to-line
// command and its key-macro form, the return to the last edit and the last
// jump.
#ifndef BV_VIEW_JUMP_H
#define BV_VIEW_JUMP_H

#include <cstdint>

#include "lib/bvcore.h"
#include "lib/hostrec.h"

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

// What the jumps need of cursor movement and the windows.  The defaults do
// what is written beside the entries.
// The defaults of the scrolling entries below: nothing scrolls (n comes
// back), the cursor row alone moves.
int32_t NothingScrolled(Document *doc, int32_t n);
void CursorRowDown(Document *doc, int32_t n);
void CursorRowUp(Document *doc, int32_t n);
// The default of JumpHook.statusText: the store's status text.
void StoreStatusText(const char *text);

struct JumpHooks {
  // Scroll the view (and the cursor with it) by n rows, returning the rows
  // NOT scrolled.  Default: nothing scrolls (n is returned).
  int32_t (*scrollViewDown)(Document *doc, int32_t n) = NothingScrolled;
  int32_t (*scrollViewUp)(Document *doc, int32_t n) = NothingScrolled;
  // Move the cursor (and the view with it) by n rows.  Default: the cursor row
  // alone moves.
  void (*cursorDownRows)(Document *doc, int32_t n) = CursorRowDown;
  void (*cursorUpRows)(Document *doc, int32_t n) = CursorRowUp;
  // DispatchInput(window, 0, code).  Default: nothing.
  void (*dispatch)(WindowRef w, int code) = DoesNothing;
  // Status message.  Default: the store's status text.
  void (*statusText)(const char *text) = StoreStatusText;
  // Wait pointer on (1) and back to the window's shape (0).  Default: nothing.
  void (*waitCursor)(Document *doc, int on) = DoesNothing;
};
#define JUMP_HOOK_ROWS(X) \
  X(scrollViewDown, nullptr) \
  X(scrollViewUp, nullptr) \
  X(cursorDownRows, nullptr) \
  X(cursorUpRows, nullptr) \
  X(dispatch, nullptr) \
  X(statusText, HookServedByDefault) \
  X(waitCursor, nullptr)
HOST_RECORD_DECLARE(JumpHooks, JumpHook)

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
