// Tests of the outline scanner on small documents in the pool: every list
// kind on its fixture (tests/data/search/), the C function-head rules, the
// entry limits and early stops, and the forum and mail parsers with and
// without thread ordering.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/search/list.h"
#include "editor/search/searchhost.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/rows.h"
#include "editor/store/swapfile.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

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

std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("list").c_str());
    StoreTestUp(160);
    doc = &DocumentTable[0];
    ASSERT_EQ(1, ListAlloc());
  }
  void TearDown() override {
    ListFree();
    StoreTestDown();
    CFuncNoArg = 0;
    ListUserString[0] = 0;
    ListHeadingLevel = nullptr;
    ListThreadOrdering = 1;
    SearchHook = SearchHooks();
    DiskFullFlag = SwapErrorFlag = false;
  }
  void fill(const std::vector<std::string> &lines) {
    ASSERT_TRUE(StoreTestFill(doc, lines));
    doc->tabWidth = 8;
  }
  // The entries of a scan of `kind` in language `lang`.
  std::vector<std::string> scan(int kind, int lang, int32_t row = -1) {
    OutlineListState.kind = kind;
    doc->language = (uint8_t)lang;
    int n = ListScan(doc, row);
    EXPECT_TRUE(ListCheck());
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) out.push_back(OutlineListState.entries[i]);
    return out;
  }
  // The numbers at the start of the entries (after `skip` columns).
  std::vector<int> numbers(const std::vector<std::string> &entries, size_t skip = 0) {
    std::vector<int> out;
    for (const std::string &e : entries) out.push_back(std::atoi(e.c_str() + skip));
    return out;
  }
  Document *doc = nullptr;
};

// ---- kind 0 -----------------------------------------------------------------------

// "#if A", "#else", "#endif": marks and depth; a stray "#endif" gets "??";
// the 36-column frame with its leader of "-".
TEST_F(ListTest, PreprocessorNesting) {
  fill(fixture("outline.c"));
  std::vector<std::string> e = scan(LIST_PREPROCESSOR, LANG_C);
  ASSERT_EQ(numbers(e), (std::vector<int>{1, 2, 3, 5, 6, 7}));
  std::string want = "    3:#if A";
  want.resize(36, ' ');
  for (int c = 14; c < 36; c += 2) want[c] = '-';
  EXPECT_EQ(e[2], want + "  1 ┐");
  EXPECT_EQ(e[3].substr(36), "    ┤");
  EXPECT_EQ(e[4].substr(36), "  1 ┘");
  EXPECT_EQ(e[5].substr(36), "  0 ??");
  EXPECT_EQ(e[0].substr(36), "    │");

  fill({"#ifdef A", "# if B", "#define C", "#elif D", "#endif", "\t#endif"});
  e = scan(LIST_PREPROCESSOR, LANG_C);
  ASSERT_EQ(e.size(), 6u);
  const char *tails[] = {"  1 ┐", "  2 │┐", "    ││", "    │┤", "  2 │┘", "  1 ┘"};
  for (int i = 0; i < 6; i++) EXPECT_EQ(e[i].substr(36), tails[i]) << i;
  EXPECT_EQ(e[5].substr(0, 14), "    6: #endif ");  // a tab shows as a blank
}

// The assembler's conditionals: IF forms with their suffixes, ELSE, ELSEIF,
// ENDIF, each as a whole word.
TEST_F(ListTest, AssemblerConditionals) {
  fill(fixture("outline.asm"));
  std::vector<std::string> e = scan(LIST_PREPROCESSOR, LANG_ASM);
  ASSERT_EQ(numbers(e), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(e[3].substr(36), "  1 ┐");
  EXPECT_EQ(e[4].substr(36), "    ┤");
  static const struct {
    const char *line;
    int kind;
  } cases[] = {
      {"IF X", ASM_COND_IF},        {"IFNDEF X", ASM_COND_IF}, {"IFIDNI <a>", ASM_COND_IF},
      {"IFX", ASM_COND_NONE},       {"if1", ASM_COND_IF},      {"ELSE", ASM_COND_ELSE},
      {"ELSEIFB x", ASM_COND_ELIF}, {"ELSEX", ASM_COND_NONE},  {"ENDIF", ASM_COND_ENDIF},
      {"ENDIF2", ASM_COND_NONE},    {"IF@", ASM_COND_NONE},
  };
  for (const auto &c : cases) {
    char two[3] = {(char)std::toupper(c.line[0]), (char)std::toupper(c.line[1]), 0};
    EXPECT_EQ(AsmConditionalKind(c.line, two, (int)std::strlen(c.line)), c.kind) << c.line;
  }
}

// ---- kind 1 ------------------------------------------------------------------------

// The function heads of the C fixture: the names listed, and the lines
// that are not heads; "void g(" only with CFuncNoArg.
TEST_F(ListTest, CFunctionHeads) {
  fill(fixture("outline.c"));
  std::vector<std::string> e = scan(LIST_FUNCTION, LANG_C);
  std::vector<std::string> names;
  for (const std::string &s : e) names.push_back(trimRight(s.substr(0, 25)));
  EXPECT_EQ(names, (std::vector<std::string>{"main", "Bar", "handler", "~Foo", "operator=="}));
  EXPECT_EQ(e[0], "main" + std::string(21, ' ') + "   14:int main(void)");
  CFuncNoArg = 1;
  e = scan(LIST_FUNCTION, LANG_C);
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(trimRight(e[2].substr(0, 25)), "g");

  static const struct {
    const char *line, *name;  // name null: not a head
  } cases[] = {
      {"int main(void)", "main"},
      {"    int f(x)", nullptr},           // four blanks
      {"   int f(x)", "f"},
      {"x = f(y)", nullptr},
      {"Foo::Bar(int a)", "Bar"},
      {"if (x)", nullptr},
      {"while (x)", nullptr},
      {"* f(x)", nullptr},
      {"int f(x); ", nullptr},
      {"int f(x) /* ; */", "f"},           // the comment goes first
      {"int f(x) // ;", "f"},
      {"int f(\"a\")", nullptr},
      {"asm mov(a)", nullptr},
      {"int 関数(x)", nullptr},             // a byte of 0x80 or more
      {"__declspec(dllexport) int f(int)", "f"},
      {"int f(1)", nullptr},              // neither ")" nor an identifier after "("
      {"public: int f(int)", nullptr},
      {"a.b(c)", nullptr},
      {"int operator+=(int)", "operator+="},
      {"int x+(y)", nullptr},             // operator characters only for "operator"
      {"void (name)(int)", "name"},
  };
  CFuncNoArg = 0;
  for (const auto &c : cases) {
    char name[LIST_NAME_SIZE];
    int got = CFunctionName(name, c.line);
    EXPECT_EQ(got, c.name ? 1 : 0) << c.line;
    if (got && c.name) {
      EXPECT_EQ(trimRight(name), c.name) << c.line;
    }
  }
}

// Kind 1 in the other languages: procedures, macro subs, INI sections,
// help topics.
TEST_F(ListTest, FunctionsByLanguage) {
  fill(fixture("outline.asm"));
  EXPECT_EQ(numbers(scan(LIST_FUNCTION, LANG_ASM)), (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(scan(LIST_FUNCTION, LANG_ASM)[0], "    7:main PROC near");

  fill(fixture("outline.mac"));
  std::vector<std::string> e = scan(LIST_FUNCTION, LANG_MACRO);
  std::vector<std::string> names;
  for (const std::string &s : e) names.push_back(trimRight(s.substr(0, 25)));
  EXPECT_EQ(names, (std::vector<std::string>{"Main", "Len2", "漢字名"}));

  fill(fixture("outline.ini"));
  EXPECT_EQ(scan(LIST_FUNCTION, LANG_INI), (std::vector<std::string>{"    1:[Section]", "    4:[Other]"}));

  fill({".topic one", ".popup two", ".top", "\t.topic no", "x.topic"});
  EXPECT_EQ(numbers(scan(LIST_FUNCTION, LANG_HELP)), (std::vector<int>{1, 2}));
}

// ---- kinds 2 to 9 -----------------------------------------------------------------------

TEST_F(ListTest, MarksIncludesUserStrings) {
  ASSERT_TRUE(StoreTestOpen(doc));
  ASSERT_TRUE(StoreTestAppend(doc, "one", LINE_MARKED));
  ASSERT_TRUE(StoreTestAppend(doc, "two"));
  ASSERT_TRUE(StoreTestAppend(doc, "", LINE_MARKED));  // empty lines count here
  EXPECT_EQ(scan(LIST_MARK, LANG_NONE), (std::vector<std::string>{"    1:one", "    3:"}));

  fill(fixture("outline.c"));
  EXPECT_EQ(numbers(scan(LIST_INCLUDE_DEFINE, LANG_C)), (std::vector<int>{1, 2}));

  EXPECT_TRUE(scan(LIST_USER, LANG_C).empty());  // no user string
  std::snprintf(ListUserString, sizeof ListUserString, "%s", "another,,Foo");
  std::vector<std::string> e = scan(LIST_USER, LANG_C);
  ASSERT_EQ(numbers(e), (std::vector<int>{9, 11, 26, 30}));
  EXPECT_EQ(e[0], "    9:// another one");  // leading blanks dropped
}

// Case and control-statement lists start at the given row and stop at the
// function's closing brace in column 0.
TEST_F(ListTest, CaseAndControlFromTheCursor) {
  fill(fixture("outline.c"));
  std::vector<std::string> e = scan(LIST_CASE, LANG_C, 15);
  EXPECT_EQ(e, (std::vector<std::string>{"   16:  switch (n) {", "   17:  case 1:", "   19:  default:"}));
  e = scan(LIST_CLANGUAGE, LANG_C, 14);
  EXPECT_EQ(e, (std::vector<std::string>{"   15:{", "   16:  switch (n) {", "   17:  case 1:",
                                          "   18:    break;", "   19:  default:",
                                          "   20:    if (x) return;", "   21:  }",
                                          "   22:  for (;;) {}", "   23:}"}));
  // A label in column 0 is passed over.
  fill({"again: goto again;", "x = 1;", "}", "if (y)"});
  EXPECT_EQ(scan(LIST_CLANGUAGE, LANG_C, 0), (std::vector<std::string>{"    1:goto again;", "    3:}"}));
}

TEST_F(ListTest, StructsCommentsCaptions) {
  fill(fixture("outline.c"));
  EXPECT_EQ(numbers(scan(LIST_STRUCT, LANG_C)), (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(numbers(scan(LIST_COMMENT, LANG_C)), (std::vector<int>{8, 9}));
  fill(fixture("outline.asm"));
  EXPECT_EQ(numbers(scan(LIST_STRUCT, LANG_ASM)), (std::vector<int>{11}));
  EXPECT_EQ(numbers(scan(LIST_COMMENT, LANG_ASM)), (std::vector<int>{12}));
  fill(fixture("outline.mac"));
  EXPECT_EQ(numbers(scan(LIST_STRUCT, LANG_MACRO)), (std::vector<int>{5}));
  EXPECT_EQ(numbers(scan(LIST_COMMENT, LANG_MACRO)), (std::vector<int>{3}));

  fill({"■ first", "text", "■■ second"});
  EXPECT_TRUE(scan(LIST_CAPTION, LANG_NONE).empty());  // no heading test installed
  ListHeadingLevel = [](Document *, const char *text, int) {
    return std::strncmp(text, "■", 2) == 0 ? 0 : -1;
  };
  EXPECT_EQ(scan(LIST_CAPTION, LANG_NONE), (std::vector<std::string>{"     1:■ first", "     3:■■ second"}));
}

// Entry numbers follow the display rows when the document counts them.
TEST_F(ListTest, RowNumbers) {
  ASSERT_TRUE(StoreTestOpen(doc));
  ASSERT_TRUE(StoreTestAppend(doc, "long line", 0, 3));
  ASSERT_TRUE(StoreTestAppend(doc, "#define X"));
  EXPECT_EQ(scan(LIST_INCLUDE_DEFINE, LANG_C), (std::vector<std::string>{"    2:#define X"}));
  doc->scrollByLines = 1;
  EXPECT_EQ(scan(LIST_INCLUDE_DEFINE, LANG_C), (std::vector<std::string>{"    4:#define X"}));
}

// ---- limits --------------------------------------------------------------------------------

// Long lines make entries of at most 500 bytes, never cut inside a
// double-byte character; control and escaped bytes become blanks.
TEST_F(ListTest, EntryTextLimits) {
  std::string kanji;
  for (int i = 0; i < 299; i++) kanji += "あ";
  fill({"// " + kanji, "//a\x01\tb\xff\x80z"});
  std::vector<std::string> e = scan(LIST_COMMENT, LANG_C);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_LE(e[0].size(), 500u);
  EXPECT_GE(e[0].size(), 498u);
  EXPECT_EQ(e[1], "    2://a  b  z");
  EXPECT_EQ(OutlineListState.stopLine, -1);
}

// 10001 matching lines give 10000 entries and a stop position.
TEST_F(ListTest, TenThousandEntries) {
  ASSERT_TRUE(StoreTestOpen(doc));
  for (int i = 0; i < 10001; i++) ASSERT_TRUE(StoreTestAppend(doc, "", LINE_MARKED));
  EXPECT_EQ(scan(LIST_MARK, LANG_NONE).size(), 10000u);
  EXPECT_EQ(OutlineListState.stopLine, 10000);
  EXPECT_EQ(OutlineListState.stopRow, 10000);
}

// Escape (asked every 202 lines), the swap error states and a full last
// chunk stop the scan early, keeping what was found.
TEST_F(ListTest, EarlyStops) {
  ASSERT_TRUE(StoreTestOpen(doc));
  for (int i = 0; i < 500; i++) ASSERT_TRUE(StoreTestAppend(doc, "#define X"));
  SearchHook.pollEscape = [] { return 1; };
  EXPECT_EQ(scan(LIST_INCLUDE_DEFINE, LANG_C).size(), 201u);
  EXPECT_EQ(OutlineListState.stopLine, 201);
  SearchHook.pollEscape = SearchHooks().pollEscape;
  SwapErrorFlag = true;
  EXPECT_EQ(scan(LIST_INCLUDE_DEFINE, LANG_C).size(), 0u);
  EXPECT_EQ(OutlineListState.stopLine, 0);
  SwapErrorFlag = false;
  EXPECT_EQ(scan(LIST_INCLUDE_DEFINE, LANG_C).size(), 500u);
  EXPECT_EQ(OutlineListState.stopLine, -1);

  // Entries of 500 bytes fill the 21 chunks before 3000 lines.
  std::string line = "//" + std::string(600, 'c');
  ASSERT_TRUE(StoreTestOpen(doc));
  for (int i = 0; i < 3000; i++) ASSERT_TRUE(StoreTestAppend(doc, line));
  size_t n = scan(LIST_COMMENT, LANG_C).size();
  EXPECT_GT(n, 2600u);
  EXPECT_LT(n, 3000u);
  EXPECT_EQ(OutlineListState.chunkCount, LIST_CHUNKS);
  EXPECT_EQ(OutlineListState.stopLine, (int32_t)n);
}

// ---- helpers ----------------------------------------------------------------------------------

TEST_F(ListTest, WordAndCharacterHelpers) {
  const char *t = "表a\\a";  // 表 = 0x95 0x5C: its trail byte is a backslash
  EXPECT_EQ(FindWordInLine(t, (int)std::strlen(t), "\\a"), t + 3);
  EXPECT_EQ(FindWordInLine(t, 2, "a"), nullptr);
  EXPECT_EQ(FindWordInLine(t, (int)std::strlen(t), ""), nullptr);
  EXPECT_TRUE(IsIdentFirstChar('$') && IsIdentFirstChar(0xB1) && IsIdentFirstChar(0xA1));
  EXPECT_FALSE(IsIdentFirstChar('1') || IsIdentFirstChar(255) || IsIdentFirstChar(0x82));
  EXPECT_TRUE(IsIdentChar('1'));
  EXPECT_TRUE(IsProcLine("x proc"));
  EXPECT_FALSE(IsProcLine("x ; proc"));
  EXPECT_FALSE(IsProcLine("procx"));
  EXPECT_TRUE(IsProcLine("@proc? PROC"));
}

// Subjects: equal texts share an index, texts are cut to 100 bytes, and the
// 256th subject finds the pool full.
TEST_F(ListTest, SubjectPool) {
  EXPECT_EQ(SubjectIntern("a", -1), 0);
  EXPECT_EQ(OutlineListState.subjectAdded, 1);
  EXPECT_EQ(SubjectIntern("ab", 1), 0);
  EXPECT_EQ(OutlineListState.subjectAdded, 0);
  std::string longer(150, 'x');
  int i = SubjectIntern(longer.c_str(), -1);
  EXPECT_EQ(SubjectIntern(longer.c_str(), 120), i);  // both cut to the same 100 bytes
  for (int k = 2; k < LIST_SUBJECTS; k++) EXPECT_EQ(SubjectIntern(std::to_string(k).c_str(), -1), k);
  EXPECT_EQ(SubjectIntern("full", -1), LIST_SUBJECTS);
  EXPECT_TRUE(ListCheck());
}

// ---- forums and mail ------------------------------------------------------------------------

const std::string kRoom = [] {
  std::string r;
  for (int i = 0; i < LIST_ROOM_CELLS; i++) r += "　";
  return r;
}();

TEST_F(ListTest, NiftyLogAndThreads) {
  fill(fixture("nifty.log"));
  std::vector<std::string> lines = fixture("nifty.log");
  ListThreadOrdering = 0;
  std::vector<std::string> e = scan(LIST_FUNCTION, LANG_NIFTY);
  ASSERT_EQ(numbers(e), (std::vector<int>{1, 2, 4, 7, 8, 10, 12}));
  EXPECT_EQ(e[0], "     1:" + lines[0]);
  EXPECT_EQ(e[2], "     4:" + lines[3]);
  EXPECT_EQ(OutlineListState.threads[2].message, 2);
  EXPECT_EQ(OutlineListState.threads[2].answers, 1);  // from the comment line after it
  EXPECT_EQ(OutlineListState.threads[6].subject, 0);  // after "＞GO"
  EXPECT_EQ(0, ListOrderThreads());                    // ordering is off

  ListThreadOrdering = 1;
  e = scan(LIST_FUNCTION, LANG_NIFTY);
  EXPECT_EQ(e[1], "     2:" + kRoom + lines[1]);
  ASSERT_EQ(1, ListOrderThreads());
  EXPECT_TRUE(ListCheck());
  std::vector<std::string> t;
  for (int i = 0; i < OutlineListState.count; i++) t.push_back(OutlineListState.entries[i]);
  EXPECT_EQ(t, (std::vector<std::string>{
                   "    12:00005 GCA01234 山田太郎        外の発言",
                   "     1:" + lines[0],
                   "     2:00001 GCA01234 山田太郎        こんにちは",
                   "     4:┗00002 GCB05678 鈴木花子        Re:こんにちは",
                   "     7:" + lines[6],
                   "     8:00003 GCA01234 山田太郎        質問です",
                   "    10:00004 GCC09999 佐藤次郎        Re:Re:こんにちは",
               }));
  // The section search's test form: headers are found, nothing is stored.
  ListAlloc();
  EXPECT_EQ(1, NiftyLine(lines[1].c_str(), (int)lines[1].size(), -1));
  EXPECT_EQ(0, NiftyLine(lines[2].c_str(), (int)lines[2].size(), -1));
  EXPECT_EQ(OutlineListState.count, 0);
}

// NIFTY mail items: a "TO:" mail completed by its "SUB:" line, a "題名："
// mail with the sender of the line before, and one through "INET GATE"
// whose sender comes from a later "From: " line.
TEST_F(ListTest, NiftyMailItems) {
  fill({"TO:INET:a@b.jp", "TO:GCB05678", "CC:x", "SDATE:970603", "SUB:件名  です",
        "00010 GCA01234 山田太郎 97/06/03", "題名：お知らせ",
        "00011 GCA00000 INET GATE", "題名：ゲート経由", "本文", "From: someone@x.jp",
        "TO:GCC00001", "本文だけ"});
  ListThreadOrdering = 0;
  EXPECT_EQ(scan(LIST_FUNCTION, LANG_NIFTY),
            (std::vector<std::string>{"     1:SEND 件名 です●a@b.jp, GCB05678",
                                      "     6:MAIL お知らせ●山田太郎 97/06/03",
                                      "     8:MAIL ゲート経由●someone@x.jp"}));
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(OutlineListState.threads[i].message, 0) << i;
    EXPECT_EQ(OutlineListState.threads[i].subject, 1) << i;  // "メール"
  }
}

// PCVAN mail ("#" and six or more digits, "発信者：", "受信者：", "文書名：")
// and Internet articles ("Article", then "Subject:" within 14 lines).
TEST_F(ListTest, PcvanMailAndArticles) {
  fill({"#1234567 山田太郎", "日付 97/06/03", "発信者：ABC12345 鈴木", "受信者：XYZ",
        "その他", "文書名：会議の件", "Article 4711 (12 more) in fj.test:", "From: x",
        "Date: y", "Subject: テスト", "#123456", "発信者：違う位置"});
  ListThreadOrdering = 0;
  EXPECT_EQ(scan(LIST_FUNCTION, LANG_PCVAN),
            (std::vector<std::string>{"      :- MAIL -", "     3:会議の件●ABC12345 鈴木 山田太郎",
                                      "      :- fj.test -", "     7:#12:テスト"}));
  EXPECT_EQ(1, PcvanLine("#0012/0034 x", 12, -1));  // the test form
  EXPECT_EQ(0, PcvanLine("#12 x", 5, -1));
}

// Replies deeper down a tree: "┣" for a sibling that follows, "┃" through
// the lines of a deeper reply.
TEST_F(ListTest, ThreadTreeDrawing) {
  fill({"00001/00000 GCA01234  a         first", "body",
        "00002/00001 GCA01234  b         reply", "(x 00001へのコメント)",
        "00003/00002 GCA01234  c         deeper", "(x 00002へのコメント)",
        "00004/00001 GCA01234  d         second reply", "(x 00001へのコメント)"});
  scan(LIST_FUNCTION, LANG_NIFTY);
  ASSERT_EQ(1, ListOrderThreads());
  std::vector<std::string> t;
  for (int i = 0; i < OutlineListState.count; i++) t.push_back(OutlineListState.entries[i]);
  EXPECT_EQ(t, (std::vector<std::string>{
                   "     1:00001 GCA01234 a         first",
                   "     3:┣00002 GCA01234 b         reply",
                   "     5:┃┗00003 GCA01234 c         deeper",
                   "     7:┗00004 GCA01234 d         second reply",
               }));
}

TEST_F(ListTest, PcvanLogAndThreads) {
  fill(fixture("pcvan.log"));
  ListThreadOrdering = 0;
  std::vector<std::string> e = scan(LIST_FUNCTION, LANG_PCVAN);
  EXPECT_EQ(e, (std::vector<std::string>{"      :- 雑談ボード -", "     1:#12:はじめまして",
                                          "     4:#13:RE: #12 よろしく", "      :- 質問ボード -",
                                          "     7:#14:教えてください"}));
  EXPECT_EQ(OutlineListState.threads[2].answers, 12);
  ListThreadOrdering = 1;
  scan(LIST_FUNCTION, LANG_PCVAN);
  ASSERT_EQ(1, ListOrderThreads());
  std::vector<std::string> t;
  for (int i = 0; i < OutlineListState.count; i++) t.push_back(OutlineListState.entries[i]);
  EXPECT_EQ(t, (std::vector<std::string>{"      :- 雑談ボード -", "     1:#12:はじめまして",
                                          "     4:┗#13:RE: #12 よろしく", "      :- 質問ボード -",
                                          "     7:#14:教えてください"}));
}

TEST_F(ListTest, MailAndThreads) {
  fill(fixture("mail.txt"));
  ListThreadOrdering = 0;
  std::vector<std::string> e = scan(LIST_FUNCTION, LANG_MAIL);
  EXPECT_EQ(e, (std::vector<std::string>{"      :- MAIL -",
                                          "     2: Hello●Taro Yamada Mon, 1 Jan 1997 10:00:00",
                                          "     8: Re: Hello●Hanako ", "    13: Other●Jiro "}));
  EXPECT_EQ(OutlineListState.threads[2].answers, 1);
  ASSERT_NE(OutlineListState.threads[3].id, nullptr);
  EXPECT_STREQ(OutlineListState.threads[3].id, "m3");
  ListThreadOrdering = 1;
  scan(LIST_FUNCTION, LANG_MAIL);
  ASSERT_EQ(1, ListOrderThreads());
  std::vector<std::string> t;
  for (int i = 0; i < OutlineListState.count; i++) t.push_back(OutlineListState.entries[i]);
  EXPECT_EQ(t, (std::vector<std::string>{"      :- MAIL -",
                                          "     2: Hello●Taro Yamada Mon, 1 Jan 1997 10:00:00",
                                          "     8:┗ Re: Hello●Hanako ", "    13: Other●Jiro "}));
  // A text that ends inside a header block keeps the entry without the sender.
  fill({"From: A <a@b>", "Subject: cut"});
  ListThreadOrdering = 0;
  EXPECT_EQ(scan(LIST_FUNCTION, LANG_MAIL), (std::vector<std::string>{"      :- MAIL -", "     2: cut"}));
}

// More than 255 subjects: thread ordering meets an entry outside every
// group, reports it and keeps the scan order.
TEST_F(ListTest, FullSubjectPoolKeepsScanOrder) {
  std::vector<std::string> lines;
  for (int i = 0; i < 260; i++) {
    char subject[80];
    std::snprintf(subject, sizeof subject, "- subject %03d                           %d -", i, i % 10);
    lines.push_back(subject);
  }
  fill(lines);
  int n = (int)scan(LIST_FUNCTION, LANG_NIFTY).size();
  ASSERT_EQ(n, 260);
  EXPECT_EQ(OutlineListState.threads[259].subject, LIST_SUBJECTS);
  std::string first = OutlineListState.entries[0];
  EXPECT_EQ(0, ListOrderThreads());
  EXPECT_EQ(OutlineListState.count, 260);
  EXPECT_EQ(first, OutlineListState.entries[0]);
}

}  // namespace
