// listcmd -- owns the cache key of the last outline list, the resident
// list's kind, the history of user strings and the section searches.
//
// Invariants:
//   (1) the cached list (OutlineListState) was made for ListCache.doc and
//       ListCache.kind while ListCache.invalid is 0; any change of the text
//       (the store's change serial), of the rows, the marks, the language or
//       the line counting makes ListIsCurrent false;
//   (2) case and control-statement lists start at the cursor and are never
//       current;
//   (3) the history holds 10 zero-terminated entries of at most 63 bytes.
// The scan itself is list.cpp's; the dialogs are the window layer's.
#include "editor/search/listcmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/search/list.h"
#include "editor/search/search.h"
#include "editor/search/searchhost.h"
#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/strutil.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "lib/modid.h"
#include "lib/wstr.h"

// Decides whether the outline list held in OutlineListState can be shown again or must be scanned
// anew, and searches a document for the next or previous section line. ListPrepare compares the
// document with ListCache, scans and orders threads when they differ, then picks the entry nearest
// the cursor. A fresh scan leaves the cache invalid until ListRecordKey stores a key, so that call
// has to follow a successful ListPrepare before the text changes. The section walk works on the
// document's lines directly and leaves the list alone. The user string history lives in one heap
// block from ListUserLoad to ListUserSave.
MODULE_ID("listcmd", 1);

// Starts invalid, so the first ListPrepare scans whatever the other fields hold.
ListCacheKey ListCache = {-1, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 1};
int32_t ResidentListKind = -1;
char *ListUserHistory[LIST_USER_STRINGS] = {};
static char *historyBlock;      // LIST_USER_STRINGS x LIST_USER_ENTRY
static int residentOnce;        // @ListAutoClose: the next list goes to the resident list

static OutlineList &L = OutlineListState;

struct KindRow {
  const char *title, *missing;
  int help;
};
// Indexed by list kind, so the rows must stay in the order of the LIST_ constants 0 to 9.
static const KindRow Kinds[LIST_KINDS] = {
    {"プリプロセッサ一覧", "プリプロセッサ", 21420},
    {"関数一覧", "関数/見出し", 214},
    {"マーク行一覧", "マーク", 21421},
    {"include, define一覧", "include, define ", 21422},
    {"ユーザ定義文字列", "ユーザ定義文字列", 21423},
    {"switch, case, default", "case ", 21424},
    {"struct", "struct ", 21425},
    {"コメント一覧", "コメント", 21426},
    {"Ｃ言語の制御文一覧", "制御文", 21427},
    {"見出し一覧", "見出し", 21428},
};
// Titles of the function list by language (0 and 1: the table's).
static const char *const FunctionTitles[] = {
    nullptr, nullptr, "プロシージャ一覧", "topic 一覧", "sub,function 一覧",
    "NIFTYの発言一覧", "セクション一覧", "PCVANの発言一覧", "InternetMail一覧",
};

static bool validKind(int kind) { return kind >= 0 && kind < LIST_KINDS; }

const char *ListTitle(int kind, int language) {
  if (!validKind(kind)) return "";
  // Languages 0 and 1 fall through to the table, which keeps the two null titles from being
  // returned.
  if (kind == LIST_FUNCTION && language >= 2 && language <= LANG_MAIL) return FunctionTitles[language];
  return Kinds[kind].title;
}
const char *ListMissingName(int kind) { return validKind(kind) ? Kinds[kind].missing : ""; }
int ListHelpTopic(int kind) { return validKind(kind) ? Kinds[kind].help : 214; }

// Becomes the list's caretColumn in ListPrepare. It depends on the entry layout of the kind and
// language, so a change of that layout in the scanner has to be matched here.
int ListTypeColumn(int kind, int language) {
  switch (kind) {
    case LIST_FUNCTION:
      switch (language) {
        case LANG_ASM: return 6;
        case LANG_INI: return 7;
        case LANG_HELP: return 13;
        case LANG_NIFTY: case LANG_PCVAN: case LANG_MAIL: return 7;
        default: return 0;  // the name begins the entry
      }
    case LIST_CAPTION: return 7;
    case LIST_PREPROCESSOR:
    case LIST_INCLUDE_DEFINE: return language == LANG_ASM ? 6 : 7;
    default: return 6;
  }
}

int ListFunctionKind(const Document *doc) {
  return doc && doc->language == LANG_NONE ? LIST_CAPTION : LIST_FUNCTION;
}

// ---- the cache ---------------------------------------------------------------------------

static ListCacheKey keyOf(Document *doc, int kind) {
  // Zeroed first, so invalid is 0 in each key made here.
  ListCacheKey k = {};
  k.kind = kind;
  k.doc = doc;
  k.modified = doc->modified;
  k.fileSize = doc->fileSize;
  k.activation = doc->activationNumber;
  k.changeSerial = DocChangeSerial(doc);
  k.countsRows = doc->scrollByLines;
  k.language = doc->language;
  k.markChanges = doc->markChangeCounter;
  k.totalRows = doc->totalRows;
  return k;
}

int ListIsCurrent(Document *doc, int kind) {
  if (!doc || ListCache.invalid || !L.entries) return 0;
  // Noted before kind is replaced by the real list kind, because the activation test below still
  // depends on it.
  bool resident = kind == LIST_KIND_RESIDENT;
  if (kind == LIST_KIND_LAST) kind = ListCache.kind;
  if (resident) kind = ResidentListKind;
  if (kind == LIST_CASE || kind == LIST_CLANGUAGE || kind != ListCache.kind) return 0;
  ListCacheKey now = keyOf(doc, kind), &was = ListCache;
  // Copying the stored activation makes that one comparison succeed, so a resident list stays
  // current when only the activation number differs. The other fields still have to match.
  if (resident) now.activation = was.activation;
  return now.doc == was.doc && now.modified == was.modified && now.fileSize == was.fileSize &&
         now.activation == was.activation && now.changeSerial == was.changeSerial &&
         now.countsRows == was.countsRows && now.language == was.language &&
         now.markChanges == was.markChanges && now.totalRows == was.totalRows;
}

void ListRecordKey(Document *doc) {
  // The kind comes from the list itself, the rest from the document as it is now. An edit between
  // the scan and this call would be recorded as if the list already contained it.
  ListCache = keyOf(doc, L.kind);
  ListCache.invalid = 0;
}

void ListInvalidate() { ListCache.invalid = 1; }
// The user strings are not part of the cache key, so a change to them goes unnoticed unless the
// cache is dropped here.
void ListUserReset() { ListInvalidate(); }

int ListThreadMode(int set, int value) {
  if (set == 0) return ListThreadOrdering ? -1 : 0;
  int on = value != 0;
  if (on != ListThreadOrdering) {
    // The order of the cached entries depends on this setting, which the key does not hold.
    // Setting the same value again keeps the cache.
    ListThreadOrdering = on;
    ListInvalidate();
  }
  return ListThreadOrdering ? -1 : 0;
}

int ListResidentMode(int value) {
  // The flag lasts until the next ListPrepare, which clears it on entry even if it then returns 0.
  // A caller that needs it has to read it before that call.
  if (value != LIST_RESIDENT_READ) residentOnce = value != 0;
  return residentOnce;
}

// ---- the run ------------------------------------------------------------------------------

int32_t ListEntryNumber(int i) {
  if (i < 0 || i >= L.count) return 0;
  const char *e = L.entries[i];
  int lang = L.doc ? L.doc->language : 0;
  if (L.kind == LIST_FUNCTION && (lang == LANG_C || lang == LANG_MACRO || lang == LANG_NONE)) {
    // The number follows a name column of 25 bytes. A shorter entry has no number and yields 0,
    // which nearestEntry skips.
    if ((int)std::strlen(e) < LIST_NAME_COLUMNS) return 0;
    e += LIST_NAME_COLUMNS;
  }
  while (*e == ' ') e++;
  return (int32_t)std::strtol(e, nullptr, 10);
}

int32_t ListCursorNumber(Document *doc) {
  if (doc->scrollByLines) return doc->cursorRow + 1;
  int32_t line = RowToLine(doc, doc->cursorRow);
  // Rows and lines count from 0, entries from 1. A failed row lookup is treated as the first line.
  return (line < 0 ? 0 : line) + 1;
}

// Picks the entry with the largest number not beyond the cursor, and the last one among equals. It
// looks through the whole list because thread ordering can leave the numbers unsorted: with 10,
// 40, 25 and the cursor at 30 it passes over 40 and settles on 25. When no entry qualifies, entry
// 0 stays current.
static void nearestEntry(Document *doc) {
  int32_t at = ListCursorNumber(doc), best = 0;
  L.current = 0;
  for (int i = 0; i < L.count; i++) {
    int32_t n = ListEntryNumber(i);
    if (n >= 1 && n <= at && n >= best) {
      best = n;
      L.current = i;
    }
  }
}

static void emptyMessage(int kind) {
  char text[80];
  std::snprintf(text, sizeof text, "%sがありません", ListMissingName(kind));
  StoreHook.statusText(text);
}

int ListPrepare(Document *doc, int kind, int resident) {
  residentOnce = 0;
  if (!doc || !validKind(kind)) return 0;
  bool fromCursor = kind == LIST_CASE || kind == LIST_CLANGUAGE;
  if (!ListIsCurrent(doc, kind)) {
    // The scan replaces the shared list, so the old key must stop matching before anything is
    // touched, including when the allocation fails.
    ListInvalidate();
    if (!ListAlloc()) return 0;
    // ListScan takes the kind from the list, so it has to be set before the scan.
    L.kind = kind;
    L.resident = resident;
    int imeWas = 0;
    if (!resident) {
      SearchHook.waitCursor(1);
      SearchHook.statusNow("検索中");
      imeWas = SearchHook.imeOpen(doc, 0);
    }
    ListScan(doc, fromCursor ? doc->cursorRow : 0);
    if (!resident) {
      SearchHook.restoreCursorShape(doc);
      SearchHook.statusClear();
      if (imeWas) SearchHook.imeOpen(doc, 1);
    }
    // Needed only after a scan: a cached list is already ordered, since ListThreadMode invalidates
    // it when the setting changes.
    if (L.count > 0 && kind == LIST_FUNCTION && ListThreadOrdering) ListOrderThreads();
  }
  L.kind = kind;
  L.caretColumn = ListTypeColumn(kind, doc->language);
  if (L.count <= 0) {
    ListInvalidate();
    if (!resident) emptyMessage(kind);
    ListFree();
    return 0;
  }
  // Done for a cached list as well, because the cursor may have moved since it was built.
  nearestEntry(doc);
  return L.count;
}

void ListCountsText(Document *doc, char *out, int size) {
  char stop[48] = "";
  if (L.stopLine >= 0)
    std::snprintf(stop, sizeof stop, "(%ld行以降省略)",
                  (long)(doc->scrollByLines ? L.stopRow : L.stopLine) + 1);
  std::snprintf(out, (size_t)size, "項目数=%u個 ｶｰｿﾙ=%ld行目%s", (unsigned)L.count,
                (long)ListCursorNumber(doc), stop);
}

// ---- the user strings ----------------------------------------------------------------------

int ListUserLoad(ProfileHandle *h) {
  std::free(historyBlock);
  historyBlock = (char *)std::calloc(LIST_USER_STRINGS, LIST_USER_ENTRY);
  if (!historyBlock) {
    TRACE0();
    return 0;
  }
  for (int i = 0; i < LIST_USER_STRINGS; i++) {
    ListUserHistory[i] = historyBlock + i * LIST_USER_ENTRY;
    char key[16], value[SEARCH_READ_SIZE + 1] = "";
    std::snprintf(key, sizeof key, "ListUser%d", i + 1);
    SearchHook.readSetting(h, "SEARCH", key, value, sizeof value);
    int n = (int)std::strlen(value);
    // ListUserSave ends each value with a comma. Removing one here keeps the strings from growing
    // by a comma with each load and save.
    if (n > 0 && value[n - 1] == ',') value[--n] = 0;
    // Cut at a character boundary to 63 bytes.
    int keep = 0;
    while (keep < n) {
      int w = IsSjisLead((unsigned char)value[keep]) && keep + 1 < n ? 2 : 1;
      // A double-byte character is taken whole or not at all. After 62 single bytes, a two-byte
      // character would reach 64, so the entry ends at 62.
      if (keep + w > LIST_USER_STRING_SIZE - 1) break;
      keep += w;
    }
    std::memcpy(ListUserHistory[i], value, (size_t)keep);
    ListUserHistory[i][keep] = 0;
  }
  return 1;
}

void ListUserSave(ProfileHandle *h) {
  if (historyBlock) {
    for (int i = 0; i < LIST_USER_STRINGS; i++) {
      char key[16], value[LIST_USER_ENTRY + 2];
      std::snprintf(key, sizeof key, "ListUser%d", i + 1);
      std::snprintf(value, sizeof value, "%s,", ListUserHistory[i]);
      SearchHook.writeSetting(h, "SEARCH", key, value);
    }
  }
  // Runs even when nothing was loaded. The pointers are cleared because they point into the freed
  // block, and a second call then writes nothing.
  std::free(historyBlock);
  historyBlock = nullptr;
  for (char *&p : ListUserHistory) p = nullptr;
}

// ---- section lines ----------------------------------------------------------------------------

static bool startsNoCase(const char *s, const char *word) {
  for (; *word; s++, word++) {
    int a = (unsigned char)*s, b = (unsigned char)*word;
    if (a >= 'A' && a <= 'Z') a += 32;
    if (a != b) return false;
  }
  return true;
}

static bool wordThenBlank(const char *s, const char *word) {
  size_t n = std::strlen(word);
  // s[n] is read only after the whole word matched, so it is at worst the terminating zero. "sub
  // main" passes, "subtotal" does not.
  return startsNoCase(s, word) && (s[n] == ' ' || s[n] == '\t');
}

// The text must be zero-terminated as well as measured, since the macro test ignores length.
int LineIsSection(Document *doc, const char *text, int length, int language) {
  switch (language) {
    case LANG_NONE:
      return ListHeadingLevel && ListHeadingLevel(doc, text, length) >= 0;
    case LANG_ASM: {
      char copy[252];
      // IsProcLine takes no length, so it gets a terminated copy of at most 251 bytes.
      int n = length < 251 ? length : 251;
      std::memcpy(copy, text, (size_t)n);
      copy[n] = 0;
      return IsProcLine(copy);
    }
    case LANG_HELP:
      return length >= 6 && (!std::strncmp(text, ".topic", 6) || !std::strncmp(text, ".popup", 6));
    case LANG_MACRO:
      return wordThenBlank(text, "sub") || wordThenBlank(text, "proc") ||
             wordThenBlank(text, "function");
    // Index -1 makes the mail and forum parsers only test the line, without taking it into a list.
    case LANG_NIFTY: return NiftyLine(text, length, -1);
    case LANG_PCVAN: return PcvanLine(text, length, -1);
    case LANG_MAIL: return MailLine(text, length, -1, 0);
    case LANG_INI: return length > 0 && text[0] == '[';
    default: return length > 0 && text[0] == '{';
  }
}

static const char *notFoundWhat(int language) {
  switch (language) {
    case LANG_NONE: return "見出し が";
    case LANG_C: return "{ が";
    case LANG_ASM: return "PROC が";
    case LANG_MACRO: return "SUB または FUNCTION が";
    case LANG_NIFTY:
    case LANG_PCVAN: return "発言が";
    case LANG_INI: return "セクションが";
    case LANG_MAIL: return "Subjectが";
    default: return "";
  }
}

static int sectionWalk(Document *doc, int down, int language) {
  int32_t cursorLine = RowToLine(doc, doc->cursorRow);
  if (cursorLine < 0) return 0;
  if (!down && doc->cursorRow == 0) return 0;
  int32_t start = down ? cursorLine + 1 : cursorLine - 1;
  // On a wrapped first line the cursor row can be above 0 while the line is 0, which leaves
  // nothing to search upwards.
  if (start < 0) return 0;
  SearchFound = 0;
  char *line = GetWorkBuffer();
  if (!line) return 0;
  LineIterator it;
  int polled = 0, imeWas = 0;
  bool waitShown = false, escaped = false;
  int32_t found = -1, i = start;
  // i moves in step with the iterator, so it is the line number of rec when a match is found.
  for (LineRecord *rec = down ? LineIterBegin(doc, start, &it) : LineIterBeginBack(doc, start, &it);
       rec; rec = down ? LineIterNext(&it) : LineIterPrev(&it), i += down ? 1 : -1) {
    if (DiskFullFlag || SwapErrorFlag) break;
    // Escape and progress are handled on every 202nd line. The wait cursor appears at the first
    // such poll, so a shorter walk never shows it.
    if (++polled >= LIST_POLL_LINES) {
      polled = 0;
      if (IsEscapePressed()) {
        escaped = true;
        break;
      }
      ShowSearchProgress(doc, i);
      if (!waitShown) {
        waitShown = true;
        SearchHook.waitCursor(1);
        imeWas = SearchHook.imeOpen(doc, 0);
      }
    }
    // Only the first 500 bytes of a line are tested.
    int n = RecLength(rec) < (int)LIST_ENTRY_MAX ? RecLength(rec) : (int)LIST_ENTRY_MAX;
    std::memcpy(line, RecText(rec), (size_t)n);
    line[n] = 0;
    if (LineIsSection(doc, line, n, language)) {
      found = i;
      break;
    }
    if (!down && i == 0) break;
  }
  ReleaseWorkBuffer(line);
  if (waitShown) {
    SearchHook.restoreCursorShape(doc);
    // The input method is reopened only if it was open when the walk closed it.
    if (imeWas) SearchHook.imeOpen(doc, 1);
  }
  if (found >= 0) {
    SearchHook.gotoLine(doc, found, 17);
    SearchFound = 1;
    return 1;
  }
  // A walk ended by Escape shows no message, because the rest of the text was not searched.
  if (!escaped) {
    char text[80];
    std::snprintf(text, sizeof text, "%s見つかりません%s", notFoundWhat(language), down ? "↓" : "↑");
    StoreHook.statusText(text);
  }
  return 0;
}

int SearchSection(Document *doc, int down, int caption) {
  if (!doc) return 0;
  // Passing LANG_NONE selects the heading test whatever language the document has.
  return sectionWalk(doc, down, caption ? (int)LANG_NONE : (int)doc->language);
}
