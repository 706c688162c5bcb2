// The dictionary as a user meets it, with our own BVDIC.DLL beside the
// program: DictionaryOnCursor shows the entry of the word at the cursor in
// the library's pop-up, and dialog 298 ("辞書引き") shows the entry of a
// typed word, lines ending in CR LF.  Screenshot: testtmp/e2e_dict.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
const char kPopup[] = "BVDICPOPUP";
enum { IDM_DICTIONARY = 2719, IDM_DICTIONARY_ON_CURSOR = 2723 };

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

// A window's own title (the pop-up's text), or a control's text.
std::string Text(HWND w) {
  char text[600] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}
std::string ControlText(HWND w) {
  char text[600] = "";
  SendMessageA(w, WM_GETTEXT, sizeof text, (LPARAM)text);
  return text;
}

// The pop-up's text once it is shown and holds want.
bool WaitPopupText(DWORD pid, const std::string &want, std::string *seen) {
  for (int i = 0; i < 150; i++) {
    HWND p = E2eWaitWindow(pid, kPopup, 100);
    *seen = p ? Text(p) : "";
    if (p && IsWindowVisible(p) && seen->find(want) != std::string::npos) return true;
    Sleep(100);
  }
  return false;
}

TEST(Dictionary, OnCursorShowsTheWordsEntryAndTheDialogLooksUpATypedWord) {
  std::string dir = E2eTestDir("e2e_dict", "lookup");
  // The format setting of *.txt allows look-ups.
  ASSERT_TRUE(E2eWriteFile(dir + "/BVWMODE.INI",
                           "[MODE1]\r\nFile=*.txt\r\nUseDictionary=TRUE\r\nUseDic1=TRUE\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/words.txt", "apple pie\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-F" + dir + "/BVWMODE.INI") +
                           " " + E2eArg(dir + "/words.txt"),
                       kFrame, 30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  E2eSettle(app);

  PostMessageA(app.frame, WM_COMMAND, IDM_DICTIONARY_ON_CURSOR, 0);  // the cursor is on "apple"
  std::string seen;
  EXPECT_TRUE(WaitPopupText(app.pi.dwProcessId, "apple\t名詞 りんご", &seen)) << seen;
  E2eSettle(app);
  E2eScreenshotPng((dir.substr(2) + "/popup.png").c_str());

  PostMessageA(app.frame, WM_COMMAND, IDM_DICTIONARY, 0);
  HWND d = E2eWaitDialog(app.pi.dwProcessId, "辞書引き", 20000);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ("apple", ControlText(GetDlgItem(d, 29800)));  // the last word looked up
  SendMessageA(GetDlgItem(d, 29800), WM_SETTEXT, 0, (LPARAM) "window");
  PostMessageA(d, WM_COMMAND, IDOK, 0);
  std::string result;
  for (int i = 0; i < 150 && (result = ControlText(GetDlgItem(d, 29801))).empty(); i++) Sleep(100);
  EXPECT_EQ("window 名詞 窓; ウィンドウ", result);
  SendMessageA(GetDlgItem(d, 29800), WM_SETTEXT, 0, (LPARAM) "take");
  CheckDlgButton(d, 29803, BST_CHECKED);  // idioms too
  PostMessageA(d, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 150 && (result = ControlText(GetDlgItem(d, 29801))).find("take off") == std::string::npos; i++)
    Sleep(100);
  // Tabs become blanks in the dialog.
  EXPECT_EQ("take 動詞 取る\r\ntake off 熟語 離陸する; 脱ぐ\r\ntake over 熟語 引き継ぐ", result);
  E2eScreenshotPng((dir.substr(2) + "/dialog.png").c_str());
  PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace
