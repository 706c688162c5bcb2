// The window-free logic of the extended list box: key moves and paging,
// type-ahead with double-byte text, toggles under a selection limit, hit
// tests over cells and gaps, Copy all and the scroll bar's proportions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/zlistbox.h"

namespace {

// An owner: n items named by a function, columns x rows visible.
struct Owner {
  std::vector<std::string> text;
  std::vector<char *> ptr;
  std::vector<uint8_t> sel;
  ExListRecord r;
  Owner(std::vector<std::string> t, int columns, int rows, int mode = -1) : text(std::move(t)) {
    for (auto &s : text) ptr.push_back(&s[0]);
    sel.assign(text.size() + 1, 0);
    memset(&r, 0, sizeof r);
    r.mode = mode;
    r.selected = sel.data();
    r.count = (int)text.size();
    r.items = ptr.data();
    r.columns = columns;
    r.rows = rows;
    r.cellWidth = 8;
  }
  void Check() const {  // the record's invariants
    if (r.count > 0) {
      ASSERT_GE(r.current, 0);
      ASSERT_LT(r.current, r.count);
    }
    ASSERT_EQ(0, r.first % r.columns);
    ASSERT_LE(r.first, r.current);
    ASSERT_LT(r.current, r.first + r.rows * r.columns);
  }
};

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; i++) v.push_back("item" + std::to_string(i));
  return v;
}

// 25 items in 4 columns, 3 rows visible.
TEST(ExListMoves, ArrowsTable) {
  static const struct { const char *id; int from, first, key, scroll, want, wantFirst; } cases[] = {
    {"down to last from 21",    21, 16, EXLK_DOWN, 0, 24, 16},
    {"down to last from 23",    23, 16, EXLK_DOWN, 0, 24, 16},
    {"down stays on 24",        24, 16, EXLK_DOWN, 0, 24, 16},
    {"down a row",              5, 0, EXLK_DOWN, 0, 9, 0},
    {"down scrolls into view",  9, 0, EXLK_DOWN, 0, 13, 4},
    {"up a row",                9, 4, EXLK_UP, 0, 5, 4},
    {"up stays in first row",   2, 0, EXLK_UP, 0, 2, 0},
    {"up scrolls into view",    5, 4, EXLK_UP, 0, 1, 0},
    {"right",                   3, 0, EXLK_RIGHT, 0, 4, 0},
    {"right stops at end",      24, 16, EXLK_RIGHT, 0, 24, 16},
    {"left",                    4, 0, EXLK_LEFT, 0, 3, 0},
    {"left stops at 0",         0, 0, EXLK_LEFT, 0, 0, 0},
    {"ctrl down scrolls both",  5, 0, EXLK_DOWN, 1, 9, 4},
    {"ctrl up scrolls both",    9, 4, EXLK_UP, 1, 5, 0},
    {"ctrl up at top",          5, 0, EXLK_UP, 1, 1, 0},
    {"ctrl down at bottom",     17, 16, EXLK_DOWN, 1, 21, 16},  // no row below: plain Down
    {"ctrl down clamps",        14, 12, EXLK_DOWN, 1, 18, 16},
    {"page down",               1, 0, EXLK_NEXT, 0, 13, 12},
    {"page down at the end",    13, 12, EXLK_NEXT, 0, 21, 16},  // one scroll, then alone
    {"page up",                 21, 16, EXLK_PRIOR, 0, 9, 4},
    {"page up near top",        9, 4, EXLK_PRIOR, 0, 1, 0},
  };
  for (const auto &k : cases) {
    Owner o(Numbered(25), 4, 3);
    o.r.current = k.from;
    o.r.first = k.first;
    EXPECT_EQ(1, ExListMove(&o.r, k.key, k.scroll)) << k.id;
    EXPECT_EQ(k.want, o.r.current) << k.id;
    EXPECT_EQ(k.wantFirst, o.r.first) << k.id;
    o.Check();
  }
  Owner o(Numbered(3), 4, 3);
  EXPECT_EQ(0, ExListMove(&o.r, 'A', 0));
}

TEST(ExListMoves, RandomKeysKeepInvariants) {
  static const int keys[] = {EXLK_DOWN, EXLK_UP, EXLK_LEFT, EXLK_RIGHT, EXLK_NEXT, EXLK_PRIOR};
  unsigned lcg = 7;
  for (int n : {1, 2, 5, 24, 25, 100}) {
    Owner o(Numbered(n), 4, 3);
    for (int step = 0; step < 500; step++) {
      lcg = lcg * 1103515245 + 12345;
      ExListMove(&o.r, keys[(lcg >> 8) % 6], (lcg >> 16) & 1);
      o.Check();
    }
  }
  Owner empty({}, 3, 2);
  ExListMove(&empty.r, EXLK_DOWN, 0);
  EXPECT_EQ(0, empty.r.current);
  EXPECT_EQ(0, empty.r.first);
}

TEST(ExListToggles, SelectionLimit) {
  Owner o(Numbered(5), 1, 5, 2);
  o.r.current = 0;
  EXPECT_EQ(1, ExListToggle(&o.r));
  o.r.current = 1;
  EXPECT_EQ(1, ExListToggle(&o.r));
  o.r.current = 2;
  EXPECT_EQ(0, ExListToggle(&o.r));  // two already: the third is refused
  EXPECT_EQ(0, o.sel[2]);
  EXPECT_EQ(2, ExListSelectedCount(&o.r));
  o.r.current = 0;
  EXPECT_EQ(1, ExListToggle(&o.r));  // deselecting always works
  EXPECT_EQ(0, o.sel[0]);
  o.r.current = 2;
  EXPECT_EQ(1, ExListToggle(&o.r));
  Owner single(Numbered(3), 1, 3, -1);
  EXPECT_EQ(0, ExListToggle(&single.r));
  Owner none(Numbered(3), 1, 3, 0);
  EXPECT_EQ(0, ExListToggle(&none.r));
}

TEST(ExListTypeAheadTest, FindsForwardThenBackward) {
  Owner o({"apple", "/banana", "cherry", "Bean", "blue", "/bin", "漢字", "漢和", "c:x"}, 1, 20);
  ExListResetTyped(&o.r);
  o.r.current = 4;
  EXPECT_EQ(1, ExListTypeAhead(&o.r, 'b'));  // from the current item forward
  EXPECT_EQ(4, o.r.current);
  EXPECT_STREQ("B", o.r.typed);
  EXPECT_EQ(1, o.r.caretColumn);
  EXPECT_EQ(1, ExListTypeAhead(&o.r, 'i'));  // "/bin": '/' skipped
  EXPECT_EQ(5, o.r.current);
  EXPECT_EQ(0, ExListTypeAhead(&o.r, 'z'));  // no match: taken back
  EXPECT_STREQ("BI", o.r.typed);
  EXPECT_EQ(5, o.r.current);
  ExListResetTyped(&o.r);
  EXPECT_EQ(1, ExListTypeAhead(&o.r, 'a'));  // backward from the item before
  EXPECT_EQ(0, o.r.current);
  ExListResetTyped(&o.r);
  EXPECT_EQ(1, ExListTypeAhead(&o.r, '/'));  // a typed '/' matches the '/' itself
  EXPECT_EQ(1, o.r.current);
  EXPECT_EQ(1, ExListTypeAhead(&o.r, 'B'));
  EXPECT_EQ(1, o.r.current);

  // double-byte: the lead byte, then the trail byte; a trail byte without a
  // match takes the lead byte out with it
  ExListResetTyped(&o.r);
  const char *kan = "漢", *ji = "字", *ha = "和", *wa = "羽";
  EXPECT_EQ(1, ExListTypeAhead(&o.r, (unsigned char)kan[0]));
  EXPECT_EQ(1, ExListTypeAhead(&o.r, (unsigned char)kan[1]));
  EXPECT_EQ(6, o.r.current);
  EXPECT_EQ(1, ExListTypeAhead(&o.r, (unsigned char)ha[0]));  // 字 and 和 share no lead
  EXPECT_EQ(1, ExListTypeAhead(&o.r, (unsigned char)ha[1]));
  EXPECT_EQ(7, o.r.current);
  EXPECT_EQ(4, (int)strlen(o.r.typed));
  (void)ji;
  int len = (int)strlen(o.r.typed);
  if ((unsigned char)wa[0] == (unsigned char)ha[0]) {
    EXPECT_EQ(1, ExListTypeAhead(&o.r, (unsigned char)wa[0]));
  } else {
    EXPECT_EQ(0, ExListTypeAhead(&o.r, (unsigned char)wa[0]));
    EXPECT_EQ(len, (int)strlen(o.r.typed));
  }
  ExListBackspace(&o.r);  // removes 和 (two bytes)
  EXPECT_EQ(2, (int)strlen(o.r.typed));
  EXPECT_EQ(2, o.r.caretColumn);
  ExListBackspace(&o.r);
  ExListBackspace(&o.r);
  EXPECT_STREQ("", o.r.typed);
}

// A trail byte that spoils the match takes its lead byte back out with it,
// and the caret goes back with them.
TEST(ExListTypeAheadTest, TrailWithoutMatchTakesLeadBack) {
  Owner o({"漢字"}, 1, 1);
  ExListResetTyped(&o.r);
  const char *kanji = "漢字";
  for (int i = 0; i < 3; i++) EXPECT_EQ(1, ExListTypeAhead(&o.r, (unsigned char)kanji[i]));
  EXPECT_EQ(3, o.r.caretColumn);
  EXPECT_EQ(0, ExListTypeAhead(&o.r, 0x40));  // lead of 字 with another trail
  EXPECT_EQ(std::string(kanji, 2), o.r.typed);
  EXPECT_EQ(2, o.r.caretColumn);
  EXPECT_EQ(0, ExListTypeAhead(&o.r, 0));  // a NUL is never typed
  EXPECT_EQ(2, o.r.caretColumn);
}

TEST(ExListTypeAheadTest, ColumnAndLimit) {
  Owner o({"12 alpha", "34 beta", "5"}, 1, 5);
  o.r.typeColumn = 3;
  ExListResetTyped(&o.r);
  EXPECT_EQ(3, o.r.caretColumn);
  EXPECT_EQ(1, ExListTypeAhead(&o.r, 'B'));
  EXPECT_EQ(1, o.r.current);
  EXPECT_EQ(4, o.r.caretColumn);
  ExListResetTyped(&o.r);
  EXPECT_EQ(0, ExListTypeAhead(&o.r, '5'));  // "5" is shorter than the column
  Owner longer({std::string(30, 'a')}, 1, 1);
  ExListResetTyped(&longer.r);
  for (int i = 0; i < 19; i++) EXPECT_EQ(1, ExListTypeAhead(&longer.r, 'a'));
  EXPECT_EQ(0, ExListTypeAhead(&longer.r, 'a'));  // 19 bytes: full
  EXPECT_EQ(19, (int)strlen(longer.r.typed));
}

TEST(ExListCells, ShownBytesAndHits) {
  Owner o({"abcdefghij", "ab", "漢字漢字漢字", "x", "y"}, 2, 2);
  o.r.cellWidth = 5;
  o.r.margin = 3;
  EXPECT_EQ(5, ExListCellBytes(&o.r, o.ptr[0]));
  EXPECT_EQ(2, ExListCellBytes(&o.r, o.ptr[1]));
  EXPECT_EQ(4, ExListCellBytes(&o.r, o.ptr[2]));  // the third kanji would be split
  // cells of 5 characters (8 pixels) plus a gap of one: pitch 48
  static const struct { int x, y, want, above, below; } hits[] = {
    {3, 3, 0, 0, 0},     {42, 18, 0, 0, 0},   {43, 3, -1, 0, 0},  // the gap column
    {51, 3, 1, 0, 0},    {3, 19, 2, 0, 0},    {51, 34, 3, 0, 0},
    {2, 3, -1, 0, 0},    {3, 2, -1, 1, 0},    {3, 35, -1, 0, 1},
    {99, 3, -1, 0, 0},   // right of the grid
  };
  for (const auto &h : hits) {
    int above = -1, below = -1;
    EXPECT_EQ(h.want, ExListHit(&o.r, 8, 16, h.x, h.y, &above, &below)) << h.x << "," << h.y;
    EXPECT_EQ(h.above, above) << h.x << "," << h.y;
    EXPECT_EQ(h.below, below) << h.x << "," << h.y;
  }
  o.r.first = 2;
  EXPECT_EQ(4, ExListHit(&o.r, 8, 16, 3, 19, nullptr, nullptr));
  EXPECT_EQ(-1, ExListHit(&o.r, 8, 16, 51, 19, nullptr, nullptr));  // empty cell
}

TEST(ExListCells, CopyAll) {
  Owner o({"abcdefghij", "ab", "漢字漢字"}, 1, 3);
  o.r.cellWidth = 5;
  size_t n = ExListCopySize(&o.r);
  EXPECT_EQ(1000u + (5 + 3) + (2 + 3) + (4 + 3), n);
  std::vector<char> out(n, 'z');
  ExListCopyText(&o.r, out.data(), n);
  EXPECT_STREQ("abcde\r\nab\r\n漢字\r\n", out.data());
  Owner empty({}, 1, 1);
  char one[1] = {'z'};
  ExListCopyText(&empty.r, one, 1);
  EXPECT_EQ(0, one[0]);
}

TEST(ExListScroll, ThumbProportions) {
  Owner o(Numbered(100), 4, 5);  // 25 rows
  int pos, page;
  ExListScrollBar(&o.r, 1, &pos, &page);
  EXPECT_EQ(0, pos);
  EXPECT_EQ(200, page);
  o.r.first = 40;  // row 10
  ExListScrollBar(&o.r, 1, &pos, &page);
  EXPECT_EQ(400, pos);
  EXPECT_EQ(40, ExListFirstFromThumb(&o.r, 1, 400));
  EXPECT_EQ(80, ExListFirstFromThumb(&o.r, 1, 1000));  // the view ends at the last row
  ExListScrollBar(&o.r, 0, &pos, &page);
  EXPECT_EQ(0, page);
  EXPECT_EQ(40 * 1000 / (100 - 20), pos);
  EXPECT_EQ(40, ExListFirstFromThumb(&o.r, 0, 500));
  Owner few(Numbered(3), 4, 5);
  ExListScrollBar(&few.r, 1, &pos, &page);
  EXPECT_EQ(999, page);
  ExListScrollBar(&few.r, 0, &pos, &page);
  EXPECT_EQ(0, pos);
}

}  // namespace
