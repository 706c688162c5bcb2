// save -- writing documents back: the save through a temporary file in the
// target's directory, the save conversions and the document's code, the
// unread rest of a partly read file copied behind the lines in memory, the
// backup generations, the version and date stamps, and the automatic backups.
#ifndef BV_STORE_SAVE_H
#define BV_STORE_SAVE_H

#include <cstdint>

#include "lib/bvcore.h"
#include "editor/store/waits.h"
#include "lib/hostrec.h"

struct Document;

enum {
  // SaveDocument results
  SAVE_OK = 0,
  SAVE_FAILED = 1,       // failed or cancelled; the message is shown
  SAVE_NEEDS_NAME = 2,   // "(無題)": the save-as flow must name it

  // WriteTempFile modes
  WRITE_SAVE = 0,        // a normal save: the stamps are updated
  WRITE_AUTO_BACKUP = 1, // an automatic backup: no stamps
  WRITE_NAME_ONLY = 2,   // only the temporary name is made

  SAVE_MARKS = 30,       // line numbers of marked lines kept for the recent list
  SAVE_SUMMARY_SIZE = 40,
};

// Settings (section Mode).
extern int32_t Backupn;         // generations kept: 0 none, 1 ".BAK", up to 9
extern char BackupDir[270];     // where backups go; "" the file's own directory
extern int32_t Backup;          // automatic backups on
extern int32_t BackupCount;     // edits before an automatic backup
extern int32_t BackupSec;       // ... while idle this many seconds
extern int32_t BackupMin;       // any edit, while idle this many minutes
extern int32_t BackupDelSave;   // delete the automatic backup after a save
extern int32_t BackupDelClose;  // ... after a close (the window layer does it)
extern int32_t ModifyResetSave; // modified-line marks become saved marks
extern int32_t MarkSaveSize;    // 0: no marks kept in the recent-file list
// Macro variables @UpdateVersion and @UpdateTime (1 at start-up).
extern int32_t UpdateVersion;
extern int32_t UpdateTime;

// Until there is a save-as dialog: tells the user that a document without a
// name cannot be saved; 0.
int SaveAsUnavailable(Document *doc);

// What saving needs of the modules around it.  Every entry may stay at its default; the
// saver then does what is written beside it.
struct SaveHooks {
  void (*waitCursor)() = DoesNothing;                 // the hourglass.  Default: nothing
  void (*restorePointer)() = DoesNothing;             // back from it.  Default: nothing
  void (*repaint)(Document *doc) = DoesNothing;       // after the stamps and marks.  Default: nothing
  int (*saveAs)(Document *doc) = SaveAsUnavailable;   // the save-as flow: 1 saved.  Default: says it cannot, 0
  // The recent-file list: brings doc's entry first; the path of the first
  // entry; stores marks (SAVE_MARKS entries, -1 empty) in the first entry.
  void (*updateRecentList)(Document *doc, int flag) = DoesNothing;  // Default: nothing
  const char *(*firstRecentPath)() = DoesNothing;                   // Default: none
  void (*storeRecentMarks)(const int32_t *marks) = DoesNothing;     // Default: nothing
  void (*runSaveMacros)(Document *doc) = DoesNothing; // the document's save macros.  Default: none
};
#define SAVE_HOOK_ROWS(X) \
  X(waitCursor, nullptr) \
  X(restorePointer, nullptr) \
  X(repaint, nullptr) \
  X(saveAs, nullptr) \
  X(updateRecentList, nullptr) \
  X(firstRecentPath, nullptr) \
  X(storeRecentMarks, nullptr) \
  X(runSaveMacros, nullptr)
HOST_RECORD_DECLARE(SaveHooks, SaveHook)

int SaveDocument(Document *doc, const char *path);
int SaveDocWithStatus(Document *doc, const char *path);
char *SaveSummaryText(Document *doc, char *out);
// 1 when a save conversion is configured (a strip flag or TabToSpace).
int SaveConversionSet(const Document *doc);
// temp: WPATH_BUF bytes; marks: SAVE_MARKS entries or null.
int WriteTempFile(Document *doc, const char *target, char *temp, uint32_t *size, int mode,
                  int32_t *marks);
// starts (null: not wanted): blocksUsed + 1 entries, the file offset at
// which each block's first line was written and, last, the end of the text;
// copied (null: not wanted): blocksUsed entries, SAVE_BLOCK_* of each block.
enum {
  SAVE_BLOCK_CONVERTED = 0,  // written from its records, which differ from the file's bytes
  SAVE_BLOCK_COPIED = 1,     // its bytes copied from the document's file (BlockFileExtent)
  SAVE_BLOCK_AS_READ = 2,    // written from records still as read, so the same bytes
};
// 1 when the recent-file list keeps the marked lines of doc: it is at most
// MarkSaveSize KB.
int MarksKept(const Document *doc);
int WriteDocText(Document *doc, FileHandle h, const char *name, int32_t *marks,
                 uint32_t *starts = nullptr, uint8_t *copied = nullptr);
// WriteDocText, then the unread rest of a partly read document's file: 1, or 0.
int WriteDocWhole(Document *doc, FileHandle h, const char *name);
// backup: WPATH_BUF bytes.  Rotates the older backups and makes the backup
// a second name (hard link) or a copy of path, which itself stays in place;
// a generation that the rotation replaces is kept under a temporary name
// until the new file is in place: SaveDocument then deletes it, or undoes
// the whole rotation.  Automatic: only the name (the new backup replaces
// the old one in one step).
int MakeBackup(Document *doc, const char *path, char *backup, int automatic);
void UpdateStamps(Document *doc);
int AutoBackupDoc(Document *doc, int deleteOnly);
int DeleteAutoBackup(Document *doc);
int AutoBackupTick(uint32_t idleSeconds);
// The commands: 0 done, 1 failed (the command layer sets CommandError).
int FileBackup(Document *doc);
int FileBackupAll();
int CopyFileSecurity(const char *from, const char *to);
int EucEncode(uint8_t *out, const uint8_t *text, int length);
int Unescape(uint8_t *buffer, int length);

// Names to the user the temporary files that saves which never finished
// (the editor or the system stopped in the middle) left beside path or in
// its backup directory: they may hold the only copy of a text.  Each such
// file is named once per run; files in use are none.  SaveDocument calls it
// for its target, opening a file for that file.
void NoticeUnfinishedSaves(const char *path);

// The name of a backup (automatic or not) of path, as MakeBackup makes it.
void BackupName(const char *path, int automatic, char *out);

#endif
