// bmac -- the editor's side of the macro language: the symbol table handed
// to the macro library, its callback, the run loops, the automatic macros,
// the macro commands (ids 6001..7000) and the macro texts "file,procedure".
#ifndef BV_COMMANDS_BMAC_H
#define BV_COMMANDS_BMAC_H

#include <cstdint>

#include "lib/bvcore.h"
#include "macro/bvmac.h"

struct Document;

enum {
  MACRO_COMMAND_FIRST = 6001,        // macro command ids, one range for registry,
  MACRO_COMMAND_LAST = 7000,         //   menus, keys and tool bars
  MACRO_SPEC_MAX = 539,              // a macro text "file,procedure"
  MACRO_STATUS_SIZE = 540,
  MACRO_LINE_BUFFER = 4096 + 1,      // the longest line and its terminator
  MACRO_ESCAPE_POLL_STEPS = 256,     // steps between two looks at Escape
};

// What the platform gives: the library's entry points (a null init: none).
struct MacroLibraryEntries {
  InitMacroFn init;
  MacroCompileFn compile;
  ToicmainFn toicmain;
  MacroGetExecPtrFn getExecPtr;
  MacroExecFn exec;
  ExecMacro1Fn exec1;
  MacroCalcFn calc;
  MacroFunctionFn function;
};

// The platform seam (win32/bmacsys.cpp, posix/bmacsys.cpp).
int MacroLibraryLoad(MacroLibraryEntries *out);  // 1 all eight bound
void MacroLibraryUnload();
int MacroEscapePressed();                        // Escape since the last look
void MacroFrameRedraw(int mode);                 // @Redraw: 0 off, 2 on, else on and redrawn
void MacroActivateFrame();                       // the frame's last active pop-up to the front
void MacroRepaintAll();                          // every document window with its frame

// Run state other modules read.
extern int MacrosEnabled;
extern int AutoEventKind;  // 0 none, 1 AutoKey .. 9 registered save macros

// The symbol table: the variable and procedure rows, then the 279 commands
// in the command table's order, then the end row.
const MacroSymbol *MacroSymbolTable();
int MacroSymbolCount();

// Start-up and exit.  Entries given: used instead of the platform's library
// (tests); japaneseMode 0: double-byte handling is off (-E).  programDir:
// '/' separators, no trailing '/'.
void MacroSetProgramDirectory(const char *programDir, void *frame);
void *MacroFrameHandle();  // the frame window given above
int MacroStartup(const MacroLibraryEntries *entries, int japaneseMode);
int MacroShutdown();
void ReadAutoMacroSetting(const char *value);  // key AutoMacro of section "Macro"
void FreeMacroTables();

// Running.
int RunMacroFile(const char *file, const char *proc);
int RunMacroSpec(const char *text);
void MacroKitMissing();
void MacroDirectoryPath(char *out, int size);

// The macro commands.
int RegisterMacroCommand(const char *text);  // id, 0 refused; null: the count
int RunRegisteredMacroCommand(int id);
const char *GetMacroCommandText(int id);

// Events.
// Numbered files (pattern with %02d, 1..10) of the macro directory: the count;
// run set: each runs as file,proc.
int RunAutoMacroFiles(const char *pattern, const char *proc, int run);
int RunAutoKey(int ch);
int RunAutoVKey(int vk);
void RunAutoOpen(Document *doc);
void RunAutoOpened();
void RunAutoClosed(Document *doc);
void RunAutoExit();
void RunAutoZKey(char *text, int size);  // the input method's text, changed in place
void RunAutoInit();
void RunRegisteredSaveMacros(Document *doc);
void RunRegisteredCloseMacros(Document *doc);  // also frees the document's table
void FreeRegisteredMacros(Document *doc);

// The status text a macro wrote: not empty while it owns the status bar.
const char *MacroStatusTextBuffer();
int MacroOwnsStatus();

// Binds MacroDisableAuto, MacroEnableAuto, MacroExecMain.
void MacroBindCommands();

#endif
