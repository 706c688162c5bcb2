// filedlg -- the window side of opening and saving files: the system's
// common file dialog with the path switch, the path-switch dialog 285, the
// own file selector 217 with its preview 277, and the services the file
// flows (editor/commands/opendlg.h) get through FileDialogHook.
#ifndef BV_WIN32_FILEDLG_H
#define BV_WIN32_FILEDLG_H

#include <windows.h>

#include <cstdint>

struct Document;
struct FileSelectRecord;

// type FDLG_*: path (WPATH_BUF) gets the chosen name with '/' separators.
// FDLG_CANCELLED, FDLG_CHOSEN, or FDLG_CHOSEN_READ_ONLY.
int CommonFileDialog(char *path, const char *initial, int type);
// The help button of the common dialog that is open: its topic (open, save
// as, append) in the help file.  The Explorer-style dialog tells its hook,
// older ones send "commdlg_help" to the frame.
void CommonDialogHelp();
// Dialog 285 on path (WPATH_BUF, in/out): 1 switched (the directory
// replaced, the name kept), else 0 and path emptied.
int PathSwitchDialog(HWND owner, char *path);
// Dialog 217: FSEL_SJIS, FSEL_EUC, FSEL_DETECT, or FSEL_CANCELLED.
int FileSelectDialog(FileSelectRecord *r);
// The document's windows take its new title.
void RetitleDocWindows(Document *doc);
// The files, directories and drives of pattern ("dir/*.*") into *out (its
// entries the caller's, FILE_LIST_MAX), sorted as the file selector sorts,
// with its binary and backup filters: 1, or 0 for a bad pattern.
int FillFileListSorted(const char *pattern, struct FileListing *out);
// The display text of the first `limit` bytes of path (read as docCode, a
// DOC_CODE_*; DOC_CODE_DETECT detects it) into the preview control of dlg:
// 1, or 0 when the file cannot be read.
int FilePreviewFill(HWND dlg, const char *path, int docCode, int limit);
// A message of the file flows in the status bar.
void FileDialogStatus(const char *text);
// The file error text of code in the status bar, and a beep.
void FileErrorBeep(uint32_t code);
// A command-line or hand-over pattern: the selector on it, once the queue
// is reached (the sender of a hand-over is not held meanwhile).
void OpenSelectorLater(const char *pattern);
// Dialog 277 on path with code 0 detect, 1 Shift-JIS, 2 EUC: 1 when the
// file was deleted there.
int FilePreviewDialog(HWND owner, const char *path, int code);
// The per-drive directories of the selector, freed at exit.
void DriveDirsFree();

#endif
