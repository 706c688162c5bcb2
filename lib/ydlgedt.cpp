// ydlgedt -- which characters a "BVExEdit" field of a given id accepts.
// No state.  The window procedure (win32/ydlgedt.cpp) swallows what this
// refuses and passes everything else on to the system edit control.
#include "lib/ydlgedt.h"

#include "lib/modid.h"

MODULE_ID("ydlgedt", 1);

int ExEditKind(int32_t id) {
  int32_t k = id % 100;  // C++ keeps the sign: -1055 gives -55
  if (k < 0) return EXEDIT_RESTRICTED;
  if (k < 50) return EXEDIT_PLAIN;
  if (k < 70) return EXEDIT_NUMBER;
  if (k < 90) return EXEDIT_FILENAME;
  if (k < 99) return EXEDIT_LETTERS;
  return EXEDIT_SIGNED;
}

int ExEditIsRestricted(int kind) { return kind != EXEDIT_PLAIN && kind != EXEDIT_FILENAME; }

int ExEditAccepts(int kind, int c) {
  c &= 0xFF;
  if (c < 0x20 || c >= 0x80) return 1;  // controls, kana and double-byte text
  int digit = c >= '0' && c <= '9';
  int letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  switch (kind) {
    case EXEDIT_NUMBER: return digit;
    case EXEDIT_LETTERS: return letter;
    case EXEDIT_SIGNED: return digit || c == '+' || c == '-';
    case EXEDIT_RESTRICTED: return 0;
    default: return 1;
  }
}
