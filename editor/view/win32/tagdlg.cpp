// tagdlg -- the tag-jump commands (TagJump, TagJumpDirect, TagJumpMark,
// TagJumpBack) with the tag choice (216) and the way back (222), and the
// short-cut texts CharShort1..3 with their list (279).  Parsing, opening,
// the tag file, the history and the short-cut list are tagchar's.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/mode.h"
#include "editor/resources/dlgids.h"
#include "editor/search/list.h"
#include "editor/search/find/find.h"
#include "editor/search/tagchar.h"
#include "editor/store/block.h"
#include "editor/store/dlghelp.h"
#include "editor/store/document.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/openfile.h"
#include "editor/store/paths.h"
#include "editor/store/rows.h"
#include "editor/store/sub.h"
#include "editor/view/jump.h"
#include "editor/view/win32/view.h"
#include "lib/modid.h"
#include "lib/yime.h"
#include "lib/zlistbox.h"
#include "lib/wstr.h"

// Takes the user from a line or word to a place in a file, back to earlier places, and inserts
// prepared texts. The commands turn the cursor's line or word into a tag line for TagJumpTo;
// choose puts tag candidates or history entries in a modal list and returns an index into the
// caller's array. charShort runs a similar list over entries read from a file. Dialog state sits
// on the caller's stack and reaches the procedure through the init parameter. After a jump or a
// list the active window and CurrentDocument are fetched anew, since either may have changed.
MODULE_ID("tagdlg", 1);

enum { SHORT_CELL_WIDTH = 80, SHORT_MARGIN = 3 };

static WindowRef activeWindow() { return Host.activeDocWindow(); }

static void message(const char *text) {
  Beep();
  StoreHook.statusText(text);
}

// The input method of the document's window closed while a list is chosen
// from; opened again afterwards when it was open.
struct ImeClosed {
  WindowRef w;
  // What SetImeOpen returned when closing: nonzero means the input method was open and has to be
  // opened again. It stays 0 without a window.
  int was;
  explicit ImeClosed(WindowRef window) : w(window), was(window ? SetImeOpen(window, 0) : 0) {}
  ~ImeClosed() {
    // The window is tested again because it may have been destroyed while the list was up.
    if (w && was && IsWindow((HWND)w)) SetImeOpen(w, 1);
  }
};

// The cursor's whole line, control bytes kept, cut to TAG_PATH_SIZE - 1
// bytes at a character boundary.
static void cursorLine(Document *doc, char *out) {
  // The result is an empty string when the cursor's row maps to no line or the line has no record.
  out[0] = 0;
  int32_t line = RowToLine(doc, doc->cursorRow);
  if (line < 0) return;
  LineIterator it;
  LineRecord *rec = LineIterBegin(doc, line, &it);
  if (!rec) return;
  const char *t = (const char *)RecText(rec);
  int n = 0, len = RecLength(rec);
  while (n < len) {
    // A lead byte counts as two bytes unless it is the last byte of the line. With one byte of
    // room left, a two-byte character gives n + 2 > TAG_PATH_SIZE - 1 and the copy ends before it,
    // so no half character reaches the parser.
    int w = IsSjisLead((unsigned char)t[n]) && n + 1 < len ? 2 : 1;
    if (n + w > TAG_PATH_SIZE - 1) break;
    n += w;
  }
  std::memcpy(out, t, (size_t)n);
  out[n] = 0;
}

// ---- a plain list dialog over a few lines (216, 222) ---------------------------------------------

struct ChoiceState {
  const char *const *lines;
  int count;
  int listId;
  int chosen;
};

static INT_PTR CALLBACK ChoiceDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the pointer, so messages arriving before that must not
  // touch st.
  ChoiceState *st = (ChoiceState *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG: {
      st = (ChoiceState *)lp;
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      InitDialogTitle((WindowRef)dlg);
      HWND list = GetDlgItem(dlg, st->listId);
      for (int i = 0; i < st->count; i++) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)st->lines[i]);
      SendMessageA(list, LB_SETCURSEL, 0, 0);
      SetFocus(list);
      // FALSE keeps the focus just set on the list; TRUE would let the dialog manager choose the
      // control.
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == st->listId && HIWORD(wp) == LBN_DBLCLK) {
        // Posted rather than handled here, so the list box finishes its own double-click
        // processing before the dialog ends.
        PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        return TRUE;
      }
      switch (LOWORD(wp)) {
        case IDOK: {
          LRESULT i = SendDlgItemMessageA(dlg, st->listId, LB_GETCURSEL, 0, 0);
          // An empty selection ends the dialog with IDOK too, so the caller has to test for -1 as
          // well as for the return code.
          st->chosen = i == LB_ERR ? -1 : (int)i;
          EndDialog(dlg, IDOK);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
      }
      break;
  }
  return FALSE;
}

// The tag choice (216) or the way back (222): the chosen line, -1 none.
static int choose(bool back, const char *const *lines, int count) {
  ChoiceState st = {lines, count, back ? IDC_TAG_BACK_LIST : IDC_TAG_CHOICE_LIST, -1};
  ImeClosed ime(activeWindow());
  intptr_t rc = DoDialogParam((const void *)ChoiceDialogProc, back ? DLG_TAG_BACK : DLG_TAG_CHOICE,
                              activeWindow(), (intptr_t)&st);
  return rc == IDOK ? st.chosen : -1;
}

// ---- TagJump -------------------------------------------------------------------------------

static void TagJump(Document *doc) {
  RestoreCurrentDir();
  char line[TAG_PATH_SIZE];
  cursorLine(doc, line);
  char name[TAG_PATH_SIZE];
  // An include line carries no line number, so " 1" is appended to aim at the file's first line.
  // The limit passed is two below the buffer size to leave room for those two characters.
  if (IncludeLineName(line, name, TAG_PATH_SIZE - 2)) {
    std::strcat(name, " 1");
    TagJumpTo(doc, name, 1);
    return;
  }
  if (TagJumpTo(doc, line, 0) != TAGJUMP_DONE) return;
  // Control bytes such as tabs were kept for parsing and are blanked just for the status line. The
  // cast matters: where char is signed, the bytes of Japanese text are negative and would be
  // blanked as well.
  for (char *p = line; *p; p++)
    if ((unsigned char)*p < 32) *p = ' ';
  StoreHook.statusText(line);
}

static void TagJumpMark(Document *) {}

// ---- TagJumpDirect ---------------------------------------------------------------------------

// The chosen tag line made absolute, or 0.
static int findTag(const char *word, char *chosen) {
  if (!word[0]) {
    message("関数名が誤っています");
    return 0;
  }
  char path[TAG_PATH_SIZE + 8];
  TagFilePath(path, sizeof path);
  char *lines[TAG_CANDIDATES];
  int n = ReadTagCandidates(path, word, '[', ']', lines, TAG_CANDIDATES);
  if (n < 0) {
    char text[TAG_PATH_SIZE + 32];
    std::snprintf(text, sizeof text, "%s がありません", path);
    message(text);
    return 0;
  }
  // A single candidate is taken without asking. With none or several, pick starts at -1, and just
  // the list can change it.
  int pick = n == 1 ? 0 : -1;
  if (n == 0) message("定義が見つかりません");
  if (n > 1) pick = choose(false, lines, n);
  // Has to come before the loop below, which frees the candidate lines.
  if (pick >= 0) TagLineAbsolute(lines[pick], chosen);
  for (int i = 0; i < n; i++) std::free(lines[i]);
  return pick >= 0;
}

static void TagJumpDirect(Document *doc) {
  char word[TAG_WORD_MAX] = "";
  int32_t count = 0;
  if (!GetWordAtCursor(doc, &count, word, TAG_WORD_MAX, WORD_FOR_MACRO)) word[0] = 0;
  char line[TAG_PATH_SIZE];
  if (!findTag(word, line)) return;
  if (TagJumpTo(doc, line, 0) != TAGJUMP_DONE) {
    Beep();
    return;
  }
  WindowRef w = activeWindow();
  DispatchInput(w, 0, INPUT_BEFORE_EDIT);
  // The jump may have opened or activated another document, so doc is no longer used from here on.
  Document *now = CurrentDocument;
  if (!now) return;
  int32_t a = RowToLine(now, now->cursorRow);
  int32_t best = a < 0 ? -1 : NearestWordLine(now, a, word);
  if (best >= 0 && best != a) {
    GotoLine(now, best, GOTO_NO_HISTORY | GOTO_INSIDE, 0);
    DispatchInput(w, 0, INPUT_AFTER_EDIT);
    char text[TAG_WORD_MAX + 96];
    std::snprintf(text, sizeof text, "%s が %ld行に見つからなかったため %ld行に移動しました", word,
                  (long)a + 1, (long)best + 1);
    StoreHook.statusText(text);
    return;
  }
  DispatchInput(w, 0, INPUT_AFTER_EDIT);
}

// ---- TagJumpBack ------------------------------------------------------------------------------

static void backTo(const JumpHistoryEntry &e) {
  // A named entry is reopened by its name. An untitled one has no file to open and is found by its
  // slot, which may since have been closed or reused, so it must still have a window and still be
  // untitled.
  if (std::strcmp(e.name, UntitledName) != 0) {
    if (OpenDocWindow(e.name, OPENDOC_EXISTING, -1) != OPENDOC_OK) return;
  } else {
    Document *d = e.slot >= 0 && e.slot < DOC_FILE_SLOTS ? &DocumentTable[e.slot] : nullptr;
    if (!d || !d->firstWindow || d->firstWindow == DOC_BUFFER_NO_WINDOW ||
        std::strcmp(d->name ? d->name : "", UntitledName) != 0)
      return;
    SendMessageA(MdiClientWindow, WM_MDIACTIVATE, (WPARAM)d->firstWindow, 0);
  }
  WindowRef w = activeWindow();
  DispatchInput(w, 0, INPUT_BEFORE_EDIT);
  if (CurrentDocument) GotoLine(CurrentDocument, e.line, GOTO_NO_HISTORY | GOTO_INSIDE, -1);
  DispatchInput(w, 0, INPUT_AFTER_EDIT);
  RepaintAfterCommand = 0;
}

static void TagJumpBack(Document *) {
  int n = JumpHistoryCount();
  if (n == 0) return;
  char texts[TAG_HISTORY][TAG_PATH_SIZE + 16];
  const char *lines[TAG_HISTORY];
  for (int i = 0; i < n; i++) {
    std::snprintf(texts[i], sizeof texts[i], "%6ld行 %s", (long)JumpHistory[i].line + 1,
                  JumpHistory[i].name);
    lines[i] = texts[i];
  }
  int pick = choose(true, lines, n);
  if (pick < 0) return;
  // Copied before the removal, which changes the table the entry stands in. Just the entry at
  // index 0 is dropped from the history; going back to another one leaves the history as it was.
  JumpHistoryEntry e = JumpHistory[pick];
  if (pick == 0) JumpHistoryRemove(0);
  backTo(e);
}

// ---- the short-cut texts (279) -----------------------------------------------------------------

struct ShortState {
  ExListRecord record;
  int chosen;
};

static INT_PTR CALLBACK ShortDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  ShortState *st = (ShortState *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG: {
      st = (ShortState *)lp;
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      InitDialogTitle((WindowRef)dlg);
      HWND list = GetDlgItem(dlg, IDC_SHORT_TEXT_LIST);
      PutControlRecord((WindowRef)list, &st->record);
      InvalidateRect(list, nullptr, TRUE);
      SetFocus(list);
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          ExListRecord back;
          // If the record cannot be read, chosen stays -1 and nothing is inserted, even though the
          // dialog ends with IDOK.
          if (GetControlRecord((WindowRef)GetDlgItem(dlg, IDC_SHORT_TEXT_LIST), &back))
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

static void charShort(Document *doc, int which) {
  if (!doc || !IsEditable(doc) || !ShortFile[which][0]) return;
  int n = ReadShortFile(ShortFile[which]);
  if (n < 0) {
    char text[MODE_FILE_NAME_SIZE + 32];
    std::snprintf(text, sizeof text, "%s を使用できません", ShortFile[which]);
    message(text);
    return;
  }
  char **shown = n > 0 ? (char **)std::calloc((size_t)n, sizeof(char *)) : nullptr;
  if (shown) {
    // The array borrows the texts of the short-cut list. The list therefore has to outlive both
    // the dialog and the insertion, and FreeShortList comes last.
    for (int i = 0; i < n; i++) shown[i] = (char *)ShortEntryText(i);
    ShortState st = {};
    st.record.mode = -1;
    st.record.count = n;
    st.record.items = shown;
    st.record.columns = 1;
    st.record.rows = -1;
    st.record.margin = SHORT_MARGIN;
    st.record.cellWidth = SHORT_CELL_WIDTH;
    st.chosen = -1;
    intptr_t rc = DoDialogParam((const void *)ShortDialogProc, DLG_SHORT_TEXT, activeWindow(),
                                (intptr_t)&st);
    if (rc == IDOK && st.chosen >= 0 && st.chosen < n) {
      WindowRef w = activeWindow();
      DispatchInput(w, 0, INPUT_BEFORE_EDIT);
      if (CurrentDocument) InsertShortText(CurrentDocument, ShortEntryInsert(st.chosen));
      DispatchInput(w, 0, INPUT_AFTER_EDIT);
    }
    std::free(shown);
  }
  FreeShortList();
}

static void CharShort1(Document *doc) { charShort(doc, 0); }
static void CharShort2(Document *doc) { charShort(doc, 1); }
static void CharShort3(Document *doc) { charShort(doc, 2); }

// The command functions are static, so these bindings are the way they are reached.
void TagDialogBind() {
  CommandBind(CMD_TagJump, TagJump);
  CommandBind(CMD_TagJumpDirect, TagJumpDirect);
  CommandBind(CMD_TagJumpMark, TagJumpMark);
  CommandBind(CMD_TagJumpBack, TagJumpBack);
  CommandBind(CMD_CharShort1, CharShort1);
  CommandBind(CMD_CharShort2, CharShort2);
  CommandBind(CMD_CharShort3, CharShort3);
}
