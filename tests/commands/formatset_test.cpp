// Format settings: the tables, caption escapes, reading BVWMODE.INI (skipped
// sections, TabStop and PrintNumber rules, captions, the font fallback),
// choosing a setting by file pattern in the order 1 to 10, a round trip that
// is byte-stable on a second save, storing with and without the question,
// deleting, loading into a document, and the stores that cannot be had.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "editor/commands/cmdhost.h"
#include "editor/commands/formatset.h"
#include "editor/store/document.h"
#include "editor/store/hooks.h"
#include "lib/ask.h"
#include "lib/yprofile.h"
#include "tests/support/matchname.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

// The window layer as the tests see it: one document window.
WindowRef const TheWindow = (WindowRef)(intptr_t)0x100;
Document *ActiveDoc;
WindowRef ActiveWindow() { return ActiveDoc ? TheWindow : nullptr; }
Document *ViewOf(WindowRef w) { return w == TheWindow ? ActiveDoc : nullptr; }

int FontCalls, ViewFontCalls, ResizeCalls, ListCalls, CommentCalls;
void TextFont(char *face, int size, uint8_t *height) {
  FontCalls++;
  std::snprintf(face, size, "Terminal");
  *height = 12;
}
void ViewFont(Document *) { ViewFontCalls++; }
void Resize(Document *) { ResizeCalls++; }
void ListDrop() { ListCalls++; }
void Comments(Document *) { CommentCalls++; }

const char Fixture[] =
    "[MODE1]\r\n"
    "File=*.txt\r\n"
    "Comment=Text\r\n"
    "PrintNumber=TRUE\r\n"
    "TabStop=6\r\n"
    "Width=10\r\n"
    "Caption0=word\\t,\r\n"
    "Caption1=word ,\r\n"
    "Caption2=a\\\\b\\x,\r\n"
    "Help0=help.hlp\r\n"
    "Fontname=\r\n"
    "[MODE2]\r\n"
    "File=\r\n"
    "Comment=unused\r\n"
    "PrintTab=FALSE\r\n"
    "[MODE3]\r\n"
    "File=*.c;*.h\r\n"
    "Comment=C source\r\n"
    "Language=1\r\n"
    "TabStop=4\r\n"
    "PrintNumber=FALSE\r\n"
    "PrintTab=FALSE\r\n"
    "UseDic3=TRUE\r\n"
    "Fontname=ＭＳ ゴシック\r\n"
    "Fontsize=14\r\n";

class FormatSetTest : public ::testing::Test {
 protected:
  std::string dir, store;
  void SetUp() override {
    dir = TestTempDir("formatset");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
    StoreTestUp(160);
    StoreHook.matchFileName = TestMatchFileName;
    SetSettingsStore(nullptr);
    store = dir + "/BVWMODE.INI";
    FormatStoreName = store.c_str();
    FormatHook = FormatSettingHooks();
    FormatHook.textFont = TextFont;
    FormatHook.viewFontSet = ViewFont;
    FormatHook.recalcWindowSize = Resize;
    FormatHook.listInvalidate = ListDrop;
    FormatHook.rescanCommentState = Comments;
    FontCalls = ViewFontCalls = ResizeCalls = ListCalls = CommentCalls = 0;
    CommandHost h = {};
    h.activeDocWindow = ActiveWindow;
    h.viewWindow = ViewOf;
    SetCommandHost(&h);
    ActiveDoc = nullptr;
    SelectedFormat = -1;
    ClearAskScript();
  }
  void TearDown() override {
    FreeFormatSettings();
    FormatStoreName = nullptr;
    FormatHook = FormatSettingHooks();
    SetCommandHost(nullptr);
    ClearAskScript();
    StoreTestDown();
  }
  void ReadFixture() {
    WriteWholeFile(store, Fixture);
    ASSERT_EQ(ReadFormatSettings(), 1);
  }
  // A document window on a file of that name, with its format chosen.
  Document *Open(const char *name) {
    Document *doc = &DocumentTable[0];
    BlockTableFree(doc);
    std::snprintf(doc->name, DOC_PATH_SIZE, "%s", name);
    EXPECT_TRUE(StoreTestOpen(doc, name));
    EXPECT_TRUE(StoreTestAppend(doc, "line one"));
    doc->windowRows = doc->partialWindowRows = 20;
    ActiveDoc = doc;
    return doc;
  }
  std::string Section(const std::string &path, const char *section) {
    std::string text = ReadWholeFile(path);
    size_t at = text.find(std::string("[") + section + "]");
    if (at == std::string::npos) return "";
    size_t end = text.find("\n[", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  }
};

TEST_F(FormatSetTest, TablesAreWellFormed) {
  EXPECT_EQ(FormatTablesCheck(), 0);
  std::set<std::string> keys;
  int n = 0;
  for (const FormatFlagKey *r = FormatFlagKeys; r->var; r++, n++) keys.insert(r->key);
  for (const FormatIntKey *r = FormatIntKeys; r->var8 || r->var16; r++, n++) keys.insert(r->key);
  EXPECT_EQ(n, 54);
  EXPECT_EQ(keys.size(), 54u);
  for (const char *k : {"File", "Comment", "Fontname", "Help0", "Caption0"})
    EXPECT_EQ(keys.count(k), 0u) << k;
}

TEST_F(FormatSetTest, CaptionEscapes) {
  static const struct { const char *id, *plain, *stored; } cases[] = {
      {"tab", "word\t", "word\\t,"},
      {"trailing blank", "word ", "word ,"},
      {"backslash", "a\\b", "a\\\\b,"},
      {"empty", "", ","},
      {"trail byte 0x5C", "\x95\x5c\t", "\x95\x5c\\t,"},
      {"backslash before t", "\\t", "\\\\t,"},
  };
  for (const auto &c : cases) {
    char out[64];
    EscapeCaption(c.plain, out);
    EXPECT_STREQ(out, c.stored) << c.id;
    UnescapeCaption(out);
    EXPECT_STREQ(out, c.plain) << c.id;
  }
  // Only one comma goes; a lone backslash stays; no comma, nothing removed.
  static const struct { const char *stored, *plain; } reads[] = {
      {"a,,", "a,"}, {"a\\x,", "a\\x"}, {"word", "word"}, {"end\\", "end\\"},
  };
  for (const auto &c : reads) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", c.stored);
    UnescapeCaption(buf);
    EXPECT_STREQ(buf, c.plain) << c.stored;
  }
}

TEST_F(FormatSetTest, ReadingTheStore) {
  FormatTemplate.vertical = 1;  // a field no key sets: carried into every setting read
  ReadFixture();
  ASSERT_NE(FormatSettings, nullptr);
  const FormatSetting &a = FormatSettings[0];
  EXPECT_STREQ(a.patterns, "*.txt");
  EXPECT_STREQ(a.comment, "Text");
  EXPECT_EQ(a.settings.lineNumberWidth, 6);  // PrintNumber TRUE: six digit cells
  EXPECT_EQ(a.settings.tabWidth, 8);         // 6 is neither 4 nor 8
  EXPECT_EQ(a.settings.foldWidth, 80);       // 10 is out of range
  EXPECT_EQ(a.settings.showTabs, 1);         // missing: the default
  EXPECT_EQ(a.settings.pageLines, 60);
  EXPECT_EQ(a.settings.vertical, 1);
  EXPECT_STREQ(a.captions[0], "word\t");
  EXPECT_STREQ(a.captions[1], "word ");
  EXPECT_STREQ(a.captions[2], "a\\b\\x");
  EXPECT_STREQ(a.help[0], "help.hlp");
  EXPECT_STREQ(a.fontName, "Terminal");  // empty: the text window's font
  EXPECT_EQ(a.settings.fontSize, 12);

  // A section whose File is empty is skipped, other keys and all.
  EXPECT_FALSE(FormatSettingInUse(1));
  EXPECT_STREQ(FormatSettings[1].comment, "");
  EXPECT_EQ(FormatSettings[1].settings.showTabs, 0);

  const FormatSetting &c = FormatSettings[2];
  EXPECT_STREQ(c.patterns, "*.c;*.h");
  EXPECT_EQ(c.settings.language, 1);
  EXPECT_EQ(c.settings.tabWidth, 4);
  EXPECT_EQ(c.settings.lineNumberWidth, 0);
  EXPECT_EQ(c.settings.showTabs, 0);
  EXPECT_EQ(c.settings.useDictionary[3], 1);
  EXPECT_STREQ(c.fontName, "ＭＳ ゴシック");
  EXPECT_EQ(c.settings.fontSize, 14);
  EXPECT_EQ(FontCalls, 1);
  for (int i = 3; i < FORMAT_SETTINGS; i++) EXPECT_FALSE(FormatSettingInUse(i)) << i;
  FormatTemplate = Document();
}

// The first setting, 1 to 10, one of whose patterns matches the name.
TEST_F(FormatSetTest, ChosenByPatternInOrder) {
  ReadFixture();
  static const struct { const char *name; int want; } cases[] = {
      {"A.H", 2}, {"main.c", 2}, {"notes.TXT", 0}, {"x.doc", -1}, {"noext", -1}, {"a.hpp", -1},
  };
  for (const auto &c : cases) {
    Document *doc = Open(c.name);
    EXPECT_EQ(doc->formatIndex, c.want) << c.name;
    if (c.want != 2) continue;
    EXPECT_EQ(doc->tabWidth, 4) << c.name;
  }
  // An earlier setting that matches too wins.
  std::snprintf(FormatSettings[1].patterns, FORMAT_PATTERNS_SIZE, "a.*");
  EXPECT_EQ(Open("A.H")->formatIndex, 1);
  EXPECT_EQ(Open("main.c")->formatIndex, 2);
  std::snprintf(FormatSettings[9].patterns, FORMAT_PATTERNS_SIZE, "*.*");
  EXPECT_EQ(Open("x.doc")->formatIndex, 9);
}

TEST_F(FormatSetTest, RoundTripIsByteStable) {
  ReadFixture();
  // A full prefix with escapes is stored longer than its field: read whole.
  std::snprintf(FormatSettings[0].captions[3], DOC_CAPTION_SIZE, "%s\t\\",
                std::string(18, 'c').c_str());
  std::vector<FormatSetting> before(FormatSettings, FormatSettings + FORMAT_SETTINGS);
  std::string first = dir + "/first.ini", second = dir + "/second.ini";
  FormatStoreName = first.c_str();
  WriteFormatSettings();
  ASSERT_EQ(ReadFormatSettings(), 1);
  for (int i = 0; i < FORMAT_SETTINGS; i++) {
    const FormatSetting &a = before[i], &b = FormatSettings[i];
    EXPECT_STREQ(a.patterns, b.patterns) << i;
    EXPECT_STREQ(a.comment, b.comment) << i;
    EXPECT_STREQ(a.fontName, b.fontName) << i;
    for (int k = 0; k < DOC_HELP_FILES; k++) EXPECT_STREQ(a.help[k], b.help[k]) << i;
    for (int k = 0; k < DOC_CAPTIONS; k++) EXPECT_STREQ(a.captions[k], b.captions[k]) << i;
    if (!a.patterns[0]) continue;
    for (const FormatFlagKey *r = FormatFlagKeys; r->var; r++) {
      size_t at = (size_t)(r->var - (uint8_t *)&FormatTemplate);
      EXPECT_EQ(((const uint8_t *)&a.settings)[at], ((const uint8_t *)&b.settings)[at]) << r->key;
    }
    EXPECT_EQ(a.settings.foldWidth, b.settings.foldWidth) << i;
    EXPECT_EQ(a.settings.tabWidth, b.settings.tabWidth) << i;
    EXPECT_EQ(a.settings.fontSize, b.settings.fontSize) << i;
  }
  EXPECT_EQ(FontCalls, 1);  // the font name was written: no second fallback

  FormatStoreName = second.c_str();
  WriteFormatSettings();
  std::string bytes = ReadWholeFile(first);
  EXPECT_EQ(ReadWholeFile(second), bytes);
  WriteFormatSettings();  // over itself: nothing moves
  EXPECT_EQ(ReadWholeFile(second), bytes);
  EXPECT_NE(Section(second, "MODE1").find("Caption0=word\\t,\r\n"), std::string::npos);
  EXPECT_NE(Section(second, "MODE1").find("PrintNumber=TRUE\r\n"), std::string::npos);
  EXPECT_NE(Section(second, "MODE3").find("TabStop=4\r\n"), std::string::npos);
  EXPECT_EQ(Section(second, "MODE2"), "[MODE2]\r\nFile=\r\nComment=\r\n");
}

TEST_F(FormatSetTest, StoringAsksOnlyOverAnotherSettingInUse) {
  ReadFixture();
  Document *doc = Open("A.H");  // opened with setting 3 (index 2)
  ASSERT_EQ(doc->formatIndex, 2);
  doc->tabWidth = 8;

  // Its own setting: no question.
  EXPECT_EQ(StoreFormatSetting(nullptr, "mine", "*.h", 2), 1);
  EXPECT_TRUE(AskedQuestions().empty());
  EXPECT_STREQ(FormatSettings[2].patterns, "*.h");
  EXPECT_NE(Section(store, "MODE3").find("Comment=mine\r\n"), std::string::npos);
  EXPECT_NE(Section(store, "MODE3").find("TabStop=8\r\n"), std::string::npos);

  // Another setting in use: asked; No keeps it.
  ScriptAnswers({ANSWER_NO});
  EXPECT_EQ(StoreFormatSetting(nullptr, "other", "*.x", 0), 0);
  EXPECT_EQ(AskedCount("書式設定 1 に上書き保存します"), 1);
  EXPECT_STREQ(FormatSettings[0].patterns, "*.txt");
  EXPECT_EQ(doc->formatIndex, 2);
  ScriptAnswers({ANSWER_YES});
  EXPECT_EQ(StoreFormatSetting(nullptr, "other", "*.x", 0), 1);
  EXPECT_STREQ(FormatSettings[0].patterns, "*.x");
  EXPECT_STREQ(FormatSettings[0].comment, "other");
  EXPECT_EQ(doc->formatIndex, 0);

  // A setting not in use: no question.
  ClearAskScript();
  EXPECT_EQ(StoreFormatSetting(nullptr, "new", "*.new", 5), 1);
  EXPECT_TRUE(AskedQuestions().empty());
  EXPECT_TRUE(FormatSettingInUse(5));

  // Long texts are cut to their fields.
  std::string longer(100, 'p');
  EXPECT_EQ(StoreFormatSetting(nullptr, longer.c_str(), longer.c_str(), 5), 1);
  EXPECT_EQ(std::strlen(FormatSettings[5].patterns), 64u);
  EXPECT_EQ(std::strlen(FormatSettings[5].comment), 20u);

  ActiveDoc = nullptr;  // no document window: nothing stored
  EXPECT_EQ(StoreFormatSetting(nullptr, "x", "*.y", 6), 0);
  EXPECT_FALSE(FormatSettingInUse(6));
}

// The stored image holds the format fields and nothing of the document
// itself: no block table, undo history, buffers or window.
TEST_F(FormatSetTest, StoringCopiesOnlyTheFormatFields) {
  ReadFixture();
  Document *doc = Open("notes.txt");
  doc->tabWidth = 4;
  doc->foldWidth = 60;
  doc->showRuler = 1;
  doc->firstWindow = TheWindow;
  ASSERT_NE(doc->blocks, nullptr);
  ASSERT_EQ(StoreFormatSetting(nullptr, "c", "*.n", 4), 1);
  const Document &image = FormatSettings[4].settings;
  EXPECT_EQ(image.tabWidth, 4);
  EXPECT_EQ(image.foldWidth, 60);
  EXPECT_EQ(image.showRuler, 1);
  EXPECT_EQ(image.blocks, nullptr);
  EXPECT_EQ(image.undo, nullptr);
  EXPECT_EQ(image.path, nullptr);
  EXPECT_EQ(image.fontName, nullptr);
  EXPECT_EQ(image.helpFiles[0], nullptr);
  EXPECT_EQ(image.firstWindow, nullptr);
  EXPECT_EQ(image.totalRows, 0u);
  doc->firstWindow = nullptr;
}

// Deleting writes only File and Comment; the old keys stay and are not read.
TEST_F(FormatSetTest, DeletingLeavesTheOldKeys) {
  ReadFixture();
  Open("notes.txt");
  EXPECT_EQ(StoreFormatSetting(nullptr, nullptr, nullptr, 2), 1);
  EXPECT_TRUE(AskedQuestions().empty());
  EXPECT_FALSE(FormatSettingInUse(2));
  std::string section = Section(store, "MODE3");
  EXPECT_NE(section.find("File=\r\n"), std::string::npos) << section;
  EXPECT_NE(section.find("Comment=\r\n"), std::string::npos) << section;
  EXPECT_NE(section.find("Language=1\r\n"), std::string::npos) << section;
  ASSERT_EQ(ReadFormatSettings(), 1);
  EXPECT_FALSE(FormatSettingInUse(2));
  EXPECT_EQ(FormatSettings[2].settings.language, 0);
  EXPECT_EQ(Open("A.H")->formatIndex, -1);
}

TEST_F(FormatSetTest, LoadingIntoADocument) {
  ReadFixture();
  Document *doc = Open("x.doc");
  ASSERT_EQ(doc->formatIndex, -1);
  EXPECT_EQ(LoadFormatSetting(doc, 1), 0);  // not in use
  EXPECT_EQ(ViewFontCalls, 0);
  EXPECT_EQ(LoadFormatSetting(doc, 2), 1);
  EXPECT_EQ(doc->formatIndex, 2);
  EXPECT_EQ(doc->language, 1);
  EXPECT_EQ(doc->tabWidth, 4);
  EXPECT_STREQ(doc->fontName, "ＭＳ ゴシック");
  EXPECT_EQ(ViewFontCalls, 1);
  EXPECT_EQ(ResizeCalls, 1);
  EXPECT_EQ(ListCalls, 1);
  EXPECT_EQ(CommentCalls, 1);
  EXPECT_EQ(LoadFormatSetting(doc, -1), 0);
  EXPECT_EQ(LoadFormatSetting(doc, FORMAT_SETTINGS), 0);
}

TEST_F(FormatSetTest, StoresThatCannotBeHad) {
  // No store: ten empty settings, and success.
  std::string missing = dir + "/none.ini";
  FormatStoreName = missing.c_str();
  ASSERT_EQ(ReadFormatSettings(), 1);
  for (int i = 0; i < FORMAT_SETTINGS; i++) EXPECT_FALSE(FormatSettingInUse(i)) << i;

  // A store that cannot be written: 0 and a trace; memory keeps the values.
  std::string unwritable = dir + "/no/such/dir/BVWMODE.INI";
  FormatStoreName = unwritable.c_str();
  std::snprintf(FormatSettings[4].patterns, FORMAT_PATTERNS_SIZE, "*.q");
  EXPECT_EQ(WriteFormatSetting(4), 0);
  EXPECT_TRUE(FormatSettingInUse(4));
  EXPECT_NE(ReadWholeFile(dir + "/BVWERROR.LOG").find("formatset"), std::string::npos);
  EXPECT_EQ(WriteFormatSetting(-1), 0);
  EXPECT_EQ(WriteFormatSetting(FORMAT_SETTINGS), 0);
}

}  // namespace
