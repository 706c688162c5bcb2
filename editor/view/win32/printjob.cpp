// printjob (window side) -- the layout against a printer DC, the print job
// with its abort dialog 271, page counting, the layout preview 270, and the
// GDI canvas the page loop (editor/view/printjob.cpp) draws on.
// Invariants:
//   (1) the abort dialog exists only while RunPrintJob runs, and the frame
//       is disabled exactly as long;
//   (2) every font and brush a run makes is deleted before the run returns;
//   (3) nothing is printed unless the layout returned PRINT_LAYOUT_OK.
// The print dialogs, the printer state and FilePrint's flow are printdlg's.
#include "editor/view/win32/printjob.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "editor/commands/dialog.h"
#include "editor/resources/dlgids.h"
#include "editor/store/document.h"
#include "editor/store/sub.h"
#include "editor/view/toolbar.h"
#include "editor/view/win32/printdlg.h"
#include "editor/view/win32/view.h"
#include "lib/debug.h"
#include "lib/modid.h"

// Runs the shared page loop RenderPages against GDI for printing, counting and previewing.
// ComputePrintLayoutFor turns a format and a printer DC into the PrintJob state, and all three
// runs read that state, so a layout has to come first. Each run fills a GdiCanvas with its DCs and
// fonts, wraps it in a PrintCanvas of callbacks and hands that to RenderPages with its mode.
// Cancel travels back through PrintJob.aborted, and the reason for a job that did not print stays
// in one static text.
MODULE_ID("printjob-w", 1);

static const char kDefaultFace[] = "明朝";
static const char kStartFailed[] = "印刷を開始できませんでした";
static const char *const kNoPrinter = PrintNoPrinterNotice;
static const char kCancelled[] = "印刷を中止しました";
static const char kEndFailed[] = "印刷できませんでした";

// Null also serves as a switch: gdiAborted, gdiProgress and abortProcPrinter do nothing without a
// dialog, so CountPages can use the same canvas without showing progress.
static HWND abortDialog;         // the abort dialog while a job runs (1)
// Cleared at the start of each RunPrintJob; a layout that finds no printer size writes here too,
// without a beep.
static char failure[128];        // why the last job did not print
// Indexed directly by pattern number. A slot stays null when its brush could not be made, and
// gdiShade then draws nothing for that pattern.
static HBRUSH shadeBrushes[PRINT_SHADE_PATTERNS + 1];  // 1-5; 0 unused
static int previewWidth;         // the preview's width in pixels, 0 before first use
// Borrowed, not owned: it is not deleted here. Each ComputePrintLayoutFor replaces it, also with
// null, and ShowLayoutPreview then opens nothing.
static HDC layoutDc;             // the printer of the last layout (the preview measures on it)

// The shading patterns, rows top to bottom, a 0 bit a dot.
static const uint8_t shadeRows[PRINT_SHADE_PATTERNS][8] = {
    {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD},
    {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F},
    {0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF},
    {0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF},
    {0xFF, 0xBF, 0xFF, 0xEF, 0xFF, 0xFB, 0xFF, 0xFE},
};

const char *PrintJobFailure() { return failure; }

// Copies the text before showing it, so PrintJobFailure and the status bar give the same string,
// cut to 127 bytes if it is longer.
static void reportFailure(const char *text) {
  std::snprintf(failure, sizeof failure, "%s", text);
  Beep();
  ShowStatusText(failure);
}

// ---- fonts and capabilities ---------------------------------------------------------------

static const char *printFace(const PrintFormat *f) { return f->fontName[0] ? f->fontName : kDefaultFace; }

// A fixed-pitch print font of *height pixels if the face has one;
// *width the average width (0 for a variable-pitch font), *height the real height.
static HFONT makeFont(HDC dc, const char *face, int *width, int *height) {
  // In and out: 1 asks for a fixed-pitch font. What comes back is dropped, because a width of 0
  // already tells the caller that the font has variable pitch.
  int fixed = 1;
  return CreatePrintFont(dc, face, width, height, &fixed);
}

// Reads the printable area in mm and pixels and derives the whole sheet in 0.1 mm. With 4960
// physical pixels, 4724 printable pixels and 200 mm printable width, the sheet is 4960 * 200 * 10
// / 4724 = 2099, or 209.9 mm.
static void takeCaps(HDC dc, PrinterCaps *caps) {
  *caps = PrinterCaps();
  if (!dc) return;
  caps->mmWide = GetDeviceCaps(dc, HORZSIZE);
  caps->mmHigh = GetDeviceCaps(dc, VERTSIZE);
  caps->pxWide = GetDeviceCaps(dc, HORZRES);
  caps->pxHigh = GetDeviceCaps(dc, VERTRES);
  int physW = GetDeviceCaps(dc, PHYSICALWIDTH), physH = GetDeviceCaps(dc, PHYSICALHEIGHT);
  // The pixel sizes are divisors below; a device that reports none keeps the paper size of the
  // reset.
  if (caps->pxWide > 0 && caps->pxHigh > 0) {
    caps->paperWide = (int)((int64_t)physW * caps->mmWide * 10 / caps->pxWide);
    caps->paperHigh = (int)((int64_t)physH * caps->mmHigh * 10 / caps->pxHigh);
  }
}

// The two minimum texts are replaced only when the layout produced one, so an earlier text stays.
// The width and height texts are written even when empty, which clears an old note.
static void showNotes(HWND dialog, const PrintLayoutNotes *n) {
  if (!dialog) return;
  if (n->minTopBottom[0]) SetDlgItemTextA(dialog, IDC_PRINT_MIN_TOPBOTTOM, n->minTopBottom);
  if (n->minLeftRight[0]) SetDlgItemTextA(dialog, IDC_PRINT_MIN_LEFTRIGHT, n->minLeftRight);
  SetDlgItemTextA(dialog, IDC_PRINT_WIDTH_INFO, n->widthInfo);
  SetDlgItemTextA(dialog, IDC_PRINT_HEIGHT_INFO, n->heightInfo);
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_WIDTH), n->widthEnabled);
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_NUMBER), n->widthEnabled);
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_HEADERGAP), n->headerGapEnabled);
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_FOOTERGAP), n->footerGapEnabled);
}

int ComputePrintLayout(HWND dialog, int newFont) {
  if (dialog) {
    int bad = 0;
    // A failed store names the control at fault. If it names none, PRINT_LAYOUT_WIDTH stands in,
    // so that the failure is not taken for a layout that fits.
    if (!PrintDialogStore(dialog, &bad)) return bad ? bad : PRINT_LAYOUT_WIDTH;
  }
  return ComputePrintLayoutFor(&CurrentPrintFormat, PrinterDC(), dialog, newFont);
}

int ComputePrintLayoutFor(const PrintFormat *f, HDC dc, HWND dialog, int newFont) {
  // A caller that changes the face, the size or the printer must pass newFont. Otherwise the
  // layout goes on with the figures measured for the earlier font.
  static int fontWidth, fontHeight;  // the print font's, kept between layouts
  PrinterCaps caps;
  layoutDc = dc;
  takeCaps(dc, &caps);
  int width = 0;
  int height = PrintFontPixels(f, &caps, &width);
  // The font is made only to learn its real size and is deleted at once; drawingFont makes the one
  // a run draws with. Without a DC or a wanted height the kept figures stay as they are.
  if (dc && height > 0 && (newFont || fontHeight <= 0)) {
    HFONT font = makeFont(dc, printFace(f), &width, &height);
    if (font) DeleteObject(font);
    fontWidth = width;
    fontHeight = height;
  }
  PrintLayoutNotes notes;
  int rc = LayoutPrintPage(f, &caps, fontWidth, fontHeight, &PrintJob, &notes);
  // Set after the layout, so that the count the print dialog holds wins over whatever the layout
  // left in the job state.
  PrintJob.pageCount = Printer.pageCount;
  showNotes(dialog, &notes);
  // The reason is kept (PrintJobFailure); the print dialog beeps and shows
  // it, and the job refuses such a state (3).
  if (rc == PRINT_LAYOUT_NO_PRINTER) {
    DebugPrint("layout: no printer size ");
    std::snprintf(failure, sizeof failure, "%s", kNoPrinter);
  }
  return rc;
}

// May be called again at any time: slots already filled are skipped, and a failed bitmap leaves
// its slot null for the next call to try.
void CreateShadingBrushes() {
  for (int p = 1; p <= PRINT_SHADE_PATTERNS; p++) {
    if (shadeBrushes[p]) continue;
    // CreateBitmap reads each row padded to 16 bits. The pattern byte is the low byte of its WORD,
    // thus first in memory, where an 8-pixel row takes its bits from.
    WORD bits[8];
    for (int i = 0; i < 8; i++) bits[i] = shadeRows[p - 1][i];
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
    if (!bm) continue;
    shadeBrushes[p] = CreatePatternBrush(bm);
    DeleteObject(bm);  // the brush keeps its own copy
  }
}

void DeleteShadingBrushes() {
  for (HBRUSH &b : shadeBrushes) {
    if (b) DeleteObject(b);
    // The null makes the next CreateShadingBrushes build the brush again instead of keeping a dead
    // handle.
    b = nullptr;
  }
}

// ---- the canvas ------------------------------------------------------------------------------

namespace {

// The context behind every canvas callback. It lives on the stack of the run, so it must outlast
// the RenderPages call. dc and measureDc are the same printer except in the preview, which draws
// on the screen but measures on the printer.
struct GdiCanvas {
  HDC dc;              // the target
  HDC measureDc;       // the printer, for variable-pitch widths
  HFONT measureFont;
  int preview;
  int sheet, percent;  // last shown in the abort dialog
};

int gdiStartPage(void *p) {
  int rc = StartPage(((GdiCanvas *)p)->dc);
  if (rc <= 0) DebugPrint("StartPage ERR ");
  return rc;
}

int gdiEndPage(void *p) {
  int rc = EndPage(((GdiCanvas *)p)->dc);
  if (rc <= 0) DebugPrint("EndPage ERR ");
  return rc;
}

// With advances given, GDI places the characters by these distances instead of the font's own
// widths.
void gdiText(void *p, int x, int y, const char *text, int n, const int *advances) {
  ExtTextOutA(((GdiCanvas *)p)->dc, x, y, 0, nullptr, text, (UINT)n, advances);
}

void gdiShade(void *p, int pattern, int x, int y, int w, int h) {
  GdiCanvas *c = (GdiCanvas *)p;
  if (pattern < 1 || pattern > PRINT_SHADE_PATTERNS || !shadeBrushes[pattern]) return;
  // A monochrome pattern brush takes its 0 bits from the text colour and its 1 bits from the
  // background colour. The preview therefore gets grey dots and the printer black ones. Both
  // colours are put back, since text drawn later on this DC uses them.
  COLORREF text = SetTextColor(c->dc, c->preview ? RGB(128, 128, 128) : RGB(0, 0, 0));
  COLORREF back = SetBkColor(c->dc, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(c->dc, shadeBrushes[pattern]);
  PatBlt(c->dc, x, y, w, h, PATCOPY);
  SelectObject(c->dc, old);
  SetBkColor(c->dc, back);
  SetTextColor(c->dc, text);
}

void gdiLine(void *p, int x1, int y1, int x2, int y2) {
  HDC dc = ((GdiCanvas *)p)->dc;
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void gdiFrame(void *p, int x, int y, int w, int h) {
  GdiCanvas *c = (GdiCanvas *)p;
  // Blue marks the print area in a preview whose format has no frame. On paper, or with a frame in
  // the format, the line is black.
  bool blue = c->preview && !PrintJob.format.frame;
  HPEN pen = CreatePen(PS_SOLID, 1, blue ? RGB(0, 0, 255) : RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(c->dc, pen);
  // The hollow brush keeps Rectangle from painting over what is already inside the frame.
  HGDIOBJ oldBrush = SelectObject(c->dc, GetStockObject(NULL_BRUSH));
  Rectangle(c->dc, x, y, x + w, y + h);
  SelectObject(c->dc, oldBrush);
  SelectObject(c->dc, oldPen);
  DeleteObject(pen);
}

// Measures in printer units even for the preview, so that widths there agree with the printed
// page. The font is selected only for the call, and a failed measurement gives 0.
int gdiMeasure(void *p, const char *text, int n) {
  GdiCanvas *c = (GdiCanvas *)p;
  SIZE s = {0, 0};
  HGDIOBJ old = SelectObject(c->measureDc, c->measureFont);
  GetTextExtentPoint32A(c->measureDc, text, n, &s);
  SelectObject(c->measureDc, old);
  return (int)s.cx;
}

// Hands pending messages to the abort dialog; true once Cancel was pressed.
bool pumpAbortDialog() {
  MSG m;
  // The loop ends as soon as Cancel sets the flag; messages still waiting stay in the queue.
  // IsDialogMessage comes first so that Tab, Enter and Esc work in the modeless abort dialog.
  while (!PrintJob.aborted && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (!abortDialog || !IsDialogMessageA(abortDialog, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  return PrintJob.aborted != 0;
}

int gdiAborted(void *) { return abortDialog && pumpAbortDialog() ? 1 : 0; }

void gdiProgress(void *p, int sheet, int percent) {
  GdiCanvas *c = (GdiCanvas *)p;
  if (!abortDialog) return;
  char text[64];
  // Only changed values are written, which spares the dialog needless repainting. RunPrintJob
  // starts both at -1, so the first sheet and the first percentage always show; a negative percent
  // is not shown.
  if (sheet != c->sheet) {
    c->sheet = sheet;
    std::snprintf(text, sizeof text, "%u ページ目を印刷中", (unsigned)sheet);
    SetDlgItemTextA(abortDialog, IDC_PABORT_SHEET, text);
  }
  if (percent >= 0 && percent != c->percent) {
    c->percent = percent;
    std::snprintf(text, sizeof text, "%u %%", (unsigned)percent);
    SetDlgItemTextA(abortDialog, IDC_PABORT_PERCENT, text);
  }
}

// The canvas keeps a pointer to g and starts with a preview width of 0. Callers replace single
// callbacks afterwards: CountPages its aborted, paintPreview both aborted and progress.
PrintCanvas gdiCanvas(GdiCanvas *g) {
  PrintCanvas c{};
  c.context = g;
  c.startPage = gdiStartPage;
  c.endPage = gdiEndPage;
  c.text = gdiText;
  c.shade = gdiShade;
  c.line = gdiLine;
  c.frame = gdiFrame;
  c.measure = gdiMeasure;
  c.progress = gdiProgress;
  c.aborted = gdiAborted;
  return c;
}

INT_PTR CALLBACK abortProcDialog(HWND, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    // Only the flag is set here. RunPrintJob destroys the dialog itself, after the page loop has
    // returned.
    case WM_COMMAND: PrintJob.aborted = 1; return TRUE;  // any command is Cancel
  }
  return FALSE;
}

// GDI calls this while it spools; FALSE cancels the job. It is registered before the abort dialog
// exists, hence the TRUE for a null dialog.
BOOL CALLBACK abortProcPrinter(HDC, int) {
  if (!abortDialog) return TRUE;
  return !pumpAbortDialog();
}

// The drawing font of a run, at the target's scale.
HFONT drawingFont(HDC dc, int height) {
  // A scaled height can come down to 0, and GDI reads 0 as a request for its default size. A
  // character of 50 pixels on a page 4724 wide gives 50 * 80 / 4724 = 0 at preview width 80, so 1
  // is used.
  int w = 0, h = height > 0 ? height : 1;
  return makeFont(dc, printFace(&PrintJob.format), &w, &h);
}

}  // namespace

// ---- the job ---------------------------------------------------------------------------------

int RunPrintJob(Document *doc, HDC printer) {
  failure[0] = 0;
  PrintJob.aborted = 0;
  if (!printer || PrintJob.pxWide <= 0 || PrintJob.charHeight <= 0) {  // (3)
    reportFailure(kNoPrinter);
    return 0;
  }
  PrintJob.pageCount = Printer.pageCount;  // counted by the print dialog's OK
  PrintCodesStart(doc);
  // GDI wants the abort procedure set before StartDoc.
  SetAbortProc(printer, abortProcPrinter);
  DOCINFOA info;
  std::memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  info.lpszDocName = doc->name && doc->name[0] ? doc->name : "bvw32";
  // Tests print straight into a file: StartDoc on a FILE: port would ask for one.
  const char *output = std::getenv("BV_PRINT_OUTPUT");
  if (output && output[0]) info.lpszOutput = output;
  // A failure here needs no cleaning up: the abort dialog does not exist yet and the frame is
  // still enabled. From here on every way out must end the document with AbortDoc or EndDoc.
  if (StartDocA(printer, &info) <= 0) {
    DebugPrint("StartDoc ERR ");
    reportFailure(kStartFailed);
    return 0;
  }
  abortDialog = CreateDialogParamA(AppInstance, MAKEINTRESOURCEA(DLG_PRINT_ABORT), FrameWindow,
                                   abortProcDialog, 0);
  if (!abortDialog) {
    DebugPrint("CDlg err ");
    AbortDoc(printer);
    reportFailure(kStartFailed);
    return 0;
  }
  SetDlgItemTextA(abortDialog, IDC_PABORT_NAME, info.lpszDocName);
  if (FrameWindow) EnableWindow(FrameWindow, FALSE);  // before the dialog shows (1)
  ShowWindow(abortDialog, SW_SHOW);

  GdiCanvas g{};
  g.dc = printer;
  g.measureDc = printer;
  g.sheet = g.percent = -1;
  HFONT font = drawingFont(printer, PrintJob.charHeight);
  g.measureFont = font;
  HGDIOBJ oldFont = font ? SelectObject(printer, font) : nullptr;
  SetBkMode(printer, TRANSPARENT);
  SetTextColor(printer, RGB(0, 0, 0));
  CreateShadingBrushes();
  PrintCanvas c = gdiCanvas(&g);
  int rc = RenderPages(doc, &c, RENDER_PRINT);
  // The old font goes back first, because GDI does not delete a font that is still selected.
  if (oldFont) SelectObject(printer, oldFont);
  if (font) DeleteObject(font);
  DeleteShadingBrushes();

  // The frame takes input again before the outcome is told (1).
  const char *outcome = nullptr;
  bool beep = false;
  int printed = 0;
  // The Cancel flag is looked at before the result of the loop, so a cancelled job is reported as
  // cancelled even when rc is negative too. A cancel is shown without a beep; a failure beeps.
  if (PrintJob.aborted || rc < 0) {
    AbortDoc(printer);
    DebugPrint("errcode = %d ", rc);
    outcome = PrintJob.aborted ? kCancelled : kStartFailed;
    beep = !PrintJob.aborted;
  } else if (EndDoc(printer) <= 0) {
    // The output could not be written: say so rather than report success.
    DebugPrint("EndDoc ERR ");
    outcome = kEndFailed;
    beep = true;
  } else {
    printed = 1;
  }
  // The frame is enabled before the dialog goes away. Destroying the active dialog while its owner
  // is disabled would make Windows activate another program's window.
  if (FrameWindow) EnableWindow(FrameWindow, TRUE);
  DestroyWindow(abortDialog);
  abortDialog = nullptr;
  if (beep) {
    reportFailure(outcome);
  } else if (outcome) {
    std::snprintf(failure, sizeof failure, "%s", outcome);
    ShowStatusText(failure);
  }
  return printed;
}

// A right-button press stops a count.
static int countStopped(void *) {
  MSG m;
  // Only the right-button press is taken from the queue; other messages wait until the count is
  // over.
  return PeekMessageA(&m, nullptr, WM_RBUTTONDOWN, WM_RBUTTONDOWN, PM_REMOVE) ? 1 : 0;
}

// Runs the page loop in count mode. The result 0 covers a missing printer or layout as well as a
// stopped or failed run.
int CountPages(Document *doc, HDC printer) {
  if (!printer || PrintJob.charHeight <= 0) return 0;
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  GdiCanvas g{};
  g.dc = printer;
  g.measureDc = printer;
  HFONT font = drawingFont(printer, PrintJob.charHeight);
  g.measureFont = font;
  PrintCanvas c = gdiCanvas(&g);
  // No abort dialog exists during a count, so the standard callback would never stop it.
  c.aborted = countStopped;
  int pages = RenderPages(doc, &c, RENDER_COUNT);
  if (font) DeleteObject(font);
  SetCursor(old);
  MSG m;
  // Keys pressed during the count are thrown away, so they do not act on whatever window comes
  // next.
  while (PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
  }
  return pages < 0 ? 0 : pages;
}

// ---- the preview -----------------------------------------------------------------------------

namespace {

// Hands the document, printer and page count from ShowLayoutPreview to the dialog procedure. There
// is one such record, so one preview at a time.
struct PreviewState {
  Document *doc;
  HDC printer;
  int pages;
};
PreviewState Preview;

// The top of the drawing area in client coordinates, 4 pixels under the Cancel button.
int buttonsBottom(HWND dialog) {
  RECT r;
  GetWindowRect(GetDlgItem(dialog, IDCANCEL), &r);
  POINT pt = {r.left, r.bottom};
  ScreenToClient(dialog, &pt);
  return pt.y + 4;
}

void showPreviewWidth(HWND dialog) {
  char text[64];
  if (Preview.pages > 0)
    std::snprintf(text, sizeof text, "横 %uドット  %u ページ", (unsigned)previewWidth, (unsigned)Preview.pages);
  else
    std::snprintf(text, sizeof text, "横 %uドット", (unsigned)previewWidth);
  SetDlgItemTextA(dialog, IDC_PPREV_WIDTH, text);
  int screen = GetSystemMetrics(SM_CXSCREEN);
  // Each button stays enabled only while a whole step of 40 fits. On a screen 1920 wide, zooming
  // in ends above 1880; zooming out ends below 120.
  EnableWindow(GetDlgItem(dialog, IDC_PPREV_ZOOMIN), previewWidth + 40 <= screen);
  EnableWindow(GetDlgItem(dialog, IDC_PPREV_ZOOMOUT), previewWidth - 40 >= 80);
}

void paintPreview(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  const PrintJobState *j = &PrintJob;
  int top = buttonsBottom(dialog);
  HDC printer = Preview.printer;
  int physW = GetDeviceCaps(printer, PHYSICALWIDTH), physH = GetDeviceCaps(printer, PHYSICALHEIGHT);
  int offX = GetDeviceCaps(printer, PHYSICALOFFSETX), offY = GetDeviceCaps(printer, PHYSICALOFFSETY);
  // Some drivers report the sheet upright although the format is turned. The sides and the offsets
  // are then swapped together, so the paper matches the layout.
  if (j->format.orientation && physW < physH) {
    std::swap(physW, physH);
    std::swap(offX, offY);
  }
  if (physW <= 0) physW = j->pxWide;
  if (physH <= 0) physH = j->pxHigh;
  // The printable width maps to previewWidth, so the paper with its margins comes out wider. With
  // pxWide 4800 and a width of 960, 600 printer pixels become 120.
  auto scale = [&](int v) { return (int)((int64_t)v * previewWidth / (j->pxWide ? j->pxWide : 1)); };
  int paperW = scale(physW), paperH = scale(physH);
  int x0 = 8, y0 = top;
  // The paper: white with a blue frame.
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, x0, y0, x0 + paperW, y0 + paperH);
  SelectObject(dc, oldBrush);
  POINT oldOrg;
  // The origin moves to the corner of the printable area, so that position 0,0 means the same here
  // as on a printer DC.
  SetViewportOrgEx(dc, x0 + scale(offX), y0 + scale(offY), &oldOrg);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  GdiCanvas g{};
  g.dc = dc;
  g.measureDc = printer;
  g.preview = 1;
  // Two fonts at two scales: this one at full printer size for measuring, the next at screen size
  // for drawing.
  HFONT measure = drawingFont(printer, j->charHeight);
  g.measureFont = measure;
  HFONT font = drawingFont(dc, scale(j->charHeight));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  CreateShadingBrushes();
  PrintCanvas c = gdiCanvas(&g);
  c.previewWidth = previewWidth;
  c.aborted = nullptr;
  c.progress = nullptr;
  RenderPages(Preview.doc, &c, RENDER_PREVIEW);
  // The header and footer bands.
  if (j->hasHeader) {
    RECT band = {scale(j->left), scale(j->top), scale(j->pxWide - j->right), scale(j->top + j->charHeight)};
    FrameRect(dc, &band, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  }
  if (j->hasFooter) {
    // The footer occupies the last character row above the bottom margin: with pxHigh 7000, bottom
    // 200 and charHeight 50, from 6750 to 6800 before scaling.
    int y = j->pxHigh - j->bottom - j->charHeight;
    RECT band = {scale(j->left), scale(y), scale(j->pxWide - j->right), scale(y + j->charHeight)};
    FrameRect(dc, &band, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  }
  DeleteShadingBrushes();
  if (oldFont) SelectObject(dc, oldFont);
  if (font) DeleteObject(font);
  if (measure) DeleteObject(measure);
  SetViewportOrgEx(dc, oldOrg.x, oldOrg.y, nullptr);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  EndPaint(dialog, &ps);
}

void zoomPreview(HWND dialog, int steps) {
  // Shift doubles the step from 40 to 80 pixels.
  if (GetKeyState(VK_SHIFT) < 0) steps *= 2;
  int screen = GetSystemMetrics(SM_CXSCREEN);
  int w = previewWidth + 40 * steps;
  if (w > screen) w = screen;
  if (w < 80) w = 80;
  previewWidth = w;
  RECT r;
  GetClientRect(dialog, &r);
  // Repainting starts at the lower edge of the buttons and leaves their row alone.
  r.top = buttonsBottom(dialog) - 4;
  InvalidateRect(dialog, &r, TRUE);
  showPreviewWidth(dialog);
}

void initPreview(HWND dialog) {
  if (previewWidth <= 0) {
    int w = GetSystemMetrics(SM_CXSCREEN) / 2;
    // Half the screen rounded down to a multiple of 80, at least 80: a screen of 1366 gives 683,
    // then 640.
    previewWidth = w - w % 80 < 80 ? 80 : w - w % 80;
  }
  const PrintPreviewPlace *p = &PrintPreview;
  // The normal place is set before maximising, so that restoring the window returns to it.
  MoveWindow(dialog, p->x, p->y, p->width, p->height, FALSE);
  if (p->maximised) ShowWindow(dialog, SW_MAXIMIZE);
  showPreviewWidth(dialog);
}

// Cancel keeps the window's place for the next preview (section Print).
void closePreview(HWND dialog) {
  WINDOWPLACEMENT wp;
  wp.length = sizeof wp;
  PrintPreview.maximised = IsZoomed(dialog) ? 1 : 0;
  if (GetWindowPlacement(dialog, &wp)) {
    // The normal position is the restored rectangle even while the window is maximised, so the two
    // states are kept apart. A negative corner is moved to 0.
    const RECT &r = wp.rcNormalPosition;
    PrintPreview.x = r.left < 0 ? 0 : r.left;
    PrintPreview.y = r.top < 0 ? 0 : r.top;
    PrintPreview.width = r.right - r.left;
    PrintPreview.height = r.bottom - r.top;
  }
  EndDialog(dialog, 0);
}

INT_PTR CALLBACK previewProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: initPreview(dialog); return TRUE;
    case WM_PAINT: paintPreview(dialog); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PPREV_ZOOMIN: zoomPreview(dialog, 1); return TRUE;
        case IDC_PPREV_ZOOMOUT: zoomPreview(dialog, -1); return TRUE;
        case IDCANCEL: closePreview(dialog); return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

void ShowLayoutPreview(Document *doc, HWND owner, int charWidth, int charHeight) {
  if (!doc || PrintJob.pxWide <= 0) return;
  // A given character size overwrites that of the job state and stays there after the preview
  // closes.
  if (charHeight > 0) {
    PrintJob.charWidth = charWidth;
    PrintJob.charHeight = charHeight;
  }
  if (!layoutDc) return;
  Preview.doc = doc;
  Preview.printer = layoutDc;
  PrintCodesStart(doc);
  // The count has to come before the dialog opens, as initPreview shows it at once.
  Preview.pages = CountPages(doc, layoutDc);
  DoDialog((const void *)previewProc, DLG_PRINT_PREVIEW, (WindowRef)owner);
}

void FillCodeHints(HWND list) {
  HFONT fixed = (HFONT)GetStockObject(SYSTEM_FIXED_FONT);
  SendMessageA(list, WM_SETFONT, (WPARAM)fixed, FALSE);
  // Lines are appended without clearing the list, so it has to be empty; a second call would show
  // every code twice.
  for (int i = 0; i < PRINT_CODE_COUNT; i++) {
    char line[PRINT_HINT_SIZE];
    CodeHintText(i, line, sizeof line);
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)line);
  }
}
