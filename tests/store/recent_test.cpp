// Tests of the recent-file list (move to front, the 60-entry limit, what a
// full update stores, marks kept or taken again, deleting entries, the
// refresh over all windows) and of document window titles.
#include "editor/store/recent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/store/document.h"
#include "editor/store/file.h"
#include "editor/store/rows.h"
#include "editor/store/save.h"
#include "lib/ask.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

// Runs the recent-file list over real document slots filled with test lines, and checks the global
// RecentFiles table directly. UpdateRecentList puts a document's entry at the front: with second
// argument 0 it stores the whole view, with 1 it only moves the entry or makes a bare one. The two
// hook functions here stand in for the window side, one counting list refreshes and the other
// handing out a made-up window order. Hooks, settings and the table are shared by the process, so
// the fixture sets them up and clears them around each test. The last test covers window titles
// and pane numbers.
int refreshes;
std::vector<Document *> windows;  // top of the window order first

void countRefresh() { refreshes++; }
// Fills at most max entries and returns how many it wrote. A null in windows is passed on as it
// is, which the refresh test uses.
int listWindows(Document **out, int max) {
  int n = 0;
  for (Document *d : windows)
    if (n < max) out[n++] = d;
  return n;
}

class Recent : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because RecentFiles is created along with the document buffers.
    StoreTestUp();
    RecentHook = RecentHooks();
    RecentHook.residentListRefresh = countRefresh;
    refreshes = 0;
    windows.clear();
    // The text size up to which marks are stored. It must not be 0 here, or the mark tests would
    // find none.
    MarkSaveSize = 1000;
  }
  void TearDown() override {
    ClearAskScript();
    RecentHook = RecentHooks();
    // The title test points this at a local variable, which is gone by now.
    TitleShowsPath = nullptr;
    MarkSaveSize = 0;
    StoreTestDown();
  }
  // A document of `lines` one-row lines named name (path "C:/name").
  Document *open(int slot, const char *name, int lines = 10) {
    Document *d = &DocumentTable[slot];
    std::vector<std::string> text;
    for (int i = 0; i < lines; i++) text.push_back("line " + std::to_string(i));
    // EXPECT and not ASSERT, since a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_TRUE(StoreTestFill(d, text, name));
    return d;
  }
  // Changes only the strings. The slot and its lines stay, so one document can pose as many files
  // in turn.
  static void rename(Document *d, const std::string &name) {
    snprintf(d->name, DOC_PATH_SIZE, "%s", name.c_str());
    snprintf(d->path, DOC_PATH_SIZE, "C:/%s", name.c_str());
  }
  // Goes through LineSetFlags so that the document also counts the change; the list takes marks
  // again only after such a change.
  static void mark(Document *d, const std::vector<int> &lines) {
    for (int line : lines) {
      LineIterator it;
      LineRecord *r = LineIterBegin(d, line, &it);
      ASSERT_TRUE(r);
      LineSetFlags(d, r, LINE_MARKED);
    }
  }
  static std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (int i = 0; i < RECENT_FILES; i++) out.push_back(RecentFiles[i].path);
    return out;
  }
};

TEST_F(Recent, TableComesWithTheDocumentBuffers) {
  ASSERT_NE(nullptr, RecentFiles);
  // An empty path is what makes an entry unused.
  for (int i = 0; i < RECENT_FILES; i++) EXPECT_EQ(0, RecentFiles[i].path[0]);
  EXPECT_EQ(nullptr, RecentFirstPath());
}

TEST_F(Recent, SixtyFirstFileDropsTheOldest) {
  Document *d = open(0, "f0.txt");
  // The <= gives RECENT_FILES + 1 names, f0 to f60. Each goes to the front and pushes the rest
  // down, so the last update drops f0 and leaves f1 at the end.
  for (int i = 0; i <= RECENT_FILES; i++) {
    rename(d, "f" + std::to_string(i) + ".txt");
    UpdateRecentList(d, 1);
  }
  std::vector<std::string> p = paths();
  EXPECT_EQ("C:/f60.txt", p[0]);
  EXPECT_EQ("C:/f1.txt", p[RECENT_FILES - 1]);  // f0 dropped out
  EXPECT_EQ(-1, FindRecentEntry("C:/f0.txt"));
  EXPECT_EQ(RECENT_FILES + 1, refreshes);
}

TEST_F(Recent, FoundEntryMovesToFrontUnchanged) {
  Document *d = open(0, "a.txt");
  // After eight updates f7 is entry 0, so f2 is entry 7 - 2 = 5.
  for (int i = 0; i < 8; i++) {
    rename(d, "f" + std::to_string(i) + ".txt");
    UpdateRecentList(d, 0);
  }
  // Entry 5 is f2; give it a mark of its own to see it travel whole.
  ASSERT_EQ("C:/f2.txt", paths()[5]);
  RecentFiles[5].marks[0] = 7;
  RecentFiles[5].cursorLine = 3;
  RecentFile before[RECENT_FILES];
  std::memcpy(before, RecentFiles, sizeof before);

  rename(d, "F2.TXT");  // case-blind match
  UpdateRecentList(d, 1);
  EXPECT_EQ("C:/F2.TXT", paths()[0]);  // the path as the document has it now
  EXPECT_EQ(7, RecentFiles[0].marks[0]);
  EXPECT_EQ(3, RecentFiles[0].cursorLine);
  // Entries 0 to 4 each move down one to fill the gap at 5; entries 6 and 7 lie behind it and stay
  // put.
  for (int i = 0; i < 5; i++) EXPECT_STREQ(before[i].path, RecentFiles[i + 1].path) << i;
  for (int i = 6; i < 8; i++) EXPECT_STREQ(before[i].path, RecentFiles[i].path) << i;
  EXPECT_EQ(-1, FindRecentEntry("C:/missing.txt"));
}

TEST_F(Recent, FullUpdateStoresTheView) {
  Document *d = open(0, "view.txt", 50);
  d->windowLeft = 10, d->windowTop = 20, d->windowWidth = 300, d->windowHeight = 200;
  d->topRow = 12;
  d->cursorRow = 15;
  d->cursorOffsetInRow = 4;
  d->lastEditLine = 14;
  // Gives 40, 39, 38, 37, -1, 35 and so on. The hole at 4 checks that an unused jump is stored in
  // its place and not closed up.
  for (int i = 0; i < DOC_JUMPS; i++) d->jumpList[i] = i == 4 ? -1 : 40 - i;
  mark(d, {2, 30});
  UpdateRecentList(d, 0);

  const RecentFile &e = RecentFiles[0];
  EXPECT_STREQ("C:/view.txt", e.path);
  EXPECT_EQ(10, e.left);
  EXPECT_EQ(200, e.height);
  EXPECT_EQ(12, e.topLine);
  EXPECT_EQ(15, e.cursorLine);
  EXPECT_EQ(4, e.cursorOffset);
  EXPECT_EQ(14, e.lastEditLine);
  EXPECT_EQ(40, e.jumpList[0]);
  EXPECT_EQ(-1, e.jumpList[4]);
  EXPECT_EQ(2, e.marks[0]);
  EXPECT_EQ(30, e.marks[1]);
  EXPECT_EQ(-1, e.marks[2]);
  // The time is packed in the DOS way: 7 bits of years since 1980, then 4 bits of month and 5 of
  // day above the 16 bits of clock time. Year 40 is thus 1980 + 40 = 2020.
  uint32_t year = e.time >> 25, month = e.time >> 21 & 15, day = e.time >> 16 & 31;
  EXPECT_GE(year, 40u);  // 2020 or later
  EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31) << std::hex << e.time;

  d->cursorRow = 5000;  // a row that cannot be read gives offset 0
  UpdateRecentList(d, 0);
  EXPECT_EQ(0, RecentFiles[0].cursorOffset);
}

TEST_F(Recent, NewEntryByPositionStartsWithoutAnotherFilesView) {
  Document *a = open(0, "a.txt");
  a->windowWidth = 321;
  a->cursorRow = 5;
  a->jumpList[0] = 3;
  mark(a, {1});
  UpdateRecentList(a, 0);
  Document *b = open(1, "b.txt");
  // Only the position is updated, so the new entry must start with cursor 0, no jumps, no marks
  // and time 0, and not with what a left at the front. The window size alone carries over.
  UpdateRecentList(b, 1);
  const RecentFile &e = RecentFiles[0];
  EXPECT_STREQ("C:/b.txt", e.path);
  EXPECT_EQ(0, e.cursorLine);
  EXPECT_EQ(-1, e.jumpList[0]);
  EXPECT_EQ(-1, e.marks[0]);
  EXPECT_EQ(0u, e.time);
  EXPECT_EQ(321, e.width);  // a placement is no file's own
  EXPECT_EQ(1, RecentFiles[1].marks[0]);
}

TEST_F(Recent, OnlyNamedFileDocuments) {
  Document *d = open(0, "(無題)");
  // Neither an untitled document nor a buffer makes an entry, and neither call refreshes the list.
  UpdateRecentList(d, 0);
  Document *cut = open(DOC_CUT_SLOT, "cut.txt");
  cut->kind = DOC_KIND_CUT;
  UpdateRecentList(cut, 0);
  EXPECT_EQ(nullptr, RecentFirstPath());
  EXPECT_EQ(0, refreshes);
}

TEST_F(Recent, MarksKeptUnlessChanged) {
  Document *d = open(0, "m.txt", 100);
  std::vector<int> many;
  for (int i = 0; i < 40; i++) many.push_back(i * 2);
  mark(d, many);
  UpdateRecentList(d, 0);
  EXPECT_EQ(0, RecentFiles[0].marks[0]);
  EXPECT_EQ(58, RecentFiles[0].marks[RECENT_MARKS - 1]);  // the first 30 only

  // Reopened: the marks are not in the lines yet and did not change.
  BlockTableFree(d);
  ASSERT_TRUE(StoreTestFill(d, std::vector<std::string>(100, "x"), "m.txt"));
  ASSERT_EQ(0, d->markChangeCounter);
  // The refilled lines carry no marks, but the change counter is 0, so the stored marks stay.
  // Taking them from the lines here would wipe the user's marks.
  UpdateRecentList(d, 0);
  EXPECT_EQ(58, RecentFiles[0].marks[RECENT_MARKS - 1]) << "kept";

  // Setting a mark counts as a change. The stored set is then replaced as a whole: 9 comes first
  // and -1 ends the list, with nothing left of the old thirty.
  mark(d, {9});
  UpdateRecentList(d, 0);
  EXPECT_EQ(9, RecentFiles[0].marks[0]);
  EXPECT_EQ(-1, RecentFiles[0].marks[1]);

  d->bytesInMemory = 200;
  MarkSaveSize = 0;  // any text is too big: no marks kept
  UpdateRecentList(d, 0);
  EXPECT_EQ(-1, RecentFiles[0].marks[0]);
}

TEST_F(Recent, HooksForTheSaverAndTheFileCommands) {
  Document *d = open(0, "s.txt");
  RecentInstallHooks();
  ASSERT_TRUE(SaveHook.updateRecentList && SaveHook.firstRecentPath && SaveHook.storeRecentMarks);
  SaveHook.updateRecentList(d, 1);
  EXPECT_STREQ("C:/s.txt", SaveHook.firstRecentPath());
  int32_t marks[RECENT_MARKS];
  // Passes 5 and 6 and fills the rest with -1, the value for an unused mark.
  for (int i = 0; i < RECENT_MARKS; i++) marks[i] = i < 2 ? i + 5 : -1;
  SaveHook.storeRecentMarks(marks);
  EXPECT_EQ(6, RecentFiles[0].marks[1]);
  // Both hook tables outlive the test and are emptied so that later tests start without them.
  SaveHook = SaveHooks();
  FileHook = FileHooks();
}

TEST_F(Recent, DeleteOneEntryAsks) {
  Document *d = open(0, "a.txt");
  for (const char *n : {"a.txt", "b.txt", "c.txt"}) {
    rename(d, n);
    UpdateRecentList(d, 1);
  }
  RecentFiles[RECENT_FILES - 1].path[0] = 'x';  // a full list: the last one empties
  // The answers are used in order: the No leaves b.txt in place and returns 0, the Yes removes it
  // and returns 1.
  ScriptAnswers({ANSWER_NO, ANSWER_YES});
  EXPECT_EQ(0, DeleteRecentEntry(1));
  EXPECT_EQ("C:/b.txt", paths()[1]);
  EXPECT_EQ(1, DeleteRecentEntry(1));
  ASSERT_EQ(2u, AskedQuestions().size());
  EXPECT_NE(std::string::npos, AskedQuestions()[1].find("C:/b.txt を 一覧から削除します"));
  EXPECT_NE(std::string::npos, AskedQuestions()[1].find("項目の削除"));
  EXPECT_EQ("C:/c.txt", paths()[0]);
  EXPECT_EQ("C:/a.txt", paths()[1]);
  EXPECT_EQ("", paths()[RECENT_FILES - 1]);
  // Returns before asking, which is why the count of questions is still 2 below.
  EXPECT_EQ(0, DeleteRecentEntry(RECENT_FILES - 1)) << "empty entry: nothing asked";
  EXPECT_EQ(0, DeleteRecentEntry(-1));
  EXPECT_EQ(2u, AskedQuestions().size());
}

TEST_F(Recent, DeleteMarkedEntriesThroughTheIndexMap) {
  Document *d = open(0, "a.txt");
  for (int i = 0; i < 6; i++) {
    rename(d, "f" + std::to_string(i) + ".txt");
    UpdateRecentList(d, 1);
  }
  // List lines sorted another way: line i shows entry map[i].
  uint8_t flags[RECENT_FILES] = {};
  int map[RECENT_FILES];
  for (int i = 0; i < RECENT_FILES; i++) map[i] = RECENT_FILES - 1 - i;
  map[0] = 4, map[1] = 1, map[2] = 0;
  EXPECT_EQ(0, DeleteRecentEntries(flags, map));
  // The map speaks of the list as it was before the call, so removing one entry must not shift the
  // meaning of the other.
  flags[0] = flags[1] = 1;  // entries 4 (f1) and 1 (f4)
  // The six updates above were counted too; from here two deletions must give a single refresh.
  refreshes = 0;
  EXPECT_EQ(1, DeleteRecentEntries(flags, map));
  EXPECT_EQ(1, refreshes);
  std::vector<std::string> p = paths();
  EXPECT_EQ((std::vector<std::string>{"C:/f5.txt", "C:/f3.txt", "C:/f2.txt", "C:/f0.txt", ""}),
            std::vector<std::string>(p.begin(), p.begin() + 5));
}

TEST_F(Recent, RefreshWalksWindowsBottomUp) {
  Document *a = open(0, "a.txt"), *b = open(1, "b.txt"), *c = open(2, "c.txt");
  RecentHook.documentWindows = listWindows;
  // Each window's file moves to the front in turn, so the walk goes c, b, a and the top window
  // ends up first.
  windows = {a, b, c};  // a on top
  RefreshRecentList();
  EXPECT_EQ("C:/a.txt", paths()[0]);
  EXPECT_EQ("C:/b.txt", paths()[1]);
  EXPECT_EQ("C:/c.txt", paths()[2]);
  EXPECT_EQ(1, refreshes) << "one refresh for the walk";

  Document *e = open(3, "e.txt");
  // From the bottom, c is moved up, then the null stops the walk before it reaches e.
  windows = {e, nullptr, c};  // a window without a document ends the walk
  RefreshRecentList();
  EXPECT_EQ("C:/c.txt", paths()[0]);
  EXPECT_EQ(-1, FindRecentEntry("C:/e.txt"));
}

TEST_F(Recent, Titles) {
  Document *d = open(0, "t.txt");
  char out[DOC_TITLE_SIZE];
  EXPECT_STREQ("t.txt", MakeDocTitle(d, out, 0));
  EXPECT_STREQ("t.txt:2", MakeDocTitle(d, out, 2));
  int32_t on = 1;
  TitleShowsPath = &on;
  EXPECT_STREQ("C:/t.txt:1", MakeDocTitle(d, out, 1));
  std::string longest(DOC_PATH_SIZE - 1, 'p');
  // The path fills its field with DOC_PATH_SIZE - 1 characters; the title buffer must have room
  // for two more and the null.
  snprintf(d->path, DOC_PATH_SIZE, "%s", longest.c_str());
  EXPECT_EQ(longest + ":2", MakeDocTitle(d, out, 2)) << "a full path keeps its suffix";

  // Made-up handles with no real windows behind them; they are taken out of the document again at
  // the end.
  WindowRef w1 = (WindowRef)(intptr_t)0x10, w2 = (WindowRef)(intptr_t)0x20;
  d->firstWindow = w1;
  EXPECT_EQ(0, DocWindowPane(w1, d)) << "one window: no suffix";
  d->secondWindow = w2;
  EXPECT_EQ(1, DocWindowPane(w1, d));
  EXPECT_EQ(2, DocWindowPane(w2, d));
  // The pane number follows the window and not the field that holds it. w2 now sits in firstWindow
  // yet is still pane 2, and w1, which neither field holds here, is pane 1.
  d->firstWindow = w2;  // the second pane active: its state swapped in
  d->paneIsSecond = 1;
  EXPECT_EQ(2, DocWindowPane(w2, d));
  EXPECT_EQ(1, DocWindowPane(w1, d));
  d->secondWindow = nullptr;
  d->firstWindow = nullptr;
}

}  // namespace
