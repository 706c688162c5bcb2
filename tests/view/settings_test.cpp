// Tests of the settings store in profile mode (both builds) and of the
// registry mode's rules where no registry answers (the host).
#include <gtest/gtest.h>

#include <string>

#include "editor/view/settings.h"
#include "tests/support/testutil.h"

namespace {

std::string Read(ProfileHandle *h, const char *section, const char *key) {
  char out[256] = "garbage";
  SettingsReadString(h, section, key, out, sizeof out);
  return out;
}

struct SettingsTest : ::testing::Test {
  std::string dir, path;
  void SetUp() override {
    RegistryLoadNum = 0;
    dir = TestTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    path = dir + "/BVW.INI";
  }
  void TearDown() override { RegistryLoadNum = 0; }
};

// Written at exit, read at the next start: sections named once, then "".
TEST_F(SettingsTest, ProfileModeRoundTrip) {
  EXPECT_EQ(nullptr, SettingsOpenRead(path.c_str()));  // no profile yet: defaults

  ProfileHandle *w = SettingsOpenWrite(path.c_str());
  ASSERT_NE(nullptr, w);
  SettingsWriteString(w, "Mode", "TabSize", "8");
  SettingsWriteString(w, "", "ShowEOF", "FALSE");
  SettingsWriteString(w, "Font", "Name", "ＭＳ ゴシック");
  SettingsWriteString(w, "", "Size", "12");
  WriteSystemTime(w);
  ASSERT_EQ(1, SettingsCloseSave(w, path.c_str()));

  std::string text = ReadWholeFile(path);
  EXPECT_EQ(0u, text.find("[Mode]\r\nTabSize=8\r\nShowEOF=FALSE\r\n[Font]\r\nName=ＭＳ ゴシック\r\n"
                          "Size=12\r\n[System]\r\ntime="));

  ProfileHandle *r = SettingsOpenRead(path.c_str());
  ASSERT_NE(nullptr, r);
  EXPECT_EQ("8", Read(r, "Mode", "TabSize"));
  EXPECT_EQ("FALSE", Read(r, "", "ShowEOF"));
  EXPECT_EQ("", Read(r, "", "Size"));  // Size is in Font, not Mode
  EXPECT_EQ("12", Read(r, "Font", "Size"));
  EXPECT_EQ(17u, Read(r, "System", "time").size());
  EXPECT_EQ("", Read(r, "Color", "Back"));
  SettingsClose(r);
}

// A profile that cannot be written reports it.
TEST_F(SettingsTest, ProfileModeSaveFailure) {
  std::string bad = dir + "/no such dir/BVW.INI";
  ProfileHandle *w = SettingsOpenWrite(bad.c_str());
  ASSERT_NE(nullptr, w);
  SettingsWriteString(w, "Mode", "A", "1");
  EXPECT_EQ(0, SettingsCloseSave(w, bad.c_str()));
  EXPECT_EQ(0, SettingsCloseSave(nullptr, bad.c_str()));
}

TEST_F(SettingsTest, TimeText) {
  static const struct {
    uint32_t year;
    uint8_t month, day, hour, minute, second;
    const char *want;
  } cases[] = {
      {1997, 6, 3, 9, 5, 7, "97/ 6/ 3 09:05:07"},
      {2000, 12, 31, 23, 59, 59, " 0/12/31 23:59:59"},
      {2026, 1, 10, 0, 0, 0, "26/ 1/10 00:00:00"},
  };
  for (const auto &c : cases) {
    LocalDate d = {};
    d.day = c.day;
    d.month = c.month;
    d.year = c.year;
    LocalTime t = {c.hour, c.minute, c.second, 0};
    char out[SETTINGS_TIME_SIZE];
    SettingsTimeText(&d, &t, out);
    EXPECT_STREQ(c.want, out);
  }
}

}  // namespace
