// shellib -- the optional libraries the editor binds at run time: the shell
// helper library BVLIB95.DLL (shortcut files, the recycle bin, the
// notification-area icon), IMM32 and COMCTL32.  Each is loaded by its full
// path (BVLIB95 from the program folder, the others from the system folder);
// a missing library or entry point switches only its own feature off.
#ifndef BV_VIEW_WIN32_SHELLIB_H
#define BV_VIEW_WIN32_SHELLIB_H

#include <windows.h>

enum { SHORTCUT_PATH_SIZE = 270, TRAY_ICON_ID = 1000 };

void LoadShellLibrary();
void FreeShellLibrary();
// path (SHORTCUT_PATH_SIZE bytes): a shortcut file ("*.lnk", any case)
// becomes its target, normalised, when the library resolves it.
void ResolveShortcutName(char *path);
// The store's recycle bin: < 0 when it could not be done.
int ShellDeleteToRecycleBin(const char *name);

// The notification-area icon of the resident editor: 1 when this frame
// shows it (also when it already did).
int AddTaskBarIcon(HWND frame);
void DeleteTaskBarIcon(HWND frame);
int TaskBarIconShown();
// Message 3037: the icon's mouse message.
void TrayIconEvent(HWND frame, LPARAM mouseMessage);

// IMM32 (the finished string of the input method) and COMCTL32.
int LoadImm();
void FreeImm();
void LoadComctl(int wanted);
void FreeComctl();
// WM_IME_COMPOSITION of a document window: 1 handled, 0 default processing.
int ImeCompositionResult(HWND window, LPARAM flags);

#endif
