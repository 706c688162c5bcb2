// cmdhost -- the table of services the command layer calls, and its safe
// defaults.  Invariant: every entry of Host is non-null after any call of
// SetCommandHost and before the first (static initialisation).
#include "editor/commands/cmdhost.h"
#include "editor/commands/kmacro.h"
#include "editor/store/sub.h"
#include "editor/store/waits.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wwindow.h"

// Keeps one global table of function pointers, Host, through which the command layer reaches
// windows, keyboard, status bar, editing and macros. A single X-macro list names each entry with
// its default. That list is expanded three times: to build the defaults, to merge a caller's table
// over them, and to report which entries still hold their default. Callers can therefore call
// through Host without testing for null.
MODULE_ID("cmdhost", 2);

namespace {
WindowRef NoWindow() { return nullptr; }
int NoWindowArg(WindowRef) { return 0; }
// Stubs are shared by signature, so a changed result reaches several entries: this one answers for
// frameExists, statusPending and macroOwnsStatus.
int Zero() { return 0; }
Document *NoDocument(WindowRef) { return nullptr; }
void NoOpWindow(WindowRef) {}
void NoRedraw(WindowRef, int) {}
int NoIme(WindowRef, int) { return 0; }
void NoClear(int) {}
void NoText(const char *) {}
void NoOp() {}
void NoDoc(Document *) {}
void NoDocFlags(Document *, int) {}
void NoRepaint(Document *, const Document *) {}
void NoType(Document *, const char *, int) {}
int NoGoto(Document *, int32_t, int) { return 0; }
int32_t NoLines(Document *) { return 0; }
// Returns the key unchanged (65 gives 65), because autoKey's result is the value to use and -1
// means taken. A stub returning 0 would replace the key.
int PassKey(int v) { return v; }
int NoMacroCommand(WindowRef, int) { return 0; }
// For registerMacroCommand this 0 means failure, so no id is handed out.
int NoSpec(const char *) { return 0; }
int NoQuery(int, const Document *) { return 0; }
// The text is passed as an argument, not as the format, so a percent sign in it prints as itself.
void DebugLine(const char *text) { DebugPrint("%s", text); }
int NewShell() { return IsWindows4() || IsWindowsNT351(); }

// Every entry with its default: one list for the defaults and for the merge.
#define HOST_FIELDS(X) \
  X(activeDocWindow, NoWindow, nullptr) \
  X(mdiClient, NoWindow, nullptr) \
  X(isFrameOrClient, NoWindowArg, nullptr) \
  X(frameExists, Zero, nullptr) \
  X(isWindow, NoWindowArg, nullptr) \
  X(viewWindow, NoDocument, nullptr) \
  X(updateWindow, NoOpWindow, nullptr) \
  X(invalidate, NoOpWindow, nullptr) \
  X(setRedraw, NoRedraw, nullptr) \
  X(scrollBarPos, NoWindowArg, nullptr) \
  X(newShell, NewShell, HookServedByDefault) \
  X(keyHeld, PlatformKeyHeld, HookServedByDefault) \
  X(keyNameText, PlatformKeyNameText, HookServedByDefault) \
  X(imeOpen, NoIme, nullptr) \
  X(statusClear, NoClear, nullptr) \
  X(statusPending, Zero, nullptr) \
  X(statusSet, NoText, nullptr) \
  X(statusShow, NoClear, nullptr) \
  X(refreshStatusPosition, NoOp, nullptr) \
  X(macroOwnsStatus, Zero, nullptr) \
  X(scrollCursorIntoView, NoDoc, nullptr) \
  X(makeCursorVisible, NoDocFlags, nullptr) \
  X(repaintChangedRows, NoRepaint, nullptr) \
  X(typeText, NoType, nullptr) \
  X(typeChar, NoDocFlags, nullptr) \
  X(deleteSelectionForTyping, NoDoc, nullptr) \
  X(compactBlocks, NoDoc, nullptr) \
  X(gotoRow, NoGoto, nullptr) \
  X(estimatedLines, NoLines, nullptr) \
  X(autoKey, PassKey, nullptr) \
  X(autoVKey, PassKey, nullptr) \
  X(runMacroCommand, NoMacroCommand, nullptr) \
  X(runMacroSpec, NoSpec, nullptr) \
  X(registerMacroCommand, NoSpec, nullptr) \
  X(runKeyMacroFile, RunKeyMacroFile, HookServedByDefault) \
  X(keyMacroStep, KeyMacroStep, HookServedByDefault) \
  X(keyMacroRecord, KeyMacroRecordName, HookServedByDefault) \
  X(beep, Beep, HookServedByDefault) \
  X(debugLine, DebugLine, HookServedByDefault) \
  X(iniErrorLog, NoText, nullptr) \
  X(query, NoQuery, nullptr) \
  X(statusSecondPane, NoText, nullptr)

// The local record starts uninitialised; only the list expansion gives its pointers a value.
CommandHost DefaultHost() {
  CommandHost h;
#define SET_DEFAULT(field, fn, why) h.field = fn;
  HOST_FIELDS(SET_DEFAULT)
#undef SET_DEFAULT
  return h;
}
}  // namespace

// Initialisation order between source files is unspecified, so another file's static initialiser
// must not call through Host.
CommandHost Host = DefaultHost();

// Calls do not accumulate: each one starts again from the defaults, so entries installed earlier
// are lost unless *h repeats them. h must not point at Host itself, as the reset would wipe its
// entries before they are copied.
void SetCommandHost(const CommandHost *h) {
  Host = DefaultHost();
  if (!h) return;
#define TAKE(field, fn, why) \
  if (h->field) Host.field = h->field;
  HOST_FIELDS(TAKE)
#undef TAKE
}

// Returns the full number of entries, 42, even when max is smaller. With max 10, ten rows are
// written and 42 is returned; with max 0, out is never touched.
int CommandHostRows(WireRow *out, int max) {
  int n = 0;
// The if covers only the write, so n also counts rows that did not fit. The third value is true
// while the default is in force, including when a caller installed that same function.
#define ROW(field, fn, why)                                                  \
  if (n < max) out[n] = WireRow{"Host", #field, Host.field == fn, why}; \
  n++;
  HOST_FIELDS(ROW)
#undef ROW
  return n;
}

// A field added to the record but not to the list would stay unset.
static_assert(sizeof(CommandHost) == 42 * sizeof(void (*)()), "HOST_FIELDS lists every entry");
