// wwindow, host side: no Windows here.  The word says NT 6.1, what the
// product meets under Wine, so platform-free callers take the same paths
// as in the product's tests.
#include "lib/wwindow.h"

uint32_t WindowsVersionWord(void) { return 0x0106; }
