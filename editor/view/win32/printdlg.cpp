// printdlg -- FilePrint, the printer of a format and the print dialogs.
// Invariants:
//   (1) Printer.devMode and Printer.devNames are moveable global memory owned
//       here, replaced only through KeepDevMode/KeepDevNames (the old block
//       freed) and freed at exit (PrinterStateRelease);
//   (2) Printer.dc is a DC of the printer of Printer.device, or null: a
//       printer that cannot be opened leaves it null, never a DC of another
//       printer, so the layout reports the printer instead of measuring a
//       page of no size;
//   (3) the print dialogs edit CurrentPrintFormat only; a cancelled dialog
//       268 restores it (FilePrint), the sub-dialogs store only on OK.
#include "editor/view/win32/printdlg.h"

#include <windows.h>
#include <commdlg.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/dlgbind.h"
#include "editor/commands/win32/cmddlgs.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/fold.h"
#include "editor/store/geom.h"
#include "editor/store/selection.h"
#include "editor/store/sub.h"
#include "editor/view/color.h"
#include "editor/view/frame.h"
#include "editor/view/medit.h"
#include "editor/view/win32/font.h"
#include "editor/view/win32/printjob.h"
#include "editor/view/win32/view.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wstr.h"

// Takes printing from the command to the job: RunPrint settles a format and a printer, runs dialog
// 268 and, when that ends with 1, hands a fresh DC to RunPrintJob. The dialogs share
// CurrentPrintFormat, edited mostly through the DialogBinding tables, the Printer record with its
// settings, DC and page count, and PrintDoc. Changes in dialog 268 go through Relayout, which
// drops the page count and computes the layout again. Printer and PrintDoc must be set before the
// dialog opens, because its initialisation already computes a layout.
MODULE_ID("printdlg", 1);

static const char PrintTitle[] = "印刷";
static const char DefaultPrintFont[] = "明朝";

// Null except while RunPrint has the dialog and the job running. The sub-dialogs read it too: the
// header codes are started from it and the shading lists are enabled by its language.
static Document *PrintDoc;   // the document FilePrint runs for
static HWND PrintDialogWindow;     // dialog 268 while it runs

// ---- the printer's memory ---------------------------------------------------------------
static void KeepDevMode(HGLOBAL m) {
  // Handing in the handle already kept must not free it, or Printer would be left pointing at a
  // dead block. Null just frees the old one.
  if (Printer.devMode && Printer.devMode != m) GlobalFree((HGLOBAL)Printer.devMode);
  Printer.devMode = m;
}
static void KeepDevNames(HGLOBAL m) {
  if (Printer.devNames && Printer.devNames != m) GlobalFree((HGLOBAL)Printer.devNames);
  Printer.devNames = m;
}
// Takes ownership of dc and deletes the one held before; null only closes. Callers must not delete
// a DC they have passed in here.
static void KeepDC(HDC dc) {
  if (Printer.dc && Printer.dc != dc) DeleteDC((HDC)Printer.dc);
  Printer.dc = dc;
}
static void FreeDevMode() { KeepDevMode(nullptr); }

// A copy of a moveable block (null for none).
static HGLOBAL CopyGlobal(HGLOBAL from) {
  if (!from) return nullptr;
  // GlobalSize may report more than was once asked for, so the copy is at least as large as the
  // data and carries everything a driver put behind the public structure.
  SIZE_T size = GlobalSize(from);
  HGLOBAL to = GlobalAlloc(GHND, size);
  if (!to) return nullptr;
  void *s = GlobalLock(from), *d = GlobalLock(to);
  if (s && d) std::memcpy(d, s, size);
  if (s) GlobalUnlock(from);
  if (d) GlobalUnlock(to);
  return to;
}

// The target must hold PRINT_PRINTER_NAME_SIZE bytes; longer names are cut and null becomes the
// empty string. Source and target must differ, since snprintf may not copy between overlapping
// buffers.
static void CopyName(char *to, const char *from) {
  std::snprintf(to, PRINT_PRINTER_NAME_SIZE, "%s", from ? from : "");
}

// The printer names of the common dialog's DEVNAMES.
static void NamesFromDevNames(HGLOBAL names) {
  DEVNAMES *n = names ? (DEVNAMES *)GlobalLock(names) : nullptr;
  if (!n) return;
  // The DEVNAMES offsets count characters from the start of the structure itself, hence the char
  // pointer to the block's beginning. With a null handle the names in Printer stay as they were.
  const char *base = (const char *)n;
  CopyName(Printer.driver, base + n->wDriverOffset);
  CopyName(Printer.device, base + n->wDeviceOffset);
  CopyName(Printer.output, base + n->wOutputOffset);
  GlobalUnlock(names);
}

// ---- the system's default printer -----------------------------------------------------------

int SystemDefaultPrinter(char *device, char *driver, char *port) {
  // The profile entry has the form device,driver,port. It is cut at the commas in place, so
  // "LP,winspool,LPT1:" gives the parts "LP", "winspool" and "LPT1:". A missing comma leaves the
  // later parts null, and all three must be non-empty for the entry to count.
  char value[3 * PRINT_PRINTER_NAME_SIZE];
  value[0] = 0;
  GetProfileStringA("windows", "device", "", value, sizeof value);
  char *parts[3] = {nullptr, nullptr, nullptr};
  char *p = value;
  for (int i = 0; i < 3 && p; i++) {
    parts[i] = p;
    p = std::strchr(p, ',');
    if (p) *p++ = 0;
  }
  if (!parts[0] || !parts[0][0] || !parts[1] || !parts[1][0] || !parts[2] || !parts[2][0]) {
    // No profile entry: the names of the common dialog's default, when known.
    if (!Printer.devNames) return 0;
    NamesFromDevNames((HGLOBAL)Printer.devNames);
    if (!Printer.device[0] || !Printer.driver[0] || !Printer.output[0]) return 0;
    // RunPrint and OpenFormatPrinter pass Printer's own fields as the targets, which
    // NamesFromDevNames has just filled; these tests keep CopyName from copying a buffer onto
    // itself.
    if (device != Printer.device) CopyName(device, Printer.device);
    if (driver != Printer.driver) CopyName(driver, Printer.driver);
    if (port != Printer.output) CopyName(port, Printer.output);
    return 1;
  }
  CopyName(device, parts[0]);
  CopyName(driver, parts[1]);
  CopyName(port, parts[2]);
  return 1;
}

// CommDlgExtendedError gives 0 when the user merely cancelled, so a cancelled dialog brings no
// message.
static void ShowDialogError(DWORD code) {
  if (code) MessageDialogPrintf(PrintTitle, MD_ICON | MD_OK, DLG_PRINT, "プリンタの設定に失敗しました (エラー %lu)",
                                (unsigned long)code);
}

// PD_RETURNDEFAULT shows no dialog and demands that both handles are null on entry, which the
// zeroed structure provides. The returned blocks pass to Printer; the names inside them are read
// out later, by SystemDefaultPrinter.
int DefaultPrinterFromDialog(HWND owner) {
  PRINTDLGA pd = {};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.Flags = PD_RETURNDEFAULT;
  if (!PrintDlgA(&pd)) {
    ShowDialogError(CommDlgExtendedError());
    return 0;
  }
  KeepDevMode(pd.hDevMode);
  KeepDevNames(pd.hDevNames);
  return 1;
}

// Opens the printer named in Printer.device with the given settings, or with the driver's defaults
// when devMode is null. The result belongs to the caller and is null when no device is named or
// the system refuses.
HDC CreatePrinterDC(const DEVMODEA *devMode) {
  if (!Printer.device[0]) return nullptr;
  return CreateDCA(Printer.driver[0] ? Printer.driver : nullptr, Printer.device, nullptr, devMode);
}

static HDC DCFromKeptDevMode() {
  // The settings stay locked until the DC exists, because CreatePrinterDC reads them through the
  // pointer.
  DEVMODEA *dm = Printer.devMode ? (DEVMODEA *)GlobalLock((HGLOBAL)Printer.devMode) : nullptr;
  HDC dc = CreatePrinterDC(dm);
  if (dm) GlobalUnlock((HGLOBAL)Printer.devMode);
  return dc;
}

// ---- the printer of a format ------------------------------------------------------------------

int OpenFormatPrinter(HWND owner) {
  // A format's printer counts only when driver, device and output are all filled in; otherwise the
  // system default is taken. Returns 1 only with a new DC in Printer.dc, and each failure path
  // clears the DC so that none of an earlier printer remains.
  PrintFormat &f = CurrentPrintFormat;
  if (f.driver[0] && f.device[0] && f.output[0]) {
    CopyName(Printer.driver, f.driver);
    CopyName(Printer.device, f.device);
    CopyName(Printer.output, f.output);
  } else if (!SystemDefaultPrinter(Printer.device, Printer.driver, Printer.output)) {
    KeepDC(nullptr);
    Beep();
    return 0;
  }
  HANDLE printer = nullptr;
  if (!OpenPrinterA(Printer.device, &printer, nullptr)) {
    DebugPrint("openerr %s,%d ", Printer.device, (int)GetLastError());
    KeepDC(nullptr);
    return 0;
  }
  // Mode 0 only asks for the size in bytes, which includes the driver's private data and so can
  // exceed sizeof(DEVMODEA). The second call fills the block with the printer's settings.
  LONG size = DocumentPropertiesA(owner, printer, Printer.device, nullptr, nullptr, 0);
  HGLOBAL mem = size > 0 ? GlobalAlloc(GHND, (SIZE_T)size) : nullptr;
  DEVMODEA *dm = mem ? (DEVMODEA *)GlobalLock(mem) : nullptr;
  if (!dm || DocumentPropertiesA(owner, printer, Printer.device, dm, nullptr, DM_OUT_BUFFER) < 0) {
    if (dm) GlobalUnlock(mem);
    if (mem) GlobalFree(mem);
    ClosePrinter(printer);
    DebugPrint("openerr %s,%d ", Printer.device, (int)GetLastError());
    KeepDC(nullptr);
    return 0;
  }
  // A nonzero paperSize selects the paper by code alone. With code 0 both dimensions are needed,
  // in tenths of a millimetre: 2100 and 2970 mean 210.0 by 297.0 mm, and then all three field bits
  // are set.
  if (f.paperSize || (f.paperWidth && f.paperLength)) {
    dm->dmPaperSize = (short)f.paperSize;
    dm->dmFields |= DM_PAPERSIZE;
    if (f.paperSize == 0) {
      dm->dmPaperWidth = (short)f.paperWidth;
      dm->dmPaperLength = (short)f.paperLength;
      dm->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    }
    // The same block serves as input and output, so the driver merges the paper choice into its
    // settings and can adjust what does not go together.
    DocumentPropertiesA(owner, printer, Printer.device, dm, dm, DM_IN_BUFFER | DM_OUT_BUFFER);
  }
  // The DC is created while the block is locked; only then is the block unlocked and handed to
  // Printer. The settings are kept even when the DC comes back null, and the return value tells
  // the two cases apart.
  HDC dc = CreatePrinterDC(dm);
  GlobalUnlock(mem);
  KeepDevMode(mem);
  KeepDC(dc);
  ClosePrinter(printer);
  return dc != nullptr;
}

HDC PrinterSetupDialog(HWND owner) {
  PRINTDLGA pd = {};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.Flags = PD_PRINTSETUP;
  pd.nCopies = 1;
  // The dialog may free or replace the handles it is given, so it gets copies. On cancel the
  // copies are freed and the kept settings are untouched; on OK they replace the kept ones. The DC
  // returned belongs to the caller.
  pd.hDevMode = CopyGlobal((HGLOBAL)Printer.devMode);
  pd.hDevNames = CopyGlobal((HGLOBAL)Printer.devNames);
  if (!PrintDlgA(&pd)) {
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    ShowDialogError(CommDlgExtendedError());
    return nullptr;
  }
  KeepDevMode(pd.hDevMode);
  KeepDevNames(pd.hDevNames);
  NamesFromDevNames(pd.hDevNames);
  return DCFromKeptDevMode();
}

// ---- paper and font ----------------------------------------------------------------------

void ShowPaperInfo(HWND dialog) {
  char text[160] = "";
  // Besides the text, this sets the paper size in Printer, in tenths of a millimetre, and leaves
  // it 0 when there are no kept settings. A null dialog is allowed and just skips the text.
  Printer.paperWidth = Printer.paperLength = 0;
  DEVMODEA *dm = Printer.devMode ? (DEVMODEA *)GlobalLock((HGLOBAL)Printer.devMode) : nullptr;
  if (dm) {
    int size = (dm->dmFields & DM_PAPERSIZE) ? dm->dmPaperSize : 0;
    if (size > 0) {
      // With a null output buffer DeviceCapabilities returns the number of papers, or -1 on
      // failure, which the range test below turns away along with absurd counts.
      int n = DeviceCapabilitiesA(Printer.device, Printer.output, DC_PAPERS, nullptr, nullptr);
      if (n > 0 && n < 1000) {
        WORD *codes = (WORD *)std::calloc((size_t)n, sizeof(WORD));
        char *names = (char *)std::calloc((size_t)n, 64);
        POINT *sizes = (POINT *)std::calloc((size_t)n, sizeof(POINT));
        // Codes, names and sizes are parallel arrays joined by index, so each query has to return
        // the same n. If one does not, the loop is skipped and the dimensions in the settings are
        // shown instead.
        if (codes && names && sizes &&
            DeviceCapabilitiesA(Printer.device, Printer.output, DC_PAPERS, (LPSTR)codes, nullptr) == n &&
            DeviceCapabilitiesA(Printer.device, Printer.output, DC_PAPERNAMES, names, nullptr) == n &&
            DeviceCapabilitiesA(Printer.device, Printer.output, DC_PAPERSIZE, (LPSTR)sizes, nullptr) == n) {
          for (int i = 0; i < n; i++) {
            if (codes[i] != size) continue;
            // A paper name fills a 64-byte cell and has no terminator when it uses all of it,
            // hence the copy with one byte more.
            char name[65];
            std::memcpy(name, names + 64 * i, 64);
            name[64] = 0;
            Printer.paperWidth = sizes[i].x;
            Printer.paperLength = sizes[i].y;
            // The sizes are in tenths of a millimetre: 2100 by 2970 prints as 210.0mm x 297.0mm.
            std::snprintf(text, sizeof text, "紙:%s (%u.%umm x %u.%umm)", name,
                          (unsigned)sizes[i].x / 10, (unsigned)sizes[i].x % 10,
                          (unsigned)sizes[i].y / 10, (unsigned)sizes[i].y % 10);
            break;
          }
        }
        std::free(codes);
        std::free(names);
        std::free(sizes);
      }
    }
    // Reached when the paper has no code or the driver's list did not yield it. The fields are
    // signed shorts, so they pass through unsigned short: a length of 40000 is stored as -25536
    // and comes out as 40000 again.
    if (!text[0]) {
      unsigned w = (unsigned)(unsigned short)dm->dmPaperWidth, l = (unsigned)(unsigned short)dm->dmPaperLength;
      Printer.paperWidth = (int32_t)w;
      Printer.paperLength = (int32_t)l;
      std::snprintf(text, sizeof text, "%u.%u x %u.%u", w / 10, w % 10, l / 10, l % 10);
    }
    GlobalUnlock((HGLOBAL)Printer.devMode);
  }
  if (dialog) SetDlgItemTextA(dialog, IDC_PRINT_PAPER, text);
}

HFONT CreatePrintFont(HDC dc, const char *face, int *width, int *height, int *fixed) {
  // On entry height is the wanted character height in device units and a nonzero fixed asks for a
  // fixed pitch. On return they hold the font's real height and pitch, and width is the average
  // width, or 0 for a proportional font. A null result leaves all three unchanged; otherwise the
  // caller deletes the font.
  if (!dc) return nullptr;
  int h = *height > 0 ? *height : 1;
  bool askFixed = *fixed != 0;
  HFONT font = nullptr;
  TEXTMETRICA tm = {};
  bool isFixed = false;
  // In a fixed font full-width characters must be exactly twice as wide as half-width ones. If
  // height 20 gives an average of 10 but a maximum of 21, heights 21 and then 22 are tried, and
  // the third font is accepted whatever its widths.
  for (int tries = 0; tries < 3; tries++) {
    LOGFONTA lf = {};
    // A negative height asks for the character height without internal leading; the height
    // reported back is tmHeight, which includes it, so the two can differ.
    lf.lfHeight = -h;
    lf.lfWeight = FW_NORMAL;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfCharSet = JapaneseMode ? SHIFTJIS_CHARSET : (BYTE)FaceCharset(dc, face);
    if (askFixed) lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face ? face : "");
    font = CreateFontIndirectA(&lf);
    if (!font) return nullptr;
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsA(dc, &tm);
    // The font has to leave the DC before it can be deleted for another try or given to the
    // caller.
    SelectObject(dc, old);
    isFixed = !(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // the bit says "variable"
    if (!isFixed || tm.tmMaxCharWidth == 2 * tm.tmAveCharWidth || tries == 2) break;
    DebugPrint("bad font %d ", h);
    DeleteObject(font);
    font = nullptr;
    h++;
  }
  *width = isFixed ? tm.tmAveCharWidth : 0;
  *height = tm.tmHeight;
  *fixed = isFixed ? 1 : 0;
  return font;
}

// ---- the binding rows ------------------------------------------------------------------------

#define CUR(field) ((void *)&CurrentPrintFormat.field)

// Each row ties a control to a format field, its kind and its help text. Rows with a null field
// serve only the help line. Radio buttons share one field, each row naming the value it stands
// for, as orientation 0 and 1 do. The row with id 0 ends the table and must stay last.
static const DialogBinding PrintRows[] = {
    {IDC_PRINT_WIDTH, CUR(width), 3, "横方向に印刷する文字数（半角文字単位）"},
    {IDC_PRINT_HEIGHT, CUR(height), 3, "縦方向に印刷する文字数"},
    {IDC_PRINT_TOP, CUR(spaceTop), 2, "紙の上の余白"},
    {IDC_PRINT_LEFT, CUR(spaceLeft), 2, "紙の左の余白"},
    {IDC_PRINT_RIGHT, CUR(spaceRight), 2, "紙の右の余白"},
    {IDC_PRINT_BOTTOM, CUR(spaceBottom), 2, "紙の下の余白"},
    {IDC_PRINT_HEADERGAP, CUR(spaceHeader), 2, "ヘッダと文書部分との余白"},
    {IDC_PRINT_FOOTERGAP, CUR(spaceFooter), 2, "フッタと文書部分との余白"},
    {IDC_PRINT_COLUMNGAP, CUR(spaceColumn), 2, "袋とじした左右のページの間の余白"},
    {IDC_PRINT_COLUMNS, CUR(columns), 1, "段組(1～5)で印刷する"},
    {IDC_PRINT_NUMBER, CUR(lineNumbers), BIND_CHECK,
     "行番号を印刷（改行番号か表示番号かは書式設定で設定する）"},
    {IDC_PRINT_SELECTED, CUR(selectedOnly), BIND_CHECK, "選択した行のみを印刷"},
    {IDC_PRINT_FRAME, CUR(frame), BIND_CHECK, "文書の外側に枠線を印刷"},
    {IDC_PRINT_PORTRAIT, CUR(orientation), BIND_RADIO + 0, "紙を縦方向にして印刷する（縦長）"},
    {IDC_PRINT_LANDSCAPE, CUR(orientation), BIND_RADIO + 1, "紙を横方向にして印刷する（横長）"},
    {IDC_PRINT_RULED, CUR(ruledLines), 2, "指定した行数おきに罫線を印刷（０で印刷しない）"},
    {IDC_PRINT_HEADERS, nullptr, 0, "ヘッダ・フッタ・ページ番号の設定"},
    {IDC_PRINT_FONT, nullptr, 0, "フォントの設定（なるべくプリンタフォントを選択してください）"},
    {IDC_PRINT_LAYOUT, nullptr, 0, "レイアウトの表示"},
    {IDC_PRINT_SETUP, nullptr, 0, "プリンタの設定"},
    {IDC_PRINT_DONE, nullptr, 0, "印刷せずに設定終了します"},
    {IDOK, nullptr, 0, "印刷を開始します"},
    {IDCANCEL, nullptr, 0, "編集に戻ります。SHIFT ESC で変更内容を有効にしたまま戻ります"},
    {IDC_PRINT_KINSOKU, nullptr, 0, "禁則処理に関する設定をします"},
    {IDC_PRINT_COUNT, nullptr, 0, "印刷に要するページ数を計算します"},
    {IDC_PRINT_LOAD, nullptr, 0, "印刷書式を読み込みます"},
    {IDC_PRINT_SAVE, nullptr, 0, "現在の設定を保存します。"},
    {IDC_PRINT_SHADING, nullptr, 0, "キーワード・文字列・コメントの強調印刷（網掛け）を設定をします"},
    {IDC_PRINT_COPYDOC, nullptr, 0, "文書の書式(横幅/フォント名/禁則処理)を印刷書式にコピーします"},
    {0, nullptr, 0, nullptr},
};

// Makes five rows for one header: its text, then four radio buttons with consecutive ids for
// positions 0 to 3. HEADER_ROWS(1, 26910, 26911, ...) binds text 26910 and buttons 26911 to 26914.
// EnableHeaderEdits relies on the buttons following the text's id directly.
#define HEADER_ROWS(n, textId, posId, name)                                                \
  {textId, CUR(header[n]), BIND_TEXT + PRINT_HEADER_SIZE, name},                          \
      {posId + 0, CUR(headerPos[n]), BIND_RADIO + 0, name "を印刷する位置"},               \
      {posId + 1, CUR(headerPos[n]), BIND_RADIO + 1, name "を印刷する位置"},               \
      {posId + 2, CUR(headerPos[n]), BIND_RADIO + 2, name "を印刷する位置"},               \
      {posId + 3, CUR(headerPos[n]), BIND_RADIO + 3, name "を印刷する位置"}

static const DialogBinding HeaderRows[] = {
    HEADER_ROWS(0, 26900, 26901, "ヘッダ１"),
    HEADER_ROWS(1, 26910, 26911, "ヘッダ２"),
    HEADER_ROWS(2, 26920, 26921, "フッタ１"),
    HEADER_ROWS(3, 26930, 26931, "フッタ２"),
    {IDC_PHEAD_STARTPAGE, CUR(startPage), 4, "ページ番号の初期値"},
    {26941, CUR(pagePos), BIND_RADIO + 0, "ページ番号を印刷する位置"},
    {26942, CUR(pagePos), BIND_RADIO + 1, "ページ番号を印刷する位置"},
    {26943, CUR(pagePos), BIND_RADIO + 2, "ページ番号を印刷する位置"},
    {26944, CUR(pagePos), BIND_RADIO + 3, "ページ番号を印刷する位置"},
    {0, nullptr, 0, nullptr},
};
#undef HEADER_ROWS

static const DialogBinding KinsokuRows[] = {
    {IDC_PKIN_TOP, CUR(topKinsokuOn), BIND_CHECK, nullptr},
    {IDC_PKIN_TOPCHARS, CUR(topKinsoku), BIND_TEXT + PRINT_KINSOKU_SIZE, "行頭禁則文字列"},
    {IDC_PKIN_TOPCOUNT, CUR(topKinsokuCount), 1, "行頭禁則処理をする文字数"},
    {IDC_PKIN_BOTTOM, CUR(bottomKinsokuOn), BIND_CHECK, nullptr},
    {IDC_PKIN_BOTTOMCHARS, CUR(bottomKinsoku), BIND_TEXT + PRINT_KINSOKU_SIZE, "行末禁則文字列"},
    {IDC_PKIN_BOTTOMCOUNT, CUR(bottomKinsokuCount), 1, "行末禁則処理をする文字数"},
    {IDC_PKIN_WORDWRAP, CUR(wordWrap), BIND_CHECK,
     "１つの単語が２行に分かれないようにワードラップ"},
    {0, nullptr, 0, nullptr},
};

// The pattern lists are not in this table; PrintShadingDialogProc loads and stores them itself.
static const DialogBinding ShadingRows[] = {
    {IDC_PSHADE_ON, CUR(shading), BIND_CHECK, nullptr},
    {IDC_PSHADE_NOTTOP, CUR(shadeNotTop), BIND_CHECK, "行頭の空白は網掛けしない"},
    {IDC_PSHADE_CMTRIGHT, CUR(shadeCommentRight), BIND_CHECK, "行頭からのコメントは右端まで"},
    {0, nullptr, 0, nullptr},
};
#undef CUR

// Stores a table; the numbers also within their keys' ranges.  0 with
// *badId set when a field holds no number or one outside its range.
static int StoreRows(HWND d, const DialogBinding *rows, int *badId) {
  DialogControls c = DialogControlsOf(d);
  BindingRefusal why = {};
  if (!BindingStore(rows, BIND_EDITOR_WIDE, &c, &why)) {
    *badId = (int)why.id;
    return 0;
  }
  // The numbers are checked in the fields, where BindingStore has just written them. Rows without
  // a field, of another kind or without a known range are passed over.
  for (const DialogBinding *r = rows; r->id; r++) {
    int min, max;
    if (!r->var || !BindIsNumber(r->kind) || !PrintFormatKeyRange((const int32_t *)r->var, &min, &max))
      continue;
    int32_t v = *(int32_t *)r->var;
    if (v < min || v > max) {
      *badId = (int)r->id;
      return 0;
    }
  }
  return 1;
}

// A sub-dialog's OK: 1 when stored, else the beep and the focus on the field.
static int StoreOrRefuse(HWND d, const DialogBinding *rows) {
  int bad = 0;
  if (StoreRows(d, rows, &bad)) return 1;
  Beep();
  SetFocus(GetDlgItem(d, bad));
  return 0;
}

static void LoadRows(HWND d, const DialogBinding *rows) {
  DialogControls c = DialogControlsOf(d);
  BindingLoad(rows, BIND_EDITOR_WIDE, &c, 0);
}

static void StatusText(HWND d, const char *text) { SetDlgItemTextA(d, IDC_DLG_STATUS, text); }

// The help text of the focused control, when the focus moved.
static void FocusHelp(HWND d, HWND *last, const DialogBinding *rows) {
  HWND focus = GetFocus();
  // Nothing is written while the focus stays put, so a message another function has placed in the
  // status line remains until the user moves on. A focus outside the dialog is ignored.
  if (!focus || focus == *last || !IsChild(d, focus)) return;
  *last = focus;
  StatusText(d, BindingHelp(rows, (uint32_t)GetDlgCtrlID(focus)));
}

// ---- dialog 268 ----------------------------------------------------------------------------

static HWND PrintLastFocus;
// While the controls are loaded from the format their change notices are
// not the user's: a layout then would store half-loaded controls.
static int PrintLoading;

// badId may be null; after a success it receives 0. Some callers ignore the result because they
// only want the typed values taken over before another dialog opens, while OK and save stop on a
// failure.
int PrintDialogStore(HWND dialog, int *badId) {
  int bad = 0;
  int ok = StoreRows(dialog, PrintRows, &bad);
  if (badId) *badId = bad;
  return ok;
}

void PrintDialogShowPages(HWND dialog) {
  char text[32];
  // A negative count means the pages have not been counted. Only then is the count button enabled.
  if (Printer.pageCount >= 0)
    std::snprintf(text, sizeof text, "%u ページ", (unsigned)Printer.pageCount);
  else
    std::snprintf(text, sizeof text, "?? ページ");
  SetDlgItemTextA(dialog, IDC_PRINT_PAGES, text);
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_COUNT), Printer.pageCount < 0);
}

static void ShowPrintFont(HWND d) {
  const PrintFormat &f = CurrentPrintFormat;
  SetDlgItemTextA(d, IDC_PRINT_FONTNAME, f.fontName[0] ? f.fontName : DefaultPrintFont);
  unsigned points = (unsigned)PrintPointSize(&f);
  // One point is taken as 0.3514 mm. For 10 points 35140 / 1000 gives 35, shown as 3.5mm; the rest
  // is cut off, not rounded.
  unsigned tenths = points * 3514 / 1000;  // 0.1 mm of the character height
  char text[48];
  std::snprintf(text, sizeof text, "%uﾎﾟｲﾝﾄ(%u.%umm)", points, tenths / 10, tenths % 10);
  SetDlgItemTextA(d, IDC_PRINT_FONTSIZE, text);
}

static void SetPrintTitle(HWND d) {
  // Setting the plain title first keeps the printer name from being appended twice, as this runs
  // again after each change of printer or format. The text is read back because InitDialogTitle
  // comes in between.
  SetWindowTextA(d, PrintTitle);
  InitDialogTitle((WindowRef)d);
  char title[300], text[300 + PRINT_PRINTER_NAME_SIZE + 4];
  GetWindowTextA(d, title, sizeof title);
  std::snprintf(text, sizeof text, "%s (%s)", title, Printer.device);
  SetWindowTextA(d, text);
}

// The columns field corrected, and the column gap usable with more than one.
static void CorrectColumns(HWND d) {
  char text[16];
  GetDlgItemTextA(d, IDC_PRINT_COLUMNS, text, sizeof text);
  // An empty field is not written to, but it still yields a number that decides whether the column
  // gap is usable. Writing the corrected number sends EN_CHANGE, which computes the layout again.
  int n = CorrectedColumns(std::atoi(text), text[0] != 0);
  if (text[0] && n != std::atoi(text)) {
    std::snprintf(text, sizeof text, "%d", n);
    SetDlgItemTextA(d, IDC_PRINT_COLUMNS, text);
  }
  EnableWindow(GetDlgItem(d, IDC_PRINT_COLUMNGAP), n > 1);
}

// The layout again; 0 or the control that does not fit.
static int Relayout(HWND d, int newFont) {
  // Any change can alter the number of pages, so the old count is dropped before the layout is
  // computed. newFont is 1 where the font, printer or whole format may have changed and 0 for mere
  // field changes.
  Printer.pageCount = PRINT_PAGES_UNCOUNTED;
  int rc = ComputePrintLayout(d, newFont);
  PrintDialogShowPages(d);
  return rc;
}

// A layout error: the focus on the control and a beep (a printer that gives
// no page says so in the status bar).
static void ReportLayout(HWND d, int rc) {
  Beep();
  if (rc == PRINT_LAYOUT_NO_PRINTER) {
    StatusText(d, PrintNoPrinterNotice);
    return;
  }
  // Here rc is the id of the control that does not fit. Its text is selected whole, so typing
  // replaces it.
  if (HWND control = GetDlgItem(d, rc)) {
    SetFocus(control);
    SendMessageA(control, EM_SETSEL, 0, -1);
  }
}

// Only the stream and line states and their extending forms count; with any other state, or
// without a document, printing just the selected lines is not offered.
static int HasLineSelection(const Document *doc) {
  if (!doc) return 0;
  int s = doc->selectionState;
  return s == SEL_STREAM || s == SEL_STREAM_EXTEND || s == SEL_LINE || s == SEL_LINE_EXTEND;
}

// Loads the controls of dialog 268 from the current format.
static void LoadPrintControls(HWND d) {
  // Setting a control's text sends its change notice before the call returns, so a flag held
  // around the load catches all of them.
  PrintLoading = 1;
  LoadRows(d, PrintRows);
  PrintLoading = 0;
}

static void OnPrintInit(HWND d) {
  // Until this is set PrintDialogProc drops commands, so it comes before anything that can send a
  // notice the dialog should act on.
  PrintDialogWindow = d;
  PrintLastFocus = nullptr;
  LoadPrintControls(d);
  ShowPaperInfo(d);
  CorrectColumns(d);
  SetFixedFont((WindowRef)d, IDC_PRINT_WIDTH_INFO);
  SetFixedFont((WindowRef)d, IDC_PRINT_HEIGHT_INFO);
  int selection = HasLineSelection(PrintDoc);
  // The format may carry the option from an earlier document that had a selection. It is cleared
  // before the layout below, so it does not apply to a document without one.
  if (!selection) CheckDlgButton(d, IDC_PRINT_SELECTED, BST_UNCHECKED);
  EnableWindow(GetDlgItem(d, IDC_PRINT_SELECTED), selection);
  Relayout(d, 1);
  ShowPrintFont(d);
  SetPrintTitle(d);
  // Posted rather than sent, so that OK is handled only after initialisation has finished, just as
  // if the button had been pressed.
  if (Printer.autoOk) PostMessageA(d, WM_COMMAND, IDOK, 0);
}

static void OnPrintOk(HWND d) {
  // The layout is tested first and the fields are stored after it; a failure in either keeps the
  // dialog open with the focus on the offending control.
  int rc = ComputePrintLayout(d, 0);
  if (rc) {
    ReportLayout(d, rc);
    return;
  }
  int bad = 0;
  if (!PrintDialogStore(d, &bad)) {
    ReportLayout(d, bad);
    return;
  }
  // A count made earlier with the count button is still valid here, since any change since then
  // would have reset it to a negative value through Relayout.
  if (Printer.pageCount < 0 && PrinterDC()) {
    Printer.counting = 1;
    Printer.pageCount = CountPages(PrintDoc, PrinterDC());
    Printer.counting = 0;
  }
  EndDialog(d, 1);
}

static void OnPrintFont(HWND d) {
  // The controls are taken into the format first, since the steps below work from
  // CurrentPrintFormat; a field that cannot be stored does not stop the font choice.
  int bad = 0;
  PrintDialogStore(d, &bad);
  HDC dc = PrinterDC();
  if (!dc) {
    ReportLayout(d, ComputePrintLayout(d, 0));  // no printer: says so
    return;
  }
  // The printable height in mm x 100 over the same in pixels.
  int pixels = GetDeviceCaps(dc, VERTRES), mm = GetDeviceCaps(dc, VERTSIZE);
  // For 280 mm over 6600 pixels this is 28000 / 6600 = 4, or 0.04 mm per pixel after truncation. A
  // device that reports no pixels gives 0 instead of a division by zero.
  int scale = pixels > 0 ? mm * 100 / pixels : 0;
  char face[FACE_NAME_SIZE];
  std::snprintf(face, sizeof face, "%s", CurrentPrintFormat.fontName);
  int size = CurrentPrintFormat.point, deviceHeight = 0;
  if (!PrintFontDialog(d, face, &size, dc, scale, &deviceHeight)) return;
  std::snprintf(CurrentPrintFormat.fontName, PRINT_FONT_NAME_SIZE, "%s", face);
  CurrentPrintFormat.point = size;
  // The height in device units is kept only for sizes above PRINT_POINT_DEVICE; for others it is
  // cleared, so no value from an earlier font remains.
  CurrentPrintFormat.deviceHeight = size > PRINT_POINT_DEVICE ? deviceHeight : 0;
  Relayout(d, 1);
  ShowPrintFont(d);
}

static void OnPrintSetup(HWND d) {
  HDC dc = PrinterSetupDialog(d);
  // A cancelled setup leaves the printer, its DC and the layout as they were. Otherwise KeepDC
  // takes the new DC over, and paper, layout and title are refreshed for the new printer.
  if (!dc) return;
  KeepDC(dc);
  ShowPaperInfo(d);
  Relayout(d, 1);
  SetPrintTitle(d);
}

static void OnPrintCount(HWND d) {
  int rc = Relayout(d, 0);
  if (rc) {
    ReportLayout(d, rc);
    return;
  }
  StatusText(d, "計算中");
  // Printer.counting marks the run as a count and must be reset straight after CountPages, before
  // the layout is computed again.
  Printer.counting = 1;
  int pages = CountPages(PrintDoc, PrinterDC());
  Printer.counting = 0;
  StatusText(d, "");
  // This calls ComputePrintLayout directly because Relayout would discard the count. The result
  // waits in a local and is stored last.
  ComputePrintLayout(d, 0);
  Printer.pageCount = pages;
  PrintDialogShowPages(d);
  // Showing a known count disables the count button, which was just pressed. A disabled control
  // must not keep the focus, or the keyboard would have nowhere to go.
  SetFocus(GetDlgItem(d, IDOK));
}

static void OnPrintLayout(HWND d) {
  int rc = ComputePrintLayout(d, 0);
  if (rc) {
    ReportLayout(d, rc);
    return;
  }
  ShowLayoutPreview(PrintDoc, d, PrintJob.charWidth, PrintJob.charHeight);
}

// A sub-dialog on OK: the pages are counted again and the layout redone.
static void AfterSubDialog(HWND d, intptr_t rc, int okResult) {
  if (rc == okResult) Relayout(d, 0);
}

static void OnPrintLoad(HWND d) {
  int bad = 0;
  PrintDialogStore(d, &bad);
  if (DoDialogParam((const void *)PrintFormatListProc, DLG_PRINT_FORMAT_LOAD, (WindowRef)d, 0) != 1)
    return;
  // FormatListOk has already loaded the format and opened its printer. Everything shown here came
  // from the old one, so controls, paper, layout, font and title are all renewed.
  LoadPrintControls(d);
  CorrectColumns(d);
  ShowPaperInfo(d);
  Relayout(d, 1);
  ShowPrintFont(d);
  SetPrintTitle(d);
}

static void OnPrintSave(HWND d) {
  int bad = 0;
  // Only a format whose fields all pass can be saved, so the list does not open before the values
  // are stored. The last argument 1 puts the list into save mode.
  if (!PrintDialogStore(d, &bad)) {
    ReportLayout(d, bad);
    return;
  }
  DoDialogParam((const void *)PrintFormatListProc, DLG_PRINT_FORMAT_SAVE, (WindowRef)d, 1);
}

static void OnPrintCopyDocument(HWND d) {
  Document *doc = PrintDoc;
  if (!doc) return;
  int bad = 0;
  PrintDialogStore(d, &bad);
  PrintFormat &f = CurrentPrintFormat;
  HDC dc = PrinterDC();
  // The document's font is taken only if the printer's DC offers it; otherwise the format keeps
  // its own.
  if (doc->fontName && doc->fontName[0] && dc && FaceExists(dc, doc->fontName))
    std::snprintf(f.fontName, PRINT_FONT_NAME_SIZE, "%s", doc->fontName);
  std::snprintf(f.topKinsoku, PRINT_KINSOKU_SIZE, "%s", TopKinsokuText);
  std::snprintf(f.bottomKinsoku, PRINT_KINSOKU_SIZE, "%s", BottomKinsokuText);
  f.topKinsokuOn = doc->topKinsoku ? 1 : 0;
  // The counts are limited to 9: a document value of 12 becomes 9, while 3 stays 3.
  f.topKinsokuCount = doc->cntTopKinsoku <= 9 ? doc->cntTopKinsoku : 9;
  f.bottomKinsokuOn = doc->bottomKinsoku ? 1 : 0;
  f.bottomKinsokuCount = doc->cntBottomKinsoku <= 9 ? doc->cntBottomKinsoku : 9;
  f.wordWrap = doc->wordWrap ? 1 : 0;
  char text[16];
  // The width goes into the control, not the field, because the next store copies the control over
  // the field. The font and line-break values above have no control in this dialog and are set
  // directly.
  std::snprintf(text, sizeof text, "%u", (unsigned)doc->foldWidth);
  SetDlgItemTextA(d, IDC_PRINT_WIDTH, text);
  Relayout(d, 1);
  ShowPrintFont(d);
  SetFocus(GetDlgItem(d, IDOK));
}

static void OnPrintCommand(HWND d, int id, int code) {
  if (PrintLoading) return;
  switch (id) {
    case IDOK: OnPrintOk(d); return;
    case IDCANCEL: EndDialog(d, 0); return;
    case IDC_PRINT_DONE: return;  // hidden and disabled
    case IDC_PRINT_FONT: OnPrintFont(d); return;
    case IDC_PRINT_SETUP: OnPrintSetup(d); return;
    case IDC_PRINT_LAYOUT: OnPrintLayout(d); return;
    case IDC_PRINT_COUNT: OnPrintCount(d); return;
    case IDC_PRINT_LOAD: OnPrintLoad(d); return;
    case IDC_PRINT_SAVE: OnPrintSave(d); return;
    case IDC_PRINT_COPYDOC: OnPrintCopyDocument(d); return;
    case IDC_PRINT_KINSOKU:
      AfterSubDialog(d, DoDialog((const void *)PrintKinsokuDialogProc, DLG_PRINT_KINSOKU, (WindowRef)d), 1);
      return;
    case IDC_PRINT_HEADERS: {
      int bad = 0;
      PrintDialogStore(d, &bad);
      intptr_t rc = DoDialog((const void *)PrintHeaderDialogProc, DLG_PRINT_HEADER, (WindowRef)d);
      AfterSubDialog(d, rc, 1);
      return;
    }
    case IDC_PRINT_SHADING:
      AfterSubDialog(d, DoDialog((const void *)PrintShadingDialogProc, DLG_PRINT_SHADING, (WindowRef)d), 1);
      return;
    case IDC_PRINT_COLUMNS:
      // The number is corrected only when the user leaves the field; doing so on each change would
      // rewrite it under the user's fingers. The layout does follow each change.
      if (code == EN_KILLFOCUS) CorrectColumns(d);
      if (code == EN_CHANGE) Relayout(d, 0);
      return;
    case IDC_PRINT_WIDTH: case IDC_PRINT_HEIGHT: case IDC_PRINT_TOP: case IDC_PRINT_LEFT:
    case IDC_PRINT_RIGHT: case IDC_PRINT_BOTTOM: case IDC_PRINT_HEADERGAP:
    case IDC_PRINT_FOOTERGAP: case IDC_PRINT_COLUMNGAP:
      if (code == EN_CHANGE) Relayout(d, 0);
      return;
    case IDC_PRINT_NUMBER: case IDC_PRINT_SELECTED: case IDC_PRINT_FRAME:
    case IDC_PRINT_PORTRAIT: case IDC_PRINT_LANDSCAPE:
      if (code == BN_CLICKED) Relayout(d, 0);
      return;
    default: return;
  }
}

INT_PTR CALLBACK PrintDialogProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnPrintInit(d);
      return TRUE;
    case WM_COMMAND:
      // Edit controls can send notices while the dialog is still being created, before
      // WM_INITDIALOG. PrintDialogWindow is null then, so they are dropped instead of storing
      // unloaded controls.
      if (PrintDialogWindow == d) OnPrintCommand(d, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WMU_DIALOG_IDLE:
      FocusHelp(d, &PrintLastFocus, PrintRows);
      return TRUE;
    case WM_DESTROY:
      PrintDialogWindow = nullptr;
      return FALSE;
    default: return FALSE;
  }
}

// ---- dialog 269: headers and footers ------------------------------------------------------------

static HWND HeaderLastFocus;

static int HeaderPosition(HWND d, int firstPos) {
  // The four buttons have consecutive ids, and the offset of the checked one is the position. With
  // none checked the result is 0.
  for (int v = 0; v < 4; v++)
    if (IsDlgButtonChecked(d, firstPos + v) == BST_CHECKED) return v;
  return 0;
}

static void EnableHeaderEdits(HWND d) {
  for (int i = 0; i < PRINT_HEADERS; i++) {
    // A header's position buttons start right after its text id, as in the HeaderRows pairs
    // 26900/26901 and 26910/26911. The text is disabled while its position is PRINT_POS_NONE.
    int edit = IDC_PHEAD_TEXT1 + i * IDC_PHEAD_STEP;
    EnableWindow(GetDlgItem(d, edit), HeaderPosition(d, edit + 1) != PRINT_POS_NONE);
  }
}

static void HeaderIdle(HWND d) {
  HWND focus = GetFocus();
  if (!focus || !IsChild(d, focus)) return;
  int id = GetDlgCtrlID(focus);
  // Text fields lie at whole steps from the first id; the ids between them are position buttons
  // and leave a remainder.
  bool edit = id >= IDC_PHEAD_TEXT1 && id <= IDC_PHEAD_TEXT1 + 3 * IDC_PHEAD_STEP &&
              (id - IDC_PHEAD_TEXT1) % IDC_PHEAD_STEP == 0;
  if (edit) {  // the text as it prints on page 1, every time (it changes as typed)
    char text[PRINT_HEADER_SIZE], out[PRINT_CODE_OUT_SIZE];
    GetDlgItemTextA(d, id, text, sizeof text);
    ExpandHeaderCodes(out, sizeof out, text, 1);
    // The cut keeps the text shorter than shown; a longer one would be read back truncated, never
    // compare equal and be written again on each tick.
    SjisTruncate(out, 128);
    char shown[160];
    GetDlgItemTextA(d, IDC_DLG_STATUS, shown, sizeof shown);
    // This runs on a 250 ms timer, so the status line is written only when the text really
    // differs, which avoids flicker.
    if (std::strcmp(shown, out)) StatusText(d, out);
    // Noted although no help was shown: otherwise, going back to the control focused before would
    // look like no move, and FocusHelp would leave the preview standing.
    HeaderLastFocus = focus;
    return;
  }
  if (id == IDC_PHEAD_HINTS) {
    int sel = (int)SendMessageA(focus, LB_GETCURSEL, 0, 0);
    // Without a selection the list returns -1, so the index is checked at both ends before it
    // reaches the table.
    if (sel >= 0 && sel < PRINT_CODE_COUNT) StatusText(d, HeaderFooterCodes[sel].description);
    HeaderLastFocus = focus;
    return;
  }
  FocusHelp(d, &HeaderLastFocus, HeaderRows);
}

INT_PTR CALLBACK PrintHeaderDialogProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      HeaderLastFocus = nullptr;
      // The codes have to be started, and given the page count, before the first idle or timer
      // message expands a header text.
      PrintCodesStart(PrintDoc);
      PrintCodes.pageCount = Printer.pageCount;
      LoadRows(d, HeaderRows);
      SetFixedFont((WindowRef)d, IDC_PHEAD_HINTS);
      FillCodeHints(GetDlgItem(d, IDC_PHEAD_HINTS));
      EnableHeaderEdits(d);
      SetTimer(d, 1, 250, nullptr);  // the status line follows the focus and the typing
      return TRUE;
    case WM_TIMER:
    case WMU_DIALOG_IDLE:
      HeaderIdle(d);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == IDOK) {
        if (!StoreOrRefuse(d, HeaderRows)) return TRUE;
        EndDialog(d, 1);
      } else if (id == IDCANCEL) {
        EndDialog(d, 0);
      } else if (HIWORD(wParam) == BN_CLICKED) {
        // Any click may have moved a position button, so all the text fields are enabled or
        // disabled again.
        EnableHeaderEdits(d);
      }
      return TRUE;
    }
    case WM_DESTROY:
      KillTimer(d, 1);
      return FALSE;
    default: return FALSE;
  }
}

// ---- dialog 272: the line-break rules --------------------------------------------------------

static void EnableKinsoku(HWND d) {
  BOOL top = IsDlgButtonChecked(d, IDC_PKIN_TOP) == BST_CHECKED;
  BOOL bottom = IsDlgButtonChecked(d, IDC_PKIN_BOTTOM) == BST_CHECKED;
  EnableWindow(GetDlgItem(d, IDC_PKIN_TOPCHARS), top);
  EnableWindow(GetDlgItem(d, IDC_PKIN_TOPCOUNT), top);
  EnableWindow(GetDlgItem(d, IDC_PKIN_BOTTOMCHARS), bottom);
  EnableWindow(GetDlgItem(d, IDC_PKIN_BOTTOMCOUNT), bottom);
}

INT_PTR CALLBACK PrintKinsokuDialogProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      LoadRows(d, KinsokuRows);
      EnableKinsoku(d);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == IDOK) {
        if (!StoreOrRefuse(d, KinsokuRows)) return TRUE;
        // An emptied character list gets the default set back. A rule is switched off by its check
        // box, not by clearing its text.
        if (!CurrentPrintFormat.topKinsoku[0])
          std::snprintf(CurrentPrintFormat.topKinsoku, PRINT_KINSOKU_SIZE, "%s", TopKinsokuDefault);
        if (!CurrentPrintFormat.bottomKinsoku[0])
          std::snprintf(CurrentPrintFormat.bottomKinsoku, PRINT_KINSOKU_SIZE, "%s", BottomKinsokuDefault);
        EndDialog(d, 1);
      } else if (id == IDCANCEL) {
        EndDialog(d, 0);
      } else if (id == IDC_PKIN_TOP || id == IDC_PKIN_BOTTOM) {
        EnableKinsoku(d);
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

// ---- dialogs 273/274 and 275: the format list and the name ----------------------------------

static int FormatListSaving;  // 274: the save mode

static int SelectedSlot(HWND d) {
  // The row number is the slot number because FillFormatList adds one row per slot in order; a
  // list box that sorts its rows would break this. No selection gives -1.
  int sel = (int)SendDlgItemMessageA(d, IDC_PFMT_LIST, LB_GETCURSEL, 0, 0);
  return sel >= 0 && sel < PRINT_FORMATS ? sel : -1;
}

static void FillFormatList(HWND d, int select) {
  char text[64];
  // Slots count from 0 but are shown from 1, so slot 0 appears as number 1.
  std::snprintf(text, sizeof text, "現在の印刷書式番号 %u", (unsigned)(Printer.current + 1));
  SetDlgItemTextA(d, IDC_PFMT_CURRENT, text);
  SendDlgItemMessageA(d, IDC_PFMT_LIST, LB_RESETCONTENT, 0, 0);
  for (int slot = 0; slot < PRINT_FORMATS; slot++) {
    PrintFormatListText(slot, text, sizeof text);
    SendDlgItemMessageA(d, IDC_PFMT_LIST, LB_ADDSTRING, 0, (LPARAM)text);
  }
  SendDlgItemMessageA(d, IDC_PFMT_LIST, LB_SETCURSEL, (WPARAM)select, 0);
}

static void EnableFormatButtons(HWND d) {
  int slot = SelectedSlot(d);
  // A slot without a name is empty: it can be neither loaded nor deleted, but it can be saved
  // into.
  BOOL named = slot >= 0 && PrintFormats[slot].formatName[0];
  EnableWindow(GetDlgItem(d, IDC_PFMT_DELETE), named);
  if (!FormatListSaving) EnableWindow(GetDlgItem(d, IDOK), named);
  else EnableWindow(GetDlgItem(d, IDOK), slot >= 0);
}

static void FormatListOk(HWND d) {
  int slot = SelectedSlot(d);
  if (slot < 0) return;
  if (FormatListSaving) {
    // The name dialog does the saving itself. If it is cancelled, the list stays open for another
    // choice.
    if (DoDialogParam((const void *)PrintFormatNameProc, DLG_PRINT_FORMAT_NAME, (WindowRef)d, slot) != 1)
      return;
  } else {
    if (!PrintFormats[slot].formatName[0]) return;
    PrintFormatLoad(slot);
    // The loaded format may name another printer. The result is not needed here: a failure leaves
    // Printer.dc null, and the layout in dialog 268 then reports it.
    OpenFormatPrinter(d);
  }
  EndDialog(d, 1);
}

static void FormatListDelete(HWND d) {
  int slot = SelectedSlot(d);
  if (slot < 0 || !PrintFormats[slot].formatName[0]) return;
  if (MessageDialogPrintfOwner((WindowRef)d, "印刷書式の削除", 0x6C, 424,
                               "印刷書式 %d を削除します\nよろしいですか？", slot + 1) != 6)
    return;
  PrintFormatDelete(slot);
  // The list is filled again from the slots with the same row selected, which is now unnamed, so
  // the buttons must be set afresh too.
  FillFormatList(d, slot);
  EnableFormatButtons(d);
}

INT_PTR CALLBACK PrintFormatListProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Later messages do not carry the dialog's parameter, so the mode is kept in a static.
      FormatListSaving = lParam != 0;
      FillFormatList(d, Printer.current);
      EnableFormatButtons(d);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: FormatListOk(d); return TRUE;
        case IDCANCEL: EndDialog(d, 0); return TRUE;
        case IDC_PFMT_DELETE: FormatListDelete(d); return TRUE;
        case IDC_PFMT_LIST:
          if (HIWORD(wParam) == LBN_SELCHANGE) EnableFormatButtons(d);
          // A double click counts as OK only while OK is enabled, so an empty slot cannot be
          // loaded this way.
          if (HIWORD(wParam) == LBN_DBLCLK && IsWindowEnabled(GetDlgItem(d, IDOK))) FormatListOk(d);
          return TRUE;
        default: return TRUE;
      }
    default: return FALSE;
  }
}

// The slot to save into, taken from the dialog's parameter at WM_INITDIALOG and needed again at
// OK.
static int NameSlot;

// The paper of the kept printer settings.
static int KeptPaper(PrintPaper *paper) {
  DEVMODEA *dm = Printer.devMode ? (DEVMODEA *)GlobalLock((HGLOBAL)Printer.devMode) : nullptr;
  if (!dm) return 0;
  // Size 0 says the paper is not chosen by code, the same convention OpenFormatPrinter reads. The
  // dimensions pass through unsigned short so that large ones do not turn negative. Returns 0
  // without kept settings, and then no paper is handed to the save.
  paper->size = (dm->dmFields & DM_PAPERSIZE) ? dm->dmPaperSize : 0;
  paper->width = (unsigned short)dm->dmPaperWidth;
  paper->length = (unsigned short)dm->dmPaperLength;
  GlobalUnlock((HGLOBAL)Printer.devMode);
  return 1;
}

INT_PTR CALLBACK PrintFormatNameProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      NameSlot = (int)lParam;
      char text[48];
      std::snprintf(text, sizeof text, "保存する印刷書式番号 %u", (unsigned)(NameSlot + 1));
      SetDlgItemTextA(d, IDC_PNAME_NUMBER, text);
      SendDlgItemMessageA(d, IDC_PNAME_NAME, EM_LIMITTEXT, PRINT_FORMAT_NAME_SIZE - 1, 0);
      if (NameSlot >= 0 && NameSlot < PRINT_FORMATS)
        SetDlgItemTextA(d, IDC_PNAME_NAME, PrintFormats[NameSlot].formatName);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        char name[PRINT_FORMAT_NAME_SIZE];
        GetDlgItemTextA(d, IDC_PNAME_NAME, name, sizeof name);
        SjisTruncate(name, PRINT_FORMAT_NAME_SIZE - 1);
        PrintPaper paper;
        // When the save is refused, the dialog beeps and stays open with the name as typed.
        if (!PrintFormatSave(NameSlot, name, KeptPaper(&paper) ? &paper : nullptr)) {
          Beep();
          return TRUE;
        }
        EndDialog(d, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(d, 0);
      }
      return TRUE;
    default: return FALSE;
  }
}

// ---- dialog 278: shading -----------------------------------------------------------------------

static HBRUSH ShadeBrushes[PRINT_SHADE_PATTERNS];
// The background brush handed to the system for a label. The system does not free it, so it must
// outlive the message and is deleted when the next one replaces it or the dialog closes.
static HBRUSH LabelBrush;

HBITMAP LoadShadingBitmap(int pattern) {
  // Patterns count from 1 and their bitmaps have consecutive resource ids; 0 stands for no shading
  // and has none. The caller deletes the bitmap.
  if (pattern < 1 || pattern > PRINT_SHADE_PATTERNS) return nullptr;
  return LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(BITMAP_SHADE1 + pattern - 1));
}

static void MakeShadeBrushes() {
  for (int i = 0; i < PRINT_SHADE_PATTERNS; i++) {
    HBITMAP b = LoadShadingBitmap(i + 1);
    // The brush keeps its own copy of the pattern, so the bitmap can be deleted at once. Pattern p
    // lies at index p - 1, and a bitmap that fails to load leaves null there.
    ShadeBrushes[i] = b ? CreatePatternBrush(b) : nullptr;
    if (b) DeleteObject(b);
  }
}
static void FreeShadeBrushes() {
  for (HBRUSH &b : ShadeBrushes) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
  if (LabelBrush) DeleteObject(LabelBrush);
  LabelBrush = nullptr;
}

static void EnableShading(HWND d) {
  BOOL on = IsDlgButtonChecked(d, IDC_PSHADE_ON) == BST_CHECKED;
  // Bit i of the mask enables list i, so a mask with bits 0 and 2 set enables the first and third.
  // With shading off the mask is 0 and everything but the main check box is disabled.
  unsigned mask = on ? ShadingControlsEnabled(PrintDoc ? PrintDoc->language : 0) : 0;
  for (int i = 0; i < PRINT_SHADES; i++) EnableWindow(GetDlgItem(d, IDC_PSHADE_LIST1 + i), (mask >> i) & 1);
  EnableWindow(GetDlgItem(d, IDC_PSHADE_NOTTOP), (mask & SHADE_ENABLE_NOT_TOP) != 0);
  EnableWindow(GetDlgItem(d, IDC_PSHADE_CMTRIGHT), (mask & SHADE_ENABLE_CMT_RIGHT) != 0);
}

static void DrawShadeItem(const DRAWITEMSTRUCT *di) {
  // An item id of -1 is sent for a list without a selected item; there is nothing to draw.
  if ((int)di->itemID < 0) return;
  HDC dc = di->hDC;
  RECT r = di->rcItem;
  bool disabled = (di->itemState & ODS_DISABLED) || !IsWindowEnabled(di->hwndItem);
  bool selected = (di->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  RECT cell = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  // The items were added as patterns 0 to PRINT_SHADE_PATTERNS in order, so the item's index is
  // the pattern, and 0 is drawn as text.
  int pattern = (int)di->itemID;
  if (pattern == 0) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextA(dc, "なし", -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  } else if (ShadeBrushes[pattern - 1]) {
    // A monochrome pattern brush paints with the DC's text and background colours, so they have to
    // be set before the fill; grey marks a disabled list.
    SetTextColor(dc, disabled ? RGB(128, 128, 128) : RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    FillRect(dc, &cell, ShadeBrushes[pattern - 1]);
  }
  if (di->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

static INT_PTR LabelColors(HWND control, HDC dc) {
  int id = GetDlgCtrlID(control);
  // Only the eight consecutive sample labels get colours of their own; FALSE leaves the other
  // controls to the default painting.
  if (id < IDC_PSHADE_LABEL1 || id > IDC_PSHADE_LABEL1 + 7) return FALSE;
  uint32_t color = GetSysColor(COLOR_WINDOWTEXT), back = GetSysColor(COLOR_BTNFACE);
  GetSampleColors(id, &color, &back);
  SetTextColor(dc, color);
  SetBkColor(dc, back);
  if (LabelBrush) DeleteObject(LabelBrush);
  LabelBrush = CreateSolidBrush(back);
  return (INT_PTR)LabelBrush;
}

INT_PTR CALLBACK PrintShadingDialogProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      MakeShadeBrushes();
      LoadRows(d, ShadingRows);
      for (int i = 0; i < PRINT_SHADES; i++) {
        HWND list = GetDlgItem(d, IDC_PSHADE_LIST1 + i);
        // The pattern number is passed where a string would normally go. The list is drawn by
        // DrawShadeItem, which uses only the item's index.
        for (int p = 0; p <= PRINT_SHADE_PATTERNS; p++) SendMessageA(list, CB_ADDSTRING, 0, (LPARAM)p);
        int v = CurrentPrintFormat.shade[i];
        SendMessageA(list, CB_SETCURSEL, (WPARAM)(v >= 0 && v <= PRINT_SHADE_PATTERNS ? v : 0), 0);
      }
      EnableShading(d);
      return TRUE;
    case WM_MEASUREITEM: {
      MEASUREITEMSTRUCT *mi = (MEASUREITEMSTRUCT *)lParam;
      mi->itemHeight = 16;
      return TRUE;
    }
    case WM_DRAWITEM:
      DrawShadeItem((const DRAWITEMSTRUCT *)lParam);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      // For the colour messages a dialog procedure returns the brush itself, not TRUE.
      return LabelColors((HWND)lParam, (HDC)wParam);
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == IDOK) {
        int bad = 0;
        StoreRows(d, ShadingRows, &bad);
        for (int i = 0; i < PRINT_SHADES; i++) {
          // A list without a selection returns -1, which is stored as 0, no shading; the same
          // range test guards the value when the lists are loaded.
          int sel = (int)SendDlgItemMessageA(d, IDC_PSHADE_LIST1 + i, CB_GETCURSEL, 0, 0);
          CurrentPrintFormat.shade[i] = sel >= 0 && sel <= PRINT_SHADE_PATTERNS ? sel : 0;
        }
        EndDialog(d, 1);
      } else if (id == IDCANCEL) {
        EndDialog(d, 0);
      } else if (id == IDC_PSHADE_ON) {
        EnableShading(d);
        // The lists are drawn by this dialog, so they are invalidated to appear in their enabled
        // or disabled colours.
        for (int i = 0; i < PRINT_SHADES; i++) InvalidateRect(GetDlgItem(d, IDC_PSHADE_LIST1 + i), nullptr, TRUE);
      }
      return TRUE;
    }
    case WM_DESTROY:
      FreeShadeBrushes();
      return FALSE;
    default: return FALSE;
  }
}

// ---- FilePrint ------------------------------------------------------------------------------

// A DC of the kept settings in the format's orientation for the job; the
// settings' own orientation is put back afterwards.
static HDC JobDC(int *savedOrientation) {
  DEVMODEA *dm = Printer.devMode ? (DEVMODEA *)GlobalLock((HGLOBAL)Printer.devMode) : nullptr;
  if (dm) {
    *savedOrientation = dm->dmOrientation;
    // The format's 0 is portrait and 1 landscape, as its radio rows set them. Without kept
    // settings this is skipped and the DC uses the driver's defaults.
    dm->dmOrientation = CurrentPrintFormat.orientation ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    dm->dmFields |= DM_ORIENTATION;
  }
  HDC dc = CreatePrinterDC(dm);
  if (dm) {
    // The DC has taken over the settings by now, so restoring the orientation does not affect the
    // job.
    dm->dmOrientation = (short)*savedOrientation;
    GlobalUnlock((HGLOBAL)Printer.devMode);
  }
  return dc;
}

static void RunPrint(Document *doc) {
  HWND owner = FrameWindow;
  if (!doc) {
    Beep();
    return;
  }
  EnsurePrintFormats();
  // Only the first print, or one after the settings were given up, has no DEVMODE yet. A failure
  // here is not final, as the printer's name is looked up again below.
  if (!Printer.devMode) DefaultPrinterFromDialog(owner);
  // Copied before the first print switches to slot 0, so a cancel undoes that switch as well as
  // the edits.
  PrintFormat saved = CurrentPrintFormat;
  int savedIndex = Printer.current;
  if (Printer.firstPrint) {
    CurrentPrintFormat = PrintFormats[0];
    Printer.current = 0;
    Printer.firstPrint = 0;
  }
  if (!CurrentPrintFormat.fontName[0])
    std::snprintf(CurrentPrintFormat.fontName, PRINT_FONT_NAME_SIZE, "%s", DefaultPrintFont);
  Printer.pageCount = PRINT_PAGES_UNCOUNTED;
  if (!Printer.device[0] && !SystemDefaultPrinter(Printer.device, Printer.driver, Printer.output)) {
    Beep();
    return;
  }
  OpenFormatPrinter(owner);
  // OpenFormatPrinter has already set the printer's names, so this second attempt aims at the same
  // printer with the older settings. If it fails too, the settings are dropped and the next print
  // starts from the system default.
  if (!Printer.dc) {
    HDC dc = DCFromKeptDevMode();
    if (dc) KeepDC(dc);
    else FreeDevMode();
  }
  PrintDoc = doc;
  // The input method is closed while the dialog runs; the value returned is passed back afterwards
  // to put it as it was.
  int ime = DocumentImeOpen(0);
  intptr_t rc = DoDialog((const void *)PrintDialogProc, DLG_PRINT, (WindowRef)owner);
  DocumentImeOpen(ime);
  if (doc) InvalidateDoc(doc);
  if (rc == 1) {
    int orientation = 0;
    // The job gets its own DC because Printer.dc was opened without the format's orientation. It
    // is deleted here, whatever the job did.
    HDC dc = JobDC(&orientation);
    RunPrintJob(doc, dc);  // without a DC it says why and prints nothing
    if (dc) DeleteDC(dc);
  } else if (GetKeyState(VK_SHIFT) >= 0) {
    // Reached only with Shift up, as GetKeyState is negative for a key held down. With Shift held
    // at cancel the edited format stays in force.
    PrintRestoreAfterCancel(&saved);
    Printer.current = savedIndex;
  }
  // The DC is closed after each print and opened anew by the next one; only the settings blocks
  // and names stay.
  KeepDC(nullptr);
  PrintDoc = nullptr;
}

void FilePrint(Document *doc) {
  Printer.autoOk = 0;
  RunPrint(doc);
}

void MacroFilePrint(Document *doc) {
  // The dialog still opens, and OnPrintInit posts OK to it. If that OK is refused, the dialog
  // stays up for the user. The flag is cleared afterwards so that it does not reach a later print.
  Printer.autoOk = 1;
  RunPrint(doc);
  Printer.autoOk = 0;
}

void PrintBind() { CommandBind(CMD_FilePrint, FilePrint); }
