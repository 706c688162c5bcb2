// wwindow -- the version tests.  Stateless: each test decodes the word the
// system's side (win32/wwindow.cpp, posix/wwindow.cpp) reports.
#include "lib/wwindow.h"

#include "lib/modid.h"

// The tests without an argument fetch the version word anew on each call and pass it to their
// VersionIs counterparts, which hold the rules.
MODULE_ID("wwindow", 1);

static unsigned Major(uint32_t w) { return w & 0xFF; }
static unsigned Minor(uint32_t w) { return (w >> 8) & 0xFF; }

// Bit 31 is not looked at, so both Windows lines can pass.
int VersionIsWindows4(uint32_t w) { return Major(w) > 3; }
int VersionIsWindowsNT(uint32_t w) { return (w & 0x80000000u) == 0; }
// 0x3333 & 0xFF is not 3 and fails; 0x3303 gives major 3, minor 51 and passes.
int VersionIsWindowsNT351(uint32_t w) {
  return VersionIsWindowsNT(w) && Major(w) == 3 && Minor(w) > 50;
}
int VersionIsWindowsNT4(uint32_t w) { return VersionIsWindowsNT(w) && Major(w) > 3; }

int IsWindows4(void) { return VersionIsWindows4(WindowsVersionWord()); }
int IsWindowsNT(void) { return VersionIsWindowsNT(WindowsVersionWord()); }
int IsWindowsNT351(void) { return VersionIsWindowsNT351(WindowsVersionWord()); }
int IsWindowsNT4(void) { return VersionIsWindowsNT4(WindowsVersionWord()); }
