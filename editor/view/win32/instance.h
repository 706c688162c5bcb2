// instance (window side) -- the instance mutex, the search for the running
// frame of a settings set, the sending of a second start's command line, and
// the frame's handling of the hand-over messages (WM_COPYDATA 3032, 3034,
// 3035, and 3042, 3044).
#ifndef BV_VIEW_WIN32_INSTANCE_H
#define BV_VIEW_WIN32_INSTANCE_H

#include <windows.h>

#include <cstdint>

// The running frame of set n, or null once this editor holds the mutex
// "MUTEXBV32#<n>" (also when the other editor is ending, or none answers
// within about 3.1 seconds).
HWND FindRunningInstance(int n);
// This editor now saves to set n: it holds that set's mutex in place of the
// one it had (none made: nothing).
void InstanceSetChanged(int n);
// Hands the command line over to frame: 1 done (this editor ends), 0 this
// editor starts anyway (-Q, or no memory: then it writes no settings).
int HandOverCommandLine(HWND frame);
// WM_COPYDATA with dwData number and the text (null: none); SendMessage's result.
LRESULT SendCopyData(HWND frame, int number, const char *text);
// 1 when the frame has no modal dialog, or its dialog agreed to be cancelled
// and was; 0 otherwise.
int EndModalDialog();
// Beep when the frame is disabled; else the frame comes to the foreground
// and the command runs (kind 3) in the active document window or the MDI
// client, or the macro call runs.
void HelpRunCommand(uint32_t id);
void HelpRunMacro(const char *call);
// A new untitled document holding the clipboard's text, not modified.
void OpenClipboardDocument();
// The frame procedure's cases WM_COPYDATA, 3032, 3034, 3035, 3042 and 3044.
LRESULT InstanceMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

#endif
