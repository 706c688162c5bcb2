// ztoolbar, the window -- class "BVToolBar": draws the owner's items, makes
// and subclasses their edit and combo children, tracks the held button and
// reports everything to the parent through "toolbar_command".
// Owns: the class registration, the message number, the held button (one
// over all bars: HeldBar/HeldIndex) and the saved window procedures of the
// edit fields, combo edit fields and combo boxes.
// Invariants:
//   (1) HeldIndex >= 0 exactly while HeldBar has the mouse capture for a
//       press that hit an item of its array;
//   (2) a bar's state lives from WM_NCCREATE to WM_NCDESTROY in window word 0.
// The items themselves belong to the owner; lib/ztoolbar.cpp lays them out.
#include "lib/win32/ztoolbar.h"

#include <cstdlib>
#include <cstring>

#include "lib/modid.h"
#include "lib/win32/ansichar.h"
#include "lib/win32/wfile.h"
#include "lib/wstr.h"
#include "lib/wwindow.h"

// Paints push buttons and labels straight from the owner's item array and leaves text entry to
// real system controls whose procedures are replaced here. Mouse input goes from BarProc through
// ToolBarHitTest into the held-button globals, then out as posted codes, with the command itself
// sent on release. Typed characters pass through FilterChar before the system procedure sees them.
// CreateToolBar must come first, since it registers the class and makes the state that the other
// calls look up. ToolBarBuild then attaches an array, which has to stay alive while the bar uses
// it because only its pointer is kept.
MODULE_ID("ztoolbar.win32", 1);

static const char BarClass[] = "BVToolBar";
static const int TEXT_MAX = 246, CHILD_TEXT_MAX = 255;

static int ClassRegistered;
static UINT BarMessage;          // "toolbar_command"
static HWND HeldBar;             // (1)
static int HeldIndex = -1;
static AnsiCharProcs EditProc;   // the system procedures the children had
static AnsiCharProcs ComboEditProc;
static AnsiCharProcs ComboProc;
static AnsiCharJoin Typed;       // a lead byte waiting for its trail byte

// Registering the same string gives the same number throughout a session, so the parent can ask
// for it independently. It is looked up once and kept.
UINT ToolBarMessage(void) {
  if (!BarMessage) BarMessage = RegisterWindowMessageA("toolbar_command");
  return BarMessage;
}

// Checks the class name before reading window word 0, because another class may keep something
// else there or have no such word. A null handle gives null, and so does a bar whose word is not
// set yet or is already cleared.
ToolBarState *ToolBarGetState(HWND bar) {
  char name[16];
  if (!bar || !GetClassNameA(bar, name, sizeof name) || strcmp(name, BarClass) != 0) return nullptr;
  return (ToolBarState *)GetWindowLongPtrA(bar, 0);
}

// Posting lets the handler here finish before the parent reacts, so the parent may rebuild or
// destroy the bar in response. Nothing passed this way may point at a local variable.
static void PostToParent(HWND bar, WPARAM code, LPARAM lp) {
  PostMessageA(GetParent(bar), ToolBarMessage(), code, lp);
}

// An item with negative x ends the array, so x = 0 is still a real item. A null array counts as 0.
static int ItemCount(const ToolBarItem *items) {
  int n = 0;
  while (items && items[n].x >= 0) n++;
  return n;
}

// --- drawing ---------------------------------------------------------------

static void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// Top and left in `light`, bottom and right in `dark`, one pixel inside the
// item: only that inner part changes with the pressed state, and
// ToolBarInvalidateItem repaints just the inner part.
static void Edge(HDC dc, int w, int h, COLORREF light, COLORREF dark) {
  // LineTo leaves out its end point, which the coordinates allow for. With w = 20 and h = 10 the
  // light pen covers x = 1 from y = 8 up to 2 and y = 1 from x = 1 to 17; the dark pen covers x =
  // 18 from y = 1 to 7 and y = 8 from x = 18 down to 1. The dark pen therefore takes the shared
  // lower left corner.
  HPEN pl = CreatePen(PS_SOLID, 1, light), pd = CreatePen(PS_SOLID, 1, dark);
  HGDIOBJ old = SelectObject(dc, pl);
  Line(dc, 1, h - 2, 1, 1);
  Line(dc, 1, 1, w - 2, 1);
  SelectObject(dc, pd);
  Line(dc, w - 2, 1, w - 2, h - 2);
  Line(dc, w - 2, h - 2, 0, h - 2);
  SelectObject(dc, old);
  DeleteObject(pl);
  DeleteObject(pd);
}

// Bytes of text that fit into room pixels, cut at a whole character; 0
// when not even one character fits.
static int FitText(HDC dc, const char *text, int n, int room, int *width) {
  int fit = 0;
  SIZE size;
  // The size returned here is that of the whole string, not of the part that fits, so the text is
  // measured again after the cut. On failure width keeps the caller's value.
  if (!GetTextExtentExPointA(dc, text, n, room, &fit, nullptr, &size)) return 0;
  if (fit > n) fit = n;
  // The pixel limit may fall between the two bytes of a Shift-JIS character. Dropping the lead
  // byte avoids drawing half of it.
  if (fit > 0 && SjisBoundary(text, fit) == 2) fit--;
  GetTextExtentPoint32A(dc, text, fit, &size);
  *width = size.cx;
  return fit;
}

// Draws one push button or label into dc at 0,0; 0 when it stays undrawn.
static int DrawItem(HDC dc, const ToolBarState *st, const ToolBarItem *it) {
  int w = it->width, h = it->height, push = it->type == TBI_PUSH;
  int disabled = push && !it->enabled;
  // A disabled button is drawn raised even if its pressed flag is set, and a label never shifts
  // its contents.
  int pressed = push && it->pressed && !disabled;
  int off = pressed ? 1 : 0;
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), white = RGB(255, 255, 255);

  char text[TEXT_MAX + 1] = "";
  int n = 0, textWidth = 0;
  SelectObject(dc, st->font);
  if (!it->icon && it->text) {
    // strncpy adds no terminator when the text fills the limit, so one is written before
    // SjisTruncate and strlen read the buffer.
    strncpy(text, it->text, TEXT_MAX);
    text[TEXT_MAX] = 0;
    SjisTruncate(text, TEXT_MAX);
    n = (int)strlen(text);
    if (n > 0) {
      // Text starts 2 pixels in. A push button keeps 2 more free on the right for its edge, so a
      // 60 pixel button offers 56 pixels and a label of that width 58.
      n = FitText(dc, text, n, w - (push ? 4 : 2), &textWidth);
      // Returning before anything is drawn makes PaintBar skip the copy, so an item too narrow for
      // its first character shows bare bar background.
      if (n == 0) return 0;
    }
  }

  RECT r = {0, 0, w, h};
  if (push) {
    HPEN pen = CreatePen(PS_SOLID, 1, white);
    HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, GetSysColorBrush(COLOR_BTNFACE));
    Rectangle(dc, 0, 0, w, h);
    // The pen has to be out of the device context before DeleteObject can free it. The brush
    // belongs to the system and is not deleted.
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(pen);
  } else {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));

  // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size; it is not scaled
  // to the item.
  if (it->icon) DrawIconEx(dc, off, off, (HICON)it->icon, 0, 0, 0, nullptr, DI_NORMAL);
  // The cross is drawn after the icon and before the text, so it lies over the one and under the
  // other.
  if (st->style == 0 && disabled) {
    HPEN pen = CreatePen(PS_SOLID, 1, shadow);
    HGDIOBJ op = SelectObject(dc, pen);
    Line(dc, 2, 2, w - 2, h - 3);
    Line(dc, 2, h - 3, w - 2, 2);
    SelectObject(dc, op);
    DeleteObject(pen);
  }
  if (st->style != 0 && disabled) {
    if (it->icon) {
      // Greys every second pixel of every second column, staggered: column 1 starts at y = 1,
      // column 3 at y = 2, column 5 at y = 1 again. The icon shows through between the dots.
      for (int x = 1; x <= w - 2; x += 2)
        for (int y = 1 + ((x - 1) / 2 & 1); y <= h - 2; y += 2) SetPixel(dc, x, y, RGB(0x7F, 0x7F, 0x7F));
    } else {
      SetTextColor(dc, shadow);
    }
  }
  if (n > 0) {
    // Centres within the width left after the 2 pixel margins. A 60 pixel button with 30 pixels of
    // text gives (60 - 4 - 30) / 2 = 13, so the text starts at x = 15, or 16 while pressed.
    int centre = push ? (w - 4 - textWidth) / 2 : 0;
    TextOutA(dc, 2 + off + centre, 2 + off, text, n);
  }
  // On a label the pressed flag means a permanent sunken frame, not a mouse state. Swapping the
  // two colours turns a raised edge into a sunken one.
  if (push || (it->type == TBI_LABEL && it->pressed)) {
    int sunken = push ? pressed : 1;
    if (sunken)
      Edge(dc, w, h, shadow, white);
    else
      Edge(dc, w, h, white, shadow);
  }
  return 1;
}

static void PaintBar(HWND bar, ToolBarState *st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(bar, &ps);
  RECT client;
  GetClientRect(bar, &client);
  for (ToolBarItem *it = st->items; it && it->x >= 0; it++) {
    if (it->type != TBI_PUSH && it->type != TBI_LABEL) continue;  // children draw themselves
    if (it->width <= 0 || it->height <= 0) continue;
    RECT r = {it->x, it->y, it->x + it->width, it->y + it->height}, meet;
    // Items outside the area to be repainted are skipped, so a change to one button does not
    // redraw the others.
    if (!IntersectRect(&meet, &r, &ps.rcPaint)) continue;
    // Drawing goes to a bitmap of the item's size and is copied in one step, which avoids flicker.
    // If either object cannot be made the item is left out and the other is still released.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP pic = CreateCompatibleBitmap(dc, it->width, it->height);
    if (mem && pic) {
      HGDIOBJ oldPic = SelectObject(mem, pic);
      HGDIOBJ oldFont = SelectObject(mem, st->font);
      if (DrawItem(mem, st, it)) BitBlt(dc, it->x, it->y, it->width, it->height, mem, 0, 0, SRCCOPY);
      // The old font and bitmap go back first, because a bitmap cannot be deleted while it is
      // selected into a device context.
      SelectObject(mem, oldFont);
      SelectObject(mem, oldPic);
    }
    if (pic) DeleteObject(pic);
    if (mem) DeleteDC(mem);
  }
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HGDIOBJ op = SelectObject(dc, pen);
  // The separating line faces the client area: the last pixel row of a top bar, row 0 of a bottom
  // bar.
  int y = st->edge ? client.bottom - 1 : 0;
  Line(dc, 0, y, client.right, y);
  SelectObject(dc, op);
  DeleteObject(pen);
  EndPaint(bar, &ps);
}

// An index past the end, or a bar without an array, repaints everything just as -1 does.
void ToolBarInvalidateItem(HWND bar, int index) {
  ToolBarState *st = ToolBarGetState(bar);
  if (!st) return;
  if (index < 0 || !st->items || index >= ItemCount(st->items)) {
    InvalidateRect(bar, nullptr, TRUE);
    return;
  }
  const ToolBarItem *it = &st->items[index];
  RECT r = {it->x, it->y, it->x + it->width, it->y + it->height};
  // the outer pixel of a framed item does not change with its state
  if (it->type == TBI_PUSH || (it->type == TBI_LABEL && it->pressed)) InflateRect(&r, -1, -1);
  // No erase is asked for, since DrawItem fills its own background. A push button at 10,5 of 20 by
  // 12 pixels invalidates x 11 to 28 and y 6 to 15.
  InvalidateRect(bar, &r, FALSE);
}

// --- mouse ------------------------------------------------------------------

static void LetGo(void) {
  // The globals are cleared before ReleaseCapture, which sends a message at once, so any handler
  // it reaches finds no button held. Capture that has already passed to another window is left
  // alone.
  HWND bar = HeldBar;
  HeldBar = nullptr;
  HeldIndex = -1;
  if (bar && GetCapture() == bar) ReleaseCapture();
}

// A click on the bar while a combo's list is dropped only closes the list.
static int CloseDroppedCombo(void) {
  // Finds the combo through the keyboard focus: an edit field whose parent is a combo box. Returns
  // 1 when a list was closed, and the click then goes no further.
  HWND focus = GetFocus();
  char name[16];
  if (!focus || !GetClassNameA(focus, name, sizeof name) || lstrcmpiA(name, "Edit") != 0) return 0;
  HWND combo = GetParent(focus);
  if (!combo || !GetClassNameA(combo, name, sizeof name) || lstrcmpiA(name, "ComboBox") != 0) return 0;
  if (!SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) return 0;
  SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
  return 1;
}

static void OnButtonDown(HWND bar, ToolBarState *st, int x, int y) {
  if (CloseDroppedCombo()) return;
  // A second press without a release in between must not replace the item already held.
  if (HeldIndex >= 0) return;
  int i = ToolBarHitTest(st->items, x, y);
  if (i < 0) {
    PostToParent(bar, TBC_PRESS, 0);
    return;
  }
  ToolBarItem *it = &st->items[i];
  PostToParent(bar, TBC_PRESS, it->id);
  // The enabled flag is not looked at here. DrawItem ignores the pressed look of a disabled
  // button, and OnButtonUp withholds its command.
  if (it->type == TBI_PUSH) {
    it->pressed = 1;
    ToolBarInvalidateItem(bar, i);
  }
  // Labels take the capture too, so their release is also reported. With the capture the bar still
  // gets the button up when the mouse has left it.
  SetCapture(bar);
  HeldBar = bar;
  HeldIndex = i;  // (1)
}

static void OnMouseMove(HWND bar, ToolBarState *st, int x, int y) {
  int i = ToolBarHitTest(st->items, x, y);
  if (HeldIndex >= 0) {
    if (HeldBar != bar) return;
    ToolBarItem *it = &st->items[HeldIndex];
    // While held, the button follows the pointer: it rises when the pointer leaves it and sinks
    // again on return. Comparing with the stored flag repaints only on a change.
    int over = i == HeldIndex;
    if (it->type == TBI_PUSH && it->pressed != over) {
      it->pressed = (uint8_t)over;
      ToolBarInvalidateItem(bar, HeldIndex);
    }
    return;
  }
  if (!st->edge) return;
  // Over no item the parent still gets a report, with a null hint, position -1,-1 and id 0, so it
  // can clear an earlier hint.
  ToolBarHover hover = {nullptr, -1, -1, 0};
  if (i >= 0) {
    const ToolBarItem *it = &st->items[i];
    hover = {it->hint, it->x, it->y, it->id};
  }
  // This must be a send, not a post, because hover lives on this stack frame. The parent may use
  // the pointer only during the call.
  SendMessageA(GetParent(bar), ToolBarMessage(), TBC_HOVER, (LPARAM)&hover);
}

static void OnButtonUp(HWND bar, ToolBarState *st, int x, int y) {
  if (HeldIndex < 0 || HeldBar != bar) return;
  int held = HeldIndex;
  // The release is posted before the command, so the parent receives them in that order. The index
  // was copied first because LetGo resets it.
  PostToParent(bar, TBC_PRESS, (LPARAM)-1);
  LetGo();
  int i = ToolBarHitTest(st->items, x, y);
  if (i < 0 || st->items[i].type != TBI_PUSH) return;
  ToolBarItem *it = &st->items[i];
  it->pressed = 0;
  ToolBarInvalidateItem(bar, i);
  // The command needs press and release on the same enabled button. Dragging from item 2 to item 3
  // and letting go there posts only the release.
  if (i == held && it->enabled) PostToParent(bar, (WPARAM)it->id, (LPARAM)st->callback);
}

// --- the bar window -----------------------------------------------------------

static LRESULT CALLBACK BarProc(HWND bar, UINT msg, WPARAM wp, LPARAM lp) {
  // Null for messages that arrive before WM_NCCREATE has stored the state, hence the tests in the
  // cases below.
  ToolBarState *st = (ToolBarState *)GetWindowLongPtrA(bar, 0);
  // Coordinates are signed: during capture the pointer may be left of or above the bar. A low word
  // of 0xFFFB means x = -5, not 65531.
  int x = (short)LOWORD(lp), y = (short)HIWORD(lp);
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtrA(bar, 0, (LONG_PTR)((CREATESTRUCTA *)lp)->lpCreateParams);  // (2)
      break;
    case WM_NCDESTROY:
      // A bar destroyed during a press must not stay in HeldBar, or presses on the other bars
      // would be ignored.
      if (HeldBar == bar) LetGo();
      SetWindowLongPtrA(bar, 0, 0);
      free(st);
      break;
    case WM_PAINT:
      if (!st) break;
      PaintBar(bar, st);
      return 0;
    case WM_LBUTTONDOWN:
      if (st) OnButtonDown(bar, st, x, y);
      return 0;
    case WM_MOUSEMOVE:
      if (st) OnMouseMove(bar, st, x, y);
      return 0;
    case WM_LBUTTONUP:
      if (st) OnButtonUp(bar, st, x, y);
      return 0;
  }
  return DefWindowProcA(bar, msg, wp, lp);
}

HWND CreateToolBar(HINSTANCE instance, HWND parent, int height, HFONT font, int edge) {
  if (!ClassRegistered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = BarProc;
    // Room for the one state pointer, at the width of the platform's pointers.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = BarClass;
    if (!RegisterClassA(&wc)) return nullptr;
    ClassRegistered = 1;
  }
  ToolBarMessage();
  ToolBarState *st = (ToolBarState *)calloc(1, sizeof *st);
  if (!st) return nullptr;
  // The font is borrowed. WM_NCDESTROY frees the state but not the font, so the caller must keep
  // it alive as long as the bar.
  st->font = font ? font : (HFONT)GetStockObject(SYSTEM_FIXED_FONT);
  st->edge = edge;
  // Measured against the parent, as the bar does not exist yet.
  GetFontCharSize(parent, nullptr, st->font, &st->charWidth, &st->charHeight);
  HWND bar = CreateWindowExA(0, BarClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 100,
                             height, parent, nullptr, instance, st);
  if (!bar) free(st);  // WM_NCDESTROY did not run: the state was never taken
  return bar;
}

HWND CreateToolBarTop(HINSTANCE instance, HWND parent, int height, HFONT font) {
  return CreateToolBar(instance, parent, height, font, 1);
}

HWND CreateToolBarBottom(HINSTANCE instance, HWND parent, int height, HFONT font) {
  return CreateToolBar(instance, parent, height, font, 0);
}

void ToolBarLayoutItems(HWND bar, ToolBarItem *items, int x0, int y0) {
  ToolBarState *st = ToolBarGetState(bar);
  if (st) ToolBarLayoutCells(items, st->charWidth, st->charHeight, x0, y0);
}

void ToolBarSetValue(HWND bar, int value) {
  ToolBarState *st = ToolBarGetState(bar);
  if (!st || st->style == value) return;
  st->style = value;
  InvalidateRect(bar, nullptr, TRUE);
}

// Lifts the buttons and ends a press without posting the release code to the parent.
void ToolBarReleaseButtons(HWND bar) {
  ToolBarState *st = ToolBarGetState(bar);
  if (!st) return;
  for (ToolBarItem *it = st->items; it && it->x >= 0; it++)
    if (it->type == TBI_PUSH) it->pressed = 0;
  if (HeldBar == bar) LetGo();
  InvalidateRect(bar, nullptr, TRUE);
}

// Overwrites the enabled flag of the whole array, so items that were disabled singly come back
// enabled after a call with 1.
void ToolBarEnable(HWND bar, int enable) {
  ToolBarState *st = ToolBarGetState(bar);
  if (!st) return;
  EnableWindow(bar, enable ? TRUE : FALSE);
  for (ToolBarItem *it = st->items; it && it->x >= 0; it++) it->enabled = enable ? 1 : 0;
  InvalidateRect(bar, nullptr, TRUE);
}

// --- edit and combo children ----------------------------------------------------

// The bar, item and index that own child window w (an edit, a combo box or
// a combo's edit field); null when w belongs to no bar.
static ToolBarItem *ChildItem(HWND w, HWND *barOut, ToolBarItem **itemsOut) {
  // Climbs until the parent is a tool bar. For a combo's edit field the first step finds the combo
  // as parent and goes on; the second finds the bar and matches the combo against the items.
  for (HWND child = w; child; child = GetParent(child)) {
    HWND bar = GetParent(child);
    ToolBarState *st = ToolBarGetState(bar);
    if (!st) continue;
    for (ToolBarItem *it = st->items; it && it->x >= 0; it++)
      if ((HWND)it->child == child) {
        *barOut = bar;
        *itemsOut = st->items;
        return it;
      }
    // The window sits on a bar but not in its current array, as a child hidden by ToolBarBuild
    // does.
    return nullptr;
  }
  return nullptr;
}

static void SelectAll(const ToolBarItem *it) {
  HWND w = (HWND)it->child;
  if (it->type == TBI_COMBO)
    SendMessageA(w, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  else
    SendMessageA(w, EM_SETSEL, 0, -1);
}

// Tab: the next item with a child after `from`, wrapping to the first.
static void FocusNextField(ToolBarItem *items, ToolBarItem *from) {
  // With 4 items and the focus on item 2 the order is 3, 0, 1, 2. Ending on the start means that a
  // lone field selects its own text again.
  int n = ItemCount(items), at = (int)(from - items);
  for (int k = 1; k <= n; k++) {
    ToolBarItem *it = &items[(at + k) % n];
    if (it->child && (it->type == TBI_EDIT || it->type == TBI_COMBO)) {
      SetFocus((HWND)it->child);
      ToolBarFilterReset();
      SelectAll(it);
      return;
    }
  }
}

// The character path shared by every child: 1 when the character was
// handled here (swallowed), else *c is what the child gets.
static int FilterChar(HWND w, WPARAM *c) {
  // The window is compared as well, so a lead byte typed in one field does not turn the next
  // character of another field into a trail byte.
  if (Typed.lead && Typed.window == w) {  // a trail byte: never filtered
    *c = (WPARAM)ToolBarFilterChar(0, (int)(*c & 0xFF));
    return 0;
  }
  HWND bar;
  ToolBarItem *items;
  ToolBarItem *it = ChildItem(w, &bar, &items);
  // Without an item there is no filter to apply, and the character goes on unchanged.
  if (!it) return 0;
  ToolBarState *st = ToolBarGetState(bar);
  switch (*c) {
    case '\t':
      FocusNextField(items, it);
      return 1;
    case '\r':
      PostToParent(bar, TBC_ENTER, (LPARAM)st->callback);
      return 1;
    case 27:
      PostToParent(bar, TBC_ESCAPE, (LPARAM)st->callback);
      return 1;
  }
  // A negative result rejects the character; otherwise the filter may have replaced it by another.
  int out = ToolBarFilterChar(it->filter, (int)(*c & 0xFF));
  if (out < 0) return 1;
  *c = (WPARAM)out;
  return 0;
}

static LRESULT CALLBACK EditSubclass(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_KEYDOWN: {
      HWND bar;
      ToolBarItem *items;
      // The parent is asked synchronously because its answer decides whether the edit field sees
      // the key at all. A nonzero answer swallows it and posts the bar's key value.
      if (ChildItem(w, &bar, &items) &&
          SendMessageA(GetParent(bar), ToolBarMessage(), TBC_KEY, (LPARAM)wp)) {
        PostToParent(bar, TBC_KEY_TAKEN, (LPARAM)ToolBarGetState(bar)->keyValue);
        return 0;
      }
      break;
    }
    case WM_CHAR:
      if (FilterChar(w, &wp)) return 0;
      return PassAnsiChar(&Typed, &EditProc, w, wp, lp);
    case WM_SETFOCUS:
      ToolBarFilterReset();
      break;
  }
  return CallWindowProcA(EditProc.a, w, msg, wp, lp);
}

static LRESULT CALLBACK ComboEditSubclass(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Answered here so that the question is not passed on to the parent windows.
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;
    case WM_KEYDOWN: {
      HWND combo = GetParent(w);
      if (wp == VK_RETURN) {
        // The combo's parent is the bar and the bar's parent receives the code. A message loop
        // that translates keys also queues a WM_CHAR for Return, which FilterChar turns into
        // TBC_ENTER.
        PostMessageA(GetParent(GetParent(combo)), ToolBarMessage(), TBC_COMBO_ENTER, (LPARAM)combo);
        return 0;
      }
      if (wp == VK_ESCAPE) {
        // Escape first closes an open list. With the list closed it gives the focus to the bar's
        // parent.
        if (SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0))
          SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
        else
          SetFocus(GetParent(GetParent(combo)));
        return 0;
      }
      break;
    }
    case WM_CHAR:
      if (FilterChar(w, &wp)) return 0;
      return PassAnsiChar(&Typed, &ComboEditProc, w, wp, lp);
    case WM_SETFOCUS:
      ToolBarFilterReset();
      break;
  }
  return CallWindowProcA(ComboEditProc.a, w, msg, wp, lp);
}

static LRESULT CALLBACK ComboSubclass(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;
    case WM_CHAR:
      if (FilterChar(w, &wp)) return 0;
      return PassAnsiChar(&Typed, &ComboProc, w, wp, lp);
  }
  return CallWindowProcA(ComboProc.a, w, msg, wp, lp);
}

static void Subclass(HWND w, WNDPROC proc, AnsiCharProcs *saved) {
  // Both forms of the old procedure are read for PassAnsiChar, and this one has to be read before
  // the next line replaces it.
  WNDPROC unicode = (WNDPROC)GetWindowLongPtrW(w, GWLP_WNDPROC);
  WNDPROC old = (WNDPROC)SetWindowLongPtrA(w, GWLP_WNDPROC, (LONG_PTR)proc);
  // Only the first window of a kind fills the record; later ones share it, since they start with
  // the same system procedure.
  if (!saved->a) *saved = {old, unicode};
}

static void MakeEdit(HINSTANCE instance, HWND bar, ToolBarState *st, ToolBarItem *it) {
  const char *text = it->text ? it->text : "";
  HWND w = CreateWindowExA(0, "edit", text, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                           it->x, it->y, it->width, it->height, bar,
                           (HMENU)(INT_PTR)it->id, instance, nullptr);
  it->child = (WindowRef)w;
  if (!w) return;
  int n = (int)strlen(text);
  // Puts the caret behind the initial text, with nothing selected.
  SendMessageA(w, EM_SETSEL, n, n);
  SendMessageA(w, WM_SETFONT, (WPARAM)st->font, FALSE);
  SendMessageA(w, EM_LIMITTEXT, it->textLimit, 0);
  Subclass(w, EditSubclass, &EditProc);
}

static void MakeCombo(HINSTANCE instance, HWND bar, ToolBarState *st, ToolBarItem *it) {
  // For a drop-down combo the height includes the open list. A character height of 16 gives 192
  // pixels.
  HWND w = CreateWindowExA(0, "combobox", "",
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                           it->x, it->y, it->width, 12 * st->charHeight, bar,
                           (HMENU)(INT_PTR)it->id, instance, nullptr);
  it->child = (WindowRef)w;
  if (!w) return;
  SendMessageA(w, WM_SETFONT, (WPARAM)st->font, FALSE);
  // Item -1 stands for the selection field, so this sets the height of the closed combo and not of
  // the list rows.
  if (IsWindows4()) SendMessageA(w, CB_SETITEMHEIGHT, (WPARAM)-1, st->charHeight + 1);
  SendMessageA(w, CB_SETEXTENDEDUI, TRUE, 0);
  SetWindowTextA(w, it->text ? it->text : "");
  SendMessageA(w, CB_LIMITTEXT, it->textLimit, 0);
  // Typing in a drop-down combo goes to its inner edit field, so that is the window to subclass.
  // The combo itself is taken only when no such child is found.
  HWND edit = GetWindow(w, GW_CHILD);
  char name[16];
  if (edit && GetClassNameA(edit, name, sizeof name) && lstrcmpiA(name, "edit") == 0)
    Subclass(edit, ComboEditSubclass, &ComboEditProc);
  else
    Subclass(w, ComboSubclass, &ComboProc);
}

void ToolBarBuild(HINSTANCE instance, HWND bar, uint32_t keyValue, ToolBarCallback callback,
                  ToolBarItem *items) {
  ToolBarState *st = ToolBarGetState(bar);
  if (!st) return;
  st->keyValue = keyValue;
  // Old children are hidden, not destroyed; ToolBarDestroyChildren is what destroys them. An open
  // list is closed before its combo is hidden.
  for (ToolBarItem *it = st->items; it && it->x >= 0; it++) {
    if (!it->child) continue;
    if (it->type == TBI_COMBO) SendMessageA((HWND)it->child, CB_SHOWDROPDOWN, FALSE, 0);
    ShowWindow((HWND)it->child, SW_HIDE);
  }
  // With no array attached, UpdateWindow paints an empty bar at once, before the new children are
  // made.
  st->items = nullptr;
  InvalidateRect(bar, nullptr, TRUE);
  UpdateWindow(bar);

  // Keeps mouse input away from the bar until its items and children are complete.
  EnableWindow(bar, FALSE);
  st->callback = callback;
  st->items = items;
  for (ToolBarItem *it = items; it && it->x >= 0; it++) {
    if (it->type == TBI_PUSH) it->pressed = 0;
    if (it->type == TBI_EDIT) MakeEdit(instance, bar, st, it);
    if (it->type == TBI_COMBO) MakeCombo(instance, bar, st, it);
  }
  // The held index referred to the old array and could lie past the end of the new one.
  if (HeldBar == bar) LetGo();
  InvalidateRect(bar, nullptr, TRUE);
  EnableWindow(bar, TRUE);
}

void ToolBarDestroyChildren(ToolBarItem *items) {
  for (ToolBarItem *it = items; it && it->x >= 0; it++) {
    if (!it->child) continue;
    HWND w = (HWND)it->child;
    HWND focus = GetFocus();
    // For a combo the focus is usually in its inner edit field, hence IsChild. Moving it to the
    // bar first keeps it from being lost with the window.
    if (focus && (focus == w || IsChild(w, focus))) SetFocus(GetParent(w));
    DestroyWindow(w);
    it->child = nullptr;
  }
}

char *ToolBarGetText(ToolBarItem *items, int index, int push, char *out) {
  // Set first, so that the early returns below give an empty string.
  out[0] = 0;
  if (index < 0) index = ToolBarFirstEdit(items);
  if (index < 0 || index >= ItemCount(items)) return out;
  ToolBarItem *it = &items[index];
  if ((it->type != TBI_EDIT && it->type != TBI_COMBO) || !it->child) return out;
  // A limit of 0 reads as 255. GetWindowTextA counts the terminator, so 256 bytes are then asked
  // for, which is the least that out must hold.
  int limit = it->textLimit ? it->textLimit : CHILD_TEXT_MAX;
  GetWindowTextA((HWND)it->child, out, limit + 1);
  // The byte limit may have split a double-byte character at the end.
  SjisTruncate(out, limit);
  if (push) ToolBarPushHistory(it, out);
  return out;
}

// A null or failing window counts as height 0.
static int WindowHeight(HWND w) {
  RECT r;
  return w && GetWindowRect(w, &r) ? r.bottom - r.top : 0;
}

// ToolBarPlanFrame works out the geometry and this only applies it. Bar heights are read from the
// windows themselves, so a bar keeps the height it was created with as input to the plan.
void ToolBarLayoutFrame(int width, int height, HWND client, HWND top, int topShown, HWND bottom,
                        int bottomShown, const ToolBarMargins *margins) {
  ToolBarFramePlan p;
  ToolBarPlanFrame(width, height, top ? WindowHeight(top) : 0, top && topShown,
                   bottom ? WindowHeight(bottom) : 0, bottom && bottomShown, margins, &p);
  if (client) {
    if (p.clientShown) {
      // Moved before it is shown, so a hidden client appears in its new place.
      MoveWindow(client, p.clientX, p.clientY, p.clientW, p.clientH, TRUE);
      ShowWindow(client, SW_SHOW);
    } else {
      ShowWindow(client, SW_HIDE);
    }
  }
  if (top) MoveWindow(top, 0, p.topY, p.topW, p.topH, TRUE);
  if (bottom && p.bottomMoved) MoveWindow(bottom, 0, p.bottomY, p.bottomW, p.bottomH, TRUE);
}
