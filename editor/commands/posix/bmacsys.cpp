// bmacsys, POSIX side: no macro library on the host (tests hand their own
// entry points to MacroStartup), no keyboard, no frame.
#include "editor/commands/bmac.h"
#include "lib/modid.h"

MODULE_ID("bmacsys", 1);

int MacroLibraryLoad(MacroLibraryEntries *out) {
  *out = {};
  return 0;
}
void MacroLibraryUnload() {}
int MacroEscapePressed() { return 0; }
void MacroFrameRedraw(int) {}
void MacroActivateFrame() {}
void MacroRepaintAll() {}
int ChooseMacro(const MacroListEntry *, int, int, MacroChoice *, WindowRef) { return 0; }
