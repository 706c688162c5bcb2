// wstr -- Shift-JIS aware string routines: search, cut, case-fold and format
// strings without ever splitting a double-byte character.
//
// All strings are zero-terminated byte strings.  A character start is a byte
// reached by walking from the start of the string, stepping two bytes over
// every lead byte.
#ifndef BV_WSTR_H
#define BV_WSTR_H

#include <cstdint>

// Character-class table, one byte per code.  Only CC_LEAD is tested by the
// routines here; the other bits serve callers (kana tests, trail checks).
// 0x00-0x3F, 0x7F and 0xFD-0xFF carry no bit.
enum {
  CC_KANA = 0x01,        // single-byte katakana 0xA6-0xDF
  CC_KANA_PUNCT = 0x02,  // single-byte kana punctuation 0xA1-0xA5
  CC_LEAD = 0x04,        // lead byte 0x81-0x9F, 0xE0-0xFC
  CC_TRAIL = 0x08,       // trail byte 0x40-0x7E, 0x80-0xFC
};
extern unsigned char SjisCharClass[256];

inline bool IsSjisLead(unsigned char c) { return (SjisCharClass[c] & CC_LEAD) != 0; }
inline bool IsSjisTrail(unsigned char c) { return (SjisCharClass[c] & CC_TRAIL) != 0; }

// Switches double-byte handling off for the rest of the run (option -E): every
// byte becomes a character of its own.
void SjisDoubleByteOff();

struct LocalDate {
  uint8_t day;        // 1-31
  uint8_t month;      // 1-12
  uint32_t year;      // full year
  uint8_t dayOfWeek;  // 0 = Sunday
} __attribute__((packed));
static_assert(sizeof(LocalDate) == 7, "date record is 7 packed bytes");

struct LocalTime {
  uint8_t hour, minute, second, hundredths;  // hundredths = milliseconds / 10
};
static_assert(sizeof(LocalTime) == 4, "time record is 4 bytes");

// First (last) character start equal to byte c, else null.  A trail byte
// equal to c (0x5C inside a kanji) never matches.
char *SjisStrChr(const char *s, int c);
char *SjisStrRChr(const char *s, int c);
// Upper-/lower-case the ASCII letters in place; double-byte characters are
// left alone.  Return s.
char *SjisStrUpr(char *s);
char *SjisStrLwr(char *s);
// The last byte of s, 0 when s is empty.
int LastChar(const char *s);
// Overwrites the last byte with b (0 removes it); returns the index written,
// or -1 for an empty string (left alone).
int SetLastChar(char *s, int b);
// Cuts s to at most n bytes without splitting a character; a lead byte at
// n - 1 goes with its character.  s must hold n + 1 bytes.  Returns s.
char *SjisTruncate(char *s, int n);
// Inserts text in front of buf's string; buf must have room.  Returns buf.
char *StrPrepend(char *buf, const char *text);
// 2 when the character starting at byte n - 1 is double-byte, else 1.
// n is at most strlen(s) + 1.
int SjisBoundary(const char *s, int n);
// v's decimal digits grouped by ',' in threes, in a static buffer that the
// next call overwrites.
const char *NumberWithCommas(long v);
// Fills the records given (either may be null) from the local clock.
void GetLocalDateTime(LocalDate *date, LocalTime *time);

#endif
