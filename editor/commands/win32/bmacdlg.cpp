// bmacdlg -- the macro list (dialog 266) and the procedures of a macro file
// (dialog 267).  The list closes before the procedures open, so each runs
// through DoDialog on its own; cancelling the procedures comes back to the
// list with its selection.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "editor/commands/bmac.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/dialog.h"
#include "editor/resources/dlgids.h"
#include "editor/store/error.h"
#include "editor/store/sub.h"
#include "lib/modid.h"

// Lets the user pick a macro, and if wanted one procedure of its file, and hands the pick back as
// a MacroChoice. ChooseMacro drives it: it fills L, runs ListProc, and for a chosen file runs
// ProcsProc, looping until a choice is made or the list is cancelled. The DoDialog calls pass no
// parameter, so L carries the input to both procedures, and their EndDialog result carries the
// answer back. With L.full at 0 the dialogs shrink to inserting a procedure.
MODULE_ID("bmacdlg", 1);

namespace {

// Shares the list's EndDialog result with the MACRO_CHOSE_ codes, so it must differ from each of
// them.
enum { LIST_CHOSE_PROCS = 100 };

struct {
  const MacroListEntry *entries;
  int count;
  int full;
  // Kept between calls of ChooseMacro, so the list may have become shorter since; InitList checks
  // both against count.
  int selection, top;  // remembered from the last opening
  DialogRect rect;
  // Holds the macro directory (up to WPATH_BUF) with a file name appended, hence the double size.
  char path[WPATH_BUF * 2];
  // Borrowed from ChooseMacro, which allocates it and frees it before returning.
  char (*procs)[MACRO_PROC_NAME];
} L;

WindowRef Owner() {
  WindowRef w = Host.activeDocWindow();
  return w ? w : Host.mdiClient();
}

int Selected(HWND d, int list) {
  LRESULT i = SendDlgItemMessageA(d, list, LB_GETCURSEL, 0, 0);
  return i == LB_ERR ? -1 : (int)i;
}

// The document button works for an entry with a help file of its own or one for which
// MacroDocumentOf finds a document; the path found is not used here.
void EnableDocument(HWND d) {
  int i = Selected(d, IDC_MACLIST_LIST);
  char doc[WPATH_BUF];
  bool has = i >= 0 && (L.entries[i].helpFile[0] || MacroDocumentOf(&L.entries[i], doc, sizeof doc));
  EnableWindow(GetDlgItem(d, IDC_MACLIST_DOCUMENT), has);
}

void InitList(HWND d) {
  InitDialogTitle((WindowRef)d);
  HWND list = GetDlgItem(d, IDC_MACLIST_LIST);
  SendMessageA(list, WM_SETFONT, (WPARAM)GetStockObject(SYSTEM_FIXED_FONT), FALSE);
  // A line's index is later used as an index into entries, so the list box must keep the order of
  // insertion.
  for (int i = 0; i < L.count; i++) {
    char line[WPATH_BUF + MACRO_DESCRIPTION_SIZE + 4];
    std::snprintf(line, sizeof line, "%-20s:%s", L.entries[i].file, L.entries[i].description);
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)line);
  }
  SendMessageA(list, LB_SETHORIZONTALEXTENT, 1200, 0);
  // An empty list ends up with no selection, and OK and double-click then do nothing.
  int sel = L.selection >= 0 && L.selection < L.count ? L.selection : 0;
  SendMessageA(list, LB_SETCURSEL, sel, 0);
  if (L.top >= 0 && L.top < L.count) SendMessageA(list, LB_SETTOPINDEX, L.top, 0);
  if (!L.full)
    for (int id : {IDC_MACLIST_MAIN, IDC_MACLIST_EDIT, IDC_MACLIST_DOCUMENT, IDC_DLG_HELP})
      ShowWindow(GetDlgItem(d, id), SW_HIDE);
  EnableDocument(d);
  SetFocus(list);
}

// Position and selection are read before EndDialog, while the list box still exists. Cancel passes
// here too, so it is remembered as well.
void EndList(HWND d, int result) {
  L.selection = Selected(d, IDC_MACLIST_LIST);
  L.top = (int)SendDlgItemMessageA(d, IDC_MACLIST_LIST, LB_GETTOPINDEX, 0, 0);
  EndDialog(d, result);
}

INT_PTR ListCommand(HWND d, int id, int code) {
  switch (id) {
    case IDC_MACLIST_LIST:
      if (code == LBN_SELCHANGE) EnableDocument(d);
      if (code == LBN_DBLCLK && Selected(d, id) >= 0) EndList(d, LIST_CHOSE_PROCS);
      return TRUE;
    case IDOK:
      if (Selected(d, IDC_MACLIST_LIST) >= 0) EndList(d, LIST_CHOSE_PROCS);
      return TRUE;
    // These three don't check for a selection; ChooseMacro drops the result when L.selection is
    // -1.
    case IDC_MACLIST_MAIN: EndList(d, MACRO_CHOSE_MAIN); return TRUE;
    case IDC_MACLIST_EDIT: EndList(d, MACRO_CHOSE_EDIT); return TRUE;
    case IDC_MACLIST_DOCUMENT: EndList(d, MACRO_CHOSE_DOCUMENT); return TRUE;
    case IDCANCEL: EndList(d, 0); return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK ListProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  // Sizing comes first and claims a message by returning nonzero; it returns 0 for WM_INITDIALOG,
  // so InitList still runs.
  intptr_t sized = ListDialogSizing((WindowRef)d, message, wParam, lParam, IDC_MACLIST_LIST, &L.rect);
  if (sized) return sized;
  switch (message) {
    // FALSE keeps the focus InitList has set; TRUE would let Windows move it to the first control.
    case WM_INITDIALOG: InitList(d); return FALSE;
    case WM_COMMAND: return ListCommand(d, LOWORD(wParam), HIWORD(wParam));
  }
  return FALSE;
}

// 267: -1 when the file has no procedure (or cannot be read).
INT_PTR CALLBACK ProcsProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      InitDialogTitle((WindowRef)d);
      SetDlgItemTextA(d, IDC_MACPROC_FILE, L.path);
      int n = MacroProcedures(L.path, L.procs, MACRO_PROCS_MAX);
      // Only an empty file is reported here; a negative count closes the dialog without a message.
      if (n <= 0) {
        if (n == 0) MessageBoxPrintfOwner((WindowRef)d, "マクロ", MB_ICONINFORMATION, "%s", "proc が１つもありません");
        EndDialog(d, -1);
        return TRUE;
      }
      HWND list = GetDlgItem(d, IDC_MACPROC_LIST);
      for (int i = 0; i < n; i++) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)L.procs[i]);
      SendMessageA(list, LB_SETCURSEL, 0, 0);
      // In the full form OK runs the procedure and a separate button inserts it, which needs an
      // open document. Otherwise OK itself becomes the insert button.
      if (L.full) {
        EnableWindow(GetDlgItem(d, IDC_MACPROC_INSERT), Host.activeDocWindow() != nullptr);
      } else {
        SetDlgItemTextA(d, IDOK, "挿入");
        ShowWindow(GetDlgItem(d, IDC_MACPROC_INSERT), SW_HIDE);
        ShowWindow(GetDlgItem(d, IDC_DLG_HELP), SW_HIDE);
      }
      SetFocus(list);
      return FALSE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      int sel = Selected(d, IDC_MACPROC_LIST);
      if ((id == IDOK || (id == IDC_MACPROC_LIST && code == LBN_DBLCLK)) && sel >= 0) {
        // Packs index and action into one result: index 3 gives 12 plus the action code, and
        // ChooseMacro gets them back with / 4 and % 4. The run and insert codes must therefore
        // stay within 0..3.
        EndDialog(d, sel * 4 + (L.full ? MACRO_CHOSE_RUN : MACRO_CHOSE_INSERT));
        return TRUE;
      }
      if (id == IDC_MACPROC_INSERT && sel >= 0) {
        EndDialog(d, sel * 4 + MACRO_CHOSE_INSERT);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(d, -1);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

// Returns 1 with out filled, 0 on cancel or when memory runs out. After 0 the contents of out mean
// nothing, as entry may be left from an earlier round.
int ChooseMacro(const MacroListEntry *entries, int count, int full, MacroChoice *out,
                WindowRef owner) {
  if (!owner) owner = Owner();
  char (*procs)[MACRO_PROC_NAME] = (char(*)[MACRO_PROC_NAME])AllocZero(sizeof(*procs) * MACRO_PROCS_MAX);
  if (!procs) {
    TRACE0();
    return 0;
  }
  L.entries = entries;
  L.count = count;
  L.full = full;
  L.procs = procs;
  // The IME is closed for the dialogs and reopened at the end only if it was open before.
  int ime = DocumentImeOpen(0);
  int chosen = 0;
  for (;;) {
    intptr_t r = DoDialog((const void *)ListProc, DLG_MACRO_LIST, owner);
    if (r <= 0 || L.selection < 0 || L.selection >= count) break;
    out->entry = L.selection;
    out->proc[0] = 0;
    if (r != LIST_CHOSE_PROCS) {
      out->action = (int)r;
      chosen = 1;
      break;
    }
    // Built afresh in each round, because the file name is appended to the same buffer.
    MacroDirectoryPath(L.path, WPATH_BUF);
    size_t k = std::strlen(L.path);
    std::snprintf(L.path + k, sizeof L.path - k, "%s", entries[L.selection].file);
    intptr_t p = DoDialog((const void *)ProcsProc, DLG_MACRO_PROCS, owner);
    // Negative covers both Cancel and a file without procedures.
    if (p < 0) continue;  // back to the list
    out->action = (int)(p % 4);
    std::snprintf(out->proc, sizeof out->proc, "%s", procs[p / 4]);
    chosen = 1;
    break;
  }
  if (ime) DocumentImeOpen(1);
  std::free(procs);
  L.procs = nullptr;
  return chosen;
}
