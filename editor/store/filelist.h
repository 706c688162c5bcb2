// filelist -- the entries of the file selector's list: the files of one
// directory that match up to ten patterns, its subdirectories, the root and
// the drives; their texts (the blank-filled name field with the size, the
// detail line, the column cell), the filters for binary and backup files, and
// the sort orders.  Each entry keeps the file's real name: what is opened is
// that name, never a display text (which may be cut).
#ifndef BV_STORE_FILELIST_H
#define BV_STORE_FILELIST_H

#include <cstdint>

#include "lib/wfnsplit.h"

enum {
  FILE_LIST_MAX = 2048,       // entries of one listing at most
  FILE_PATTERNS_MAX = 10,     // patterns of one listing, separated by ';'
  FILE_NAME_FIELD = 31,       // characters of the name field (name and size)
  FILE_DETAIL_SIZE = 58,      // the detail text and its terminator
  FILE_COLUMN_SIZE = 18,      // the column text (13 + 4) and its terminator
  FILE_ENTRY_NAME = 260,      // a real name and its terminator

  // Entry kinds, in their order in a sorted list.
  FENTRY_FILE = 0,
  FENTRY_DIR = 1,             // a subdirectory, ".." included
  FENTRY_ROOT = 2,            // the root of the drive (an empty name)
  FENTRY_DRIVE = 3,           // "X:" and the drive's text

  // Sort orders (section OpenDialog, key SORT).
  FSORT_NAME = 0,
  FSORT_EXT = 1,
  FSORT_DATE = 2,
  FSORT_RDATE = 3,

  // Results of FileListRead.
  FLIST_OK = 0,
  FLIST_BAD_PATTERN = 1,      // a device-like pattern (file error 4096)
  FLIST_NO_MEMORY = 2,
};

struct FileEntry {
  uint8_t kind;               // FENTRY_*
  uint8_t marked;             // chosen for opening
  uint16_t date, time;        // FAT date and time of the last write
  uint32_t size;
  uint32_t attributes;        // FATTR_*
  char name[FILE_ENTRY_NAME]; // the real name; a drive: "X:" and its text
};

struct FileListing {
  FileEntry *entries;         // FILE_LIST_MAX entries, owned by the caller
  int count;
  int shownFiles, allFiles, dirs;
  char dir[WPATH_BUF];        // the directory listed, ending with '/'
};

// 1 when the name counts as a binary file (its extension holds '$' or '~' or
// is one of the known binary extensions; "CONFIG.SYS" is not) or as a backup
// (extension "BAK", or "BK" and at most one more character).  A name without
// '.' is neither.
int FileIsBinary(const char *name);
int FileIsBackup(const char *name);

// The FILE_NAME_FIELD-character name field (out: FILE_NAME_FIELD + 1 bytes):
// the name ('/' around a directory's), blank-filled, with the size text
// right-aligned at its end; a name that does not fit is cut at a whole
// character and ends with '*'.
void FileNameField(const FileEntry *e, char *out);
// "<name field> yyyy-mm-dd hh:mm:ss RHSA" (the root: the name field alone);
// out: FILE_DETAIL_SIZE bytes.
void FileDetailText(const FileEntry *e, char *out);
// The cell of the three-column layout: the name cut to 12 characters and the
// size in KB ("%2u.%1u" below 100 KB, "%4u" below 10000 KB, else "%3uM");
// out: FILE_COLUMN_SIZE bytes.
void FileColumnText(const FileEntry *e, char *out);

// The order of the sorted list: files, then directories and the root, then
// drives (by name); otherwise by the sort order, names compared without
// regard to case (double-byte characters exactly).  <0, 0, >0.
int CompareFileEntries(const FileEntry *a, const FileEntry *b, int order);
void SortFileEntries(FileEntry *entries, int count, int order);

// Splits "dir/pat1;pat2" at its last '/': dir (WPATH_BUF bytes, with its
// '/') and the patterns; up to FILE_PATTERNS_MAX base names and extensions
// of WFN_PART bytes.  The number of patterns ("" counts as "*.*").
int SplitFilePatterns(const char *path, char *dir, char (*base)[WFN_PART],
                      char (*ext)[WFN_PART]);

// Reads the directory and patterns of path into *out: the matching files
// (binary and backup files only when asked for), marked when their name is
// in chosen (count names), then the root entry and the subdirectories (not
// "."); the drive entries are the caller's (FileListAddDrive).  FLIST_*.
int FileListRead(const char *path, int showBinary, int showBackup, const char *const *chosen,
                 int chosenCount, FileListing *out);
// Appends a drive entry "X:<text>" (a full list: 0).
int FileListAddDrive(FileListing *list, char letter, const char *text);

// The line of an entry in the resident list's file view: files
// "<name>\t<size %8lu> yy/mm/dd hh:mm:ss RHSA", directories "/<name>" with
// eight blanks for the size, the root "/" alone, a drive its "X:<text>".
void FileListLineText(const FileEntry *e, char *out, int size);

// The index of the entry whose real name equals name (case-blind), -1 none.
int FileListFind(const FileListing *list, const char *name);

#endif

// ---- the preview ----------------------------------------------------------------------

enum {
  PREVIEW_BYTES = 20480,      // bytes of the file shown at most
  PREVIEW_COLUMNS = 80,
};
// The display text of a file's first bytes: at most 80 columns a line (CR LF
// between), tabs to the next multiple of 8, LF as CR LF, other control
// characters dropped; EUC (euc 1) turned into Shift-JIS, invalid Shift-JIS
// bytes dropped; ends with "[EOF]" when whole, else "\r\n-----以下省略".
// out: size bytes, always terminated.  Returns the length.
int PreviewText(const uint8_t *bytes, int n, int euc, int whole, char *out, int size);
