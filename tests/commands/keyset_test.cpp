// Key tables: the defaults, the lines of section "Key" with the log lines of
// the refused ones, resolving and sorting, writing a row back as a line, and
// the key texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/keyset.h"
#include "editor/commands/vkeys.h"
#include "lib/yprofile.h"
#include "tests/commands/keynames.h"
#include "tests/support/testutil.h"

namespace {

// Filled by LogLine, which the fixture installs as the host's iniErrorLog. The callback gets
// nothing but the text, so the lines collect in a global. A test that loads several files has to
// clear it between them, or its count includes the lines of the earlier load.
std::vector<std::string> Logged;
std::vector<std::string> Registered;
int HeldMask;  // 1 Shift, 2 Ctrl, 4 Alt

void LogLine(const char *text) { Logged.push_back(text); }
// Gives the same number for the same macro text: the first text gets 6001, the next different one
// 6002, and a repeat of the first 6001 again. The resolved row holds this number negated, hence
// the -6001 expected below.
int RegisterMacro(const char *macro) {
  for (size_t i = 0; i < Registered.size(); i++)
    if (Registered[i] == macro) return 6001 + (int)i;
  Registered.push_back(macro);
  return 6000 + (int)Registered.size();
}
int Held(int vk) {
  return (vk == VKEY_SHIFT && (HeldMask & 1)) || (vk == VKEY_CONTROL && (HeldMask & 2)) ||
         (vk == VKEY_MENU && (HeldMask & 4));
}

// Each test starts with the default rows in new tables and empty logs. KeyTablesCreate is asserted
// in SetUp because a fatal failure there makes gtest skip the test body, which would otherwise
// work on tables that were not made.
class KeySet : public ::testing::Test {
 protected:
  void SetUp() override {
    Logged.clear();
    Registered.clear();
    HeldMask = 0;
    CommandHost h = {};
    h.iniErrorLog = LogLine;
    h.registerMacroCommand = RegisterMacro;
    h.keyHeld = Held;
    h.keyNameText = TestKeyName;
    SetCommandHost(&h);
    ASSERT_EQ(KeyTablesCreate(), 1);
  }
  void TearDown() override {
    // The check has to come before the destroy, while the tables are still as the test left them.
    EXPECT_EQ(KeyTablesCheck(), 0);
    KeyTablesDestroy();
    SetCommandHost(nullptr);
  }
  // Writes a key file with these lines under [Key] and reads it.
  std::string Load(const std::vector<std::string> &lines, const char *name) {
    std::string dir = TestTempDir(name);
    std::string path = dir + "/BVWKEY.INI";
    std::string text = "[Menu]\r\nx=1\r\n[Key]\r\n";
    for (const auto &l : lines) text += l + "\r\n";
    text += "[Other]\r\nCTRL A = Undo\r\n";
    WriteWholeFile(path, text);
    ProfileHandle *h = ProfileOpen(path.c_str());
    // An ASSERT macro returns without a value and cannot be used in a function that returns a
    // string, so the null handle is tested again by hand and the function leaves before using it.
    EXPECT_NE(h, nullptr);
    if (!h) return path;
    // Load only stores the rows. Callers that need sorted rows or macro numbers call
    // KeyTablesResolve afterwards.
    KeyDefinitionsLoad(h, path.c_str());
    ProfileClose(h);
    return path;
  }
};

TEST_F(KeySet, DefaultsAndLookups) {
  EXPECT_EQ(KeyBindingCount(), 60);
  EXPECT_EQ(KeySequenceCount(), 78);
  KeyTablesResolve();
  EXPECT_EQ(KeyBindingCount(), 60);
  // Function keys are given by code, F1 being 112, so 119 is F8 and 126 is F15. Plain, Shift and
  // scroll-bar Up are three separate rows: the modifier bits are part of the code that is looked
  // up.
  struct { int code; int row; } keys[] = {
      {VKEY_UP, CMD_MoveUpChar},
      {KEY_SHIFT | VKEY_UP, CMD_ScrollUp2Line},
      {KEY_SCROLLBAR | VKEY_UP, CMD_ScrollUp2Line},
      {KEY_ALT | VKEY_BACK, CMD_Undo},
      {KEY_CTRL | 119, CMD_MarkToggle},
      {KEY_SHIFT | 126, CMD_ModifySearchUp},
  };
  for (const auto &k : keys) {
    int i = KeyBindingFind(k.code);
    ASSERT_GE(i, 0) << k.code;
    EXPECT_EQ(KeyBindings[i].commandIndex, k.row) << k.code;
  }
  EXPECT_EQ(KeyBindingFind(KEY_ALT | VKEY_UP), -1);
  int prefix = 0;
  // Ctrl+K alone is bound to nothing but begins longer sequences, so the lookup gives no row and
  // sets prefix. With the second character 'B' it finds the row, and Ctrl+Shift+1 is complete
  // after one stroke and leaves prefix 0.
  int i = KeySequenceFind('K', 0, KEY_CTRL, 0, &prefix);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(prefix, 1);
  i = KeySequenceFind('K', 'B', KEY_CTRL, 1, &prefix);
  ASSERT_GE(i, 0);
  EXPECT_EQ(KeySequences[i].commandIndex, CMD_BlockSelect);
  i = KeySequenceFind('1', 0, KEY_CTRL | KEY_SHIFT, 0, &prefix);
  ASSERT_GE(i, 0);
  EXPECT_EQ(KeySequences[i].commandIndex, CMD_HelpOnCursor1);
  EXPECT_EQ(prefix, 0);
  // Sorted: by first character, modifiers, then second character.
  for (int r = 1; r < KeySequenceCount(); r++)
    EXPECT_LE(KeySequences[r - 1].first, KeySequences[r].first);
}

// Each line alone in a key file: what it makes, or the log line it gives.
TEST_F(KeySet, LinesOfEveryKind) {
// Fills the columns a refused line has no use for. The loop takes the branch for a nonzero rc and
// goes on to the next case before reading them.
#define REFUSED(id, line, rc) {id, line, rc, 0, 0, 0, 0, 0, -1, "", nullptr}
  // In code, 0x100 is SHIFT, 0x200 CTRL, 0x400 MENU and 0x800 SCROLL, above the key's own number:
  // 0x700 | 112 is F1 with three modifiers, and 0x826 is SCROLL with Up (0x26). A value of "" also
  // matches a row whose value is null.
  static const struct {
    const char *id, *line;
    int rc;
    int sequence, code, first, second, kind, row;
    const char *value, *label;
  } cases[] = {
    {"command", "F8 = BLOCKcopy", 0, 0, 119, 0, 0, 0, CMD_BlockCopy, "", nullptr},
    REFUSED("first letter exact", "F8 = bLOCKCOPY", KEYLINE_BAD_COMMAND),
    REFUSED("unknown command", "F8 = NoSuchCommand", KEYLINE_BAD_COMMAND),
    REFUSED("no value", "F8 =", KEYLINE_BAD_COMMAND),
    {"modifiers", "SHIFT CTRL MENU F1 = Undo", 0, 0, 0x700 | 112, 0, 0, 0, CMD_Undo, "", nullptr},
    {"scroll", "SCROLL UP = ScrollUpLine", 0, 0, 0x826, 0, 0, 0, CMD_ScrollUpLine, "", nullptr},
    REFUSED("scroll home", "SCROLL HOME = MoveFileTop", KEYLINE_BAD_SCROLL),
    REFUSED("scroll is a keyword", "SCROLL = Undo", KEYLINE_NO_MODIFIER),
    {"sequence", "CTRL KB = BlockSelect", 0, 1, 0, 'K', 'B', 0, CMD_BlockSelect, "", nullptr},
    {"sequence lower", "CTRL kb = BlockSelect", 0, 1, 0, 'K', 'B', 0, CMD_BlockSelect, "", nullptr},
    {"one stroke alt", "MENU x = Undo", 0, 1, 0, 'X', 0, 0, CMD_Undo, "", nullptr},
    REFUSED("sequence bare", "KB = BlockSelect", KEYLINE_NO_MODIFIER),
    REFUSED("sequence shift", "SHIFT KB = BlockSelect", KEYLINE_NO_MODIFIER),
    REFUSED("sequence scroll", "SCROLL CTRL KB = BlockSelect", KEYLINE_NO_MODIFIER),
    REFUSED("no equals", "F5 BlockCopy", KEYLINE_NO_EQUALS),
    REFUSED("glued equals", "F5=BlockCopy", KEYLINE_NO_MODIFIER),
    REFUSED("only modifiers", "CTRL SHIFT", KEYLINE_NO_KEY),
    {"text", "F5 = \"say \"\"hi\"\" now\"", 0, 0, 116, 0, 0, KEY_KIND_TEXT, -1, "say \"hi\" now", nullptr},
    {"text with label", "F5 = \"a b\" \"Lbl\"", 0, 0, 116, 0, 0, KEY_KIND_TEXT, -1, "a b", "Lbl"},
    {"lone lead dropped", "F5 = \"a\x82\"", 0, 0, 116, 0, 0, KEY_KIND_TEXT, -1, "a", nullptr},
    {"double-byte kept", "F5 = \"\x82\xa0\"", 0, 0, 116, 0, 0, KEY_KIND_TEXT, -1, "\x82\xa0", nullptr},
    {"key-macro file", "F6 = #SAMPLE.BKM", 0, 0, 117, 0, 0, KEY_KIND_KMFILE, -1, "SAMPLE.BKM", nullptr},
    {"macro", "F7 = $MYMAC.MAC,main", 0, 0, 118, 0, 0, KEY_KIND_MACRO, -6001, "MYMAC.MAC,main", nullptr},
    {"unquoted label", "F9 = Undo Lbl", 0, 0, 120, 0, 0, 0, CMD_Undo, "", nullptr},
    {"sequence label dropped", "CTRL Q = Undo \"L\"", 0, 1, 0, 'Q', 0, 0, CMD_Undo, "", nullptr},
    {"tokens past ten", "CTRL SHIFT F2 = Undo \"L\" a b c d e f g", 0, 0, 0x300 | 113, 0, 0, 0, CMD_Undo, "", "L"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    // Loading adds to rows already stored from a file, so without new tables a case would find the
    // rows of the cases before it, and the counts of 1, 60 and 78 would not hold.
    KeyTablesDestroy();
    ASSERT_EQ(KeyTablesCreate(), 1);
    Logged.clear();
    Registered.clear();
    // The comment line is passed over without a log line but still counts: [Menu], x=1, [Key], the
    // comment, then the case's line as number 5.
    std::string path = Load({"; a comment", c.line}, "keyline");
    if (c.rc) {
      KeyLine k;
      // The log line carries the path, number and text but not the reason, so the result code is
      // taken from parsing the line directly.
      EXPECT_EQ(KeyLineParse(c.line, &k), c.rc);
      ASSERT_EQ(Logged.size(), 1u);
      EXPECT_EQ(Logged[0], path + " 5:" + c.line + "\r\n");
      // A refused line leaves both default tables in place; it takes an accepted line to replace
      // one.
      EXPECT_EQ(KeyBindingCount(), 60);
      EXPECT_EQ(KeySequenceCount(), 78);
      continue;
    }
    EXPECT_TRUE(Logged.empty());
    KeyTablesResolve();
    if (c.sequence) {
      // The first accepted row replaces the defaults of its own table only: one sequence is left
      // here, beside the 60 default keys. The other branch expects the reverse, one key beside 78
      // sequences.
      ASSERT_EQ(KeySequenceCount(), 1);
      EXPECT_EQ(KeyBindingCount(), 60);
      const KeySequence &r = KeySequences[0];
      EXPECT_EQ(r.first, c.first);
      EXPECT_EQ(r.second, c.second);
      EXPECT_EQ(r.flags & KEY_KIND, c.kind);
      EXPECT_EQ(r.commandIndex, c.row);
    } else {
      ASSERT_EQ(KeyBindingCount(), 1);
      EXPECT_EQ(KeySequenceCount(), 78);
      const KeyBinding &r = KeyBindings[0];
      // Kind and key share one word. KEY_CODE keeps the modifiers along with the key number, so
      // 0x700 | 112 comes through whole, and KEY_KIND picks out the rest.
      EXPECT_EQ(r.code & KEY_CODE, c.code);
      EXPECT_EQ(r.code & KEY_KIND, c.kind);
      EXPECT_EQ(r.commandIndex, c.row);
      EXPECT_STREQ(r.value ? r.value : "", c.value);
      if (c.label) EXPECT_STREQ(r.label, c.label);
      else EXPECT_EQ(r.label, nullptr);
    }
  }
}

// Handlers are shared by ExecCommand1..10 and MenuBar1..9: each line must
// still bind the command it names.
TEST_F(KeySet, CommandsThatShareAHandlerKeepTheirRow) {
  Load({"F1 = ExecCommand3", "F2 = ExecCommand10", "CTRL M = MenuBar7", "F3 = MenuKey2"}, "share");
  KeyTablesResolve();
  EXPECT_EQ(KeyBindings[KeyBindingFind(112)].commandIndex, CMD_ExecCommand3);
  EXPECT_EQ(KeyBindings[KeyBindingFind(113)].commandIndex, CMD_ExecCommand10);
  int prefix;
  EXPECT_EQ(KeySequences[KeySequenceFind('M', 0, KEY_CTRL, 0, &prefix)].commandIndex,
            CMD_MenuBar7);
  // F3 (114) is bound to a MenuKey command and gives its command id, while F1 (112) is bound to
  // something else and gives 0.
  EXPECT_EQ(MenuKeyCommand(114), IDM_MenuKey2);
  EXPECT_EQ(MenuKeyCommand(112), 0u);
}

TEST_F(KeySet, FirstBindingOfAKeyWinsAfterSorting) {
  // Duplicates stay in the table, so all six rows are counted. Sorted by code they are UP, F1, the
  // three F9 rows, then SCROLL UP. The lookup gives Undo for F9 only if the sort keeps equal codes
  // in file order.
  Load({"F9 = Undo", "F1 = Help", "F9 = UndoUndo", "SCROLL UP = Undo", "UP = Dummy",
        "F9 = Repeat"}, "stable");
  KeyTablesResolve();
  ASSERT_EQ(KeyBindingCount(), 6);
  EXPECT_EQ(KeyBindings[KeyBindingFind(120)].commandIndex, CMD_Undo);
  EXPECT_EQ(KeyBindings[KeyBindingCount() - 1].code, KEY_SCROLLBAR | VKEY_UP);  // SCROLL rows last
  EXPECT_EQ(IsHelpKey(112), 1);
  EXPECT_EQ(IsHelpKey(113), 0);
  // IsHelpKey adds the modifiers now held to the key it is given, so the same 112 is looked up as
  // CTRL F1.
  HeldMask = 2;  // Ctrl: CTRL F1 is not bound here
  EXPECT_EQ(IsHelpKey(112), 0);
}

TEST_F(KeySet, OnlySequenceLinesKeepTheDefaultKeys) {
  Load({"CTRL A = Undo", "MENU QQ = Repeat"}, "seqonly");
  EXPECT_EQ(KeyBindingCount(), 60);
  EXPECT_EQ(KeySequenceCount(), 2);
}

TEST_F(KeySet, TheRowAfterTheLimitIsRefused) {
  // The same line can fill the table because equal keys are not refused. The first store drops the
  // 60 defaults, so exactly KEY_TABLE_LIMIT rows fit.
  for (int i = 0; i < KEY_TABLE_LIMIT; i++) ASSERT_EQ(KeyLineStore("F1 = Undo"), KEYLINE_OK);
  EXPECT_EQ(KeyLineStore("F2 = Undo"), KEYLINE_FULL);
  EXPECT_EQ(KeyLineStore("CTRL A = Undo"), KEYLINE_OK);  // the other table has room
  EXPECT_EQ(KeyBindingCount(), KEY_TABLE_LIMIT);
  Load({"F3 = Undo"}, "full");  // through the file: logged
  ASSERT_EQ(Logged.size(), 1u);
  EXPECT_NE(Logged[0].find(" 4:F3 = Undo\r\n"), std::string::npos);
}

// Lines longer than 255 bytes (a long text, a label) read whole.
TEST_F(KeySet, LongLinesReadWhole) {
  // The whole line comes to 315 bytes: 6 before the text, 300 of text and 9 for the closing quote
  // and the label. That is below the 499 bytes at which the reader gives up.
  std::string text(300, 'x');
  Load({"F5 = \"" + text + "\" \"label\""}, "long");
  ASSERT_EQ(KeyBindingCount(), 1);
  EXPECT_EQ(std::string(KeyBindings[0].value), text);
  EXPECT_STREQ(KeyBindings[0].label, "label");
}

// Every row written back as a line reads back as the same row.
TEST_F(KeySet, WriteBackAndReadAgain) {
  std::vector<std::string> lines = {
      "F5 = \"say \"\"hi\"\"\" \"F5lbl\"", "SHIFT CTRL F6 = #K.BKM", "MENU F7 = $M.MAC,main",
      "SCROLL NEXT = ScrollDownLine", "CTRL KB = BlockSelect", "CTRL [\" = CharDate",
      "MENU SHIFT Z = ExecCommand10", "CTRL K' = BlockToSmall", "DELETE = DeleteChar",
      "CTRL SCROLL PRIOR = ScrollUpLine",  // a scroll-bar row keeps its modifiers
      // Sequences whose first character is a quote: the key token is quoted.
      "CTRL \"q\" = BlockSelect", "MENU \" z\" = CharDate", "CTRL \"\"y = BlockToSmall",
  };
  Load(lines, "roundtrip1");
  KeyTablesResolve();
  std::vector<std::string> again;
  // Quotes inside a value are doubled on writing, so a written line can be much longer than the
  // value it holds.
  char line[KEY_LINE_MAX * 2];
  for (int i = 0; i < KeyBindingCount(); i++) {
    KeyBindingLineText(&KeyBindings[i], line, sizeof line);
    again.push_back(line);
  }
  for (int i = 0; i < KeySequenceCount(); i++) {
    KeySequenceLineText(&KeySequences[i], line, sizeof line);
    again.push_back(line);
  }
  // The writer's own layout: modifiers, tabs, key, "= ", value, label.
  EXPECT_EQ(again[0], "\t\tDELETE\t= DeleteChar");
  // Index 1 because rows without modifiers sort first, by key number: DELETE (46), then F5 (116),
  // and after them SHIFT CTRL F6. The last sequence is the one starting with '[', which sorts
  // after 'Z'.
  EXPECT_EQ(again[1], "\t\tF5\t= \"say \"\"hi\"\"\"\t\"F5lbl\"");
  EXPECT_EQ(again[2], "SHIFT CTRL\tF6\t= #K.BKM");
  EXPECT_EQ(again.back(), "CTRL\t\t[\"\t= CharDate");
  std::vector<KeyBinding> keys(KeyBindings, KeyBindings + KeyBindingCount());
  std::vector<KeySequence> seqs(KeySequences, KeySequences + KeySequenceCount());
  // The copied rows hold only pointers to their value texts, which belong to the tables about to
  // be destroyed. The texts are copied here, and the comparison below uses these copies, not the
  // pointers in keys.
  std::vector<std::string> values;
  for (auto &k : keys) values.push_back(k.value ? k.value : "");
  KeyTablesDestroy();
  ASSERT_EQ(KeyTablesCreate(), 1);
  Load(again, "roundtrip2");
  EXPECT_TRUE(Logged.empty());
  // Macro rows must be resolved again before commandIndex can be compared. Registered is not
  // cleared in between, so an unchanged macro text gets its old number, and a changed one would
  // get a new number and fail.
  KeyTablesResolve();
  ASSERT_EQ(KeyBindingCount(), (int)keys.size());
  ASSERT_EQ(KeySequenceCount(), (int)seqs.size());
  for (size_t i = 0; i < keys.size(); i++) {
    EXPECT_EQ(KeyBindings[i].code, keys[i].code) << again[i];
    EXPECT_EQ(KeyBindings[i].commandIndex, keys[i].commandIndex) << again[i];
    EXPECT_EQ(std::string(KeyBindings[i].value ? KeyBindings[i].value : ""), values[i]);
  }
  for (size_t i = 0; i < seqs.size(); i++) {
    EXPECT_EQ(KeySequences[i].first, seqs[i].first);
    EXPECT_EQ(KeySequences[i].second, seqs[i].second);
    EXPECT_EQ(KeySequences[i].flags, seqs[i].flags);
    EXPECT_EQ(KeySequences[i].commandIndex, seqs[i].commandIndex);
  }
}

TEST_F(KeySet, KeyTexts) {
  KeyTablesResolve();
  char out[256];
  // A limit of 95 gives the bracketed form, -1 the plain one with the entries joined by a
  // separator.
  BoundKeysText(CMD_BlockSelect, out, sizeof out, 95);
  EXPECT_STREQ(out, "<F6><Ctrl KB>");
  BoundKeysText(CMD_DeleteBack, out, sizeof out, -1);
  EXPECT_STREQ(out, "Backspace／Shift Backspace");
  // "<Backspace>" alone is 11 bytes, already past 5, so the second key is left out. The limit is
  // tested between entries and does not cut one in the middle.
  BoundKeysText(CMD_DeleteBack, out, sizeof out, 5);  // stops after the entry passing 5
  EXPECT_STREQ(out, "<Backspace>");
  BoundKeysText(CMD_ModifyResetAll, out, sizeof out, 95);
  EXPECT_STREQ(out, "<Esc |>");  // Ctrl+[ is Escape
  KeyText(KEY_CTRL | KEY_SHIFT | VKEY_LEFT, out, sizeof out);
  EXPECT_STREQ(out, "Ctrl Shift ←");
  KeyText(KEY_SCROLLBAR | VKEY_PRIOR, out, sizeof out);
  EXPECT_STREQ(out, "SCROLL Page Up");
  // TestKeyName gives an empty name for this key, and then the modifier is dropped too, so no bare
  // "Ctrl " is shown.
  KeyText(KEY_CTRL | 0xE5, out, sizeof out);  // a key without a name
  EXPECT_STREQ(out, "");
  // The order is fixed, Ctrl before Alt however the bits are combined, and the trailing blank lets
  // a key name follow directly.
  ModifierText(KEY_ALT | KEY_CTRL, out, sizeof out);
  EXPECT_STREQ(out, "Ctrl Alt ");

  // An empty tip is filled with the command's description before the keys are added, while a tip
  // that already has text, as "own" below, keeps it and gets only the keys.
  char tip[128] = "";
  EXPECT_EQ(CommandTipText(IDM_BlockSelect, tip, sizeof tip), 1);
  EXPECT_EQ(std::string(tip), std::string(CommandTable[CMD_BlockSelect].description) +
                                  " <F6><Ctrl KB>");
  std::strcpy(tip, "own");
  CommandTipText(IDM_BlockCopy, tip, sizeof tip);
  EXPECT_STREQ(tip, "own <F8><Ctrl KK>");
  EXPECT_EQ(CommandTipText(1002, tip, sizeof tip), 0);
  CommandMenuKeyText(IDM_DeleteBack, out, sizeof out, 30);
  EXPECT_STREQ(out, "Backspace／Shift Backspace");
  // The joined form does not fit in 4 bytes, so the bracketed one comes back instead, and whole:
  // the limit chooses the form here and does not cut the text.
  CommandMenuKeyText(IDM_BlockSelect, out, sizeof out, 4);
  EXPECT_STREQ(out, "<F6><Ctrl KB>");
}

TEST_F(KeySet, TipTextsAreCutWhole) {
  // Many keys bound to one command: the tip stops at 95 bytes.
  for (int k = 112; k <= 135; k++) {
    // The 24 entries would need 375 bytes, 9 of 15 bytes such as "<Ctrl Shift F1>" and 15 of 16,
    // so the limit is certain to be reached.
    char line[64];
    std::snprintf(line, sizeof line, "CTRL SHIFT F%d = FileOpen", k - 111);
    ASSERT_EQ(KeyLineStore(line), KEYLINE_OK);
  }
  char tip[200] = "";
  CommandTipText(IDM_FileOpen, tip, sizeof tip);
  EXPECT_LE(std::strlen(tip), 95u);
}

}  // namespace

namespace {

// A key file that gives less than it holds says why, one log line per line
// the reader cannot take and one for a file with no section of its kind; a
// file that cannot be opened at all names its reason too.
TEST_F(KeySet, FileProblemsAreLogged) {
  std::string dir = TestTempDir("keyfile_problems");
  std::string noise;
  uint32_t x = 12345;
  for (int i = 0; i < 3000; i++) {  // bytes of no line structure: no section, control bytes
    // The seed is fixed and uint32_t wraps by definition, so every run tests the same bytes. They
    // are taken from bit 16 up because the low bits of such a generator repeat after a short
    // cycle.
    x = x * 1103515245u + 12345u;
    noise += (char)(x >> 16);
  }
  // The number before the colon is the line in the file; 0 stands for a problem of the whole file,
  // such as the missing section. The long line has 602 bytes against the 499 allowed, and the
  // valid line after it adds no log line.
  static const struct {
    const char *id;
    std::string text;
    std::vector<std::string> want;  // the start of each log line after "<path> "
  } cases[] = {
      {"well formed", "[Key]\r\nCTRL A = Undo\r\n", {}},
      {"long line", "[Key]\r\nCTRL A = Undo\r\n; " + std::string(600, 'x') + "\r\nF5 = Undo\r\n",
       {"3:行が長すぎます(499 バイトまで)"}},
      {"control byte", "[Key]\r\nCTRL\x01 A = Undo\r\nF5 = Undo\r\n",
       {"2:制御文字を含む行は読み飛ばします"}},
      {"no section", "CTRL A = Undo\r\n", {"0:キー定義のセクション"}},
  };
  for (const auto &c : cases) {
    Logged.clear();
    std::string path = dir + "/K.INI";
    WriteWholeFile(path, c.text);
    ProfileHandle *h = ProfileOpen(path.c_str());
    ASSERT_NE(nullptr, h) << c.id;
    KeyFileCheck(h, path.c_str());
    ProfileClose(h);
    // Asserted, not just expected, because the loop below indexes Logged by the size of want.
    ASSERT_EQ(c.want.size(), Logged.size()) << c.id;
    for (size_t i = 0; i < c.want.size(); i++)
      EXPECT_EQ(0u, Logged[i].find(path + " " + c.want[i])) << c.id << ": " << Logged[i];
  }

  // Random bytes: lines with control bytes named (at most the limit, then
  // one closing line), and the missing sections.
  Logged.clear();
  std::string path = dir + "/NOISE.INI";
  WriteWholeFile(path, noise);
  ProfileHandle *h = ProfileOpen(path.c_str());
  ASSERT_NE(nullptr, h);
  KeyFileCheck(h, path.c_str());
  ProfileClose(h);
  ASSERT_GE(Logged.size(), 2u);
  // The two extra lines are the closing one, written when the limit is passed, and the one about
  // the missing section, which comes last.
  EXPECT_LE(Logged.size(), (size_t)KEY_FILE_PROBLEMS_SHOWN + 2);
  EXPECT_NE(std::string::npos, Logged.back().find(path + " 0:キー定義のセクション")) << Logged.back();
  for (const std::string &l : Logged) EXPECT_EQ("\r\n", l.substr(l.size() - 2));

  // Too large for the reader: ProfileOpen refuses it, and the log says why.
  Logged.clear();
  path = dir + "/BIG.INI";
  // The header and the line end put the file 9 bytes over PROFILE_MAX_FILE.
  WriteWholeFile(path, "[Key]\r\n" + std::string(PROFILE_MAX_FILE, ';') + "\r\n");
  ASSERT_EQ(nullptr, ProfileOpen(path.c_str()));
  KeyFileUnreadable(path.c_str(), 0);
  ASSERT_EQ(1u, Logged.size());
  EXPECT_EQ(0u, Logged[0].find(path + " 0:ファイルが大きすぎます")) << Logged[0];
  Logged.clear();
  // The same oversized file with a nonzero error code gives the other message: the code decides
  // which reason is logged, and the size is named only when the code is 0.
  KeyFileUnreadable(path.c_str(), 5);
  ASSERT_EQ(1u, Logged.size());
  EXPECT_EQ(0u, Logged[0].find(path + " 0:ファイルを読めません(")) << Logged[0];
  EXPECT_NE(std::string::npos, Logged[0].find("(5))\r\n")) << "the system's text and the code";
}

}  // namespace
