// reslist -- what the resident list shows, apart from its window: the lines
// of its four lists (the documents being edited, the recently edited files,
// the last outline list, the files of a directory), the order in which its
// commands step through list types and edges, and the heading line that
// follows the cursor.  The panel, its list box, its menu and the preview
// dialog are in win32/reslist.cpp.
#ifndef BV_VIEW_RESLIST_H
#define BV_VIEW_RESLIST_H

#include <cstdint>

#include "editor/commands/mode.h"
#include "lib/bvcore.h"

struct Document;
struct FileListing;

// The list types (RLIST_DOCUMENTS ..) and edges (RLIST_LEFT ..) are the
// values of the settings AlwaysWin and AlwaysWinPos (mode.h).
enum {
  RLIST_WINDOWS = 86,    // windows listed in the documents list at most
  RLIST_LINE_SIZE = 300, // one line and its terminator
  RLIST_RECENT_PATH_BEFORE = 200,  // the path follows only a line shorter than this

  // Tags of the files list's lines (with the entry's index in the low bits).
  RLIST_TAG_HEAD = -1,   // line 0: the directory, the listed document
};

// The lines of one list and a tag for each (a window, a recent-list index,
// a line number or a file entry's index).  Owned by the caller; empty with
// count 0 and cap 0, freed with ResidentLinesFree.
struct ResidentLines {
  int count, cap;
  char (*text)[RLIST_LINE_SIZE];
  intptr_t *tag;
};
// Appends a line (cut to RLIST_LINE_SIZE - 1 bytes at a whole character).
// 0 when memory is short: the line is left out.
int ResidentLinesAdd(ResidentLines *lines, const char *text, intptr_t tag);
void ResidentLinesClear(ResidentLines *lines);
void ResidentLinesFree(ResidentLines *lines);

// The commands' steps: type 1 -> 2 -> 4 -> 3 -> 1; edge left -> right -> top
// -> bottom -> left.  Anything else starts again at the first.
int ResidentNextType(int type);
int ResidentNextEdge(int edge);
// 1 when the edge docks the panel at the left or right side.
inline bool ResidentEdgeIsSide(int edge) { return edge != RLIST_TOP && edge != RLIST_BOTTOM; }

// Type 1: a line per window of the document table (not the buffers without
// a window): the document's name, and a second line with '*' for the
// second pane's window.  Tags are the windows.  The line of `active` is
// returned (-1 none).
int ResidentDocumentLines(ResidentLines *lines, WindowRef active);

// Type 2: the line of one recent file: "◆" when open in a window, "*" when
// missing, the name after the last '/', "･" when the file's directory is
// workDir, a tab, and the path while the line is still shorter than 200 bytes.
void ResidentRecentLine(const char *path, int open, int missing, const char *workDir, char *out,
                        int size);
// Whether a file counts as missing: the probe is asked only for files on a
// drive it calls fixed (once per drive letter in one rebuild); other files
// count as existing.
struct ResidentProbe {
  int (*driveIsFixed)(char letter);     // 1 a fixed local drive
  int (*fileExists)(const char *path);  // 1 exists
  int (*isOpen)(const char *path);      // 1 open in a window
  int skipMissing;                      // BVMODE 0x40: never ask
};
// Every recent entry with a path, tags the entry's index.
void ResidentRecentLines(ResidentLines *lines, const ResidentProbe *probe, const char *workDir);

// Type 3: line 0 the document's path, then each entry of the outline list
// just made (OutlineListState); numbers receives the number at the start of
// each entry (entry i at numbers[i + 1]) and is the tag of the line.
void ResidentOutlineLines(ResidentLines *lines, const char *docPath);
// The line of the heading the cursor is in: the last line whose number is
// at most cursorNumber; 0 (line 0) when none.
int ResidentHeadingLine(const ResidentLines *lines, int32_t cursorNumber);

// Type 4: line 0 the listed directory, then the entries of the listing in
// its order (sorted by the caller), tags the entries' indexes.
void ResidentDirectoryLines(ResidentLines *lines, const FileListing *list);

#endif
