// Settings tables and section Mode: the value rules, the reader over real
// profile files (defaults, ranges, empty and garbage values, cut texts), the
// section rule of the reader and the writer, the four hand-kept keys, the
// fixed defaults, and a full round trip that is byte-stable on a second save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/mode.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "lib/yprofile.h"
#include "tests/support/testutil.h"

namespace {

// Every variable of the three tables set to something no default is.
void Scramble() {
  for (const ProfileFlagKey *r = ModeFlagKeys; r->var; r++) *r->var = 77;
  for (const ProfileIntKey *r = ModeIntKeys; r->var; r++) *r->var = -5;
  for (const ProfileTextKey *r = ModeTextKeys; r->buf; r++) std::strcpy(r->buf, "?");
}

class ModeTest : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = TestTempDir("mode");
    SetSettingsStore(nullptr);
    FrameWindowRect = ModeRect();
    ShareMode = 0;
    ModeBits = ModeBits2 = 0;
  }
  void TearDown() override {
    SetSettingsStore(nullptr);
    ModeBits = ModeBits2 = 0;
  }
  std::string Path(const char *name) { return dir + "/" + name; }
  // Reads section Mode from a profile holding `text`.
  void ReadFrom(const std::string &text) {
    std::string p = Path("read.ini");
    WriteWholeFile(p, text);
    ProfileHandle *h = SettingsStore.openRead(p.c_str());
    ASSERT_NE(h, nullptr);
    ReadModeSection(h);
    SettingsStore.close(h);
  }
  // Writes section Mode over the profile at path (made when missing).
  void WriteTo(const std::string &p) {
    ProfileHandle *h = SettingsStore.openWrite(p.c_str());
    ASSERT_NE(h, nullptr);
    WriteModeSection(h);
    ASSERT_EQ(SettingsStore.closeSave(h, p.c_str()), 1);
  }
  std::string ValueIn(const std::string &p, const char *section, const char *key) {
    ProfileHandle *h = ProfileOpen(p.c_str());
    char out[300];
    ProfileReadString(h, section, key, out, sizeof out);
    ProfileClose(h);
    return out;
  }
};

// First in the file, before any test reads a section: the values a run
// without a profile keeps.
TEST(ModeStart, FlagsAndIntegersStartAtTheirDefaults) {
  for (const ProfileFlagKey *r = ModeFlagKeys; r->var; r++) EXPECT_EQ(*r->var, r->def) << r->key;
  for (const ProfileIntKey *r = ModeIntKeys; r->var; r++) EXPECT_EQ(*r->var, r->def) << r->key;
}

TEST_F(ModeTest, TablesAreWellFormed) {
  EXPECT_EQ(ModeTablesCheck(), 0);
  ASSERT_NE(ModeIntKeyOf("OpenWidth"), nullptr);
  EXPECT_EQ(ModeIntKeyOf("OpenWidth")->min, 20);
  EXPECT_EQ(ModeIntKeyOf("NoSuchKey"), nullptr);
}

// The three value rules on their own.
TEST_F(ModeTest, ValueRules) {
  static const struct { const char *id, *text; int def, want; } flags[] = {
      {"TRUE", "TRUE", 0, 1},      {"lower true", "true", 0, 1}, {"mixed", "TrUe", 0, 1},
      {"yes", "yes", 1, 0},        {"one", "1", 1, 0},           {"empty on", "", 1, 1},
      {"empty off", "", 0, 0},     {"TRUEX", "TRUEX", 1, 0},     {"TRU", "TRU", 1, 0},
      {"FALSE", "FALSE", 1, 0},
  };
  for (const auto &c : flags) EXPECT_EQ(ParseFlagText(c.text, c.def), c.want) << c.id;

  static const struct { const char *id, *text; int32_t want; } numbers[] = {
      {"plain", "42", 42},        {"trailing junk", "3x", 3},   {"blanks", "  \t7", 7},
      {"minus", "-1", -1},        {"plus", "+12", 12},          {"no digits", "abc", 0},
      {"sign only", "-", 0},      {"empty", "", 0},             {"huge", "99999999999", INT32_MAX},
      {"huge negative", "-99999999999", INT32_MIN},
  };
  for (const auto &c : numbers) EXPECT_EQ(ParseDecimal(c.text), c.want) << c.id;

  static const struct { const char *id, *text; uint32_t want; } hex[] = {
      {"bits", "1080", 0x1080}, {"lower", "ff", 0xff}, {"upper", "8000", 0x8000},
      {"empty", "", 0},         {"garbage", "zz", 0},  {"prefix", "0x10", 0},
      {"stops", "12g4", 0x12},  {"blank", " 4", 4},
  };
  for (const auto &c : hex) EXPECT_EQ(ParseHexWord(c.text), c.want) << c.id;
}

// One key at a time through a real profile: the value the variable ends with.
TEST_F(ModeTest, ReaderTakesDefaultsForMissingEmptyAndOutOfRange) {
  static const struct { const char *id, *line; int32_t *var; int32_t want; } cases[] = {
      {"flag yes is off", "Backup=yes", &Backup, 0},
      {"flag true is on", "Backup=true", &Backup, 1},
      {"flag empty keeps default", "Backup=", &Backup, 0},
      {"flag 1 is off", "ToolBar=1", &ToolBar, 0},
      {"flag missing is default on", "Other=1", &ToolBar, 1},
      {"int above range", "Backupn=12", &Backupn, 1},
      {"int below range", "Backupn=-1", &Backupn, 1},
      {"int trailing junk", "Backupn=3x", &Backupn, 3},
      {"int garbage reads 0, in range", "Backupn=abc", &Backupn, 0},
      {"int empty", "Backupn=", &Backupn, 1},
      {"int at max", "Backupn=9", &Backupn, 9},
      {"default outside range", "OpenWidth=10", &OpenWidth, 0},
      {"in range", "OpenWidth=20", &OpenWidth, 20},
      {"range from 101", "AlwaysWinPos=100", &AlwaysWinPos, 101},
      {"range to 104", "AlwaysWinPos=104", &AlwaysWinPos, 104},
      {"large range", "AutoScrollTime2=32000", &AutoScrollTime2, 32000},
      {"past 16 bits", "AutoScrollTime2=65537", &AutoScrollTime2, 8000},
      {"missing int", "Other=1", &ScrollMargin2, 3},
      {"array row", "DicType3=4", &DicType[2], 4},
      {"store variable", "OpenReadSize=512", &OpenReadSize, 512},
  };
  for (const auto &c : cases) {
    Scramble();
    ReadFrom(std::string("[Mode]\r\n") + c.line + "\r\n");
    EXPECT_EQ(*c.var, c.want) << c.id;
  }
}

// A text that does not fit its buffer is refused, not cut: the text's
// default (empty) stays, a line naming the profile, the line and the key goes
// to the start-up error log, and the value reads back the same after a
// write.  A cut would change it: "abc de" cut after "abc " reads back as
// "abc", and a cut folder name is another folder.
std::vector<std::string> Logged;
void LogLine(const char *text) { Logged.push_back(text); }

TEST_F(ModeTest, OverlongTextsAreRefusedAndLogged) {
  CommandHost host = {};
  host.iniErrorLog = LogLine;
  SetCommandHost(&host);
  ProfileStoreName = "C:/BV/BVW.INI";
  static const struct {
    const char *id;
    std::string line;   // the key line of section Mode (line 2 of the file)
    const char *key;
    const char *want;   // what the variable holds afterwards
    bool logged;
  } cases[] = {
      {"fits", "BackupDir=" + std::string(63, 'a'), "BackupDir", nullptr, false},
      {"one byte over", "BackupDir=" + std::string(64, 'a'), "BackupDir", "", true},
      {"long folder", "SwapDir=D:/" + std::string(200, 'x'), "SwapDir", "", true},
      {"blank at the cut", "EUCDrive=abc de", "EUCDrive", "", true},
      {"longer than any read", "MacroDir=" + std::string(400, 'm'), "MacroDir", "", true},
      {"double-byte at the end", "OpenType=" + std::string(57, 'b') + "\x88\x9f", "OpenType",
       nullptr, false},
      {"kinsoku takes its default", "TopKinsoku=" + std::string(170, 'k'), "TopKinsoku",
       "、。，．？！）〕］｝〉》」』】､｡,.?!)]}｣ﾞﾟ", true},
  };
  for (const auto &c : cases) {
    Logged.clear();
    Scramble();
    ReadFrom("[Mode]\r\n" + c.line + "\r\n");
    const ProfileTextKey *row = nullptr;
    for (const ProfileTextKey *r = ModeTextKeys; r->buf; r++)
      if (!std::strcmp(r->key, c.key)) row = r;
    ASSERT_NE(nullptr, row) << c.id;
    std::string value = c.line.substr(c.line.find('=') + 1);
    EXPECT_EQ(c.want ? std::string(c.want) : value, std::string(row->buf)) << c.id;
    if (c.logged) {
      ASSERT_EQ(1u, Logged.size()) << c.id;
      EXPECT_EQ(0u, Logged[0].find(std::string("C:/BV/BVW.INI 2:") + c.key + " ")) << Logged[0];
      EXPECT_NE(std::string::npos, Logged[0].find(std::to_string(row->size - 1))) << Logged[0];
      EXPECT_EQ("\r\n", Logged[0].substr(Logged[0].size() - 2));
    } else {
      EXPECT_EQ(0u, Logged.size()) << c.id;
    }
    // A write and a read give the same text again.
    std::string kept = row->buf;
    WriteTo(Path("round.ini"));
    ReadFrom(ReadWholeFile(Path("round.ini")));
    EXPECT_EQ(kept, std::string(row->buf)) << c.id;
    std::remove(Path("round.ini").c_str());
  }
  ProfileStoreName = nullptr;
  SetCommandHost(nullptr);

  ReadFrom("[Mode]\r\nEUCDrive=DEFG\r\nOpenType=*.doc\r\n");
  EXPECT_STREQ(EUCDrive, "DEFG");
  EXPECT_STREQ(OpenType, "*.doc");
  EXPECT_STREQ(HelpFile[0], "");  // missing text: empty
}

// Without the section (or without any store) every variable takes its
// default, and no key of another section is taken for one of Mode.
TEST_F(ModeTest, MissingSectionGivesEveryDefault) {
  for (int pass = 0; pass < 2; pass++) {
    Scramble();
    if (pass == 0)
      ReadFrom("[Print]\r\nScrollMargin2=7\r\nToolBar=FALSE\r\nBackupDir=x\r\n");
    else
      ReadModeSection(nullptr);
    for (const ProfileFlagKey *r = ModeFlagKeys; r->var; r++)
      EXPECT_EQ(*r->var, r->def) << r->key << " pass " << pass;
    for (const ProfileIntKey *r = ModeIntKeys; r->var; r++) {
      int32_t want = r->def;
      if (std::strcmp(r->key, "AlwaysWinxDot") == 0) want = 100;  // the fixed defaults
      if (std::strcmp(r->key, "AlwaysWinyDot") == 0) want = 50;
      EXPECT_EQ(*r->var, want) << r->key << " pass " << pass;
    }
    for (const ProfileTextKey *r = ModeTextKeys; r->buf; r++) {
      if (r->buf == TopKinsokuText || r->buf == BottomKinsokuText) continue;
      EXPECT_STREQ(r->buf, "") << r->key << " pass " << pass;
    }
  }
}

TEST_F(ModeTest, FixedDefaults) {
  ReadFrom("[Mode]\r\nAlwaysWinxDot=5\r\nAlwaysWinyDot=0\r\nTopKinsoku=abc\r\n");
  EXPECT_EQ(AlwaysWinxDot, 5);
  EXPECT_EQ(AlwaysWinyDot, 50);
  EXPECT_STREQ(TopKinsokuText, "abc");
  // An empty set becomes the built-in one, in Shift-JIS: "、" first, the
  // half-width marks near the end.
  ASSERT_GE(std::strlen(BottomKinsokuText), 4u);
  EXPECT_EQ((unsigned char)BottomKinsokuText[0], 0x81);
  EXPECT_EQ((unsigned char)BottomKinsokuText[1], 0x69);  // "（"
  ReadFrom("[Mode]\r\n");
  EXPECT_EQ((unsigned char)TopKinsokuText[0], 0x81);
  EXPECT_EQ((unsigned char)TopKinsokuText[1], 0x41);  // "、"
  EXPECT_NE(std::strchr(TopKinsokuText, '\xa1'), nullptr);  // half-width "｡"
  EXPECT_EQ(TopKinsokuText[std::strlen(TopKinsokuText) - 1], '\xdf');  // "ﾟ" ends it
}

TEST_F(ModeTest, ShareIsReadAsAModeAndWrittenAsItsNumber) {
  static const struct { const char *value; int32_t mode; const char *written; } cases[] = {
      {"1", 0x20, "1"}, {"2", 0x10, "2"}, {"7", 0, "0"}, {"", 0, "0"}, {"x", 0, "0"},
  };
  for (const auto &c : cases) {
    ShareMode = 0x55;
    ReadFrom(std::string("[Mode]\r\nShare=") + c.value + "\r\n");
    EXPECT_EQ(ShareMode, c.mode) << c.value;
    std::string out = Path("share.ini");
    WriteTo(out);
    EXPECT_EQ(ValueIn(out, "Mode", "Share"), c.written) << c.value;
  }
}

// BVMODE and BVMODE2 are read and never written: a line typed into the
// profile survives the exit's write unchanged, and a profile without it
// does not get one.
TEST_F(ModeTest, ModeBitsAreReadOnly) {
  std::string p = Path("bits.ini");
  WriteWholeFile(p, "[Mode]\r\nBVMODE=1080 ; typed by hand\r\nBVMODE2=1\r\nBackup=TRUE\r\n");
  ProfileHandle *h = SettingsStore.openRead(p.c_str());
  ReadModeSection(h);
  SettingsStore.close(h);
  EXPECT_EQ(ModeBits, 0x1080u);
  EXPECT_EQ(ModeBits2, 1u);
  ModeBits = ModeBits2 = 0xFFFF;  // whatever is in memory is not stored
  WriteTo(p);
  std::string text = ReadWholeFile(p);
  EXPECT_NE(text.find("BVMODE=1080 ; typed by hand\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("BVMODE2=1\r\n"), std::string::npos) << text;

  std::string fresh = Path("fresh.ini");
  WriteTo(fresh);
  EXPECT_EQ(ReadWholeFile(fresh).find("BVMODE"), std::string::npos);
  ReadFrom("[Mode]\r\nBackup=TRUE\r\n");
  EXPECT_EQ(ModeBits, 0u);
  EXPECT_EQ(ModeBits2, 0u);
}

TEST_F(ModeTest, FrameWindowPos) {
  static const struct {
    const char *id, *text;
    ModeRect before, want;
  } cases[] = {
      {"place", "100 50 300 200", {0, 0, 0, 0}, {100, 50, 400, 250}},
      {"tabs", "100\t50 \t300\t200", {0, 0, 0, 0}, {100, 50, 400, 250}},
      {"zero width", "100 50 0 300", {1, 2, 3, 4}, {0, 0, 0, 0}},
      {"zero height", "100 50 300 0", {1, 2, 3, 4}, {0, 0, 0, 0}},
      {"off the desktop", "20000 20000 100 100", {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"partly on it", "-50 -50 100 100", {0, 0, 0, 0}, {-50, -50, 50, 50}},
      {"two numbers keep the rest", "10 20", {0, 0, 400, 300}, {10, 20, 400, 300}},
      {"empty keeps a place", "", {5, 5, 200, 200}, {5, 5, 200, 200}},
      {"empty keeps nothing", "", {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    FrameWindowRect = c.before;
    ReadFrom(std::string("[Mode]\r\nFrameWindowPos=") + c.text + "\r\n");
    EXPECT_EQ(FrameWindowRect.left, c.want.left) << c.id;
    EXPECT_EQ(FrameWindowRect.top, c.want.top) << c.id;
    EXPECT_EQ(FrameWindowRect.right, c.want.right) << c.id;
    EXPECT_EQ(FrameWindowRect.bottom, c.want.bottom) << c.id;
  }
  // Not read at all while RestoreWindow is off.
  FrameWindowRect = ModeRect{1, 2, 3, 4};
  ReadFrom("[Mode]\r\nRestoreWindow=FALSE\r\nFrameWindowPos=100 50 300 200\r\n");
  EXPECT_EQ(FrameWindowRect.left, 1);
  EXPECT_EQ(FrameWindowRect.bottom, 4);

  FrameWindowRect = ModeRect{-8, 10, 1032, 760};
  std::string out = Path("pos.ini");
  WriteTo(out);
  EXPECT_EQ(ValueIn(out, "Mode", "FrameWindowPos"), "-8 10 1040 750");
}

// A store that records every call, to see the section rule.
std::vector<std::string> Calls;
void RecordRead(ProfileHandle *, const char *section, const char *key, char *out, int) {
  Calls.push_back(std::string(section) + "|" + key);
  out[0] = 0;
}
void RecordWrite(ProfileHandle *, const char *section, const char *key, const char *value) {
  Calls.push_back(std::string(section) + "|" + key + "=" + value);
}

TEST_F(ModeTest, EachTableNamesTheSectionOnItsFirstRowOnly) {
  SettingsStoreCalls c = {};
  c.readString = RecordRead;
  c.writeString = RecordWrite;
  SetSettingsStore(&c);
  size_t nFlags = 0, nInts = 0, nTexts = 0;
  while (ModeFlagKeys[nFlags].var) nFlags++;
  while (ModeIntKeys[nInts].var) nInts++;
  while (ModeTextKeys[nTexts].buf) nTexts++;
  const size_t firsts[] = {0, nFlags, nFlags + nInts};

  Calls.clear();
  ReadModeSection(reinterpret_cast<ProfileHandle *>(&c));  // never looked into
  ASSERT_EQ(Calls.size(), nFlags + nInts + nTexts + 4);
  for (size_t i = 0; i < Calls.size(); i++) {
    bool first = i == firsts[0] || i == firsts[1] || i == firsts[2];
    EXPECT_EQ(Calls[i].rfind(first ? "Mode|" : "|", 0), 0u) << i << " " << Calls[i];
  }
  EXPECT_EQ(Calls[nFlags + nInts + nTexts], "|Share");
  EXPECT_EQ(Calls.back(), "|FrameWindowPos");  // RestoreWindow took its default, on

  Calls.clear();
  Backup = 5;  // any non-zero value is on
  StatusPosNormal = 0;
  Backupn = 3;
  WriteModeSection(reinterpret_cast<ProfileHandle *>(&c));
  ASSERT_EQ(Calls.size(), nFlags + nInts + nTexts + 2);
  for (size_t i = 0; i < Calls.size(); i++) {
    bool first = i == firsts[0] || i == firsts[1] || i == firsts[2];
    EXPECT_EQ(Calls[i].rfind(first ? "Mode|" : "|", 0), 0u) << i << " " << Calls[i];
    EXPECT_EQ(Calls[i].find("BVMODE"), std::string::npos) << Calls[i];
  }
  EXPECT_NE(std::find(Calls.begin(), Calls.end(), "|Backup=TRUE"), Calls.end());
  EXPECT_NE(std::find(Calls.begin(), Calls.end(), "|Backupn=3"), Calls.end());
  EXPECT_NE(std::find(Calls.begin(), Calls.end(), "|StatusPosNormal=FALSE"), Calls.end());
  EXPECT_NE(std::find(Calls.begin(), Calls.end(), "Mode|ToolBar=TRUE"), Calls.end());
}

// Every variable away from its default, through a new profile and back; the
// second save of what was read gives the same bytes.
TEST_F(ModeTest, RoundTripThroughProfileFiles) {
  ReadModeSection(nullptr);
  for (const ProfileFlagKey *r = ModeFlagKeys; r->var; r++) *r->var = !r->def;
  RestoreWindow = 1;  // else FrameWindowPos is not read back
  int k = 0;
  for (const ProfileIntKey *r = ModeIntKeys; r->var; r++, k++)
    *r->var = r->def == r->max ? r->min : r->min + (k % (r->max - r->min)) + 1;
  for (const ProfileTextKey *r = ModeTextKeys; r->buf; r++)
    std::snprintf(r->buf, r->size, "%s\x95\x5c%s", r->key, "=x;y");  // a 0x5C trail byte
  ShareMode = 0x10;
  FrameWindowRect = ModeRect{10, 20, 610, 420};

  std::vector<int32_t> flags, ints;
  std::vector<std::string> texts;
  for (const ProfileFlagKey *r = ModeFlagKeys; r->var; r++) flags.push_back(*r->var);
  for (const ProfileIntKey *r = ModeIntKeys; r->var; r++) ints.push_back(*r->var);
  for (const ProfileTextKey *r = ModeTextKeys; r->buf; r++) texts.push_back(r->buf);

  std::string first = Path("first.ini"), second = Path("second.ini");
  WriteTo(first);
  std::string bytes = ReadWholeFile(first);
  EXPECT_EQ(bytes.rfind("[Mode]\r\nToolBar=FALSE\r\nStatusBar=FALSE\r\n", 0), 0u) << bytes;

  Scramble();
  ShareMode = 0;
  FrameWindowRect = ModeRect();
  ProfileHandle *h = SettingsStore.openRead(first.c_str());
  ReadModeSection(h);
  SettingsStore.close(h);
  size_t i = 0;
  for (const ProfileFlagKey *r = ModeFlagKeys; r->var; r++) EXPECT_EQ(*r->var, flags[i++]) << r->key;
  i = 0;
  for (const ProfileIntKey *r = ModeIntKeys; r->var; r++) {
    int32_t want = ints[i++];
    EXPECT_EQ(*r->var, want) << r->key;
  }
  i = 0;
  for (const ProfileTextKey *r = ModeTextKeys; r->buf; r++) EXPECT_EQ(r->buf, texts[i++]) << r->key;
  EXPECT_EQ(ShareMode, 0x10);
  EXPECT_EQ(FrameWindowRect.right, 610);
  EXPECT_EQ(FrameWindowRect.bottom, 420);

  WriteTo(second);
  EXPECT_EQ(ReadWholeFile(second), bytes);
  WriteTo(first);  // over the existing file: replaced in place, nothing moves
  EXPECT_EQ(ReadWholeFile(first), bytes);
}

}  // namespace
