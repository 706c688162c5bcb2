// cmddlgs -- the dialogs of the command layer's commands: the key macros'
// repeat count (263), loading (218) and saving (219), the character classes
// of the width conversion (250, command BlockToZenHan), and the save page of
// the format settings (244) with its store dialog (245).  Every one runs
// through DoDialog; the work behind the buttons is in kmacro and formatset.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/formatset.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/mode.h"
#include "editor/commands/setdlg.h"
#include "editor/commands/win32/cmddlgs.h"
#include "editor/resources/dlgids.h"
#include "editor/store/dlghelp.h"
#include "editor/store/error.h"
#include "editor/store/sub.h"
#include "lib/modid.h"

// Runs the command layer's dialogs and hands their input to kmacro and formatset. The procedures
// get their data from file-level variables, as the DoDialog calls pass no parameter: CountRun, the
// Entries list and SelectedFormat must be set before the dialog that reads them opens. Loading,
// saving and storing happen while the dialog is still up, and it closes only when they succeed, so
// the user can correct the input and try again. BindCommandDialogs makes the dialogs reachable
// from outside.
MODULE_ID("cmddlgs", 1);

// The active document window owns the dialog; with no document open, the MDI client does.
static WindowRef dialogOwner() {
  WindowRef w = Host.activeDocWindow();
  return w ? w : Host.mdiClient();
}

// ---- 263: how many times ------------------------------------------------------------

static struct {
  // The caller's buffer, borrowed while dialog 263 runs; size includes the terminator.
  char *text;
  int size;
} CountRun;

static INT_PTR CALLBACK KeyMacroCountProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialogTitle((WindowRef)d);
      // One less than the buffer, leaving room for the terminator.
      SendDlgItemMessageA(d, IDC_KMCOUNT_TEXT, EM_LIMITTEXT, (WPARAM)(CountRun.size - 1), 0);
      SetDlgItemTextA(d, IDC_KMCOUNT_TEXT, CountRun.text);
      // Selects the whole text, so that typing replaces the old count.
      SendDlgItemMessageA(d, IDC_KMCOUNT_TEXT, EM_SETSEL, 0, -1);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // The buffer is written only on OK, so Cancel leaves the caller's text as it was. The
          // text is not checked to be a number here.
          GetDlgItemTextA(d, IDC_KMCOUNT_TEXT, CountRun.text, CountRun.size);
          EndDialog(d, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(d, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// Returns 1 for OK with the new text in place, 0 for Cancel.
static int askCount(char *text, int size) {
  CountRun = {text, size};
  return (int)DoDialog((const void *)KeyMacroCountProc, DLG_KEYMACRO_COUNT, dialogOwner());
}

// ---- 218 and 219: the file list ---------------------------------------------------------

static char (*Entries)[KEYMACRO_ENTRY];  // while a key-macro dialog runs
// Number of filled rows in Entries; selectedEntry uses it as its upper bound.
static int EntryCount;

// Fills the list control; the count.
static int fillFileList(HWND d, int listId) {
  HWND list = GetDlgItem(d, listId);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  // The files are listed anew on each call, so the same function serves the first fill and the
  // refresh after a delete. Rows and list lines share their index, so the list box must not sort.
  EntryCount = Entries ? KeyMacroListFiles(Entries, KEYMACRO_LIST_MAX) : 0;
  for (int i = 0; i < EntryCount; i++) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)Entries[i]);
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  SetFixedFont((WindowRef)d, listId);
  return EntryCount;
}

// The selected entry's name and comment; 0 when none is selected.
static int selectedEntry(HWND d, int listId, char *name, char *comment) {
  LRESULT i = SendDlgItemMessageA(d, listId, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL gives LB_ERR (-1) when nothing is selected, which the first test catches.
  if (i < 0 || i >= EntryCount) return 0;
  KeyMacroEntryParts(Entries[i], name, comment);
  return 1;
}

// A double-click falls through to the OK case. It arrives with the list's id, so it loads like OK,
// and only the run button passes 1 as the second argument of KeyMacroLoadNamed.
static INT_PTR loadCommand(HWND d, int id, int code) {
  char name[KEYMACRO_NAME_COLUMN + 1], comment[KEYMACRO_ENTRY];
  switch (id) {
    case IDC_KMLOAD_LIST:
      if (code != LBN_DBLCLK) return TRUE;
      [[fallthrough]];
    case IDOK:
    case IDC_KMLOAD_RUN:
      if (selectedEntry(d, IDC_KMLOAD_LIST, name, comment) &&
          KeyMacroLoadNamed(name, id == IDC_KMLOAD_RUN))
        EndDialog(d, 1);
      return TRUE;
    case IDC_KMLOAD_DELETE:
      // The && chain sets the order: the list is refilled only after a successful delete, and the
      // dialog closes only when that leaves no file to choose.
      if (selectedEntry(d, IDC_KMLOAD_LIST, name, comment) && KeyMacroDeleteNamed(name) &&
          fillFileList(d, IDC_KMLOAD_LIST) == 0) {
        Beep();
        EndDialog(d, 0);
      }
      return TRUE;
    case IDCANCEL:
      EndDialog(d, 0);
      return TRUE;
  }
  return FALSE;
}

static INT_PTR CALLBACK KeyMacroLoadProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialogTitle((WindowRef)d);
      // With no file to load the dialog ends at once with a beep.
      if (fillFileList(d, IDC_KMLOAD_LIST) == 0) {
        Beep();
        EndDialog(d, 0);
      }
      return TRUE;
    case WM_COMMAND:
      return loadCommand(d, LOWORD(wParam), HIWORD(wParam));
  }
  return FALSE;
}

// The status line of the save dialog for the control that has the focus.
static const char *saveHelpText(int id) {
  switch (id) {
    case IDC_KMSAVE_NAME: return "保存するファイル名を60文字以内で入力してください";
    case IDC_KMSAVE_COMMENT: return "コメントを入力してください";
    case IDC_KMSAVE_LIST: return "リターンを押すとファイル名・コメントを上にコピーします";
    case IDOK: return "ディスクに保存します";
  }
  return nullptr;
}

// A null focus or a control without a text leaves the status line as it is.
static void showSaveHelp(HWND d, HWND focus) {
  const char *text = focus ? saveHelpText(GetDlgCtrlID(focus)) : nullptr;
  if (text) SetDlgItemTextA(d, IDC_DLG_STATUS, text);
}

// The name field's help text states the same limit of 60, so the two must change together.
enum { KEYMACRO_FIELD_MAX = 60, WMU_SAVE_FOCUS = WM_APP + 19 };

static INT_PTR saveCommand(HWND d, int id, int code) {
  switch (id) {
    case IDC_KMSAVE_NAME:
    case IDC_KMSAVE_COMMENT:
    case IDC_KMSAVE_LIST:
      // Edit controls and list boxes report gaining the focus with different codes (EN_SETFOCUS is
      // 0x0100, LBN_SETFOCUS is 4), hence the two tests.
      if (code == EN_SETFOCUS || (id == IDC_KMSAVE_LIST && code == LBN_SETFOCUS))
        showSaveHelp(d, GetDlgItem(d, id));
      return TRUE;
    case IDOK: {
      // OK notifies its focus too (BS_NOTIFY): only a click (or Enter) saves.
      if (code == BN_SETFOCUS) showSaveHelp(d, GetDlgItem(d, IDOK));
      if (code != BN_CLICKED) return TRUE;
      char name[KEYMACRO_ENTRY], comment[KEYMACRO_ENTRY];
      // Enter sends IDOK but leaves the focus on the list, while a mouse click moves it to the
      // button first. The focus thus tells copying an entry up from saving.
      if (GetFocus() == GetDlgItem(d, IDC_KMSAVE_LIST)) {  // Enter on the list copies
        if (selectedEntry(d, IDC_KMSAVE_LIST, name, comment)) {
          SetDlgItemTextA(d, IDC_KMSAVE_NAME, name);
          SetDlgItemTextA(d, IDC_KMSAVE_COMMENT, comment);
        }
        return TRUE;
      }
      // The + 1 is for the terminator, so both buffers need at least 61 bytes; KEYMACRO_ENTRY must
      // not fall below that.
      GetDlgItemTextA(d, IDC_KMSAVE_NAME, name, KEYMACRO_FIELD_MAX + 1);
      GetDlgItemTextA(d, IDC_KMSAVE_COMMENT, comment, KEYMACRO_FIELD_MAX + 1);
      // A failed save keeps the dialog open with the name and comment still in their fields.
      if (KeyMacroSaveNamed(name, comment)) EndDialog(d, 1);
      return TRUE;
    }
    case IDCANCEL:
      EndDialog(d, 0);
      return TRUE;
  }
  return FALSE;
}

static INT_PTR CALLBACK KeyMacroSaveProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialogTitle((WindowRef)d);
      SendDlgItemMessageA(d, IDC_KMSAVE_NAME, EM_LIMITTEXT, KEYMACRO_FIELD_MAX, 0);
      SendDlgItemMessageA(d, IDC_KMSAVE_COMMENT, EM_LIMITTEXT, KEYMACRO_FIELD_MAX, 0);
      // Unlike loading, saving makes sense without existing files, so an empty list is only
      // disabled.
      if (fillFileList(d, IDC_KMSAVE_LIST) == 0) EnableWindow(GetDlgItem(d, IDC_KMSAVE_LIST), FALSE);
      showSaveHelp(d, GetDlgItem(d, IDC_KMSAVE_NAME));
      return TRUE;
    case WM_COMMAND:
      return saveCommand(d, LOWORD(wParam), HIWORD(wParam));
  }
  return FALSE;
}

// A key-macro dialog runs over a file list of its own, with the IME closed.
static int beginFileDialog(int *imeWasOpen) {
  // On failure nothing has been changed yet: the callers return without endFileDialog, and the IME
  // is not touched.
  Entries = (char(*)[KEYMACRO_ENTRY])AllocZero(sizeof(*Entries) * KEYMACRO_LIST_MAX);
  if (!Entries) {
    TRACE0();
    return 0;
  }
  *imeWasOpen = DocumentImeOpen(0);
  return 1;
}

// Undoes a successful beginFileDialog. Clearing pointer and count together makes fillFileList and
// selectedEntry treat the list as empty.
static void endFileDialog(int imeWasOpen) {
  if (imeWasOpen) DocumentImeOpen(1);
  std::free(Entries);
  Entries = nullptr;
  EntryCount = 0;
}

static void loadDialog() {
  int ime = 0;
  if (!beginFileDialog(&ime)) return;
  // The result is not needed, since loadCommand has already loaded the macro by the time the
  // dialog ends.
  DoDialog((const void *)KeyMacroLoadProc, DLG_KEYMACRO_LOAD, dialogOwner());
  endFileDialog(ime);
}

static void saveDialog() {
  int ime = 0;
  if (!beginFileDialog(&ime)) return;
  DoDialog((const void *)KeyMacroSaveProc, DLG_KEYMACRO_SAVE, dialogOwner());
  endFileDialog(ime);
}

// ---- 250: the classes of the width conversion ------------------------------------------

static const struct {
  // Pairs each check box with the setting it shows; a new class needs only a row here and a
  // control in the dialog.
  int id;
  int32_t *setting;
} ZenHanBoxes[] = {
    {IDC_ZENHAN_DIGIT, &ZenHanDigit}, {IDC_ZENHAN_ALPHA, &ZenHanAlpha},
    {IDC_ZENHAN_KIGOU, &ZenHanKigou}, {IDC_ZENHAN_KANA, &ZenHanKana},
    {IDC_ZENHAN_SPACE, &ZenHanSpace},
};

INT_PTR CALLBACK ZenHanDialogProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialogTitle((WindowRef)d);
      for (const auto &b : ZenHanBoxes)
        CheckDlgButton(d, b.id, *b.setting ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // The settings change only here, all at once; Cancel leaves them alone. The comparison
          // stores plain 0 or 1.
          for (const auto &b : ZenHanBoxes) *b.setting = IsDlgButtonChecked(d, b.id) == BST_CHECKED;
          EndDialog(d, 0);
          return TRUE;
        case IDCANCEL:
          EndDialog(d, -1);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

static void BlockToZenHan(Document *) {
  DoDialog((const void *)ZenHanDialogProc, DLG_ZENHAN, dialogOwner());
}

// ---- 244 and 245: saving, deleting and loading format settings ---------------------------

static int FormatCount() { return FormatSettings ? 10 : 0; }

// Rebuilds the lines from FormatSettings, selects SelectedFormat and sets the buttons to match.
// Without FormatSettings the list stays empty.
static void fillFormatList(HWND d) {
  HWND list = GetDlgItem(d, IDC_FMTSAVE_LIST);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < FormatCount(); i++) {
    char line[96];
    // Numbers the ten settings 1 to 9 and then 0: index 0 shows 1, index 9 shows (9 + 1) % 10 = 0.
    // The fixed widths need 63 characters, and longer fields are cut at 95.
    std::snprintf(line, sizeof line, "%d:%-20s %-40s", (i + 1) % 10, FormatSettings[i].comment,
                  FormatSettings[i].patterns);
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)line);
  }
  SetFixedFont((WindowRef)d, IDC_FMTSAVE_LIST);
  SendMessageA(list, LB_SETCURSEL, (WPARAM)SelectedFormat, 0);
  // Deleting and loading make sense only for a slot that holds a setting; storing is possible in
  // an empty one too.
  int used = SelectedFormat >= 0 && FormatSettingInUse(SelectedFormat);
  EnableWindow(GetDlgItem(d, IDC_FMTSAVE_DELETE), used);
  EnableWindow(GetDlgItem(d, IDC_FMTSAVE_LOAD), used);
}

// Returns the selected index, or -1 when there is no selection or no settings exist.
static int selectedFormat(HWND d) {
  LRESULT i = SendDlgItemMessageA(d, IDC_FMTSAVE_LIST, LB_GETCURSEL, 0, 0);
  return i >= 0 && i < FormatCount() ? (int)i : -1;
}

INT_PTR CALLBACK FormatStoreDialogProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  // The slot to store in; formatPageCommand sets SelectedFormat before it opens this dialog.
  int i = SelectedFormat;
  switch (message) {
    case WM_INITDIALOG:
      InitDialogTitle((WindowRef)d);
      SendDlgItemMessageA(d, IDC_FMTSTORE_COMMENT, EM_LIMITTEXT, FORMAT_COMMENT_SIZE - 1, 0);
      SendDlgItemMessageA(d, IDC_FMTSTORE_PATTERNS, EM_LIMITTEXT, FORMAT_PATTERNS_SIZE - 1, 0);
      SetDlgItemPrintf((WindowRef)d, IDC_FMTSTORE_NUMBER, "設定番号 %d に保存します", i + 1);
      // Offers the slot's present comment and patterns for editing, so storing over a setting
      // starts from its old values.
      if (i >= 0 && i < FormatCount()) {
        SetDlgItemTextA(d, IDC_FMTSTORE_COMMENT, FormatSettings[i].comment);
        SetDlgItemTextA(d, IDC_FMTSTORE_PATTERNS, FormatSettings[i].patterns);
      }
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          char comment[FORMAT_COMMENT_SIZE], patterns[FORMAT_PATTERNS_SIZE];
          GetDlgItemTextA(d, IDC_FMTSTORE_COMMENT, comment, sizeof comment);
          GetDlgItemTextA(d, IDC_FMTSTORE_PATTERNS, patterns, sizeof patterns);
          // Patterns are required; an empty field beeps and keeps the dialog open. The comment may
          // be empty.
          if (!patterns[0]) {
            Beep();
            return TRUE;
          }
          if (StoreFormatSetting((WindowRef)d, comment, patterns, i)) EndDialog(d, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(d, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// After a save, a delete or a load the page's Cancel reads "終了".
static void formatDone(HWND d) {
  // What was done is already in effect and closing the page does not take it back.
  SetDlgItemTextA(d, IDCANCEL, "終了");
  fillFormatList(d);
}

// The selection is read afresh for each command; i is -1 when no line is selected, and store,
// delete and load then do nothing further.
static INT_PTR formatPageCommand(HWND d, int id, int code) {
  int i = selectedFormat(d);
  switch (id) {
    case IDC_FMTSAVE_LIST:
      if (code == LBN_SELCHANGE) {
        // The same rule as in fillFormatList, applied again when the selection moves.
        int used = i >= 0 && FormatSettingInUse(i);
        EnableWindow(GetDlgItem(d, IDC_FMTSAVE_DELETE), used);
        EnableWindow(GetDlgItem(d, IDC_FMTSAVE_LOAD), used);
      }
      return TRUE;
    case IDC_FMTSAVE_STORE:
      // Must come before DoDialog, because FormatStoreDialogProc takes its slot from this
      // variable.
      SelectedFormat = i;
      if (i >= 0 && DoDialog((const void *)FormatStoreDialogProc, DLG_FORMAT_STORE,
                             (WindowRef)d) == 1)
        formatDone(d);
      return TRUE;
    case IDC_FMTSAVE_DELETE:
      if (i < 0) return TRUE;
      // Deleting uses the same call as storing, with null for comment and patterns, and only after
      // the user answers yes.
      if (MessageDialogPrintfOwner((WindowRef)d, "設定の削除", 108, 405,
                                   "書式設定 %u を削除してもよろしいですか？", i + 1) == IDYES &&
          StoreFormatSetting((WindowRef)d, nullptr, nullptr, i))
        formatDone(d);
      return TRUE;
    case IDC_FMTSAVE_LOAD:
      if (i < 0) return TRUE;
      SelectedFormat = i;
      if (MessageDialogPrintf("設定の読み込み", 108, 0,
                              "%d 番の書式設定を読み込みます\nよろしいですか？", i + 1) == IDYES) {
        // The input is dispatched before the document is looked up; without a document nothing is
        // loaded.
        DispatchInput(Host.activeDocWindow(), 0, INPUT_MAKE_CURRENT);
        Document *doc = Host.viewWindow(Host.activeDocWindow());
        if (doc) LoadFormatSetting(doc, i);
        formatDone(d);
      }
      return TRUE;
    case IDCANCEL:
      EndDialog(d, 0);
      return TRUE;
  }
  return FALSE;
}

// Keeps no state of its own: the list is filled from FormatSettings and SelectedFormat at the
// start and after each completed action.
INT_PTR CALLBACK FormatSavePageProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      fillFormatList(d);
      return TRUE;
    case WM_COMMAND:
      return formatPageCommand(d, LOWORD(wParam), HIWORD(wParam));
  }
  return FALSE;
}

// ---- binding ----------------------------------------------------------------------------

void BindCommandDialogs() {
  // kmacro reaches its three dialogs through these pointers, which is why the functions themselves
  // can stay static.
  KeyMacroDialog.askCount = askCount;
  KeyMacroDialog.loadDialog = loadDialog;
  KeyMacroDialog.saveDialog = saveDialog;
  CommandBind(CMD_BlockToZenHan, BlockToZenHan);
  BindSettingsDialogs();
}
