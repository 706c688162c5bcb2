// Tests of fonts and measurement with GDI under Wine, with the real faces of
// the test prefix: the fixed-pitch IPA faces (Shift-JIS) and the system's
// proportional DejaVu faces (no Shift-JIS).  Face names the settings may
// carry but the prefix lacks ("ＭＳ ゴシック") show what the fallbacks give.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/view/win32/font.h"
#include "lib/wstr.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

SIZE Extent(HDC dc, HFONT font, const char *text) {
  HGDIOBJ old = SelectObject(dc, font);
  SIZE s = {};
  GetTextExtentPointA(dc, text, (int)std::strlen(text), &s);
  SelectObject(dc, old);
  return s;
}

// Calls of the GDI measurer, counted by wrapping it.
int (*RealMeasure)(Document *, const uint8_t *, int, int32_t *);
int MeasureCalls;
int countingMeasure(Document *doc, const uint8_t *t, int n, int32_t *w) {
  MeasureCalls++;
  return RealMeasure(doc, t, n, w);
}

struct GdiFontTest : ::testing::Test {
  Document *doc = &DocumentTable[5];
  HDC dc = nullptr;
  void SetUp() override {
    StoreTestUp();
    ASSERT_EQ(1, MeasureDCCreate());
    dc = MeasureDCSelect(nullptr);
    ASSERT_NE(nullptr, dc);
    ASSERT_TRUE(StoreTestOpen(doc));
    FontListPro = 0;
    MeasureCalls = 0;
  }
  void TearDown() override {
    DocumentFontReset(doc);
    MeasureDCDelete();
    FontListPro = 0;
    StoreTestDown();
  }
  int width(const char *s) { return TextWidth(doc, (const uint8_t *)s, (int)std::strlen(s)); }
};

TEST_F(GdiFontTest, MeasuringDcHoldsTheSystemFixedFont) {
  EXPECT_GT(SystemFixedWidth, 0);
  EXPECT_GT(SystemFixedHeight, SystemFixedWidth);
  EXPECT_EQ(TextWidth, FoldTextWidth) << "folding measures through TextWidth";
  HFONT none = nullptr;
  int cell = 0, height = 0, fixed = 0;
  none = CreateFontFor(dc, "", 20, &cell, &height, &fixed, 0);
  EXPECT_EQ(nullptr, none) << "no face: no font";
  EXPECT_EQ(SystemFixedWidth, cell);
  EXPECT_EQ(SystemFixedHeight, height);
  EXPECT_EQ(1, fixed);
}

// The IPA faces are fixed-pitch: a double-byte character is two cells.
// Faces the prefix lacks come back as a Shift-JIS face of the system's
// choice, fixed-pitch too.
TEST_F(GdiFontTest, FixedPitchJapaneseFaces) {
  static const char *const faces[] = {"IPAGothic", "IPAゴシック", "IPAMincho", "ＭＳ ゴシック",
                                      "FixedSys"};
  for (const char *face : faces) {
    int cell = 0, height = 0, fixed = 0;
    HFONT f = CreateFontFor(dc, face, 18, &cell, &height, &fixed, 0);
    ASSERT_NE(nullptr, f) << face;
    EXPECT_EQ(1, fixed) << face;
    SIZE a = Extent(dc, f, "a"), kana = Extent(dc, f, "あ"), kanji = Extent(dc, f, "漢字");
    EXPECT_EQ(cell, a.cx) << face;
    EXPECT_EQ(2 * a.cx, kana.cx) << face;
    EXPECT_EQ(4 * a.cx, kanji.cx) << face;
    EXPECT_GE(height, 18) << face;
    DeleteObject(f);
  }
}

// Heights are held to 10..99 before the font is made.  (The IPA faces report
// a widest character other than two cells, so the Japanese check makes each
// font up to two units taller than asked: at most 3 tries.)
TEST_F(GdiFontTest, HeightIsClamped) {
  static const struct {
    int asked, low, high;
  } cases[] = {{5, 10, 12}, {10, 10, 12}, {150, 99, 101}, {99, 99, 101}};
  for (const auto &c : cases) {
    int cell = 0, height = 0, fixed = 0;
    HFONT f = CreateFontFor(dc, "IPAGothic", c.asked, &cell, &height, &fixed, 0);
    ASSERT_NE(nullptr, f);
    LOGFONTA lf = {};
    GetObjectA(f, sizeof lf, &lf);
    EXPECT_GE(lf.lfHeight, c.low) << c.asked;
    EXPECT_LE(lf.lfHeight, c.high) << c.asked;
    EXPECT_EQ(lf.lfHeight, height) << c.asked;
    EXPECT_EQ(SHIFTJIS_CHARSET, lf.lfCharSet);
    EXPECT_EQ(FF_MODERN | FIXED_PITCH, lf.lfPitchAndFamily);
    DeleteObject(f);
  }
}

// A document with the fixed-pitch face: metrics, no width table, rows from
// the spacing choice; TextWidth is not for it.
TEST_F(GdiFontTest, FixedCellDocument) {
  doc->lineSpacing = 9;  // half the character height
  ASSERT_EQ(1, DocumentFontCreate(doc, nullptr, "IPAGothic", 16));
  EXPECT_NE(nullptr, doc->font);
  EXPECT_EQ(1, doc->fixedCells);
  EXPECT_EQ(nullptr, doc->widthCache);
  EXPECT_EQ(0, doc->vertical);
  EXPECT_EQ(doc->charHeight / 2, doc->lineSpacingPixels);
  EXPECT_EQ(doc->charHeight + doc->lineSpacingPixels, doc->rowHeight);
  EXPECT_EQ(Extent(dc, (HFONT)doc->font, "a").cx, doc->cellWidth);
  EXPECT_EQ(FONT_FAILED_WIDTH, width("abc"));

  DocumentFontReset(doc);
  EXPECT_EQ(nullptr, doc->font);
  EXPECT_EQ(SystemFixedWidth, doc->cellWidth);
}

TEST_F(GdiFontTest, VerticalFace) {
  ASSERT_EQ(1, DocumentFontCreate(doc, nullptr, "@IPAGothic", 18));
  EXPECT_EQ(1, doc->vertical);
  LOGFONTA lf = {};
  GetObjectA((HFONT)doc->font, sizeof lf, &lf);
  EXPECT_EQ(2700, lf.lfEscapement);
  EXPECT_STREQ("@IPAGothic", lf.lfFaceName);
}

TEST_F(GdiFontTest, FacesAndCharsets) {
  EXPECT_EQ(1, FaceExists(dc, "IPAGothic"));
  EXPECT_EQ(1, FaceExists(dc, "DejaVu Sans"));
  EXPECT_EQ(0, FaceExists(dc, "No Such Face Here"));
  EXPECT_EQ(0, FaceCharset(dc, "No Such Face Here"));
  EXPECT_NE(SHIFTJIS_CHARSET, FaceCharset(dc, "IPAGothic")) << "the first other than Shift-JIS";
  EXPECT_EQ(ANSI_CHARSET, FaceCharset(dc, "DejaVu Sans"));
}

// A proportional document font, its width table and cache, measured by GDI:
// sums agree with GDI's own extent, a double-byte character is measured once.
TEST_F(GdiFontTest, ProportionalWidthCache) {
  LOGFONTA lf = {};
  lf.lfHeight = 18;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  HFONT f = CreateFontIndirectA(&lf);
  ASSERT_NE(nullptr, f);
  doc->font = f;
  doc->fixedCells = 0;
  ASSERT_EQ(1, DocumentWidthTable(doc));
  const uint8_t *table = (const uint8_t *)doc->widthCache;
  ASSERT_NE(nullptr, table);
  SIZE i = Extent(dc, f, "i"), w = Extent(dc, f, "W");
  ASSERT_NE(i.cx, w.cx) << "a proportional face";
  EXPECT_EQ(i.cx, table['i']);
  EXPECT_EQ(w.cx, table['W']);
  EXPECT_EQ(Extent(dc, f, "x").cx, table[0x82]) << "a lead byte is measured as 'x'";
  EXPECT_EQ(Extent(dc, f, "I").cx, table[9]) << "a control character as itself + 64";
  EXPECT_EQ(i.cx + w.cx + i.cx, width("iWi"));
  EXPECT_EQ(Extent(dc, f, "Hello, world").cx, width("Hello, world"));

  RealMeasure = FontMeasure.document;
  FontMeasure.document = countingMeasure;
  int kana = Extent(dc, f, "あ").cx;
  EXPECT_EQ(kana, width("あ"));
  EXPECT_EQ(1, MeasureCalls);
  EXPECT_EQ(3 * kana + i.cx, width("あiああ"));
  EXPECT_EQ(1, MeasureCalls) << "then taken from the cache";
  EXPECT_EQ(kana, table[WidthTableIndex(0x82A0)]);
  EXPECT_EQ(2 * Extent(dc, f, "8").cx, width("\xff\x88")) << "an escape pair as \"88\"";
  FontMeasure.document = RealMeasure;

  // Folding by pixels: a row holds more narrow letters than wide ones.
  doc->cellWidth = 8;
  doc->foldWidth = 20;
  std::string narrow(100, 'i'), wide(100, 'W');
  int nNarrow = FirstRowLength(doc, (const uint8_t *)narrow.data(), 100);
  int nWide = FirstRowLength(doc, (const uint8_t *)wide.data(), 100);
  EXPECT_EQ(160 / i.cx, nNarrow);
  EXPECT_EQ(160 / w.cx, nWide);
}

// Outside Japanese mode the face's own character set is asked for, so a
// proportional face stays proportional when proportional faces are allowed;
// in Japanese mode the Shift-JIS set is asked for and the system answers
// with a fixed-pitch Japanese face.
TEST_F(GdiFontTest, ProportionalFaceByMode) {
  FontListPro = 1;
  int cell = 0, height = 0, fixed = 0;
  HFONT jp = CreateFontFor(dc, "DejaVu Sans", 18, &cell, &height, &fixed, 0);
  ASSERT_NE(nullptr, jp);
  EXPECT_EQ(1, fixed) << "Shift-JIS: the IPA face stands in";
  DeleteObject(jp);

  unsigned char saved[256];
  std::memcpy(saved, SjisCharClass, sizeof saved);
  SjisDoubleByteOff();
  ASSERT_EQ(1, DocumentFontCreate(doc, nullptr, "DejaVu Sans", 18));
  std::memcpy(SjisCharClass, saved, sizeof saved);
  EXPECT_EQ(0, doc->fixedCells);
  ASSERT_NE(nullptr, doc->widthCache);
  LOGFONTA lf = {};
  GetObjectA((HFONT)doc->font, sizeof lf, &lf);
  EXPECT_EQ(ANSI_CHARSET, lf.lfCharSet);
  EXPECT_EQ(DEFAULT_PITCH, lf.lfPitchAndFamily);
  int widest = 0;
  for (char c = '0'; c <= '9'; c++) {
    char s[2] = {c, 0};
    int cx = Extent(dc, (HFONT)doc->font, s).cx;
    if (cx > widest) widest = cx;
  }
  EXPECT_EQ(widest, doc->digitWidth);
}

// A new font through ViewFontSet refolds when the cells change; the stored
// face and height follow, an empty face becomes FixedSys.
TEST_F(GdiFontTest, ViewFontSetStoresAndRefolds) {
  std::string line(100, 'a');
  for (int k = 0; k < 8; k++) ASSERT_TRUE(StoreTestAppend(doc, line, 0, 1));  // one row each, as a wide font had it
  doc->foldWidth = 40;
  doc->fixedCells = 0;
  doc->colorFirstRow = 5;  // the comment state of line 5 on is pending
  doc->colorLastRow = 6;
  ViewFontSet(doc, "", 5);
  EXPECT_EQ(3, StoreTestLines(doc).back().rows) << "fixed cells again: refolded";
  EXPECT_EQ(24u, doc->totalRows);
  EXPECT_EQ(15, doc->colorFirstRow) << "still line 5";
  EXPECT_EQ(18, doc->colorLastRow) << "still line 6";
  EXPECT_STREQ("FixedSys", doc->fontName);
  EXPECT_EQ(10, doc->fontSize);
  EXPECT_EQ(1, doc->fixedCells);
  ViewFontSet(doc, "IPAMincho", 20);
  EXPECT_STREQ("IPAMincho", doc->fontName);
  EXPECT_EQ(20, doc->fontSize);
  ViewFontRecreate(doc);
  EXPECT_STREQ("IPAMincho", doc->fontName);
  EXPECT_NE(nullptr, doc->font);
}

// The printer's table: made for the font selected into the printer DC (a
// memory DC stands in here), used by TextWidth for any document, ended once.
TEST_F(GdiFontTest, PrinterWidths) {
  HDC printer = CreateCompatibleDC(nullptr);
  LOGFONTA lf = {};
  lf.lfHeight = 30;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  HFONT f = CreateFontIndirectA(&lf);
  ASSERT_EQ(1, PrinterWidthsBegin(printer, f));
  EXPECT_EQ(1, PrinterWidthsActive);
  EXPECT_EQ(Extent(dc, f, "iW").cx, TextWidth(nullptr, (const uint8_t *)"iW", 2));
  ASSERT_EQ(1, PrinterWidthsBegin(printer, f)) << "a second begin ends the first";
  PrinterWidthsEnd();
  EXPECT_EQ(0, PrinterWidthsActive);
  EXPECT_EQ(nullptr, PrinterWidthTable);
  PrinterWidthsEnd();  // no table: nothing
  DeleteDC(printer);
  DeleteObject(f);
}

TEST_F(GdiFontTest, DefaultTextFontMetrics) {
  FontSettingsFree();
  std::strcpy(FontSetting.textName, "IPAGothic");
  std::strcpy(FontSetting.textHeight, "120");
  DefaultFontMetrics();
  EXPECT_EQ(99, DefaultFontHeight);
  int cell = 0, height = 0, fixed = 0;
  HFONT f = CreateFontFor(dc, "IPAGothic", 99, &cell, &height, &fixed, 0);
  EXPECT_EQ(cell, DefaultCellWidth);
  DeleteObject(f);
  FontSettingsFree();  // no face: the system fixed font's cell
  DefaultFontMetrics();
  EXPECT_EQ(18, DefaultFontHeight);
  EXPECT_EQ(SystemFixedWidth, DefaultCellWidth);
  DefaultFontHeight = 18;
  DefaultCellWidth = 8;
}

TEST_F(GdiFontTest, BarAndListFonts) {
  FontSettingsFree();
  ToolBarFontCreate(nullptr);
  EXPECT_NE(nullptr, ToolBarFont) << "FixedSys at the system fixed font's height";
  ListFontCreate();
  EXPECT_EQ(nullptr, ListFont) << "no list face: the system fixed font";
  EXPECT_EQ(SystemFixedHeight, ListCharHeight);
  ListFontSet("IPAGothic", 14);
  EXPECT_NE(nullptr, ListFont);
  EXPECT_STREQ("14", FontSetting.listHeight);
  LOGFONTA lf = {};
  GetObjectA(ListFont, sizeof lf, &lf);
  EXPECT_EQ(SHIFTJIS_CHARSET, lf.lfCharSet);
  ToolBarFontReset();
  EXPECT_EQ(nullptr, ToolBarFont);
  EXPECT_EQ(nullptr, ListFont);
  FontSettingsFree();
}

// The font dialog's procedure on its template 213 (font.rc is linked in):
// the faces listed under the settings, the sizes of a scalable face, the
// sample and OK.
HWND MakeFontDialog(FontDialogRun *run) {
  return CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(DLG_FONT), nullptr,
                            FontDialogProc, (LPARAM)run);
}

std::vector<std::string> ListedFaces(HWND d) {
  std::vector<std::string> out;
  int n = (int)SendDlgItemMessageA(d, IDC_FONT_FACES, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char text[64] = "";
    SendDlgItemMessageA(d, IDC_FONT_FACES, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
    out.push_back(text);
  }
  return out;
}

bool Listed(const std::vector<std::string> &faces, const char *name) {
  for (const std::string &f : faces)
    if (f == std::string("　") + name) return true;
  return false;
}

TEST_F(GdiFontTest, FontDialogListsPicksAndReturns) {
  FontDialogRun run = {};
  run.kind = FONT_KIND_TEXT;
  std::strcpy(run.face, "IPAゴシック");
  run.height = 19;
  HWND d = MakeFontDialog(&run);
  ASSERT_NE(nullptr, d);
  std::vector<std::string> faces = ListedFaces(d);
  EXPECT_TRUE(Listed(faces, "IPAゴシック"));
  EXPECT_TRUE(Listed(faces, "IPA明朝"));
  EXPECT_FALSE(Listed(faces, "@IPAゴシック")) << "vertical faces only when asked for";
  EXPECT_FALSE(Listed(faces, "DejaVu Sans")) << "not Shift-JIS in Japanese mode";
  char text[64] = "";
  LRESULT sel = SendDlgItemMessageA(d, IDC_FONT_FACES, LB_GETCURSEL, 0, 0);
  SendDlgItemMessageA(d, IDC_FONT_FACES, LB_GETTEXT, (WPARAM)sel, (LPARAM)text);
  EXPECT_STREQ("　IPAゴシック", text);
  EXPECT_EQ(8, SendDlgItemMessageA(d, IDC_FONT_SIZE, CB_GETCOUNT, 0, 0)) << "a scalable face";
  EXPECT_EQ(3, SendDlgItemMessageA(d, IDC_FONT_SIZE, CB_GETCURSEL, 0, 0)) << "18: largest not above 19";
  EXPECT_GE((int)GetDlgItemInt(d, IDC_FONT_SIZE_TEXT, nullptr, FALSE), 18);
  EXPECT_NE(0, SendDlgItemMessageA(d, IDC_FONT_SAMPLE, WM_GETFONT, 0, 0));

  // Vertical faces on request.
  CheckDlgButton(d, IDC_FONT_VERTICAL, BST_CHECKED);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_FONT_VERTICAL, BN_CLICKED), 0);
  EXPECT_TRUE(Listed(ListedFaces(d), "@IPAゴシック"));
  EXPECT_EQ(1, FontListTate);

  SendDlgItemMessageA(d, IDC_FONT_SIZE, CB_SETCURSEL, 5, 0);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_FONT_SIZE, CBN_SELCHANGE), 0);
  SendMessageA(d, WM_COMMAND, IDOK, 0);
  EXPECT_STREQ("IPAゴシック", run.face);
  EXPECT_EQ(24, run.height);
  DestroyWindow(d);
  FontListTate = 0;

  // The list kinds list neither vertical nor proportional faces.
  FontDialogRun list = {};
  list.kind = FONT_KIND_LIST;
  std::strcpy(list.face, "IPAゴシック");
  list.height = 12;
  FontListTate = 1;
  d = MakeFontDialog(&list);
  ASSERT_NE(nullptr, d);
  CheckDlgButton(d, IDC_FONT_VERTICAL, BST_CHECKED);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_FONT_VERTICAL, BN_CLICKED), 0);
  EXPECT_TRUE(Listed(ListedFaces(d), "IPAゴシック"));
  EXPECT_FALSE(Listed(ListedFaces(d), "@IPAゴシック"));
  EXPECT_EQ(0, SendDlgItemMessageA(d, IDC_FONT_SIZE, CB_GETCURSEL, 0, 0)) << "12";
  DestroyWindow(d);
  FontListTate = 0;
}

// Printer mode lists the printer DC's faces (a memory DC stands in: no
// device fonts) with the printer's sizes in points and shows millimetres.
TEST_F(GdiFontTest, PrintFontDialogMode) {
  HDC printer = CreateCompatibleDC(nullptr);
  FontDialogRun run = {};
  run.kind = FONT_KIND_TEXT;
  std::strcpy(run.face, "IPA明朝");
  run.height = 10;
  run.printer = printer;
  run.scale = 100;
  HWND d = MakeFontDialog(&run);
  ASSERT_NE(nullptr, d);
  EXPECT_TRUE(Listed(ListedFaces(d), "IPA明朝"));
  EXPECT_EQ(14, SendDlgItemMessageA(d, IDC_FONT_SIZE, CB_GETCOUNT, 0, 0)) << "4 .. 24 points";
  EXPECT_EQ(6, SendDlgItemMessageA(d, IDC_FONT_SIZE, CB_GETCURSEL, 0, 0));
  char text[32] = "";
  GetDlgItemTextA(d, IDC_FONT_SIZE_TEXT, text, sizeof text);
  EXPECT_STREQ("3.5mm", text) << "10 points";
  SendMessageA(d, WM_COMMAND, IDOK, 0);
  EXPECT_STREQ("IPA明朝", run.face);
  EXPECT_EQ(10, run.height) << "a scalable face: no device size";
  EXPECT_EQ(0, run.deviceHeight);
  DestroyWindow(d);

  // An empty face stands for "ＭＳ 明朝", which the prefix lacks: none selected.
  run.face[0] = 0;
  run.height = 7;
  d = MakeFontDialog(&run);
  EXPECT_EQ(LB_ERR, SendDlgItemMessageA(d, IDC_FONT_FACES, LB_GETCURSEL, 0, 0));
  SendMessageA(d, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(7, run.height) << "OK without a face does nothing";
  EXPECT_STREQ("", run.face);
  DestroyWindow(d);
  DeleteDC(printer);
}

}  // namespace
