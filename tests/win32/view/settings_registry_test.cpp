// The settings store in registry mode against Wine's real registry, read
// back and prepared with the Win32 API.  Each test uses a set of its own and
// removes it first.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "editor/view/settings.h"

namespace {

void DeleteTree(HKEY parent, const char *name) {
  HKEY key;
  if (RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  char sub[256];
  DWORD n = sizeof sub;
  while (RegEnumKeyExA(key, 0, sub, &n, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    DeleteTree(key, sub);
    n = sizeof sub;
  }
  RegCloseKey(key);
  RegDeleteKeyA(parent, name);
}

std::string SetPath(int set, const char *section = nullptr) {
  std::string p = "Software\\tovelu\\BV\\" + std::to_string(set);
  if (section) p += std::string("\\") + section;
  return p;
}

// The raw value: its type and bytes, or type 0 when it is absent.
struct Raw {
  DWORD type = 0;
  std::string bytes;
};
Raw QueryRaw(int set, const char *section, const char *name) {
  Raw r;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, SetPath(set, section).c_str(), 0, KEY_READ, &key))
    return r;
  char buf[1024];
  DWORD n = sizeof buf;
  if (RegQueryValueExA(key, name, nullptr, &r.type, (BYTE *)buf, &n) == ERROR_SUCCESS)
    r.bytes.assign(buf, n);
  else
    r.type = 0;
  RegCloseKey(key);
  return r;
}

void PutRaw(int set, const char *section, const char *name, DWORD type, const void *data,
            DWORD n) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, SetPath(set, section).c_str(), 0,
                                           nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, type, (const BYTE *)data, n));
  RegCloseKey(key);
}

std::string Read(ProfileHandle *h, const char *section, const char *key, int size = 256) {
  char out[256] = "garbage";
  SettingsReadString(h, section, key, out, size);
  return out;
}

struct RegistryTest : ::testing::Test {
  int set = 0;
  void Use(int n) {
    set = n;
    DeleteTree(HKEY_CURRENT_USER, SetPath(n).c_str());
    RegistryLoadNum = n;
  }
  void TearDown() override {
    RegistryLoadNum = 0;
    if (set) DeleteTree(HKEY_CURRENT_USER, SetPath(set).c_str());
  }
};

// One key per section, REG_SZ values with their terminator, "" staying in
// the open key, and the time that makes the set exist.
TEST_F(RegistryTest, WritesOneKeyPerSection) {
  Use(71);
  EXPECT_EQ(0, RegistrySetExists(71));
  ProfileHandle *h = SettingsOpenWrite("ignored.ini");
  ASSERT_NE(nullptr, h);
  SettingsWriteString(h, "Mode", "TabSize", "8");
  SettingsWriteString(h, "", "ShowEOF", "FALSE");
  SettingsWriteString(h, "Font", "Name", "ＭＳ ゴシック");
  SettingsWriteString(h, "", "Size", "");
  WriteSystemTime(h);
  EXPECT_EQ(1, SettingsCloseSave(h, "ignored.ini"));

  Raw f = QueryRaw(71, "Mode", "ShowEOF");
  EXPECT_EQ((DWORD)REG_SZ, f.type);
  EXPECT_EQ(std::string("FALSE", 6), f.bytes);  // 6 bytes: the text and its 0
  EXPECT_EQ(std::string("8", 2), QueryRaw(71, "Mode", "TabSize").bytes);
  EXPECT_EQ(std::string("ＭＳ ゴシック") + '\0', QueryRaw(71, "Font", "Name").bytes);
  EXPECT_EQ(std::string(1, '\0'), QueryRaw(71, "Font", "Size").bytes);
  EXPECT_EQ(0u, QueryRaw(71, "Mode", "Size").type);
  Raw t = QueryRaw(71, "System", "time");
  EXPECT_EQ(18u, t.bytes.size());
  EXPECT_EQ(1, RegistrySetExists(71));
  EXPECT_EQ(0, RegistrySetExists(72));
}

TEST_F(RegistryTest, ReadsAndTheEmptySectionRule) {
  Use(73);
  PutRaw(73, "Mode", "TabSize", REG_SZ, "4", 2);
  PutRaw(73, "Mode", "NoZero", REG_SZ, "abc", 3);  // stored without its terminator
  PutRaw(73, "Mode", "Long", REG_SZ, "0123456789", 11);
  DWORD word = 5;
  PutRaw(73, "Mode", "Word", REG_DWORD, &word, 4);
  PutRaw(73, nullptr, "Own", REG_SZ, "set key", 8);
  PutRaw(73, "Print", "Lines", REG_SZ, "66", 3);

  // A set with sections but no System counts as missing.
  EXPECT_EQ(0, RegistrySetExists(73));

  // "" as the first call on a new handle reads the set's own key.
  ProfileHandle *h = SettingsOpenRead("ignored.ini");
  ASSERT_NE(nullptr, h);
  EXPECT_EQ("set key", Read(h, "", "Own"));
  EXPECT_EQ("4", Read(h, "Mode", "TabSize"));
  EXPECT_EQ("abc", Read(h, "", "NoZero"));
  EXPECT_EQ("", Read(h, "", "Long", 10));  // does not fit with its terminator
  EXPECT_EQ("0123456789", Read(h, "", "Long", 11));
  EXPECT_EQ("", Read(h, "", "Word"));      // not a string
  EXPECT_EQ("", Read(h, "", "Absent"));
  EXPECT_EQ("", Read(h, "Color", "Back"));  // no such section
  SettingsClose(h);
}

// After a section that is not there, "" keys are that section's (absent),
// not those of the section read before it.
TEST_F(RegistryTest, MissingSectionIsNotThePreviousOne) {
  Use(74);
  PutRaw(74, "Print", "Lines", REG_SZ, "66", 3);
  ProfileHandle *h = SettingsOpenRead("ignored.ini");
  ASSERT_NE(nullptr, h);
  EXPECT_EQ("66", Read(h, "Print", "Lines"));
  EXPECT_EQ("", Read(h, "Print1", "Lines"));
  EXPECT_EQ("", Read(h, "", "Lines"));
  EXPECT_EQ("66", Read(h, "Print", "Lines"));
  EXPECT_EQ("66", Read(h, "", "Lines"));
  SettingsClose(h);

  // A section whose key cannot be made drops its "" writes too.
  ProfileHandle *w = SettingsOpenWrite("ignored.ini");
  ASSERT_NE(nullptr, w);
  SettingsWriteString(w, "Print", "Lines", "60");
  std::string tooLong(300, 'p');
  SettingsWriteString(w, tooLong.c_str(), "Lines", "1");
  SettingsWriteString(w, "", "Lines", "2");
  EXPECT_EQ(1, SettingsCloseSave(w, "ignored.ini"));
  EXPECT_EQ(std::string("60", 3), QueryRaw(74, "Print", "Lines").bytes);
}

}  // namespace
