// mouse, drag -- the mouse in document windows and the editor's side of
// OLE text drag and drop (through bvdrag.dll), as the other window modules
// call them.
#ifndef BV_VIEW_WIN32_MOUSE_H
#define BV_VIEW_WIN32_MOUSE_H

#include <windows.h>

struct Document;

enum { WMU_MOUSE_TICK = 1124 };  // the mouse handler's repeat tick

// ---- mouse (win32/mouse.cpp) ----
void LoadMouseCursors();
void FreeMouseCursors();
// Shows a hidden pointer: always when forced, else once it moved 4 pixels.
void ShowMousePointer(int force);
void HideMousePointer();  // on key input
void SetTextCursorShape(HWND w);  // WM_SETCURSOR over a document window's client area
void DocumentMouse(HWND w, UINT msg, WPARAM keys, int x, int y);
void MouseWheel(HWND w, int turn, int x, int y);
int MiddleModeKey(HWND w, int key);   // 1 when a mouse mode took the key
int MiddleModeChar(HWND w, int c);    // 1 when the character is to be ignored
// The word under client point (x, y) of w, or with -1, -1 under the cursor.
int WordAtPosition(HWND w, Document *doc, int x, int y, char *word, char *next, const char *extra);
// For the drag-and-drop client.
void DragEnd(Document *doc);
void InsertDroppedText(HWND source, HWND target, int slot, HGLOBAL text, int copy);
HGLOBAL DragTextHandle(Document *doc, int overEditor);
void DropCaretMove(HWND w, Document *doc, int x, int y);
void DropCaretReset();
int MouseSelecting();  // the left button selects or drags in a document window

// ---- drag (win32/drag.cpp) ----
extern int DragState;  // 0 none, 1 move, 2 copy
int DragAndDropLoad();
void DragAndDropUnload();
int DragAndDropPresent();
void DragDropRegister(int slot, HWND w);
void DragDropRevoke(int slot, HWND w);
int DragStart(Document *doc);  // 0 nothing, 1 copied, 2 moved
void DragMarkRedraw(HWND w);
// The document a drag is over or was started from, for the status line.
Document *DragDocument();
void DragNoteSource(Document *doc);

#endif
