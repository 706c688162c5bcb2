// dialog -- the modal-dialog road, the help seam of the dialogs and the
// platform-free half of the input-method helpers.
//
// Invariants:
//   (1) RunningId is -1 unless a wrapped dialog runs; then it is that
//       dialog's id, and every dialog opened meanwhile runs unwrapped;
//   (2) ImeString is null or a block of IME_STRING_BUFFER bytes holding
//       ImeStringLength <= IME_STRING_MAX bytes and a zero after them; a
//       collected character is typed or held, never dropped;
//   (3) every entry of DialogHelp and ImeServices is non-null.
#include "editor/commands/dialog.h"

#include <cstdlib>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/sub.h"
#include "editor/store/waits.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wstr.h"

// Runs modal dialogs one wrapped level deep and carries finished input-method text into the
// current document. Dialog help and the input method's needs go through two tables of function
// pointers that start with do-nothing defaults, so callers call an entry without testing it. Text
// arrives either as single characters, gathered between a string start and a string end in one
// shared buffer, or as a whole string, and both ways end in InsertImeString. That function
// brackets its change with the dispatcher's before-edit and after-edit calls, which must stay in
// that order. Separate helpers work out where the conversion window goes and which face it gets.
MODULE_ID("dialog", 3);

// ---- modal dialogs --------------------------------------------------------------

static int RunningId = -1;  // (1)
int LastDialogButton;

int RunningDialogId() { return RunningId; }

intptr_t DoDialogParam(const void *proc, int dialogId, WindowRef owner, intptr_t param) {
  // A nested dialog gets no button pointer and leaves RunningId and LastDialogButton alone, so the
  // outer dialog's id and result survive it.
  if (RunningId != -1) {
    TRACE("id=%d %d", dialogId, RunningId);
    return PlatformDialogRun(proc, dialogId, owner, param, 0, nullptr);
  }
  RunningId = dialogId;
  // Preset to Cancel: a run that never writes the button, such as a dialog that could not be made,
  // then reads as 2.
  int button = 2;
  intptr_t result = PlatformDialogRun(proc, dialogId, owner, param, 1, &button);
  RunningId = -1;
  LastDialogButton = button;
  return result;
}

intptr_t DoDialog(const void *proc, int dialogId, WindowRef owner) {
  return DoDialogParam(proc, dialogId, owner, 0);
}

// ---- the help seam ------------------------------------------------------------------


namespace {
void NoControlHelp(WindowRef, int) {}
void NoContextHelp(WindowRef, int, int, int) {}
void NoDialogHelp(int) {}

// One list drives the defaults, the installing and the report; an entry left out here would stay
// uninitialised in DefaultDialogHelp.
#define DIALOG_HELP_FIELDS(X) \
  X(controlHelp, NoControlHelp) X(contextHelp, NoContextHelp) X(dialogHelp, NoDialogHelp)
#define HELP_REASON WaitsHelp

DialogHelpHost DefaultDialogHelp() {
  DialogHelpHost h;
#define SET_DEFAULT(field, fn) h.field = fn;
  DIALOG_HELP_FIELDS(SET_DEFAULT)
#undef SET_DEFAULT
  return h;
}
}  // namespace

DialogHelpHost DialogHelp = DefaultDialogHelp();

// Starts from the defaults each time, so a second call replaces the earlier host instead of
// merging with it.
void SetDialogHelpHost(const DialogHelpHost *h) {
  DialogHelp = DefaultDialogHelp();
  if (!h) return;
#define TAKE(field, fn) \
  if (h->field) DialogHelp.field = h->field;
  DIALOG_HELP_FIELDS(TAKE)
#undef TAKE
}
static_assert(sizeof(DialogHelpHost) == 3 * sizeof(void (*)()), "DIALOG_HELP_FIELDS lists every entry");

// ---- the IME helpers' services ----------------------------------------------------------


namespace {
void NoInput() {}
void NoAutoZKey(char *, int) {}
void NoPointer() {}
// Leaves the outputs untouched, so the caller has to set them beforehand.
int NoCaret(WindowRef, int *, int *) { return 0; }
int NoHeight(WindowRef) { return 0; }

#define IME_HOST_FIELDS(X)                                                            \
  X(noteInput, NoInput) X(autoZKey, NoAutoZKey) X(hideMousePointer, NoPointer)       \
  X(caretPos, NoCaret) X(clientHeight, NoHeight)

// Why an entry may still be at its default.
const char *imeReason(const char *field) {
  if (!std::strcmp(field, "hideMousePointer")) return WaitsMouse;
  return "the document windows install it";
}

ImeHost DefaultImeHost() {
  ImeHost h;
#define SET_DEFAULT(field, fn) h.field = fn;
  IME_HOST_FIELDS(SET_DEFAULT)
#undef SET_DEFAULT
  return h;
}
}  // namespace

ImeHost ImeServices = DefaultImeHost();

void SetImeHost(const ImeHost *h) {
  ImeServices = DefaultImeHost();
  if (!h) return;
#define TAKE(field, fn) \
  if (h->field) ImeServices.field = h->field;
  IME_HOST_FIELDS(TAKE)
#undef TAKE
}
// A changed entry count stops the build here until the field list and this number are brought into
// line.
static_assert(sizeof(ImeHost) == 5 * sizeof(void (*)()), "IME_HOST_FIELDS lists every entry");

// An entry counts as missing when it still points at its default function, so one installed as
// null is reported too. With every default in place the result is 8: three help entries and five
// input-method entries.
int DialogHostReport(void (*entry)(const char *name, const char *reason)) {
  int n = 0;
#define REPORT_HELP(field, fn)                                    \
  if (DialogHelp.field == fn) {                                   \
    n++;                                                          \
    if (entry) entry("DialogHelp." #field, HELP_REASON);          \
  }
  DIALOG_HELP_FIELDS(REPORT_HELP)
#undef REPORT_HELP
#define REPORT_IME(field, fn)                                     \
  if (ImeServices.field == fn) {                                  \
    n++;                                                          \
    if (entry) entry("ImeServices." #field, imeReason(#field));   \
  }
  IME_HOST_FIELDS(REPORT_IME)
#undef REPORT_IME
  return n;
}

// ---- opening, inserting ---------------------------------------------------------------

int DocumentImeOpen(int open) {
  WindowRef w = Host.activeDocWindow();
  return w ? PlatformImeOpen(w, open) : 0;
}

enum { AUTOZKEY_MAX = 256 };

void InsertImeString(WindowRef window, const char *text) {
  if (!text || !*text || KeyMacroPlaying) return;
  ImeServices.noteInput();
  DispatchInput(window, 0, INPUT_BEFORE_EDIT);
  // Read only after the before-edit call, because that call makes the window's document current.
  Document *doc = CurrentDocument;
  if (!doc) return;
  // The selection has to go before the text is typed, so that the text takes its place.
  if (ReplaceSel) Host.deleteSelectionForTyping(doc);
  int n = (int)std::strlen(text);
  // The macro works on a local copy because it may change the text, while the caller's string is
  // const. 255 bytes and the zero just fit; a text of 256 bytes or more is typed unchanged,
  // without the macro.
  if (!AutoMacrosDisabled && n < AUTOZKEY_MAX) {
    char copy[AUTOZKEY_MAX];
    std::memcpy(copy, text, (size_t)n + 1);
    ImeServices.autoZKey(copy, sizeof copy);
    // Ends the copy even if the macro filled the whole buffer, since strlen follows.
    copy[sizeof copy - 1] = 0;
    Host.typeText(doc, copy, (int)std::strlen(copy));
  } else {
    Host.typeText(doc, text, n);
  }
  doc->undoGrouping = 0;
  DispatchInput(window, 0, INPUT_AFTER_EDIT);
  ImeServices.hideMousePointer();
}

// ---- the conversion window ---------------------------------------------------------------

void ImeConversionPoint(const Document *doc, int insertMode, int x, int y, int clientHeight,
                        int *outX, int *outY) {
  // Vertical writing swaps the axes and measures from the bottom: caret (30, 100) in a window 400
  // high gives (300, 30). With ATOK10 and a charHeight of 100 or more, it gives (299, 30).
  if (doc->vertical) {
    int h = clientHeight - y;
    if (ATOK10 && doc->charHeight >= y) h--;
    *outX = h;
    *outY = x;
    return;
  }
  // With a rowHeight of 16, y 100 becomes 92 in insert mode and stays 100 in overwrite mode.
  if (CursorTypeDos && insertMode) y -= doc->rowHeight / 2;
  *outX = x;
  *outY = y;
}

// out (size bytes, at most 64) = a followed by b, cut without splitting a
// character.
static void copyText(char *out, int size, const char *a, const char *b) {
  char joined[160];
  int n = 0;
  for (const char *p = a; p && *p && n < (int)sizeof joined - 1; p++) joined[n++] = *p;
  for (const char *p = b; p && *p && n < (int)sizeof joined - 1; p++) joined[n++] = *p;
  joined[n] = 0;
  if (size > (int)sizeof joined) size = sizeof joined;
  SjisTruncate(joined, size - 1);
  std::memcpy(out, joined, std::strlen(joined) + 1);
}

// 1 when text holds word at a character start.
static int containsWord(const char *text, const char *word) {
  size_t n = std::strlen(word);
  // Steps over whole characters; otherwise a trail byte and the following lead byte could match
  // the word by accident. The test of p[1] keeps a lone lead byte at the end from carrying p past
  // the zero.
  for (const char *p = text; *p; p += IsSjisLead((unsigned char)*p) && p[1] ? 2 : 1)
    if (std::strncmp(p, word, n) == 0) return 1;
  return 0;
}

// Without ATOK10 the face passes through, cut to size. A null face gives an empty text, and a size
// of 0 or less leaves out untouched.
void ImeConversionFace(const char *face, char *out, int size) {
  if (size <= 0) return;
  out[0] = 0;
  if (!face) return;
  if (!ATOK10) {
    copyText(out, size, face, nullptr);
    return;
  }
  if (std::strcmp(face, "@FixedSys") == 0 || std::strcmp(face, "@Terminal") == 0) {
    copyText(out, size, "@ＭＳ ゴシック", nullptr);
    return;
  }
  // The leading @ of a vertical face is kept: "@ＦＡ 明朝" becomes "@ＭＳ 明朝", and an ＦＡ face without 明朝
  // becomes the ゴシック one.
  if (containsWord(face, "ＦＡ")) {
    const char *with = containsWord(face, "明朝") ? "ＭＳ 明朝" : "ＭＳ ゴシック";
    copyText(out, size, face[0] == '@' ? "@" : "", with);
    return;
  }
  copyText(out, size, face, nullptr);
}

void SetImeConversionWindow(Document *doc, int mode) {
  WindowRef target = Host.activeDocWindow();
  if (!target) {
    PlatformImeConversionWindow(nullptr, 0, 0, 0, 0, nullptr, nullptr);
    return;
  }
  // Only mode 1 needs a document; mode 0 goes on with a null doc, which is why the later uses of
  // doc test mode or doc first.
  if (mode == 1 && !doc) doc = Host.viewWindow(target);
  if (mode == 1 && !doc) {
    DebugPrint("x1");
    return;
  }
  int x = 0, y = 0;
  if (mode == 1) {
    // Zeroed because the default caretPos writes nothing and its result is not looked at; the
    // point is then worked out from (0, 0).
    int cx = 0, cy = 0;
    ImeServices.caretPos(doc->firstWindow, &cx, &cy);
    ImeConversionPoint(doc, !doc->overwrite, cx, cy, ImeServices.clientHeight(doc->firstWindow),
                       &x, &y);
  }
  char face[64] = "";
  if (mode == 1 && doc->font && doc->fontName) ImeConversionFace(doc->fontName, face, sizeof face);
  PlatformImeConversionWindow(target, mode, doc && doc->vertical, x, y,
                              mode == 1 && doc->font ? doc : nullptr, face);
}

void UpdateImePosition(Document *doc) {
  if (!doc) return;
  if (ModeBits & BVMODE_IME_PLACE_NOW)
    SetImeConversionWindow(doc, 1);
  else
    PlatformPostImePlace(doc->firstWindow);
}

// ---- collecting a result string -------------------------------------------------------------

static char *ImeString;  // (2)
static int ImeStringLength;
static int PendingLead;  // a lead byte waiting for its trail byte, 0 none

void ImeStringReset() {
  std::free(ImeString);
  ImeString = nullptr;
  ImeStringLength = 0;
  PendingLead = 0;
}

void ImeStringBegin() {
  // Frees a string whose end never came and forgets a waiting lead byte, so neither runs into the
  // new string.
  ImeStringReset();
  ImeString = (char *)AllocZero(IME_STRING_BUFFER);
}

// A character that would pass IME_STRING_MAX is never lost: what is held is
// typed into the window first and the collecting goes on with that
// character; a double-byte character arriving as two bytes stays whole.
int ImeStringAddChar(WindowRef window, int c) {
  if (!ImeString) return 0;
  // The PendingLead test comes first because a trail byte can itself lie in the lead range: two
  // 0x83 bytes in a row are one character, not two leads.
  if (c <= 0xFF && !PendingLead && IsJapaneseMode() && IsSjisLead((unsigned char)c)) {
    PendingLead = c;
    return 1;
  }
  uint8_t bytes[2];
  int n = 0;
  // 0x82A0 is stored as 0x82, 0xA0, the same bytes as when the two halves arrive in separate
  // calls.
  if (c > 0xFF) {
    bytes[n++] = (uint8_t)(c >> 8);
  } else if (PendingLead) {
    bytes[n++] = (uint8_t)PendingLead;
    PendingLead = 0;
  }
  bytes[n++] = (uint8_t)c;
  // Tests the whole character, so a pair is never split: with 999 bytes held, a two-byte character
  // makes 1001, so the 999 are typed and the pair starts the new string.
  if (ImeStringLength + n > IME_STRING_MAX) {
    char *held = ImeString;  // inserting may report again: take it first
    ImeString = nullptr;
    ImeStringLength = 0;
    InsertImeString(window, held);
    std::free(held);
    // This also clears PendingLead, which is harmless here because the lead byte is already in
    // bytes.
    ImeStringBegin();  // frees a string the insert may have begun
    if (!ImeString) return 1;
  }
  std::memcpy(ImeString + ImeStringLength, bytes, (size_t)n);
  ImeStringLength += n;
  ImeString[ImeStringLength] = 0;
  return 1;
}

// The buffer stays owned here; the pointer goes stale at the next begin, reset, string end or
// overflow.
const char *ImeStringText(int *length) {
  if (length) *length = ImeString ? ImeStringLength : 0;
  return ImeString;
}

intptr_t ImeReport(WindowRef window, int code, intptr_t data) {
  switch (code) {
    case IME_REPORT_STRINGSTART:
      // When collecting is switched off no buffer exists, so ImeStringAddChar answers 0 and the
      // string end inserts nothing.
      if (!(ModeBits & BVMODE_IME_NO_COLLECT)) ImeStringBegin();
      return 0;
    case IME_REPORT_STRINGEND:
      if (ImeString) {
        char *text = ImeString;  // inserting may report again: take it first
        ImeString = nullptr;
        ImeStringLength = 0;
        PendingLead = 0;
        InsertImeString(window, text);
        std::free(text);
      }
      return 0;
    case IME_REPORT_STRING: {
      // Tested before the mode bit, so during a key macro the report is answered with 1 even when
      // string handling is switched off.
      if (KeyMacroPlaying) return 1;  // dropped
      if (ModeBits & BVMODE_IME_NO_STRING) return 0;
      char text[IME_STRING_BUFFER];
      int n = PlatformImeReportText(data, text, sizeof text);
      // Unusable or empty text still counts as handled; it is only traced.
      if (n <= 0) {
        TRACE("%lx %d", (unsigned long)data, n);
        return 1;
      }
      InsertImeString(window, text);
      return 1;
    }
  }
  return 0;
}
