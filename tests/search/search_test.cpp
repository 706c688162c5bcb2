// Tests of the search engine on documents in a small pool: downward and
// upward scans across lines, folded rows and evicted blocks, the start
// column and delta rules, anchors, whole words, the marked-line stop,
// Escape, lazily read documents, errors, the status messages, section
// SEARCH with its trailing-comma rule, and the equivalence file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "editor/search/regexp.h"
#include "editor/search/search.h"
#include "editor/search/searchhost.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "lib/wstr.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

// What the engine did through its hooks, one line an event.
std::vector<std::string> events;
int escapeAfter = -1;  // the poll answers Escape on this call (0 = first), -1 never
int polls = 0;
int imeState = 1;

void record(const std::string &s) { events.push_back(s); }
std::vector<std::string> eventsStarting(const std::string &prefix) {
  std::vector<std::string> out;
  for (const std::string &e : events)
    if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
  return out;
}

SearchHooks recordingHooks() {
  SearchHooks h = SearchHooks();
  h.statusSet = [](const char *t) { record(std::string("set:") + t); };
  h.statusAppend = [](const char *t) { record(std::string("add:") + t); };
  h.statusClear = [] { record("clear"); };
  h.statusNow = [](const char *t) { record(std::string("now:") + t); };
  h.showMatch = [](Document *, int empty) { record(empty ? "show:empty" : "show:text"); };
  h.waitCursor = [](int wait) { record(wait ? "wait:1" : "wait:0"); };
  h.restoreCursorShape = [](Document *) { record("pointer"); };
  h.imeOpen = [](Document *, int open) {
    int was = imeState;
    imeState = open;
    record(open ? "ime:open" : "ime:close");
    return was;
  };
  h.stopKeyMacro = [] { record("macro:stop"); };
  h.pollEscape = [] { return escapeAfter >= 0 && polls++ == escapeAfter ? 1 : 0; };
  return h;
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("search").c_str());
    StoreTestUp(160);
    doc = &DocumentTable[0];
    ASSERT_TRUE(StoreTestOpen(doc));
    doc->foldWidth = 200;
    events.clear();
    escapeAfter = -1;
    polls = 0;
    imeState = 1;
    SearchHook = recordingHooks();
    ModeBits = 0;
    ASSERT_EQ(SearchLoadSettings(nullptr), 1);  // null reader: every default
    SearchOptions.caseSensitive = 1;
  }
  void TearDown() override {
    SearchSaveSettings(nullptr);
    SearchHook = SearchHooks();
    SwapErrorFlag = DiskFullFlag = false;
    ReplaceAllRunning = 0;
    std::memset(LastFind, 0, sizeof LastFind);
    StoreTestDown();
  }
  void append(const std::string &s, uint16_t flags = LINE_END_CRLF) {
    ASSERT_TRUE(StoreTestAppend(doc, s, flags,
                                RowsOfLine(doc, (const uint8_t *)s.data(), (int)s.size())));
  }
  void lines(const std::vector<std::string> &v) {
    for (const std::string &s : v) append(s);
  }
  void cursor(int32_t row, int32_t offset) {
    doc->cursorRow = row;
    doc->cursorOffsetInRow = offset;
    doc->matchShown = 0;
  }
  void find(const char *text) { std::snprintf(LastFind, sizeof LastFind, "%s", text); }
  // Expects the cursor at (row, offset) with the match shown up to (anchor row, offset).
  void expectMatch(int32_t row, int32_t offset, int32_t anchorRow, int32_t anchorOffset) {
    EXPECT_EQ(doc->cursorRow, row);
    EXPECT_EQ(doc->cursorOffsetInRow, offset);
    EXPECT_EQ(doc->wantedColumn, -1);
    EXPECT_EQ(doc->matchShown, 1);
    EXPECT_EQ(doc->anchorRow, anchorRow);
    EXPECT_EQ(doc->anchorOffset, anchorOffset);
  }
  void markLine(int32_t line) {
    LineIterator it;
    LineRecord *r = LineIterBegin(doc, line, &it);
    ASSERT_NE(r, nullptr);
    LineSetFlags(doc, r, LINE_MARKED);
  }
  Document *doc = nullptr;
};

std::string numbered(int i) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "line %05d of a document longer than the pool holds", i);
  return buf;
}

// 3000 lines (about 190 KB over a pool of 160 KB): the scans walk evicted
// blocks both ways, report progress every 202 lines, and report the end.
TEST_F(SearchTest, DownAndUpAcrossBlocks) {
  for (int i = 0; i < 3000; i++) append(i == 2500 ? numbered(i) + " needle" : numbered(i));
  ASSERT_GT(doc->blocksUsed, 10);
  int32_t at = (int32_t)numbered(2500).size() + 1;
  find("needle");
  cursor(0, 0);
  ASSERT_EQ(SearchAndReport(doc, 1, 1), SEARCH_FOUND);
  EXPECT_EQ(SearchFound, 1);
  EXPECT_EQ(LastSearchLine, 2500);
  EXPECT_EQ(LastSearchKind, SEARCH_KIND_DOWN);
  expectMatch(2500, at, 2500, at + 6);
  EXPECT_EQ(eventsStarting("now:").size(), 2500u / 202);
  EXPECT_EQ(eventsStarting("now:")[0], "now:検索中(  202行)");
  EXPECT_EQ(eventsStarting("add:"),
            (std::vector<std::string>{"add: ", "add:発見 ", "add: ", "add:[needle]"}));
  EXPECT_EQ(eventsStarting("show:"), std::vector<std::string>{"show:text"});
  // the pointer and the input method came back
  EXPECT_EQ(eventsStarting("wait:"), std::vector<std::string>{"wait:1"});
  EXPECT_EQ(eventsStarting("pointer").size(), 1u);
  EXPECT_EQ(imeState, 1);

  // nothing further down: the cursor stays, the message names the direction
  events.clear();
  ASSERT_EQ(SearchAndReport(doc, 1, 1), SEARCH_NOT_FOUND);
  EXPECT_EQ(SearchFound, 0);
  EXPECT_EQ(doc->cursorRow, 2500);
  EXPECT_EQ(doc->cursorOffsetInRow, at);
  EXPECT_EQ(eventsStarting("set:"), std::vector<std::string>{"set:文字列が見つかりません↓[needle]"});
  EXPECT_EQ(eventsStarting("macro:stop").size(), 1u);

  // upward from the last line finds it again; from the match, nothing above
  cursor(2999, 5);
  ASSERT_EQ(SearchAndReport(doc, 0, 1), SEARCH_FOUND);
  EXPECT_EQ(LastSearchKind, SEARCH_KIND_UP);
  expectMatch(2500, at, 2500, at + 6);
  events.clear();
  ASSERT_EQ(SearchAndReport(doc, 0, 1), SEARCH_NOT_FOUND);
  EXPECT_EQ(eventsStarting("set:"), std::vector<std::string>{"set:文字列が見つかりません↑[needle]"});
  EXPECT_EQ(doc->cursorRow, 2500);
}

// The walks read swapped blocks without taking them in: a scan that finds
// nothing writes nothing to the swap file, frees no swap copy and leaves the
// pool holding the blocks it held.  When the peek fails the block is taken
// in as before, and the scan gives the same result.
TEST_F(SearchTest, ScansLeaveThePoolAsItWas) {
  for (int i = 0; i < 3000; i++) append(i == 40 || i == 2900 ? numbered(i) + " needle" : numbered(i));
  ASSERT_GT(doc->blocksUsed, 10);
  auto resident = [&] {
    std::vector<int> v;
    for (int i = 0; i < doc->blocksUsed; i++)
      if (!(doc->blocks[i].slot & BLOCK_SWAPPED)) v.push_back(i);
    return v;
  };
  struct Case {
    const char *pattern;
    bool down;
    int32_t row;
    int rc;
    int32_t line;
  } cases[] = {
      {"nowhere", true, 0, SEARCH_NOT_FOUND, -1},
      {"nowhere", false, 2999, SEARCH_NOT_FOUND, -1},
      {"needle", true, 41, SEARCH_FOUND, 2900},
      {"needle", false, 2899, SEARCH_FOUND, 40},
  };
  for (bool failPeeks : {false, true}) {
    for (const Case &c : cases) {
      std::string what = std::string(c.pattern) + (c.down ? " down" : " up") +
                         (failPeeks ? " peeks failing" : "");
      find(c.pattern);
      cursor(c.row, 0);
      // the cursor's block is taken in first, as a window showing it has it
      RowInfo r;
      ASSERT_TRUE(GetRows(doc, c.row, 1, &r, nullptr));
      std::vector<int> before = resident();
      SwapDoubleState was = swapDouble;
      swapDouble.failAllPeeks = failPeeks;
      ASSERT_EQ(c.down ? SearchDown(doc, nullptr, 1) : SearchUp(doc, 1), c.rc) << what;
      swapDouble.failAllPeeks = false;
      if (c.rc == SEARCH_FOUND) {
        EXPECT_EQ(LastSearchLine, c.line) << what;
      }
      EXPECT_GT(swapDouble.peeks, was.peeks) << what;
      if (failPeeks) {
        EXPECT_GT(swapDouble.reads, was.reads) << what;  // taken in instead
        continue;
      }
      if (c.rc != SEARCH_NOT_FOUND) continue;  // showing a match takes its block in
      EXPECT_EQ(swapDouble.writes, was.writes) << what;
      EXPECT_EQ(swapDouble.reads, was.reads) << what;
      EXPECT_EQ(swapDouble.frees, was.frees) << what;
      EXPECT_EQ(resident(), before) << what;
    }
  }
}

// The start column: delta 1 starts after the cursor character, a whole
// double-byte one; delta 0 at the cursor, moved off a trail byte.
TEST_F(SearchTest, StartColumn) {
  lines({"ＡＡ", "xaxa"});
  find("Ａ");
  int32_t n = -1;
  cursor(0, 0);
  ASSERT_EQ(SearchDown(doc, &n, 1), SEARCH_FOUND);
  expectMatch(0, 2, 0, 4);
  EXPECT_EQ(n, 2);
  cursor(0, 1);  // on the trail byte
  ASSERT_EQ(SearchDown(doc, &n, 0), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorOffsetInRow, 2);
  cursor(0, 0);
  ASSERT_EQ(SearchDown(doc, &n, 0), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorOffsetInRow, 0);
  find("a");
  cursor(1, 1);
  ASSERT_EQ(SearchDown(doc, &n, 1), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorOffsetInRow, 3);
  // beyond the line end: the next line
  cursor(0, 4);
  ASSERT_EQ(SearchDown(doc, &n, 1), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorRow, 1);
  EXPECT_EQ(doc->cursorOffsetInRow, 1);
}

// A find, downward or upward, leaves the cursor's place in line terms (the
// match's line, its byte, the line's first row and rows); it stands for
// that cursor of that document only: another document, a moved cursor, a
// changed row count or a scan that finds nothing end it.
TEST_F(SearchTest, TheCursorPlaceOfAFind) {
  doc->foldWidth = 10;
  lines({"short", "a longer line with a match", "match"});  // rows 0, 1-3, 4
  find("match");
  struct Case {
    bool down;
    int32_t row, offset;
    int32_t line, index, lineRow, rows;
  } cases[] = {{true, 0, 0, 1, 21, 1, 3}, {false, 4, 0, 1, 21, 1, 3}, {true, 3, 6, 2, 0, 4, 1}};
  for (const Case &c : cases) {
    cursor(c.row, c.offset);
    ASSERT_EQ(c.down ? SearchDown(doc, nullptr, 1) : SearchUp(doc, 1), SEARCH_FOUND);
    ASSERT_TRUE(CursorPlaceHolds(doc));
    EXPECT_EQ(CursorPlace.line, c.line);
    EXPECT_EQ(CursorPlace.index, c.index);
    EXPECT_EQ(CursorPlace.lineRow, c.lineRow);
    EXPECT_EQ(CursorPlace.rows, c.rows);
  }
  EXPECT_FALSE(CursorPlaceHolds(&DocumentTable[1]));
  doc->cursorOffsetInRow++;
  EXPECT_FALSE(CursorPlaceHolds(doc));
  doc->cursorOffsetInRow--;
  doc->totalRows++;
  EXPECT_FALSE(CursorPlaceHolds(doc));
  doc->totalRows--;
  ASSERT_TRUE(CursorPlaceHolds(doc));
  find("nowhere");
  EXPECT_EQ(SearchDown(doc, nullptr, 1), SEARCH_NOT_FOUND);
  EXPECT_FALSE(CursorPlaceHolds(doc));
}

// ^ from the middle of a line skips its rest; $ finds line ends both ways.
TEST_F(SearchTest, Anchors) {
  lines({"xabc abc", "zabc", "abc", "de"});
  find("^abc");
  cursor(0, 1);
  ASSERT_EQ(SearchDown(doc, nullptr, 1), SEARCH_FOUND);
  expectMatch(2, 0, 2, 3);
  cursor(2, 0);
  ASSERT_EQ(SearchDown(doc, nullptr, 0), SEARCH_FOUND);  // at the cursor itself
  EXPECT_EQ(doc->cursorRow, 2);
  cursor(3, 1);
  ASSERT_EQ(SearchUp(doc, 1), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorRow, 2);

  find("$");
  cursor(3, 0);  // the start of a line: the end of the line above, an empty match
  events.clear();
  ASSERT_EQ(SearchUp(doc, 1), SEARCH_FOUND);
  expectMatch(2, 3, 2, 3);
  EXPECT_EQ(eventsStarting("show:"), std::vector<std::string>{"show:empty"});
  ASSERT_EQ(SearchUp(doc, 1), SEARCH_FOUND);  // and on to the line above that
  expectMatch(1, 4, 1, 4);
  cursor(0, 0);
  ASSERT_EQ(SearchUp(doc, 1), SEARCH_NOT_FOUND);
  ASSERT_EQ(SearchDown(doc, nullptr, 0), SEARCH_FOUND);
  expectMatch(0, 8, 0, 8);
}

// The anchor of a match keeps the display column of its end: tabs count
// to the next tab stop.
TEST_F(SearchTest, AnchorColumn) {
  doc->tabWidth = 8;
  lines({"\tab\tcd"});
  find("ab?c");
  cursor(0, 0);
  ASSERT_EQ(SearchDown(doc, nullptr, 0), SEARCH_FOUND);
  expectMatch(0, 1, 0, 5);
  EXPECT_EQ(doc->anchorColumn, 17);
}

// Whole words: a word character on either side rejects a match; a trail
// byte that looks like a letter does not; the language decides the rest.
TEST_F(SearchTest, WholeWords) {
  lines({"concat cat", "cat_ cat", "アcat", "cat? cat"});
  find("cat");
  SearchOptions.word = 1;
  static const struct {
    int32_t row;
    int language;
    int32_t want;
  } cases[] = {
      {0, 0, 7}, {1, 0, 5}, {2, 0, 2}, {3, 0, 0}, {3, 2, 5},
  };
  for (const auto &c : cases) {
    doc->language = (uint8_t)c.language;
    cursor(c.row, 0);
    ASSERT_EQ(SearchDown(doc, nullptr, 0), SEARCH_FOUND) << c.row;
    EXPECT_EQ(doc->cursorRow, c.row);
    EXPECT_EQ(doc->cursorOffsetInRow, c.want) << c.row << " language " << c.language;
  }
  // the byte before the scan's start column is not looked at
  doc->language = 0;
  cursor(0, 3);
  ASSERT_EQ(SearchDown(doc, nullptr, 0), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorOffsetInRow, 3);
  // upward the last whole word before the cursor
  cursor(0, 10);
  ASSERT_EQ(SearchUp(doc, 1), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorOffsetInRow, 7);
  cursor(0, 7);
  ASSERT_EQ(SearchUp(doc, 1), SEARCH_NOT_FOUND);
  SearchOptions.word = 0;
  cursor(0, 7);
  ASSERT_EQ(SearchUp(doc, 1), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorOffsetInRow, 3);

  // a match rejected at a double-byte character goes on after the whole
  // character: from its trail byte 0x81 ("ａ" is 0x82 0x81) the rest would
  // read as other characters and "??b" would match inside "ａ"
  append("ａybb");
  SearchOptions.word = 1;
  find("??b");
  cursor(4, 0);
  ASSERT_EQ(SearchDown(doc, nullptr, 0), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorRow, 4);
  EXPECT_EQ(doc->cursorOffsetInRow, 2);
  cursor(4, 5);
  ASSERT_EQ(SearchUp(doc, 1), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorOffsetInRow, 2);
}

// Case folding and the equivalence mark in the report.
TEST_F(SearchTest, CaseAndEquivalence) {
  lines({"abc ABC", "ア"});
  find("ABC");
  SearchOptions.caseSensitive = 0;
  cursor(0, 0);
  ASSERT_EQ(SearchDown(doc, nullptr, 0), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorOffsetInRow, 0);
  SearchOptions.caseSensitive = 1;
  ASSERT_EQ(SearchDown(doc, nullptr, 0), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorOffsetInRow, 4);

  std::string path = std::string(ProgramDir) + "/eq.txt";
  WriteWholeFile(path, "アァ\r\n");
  ASSERT_EQ(LoadEquivalenceTable(path.c_str()), 1);
  SearchOptions.equivalence = 1;
  find("ァ");
  cursor(0, 0);
  events.clear();
  ASSERT_EQ(SearchAndReport(doc, 1, 0), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorRow, 1);
  EXPECT_EQ(eventsStarting("add:"),
            (std::vector<std::string>{"add: ", "add:発見 ", "add:※", "add: ", "add:[ァ]"}));
  EXPECT_EQ(eventsStarting("add:※").size(), 1u);
}

// Folded lines: the match's row and offset, a match over a row end, and an
// upward scan from a continuation row.
TEST_F(SearchTest, FoldedRows) {
  doc->foldWidth = 20;
  std::string s = std::string(18, 'a') + "needle" + std::string(30, 'b') + "xyz";
  append("first");
  append(s);
  RowInfo r[4];
  ASSERT_TRUE(GetRows(doc, 1, 4, r, nullptr));
  ASSERT_EQ(r[0].length, 20);
  ASSERT_EQ(r[1].line, 1);
  find("needle");
  cursor(0, 0);
  ASSERT_EQ(SearchDown(doc, nullptr, 1), SEARCH_FOUND);
  expectMatch(1, 18, 2, 4);
  find("xyz");
  cursor(0, 0);
  ASSERT_EQ(SearchDown(doc, nullptr, 1), SEARCH_FOUND);
  int32_t at = 18 + 6 + 30;
  EXPECT_EQ(doc->cursorRow, 1 + at / 20);
  EXPECT_EQ(doc->cursorOffsetInRow, at % 20);
  // from the start of the third row: matches before that row only
  find("?");
  cursor(3, 0);
  ASSERT_EQ(SearchUp(doc, 1), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorRow, 2);
  EXPECT_EQ(doc->cursorOffsetInRow, 19);
}

// StopMark: a marked line without the text stops the scan at its start; a
// match at its very start is found; a negative delta exempts the first line.
TEST_F(SearchTest, MarkedLineStop) {
  lines({"a", "b", "c target", "target", "x target"});
  markLine(1);
  markLine(3);
  markLine(4);
  SearchOptions.stopMark = 1;
  find("target");
  cursor(0, 0);
  events.clear();
  ASSERT_EQ(SearchAndReport(doc, 1, 1), SEARCH_MARK_STOP);
  EXPECT_EQ(doc->cursorRow, 1);
  EXPECT_EQ(doc->cursorOffsetInRow, 0);
  EXPECT_EQ(eventsStarting("set:"), std::vector<std::string>{"set:マーク行で停止"});
  cursor(2, 0);
  ASSERT_EQ(SearchDown(doc, nullptr, 1), SEARCH_FOUND);  // unmarked line
  EXPECT_EQ(doc->cursorRow, 2);
  ASSERT_EQ(SearchDown(doc, nullptr, 1), SEARCH_FOUND);  // the very start of a marked line
  expectMatch(3, 0, 3, 6);
  ASSERT_EQ(SearchDown(doc, nullptr, 1), SEARCH_MARK_STOP);  // inside a marked line
  EXPECT_EQ(doc->cursorRow, 4);
  EXPECT_EQ(doc->cursorOffsetInRow, 0);
  ASSERT_EQ(SearchDown(doc, nullptr, -1), SEARCH_FOUND);  // the starting line exempt
  EXPECT_EQ(doc->cursorOffsetInRow, 2);
  ReplaceAllRunning = 1;  // a replace-all stops even at the line start
  cursor(2, 3);
  ASSERT_EQ(SearchDown(doc, nullptr, 1), SEARCH_MARK_STOP);
  EXPECT_EQ(doc->cursorRow, 3);
  ReplaceAllRunning = 0;

  // upward: the first line is subject only when the cursor is inside it
  cursor(2, 1);
  ASSERT_EQ(SearchUp(doc, 1), SEARCH_MARK_STOP);
  EXPECT_EQ(doc->cursorRow, 1);
  EXPECT_EQ(doc->cursorOffsetInRow, 0);
  cursor(2, 0);  // line 1 is now the first line scanned
  ASSERT_EQ(SearchUp(doc, 1), SEARCH_NOT_FOUND);
  EXPECT_EQ(doc->cursorRow, 2);
}

// Escape at a progress report: result 3, the line reached in the message,
// the cursor where it was, pointer and input method restored.
TEST_F(SearchTest, EscapeStopsTheScan) {
  for (int i = 0; i < 1000; i++) append(numbered(i));
  find("needle");
  escapeAfter = 1;  // the second report
  cursor(0, 3);
  ASSERT_EQ(SearchAndReport(doc, 1, 1), SEARCH_ESCAPE);
  EXPECT_EQ(LastSearchLine, 403);
  EXPECT_EQ(doc->cursorRow, 0);
  EXPECT_EQ(doc->cursorOffsetInRow, 3);
  EXPECT_EQ(doc->matchShown, 0);
  EXPECT_EQ(eventsStarting("set:"), std::vector<std::string>{"set:検索中止(  404行)"});
  EXPECT_EQ(eventsStarting("wait:"), std::vector<std::string>{"wait:1"});
  EXPECT_EQ(eventsStarting("ime:"), (std::vector<std::string>{"ime:close", "ime:open"}));
  EXPECT_EQ(eventsStarting("pointer").size(), 1u);
  EXPECT_EQ(eventsStarting("macro:stop").size(), 1u);

  // a full swap disk reads as Escape for every long loop
  DiskFullFlag = true;
  EXPECT_TRUE(IsEscapePressed());
  DiskFullFlag = false;
  escapeAfter = -1;
  EXPECT_FALSE(IsEscapePressed());
}

// A document read only in part: the walk reads on as it goes.
int lazyLines = 0;
int lazyRead(Document *d, int32_t) {
  if (d->fullyRead) return 0;
  for (int i = 0; i < 100; i++, lazyLines++) {
    std::string s = lazyLines == 900 ? "the needle" : numbered(lazyLines);
    if (!StoreTestAppend(d, s)) return 0;
  }
  if (lazyLines >= 1000) d->fullyRead = 1;
  return 1;
}

TEST_F(SearchTest, PartlyReadDocument) {
  lazyLines = 0;
  doc->fullyRead = 0;
  StoreHook.ensureLinesLoaded = lazyRead;
  lazyRead(doc, 1);
  ASSERT_EQ(doc->totalRows, 100u);
  find("needle");
  cursor(0, 0);
  ASSERT_EQ(SearchDown(doc, nullptr, 1), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorRow, 900);
  EXPECT_EQ(doc->cursorOffsetInRow, 4);
  find("absent");
  ASSERT_EQ(SearchDown(doc, nullptr, 1), SEARCH_NOT_FOUND);
  EXPECT_EQ(doc->fullyRead, 1);
  EXPECT_EQ(doc->totalRows, 1000u);
}

// A progress report that reads every block of the document, more than the
// pool holds: the block the scan stands in moves to another buffer.
Document *churnDoc;
void churningReport(const char *text) {
  record(std::string("now:") + text);
  for (int i = churnDoc->blocksUsed - 1; i >= 0; i--) BlockLock(churnDoc, &churnDoc->blocks[i]);
}

// The fast path (the literal filter and the block walks) against every line
// converted and matched: a random Shift-JIS document over evicted blocks
// (trail bytes equal to ASCII letters, '\' and '@', stored escapes of lone
// bytes, folded long lines, marked lines), random patterns (from the pieces
// and cut out of the text), start positions and options, both ways, with
// progress reports that move the blocks under the scan.  Results, cursor,
// match length and every report must be the same.
TEST_F(SearchTest, FastPathAgreesWithPlainPath) {
  static const char *const pieces[] = {
      "a", "A", "b", "ab", "B", " ", "_", "x", "\t", "\xe9",
      "\x82\xa0",          // あ
      "\x82\xcc",          // の
      "\x82\xcc\x82\xcc",  // のの
      "\x83\x41",          // ア, trail 'A'
      "\x83\x61",          // ャ... trail 'a'
      "\x83\x40",          // ァ, trail '@'
      "\x95\x5c",          // 表, trail '\'
      "\x81\x40",          // full-width blank, trail '@'
      "\x88\x9f", "\xe0\x40",
      "\xff\x80",          // the stored escape of a lone 0x80
      "\xff\x82",          // of a lone lead byte
  };
  static const char *const patternOnly[] = {"?", "*", "\\x80", "\\x82", "\\\\", "\\$", "\\t", "@"};
  const int npieces = (int)(sizeof pieces / sizeof *pieces);
  std::mt19937 rng(2718);
  auto piece = [&] { return std::string(pieces[rng() % (unsigned)npieces]); };
  std::vector<std::string> text;
  for (int i = 0; i < 3000; i++) {
    int n = rng() % 4 == 0 ? 60 + (int)(rng() % 80) : (int)(rng() % 24);
    std::string s;
    for (int k = 0; k < n; k++) s += piece();
    if (i % 7 == 3) s += "needle";
    text.push_back(s);
    append(s);
  }
  ASSERT_GT(doc->blocksUsed, 10);  // more blocks than the pool holds
  churnDoc = doc;
  for (int32_t line : {40, 41, 1500, 2999}) markLine(line);
  for (int32_t line = 300; line < 3000; line += 409) markLine(line);
  std::string eq = std::string(ProgramDir) + "/eq.txt";
  WriteWholeFile(eq, "\x83\x41\x83\x40\r\n\x82\xa0\x82\xcc\r\n");
  ASSERT_EQ(LoadEquivalenceTable(eq.c_str()), 1);

  int found = 0, walked = 0, stopped = 0;
  for (int round = 0; round < 400; round++) {
    // every other round the progress report reads rows all over the
    // document, so the block a scan stands in is evicted under it
    SearchHook.statusNow = round % 2 ? churningReport : recordingHooks().statusNow;
    std::string pattern;
    if (rng() % 2) {
      int n = 1 + (int)(rng() % 4);
      for (int k = 0; k < n; k++)
        pattern += rng() % 5 == 0 ? patternOnly[rng() % (sizeof patternOnly / sizeof *patternOnly)]
                                  : piece();
    } else {
      // a piece of a line, cut at character starts; metacharacters escaped
      const std::string &t = text[rng() % text.size()];
      size_t a = rng() % (t.size() + 1), len = 1 + rng() % 6;
      while (a > 0 && a < t.size() && CharKindAt((const uint8_t *)t.data(), (int)a) == 2) a--;
      size_t b = std::min(t.size(), a + len);
      while (b < t.size() && CharKindAt((const uint8_t *)t.data(), (int)b) == 2) b++;
      for (size_t k = a; k < b; k++) {
        unsigned char ch = (unsigned char)t[k];
        if (ch == 0xFF && k + 1 < b) {  // a stored escape: its pattern form
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", (unsigned char)t[++k]);
          pattern += hex;
        } else if (IsSjisLead(ch) && k + 1 < b) {
          pattern += t.substr(k, 2);
          k++;
        } else {
          if (std::strchr("$^\\?*", ch)) pattern += '\\';
          pattern += (char)ch;
        }
      }
    }
    if (pattern.empty()) continue;
    if (rng() % 6 == 0) pattern = "^" + pattern;
    if (rng() % 6 == 0) pattern += "$";
    if (pattern.size() >= SEARCH_TEXT_SIZE) continue;
    find(pattern.c_str());
    SearchOptions.caseSensitive = (int)(rng() % 2);
    SearchOptions.word = rng() % 4 == 0;
    SearchOptions.equivalence = rng() % 4 == 0;
    SearchOptions.stopMark = rng() % 4 == 0;
    int32_t row = (int32_t)(rng() % doc->totalRows);
    RowInfo r;
    ASSERT_TRUE(GetRows(doc, row, 1, &r, nullptr));
    int32_t offset = r.length ? (int32_t)(rng() % (unsigned)(r.length + 1)) : 0;
    int delta = (int)(rng() % 3) - 1;
    bool down = rng() % 3 != 0;
    struct Outcome {
      int rc;
      int32_t row, offset, n, line;
      std::vector<std::string> events;
    } out[2];
    for (int fast = 0; fast < 2; fast++) {
      SearchFastPath = fast;
      cursor(row, offset);
      events.clear();
      LastSearchLine = -7;
      int32_t n = -1;
      int rc = down ? SearchDown(doc, &n, delta) : SearchUp(doc, delta);
      out[fast] = {rc, doc->cursorRow, doc->cursorOffsetInRow, n, LastSearchLine, events};
    }
    SearchFastPath = 1;
    std::string what = "[" + pattern + "] " + (down ? "down" : "up") + " from " +
                       std::to_string(row) + "/" + std::to_string(offset) + " delta " +
                       std::to_string(delta) + " case " + std::to_string(SearchOptions.caseSensitive) +
                       " word " + std::to_string(SearchOptions.word) + " eq " +
                       std::to_string(SearchOptions.equivalence) + " mark " +
                       std::to_string(SearchOptions.stopMark);
    ASSERT_EQ(out[1].rc, out[0].rc) << what;
    ASSERT_EQ(out[1].row, out[0].row) << what;
    ASSERT_EQ(out[1].offset, out[0].offset) << what;
    ASSERT_EQ(out[1].n, out[0].n) << what;
    ASSERT_EQ(out[1].line, out[0].line) << what;
    ASSERT_EQ(out[1].events, out[0].events) << what;
    found += out[0].rc == SEARCH_FOUND;
    stopped += out[0].rc == SEARCH_MARK_STOP;
    walked += down && out[0].events.size() > 2;  // reported progress on the way
  }
  EXPECT_GT(found, 150);
  EXPECT_GT(walked, 20);
  EXPECT_GT(stopped, 20);
  SearchOptions = SearchOptionSet();
}

// Errors: a pattern that does not compile, no pattern, a failed swap file.
TEST_F(SearchTest, Errors) {
  lines({"abc", "def"});
  cursor(0, 0);
  static const char *const bad[] = {"\\q", "", "*a*b*c*d*e*f"};
  for (const char *p : bad) {
    find(p);
    events.clear();
    EXPECT_EQ(SearchAndReport(doc, 1, 1), SEARCH_ERROR) << p;
    EXPECT_EQ(eventsStarting("set:"), std::vector<std::string>{"set:エラー発生"}) << p;
  }
  find("\\q");
  SearchOptions.incremental = 1;  // no message while typing
  events.clear();
  EXPECT_EQ(SearchAndReport(doc, 0, 1), SEARCH_ERROR);
  EXPECT_TRUE(eventsStarting("set:").empty());
  SearchOptions.incremental = 0;
  find("def");
  SwapErrorFlag = true;
  EXPECT_EQ(SearchDown(doc, nullptr, 1), SEARCH_ERROR);
  EXPECT_EQ(doc->cursorRow, 0);
  cursor(1, 1);
  EXPECT_EQ(SearchUp(doc, 1), SEARCH_ERROR);
  SwapErrorFlag = false;
  EXPECT_EQ(doc->cursorRow, 1);
  cursor(0, 0);
  // a selection being made is not ended, and hides the match
  doc->selectionState = 2;
  ASSERT_EQ(SearchDown(doc, nullptr, 1), SEARCH_FOUND);
  EXPECT_EQ(doc->cursorRow, 1);
  EXPECT_EQ(doc->matchShown, 0);
  EXPECT_EQ(doc->selectionState, 2);
  doc->selectionState = 1;  // a finished one is ended
  cursor(0, 0);
  ASSERT_EQ(SearchDown(doc, nullptr, 1), SEARCH_FOUND);
  EXPECT_EQ(doc->selectionState, 0);
  EXPECT_EQ(doc->matchShown, 1);
}

// Incremental: found clears the pending message first; not found beeps.
TEST_F(SearchTest, IncrementalReport) {
  lines({"abc"});
  SearchOptions.incremental = 1;
  find("b");
  cursor(0, 0);
  events.clear();
  ASSERT_EQ(SearchAndReport(doc, 1, 0), SEARCH_FOUND);
  std::vector<std::string> st;
  for (const std::string &e : events)
    if (e == "clear" || e.compare(0, 4, "add:") == 0) st.push_back(e);
  EXPECT_EQ(st, (std::vector<std::string>{"clear", "add:発見 ", "add: ", "add:[b]"}));
}

TEST_F(SearchTest, StatusTexts) {
  char out[200];
  EXPECT_FALSE(HasFindText());
  FindStatusText(out);
  EXPECT_STREQ(out, "");
  find("abc");
  EXPECT_TRUE(HasFindText());
  FindStatusText(out);
  EXPECT_STREQ(out, "[abc]");
  EXPECT_EQ(ReplaceStatusText(out), 0);
  EXPECT_STREQ(out, "");
  std::strcpy(LastRFind, "a");
  std::strcpy(LastRReplace, "b");
  EXPECT_EQ(ReplaceStatusText(nullptr), 1);
  EXPECT_EQ(ReplaceStatusText(out), 1);
  EXPECT_STREQ(out, "[a]→[b]");
  std::memset(LastRFind, 'x', 68);
  std::memset(LastRReplace, 'y', 68);
  EXPECT_EQ(ReplaceStatusText(out), 1);
  EXPECT_EQ(std::strlen(out), 128u);
  LastRFind[0] = LastRReplace[0] = 0;
}

// ---- section SEARCH -------------------------------------------------------------

std::map<std::string, std::string> store;
int writes = 0;
int forced = 0;

void readSetting(ProfileHandle *, const char *section, const char *key, char *out, int size) {
  auto it = store.find(std::string(section) + "/" + key);
  std::snprintf(out, (size_t)size, "%s", it == store.end() ? "" : it->second.c_str());
}
void writeSetting(ProfileHandle *, const char *section, const char *key, const char *value) {
  store[std::string(section) + "/" + key] = value;
  writes++;
}

// A file read whole while it is locked against other writers: most blocks
// are then in the file alone.  The scans look for the literal in the file's
// bytes of such a block and read (decode) only the blocks where it stands;
// whatever the pattern, they find what the line-by-line scan finds.
int blockReads = 0;
int (*realReadFileLines)(Document *, FileHandle, uint32_t, int, PoolBuffer *, uint32_t *);

TEST_F(SearchTest, BlocksInTheFileAloneAreJudgedByTheFileBytes) {
  StoreTestLoaderUp();
  int32_t share = ShareMode;
  ShareMode = WOPEN_DENYWRITE;
  std::string bytes;
  for (int i = 0; i < 6000; i++) {
    std::string s = numbered(i);
    if (i % 1000 == 300) s += " Cog";  // the repeated searches below
    if (i % 1000 == 500) s += " Pin";
    if (i % 1000 == 700) s += " Peg";
    if (i % 5 == 0) s += " \x88\x9f\x89\x40";         // a kanji pair
    if (i % 7 == 0 && i > 5000) s += " \x80 lone";       // stored escaped
    if (i == 900 || i == 4321) s += " Needle";
    if (i == 3000) s = std::string(READ_RAW_LIMIT, 'x') + "Needle";  // read as two pieces
    bytes += s + (i % 3 ? "\r\n" : "\n");
  }
  std::string file = std::string(ProgramDir) + "/locked.txt";
  WriteWholeFile(file, bytes);
  doc->code = DOC_CODE_SJIS;
  ASSERT_TRUE(LoadDocFile(file.c_str(), doc));
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;
  ASSERT_EQ(EnsureLinesLoaded(doc, LOAD_ALL), 1);
  int inFile = 0;
  for (int i = 0; i < doc->blocksUsed; i++) inFile += BlockInFileOnly(doc, i);
  ASSERT_GT(inFile, doc->blocksUsed / 2);
  realReadFileLines = StoreHook.readFileLines;
  StoreHook.readFileLines = [](Document *d, FileHandle f, uint32_t o, int n, PoolBuffer *b,
                               uint32_t *c) {
    blockReads++;
    return realReadFileLines(d, f, o, n, b, c);
  };
  struct Case {
    const char *pattern;
    int caseSensitive;
    bool down;
    bool fewReads;  // judged by the file's bytes: few blocks read
  } cases[] = {
      {"Needle", 1, true, true},
      {"needle", 0, true, true},
      {"Needle", 1, false, true},
      {"\x88\x9f\x89\x40 \\x80", 1, true, true},  // the kanji before an escaped byte
      {"\\x80", 1, true, false},         // only the escape: no literal, every block read
      {"Needle\xff", 1, true, false},     // a literal with 0xFF: not in the file's bytes
      {"^line 0500*Needle", 1, true, true},
      {"^Needle", 1, true, true},  // the start of the over-long line's second piece
      {"nowhere at all", 1, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pattern);
    find(c.pattern);
    SearchOptions.caseSensitive = c.caseSensitive;
    int32_t start = c.down ? 0 : (int32_t)doc->totalRows - 1;
    struct Outcome {
      int rc;
      int32_t row, offset, line;
      int reads;
    } out[2];
    for (int fast = 0; fast < 2; fast++) {
      SearchFastPath = fast;
      cursor(start, 0);
      blockReads = 0;
      int rc = c.down ? SearchDown(doc, nullptr, 0) : SearchUp(doc, 0);
      out[fast] = {rc, doc->cursorRow, doc->cursorOffsetInRow, LastSearchLine, blockReads};
    }
    SearchFastPath = 1;
    EXPECT_EQ(out[1].rc, out[0].rc);
    EXPECT_EQ(out[1].row, out[0].row);
    EXPECT_EQ(out[1].offset, out[0].offset);
    if (out[0].rc == SEARCH_FOUND) {
      EXPECT_EQ(out[1].line, out[0].line);
    }
    if (c.fewReads) {
      EXPECT_LT(out[1].reads, 5) << "blocks decoded";
    } else {
      EXPECT_GT(out[1].reads, inFile / 2) << "blocks decoded";
    }
  }
  // A search repeated through the document finds each planted line and
  // decodes the block of a find (when only the file holds it) once: straight
  // into the pool where the text is the whole pattern, else a copy for the
  // exact scan and then the block itself where the cursor goes.  (The lines
  // lie 1000 apart, in blocks no earlier find took in.)
  struct Repeat {
    const char *pattern;
    bool down;
    int readsPerFind;
  } repeats[] = {{"Pin", true, 1}, {"Cog", false, 1}, {"Pe?", true, 2}};
  for (const Repeat &r : repeats) {
    SCOPED_TRACE(r.pattern);
    find(r.pattern);
    SearchOptions.caseSensitive = 1;
    cursor(r.down ? 0 : (int32_t)doc->totalRows - 1, 0);
    std::vector<int32_t> found, want;
    int reads = 0;
    for (;;) {
      blockReads = 0;
      if ((r.down ? SearchDown(doc, nullptr, 1) : SearchUp(doc, 1)) != SEARCH_FOUND) break;
      found.push_back(LastSearchLine);
      EXPECT_LE(blockReads, r.readsPerFind) << "find in line " << LastSearchLine;
      reads += blockReads;
      doc->matchShown = 0;
    }
    EXPECT_GT(reads, 0);  // some finds stood in blocks only the file held
    int at = r.pattern[0] == 'C' ? 300 : r.pattern[1] == 'i' ? 500 : 700;
    for (int k = 0; k < 6; k++) {
      int i = r.down ? k : 5 - k;
      want.push_back(1000 * i + at + (i >= 3));  // line 3000 stands as two pieces
    }
    EXPECT_EQ(found, want);
  }

  StoreHook.readFileLines = realReadFileLines;
  ShareMode = share;
  if (doc->fileHandle != BV_NO_FILE) WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  FreeReadBuffers();
}

class SearchSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("search_settings").c_str());
    store.clear();
    writes = forced = 0;
    SearchHook = SearchHooks();
    SearchHook.readSetting = readSetting;
    SearchHook.writeSetting = writeSetting;
    SearchHook.forceSectionWrite = [] { return forced; };
    SearchSettingsChanged = 0;
  }
  void TearDown() override {
    SearchHook = SearchHooks();
    SearchSettingsChanged = 0;
    SearchOptions = SearchOptionSet();
    SearchOptions.caseSensitive = 1;
    LastFind[0] = LastRFind[0] = LastRReplace[0] = 0;
  }
};

// The trailing comma, the 64-byte cut on a character boundary, the defaults.
TEST_F(SearchSettingsTest, ReadRules) {
  std::string kana;
  for (int i = 0; i < 35; i++) kana += "あ";  // 70 bytes
  store = {{"SEARCH/Find1", "abc ,"},       {"SEARCH/Find2", "abc"},
           {"SEARCH/Find3", kana + ","},    {"SEARCH/Find4", ","},
           {"SEARCH/Replace20", "last,"},   {"SEARCH/Word", "true"},
           {"SEARCH/StopMark", "yes"},      {"SEARCH/LastFind", "find me,"},
           {"SEARCH/LastRFind", "a,"},      {"SEARCH/LastRReplace", "b,,"}};
  ASSERT_EQ(SearchLoadSettings(nullptr), 1);
  EXPECT_STREQ(FindHistory[0], "abc ");
  EXPECT_STREQ(FindHistory[1], "abc");
  EXPECT_EQ(std::string(FindHistory[2]), kana.substr(0, 64));  // an entry a command stored, whole
  EXPECT_STREQ(FindHistory[3], "");
  EXPECT_STREQ(FindHistory[19], "");
  EXPECT_STREQ(ReplaceHistory[19], "last");
  EXPECT_EQ(SearchOptions.caseSensitive, 1);  // absent: TRUE
  EXPECT_EQ(SearchOptions.word, 1);
  EXPECT_EQ(SearchOptions.fromTop, 0);
  EXPECT_EQ(SearchOptions.stopMark, 0);
  EXPECT_STREQ(LastFind, "find me");
  EXPECT_STREQ(LastRFind, "a");
  EXPECT_STREQ(LastRReplace, "b,");
  EXPECT_NE(LineCodes, nullptr);
  EXPECT_EQ(EquivalenceTable, nullptr);  // no BVFIND1.TXT
  SearchSaveSettings(nullptr);
  EXPECT_EQ(writes, 0);  // nothing changed
  EXPECT_EQ(LineCodes, nullptr);
  EXPECT_EQ(FindHistory[0], nullptr);
}

// Written with a trailing comma when changed (or forced), and read back alike.
TEST_F(SearchSettingsTest, WriteAndReadBack) {
  ASSERT_EQ(SearchLoadSettings(nullptr), 1);
  EXPECT_EQ(SearchOptions.caseSensitive, 1);
  std::strcpy(FindHistory[0], "abc ");
  std::strcpy(ReplaceHistory[1], "x,y");
  std::strcpy(LastFind, "表");
  SearchOptions.caseSensitive = 0;
  SearchOptions.goBack = 1;
  SearchOptions.incremental = 1;  // not saved
  SearchSettingsChanged = 1;
  SearchSaveSettings(nullptr);
  EXPECT_EQ(writes, 48);
  EXPECT_EQ(store["SEARCH/Find1"], "abc ,");
  EXPECT_EQ(store["SEARCH/Find20"], ",");
  EXPECT_EQ(store["SEARCH/Replace2"], "x,y,");
  EXPECT_EQ(store["SEARCH/Case"], "FALSE");
  EXPECT_EQ(store["SEARCH/GoBack"], "TRUE");
  EXPECT_EQ(store["SEARCH/LastFind"], "表,");
  EXPECT_EQ(store["SEARCH/LastRReplace"], ",");

  SearchOptions = SearchOptionSet();
  LastFind[0] = 0;
  ASSERT_EQ(SearchLoadSettings(nullptr), 1);
  EXPECT_STREQ(FindHistory[0], "abc ");
  EXPECT_STREQ(ReplaceHistory[1], "x,y");
  EXPECT_STREQ(LastFind, "表");
  EXPECT_EQ(SearchOptions.caseSensitive, 0);
  EXPECT_EQ(SearchOptions.goBack, 1);
  SearchSettingsChanged = 0;
  writes = 0;
  forced = 1;  // start-up asked for every section
  SearchSaveSettings(nullptr);
  EXPECT_EQ(writes, 48);
}

// BVFIND1.TXT in the program directory is loaded at start-up.
TEST_F(SearchSettingsTest, EquivalenceFileAtStartUp) {
  WriteWholeFile(std::string(ProgramDir) + "/BVFIND1.TXT", "アァ\r\n");
  ASSERT_EQ(SearchLoadSettings(nullptr), 1);
  ASSERT_NE(EquivalenceTable, nullptr);
  EXPECT_EQ(EquivalenceTable[EquivalenceIndex(0x8340)], 0x8341);
  SearchSaveSettings(nullptr);
  EXPECT_EQ(EquivalenceTable, nullptr);
}

}  // namespace
