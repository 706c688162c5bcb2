// Tests of the text pool on a swap drive that fills up: a loaded file is
// read, edited, read again and saved on the smallest pool, while the swap
// file's writes start failing at every possible moment.  Each question is
// answered by script, and while it is on screen the program's windows do
// what they would do from its message loop: they read rows of the document
// (a paint, a timer, a window being minimised).  After every step the pool
// and block tables must be consistent and the text must be the reference
// text, except whole blocks holding an edit that the user gave up ("?"
// lines, as the retry question warns).  Text that is still in the file is
// never lost, and the saved file is the text.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/convert.h"
#include "editor/store/document.h"
#include "editor/store/rows.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "editor/store/swapfile.h"
#include "editor/store/undo.h"
#include "lib/ask.h"
#include "lib/wfault.h"
#include "lib/wopen.h"
#include "lib/wsys.h"
#include "tests/store/editmodel.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

Document *doc = nullptr;

// The scripted answers and what the windows do meanwhile.
std::vector<int> answers;
size_t nextAnswer = 0;
int questions = 0, nestedReads = 0;
std::string lastText;  // of the last question or notice

// What a window does from a message loop: read a few rows somewhere else.
void windowsReadRows() {
  if (!doc || !doc->blocks || !doc->totalRows) return;
  RowInfo rows[4];
  int32_t row = (int32_t)((nestedReads * 977u) % doc->totalRows);
  nestedReads++;
  GetRows(doc, row, 4, rows, nullptr);
}

int scriptedSink(void *, const char *, const char *text, unsigned) {
  questions++;
  lastText = text ? text : "";
  windowsReadRows();
  return nextAnswer < answers.size() ? answers[nextAnswer++] : ANSWER_NO;
}

void minimizeFrame() { windowsReadRows(); }

std::string lineText(int i) {
  std::string s = "line " + std::to_string(i) + " ";
  if (i % 7 == 0) s += "\x93\xfa\x96\x7b\x8c\xea";  // Shift-JIS text
  s += std::string((size_t)(i * 37 % 70), (char)('a' + i % 26));
  if (i % 97 == 0) s += std::string(300, 'w');  // folds into several rows
  return s;
}

class SwapFullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestTempDir("swapfull");
    swapDir = TestTempDir("swapfull_swap");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", swapDir.c_str());
    StoreTestUp(160);  // 10 pool buffers
    SetSwapLayer(nullptr);
    std::snprintf(SwapDir, sizeof SwapDir, "%s", swapDir.c_str());
    ASSERT_EQ(SwapOpen(), 1);
    StoreTestLoaderUp();
    FileUsedOtherApp = 0;
    AutoKanjiCode = 0;
    Backupn = 0;
    BackupDir[0] = 0;
    UpdateVersion = UpdateTime = 0;
    SwapHook = SwapHooks();
    SwapHook.minimizeFrame = minimizeFrame;
    for (Document &d : DocumentTable) d.fileHandle = BV_NO_FILE;
    doc = &DocumentTable[0];
    for (int i = 0; i < 5000; i++) original.push_back(lineText(i));
    std::string bytes;
    for (const std::string &s : original) bytes += s + "\r\n";
    file = dir + "/big.txt";
    WriteWholeFile(file, bytes);
    original.push_back("");  // the empty line after the last line end
    questions = nestedReads = 0;
    SetAskSink(scriptedSink);
  }
  void TearDown() override {
    FaultReset();
    for (Document &d : DocumentTable)
      if (d.fileHandle > 0) {
        WClose(d.fileHandle);
        d.fileHandle = BV_NO_FILE;
      }
    SwapClose();
    StoreTestDown();
    FreeReadBuffers();
    SetAskSink(nullptr);
    SwapDir[0] = 0;
    SwapHook = SwapHooks();
    Backupn = 1;
    UpdateVersion = UpdateTime = 1;
    DiskFullFlag = SwapErrorFlag = DiskBusyFlag = false;
    doc = nullptr;
  }

  // The file loaded with other programs kept from writing it; the sharing
  // before, for the test to put back.
  int32_t loadLocked() {
    int32_t share = ShareMode;
    ShareMode = WOPEN_DENYWRITE;
    ref = original;
    edited.assign(ref.size(), false);
    load();
    return share;
  }

  void load() {
    if (doc->fileHandle != BV_NO_FILE) WClose(doc->fileHandle);
    doc->fileHandle = BV_NO_FILE;
    BlockTableFree(doc);
    UndoHistoryFree(doc);
    doc->code = DOC_CODE_SJIS;
    ASSERT_TRUE(LoadDocFile(file.c_str(), doc));
    doc->firstWindow = DOC_BUFFER_NO_WINDOW;
    EnsureLinesLoaded(doc, LOAD_ALL);
  }

  // The text against the reference: every line equal, except the lines of
  // a block given up, which read "?" (or "" where a block had no room for
  // the "?" bytes) and held an edited line.  The reference takes them over.
  void check(const char *step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(TextPoolCheckAll(), 1) << "pool or block table inconsistent";
    ASSERT_EQ(failedChecks(), "") << "a check inside a pool operation failed";
    std::vector<StoreTestLine> got = StoreTestLines(doc);
    ASSERT_EQ(got.size(), ref.size());
    size_t line = 0;
    for (int b = 0; b < doc->blocksUsed; b++) {
      size_t first = line, n = doc->blocks[b].records;
      bool edits = false, wrong = false;
      for (size_t k = first; k < first + n; k++) {
        edits = edits || edited[k];
        if (got[k].text != ref[k]) {
          wrong = true;
          ASSERT_TRUE(got[k].text == "?" || got[k].text.empty())
              << "line " << k << " reads \"" << got[k].text.substr(0, 40) << "\"";
        }
      }
      if (wrong) {
        ASSERT_TRUE(edits) << "block " << b << " (lines " << first
                           << ") lost although its text is in the file";
        for (size_t k = first; k < first + n; k++) {
          ref[k] = got[k].text;
          edited[k] = true;
        }
        // A lost line has a line end, the last one too.
        if (first + n == ref.size()) lostEnd = true;
      }
      line += n;
    }
  }

  // The first line of a failed check the pool made inside an operation
  // (after an eviction, before the caller restamps its block): "[...]" in
  // the error log.
  std::string failedChecks() {
    std::string name = swapDir + "/BVWERROR.LOG", log = ReadWholeFile(name);
    std::remove(name.c_str());  // each failure is told once
    size_t at = log.find("\n[");
    return at == std::string::npos ? "" : log.substr(at + 1, log.find('\r', at) - at - 1);
  }

  bool editLine(int line, const char *text) {
    int32_t row = LineToRow(doc, line);
    if (row < 0) return false;
    if (ReplaceInLine(doc, row, 0, 0, (const uint8_t *)text, (int32_t)std::strlen(text),
                      LINE_FLAGS_KEEP) != 1)
      return false;
    ref[line] = text + ref[line];
    edited[line] = true;
    return true;
  }
  bool insertLine(int line, const std::string &text) {
    int32_t row = LineToRow(doc, line);
    if (row < 0 || InsertLineAt(doc, row, (const uint8_t *)text.data(), (int32_t)text.size(),
                                LINE_END_CRLF) != 1)
      return false;
    ref.insert(ref.begin() + line, text);
    edited.insert(edited.begin() + line, true);
    return true;
  }
  std::string refFile() {
    std::string s;
    for (size_t i = 0; i + 1 < ref.size(); i++) s += ref[i] + "\r\n";
    return s + ref.back() + (lostEnd ? "\r\n" : "");
  }
  std::string originalFile() {
    std::string s;
    for (size_t i = 0; i + 1 < original.size(); i++) s += original[i] + "\r\n";
    return s;
  }
  // The saved file against the text before the save: each line as it was,
  // or "?" where a block was given up during the save (before or after it
  // was written out).
  std::string savedDifference(const std::string &disk, const std::vector<std::string> &before) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t e; (e = disk.find("\r\n", at)) != std::string::npos; at = e + 2)
      lines.push_back(disk.substr(at, e - at));
    lines.push_back(disk.substr(at));
    if (lostEnd && lines.back().empty()) lines.pop_back();
    if (lines.size() != before.size())
      return "lines " + std::to_string(lines.size()) + " of " + std::to_string(before.size());
    for (size_t k = 0; k < lines.size(); k++) {
      bool lost = ref[k] == "?" || ref[k].empty();
      if (lines[k] != before[k] && !(lost && (lines[k] == "?" || lines[k].empty())))
        return "line " + std::to_string(k) + ": \"" + lines[k].substr(0, 60) + "\"";
    }
    return "";
  }
  // Where two file images first differ, for a readable failure.
  static std::string firstDifference(const std::string &a, const std::string &b) {
    if (a == b) return "";
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
    size_t from = i > 40 ? i - 40 : 0;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           ", first difference at " + std::to_string(i) + ": \"" + a.substr(from, 80) +
           "\" against \"" + b.substr(from, 80) + "\"";
  }

  // The whole run: load, edit, read, edit, read, save; checked after each.
  void run() {
    WriteWholeFile(file, originalFile());
    ref = original;
    edited.assign(ref.size(), false);
    lostEnd = false;
    load();
    check("load");
    for (int i = 0; i < 5000; i += 333) editLine(i, "E");
    check("first edits");
    for (int i = 0; i < doc->blocksUsed; i += 3) BlockLock(doc, &doc->blocks[i]);
    check("reading");
    for (int i = 4900; i > 0; i -= 450) insertLine(i, "inserted " + std::to_string(i));
    check("second edits");
    std::vector<std::string> before = ref;
    int rc = SaveDocument(doc, nullptr);
    check("save");
    std::string disk = ReadWholeFile(file);
    if (rc == SAVE_OK)
      ASSERT_EQ(savedDifference(disk, before), "") << "the saved file is not the text";
    else
      ASSERT_EQ(firstDifference(disk, originalFile()), "") << "a failed save changed the file";
  }

  std::string dir, swapDir, file;
  std::vector<std::string> original, ref;
  std::vector<bool> edited;
  bool lostEnd = false;  // the block of the last line was given up
};

// Nothing fails: the clean run, which also counts the writes to fail.
TEST_F(SwapFullTest, CleanRunKeepsEveryLine) {
  answers = {};
  nextAnswer = 0;
  run();
  EXPECT_EQ(questions, 0);
}

// The drive fills up at the k-th write, for every k of a clean run; every
// write after it fails too.  Each question is answered first Yes (the
// drive is still full) and then No.  Then the disk has room again, and the
// next save writes the whole text.
TEST_F(SwapFullTest, DriveFullAtEveryWrite) {
  FaultStart();
  answers = {};
  nextAnswer = 0;
  run();
  int32_t writes = FaultCount(FAULT_WRITE);
  FaultReset();
  ASSERT_GT(writes, 10);
  for (int32_t k = 1; k <= writes; k++) {
    SCOPED_TRACE("drive full from write " + std::to_string(k));
    answers = {ANSWER_YES};
    nextAnswer = 0;
    DiskFullFlag = SwapErrorFlag = false;
    FaultShortWrite(k, 0);
    run();
    FaultReset();
    if (HasFatalFailure()) return;
    DiskFullFlag = SwapErrorFlag = false;
    ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
    check("save with room again");
    ASSERT_EQ(firstDifference(ReadWholeFile(file), refFile()), "");
  }
}

// One write fails, for every write of a clean run, answered Yes (the retry
// gets through: nothing at all is lost) or No (only blocks with edits may
// be given up).
TEST_F(SwapFullTest, OneFailedWriteEitherAnswer) {
  FaultStart();
  answers = {};
  nextAnswer = 0;
  run();
  int32_t writes = FaultCount(FAULT_WRITE);
  FaultReset();
  for (int answer : {ANSWER_YES, ANSWER_NO}) {
    for (int32_t k = 1; k <= writes; k++) {
      SCOPED_TRACE(std::string(answer == ANSWER_YES ? "yes" : "no") + ", write " +
                   std::to_string(k) + " fails");
      answers = {answer};
      nextAnswer = 0;
      DiskFullFlag = SwapErrorFlag = false;
      FaultInject(FAULT_WRITE, k, BVERR_DISK_FULL);
      run();
      FaultReset();
      if (HasFatalFailure()) return;
      if (answer == ANSWER_YES) {
        for (size_t i = 0; i < ref.size(); i++)
          if (edited[i] && ref[i] == "?") FAIL() << "line " << i << " lost after Yes";
      }
    }
  }
}

}  // namespace

namespace {

// With no swap file at all, an unedited document larger than the pool reads
// back whole any number of times: its blocks come back from the file; after
// it is saved under another name, from the new file.
TEST_F(SwapFullTest, UneditedBlocksComeBackFromTheFile) {
  SwapClose();
  SetSwapLayer(nullptr);
  ref = original;
  edited.assign(ref.size(), false);
  load();
  ASSERT_GT(doc->blocksUsed, 10);
  check("first reading");
  check("second reading");
  std::string other = dir + "/other.txt";
  ASSERT_EQ(SaveDocument(doc, other.c_str()), SAVE_OK);
  ASSERT_EQ(firstDifference(ReadWholeFile(other), originalFile()), "");
  check("after saving under another name");
  EXPECT_EQ(questions, 0);
}

// An unedited block goes to its file, never to the swap file, whatever the
// sharing: the swap file is not written at all.  With the default sharing
// another program may rewrite the file under the editor; a block read back
// is checked against what it held, so the other program's text never
// appears in the document: where the file changed, the block reads as "?"
// lines with the modified mark (as a lost swap block), everywhere else as
// it was.  Appending to the file takes nothing away.
TEST_F(SwapFullTest, UneditedBlocksGoToTheFileAndAreCheckedWhenReadBack) {
  int32_t share = ShareMode;
  for (int32_t mode : {0, (int32_t)WOPEN_DENYWRITE}) {
    SCOPED_TRACE(mode ? "locked against writers" : "default sharing");
    ShareMode = mode;
    WriteWholeFile(file, originalFile());
    ref = original;
    edited.assign(ref.size(), false);
    load();
    ASSERT_GT(doc->blocksUsed, 10);
    FaultStart();
    check("first reading");
    check("again");
    int32_t writes = FaultCount(FAULT_WRITE);
    FaultReset();
    EXPECT_EQ(writes, 0) << "unedited blocks were written to the swap file";
  }
  ShareMode = 0;  // from here on other programs may write the file
  load();
  check("loaded again, others may write");
  std::string bytes = originalFile();
  WriteWholeFile(file, bytes + "appended by another program\r\n");
  ASSERT_EQ(ReadWholeFile(file).size(), bytes.size() + 29) << "the file was not appended to";
  check("after another program appended to the file");

  // The other program rewrites the middle of the file, same size.
  size_t from = bytes.size() / 3, to = 2 * bytes.size() / 3, changed = 0;
  for (size_t i = from; i < to; i++)
    if (bytes[i] == 'a') bytes[i] = 'b', changed++;
  ASSERT_GT(changed, 0u);
  WriteWholeFile(file, bytes);
  std::vector<StoreTestLine> got = StoreTestLines(doc);
  ASSERT_EQ(got.size(), ref.size());
  size_t lost = 0;
  for (size_t k = 0; k < got.size(); k++) {
    if (got[k].text == ref[k]) continue;
    ASSERT_TRUE(got[k].text == "?" || got[k].text.empty())
        << "line " << k << " reads \"" << got[k].text.substr(0, 40) << "\"";
    EXPECT_TRUE(got[k].flags & LINE_MODIFIED) << "line " << k;
    lost++;
  }
  EXPECT_GT(lost, 0u) << "the rewritten part cannot have come back from the file";
  EXPECT_LT(lost, ref.size() / 2) << "blocks the rewrite left alone were lost";
  ASSERT_EQ(TextPoolCheckAll(), 1);
  // The user is told, once for the document however many blocks it lost.
  EXPECT_EQ(questions, 1);
  EXPECT_NE(lastText.find("\x91\xbc\x82\xa9\x82\xe7\x95\xcf\x8d\x58"), std::string::npos)
      << lastText;  // "他から変更"
  StoreTestLines(doc);
  EXPECT_EQ(questions, 1) << "told again";
  ShareMode = share;
}

// A block that comes back from its file when that read fails (an open, a
// seek or a read of the file) asks the loader's read question, with the
// windows still painting from the question's message loop: Yes reads it
// again and nothing is lost; No gives up that block alone, which then reads
// as "?" lines with the modified mark.  Every failing operation of a whole
// reading, each answer.
TEST_F(SwapFullTest, AFailedReadBackFromTheFileAsksAndLosesOnlyOnNo) {
  const struct {
    const char *id;
    int kind;
    int32_t fileClose;  // 1: the file is opened for each read back
    bool allAsk;        // every failing operation asks (a seek may be the one
                        // that only puts the handle back: nothing is read then)
  } kinds[] = {
      {"read", FAULT_READ, 0, true},
      {"seek", FAULT_SEEK, 0, false},
      {"open", FAULT_OPEN, 1, true},
  };
  int32_t keepClose = FileClose;
  for (const auto &kind : kinds) {
    SCOPED_TRACE(kind.id);
    FileClose = kind.fileClose;
    load();
    ASSERT_GT(doc->blocksUsed, 10);
    FaultStart();
    std::vector<StoreTestLine> all = StoreTestLines(doc);
    int32_t ops = FaultCount(kind.kind);
    FaultReset();
    ASSERT_GT(ops, 0);
    size_t blockLines = 0;  // the most lines of one block
    for (int i = 0; i < doc->blocksUsed; i++)
      blockLines = std::max(blockLines, (size_t)doc->blocks[i].records);
    for (int answer : {ANSWER_YES, ANSWER_NO}) {
      int32_t asked = 0;
      for (int32_t k = 1; k <= ops; k++) {
        SCOPED_TRACE(std::string(answer == ANSWER_YES ? "yes" : "no") + ", operation " +
                     std::to_string(k) + " of " + std::to_string(ops) + " fails");
        load();
        answers = {answer};
        nextAnswer = 0;
        questions = 0;
        FaultInject(kind.kind, k, BVERR_ACCESS_DENIED);
        std::vector<StoreTestLine> got = StoreTestLines(doc);
        FaultReset();
        ASSERT_EQ(got.size(), original.size());
        size_t lost = 0;
        for (size_t i = 0; i < got.size(); i++) {
          if (got[i].text == original[i]) continue;
          ASSERT_EQ(answer, ANSWER_NO) << "line " << i << " lost after Yes";
          ASSERT_TRUE(got[i].text == "?" || got[i].text.empty()) << "line " << i;
          ASSERT_TRUE(got[i].flags & LINE_MODIFIED) << "line " << i;
          lost++;
        }
        EXPECT_LE(lost, blockLines) << "more than the one block was given up";
        EXPECT_LE(questions, 1);
        if (kind.allAsk) {
          EXPECT_EQ(questions, 1);
        }
        if (answer == ANSWER_NO && questions) {
          EXPECT_GT(lost, 0u);
        }
        asked += questions;
        ASSERT_EQ(TextPoolCheckAll(), 1);
        if (HasFatalFailure()) return;
      }
      EXPECT_GE(asked, ops / 3);
    }
  }
  FileClose = keepClose;
}

// A scan over a locked file reads the blocks the file alone holds from the
// file, with the marks kept for them, and leaves them there: the pool, the
// swap file and the blocks' places stay as they were.
TEST_F(SwapFullTest, PeekingReadsBlocksInTheFileAloneWithTheirMarks) {
  int32_t share = loadLocked();
  ASSERT_GT(doc->blocksUsed, 10);
  LineIterator it;
  LineRecord *r = LineIterBegin(doc, 3, &it);
  ASSERT_NE(r, nullptr);
  LineSetFlags(doc, r, LINE_MARKED);
  check("marked");  // reads every block: the marked one goes back to the file
  int inFile = 0;
  std::string places;
  for (int i = 0; i < doc->blocksUsed; i++) {
    inFile += BlockInFileOnly(doc, i);
    places += std::to_string(doc->blocks[i].slot) + " ";
  }
  ASSERT_GT(inFile, 5);
  ASSERT_TRUE(BlockInFileOnly(doc, 0));
  FaultStart();
  std::vector<StoreTestLine> got = StoreTestPeekLines(doc, 8);
  int32_t writes = FaultCount(FAULT_WRITE);
  FaultReset();
  ShareMode = share;
  ASSERT_EQ(got.size(), ref.size());
  for (size_t i = 0; i < got.size(); i++) ASSERT_EQ(got[i].text, ref[i]) << i;
  EXPECT_TRUE(got[3].flags & LINE_MARKED);
  EXPECT_EQ(writes, 0);
  std::string after;
  for (int i = 0; i < doc->blocksUsed; i++) after += std::to_string(doc->blocks[i].slot) + " ";
  EXPECT_EQ(after, places);
  EXPECT_TRUE(BlockInFileOnly(doc, 0));
  EXPECT_EQ(TextPoolCheckAll(), 1);
}

// A block its file still holds but with more marks than the pool keeps
// beside it goes to the swap file; read back from there it keeps its swap
// copy, and an edit then writes only its changed bytes into that copy.  The
// edited block is no longer the file's bytes: the save writes its text, and
// it comes back edited.
TEST_F(SwapFullTest, AnEditedBlockBackFromItsSwapCopyIsSavedAsEdited) {
  int32_t share = loadLocked();
  ASSERT_GT(doc->blocksUsed, 10);
  ASSERT_GT(doc->blocks[0].records, 300);
  LineIterator it;
  LineRecord *r = LineIterBegin(doc, 0, &it);
  for (int i = 0; i < 300 && r; i++, r = LineIterNext(&it)) LineSetFlags(doc, r, LINE_MARKED);
  check("marked");  // block 0 goes to the swap file, and comes back with its copy
  check("read again");
  ASSERT_TRUE(doc->blocks[0].slot & BLOCK_SWAPPED);
  ASSERT_NE(doc->blocks[0].slot & BLOCK_SLOT_MASK, BLOCK_NO_SLOT) << "in the swap file";
  ASSERT_NE(BlockLockRead(doc, &doc->blocks[0]), nullptr);
  ASSERT_TRUE(editLine(10, "E"));
  ASSERT_GE(PoolSwapCopy(doc->blocks[0].slot & BLOCK_SLOT_MASK), 0) << "the edit kept the copy";
  check("edited");  // out to its copy, the changed bytes alone
  ASSERT_TRUE(doc->blocks[0].slot & BLOCK_SWAPPED);
  ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  ShareMode = share;
  ASSERT_EQ(firstDifference(ReadWholeFile(file), refFile()), "");
  check("after the save");
  EXPECT_EQ(questions, 0);
}

// A save over a locked file with edited blocks, blocks in swap and blocks
// in the file alone: the save looks for each block it can compare where it
// wrote it, and afterwards every block comes back, from the new file or the
// swap file, as the text; a second save writes the same bytes.
TEST_F(SwapFullTest, AfterASaveEveryBlockComesBackFromTheNewFile) {
  int32_t share = loadLocked();
  ASSERT_GT(doc->blocksUsed, 10);
  for (int i = 0; i < 5000; i += 613) ASSERT_TRUE(editLine(i, "E"));
  for (int i = 4800; i > 0; i -= 1100) ASSERT_TRUE(insertLine(i, "new " + std::to_string(i)));
  check("edited");
  ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  std::string saved = ReadWholeFile(file);
  ASSERT_EQ(firstDifference(saved, refFile()), "");
  check("after the save");
  check("reading again");
  ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  ShareMode = share;
  EXPECT_EQ(firstDifference(ReadWholeFile(file), saved), "");
  EXPECT_EQ(questions, 0);
}

}  // namespace

namespace {

// Files whose lines the loader cuts and escapes: lines over 4000 bytes (one
// with a double-byte character across the cut), lone lead bytes, 0x80 and
// 0xFD, CR LF and LF mixed, no line end at the very end; in Shift-JIS and in
// EUC-JP.  Read through the smallest pool with no swap file, every line must
// be what a pool large enough for the whole file holds.
TEST_F(SwapFullTest, CutAndEscapedLinesComeBackFromTheFileAsRead) {
  struct Case {
    const char *id;
    int code;
    std::string unit;
  };
  std::string longSjis = std::string(3999, 'a') + "\x93\xfa" + std::string(5000, 'b');
  const Case cases[] = {
      {"shift-jis", DOC_CODE_SJIS,
       longSjis + "\r\nlone \x93 lead\r\nbytes \x80 and \xfd\nplain line\r\n"},
      {"euc-jp", DOC_CODE_EUC,
       std::string(4100, 'c') + "\n\xc6\xfc\xcb\xdc line\nodd \x8e\x41 byte\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    std::string bytes;
    for (int i = 0; bytes.size() < 400000; i++) bytes += std::to_string(i) + " " + c.unit;
    bytes += "no end";
    WriteWholeFile(file, bytes);
    auto readAll = [&](int kilobytes, bool swap) {
      StoreTestDown();
      FreeReadBuffers();
      StoreTestUp(kilobytes);
      StoreTestLoaderUp();
      if (!swap) SetSwapLayer(nullptr);
      for (Document &d : DocumentTable) d.fileHandle = BV_NO_FILE;
      doc->code = (uint8_t)c.code;
      EXPECT_TRUE(LoadDocFile(file.c_str(), doc));
      doc->firstWindow = DOC_BUFFER_NO_WINDOW;
      EnsureLinesLoaded(doc, LOAD_ALL);
      std::vector<StoreTestLine> first = StoreTestLines(doc), again = StoreTestLines(doc);
      EXPECT_EQ(TextPoolCheckAll(), 1);
      EXPECT_EQ(first.size(), again.size());
      for (size_t i = 0; i < first.size() && i < again.size(); i++)
        EXPECT_TRUE(first[i].text == again[i].text && first[i].flags == again[i].flags) << i;
      WClose(doc->fileHandle);
      doc->fileHandle = BV_NO_FILE;
      return first;
    };
    std::vector<StoreTestLine> whole = readAll(16000, true), small = readAll(160, false);
    ASSERT_EQ(whole.size(), small.size());
    for (size_t i = 0; i < whole.size(); i++) {
      ASSERT_EQ(whole[i].text, small[i].text) << "line " << i;
      ASSERT_EQ(whole[i].flags, small[i].flags) << "line " << i;
      ASSERT_EQ(whole[i].rows, small[i].rows) << "line " << i;
    }
  }
}

}  // namespace

namespace {

// The text with its single-byte small letters made capitals (the trail
// bytes of double-byte characters stay).
std::string capitals(const std::string &s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); i++) {
    unsigned char c = (unsigned char)out[i];
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) i++;
    else if (c >= 'a' && c <= 'z') out[i] = (char)(c - 'a' + 'A');
  }
  return out;
}

// A user who makes room on the drive at the first box the full drive
// brings (the warning or the retry question) and then answers Yes.
bool roomMade = false;
int makeRoomSink(void *, const char *, const char *text, unsigned) {
  questions++;
  lastText = text ? text : "";
  if (!roomMade) FaultReset();
  roomMade = true;
  windowsReadRows();
  return ANSWER_YES;
}

// The whole text turned to capitals edits every block, so the blocks pushed
// out of the pool go to the swap file, and its drive fills at the k-th
// write.  The user makes room at the retry question and answers Yes: the
// conversion goes on to the last line, nothing lost, and the pool's own
// checks after each eviction hold.
TEST_F(SwapFullTest, CapitalsGoOnToTheEndOnceTheUserMadeRoom) {
  auto convertAll = [&] {
    load();
    PlaceAnchor(doc, 0, 0);
    PlaceCursor(doc, (int32_t)original.size() - 1, 0);
    doc->selectionState = SEL_STREAM;
    ConvertSelection(doc, CONVERT_TO_CAPITAL);
  };
  FaultStart();
  convertAll();
  int32_t writes = FaultCount(FAULT_WRITE);
  FaultReset();
  ASSERT_GT(writes, 3);
  for (int32_t k = 1; k <= writes; k++) {
    SCOPED_TRACE("the drive is full from write " + std::to_string(k));
    DiskFullFlag = SwapErrorFlag = false;
    roomMade = false;
    SetAskSink(makeRoomSink);
    FaultShortWrite(k, 0);
    convertAll();
    FaultReset();
    EXPECT_TRUE(roomMade) << "the drive never filled";
    ref = original;
    for (std::string &line : ref) line = capitals(line);
    edited.assign(ref.size(), true);
    check("converted");
    std::vector<StoreTestLine> got = StoreTestLines(doc);
    for (size_t i = 0; i < got.size(); i++)
      ASSERT_EQ(got[i].text, ref[i]) << "line " << i << " of " << got.size();
  }
}

}  // namespace

namespace {

// The free space of the swap drive as the test says: below the full mark
// until the user makes room.
uint64_t driveFree = 0;
int chosenDiskFree(int, uint64_t *bytes) {
  *bytes = driveFree;
  return 0;
}

// The box at which the user makes room (1 the first, 2 the second), and the
// boxes seen.
int roomAtBox = 0, boxes = 0;
int roomAtSink(void *, const char *, const char *text, unsigned) {
  questions++;
  lastText = text ? text : "";
  if (++boxes == roomAtBox) {
    FaultReset();             // the writes go through again ...
    driveFree = 64u << 20;    // ... and the drive has room
  }
  windowsReadRows();
  return ANSWER_YES;
}

// The swap drive is found full (its free space at or below the full mark)
// in the middle of turning the whole text to capitals: the warning shows.
// The user makes room, at the warning or at the retry question of a write
// that failed meanwhile, and answers Yes: the conversion goes on to the
// last line, for the full drive's flag goes once the room is measured.
TEST_F(SwapFullTest, CapitalsGoOnOnceRoomIsMadeOnAFullDrive) {
  const struct {
    const char *what;
    bool writesFail;  // the drive is full for the writes too
    int roomAt;       // the box at which room is made
  } cases[] = {
      {"room made at the warning", false, 1},
      {"room made at the retry question", true, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    DiskFullFlag = SwapErrorFlag = false;
    load();
    FileSys sys = PlatformFileSys;
    sys.diskFree = chosenDiskFree;
    FileSysInstall(&sys);
    driveFree = 100 * 1024;
    roomAtBox = c.roomAt;
    boxes = 0;
    SetAskSink(roomAtSink);
    if (c.writesFail) FaultShortWrite(1, 0);
    SwapCheckNow();
    PlaceAnchor(doc, 0, 0);
    PlaceCursor(doc, (int32_t)original.size() - 1, 0);
    doc->selectionState = SEL_STREAM;
    ConvertSelection(doc, CONVERT_TO_CAPITAL);
    FaultReset();
    FileSysInstall(nullptr);
    EXPECT_GE(boxes, c.roomAt) << "the full drive was never seen";
    EXPECT_FALSE(DiskFullFlag);
    ref = original;
    for (std::string &line : ref) line = capitals(line);
    edited.assign(ref.size(), true);
    check("converted");
    std::vector<StoreTestLine> got = StoreTestLines(doc);
    ASSERT_EQ(got.size(), ref.size());
    for (size_t i = 0; i < got.size(); i++)
      ASSERT_EQ(got[i].text, ref[i]) << "line " << i << " of " << got.size();
  }
}

}  // namespace
