// zlistbox, the window -- class "BVExListBox": draws the owner's items in
// a grid of cells in the system fixed font, turns keys, characters, clicks
// and the scroll bar into moves of the record (lib/zlistbox.cpp), and tells
// the parent through WM_COMMAND notifications (EXLN_*).
// Window words: 0 the record's movable block (68 bytes, locked only for the
// length of one message, or from EXLM_LOCK to EXLM_UNLOCK for the owner);
// 1 the fixed font's character width (low 16 bits) and height (high 16).
// Owns: ImeWasOpen (the input method's state when a list got the focus) and
// the automatic scrolling state (one list is dragged at a time).
// Invariant: the record is never moved while a message of the control runs
// (every handler locks it once and unlocks it before it returns).
#include "lib/win32/zlistbox.h"

#include <cstring>

#include "lib/modid.h"
#include "lib/win32/wfile.h"
#include "lib/wwindow.h"
#include "lib/yime.h"

MODULE_ID("zlistbox.win32", 1);

static const char ListClass[] = "BVExListBox";
static const int CELL_SHOWN_MAX = 502;  // characters of a cell ever drawn
static const DWORD AUTO_STEP_MS = 60;

static int ImeWasOpen;
static struct {
  HWND window;  // the list being scrolled by dragging, or null
  int down;     // 1 below the grid, 0 above
  int fresh;    // the first step goes at once
  DWORD last;   // tick of the last step
} Auto;

static HGLOBAL Block(HWND w) { return (HGLOBAL)GetWindowLongPtrA(w, 0); }
static ExListRecord *Lock(HWND w) {
  HGLOBAL h = Block(w);
  return h ? (ExListRecord *)GlobalLock(h) : nullptr;
}
static void Unlock(HWND w) { GlobalUnlock(Block(w)); }

static void CharSize(HWND w, int *cw, int *ch) {
  LONG_PTR v = GetWindowLongPtrA(w, sizeof(LONG_PTR));
  *cw = LOWORD(v);
  *ch = HIWORD(v);
}

static int Multi(const ExListRecord *r) { return r->mode >= 0; }

// --- notifications --------------------------------------------------------------

static void Notify(HWND w, int code, LPARAM lp) {
  SendMessageA(GetParent(w), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), code), lp);
}

// Codes 3 and 4: the parent vetoes by setting its dialog result nonzero.
static int Vetoed(HWND w, int code, LPARAM lp) {
  HWND parent = GetParent(w);
  SetWindowLongPtrA(parent, DWLP_MSGRESULT, 0);
  Notify(w, code, lp);
  return GetWindowLongPtrA(parent, DWLP_MSGRESULT) != 0;
}

// --- scroll bar and drawing ---------------------------------------------------------

static void UpdateScrollBar(HWND w, const ExListRecord *r) {
  int newStyle = IsWindows4() || IsWindowsNT351();
  int pos, page;
  ExListScrollBar(r, newStyle, &pos, &page);
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_POS | (newStyle ? SIF_PAGE : 0);
  si.nMax = 1000;
  si.nPage = (UINT)page;
  si.nPos = pos;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  int cols = r->columns > 0 ? r->columns : 1;
  int fits = r->first == 0 && r->count <= ExListRows(r) * cols;
  EnableScrollBar(w, SB_VERT, fits ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
}

// rows -1: as many as fit; the window then gets exactly that height.
static void SettleRows(HWND w, ExListRecord *r, int ch) {
  RECT c;
  GetClientRect(w, &c);
  int rows = ch > 0 ? (c.bottom - 2 * r->margin) / ch : 1;
  r->rows = rows > 0 ? rows : 1;
  RECT wr;
  GetWindowRect(w, &wr);
  SetWindowPos(w, nullptr, 0, 0, wr.right - wr.left, r->rows * ch + 2 * r->margin + 2,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

static void Fill(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
  RECT rc = {x0, y0, x1, y1};
  SetBkColor(dc, c);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rc, "", 0, nullptr);
}

static void DrawCell(HDC dc, const ExListRecord *r, int i, int x, int y, int cw, int ch,
                     int highlight) {
  int width = r->cellWidth < CELL_SHOWN_MAX ? r->cellWidth : CELL_SHOWN_MAX;
  if (width < 0) width = 0;
  RECT rc = {x, y, x + width * cw, y + ch};
  char text[CELL_SHOWN_MAX];
  int n = i < r->count && r->items ? ExListCellBytes(r, r->items[i]) : 0;
  if (n > width) n = width;
  if (n) memcpy(text, r->items[i], n);
  memset(text + n, ' ', width - n);
  SetTextColor(dc, GetSysColor(highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(highlight ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ExtTextOutA(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &rc, text, width, nullptr);
}

// The caret column of the current item: one further when the item's '/' was
// skipped by type-ahead.
static int CaretColumn(const ExListRecord *r) {
  int col = r->caretColumn;
  const char *t = r->current < r->count && r->items ? r->items[r->current] : nullptr;
  if (r->typed[0] && r->typed[0] != '/' && t && (int)strlen(t) > r->typeColumn &&
      t[r->typeColumn] == '/')
    col++;
  return col;
}

static void DrawGrid(HWND w, HDC dc, ExListRecord *r, int cw, int ch) {
  int cols = r->columns > 0 ? r->columns : 1, rows = ExListRows(r);
  int focus = GetFocus() == w, multi = Multi(r), nsel = ExListSelectedCount(r);
  int pitch = (r->cellWidth + 1) * cw;
  COLORREF back = GetSysColor(COLOR_WINDOW);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  RECT currentCell = {0, 0, 0, 0};
  for (int row = 0; row < rows; row++) {
    for (int col = 0; col < cols; col++) {
      int i = r->first + row * cols + col;
      int x = r->margin + col * pitch, y = r->margin + row * ch;
      if (i < r->count) {
        int sel = multi && r->selected && r->selected[i];
        int cur = i == r->current && focus && (!multi || sel || nsel == 0);
        DrawCell(dc, r, i, x, y, cw, ch, sel || cur);
      } else {
        Fill(dc, x, y, x + r->cellWidth * cw, y + ch, back);
      }
      if (i == r->current) currentCell = {x, y, x + r->cellWidth * cw, y + ch};
      int gx = x + r->cellWidth * cw;
      Fill(dc, gx, y, gx + cw, y + ch, back);
      if (col < cols - 1) {
        MoveToEx(dc, gx + cw / 2, y, nullptr);
        LineTo(dc, gx + cw / 2, y + ch);
      }
    }
  }
  int right = r->margin + cols * pitch;
  Fill(dc, right, r->margin, right + 10 * cw, r->margin + rows * ch, back);
  if (currentCell.right > currentCell.left && ((multi && focus) || (!multi && !focus)))
    DrawFocusRect(dc, &currentCell);
  if (focus && currentCell.right > currentCell.left)
    SetCaretPos(currentCell.left + CaretColumn(r) * cw, currentCell.top);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SelectObject(dc, oldFont);
}

static void Paint(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  ExListRecord *r = Lock(w);
  if (r) {
    int cw, ch;
    CharSize(w, &cw, &ch);
    if (r->rows < 0) SettleRows(w, r, ch);
    UpdateScrollBar(w, r);
    DrawGrid(w, dc, r, cw, ch);
    Unlock(w);
  }
  EndPaint(w, &ps);
}

// --- moves -------------------------------------------------------------------------

// After any change of the record: current kept in view, the parent told when
// the current item changed, the window repainted.
static void Moved(HWND w, ExListRecord *r, int old) {
  ExListKeepVisible(r);
  int changed = r->current != old;
  UpdateScrollBar(w, r);
  Unlock(w);
  InvalidateRect(w, nullptr, FALSE);
  if (changed) Notify(w, EXLN_CURRENT, (LPARAM)w);
}

// Space and the button-up path: code 4 (vetoable), the toggle, code 1; from a
// key the current item then moves on by one.  1 when the item changed.
static int ToggleCurrent(HWND w, int fromKey) {
  if (Vetoed(w, EXLN_BEFORE_TOGGLE, 0)) return 0;
  ExListRecord *r = Lock(w);
  if (!r) return 0;
  int changed = ExListToggle(r);
  Unlock(w);
  InvalidateRect(w, nullptr, FALSE);
  Notify(w, EXLN_TOGGLED, (LPARAM)w);
  if (fromKey && (r = Lock(w)) != nullptr) {
    int old = r->current;
    if (r->current + 1 < r->count) r->current++;
    Moved(w, r, old);
  }
  return changed;
}

// Keys that type a character keep the typed text: their WM_CHAR follows.
static int TypesCharacter(int vk) {
  return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) ||
         (vk >= VK_OEM_1 && vk <= VK_OEM_102) || vk == VK_PROCESSKEY || vk == VK_SHIFT ||
         vk == VK_CONTROL || vk == VK_MENU || vk == VK_CAPITAL;
}

static void OnKeyDown(HWND w, int vk) {
  if (Vetoed(w, EXLN_KEY, vk)) return;
  ExListRecord *r = Lock(w);
  if (!r) return;
  int multi = Multi(r);
  if (vk != VK_BACK && !(multi && vk == VK_SPACE) && !TypesCharacter(vk)) ExListResetTyped(r);
  if (vk == VK_SPACE && multi) {
    Unlock(w);
    SendMessageA(w, EXLM_TOGGLE, 0, 0);
    return;
  }
  int old = r->current;
  int scroll = (GetKeyState(VK_CONTROL) | GetKeyState(VK_SHIFT)) < 0;
  ExListMove(r, vk, scroll);
  Moved(w, r, old);
}

static void CopyAll(HWND w, const ExListRecord *r) {
  if (!OpenClipboard(w)) return;
  EmptyClipboard();
  size_t n = ExListCopySize(r);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
  char *p = h ? (char *)GlobalLock(h) : nullptr;
  if (p) {
    ExListCopyText(r, p, n);
    GlobalUnlock(h);
    if (!SetClipboardData(CF_TEXT, h)) GlobalFree(h);
  } else if (h) {
    GlobalFree(h);
  }
  CloseClipboard();
}

static void OnChar(HWND w, int c) {
  ExListRecord *r = Lock(w);
  if (!r) return;
  int old = r->current;
  if (c == 3) {
    CopyAll(w, r);
  } else if (c == '\b') {
    ExListBackspace(r);
  } else if (c >= 0x20 && !(c == ' ' && Multi(r))) {
    ExListTypeAhead(r, c);
  }
  Moved(w, r, old);
}

// --- mouse -------------------------------------------------------------------------

// Makes the item under (x, y) current; its index, or -1 over no cell.
static int CurrentAt(HWND w, int x, int y, int *above, int *below) {
  ExListRecord *r = Lock(w);
  if (!r) return -1;
  int cw, ch;
  CharSize(w, &cw, &ch);
  int i = ExListHit(r, cw, ch, x, y, above, below);
  int old = r->current;
  if (i >= 0) r->current = i;
  Moved(w, r, old);
  return i;
}

static void OnMouse(HWND w, UINT msg, int x, int y) {
  int above = 0, below = 0;
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetFocus(w);
      SetCapture(w);
      CurrentAt(w, x, y, nullptr, nullptr);
      break;
    case WM_LBUTTONUP: {
      // only the release of a press made here toggles: the release after a
      // double click would otherwise undo the click's toggle
      int pressedHere = GetCapture() == w;
      if (pressedHere) ReleaseCapture();
      Auto.window = nullptr;
      ExListRecord *r = Lock(w);
      int multi = r && Multi(r);
      if (r) Unlock(w);
      if (CurrentAt(w, x, y, nullptr, nullptr) >= 0 && multi && pressedHere) ToggleCurrent(w, 0);
      break;
    }
    case WM_MOUSEMOVE:
      if (GetCapture() != w) break;
      if (CurrentAt(w, x, y, &above, &below) < 0 && (above || below)) {
        int start = Auto.window != w;
        Auto.window = w;
        Auto.down = below;
        if (start) {
          Auto.fresh = 1;
          PostMessageA(w, EXLM_AUTOSCROLL, 0, 0);
        }
      } else {
        Auto.window = nullptr;
      }
      break;
    case WM_RBUTTONDOWN:
      if (CurrentAt(w, x, y, nullptr, nullptr) >= 0) Notify(w, EXLN_KEY, 2);
      break;
    case WM_LBUTTONDBLCLK: {
      CurrentAt(w, x, y, nullptr, nullptr);
      ExListRecord *r = Lock(w);
      if (!r) break;
      int multi = Multi(r), sel = multi && r->selected && r->current < r->count &&
                                  r->selected[r->current];
      Unlock(w);
      if (!multi || sel || ToggleCurrent(w, 0)) PostMessageA(GetParent(w), WM_COMMAND, IDOK, 0);
      break;
    }
  }
}

// One link of the automatic scrolling chain: it stops as soon as input waits
// or the drag has ended.
static void OnAutoScroll(HWND w) {
  if (Auto.window != w || GetCapture() != w || HIWORD(GetQueueStatus(QS_KEY | QS_MOUSE))) {
    if (Auto.window == w) Auto.window = nullptr;
    return;
  }
  DWORD now = GetTickCount();
  if (Auto.fresh || now - Auto.last >= AUTO_STEP_MS) {
    Auto.fresh = 0;
    Auto.last = now;
    PostMessageA(w, Auto.down ? EXLM_ROWDOWN : EXLM_ROWUP, 0, 0);
  }
  PostMessageA(w, EXLM_AUTOSCROLL, 0, 0);
}

static void OnRowStep(HWND w, int down) {
  ExListRecord *r = Lock(w);
  if (!r) return;
  int old = r->current;
  ExListMove(r, down ? EXLK_DOWN : EXLK_UP, 1);
  Moved(w, r, old);
}

static void OnVScroll(HWND w, int code, int pos) {
  ExListRecord *r = Lock(w);
  if (!r) return;
  int old = r->current;
  switch (code) {
    case SB_LINEDOWN: ExListScrollRow(r, 1); break;
    case SB_LINEUP: ExListScrollRow(r, -1); break;
    case SB_PAGEDOWN: ExListMove(r, EXLK_NEXT, 0); break;
    case SB_PAGEUP: ExListMove(r, EXLK_PRIOR, 0); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      int cols = r->columns > 0 ? r->columns : 1;
      r->first = ExListFirstFromThumb(r, IsWindows4() || IsWindowsNT351(), pos);
      // the current item follows the view, so that keeping it visible does
      // not scroll back
      int last = r->first + ExListRows(r) * cols - 1;
      if (r->current < r->first) r->current = r->first;
      if (r->current > last) r->current = last;
      break;
    }
  }
  Moved(w, r, old);
}

// --- focus ---------------------------------------------------------------------------

static void OnFocus(HWND w, int gained) {
  int cw, ch;
  CharSize(w, &cw, &ch);
  if (gained) {
    ImeWasOpen = SetImeOpen((WindowRef)w, 0);
    CreateCaret(w, nullptr, cw, ch);
    ShowCaret(w);
  } else {
    if (ImeWasOpen) SetImeOpen((WindowRef)w, 1);
    ImeWasOpen = 0;
    HideCaret(w);
    DestroyCaret();
  }
  InvalidateRect(w, nullptr, FALSE);
  Notify(w, EXLN_CURRENT, (LPARAM)w);
}

// --- queries -------------------------------------------------------------------------

static LRESULT Query(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  ExListRecord *r = Lock(w);
  if (!r) return msg == LB_GETTEXTLEN ? -1 : 0;
  int i = (int)wp;
  int valid = r->items && i >= 0 && i < r->count && r->items[i];
  LRESULT result = 0;
  switch (msg) {
    case LB_GETCURSEL: result = r->current; break;
    case LB_GETCOUNT: result = r->count; break;
    case LB_GETTEXTLEN: result = valid ? (LRESULT)strlen(r->items[i]) : -1; break;
    case LB_GETTEXT:
      if (lp) {
        strcpy((char *)lp, valid ? r->items[i] : "");
        result = (LRESULT)strlen((char *)lp);
      }
      break;
  }
  Unlock(w);
  return result;
}

static LRESULT OnCreate(HWND w) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(ExListRecord));
  if (!h) return -1;
  SetWindowLongPtrA(w, 0, (LONG_PTR)h);
  int cw = 0, ch = 0;
  GetFontCharSize(w, nullptr, (HFONT)GetStockObject(SYSTEM_FIXED_FONT), &cw, &ch);
  SetWindowLongPtrA(w, sizeof(LONG_PTR), MAKELONG(cw, ch));
  SetScrollRange(w, SB_VERT, 0, 1000, FALSE);
  return 0;
}

static LRESULT CALLBACK ListProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  int x = (short)LOWORD(lp), y = (short)HIWORD(lp);
  switch (msg) {
    case WM_CREATE:
      return OnCreate(w);
    case WM_NCDESTROY:
      if (Block(w)) GlobalFree(Block(w));
      SetWindowLongPtrA(w, 0, 0);
      if (Auto.window == w) Auto.window = nullptr;
      break;
    case EXLM_LOCK:
      return Block(w) ? (LRESULT)GlobalLock(Block(w)) : 0;
    case EXLM_UNLOCK:
      if (Block(w)) GlobalUnlock(Block(w));
      return 0;
    case LB_GETCURSEL:
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
    case LB_GETCOUNT:
      return Query(w, msg, wp, lp);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT:
      Paint(w);
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(w, (int)wp);
      return 0;
    case WM_CHAR:
      OnChar(w, (int)(wp & 0xFF));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnMouse(w, msg, x, y);
      return 0;
    case WM_VSCROLL:
      OnVScroll(w, LOWORD(wp), (short)HIWORD(wp));
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      OnFocus(w, msg == WM_SETFOCUS);
      return 0;
    case EXLM_TOGGLE:
      return ToggleCurrent(w, 1);
    case EXLM_AUTOSCROLL:
      OnAutoScroll(w);
      return 0;
    case EXLM_ROWDOWN:
    case EXLM_ROWUP:
      OnRowStep(w, msg == EXLM_ROWDOWN);
      return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

int RegisterExListBoxClass(HINSTANCE instance) {
  WNDCLASSA wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ListProc;
  wc.cbWndExtra = 2 * sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = ListClass;
  return RegisterClassA(&wc) ? 1 : 0;
}
