// lastedit -- section "LastEdit" of the settings: the recent-file list kept
// between runs, each file with its window placement, cursor, top line, last
// edit line, jump list, time and marked lines.
//
// Key "LastFile<n>" (n = 1..60) holds entry n - 1 as the path, a double
// quote and the numbers (the window's corners, the cursor offset, the top,
// cursor and last edit lines, the five jumps, the time in hexadecimal); key "LastMark<n>" its 30 marked lines, each as
// line + 1 (0 = none).
#ifndef BV_VIEW_LASTEDIT_H
#define BV_VIEW_LASTEDIT_H

struct ProfileHandle;
struct RecentFile;

enum {
  LASTEDIT_VALUE_SIZE = 540,  // one value as it is read
  LASTEDIT_NUMBERS = 14,      // after the path: 8 positions, 5 jumps, the time
};

// Reads the section into RecentFiles (nothing without the table): 1.
int ReadLastEdit(ProfileHandle *h);
// Writes RecentFiles into the section.
void WriteLastEdit(ProfileHandle *h);

// One entry as the LastFile value: out (LASTEDIT_VALUE_SIZE bytes), empty
// for an entry without a path.
void FormatLastFile(const RecentFile *e, char *out);
// A LastFile value into *e (cleared first, marks -1): 1 when it names a
// path that fits an entry, else 0 (*e is then empty).
int ParseLastFile(const char *value, RecentFile *e);

#endif
