// cmddlgs -- the dialog procedures of the command layer's own dialogs, for
// the hosts that run them as pages and for tests.
#ifndef BV_COMMANDS_WIN32_CMDDLGS_H
#define BV_COMMANDS_WIN32_CMDDLGS_H

#include <windows.h>

#include "editor/commands/dlgbind.h"

// 250: the width conversion's character classes (OK 0, Cancel -1).
INT_PTR CALLBACK ZenHanDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// 244: the save page of the format settings; 245: storing one setting
// (SelectedFormat), OK 1.
INT_PTR CALLBACK FormatSavePageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FormatStoreDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The controls of a dialog for the binding engines (dlgbind.h).
DialogControls DialogControlsOf(HWND dialog);

#endif
