// The own message dialog 262 as a real dialog (Windows build, under Wine): a
// thread timer finds the dialog, notes its buttons and presses them one
// tick at a time, so the tests see what stays open and what closes it.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>

#include "editor/resources/dlgids.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/sub.h"
#include "tests/support/testutil.h"

namespace {

// Drives the message dialog from within its own message loop. show() resets the shared script,
// loads the presses and calls MessageDialogPrintf, which blocks until an answer comes. Meanwhile
// the 40 ms thread timer keeps running tick, which finds the dialog, records its buttons and text
// once, and then posts one button command a tick. The returned id and script.next together show
// which press closed the dialog. The later tests make plain windows of their own to check the
// dialog title prefix and how ExStatic hands back the focus.
struct Script {
  std::vector<int> presses;  // command ids, one a tick
  size_t next = 0;
  std::vector<int> shown;    // visible buttons, left to right, at the first tick
  std::string text;          // the text control at the first tick
  bool seen = false;
};
Script script;

// #32770 is the window class Windows gives its dialogs. Returning FALSE ends the enumeration at
// the first match; with no match the caller's handle stays null.
BOOL CALLBACK findDialog(HWND w, LPARAM out) {
  char cls[16];
  GetClassNameA(w, cls, sizeof cls);
  if (std::string(cls) == "#32770" && IsWindowVisible(w)) {
    *(HWND *)out = w;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  HWND dlg = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), findDialog, (LPARAM)&dlg);
  // Without a dialog the tick uses up no press, so the script waits until the dialog is visible.
  if (!dlg) return;
  if (!script.seen) {
    script.seen = true;
    std::vector<std::pair<LONG, int>> row;
    for (int id : {IDYES, IDNO, IDOK, IDCANCEL, IDC_DLG_HELP}) {
      HWND b = GetDlgItem(dlg, id);
      if (b && IsWindowVisible(b)) {
        RECT r;
        GetWindowRect(b, &r);
        row.push_back({r.left, id});
      }
    }
    // The pairs sort by left edge first, so shown follows the order on screen and not the order of
    // the id list above.
    std::sort(row.begin(), row.end());
    for (auto &p : row) script.shown.push_back(p.second);
    char text[256] = "";
    GetDlgItemTextA(dlg, IDC_MSG_TEXT, text, sizeof text);
    script.text = text;
  }
  // Posted, not sent, so tick returns before the dialog handles the press. If the presses run out
  // while the dialog is open, nothing here closes it and show() does not return; end each list
  // with an id that does.
  if (script.next < script.presses.size())
    PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(script.presses[script.next++], BN_CLICKED), 0);
}

std::vector<int> helpShown;
void showHelp(int topic) { helpShown.push_back(topic); }

class MessageDialogTest : public ::testing::Test {
 protected:
  UINT_PTR timer = 0;
  void SetUp() override {
    ClearAskScript();  // the real dialog, not the ask sink
    InitWorkBuffers();
    StoreHook.showHelpTopic = showHelp;
    helpShown.clear();
    // With a null window SetTimer picks the id itself, and TearDown needs that returned value to
    // stop the timer.
    timer = SetTimer(nullptr, 0, 40, tick);
  }
  void TearDown() override {
    KillTimer(nullptr, timer);
    FreeWorkBuffers();
    StoreHook = StoreHooks();
  }
  int show(unsigned flags, int topic, std::vector<int> presses) {
    // A fresh Script also clears seen, so a second show() in one test records its own buttons.
    script = Script();
    script.presses = std::move(presses);
    return MessageDialogPrintf("t", flags, topic, "line %d\nnext", 1);
  }
};

TEST_F(MessageDialogTest, FlagsZeroShowsOneOkButton) {
  EXPECT_EQ(show(0, 0, {IDOK}), IDOK);
  EXPECT_EQ(script.shown, (std::vector<int>{IDOK}));
  EXPECT_EQ(script.text, "line 1\r\nnext");
}

TEST_F(MessageDialogTest, EscapeNeedsCancelOrTheEscapeFlag) {
  // The first two presses leave the dialog open and the third, IDYES, ends it, hence next is 3.
  EXPECT_EQ(show(76, 0, {IDCANCEL, IDOK, IDYES}), IDYES) << "Escape and OK do nothing";
  EXPECT_EQ(script.next, 3u);
  EXPECT_EQ(script.shown, (std::vector<int>{IDYES, IDNO}));
  // 108 is 76 with 32 added; now IDCANCEL alone closes a dialog that ignored it before.
  EXPECT_EQ(show(108, 0, {IDCANCEL}), IDCANCEL);
  // 78 is 76 with 2 added, which brings a third button, IDCANCEL, to the right of the other two.
  EXPECT_EQ(show(78, 0, {IDNO}), IDNO);
  EXPECT_EQ(script.shown, (std::vector<int>{IDYES, IDNO, IDCANCEL}));
}

TEST_F(MessageDialogTest, HelpButtonKeepsTheDialogOpen) {
  // The help press reports topic 432 and the dialog survives it, so the answer comes from the IDOK
  // one tick later.
  EXPECT_EQ(show(97, 432, {IDC_DLG_HELP, IDOK}), IDOK);
  EXPECT_EQ(script.shown, (std::vector<int>{IDOK, IDC_DLG_HELP}));
  EXPECT_EQ(helpShown, (std::vector<int>{432}));
  EXPECT_EQ(MessageDialogLastAnswer, IDOK);
}

TEST(DialogServicesTest, InitDialogTitlePrefixesTheProduct) {
  HWND w = CreateWindowA("STATIC", "検索", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(w, nullptr);
  InitDialogTitle((WindowRef)w);
  char title[200];
  GetWindowTextA(w, title, sizeof title);
  EXPECT_STREQ(title, "ＢＶ32 : 検索");
  DestroyWindow(w);
}

std::vector<WPARAM> bounced;
LRESULT CALLBACK parentProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // wp carries the id of the control that got the focus back, here 101 for the edit.
  if (msg == WM_USER + 1) bounced.push_back(wp);
  return DefWindowProcA(w, msg, wp, lp);
}

// ExStatic never keeps the focus: it goes back to the control that had it,
// and the parent hears which one.
TEST(DialogServicesTest, ExStaticGivesTheFocusBack) {
  ASSERT_EQ(ExStaticRegister(0), 1);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = parentProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "BvTestParent";
  RegisterClassA(&wc);
  HWND parent = CreateWindowA("BvTestParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(parent, nullptr);
  HWND edit = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent,
                            (HMENU)101, wc.hInstance, nullptr);
  HWND text = CreateWindowA("ExStatic", "text", WS_CHILD | WS_VISIBLE | ES_READONLY, 0, 30,
                            100, 20, parent, (HMENU)102, wc.hInstance, nullptr);
  ASSERT_NE(text, nullptr);
  SetFocus(edit);
  // Cleared after the edit takes the focus, so only what the move to ExStatic causes is counted.
  bounced.clear();
  SetFocus(text);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(bounced, (std::vector<WPARAM>{101}));
  DestroyWindow(parent);
}

}  // namespace

#else

TEST(MessageDialogTest, WindowsOnly) { GTEST_SKIP() << "the dialog is a Win32 window"; }

#endif
