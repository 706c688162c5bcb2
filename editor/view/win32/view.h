// view -- what the editor's window modules share: the program instance and
// the frame and MDI client windows.
#ifndef BV_VIEW_H
#define BV_VIEW_H

#include <windows.h>

extern HINSTANCE AppInstance;   // the program's instance
extern HWND FrameWindow;        // the MDI frame, class BVWclassframe32
extern HWND MdiClientWindow;    // its MDI client

extern const char FrameClassName[];   // "BVWclassframe32"
extern const char ChildClassName[];   // "BVWclasschild32"

// frame: register the class, create the frame with its MDI client.
bool FrameRegisterClass(HINSTANCE instance);
HWND FrameCreate(int showCommand);

#endif
