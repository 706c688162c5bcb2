// dialogsys -- the Windows side of dialog: the wrapper procedure of the
// modal dialogs, the list dialogs' sizing, and the IME calls through the
// older IME message interface (SendIMEMessageExA, WM_IME_REPORT).
#include <windows.h>
#include <ime.h>
#include <imm.h>

#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/dialog.h"
#include "editor/resources/dlgids.h"
#include "editor/store/document.h"
#include "editor/store/sub.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wstr.h"
#include "lib/yime.h"

MODULE_ID("dialogsys", 3);

// DLG_ABOUT keeps its own context menu and style.

// ---- the wrapper ------------------------------------------------------------------

// One running modal dialog, wrapped or not: its own procedure and the
// button that ended it (the command during which EndDialog hid it, 0 not
// yet; else the last button command it had).  Each dialog window finds its run
// through a window property, so a nested dialog and the one under it keep
// apart.
struct DialogRun {
  DLGPROC proc;
  int endingButton, lastCommand;
};
static const char RUN_PROP[] = "BVDialogRun";
static DialogRun *Creating;  // the run whose window is being made

static DialogRun *RunOf(HWND d) {
  DialogRun *run = (DialogRun *)GetPropA(d, RUN_PROP);
  if (!run && Creating) {  // the first message of the new dialog
    run = Creating;
    Creating = nullptr;
    SetPropA(d, RUN_PROP, (HANDLE)run);
  }
  return run;
}

// Runs the dialog's own procedure and notes the message that ended it.
static INT_PTR RunOwn(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogRun *run = RunOf(d);
  if (message == WM_NCDESTROY) RemovePropA(d, RUN_PROP);
  if (!run || !run->proc) return FALSE;
  // A click or a key's command, not a control's notice (a field's change).
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) run->lastCommand = LOWORD(wParam);
  bool shown = IsWindowVisible(d);
  INT_PTR r = run->proc(d, message, wParam, lParam);
  if (!run->endingButton && shown && !IsWindowVisible(d)) {
    if (message == WM_COMMAND) run->endingButton = LOWORD(wParam);
    else if (message == WM_CLOSE || message == WM_SYSCOMMAND) run->endingButton = IDCANCEL;
  }
  return r;
}

// A nested dialog: its own procedure alone, with the ending button noted.
static INT_PTR CALLBACK PlainProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunOwn(d, message, wParam, lParam);
}

static INT_PTR CALLBACK WrapperProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  int id = RunningDialogId();
  switch (message) {
    case WM_HELP: {
      const HELPINFO *info = (const HELPINFO *)lParam;
      if (info && info->iContextType == HELPINFO_WINDOW)
        DialogHelp.controlHelp((WindowRef)info->hItemHandle, id);
      return TRUE;
    }
    case WM_CONTEXTMENU:
      if (id == DLG_ABOUT) break;
      DialogHelp.contextHelp((WindowRef)d, (short)LOWORD(lParam), (short)HIWORD(lParam), id);
      return TRUE;
    case WM_INITDIALOG:
      if (id != DLG_ABOUT) SetContextHelpStyle((WindowRef)d);  // the "?" of the title bar
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_DLG_HELP) {
        DialogHelp.dialogHelp(id);
        return TRUE;
      }
      break;
  }
  return RunOwn(d, message, wParam, lParam);
}

intptr_t PlatformDialogRun(const void *proc, int dialogId, WindowRef owner, intptr_t param,
                           int wrapped, int *button) {
  DialogRun run = {(DLGPROC)proc, 0, 0};
  DialogRun *before = Creating;
  Creating = &run;
  INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(dialogId), (HWND)owner,
                              wrapped ? WrapperProc : PlainProc, (LPARAM)param);
  Creating = before;
  if (button && r != -1)
    *button = run.endingButton ? run.endingButton : run.lastCommand ? run.lastCommand : IDCANCEL;
  return r;
}

// ---- list dialogs -----------------------------------------------------------------

static HICON DialogIcon(int big) {
  static HICON small, large;  // loaded once, shared by every dialog
  HICON *slot = big ? &large : &small;
  if (!*slot) {
    int size = big ? 32 : 16;
    *slot = (HICON)LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ICON_FRAME), IMAGE_ICON,
                              size, size, 0);
  }
  return *slot;
}

void DialogIconLoad() {
  DialogIcon(0);
  DialogIcon(1);
}

static void saveRect(HWND d, DialogRect *saved) {
  RECT r;
  if (!saved || !GetWindowRect(d, &r)) return;
  *saved = {r.left, r.top, r.right, r.bottom};
}

static void sizeChildren(HWND d, int listId) {
  RECT client;
  GetClientRect(d, &client);
  HWND status = GetDlgItem(d, IDC_DLG_STATUS);
  if (status) {
    RECT s;
    GetWindowRect(status, &s);
    MapWindowPoints(nullptr, d, (POINT *)&s, 2);
    MoveWindow(status, s.left, s.top, client.right, s.bottom - s.top, FALSE);
    InvalidateRect(status, nullptr, TRUE);
  }
  HWND list = GetDlgItem(d, listId);
  if (list) {
    RECT l;
    GetWindowRect(list, &l);
    MapWindowPoints(nullptr, d, (POINT *)&l, 2);
    int width = client.right - l.left - 4;
    if (width > 0) MoveWindow(list, l.left, l.top, width, l.bottom - l.top, TRUE);
  }
}

intptr_t ListDialogSizing(WindowRef dialog, unsigned message, uintptr_t wParam, intptr_t lParam,
                          int listId, DialogRect *saved) {
  HWND d = (HWND)dialog;
  int screen = GetSystemMetrics(SM_CXSCREEN);
  switch (message) {
    case WM_INITDIALOG: {
      if (saved && (saved->left | saved->top | saved->right | saved->bottom)) {
        MoveWindow(d, saved->left, saved->top, saved->right - saved->left,
                   saved->bottom - saved->top, TRUE);
      } else {
        RECT r;
        GetWindowRect(d, &r);
        if (r.right - r.left > screen) MoveWindow(d, r.left, r.top, screen, r.bottom - r.top, TRUE);
      }
      SendMessageA(d, WM_SETICON, ICON_SMALL, (LPARAM)DialogIcon(0));
      SendMessageA(d, WM_SETICON, ICON_BIG, (LPARAM)DialogIcon(1));
      return 0;
    }
    case WM_MOVE:
    case WM_NCDESTROY:
      saveRect(d, saved);
      return 0;
    case WM_SIZE:
      saveRect(d, saved);
      sizeChildren(d, listId);
      return 0;
    case WM_GETMINMAXINFO: {
      MINMAXINFO *mm = (MINMAXINFO *)lParam;
      if (saved && saved->bottom > saved->top) {
        mm->ptMinTrackSize.y = mm->ptMaxTrackSize.y = saved->bottom - saved->top;
      }
      mm->ptMinTrackSize.x = screen / 2;
      mm->ptMaxTrackSize.x = screen;
      return 1;
    }
    case WM_NCHITTEST: {
      LRESULT hit = DefWindowProcA(d, WM_NCHITTEST, wParam, lParam);
      switch (hit) {
        case HTTOP: case HTBOTTOM: hit = HTCLIENT; break;
        case HTTOPLEFT: case HTBOTTOMLEFT: hit = HTLEFT; break;
        case HTTOPRIGHT: case HTBOTTOMRIGHT: hit = HTRIGHT; break;
      }
      SetWindowLongPtrA(d, DWLP_MSGRESULT, hit);
      return 1;
    }
  }
  return 0;
}

// ---- the IME ---------------------------------------------------------------------------

int PlatformImeOpen(WindowRef w, int open) { return SetImeOpen(w, open); }

// One IME call: a zero-filled shareable block with the record; skipped
// silently when the memory cannot be had.
static void sendImeCall(HWND target, UINT function, WPARAM wParam, LPARAM lParam1) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(IMESTRUCT));
  if (!block) return;
  IMESTRUCT *call = (IMESTRUCT *)GlobalLock(block);
  if (!call) {
    GlobalFree(block);
    return;
  }
  call->fnc = function;
  call->wParam = wParam;
  call->lParam1 = lParam1;
  GlobalUnlock(block);
  SendIMEMessageExA(target, (LPARAM)block);
  GlobalFree(block);
}

// The composition window of IMM32 (the library the editor loaded from the
// system folder at start; not loaded: nothing): at (x, y) of the window in
// mode 1, else where the input method puts it by default; the font when given.
static void placeComposition(HWND w, int mode, int x, int y, const LOGFONTA *font) {
  HMODULE imm = GetModuleHandleA("IMM32.DLL");
  if (!imm) return;
  typedef HIMC(WINAPI * GetContextFn)(HWND);
  typedef BOOL(WINAPI * ReleaseContextFn)(HWND, HIMC);
  typedef BOOL(WINAPI * SetWindowFn)(HIMC, LPCOMPOSITIONFORM);
  typedef BOOL(WINAPI * SetFontFn)(HIMC, LPLOGFONTA);
  typedef BOOL(WINAPI * GetWindowFn)(HIMC, LPCOMPOSITIONFORM);
  auto get = (GetContextFn)(void *)GetProcAddress(imm, "ImmGetContext");
  auto release = (ReleaseContextFn)(void *)GetProcAddress(imm, "ImmReleaseContext");
  auto setWindow = (SetWindowFn)(void *)GetProcAddress(imm, "ImmSetCompositionWindow");
  auto setFont = (SetFontFn)(void *)GetProcAddress(imm, "ImmSetCompositionFontA");
  auto getWindow = (GetWindowFn)(void *)GetProcAddress(imm, "ImmGetCompositionWindow");
  if (!get || !release || !setWindow) return;
  HIMC context = get(w);
  if (!context) return;
  COMPOSITIONFORM form = {};
  form.dwStyle = mode == 1 ? CFS_POINT : CFS_DEFAULT;
  form.ptCurrentPos.x = x;
  form.ptCurrentPos.y = y;
  setWindow(context, &form);
  if (DebugFlag(-1) && getWindow) {  // what the input method now holds
    COMPOSITIONFORM now = {};
    if (getWindow(context, &now))
      DebugPrint("ime %u %ld %ld\n", (unsigned)now.dwStyle, (long)now.ptCurrentPos.x, (long)now.ptCurrentPos.y);
  }
  if (font && setFont) {
    LOGFONTA copy = *font;
    setFont(context, &copy);
  }
  release(w, context);
}

void PlatformImeConversionWindow(WindowRef target, int mode, int vertical, int x, int y,
                                 const Document *fontOf, const char *face) {
  // Without a document window: the frame, the MDI client's parent.
  HWND w = target ? (HWND)target : GetParent((HWND)Host.mdiClient());
  if (!w) return;
  WPARAM how = (mode == 1 ? MCW_WINDOW : MCW_DEFAULT) | (vertical ? MCW_VERTICAL : 0);
  sendImeCall(w, IME_SETCONVERSIONWINDOW, how, MAKELONG(x, y));
  LOGFONTA lf;
  bool withFont = mode == 1 && fontOf && fontOf->font && GetObjectA((HFONT)fontOf->font, sizeof lf, &lf);
  if (withFont && face && *face) {
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
  }
  placeComposition(w, mode, x, y, withFont ? &lf : nullptr);
  if (!withFont) return;
  HGLOBAL font = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof lf);
  if (!font) return;
  void *p = GlobalLock(font);
  if (p) {
    std::memcpy(p, &lf, sizeof lf);
    GlobalUnlock(font);
    sendImeCall(w, IME_SETCONVERSIONFONTEX, 0, (LPARAM)font);
  }
  GlobalFree(font);
}

// The IR_STRING report's block: a discarded block or one of size 0 gives -1;
// else its text, cut at its terminator and at size - 1 bytes.
int PlatformImeReportText(intptr_t data, char *out, int size) {
  HGLOBAL h = (HGLOBAL)data;
  if (!h || size <= 0) return -1;
  if (GlobalFlags(h) & GMEM_DISCARDED) return -1;
  SIZE_T bytes = GlobalSize(h);
  if (!bytes) return -1;
  const char *text = (const char *)GlobalLock(h);
  if (!text) return -1;
  int n = 0;
  while ((SIZE_T)n < bytes && n < size - 1 && text[n]) n++;
  std::memcpy(out, text, (size_t)n);
  out[n] = 0;
  SjisTruncate(out, n);  // a lead byte cut off from its trail byte goes too
  GlobalUnlock(h);
  return (int)std::strlen(out);
}

void PlatformPostImePlace(WindowRef w) {
  if (w && w != DOC_BUFFER_NO_WINDOW) PostMessageA((HWND)w, WMU_IME_PLACE, 0, 0);
}

static int DeferCount;  // placements deferred in a row

void DeferredImePosition(WindowRef window) {
  HWND w = (HWND)window;
  if (Host.activeDocWindow() != window) return;
  if (DeferCount < IME_DEFER_MAX &&
      HIWORD(GetQueueStatus(QS_KEY | QS_PAINT | QS_TIMER | QS_POSTMESSAGE))) {
    DeferCount++;
    UpdateAllWindows();
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      if (m.message == WMU_IME_PLACE && m.hwnd == w) return;
      if (m.message != WM_PAINT && m.message != WM_TIMER) {
        PostMessageA(w, WMU_IME_PLACE, 0, 0);
        return;
      }
    }
  }
  SetImeConversionWindow(nullptr, 1);
  DeferCount = 0;
}
