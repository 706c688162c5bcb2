// dict -- the dictionary binding's rules apart from the windows.
//
// Invariants:
//   (1) DicResultText reads buf[0..size) only and writes out[0..outSize)
//       only, always terminating out;
//   (2) after DicHoverTrack with n <= 10 the countdown is n unless the
//       pointer stayed within 4 pixels across and 4 down of where it was armed;
//   (3) a look-up is due only once the countdown has run out and the
//       pointer is more than 3 pixels away from the last look-up.
#include "editor/view/dict.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/mode.h"
#include "editor/store/document.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("dict", 1);

DicHoverState DicHover = {0, -1000, -1000, -1000, -1000, 0, ""};

void DicFillOptions(DicOptions *o, const Document *doc, int cellWidth, int idioms, int fuzzy) {
  std::memset(o, 0, sizeof *o);
  for (int i = 0; i < DIC_DICTIONARIES; i++) {
    o->english[i] = DicEng[i] ? 1 : 0;
    o->use[i] = doc ? (doc->useDictionary[i + 1] ? 1 : 0) : 1;
  }
  if (cellWidth < 0) cellWidth = doc && doc->cellWidth > 0 ? doc->cellWidth : DIC_NO_DOC_CELL;
  o->cellWidth = cellWidth;
  o->keep = 1;
  o->idioms = idioms ? 1 : 0;
  o->fuzzy = fuzzy ? 1 : 0;
}

// ---- the hover countdown ----------------------------------------------------------

void DicHoverReset(DicHoverState *s) {
  *s = DicHoverState{0, -1000, -1000, -1000, -1000, 0, ""};
}

void DicHoverTrack(DicHoverState *s, int n, int x, int y) {
  if (n > 10 && s->countdown > 10) {
    s->countdown = n;
    return;
  }
  if (n <= 10 && std::abs(x - s->armX) <= 4 && std::abs(y - s->armY) < 5) return;
  s->countdown = n;
  s->armX = x;
  s->armY = y;
}

int DicHoverStep(DicHoverState *s, int x, int y) {
  if (s->countdown > -1000000) s->countdown--;
  if (s->countdown >= 1) {
    bool away = std::abs(x - s->lookX) > 4 || std::abs(y - s->lookY) >= 5;
    return away && s->shown ? DIC_STEP_HIDE : DIC_STEP_NONE;
  }
  if (std::abs(x - s->lookX) <= 3 && std::abs(y - s->lookY) <= 3) return DIC_STEP_NONE;
  return DIC_STEP_LOOKUP;
}

void DicHoverLooked(DicHoverState *s, const char *word, int x, int y) {
  std::snprintf(s->word, sizeof s->word, "%s", word);
  s->shown = 1;
  s->lookX = x;
  s->lookY = y;
}

// ---- words and names ----------------------------------------------------------------

int DicWordHasExtra(const char *word, const char *chars) {
  for (const unsigned char *p = (const unsigned char *)word; *p; p++) {
    if (IsSjisLead(*p) && p[1]) {
      p++;
      continue;
    }
    if (std::strchr(chars, *p)) return 1;
  }
  return 0;
}

int DicIndexName(const char *dictionary, char *out, int size) {
  const char *dot = nullptr;
  for (const unsigned char *p = (const unsigned char *)dictionary; *p; p++) {
    if (IsSjisLead(*p) && p[1]) {
      p++;
      continue;
    }
    if (*p == '.') dot = (const char *)p;
    else if (*p == '/' || *p == '\\' || *p == ':') dot = nullptr;
  }
  if (dot && (dot[1] | 0x20) == 'b' && (dot[2] | 0x20) == 'v' && (dot[3] | 0x20) == 'i' && !dot[4])
    return 0;
  size_t stem = dot ? (size_t)(dot - dictionary) : std::strlen(dictionary);
  if (stem + 5 > (size_t)size) return 0;
  std::memcpy(out, dictionary, stem);
  std::memcpy(out + stem, ".BVI", 5);
  return 1;
}

void DicSplitQuery(const char *text, char *word, char *second) {
  const char *blank = std::strchr(text, ' ');
  size_t n = blank ? (size_t)(blank - text) : std::strlen(text);
  if (n > DIC_QUERY_SIZE - 1) n = DIC_QUERY_SIZE - 1;
  std::memcpy(word, text, n);
  word[n] = 0;
  SjisTruncate(word, (int)n);
  std::snprintf(second, DIC_QUERY_SIZE, "%s", blank ? blank + 1 : "");
  SjisTruncate(second, DIC_QUERY_SIZE - 1);
}

// ---- the result ------------------------------------------------------------------------

int DicResultText(const char *buf, int size, char *out, int outSize) {
  if (outSize <= 0) return 0;
  int o = 0;
  for (int i = 0; i < size && buf[i]; i++) {
    unsigned char c = (unsigned char)buf[i];
    if (IsSjisLead(c)) {
      if (i + 1 >= size || !buf[i + 1]) break;  // half a character at the end: dropped
      if (o + 2 > outSize - 1) break;
      out[o++] = (char)c;
      out[o++] = buf[++i];
      continue;
    }
    if (c == '\n') {
      if (o + 2 > outSize - 1) break;
      out[o++] = '\r';
      out[o++] = '\n';
      continue;
    }
    if (o + 1 > outSize - 1) break;
    out[o++] = c < 0x20 || c == 0x7F ? ' ' : (char)c;
  }
  out[o] = 0;
  return o;
}
