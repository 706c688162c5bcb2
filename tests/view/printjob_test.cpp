// Tests of the page layout, the header and footer codes and the page loop:
// the layout over printers, formats and fonts; every code letter and the
// bounds of an expansion; the loop over small documents through a canvas
// that records what would be drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/store/document.h"
#include "editor/view/printjob.h"
#include "tests/support/storetest.h"

namespace {

// A format with the settings' defaults (the printer fields empty).
PrintFormat testFormat() {
  PrintFormat f{};
  f.width = 80;
  f.height = 50;
  f.spaceTop = f.spaceLeft = f.spaceRight = f.spaceBottom = 10;
  f.spaceHeader = f.spaceFooter = 5;
  f.spaceColumn = 10;
  f.columns = 1;
  f.startPage = 1;
  f.pagePos = PRINT_POS_CENTRE;
  f.topKinsokuCount = 1;
  f.bottomKinsokuCount = 3;
  f.point = 10;
  f.shadeNotTop = f.shadeCommentRight = 1;
  return f;
}

// The test printer: A4 at 300 dpi with its unprintable edges.
const PrinterCaps kA4 = {197, 271, 2329, 3208, 2100, 2970};

int layout(const PrintFormat &f, const PrinterCaps &caps, PrintLayoutNotes *notes,
           PrintJobState *job) {
  int w = 0;
  int h = PrintFontPixels(&f, &caps, &w);
  return LayoutPrintPage(&f, &caps, w, h, job, notes);
}

// Layout over paper, margins, columns and fonts.
TEST(PrintLayout, Table) {
  struct Case {
    const char *id;
    PrinterCaps caps;
    void (*change)(PrintFormat *);
    int want;
  };
  const Case cases[] = {
      {"defaults", kA4, [](PrintFormat *) {}, PRINT_LAYOUT_OK},
      {"landscape", kA4, [](PrintFormat *f) { f->orientation = 1; f->width = 120; f->height = 30; },
       PRINT_LAYOUT_OK},
      {"two columns of 40", kA4, [](PrintFormat *f) { f->columns = 2; f->width = 40; }, PRINT_LAYOUT_OK},
      {"two columns of 80", kA4, [](PrintFormat *f) { f->columns = 2; }, PRINT_LAYOUT_WIDTH},
      {"five columns, wide gap", kA4, [](PrintFormat *f) { f->columns = 5; f->spaceColumn = 50; },
       PRINT_LAYOUT_WIDTH},
      {"margins meet", kA4, [](PrintFormat *f) { f->spaceLeft = f->spaceRight = 99; }, PRINT_LAYOUT_WIDTH},
      {"too many characters", kA4, [](PrintFormat *f) { f->width = 120; }, PRINT_LAYOUT_WIDTH},
      {"fewer than 10 characters", kA4, [](PrintFormat *f) { f->width = 9; }, PRINT_LAYOUT_WIDTH},
      {"font does not fit", kA4, [](PrintFormat *f) { f->point = 50; f->width = 10; }, PRINT_LAYOUT_ROWS},
      {"headers take rows", kA4,
       [](PrintFormat *f) { f->height = 60; f->headerPos[0] = PRINT_POS_LEFT; f->spaceHeader = 99; },
       PRINT_LAYOUT_ROWS},
      {"device height", kA4, [](PrintFormat *f) { f->point = 10000 + 12; f->deviceHeight = 40; },
       PRINT_LAYOUT_OK},
      {"no printer", PrinterCaps{0, 0, 0, 0, 0, 0}, [](PrintFormat *) {}, PRINT_LAYOUT_NO_PRINTER},
      {"no pixels", PrinterCaps{197, 271, 0, 0, 2100, 2970}, [](PrintFormat *) {},
       PRINT_LAYOUT_NO_PRINTER},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    PrintFormat f = testFormat();
    c.change(&f);
    PrintLayoutNotes notes;
    PrintJobState job{};
    int rc = layout(f, c.caps, &notes, &job);
    EXPECT_EQ(c.want, rc);
    if (rc != PRINT_LAYOUT_OK) continue;
    // What the loop relies on (invariant (1)).
    EXPECT_GE(job.columnWidth, job.chars * job.charWidth);
    EXPECT_GE(job.textHeight, job.rows * job.charHeight);
    EXPECT_LE(job.left + job.columns * job.columnWidth + (job.columns - 1) * job.columnGap + job.right,
              job.pxWide);
    EXPECT_LE(job.top + job.textHeight + job.bottom, job.pxHigh);
  }
}

// The defaults on A4 in detail: borders from the paper, the margins made
// relative to the printable area, the notes the dialog shows.
TEST(PrintLayout, A4Defaults) {
  PrintFormat f = testFormat();
  PrintLayoutNotes notes;
  PrintJobState job{};
  ASSERT_EQ(PRINT_LAYOUT_OK, layout(f, kA4, &notes, &job));
  EXPECT_EQ(13, job.borderTop);   // (2970 - 2710) / 2 / 10
  EXPECT_EQ(6, job.borderLeft);   // (2100 - 1970) / 2 / 10
  EXPECT_EQ(0, job.top);          // the 10 mm margin lies inside the 13 mm border
  EXPECT_EQ(4 * 2329 / 197, job.left);
  EXPECT_STREQ("(13～  )", notes.minTopBottom);
  EXPECT_STREQ("(6～  )", notes.minLeftRight);
  EXPECT_EQ(41, job.charHeight);  // 10 points at 300 dpi
  EXPECT_EQ(0, job.hasHeader);
  EXPECT_EQ(1, job.hasFooter);    // the page number
  EXPECT_EQ(0, job.headerGap);
  EXPECT_EQ(5 * 3208 / 271, job.footerGap);
  EXPECT_EQ(1, notes.widthEnabled);
  EXPECT_NE(nullptr, std::strstr(notes.widthInfo, "文字間 "));
  EXPECT_NE(nullptr, std::strstr(notes.heightInfo, "行間 "));
  EXPECT_EQ(0, std::strncmp(notes.widthInfo, "(10～", 5));

  // A variable-pitch font: no width note, the character fields disabled.
  PrintJobState v{};
  ASSERT_EQ(PRINT_LAYOUT_OK, LayoutPrintPage(&f, &kA4, 0, 41, &v, &notes));
  EXPECT_EQ(0, notes.widthEnabled);
  EXPECT_STREQ("", notes.widthInfo);
}

// ---- codes -------------------------------------------------------------------------------

void setClock() {
  PrintCodes = PrintCodeContext();
  PrintCodes.name = "memo.txt";
  PrintCodes.path = "C:\\doc\\memo.txt";
  PrintCodes.year = 2026;
  PrintCodes.month = 3;
  PrintCodes.day = 7;
  PrintCodes.dayOfWeek = 6;
  PrintCodes.hour = 0;
  PrintCodes.minute = 5;
  PrintCodes.second = 9;
  PrintCodes.firstLine = 51;
  PrintCodes.lastLine = 100;
  PrintCodes.pageCount = PRINT_NOT_COUNTED;
}

std::string expand(const char *text, int page, int size = PRINT_CODE_OUT_SIZE) {
  std::vector<char> out((size_t)size + 16, '#');
  int n = ExpandHeaderCodes(out.data(), size, text, page);
  EXPECT_EQ(n, (int)std::strlen(out.data()));
  EXPECT_EQ('#', out[(size_t)size]) << "wrote past the buffer";
  return out.data();
}

// Every code letter, the percent sign and letters outside the table.
TEST(PrintCodes, EveryCode) {
  setClock();
  const struct { const char *text; const char *want; } cases[] = {
      {"%a", "Sat"}, {"%A", "Saturday"}, {"%b", "Mar"}, {"%B", "March"}, {"%d", " 7"},
      {"%f", "memo.txt"}, {"%F", "C:\\doc\\memo.txt"}, {"%H", "00"}, {"%I", "12"},
      {"%l", "51"}, {"%L", "100"}, {"%m", " 3"}, {"%M", "05"}, {"%p", "AM"}, {"%P", "3"},
      {"%Q", "???"}, {"%r", "12:05:09 AM"}, {"%S", "09"}, {"%w", "土"}, {"%x", "26/ 3/ 7"},
      {"%X", "00:05:09"}, {"%y", "26"}, {"%Y", "2026"},
      {"%%", "%"}, {"100%%", "100%"}, {"%z", "z"}, {"%", "%"}, {"%f - %P / %Q", "memo.txt - 3 / ???"},
      {"第%Pページ", "第3ページ"},
  };
  for (const auto &c : cases) EXPECT_EQ(c.want, expand(c.text, 3)) << c.text;
  // Every row of the table expands (no letter falls through to itself).
  for (const HeaderFooterCode &code : HeaderFooterCodes) {
    char text[3] = {'%', code.code, 0};
    EXPECT_NE(std::string(1, code.code), expand(text, 3)) << code.code;
  }
  PrintCodes.pageCount = 12;
  PrintCodes.hour = 15;
  EXPECT_EQ("12 PM 03", expand("%Q %p %I", 1));
}

// A Shift-JIS file name, whose trail bytes include '%' and '\\' look-alikes,
// is copied whole; an expansion is cut at a character boundary.
TEST(PrintCodes, ShiftJisAndBounds) {
  setClock();
  // "表示" (0x95 0x5C ...) and "ソ" (0x83 0x5C): trail bytes equal to '\\'.
  PrintCodes.name = "表示ソ.txt";
  EXPECT_EQ("[表示ソ.txt]", expand("[%f]", 1));
  // A header text whose double-byte character has '%' (0x25) nowhere but
  // carries a trail byte that is a code letter: "ア" is 0x83 0x41 ('A').
  EXPECT_EQ("アP", expand("アP", 1));

  // A buffer of 6 bytes: "[表示" is 5 bytes; "ソ" would need 7 with the zero.
  EXPECT_EQ("[表示", expand("[%f]", 1, 6));
  EXPECT_EQ("[表", expand("[%f]", 1, 5));  // never half of "示"
  EXPECT_EQ("", expand("表", 1, 2));

  // Copying stops once more than 1024 bytes were produced.
  std::string big;
  for (int i = 0; i < 80; i++) big += "%F";  // 80 x 15 bytes
  std::string out = expand(big.c_str(), 1);
  EXPECT_GT(out.size(), (size_t)PRINT_CODE_LIMIT);
  EXPECT_LE(out.size(), (size_t)PRINT_CODE_LIMIT + 15);
}

TEST(PrintCodes, Hints) {
  setClock();
  char line[PRINT_HINT_SIZE];
  CodeHintText(14, line, sizeof line);
  EXPECT_STREQ("%P : 1", line);
  CodeHintText(PRINT_CODE_COUNT, line, sizeof line);
  EXPECT_STREQ("", line);
}

// ---- the page loop -------------------------------------------------------------------------

// What a run drew.
struct Drawn {
  std::vector<std::vector<std::string>> pages;  // text calls per page, in order
  std::vector<std::vector<int>> ys;
  std::vector<std::vector<int>> widths;          // the sum of each text's advances
  std::vector<int> rules;                       // ruled lines per page
  std::vector<std::vector<int>> shades;         // pattern, x, width of each shading run
  std::vector<int> frames;
  int pagesStarted = 0;
  int lastSheet = 0;
  int stopAfter = -1;                           // aborted after this many texts
  int texts = 0;
};

PrintCanvas recorder(Drawn *d) {
  PrintCanvas c{};
  c.context = d;
  c.startPage = [](void *p) {
    Drawn *d = (Drawn *)p;
    d->pages.emplace_back();
    d->ys.emplace_back();
    d->widths.emplace_back();
    d->rules.push_back(0);
    d->frames.push_back(0);
    d->pagesStarted++;
    return 1;
  };
  c.endPage = [](void *) { return 1; };
  c.text = [](void *p, int, int y, const char *t, int n, const int *advances) {
    Drawn *d = (Drawn *)p;
    if (d->pages.empty()) {  // the preview starts no page
      d->pages.emplace_back();
      d->ys.emplace_back();
      d->widths.emplace_back();
    }
    d->pages.back().push_back(std::string(t, (size_t)n));
    d->ys.back().push_back(y);
    int w = 0;
    for (int i = 0; i < n; i++) w += advances[i];
    d->widths.back().push_back(w);
    d->texts++;
  };
  c.line = [](void *p, int, int, int, int) { ((Drawn *)p)->rules.back()++; };
  c.shade = [](void *p, int pattern, int x, int, int w, int) {
    ((Drawn *)p)->shades.push_back({pattern, x, w});
  };
  c.frame = [](void *p, int, int, int, int) { ((Drawn *)p)->frames.back()++; };
  c.progress = [](void *p, int sheet, int) { ((Drawn *)p)->lastSheet = sheet; };
  c.aborted = [](void *p) {
    Drawn *d = (Drawn *)p;
    return d->stopAfter >= 0 && d->texts >= d->stopAfter ? 1 : 0;
  };
  return c;
}

class PrintLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    StoreTestUp();
    doc = &DocumentTable[0];
  }
  void TearDown() override { StoreTestDown(); }

  // Lays the format out with a fixed font of 20 x 40 pixels on the test printer.
  void lay(const PrintFormat &f) {
    PrintLayoutNotes notes;
    PrintJob = PrintJobState();
    PrintJob.pageCount = PRINT_NOT_COUNTED;
    ASSERT_EQ(PRINT_LAYOUT_OK, LayoutPrintPage(&f, &kA4, 20, 40, &PrintJob, &notes));
  }
  Drawn print() {
    Drawn d;
    PrintCanvas c = recorder(&d);
    EXPECT_EQ(1, RenderPages(doc, &c, RENDER_PRINT));
    return d;
  }
  int count() {
    PrintCanvas c{};
    return RenderPages(doc, &c, RENDER_COUNT);
  }
  Document *doc = nullptr;
};

std::vector<std::string> numbered(int n, const char *stem = "line") {
  std::vector<std::string> v;
  for (int i = 1; i <= n; i++) v.push_back(std::string(stem) + std::to_string(i));
  return v;
}

// Rows page by page in one and two columns; page numbers once per sheet;
// counting agrees with printing.
TEST_F(PrintLoop, ColumnsAndPageNumbers) {
  ASSERT_TRUE(StoreTestFill(doc, numbered(120)));
  PrintFormat f = testFormat();
  f.pagePos = PRINT_POS_RIGHT;
  lay(f);
  EXPECT_EQ(3, count());
  Drawn d = print();
  ASSERT_EQ(3u, d.pages.size());
  EXPECT_EQ("line1", d.pages[0][0]);
  EXPECT_EQ("line51", d.pages[1][0]);
  EXPECT_EQ("line101", d.pages[2][0]);
  EXPECT_EQ("3", d.pages[2].back());           // the page number after the rows
  EXPECT_EQ(21u, d.pages[2].size());           // 20 rows and the page number
  EXPECT_LT(d.ys[0][0], d.ys[0][1]);

  f.columns = 2;
  f.width = 40;
  f.startPage = 7;
  lay(f);
  EXPECT_EQ(2, count());
  d = print();
  ASSERT_EQ(2u, d.pages.size());
  EXPECT_EQ("line1", d.pages[0][0]);
  EXPECT_EQ("line51", d.pages[0][50]);         // the second column
  EXPECT_EQ("7", d.pages[0].back());
  EXPECT_EQ("8", d.pages[1].back());
  EXPECT_EQ(2, d.lastSheet);
}

// Line numbers take six cells of every row: an 80-byte line folds at 74.
TEST_F(PrintLoop, LineNumbers) {
  std::string long80(80, 'x');
  ASSERT_TRUE(StoreTestFill(doc, {"first", long80, "last"}));
  PrintFormat f = testFormat();
  f.pagePos = PRINT_POS_NONE;
  f.lineNumbers = 1;
  lay(f);
  Drawn d = print();
  ASSERT_EQ(1u, d.pages.size());
  ASSERT_EQ(4u, d.pages[0].size());
  EXPECT_EQ("    1 first", d.pages[0][0]);
  EXPECT_EQ("    2 " + std::string(74, 'x'), d.pages[0][1]);
  EXPECT_EQ("      xxxxxx", d.pages[0][2]);   // continuation: blanks
  EXPECT_EQ("    3 last", d.pages[0][3]);

  f.lineNumbers = 0;
  lay(f);
  d = print();
  ASSERT_EQ(3u, d.pages[0].size());
  EXPECT_EQ(long80, d.pages[0][1]);
}

// A page of nothing but long folded lines: a line continues over pages.
TEST_F(PrintLoop, LongFoldedLines) {
  std::string a(80 * 30, 'a'), b(80 * 30, 'b'), c(80 * 30, 'c'), e(80 * 20, 'e');
  ASSERT_TRUE(StoreTestFill(doc, {a, b, c, e}));
  PrintFormat f = testFormat();
  f.pagePos = PRINT_POS_NONE;
  lay(f);
  EXPECT_EQ(3, count());  // 110 rows
  Drawn d = print();
  ASSERT_EQ(3u, d.pages.size());
  EXPECT_EQ(50u, d.pages[0].size());
  EXPECT_EQ(std::string(80, 'b'), d.pages[0][49]);
  EXPECT_EQ(std::string(80, 'b'), d.pages[1][0]);   // the line goes on over the page
  EXPECT_EQ(std::string(80, 'c'), d.pages[1][10]);
  EXPECT_EQ(std::string(80, 'e'), d.pages[2][0]);
  EXPECT_EQ(10u, d.pages[2].size());
}

// Double-byte text folds whole, tabs become blanks, a form feed ends the
// page and prints nothing, control characters print as dots.
TEST_F(PrintLoop, TextOfRows) {
  std::string kanji;
  for (int i = 0; i < 41; i++) kanji += "漢";  // 82 bytes: one character folds
  ASSERT_TRUE(StoreTestFill(doc, {kanji, "a\tb", "x\x0Cy", "next", "c\x01"}));
  doc->tabWidth = 8;
  PrintFormat f = testFormat();
  f.pagePos = PRINT_POS_NONE;
  lay(f);
  Drawn d = print();
  ASSERT_EQ(2u, d.pages.size());
  ASSERT_EQ(4u, d.pages[0].size());
  EXPECT_EQ(80u, d.pages[0][0].size());
  EXPECT_EQ("漢", d.pages[0][1]);
  EXPECT_EQ("a       b", d.pages[0][2]);
  EXPECT_EQ("xy", d.pages[0][3]);
  EXPECT_EQ("next", d.pages[1][0]);
  EXPECT_EQ("c.", d.pages[1][1]);
}

// Ruled lines under every 5 rows stand under rows 5 .. 45, not under 50;
// the frame outlines each column that got text.
TEST_F(PrintLoop, RulesAndFrames) {
  ASSERT_TRUE(StoreTestFill(doc, numbered(60)));
  PrintFormat f = testFormat();
  f.ruledLines = 5;
  f.frame = 1;
  lay(f);
  Drawn d = print();
  ASSERT_EQ(2u, d.pages.size());
  EXPECT_EQ(9, d.rules[0]);
  EXPECT_EQ(2, d.rules[1]);  // 10 rows: under rows 5 and 10
  EXPECT_EQ(1, d.frames[0]);
}

// The header codes see the page's first and last lines and the count.
TEST_F(PrintLoop, HeaderCodes) {
  ASSERT_TRUE(StoreTestFill(doc, numbered(70), "memo.txt"));
  PrintFormat f = testFormat();
  f.pagePos = PRINT_POS_NONE;
  f.headerPos[0] = PRINT_POS_LEFT;
  std::strcpy(f.header[0], "%f %P/%Q %l-%L");
  lay(f);
  PrintCodesStart(doc);
  PrintJob.pageCount = count();
  Drawn d = print();
  ASSERT_EQ(2u, d.pages.size());
  EXPECT_EQ("memo.txt 1/2 1-50", d.pages[0].back());
  EXPECT_EQ("memo.txt 2/2 51-70", d.pages[1].back());
}

// A variable-pitch font: rows are measured and, but for the last row of a
// line, spread to the column's width (a trailing blank dropped); line
// numbers are left out.
TEST_F(PrintLoop, VariablePitchJustified) {
  std::string line;
  for (int i = 0; i < 40; i++) line += "ab ";  // 120 bytes
  ASSERT_TRUE(StoreTestFill(doc, {line, "short line"}));
  PrintFormat f = testFormat();
  f.pagePos = PRINT_POS_NONE;
  f.lineNumbers = 1;
  PrintLayoutNotes notes;
  PrintJob = PrintJobState();
  ASSERT_EQ(PRINT_LAYOUT_OK, LayoutPrintPage(&f, &kA4, 0, 40, &PrintJob, &notes));
  Drawn d;
  PrintCanvas c = recorder(&d);
  c.measure = [](void *, const char *, int n) { return 30 * n; };
  ASSERT_EQ(1, RenderPages(doc, &c, RENDER_PRINT));
  ASSERT_EQ(3u, d.pages[0].size());
  int fits = PrintJob.columnWidth / 30;
  EXPECT_EQ(line.substr(0, (size_t)fits), d.pages[0][0]);  // no line number
  EXPECT_EQ(PrintJob.columnWidth, d.widths[0][0]);          // spread to the edge
  EXPECT_EQ(30 * (120 - fits), d.widths[0][1]);             // the line's last row as measured
  EXPECT_EQ("short line", d.pages[0][2]);
  EXPECT_EQ(300, d.widths[0][2]);

  // A row that ends in a blank loses it before it is spread.
  std::string more = std::string((size_t)fits - 1, 'x') + " tail";
  StoreTestDown();
  StoreTestUp();
  ASSERT_TRUE(StoreTestFill(doc, {more}));
  d = Drawn();
  c = recorder(&d);
  c.measure = [](void *, const char *, int n) { return 30 * n; };
  ASSERT_EQ(1, RenderPages(doc, &c, RENDER_PRINT));
  ASSERT_EQ(2u, d.pages[0].size());
  EXPECT_EQ(std::string((size_t)fits - 1, 'x'), d.pages[0][0]);
  EXPECT_EQ(PrintJob.columnWidth, d.widths[0][0]);  // no blank: every character moves
}

// Shading of a C source: a comment run gets its pattern over its cells,
// leading blanks of a comment left plain, a row that is all comment shaded
// to the column's edge; strings take their own pattern.
TEST_F(PrintLoop, ShadingRuns) {
  ASSERT_TRUE(StoreTestFill(doc, {"x = 1; /* c */", "  // whole", "s = \"str\";"}));
  doc->language = 1;
  doc->colorComments = doc->colorStrings = 1;
  PrintFormat f = testFormat();
  f.pagePos = PRINT_POS_NONE;
  f.shading = 1;
  f.shade[6] = 2;  // comments
  f.shade[7] = 4;  // strings
  lay(f);
  Drawn d = print();
  ASSERT_EQ(3u, d.pages[0].size());
  auto at = [](int cell) { return PrintJob.left + cell * PrintJob.columnWidth / 80; };
  ASSERT_EQ(3u, d.shades.size());
  EXPECT_EQ((std::vector<int>{2, at(7), at(14) - at(7)}), d.shades[0]);   // "/* c */"
  EXPECT_EQ((std::vector<int>{2, at(2), at(80) - at(2)}), d.shades[1]);   // after the blanks, to the edge
  EXPECT_EQ((std::vector<int>{4, at(4), at(9) - at(4)}), d.shades[2]);    // "\"str\""
}

// Cancel stops the job after the current row.
TEST_F(PrintLoop, AbortStops) {
  ASSERT_TRUE(StoreTestFill(doc, numbered(500)));
  PrintFormat f = testFormat();
  lay(f);
  Drawn d;
  d.stopAfter = 60;
  PrintCanvas c = recorder(&d);
  RenderPages(doc, &c, RENDER_PRINT);
  EXPECT_EQ(2, d.pagesStarted);
  EXPECT_EQ(1, PrintJob.aborted);
  // 50 rows and the number of page 1, 9 rows of page 2 and its number.
  EXPECT_EQ(61, d.texts);
}

}  // namespace
