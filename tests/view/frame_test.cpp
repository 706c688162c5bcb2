// The frame timer's bookkeeping: which idle steps each 300 ms tick runs, and
// the work of its clock step.
#include <gtest/gtest.h>

#include "editor/view/frame.h"

#include <cstdio>
#include <string>
#include <vector>

#include "editor/commands/mode.h"
#include "editor/store/document.h"
#include "editor/store/recent.h"
#include "editor/store/rows.h"
#include "editor/view/color.h"
#include "editor/view/wincmd.h"
#include "tests/support/storetest.h"

namespace {

// Ticks from t0 every 300 ms up to t0 + ms with no input after `input`;
// returns the steps due on each tick, or'ed per kind into counts.
struct Counts {
  int clock = 0, notice1 = 0, notice3 = 0, idle3 = 0;
};
Counts Ticks(FrameTimerState *t, uint32_t t0, uint32_t ms, uint32_t input, int ready) {
  Counts c;
  for (uint32_t now = t0; now <= t0 + ms; now += FRAME_TIMER_MS) {
    unsigned due = FrameTimerDue(t, now, input, ready);
    c.clock += !!(due & TICK_CLOCK);
    c.notice1 += !!(due & TICK_NOTICE1);
    c.notice3 += !!(due & TICK_NOTICE3);
    c.idle3 += !!(due & TICK_IDLE3);
  }
  return c;
}

// Ten idle seconds after one input: the clock about once a second, each
// notice once, the 3-second step on every tick after 3 s.
TEST(FrameTimer, IdleNoticesOncePerInput) {
  FrameTimerState t = {};
  Counts c = Ticks(&t, 100000, 9900, 100000, 1);
  EXPECT_GE(c.clock, 7);
  EXPECT_LE(c.clock, 10);
  EXPECT_EQ(1, c.notice1);
  EXPECT_EQ(1, c.notice3);
  EXPECT_EQ(23, c.idle3);  // ticks at 3300 .. 9900 ms

  // A new input: both notices again.
  c = Ticks(&t, 110200, 3300, 110200, 1);
  EXPECT_EQ(1, c.notice1);
  EXPECT_EQ(1, c.notice3);
}

// Notices wait while the frame is not the ready foreground window, then go.
TEST(FrameTimer, NoticesWaitForTheFrame) {
  FrameTimerState t = {};
  Counts c = Ticks(&t, 5000, 6000, 5000, 0);
  EXPECT_EQ(0, c.notice1);
  EXPECT_EQ(0, c.notice3);
  EXPECT_GT(c.idle3, 0);
  c = Ticks(&t, 11300, 300, 5000, 1);
  EXPECT_EQ(1, c.notice1);
  EXPECT_EQ(1, c.notice3);
}

// A background read moves the input time back 2 s: the next read step comes
// one idle second later, and the tick count may wrap.
TEST(FrameTimer, ReadRepeatAndWrap) {
  FrameTimerState t = {};
  uint32_t now = 0xFFFFFF00u;  // the tick count wraps during the run
  uint32_t input = now - 3100;
  ASSERT_TRUE(FrameTimerDue(&t, now, input, 1) & TICK_IDLE3);
  input = InputTimeAfterRead(now);
  EXPECT_FALSE(FrameTimerDue(&t, now + 300, input, 1) & TICK_IDLE3);
  EXPECT_FALSE(FrameTimerDue(&t, now + 900, input, 1) & TICK_IDLE3);
  EXPECT_TRUE(FrameTimerDue(&t, now + 1200, input, 1) & TICK_IDLE3);
}

// A start with nothing to open reopens the newest recent file, passing over
// the definition-file error log (shown at the start before) to the one after
// it; paths compare without the case of their letters.
TEST(LastEdited, NewestFileButNotTheErrorLog) {
  static RecentFile list[3];
  const char *log = "C:/BV/BVINIERR.LOG";
  struct Case {
    const char *first, *second, *want;
  } cases[] = {
      {"C:/DOC/A.TXT", "C:/DOC/B.TXT", "C:/DOC/A.TXT"},
      {"c:/bv/bviniErr.log", "C:/DOC/B.TXT", "C:/DOC/B.TXT"},
      {"C:/BV/BVINIERR.LOG", "", nullptr},
      {"", "C:/DOC/B.TXT", nullptr},  // an empty list has no later entries
  };
  for (const Case &c : cases) {
    std::snprintf(list[0].path, sizeof list[0].path, "%s", c.first);
    std::snprintf(list[1].path, sizeof list[1].path, "%s", c.second);
    const char *got = LastEditedPath(list, 3, log);
    if (!c.want)
      EXPECT_EQ(nullptr, got) << c.first;
    else
      EXPECT_STREQ(c.want, got ? got : "(none)") << c.first;
  }
  EXPECT_EQ(nullptr, LastEditedPath(nullptr, 3, log));
}

// The clock step once a second: the window-switch flag goes, and the
// focused C document's comment states are settled to its end (the rows
// below the window, which no paint reached); without a focused document
// only the flag goes.
TEST(FrameClock, SettlesTheFocusedDocumentsCommentsAndClearsTheSwitchFlag) {
  StoreTestUp(160);
  ModeBits = 0;
  Document *doc = &DocumentTable[2];
  std::vector<std::string> lines = {"/* opens", "a;"};
  for (int i = 0; i < 300; i++) lines.push_back("x = " + std::to_string(i) + ";");
  lines.push_back("*/ y;");
  lines.push_back("z;");
  ASSERT_TRUE(StoreTestFill(doc, lines, "a.c"));
  doc->language = LANGUAGE_C;
  doc->colorComments = 1;
  doc->windowRows = 20;
  doc->bytesInMemory = 4000;
  ASSERT_EQ(0, doc->colorFirstRow) << "a fresh document is pending from its top";

  WindowSwitching = 1;
  FrameClockWork(nullptr);
  EXPECT_EQ(0, WindowSwitching);
  EXPECT_EQ(0, doc->colorFirstRow) << "no focused document: nothing settled";

  WindowSwitching = 1;
  FrameClockWork(doc);
  EXPECT_EQ(0, WindowSwitching);
  std::vector<StoreTestLine> got = StoreTestLines(doc);
  ASSERT_EQ(got.size(), lines.size());
  for (size_t i = 0; i < got.size(); i++)
    EXPECT_EQ(i >= 1 && i <= 302 ? LINE_IN_COMMENT : 0, got[i].flags & LINE_IN_COMMENT) << "line " << i;
  EXPECT_EQ(-1, doc->colorFirstRow) << "nothing left pending";
  StoreTestDown();
}

}  // namespace
