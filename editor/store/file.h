// file -- the file commands: saving, reloading and closing documents, ending
// the editor, the check for files changed on disk, files dropped from the
// shell, and a document's size in file bytes.
#ifndef BV_STORE_FILE_H
#define BV_STORE_FILE_H

#include <cstdint>

#include "lib/bvcore.h"
#include "editor/store/waits.h"
#include "lib/hostrec.h"

struct Document;

// What the commands need of the windows around them.  Every entry may stay
// at its default (the host tests run that way); the command then does what is written
// beside it.
struct FileHooks {
  void (*closeWindow)(WindowRef w) = DoesNothing;        // WM_CLOSE.  Default: nothing closes
  WindowRef (*activeDocWindow)() = DoesNothing;          // Default: none
  void (*closeFrame)() = DoesNothing;                    // WM_CLOSE to the frame.  Default: nothing
  void (*endKeyMacroRecording)() = DoesNothing;          // Default: nothing
  void (*markResidentListStale)() = DoesNothing;         // Default: nothing
  void (*repaint)(Document *doc) = DoesNothing;          // Default: nothing
  void (*gotoRow)(Document *doc, int32_t row, unsigned flags) = DoesNothing;  // Default: nothing
  void (*makeCursorVisible)(Document *doc, int flag) = DoesNothing;           // Default: nothing
  void (*updateRecentList)(Document *doc, int flag) = DoesNothing;            // Default: nothing
  void (*applyFirstRecentMarks)(Document *doc) = DoesNothing;                 // Default: nothing
  void (*updateFrame)() = DoesNothing;                   // before and after a drop.  Default: nothing
  // 1 with a full path in name (the system's form), 0 when it cannot be
  // normalised.  Default: the name is taken as it is.
  int (*normalizePath)(char *name, int size) = AnswersOne;
  // A shortcut's target into name, in place.  Default: names stay.
  void (*resolveShortcut)(char *name, int size) = DoesNothing;
  // OpenDocWindow (name, 0, -1).  Default: nothing opens.
  void (*openDocWindow)(const char *name) = DoesNothing;
  // The dropped names: count, and the i-th into name (size bytes with the
  // terminator); the length the name needs without the terminator.
  uint32_t (*dropCount)(void *drop) = DoesNothing;
  uint32_t (*dropName)(void *drop, uint32_t i, char *name, uint32_t size) = DoesNothing;
  void (*dropFinish)(void *drop) = DoesNothing;
};
#define FILE_HOOK_ROWS(X) \
  X(closeWindow, nullptr) \
  X(activeDocWindow, nullptr) \
  X(closeFrame, nullptr) \
  X(endKeyMacroRecording, nullptr) \
  X(markResidentListStale, WaitsResidentList) \
  X(repaint, nullptr) \
  X(gotoRow, nullptr) \
  X(makeCursorVisible, nullptr) \
  X(updateRecentList, nullptr) \
  X(applyFirstRecentMarks, nullptr) \
  X(updateFrame, nullptr) \
  X(normalizePath, nullptr) \
  X(resolveShortcut, nullptr) \
  X(openDocWindow, nullptr) \
  X(dropCount, nullptr) \
  X(dropName, nullptr) \
  X(dropFinish, nullptr)
HOST_RECORD_DECLARE(FileHooks, FileHook)

// Fills the entries the system itself answers (win32/filesys.cpp: the
// dropped names of a drop handle, WM_CLOSE to a window); the frame fills the
// rest.  The POSIX side fills nothing.
void FileHooksInstallSystem();

// The global flags of the command layer that the commands read.  The command
// layer points these at its own flags; null: not running, not pending.
extern int *FileMacroRunning;  // MacroRunning
extern int *FileExitPending;   // ExitPending
extern int *FileRepaintAfterCommand;  // RepaintAfterCommand: cleared on a close

enum { DROP_NAME_SIZE = 302 };

// The commands take their document and return 0 done, 1 failed: the value
// the command layer's CommandError takes (it clears the flag before).
int FileSave(Document *doc);
int FileSaveQuit(Document *doc);
int FileOriginal(Document *doc);
int FileAllSave();
int FileAllSaveEnd();
int FileBVEnd();
int FileCloseWindow(Document *doc);  // the command FileClose

int ReloadDoc(Document *doc);
void CheckFilesChanged();
void DropFiles(void *drop);
uint32_t DocByteSize(const Document *doc);

#endif
