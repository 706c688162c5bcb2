// Tests of saving: round trips of a table of files, a partly read file saved
// after an edit, the fault matrix (every step of a save failed in turn), the
// backup generations and the stamps, the save conversions and their
// question, automatic backups, and a large document over a small pool and
// the real swap file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/file.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "editor/store/swapfile.h"
#include "lib/ask.h"
#include "lib/wfault.h"
#include "lib/wfile.h"
#include "lib/wopen.h"
#include "lib/wsys.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace fs = std::filesystem;

namespace {

const char FAILED[] = "保存できませんでした";

std::string rep(const std::string &s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

std::string numberedLines(int n, int from = 0) {
  std::string s;
  char line[64];
  for (int i = from; i < from + n; i++) {
    std::snprintf(line, sizeof line, "line %07d \x88\x9f\x89\x40 text\r\n", i);
    s += line;
  }
  return s;
}

bool asked(const char *part) { return AskedCount(part) > 0; }

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestTempDir("save");
    swapDir = TestTempDir("save_swap");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", swapDir.c_str());
    StoreTestUp(160);
    SetSwapLayer(nullptr);
    std::snprintf(SwapDir, sizeof SwapDir, "%s", swapDir.c_str());
    ASSERT_EQ(SwapOpen(), 1);
    LoaderInstallHooks();
    AllocReadBuffers();
    OpenReadSize = 0;
    FileClose = 0;
    QueryOpenNew = 0;
    QueryOpenBinary = 0;
    FileUsedOtherApp = 0;
    AutoKanjiCode = 1;
    ShareMode = 0;
    Backupn = 1;
    BackupDir[0] = 0;
    UpdateVersion = UpdateTime = 1;
    // A fresh record's handle is 0, which is no file of ours (on the host,
    // standard input): mark them closed.
    for (Document &d : DocumentTable) d.fileHandle = BV_NO_FILE;
    doc = &DocumentTable[0];
    ScriptAnswers({});
  }
  void TearDown() override {
    FaultReset();
    FileSysInstall(nullptr);
    for (Document &d : DocumentTable)
      if (d.fileHandle > 0) {
        WClose(d.fileHandle);
        d.fileHandle = BV_NO_FILE;
      }
    SwapClose();
    StoreTestDown();
    FreeReadBuffers();
    ClearAskScript();
    LoadHook = LoadHooks();
    SwapDir[0] = 0;
    Backupn = 1;
  }

  std::string path(const char *name) { return dir + "/" + name; }
  std::string put(const char *name, const std::string &bytes) {
    WriteWholeFile(path(name), bytes);
    return path(name);
  }
  // Opens path and reads `target` (LOAD_ALL: everything).
  bool load(const std::string &p, int32_t target = LOAD_ALL, int code = DOC_CODE_DETECT) {
    if (doc->fileHandle != BV_NO_FILE) WClose(doc->fileHandle);
    doc->fileHandle = BV_NO_FILE;
    BlockTableFree(doc);
    UndoHistoryFree(doc);
    doc->code = (uint8_t)code;
    if (!LoadDocFile(p.c_str(), doc)) return false;
    doc->firstWindow = DOC_BUFFER_NO_WINDOW;
    return EnsureLinesLoaded(doc, target) == 1;
  }
  bool editFirstByte(const char *text) {
    return ReplaceInLine(doc, 0, 0, 0, (const uint8_t *)text, (int32_t)std::strlen(text),
                         LINE_FLAGS_KEEP) == 1;
  }
  // Every file of the folder by name, with its bytes.
  std::map<std::string, std::string> files() {
    std::map<std::string, std::string> out;
    for (const auto &e : fs::directory_iterator(dir))
      out[e.path().filename().string()] = ReadWholeFile(e.path().string());
    return out;
  }
  int tempFilesLeft() {
    int n = 0;
    for (const auto &e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("~~BVW", 0) == 0) n++;
    return n;
  }

  std::string dir, swapDir;
  Document *doc = nullptr;
};

// ---- round trips -------------------------------------------------------------------

// Saving with no edit gives the file back byte for byte, in either code, with
// the line ends of each line and the escaped bytes written alone.
TEST_F(SaveTest, RoundTripTable) {
  const std::string kanji = "\x88\x9f\x89\x40";
  const std::string eucKanji = "\xb0\xa1\xb0\xa2";
  const struct {
    const char *id;
    int code;
    std::string bytes;
  } cases[] = {
      {"empty", 0, ""},
      {"sjis crlf", 0, "ab\r\n" + kanji + "\r\n"},
      {"mixed ends", 0, "a\r\nb\nc\rd\r\n\n"},
      {"no final end", 0, "ab\r\ncd"},
      {"escapes", 0, "\x80\xfd\xfe\xff\n\x81\nx\x82\r\n"},
      {"lead at eof", 0, "abc\x82"},
      {"long line", 0, rep("x", 5000) + "\r\n" + rep(kanji, 3000) + "\n"},
      {"euc", 1, "\x8e\xb1\x8e\xdf" + eucKanji + "\n" + rep(eucKanji, 2500) + "\n"},
      {"euc invalid", 1, "\xa1\x41\x8e\x41\xff\x80\xa0\x8e\n\xfe"},
      {"many blocks", 0, numberedLines(3000)},
  };
  Backupn = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    std::string p = put("rt.txt", c.bytes);
    ASSERT_TRUE(load(p, LOAD_ALL, c.code));
    ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
    EXPECT_EQ(ReadWholeFile(p), c.bytes);
    EXPECT_EQ(tempFilesLeft(), 0);
    EXPECT_FALSE(fs::exists(path("rt.BAK")));
  }
  EXPECT_TRUE(AskedQuestions().empty());
}

// A 30 MB file of which one part is read: an edit at its start is saved as
// the new byte followed by every original byte; the document then reads on
// from the new file at the written size, and saving again changes nothing.
TEST_F(SaveTest, PartlyReadLargeFileKeepsItsRest) {
  std::string original = numberedLines(30 * 1024 * 1024 / 30);
  std::string p = put("big.txt", original);
  ASSERT_TRUE(load(p, LOAD_PART));
  ASSERT_FALSE(doc->fullyRead);
  ASSERT_LT(doc->bytesRead, 100000u);
  ASSERT_TRUE(editFirstByte("X"));
  EXPECT_EQ(DocByteSize(doc), original.size() + 1);
  Backupn = 0;
  ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  std::string want = "X" + original;
  EXPECT_EQ(ReadWholeFile(p) == want, true);
  EXPECT_EQ(doc->modified, 0);
  EXPECT_EQ(doc->fileSize, want.size());
  // Still partly read: the next save copies the rest from the new file.
  ASSERT_FALSE(doc->fullyRead);
  ASSERT_TRUE(editFirstByte("Y"));
  ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  want = "Y" + want;
  EXPECT_EQ(ReadWholeFile(p) == want, true);
  ASSERT_EQ(EnsureLinesLoaded(doc, LOAD_ALL), 1);
  EXPECT_EQ(doc->bytesInMemory, want.size());
  ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  EXPECT_EQ(ReadWholeFile(p) == want, true);
  EXPECT_EQ(tempFilesLeft(), 0);
}

// The file was changed by someone else while only a part of it was read:
// its rest can no longer be spliced behind the lines in memory, so the save
// is refused and the file on disk is left alone.
TEST_F(SaveTest, PartlyReadFileChangedOnDiskIsNotSpliced) {
  std::string original = numberedLines(20000);
  std::string p = put("chg.txt", original);
  ASSERT_TRUE(load(p, LOAD_PART));
  ASSERT_FALSE(doc->fullyRead);
  ASSERT_TRUE(editFirstByte("X"));
  WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  std::string other = numberedLines(20000, 5) + "more";
  WriteWholeFile(p, other);
  EXPECT_EQ(SaveDocument(doc, nullptr), SAVE_FAILED);
  EXPECT_EQ(ReadWholeFile(p), other);
  EXPECT_TRUE(asked("他から変更されています"));
  EXPECT_TRUE(asked(FAILED));
  EXPECT_EQ(doc->modified, 1);
  EXPECT_EQ(tempFilesLeft(), 0);
}

// A failed save under another name leaves a partly read document reading on
// from its own file: the rest read later is its own, never the target's.
TEST_F(SaveTest, FailedSaveAsReadsOnFromItsOwnFile) {
  std::string original = numberedLines(20000);
  std::string p = put("own.txt", original);
  std::string other = put("other.txt", numberedLines(20000, 7));
  ASSERT_TRUE(load(p, LOAD_PART));
  ASSERT_FALSE(doc->fullyRead);
  FaultInject(FAULT_RENAME, 1, BVERR_ACCESS_DENIED, -1);
  EXPECT_EQ(SaveDocument(doc, other.c_str()), SAVE_FAILED);
  FaultReset();
  ASSERT_EQ(EnsureLinesLoaded(doc, LOAD_ALL), 1);
  Backupn = 0;
  ASSERT_EQ(SaveDocument(doc, path("copy.txt").c_str()), SAVE_OK);
  EXPECT_EQ(ReadWholeFile(path("copy.txt")) == original, true);
  EXPECT_EQ(ReadWholeFile(other), numberedLines(20000, 7));
  EXPECT_EQ(tempFilesLeft(), 0);
}

// ---- the fault matrix --------------------------------------------------------------

// One save's files: the target and its backups, before and after.
struct Scenario {
  const char *id;
  int backupn;
  std::map<std::string, std::string> before;  // file name -> bytes
  bool bakMayGo;  // Backupn 0: the old ".BAK" may be gone after the first delete
  bool locked;    // read whole with the file locked against other writers: the
                  // blocks still as read are copied from it
};

// Fails every step of a save in turn: the temporary file's creation, every
// write, every read of the rest, the flush, the close, every rename and every
// delete.  Afterwards the target holds the old bytes (and the backups are
// as they were) or the complete new version; no temporary file is left; the
// result is a failure with "保存できませんでした" shown.  The same document
// then saves cleanly.
TEST_F(SaveTest, FaultMatrix) {
  // ~1.1 MB: several blocks in memory and a rest copied in several pieces;
  // above the 1000 KB up to which a save looks for marks, as a large file is
  std::string original = numberedLines(44000);
  ASSERT_GT(original.size(), (size_t)MarkSaveSize * 1024);
  OpenReadSize = 64;
  std::vector<Scenario> scenarios = {
      {"no backup yet", 1, {{"f.txt", original}}, false, false},
      {"bak replaced", 1, {{"f.txt", original}, {"f.BAK", "old bak"}}, false, false},
      {"three generations",
       3,
       {{"f.txt", original}, {"f.BAK", "bak"}, {"f.BK2", "gen2"}, {"f.BK3", "gen3"}},
       false,
       false},
      {"none kept", 0, {{"f.txt", original}, {"f.BAK", "old bak"}}, true, false},
      {"locked, read whole", 1, {{"f.txt", original}, {"f.BAK", "old bak"}}, false, true},
  };
  static const struct {
    int kind;
    bool onlyFirst;  // opens and closes: only the temporary file's own
    int times;       // a delete retries once: both attempts fail
  } kinds[] = {
      {FAULT_OPEN, true, 1},  {FAULT_WRITE, false, 1},  {FAULT_READ, false, 1},
      {FAULT_FLUSH, false, 1}, {FAULT_CLOSE, true, 1},   {FAULT_RENAME, false, 1},
      {FAULT_DELETE, false, 2},
  };
  int cases = 0, kept = 0;  // failures run; of them, the new version stood
  for (const Scenario &sc : scenarios) {
    SCOPED_TRACE(sc.id);
    Backupn = sc.backupn;
    ShareMode = sc.locked ? (int32_t)WOPEN_DENYWRITE : 0;
    auto setUpFiles = [&] {
      if (doc->fileHandle != BV_NO_FILE) WClose(doc->fileHandle);  // Windows: in use
      doc->fileHandle = BV_NO_FILE;
      for (const auto &e : fs::directory_iterator(dir)) fs::remove(e.path());
      for (const auto &f : sc.before) put(f.first.c_str(), f.second);
    };
    auto loadAndEdit = [&] {
      ClearAskScript();
      ScriptAnswers({});
      ASSERT_TRUE(load(path("f.txt"), sc.locked ? LOAD_ALL : LOAD_PART));
      ASSERT_EQ(doc->fullyRead, sc.locked ? 1 : 0);
      ASSERT_TRUE(editFirstByte("X"));
      if (sc.locked) {  // most blocks are in the file alone
        int inFile = 0;
        for (int i = 0; i < doc->blocksUsed; i++) inFile += BlockInFileOnly(doc, i);
        ASSERT_GT(inFile, doc->blocksUsed / 2);
      }
    };
    // A clean run gives the counts and the result a save must reach.
    setUpFiles();
    loadAndEdit();
    FaultStart();
    ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
    int32_t counts[FAULT_KINDS];
    for (int k = 0; k < FAULT_KINDS; k++) counts[k] = FaultCount(k);
    FaultReset();
    const std::map<std::string, std::string> after = files();
    const std::string newVersion = after.at("f.txt");
    ASSERT_EQ(newVersion, "X" + original);
    ASSERT_GE(counts[FAULT_WRITE], 3);
    ASSERT_GE(counts[FAULT_READ], 2);

    for (const auto &kd : kinds) {
      // (a save with no backup to replace deletes nothing)
      int n = kd.onlyFirst && counts[kd.kind] ? 1 : counts[kd.kind];
      for (int k = 1; k <= n; k++) {
        SCOPED_TRACE("kind " + std::to_string(kd.kind) + " call " + std::to_string(k));
        setUpFiles();
        loadAndEdit();
        FaultStart();
        FaultInject(kd.kind, k, BVERR_WRITE_FAULT, kd.times);
        int rc = SaveDocument(doc, nullptr);
        EXPECT_GE(FaultFired(), 1);
        FaultReset();
        cases++;
        EXPECT_EQ(rc, SAVE_FAILED);
        EXPECT_TRUE(asked(FAILED));
        EXPECT_EQ(tempFilesLeft(), 0);
        EXPECT_EQ(doc->modified, 1);
        std::map<std::string, std::string> now = files();
        if (now["f.txt"] == newVersion) {
          kept++;
          EXPECT_EQ(now, after) << "the new version stands: so do its backups";
        } else {
          EXPECT_EQ(now["f.txt"], original);
          std::map<std::string, std::string> want = sc.before;
          if (sc.bakMayGo && !now.count("f.BAK")) want.erase("f.BAK");
          EXPECT_EQ(now, want);
        }
        // The document is still whole: the next save goes through.
        ClearAskScript();
        ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
        EXPECT_EQ(ReadWholeFile(path("f.txt")), newVersion);
        EXPECT_EQ(tempFilesLeft(), 0);
      }
    }
  }
  ShareMode = 0;
  std::printf("fault matrix: %d failed saves, %d with the new version standing\n", cases, kept);
  EXPECT_GE(cases, 40);
}

// The marked lines a save hands to the recent-file list, under the
// setting's default (marks kept up to 1000 KB): a document within it has
// them looked for in every block, a bigger one keeps none, and its
// unchanged blocks are copied from the file in runs without a block read
// back to look for marks (as many reads as with marks not kept at all).
TEST_F(SaveTest, MarksAreLookedForOnlyWhereTheListKeepsThem) {
  ASSERT_EQ(MarkSaveSize, 1000) << "the setting's default";
  static const struct {
    const char *what;
    int lines;
    bool kept;
  } cases[] = {
      {"within 1000 KB", 20000, true},  // ~480 KB
      {"above 1000 KB", 44000, false},  // ~1.1 MB
  };
  int fileNo = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string original = numberedLines(c.lines);
    std::string p = put(("m" + std::to_string(fileNo++) + ".txt").c_str(), original);
    ShareMode = WOPEN_DENYWRITE;
    ASSERT_TRUE(load(p, LOAD_ALL));
    ASSERT_TRUE(editFirstByte("X"));
    const int32_t far = c.lines - 3;
    for (int32_t line : {5, far}) {
      LineIterator it;
      LineRecord *rec = LineIterBegin(doc, line, &it);
      ASSERT_NE(rec, nullptr);
      LineSetFlags(doc, rec, LINE_MARKED);
    }
    int inFile = 0;
    for (int i = 0; i < doc->blocksUsed; i++) inFile += BlockInFileOnly(doc, i);
    ASSERT_GT(inFile, doc->blocksUsed / 2);
    // one write of the text to out.txt: the file layer's reads it made
    auto write = [&](int32_t *marks) {
      std::string out = path("out.txt");
      FileHandle h = WOpen(out.c_str(), WOPEN_WRITE | WOPEN_CREATE);
      EXPECT_NE(h, BV_NO_FILE);
      FaultStart();
      EXPECT_EQ(WriteDocText(doc, h, out.c_str(), marks), 1);
      int32_t reads = FaultCount(FAULT_READ);
      FaultReset();
      WClose(h);
      EXPECT_EQ(ReadWholeFile(out) == "X" + original, true);
      return reads;
    };
    int32_t marks[SAVE_MARKS];
    int32_t reads = write(marks);
    MarkSaveSize = 0;
    int32_t readsNone = write(nullptr);
    MarkSaveSize = 1000;
    if (c.kept) {
      EXPECT_EQ(marks[0], 5);
      EXPECT_EQ(marks[1], far);
      EXPECT_EQ(marks[2], -1);
    } else {
      EXPECT_EQ(marks[0], -1) << "too big a document keeps no marks";
      EXPECT_EQ(reads, readsNone) << "no block read back for marks";
      EXPECT_LT(reads, doc->blocksUsed / 8) << "the file copied in runs of blocks";
    }
    ShareMode = 0;
  }
}

// A save stopped at every moment: after call N of the file layer nothing
// more reaches the disk, as when the editor or the machine stops there.
// Whatever N, the file's name holds the whole old text or the whole new one,
// and the old text is still somewhere in the folder until the new one
// stands.  What the stop left behind (temporary files) is named to the user
// by the next save of that file, once, with where it lies; the next save
// itself goes through.  Where the file system has no links the backup is a
// copy, stopped at every moment as well.
TEST_F(SaveTest, StoppedAtEveryMomentTheNameHoldsOldOrNew) {
  std::string original = numberedLines(4000);  // ~120 KB, read in part
  OpenReadSize = 64;
  const std::string base = dir;
  static const struct {
    const char *id;
    int backupn;
    std::vector<std::pair<const char *, const char *>> backups;
    bool noLinks;
  } scenarios[] = {
      {"no backup yet", 1, {}, false},
      {"bak replaced", 1, {{"f.BAK", "old bak"}}, false},
      {"three generations", 3, {{"f.BAK", "bak"}, {"f.BK2", "gen2"}, {"f.BK3", "gen3"}}, false},
      {"none kept", 0, {{"f.BAK", "old bak"}}, false},
      {"backup copied", 1, {{"f.BAK", "old bak"}}, true},
      {"generations copied", 3, {{"f.BAK", "bak"}, {"f.BK2", "gen2"}}, true},
  };
  const char NOTICE[] = "前に終わらなかった保存の一時ファイル";
  int stops = 0, leftovers = 0, tornSeen = 0;
  for (size_t si = 0; si < sizeof scenarios / sizeof scenarios[0]; si++) {
    const auto &sc = scenarios[si];
    SCOPED_TRACE(sc.id);
    Backupn = sc.backupn;
    std::string newVersion = "X" + original;
    int32_t total = -1;
    for (int32_t n = 0; total < 0 || n <= total; n++) {
      SCOPED_TRACE("stopped after call " + std::to_string(n));
      dir = base + "/s" + std::to_string(si) + "_" + std::to_string(n);
      fs::create_directories(dir);
      put("f.txt", original);
      for (const auto &b : sc.backups) put(b.first, b.second);
      ClearAskScript();
      ScriptAnswers({});
      ASSERT_TRUE(load(path("f.txt"), LOAD_PART));
      ASSERT_FALSE(doc->fullyRead);
      ASSERT_TRUE(editFirstByte("X"));
      FaultStart();
      if (sc.noLinks) FaultInject(FAULT_LINK, 1, BVERR_NOT_SUPPORTED, -1);
      if (total >= 0) FaultStopAfter(n);
      int rc = SaveDocument(doc, nullptr);
      int32_t calls = FaultTotal();
      FaultReset();
      if (total < 0) {  // the first run is not stopped: it counts the calls
        ASSERT_EQ(rc, SAVE_OK);
        ASSERT_EQ(ReadWholeFile(path("f.txt")), newVersion);
        ASSERT_EQ(ReadWholeFile(path("f.BAK")), sc.backups.empty() || sc.backupn ? original : "");
        if (sc.noLinks) {  // a copy, not the old file under a second name
          EXPECT_NE(fs::hard_link_count(path("f.BAK")), 2u);
        }
        total = calls;
        n = -1;
        continue;
      }
      stops++;
      std::map<std::string, std::string> now = files();
      ASSERT_TRUE(now.count("f.txt")) << "the name stands for nothing";
      bool isNew = now["f.txt"] == newVersion;
      EXPECT_TRUE(isNew || now["f.txt"] == original) << now["f.txt"].size() << " bytes";
      if (!isNew) {
        int copies = 0;
        for (const auto &f : now) copies += f.second == original;
        EXPECT_GE(copies, 1);
        EXPECT_EQ(rc, SAVE_FAILED);
      }
      tornSeen += !isNew && rc == SAVE_FAILED && tempFilesLeft() > 0;
      // After the stop the file is opened again, as after a restart; its
      // next save names what was left, and goes through.
      int left = tempFilesLeft();
      std::string atRestart = now["f.txt"];
      ClearAskScript();
      ScriptAnswers({});
      ASSERT_TRUE(load(path("f.txt"), LOAD_PART));
      ASSERT_TRUE(editFirstByte("Y"));
      ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
      EXPECT_EQ(asked(NOTICE), left > 0) << left << " left";
      if (left > 0) {
        leftovers++;
        std::string text;
        for (const std::string &q : AskedQuestions())
          if (q.find(NOTICE) != std::string::npos) text = q;
        EXPECT_NE(text.find(dir + "/~~BVW"), std::string::npos) << text;
      }
      EXPECT_EQ(ReadWholeFile(path("f.txt")), "Y" + atRestart);
      ClearAskScript();
      ScriptAnswers({});
      doc->modified = 1;
      ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
      EXPECT_FALSE(asked(NOTICE)) << "named once";
      if (doc->fileHandle != BV_NO_FILE) WClose(doc->fileHandle);
      doc->fileHandle = BV_NO_FILE;
      fs::remove_all(dir);
    }
  }
  dir = base;
  std::printf("stopped saves: %d, %d leaving temporary files\n", stops, leftovers);
  EXPECT_GE(stops, 60);
  EXPECT_GE(leftovers, 10);
  EXPECT_GE(tornSeen, 1);
}

// A failed save says why: the failing step's system error text and number
// follow "保存できませんでした", and the error log's entry of that step
// carries the same number (a full disk is 112, not the "file not found" of
// the log's own first opening).
// The system's own write that puts less than asked and reports no error, as
// on a full disk under Wine: the second write of the table keeps half.
static int32_t shortWrites;
static int32_t HalfSecondWrite(FileHandle h, const void *buf, uint32_t n) {
  return PlatformFileSys.write(h, buf, ++shortWrites == 2 ? n / 2 : n);
}

TEST_F(SaveTest, FailedSaveTellsTheReason) {
  // Read in part: the blocks are one write, the rest copied is several.
  std::string p = put("r.txt", numberedLines(30000));
  OpenReadSize = 64;
  std::string log = std::string(ProgramDir) + "/BVWERROR.LOG";
  FileSys halfWrite = PlatformFileSys;
  halfWrite.write = HalfSecondWrite;
  static const struct {
    const char *id;
    int kind;  // -1: the system's second write is short, without an error
    int32_t call, times;
    uint32_t error;
  } cases[] = {
      {"short write", -1, 0, 0, BVERR_DISK_FULL},
      {"disk full", FAULT_WRITE, 2, 1, BVERR_DISK_FULL},
      {"rename refused", FAULT_RENAME, 1, -1, BVERR_ACCESS_DENIED},
      {"in use", FAULT_OPEN, 1, 1, BVERR_SHARING_VIOLATION},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    std::remove(log.c_str());
    ASSERT_TRUE(load(p, LOAD_PART));
    ASSERT_TRUE(editFirstByte("R"));
    ClearAskScript();
    ScriptAnswers({});
    shortWrites = 0;
    if (c.kind < 0)
      FileSysInstall(&halfWrite);
    else
      FaultInject(c.kind, c.call, c.error, c.times);
    EXPECT_EQ(SaveDocument(doc, nullptr), SAVE_FAILED);
    FaultReset();
    FileSysInstall(nullptr);
    std::string number = "(" + std::to_string(c.error) + ")";
    std::string shown;
    for (const std::string &q : AskedQuestions())
      if (q.find(FAILED) != std::string::npos) shown = q;
    EXPECT_NE(shown.find(number), std::string::npos) << shown;
    EXPECT_NE(shown.find(p), std::string::npos) << shown;
    // Every entry of the log names that error: the first trace is the step
    // that failed, and no later one may speak of the log's own opening.
    std::string text = ReadWholeFile(log);
    std::regex header("^ ?\\d+/ ?\\d+/ ?\\d+ [0-9:]+ \\S+ version=\\d+ \\d+ (-?\\d+)\r$");
    int entries = 0;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      std::smatch m;
      if (std::regex_match(line, m, header)) {
        entries++;
        EXPECT_EQ(m[1].str(), std::to_string(c.error)) << line;
      }
      if (end == std::string::npos) break;
      at = end + 1;
    }
    EXPECT_GE(entries, 1) << text;
    EXPECT_EQ(ReadWholeFile(p), numberedLines(30000));
  }
}

// ---- backups and stamps -------------------------------------------------------------

void setAge(const std::string &p, int secondsAgo) {
  fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

// Four saves with three generations: ".BAK" takes the last version, the
// missing generations fill first, then the oldest is replaced; on equal
// times the higher number goes.
TEST_F(SaveTest, BackupGenerationsRotate) {
  Backupn = 3;
  std::string p = put("g.txt", "v0\n");
  auto saveAs = [&](const char *text) {
    ASSERT_TRUE(load(p));
    ASSERT_TRUE(editFirstByte(text));
    ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  };
  saveAs("1");
  EXPECT_EQ(ReadWholeFile(p), "1v0\n");
  EXPECT_EQ(ReadWholeFile(path("g.BAK")), "v0\n");
  saveAs("2");
  EXPECT_EQ(ReadWholeFile(path("g.BAK")), "1v0\n");
  EXPECT_EQ(ReadWholeFile(path("g.BK2")), "v0\n");
  saveAs("3");
  EXPECT_EQ(ReadWholeFile(path("g.BAK")), "21v0\n");
  EXPECT_EQ(ReadWholeFile(path("g.BK2")), "v0\n");
  EXPECT_EQ(ReadWholeFile(path("g.BK3")), "1v0\n");
  setAge(path("g.BK2"), 100);
  setAge(path("g.BK3"), 50);
  saveAs("4");
  EXPECT_EQ(ReadWholeFile(p), "4321v0\n");
  EXPECT_EQ(ReadWholeFile(path("g.BAK")), "321v0\n");
  EXPECT_EQ(ReadWholeFile(path("g.BK2")), "21v0\n");  // the oldest went
  EXPECT_EQ(ReadWholeFile(path("g.BK3")), "1v0\n");
  setAge(path("g.BK2"), 60);
  setAge(path("g.BK3"), 60);
  saveAs("5");
  EXPECT_EQ(ReadWholeFile(path("g.BK2")), "21v0\n");
  EXPECT_EQ(ReadWholeFile(path("g.BK3")), "321v0\n");  // equal times: the higher
  EXPECT_FALSE(fs::exists(path("g.BK4")));
  EXPECT_EQ(tempFilesLeft(), 0);
}

// "bak=" in the first line overrides Backupn; 0 counts as 1 (no
// generations); Backupn 0 keeps no backup at all; BackupDir keeps the name.
TEST_F(SaveTest, BackupOverridesAndDirectory) {
  Backupn = 1;
  std::string p = put("b.txt", "bak=5\n");
  for (int i = 0; i < 3; i++) {
    ASSERT_TRUE(load(p));
    ASSERT_TRUE(editFirstByte("x"));
    ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  }
  EXPECT_TRUE(fs::exists(path("b.BK2")));
  EXPECT_TRUE(fs::exists(path("b.BK3")));

  p = put("z.txt", "bak=0\n");
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(load(p));
    ASSERT_TRUE(editFirstByte("x"));
    ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  }
  EXPECT_EQ(ReadWholeFile(path("z.BAK")), "xbak=0\n");
  EXPECT_FALSE(fs::exists(path("z.BK2")));

  Backupn = 0;
  p = put("n.txt", "a\n");
  put("n.BAK", "older");
  ASSERT_TRUE(load(p));
  ASSERT_TRUE(editFirstByte("x"));
  ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  EXPECT_FALSE(fs::exists(path("n.BAK")));

  Backupn = 1;
  fs::create_directory(dir + "/bk");
  put("bk/keep", "");
  std::snprintf(BackupDir, sizeof BackupDir, "bk");
  p = put("d.txt", "d\n");
  ASSERT_TRUE(load(p));
  ASSERT_TRUE(editFirstByte("x"));
  ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  BackupDir[0] = 0;
  EXPECT_EQ(ReadWholeFile(dir + "/bk/d.txt"), "d\n");
  EXPECT_FALSE(fs::exists(path("d.BAK")));
}

TEST_F(SaveTest, BackupNamesCannotBeSaved) {
  for (const char *name : {"x.BAK", "x.bak", "x.BK3", "x.bk"}) {
    SCOPED_TRACE(name);
    ClearAskScript();
    ScriptAnswers({});
    std::string p = put(name, "a\n");
    ASSERT_TRUE(load(p));
    EXPECT_EQ(SaveDocument(doc, nullptr), SAVE_FAILED);
    EXPECT_TRUE(asked("バックアップファイルは保存できません"));
  }
}

// "version=" counts up in the first of the first ten lines that has it;
// "datetime=" in the first line gets the local time, inside a quote that
// stays, replacing a whole older stamp.
TEST_F(SaveTest, VersionAndDateStamps) {
  const std::regex stamp("\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}");
  static const struct {
    const char *id;
    const char *before;
    const char *wantPrefix;  // of the saved file, up to the stamp
    const char *wantSuffix;  // after the stamp
  } cases[] = {
      {"empty stamp", "datetime=\nx\n", "datetime=", "\nx\n"},
      {"quoted old stamp", "datetime=\"1999/01/02 03:04:05\" rest\n", "datetime=\"", "\" rest\n"},
      {"partial stamp", "datetime= 2001/02\n", "datetime= ", "\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    std::string p = put("s.txt", c.before);
    ASSERT_TRUE(load(p));
    ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
    std::string got = ReadWholeFile(p);
    size_t pre = std::strlen(c.wantPrefix), suf = std::strlen(c.wantSuffix);
    ASSERT_EQ(got.size(), pre + 19 + suf) << got;
    EXPECT_EQ(got.substr(0, pre), c.wantPrefix);
    EXPECT_TRUE(std::regex_match(got.substr(pre, 19), stamp)) << got;
    EXPECT_EQ(got.substr(pre + 19), c.wantSuffix);
  }
  std::string p = put("v.txt", "a\nb\nversion= 41;\n");
  for (int want : {42, 43}) {
    ASSERT_TRUE(load(p));
    ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
    EXPECT_EQ(ReadWholeFile(p), "a\nb\nversion= " + std::to_string(want) + ";\n");
  }
  UpdateVersion = 0;
  ASSERT_TRUE(load(p));
  ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  EXPECT_EQ(ReadWholeFile(p), "a\nb\nversion= 43;\n");
  // Past the tenth line nothing is counted.
  p = put("w.txt", rep("l\n", 10) + "version=1\n");
  UpdateVersion = 1;
  ASSERT_TRUE(load(p));
  ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  EXPECT_EQ(ReadWholeFile(p), rep("l\n", 10) + "version=1\n");
}

// ---- conversions ----------------------------------------------------------------

// The strip flags and tabs, the question with its three answers, and the
// summary the status bar shows.
TEST_F(SaveTest, ConversionsAndTheirQuestion) {
  const std::string text = "a  \t\x81\x40 \n\tb\x81\x40\n        c\n";
  auto prepare = [&] {
    std::string p = put("c.txt", text);
    EXPECT_TRUE(load(p));
    doc->delLastSp = doc->delLastZsp = doc->delLastTab = 1;
    doc->queryChangeSave = 1;
    doc->fixedCells = 1;
    doc->tabWidth = 4;
    doc->tabToSpace = 1;
    return p;
  };
  std::string p = prepare();
  ScriptAnswers({ANSWER_CANCEL});
  EXPECT_EQ(SaveDocument(doc, nullptr), SAVE_FAILED);
  EXPECT_EQ(ReadWholeFile(p), text);
  EXPECT_TRUE(asked("☆スペース→タブに変換"));
  EXPECT_TRUE(asked("☆行末のスペース,全角スペース,タブを削除"));

  p = prepare();
  ScriptAnswers({ANSWER_NO});
  EXPECT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  EXPECT_EQ(ReadWholeFile(p), text);
  EXPECT_EQ(doc->conversionApplied, 0);

  p = prepare();
  ScriptAnswers({ANSWER_YES});
  EXPECT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  EXPECT_EQ(ReadWholeFile(p), "a\n\tb\n\t\tc\n");
  EXPECT_EQ(doc->conversionApplied, 1);

  // Tabs to blanks, counted from the line start.
  p = put("t.txt", "\tx\ty\n");
  ASSERT_TRUE(load(p));
  doc->fixedCells = 1;
  doc->tabWidth = 4;
  doc->tabToSpace = 2;
  doc->queryChangeSave = 0;
  EXPECT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  EXPECT_EQ(ReadWholeFile(p), "    x   y\n");

  char out[SAVE_SUMMARY_SIZE];
  doc->tabToSpace = 2;
  doc->delLastSp = 1;
  doc->delLastZsp = 0;
  doc->delLastTab = 1;
  EXPECT_STREQ(SaveSummaryText(doc, out), "tab→sp   Del Sp,Tab");
  doc->delLastSp = doc->delLastTab = 0;
  EXPECT_STREQ(SaveSummaryText(doc, out), "tab→sp   ");
  doc->tabToSpace = 0;
  doc->delLastZsp = 1;
  EXPECT_STREQ(SaveSummaryText(doc, out), "Del Zsp");
  doc->delLastZsp = 0;
  EXPECT_STREQ(SaveSummaryText(doc, out), "");
}

// Half-width kana become 0x8E pairs in EUC-JP; escaped bytes are written
// alone in either code.
TEST_F(SaveTest, EucEncodeAndUnescape) {
  const uint8_t in[] = {'a', 0xB1, 0x88, 0x9F, 0xFF, 0x80};
  uint8_t out[16];
  int n = EucEncode(out, in, sizeof in);
  EXPECT_EQ(std::string((char *)out, n), std::string("a\x8e\xb1\xb0\xa1\x80"));
  uint8_t buf[] = {'x', 0xFF, 0xFD, 0xFF, 0x80, 'y'};
  n = Unescape(buf, sizeof buf);
  EXPECT_EQ(std::string((char *)buf, n), std::string("x\xfd\x80y"));
}

// ---- other refusals -----------------------------------------------------------

TEST_F(SaveTest, RefusalsBeforeWriting) {
  std::string p = put("r.txt", "a\n");
  ASSERT_TRUE(load(p));
  doc->readOnly = 1;
  EXPECT_EQ(SaveDocument(doc, nullptr), SAVE_FAILED);
  EXPECT_TRUE(asked("編集禁止の文書は保存できません"));
  doc->readOnly = 0;
  std::snprintf(doc->name, DOC_PATH_SIZE, "(無題)");
  EXPECT_EQ(SaveDocument(doc, nullptr), SAVE_NEEDS_NAME);
  DocumentTable[40].kind = DOC_KIND_CUT;
  EXPECT_EQ(SaveDocument(&DocumentTable[40], p.c_str()), SAVE_FAILED);
}

// ---- automatic backups ----------------------------------------------------------------

TEST_F(SaveTest, AutomaticBackupReplacesTheOldOne) {
  static const struct {
    const char *file, *backup;
  } names[] = {{"a.c", "a.c~~"}, {"a.txt", "a.tx~"}, {"a", "a.~~~"}, {"a.cp", "a.cp~"}};
  for (const auto &nm : names) {
    char out[WPATH_BUF];
    BackupName(path(nm.file).c_str(), 1, out);
    EXPECT_EQ(std::string(out), path(nm.backup));
  }
  std::string p = put("auto.txt", "one\n");
  put("auto.tx~", "stale");
  ASSERT_TRUE(load(p));
  ASSERT_TRUE(editFirstByte("x"));
  doc->editCounter = 5;
  EXPECT_EQ(AutoBackupDoc(doc, 0), 1);
  EXPECT_EQ(ReadWholeFile(path("auto.tx~")), "xone\n");
  EXPECT_EQ(ReadWholeFile(p), "one\n");
  EXPECT_EQ(doc->editCounter, 0);
  EXPECT_EQ(tempFilesLeft(), 0);
  EXPECT_EQ(DeleteAutoBackup(doc), 1);
  EXPECT_FALSE(fs::exists(path("auto.tx~")));

  // A failed one says why, and leaves nothing behind.
  put("auto.tx~", "stale");
  ClearAskScript();
  ScriptAnswers({});
  FaultInject(FAULT_RENAME, 1, BVERR_ACCESS_DENIED, -1);
  EXPECT_EQ(AutoBackupDoc(doc, 0), 0);
  FaultReset();
  ASSERT_EQ(AskedQuestions().size(), 1u);
  EXPECT_NE(AskedQuestions()[0].find("バックアップできませんでした"), std::string::npos);
  EXPECT_NE(AskedQuestions()[0].find("(5)"), std::string::npos) << AskedQuestions()[0];
  EXPECT_EQ(ReadWholeFile(path("auto.tx~")), "stale");
  EXPECT_EQ(tempFilesLeft(), 0);
}

// The timer's automatic backup: the first document due (enough edits while
// idle long enough, or any edit after the minutes), one per tick; the
// commands back up the modified documents only.
TEST_F(SaveTest, AutomaticBackupTickAndCommands) {
  Document *b = &DocumentTable[1];
  std::string pa = put("ta.txt", "a\n"), pb = put("tb.txt", "b\n");
  ASSERT_TRUE(load(pa));
  doc->firstWindow = (WindowRef)(intptr_t)0x100;
  std::swap(doc, b);
  ASSERT_TRUE(load(pb));
  doc->firstWindow = (WindowRef)(intptr_t)0x101;
  std::swap(doc, b);
  BackupCount = 3;
  BackupSec = 30;
  BackupMin = 5;
  ASSERT_TRUE(editFirstByte("1"));
  doc->editCounter = 2;
  b->modified = 1;
  b->editCounter = 3;
  EXPECT_EQ(AutoBackupTick(10), 0);          // not idle long enough
  EXPECT_EQ(AutoBackupTick(30), 1);          // b: enough edits
  EXPECT_TRUE(fs::exists(path("tb.tx~")));
  EXPECT_FALSE(fs::exists(path("ta.tx~")));
  EXPECT_EQ(b->editCounter, 0);
  EXPECT_EQ(AutoBackupTick(30), 0);          // a: too few edits
  EXPECT_EQ(AutoBackupTick(300), 1);         // a: any edit after 5 minutes
  EXPECT_EQ(ReadWholeFile(path("ta.tx~")), "1a\n");

  fs::remove(path("ta.tx~"));
  fs::remove(path("tb.tx~"));
  b->modified = 0;
  EXPECT_EQ(FileBackup(b), 0);
  EXPECT_FALSE(fs::exists(path("tb.tx~")));
  EXPECT_EQ(FileBackupAll(), 0);
  EXPECT_TRUE(fs::exists(path("ta.tx~")));
  EXPECT_FALSE(fs::exists(path("tb.tx~")));
  BackupCount = 1000;
  WClose(b->fileHandle);
  b->fileHandle = BV_NO_FILE;
}

// ---- a large document over the smallest pool -------------------------------------

// 10 MB through a pool of 10 buffers and the real swap file: edited at both
// ends and saved, the file is exactly the edit of the original.
// The blocks still as read are written by copying their bytes from the
// document's file where the save converts nothing: from a file locked
// against other writers every such block, else those out of the pool, each
// checked by the hash of its raw bytes.  The bytes written are the same
// either way, and so are the places of the blocks written.
TEST_F(SaveTest, UnchangedBlocksAreCopiedFromTheFileWhereNothingConverts) {
  const std::string numbered = numberedLines(20000);  // ~0.6 MB: many blocks over a pool of 10
  auto withEnds = [&](const char *end) {
    std::string s;
    for (size_t at = 0; at < numbered.size();) {
      size_t e = numbered.find("\r\n", at);
      s += numbered.substr(at, e - at) + end;
      at = e + 2;
    }
    return s;
  };
  // bytes the loader escapes: 0x80, 0xFD-0xFF, a lead byte without its trail
  std::string escaped;
  for (int i = 0; i < 20000; i++)
    escaped += "line " + std::to_string(i) + (i % 3 ? " \x80\xFD\xFF\x88 \x88\x9f\r\n" : " plain\r\n");
  struct Case {
    const char *what;
    std::string bytes;
    int32_t share;
    bool strip;      // blanks at line ends deleted
    bool euc;        // the file read as EUC-JP
    bool undone;     // a block far from the first edited and changed back
    int copies;      // 2: most blocks copied, 1: those out of the pool, 0: none
  } cases[] = {
      {"locked", numbered, WOPEN_DENYWRITE, false, false, false, 2},
      {"others may write", numbered, 0, false, false, false, 1},
      {"LF", withEnds("\n"), 0, false, false, false, 1},
      {"CR alone", withEnds("\r"), 0, false, false, false, 1},
      {"escapes", escaped, 0, false, false, false, 1},
      {"no line end at the end", numbered + "last", 0, false, false, false, 1},
      {"edited then undone", numbered, 0, false, false, true, 1},
      {"converting", numbered, WOPEN_DENYWRITE, true, false, false, 0},
      {"converting, others may write", numbered, 0, true, false, false, 0},
      {"in EUC-JP", numbered, WOPEN_DENYWRITE, false, true, false, 0},
      {"in EUC-JP, others may write", numbered, 0, false, true, false, 0},
  };
  int fileNo = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = c.bytes;
    if (c.euc) {
      std::vector<uint8_t> e(2 * bytes.size());
      int n = EucEncode(e.data(), (const uint8_t *)bytes.data(), (int)bytes.size());
      bytes.assign((const char *)e.data(), (size_t)n);
    }
    // a file of its own: the last case's document still holds its file open
    std::string p = put(("f" + std::to_string(fileNo++) + ".txt").c_str(), bytes);
    ShareMode = c.share;
    ASSERT_TRUE(load(p, LOAD_ALL, c.euc ? DOC_CODE_EUC : DOC_CODE_SJIS));
    ASSERT_GT(doc->blocksUsed, 20);
    ASSERT_TRUE(editFirstByte("X"));
    int32_t far = (int32_t)doc->totalRows / 2;
    if (c.undone) {
      ASSERT_EQ(ReplaceInLine(doc, far, 0, 0, (const uint8_t *)"Y", 1, LINE_FLAGS_KEEP), 1);
      ASSERT_EQ(ReplaceInLine(doc, far, 0, 1, (const uint8_t *)"", 0, LINE_FLAGS_KEEP), 1);
    }
    doc->delLastSp = c.strip;
    std::string out = path("out.txt");
    FileHandle h = WOpen(out.c_str(), WOPEN_WRITE | WOPEN_CREATE);
    ASSERT_NE(h, BV_NO_FILE);
    std::vector<uint32_t> starts((size_t)doc->blocksUsed + 1);
    std::vector<uint8_t> copied((size_t)doc->blocksUsed, 9);
    ASSERT_EQ(WriteDocText(doc, h, out.c_str(), nullptr, starts.data(), copied.data()), 1);
    WClose(h);
    doc->delLastSp = 0;
    ShareMode = 0;
    EXPECT_EQ(ReadWholeFile(out) == "X" + bytes, true);
    int n = 0, asRead = 0, outOfPool = 0;
    for (int i = 0; i < doc->blocksUsed; i++) {
      n += copied[(size_t)i] == SAVE_BLOCK_COPIED;
      asRead += copied[(size_t)i] == SAVE_BLOCK_AS_READ;
      outOfPool += (doc->blocks[i].slot & BLOCK_SWAPPED) != 0;
      if (c.copies == 1 && !(doc->blocks[i].slot & BLOCK_SWAPPED)) {
        EXPECT_NE(copied[(size_t)i], SAVE_BLOCK_COPIED) << "resident block " << i;
      }
    }
    EXPECT_EQ(copied[0], SAVE_BLOCK_CONVERTED) << "the edited block differs from the file";
    if (c.copies == 2) {
      EXPECT_GT(n, doc->blocksUsed / 2);
    } else if (c.copies == 1) {
      EXPECT_GT(n, doc->blocksUsed / 2);
      EXPECT_GE(n, outOfPool - 1) << "every unchanged block out of the pool";
    } else {
      EXPECT_EQ(n, 0);
    }
    // the unchanged blocks written from their records are known to stand in
    // the new file as in the old, unless the save converted them
    if (c.strip) {
      EXPECT_EQ(asRead, 0);
    } else if (!c.copies) {
      EXPECT_GT(asRead, doc->blocksUsed / 2);
    }
    // each block's start as written: the line count up to it, in the output
    std::string written = ReadWholeFile(out);
    size_t at = 0;
    const char *end = c.bytes == withEnds("\r") ? "\r" : "\n";
    bool pieces = *end == '\r';  // CR alone ends no line: the lines are pieces
    for (int i = 0; i < doc->blocksUsed && !pieces; i++) {
      EXPECT_EQ(starts[(size_t)i], (uint32_t)at) << i;
      for (int k = 0; k < doc->blocks[i].records && at < written.size(); k++)
        at = written.find(end, at) + 1;
    }
  }
}

// A document read whole from an EUC-JP file and then set to Shift-JIS (as
// the EUC macro variable does) reads its blocks back from the file in the
// file's code, and saves them converted: the file's bytes are never copied
// into a save in the other code.
TEST_F(SaveTest, BlocksOfAFileReadInOneCodeSaveInAnother) {
  const std::string sjis = numberedLines(20000);
  std::vector<uint8_t> e(2 * sjis.size());
  int en = EucEncode(e.data(), (const uint8_t *)sjis.data(), (int)sjis.size());
  const std::string euc((const char *)e.data(), (size_t)en);
  for (int32_t share : {0, (int32_t)WOPEN_DENYWRITE}) {
    SCOPED_TRACE(share);
    std::string p = put(("e" + std::to_string(share) + ".txt").c_str(), euc);
    ShareMode = share;
    ASSERT_TRUE(load(p, LOAD_ALL, DOC_CODE_EUC));
    ASSERT_GT(doc->blocksUsed, 20);
    doc->code = DOC_CODE_SJIS;
    ASSERT_TRUE(editFirstByte("X"));
    ClearAskScript();
    ScriptAnswers({});
    std::string out = path("out.txt");
    FileHandle h = WOpen(out.c_str(), WOPEN_WRITE | WOPEN_CREATE);
    ASSERT_NE(h, BV_NO_FILE);
    std::vector<uint8_t> copied((size_t)doc->blocksUsed, 9);
    ASSERT_EQ(WriteDocText(doc, h, out.c_str(), nullptr, nullptr, copied.data()), 1);
    WClose(h);
    ShareMode = 0;
    EXPECT_EQ(ReadWholeFile(out) == "X" + sjis, true);
    EXPECT_EQ(AskedCount("他から変更されています"), 0);
    for (uint8_t k : copied) EXPECT_EQ(k, SAVE_BLOCK_CONVERTED);
  }
}

// A fully read file that others changed behind the editor: a copied block
// whose bytes no longer match their hash is never written as it stands
// now; it reads back from its records' side as the store always does, as
// "?" lines with the notice, once.  Read errors and short reads of a copied
// stretch leave its blocks to the records as well, which read them again
// (asking for a retry while the file cannot be read): the saved bytes are
// still exactly the document's.
TEST_F(SaveTest, CopiedBlocksAreCheckedAgainstTheFile) {
  const std::string original = numberedLines(20000);
  auto save = [&](std::string *written) {
    std::string out = path("out.txt");
    FileHandle h = WOpen(out.c_str(), WOPEN_WRITE | WOPEN_CREATE);
    if (h == BV_NO_FILE) return 0;
    std::vector<uint8_t> copied((size_t)doc->blocksUsed, 9);
    int rc = WriteDocText(doc, h, out.c_str(), nullptr, nullptr, copied.data());
    WClose(h);
    *written = ReadWholeFile(out);
    int n = 0;
    for (uint8_t k : copied) n += k == SAVE_BLOCK_COPIED;
    return rc ? n + 1 : 0;  // blocks copied, plus one
  };
  std::string p = put("f.txt", original);

  // changed behind: the same size, one stretch in the middle other bytes
  ASSERT_TRUE(load(p));
  ASSERT_TRUE(editFirstByte("X"));
  std::string changed = original;
  size_t mid = original.size() / 2;
  for (size_t i = mid; i < mid + 3000; i++)
    if (changed[i] == 't') changed[i] = 'T';
  FileHandle w = WOpen(p.c_str(), WOPEN_WRITE);
  ASSERT_NE(w, BV_NO_FILE);
  ASSERT_EQ(WWrite(w, changed.data(), (uint32_t)changed.size()), (int32_t)changed.size());
  WClose(w);
  ClearAskScript();
  ScriptAnswers({});
  std::string written;
  ASSERT_GT(save(&written), 1);
  EXPECT_EQ(AskedCount("他から変更されています"), 1);
  EXPECT_EQ(written.find("TexT"), std::string::npos) << "changed text written as the old";
  size_t lost = 0, lines = 0;
  std::string want = "X" + original;
  for (size_t at = 0, wat = 0; at < written.size(); lines++) {
    size_t e = written.find("\r\n", at), we = want.find("\r\n", wat);
    ASSERT_NE(e, std::string::npos);
    std::string line = written.substr(at, e - at);
    if (line == "?" || line.empty()) lost++;
    else EXPECT_EQ(line, want.substr(wat, we - wat)) << lines;
    at = e + 2;
    wat = we + 2;
  }
  EXPECT_EQ(lines, 20000u);
  EXPECT_GT(lost, 0u);
  EXPECT_LT(lost, 2000u);
  // once told, the next loss is not told again
  ClearAskScript();
  ScriptAnswers({});
  ASSERT_GT(save(&written), 1);
  EXPECT_EQ(AskedCount("他から変更されています"), 0);

  // read faults on each read of a clean save
  put("f.txt", original);
  ASSERT_TRUE(load(p));
  ASSERT_TRUE(editFirstByte("X"));
  FaultStart();
  int clean = save(&written);
  int32_t reads = FaultCount(FAULT_READ);
  FaultReset();
  ASSERT_EQ(written == "X" + original, true);
  ASSERT_GT(clean, doc->blocksUsed / 2);
  ASSERT_GE(reads, 2);
  for (int32_t k = 1; k <= reads; k++) {
    SCOPED_TRACE("read " + std::to_string(k));
    for (int kind = 0; kind < 2; kind++) {
      ASSERT_TRUE(load(p));
      ASSERT_TRUE(editFirstByte("X"));
      ClearAskScript();
      ScriptAnswers({});
      if (kind == 0) FaultShortRead(k, 5000);
      else FaultInject(FAULT_READ, k, BVERR_READ_FAULT);
      int got = save(&written);
      EXPECT_GE(FaultFired(), 1);
      FaultReset();
      EXPECT_GT(got, 0);
      EXPECT_LT(got, clean);
      EXPECT_EQ(written == "X" + original, true);
      EXPECT_EQ(AskedCount("他から変更されています"), 0);
    }
  }
  // a file that cannot be read at all: the retry question, then "?" lines
  ASSERT_TRUE(load(p));
  ASSERT_TRUE(editFirstByte("X"));
  ClearAskScript();
  ScriptAnswers({ANSWER_YES, ANSWER_NO});
  FaultInject(FAULT_READ, 1, BVERR_READ_FAULT, -1);
  ASSERT_GT(save(&written), 0);
  FaultReset();
  EXPECT_GE(AskedCount("読み込めません"), 2);
  EXPECT_NE(written.find("\r\n?\r\n"), std::string::npos);
  EXPECT_EQ(written.size() < original.size(), true);
}

TEST_F(SaveTest, LargeDocumentOverSmallPoolAndSwap) {
  std::string original = numberedLines(10 * 1024 * 1024 / 30);
  std::string p = put("ten.txt", original);
  ASSERT_TRUE(load(p));
  ASSERT_GT(doc->blocksUsed, 100);
  ASSERT_TRUE(editFirstByte("<"));
  int32_t last = (int32_t)doc->totalRows - 2;  // the line before the final empty one
  ASSERT_EQ(ReplaceInLine(doc, last, 0, 4, (const uint8_t *)">", 1, LINE_FLAGS_KEEP), 1);
  Backupn = 0;
  ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  std::string want = "<" + original;
  size_t lastLine = want.rfind("line ");
  want.replace(lastLine, 4, ">");
  EXPECT_EQ(ReadWholeFile(p) == want, true);
  EXPECT_FALSE(SwapErrorFlag);
  EXPECT_EQ(BlockTableCheck(doc, __LINE__), 1);
}

}  // namespace
