// yprofile -- the INI engine: owns each ProfileHandle, its text block and its
// walk state; reads, edits and saves the text (syntax in yprofile.h).
//
// Invariants (checked by ProfileCheck):
//   (1) length < PROFILE_BLOCK_SIZE, and a text that is not empty ends in LF;
//   (2) walkPos, sectionPos <= length; sectionLine 0 means no section found;
//   (3) lineStart and nextLine point into buffer[0..length] (or are null);
//   (4) ownBlock is the record itself.
// Every write keeps what the reader accepts: the text stays below
// PROFILE_MAX_FILE bytes, every line it writes has its LF within
// PROFILE_LINE_MAX bytes, and no key or value can start a line or a section.
// The walk state lives in the handle, so a closed handle leaves nothing
// behind for another handle's "" section.
// Files go through the file layer (wopen, wfile); nothing here knows the OS.
#include "lib/yprofile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wfnsplit.h"
#include "lib/wopen.h"
#include "lib/wstr.h"

MODULE_ID("yprofile", 2);

// --- bytes and names ---------------------------------------------------------

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A control byte other than tab: such a key never matches, such a raw line is
// skipped.
static bool IsControl(unsigned char c) { return c < 0x20 && c != '\t'; }

static unsigned char FoldAscii(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 'a' + 'A') : c;
}

// Case-blind compare of n bytes, folding only single-byte letters: the bytes
// of a double-byte character of `want` are compared exactly.
static bool SameCaseBlind(const char *text, const char *want, size_t n) {
  for (size_t i = 0; i < n; i++) {
    unsigned char w = (unsigned char)want[i], t = (unsigned char)text[i];
    if (IsSjisLead(w) && i + 1 < n) {
      if (t != w || text[i + 1] != want[i + 1]) return false;
      i++;
      continue;
    }
    if (FoldAscii(t) != FoldAscii(w)) return false;
  }
  return true;
}

// The LF ending the line that starts at p, if it lies within the reader's
// PROFILE_LINE_MAX bytes; else null.
static const char *LineEndWithinLimit(const char *p, const char *end) {
  size_t n = (size_t)(end - p);
  if (n > PROFILE_LINE_MAX) n = PROFILE_LINE_MAX;
  return (const char *)memchr(p, '\n', n);
}

static const char *SkipBlanks(const char *p, const char *end) {
  while (p < end && IsBlank(*p)) p++;
  return p;
}

// --- section search ----------------------------------------------------------

// Finds section `name` and makes it the current section of the walk; "" is the
// section of the last successful search.  Returns the header's line number,
// 0 when absent.  A line of any length is stepped over here, so one over-long
// line cannot hide every section after it.
static int32_t FindSection(ProfileHandle *h, const char *name) {
  if (name[0] == 0) {
    h->walkPos = h->sectionPos;
    h->walkLine = h->sectionLine;
    h->lineNumber = h->sectionLine;
    return h->sectionLine;
  }
  h->sectionPos = 0;
  h->sectionLine = 0;
  h->walkPos = 0;
  h->walkLine = 0;
  h->lineNumber = 0;
  size_t n = strlen(name);
  if (n > PROFILE_SECTION_MAX) return 0;
  char header[PROFILE_SECTION_MAX + 3];
  snprintf(header, sizeof header, "[%s]", name);
  size_t hl = n + 2;

  const char *text = h->buffer, *end = text + h->length;
  const char *p = text;
  for (int32_t line = 1; p < end; line++) {
    const char *q = SkipBlanks(p, end);
    bool found = *q == '[' && (size_t)(end - q) >= hl && SameCaseBlind(q, header, hl);
    const char *lf = (const char *)memchr(q, '\n', (size_t)(end - q));
    p = lf ? lf + 1 : end;
    if (found) {
      h->sectionPos = h->walkPos = (uint32_t)(p - text);
      h->sectionLine = h->walkLine = h->lineNumber = line;
      return line;
    }
  }
  return 0;
}

// --- the walk ----------------------------------------------------------------

// Next line of the current section, comments skipped, copied into out (at
// least PROFILE_LINE_MAX bytes) without leading blanks, LF and the CR before
// it.  Returns its line number, or -1 at the section's end (lineStart then
// points at the next header, its blanks included, or at the end of the text),
// or at a line too long for the reader (lineStart at its first non-blank
// byte); 0 when no section is current.
static int32_t NextLine(ProfileHandle *h, char *out) {
  if (h->walkLine == 0) return 0;
  char *text = h->buffer, *end = text + h->length;
  h->walkLine++;
  for (;;) {
    char *p = text + h->walkPos;
    h->lineStart = p;
    if (p >= end) return -1;
    char *q = (char *)SkipBlanks(p, end);
    if (*q == '[') return -1;
    h->lineStart = q;
    const char *lf = LineEndWithinLimit(q, end);
    if (!lf) return -1;
    h->nextLine = (char *)lf + 1;
    h->walkPos = (uint32_t)(h->nextLine - text);
    if (*q == ';') {
      h->walkLine++;
      continue;
    }
    size_t n = (size_t)(lf - q);
    if (n > 0 && q[n - 1] == '\r') n--;
    memcpy(out, q, n);
    out[n] = 0;
    h->lineNumber = h->walkLine;
    return h->walkLine;
  }
}

// Splits a raw line into key and value in place: returns the value, and cuts
// the key's trailing blanks.  A line without '=' is a key with an empty value.
static char *SplitKeyLine(char *line) {
  char *eq = strchr(line, '=');
  char *value = eq ? eq + 1 : line + strlen(line);
  char *k = eq ? eq : value;
  while (k > line && IsBlank(k[-1])) k--;
  *k = 0;
  // The value ends before a trailing comment (" ;" or tab ';') and its blanks.
  char *cut = strstr(value, " ;");
  if (cut) *cut = 0;
  cut = strstr(value, "\t;");
  if (cut) *cut = 0;
  char *e = value + strlen(value);
  while (e > value && IsBlank(e[-1])) e--;
  *e = 0;
  return value;
}

static bool KeyMatches(const char *lineKey, const char *want) {
  size_t n = strlen(want);
  if (strlen(lineKey) != n || lineKey[0] != want[0]) return false;
  for (size_t i = 0; i < n; i++)
    if (IsControl((unsigned char)lineKey[i])) return false;
  return SameCaseBlind(lineKey, want, n);
}

// Looks the key up in the current section: 1 and its value in value (at least
// PROFILE_LINE_MAX bytes), lineStart and nextLine framing its line; 0 when
// absent, lineStart then being the place to insert it; -1 when absent from
// the PROFILE_KEY_LINES lines a look-up sees (no place to insert it where
// it would be found without pushing another line out of sight).
static int LookUpKey(ProfileHandle *h, const char *key, char *value) {
  char line[PROFILE_LINE_MAX];
  for (int i = 0; i < PROFILE_KEY_LINES; i++) {
    if (NextLine(h, line) <= 0) return 0;
    char *v = SplitKeyLine(line);
    if (KeyMatches(line, key)) {
      memmove(value, v, strlen(v) + 1);
      return 1;
    }
  }
  return -1;
}

// --- reading -----------------------------------------------------------------

void ProfileReadString(ProfileHandle *h, const char *section, const char *key,
                       char *out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!h || !section || !key || h->file == BV_NO_FILE) return;
  if (!FindSection(h, section)) return;
  char value[PROFILE_LINE_MAX];
  if (LookUpKey(h, key, value) != 1) return;
  if (size - 1 < PROFILE_LINE_MAX) SjisTruncate(value, size - 1);
  strcpy(out, value);
}

// The raw walk skips empty lines and lines with control bytes.
static int NextRawLine(ProfileHandle *h, char *out) {
  for (;;) {
    if (NextLine(h, out) <= 0) return 0;
    if (out[0] == 0) continue;
    bool control = false;
    for (const char *p = out; *p; p++)
      if (IsControl((unsigned char)*p)) control = true;
    if (!control) return 1;
  }
}

int ProfileFirstLine(ProfileHandle *h, const char *section, char *out) {
  if (!h || !section || !out || h->file == BV_NO_FILE) return 0;
  if (!FindSection(h, section)) return 0;
  return NextRawLine(h, out);
}

int ProfileNextLine(ProfileHandle *h, char *out) {
  if (!h || !out || h->file == BV_NO_FILE) return 0;
  return NextRawLine(h, out);
}

int32_t ProfileSectionLine(ProfileHandle *h, const char *section) {
  if (!h || !section || !section[0]) return 0;
  return FindSection(h, section);
}

int ProfileNextProblem(const ProfileHandle *h, ProfileScan *scan) {
  if (!h || !scan) return 0;
  const char *text = h->buffer, *end = text + h->length;
  while (scan->pos < h->length) {
    const char *p = text + scan->pos;
    const char *lf = (const char *)memchr(p, '\n', (size_t)(end - p));
    const char *stop = lf ? lf : end;
    scan->pos = (uint32_t)((lf ? lf + 1 : end) - text);
    scan->line++;
    const char *q = SkipBlanks(p, stop);
    if (!LineEndWithinLimit(q, end)) return PROFILE_LINE_LONG;
    const char *e = stop > q && stop[-1] == '\r' ? stop - 1 : stop;
    for (const char *c = q; c < e; c++)
      if (IsControl((unsigned char)*c)) return PROFILE_LINE_CONTROL;
  }
  return 0;
}

// --- writing -----------------------------------------------------------------

// A key the reader finds again: not empty, no control byte, no '=', no
// leading or trailing blank, and not starting a header or a comment.
static bool KeyIsWritable(const char *key) {
  size_t n = strlen(key);
  if (n == 0 || IsBlank(key[0]) || IsBlank(key[n - 1])) return false;
  if (key[0] == '[' || key[0] == ';') return false;
  for (const char *p = key; *p; p++)
    if (IsControl((unsigned char)*p) || *p == '=') return false;
  return true;
}

static bool SectionIsWritable(const char *name) {
  size_t n = strlen(name);
  if (n == 0 || n > PROFILE_SECTION_MAX) return false;
  for (const char *p = name; *p; p++)
    if ((unsigned char)*p < 0x20) return false;
  return true;
}

static int Refuse(int rc, const char *section, const char *key) {
  DebugPrint("yprofile: write of [%.40s] %.40s refused (%d)\r\n", section, key, rc);
  return rc;
}

int ProfileWriteString(ProfileHandle *h, const char *section, const char *key,
                       const char *value) {
  if (!h || !section || !key || !value) return PROFILE_NO_SECTION;
  if (!KeyIsWritable(key)) return Refuse(PROFILE_BAD_NAME, section, key);
  if (strchr(value, '\r') || strchr(value, '\n'))
    return Refuse(PROFILE_BAD_VALUE, section, key);
  size_t klen = strlen(key), vlen = strlen(value);
  if (klen + 1 + vlen + 2 > PROFILE_LINE_MAX)
    return Refuse(PROFILE_LINE_TOO_LONG, section, key);

  // The new text: the key line, after a new header when the section is absent.
  char add[PROFILE_SECTION_MAX + 4 + PROFILE_LINE_MAX + 1];
  size_t alen = 0;
  char *start, *stop;  // the old text that the new replaces
  bool newSection = !FindSection(h, section);
  if (newSection) {
    if (section[0] == 0) return Refuse(PROFILE_NO_SECTION, section, key);
    if (!SectionIsWritable(section)) return Refuse(PROFILE_BAD_NAME, section, key);
    alen = (size_t)snprintf(add, sizeof add, "[%s]\r\n", section);
    start = stop = h->buffer + h->length;
  } else {
    char old[PROFILE_LINE_MAX];
    int found = LookUpKey(h, key, old);
    if (found < 0) return Refuse(PROFILE_SECTION_FULL, section, key);
    start = h->lineStart;
    stop = found ? h->nextLine : h->lineStart;
  }
  alen += (size_t)snprintf(add + alen, sizeof add - alen, "%s=%s\r\n", key, value);

  char *end = h->buffer + h->length;
  if (stop > end || start > stop) return Refuse(PROFILE_NO_SECTION, section, key);
  size_t newLength = h->length - (size_t)(stop - start) + alen;
  if (newLength >= PROFILE_MAX_FILE) return Refuse(PROFILE_TEXT_FULL, section, key);

  memmove(start + alen, stop, (size_t)(end - stop));
  memcpy(start, add, alen);
  h->length = (uint32_t)newLength;
  h->nextLine = start + alen;
  h->walkPos = (uint32_t)(h->nextLine - h->buffer);  // a walk goes on after it
  if (newSection) FindSection(h, section);  // so that "" names it
  return PROFILE_WRITTEN;
}

// --- opening and closing ---------------------------------------------------

static void FreeHandle(ProfileHandle *h) {
  free(h->buffer);
  free(h->ownBlock);
}

// Reads the whole file into the block: 0, or -1 when it cannot be read or
// holds PROFILE_MAX_FILE bytes or more.
static int ReadWholeText(ProfileHandle *h) {
  for (;;) {
    uint32_t room = PROFILE_MAX_FILE - h->length;
    int32_t n = WRead(h->file, h->buffer + h->length, room);
    if (n < 0) return -1;
    if (n == 0) return 0;
    h->length += (uint32_t)n;
    if (h->length >= PROFILE_MAX_FILE) return -1;
  }
}

ProfileHandle *ProfileOpen(const char *path) {
  if (!path) return nullptr;
  ProfileHandle *h = (ProfileHandle *)calloc(1, sizeof *h);
  if (!h) return nullptr;
  h->ownBlock = h;
  h->buffer = (char *)malloc(PROFILE_BLOCK_SIZE);
  if (!h->buffer) {
    FreeHandle(h);
    return nullptr;
  }
  h->file = WOpen(path, WOPEN_READ);
  if (h->file == BV_NO_FILE) {
    // Only a file that is not there is a new file; one that exists but
    // cannot be opened must not be taken for empty and overwritten.
    uint32_t e = LastError();
    if (e == BVERR_FILE_NOT_FOUND || e == BVERR_PATH_NOT_FOUND) return h;
    FreeHandle(h);
    return nullptr;
  }
  if (ReadWholeText(h) != 0) {
    ProfileClose(h);
    return nullptr;
  }
  if (h->length > 0 && h->buffer[h->length - 1] != '\n') {
    memcpy(h->buffer + h->length, "\r\n", 2);  // the block has room past the limit
    h->length += 2;
  }
  return h;
}

void ProfileClose(ProfileHandle *h) {
  if (!h) return;
  if (h->file != BV_NO_FILE) WClose(h->file);
  FreeHandle(h);
}

// --- saving ------------------------------------------------------------------

// out = the drive and directory of path ("" for a bare name).
static void DirectoryOf(const char *path, char *out) {
  char drive[WFN_DRIVE], dir[WFN_PART];
  WFnSplit(path, drive, dir, nullptr, nullptr);
  snprintf(out, WPATH_BUF, "%s%s", drive, dir);
}

// Paths compared as the system compares names: case-blind, '/' and '\\' alike.
static bool SamePath(const char *a, const char *b) {
  for (;; a++, b++) {
    unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
    if (x == '\\') x = '/';
    if (y == '\\') y = '/';
    if (FoldAscii(x) != FoldAscii(y)) return false;
    if (x == 0) return true;
    if (IsSjisLead(x) && a[1] && b[1]) {
      if (a[1] != b[1]) return false;
      a++, b++;
    }
  }
}

static bool FileExists(const char *path) {
  FindRecord rec;
  if (FindFirst(path, &rec) != 0) return false;
  FindEnd();
  return true;
}

// Puts the written temporary file in path's place.  The old file moves to
// its ".BAK" name first and back again when the last rename fails, so some
// failure at any step leaves it whole under its own name.  A path that is its
// own backup name ("x.bak") keeps no backup: the old file waits under a
// temporary name until the new one is in place.
// The failure's error stays the file layer's last error through the clean-up
// after it, so the caller can tell the user why.
static int FailKeepingError(const char *temp) {
  uint32_t e = LastError();
  DeleteFileRetry(temp);
  SetLastErrorCode(e);
  return 0;
}

static int ReplaceWithTemp(const char *temp, const char *path) {
  if (!FileExists(path)) {
    if (RenameFile(temp, path) == 0) return 1;
    return FailKeepingError(temp);
  }
  char aside[WPATH_BUF];
  BakName(path, aside);
  bool keepBackup = !SamePath(aside, path);
  if (keepBackup) {
    DeleteFileRetry(aside);
  } else {
    DirectoryOf(path, aside);
    if (MakeTempName(aside) != 0) return FailKeepingError(temp);
  }
  if (RenameFile(path, aside) != 0) return FailKeepingError(temp);
  if (RenameFile(temp, path) != 0) {
    uint32_t e = LastError();
    RenameFile(aside, path);
    SetLastErrorCode(e);
    return FailKeepingError(temp);
  }
  if (!keepBackup) DeleteFileRetry(aside);
  return 1;
}

int ProfileSave(ProfileHandle *h, const char *path) {
  if (!h) return 0;
  // A text the reader would refuse is not written: the old file stays readable.
  if (!path || h->length >= PROFILE_MAX_FILE) {
    ProfileClose(h);
    return 0;
  }
  char temp[WPATH_BUF];
  DirectoryOf(path, temp);
  FileHandle f = MakeTempFile(temp, WOPEN_CREATE | WOPEN_WRITE);
  if (f == BV_NO_FILE) {
    ProfileClose(h);
    return 0;
  }
  int32_t n = h->length ? WWrite(f, h->buffer, h->length) : 0;
  bool whole = n == (int32_t)h->length;
  uint32_t writeError = whole ? 0 : LastError();
  // The file read at open must be closed before it can be renamed.
  ProfileClose(h);
  bool closed = WClose(f) == 0;
  if (!closed || !whole) {
    // A short write without an error code is a full disk.
    if (!whole) SetLastErrorCode(writeError ? writeError : BVERR_DISK_FULL);
    return FailKeepingError(temp);
  }
  return ReplaceWithTemp(temp, path);
}

// --- checking ----------------------------------------------------------------

int ProfileCheck(const ProfileHandle *h) {
  if (h->length >= PROFILE_BLOCK_SIZE) return 1;
  if (h->length > 0 && h->buffer[h->length - 1] != '\n') return 1;
  if (h->walkPos > h->length || h->sectionPos > h->length) return 2;
  if (h->sectionLine < 0 || (h->sectionLine == 0 && h->sectionPos != 0)) return 2;
  const char *lo = h->buffer, *hi = h->buffer + h->length;
  if (h->lineStart && (h->lineStart < lo || h->lineStart > hi)) return 3;
  if (h->nextLine && (h->nextLine < lo || h->nextLine > hi)) return 3;
  if (h->ownBlock != h) return 4;
  return 0;
}
