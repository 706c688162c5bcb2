// bmac -- the editor's side of the macro language: the symbol table handed
// to the macro library, its callback, the run loops, the automatic macros,
// the macro commands (ids 6001..7000) and the macro texts "file,procedure".
#ifndef BV_COMMANDS_BMAC_H
#define BV_COMMANDS_BMAC_H

#include <cstdint>

#include "lib/bvcore.h"
#include "lib/wfnsplit.h"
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
// The library's version number (0 without it); buffer (MACRO_VERSION_TEXT_SIZE
// bytes, may be null) gets its version text.
int MacroLibraryVersion(char *buffer);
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

// The macro list: the "*.mac" files of the macro directory with the
// description of their first line and the help file of their second.
enum { MACRO_LIST_MAX = 300, MACRO_DESCRIPTION_SIZE = 90, MACRO_PROCS_MAX = 500, MACRO_PROC_NAME = 64 };
struct MacroListEntry {
  char file[WPATH_BUF];                       // the name in the macro directory
  char description[MACRO_DESCRIPTION_SIZE];   // empty when none
  char helpFile[WPATH_BUF];                   // upper case, empty when none
};
// Fills at most max entries sorted by file name without regard to case; the count.
int MacroListBuild(MacroListEntry *out, int max);
// The procedures of a macro file in their order; -1 when it cannot be read.
int MacroProcedures(const char *path, char (*names)[MACRO_PROC_NAME], int max);
// The document of an entry (a ".txt" beside the file, or the help file when
// it is not ".HLP"): 1 with its full name.
int MacroDocumentOf(const MacroListEntry *e, char *out, int size);

// What the list dialogs chose (the platform's ChooseMacro).
enum { MACRO_CHOSE_RUN = 1, MACRO_CHOSE_INSERT, MACRO_CHOSE_MAIN, MACRO_CHOSE_EDIT, MACRO_CHOSE_DOCUMENT };
struct MacroChoice {
  int action;
  int entry;                      // index into the list
  char proc[MACRO_PROC_NAME];     // the chosen procedure
};
// Dialog 266 over the entries (full: every button), owned by owner (null:
// the active document window); 1 with a choice.
int ChooseMacro(const MacroListEntry *entries, int count, int full, MacroChoice *out,
                WindowRef owner = nullptr);

// The macro choice of the key and tool-bar dialogs: the macro list in
// selection mode; 1 with "file,procedure" (the file relative to the macro
// directory) in out.  owner: the dialog asking.
int ChooseMacroSpec(WindowRef owner, char *out, int size);

// Binds MacroDisableAuto, MacroEnableAuto, MacroExecMain, MacroList.
void MacroBindCommands();

#endif
