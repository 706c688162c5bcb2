// wincmd -- the window commands' platform-free part: the save question a
// document window asks before it closes, and what Yes does for a document
// that has no name yet.  The Win32 side (win32/wincmd.cpp) asks every
// document window in turn and destroys them all.
#ifndef BV_VIEW_WINCMD_H
#define BV_VIEW_WINCMD_H

struct Document;

// The save question: 1 the window may close, 0 it stays.  No document, a
// cut buffer or a document without changes: 1 without asking.  Yes saves
// (a failed save: CommandError, 0); No drops the changes and the marks
// meant for the recent list (1); Cancel: 0.
int SaveQuestion(Document *doc);

// Yes for a document without a name: the save-as flow.  Until the save-as
// dialog exists this says that the document cannot be saved and returns 0,
// so the document stays open.

enum {
  HELP_SAVE_QUESTION = 401,
};

#endif
