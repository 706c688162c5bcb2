// Tests of the small services: the scratch pools and their heap fallback,
// global memory, deleting files, the line comparison and the command
// TextCompare over two documents in the pool.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/hooks.h"
#include "editor/store/sub.h"
#include "lib/wfile.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

// An 11th path buffer comes from the heap; releasing it frees it (the
// sanitizer would see a leak or a bad free), releasing a pool buffer only
// marks it free, so the next request gets it back uncleared.
TEST(SubTest, PathBuffersFallBackToTheHeap) {
  ASSERT_EQ(InitPathBuffers(), 1);
  std::vector<char *> taken;
  for (int i = 0; i < PATH_BUFFERS; i++) taken.push_back(GetPathBuffer());
  // The buffers must lie side by side and be handed out in address order. The range check on the
  // extra buffer below relies on this, as it takes taken[0] for the start of the pool.
  for (int i = 1; i < PATH_BUFFERS; i++) EXPECT_EQ(taken[i] - taken[i - 1], PATH_BUFFER_SIZE);
  char *extra = GetPathBuffer();
  ASSERT_NE(extra, nullptr);
  EXPECT_TRUE(extra < taken[0] || extra >= taken[0] + PATH_BUFFERS * PATH_BUFFER_SIZE);
  EXPECT_EQ(extra[PATH_BUFFER_SIZE - 1], 0) << "zero-filled";
  ReleasePathBuffer(extra);
  std::snprintf(taken[3], PATH_BUFFER_SIZE, "kept");
  // All the other pool buffers are still held, so this one is the only one free and the next
  // request can only return it.
  ReleasePathBuffer(taken[3]);
  char *again = GetPathBuffer();
  EXPECT_EQ(again, taken[3]);
  EXPECT_STREQ(again, "kept") << "pool buffers are not cleared";
  // taken[3] was handed out again as `again`, so this loop releases each pool buffer exactly once;
  // `extra` has already gone back to the heap.
  for (char *p : taken) ReleasePathBuffer(p);
  ReleasePathBuffer(nullptr);
  FreePathBuffers();
  char *heap = GetPathBuffer();  // no pool: heap
  ASSERT_NE(heap, nullptr);
  ReleasePathBuffer(heap);
}

TEST(SubTest, WorkBuffersFallBackToTheHeap) {
  ASSERT_EQ(InitWorkBuffers(), 1);
  std::vector<char *> taken;
  // The last two requests find the pool empty and are served from the heap. The release loop below
  // therefore gets both kinds through the same call.
  for (int i = 0; i < WORK_BUFFERS + 2; i++) taken.push_back(GetWorkBuffer());
  for (char *p : taken) {
    ASSERT_NE(p, nullptr);
    p[WORK_BUFFER_SIZE - 1] = 1;  // each has its full size
  }
  for (char *p : taken) ReleaseWorkBuffer(p);
  FreeWorkBuffers();
}

TEST(SubTest, GlobalMemory) {
  uint8_t *p = (uint8_t *)GlobalAllocLock(GMEM_FLAG_MOVEABLE | GMEM_FLAG_ZEROINIT, 16384);
  ASSERT_NE(p, nullptr);
  // Both bytes are unsigned and are added as ints, so the sum is 0 only if the first and the last
  // byte are both 0.
  EXPECT_EQ(p[0] + p[16383], 0);
  p[100] = 5;
  GlobalUnlockFree(p);
  GlobalUnlockFree(nullptr);
  // A size of 0 still has to give a pointer that is not null, and the caller owns it and hands it
  // to free.
  void *z = AllocZero(0);
  EXPECT_NE(z, nullptr);
  std::free(z);
}

TEST(SubTest, DeleteFiles) {
  std::string dir = TestTempDir("sub_delete");
  std::string f = dir + "/ro.txt";
  WriteWholeFile(f, "x");
  // Asserted, because without the attribute really set the forced delete below would prove nothing
  // about read-only files.
  ASSERT_EQ(SetAttributes(f.c_str(), FATTR_READONLY), (int32_t)FATTR_READONLY);
  EXPECT_EQ(DeleteFileForce(f.c_str()), 0) << "a read-only file is deleted";
  EXPECT_EQ(ReadWholeFile(f), "");
  EXPECT_EQ(DeleteFileForce(f.c_str()), -1) << "a missing file";
  EXPECT_EQ(DeleteFileToRecycle(f.c_str()), -1);
  WriteWholeFile(f, "y");
  // This test installs no recycle hook, and deleting an existing file still has to report 0.
  EXPECT_EQ(DeleteFileToRecycle(f.c_str()), 0);
}

std::string recycled;
// Records the name it is given and reports success without touching the file, so a.txt stays on
// disk after the call.
int fakeRecycle(const char *name) {
  recycled = name;
  return 0;
}

TEST(SubTest, RecycleBinGetsBackslashes) {
  std::string dir = TestTempDir("sub_recycle");
  std::string f = dir + "/a.txt";
  WriteWholeFile(f, "x");
  StoreHook.deleteToRecycleBin = fakeRecycle;
  EXPECT_EQ(DeleteFileToRecycle(f.c_str()), 0);
  EXPECT_EQ(recycled.find('/'), std::string::npos);
  EXPECT_NE(recycled.find("\\a.txt"), std::string::npos);
  // Emptied so that the name left by the first call cannot pass for a call made for the missing
  // file.
  recycled.clear();
  EXPECT_EQ(DeleteFileToRecycle((dir + "/missing.txt").c_str()), -1);
  EXPECT_EQ(recycled, "") << "a missing file never reaches the shell";
  // The hooks are global; left in place, fakeRecycle would also receive the deletes of later
  // tests.
  StoreHook = StoreHooks();
}

// With sp2 set, a run of blanks or tabs matches any other such run, whatever the lengths. For "x
// y1" and "x y2" the x, the runs (two blanks against one) and the y match, so the difference is at
// 4 in the first text and 3 in the second. A run facing no blank is reported at its start: "ab "
// against "ab" gives 2 and 2.
TEST(SubTest, CompareLineTexts) {
  static const struct {
    const char *id, *a, *b;
    int sp2, equal, posA, posB;
  } cases[] = {
      {"same", "abc", "abc", 0, 1, 0, 0},
      {"differ at 2", "abXd", "abYd", 0, 0, 2, 2},
      {"one is shorter", "ab", "abc", 0, 0, 2, 2},
      {"blank runs differ without sp2", "a  b", "a b", 0, 0, 2, 2},
      {"blank runs match with sp2", "a  b", "a b", 1, 1, 0, 0},
      {"tab matches blanks with sp2", "a\tb", "a   b", 1, 1, 0, 0},
      {"blank where none", "a b", "ab", 1, 0, 1, 1},
      {"differ after runs", "x  y1", "x y2", 1, 0, 4, 3},
      {"trailing run against the end", "ab ", "ab", 1, 0, 2, 2},
      {"empty lines", "", "", 1, 1, 0, 0},
  };
  for (const auto &c : cases) {
    int pa = 0, pb = 0;
    int eq = CompareLineTexts((const uint8_t *)c.a, (int)strlen(c.a), (const uint8_t *)c.b,
                              (int)strlen(c.b), c.sp2, &pa, &pb);
    EXPECT_EQ(eq, c.equal) << c.id;
    // Positions are checked only for texts that differ; the zeros in the equal rows of the table
    // are never compared.
    if (!eq) {
      EXPECT_EQ(pa, c.posA) << c.id;
      EXPECT_EQ(pb, c.posB) << c.id;
    }
  }
}

// ---- TextCompare ----------------------------------------------------------------

int refSlot;
// Gives the same slot as previous and as oldest window, so refSlot alone picks the reference
// document; -1 stands for no such window.
int prevSlot(int *prev, int *oldest) {
  *prev = refSlot;
  *oldest = refSlot;
  return 0;
}
struct Goto {
  int slot;
  int32_t line, offset;
  unsigned flags;
};
std::vector<Goto> gotos;
void fakeGoto(Document *doc, int32_t line, int32_t offset, unsigned flags) {
  gotos.push_back({DocSlot(doc), line, offset, flags});
}
std::string status;
void fakeStatus(const char *text) { status = text; }

class TextCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("textcompare").c_str());
    StoreTestUp(160);
    StoreHook.findPrevWindowSlot = prevSlot;
    StoreHook.gotoLine = fakeGoto;
    StoreHook.statusText = fakeStatus;
    gotos.clear();
    status.clear();
    refSlot = 1;
    CompareSp2 = 0;
  }
  void TearDown() override {
    CurrentDocument = nullptr;
    CompareSp2 = 0;
    StoreTestDown();
  }
  // A failed ASSERT in here leaves only this helper, not the calling test, whose expectations then
  // run without a comparison having been made.
  void run(const std::vector<std::string> &a, const std::vector<std::string> &b) {
    ASSERT_TRUE(StoreTestFill(&DocumentTable[0], a));
    ASSERT_TRUE(StoreTestFill(&DocumentTable[1], b));
    CurrentDocument = &DocumentTable[0];
    TextCompare();
  }
  // Returns the first jump recorded for the slot. Without one, the line is -1, which no expected
  // line equals, so the test fails cleanly.
  Goto at(int slot) {
    for (const Goto &g : gotos)
      if (g.slot == slot) return g;
    return {-1, -1, -1, 0};
  }
};

TEST_F(TextCompareTest, EqualDocumentsEndTogether) {
  run({"one", "two", "three"}, {"one", "two", "three"});
  EXPECT_EQ(status, "違いは見つかりません");
  EXPECT_EQ(at(0).line, 2);
  EXPECT_EQ(at(0).offset, 0);
  EXPECT_EQ(at(1).line, 2);
  EXPECT_EQ(at(0).flags, 0x8002u);
}

TEST_F(TextCompareTest, LongerDocumentDiffers) {
  run({"one", "two"}, {"one", "two", "more"});
  EXPECT_EQ(status, "違いがありました");
  EXPECT_EQ(at(0).line, 1);
  EXPECT_EQ(at(1).line, 1);
}

TEST_F(TextCompareTest, FirstDifferenceGivesLineAndOffset) {
  run({"same", "abcdef", "x"}, {"same", "abcXef", "x"});
  EXPECT_EQ(status, "違いがありました");
  EXPECT_EQ(at(0).line, 1);
  EXPECT_EQ(at(0).offset, 3);
  EXPECT_EQ(at(1).offset, 3);
}

TEST_F(TextCompareTest, LineEndsAreNotCompared) {
  ASSERT_TRUE(StoreTestOpen(&DocumentTable[0]));
  ASSERT_TRUE(StoreTestOpen(&DocumentTable[1]));
  for (const char *s : {"a", "b"}) {
    ASSERT_TRUE(StoreTestAppend(&DocumentTable[0], s, LINE_END_CRLF));
    ASSERT_TRUE(StoreTestAppend(&DocumentTable[1], s, LINE_END_LF));
  }
  CurrentDocument = &DocumentTable[0];
  TextCompare();
  EXPECT_EQ(status, "違いは見つかりません");
}

TEST_F(TextCompareTest, BlankRunsWithCompareSp2) {
  CompareSp2 = 1;
  run({"int  x;", "y"}, {"int\tx;", "y"});
  EXPECT_EQ(status, "違いは見つかりません");
}

TEST_F(TextCompareTest, StartsAtTheCursorLines) {
  ASSERT_TRUE(StoreTestFill(&DocumentTable[0], {"skip", "a", "b"}));
  ASSERT_TRUE(StoreTestFill(&DocumentTable[1], {"a", "b"}));
  DocumentTable[0].cursorRow = 1;
  CurrentDocument = &DocumentTable[0];
  TextCompare();
  EXPECT_EQ(status, "違いは見つかりません");
  EXPECT_EQ(at(0).line, 2);
  EXPECT_EQ(at(1).line, 1);
}

uint16_t rowsSeen;
// Samples the reference document's row count during the call, since by the time TextCompare
// returns the count is back to its own value.
void seeRows(Document *doc) {
  if (DocSlot(doc) == 1) rowsSeen = doc->windowRows;
}
int maximised(Document *) { return 1; }

TEST_F(TextCompareTest, MaximisedWindowLendsItsRowCounts) {
  StoreHook.makeCursorVisible = seeRows;
  StoreHook.isMaximised = maximised;
  DocumentTable[0].windowRows = 40;
  DocumentTable[1].windowRows = 3;
  run({"a"}, {"a"});
  EXPECT_EQ(rowsSeen, 40) << "the reference scrolls by the current window's rows";
  EXPECT_EQ(DocumentTable[1].windowRows, 3) << "and keeps its own";
}

TEST_F(TextCompareTest, NoReferenceWindowDoesNothing) {
  // The two texts differ, so a comparison made anyway would leave a status text behind.
  refSlot = -1;
  run({"a"}, {"b"});
  EXPECT_EQ(status, "");
  EXPECT_TRUE(gotos.empty());
}

// Documents larger than the pool compare through eviction.
TEST_F(TextCompareTest, LargeDocumentsThroughThePool) {
  std::vector<std::string> lines;
  for (int i = 0; i < 1500; i++) lines.push_back("line " + std::to_string(i) + std::string(90, '='));
  std::vector<std::string> other = lines;
  other[1400][3] = '#';
  run(lines, other);
  // Each text is about 147 KB, too much for both to stay in the pool; a write shows that blocks
  // were really evicted.
  EXPECT_GT(swapDouble.writes, 0);
  EXPECT_EQ(status, "違いがありました");
  EXPECT_EQ(at(0).line, 1400);
  EXPECT_EQ(at(0).offset, 3);
}

}  // namespace
