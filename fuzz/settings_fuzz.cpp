// Fuzz target for the settings tables: the input is decoded into a profile
// text of section headers, key lines of the tables' own keys with values from
// a list of the interesting ones, and raw bytes; it is read as section Mode
// and as the ten format settings.  Checks: every flag is 0 or 1,
// every integer lies in its range or is its default, every text ends inside
// its buffer, Share takes only its three forms, and the format records keep
// their rules; then what was read is written to a new file and read again
// with the same values, and writing that gives the same bytes (the frame
// position included).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/commands/formatset.h"
#include "editor/commands/mode.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/store/saveload.h"
#include "tests/support/testutil.h"

namespace {

#define CHECK(c)                                                        \
  do {                                                                  \
    if (!(c)) {                                                         \
      std::fprintf(stderr, "settings_fuzz: %s:%d %s\n", __FILE__, __LINE__, #c); \
      std::abort();                                                     \
    }                                                                   \
  } while (0)

// Section Mode's values, as they stand.
struct ModeValues {
  std::vector<int32_t> numbers;
  std::vector<std::string> texts;
  bool operator==(const ModeValues &o) const { return numbers == o.numbers && texts == o.texts; }
};

ModeValues TakeMode() {
  ModeValues v;
  for (const ProfileFlagKey *r = ModeFlagKeys; r->var; r++) v.numbers.push_back(*r->var);
  for (const ProfileIntKey *r = ModeIntKeys; r->var; r++) v.numbers.push_back(*r->var);
  for (const ProfileTextKey *r = ModeTextKeys; r->buf; r++) v.texts.push_back(r->buf);
  v.numbers.push_back(ShareMode);
  return v;
}

// The variables are reached through the tables only: some of them have
// owners in the window layer, whose objects this target does not pull in.
void CheckMode() {
  for (const ProfileFlagKey *r = ModeFlagKeys; r->var; r++) CHECK(*r->var == 0 || *r->var == 1);
  for (const ProfileIntKey *r = ModeIntKeys; r->var; r++) {
    int32_t n = *r->var;
    bool fixed = (!strcmp(r->key, "AlwaysWinxDot") && n == 100) ||
                 (!strcmp(r->key, "AlwaysWinyDot") && n == 50);
    CHECK((n >= r->min && n <= r->max) || n == r->def || fixed);
  }
  for (const ProfileTextKey *r = ModeTextKeys; r->buf; r++) CHECK(memchr(r->buf, 0, r->size));
  CHECK(ShareMode == 0 || ShareMode == 0x10 || ShareMode == 0x20);
}

void CheckFormats() {
  for (int i = 0; i < FORMAT_SETTINGS; i++) {
    const FormatSetting &s = FormatSettings[i];
    CHECK(memchr(s.patterns, 0, sizeof s.patterns) && memchr(s.comment, 0, sizeof s.comment));
    CHECK(memchr(s.fontName, 0, sizeof s.fontName));
    for (const auto &h : s.help) CHECK(memchr(h, 0, sizeof h));
    for (const auto &c : s.captions) CHECK(memchr(c, 0, sizeof c));
    if (!s.patterns[0]) {
      CHECK(!s.comment[0]);
      continue;
    }
    CHECK(s.settings.tabWidth == 4 || s.settings.tabWidth == 8);
    CHECK(s.settings.lineNumberWidth == 0 || s.settings.lineNumberWidth == 6);
  }
}

std::vector<FormatSetting> TakeFormats() {
  return std::vector<FormatSetting>(FormatSettings, FormatSettings + FORMAT_SETTINGS);
}

// The fields the format store holds, compared setting by setting.
bool SameFormats(const std::vector<FormatSetting> &a, const std::vector<FormatSetting> &b) {
  for (int i = 0; i < FORMAT_SETTINGS; i++) {
    const FormatSetting &x = a[i], &y = b[i];
    if (strcmp(x.patterns, y.patterns) || strcmp(x.comment, y.comment)) return false;
    if (!x.patterns[0]) continue;
    if (strcmp(x.fontName, y.fontName)) return false;
    for (int k = 0; k < DOC_HELP_FILES; k++)
      if (strcmp(x.help[k], y.help[k])) return false;
    for (int k = 0; k < DOC_CAPTIONS; k++)
      if (strcmp(x.captions[k], y.captions[k])) return false;
    for (const FormatFlagKey *r = FormatFlagKeys; r->var; r++) {
      size_t at = (size_t)(r->var - (uint8_t *)&FormatTemplate);
      if (((const uint8_t *)&x.settings)[at] != ((const uint8_t *)&y.settings)[at]) return false;
    }
    for (const FormatIntKey *r = FormatIntKeys; r->var8 || r->var16; r++) {
      const uint8_t *p = r->var8 ? r->var8 : (const uint8_t *)r->var16;
      size_t at = (size_t)(p - (uint8_t *)&FormatTemplate), n = r->var8 ? 1 : 2;
      if (memcmp((const uint8_t *)&x.settings + at, (const uint8_t *)&y.settings + at, n))
        return false;
    }
  }
  return true;
}

struct Input {
  const uint8_t *p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    n--;
    return *p++;
  }
};

const char *const Headers[] = {"[Mode]\r\n", "[mode]\n", "[MODE1]\r\n", "[MODE2]\r\n",
                               "[MODE3]\r\n", "[MODE10]\r\n", "[Mode1]\n", "[Other]\r\n"};
const char *const Values[] = {
    "", "TRUE", "true", "FALSE", "yes", "0", "1", "2", "4", "6", "8", "-1", "3x", "65537",
    "99999999999", "100 50 300 200", "100 50 0 300", "20000 20000 10 10", "-5\t7", "1080",
    "ff", "word\\t,", "a\\\\b,", "\\", ",", "*.c;*.h", "*.txt", "漢字", "\x95\x5c",
    "ab ;c", " lead", "x\ty", "\x88",
};

std::vector<std::string> AllKeys() {
  std::vector<std::string> k;
  for (const ProfileFlagKey *r = ModeFlagKeys; r->var; r++) k.push_back(r->key);
  for (const ProfileIntKey *r = ModeIntKeys; r->var; r++) k.push_back(r->key);
  for (const ProfileTextKey *r = ModeTextKeys; r->buf; r++) k.push_back(r->key);
  for (const FormatFlagKey *r = FormatFlagKeys; r->var; r++) k.push_back(r->key);
  for (const FormatIntKey *r = FormatIntKeys; r->var8 || r->var16; r++) k.push_back(r->key);
  for (const char *x : {"Share", "BVMODE", "BVMODE2", "FrameWindowPos", "File", "Comment",
                        "Fontname", "Help0", "Help4", "Caption0", "Caption4", "caption1"})
    k.push_back(x);
  return k;
}

std::string Decode(const uint8_t *data, size_t size) {
  static const std::vector<std::string> keys = AllKeys();
  Input in{data, size};
  std::string text;
  while (in.n) {
    uint8_t b = in.Byte();
    switch (b % 8) {
      case 0:
        text += Headers[in.Byte() % (sizeof Headers / sizeof Headers[0])];
        break;
      case 6:  // raw bytes
        for (int i = in.Byte() % 16; i > 0 && in.n; i--) text += (char)in.Byte();
        break;
      case 7:
        text += b & 8 ? "; note\r\n" : "\r\n";
        break;
      default: {
        text += keys[(in.Byte() | in.Byte() << 8) % keys.size()];
        text += b & 16 ? " = " : "=";
        text += Values[in.Byte() % (sizeof Values / sizeof Values[0])];
        if (b & 32) text += std::string(in.Byte(), 'v');  // long values
        if (b & 64) text += Values[in.Byte() % (sizeof Values / sizeof Values[0])];
        text += "\r\n";
      }
    }
  }
  return text;
}

void ReadMode(const std::string &path) {
  ProfileHandle *h = SettingsStore.openRead(path.c_str());
  ReadModeSection(h);  // null (no file): the defaults
  if (h) SettingsStore.close(h);
}

void WriteMode(const std::string &path) {
  ProfileHandle *h = SettingsStore.openWrite(path.c_str());
  CHECK(h);
  WriteModeSection(h);
  CHECK(SettingsStore.closeSave(h, path.c_str()) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string dir = TestTempDir("settings_fuzz");
  static const std::string in = dir + "/in.ini", first = dir + "/first.ini",
                           second = dir + "/second.ini";
  std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
  WriteWholeFile(in, Decode(data, size));
  for (const std::string *p : {&first, &second}) std::remove(p->c_str());

  ReadMode(in);
  CheckMode();
  ModeValues read = TakeMode();
  WriteMode(first);
  ReadMode(first);
  CHECK(TakeMode() == read);
  WriteMode(second);
  CHECK(ReadWholeFile(first) == ReadWholeFile(second));

  std::remove(first.c_str());
  std::remove(second.c_str());
  FormatStoreName = in.c_str();
  CHECK(ReadFormatSettings() == 1);
  CheckFormats();
  std::vector<FormatSetting> formats = TakeFormats();
  FormatStoreName = first.c_str();
  WriteFormatSettings();
  CHECK(ReadFormatSettings() == 1);
  CheckFormats();
  CHECK(SameFormats(TakeFormats(), formats));
  FormatStoreName = second.c_str();
  WriteFormatSettings();
  CHECK(ReadWholeFile(first) == ReadWholeFile(second));
  FreeFormatSettings();
  FormatStoreName = nullptr;
  return 0;
}
