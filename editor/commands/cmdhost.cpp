// cmdhost -- the table of services the command layer calls, and its safe
// defaults.  Invariant: every entry of Host is non-null after any call of
// SetCommandHost and before the first (static initialisation).
#include "editor/commands/cmdhost.h"
#include "editor/commands/kmacro.h"
#include "editor/store/sub.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wwindow.h"

MODULE_ID("cmdhost", 1);

namespace {
WindowRef NoWindow() { return nullptr; }
int NoWindowArg(WindowRef) { return 0; }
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
int PassKey(int v) { return v; }
int NoMacroCommand(WindowRef, int) { return 0; }
int NoSpec(const char *) { return 0; }
int NoQuery(int, const Document *) { return 0; }
void DebugLine(const char *text) { DebugPrint("%s", text); }
int NewShell() { return IsWindows4() || IsWindowsNT351(); }

// Every entry with its default: one list for the defaults and for the merge.
#define HOST_FIELDS(X)                                                          \
  X(activeDocWindow, NoWindow) X(mdiClient, NoWindow)                           \
  X(isFrameOrClient, NoWindowArg) X(frameExists, Zero) X(isWindow, NoWindowArg) \
  X(viewWindow, NoDocument) X(updateWindow, NoOpWindow) X(invalidate, NoOpWindow) \
  X(setRedraw, NoRedraw) X(scrollBarPos, NoWindowArg) X(newShell, NewShell)         \
  X(keyHeld, PlatformKeyHeld) X(keyNameText, PlatformKeyNameText) X(imeOpen, NoIme) \
  X(statusClear, NoClear) X(statusPending, Zero) X(statusSet, NoText)           \
  X(statusShow, NoClear) X(refreshStatusPosition, NoOp) X(macroOwnsStatus, Zero) \
  X(scrollCursorIntoView, NoDoc) X(makeCursorVisible, NoDocFlags)               \
  X(repaintChangedRows, NoRepaint) X(typeText, NoType) X(typeChar, NoDocFlags)  \
  X(deleteSelectionForTyping, NoDoc) X(compactBlocks, NoDoc) X(gotoRow, NoGoto) \
  X(estimatedLines, NoLines) X(autoKey, PassKey) X(autoVKey, PassKey)           \
  X(runMacroCommand, NoMacroCommand) X(runMacroSpec, NoSpec)                    \
  X(registerMacroCommand, NoSpec) X(runKeyMacroFile, RunKeyMacroFile)           \
  X(keyMacroStep, KeyMacroStep) X(keyMacroRecord, KeyMacroRecordName) X(beep, Beep) \
  X(debugLine, DebugLine) X(iniErrorLog, NoText) X(query, NoQuery)            \
  X(statusSecondPane, NoText)

CommandHost DefaultHost() {
  CommandHost h;
#define SET_DEFAULT(field, fn) h.field = fn;
  HOST_FIELDS(SET_DEFAULT)
#undef SET_DEFAULT
  return h;
}
}  // namespace

CommandHost Host = DefaultHost();

void SetCommandHost(const CommandHost *h) {
  Host = DefaultHost();
  if (!h) return;
#define TAKE(field, fn) \
  if (h->field) Host.field = h->field;
  HOST_FIELDS(TAKE)
#undef TAKE
}

// A field added to the record but not to the list would stay unset.
static_assert(sizeof(CommandHost) == 42 * sizeof(void (*)()), "HOST_FIELDS lists every entry");
