// toolbar (window side) -- the frame's tool bar and status bar.
// Owns: the two bar windows and their item arrays, the pane texts of CAPS and
// the document count with their caches, the pane order, the current row of
// the one-row tool bar, the tooltip window and the help line's last id.
// Invariants:
//   (1) ToolItems and StatusItems are the arrays the bar windows draw, and
//       each ends with an item whose x is -1; they are refilled only while
//       the bars are rebuilt (FillBars);
//   (2) StatusItems[0..3] are the panes: CAPS, count, and MsgPane / TimePane
//       (2 and 3 in either order); the line/time pane always carries id 7602;
//   (3) a "toolbar_command" message runs a routine only when its lParam is
//       one of this module's callbacks, and reads a hover record only when
//       the bar sent it from this thread: the message number is registered,
//       so any program can send it.
#include "editor/view/win32/toolbar.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/bmac.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/fkeys.h"
#include "editor/commands/keyset.h"
#include "editor/commands/mode.h"
#include "editor/search/find/find.h"
#include "editor/search/search.h"
#include "editor/store/document.h"
#include "editor/store/file.h"
#include "editor/store/undo.h"
#include "editor/store/error.h"
#include "editor/store/recent.h"
#include "editor/store/strutil.h"
#include "editor/view/color.h"
#include "editor/view/extcmd.h"
#include "editor/view/frame.h"
#include "editor/view/help.h"
#include "editor/view/toolbar.h"
#include "editor/view/win32/font.h"
#include "editor/view/win32/reslist.h"
#include "editor/view/win32/view.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wfnsplit.h"
#include "lib/win32/ztoolbar.h"
#include "lib/wstr.h"
#include "lib/wwindow.h"

MODULE_ID("toolbar.win32", 2);

HWND ToolBarWindow, StatusBarWindow;

// Borrowed module that supplies icons named after commands and tooltip strings by id. Null
// switches both sources off, and nothing here frees it.
static HMODULE IconLibrary;
// The program's instance (the bars are children of the frame of this module).
static HINSTANCE Instance() { return GetModuleHandleA(nullptr); }
static ToolBarItem ToolItems[TB_TABLE + 1];     // (1)
// Room for the four panes, up to SB_TABLE buttons and the closing item with x -1.
static ToolBarItem StatusItems[SB_TABLE + 5];
// Blank labels for gap buttons. The items keep pointers to these strings, so each slot has its own
// static buffer that outlives FillToolItems.
static char GapText[TB_TABLE][TB_GAP_MAX + 1];
static char StatusGapText[SB_TABLE][TB_GAP_MAX + 1];
static int MsgPane = 2, TimePane = 3;           // (2)
static int CurrentRow;
// A copy of the setting, because the item positions were worked out for this value; a later change
// of ToolBar1Line takes effect only when the bars are made again.
static int OneLine;                             // ToolBar1Line when the bars were made
// Index of the search combo in ToolItems, or -1 when the bar has none. The combo's window is read
// from that item's child.
static int ComboItem = -1;

static struct {
  char caps[16];
  char count[16];
  int caps_, kana;         // cached; -1 forces a redraw
  int open, modified;
} Panes = {"", "", -1, -1, -1, -1};

void ToolBarSetIconLibrary(HMODULE library) { IconLibrary = library; }

// ---- icons ------------------------------------------------------------------------

HICON LoadButtonIcon(const char *name, int *width, int *height, uint32_t id) {
  *width = *height = 0;
  int side = ToolBarIconName ? 32 : 22;
  HICON icon = nullptr;
  // A real name is a file with an optional icon index after its last comma: "tools.dll,3" gives
  // the file "tools.dll" and index 3, and a name without a comma gives index 0. An empty name or
  // "*" asks the icon library for the icon named after the command with this id.
  if (name && name[0] && std::strcmp(name, "*") != 0) {
    char file[WPATH_BUF];
    CopyBounded(file, name, sizeof file);
    char *comma = std::strrchr(file, ',');
    int index = 0;
    if (comma) {
      *comma = 0;
      index = std::atoi(comma + 1);
    }
    HICON big = ExtractIconA(Instance(), file, (UINT)index);
    // ExtractIconA returns null when there is no such icon and 1 when the file is of no kind that
    // holds icons, so only larger values are handles. The icon is copied at the wanted size and
    // the extracted one destroyed at once; the caller owns the copy.
    if ((uintptr_t)big > 1) {
      icon = (HICON)CopyImage(big, IMAGE_ICON, side, side, 0);
      DestroyIcon(big);
    }
  } else if (IconLibrary) {
    int row = CommandIndexById(id);
    if (row < 0) return nullptr;
    char upper[64];
    CopyBounded(upper, CommandName(row), sizeof upper);
    for (char *p = upper; *p; p++)
      if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 32);
    icon = (HICON)LoadImageA(IconLibrary, upper, IMAGE_ICON, side, side, 0);
  }
  // Each failing path returns null with both sizes still at the 0 set on entry.
  if (!icon) return nullptr;
  ICONINFO info;
  if (!GetIconInfo(icon, &info)) {  // not an icon after all
    DestroyIcon(icon);
    return nullptr;
  }
  BITMAP bm = {};
  GetObjectA(info.hbmMask, sizeof bm, &bm);
  // An icon without a colour bitmap stores its two masks one above the other, so a 32 by 64 mask
  // bitmap means an icon 32 high.
  int h = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
  // GetIconInfo creates both bitmaps for the caller; without these deletes each loaded icon would
  // leak GDI objects.
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  *width = bm.bmWidth > 32 ? 32 : bm.bmWidth;
  *height = h > side ? side : h;
  return icon;
}

static void *HookLoadIcon(const char *name, uint32_t id, int *w, int *h) {
  return LoadButtonIcon(name, w, h, id);
}
static void HookDestroyIcon(void *icon) { DestroyIcon((HICON)icon); }
static void *HookCopyIcon(void *icon) { return CopyIcon((HICON)icon); }
static int HookLibraryTooltip(uint32_t id, char *out, int size) {
  if (!IconLibrary) return 0;
  int n = LoadStringA(IconLibrary, id, out, size);
  // Cuts the string at a whole Shift-JIS character, since a full buffer may end in the first half
  // of a double-byte one. The length is measured again afterwards because the cut can shorten it.
  if (n > 0) SjisTruncate(out, n < size ? n : size - 1);
  return n > 0 ? (int)std::strlen(out) : 0;
}

// ---- geometry ------------------------------------------------------------------------

static int Cw() { return ToolBarCellWidth > 0 ? ToolBarCellWidth : 8; }
static int Ch() { return ToolBarCharHeight > 0 ? ToolBarCharHeight : 16; }

static bool HasCombo() {
  for (int i = 0; i < TB_TABLE && ToolButtons[i].id; i++)
    if (ToolButtons[i].kind == TB_KIND_COMBO) return true;
  return false;
}

// Takes the largest of the icon side, the text height plus 4 and, with a combo on the bar, the
// text height plus 5. With ch 16 and no icon name the result is 22; with ch 20 it is 24, or 25
// with a combo.
int ToolBarRowHeight() {
  int ch = Ch();
  int h = ToolBarIconName ? 32 : 22;
  if (h < ch + 4) h = ch + 4;
  if (HasCombo() && h < ch + 5) h = ch + 5;
  return h;
}

// Adds margins above and below, a gap between rows, the rows themselves and 2 more. For ch 16 and
// two rows of 22 that is 6 + 4 + 44 + 2 = 56. FillToolItems later replaces this estimate with the
// height the items really need, unless the bar shows one row.
static int TopHeight(int rows) {
  int ch = Ch();
  return (ch / 5) * 2 + (ch / 4) * (rows - 1) + ToolBarRowHeight() * rows + 2;
}

// Same sum as TopHeight, but a status row is just the text height plus 4, so ch 16 gives 28 for
// one row and 52 for two.
static int StatusHeight() {
  int ch = Ch();
  return (ch / 5) * 2 + (ch / 4) * (StatusRows - 1) + (ch + 4) * StatusRows + 2;
}

// A button's text: its label, the blanks of a gap, or, for an icon button
// whose icon is missing, the command's own label.
static const char *ButtonText(const ToolbarButton *b, char *gap) {
  if (!b->label && !b->icon) {
    int row = CommandIndexById(b->id);
    return row >= 0 && CommandTable[row].label[0] ? CommandTable[row].label : "?";
  }
  // The result may point into gap, so the caller must pass a buffer that lives as long as the item
  // using the text.
  int n = GapBlanks(b->label);
  if (!n) return b->label;
  std::memset(gap, ' ', (size_t)n);
  gap[n] = 0;
  return gap;
}

// Works in two passes: all items are described and laid out as one line, then each row's items are
// moved back to the left edge and down to their row. Heights are read only after
// ToolBarLayoutItems.
static void FillToolItems(HWND bar) {
  int cw = Cw(), ch = Ch();
  ToolBarInitItems(ToolItems, TB_TABLE + 1);
  ComboItem = -1;
  int n = 0;
  for (; n < TB_TABLE && ToolButtons[n].id; n++) {
    const ToolbarButton *b = &ToolButtons[n];
    ToolBarItem *it = &ToolItems[n];
    if (b->kind == TB_KIND_COMBO) {
      it->type = TBI_COMBO;
      it->id = SEARCH_COMBO_ID;
      it->hint = b->tooltip;
      it->filter = TBF_ANY;
      it->textLimit = 63;
      it->width = cw * (b->label && b->label[0] ? (int)std::strlen(b->label) : 15);
      ComboItem = n;
    } else {
      it->type = b->kind == TB_KIND_INERT ? TBI_LABEL : TBI_PUSH;
      it->id = (int32_t)b->id;
      it->text = ButtonText(b, GapText[n]);
      it->icon = b->icon;
      it->hint = b->tooltip;
      if (b->icon) {
        it->width = b->iconWidth + 2;
        it->height = b->iconHeight + 2;
      }
    }
  }
  // The array is one longer than the button table, so a full table still has a slot for this end
  // mark. Row changes must leave x at 0 or more, because loops over the items stop at the first
  // negative x.
  ToolItems[n].x = -1;
  ToolBarLayoutItems(bar, ToolItems, 5, ch / 5);

  int rows = ToolBarCount, y = ch / 5;
  for (int r = 0; r < rows; r++) {
    int from = ToolBarStart[r], to = r + 1 < rows ? ToolBarStart[r + 1] : n;
    if (from >= n) break;
    // Distance that brings the row's first item to x 5. If it was laid out at x 205, every item of
    // the row moves left by 200 and the spacing stays as it was.
    int shift = r ? ToolItems[from].x - 5 : 0, tallest = 0;
    for (int i = from; i < to; i++) {
      ToolBarItem *it = &ToolItems[i];
      it->x -= shift;
      // rows after the first of a one-row bar wait out of view
      it->y = OneLine && r ? -4 * r * (ToolBarRowHeight() + ch / 4) : y;
      it->row = (uint8_t)r;
      if (it->height > tallest) tallest = it->height;
    }
    // items of a row stand on its middle line
    for (int i = from; i < to; i++)
      if (ToolItems[i].type != TBI_COMBO) ToolItems[i].y += (tallest - ToolItems[i].height) / 2;
    // Advances by the tallest item of the row just placed. With ch 16 and two rows of 22, y goes
    // 3, 29, 55, and the height set below is 3 + (55 - 4) + 2 = 56.
    y += ch / 4 + tallest;
  }
  CurrentRow = 0;
  if (!OneLine) {
    RECT rc;
    GetWindowRect(bar, &rc);
    SetWindowPos(bar, nullptr, 0, 0, rc.right - rc.left, ch / 5 + (y - ch / 4) + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Puts the panes in slots 0 to 3 and the buttons from slot 4 on. MsgPane and TimePane decide which
// of slots 2 and 3 gets which text, so the order chosen by SwapStatusPanes survives a rebuild. The
// widths of those two are provisional, as LayoutStatusPanes sets them from the frame's width.
static void FillStatusItems(HWND bar) {
  int cw = Cw(), ch = Ch();
  ToolBarInitItems(StatusItems, SB_TABLE + 5);
  static const int widths[4] = {8, 6, 60, 10};
  for (int i = 0; i < 4; i++) {
    ToolBarItem *it = &StatusItems[i];
    it->type = TBI_LABEL;
    it->pressed = 1;  // sunken
    it->height = ch + 4;
    it->width = widths[i] * cw;
  }
  StatusItems[0].x = 3;
  StatusItems[0].id = PANE_CAPS_ID;
  StatusItems[0].text = Panes.caps;
  StatusItems[1].id = PANE_COUNT_ID;
  StatusItems[1].text = Panes.count;
  StatusItems[MsgPane].id = 0;
  StatusItems[MsgPane].text = StatusPaneText();
  StatusItems[TimePane].id = PANE_LINE_ID;
  StatusItems[TimePane].text = SecondPaneText();
  int n = 4;
  for (int i = 0; i < SB_TABLE && StatusButtons[i].id && n < SB_TABLE + 4; i++, n++) {
    const ToolbarButton *b = &StatusButtons[i];
    ToolBarItem *it = &StatusItems[n];
    it->type = b->kind == TB_KIND_INERT ? TBI_LABEL : TBI_PUSH;
    it->id = (int32_t)b->id;
    it->text = ButtonText(b, StatusGapText[i]);
  }
  StatusItems[n].x = -1;
  ToolBarLayoutItems(bar, StatusItems, 5, ch / 5 + 1);
  // With two rows the buttons take the upper row and the panes the lower. All were laid out as one
  // line, so the buttons shift left until the first stands at 3, and the panes are spaced afresh:
  // with cw 8 the first three start at 3, 75 and 131.
  if (StatusRows == 2 && n > 4) {
    int y = ch / 5 + ch / 4 + ch + 5;
    for (int i = 0; i < 4; i++) StatusItems[i].y = y;
    int shift = StatusItems[4].x - 3;
    for (int i = 4; i < n; i++) StatusItems[i].x -= shift;
    int x = 3;  // the panes start again at the left of their row
    for (int i = 0; i < 4; i++) {
      StatusItems[i].x = x;
      x += StatusItems[i].width + cw;
    }
  }
}

static void ToolbarCommand(int id);
static void StatusBarCommand(int id);

// Both arrays must be filled before ToolBarBuild gets them, and the combo can be filled with the
// search history only afterwards, when its item has a child window.
static void FillBars() {
  FillToolItems(ToolBarWindow);
  FillStatusItems(StatusBarWindow);
  ToolBarBuild(Instance(), ToolBarWindow, 0, ToolbarCommand, ToolItems);
  ToolBarBuild(Instance(), StatusBarWindow, 0, StatusBarCommand, StatusItems);
  if (ComboItem >= 0) FillFindCombo(AsWindowRef((HWND)ToolItems[ComboItem].child));
}

// Both windows are created before either global is set, so on failure ToolBarWindow and
// StatusBarWindow still name the former bars, which RecreateBars relies on. Returns 1 on success
// and 0 on failure.
int CreateBars(HWND frame) {
  CurrentRow = 0;
  OneLine = ToolBar1Line ? 1 : 0;
  HWND top = CreateToolBarTop(Instance(), frame, TopHeight(OneLine ? 1 : ToolBarCount), ToolBarFont);
  if (!top) {
    TRACE0();
    return 0;
  }
  ToolBarSetValue(top, ToolBarCheck ? 0 : 1);
  HWND bottom = CreateToolBarBottom(Instance(), frame, StatusHeight(), ToolBarFont);
  if (!bottom) {
    DestroyWindow(top);
    TRACE0();
    return 0;
  }
  ToolBarSetValue(bottom, ToolBarCheck ? 0 : 1);
  ToolBarWindow = top;
  StatusBarWindow = bottom;
  FillBars();
  // Fresh bars have shown nothing yet. Resetting the caches makes the next UpdateStatusPanes
  // format and draw both panes even if keys and counts are unchanged, and the function-key labels
  // are likewise marked stale.
  Panes.caps_ = Panes.kana = Panes.open = Panes.modified = -1;
  FKeyButtonsInvalidate();
  return 1;
}

void DestroyBars() {
  HideTooltip((uint32_t)-1);
  ToolBarDestroyChildren(ToolItems);
  if (ToolBarWindow) DestroyWindow(ToolBarWindow);
  if (StatusBarWindow) DestroyWindow(StatusBarWindow);
  ToolBarWindow = StatusBarWindow = nullptr;
  ComboItem = -1;
}

void RecreateBars(const char *face, int size) {
  if (!FrameWindow) return;
  if (face) ToolBarFontSet(face, size);
  HWND oldTop = ToolBarWindow, oldBottom = StatusBarWindow;
  HideTooltip((uint32_t)-1);
  // Must come before CreateBars, because refilling ToolItems wipes the child handles and the old
  // child windows could no longer be reached through the array.
  ToolBarDestroyChildren(ToolItems);
  if (!CreateBars(FrameWindow)) {  // the old bars stay
    ToolBarWindow = oldTop;
    StatusBarWindow = oldBottom;
    // The children are gone by now, so the old windows need their items and combo built again.
    FillBars();
    return;
  }
  if (oldTop) DestroyWindow(oldTop);
  if (oldBottom) DestroyWindow(oldBottom);
  // New panes have only provisional widths, and the new bars may differ in height, so the panes
  // are fitted to the frame first and then the client area is divided again.
  RECT rc;
  GetClientRect(FrameWindow, &rc);
  LayoutStatusPanes(rc.right);
  LayoutFrameClient(0);
  InvalidateRect(ToolBarWindow, nullptr, TRUE);
  InvalidateRect(StatusBarWindow, nullptr, TRUE);
}

static int WindowHeightOf(HWND w) {
  RECT r;
  return GetWindowRect(w, &r) ? r.bottom - r.top : 0;
}

// Finds the area between the visible bars, lets the resident list take its part, and passes what
// was taken as margins: if the dock moves rest.left from 0 to 150, the left margin is 150. A
// hidden bar keeps its window but takes no height here. The int argument is unused.
void LayoutFrameClient(int) {
  if (!FrameWindow) return;
  RECT rc;
  GetClientRect(FrameWindow, &rc);
  // The resident list docks between the bars; its margin keeps the MDI client beside it.
  RECT between = rc;
  if (ToolBarWindow && ToolBar) between.top += WindowHeightOf(ToolBarWindow);
  if (StatusBarWindow && StatusBar) between.bottom -= WindowHeightOf(StatusBarWindow);
  RECT rest = between;
  ResidentListDock(&rest);
  ToolBarMargins m = {rest.left - between.left, rest.top - between.top, between.right - rest.right,
                      between.bottom - rest.bottom};
  ToolBarLayoutFrame(rc.right, rc.bottom, MdiClientWindow, ToolBarWindow, ToolBar != 0,
                     StatusBarWindow, StatusBar != 0, &m);
  if (ToolBarWindow) ShowWindow(ToolBarWindow, ToolBar ? SW_SHOWNA : SW_HIDE);
  if (StatusBarWindow) ShowWindow(StatusBarWindow, StatusBar ? SW_SHOWNA : SW_HIDE);
  FrameRegionUpdate();
}

// Fits the message pane and the line/time pane to a bar of the given width, starting right of the
// count pane. In normal order the line/time pane comes first and the message gets the rest;
// otherwise the message comes first and the line/time pane sits at the right edge. L is that
// pane's width in characters, larger when it shows line numbers.
void LayoutStatusPanes(int width) {
  if (!StatusBarWindow) return;
  int cw = Cw(), L = PrLineStatus ? 19 : 7;
  ToolBarItem &M = StatusItems[MsgPane], &T = StatusItems[TimePane];
  const ToolBarItem &count = StatusItems[1];
  if (StatusPosNormal) {
    T.x = count.x + count.width + cw / 2;
    T.width = L * cw;
    M.x = T.x + T.width + cw / 2;
    M.width = width - M.x - cw / 2;
  } else {
    M.x = count.x + count.width + cw / 2;
    // The line/time pane is dropped when the bar is too narrow. With cw 8 and L 7 the limit is 31
    // * 8 = 248. At width 640 the pane starts at 580 and is 56 wide, so it ends 4 short of the
    // edge.
    if (width >= (L + 24) * cw) {
      int k = width - M.x - (cw / 2 + L * cw);
      M.width = k - cw / 2;
      T.x = M.x + k;
    } else {
      M.width = width - M.x - cw / 2;
      // The pane is moved past the right edge instead of given a negative x, which would read as
      // the end mark and cut off the buttons after it.
      T.x = width;  // out of view
    }
    T.width = L * cw;
  }
  // On a very narrow frame the subtraction above can go below zero; one character is the least
  // width kept.
  if (M.width < cw) M.width = cw;
  SetSecondPaneText("");
  InvalidateRect(StatusBarWindow, nullptr, TRUE);
}

// With -1 it only reports the order: 0 normal, 1 swapped. Otherwise 0 asks for the normal order
// and any other value for the swapped one, and the result says whether something changed. Ids and
// texts move between slots 2 and 3, then LayoutStatusPanes gives the slots their new places.
int SwapStatusPanes(int v) {
  if (v == -1) return StatusPosNormal ? 0 : 1;
  if ((v == 0) == (StatusPosNormal != 0)) return 0;
  StatusPosNormal = v == 0 ? 1 : 0;
  int t = MsgPane;
  MsgPane = TimePane;
  TimePane = t;
  StatusItems[MsgPane].id = 0;
  StatusItems[MsgPane].text = StatusPaneText();
  StatusItems[TimePane].id = PANE_LINE_ID;
  StatusItems[TimePane].text = SecondPaneText();
  RECT rc = {0, 0, 0, 0};
  if (FrameWindow) GetClientRect(FrameWindow, &rc);
  LayoutStatusPanes(rc.right);
  ShowStatusText("");
  return 1;
}

// ---- the panes ---------------------------------------------------------------------------

static void PaneChanged(int pane) {
  if (!StatusBarWindow) return;
  int index = pane == 0 ? MsgPane : TimePane;
  if (pane == 0) SetWindowTextA(StatusBarWindow, StatusPaneText());  // readable from outside
  // Invalidates just the one item and paints at once, so a message appears even while a long
  // command keeps the message loop from running.
  ToolBarInvalidateItem(StatusBarWindow, index);
  UpdateWindow(StatusBarWindow);
}

static void StatusRepaint() {
  if (StatusBarWindow) UpdateWindow(StatusBarWindow);
}

void UpdateStatusPanes() {
  if (!StatusBar || !StatusBarWindow) return;
  int caps = GetKeyState(VK_CAPITAL) & 1;
  // On some systems the kana key is read as a toggle, from the low bit, and on the others as a key
  // held down, from the high bit.
  int kana = (IsWindows4() || IsWindowsNT351()) ? GetKeyState(VK_KANA) & 1
                                                 : (GetKeyState(VK_KANA) & 0x8000) != 0;
  if (caps != Panes.caps_ || kana != Panes.kana) {
    std::snprintf(Panes.caps, sizeof Panes.caps, "%s%s", caps ? "CAPS " : "     ", kana ? "ｶﾅ" : "");
    Panes.caps_ = caps;
    Panes.kana = kana;
    ToolBarInvalidateItem(StatusBarWindow, 0);
  }
  int open = 0, modified = 0;
  for (int s = 0; s < DOC_SLOTS; s++) {
    const Document &d = DocumentTable[s];
    // Slots without a window, and buffers marked as having none, are not counted as open. Of the
    // open ones, only documents of kind 0 can count as modified, so 1 changed out of 3 open shows
    // as " 1/ 3".
    if (!d.firstWindow || d.firstWindow == DOC_BUFFER_NO_WINDOW) continue;
    open++;
    if (d.modified && d.kind == 0) modified++;
  }
  if (open != Panes.open || modified != Panes.modified) {
    std::snprintf(Panes.count, sizeof Panes.count, "%2u/%2u", (unsigned)modified, (unsigned)open);
    Panes.open = open;
    Panes.modified = modified;
    ToolBarInvalidateItem(StatusBarWindow, 1);
  }
}

void ToolBarClockTick() {
  // The clock shares its pane with the line number and the macro recording notice, and gives way
  // to both.
  if (!StatusBarWindow || PrLineStatus || KeyMacroRecording) return;
  SYSTEMTIME t;
  GetLocalTime(&t);
  char clock[8];
  std::snprintf(clock, sizeof clock, "%02u:%02u", (unsigned)t.wHour % 100, (unsigned)t.wMinute % 100);
  // The text changes once a minute but the tick may come far more often, so an equal text is left
  // alone to avoid needless repaints.
  if (std::strcmp(clock, SecondPaneText())) SetSecondPaneText(clock);
}

// ---- function-key buttons ------------------------------------------------------------------

static int HeldModifiers() {
  int code = 0;
  if (GetAsyncKeyState(VK_SHIFT) & 0x8000) code |= KEY_SHIFT;
  if (GetAsyncKeyState(VK_CONTROL) & 0x8000) code |= KEY_CTRL;
  if (GetAsyncKeyState(VK_MENU) & 0x8000) code |= KEY_ALT;
  return code;
}

static Document *ActiveDocument() {
  return ActiveDocumentWindow ? ViewWindow(ActiveDocumentWindow) : nullptr;
}

// The labels the function-key items show, copied: the key tables that own
// the labels may be rebuilt before the next relabelling.
enum { FKEY_LABEL_ROOM = 16 };
static char ToolKeyText[TB_TABLE][FKEY_LABEL_ROOM];
static char StatusKeyText[SB_TABLE + 5][FKEY_LABEL_ROOM];

// Puts the key's label, command and state on every function-key item of
// items; the indexes of the buttons table run from first.
static void LabelKeys(HWND bar, ToolBarItem *items, int onToolBar, int first, int code, int relabel) {
  char (*texts)[FKEY_LABEL_ROOM] = onToolBar ? ToolKeyText : StatusKeyText;
  Document *doc = ActiveDocument();
  for (int i = first; items[i].x >= 0; i++) {
    int n = ButtonFunctionKey(i, onToolBar);
    if (!n) continue;
    FKeyButtonState st;
    FKeyButtonLookup(n, code, doc, &st);
    ToolBarItem *it = &items[i];
    int32_t id = st.command < 0 ? -st.command : st.command;
    uint8_t enabled = st.enabled ? 1 : 0;
    char *text = texts[i];
    // Compared before the fields are overwritten, so only items whose look really changes are
    // repainted. Without relabel just the enabled state is compared and updated.
    bool changed = it->enabled != enabled ||
                   (relabel && (it->id != id || it->text != text || std::strncmp(text, st.label, FKEY_LABEL_ROOM - 1)));
    it->enabled = enabled;
    if (relabel) {
      it->id = id;
      CopyBoundedDbcs(text, st.label ? st.label : "", FKEY_LABEL_ROOM);
      it->text = text;
    }
    if (changed) ToolBarInvalidateItem(bar, i);
  }
}

void UpdateFunctionKeyButtons(int force) {
  if (!FrameWindow) return;
  int code = HeldModifiers();
  // Labels are looked up again only when the held modifiers differ from those last shown, or when
  // forced. The new code is stored after both bars are done, and only if labels were refreshed;
  // enabled states are brought up to date on every call.
  int relabel = force || code != FKeyButtonsCode();
  if (ToolBarWindow && ToolBar) LabelKeys(ToolBarWindow, ToolItems, 1, 0, code, relabel);
  if (StatusBarWindow && StatusBar && StatusRows == 2) LabelKeys(StatusBarWindow, StatusItems, 0, 4, code, relabel);
  if (relabel) FKeyButtonsSetCode(code);
}

void ToolBarTimerWork(uint32_t now) {
  UpdateFunctionKeyButtons(0);
  UpdateStatusPanes();
  HideTooltip(now);
}

// ---- commands from the bars -------------------------------------------------------------------

static void SendCommand(int id) {
  // Ids of 0 or less carry no command; the message pane, for one, has id 0.
  if (!FrameWindow || id <= 0) return;
  // Focus goes to the document first, so the command starts there and not with the combo or
  // another window holding the focus.
  if (ActiveDocumentWindow && GetFocus() != ActiveDocumentWindow) SetFocus(ActiveDocumentWindow);
  SendMessageA(FrameWindow, WM_COMMAND, (WPARAM)(id & 0xFFFF), 0);
}

static void ToolbarCommand(int id) {
  HideTooltip((uint32_t)-1);
  SendCommand(id);
}

static void StatusBarCommand(int id) { SendCommand(id); }

LRESULT ToolBarFrameMessage(HWND, WPARAM wp, LPARAM lp) {
  switch (wp) {
    case TBC_HOVER: {
      if (InSendMessage() || !lp) return 0;  // (3)
      const ToolBarHover *h = (const ToolBarHover *)lp;
      ShowTooltip(h->x, h->y, h->hint, h->id);
      // An item with neither hint nor id passes -1, which ends the current help. An item with just
      // one of the two passes its id.
      ShowHelpLine(h->hint || h->id ? h->id : -1);
      return 0;
    }
    case TBC_COMBO_ENTER:
      // The handle comes from the message, so it is compared with the module's own combo before
      // use.
      if ((HWND)lp && (HWND)lp == FindSearchCombo()) SearchComboEnter((HWND)lp);
      return 0;
    case TBC_ESCAPE:
      if (ActiveDocumentWindow) SetFocus(ActiveDocumentWindow);
      return 0;
    case TBC_ENTER:
    case TBC_KEY:
    case TBC_PRESS:
    case TBC_KEY_TAKEN:
      return 0;
  }
  ToolBarCallback cb = (ToolBarCallback)lp;
  // The pointer in lParam is compared with the two known routines and called only on a match; any
  // other value is ignored.
  if (cb == ToolbarCommand || cb == StatusBarCommand) cb((int)wp);  // (3)
  return 0;
}

// ---- tooltips -----------------------------------------------------------------------------------

static struct {
  HWND window;
  WNDPROC staticProc;
  int x, y;        // item position last shown, -1 none
  uint32_t shown;  // tick of showing, 0 hidden
} Tip = {nullptr, nullptr, -1, -1, 0};

static LRESULT CALLBACK TipProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      // Claims the background is erased, because WM_PAINT fills the whole client area anyway;
      // erasing first would cause flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      uint32_t color = 0, back = 0xFFFFFF;
      GetTooltipColors(&color, &back);
      RECT r;
      GetClientRect(w, &r);
      HBRUSH brush = CreateSolidBrush((COLORREF)back);
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      HGDIOBJ old = SelectObject(dc, ToolBarFont ? ToolBarFont : GetStockObject(SYSTEM_FIXED_FONT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, (COLORREF)color);
      char text[256];
      int n = GetWindowTextA(w, text, sizeof text);
      TextOutA(dc, 3, 1, text, n);
      SelectObject(dc, old);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_MOVE:
      break;
  }
  return CallWindowProcA(Tip.staticProc, w, msg, wp, lp);
}

static void HideTipWindow() {
  if (Tip.window) ShowWindow(Tip.window, SW_HIDE);
  Tip.shown = 0;
}

// Shows the tip for the item at x, y in tool bar coordinates, or hides it when there is no hint or
// the frame is not in the foreground. Hover messages repeat while the pointer rests on an item, so
// an unchanged position returns early. The window is made on first use and then reused.
void ShowTooltip(int x, int y, const char *hint, int id) {
  if (!FrameWindow || GetForegroundWindow() != FrameWindow) hint = nullptr;
  if (hint && hint[0] == TB_LIBRARY_MARK) hint++;
  if (!hint) x = y = -1;
  if (x == Tip.x && y == Tip.y && (Tip.shown || x < 0)) return;
  Tip.x = x;
  Tip.y = y;
  if (!hint || !hint[0]) {
    Tip.x = Tip.y = -1;
    HideTipWindow();
    return;
  }
  char text[256], key[101] = "";
  // The limit of 150 leaves space in the 256 bytes for up to 100 bytes of key text and its two
  // brackets.
  CopyBounded(text, hint, 150);
  if (id > 0) CommandMenuKeyText((uint32_t)id, key, sizeof key, 0);
  if (key[0]) AppendPrintf(text, sizeof text, "(%s)", key);
  if (!Tip.window) {
    Tip.window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "static", "",
                                 WS_POPUP | WS_BORDER | SS_CENTER, 0, 0, 10, 10, FrameWindow,
                                 nullptr, Instance(), nullptr);
    if (!Tip.window) return;
    Tip.staticProc = (WNDPROC)SetWindowLongPtrA(Tip.window, GWLP_WNDPROC, (LONG_PTR)TipProc);
  }
  SetWindowTextA(Tip.window, text);
  HDC dc = GetDC(Tip.window);
  HGDIOBJ old = SelectObject(dc, ToolBarFont ? ToolBarFont : GetStockObject(SYSTEM_FIXED_FONT));
  SIZE size = {0, 0};
  GetTextExtentPoint32A(dc, text, (int)std::strlen(text), &size);
  SelectObject(dc, old);
  ReleaseDC(Tip.window, dc);
  POINT at = {x, y};
  ClientToScreen(ToolBarWindow, &at);
  // The tip is text height plus 4 high and stands 2 above the item. With an item at screen y 10
  // and text 16 high, sy would be -12, so the tip goes 25 below the pointer instead.
  int sx = at.x, sy = at.y - size.cy - 4 - 2;
  if (sy < 0) {
    POINT p;
    GetCursorPos(&p);
    sy = p.y + 25;
  }
  int w = size.cx + 10, h = size.cy + 4, screen = GetSystemMetrics(SM_CXSCREEN);
  // Pulls the tip back from the right edge first and then to 0, so a tip wider than the screen
  // keeps its beginning visible.
  if (sx + w > screen) sx = screen - w;
  if (sx < 0) sx = 0;
  // Shown without activation: taking the foreground from the frame would make the next ShowTooltip
  // call hide the tip.
  SetWindowPos(Tip.window, HWND_TOPMOST, sx, sy, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(Tip.window, nullptr, FALSE);
  // The low bit is forced on because 0 means hidden, and the tick count can itself be 0.
  Tip.shown = GetTickCount() | 1;
}

void HideTooltip(uint32_t time) {
  if (!Tip.shown) return;
  // The value -1 hides at once. With any other time the tip stays for up to 3000 ms after showing,
  // as long as the pointer is over the tool bar, the tip or no window; leaving them hides it
  // sooner.
  if (time != (uint32_t)-1 && time <= Tip.shown + 3000) {
    POINT p;
    GetCursorPos(&p);
    HWND under = WindowFromPoint(p);
    if (!under || under == ToolBarWindow || under == Tip.window) return;
  }
  HideTipWindow();
  // Forgetting the position lets the same item show its tip again on the next hover.
  Tip.x = Tip.y = -1;
}

// ---- the help line -------------------------------------------------------------------------------

static int HelpShown = -1;

static const struct {
  int id;
  const char *text;
} SystemMenuHelp[] = {
    {0xF000, "ウィンドウの大きさを変更"},  {0xF010, "ウィンドウを移動"},
    {0xF020, "ウィンドウをアイコンにする"}, {0xF030, "ウィンドウを最大の大きさにする"},
    {0xF040, "次のウィンドウへ移動"},      {0xF050, "前のウィンドウへ移動"},
    {0xF060, "ウィンドウを閉じる"},        {0xF120, "ウィンドウを元の大きさに戻す"},
    {0xF130, "アプリケーションの切り替えメニューを表示"},
};

static const char *PaneHelp(int id) {
  switch (id) {
    case PANE_CAPS_ID: return "CAPS カナ キーの状態を表示します";
    case PANE_COUNT_ID: return "変更された文書数 / 開いている文書数  を表示します";
    case PANE_LINE_ID: return "キーマクロ記録中　などの情報を表示します";
  }
  return nullptr;
}

// The resident list's own buttons.
static const struct {
  int id;
  const char *text;
} ResidentListHelp[] = {
    {2801, "常駐リストを非表示にする"},
    {2803, "常駐リストに編集中の文書一覧を表示する"},
    {2805, "常駐リストに最近編集した文書一覧を表示する"},
    {2807, "常駐リストに最後に実行した一覧を表示する"},
    {2809, "常駐リストにカレントディレクトリの内容を表示する"},
    {2811, "常駐リストを上に移動"},
    {2813, "常駐リストを下に移動"},
    {2815, "常駐リストを左に移動"},
    {2817, "常駐リストを右に移動"},
    {2819, "強調位置をカーソル位置に連動させる"},
    {2821, "文書を変更したときに常駐リストを自動的に更新します"},
    {2831, "強調位置のファイルの先頭部分を自動的に表示します"},
};

// The word the function-jump and function-list help names for a document
// language: [0] for the jumps, [1] for the list; null keeps the plain tip.
static const char *const LanguageWords[][2] = {
    {"見出し", "見出し"},
    {"行頭の { ", "関数定義"},
    {"プロシージャ", "プロシージャ"},
    {nullptr, "topic"},
    {"sub,function", "sub,function"},
    {"NIFTYの発言", "NIFTYの発言"},
    {"セクション", "セクション"},
    {"PCVANの発言", "PCVANの発言"},
    {"Subject", "Subject"},
};

// The tip of the function jumps and the function list, worded for the
// current document's language (CommandTipText keeps it and adds the keys);
// 0 when the plain tip stays.
static int LanguageTip(int id, char *text, int size) {
  if (id != IDM_SearchBracketDown && id != IDM_SearchBracketUp && id != IDM_ListFunction) return 0;
  Document *doc = ActiveDocument();
  if (!doc || doc->language >= sizeof LanguageWords / sizeof LanguageWords[0]) return 0;
  // The comparison picks the column: 1 for the list, 0 for the jumps. Language 1 with the list
  // command gives "関数定義一覧", while language 3 has no word for the jumps and keeps their plain tip.
  const char *word = LanguageWords[doc->language][id == IDM_ListFunction];
  if (!word) return 0;
  const char *format = id == IDM_SearchBracketDown ? "↓方向へ %s を検索"
                       : id == IDM_SearchBracketUp ? "↑方向へ %s を検索"
                                                   : "%s一覧";
  std::snprintf(text, (size_t)size, format, word);
  return 1;
}

// Which of a run of command ids (odd, stepping by 2) id is; -1 outside it.
static int NthOf(int id, int first, int count) {
  // With first 2801, id 2805 gives 2, while 2804 is rejected by the odd difference. The test
  // against first is needed because division rounds toward zero, so an id one below first would
  // also give 0.
  int n = (id - first) / 2;
  return id >= first && !((id - first) & 1) && n < count ? n : -1;
}

static void AppendBracketed(char *text, int size, const char *value) {
  if (value && value[0]) AppendPrintf(text, size, "[%s]", value);
}

// The file or name a numbered command works with, for its help line.
static void AppendNamedDetails(int id, char *text, int size) {
  Document *doc = ActiveDocument();
  int n;
  // The ranges are tried in turn, and n holds the index within the first that matches. A missing
  // document gives a null value, which AppendBracketed skips.
  if ((n = NthOf(id, IDM_CharShort1, MODE_SHORT_FILES)) >= 0) AppendBracketed(text, size, ShortFile[n]);
  else if ((n = NthOf(id, IDM_Help1, DOC_HELP_FILES)) >= 0 ||
           (n = NthOf(id, IDM_HelpOnCursor1, DOC_HELP_FILES)) >= 0)
    AppendBracketed(text, size, doc ? doc->helpFiles[n] : nullptr);
  else if ((n = NthOf(id, IDM_HelpAll1, MODE_HELP_FILES)) >= 0) AppendBracketed(text, size, HelpFile[n]);
  else if ((n = NthOf(id, IDM_HelpUser1, MODE_USER_HELPS)) >= 0) AppendBracketed(text, size, UserHelp[n]);
  else if ((n = NthOf(id, IDM_ExecCommand1, EXEC_COMMANDS)) >= 0)
    AppendBracketed(text, size, GetExecCommandComment(n));
  else if (id == IDM_HelpKeywordFile && doc)
    AppendBracketed(text, size, KeywordHelpFile(doc));
}

// What a command's help line adds about the state it works on.
static void AppendDetails(int id, char *text, int size) {
  Document *doc = ActiveDocument();
  AppendNamedDetails(id, text, size);
  switch (id) {
    case IDM_BlockPaste:
    case IDM_BlockBoxPaste:
    case IDM_BlockBoxPaste2: {
      Document *cut = DocAt(id == IDM_BlockPaste ? DOC_CUT_SLOT : DOC_BOX_CUT_SLOT);
      if (cut && cut->totalRows) AppendPrintf(text, size, "[%ld 文字]", (long)DocByteSize(cut));
      break;
    }
    case IDM_Undo:
      if (doc) AppendPrintf(text, size, " [%u 回可能]", (unsigned)CanUndo(doc));
      break;
    case IDM_UndoUndo:
      if (doc) AppendPrintf(text, size, "[%u 回可能]", (unsigned)CanRedo(doc));
      break;
    case IDM_SearchRepeatDown:
    case IDM_SearchRepeatUp: {
      char find[FIND_STATUS_MAX + 1] = "";
      FindStatusText(find);
      if (find[0]) AppendPrintf(text, size, "%s", find);
      break;
    }
    case IDM_ReplaceRepeat: {
      char pair[REPLACE_STATUS_MAX + 1] = "";
      ReplaceStatusText(pair);
      if (pair[0]) AppendPrintf(text, size, "%s", pair);
      break;
    }
  }
}

// Tries the sources of help in a fixed order: window list, recent files, panes, macros, the
// resident list's buttons, commands and last the system menu. An id none of them knows gives an
// empty text, which clears the line. A negative id is only remembered, so the next real id is
// shown afresh.
void ShowHelpLine(int id) {
  if (id == HelpShown) return;
  DispatchInput(AsWindowRef(ActiveDocumentWindow), 0, INPUT_CANCEL_PREFIX);
  HelpShown = id;
  if (id < 0) return;
  char text[STATUS_PANE_TEXT * 2] = "";
  if (id >= MDI_FIRST_CHILD_ID && id <= MDI_FIRST_CHILD_ID + 40) {
    std::snprintf(text, sizeof text, "これを編集");
  } else if (id >= ID_RECENT_FIRST && id <= ID_RECENT_LAST) {
    const RecentFile *r = RecentFiles ? &RecentFiles[id - ID_RECENT_FIRST] : nullptr;
    if (r && r->path[0]) std::snprintf(text, sizeof text, "%.200s を開く", r->path);
  } else if (const char *pane = PaneHelp(id)) {
    std::snprintf(text, sizeof text, "%s", pane);
  } else if (id >= MACRO_COMMAND_FIRST && id <= MACRO_COMMAND_LAST) {
    const char *macro = GetMacroCommandText(id);
    char tip[STATUS_PANE_TEXT] = "";
    CommandTipText((uint32_t)id, tip, sizeof tip);
    std::snprintf(text, sizeof text, "マクロ %.200s%s", macro ? macro : "", tip);
  } else {
    for (const auto &r : ResidentListHelp)
      if (r.id == id) std::snprintf(text, sizeof text, "%s", r.text);
    if (text[0]) {
      // the resident list's buttons are no commands
    } else if (LanguageTip(id, text, sizeof text), CommandTipText((uint32_t)id, text, sizeof text)) {
      AppendDetails(id, text, sizeof text);
    } else {
      for (const auto &s : SystemMenuHelp)
        if (s.id == (id & 0xFFF0)) std::snprintf(text, sizeof text, "%s", s.text);
    }
  }
  ShowStatusText(text);
}

void ShowMenuSelectHelp(WPARAM wp, LPARAM lp) {
  // For WM_MENUSELECT, flags of 0xFFFF with no menu handle mean the menu closed. This is tested
  // first because 0xFFFF also contains MF_POPUP. For a submenu the low word is a position and not
  // a command id, so 0 is passed.
  ShowHelpLine(HIWORD(wp) == 0xFFFF && !lp ? -1 : (HIWORD(wp) & MF_POPUP) ? 0 : LOWORD(wp));
}

// ---- the search combo ----------------------------------------------------------------------------

HWND FindSearchCombo() {
  if (!ToolBarWindow || ComboItem < 0) return nullptr;
  return (HWND)ToolItems[ComboItem].child;
}

void RefreshSearchCombo() { FillFindCombo(AsWindowRef(FindSearchCombo())); }

int CloseComboDropdown() {
  HWND combo = FindSearchCombo();
  if (!combo || !SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) return 0;
  SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
  return 1;
}

int IsToolBarChild(HWND w) {
  return ToolBarWindow && w && (w == ToolBarWindow || IsChild(ToolBarWindow, w));
}

// Runs a search for the combo's text. The text is copied before the focus moves to the document,
// and an empty text just returns the focus. Otherwise it goes into the history, if there is one,
// and the search runs downward, or upward with Shift held. The list is then refilled and the text
// put back in the edit field.
void SearchComboEnter(HWND combo) {
  if (!combo || combo != FindSearchCombo()) return;
  char text[256];
  GetWindowTextA(combo, text, sizeof text);
  SjisTruncate(text, 255);
  if (FrameWindow) SetFocus(ActiveDocumentWindow ? ActiveDocumentWindow : FrameWindow);
  if (!text[0]) return;
  if (FindHistory[0]) {
    PushHistory(FindHistory, SEARCH_HISTORY, SEARCH_TEXT_SIZE, text);
    SearchSettingsChanged = 1;
  }
  int down = !(GetKeyState(VK_SHIFT) & 0x8000);
  ToolbarHook.searchFromCombo(text, down);
  FillFindCombo(AsWindowRef(combo));
  SetWindowTextA(combo, text);
}

// ---- commands ------------------------------------------------------------------------------------

static void ModeStatusBarPosCommand(Document *) { SwapStatusPanes(StatusPosNormal ? 1 : 0); }

// Brings the next row of a one-row bar into view by changing only the items' y values; after the
// last row comes the first again. It does nothing on a bar built with all rows showing.
static void ModeSwitchToolBarCommand(Document *) {
  HideTooltip((uint32_t)-1);
  if (!OneLine || ToolBarCount < 2 || !ToolBarWindow) return;
  CurrentRow = (CurrentRow + 1) % ToolBarCount;
  int ch = Ch(), step = ToolBarRowHeight() + ch / 4;
  for (int i = 0; ToolItems[i].x >= 0; i++) {
    ToolBarItem *it = &ToolItems[i];
    int r = it->row;
    int top = ch / 5;
    if (r == CurrentRow) {
      it->y = top;
      // centred on the row as FillToolItems put it
      int tallest = 0;
      for (int j = 0; ToolItems[j].x >= 0; j++)
        if (ToolItems[j].row == r && ToolItems[j].height > tallest) tallest = ToolItems[j].height;
      if (it->type != TBI_COMBO) it->y += (tallest - it->height) / 2;
    } else {
      // Rows before the current one wait above the bar and later ones below it. With ch 16 and row
      // height 22 a step is 26, so a neighbouring row lies 4 * 26 * 2 = 208 away from the top
      // position.
      it->y = top + 4 * step * (r < CurrentRow ? -1 : 1) * (1 + (r > CurrentRow ? r - CurrentRow : CurrentRow - r));
    }
    // A child such as the combo is a real window, so it must be moved itself; changing the item
    // alone would leave it in view.
    if (it->child) SetWindowPos((HWND)it->child, nullptr, it->x, it->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(ToolBarWindow, nullptr, TRUE);
}

void ToolBarBindCommands() {
  CommandBind(CMD_ModeStatusBarPos, ModeStatusBarPosCommand);
  CommandBind(CMD_ModeSwitchToolBar, ModeSwitchToolBarCommand);
  CommandBind(CMD_ToolBarSet, ToolBarSetCommand);
}

// ---- the wiring's entries -------------------------------------------------------------------------

void ToolBarInstallHooks() {
  ToolbarHook.loadIcon = HookLoadIcon;
  ToolbarHook.destroyIcon = HookDestroyIcon;
  ToolbarHook.copyIcon = HookCopyIcon;
  ToolbarHook.libraryTooltip = HookLibraryTooltip;
  ToolbarHook.paneChanged = PaneChanged;
  ToolbarHook.statusRepaint = StatusRepaint;
}
