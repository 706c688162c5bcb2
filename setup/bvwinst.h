// bvwinst -- the installer's platform-free part: the install paths, the file
// associations' texts and table of known extensions, the uninstaller's file
// list, the folder checks and the self-deleting batch file's text.  The
// windows, the registry and the files are in win32/.
#ifndef BV_SETUP_BVWINST_H
#define BV_SETUP_BVWINST_H

#include "lib/wfnsplit.h"

// The paths of one installation, all derived from one folder.  '/' separators.
struct InstallPaths {
  char folder[WPATH_BUF];   // no trailing separator
  char setup[WPATH_BUF];    // SETUP.EXE
  char profile[WPATH_BUF];  // BVW.INI
  char format[WPATH_BUF];   // BVWMODE.INI
  char keys[WPATH_BUF];     // BVWKEY.INI
  char editor[WPATH_BUF];   // BVW32.EXE
};

// Derives every path from the path of a setup program in that folder.  0, or
// 1 when a derived path would pass WPATH_MAX bytes (paths left as they were).
int SetInstallPaths(const char *setupPath, InstallPaths *paths);
// The same from a folder (a trailing separator allowed).
int SetInstallFolder(const char *folder, InstallPaths *paths);

// The document-type prefix of the associations ("ZAROREVO.TXT" for .TXT).
#define ASSOC_PREFIX "ZAROREVO"
enum {
  ASSOC_EXT_MAX = 10,       // bytes of a dotted extension (".TXT")
  ASSOC_TEXT = 300,         // a description, command or icon text
  ASSOC_WORDS_MAX = 64,     // extensions of one list
};

// One known extension: icon index in the editor's program file, extension
// (lower case, without dot), description.
struct ExtensionDefault {
  int icon;
  const char *ext;
  const char *description;
};
extern const ExtensionDefault ExtensionDefaults[];
extern const int ExtensionDefaultCount;

// The dotted, upper-case extensions of a list split at blanks, tabs, ';' and
// ':' (a comma stays part of a word); a word whose dotted form passes
// ASSOC_EXT_MAX bytes is skipped.  out holds max entries.  Returns the count.
int SplitExtensions(const char *list, char (*out)[ASSOC_EXT_MAX + 1], int max);

// The description and icon of a dotted extension: the table's row
// (case-blind), else icon 7 and "ＢＶエディタ文書(EXT)".
int DescribeExtension(const char *dotted, char *description, int size);

// "\"<editor>\" \"%1\"" with the editor's path in backslash form; 0, or 1
// when it does not fit size (out emptied).
int FormatOpenCommand(const char *editorPath, char *out, int size);
// "<editor>,<icon>"; 0 or 1 as above.
int FormatIconValue(const char *editorPath, int icon, char *out, int size);
// 1 when an open command already starts the editor: the very command of
// FormatOpenCommand, or one that names bvw32.exe (any case).
int IsEditorCommand(const char *command, const char *editorPath);
// 1 when a class name is one of the system's document types: the prefix
// (case-blind), then a dot and at least one more byte.
int IsAssocTypeName(const char *name);

// The stored texts a key-definition file is joined from, in order: the key
// layout (IDC_LAYOUT_*, the author's in the arrangement IDC_FKEYS_*), the
// tool bars (IDC_TOOL_*), the status bar of the arrangement.  Resource ids
// IDR_*; a choice that is none of the known ones gives the author's layout,
// the icon bar and 4-4-4.
enum { KEY_FILE_PARTS = 3 };
void KeyFileParts(int layout, int fkeys, int toolbar, int parts[KEY_FILE_PARTS]);

// The uninstaller's file list.  Rules: 1 delete every match; 0 delete a
// match only when its stamp equals the reference stamp; -1 the first match's
// stamp becomes the reference stamp, then every match goes.
struct UninstallFileEntry {
  int rule;
  const char *name;
};
extern const UninstallFileEntry UninstallFiles[];
extern const int UninstallFileCount;

// Install-folder checks on a full path (either separator).  0 when the path
// may be installed to; 1 when it is a drive root or a network path that names
// no folder inside its share.
int IsRootFolder(const char *path);

// Copies text into out doubling every '%', so that a batch file hands the
// path to its commands unchanged.  0, or 1 when out (size bytes) is too small
// (out emptied).
int EscapeBatchText(const char *text, char *out, int size);

// The self-deleting batch file's text (no line break after the last line).
// win95: "start /w \"<setup>\" /w", else (the install folder being the
// current directory) "start /w setup.exe /w"; then del of the setup program
// and of the batch file itself.  Paths in backslash form, '%' doubled.
// 0, or 1 when it does not fit.
int FormatSelfDeleteBatch(const char *setupPath, const char *batchPath, int win95,
                          char *out, int size);

#endif
