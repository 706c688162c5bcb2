// dict (window side) -- the dictionary library and its three ways in: the
// pointer resting on a word, DictionaryOnCursor, and dialog 298.
//
// Invariants:
//   (1) the library is loaded only by its full path in the program
//       directory, never through the search path;
//   (2) either all five entry points are known or the library is unloaded;
//   (3) what the library writes is read back only within the result
//       buffer (DicResultText) and the buffer's last byte is always 0.
#include "editor/view/win32/dict.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/mode.h"
#include "editor/resources/dlgids.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/sub.h"
#include "editor/view/color.h"
#include "editor/view/dict.h"
#include "editor/view/medit.h"
#include "editor/view/mouse.h"
#include "editor/view/win32/mouse.h"
#include "editor/view/win32/view.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/win32/wlibrary.h"

// Hands words from the text or from a dialog to an external library and shows what it finds. All
// state lives in D, which DicLoad fills and DicUnload empties, so the look-ups work only between
// those two calls. Hover and cursor look-ups differ only in where they take the word and place the
// pop-up, and both end in popupLookUp; the dialog calls the library itself and shows the text in
// its own control. A look-up can switch a document's dictionary use off, and the later ones then
// pass that document by.
MODULE_ID("dictw", 1);

static const char LibraryName[] = "BVDIC.DLL";
// Each Extra set holds the same characters as its Retry set in another order (eight for hover,
// five for the cursor), so a word stretched by one of them qualifies for the plain retry. A
// character added to one set belongs in its partner too.
static const char HoverExtra[] = "_'@.-/~:";
static const char CursorExtra[] = "_'@.-";
static const char HoverRetry[] = "-'.:/@_~";
static const char CursorRetry[] = "-'.@_";
static const char Unusable[] = "辞書を使用できません";

typedef HWND (*InitFn)();
typedef void (*EndFn)();
// The only entry point declared WINAPI. The casts in DicLoad hide a mismatch from the compiler,
// and on 32-bit x86 a wrong calling convention would unbalance the stack.
typedef int(WINAPI *StartFn)(const char *word, const char *second, int x, int y, int show, int max,
                             char *result, DicOptions *options);
typedef int (*VersionFn)(uint32_t *out);
typedef int (*IndexFn)(HWND owner, const char *dictionary, const char *index, int flag);

static struct {
  HMODULE library;
  InitFn init;
  EndFn end;
  StartFn start;
  VersionFn version;
  IndexFn makeIndex;
  HWND popup;
  char *result;                 // DIC_RESULT_SIZE + 1 bytes
  // Written by pop-up and dialog look-ups alike, so the dialog opens with the word last looked up,
  // even one only hovered over.
  char lastWord[DIC_QUERY_SIZE];
  int fuzzy;
  Document *dialogDoc;          // the document dialog 298 was opened over
} D;

// ---- loading ----------------------------------------------------------------------------

void DicLoad() {
  D.library = LoadProgramLibrary(LibraryName);  // none: not installed
  if (!D.library) return;
  D.init = (InitFn)(void *)GetProcAddress(D.library, "InitDictionary");
  D.end = (EndFn)(void *)GetProcAddress(D.library, "EndDictionary");
  D.start = (StartFn)(void *)GetProcAddress(D.library, "DicStart");
  D.version = (VersionFn)(void *)GetProcAddress(D.library, "DicVersion");
  D.makeIndex = (IndexFn)(void *)GetProcAddress(D.library, "DicMakeIndex");
  if (!D.init || !D.end || !D.start || !D.version || !D.makeIndex) {
    FreeLibrary(D.library);
    // Clearing everything leaves no pointer into the unloaded library. EndDictionary is not called
    // here, because InitDictionary has not run yet.
    D = {};
    return;
  }
  // A null window makes DicAvailable 0 and stops the look-ups, but the library stays loaded, and
  // version and index requests still reach it because they test D.library.
  D.popup = D.init();
  if (DebugMode) DebugPrint("hwnd=%x ", (unsigned)(uintptr_t)D.popup);
}

void DicUnload() {
  std::free(D.result);
  D.result = nullptr;
  if (D.library) {
    // Must come before FreeLibrary, since the function lives in the library.
    D.end();
    FreeLibrary(D.library);
  }
  D = {};
}

int DicAvailable() { return D.popup != nullptr; }

// Zeroes *out first, so the caller has a defined value even without the library.
int DicGetVersion(uint32_t *out) {
  *out = 0;
  return D.library ? D.version(out) : 0;
}

int DicBuildIndex(const char *dictionary, int flag) {
  if (!D.library) return 0;
  char index[MAX_PATH + 8];
  if (!DicIndexName(dictionary, index, sizeof index)) return 0;
  // The owner is the frame's most recently active pop-up, such as an open settings dialog, or the
  // frame itself when there is none.
  HWND owner = GetLastActivePopup(FrameWindow);
  return D.makeIndex(owner, dictionary, index, flag);
}

// Allocated at the first pop-up look-up, reused by later ones and freed in DicUnload. The extra
// byte holds the final 0.
static char *resultBuffer() {
  if (!D.result) D.result = (char *)std::calloc(DIC_RESULT_SIZE + 1, 1);
  return D.result;
}

// ---- one look-up ----------------------------------------------------------------------------

static void fillOptions(DicOptions *o, Document *doc, int cellWidth, int idioms, int fuzzy) {
  // The names are passed as addresses into DicFile, not as copies. The font is a stock object, so
  // nobody has to delete it.
  DicFillOptions(o, doc, cellWidth, idioms, fuzzy);
  o->owner = (uint32_t)(uintptr_t)FrameWindow;
  for (int i = 0; i < DIC_DICTIONARIES; i++) o->names[i] = (uint32_t)(uintptr_t)DicFile[i];
  GetDictionaryColors(&o->textColor, &o->backColor);
  o->font = (uint32_t)(uintptr_t)GetStockObject(SYSTEM_FIXED_FONT);
}

// Asks the library to show word at (x, y) in its pop-up; the retry without
// extra characters when it was not found.
static void popupLookUp(HWND w, Document *doc, int px, int py, int x, int y, const char *extra,
                        const char *retryChars, int idioms) {
  char word[WORD_MAX + 4], next[WORD_MAX + 4];
  if (!WordAtPosition(w, doc, px, py, word, next, extra)) {
    DicHoverHide(-1);
    return;
  }
  // The hover timer comes back here while the pointer rests; the word already on show is not asked
  // for again.
  if (DicHover.shown && !std::strcmp(word, DicHover.word)) return;
  char *buffer = resultBuffer();
  if (!buffer) return;  // no room for a result: the look-up is skipped
  DicOptions o;
  fillOptions(&o, doc, -1, idioms, 0);
  D.start(word, next, x, y, 1, DIC_POPUP_MAX, buffer, &o);
  buffer[DIC_RESULT_SIZE] = 0;
  // With keep cleared by the call, the document drops out of dictionary use, and hover and both
  // commands then turn it away.
  if (!o.keep) doc->useDictionary[0] = 0;
  if (!o.found && DicWordHasExtra(word, retryChars) &&
      WordAtPosition(w, doc, px, py, word, next, nullptr)) {
    // The first call left its answers in o, so the options are filled afresh before found and keep
    // are read again.
    fillOptions(&o, doc, -1, idioms, 0);
    D.start(word, next, x, y, 1, DIC_POPUP_MAX, buffer, &o);
    buffer[DIC_RESULT_SIZE] = 0;
    if (!o.keep) doc->useDictionary[0] = 0;
  }
  std::snprintf(D.lastWord, sizeof D.lastWord, "%s", word);
  POINT p;
  GetCursorPos(&p);
  DicHoverLooked(&DicHover, word, p.x, p.y);
}

// ---- hover -----------------------------------------------------------------------------------

void DicHoverTrack(int ticks) {
  POINT p;
  GetCursorPos(&p);
  ::DicHoverTrack(&DicHover, ticks, p.x, p.y);
}

// Forgetting the word matters as much as hiding the window: otherwise popupLookUp would take the
// same word as still shown and skip it.
void DicHoverHide(int ticks) {
  if (D.popup && IsWindowVisible(D.popup)) ShowWindow(D.popup, SW_HIDE);
  DicHover.shown = 0;
  DicHover.word[0] = 0;
  if (ticks >= 0) DicHoverTrack(ticks);
}

void DicHoverLookup() {
  if (!DicAvailable()) return;
  POINT p;
  GetCursorPos(&p);
  int step = DicHoverStep(&DicHover, p.x, p.y);
  if (step == DIC_STEP_HIDE) {
    DicHoverHide(-1);
    return;
  }
  if (step != DIC_STEP_LOOKUP) return;
  HWND w = ActiveDocumentWindow;
  Document *doc = w ? ViewWindow(w) : nullptr;
  RECT client;
  POINT c = p;
  bool inside = doc && ScreenToClient(w, &c) && GetClientRect(w, &client) && PtInRect(&client, c);
  // The window under the pointer must be the document's own, so a window lying over the text stops
  // the look-up. The null test on doc stands before its first use.
  if (!FrameWindow || !IsWindowEnabled(FrameWindow) || GetForegroundWindow() != FrameWindow ||
      !doc || !doc->useDictionary[0] || !inside || WindowFromPoint(p) != w) {
    DicHoverHide(DIC_PARKED);
    return;
  }
  int idioms = DicIdiom1 ? 1 : 0;
  if (GetKeyState(VK_CONTROL) < 0) idioms = !idioms;  // Ctrl: the other way for this look-up
  // In vertical writing the pop-up moves one row to the right: pointer x 300 with row height 20
  // gives 320.
  int x = p.x + (doc->vertical ? doc->rowHeight : 0);
  popupLookUp(w, doc, c.x, c.y, x, p.y, HoverExtra, HoverRetry, idioms);
}

// ---- the commands ------------------------------------------------------------------------------

static Document *activeDocument(Document *doc) {
  if (doc) return doc;
  return ActiveDocumentWindow ? ViewWindow(ActiveDocumentWindow) : nullptr;
}

static void DictionaryOnCursor(Document *given) {
  Document *doc = activeDocument(given);
  if (!DicAvailable() || !doc || !doc->useDictionary[0]) return;
  HWND w = ActiveDocumentWindow;
  if (!w) return;
  // One row below the caret: caretX 40, caretY 60 and row height 20 give (40, 80).
  POINT at = {doc->caretX, doc->caretY + doc->rowHeight};
  if (doc->vertical) {
    RECT rc;
    GetClientRect(w, &rc);
    // Vertical rows count from the right edge, so the axes swap: client width 800, caretY 60 and
    // caretX 40 give (740, 40).
    at = {rc.right - doc->caretY, doc->caretX};
  }
  ClientToScreen(w, &at);
  popupLookUp(w, doc, -1, -1, at.x, at.y, CursorExtra, CursorRetry, DicIdiom1);
}

// Runs one dialog query with a buffer of its own, leaving the pop-up's alone. Empty input returns
// before either check box is read, so the settings stay as they were.
static void search(HWND dlg) {
  char text[DIC_QUERY_SIZE] = "";
  GetDlgItemTextA(dlg, IDC_DIC_WORD, text, sizeof text);
  if (!text[0]) return;
  char *buffer = (char *)std::calloc(DIC_RESULT_SIZE + 1, 1);
  if (!buffer) return;
  // Shared with hover and cursor look-ups, so the choice made here carries over to them; D.fuzzy
  // serves the dialog alone.
  DicIdiom1 = IsDlgButtonChecked(dlg, IDC_DIC_IDIOM) == BST_CHECKED;
  D.fuzzy = IsDlgButtonChecked(dlg, IDC_DIC_FUZZY) == BST_CHECKED;
  char word[DIC_QUERY_SIZE], second[DIC_QUERY_SIZE];
  DicSplitQuery(text, word, second);
  Document *doc = D.dialogDoc;
  DicOptions o;
  fillOptions(&o, doc, 0, DicIdiom1, D.fuzzy);
  std::snprintf(D.lastWord, sizeof D.lastWord, "%s", word);
  int found = D.start(word, second, 0, 0, 0, DIC_DIALOG_MAX, buffer, &o);
  buffer[DIC_RESULT_SIZE] = 0;
  if (found) {
    // Room for every result byte to become two, plus the final 0; static keeps the array off the
    // stack.
    static char shown[DIC_RESULT_SIZE * 2 + 1];
    DicResultText(buffer, DIC_RESULT_SIZE, shown, sizeof shown);
    SetDlgItemTextA(dlg, IDC_DIC_RESULT, shown);
    SetFocus(GetDlgItem(dlg, IDC_DIC_WORD));
    // Selects the whole query, so typing replaces it.
    SendDlgItemMessageA(dlg, IDC_DIC_WORD, EM_SETSEL, 0, -1);
  } else {
    if (!o.keep && doc) doc->useDictionary[0] = 0;
    SetDlgItemTextA(dlg, IDC_DIC_RESULT, Unusable);
  }
  std::free(buffer);
}

static INT_PTR CALLBACK DictionaryProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      InitDialogTitle((WindowRef)dlg);
      // One less than the query buffers, leaving room for the final 0.
      SendDlgItemMessageA(dlg, IDC_DIC_WORD, EM_LIMITTEXT, DIC_QUERY_SIZE - 1, 0);
      SetDlgItemTextA(dlg, IDC_DIC_WORD, D.lastWord);
      CheckDlgButton(dlg, IDC_DIC_FUZZY, D.fuzzy ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, IDC_DIC_IDIOM, DicIdiom1 ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        // A search leaves the dialog open for the next word; only Cancel ends it.
        case IDOK: search(dlg); return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
      }
      break;
  }
  return FALSE;
}

static void Dictionary(Document *given) {
  Document *doc = activeDocument(given);
  // Kept in D because search receives nothing but the dialog handle.
  D.dialogDoc = doc;
  // Unlike DictionaryOnCursor, this goes ahead without a document.
  if (!DicAvailable() || (doc && !doc->useDictionary[0])) return;
  DoDialog((const void *)DictionaryProc, DLG_DICTIONARY,
           AsWindowRef(ActiveDocumentWindow ? ActiveDocumentWindow : FrameWindow));
}

void DictionaryBind() {
  CommandBind(CMD_Dictionary, Dictionary);
  CommandBind(CMD_DictionaryOnCursor, DictionaryOnCursor);
}
