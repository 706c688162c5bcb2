// ydlgedt -- the input rules of the edit class "BVExEdit": a field's kind
// comes from its control id, and the kind decides which typed characters
// pass.  The window class itself is in lib/win32/ydlgedt.h.
#ifndef BV_YDLGEDT_H
#define BV_YDLGEDT_H

#include <cstdint>

// Kinds by id % 100 (the sign of the id kept).
enum {
  EXEDIT_PLAIN = 0,       // 0-49: everything
  EXEDIT_NUMBER = 1,      // 50-69: digits
  EXEDIT_FILENAME = 2,    // 70-89: everything; takes a dropped file's path
  EXEDIT_LETTERS = 3,     // 90-98: ASCII letters
  EXEDIT_SIGNED = 4,      // 99: digits, '+' and '-'
  EXEDIT_RESTRICTED = 5,  // negative: no printable single-byte character
};

int ExEditKind(int32_t id);

// 1 when the kind closes the input method while focused and refuses text
// from it (every kind but plain and file name).
int ExEditIsRestricted(int kind);

// 1 when a typed character c (0..255) passes in a field of the kind.
// Control characters and bytes 0x80 and above always pass.
int ExEditAccepts(int kind, int c);

#endif
