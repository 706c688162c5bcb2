// reslist (window side) -- the resident list panel docked beside the MDI
// client, its list box, its right-button menu, the preview dialog 295 and
// the four commands.  The lines themselves are editor/view/reslist.
#ifndef BV_VIEW_WIN32_RESLIST_H
#define BV_VIEW_WIN32_RESLIST_H

#include <windows.h>

struct Document;

// Registers BVWclassListP and makes the panel (a child of the frame); 0 on
// failure (traced).
int ResidentListCreate(HWND frame);
// Takes the panel's share of the frame client rectangle *area (when shown)
// and places the panel there; *area keeps the rest for the MDI client.
void ResidentListDock(RECT *area);
// Posts refresh code `code` (message 3036) to the panel.
void ResidentListRefresh(int code);
// The next code-1 refresh runs even while key input waits.
void ResidentListMarkStale();
// The list takes the list font made last (ListFontSet) and is filled again.
void ResidentListFontChanged();
void ResidentListSetType(int type);
void ResidentListSetPosition(int edge);  // -1 re-applies the current edge
// Shows path in the preview (null hides it).
void ShowFilePreview(const char *path);
// The preview dialog's messages: 1 when taken.
int ResidentListMessage(MSG *m);
// The outline list just made, into the resident list (while it shows
// type 3); without `fill` the list is only emptied.  keep: the top line and
// selection stay.
void ResidentListFill(int fill, int keep);
// 1 while the list box of the panel has the keyboard focus.
int ResidentListHasFocus();
// The last list in the resident list belongs to doc.
int ListIsForWindow(Document *doc);
// Runs the resident list's kind again for doc into the resident list.
void ListRefreshResident(Document *doc);
// The four commands.
void ResidentListBind();

#endif
