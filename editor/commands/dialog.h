// dialog -- the one road of every modal dialog (DoDialog, which adds F1,
// right-click and help-button help), the sizing rule of the list dialogs,
// and the input-method helpers of the document windows: opening and closing
// the IME, placing its conversion window at the cursor, and collecting and
// inserting the strings it reports.  The window calls are in
// win32/dialogsys.cpp; the POSIX side has no windows and no IME.
#ifndef BV_COMMANDS_DIALOG_H
#define BV_COMMANDS_DIALOG_H

#include <cstdint>

#include "lib/bvcore.h"

struct Document;

// ---- modal dialogs --------------------------------------------------------------

// Runs dialog template dialogId of the program with proc (a DLGPROC in the
// Windows build) owned by owner; param reaches WM_INITDIALOG as lParam.
// Returns the dialog's result (-1 when it could not be made).  Only one level
// is wrapped: a dialog opened while another runs is traced and runs with its
// own procedure alone.
intptr_t DoDialog(const void *proc, int dialogId, WindowRef owner);
intptr_t DoDialogParam(const void *proc, int dialogId, WindowRef owner, intptr_t param);
// The wrapped dialog running now, -1 none.
int RunningDialogId();
// The button that ended the last wrapped dialog: 1 OK, 2 Cancel, else that
// control's id (a dialog that could not be made counts as Cancel).  The
// macro host sets it to 1 before it runs a command; @DialogCancel reads it.
extern int LastDialogButton;

// Help for the dialogs: F1 on a control, the right button on a control, the
// help button (7501).  Help itself is another module's; every entry has a
// default that shows nothing (DialogHostReport says why).
struct DialogHelpHost {
  void (*controlHelp)(WindowRef control, int dialogId);            // F1
  void (*contextHelp)(WindowRef dialog, int x, int y, int dialogId);  // right button
  void (*dialogHelp)(int dialogId);                                 // the help button
};
extern DialogHelpHost DialogHelp;
// Installs the non-null entries of *h over the defaults (null: all defaults).
void SetDialogHelpHost(const DialogHelpHost *h);

// Binds the commands whose work is a dialog of this layer (BlockToZenHan)
// and fills the key-macro dialogs (KeyMacroDialog).  Nothing on POSIX.
void BindCommandDialogs();

// ---- list dialogs -----------------------------------------------------------------

// Loads the editor's icon (16 and 32 pixels) that the list dialogs put in
// their title bars (start-up; a dialog shown before loads it itself).
void DialogIconLoad();

// A list dialog's remembered window rectangle (one per dialog kind, kept by
// the caller): all zero until the dialog was first shown.
struct DialogRect {
  int32_t left, top, right, bottom;
};
// Called first by the procedure of a list dialog: the width may change, the
// height may not, and the place is remembered in *saved.  Returns what the
// procedure should return for the message (0: go on with it).
intptr_t ListDialogSizing(WindowRef dialog, unsigned message, uintptr_t wParam, intptr_t lParam,
                          int listId, DialogRect *saved);

// ---- the input method ---------------------------------------------------------------

enum {
  IME_STRING_BUFFER = 1024,  // bytes allocated for a result string
  IME_STRING_MAX = 1000,     // bytes collected at most
  IME_DEFER_MAX = 20,        // placements deferred in a row at most
  WMU_IME_PLACE = 3041,      // the deferred placement's private message
  IME_REPORT_STRINGSTART = 0x100,
  IME_REPORT_STRINGEND = 0x101,
  IME_REPORT_STRING = 0x140,
  // BVMODE bits of these helpers.
  BVMODE_IME_PLACE_NOW = 0x20,
  BVMODE_IME_NO_COLLECT = 0x100,
  BVMODE_IME_NO_STRING = 0x200,
};

// Opens (1) or closes (0) the IME of the active document window; the
// previous state.
int DocumentImeOpen(int open);
// Inserts a finished IME or dropped string at the window's cursor as typed
// text (nothing for an empty text or while a key macro plays).
void InsertImeString(WindowRef window, const char *text);
// Places the conversion window: mode 1 at doc's cursor in doc's font (doc
// null: the active document), 0 the default place.
void SetImeConversionWindow(Document *doc, int mode);
// Places it now (BVMODE bit 0x20) or posts WMU_IME_PLACE to doc's window.
void UpdateImePosition(Document *doc);
// WMU_IME_PLACE: places it once the input has calmed down.
void DeferredImePosition(WindowRef window);

// A result string between string start and string end: begins collecting
// (frees an old one), drops it, or adds one character (a byte, or lead * 256
// + trail).  AddChar returns 1 when the character was taken, 0 when nothing
// is being collected; when the 1000 bytes are full, what is held is typed
// into window first and the collecting starts again with the character.
void ImeStringBegin();
void ImeStringReset();
int ImeStringAddChar(WindowRef window, int c);
// The text collected so far (null when not collecting) and its length.
const char *ImeStringText(int *length);
// WM_IME_REPORT of the document window: the answer of the message.  data is
// the report's lParam (for IR_STRING a global memory handle).
intptr_t ImeReport(WindowRef window, int code, intptr_t data);

// What the IME helpers need from other modules; each entry has a default.
struct ImeHost {
  void (*noteInput)();                     // the time of the last input
  void (*autoZKey)(char *text, int size);  // the AutoZKey macro may change the text
  void (*hideMousePointer)();              // while typing
  int (*caretPos)(WindowRef w, int *x, int *y);  // 1 with the caret's place
  int (*clientHeight)(WindowRef w);
};
extern ImeHost ImeServices;
void SetImeHost(const ImeHost *h);

// For the wiring report: calls entry (may be null) with the name of every
// entry of DialogHelp and ImeServices still at its default and the reason;
// returns their count.
int DialogHostReport(void (*entry)(const char *name, const char *reason));

// The conversion window's point for doc's caret at (x, y) in its window of
// clientHeight pixels (vertical writing mirrors it; the half-height caret of
// insert mode moves it up).  mode 1 only.
void ImeConversionPoint(const Document *doc, int insertMode, int x, int y, int clientHeight,
                        int *outX, int *outY);
// The face the IME gets for a document font face (ATOK10 asks for other
// faces than the vertical system faces and the "ＦＡ" faces).  out holds 64
// bytes.
void ImeConversionFace(const char *face, char *out, int size);

// The platform's side (win32/ or posix/).
// *button: the control that ended a wrapped dialog (left as it is for an
// unwrapped one).
intptr_t PlatformDialogRun(const void *proc, int dialogId, WindowRef owner, intptr_t param,
                           int wrapped, int *button);
int PlatformImeOpen(WindowRef w, int open);
void PlatformImeConversionWindow(WindowRef target, int mode, int vertical, int x, int y,
                                 const Document *fontOf, const char *face);
int PlatformImeReportText(intptr_t data, char *out, int size);  // bytes, -1 unusable
void PlatformPostImePlace(WindowRef w);

#endif
