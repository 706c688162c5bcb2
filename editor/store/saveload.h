// saveload -- reading documents: the buffered line reader every module uses
// for its text files, Shift-JIS and EUC-JP line decoding, code detection,
// opening a document's file, and lazy reading of its lines into blocks.
//
// A document goes  opened -> partly read -> fully read,  or, when reading
// cannot go on (the block table is full, a block cannot be added, the user
// gives up a retry), to  stopped:  the lines read so far stay, nothing more
// is read, and the document is NOT fully read, so a save still copies the
// unread rest of the file behind the lines in memory (DocReadStopped tells
// the saver why the rest is missing).
#ifndef BV_STORE_SAVELOAD_H
#define BV_STORE_SAVELOAD_H

#include <cstdint>

#include "lib/bvcore.h"
#include "editor/store/waits.h"
#include "lib/hostrec.h"

struct Document;
struct PoolBuffer;

enum {
  READ_FILE_BUFFER = 65536,  // bytes taken from the file at a time
  READ_PROGRESS_SLACK = 8192, // a part this close to OpenReadSize shows no progress
  READ_LINE_BUFFER = 4196,   // the raw, decoded and carry buffers
  READ_RAW_LIMIT = 4000,     // raw bytes decoded as one line at most
  READ_MEMORY = -2,          // ReadRawLine handle: the memory source
  READ_RESET = -1,           // ReadRawLine handle: forget everything, 0

  // OpenDocFile results
  OPEN_OK = 0,
  OPEN_NO_TABLE = 1,          // the block table could not be made
  OPEN_RELOAD_FAILED = 2,     // type 2: the file cannot be opened
  OPEN_ERROR_SHOWN = 3,
  OPEN_NEW_DECLINED = 4,      // the user would not create a missing file
  OPEN_BINARY_DECLINED = 5,   // the user would not open a binary-looking file

  // OpenDocFile types
  OPEN_TYPE_NEW = 0,          // open anew (InitDocument)
  OPEN_TYPE_HELD = 1,         // with the handle already in doc->fileHandle
  OPEN_TYPE_RELOAD = 2,       // re-read, keeping the settings

  LOAD_ALL = -1,              // EnsureLinesLoaded target: everything
  LOAD_PART = 1,              // EnsureLinesLoaded target: one more part

  DOC_FILE_LIMIT = 0x7FFFFFFF,  // the largest file opened: 2 GB and more are refused
};

// Settings of section Mode that the loader owns (defaults as the Mode table).
extern int32_t OpenReadSize;      // KB read when a file opens (0..9999)
extern int32_t FileClose;         // with ShareMode 0: close a file after each read
extern int32_t QueryOpenNew;      // ask before making a file that is not on disk
extern int32_t QueryOpenBinary;   // ask before opening a binary-looking file
extern int32_t FileUsedOtherApp;  // a file in use elsewhere opens read-only
extern int32_t AutoKanjiCode;     // detect the code of a file on opening
extern char EUCDrive[5];          // drive letters whose files are EUC-JP
extern int32_t ShareMode;         // 0, 0x20 deny write or 0x10 deny all

// What the loader needs from the modules around it.  Every entry may stay
// at its default; the loader then does what is written beside it.
// The default of LoadHook.fileErrorBox: a message box of the same text.
void FileErrorMessageBox(const char *title, uint32_t code, const char *path);

struct LoadHooks {
  // Auto macros enabled: runs the AutoOpen procedures for doc, which may set
  // doc->code.  Default: macros are off.
  void (*runAutoOpen)(Document *doc) = DoesNothing;
  // The open dialogs' error box: "[path]", a line break, the file-error
  // text of code.  Default: a message box of the same text.
  void (*fileErrorBox)(const char *title, uint32_t code, const char *path) = FileErrorMessageBox;
  // 1 when Escape was pressed since the last poll.  Default: never.
  int (*escapePressed)() = DoesNothing;
  // Before and after a long read: mouse pointer and wait cursor, the IME
  // closed and reopened.  Default: nothing.
  void (*busyBegin)(Document *doc) = DoesNothing;
  void (*busyEnd)(Document *doc) = DoesNothing;
  // The window font of a freshly loaded document.  Default: nothing.
  void (*recreateFont)(Document *doc) = DoesNothing;
  // Shows the progress just put in the status bar.  Default: nothing.
  void (*updateWindow)(Document *doc) = DoesNothing;
  // 1 while the cut buffer works in clipboard mode.  Default: never.
  int (*clipboardMode)() = DoesNothing;
  // Locks the clipboard's text: 1 with the text and the size of its block,
  // 0 when there is none.  unlockClipboard releases it and closes the
  // clipboard.  Default: no clipboard.
  int (*lockClipboard)(const char **text, uint32_t *size) = DoesNothing;
  void (*unlockClipboard)() = DoesNothing;
};
#define LOAD_HOOK_ROWS(X) \
  X(runAutoOpen, nullptr) \
  X(fileErrorBox, HookServedByDefault) \
  X(escapePressed, nullptr) \
  X(busyBegin, nullptr) \
  X(busyEnd, nullptr) \
  X(recreateFont, nullptr) \
  X(updateWindow, nullptr) \
  X(clipboardMode, nullptr) \
  X(lockClipboard, nullptr) \
  X(unlockClipboard, nullptr)
HOST_RECORD_DECLARE(LoadHooks, LoadHook)

// ---- the reader (one at a time) --------------------------------------------
int AllocReadBuffers();
void FreeReadBuffers();
void GetLineBuffers(uint8_t **decoded, uint8_t **raw);
void ReadLineReset();
// The next line with its LF, zero-terminated, in pieces of size - 1 bytes;
// 0 at the end of the file or on a read error (ReadLineFailed tells which;
// a line that a read error cut short is not returned).
int ReadLine(FileHandle h, char *buffer, int size);
int ReadRawLine(FileHandle h, uint8_t *out, int max);
// 1 when the last read from the file failed (an error, not the end).
int ReadLineFailed();
// The memory source for handle READ_MEMORY: size bytes at text, ending at
// the first zero byte or at size, whichever comes first.
void SetReadMemory(const char *text, uint32_t size);
int DecodeSjisLine(FileHandle h, int *rawLength);
// How the loader finds its lines: every line through the decoders, a word
// at a time where a line needs no decoding, or (where the build has a
// vector unit) by bit masks over the whole read buffer.  The stored lines
// are the same in every mode; tests compare them.
enum { LOAD_SCAN_DECODERS, LOAD_SCAN_WORDS, LOAD_SCAN_VECTOR, LOAD_SCAN_BEST = LOAD_SCAN_VECTOR };
extern int LoadScanMode;
int DecodeEucLine(FileHandle h, int *rawLength);

// ---- documents ---------------------------------------------------------------
int OpenDocFile(const char *path, Document *doc, int type);
int ClearDocText(Document *doc);
int LoadDocFile(const char *path, Document *doc);
int EnsureLinesLoaded(Document *doc, int32_t target);
// The pool's way back to a block's lines in a file (StoreHooks.readFileLines).
int ReadFileLines(Document *doc, FileHandle file, uint32_t offset, int records, PoolBuffer *out,
                  uint32_t *consumed);
// The RawHash of the raw bytes of the lines the last ReadFileLines stored.
uint64_t FileLinesRawHash();
int ReadLinesIntoBlocks(Document *doc, uint32_t target);
// The question after a failed read of the document's file ("...
// このファイルを読み込めません ..."): 1 when the user wants another try.
int AskFileReadRetry(const Document *doc);
// Tells the user that lines read back from the file were lost: it changed.
void TellFileChangedBehind(const Document *doc);
int DetectCode(const char *path, FileHandle h, int requested);
int QueryBinaryFile(Document *doc);
void CanonicalPathCase(char *path);
// 1 when reading of doc was given up before the end of its file.  A save
// that wrote the rest into a new file (or dropped it as the user chose) sets
// the state again: 0, reading goes on from bytes read.
int DocReadStopped(const Document *doc);
void SetDocReadStopped(Document *doc, int stopped);
// The cut-buffer module hands a memory text over before it loads slot 40
// from it; the next memory read takes it (then it is forgotten).
void LoadMemoryText(const char *text, uint32_t size);

// Installs the loader into the store's hooks (EnsureRowsLoaded, path case).
void LoaderInstallHooks();

#endif
