// yprofile -- the INI engine behind every settings file: one text block per
// open file, section/key look-ups and raw-line walks over it, edits in place,
// and a save through a temporary file that keeps the old version as ".BAK".
//
// Syntax (Shift-JIS; lines end in LF or CR LF; blanks and tabs at a line's
// start are ignored):
//   [Section]           header; matched case-blind on "[name]", text after ']' ignored
//   ; comment           skipped by look-ups and walks
//   key = value ; note  key: text before the first '=', trailing blanks cut;
//                       value: after the '=', cut before " ;" or "\t;",
//                       trailing blanks and tabs cut
// Limits the reader holds to, and the writer keeps: a file below
// PROFILE_MAX_FILE bytes; a line's LF within PROFILE_LINE_MAX bytes of its
// first non-blank byte; section names of at most PROFILE_SECTION_MAX bytes;
// look-ups see the first 1024 non-comment lines of a section.
#ifndef BV_YPROFILE_H
#define BV_YPROFILE_H

#include <cstddef>
#include <cstdint>

#include "lib/bvcore.h"

enum {
  PROFILE_MAX_FILE = 0xF000,     // a file this long or longer is refused
  PROFILE_BLOCK_SIZE = 61540,    // the text block of a handle
  PROFILE_LINE_MAX = 500,        // a line and its LF, from its first non-blank byte
  PROFILE_SECTION_MAX = 125,     // bytes of a section name
  PROFILE_KEY_LINES = 1024,      // non-comment lines a key look-up examines
};

// One open profile.  The settings store hands out this record for registry
// sets too (zeroed, with the open key in `spare`).
struct ProfileHandle {
  FileHandle file;      // the file read at open, kept open; -1: it did not exist
  uint32_t length;      // bytes of text in buffer, < PROFILE_BLOCK_SIZE
  char *buffer;         // PROFILE_BLOCK_SIZE bytes
  char *lineStart;      // first non-blank byte of the line the last look-up or
                        // walk stopped on: the writer's insertion point
  char *nextLine;       // the byte after that line's LF
  void *ownBlock;       // the allocation holding this record
  int32_t lineNumber;   // 1-based line last found; 0 when the last look-up failed
  uintptr_t spare;      // zero here; the settings store keeps its registry key in it
  // Walk state, offsets into buffer: the cursor of the walk and the number of
  // the line before it; the section found by the last successful search
  // (sectionLine 0: none).
  uint32_t walkPos;
  int32_t walkLine;
  uint32_t sectionPos;
  int32_t sectionLine;
};

// Results of ProfileWriteString.  Anything but PROFILE_WRITTEN leaves the
// text as it was.
enum {
  PROFILE_WRITTEN = 0,
  PROFILE_NO_SECTION = 1,    // null argument, or "" with no section found before
  PROFILE_BAD_NAME = 2,      // a section or key the reader could not find again
  PROFILE_BAD_VALUE = 3,     // the value holds CR or LF
  PROFILE_LINE_TOO_LONG = 4, // the line would pass PROFILE_LINE_MAX
  PROFILE_TEXT_FULL = 5,     // the text would reach PROFILE_MAX_FILE
  PROFILE_SECTION_FULL = 6,  // a new key in a section of PROFILE_KEY_LINES lines
};

// Reads the whole file (WOpen mode 0).  A missing file gives a handle with
// file -1 and no text; null when memory is short, the file is too large, or
// it exists but cannot be read whole.
ProfileHandle *ProfileOpen(const char *path);

// Frees the text and the handle and closes the file; writes nothing.
void ProfileClose(ProfileHandle *h);

// out = the key's value cut to size - 1 bytes (never inside a double-byte
// character), or "" when anything is null or absent, or when the file did not
// exist at open.  Section "" is the section of the last successful search.
void ProfileReadString(ProfileHandle *h, const char *section, const char *key,
                       char *out, int size);

// Replaces the key's line (keeping its indentation, dropping any comment),
// or adds the key at the end of its section, or appends the section with the
// key at the end of the text.  A write that would break what the reader
// accepts is refused and reported by its result (and on the debug channel).
int ProfileWriteString(ProfileHandle *h, const char *section, const char *key,
                       const char *value);

// Writes the text to path through a temporary file in path's directory; the
// old file becomes path's ".BAK" name.  1 on success, else 0 with the old
// file unchanged under its own name.  The handle is released in every case.
int ProfileSave(ProfileHandle *h, const char *path);

// Raw-line walk of a section (for files of plain lines such as key
// definitions): 1 and the first or next non-empty line in out, without its
// leading blanks and CR; comments and lines holding a control byte other than
// tab are skipped.  0 at the end of the section, when the section is absent,
// or when the file did not exist at open.  out must hold PROFILE_LINE_MAX
// bytes.
int ProfileFirstLine(ProfileHandle *h, const char *section, char *out);
int ProfileNextLine(ProfileHandle *h, char *out);

// The header line of a section (1-based), 0 when the text has none; makes
// it the section of the walk as a look-up does.
int32_t ProfileSectionLine(ProfileHandle *h, const char *section);

// Lines the reader cannot take, for a caller that tells the user why a file
// gives less than it holds.  Start with a zeroed scan; each call gives the
// next such line: PROFILE_LINE_LONG (its LF lies beyond PROFILE_LINE_MAX
// bytes: a walk or look-up stops there, so the rest of its section is not
// read) or PROFILE_LINE_CONTROL (a control byte other than tab: a raw walk
// skips it), with scan->line its number; 0 at the end of the text.
enum { PROFILE_LINE_LONG = 1, PROFILE_LINE_CONTROL = 2 };
struct ProfileScan {
  uint32_t pos;   // offset of the next line to look at
  int32_t line;   // number of the line last given
};
int ProfileNextProblem(const ProfileHandle *h, ProfileScan *scan);

// Walks the handle's state and returns 0 when every invariant holds, else the
// number of the one that failed (for tests and debug builds).
int ProfileCheck(const ProfileHandle *h);

#endif
