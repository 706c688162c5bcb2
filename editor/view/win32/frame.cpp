// frame -- the MDI frame window of class BVWclassframe32: its MDI client, the
// one timer (id 1, 300 ms), the WH_MSGFILTER hook of menus and dialogs, the
// routing of menu and tool-bar commands into DispatchInput, the close and
// end-of-session handling, and the last step of start-up (showing the frame
// and opening the documents named on the command line).
//
// Invariants: FrameWindow is the frame from WM_CREATE to WM_DESTROY and null
// outside; the hook is installed only between FrameShow and FrameDestroy;
// timer 1 runs exactly while the frame exists; the private messages 3026 and
// 3031 act only on what this frame posted itself (see Posted): any process
// can post those numbers.  Steps that belong to modules not built yet are
// named call sites that do nothing.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/keyset.h"
#include "editor/commands/bmac.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/win32/menuwin.h"
#include "editor/search/find/find.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/file.h"
#include "editor/store/hooks.h"
#include "editor/store/openfile.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "editor/view/extcmd.h"
#include "editor/view/help.h"
#include "editor/view/win32/shellib.h"
#include "editor/view/frame.h"
#include "editor/view/medit.h"
#include "editor/view/instance.h"
#include "editor/view/win32/instance.h"
#include "editor/view/win32/filedlg.h"
#include "editor/view/win32/mouse.h"
#include "editor/view/win32/toolbar.h"
#include "editor/view/win32/view.h"
#include "editor/view/win32/wincmd.h"
#include "editor/view/win32/dict.h"
#include "editor/view/win32/reslist.h"
#include "editor/view/dict.h"
#include "editor/view/jump.h"
#include "editor/store/recent.h"
#include "editor/store/rows.h"
#include "lib/modid.h"
#include "lib/wwindow.h"
#include "lib/yime.h"

MODULE_ID("frame", 4);

const char FrameClassName[] = "BVWclassframe32";
const char ChildClassName[] = "BVWclasschild32";
static const char FrameTitle[] = "ＢＶ32";

HWND FrameWindow;
HWND MdiClientWindow;
HWND ActiveDocumentWindow;

static struct {
  HHOOK hook;                // the message filter, null when off
  WNDPROC mdiClientProc;     // the MDI client's own procedure
  int fixedWidth, fixedHeight;         // system fixed font, as measured
  int initialWidth, initialHeight;     // the same, kept as the first values
  int regionMode;            // transparent frame (MDI background "*transparent*")
  int openedStartup;         // StartupOpenFiles ran
  UINT msgCommdlgHelp;       // registered messages, 0 until FrameShow
  UINT msgToolbarCommand;
  UINT msgWheel;
  int menuItem;              // the menu item selected last (WM_MENUSELECT), 0 none
} Frame;

// ---- steps owned by modules not built yet -------------------------------------------
static int AskDocumentWindowsToClose() { return QueryCloseAll(); }
static void DestroyDocumentWindows() { DestroyAllDocumentWindows(); }
static void RemoveTrayIcon() { DeleteTaskBarIcon(FrameWindow); }
static int AddTrayIcon() { return AddTaskBarIcon(FrameWindow); }  // 1 when shown
static int TrayIconShown() { return TaskBarIconShown(); }
static void RunAutoExitMacro() { RunAutoExit(); }
static void EndHelp() { QuitHelp(); }
static void HideDictionaryPopup() { DicHoverHide(DIC_PARKED); }
static void CloseSearchComboList() { CloseComboDropdown(); }
static void UpdateMenuStates() { MenuInitPopup(GetMenu(FrameWindow)); }
static void ShowMousePointer() { ShowMousePointer(1); }
// The IME window stands at the active document's cursor.
static void PlaceImeWindow() {
  Document *doc = ActiveDocumentWindow ? ViewWindow(ActiveDocumentWindow) : nullptr;
  if (doc) UpdateImePosition(doc);
}
static void RestoreIme() {
  EnableIme();
  PlaceImeWindow();
}
static void InstallKeyFileMenuBar() {
  MenusBuild();
  InstallMenuBar(FrameWindow, MdiClientWindow);
}
// A recent file of the menu (7801 + its place in the list); its path is
// copied first, for opening reorders the list.
static void OpenRecentFile(int index) {
  if (!RecentFiles || index < 0 || index >= RECENT_FILES || !RecentFiles[index].path[0]) return;
  char path[RECENT_PATH_SIZE];
  std::memcpy(path, RecentFiles[index].path, sizeof path);
  OpenDocWindow(path, OPENDOC_FILE, -1);
}
// The pointer joins with its module.
static void TimerInputWork(uint32_t now) {
  ToolBarTimerWork(now);
  DicHoverLookup();
}
static Document *FocusedDocument();
static void TimerClockWork() {
  ToolBarClockTick();
  FrameClockWork(FocusedDocument());
}
static void ResidentListNotice(int code) { ResidentListRefresh(code); }
static void PollCapturedCommand() { PollCapturedOutput(); }  // external commands

// ---- transparent frame -----------------------------------------------------------
// Region mode is switched on by the MDI background ("*transparent*"): the
// frame then shows only its own border, caption, bars and the document
// windows, and the desktop shows through the empty MDI client.

void FrameSetRegionMode(int on) {
  Frame.regionMode = on ? 1 : 0;
  if (on)
    FrameRegionUpdate();
  else if (FrameWindow)
    SetWindowRgn(FrameWindow, nullptr, TRUE);
}

void FrameRegionClear() {
  if (!Frame.regionMode || !FrameWindow) return;
  SetWindowRgn(FrameWindow, nullptr, TRUE);
}

// Adds the window rectangle of every visible child of parent (but skip) to
// rgn, in frame-window coordinates.
static void AddChildRects(HRGN rgn, HWND parent, HWND skip, const RECT &frame) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c == skip || !IsWindowVisible(c)) continue;
    RECT r;
    GetWindowRect(c, &r);
    OffsetRect(&r, -frame.left, -frame.top);
    HRGN part = CreateRectRgnIndirect(&r);
    CombineRgn(rgn, rgn, part, RGN_OR);
    DeleteObject(part);
  }
}

void FrameRegionUpdate() {
  if (!Frame.regionMode || !FrameWindow || !MdiClientWindow) return;
  if (ActiveDocumentWindow && IsZoomed(ActiveDocumentWindow)) {
    SetWindowRgn(FrameWindow, nullptr, TRUE);
    return;
  }
  RECT frame, client;
  GetWindowRect(FrameWindow, &frame);
  GetClientRect(MdiClientWindow, &client);
  MapWindowPoints(MdiClientWindow, nullptr, (POINT *)&client, 2);
  OffsetRect(&client, -frame.left, -frame.top);
  HRGN rgn = CreateRectRgn(0, 0, frame.right - frame.left, frame.bottom - frame.top);
  HRGN hole = CreateRectRgnIndirect(&client);
  CombineRgn(rgn, rgn, hole, RGN_DIFF);
  DeleteObject(hole);
  AddChildRects(rgn, MdiClientWindow, nullptr, frame);    // the document windows
  AddChildRects(rgn, FrameWindow, MdiClientWindow, frame);  // bars and the resident list
  if (!SetWindowRgn(FrameWindow, rgn, TRUE)) DeleteObject(rgn);  // the system owns it once set
}

static LRESULT CALLBACK MdiClientSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MOVE || msg == WM_SIZE) FrameRegionUpdate();
  return CallWindowProcA(Frame.mdiClientProc, hwnd, msg, wp, lp);
}

// ---- creation -----------------------------------------------------------------------

static void MeasureFixedFont(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRICA tm;
  if (GetTextMetricsA(dc, &tm)) {
    Frame.fixedWidth = Frame.initialWidth = tm.tmAveCharWidth;
    Frame.fixedHeight = Frame.initialHeight = tm.tmHeight;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
}

static int FrameCreated(HWND hwnd) {
  if (!SetTimer(hwnd, FRAME_TIMER_ID, FRAME_TIMER_MS, nullptr)) {
    MessageBoxPrintf("初期化", MB_ICONSTOP, "タイマを使用できません");
    return 0;
  }
  CLIENTCREATESTRUCT ccs = {};
  HMENU menu = GetMenu(hwnd);
  ccs.hWindowMenu = menu ? GetSubMenu(menu, 5) : nullptr;
  ccs.idFirstChild = MDI_FIRST_CHILD_ID;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (MdiScrollBar) style |= WS_HSCROLL | WS_VSCROLL;
  MdiClientWindow = CreateWindowExA(WS_EX_CLIENTEDGE, "MDIClient", nullptr, style, 0, 0, 0, 0,
                                    hwnd, nullptr, AppInstance, &ccs);
  if (!MdiClientWindow) {
    TRACE0();
    KillTimer(hwnd, FRAME_TIMER_ID);
    return 0;
  }
  // The tiled background attaches here once it exists.
  Frame.mdiClientProc = (WNDPROC)SetWindowLongPtrA(MdiClientWindow, GWLP_WNDPROC,
                                                   (LONG_PTR)MdiClientSubclass);
  MeasureFixedFont(hwnd);
  if (!ResidentListCreate(hwnd)) {
    KillTimer(hwnd, FRAME_TIMER_ID);
    return 0;
  }
  // Bar and list fonts, painting brushes and memory DC: with their modules.
  return 1;
}

// ---- the window procedure's cases -------------------------------------------------------

static void RememberRectangle(HWND hwnd) {
  if (IsIconic(hwnd) || IsZoomed(hwnd)) return;
  RECT r;
  GetWindowRect(hwnd, &r);
  FrameWindowRect = {r.left, r.top, r.right, r.bottom};
}

static void OnMove(HWND hwnd) {
  if (!IsToolBarChild(GetFocus())) PlaceImeWindow();  // not while typing into the search combo
  RememberRectangle(hwnd);
}

static void OnDestroy(HWND hwnd) {
  if (!AutoMacrosDisabled) RunAutoExitMacro();
  FrameMax = IsZoomed(hwnd) ? 1 : 0;
  KillTimer(hwnd, FRAME_TIMER_ID);
  EndHelp();
  PostQuitMessage(0);
  FrameWindow = nullptr;
}

static void OnSize(HWND hwnd, WPARAM kind, LPARAM lp) {
  if (kind == SIZE_MINIMIZED && IconTopMost)
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (kind == SIZE_RESTORED) RememberRectangle(hwnd);
  if (AppMaxHideCaption && ActiveDocumentWindow && IsZoomed(ActiveDocumentWindow)) {
    DispatchInput(AsWindowRef(ActiveDocumentWindow), 0, INPUT_BEFORE_EDIT);
    DispatchInput(AsWindowRef(ActiveDocumentWindow), 0, INPUT_AFTER_EDIT);
  }
  // The bars take their share; the MDI client has the rest of the client area.
  if (MdiClientWindow && kind != SIZE_MINIMIZED) {
    LayoutFrameClient(0);
    LayoutStatusPanes(LOWORD(lp));
  }
  if (kind == SIZE_MINIMIZED && IconTopMost) FrameRegionClear();
}

static void OnClose(HWND hwnd) {
  if (MacroRunning) {
    Beep();
    Host.statusSet("マクロ実行中です");
    Host.statusShow(1);
    return;
  }
  KeyMacroStop();
  if (!AskDocumentWindowsToClose()) return;
  FrameRegionClear();
  DestroyDocumentWindows();
  if (ResidentBV && (IsWindowsNT351() || TrayIconShown())) {
    ShowWindow(hwnd, SW_MINIMIZE);
    if (IsWindows4()) ShowWindow(hwnd, SW_HIDE);
    return;  // the editor keeps running
  }
  RemoveTrayIcon();
  DestroyWindow(hwnd);
}

static LRESULT OnQueryOpen(HWND hwnd, WPARAM wp, LPARAM lp) {
  if (!ActiveDocumentWindow) GetSystemMenu(hwnd, TRUE);
  SwapErrorFlag = false;
  DiskFullFlag = false;
  if (IconTopMost)
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return DefFrameProcA(hwnd, MdiClientWindow, WM_QUERYOPEN, wp, lp);
}

// The documents agreed to the end of the session (every one saved or let
// go by the user): set by WM_QUERYENDSESSION, taken by WM_ENDSESSION.  The
// system always asks first; a WM_ENDSESSION from anywhere else, unasked,
// destroys no document.
static bool SessionEndAgreed;

static LRESULT OnQueryEndSession(HWND hwnd) {
  SessionEndAgreed = !MacroRunning && IsWindowEnabled(hwnd) && AskDocumentWindowsToClose();
  return SessionEndAgreed ? 1 : 0;
}

// Windows ends: the settings are written and the swap file closed without
// the normal freeing, for the process may not get further.
static void OnEndSession(HWND hwnd, WPARAM ending) {
  bool agreed = SessionEndAgreed;
  SessionEndAgreed = false;
  if (!ending || !agreed) return;
  FrameMax = IsZoomed(hwnd) ? 1 : 0;
  DestroyDocumentWindows();
  WriteAllSettings();
  SwapClose();
}

// ---- the frame's own private posts ----------------------------------------------------

enum { DESTROY_PENDING_MAX = 8 };

// What this frame posted itself and has not yet taken back: 3031 destroys
// only a window listed here, 3026 runs only while one is due.  A message of
// the same number from another process finds nothing and does nothing.
static struct {
  HWND destroy[DESTROY_PENDING_MAX];
  bool activationDue;
} Posted;

int PostDestroyWindow(HWND w) {
  for (HWND &p : Posted.destroy)
    if (!p) {
      p = w;
      if (PostMessageA(FrameWindow, WMU_DESTROYWINDOW, (WPARAM)w, 0)) return 1;
      p = nullptr;
      return 0;
    }
  return 0;
}

static bool TakeDestroyRequest(HWND w) {
  for (HWND &p : Posted.destroy)
    if (w && p == w) {
      p = nullptr;
      return true;
    }
  return false;
}

static void OnDestroyRequest(HWND w) {
  if (TakeDestroyRequest(w) && IsWindow(w) &&
      GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId())
    DestroyWindow(w);
}

static void OnActivateApp(HWND hwnd, WPARAM active) {
  if (!(ModeBits & 0x800) && ActiveDocumentWindow)
    InvalidateRect(ActiveDocumentWindow, nullptr, FALSE);
  if (active) {
    Posted.activationDue = PostMessageA(hwnd, WMU_ACTIVATED, 0, 0) != 0;
  } else {
    HideDictionaryPopup();
  }
}

static LRESULT OnMouseActivate(HWND hwnd, WPARAM wp, LPARAM lp) {
  if (PopupActive()) {
    SetPopupActive(0);
    return MA_ACTIVATEANDEAT;
  }
  // A click into the documents while the resident list holds the focus.
  int hit = LOWORD(lp);
  if (ActiveDocumentWindow && !IsIconic(ActiveDocumentWindow) &&
      (hit == HTCLIENT || hit == HTVSCROLL || hit == HTHSCROLL) && ResidentListHasFocus())
    return MA_ACTIVATE;
  return DefFrameProcA(hwnd, MdiClientWindow, WM_MOUSEACTIVATE, wp, lp);
}

static void OnGetMinMaxInfo(MINMAXINFO *mm) {
  int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
  mm->ptMaxPosition.x = -fx;
  if (AppMaxHideCaption) {
    int menu = GetSystemMetrics(SM_CYMENU), caption = GetSystemMetrics(SM_CYCAPTION);
    int w = GetSystemMetrics(SM_CXSCREEN) + 2 * fx;
    int h = GetSystemMetrics(SM_CYSCREEN) + 2 * fy + menu + caption - 2;
    mm->ptMaxSize.x = mm->ptMaxTrackSize.x = w;
    mm->ptMaxSize.y = mm->ptMaxTrackSize.y = h;
    mm->ptMaxPosition.y = 2 - menu - caption - fy;
  } else {
    mm->ptMaxPosition.y = -fy;
  }
}

static void EndResident(HWND hwnd) {
  ResidentBV = 0;
  SendMessageA(hwnd, WM_CLOSE, 0, 0);
}

static LRESULT OnCommand(HWND hwnd, WPARAM wp, LPARAM lp) {
  int id = LOWORD(wp);
  if (id == ID_END_RESIDENT) {
    EndResident(hwnd);
    return 0;
  }
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  if (!IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOW);
  if (id >= ID_COMMAND_FIRST && id <= ID_COMMAND_LAST) {
    UpdateAllWindows();
    SetPopupActive(0);
    DispatchInput(AsWindowRef(ActiveDocumentWindow), id, INPUT_COMMAND);
  } else if (id >= ID_RECENT_FIRST && id <= ID_RECENT_LAST) {
    OpenRecentFile(id - ID_RECENT_FIRST);
  } else if (id) {
    return DefFrameProcA(hwnd, MdiClientWindow, WM_COMMAND, wp, lp);  // window-list items
  }
  return 0;
}

static LRESULT OnSysCommand(HWND hwnd, WPARAM wp, LPARAM lp) {
  SetPopupActive(0);
  UINT sc = (UINT)(wp & 0xFFF0);
  if (sc == SC_MOUSEMENU || sc == SC_KEYMENU)
    return DefFrameProcA(hwnd, MdiClientWindow, WM_SYSCOMMAND, wp, lp);
  if (KeyMacroPlaying) return 0;
  if (LOWORD(wp) == ID_END_RESIDENT) {
    EndResident(hwnd);
    return 0;
  }
  CloseSearchComboList();
  return DefFrameProcA(hwnd, MdiClientWindow, WM_SYSCOMMAND, wp, lp);
}

static void OnInitMenu(HWND hwnd) {
  HideDictionaryPopup();
  CloseSearchComboList();
  if (MdiClientWindow) SendMessageA(MdiClientWindow, WM_MDIREFRESHMENU, 0, 0);
  ShowMousePointer();
  DispatchInput(AsWindowRef(ActiveDocumentWindow), 0, INPUT_CANCEL_PREFIX);
  UpdateMenuStates();
  SetPopupActive(1);
  if (ResidentBV && IsIconic(hwnd) && !ActiveDocumentWindow) {
    GetSystemMenu(hwnd, TRUE);
    HMENU sys = GetSystemMenu(hwnd, FALSE);
    AppendMenuA(sys, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(sys, MF_STRING, ID_END_RESIDENT, "常駐解除(&Z)");
  }
}

static void OnEnterIdle(WPARAM kind, LPARAM lp) {
  ShowMousePointer();
  if (kind == MSGF_DIALOGBOX) {
    PostMessageA((HWND)lp, WMU_DIALOG_IDLE, 0, 0);
    Sleep(1);
  }
}

static void OnDropFiles(HWND hwnd, HDROP drop) {
  SetForegroundWindow(hwnd);
  DropFiles(drop);  // opens each file and finishes the drop
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
}

static void OnActivated(HWND hwnd) {
  if (!Posted.activationDue) return;
  Posted.activationDue = false;
  if (GetForegroundWindow() != hwnd) return;
  SwapCheckNow();
  SwapCheckDisk();
  CheckFilesChanged();
  RestoreIme();
}

// ---- the timer -------------------------------------------------------------------------

static int FrameReadyForNotices(HWND hwnd) {
  return GetForegroundWindow() == hwnd && IsWindowEnabled(hwnd) && !GetCapture();
}

// The Document shown in the active document window, when it has the focus.
static Document *FocusedDocument() {
  if (!ActiveDocumentWindow || GetFocus() != ActiveDocumentWindow) return nullptr;
  for (int slot = 0; slot < DOC_SLOTS; slot++)
    if (DocumentTable[slot].firstWindow == AsWindowRef(ActiveDocumentWindow))
      return &DocumentTable[slot];
  return nullptr;
}

// A partly read document is read on, one part per idle second.
static void ReadMoreWhileIdle(uint32_t now) {
  Document *doc = FocusedDocument();
  if (!doc || doc->fullyRead || DocReadStopped(doc)) return;
  if (doc->bytesInMemory >= (uint32_t)FreeReadSize * 1024u) return;
  EnsureLinesLoaded(doc, 1);
  LastInputTime = InputTimeAfterRead(now);
}

static void FrameTimerTick(HWND hwnd) {
  uint32_t now = GetTickCount();
  FrameTimer.ticks++;
  TimerInputWork(now);
  if (DiskBusyFlag) return;  // a disk question of the store is on screen: no disk work under it
  if (Backup && IsWindowEnabled(hwnd) && AutoBackupTick((now - LastInputTime) / 1000)) return;
  unsigned due = FrameTimerDue(&FrameTimer, now, LastInputTime, FrameReadyForNotices(hwnd));
  if (due & TICK_CLOCK) TimerClockWork();
  if (due & TICK_NOTICE1) ResidentListNotice(3);
  if (due & TICK_NOTICE3) ResidentListNotice(7);
  if (due & TICK_IDLE3) {
    ShowMousePointer();
    ReadMoreWhileIdle(now);
  }
  PollCapturedCommand();
}

// ---- the message hook ---------------------------------------------------------------------

static LRESULT CALLBACK MessageFilterHook(int code, WPARAM wp, LPARAM lp) {
  if (code < 0) return CallNextHookEx(Frame.hook, code, wp, lp);
  MSG *m = (MSG *)lp;
  switch (m->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      LastInputTime = GetTickCount();
      break;
  }
  bool key = m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN;
  if (code == MSGF_DIALOGBOX && IgnoreMenuKey && m->wParam == VK_MENU &&
      (m->message == WM_SYSKEYDOWN || m->message == WM_SYSKEYUP))
    return 1;
  // With ReplaceSpaceSkip, Space in the replace question skips the match
  // (without it Space presses the focused button, as in any dialog).
  if (m->message == WM_KEYDOWN && code == MSGF_DIALOGBOX && ReplaceConfirmOpen &&
      ReplaceSpaceSkip && m->wParam == VK_SPACE) {
    HWND parent = (GetWindowLongA(m->hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(m->hwnd) : nullptr;
    if (parent) PostMessageA(parent, WM_COMMAND, CONFIRM_SKIP, 0);
    return 1;
  }
  if (key && code == MSGF_MENU && FrameWindow) {
    if (IsHelpKey((int)m->wParam)) {
      // The help topic of a menu item is its command id.
      int item = Frame.menuItem;
      SendMessageA(FrameWindow, WM_CANCELMODE, 0, 0);
      if (item > 0) ShowHelpContext(item);
      return 1;
    }
    if (m->message == WM_KEYDOWN) {
      uint32_t id = MenuKeyCommand((int)m->wParam);
      if (id) {
        SendMessageA(FrameWindow, WM_CANCELMODE, 0, 0);
        PostMessageA(FrameWindow, WM_COMMAND, id, 0);
      }
    }
  }
  return CallNextHookEx(Frame.hook, code, wp, lp);
}

// ---- the procedure -----------------------------------------------------------------------

static LRESULT OnRegisteredMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool *handled) {
  *handled = true;
  if (msg == Frame.msgToolbarCommand) return ToolBarFrameMessage(hwnd, wp, lp);
  if (msg == Frame.msgCommdlgHelp) {  // the help button of an older common dialog
    CommonDialogHelp();
    return 0;
  }
  // "MSWHEEL_ROLLMSG" (mouse) joins with its module.
  *handled = false;
  return 0;
}

static LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      FrameWindow = hwnd;
      if (FrameCreated(hwnd)) return 0;
      FrameWindow = nullptr;
      return -1;
    case WM_DESTROY: OnDestroy(hwnd); return 0;
    case WM_MOVE: OnMove(hwnd); break;
    case WM_SIZE: OnSize(hwnd, wp, lp); return 0;
    case WM_CLOSE: OnClose(hwnd); return 0;
    case WM_QUERYENDSESSION: return OnQueryEndSession(hwnd);
    case WM_QUERYOPEN: return OnQueryOpen(hwnd, wp, lp);
    case WM_ENDSESSION: OnEndSession(hwnd, wp); break;
    case WM_ACTIVATEAPP: OnActivateApp(hwnd, wp); return 0;
    case WM_SETCURSOR: SetPopupActive(0); break;
    case WM_MOUSEACTIVATE: return OnMouseActivate(hwnd, wp, lp);
    case WM_GETMINMAXINFO: OnGetMinMaxInfo((MINMAXINFO *)lp); return 0;
    case WM_COMMAND: return OnCommand(hwnd, wp, lp);
    case WM_SYSCOMMAND: return OnSysCommand(hwnd, wp, lp);
    case WM_TIMER:
      if (wp == FRAME_TIMER_ID) FrameTimerTick(hwnd);
      return 0;
    case WM_INITMENU: OnInitMenu(hwnd); return 0;
    case WM_MENUSELECT: {
      int item = HIWORD(wp) == 0xFFFF && !lp ? -1 : (HIWORD(wp) & MF_POPUP) ? 0 : LOWORD(wp);
      Frame.menuItem = item > 0 ? item : 0;
      ShowHelpLine(item);
      return 0;
    }
    case WM_ENTERIDLE: OnEnterIdle(wp, lp); return 0;
    case WM_DROPFILES: OnDropFiles(hwnd, (HDROP)wp); return 0;
    case WM_COPY:
    case WM_PASTE:
      if (ActiveDocumentWindow) SendMessageA(ActiveDocumentWindow, msg, 0, 0);
      return 0;
    case WM_QUERYNEWPALETTE:
      return MdiClientWindow ? SendMessageA(MdiClientWindow, WMU_MDIBACKGROUND, MDI_PALETTE_QUERY, 0) : 0;
    case WM_PALETTECHANGED:
      if ((HWND)wp != hwnd && (HWND)wp != MdiClientWindow && MdiClientWindow)
        SendMessageA(MdiClientWindow, WMU_MDIBACKGROUND, MDI_PALETTE_QUERY, 0);
      return 0;
    case WMU_ACTIVATED: OnActivated(hwnd); return 0;
    case WMU_DESTROYWINDOW: OnDestroyRequest((HWND)wp); return 0;
    case WM_COPYDATA:
    case WMU_OPENFILE:
    case WMU_RUNMACRO:
    case WMU_HELPREQUEST:
    case WMU_REOPENLAST:
    case WMU_HELPCOMMAND: return InstanceMessage(hwnd, msg, wp, lp);
    case WMU_GETREGNUMBER: return RegistrySaveNum;
    case WMU_GETTRAYICON: return TaskBarIconShown();
    case WMU_TRAYICON: TrayIconEvent(hwnd, lp); return 0;
    default: {
      if (msg >= 0xC000) {
        bool handled;
        LRESULT r = OnRegisteredMessage(hwnd, msg, wp, lp, &handled);
        if (handled) return r;
      }
      break;
    }
  }
  return DefFrameProcA(hwnd, MdiClientWindow, msg, wp, lp);
}

// ---- opening documents ----------------------------------------------------------------------

static void OpenLogAsDocument(const char *path) { OpenDocWindow(path, OPENDOC_FILE, -1); }

// A pattern goes to the file selector (with the open dialog's module).
static int OpenStartupFile(const FileArgument *arg) {
  if (arg->pattern) {  // the file selector on it, once the frame is up
    OpenSelectorLater(arg->path);
    return 1;
  }
  int32_t line = arg->fromEnd ? -1 : arg->line;
  char path[SHORTCUT_PATH_SIZE];
  std::snprintf(path, sizeof path, "%s", arg->path);
  ResolveShortcutName(path);  // a shortcut file opens its target
  if (OpenDocWindow(path, OPENDOC_FILE, line) != OPENDOC_OK) return 0;
  JumpToFileArgument(ActiveDocumentWindow, arg);
  return 1;
}

// With nothing to open: LoadLastFile 0 reopens the last edited file (where
// its cursor was), 1 opens a new document, 2 nothing.
static void OpenLastFileOrNew() {
  if (LoadLastFile == 1) {
    OpenDocWindow(UntitledName, OPENDOC_SJIS, 0);
    return;
  }
  if (LoadLastFile != 0) return;
  char log[WPATH_BUF + 16];
  IniErrorLogName(log, (int)sizeof log);
  const char *last = LastEditedPath(RecentFiles, RECENT_FILES, log);
  if (!last) return;
  char path[RECENT_PATH_SIZE];
  std::snprintf(path, sizeof path, "%s", last);  // opening reorders the list
  OpenDocWindow(path, OPENDOC_FILE, -1);
}

// ---- titles ----------------------------------------------------------------------------------

// The frame's title names the active document as the MDI client does for a
// maximised one ("ＢＶ32 - [name]"), whatever its state.  It is written past
// the MDI client, which keeps "ＢＶ32" as the frame's own part.
void FrameTitleFollow() {
  if (!FrameWindow) return;
  char text[DOC_TITLE_SIZE + 32];
  char doc[DOC_TITLE_SIZE] = "";
  if (ActiveDocumentWindow && IsWindow(ActiveDocumentWindow))
    GetWindowTextA(ActiveDocumentWindow, doc, sizeof doc);
  if (doc[0])
    std::snprintf(text, sizeof text, "%s - [%s]", FrameTitle, doc);
  else
    std::snprintf(text, sizeof text, "%s", FrameTitle);
  char now[sizeof text];
  if (GetWindowTextA(FrameWindow, now, sizeof now) && !std::strcmp(now, text)) return;
  DefWindowProcA(FrameWindow, WM_SETTEXT, 0, (LPARAM)text);
}

// ---- the cursor of a file argument -------------------------------------------------------------

void JumpToFileArgument(HWND w, const FileArgument *arg) {
  Document *doc = w ? ViewWindow(w) : nullptr;
  if (!doc || arg->line < 0) return;
  DispatchInput(AsWindowRef(w), 0, INPUT_BEFORE_EDIT);
  int32_t line = arg->line;
  if (arg->fromEnd) {  // counted back from the file's last line
    EnsureLinesLoaded(doc, -1);
    int32_t last = DocLineCount(doc) - 1;
    RowInfo end;
    // The empty row after the last line end is no line of the file.
    if (last > 0 && doc->totalRows && GetRows(doc, (int32_t)doc->totalRows - 1, 1, &end, nullptr) &&
        end.length == 0 && end.rowInLine == 0)
      last--;
    line = last - line < 0 ? 0 : last - line;
  }
  // A line past the end goes to the last row.
  GotoLine(doc, line, GOTO_NO_HISTORY | GOTO_INSIDE, arg->column > 0 ? arg->column - 1 : 0);
  DispatchInput(AsWindowRef(w), 0, INPUT_AFTER_EDIT);
}

// ---- entry points ---------------------------------------------------------------------------

int FrameRegisterClass(HINSTANCE instance) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = instance;
  int icon = FrameIconId ? FrameIconId : 5;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(icon));
  if (!wc.hIcon) wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);  // no icon resources yet
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  if (FindResourceA(instance, MAKEINTRESOURCEA(1), (LPCSTR)RT_MENU))
    wc.lpszMenuName = MAKEINTRESOURCEA(1);
  wc.lpszClassName = FrameClassName;
  if (RegisterClassA(&wc)) return 1;
  TRACE0();
  return 0;
}

int FrameCreate() {
  HWND w = CreateWindowExA(0, FrameClassName, FrameTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                           nullptr, AppInstance, nullptr);
  if (!w) return 0;
  SetWindowTextA(w, FrameTitle);  // the MDI client keeps it as the frame's own part of the title
  // The bars follow once their font exists (start-up); the resident list
  // with its module.
  ShowWindow(MdiClientWindow, SW_SHOW);
  if (!FrameRectEmpty(FrameWindowRect))
    SetWindowPos(w, nullptr, FrameWindowRect.left, FrameWindowRect.top, FrameWindowRect.right - FrameWindowRect.left,
                 FrameWindowRect.bottom - FrameWindowRect.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  return 1;
}

void FrameShow(int showMode) {
  Frame.msgCommdlgHelp = RegisterWindowMessageA("commdlg_help");
  Frame.msgToolbarCommand = RegisterWindowMessageA("toolbar_command");
  if (!IsWindowsNT4())  // older systems send the wheel as a registered message
    Frame.msgWheel = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
  if (!Frame.hook)
    Frame.hook = SetWindowsHookExA(WH_MSGFILTER, MessageFilterHook, nullptr, GetCurrentThreadId());
  InstallKeyFileMenuBar();
  bool maximise = RestoreWindow && FrameMax;
  if (StartResident) {
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    GetWindowPlacement(FrameWindow, &wp);
    wp.showCmd = SW_SHOWMINNOACTIVE;
    if (maximise) wp.flags |= WPF_RESTORETOMAXIMIZED;
    SetWindowPlacement(FrameWindow, &wp);
    ResidentBV = 1;
    if (AddTrayIcon() && IsWindows4()) ShowWindow(FrameWindow, SW_HIDE);
    return;  // no document is opened
  }
  ShowWindow(FrameWindow, maximise ? SW_SHOWMAXIMIZED : showMode);
  UpdateWindow(FrameWindow);
  if (StartClipboard)
    OpenClipboardDocument();
  else
    StartupOpenFiles();
  if (ResidentBV) {
    StartResident = 1;
    AddTrayIcon();
  }
}

void FrameDestroy() {
  if (Frame.hook) UnhookWindowsHookEx(Frame.hook);
  Frame.hook = nullptr;
  if (FrameWindow && IsWindow(FrameWindow)) DestroyWindow(FrameWindow);
}

// ---- the documents of the command line ------------------------------------------------------

void StartupOpenFiles() {
  if (Frame.openedStartup) return;
  Frame.openedStartup = 1;
  if (IniErrorLog(nullptr)) {  // definition files had errors: show them instead
    char log[WPATH_BUF + 16];
    IniErrorLogName(log, (int)sizeof log);
    OpenLogAsDocument(log);
    return;
  }
  FileArgumentWalk walk;
  FileArgumentsBegin(&walk);
  FileArgument arg;
  int opened = 0;
  while (FileArgumentNext(&walk, &arg)) {
    if (arg.invalid) {  // said, and not counted as opened
      ReportUnusablePath(arg.path, strlen(arg.path));
      continue;
    }
    OpenStartupFile(&arg);
    opened++;
  }
  if (!opened && !StartMacro) OpenLastFileOrNew();
}
