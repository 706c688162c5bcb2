// The resident list's four lists: which lines each shows and in what order,
// the tags that lead back to a window, a recent entry, a line number or a
// file; the steps of its type and edge commands; the heading that follows
// the cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/search/list.h"
#include "editor/store/document.h"
#include "editor/store/filelist.h"
#include "editor/store/recent.h"
#include "editor/view/reslist.h"
#include "lib/wfile.h"

namespace {

// Copies the filled lines into strings, so that a whole list compares in one check and a mismatch
// prints all of it.
std::vector<std::string> texts(const ResidentLines &l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.count; i++) out.push_back(l.text[i]);
  return out;
}

// Turns a number into a window reference that these tests only store and compare; the same number
// is expected back as the line's tag.
WindowRef win(intptr_t n) { return (WindowRef)n; }

TEST(ResidentListSteps, TypeAndEdgeCyclesComeBackAfterFour) {
  const int types[] = {RLIST_DOCUMENTS, RLIST_RECENT, RLIST_FILES, RLIST_OUTLINE};
  // The modulo closes the cycle: for i = 3 the step from RLIST_OUTLINE must give types[0],
  // RLIST_DOCUMENTS.
  for (int i = 0; i < 4; i++) EXPECT_EQ(types[(i + 1) % 4], ResidentNextType(types[i]));
  const int edges[] = {RLIST_LEFT, RLIST_RIGHT, RLIST_TOP, RLIST_BOTTOM};
  for (int i = 0; i < 4; i++) EXPECT_EQ(edges[(i + 1) % 4], ResidentNextEdge(edges[i]));
  EXPECT_EQ(RLIST_DOCUMENTS, ResidentNextType(0));  // a bad setting starts again
  EXPECT_EQ(RLIST_LEFT, ResidentNextEdge(7));
}

// DocumentTable is global, so its bytes are saved before each test and put back after it. The
// restore also drops the name pointers into this fixture, which would dangle once it is destroyed.
class DocumentTableTest : public ::testing::Test {
 protected:
  void SetUp() override { std::memcpy(saved, DocumentTable, sizeof saved); }
  void TearDown() override {
    std::memcpy(DocumentTable, saved, sizeof saved);
    ResidentLinesFree(&lines);
  }
  // Fills one slot from zero. The name is copied into the fixture because the document holds only
  // a pointer; names longer than 31 bytes are cut.
  void put(int slot, const char *name, WindowRef first, WindowRef second = nullptr) {
    Document &d = DocumentTable[slot];
    std::memset(&d, 0, sizeof d);
    std::snprintf(names[slot], sizeof names[slot], "%s", name);
    d.name = names[slot];
    d.firstWindow = first;
    d.secondWindow = second;
  }
  Document saved[DOC_SLOTS];
  char names[DOC_SLOTS][32] = {};
  ResidentLines lines = {};
};

TEST_F(DocumentTableTest, DocumentsListEveryWindowInSlotOrderWithTheSecondPaneMarked) {
  // Empties the slots first: a document whose first window is null gives no line, so only the
  // slots filled below can appear.
  for (int s = 0; s < DOC_SLOTS; s++) put(s, "", nullptr);
  put(0, "a.txt", win(10));
  put(2, "b.c", win(20), win(21));  // split: two windows
  put(5, "日本語.txt", win(30));
  put(DOC_CUT_SLOT, "cut", DOC_BUFFER_NO_WINDOW);  // a buffer without a window
  put(DOC_LINE_DEL_SLOT, "deleted", win(40));        // a buffer shown in a window
  int active = ResidentDocumentLines(&lines, win(21));
  EXPECT_EQ((std::vector<std::string>{"a.txt", "b.c", "b.c*", "日本語.txt", "deleted"}), texts(lines));
  EXPECT_EQ(2, active);
  EXPECT_EQ((intptr_t)21, lines.tag[2]);
  EXPECT_EQ((intptr_t)40, lines.tag[4]);
  EXPECT_EQ(-1, ResidentDocumentLines(&lines, win(99)));
}

TEST_F(DocumentTableTest, DocumentsListStopsAtItsTableSize) {
  // Two distinct windows in each slot ask for 2 * DOC_SLOTS lines, but the count must end at
  // RLIST_WINDOWS.
  for (int s = 0; s < DOC_SLOTS; s++) put(s, "x", win(100 + 2 * s), win(101 + 2 * s));
  ResidentDocumentLines(&lines, nullptr);
  EXPECT_EQ(RLIST_WINDOWS, lines.count);
}

// ---- recent files ----

const char *OpenOne = "C:/work/open.txt";
int isOpen(const char *p) { return !std::strcmp(p, OpenOne); }
// Knows only the capital letter. The entry "c:/WORK/sub/x.txt" still gets its "*", so the drive
// letter has to be capitalised before the probe is called.
int fixedC(char letter) { return letter == 'C'; }
// Reports every file as missing, so that the drive and the open state alone decide whether a "*"
// appears.
int existsNone(const char *) { return 0; }
// A global because the probe takes plain function pointers, which cannot carry a counter; set it
// to 0 before each use.
int driveAsks;
int fixedCounted(char letter) {
  driveAsks++;
  return letter == 'C';
}

// Points RecentFiles at a table inside the fixture, zeroed so that each entry starts free (empty
// path). The old pointer must come back in TearDown, before the table goes away.
class RecentLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = RecentFiles;
    std::memset(table, 0, sizeof table);
    RecentFiles = table;
  }
  void TearDown() override {
    RecentFiles = saved;
    ResidentLinesFree(&lines);
  }
  RecentFile *saved;
  RecentFile table[RECENT_FILES];
  ResidentLines lines = {};
};

TEST_F(RecentLinesTest, LinesFollowTheListWithOpenMissingAndWorkingDirectoryMarks) {
  const char *paths[] = {"C:/work/open.txt", "", "C:/work/gone.txt", "C:/else/gone.c",
                         "E:/card/gone.txt", "//server/share/gone.txt", "c:/WORK/sub/x.txt"};
  for (int i = 0; i < 7; i++) std::snprintf(table[i].path, RECENT_PATH_SIZE, "%s", paths[i]);
  ResidentProbe probe = {fixedC, existsNone, isOpen, 0};
  // The directory matches whatever its letter case, and with or without the final slash, as the
  // second call below shows. The open file carries its own mark and no "*", although the probe
  // calls it missing.
  ResidentRecentLines(&lines, &probe, "C:/Work/");
  EXPECT_EQ((std::vector<std::string>{
                "◆open.txt･\tC:/work/open.txt", "*gone.txt･\tC:/work/gone.txt",
                "*gone.c\tC:/else/gone.c",
                "gone.txt\tE:/card/gone.txt",          // removable drive: never "*"
                "gone.txt\t//server/share/gone.txt",   // no drive letter: counts as there
                "*x.txt\tc:/WORK/sub/x.txt"}),  // the working directory, not below it
            texts(lines));
  const intptr_t tags[] = {0, 2, 3, 4, 5, 6};  // the entries' indexes, the free one skipped
  for (int i = 0; i < 6; i++) EXPECT_EQ(tags[i], lines.tag[i]);

  // With skipMissing set, the missing file keeps its line and its working directory mark but loses
  // the "*".
  probe.skipMissing = 1;  // BVMODE 0x40
  ResidentRecentLines(&lines, &probe, "C:/work");
  EXPECT_EQ("gone.txt･\tC:/work/gone.txt", std::string(lines.text[1]));
}

TEST_F(RecentLinesTest, DriveTypeIsAskedOncePerDriveAndLongLinesLoseThePath) {
  // Five files on one drive: the answer for C has to be remembered within the call, or the count
  // would be 5.
  for (int i = 0; i < 5; i++) std::snprintf(table[i].path, RECENT_PATH_SIZE, "C:/d/f%d.txt", i);
  driveAsks = 0;
  ResidentProbe probe = {fixedCounted, existsNone, nullptr, 0};
  ResidentRecentLines(&lines, &probe, "");
  EXPECT_EQ(1, driveAsks);

  std::string longName(210, 'n');
  std::string path = "D:/" + longName;
  char out[RLIST_LINE_SIZE];
  ResidentRecentLine(path.c_str(), 0, 0, "", out, sizeof out);
  EXPECT_EQ(longName + "\t", std::string(out));  // the name alone, no path after 200 bytes
  // Six bytes hold the five of "a.txt" and the terminator, so the tab and the path are dropped.
  ResidentRecentLine("D:/a.txt", 0, 0, "", out, 6);  // a short buffer: cut, terminated
  EXPECT_EQ("a.txt", std::string(out));
}

// ---- the outline list ----

TEST(ResidentOutlineLines, PathFirstThenEntriesTaggedWithTheirNumbersAndTheHeadingFollows) {
  // The outline list is global and is about to point at local arrays, so it must be restored
  // before the test returns. EXPECT checks do not return early, so the restore at the end still
  // runs after a failed one.
  OutlineList saved = OutlineListState;
  char e1[] = "   3 第一章", e2[] = "  10 第二章", e3[] = "  25 終わり";
  char *entries[] = {e1, e2, e3};
  OutlineListState.entries = entries;
  OutlineListState.count = 3;
  OutlineListState.kind = LIST_CAPTION;
  OutlineListState.doc = nullptr;
  ResidentLines lines = {};
  ResidentOutlineLines(&lines, "C:/doc/story.txt");
  EXPECT_EQ((std::vector<std::string>{"C:/doc/story.txt", e1, e2, e3}), texts(lines));
  // The tag is the number at the front of the entry: "  10 第二章" gives 10.
  EXPECT_EQ(10, lines.tag[2]);
  struct { int32_t cursor; int line; } cases[] = {{1, 0}, {3, 1}, {9, 1}, {10, 2}, {24, 2}, {400, 3}};
  for (auto c : cases) EXPECT_EQ(c.line, ResidentHeadingLine(&lines, c.cursor)) << c.cursor;
  OutlineListState = saved;
  ResidentLinesFree(&lines);
}

// ---- the files of a directory ----

TEST(ResidentDirectoryLines, DirectoryFirstThenFilesDirectoriesAndDrivesInTheSortedOrder) {
  FileEntry entries[6] = {};
  auto set = [&](int i, int kind, const char *name, uint32_t size) {
    entries[i].kind = (uint8_t)kind;
    std::snprintf(entries[i].name, sizeof entries[i].name, "%s", name);
    entries[i].size = size;
    // Packed date: years since 1980 from bit 9, month from bit 5, day below, shown as 26/12/19.
    entries[i].date = (uint16_t)(((2026 - 1980) << 9) | (12 << 5) | 19);
    // Packed time: hour from bit 11, minute from bit 5, then the seconds in steps of two, so 7 is
    // shown as 14.
    entries[i].time = (uint16_t)((9 << 11) | (5 << 5) | 7);
    entries[i].attributes = FATTR_ARCHIVE;
  };
  set(0, FENTRY_DRIVE, "C: SYSTEM", 0);
  set(1, FENTRY_DIR, "sub", 0);
  set(2, FENTRY_FILE, "b.txt", 12);
  set(3, FENTRY_FILE, "A.txt", 345678);
  set(4, FENTRY_DIR, "..", 0);
  set(5, FENTRY_ROOT, "", 0);
  FileListing list = {};
  list.entries = entries;
  list.count = 6;
  std::snprintf(list.dir, sizeof list.dir, "C:/work/");
  // Sorts the entries in place. This has to come before the lines are built, because each tag is
  // an index into the sorted array.
  SortFileEntries(list.entries, list.count, FSORT_NAME);
  ResidentLines lines = {};
  ResidentDirectoryLines(&lines, &list);
  EXPECT_EQ((std::vector<std::string>{
                "C:/work/",
                "A.txt\t  345678 26/12/19 09:05:14 ---A",
                "b.txt\t      12 26/12/19 09:05:14 ---A",
                "/",  // the root (empty name) sorts first of the directories, without a date
                "/..\t         26/12/19 09:05:14 ---A",
                "/sub\t         26/12/19 09:05:14 ---A",
                "C: SYSTEM"}),
            texts(lines));
  // The directory line stands for no entry, so its tag must not be used as an index.
  EXPECT_EQ(RLIST_TAG_HEAD, lines.tag[0]);
  EXPECT_STREQ("A.txt", list.entries[lines.tag[1]].name);  // a line leads back to its entry
  ResidentLinesFree(&lines);
}

}  // namespace
