// move (window side) -- MoveHook over a document window: whole and banded
// invalidation in row coordinates (mirrored in vertical writing), moving the
// text area with ScrollWindow, hiding the caret while the window has the
// focus, and finding the reference window (the next document window in the
// MDI order) with its panes exchanged for the call and back afterwards.
#include "editor/view/win32/move.h"

#include <windows.h>

#include "editor/commands/cmdhost.h"
#include "editor/store/document.h"
#include "editor/commands/mode.h"
#include "editor/view/color.h"
#include "editor/view/move.h"
#include "editor/view/win32/view.h"
#include "lib/modid.h"

MODULE_ID("move", 2);

// The window of the pane the Document describes, null when none.
static HWND paneWindow(const Document *doc) {
  if (!doc || !doc->firstWindow || doc->firstWindow == DOC_BUFFER_NO_WINDOW) return nullptr;
  HWND w = AsHwnd(doc->firstWindow);
  return IsWindow(w) ? w : nullptr;
}

static int rowPitch(const Document *doc) { return doc->rowHeight > 0 ? doc->rowHeight : 16; }

// The text area from window row `first` for `rows` rows, in window
// coordinates (vertical writing: rows run from the right edge leftwards).
static RECT rowsRect(HWND w, const Document *doc, int32_t first, int32_t rows) {
  RECT c;
  GetClientRect(w, &c);
  int pitch = rowPitch(doc);
  int from = doc->bandHeight + first * pitch, to = from + rows * pitch;
  RECT r = c;
  if (doc->vertical) {
    r.right = c.right - from;
    r.left = c.right - to;
  } else {
    r.top = from;
    r.bottom = to;
  }
  return r;
}

static void winInvalidate(Document *doc) {
  if (HWND w = paneWindow(doc)) InvalidateRect(w, nullptr, FALSE);
}

static void winInvalidateBand(Document *doc, int32_t first, int32_t rows) {
  HWND w = paneWindow(doc);
  if (!w || rows <= 0) return;
  RECT r = rowsRect(w, doc, first, rows);
  InvalidateRect(w, &r, FALSE);
}

static void winUpdate(Document *doc) {
  if (HWND w = paneWindow(doc)) UpdateWindow(w);
}

// ---- the cursor-line underline ----------------------------------------------------------

// Where the underline stands while shown (the window null: not shown).
static struct {
  HWND window;
  UnderlineSpot spot;
  int vertical;
} Underline;

// Without a line gap the line is inverted (drawn twice it is gone), with one
// it lies in the gap in Underline (show) or TextBack (remove).
static void drawUnderline(HWND w, const UnderlineSpot &s, int vertical, bool show) {
  HDC dc = GetDC(w);
  if (!dc) return;
  COLORREF colour = !s.gap ? RGB(255, 255, 255) : show ? UnderlineColor() : TextBackColor();
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ before = SelectObject(dc, pen);
  int mode = SetROP2(dc, s.gap ? R2_COPYPEN : R2_XORPEN);
  if (vertical) {
    RECT c;
    GetClientRect(w, &c);
    int x = c.right - s.y - 1;
    MoveToEx(dc, x, s.x0, nullptr);
    LineTo(dc, x, s.endX);
  } else {
    MoveToEx(dc, s.x0, s.y, nullptr);
    LineTo(dc, s.endX, s.y);
  }
  SetROP2(dc, mode);
  SelectObject(dc, before);
  DeleteObject(pen);
  ReleaseDC(w, dc);
}

static bool sameSpot(const UnderlineSpot &a, const UnderlineSpot &b) {
  return a.y == b.y && a.x0 == b.x0 && a.endX == b.endX && a.gap == b.gap;
}

static void removeUnderline() {
  if (Underline.window && IsWindow(Underline.window))
    drawUnderline(Underline.window, Underline.spot, Underline.vertical, false);
  Underline.window = nullptr;
}

void CursorUnderlineShow(Document *doc) {
  HWND w = paneWindow(doc);
  UnderlineSpot spot;
  if (!w || !CursorUnderline || doc->selectionState || IsFastScrolled() ||
      !CursorUnderlineSpot(doc, &spot)) {
    if (Underline.window == w) removeUnderline();
    return;
  }
  if (Underline.window == w && Underline.vertical == doc->vertical && sameSpot(Underline.spot, spot))
    return;  // already there
  removeUnderline();
  drawUnderline(w, spot, doc->vertical, true);
  Underline.window = w;
  Underline.spot = spot;
  Underline.vertical = doc->vertical;
}

void CursorUnderlineHide(Document *doc, int keep) {
  HWND w = paneWindow(doc);
  if (!w || Underline.window != w) return;
  UnderlineSpot spot;
  if (keep && CursorUnderlineSpot(doc, &spot) && sameSpot(Underline.spot, spot)) return;
  removeUnderline();
}

static void winScroll(Document *doc, int32_t rows, int32_t shortBy) {
  HWND w = paneWindow(doc);
  if (!w) return;
  CursorUnderlineHide(doc, 0);  // ScrollWindow would carry it along
  int32_t n = rows > 0 ? rows : -rows;
  int32_t whole = doc->partialWindowRows > 0 ? doc->partialWindowRows : doc->windowRows;
  RECT area = rowsRect(w, doc, 0, whole - shortBy);
  int dy = (int)(n * rowPitch(doc)) * (rows > 0 ? -1 : 1);
  if (doc->vertical) ScrollWindow(w, -dy, 0, &area, &area);
  else ScrollWindow(w, 0, dy, &area, &area);
  // The uncovered band, and the rows left out of the move.
  if (rows > 0) winInvalidateBand(doc, whole - n - shortBy, n + shortBy);
  else winInvalidateBand(doc, 0, n);
}

static void winCaret(Document *doc, int show) {
  HWND w = paneWindow(doc);
  if (!w || GetFocus() != w) return;
  if (show) ShowCaret(w);
  else HideCaret(w);
}

static int winMouseCaptured() { return GetCapture() != nullptr; }

static bool isDocumentWindow(HWND w) {
  char cls[32];
  return GetClassNameA(w, cls, sizeof cls) && lstrcmpA(cls, ChildClassName) == 0;
}

// The reference window's record and which pane it served before.
static struct {
  Document *doc;
  WindowRef servedBefore;
} Reference;

static Document *winReferenceDocument() {
  HWND active = ActiveDocumentWindow;
  if (!active) return nullptr;
  HWND w = GetWindow(active, GW_HWNDNEXT);
  while (w && !isDocumentWindow(w)) w = GetWindow(w, GW_HWNDNEXT);
  if (!w || !IsWindowVisible(w) || IsIconic(w)) return nullptr;
  RECT c;
  GetClientRect(w, &c);
  if (IsRectEmpty(&c)) return nullptr;  // nothing of it can be seen
  int slot = (int)(uint16_t)GetWindowWord(w, 0);
  Document *doc = DocAt(slot);
  if (!doc) return nullptr;
  Reference.servedBefore = doc->firstWindow;
  doc = ViewWindow(w);
  Reference.doc = doc;
  return doc;
}

static void winReferenceDone(Document *doc) {
  if (doc && doc == Reference.doc && doc->firstWindow != Reference.servedBefore) ViewSwapPane(doc);
  Reference.doc = nullptr;
}

void MoveServices(CommandHost *h) {
  MoveHook.invalidate = winInvalidate;
  MoveHook.invalidateBand = winInvalidateBand;
  MoveHook.update = winUpdate;
  MoveHook.scroll = winScroll;
  MoveHook.caret = winCaret;
  MoveHook.mouseCaptured = winMouseCaptured;
  MoveHook.referenceDocument = winReferenceDocument;
  MoveHook.referenceDone = winReferenceDone;
  if (h) {
    h->scrollCursorIntoView = ScrollCursorIntoView;
    h->repaintChangedRows = RepaintChangedRows;
  }
}
