// frame -- the last input time and the timer's bookkeeping (see frame.h);
// the frame's settings belong to the settings tables.  Invariant: a notice is due at most once for one
// value of LastInputTime; times are tick counts compared by unsigned
// difference, so the 49.7-day wrap of the count changes nothing.
#include "editor/view/frame.h"

#include "editor/store/openfile.h"
#include "editor/view/color.h"
#include "editor/view/wincmd.h"
#include "editor/store/recent.h"
#include "lib/modid.h"

MODULE_ID("frame", 3);

uint32_t LastInputTime;
FrameTimerState FrameTimer;

static bool NoticeDue(int sent, uint32_t sentFor, uint32_t lastInput) {
  return !sent || sentFor != lastInput;
}

unsigned FrameTimerDue(FrameTimerState *t, uint32_t now, uint32_t lastInput, int frameReady) {
  unsigned due = 0;
  if (now - t->lastClock > FRAME_CLOCK_MS) {
    t->lastClock = now;
    due |= TICK_CLOCK;
  }
  uint32_t idle = now - lastInput;
  if (idle > FRAME_NOTICE1_MS && frameReady && NoticeDue(t->notice1Sent, t->notice1Input, lastInput)) {
    t->notice1Sent = 1;
    t->notice1Input = lastInput;
    due |= TICK_NOTICE1;
  }
  if (idle > FRAME_NOTICE3_MS) {
    due |= TICK_IDLE3;
    if (frameReady && NoticeDue(t->notice3Sent, t->notice3Input, lastInput)) {
      t->notice3Sent = 1;
      t->notice3Input = lastInput;
      due |= TICK_NOTICE3;
    }
  }
  return due;
}

void FrameClockWork(Document *focused) {
  WindowSwitching = 0;
  if (focused) UpdateCommentState(focused, -1, 0);
}

const char *LastEditedPath(const RecentFile *list, int count, const char *errorLog) {
  if (!list) return nullptr;
  for (int i = 0; i < count && i < 2; i++) {
    const char *path = list[i].path;
    if (!path[0]) return nullptr;
    if (!errorLog || ComparePathNames(path, errorLog)) return path;
  }
  return nullptr;
}
