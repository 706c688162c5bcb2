// Tests of the font module's platform-free side: section "Font", the width
// table's layout and cache, and TextWidth's answers (with a measurer that
// stands in for the system and counts its calls), folding through it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/view/font.h"
#include "editor/view/settings.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

// A proportional stand-in: 'i' 3, 'W' 11, other single bytes 7, double-byte
// characters 14 (0x88 0x9F, "亜", 15); counts calls by text.
std::map<std::string, int> Calls;
int FailAll;

int fakeWidth(const uint8_t *t, int n) {
  int w = 0;
  for (int i = 0; i < n; i++) {
    if (i + 1 < n && t[i] >= 0x81 && t[i] <= 0x9F) {
      w += t[i] == 0x88 && t[i + 1] == 0x9F ? 15 : 14;
      i++;
    } else {
      w += t[i] == 'i' ? 3 : t[i] == 'W' ? 11 : 7;
    }
  }
  return w;
}

int fakeDocument(Document *, const uint8_t *t, int n, int32_t *width) {
  Calls[std::string((const char *)t, n)]++;
  if (FailAll) return -1;
  *width = fakeWidth(t, n);
  return 0;
}

int fakePrinter(const uint8_t *t, int n, int32_t *width) {
  Calls["printer:" + std::string((const char *)t, n)]++;
  *width = 2 * fakeWidth(t, n);
  return 0;
}

struct FontTest : ::testing::Test {
  Document *doc = &DocumentTable[4];
  void SetUp() override {
    StoreTestUp();
    Calls.clear();
    FailAll = 0;
    FontMeasure.document = fakeDocument;
    FontMeasure.printer = fakePrinter;
    ASSERT_TRUE(StoreTestOpen(doc));
    doc->fixedCells = 0;
    doc->cellWidth = 7;
  }
  void TearDown() override {
    DocumentWidthTableFree(doc);
    FontMeasure = FontMeasurer();
    FoldTextWidth = nullptr;
    StoreTestDown();
  }
  int width(const std::string &s) { return TextWidth(doc, (const uint8_t *)s.data(), (int)s.size()); }
  std::string log() { return ReadWholeFile(std::string(ProgramDir) + "/BVWERROR.LOG"); }
};

TEST(FontSection, DefaultsAndRoundTrip) {
  RegistryLoadNum = 0;
  std::string dir = TestTempDir("FontSectionRoundTrip"), path = dir + "/BVW.INI";
  WriteWholeFile(path, "[Font]\r\nTextName=IPAGothic\r\nListName=IPAMincho\r\nListHeight=14\r\n");
  ProfileHandle *h = SettingsOpenRead(path.c_str());
  ASSERT_NE(nullptr, h);
  FontSettingsRead(h);
  SettingsClose(h);
  int height = 0;
  EXPECT_STREQ("IPAGothic", FontTextSetting(&height));
  EXPECT_EQ(18, height) << "TextHeight's default";
  EXPECT_STREQ("FixedSys", FontToolBarSetting(&height)) << "no face: FixedSys";
  EXPECT_EQ(SystemFixedHeight, height) << "at the system fixed font's height";
  EXPECT_STREQ("IPAMincho", FontListSetting(&height));
  EXPECT_EQ(14, height);

  // Written: the bar and list keys always, the text keys only on a full save.
  std::snprintf(FontSetting.toolBarName, FONT_SETTING_SIZE, "%s", "IPAゴシック");
  std::snprintf(FontSetting.textHeight, FONT_SETTING_SIZE, "%s", "24");
  for (int complete = 0; complete < 2; complete++) {
    std::string out = dir + "/out" + std::to_string(complete) + ".INI";
    ProfileHandle *w = SettingsOpenWrite(out.c_str());
    ASSERT_NE(nullptr, w);
    FontSettingsWrite(w, complete);
    ASSERT_EQ(1, SettingsCloseSave(w, out.c_str()));
    std::string text = ReadWholeFile(out);
    EXPECT_NE(std::string::npos, text.find("ToolBarName=IPAゴシック\r\n")) << complete;
    EXPECT_NE(std::string::npos, text.find("ListHeight=14\r\n")) << complete;
    EXPECT_EQ(complete != 0, text.find("TextHeight=24\r\n") != std::string::npos) << complete;
    EXPECT_EQ(complete != 0, text.find("TextName=IPAGothic\r\n") != std::string::npos) << complete;
  }
  std::string full = dir + "/out1.INI";
  FontSettingsFree();
  h = SettingsOpenRead(full.c_str());
  FontSettingsRead(h);
  SettingsClose(h);
  EXPECT_STREQ("IPAゴシック", FontToolBarSetting(&height));
  EXPECT_STREQ("24", FontSetting.textHeight);
  FontSettingsFree();
}

TEST(FontSection, HeightsAndLineSpacing) {
  EXPECT_EQ(10, ClampFontHeight(5));
  EXPECT_EQ(99, ClampFontHeight(150));
  EXPECT_EQ(18, ClampFontHeight(18));
  static const int want[] = {0, 1, 2, 3, 4, 5, 3, 4, 5, 8, 0};  // height 16
  for (int c = 0; c <= 10; c++) EXPECT_EQ(want[c], LineSpacingPixels(c, 16)) << c;
  EXPECT_EQ(0, LineSpacingPixels(-1, 16));
}

// The cache's layout: the two code ranges and what falls outside.
TEST(WidthTable, Index) {
  static const struct {
    unsigned code;
    int want;
  } cases[] = {
      {0x8140, 256},           {0x9FFC, 0x9FFC - 0x8140 + 256}, {0xE040, 0xE040 - 0xC140 + 256},
      {0xFCFC, 0xFCFC - 0xC140 + 256}, {0x8100, -1},              {0x40, -1},
      {0xC140, -1},            {0xDFFF, -1},
  };
  for (const auto &c : cases) EXPECT_EQ(c.want, WidthTableIndex(c.code)) << std::hex << c.code;
  for (unsigned code = 0; code < 0x10000; code++) {
    int i = WidthTableIndex(code);
    ASSERT_TRUE(i == -1 || (i >= 256 && i < WIDTH_TABLE_SIZE)) << code;
  }
  // The two ranges never share an entry among real lead bytes.
  EXPECT_LT(WidthTableIndex(0x9FFC), WidthTableIndex(0xE040));
}

TEST_F(FontTest, SingleBytePartAndDigits) {
  ASSERT_EQ(1, DocumentWidthTable(doc));
  const uint8_t *t = (const uint8_t *)doc->widthCache;
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(3, t['i']);
  EXPECT_EQ(11, t['W']);
  EXPECT_EQ(2, Calls["I"]) << "'I' itself and 0x09, measured as 'I' (+64)";
  EXPECT_EQ(0, Calls["\t"]);
  EXPECT_EQ(7, t[0x81]) << "a lead byte alone is measured as 'x'";
  EXPECT_GT(Calls["x"], 0);
  EXPECT_EQ(0, t[WidthTableIndex(0x82A0)]) << "double-byte entries start unmeasured";
  EXPECT_EQ(7, doc->digitWidth);
  for (int k = 256; k < WIDTH_TABLE_SIZE; k++) ASSERT_EQ(0, t[k]);

  // A fixed-cell document gets no table; a failing measurer none either.
  doc->fixedCells = 1;
  EXPECT_EQ(1, DocumentWidthTable(doc));
  EXPECT_EQ(nullptr, doc->widthCache);
  doc->fixedCells = 0;
  FailAll = 1;
  EXPECT_EQ(0, DocumentWidthTable(doc));
  EXPECT_EQ(nullptr, doc->widthCache);
}

// Sums from the table; a double-byte character is measured once, then taken
// from the cache; an escape pair counts as its two hexadecimal digits.
TEST_F(FontTest, SumsAndTheDoubleByteCache) {
  ASSERT_EQ(1, DocumentWidthTable(doc));
  Calls.clear();
  EXPECT_EQ(3 + 11 + 7, width("iWa"));
  EXPECT_EQ(14, width("あ"));
  EXPECT_EQ(14 * 3 + 15, width("ああ亜あ"));
  EXPECT_EQ(1, Calls["あ"]) << "measured once";
  EXPECT_EQ(1, Calls["亜"]);
  EXPECT_EQ(15, ((uint8_t *)doc->widthCache)[WidthTableIndex(0x889F)]);
  EXPECT_EQ(7 + 7, width("\xff\x80")) << "shown as \"80\"";
  EXPECT_EQ(0, Calls["\xff\x80"]);
  EXPECT_EQ(7 + 7, width("a\x81")) << "a lead byte at the end: one byte, as 'x'";
  EXPECT_EQ(0, width(""));

  // A code outside the cache (a lead byte with a trail below 0x40) is
  // measured on every call.
  EXPECT_EQ(14, width("\x81\x21"));
  EXPECT_EQ(14, width("\x81\x21"));
  EXPECT_EQ(2, Calls["\x81\x21"]);
}

// Widths past a byte (a large font on a fine printer): a double-byte width
// is then measured every time, not cut to fit; a font whose single-byte
// widths do not fit gets no table at all.
TEST(WidthTable, WidthsPastAByte) {
  auto huge = [](void *, const uint8_t *t, int n, int32_t *w) {
    *w = n == 2 ? 300 : t[0] == 'W' ? 40 : 20;
    return 0;
  };
  uint8_t *table = WidthTableMake(huge, nullptr);
  ASSERT_NE(nullptr, table);
  const uint8_t kana[] = {0x82, 0xA0};
  EXPECT_EQ(300, WidthTableSum(table, kana, 2, huge, nullptr));
  EXPECT_EQ(300, WidthTableSum(table, kana, 2, huge, nullptr)) << "the same on the second call";
  EXPECT_EQ(0, table[WidthTableIndex(0x82A0)]);
  std::free(table);
  auto wide = [](void *, const uint8_t *t, int, int32_t *w) {
    *w = t[0] == 'W' ? 256 : 20;
    return 0;
  };
  EXPECT_EQ(nullptr, WidthTableMake(wide, nullptr));
}

TEST_F(FontTest, WithoutATableTheSystemMeasures) {
  EXPECT_EQ(3 + 14, width("iあ"));
  EXPECT_EQ(1, Calls["iあ"]);
}

// Fixed cells, no document and failures: traced, and 10 pixels.
TEST_F(FontTest, ErrorsAnswerTenPixels) {
  size_t before = log().size();
  doc->fixedCells = 1;
  EXPECT_EQ(FONT_FAILED_WIDTH, width("abc"));
  EXPECT_EQ(FONT_FAILED_WIDTH, TextWidth(nullptr, (const uint8_t *)"abc", 3));
  doc->fixedCells = 0;
  FailAll = 1;
  EXPECT_EQ(FONT_FAILED_WIDTH, width("abc"));
  std::string after = log().substr(before);
  size_t n = 0;
  for (size_t p = after.find("@(#)font"); p != std::string::npos; p = after.find("@(#)font", p + 1)) n++;
  EXPECT_EQ(3u, n) << after;
  EXPECT_EQ(1, Calls["abc"]) << "only the failing call reached the measurer";
}

// While printing, the printer's table is used for every document.
TEST_F(FontTest, PrinterTableWhileActive) {
  PrinterWidthTable = WidthTableMake([](void *, const uint8_t *t, int n, int32_t *w) {
    return fakePrinter(t, n, w);
  }, nullptr);
  PrinterWidthsActive = 1;
  EXPECT_EQ(2 * (3 + 11), TextWidth(nullptr, (const uint8_t *)"iW", 2));
  EXPECT_EQ(28, width("あ"));
  EXPECT_EQ(28, width("あ"));
  EXPECT_EQ(1, Calls["printer:あ"]);
  free(PrinterWidthTable);
  PrinterWidthTable = nullptr;
  EXPECT_EQ(2 * 3, TextWidth(nullptr, (const uint8_t *)"i", 1)) << "no table: the printer DC";
  PrinterWidthsActive = 0;
}

// Folding measures proportional rows through TextWidth: a row of narrow
// letters holds more bytes than a row of wide ones.
TEST_F(FontTest, FoldingMeasuresThroughTextWidth) {
  ASSERT_EQ(1, DocumentWidthTable(doc));
  FoldTextWidth = TextWidth;
  doc->foldWidth = 20;  // 20 cells of 7 pixels: 140 pixels
  std::string narrow(60, 'i'), wide(60, 'W');
  EXPECT_EQ(2, RowsOfLine(doc, (const uint8_t *)narrow.data(), 60));  // 46 per row
  EXPECT_EQ(5, RowsOfLine(doc, (const uint8_t *)wide.data(), 60));    // 12 per row
  EXPECT_EQ(12, FirstRowLength(doc, (const uint8_t *)wide.data(), 60));
  std::string kana;
  for (int k = 0; k < 12; k++) kana += "あ";
  EXPECT_EQ(20, FirstRowLength(doc, (const uint8_t *)kana.data(), (int)kana.size()))
      << "ten characters of 14 pixels";
}

// Which faces the font dialog lists, by kind and settings (Japanese mode).
TEST(FaceList, AcceptsByKindAndSettings) {
  const uint32_t TT = 4;
  static const struct {
    const char *id;
    FaceCandidate c;
    int pro, tate, kind, want;
  } cases[] = {
      {"fixed Japanese", {"IPAGothic", 128, 0, TT, 0}, 0, 0, FONT_KIND_TEXT, 1},
      {"other charset", {"DejaVu Sans Mono", 0, 0, TT, 0}, 0, 0, FONT_KIND_TEXT, 0},
      {"proportional", {"IPAPGothic", 128, 1, TT, 0}, 0, 0, FONT_KIND_TEXT, 0},
      {"proportional allowed", {"IPAPGothic", 128, 1, TT, 0}, 1, 0, FONT_KIND_TEXT, 1},
      {"vertical", {"@IPAGothic", 128, 0, TT, 0}, 0, 0, FONT_KIND_TEXT, 0},
      {"vertical allowed", {"@IPAGothic", 128, 0, TT, 0}, 0, 1, FONT_KIND_TEXT, 1},
      {"vertical proportional", {"@IPAPGothic", 128, 1, TT, 0}, 1, 1, FONT_KIND_TEXT, 0},
      {"type bit 8", {"Odd", 128, 0, 0x100, 0}, 0, 0, FONT_KIND_TEXT, 0},
      {"tool bar: vertical", {"@IPAGothic", 128, 0, TT, 0}, 1, 1, FONT_KIND_TOOLBAR, 0},
      {"list: proportional", {"IPAPGothic", 128, 1, TT, 0}, 1, 1, FONT_KIND_LIST, 0},
      {"list: fixed", {"IPAGothic", 128, 0, TT, 0}, 1, 1, FONT_KIND_LIST, 1},
  };
  for (const auto &c : cases) {
    FontListPro = c.pro;
    FontListTate = c.tate;
    EXPECT_EQ(c.want, FaceListAccepts(&c.c, c.kind)) << c.id;
  }
  FaceCandidate odd = {"Odd", 128, 0, 0x100, 0};
  ModeBits = 0x4000;
  EXPECT_EQ(1, FaceListAccepts(&odd, FONT_KIND_TEXT)) << "BVMODE 0x4000 lists them";
  ModeBits = 0;
  FontListPro = FontListTate = 0;
}

TEST(FaceList, PrefixesOrderAndLookup) {
  static FaceList list;
  list.count = 0;
  FontListPro = FontListTate = 1;
  const FaceCandidate faces[] = {
      {"@IPAGothic", 128, 0, 4, 0}, {"IPAMincho", 128, 0, 4, 0}, {"IPAGothic", 128, 0, 4, 0},
      {"Printer Font", 128, 0, 2, 1}, {"IPAGothic", 128, 0, 4, 0}, {"", 128, 0, 4, 0},
  };
  int added = 0;
  for (const FaceCandidate &f : faces) added += FaceListAdd(&list, &f, FONT_KIND_TEXT, 1);
  EXPECT_EQ(4, added) << "no name twice, no empty name";
  FaceListSort(&list);
  ASSERT_EQ(4, list.count);
  EXPECT_STREQ("◆Printer Font", list.shown[0]) << "device fonts first in printer mode";
  EXPECT_STREQ("　IPAGothic", list.shown[1]);
  EXPECT_STREQ("　@IPAGothic", list.shown[2]) << "after the horizontal face of its name";
  EXPECT_STREQ("　IPAMincho", list.shown[3]);
  EXPECT_STREQ("IPAMincho", FaceListName(&list, 3));
  EXPECT_EQ(1, FaceListFind(&list, "IPAGothic", 0));
  EXPECT_EQ(-1, FaceListFind(&list, "", 0)) << "FixedSys is not listed";
  FaceCandidate fixedSys = {"FixedSys", 128, 0, 1, 0};
  FaceListAdd(&list, &fixedSys, FONT_KIND_TEXT, 0);
  EXPECT_EQ(4, FaceListFind(&list, nullptr, 0));
  FontListPro = FontListTate = 0;

  EXPECT_EQ(3, SizeListPick(ScalableScreenSizes, 8, 18));
  EXPECT_EQ(3, SizeListPick(ScalableScreenSizes, 8, 19)) << "the largest not above";
  EXPECT_EQ(0, SizeListPick(ScalableScreenSizes, 8, 5));
  EXPECT_EQ(7, SizeListPick(ScalableScreenSizes, 8, 99));

  EXPECT_EQ(1, FaceLooksProportional("ＭＳ Ｐゴシック"));
  EXPECT_EQ(1, FaceLooksProportional("System"));
  EXPECT_EQ(0, FaceLooksProportional("ＭＳ ゴシック"));
  EXPECT_EQ(0, FaceLooksProportional("\x83\x82o")) << "a trail byte 0x82 and 'o' are no \"Ｐ\"";
  EXPECT_EQ(1, FaceLooksVertical("@ＭＳ ゴシック"));
}

}  // namespace
