// Tests of the fault-injecting file layer itself: each kind fails on the
// chosen call with the chosen error and nothing else changes; short writes;
// counting; and that FaultReset leaves the system table in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/wfault.h"
#include "lib/wfile.h"
#include "lib/wopen.h"
#include "lib/wsys.h"
#include "tests/support/testutil.h"

namespace fs = std::filesystem;

namespace {

class WFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FaultReset();
    dir_ = TestTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { FaultReset(); }
  std::string P(const char *name) const { return dir_ + "/" + name; }
  std::string dir_;
};

// Unarmed, the layer calls the system table directly.
TEST_F(WFaultTest, ArmingInstallsAndResetRemoves) {
  EXPECT_EQ(fileSys, &PlatformFileSys);
  FaultStart();
  EXPECT_NE(fileSys, &PlatformFileSys);
  FaultReset();
  EXPECT_EQ(fileSys, &PlatformFileSys);
  FaultInject(FAULT_READ, 1, BVERR_READ_FAULT);
  EXPECT_NE(fileSys, &PlatformFileSys);
  FaultReset();
  EXPECT_EQ(fileSys, &PlatformFileSys);
  EXPECT_EQ(FaultCount(FAULT_OPEN), 0);
}

// The k-th write fails, the others pass; counts run on.
TEST_F(WFaultTest, KthWriteFails) {
  FaultInject(FAULT_WRITE, 2, BVERR_WRITE_FAULT);
  FileHandle h = WOpen(P("w.txt").c_str(), 0x1001);
  ASSERT_NE(h, BV_NO_FILE);
  EXPECT_EQ(WWrite(h, "ab", 2), 2);
  EXPECT_EQ(WWrite(h, "cd", 2), -1);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_WRITE_FAULT);
  EXPECT_EQ(WWrite(h, "ef", 2), 2);
  EXPECT_EQ(WClose(h), 0);
  EXPECT_EQ(ReadWholeFile(P("w.txt")), "abef") << "the failed write wrote nothing";
  EXPECT_EQ(FaultCount(FAULT_WRITE), 3);
  EXPECT_EQ(FaultCount(FAULT_OPEN), 1);
  EXPECT_EQ(FaultCount(FAULT_CLOSE), 1);
  EXPECT_EQ(FaultFired(), 1);
}

// A full disk: the k-th write keeps a part, later writes keep nothing.
TEST_F(WFaultTest, ShortWriteThenDiskStaysFull) {
  FaultShortWrite(2, 3);
  FileHandle h = WOpen(P("s.txt").c_str(), 0x1001);
  ASSERT_NE(h, BV_NO_FILE);
  EXPECT_EQ(WWrite(h, "abcdef", 6), 6);
  EXPECT_EQ(WWrite(h, "ghijkl", 6), 3);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_DISK_FULL);
  EXPECT_EQ(WWrite(h, "mn", 2), -1);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_DISK_FULL);
  EXPECT_EQ(WClose(h), 0);
  EXPECT_EQ(ReadWholeFile(P("s.txt")), "abcdefghi");
}

// One row per kind: arm it for the first call, make the call, check the
// failure value, the error and that the disk did not change.
TEST_F(WFaultTest, EveryKindFails) {
  std::string a = P("a.txt"), b = P("b.txt");
  WriteWholeFile(a, "AAAA");
  FileHandle h = BV_NO_FILE;
  char buf[8];
  uint32_t packed;
  FindRecord rec;
  static const uint32_t err = BVERR_GEN_FAILURE;

  FaultInject(FAULT_OPEN, 1, BVERR_SHARING_VIOLATION);
  EXPECT_EQ(WOpen(b.c_str(), 0x1001), BV_NO_FILE);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_SHARING_VIOLATION);
  EXPECT_FALSE(fs::exists(b)) << "a failed open creates nothing";
  h = WOpen(a.c_str(), WOPEN_READWRITE);
  ASSERT_NE(h, BV_NO_FILE) << "only the first open failed";
  FaultReset();

  FaultInject(FAULT_READ, 1, err);
  EXPECT_EQ(WRead(h, buf, 2), -1);
  EXPECT_EQ(WTell(h), 0u) << "nothing was read";
  FaultReset();

  FaultInject(FAULT_SEEK, 1, err);
  EXPECT_EQ(WSeek(h, 2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(LastError(), err);
  EXPECT_EQ(WTell(h), 0u);
  FaultReset();

  FaultInject(FAULT_TIME, 1, err);
  EXPECT_EQ(WGetFileTime(h, &packed), -1);
  FaultReset();

  // A failed close still closes: the file can be deleted and renamed after.
  FaultInject(FAULT_CLOSE, 1, BVERR_WRITE_FAULT);
  EXPECT_EQ(WClose(h), -1);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_WRITE_FAULT);
  FaultReset();

  FaultInject(FAULT_RENAME, 1, BVERR_ACCESS_DENIED);
  EXPECT_EQ(RenameFile(a.c_str(), b.c_str()), -1);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_ACCESS_DENIED);
  EXPECT_TRUE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  FaultReset();

  // DeleteFileRetry makes two delete calls: fail every one.
  FaultInject(FAULT_DELETE, 1, BVERR_ACCESS_DENIED, -1);
  EXPECT_EQ(DeleteFileRetry(a.c_str()), -1);
  EXPECT_EQ(FaultCount(FAULT_DELETE), 2);
  EXPECT_EQ(FaultCount(FAULT_ATTRIB), 1);
  EXPECT_TRUE(fs::exists(a));
  FaultReset();

  FaultInject(FAULT_ATTRIB, 1, err);
  EXPECT_EQ(SetAttributes(a.c_str(), FATTR_READONLY), -1);
  FaultReset();
  ASSERT_EQ(FindFirst(a.c_str(), &rec), 0);
  EXPECT_FALSE(rec.attributes & FATTR_READONLY);

  FaultInject(FAULT_FIND, 1, err);
  EXPECT_EQ(FindFirst(a.c_str(), &rec), 1);
  EXPECT_EQ(LastError(), err);
  FaultReset();

  FaultInject(FAULT_DISKFREE, 1, err);
  EXPECT_EQ(DiskFreeBytes(0), 0u);
  FaultReset();

  EXPECT_EQ(DeleteFileRetry(a.c_str()), 0) << "the handle was closed";
}

// Stopping after n calls of any kind: the n calls go through, every one
// after fails and changes nothing, as when the program stops there.
TEST_F(WFaultTest, StopAfterNCallsOfAnyKind) {
  std::string a = P("a.txt"), b = P("b.txt"), c = P("c.txt");
  WriteWholeFile(a, "AAAA");
  FaultStopAfter(2);
  FileHandle h = WOpen(b.c_str(), 0x1001);  // 1
  ASSERT_NE(h, BV_NO_FILE);
  EXPECT_EQ(WWrite(h, "xy", 2), 2);          // 2
  EXPECT_EQ(WWrite(h, "zz", 2), -1);         // stopped
  EXPECT_EQ(LastError(), (uint32_t)BVERR_GEN_FAILURE);
  EXPECT_EQ(RenameFile(a.c_str(), c.c_str()), -1);
  EXPECT_EQ(LinkFile(a.c_str(), c.c_str()), -1);
  EXPECT_EQ(RenameReplacing(a.c_str(), b.c_str()), -1);
  EXPECT_EQ(FaultTotal(), 6);
  EXPECT_EQ(FaultCount(FAULT_LINK), 1);
  EXPECT_EQ(FaultCount(FAULT_RENAME), 2) << "a replacing rename is a rename";
  WClose(h);  // a failed close still closes
  FaultReset();
  EXPECT_EQ(ReadWholeFile(b), "xy");
  EXPECT_EQ(ReadWholeFile(a), "AAAA");
  EXPECT_FALSE(fs::exists(c));
}

// A run of failures: from the k-th call, `times` calls fail.
TEST_F(WFaultTest, RunsOfFailures) {
  FaultInject(FAULT_OPEN, 2, BVERR_TOO_MANY_OPEN_FILES, 2);
  std::string a = P("r.txt");
  int results[5];
  for (int i = 0; i < 5; i++) {
    FileHandle h = WOpen(a.c_str(), 0x1001);
    results[i] = h != BV_NO_FILE;
    if (h != BV_NO_FILE) WClose(h);
  }
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 0);
  EXPECT_EQ(results[2], 0);
  EXPECT_EQ(results[3], 1);
  EXPECT_EQ(results[4], 1);
  EXPECT_EQ(FaultFired(), 2);
}

// Temporary files: a failed exclusive create on one name is no reason to
// take the next; a name taken by another file is.
TEST_F(WFaultTest, TempFileCountsAndFailures) {
  WriteWholeFile(P("~~BVW000.$$$"), "old");
  WriteWholeFile(P("~~BVW001.$$$"), "old");
  char buf[WPATH_BUF];
  snprintf(buf, sizeof buf, "%s/", dir_.c_str());
  FaultStart();
  FileHandle h = MakeTempFile(buf, WOPEN_WRITE);
  ASSERT_NE(h, BV_NO_FILE);
  EXPECT_EQ(FaultCount(FAULT_OPEN), 3);
  WClose(h);
  EXPECT_EQ(ReadWholeFile(P("~~BVW000.$$$")), "old");

  FaultReset();
  FaultInject(FAULT_OPEN, 1, BVERR_ACCESS_DENIED);
  snprintf(buf, sizeof buf, "%s/", dir_.c_str());
  EXPECT_EQ(MakeTempFile(buf, WOPEN_WRITE), BV_NO_FILE);
  EXPECT_EQ(LastError(), (uint32_t)BVERR_ACCESS_DENIED);
  EXPECT_EQ(FaultCount(FAULT_OPEN), 1) << "stops at an error that is no clash";
}

// DiskFreeBytes over a system table that reports chosen 64-bit figures:
// clamped, never wrapped (4 GB + 4 KB read as 4 KB in 32 bits).
uint64_t fakeFree;
int FakeDiskFree(int, uint64_t *bytes) {
  *bytes = fakeFree;
  return 0;
}

TEST_F(WFaultTest, DiskFreeIsClampedNotWrapped) {
  FileSys fake = PlatformFileSys;
  fake.diskFree = FakeDiskFree;
  const FileSys *old = FileSysInstall(&fake);
  static const struct {
    uint64_t bytes;
    uint32_t want;
  } cases[] = {
      {0, 0},
      {5, 5},
      {0x7FFFFFFE, 0x7FFFFFFE},
      {0x7FFFFFFF, 0x7FFFFFFF},
      {0x80000000, 0x7FFFFFFF},
      {0x100001000ull, 0x7FFFFFFF},  // 4 GB + 4 KB
      {78600000000ull, 0x7FFFFFFF},  // 78.6 GB: 1.3 GB in 32 bits
  };
  for (const auto &c : cases) {
    fakeFree = c.bytes;
    EXPECT_EQ(DiskFreeBytes(3), c.want) << c.bytes;
  }
  FileSysInstall(old);
}

}  // namespace
