// view -- what the editor's window modules share: the program instance, the
// frame, its MDI client and the active document window, and the frame's
// entry points for start-up and shutdown.
#ifndef BV_VIEW_H
#define BV_VIEW_H

#include <windows.h>

#include "lib/bvcore.h"

extern HINSTANCE AppInstance;        // the program's instance
extern HWND FrameWindow;             // the MDI frame, class BVWclassframe32; null once destroyed
extern HWND MdiClientWindow;         // its MDI client
extern HWND ActiveDocumentWindow;    // the active document window, null none (set by the document windows)

extern const char FrameClassName[];   // "BVWclassframe32"
extern const char ChildClassName[];   // "BVWclasschild32"

inline WindowRef AsWindowRef(HWND w) { return (WindowRef)w; }
inline HWND AsHwnd(WindowRef w) { return (HWND)w; }

// frame: 1/0 (failures traced or reported as the start-up expects).
int FrameRegisterClass(HINSTANCE instance);
int FrameCreate();                  // frame, timer, MDI client; placed but hidden
void FrameShow(int showMode);       // last step of start-up: hook, show, open the documents
void FrameDestroy();                // hook off, frame destroyed when still a window
void FrameSetRegionMode(int on);   // the MDI background's "*transparent*"
void FrameRegionClear();
void FrameRegionUpdate();
void StartupOpenFiles();
// Posts 3031 to the frame: w is destroyed once the queue reaches it (a 3031
// that the frame did not post this way destroys nothing).  1, or 0 when too
// many are waiting or the post failed.
int PostDestroyWindow(HWND w);

// window: the document windows and the main loop's key filter.
struct Document;
struct CommandHost;
int DocumentWindowRegisterClass();   // 1/0 (failure traced)
void BuildPrintableKeyTable();       // once at start-up
int MainLoopFilter(const MSG *m);    // 1 let the message go on, 0 swallow it
int KeyDown(HWND w, int vk);         // 1 handled
Document *ViewWindow(HWND w);        // the Document of a document window, null none
void DocumentWindowCreated(HWND w, int slot);
void DocumentWindowDestroyed(HWND w);
void DeleteEmptyFile(Document *doc);
void DebugKeys(HWND w, int key);
// Fills the command layer's window and typing entries and the store's
// window hooks (OpenDocWindow's window side among them).
void DocumentWindowServices(CommandHost *h);

#endif
