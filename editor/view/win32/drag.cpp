// drag -- the editor's side of OLE text drag and drop: loads bvdrag.dll,
// registers the document windows as drop targets, starts the drag of a
// selection (the mouse decides when), and answers the library's callback:
// whether a document takes the drop, copy or move, the auto-scroll borders
// and the drop caret, the text handed out, and the inserted text.  A drag
// between two editor windows hands out "*" only: the text itself moves
// through the cut buffer (win32/mouse.cpp, InsertDroppedText).
//
// Invariants:
//   (1) Drag.call is null, or bvdrag is loaded and initialised (op 1 gave 1);
//   (2) Drag.source is the dragged window exactly during op 3;
//   (3) Drag.target is the document under a drag that entered and did not
//       leave or drop yet.
#include <windows.h>
#include <ole2.h>

#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/geom.h"
#include "editor/store/selection.h"
#include "editor/view/win32/mouse.h"
#include "editor/view/win32/view.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/win32/wlibrary.h"
#include "shell/drag/bvdrag.h"

MODULE_ID("drag", 1);

int DragState;

enum {
  ENTER_PAUSE_MS = 1000,   // a drag from elsewhere waits this long before the window comes up
  BORDER_PAUSE_MS = 500,   // the pointer stays in a border this long before scrolling
  NO_POINT = -1000,
};

static struct {
  HMODULE library;
  DragAndDropFn call;       // (1)
  int choice;               // DragChoice: the copy/move choice of an editor drag
  HWND source;              // (2)
  Document *target;         // (3)
  Document *dragged;        // the document a drag of the editor started from
  int moveAllowed;
  int overStarted;
  DWORD enterTime;
  DWORD borderTime;         // 0: not in a border
  int autoScroll;
  DWORD lastKeys;
} Drag;

int DragAndDropPresent() { return Drag.call != nullptr; }

static int __cdecl DragCallback(HWND w, int code, LPARAM data);

int DragAndDropLoad() {
  Drag.library = LoadProgramLibrary("BVDRAG.DLL");
  if (!Drag.library) return 0;
  Drag.call = (DragAndDropFn)(void *)GetProcAddress(Drag.library, "DragAndDrop");
  if (!Drag.call || !Drag.call(DRAG_OP_INIT, (LPARAM)DragCallback, 0, 0, 0)) {
    Drag.call = nullptr;  // (1)
    FreeLibrary(Drag.library);
    Drag.library = nullptr;
    return 0;
  }
  return 1;
}

void DragAndDropUnload() {
  if (Drag.call) Drag.call(DRAG_OP_UNINIT, 0, 0, 0, 0);
  Drag.call = nullptr;
  if (Drag.library) FreeLibrary(Drag.library);
  Drag.library = nullptr;
}

void DragDropRegister(int slot, HWND w) {
  if (Drag.call) Drag.call(DRAG_OP_REGISTER, slot, (LPARAM)w, 0, 0);
}

void DragDropRevoke(int slot, HWND w) {
  if (Drag.call) Drag.call(DRAG_OP_REVOKE, slot, (LPARAM)w, 0, 0);
}

void DragNoteSource(Document *doc) { Drag.dragged = doc; }

Document *DragDocument() { return Drag.target ? Drag.target : Drag.dragged; }

int DragStart(Document *doc) {
  if (!Drag.call || !doc) return 0;
  Drag.choice = 2;
  Drag.lastKeys = 0;
  Drag.source = AsHwnd(doc->firstWindow);  // (2)
  Drag.dragged = doc;
  int rc = Drag.call(DRAG_OP_START, DocSlot(doc), (LPARAM)Drag.source, 0, !doc->readOnly);
  Drag.source = nullptr;
  Drag.target = nullptr;
  return rc;
}

// The window's top strip (status line and ruler) shows the drag's state.
void DragMarkRedraw(HWND w) {
  Document *doc = w ? ViewWindow(w) : nullptr;
  if (!doc || !doc->bandHeight) return;
  RECT r;
  GetClientRect(w, &r);
  if (doc->vertical) r.left = r.right - doc->bandHeight;  // the strip stands at the right
  else r.bottom = doc->bandHeight;
  InvalidateRect(w, &r, FALSE);
}

static DWORD DragDecideEffect(HWND w, const DragCallbackArgs *a) {
  if (w != a->window) {
    TRACE("%p %p", (void *)w, (void *)a->window);
    return DROPEFFECT_COPY;
  }
  int before = DragState;
  bool ctrl = (a->keyState & MK_CONTROL) != 0;
  int other = Drag.choice == 1 ? 2 : 1;
  if (!Drag.moveAllowed) DragState = 2;
  else if (!Drag.source) DragState = ctrl ? 2 : 1;
  else if (DragMove == 1) DragState = ctrl ? Drag.choice : other;
  else DragState = ctrl ? other : Drag.choice;
  if (DragState != before) DragMarkRedraw(w);
  return DragState == 1 ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

static void resetBorders() {
  Drag.borderTime = 0;
  Drag.autoScroll = 0;
}

static Document *makeCurrent(HWND w) {
  DispatchInput(AsWindowRef(w), 0, INPUT_MAKE_CURRENT);
  return ViewWindow(w);
}

static void enter(HWND w, DragCallbackArgs *a) {
  if (!a->effect) {  // the data holds no text
    DragMarkRedraw(w);
    if (!Drag.source) DragEnd(ViewWindow(w));
    Drag.target = nullptr;
    return;
  }
  Document *doc = makeCurrent(w);
  Drag.target = doc;
  if (!doc) {
    *a->effect = DROPEFFECT_NONE;
    return;
  }
  // The second view of the dragged document takes nothing from the first.
  bool sameDocument = Drag.source && Drag.source != w &&
                      (doc->firstWindow == AsWindowRef(Drag.source) ||
                       doc->secondWindow == AsWindowRef(Drag.source));
  if (sameDocument) {
    *a->effect = DROPEFFECT_NONE;
    Drag.target = nullptr;
    return;
  }
  DragMarkRedraw(w);
  Drag.moveAllowed = (*a->effect & DROPEFFECT_MOVE) != 0;
  *a->effect = DragDecideEffect(w, a);
  if (doc->readOnly) {
    *a->effect = DROPEFFECT_NONE;
    Drag.target = nullptr;
    return;
  }
  a->result = 1;
  Drag.enterTime = GetTickCount() - (GetForegroundWindow() == FrameWindow ? ENTER_PAUSE_MS : 0);
  Drag.overStarted = 0;
}

// The window comes up once: restored, focused, the frame in front.
static int overStart(HWND w, DragCallbackArgs *a) {
  if (GetTickCount() - Drag.enterTime < ENTER_PAUSE_MS) {
    *a->effect = DROPEFFECT_MOVE;
    return 0;
  }
  Document *doc = makeCurrent(w);
  if (!doc || doc->readOnly) {
    *a->effect = DROPEFFECT_NONE;
    return 0;
  }
  resetBorders();
  if (Drag.source != w && doc->selectionState) SelectionEnd(doc);
  DropCaretReset();
  if (IsIconic(w)) SendMessageA(MdiClientWindow, WM_MDIRESTORE, (WPARAM)w, 0);
  SetFocus(w);
  SetForegroundWindow(FrameWindow);
  Drag.overStarted = 1;
  return 1;
}

static POINT lastCaretPoint = {NO_POINT, NO_POINT};

static void over(HWND w, DragCallbackArgs *a) {
  if (!a->effect) return;
  if (!Drag.overStarted) {
    if (!overStart(w, a)) return;
    lastCaretPoint = {NO_POINT, NO_POINT};
  }
  Document *doc = ViewWindow(w);
  if (!doc) {
    *a->effect = DROPEFFECT_NONE;
    return;
  }
  POINT p = {a->x, a->y};
  ScreenToClient(w, &p);
  int x = p.x, y = p.y;  // along and across the rows
  if (doc->vertical) {
    x = p.y;
    y = doc->clientExtent - p.x;
  }
  DWORD effect = DragDecideEffect(w, a);
  if (doc->readOnly) effect = DROPEFFECT_NONE;
  int cell = doc->cellWidth + (doc->fixedCells ? doc->xDotSpace : 0), height = doc->rowHeight;
  if (cell < 1) cell = 1;
  if (height < 1) height = 1;
  int left = TextLeftOffset(doc) + LineNumberAreaWidth(doc), top = TextTopOffset(doc);
  int columns = (int)doc->windowColumns - doc->lineNumberWidth;
  bool border = false;
  int cx = x, cy = y;
  if (x < left + cell / 3 && doc->leftColumn > 0) border = true;
  if (x > columns * cell - cell / 3) border = true;
  if (y < top + height / 3 && doc->topRow > 0) {
    border = true;
    cy = top - 1;
  }
  if (y >= top + doc->windowRows * height - height / 2 &&
      doc->topRow + doc->windowRows < (int32_t)doc->totalRows) {
    border = true;
    cy = top + doc->windowRows * height;
  }
  if (border) {
    if (Drag.autoScroll) {
      effect |= DROPEFFECT_SCROLL;
    } else {
      DWORD now = GetTickCount();
      if (!Drag.borderTime) Drag.borderTime = now ? now : 1;
      else if (now - Drag.borderTime >= BORDER_PAUSE_MS) Drag.autoScroll = 1;
      cx = x, cy = y;  // not yet: the caret stays inside
      if (cy >= top + doc->windowRows * height) cy = top + doc->windowRows * height - 1;
    }
  } else {
    resetBorders();
    if (p.x == lastCaretPoint.x && p.y == lastCaretPoint.y) {
      *a->effect = effect;
      return;
    }
    lastCaretPoint = p;
  }
  *a->effect = effect;
  if (effect == DROPEFFECT_NONE) return;
  int mx = cx, my = cy;  // back to client coordinates
  if (doc->vertical) {
    mx = doc->clientExtent - cy;
    my = cx;
  }
  DropCaretMove(w, doc, mx, my);
}

static void leave(HWND w) {
  DragMarkRedraw(w);
  if (!Drag.source) DragEnd(ViewWindow(w));
  Drag.target = nullptr;
}

static void drop(HWND w, DragCallbackArgs *a) {
  DragMarkRedraw(w);
  Drag.target = nullptr;
  if (!a->effect) return;
  if (!a->window || !Drag.overStarted) {
    *a->effect = DROPEFFECT_NONE;
    return;
  }
  DWORD effect = DragDecideEffect(w, a);
  Document *doc = ViewWindow(w);
  if (!doc || doc->readOnly) {
    *a->effect = DROPEFFECT_NONE;
    return;
  }
  InsertDroppedText(Drag.source, w, a->index, (HGLOBAL)a->memory, effect == DROPEFFECT_COPY);
  *a->effect = effect;
}

static int keyState(DWORD keys) {
  int answer = 0;
  bool pressed = (keys & MK_RBUTTON) && !(Drag.lastKeys & MK_RBUTTON);
  if (pressed && Drag.source) {
    if (DragRightButton == 1) answer = DRAGDROP_S_CANCEL;
    else if (DragRightButton == 2) Drag.choice = Drag.choice == 1 ? 2 : 1;
  }
  Drag.lastKeys = keys;
  return answer;
}

static int __cdecl DragCallback(HWND w, int code, LPARAM data) {
  if (code == DRAG_CB_FEEDBACK || code == DRAG_CB_TRACE) return 0;
  if (code == DRAG_CB_QUERY_CONTINUE) return keyState((DWORD)data);
  DragCallbackArgs *a = (DragCallbackArgs *)data;
  if (!a) return 0;
  bool noData = code == DRAG_CB_DROP && a->index == -1;
  if (!noData && (a->index < 0 || a->index >= DOC_SLOTS)) {
    TRACE("%d %d", code, (int)a->index);
    return 0;
  }
  switch (code) {
    case DRAG_CB_ENTER: enter(w, a); break;
    case DRAG_CB_OVER: over(w, a); break;
    case DRAG_CB_LEAVE: leave(w); break;
    case DRAG_CB_DROP_QUERY: {
      a->result = 1;
      Document *doc = ViewWindow(w);
      DWORD effect = DragDecideEffect(w, a);
      if (a->effect) *a->effect = doc && !doc->readOnly ? effect : DROPEFFECT_NONE;
      break;
    }
    case DRAG_CB_DROP: drop(w, a); break;
    case DRAG_CB_GET_DATA:
      if (!a->memory) a->memory = DragTextHandle(ViewWindow(a->window), Drag.target != nullptr);
      break;
  }
  return 0;
}
