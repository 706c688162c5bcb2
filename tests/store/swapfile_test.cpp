// Tests of the swap file: opening (and the fall-back directory), slot
// allocation and its limit, transfers under injected faults with both
// answers to the retry question, the free-space watch, and the text pool
// evicting through the real file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/rows.h"
#include "editor/store/document.h"
#include "editor/store/swapfile.h"
#include "lib/ask.h"
#include "lib/wfault.h"
#include "lib/wfile.h"
#include "lib/wopen.h"
#include "lib/wsys.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

int minimized = 0;
void countMinimize() { minimized++; }

std::vector<uint8_t> slotImage(int tag) {
  std::vector<uint8_t> b(SWAP_SLOT_SIZE);
  for (int i = 0; i < SWAP_SLOT_SIZE; i++) b[i] = (uint8_t)(tag * 31 + i * 7);
  return b;
}

const char RETRY[] = "一時ファイルエラー";
const char FULL[] = "一時ファイル用のディスクがいっぱいです";

// Free space as a test chooses it.
uint64_t chosenFree = 0;
int chosenDiskFree(int, uint64_t *bytes) {
  *bytes = chosenFree;
  return 0;
}

class SwapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestTempDir("swapfile");
    StoreTestUp(160);
    SetSwapLayer(nullptr);
    std::snprintf(SwapDir, sizeof SwapDir, "%s", dir.c_str());
    SwapHook = SwapHooks();
    SwapHook.minimizeFrame = countMinimize;
    minimized = 0;
    DiskFullFlag = SwapErrorFlag = DiskBusyFlag = false;
    ScriptAnswers({});
  }
  void TearDown() override {
    FaultReset();
    FileSysInstall(nullptr);
    SwapClose();
    StoreTestDown();
    ClearAskScript();
    SwapDir[0] = 0;
    SwapHook = SwapHooks();
    DiskFullFlag = SwapErrorFlag = DiskBusyFlag = false;
  }
  std::string dir;
};

TEST_F(SwapTest, OpensInSwapDirAndLeavesNoFileBehind) {
  ASSERT_EQ(SwapOpen(), 1);
  EXPECT_TRUE(AskedQuestions().empty());
  auto b = slotImage(1);
  EXPECT_EQ(SwapWrite(b.data(), SWAP_SLOT_SIZE), 0);
  SwapClose();
  FindRecord rec;
  EXPECT_EQ(FindFirst((dir + "/~~BVW*.$$$").c_str(), &rec), 1) << "the swap file stayed";
  FindEnd();
}

TEST_F(SwapTest, MissingSwapDirNamesTheSettingThenUsesTheTempDir) {
  std::snprintf(SwapDir, sizeof SwapDir, "%s/no/such/dir", dir.c_str());
  ASSERT_EQ(SwapOpen(), 1);
  ASSERT_EQ(AskedQuestions().size(), 1u);
  // (the dialog turns each line break into CR LF)
  EXPECT_NE(AskedQuestions()[0].find("no/such/dir"), std::string::npos);
  EXPECT_NE(AskedQuestions()[0].find("一時ファイルを作成できません"), std::string::npos);
  auto b = slotImage(2), back = slotImage(0);
  int slot = SwapWrite(b.data(), SWAP_SLOT_SIZE);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(SwapRead(back.data(), slot), 1);
  EXPECT_EQ(back, b);
}

TEST_F(SwapTest, TransfersRoundTripAndFreedSlotsAreReusedLowestFirst) {
  ASSERT_EQ(SwapOpen(), 1);
  for (int i = 0; i < 10; i++) {
    auto b = slotImage(i);
    ASSERT_EQ(SwapWrite(b.data(), SWAP_SLOT_SIZE), i);
  }
  SwapFreeSlot(3);
  auto b = slotImage(50);
  EXPECT_EQ(SwapWrite(b.data(), SWAP_SLOT_SIZE), 3);
  EXPECT_EQ(SwapWrite(b.data(), SWAP_SLOT_SIZE), 10);
  // A read keeps its slot (the pool keeps it as the block's copy); once
  // freed, slot 5 comes back next.
  auto back = slotImage(0);
  ASSERT_EQ(SwapRead(back.data(), 5), 1);
  EXPECT_EQ(back, slotImage(5));
  EXPECT_EQ(SwapWrite(b.data(), SWAP_SLOT_SIZE), 11);
  ASSERT_EQ(SwapRead(back.data(), 5), 1) << "read twice";
  EXPECT_EQ(back, slotImage(5));
  EXPECT_EQ(SwapSlotsInUse(), 12);
  SwapFreeSlot(5);
  EXPECT_EQ(SwapSlotsInUse(), 11);
  EXPECT_EQ(SwapRead(back.data(), 5), 0) << "a freed slot does not read";
  EXPECT_EQ(SwapWrite(b.data(), SWAP_SLOT_SIZE), 5);
  ASSERT_EQ(SwapRead(back.data(), 3), 1);
  EXPECT_EQ(back, slotImage(50));
}

// A slot moves the image's bytes in whole steps of 64 and no more: a read
// gives them back and leaves the rest of the buffer as it was; a peek over a
// run reads each slot's bytes at its place, whatever the slots before it
// hold; a patch rewrites the steps around the bytes it is given.
TEST_F(SwapTest, ASlotMovesTheImageInWholeStepsOnly) {
  ASSERT_EQ(SwapOpen(), 1);
  static const struct { int bytes, moved; } cases[] = {
      {1, 64}, {12, 64}, {63, 64}, {64, 64}, {65, 128}, {12300, 12352}, {16384, 16384},
  };
  std::vector<int> slots;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(SwapSlotBytes(c.bytes), c.moved);
    auto image = slotImage(c.bytes);
    int slot = SwapWrite(image.data(), c.bytes);
    ASSERT_GE(slot, 0);
    slots.push_back(slot);
    std::vector<uint8_t> back(SWAP_SLOT_SIZE, 0xEE);
    ASSERT_EQ(SwapRead(back.data(), slot), 1);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + c.moved, image.begin()));
    EXPECT_TRUE(std::all_of(back.begin() + c.moved, back.end(), [](uint8_t x) { return x == 0xEE; }))
        << "read past the slot's bytes";
  }
  // slots 4 .. 6 in one peek: the last one holds 16384 bytes, the two before
  // it 128 and 12352
  std::vector<uint8_t> run(3 * SWAP_SLOT_SIZE, 0xEE);
  ASSERT_EQ(SwapTryPeek(run.data(), slots[4], 3), 1);
  for (int k = 0; k < 3; k++) {
    auto image = slotImage(cases[4 + k].bytes);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + cases[4 + k].moved,
                           run.begin() + k * SWAP_SLOT_SIZE))
        << k;
  }
  // a run ending in a short slot reads no further than its bytes
  std::vector<uint8_t> two(2 * SWAP_SLOT_SIZE, 0xEE);
  ASSERT_EQ(SwapTryPeek(two.data(), slots[3], 2), 1);
  EXPECT_TRUE(std::equal(two.begin() + SWAP_SLOT_SIZE, two.begin() + SWAP_SLOT_SIZE + 128,
                         slotImage(65).begin()));
  EXPECT_TRUE(std::all_of(two.begin() + SWAP_SLOT_SIZE + 128, two.end(),
                          [](uint8_t x) { return x == 0xEE; }));

  // a patch of bytes 100 .. 199 of the 128-byte slot: steps 64 .. 255 go,
  // and the slot holds 256 bytes from then on
  auto patched = slotImage(77);
  ASSERT_EQ(SwapTryPatch(patched.data(), slots[4], 100, 200), 1);
  std::vector<uint8_t> back(SWAP_SLOT_SIZE, 0xEE);
  ASSERT_EQ(SwapRead(back.data(), slots[4]), 1);
  auto image = slotImage(65);
  EXPECT_TRUE(std::equal(back.begin(), back.begin() + 64, image.begin()));
  EXPECT_TRUE(std::equal(back.begin() + 64, back.begin() + 256, patched.begin() + 64));
  EXPECT_EQ(back[256], 0xEE);
  EXPECT_EQ(SwapTryPatch(patched.data(), 40, 0, 10), 0) << "a slot not in use";
}

TEST_F(SwapTest, ReadRefusesNoSlotAndSlotsNotHandedOut) {
  ASSERT_EQ(SwapOpen(), 1);
  auto b = slotImage(1);
  ASSERT_EQ(SwapWrite(b.data(), SWAP_SLOT_SIZE), 0);
  ASSERT_EQ(SwapWrite(b.data(), SWAP_SLOT_SIZE), 1);
  for (int slot : {(int)SWAP_NO_SLOT, 2, 3, -1}) EXPECT_EQ(SwapRead(b.data(), slot), 0) << slot;
  EXPECT_TRUE(AskedQuestions().empty());
  EXPECT_FALSE(SwapErrorFlag);
}

// The write and read faults, each with both answers.  Yes retries (and the
// retry gets through); No gives up with SwapErrorFlag left set and the
// frame minimised.  A short transfer counts as a failure.
TEST_F(SwapTest, FaultsAskAndBothAnswersBehave) {
  ASSERT_EQ(SwapOpen(), 1);
  auto a = slotImage(7), back = slotImage(0);
  ASSERT_EQ(SwapWrite(a.data(), SWAP_SLOT_SIZE), 0);

  static const struct {
    const char *id;
    int kind;       // FAULT_* or -1 for a short write
    bool write;
    int answer;
  } cases[] = {
      {"write fails, yes", FAULT_WRITE, true, ANSWER_YES},
      {"write fails, no", FAULT_WRITE, true, ANSWER_NO},
      {"seek fails on write, no", FAULT_SEEK, true, ANSWER_NO},
      {"short write, no", -1, true, ANSWER_NO},
      {"read fails, yes", FAULT_READ, false, ANSWER_YES},
      {"read fails, no", FAULT_READ, false, ANSWER_NO},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    ClearAskScript();
    ScriptAnswers({c.answer});
    minimized = 0;
    SwapErrorFlag = false;
    auto b = slotImage(9);
    int slot = 0;
    if (!c.write) {
      slot = SwapWrite(b.data(), SWAP_SLOT_SIZE);
      ASSERT_GT(slot, 0);
    }
    if (c.kind < 0)
      FaultShortWrite(1, 100);
    else
      FaultInject(c.kind, 1, BVERR_WRITE_FAULT);
    int rc = c.write ? SwapWrite(b.data(), SWAP_SLOT_SIZE) : SwapRead(back.data(), slot);
    FaultReset();
    EXPECT_EQ(AskedCount(RETRY), 1);
    if (c.answer == ANSWER_YES) {
      EXPECT_GE(rc, 1);
      EXPECT_FALSE(SwapErrorFlag);
      EXPECT_EQ(minimized, 0);
      if (!c.write) {
        EXPECT_EQ(back, b);
      }
    } else {
      EXPECT_EQ(rc, c.write ? -1 : 0);
      EXPECT_TRUE(SwapErrorFlag);
      EXPECT_EQ(minimized, 1);
    }
    EXPECT_FALSE(DiskBusyFlag);
    if (c.write && rc > 0) SwapFreeSlot(rc);
    if (!c.write && rc == 0) SwapFreeSlot(slot);
  }
  // Slot 0 was never touched by the failures.
  ASSERT_EQ(SwapRead(back.data(), 0), 1);
  EXPECT_EQ(back, a);
}

// Writes that cost nothing, so the whole slot range can be handed out.
int32_t noWrite(FileHandle, const void *, uint32_t n) { return (int32_t)n; }
uint32_t fakeSeek(FileHandle, int32_t offset, int) { return (uint32_t)offset; }

TEST_F(SwapTest, SlotsStopBelowTheNoSlotValue) {
  ASSERT_EQ(SwapOpen(), 1);
  FileSys sys = PlatformFileSys;
  sys.write = noWrite;
  sys.seek = fakeSeek;
  FileSysInstall(&sys);
  auto b = slotImage(1);
  int last = -1;
  for (int i = 0; i < SWAP_NO_SLOT; i++) {
    last = SwapWrite(b.data(), SWAP_SLOT_SIZE);
    ASSERT_EQ(last, i);
  }
  EXPECT_EQ(last, SWAP_NO_SLOT - 1);
  ScriptAnswers({ANSWER_NO});
  EXPECT_EQ(SwapWrite(b.data(), SWAP_SLOT_SIZE), -1);
  EXPECT_TRUE(SwapErrorFlag);
  // A freed slot is handed out again.
  SwapErrorFlag = false;
  SwapFreeSlot(100);
  EXPECT_EQ(SwapWrite(b.data(), SWAP_SLOT_SIZE), 100);
  FileSysInstall(nullptr);
}

TEST_F(SwapTest, LowSpaceWarnsOnceThenChecksAfterFourAllocations) {
  ASSERT_EQ(SwapOpen(), 1);
  FileSys sys = PlatformFileSys;
  sys.diskFree = chosenDiskFree;
  FileSysInstall(&sys);
  chosenFree = 200 * 1024;
  auto b = slotImage(1);
  SwapCheckNow();
  ASSERT_EQ(SwapWrite(b.data(), SWAP_SLOT_SIZE), 0);
  EXPECT_EQ(AskedCount(FULL), 1);
  EXPECT_FALSE(DiskFullFlag);  // editing goes on
  EXPECT_EQ(minimized, 0);
  for (int i = 1; i <= 4; i++) ASSERT_EQ(SwapWrite(b.data(), SWAP_SLOT_SIZE), i);
  EXPECT_EQ(AskedCount(FULL), 1);
  ASSERT_EQ(SwapWrite(b.data(), SWAP_SLOT_SIZE), 5);
  EXPECT_EQ(AskedCount(FULL), 2);

  // At 128 KB or less the flag stays and the frame goes out of the way.
  chosenFree = 100 * 1024;
  SwapCheckNow();
  ASSERT_EQ(SwapWrite(b.data(), SWAP_SLOT_SIZE), 6);
  EXPECT_EQ(AskedCount(FULL), 3);
  EXPECT_TRUE(DiskFullFlag);
  EXPECT_EQ(minimized, 1);
  EXPECT_FALSE(DiskBusyFlag);
  FileSysInstall(nullptr);
}

// The pool over the real file: 10 pool buffers, a document of many blocks;
// every line reads back.  Then one transfer fails while a swapped block is
// locked -- its read, or the write of the block evicted for it (the blocks
// in the pool changed since they were read back) -- with either answer: Yes
// loses nothing; No loses exactly the one block (its lines read "?"), and
// every other block is intact.  When a block in the pool still has its swap
// copy, a failed write lets that one go instead: no question, nothing lost.
// A block marked since it was read back writes its changed bytes into its
// copy; when that write fails, the block is written whole to a new slot.
TEST_F(SwapTest, PoolOverTheFileLosesOnlyTheBlockGivenUp) {
  ASSERT_EQ(SwapOpen(), 1);
  Document *doc = &DocumentTable[0];
  std::vector<std::string> lines;
  for (int i = 0; i < 12000; i++) lines.push_back("line " + std::to_string(i) + std::string(i % 40, 'x'));
  static const struct {
    const char *id;
    int kind, answer;
    int kept;  // the resident block (in age order) left with its copy, -1 none
    bool edit;  // the others marked (their copies kept), not locked to write
    int asked, lost;
  } cases[] = {
      {"read, yes", FAULT_READ, ANSWER_YES, -1, false, 1, 0},
      {"read, no", FAULT_READ, ANSWER_NO, -1, false, 1, 1},
      {"write, yes", FAULT_WRITE, ANSWER_YES, -1, false, 1, 0},
      {"write, no", FAULT_WRITE, ANSWER_NO, -1, false, 1, 1},
      {"write fails, a copy is kept", FAULT_WRITE, ANSWER_NO, 1, false, 0, 0},
      {"the changed bytes fail", FAULT_WRITE, ANSWER_NO, -1, true, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    BlockTableFree(doc);
    SwapErrorFlag = false;
    ASSERT_TRUE(StoreTestFill(doc, lines));
    ASSERT_GT(doc->blocksUsed, 10);
    std::vector<std::string> want = lines;
    auto got = StoreTestLines(doc);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) ASSERT_EQ(got[i].text, want[i]) << i;

    int victim = -1;  // a swapped block
    for (int i = 0; i < doc->blocksUsed && victim < 0; i++)
      if (doc->blocks[i].slot & BLOCK_SWAPPED) victim = i;
    ASSERT_GE(victim, 0);
    if (c.kind == FAULT_WRITE) {
      // the blocks in the pool (read last, oldest first) locked to write in
      // that order, but for the one that keeps its copy
      for (int i = 0, k = 0, line = 0; i < doc->blocksUsed; line += doc->blocks[i++].records)
        if (!(doc->blocks[i].slot & BLOCK_SWAPPED)) {
          if (k++ == c.kept) {
            BlockLockRead(doc, &doc->blocks[i]);
          } else if (c.edit) {  // a mark (the blocks are full: no room to edit text)
            LineIterator it;
            LineRecord *rec = LineIterBegin(doc, line, &it);
            ASSERT_NE(rec, nullptr);
            LineSetFlags(doc, rec, LINE_MARKED);
          } else {
            BlockLock(doc, &doc->blocks[i]);
          }
        }
    }
    ScriptAnswers({c.answer});
    FaultInject(c.kind, 1, BVERR_WRITE_FAULT);
    ASSERT_NE(BlockLock(doc, &doc->blocks[victim]), nullptr);
    EXPECT_EQ(FaultFired(), 1) << "the transfer was tried";
    FaultReset();
    EXPECT_EQ(AskedCount(RETRY), c.asked);
    EXPECT_EQ(SwapErrorFlag, c.asked && c.answer == ANSWER_NO);

    got = StoreTestLines(doc);
    ASSERT_EQ(got.size(), want.size());
    int line = 0, lostBlocks = 0;
    for (int b = 0; b < doc->blocksUsed; b++) {
      int bad = 0, n = doc->blocks[b].records;
      for (int k = 0; k < n; k++, line++)
        if (got[line].text != want[line]) {
          EXPECT_EQ(got[line].text, "?") << line;
          bad++;
        }
      EXPECT_TRUE(bad == 0 || bad == n) << "block " << b << " partly lost";
      lostBlocks += bad ? 1 : 0;
    }
    EXPECT_EQ(lostBlocks, c.lost);
    EXPECT_EQ(BlockTableCheck(doc, __LINE__), 1);
  }
}

}  // namespace
