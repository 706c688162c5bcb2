// wincmd -- the save question of a closing document window, the window
// activated before the current one, the two-window layouts and the lines of
// the document lists and of the document information.
//
// Invariants: (1) a document with changes is never let go without the
// user's Yes (saved) or No (changes dropped); every other answer, a failed
// save among them, keeps the window open; (2) list lines never split a
// double-byte character and never pass their buffer's size.
#include "editor/view/wincmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editor/commands/commands.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/file.h"
#include "editor/store/openfile.h"
#include "editor/store/recent.h"
#include "editor/store/save.h"
#include "editor/store/strutil.h"
#include "lib/ask.h"
#include "lib/modid.h"

// Answers window and list questions from the document table and the recent-file list, and hands
// back plain numbers, rectangles or text in buffers the caller owns. Only the save question talks
// to the user and changes state: it may save the document, clear its mark counter and set
// CommandError. The list functions work in two steps, first an order of entry indices, then one
// bounded line for each entry. The information text grows in one buffer, piece by piece, so the
// order of the appends is the order on screen.
MODULE_ID("wincmd", 3);

int WindowSwitching;

static const char TITLE_SAVE_QUESTION[] = "保存の確認";

int SaveQuestion(Document *doc) {
  if (!doc || IsBufferSlot(DocSlot(doc)) || !doc->modified) return 1;
  // Cleared before the dialog so that a 0 result can be told apart: CommandError 1 means the save
  // failed, 0 means the user cancelled. The early return above leaves the old value alone.
  CommandError = 0;
  int answer = MessageDialogPrintf(TITLE_SAVE_QUESTION, MD_YES | MD_NO | MD_CANCEL | MD_ICON,
                                   HELP_SAVE_QUESTION,
                                   "%s\nこの文書は変更されています\n終了する前に保存しますか?",
                                   doc->path ? doc->path : "");
  switch (answer) {
    case ANSWER_YES:
      if (SaveDocWithStatus(doc, nullptr)) return 1;
      CommandError = 1;
      return 0;
    case ANSWER_NO:
      doc->markChangeCounter = 0;  // its marks stay out of the recent list
      return 1;
    default:
      return 0;
  }
}


// ---- the window activated before ------------------------------------------------------

int FindPrevWindowSlot(int *previous, int *oldest) {
  *previous = *oldest = -1;
  // Example: slot 0 has views numbered 5 and 7, slot 2 has one numbered 3. The top is 7, so
  // *previous is slot 0 again, through its other view, and *oldest is slot 2.
  int top = -1, topNumber = 0, prevNumber = 0, oldNumber = 0;
  struct View {
    // Two entries per slot, because a slot adds at most its first and its second view.
    int slot, number;
  } views[DOC_SLOTS * 2];
  int n = 0;
  for (int slot = 0; slot < DOC_SLOTS; slot++) {
    const Document *d = &DocumentTable[slot];
    if (!d->firstWindow || d->firstWindow == DOC_BUFFER_NO_WINDOW) continue;
    views[n++] = {slot, d->activationNumber};
    if (d->secondView && d->secondWindow) views[n++] = {slot, d->secondView->activationNumber};
  }
  for (int i = 0; i < n; i++)
    if (top < 0 || views[i].number > topNumber) {
      top = i;
      topNumber = views[i].number;
    }
  // Needs the finished top from the first pass. The top is barred from *previous but not from
  // *oldest, so a single window gives *previous -1, *oldest its own slot and a result of 0.
  for (int i = 0; i < n; i++) {
    if (i != top && views[i].number < topNumber &&
        (*previous < 0 || views[i].number > prevNumber)) {
      *previous = views[i].slot;
      prevNumber = views[i].number;
    }
    if (*oldest < 0 || views[i].number < oldNumber) {
      *oldest = views[i].slot;
      oldNumber = views[i].number;
    }
  }
  return *previous >= 0;
}

// ---- the two-window layouts -----------------------------------------------------------

void TwoWindowLayout(int sideBySide, int scrollBars, int w, int h, int fx, int fy,
                     WinRect *active, WinRect *other) {
  // The halves round down and the other window takes the rest: w 801 gives hw 400 and leaves 401.
  int hw = w / 2, hh = h / 2;
  // With scroll bars the windows start at 0 and the active one overlaps its neighbour by one
  // border. Without them the outer borders are pushed past the client edge except for one pixel: w
  // 800 and fx 4 give the active window x -3, width 408, and the other x 401, width 402, ending at
  // 803.
  if (sideBySide && scrollBars) {
    *active = {0, 0, hw + fx, h};
    *other = {hw, 0, w - hw, h};
  } else if (sideBySide) {
    *active = {1 - fx, 1 - fy, hw + 2 * fx, h + 2 * fy - 2};
    *other = {hw + 1, 1 - fy, w + fx - hw - 2, h + 2 * fy - 2};
  } else if (scrollBars) {
    *active = {0, 0, w, hh + fy};
    *other = {0, hh, w, h - hh};
  } else {
    *active = {1 - fx, 1 - fy, w + 2 * fx - 2, hh + 2 * fy};
    *other = {1 - fx, hh + 1, w + 2 * fx - 2, h + fy - hh - 2};
  }
}

// ---- the open-document list -----------------------------------------------------------

const char FileListHeading[] = "   ファイル名              Ch Ed    サイズ  パス名";

void FileListLine(char *out, int number, int secondView, const Document *doc, int which) {
  char name[LIST_NAME_BYTES + 1] = "";
  if (!IsBufferSlot(DocSlot(doc)) && doc->name) CopyBoundedDbcs(name, doc->name, sizeof name);
  static const char *const marks[] = {"◎", "○", "－"};
  std::snprintf(out, FILE_LIST_LINE_SIZE, "%2d%c%-20s %s %s %s %9lu %s", number,
                secondView ? '*' : ':', name, marks[which < 0 || which > 2 ? 2 : which],
                doc->modified ? "変" : "－", doc->readOnly ? "禁" : "可",
                (unsigned long)DocByteSize(doc), doc->path ? doc->path : "");
}

// ---- the recent-file list -------------------------------------------------------------

const char *PathFileName(const char *path) {
  // The result points into path and lives only as long as it does; a path ending in '/' gives an
  // empty name.
  const char *slash = std::strrchr(path, '/');  // '/' is never a trail byte
  return slash ? slash + 1 : path;
}

void RecentDateText(uint32_t t, uint32_t currentYear, char *out, int size) {
  out[0] = 0;
  if (!t) return;
  // Packed DOS date and time: 0x586573C0 splits into 44 + 1980 = 2024, month 3, day 5, 14:30. In
  // 2024 that prints " 3/ 5 14:30", in another year "24/ 3/ 5".
  unsigned year = (t >> 25) + 1980, month = (t >> 21) & 15, day = (t >> 16) & 31;
  unsigned hour = (t >> 11) & 31, minute = (t >> 5) & 63;
  if (year == currentYear)
    std::snprintf(out, (size_t)size, "%2u/%2u %02u:%02u", month, day, hour, minute);
  else
    std::snprintf(out, (size_t)size, "%2u/%2u/%2u", year % 100, month, day);
}

void LastListLine(char *out, int position, const RecentFile *e, int open, uint32_t currentYear) {
  char name[LIST_NAME_BYTES + 1];
  CopyBoundedDbcs(name, PathFileName(e->path), sizeof name);
  char date[32];
  if (open)
    std::snprintf(date, sizeof date, "%s", "編集中");
  else
    RecentDateText(e->time, currentYear, date, sizeof date);
  // The date is right-aligned in 11 columns, the length of the current-year form, so the shorter
  // form keeps the paths lined up.
  std::snprintf(out, LAST_LIST_LINE_SIZE, "%2d:%-20s%11s %s", position, name, date, e->path);
}

// order needs room for RECENT_FILES indices. The list itself is not moved, so an index still leads
// to its entry after sorting.
int LastListOrder(int *order, int sorted) {
  int n = 0;
  if (!RecentFiles) return 0;
  for (int i = 0; i < RECENT_FILES; i++)
    if (RecentFiles[i].path[0]) order[n++] = i;
  // Stable, so files of the same name in different directories keep their list order.
  if (sorted)
    std::stable_sort(order, order + n, [](int a, int b) {
      return ComparePathNames(PathFileName(RecentFiles[a].path), PathFileName(RecentFiles[b].path)) < 0;
    });
  return n;
}

// ---- the document information ---------------------------------------------------------

void ThousandsText(uint32_t n, char *out, int size) {
  char digits[16];
  int len = std::snprintf(digits, sizeof digits, "%lu", (unsigned long)n);
  char grouped[24];
  int at = 0;
  for (int i = 0; i < len; i++) {
    // A comma goes where the digits left are a multiple of three: 1234567 gets one at i = 1 and i
    // = 4. The test i > 0 keeps 123456 from starting with one.
    if (i > 0 && (len - i) % 3 == 0) grouped[at++] = ',';
    grouped[at++] = digits[i];
  }
  grouped[at] = 0;
  std::snprintf(out, (size_t)size, "%s", grouped);
}

// DOS time counts seconds in steps of two, hence the doubling: a stored 29 shows as 58.
static void appendDate(char *out, int size, const char *label, uint32_t t) {
  AppendPrintf(out, size, "%s%2u/%2u/%2u %02u:%02u:%02u\r\n", label, ((t >> 25) + 1980) % 100,
               (t >> 21) & 15, (t >> 16) & 31, (t >> 11) & 31, (t >> 5) & 63, (t & 31) * 2);
}

void DocumentInfoText(const Document *doc, uint32_t sizeNow, const FileFacts *facts,
                      const char *conversions, char *out, int size) {
  char a[24], b[24];
  // Every later piece is appended, so the buffer must start as an empty string.
  out[0] = 0;
  ThousandsText(sizeNow, a, sizeof a);
  AppendPrintf(out, size, "現在のサイズ     %10s バイト", a);
  // The remainder shows only while part of the file is unread; the size comparison also keeps the
  // subtraction above zero.
  if (!doc->fullyRead && doc->fileSize > doc->bytesRead) {
    ThousandsText(doc->fileSize - doc->bytesRead, b, sizeof b);
    AppendPrintf(out, size, "     (残り %s)\r\n", b);
  } else {
    AppendPrintf(out, size, "\r\n");
  }
  ThousandsText(doc->fileSize, a, sizeof a);
  AppendPrintf(out, size, "オリジナルサイズ %10s バイト\r\n", a);
  AppendPrintf(out, size, "編集可能状態 ... %s\r\n", doc->readOnly ? "編集禁止" : "編集可能");
  AppendPrintf(out, size, "変更状態 ....... %s     変更回数 ..... %u\r\n",
               doc->modified ? "変更" : "変更なし", (unsigned)doc->editCounter);
  AppendPrintf(out, size, "漢字コード ..... %s\r\n", doc->code == DOC_CODE_EUC ? "EUC" : "シフトJIS");
  // A new document has no dates to show, and facts is not read for it. Otherwise the write time on
  // disk wins, with doc->fileTime standing in when the file is not found or its time is 0.
  if (doc->newFile) {
    AppendPrintf(out, size, "更新日付 ....... 新規文書\r\n");
  } else {
    appendDate(out, size, "更新日付 ....... ",
               facts->found && facts->written ? facts->written : doc->fileTime);
    if (facts->found && facts->created) appendDate(out, size, "作成日付 ....... ", facts->created);
    if (facts->found && facts->accessed) appendDate(out, size, "最終アクセス ... ", facts->accessed);
  }
  AppendPrintf(out, size, "変換保存 ....... %s", conversions && conversions[0] ? conversions : "変換しない");
}
