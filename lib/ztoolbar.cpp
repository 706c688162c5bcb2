// ztoolbar -- the window-free half of the tool bar: item layout, hit tests,
// the edit fields' input filter and history, and the frame arithmetic.
// Owns: PendingTrail, the one flag of the input filter (module-wide, as only
// one field has the focus at a time).
// Invariants:
//   (1) PendingTrail is set only right after a lead byte was accepted, and the
//       next character clears it, so a trail byte is never filtered or changed
//       (a 0x5C trail byte of a kanji stays 0x5C under TBF_NOBLANK);
//   (2) every item array walked here ends with an item whose x is negative.
// The window, its drawing and its child controls are in win32/ztoolbar.cpp.
#include "lib/ztoolbar.h"

#include <cstring>

#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("ztoolbar", 1);

static int PendingTrail;  // the next character is the trail byte of an accepted lead byte

void ToolBarInitItems(ToolBarItem *items, int n) {
  for (int i = 0; i < n; i++) {
    memset(&items[i], 0, sizeof items[i]);
    items[i].type = TBI_LABEL;
    items[i].enabled = 1;
  }
}

// Width of an item whose width is 0, from n = its text length (2 for an
// icon item or one without text).
static int32_t DefaultWidth(const ToolBarItem *it, int cw) {
  int n = (it->icon || !it->text) ? 2 : (int)strlen(it->text);
  switch (it->type) {
    case TBI_EDIT:
    case TBI_COMBO:
      return n ? 2 * n * cw : (it->textLimit + 4) * cw;
    case TBI_PUSH:
      return n ? (n + 1) * cw : (it->textLimit + 1) * cw;
    default:
      return n ? (n + 1) * cw : cw / 2;
  }
}

void ToolBarLayoutCells(ToolBarItem *items, int cw, int ch, int x0, int y0) {
  int32_t cursor = x0;
  for (ToolBarItem *it = items; it->x >= 0; it++) {
    int combo = it->type == TBI_COMBO;
    if (it->x == 0)
      it->x = cursor + (combo ? 2 : 0);
    else
      cursor = it->x;
    if (it->y == 0) it->y = y0 - (combo && y0 > 0 ? 1 : 0);
    if (it->height == 0) it->height = ch + 5 + (combo ? 2 : 0);
    if (it->width == 0) it->width = DefaultWidth(it, cw);
    cursor += it->width + (it->type == TBI_PUSH ? cw / 4 : cw);
  }
}

int ToolBarHitTest(const ToolBarItem *items, int x, int y) {
  if (!items) return -1;
  for (int i = 0; items[i].x >= 0; i++) {
    const ToolBarItem *it = &items[i];
    if (x >= it->x && x < it->x + it->width && y >= it->y && y < it->y + it->height) return i;
  }
  return -1;
}

int ToolBarFirstEdit(const ToolBarItem *items) {
  if (!items) return -1;
  for (int i = 0; items[i].x >= 0; i++)
    if (items[i].type == TBI_EDIT || items[i].type == TBI_COMBO) return i;
  return -1;
}

static int SameText(const char *a, const char *b, int caseBlind) {
  if (!caseBlind) return strcmp(a, b) == 0;
  for (;; a++, b++) {
    int ca = (unsigned char)*a, cb = (unsigned char)*b;
    if (ca >= 'a' && ca <= 'z') ca -= 32;
    if (cb >= 'a' && cb <= 'z') cb -= 32;
    if (ca != cb) return 0;
    if (!ca) return 1;
  }
}

// The entry equal to the text among the first size - 1 is reused, else the
// oldest: either way no two entries hold the same text after a push of one
// that was already there, and the buffers are only rotated, never freed.
void ToolBarPushHistory(ToolBarItem *item, const char *text) {
  int n = item->historySize;
  if (!text || !*text || !item->history || n == 0) return;
  int take = n - 1;
  for (int i = 0; i < n - 1; i++)
    if (SameText(item->history[i], text, item->historyCase)) {
      take = i;
      break;
    }
  char *buf = item->history[take];
  memmove(&item->history[1], &item->history[0], take * sizeof item->history[0]);
  item->history[0] = buf;
  int room = item->textLimit ? item->textLimit : 255;
  strncpy(buf, text, room);
  buf[room] = 0;
  SjisTruncate(buf, room);
}

static int IsAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static int IsDigit(int c) { return c >= '0' && c <= '9'; }
static int IsHexDigit(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
static int Upper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

int ToolBarFilterChar(uint32_t filter, int c) {
  c &= 0xFF;
  if (PendingTrail) {  // restores (1)
    PendingTrail = 0;
    return c;
  }
  if (c < 0x20) return c;
  if (IsSjisLead((unsigned char)c)) {
    if (!(filter & (TBF_NOBLANK | TBF_ANY))) return -1;
    PendingTrail = 1;
    return c;
  }
  if (filter & TBF_ANY) return c;
  // the upper-casing rules come first, so that a letter accepted by several
  // flags still comes out as the letter flags want it
  if ((filter & TBF_LETTERS) && IsAsciiLetter(c)) return Upper(c);
  if ((filter & TBF_HEX) && IsHexDigit(c)) return Upper(c);
  if ((filter & TBF_HEXMASK) && (IsHexDigit(c) || c == ' ' || c == '?')) return Upper(c);
  if ((filter & TBF_DIGITS) && IsDigit(c)) return c;
  if ((filter & TBF_SIGN) && (c == '+' || c == '-')) return c;
  if ((filter & TBF_NOBLANK) && c != ' ') return c == '\\' ? '/' : c;
  return -1;
}

void ToolBarFilterReset(void) { PendingTrail = 0; }

void ToolBarPlanFrame(int32_t width, int32_t height, int32_t T, int topShown, int32_t B,
                      int bottomShown, const ToolBarMargins *m, ToolBarFramePlan *plan) {
  memset(plan, 0, sizeof *plan);
  int32_t barT = T, barB = B;
  if (!topShown) T = 0;
  if (!bottomShown) B = 0;
  if (T + B + m->top + m->bottom < height && m->left + m->right < width) {
    plan->clientShown = 1;
    plan->clientX = m->left;
    plan->clientY = T + m->top;
    plan->clientW = width - m->left - m->right;
    plan->clientH = height - T - B - m->top - m->bottom;
  }
  plan->topW = width;
  plan->topH = barT;
  plan->topY = topShown ? 0 : height;
  if (T < height) {
    plan->bottomMoved = 1;
    plan->bottomW = width;
    plan->bottomH = barB;
    plan->bottomY = bottomShown ? (height - B > T ? height - B : T) : height;
  }
}
