// hostrec: a record made with T() or T{} is complete (every entry callable,
// doing what its default says); the merge takes only the entries that differ
// from the defaults; the rows tell each entry's state and reason, and count
// past a short output.
#include "lib/hostrec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Doc;
int Seven(Doc *) { return 7; }
int Eight(Doc *) { return 8; }

struct SampleHooks {
  int (*count)(Doc *d) = Seven;           // a default of its owner
  void (*repaint)(Doc *d, int row) = DoesNothing;
  Doc *(*current)() = DoesNothing;
  int (*goOn)(const char *why) = AnswersOne;
  bool (*escape)() = DoesNothing;
};
#define SAMPLE_HOOK_ROWS(X) \
  X(count, HookServedByDefault) X(repaint, "painting not built") X(current, nullptr) \
  X(goOn, nullptr) X(escape, nullptr)
HOST_RECORD_DECLARE(SampleHooks, SampleHook)
HOST_RECORD_DEFINE(SampleHooks, SampleHook, SAMPLE_HOOK_ROWS)

Doc *SomeDoc() { return reinterpret_cast<Doc *>(&SampleHook); }

TEST(HostRecord, DefaultsAreCallable) {
  SampleHooks h{};
  EXPECT_EQ(7, h.count(nullptr));
  h.repaint(nullptr, 3);
  EXPECT_EQ(nullptr, h.current());
  EXPECT_EQ(1, h.goOn("x"));
  EXPECT_FALSE(h.escape());
}

TEST(HostRecord, MergeAndRows) {
  SampleHook = SampleHooks();
  WireRow rows[5];
  ASSERT_EQ(5, SampleHooksRows(rows, 5));
  for (const WireRow &r : rows) {
    EXPECT_STREQ("SampleHook", r.record);
    EXPECT_EQ(1, r.atDefault) << r.entry;
  }
  EXPECT_STREQ("repaint", rows[1].entry);
  EXPECT_STREQ("painting not built", rows[1].why);
  EXPECT_EQ(HookServedByDefault, rows[0].why);

  SampleHooks h{};
  h.count = Eight;
  h.current = SomeDoc;
  SampleHook.goOn = [](const char *) { return 0; };  // filled before: kept by the merge
  MergeSampleHooks(&h);
  EXPECT_EQ(8, SampleHook.count(nullptr));
  EXPECT_EQ(SomeDoc(), SampleHook.current());
  EXPECT_EQ(0, SampleHook.goOn("x"));

  WireRow two[2];
  EXPECT_EQ(5, SampleHooksRows(two, 2));  // all counted, two stored
  EXPECT_EQ(0, two[0].atDefault);
  EXPECT_EQ(1, two[1].atDefault);
  EXPECT_EQ(5, SampleHooksRows(nullptr, 0));
  SampleHook = SampleHooks();
}

}  // namespace
