// move (window side) -- the document window operations of cursor movement
// and scrolling: invalidation, ScrollWindow, the caret, and the reference
// window below the active one.
#ifndef BV_VIEW_WIN32_MOVE_H
#define BV_VIEW_WIN32_MOVE_H

struct CommandHost;
struct Document;

// Fills MoveHook and the command layer's scrolling and repaint entries.
void MoveServices(CommandHost *h);

// The cursor-line underline (setting CursorUnderline) of the document's
// window: drawn at the cursor row unless a selection is active or fast
// scrolling runs (moved when it stood elsewhere); removed again, where keep
// leaves an unmoved one in place.  One window shows it at a time.
void CursorUnderlineShow(Document *doc);
void CursorUnderlineHide(Document *doc, int keep);

#endif
