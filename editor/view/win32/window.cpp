// window -- the document windows (MDI children of class BVWclasschild32) and
// the main loop's key filter, which turns keys and characters into
// DispatchInput calls before Windows translates them.
//
// Owns: the class, the window procedure, what happens when a document window
// is made and destroyed, PrintableVkTable, PendingLeadByte, the activation
// counter, and the window side of OpenDocWindow (OpenFileHook).
// Invariants:
//   (1) window word 0 of every document window holds its slot 0..42
//       (DocumentSlotWord), from WM_CREATE on;
//   (2) a document's firstWindow (or secondWindow) is the window exactly
//       from DocumentWindowCreated to DocumentWindowDestroyed;
//   (3) PendingLeadByte is 0 or a Shift-JIS lead byte waiting for its trail.
// Steps that belong to modules not built yet are named call sites that do
// nothing; the window geometry here is the plain form the text needs until
// the geometry module takes it over.
#include <windows.h>
#include <ime.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/bmac.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/win32/menuwin.h"
#include "editor/search/searchhost.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/file.h"
#include "editor/store/geom.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/openfile.h"
#include "editor/store/recent.h"
#include "editor/store/rows.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "editor/view/font.h"
#include "editor/view/frame.h"
#include "editor/view/medit.h"
#include "editor/view/move.h"
#include "editor/view/win32/clipboard.h"
#include "editor/view/win32/shellib.h"
#include "editor/view/win32/display.h"
#include "editor/view/win32/font.h"
#include "editor/view/win32/mouse.h"
#include "editor/view/win32/toolbar.h"
#include "editor/view/win32/view.h"
#include "editor/view/win32/wincmd.h"
#include "editor/view/wincmd.h"
#include "editor/view/win32/dict.h"
#include "editor/view/win32/reslist.h"
#include "editor/view/dict.h"
#include "lib/ask.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "lib/yime.h"

MODULE_ID("window", 3);

// Settings of section Mode read here (the settings table holds them).
extern int32_t ChildMax;            // a first document window opens maximised
extern int32_t OpenWidth;           // columns of a new window (> 19 to apply)
extern int32_t OpenHeight;          // rows of a new window (> 4 to apply)
extern int32_t Delete0ByteFile;     // offer to delete an empty file on closing
extern int32_t RestoreChildWindow;  // a remembered placement is restored
extern int32_t RestoreCursor;       // a remembered cursor is restored

enum {
  DOCUMENT_ICON = 8,
  DEBUG_CAPS_KEY = 240,
  TEXT_LEFT_GAP = 4,         // pixels left of the text (plain painting)
  FATTR_VOLUME_LABEL = 0x08,
};

static uint8_t PrintableVkTable[256];
static uint8_t PendingLeadByte;
static uint16_t ActivationCounter;

// The system fixed font as measured once, for documents without a font yet.
static struct {
  int width, height;
} Fixed;

// ---- steps owned by modules not built yet ----------------------------------------
static void UpdateFunctionKeys() {}         // function-key buttons
static void UpdateKeyStatePane() {}         // status bar: Caps Lock and Kana
static void HideDictionaryPopup() { DicHoverHide(DIC_PARKED); }
static void ResetFastScroll() {}            // scrolling: per message
static void EndFastScrollStep() {}          // scrolling
static int FastScrollEnded() { return 0; }  // scrolling: the key ended it
static void RunCloseMacros(Document *doc) {
  RunAutoClosed(doc);
  RunRegisteredCloseMacros(doc);
}
static int ImeComposition(HWND w, LPARAM lp) { return ImeCompositionResult(w, lp); }

// ---- the input method (the IME helpers) ------------------------------------------------

static void PlaceImeWindow(HWND w) { UpdateImePosition(ViewWindow(w)); }
// A window that WindowNext or WindowChange activates leaves the IME window
// alone: the command places it once the switch is done.
static void PlaceImeUnlessSwitching(HWND w) {
  if (!WindowSwitching) PlaceImeWindow(w);
}
static void MoveImeWindowAway() { SetImeConversionWindow(nullptr, 0); }
static void DropImeString(HWND) { ImeStringReset(); }
// While a result string is collected every character goes into it.
static int ImeTakesChar(HWND w, int c) { return ImeStringAddChar(AsWindowRef(w), c); }

// ---- the document of a window ---------------------------------------------------------

static int SlotOfWindow(HWND w) { return (int)(uint16_t)GetWindowWord(w, 0); }

// The mouse and drag and drop (win32/mouse.cpp, win32/drag.cpp).
static void ShowMousePointer() { ::ShowMousePointer(1); }
static void RegisterDropTarget(HWND w) { DragDropRegister(SlotOfWindow(w), w); }
static void RevokeDropTarget(HWND w) { DragDropRevoke(SlotOfWindow(w), w); }

// The Document of a document window (window word 0), null for other windows;
// the second pane's window exchanges the panes first (ViewDocumentOf).
Document *ViewWindow(HWND w) {
  if (!w || !IsWindow(w)) return nullptr;
  char cls[32];
  if (!GetClassNameA(w, cls, sizeof cls) || std::strcmp(cls, ChildClassName) != 0) return nullptr;
  return ViewDocumentOf(AsWindowRef(w), SlotOfWindow(w));
}

static bool IsDocumentWindowOf(const Document *doc, HWND w) {
  return doc && (doc->firstWindow == AsWindowRef(w) || doc->secondWindow == AsWindowRef(w));
}

// ---- geometry (plain form) -----------------------------------------------------------

static void MeasureFixedFont() {
  if (Fixed.height) return;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRICA tm;
  if (GetTextMetricsA(dc, &tm)) {
    Fixed.width = tm.tmAveCharWidth;
    Fixed.height = tm.tmHeight;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  if (Fixed.height <= 0) Fixed = {8, 16};
}

// A document the font module has not measured yet gets the fixed font's cells.
static void EnsureCellMetrics(Document *doc) {
  if (doc->rowHeight) return;
  MeasureFixedFont();
  doc->cellWidth = (uint8_t)Fixed.width;
  doc->charHeight = (uint8_t)Fixed.height;
  doc->rowHeight = (uint8_t)(Fixed.height + doc->lineSpacingPixels);
}

// Rows and columns that fit the client area.
static void RecalcRows(HWND w, Document *doc) {
  EnsureCellMetrics(doc);
  RECT r;
  GetClientRect(w, &r);
  int top = doc->bandHeight + doc->lineSpacingPixels;
  int height = r.bottom - top, rows = 1, partial = 1;
  if (height > 0) {
    rows = height / doc->rowHeight;
    partial = (height + doc->rowHeight - 1) / doc->rowHeight;
  }
  doc->windowRows = (uint16_t)(rows < 1 ? 1 : rows);
  doc->partialWindowRows = (uint16_t)(partial < 1 ? 1 : partial);
  int cols = (r.right - TEXT_LEFT_GAP) / (doc->cellWidth ? doc->cellWidth : 8);
  doc->windowColumns = (uint16_t)(cols < 1 ? 1 : cols);
  doc->clientExtent = (uint16_t)r.right;
}

// ---- painting ---------------------------------------------------------------------------

static void OnPaint(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  Document *doc = ViewWindow(w);
  if (!DiskBusyFlag && doc && doc->blocks) PaintDocumentWindow(w, dc, &ps.rcPaint);
  EndPaint(w, &ps);
}

// ---- creation and destruction -----------------------------------------------------------

// The document's font lives from its first window on: a document that a
// format setting chose at open gets that setting's face and height (copied
// into it by InitDocument); one without a format setting keeps the system
// fixed font until the Font command gives it another.
static void CreateDocumentFont(Document *doc) {
  if (!doc->font) FormatFontRecreate(doc);
}
static void FreeDocumentFonts(Document *doc) { DocumentFontReset(doc); }

void DocumentWindowCreated(HWND w, int slot) {
  SetWindowWord(w, 0, (WORD)slot);  // (1)
  Document *doc = DocAt(slot);
  if (!doc) {
    TRACE("%d", slot);
    return;
  }
  if (doc->firstWindow && doc->firstWindow != DOC_BUFFER_NO_WINDOW) {
    if (doc->secondWindow || !doc->secondView) {
      TRACE("%d", slot);  // one second view at most, made by OpenDocWindow
    } else {
      doc->secondWindow = AsWindowRef(w);
      doc->secondView->paneIsSecond = 1;
      doc->secondView->firstWindow = AsWindowRef(w);
    }
  } else {
    doc->firstWindow = AsWindowRef(w);
    CreateDocumentFont(doc);
  }
  UpdateRecentList(doc, 1);
  if (VerboseTrace) BlockTableCheck(doc, __LINE__);
  ResidentListRefresh(4);
  RegisterDropTarget(w);
}

void DeleteEmptyFile(Document *doc) {
  if (!Delete0ByteFile || doc->kind != DOC_KIND_FILE || !doc->path || !doc->path[0]) return;
  if (!std::strcmp(doc->name, UntitledName)) return;
  FindRecord rec;
  int found = FindFirst(doc->path, &rec) == 0;
  FindEnd();
  if (!found || rec.size != 0 || (rec.attributes & (FATTR_DIRECTORY | FATTR_VOLUME_LABEL))) return;
  int a = MessageDialogPrintf("ファイルの削除", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 0,
                              "%s\n０バイトのファイルのため削除します\nよろしいですか？",
                              doc->path);
  if (a != ANSWER_YES) return;
  if (DeleteFileForce(doc->path) != 0) {
    MessageDialogPrintf("ファイルの削除", MD_OK | MD_ICON, 0, "%s\n削除できませんでした", doc->path);
    return;
  }
  char text[DOC_PATH_SIZE + 16];
  std::snprintf(text, sizeof text, "削除しました %s", doc->name);
  Host.statusSet(text);
  Host.statusShow(1);
}

// The document closes with its last window: text, file, history.
static void CloseDocumentText(Document *doc) {
  BlockTableFree(doc);
  if (doc->fileHandle != BV_NO_FILE && WClose(doc->fileHandle) != 0)
    TRACE("%d %u", doc->fileHandle, (unsigned)LastError());
  doc->fileHandle = BV_NO_FILE;
}

void DocumentWindowDestroyed(HWND w) {
  FrameRegionUpdate();
  MoveImeWindowAway();
  Document *doc = ViewWindow(w) ? DocAt(SlotOfWindow(w)) : nullptr;
  // Serve the first pane again, so that the record freed below is the
  // second pane's own.
  if (doc && doc->secondView && doc->paneIsSecond) ViewSwapPane(doc);
  if (!IsDocumentWindowOf(doc, w)) {
    TRACE("%p", (void *)w);
    return;
  }
  int slot = DocSlot(doc);
  bool buffer = IsBufferSlot(slot);
  if (doc->secondWindow == AsWindowRef(w)) {  // only the second view goes
    std::free(doc->secondView);
    doc->secondView = nullptr;
    doc->secondWindow = nullptr;
    if (doc->firstWindow && doc->firstWindow != DOC_BUFFER_NO_WINDOW)
      SetDocTitle(doc->firstWindow, doc);
    SetPopupActive(0);
    RevokeDropTarget(w);
    return;
  }
  bool second = doc->secondView != nullptr;
  if (buffer) {
    doc->firstWindow = DOC_BUFFER_NO_WINDOW;  // the buffer keeps its text
  } else {
    if (!second && Backup && BackupDelClose) DeleteAutoBackup(doc);
    ResidentListRefresh(1);
    UpdateRecentList(doc, 0);
    doc->firstWindow = nullptr;
    if (!second) CloseDocumentText(doc);
  }
  char text[DOC_PATH_SIZE + 24];
  std::snprintf(text, sizeof text, "編集終了しました %s", doc->name ? doc->name : "");
  Host.statusSet(text);
  Host.statusShow(1);

  if (second) {
    // The second window takes the first one's place.
    doc->firstWindow = doc->secondWindow;
    doc->secondWindow = nullptr;
    std::free(doc->secondView);
    doc->secondView = nullptr;
    SetDocTitle(doc->firstWindow, doc);
  } else {
    if (!buffer) UndoHistoryFree(doc);
    if (!buffer) DeleteEmptyFile(doc);
    FreeDocumentFonts(doc);
  }
  if (!buffer) {
    RefreshRecentList();
    RunCloseMacros(doc);
  }
  ResidentListRefresh(6);
  SetPopupActive(0);
  RevokeDropTarget(w);
  FrameTitleFollow();
}

// ---- the window procedure's cases -----------------------------------------------------

static void OnMove(HWND w) {
  FrameRegionUpdate();
  if (IsIconic(w) || IsZoomed(w)) return;
  DispatchInput(AsWindowRef(w), 0, INPUT_CANCEL_PREFIX);
  Document *doc = ViewWindow(w);
  if (!doc || doc->firstWindow != AsWindowRef(w)) return;
  RECT r;
  GetWindowRect(w, &r);
  MapWindowPoints(nullptr, MdiClientWindow, (POINT *)&r, 2);
  doc->windowLeft = r.left;
  doc->windowTop = r.top;
  PlaceImeUnlessSwitching(w);
}

static void OnSize(HWND w, WPARAM kind) {
  FrameRegionUpdate();
  DispatchInput(AsWindowRef(w), 0, INPUT_CANCEL_PREFIX);
  Document *doc = ViewWindow(w);
  if (!IsDocumentWindowOf(doc, w)) return;
  if (AppMaxHideCaption) {
    DispatchInput(AsWindowRef(w), 0, INPUT_BEFORE_EDIT);
    DispatchInput(AsWindowRef(w), 0, INPUT_AFTER_EDIT);
  }
  bool second = doc->secondWindow == AsWindowRef(w);
  if (kind == SIZE_MINIMIZED) {
    doc->iconic = 1;
    SetWindowTextA(w, doc->name ? doc->name : "");
    MoveImeWindowAway();
    return;
  }
  if (doc->iconic) SetDocTitle(AsWindowRef(w), doc);
  PlaceImeUnlessSwitching(w);
  if (doc->vertical) InvalidateRect(w, nullptr, FALSE);
  RecalcRows(w, doc);
  doc->iconic = 0;
  if (kind == SIZE_RESTORED && !second) {
    RECT r;
    GetWindowRect(w, &r);
    doc->windowWidth = r.right - r.left;
    doc->windowHeight = r.bottom - r.top;
  }
}

static void OnSetFocus(HWND w) {
  LastInputTime = GetTickCount();
  DispatchInput(AsWindowRef(w), 0, INPUT_BEFORE_EDIT);
  Document *doc = ViewWindow(w);
  if (doc && doc->firstWindow == AsWindowRef(w) && doc->totalRows &&
      (uint32_t)doc->cursorRow >= doc->totalRows) {
    doc->cursorRow = (int32_t)doc->totalRows - 1;
    doc->cursorOffsetInRow = 0;
  }
  DispatchInput(AsWindowRef(w), 0, INPUT_AFTER_EDIT);
  PlaceImeUnlessSwitching(w);
  if (ModeBits & 0x8) InvalidateRect(w, nullptr, FALSE);
  ResidentListRefresh(5);
}

static void OnKillFocus(HWND w, HWND next) {
  if (next != MdiClientWindow) MoveImeWindowAway();
  DispatchInput(AsWindowRef(w), 0, INPUT_MAKE_CURRENT);
  Document *doc = ViewWindow(w);
  DestroyCaret();
  if (doc && doc->firstWindow == AsWindowRef(w)) ShowMousePointer();
}

static LRESULT OnClose(HWND w) {
  Document *doc = ViewWindow(w);
  if (VerboseTrace && doc) BlockTableCheck(doc, __LINE__);
  KeyMacroStop();
  DispatchInput(AsWindowRef(w), 0, INPUT_MAKE_CURRENT);
  if (doc && !doc->secondView && !SendMessageA(w, WM_QUERYENDSESSION, 0, 0)) return 0;
  return DefMDIChildProcA(w, WM_CLOSE, 0, 0);
}

static LRESULT OnMouseActivate(HWND w, WPARAM wp, LPARAM lp) {
  int hit = LOWORD(lp);
  if (IsIconic(w)) {
    SetPopupActive(0);
    return MA_ACTIVATE;
  }
  if (PopupActive() && (hit == HTCLIENT || hit == HTVSCROLL || hit == HTHSCROLL)) {
    SetPopupActive(0);
    return MA_ACTIVATEANDEAT;
  }
  if (CloseComboDropdown()) {  // the search combo's list was open: this window takes the focus
    SetFocus(w);
    return MA_ACTIVATEANDEAT;
  }
  if (ResidentListHasFocus()) {
    SetFocus(FrameWindow);
    return MA_ACTIVATEANDEAT;
  }
  if (hit == HTCLIENT && HIWORD(lp) == WM_LBUTTONDOWN &&
      !(GetForegroundWindow() == FrameWindow && GetFocus() == w))
    return MA_ACTIVATEANDEAT;
  return DefMDIChildProcA(w, WM_MOUSEACTIVATE, wp, lp);
}

static void OnGetMinMaxInfo(MINMAXINFO *mm) {
  if (!AppMaxHideCaption) return;
  int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
  mm->ptMaxTrackSize.x = GetSystemMetrics(SM_CXSCREEN) + 2 * fx;
  mm->ptMaxTrackSize.y = GetSystemMetrics(SM_CYSCREEN) + 2 * fy + GetSystemMetrics(SM_CYCAPTION) +
                         GetSystemMetrics(SM_CYMENU);
}

static void OnNcRButtonDown(HWND w) {
  if (GetFocus() != w) SetFocus(FrameWindow);
  if (ActiveDocumentWindow != w) SendMessageA(MdiClientWindow, WM_MDIACTIVATE, (WPARAM)w, 0);
}

void DebugKeys(HWND w, int key) {
  if (!DebugMode) return;
  if (key == VK_F3 || key == VK_F11 || key == VK_F12) DispatchInput(AsWindowRef(w), 0, INPUT_MAKE_CURRENT);
  // F11 also lifts the tool bar into a window of its own: with the tool bars.
}

static LRESULT OnSysCommand(HWND w, WPARAM wp, LPARAM lp) {
  UINT sc = (UINT)(wp & 0xFFF0);
  switch (sc) {
    case SC_SIZE: case SC_MOVE: case SC_MINIMIZE: case SC_MAXIMIZE: case SC_RESTORE: {
      FrameRegionClear();
      SetPopupActive(0);
      LRESULT r = DefMDIChildProcA(w, WM_SYSCOMMAND, wp, lp);
      FrameRegionUpdate();
      return r;
    }
    case SC_KEYMENU: case SC_MOUSEMENU:
      return DefMDIChildProcA(w, WM_SYSCOMMAND, wp, lp);
  }
  if (KeyMacroPlaying) return 0;
  SetPopupActive(0);
  return DefMDIChildProcA(w, WM_SYSCOMMAND, wp, lp);
}

// The thumb's place in per mille of the bar, the scale the scrolling works
// in: the 32-bit track position (the message carries only 16 bits), scaled
// when the bar's range is not 0..1000.
static int ThumbPerMille(HWND w, UINT msg, WPARAM wp) {
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_TRACKPOS;
  if (!GetScrollInfo(w, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, &si)) return (short)HIWORD(wp);
  int pos = LOWORD(wp) == SB_THUMBTRACK ? si.nTrackPos : (int)HIWORD(wp);
  if (si.nMin == 0 && si.nMax == 1000) return pos;
  if (si.nMax <= si.nMin) return 0;
  return (int)((int64_t)(pos - si.nMin) * 1000 / (si.nMax - si.nMin));
}

static void OnScroll(HWND w, UINT msg, WPARAM wp) {
  LastInputTime = GetTickCount();
  DispatchInput(AsWindowRef(w), 0, INPUT_MAKE_CURRENT);
  Document *doc = ViewWindow(w);
  bool vertical = msg == WM_VSCROLL;
  if (doc && doc->vertical) vertical = !vertical;
  int action = LOWORD(wp);
  int position = action == SB_THUMBTRACK || action == SB_THUMBPOSITION ? ThumbPerMille(w, msg, wp)
                                                                       : (short)HIWORD(wp);
  if (vertical)
    VScrollAction(AsWindowRef(w), action, position);
  else
    HScrollAction(AsWindowRef(w), action);
}

static void OnMdiActivate(HWND w, LPARAM lp) {
  DropImeString(w);
  if ((HWND)lp == w) {
    SetPopupActive(1);
    ActiveDocumentWindow = w;
    DispatchInput(AsWindowRef(w), 0, INPUT_CANCEL_PREFIX);
    Document *doc = ViewWindow(w);
    if (doc) {
      doc->activationNumber = (int16_t)++ActivationCounter;
      UpdateRecentList(doc, 1);
    }
  } else {
    DispatchInput(AsWindowRef(w), 0, INPUT_CANCEL_PREFIX);
    if (ActiveDocumentWindow == w) ActiveDocumentWindow = nullptr;
  }
  FrameTitleFollow();
}

static int CreationSlot(LPARAM lp) {
  const CREATESTRUCTA *cs = (const CREATESTRUCTA *)lp;
  const MDICREATESTRUCTA *mdi = cs ? (const MDICREATESTRUCTA *)cs->lpCreateParams : nullptr;
  return mdi ? (int)mdi->lParam : -1;
}

static int CharInput(HWND w, int c);

static LRESULT CALLBACK DocumentWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: DocumentWindowCreated(w, CreationSlot(lp)); break;
    case WM_MOVE: OnMove(w); break;
    case WM_SIZE: OnSize(w, wp); break;
    case WM_SETFOCUS: OnSetFocus(w); return 0;
    case WM_KILLFOCUS: OnKillFocus(w, (HWND)wp); return 0;
    case WM_PAINT: OnPaint(w); return 0;
    case WM_ERASEBKGND:
      if (DiskBusyFlag) break;
      return 1;
    case WM_CLOSE: return OnClose(w);
    case WM_QUERYENDSESSION: return QueryCloseDocument(w);
    case WM_SETCURSOR:
      SetPopupActive(0);
      if (LOWORD(lp) == HTCLIENT) {
        SetTextCursorShape(w);
        return 1;
      }
      break;
    case WM_MOUSEACTIVATE: return OnMouseActivate(w, wp, lp);
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo((MINMAXINFO *)lp);
      break;
    case WM_NCDESTROY: DocumentWindowDestroyed(w); break;
    case WM_NCRBUTTONDOWN: OnNcRButtonDown(w); return 0;
    case WM_KEYDOWN: DebugKeys(w, (int)wp); return 0;
    case WM_CHAR:
      if (wp == VK_BACK) CharInput(w, (int)wp);
      return 0;
    case WM_IME_REPORT: return ImeReport(AsWindowRef(w), (int)wp, (intptr_t)lp);
    case WM_IME_CHAR: ImeCharInput(AsWindowRef(w), (int)wp); return 0;
    case WM_IME_COMPOSITION:
      if (!(ModeBits & 0x400) && ImeComposition(w, lp)) return 1;
      break;
    case WM_SYSCOMMAND: return OnSysCommand(w, wp, lp);
    case WM_HSCROLL:
    case WM_VSCROLL: OnScroll(w, msg, wp); return 0;
    case WM_MBUTTONDOWN:
      if (GetFocus() != w) SetFocus(w);
      [[fallthrough]];
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: case WM_MBUTTONUP:
    case WMU_MOUSE_TICK:
      DocumentMouse(w, msg, wp, (short)LOWORD(lp), (short)HIWORD(lp));
      return 0;
    case WM_MOUSEWHEEL:
      MouseWheel(w, (short)HIWORD(wp), (short)LOWORD(lp), (short)HIWORD(lp));
      return 0;
    case WM_MDIACTIVATE: OnMdiActivate(w, lp); return 0;
    case WM_SETTEXT: {
      LRESULT r = DefMDIChildProcA(w, msg, wp, lp);
      if (w == ActiveDocumentWindow) FrameTitleFollow();  // the frame shows the active title
      return r;
    }
    case WM_EXITSIZEMOVE: FrameRegionUpdate(); break;
    case WM_COPY:
    case WM_PASTE:
      if (IsWindowEnabled(w))
        DispatchInput(AsWindowRef(w), msg == WM_COPY ? IDM_BlockClipboardCopy : IDM_BlockClipboardPaste,
                      INPUT_COMMAND);
      return 0;
    case WMU_IME_PLACE: DeferredImePosition(AsWindowRef(w)); return 0;
  }
  return DefMDIChildProcA(w, msg, wp, lp);
}

int DocumentWindowRegisterClass() {
  WNDCLASSA wc = {};
  wc.style = CS_DBLCLKS | CS_BYTEALIGNWINDOW;
  wc.lpfnWndProc = DocumentWindowProc;
  wc.cbWndExtra = 2;  // DocumentSlotWord
  wc.hInstance = AppInstance;
  wc.hIcon = LoadIconA(AppInstance, MAKEINTRESOURCEA(DOCUMENT_ICON));
  if (!wc.hIcon) wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);  // no icon resources yet
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = ChildClassName;
  if (RegisterClassA(&wc)) return 1;
  TRACE0();
  return 0;
}

// ---- the window side of OpenDocWindow -----------------------------------------------------

// Size for OpenWidth columns and OpenHeight rows, exchanged in vertical writing.
static void SizeForOpenWidth(Document *doc, MDICREATESTRUCTA *mc) {
  if (OpenWidth <= 19 || OpenHeight <= 4) return;
  EnsureCellMetrics(doc);
  int cell = doc->cellWidth + (doc->fixedCells ? doc->xDotSpace : 0);
  int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
  int across = (OpenWidth + 1) * cell + TEXT_LEFT_GAP + 1;
  int down = OpenHeight * doc->rowHeight + doc->bandHeight + doc->lineSpacingPixels;
  if (doc->vertical) {
    int t = across;
    across = OpenHeight * doc->rowHeight + TEXT_LEFT_GAP + 1;
    down = t;
  }
  mc->cx = 2 * fx + across + (doc->showVScroll ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  mc->cy = 2 * fy + down + GetSystemMetrics(SM_CYCAPTION) +
           (doc->showHScroll ? GetSystemMetrics(SM_CYHSCROLL) : 0);
}

static WindowRef CreateDocumentWindow(Document *doc, int slot, int type, const int32_t *placement) {
  if (!MdiClientWindow) return nullptr;
  EnsureCellMetrics(doc);
  doc->lineSpacingPixels = (uint8_t)LineSpacingPixels(doc->lineSpacing, doc->charHeight);
  doc->rowHeight = (uint8_t)(doc->charHeight + doc->lineSpacingPixels);
  char title[DOC_TITLE_SIZE];
  MakeDocTitle(doc, title, type == OPENDOC_SECOND_VIEW ? 2 : 0);
  MDICREATESTRUCTA mc = {};
  mc.szClass = ChildClassName;
  mc.szTitle = title;
  mc.hOwner = AppInstance;
  mc.x = mc.y = mc.cx = mc.cy = CW_USEDEFAULT;
  mc.style = WS_VSCROLL | WS_HSCROLL;
  if ((!ActiveDocumentWindow && ChildMax) || (ActiveDocumentWindow && IsZoomed(ActiveDocumentWindow)))
    mc.style |= WS_MAXIMIZE;
  mc.lParam = slot;
  if (placement) {
    mc.x = placement[0];
    mc.y = placement[1];
    mc.cx = placement[2];
    mc.cy = placement[3];
  } else {
    SizeForOpenWidth(doc, &mc);
  }
  FrameRegionClear();
  HWND w = (HWND)SendMessageA(MdiClientWindow, WM_MDICREATE, 0, (LPARAM)&mc);
  FrameRegionUpdate();
  return AsWindowRef(w);
}

static void DocumentWindowOpened(Document *doc, WindowRef ref, int type) {
  HWND w = AsHwnd(ref);
  if (type == OPENDOC_SECOND_VIEW) {  // both panes are numbered now
    SetDocTitle(doc->firstWindow, doc);
    SetDocTitle(ref, doc);
  }
  UpdateAllWindows();  // the tool bar's state joins here with the tool bars
  SetFocus(w);
  UpdateWindow(w);
  MSG m;
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
  // OpenImeMode closes or opens the input method here with the IME helpers.
}

static int BeforeRestore(WindowRef w) {
  DispatchInput(w, 0, INPUT_BEFORE_EDIT);
  return CurrentDocument != nullptr;
}

static void AfterRestore(WindowRef w) {
  Host.statusClear(0);
  DispatchInput(w, 0, INPUT_AFTER_EDIT);
  InvalidateRect(AsHwnd(w), nullptr, FALSE);
}

static void OpenDone(Document *, WindowRef) {
  SetPopupActive(0);
  // The AutoOpened macros run here with the macro host.
}

static void RaiseDocumentWindow(WindowRef ref) {
  HWND w = AsHwnd(ref);
  if (IsIconic(w)) SendMessageA(MdiClientWindow, WM_MDIRESTORE, (WPARAM)w, 0);
  SendMessageA(MdiClientWindow, WM_MDIACTIVATE, (WPARAM)w, 0);
  BringWindowToTop(w);
}

// ---- the key filter ----------------------------------------------------------------------

void BuildPrintableKeyTable() {
  std::memset(PrintableVkTable, 0, sizeof PrintableVkTable);
  for (int c = 32; c <= 126; c++) {
    int vk = VkKeyScanA((char)c) & 0xFF;
    if (vk > 31 && vk != 0xFF) PrintableVkTable[vk] = 1;
  }
  for (int vk = VK_NUMPAD0; vk <= VK_DIVIDE; vk++) PrintableVkTable[vk] = 1;
}

static bool IsFrameOrClient(HWND w) { return w && (w == FrameWindow || w == MdiClientWindow); }
static bool Held(int vk) { return GetKeyState(vk) < 0; }
static bool IsLetterOrDigit(int k) { return (k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9'); }

int KeyDown(HWND w, int k) {
  if (k >= VK_SHIFT && k <= VK_PAUSE) {
    UpdateFunctionKeys();
    return 0;
  }
  if (k == VK_CAPITAL || k == VK_KANA) {
    UpdateKeyStatePane();
    return 0;
  }
  HideDictionaryPopup();
  if (MiddleModeKey(w, k)) return 1;
  Host.statusClear(0);
  if (!IsFrameOrClient(w) && w != ActiveDocumentWindow) return 0;
  if (k == VK_RETURN && ActiveDocumentWindow && IsIconic(ActiveDocumentWindow)) {
    SendMessageA(MdiClientWindow, WM_MDIRESTORE, (WPARAM)ActiveDocumentWindow, 0);
    return 1;
  }
  if (KeyMacroPlaying) {
    if (k == VK_ESCAPE) {
      KeyMacroPlaying = 0;
      Host.statusSet("キーマクロを中止しました");
      Host.statusShow(1);
    }
    return 1;
  }
  HideMousePointer();
  bool ctrl = Held(VK_CONTROL), alt = Held(VK_MENU);
  // An Alt character no binding takes goes on to the system, which opens
  // the menu of that mnemonic; with Ctrl the key is always taken (a WM_CHAR
  // of it would be dispatched a second time).
  auto altCharacter = [&](int c) {
    int r = DispatchInput(AsWindowRef(w), c, INPUT_CHAR);
    return alt && !ctrl ? r : 1;
  };
  if (IsFrameOrClient(w) && k < 128 && IsLetterOrDigit(k))
    return altCharacter(ctrl && k >= 'A' && k <= 'Z' ? k - 64 : k);
  if (k >= 256 || !PrintableVkTable[k]) return DispatchInput(AsWindowRef(w), k, INPUT_KEY);
  if (!ctrl && !alt) return 0;  // Windows makes a WM_CHAR of it
  if (IsLetterOrDigit(k)) return altCharacter(k);
  int c = (int)(MapVirtualKeyA((UINT)k, 2) & 0xFFFF);
  if (c && (VkKeyScanA((char)c) & 0xFF) == k) return altCharacter(c);
  return 0;
}

static int CharInput(HWND w, int c) {
  Host.statusClear(0);
  if (KeyMacroPlaying) return 1;
  if (MiddleModeChar(w, c)) return 0;
  if (ImeTakesChar(w, c)) return 1;
  if (PendingLeadByte) {
    int ch = PendingLeadByte * 256 + (c & 0xFF);
    PendingLeadByte = 0;  // restores (3)
    if (w == ActiveDocumentWindow) DispatchInput(AsWindowRef(w), ch, INPUT_CHAR);
    return 1;
  }
  if (c < 256) {
    if (IsJapaneseMode() && IsSjisLead((unsigned char)c)) {
      PendingLeadByte = (uint8_t)c;
      return 1;
    }
    if (IsFrameOrClient(w)) {
      DispatchInput(AsWindowRef(MdiClientWindow), c, INPUT_CHAR);
      return 1;
    }
    if (w == ActiveDocumentWindow) {
      DispatchInput(AsWindowRef(w), c, INPUT_CHAR);
      return 1;
    }
    return 0;
  }
  if (IsSjisLead((unsigned char)(c >> 8)) && IsSjisTrail((unsigned char)c) && ActiveDocumentWindow)
    DispatchInput(AsWindowRef(ActiveDocumentWindow), c & 0xFFFF, INPUT_CHAR);
  return 1;
}

// Right-button clicks on the frame, the MDI client or their children.
static int RightButtonDown(const MSG *m) {
  HWND parent = GetParent(m->hwnd);
  bool ours = IsFrameOrClient(m->hwnd) || parent == FrameWindow || parent == MdiClientWindow;
  if (!ours) return 1;
  LastInputTime = GetTickCount();
  // The resident list's menu joins with its module.
  if (parent != MdiClientWindow) return 1;
  if (GetFocus() != m->hwnd) SetFocus(m->hwnd);
  POINT p = {(short)LOWORD(m->lParam), (short)HIWORD(m->lParam)};
  return TrackRightButtonMenu(m->hwnd, p.x, p.y) ? 0 : 1;
}

// An Alt combination that a command took never reaches the system, which
// would then take the release of Alt for Alt pressed alone and enter the
// menu bar's keyboard mode, where the next keys are lost.  The system sees
// the key go down (all it does with it is note that Alt was not alone; F4
// would close the window, so a key without a meaning stands in for it), and
// the release of Alt stays a plain release.
static void AltComboTaken(const MSG *m) {
  bool altHeld = (m->lParam & (1L << 29)) != 0;
  if (!altHeld || m->wParam == VK_MENU) return;
  WPARAM key = m->wParam == VK_F4 ? VK_NONAME : m->wParam;
  DefWindowProcA(m->hwnd, WM_SYSKEYDOWN, key, m->lParam);
}

int MainLoopFilter(const MSG *m) {
  ResetFastScroll();
  switch (m->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      int k = (int)m->wParam;
      if (DebugMode && k == DEBUG_CAPS_KEY) {
        keybd_event(VK_CAPITAL, 0x3A, 0, 0);
        keybd_event(VK_CAPITAL, 0x3A, KEYEVENTF_KEYUP, 0);
        return 0;
      }
      LastInputTime = GetTickCount();
      if ((m->lParam & 0xFFFF) != 1) DebugPrint("{%d}", (int)(m->lParam & 0xFFFF));
      int r = KeyDown(m->hwnd, k);
      EndFastScrollStep();
      if (r && m->message == WM_SYSKEYDOWN) AltComboTaken(m);
      return r || (k == VK_MENU && IgnoreMenuKey) ? 0 : 1;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      int k = (int)m->wParam;
      if (k >= VK_SHIFT && k <= VK_PAUSE) UpdateFunctionKeys();
      if (k == VK_CAPITAL || k == VK_KANA) UpdateKeyStatePane();
      if (FastScrollEnded() && ActiveDocumentWindow) {
        DispatchInput(AsWindowRef(ActiveDocumentWindow), 0, INPUT_BEFORE_EDIT);
        DispatchInput(AsWindowRef(ActiveDocumentWindow), 0, INPUT_AFTER_EDIT);
      }
      return k == VK_MENU && IgnoreMenuKey ? 0 : 1;
    }
    case WM_CHAR: {
      int r = CharInput(m->hwnd, (int)(m->wParam & 0xFFFF));
      EndFastScrollStep();
      return r ? 0 : 1;
    }
    case WM_MOUSEMOVE:
      ::ShowMousePointer(0);
      return 1;
    case WM_LBUTTONDOWN:
      ShowMousePointer();
      LastInputTime = GetTickCount();
      return 1;
    case WM_RBUTTONDOWN: return RightButtonDown(m);
  }
  return 1;
}

// ---- services for the other layers ------------------------------------------------------

static Document *HostViewWindow(WindowRef w) { return ViewWindow(AsHwnd(w)); }
static void HostUpdateWindow(WindowRef w) {
  if (w && w != DOC_BUFFER_NO_WINDOW) UpdateWindow(AsHwnd(w));
}
static void HostInvalidate(WindowRef w) {
  if (w && w != DOC_BUFFER_NO_WINDOW) InvalidateRect(AsHwnd(w), nullptr, FALSE);
}
static void HostSetRedraw(WindowRef w, int on) {
  if (w && w != DOC_BUFFER_NO_WINDOW) SendMessageA(AsHwnd(w), WM_SETREDRAW, on ? TRUE : FALSE, 0);
}

// Both panes, whole: the row-exact form comes with painting.
static void InvalidateDocRows(Document *doc, int32_t, int32_t) {
  HostInvalidate(doc->secondWindow);
  HostInvalidate(doc->firstWindow);
}

// The documents of the document windows, the topmost first.
static int DocumentsInWindowOrder(Document **out, int max) {
  int n = 0;
  HWND c = MdiClientWindow ? GetWindow(MdiClientWindow, GW_CHILD) : nullptr;
  for (; c && n < max; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32];
    if (!GetClassNameA(c, cls, sizeof cls) || std::strcmp(cls, ChildClassName) != 0) continue;
    out[n++] = ViewWindow(c);
  }
  return n;
}

static int OpenByName(const char *name, int type) { return OpenDocWindow(name, type, 0); }
static void OpenDropped(const char *name) { OpenDocWindow(name, OPENDOC_FILE, -1); }

static void NoteInput() { LastInputTime = GetTickCount(); }
static int CaretPos(WindowRef, int *x, int *y) {
  POINT p;
  if (!GetCaretPos(&p)) return 0;
  *x = p.x;
  *y = p.y;
  return 1;
}
static int ClientHeight(WindowRef w) {
  RECT r = {};
  if (w && w != DOC_BUFFER_NO_WINDOW) GetClientRect(AsHwnd(w), &r);
  return r.bottom;
}

static int ImeOpenOf(WindowRef w, int open) { return SetImeOpen(w, open); }
static int DocumentImeOf(Document *doc, int open) {
  return doc && doc->firstWindow && doc->firstWindow != DOC_BUFFER_NO_WINDOW
             ? SetImeOpen(doc->firstWindow, open) : 0;
}

void DocumentWindowServices(CommandHost *h) {
  h->imeOpen = ImeOpenOf;  // the two-stroke prefix closes the IME meanwhile
  SearchHook.imeOpen = DocumentImeOf;  // and a long search
  ImeHost ime = {};
  ime.noteInput = NoteInput;
  ime.caretPos = CaretPos;
  ime.clientHeight = ClientHeight;
  ime.hideMousePointer = HideMousePointer;
  SetImeHost(&ime);
  h->viewWindow = HostViewWindow;
  h->updateWindow = HostUpdateWindow;
  h->invalidate = HostInvalidate;
  h->setRedraw = HostSetRedraw;
  h->typeText = TypeText;
  h->typeChar = TypeChar;
  h->deleteSelectionForTyping = DeleteSelectionForTyping;
  StoreHook.invalidateRows = InvalidateDocRows;
  StoreHook.openDocWindow = OpenByName;
  FileHook.openDocWindow = OpenDropped;
  RecentHook.documentWindows = DocumentsInWindowOrder;
  RestoreChildWindowSetting = &RestoreChildWindow;
  RestoreCursorSetting = &RestoreCursor;
  OpenFileHook.createWindow = CreateDocumentWindow;
  OpenFileHook.raiseWindow = RaiseDocumentWindow;
  OpenFileHook.windowOpened = DocumentWindowOpened;
  OpenFileHook.beforeRestore = BeforeRestore;
  OpenFileHook.afterRestore = AfterRestore;
  OpenFileHook.openDone = OpenDone;
  h->estimatedLines = EstimateLineCount;  // the thumb of a partly read document
  WindowCommandsInstall();
}
