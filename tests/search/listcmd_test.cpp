// Tests of the List commands' layer over the outline scanner: the entry
// nearest the cursor over the fixtures (C with nested preprocessor levels,
// headings, a forum log ordered into threads, a mail log), the cache of the
// last list (kept without a change, dropped by an edit, by a save that
// resets the edit counter, by a mark, by the thread ordering), the dialog's
// texts, the user-string history of section "SEARCH", and the section and
// heading searches of each language.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "editor/search/list.h"
#include "editor/search/listcmd.h"
#include "editor/search/search.h"
#include "editor/search/searchhost.h"
#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

int Scans;  // the scans that showed their "検索中"
std::vector<std::string> StatusTexts;
std::map<std::string, std::string> Settings;

std::vector<std::string> fixture(const char *name) {
  std::string text = ReadWholeFile(SourcePath((std::string("tests/data/search/") + name).c_str()));
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    if (lf == std::string::npos) lf = text.size();
    std::string line = text.substr(at, lf - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = lf + 1;
  }
  return lines;
}

class ListCmdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("listcmd").c_str());
    StoreTestUp(160);
    doc = &DocumentTable[0];
    Scans = 0;
    StatusTexts.clear();
    SearchHook.statusNow = [](const char *t) {
      if (!std::strcmp(t, "検索中")) Scans++;
    };
    StoreHook.statusText = [](const char *t) { StatusTexts.push_back(t); };
    // "#" and "##" begin headings.
    ListHeadingLevel = [](Document *, const char *text, int) {
      return text[0] == '#' ? (text[1] == '#' ? 1 : 0) : -1;
    };
    ListInvalidate();
  }
  void TearDown() override {
    ListFree();
    ListInvalidate();
    ListUserSave(nullptr);
    ListUserString[0] = 0;
    ListHeadingLevel = nullptr;
    ListThreadOrdering = 1;
    SearchHook = SearchHooks();
    StoreTestDown();
  }
  void fill(const std::vector<std::string> &lines, int lang) {
    ASSERT_TRUE(StoreTestFill(doc, lines));
    doc->tabWidth = 8;
    doc->language = (uint8_t)lang;
  }
  Document *doc = nullptr;
};

// The entry nearest the cursor: the largest number not past the cursor's
// line, over each fixture; the forum log's thread order puts replies under
// their messages, so the nearest entry need not be the one listed last.
TEST_F(ListCmdTest, NearestEntryOverFixtures) {
  static const struct {
    const char *id, *file;
    int lang, kind;
    int32_t cursorLine;  // from 0
    int count;
    int32_t wantNumber;
  } cases[] = {
      {"preprocessor on a listed line", "outline.c", LANG_C, LIST_PREPROCESSOR, 4, 6, 5},
      {"preprocessor between", "outline.c", LANG_C, LIST_PREPROCESSOR, 3, 6, 3},
      {"preprocessor above all", "outline.c", LANG_C, LIST_PREPROCESSOR, 0, 6, 1},
      {"function inside main", "outline.c", LANG_C, LIST_FUNCTION, 20, -1, 14},
      {"forum thread", "nifty.log", LANG_NIFTY, LIST_FUNCTION, 9, -1, 10},
      {"mail (its header entry first)", "mail.txt", LANG_MAIL, LIST_FUNCTION, 9, 4, 8},
  };
  for (const auto &c : cases) {
    fill(fixture(c.file), c.lang);
    doc->cursorRow = c.cursorLine;
    int n = ListPrepare(doc, c.kind, 0);
    if (c.count >= 0) {
      EXPECT_EQ(c.count, n) << c.id;
    }
    ASSERT_GT(n, 0) << c.id;
    EXPECT_EQ(c.wantNumber, ListEntryNumber(OutlineListState.current)) << c.id;
    ListInvalidate();
  }
}

// Headings without a language: ListFunction lists kind 9, from column 7.
TEST_F(ListCmdTest, HeadingsWithoutALanguage) {
  fill({"# One", "text", "## One.1", "more", "# Two"}, LANG_NONE);
  EXPECT_EQ(LIST_CAPTION, ListFunctionKind(doc));
  doc->cursorRow = 3;
  ASSERT_EQ(3, ListPrepare(doc, ListFunctionKind(doc), 0));
  EXPECT_EQ(3, ListEntryNumber(OutlineListState.current));
  EXPECT_EQ(7, OutlineListState.caretColumn);
  EXPECT_STREQ("見出し一覧", ListTitle(LIST_CAPTION, LANG_NONE));
  char counts[LIST_COUNTS_SIZE];
  ListCountsText(doc, counts, sizeof counts);
  EXPECT_STREQ("項目数=3個 ｶｰｿﾙ=4行目", counts);
}

// The cache: a second list without a change is served without a scan; an
// edit, a save that resets the edit counter and the modified flag, a mark,
// a change of the thread ordering and ListInvalidate all make it scan again.
TEST_F(ListCmdTest, CacheKeptUntilAChange) {
  fill({"int a(void)", "{", "}", "int b(void)", "{", "}"}, LANG_C);
  ASSERT_EQ(2, ListPrepare(doc, LIST_FUNCTION, 0));
  ListRecordKey(doc);
  EXPECT_EQ(1, Scans);
  EXPECT_EQ(2, ListPrepare(doc, LIST_FUNCTION, 0));
  ListRecordKey(doc);
  EXPECT_EQ(1, Scans) << "unchanged: the same list";

  // An edit, then a save: the edit counter and the modified flag are as
  // they were at the scan, and the file's size did not change.
  uint16_t counter = doc->editCounter;
  ASSERT_TRUE(ReplaceInLine(doc, 3, 4, 1, (const uint8_t *)"c", 1, LINE_FLAGS_KEEP));
  doc->editCounter = counter;
  doc->modified = 0;
  EXPECT_FALSE(ListIsCurrent(doc, LIST_FUNCTION));
  ASSERT_EQ(2, ListPrepare(doc, LIST_FUNCTION, 0));
  ListRecordKey(doc);
  EXPECT_EQ(2, Scans);
  EXPECT_EQ(0, std::strncmp(OutlineListState.entries[1], "c ", 2)) << OutlineListState.entries[1];

  // Another document in the same slot is another text.
  fill({"int a(void)", "{", "}", "int b(void)", "{", "}"}, LANG_C);
  EXPECT_FALSE(ListIsCurrent(doc, LIST_FUNCTION));
  ASSERT_EQ(2, ListPrepare(doc, LIST_FUNCTION, 0));
  ListRecordKey(doc);

  // Marks count for the mark list.
  EXPECT_EQ(0, ListPrepare(doc, LIST_MARK, 0));
  EXPECT_EQ("マークがありません", StatusTexts.back());
  LineIterator it;
  LineSetFlags(doc, LineIterBegin(doc, 4, &it), LINE_MARKED);
  ASSERT_EQ(1, ListPrepare(doc, LIST_MARK, 0));
  EXPECT_EQ(5, ListEntryNumber(0));
  ListRecordKey(doc);
  EXPECT_TRUE(ListIsCurrent(doc, LIST_MARK));
  EXPECT_TRUE(ListIsCurrent(doc, LIST_KIND_LAST));
  EXPECT_FALSE(ListIsCurrent(doc, LIST_FUNCTION)) << "another kind";
  LineClearFlags(doc, LineIterBegin(doc, 4, &it), LINE_MARKED);
  EXPECT_FALSE(ListIsCurrent(doc, LIST_MARK));

  ASSERT_EQ(2, ListPrepare(doc, LIST_FUNCTION, 0));
  ListRecordKey(doc);
  EXPECT_EQ(-1, ListThreadMode(0, 0));
  ListThreadMode(1, 1);  // the same value: kept
  EXPECT_TRUE(ListIsCurrent(doc, LIST_FUNCTION));
  ListThreadMode(1, 0);
  EXPECT_EQ(0, ListThreadMode(0, 0));
  EXPECT_FALSE(ListIsCurrent(doc, LIST_FUNCTION));
  ASSERT_EQ(2, ListPrepare(doc, LIST_FUNCTION, 0));
  ListRecordKey(doc);
  ListInvalidate();
  EXPECT_FALSE(ListIsCurrent(doc, LIST_FUNCTION));
}

// Case and control-statement lists start at the cursor and are never served
// from the cache.
TEST_F(ListCmdTest, CaseListAlwaysScansFromTheCursor) {
  fill({"switch (a) {", "case 1:", "}", "switch (b) {", "case 2:", "default:", "}"}, LANG_C);
  doc->cursorRow = 3;
  int n = ListPrepare(doc, LIST_CASE, 0);
  ASSERT_GT(n, 0);
  for (int i = 0; i < n; i++) EXPECT_GE(ListEntryNumber(i), 4) << OutlineListState.entries[i];
  ListRecordKey(doc);
  EXPECT_FALSE(ListIsCurrent(doc, LIST_CASE));
  ListPrepare(doc, LIST_CASE, 0);
  EXPECT_EQ(2, Scans);
}

TEST_F(ListCmdTest, TitlesAndTypeAheadColumns) {
  EXPECT_STREQ("関数一覧", ListTitle(LIST_FUNCTION, LANG_C));
  EXPECT_STREQ("NIFTYの発言一覧", ListTitle(LIST_FUNCTION, LANG_NIFTY));
  EXPECT_STREQ("InternetMail一覧", ListTitle(LIST_FUNCTION, LANG_MAIL));
  EXPECT_STREQ("struct", ListTitle(LIST_STRUCT, LANG_MAIL));
  EXPECT_EQ(21427, ListHelpTopic(LIST_CLANGUAGE));
  static const struct {
    int kind, lang, column;
  } cases[] = {
      {LIST_FUNCTION, LANG_C, 0},     {LIST_FUNCTION, LANG_ASM, 6},
      {LIST_FUNCTION, LANG_INI, 7},   {LIST_FUNCTION, LANG_HELP, 13},
      {LIST_FUNCTION, LANG_MAIL, 7},  {LIST_CAPTION, LANG_C, 7},
      {LIST_PREPROCESSOR, LANG_C, 7}, {LIST_INCLUDE_DEFINE, LANG_ASM, 6},
      {LIST_MARK, LANG_C, 6},
  };
  for (const auto &c : cases) EXPECT_EQ(c.column, ListTypeColumn(c.kind, c.lang)) << c.kind << c.lang;
}

// ListUser1..ListUser10: read with the last "," removed and cut to 63
// bytes at a character boundary; written back with a ",".
TEST_F(ListCmdTest, UserStringHistory) {
  Settings.clear();
  Settings["ListUser1"] = "a,b,";
  Settings["ListUser2"] = std::string(62, 'x') + "\x82\xa0,";  // the cut would split あ
  SearchHook.readSetting = [](ProfileHandle *, const char *section, const char *key, char *out,
                              int size) {
    EXPECT_STREQ("SEARCH", section);
    std::snprintf(out, (size_t)size, "%s", Settings[key].c_str());
  };
  ASSERT_EQ(1, ListUserLoad(nullptr));
  EXPECT_STREQ("a,b", ListUserHistory[0]);
  EXPECT_EQ(std::string(62, 'x'), ListUserHistory[1]);
  EXPECT_STREQ("", ListUserHistory[9]);
  Settings.clear();
  SearchHook.writeSetting = [](ProfileHandle *, const char *, const char *key, const char *value) {
    Settings[key] = value;
  };
  ListUserSave(nullptr);
  EXPECT_EQ("a,b,", Settings["ListUser1"]);
  EXPECT_EQ(",", Settings["ListUser10"]);
  EXPECT_EQ(nullptr, ListUserHistory[0]);
}

// The section searches by language, and the heading searches in any
// language; not found: one status text with the arrow.
TEST_F(ListCmdTest, SectionSearches) {
  static const struct {
    const char *id;
    std::vector<std::string> lines;
    int lang;
    int32_t from;
    int down, caption;
    int32_t want;          // the cursor row after, -1: not found
    const char *message;   // when not found
  } cases[] = {
      {"C down", {"x", "int f()", "{", "}", "{"}, LANG_C, 0, 1, 0, 2, nullptr},
      {"C up", {"{", "a", "{", "b"}, LANG_C, 3, 0, 0, 2, nullptr},
      {"C up from a brace line", {"{", "a", "{", "b"}, LANG_C, 2, 0, 0, 0, nullptr},
      {"C none", {"a", "b"}, LANG_C, 0, 1, 0, -1, "{ が見つかりません↓"},
      {"INI", {"[a]", "k=v", "[b]"}, LANG_INI, 0, 1, 0, 2, nullptr},
      {"INI none up", {"k", "[a]", "x"}, LANG_INI, 1, 0, 0, -1, "セクションが見つかりません↑"},
      {"macro", {"x", "Function f", "sub g"}, LANG_MACRO, 0, 1, 0, 1, nullptr},
      {"macro needs a blank", {"x", "subs", "proc\tp"}, LANG_MACRO, 0, 1, 0, 2, nullptr},
      {"help", {"x", ".topic a"}, LANG_HELP, 0, 1, 0, 1, nullptr},
      {"caption in C", {"{", "# Head", "{"}, LANG_C, 0, 1, 1, 1, nullptr},
      {"caption none", {"a", "b"}, LANG_C, 0, 1, 1, -1, "見出し が見つかりません↓"},
      {"caption up on row 0", {"# a", "b"}, LANG_C, 0, 0, 1, -1, nullptr},
  };
  for (const auto &c : cases) {
    fill(c.lines, c.lang);
    doc->cursorRow = c.from;
    StatusTexts.clear();
    int found = SearchSection(doc, c.down, c.caption);
    EXPECT_EQ(c.want >= 0, found != 0) << c.id;
    EXPECT_EQ(c.want >= 0 ? c.want : c.from, doc->cursorRow) << c.id;
    EXPECT_EQ(c.want >= 0 ? 1 : 0, SearchFound) << c.id;
    if (c.message) {
      ASSERT_EQ(1u, StatusTexts.size()) << c.id;
      EXPECT_EQ(c.message, StatusTexts[0]) << c.id;
    } else if (c.want < 0) {
      EXPECT_TRUE(StatusTexts.empty()) << c.id;
    }
    EXPECT_EQ(c.lang, doc->language) << c.id;
  }
}

}  // namespace
