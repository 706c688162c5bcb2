// Tests of window geometry: the text area's layout, the scroll-bar figures,
// the cursor's column and offset over tabs and double-byte characters, the
// horizontal follow, and MakeCursorVisible on a real document with a fake
// window (caret place and shape, scroll-bar updates only on change).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/store/geom.h"
#include "tests/store/editmodel.h"

namespace {

RowInfo textRow(const char *s, int endKind = 0) {
  RowInfo ri = {};
  ri.text = (uint8_t *)s;
  ri.length = (int32_t)std::strlen(s);
  ri.endKind = endKind;
  return ri;
}

// What the fake window saw.
struct FakeWindow {
  int width = 640, height = 400, focus = 1;
  std::vector<std::string> calls;
  int caretW = 0, caretH = 0, caretX = 0, caretY = 0;
  int scrollSets = 0, lastPos[2] = {-1, -1}, lastPage[2] = {-1, -1};
  std::vector<std::vector<int>> rects;
};
FakeWindow fake;

void fakeHooks() {
  fake = FakeWindow();
  GeomHook = GeomHooks();
  GeomHook.clientSize = [](WindowRef, int *w, int *h) { *w = fake.width, *h = fake.height; };
  GeomHook.hasFocus = [](WindowRef) { return fake.focus; };
  GeomHook.createCaret = [](WindowRef, int w, int h) { fake.caretW = w, fake.caretH = h; };
  GeomHook.setCaretPos = [](WindowRef, int x, int y) { fake.caretX = x, fake.caretY = y; };
  GeomHook.setScrollPos = [](WindowRef, int bar, int pos, int page) {
    fake.scrollSets++;
    fake.lastPos[bar] = pos;
    fake.lastPage[bar] = page;
  };
  GeomHook.invalidateRect = [](WindowRef, int l, int t, int r, int b) {
    fake.rects.push_back({l, t, r, b});
  };
}

class GeomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StoreTestUp(160);
    doc = &DocumentTable[0];
    fakeHooks();
    GeomSetting = GeomSettings();
  }
  void TearDown() override {
    GeomHook = GeomHooks();
    StoreTestDown();
  }
  // A fixed-pitch document in a fake window: cells 10 x 16, rows of 18.
  void open(const MDoc &m, int fold = 80) {
    ASSERT_TRUE(OpenModel(doc, m, fold, 1));
    doc->firstWindow = (WindowRef)(intptr_t)0x100;
    doc->cellWidth = 10;
    doc->charHeight = 16;
    doc->rowHeight = 18;
    doc->tabWidth = 4;
    doc->windowRows = 20;
    doc->windowColumns = 60;
    doc->showVScroll = doc->showHScroll = 1;
    doc->vScrollCache = doc->hScrollCache = -1;
    doc->lineNumberWidth = 0;
    doc->lineSpacingPixels = doc->xDotSpace = 0;
    doc->showRuler = doc->showStatusLine = 0;
    doc->bandHeight = 0;
    doc->leftColumn = 0;
  }
  Document *doc = nullptr;
};

// The pixel layout: margins, gaps, line-number area and band.
TEST_F(GeomTest, LayoutOfTheTextArea) {
  doc->cellWidth = 10;
  EXPECT_EQ(8, MarginWidth(doc));
  EXPECT_EQ(13, TextLeftOffset(doc));  // no line numbers: margin and gap
  int32_t plus = 4;
  GeomSetting.mark2DotPlus = &plus;
  EXPECT_EQ(17, TextLeftOffset(doc));
  doc->lineNumberWidth = 5;
  EXPECT_EQ(8, TextLeftOffset(doc));
  doc->fixedCells = 1;
  doc->xDotSpace = 2;
  EXPECT_EQ(52, LineNumberAreaWidth(doc));
  doc->fixedCells = 0;
  doc->digitWidth = 7;
  EXPECT_EQ(4 * 7 + 10, LineNumberAreaWidth(doc));
  doc->lineNumberWidth = 0;
  EXPECT_EQ(0, LineNumberAreaWidth(doc));

  doc->charHeight = 16;
  ComputeBandHeight(doc);
  EXPECT_EQ(0, doc->bandHeight);
  doc->showRuler = 1;
  ComputeBandHeight(doc);
  EXPECT_EQ(1 + 17, doc->bandHeight);
  doc->showStatusLine = 1;
  ComputeBandHeight(doc);
  EXPECT_EQ(1 + 17 + 16, doc->bandHeight);
  doc->lineSpacingPixels = 3;
  EXPECT_EQ(37, TextTopOffset(doc));

}

// Rows and columns that fit, from the client size.
TEST_F(GeomTest, RecalcWindowSize) {
  open({{"a", 0}});
  fake.width = 653;  // 13 px offset + 64 cells
  fake.height = 370;
  EXPECT_EQ(10, RecalcWindowSize(doc));
  EXPECT_EQ(653, doc->clientExtent);
  EXPECT_EQ(20, doc->windowRows);  // 370 / 18
  EXPECT_EQ(21, doc->partialWindowRows);
  EXPECT_EQ(64, doc->windowColumns);
  fake.height = 0;  // not above the top offset
  RecalcWindowSize(doc);
  EXPECT_EQ(1, doc->windowRows);
  EXPECT_EQ(1, doc->partialWindowRows);
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;
  doc->windowRows = 7;
  EXPECT_EQ(10, RecalcWindowSize(doc));
  EXPECT_EQ(7, doc->windowRows);
}

// Scroll figures for proportional boxes and for the older bars.
TEST_F(GeomTest, ScrollFigures) {
  static const struct {
    const char *id;
    uint32_t total;
    int32_t top;
    int rows, vertical, proportional, pos, page;
  } cases[] = {
      {"middle", 3000, 1500, 30, 0, 1, 500, 10},
      {"fits", 20, 0, 30, 0, 1, 0, 1000},
      {"last row", 3000, 2999, 30, 0, 1, 999, 10},
      {"vertical", 3000, 1500, 30, 1, 1, 490, 10},
      {"old middle", 3030, 1500, 30, 0, 0, 500, 0},
      {"old fits", 20, 0, 30, 0, 0, 0, 0},
      {"old vertical", 3030, 1500, 30, 1, 0, 500, 0},
  };
  for (const auto &c : cases) {
    Document d = Document();
    d.fullyRead = 1;
    d.totalRows = c.total;
    d.topRow = c.top;
    d.windowRows = (uint16_t)c.rows;
    d.vertical = (uint8_t)c.vertical;
    d.foldWidth = 80;
    d.windowColumns = 100;
    ScrollFigures f;
    ComputeScrollFigures(&d, c.proportional, &f);
    EXPECT_EQ(c.pos, f.vPos) << c.id;
    EXPECT_EQ(c.page, f.vPage) << c.id;
  }
  // columns: fold 200, 60 visible (62 - 2), left column 48
  Document d = Document();
  d.fullyRead = 1;
  d.foldWidth = 200;
  d.windowColumns = 62;
  d.leftColumn = 48;
  ScrollFigures f;
  ComputeScrollFigures(&d, 1, &f);
  EXPECT_EQ(300, f.hPage);
  EXPECT_EQ(240, f.hPos);
  ComputeScrollFigures(&d, 0, &f);
  EXPECT_EQ(48 * 1000 / 144, f.hPos);  // 140 raised to a multiple of 8
  d.foldWidth = 40;                    // fits, yet scrolled: the old bar shows the end
  ComputeScrollFigures(&d, 0, &f);
  EXPECT_EQ(1000, f.hPos);
}

// A partly read file estimates its rows from the bytes still on disk.
TEST_F(GeomTest, EstimateLineCount) {
  Document d = Document();
  d.totalRows = 100;
  d.fullyRead = 1;
  EXPECT_EQ(100, EstimateLineCount(&d));
  d.fullyRead = 0;
  d.bytesInMemory = 0;
  EXPECT_EQ(100, EstimateLineCount(&d));
}

// The cursor's column over tabs, and the offset for a wanted column, which
// never stops inside a tab or a double-byte character.
TEST_F(GeomTest, ColumnsOverTabsAndDoubleByteCharacters) {
  doc->tabWidth = 4;
  RowInfo tab = textRow("abcde\tx");
  doc->cursorOffsetInRow = 6;
  EXPECT_EQ(8, CursorColumn(doc, &tab));
  doc->cursorOffsetInRow = 5;
  EXPECT_EQ(5, CursorColumn(doc, &tab));
  doc->cursorOffsetInRow = 40;  // beyond the text: counted to the end only
  EXPECT_EQ(9, CursorColumn(doc, &tab));

  static const struct {
    const char *id, *text;
    int endKind;
    int32_t wanted, offset, any, sb;
  } cases[] = {
      {"before tab", "abcde\tx", 0, 6, 5, 5, 5},
      {"after tab", "abcde\tx", 0, 8, 6, 6, 6},
      {"past end", "abcde\tx", 0, 50, 7, 7, 7},
      {"before wide", "a\x82\xa0" "b", 0, 2, 1, 1, 2},
      {"after wide", "a\x82\xa0" "b", 0, 3, 3, 3, 3},
      {"escape pair", "a\xff\x80" "b", 0, 2, 1, 1, 2},
      {"continued row", "abc", 3, 10, 2, 3, 3},
      {"continued wide", "ab\x82\xa0", 3, 10, 2, 4, 4},
      {"wanted 0", "abc", 0, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    RowInfo ri = textRow(c.text, c.endKind);
    doc->wantedColumn = c.wanted;
    EXPECT_EQ(c.offset, ColumnToOffset(doc, &ri)) << c.id;
    EXPECT_EQ(c.any, ColumnToOffsetAny(doc, &ri)) << c.id;
    EXPECT_EQ(c.sb, ColumnToOffsetSb(doc, &ri)) << c.id;
  }
}

// The bytes and code of the character under the cursor for the status bar.
TEST_F(GeomTest, CharUnderCursor) {
  int32_t mode = 0;
  GeomSetting.statusKanjiCode = &mode;
  RowInfo ri = textRow("a\x88\x9f\xb1", 0);  // 亜 is JIS 0x3021, ku-ten 1601
  doc->cursorOffsetInRow = 1;
  static const struct { int mode; int16_t code; } codes[] = {
      {0, (int16_t)0x889F}, {1, 0x3021}, {2, (int16_t)0xB0A1}, {3, 1601}};
  for (const auto &c : codes) {
    mode = c.mode;
    EXPECT_EQ(1, CharUnderCursor(doc, &ri));
    EXPECT_EQ(0x88, doc->cursorChar[0]);
    EXPECT_EQ(0x9F, doc->cursorChar[1]);
    EXPECT_EQ(c.code, doc->charCode) << "mode " << c.mode;
  }
  doc->cursorOffsetInRow = 3;  // half-width kana: a code only in EUC mode
  mode = 2;
  EXPECT_EQ(0, CharUnderCursor(doc, &ri));
  EXPECT_EQ((int16_t)0x8EB1, doc->charCode);
  mode = 1;
  CharUnderCursor(doc, &ri);
  EXPECT_EQ(-1, doc->charCode);
  doc->cursorOffsetInRow = 4;  // the line end
  CharUnderCursor(doc, &ri);
  EXPECT_EQ(13, doc->cursorChar[0]);
  EXPECT_EQ(10, doc->cursorChar[1]);
  ri.endKind = 1;
  CharUnderCursor(doc, &ri);
  EXPECT_EQ(10, doc->cursorChar[0]);
  EXPECT_EQ(-1, doc->cursorChar[1]);
  doc->cursorOffsetInRow = 9;  // beyond
  CharUnderCursor(doc, &ri);
  EXPECT_EQ(-1, doc->cursorChar[0]);
}

// The left column follows the cursor in steps of 8.
TEST_F(GeomTest, HorizontalFollow) {
  Document d = Document();
  d.foldWidth = 200;
  d.windowColumns = 60;
  EXPECT_EQ(48, HorizontalFollow(&d, 100));  // first multiple of 8 with left + 56 >= 100
  EXPECT_EQ(0, HorizontalFollow(&d, 55));
  d.leftColumn = 48;
  EXPECT_EQ(48, HorizontalFollow(&d, 50));
  EXPECT_EQ(8, HorizontalFollow(&d, 10));  // back left until column >= left + 2
  EXPECT_EQ(0, HorizontalFollow(&d, 1));
  d.noHorizontalFollow = 1;
  EXPECT_EQ(48, HorizontalFollow(&d, 10));
  d.foldWidth = 40;  // the fold width fits: back to 0
  d.noHorizontalFollow = 0;
  EXPECT_EQ(0, HorizontalFollow(&d, 30));
}

// MakeCursorVisible: offset to column and back, the caret, the left column.
TEST_F(GeomTest, MakeCursorVisibleFixedPitch) {
  open({{"abcde\tx", 0}, {"a\x82\xa0" "b", 0}, {std::string(150, 'x'), 0}}, 200);
  int32_t dos = 0;
  GeomSetting.cursorTypeDos = &dos;

  // moved by offset: the wanted column comes from it
  doc->cursorRow = 0;
  doc->cursorOffsetInRow = 6;
  doc->wantedColumn = -1;
  MakeCursorVisible(doc, nullptr);
  EXPECT_EQ(8, doc->wantedColumn);
  EXPECT_EQ(8, doc->cursorColumn);
  EXPECT_EQ(6, doc->cursorOffsetInLine);
  EXPECT_EQ(13 + 80, fake.caretX);
  EXPECT_EQ(0, fake.caretY);
  EXPECT_EQ(2, fake.caretW);  // a bar without CursorTypeDos
  EXPECT_EQ(16, fake.caretH);

  // moved by row: the wanted column 6 stops before the tab
  doc->wantedColumn = 6;
  MakeCursorVisible(doc, nullptr);
  EXPECT_EQ(5, doc->cursorOffsetInRow);
  EXPECT_EQ(5, doc->cursorColumn);

  // onto the double-byte character in overwrite mode: two cells wide
  doc->cursorRow = 1;
  doc->wantedColumn = 2;
  doc->overwrite = 1;
  doc->xDotSpace = 0;
  MakeCursorVisible(doc, nullptr);
  EXPECT_EQ(1, doc->cursorOffsetInRow);
  EXPECT_EQ(18, fake.caretY);
  EXPECT_EQ(20, fake.caretW);
  EXPECT_EQ(16, fake.caretH);
  doc->overwrite = 0;
  dos = 1;  // lower half of the cell
  MakeCursorVisible(doc, nullptr);
  EXPECT_EQ(20, fake.caretW);
  EXPECT_EQ(8, fake.caretH);
  EXPECT_EQ(18 + 8, fake.caretY);

  // far right on a long row: the view follows to left column 48
  doc->cursorRow = 2;
  doc->wantedColumn = 100;
  fake.rects.clear();
  MakeCursorVisible(doc, nullptr);
  EXPECT_EQ(100, doc->cursorOffsetInRow);
  EXPECT_EQ(48, doc->leftColumn);
  EXPECT_FALSE(fake.rects.empty());  // repainted
  EXPECT_EQ(13 + (100 - 48) * 10, fake.caretX);

  // free cursor beyond the row's end: the offset grows by the missing columns
  doc->cursorRow = 0;
  doc->freeCursor = 1;
  doc->boxColumn = 12;
  doc->wantedColumn = 12;
  MakeCursorVisible(doc, nullptr);
  EXPECT_EQ(7 + 3, doc->cursorOffsetInRow);
  EXPECT_EQ(12, doc->cursorColumn);
}

// A frozen caret (smooth stepping) keeps the caret and bars untouched; no
// focus creates no caret.
TEST_F(GeomTest, FrozenCaretAndNoFocus) {
  open({{"abc", 0}});
  doc->caretFrozen = 1;
  doc->cursorOffsetInRow = 2;
  doc->wantedColumn = -1;
  MakeCursorVisible(doc, nullptr);
  EXPECT_EQ(2, doc->cursorColumn);
  EXPECT_EQ(0, fake.caretW);
  EXPECT_EQ(0, fake.scrollSets);
  doc->caretFrozen = 0;
  fake.focus = 0;
  MakeCursorVisible(doc, nullptr);
  EXPECT_EQ(0, fake.caretW);
  EXPECT_EQ(2, fake.scrollSets);  // both bars, once
}

// The bars are touched only when position or page changed.
TEST_F(GeomTest, UpdateScrollPosCaches) {
  std::vector<MLine> lines(100, MLine{"x", 0});
  open(lines);
  UpdateScrollPos(doc);
  EXPECT_EQ(2, fake.scrollSets);
  EXPECT_EQ(200, fake.lastPage[GEOM_BAR_VERT]);
  UpdateScrollPos(doc);
  EXPECT_EQ(2, fake.scrollSets);
  doc->topRow = 50;
  UpdateScrollPos(doc);
  EXPECT_EQ(3, fake.scrollSets);
  EXPECT_EQ(500, fake.lastPos[GEOM_BAR_VERT]);
  SetScrollRanges(doc);  // forgets the caches
  UpdateScrollPos(doc);
  EXPECT_EQ(5, fake.scrollSets);
  doc->vertical = 1;  // rows on the horizontal bar, from the right
  doc->vScrollCache = -1;
  UpdateScrollPos(doc);
  EXPECT_EQ(1000 - 500 - 200, fake.lastPos[GEOM_BAR_HORZ]);
}

// Repainting part of the window: a line, to its end, to the bottom.
TEST_F(GeomTest, InvalidateRows) {
  open({{"a", 0}, {std::string(200, 'b'), 0}, {"c", 0}}, 80);  // line 1 is rows 1-3
  ASSERT_EQ(5u, doc->totalRows);
  fake.width = 640;
  fake.height = 400;
  InvalidateRows(doc, 2, 0);  // the line: rows 1 .. 3
  ASSERT_EQ(1u, fake.rects.size());
  EXPECT_EQ((std::vector<int>{0, 18, 640, 4 * 18}), fake.rects[0]);
  fake.rects.clear();
  InvalidateRows(doc, 3, 1);  // the row above, to the line's end: rows 2 .. 3
  EXPECT_EQ((std::vector<int>{0, 2 * 18, 640, 4 * 18}), fake.rects[0]);
  fake.rects.clear();
  InvalidateRows(doc, 4, 2);
  EXPECT_EQ((std::vector<int>{0, 4 * 18, 640, 400}), fake.rects[0]);
  fake.rects.clear();
  InvalidateRows(doc, 9, 0);  // past the end: all
  EXPECT_EQ((std::vector<int>{-1, -1, -1, -1}), fake.rects[0]);
  fake.rects.clear();
  doc->topRow = 4;  // above the window
  InvalidateRows(doc, 1, 0);
  EXPECT_TRUE(fake.rects.empty());
}

}  // namespace
