// medit -- start-up and shutdown of the editor, the parts that need no
// window: the split command line and its options, the program and working
// directories, the profile file names, the choice of the settings store, the
// reading and writing of every settings section in their fixed order, the
// key-definition file, the definition-file error log "BVINIERR.LOG" and the
// walk over the file arguments.  WinMain and the window steps are in
// win32/medit.cpp.
#ifndef BV_VIEW_MEDIT_H
#define BV_VIEW_MEDIT_H

#include <cstdint>

#include "lib/wfnsplit.h"

enum {
  ARG_TABLE_SIZE = 200,    // entries of ArgVector with its null end
  ARG_KEPT_MAX = 199,      // entries kept, the program path included
  INI_LOG_LINE = 535,      // bytes of one formatted BVINIERR.LOG entry
  WORKDIR_SIZE = 512,
};

// The split command line: ArgVector[0] is the program's own full path, the
// table ends with a null entry, ArgCount counts the entries before it.
extern char *ArgVector[ARG_TABLE_SIZE];
extern int ArgCount;

extern char ProgramDirectory[WPATH_MAX];      // '/' separators, no trailing '/'
extern char WorkingDirectory[WORKDIR_SIZE];   // -O, else the current one at start
extern char ProfileFileName[WPATH_MAX];       // full path of "BVW.INI"
extern char FormatFileName[WPATH_MAX];        // full path of "BVWMODE.INI"
extern char *KeyFileName;                     // the key file found; null none

// RegistryLoadNum (settings.h) is the set read; RegistrySaveNum the set
// written at exit (0: profile files), also answered to message 3039 and part
// of the instance mutex's name.
extern int RegistrySaveNum;
extern int ModeAllSave;         // write the settings at exit
extern int ForceSectionWrite;   // section writers write even unchanged sections
extern int JapaneseMode;        // double-byte handling (off with -E)
extern int DebugMode;           // -D
extern int VerboseTrace;        // -V: each start-up and shutdown step is traced

// Option values (ReadOptions).
extern int StartClipboard;      // -C
extern int StartResident;       // -Z
extern int StartSecondEditor;   // -Q: start even when an editor of the set runs
extern const char *StartMacro;  // -M value, null when none
extern int FrameIconId;         // -#<n>; 0: icon 5
extern int UseCtl3d;            // 3-D dialogs wanted; -N clears
extern int32_t TextBuffer;      // text pool in kilobytes (section Mode)

// What the options named, for the later steps.
struct StartupOptionValues {
  int registryGiven;            // a -<digits> option was given
  int profileGiven, formatGiven;
  const char *profile, *format; // -P and -F values ("" allowed)
  int keyGiven;
  const char *key;              // -K value; "" reads no key file
  const char *imeKind;          // -I value, null when none
};
extern StartupOptionValues StartupOption;

// Splits text (the program's command line, program name first) into
// ArgVector; modulePath replaces the first token.  Any earlier table is
// freed first.  1, or 0 when memory is short.
int SplitCommandLine(const char *text, const char *modulePath);
void FreeArgVector();

// Resets every start-up value above to its state before the options.
void StartupReset();
// Reads the options of ArgVector[1..]; -O enters its directory at once.
void ReadOptions();
// ProgramDirectory from ArgVector[0]; WorkingDirectory when -O set none.
void SetDirectories();
// ProfileFileName and FormatFileName from -P and -F (or their defaults).
void SetProfileNames();

// -I: 1 sets the Mode flag ATOK10, 0 clears it, -1 leaves it.
int ImeKindOption();

// The questions the choice of the store asks the system: the registry set
// of a running frame (-1 when no frame runs), and whether set n exists.
struct StoreProbes {
  int (*runningFrameSet)();
  int (*setExists)(int n);
};
// Sets RegistryLoadNum, RegistrySaveNum and the profile names.
void ChooseSettingsStore(const StoreProbes *probes);
// 1 when the settings are read from the profile files but written to a
// registry set at exit (the set named did not exist): start-up shows a notice.
int RegistryNoticeDue();
void ShowRegistryNotice();

// Reading and writing every settings section in order.  Read: 1, or 0 when
// a section reader failed.
// Connects the settings store and the format-settings file name; once,
// before any settings are read (the host records are wire's).
void ConnectSubsystems();

int ReadAllSettings();
int ReadKeyFile();
void WriteAllSettings();

// printf-style append of one entry to "BVINIERR.LOG" in ProgramDirectory,
// which is created empty at the first entry of the run: 1, or 0 when it
// cannot be opened.  A null format closes the log (1 when it was open); when
// the run wrote no entry, an old log is deleted (0).
int IniErrorLog(const char *format, ...) __attribute__((format(printf, 1, 2)));
// One finished line (the command layer's iniErrorLog service).
void IniErrorLogLine(const char *text);
// The full path of the log.
void IniErrorLogName(char *out, int size);

// A menu or pop-up is being tracked.
void SetPopupActive(int on);
int PopupActive();

// One file argument of the command line or of a hand-over text, split at its
// first two commas: line 0-based (-1 none), column 1-based (0 none).
struct FileArgument {
  char path[WPATH_BUF];
  int32_t line;
  int32_t column;
  int fromEnd;   // -J with a negative number: line counts back from the last line
  int pattern;   // the path holds '*' or '?': the file selector takes it
  int invalid;   // the path could not be normalised: skipped
};
// Splits "path[,line[,column]]"; line and column as above.
void SplitFileArgument(const char *text, FileArgument *out);
// Walks the file arguments of ArgVector from index 1 with -J and the ","
// continuation arguments: 1 and out filled, 0 at the end.
struct FileArgumentWalk {
  int index;            // next entry of ArgVector
  int32_t pendingLine;  // line of -J for the next file argument, -1 none
  int pendingFromEnd;   // that line counts back from the last line
};
void FileArgumentsBegin(FileArgumentWalk *w);
int FileArgumentNext(FileArgumentWalk *w, FileArgument *out);

// An ErrorTrace line for a start-up or shutdown step when -V is given.
void StartupStep(unsigned line, const char *step);

#endif
