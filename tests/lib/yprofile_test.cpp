// Tests of the INI engine: the syntax as the reader sees it, edits that keep
// what the reader accepts, raw-line walks, and saves that never lose the old
// file, failure by failure.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

#include "lib/wfault.h"
#include "lib/wfile.h"
#include "lib/yprofile.h"
#include "tests/support/testutil.h"

namespace {

struct ProfileTest : ::testing::Test {
  std::string dir, path;
  void SetUp() override {
    dir = TestTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    path = dir + "/test.ini";
  }
  void TearDown() override { FaultReset(); }

  ProfileHandle *OpenText(const std::string &text) {
    WriteWholeFile(path, text);
    ProfileHandle *h = ProfileOpen(path.c_str());
    EXPECT_NE(nullptr, h);
    return h;
  }
  static std::string Text(const ProfileHandle *h) { return std::string(h->buffer, h->length); }
  static std::string Read(ProfileHandle *h, const char *section, const char *key, int size = 500) {
    char out[600];
    memset(out, 'x', sizeof out);
    ProfileReadString(h, section, key, out, size);
    if (h) {
      EXPECT_EQ(0, ProfileCheck(h));
    }
    return out;
  }
  // Names in dir that a failed or finished save may have left behind.
  std::string TempFilesLeft() {
    FindRecord rec;
    std::string left;
    if (FindFirst((dir + "/~~BVW*.$$$").c_str(), &rec) == 0) {
      do left += std::string(rec.name) + " ";
      while (FindNext(&rec) == 0);
    }
    return left;
  }
};

// --- the reader's view of the syntax ---------------------------------------

static const char syntaxText[] =
    "; file comment\r\n"
    "[mode]\r\n"
    "Color=red\r\n"
    "COLOR=upper\r\n"
    "color=lower\r\n"
    "Key = value ; note\r\n"
    "Semi=a;b\r\n"
    "Tabbed=x\t; note\r\n"
    "TabInside=a\tb\r\n"
    "Trail=v \t \r\n"
    "  Indented  =  in \r\n"
    "Bare\r\n"
    "Ctl\x01=hidden\r\n"
    "Kanji=漢字です\r\n"
    "Lf=unix\n"
    "[Mode2]\n"
    "Only2=two\n"
    "   [Spaced] trailing text\r\n"
    "In=spaced\r\n"
    "[Last]\r\n"
    "End=no newline";

TEST_F(ProfileTest, ReaderFollowsTheSyntax) {
  ProfileHandle *h = OpenText(syntaxText);
  ASSERT_NE(nullptr, h);
  static const struct {
    const char *id, *section, *key, *want;
  } cases[] = {
      {"header case-blind", "Mode", "Color", "red"},
      {"first byte exact", "Mode", "color", "lower"},
      {"rest case-blind, first line wins", "Mode", "CoLoR", "red"},
      {"comment cut, blank after = kept", "Mode", "Key", " value"},
      {"semicolon without blank", "Mode", "Semi", "a;b"},
      {"tab comment", "Mode", "Tabbed", "x"},
      {"tab inside value", "Mode", "TabInside", "a\tb"},
      {"trailing blanks cut", "Mode", "Trail", "v"},
      {"indented key", "Mode", "Indented", "  in"},
      {"line without =", "Mode", "Bare", ""},
      {"control byte never matches", "Mode", "Ctl\x01", ""},
      {"double-byte value", "Mode", "Kanji", "漢字です"},
      {"LF line end", "Mode", "Lf", "unix"},
      {"Mode2 is not Mode", "Mode", "Only2", ""},
      {"Mode2 itself", "Mode2", "Only2", "two"},
      {"indented header, text after ]", "Spaced", "In", "spaced"},
      {"missing last LF added", "Last", "End", "no newline"},
      {"absent key", "Mode", "None", ""},
      {"absent section", "Nowhere", "Color", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(c.want, Read(h, c.section, c.key)) << c.id;
  EXPECT_EQ('\n', h->buffer[h->length - 1]);

  // A present key without '=' is found (its line number is set); an absent
  // one leaves the line number 0... only for the section search.
  Read(h, "Mode", "Bare");
  EXPECT_EQ(12, h->lineNumber);
  // "" is the section of the last successful search, also after a miss of a key.
  EXPECT_EQ("red", Read(h, "", "Color"));
  Read(h, "Nowhere", "x");
  EXPECT_EQ(0, h->lineNumber);
  EXPECT_EQ("", Read(h, "", "Color"));
  ProfileClose(h);
}

// Null arguments, size cuts, and a handle whose file did not exist.
TEST_F(ProfileTest, ReadEdges) {
  ProfileHandle *h = OpenText("[S]\r\nK=ab漢\r\n");
  ASSERT_NE(nullptr, h);
  EXPECT_EQ("", Read(h, "S", "K", 1));
  EXPECT_EQ("ab", Read(h, "S", "K", 4));   // the kanji would be cut in two
  EXPECT_EQ("ab漢", Read(h, "S", "K", 5));
  EXPECT_EQ("", Read(h, nullptr, "K"));
  EXPECT_EQ("", Read(h, "S", nullptr));
  EXPECT_EQ("", Read(nullptr, "S", "K"));
  ProfileClose(h);

  ProfileHandle *n = ProfileOpen((dir + "/missing.ini").c_str());
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(BV_NO_FILE, n->file);
  EXPECT_EQ(PROFILE_WRITTEN, ProfileWriteString(n, "S", "K", "v"));
  EXPECT_EQ("", Read(n, "S", "K"));  // a new file reads as empty until saved
  char line[PROFILE_LINE_MAX];
  EXPECT_EQ(0, ProfileFirstLine(n, "S", line));
  ProfileClose(n);
}

// Only a missing file is a new file; one that cannot be read gives null.
TEST_F(ProfileTest, OpenFailures) {
  WriteWholeFile(path, "[S]\r\nK=v\r\n");
  FaultInject(FAULT_READ, 1, BVERR_READ_FAULT);
  EXPECT_EQ(nullptr, ProfileOpen(path.c_str()));
  FaultReset();
  FaultInject(FAULT_OPEN, 1, BVERR_SHARING_VIOLATION);
  EXPECT_EQ(nullptr, ProfileOpen(path.c_str()));
  FaultReset();

  // The size limit: one byte below it opens, at it is refused.
  std::string big = "[S]\r\n;" + std::string(PROFILE_MAX_FILE - 9, 'x') + "\r\n";
  ASSERT_EQ((size_t)PROFILE_MAX_FILE - 1, big.size());
  WriteWholeFile(path, big);
  ProfileHandle *h = ProfileOpen(path.c_str());
  ASSERT_NE(nullptr, h);
  EXPECT_EQ(big, Text(h));
  ProfileClose(h);
  WriteWholeFile(path, big + "x");
  EXPECT_EQ(nullptr, ProfileOpen(path.c_str()));
}

// A line of more than 499 bytes ahead of a section does not hide it, so
// writing to it finds it instead of appending a second copy each time.
TEST_F(ProfileTest, LongLineBeforeSection) {
  std::string text = "[A]\r\nLong=" + std::string(600, 'x') + "\r\n[B]\r\nK=v\r\n";
  ProfileHandle *h = OpenText(text);
  ASSERT_NE(nullptr, h);
  EXPECT_EQ("v", Read(h, "B", "K"));
  EXPECT_EQ(4, h->lineNumber);
  EXPECT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, "B", "K", "w"));
  EXPECT_EQ("[A]\r\nLong=" + std::string(600, 'x') + "\r\n[B]\r\nK=w\r\n", Text(h));
  // Inside a section the long line ends the look-up; a key written then goes
  // in front of it and is found there from then on.
  EXPECT_EQ("", Read(h, "A", "Next"));
  EXPECT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, "A", "Next", "1"));
  EXPECT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, "A", "Next", "2"));
  EXPECT_EQ("2", Read(h, "A", "Next"));
  EXPECT_EQ(0u, Text(h).find("[A]\r\nNext=2\r\nLong="));
  ProfileClose(h);
}

// --- writing ----------------------------------------------------------------

TEST_F(ProfileTest, WritesReplaceInsertAndAppend) {
  const std::string before = "; head\r\n[One]\r\n  Key = old ; comment\r\nOther=1\r\n\r\n";
  const std::string after = "[Two]\n  x=y\t;c\nz\n";
  ProfileHandle *h = OpenText(before + after);
  ASSERT_NE(nullptr, h);

  // Rewritten in place: indentation kept, comment dropped.
  EXPECT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, "One", "KEY", "new"));
  // Inserted at the end of its section, in front of the next header.
  EXPECT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, "one", "Added", "a"));
  EXPECT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, "", "More", "m"));
  EXPECT_EQ("; head\r\n[One]\r\n  KEY=new\r\nOther=1\r\n\r\nAdded=a\r\nMore=m\r\n" + after, Text(h));

  // A new section goes at the end; "" then names it.
  EXPECT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, "New", "A", "1"));
  EXPECT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, "", "B", "2"));
  EXPECT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, "Two", "z", "zz"));
  EXPECT_EQ("; head\r\n[One]\r\n  KEY=new\r\nOther=1\r\n\r\nAdded=a\r\nMore=m\r\n"
            "[Two]\n  x=y\t;c\nz=zz\r\n[New]\r\nA=1\r\nB=2\r\n",
            Text(h));
  EXPECT_EQ(0, ProfileCheck(h));
  EXPECT_EQ("new", Read(h, "One", "Key"));
  EXPECT_EQ("2", Read(h, "New", "B"));
  EXPECT_EQ("y", Read(h, "Two", "x"));

  // A shorter line moves the rest left.
  EXPECT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, "One", "Other", ""));
  EXPECT_EQ("", Read(h, "One", "Other"));
  EXPECT_EQ("m", Read(h, "One", "More"));
  ProfileClose(h);
}

// Writes the reader could not take back are refused and change nothing.
TEST_F(ProfileTest, RefusedWrites) {
  ProfileHandle *h = OpenText("[S]\r\nK=v\r\n");
  ASSERT_NE(nullptr, h);
  const std::string longSection(PROFILE_SECTION_MAX + 1, 's');
  static const std::string fits(PROFILE_LINE_MAX - 4, 'v');  // "K=" + value + CR LF = 500
  static const struct {
    const char *id, *section, *key, *value;
    int want;
  } cases[] = {
      {"LF in value", "S", "K", "a\nb", PROFILE_BAD_VALUE},
      {"CR in value", "S", "K", "a\rb", PROFILE_BAD_VALUE},
      {"new section in value", "S", "K", "x\r\n[Evil]\r\nK=1", PROFILE_BAD_VALUE},
      {"LF in key", "S", "a\nb", "v", PROFILE_BAD_NAME},
      {"= in key", "S", "a=b", "v", PROFILE_BAD_NAME},
      {"key starts a header", "S", "[x", "v", PROFILE_BAD_NAME},
      {"key starts a comment", "S", ";x", "v", PROFILE_BAD_NAME},
      {"key with leading blank", "S", " x", "v", PROFILE_BAD_NAME},
      {"key with trailing tab", "S", "x\t", "v", PROFILE_BAD_NAME},
      {"empty key", "S", "", "v", PROFILE_BAD_NAME},
      {"CR LF in new section", "T\r\n[U]", "K", "v", PROFILE_BAD_NAME},
      {"line of 501 bytes", "S", "K", nullptr, PROFILE_LINE_TOO_LONG},
      {"null value", "S", "K", nullptr, PROFILE_NO_SECTION},
  };
  for (const auto &c : cases) {
    std::string value = c.value ? c.value : (c.want == PROFILE_LINE_TOO_LONG ? fits + "v" : "");
    const char *v = c.value || c.want == PROFILE_LINE_TOO_LONG ? value.c_str() : nullptr;
    EXPECT_EQ(c.want, ProfileWriteString(h, c.section, c.key, v)) << c.id;
    EXPECT_EQ("[S]\r\nK=v\r\n", Text(h)) << c.id;
  }
  EXPECT_EQ(PROFILE_BAD_NAME, ProfileWriteString(h, longSection.c_str(), "K", "v"));
  Read(h, "Nowhere", "K");
  EXPECT_EQ(PROFILE_NO_SECTION, ProfileWriteString(h, "", "K", "v"));  // no section to name
  EXPECT_EQ("[S]\r\nK=v\r\n", Text(h));

  // Exactly 500 bytes with its CR LF is the longest line the reader takes.
  EXPECT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, "S", "K", fits.c_str()));
  EXPECT_EQ(fits, Read(h, "S", "K"));
  ProfileClose(h);
}

// The text never grows to a size the next open would refuse.
TEST_F(ProfileTest, TextStaysBelowTheFileLimit) {
  ProfileHandle *h = OpenText("[S]\r\n");
  ASSERT_NE(nullptr, h);
  const std::string value(400, 'v');
  int written = 0, rc;
  char key[16];
  for (;;) {
    snprintf(key, sizeof key, "K%d", written);
    rc = ProfileWriteString(h, "S", key, value.c_str());
    if (rc != PROFILE_WRITTEN) break;
    written++;
  }
  EXPECT_EQ(PROFILE_TEXT_FULL, rc);
  EXPECT_LT(h->length, (uint32_t)PROFILE_MAX_FILE);
  EXPECT_GT(h->length, (uint32_t)PROFILE_MAX_FILE - 420);
  // A write that does not grow the text still goes through.
  EXPECT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, "S", "K0", "short"));
  ASSERT_EQ(1, ProfileSave(h, path.c_str()));

  h = ProfileOpen(path.c_str());
  ASSERT_NE(nullptr, h);
  EXPECT_EQ("short", Read(h, "S", "K0"));
  snprintf(key, sizeof key, "K%d", written - 1);
  EXPECT_EQ(value, Read(h, "S", key));
  ProfileClose(h);
}

// A look-up sees the first 1024 non-comment lines of its section.  A new key
// there would push a line out of sight, so it is refused; keys in sight are
// still rewritten.
TEST_F(ProfileTest, KeyLookUpLimit) {
  std::string text = "[S]\r\n";
  for (int i = 0; i < 1100; i++) {
    if (i % 100 == 0) text += "; comments do not count\r\n";
    text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  }
  ProfileHandle *h = OpenText(text);
  ASSERT_NE(nullptr, h);
  EXPECT_EQ("1023", Read(h, "S", "k1023"));
  EXPECT_EQ("", Read(h, "S", "k1024"));
  EXPECT_EQ(PROFILE_SECTION_FULL, ProfileWriteString(h, "S", "k1024", "new"));
  EXPECT_EQ(text, Text(h));
  EXPECT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, "S", "k1023", "rewritten"));
  EXPECT_EQ("rewritten", Read(h, "S", "k1023"));
  ProfileClose(h);
}

// --- raw-line walks -----------------------------------------------------------

TEST_F(ProfileTest, RawLineWalk) {
  ProfileHandle *h = OpenText(
      "[Key]\r\n"
      "  first line \r\n"
      "; comment\r\n"
      "\r\n"
      "   \r\n"
      "bad\x02line\r\n"
      "\tsecond=with tab\tinside\n"
      "third ; kept\r\n"
      "  [Next]\r\n"
      "other\r\n"
      "[Empty]\r\n"
      "; only a comment\r\n");
  ASSERT_NE(nullptr, h);
  char line[PROFILE_LINE_MAX];
  ASSERT_EQ(1, ProfileFirstLine(h, "key", line));
  EXPECT_STREQ("first line ", line);
  EXPECT_EQ(2, h->lineNumber);
  ASSERT_EQ(1, ProfileNextLine(h, line));
  EXPECT_STREQ("second=with tab\tinside", line);
  EXPECT_EQ(7, h->lineNumber);
  ASSERT_EQ(1, ProfileNextLine(h, line));
  EXPECT_STREQ("third ; kept", line);
  EXPECT_EQ(0, ProfileNextLine(h, line));
  EXPECT_EQ(0, ProfileNextLine(h, line));
  EXPECT_EQ(0, ProfileFirstLine(h, "Empty", line));
  EXPECT_EQ(0, ProfileFirstLine(h, "Absent", line));
  EXPECT_EQ(0, ProfileNextLine(h, line));
  ASSERT_EQ(1, ProfileFirstLine(h, "Next", line));
  EXPECT_STREQ("other", line);
  EXPECT_EQ(0, ProfileCheck(h));
  ProfileClose(h);
}

// --- saving -----------------------------------------------------------------

// Untouched sections keep their bytes; the old file becomes ".BAK".
TEST_F(ProfileTest, SaveRoundTripAndBackup) {
  const std::string old = "; keep me\n[A]\n  x = 1 ; note\n\n[B]\r\ny=2\r\n";
  ProfileHandle *h = OpenText(old);
  ASSERT_NE(nullptr, h);
  ASSERT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, "B", "y", "3"));
  ASSERT_EQ(1, ProfileSave(h, path.c_str()));
  EXPECT_EQ("; keep me\n[A]\n  x = 1 ; note\n\n[B]\r\ny=3\r\n", ReadWholeFile(path));
  EXPECT_EQ(old, ReadWholeFile(dir + "/test.BAK"));
  EXPECT_EQ("", TempFilesLeft());

  // A new file is written without a backup.
  const std::string fresh = dir + "/fresh.ini";
  h = ProfileOpen(fresh.c_str());
  ASSERT_NE(nullptr, h);
  ProfileWriteString(h, "S", "K", "v");
  ASSERT_EQ(1, ProfileSave(h, fresh.c_str()));
  EXPECT_EQ("[S]\r\nK=v\r\n", ReadWholeFile(fresh));
  FindRecord rec;
  EXPECT_EQ(1, FindFirst((dir + "/fresh.BAK").c_str(), &rec));
}

// A profile whose backup name is its own name ("x.bak") keeps its only copy
// until the new text is in place.
TEST_F(ProfileTest, SaveOverOwnBackupName) {
  const std::string bak = dir + "/x.BAK";
  WriteWholeFile(bak, "[S]\r\nK=old\r\n");
  ProfileHandle *h = ProfileOpen(bak.c_str());
  ASSERT_NE(nullptr, h);
  ProfileWriteString(h, "S", "K", "new");
  ASSERT_EQ(1, ProfileSave(h, bak.c_str()));
  EXPECT_EQ("[S]\r\nK=new\r\n", ReadWholeFile(bak));
  EXPECT_EQ("", TempFilesLeft());

  // And when the last rename fails, the old text is back under its name.
  h = ProfileOpen(bak.c_str());
  ASSERT_NE(nullptr, h);
  ProfileWriteString(h, "S", "K", "newer");
  FaultInject(FAULT_RENAME, 1, BVERR_ACCESS_DENIED);
  EXPECT_EQ(0, ProfileSave(h, bak.c_str()));
  FaultReset();
  EXPECT_EQ("[S]\r\nK=new\r\n", ReadWholeFile(bak));
  EXPECT_EQ("", TempFilesLeft());
}

// Every call a save makes is failed in turn: a failed save leaves the old
// file whole under its own name and no temporary file; a save that reports
// success has written the new text and the old one as ".BAK".
TEST_F(ProfileTest, SaveFailingAtEachStep) {
  const std::string old = "[S]\r\nK=old\r\n", oldBak = "previous backup\r\n";
  const std::string bakPath = dir + "/test.BAK";
  const int kinds[] = {FAULT_OPEN,   FAULT_WRITE, FAULT_CLOSE, FAULT_RENAME,
                       FAULT_DELETE, FAULT_FIND,  FAULT_LINK,  FAULT_FLUSH};
  const char *names[] = {"open", "write", "close", "rename", "delete", "find", "link", "flush"};
  const int kindCount = 8;

  // Count the calls of one save that goes through.
  WriteWholeFile(path, old);
  WriteWholeFile(bakPath, oldBak);
  ProfileHandle *h = ProfileOpen(path.c_str());
  ASSERT_NE(nullptr, h);
  ProfileWriteString(h, "S", "K", std::string(3000, 'n').c_str());
  ProfileWriteString(h, "S", "K", "new");
  FaultStart();
  ASSERT_EQ(1, ProfileSave(h, path.c_str()));
  int32_t counts[kindCount];
  for (int i = 0; i < kindCount; i++) counts[i] = FaultCount(kinds[i]);
  FaultReset();
  EXPECT_GE(counts[3], 1);  // the new one into place
  EXPECT_GE(counts[6], 1);  // the old one's second name ".BAK"

  for (int i = 0; i < kindCount; i++) {
    for (int32_t k = 1; k <= counts[i] + 1; k++) {
      SCOPED_TRACE(std::string(names[i]) + " call " + std::to_string(k));
      WriteWholeFile(path, old);
      WriteWholeFile(bakPath, oldBak);
      h = ProfileOpen(path.c_str());
      ASSERT_NE(nullptr, h);
      ProfileWriteString(h, "S", "K", "new");
      FaultInject(kinds[i], k, BVERR_ACCESS_DENIED);
      int rc = ProfileSave(h, path.c_str());
      FaultReset();
      if (rc) {
        EXPECT_EQ("[S]\r\nK=new\r\n", ReadWholeFile(path));
        EXPECT_EQ(old, ReadWholeFile(bakPath));
      } else {
        EXPECT_EQ(old, ReadWholeFile(path));
      }
      EXPECT_EQ("", TempFilesLeft());
    }
  }

  // A full disk: the temporary file is short, the old file stays.
  WriteWholeFile(path, old);
  h = ProfileOpen(path.c_str());
  ASSERT_NE(nullptr, h);
  ProfileWriteString(h, "S", "K", "new");
  FaultShortWrite(1, 3);
  EXPECT_EQ(0, ProfileSave(h, path.c_str()));
  FaultReset();
  EXPECT_EQ(old, ReadWholeFile(path));
  EXPECT_EQ("", TempFilesLeft());
}

// A save stopped after any of its calls (the program or the machine stops
// there) leaves the whole old or the whole new profile under its name.
TEST_F(ProfileTest, SaveStoppedAnywhereLeavesOldOrNew) {
  const std::string old = "[S]\r\nK=old\r\n", fresh = "[S]\r\nK=new\r\n";
  WriteWholeFile(path, old);
  ProfileHandle *h = ProfileOpen(path.c_str());
  ASSERT_NE(nullptr, h);
  ProfileWriteString(h, "S", "K", "new");
  FaultStart();
  ASSERT_EQ(1, ProfileSave(h, path.c_str()));
  int32_t total = FaultTotal();
  FaultReset();
  for (int32_t n = 0; n < total; n++) {
    SCOPED_TRACE("stopped after call " + std::to_string(n));
    WriteWholeFile(path, old);
    h = ProfileOpen(path.c_str());
    ASSERT_NE(nullptr, h);
    ProfileWriteString(h, "S", "K", "new");
    FaultStopAfter(n);
    ProfileSave(h, path.c_str());
    FaultReset();
    std::string now = ReadWholeFile(path);
    EXPECT_TRUE(now == old || now == fresh) << "the name holds \"" << now << "\"";
  }
}

// A text grown past what the reader accepts is not written out.
TEST_F(ProfileTest, SaveRefusesTextTheReaderWouldRefuse) {
  std::string text = ";" + std::string(PROFILE_MAX_FILE - 2, 'x');  // no LF: CR LF is added
  WriteWholeFile(path, text);
  ProfileHandle *h = ProfileOpen(path.c_str());
  ASSERT_NE(nullptr, h);
  EXPECT_EQ((uint32_t)PROFILE_MAX_FILE + 1, h->length);
  EXPECT_EQ(0, ProfileSave(h, path.c_str()));
  EXPECT_EQ(text, ReadWholeFile(path));
}

// Random writes against a plain map, saved and reopened now and then.
TEST_F(ProfileTest, RandomWritesAgainstAModel) {
  std::mt19937 rng(1234);
  std::map<std::string, std::map<std::string, std::string>> model;
  WriteWholeFile(path, "; model\r\n");
  ProfileHandle *h = ProfileOpen(path.c_str());
  ASSERT_NE(nullptr, h);
  const char *sections[] = {"A", "b", "Sect", "漢字"};
  const char *keys[] = {"k", "K2", "key", "x", "値"};
  for (int step = 0; step < 2000; step++) {
    std::string s = sections[rng() % 4], k = keys[rng() % 5];
    std::string v = std::string(rng() % 20, (char)('a' + rng() % 26));
    ASSERT_EQ(PROFILE_WRITTEN, ProfileWriteString(h, s.c_str(), k.c_str(), v.c_str()));
    ASSERT_EQ(0, ProfileCheck(h));
    model[s][k] = v;
    if (step % 250 == 249) {
      ASSERT_EQ(1, ProfileSave(h, path.c_str()));
      h = ProfileOpen(path.c_str());
      ASSERT_NE(nullptr, h);
      for (auto &sec : model)
        for (auto &kv : sec.second)
          ASSERT_EQ(kv.second, Read(h, sec.first.c_str(), kv.first.c_str())) << step;
    }
  }
  ProfileClose(h);
}

}  // namespace
