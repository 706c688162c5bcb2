// ydlgsts -- the text rules of the dialog status bar.  No state: each
// window keeps its own buffer (win32/ydlgsts.cpp).
#include "lib/ydlgsts.h"

#include <cstring>

#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("ydlgsts", 1);

int DlgStatusSetText(char *buf, const char *text) {
  strncpy(buf, text ? text : "", DLGSTATUS_TEXT - 1);
  buf[DLGSTATUS_TEXT - 1] = 0;
  SjisTruncate(buf, DLGSTATUS_TEXT - 1);
  return (int)strlen(buf);
}

int DlgStatusFitBytes(const char *text, int len, int boxWidth, int charWidth) {
  if (charWidth <= 0) return 0;
  int room = boxWidth - 2;
  if (len * charWidth <= room) return len;
  int n = room > 0 ? room / charWidth : 0;
  if (n > len) n = len;
  if (n > 0 && SjisBoundary(text, n) == 2) n--;
  return n;
}
