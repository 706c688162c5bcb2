// kmacro -- key macros: the recorded text of commands and typed text, its
// replay one line per idle moment, and the ".BKM" files in the program
// directory (the last recording kept as "BVWKEYM" between runs).
#ifndef BV_KMACRO_H
#define BV_KMACRO_H

#include <cstdint>

#include "lib/bvcore.h"
#include "lib/hostrec.h"

struct Document;

enum {
  KEYMACRO_BUFFER = 8100,  // bytes of the buffer, zero-filled
  KEYMACRO_LIMIT = 8000,   // the text and a file stay below this
  KEYMACRO_STEP = 300,     // a step line holds at most KEYMACRO_STEP - 1 bytes
  KEYMACRO_APPEND = 64,    // typed text this short joins the line before it
};

// Results of KeyMacroLoadFile.
enum {
  KM_OK = 0,
  KM_READ_FAILED = 1,  // not opened or not read (LastError tells why)
  KM_TOO_LARGE = 2,    // KEYMACRO_LIMIT bytes or more: refused, buffer kept
};

// Records one step while recording: type 0 a plain line, 1 inserted text,
// 2 overwriting text (printf-style).
void KeyMacroRecord(int type, const char *format, ...) __attribute__((format(printf, 2, 3)));
// A plain step of a command name (what RunCommand records).
void KeyMacroRecordName(const char *name);
// Ends recording.
void KeyMacroStop();
// Runs the next line of the playing macro in window (DispatchInput code 105).
int KeyMacroStep(WindowRef window);
// 1 when a buffer with text exists.
int KeyMacroStored();
// Loads a file into the buffer (name null: only clears the changed flag).
int KeyMacroLoadFile(const char *name);
// Saves the buffer; comment null or "" writes none.  1 when every byte was
// written, else 0.
int KeyMacroSaveFile(const char *name, const char *comment);
// A key bound to a key-macro file: loads it and starts playing it.  1 when
// it plays.
int RunKeyMacroFile(const char *name);
// Frees the buffer (exit).
void KeyMacroFree();

// Start-up and exit with "BVWKEYM": loaded silently and marked unchanged;
// saved without a comment when it changed.
void KeyMacroLoadLast();
void KeyMacroSaveLast();

// Binds the KeyMacro* commands and the MACRO line, and installs the hooks
// through which the store, the file commands and the search reach key macros.
void KeyMacroBindCommands();
// The recorder's and player's entries of the store, file and search records.
void KeyMacroInstallHooks();

// Lines that carry an argument: matched in table order as a prefix of the
// line, and handed the whole line.  Handlers are bound by the modules that
// own the commands; a line whose row is unbound is refused.
typedef void (*ArgCommandHandler)(Document *doc, const char *line);
struct ArgCommand {
  char name[20];
  ArgCommandHandler handler;
};
enum { ARG_COMMAND_COUNT = 8 };
extern ArgCommand ArgCommands[ARG_COMMAND_COUNT + 1];  // ended by a row without a name
void KeyMacroBindArg(const char *name, ArgCommandHandler handler);

// The recorded text (length bytes, zero after it); null when no buffer.
const char *KeyMacroText(int *length);
// 1 when the buffer differs from "BVWKEYM".
int KeyMacroChanged();
// out = the path of a key-macro file: the program directory, "/", name and
// ".BKM" unless name ends in it (any case).  0, or -1 when it does not fit.
int KeyMacroPath(const char *name, char *out, int size);

// The work of the load and save dialogs, apart from their windows.
enum {
  KEYMACRO_LIST_MAX = 256,  // entries of the file list
  KEYMACRO_NAME_COLUMN = 20,
  KEYMACRO_ENTRY = KEYMACRO_NAME_COLUMN + 1 + 80 + 1,  // bytes of one entry
};
// One entry per ".BKM" file of the program directory: "%-20s %s" of the
// name without its extension (cut to 20 bytes) and the file's first line
// (cut at a control character other than TAB, TABs as blanks, at most 80
// bytes).  Returns the count, at most max.
int KeyMacroListFiles(char (*entries)[KEYMACRO_ENTRY], int max);
// An entry's name column (name: KEYMACRO_NAME_COLUMN + 1 bytes, blanks
// dropped) and the text after it without a leading ";" (comment:
// KEYMACRO_ENTRY bytes).
void KeyMacroEntryParts(const char *entry, char *name, char *comment);
// Loads a file for the load dialog, saying what failed; play 1 starts
// playing when a document window is active.  1 when loaded.
int KeyMacroLoadNamed(const char *name, int play);
// Saves for the save dialog: refuses empty and invalid names, asks before
// replacing a file, says what failed.  1 when saved (the dialog closes).
int KeyMacroSaveNamed(const char *name, const char *comment);
// Deletes a file after asking (to the recycle bin when there is one).  1
// when deleted.
int KeyMacroDeleteNamed(const char *name);

// The dialogs of KeyMacroExecN (the count, text of at most 3 digits, "2"
// at first; 1 OK), KeyMacroLoad and KeyMacroSave, filled by the window
// layer.  Default: the command beeps.
// The defaults of KeyMacroDialog: a beep (and no count).
int NoCountDialog(char *text, int size);
void NoKeyMacroDialog();

struct KeyMacroDialogHooks {
  int (*askCount)(char *text, int size) = NoCountDialog;
  void (*loadDialog)() = NoKeyMacroDialog;
  void (*saveDialog)() = NoKeyMacroDialog;
};
#define KEY_MACRO_DIALOG_ROWS(X) \
  X(askCount, nullptr) \
  X(loadDialog, nullptr) \
  X(saveDialog, nullptr)
HOST_RECORD_DECLARE(KeyMacroDialogHooks, KeyMacroDialog)

#endif
