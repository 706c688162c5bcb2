// The tool bar window under Wine: presses and releases of buttons, hover
// reports, the edit and combo children with their filters, keys and Tab,
// drawing of buttons and labels, and the frame layout.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/win32/ztoolbar.h"
#include "tests/win32/ctlhost.h"

namespace {

int commandsRun;
void Callback(int) { commandsRun++; }

ToolBarHover lastHover;
int hovers;
int takeKeys;
LRESULT OnBarMessage(UINT, WPARAM wp, LPARAM lp) {
  if (wp == TBC_HOVER) {
    lastHover = *(const ToolBarHover *)lp;
    hovers++;
  }
  if (wp == TBC_KEY) return takeKeys;
  return 0;
}

class ToolBarWin : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = CtlHostOpen(400, 200, ToolBarMessage());
    Host().onMessage = OnBarMessage;
    hovers = 0;
    takeKeys = 0;
  }
  void TearDown() override { CtlHostClose(); }

  HWND Bar(int edge) {
    HWND bar = CreateToolBar(GetModuleHandleA(nullptr), parent_, 30, nullptr, edge);
    EXPECT_NE(nullptr, bar);
    MoveWindow(bar, 0, 0, 400, 30, TRUE);
    return bar;
  }
  void Build(HWND bar, ToolBarItem *items) {
    ToolBarLayoutItems(bar, items, 2, 2);
    ToolBarBuild(GetModuleHandleA(nullptr), bar, 77, Callback, items);
    Pump();
    Host().got.clear();
  }
  // The "toolbar_command" messages since the last call, as (wParam, lParam).
  std::vector<std::pair<WPARAM, LPARAM>> Took() {
    Pump();
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const HostMessage &m : Host().got)
      if (m.msg == ToolBarMessage() && m.wp != TBC_HOVER) out.push_back({m.wp, m.lp});
    Host().got.clear();
    return out;
  }
  static LPARAM Centre(const ToolBarItem &it) {
    return Point(it.x + it.width / 2, it.y + it.height / 2);
  }
  HWND parent_;
};

typedef std::vector<std::pair<WPARAM, LPARAM>> Posts;

// items: [0] push "Open" id 2001, [1] push disabled id 2002, [2] label id 7.
void Buttons(ToolBarItem *it) {
  ToolBarInitItems(it, 4);
  it[0].type = TBI_PUSH; it[0].id = 2001; it[0].text = "Open"; it[0].hint = "open a file";
  it[1].type = TBI_PUSH; it[1].id = 2002; it[1].text = "Save"; it[1].enabled = 0;
  it[2].type = TBI_LABEL; it[2].id = 7; it[2].text = "label";
  it[3].x = -1;
}

TEST_F(ToolBarWin, PressAndReleaseButtons) {
  HWND bar = Bar(1);
  ToolBarItem it[4];
  Buttons(it);
  Build(bar, it);
  const LPARAM cb = (LPARAM)Callback;

  // an enabled button: press, release over it, command id with the callback
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, Centre(it[0]));
  EXPECT_EQ(1, it[0].pressed);
  EXPECT_EQ(bar, GetCapture());
  SendMessageA(bar, WM_LBUTTONUP, 0, Centre(it[0]));
  EXPECT_EQ(0, it[0].pressed);
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ((Posts{{TBC_PRESS, 2001}, {TBC_PRESS, -1}, {2001, cb}}), Took());

  // disabled: the press and the release are reported, the command is not
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, Centre(it[1]));
  SendMessageA(bar, WM_LBUTTONUP, 0, Centre(it[1]));
  EXPECT_EQ((Posts{{TBC_PRESS, 2002}, {TBC_PRESS, -1}}), Took());

  // moved off before the release: drawn up again, no command
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, Centre(it[0]));
  SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, Point(it[0].x + it[0].width + 1, 5));
  EXPECT_EQ(0, it[0].pressed);
  SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, Centre(it[0]));
  EXPECT_EQ(1, it[0].pressed);
  SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, Centre(it[2]));
  SendMessageA(bar, WM_LBUTTONUP, 0, Centre(it[2]));
  EXPECT_EQ((Posts{{TBC_PRESS, 2001}, {TBC_PRESS, -1}}), Took());
  EXPECT_EQ(0, it[0].pressed);

  // released over another button: only that one is drawn up, no command
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, Centre(it[2]));
  SendMessageA(bar, WM_LBUTTONUP, 0, Centre(it[0]));
  EXPECT_EQ((Posts{{TBC_PRESS, 7}, {TBC_PRESS, -1}}), Took());

  // a second press while one is held does nothing
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, Centre(it[0]));
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, Centre(it[2]));
  EXPECT_EQ((Posts{{TBC_PRESS, 2001}}), Took());
  ToolBarReleaseButtons(bar);
  EXPECT_EQ(0, it[0].pressed);
  EXPECT_EQ(nullptr, GetCapture());
  SendMessageA(bar, WM_LBUTTONUP, 0, Centre(it[0]));  // nothing held any more
  EXPECT_EQ(Posts{}, Took());

  // over no item
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, Point(399, 29));
  SendMessageA(bar, WM_LBUTTONUP, 0, Point(399, 29));
  EXPECT_EQ((Posts{{TBC_PRESS, 0}}), Took());
  EXPECT_EQ(0, commandsRun);  // the bar only posts; the parent calls
}

TEST_F(ToolBarWin, EmptyArrayReportsNoItem) {
  HWND bar = Bar(1);
  ToolBarItem it[1];
  ToolBarInitItems(it, 1);
  it[0].x = -1;
  Build(bar, it);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
  SendMessageA(bar, WM_LBUTTONUP, 0, Point(5, 5));
  EXPECT_EQ((Posts{{TBC_PRESS, 0}}), Took());
}

TEST_F(ToolBarWin, HoverOnlyOnTopBar) {
  HWND top = Bar(1);
  ToolBarItem it[4];
  Buttons(it);
  Build(top, it);
  SendMessageA(top, WM_MOUSEMOVE, 0, Centre(it[0]));
  ASSERT_EQ(1, hovers);
  EXPECT_STREQ("open a file", lastHover.hint);
  EXPECT_EQ(it[0].x, lastHover.x);
  EXPECT_EQ(it[0].y, lastHover.y);
  EXPECT_EQ(2001, lastHover.id);
  SendMessageA(top, WM_MOUSEMOVE, 0, Point(399, 29));
  ASSERT_EQ(2, hovers);
  EXPECT_EQ(nullptr, lastHover.hint);
  EXPECT_EQ(-1, lastHover.x);
  EXPECT_EQ(-1, lastHover.y);
  EXPECT_EQ(0, lastHover.id);
  // no reports while a button is held
  SendMessageA(top, WM_LBUTTONDOWN, MK_LBUTTON, Centre(it[0]));
  SendMessageA(top, WM_MOUSEMOVE, MK_LBUTTON, Centre(it[2]));
  EXPECT_EQ(2, hovers);
  SendMessageA(top, WM_LBUTTONUP, 0, Centre(it[2]));
  Took();

  DestroyWindow(top);
  HWND bottom = Bar(0);
  ToolBarItem b[4];
  Buttons(b);
  Build(bottom, b);
  SendMessageA(bottom, WM_MOUSEMOVE, 0, Centre(b[0]));
  EXPECT_EQ(2, hovers);
}

// [0] edit digits id 300, [1] label, [2] edit "no blank" id 301,
// [3] combo letters id 302.
void Fields(ToolBarItem *it) {
  ToolBarInitItems(it, 5);
  it[0].type = TBI_EDIT; it[0].id = 300; it[0].filter = TBF_DIGITS; it[0].textLimit = 10;
  it[1].type = TBI_LABEL; it[1].text = "x";
  it[2].type = TBI_EDIT; it[2].id = 301; it[2].filter = TBF_NOBLANK; it[2].textLimit = 20;
  it[2].text = "ab";
  it[3].type = TBI_COMBO; it[3].id = 302; it[3].filter = TBF_LETTERS; it[3].textLimit = 8;
  it[4].x = -1;
}

std::string Text(HWND w) {
  char buf[256];
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

void Type(HWND w, const char *s) {
  for (; *s; s++) SendMessageA(w, WM_CHAR, (unsigned char)*s, 1);
}

HWND ComboEdit(const ToolBarItem &it) { return GetWindow((HWND)it.child, GW_CHILD); }

TEST_F(ToolBarWin, FieldsFilterTheirCharacters) {
  HWND bar = Bar(1);
  ToolBarItem it[5];
  Fields(it);
  Build(bar, it);
  HWND digits = (HWND)it[0].child, free = (HWND)it[2].child;
  ASSERT_NE(nullptr, digits);
  ASSERT_NE(nullptr, free);
  ASSERT_NE(nullptr, ComboEdit(it[3]));
  EXPECT_EQ(300, GetDlgCtrlID(digits));
  EXPECT_EQ(bar, GetParent(digits));
  EXPECT_EQ("ab", Text(free));

  Type(digits, "a7b8");
  EXPECT_EQ("78", Text(digits));
  SendMessageA(free, EM_SETSEL, 2, 2);
  Type(free, " x\\\x95\x5c");  // 表: its trail byte 0x5C is no backslash
  EXPECT_EQ("abx/\x95\x5c", Text(free));
  Type(ComboEdit(it[3]), "q1r");
  EXPECT_EQ("QR", Text((HWND)it[3].child));

  // the text, cut at the limit, and the history it goes into
  char buf[256];
  EXPECT_STREQ("78", ToolBarGetText(it, -1, 0, buf));
  EXPECT_STREQ("QR", ToolBarGetText(it, 3, 0, buf));
  EXPECT_STREQ("", ToolBarGetText(it, 1, 0, buf));   // a label
  EXPECT_STREQ("", ToolBarGetText(it, 4, 0, buf));   // past the end
  char h0[21] = "", h1[21] = "";
  char *hist[2] = {h0, h1};
  it[2].history = hist;
  it[2].historySize = 2;
  EXPECT_STREQ("abx/\x95\x5c", ToolBarGetText(it, 2, 1, buf));
  EXPECT_STREQ("abx/\x95\x5c", hist[0]);
  ToolBarItem plain[2];
  ToolBarInitItems(plain, 2);
  plain[1].x = -1;
  EXPECT_STREQ("", ToolBarGetText(plain, -1, 1, buf));
}

TEST_F(ToolBarWin, FieldKeysEnterEscTab) {
  HWND bar = Bar(1);
  ToolBarItem it[5];
  Fields(it);
  Build(bar, it);
  HWND first = (HWND)it[0].child, second = (HWND)it[2].child;
  HWND comboEdit = ComboEdit(it[3]);
  const LPARAM cb = (LPARAM)Callback;

  // a key the parent takes: asked by send, then the key value is posted
  takeKeys = 1;
  SendMessageA(first, WM_KEYDOWN, VK_F1, 1);
  EXPECT_EQ((Posts{{TBC_KEY, VK_F1}, {TBC_KEY_TAKEN, 77}}), Took());
  takeKeys = 0;
  SendMessageA(first, WM_KEYDOWN, VK_F2, 1);
  EXPECT_EQ((Posts{{TBC_KEY, VK_F2}}), Took());

  SendMessageA(first, WM_CHAR, '\r', 1);
  SendMessageA(second, WM_CHAR, 27, 1);
  EXPECT_EQ((Posts{{TBC_ENTER, cb}, {TBC_ESCAPE, cb}}), Took());
  EXPECT_EQ("", Text(first));

  SendMessageA(comboEdit, WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ((Posts{{TBC_COMBO_ENTER, (LPARAM)it[3].child}}), Took());
  EXPECT_EQ(MA_ACTIVATE, SendMessageA(comboEdit, WM_MOUSEACTIVATE, (WPARAM)parent_,
                                      MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));

  // Tab walks the fields in order and wraps from the last to the first
  SetFocus(first);
  SendMessageA(first, WM_CHAR, '\t', 1);
  EXPECT_EQ(second, GetFocus());
  SendMessageA(second, WM_CHAR, '\t', 1);
  EXPECT_EQ(comboEdit, GetFocus());
  SendMessageA(comboEdit, WM_CHAR, '\t', 1);
  EXPECT_EQ(first, GetFocus());
  // the whole text of the field reached is selected
  SetFocus(first);
  SendMessageA(first, WM_CHAR, '\t', 1);
  DWORD from = 0, to = 0;
  SendMessageA(second, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
  EXPECT_EQ(0u, from);
  EXPECT_EQ(2u, to);

  // Esc in the combo's field (list closed) gives the focus to the bar's parent
  SetFocus(comboEdit);
  SendMessageA(comboEdit, WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_EQ(parent_, GetFocus());
  Took();

  // destroying the children: focus first goes to the bar
  SetFocus(second);
  ToolBarDestroyChildren(it);
  EXPECT_EQ(nullptr, it[0].child);
  EXPECT_EQ(nullptr, it[3].child);
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(bar, GetFocus());
}

TEST_F(ToolBarWin, RebuildHidesOldChildren) {
  HWND bar = Bar(1);
  ToolBarItem a[5], b[4];
  Fields(a);
  Build(bar, a);
  Buttons(b);
  Build(bar, b);
  EXPECT_FALSE(IsWindowVisible((HWND)a[0].child));
  EXPECT_FALSE(IsWindowVisible((HWND)a[3].child));
  EXPECT_TRUE(IsWindowEnabled(bar));
  ToolBarDestroyChildren(a);
  // the new array answers presses
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, Centre(b[0]));
  SendMessageA(bar, WM_LBUTTONUP, 0, Centre(b[0]));
  EXPECT_EQ(3u, Took().size());
  ToolBarEnable(bar, 0);
  EXPECT_FALSE(IsWindowEnabled(bar));
  EXPECT_EQ(0, b[0].enabled);
  EXPECT_EQ(0, b[2].enabled);
  ToolBarEnable(bar, 1);
  EXPECT_EQ(1, b[1].enabled);
}

const COLORREF White = RGB(255, 255, 255);

TEST_F(ToolBarWin, DrawsButtonsAndLabels) {
  HWND bar = Bar(1);
  COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW);
  COLORREF ink = GetSysColor(COLOR_BTNTEXT), frame = GetSysColor(COLOR_WINDOWFRAME);
  ToolBarItem it[5];
  Buttons(it);
  it[3] = it[2];
  it[3].pressed = 1;  // a sunken label
  it[3].text = "";
  it[4].x = -1;
  Build(bar, it);
  const ToolBarItem &up = it[0], &off = it[1], &sunk = it[3];

  // a white frame; inside it a raised edge, sunken while pressed
  EXPECT_EQ(White, PixelAt(bar, up.x, up.y));
  EXPECT_EQ(White, PixelAt(bar, up.x + up.width - 1, up.y + up.height - 1));
  EXPECT_EQ(White, PixelAt(bar, up.x + 1, up.y + 1));
  EXPECT_EQ(shadow, PixelAt(bar, up.x + up.width - 2, up.y + up.height - 2));
  EXPECT_GT(CountPixels(bar, up.x + 2, up.y + 2, up.x + up.width - 2, up.y + up.height - 2, ink), 0);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, Centre(up));
  EXPECT_EQ(shadow, PixelAt(bar, up.x + 1, up.y + 1));
  EXPECT_EQ(White, PixelAt(bar, up.x + up.width - 2, up.y + up.height - 2));
  ToolBarReleaseButtons(bar);
  EXPECT_EQ(White, PixelAt(bar, up.x + 1, up.y + 1));
  Took();

  // style 0: a disabled button is crossed out; style 1: no cross
  EXPECT_EQ(shadow, PixelAt(bar, off.x + 2, off.y + 2));
  ToolBarSetValue(bar, 1);
  EXPECT_EQ(face, PixelAt(bar, off.x + 2, off.y + 2));
  EXPECT_EQ(0, CountPixels(bar, off.x + 2, off.y + 2, off.x + off.width - 2, off.y + off.height - 2, ink));
  EXPECT_GT(CountPixels(bar, off.x + 2, off.y + 2, off.x + off.width - 2, off.y + off.height - 2, shadow), 0);

  EXPECT_EQ(face, PixelAt(bar, sunk.x, sunk.y));
  EXPECT_EQ(shadow, PixelAt(bar, sunk.x + 1, sunk.y + 1));
  EXPECT_EQ(White, PixelAt(bar, sunk.x + sunk.width - 2, sunk.y + sunk.height - 2));
  // the dividing line along the bottom of a top bar
  EXPECT_EQ(frame, PixelAt(bar, 399, 29));
}

// A label too narrow for its second kanji shows the first one whole and
// nothing of the second; one too narrow for any character is not drawn.
TEST_F(ToolBarWin, LabelTextCutAtWholeCharacters) {
  HWND bar = Bar(1);
  ToolBarState *st = ToolBarGetState(bar);
  ASSERT_NE(nullptr, st);
  int cw = st->charWidth;
  ASSERT_GT(cw, 0);
  COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  ToolBarItem it[3];
  ToolBarInitItems(it, 3);
  it[0].text = "\x8a\xbf\x8e\x9a";  // 漢字
  it[0].x = 10; it[0].y = 2; it[0].width = 2 + 3 * cw; it[0].height = st->charHeight + 5;
  it[1].text = "\x8a\xbf";
  it[1].x = 100; it[1].y = 2; it[1].width = 2 + cw; it[1].height = st->charHeight + 5;
  it[1].pressed = 1;  // sunken: its edge would show if it were drawn
  it[2].x = -1;
  Build(bar, it);
  const ToolBarItem &a = it[0], &b = it[1];
  EXPECT_GT(CountPixels(bar, a.x + 2, a.y, a.x + 2 + 2 * cw, a.y + a.height, ink), 4);
  EXPECT_EQ(0, CountPixels(bar, a.x + 2 + 2 * cw, a.y, a.x + a.width, a.y + a.height, ink));
  EXPECT_EQ(0, CountPixels(bar, b.x, b.y, b.x + b.width, b.y + b.height, ink));
  EXPECT_NE(GetSysColor(COLOR_BTNSHADOW), PixelAt(bar, b.x + 1, b.y + 1));
}

TEST_F(ToolBarWin, LayoutFrame) {
  HWND top = Bar(1), bottom = Bar(0);
  MoveWindow(bottom, 0, 0, 400, 20, TRUE);
  HWND client = CreateWindowA("static", "", WS_CHILD, 0, 0, 1, 1, parent_, nullptr, nullptr, nullptr);
  ToolBarMargins m = {1, 2, 3, 4};
  ToolBarLayoutFrame(400, 200, client, top, 1, bottom, 1, &m);
  RECT r;
  GetWindowRect(client, &r);
  MapWindowPoints(nullptr, parent_, (POINT *)&r, 2);
  EXPECT_EQ(1, r.left);
  EXPECT_EQ(32, r.top);
  EXPECT_EQ(397, r.right);
  EXPECT_EQ(176, r.bottom);
  EXPECT_TRUE(IsWindowVisible(client));
  GetWindowRect(bottom, &r);
  MapWindowPoints(nullptr, parent_, (POINT *)&r, 2);
  EXPECT_EQ(180, r.top);
  EXPECT_EQ(400, r.right);
  ToolBarLayoutFrame(400, 200, client, top, 0, bottom, 0, &m);
  GetWindowRect(top, &r);
  MapWindowPoints(nullptr, parent_, (POINT *)&r, 2);
  EXPECT_EQ(200, r.top);
  EXPECT_EQ(30, r.bottom - r.top);
  ToolBarLayoutFrame(400, 20, client, top, 1, bottom, 1, &m);
  EXPECT_FALSE(IsWindowVisible(client));
}

}  // namespace
