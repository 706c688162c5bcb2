// file -- the file commands (save, save and close, reload, save all, end,
// close), the check for files changed on disk, dropped files, and the size
// of a document in file bytes.
//
// Owns no text: saving is save.cpp's, reading saveload.cpp's.  The windows
// these commands close or open are reached only through FileHook, so the
// logic runs (and is tested) without them.  Invariant: a reload drops a
// document's text only once its file has been opened again.
#include "editor/store/file.h"

#include <cstdio>
#include <cstring>

#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "editor/store/undo.h"
#include "lib/ask.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wfnsplit.h"
#include "lib/wopen.h"

MODULE_ID("file", 1);

HOST_RECORD_DEFINE(FileHooks, FileHook, FILE_HOOK_ROWS)
int *FileMacroRunning = nullptr;
int *FileExitPending = nullptr;
int *FileRepaintAfterCommand = nullptr;

enum {
  GOTO_NO_JUMP_ENTRY = 0x8000,
  GOTO_KEEP_SCREEN_ROW_IF_VISIBLE = 0x2,
  HELP_NOT_FOUND = 412,
  HELP_REVERT = 413,
  HELP_CHANGED = 414,
};

static const char UNTITLED[] = "(無題)";
static const char TITLE_REVERT[] = "編集のやり直し";

uint32_t DocByteSize(const Document *doc) {
  if (doc->fullyRead) return doc->bytesInMemory;
  return doc->bytesInMemory + doc->fileSize - doc->bytesRead;
}

static bool hasWindow(const Document *doc) {
  return doc->firstWindow && doc->firstWindow != DOC_BUFFER_NO_WINDOW;
}

static bool needsSave(const Document *doc) { return doc->modified || doc->saveConverts; }

// A command closed its document's window: no repaint of it follows.
static void closedWindow() {
  if (FileRepaintAfterCommand) *FileRepaintAfterCommand = 0;
  FileHook.markResidentListStale();
}

static WindowRef activeWindow() {
  return FileHook.activeDocWindow();
}

static void closeWindow(WindowRef w) {
  if (w && FileHook.closeWindow) FileHook.closeWindow(w);
}

static void closeFrame() {
  FileHook.closeFrame();
}

static void endKeyMacroRecording() {
  FileHook.endKeyMacroRecording();
}

static int saveNow(Document *doc) {
  CompactBlocks(doc);
  return SaveDocWithStatus(doc, nullptr) ? 0 : 1;
}

// ---- the commands -----------------------------------------------------------------

int FileSave(Document *doc) {
  if (!doc || !needsSave(doc)) return 0;
  return saveNow(doc);
}

int FileSaveQuit(Document *doc) {
  if (doc && needsSave(doc) && saveNow(doc)) return 1;
  closeWindow(activeWindow());
  closedWindow();
  return 0;
}

int FileAllSave() {
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    Document *doc = &DocumentTable[slot];
    if (hasWindow(doc) && needsSave(doc) && saveNow(doc)) return 1;
  }
  return 0;
}

int FileAllSaveEnd() {
  endKeyMacroRecording();
  if (FileAllSave()) return 1;
  closeFrame();
  return 0;
}

int FileBVEnd() {
  if (FileMacroRunning && *FileMacroRunning) {
    if (FileExitPending) *FileExitPending = 1;  // the dispatcher closes after the macro
    return 0;
  }
  closeFrame();
  return 0;
}

int FileCloseWindow(Document *) {
  WindowRef w = activeWindow();
  closeWindow(w);
  closedWindow();
  return w && activeWindow() == w ? 1 : 0;
}

// ---- reloading -------------------------------------------------------------------

static bool readableFile(const char *path) {
  FileHandle h = WOpen(path, WOPEN_READ | (unsigned)ShareMode);
  if (h == BV_NO_FILE) return false;
  WClose(h);
  return true;
}

int ReloadDoc(Document *doc) {
  int32_t row = doc->cursorRow;
  // The text goes only once the file is open again: a file that cannot be
  // opened leaves the document as it was.
  FileHandle h = WOpen(doc->path, WOPEN_READ | (unsigned)ShareMode);
  if (h == BV_NO_FILE) return 0;
  if (doc->fileHandle != BV_NO_FILE) WClose(doc->fileHandle);
  doc->fileHandle = h;
  if (OpenDocFile(doc->path, doc, OPEN_TYPE_RELOAD) != OPEN_OK) return 0;
  if (ShareMode == 0 && FileClose && doc->fileHandle != BV_NO_FILE) {
    WClose(doc->fileHandle);
    doc->fileHandle = BV_NO_FILE;
  }
  endKeyMacroRecording();
  FileHook.repaint(doc);
  unsigned flags = GOTO_NO_JUMP_ENTRY | GOTO_KEEP_SCREEN_ROW_IF_VISIBLE;
  FileHook.gotoRow(doc, 0, flags);
  FileHook.gotoRow(doc, row, flags);
  doc->modified = 0;
  doc->saveConverts = SaveConversionSet(doc) && !doc->conversionApplied;
  doc->editCounter = 0;
  UndoReset(doc);
  char text[DOC_PATH_SIZE + 32];
  std::snprintf(text, sizeof text, "読み直しました %s", doc->name);
  StoreHook.statusText(text);
  return 1;
}

int FileOriginal(Document *doc) {
  if (!doc) return 1;
  if (doc->newFile || !readableFile(doc->path)) {
    MessageDialogPrintf(TITLE_REVERT, MD_OK, HELP_NOT_FOUND, "%s\nファイルが見つかりません",
                        doc->path);
    return 1;
  }
  if (doc->conversionApplied && !doc->modified) {
    int ok = ReloadDoc(doc);
    doc->conversionApplied = 0;
    return ok ? 0 : 1;
  }
  doc->conversionApplied = 0;
  if (!doc->modified) return 0;
  if (MessageDialogPrintf(TITLE_REVERT, MD_YES | MD_NO, HELP_REVERT,
                          "%s\n編集を無効にし、ディスクから読み直します\nよろしいですか?",
                          doc->path) != ANSWER_YES)
    return 1;
  if (!ReloadDoc(doc)) return 1;
  FileHook.updateRecentList(doc, 1);
  FileHook.applyFirstRecentMarks(doc);
  return 0;
}

// ---- files changed on disk ---------------------------------------------------------

static void checkOne(Document *doc) {
  FindRecord rec;
  bool found = FindFirst(doc->path, &rec) == 0;
  FindEnd();
  if (!found || (rec.attributes & FATTR_DIRECTORY)) return;
  uint32_t time = (uint32_t)rec.date << 16 | rec.time;
  if (time == doc->fileTime) return;
  const char *text = doc->fullyRead
                         ? "%s\nこのファイルは更新されています\n再読み込みしますか?"
                         : "%s\nこのファイルは更新されています\n再読み込みしますか?\n"
                           "ファイルをすべて読み込んでいないため、いいえを選ぶことは危険です";
  char buf[DOC_PATH_SIZE + 256];
  std::snprintf(buf, sizeof buf, text, doc->path);
  if (MessageDialogPrintf("ファイルの再読み込み", MD_YES | MD_NO, HELP_CHANGED, "%s", buf) ==
          ANSWER_YES &&
      ReloadDoc(doc)) {
    doc->newFile = 0;
    doc->cursorOffsetInRow = 0;
    doc->wantedColumn = -1;
    FileHook.makeCursorVisible(doc, 0);
  }
  doc->fileTime = time;  // asked once per change
}

void CheckFilesChanged() {
  static bool running = false;
  if (running) return;
  running = true;
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    Document *doc = &DocumentTable[slot];
    if (hasWindow(doc) && doc->path && doc->path[0] && std::strcmp(doc->name, UNTITLED))
      checkOne(doc);
  }
  running = false;
}

// ---- dropped files ---------------------------------------------------------------

void DropFiles(void *drop) {
  FileHook.updateFrame();
  uint32_t n = FileHook.dropCount(drop);
  for (uint32_t i = 0; i < n; i++) {
    char name[DROP_NAME_SIZE];
    uint32_t need = FileHook.dropName(drop, i, name, sizeof name);
    // A longer name would be cut: a different file, or none.
    if (need == 0 || need >= sizeof name || need > WPATH_MAX) continue;
    name[need] = 0;
    if (!FileHook.normalizePath(name, sizeof name)) continue;
    if (IsDirectory(name)) continue;
    FileHook.resolveShortcut(name, sizeof name);
    FileHook.openDocWindow(name);
    FileHook.updateFrame();
  }
  FileHook.dropFinish(drop);
}
