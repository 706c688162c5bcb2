// The save question of a closing document window: Yes saves (the file on
// disk shows the edit), No lets the window go with the file as it was,
// Cancel keeps it; a document without changes or a cut buffer is not asked
// about; a failed save and a document without a name keep the window open.
// The window lists: the window activated before, the lines of the two
// document lists, their order and dates, the two-window layouts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/commands/commands.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/openfile.h"
#include "lib/wopen.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "editor/store/recent.h"
#include "editor/view/wincmd.h"
#include "lib/ask.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

class SaveQuestionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestTempDir("savequestion");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
    StoreTestUp(160);
    StoreTestLoaderUp();
    Backupn = 0;
    SaveHook = SaveHooks();
    SaveHook.saveAs = SaveAsUnavailable;
    doc = &DocumentTable[0];
    ScriptAnswers({});
  }
  void TearDown() override {
    StoreTestFilesDown();
    ClearAskScript();
    SaveHook = SaveHooks();
    Backupn = 1;
    CommandError = 0;
  }
  // Loads `text` as a file and types "z" at its start.
  std::string edited(const char *name, const std::string &text) {
    std::string p = dir + "/" + name;
    WriteWholeFile(p, text);
    EXPECT_TRUE(LoadDocFile(p.c_str(), doc));
    EXPECT_EQ(EnsureLinesLoaded(doc, LOAD_ALL), 1);
    doc->firstWindow = (WindowRef)(intptr_t)0x100;
    EXPECT_EQ(ReplaceInLine(doc, 0, 0, 0, (const uint8_t *)"z", 1, LINE_FLAGS_KEEP), 1);
    EXPECT_EQ(doc->modified, 1);
    return p;
  }
  std::string dir;
  Document *doc = nullptr;
};

TEST_F(SaveQuestionTest, EachAnswerDoesWhatItSays) {
  static const struct {
    const char *id;
    int answer, mayClose;
    const char *onDisk;
  } cases[] = {
      {"Yes saves", ANSWER_YES, 1, "zone\n"},
      {"No drops the edit", ANSWER_NO, 1, "one\n"},
      {"Cancel keeps the window", ANSWER_CANCEL, 0, "one\n"},
  };
  int slot = 0;
  for (const auto &c : cases) {
    doc = &DocumentTable[slot++];
    std::string p = edited((std::to_string(slot) + ".txt").c_str(), "one\n");
    doc->markChangeCounter = 3;
    ScriptAnswers({c.answer});
    EXPECT_EQ(c.mayClose, SaveQuestion(doc)) << c.id;
    ASSERT_EQ(1u, AskedQuestions().size()) << c.id;
    EXPECT_NE(std::string::npos, AskedQuestions()[0].find("保存の確認")) << c.id;
    EXPECT_EQ(1, AskedCount("この文書は変更されています")) << c.id;
    EXPECT_EQ(1, AskedCount(p.c_str())) << c.id;
    EXPECT_EQ(c.onDisk, ReadWholeFile(p)) << c.id;
    if (c.answer == ANSWER_NO) {
      EXPECT_EQ(0, doc->markChangeCounter) << c.id;
    }
    EXPECT_EQ(0, CommandError) << c.id;
    ClearAskScript();
  }
}

TEST_F(SaveQuestionTest, NothingToAskAbout) {
  EXPECT_EQ(1, SaveQuestion(nullptr));
  std::string p = dir + "/b.txt";
  WriteWholeFile(p, "b\n");
  ASSERT_TRUE(LoadDocFile(p.c_str(), doc));
  EXPECT_EQ(1, SaveQuestion(doc)) << "not modified";
  Document *cut = &DocumentTable[DOC_CUT_SLOT];
  ASSERT_TRUE(StoreTestFill(cut, {"a"}, "cut"));
  cut->modified = 1;
  EXPECT_EQ(1, SaveQuestion(cut)) << "a cut buffer";
  EXPECT_TRUE(AskedQuestions().empty());
}

// Yes on a document without a name goes to the save-as flow, which says it
// cannot save; a save that fails keeps the window and sets the error flag.
TEST_F(SaveQuestionTest, YesThatCannotSaveKeepsTheWindow) {
  edited("c.txt", "c\n");
  std::snprintf(doc->name, DOC_PATH_SIZE, "%s", UntitledName);
  std::snprintf(doc->path, DOC_PATH_SIZE, "%s", UntitledName);
  doc->newFile = 1;
  ScriptAnswers({ANSWER_YES, ANSWER_OK});
  EXPECT_EQ(0, SaveQuestion(doc));
  EXPECT_EQ(1, AskedCount("名前がないため保存できません"));
  EXPECT_EQ(1, CommandError);
  EXPECT_EQ(1, doc->modified);

  ClearAskScript();
  doc = &DocumentTable[1];
  edited("d.txt", "d\n");
  std::string blocked = dir + "/d.txt";
  std::snprintf(doc->path, DOC_PATH_SIZE, "%s/missing/d.txt", dir.c_str());
  ScriptAnswers({ANSWER_YES, ANSWER_OK, ANSWER_OK});
  CommandError = 0;
  EXPECT_EQ(0, SaveQuestion(doc));
  EXPECT_EQ(1, CommandError);
  EXPECT_EQ("d\n", ReadWholeFile(blocked));
}


// ---- the window lists ------------------------------------------------------------------

struct WindowListTest : ::testing::Test {
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    for (Document &d : DocumentTable) {
      d.firstWindow = nullptr;
      d.secondWindow = nullptr;
      d.secondView = nullptr;
      d.activationNumber = 0;
    }
  }
  static void open(int slot, int number) {
    DocumentTable[slot].firstWindow = (WindowRef)(intptr_t)(0x100 + slot);
    DocumentTable[slot].activationNumber = (int16_t)number;
  }
};

// The window activated before the newest one, and the oldest; a second view
// counts with its own number; a buffer without a window does not count.
TEST_F(WindowListTest, PreviousAndOldestByActivation) {
  Document second{};
  static const struct {
    const char *id;
    int numbers[3];  // slots 0..2; 0 = no window
    int secondOf0;   // the second view of slot 0, 0 none
    int previous, oldest;
  } cases[] = {
      {"three windows", {5, 9, 7}, 0, 2, 0},
      {"the second view is the newest", {5, 9, 7}, 10, 1, 0},
      {"one window", {0, 4, 0}, 0, -1, 1},
      {"none", {0, 0, 0}, 0, -1, -1},
  };
  for (const auto &c : cases) {
    clear();
    for (int slot = 0; slot < 3; slot++)
      if (c.numbers[slot]) open(slot, c.numbers[slot]);
    if (c.secondOf0) {
      second.activationNumber = (int16_t)c.secondOf0;
      DocumentTable[0].secondView = &second;
      DocumentTable[0].secondWindow = (WindowRef)(intptr_t)0x200;
    }
    DocumentTable[DOC_CUT_SLOT].firstWindow = DOC_BUFFER_NO_WINDOW;
    DocumentTable[DOC_CUT_SLOT].activationNumber = 100;
    int previous = 99, oldest = 99;
    EXPECT_EQ(c.previous >= 0, FindPrevWindowSlot(&previous, &oldest)) << c.id;
    EXPECT_EQ(c.previous, previous) << c.id;
    EXPECT_EQ(c.oldest, oldest) << c.id;
  }
}

// The date column: month, day and time in the current year, the two-digit
// year otherwise, nothing without a date.
TEST_F(WindowListTest, RecentDates) {
  auto dos = [](unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi) {
    return (uint32_t)((y - 1980) << 25 | mo << 21 | d << 16 | h << 11 | mi << 5);
  };
  static const struct {
    uint32_t time;
    const char *want;
  } cases[] = {
      {dos(2026, 6, 3, 9, 5), " 6/ 3 09:05"},
      {dos(2025, 6, 3, 9, 5), "25/ 6/ 3"},
      {dos(2000, 12, 31, 23, 59), " 0/12/31"},
      {0, ""},
  };
  for (const auto &c : cases) {
    char out[32];
    RecentDateText(c.time, 2026, out, sizeof out);
    EXPECT_STREQ(c.want, out) << c.want;
  }
}

// The lines of both lists: names cut to 20 bytes before a double-byte
// character that would be split, "編集中" for an open file, the cut buffer
// without a name, '*' for a second view.
TEST_F(WindowListTest, ListLines) {
  RecentFile e{};
  std::snprintf(e.path, sizeof e.path, "C:/dir/%s", "abcdefghijklmnopqrs\x95\x5cz.txt");
  char line[LAST_LIST_LINE_SIZE];
  LastListLine(line, 3, &e, 1, 2026);
  EXPECT_STREQ(" 3:abcdefghijklmnopqrs      編集中 C:/dir/abcdefghijklmnopqrs\x95\x5cz.txt", line);

  char path[] = "C:/x/cut", name[] = "cut";
  Document &cut = DocumentTable[DOC_CUT_SLOT];
  cut.path = path;
  cut.name = name;
  cut.fullyRead = 1;
  cut.bytesInMemory = 12;
  cut.modified = 1;
  char fl[FILE_LIST_LINE_SIZE];
  FileListLine(fl, 2, 1, &cut, LIST_WINDOW_ACTIVE);
  EXPECT_STREQ(" 2*                     ◎ 変 可        12 C:/x/cut", fl);
  cut.path = cut.name = nullptr;
  cut.bytesInMemory = 0;
  cut.modified = 0;
}

// Sorted by the file name, letters without regard to case; in list order
// otherwise; entries without a path are not lines.
TEST_F(WindowListTest, RecentOrder) {
  RecentFile table[RECENT_FILES] = {};
  const char *paths[] = {"C:/z/b.txt", "C:/a/C.txt", "C:/y/a.txt"};
  for (int i = 0; i < 3; i++) std::snprintf(table[i].path, sizeof table[i].path, "%s", paths[i]);
  RecentFiles = table;
  int order[RECENT_FILES];
  ASSERT_EQ(3, LastListOrder(order, 0));
  EXPECT_EQ((std::vector<int>{0, 1, 2}), std::vector<int>(order, order + 3));
  ASSERT_EQ(3, LastListOrder(order, 1));
  EXPECT_EQ((std::vector<int>{2, 0, 1}), std::vector<int>(order, order + 3));
  RecentFiles = nullptr;
}

// The two-window layouts share the client between the two windows.
TEST_F(WindowListTest, TwoWindowLayouts) {
  WinRect a, b;
  TwoWindowLayout(1, 1, 801, 600, 4, 4, &a, &b);
  EXPECT_EQ(0, a.x);
  EXPECT_EQ(404, a.width);
  EXPECT_EQ(400, b.x);
  EXPECT_EQ(801, b.x + b.width);
  TwoWindowLayout(0, 0, 800, 601, 4, 4, &a, &b);
  EXPECT_EQ(-3, a.y);
  EXPECT_EQ(308, a.height);
  EXPECT_EQ(301, b.y);
  EXPECT_EQ(601 + 4 - 300 - 2, b.height);
}

}  // namespace
