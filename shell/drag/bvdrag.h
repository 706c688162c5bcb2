// bvdrag -- what the editor and the drag-and-drop library share: the one
// export DragAndDrop and its operations, the editor's callback and its
// codes, and the record the callback receives.
#ifndef BV_BVDRAG_H
#define BV_BVDRAG_H

#include <windows.h>

#include <cstdint>

// DragAndDrop operations.
enum {
  DRAG_OP_INIT = 1,      // a1 = callback; 1 success, 0 failure
  DRAG_OP_UNINIT = 2,
  DRAG_OP_START = 3,     // a1 slot, a2 window, a3 text handle or null, a4 move allowed
  DRAG_OP_REGISTER = 4,  // a1 slot, a2 window
  DRAG_OP_REVOKE = 5,    // a1 slot, a2 window
};

// Callback codes.
enum {
  DRAG_CB_ENTER = 1,
  DRAG_CB_OVER = 2,
  DRAG_CB_LEAVE = 3,
  DRAG_CB_DROP_QUERY = 4,
  DRAG_CB_DROP = 5,
  DRAG_CB_FEEDBACK = 6,        // data = the effect value
  DRAG_CB_GET_DATA = 7,
  DRAG_CB_QUERY_CONTINUE = 8,  // data = the key state; answer 0 or DRAGDROP_S_CANCEL
  DRAG_CB_TRACE = 100,         // data = a text
};

// Passed by pointer for codes 1-5 and 7; zeroed before each call.
struct DragCallbackArgs {
  int32_t index;     // the slot the window was registered with; -1: no data
  HWND window;       // null when a drop's data was not available
  DWORD keyState;    // MK_ flags
  LONG x, y;         // pointer in screen coordinates
  DWORD *effect;     // the drop effect the callback may change; null: refused
  HGLOBAL memory;    // code 5: the dropped text; code 7: filled by the callback
  int32_t result;    // set by the callback: nonzero = accept (codes 1 and 4)
};
static_assert(sizeof(DragCallbackArgs) == 32, "eight 32-bit words");

typedef int(__cdecl *DragCallbackFn)(HWND window, int code, LPARAM data);
typedef int(__cdecl *DragAndDropFn)(int op, LPARAM a1, LPARAM a2, LPARAM a3, LPARAM a4);

#endif
