// DoDialog on real dialogs (templates of convert.rc and formatset.rc linked
// into this test): F1, the right button and the help button go to the help
// seam with the dialog's id and the help button never reaches the dialog's
// procedure; a dialog opened inside another runs unwrapped; the width-class
// dialog 250 stores its boxes on OK only; the format save page 244 lists the
// ten settings and opens 245 for the selected one; ListDialogSizing lets a
// list dialog grow in width only and reopens it where it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/dialog.h"
#include "editor/commands/formatset.h"
#include "editor/commands/mode.h"
#include "editor/commands/win32/cmddlgs.h"
#include "editor/resources/dlgids.h"
#include "editor/store/document.h"
#include "tests/support/dlgtemplate.h"

namespace {

// What the help callbacks and the two dialog procedures noted while the dialogs ran. DoDialogParam
// returns only when the dialog has closed, so the test checks these values afterwards. SetUp
// zeroes them, so a 0 or null left at the end means that the call never came.
struct Seen {
  int controlHelp = 0, contextHelp = 0, dialogHelp = 0;  // the dialog ids given
  HWND control = nullptr;
  int x = 0, y = 0;
  int procSawHelpButton = 0, nestedSawHelpButton = 0;
  int runningInside = 0, runningNested = 0;
  LONG exStyle = 0;
} S;

void ControlHelp(WindowRef c, int id) {
  S.controlHelp = id;
  S.control = (HWND)c;
}
void ContextHelp(WindowRef, int x, int y, int id) {
  S.contextHelp = id;
  S.x = x;
  S.y = y;
}
void ShowHelp(int id) { S.dialogHelp = id; }

// Sends itself the help button before it closes. Since RunningDialogId and the help id are
// recorded from inside the nested dialog, they show whether DoDialog treated it as a dialog of its
// own.
INT_PTR CALLBACK NestedProc(HWND d, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) {
    S.runningNested = RunningDialogId();
    // Sent, not posted: the message is handled before EndDialog below, so the flag is already set
    // when the dialog goes away.
    SendMessageA(d, WM_COMMAND, IDC_DLG_HELP, 0);
    EndDialog(d, 5);
    return TRUE;
  }
  if (m == WM_COMMAND && LOWORD(wp) == IDC_DLG_HELP) S.nestedSawHelpButton = 1;
  return FALSE;
}

// Runs the whole scenario from WM_INITDIALOG, which requires the help handling to be in place
// before the dialog's first steps. The dialog ends itself there too, so no user input is needed.
INT_PTR CALLBACK OuterProc(HWND d, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_INITDIALOG: {
      EXPECT_EQ(77, lp);
      S.runningInside = RunningDialogId();
      S.exStyle = GetWindowLongA(d, GWL_EXSTYLE);
      SendMessageA(d, WM_COMMAND, IDC_DLG_HELP, 0);
      // WM_HELP carries a HELPINFO. HELPINFO_WINDOW says that hItemHandle is a control and not a
      // menu, and it is this handle that the control help callback is expected to receive.
      HELPINFO info = {};
      info.cbSize = sizeof info;
      info.iContextType = HELPINFO_WINDOW;
      info.hItemHandle = GetDlgItem(d, IDC_ZENHAN_KANA);
      SendMessageA(d, WM_HELP, 0, (LPARAM)&info);
      // The position is packed into one LPARAM, 12 in the low word and 34 in the high word, and
      // must arrive unpacked as x = 12 and y = 34.
      SendMessageA(d, WM_CONTEXTMENU, (WPARAM)d, MAKELPARAM(12, 34));
      // The nested dialog has another id than the outer one. If its help button reached the seam,
      // dialogHelp would end as DLG_FORMAT_STORE and the check for DLG_ZENHAN would fail.
      EXPECT_EQ(5, DoDialog((const void *)NestedProc, DLG_FORMAT_STORE, (WindowRef)d));
      EndDialog(d, 42);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDC_DLG_HELP) S.procSawHelpButton = 1;
      return FALSE;
  }
  return FALSE;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    S = Seen();
    DialogHelpHost h = {ControlHelp, ContextHelp, ShowHelp};
    SetDialogHelpHost(&h);
  }
  void TearDown() override { SetDialogHelpHost(nullptr); }
};

TEST_F(DialogTest, HelpGoesToTheSeamAndANestedDialogRunsUnwrapped) {
  EXPECT_EQ(42, DoDialogParam((const void *)OuterProc, DLG_ZENHAN, nullptr, 77));
  EXPECT_EQ(-1, RunningDialogId());
  EXPECT_EQ(DLG_ZENHAN, S.runningInside);
  EXPECT_EQ(DLG_ZENHAN, S.dialogHelp);
  EXPECT_EQ(0, S.procSawHelpButton);
  EXPECT_EQ(DLG_ZENHAN, S.controlHelp);
  EXPECT_NE(nullptr, S.control);
  EXPECT_EQ(DLG_ZENHAN, S.contextHelp);
  EXPECT_EQ(12, S.x);
  EXPECT_EQ(34, S.y);
  EXPECT_TRUE(S.exStyle & WS_EX_CONTEXTHELP);
  EXPECT_EQ(DLG_ZENHAN, S.runningNested);   // still the outer one
  EXPECT_EQ(1, S.nestedSawHelpButton);      // no wrapper around the nested one
}

// A dialog opened inside another tells the button that closed it, as the
// wrapped one under it does when it closes in turn.
const UINT OPEN_NESTED = WM_APP + 1;
// Keeps the nested dialog's button, because the outer dialog overwrites LastDialogButton when it
// closes.
int NestedButton;
// Ends with 9 for OK and for Cancel alike, so the result can't tell the two apart; only
// LastDialogButton can.
INT_PTR CALLBACK CancelledProc(HWND d, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  if (m == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) EndDialog(d, 9);
  return m == WM_INITDIALOG;
}
// Opens the nested dialog from a posted message, so the outer one has finished WM_INITDIALOG and
// is in its modal loop. LastDialogButton is cleared first so that a stale value can't pass for
// IDCANCEL, and it is copied before the outer IDOK is posted.
INT_PTR CALLBACK OuterOkProc(HWND d, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) PostMessageA(d, OPEN_NESTED, 0, 0);
  if (m == OPEN_NESTED) {
    LastDialogButton = 0;
    EXPECT_EQ(9, DoDialog((const void *)CancelledProc, DLG_FORMAT_STORE, (WindowRef)d));
    NestedButton = LastDialogButton;
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  }
  if (m == WM_COMMAND && LOWORD(wp) == IDOK) EndDialog(d, 3);
  return m == WM_INITDIALOG;
}

TEST_F(DialogTest, ANestedDialogSetsTheLastButtonToo) {
  NestedButton = -1;
  EXPECT_EQ(3, DoDialog((const void *)OuterOkProc, DLG_ZENHAN, nullptr));
  EXPECT_EQ(IDCANCEL, NestedButton);
  EXPECT_EQ(IDOK, LastDialogButton);
}

// Acts on the dialog that the modal loop of this thread shows, once.
struct Act {
  // The step still to run, null once it has been taken. A plain function pointer, so the lambdas
  // given to Arm can't capture local variables.
  static void (*step)(HWND dialog);
  // EnumThreadWindows callback. "#32770" is the system's class for dialogs; hidden ones are
  // skipped. It returns TRUE throughout, so the last match wins, and the caller's null stays when
  // there is none.
  static BOOL CALLBACK Find(HWND w, LPARAM out) {
    char cls[16] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(w)) *(HWND *)out = w;
    return TRUE;
  }
  // While no dialog is visible the timer keeps running and looks again at the next tick. Once one
  // is found, the timer and the step are cleared before the call, so a tick that arrives while the
  // step runs can't start it twice.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), Find, (LPARAM)&dialog);
    if (!dialog || !step) return;
    KillTimer(nullptr, id);
    void (*s)(HWND) = step;
    step = nullptr;
    s(dialog);
  }
  // Call it before opening the dialog, since that call blocks. A timer without a window is
  // dispatched by whichever message loop the thread is running, here the dialog's own.
  static void Arm(void (*s)(HWND)) {
    step = s;
    SetTimer(nullptr, 0, 30, Tick);
  }
};
void (*Act::step)(HWND);

TEST_F(DialogTest, TheWidthClassesAreStoredOnOkOnly) {
  ZenHanDigit = ZenHanAlpha = ZenHanKigou = ZenHanKana = ZenHanSpace = 1;
  Act::Arm([](HWND d) {
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(d, IDC_ZENHAN_ALPHA));  // filled from the settings
    CheckDlgButton(d, IDC_ZENHAN_ALPHA, BST_UNCHECKED);
    CheckDlgButton(d, IDC_ZENHAN_SPACE, BST_UNCHECKED);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(0, DoDialog((const void *)ZenHanDialogProc, DLG_ZENHAN, nullptr));
  EXPECT_EQ(0, ZenHanAlpha);
  EXPECT_EQ(0, ZenHanSpace);
  EXPECT_EQ(1, ZenHanDigit);
  // The second round changes one box each way, then cancels: alpha must stay 0 and digit 1.
  Act::Arm([](HWND d) {
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(d, IDC_ZENHAN_ALPHA));
    CheckDlgButton(d, IDC_ZENHAN_ALPHA, BST_CHECKED);
    CheckDlgButton(d, IDC_ZENHAN_DIGIT, BST_UNCHECKED);
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(-1, DoDialog((const void *)ZenHanDialogProc, DLG_ZENHAN, nullptr));
  EXPECT_EQ(0, ZenHanAlpha);  // nothing stored
  EXPECT_EQ(1, ZenHanDigit);
  // Puts back the two settings that the OK round cleared; digit was never stored as 0.
  ZenHanAlpha = ZenHanSpace = 1;
}

// LB_GETTEXT is given no buffer size, so a row must fit in 128 bytes with its terminator.
std::string ListLine(HWND list, int i) {
  char text[128] = "";
  SendMessageA(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
  return text;
}

TEST_F(DialogTest, TheFormatSavePageListsTheTenSettingsAndStoresTheSelectedOne) {
  FormatSetting *saved = FormatSettings;
  FormatSettings = (FormatSetting *)std::calloc(10, sizeof(FormatSetting));
  std::strcpy(FormatSettings[2].patterns, "*.c;*.h");
  std::strcpy(FormatSettings[2].comment, "C言語");
  SelectedFormat = 2;
  // Modeless, so the test can send messages to the page directly without a modal loop.
  HWND page = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(DLG_FORMAT_SAVE_PAGE),
                                 nullptr, FormatSavePageProc, 0);
  ASSERT_NE(nullptr, page);
  HWND list = GetDlgItem(page, IDC_FMTSAVE_LIST);
  ASSERT_EQ(10, SendMessageA(list, LB_GETCOUNT, 0, 0));
  // Row 2 shows as number 3. "C言語" takes 5 bytes in Shift-JIS, and 15 spaces fill it up to 20,
  // followed by one separating space. Only this prefix is compared.
  std::string third = std::string("3:C言語") + std::string(15, ' ') + " *.c;*.h";
  EXPECT_EQ(third, ListLine(list, 2).substr(0, third.size()));
  EXPECT_EQ("0:", ListLine(list, 9).substr(0, 2));  // the tenth is number 0
  EXPECT_EQ(2, SendMessageA(list, LB_GETCURSEL, 0, 0));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_FMTSAVE_DELETE)));
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  // LB_SETCURSEL doesn't notify the parent, so the test sends the LBN_SELCHANGE that a click would
  // cause.
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_FMTSAVE_LIST, LBN_SELCHANGE), (LPARAM)list);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_FMTSAVE_DELETE)));  // not in use
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_FMTSAVE_LOAD)));
  SendMessageA(list, LB_SETCURSEL, 2, 0);
  // Static so that the captureless lambda below can fill them.
  static std::string number, comment, patterns;
  Act::Arm([](HWND d) {
    char text[128];
    GetDlgItemTextA(d, IDC_FMTSTORE_NUMBER, text, sizeof text), number = text;
    GetDlgItemTextA(d, IDC_FMTSTORE_COMMENT, text, sizeof text), comment = text;
    GetDlgItemTextA(d, IDC_FMTSTORE_PATTERNS, text, sizeof text), patterns = text;
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  // Returns only after the store dialog has been cancelled by the armed step, so the three strings
  // are filled by then.
  SendMessageA(page, WM_COMMAND, IDC_FMTSAVE_STORE, 0);
  EXPECT_EQ("設定番号 3 に保存します", number);
  EXPECT_EQ("C言語", comment);
  EXPECT_EQ("*.c;*.h", patterns);
  EXPECT_EQ(2, SelectedFormat);
  // The page goes before the array it lists is freed.
  DestroyWindow(page);
  std::free(FormatSettings);
  FormatSettings = saved;
  SelectedFormat = -1;
}

// ---- ListDialogSizing ----------------------------------------------------------------

DialogRect Saved;
enum { LIST_ID = 100 };

// Offers each message to ListDialogSizing first; a nonzero result is final, and otherwise only
// WM_INITDIALOG is answered with TRUE.
INT_PTR CALLBACK SizedProc(HWND d, UINT m, WPARAM wp, LPARAM lp) {
  INT_PTR r = ListDialogSizing((WindowRef)d, m, wp, lp, LIST_ID, &Saved);
  if (r) return r;
  return m == WM_INITDIALOG;
}

HWND MakeSized() {
  TemplateBuilder t;
  t.begin(1, 200, 100);
  // The template starts with the 32-bit style, low word first, so w[1] is its high half.
  // WS_THICKFRAME is 0x00040000, which sets 0x0004 there.
  t.w[1] |= HIWORD(WS_THICKFRAME);
  t.item(TemplateBuilder::LISTBOX, WS_BORDER, LIST_ID, 10, 10, 100, 60);
  return t.create(SizedProc);
}

TEST(ListDialogSizingTest, OnlyTheWidthChangesAndThePlaceIsKept) {
  Saved = {};
  HWND d = MakeSized();
  ASSERT_NE(nullptr, d);
  SetWindowPos(d, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT before;
  GetWindowRect(d, &before);
  // On a screen 1024 wide this gives 562, just above the minimum of 512; the request for 50
  // further down must then end at 512.
  int wide = GetSystemMetrics(SM_CXSCREEN) / 2 + 50;  // at least half the screen
  SetWindowPos(d, nullptr, 0, 0, wide, before.bottom - before.top + 80, SWP_NOMOVE | SWP_NOZORDER);
  RECT after, client, list;
  GetWindowRect(d, &after);
  EXPECT_EQ(before.bottom - before.top, after.bottom - after.top);  // the height stays
  EXPECT_EQ(wide, after.right - after.left);
  SetWindowPos(d, nullptr, 0, 0, 50, before.bottom - before.top, SWP_NOMOVE | SWP_NOZORDER);
  RECT narrow;
  GetWindowRect(d, &narrow);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN) / 2, narrow.right - narrow.left);  // not below half
  // Back to the width recorded in `after`, which the list, the hit tests and the saved place are
  // compared with below.
  SetWindowPos(d, nullptr, 0, 0, wide, before.bottom - before.top, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(d, &client);
  HWND l = GetDlgItem(d, LIST_ID);
  GetWindowRect(l, &list);
  // Treats the rectangle as two points, turning screen into client coordinates. The list's right
  // edge must then lie 4 pixels inside the client area.
  MapWindowPoints(nullptr, d, (POINT *)&list, 2);
  EXPECT_EQ(client.right - list.left - 4, list.right - list.left);  // the list follows
  POINT top = {(after.left + after.right) / 2, after.top + 1};
  // A point on the top edge counts as client area, so the height can't be dragged there.
  EXPECT_EQ(HTCLIENT, SendMessageA(d, WM_NCHITTEST, 0, MAKELPARAM(top.x, top.y)));
  // Right and bottom are exclusive, hence the -1. The corner would normally size both ways, but
  // HTRIGHT leaves only the width.
  POINT corner = {after.right - 1, after.bottom - 1};
  EXPECT_EQ(HTRIGHT, SendMessageA(d, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)));
  DestroyWindow(d);
  EXPECT_EQ(after.left, Saved.left);
  EXPECT_EQ(after.right, Saved.right);
  // Built from the same template, so a matching rectangle can only come from Saved.
  HWND again = MakeSized();  // reopens where it was closed
  RECT r;
  GetWindowRect(again, &r);
  EXPECT_EQ(after.left, r.left);
  EXPECT_EQ(after.top, r.top);
  EXPECT_EQ(after.right, r.right);
  DestroyWindow(again);
}

}  // namespace
