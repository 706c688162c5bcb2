// move (window side) -- the document window operations of cursor movement
// and scrolling: invalidation, ScrollWindow, the caret, and the reference
// window below the active one.
#ifndef BV_VIEW_WIN32_MOVE_H
#define BV_VIEW_WIN32_MOVE_H

struct CommandHost;

// Fills MoveHook and the command layer's scrolling and repaint entries.
void MoveServices(CommandHost *h);

#endif
