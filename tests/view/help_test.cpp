// Tests of help: the control-to-topic pairs of the dialogs (a table of the
// dialogs that borrow their controls or topics from others), and the calls
// the help commands make through the seam: the file, the command, the data.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/view/help.h"

namespace {

struct Call {
  std::string file;
  unsigned command;
  uintptr_t data;
};
std::vector<Call> calls;

int Record(WindowRef, const char *file, unsigned command, uintptr_t data) {
  calls.push_back({file, command, data});
  return 1;
}

// The topic the pairs give a control, 0 none.
uint32_t TopicOf(const uint32_t *pairs, uint32_t control) {
  for (int i = 0; i < HELP_PAIRS && pairs[2 * i]; i++)
    if (pairs[2 * i] == control) return pairs[2 * i + 1];
  return 0;
}

TEST(HelpPairs, ControlsAndTopicsOfEachDialog) {
  const struct {
    int dialog;
    uint32_t control, topic;
  } cases[] = {
      {281, 1, 28148},      // OK
      {281, 2, 28149},      // Cancel
      {206, 20699, 20699},  // a control of its own
      {295, 27701, 27701},  // the preview borrows 277's
      {274, 27305, 27405},  // controls of 273, topics of its own
      {296, 21302, 29602},  // the font dialog's controls
      {207, 20500, 20500},  // 205's controls in 207
      {207, 20530, 20530},
      {207, 20706, 20706},
      {227, 28216, 28216},  // 282's controls in 227
      {227, 22707, 22707},
  };
  for (const auto &c : cases) {
    uint32_t pairs[2 * HELP_PAIRS];
    BuildHelpPairs(c.dialog, pairs);
    EXPECT_EQ(c.topic, TopicOf(pairs, c.control)) << c.dialog << " control " << c.control;
    EXPECT_EQ(0u, pairs[2 * 100]);  // ends with {0, 0}
    EXPECT_EQ(0u, pairs[2 * 100 + 1]);
  }
  uint32_t pairs[2 * HELP_PAIRS];
  BuildHelpPairs(-281, pairs);  // a negative id: no OK and Cancel
  EXPECT_EQ(0u, TopicOf(pairs, 1));
  EXPECT_EQ(28148u, TopicOf(pairs, 28148));
}

class HelpCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    saved = HelpCalls;
    HelpCalls.winHelp = Record;
  }
  void TearDown() override { HelpCalls = saved; }
  HelpSeam saved;
};

TEST_F(HelpCallsTest, TopicsByContextIdOnlyInTheirRange) {
  for (int id : {0, 2431, 6000, 6001}) ShowHelpContext(id);
  ASSERT_EQ(2u, calls.size());
  for (const Call &c : calls) {
    EXPECT_EQ(HELPCMD_CONTEXT, c.command);
    EXPECT_EQ(std::string(HelpFileName), c.file.substr(c.file.size() - 7));
  }
  EXPECT_EQ(2431u, calls[0].data);
  EXPECT_EQ(6000u, calls[1].data);
}

TEST_F(HelpCallsTest, DialogHelpButtonAndKeyword) {
  ShowDialogHelp(229);
  ShowHelpKeyword("Command");
  QuitHelp();
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ(HELPCMD_CONTEXT, calls[0].command);
  EXPECT_EQ(229u, calls[0].data);
  EXPECT_EQ(HELPCMD_PARTIALKEY, calls[1].command);
  EXPECT_STREQ("Command", (const char *)calls[1].data);
  EXPECT_EQ(HELPCMD_QUIT, calls[2].command);
}

TEST_F(HelpCallsTest, EditorWideHelpFilesOnlyWhenSet) {
  HelpBind();
  std::strcpy(HelpFile[0], "C:/help/one.hlp");
  HelpFile[1][0] = 0;
  CommandHandlerOf(CMD_HelpAll1)(nullptr);
  CommandHandlerOf(CMD_HelpAll2)(nullptr);  // not set: nothing
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("C:/help/one.hlp", calls[0].file);
  EXPECT_EQ(HELPCMD_CONTENTS, calls[0].command);
  HelpFile[0][0] = 0;
}

TEST_F(HelpCallsTest, MessageBoxHelpContext) {
  int before = SetHelpContext(406);
  EXPECT_EQ(406, SetHelpContext(before));
  EXPECT_EQ(before, CurrentHelpContext());
}

}  // namespace

namespace {

struct Lines {
  std::vector<std::string> lines;
  size_t at = 0;
};
int NextLine(void *ctx, char *line, int size) {
  Lines *l = (Lines *)ctx;
  if (l->at >= l->lines.size()) return 0;
  std::snprintf(line, size, "%s", l->lines[l->at++].c_str());
  return 1;
}

TEST(UserHelp, TextFileLookUp) {
  const std::vector<std::string> file = {
      "; the editor's own words",
      "[inline]  a short text\x01 not shown",
      "[first]",
      "[second]",
      "shared line 1",
      "shared line 2",
      "[third]",
      "third's text",
  };
  static char out[USER_HELP_TEXT_SIZE];
  const struct {
    const char *key;
    int result;
    const char *text;
  } cases[] = {
      {"[inline]", USER_HELP_INLINE, "a short text"},  // cut at the control character
      {"[first]", USER_HELP_BLOCK, "shared line 1\r\nshared line 2\r\n- end -"},
      {"[second]", USER_HELP_BLOCK, "shared line 1\r\nshared line 2\r\n- end -"},
      {"[third]", USER_HELP_BLOCK, "third's text\r\n- end -"},
      {"[none]", USER_HELP_NONE, ""},
  };
  for (const auto &c : cases) {
    Lines l{file};
    EXPECT_EQ(c.result, UserHelpFind(NextLine, &l, c.key, out)) << c.key;
    EXPECT_STREQ(c.text, out) << c.key;
  }
}

TEST(UserHelp, LongTextsStopAtTheirLimit) {
  Lines l;
  l.lines.push_back("[big]");
  for (int i = 0; i < 400; i++) l.lines.push_back(std::string(100, 'a' + i % 26));
  static char out[USER_HELP_TEXT_SIZE];
  ASSERT_EQ(USER_HELP_BLOCK, UserHelpFind(NextLine, &l, "[big]", out));
  size_t n = std::strlen(out);
  EXPECT_GT(n, (size_t)USER_HELP_TEXT_MAX);
  EXPECT_LT(n, (size_t)USER_HELP_TEXT_MAX + 102 + 8);  // the passing line is the last
  EXPECT_EQ("- end -", std::string(out + n - 7));
  // An inline text is cut to 80 bytes without splitting a double-byte character.
  Lines k{{"[k] " + std::string(79, 'x') + "\x82\xa0" + "tail"}};
  ASSERT_EQ(USER_HELP_INLINE, UserHelpFind(NextLine, &k, "[k]", out));
  EXPECT_EQ(std::string(79, 'x'), std::string(out));
}

// A keyword file's line is the word, a tab and its text: a word that only
// begins another word, or is followed by a blank, is no match; the text is
// cut at a control character and to 150 bytes at a whole character.
TEST(KeywordHelp, LineOfTheWordAndATab) {
  std::string longText = std::string(149, 'y') + "\x82\xa0" + "z";
  const std::vector<std::string> file = {
      "printfx\tnot this one",
      "printf text",
      "printf\t \tformatted output\x01rest",
      "long\t" + longText,
      "\x95\\\tkanji word",  // a trail byte 0x5C in the word
  };
  static char out[KEYWORD_HELP_TEXT_MAX + 1];
  const struct {
    const char *word;
    int found;
    std::string text;
  } cases[] = {
      {"printf", 1, "formatted output"},
      {"print", 0, ""},
      {"long", 1, std::string(149, 'y')},
      {"\x95\\", 1, "kanji word"},
      {"none", 0, ""},
      {"", 0, ""},
  };
  for (const auto &c : cases) {
    Lines l{file};
    EXPECT_EQ(c.found, KeywordHelpFind(NextLine, &l, c.word, out)) << c.word;
    EXPECT_EQ(c.text, std::string(out)) << c.word;
  }
}

}  // namespace
