// frame -- what the frame window keeps apart from its window: the settings
// it reads, the time of the last input, and the timer's bookkeeping, which
// decides on each 300 ms tick which of the idle steps are due.  The window,
// its messages and the message hook are in win32/frame.cpp.
#ifndef BV_VIEW_FRAME_H
#define BV_VIEW_FRAME_H

#include <cstdint>

#include "editor/commands/mode.h"

struct RecentFile;

enum {
  FRAME_TIMER_ID = 1,
  FRAME_TIMER_MS = 300,
  FRAME_CLOCK_MS = 1000,    // clock, window-switch flag, comment state
  FRAME_NOTICE1_MS = 1000,  // first idle notice to the resident list
  FRAME_NOTICE3_MS = 3000,  // second idle notice, background reading
  FRAME_READ_REPEAT_MS = 2000,  // LastInputTime after a background read: now - this
};

// The editor's private window messages.
enum {
  WMU_DIALOG_IDLE = 3024,   // posted to a dialog while the frame idles
  WMU_ACTIVATED = 3026,     // the frame became active
  WMU_DESTROYWINDOW = 3031, // destroy the window in wParam
  WMU_OPENFILE = 3032,
  WMU_RUNMACRO = 3034,
  WMU_HELPREQUEST = 3035,
  WMU_RESIDENTLIST = 3036,
  WMU_TRAYICON = 3037,
  WMU_GETREGNUMBER = 3039,  // answers RegistrySaveNum
  WMU_GETTRAYICON = 3040,
  WMU_REOPENLAST = 3042,
  WMU_CANCELQUERY = 3043,
  WMU_HELPCOMMAND = 3044,
  WMU_MDIBACKGROUND = 4024, // to the MDI client; wParam 4661: realise the palette
  MDI_PALETTE_QUERY = 4661,
  ID_END_RESIDENT = 1033,   // "常駐解除(&Z)": leave the resident state and close
  ID_COMMAND_FIRST = 1000,
  ID_COMMAND_LAST = 7000,
  ID_RECENT_FIRST = 7801,
  ID_RECENT_LAST = 7815,
  MDI_FIRST_CHILD_ID = 32513,
};

// The Mode settings the frame reads (RestoreWindow, FrameMax, IconTopMost,
// AppMaxHideCaption, MdiScrollBar, ResidentBV, PrLineStatus, LoadLastFile,
// FreeReadSize, IgnoreMenuKey, ReplaceSpaceSkip) and the saved frame
// rectangle FrameWindowRect (all zero: the system places the frame) belong
// to the settings tables.
typedef ModeRect FrameRectangle;
inline bool FrameRectEmpty(const FrameRectangle &r) {
  return r.right <= r.left || r.bottom <= r.top;
}

// Milliseconds (the system's tick count) of the last key, click or scroll.
extern uint32_t LastInputTime;

// The timer's bookkeeping.
struct FrameTimerState {
  uint32_t ticks;          // ticks counted (by the frame's timer)
  uint32_t lastClock;      // time of the last clock step
  uint32_t notice1Input;   // LastInputTime the 1-second notice was sent for
  uint32_t notice3Input;   // ... the 3-second notice
  int notice1Sent, notice3Sent;  // a notice was sent at all
};
extern FrameTimerState FrameTimer;

// Steps of one tick (FrameTimerDue).
enum {
  TICK_CLOCK = 0x1,     // clock, window-switch flag, comment state
  TICK_NOTICE1 = 0x2,   // ResidentListRefresh code 3
  TICK_NOTICE3 = 0x4,   // ResidentListRefresh code 7
  TICK_IDLE3 = 0x8,     // 3 s idle: pointer, background reading
};

// Says which steps of a tick are due at now; the notices only when
// frameReady (the enabled foreground frame without mouse capture), and each
// once per input.  Marks the steps it returns as done.
unsigned FrameTimerDue(FrameTimerState *t, uint32_t now, uint32_t lastInput, int frameReady);
// The clock step's own work (once a second): the window-switch flag is
// cleared, and the comment state of focused (the Document of the active
// document window while that has the focus, else null) is settled over the
// rest of its pending range.
struct Document;
void FrameClockWork(Document *focused);

// After a background read the next one follows one idle second later.
inline uint32_t InputTimeAfterRead(uint32_t now) { return now - FRAME_READ_REPEAT_MS; }

// The file a start without documents reopens (LoadLastFile 0): the newest
// of the count recent entries, or the one after it when the newest is the
// definition-file error log errorLog; null when there is none.
const char *LastEditedPath(const RecentFile *list, int count, const char *errorLog);

#endif
