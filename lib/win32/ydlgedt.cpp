// ydlgedt, the window -- class "BVExEdit": the system edit control, with
// characters filtered by the kind of the control id, the input method closed
// while a restricted field has the focus, and dropped files taken by
// file-name fields.
// Owns: the system edit procedures and ImeWasOpen, the input method's state
// when a restricted field got the focus (one flag for all fields: only one
// has the focus).  Everything not handled here goes to the system procedure.
#include "lib/win32/ydlgedt.h"

#include <shellapi.h>

#include "lib/modid.h"
#include "lib/win32/ansichar.h"
#include "lib/ydlgedt.h"
#include "lib/yime.h"

MODULE_ID("ydlgedt.win32", 1);

enum { WM_IME_REPORT_MSG = 0x280, IR_STRING_CODE = 0x140, DROP_PATH_MAX = 270 };

static AnsiCharProcs EditProc;
static AnsiCharJoin Typed;
static int ImeWasOpen;

static int FieldKind(HWND w) { return ExEditKind((int32_t)GetWindowLongPtrA(w, GWLP_ID)); }

static void OnFocus(HWND w, int gained) {
  if (gained) {
    ImeWasOpen = ExEditIsRestricted(FieldKind(w)) ? SetImeOpen((WindowRef)w, 0) : 0;
  } else if (ImeWasOpen) {
    ImeWasOpen = 0;
    SetImeOpen((WindowRef)w, 1);
  }
}

static void OnDropFiles(HWND w, HDROP drop) {
  char path[DROP_PATH_MAX + 1];
  if (DragQueryFileA(drop, 0, path, sizeof path)) SetWindowTextA(w, path);
  DragFinish(drop);
}

static LRESULT CALLBACK ExEditProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      if (FieldKind(w) == EXEDIT_FILENAME) DragAcceptFiles(w, TRUE);
      break;
    case WM_SIZE:
      SendMessageA(w, WM_SETFONT, (WPARAM)GetStockObject(SYSTEM_FIXED_FONT), FALSE);
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      OnFocus(w, msg == WM_SETFOCUS);
      break;
    case WM_CHAR:
      if (!ExEditAccepts(FieldKind(w), (int)(wp & 0xFF)) && !(Typed.lead && Typed.window == w))
        return 0;
      return PassAnsiChar(&Typed, &EditProc, w, wp, lp);
    case WM_DROPFILES:
      OnDropFiles(w, (HDROP)wp);
      return 0;
    case WM_IME_CHAR:
      if (ExEditIsRestricted(FieldKind(w))) return 1;
      break;
    case WM_IME_REPORT_MSG:
      if (wp == IR_STRING_CODE && ExEditIsRestricted(FieldKind(w))) return 1;
      break;
  }
  return CallWindowProcA(EditProc.a, w, msg, wp, lp);
}

int RegisterExEditClass(HINSTANCE instance, UINT extraStyle) {
  WNDCLASSA wc;
  WNDCLASSW wcw;
  if (!GetClassInfoA(nullptr, "EDIT", &wc) || !GetClassInfoW(nullptr, L"EDIT", &wcw)) return 0;
  EditProc = {wc.lpfnWndProc, wcw.lpfnWndProc};
  wc.lpfnWndProc = ExEditProc;
  wc.style |= extraStyle;
  wc.hInstance = instance;
  wc.lpszClassName = "BVExEdit";
  return RegisterClassA(&wc) ? 1 : 0;
}
