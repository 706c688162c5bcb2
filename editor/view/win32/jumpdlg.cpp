// jumpdlg -- the go-to-line dialog (206) and its commands MoveLine and
// MoveLineX.  The dialog parses the typed text with ParseLineSpec in the mode
// of its check boxes, records the key-macro step and jumps with GotoRow; a
// text that is not a number beeps and keeps the dialog open.
#include <windows.h>

#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/dialog.h"
#include "editor/commands/commands.h"
#include "editor/commands/kmacro.h"
#include "editor/store/document.h"
#include "editor/store/sub.h"
#include "editor/resources/dlgids.h"
#include "editor/view/jump.h"
#include "lib/modid.h"

// Two bound commands open one modal dialog over the active document window, differing only in what
// they leave in the shared rememberedChar, which must be set before the dialog opens because its
// setup reads it. Setup picks the counting mode from the document's settings; OK turns the typed
// text into a row and jumps while the handler is still running.
MODULE_ID("jumpdlg", 2);

enum { GOTO_TEXT_MAX = 79 };

static int rememberedChar;  // the key that opened MoveLineX, 0 none

static WindowRef activeWindow() { return Host.activeDocWindow(); }
static Document *activeDoc() { return Host.viewWindow(activeWindow()); }

static void initGotoDialog(HWND dlg) {
  InitDialogTitle((WindowRef)dlg);
  DispatchInput(activeWindow(), 0, INPUT_MAKE_CURRENT);
  Document *doc = activeDoc();
  if (doc && doc->showPageBreaks) {
    CheckDlgButton(dlg, IDC_GOTO_PAGES, BST_CHECKED);
    CheckDlgButton(dlg, IDC_GOTO_LOGICAL, BST_UNCHECKED);
    EnableWindow(GetDlgItem(dlg, IDC_GOTO_LOGICAL), FALSE);
  } else {
    ShowWindow(GetDlgItem(dlg, IDC_GOTO_PAGES), SW_HIDE);
    // Without a document the logical box starts checked, as it does when scrollByLines is off.
    CheckDlgButton(dlg, IDC_GOTO_LOGICAL, doc && doc->scrollByLines ? BST_UNCHECKED : BST_CHECKED);
  }
  HWND edit = GetDlgItem(dlg, IDC_GOTO_TEXT);
  SendMessageA(edit, WM_SETFONT, (WPARAM)GetStockObject(ANSI_FIXED_FONT), FALSE);
  SendMessageA(edit, EM_LIMITTEXT, GOTO_TEXT_MAX, 0);
  int c = rememberedChar;
  // Only a character that can begin a number or a signed offset is prefilled; other keys leave the
  // edit as it is.
  if ((c >= '0' && c <= '9') || c == '+' || c == '-') {
    char first[2] = {(char)c, 0};
    SetWindowTextA(edit, first);
    SendMessageA(edit, EM_SETSEL, 1, 1);
  }
}

// OK: 1 when the dialog ends, 0 when the text was refused.
static int acceptGotoDialog(HWND dlg) {
  WindowRef active = activeWindow();
  DispatchInput(active, 0, INPUT_BEFORE_EDIT);
  Document *doc = activeDoc();
  // One byte more than the edit's limit, for the terminating null.
  char text[GOTO_TEXT_MAX + 1] = "";
  GetDlgItemTextA(dlg, IDC_GOTO_TEXT, text, sizeof text);
  int pages = IsDlgButtonChecked(dlg, IDC_GOTO_PAGES) == BST_CHECKED;
  // Pages win over logical, since a disabled box can still be checked.
  int logical = !pages && IsDlgButtonChecked(dlg, IDC_GOTO_LOGICAL) == BST_CHECKED;
  // A missing document gives -1 too, so doc is not null past the refusal.
  int32_t row = doc ? ParseLineSpec(doc, text, logical, pages) : -1;
  if (row == -1) {
    Beep();
    return 0;
  }
  // The mode letter goes before the text: "12" counted in pages is recorded as the command name
  // followed by " P,12".
  KeyMacroRecord(0, "%s %c,%s", CurrentCommandName(), pages ? 'P' : logical ? 'C' : 'S', text);
  // EndDialog only marks the dialog to close once its procedure returns, so the jump below still
  // runs first.
  EndDialog(dlg, IDOK);
  UpdateAllWindows();
  GotoRow(doc, row, GOTO_SMOOTH);
  DispatchInput(active, 0, INPUT_AFTER_EDIT);
  return 1;
}

static INT_PTR CALLBACK GotoLineDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      initGotoDialog(dlg);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: acceptGotoDialog(dlg); return TRUE;
        case IDCANCEL: EndDialog(dlg, -1); return TRUE;
        case IDC_GOTO_PAGES:
          EnableWindow(GetDlgItem(dlg, IDC_GOTO_LOGICAL),
                       IsDlgButtonChecked(dlg, IDC_GOTO_PAGES) != BST_CHECKED);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

static void openGotoDialog() {
  DoDialog((const void *)GotoLineDialogProc, DLG_GOTO_LINE, activeWindow());
}

static void MoveLine(Document *) {
  // Clears a key left by an earlier MoveLineX, which would otherwise be prefilled here.
  rememberedChar = 0;
  openGotoDialog();
}

static void MoveLineX(Document *) {
  int first = 0, second = 0;
  LastKeyCode(&first, &second);
  // The second code counts unless it is 0 or 255: first 11 with second '5' remembers '5', while
  // first '7' with second 0 remembers '7'.
  rememberedChar = second && second != 255 ? second : first;
  openGotoDialog();
}

void JumpDialogBind() {
  CommandBind(CMD_MoveLine, MoveLine);
  CommandBind(CMD_MoveLineX, MoveLineX);
}
