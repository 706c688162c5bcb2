// The resources of the built bvw32.exe: every dialog of the ids header's
// DIALOG_IDS list is a template in the program with every control the code
// reaches in it, its title as the code and the user expect it, all controls
// inside the dialog and every label wide enough for its text in the
// dialog's Japanese font; the icons 5-8 and the pointers 55-58 are there.
// Each dialog is also shown once and photographed (testtmp/e2e_resources).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/resources/dlgids.h"
#include "lib/win32/ydlgsts.h"
#include "lib/win32/zlistbox.h"
#include "tests/e2e/driver.h"

namespace {

struct DialogEntry {
  int id;
  std::vector<int> controls;
};

#define ENTRY(dialog, ...) {dialog, {__VA_ARGS__}},
const DialogEntry kDialogs[] = {DIALOG_IDS(ENTRY)};
#undef ENTRY

// The titles the code and the user see (texts of the system itself).
const struct {
  int id;
  const char *title;
} kTitles[] = {
    {DLG_GOTO_LINE, "指定する行へ移動"},       {DLG_FONT, "フォント設定"},
    {DLG_FONT_TOOLBAR, "ツールバー　フォント設定"}, {DLG_FONT_LIST, "常駐リスト　フォント設定"},
    {DLG_KEYMACRO_LOAD, "キーマクロ読み込み"}, {DLG_KEYMACRO_SAVE, "キーマクロ保存"},
    {DLG_ZENHAN, "全角半角変換 文字種設定"},  {DLG_FORMAT_STORE, "設定の保存"},
    {DLG_LIST_USER, "ユーザ定義文字列一覧の文字列入力"}, {DLG_TAG_CHOICE, "ダイレクトタグジャンプ"},
    {DLG_TAG_BACK, "バックタグジャンプ"},      {DLG_SHORT_TEXT, "短縮入力"},
    {DLG_FILE_SELECT, "開く"},                 {DLG_FILE_PREVIEW, "ファイルプレビュー"},
    {DLG_PATH_SWITCH, "パス切り替え"},
    {DLG_FILE_LIST, "現在編集している文書一覧"}, {DLG_LAST_LIST, "最近編集した文書一覧"},
    {DLG_DOC_INFO, "文書の詳細情報"},
    {DLG_JUMP_LIST, "ジャンプ前の位置へ移動"}, {DLG_CONTROL_CODE, "コントロールコードの入力"},
};

INT_PTR CALLBACK Inert(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class ResourcesTest : public ::testing::Test {
 protected:
  static HMODULE exe;
  static void SetUpTestSuite() {
    RegisterDlgStatusBarClass(GetModuleHandleA(nullptr), 0);
    RegisterExListBoxClass(GetModuleHandleA(nullptr));  // the list dialogs' lists
    WNDCLASSA text;  // the message dialog's text: an edit control of its own class
    if (GetClassInfoA(nullptr, "EDIT", &text)) {
      text.hInstance = GetModuleHandleA(nullptr);
      text.lpszClassName = "ExStatic";
      RegisterClassA(&text);
    }
    std::string path = E2eBuildPath("editor/view/bvw32.exe");
    exe = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  static void TearDownTestSuite() {
    if (exe) FreeLibrary(exe);
  }
  // A dialog made from the program's template (an inert procedure).
  static HWND Make(int id) {
    HRSRC r = FindResourceA(exe, MAKEINTRESOURCEA(id), (LPCSTR)RT_DIALOG);
    if (!r) return nullptr;
    const void *t = LockResource(LoadResource(exe, r));
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), (LPCDLGTEMPLATEA)t, nullptr,
                                      Inert, 0);
  }
};
HMODULE ResourcesTest::exe;

TEST_F(ResourcesTest, EveryListedDialogHasItsControls) {
  ASSERT_NE(nullptr, exe);
  for (const DialogEntry &d : kDialogs) {
    HWND w = Make(d.id);
    ASSERT_NE(nullptr, w) << "dialog " << d.id;
    for (int c : d.controls) EXPECT_NE(nullptr, GetDlgItem(w, c)) << d.id << " control " << c;
    DestroyWindow(w);
  }
}

TEST_F(ResourcesTest, TitlesAreTheSystemsOwn) {
  for (const auto &t : kTitles) {
    HWND w = Make(t.id);
    ASSERT_NE(nullptr, w) << t.id;
    char title[128] = "";
    GetWindowTextA(w, title, sizeof title);
    EXPECT_STREQ(t.title, title) << t.id;
    DestroyWindow(w);
  }
}

// Every control lies inside the client area and every text of a label,
// button or check box fits its control in the dialog's font.
TEST_F(ResourcesTest, NothingIsCutOff) {
  for (const DialogEntry &d : kDialogs) {
    HWND w = Make(d.id);
    ASSERT_NE(nullptr, w);
    RECT client;
    GetClientRect(w, &client);
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageA(w, WM_GETFONT, 0, 0));
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      RECT r;
      GetWindowRect(c, &r);
      MapWindowPoints(nullptr, w, (POINT *)&r, 2);
      int id = GetDlgCtrlID(c);
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
          << d.id << " control " << id;
      char cls[32] = "", text[128] = "";
      GetClassNameA(c, cls, sizeof cls);
      GetWindowTextA(c, text, sizeof text);
      if (!text[0] || (lstrcmpiA(cls, "Button") && lstrcmpiA(cls, "Static"))) continue;
      std::string shown;
      for (const char *p = text; *p; p++)
        if (*p != '&' || p[1] == '&') shown += *p;  // the mnemonic marks take no room
      SIZE size = {};
      GetTextExtentPoint32A(dc, shown.c_str(), (int)shown.size(), &size);
      LONG style = GetWindowLongA(c, GWL_STYLE) & 0xF;
      bool box = !lstrcmpiA(cls, "Button") && (style == BS_AUTOCHECKBOX || style == BS_CHECKBOX);
      int room = (r.right - r.left) - (box ? 18 : 4);
      EXPECT_LE(size.cx, room) << d.id << " control " << id << " \"" << text << "\"";
    }
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    DestroyWindow(w);
  }
}

TEST_F(ResourcesTest, IconsAndPointers) {
  for (int id : {ICON_FRAME, ICON_ABOUT, ICON_FILE, ICON_DOCUMENT})
    EXPECT_NE(nullptr, FindResourceA(exe, MAKEINTRESOURCEA(id), (LPCSTR)RT_GROUP_ICON)) << id;
  for (int id : {CURSOR_LINE_MARGIN, CURSOR_VERTICAL_TEXT, CURSOR_SIZE_NS, CURSOR_SIZE_WE})
    EXPECT_NE(nullptr, FindResourceA(exe, MAKEINTRESOURCEA(id), (LPCSTR)RT_GROUP_CURSOR)) << id;
}

// Photographs for a person to look at: each dialog alone on the screen.
TEST_F(ResourcesTest, Screenshots) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string dir = std::string(bin ? bin : "/tmp") + "/testtmp/e2e_resources";
  E2eRunUnix(("/bin/mkdir -p " + E2eSh(dir)).c_str(), 10000);
  for (const DialogEntry &d : kDialogs) {
    HWND w = Make(d.id);
    ASSERT_NE(nullptr, w);
    SetWindowPos(w, HWND_TOPMOST, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    UpdateWindow(w);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(150);
    EXPECT_TRUE(E2eScreenshotPng((dir + "/dialog" + std::to_string(d.id) + ".png").c_str()));
    DestroyWindow(w);
  }
}

}  // namespace
