// The key dialog's work without its windows: the editing copies and one
// binding's store, the list lines, the usage marks, the listing cap, and the
// writer of section Key (round trip through the reader, the lines it keeps,
// the limits of the profile reader).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/keydef.h"
#include "editor/commands/keyset.h"
#include "editor/commands/menu.h"
#include "lib/yprofile.h"
#include "tests/commands/keynames.h"
#include "tests/support/testutil.h"

namespace {

std::vector<std::string> Logged;
void LogLine(const char *text) { Logged.push_back(text); }
int RegisterMacro(const char *) { return 6001; }

class KeyDef : public ::testing::Test {
 protected:
  void SetUp() override {
    Logged.clear();
    CommandHost h = {};
    h.iniErrorLog = LogLine;
    h.registerMacroCommand = RegisterMacro;
    h.keyNameText = TestKeyName;
    SetCommandHost(&h);
    ASSERT_EQ(KeyTablesCreate(), 1);
    KeyTablesResolve();
  }
  void TearDown() override {
    KeyEditDiscard();
    CommandUsageFree();
    MenuDefinitionsFree();
    EXPECT_EQ(KeyTablesCheck(), 0);
    KeyTablesDestroy();
    SetCommandHost(nullptr);
  }
  // Reads section Key of a file into fresh tables.
  void ReadKeys(const std::string &path) {
    KeyTablesDestroy();
    ASSERT_EQ(KeyTablesCreate(), 1);
    ProfileHandle *h = ProfileOpen(path.c_str());
    ASSERT_NE(h, nullptr);
    KeyDefinitionsLoad(h, path.c_str());
    ProfileClose(h);
    KeyTablesResolve();
  }
  static std::string Line(int row) {
    char out[KEYDEF_LINE];
    KeyEditListLine(row, out, sizeof out);
    return out;
  }
};

int RowOf(const char *line) {
  for (int i = 0; i < KeyEditRowCount(); i++) {
    char out[KEYDEF_LINE];
    KeyEditListLine(i, out, sizeof out);
    if (std::strncmp(out, line, std::strlen(line)) == 0) return i;
  }
  return -1;
}

TEST_F(KeyDef, ListLinesOfEveryKind) {
  ASSERT_EQ(KeyEditBegin(), 1);
  KeyEditState s;
  struct {
    int sequence;
    uint16_t code, mods;
    uint8_t first, second;
    uint16_t kind;
    int command;
    const char *value;
    const char *line;
  } cases[] = {
      {0, 0x200 | 117, 0, 0, 0, 0, CMD_BlockCopy, "", " C  F6            BlockCopy            ブロックをコピー"},
      {0, 0x100 | 37, 0, 0, 0, KEY_KIND_TEXT, -1, "a\"b", "S   ←            \"a\"b\""},
      {0, 0x800 | 33, 0, 0, 0, KEY_KIND_KMFILE, -1, "T.BKM", "SCROLL PAGEUP     キーマクロ T.BKM"},
      {0, 0x400 | 118, 0, 0, 0, KEY_KIND_MACRO, -1, "M.MAC,main", "  M F7            マクロ M.MAC,main"},
      {1, 0, 0x200, 'K', 'B', 0, CMD_ModeDebug, "", " C  kb            ModeDebug            使用不可"},
      {1, 0, 0x600, 'Q', 0, 0, CMD_Undo, "", " CM q             Undo                 元に戻す"},
  };
  for (const auto &c : cases) {
    KeyEditLoad(-1, &s);
    s.sequence = c.sequence;
    s.code = c.code;
    s.mods = c.mods;
    s.first = c.first;
    s.second = c.second;
    s.kind = c.kind;
    s.commandIndex = c.command;
    std::snprintf(s.value, sizeof s.value, "%s", c.value);
    ASSERT_TRUE(KeyEditKeyValid(&s)) << c.line;
    ASSERT_TRUE(KeyEditFunctionValid(&s)) << c.line;
    int row = KeyEditStore(&s);
    ASSERT_GE(row, 0) << c.line;
    EXPECT_EQ(Line(row).substr(0, std::strlen(c.line)), c.line);
  }
  // A key the system has no name for shows the key file's name.
  KeyBinding unnamed = {130, nullptr, nullptr, CMD_Undo};
  char named[KEYDEF_LINE];
  auto noName = [](int, char *out, int size) { return std::snprintf(out, size, "???"); };
  CommandHost h = {};
  h.keyNameText = noName;
  SetCommandHost(&h);
  KeyBindingListLine(&unnamed, named, sizeof named);
  EXPECT_EQ(std::string(named).substr(0, 22), "    F19           Undo");
  h.keyNameText = TestKeyName;
  SetCommandHost(&h);
  // An unresolved command row gives no line.
  KeyBinding bad = {117, nullptr, nullptr, -1};
  char out[KEYDEF_LINE];
  EXPECT_EQ(KeyBindingListLine(&bad, out, sizeof out), 0);
  EXPECT_STREQ(out, "");
}

TEST_F(KeyDef, KeysTheDialogRefuses) {
  KeyEditState s;
  struct {
    int sequence;
    uint16_t code, mods;
    uint8_t first, second;
    int valid;
  } cases[] = {
      {1, 0, 0x200, '!', 0, 0},    // Ctrl with "!" is not a key
      {1, 0, 0x100, 'A', 0, 0},    // Shift alone
      {1, 0, 0, 'A', 0, 0},        // no modifier
      {1, 0, 0xA00, 'A', 0, 0},    // SCROLL with a character
      {1, 0, 0x200, 'K', ' ', 0},  // a blank would end the token
      {1, 0, 0x200, '@', 0, 1},    {1, 0, 0x400, '[', '!', 1}, {1, 0, 0x200, 'K', '"', 1},
      {0, 0x800 | 36, 0, 0, 0, 0},  // SCROLL HOME
      {0, 145, 0, 0, 0, 0},         // the key named SCROLL reads as the keyword
      {0, 0x200 | 65, 0, 0, 0, 0},  // not a name of the table
      {0, 0x800 | 40, 0, 0, 0, 1},  {0, 0x700 | 135, 0, 0, 0, 1},
  };
  for (const auto &c : cases) {
    KeyEditLoad(-1, &s);
    s.sequence = c.sequence;
    s.code = c.code;
    s.mods = c.mods;
    s.first = c.first;
    s.second = c.second;
    EXPECT_EQ(KeyEditKeyValid(&s), c.valid) << c.sequence << " " << c.code << " " << c.first;
  }
  KeyEditLoad(-1, &s);
  EXPECT_FALSE(KeyEditFunctionValid(&s));  // neither a command nor a value
  s.kind = KEY_KIND_TEXT;
  EXPECT_FALSE(KeyEditFunctionValid(&s));
}

TEST_F(KeyDef, TabsOfATextAreShownEscaped) {
  struct {
    const char *value, *shown;
  } cases[] = {
      {"a\tb", "a\\tb"},
      {"\t\t", "\\t\\t"},
      {"\x95\\\t", "\x95\\\\t"},  // 95 5C is one character: its 5C is no backslash
      {"plain", "plain"},
  };
  for (const auto &c : cases) {
    char shown[64], back[64];
    KeyValueEscapeTabs(c.value, shown, sizeof shown);
    EXPECT_STREQ(shown, c.shown);
    std::snprintf(back, sizeof back, "%s", shown);
    KeyValueUnescapeTabs(back);
    EXPECT_STREQ(back, c.value);
  }
}

TEST_F(KeyDef, StoreChangeMoveDeleteAndDiscard) {
  ASSERT_EQ(KeyEditBegin(), 1);
  int keys = KeyEditKeyCount(), seqs = KeyEditSeqCount();
  KeyEditState s;
  // Change the default F6 (BlockSelect) in place to a text.
  int f6 = RowOf("    F6 ");
  ASSERT_GE(f6, 0);
  KeyEditLoad(f6, &s);
  EXPECT_EQ(KeyEditSameKeys(&s), -1);
  s.kind = KEY_KIND_TEXT;
  std::snprintf(s.value, sizeof s.value, "hello");
  std::snprintf(s.label, sizeof s.label, "Hi");
  int row = KeyEditStore(&s);
  EXPECT_EQ(row, f6);
  EXPECT_EQ(Line(row), "    F6            \"hello\"");
  EXPECT_EQ(KeyEditKeyCount(), keys);
  // Move it to a sequence: the key table loses a row, the other gains one.
  KeyEditLoad(row, &s);
  s.sequence = 1;
  s.first = 'K';
  s.second = 'Z';
  s.mods = KEY_CTRL;
  row = KeyEditStore(&s);
  EXPECT_EQ(KeyEditKeyCount(), keys - 1);
  EXPECT_EQ(KeyEditSeqCount(), seqs + 1);
  EXPECT_EQ(Line(row), " C  kz            \"hello\"");
  // A second binding of the same keys is found.
  KeyEditLoad(-1, &s);
  s.sequence = 1;
  s.first = 'K';
  s.second = 'Z';
  s.mods = KEY_CTRL;
  EXPECT_EQ(KeyEditSameKeys(&s), row);
  KeyEditDelete(row);
  EXPECT_EQ(KeyEditSeqCount(), seqs);
  EXPECT_EQ(RowOf(" C  kz "), -1);
  // The live tables are untouched until the commit; discarding frees all.
  EXPECT_EQ(KeyBindingCount(), keys);
  KeyEditDiscard();
  EXPECT_EQ(KeyEditRowCount(), 0);
}

TEST_F(KeyDef, CommitMakesTheCopiesLive) {
  ASSERT_EQ(KeyEditBegin(), 1);
  KeyEditState s;
  KeyEditLoad(-1, &s);
  s.code = KEY_CTRL | KEY_SHIFT | 130;  // F19
  s.kind = KEY_KIND_MACRO;
  std::snprintf(s.value, sizeof s.value, "A.MAC,main");
  ASSERT_GE(KeyEditStore(&s), 0);
  KeyEditCommit();
  int i = KeyBindingFind(KEY_CTRL | KEY_SHIFT | 130);
  ASSERT_GE(i, 0);
  EXPECT_STREQ(KeyBindings[i].value, "A.MAC,main");
  EXPECT_EQ(KeyBindings[i].commandIndex, -6001);  // resolved as a macro command
  EXPECT_EQ(KeyEdit.keys, nullptr);
}

TEST_F(KeyDef, UsageMarksAndCommandLists) {
  const char *bar[] = {"menubar \"File\"", "\"Open\" FileOpen", "menubar \"Edit\"",
                       "cascade \"Sub\"", "\"Copy\" BlockCopy", "end"};
  unsigned numbers[] = {1, 2, 3, 4, 5, 6};
  MenuDefinitionParse(MENU_BAR, bar, numbers, 6, "K");
  const char *pop[] = {"popup", "\"Copy\" BlockCopy"};
  MenuDefinitionParse(MENU_POPUPS, pop, numbers, 2, "K");
  ASSERT_TRUE(Logged.empty()) << Logged[0];
  uint32_t tools[] = {IDM_BlockCopy}, status[] = {IDM_FileOpen};
  ASSERT_EQ(CommandUsageBuild(tools, 1, status, 1), 1);
  char text[128] = "";
  CommandUsageText(IDM_BlockCopy, text, sizeof text);
  EXPECT_STREQ(text, "<MenuBar2><Popup><Tool>");
  text[0] = 0;
  CommandUsageText(IDM_FileOpen, text, sizeof text);
  EXPECT_STREQ(text, "<MenuBar1><Status>");
  CommandKeysAndUsage(CMD_BlockCopy, text, sizeof text, 88);
  EXPECT_STREQ(text, "<F8><Ctrl KK><MenuBar2><Popup><Tool>");

  // Every command with a description is in one category, and only there.
  int total = 0, rows[COMMAND_COUNT];
  for (int c = 0; c < COMMAND_CATEGORY_COUNT; c++) total += CommandRowsOfCategory(c, rows, COMMAND_COUNT);
  EXPECT_EQ(total, FunctionListRows(rows, COMMAND_COUNT));
  char line[KEYDEF_LINE];
  FunctionListLine(CMD_BlockCopy, line, sizeof line);
  EXPECT_STREQ(line, "BlockCopy            ブロックをコピー");
  CommandChoiceLine(CMD_BlockCopy, line, sizeof line);
  EXPECT_STREQ(line, "BlockCopy             ブロックをコピー");
}

TEST_F(KeyDef, ListingsStopAtTheirCap) {
  ListingText t;
  ASSERT_EQ(ListingBegin(&t), 1);
  std::string line(98, 'x');
  int added = 0;
  while (ListingAdd(&t, line.c_str())) added++;
  // 100 bytes a line: the line that reaches 63488 is the last one in.
  EXPECT_EQ(added + 1, (KEYDEF_LIST_CAP + 99) / 100);
  EXPECT_EQ(t.length, (uint32_t)(added + 1) * 100);
  EXPECT_EQ(ListingAdd(&t, "more"), 0);
  ListingFree(&t);

  ASSERT_EQ(ListingBegin(&t), 1);
  KeyListingText(&t);
  std::string text(t.text, t.length);
  EXPECT_NE(text.find("    F6            BlockSelect          "), std::string::npos);
  EXPECT_NE(text.find("SCROLL PAGEDOWN   ScrollDownPage"), std::string::npos);
  EXPECT_NE(text.find(" C  kb            BlockSelect"), std::string::npos);
  std::string dir = TestTempDir("keydef_listing");
  ASSERT_EQ(ListingWrite(&t, (dir + "/BVWKEY.TXT").c_str()), 1);
  EXPECT_EQ(ReadWholeFile(dir + "/BVWKEY.TXT"), text);
  ListingFree(&t);
  EXPECT_EQ(ListingWrite(&t, (dir + "/no/such/dir/X.TXT").c_str()), 0);
}

// The key file a user keeps: comments, an indented header in lower case,
// a line the reader refuses, other sections before and after, and a second
// Key section, which the reader never reads.
const char kKeyFile[] =
    "; my key file\r\n"
    "[MenuBar]\r\n"
    "\"File\"\r\n"
    "  [key]   ; my keys\r\n"
    "; function keys\r\n"
    "F5 = SearchRepeatDown\r\n"
    "CTRL KB = BlockSelect\r\n"
    "F9 = NoSuchCommand\r\n"
    "MENU F1 = \"a \"\"q\"\"\" \"lbl\"\r\n"
    "\r\n"
    "[Macro]\r\n"
    "AutoMacro = A.MAC\r\n"
    "[KEY]\r\n"
    "; more\r\n"
    "CTRL QQ = FileSave\r\n";

TEST_F(KeyDef, KeySectionRoundTripKeepsTheRest) {
  std::string dir = TestTempDir("keydef_roundtrip");
  std::string path = dir + "/BVWKEY.INI";
  WriteWholeFile(path, kKeyFile);
  ReadKeys(path);
  ASSERT_EQ(Logged.size(), 1u);  // the refused F9 line
  int before = KeyBindingCount();
  ASSERT_EQ(KeyEditBegin(), 1);
  KeyEditState s;
  KeyEditLoad(-1, &s);
  s.code = KEY_SHIFT | 133;  // SHIFT F22
  s.commandIndex = CMD_FileSave;
  ASSERT_GE(KeyEditStore(&s), 0);
  ASSERT_EQ(KeySectionWrite(path.c_str()), KEYWRITE_OK);
  std::string text = ReadWholeFile(path);
  EXPECT_EQ(ReadWholeFile(dir + "/BVWKEY.BAK"), kKeyFile);
  // Everything outside the Key sections as it was, the section at the end
  // with its comments and the refused line first.
  EXPECT_EQ(text.substr(0, text.find("[Key]")),
            "; my key file\r\n[MenuBar]\r\n\"File\"\r\n[Macro]\r\nAutoMacro = A.MAC\r\n");
  EXPECT_NE(text.find("[Key]\r\n; function keys\r\nF9 = NoSuchCommand\r\n; more\r\n; CTRL QQ = FileSave\r\n"),
            std::string::npos);
  EXPECT_EQ(text.find("[key]"), std::string::npos);
  EXPECT_EQ(text.find("[KEY]"), std::string::npos);
  EXPECT_NE(text.find("MENU\t\tF1\t= \"a \"\"q\"\"\"\t\"lbl\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("CTRL\t\tkb\t= BlockSelect\r\n"), std::string::npos);
  EXPECT_NE(text.find("SHIFT\t\tF22\t= FileSave\r\n"), std::string::npos);

  // Read back: the same rows; a second write gives the same text.
  std::vector<uint16_t> codes;
  for (int i = 0; i < KeyEditKeyCount(); i++) codes.push_back(KeyEdit.keys[i].code);
  KeyEditDiscard();
  Logged.clear();
  ReadKeys(path);
  EXPECT_EQ(Logged.size(), 1u);  // still only the F9 line
  ASSERT_EQ(KeyBindingCount(), before + 1);
  for (int i = 0; i < KeyBindingCount(); i++) EXPECT_EQ(KeyBindings[i].code, codes[i]);
  EXPECT_STREQ(KeyBindings[KeyBindingFind(KEY_ALT | 112)].label, "lbl");
  ASSERT_EQ(KeyEditBegin(), 1);
  ASSERT_EQ(KeySectionWrite(path.c_str()), KEYWRITE_OK);
  EXPECT_EQ(ReadWholeFile(path), text);
}

TEST_F(KeyDef, AWriteTheReaderWouldRefuseKeepsTheOldFile) {
  std::string dir = TestTempDir("keydef_limits");
  std::string path = dir + "/BVWKEY.INI";
  std::string old = "[Key]\r\nF5 = SearchRepeatDown\r\n";
  WriteWholeFile(path, old);
  ReadKeys(path);
  ASSERT_EQ(KeyEditBegin(), 1);
  // 900 text rows of 77 bytes pass 61,440 bytes.
  KeyEditState s;
  for (int i = 0; i < 900; i++) {
    KeyEditLoad(-1, &s);
    s.sequence = 1;
    s.first = (uint8_t)('A' + i % 26);
    s.second = (uint8_t)('!' + i / 26);
    s.mods = KEY_CTRL;
    s.kind = KEY_KIND_TEXT;
    std::snprintf(s.value, sizeof s.value, "%060d", i);
    ASSERT_GE(KeyEditStore(&s), 0);
  }
  EXPECT_EQ(KeySectionWrite(path.c_str()), KEYWRITE_TOO_LARGE);
  EXPECT_EQ(ReadWholeFile(path), old);
  KeyEditDiscard();

  // One text of quotes doubles past the reader's line limit.
  ASSERT_EQ(KeyEditBegin(), 1);
  KeyEditLoad(-1, &s);
  s.code = 116;
  s.kind = KEY_KIND_TEXT;
  std::memset(s.value, '"', 250);
  s.value[250] = 0;
  ASSERT_GE(KeyEditStore(&s), 0);
  EXPECT_EQ(KeySectionWrite(path.c_str()), KEYWRITE_LINE_LONG);
  EXPECT_EQ(ReadWholeFile(path), old);
  KeyEditDiscard();

  // A file that is not there is not made.
  ASSERT_EQ(KeyEditBegin(), 1);
  EXPECT_EQ(KeySectionWrite((dir + "/NONE.INI").c_str()), KEYWRITE_NO_FILE);
}

}  // namespace
