// Tests of the dialog helpers: key names and their fallback (both builds),
// and, under Wine, formatted control texts, combo lists, the close label,
// enabling, the newly focused edit field and the list control's record.
#include "editor/store/dlghelp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/zlistbox.h"

// Checks key names and the background setting in any build, and on Windows runs the remaining
// helpers against real controls. DlgHelpWin creates a popup window with five child controls for
// each test; the tests pass the handles on as WindowRef and read the outcome back with Win32
// calls. The list control's window class must be registered before such a control is created, so
// the suite does that once up front. BackgroundHook is global, and the tests that fill it put a
// default set back when they finish.
TEST(DlgHelp, KeysWithAnExtendedName) {
  for (int vk = 0; vk < 256; vk++) {
    // Virtual-key codes: 33 to 40 are the paging, End, Home and arrow keys, 45 and 46 are Insert
    // and Delete.
    bool want = (vk >= 33 && vk <= 40) || vk == 45 || vk == 46;
    EXPECT_EQ(want, KeyHasExtendedName(vk) != 0) << vk;
  }
}

TEST(DlgHelp, KeyNameFallsBackToQuestionMarks) {
  char out[32];
  EXPECT_STREQ("???", KeyNameText(0xFF, out, sizeof out));  // no key of that code
  // Room for two characters and the terminating zero.
  char tiny[3];
  EXPECT_STREQ("??", KeyNameText(0xFF, tiny, sizeof tiny)) << "cut to the buffer";
}

namespace {
// Starts at -1, a value the hook is not expected to pass, so a call that never came differs from
// "off".
int regionMode = -1;
void setRegionMode(int on) { regionMode = on; }
}  // namespace

TEST(DlgHelp, TransparentBackgroundTurnsTheFrameRegionOn) {
  BackgroundHook = BackgroundHooks();
  BackgroundHook.setFrameRegionMode = setRegionMode;
  SetBackgroundBitmap("*transparent*");
  EXPECT_EQ(1, regionMode);
  SetBackgroundBitmap("C:/pic.bmp");
  EXPECT_EQ(0, regionMode);
  SetBackgroundBitmap("*TRANSPARENT*");  // the value is taken as it stands
  EXPECT_EQ(0, regionMode);
  SetBackgroundBitmap(nullptr);
  EXPECT_EQ(0, regionMode);
  BackgroundHook = BackgroundHooks();
}

#ifdef _WIN32
#include <windows.h>

#include "lib/win32/zlistbox.h"

namespace {

class DlgHelpWin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(1, RegisterExListBoxClass(GetModuleHandleA(nullptr))); }
  void SetUp() override {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    // A plain STATIC window serves as the dialog, since looking up a child by its id works with
    // any parent window.
    dlg_ = CreateWindowA("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                         inst, nullptr);
    ASSERT_NE(nullptr, dlg_);
    cancel_ = Child("BUTTON", "Cancel", IDCANCEL, 0);
    edit_ = Child("EDIT", "", 101, WS_BORDER);
    combo_ = Child("COMBOBOX", "", 102, CBS_DROPDOWN);
    label_ = Child("STATIC", "x", 103, 0);
    list_ = Child("BVExListBox", "", 104, WS_BORDER);
  }
  // Destroying the parent destroys its child controls too.
  void TearDown() override { DestroyWindow(dlg_); }
  HWND Child(const char *cls, const char *text, int id, DWORD style) {
    // Static, so it counts on across tests; the remainder keeps the five controls at tops 10, 50,
    // 90, 130 and 170 in some order.
    static int y = 0;
    HWND w = CreateWindowA(cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10,
                           (y++ % 5) * 40 + 10, 200, 30, dlg_, (HMENU)(INT_PTR)id,
                           GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(nullptr, w) << cls;
    return w;
  }
  static std::string Text(HWND w) {
    // Must hold more than DLG_PRINTF_SIZE - 1 characters, or this read would do the cutting that
    // the long-text test looks for.
    char buf[600];
    GetWindowTextA(w, buf, sizeof buf);
    return buf;
  }
  static WindowRef R(HWND w) { return (WindowRef)w; }
  HWND dlg_, cancel_, edit_, combo_, label_, list_;
};

TEST_F(DlgHelpWin, FormattedTextsAndTheCloseLabel) {
  SetDlgItemPrintf(R(dlg_), 103, "%d files in %s", 3, "C:/x");
  EXPECT_EQ("3 files in C:/x", Text(label_));
  SetWindowPrintf(R(label_), "%s", std::string(700, 'a').c_str());
  EXPECT_EQ(std::string(DLG_PRINTF_SIZE - 1, 'a'), Text(label_)) << "cut to the shared buffer";
  SetCancelToClose(R(dlg_));
  EXPECT_EQ("終了", Text(cancel_));
}

TEST_F(DlgHelpWin, ComboFillsUntilTheFirstEmptyString) {
  char a[] = "one", b[] = "two", e[] = "", c[] = "three";
  char *list[] = {a, b, e, c};
  // The count says 4, but the empty third entry ends the fill after two. The second call appends
  // without clearing, which makes three.
  FillComboFromList(R(combo_), list, 4);
  EXPECT_EQ(2, SendMessageA(combo_, CB_GETCOUNT, 0, 0));
  FillComboFromList(R(combo_), list + 3, 1);
  EXPECT_EQ(3, SendMessageA(combo_, CB_GETCOUNT, 0, 0));
}

TEST_F(DlgHelpWin, EnableAndFocusedEdit) {
  EnableDlgItem(R(dlg_), 101, 0);
  EXPECT_FALSE(IsWindowEnabled(edit_));
  EnableDlgItem(R(dlg_), 101, 1);
  EXPECT_TRUE(IsWindowEnabled(edit_));

  // Carries the last focused window from call to call; an unchanged focus therefore gives 0 the
  // second time.
  WindowRef last = nullptr;
  SetFocus(edit_);
  EXPECT_EQ(101, FocusedEditId(R(dlg_), &last));
  EXPECT_EQ(0, FocusedEditId(R(dlg_), &last)) << "no new focus";
  // A drop-down combo keeps the focus in a child edit window that has its own handle, so the
  // helper must map it back to the combo's id.
  HWND inner = GetWindow(combo_, GW_CHILD);  // the combo's own edit field
  ASSERT_NE(nullptr, inner);
  SetFocus(inner);
  EXPECT_EQ(102, FocusedEditId(R(dlg_), &last)) << "counts as the combo box";
  SetFocus(cancel_);
  EXPECT_EQ(0, FocusedEditId(R(dlg_), &last)) << "not an edit control";
}

TEST_F(DlgHelpWin, ControlRecordInAndOut) {
  ExListRecord r;
  // Clears padding bytes as well, because the records are compared with memcmp.
  memset(&r, 0, sizeof r);
  r.mode = -1;
  r.columns = 3;
  r.rows = 4;
  r.current = 2;
  r.cellWidth = 9;
  ASSERT_EQ(1, PutControlRecord(R(list_), &r));
  ExListRecord back;
  // A non-zero fill shows that the whole record is written, including the fields that are 0 in r.
  memset(&back, 0x55, sizeof back);
  ASSERT_EQ(1, GetControlRecord(R(list_), &back));
  EXPECT_EQ(0, memcmp(&r, &back, sizeof r));
  EXPECT_EQ(0, GetControlRecord(R(label_), &back)) << "a control without a record";
}

WNDPROC staticProc;
std::string backgroundSent;
// Stands in for the label's window procedure: it copies the string of the one message the test
// waits for and passes the others to the original procedure.
LRESULT CALLBACK BackgroundProbe(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == 4024 && wp == 0x1234) {
    backgroundSent = (const char *)lp;
    return 0;
  }
  return CallWindowProcA(staticProc, w, msg, wp, lp);
}
HWND probeWindow;
WindowRef ProbeClient() { return (WindowRef)probeWindow; }

TEST_F(DlgHelpWin, BackgroundPictureGoesToTheMdiClient) {
  staticProc = (WNDPROC)SetWindowLongPtrA(label_, GWLP_WNDPROC, (LONG_PTR)BackgroundProbe);
  probeWindow = label_;
  BackgroundHook = BackgroundHooks();
  BackgroundHook.mdiClient = ProbeClient;
  backgroundSent = "-";
  SetBackgroundBitmap("C:/tile.bmp");
  EXPECT_EQ("C:/tile.bmp", backgroundSent);
  SetBackgroundBitmap("");
  EXPECT_EQ("", backgroundSent) << "an empty name removes the picture";
  BackgroundHook = BackgroundHooks();
  // The original procedure goes back before TearDown destroys the window.
  SetWindowLongPtrA(label_, GWLP_WNDPROC, (LONG_PTR)staticProc);
}

TEST_F(DlgHelpWin, KeyNamesFromTheSystem) {
  // Real key names vary with the keyboard layout and language, so the test only rules out the
  // fallback.
  char out[32];
  EXPECT_STRNE("???", KeyNameText('A', out, sizeof out));
  EXPECT_STRNE("???", KeyNameText(VK_DELETE, out, sizeof out));
}

}  // namespace
#endif
