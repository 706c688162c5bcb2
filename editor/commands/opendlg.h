// opendlg -- the flows behind FileOpen, FileNew, FileSaveAs and FileAppend:
// choosing files with the own file selector or the system's common dialog,
// opening each, saving a document under a new name and appending a document
// or its selection to a file, with the checks of a target name against the
// other open documents, existing files and device names; and section
// "OpenDialog" (the selector's options, the history of its name field, the
// ten favourite directories).  The dialogs themselves are the window side's
// (FileDialogHook); without them every flow sees a cancel.
#ifndef BV_COMMANDS_OPENDLG_H
#define BV_COMMANDS_OPENDLG_H

#include <cstdint>

#include "lib/bvcore.h"
#include "lib/hostrec.h"
#include "lib/wfnsplit.h"
#include "lib/yprofile.h"

struct Document;

enum {
  OPEN_HISTORY = 20,        // entries of the name field's history
  OPEN_HISTORY_SIZE = 85,   // one entry and its terminator
  OPEN_HISTORY_TEXT = 79,   // characters stored of one entry
  OPEN_FAVOURITES = 10,     // favourite directories (buttons 1..9, 0)
  OPEN_FAVOURITE_SIZE = 271,
  OPEN_PATTERN_SLOTS = 8,   // the selector's file-type choices
  OPEN_PATTERN_SIZE = 60,
  OPEN_CHOSEN_MAX = 43,     // names one selector call gives back at most

  // CommonFileDialog types.
  FDLG_OPEN = 0,
  FDLG_SAVE_AS = 1,
  FDLG_APPEND = 2,
  FDLG_APPEND_SELECTION = 3,
  // CommonFileDialog results.
  FDLG_CANCELLED = 0,
  FDLG_CHOSEN = 1,
  FDLG_CHOSEN_READ_ONLY = 100,

  // FileSelectDialog results.
  FSEL_SJIS = 0,
  FSEL_EUC = 1,
  FSEL_CANCELLED = 2,
  FSEL_DETECT = 3,

  // CheckTargetName results (besides 0, a system error of normalising).
  NAME_OK = 0,
  NAME_INVALID = 4096,      // a prefix ("XX:"), a directory, wildcards
  NAME_DEVICE = 4097,       // a reserved device name (CON, NUL, COM1, ...)
};

// Section OpenDialog and the memory of the selector between calls.
struct OpenDialogState {
  int32_t sort;             // FSORT_* (filelist.h)
  int32_t yoko;             // layout: 1 detail lines, 3 three columns
  int32_t printBinary;      // PrintBinray
  int32_t printBackup;      // PrintBackup
  int32_t backSpaceDir;     // BackSpaceDir
  char history[OPEN_HISTORY][OPEN_HISTORY_SIZE];  // newest first, ';' between names
  char dirs[OPEN_FAVOURITES][OPEN_FAVOURITE_SIZE];
  char patterns[OPEN_PATTERN_SLOTS][OPEN_PATTERN_SIZE];
  int32_t chosenSlot;       // -1 none
  char lastDir[WPATH_BUF];  // the directory a file was last opened from
};
extern OpenDialogState OpenDlg;

// What the selector is given and gives back.
struct FileSelectRecord {
  WindowRef owner;
  int freeSlots;                        // the most files that may be marked
  char path[WPATH_BUF + OPEN_PATTERN_SIZE];  // in: dir + patterns; out: dir of the names or ""
  char title[64];
  int32_t sort, printBinary, printBackup, yoko, chosenSlot, backSpaceDir;
  int readOnly;                         // in/out
  char chosen[OPEN_CHOSEN_MAX][WPATH_BUF];  // out: real names, whole
  int chosenCount;
};

// The selector's default: cancelled.
int FileSelectCancelled(FileSelectRecord *r);

struct FileDialogHooks {
  // The common dialog of type FDLG_*: path (WPATH_BUF) gets the chosen name.
  // Default: cancelled.
  int (*commonDialog)(char *path, const char *initial, int type) = DoesNothing;
  // The own selector.  Default: cancelled.
  int (*selectDialog)(FileSelectRecord *r) = FileSelectCancelled;
  // The document's windows take its new name as their titles.  Default: nothing.
  void (*retitle)(Document *doc) = DoesNothing;
  // The input method of the active window closed (0) or back (1) around a
  // dialog.  Default: nothing.
  int (*imeOpen)(int open) = DoesNothing;
  // Says a refused name (status bar and beep).  Default: nothing.
  void (*fileErrorBeep)(uint32_t code) = DoesNothing;
  // The status bar's message.  Default: nothing.
  void (*statusText)(const char *text) = DoesNothing;
};
#define FILE_DIALOG_HOOK_ROWS(X) \
  X(commonDialog, nullptr)       \
  X(selectDialog, nullptr)       \
  X(retitle, nullptr)            \
  X(imeOpen, nullptr)            \
  X(fileErrorBeep, nullptr)      \
  X(statusText, nullptr)
HOST_RECORD_DECLARE(FileDialogHooks, FileDialogHook)

// Section OpenDialog: the options (SORT, YOKO, the three bools) and the
// lists (File1..File20, Dir1..Dir10); the pattern slots are set up by the
// load of the lists.
void LoadOpenDialogOptions(ProfileHandle *h);
void SaveOpenDialogOptions(ProfileHandle *h);
int LoadOpenDialogLists(ProfileHandle *h);
void SaveOpenDialogLists(ProfileHandle *h);
// Puts text at the top of the history (an equal entry, compared without
// case, moves up; the oldest drops out).
void PushHistory(const char *text);

// 1 when the last part of name, without its extension and trailing blanks
// or colon, is a device the system reserves (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, CLOCK$, CONIN$, CONOUT$).
int IsReservedDeviceName(const char *name);
// Checks a name the user gave as a target and normalises it in place
// (WPATH_BUF bytes): NAME_OK, NAME_INVALID, NAME_DEVICE, or the system error
// of normalising (a path too long).
uint32_t CheckTargetName(char *name);

// The flows.  OpenFilesFlow: the start directory and a pattern or name may
// be null.  SaveAsFlow and AppendToFileFlow: a name skips the dialog; 1 done.
void OpenFilesFlow(const char *startDir, const char *pattern);
int SaveAsFlow(Document *doc, const char *name);
int AppendToFileFlow(Document *doc, const char *name);

// The argument of a recorded "FileOpen" line: the name after the command,
// in double quotes or up to the next ',', blank or tab; out: WPATH_BUF.  1,
// or 0 when there is none or it is longer than 255 bytes.
int FileOpenArgName(const char *line, char *out);

// Binds FileOpen, FileNew, FileSaveAs, FileAppend and the FileOpen line of
// key macros.
void OpenDialogBindCommands();

// The save-as flow as the saver's hook (SaveHook.saveAs): 1 saved.
int SaveAsForSaver(Document *doc);

#endif
