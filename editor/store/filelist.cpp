// filelist -- the file selector's entries (see filelist.h).
//
// Invariants:
//  1. An entry's name is the name the file system gave, whole; texts made
//     for the screen are made from it on demand and never read back.
//  2. Every cut of a name falls on a character boundary (SjisTruncate).
//  3. A listing holds at most FILE_LIST_MAX entries; entries past that are
//     counted but not kept.
#include "editor/store/filelist.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/modid.h"
#include "lib/wjis.h"
#include "lib/wfile.h"
#include "lib/wstr.h"

// Reads a directory into the file selector's listing, orders the entries and turns them into
// screen text. FileListRead splits the path into a directory and patterns, then scans twice, files
// first and directories second, taking each slot from addEntry; drives are appended separately
// with FileListAddDrive. Sorting, searching, the binary test and the chosen marks share
// compareNoCase, so they agree on when two names are equal. The text functions only read an entry
// and write to the caller's buffer. The pattern arrays and SortOrder are static, so neither
// listing nor sorting may run on two threads at once. PreviewText stands apart and works on raw
// file bytes.
MODULE_ID("filelist", 1);

// The extensions of binary files, sorted (searched without regard to case).
static const char *const BinaryExtensions[] = {
    "ANI", "ARC", "AVI", "BIN", "BMP", "BVI", "COM", "CPL", "CSM", "CUR", "DIC", "DLL", "DRV",
    "DSW", "EXE", "FAB", "FAV", "FNT", "FOD", "FON", "FOT", "FTG", "FTS", "GID", "GIF", "GRP",
    "ICO", "IDE", "JAW", "JBW", "JFW", "JSW", "JTD", "JTT", "JTW", "JUW", "JVW", "LIB", "LZH",
    "MBT", "MDP", "MID", "MRT", "NCB", "NLS", "OBJ", "OCA", "OCX", "PCH", "PDB", "PIF", "RES",
    "RWS", "SCR", "SYM", "SYS", "TMP", "TTC", "TTF", "VBX", "VCP", "VID", "VXD", "WAV", "WRI",
    "WSP", "ZIP"};

// Single-byte letters folded, double-byte characters exactly.
static int compareNoCase(const char *a, const char *b) {
  const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
  // The shorter string supplies its 0 here, which differs from the other's byte, so the function
  // returns before a pointer passes its terminator: "AB" against "ABC" gives 0 - 'C'.
  while (*p || *q) {
    int c = *p, d = *q;
    bool lead = IsSjisLead((unsigned char)c) && p[1];
    if (!lead) {
      c = std::toupper(c);
      d = IsSjisLead((unsigned char)d) ? d : std::toupper(d);
    }
    if (c != d) return c - d;
    if (lead) {
      // If q ends right after its lead byte, q[1] is 0 and p[1] is not, so the return comes before
      // the step of two could jump over q's end.
      if (p[1] != q[1]) return p[1] - q[1];
      p += 2, q += 2;
    } else {
      p++, q++;
    }
  }
  return 0;
}

// The extension after the last '.' (a '.' inside a double-byte character
// does not count), or null.
static const char *extensionOf(const char *name) {
  const char *dot = SjisStrRChr(name, '.');
  // "a.tar.gz" gives "gz"; "name." gives an empty string, which callers must tell from null.
  return dot ? dot + 1 : nullptr;
}

// Judges by the name alone; the file is not opened. A name without an extension counts as text.
int FileIsBinary(const char *name) {
  const char *ext = extensionOf(name);
  if (!ext) return 0;
  if (std::strchr(ext, '$') || std::strchr(ext, '~')) return 1;
  // Must come before the search, because SYS is in the table and would make this text file binary.
  if (!compareNoCase(name, "CONFIG.SYS")) return 0;
  // Binary search, so a new extension must go into the table in compareNoCase order or it may not
  // be found. "exe" is compared with JTT, FAV, CPL, DLL, DSW and then EXE.
  int lo = 0, hi = (int)(sizeof BinaryExtensions / sizeof BinaryExtensions[0]) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = compareNoCase(ext, BinaryExtensions[mid]);
    if (!c) return 1;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return 0;
}

int FileIsBackup(const char *name) {
  const char *ext = extensionOf(name);
  if (!ext) return 0;
  if (!compareNoCase(ext, "BAK")) return 1;
  // Takes "BK" plus at most one more byte, such as "bk" or "BK1", but not "BKUP". An empty
  // extension fails at ext[0], so ext[1] is not read past the end.
  return std::strlen(ext) <= 3 && std::toupper((unsigned char)ext[0]) == 'B' &&
         std::toupper((unsigned char)ext[1]) == 'K';
}

// ---- texts --------------------------------------------------------------------------

static void sizeText(const FileEntry *e, char *out, int size) {
  switch (e->kind) {
    case FENTRY_ROOT: std::snprintf(out, size, "ﾙｰﾄ  "); return;
    case FENTRY_DIR:
      std::snprintf(out, size, "%s", std::strcmp(e->name, "..") ? "<dir>" : "1つ上");
      return;
    case FENTRY_DRIVE: out[0] = 0; return;
    // At least five characters wide; a longer number takes its extra room from the name in
    // FileNameField.
    default: std::snprintf(out, size, "%5s", NumberWithCommas((long)e->size)); return;
  }
}

// Lays the name flush left and the size flush right in exactly FILE_NAME_FIELD bytes; out needs
// one more for the terminator.
void FileNameField(const FileEntry *e, char *out) {
  char shown[FILE_ENTRY_NAME + 3];
  if (e->kind == FENTRY_DIR)
    std::snprintf(shown, sizeof shown, "/%s/", e->name);
  else
    std::snprintf(shown, sizeof shown, "%s", e->kind == FENTRY_ROOT ? "" : e->name);
  char sz[24];
  sizeText(e, sz, sizeof sz);
  int sizeLen = (int)std::strlen(sz);
  int room = FILE_NAME_FIELD - sizeLen - 1;  // the name, a blank before the size
  if (sizeLen == 0) room = FILE_NAME_FIELD;
  if ((int)std::strlen(shown) > room) {
    // One byte is kept back for the '*' that marks a cut name. With a room of 14 the name keeps 13
    // bytes, or 12 if the cut would split a double-byte character; the blanks laid below fill the
    // gap.
    SjisTruncate(shown, room - 1);
    std::strcat(shown, "*");
  }
  int n = (int)std::strlen(shown);
  std::memset(out, ' ', FILE_NAME_FIELD);
  std::memcpy(out, shown, n);
  std::memcpy(out + FILE_NAME_FIELD - sizeLen, sz, sizeLen);
  out[FILE_NAME_FIELD] = 0;
}

void FileDetailText(const FileEntry *e, char *out) {
  char field[FILE_NAME_FIELD + 1];
  FileNameField(e, field);
  if (e->kind == FENTRY_ROOT || e->kind == FENTRY_DRIVE) {
    std::snprintf(out, FILE_DETAIL_SIZE, "%s", e->kind == FENTRY_ROOT ? field : e->name);
    return;
  }
  // DOS date: years since 1980 in the top 7 bits, then 4 bits of month and 5 of day. 0x5A21 gives
  // 45, 1 and 1, so 2025-01-01.
  unsigned year = 1980 + (e->date >> 9), month = (e->date >> 5) & 15, day = e->date & 31;
  // DOS time counts seconds in steps of two: 0x6C3D gives 13, 33 and 29 * 2, so 13:33:58.
  unsigned hour = e->time >> 11, minute = (e->time >> 5) & 63, second = (e->time & 31) * 2;
  uint32_t a = e->attributes;
  std::snprintf(out, FILE_DETAIL_SIZE, "%s %4u-%02u-%02u %2u:%02u:%02u %c%c%c%c", field,
                year, month, day, hour, minute, second, a & FATTR_READONLY ? 'R' : '-',
                a & FATTR_HIDDEN ? 'H' : '-', a & FATTR_SYSTEM ? 'S' : '-',
                a & FATTR_ARCHIVE ? 'A' : '-');
}

void FileListLineText(const FileEntry *e, char *out, int size) {
  if (size <= 0) return;
  if (e->kind == FENTRY_DRIVE || e->kind == FENTRY_ROOT) {
    std::snprintf(out, size, "%s%s", e->kind == FENTRY_ROOT ? "/" : "", e->name);
    return;
  }
  char sz[16];
  // Directories get eight blanks in place of a size, so their dates line up with those of files.
  if (e->kind == FENTRY_FILE)
    std::snprintf(sz, sizeof sz, "%8lu", (unsigned long)e->size);
  else
    std::snprintf(sz, sizeof sz, "        ");
  // Two-digit years: the year within its century, also after 1999.
  unsigned year = (1980 + (e->date >> 9)) % 100, month = (e->date >> 5) & 15, day = e->date & 31;
  unsigned hour = e->time >> 11, minute = (e->time >> 5) & 63, second = (e->time & 31) * 2;
  uint32_t a = e->attributes;
  std::snprintf(out, size, "%s%s\t%s %02u/%02u/%02u %02u:%02u:%02u %c%c%c%c",
                e->kind == FENTRY_FILE ? "" : "/", e->name, sz, year, month, day, hour, minute,
                second, a & FATTR_READONLY ? 'R' : '-', a & FATTR_HIDDEN ? 'H' : '-',
                a & FATTR_SYSTEM ? 'S' : '-', a & FATTR_ARCHIVE ? 'A' : '-');
  SjisTruncate(out, size - 1);
}

void FileColumnText(const FileEntry *e, char *out) {
  if (e->kind == FENTRY_DRIVE || e->kind == FENTRY_ROOT) {
    char field[FILE_NAME_FIELD + 1];
    if (e->kind == FENTRY_ROOT) {
      FileNameField(e, field);
      std::snprintf(out, FILE_COLUMN_SIZE, "/%-13.13s", "");
    } else {
      std::snprintf(field, sizeof field, "%s", e->name);
      SjisTruncate(field, FILE_COLUMN_SIZE - 1);
      std::snprintf(out, FILE_COLUMN_SIZE, "%s", field);
    }
    return;
  }
  char name[16];
  std::snprintf(name, sizeof name, "%s", e->name);
  // Tests the entry's own name, since the copy is already cut to 15 bytes. Twelve bytes stay
  // whole; a longer name becomes at most 12 bytes and '*', which fits the 13-byte column.
  if (std::strlen(e->name) > 12) {
    SjisTruncate(name, 12);
    std::strcat(name, "*");
  }
  int n = (int)std::strlen(name);
  char padded[16];
  std::memset(padded, ' ', 13);
  std::memcpy(padded, name, n < 13 ? n : 13);
  padded[13] = 0;
  if (e->kind == FENTRY_DIR) {
    std::snprintf(out, FILE_COLUMN_SIZE, "/%s", padded);
    return;
  }
  // The size takes four characters up to 999M: tenths of a KB below 100 KB, whole KB below 10000,
  // then whole MB. 1536 bytes read " 1.5", and 10240000 bytes read "  9M".
  uint32_t kb = e->size / 1024;
  if (kb < 100) {
    unsigned tenth = (unsigned)((e->size % 1024) / 102);
    // A remainder of 1020 to 1023 divided by 102 gives 10, which would need a second digit; 2047
    // bytes therefore read " 1.9".
    if (tenth > 9) tenth = 9;
    std::snprintf(out, FILE_COLUMN_SIZE, "%s%2u.%1u", padded, (unsigned)kb, tenth);
  } else if (kb >= 10000) {
    std::snprintf(out, FILE_COLUMN_SIZE, "%s%3uM", padded, (unsigned)(e->size / (1024 * 1024)));
  } else {
    std::snprintf(out, FILE_COLUMN_SIZE, "%s%4u", padded, (unsigned)kb);
  }
}

// ---- sorting --------------------------------------------------------------------------

static int kindRank(int kind) { return kind == FENTRY_ROOT ? FENTRY_DIR : kind; }

int CompareFileEntries(const FileEntry *a, const FileEntry *b, int order) {
  int ka = kindRank(a->kind), kb = kindRank(b->kind);
  // The kinds stay in separate groups whatever the order asked for, ranked by the values of the
  // FENTRY constants; the root counts as a directory.
  if (ka != kb) return ka - kb;
  if (ka == FENTRY_DRIVE) return compareNoCase(a->name, b->name);
  if (a->kind != b->kind) return a->kind == FENTRY_ROOT ? -1 : 1;  // the root first
  int c = 0;
  // With the date in the upper half, one unsigned comparison orders by date first and time second.
  uint32_t ta = (uint32_t)a->date << 16 | a->time, tb = (uint32_t)b->date << 16 | b->time;
  switch (order) {
    case FSORT_EXT: {
      const char *ea = extensionOf(a->name), *eb = extensionOf(b->name);
      c = compareNoCase(ea ? ea : "", eb ? eb : "");
      break;
    }
    case FSORT_DATE: c = ta < tb ? -1 : ta > tb; break;
    case FSORT_RDATE: c = ta > tb ? -1 : ta < tb; break;
    default: break;
  }
  // Equal keys, and orders without a case above, fall back to the name; qsort alone promises
  // nothing about the sequence of equal elements.
  return c ? c : compareNoCase(a->name, b->name);
}

// qsort passes no context to its callback, so SortFileEntries leaves the order here just before
// the call.
static int SortOrder;
static int compareForSort(const void *a, const void *b) {
  return CompareFileEntries((const FileEntry *)a, (const FileEntry *)b, SortOrder);
}

// Sorts in place, so an index taken earlier from FileListFind may afterwards point at another
// entry.
void SortFileEntries(FileEntry *entries, int count, int order) {
  SortOrder = order;
  if (count > 1) std::qsort(entries, count, sizeof *entries, compareForSort);
}

// ---- listing ------------------------------------------------------------------------

int SplitFilePatterns(const char *path, char *dir, char (*base)[WFN_PART],
                      char (*ext)[WFN_PART]) {
  const char *slash = SjisStrRChr(path, '/');
  const char *colon = !slash && path[0] && path[1] == ':' ? path + 1 : nullptr;
  const char *pats = slash ? slash + 1 : colon ? colon + 1 : path;
  int dn = (int)(pats - path);
  if (dn >= WPATH_BUF) dn = WPATH_BUF - 1;
  std::memcpy(dir, path, dn);
  dir[dn] = 0;
  int n = 0;
  const char *p = pats;
  while (n < FILE_PATTERNS_MAX) {
    const char *end = SjisStrChr(p, ';');
    int len = end ? (int)(end - p) : (int)std::strlen(p);
    char one[WFN_PART];
    if (len >= WFN_PART) len = WFN_PART - 1;
    std::memcpy(one, p, len);
    one[len] = 0;
    while (len > 0 && one[len - 1] == ' ') one[--len] = 0;
    // Blank pieces are skipped, so "*.c;" yields one pattern. Only when the last piece is reached
    // with nothing stored does a blank stand for "*.*".
    if (len || (!end && n == 0)) {
      if (!len) std::strcpy(one, "*.*");
      char *dot = SjisStrRChr(one, '.');
      if (dot) {
        *dot = 0;
        std::snprintf(ext[n], WFN_PART, "%s", dot + 1);
        if (!ext[n][0]) std::strcpy(ext[n], ".");  // "name." stands for no extension
      } else {
        // Without a dot, "abc*" accepts any extension, while "README" accepts only names that have
        // none.
        std::strcpy(ext[n], std::strchr(one, '*') ? "*" : ".");
      }
      std::snprintf(base[n], WFN_PART, "%s", one);
      n++;
    }
    if (!end) break;
    p = end + 1;
  }
  return n;
}

// The name matches one of the patterns: base and extension each with '*'
// (the rest of the part) and '?' (one character), letters without case.
static int matchPart(const char *name, const char *pat) {
  while (*pat) {
    // Whatever follows the '*' is ignored, so "a*z" also matches "abc". Testing it before the end
    // of the name lets "ab*" match "ab".
    if (*pat == '*') return 1;
    if (!*name) return 0;
    int step = IsSjisLead((unsigned char)*name) && name[1] ? 2 : 1;
    if (*pat == '?') {
      name += step, pat++;
      continue;
    }
    int pstep = IsSjisLead((unsigned char)*pat) && pat[1] ? 2 : 1;
    if (step != pstep) return 0;
    if (step == 2 ? (name[0] != pat[0] || name[1] != pat[1])
                  : std::toupper((unsigned char)*name) != std::toupper((unsigned char)*pat))
      return 0;
    name += step, pat += pstep;
  }
  return *name == 0;
}

static int matchesPattern(const char *name, const char (*base)[WFN_PART],
                          const char (*ext)[WFN_PART], int n) {
  char b[FILE_ENTRY_NAME];
  std::snprintf(b, sizeof b, "%s", name);
  char *dot = SjisStrRChr(b, '.');
  const char *e = "";
  if (dot) {
    *dot = 0;
    e = dot + 1;
  }
  for (int i = 0; i < n; i++) {
    const char *pe = ext[i];
    // A "." pattern wants a name without a dot. An extension of "*" also accepts an empty one, so
    // "*.*" matches "README" too.
    bool extOk = !std::strcmp(pe, ".") ? !dot : matchPart(e, pe);
    if (!std::strcmp(pe, "*")) extOk = true;
    if (extOk && matchPart(b, base[i])) return 1;
  }
  return 0;
}

static int chosenHas(const char *const *chosen, int count, const char *name) {
  for (int i = 0; i < count; i++)
    if (chosen[i] && !compareNoCase(chosen[i], name)) return 1;
  return 0;
}

// Hands out the next slot, or null when the list is full. The zeroing matters: the root entry sets
// only its kind and relies on an empty name and zero date.
static FileEntry *addEntry(FileListing *list) {
  if (list->count >= FILE_LIST_MAX) return nullptr;
  FileEntry *e = &list->entries[list->count++];
  std::memset(e, 0, sizeof *e);
  return e;
}

// A pattern that names a device ("LPT1:", "PRN:") or a prefix ("XX:name").
static int devicePattern(const char (*base)[WFN_PART], int n) {
  // A drive's colon has already gone into the directory part, so a colon still in the base is not
  // a drive letter's.
  for (int i = 0; i < n; i++)
    if (std::strchr(base[i], ':') || HasNamePrefix(base[i])) return 1;
  return 0;
}

int FileListRead(const char *path, int showBinary, int showBackup, const char *const *chosen,
                 int chosenCount, FileListing *out) {
  static char base[FILE_PATTERNS_MAX][WFN_PART], ext[FILE_PATTERNS_MAX][WFN_PART];
  out->count = out->shownFiles = out->allFiles = out->dirs = 0;
  // The counts are cleared first, so an early return leaves an empty listing. The caller must
  // supply the entries array.
  if (!out->entries) return FLIST_NO_MEMORY;
  int n = SplitFilePatterns(path, out->dir, base, ext);
  if (devicePattern(base, n)) return FLIST_BAD_PATTERN;
  char all[WPATH_BUF + 8];
  // Searches for everything and applies the patterns in code, so a file that fits two patterns is
  // listed once and allFiles covers files the filters hide.
  std::snprintf(all, sizeof all, "%s*.*", out->dir);
  FindRecord rec;
  for (int rc = FindFirst(all, &rec); rc == 0; rc = FindNext(&rec)) {
    if (rec.attributes & (FATTR_DIRECTORY | 0x08)) continue;  // directories, volume labels
    out->allFiles++;
    if (!showBinary && FileIsBinary(rec.name)) continue;
    if (!showBackup && FileIsBackup(rec.name)) continue;
    if (!matchesPattern(rec.name, base, ext, n)) continue;
    FileEntry *e = addEntry(out);
    // A full list does not stop the scan: allFiles goes on counting, while shownFiles counts kept
    // entries only.
    if (!e) continue;
    out->shownFiles++;
    e->kind = FENTRY_FILE;
    e->size = rec.size;
    e->attributes = rec.attributes;
    e->date = rec.date;
    e->time = rec.time;
    std::snprintf(e->name, sizeof e->name, "%s", rec.name);
    e->marked = (uint8_t)chosenHas(chosen, chosenCount, rec.name);
  }
  FindEnd();
  if (FileEntry *root = addEntry(out)) root->kind = FENTRY_ROOT;
  for (int rc = FindFirst(all, &rec); rc == 0; rc = FindNext(&rec)) {
    // ".." is kept as the way up; sizeText gives it its own label.
    if (!(rec.attributes & FATTR_DIRECTORY) || !std::strcmp(rec.name, ".")) continue;
    FileEntry *e = addEntry(out);
    if (!e) continue;
    out->dirs++;
    e->kind = FENTRY_DIR;
    e->attributes = rec.attributes;
    e->date = rec.date;
    e->time = rec.time;
    std::snprintf(e->name, sizeof e->name, "%s", rec.name);
  }
  FindEnd();
  // A directory where the search finds nothing also ends here, with just the root entry.
  return FLIST_OK;
}

int FileListAddDrive(FileListing *list, char letter, const char *text) {
  FileEntry *e = addEntry(list);
  if (!e) return 0;
  e->kind = FENTRY_DRIVE;
  std::snprintf(e->name, sizeof e->name, "%c:%s", letter, text ? text : "");
  // Keeps the text short enough for FileDetailText to copy it whole.
  SjisTruncate(e->name, FILE_DETAIL_SIZE - 1);
  return 1;
}

// Gives the first match or -1. A drive is found only by its full text, letter, colon and label
// together.
int FileListFind(const FileListing *list, const char *name) {
  for (int i = 0; i < list->count; i++)
    if (!compareNoCase(list->entries[i].name, name)) return i;
  return -1;
}

// ---- the preview ----------------------------------------------------------------------

int PreviewText(const uint8_t *b, int n, int euc, int whole, char *out, int size) {
  int o = 0, col = 0;
  auto put = [&](char c) {
    // Output past the buffer is dropped while the loop runs on; the last byte is reserved for the
    // terminator, so size must be at least 1.
    if (o < size - 1) out[o++] = c;
  };
  auto newline = [&]() {
    put('\r');
    put('\n');
    col = 0;
  };
  auto wide = [&](uint8_t lead, uint8_t trail) {
    // Wraps before the character when its two columns do not both fit, so it is not split across
    // lines.
    if (col + 2 > PREVIEW_COLUMNS) newline();
    put((char)lead);
    put((char)trail);
    col += 2;
  };
  for (int i = 0; i < n; i++) {
    uint8_t c = b[i];
    // The '\n' that follows makes the line break, so "\r\n" counts once; a lone '\r' or '\n' also
    // breaks.
    if (c == '\r' && i + 1 < n && b[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') {
      newline();
      continue;
    }
    if (c == '\t') {
      // Moves to the next multiple of 8: column 3 goes to 8, and column 8 to 16.
      int next = (col / 8 + 1) * 8;
      if (next > PREVIEW_COLUMNS) next = PREVIEW_COLUMNS;
      while (col < next) put(' '), col++;
      if (col >= PREVIEW_COLUMNS) newline();
      continue;
    }
    if (c < 0x20 || c == 0x7F) continue;
    if (euc) {
      // In EUC, 0x8E introduces a half-width katakana whose second byte is already its Shift-JIS
      // code, so only that byte is copied.
      if (c == 0x8E && i + 1 < n && b[i + 1] >= 0xA0 && b[i + 1] <= 0xDF) {
        if (col + 1 > PREVIEW_COLUMNS) newline();
        put((char)b[++i]);
        col++;
        continue;
      }
      if (c >= 0xA1 && c <= 0xFE && i + 1 < n && b[i + 1] >= 0xA1 && b[i + 1] <= 0xFE) {
        // Clearing the high bits turns EUC into JIS: A4 A2 becomes 24 22, which is 82 A0 in
        // Shift-JIS.
        uint16_t s = JisToSjis(c & 0x7F, b[i + 1] & 0x7F);
        wide((uint8_t)(s >> 8), (uint8_t)s);
        i++;
        continue;
      }
      if (c >= 0x80) continue;
    } else {
      if (IsSjisLead(c)) {
        // A lead byte without a valid trail is dropped alone; the byte after it is then examined
        // on its own.
        if (i + 1 < n && IsSjisTrail(b[i + 1])) {
          wide(c, b[i + 1]);
          i++;
        }
        continue;
      }
      if (c == 0x80 || c > 0xFC) continue;
    }
    if (col + 1 > PREVIEW_COLUMNS) newline();
    put((char)c);
    col++;
  }
  // The tail also goes through put, so it is cut or lost when the text has filled the buffer.
  const char *tail = whole ? "[EOF]" : "\r\n-----以下省略";
  for (const char *t = tail; *t; t++) put(*t);
  out[o] = 0;
  return o;
}
