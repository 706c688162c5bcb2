// Tests of painting document rows with GDI under Wine: a document in the
// text pool painted into a memory DC in the prefix's IPA fixed face, checked
// by the colours of its pixels (every colour of the table set apart, so a
// pixel tells which class or mark drew it).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/commands/mode.h"
#include "editor/search/keyword.h"
#include "editor/store/document.h"
#include "editor/store/selection.h"
#include "editor/view/color.h"
#include "editor/view/win32/display.h"
#include "editor/view/win32/font.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

enum { WIDTH = 480, HEIGHT = 240 };

struct PaintTest : ::testing::Test {
  Document *doc = &DocumentTable[6];
  HDC dc = nullptr;
  HBITMAP bmp = nullptr, old = nullptr;
  ColorTable saved;
  RowLayout l;

  void SetUp() override {
    saved = Colors;
    StoreTestUp();
    ASSERT_EQ(1, MeasureDCCreate());
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, WIDTH, HEIGHT);
    ReleaseDC(nullptr, screen);
    old = (HBITMAP)SelectObject(dc, bmp);
    // Colours apart from each other, all of them far from black and white.
    for (int i = 0; i < COLOR_COUNT; i++) Colors.color[i] = RGB(40 + i * 3, 200 - i * 3, 90 + i);
    Colors.color[COLOR_TEXT] = RGB(0, 0, 0);
    Colors.color[COLOR_TEXT_BACK] = RGB(255, 255, 255);
    std::memset(Colors.bold, 0, sizeof Colors.bold);
    Colors.useColorBitmap = 1;
    FlashLess = 1;
    TextOutNoR = 1;
    CreatePaintObjects(dc);
  }
  void TearDown() override {
    DeleteMarkStrips(doc);
    DeletePaintObjects();
    DocumentFontReset(doc);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    MeasureDCDelete();
    StoreTestDown();
    Colors = saved;
  }
  // A fixed-pitch document of these lines (one row each unless given).
  void open(const std::vector<StoreTestLine> &lines) {
    ASSERT_TRUE(StoreTestOpen(doc));
    for (const StoreTestLine &s : lines) ASSERT_TRUE(StoreTestAppend(doc, s.text, s.flags, s.rows));
    DocumentFontCreate(doc, dc, "IPAGothic", 16);
    ASSERT_TRUE(doc->fixedCells);
    doc->tabWidth = 8;
    doc->foldWidth = 80;
    doc->clientExtent = WIDTH;
    doc->windowRows = doc->partialWindowRows = 10;
    doc->cursorRow = doc->anchorRow = 0;
    doc->lineNumberWidth = 0;
    ComputeRowLayout(doc, &l);
  }
  void paint() {
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    RECT all = {0, 0, WIDTH, HEIGHT};
    FillRect(dc, &all, grey);  // anything left unpainted stays grey
    DeleteObject(grey);
    PaintDocumentForTest(doc, dc, &all);
  }
  // Pixels of a colour in the cells [from, to) of a display row on screen.
  int count(int row, int from, int to, uint32_t color, int left = -1) {
    int x1 = left >= 0 ? left : l.x0 + from * l.cell, x2 = left >= 0 ? to : l.x0 + to * l.cell;
    int y1 = l.top + row * l.pitch, n = 0;
    for (int y = y1; y < y1 + doc->charHeight; y++)
      for (int x = x1; x < x2 && x < WIDTH; x++)
        if (GetPixel(dc, x, y) == color) n++;
    return n;
  }
  // Pixels other than TextBack between two x of a row (anti-aliased glyphs).
  int inked(int row, int x1, int x2) {
    int all = 0;
    for (int x = x1; x < x2; x++)
      for (int y = l.top + row * l.pitch; y < l.top + row * l.pitch + doc->charHeight; y++)
        if (GetPixel(dc, x, y) != c(COLOR_TEXT_BACK)) all++;
    return all;
  }
  uint32_t c(int index) { return Colors.color[index]; }
};

// Text in Text on TextBack; the rest of the row in TextBack; the line-end
// marks by kind; the last line "[EOF]" with no mark; "~" below it.  Both with
// and without the memory bitmap, colour and monochrome.
TEST_F(PaintTest, PlainRowsMarksAndEof) {
  static const struct { int flashLess, colorBitmap; } modes[] = {{1, 1}, {1, 0}, {0, 1}};
  for (const auto &m : modes) {
    SCOPED_TRACE(m.flashLess * 10 + m.colorBitmap);
    FlashLess = m.flashLess;
    Colors.useColorBitmap = m.colorBitmap;
    open({{LINE_END_CRLF, 1, "abc"}, {LINE_END_LF, 1, "de"}, {LINE_END_NONE, 1, "xyz"}});
    doc->showLineEnds = 1;
    doc->showEofMark = 1;
    doc->showBelowEof = 1;
    paint();
    EXPECT_GT(count(0, 0, 3, c(COLOR_TEXT)), 10);
    EXPECT_EQ(0, count(0, 0, 3, c(COLOR_RETURN)));
    EXPECT_GT(count(0, 3, 4, c(COLOR_RETURN)), 3);   // CR LF arrow after "abc"
    EXPECT_GT(count(1, 2, 3, c(COLOR_RETURN_LF)), 3);
    EXPECT_EQ(0, count(2, 3, 20, c(COLOR_PRETURN)));  // the last row: no mark...
    EXPECT_GT(count(2, 3, 8, c(COLOR_TEXT)), 10);     // ...but "[EOF]"
    EXPECT_EQ(0, count(0, 5, 40, c(COLOR_TEXT)));
    EXPECT_EQ(0, count(0, 0, 40, RGB(128, 128, 128)));  // nothing left unpainted
    EXPECT_GT(inked(3, l.textLeft, l.textLeft + l.cell), 3);  // "~"
    EXPECT_EQ(0, inked(3, l.textLeft + l.cell, WIDTH));
    DeleteMarkStrips(doc);
    DocumentFontReset(doc);
    StoreTestDown();
    StoreTestUp();
  }
}

// Control characters and escaped bytes in Control; a tab's arrow in Tab with
// PrintTab; a full-width space in ZenSpace on ZenSpaceBack with PrintZenSpace.
TEST_F(PaintTest, ClassesInTheirColours) {
  open({{0, 1, "a\xff\x1b" "b\tc\x81\x40z"}});
  doc->showTabs = 1;
  doc->showZenSpace = 1;
  paint();
  EXPECT_GT(count(0, 1, 3, c(COLOR_CONTROL)), 5);   // "1B"
  EXPECT_EQ(0, count(0, 0, 1, c(COLOR_CONTROL)));
  EXPECT_GT(count(0, 4, 5, c(COLOR_TAB)), 3);       // the arrow in the tab's first cell
  EXPECT_GT(count(0, 9, 11, c(COLOR_ZEN_SPACE_BACK)), 20);
  doc->showTabs = 0;
  paint();
  EXPECT_EQ(0, count(0, 4, 8, c(COLOR_TAB)));
}

// A marked line shows Mark in the mark column without PrintModify; a changed
// line shows Modify only with it.
TEST_F(PaintTest, MarkColumn) {
  open({{LINE_MARKED, 1, "a"}, {LINE_MODIFIED, 1, "b"}, {0, 1, "c"}});
  doc->showModified = 0;
  paint();
  EXPECT_GT(count(0, 0, l.margin, c(COLOR_MARK), 0), 10);
  EXPECT_EQ(0, count(1, 0, l.margin, c(COLOR_MODIFY), 0));
  doc->showModified = 1;
  paint();
  EXPECT_GT(count(1, 0, l.margin, c(COLOR_MODIFY), 0), 10);
  EXPECT_EQ(0, count(2, 0, l.margin, c(COLOR_MODIFY), 0));
}

// A stream selection from the middle of row 0 into row 1 is drawn inverted
// (Text as background); a line selection inverts the rest of its rows too.
TEST_F(PaintTest, SelectionInverted) {
  open({{0, 1, "abcdef"}, {0, 1, "ghijkl"}, {0, 1, "mn"}});
  doc->selectionState = SEL_STREAM;
  doc->anchorRow = 0;
  doc->anchorOffset = 2;
  doc->cursorRow = 1;
  doc->cursorOffsetInRow = 3;
  paint();
  EXPECT_GT(count(0, 2, 6, c(COLOR_TEXT)), 60);       // inverted: mostly Text
  EXPECT_GT(count(0, 0, 2, c(COLOR_TEXT_BACK)), 40);  // not selected: mostly TextBack
  EXPECT_GT(count(1, 0, 3, c(COLOR_TEXT)), 40);
  EXPECT_GT(count(1, 3, 6, c(COLOR_TEXT_BACK)), 40);
  EXPECT_EQ(0, count(0, 10, 30, c(COLOR_TEXT)));       // a stream leaves the rest
  doc->selectionState = SEL_LINE;
  doc->anchorOffset = 0;
  doc->cursorRow = 1;
  doc->cursorOffsetInRow = 0;
  paint();
  EXPECT_GT(count(0, 10, 30, c(COLOR_TEXT)), 200);     // a line selection fills it
  EXPECT_EQ(0, count(1, 10, 30, c(COLOR_TEXT)));      // the cursor's row ends it
  EXPECT_EQ(0, count(2, 8, 30, c(COLOR_TEXT)));  // after "mn[EOF]"
}

// A double-byte character cut by the horizontal scroll shows a blank.
TEST_F(PaintTest, ScrollCutsDoubleByte) {
  open({{0, 1, "ab\x88\x9f" "cdefghijkl"}});
  doc->leftColumn = 3;
  paint();
  EXPECT_EQ(0, count(0, 0, 1, c(COLOR_TEXT)));        // the second half: blank
  EXPECT_GT(count(0, 1, 2, c(COLOR_TEXT)), 5);        // "c"
}

// Line numbers in Num on NumBack with the separator rule; page marks.
TEST_F(PaintTest, LineNumbers) {
  open({{0, 1, "a"}, {0, 1, "b"}});
  doc->lineNumberWidth = 6;
  ComputeRowLayout(doc, &l);
  paint();
  EXPECT_GT(count(0, l.textLeft, l.textLeft + 5 * doc->cellWidth, c(COLOR_NUM), l.textLeft), 5);
  EXPECT_GT(count(0, l.textLeft, l.textLeft + 5 * doc->cellWidth, c(COLOR_NUM_BACK), l.textLeft), 50);
  EXPECT_GT(count(0, l.x0 - l.cell, l.x0, c(COLOR_NUM_LINE), l.x0 - l.cell), 8);
  EXPECT_GT(count(0, 0, 1, c(COLOR_TEXT)), 5);  // the text after the column
}

// The top row inside a keyword folded over two rows: the row above is drawn
// invisibly so that the visible part is coloured still.
TEST_F(PaintTest, KeywordFoldedAboveTheWindow) {
  std::string path = TestTempDir("paint") + "/k.txt";
  WriteWholeFile(path, "keyword\n");
  ASSERT_EQ(1, LoadKeywordFile(0, path.c_str()));
  open({{0, 1, "top"}, {0, 2, "xxxxxxxx keyword"}, {0, 1, "z"}});
  doc->foldWidth = 12;  // "xxxxxxxx key" | "word"
  doc->keywordSet = 0;
  doc->colorKeywords = 1;
  doc->language = 3;
  doc->topRow = 2;
  paint();
  EXPECT_GT(count(0, 0, 4, c(COLOR_WORD1)) + count(0, 0, 4, c(COLOR_WORD1_BACK)), 40);
  EXPECT_EQ(0, count(1, 0, 1, c(COLOR_WORD1_BACK)));
  FreeKeywordFiles();
}

// Vertical writing: rows run from the right edge leftwards, text downwards;
// each row's cells stand inside its band of one character height.
TEST_F(PaintTest, VerticalRowsFromTheRight) {
  open({{0, 1, "abc\x88\x9f"}, {0, 1, "de"}});
  DocumentFontReset(doc);
  DocumentFontCreate(doc, dc, "@IPAGothic", 16);
  ASSERT_TRUE(doc->vertical);
  doc->showBelowEof = 0;
  ComputeRowLayout(doc, &l);
  paint();
  // Device pixels other than TextBack in columns [x1, x2) and lines [y1, y2).
  auto ink = [&](int x1, int x2, int y1, int y2) {
    int n = 0;
    for (int x = x1; x < x2; x++)
      for (int y = y1; y < y2; y++)
        if (GetPixel(dc, x, y) != c(COLOR_TEXT_BACK)) n++;
    return n;
  };
  int h = doc->charHeight, row0 = WIDTH - l.top - h, row1 = row0 - l.pitch;
  int text0 = l.x0, text5 = l.x0 + 5 * l.cell;
  EXPECT_GT(ink(row0, row0 + h, text0, text5), 40);              // "abc" and the kanji
  EXPECT_GT(ink(row1, row1 + h, text0, l.x0 + 2 * l.cell), 20);  // "de"
  EXPECT_EQ(0, ink(row0, row0 + h, text5 + l.cell, HEIGHT));     // after the line-end mark
  EXPECT_EQ(0, ink(0, row1 - l.pitch, 0, HEIGHT));               // no rows further left
}

// The fold-width rule at the fold column and the vertical rules every
// VertKeta columns right of the text, not on the fold column; a paint
// rectangle inside the top band draws the band (the status line) only.
TEST_F(PaintTest, RulesAndTopBand) {
  open({{0, 1, "ab"}, {0, 1, ""}});
  doc->foldWidth = 20;
  doc->showWidthRule = 1;
  doc->vertRules = 1;
  doc->vertColumns = 5;
  paint();
  EXPECT_GT(count(0, 20, 21, c(COLOR_NUM_LINE)), 8);
  EXPECT_EQ(0, count(0, 20, 21, c(COLOR_VERT_RULE)));
  EXPECT_GT(count(0, 5, 6, c(COLOR_VERT_RULE)), 3);
  EXPECT_GT(count(0, 15, 16, c(COLOR_VERT_RULE)), 3);
  EXPECT_EQ(0, count(0, 16, 20, c(COLOR_VERT_RULE)));
  EXPECT_EQ(0, count(0, 25, 26, c(COLOR_VERT_RULE)));  // none past the fold column

  doc->showStatusLine = 1;  // the band: the status line alone
  doc->showRuler = 0;
  doc->bandHeight = 20;
  ComputeRowLayout(doc, &l);
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  RECT all = {0, 0, WIDTH, HEIGHT}, band = {0, 0, WIDTH, 10};
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  PaintDocumentForTest(doc, dc, &band);
  EXPECT_EQ(c(COLOR_STATUS_BACK), GetPixel(dc, WIDTH - 2, 5));  // right of the status text
  EXPECT_EQ(RGB(128, 128, 128), GetPixel(dc, 100, l.top + 2));
}

// A proportional face: text measured by the face, tabs to the next stop
// from the text origin, and the horizontal scroll by whole characters.
TEST_F(PaintTest, ProportionalFace) {
  open({{0, 1, "iiii\tW"}});
  DocumentFontReset(doc);
  // The prefix's Japanese faces are all fixed-pitch: a Western face, made
  // directly as the font module does outside Japanese mode.
  LOGFONTA lf = {};
  lf.lfHeight = 16;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  doc->font = CreateFontIndirectA(&lf);
  ASSERT_NE(nullptr, doc->font);
  doc->fixedCells = 0;
  ASSERT_EQ(1, DocumentWidthTable(doc));
  doc->showTabs = 1;
  doc->lineNumberWidth = 0;
  ComputeRowLayout(doc, &l);
  paint();
  int stop = 8 * l.cell;
  EXPECT_GT(count(0, 0, 8, c(COLOR_TAB)), 3);                // the tab's arrow
  EXPECT_GT(count(0, 0, l.x0 + stop + 2 * l.cell, c(COLOR_TEXT), l.x0 + stop), 10);  // "W" at the stop
  doc->leftColumn = 8;
  paint();
  EXPECT_EQ(0, count(0, 0, 8, c(COLOR_TAB)));                // scrolled past the tab
}

// The strips follow the font and colours, and a slot used again (its record
// cleared by InitDocument) does not leak the strips made for it before.
TEST_F(PaintTest, StripsMadeAgain) {
  open({{0, 1, "a"}});
  paint();
  HGDIOBJ first = (HGDIOBJ)doc->lineEndStrip;
  ASSERT_NE(nullptr, first);
  paint();
  EXPECT_EQ(first, (HGDIOBJ)doc->lineEndStrip);  // nothing changed: kept
  Colors.color[COLOR_RETURN] = RGB(1, 2, 3);
  paint();
  EXPECT_NE(0u, (unsigned)GetObjectType((HGDIOBJ)doc->lineEndStrip));
  EXPECT_EQ(0u, (unsigned)GetObjectType(first));  // the old strip freed
  HGDIOBJ second = (HGDIOBJ)doc->lineEndStrip, tabs = (HGDIOBJ)doc->tabStrip;
  doc->lineEndStrip = doc->tabStrip = nullptr;    // as InitDocument leaves a record
  paint();
  EXPECT_EQ(0u, (unsigned)GetObjectType(second));
  EXPECT_EQ(0u, (unsigned)GetObjectType(tabs));
}

// A row higher than its face (the settings' height over a smaller font):
// the cells below the glyphs show TextBack, not what the bitmap held.
TEST_F(PaintTest, RowTallerThanFace) {
  static const struct { int flashLess, colorBitmap; } modes[] = {{1, 1}, {1, 0}, {0, 1}};
  open({{0, 1, "abc_"}, {0, 1, ""}});
  doc->charHeight = (uint8_t)(doc->charHeight + 6);
  doc->rowHeight = (uint8_t)(doc->rowHeight + 6);
  ComputeRowLayout(doc, &l);
  for (const auto &m : modes) {
    SCOPED_TRACE(m.flashLess * 10 + m.colorBitmap);
    FlashLess = m.flashLess;
    Colors.useColorBitmap = m.colorBitmap;
    paint();
    int bottom = l.top + doc->charHeight;
    int ink = 0;
    for (int y = bottom - 4; y < bottom; y++)
      for (int x = l.x0; x < l.x0 + 4 * l.cell; x++)
        if (GetPixel(dc, x, y) != c(COLOR_TEXT_BACK)) ink++;
    EXPECT_EQ(0, ink);
    EXPECT_GT(inked(0, l.x0, l.x0 + 4 * l.cell), 20);
  }
}

}  // namespace
