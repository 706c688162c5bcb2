// The save question of a closing document window: Yes saves (the file on
// disk shows the edit), No lets the window go with the file as it was,
// Cancel keeps it; a document without changes or a cut buffer is not asked
// about; a failed save and a document without a name keep the window open.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/commands/commands.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/openfile.h"
#include "lib/wopen.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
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

}  // namespace
