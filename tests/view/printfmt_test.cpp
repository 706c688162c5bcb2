// Print formats: the keys of Print1..Print5 over real profile files (a first
// start, ranges, the device point size, empty names and character sets), the
// preview place of section Print, and a read -> write -> read round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/commands/mode.h"
#include "editor/view/printfmt.h"
#include "lib/yprofile.h"
#include "tests/support/testutil.h"

namespace {

// Field by field (the record has padding that memcmp would compare).
void ExpectSameFormat(const PrintFormat &a, const PrintFormat &b) {
// The message is the field's own text, so a failure names the field that differs. Each expansion
// ends in its own semicolon, which is why the uses below stand side by side without one.
#define SAME_NUMBER(field) EXPECT_EQ(a.field, b.field) << #field;
// Texts compare up to their terminating zero; bytes left behind it in the buffer do not count as a
// difference.
#define SAME_TEXT(field) EXPECT_STREQ(a.field, b.field) << #field;
  SAME_NUMBER(width) SAME_NUMBER(height) SAME_NUMBER(spaceTop) SAME_NUMBER(spaceLeft)
  SAME_NUMBER(spaceRight) SAME_NUMBER(spaceBottom) SAME_NUMBER(spaceHeader)
  SAME_NUMBER(spaceFooter) SAME_NUMBER(spaceColumn) SAME_NUMBER(columns)
  SAME_NUMBER(lineNumbers) SAME_NUMBER(selectedOnly) SAME_NUMBER(orientation)
  for (int i = 0; i < PRINT_HEADERS; i++) {
    // Inside the loop the message reads "header[i]" literally: it tells which array failed, not
    // which index.
    SAME_TEXT(header[i]) SAME_NUMBER(headerPos[i])
  }
  SAME_NUMBER(startPage) SAME_NUMBER(pagePos) SAME_NUMBER(frame) SAME_NUMBER(topKinsokuOn)
  SAME_NUMBER(bottomKinsokuOn) SAME_NUMBER(topKinsokuCount) SAME_NUMBER(bottomKinsokuCount)
  SAME_NUMBER(wordWrap) SAME_NUMBER(ruledLines) SAME_TEXT(topKinsoku) SAME_TEXT(bottomKinsoku)
  SAME_TEXT(fontName) SAME_NUMBER(point) SAME_NUMBER(deviceHeight) SAME_TEXT(formatName)
  SAME_NUMBER(shading)
  for (int i = 0; i < PRINT_SHADES; i++) SAME_NUMBER(shade[i])
  SAME_NUMBER(shadeNotTop) SAME_NUMBER(shadeCommentRight) SAME_TEXT(driver) SAME_TEXT(device)
  SAME_TEXT(output) SAME_NUMBER(paperSize) SAME_NUMBER(paperWidth) SAME_NUMBER(paperLength)
#undef SAME_NUMBER
#undef SAME_TEXT
}

// Gives each test its own path prefix and a reset settings store. The records themselves
// (PrintFormats, CurrentPrintFormat, Printer, PrintPreview) are globals that the fixture does not
// reset, so a test that depends on their contents starts with ReadFrom, which loads them afresh.
class PrintFormatTest : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = TestTempDir("printfmt");
    SetSettingsStore(nullptr);
  }
  void TearDown() override { SetSettingsStore(nullptr); }
  std::string Path(const char *name) { return dir + "/" + name; }
  // Loads the globals from a profile given as text, through the same open, read and close calls as
  // a real file. The ASSERT leaves only this helper when the open fails; the calling test would
  // run on with whatever the records held.
  void ReadFrom(const std::string &text) {
    std::string p = Path("read.ini");
    WriteWholeFile(p, text);
    ProfileHandle *h = SettingsStore.openRead(p.c_str());
    ASSERT_NE(h, nullptr);
    ReadPrintFormats(h);
    SettingsStore.close(h);
  }
  // WritePrintFormats only fills the open handle; closeSave is the step that takes the path again
  // and must answer 1 for the file to count as saved.
  void WriteTo(const std::string &p) {
    ProfileHandle *h = SettingsStore.openWrite(p.c_str());
    ASSERT_NE(h, nullptr);
    WritePrintFormats(h);
    ASSERT_EQ(SettingsStore.closeSave(h, p.c_str()), 1);
  }
  // Looks at the raw text of a key, past the range checks and defaults of ReadPrintFormats, so a
  // flag shows as "TRUE" and not as 1. A missing key and an empty value both come back as "", so
  // this cannot tell them apart.
  std::string ValueIn(const std::string &p, const char *section, const char *key) {
    ProfileHandle *h = ProfileOpen(p.c_str());
    char out[300];
    ProfileReadString(h, section, key, out, sizeof out);
    ProfileClose(h);
    return out;
  }
};

// The file holds only an unrelated section, so every print key is missing and each value checked
// here is a default.
TEST_F(PrintFormatTest, AFirstStartGivesTheStandardFormatAndFourEmptyOnes) {
  ReadFrom("[Mode]\r\nTab=4\r\n");
  const PrintFormat &f = PrintFormats[0];
  EXPECT_STREQ(f.formatName, "標準フォーマット");
  EXPECT_EQ(f.width, 80);
  EXPECT_EQ(f.height, 50);
  EXPECT_EQ(f.spaceTop, 10);
  EXPECT_EQ(f.spaceHeader, 5);
  EXPECT_EQ(f.columns, 1);
  EXPECT_EQ(f.pagePos, PRINT_POS_CENTRE);
  EXPECT_EQ(f.startPage, 1);
  EXPECT_EQ(f.topKinsokuCount, 1);
  EXPECT_EQ(f.bottomKinsokuCount, 3);
  EXPECT_EQ(f.shadeNotTop, 1);
  EXPECT_EQ(f.shadeCommentRight, 1);
  EXPECT_EQ(f.point, PRINT_POINT_DEFAULT);
  EXPECT_STREQ(f.topKinsoku, TopKinsokuDefault);
  EXPECT_STREQ(f.bottomKinsoku, BottomKinsokuDefault);
  EXPECT_STREQ(f.fontName, "");
  for (int slot = 1; slot < PRINT_FORMATS; slot++) EXPECT_STREQ(PrintFormats[slot].formatName, "");
  // Reading also fills the current record from format 1 and sets the index to 0, so no separate
  // load is needed after it.
  ExpectSameFormat(CurrentPrintFormat, PrintFormats[0]);
  EXPECT_EQ(Printer.current, 0);
  EXPECT_EQ(Printer.firstPrint, 1);
  EXPECT_EQ(PrintPreview.width, 400);
  EXPECT_EQ(PrintPreview.height, 300);
}

// A number outside its range reads as the default; so does garbage.
TEST_F(PrintFormatTest, NumbersOutsideTheirRangesReadAsTheDefault) {
  // Each row is one key, its text in the file, the member it lands in and the value expected
  // there. Neighbouring rows sit on both sides of a limit: Width 500 is kept, while 501 gives 80.
  // For device sizes the points are what is checked: 10060 means 60 points, above 50, and 10000
  // means 0 points, below 2, so both give 10.
  struct Case {
    const char *key, *value;
    int32_t PrintFormat::*field;
    int32_t expected;
  } cases[] = {
      {"Width", "9", &PrintFormat::width, 80},        {"Width", "500", &PrintFormat::width, 500},
      {"Width", "501", &PrintFormat::width, 80},      {"Height", "10", &PrintFormat::height, 10},
      {"SpaceTop", "100", &PrintFormat::spaceTop, 10}, {"SpaceTozi", "0", &PrintFormat::spaceColumn, 0},
      {"Dankkumi", "6", &PrintFormat::columns, 1},    {"Dankkumi", "5", &PrintFormat::columns, 5},
      {"StartPage", "0", &PrintFormat::startPage, 1}, {"StartPage", "9999", &PrintFormat::startPage, 9999},
      {"PagePos", "4", &PrintFormat::pagePos, 2},     {"PaperWidth", "10001", &PrintFormat::paperWidth, 0},
      {"PaperLength", "2970", &PrintFormat::paperLength, 2970},
      {"Width", "abc", &PrintFormat::width, 80},      {"Point", "1", &PrintFormat::point, 10},
      {"Point", "51", &PrintFormat::point, 10},       {"Point", "2", &PrintFormat::point, 2},
      {"Point", "10000", &PrintFormat::point, 10},    {"Point", "10060", &PrintFormat::point, 10},
  };
  for (const Case &c : cases) {
    // One key per file leaves the others at their defaults. The slot is refilled by every read:
    // after Width=500 the row with 501 must show 80, not the 500 still standing from before.
    ReadFrom(std::string("[Print1]\r\nFormatName=a\r\n") + c.key + "=" + c.value + "\r\n");
    // The member access c.field binds tighter than the .* operator, so this picks the row's member
    // of slot 0 without parentheses.
    EXPECT_EQ(PrintFormats[0].*c.field, c.expected) << c.key << "=" << c.value;
  }
}

// A device size of the font dialog (points + 10000) is kept as it stands and
// reads back the same; its points are the value mod 10000.
TEST_F(PrintFormatTest, ADevicePointSizeReadsBackUnchanged) {
  ReadFrom("[Print1]\r\nFormatName=a\r\nPoint=10012\r\n");
  EXPECT_EQ(PrintFormats[0].point, 10012);
  EXPECT_TRUE(PrintPointIsDevice(&PrintFormats[0]));
  EXPECT_EQ(PrintPointSize(&PrintFormats[0]), 12);
  std::string out = Path("out.ini");
  WriteTo(out);
  EXPECT_EQ(ValueIn(out, "Print1", "Point"), "10012");
  // Spoils the value in memory, so that the 10012 expected below can only have come from the file.
  PrintFormats[0].point = 0;
  ProfileHandle *h = SettingsStore.openRead(out.c_str());
  ReadPrintFormats(h);
  SettingsStore.close(h);
  EXPECT_EQ(PrintFormats[0].point, 10012);
}

// Section numbers start at 1 and slots at 0, so Print3 is checked in PrintFormats[2]. An empty
// character set counts as missing and gets its default, while a set of a single character is kept.
TEST_F(PrintFormatTest, EmptyNamesAndCharacterSetsGetTheirDefaults) {
  ReadFrom(
      "[Print1]\r\nFormatName=\r\nTouKinsoku=\r\nWidth=120\r\n"
      "[Print3]\r\nFormatName=横長\r\nMatuKinsoku=(\r\nTouKinsoku=\r\nPaperOrientation=1\r\n"
      "[Print4]\r\nWidth=200\r\n");
  EXPECT_STREQ(PrintFormats[0].formatName, "標準フォーマット");
  EXPECT_EQ(PrintFormats[0].width, 120);  // format 1 is read even without a name
  EXPECT_STREQ(PrintFormats[0].topKinsoku, TopKinsokuDefault);
  EXPECT_STREQ(PrintFormats[2].formatName, "横長");
  EXPECT_STREQ(PrintFormats[2].bottomKinsoku, "(");
  EXPECT_STREQ(PrintFormats[2].topKinsoku, TopKinsokuDefault);
  EXPECT_EQ(PrintFormats[2].orientation, 1);
  // An unnamed format 4 is empty: nothing of its section is kept.
  EXPECT_STREQ(PrintFormats[3].formatName, "");
  // The default, not the 200 given in Print4.
  EXPECT_EQ(PrintFormats[3].width, 80);
}

// Every key of a named format survives a write and a read; an empty slot
// writes only its empty name.
TEST_F(PrintFormatTest, AFormatRoundTripsThroughItsSection) {
  // An empty profile gives a fully defaulted record to start from; the fields not changed below
  // keep valid values that must survive the round trip too.
  ReadFrom("");
  PrintFormat f = PrintFormats[0];
  f.width = 132;
  f.height = 66;
  f.spaceTop = 0;
  f.spaceLeft = 25;
  f.spaceRight = 99;
  f.spaceColumn = 7;
  f.columns = 2;
  f.lineNumbers = 1;
  f.orientation = 1;
  std::strcpy(f.header[0], "%f - %P/%Q");
  std::strcpy(f.header[3], "ﾌｯﾀ");
  f.headerPos[0] = 1;
  f.headerPos[3] = 3;
  f.startPage = 12;
  f.pagePos = 0;
  f.frame = 1;
  f.topKinsokuOn = 1;
  f.wordWrap = 1;
  f.ruledLines = 5;
  std::strcpy(f.topKinsoku, "。、");
  std::strcpy(f.fontName, "ＭＳ ゴシック");
  f.point = 14;
  std::strcpy(f.formatName, "二段組");
  f.shading = 1;
  f.shade[6] = 3;
  f.shade[7] = 5;
  f.shadeNotTop = 0;
  std::strcpy(f.device, "Generic PostScript");
  std::strcpy(f.driver, "wineps.drv");
  std::strcpy(f.output, "FILE:");
  // Paper size 0 goes with an explicit width and length in 0.1 mm: 1820 by 2570 is 182 by 257 mm.
  f.paperSize = 0;
  f.paperWidth = 1820;
  f.paperLength = 2570;
  // Slot 1 is section Print2, which the checks on the file below look into.
  PrintFormats[1] = f;
  std::string out = Path("out.ini");
  WriteTo(out);
  EXPECT_EQ(ValueIn(out, "Print2", "Dankkumi"), "2");
  EXPECT_EQ(ValueIn(out, "Print2", "Number"), "TRUE");
  EXPECT_EQ(ValueIn(out, "Print3", "FormatName"), "");
  EXPECT_EQ(ValueIn(out, "Print3", "Width"), "");  // an empty slot writes its name alone
  // The same write also stores the preview place, in the section Print that all formats share.
  EXPECT_EQ(ValueIn(out, "Print", "LayoutWidth"), "400");

  ProfileHandle *h = SettingsStore.openRead(out.c_str());
  ReadPrintFormats(h);
  SettingsStore.close(h);
  // The record is expected to come back with selectedOnly 0, so the expectation is pinned to that
  // before comparing.
  f.selectedOnly = 0;
  ExpectSameFormat(PrintFormats[1], f);

  // A second save of what was read is the same file.
  std::string again = Path("again.ini");
  WriteTo(again);
  // Comparing whole files also covers the other slots, the preview place and the way each value is
  // written, which the field comparison of one slot does not see.
  EXPECT_EQ(ReadWholeFile(again), ReadWholeFile(out));
}

// A cancelled print dialog gives the current record back, all but what the
// printer set-up chose (the printer names and the paper).
TEST_F(PrintFormatTest, CancelRestoresTheFormatButKeepsThePrinter) {
  ReadFrom("");
  // A copy of the whole record, taken before any change, since the restore needs the old values of
  // every field it puts back.
  PrintFormat saved = CurrentPrintFormat;
  CurrentPrintFormat.width = 120;
  CurrentPrintFormat.columns = 3;
  std::strcpy(CurrentPrintFormat.header[1], "%P");
  std::strcpy(CurrentPrintFormat.device, "Other");
  std::strcpy(CurrentPrintFormat.driver, "other.drv");
  std::strcpy(CurrentPrintFormat.output, "LPT1:");
  CurrentPrintFormat.paperSize = 0;
  CurrentPrintFormat.paperWidth = 1000;
  CurrentPrintFormat.paperLength = 1480;
  PrintRestoreAfterCancel(&saved);
  EXPECT_EQ(CurrentPrintFormat.width, 80);
  EXPECT_EQ(CurrentPrintFormat.columns, 1);
  EXPECT_STREQ(CurrentPrintFormat.header[1], "");
  EXPECT_STREQ(CurrentPrintFormat.device, "Other");
  EXPECT_STREQ(CurrentPrintFormat.driver, "other.drv");
  EXPECT_STREQ(CurrentPrintFormat.output, "LPT1:");
  EXPECT_EQ(CurrentPrintFormat.paperWidth, 1000);
  EXPECT_EQ(CurrentPrintFormat.paperLength, 1480);
}

// Save names the current record into a slot with the printer's paper, load
// takes a named slot back, delete empties a slot and falls back to format 1;
// what is saved comes back from the sections.
TEST_F(PrintFormatTest, SaveLoadAndDeleteTheSlots) {
  ReadFrom("");
  // A save takes the printer's names from Printer, not from the current record, so they are set
  // here and looked for in the slot below.
  std::strcpy(Printer.device, "BV Test Printer");
  std::strcpy(Printer.driver, "wineps.drv");
  std::strcpy(Printer.output, "FILE:");
  CurrentPrintFormat.width = 64;
  EXPECT_EQ(PrintFormatSave(2, "", nullptr), 0);  // an empty name saves nothing
  EXPECT_STREQ(PrintFormats[2].formatName, "");
  PrintPaper paper = {0, 1820, 2570};  // a custom size in 0.1 mm
  // A successful save also makes the slot the current one.
  ASSERT_EQ(PrintFormatSave(2, "B5", &paper), 1);
  EXPECT_EQ(Printer.current, 2);
  EXPECT_EQ(PrintFormats[2].width, 64);
  EXPECT_STREQ(PrintFormats[2].device, "BV Test Printer");
  EXPECT_EQ(PrintFormats[2].paperWidth, 1820);
  char line[64];
  // The list counts from 1, so slot 2 shows as 3; an empty slot still shows its number and the
  // colon.
  PrintFormatListText(2, line, sizeof line);
  EXPECT_STREQ(line, "3:B5");
  PrintFormatListText(3, line, sizeof line);
  EXPECT_STREQ(line, "4:");

  std::string out = Path("slots.ini");
  WriteTo(out);
  // Overwrites the saved slot, so that the B5 values checked after the read must come from the
  // file.
  PrintFormats[2] = PrintFormats[0];
  ProfileHandle *h = SettingsStore.openRead(out.c_str());
  ReadPrintFormats(h);
  SettingsStore.close(h);
  PrintFormatLoad(3);  // empty: nothing happens
  // The save had left the index at 2; it is the read that put it back to 0, and loading an empty
  // slot does not move it.
  EXPECT_EQ(Printer.current, 0);
  PrintFormatLoad(2);
  EXPECT_EQ(Printer.current, 2);
  EXPECT_EQ(CurrentPrintFormat.width, 64);
  EXPECT_EQ(CurrentPrintFormat.paperSize, 0);
  EXPECT_EQ(CurrentPrintFormat.paperLength, 2570);
  EXPECT_STREQ(CurrentPrintFormat.output, "FILE:");

  PrintFormatDelete(0);  // not the current one: the index stays
  EXPECT_EQ(Printer.current, 2);
  EXPECT_STREQ(PrintFormats[0].formatName, "");
  // Deleting the current slot sets the index to 0 even though slot 0 was emptied just above, so
  // the index may point at a format without a name.
  PrintFormatDelete(2);
  EXPECT_EQ(Printer.current, 0);
  EXPECT_STREQ(PrintFormats[2].formatName, "");
}

// The range is looked up by the address of a field, and only addresses inside CurrentPrintFormat
// are known; the values in the record play no part. Point gives 2 to 50 here, although a profile
// may also hold a device size such as 10012.
TEST_F(PrintFormatTest, FieldsOfTheDialogsKeepTheKeysRanges) {
  struct Case {
    const int32_t *field;
    int min, max;
  } cases[] = {
      {&CurrentPrintFormat.width, 10, 500},      {&CurrentPrintFormat.height, 10, 500},
      {&CurrentPrintFormat.spaceTop, 0, 99},     {&CurrentPrintFormat.columns, 1, 5},
      {&CurrentPrintFormat.startPage, 1, 9999},  {&CurrentPrintFormat.topKinsokuCount, 0, 9},
      {&CurrentPrintFormat.ruledLines, 0, 99},   {&CurrentPrintFormat.point, 2, 50},
  };
  for (const Case &c : cases) {
    // Neither -1 is a valid answer, so a call that returned 1 without filling both would fail
    // below.
    int min = -1, max = -1;
    ASSERT_EQ(PrintFormatKeyRange(c.field, &min, &max), 1);
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(max, c.max);
  }
  int min, max;
  EXPECT_EQ(PrintFormatKeyRange(&CurrentPrintFormat.lineNumbers, &min, &max), 0);  // a flag
  EXPECT_EQ(PrintFormatKeyRange(&PrintFormats[0].width, &min, &max), 0);  // not the current record

  // With text in the field the number is held within 1 to 5: -3 gives 1 and 99 gives 5. A 0
  // without text stays 0.
  struct Columns {
    int value, hasText, expected;
  } columns[] = {{0, 0, 0}, {0, 1, 1}, {-3, 1, 1}, {1, 1, 1}, {5, 1, 5}, {6, 1, 5}, {99, 1, 5}};
  for (const Columns &c : columns)
    EXPECT_EQ(CorrectedColumns(c.value, c.hasText), c.expected) << c.value << " " << c.hasText;
}

// Which shading lists a document's Language enables.
TEST_F(PrintFormatTest, ShadingListsFollowTheLanguage) {
  // Bit n stands for shading list n: K6 is lists 0 to 5, K3 lists 0 to 2, CMT is list 6 (comments)
  // and STR list 7 (strings). Language 4 thus expects 0x07 + 0x40 + 0x80 = 0xC7 plus the flag for
  // comments to the right.
  const unsigned K6 = 0x3F, K3 = 0x07, CMT = 0x40, STR = 0x80;
  struct Case {
    int language;
    unsigned expected;
  } cases[] = {
      {0, K6},
      {1, K6 | CMT | STR | SHADE_ENABLE_NOT_TOP | SHADE_ENABLE_CMT_RIGHT},
      {2, K6 | CMT | STR | SHADE_ENABLE_CMT_RIGHT},
      {3, 0},
      {4, K3 | CMT | STR | SHADE_ENABLE_CMT_RIGHT},
      {5, K6}, {7, K6}, {8, K6},
      {6, 0},
      {9, SHADE_ENABLE_ALL}, {-1, SHADE_ENABLE_ALL},
  };
  // The masks must match exactly, so a list enabled by mistake fails as well as a missing one. The
  // rows 9 and -1 lie outside the languages 0 to 8 and enable everything.
  for (const Case &c : cases) EXPECT_EQ(ShadingControlsEnabled(c.language), c.expected) << c.language;
}

}  // namespace
