// wstr -- Shift-JIS aware string routines: search, cut, case-fold and format
// strings without ever splitting a double-byte character.
#ifndef BV_WSTR_H
#define BV_WSTR_H

#include <cstdint>

// Character-class table, one byte per code.  Only CC_LEAD is tested by the
// routines here; the other bits serve callers (kana tests, trail checks).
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
  uint8_t hour, minute, second, hundredths;
};

char *SjisStrChr(const char *s, int c);
char *SjisStrRChr(const char *s, int c);
char *SjisStrUpr(char *s);
char *SjisStrLwr(char *s);
int LastChar(const char *s);
int SetLastChar(char *s, int b);
char *SjisTruncate(char *s, int n);
char *StrPrepend(char *buf, const char *text);
int SjisBoundary(const char *s, int n);
const char *NumberWithCommas(long v);
void GetLocalDateTime(LocalDate *date, LocalTime *time);

#endif
