// The window-free half of the tool bar: layout of zero geometry, hit tests,
// the input filter of edit fields, history rotation and the frame plan.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/ztoolbar.h"

namespace {

// Runs the tool bar functions on plain items and compares the results with worked values. Arrays
// for layout and hit tests close with the item from End(), whose x of -1 marks the end, so it must
// come last. The character filter remembers a lead byte between calls, which is why Filter resets
// it before feeding a text byte by byte. History wraps one item around four fixed buffers, and
// pushing texts reorders its slot pointers.
ToolBarItem End() {
  ToolBarItem e;
  ToolBarInitItems(&e, 1);
  e.x = -1;
  return e;
}

TEST(ToolBarItems, InitClearsToEnabledLabels) {
  ToolBarItem items[3];
  // The 0x5A fill makes sure that zeros seen afterwards were written by ToolBarInitItems.
  memset(items, 0x5A, sizeof items);
  ToolBarInitItems(items, 3);
  for (const ToolBarItem &it : items) {
    EXPECT_EQ(TBI_LABEL, it.type);
    EXPECT_EQ(1, it.enabled);
    EXPECT_EQ(0, it.x);
    EXPECT_EQ(nullptr, it.text);
    EXPECT_EQ(nullptr, it.child);
    EXPECT_EQ(0u, it.filter);
  }
}

// Character size 8 x 16: every rule of the zero geometry, and the cursor
// moving on by a quarter character after buttons, a whole one otherwise.
TEST(ToolBarItems, LayoutFillsZeroGeometry) {
  ToolBarItem it[9];
  ToolBarInitItems(it, 9);
  it[0].type = TBI_PUSH; it[0].text = "Open";           // (4+1)*8 = 40 at 3
  it[1].type = TBI_PUSH; it[1].textLimit = 3; it[1].text = "";  // (3+1)*8 = 32
  it[2].type = TBI_PUSH; it[2].icon = (void *)1;        // n = 2: 24
  it[3].type = TBI_LABEL; it[3].text = "";              // cw / 2 = 4
  it[4].type = TBI_LABEL;                               // no text: n = 2: 24
  it[5].type = TBI_EDIT; it[5].textLimit = 6; it[5].text = "";  // (6+4)*8 = 80
  it[6].type = TBI_COMBO; it[6].text = "abc";           // 2*3*8 = 48, x+2, y-1, h+2
  it[7].type = TBI_LABEL; it[7].x = 400; it[7].y = 7; it[7].width = 10; it[7].height = 9;
  it[8] = End();
  ToolBarLayoutCells(it, 8, 16, 3, 2);

  // Up to the combo, x is the previous x plus width and step: 3 + 40 + 2 = 45 after a button, 105
  // + 4 + 8 = 117 after a label. The combo starts from 149 + 80 + 8 = 237, and its own shift makes
  // that 239.
  static const struct { int x, y, w, h; } want[] = {
    {3, 2, 40, 21},    {45, 2, 32, 21},  {79, 2, 24, 21},  {105, 2, 4, 21},
    {117, 2, 24, 21},  {149, 2, 80, 21}, {239, 1, 48, 23}, {400, 7, 10, 9},
  };
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(want[i].x, it[i].x) << i;
    EXPECT_EQ(want[i].y, it[i].y) << i;
    EXPECT_EQ(want[i].w, it[i].width) << i;
    EXPECT_EQ(want[i].h, it[i].height) << i;
  }
  EXPECT_EQ(-1, it[8].x);  // the end marker is left alone
}

// One up from row 0 would be -1, so y stays at 0, while the shift by two in x still applies.
TEST(ToolBarItems, LayoutComboAtTopRowKeepsY) {
  ToolBarItem it[2];
  ToolBarInitItems(it, 2);
  it[0].type = TBI_COMBO;
  it[1] = End();
  ToolBarLayoutCells(it, 8, 16, 0, 0);
  EXPECT_EQ(0, it[0].y);
  EXPECT_EQ(2, it[0].x);
}

TEST(ToolBarItems, HitTestAndFirstEdit) {
  ToolBarItem it[4];
  ToolBarInitItems(it, 4);
  it[0] = {};
  it[0].x = 10; it[0].y = 0; it[0].width = 20; it[0].height = 10; it[0].type = TBI_PUSH;
  // Shares x 25 to 29 with item 0, which covers 10 to 29.
  it[1].x = 25; it[1].y = 0; it[1].width = 20; it[1].height = 10; it[1].type = TBI_EDIT;
  it[2].x = 50; it[2].y = 5; it[2].width = 5; it[2].height = 5; it[2].type = TBI_COMBO;
  it[3] = End();
  EXPECT_EQ(0, ToolBarHitTest(it, 10, 0));
  EXPECT_EQ(0, ToolBarHitTest(it, 26, 9));  // overlap: the first wins
  EXPECT_EQ(1, ToolBarHitTest(it, 30, 9));
  EXPECT_EQ(-1, ToolBarHitTest(it, 45, 0));  // right edge is outside
  EXPECT_EQ(-1, ToolBarHitTest(it, 50, 4));
  EXPECT_EQ(2, ToolBarHitTest(it, 54, 9));
  EXPECT_EQ(1, ToolBarFirstEdit(it));
  EXPECT_EQ(-1, ToolBarHitTest(nullptr, 0, 0));
  EXPECT_EQ(-1, ToolBarFirstEdit(nullptr));
  ToolBarItem none[1] = {End()};
  EXPECT_EQ(-1, ToolBarHitTest(none, 0, 0));
  EXPECT_EQ(-1, ToolBarFirstEdit(none));
}

// One character at a time, as the edit field's WM_CHAR sees them.
std::string Filter(uint32_t filter, const std::string &typed) {
  ToolBarFilterReset();
  std::string out;
  // unsigned char keeps bytes above 0x7F positive: 0x95 must arrive as 149, not as a negative
  // number.
  for (unsigned char c : typed) {
    int r = ToolBarFilterChar(filter, c);
    if (r >= 0) out += (char)r;
  }
  return out;
}

TEST(ToolBarFilter, Table) {
  // The sign filter looks at single characters, not at their place, so "+-" passes whole. Literals
  // such as "\xb1" "2" are split because the hex escape would otherwise take the following digit
  // with it.
  static const struct { const char *id; uint32_t filter; const char *typed, *want; } cases[] = {
    {"digits",            TBF_DIGITS,  "a7Z0",       "70"},
    {"letters upper",     TBF_LETTERS, "a7b-",       "AB"},
    {"hex upper",         TBF_HEX,     "0fG g",      "0F"},
    {"sign",              TBF_SIGN,    "+-1",        "+-"},
    {"digits and sign",   TBF_DIGITS | TBF_SIGN, "-12x", "-12"},
    {"no blank",          TBF_NOBLANK, "a b\\c",     "ab/c"},
    {"no blank kanji 5C", TBF_NOBLANK, "\x95\x5c\\", "\x95\x5c/"},  // 表 keeps its trail
    {"any",               TBF_ANY,     "a \\\x95\x5c", "a \\\x95\x5c"},
    {"hex mask",          TBF_HEXMASK, "a? zF",      "A? F"},
    {"kanji refused",     TBF_DIGITS,  "\x88\x9f" "1", "1"},  // lead refused, trail 0x9F is no digit
    {"kana any",          TBF_ANY,     "\xb1",       "\xb1"},
    {"kana no blank",     TBF_NOBLANK, "\xb1",       "\xb1"},
    {"kana digits",       TBF_DIGITS,  "\xb1" "2",   "2"},
    {"controls pass",     0,           "\x08\x01x",  "\x08\x01"},
  };
  for (const auto &k : cases) EXPECT_EQ(std::string(k.want), Filter(k.filter, k.typed)) << k.id;
}

TEST(ToolBarFilter, ResetDropsPendingTrail) {
  ToolBarFilterReset();
  // The lead byte comes back unchanged and leaves the filter waiting for a trail byte; without the
  // reset the blank could be taken for that trail.
  EXPECT_EQ(0x95, ToolBarFilterChar(TBF_NOBLANK, 0x95));
  ToolBarFilterReset();  // focus moved before the trail came
  EXPECT_EQ(-1, ToolBarFilterChar(TBF_NOBLANK, ' '));
}

// The item points at this object's own slot array, so a copied History would still change the
// original's slots. Buffers of 8 bytes hold the text limit of 7 and a NUL.
struct History {
  char buf[4][8];
  char *slot[4];
  ToolBarItem item;
  explicit History(int n, int caseBlind = 0) {
    memset(buf, 0, sizeof buf);
    for (int i = 0; i < 4; i++) slot[i] = buf[i];
    ToolBarInitItems(&item, 1);
    item.history = slot;
    item.historySize = (uint8_t)n;
    item.historyCase = (uint8_t)caseBlind;
    item.textLimit = 7;
  }
  // Reads through the slot pointers, so it gives the current order, not the order of buf.
  std::string At(int i) const { return slot[i]; }
};

TEST(ToolBarHistory, NewestFirstWithoutRepeats) {
  History h(3);
  ToolBarPushHistory(&h.item, "a");
  ToolBarPushHistory(&h.item, "b");
  ToolBarPushHistory(&h.item, "c");
  EXPECT_EQ("c", h.At(0));
  EXPECT_EQ("b", h.At(1));
  EXPECT_EQ("a", h.At(2));
  ToolBarPushHistory(&h.item, "b");  // found among the first size - 1: moved up
  EXPECT_EQ("b", h.At(0));
  EXPECT_EQ("c", h.At(1));
  EXPECT_EQ("a", h.At(2));
  ToolBarPushHistory(&h.item, "d");  // the oldest is reused
  EXPECT_EQ("d", h.At(0));
  EXPECT_EQ("b", h.At(1));
  EXPECT_EQ("c", h.At(2));
  ToolBarPushHistory(&h.item, "");  // empty texts are not kept
  EXPECT_EQ("d", h.At(0));
  ToolBarPushHistory(&h.item, "B");  // exact compare: a new entry
  EXPECT_EQ("B", h.At(0));
  EXPECT_EQ("d", h.At(1));
  // the buffers are rotated, never lost
  for (int i = 0; i < 3; i++)
    EXPECT_TRUE(h.slot[i] == h.buf[0] || h.slot[i] == h.buf[1] || h.slot[i] == h.buf[2]);
  EXPECT_NE(h.slot[0], h.slot[1]);
  EXPECT_NE(h.slot[1], h.slot[2]);
  EXPECT_NE(h.slot[0], h.slot[2]);
}

TEST(ToolBarHistory, CaseBlindAndCut) {
  History h(3, 1);
  ToolBarPushHistory(&h.item, "abc");
  ToolBarPushHistory(&h.item, "x");
  ToolBarPushHistory(&h.item, "ABC");
  EXPECT_EQ("ABC", h.At(0));
  EXPECT_EQ("x", h.At(1));
  // The empty third slot shows that "ABC" replaced "abc" instead of adding an entry.
  EXPECT_EQ("", h.At(2));
  // longer than the text limit (7): cut at a whole character
  ToolBarPushHistory(&h.item, "abcdef\x8a\xbf");
  // Seven bytes would end in the lead byte 0x8A alone, so the two-byte character goes as a whole
  // and six bytes stay.
  EXPECT_EQ("abcdef", h.At(0));
  History one(1);
  ToolBarPushHistory(&one.item, "p");
  ToolBarPushHistory(&one.item, "q");
  EXPECT_EQ("q", one.At(0));
  History none(0);
  ToolBarPushHistory(&none.item, "p");
  EXPECT_EQ("", none.At(0));
}

TEST(ToolBarFrame, PlanTable) {
  // In "margins" the client area is 400 - 5 - 7 = 388 wide and 300 - 30 - 20 - 6 - 8 = 236 high. A
  // hidden bar is placed at y 300, just below the window. In "too narrow" 10 - 5 - 5 leaves no
  // width, so the client fields are zero while both bars keep their places.
  static const struct {
    const char *id;
    int w, h, T, topShown, B, bottomShown;
    ToolBarMargins m;
    ToolBarFramePlan want;
  } cases[] = {
    {"both shown", 400, 300, 30, 1, 20, 1, {0, 0, 0, 0},
     {1, 0, 30, 400, 250, 0, 400, 30, 1, 280, 400, 20}},
    {"margins", 400, 300, 30, 1, 20, 1, {5, 6, 7, 8},
     {1, 5, 36, 388, 236, 0, 400, 30, 1, 280, 400, 20}},
    {"top hidden", 400, 300, 30, 0, 20, 1, {0, 0, 0, 0},
     {1, 0, 0, 400, 280, 300, 400, 30, 1, 280, 400, 20}},
    {"bottom hidden", 400, 300, 30, 1, 20, 0, {0, 0, 0, 0},
     {1, 0, 30, 400, 270, 0, 400, 30, 1, 300, 400, 20}},
    {"too low", 400, 40, 30, 1, 20, 1, {0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 400, 30, 1, 30, 400, 20}},  // bottom bar not above the top one
    {"too narrow", 10, 300, 30, 1, 20, 1, {5, 0, 5, 0},
     {0, 0, 0, 0, 0, 0, 10, 30, 1, 280, 10, 20}},
    {"top fills all", 400, 30, 30, 1, 20, 1, {0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 400, 30, 0, 0, 0, 0}},
  };
  for (const auto &k : cases) {
    // p starts uninitialised and is compared byte for byte, so ToolBarPlanFrame must write the
    // zeros too where the client or the bottom bar is left out.
    ToolBarFramePlan p;
    ToolBarPlanFrame(k.w, k.h, k.T, k.topShown, k.B, k.bottomShown, &k.m, &p);
    EXPECT_EQ(0, memcmp(&k.want, &p, sizeof p)) << k.id << ": client " << p.clientShown << " "
        << p.clientX << "," << p.clientY << " " << p.clientW << "x" << p.clientH << " top "
        << p.topY << " bottom " << p.bottomMoved << " " << p.bottomY;
  }
}

}  // namespace
