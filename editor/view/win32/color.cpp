// color (window side) -- the colour page of the settings dialog (dialog
// 237) and the system colour chooser over the colour table's 16 custom
// colours.  The table, the page's working copy and the comment state are in
// ../color.cpp.
//
// The page's state lives while it is open: Page (the working copy) and the
// sample's brush; the last row selected persists (ColorPageLastRow).
#include "editor/view/win32/color.h"

#include <commdlg.h>

#include <cstdio>
#include <initializer_list>

#include "editor/store/error.h"
#include "lib/modid.h"
#include "lib/yime.h"

MODULE_ID("color", 2);

static const char *ChooserTitle;  // the caption for the chooser being opened

// Sets the caption; message 4592 asks for a value through lParam, which the
// chooser answers with 0.
static UINT_PTR CALLBACK chooserHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (ChooserTitle) SetWindowTextA(dialog, ChooserTitle);
      return TRUE;
    case 4592:
      if (lParam) *(LPARAM *)lParam = 0;
      return TRUE;
  }
  return FALSE;
}

int ChooseColorFor(WindowRef owner, uint32_t *color, const char *title) {
  COLORREF custom[COLOR_CUSTOM_SIZE];
  for (int i = 0; i < COLOR_CUSTOM_SIZE; i++) custom[i] = Colors.custom[i];
  CHOOSECOLORA cc = {};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = (HWND)owner;
  cc.rgbResult = *color;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK;
  cc.lpfnHook = chooserHook;
  ChooserTitle = title;
  BOOL chosen = ChooseColorA(&cc);
  ChooserTitle = nullptr;
  for (int i = 0; i < COLOR_CUSTOM_SIZE; i++) Colors.custom[i] = custom[i];
  if (!chosen) return 0;
  *color = cc.rgbResult;
  return 1;
}

// ---- the colour page -------------------------------------------------------------

static ColorPageState Page;
static HBRUSH SampleBrush;
static int ImeWasOpen;  // the IME was open when one of the lists took the focus

static int selectedRow(HWND d) {
  LRESULT r = SendDlgItemMessageA(d, IDC_COLOR_ROWS, LB_GETCURSEL, 0, 0);
  return r >= 0 && r < COLOR_PAGE_ROWS ? (int)r : -1;
}

static void showControl(HWND d, int id, bool on) {
  ShowWindow(GetDlgItem(d, id), on ? SW_SHOW : SW_HIDE);
}

// The palette list shows the entry equal to the working colour (none when no
// entry matches).
static void selectPaletteEntry(HWND d, int id, uint32_t color) {
  SendDlgItemMessageA(d, id, LB_SETCURSEL, (WPARAM)PaletteIndexOf(color), 0);
}

static void showRow(HWND d) {
  int row = selectedRow(d);
  if (row < 0) return;
  ColorPageLastRow = row;
  const ColorPageRow &r = ColorPageRows[row];
  bool hasBack = r.back != COLOR_NO_BACK;
  showControl(d, IDC_COLOR_BACK, hasBack);
  showControl(d, IDC_COLOR_BACK_LABEL, hasBack);
  showControl(d, IDC_COLOR_BACK_CUSTOM, hasBack);
  showControl(d, IDC_COLOR_BOLD, IsBoldable(r.color) != 0);
  CheckDlgButton(d, IDC_COLOR_BOLD, Page.bold[r.color] ? BST_CHECKED : BST_UNCHECKED);
  selectPaletteEntry(d, IDC_COLOR_FORE, Page.color[r.color]);
  if (hasBack) selectPaletteEntry(d, IDC_COLOR_BACK, Page.color[r.back]);
  InvalidateRect(GetDlgItem(d, IDC_COLOR_SAMPLE), nullptr, TRUE);
}

static void initPage(HWND d) {
  ColorPageBegin(&Page);
  for (int id : {IDC_COLOR_FORE, IDC_COLOR_BACK})
    for (int i = 0; i < COLOR_PALETTE_SIZE; i++)
      SendDlgItemMessageA(d, id, LB_ADDSTRING, 0, (LPARAM)i);  // owner-drawn: the entry
  HWND rows = GetDlgItem(d, IDC_COLOR_ROWS);
  for (const ColorPageRow &r : ColorPageRows) SendMessageA(rows, LB_ADDSTRING, 0, (LPARAM)r.label);
  RECT rc = {};
  GetClientRect(rows, &rc);
  SendMessageA(rows, LB_SETCOLUMNWIDTH, (WPARAM)(rc.right / 2), 0);
  int row = ColorPageLastRow >= 0 && ColorPageLastRow < COLOR_PAGE_ROWS ? ColorPageLastRow : 0;
  SendMessageA(rows, LB_SETCURSEL, (WPARAM)row, 0);
  showRow(d);
}

// The dialog font's height: the height of a palette item.
static int dialogFontHeight(HWND d) {
  HDC dc = GetDC(d);
  HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageA(d, WM_GETFONT, 0, 0));
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(d, dc);
  return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

static void choosePaletteEntry(HWND d, int id) {
  int row = selectedRow(d);
  LRESULT entry = SendDlgItemMessageA(d, id, LB_GETCURSEL, 0, 0);
  if (row < 0 || entry < 0 || entry >= COLOR_PALETTE_SIZE) return;
  ColorPageSetColor(&Page, row, id == IDC_COLOR_BACK, Colors.palette[entry]);
  InvalidateRect(GetDlgItem(d, IDC_COLOR_SAMPLE), nullptr, TRUE);
}

static void chooseCustom(HWND d, bool background) {
  int row = selectedRow(d);
  const char *label = row >= 0 ? ColorPageRows[row].label : "";
  int index = row < 0 ? -1 : background ? ColorPageRows[row].back : ColorPageRows[row].color;
  if (index >= 0) {
    char caption[64], title[160];
    MessageCaption(nullptr, caption);
    std::snprintf(title, sizeof title,
                  background ? "%s背景色の設定 (%s)" : "%s文字の色の設定 (%s)", caption, label);
    uint32_t color = Page.color[index];
    if (ChooseColorFor((WindowRef)d, &color, title)) {
      ColorPageSetColor(&Page, row, background, color);
      showRow(d);
    }
  }
  SetFocus(GetDlgItem(d, IDC_COLOR_ROWS));
}

static INT_PTR sampleColors(HWND d, HDC dc) {
  uint32_t color = 0, back = Colors.color[COLOR_TEXT_BACK];
  ColorPageSample(&Page, selectedRow(d), &color, &back);
  SetTextColor(dc, color);
  SetBkColor(dc, back);
  if (SampleBrush) DeleteObject(SampleBrush);
  SampleBrush = CreateSolidBrush(back);
  return (INT_PTR)SampleBrush;
}

// A palette item: filled with its colour and framed; a selected item's frame
// is dotted (solid when drawn for the focus) in white or black, an
// unselected item's frame has its own colour.
static void drawPaletteItem(const DRAWITEMSTRUCT *di) {
  if (di->itemID >= COLOR_PALETTE_SIZE) return;  // also (UINT)-1: an empty list
  int entry = (int)di->itemID;
  HBRUSH fill = CreateSolidBrush(Colors.palette[entry]);
  FillRect(di->hDC, &di->rcItem, fill);
  DeleteObject(fill);
  bool selected = (di->itemState & ODS_SELECTED) != 0;
  int style = selected && !(di->itemAction & ODA_FOCUS) ? PS_DOT : PS_SOLID;
  HPEN pen = CreatePen(style, 1, selected ? PaletteFrameColor(entry) : Colors.palette[entry]);
  HGDIOBJ oldPen = SelectObject(di->hDC, pen);
  HGDIOBJ oldBrush = SelectObject(di->hDC, GetStockObject(NULL_BRUSH));
  SetBkColor(di->hDC, Colors.palette[entry]);
  Rectangle(di->hDC, di->rcItem.left + 1, di->rcItem.top + 1, di->rcItem.right - 1,
            di->rcItem.bottom - 1);
  SelectObject(di->hDC, oldBrush);
  SelectObject(di->hDC, oldPen);
  DeleteObject(pen);
}

// The three lists take no typed text: the IME is off while one of them has
// the focus and comes back as it was when the focus leaves.
static void listFocus(HWND d, int id, int code) {
  if (code == LBN_SETFOCUS) {
    ImeWasOpen = SetImeOpen((WindowRef)GetDlgItem(d, id), 0);
  } else if (code == LBN_KILLFOCUS) {
    if (ImeWasOpen) SetImeOpen((WindowRef)GetDlgItem(d, id), 1);
    ImeWasOpen = 0;
  }
}

static INT_PTR pageCommand(HWND d, int id, int code) {
  switch (id) {
    case IDC_COLOR_ROWS:
      listFocus(d, id, code);
      if (code == LBN_SELCHANGE) showRow(d);
      return TRUE;
    case IDC_COLOR_FORE:
    case IDC_COLOR_BACK:
      listFocus(d, id, code);
      if (code == LBN_SELCHANGE) choosePaletteEntry(d, id);
      return TRUE;
    case IDC_COLOR_FORE_CUSTOM:
    case IDC_COLOR_BACK_CUSTOM:
      chooseCustom(d, id == IDC_COLOR_BACK_CUSTOM);
      return TRUE;
    case IDC_COLOR_BOLD:
      ColorPageSetBold(&Page, selectedRow(d), IsDlgButtonChecked(d, IDC_COLOR_BOLD) == BST_CHECKED);
      InvalidateRect(GetDlgItem(d, IDC_COLOR_SAMPLE), nullptr, TRUE);
      return TRUE;
    case IDC_COLOR_RESET:
      ColorPageReset(&Page);
      showRow(d);
      return TRUE;
    case IDOK:
      ColorPageApply(&Page);
      return FALSE;  // the settings pages end the dialog
  }
  return FALSE;
}

INT_PTR CALLBACK ColorPageProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      initPage(d);
      return TRUE;
    case WM_MEASUREITEM:
      ((MEASUREITEMSTRUCT *)lParam)->itemHeight = (UINT)dialogFontHeight(d);
      return TRUE;
    case WM_DRAWITEM:
      if (wParam == IDC_COLOR_FORE || wParam == IDC_COLOR_BACK) {
        drawPaletteItem((const DRAWITEMSTRUCT *)lParam);
        return TRUE;
      }
      return FALSE;
    case WM_CTLCOLORSTATIC:
      if ((HWND)lParam == GetDlgItem(d, IDC_COLOR_SAMPLE)) return sampleColors(d, (HDC)wParam);
      return FALSE;
    case WM_COMMAND:
      return pageCommand(d, LOWORD(wParam), HIWORD(wParam));
    case WM_DESTROY:
      if (SampleBrush) DeleteObject(SampleBrush);
      SampleBrush = nullptr;
      return FALSE;
  }
  return FALSE;
}
