// clipboard -- the editor's side of the Windows clipboard (the cut buffer
// written as CF_TEXT, the clipboard's text locked for the loader), the
// dialogs of the jump list (215) and of the control codes (220), the
// WM_IME_CHAR input and the IME's word registration.
//
// Invariants:
//  1. The clipboard is open only between ClipboardLock and ClipboardUnlock
//     (one read) or inside BufferToClipboard; every way out closes it.
//  2. A text locked for the loader is bounded by its block's size, so a
//     text without a terminator is never read past its block.
#include "editor/view/win32/clipboard.h"

#include <windows.h>
#include <ime.h>

#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/resources/dlgids.h"
#include "editor/store/charcmd.h"
#include "editor/store/dlghelp.h"
#include "editor/store/letter.h"
#include "editor/store/document.h"
#include "editor/store/marks.h"
#include "editor/store/selection.h"
#include "editor/store/sub.h"
#include "editor/view/move.h"
#include "editor/view/win32/view.h"
#include "lib/modid.h"
#include "lib/win32/zlistbox.h"
#include "lib/wstr.h"

// Moves text between the cut buffer and the system clipboard and carries out three commands bound
// by ClipboardBindCommands. A loader calls ClipboardLock, reads the text and then calls
// ClipboardUnlock; LockedText carries the handle between the two. The two list dialogs return the
// chosen row as their result, with -1 for cancel, and the command that opened them acts on it
// after the dialog has closed. Commands that insert text or change the selection do so between the
// before-edit and after-edit dispatches.
MODULE_ID("clipboard", 1);

// ---- the cut buffer and the clipboard -----------------------------------------------

void BufferToClipboard(Document *cut) {
  if (!cut) cut = DocAt(DOC_CUT_SLOT);
  int32_t size = ClipboardTextSize(cut);
  // Tested before the clipboard is opened and emptied, so an empty cut buffer leaves the
  // clipboard's present contents alone.
  if (size <= 1) return;  // no text
  if (!OpenClipboard(FrameWindow)) return;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, (SIZE_T)size);
  char *p = block ? (char *)GlobalLock(block) : nullptr;
  if (!p) {
    if (block) GlobalFree(block);
    CloseClipboard();
    return;
  }
  int32_t written = ClipboardTextWrite(cut, p, size);
  GlobalUnlock(block);
  // Once SetClipboardData succeeds the system owns the block and it must not be freed here. A
  // failed write skips that call, and the block is still ours to free.
  if (written < 0 || !SetClipboardData(CF_TEXT, block)) GlobalFree(block);
  CloseClipboard();
}

// The block between lock and unlock, null otherwise. It belongs to the clipboard, so it is
// unlocked but never freed.
static HGLOBAL LockedText;

// On success the clipboard stays open, which keeps other programs from changing it, so each 1
// needs a ClipboardUnlock. On 0 it is already closed and the outputs are untouched.
int ClipboardLock(const char **text, uint32_t *size) {
  if (!OpenClipboard(FrameWindow)) return 0;
  HGLOBAL h = GetClipboardData(CF_TEXT);
  const char *p = h ? (const char *)GlobalLock(h) : nullptr;
  if (!p) {
    CloseClipboard();
    return 0;
  }
  LockedText = h;
  *text = p;
  *size = (uint32_t)GlobalSize(h);  // the reader stops at a zero or here
  return 1;
}

void ClipboardUnlock() {
  // Without a locked text this does nothing, so a call after a failed lock is harmless.
  if (!LockedText) return;
  GlobalUnlock(LockedText);
  LockedText = nullptr;
  CloseClipboard();
}

int ClipboardModeOn() { return CutBufferClipboard; }

// ---- 215: the jump list ----------------------------------------------------------------

static struct {
  Document *doc;
  char lines[DOC_JUMPS][JUMP_LIST_TEXT + 1];
  int count;
} JumpRun;

static INT_PTR CALLBACK JumpListProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialogTitle((WindowRef)d);
      SetFixedFont((WindowRef)d, IDC_JUMP_LIST);
      for (int i = 0; i < JumpRun.count; i++)
        SendDlgItemMessageA(d, IDC_JUMP_LIST, LB_ADDSTRING, 0, (LPARAM)JumpRun.lines[i]);
      SendDlgItemMessageA(d, IDC_JUMP_LIST, LB_SETCURSEL, 0, 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_JUMP_LIST:
          if (HIWORD(wParam) != LBN_DBLCLK) break;
          [[fallthrough]];
        case IDOK:
          // The row number is used as the jump entry's index, so the list has to keep the order of
          // JumpRun.lines. With no row selected LB_GETCURSEL gives -1, the same as cancel.
          EndDialog(d, SendDlgItemMessageA(d, IDC_JUMP_LIST, LB_GETCURSEL, 0, 0));
          return TRUE;
        case IDCANCEL:
          EndDialog(d, -1);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// Without an active document window the MDI client window owns the dialog.
static WindowRef dialogOwner() {
  return ActiveDocumentWindow ? AsWindowRef(ActiveDocumentWindow) : AsWindowRef(MdiClientWindow);
}

static void MoveLastJumpList(Document *doc) {
  // A negative first entry means an empty jump list, and no dialog is opened.
  if (!doc || doc->jumpList[0] < 0) return;
  JumpRun.doc = doc;
  JumpRun.count = JumpListLines(doc, JumpRun.lines, DOC_JUMPS);
  // The IME is closed while the dialog is up and opened again, before the jump, only if it was
  // open.
  int wasOpen = DocumentImeOpen(0);
  intptr_t index = DoDialog((const void *)JumpListProc, DLG_JUMP_LIST, dialogOwner());
  if (wasOpen) DocumentImeOpen(1);
  if (index >= 0) MoveToJumpEntry(doc, (int)index);
}

// ---- 220: the control codes ------------------------------------------------------------

enum { CONTROL_CODES = 32, CONTROL_ROW = 12 };
// Static because the list control is given pointers to these rows, which have to outlive the
// WM_INITDIALOG call.
static char ControlRows[CONTROL_CODES][CONTROL_ROW];
static char *ControlItems[CONTROL_CODES];

static INT_PTR CALLBACK ControlCodeProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      InitDialogTitle((WindowRef)d);
      for (int i = 0; i < CONTROL_CODES; i++) {
        // Code 13 gives "M 0D 13": the letter typed with Ctrl, then the code in hex and in
        // decimal. That is 7 characters, well inside CONTROL_ROW.
        wsprintfA(ControlRows[i], "%c %02X %2d", i + '@', i, i);
        ControlItems[i] = ControlRows[i];
      }
      ExListRecord r = {};
      r.mode = -1;
      r.count = CONTROL_CODES;
      r.items = ControlItems;
      r.columns = 1;
      r.rows = -1;
      r.margin = 2;
      r.cellWidth = CONTROL_ROW - 1;
      PutControlRecord((WindowRef)GetDlgItem(d, IDC_CONTROL_LIST), &r);
      SetFocus(GetDlgItem(d, IDC_CONTROL_LIST));
      // FALSE keeps the focus just set; TRUE would let the dialog manager move it to its default
      // control.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          ExListRecord r = {};
          int ok = GetControlRecord((WindowRef)GetDlgItem(d, IDC_CONTROL_LIST), &r);
          EndDialog(d, ok ? r.current : -1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(d, -1);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

static void CharControl(Document *doc) {
  if (!IsEditable(doc)) return;
  intptr_t code = DoDialog((const void *)ControlCodeProc, DLG_CONTROL_CODE, dialogOwner());
  // Row and code are the same number, so 0 is a valid choice and only values outside 0 to 31 are
  // dropped, cancel's -1 among them.
  if (code < 0 || code >= CONTROL_CODES) return;
  WindowRef w = AsWindowRef(ActiveDocumentWindow);
  DispatchInput(w, 0, INPUT_BEFORE_EDIT);
  // CurrentDocument is read after the before-edit dispatch, and doc serves only when it is null.
  CharControlInput(CurrentDocument ? CurrentDocument : doc, (int)code);
  DispatchInput(w, 0, INPUT_AFTER_EDIT);
}

// ---- the IME -----------------------------------------------------------------------------

void ImeCharInput(WindowRef window, int code) {
  if (ImeStringAddChar(window, code)) return;  // the string collector took it
  char text[3] = {0, 0, 0};
  // A double-byte character comes with its lead byte in the high half: 0x82A0 becomes the bytes 82
  // A0. Any other code keeps only its low byte. The zeroed third byte ends the string in both
  // cases.
  if (code > 0xFF && IsSjisLead((uint8_t)(code >> 8))) {
    text[0] = (char)(code >> 8);
    text[1] = (char)code;
  } else {
    text[0] = (char)code;
  }
  InsertImeString(window, text);
}

// The limit stays 10 below the block size, so a word copied into a zeroed block always has a
// terminator.
enum { IME_WORD_MAX = 246, IME_WORD_BLOCK = 256 };

static void IMERegisterWord(Document *doc) {
  char word[IME_WORD_BLOCK] = {0};
  if (!doc) return;
  int n = GetSelectedTextInLine(doc, word, IME_WORD_MAX, 0);
  if (n <= 0) {  // no one-line selection: the word at the cursor
    WindowRef w = AsWindowRef(ActiveDocumentWindow);
    DispatchInput(w, 0, INPUT_BEFORE_EDIT);
    SelectWord(doc);
    DispatchInput(w, 0, INPUT_AFTER_EDIT);
    // Read again now that SelectWord has made a selection, which stays in the document afterwards.
    // If there is still no text, wordBlock remains null and the IME is called without a word.
    n = GetSelectedTextInLine(doc, word, IME_WORD_MAX, 0);
  }
  HGLOBAL wordBlock = nullptr;
  if (n > 0) {
    wordBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, IME_WORD_BLOCK);
    char *p = wordBlock ? (char *)GlobalLock(wordBlock) : nullptr;
    if (p) {
      std::memcpy(p, word, (size_t)(n < IME_WORD_MAX ? n : IME_WORD_MAX));
      GlobalUnlock(wordBlock);
    }
  }
  HGLOBAL call = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, 32);
  IMESTRUCT *ime = call ? (IMESTRUCT *)GlobalLock(call) : nullptr;
  if (ime) {
    ime->fnc = IME_ENTERWORDREGISTERMODE;
    ime->lParam1 = (LPARAM)wordBlock;
    GlobalUnlock(call);
    if (ActiveDocumentWindow) SendIMEMessageExA(ActiveDocumentWindow, (LPARAM)call);
  }
  // Both blocks remain ours and are freed only after the IME call has returned, since the call
  // block refers to the word block by handle.
  if (call) GlobalFree(call);
  if (wordBlock) GlobalFree(wordBlock);
}

void ClipboardBindCommands() {
  CommandBind(CMD_MoveLastJumpList, MoveLastJumpList);
  CommandBind(CMD_CharControl, CharControl);
  CommandBind(CMD_IMERegisterWord, IMERegisterWord);
}
