// Tests of the file commands: saving only what needs it, reloading (and a
// reload that cannot open the file keeping the text), reverting, the check
// for files changed on disk, ending inside a macro, closing, and dropped
// names (directories and over-long names skipped).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/file.h"
#include "editor/store/hooks.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "lib/ask.h"
#include "lib/wfault.h"
#include "lib/wfile.h"
#include "lib/wopen.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace fs = std::filesystem;

namespace {

WindowRef window(int n) { return (WindowRef)(intptr_t)(0x100 + n); }

// A stand-in for the window layer: which window is active, what was closed
// and opened.
struct Windows {
  WindowRef active = nullptr;
  bool closeSucceeds = true;
  std::vector<WindowRef> closed;
  int framesClosed = 0;
  std::vector<std::string> opened;
  std::vector<std::string> dropped;
} win;

void closeWindow(WindowRef w) {
  win.closed.push_back(w);
  if (win.closeSucceeds && win.active == w) win.active = nullptr;
}
WindowRef activeDocWindow() { return win.active; }
void closeFrame() { win.framesClosed++; }
void openDocWindow(const char *name) { win.opened.push_back(name); }
uint32_t dropCount(void *) { return (uint32_t)win.dropped.size(); }
uint32_t dropName(void *, uint32_t i, char *name, uint32_t size) {
  const std::string &s = win.dropped[i];
  std::snprintf(name, size, "%s", s.c_str());
  return (uint32_t)s.size();
}

bool asked(const char *part) { return AskedCount(part) > 0; }

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestTempDir("file");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
    StoreTestUp(160);
    LoaderInstallHooks();
    AllocReadBuffers();
    OpenReadSize = 0;
    FileClose = 0;
    QueryOpenNew = 0;
    QueryOpenBinary = 0;
    FileUsedOtherApp = 0;
    ShareMode = 0;
    Backupn = 0;
    win = Windows();
    FileHook = FileHooks();
    FileHook.closeWindow = closeWindow;
    FileHook.activeDocWindow = activeDocWindow;
    FileHook.closeFrame = closeFrame;
    FileHook.openDocWindow = openDocWindow;
    FileHook.dropCount = dropCount;
    FileHook.dropName = dropName;
    doc = &DocumentTable[0];
    ScriptAnswers({});
  }
  void TearDown() override {
    FaultReset();
    StoreTestFilesDown();
    ClearAskScript();
    FileHook = FileHooks();
    FileMacroRunning = FileExitPending = nullptr;
    Backupn = 1;
  }
  std::string put(const char *name, const std::string &bytes) {
    std::string p = dir + "/" + name;
    WriteWholeFile(p, bytes);
    return p;
  }
  bool load(const std::string &p, Document *d = nullptr) {
    d = d ? d : doc;
    if (!LoadDocFile(p.c_str(), d)) return false;
    d->firstWindow = window(DocSlot(d));
    return EnsureLinesLoaded(d, LOAD_ALL) == 1;
  }
  std::string firstLine(Document *d = nullptr) {
    auto lines = StoreTestLines(d ? d : doc);
    return lines.empty() ? "" : lines[0].text;
  }
  bool edit(const char *text, Document *d = nullptr) {
    d = d ? d : doc;
    return ReplaceInLine(d, 0, 0, 0, (const uint8_t *)text, (int32_t)std::strlen(text),
                         LINE_FLAGS_KEEP) == 1;
  }

  std::string dir;
  Document *doc = nullptr;
};

// FileSave writes only a modified document (or one due for a converting
// save); a failure is the command's error.
TEST_F(FileTest, SaveOnlyWhatNeedsIt) {
  std::string p = put("a.txt", "one\n");
  ASSERT_TRUE(load(p));
  EXPECT_EQ(FileSave(doc), 0);
  EXPECT_EQ(ReadWholeFile(p), "one\n");
  ASSERT_TRUE(edit("x"));
  EXPECT_EQ(FileSave(doc), 0);
  EXPECT_EQ(ReadWholeFile(p), "xone\n");
  EXPECT_EQ(doc->modified, 0);
  ASSERT_TRUE(edit("y"));
  doc->readOnly = 1;
  EXPECT_EQ(FileSave(doc), 1);
  EXPECT_EQ(ReadWholeFile(p), "xone\n");
}

// FileAllSave saves every modified file document with a window, in slot
// order, and stops at the first failure.
TEST_F(FileTest, SaveAllStopsAtTheFirstFailure) {
  Document *b = &DocumentTable[1], *c = &DocumentTable[2];
  std::string pa = put("a.txt", "a\n"), pb = put("b.txt", "b\n"), pc = put("c.txt", "c\n");
  ASSERT_TRUE(load(pa));
  ASSERT_TRUE(load(pb, b));
  ASSERT_TRUE(load(pc, c));
  ASSERT_TRUE(edit("1"));
  ASSERT_TRUE(edit("2", b));
  ASSERT_TRUE(edit("3", c));
  b->readOnly = 1;
  EXPECT_EQ(FileAllSave(), 1);
  EXPECT_EQ(ReadWholeFile(pa), "1a\n");
  EXPECT_EQ(ReadWholeFile(pc), "c\n");
  b->readOnly = 0;
  EXPECT_EQ(FileAllSaveEnd(), 0);
  EXPECT_EQ(ReadWholeFile(pb), "2b\n");
  EXPECT_EQ(ReadWholeFile(pc), "3c\n");
  EXPECT_EQ(win.framesClosed, 1);
}

// A reload whose file cannot be opened keeps the text, the modified flag and
// the undo history; one that can re-reads the file.
TEST_F(FileTest, ReloadOpensBeforeItDropsTheText) {
  std::string p = put("r.txt", "disk\n");
  ASSERT_TRUE(load(p));
  ASSERT_TRUE(edit("mine "));
  WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  fs::remove(p);
  EXPECT_EQ(ReloadDoc(doc), 0);
  EXPECT_EQ(firstLine(), "mine disk");
  EXPECT_EQ(doc->modified, 1);
  EXPECT_EQ(BlockTableCheck(doc, __LINE__), 1);

  WriteWholeFile(p, "changed\n");
  EXPECT_EQ(ReloadDoc(doc), 1);
  ASSERT_EQ(EnsureLinesLoaded(doc, LOAD_ALL), 1);
  EXPECT_EQ(firstLine(), "changed");
  EXPECT_EQ(doc->modified, 0);
  EXPECT_EQ(doc->undoUsed, 0);
}

// FileOriginal: a missing file is an error; after a converting save an
// unmodified document reloads silently; otherwise it asks first.
TEST_F(FileTest, OriginalRevertsAsAsked) {
  std::string p = put("o.txt", "base\n");
  ASSERT_TRUE(load(p));
  doc->conversionApplied = 1;
  WriteWholeFile(p, "newer\n");
  EXPECT_EQ(FileOriginal(doc), 0);
  EXPECT_TRUE(AskedQuestions().empty());
  EnsureLinesLoaded(doc, LOAD_ALL);
  EXPECT_EQ(firstLine(), "newer");
  EXPECT_EQ(doc->conversionApplied, 0);

  ASSERT_TRUE(edit("x"));
  ScriptAnswers({ANSWER_NO});
  EXPECT_EQ(FileOriginal(doc), 1);
  EXPECT_EQ(firstLine(), "xnewer");
  ScriptAnswers({ANSWER_YES});
  EXPECT_EQ(FileOriginal(doc), 0);
  EnsureLinesLoaded(doc, LOAD_ALL);
  EXPECT_EQ(firstLine(), "newer");

  doc->newFile = 1;
  EXPECT_EQ(FileOriginal(doc), 1);
  EXPECT_TRUE(asked("ファイルが見つかりません"));
}

// A file changed on disk is asked about once per change; the long question
// for a partly read document; Yes reloads.
TEST_F(FileTest, ChangedFilesAskedOnce) {
  std::string p = put("c.txt", std::string(200000, 'a') + "\n");
  ASSERT_TRUE(LoadDocFile(p.c_str(), doc));
  doc->firstWindow = window(0);
  ASSERT_EQ(EnsureLinesLoaded(doc, LOAD_PART), 1);
  ASSERT_FALSE(doc->fullyRead);
  CheckFilesChanged();
  EXPECT_TRUE(AskedQuestions().empty());
  WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  WriteWholeFile(p, "short\n");
  fs::last_write_time(p, fs::file_time_type::clock::now() + std::chrono::hours(1));
  ScriptAnswers({ANSWER_NO});
  CheckFilesChanged();
  ASSERT_EQ(AskedQuestions().size(), 1u);
  EXPECT_TRUE(asked("いいえを選ぶことは危険です"));
  CheckFilesChanged();
  EXPECT_EQ(AskedQuestions().size(), 1u);
  fs::last_write_time(p, fs::file_time_type::clock::now() + std::chrono::hours(2));
  ScriptAnswers({ANSWER_YES});  // (forgets the questions before)
  CheckFilesChanged();
  EXPECT_EQ(AskedQuestions().size(), 1u);
  EnsureLinesLoaded(doc, LOAD_ALL);
  EXPECT_EQ(firstLine(), "short");
  EXPECT_EQ(doc->wantedColumn, -1);
}

// FileBVEnd inside a macro only marks the end as pending; FileClose is an
// error when the window stays; FileSaveQuit saves, then closes.
TEST_F(FileTest, EndingAndClosing) {
  int running = 1, pending = 0;
  FileMacroRunning = &running;
  FileExitPending = &pending;
  EXPECT_EQ(FileBVEnd(), 0);
  EXPECT_EQ(pending, 1);
  EXPECT_EQ(win.framesClosed, 0);
  running = 0;
  EXPECT_EQ(FileBVEnd(), 0);
  EXPECT_EQ(win.framesClosed, 1);

  std::string p = put("q.txt", "q\n");
  ASSERT_TRUE(load(p));
  win.active = window(0);
  win.closeSucceeds = false;
  EXPECT_EQ(FileCloseWindow(doc), 1);
  win.closeSucceeds = true;
  EXPECT_EQ(FileCloseWindow(doc), 0);
  win.active = window(0);
  ASSERT_TRUE(edit("z"));
  EXPECT_EQ(FileSaveQuit(doc), 0);
  EXPECT_EQ(ReadWholeFile(p), "zq\n");
  EXPECT_EQ(win.active, nullptr);
  EXPECT_EQ(win.closed.size(), 3u);
}

// Dropped names: directories and names too long for a path are skipped,
// never opened cut short.
TEST_F(FileTest, DroppedNames) {
  std::string f = put("d.txt", "d\n");
  fs::create_directory(dir + "/sub");
  std::string longName = dir + "/" + std::string(WPATH_MAX, 'n') + ".txt";
  win.dropped = {dir + "/sub", f, longName, std::string(400, 'm')};
  DropFiles(nullptr);
  ASSERT_EQ(win.opened.size(), 1u);
  EXPECT_EQ(win.opened[0], f);
}

TEST_F(FileTest, DocByteSizeCountsTheUnreadRest) {
  std::string p = put("s.txt", std::string(100000, 'x') + "\r\n");
  ASSERT_TRUE(LoadDocFile(p.c_str(), doc));
  ASSERT_EQ(EnsureLinesLoaded(doc, LOAD_PART), 1);
  EXPECT_EQ(DocByteSize(doc), 100002u);
  ASSERT_EQ(EnsureLinesLoaded(doc, LOAD_ALL), 1);
  EXPECT_EQ(DocByteSize(doc), 100002u);
}

}  // namespace
