// mouse -- everything the mouse does in a document window: the pointer
// shapes and hiding the pointer while typing, placing the cursor and
// selecting with the left button (stream, line and box selections) with
// timed auto-scrolling, dragging a selection (inside the window, or through
// the drag-and-drop client), double clicks, the wheel, the middle-button
// scrolling mode with its round indicator, and the word under a point.
// The text arithmetic is ../mouse.cpp's.
//
// States of the left button (M.selecting, M.dragInside):
//   idle --down in text--> selecting --up--> idle
//   idle --down in a selection--> drag inside (selecting + dragInside)
//        --up: the drop / Esc: everything back--> idle
//   idle --down in a selection, bvdrag present--> DragStart (modal) --> idle
// Invariants:
//   (1) M.selecting is 1 exactly while the left button is captured by a
//       document window (M.window);
//   (2) M.saved.valid while a drag of text is under way (DragState != 0):
//       the dragged selection, whose document shows no selection meanwhile;
//   (3) the pointer is hidden (ShowCursor) exactly while M.hidden.
#include "editor/view/win32/mouse.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/resources/dlgids.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/geom.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "editor/store/selection.h"
#include "editor/store/sub.h"
#include "editor/view/mouse.h"
#include "editor/view/move.h"
#include "editor/view/win32/dict.h"
#include "editor/view/dict.h"
#include "editor/view/win32/view.h"
#include "lib/debug.h"
#include "lib/modid.h"

MODULE_ID("mouse", 1);

enum {
  SHOW_AFTER_PIXELS = 4,      // a hidden pointer shows again after this move
  MIDDLE_DEAD_ZONE = 16,      // pixels around the origin that do not scroll
  INDICATOR_SIZE = 32,
  BVMODE_DRAG_INSIDE = 0x2000,  // drags stay inside the window; none from read-only documents
  MESSAGES_BELOW = 1024,        // the system's own messages, before a tick repeats
};

struct SavedSelection {
  int valid;
  Document *doc;
  int32_t topRow, cursorRow, cursorOffset, wantedColumn;
  int32_t anchorRow, anchorOffset, anchorColumn;
  uint8_t state;
};

static struct {
  int selecting;        // (1)
  HWND window;          // the window selecting
  int dragInside;       // a drag inside one window follows the pointer
  int middle;           // middle-button mode
  POINT origin;         // its origin (client coordinates of middleWindow)
  HWND middleWindow;
  int ticks;            // tick messages posted and not yet handled
  int hidden;           // (3)
  POINT hiddenAt;
  DWORD downTime;       // auto-scroll: the button went down (or the pointer came back in)
  DWORD lastStep;       // auto-scroll: the last step
  SavedSelection saved; // (2)
  int insertedHere;     // the editor inserted the dragged text itself
  HWND indicator;       // the middle-button mode's round window
  int indicatorClass;   // 1 registered, -1 failed
  struct {
    HCURSOR text, arrow, margin, verticalText, box, dragMove, dragCopy;
    HCURSOR middle[3], middleVertical[3];  // neutral, up, down
  } pointer;
} M;

// ---- pointers --------------------------------------------------------------------

static HCURSOR programCursor(int id, LPCSTR fallback) {
  HCURSOR c = LoadCursorA(AppInstance, MAKEINTRESOURCEA(id));
  return c ? c : LoadCursorA(nullptr, fallback);
}

// The pictures the program does not carry fall back to the system's own.
void LoadMouseCursors() {
  M.pointer.text = LoadCursorA(nullptr, IDC_IBEAM);
  M.pointer.arrow = LoadCursorA(nullptr, IDC_ARROW);
  M.pointer.margin = programCursor(CURSOR_LINE_MARGIN, IDC_ARROW);
  M.pointer.verticalText = programCursor(CURSOR_VERTICAL_TEXT, IDC_IBEAM);
  M.pointer.box = programCursor(54, IDC_CROSS);
  M.pointer.dragMove = programCursor(51, IDC_ARROW);
  M.pointer.dragCopy = programCursor(52, IDC_UPARROW);
  static const int horizontal[3] = {60, 62, 61}, vertical[3] = {67, 66, 65};
  for (int i = 0; i < 3; i++) {
    M.pointer.middle[i] = programCursor(horizontal[i], i ? IDC_SIZENS : IDC_SIZEALL);
    M.pointer.middleVertical[i] = programCursor(vertical[i], i ? IDC_SIZEWE : IDC_SIZEALL);
  }
}

void FreeMouseCursors() {
  // Cursors loaded from resources belong to the module; nothing to destroy.
  std::memset(&M.pointer, 0, sizeof M.pointer);
}

static HCURSOR textPointer(const Document *doc) {
  if (doc && doc->vertical) return M.pointer.verticalText;
  return MouseIBEAM ? M.pointer.text : M.pointer.arrow;
}

void ShowMousePointer(int force) {
  if (!M.hidden) return;
  if (!force) {
    POINT p;
    GetCursorPos(&p);
    if (std::abs(p.x - M.hiddenAt.x) < SHOW_AFTER_PIXELS && std::abs(p.y - M.hiddenAt.y) < SHOW_AFTER_PIXELS)
      return;
  }
  M.hidden = 0;
  ShowCursor(TRUE);  // restores (3)
}

void HideMousePointer() {
  if (M.hidden || GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0) return;
  GetCursorPos(&M.hiddenAt);
  M.hidden = 1;
  ShowCursor(FALSE);
}

void SetTextCursorShape(HWND w) {
  Document *doc = ViewWindow(w);
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(w, &p);
  RECT r;
  GetClientRect(w, &r);
  if (!doc || !PtInRect(&r, p)) {
    SetCursor(M.pointer.arrow);
    return;
  }
  int x = p.x, y = p.y;
  if (doc->vertical) {
    x = p.y;
    y = doc->clientExtent - p.x;
  }
  int margin = TextLeftOffset(doc) + LineNumberAreaWidth(doc);
  int bottom = doc->vertical ? r.right : r.bottom;
  if (x > 0 && y > TextTopOffset(doc) && x < margin && y < bottom) SetCursor(M.pointer.margin);
  else SetCursor(textPointer(doc));
}

// The pointer while the left button selects or drags.
static void dragPointerShape(const Document *doc) {
  if (DragState) {
    SetCursor(DragState == 2 ? M.pointer.dragCopy : M.pointer.dragMove);
    return;
  }
  int s = doc ? doc->selectionState : 0;
  if (s == SEL_LINE || s == SEL_LINE_EXTEND) SetCursor(M.pointer.margin);
  else if (s == SEL_BOX || s == SEL_BOX_EXTEND) SetCursor(M.pointer.box);
  else SetCursor(textPointer(doc));
}

int MouseSelecting() { return M.selecting; }

// ---- the saved selection of a drag -------------------------------------------------

static void saveSelection(Document *doc) {
  SavedSelection &s = M.saved;
  s.valid = 1;
  s.doc = doc;
  s.topRow = doc->topRow;
  s.cursorRow = doc->cursorRow;
  s.cursorOffset = doc->cursorOffsetInRow;
  s.wantedColumn = doc->wantedColumn;
  s.anchorRow = doc->anchorRow;
  s.anchorOffset = doc->anchorOffset;
  s.anchorColumn = doc->anchorColumn;
  s.state = doc->selectionState;
  DragNoteSource(doc);
  doc->selectionState = SEL_NONE;  // (2): the pointer shows the drop place now
  InvalidateDoc(doc);
}

// Puts the dragged selection back (with its view when `view`).
static void restoreSelection(int view) {
  SavedSelection &s = M.saved;
  if (!s.valid || !s.doc) return;
  Document *doc = s.doc;
  if (view) doc->topRow = s.topRow;
  doc->cursorRow = s.cursorRow;
  doc->cursorOffsetInRow = s.cursorOffset;
  doc->wantedColumn = s.wantedColumn;
  doc->anchorRow = s.anchorRow;
  doc->anchorOffset = s.anchorOffset;
  doc->anchorColumn = s.anchorColumn;
  doc->selectionState = s.state;
  InvalidateDoc(doc);
}

// ---- selecting ---------------------------------------------------------------------

// A tick is posted from a short timer: the system makes timer messages
// only when no input waits, so a chain of ticks never starves the
// button's release or a key.
static void CALLBACK tickTimer(HWND w, UINT, UINT_PTR id, DWORD) {
  KillTimer(w, id);
  PostMessageA(w, WMU_MOUSE_TICK, 0, 0);
}

static void postTick(HWND w) {
  M.ticks++;
  if (!SetTimer(w, WMU_MOUSE_TICK, USER_TIMER_MINIMUM, tickTimer)) PostMessageA(w, WMU_MOUSE_TICK, 0, 0);
}

static void beginSelecting(HWND w, Document *doc) {
  M.selecting = 1;  // (1)
  M.window = w;
  SetCapture(w);
  dragPointerShape(doc);
}

static void endSelecting() {
  M.selecting = 0;  // (1)
  M.window = nullptr;
  if (GetCapture()) ReleaseCapture();
}

static void resetAutoScroll() {
  M.downTime = GetTickCount();
  M.lastStep = 0;
}

// One auto-scroll step (down > 0, up < 0) when 50 ms have passed; 1 when
// more steps are wanted.
static int autoScrollStep(Document *doc, int direction) {
  DWORD now = GetTickCount();
  if (M.lastStep && now - M.lastStep < AUTO_SCROLL_STEP_MS) return 1;
  M.lastStep = now;
  int rows = AutoScrollRows(now - M.downTime, (uint32_t)AutoScrollTime1, (uint32_t)AutoScrollTime2,
                            doc->windowRows);
  if (direction > 0) ScrollViewDown(doc, rows, 0);
  else ScrollViewUp(doc, rows, 0);
  return 1;
}

static bool lineSelection(const Document *doc) {
  int s = doc->selectionState;
  if (s == SEL_LINE || s == SEL_LINE_EXTEND) return true;
  return DragState && M.saved.valid && (M.saved.state == SEL_LINE || M.saved.state == SEL_LINE_EXTEND);
}

// The pointer at (x, y) while selecting or showing a drop place; 1 when
// auto-scrolling wants another step.
static int pointMove(HWND w, Document *doc, int x, int y) {
  if (KeyMacroPlaying || !doc) return 0;
  TextPoint p;
  if (!PointToText(doc, x, y, &p)) return 0;
  bool lines = lineSelection(doc);
  if (lines) p.column = p.offset = 0;
  int direction = 0;
  bool sideways = p.leftOut || p.rightOut;
  if (p.above && !p.pastEnd) {
    p.row = doc->topRow;
    if (doc->topRow > 0) direction = -1;
  } else if (p.pastEnd) {
    // the document's last row: no scrolling
  } else if (p.beyond) {
    p.row = doc->topRow + doc->windowRows - 1;
    direction = 1;
  }
  if (p.above || p.pastEnd || p.beyond) {
    // the column stays what the point says on the row it lands on
    RowInfo ri;
    if (!lines && GetRows(doc, p.row, 1, &ri, nullptr) && ri.text) {
      TextPoint q;
      int ty = TextTopOffset(doc) + (p.row - doc->topRow) * (doc->rowHeight ? doc->rowHeight : 1);
      if (doc->vertical) {
        if (PointToText(doc, doc->clientExtent - ty, y, &q)) p.column = q.column, p.offset = q.offset;
      } else if (PointToText(doc, x, ty, &q)) {
        p.column = q.column, p.offset = q.offset;
      }
    }
  }
  if (lines && p.row > doc->anchorRow && p.row + 1 < (int32_t)doc->totalRows) p.row++;
  if (!direction || sideways) resetAutoScroll();
  if (!direction && !sideways && p.row == doc->cursorRow && p.offset == doc->cursorOffsetInRow &&
      p.column == doc->wantedColumn)
    return 0;
  DispatchInput(AsWindowRef(w), 0, INPUT_BEFORE_EDIT);
  PlaceCursorAt(doc, &p);
  int more = direction ? autoScrollStep(doc, direction) : 0;
  if (direction) {
    doc->cursorRow = direction > 0 ? doc->topRow + doc->windowRows - 1 : doc->topRow;
    if (doc->cursorRow >= (int32_t)doc->totalRows) doc->cursorRow = (int32_t)doc->totalRows - 1;
  }
  DispatchInput(AsWindowRef(w), 0, INPUT_AFTER_EDIT);
  UpdateWindow(w);
  return more;
}

static void pointMoveAndTick(HWND w, Document *doc, int x, int y) {
  if (pointMove(w, doc, x, y) && M.ticks == 0) postTick(w);
}

// An empty selection after a click goes away again.
static void pointUp(HWND w, Document *doc);

static bool finished(int s) { return s == SEL_STREAM_EXTEND || s == SEL_BOX_EXTEND || s == SEL_LINE_EXTEND; }

static int startDrag(HWND w, Document *doc, bool ctrlOrAlt);

// 1 when selecting is to start.
static int pointDown(HWND w, Document *doc, int x, int y, WPARAM keys) {
  if (KeyMacroPlaying) return 0;
  TextPoint p;
  if (!PointToText(doc, x, y, &p) || p.above) return 0;
  DispatchInput(AsWindowRef(w), 0, INPUT_BEFORE_EDIT);
  int s = doc->selectionState;
  if (p.margin && doc->leftColumn) {
    doc->leftColumn = 0;
    InvalidateDoc(doc);
  }
  if (p.pastEnd || p.beyond) {
    if (!finished(s) && s) SelectionEnd(doc);
    DispatchInput(AsWindowRef(w), 0, INPUT_AFTER_EDIT);
    return 0;
  }
  if (s == SEL_LINE_EXTEND) p.column = p.offset = 0;
  bool ctrlOrAlt = (keys & MK_CONTROL) || GetKeyState(VK_MENU) < 0;
  bool mayDrag = !doc->readOnly || !(ModeBits & BVMODE_DRAG_INSIDE);
  if (StringDragDrop && !p.margin && !(keys & MK_SHIFT) && mayDrag &&
      (s == SEL_STREAM || s == SEL_STREAM_EXTEND || s == SEL_LINE || s == SEL_LINE_EXTEND) &&
      IsInSelection(doc, p.row, p.offset)) {
    DispatchInput(AsWindowRef(w), 0, INPUT_AFTER_EDIT);
    return startDrag(w, doc, ctrlOrAlt);
  }
  if (s) SelectionEnd(doc);
  PlaceCursorAt(doc, &p);
  int select = 0;
  if (ClickStartSelect) {
    if (doc->fixedCells && ctrlOrAlt && !p.margin) {
      BlockBoxSelect(doc);
      if (doc->selectionState) doc->selectionState = SEL_BOX;
    } else {
      // the anchor is the clicked place, its column settled first
      MakeCursorVisible(doc, nullptr);
      BlockSelect(doc);
      if (doc->selectionState) doc->selectionState = p.margin ? SEL_LINE : SEL_STREAM;
    }
    select = doc->selectionState != SEL_NONE;
  }
  DispatchInput(AsWindowRef(w), 0, INPUT_AFTER_EDIT);
  return select;
}

// A drag of the selection: inside the window with the capture, or through
// OLE (modal, the callbacks do the work).  1 when the drag continues inside.
static int startDrag(HWND w, Document *doc, bool ctrlOrAlt) {
  saveSelection(doc);
  DragState = ctrlOrAlt ? (DragMove ? 2 : 1) : (DragMove ? 1 : 2);
  M.insertedHere = 0;
  if ((ModeBits & BVMODE_DRAG_INSIDE) || !DragAndDropPresent()) {
    M.dragInside = 1;
    return 1;
  }
  int rc = DragStart(doc);
  if (!M.insertedHere) {
    restoreSelection(rc == 0);
    if (rc == 2) DispatchInput(AsWindowRef(w), IDM_BlockCut, INPUT_COMMAND);
  }
  M.saved.valid = 0;
  DragEnd(doc);
  if (GetCapture()) ReleaseCapture();
  return 0;
}

static void cancelInsideDrag(HWND w) {
  restoreSelection(1);
  M.saved.valid = 0;
  M.dragInside = 0;
  DragState = 0;
  endSelecting();
  InvalidateRect(w, nullptr, FALSE);
}

// ---- dropping ------------------------------------------------------------------------

struct LinePlace {
  int32_t line, index;
};

static LinePlace cursorPlace(Document *doc) {
  RowInfo ri;
  if (!GetRows(doc, doc->cursorRow, 1, &ri, nullptr)) return {0, 0};
  return {ri.line, OffsetToIndex(doc->cursorOffsetInRow, &ri)};
}

// Pastes the cut buffer at the cursor of the window's document and selects
// what came in.
static void pasteAndSelect(HWND w, Document *doc, LinePlace at) {
  CursorToLineIndex(doc, at.line, at.index);
  doc->wantedColumn = -1;
  MakeCursorVisible(doc, nullptr);
  int32_t row = doc->cursorRow, offset = doc->cursorOffsetInRow, column = doc->cursorColumn;
  DispatchInput(AsWindowRef(w), IDM_BlockPaste, INPUT_COMMAND);
  if (doc->cursorRow == row && doc->cursorOffsetInRow == offset) return;  // nothing came
  doc->anchorRow = row;
  doc->anchorOffset = offset;
  doc->anchorColumn = column;
  doc->selectionState = SEL_STREAM;
  InvalidateDoc(doc);
}

// The drop of a drag inside one window, at the cursor (the drop place).
static void dropInsideWindow(HWND w, Document *doc) {
  LinePlace drop = cursorPlace(doc);
  int32_t dropRow = doc->cursorRow, dropOffset = doc->cursorOffsetInRow;
  int copy = DragState == 2;
  restoreSelection(0);
  M.saved.valid = 0;
  DragState = 0;
  if (IsInSelection(doc, dropRow, dropOffset)) return;  // onto itself: nothing changes
  int32_t sl, si, el, ei;
  int dir;
  if (!GetSelectionRange(doc, &sl, &si, &el, &ei, &dir)) return;
  SendMessageA(w, WM_SETREDRAW, FALSE, 0);
  if (copy) {
    DispatchInput(AsWindowRef(w), IDM_BlockCopy, INPUT_COMMAND);
    SelectionEnd(doc);
  } else {
    bool after = drop.line > el || (drop.line == el && drop.index >= ei);
    DispatchInput(AsWindowRef(w), IDM_BlockCut, INPUT_COMMAND);
    if (after) {  // the removed text no longer stands in front of the drop place
      if (drop.line == el) drop.index = si + (drop.index - ei);
      drop.line -= el - sl;
    }
    doc->undoGrouping = 1;  // the move is one step to undo
  }
  pasteAndSelect(w, doc, drop);
  SendMessageA(w, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(w, nullptr, FALSE);
}

static Document *documentOfWindow(HWND w) {
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    Document *d = DocAt(slot);
    if (d->firstWindow == AsWindowRef(w) || d->secondWindow == AsWindowRef(w)) return d;
  }
  return nullptr;
}

// A dropped text from another program: the cut buffer takes it, bounded by
// its block and ended by a NUL (the loader splits over-long lines as it
// splits those of a file).
static int cutBufferFromHandle(HGLOBAL text) {
  const char *p = text ? (const char *)GlobalLock(text) : nullptr;
  if (!p) return 0;
  int rc = CutBufferFromDropped(p, GlobalSize(text));
  GlobalUnlock(text);
  return rc;
}

void InsertDroppedText(HWND source, HWND target, int slot, HGLOBAL text, int copy) {
  Document *doc = ViewWindow(target);
  if (!doc || slot < 0 || slot >= DOC_SLOTS) return;
  M.insertedHere = 1;
  if (source == target) {
    DragState = copy ? 2 : 1;
    dropInsideWindow(target, doc);
    DragEnd(doc);
    return;
  }
  LinePlace drop = cursorPlace(doc);
  if (source) {
    Document *from = documentOfWindow(source);
    if (!from || !M.saved.valid) return;
    restoreSelection(0);
    M.saved.valid = 0;
    DispatchInput(AsWindowRef(source), copy ? IDM_BlockCopy : IDM_BlockCut, INPUT_COMMAND);
    if (copy) SelectionEnd(from);
    doc = ViewWindow(target);  // the source's dispatch made its own document current
    if (!doc) return;
  } else if (!cutBufferFromHandle(text)) {
    return;
  }
  SendMessageA(target, WM_SETREDRAW, FALSE, 0);
  pasteAndSelect(target, doc, drop);
  SendMessageA(target, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(target, nullptr, FALSE);
  DragEnd(doc);
}

HGLOBAL DragTextHandle(Document *doc, int overEditor) {
  HGLOBAL h = nullptr;
  if (overEditor) {
    h = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, 2);
    if (char *p = h ? (char *)GlobalLock(h) : nullptr) {
      p[0] = '*';
      p[1] = 0;
      GlobalUnlock(h);
    }
    return h;
  }
  if (!doc) return nullptr;
  bool mine = M.saved.valid && M.saved.doc == doc;
  Document keep = *doc;
  if (mine) restoreSelection(0);
  void *p = SelectionToGlobalText(doc);
  if (mine) {  // back to the drop caret
    doc->cursorRow = keep.cursorRow;
    doc->cursorOffsetInRow = keep.cursorOffsetInRow;
    doc->wantedColumn = keep.wantedColumn;
    doc->selectionState = keep.selectionState;
  }
  if (!p) return nullptr;
  h = GlobalHandle(p);
  GlobalUnlock(h);
  return h;
}

void DragEnd(Document *doc) {
  DragState = 0;
  M.dragInside = 0;
  DropCaretReset();
  if (!doc || !doc->firstWindow || doc->firstWindow == DOC_BUFFER_NO_WINDOW) return;
  HWND w = AsHwnd(doc->firstWindow);
  DragMarkRedraw(w);
  if (GetFocus() == w) MakeCursorVisible(doc, nullptr);  // the caret's own shape again
}

// ---- the drop caret of an OLE drag -----------------------------------------------------

static POINT LastDropPoint = {-1000, -1000};
void DropCaretReset() { LastDropPoint = {-1000, -1000}; }

void DropCaretMove(HWND w, Document *doc, int x, int y) {
  uint8_t shown = doc->selectionState;
  doc->selectionState = SEL_NONE;  // the selection display is off for the move
  pointMove(w, doc, x, y);
  doc->selectionState = shown;
}

// ---- the middle button -------------------------------------------------------------------

static LRESULT CALLBACK IndicatorProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProcA(w, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT all = {0, 0, INDICATOR_SIZE, INDICATOR_SIZE};
  FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
  Ellipse(dc, 1, 1, 31, 31);
  // Arrows toward both scrolling directions, exchanged in vertical writing.
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  bool vertical = GetWindowLongPtrA(w, GWLP_USERDATA) != 0;
  POINT up[3] = {{16, 5}, {11, 12}, {21, 12}}, down[3] = {{16, 27}, {11, 20}, {21, 20}};
  if (vertical)
    for (POINT *p : {up, down})
      for (int i = 0; i < 3; i++) std::swap(p[i].x, p[i].y);
  Polygon(dc, up, 3);
  Polygon(dc, down, 3);
  Ellipse(dc, 14, 14, 19, 19);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  EndPaint(w, &ps);
  return 0;
}

static const char IndicatorClass[] = "BVWHEELMOUSE";

static void showIndicator(HWND w, POINT at, bool vertical) {
  if (!M.indicatorClass) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = IndicatorProc;
    wc.hInstance = AppInstance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = IndicatorClass;
    M.indicatorClass = RegisterClassA(&wc) ? 1 : -1;
    if (M.indicatorClass < 0) TRACE0();
  }
  if (M.indicatorClass < 0) return;
  POINT s = at;
  ClientToScreen(w, &s);
  if (!M.indicator) {
    M.indicator = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, IndicatorClass, "",
                                  WS_POPUP | WS_DISABLED, 0, 0, INDICATOR_SIZE, INDICATOR_SIZE, nullptr,
                                  nullptr, AppInstance, nullptr);
    if (!M.indicator) {
      TRACE0();
      return;
    }
    SetWindowRgn(M.indicator, CreateEllipticRgn(0, 0, INDICATOR_SIZE + 1, INDICATOR_SIZE + 1), FALSE);
  }
  SetWindowLongPtrA(M.indicator, GWLP_USERDATA, vertical ? 1 : 0);
  SetWindowPos(M.indicator, HWND_TOPMOST, s.x - INDICATOR_SIZE / 2, s.y - INDICATOR_SIZE / 2, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(M.indicator, nullptr, TRUE);
}

static void endMiddleMode() {
  if (!M.middle) return;
  M.middle = 0;
  if (GetCapture() == M.middleWindow) ReleaseCapture();
  if (M.indicator) ShowWindow(M.indicator, SW_HIDE);
  Document *doc = M.middleWindow ? ViewWindow(M.middleWindow) : nullptr;
  SetCursor(textPointer(doc));
  M.middleWindow = nullptr;
  M.ticks = 0;
}

static void startMiddleMode(HWND w, int x, int y) {
  Document *doc = ViewWindow(w);
  if (!doc) return;
  M.middle = 1;
  M.middleWindow = w;
  M.origin = {x, y};
  SetCapture(w);
  showIndicator(w, M.origin, doc->vertical != 0);
  SetCursor(doc->vertical ? M.pointer.middleVertical[0] : M.pointer.middle[0]);
}

// Waits ms milliseconds while the queue stays quiet: 0 when input ended the mode.
static int middleWait(DWORD ms) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    MSG m;
    while (PeekMessageA(&m, nullptr, WMU_MOUSE_TICK, WMU_MOUSE_TICK, PM_REMOVE)) {
    }
    if (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      UINT k = m.message;
      if (k == WM_KEYDOWN || k == WM_SYSKEYDOWN || k == WM_LBUTTONDOWN || k == WM_RBUTTONDOWN ||
          k == WM_MBUTTONDOWN || k == WM_MBUTTONUP) {
        // the click that ends the mode does not start it again
        if (k == WM_MBUTTONDOWN) PeekMessageA(&m, m.hwnd, WM_MBUTTONDOWN, WM_MBUTTONDOWN, PM_REMOVE);
        endMiddleMode();
        return 0;
      }
      if (k != WM_MOUSEMOVE) return 1;  // other work first; the next tick goes on
    }
    Sleep(1);
  }
  return 1;
}

static void middleMove(HWND w) {
  Document *doc = ViewWindow(w);
  if (!doc) return;
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(w, &p);
  RECT r;
  GetClientRect(w, &r);
  int d = doc->vertical ? M.origin.x - p.x : p.y - M.origin.y;
  bool outside = doc->vertical ? (d < 0 ? p.x > r.right : p.x < 0) : (d < 0 ? p.y < 0 : p.y > r.bottom);
  HCURSOR *shapes = doc->vertical ? M.pointer.middleVertical : M.pointer.middle;
  if (d < -MIDDLE_DEAD_ZONE || d > MIDDLE_DEAD_ZONE) {
    bool up = d < 0;
    SetCursor(shapes[up ? 1 : 2]);
    int cmd = up ? (outside ? IDM_ScrollUp2Line : IDM_ScrollUpLine)
                 : (outside ? IDM_ScrollDown2Line : IDM_ScrollDownLine);
    DispatchInput(AsWindowRef(w), cmd, INPUT_COMMAND);
    UpdateWindow(w);
    int beyond = (d < 0 ? -d : d) - MIDDLE_DEAD_ZONE;
    if (!middleWait(5000 / (DWORD)(beyond > 10 ? beyond : 10))) return;
  } else {
    SetCursor(shapes[0]);
  }
  if (M.middle && M.ticks == 0) postTick(w);
}

// ---- messages ------------------------------------------------------------------------

static void leftDown(HWND w, WPARAM keys, int x, int y) {
  if (M.middle) endMiddleMode();
  SetFocus(w);
  BringWindowToTop(w);
  DragState = 0;
  DispatchInput(AsWindowRef(w), 0, INPUT_MAKE_CURRENT);
  Document *doc = ViewWindow(w);
  if (!doc || (doc->firstWindow != AsWindowRef(w))) return;
  resetAutoScroll();
  if (keys & MK_SHIFT) {
    DispatchInput(AsWindowRef(w), 0, INPUT_BEFORE_EDIT);
    if (!doc->selectionState) {
      bool box = doc->fixedCells && ((keys & MK_CONTROL) || GetKeyState(VK_MENU) < 0);
      if (box) BlockBoxSelect(doc);
      else BlockSelect(doc);
      if (doc->selectionState) doc->selectionState = box ? SEL_BOX : SEL_STREAM;
    }
    DispatchInput(AsWindowRef(w), 0, INPUT_AFTER_EDIT);
    int s = doc->selectionState;
    if (s == SEL_STREAM || s == SEL_BOX || s == SEL_LINE) {
      beginSelecting(w, doc);
      pointMoveAndTick(w, doc, x, y);
    }
    return;
  }
  if (pointDown(w, doc, x, y, keys)) {
    beginSelecting(w, doc);
    pointMoveAndTick(w, doc, x, y);
  }
}

static void pointUp(HWND w, Document *doc) {
  if (M.dragInside) {
    M.dragInside = 0;
    dropInsideWindow(w, doc);
    DragEnd(doc);
    return;
  }
  int s = doc->selectionState;
  bool empty = (s == SEL_BOX || s == SEL_BOX_EXTEND)
                   ? doc->cursorColumn == doc->anchorColumn
                   : s && doc->cursorRow == doc->anchorRow && doc->cursorOffsetInRow == doc->anchorOffset;
  if (s && empty) {  // a plain click: no selection stays
    doc->selectionState = SEL_NONE;
    doc->boxFreeCursor = 0;
  }
}

static void leftUp(HWND w) {
  if (!M.selecting) return;
  Document *doc = ViewWindow(w);
  if (doc) dragPointerShape(doc);
  endSelecting();
  if (!doc) return;
  DispatchInput(AsWindowRef(w), 0, INPUT_BEFORE_EDIT);
  pointUp(w, doc);
  DispatchInput(AsWindowRef(w), 0, INPUT_AFTER_EDIT);
}

static void doubleClick(HWND w, WPARAM keys, int x, int y) {
  Document *doc = ViewWindow(w);
  if (!doc || doc->selectionState) return;
  TextPoint p;
  if (!PointToText(doc, x, y, &p) || p.above || p.pastEnd || p.beyond) return;
  if (p.margin) {  // the whole line
    DispatchInput(AsWindowRef(w), 0, INPUT_BEFORE_EDIT);
    RowInfo ri;
    if (GetRows(doc, p.row, 1, &ri, nullptr)) {
      CursorToLineIndex(doc, ri.line, 0);
      doc->wantedColumn = -1;
      MakeCursorVisible(doc, nullptr);
      BlockSelect(doc);
      if (doc->selectionState) {
        doc->selectionState = SEL_LINE;
        int32_t next = LineToRow(doc, ri.line + 1);
        if (next >= 0 && next < (int32_t)doc->totalRows) doc->cursorRow = next;
        doc->cursorOffsetInRow = 0;
        doc->wantedColumn = -1;
      }
    }
    DispatchInput(AsWindowRef(w), 0, INPUT_AFTER_EDIT);
    return;
  }
  if (doc->kind != DOC_KIND_FILE) {
    leftDown(w, keys, x, y);
    return;
  }
  if (pointDown(w, doc, x, y, keys)) SelectionEnd(doc);
  DispatchInput(AsWindowRef(w), 0, INPUT_BEFORE_EDIT);
  if (doc->selectionState) SelectionEnd(doc);
  SelectWord(doc);
  DispatchInput(AsWindowRef(w), 0, INPUT_AFTER_EDIT);
}

static void rightDown(HWND w) {
  if (M.middle) endMiddleMode();
  if (M.selecting && M.dragInside) {
    if (DragRightButton == 1) {
      cancelInsideDrag(w);
    } else if (DragRightButton == 2) {
      DragState = DragState == 1 ? 2 : 1;
      dragPointerShape(ViewWindow(w));
      DragMarkRedraw(w);
    }
  }
  if (GetFocus() != w) SetFocus(w);
}

static void tick(HWND w) {
  if (M.ticks > 0) M.ticks--;
  if (M.middle) {
    middleMove(w);
    return;
  }
  if (!M.selecting || M.window != w) return;
  MSG m;
  if (PeekMessageA(&m, w, 0, MESSAGES_BELOW - 1, PM_NOREMOVE)) {
    UpdateWindow(w);
    postTick(w);
    return;
  }
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(w, &p);
  pointMoveAndTick(w, ViewWindow(w), p.x, p.y);
}

void DocumentMouse(HWND w, UINT msg, WPARAM keys, int x, int y) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      DicHoverHide(DIC_PARKED);
      leftDown(w, keys, x, y);
      break;
    case WM_MOUSEMOVE:
      ShowMousePointer(0);
      DicHoverTrack(2);
      if (M.middle) middleMove(w);
      else if (M.selecting && M.window == w) pointMoveAndTick(w, ViewWindow(w), x, y);
      break;
    case WM_LBUTTONUP: leftUp(w); break;
    case WM_LBUTTONDBLCLK: doubleClick(w, keys, x, y); break;
    case WM_RBUTTONDOWN:
      DicHoverHide(DIC_PARKED);
      rightDown(w);
      break;
    case WM_MBUTTONDOWN:
      if (M.selecting) break;
      if (M.middle) endMiddleMode();
      else startMiddleMode(w, x, y);
      break;
    case WM_MBUTTONUP:
      if (M.middle && (std::abs(x - M.origin.x) > MIDDLE_DEAD_ZONE || std::abs(y - M.origin.y) > MIDDLE_DEAD_ZONE))
        endMiddleMode();
      break;
    case WMU_MOUSE_TICK: tick(w); break;
  }
}

void MouseWheel(HWND w, int turn, int, int) {
  HWND active = ActiveDocumentWindow;
  if (!active || GetFocus() != active || !IsWindowEnabled(active)) return;
  if (M.selecting || WheelScroll <= 0 || DragState || KeyMacroRecording || KeyMacroPlaying ||
      MacroRunning || M.middle)
    return;
  (void)w;
  Document *doc = ViewWindow(active);
  if (!doc) return;
  int rows = WheelRows(WheelScroll, doc->windowRows);
  for (int notch = turn; notch <= -WHEEL_DELTA || notch >= WHEEL_DELTA;
       notch += notch > 0 ? -WHEEL_DELTA : WHEEL_DELTA) {
    DispatchInput(AsWindowRef(active), 0, INPUT_BEFORE_EDIT);
    doc = CurrentDocument ? CurrentDocument : ViewWindow(active);
    if (!doc) return;
    if (notch < 0) MouseScrollDown(doc, rows);  // toward the user
    else MouseScrollUp(doc, rows);
    if (rows > 4 && doc->selectionState) InvalidateDoc(doc);
    DispatchInput(AsWindowRef(active), 0, INPUT_AFTER_EDIT);
    UpdateWindow(active);
  }
}

int MiddleModeKey(HWND w, int key) {
  if (M.middle) {
    endMiddleMode();
    return 1;
  }
  if (!M.selecting) return 0;
  if (!M.dragInside) return 1;
  HWND at = M.window ? M.window : w;
  if (key == VK_ESCAPE) {
    cancelInsideDrag(at);
  } else if (key == 'C' || key == 'M') {
    DragState = key == 'C' ? 2 : 1;
    dragPointerShape(ViewWindow(at));
    DragMarkRedraw(at);
  }
  return 1;
}

int MiddleModeChar(HWND, int) {
  if (M.middle) {
    endMiddleMode();
    return 1;
  }
  return M.selecting;
}

int WordAtPosition(HWND w, Document *doc, int x, int y, char *word, char *next, const char *extra) {
  word[0] = next[0] = 0;
  if (!doc) return 0;
  int32_t row, offset;
  if (x == -1 && y == -1) {
    row = doc->cursorRow;
    offset = doc->cursorOffsetInRow;
  } else {
    TextPoint p;
    if (!w || !PointToText(doc, x, y, &p) || p.above || p.pastEnd || p.beyond || p.margin) return 0;
    row = p.row;
    offset = p.offset;
  }
  RowInfo ri;
  if (!GetRows(doc, row, 1, &ri, nullptr) || !ri.text || offset >= ri.length) return 0;
  return WordAtText(ri.text, ri.length, offset, extra, word, next);
}
