// dlghelp -- small helpers for dialogs and controls: formatted texts, combo
// lists, key names, enabling, the close label, the newly focused edit field,
// the input-method guard of a field, the records of the utility library's
// list controls, and the MDI background's picture.  The window calls are in
// win32/dlghelpsys.cpp; the POSIX side has no windows and does nothing.
#ifndef BV_STORE_DLGHELP_H
#define BV_STORE_DLGHELP_H

#include "lib/bvcore.h"
#include "lib/hostrec.h"

enum { DLG_PRINTF_SIZE = 540 };  // the shared buffer of the two printf calls

// Format into one static buffer (cut to DLG_PRINTF_SIZE - 1 bytes, whole
// characters) and set the text of a dialog's control or of a window.
void SetDlgItemPrintf(WindowRef dialog, int id, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void SetWindowPrintf(WindowRef window, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// Adds list[0..count-1] to a combo box, stopping at the first empty string.
void FillComboFromList(WindowRef combo, char *const *list, int count);

// out (size bytes) = the system's name of the virtual key; the keys 33-40,
// 45 and 46 are asked first as extended keys.  "???" when the system has
// none.  Returns out.
char *KeyNameText(int virtualKey, char *out, int size);
// 1 for the keys that have an extended form asked first.
int KeyHasExtendedName(int virtualKey);

void EnableDlgItem(WindowRef dialog, int id, int enable);
// The Cancel button (id 2) reads "終了".
void SetCancelToClose(WindowRef dialog);
// The id of the control that got the focus since *lastFocus (updated) when
// it is an edit control of the dialog (one inside a combo box counts as the
// combo box), else 0.
int FocusedEditId(WindowRef dialog, WindowRef *lastFocus);
// While the control has the focus its input method is closed, and opened
// again when the focus leaves if it was open.  Every control so guarded must
// be of one window class: the first one's procedure is the one chained to.
void SubclassImeOff(WindowRef control);

// Copy the control's record (ExListRecord, lib/zlistbox.h) in or out through
// its lock (1125) and release (1124) messages: 1, or 0 when the control gave
// no record.
int PutControlRecord(WindowRef control, const void *record);
int GetControlRecord(WindowRef control, void *record);

// What SetBackgroundBitmap needs of the frame.  Entries may be null.
struct BackgroundHooks {
  WindowRef (*mdiClient)() = DoesNothing;               // Default: no MDI client, nothing sent
  void (*setFrameRegionMode)(int on) = DoesNothing;     // Default: no transparent frame
};
#define BACKGROUND_HOOK_ROWS(X) \
  X(mdiClient, nullptr) \
  X(setFrameRegionMode, nullptr)
HOST_RECORD_DECLARE(BackgroundHooks, BackgroundHook)
// Hands the WallPaper setting to the MDI client's background (message 4024,
// word 0x1234: an empty name removes the picture); "*transparent*" turns the
// frame's region mode on (the frame shows through where no document window
// is), any other value turns it off.
void SetBackgroundBitmap(const char *wallPaper);

// The platform's side (posix/dlghelpsys.cpp, win32/dlghelpsys.cpp).
void PlatformSetDlgItemText(WindowRef dialog, int id, const char *text);
void PlatformComboAddString(WindowRef combo, const char *text);
// The key's name with or without the extended flag; 0 when the system has
// none.
int PlatformKeyName(int virtualKey, int extended, char *out, int size);
// The record behind the lock message, or null; the release message.
void *PlatformLockControlRecord(WindowRef control);
void PlatformUnlockControlRecord(WindowRef control);
void PlatformSendBackground(WindowRef mdiClient, const char *file);

#endif
