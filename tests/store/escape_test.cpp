// The 0xFF escape of Japanese mode and the double-byte boundary test: every
// byte value alone and before every other byte, lead bytes at the end of a
// record, round trips, and CharKindAt over stored text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/sub.h"
#include "lib/wstr.h"

namespace {

bool isLead(int c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool isTrail(int c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

std::string escape(const std::string &raw) {
  std::vector<uint8_t> out(2 * raw.size() + 1);
  int n = EscapeLineBytes((const uint8_t *)raw.data(), (int)raw.size(), out.data());
  return std::string((const char *)out.data(), (size_t)n);
}

std::string unescape(const std::string &text) {
  std::vector<uint8_t> out(text.size() + 1);
  int n = UnescapeLineBytes((const uint8_t *)text.data(), (int)text.size(), out.data());
  return std::string((const char *)out.data(), (size_t)n);
}

int fileBytes(const std::string &text) {
  return FileByteCount((const uint8_t *)text.data(), (int)text.size());
}

TEST(EscapeTest, JapaneseModeIsOn) { EXPECT_TRUE(IsJapaneseMode()); }

// Each byte alone, as the last byte of a record: 0x80, 0xFD-0xFF and every
// lead byte (no trail byte follows) are escaped; the rest stand as they are.
TEST(EscapeTest, EveryByteAloneAtTheEndOfARecord) {
  for (int c = 0; c < 256; c++) {
    std::string raw(1, (char)c);
    std::string want = (c == 0x80 || c >= 0xFD || isLead(c)) ? std::string("\xFF") + raw : raw;
    std::string got = escape(raw);
    EXPECT_EQ(got, want) << "byte " << c;
    EXPECT_EQ(unescape(got), raw) << "byte " << c;
    EXPECT_EQ(fileBytes(got), 1) << "byte " << c;
    // After text, the lone lead byte at the record end is escaped all the same.
    EXPECT_EQ(escape("ab" + raw), "ab" + want) << "byte " << c;
  }
}

// Every lead byte before every byte: a trail byte makes one character, any
// other byte leaves the lead escaped and is then taken on its own.
TEST(EscapeTest, EveryLeadBeforeEveryByte) {
  for (int lead = 0; lead < 256; lead++) {
    if (!isLead(lead)) continue;
    for (int next = 0; next < 256; next++) {
      std::string raw = {(char)lead, (char)next};
      std::string got = escape(raw);
      std::string want;
      if (isTrail(next)) {
        want = raw;
      } else {
        std::string second(1, (char)next);
        want = std::string("\xFF") + (char)lead + escape(second);
      }
      ASSERT_EQ(got, want) << lead << " " << next;
      ASSERT_EQ(unescape(got), raw) << lead << " " << next;
      ASSERT_EQ(fileBytes(got), 2) << lead << " " << next;
    }
  }
}

TEST(EscapeTest, KnownLines) {
  static const struct { const char *id, *raw, *stored; } cases[] = {
      {"ascii", "abc", "abc"},
      {"kanji", "\x88\x9F\x88\xA0", "\x88\x9F\x88\xA0"},
      {"kanji with trail 0x5C", "\x95\x5C", "\x95\x5C"},
      {"half-width kana", "\xB1\xB2", "\xB1\xB2"},
      {"lead then a letter is a pair", "\x82" "a", "\x82" "a"},
      {"lead then blank", "\x82 ", "\xFF\x82 "},
      {"lead then 0xFD", "\x82\xFD", "\xFF\x82\xFF\xFD"},
      {"lead then tab then kanji", "\x82\t\x82\xA0", "\xFF\x82\t\x82\xA0"},
      {"0xFF in text", "a\xFFz", "a\xFF\xFFz"},
      {"0xFD 0xFE", "\xFD\xFE", "\xFF\xFD\xFF\xFE"},
      {"lead at the end after kanji", "\x88\x9F\x88", "\x88\x9F\xFF\x88"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(escape(c.raw), c.stored) << c.id;
    EXPECT_EQ(unescape(c.stored), c.raw) << c.id;
  }
}

// Random raw bytes: unescaping gives them back, the file-byte count is the
// raw length, and no cut that CharKindAt calls safe falls inside a pair.
TEST(EscapeTest, RandomRoundTripsAndBoundaries) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; round++) {
    std::string raw(rng() % 40, 0);
    for (char &c : raw) c = (char)(rng() % 4 ? 0x80 + rng() % 0x80 : rng() & 0xFF);
    std::string stored = escape(raw);
    ASSERT_EQ(unescape(stored), raw);
    ASSERT_EQ(fileBytes(stored), (int)raw.size());
    // The character starts of the stored text, by walking it.
    std::vector<bool> start(stored.size() + 1, false);
    for (size_t i = 0; i <= stored.size();) {
      start[i] = true;
      if (i == stored.size()) break;
      uint8_t c = (uint8_t)stored[i];
      i += (IsSjisLead(c) || c == 0xFF) && i + 1 < stored.size() ? 2 : 1;
    }
    for (size_t n = 1; n <= stored.size(); n++)
      ASSERT_EQ(CharKindAt((const uint8_t *)stored.data(), (int)n), start[n] ? 1 : 2)
          << "round " << round << " n " << n;
  }
}

TEST(EscapeTest, CharKindAtCases) {
  static const struct { const char *id, *text; int n, want; } cases[] = {
      {"ascii then kanji: lead is last", "a\x82\xA0", 2, 2},
      {"ascii then kanji: whole", "a\x82\xA0", 3, 1},
      {"after ascii", "ab", 1, 1},
      {"escape prefix last", "a\xFF\x80", 2, 2},
      {"after an escape pair", "\xFF\x80z", 2, 1},
      {"long run of kanji, cut inside", "\x88\x9F\x88\xA0\x88\xA1\x88\xA2\x88\xA3", 5, 2},
      {"long run of kanji, cut between", "\x88\x9F\x88\xA0\x88\xA1\x88\xA2\x88\xA3", 6, 1},
      {"lead-valued trail", "\x88\x88\x88\x88", 3, 2},
      {"lead-valued trail, even", "\x88\x88\x88\x88", 2, 1},
      {"kana is single", "\xB1\xB1", 1, 1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CharKindAt((const uint8_t *)c.text, c.n), c.want) << c.id;
}

}  // namespace
