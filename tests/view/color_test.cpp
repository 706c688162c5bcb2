// Tests of the colour table's section "Color" (defaults, bad values, what is
// written back) and of the comment state of C documents in the text pool:
// the one-line scanner, and UpdateCommentState's paint and timer passes over
// documents spanning blocks, checked against a plain reference after edits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "editor/store/change.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/swapfile.h"
#include "editor/view/color.h"
#include "editor/view/settings.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

// ---- section Color -------------------------------------------------------------

struct ColorSectionTest : ::testing::Test {
  std::string path;
  void SetUp() override {
    RegistryLoadNum = 0;
    path = TestTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "/BVW.INI";
  }
  void writeProfile(const std::string &body) { WriteWholeFile(path, "[Color]\r\n" + body); }
  void read() {
    ProfileHandle *h = SettingsOpenRead(path.c_str());
    ASSERT_NE(nullptr, h);
    ReadColors(h);
    SettingsClose(h);
  }
  // Writes the section twice: into a new profile, whose text is returned,
  // and into the profile read (which keeps its other keys), as at exit.
  std::string written(int complete) {
    std::string out = path + ".new";
    std::remove(out.c_str());
    for (const std::string &p : {out, path}) {
      ProfileHandle *w = SettingsOpenWrite(p.c_str());
      EXPECT_NE(nullptr, w);
      WriteColors(w, complete);
      EXPECT_EQ(1, SettingsCloseSave(w, p.c_str()));
    }
    return ReadWholeFile(out);
  }
};

TEST(ColorTable, DefaultsHoldBeforeAnySectionIsRead) {
  EXPECT_EQ(RgbColor(255, 255, 255), Colors.color[COLOR_TEXT]);
  EXPECT_EQ(RgbColor(0, 0, 255), Colors.color[COLOR_STATUS_BACK]);
  EXPECT_EQ(RgbColor(0, 127, 0), Colors.color[COLOR_COMMENT_BACK]);
  EXPECT_EQ(RgbColor(192, 220, 192), Colors.color[COLOR_TOOLTIP_BACK]);
  EXPECT_EQ(RgbColor(160, 160, 164), Colors.palette[19]);
  EXPECT_EQ(0x00FF0000u, RgbColor(0, 0, 255)) << "COLORREF order: 0x00BBGGRR";
  EXPECT_STREQ("NumBack", ColorKeyNames[COLOR_NUM_BACK]);
  EXPECT_STREQ("Caption1Back", ColorKeyNames[COLOR_CAPTION1_BACK]);
}

// Indexes and keys agree, every page row names real colours, and the 13
// boldable ones are exactly those the page can make bold.
TEST(ColorTable, TablesAreComplete) {
  int boldable = 0;
  for (int i = 0; i < COLOR_COUNT; i++) {
    ASSERT_NE(nullptr, ColorKeyNames[i]);
    for (int k = 0; k < i; k++) EXPECT_STRNE(ColorKeyNames[i], ColorKeyNames[k]);
    boldable += IsBoldable(i);
  }
  EXPECT_EQ(COLOR_BOLDABLE_COUNT, boldable);
  EXPECT_TRUE(IsBoldable(COLOR_COMMENT) && IsBoldable(COLOR_STRING) && IsBoldable(COLOR_CAPTION5));
  EXPECT_FALSE(IsBoldable(COLOR_TEXT) || IsBoldable(COLOR_WORD1_BACK) || IsBoldable(-1));
  for (const ColorPageRow &r : ColorPageRows) {
    EXPECT_TRUE(r.color >= 0 && r.color < COLOR_COUNT) << r.label;
    EXPECT_TRUE(r.back == COLOR_NO_BACK || (r.back >= 0 && r.back < COLOR_COUNT)) << r.label;
  }
  EXPECT_EQ(COLOR_NUM, ColorPageRows[31].color);
  EXPECT_EQ(COLOR_WORD6_BACK, ColorPageRows[16].back);
}

TEST(ColorTable, ParseColorValue) {
  static const struct {
    const char *text;
    int ok;
    uint32_t want;
  } cases[] = {
      {"1 2 3", 1, 0x030201},      {"255 255 255", 1, 0xFFFFFF}, {"  0\t10  200", 1, 0xC80A00},
      {"0 0 0 junk", 1, 0},        {"256 0 0", 0, 0},            {"1 2", 0, 0},
      {"", 0, 0},                  {"-1 0 0", 0, 0},             {"a b c", 0, 0},
      {"99999999999 0 0", 0, 0},   {"1,2,3", 0, 0},
  };
  for (const auto &c : cases) {
    uint32_t v = 0x12345678;
    EXPECT_EQ(c.ok, ParseColorValue(c.text, &v)) << c.text;
    EXPECT_EQ(c.ok ? c.want : 0x12345678u, v) << c.text;
  }
}

TEST_F(ColorSectionTest, ReadKeepsDefaultsForBadValues) {
  writeProfile(
      "UseColorBitmap=1\r\nText=10 20 30\r\nTextBack=300 0 0\r\nStatus=1 2\r\n"
      "Comment=-5 0 0\r\nNumBack=7 8 9\r\nRGB1=1 1 1\r\nRGB2=256 1 1\r\n"
      "CustRGB3=4 5 6\r\nBoldComment=1\r\nBoldWord1=0\r\nBoldString=yes\r\nBoldText=1\r\n");
  read();
  EXPECT_EQ(1, Colors.useColorBitmap);
  EXPECT_EQ(RgbColor(10, 20, 30), Colors.color[COLOR_TEXT]);
  EXPECT_EQ(ColorDefaults[COLOR_TEXT_BACK], Colors.color[COLOR_TEXT_BACK]) << "above 255";
  EXPECT_EQ(ColorDefaults[COLOR_STATUS], Colors.color[COLOR_STATUS]) << "two numbers";
  EXPECT_EQ(ColorDefaults[COLOR_COMMENT], Colors.color[COLOR_COMMENT]) << "below 0";
  EXPECT_EQ(RgbColor(7, 8, 9), Colors.color[COLOR_NUM_BACK]);
  EXPECT_EQ(RgbColor(1, 1, 1), Colors.palette[0]);
  EXPECT_EQ(PaletteDefaults[1], Colors.palette[1]);
  EXPECT_EQ(RgbColor(4, 5, 6), Colors.custom[2]);
  EXPECT_EQ(0u, Colors.custom[0]);
  EXPECT_EQ(1, Colors.bold[COLOR_COMMENT]);
  EXPECT_EQ(0, Colors.bold[COLOR_WORD1]);
  EXPECT_EQ(0, Colors.bold[COLOR_STRING]) << "only \"1\" is bold";
  EXPECT_EQ(0, Colors.bold[COLOR_TEXT]) << "Text is not boldable";
  EXPECT_EQ(0, std::memcmp(Colors.asRead, Colors.color, sizeof Colors.color));

  // A second read starts from the defaults again: nothing of the first stays.
  writeProfile("UseColorBitmap=0\r\n");
  read();
  EXPECT_EQ(0, Colors.useColorBitmap);
  EXPECT_EQ(ColorDefaults[COLOR_TEXT], Colors.color[COLOR_TEXT]);
  EXPECT_EQ(PaletteDefaults[0], Colors.palette[0]);
  EXPECT_EQ(0u, Colors.custom[2]);
  EXPECT_EQ(0, Colors.bold[COLOR_COMMENT]);
}

// Changed colours only (or all on a complete write); custom and bold always;
// what is written reads back the same.
TEST_F(ColorSectionTest, WriteChangedOrAllAndReadBack) {
  writeProfile("Word3=1 2 3\r\n");
  read();
  Colors.color[COLOR_MARK] = RgbColor(9, 8, 7);
  Colors.custom[15] = RgbColor(1, 0, 0);
  Colors.bold[COLOR_CAPTION2] = 1;
  std::string text = written(0);
  EXPECT_NE(std::string::npos, text.find("Mark=9 8 7\r\n"));
  EXPECT_EQ(std::string::npos, text.find("\nWord3=")) << "unchanged since it was read";
  EXPECT_EQ(std::string::npos, text.find("\nText="));
  EXPECT_NE(std::string::npos, text.find("CustRGB1=0 0 0\r\n"));
  EXPECT_NE(std::string::npos, text.find("CustRGB16=1 0 0\r\n"));
  EXPECT_NE(std::string::npos, text.find("BoldCaption2=1\r\n"));
  EXPECT_NE(std::string::npos, text.find("BoldComment=0\r\n"));
  EXPECT_EQ(std::string::npos, text.find("\nRGB1=")) << "the palette is never written";
  EXPECT_EQ(std::string::npos, text.find("UseColorBitmap"));

  ColorTable before = Colors;
  read();
  EXPECT_EQ(0, std::memcmp(before.color, Colors.color, sizeof Colors.color));
  EXPECT_EQ(0, std::memcmp(before.custom, Colors.custom, sizeof Colors.custom));
  EXPECT_EQ(0, std::memcmp(before.bold, Colors.bold, sizeof Colors.bold));

  text = written(1);
  for (int i = 0; i < COLOR_COUNT; i++)
    EXPECT_NE(std::string::npos, text.find("\n" + std::string(ColorKeyNames[i]) + "="))
        << ColorKeyNames[i];
  EXPECT_NE(std::string::npos, text.find("Word3=1 2 3\r\n"));
  EXPECT_NE(std::string::npos, text.find("Text=255 255 255\r\n"));
}

TEST(ColorTable, SampleColorsAndAccessors) {
  ColorTable saved = Colors;
  for (int i = 0; i < COLOR_COUNT; i++) Colors.color[i] = (uint32_t)i;
  static const struct {
    int id, color, back;
  } cases[] = {
      {24910, COLOR_CAPTION1, COLOR_CAPTION1_BACK}, {24914, COLOR_CAPTION5, COLOR_CAPTION5_BACK},
      {27813, COLOR_WORD1, COLOR_WORD1_BACK},       {27818, COLOR_WORD6, COLOR_WORD6_BACK},
      {27819, COLOR_COMMENT, COLOR_COMMENT_BACK},   {27820, COLOR_STRING, COLOR_STRING_BACK},
      {24909, -1, -1},                              {24915, -1, -1},
      {27812, -1, -1},                              {27821, -1, -1},
  };
  for (const auto &c : cases) {
    uint32_t fg = 999, bg = 999;
    GetSampleColors(c.id, &fg, &bg);
    EXPECT_EQ(c.color < 0 ? 999u : (uint32_t)c.color, fg) << c.id;
    EXPECT_EQ(c.back < 0 ? 999u : (uint32_t)c.back, bg) << c.id;
  }
  uint32_t fg = 0, bg = 0;
  GetTooltipColors(&fg, &bg);
  EXPECT_EQ((uint32_t)COLOR_TOOLTIP, fg);
  EXPECT_EQ((uint32_t)COLOR_TOOLTIP_BACK, bg);
  GetDictionaryColors(&fg, &bg);
  EXPECT_EQ((uint32_t)COLOR_DICTIONARY, fg);
  EXPECT_EQ((uint32_t)COLOR_DICTIONARY_BACK, bg);
  EXPECT_EQ((uint32_t)COLOR_UNDERLINE, UnderlineColor());
  EXPECT_EQ((uint32_t)COLOR_TEXT_BACK, TextBackColor());
  Colors = saved;
}

// ---- the colour page's working copy -----------------------------------------------

int PageChanges, PageHow;
void CountPageChange(int how) {
  PageChanges++;
  PageHow = how;
}

// OK copies only what differs, and reports only a real change: without
// changes no window is repainted.
TEST(ColorPage, WorkingCopyAndApply) {
  ColorTable saved = Colors;
  Colors = ColorTable();
  std::memcpy(Colors.color, ColorDefaults, sizeof Colors.color);
  std::memcpy(Colors.asRead, ColorDefaults, sizeof Colors.asRead);
  std::memcpy(Colors.palette, PaletteDefaults, sizeof Colors.palette);
  Colors.asRead[COLOR_TAB] = RgbColor(1, 2, 3);
  ColorPageHook.colorsChanged = CountPageChange;
  PageChanges = 0;

  ColorPageState page;
  ColorPageBegin(&page);
  EXPECT_EQ(COLOR_APPLY_NOTHING, ColorPageApply(&page));
  EXPECT_EQ(0, PageChanges);

  ColorPageSetColor(&page, 2, 1, RgbColor(9, 9, 9));   // "タブ" has no background
  ColorPageSetBold(&page, 0, 1);                       // Text is not boldable
  ColorPageSetColor(&page, 40, 0, RgbColor(9, 9, 9));  // no such row
  EXPECT_EQ(COLOR_APPLY_NOTHING, ColorPageApply(&page));
  EXPECT_EQ(0, PageChanges);

  ColorPageSetBold(&page, 17, 1);  // "コメント"
  EXPECT_EQ(COLOR_APPLY_BOLD, ColorPageApply(&page));
  EXPECT_EQ(1, Colors.bold[COLOR_COMMENT]);
  EXPECT_EQ(1, PageChanges);
  EXPECT_EQ(COLOR_APPLY_BOLD, PageHow);

  ColorPageSetColor(&page, 17, 1, RgbColor(0, 0, 1));
  ColorPageSetColor(&page, 11, 0, RgbColor(0, 0, 2));  // "キーワード1"
  EXPECT_EQ(COLOR_APPLY_COLORS, ColorPageApply(&page));
  EXPECT_EQ(RgbColor(0, 0, 1), Colors.color[COLOR_COMMENT_BACK]);
  EXPECT_EQ(RgbColor(0, 0, 2), Colors.color[COLOR_WORD1]);
  EXPECT_EQ(2, PageChanges);

  // Reset takes the colours as read; bold flags stay.
  ColorPageReset(&page);
  EXPECT_EQ(RgbColor(1, 2, 3), page.color[COLOR_TAB]);
  EXPECT_EQ(ColorDefaults[COLOR_WORD1], page.color[COLOR_WORD1]);
  EXPECT_EQ(1, page.bold[COLOR_COMMENT]);

  // The sample: the row's background, TextBack without one, marks solid.
  uint32_t fg = 0, bg = 0;
  ColorPageSample(&page, 17, &fg, &bg);
  EXPECT_EQ(page.color[COLOR_COMMENT], fg);
  EXPECT_EQ(page.color[COLOR_COMMENT_BACK], bg);
  ColorPageSample(&page, 2, &fg, &bg);
  EXPECT_EQ(page.color[COLOR_TEXT_BACK], bg);
  for (int row : {8, 9, 10}) {
    ColorPageSample(&page, row, &fg, &bg);
    EXPECT_EQ(fg, bg) << row;
    EXPECT_EQ(page.color[ColorPageRows[row].color], fg) << row;
  }

  EXPECT_EQ(7, PaletteIndexOf(RgbColor(255, 255, 255)));
  EXPECT_EQ(-1, PaletteIndexOf(RgbColor(1, 2, 3)));
  for (int e = 0; e < COLOR_PALETTE_SIZE; e++) {
    bool white = e == 0 || e == 1 || (e >= 8 && e <= 15);
    EXPECT_EQ(white ? RgbColor(255, 255, 255) : 0u, PaletteFrameColor(e)) << e;
  }
  ColorPageHook = ColorPageHooks();
  Colors = saved;
}

// ---- the one-line scanner ----------------------------------------------------------

int Scan(const std::string &s, int in) {
  return ScanCommentState((const uint8_t *)s.data(), (int)s.size(), in);
}

TEST(CommentScan, OneLine) {
  static const struct {
    const char *id;
    std::string text;
    int in, want;
  } cases[] = {
      {"plain", "int a;", 0, 0},
      {"opens", "int a; /* x", 0, 1},
      {"opens and closes", "a /* x */ b", 0, 0},
      {"closes", "x */ int a;", 1, 0},
      {"stays inside", "no end here", 1, 1},
      {"reopens", "x */ a /* y", 1, 1},
      {"in a string", "s = \"/*\";", 0, 0},
      {"escaped quote", "s = \"\\\" /*\";", 0, 0},
      {"in a char literal", "c = '/'; d = '*'; e = '/*';", 0, 0},
      {"after a line comment", "a; // /* no", 0, 0},
      {"line comment inside a block", "// */ still", 1, 0},  // "//" means nothing inside
      {"string inside a block", "\" */", 1, 0},
      {"stray close then star", "a */* b", 0, 0},   // "*/" taken as a pair, "*" alone
      {"stray close then open", "a */ /* b", 0, 1},
      {"unfinished string", "s = \"abc /*", 0, 0},
      {"slash at the end", "a /", 0, 0},
      {"star slash split", "*", 1, 1},
      {"close right after open", "/*/ x", 0, 1},  // the '/' of "/*" is not reused
      {"open after close", "*//*", 1, 1},
      {"trail byte '*' of a double-byte character", "\x81*/", 1, 1},  // lead + '*' is one char
      {"trail byte '\\' in a string", "\"\x95\\\" /*", 0, 1},  // 0x95 0x5C ends at the quote
      {"escape pair", "\xff\x81*/", 1, 0},                     // 0xFF 0x81 then "*/"
  };
  for (const auto &c : cases) EXPECT_EQ(c.want, Scan(c.text, c.in)) << c.id;
}

// ---- the document pass -------------------------------------------------------------------

// The flags every line should have, worked out line by line.
std::vector<int> ReferenceFlags(const std::vector<std::string> &lines) {
  std::vector<int> out;
  int in = 0;
  for (const std::string &s : lines) {
    out.push_back(in);
    in = Scan(s, in);
  }
  return out;
}

std::vector<int> DocFlags(Document *doc) {
  std::vector<int> out;
  for (const StoreTestLine &l : StoreTestLines(doc)) out.push_back((l.flags & LINE_IN_COMMENT) ? 1 : 0);
  return out;
}

std::vector<std::string> DocTexts(Document *doc) {
  std::vector<std::string> out;
  for (const StoreTestLine &l : StoreTestLines(doc)) out.push_back(l.text);
  return out;
}

int Invalidations;
void CountInvalidate(Document *) { Invalidations++; }
int EscapeAfter;  // Escape is pressed at this look (1 = the first), 0 never
int EscapeLooks;
bool ScriptedEscape() { return EscapeAfter && ++EscapeLooks >= EscapeAfter; }

struct CommentStateTest : ::testing::Test {
  Document *doc = &DocumentTable[3];
  void SetUp() override {
    StoreTestUp(160);  // ten blocks: long documents swap
    ModeBits = 0;
    Invalidations = 0;
    EscapeAfter = EscapeLooks = 0;
    ColorHook.invalidateDoc = CountInvalidate;
    ColorHook.escapePressed = ScriptedEscape;
  }
  void TearDown() override {
    ColorHook = ColorHooks();
    ModeBits = 0;
    StoreTestDown();
  }
  void open(const std::vector<std::string> &lines) {
    ASSERT_TRUE(StoreTestFill(doc, lines, "a.c"));
    doc->language = LANGUAGE_C;
    doc->colorComments = 1;
    doc->windowRows = 20;
    doc->bytesInMemory = 0;
    for (const std::string &s : lines) doc->bytesInMemory += (uint32_t)s.size() + 2;
  }
  void replace(int32_t row, int32_t offset, int32_t del, const std::string &text) {
    ASSERT_EQ(1, ReplaceInLine(doc, row, offset, del, (const uint8_t *)text.data(),
                               (int32_t)text.size(), LINE_FLAGS_KEEP));
  }
  // Lines i..j of the document agree with the reference.
  void expectRange(int from, int to, const char *what) {
    std::vector<int> want = ReferenceFlags(DocTexts(doc)), got = DocFlags(doc);
    for (int i = from; i < to && i < (int)want.size(); i++)
      ASSERT_EQ(want[i], got[i]) << what << ": line " << i;
  }
};

// A long document spanning blocks (and the swap) with comments that open
// and close across lines and across block boundaries, strings holding "/*".
std::vector<std::string> LongC(int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; i++) {
    std::string s = "int v" + std::to_string(i) + " = " + std::to_string(i * 7) + ";";
    if (i % 97 == 5) s += " /* opens";
    if (i % 97 == 40) s += " closes */ x = 1;";
    if (i % 53 == 7) s = "char *s = \"/* not a comment\"; // " + std::to_string(i);
    lines.push_back(s + std::string(60, ' '));
  }
  return lines;
}

TEST_F(CommentStateTest, FullModeSettlesAFreshDocumentAcrossBlocks) {
  std::vector<std::string> lines = LongC(3000);
  open(lines);
  ASSERT_GT(doc->blocksUsed, 10) << "more blocks than the pool holds";
  ASSERT_EQ(0, doc->colorFirstRow);
  ASSERT_EQ(-1, doc->colorLastRow);
  EXPECT_EQ(0, UpdateCommentState(doc, -1, 0)) << "the timer's pass never repaints";
  EXPECT_EQ(ReferenceFlags(lines), DocFlags(doc));
  EXPECT_EQ(-1, doc->colorFirstRow) << "nothing pending";
  EXPECT_EQ(0, doc->colorLastRow);
  EXPECT_EQ(0, Invalidations);
  EXPECT_EQ(0, UpdateCommentState(doc, 0, 20)) << "nothing pending: nothing to do";
}

// The lines of a partly read file that are still to come arrive with no
// flags: the last line held stays pending for them.
TEST_F(CommentStateTest, PartlyReadFileKeepsItsLastLinePending) {
  open({"a;", "/* open", "b;", "c;"});
  doc->fullyRead = 0;
  UpdateCommentState(doc, -1, 0);
  EXPECT_EQ((std::vector<int>{0, 0, 1, 1}), DocFlags(doc));
  EXPECT_EQ(3, doc->colorFirstRow);
  EXPECT_EQ(-1, doc->colorLastRow);
  ASSERT_TRUE(StoreTestAppend(doc, "d; */"));  // the loader's next part
  ASSERT_TRUE(StoreTestAppend(doc, "e;"));
  UpdateCommentState(doc, -1, 0);
  EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 1, 0}), DocFlags(doc));
  doc->fullyRead = 1;
  UpdateCommentState(doc, -1, 0);
  EXPECT_EQ(-1, doc->colorFirstRow);
}

// A paint settles the rows shown at once and leaves the rest pending to the
// end of the text; the timer's pass then does the rest.
TEST_F(CommentStateTest, PaintFirstThenTheTimer) {
  std::vector<std::string> lines = LongC(2000);
  open(lines);
  doc->topRow = 100;
  EXPECT_EQ(1, UpdateCommentState(doc, 100, 120));
  EXPECT_EQ(1, Invalidations);
  expectRange(0, 122, "paint");
  EXPECT_GT(doc->colorFirstRow, 120);
  EXPECT_EQ(-1, doc->colorLastRow) << "a paint keeps \"to the end\" pending";
  EXPECT_NE(ReferenceFlags(lines), DocFlags(doc)) << "the rows below are not done yet";
  UpdateCommentState(doc, -1, 0);
  EXPECT_EQ(ReferenceFlags(lines), DocFlags(doc));
}

// Typing "/*" at the top recolours the window at once and the rows below on
// the next timer pass; closing it again undoes both.
TEST_F(CommentStateTest, EditAtTheTopChangesTheStateFurtherDown) {
  std::vector<std::string> lines;
  for (int i = 0; i < 1500; i++) lines.push_back("x = " + std::to_string(i) + "; // c");
  open(lines);
  UpdateCommentState(doc, -1, 0);
  ASSERT_EQ(std::vector<int>(1500, 0), DocFlags(doc));

  replace(0, 0, 0, "/*");
  EXPECT_EQ(0, doc->colorFirstRow) << "the edit left its row pending";
  EXPECT_EQ(1, UpdateCommentState(doc, 0, 20));
  expectRange(0, 22, "paint after the edit");
  std::vector<int> flags = DocFlags(doc);
  EXPECT_EQ(0, flags[1000]) << "far rows wait for the timer";
  EXPECT_EQ(0, UpdateCommentState(doc, -1, 0));
  expectRange(0, 1500, "timer after the edit");
  EXPECT_EQ(1, DocFlags(doc)[1499]);

  // "*/" on line 700 ends it there: lines below return to code.
  replace(700, 0, 0, "*/");
  UpdateCommentState(doc, -1, 0);
  expectRange(0, 1500, "closed at 700");
  EXPECT_EQ(1, DocFlags(doc)[700]);
  EXPECT_EQ(0, DocFlags(doc)[701]);

  // Removing the opener: everything is code again.
  replace(0, 0, 2, "");
  UpdateCommentState(doc, 0, 20);
  UpdateCommentState(doc, -1, 0);
  EXPECT_EQ(std::vector<int>(1500, 0), DocFlags(doc));
}

// A change below the window does not repaint it; with comment colouring off
// nothing is repainted either, though the flags are still kept.
TEST_F(CommentStateTest, RepaintOnlyWhenTheChangeIsShown) {
  std::vector<std::string> lines(300, "a;");
  lines[250] = "/* open";
  open(lines);
  UpdateCommentState(doc, -1, 0);
  replace(250, 0, 0, "*/ ");  // the comment no longer opens
  doc->topRow = 0;
  EXPECT_EQ(0, UpdateCommentState(doc, 0, 20)) << "rows 0-21 are unchanged";
  EXPECT_EQ(0, Invalidations);
  UpdateCommentState(doc, -1, 0);
  expectRange(0, 300, "settled");

  replace(0, 0, 0, "/*");
  doc->colorComments = 0;
  EXPECT_EQ(0, UpdateCommentState(doc, 0, 20));
  EXPECT_EQ(0, Invalidations);
  expectRange(0, 22, "flags kept without colouring");
}

// Nothing runs with the BVMODE switch, for other languages, or for documents
// holding 1 MiB or more.
TEST_F(CommentStateTest, WhenTheScannerIsOff) {
  std::vector<std::string> lines = {"/* a", "b", "c */", "d"};
  for (int c = 0; c < 3; c++) {
    open(lines);
    if (c == 0) ModeBits = 1;
    if (c == 1) doc->language = 2;
    if (c == 2) doc->bytesInMemory = COMMENT_MEMORY_LIMIT;
    EXPECT_EQ(0, UpdateCommentState(doc, -1, 0)) << c;
    EXPECT_EQ(std::vector<int>(4, 0), DocFlags(doc)) << c;
    EXPECT_EQ(0, doc->colorFirstRow) << c;
    ModeBits = 0;
    BlockTableFree(doc);
  }
  open(lines);
  doc->bytesInMemory = COMMENT_MEMORY_LIMIT - 1;
  UpdateCommentState(doc, -1, 0);
  EXPECT_EQ((std::vector<int>{0, 1, 1, 0}), DocFlags(doc));
}

// Escape stops the timer's pass; what is left stays pending and the next pass
// finishes it.  A disk message on screen stops it at once.
TEST_F(CommentStateTest, InterruptedPassKeepsTheRestPending) {
  std::vector<std::string> lines = LongC(12000);
  open(lines);
  EscapeAfter = 1;
  UpdateCommentState(doc, -1, 0);
  EXPECT_EQ(1, EscapeLooks) << "one look after 5002 lines";
  EXPECT_EQ(LineToRow(doc, COMMENT_ESCAPE_LINES), doc->colorFirstRow);
  expectRange(0, COMMENT_ESCAPE_LINES, "before Escape");
  EscapeAfter = 0;
  DiskBusyFlag = true;
  UpdateCommentState(doc, -1, 0);
  DiskBusyFlag = false;
  EXPECT_EQ(LineToRow(doc, COMMENT_ESCAPE_LINES), doc->colorFirstRow);
  UpdateCommentState(doc, -1, 0);
  EXPECT_EQ(ReferenceFlags(lines), DocFlags(doc));
  EXPECT_EQ(-1, doc->colorFirstRow);
}

// Random edits of comment and string markers anywhere, each followed by a
// paint of a random window and now and then a timer pass: the rows painted
// are always right, and after a timer pass every row is.
TEST_F(CommentStateTest, RandomEditsAgainstTheReference) {
  std::vector<std::string> lines;
  for (int i = 0; i < 800; i++) lines.push_back("v" + std::to_string(i) + " = 1;" + std::string(40, ' '));
  open(lines);
  UpdateCommentState(doc, -1, 0);
  static const char *const bits[] = {"/*", "*/", "\"", "'", "//", "\\", "*", "/", "x"};
  std::mt19937 rng(7);
  for (int step = 0; step < 400; step++) {
    int32_t total = (int32_t)doc->totalRows;
    int32_t row = (int32_t)(rng() % total);
    int kind = (int)(rng() % 10);
    if (kind == 0 && total > 50) {
      ASSERT_EQ(1, DeleteLineAt(doc, row));
    } else if (kind == 1) {
      std::string t = bits[rng() % 9];
      ASSERT_EQ(1, InsertLineAt(doc, row, (const uint8_t *)t.data(), (int32_t)t.size(), 0));
    } else {
      RowInfo r;
      ASSERT_EQ(1, GetRows(doc, row, 1, &r, nullptr));
      int32_t at = r.length ? (int32_t)(rng() % (r.length + 1)) : 0;
      int32_t del = at < r.length && rng() % 3 == 0 ? 1 : 0;
      replace(row, at, del, bits[rng() % 9]);
    }
    int32_t top = (int32_t)(rng() % doc->totalRows);
    doc->topRow = top;
    UpdateCommentState(doc, top, top + 20);
    expectRange(RowToLine(doc, top), RowToLine(doc, top) + 20, "painted rows");
    if (step % 7 == 0) {
      UpdateCommentState(doc, -1, 0);
      ASSERT_EQ(ReferenceFlags(DocTexts(doc)), DocFlags(doc)) << "step " << step;
    }
  }
}

}  // namespace
