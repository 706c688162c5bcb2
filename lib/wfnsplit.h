// wfnsplit -- splitting a path into drive, directory, base name and extension,
// and the path sizes the file layer works with.
#ifndef BV_WFNSPLIT_H
#define BV_WFNSPLIT_H

enum {
  WPATH_MAX = 270,   // longest path the file layer takes, in bytes
  WPATH_BUF = 280,   // a buffer that holds any path the layer gives back
  WFN_DRIVE = 3,     // drive part: letter, ':', terminator
  WFN_PART = 256,    // directory, base name or extension: 255 bytes + NUL
};

// Splits path (Shift-JIS; '/' or '\' separators; trailing blanks ignored)
// into the parts asked for; each out pointer may be null.  drive holds
// WFN_DRIVE bytes, the others WFN_PART bytes.  Parts the path lacks are "".
//   D:/dir/sub/file.tar.gz -> "D:", "/dir/sub/", "file.tar", ".gz"
//   ..\x -> "", "..\", "x", ""      .profile -> "", "", ".profile", ""
//   a.b. -> "", "", "a.b", "."
// A 0x5C trail byte of a kanji is no separator.  Directory, base name and
// extension are each cut to 255 bytes.
void WFnSplit(const char *path, char *drive, char *dir, char *base, char *ext);

#endif
