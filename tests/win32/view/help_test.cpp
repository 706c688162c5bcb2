// Help of a real dialog (the go-to-line template, run through DoDialog with
// the editor's help services): the F1 key on a control reaches the help seam
// as the control's popup help of BVW.HLP with the dialog's pairs, which give
// the control its own topic; the help button asks for the dialog's topic.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "editor/commands/dialog.h"
#include "editor/resources/dlgids.h"
#include "editor/view/help.h"

namespace {

struct Call {
  HWND owner;
  std::string file;
  unsigned command;
  uint32_t topic;  // HELPCMD_WM_HELP: the topic the pairs give the owner; else the data
};
std::vector<Call> calls;

int Record(WindowRef owner, const char *file, unsigned command, uintptr_t data) {
  Call c{(HWND)owner, file, command, (uint32_t)data};
  if (command == HELPCMD_WM_HELP) {
    c.topic = 0;
    const uint32_t *pairs = (const uint32_t *)data;
    for (int i = 0; i < HELP_PAIRS && pairs[2 * i]; i++)
      if ((int)pairs[2 * i] == GetDlgCtrlID((HWND)owner)) c.topic = pairs[2 * i + 1];
  }
  calls.push_back(c);
  return 1;
}

HWND edit;
int ticks;

void CALLBACK Step(HWND d, UINT, UINT_PTR, DWORD) {
  switch (ticks++) {
    case 0:
      SetForegroundWindow(d);
      SetFocus(edit);
      break;
    case 1: {  // the real key, as the user presses it
      INPUT keys[2] = {};
      keys[0].type = keys[1].type = INPUT_KEYBOARD;
      keys[0].ki.wVk = keys[1].ki.wVk = VK_F1;
      keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
      SendInput(2, keys, sizeof keys[0]);
      break;
    }
    case 5: PostMessageA(d, WM_COMMAND, IDC_DLG_HELP, 0); break;
    case 10: EndDialog(d, 7); break;
  }
}

INT_PTR CALLBACK Proc(HWND d, UINT m, WPARAM, LPARAM) {
  if (m == WM_INITDIALOG) {
    edit = GetDlgItem(d, IDC_GOTO_TEXT);
    SetTimer(d, 1, 100, Step);
    return TRUE;
  }
  return FALSE;
}

TEST(DialogHelp, F1AndTheHelpButtonReachTheSeam) {
  HelpSeam saved = HelpCalls;
  HelpCalls.winHelp = Record;
  DialogHelpHost h = {DialogF1Help, DialogContextMenuHelp, ShowDialogHelp};
  SetDialogHelpHost(&h);
  EXPECT_EQ(7, DoDialog((const void *)Proc, DLG_GOTO_LINE, nullptr));
  SetDialogHelpHost(nullptr);
  HelpCalls = saved;
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(HELPCMD_WM_HELP, calls[0].command);
  EXPECT_EQ(edit, calls[0].owner);
  EXPECT_EQ((uint32_t)IDC_GOTO_TEXT, calls[0].topic);
  EXPECT_NE(std::string::npos, calls[0].file.find("BVW.HLP"));
  EXPECT_EQ(HELPCMD_CONTEXT, calls[1].command);
  EXPECT_EQ((uint32_t)DLG_GOTO_LINE, calls[1].topic);
}

}  // namespace
