// font (window side) -- owns the measuring DC, the GDI fonts of documents
// (Document.font), the printer's font selection while printing, and the
// tool-bar and list fonts.
//
// Invariants:
//   (1) MeasureDC holds the system fixed font unless MeasureSelected names the
//       document whose font it holds;
//   (2) a document's font is never deleted while selected into MeasureDC
//       (DocumentFontReset releases the DC first).
#include "editor/view/win32/font.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/fold.h"
#include "editor/store/rows.h"
#include "editor/store/sub.h"
#include "lib/debug.h"
#include "lib/modid.h"

MODULE_ID("font", 1);

static HDC MeasureDC;
static Document *MeasureSelected;  // (1)
static HDC PrinterDC;              // while PrinterWidthsActive
static HGDIOBJ PrinterOldFont;

HFONT ToolBarFont;
int ToolBarCellWidth = 8, ToolBarCharHeight = 16;
HFONT ListFont;
int ListCellWidth = 8, ListCharHeight = 16;
FontHooks FontHook;

static HGDIOBJ systemFixed() { return GetStockObject(SYSTEM_FIXED_FONT); }

// ---- measuring --------------------------------------------------------------------

static int extent(HDC dc, const uint8_t *text, int length, int32_t *width) {
  SIZE size = {};
  if (!dc || !GetTextExtentPointA(dc, (const char *)text, length, &size)) return -1;
  *width = size.cx;
  return 0;
}

static int measureDocumentText(Document *doc, const uint8_t *text, int length, int32_t *width) {
  return extent(MeasureDCSelect(doc), text, length, width);
}

static int measurePrinterText(const uint8_t *text, int length, int32_t *width) {
  return extent(PrinterDC, text, length, width);
}

int MeasureDCCreate() {
  MeasureDC = CreateCompatibleDC(nullptr);
  if (!MeasureDC) {
    TRACE0();
    return 0;
  }
  SelectObject(MeasureDC, systemFixed());
  MeasureSelected = nullptr;
  TEXTMETRICA tm = {};
  if (GetTextMetricsA(MeasureDC, &tm)) {
    SystemFixedWidth = tm.tmAveCharWidth;
    SystemFixedHeight = tm.tmHeight;
  }
  FontMeasure.document = measureDocumentText;
  FontMeasure.printer = measurePrinterText;
  FoldTextWidth = TextWidth;
  return 1;
}

void MeasureDCDelete() {
  FoldTextWidth = nullptr;
  FontMeasure = FontMeasurer();
  if (!MeasureDC) return;
  SelectObject(MeasureDC, systemFixed());
  DeleteDC(MeasureDC);
  MeasureDC = nullptr;
  MeasureSelected = nullptr;
}

HDC MeasureDCSelect(Document *doc) {
  if (MeasureDC && doc != MeasureSelected) {
    SelectObject(MeasureDC, doc && doc->font ? (HGDIOBJ)doc->font : systemFixed());
    MeasureSelected = doc && doc->font ? doc : nullptr;
  }
  return MeasureDC;
}

void MeasureDCRelease() { MeasureDCSelect(nullptr); }

// ---- faces ----------------------------------------------------------------------------

static int CALLBACK charsetProc(const LOGFONTA *lf, const TEXTMETRICA *, DWORD, LPARAM data) {
  if (lf->lfCharSet == SHIFTJIS_CHARSET) return 1;
  *(int *)data = lf->lfCharSet;
  return 0;
}

int FaceCharset(HDC dc, const char *face) {
  LOGFONTA lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
  int charset = 0;
  EnumFontFamiliesExA(dc, &lf, (FONTENUMPROCA)charsetProc, (LPARAM)&charset, 0);
  return charset;
}

static int CALLBACK existsProc(const LOGFONTA *, const TEXTMETRICA *, DWORD, LPARAM data) {
  *(int *)data = 1;
  return 0;
}

int FaceExists(HDC dc, const char *face) {
  int found = 0;
  EnumFontFamiliesA(dc, face, (FONTENUMPROCA)existsProc, (LPARAM)&found);
  return found;
}

// ---- making fonts ------------------------------------------------------------------------

static HFONT makeFont(HDC dc, const char *face, int height, int forceSjis) {
  LOGFONTA lf = {};
  lf.lfHeight = height;
  lf.lfCharSet = IsJapaneseMode() || forceSjis ? SHIFTJIS_CHARSET : (BYTE)FaceCharset(dc, face);
  lf.lfPitchAndFamily = FontListPro ? DEFAULT_PITCH : FF_MODERN | FIXED_PITCH;
  lf.lfQuality = PROOF_QUALITY;
  if (face[0] == '@') lf.lfEscapement = 2700;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
  return CreateFontIndirectA(&lf);
}

static bool metricsOf(HDC dc, HFONT font, TEXTMETRICA *tm) {
  HGDIOBJ old = SelectObject(dc, font);
  bool ok = GetTextMetricsA(dc, tm) != 0;
  SelectObject(dc, old);
  return ok;
}

// TMPF_FIXED_PITCH set means variable pitch (the bit's name says the opposite).
static bool isProportional(const TEXTMETRICA &tm) { return (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0; }

HFONT CreateFontFor(HDC dc, const char *face, int height, int *cellWidth, int *charHeight,
                    int *fixed, int forceSjis) {
  height = ClampFontHeight(height);
  *cellWidth = SystemFixedWidth;
  *charHeight = SystemFixedHeight;
  *fixed = 1;
  if (!face || !face[0]) return nullptr;
  if (!dc) dc = MeasureDC;
  HFONT font = nullptr;
  TEXTMETRICA tm = {};
  for (int tries = 0; tries < 3; tries++, height++) {
    font = makeFont(dc, face, height, forceSjis);
    if (!font) return nullptr;  // the system fixed font stands in
    if (!metricsOf(dc, font, &tm)) {
      DeleteObject(font);
      TRACE("%s", face);
      return nullptr;
    }
    // A Japanese font whose double-byte characters are not two cells would
    // break the column arithmetic of fixed cells: try one unit taller.
    if (!IsJapaneseMode() || tm.tmMaxCharWidth == 2 * tm.tmAveCharWidth || isProportional(tm) ||
        tries == 2)
      break;
    DebugPrint("bad font2 %d %d\n", (int)tm.tmMaxCharWidth, (int)tm.tmAveCharWidth);
    DeleteObject(font);
  }
  *cellWidth = tm.tmAveCharWidth;
  *charHeight = tm.tmHeight;
  *fixed = !isProportional(tm);
  DebugPrint("Fixed=%d ", *fixed);
  return font;
}

// ---- document fonts ------------------------------------------------------------------------

static void systemMetrics(Document *doc) {
  doc->cellWidth = (uint8_t)SystemFixedWidth;
  doc->charHeight = (uint8_t)SystemFixedHeight;
  doc->lineSpacingPixels = (uint8_t)LineSpacingPixels(doc->lineSpacing, doc->charHeight);
  doc->rowHeight = (uint8_t)(doc->charHeight + doc->lineSpacingPixels);
  doc->fixedCells = 1;
}

int DocumentFontCreate(Document *doc, HDC dc, const char *face, int height) {
  int cell = 0, charHeight = 0, fixed = 1;
  HFONT font = CreateFontFor(dc, face, height, &cell, &charHeight, &fixed, 0);
  doc->font = font;
  doc->cellWidth = (uint8_t)cell;
  doc->charHeight = (uint8_t)charHeight;
  doc->lineSpacingPixels = (uint8_t)LineSpacingPixels(doc->lineSpacing, charHeight);
  doc->rowHeight = (uint8_t)(charHeight + doc->lineSpacingPixels);
  doc->vertical = face && face[0] == '@';
  doc->fixedCells = (uint8_t)fixed;
  int rc = DocumentWidthTable(doc);
  MeasureDCRelease();
  if (doc->firstWindow && doc->firstWindow != DOC_BUFFER_NO_WINDOW && FontHook.windowMetrics)
    FontHook.windowMetrics(doc);
  return rc;
}

void DocumentFontReset(Document *doc) {
  if (MeasureSelected == doc) MeasureDCRelease();  // (2)
  if (doc->font) DeleteObject((HGDIOBJ)doc->font);
  doc->font = nullptr;
  DocumentWidthTableFree(doc);
  systemMetrics(doc);
}

// Refolds the document.  The comment state's pending rows are kept as lines
// across it: the same row number names another line once the rows change.
static void refold(Document *doc) {
  int32_t first = doc->colorFirstRow >= 0 ? RowToLine(doc, doc->colorFirstRow) : -1;
  int32_t last = doc->colorLastRow > 0 ? RowToLine(doc, doc->colorLastRow) : -1;
  RefoldDocument(doc);
  if (first >= 0) doc->colorFirstRow = LineToRow(doc, first);
  if (last >= 0) doc->colorLastRow = LineToRow(doc, last);
}

void ViewFontSet(Document *doc, const char *face, int height) {
  char name[DOC_FONT_NAME_SIZE];
  std::snprintf(name, sizeof name, "%s", face && face[0] ? face : "FixedSys");
  height = ClampFontHeight(height);
  int wasFixed = doc->fixedCells;
  DocumentFontReset(doc);
  DocumentFontCreate(doc, nullptr, name, height);
  if (FontHook.resizeCaret) FontHook.resizeCaret(doc);
  if (doc->fontName) std::snprintf(doc->fontName, DOC_FONT_NAME_SIZE, "%s", name);
  doc->fontSize = (uint8_t)height;
  doc->selectionState = 0;
  if (doc->fixedCells != wasFixed || !doc->fixedCells) refold(doc);
  if (FontHook.relayout) FontHook.relayout(doc);
}

void ViewFontRecreate(Document *doc) {
  char name[DOC_FONT_NAME_SIZE];
  std::snprintf(name, sizeof name, "%s", doc->fontName ? doc->fontName : "");
  ViewFontSet(doc, name, doc->fontSize);
}

void DefaultFontMetrics() {
  int height = 0, cell = 0, charHeight = 0, fixed = 0;
  const char *face = FontTextSetting(&height);
  HFONT font = CreateFontFor(MeasureDC, face, height, &cell, &charHeight, &fixed, 0);
  if (font) DeleteObject(font);
  DefaultFontHeight = ClampFontHeight(height);
  DefaultCellWidth = cell;
}

// ---- printing ---------------------------------------------------------------------------------

static int measurePrinterContext(void *, const uint8_t *text, int length, int32_t *width) {
  return measurePrinterText(text, length, width);
}

int PrinterWidthsBegin(HDC printer, HFONT font) {
  if (PrinterWidthsActive) {
    TRACE("%x", (unsigned)(uintptr_t)PrinterWidthTable);
    PrinterWidthsEnd();
  }
  PrinterDC = printer;
  PrinterOldFont = SelectObject(printer, font);
  PrinterWidthsActive = 1;
  PrinterWidthTable = WidthTableMake(measurePrinterContext, nullptr);
  return PrinterWidthTable != nullptr;
}

void PrinterWidthsEnd() {
  if (!PrinterWidthsActive) return;
  if (PrinterDC && PrinterOldFont) SelectObject(PrinterDC, PrinterOldFont);
  std::free(PrinterWidthTable);
  PrinterWidthTable = nullptr;
  PrinterDC = nullptr;
  PrinterOldFont = nullptr;
  PrinterWidthsActive = 0;
}

// ---- tool bars and the resident list -----------------------------------------------------------

static void replaceFont(HFONT *font, HFONT made) {
  if (*font) DeleteObject(*font);
  *font = made;
}

void ToolBarFontCreate(HDC dc) {
  int height = 0, fixed = 0;
  const char *face = FontToolBarSetting(&height);
  replaceFont(&ToolBarFont, CreateFontFor(dc ? dc : MeasureDC, face, height, &ToolBarCellWidth,
                                          &ToolBarCharHeight, &fixed, 1));
}

void ToolBarFontSet(const char *face, int height) {
  std::snprintf(FontSetting.toolBarName, FONT_SETTING_SIZE, "%s", face ? face : "");
  std::snprintf(FontSetting.toolBarHeight, FONT_SETTING_SIZE, "%u", (unsigned)height);
  ToolBarFontCreate(nullptr);
}

void ListFontCreate() {
  int height = std::atoi(FontSetting.listHeight), fixed = 0;
  if (height <= 0) height = SystemFixedHeight;
  replaceFont(&ListFont, CreateFontFor(MeasureDC, FontSetting.listName, height, &ListCellWidth,
                                       &ListCharHeight, &fixed, 1));
}

void ListFontSet(const char *face, int height) {
  std::snprintf(FontSetting.listName, FONT_SETTING_SIZE, "%s", face ? face : "");
  std::snprintf(FontSetting.listHeight, FONT_SETTING_SIZE, "%u", (unsigned)height);
  ListFontCreate();
}

void ToolBarFontReset() {
  replaceFont(&ToolBarFont, nullptr);
  replaceFont(&ListFont, nullptr);
  ToolBarCellWidth = ListCellWidth = SystemFixedWidth;
  ToolBarCharHeight = ListCharHeight = SystemFixedHeight;
}
