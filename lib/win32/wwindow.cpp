// wwindow, Win32 side: the version word as GetVersion reports it.
#include <windows.h>

#include "lib/wwindow.h"

uint32_t WindowsVersionWord(void) { return (uint32_t)GetVersion(); }
