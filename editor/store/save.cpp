// save -- writing a document back to its file, the backup generations, the
// version and date stamps, and the automatic backups.
//
// Invariants of a save:
//   (1) the target's name stands, at every moment, for the whole old file or
//       the whole new one: it is never renamed away, only replaced in one
//       step (RenameReplacing) by a complete, flushed temporary file;
//   (2) nothing is deleted before the new file is in place;
//   (3) every step that changes a name is in the journal `rot`, and a
//       failure undoes the journal in reverse, so a failed save leaves the
//       original file and its backups as they were.
// The steps:
//   1. the lines in memory (converted, in the document's code) and the
//      unread rest of a partly read file go to a fresh temporary file in the
//      target's directory, which is flushed and closed, and which gets the
//      access list (or, under Wine, the permission bits) of the old file;
//      the blocks are read without taking them into the pool, and those
//      still as read are copied from the file as they stand there: from a
//      file locked against other writers as they are, else each checked by
//      the hash of its raw bytes (see "unchanged blocks" below);
//   2. the backup rotation renames the older backups out of the way; a
//      generation that is to go is only renamed to a hold name;
//   3. the backup is made as a second name of the old file (a hard link),
//      or as a copy where the file system has no links;
//   4. the temporary file replaces the target;
//   5. only then are the held generation (and, with no generations kept,
//      the backup) deleted.
// A crash leaves at worst temporary files "~~BVW*.$$$" beside the target or
// its backups; the next save or opening of a file there names them to the
// user (NoticeUnfinishedSaves), who decides what becomes of them.
// Owns the journal, the settings of saving and the hooks; reading belongs to
// saveload.cpp, the text to block.cpp and change.cpp.
#include "editor/store/save.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/file.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/savesys.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "editor/store/undo.h"
#include "lib/ask.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wfnsplit.h"
#include "lib/wjis.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "lib/yerror.h"

MODULE_ID("save", 5);

int32_t Backupn = 1;
char BackupDir[270] = "";
int32_t Backup = 0;
int32_t BackupCount = 1000;
int32_t BackupSec = 30;
int32_t BackupMin = 5;
int32_t BackupDelSave = 1;
int32_t BackupDelClose = 1;
int32_t ModifyResetSave = 0;
int32_t MarkSaveSize = 1000;  // the setting's default (KB)
int32_t UpdateVersion = 1;
int32_t UpdateTime = 1;

HOST_RECORD_DEFINE(SaveHooks, SaveHook, SAVE_HOOK_ROWS)

enum {
  OUT_BUFFER = 0x40000,
  OUT_FLUSH = OUT_BUFFER - 0x18000,  // write out once this much is buffered: a line
                                     // (its tabs expanded, in EUC) always fits after it
  EXPAND_BUFFER = 0x8000,
  COPY_PIECE = 262144,      // the unread rest of a file is copied in pieces of this size
  SAVE_PEEK_RUN = 16,       // swapped blocks read at once
  SAVE_RAW_RUN = 64,        // blocks copied from the file and checked at once
  FREE_MARGIN = 0x8000,
  STAMP_LINES = 10,
  JOURNAL_STEPS = 6,
  LEFTOVERS_TOLD = 16,      // leftover temporary files named once per run
  LEFTOVERS_LISTED = 5,     // ... and at most this many in one notice
  HELP_FULL = 409,
  HELP_READONLY_FILE = 410,
  HELP_BACKUP_NAME = 411,
  HELP_READONLY_DOC = 419,
  HELP_CONVERT = 429,
  HELP_FAILED = 431,
};

static const char UNTITLED[] = "(無題)";
static const char TITLE_SAVE[] = "保存";
static const char SAVED[] = "保存";
static const char FAILED_TEXT[] = "保存できませんでした";

// ---- small helpers -----------------------------------------------------------------

static bool isUntitled(const char *name) { return name && !std::strcmp(name, UNTITLED); }

static bool findFile(const char *path, FindRecord *rec) {
  bool found = FindFirst(path, rec) == 0 && !(rec->attributes & FATTR_DIRECTORY);
  FindEnd();
  return found;
}

static bool fileExists(const char *path) {
  FindRecord rec;
  return findFile(path, &rec);
}

static void waitCursor() {
  SaveHook.waitCursor();
}
static void restorePointer() {
  SaveHook.restorePointer();
}
static void statusText(const char *text) {
  StoreHook.statusText(text);
}

static void closeDocHandle(Document *doc) {
  if (doc->fileHandle == BV_NO_FILE) return;
  WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
}

static void closeIfFileClose(Document *doc) {
  if (ShareMode == 0 && FileClose) closeDocHandle(doc);
}

// The part of name after its last '/' or '\' (a 0x5C trail byte is none).
static const char *lastPart(const char *name) {
  const char *a = SjisStrRChr(name, '/');
  const char *b = SjisStrRChr(name, '\\');
  const char *p = a > b ? a : b;
  return p ? p + 1 : name;
}

// done x 100 / total, without overflow for large sizes; at most 100.
static unsigned percent(uint32_t done, uint32_t total) {
  uint32_t p;
  if (total == 0) return 100;
  if (total >= 21474837)
    p = (uint32_t)((uint64_t)done * 10 / (total / 10));
  else
    p = (uint32_t)((uint64_t)done * 100 / total);
  return p > 100 ? 100 : p;
}

static void showProgress(unsigned pct, const char *name) {
  char text[WPATH_BUF + 32];
  std::snprintf(text, sizeof text, "%3u%%(%s)%s", pct, name, SAVED);
  statusText(text);
}

static void deleteTemp(const char *temp) {
  if (temp[0] && DeleteFileRetry(temp) != 0) TRACE("%s %d", temp, (int)LastError());
}

// ---- conversions ---------------------------------------------------------------------

int EucEncode(uint8_t *out, const uint8_t *text, int length) {
  bool japanese = IsJapaneseMode();
  int k = 0;
  for (int i = 0; i < length; i++) {
    uint8_t c = text[i];
    if (c < 0x80) {
      out[k++] = c;
    } else if (japanese && c == 0xFF && i + 1 < length) {
      out[k++] = text[++i];
    } else if (c >= 0xA0 && c <= 0xDF) {
      out[k++] = 0x8E;
      out[k++] = c;
    } else if (IsSjisLead(c) && i + 1 < length) {
      uint16_t j = SjisToJis(c, text[++i]);
      out[k++] = (uint8_t)((j >> 8) | 0x80);
      out[k++] = (uint8_t)((j & 0xFF) | 0x80);
    } else {
      out[k++] = c;
    }
  }
  return k;
}

int Unescape(uint8_t *buffer, int length) {
  return IsJapaneseMode() ? UnescapeLineBytes(buffer, length, buffer) : length;
}

char *SaveSummaryText(Document *doc, char *out) {
  out[0] = 0;
  if (doc->tabToSpace == 1) std::strcat(out, "sp→tab   ");
  if (doc->tabToSpace == 2) std::strcat(out, "tab→sp   ");
  if (doc->delLastSp || doc->delLastZsp || doc->delLastTab) {
    char del[24] = "Del";
    if (doc->delLastSp) std::strcat(del, ",Sp");
    if (doc->delLastZsp) std::strcat(del, ",Zsp");
    if (doc->delLastTab) std::strcat(del, ",Tab");
    del[3] = ' ';  // the first comma
    std::strcat(out, del);
  }
  return out;
}

int SaveConversionSet(const Document *doc) {
  return doc->tabToSpace || doc->delLastSp || doc->delLastZsp || doc->delLastTab;
}

// Step b of a line: the trailing blanks, full-width blanks and tabs, as the
// document's flags ask, until none of them is left.
static int stripLineEnd(const Document *doc, const uint8_t *t, int n) {
  for (bool changed = true; changed && n > 0;) {
    changed = false;
    if (doc->delLastSp && n > 0 && t[n - 1] == ' ') {
      n--;
      changed = true;
    }
    if (doc->delLastZsp && n >= 2 && t[n - 2] == 0x81 && t[n - 1] == 0x40 &&
        CharKindAt(t, n - 2) == 1) {
      n -= 2;
      changed = true;
    }
    if (doc->delLastTab && n > 0 && t[n - 1] == '\t') {
      n--;
      changed = true;
    }
  }
  return n;
}

// Step c, TabToSpace 1: leading blanks become tabs, whole tab widths only.
static int blanksToTabs(const Document *doc, const uint8_t *t, int n, uint8_t *out) {
  int width = doc->tabWidth ? doc->tabWidth : 8;
  int blanks = 0;
  while (blanks < n && t[blanks] == ' ') blanks++;
  if (blanks < width) {
    std::memcpy(out, t, (size_t)n);
    return n;
  }
  int tabs = blanks / width, k = 0;
  for (int i = 0; i < tabs; i++) out[k++] = '\t';
  int skip = tabs * width;
  std::memcpy(out + k, t + skip, (size_t)(n - skip));
  return k + n - skip;
}

// Step c, TabToSpace 2: each tab becomes blanks up to the next tab stop;
// the result is cut to `room` bytes.
static int tabsToBlanks(const Document *doc, const uint8_t *t, int n, uint8_t *out, int room) {
  int width = doc->tabWidth ? doc->tabWidth : 8;
  int k = 0;
  for (int i = 0; i < n && k < room; i++) {
    if (t[i] != '\t') {
      out[k++] = t[i];
      continue;
    }
    do out[k++] = ' ';
    while (k % width && k < room);
  }
  return k;
}

// ---- writing the text ------------------------------------------------------------

struct OutBuffer {
  FileHandle h;
  uint8_t *p;
  int n;
  uint32_t written;  // bytes flushed so far
};

static int outFlush(OutBuffer *o) {
  if (o->n == 0) return 1;
  int32_t put = WWrite(o->h, o->p, (uint32_t)o->n);
  if (put != o->n) {
    TRACE("%d %lx %d", (int)o->h, (unsigned long)o->n, (int)LastError());
    return 0;
  }
  o->written += (uint32_t)o->n;
  o->n = 0;
  return 1;
}

// One line's text and line end into the buffer; `plain` when the line is
// known to hold no escape.
static int outLine(OutBuffer *o, const Document *doc, const uint8_t *t, int n, int endKind,
                   bool plain) {
  uint8_t *dst = o->p + o->n;
  if (doc->code == DOC_CODE_EUC) {
    o->n += EucEncode(dst, t, n);
  } else if (!plain && IsJapaneseMode() && std::memchr(t, 0xFF, (size_t)n)) {
    o->n += UnescapeLineBytes(t, n, dst);
  } else {  // most lines hold no escape
    std::memcpy(dst, t, (size_t)n);
    o->n += n;
  }
  if (endKind == LINE_END_CRLF) o->p[o->n++] = '\r';
  if (endKind == LINE_END_CRLF || endKind == LINE_END_LF) o->p[o->n++] = '\n';
  return o->n <= OUT_FLUSH || outFlush(o);
}

// ---- unchanged blocks from the file ---------------------------------------------------
// A block whose records are still the lines read from the document's file
// (BlockFileExtent) is written by copying those bytes: the lines round-trip
// to them exactly when the save converts nothing (Shift-JIS, no blanks
// stripped, no tabs changed).  Only while the file is held open and locked
// against other writers, and is still the size and age it was read at:
// otherwise another program may have rewritten it, and the text is taken
// from the blocks.

// The document's file when its bytes may stand for unchanged blocks, else
// BV_NO_FILE.
static FileHandle unchangedSource(Document *doc, bool strips, bool retabs) {
  if (strips || retabs || doc->code != DOC_CODE_SJIS || BlockFileCode(doc) != DOC_CODE_SJIS ||
      doc->kind != DOC_KIND_FILE || doc->fileHandle == BV_NO_FILE || !(ShareMode == WOPEN_DENYALL || ShareMode == WOPEN_DENYWRITE))
    return BV_NO_FILE;
  uint32_t time = 0;
  if (WSeek(doc->fileHandle, 0, 2) != doc->fileSize ||
      (doc->fileTime && (WGetFileTime(doc->fileHandle, &time) != 0 || time != doc->fileTime)))
    return BV_NO_FILE;
  return doc->fileHandle;
}

// Blocks bi .. of one stretch of the file that fit in `room` bytes: their
// count (0 when bi is no unchanged block), the stretch's start and length.
static int unchangedRun(Document *doc, int bi, uint32_t room, uint32_t *offset, uint32_t *bytes) {
  int n = 0;
  uint32_t at, len, total = 0;
  while (bi + n < doc->blocksUsed && BlockFileExtent(doc, bi + n, &at, &len)) {
    if (n == 0) *offset = at;
    else if (at != *offset + total) break;
    if (total + len > room) break;
    total += len;
    n++;
  }
  *bytes = total;
  return n;
}

// With others free to write the file, a block out of the pool whose raw
// bytes the loader hashed (BlockFileRaw) is copied from the file as well,
// each block's bytes checked by that hash as they come in: a block whose
// bytes differ (the file changed behind the editor) and the blocks after it
// in the run are left to the records, read back and checked as any block
// is, so changed text is never written as if it were the old.  A resident
// block is written from its records: that is quicker than reading it.
// The document's file for such checked copies, else BV_NO_FILE (*opened:
// a handle of the save's own, to be closed).
static FileHandle checkedSource(Document *doc, bool strips, bool retabs, bool *opened) {
  *opened = false;
  if (strips || retabs || doc->code != DOC_CODE_SJIS || BlockFileCode(doc) != DOC_CODE_SJIS ||
      doc->kind != DOC_KIND_FILE || !doc->path || !doc->path[0])
    return BV_NO_FILE;
  if (doc->fileHandle != BV_NO_FILE) return doc->fileHandle;
  FileHandle h = WOpen(doc->path, WOPEN_READ | (unsigned)ShareMode);
  *opened = h != BV_NO_FILE;
  return h;
}

// Blocks bi .. out of the pool, of one stretch of the file, that fit in
// `room`: their count (at most SAVE_RAW_RUN; 0 when bi is none), the
// stretch's start and length, each block's length and raw hash.
static int checkedRun(Document *doc, int bi, uint32_t room, uint32_t *offset, uint32_t *bytes,
                      uint32_t *lengths, uint64_t *hashes) {
  int n = 0;
  uint32_t at, len, total = 0;
  uint64_t hash;
  while (n < SAVE_RAW_RUN && bi + n < doc->blocksUsed && doc->blocks[bi + n].records &&
         BlockFileRaw(doc, bi + n, &at, &len, &hash)) {
    if (n == 0) *offset = at;
    else if (at != *offset + total) break;
    if (total + len > room) break;
    total += len;
    lengths[n] = len;
    hashes[n++] = hash;
  }
  *bytes = total;
  return n;
}

// The blocks of a checked run whose bytes, `got` of them read at p, are
// whole and match their hashes: those before the first that does not.
static int checkedBlocks(const uint8_t *p, int32_t got, int n, const uint32_t *lengths,
                         const uint64_t *hashes) {
  uint32_t at = 0;
  for (int k = 0; k < n; k++) {
    if (got < 0 || at + lengths[k] > (uint32_t)got || RawHashOf(p + at, lengths[k]) != hashes[k])
      return k;
    at += lengths[k];
  }
  return n;
}

// A block whose lines need no conversion and hold no escape: each text and
// line end straight into the buffer (a block's lines always fit in the room
// OUT_FLUSH leaves: each record's 6 header bytes cover its 2 of line end).
static int outPlainBlock(OutBuffer *o, PoolBuffer *b, int records) {
  uint8_t *dst = o->p + o->n;
  LineRecord *r = PoolFirstRecord(b);
  for (int i = 0; i < records; i++, r = RecNext(r)) {
    int n = RecLength(r);
    std::memcpy(dst, RecText(r), (size_t)n);
    dst += n;
    int end = RecEndKind(r);
    if (end == LINE_END_CRLF) *dst++ = '\r';
    if (end == LINE_END_CRLF || end == LINE_END_LF) *dst++ = '\n';
  }
  o->n = (int)(dst - o->p);
  return o->n <= OUT_FLUSH || outFlush(o);
}

int MarksKept(const Document *doc) {
  return MarkSaveSize > 0 && (int64_t)DocByteSize(doc) <= (int64_t)MarkSaveSize * 1024;
}

int WriteDocText(Document *doc, FileHandle h, const char *name, int32_t *marks,
                 uint32_t *starts, uint8_t *copied) {
  int32_t list[SAVE_MARKS];
  int nMarks = 0;
  for (int32_t &m : list) m = -1;
  bool convert = !doc->saveNoConvert;
  bool tabs = convert && doc->fixedCells;
  OutBuffer o = {h, (uint8_t *)std::malloc(OUT_BUFFER), 0, 0};
  uint8_t *expand = tabs && doc->tabToSpace ? (uint8_t *)std::malloc(EXPAND_BUFFER) : nullptr;
  // Swapped blocks are read through BlockPeek, a run at a time, and not
  // taken into the pool: a save writes nothing to the swap file.
  PoolBuffer *spare = (PoolBuffer *)std::malloc(sizeof(PoolBuffer) * SAVE_PEEK_RUN);
  PoolBuffer *run[SAVE_PEEK_RUN];
  int runFirst = 0, runCount = 0;  // blocks runFirst .. runFirst + runCount - 1 in run[]
  uint32_t sourceAt = UINT32_MAX;  // where the source's file pointer stands
  auto peekBlock = [&](Document *d, int bi) -> PoolBuffer * {
    sourceAt = UINT32_MAX;  // a read back may move the file pointer
    if (bi >= runFirst + runCount) {
      runFirst = bi;
      runCount = BlockPeek(d, bi, spare, SAVE_PEEK_RUN, run);
    }
    return runCount > 0 ? run[bi - runFirst] : nullptr;
  };
  if (!o.p || !spare || (tabs && doc->tabToSpace && !expand)) {
    TRACE0();
    std::free(o.p);
    std::free(spare);
    std::free(expand);
    return 0;
  }
  waitCursor();
  const char *shown = name ? lastPart(name) : doc->name;
  uint32_t fileTotal = DocByteSize(doc);
  int32_t line = 0;
  int rc = 1;
  uint32_t base = WTell(h);
  bool strips = convert && (doc->delLastSp || doc->delLastZsp || doc->delLastTab);
  // (the loader reads on from where the file pointer stood: it is put back)
  uint32_t keep = doc->fileHandle != BV_NO_FILE ? WTell(doc->fileHandle) : 0;
  FileHandle source = unchangedSource(doc, strips, tabs && doc->tabToSpace);
  bool checked = false, opened = false;  // copies checked by hash; the save's own handle
  if (source == BV_NO_FILE) {
    source = checkedSource(doc, strips, tabs && doc->tabToSpace, &opened);
    checked = source != BV_NO_FILE;
  }
  uint32_t lengths[SAVE_RAW_RUN];
  uint64_t hashes[SAVE_RAW_RUN];
  // Marked lines are kept in the recent-file list only for a document of at
  // most MarkSaveSize KB (as the list itself keeps them); a bigger one keeps
  // none, and its unchanged blocks are not read back to look for marks.
  bool wantMarks = marks && MarksKept(doc);
  int inBuffer = 0;  // blocks from bi on already in the buffer, copied from the file
  for (int bi = 0; bi < doc->blocksUsed && rc; bi++) {
    BlockDescriptor *d = &doc->blocks[bi];
    uint32_t at = 0, bytes = 0;
    if (inBuffer == 0) {
      if (starts) starts[bi] = base + o.written + (uint32_t)o.n;
      // a stretch of unchanged blocks goes straight from the file into the buffer
      uint32_t room = (uint32_t)(OUT_BUFFER - o.n);
      inBuffer = source == BV_NO_FILE || !d->records ? 0
                 : checked ? checkedRun(doc, bi, room, &at, &bytes, lengths, hashes)
                           : unchangedRun(doc, bi, room, &at, &bytes);
      if (inBuffer > 0 && checked) {
        int32_t got = sourceAt == at || WSeek(source, (int32_t)at, 0) == at
                          ? WRead(source, o.p + o.n, bytes) : -1;
        sourceAt = got == (int32_t)bytes ? at + bytes : UINT32_MAX;
        int whole = checkedBlocks(o.p + o.n, got, inBuffer, lengths, hashes);
        if (whole < inBuffer) {  // the rest from the records, which tell what is lost
          TRACE("%s block %d: %d of %d copied (%d)", doc->path, bi, whole, inBuffer, (int)got);
          inBuffer = whole;
          bytes = 0;
          for (int k = 0; k < whole; k++) bytes += lengths[k];
        }
      } else if (inBuffer > 0) {
        if ((sourceAt != at && WSeek(source, (int32_t)at, 0) != at) ||
            WRead(source, o.p + o.n, bytes) != (int32_t)bytes) {
          TRACE("%s %u %u %d", doc->path, (unsigned)at, (unsigned)bytes, (int)LastError());
          rc = 0;
          break;
        }
        sourceAt = at + bytes;
      }
      if (inBuffer > 0) {
        uint32_t start = base + o.written + (uint32_t)o.n;
        for (int j = 1; starts && j < inBuffer; j++) {
          uint32_t a, n;
          BlockFileExtent(doc, bi + j, &a, &n);
          starts[bi + j] = start + (a - at);
        }
        o.n += (int)bytes;
      }
    }
    if (copied) copied[bi] = inBuffer > 0 ? SAVE_BLOCK_COPIED : SAVE_BLOCK_CONVERTED;
    uint32_t before = o.written + (uint32_t)o.n;  // where the block's lines go
    if (inBuffer > 0) {
      inBuffer--;
      // the marked lines for the recent-file list still come from the text
      if (wantMarks && nMarks < SAVE_MARKS) {
        PoolBuffer *b = peekBlock(doc, bi);
        if (!b) {
          rc = 0;
          break;
        }
        LineRecord *r = PoolFirstRecord(b);
        for (int i = 0; i < d->records; i++, r = RecNext(r))
          if ((RecFlags(r) & LINE_MARKED) && nMarks < SAVE_MARKS) list[nMarks++] = line + i;
      }
      line += d->records;
      if (inBuffer == 0 && o.n > OUT_FLUSH && !outFlush(&o)) rc = 0;
    } else if (d->records) {
      PoolBuffer *b = peekBlock(doc, bi);
      if (!b) {
        rc = 0;
        break;
      }
      // no 0xFF anywhere in the block, headers included: no line holds an escape
      bool plain = !std::memchr(b->text, 0xFF, b->used);
      LineRecord *r = PoolFirstRecord(b);
      if (plain && !strips && !(tabs && doc->tabToSpace) && doc->code != DOC_CODE_EUC &&
          o.n <= OUT_FLUSH) {
        for (int i = 0; wantMarks && i < d->records; i++, r = RecNext(r))
          if ((RecFlags(r) & LINE_MARKED) && nMarks < SAVE_MARKS) list[nMarks++] = line + i;
        line += d->records;
        rc = outPlainBlock(&o, b, d->records);
      } else {
        for (int i = 0; i < d->records && rc; i++, line++, r = RecNext(r)) {
          if (wantMarks && (RecFlags(r) & LINE_MARKED) && nMarks < SAVE_MARKS) list[nMarks++] = line;
          const uint8_t *t = RecText(r);
          int n = RecLength(r);
          if (convert) n = stripLineEnd(doc, t, n);
          if (tabs && doc->tabToSpace == 1) {
            n = blanksToTabs(doc, t, n, expand);
            t = expand;
          } else if (tabs && doc->tabToSpace == 2 && std::memchr(t, '\t', (size_t)n)) {
            n = tabsToBlanks(doc, t, n, expand, EXPAND_BUFFER);
            t = expand;
          }
          rc = outLine(&o, doc, t, n, RecEndKind(r), plain);
        }
      }
      // Lines still as read and not converted give back the bytes they were
      // read from (the round trip is exact): the new file holds the block
      // as the old one did, at its new place.
      uint32_t from, len;
      if (rc && copied && !strips && !(tabs && doc->tabToSpace) &&
          BlockFileCode(doc) == doc->code && BlockFileExtent(doc, bi, &from, &len) && o.written + (uint32_t)o.n - before == len)
        copied[bi] = SAVE_BLOCK_AS_READ;
    }
    if (!rc) break;
    unsigned pct = doc->fullyRead ? percent((uint32_t)bi + 1, (uint32_t)doc->blocksUsed)
                                  : percent(WTell(h) + (uint32_t)o.n, fileTotal);
    showProgress(pct, shown);
  }
  if (opened) WClose(source);
  if (doc->fileHandle != BV_NO_FILE && WTell(doc->fileHandle) != keep)
    WSeek(doc->fileHandle, (int32_t)keep, 0);
  if (rc && starts) starts[doc->blocksUsed] = base + (uint32_t)o.written + (uint32_t)o.n;
  if (rc) rc = outFlush(&o);
  statusText("");
  restorePointer();
  std::free(o.p);
  std::free(spare);
  std::free(expand);
  if (rc && marks && MarkSaveSize) std::memcpy(marks, list, sizeof list);
  return rc;
}

// ---- the temporary file --------------------------------------------------------

// The rest of the document's file behind the lines in memory.  The file must
// still be the one that was read: the same size and last-write time.  1, or
// 0 (traced; the caller deletes the temporary file).  *skipped is set when a
// document whose reading was given up has no usable rest: its lines in
// memory are then all that is saved, as the user chose.
static int copyRest(Document *doc, FileHandle out, const char *shown, bool *skipped) {
  *skipped = false;
  bool stopped = DocReadStopped(doc) != 0;
  if (doc->fileHandle == BV_NO_FILE) {
    doc->fileHandle = WOpen(doc->path, WOPEN_READ | (unsigned)ShareMode);
    if (doc->fileHandle == BV_NO_FILE) {
      TRACE("%s %d", doc->path, (int)LastError());
      if (stopped) *skipped = true;
      return stopped ? 1 : 0;
    }
  }
  uint32_t size = WSeek(doc->fileHandle, 0, 2);
  uint32_t time = 0;
  if (WGetFileTime(doc->fileHandle, &time) != 0) time = doc->fileTime;
  if (size != doc->fileSize || (doc->fileTime && time != doc->fileTime)) {
    TRACE("%s %u %u", doc->path, (unsigned)size, (unsigned)doc->fileSize);
    if (stopped) {
      *skipped = true;
      return 1;
    }
    MessageDialogPrintf(TITLE_SAVE, MD_OK, HELP_FAILED,
                        "%s\nこのファイルは読み込みの途中で他から変更されています\n"
                        "読み込んでいない部分をつなげられないため保存できません",
                        doc->path);
    return 0;
  }
  if (WSeek(doc->fileHandle, (int32_t)doc->bytesRead, 0) != doc->bytesRead) {
    TRACE("%s %u", doc->path, (unsigned)doc->bytesRead);
    return 0;
  }
  uint8_t *buf = (uint8_t *)std::malloc(COPY_PIECE);
  if (!buf) {
    TRACE0();
    return 0;
  }
  uint32_t total = DocByteSize(doc);
  int rc = 1;
  for (;;) {
    int32_t got = WRead(doc->fileHandle, buf, COPY_PIECE);
    if (got == 0) break;
    if (got < 0) {  // an error, not the end: the rest would be cut short
      TRACE("read %d %d", (int)doc->fileHandle, (int)LastError());
      rc = 0;
      break;
    }
    if (WWrite(out, buf, (uint32_t)got) != got) {
      uint32_t error = LastError();  // WTell may clear it: the trace and the
      uint32_t at = WTell(out);      // message must name the write's error
      SetLastErrorCode(error);
      TRACE("write %d %lx %u %d", (int)out, (unsigned long)at, (unsigned)got, (int)error);
      rc = 0;
      break;
    }
    showProgress(percent(WTell(out), total), shown);
  }
  std::free(buf);
  return rc;
}

int WriteDocWhole(Document *doc, FileHandle h, const char *name) {
  if (!WriteDocText(doc, h, name, nullptr)) return 0;
  if (doc->fullyRead) return 1;
  bool skipped = false;
  int rc = copyRest(doc, h, lastPart(name ? name : doc->path), &skipped);
  statusText("");
  return rc;
}

// The last WriteTempFile saved no rest of a document whose reading was
// given up (see copyRest).
static bool restSkipped;
// Where the last save's WriteTempFile wrote each block (WriteDocText's
// starts), for BlockFilePrepare; null when not known.
static uint32_t *writtenStarts;
// ... and which blocks it wrote as the bytes they were read from
// (WriteDocText's copied), blocksUsed entries; null when not known.
static uint8_t *writtenCopied;

// The temporary name in the directory of target (buf: WPATH_BUF).
static int tempDirOf(const char *target, char *buf) {
  char drive[WFN_DRIVE], dir[WFN_PART];
  WFnSplit(target, drive, dir, nullptr, nullptr);
  int n = std::snprintf(buf, WPATH_BUF, "%s%s", drive, dir);
  return n >= 0 && n < WPATH_MAX;
}

int WriteTempFile(Document *doc, const char *target, char *temp, uint32_t *size, int mode,
                  int32_t *marks) {
  temp[0] = 0;
  if (!tempDirOf(target, temp)) {
    TRACE("%s", target);
    temp[0] = 0;
    return 0;
  }
  if (mode == WRITE_NAME_ONLY) return MakeTempName(temp) == 0;
  FileHandle h = MakeTempFile(temp, WOPEN_WRITE | WOPEN_DENYALL);
  if (h == BV_NO_FILE) {
    TRACE("%s %d", temp, (int)LastError());
    temp[0] = 0;
    return 0;
  }
  if (mode == WRITE_SAVE) UpdateStamps(doc);
  const char *shown = lastPart(target);
  std::free(writtenStarts);
  std::free(writtenCopied);
  writtenStarts = mode == WRITE_SAVE && doc->blocksUsed > 0
                      ? (uint32_t *)std::malloc(sizeof(uint32_t) * ((size_t)doc->blocksUsed + 1))
                      : nullptr;
  writtenCopied = writtenStarts ? (uint8_t *)std::malloc((size_t)doc->blocksUsed) : nullptr;
  int rc = WriteDocText(doc, h, target, marks, writtenStarts, writtenCopied);
  waitCursor();
  *size = rc ? WTell(h) : 0;
  bool skipped = false;
  if (rc && !doc->fullyRead) rc = copyRest(doc, h, shown, &skipped);
  restSkipped = skipped;
  if (skipped) TRACE("%s: the rest is not saved", doc->path);
  statusText("");
  if (rc && doc->path && fileExists(doc->path)) PlatformCopyCreationTime(doc->path, h);
  // On the disk before it takes the target's name: a crash then leaves
  // either the old file or the whole new one.
  if (rc && WFlush(h) != 0) {
    TRACE("flush %d %d", (int)h, (int)LastError());
    rc = 0;
  }
  if (WClose(h) != 0 && rc) {
    TRACE("close %d %d", (int)h, (int)LastError());
    rc = 0;
  }
  if (!rc) {
    deleteTemp(temp);
    temp[0] = 0;
  }
  return rc;
}

// ---- backups ------------------------------------------------------------------------

// The journal of one save, see (3) at the top of the file.
enum { STEP_RENAME, STEP_MADE, STEP_REPLACED };
static struct {
  int n;
  int kind[JOURNAL_STEPS];
  // RENAME: from was renamed to to.  MADE: to was created (from unused).
  // REPLACED: the temporary file replaced to; from holds the old file.
  char from[JOURNAL_STEPS][WPATH_BUF];
  char to[JOURNAL_STEPS][WPATH_BUF];
  char held[WPATH_BUF];  // a generation waiting for its delete, "" none
} rot;

static void journalStart() {
  rot.n = 0;
  rot.held[0] = 0;
}

static int journalNote(int kind, const char *from, const char *to) {
  if (rot.n >= JOURNAL_STEPS) return 0;
  rot.kind[rot.n] = kind;
  std::snprintf(rot.from[rot.n], WPATH_BUF, "%s", from);
  std::snprintf(rot.to[rot.n], WPATH_BUF, "%s", to);
  rot.n++;
  return 1;
}

static int journalRename(const char *from, const char *to) {
  if (rot.n >= JOURNAL_STEPS || RenameFile(from, to) != 0) {
    TRACE("%s %s %d", from, to, (int)LastError());
    return 0;
  }
  return journalNote(STEP_RENAME, from, to);
}

// Step 4: temp replaces target in one step; old names the backup that
// holds the old file, for the undo.
static int journalReplace(const char *temp, const char *target, const char *old) {
  if (rot.n >= JOURNAL_STEPS || RenameReplacing(temp, target) != 0) {
    TRACE("%s %s %d", temp, target, (int)LastError());
    return 0;
  }
  return journalNote(STEP_REPLACED, old, target);
}

// Puts every name back, newest first.  A replaced target gets the old file
// back from its backup, again in one step.
static void journalUndo() {
  while (rot.n > 0) {
    rot.n--;
    const char *from = rot.from[rot.n], *to = rot.to[rot.n];
    int rc = 0;
    switch (rot.kind[rot.n]) {
      case STEP_RENAME: rc = RenameFile(to, from); break;
      case STEP_REPLACED: rc = RenameReplacing(from, to); break;
      case STEP_MADE: rc = DeleteFileRetry(to) == 0 || !fileExists(to) ? 0 : -1; break;
    }
    if (rc != 0) TRACE("%s %s %d", to, from, (int)LastError());
  }
  rot.held[0] = 0;
}

// Deletes the held generation: the last step of a rotation.  The journal
// stays, so a later failure still puts the rest back.
static int journalDeleteHeld() {
  if (rot.held[0] && DeleteFileRetry(rot.held) != 0) {
    TRACE("%s %d", rot.held, (int)LastError());
    return 0;
  }
  rot.held[0] = 0;
  return 1;
}

static void journalEnd() {
  rot.n = 0;
  rot.held[0] = 0;
}

// Moves path out of the way under a fresh temporary name in its directory.
static int holdAside(const char *path) {
  char hold[WPATH_BUF];
  if (!tempDirOf(path, hold) || MakeTempName(hold) != 0) return 0;
  if (!journalRename(path, hold)) return 0;
  std::snprintf(rot.held, sizeof rot.held, "%s", hold);
  return 1;
}

// Copies the file from into a fresh temporary file beside to, which then
// takes the name to (never replacing): 1, or 0 with nothing left behind.
static int copyFileAs(const char *from, const char *to) {
  char temp[WPATH_BUF];
  if (!tempDirOf(to, temp)) {
    SetLastErrorCode(BVERR_FILENAME_EXCED_RANGE);
    return 0;
  }
  FileHandle in = WOpen(from, WOPEN_READ | (unsigned)ShareMode);
  if (in == BV_NO_FILE) return 0;
  FileHandle out = MakeTempFile(temp, WOPEN_WRITE | WOPEN_DENYALL);
  uint8_t *buf = out == BV_NO_FILE ? nullptr : (uint8_t *)std::malloc(COPY_PIECE);
  int rc = buf != nullptr;
  if (out != BV_NO_FILE && !buf) SetLastErrorCode(BVERR_NOT_ENOUGH_MEMORY);
  while (rc) {
    int32_t got = WRead(in, buf, COPY_PIECE);
    if (got == 0) break;
    if (got < 0 || WWrite(out, buf, (uint32_t)got) != got) rc = 0;
  }
  std::free(buf);
  WClose(in);
  if (out == BV_NO_FILE) return 0;
  if (rc && WFlush(out) != 0) rc = 0;
  if (WClose(out) != 0) rc = 0;
  if (rc) CopyFileSecurity(from, temp);
  if (rc && RenameFile(temp, to) != 0) rc = 0;
  if (!rc) {
    TRACE("%s %s %d", from, to, (int)LastError());
    deleteTemp(temp);
  }
  return rc;
}

// Step 3: backup becomes a second name of path, or a copy of it.
static int journalBackup(const char *path, const char *backup) {
  if (rot.n >= JOURNAL_STEPS) return 0;
  if (LinkFile(path, backup) != 0 && !copyFileAs(path, backup)) return 0;
  return journalNote(STEP_MADE, "", backup);
}

// The directory backups of path go to (WPATH_BUF), with its separator; 1
// when it is the BackupDir setting's directory.
static int backupDirOf(const char *path, char *out) {
  char drive[WFN_DRIVE], dir[WFN_PART];
  WFnSplit(path, drive, dir, nullptr, nullptr);
  if (BackupDir[0]) {
    bool rooted = BackupDir[0] == '/' || BackupDir[0] == '\\';
    int n = rooted ? std::snprintf(out, WPATH_BUF, "%s%s", drive, BackupDir)
                   : std::snprintf(out, WPATH_BUF, "%s%s%s", drive, dir, BackupDir);
    if (n > 0 && n < WPATH_MAX - 1) {
      int last = LastChar(out);
      if (last != '/' && last != '\\') std::strcat(out, "/");
      if (DirectoryHasEntries(out)) return 1;
    }
  }
  std::snprintf(out, WPATH_BUF, "%s%s", drive, dir);
  return 0;
}

// The extension of an automatic backup, from the file's own extension.
static void autoExtension(const char *ext, char *out) {
  size_t n = std::strlen(ext);
  std::snprintf(out, WFN_PART, "%s", ext);
  if (n == 2) {
    std::strcat(out, "~~");
  } else if (n == 3) {
    std::strcat(out, "~");
  } else if (n == 4) {
    bool split = !IsSjisLead((uint8_t)ext[1]) && IsSjisLead((uint8_t)ext[2]);
    out[3] = '~';
    if (split) out[2] = '~';  // never half a character
  } else {
    std::strcpy(out, ".~~~");
  }
}

void BackupName(const char *path, int automatic, char *out) {
  char where[WPATH_BUF], base[WFN_PART], ext[WFN_PART], autoExt[WFN_PART];
  WFnSplit(path, nullptr, nullptr, base, ext);
  int inBackupDir = backupDirOf(path, where);
  const char *e = ext;
  if (automatic) {
    autoExtension(ext, autoExt);
    e = autoExt;
  } else if (!inBackupDir) {
    e = ".BAK";
  }
  if (std::snprintf(out, WPATH_BUF, "%s%s%s", where, base, e) >= WPATH_MAX) out[0] = 0;
}

// Generations kept: Backupn, or the number after "bak=" in the first line.
static int generations(Document *doc) {
  int n = Backupn;
  LineIterator it;
  LineRecord *r = doc->blocksUsed ? LineIterBegin(doc, 0, &it) : nullptr;
  if (!r) return n;
  const uint8_t *t = RecText(r);
  int len = RecLength(r);
  for (int i = 0; i + 4 <= len; i++) {
    if (std::memcmp(t + i, "bak=", 4) || CharKindAt(t, i) != 1) continue;
    int v = i + 4 < len && t[i + 4] >= '0' && t[i + 4] <= '9' ? t[i + 4] - '0' : 0;
    return v >= 1 && v <= 9 ? v : 1;
  }
  return n;
}

// Generation file g of backup (".BK2" .. ".BK9" beside it).
static void generationName(const char *backup, int g, char *out) {
  char drive[WFN_DRIVE], dir[WFN_PART], base[WFN_PART];
  WFnSplit(backup, drive, dir, base, nullptr);
  if (std::snprintf(out, WPATH_BUF, "%s%s%s.BK%c", drive, dir, base, '0' + g) >= WPATH_MAX)
    out[0] = 0;
}

// The generation to replace: the first missing of 2..count, else the oldest
// (on equal times the higher number).
static int chooseGeneration(const char *backup, int count, char *out) {
  int best = 0;
  uint32_t bestTime = 0;
  for (int g = 2; g <= count; g++) {
    char name[WPATH_BUF];
    FindRecord rec;
    generationName(backup, g, name);
    if (!findFile(name, &rec)) {
      std::strcpy(out, name);
      return 0;  // missing
    }
    uint32_t t = (uint32_t)rec.date << 16 | rec.time;
    if (!best || t <= bestTime) {
      best = g;
      bestTime = t;
    }
  }
  generationName(backup, best, out);
  return 1;  // exists
}

int MakeBackup(Document *doc, const char *path, char *backup, int automatic) {
  BackupName(path, automatic, backup);
  journalStart();
  if (automatic) return backup[0] != 0;  // the new one replaces it in one step
  if (fileExists(backup)) {
    int count = generations(doc);
    int ok;
    if (count < 2) {
      ok = holdAside(backup);
    } else {
      char gen[WPATH_BUF];
      ok = (!chooseGeneration(backup, count, gen) || holdAside(gen)) &&
           journalRename(backup, gen);
    }
    if (!ok) {
      journalUndo();
      return 0;
    }
  }
  if (!journalBackup(path, backup)) {
    journalUndo();
    return 0;
  }
  return 1;
}

// ---- stamps -----------------------------------------------------------------------

// Offset of key in the text on a character boundary, or -1.
static int findKey(const uint8_t *t, int n, const char *key) {
  int k = (int)std::strlen(key);
  for (int i = 0; i + k <= n; i++)
    if (!std::memcmp(t + i, key, (size_t)k) && CharKindAt(t, i) == 1) return i;
  return -1;
}

static int skipBlanks(const uint8_t *t, int n, int i) {
  while (i < n && (t[i] == ' ' || t[i] == '\t')) i++;
  return i;
}

static void replaceInLine(Document *doc, int32_t line, int at, int d, const char *text) {
  int32_t row = LineToRow(doc, line);
  if (row >= 0)
    ReplaceInLine(doc, row, at, d, (const uint8_t *)text, (int32_t)std::strlen(text),
                  LINE_FLAGS_KEEP);
}

static void updateVersion(Document *doc) {
  LineIterator it;
  LineRecord *r = LineIterBegin(doc, 0, &it);
  for (int32_t line = 0; r && line < STAMP_LINES; line++, r = LineIterNext(&it)) {
    const uint8_t *t = RecText(r);
    int n = RecLength(r);
    int at = findKey(t, n, "version=");
    if (at < 0) continue;
    int i = skipBlanks(t, n, at + 8), j = i;
    uint32_t v = 0;
    while (j < n && t[j] >= '0' && t[j] <= '9' && j - i < 9) v = v * 10 + (uint32_t)(t[j++] - '0');
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", (unsigned)(v + 1));
    replaceInLine(doc, line, i, j - i, digits);
    return;
  }
}

static void updateTime(Document *doc) {
  static const char PATTERN[] = "9999/99/99 99:99:99";
  LineIterator it;
  LineRecord *r = LineIterBegin(doc, 0, &it);
  if (!r) return;
  const uint8_t *t = RecText(r);
  int n = RecLength(r);
  int at = findKey(t, n, "datetime=");
  if (at < 0) return;
  int i = skipBlanks(t, n, at + 9);
  if (i < n && t[i] == '"') i++;
  int k = 0;
  while (PATTERN[k] && i + k < n &&
         (PATTERN[k] == '9' ? t[i + k] >= '0' && t[i + k] <= '9' : t[i + k] == PATTERN[k]))
    k++;
  LocalDate date;
  LocalTime time;
  GetLocalDateTime(&date, &time);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%4d/%02d/%02d %02d:%02d:%02d", (int)date.year,
                date.month, date.day, time.hour, time.minute, time.second);
  replaceInLine(doc, 0, i, k, stamp);
}

void UpdateStamps(Document *doc) {
  if (!doc->blocksUsed) return;
  int32_t lastEdit = doc->lastEditLine;
  if (UpdateVersion) updateVersion(doc);
  if (UpdateTime) updateTime(doc);
  doc->lastEditLine = lastEdit;
  SaveHook.repaint(doc);
}

// ---- leftovers of unfinished saves ---------------------------------------------------

// Leftover temporary files already named to the user in this run, the
// latest LEFTOVERS_TOLD of them (the oldest make room).
static struct {
  int n, next;
  char path[LEFTOVERS_TOLD][WPATH_BUF];
} told;

static bool toldBefore(const char *path) {
  for (int i = 0; i < told.n; i++)
    if (!std::strcmp(told.path[i], path)) return true;
  return false;
}

static void rememberTold(const char *path) {
  std::snprintf(told.path[told.next], WPATH_BUF, "%s", path);
  told.next = (told.next + 1) % LEFTOVERS_TOLD;
  if (told.n < LEFTOVERS_TOLD) told.n++;
}

// The leftovers in dir (with its separator) not yet named, as lines of the
// notice, until LEFTOVERS_LISTED are listed; returns how many were added.
static int collectLeftovers(const char *dir, char *list, size_t size, int listed) {
  char pattern[WPATH_BUF + 16];
  if (std::snprintf(pattern, sizeof pattern, "%s~~BVW*.$$$", dir) >= WPATH_MAX) return 0;
  int added = 0;
  FindRecord rec;
  for (int more = FindFirst(pattern, &rec) == 0; more && listed + added < LEFTOVERS_LISTED;
       more = FindNext(&rec) == 0) {
    char full[WPATH_BUF];
    if ((rec.attributes & FATTR_DIRECTORY) ||
        std::snprintf(full, sizeof full, "%s%s", dir, rec.name) >= WPATH_MAX || toldBefore(full))
      continue;
    // A file another save (or a swap file) holds open is no leftover.
    FileHandle h = WOpen(full, WOPEN_READ | 0x40);  // 0x40: others may read and write
    if (h == BV_NO_FILE) continue;
    WClose(h);
    rememberTold(full);
    size_t at = std::strlen(list);
    std::snprintf(list + at, size - at, "%s (%u バイト)\n", full, (unsigned)rec.size);
    added++;
  }
  FindEnd();
  return added;
}

void NoticeUnfinishedSaves(const char *path) {
  if (!path || !path[0]) return;
  uint32_t error = LastError();
  char dir[WPATH_BUF], backupDir[WPATH_BUF];
  char list[LEFTOVERS_LISTED * (WPATH_BUF + 24)] = "";
  char drive[WFN_DRIVE], part[WFN_PART];
  WFnSplit(path, drive, part, nullptr, nullptr);
  std::snprintf(dir, sizeof dir, "%s%s", drive, part);
  int n = collectLeftovers(dir, list, sizeof list, 0);
  if (backupDirOf(path, backupDir) && std::strcmp(backupDir, dir) != 0)
    n += collectLeftovers(backupDir, list, sizeof list, n);
  SetLastErrorCode(error);
  if (n == 0) return;
  MessageDialogPrintf(TITLE_SAVE, MD_OK, 0,
                      "前に終わらなかった保存の一時ファイルが残っています\n\n%s\n"
                      "保存しかけた文書の内容はこのファイルにあります\n"
                      "要らなければ削除してください",
                      list);
}

// ---- SaveDocument ------------------------------------------------------------------

static bool isBackupName(const char *path) {
  char ext[WFN_PART];
  WFnSplit(path, nullptr, nullptr, nullptr, ext);
  SjisStrUpr(ext);
  return !std::strcmp(ext, ".BAK") || !std::strncmp(ext, ".BK", 3);
}

// Steps 3-6: the questions before writing.  SAVE_OK to go on.
static int askBeforeSaving(Document *doc, const char *path) {
  char c = path[0];
  if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':') {
    int drive = (c | 0x20) - 'a' + 1;
    if ((uint64_t)DiskFreeBytes(drive) < (uint64_t)DocByteSize(doc) + FREE_MARGIN &&
        MessageDialogPrintf(nullptr, MD_YES | MD_NO, HELP_FULL,
                            "ディスクがいっぱいのようですが、\n処理を強行しますか？") !=
            ANSWER_YES)
      return SAVE_FAILED;
  }
  FindRecord rec;
  if (findFile(path, &rec) && (rec.attributes & FATTR_READONLY) &&
      MessageDialogPrintf(nullptr, MD_YES | MD_NO, HELP_READONLY_FILE,
                          "%s\nこのファイルは書き込み禁止です\n保存してもよろしいですか?",
                          path) != ANSWER_YES)
    return SAVE_FAILED;
  if (isBackupName(path)) {
    MessageDialogPrintf(nullptr, MD_OK, HELP_BACKUP_NAME, "バックアップファイルは保存できません");
    return SAVE_FAILED;
  }
  doc->saveNoConvert = 0;
  if (!SaveConversionSet(doc) || !doc->queryChangeSave) return SAVE_OK;
  const char *tab = doc->tabToSpace == 1   ? "☆スペース→タブに変換\r\n"
                    : doc->tabToSpace == 2 ? "☆タブ→スペースに変換\r\n"
                                           : "";
  char strip[96] = "";
  if (doc->delLastSp || doc->delLastZsp || doc->delLastTab) {
    std::strcpy(strip, "☆行末の");
    const char *sep = "";
    if (doc->delLastSp) std::strcat(strip, "スペース"), sep = ",";
    if (doc->delLastZsp) std::strcat(std::strcat(strip, sep), "全角スペース"), sep = ",";
    if (doc->delLastTab) std::strcat(std::strcat(strip, sep), "タブ");
    std::strcat(strip, "を削除\r\n");
  }
  int a = MessageDialogPrintf(nullptr, MD_YES | MD_NO | MD_CANCEL, HELP_CONVERT,
                              "%s を 変換保存します\n%s%s\n変換保存してもよろしいですか？",
                              path, tab, strip);
  if (a == ANSWER_NO) {
    doc->saveNoConvert = 1;
    return SAVE_OK;
  }
  if (a != ANSWER_YES) return SAVE_FAILED;
  if (!doc->noLoadNoChange && !doc->fullyRead) {
    EnsureLinesLoaded(doc, LOAD_ALL);
    if (!doc->fullyRead) {
      MessageDialogPrintf(TITLE_SAVE, MD_OK, HELP_FAILED, "%s", FAILED_TEXT);
      return SAVE_FAILED;
    }
  }
  return SAVE_OK;
}

// The target again as the document's file: its handle and time.
static void reopenTarget(Document *doc, const char *path) {
  closeDocHandle(doc);
  doc->fileHandle = WOpen(path, WOPEN_READ | (unsigned)ShareMode);
  if (doc->fileHandle == BV_NO_FILE) {
    TRACE("%s %d", path, (int)LastError());
    return;
  }
  uint32_t t = 0;
  if (WGetFileTime(doc->fileHandle, &t) == 0) doc->fileTime = t;
  uint32_t size = WSeek(doc->fileHandle, 0, 2);
  if (size != 0xFFFFFFFFu) doc->fileSize = size;
  closeIfFileClose(doc);
}

// After a failed save the document reads on from its own file, which is
// still the one it was read from: the handle again, nothing else (its size
// and time stay those of the read, so a changed file is still seen as such).
// Never the target's handle: a failed save under another name would make
// later reads splice that file's bytes in.
static void reopenOwnFile(Document *doc) {
  closeDocHandle(doc);
  if (doc->newFile || doc->fullyRead || !doc->path[0]) return;
  doc->fileHandle = WOpen(doc->path, WOPEN_READ | (unsigned)ShareMode);
  if (doc->fileHandle == BV_NO_FILE) TRACE("%s %d", doc->path, (int)LastError());
  closeIfFileClose(doc);
}

enum { FAILURE_DETAIL_SIZE = WPATH_BUF + SYSTEM_ERROR_TEXT_SIZE + 8 };

// What follows the text of a failed save or backup: the file and the
// system's reason for error code, on lines of their own; "" for code 0 (a
// failure that is no system error, told by its own message before).
static const char *failureDetail(const Document *doc, uint32_t code, char *out) {
  out[0] = 0;
  char reason[SYSTEM_ERROR_TEXT_SIZE];
  if (code != 0)
    std::snprintf(out, FAILURE_DETAIL_SIZE, "\r\n%s\r\n%s", doc->path,
                  SystemErrorText(code, reason));
  return out;
}

// The reason comes from the error of the step that failed, taken before the
// undo's own calls can change it.
static int saveFailed(Document *doc, char *temp) {
  uint32_t code = LastError();
  BlockFileAbort(doc);
  journalUndo();
  deleteTemp(temp);
  reopenOwnFile(doc);
  char detail[FAILURE_DETAIL_SIZE];
  MessageDialogPrintf(TITLE_SAVE, MD_OK, HELP_FAILED, "%s%s", FAILED_TEXT,
                      failureDetail(doc, code, detail));
  return SAVE_FAILED;
}

// Step 9 after the rename: the document now stands for the new file.
static void afterSave(Document *doc, const char *path, uint32_t size, const int32_t *marks) {
  doc->newFile = 0;
  uint32_t rest = doc->fullyRead || restSkipped ? 0 : doc->fileSize - doc->bytesRead;
  doc->bytesRead = size;
  doc->fileSize = size + rest;
  // The rest (or, where it was dropped, the end of the file) now follows at
  // bytes read: reading goes on from there.
  if (!doc->fullyRead) SetDocReadStopped(doc, 0);
  reopenTarget(doc, path);
  BlockFileCommit(doc);
  doc->modified = 0;
  doc->editCounter = 0;
  if (!doc->saveNoConvert && SaveConversionSet(doc)) doc->conversionApplied = 1;
  doc->saveConverts = 0;
  doc->saveNoConvert = 0;
  MarkUndoSaved(doc);
  SwapCheckNow();
  if (ModifyResetSave) {
    DocumentMarkSaved(doc);
    SaveHook.repaint(doc);
  }
  if (Backup && BackupDelSave) DeleteAutoBackup(doc);
  SaveHook.updateRecentList(doc, 1);
  const char *first = SaveHook.firstRecentPath();
  if (first && !std::strcmp(first, path) && MarkSaveSize) {
    SaveHook.storeRecentMarks(marks);
    doc->markChangeCounter = 0;
  }
  if (DebugFlag(-1)) DebugPrint("saved %s ", doc->path);
  SaveHook.runSaveMacros(doc);
}

int SaveDocument(Document *doc, const char *path) {
  if (doc->kind != DOC_KIND_FILE) return SAVE_FAILED;
  if (doc->readOnly) {
    MessageDialogPrintf(TITLE_SAVE, MD_OK, HELP_READONLY_DOC, "編集禁止の文書は保存できません");
    return SAVE_FAILED;
  }
  bool samePath = !path || !std::strcmp(path, doc->path);
  if (!path) {
    if (isUntitled(doc->name) || !doc->path[0]) return SAVE_NEEDS_NAME;
    path = doc->path;
  }
  char target[WPATH_BUF];
  std::snprintf(target, sizeof target, "%s", path);  // doc->path may change below
  if (askBeforeSaving(doc, target) != SAVE_OK) return SAVE_FAILED;

  NoticeUnfinishedSaves(target);
  char temp[WPATH_BUF], backup[WPATH_BUF];
  int32_t marks[SAVE_MARKS];
  for (int32_t &m : marks) m = -1;
  uint32_t size = 0;
  journalStart();
  SetLastErrorCode(0);  // see saveFailed
  int written = WriteTempFile(doc, target, temp, &size, WRITE_SAVE, marks);
  restorePointer();
  closeIfFileClose(doc);
  if (!written) return saveFailed(doc, temp);
  // Blocks the pool left in the old file alone: found in the new one, or
  // read back while the old one is still there.
  int prepared = BlockFilePrepare(doc, temp, writtenStarts, writtenCopied);
  std::free(writtenStarts);
  std::free(writtenCopied);
  writtenStarts = nullptr;
  writtenCopied = nullptr;
  if (!prepared) return saveFailed(doc, temp);

  closeDocHandle(doc);
  bool existed = fileExists(target);
  bool backedUp = false;
  if (existed) {
    // The access list of the file replaced (under another name: of the
    // document's own file), given before the new file takes the name;
    // never the source's on a new file.
    waitCursor();
    CopyFileSecurity(!samePath && fileExists(doc->path) ? doc->path : target, temp);
    restorePointer();
    if (!MakeBackup(doc, target, backup, 0)) {
      TRACE("%s %d", target, (int)LastError());
      return saveFailed(doc, temp);
    }
    backedUp = true;
    if (!journalReplace(temp, target, backup)) return saveFailed(doc, temp);
  } else if (!journalRename(temp, target)) {
    return saveFailed(doc, temp);
  }
  if (!journalDeleteHeld()) return saveFailed(doc, temp);
  if (backedUp && Backupn == 0 && DeleteFileRetry(backup) != 0) {
    // No generations kept: the backup goes too, the last of all.
    TRACE("%s %d", backup, (int)LastError());
    return saveFailed(doc, temp);
  }
  journalEnd();
  afterSave(doc, target, size, marks);
  return SAVE_OK;
}

int SaveDocWithStatus(Document *doc, const char *path) {
  int rc = SaveDocument(doc, path);
  if (rc == SAVE_NEEDS_NAME) return SaveHook.saveAs(doc);
  if (rc != SAVE_OK) return 0;
  char summary[SAVE_SUMMARY_SIZE], text[WPATH_BUF + 64];
  SaveSummaryText(doc, summary);
  std::snprintf(text, sizeof text, "保存しました %s %s%s", lastPart(path ? path : doc->path),
                summary[0] ? "☆" : "", summary);
  statusText(text);
  return 1;
}

// ---- automatic backups --------------------------------------------------------

int AutoBackupDoc(Document *doc, int deleteOnly) {
  if (!doc) {
    TRACE0();
    return 0;
  }
  if (doc->kind != DOC_KIND_FILE || !doc->path || !doc->path[0] ||
      SjisStrChr(doc->name, '~') || isUntitled(doc->name))
    return 0;
  char temp[WPATH_BUF], backup[WPATH_BUF];
  if (deleteOnly) {
    BackupName(doc->path, 1, backup);
    return DeleteFileForce(backup) <= 0;  // 0 deleted, -1 there was none
  }
  uint32_t size = 0;
  CompactBlocks(doc);
  doc->saveNoConvert = 1;
  journalStart();
  SetLastErrorCode(0);  // the reason below
  int written = WriteTempFile(doc, doc->path, temp, &size, WRITE_AUTO_BACKUP, nullptr);
  doc->saveNoConvert = 0;
  restorePointer();
  closeIfFileClose(doc);
  if (written) {
    if (fileExists(doc->path)) CopyFileSecurity(doc->path, temp);
    if (MakeBackup(doc, doc->path, backup, 1) && RenameReplacing(temp, backup) == 0) {
      journalEnd();
      statusText("バックアップしました");
      doc->editCounter = 0;
      SwapCheckNow();
      return 1;
    }
    TRACE("%s %s %d", temp, backup, (int)LastError());
  }
  uint32_t code = LastError();
  journalEnd();
  if (written) deleteTemp(temp);
  char detail[FAILURE_DETAIL_SIZE];
  MessageBoxPrintf("自動バックアップ", ASK_OK, "バックアップできませんでした%s",
                   failureDetail(doc, code, detail));
  return 0;
}

int DeleteAutoBackup(Document *doc) { return AutoBackupDoc(doc, 1); }

int AutoBackupTick(uint32_t idleSeconds) {
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    Document *doc = &DocumentTable[slot];
    if (!doc->firstWindow || !doc->modified) continue;
    bool byCount = doc->editCounter >= (uint32_t)BackupCount && idleSeconds >= (uint32_t)BackupSec;
    bool byTime = doc->editCounter != 0 && idleSeconds / 60 >= (uint32_t)BackupMin;
    if (!byCount && !byTime) continue;
    doc->editCounter = 0;
    AutoBackupDoc(doc, 0);
    return 1;
  }
  return 0;
}

int FileBackup(Document *doc) {
  if (!doc || !doc->modified) return 0;
  return AutoBackupDoc(doc, 0) ? 0 : 1;
}

int FileBackupAll() {
  int rc = 0;
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    Document *doc = &DocumentTable[slot];
    if (doc->firstWindow && doc->modified && !AutoBackupDoc(doc, 0)) rc = 1;
  }
  return rc;
}

int CopyFileSecurity(const char *from, const char *to) {
  return PlatformCopyFileSecurity(from, to);
}

int SaveAsUnavailable(Document *doc) {
  MessageDialogPrintf(TITLE_SAVE, MD_OK | MD_ICON, 0,
                      "%s\nこの文書には名前がないため保存できません",
                      doc && doc->name ? doc->name : "");
  return 0;
}
