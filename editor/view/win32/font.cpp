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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/view/win32/view.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/sub.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("font", 2);

// Created by MeasureDCCreate and shared by document measuring, face enumeration and trial fonts.
// Code that puts a font in directly, as metricsOf does, must put the previous one back, or
// MeasureSelected no longer tells the truth.
static HDC MeasureDC;
static Document *MeasureSelected;  // (1)
// Borrowed from the caller of PrinterWidthsBegin and not deleted here; PrinterOldFont is what
// PrinterWidthsEnd selects back into it.
static HDC PrinterDC;              // while PrinterWidthsActive
static HGDIOBJ PrinterOldFont;

HFONT ToolBarFont;
// Pixel sizes that stand until a font is made. CreateFontFor overwrites them even when it fails,
// so they match the system fixed font whenever the handle is null.
int ToolBarCellWidth = 8, ToolBarCharHeight = 16;
HFONT ListFont;
int ListCellWidth = 8, ListCharHeight = 16;
HOST_RECORD_DEFINE(FontHooks, FontHook, FONT_HOOK_ROWS)

static HGDIOBJ systemFixed() { return GetStockObject(SYSTEM_FIXED_FONT); }

// ---- measuring --------------------------------------------------------------------

static int extent(HDC dc, const uint8_t *text, int length, int32_t *width) {
  // Returns 0 with the width in pixels, or -1 with *width untouched when there is no DC or GDI
  // refuses.
  SIZE size = {};
  if (!dc || !GetTextExtentPointA(dc, (const char *)text, length, &size)) return -1;
  *width = size.cx;
  return 0;
}

// Leaves the document's font selected, so a run of measurements on one document selects it once.
// Whoever deletes that font must release the DC first.
static int measureDocumentText(Document *doc, const uint8_t *text, int length, int32_t *width) {
  return extent(MeasureDCSelect(doc), text, length, width);
}

static int measurePrinterText(const uint8_t *text, int length, int32_t *width) {
  return extent(PrinterDC, text, length, width);
}

// Returns 1 on success, 0 when no DC could be made. The system fixed metrics taken here are the
// fallback for each font that cannot be created, so this has to run before the font functions
// below.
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
  // Hooks through which the portable width and fold code reaches GDI; they are installed only once
  // the DC exists.
  FontMeasure.document = measureDocumentText;
  FontMeasure.printer = measurePrinterText;
  FoldTextWidth = TextWidth;
  return 1;
}

void MeasureDCDelete() {
  // The hooks go first, so that no measurement is started through them on a DC that is being
  // deleted.
  FoldTextWidth = nullptr;
  FontMeasure = FontMeasurer();
  if (!MeasureDC) return;
  // Takes a document's font out before the DC goes. The font itself still belongs to its document
  // and is freed by DocumentFontReset.
  SelectObject(MeasureDC, systemFixed());
  DeleteDC(MeasureDC);
  MeasureDC = nullptr;
  MeasureSelected = nullptr;
}

// Selects only when the document changes. The test compares document pointers, not fonts, so a
// document given a new font while it is MeasureSelected would go on being measured with the old
// one; DocumentFontReset prevents this by releasing first. A null document, or one without a font,
// gets the system fixed font and leaves MeasureSelected null.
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
  // Returning 1 continues the enumeration, so Shift-JIS is passed over and the first other
  // character set ends it.
  if (lf->lfCharSet == SHIFTJIS_CHARSET) return 1;
  *(int *)data = lf->lfCharSet;
  return 0;
}

// Gives the first character set of the face that is not Shift-JIS. The result is 0, which is
// ANSI_CHARSET, when the face has only Shift-JIS or is not found at all, so 0 does not prove that
// the face exists.
int FaceCharset(HDC dc, const char *face) {
  LOGFONTA lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
  int charset = 0;
  EnumFontFamiliesExA(dc, &lf, (FONTENUMPROCA)charsetProc, (LPARAM)&charset, 0);
  return charset;
}

// One call is proof enough: it sets the flag and stops the enumeration.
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
  // FaceCharset is asked only outside Japanese mode and when Shift-JIS is not forced; the tool-bar
  // and list fonts force it.
  lf.lfCharSet = IsJapaneseMode() || forceSjis ? SHIFTJIS_CHARSET : (BYTE)FaceCharset(dc, face);
  // FontListPro is the state of the dialog's proportional box, so the same face and height can be
  // requested with a different pitch after the box changes.
  lf.lfPitchAndFamily = FontListPro ? DEFAULT_PITCH : FF_MODERN | FIXED_PITCH;
  lf.lfQuality = PROOF_QUALITY;
  // Faces starting with '@' have their double-byte characters lying on their side. The angle is in
  // tenths of a degree, so 2700 turns the line by 270 degrees for vertical writing.
  if (face[0] == '@') lf.lfEscapement = 2700;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
  return CreateFontIndirectA(&lf);
}

// Puts the previous font back before returning, so the caller may delete the measured font at once
// and MeasureSelected stays true.
static bool metricsOf(HDC dc, HFONT font, TEXTMETRICA *tm) {
  HGDIOBJ old = SelectObject(dc, font);
  bool ok = GetTextMetricsA(dc, tm) != 0;
  SelectObject(dc, old);
  return ok;
}

// TMPF_FIXED_PITCH set means variable pitch (the bit's name says the opposite).
static bool isProportional(const TEXTMETRICA &tm) { return (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0; }

// The three results are always set: to the system fixed font's values first, then to the real ones
// once a font is accepted. A null return therefore still leaves usable metrics. The caller owns
// the font returned. A null dc means MeasureDC.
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
  // Asked for height 16, this tries 16, 17 and 18. An average width of 8 passes with a maximum of
  // 16 but not with 17. The third font is kept whatever its widths, so the loop does not end with
  // a deleted font.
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
  // Spacing is worked out from the character height, so charHeight must be set first and rowHeight
  // last: 16 pixels with 4 of spacing make rows of 20.
  doc->lineSpacingPixels = (uint8_t)LineSpacingPixels(doc->lineSpacing, doc->charHeight);
  doc->rowHeight = (uint8_t)(doc->charHeight + doc->lineSpacingPixels);
  doc->fixedCells = 1;
}

// Stores the new font without freeing an old one, so DocumentFontReset must come first. If the
// font cannot be made, the document gets a null font with the system fixed metrics. Returns the
// result of building the width table.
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
  // Building the table can leave this document's font in MeasureDC; releasing it restores the
  // resting state of invariant (1).
  MeasureDCRelease();
  // DOC_BUFFER_NO_WINDOW is a marker and not a window, so it is excluded along with null before
  // the window hook is called.
  if (doc->firstWindow && doc->firstWindow != DOC_BUFFER_NO_WINDOW)
    FontHook.windowMetrics(doc);
  return rc;
}

// The order matters: release the DC, delete the font, then drop the width table measured with it.
// Afterwards the document is consistent without a font, since MeasureDCSelect falls back to the
// system fixed font for it.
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
  // The lines must be read before RefoldDocument, while the old row numbers still hold. A first
  // row below 0 or a last row of 0 or less is left as it is.
  int32_t first = doc->colorFirstRow >= 0 ? RowToLine(doc, doc->colorFirstRow) : -1;
  int32_t last = doc->colorLastRow > 0 ? RowToLine(doc, doc->colorLastRow) : -1;
  RefoldDocument(doc);
  if (first >= 0) doc->colorFirstRow = LineToRow(doc, first);
  if (last >= 0) doc->colorLastRow = LineToRow(doc, last);
}

void ViewFontSet(Document *doc, const char *face, int height) {
  char name[DOC_FONT_NAME_SIZE];
  // The name is copied before anything changes, so face may point into the document's own
  // fontName. A null or empty name becomes FixedSys.
  std::snprintf(name, sizeof name, "%s", face && face[0] ? face : "FixedSys");
  height = ClampFontHeight(height);
  // Must be read before the reset, because systemMetrics sets fixedCells to 1.
  int wasFixed = doc->fixedCells;
  DocumentFontReset(doc);
  DocumentFontCreate(doc, nullptr, name, height);
  FontHook.resizeCaret(doc);
  if (doc->fontName) std::snprintf(doc->fontName, DOC_FONT_NAME_SIZE, "%s", name);
  doc->fontSize = (uint8_t)height;
  doc->selectionState = 0;
  // Going from one fixed font to another keeps the folds, since rows are counted in cells: 80
  // columns stay 80 whether a cell is 8 or 10 pixels wide. A change between fixed and
  // proportional, or any new proportional font, changes where rows break.
  if (doc->fixedCells != wasFixed || !doc->fixedCells) refold(doc);
  FontHook.relayout(doc);
}

void ViewFontRecreate(Document *doc) {
  char name[DOC_FONT_NAME_SIZE];
  std::snprintf(name, sizeof name, "%s", doc->fontName ? doc->fontName : "");
  ViewFontSet(doc, name, doc->fontSize);
}

// Remakes only the font and its metrics, without the refold, caret and relayout steps of
// ViewFontSet. Documents without a format or a font name are left alone.
void FormatFontRecreate(Document *doc) {
  if (!doc || doc->formatIndex < 0 || !doc->fontName || !doc->fontName[0]) return;
  DocumentFontReset(doc);
  DocumentFontCreate(doc, nullptr, doc->fontName, ClampFontHeight(doc->fontSize));
}

void FormatTextFont(char *face, int size, uint8_t *height) {
  int h = 0;
  const char *name = FontTextSetting(&h);
  std::snprintf(face, (size_t)size, "%s", name ? name : "");
  // The copy above counts bytes and may cut a double-byte character in two at the end of the
  // buffer.
  SjisTruncate(face, (int)std::strlen(face));
  *height = (uint8_t)ClampFontHeight(h);
}

void DefaultFontMetrics() {
  int height = 0, cell = 0, charHeight = 0, fixed = 0;
  const char *face = FontTextSetting(&height);
  // The font is made only to learn its cell width and is deleted at once. If it cannot be made,
  // the width is that of the system fixed font.
  HFONT font = CreateFontFor(MeasureDC, face, height, &cell, &charHeight, &fixed, 0);
  if (font) DeleteObject(font);
  DefaultFontHeight = ClampFontHeight(height);
  DefaultCellWidth = cell;
}

// ---- printing ---------------------------------------------------------------------------------

static int measurePrinterContext(void *, const uint8_t *text, int length, int32_t *width) {
  return measurePrinterText(text, length, width);
}

// Selects the font into the printer DC and builds the width table from it. Even when 0 is returned
// the font stays selected and the state active, so PrinterWidthsEnd is still needed, and it must
// run before the caller deletes the font or the DC.
int PrinterWidthsBegin(HDC printer, HFONT font) {
  // A run still open is closed first; otherwise its table would be lost and its old font never
  // selected back.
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
  // Makes a second call harmless: everything below is cleared together with the flag.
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
  // The new font is an argument, so it already exists when the old one is deleted. Null just
  // empties the slot.
  if (*font) DeleteObject(*font);
  *font = made;
}

void ToolBarFontCreate(HDC dc) {
  int height = 0, fixed = 0;
  const char *face = FontToolBarSetting(&height);
  replaceFont(&ToolBarFont, CreateFontFor(dc ? dc : MeasureDC, face, height, &ToolBarCellWidth,
                                          &ToolBarCharHeight, &fixed, 1));
}

// The setting is stored as text first, because ToolBarFontCreate takes its face and height from
// the settings and not from arguments.
void ToolBarFontSet(const char *face, int height) {
  std::snprintf(FontSetting.toolBarName, FONT_SETTING_SIZE, "%s", face ? face : "");
  std::snprintf(FontSetting.toolBarHeight, FONT_SETTING_SIZE, "%u", (unsigned)height);
  ToolBarFontCreate(nullptr);
}

void ListFontCreate() {
  int height = std::atoi(FontSetting.listHeight), fixed = 0;
  // Text that is not a number reads as 0 and so takes the system fixed height.
  if (height <= 0) height = SystemFixedHeight;
  replaceFont(&ListFont, CreateFontFor(MeasureDC, FontSetting.listName, height, &ListCellWidth,
                                       &ListCharHeight, &fixed, 1));
}

void ListFontSet(const char *face, int height) {
  std::snprintf(FontSetting.listName, FONT_SETTING_SIZE, "%s", face ? face : "");
  std::snprintf(FontSetting.listHeight, FONT_SETTING_SIZE, "%u", (unsigned)height);
  ListFontCreate();
}

// Drops the resident list's font as well, and returns both sets of metrics to the system fixed
// font so that they agree with the null handles.
void ToolBarFontReset() {
  replaceFont(&ToolBarFont, nullptr);
  replaceFont(&ListFont, nullptr);
  ToolBarCellWidth = ListCellWidth = SystemFixedWidth;
  ToolBarCharHeight = ListCharHeight = SystemFixedHeight;
}

// ---- the font dialog -----------------------------------------------------------------------

// The open dialog's state (one at a time).
static struct {
  // Points at the record on the stack of FontDialog or PrintFontDialog, so it is valid only while
  // the dialog runs. Its printer field being set selects printer mode throughout.
  FontDialogRun *run;
  FaceList faces;
  int sizes[SIZE_LIST_MAX];
  // Runs parallel to sizes and is filled only by sizeProc; it means nothing when scalable is set.
  int heights[SIZE_LIST_MAX];  // printer mode: each size's device height
  int sizeCount;
  bool scalable;
  HFONT sample;
} Fd;

// fillSizes copies exactly 14 of these, so a change in length must be made there too.
static const int ScalablePrinterSizes[14] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24};

// The DC whose faces the dialog lists.
static HDC listDC() { return Fd.run->printer ? Fd.run->printer : MeasureDCSelect(nullptr); }

static int CALLBACK faceProc(const LOGFONTA *lf, const TEXTMETRICA *tm, DWORD type, LPARAM) {
  FaceCandidate c = {};
  std::snprintf(c.name, sizeof c.name, "%s", lf->lfFaceName);
  c.charset = lf->lfCharSet;
  c.proportional = (tm->tmPitchAndFamily & TMPF_FIXED_PITCH) != 0;
  c.type = type;
  c.device = (type & DEVICE_FONTTYPE) != 0;
  FaceListAdd(&Fd.faces, &c, Fd.run->kind, Fd.run->printer != nullptr);
  return 1;
}

static void fillFaces(HWND d) {
  HDC dc = listDC();
  Fd.faces.count = 0;
  LOGFONTA lf = {};
  lf.lfCharSet = IsJapaneseMode() ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
  EnumFontFamiliesExA(dc, &lf, (FONTENUMPROCA)faceProc, 0, 0);
  // Sorted before the list box is filled, because selectedFace uses the box's index directly as an
  // index into Fd.faces. The two orders must stay the same.
  FaceListSort(&Fd.faces);
  HWND list = GetDlgItem(d, IDC_FONT_FACES);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < Fd.faces.count; i++)
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)Fd.faces.shown[i]);
  SendMessageA(list, LB_SETCURSEL,
               (WPARAM)FaceListFind(&Fd.faces, Fd.run->face, Fd.run->printer != nullptr), 0);
}

static int selectedFace(HWND d, char *out) {
  LRESULT i = SendDlgItemMessageA(d, IDC_FONT_FACES, LB_GETCURSEL, 0, 0);
  // With no selection LB_GETCURSEL gives -1; out is then left unset, and callers must test the
  // result.
  if (i < 0 || i >= Fd.faces.count) return 0;
  std::snprintf(out, FACE_NAME_SIZE, "%s", FaceListName(&Fd.faces, (int)i));
  return 1;
}

// Screen: each height of at least 10; printer: up to 50 sizes in points (at
// least 2) with their device heights.  No size twice.
static int CALLBACK sizeProc(const LOGFONTA *lf, const TEXTMETRICA *, DWORD type, LPARAM) {
  // Neither a raster nor a device font: it can be drawn at any size, so a stock list serves and
  // the enumeration stops.
  if (!(type & RASTER_FONTTYPE) && !(type & DEVICE_FONTTYPE)) {
    Fd.scalable = true;
    return 0;
  }
  int h = lf->lfHeight;
  if (h < 0) h = -h;
  int size = h;
  if (Fd.run->printer) {
    // Works in 64 bits and truncates. With a scale of 8, a device height of 44 gives 35200 / 3514
    // = 10 points. A height of 45 also gives 10, so it is dropped below as a duplicate and the
    // height seen first is kept.
    size = (int)((int64_t)Fd.run->scale * h * 100 / 3514);
    if (size < 2) return 1;
  } else if (size < FONT_HEIGHT_MIN) {
    return 1;
  }
  if (Fd.sizeCount >= SIZE_LIST_MAX) return 0;
  for (int i = 0; i < Fd.sizeCount; i++)
    if (Fd.sizes[i] == size) return 1;
  Fd.heights[Fd.sizeCount] = h;
  Fd.sizes[Fd.sizeCount++] = size;
  return 1;
}

static void fillSizes(HWND d, const char *face) {
  Fd.scalable = false;
  Fd.sizeCount = 0;
  EnumFontFamiliesA(listDC(), face, (FONTENUMPROCA)sizeProc, 0);
  // A face that reported no usable size is treated as scalable too. Any sizes collected before are
  // overwritten, while Fd.heights is not, hence the checks on Fd.scalable in the OK branch.
  if (Fd.scalable || Fd.sizeCount == 0) {
    Fd.scalable = true;
    const int *list = Fd.run->printer ? ScalablePrinterSizes : ScalableScreenSizes;
    Fd.sizeCount = Fd.run->printer ? 14 : 8;
    std::memcpy(Fd.sizes, list, sizeof(int) * Fd.sizeCount);
  } else {
    // sizes ascending, each with its device height
    for (int i = 1; i < Fd.sizeCount; i++)
      for (int k = i; k > 0 && Fd.sizes[k] < Fd.sizes[k - 1]; k--) {
        std::swap(Fd.sizes[k], Fd.sizes[k - 1]);
        std::swap(Fd.heights[k], Fd.heights[k - 1]);
      }
  }
  HWND combo = GetDlgItem(d, IDC_FONT_SIZE);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  char text[8];
  for (int i = 0; i < Fd.sizeCount; i++) {
    std::snprintf(text, sizeof text, "%d", Fd.sizes[i]);
    SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)text);
  }
  // A height of 10000 or more marks a printer's own size: 10010 stands for 10 points. The mark is
  // removed before looking for the nearest entry to show.
  int current = Fd.run->height >= 10000 ? Fd.run->height - 10000 : Fd.run->height;
  SendMessageA(combo, CB_SETCURSEL, (WPARAM)SizeListPick(Fd.sizes, Fd.sizeCount, current), 0);
}

static int currentSize(HWND d) {
  char text[8] = "";
  HWND combo = GetDlgItem(d, IDC_FONT_SIZE);
  LRESULT i = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // The index is preferred to the text because at CBN_SELCHANGE the edit field still holds the
  // previous size. The text is read only when no list entry is selected, that is, for a typed
  // size.
  if (i >= 0 && i < Fd.sizeCount) return Fd.sizes[i];
  GetWindowTextA(combo, text, (int)sizeof text);
  return std::atoi(text);
}

// The printer sample: height -2 x size, with the Japanese check of
// CreateFontFor (one unit taller, at most 3 tries).
static HFONT printerSample(const char *face, int size) {
  HDC dc = MeasureDCSelect(nullptr);
  HFONT font = nullptr;
  for (int tries = 0; tries < 3; tries++, size++) {
    LOGFONTA lf = {};
    // A negative height asks for the character height without internal leading. Each retry adds 1
    // to size, so 10 points give -20, then -22 and -24.
    lf.lfHeight = -2 * size;
    lf.lfCharSet = IsJapaneseMode() ? SHIFTJIS_CHARSET : (BYTE)FaceCharset(dc, face);
    lf.lfQuality = PROOF_QUALITY;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    font = CreateFontIndirectA(&lf);
    TEXTMETRICA tm = {};
    if (!font || !metricsOf(dc, font, &tm) || !IsJapaneseMode() ||
        tm.tmMaxCharWidth == 2 * tm.tmAveCharWidth || isProportional(tm) || tries == 2)
      break;
    DebugPrint("bad font %d %d\n", (int)tm.tmMaxCharWidth, (int)tm.tmAveCharWidth);
    DeleteObject(font);
  }
  return font;
}

// The sample in the face and size chosen, and its real character height.
static void showSample(HWND d) {
  char face[FACE_NAME_SIZE];
  if (!selectedFace(d, face)) return;
  int cell = 0, height = 0, fixed = 0, size = currentSize(d);
  HFONT font;
  if (Fd.run->printer) {
    // points 2..99 shown at twice their size; the size box in millimetres
    size = size < 2 ? 2 : size > 99 ? 99 : size;
    font = printerSample(face, size);
    // Takes a point as 0.3514 mm: 10 points give 35140 / 1000 = 35 tenths, shown as 3.5mm.
    unsigned tenths = (unsigned)size * 3514 / 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%u.%umm", tenths / 10, tenths % 10);
    SetDlgItemTextA(d, IDC_FONT_SIZE_TEXT, text);
  } else {
    // The size box shows the height that came out, which can differ from the one asked for because
    // CreateFontFor clamps it and may go taller. Kinds other than text force Shift-JIS, as their
    // real fonts do.
    font = CreateFontFor(MeasureDCSelect(nullptr), face, size, &cell, &height, &fixed,
                         Fd.run->kind != FONT_KIND_TEXT);
    SetDlgItemInt(d, IDC_FONT_SIZE_TEXT, (UINT)height, FALSE);
  }
  SendDlgItemMessageA(d, IDC_FONT_SAMPLE, WM_SETFONT, (WPARAM)font, TRUE);
  // Only after the control has been given the new font may the old one be deleted, since until
  // then the control draws with it.
  if (Fd.sample) DeleteObject(Fd.sample);
  Fd.sample = font;
}

static void faceChanged(HWND d) {
  char face[FACE_NAME_SIZE];
  // The sizes are refilled before the sample is drawn, because the sample takes its size from the
  // combo box.
  if (selectedFace(d, face)) fillSizes(d, face);
  showSample(d);
}

static void initFontDialog(HWND d, FontDialogRun *run) {
  // Must come first: listDC and the enumeration callbacks reach the run only through Fd.
  Fd.run = run;
  Fd.sample = nullptr;
  SendDlgItemMessageA(d, IDC_FONT_SIZE, CB_LIMITTEXT, 2, 0);
  SetDlgItemTextA(d, IDC_FONT_SAMPLE, "aAあ愛.IW");
  // The boxes start from what the current face's name suggests, and are set before the face list
  // is filled.
  FontListTate = FaceLooksVertical(run->face);
  FontListPro = FaceLooksProportional(run->face);
  CheckDlgButton(d, IDC_FONT_VERTICAL, FontListTate ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, IDC_FONT_PROPORTIONAL, FontListPro ? BST_CHECKED : BST_UNCHECKED);
  fillFaces(d);
  faceChanged(d);
}

static INT_PTR fontCommand(HWND d, int id, int code) {
  switch (id) {
    case IDC_FONT_FACES:
      if (code == LBN_SELCHANGE) faceChanged(d);
      return TRUE;
    case IDC_FONT_SIZE:
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
        if (code == CBN_SELCHANGE) {
          LRESULT i = SendDlgItemMessageA(d, IDC_FONT_SIZE, CB_GETCURSEL, 0, 0);
          // Remembers a size picked from the list, so that fillSizes looks for it again when
          // another face is chosen.
          if (i >= 0 && i < Fd.sizeCount) Fd.run->height = Fd.sizes[i];
        }
        showSample(d);
      }
      return TRUE;
    case IDC_FONT_VERTICAL:
    case IDC_FONT_PROPORTIONAL:
      FontListTate = IsDlgButtonChecked(d, IDC_FONT_VERTICAL) == BST_CHECKED;
      FontListPro = IsDlgButtonChecked(d, IDC_FONT_PROPORTIONAL) == BST_CHECKED;
      fillFaces(d);
      faceChanged(d);
      return TRUE;
    case IDOK: {
      char face[FACE_NAME_SIZE];
      int size = currentSize(d);
      // Without a face or a positive size the dialog stays open.
      if (selectedFace(d, face) && size > 0) {
        std::snprintf(Fd.run->face, sizeof Fd.run->face, "%s", face);
        if (Fd.run->printer) {
          LRESULT i = SendDlgItemMessageA(d, IDC_FONT_SIZE, CB_GETCURSEL, 0, 0);
          // Only a size picked from the printer's own list has a device height. Picking 10 with
          // height 44 returns 10010 and 44; a scalable or typed 12 returns 12 and 0.
          bool device = !Fd.scalable && i >= 0 && i < Fd.sizeCount && Fd.sizes[i] == size;
          Fd.run->height = device ? size + 10000 : size;
          Fd.run->deviceHeight = device ? Fd.heights[i] : 0;
        } else {
          Fd.run->height = ClampFontHeight(size);
        }
        EndDialog(d, IDOK);
      }
      return TRUE;
    }
    case IDCANCEL:
      EndDialog(d, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK FontDialogProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      initFontDialog(d, (FontDialogRun *)lParam);
      return TRUE;
    case WM_COMMAND:
      return fontCommand(d, LOWORD(wParam), HIWORD(wParam));
    case WM_DESTROY:
      // The control must let go of the sample font before it is deleted.
      SendDlgItemMessageA(d, IDC_FONT_SAMPLE, WM_SETFONT, 0, FALSE);
      if (Fd.sample) DeleteObject(Fd.sample);
      Fd.sample = nullptr;
      return FALSE;
  }
  return FALSE;
}

// face is both input and output and must hold FACE_NAME_SIZE bytes. It and *height change only on
// OK, when 1 is returned; the dialog works on a copy, so cancelling discards every choice.
int FontDialog(Document *doc, HWND owner, char *face, int *height, int kind) {
  FontDialogRun run = {};
  run.kind = kind;
  std::snprintf(run.face, sizeof run.face, "%s", face ? face : "");
  run.height = *height;
  int imeWasOpen = DocumentImeOpen(0);  // closed while the dialog runs
  // The tool-bar and list kinds have templates of their own (their titles and
  // help topics) with the controls of 213.
  intptr_t rc = DoDialogParam((const void *)FontDialogProc,
                              kind == FONT_KIND_TOOLBAR ? DLG_FONT_TOOLBAR
                              : kind == FONT_KIND_LIST  ? DLG_FONT_LIST
                                                        : DLG_FONT,
                              (WindowRef)owner, (intptr_t)&run);
  if (imeWasOpen) DocumentImeOpen(1);
  if (rc != IDOK) return 0;
  std::snprintf(face, FACE_NAME_SIZE, "%s", run.face);
  *height = run.height;
  if (kind == FONT_KIND_TEXT) {  // the chosen font is the default text font too
    std::snprintf(FontSetting.textName, FONT_SETTING_SIZE, "%s", run.face);
    std::snprintf(FontSetting.textHeight, FONT_SETTING_SIZE, "%d", run.height);
  }
  return 1;
}

void FontCommand(Document *doc, HWND owner) {
  if (!doc) return;
  char face[FACE_NAME_SIZE];
  std::snprintf(face, sizeof face, "%s", doc->fontName ? doc->fontName : "");
  int height = doc->fontSize;
  if (FontDialog(doc, owner, face, &height, FONT_KIND_TEXT)) ViewFontSet(doc, face, height);
}

static void CmdFont(Document *doc) {
  if (doc) FontCommand(doc, AsHwnd(doc->firstWindow));
}

void FontBindCommands() { CommandBind(CMD_Font, CmdFont); }

// Passing a printer DC switches the shared dialog to points and to that printer's faces; the DC
// must stay valid until the dialog closes. Unlike FontDialog, this leaves the default text font
// alone. On OK *size may carry the 10000 mark, and then *deviceHeight is the height to ask the
// printer for; otherwise it is 0.
int PrintFontDialog(HWND owner, char *face, int *size, HDC printer, int scale,
                    int *deviceHeight) {
  FontDialogRun run = {};
  run.kind = FONT_KIND_TEXT;
  std::snprintf(run.face, sizeof run.face, "%s", face ? face : "");
  run.height = *size;
  run.printer = printer;
  run.scale = scale;
  intptr_t rc = DoDialogParam((const void *)FontDialogProc, DLG_FONT, (WindowRef)owner,
                              (intptr_t)&run);
  if (rc != IDOK) return 0;
  std::snprintf(face, FACE_NAME_SIZE, "%s", run.face);
  *size = run.height;
  *deviceHeight = run.deviceHeight;
  return 1;
}
