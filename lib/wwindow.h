// wwindow -- which Windows this is, from the system's version word: bits 0-7
// the major version, 8-15 the minor version, bit 31 set on Windows 9x.
#ifndef BV_WWINDOW_H
#define BV_WWINDOW_H

#include <cstdint>

// 0 or 1, for the running system.
int IsWindows4(void);      // major version 4 or later (95, NT 4 and after)
int IsWindowsNT(void);     // the NT line
int IsWindowsNT351(void);  // NT 3.51 (major 3, minor above 50)
int IsWindowsNT4(void);    // NT, major version 4 or later

// The same tests on a given version word.
int VersionIsWindows4(uint32_t word);
int VersionIsWindowsNT(uint32_t word);
int VersionIsWindowsNT351(uint32_t word);
int VersionIsWindowsNT4(uint32_t word);

// The system's side: the running system's version word.
uint32_t WindowsVersionWord(void);

#endif
