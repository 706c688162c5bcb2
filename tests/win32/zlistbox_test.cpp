// The extended list box as a window under Wine, in a dialog made in memory:
// the record through messages 1125/1124, queries, keys and their vetoes,
// toggles, type-ahead, clicks on cells and gaps, double clicks, Copy all,
// automatic scrolling while dragging, the scroll bar and the drawing.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/win32/zlistbox.h"
#include "tests/win32/ctlhost.h"

namespace {

struct Note {
  int id, code;
  LPARAM lp;
};
std::vector<Note> notes;
int vetoCode;  // the notification code the dialog refuses, 0 none

INT_PTR CALLBACK DlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND) {
    notes.push_back({LOWORD(wp), HIWORD(wp), lp});
    if (vetoCode && HIWORD(wp) == vetoCode) SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 1);
    return TRUE;
  }
  return FALSE;
}

#pragma pack(push, 2)
struct EmptyDialog {
  DLGTEMPLATE t;
  WORD menu, cls, title;
};
#pragma pack(pop)

const int LIST_ID = 700;

class ExListWin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(1, RegisterExListBoxClass(GetModuleHandleA(nullptr))); }
  void SetUp() override {
    static EmptyDialog tmpl = {{WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 0, 0, 320, 200}, 0, 0, 0};
    dlg_ = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), &tmpl.t, nullptr, DlgProc, 0);
    ASSERT_NE(nullptr, dlg_);
    MoveWindow(dlg_, 0, 0, 700, 500, TRUE);
    notes.clear();
    vetoCode = 0;
  }
  void TearDown() override { DestroyWindow(dlg_); }

  // A list over items, columns x rows, cells of width characters.
  HWND List(const std::vector<const char *> &items, int columns, int rows, int mode, int width,
            int margin = 2) {
    text_.assign(items.begin(), items.end());
    sel_.assign(items.size() + 1, 0);
    list_ = CreateWindowA("BVExListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER, 10, 10,
                          600, 300, dlg_, (HMENU)(INT_PTR)LIST_ID, GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(nullptr, list_);
    LONG_PTR size = GetWindowLongPtrA(list_, sizeof(LONG_PTR));
    cw_ = LOWORD(size);
    ch_ = HIWORD(size);
    ExListRecord *r = Lock();
    memset(r, 0, sizeof *r);
    r->mode = mode;
    r->selected = sel_.data();
    r->count = (int)items.size();
    r->items = const_cast<char **>(text_.data());
    r->columns = columns;
    r->rows = rows;
    r->margin = margin;
    r->cellWidth = width;
    Unlock();
    InvalidateRect(list_, nullptr, TRUE);
    UpdateWindow(list_);
    notes.clear();
    return list_;
  }
  ExListRecord *Lock() { return (ExListRecord *)SendMessageA(list_, EXLM_LOCK, 0, 0); }
  void Unlock() { SendMessageA(list_, EXLM_UNLOCK, 0, 0); }
  ExListRecord Rec() {
    ExListRecord copy = *Lock();
    Unlock();
    return copy;
  }
  // Client point in the middle of the cell at (col, row) of the view.
  LPARAM Cell(int col, int row) {
    ExListRecord r = Rec();
    return Point(r.margin + col * (r.cellWidth + 1) * cw_ + cw_ / 2, r.margin + row * ch_ + ch_ / 2);
  }
  void Key(int vk) { SendMessageA(list_, WM_KEYDOWN, vk, 1); }
  void Chars(const char *s) {
    for (; *s; s++) SendMessageA(list_, WM_CHAR, (unsigned char)*s, 1);
  }
  int Count(int code) {
    int n = 0;
    for (const Note &k : notes) n += k.code == code && k.id == LIST_ID;
    return n;
  }

  HWND dlg_ = nullptr, list_ = nullptr;
  std::vector<const char *> text_;
  std::vector<uint8_t> sel_;
  int cw_ = 0, ch_ = 0;
};

std::vector<const char *> Names(int n) {
  static std::vector<std::string> store;
  store.clear();
  for (int i = 0; i < n; i++) store.push_back("n" + std::to_string(i));
  std::vector<const char *> v;
  for (auto &s : store) v.push_back(s.c_str());
  return v;
}

TEST_F(ExListWin, QueriesAndRecord) {
  List({"alpha", "be", "漢字"}, 1, 3, -1, 10);
  EXPECT_EQ(3, SendMessageA(list_, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(0, SendMessageA(list_, LB_GETCURSEL, 0, 0));
  char buf[32] = "zz";
  EXPECT_EQ(4, SendMessageA(list_, LB_GETTEXT, 2, (LPARAM)buf));
  EXPECT_STREQ("漢字", buf);
  strcpy(buf, "zz");
  SendMessageA(list_, LB_GETTEXT, 3, (LPARAM)buf);  // index == count
  EXPECT_STREQ("", buf);
  EXPECT_EQ(2, SendMessageA(list_, LB_GETTEXTLEN, 1, 0));
  EXPECT_EQ(-1, SendMessageA(list_, LB_GETTEXTLEN, 3, 0));
  EXPECT_EQ(-1, SendMessageA(list_, LB_GETTEXTLEN, -1, 0));
  EXPECT_EQ(DLGC_WANTARROWS | DLGC_WANTCHARS, SendMessageA(list_, WM_GETDLGCODE, 0, 0));
  EXPECT_GT(cw_, 0);
  EXPECT_GT(ch_, 0);
}

TEST_F(ExListWin, RowsAsManyAsFit) {
  List(Names(50), 2, -1, -1, 6, 3);
  ExListRecord r = Rec();
  RECT wr;
  GetWindowRect(list_, &wr);
  EXPECT_GT(r.rows, 1);
  EXPECT_EQ(r.rows * ch_ + 2 * 3 + 2, wr.bottom - wr.top);
  // all items fit: the scroll bar is disabled
  List(Names(2), 2, 5, -1, 6);
  SCROLLBARINFO sb = {};
  sb.cbSize = sizeof sb;
  ASSERT_TRUE(GetScrollBarInfo(list_, OBJID_VSCROLL, &sb));
  EXPECT_FALSE(EnableScrollBar(list_, SB_VERT, ESB_DISABLE_BOTH));  // already disabled
}

TEST_F(ExListWin, KeysMoveAndNotify) {
  List(Names(25), 4, 3, -1, 6);
  for (int i = 0; i < 5; i++) Key(VK_DOWN);  // 0 4 8 12 16 20, then 24
  ExListRecord r = Rec();
  EXPECT_EQ(20, r.current);
  EXPECT_EQ(12, r.first);
  Key(VK_DOWN);
  EXPECT_EQ(24, Rec().current);
  Key(VK_DOWN);
  EXPECT_EQ(24, Rec().current);
  // code 3 for every key (lParam the key), code 2 only when the item changed
  EXPECT_EQ(7, Count(EXLN_KEY));
  EXPECT_EQ(6, Count(EXLN_CURRENT));
  EXPECT_EQ(VK_DOWN, notes[0].lp);
  EXPECT_EQ((LPARAM)list_, notes[1].lp);

  // a vetoed key is not handled
  vetoCode = EXLN_KEY;
  Key(VK_LEFT);
  EXPECT_EQ(24, Rec().current);
  vetoCode = 0;
  Key(VK_PRIOR);
  EXPECT_EQ(12, Rec().current);
}

TEST_F(ExListWin, SpaceTogglesUnderLimit) {
  List(Names(5), 1, 5, 2, 6);
  Key(VK_SPACE);
  Key(VK_SPACE);
  Key(VK_SPACE);  // a third one: code 4 sent, nothing selected
  EXPECT_EQ(1, sel_[0]);
  EXPECT_EQ(1, sel_[1]);
  EXPECT_EQ(0, sel_[2]);
  EXPECT_EQ(3, Count(EXLN_BEFORE_TOGGLE));
  EXPECT_EQ(3, Count(EXLN_TOGGLED));
  EXPECT_EQ(3, Rec().current);  // each Space moved on by one
  // vetoed: no toggle, no code 1, no move
  vetoCode = EXLN_BEFORE_TOGGLE;
  SendMessageA(list_, WM_KEYDOWN, VK_UP, 1);
  SendMessageA(list_, WM_KEYDOWN, VK_UP, 1);
  SendMessageA(list_, WM_KEYDOWN, VK_UP, 1);  // back on item 0
  notes.clear();
  Key(VK_SPACE);
  EXPECT_EQ(1, sel_[0]);
  EXPECT_EQ(0, Count(EXLN_TOGGLED));
  EXPECT_EQ(0, Rec().current);
  // a blank typed in multiple mode does nothing
  vetoCode = 0;
  Chars(" ");
  EXPECT_STREQ("", Rec().typed);
}

TEST_F(ExListWin, TypeAheadAndBackspace) {
  List({"apple", "/bin", "banana", "漢字", "cherry"}, 1, 5, -1, 10);
  Chars("b");
  EXPECT_EQ(1, Rec().current);  // "/bin": the '/' is skipped
  Chars("a");
  EXPECT_EQ(2, Rec().current);
  EXPECT_STREQ("BA", Rec().typed);
  Chars("q");  // matches nothing: typed text unchanged
  EXPECT_STREQ("BA", Rec().typed);
  EXPECT_EQ(2, Rec().current);
  SendMessageA(list_, WM_CHAR, '\b', 1);
  EXPECT_STREQ("B", Rec().typed);
  EXPECT_EQ(1, Rec().caretColumn);
  Key(VK_DOWN);  // a moving key resets the typed text
  EXPECT_STREQ("", Rec().typed);
  Chars("漢");
  EXPECT_EQ(3, Rec().current);
  Key(VK_BACK);  // Backspace keeps it for its character
  SendMessageA(list_, WM_CHAR, '\b', 1);
  EXPECT_STREQ("", Rec().typed);
}

TEST_F(ExListWin, MouseClicksAndDoubleClicks) {
  List(Names(10), 3, 3, -1, 4);
  SendMessageA(list_, WM_LBUTTONDOWN, MK_LBUTTON, Cell(2, 1));
  EXPECT_EQ(list_, GetCapture());
  EXPECT_EQ(list_, GetFocus());
  SendMessageA(list_, WM_LBUTTONUP, 0, Cell(2, 1));
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ(5, Rec().current);
  // the gap column between cells hits nothing
  ExListRecord r = Rec();
  LPARAM gap = Point(r.margin + r.cellWidth * cw_ + cw_ / 2, r.margin + 1);
  SendMessageA(list_, WM_LBUTTONDOWN, MK_LBUTTON, gap);
  SendMessageA(list_, WM_LBUTTONUP, 0, gap);
  EXPECT_EQ(5, Rec().current);
  // right button: current, then code 3 with 2
  notes.clear();
  SendMessageA(list_, WM_RBUTTONDOWN, MK_RBUTTON, Cell(0, 0));
  EXPECT_EQ(0, Rec().current);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(EXLN_KEY, notes.back().code);
  EXPECT_EQ(2, notes.back().lp);
  // a double click posts IDOK in single mode
  notes.clear();
  SendMessageA(list_, WM_LBUTTONDBLCLK, MK_LBUTTON, Cell(1, 0));
  Pump();
  EXPECT_EQ(1, Rec().current);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(IDOK, notes.back().id);
  EXPECT_EQ(0, notes.back().code);
}

TEST_F(ExListWin, MultipleModeClicks) {
  List(Names(6), 1, 6, 1, 4);
  SendMessageA(list_, WM_LBUTTONDOWN, MK_LBUTTON, Cell(0, 2));
  SendMessageA(list_, WM_LBUTTONUP, 0, Cell(0, 2));
  EXPECT_EQ(1, sel_[2]);
  EXPECT_EQ(2, Rec().current);  // a click does not move on
  // the double click's release does not undo the click's toggle
  SendMessageA(list_, WM_LBUTTONDBLCLK, MK_LBUTTON, Cell(0, 2));
  SendMessageA(list_, WM_LBUTTONUP, 0, Cell(0, 2));
  Pump();
  EXPECT_EQ(1, sel_[2]);
  EXPECT_EQ(IDOK, notes.back().id);
  // limit 1 reached: a double click on another item toggles nothing, no IDOK
  notes.clear();
  SendMessageA(list_, WM_LBUTTONDBLCLK, MK_LBUTTON, Cell(0, 4));
  Pump();
  EXPECT_EQ(0, sel_[4]);
  for (const Note &n : notes) EXPECT_NE(IDOK, n.id);
}

TEST_F(ExListWin, CopyAllToClipboard) {
  List({"abcdefgh", "xy", "漢字漢字"}, 1, 3, -1, 5);
  SendMessageA(list_, WM_CHAR, 3, 1);  // Ctrl+C
  ASSERT_TRUE(OpenClipboard(dlg_));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_NE(nullptr, h);
  std::string got = (const char *)GlobalLock(h);
  GlobalUnlock(h);
  CloseClipboard();
  EXPECT_EQ("abcde\r\nxy\r\n漢字\r\n", got);
}

TEST_F(ExListWin, ScrollBarAndAutoScroll) {
  List(Names(100), 2, 5, -1, 4);  // 50 rows
  SendMessageA(list_, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 500), 0);
  ExListRecord r = Rec();
  EXPECT_EQ(50, r.first);
  EXPECT_GE(r.current, 50);
  EXPECT_LT(r.current, 60);
  SendMessageA(list_, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(52, Rec().first);
  EXPECT_EQ(520, GetScrollPos(list_, SB_VERT));  // row 26 of 50

  // press on a cell, drag below the grid: rows step on by themselves
  SendMessageA(list_, WM_LBUTTONDOWN, MK_LBUTTON, Cell(0, 0));
  int before = Rec().first;
  SendMessageA(list_, WM_MOUSEMOVE, MK_LBUTTON, Point(5, 5 * ch_ + 40));
  DWORD until = GetTickCount() + 400;
  MSG m;
  while (GetTickCount() < until) {
    // one link at a time: every link posts the next one
    if (PeekMessageA(&m, list_, EXLM_AUTOSCROLL, EXLM_ROWUP, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(1);
  }
  int after = Rec().first;
  EXPECT_GE(after, before + 2 * 2);  // at least two row steps in 400 ms
  SendMessageA(list_, WM_LBUTTONUP, 0, Point(5, 5));
  for (int i = 0; i < 20 && PeekMessageA(&m, list_, EXLM_AUTOSCROLL, EXLM_ROWUP, PM_REMOVE); i++)
    DispatchMessageA(&m);
  int stopped = Rec().first;
  EXPECT_FALSE(PeekMessageA(&m, list_, EXLM_AUTOSCROLL, EXLM_AUTOSCROLL, PM_NOREMOVE));
  EXPECT_EQ(stopped, Rec().first);  // the chain ended with the drag
}

TEST_F(ExListWin, DrawsCellsGapsAndHighlight) {
  List({"abc", "漢字漢字", "x", "y"}, 2, 2, -1, 3);
  SetFocus(list_);
  Pump();
  COLORREF hi = GetSysColor(COLOR_HIGHLIGHT), ink = GetSysColor(COLOR_WINDOWTEXT);
  ExListRecord r = Rec();
  int pitch = (r.cellWidth + 1) * cw_;
  int x0 = r.margin, y0 = r.margin;
  // the current item (0) has the focus: highlight colours
  EXPECT_GT(CountPixels(list_, x0, y0, x0 + 3 * cw_, y0 + ch_, hi), 3 * cw_ * ch_ / 3);
  // the gap's middle line in the text colour between the columns
  EXPECT_EQ(ink, PixelAt(list_, x0 + 3 * cw_ + cw_ / 2, y0 + ch_ / 2));
  // item 1 in 3 cells: 漢 whole, nothing of the second kanji
  int x1 = x0 + pitch;
  EXPECT_GT(CountPixels(list_, x1, y0, x1 + 2 * cw_, y0 + ch_, ink), 4);
  EXPECT_EQ(0, CountPixels(list_, x1 + 2 * cw_, y0, x1 + 3 * cw_, y0 + ch_, ink));
  // losing the focus: no highlight, a focus frame instead
  SetFocus(nullptr);
  Pump();
  EXPECT_EQ(0, CountPixels(list_, x0, y0, x0 + 3 * cw_, y0 + ch_, hi));
}

// Multiple mode: every selected item in highlight colours; the current one
// only while it is selected or nothing is.
TEST_F(ExListWin, DrawsSelectionInMultipleMode) {
  List(Names(4), 1, 4, 3, 4);
  COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
  ExListRecord r = Rec();
  auto Lit = [&](int i) {
    int y = r.margin + i * ch_;
    return CountPixels(list_, r.margin + 1, y + 1, r.margin + 4 * cw_ - 1, y + ch_ - 1, hi) > 0;
  };
  SetFocus(list_);
  Pump();
  EXPECT_TRUE(Lit(0));  // nothing selected: the current item is lit
  sel_[2] = 1;
  InvalidateRect(list_, nullptr, FALSE);
  EXPECT_FALSE(Lit(0));
  EXPECT_TRUE(Lit(2));
  EXPECT_FALSE(Lit(1));
  sel_[0] = 1;
  InvalidateRect(list_, nullptr, FALSE);
  EXPECT_TRUE(Lit(0));
  SetFocus(nullptr);
  Pump();
  EXPECT_TRUE(Lit(0));  // selected items stay lit without the focus
  EXPECT_TRUE(Lit(2));
}

}  // namespace
