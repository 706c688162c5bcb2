// wincmd (Win32) -- the window commands and the document lists, and closing
// the document windows: each window's save question (its
// WM_QUERYENDSESSION), asking all of them, destroying all of them, and the
// file commands' window entries.
#ifndef BV_VIEW_WIN32_WINCMD_H
#define BV_VIEW_WIN32_WINCMD_H

#include <windows.h>

// A document window's WM_QUERYENDSESSION: the save question for its
// document.  1 it may close, 0 it stays.
int QueryCloseDocument(HWND w);
// WM_QUERYENDSESSION to the window of every document slot 0..39: 0 as soon
// as one answers 0, else 1.
int QueryCloseAll();
// Every document window goes, the last in Z order first, behind a hidden
// MDI client.
void DestroyAllDocumentWindows();
// Binds the window commands, FileList and FileLastList.
void WindowBindCommands();
// Fills the file commands' window entries (closing a window, the frame,
// the active window) and the save-as answer for documents without a name.
void WindowCommandsInstall();

#endif
