// listdlg -- the outline list dialog (214), the user-string input (265) and
// the List commands with the section and heading searches.  The lists
// themselves are made by the outline scanner behind ListPrepare; the dialog
// shows them in a BVExListBox and moves the cursor to the chosen entry.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/resources/dlgids.h"
#include "editor/search/list.h"
#include "editor/search/listcmd.h"
#include "editor/store/dlghelp.h"
#include "editor/store/document.h"
#include "editor/store/rows.h"
#include "editor/store/strutil.h"
#include "editor/store/sub.h"
#include "editor/view/jump.h"
#include "editor/view/win32/reslist.h"
#include "lib/modid.h"
#include "lib/yime.h"
#include "lib/zlistbox.h"

// Nearly all the list commands are thin wrappers that pass a kind to runList. It has the outline
// scanner fill the shared OutlineListState, turns that into a list box record, runs the dialog on
// a state held on its own stack, and finally moves the cursor to the returned entry. The
// user-string commands share ListUserString with the scanner and ask for it when it is empty. The
// section and heading searches bypass the dialog and go straight to SearchSection.
MODULE_ID("listdlg", 1);

enum {
  LIST_FIRST_ABOVE = 8,   // entries shown above the current one
  LIST_AFTER_FIRST = 17,  // entries that fill the list below the first
  LIST_CELL_WIDTH = 250,
  LIST_MARGIN = 3,
};

// What the dialog shows and what it hands back.
struct ListDialogState {
  Document *doc;
  int kind;
  // Built from the shared outline list just before the dialog opens, so ListPrepare must have
  // succeeded first.
  ExListRecord record;
  int chosen;  // the entry chosen with 移動, -1 none
};

static DialogRect OutlineRect;  // where the list dialog was last

static WindowRef activeWindow() { return Host.activeDocWindow(); }

// Describes the prepared list for the list box, with the current entry and the first visible one
// already worked out.
static ExListRecord listRecord() {
  OutlineList &L = OutlineListState;
  ExListRecord r = {};
  r.mode = -1;
  r.count = L.count;
  r.items = L.entries;
  r.columns = 1;
  r.rows = -1;
  r.current = L.current;
  // Leaves 8 entries above the current one, then moves up while fewer than 17 follow the first.
  // With 100 entries and current 50, first is 42. With 55 entries it starts at 42, where only 12
  // follow, and goes back to 37. With current 3 it is clamped to 0.
  int32_t first = L.current - LIST_FIRST_ABOVE;
  if (first < 0) first = 0;
  while (first > 0 && L.count - 1 - first < LIST_AFTER_FIRST) first--;
  r.first = first;
  r.typeColumn = r.caretColumn = L.caretColumn;
  r.margin = LIST_MARGIN;
  r.cellWidth = LIST_CELL_WIDTH;
  return r;
}

static void initOutlineDialog(HWND dlg, ListDialogState *st) {
  SetWindowTextA(dlg, ListTitle(st->kind, st->doc->language));
  InitDialogTitle((WindowRef)dlg);
  // A document without a path shows an empty string.
  const char *path = st->doc->path ? st->doc->path : "";
  // The user list also names the string searched for, in brackets before the path.
  if (st->kind == LIST_USER)
    SetDlgItemPrintf((WindowRef)dlg, IDC_OUTLINE_WHAT, "[%s]  %s", ListUserString, path);
  else
    SetDlgItemTextA(dlg, IDC_OUTLINE_WHAT, path);
  char counts[LIST_COUNTS_SIZE];
  ListCountsText(st->doc, counts, sizeof counts);
  SetDlgItemTextA(dlg, IDC_OUTLINE_COUNTS, counts);
  HWND list = GetDlgItem(dlg, IDC_OUTLINE_LIST);
  PutControlRecord((WindowRef)list, &st->record);
  InvalidateRect(list, nullptr, TRUE);
  SetFocus(list);
}

static INT_PTR CALLBACK OutlineDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (ListDialogSizing((WindowRef)dlg, msg, wp, lp, IDC_OUTLINE_LIST, &OutlineRect)) return TRUE;
  // Null until WM_INITDIALOG has stored the pointer. It is used only for OK, which comes later.
  ListDialogState *st = (ListDialogState *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      initOutlineDialog(dlg, (ListDialogState *)lp);
      return FALSE;  // the focus is the list's
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          ExListRecord back;
          // If the record cannot be read, chosen stays -1 and the cursor does not move.
          if (GetControlRecord((WindowRef)GetDlgItem(dlg, IDC_OUTLINE_LIST), &back))
            st->chosen = back.current;
          EndDialog(dlg, IDOK);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
      }
      break;
  }
  return FALSE;
}

// The cursor to the start of the chosen entry's row (number 0: nowhere).
static void gotoEntry(Document *doc, int chosen) {
  int32_t number = ListEntryNumber(chosen);
  if (number <= 0) return;
  int32_t row = doc->scrollByLines ? number - 1 : LineToRow(doc, number - 1);
  if (row < 0) return;
  // The position within the row is reset before GotoRow, so the cursor does not keep its old
  // column.
  doc->cursorOffsetInRow = 0;
  doc->wantedColumn = -1;
  GotoRow(doc, row, GOTO_SMOOTH);
}

// Every List command: the list of `kind` for doc in dialog 214.
// With the one-shot resident mode the list goes to the resident list alone;
// after the dialog it goes there too, unless Cancel was given with Shift.
static void runList(Document *doc, int kind) {
  if (!doc) return;
  int resident = ListResidentMode(LIST_RESIDENT_READ) != 0;
  // With nothing to list no dialog opens, but the resident list is still told, so it does not go
  // on showing the previous result.
  if (ListPrepare(doc, kind, resident) <= 0) {
    if (resident) ResidentListFill(0, 0);
    return;
  }
  ListRecordKey(doc);
  if (resident) {
    ResidentListFill(1, 1);
    return;
  }
  ListDialogState st = {doc, kind, listRecord(), -1};
  intptr_t rc = DoDialogParam((const void *)OutlineDialogProc, DLG_OUTLINE_LIST, activeWindow(),
                              (intptr_t)&st);
  // GetKeyState is negative while the key is down, so the second test means that Shift is up.
  if (rc == IDOK || GetKeyState(VK_SHIFT) >= 0) ResidentListFill(1, 0);
  if (rc == IDOK && st.chosen >= 0) gotoEntry(doc, st.chosen);
}

// ---- the user strings (265) ----------------------------------------------------------------

static INT_PTR CALLBACK ListUserDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      InitDialogTitle((WindowRef)dlg);
      HWND combo = GetDlgItem(dlg, IDC_LIST_USER_TEXT);
      SendMessageA(combo, CB_SETEXTENDEDUI, TRUE, 0);
      // One byte less than the buffer leaves room for the terminator.
      SendMessageA(combo, CB_LIMITTEXT, LIST_USER_STRING_SIZE - 1, 0);
      if (ListUserHistory[0]) FillComboFromList((WindowRef)combo, ListUserHistory, LIST_USER_STRINGS);
      SendMessageA(combo, CB_SETCURSEL, 0, 0);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          // Zeroed in full because the whole array is copied, not just the text. ListUserString
          // must therefore be at least this large.
          char text[LIST_USER_STRING_SIZE] = "";
          GetDlgItemTextA(dlg, IDC_LIST_USER_TEXT, text, sizeof text);
          std::memcpy(ListUserString, text, sizeof text);
          // The history is touched only when its first slot exists, both here and when the combo
          // box is filled.
          if (ListUserHistory[0])
            PushHistory(ListUserHistory, LIST_USER_STRINGS, LIST_USER_STRING_SIZE, text);
          EndDialog(dlg, IDOK);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
      }
      break;
  }
  return FALSE;
}

static void ListUserInput(Document *doc) {
  intptr_t rc = DoDialog((const void *)ListUserDialogProc, DLG_LIST_USER, activeWindow());
  UpdateAllWindows();
  // Cancel or an empty string ends here, with no list made.
  if (rc != IDOK || !ListUserString[0]) return;
  // The kind stays LIST_USER although the string may be new, so the old list is dropped before
  // runList prepares another.
  ListInvalidate();
  runList(doc, LIST_USER);
}

// Asks for a string only while there is none; later calls reuse it. ListUserInput runs the list
// itself, so it must not be run again here.
static void ListUser(Document *doc) {
  if (!ListUserString[0]) ListUserInput(doc);
  else runList(doc, LIST_USER);
}

// ---- the commands ---------------------------------------------------------------------------

static void ListFunction(Document *doc) { runList(doc, ListFunctionKind(doc)); }
static void ListPreprocessor(Document *doc) { runList(doc, LIST_PREPROCESSOR); }
static void ListMark(Document *doc) { runList(doc, LIST_MARK); }
static void ListIncludeDefine(Document *doc) { runList(doc, LIST_INCLUDE_DEFINE); }
static void ListCase(Document *doc) { runList(doc, LIST_CASE); }
static void ListStruct(Document *doc) { runList(doc, LIST_STRUCT); }
static void ListComment(Document *doc) { runList(doc, LIST_COMMENT); }
static void ListCLanguage(Document *doc) { runList(doc, LIST_CLANGUAGE); }
static void ListCaption(Document *doc) { runList(doc, LIST_CAPTION); }
// In these four the second argument is 1 for down and 0 for up, and the third is 0 for brackets
// and 1 for captions.
static void SearchBracketDown(Document *doc) { SearchSection(doc, 1, 0); }
static void SearchBracketUp(Document *doc) { SearchSection(doc, 0, 0); }
static void SearchCaptionDown(Document *doc) { SearchSection(doc, 1, 1); }
static void SearchCaptionUp(Document *doc) { SearchSection(doc, 0, 1); }

// Connects the commands to their handlers. The list handlers may receive a null document, since
// runList returns at once for it.
void ListDialogBind() {
  CommandBind(CMD_ListFunction, ListFunction);
  CommandBind(CMD_ListPreprocessor, ListPreprocessor);
  CommandBind(CMD_ListMark, ListMark);
  CommandBind(CMD_ListIncludeDefine, ListIncludeDefine);
  CommandBind(CMD_ListUser, ListUser);
  CommandBind(CMD_ListCase, ListCase);
  CommandBind(CMD_ListStruct, ListStruct);
  CommandBind(CMD_ListComment, ListComment);
  CommandBind(CMD_ListUserInput, ListUserInput);
  CommandBind(CMD_ListCLanguage, ListCLanguage);
  CommandBind(CMD_ListCaption, ListCaption);
  CommandBind(CMD_SearchBracketDown, SearchBracketDown);
  CommandBind(CMD_SearchBracketUp, SearchBracketUp);
  CommandBind(CMD_SearchCaptionDown, SearchCaptionDown);
  CommandBind(CMD_SearchCaptionUp, SearchCaptionUp);
}
