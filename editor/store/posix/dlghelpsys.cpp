// dlghelp, host side: there are no windows; every call does nothing, key
// names are unknown and no control has a record.
#include "editor/store/dlghelp.h"

void PlatformSetDlgItemText(WindowRef, int, const char *) {}
void PlatformComboAddString(WindowRef, const char *) {}
int PlatformKeyName(int, int, char *, int) { return 0; }
void *PlatformLockControlRecord(WindowRef) { return nullptr; }
void PlatformUnlockControlRecord(WindowRef) {}
void PlatformSendBackground(WindowRef, const char *) {}

void EnableDlgItem(WindowRef, int, int) {}
void SetCancelToClose(WindowRef) {}
int FocusedEditId(WindowRef, WindowRef *) { return 0; }
void SubclassImeOff(WindowRef) {}
