// finddlg -- the windows of the find and replace commands: the find dialog
// (205) with its incremental search, the replace dialog (207), the
// confirmation bar (211), the replace-all box (212), the display of a match
// and the refill of a find combo from the history.  The work behind every
// button is find.cpp's; these procedures move texts and check marks between
// the controls and it.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/resources/dlgids.h"
#include "editor/search/find/find.h"
#include "editor/search/regexp.h"
#include "editor/search/search.h"
#include "editor/search/searchhost.h"
#include "editor/store/document.h"
#include "editor/store/geom.h"
#include "editor/store/rows.h"
#include "editor/store/sub.h"
#include "lib/modid.h"

// Connects the find commands to modal dialogs. FindDialogsInstall hooks the Run functions and
// ShowMatch into FindDialog and SearchHook; the command flow calls through those hooks and waits
// while a dialog is open. The find and replace procedures read their controls into buffers and a
// FindBoxes, hand them to the accept functions, and close on OK only when the text was taken. The
// confirmation bar and the replace-all box work on ConfirmDoc and All instead, which the Run
// functions must fill before DoDialog because WM_INITDIALOG already uses them.
MODULE_ID("finddlg", 1);

enum {
  PASS_TIMER = 1,
  PASS_TIMER_MS = 50,
  WMU_FIND_IDLE = 3024,  // the frame posts it to a dialog while its modal loop idles
};

static WindowRef activeWindow() { return Host.activeDocWindow(); }
// Makes the active window's document current first and then reads the global, so the result
// belongs to the window the user sees. The order matters: CurrentDocument read before the dispatch
// could still name another document.
static Document *dialogDoc() {
  DispatchInput(activeWindow(), 0, INPUT_MAKE_CURRENT);
  return CurrentDocument;
}
// Null for a missing document, one without a window, or one whose firstWindow is the
// DOC_BUFFER_NO_WINDOW marker, which must not be used as a handle. Callers test for null before
// they draw or move anything.
static HWND docHwnd(Document *doc) {
  return doc && doc->firstWindow && doc->firstWindow != DOC_BUFFER_NO_WINDOW ? (HWND)doc->firstWindow
                                                                            : nullptr;
}

// A control the dialog does not have reads as unchecked, which lets readBoxes ask for the boxes of
// both dialogs.
static bool checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
static void check(HWND dlg, int id, int on) { CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED); }

// ---- the find combos --------------------------------------------------------------

static void fillCombo(HWND combo, char **history, bool select) {
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  // The first null entry ends the history; an empty string is skipped but does not end it.
  for (int i = 0; i < SEARCH_HISTORY && history[i]; i++)
    if (history[i][0]) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)history[i]);
  if (select && SendMessageA(combo, CB_GETCOUNT, 0, 0) > 0) SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

void FillFindCombo(WindowRef combo) {
  if (combo) fillCombo((HWND)combo, FindHistory, true);
}

static void prepareCombo(HWND dlg, int id, char **history, bool select) {
  HWND combo = GetDlgItem(dlg, id);
  SendMessageA(combo, CB_SETEXTENDEDUI, TRUE, 0);
  SendMessageA(combo, WM_SETFONT, (WPARAM)GetStockObject(ANSI_FIXED_FONT), FALSE);
  // The limit holds only for what the user types. A pre-fill set by program may be longer, up to
  // 73 bytes, so the accept functions still have to check the length.
  SendMessageA(combo, CB_LIMITTEXT, FIND_TEXT_MAX, 0);
  fillCombo(combo, history, select);
}

static void comboText(HWND dlg, int id, char *out, int size) {
  out[0] = 0;
  GetDlgItemTextA(dlg, id, out, size);
}

// The text the combo is about to show: after a choice in its list the edit
// field is not updated yet.
static void comboChoice(HWND dlg, int id, char *out, int size) {
  HWND combo = GetDlgItem(dlg, id);
  LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  LRESULT n = sel == CB_ERR ? CB_ERR : SendMessageA(combo, CB_GETLBTEXTLEN, sel, 0);
  // CB_GETLBTEXT copies without a bound, so the length is checked first. With size 128 an entry of
  // 127 bytes just fits with its terminator; one of 128 falls back to the edit field's text, which
  // is cut to the buffer. No selection takes the same way.
  if (n == CB_ERR || n >= size) {
    comboText(dlg, id, out, size);
    return;
  }
  SendMessageA(combo, CB_GETLBTEXT, sel, (LPARAM)out);
}

// Lets Enter close an open list instead of accepting the dialog. The focus is usually in the edit
// control inside the combo, so the walk climbs parents until it reaches a direct child of the
// dialog. Returns true when it closed a list, and the caller then does nothing more.
static bool listDropped(HWND dlg) {
  HWND combo = GetFocus();
  while (combo && GetParent(combo) != dlg) combo = GetParent(combo);
  if (!combo) return false;
  char cls[16];
  if (!GetClassNameA(combo, cls, sizeof cls) || lstrcmpiA(cls, "ComboBox")) return false;
  if (!SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) return false;
  SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
  return true;
}

static void takeIn(HWND dlg, int replace) {
  char field[FIND_PREFILL_SIZE + 1];
  comboText(dlg, IDC_FIND_TEXT, field, sizeof field);
  // On 0 the field is left untouched, so the user's caret and selection stay as they are.
  if (!TakeInChar(dialogDoc(), replace, field, sizeof field)) return;
  SetDlgItemTextA(dlg, IDC_FIND_TEXT, field);
  int end = (int)std::strlen(field);
  // Start and end are equal, so nothing is selected and the caret stands behind the last byte; the
  // next typed character is appended instead of replacing the text.
  SendDlgItemMessageA(dlg, IDC_FIND_TEXT, CB_SETEDITSEL, 0, MAKELPARAM(end, end));
}

// ---- dialog 205 --------------------------------------------------------------------

static const int IncrementalDisables[] = {IDC_FIND_TAKEIN, IDC_FIND_STOPMARK, IDC_FIND_WORD,
                                          IDC_FIND_UP, IDC_FIND_RESTORE};

// Follows SearchOptions.incremental, not the check box, so it must be called after each change of
// the option.
static void incrementalEnabling(HWND dlg) {
  BOOL on = !SearchOptions.incremental;
  for (int id : IncrementalDisables) EnableWindow(GetDlgItem(dlg, id), on);
}

static void readBoxes(HWND dlg, FindBoxes *b) {
  b->caseSensitive = checked(dlg, IDC_FIND_CASE);
  b->word = checked(dlg, IDC_FIND_WORD);
  b->stopMark = checked(dlg, IDC_FIND_STOPMARK);
  b->equivalence = checked(dlg, IDC_FIND_EQUIV);
  b->restore = checked(dlg, IDC_FIND_RESTORE);
  b->incremental = checked(dlg, IDC_FIND_INCREMENTAL);
  b->fromTop = checked(dlg, IDC_REPLACE_FROMTOP);
  b->goBack = checked(dlg, IDC_REPLACE_GOBACK);
}

static void openCommon(HWND dlg, int replace) {
  InitDialogTitle((WindowRef)dlg);
  FindBoxes b;
  FindDialogOpening(dialogDoc(), replace, &b);
  check(dlg, IDC_FIND_CASE, b.caseSensitive);
  check(dlg, IDC_FIND_WORD, b.word);
  check(dlg, IDC_FIND_STOPMARK, b.stopMark);
  check(dlg, IDC_FIND_EQUIV, b.equivalence);
  // Restore starts unchecked at every opening; it is a choice for one search.
  check(dlg, IDC_FIND_RESTORE, 0);
  if (replace) {
    check(dlg, IDC_REPLACE_FROMTOP, b.fromTop);
    check(dlg, IDC_REPLACE_GOBACK, b.goBack);
  } else {
    check(dlg, IDC_FIND_INCREMENTAL, b.incremental);
  }
  prepareCombo(dlg, IDC_FIND_TEXT, FindHistory, true);
  // Must come after prepareCombo, whose CB_SETCURSEL puts the newest history entry into the field
  // and would overwrite the pre-fill.
  if (FindPrefill[0]) SetDlgItemTextA(dlg, IDC_FIND_TEXT, FindPrefill);
  // Without a table there is nothing to compare with, so the box is cleared as well as disabled;
  // readBoxes would still read a disabled box as checked.
  if (!EquivalenceTable) {
    check(dlg, IDC_FIND_EQUIV, 0);
    EnableWindow(GetDlgItem(dlg, IDC_FIND_EQUIV), FALSE);
  }
}

// Brackets one search step as the frame does for a command. The window is fetched once so that
// both dispatches name the same one, and CurrentDocument is read only after the first dispatch.
// The closing dispatch is sent even when there is no document.
static void incrementalStep(HWND dlg, const char *text) {
  WindowRef w = activeWindow();
  DispatchInput(w, 0, INPUT_BEFORE_EDIT);
  Document *doc = CurrentDocument;
  if (doc) IncrementalStep(doc, text, checked(dlg, IDC_FIND_CASE), checked(dlg, IDC_FIND_EQUIV));
  DispatchInput(w, 0, INPUT_AFTER_EDIT);
}

static void acceptFind(HWND dlg, int button) {
  // Only IDOK is tested, since Enter arrives as IDOK; the Up button is always a deliberate choice.
  if (button == IDOK && listDropped(dlg)) return;
  // The buffer is larger than FIND_TEXT_MAX, so an overlong text reaches FindDialogAccept with its
  // excess and can be refused, not silently cut to a valid length.
  char text[FIND_FIELD_READ];
  comboText(dlg, IDC_FIND_TEXT, text, sizeof text);
  FindBoxes b;
  readBoxes(dlg, &b);
  if (FindDialogAccept(text, &b, button == IDOK ? FIND_DOWN : FIND_UP))
    EndDialog(dlg, button == IDOK ? FIND_DOWN : FIND_UP);
}

static INT_PTR CALLBACK FindDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      openCommon(dlg, 0);
      incrementalEnabling(dlg);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wp), code = HIWORD(wp);
      char text[FIND_FIELD_READ];
      switch (id) {
        case IDOK:
        case IDC_FIND_UP: acceptFind(dlg, id); return TRUE;
        case IDCANCEL: EndDialog(dlg, -1); return TRUE;
        case IDC_FIND_TAKEIN: takeIn(dlg, 0); return TRUE;
        case IDC_FIND_INCREMENTAL:
          // Takes effect at the click, not at OK, because the enabling and the CBN_EDITCHANGE
          // branch below read the option itself.
          SearchOptions.incremental = checked(dlg, IDC_FIND_INCREMENTAL);
          incrementalEnabling(dlg);
          SetFocus(GetDlgItem(dlg, IDC_FIND_TEXT));
          return TRUE;
        // A changed box can change what matches, so the same text is searched again at once.
        case IDC_FIND_CASE:
        case IDC_FIND_EQUIV:
          if (SearchOptions.incremental) {
            comboText(dlg, IDC_FIND_TEXT, text, sizeof text);
            incrementalStep(dlg, text);
          }
          return TRUE;
        case IDC_FIND_TEXT:
          if (!SearchOptions.incremental) break;
          if (code == CBN_EDITCHANGE) {
            comboText(dlg, IDC_FIND_TEXT, text, sizeof text);
            incrementalStep(dlg, text);
          } else if (code == CBN_SELCHANGE) {
            // CBN_SELCHANGE comes before the edit field is updated; comboText would still give the
            // previous text here.
            comboChoice(dlg, IDC_FIND_TEXT, text, sizeof text);
            incrementalStep(dlg, text);
          }
          return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

// ---- dialog 207 --------------------------------------------------------------------

static INT_PTR CALLBACK ReplaceDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      openCommon(dlg, 1);
      // The replacement field gets its list but no selected entry, so an old replacement is not
      // put in unasked.
      prepareCombo(dlg, IDC_REPLACE_TEXT, ReplaceHistory, false);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          if (listDropped(dlg)) return TRUE;
          char find[REPLACE_FIELD_READ], repl[REPLACE_FIELD_READ];
          comboText(dlg, IDC_FIND_TEXT, find, sizeof find);
          comboText(dlg, IDC_REPLACE_TEXT, repl, sizeof repl);
          FindBoxes b;
          readBoxes(dlg, &b);
          b.incremental = 0;
          if (ReplaceDialogAccept(find, repl, &b)) EndDialog(dlg, FIND_DOWN);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, -1); return TRUE;
        case IDC_FIND_TAKEIN: takeIn(dlg, 1); return TRUE;
      }
      break;
  }
  return FALSE;
}

static int RunFindDialog(int replace) {
  if (replace) return (int)DoDialog((const void *)ReplaceDialogProc, DLG_REPLACE, activeWindow());
  return (int)DoDialog((const void *)FindDialogProc, DLG_FIND, activeWindow());
}

// ---- dialog 211 --------------------------------------------------------------------

static Document *ConfirmDoc;

static void showConfirmCount(HWND dlg) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld個置換", (long)ReplaceCount);
  SetDlgItemTextA(dlg, IDC_CONFIRM_COUNT, text);
}

// The bar below the document window's text, where it hides the least.
static void placeBar(HWND dlg) {
  HWND w = docHwnd(ConfirmDoc);
  RECT doc, me;
  if (!w || !GetWindowRect(w, &doc) || !GetWindowRect(dlg, &me)) return;
  int width = me.right - me.left, height = me.bottom - me.top;
  int x = doc.right - width, y = doc.bottom - height;
  if (x < doc.left) x = doc.left;
  if (y < doc.top) y = doc.top;
  SetWindowPos(dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Shared by Cancel and by a refused replacement, so both leave the document in the same state: no
// match shown, undo grouping off, and a repaint to remove the highlight.
static void cancelConfirm(HWND dlg) {
  EndDialog(dlg, FIND_CANCEL);
  if (!ConfirmDoc) return;
  ConfirmDoc->matchShown = 0;
  ConfirmDoc->undoGrouping = 0;
  InvalidateDoc(ConfirmDoc);
}

static INT_PTR CALLBACK ConfirmDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      InitDialogTitle((WindowRef)dlg);
      showConfirmCount(dlg);
      char what[2 * SEARCH_TEXT_SIZE + 16];
      std::snprintf(what, sizeof what, "%s[%s]→[%s]", EquivalenceUsed ? "※" : "", LastFind,
                    LastRReplace);
      SetDlgItemTextA(dlg, IDC_CONFIRM_WHAT, what);
      placeBar(dlg);
      if (ReplaceAllNoAsk) {
        // Posted, so the replacement runs after the dialog has finished opening. The flag is
        // cleared here and therefore serves one bar only.
        PostMessageA(dlg, WM_COMMAND, CONFIRM_ALL, 0);
        ReplaceAllNoAsk = 0;
      }
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wp);
      switch (id) {
        case IDOK:
        case CONFIRM_ALL:
        case CONFIRM_ONE:
          // All three buttons replace the current match first; they differ in what follows.
          // CONFIRM_ALL closes and leaves the remaining matches to the replace-all box,
          // CONFIRM_ONE closes, and IDOK moves to the next match and keeps the bar open until none
          // is found.
          if (!ReplaceCurrentMatch(ConfirmDoc)) {
            cancelConfirm(dlg);
            return TRUE;
          }
          showConfirmCount(dlg);
          if (id == CONFIRM_ALL) {
            ConfirmDoc->undoGrouping = 1;
            EndDialog(dlg, CONFIRM_ALL);
          } else if (id == CONFIRM_ONE) {
            EndDialog(dlg, CONFIRM_ONE);
          } else if (ReplaceSearchNext(ConfirmDoc, 0) != SEARCH_FOUND) {
            EndDialog(dlg, id);
          }
          return TRUE;
        case CONFIRM_SKIP:
          // Passes 1 because the match is still in the text; without the skip the search could
          // find it again.
          if (ReplaceSearchNext(ConfirmDoc, 1) != SEARCH_FOUND) EndDialog(dlg, id);
          return TRUE;
        case IDCANCEL: cancelConfirm(dlg); return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

static int RunConfirm(Document *doc) {
  ConfirmDoc = doc;
  int r = (int)DoDialog((const void *)ConfirmDialogProc, DLG_REPLACE_CONFIRM, activeWindow());
  ConfirmDoc = nullptr;
  FindDialogResult = r;
  return r;
}

// ---- dialog 212 --------------------------------------------------------------------

static struct {
  Document *doc;
  ReplaceAllState st;
  bool busy;   // a pass runs (the re-entry guard)
  // Set by Cancel or the last pass. EndDialog does not remove the window at once, and this keeps a
  // timer or idle message still in the queue from starting another pass.
  bool done;
  HWND dialog;
} All;

static int inputWaiting() {
  // The high word tells what is in the queue now; the low word would tell only what was added
  // since the last call. Timer messages are not in the mask, so the box's own timer does not make
  // a pass yield.
  return HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE)) != 0;
}

static void showAllCount(int32_t n) {
  if (!All.dialog) return;
  char text[32];
  std::snprintf(text, sizeof text, "%ld", (long)n);
  SetDlgItemTextA(All.dialog, IDC_REPLACEALL_COUNT, text);
  // A pass does not return to the message loop between counts, so the number has to be painted at
  // once.
  UpdateWindow(GetDlgItem(All.dialog, IDC_REPLACEALL_COUNT));
}

static void runPass(HWND dlg) {
  if (All.busy || All.done) return;
  All.busy = true;
  int more = ReplaceAllPass(All.doc, &All.st);
  // The callback reports only some counts, so the exact one is shown after each pass: with 47
  // replacements the last reported could be 40.
  showAllCount(ReplaceCount);
  All.busy = false;
  if (!more) {
    All.done = true;
    EndDialog(dlg, 1);
  }
}

static INT_PTR CALLBACK ReplaceAllDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      InitDialogTitle((WindowRef)dlg);
      All.dialog = dlg;
      showAllCount(ReplaceCount);
      SetTimer(dlg, PASS_TIMER, PASS_TIMER_MS, nullptr);  // when the frame's idle calls do not come
      // Starts the first pass without waiting 50 ms for the timer.
      PostMessageA(dlg, WMU_FIND_IDLE, 0, 0);
      return TRUE;
    case WMU_FIND_IDLE:
    case WM_TIMER:
      runPass(dlg);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDCANCEL:
          All.done = true;
          EndDialog(dlg, FIND_CANCEL);
          return TRUE;
        case IDC_REPLACEALL_FAST:
          // Checked means the document window is not redrawn during the run; RunReplaceAll turns
          // redrawing on again however the box was closed.
          if (HWND w = docHwnd(All.doc)) Host.setRedraw((WindowRef)w, !checked(dlg, IDC_REPLACEALL_FAST));
          return TRUE;
      }
      break;
    case WM_DESTROY:
      KillTimer(dlg, PASS_TIMER);
      All.dialog = nullptr;
      break;
  }
  return FALSE;
}

static void RunReplaceAll(Document *doc) {
  All.doc = doc;
  All.st = {};
  All.st.inputWaiting = inputWaiting;
  All.st.showCount = showAllCount;
  All.busy = All.done = false;
  DoDialog((const void *)ReplaceAllDialogProc, DLG_REPLACE_ALL, activeWindow());
  if (HWND w = docHwnd(doc)) {
    Host.setRedraw((WindowRef)w, 1);
    InvalidateDoc(doc);
  }
  // Runs after the box is gone but before All.doc is cleared, and gets the state because markStop
  // tells how the last scan ended.
  ReplaceAllDone(doc, &All.st);
  All.doc = nullptr;
}

// ---- the match --------------------------------------------------------------------

// A match is repainted at once (the lines from the cursor's to the match
// end's); an empty one inverts the cell at the cursor.  A replace-all pass
// repaints once a stretch instead.
static void ShowMatch(Document *doc, int empty) {
  HWND w = docHwnd(doc);
  if (!w || ReplaceAllPassRunning) return;
  for (int32_t row = doc->cursorRow; row <= doc->anchorRow; row++) InvalidateRows(doc, row, 0);
  // Paints now, before the cell is inverted below; a paint still pending would wipe out the
  // inversion.
  UpdateWindow(w);
  if (!empty) return;
  RowInfo r;
  if (!GetRows(doc, doc->cursorRow, 1, &r, nullptr)) return;
  int32_t column = CursorColumn(doc, &r);
  GeomRect g;
  // Until the RECT is built, right and bottom hold a width and a height. With column 12,
  // leftColumn 10 and cells 8 wide, the cell starts 16 pixels right of the text's left edge.
  g.left = LineNumberAreaWidth(doc) + TextLeftOffset(doc) + (column - doc->leftColumn) * doc->cellWidth;
  g.top = TextTopOffset(doc) + (doc->cursorRow - doc->topRow) * doc->rowHeight;
  g.right = doc->cellWidth;
  g.bottom = doc->rowHeight;
  SwapRectAxes(doc, &g);
  RECT rc = {g.left, g.top, g.left + g.right, g.top + g.bottom};
  if (HDC dc = GetDC(w)) {
    InvertRect(dc, &rc);
    ReleaseDC(w, dc);
  }
}

// Until this is called the hooks keep their defaults, which answer without a window. The combo and
// jump-list hooks are not set here.
void FindDialogsInstall() {
  FindDialog.findDialog = RunFindDialog;
  FindDialog.confirm = RunConfirm;
  FindDialog.replaceAll = RunReplaceAll;
  SearchHook.showMatch = ShowMatch;
}
