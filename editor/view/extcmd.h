// extcmd -- the ten external command lines of section "Command": reading and
// writing them, the placeholders of a command line, and running one on the
// active document (saving first, the argument prompt, the directory, the
// command shell, capturing the output into "RELCAP.LOG").  The windows and
// the process calls are in win32/extcmd.cpp.
#ifndef BV_VIEW_EXTCMD_H
#define BV_VIEW_EXTCMD_H

#include <cstdint>

#include "lib/yprofile.h"

struct Document;

enum {
  EXEC_COMMANDS = 10,
  EXEC_COMMAND_SIZE = 128,  // command line, at most 127 bytes
  EXEC_COMMENT_SIZE = 64,   // its name in menus and lists, at most 63 bytes
  EXEC_DIR_SIZE = 64,       // the directory to run in, at most 63 bytes
  EXEC_ARGS_MAX = 191,      // arguments typed into the prompt
  EXEC_LINE_MAX = 200,      // a finished command line
  EXEC_DIR_MAX = 270,       // a finished directory

  EXEC_SAVE_NOTHING = 0,
  EXEC_SAVE_ALL = 1,
  EXEC_SAVE_CURRENT = 2,

  // RunExecCommand's results.
  EXEC_STARTED = 0,
  EXEC_REFUSED = 1,  // refused or failed: the command list opens its settings
  EXEC_CANCELLED = 2,
};

struct ExecCommandEntry {
  char command[EXEC_COMMAND_SIZE];
  char comment[EXEC_COMMENT_SIZE];
  char directory[EXEC_DIR_SIZE];  // "%d" stands for the document's directory
  int saveMode;                   // EXEC_SAVE_*
  int capture;                    // capture the screen output
  int shell;                      // run through the command shell
  uintptr_t process;              // the running capture, 0 none
  char *captureDir;               // the directory that capture runs in
};
extern ExecCommandEntry ExecCommands[EXEC_COMMANDS];
extern int ExecCommandsChanged;       // the settings dialog changed an entry
extern char CapturedOutput[270];      // "RELCAP.LOG" of the last capture that ended

void LoadExecCommands(ProfileHandle *h);
void SaveExecCommands(ProfileHandle *h, int force);
void FreeExecCommands();

// index 0..9: 1 when both the command line and the comment are set.
int IsExecCommandSet(int index);
const char *GetExecCommandComment(int index);

// The values of a document the placeholders stand for.
struct ExecNames {
  const char *path;  // the document's full path ('/' separators); "(無題)" untitled
};

// Placeholder expansion results.
enum {
  EXPAND_OK = 0,
  EXPAND_UNTITLED = 1,   // a placeholder on an untitled document
  EXPAND_TOO_LONG = 2,   // a value would bring the line past EXEC_LINE_MAX
  EXPAND_LINE_LONG = 3,  // the finished line is over EXEC_LINE_MAX
  EXPAND_UNSAFE = 4,     // a value holds a character the command line cannot carry
};

// out (size bytes) = line with its placeholders replaced: "%%" one percent
// sign, %d %e %f %n %p the document's directory, extension with its dot,
// file name, name without extension and full path, with backslashes; any
// other "%x" is dropped.  A value that holds a blank or a character the
// command shell treats as special is put in double quotes unless the line
// already quotes it there.  A value holding '"' is refused, and so is one
// holding '%' when the line runs through the command shell (shell, or a line
// that starts the command processor itself), since the shell would expand it
// even inside quotes; *unsafe gets the refused character.
int ExpandExecPlaceholders(const char *line, const ExecNames *names, int shell, char *out,
                           int size, char *unsafe);
// 1 when the line's program (its first word, without quotes and folders) is
// the command processor (CMD, COMMAND, with or without .EXE/.COM).
int StartsCommandShell(const char *line);
// In place (buffer of size bytes): after the "/c" or "/k" switch of a line
// that starts the command processor, a text that begins with a double quote
// is wrapped in one more pair, so the shell's rule of dropping the first and
// the last quote never opens a quoted value.  1 when it fits, 0 when not.
int GuardShellQuotes(char *line, int size);
// The command processor: COMSPEC, else "CMD.EXE" on NT, "COMMAND.COM" before;
// a path with a blank comes in double quotes, so that the line's first word
// is the whole path ("C:\Program Files\..." never starts "C:\Program.exe").
void CommandProcessor(char *out, int size, int nt);

// A relative name that exists in the program directory becomes that
// directory + "/" + name in out; anything else is copied unchanged.
void ResolveInProgramDir(const char *name, char *out, int size);

// Runs command index (0..9) on the active window's document; EXEC_*.
int RunExecCommand(int index);
// The frame timer: a capture that ended names its "RELCAP.LOG".
void PollCapturedOutput();
const char *CapturedOutputName();

// Binds ExecCommand1..10, ExecCommandGetDos, ExecCommandSet, ExecFileManager.
void ExecCommandsBind();

// The platform's side.
// The argument prompt (dialog 264): shown is the command with "△" for the
// first "<>", dir the directory it runs in; 1 OK with args (at most
// EXEC_ARGS_MAX bytes), 0 cancelled.
int PlatformExecAskArgs(const char *shown, const char *dir, char *args, int size);
// Starts line: 0 and *process (a capture keeps it, else 0), or the system error.
uint32_t PlatformExecStart(const char *line, int keepProcess, uintptr_t *process);
// 1 ended, 0 running, -1 unknown (the handle is then closed).
int PlatformExecEnded(uintptr_t process);
void PlatformExecClose(uintptr_t process);
// The settings dialogs (228 and 229).
void PlatformExecCommandSet();
// Starts the file manager candidates.
void PlatformExecFileManager();

#endif
