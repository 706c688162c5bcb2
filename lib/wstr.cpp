// wstr -- the Shift-JIS character-class table and the string routines that
// walk strings by it.
// Owns: SjisCharClass (read-only after start-up except for SjisDoubleByteOff)
// and the static buffer of NumberWithCommas.
// Invariants:
//   (1) every walk steps two bytes over a lead byte and one over any other,
//       and never steps past the terminator, so a result pointer or cut is
//       always a character start;
//   (2) the routines test only CC_LEAD; once it is cleared every byte is a
//       character and they behave like their single-byte counterparts.
// Uses only the standard library: no window, no file.
#include "lib/wstr.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "lib/modid.h"

MODULE_ID("wstr", 1);

// clang-format off
unsigned char SjisCharClass[256] = {
  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 0_
  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 1_
  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 2_
  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 3_
  0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,  // 4_
  0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,  // 5_
  0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,  // 6_
  0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x00,  // 7_
  0x08, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C,  // 8_
  0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C,  // 9_
  0x08, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,  // A_
  0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,  // B_
  0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,  // C_
  0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,  // D_
  0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C,  // E_
  0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x00, 0x00, 0x00,  // F_
};
// clang-format on

// Room for any long with its commas: 19 digits, 6 commas, a sign.
static char CommaBuffer[32];

void SjisDoubleByteOff() {
  for (unsigned char &e : SjisCharClass) e &= 0xF0;
}

// Length of the character at p: 2 for a lead byte with a trail, else 1.  A
// lead byte directly before the terminator counts as a character of its own,
// so no walk steps over the terminator.
static int CharLen(const char *p) {
  return IsSjisLead((unsigned char)p[0]) && p[1] != 0 ? 2 : 1;
}

char *SjisStrChr(const char *s, int c) {
  unsigned char want = (unsigned char)c;
  for (const char *p = s;; p += CharLen(p)) {
    if ((unsigned char)*p == want) return const_cast<char *>(p);
    if (*p == 0) return nullptr;
  }
}

// One walk keeping the last hit: the same answer as repeating SjisStrChr
// after each hit for a single-byte c, and never a trail byte for a lead c.
char *SjisStrRChr(const char *s, int c) {
  unsigned char want = (unsigned char)c;
  const char *last = nullptr;
  for (const char *p = s;; p += CharLen(p)) {
    if ((unsigned char)*p == want) last = p;
    if (*p == 0) return const_cast<char *>(last);
  }
}

// Walks s and applies fold to every single-byte character.
static char *FoldCase(char *s, char from, char to) {
  for (char *p = s; *p != 0;) {
    if (IsSjisLead((unsigned char)*p)) {
      if (p[1] == 0) break;  // lone lead byte at the end
      p += 2;
      continue;
    }
    if (*p >= from && *p <= from + 25) *p = (char)(*p - from + to);
    p++;
  }
  return s;
}

char *SjisStrUpr(char *s) { return FoldCase(s, 'a', 'A'); }
char *SjisStrLwr(char *s) { return FoldCase(s, 'A', 'a'); }

int LastChar(const char *s) {
  size_t n = strlen(s);
  return n == 0 ? 0 : (unsigned char)s[n - 1];
}

int SetLastChar(char *s, int b) {
  size_t n = strlen(s);
  if (n == 0) return -1;
  s[n - 1] = (char)b;
  return (int)(n - 1);
}

char *SjisTruncate(char *s, int n) {
  int p = 0;
  while (p < n) {
    if (s[p] == 0) return s;  // shorter than n: unchanged
    if (IsSjisLead((unsigned char)s[p])) {
      if (p == n - 1) break;  // the character would cross n: cut before it
      if (s[p + 1] == 0) return s;
      p += 2;
    } else {
      p++;
    }
  }
  s[p] = 0;
  return s;
}

char *StrPrepend(char *buf, const char *text) {
  size_t n = strlen(text);
  memmove(buf + n, buf, strlen(buf) + 1);
  memcpy(buf, text, n);
  return buf;
}

// The plain walk of SjisBoundary: 2 when a lead byte sits at n - 1.
static int BoundaryWalk(const char *s, int n) {
  int p = 0;
  while (p < n) {
    if (s[p] == 0) return 1;
    p += IsSjisLead((unsigned char)s[p]) ? 2 : 1;
  }
  return p == n + 1 ? 2 : 1;
}

// Called with large n in long lines, so it looks for a nearby byte that
// proves a character start before falling back to a walk from the start.
// A byte <= 0x80 is never a lead byte, and if it is a trail byte it ends its
// character: either way the byte after it starts a character.
int SjisBoundary(const char *s, int n) {
  if (n <= 0) return 1;
  if (n >= 2) {
    if ((unsigned char)s[n - 1] <= 0x80) return 1;
    if ((unsigned char)s[n - 2] <= 0x80) return BoundaryWalk(s + n - 1, 1);
    int half = n / 2;
    if ((unsigned char)s[half] <= 0x80) return BoundaryWalk(s + half + 1, n - half - 1);
  }
  return BoundaryWalk(s, n);
}

const char *NumberWithCommas(long v) {
  char digits[24];
  int len = snprintf(digits, sizeof digits, "%ld", v);
  // A sign stays in front and is not counted in the groups of three.
  int first = digits[0] == '-' ? 1 : 0;
  char *out = CommaBuffer;
  for (int i = 0; i < len; i++) {
    if (i > first && (len - i) % 3 == 0) *out++ = ',';
    *out++ = digits[i];
  }
  *out = 0;
  return CommaBuffer;
}

void GetLocalDateTime(LocalDate *date, LocalTime *time) {
  using namespace std::chrono;
  system_clock::time_point now = system_clock::now();
  time_t secs = system_clock::to_time_t(now);
  // to_time_t may round; take the milliseconds from the whole seconds it gave.
  int64_t ms = duration_cast<milliseconds>(now - system_clock::from_time_t(secs)).count();
  if (ms < 0) {
    secs -= 1;
    ms += 1000;
  }
  struct tm *lt = localtime(&secs);
  struct tm local = lt ? *lt : tm{};  // a clock the C library cannot place
  if (date) {
    date->day = (uint8_t)local.tm_mday;
    date->month = (uint8_t)(local.tm_mon + 1);
    date->year = (uint32_t)(local.tm_year + 1900);
    date->dayOfWeek = (uint8_t)local.tm_wday;
  }
  if (time) {
    time->hour = (uint8_t)local.tm_hour;
    time->minute = (uint8_t)local.tm_min;
    time->second = (uint8_t)local.tm_sec;
    time->hundredths = (uint8_t)(ms / 10);
  }
}
