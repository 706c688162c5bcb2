// bvw32.exe end to end: the frame comes up with its MDI client and the
// program ends cleanly when the frame is closed.
#include <gtest/gtest.h>

#include "tests/e2e/driver.h"

TEST(Frame, StartsWithMdiClientAndClosesCleanly) {
  E2eApp app;
  ASSERT_TRUE(E2eStart(&app, E2eBuildPath("editor/view/bvw32.exe"), "",
                       "BVWclassframe32", 30000));
  EXPECT_TRUE(IsWindowVisible(app.frame));
  EXPECT_NE(nullptr, E2eFindChild(app.frame, "MDIClient"));
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}
