// Tests of the find and replace commands over documents in a small pool:
// the find command forward and backward, the repeats, the word searches,
// the end of the text, the marked-line stop, a partly read document,
// replace-all as one undo step (with its guards against a match found again
// at the same place and against over-long lines), the Case and equivalence
// options, the find texts taken from selections and from the document, the
// incremental steps, restore-next-time, the key-macro steps, the word under
// the cursor, the bracket pair and the texts kept in the histories.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/kmacro.h"
#include "editor/search/find/find.h"
#include "editor/search/regexp.h"
#include "editor/search/search.h"
#include "editor/search/searchhost.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "editor/store/selection.h"
#include "editor/store/strutil.h"
#include "editor/store/undo.h"
#include "lib/wstr.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

std::string lastStatus;

class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("find").c_str());
    StoreTestUp(160);
    doc = &DocumentTable[0];
    ASSERT_TRUE(StoreTestOpen(doc));
    ASSERT_NE(doc->undo, nullptr);
    doc->foldWidth = 200;
    CurrentDocument = doc;
    SearchHook = SearchHooks();
    SearchHook.statusSet = [](const char *t) { lastStatus = t; };
    FindDialog = FindDialogs();
    lastStatus.clear();
    ModeBits = 0;
    ASSERT_EQ(SearchLoadSettings(nullptr), 1);
    SearchOptions = SearchOptionSet();
    SearchOptions.caseSensitive = 1;
    FindBindCommands();
    FindPrefill[0] = 0;
    ClearAskScript();
    ScriptAnswers({1, 1, 1, 1, 1, 1});
  }
  void TearDown() override {
    SearchSaveSettings(nullptr);
    SearchHook = SearchHooks();
    FindDialog = FindDialogs();
    LastFind[0] = LastRFind[0] = LastRReplace[0] = 0;
    CurrentDocument = nullptr;
    ClearAskScript();
    StoreTestDown();
  }
  void lines(const std::vector<std::string> &v) {
    for (const std::string &s : v)
      ASSERT_TRUE(StoreTestAppend(doc, s, LINE_END_CRLF,
                                  RowsOfLine(doc, (const uint8_t *)s.data(), (int)s.size())));
  }
  std::vector<std::string> text() {
    std::vector<std::string> out;
    for (const StoreTestLine &l : StoreTestLines(doc)) out.push_back(l.text);
    return out;
  }
  void cursor(int32_t row, int32_t offset) {
    doc->cursorRow = row;
    doc->cursorOffsetInRow = offset;
    doc->matchShown = 0;
  }
  void run(int row) {
    CommandHandler h = CommandHandlerOf(row);
    ASSERT_NE(h, nullptr) << CommandName(row);
    h(doc);
  }
  // Selects bytes [from, to) of line `line` (one row each) as a fixed stream selection.
  void select(int32_t line, int32_t from, int32_t to) {
    doc->selectionState = SEL_STREAM;
    doc->anchorRow = line;
    doc->anchorOffset = from;
    doc->cursorRow = line;
    doc->cursorOffsetInRow = to;
  }
  void at(int32_t row, int32_t offset) {
    EXPECT_EQ(doc->cursorRow, row);
    EXPECT_EQ(doc->cursorOffsetInRow, offset);
  }
  Document *doc = nullptr;
};

// The find command (its dialog answering OK with the find text) searches
// from after the cursor, the repeats go either way, and SearchRepeat
// follows the last direction; past the last match the cursor stays.
TEST_F(FindTest, FindAndRepeatBothWays) {
  lines({"one cat", "two cat cat", "three"});
  std::strcpy(LastFind, "cat");
  cursor(0, 4);  // on the first "cat": the second one is found
  run(CMD_SearchString);
  EXPECT_EQ(SearchFound, 1);
  at(1, 4);
  EXPECT_EQ(doc->matchShown, 1);
  EXPECT_EQ(doc->anchorOffset, 7);
  EXPECT_STREQ(LastFind, "cat");
  EXPECT_STREQ(FindHistory[0], "cat");
  run(CMD_SearchRepeatDown);
  at(1, 8);
  run(CMD_SearchRepeatDown);  // no more below
  EXPECT_EQ(SearchFound, 0);
  at(1, 8);
  EXPECT_NE(lastStatus.find("文字列が見つかりません↓[cat]"), std::string::npos) << lastStatus;
  run(CMD_SearchRepeatUp);
  at(1, 4);
  run(CMD_SearchRepeat);  // the last search went up
  at(0, 4);
  EXPECT_EQ(LastSearchKind, SEARCH_KIND_UP);
  // from the top: the first match of the document
  cursor(0, 0);
  std::strcpy(LastFind, "t");
  run(CMD_SearchString);
  at(0, 6);
}

// The word under the cursor: down starts after the cursor; up starts before
// the word, so the word itself is not found again.
TEST_F(FindTest, WordSearches) {
  lines({"value = value;", "x value"});
  cursor(0, 10);  // inside the second "value"
  run(CMD_SearchWordUp);
  at(0, 0);
  EXPECT_STREQ(LastFind, "value");
  EXPECT_EQ(SearchOptions.word, 0);  // the option is not changed
  cursor(0, 2);
  run(CMD_SearchWordDown);
  at(0, 8);
  run(CMD_SearchWordDown);
  at(1, 2);
  cursor(0, 6);  // on '=': no word
  run(CMD_SearchWordDown);
  EXPECT_EQ(lastStatus, "カーソルが単語上にありません");
}

// A marked line stops the find when StopMark is on; the key-macro step sets
// Case and Word and replays only the text up to a blank.
TEST_F(FindTest, StopsAtMarksAndReplaysSteps) {
  lines({"start", "plain", "marked", "abc def"});
  LineIterator it;
  LineSetFlags(doc, LineIterBegin(doc, 2, &it), LINE_MARKED);
  SearchOptions.stopMark = 1;
  std::strcpy(LastFind, "def");
  cursor(0, 0);
  run(CMD_SearchString);
  EXPECT_EQ(SearchFound, 0);
  at(2, 0);
  EXPECT_EQ(lastStatus, "マーク行で停止");
  SearchOptions.stopMark = 0;
  FindStepHandler(doc, "SearchString B,-,W,abc def");
  EXPECT_STREQ(LastFind, "abc");
  EXPECT_EQ(SearchOptions.word, 1);
  EXPECT_EQ(SearchOptions.caseSensitive, 0);
  at(3, 0);
  FindStepHandler(doc, "SearchString T,C,-,start");
  at(0, 0);
  EXPECT_EQ(SearchOptions.caseSensitive, 1);
  FindStepHandler(doc, ("SearchString B,C,-," + std::string(65, 'x')).c_str());  // too long: ignored
  EXPECT_STREQ(LastFind, "start");
  // the replace step: find text, the byte 0x01, the replacement
  ReplaceStepHandler(doc, "ReplaceString -,-,PLAIN\x01p*");
  EXPECT_EQ(text()[1], "p*");
  EXPECT_STREQ(LastRFind, "PLAIN");
  EXPECT_STREQ(LastRReplace, "p*");
  EXPECT_EQ(SearchOptions.caseSensitive, 0);
}

// A document read only in part: the find reads on as it goes.
int lazyLines;
int lazyRead(Document *d, int32_t) {
  if (d->fullyRead) return 0;
  for (int i = 0; i < 100; i++, lazyLines++)
    if (!StoreTestAppend(d, lazyLines == 750 ? "the needle" : "hay " + std::to_string(lazyLines)))
      return 0;
  if (lazyLines >= 1000) d->fullyRead = 1;
  return 1;
}

TEST_F(FindTest, PartlyReadDocument) {
  lazyLines = 0;
  doc->fullyRead = 0;
  StoreHook.ensureLinesLoaded = lazyRead;
  lazyRead(doc, 1);
  std::strcpy(LastFind, "needle");
  cursor(0, 0);
  run(CMD_SearchString);
  at(750, 4);
  StoreHook = StoreHooks();
}

// Replace-all: "$" by ";" puts one ";" at every line end (never again at the
// same end), and one undo step takes every replacement back.
TEST_F(FindTest, ReplaceAllIsOneUndoStep) {
  std::vector<std::string> before;
  for (int i = 0; i < 300; i++) before.push_back("line " + std::to_string(i));
  lines(before);
  std::strcpy(LastFind, "$");
  std::strcpy(LastRReplace, ";");
  cursor(0, 0);
  uint16_t counter = doc->editCounter;
  run(CMD_ReplaceString);
  // the question's replacement and the rest as one more edit: the counter
  // moves, so nothing keyed on it can take the text for unchanged
  EXPECT_EQ(doc->editCounter, (uint16_t)(counter + 2));
  std::vector<std::string> after = text();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); i++) EXPECT_EQ(after[i], before[i] + ";") << i;
  EXPECT_EQ(ReplaceCountShown, 300);
  EXPECT_EQ(lastStatus, "300 個置換しました ");
  EXPECT_EQ(LastSearchKind, SEARCH_KIND_REPLACE);
  EXPECT_STREQ(LastRFind, "$");
  EXPECT_EQ(doc->undoGrouping, 0);
  UndoStep(doc, 1);
  EXPECT_EQ(text(), before);
  UndoStep(doc, 2);  // and redone as one step
  EXPECT_EQ(text()[299], "line 299;");
}

// A pass of replace-all goes on without a pause for 30 replacements; with
// input waiting it then yields, and the next pass goes on where it stopped.
// The count is shown for the first nine replacements and every tenth.
std::vector<int32_t> shown;
TEST_F(FindTest, ReplaceAllPassesYieldToInput) {
  std::vector<std::string> before(75, "x");
  lines(before);
  std::strcpy(LastFind, "x");
  std::strcpy(LastRReplace, "y");
  FindDialog.replaceAll = [](Document *d) {
    ReplaceAllState st = {};
    st.inputWaiting = [] { return 1; };
    st.showCount = [](int32_t n) { shown.push_back(n); };
    int passes = 1;
    while (ReplaceAllPass(d, &st)) {
      EXPECT_EQ(ReplaceCount, 1 + 31 * passes);  // the question's one, then a stretch a pass
      passes++;
    }
    EXPECT_EQ(passes, 3);
    ReplaceAllDone(d, &st);
  };
  shown.clear();
  cursor(0, 0);
  run(CMD_ReplaceString);
  EXPECT_EQ(text(), std::vector<std::string>(75, "y"));
  EXPECT_EQ(shown, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70}));
  UndoStep(doc, 1);
  EXPECT_EQ(text(), before);
}

// Patterns whose match can be empty right behind a replacement, a
// replacement that is its own text, and one that deletes: each run ends, and
// replaces each place once.
TEST_F(FindTest, ReplaceRunsEndAndReplaceOnce) {
  struct Case {
    const char *find, *replacement;
    std::vector<std::string> in, out;
  } cases[] = {
      {"$", ";", {"a", "", "b"}, {"a;", ";", "b;"}},
      {"^", "> ", {"a", "b"}, {"> a", "> b"}},
      {"*", "x", {"abc", "", "d"}, {"x", "", "x"}},  // "*" needs a character
      {"a", "a", {"aaa", "ba"}, {"aaa", "ba"}},
      {"a", "aa", {"aba"}, {"aabaa"}},
      {"b*", "", {"abcb", "xb"}, {"a", "x"}},
      {"^", "", {"a"}, {"a"}},  // nothing to replace: the question ends as cancelled
  };
  for (const Case &c : cases) {
    StoreTestDown();
    StoreTestUp(160);
    ASSERT_TRUE(StoreTestOpen(doc));
    doc->foldWidth = 200;
    lines(c.in);
    ASSERT_TRUE(StoreTestAppend(doc, "", LINE_END_NONE));  // where the text ends
    std::strcpy(LastRFind, c.find);
    std::strcpy(LastRReplace, c.replacement);
    cursor(0, 0);
    run(CMD_ReplaceRepeat);
    std::vector<std::string> want = c.out;
    want.push_back("");  // the end of the text gets nothing
    EXPECT_EQ(text(), want) << c.find << " -> " << c.replacement;
  }
}

// Replace-all over folded lines in a document larger than the pool: each
// scan of a pass starts where the last replacement left the cursor and each
// replacement takes the match's line from the scan, so lines of several
// rows whose rows change, several matches a line and empty matches must
// give what replacing in the plain text gives, and the cursor must end
// behind the last replacement.
TEST_F(FindTest, ReplaceAllOverFoldedLines) {
  struct Case {
    const char *find, *replacement;
  } cases[] = {{"ab", "xyzw"}, {"ab", ""}, {"あab", "Q"}, {"$", "!"}};
  std::vector<std::string> before;
  for (int i = 0; i < 4000; i++) {
    std::string s = "line " + std::to_string(i) + " of the text to fold";
    for (int k = 0; k < i % 5; k++) s += (k % 2 ? " abab" : " あab de");
    before.push_back(s);
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.find);
    StoreTestDown();
    StoreTestUp(160);
    ASSERT_TRUE(StoreTestOpen(doc));
    doc->foldWidth = 20;  // up to four rows a line
    lines(before);
    ASSERT_GT(doc->blocksUsed, 10);  // more than the pool's ten slots
    // the plain replacement, and the line and index behind the last one
    std::string from = c.find[0] == '$' ? "" : std::string(c.find[0] == 'a' ? "ab" : "あab");
    std::vector<std::string> want;
    int32_t count = 0, lastLine = -1, lastIndex = 0;
    for (size_t i = 0; i < before.size(); i++) {
      std::string t = before[i];
      if (from.empty()) {
        t += c.replacement;
        count++, lastLine = (int32_t)i, lastIndex = (int32_t)t.size();
      } else {
        for (size_t at = 0; (at = t.find(from, at)) != std::string::npos;) {
          t.replace(at, from.size(), c.replacement);
          at += std::strlen(c.replacement);
          count++, lastLine = (int32_t)i, lastIndex = (int32_t)at;
        }
      }
      want.push_back(t);
    }
    std::strcpy(LastRFind, c.find);
    std::strcpy(LastRReplace, c.replacement);
    cursor(0, 0);
    run(CMD_ReplaceRepeat);
    EXPECT_EQ(ReplaceCount, count);
    std::vector<std::string> got = text();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) ASSERT_EQ(got[i], want[i]) << "line " << i;
    uint32_t rows = 0;
    for (const std::string &t : got) rows += (uint32_t)RowsOfLine(doc, (const uint8_t *)t.data(), (int)t.size());
    EXPECT_EQ(doc->totalRows, rows);
    int32_t row = doc->cursorRow, offset = doc->cursorOffsetInRow;
    CursorToLineIndex(doc, lastLine, lastIndex);
    EXPECT_EQ(row, doc->cursorRow);
    EXPECT_EQ(offset, doc->cursorOffsetInRow);
  }
}

// Between the question and the replace-all passes the text may have moved
// under a cursor that kept its row and offset (here: the first line folds
// into fewer rows and the last into more): the first pass looks the
// cursor's line up again and does not go by where the question's
// replacement left it.
TEST_F(FindTest, ReplaceAllPassLooksTheCursorUpAfterAnEdit) {
  doc->foldWidth = 20;
  lines({std::string(50, 'c'), "x x", "x", "x x", "x", "end"});  // rows 0-2, then one a line
  std::strcpy(LastRFind, "x");
  std::strcpy(LastRReplace, "y");
  FindDialog.confirm = [](Document *d) {
    if (!ReplaceCurrentMatch(d)) return (int)FIND_CANCEL;  // line 1 "y x", the cursor after y
    d->undoGrouping = 1;
    int32_t row = d->cursorRow, offset = d->cursorOffsetInRow;
    uint32_t rows = d->totalRows;
    EXPECT_TRUE(ReplaceInLine(d, 0, 0, 50, (const uint8_t *)"c", 1, LINE_FLAGS_KEEP));
    std::string more(40, 'e');
    EXPECT_TRUE(ReplaceInLine(d, (int32_t)d->totalRows - 1, 3, 0, (const uint8_t *)more.data(),
                              (int32_t)more.size(), LINE_FLAGS_KEEP));
    EXPECT_EQ(d->totalRows, rows);
    d->cursorRow = row;  // row 3 is now line 3
    d->cursorOffsetInRow = offset;
    return (int)CONFIRM_ALL;
  };
  cursor(3, 0);
  run(CMD_ReplaceRepeat);
  EXPECT_EQ(text(), (std::vector<std::string>{"c", "y x", "x", "x y", "y", "end" + std::string(40, 'e')}));
}

// A replacement that would make a line longer than 4096 bytes: one message,
// and the run ends with what fitted.
TEST_F(FindTest, ReplaceAllStopsAtTheLineLimit) {
  lines({std::string(100, 'a'), "tail a"});
  std::strcpy(LastRFind, "a");
  std::strcpy(LastRReplace, std::string(60, 'b').c_str());
  cursor(0, 0);
  run(CMD_ReplaceRepeat);
  EXPECT_EQ(AskedCount("4000"), 1);
  std::vector<std::string> after = text();
  EXPECT_LE(after[0].size(), 4096u);
  EXPECT_GT(after[0].size(), 4000u);
  EXPECT_EQ(after[1], "tail a");  // the run ended at the refusal
}

// Case off folds letters; the equivalence option makes the table's
// characters one; FromTop starts at the top, GoBack returns to the line.
TEST_F(FindTest, ReplaceOptions) {
  std::string table = TestTempDir("find_equiv") + "/BVFIND1.TXT";
  WriteWholeFile(table, "アァ\r\n");
  ASSERT_EQ(LoadEquivalenceTable(table.c_str()), 1);
  lines({"Cat cat CAT", "ア ァ", "end"});
  SearchOptions.caseSensitive = 0;
  SearchOptions.fromTop = 1;
  SearchOptions.goBack = 1;
  std::strcpy(LastFind, "cat");
  std::strcpy(LastRReplace, "dog");
  cursor(2, 1);
  run(CMD_ReplaceString);
  EXPECT_EQ(text()[0], "dog dog dog");
  at(2, 0);  // back on the line it started from
  SearchOptions.caseSensitive = 1;
  SearchOptions.equivalence = 1;
  std::strcpy(LastFind, "ァ");
  std::strcpy(LastRReplace, "x");
  run(CMD_ReplaceString);
  EXPECT_EQ(text()[1], "x x");
  SearchOptions.equivalence = 0;
  FreeEquivalenceTable();
}

// The find text taken from a one-line selection stands for itself: every
// metacharacter and backslash (the yen sign) escaped, a tab as \t, a
// double-byte character with trail byte 0x5C whole; a selection over two
// lines gives nothing.
TEST_F(FindTest, FindTextFromSelection) {
  struct Case {
    std::string line, want;
  } cases[] = {
      {"a*b", "a\\*b"},
      {"a\\tb", "a\\\\tb"},         // backslash and t: not a tab
      {"a\tb", "a\\tb"},            // a tab
      {"$^?", "\\$\\^\\?"},
      {"表示", "表示"},              // 0x95 0x5C: one character
      {std::string(60, 'x'), std::string(54, 'x')},
      {std::string(40, '*'), [] {
         std::string s;
         for (int i = 0; i < 32; i++) s += "\\*";
         return s;
       }()},                        // cut before an escape that does not fit
  };
  for (const Case &c : cases) {
    StoreTestDown();
    StoreTestUp(160);
    ASSERT_TRUE(StoreTestOpen(doc));
    doc->foldWidth = 200;
    lines({c.line, "next"});
    select(0, 0, (int32_t)c.line.size());
    char out[FIND_PREFILL_SIZE];
    EXPECT_EQ(SelectionAsFindText(doc, out), 1);
    EXPECT_EQ(std::string(out), c.want) << c.line;
    // the whole escaped text finds the selected text itself
    if (c.line.size() <= 32) {
      CopyBoundedDbcs(LastFind, out, sizeof LastFind);
      doc->selectionState = 0;
      cursor(1, 0);
      EXPECT_EQ(SearchUp(doc, 1), SEARCH_FOUND) << c.line;
      at(0, 0);
    }
  }
  StoreTestDown();
  StoreTestUp(160);
  ASSERT_TRUE(StoreTestOpen(doc));
  lines({"one", "two"});
  select(0, 1, 2);
  doc->cursorRow = 1;
  char out[FIND_PREFILL_SIZE];
  EXPECT_EQ(SelectionAsFindText(doc, out), 0);
  EXPECT_STREQ(out, "");
}

// Take-in: character after character from the cursor, escaped; a field
// that would pass 64 bytes stays as it was.
TEST_F(FindTest, TakeInFromTheDocument) {
  lines({"a*表\tz"});
  cursor(0, 0);
  FindBoxes b;
  FindDialogOpening(doc, 0, &b);
  char field[FIND_PREFILL_SIZE + 1] = "";
  const char *want[] = {"a", "a\\*", "a\\*表", "a\\*表\\t", "a\\*表\\tz"};
  for (const char *w : want) {
    ASSERT_EQ(TakeInChar(doc, 0, field, sizeof field), 1);
    EXPECT_STREQ(field, w);
  }
  EXPECT_EQ(TakeInChar(doc, 0, field, sizeof field), 0);  // the line's end
  std::strcpy(field, std::string(63, 'q').c_str());
  FindDialogOpening(doc, 0, &b);
  cursor(0, 1);
  EXPECT_EQ(TakeInChar(doc, 0, field, sizeof field), 0);  // "\*" would make 65
  EXPECT_EQ(std::string(field), std::string(63, 'q'));
}

// Incremental: "ab" then "abc" goes on from the "ab" match; back to "ab"
// starts again where the dialog opened; an empty field goes back there.
TEST_F(FindTest, IncrementalSteps) {
  lines({"start", "ab x", "abd abc"});
  cursor(0, 2);
  FindBoxes b;
  SearchOptions.incremental = 1;
  FindDialogOpening(doc, 0, &b);
  IncrementalStep(doc, "a", 1, 0);
  at(0, 2);  // the "a" of "start" itself: a step searches from the cursor
  IncrementalStep(doc, "ab", 1, 0);
  at(1, 0);
  IncrementalStep(doc, "abc", 1, 0);
  at(2, 4);
  IncrementalStep(doc, "ab", 1, 0);
  at(1, 0);
  IncrementalStep(doc, "", 1, 0);
  at(0, 2);
  IncrementalStep(doc, "AB", 0, 0);  // Case off for the step only
  at(1, 0);
  EXPECT_EQ(SearchOptions.caseSensitive, 1);
  SearchOptions.incremental = 0;
}

// Restore-next-time: this search takes the new options, the next dialog
// opens with the old ones.
TEST_F(FindTest, RestoreNextTime) {
  SearchOptions.caseSensitive = 1;
  SearchOptions.word = 0;
  FindBoxes b;
  FindDialogOpening(doc, 0, &b);
  b.caseSensitive = 0;
  b.word = 1;
  b.restore = 1;
  ASSERT_EQ(FindDialogAccept("x", &b, FIND_DOWN), 1);
  EXPECT_EQ(SearchOptions.caseSensitive, 0);
  EXPECT_EQ(SearchOptions.word, 1);
  FindDialogOpening(doc, 0, &b);
  EXPECT_EQ(b.caseSensitive, 1);
  EXPECT_EQ(b.word, 0);
  EXPECT_EQ(SearchOptions.caseSensitive, 1);
  // texts the dialogs refuse: empty, not compiling, too long, a bad escape
  EXPECT_EQ(FindDialogAccept("", &b, FIND_DOWN), 0);
  EXPECT_EQ(FindDialogAccept("a\\q", &b, FIND_DOWN), 0);
  EXPECT_EQ(FindDialogAccept(std::string(65, 'a').c_str(), &b, FIND_DOWN), 0);
  EXPECT_EQ(ReplaceDialogAccept("a", "\\x4", &b), 0);
  EXPECT_STREQ(LastFind, "x");
}

// The word under the cursor in the three modes.
TEST_F(FindTest, WordAtCursor) {
  lines({"f(abc) xy", "表ab", "  "});
  struct Case {
    int32_t row, offset;
    int mode;
    const char *word;  // null: fails
    int32_t count;
  } cases[] = {
      {0, 3, WORD_FOR_SEARCH, "abc", 2},
      {0, 2, WORD_FOR_SEARCH, "abc", 1},
      {0, 1, WORD_FOR_SEARCH, nullptr, 0},   // "("
      {0, 1, WORD_FOR_HELP, "f", 1},         // a "(" steps back onto the word
      {0, 9, WORD_FOR_SEARCH, nullptr, 0},   // at the end
      {0, 9, WORD_FOR_HELP, "xy", 2},        // steps back one character
      {1, 2, WORD_FOR_SEARCH, "ab", 1},      // the trail byte 0x5C is not a word start
      {2, 0, WORD_FOR_MACRO, nullptr, 0},
  };
  for (const Case &c : cases) {
    cursor(c.row, c.offset);
    char buf[64];
    int32_t count = -1;
    int ok = GetWordAtCursor(doc, &count, buf, sizeof buf, c.mode);
    EXPECT_EQ(ok, c.word ? 1 : 0) << c.row << "," << c.offset << " mode " << c.mode;
    if (c.word && ok) {
      EXPECT_STREQ(buf, c.word);
      EXPECT_EQ(count, c.count);
    }
  }
  char small[3];
  cursor(0, 2);
  EXPECT_EQ(GetWordAtCursor(doc, nullptr, small, sizeof small, WORD_FOR_SEARCH), 0);
  EXPECT_EQ(lastStatus, "単語が長すぎます");
}

// The bracket pair: nesting, quotes, the C backslash, double-byte
// characters, both directions and across lines.
TEST_F(FindTest, BracketPair) {
  lines({"f(a, g(b), \")\")", "{ x = '}'; \\}", "  [表] }", "<a>"});
  doc->language = 1;
  struct Case {
    int32_t row, offset, wantRow, wantOffset;  // want -1: not found
  } cases[] = {
      {0, 1, 0, 14},   // over g(b) and the quoted ")"
      {0, 14, 0, 1},
      {0, 6, 0, 8},
      {1, 0, 2, 7},    // over '}' and the escaped \}
      {2, 7, 1, 0},
      {2, 2, 2, 5},    // the trail byte of 表 is no bracket
      {3, 0, 3, 2},
      {3, 1, -1, -1},  // not on a bracket
  };
  for (const Case &c : cases) {
    cursor(c.row, c.offset);
    int ok = SearchPair(doc);
    EXPECT_EQ(ok, c.wantRow >= 0) << c.row << "," << c.offset;
    if (c.wantRow >= 0) at(c.wantRow, c.wantOffset);
  }
  EXPECT_EQ(lastStatus, "カーソル上に括弧がありません");
  cursor(0, 6);
  lines({"(open"});
  cursor(4, 0);
  EXPECT_EQ(SearchPair(doc), 0);
  EXPECT_EQ(lastStatus, "対応する括弧が見つかりません");
}

// Texts longer than a buffer are cut before a character or an escape that
// would not fit; the tool bar's Enter refuses texts over 64 bytes; history
// entries of 64 bytes come back whole from the settings.
TEST_F(FindTest, TextsKeptWhole) {
  lines({"x"});
  std::string kana = "a";
  for (int i = 0; i < 40; i++) kana += "あ";  // 81 bytes
  FindDialog.comboText = [](char *out, int size) {
    std::string k = "a";
    for (int i = 0; i < 40; i++) k += "あ";
    std::snprintf(out, (size_t)size, "%s", k.c_str());
    return 1;
  };
  run(CMD_SearchComboDown);
  EXPECT_EQ(std::string(LastFind), kana.substr(0, 63));
  EXPECT_EQ(std::string(FindHistory[0]), kana.substr(0, 63));
  FindDialog = FindDialogs();
  EXPECT_EQ(SearchFromCombo("x", 1), 0);  // no document window
  FindAddString("a*b");
  EXPECT_STREQ(LastFind, "a\\*b");
  FindAddString(std::string(63, '*').c_str());  // escaped it does not fit: cut at an escape
  EXPECT_EQ(std::strlen(LastFind), 64u);
  EXPECT_EQ(LastChar(LastFind), '*');
}

// Enter in the tool bar's combo: the text searched in the active window's
// document between the snapshot and the repaint, and kept in the history;
// a text over 64 bytes is refused.
Document *comboDoc;
TEST_F(FindTest, SearchFromTheCombo) {
  lines({"one two", "two"});
  comboDoc = doc;
  CommandHost h = {};
  h.activeDocWindow = [] { return (WindowRef)comboDoc; };
  h.viewWindow = [](WindowRef) { return comboDoc; };
  SetCommandHost(&h);
  cursor(0, 0);
  EXPECT_EQ(SearchFromCombo("two", 1), 1);
  at(0, 4);
  EXPECT_STREQ(FindHistory[0], "two");
  EXPECT_EQ(SearchFromCombo("two", 0), 0);  // nothing before it
  EXPECT_EQ(SearchFromCombo(std::string(65, 't').c_str(), 1), 0);
  EXPECT_STREQ(LastFind, "two");
  SetCommandHost(nullptr);
}

std::map<std::string, std::string> *settings;

TEST(FindSettings, HistoryEntriesReadBackWhole) {
  std::map<std::string, std::string> store;
  settings = &store;
  SearchHook = SearchHooks();
  SearchHook.readSetting = [](ProfileHandle *, const char *s, const char *k, char *out, int size) {
    auto it = settings->find(std::string(s) + "/" + k);
    std::snprintf(out, (size_t)size, "%s", it == settings->end() ? "" : it->second.c_str());
  };
  SearchHook.writeSetting = [](ProfileHandle *, const char *s, const char *k, const char *v) {
    (*settings)[std::string(s) + "/" + k] = v;
  };
  ASSERT_EQ(SearchLoadSettings(nullptr), 1);
  std::string full(64, 'z'), kana = "a";
  for (int i = 0; i < 35; i++) kana += "あ";  // 71 bytes: too long for an entry
  PushHistory(FindHistory, SEARCH_HISTORY, SEARCH_TEXT_SIZE, kana.c_str());
  PushHistory(FindHistory, SEARCH_HISTORY, SEARCH_TEXT_SIZE, full.c_str());
  SearchSettingsChanged = 1;
  SearchSaveSettings(nullptr);
  ASSERT_EQ(SearchLoadSettings(nullptr), 1);
  EXPECT_EQ(std::string(FindHistory[0]), full);
  EXPECT_EQ(std::string(FindHistory[1]), kana.substr(0, 63));  // cut before a character
  SearchSettingsChanged = 0;
  SearchSaveSettings(nullptr);
  SearchHook = SearchHooks();
}

}  // namespace
