// The resources of the built bvw32.exe: every dialog of the ids header's
// DIALOG_IDS list is a template in the program with every control the code
// reaches in it, its title as the code and the user expect it, all controls
// inside the dialog and every label wide enough for its text in the
// dialog's Japanese font; no two controls lie over each other, an Alt letter
// reaches one control, a labelled control follows its label, and a list
// dialog's list widens over no control; the icons 5-8 and the pointers
// 55-58 are there.
// Each dialog is also shown once and photographed (testtmp/e2e_resources).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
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
// button, check box, radio button or group box fits its control in the
// dialog's font.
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
      // What the control's own drawing leaves for the text: a check box's or
      // radio button's mark, a push button's edges and focus rectangle, the
      // indent of a group box's title.
      int taken = 4;
      if (!lstrcmpiA(cls, "Button")) switch (style) {
          case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE:
          case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: taken = 18; break;
          case BS_PUSHBUTTON: case BS_DEFPUSHBUTTON: taken = 8; break;
          case BS_GROUPBOX: taken = 16; break;
        }
      int room = (r.right - r.left) - taken;
      EXPECT_LE(size.cx, room) << d.id << " control " << id << " \"" << text << "\"";
    }
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    DestroyWindow(w);
  }
}

// The controls a person sees and how they are laid: rectangles in dialog
// units (left and width each taken back from pixels, so the rounding of one
// never moves the other), the style, the class and the shown text.
struct Shown {
  HWND w;
  int id;
  RECT du;
  std::string cls, text;
  LONG style;
  bool frame;  // a group box or a drawn frame: other controls lie in it
};

std::vector<Shown> ShownControls(HWND dialog) {
  RECT base = {0, 0, 400, 800};  // 100 times the base units, for precision
  MapDialogRect(dialog, &base);
  auto du = [](LONG pixels, LONG hundredUnits, int per) {
    return (LONG)((pixels * per * 100.0) / hundredUnits + 0.5);
  };
  std::vector<Shown> out;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    LONG style = GetWindowLongA(c, GWL_STYLE);
    if (!(style & WS_VISIBLE)) continue;
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, dialog, (POINT *)&r, 2);
    Shown s;
    s.w = c;
    s.id = GetDlgCtrlID(c);
    s.du.left = du(r.left, base.right, 4);
    s.du.top = du(r.top, base.bottom, 8);
    s.du.right = s.du.left + du(r.right - r.left, base.right, 4);
    s.du.bottom = s.du.top + du(r.bottom - r.top, base.bottom, 8);
    char cls[32] = "", text[256] = "";
    GetClassNameA(c, cls, sizeof cls);
    GetWindowTextA(c, text, sizeof text);
    s.cls = cls;
    s.text = text;
    s.style = style;
    LONG type = style & SS_TYPEMASK;
    bool button = !lstrcmpiA(cls, "Button"), label = !lstrcmpiA(cls, "Static");
    s.frame = (button && (style & 0xF) == BS_GROUPBOX) ||
              (label && ((type >= SS_BLACKRECT && type <= SS_WHITEFRAME) ||
                         (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME)));
    out.push_back(s);
  }
  return out;
}

std::string Describe(const Shown &s) {
  char b[160];
  snprintf(b, sizeof b, "control %d (%s \"%s\" %ld,%ld-%ld,%ld)", s.id, s.cls.c_str(),
           s.text.c_str(), s.du.left, s.du.top, s.du.right, s.du.bottom);
  return b;
}

bool Meet(const RECT &a, const RECT &b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool Inside(const RECT &in, const RECT &out) {
  return in.left >= out.left && in.top >= out.top && in.right <= out.right &&
         in.bottom <= out.bottom;
}

// No two controls lie over each other; a control that meets a group box or
// frame lies wholly in it, below the box's title, and boxes nest.
TEST_F(ResourcesTest, ControlsDoNotOverlap) {
  for (const DialogEntry &d : kDialogs) {
    HWND w = Make(d.id);
    ASSERT_NE(nullptr, w);
    std::vector<Shown> all = ShownControls(w);
    for (size_t i = 0; i < all.size(); i++)
      for (size_t j = i + 1; j < all.size(); j++) {
        const Shown &a = all[i], &b = all[j];
        if (!Meet(a.du, b.du)) continue;
        if (a.frame || b.frame) {
          const Shown &box = a.frame ? a : b, &in = a.frame ? b : a;
          if (Inside(in.du, box.du)) {
            bool titled = !box.text.empty() && !lstrcmpiA(box.cls.c_str(), "Button");
            EXPECT_FALSE(titled && in.du.top < box.du.top + 8)
                << d.id << ": " << Describe(in) << " under the title of " << Describe(box);
            continue;
          }
          if (in.frame && Inside(box.du, in.du)) continue;
        }
        ADD_FAILURE() << d.id << ": " << Describe(a) << " overlaps " << Describe(b);
      }
    DestroyWindow(w);
  }
}

// The list dialogs can be widened: their list then reaches the right edge
// less 4 dialog units, keeping its height (and every reopening after the
// first takes the remembered width).  Nothing may stand in the way it grows.
TEST_F(ResourcesTest, WidenedListsCoverNoControl) {
  const struct {
    int dialog, list;
  } kLists[] = {
      {DLG_MACRO_LIST, IDC_MACLIST_LIST},     {DLG_KEY_FUNCTION, IDC_KEYFN_COMMANDS},
      {DLG_TOOLBAR_BUTTON, IDC_KEYFN_COMMANDS}, {DLG_KEY_LIST, IDC_KEYLIST_LIST},
      {DLG_FUNC_LIST, IDC_FUNCLIST_LIST},     {DLG_OUTLINE_LIST, IDC_OUTLINE_LIST},
  };
  for (const auto &l : kLists) {
    HWND w = Make(l.dialog);
    ASSERT_NE(nullptr, w) << l.dialog;
    RECT client;
    RECT base = {0, 0, 400, 800};
    MapDialogRect(w, &base);
    GetClientRect(w, &client);
    LONG right = (LONG)(client.right * 400.0 / base.right + 0.5) - 4;  // in dialog units
    std::vector<Shown> all = ShownControls(w);
    const Shown *list = nullptr;
    for (const Shown &s : all)
      if (s.id == l.list) list = &s;
    ASSERT_NE(nullptr, list) << l.dialog;
    RECT grown = list->du;
    grown.right = right;
    for (const Shown &s : all)
      EXPECT_TRUE(s.id == l.list || !Meet(grown, s.du))
          << l.dialog << ": the widened list covers " << Describe(s);
    DestroyWindow(w);
  }
}

// In each dialog an Alt letter reaches one control, a label's letter
// reaches the control after it (the next in the tab order takes the focus),
// and one button at most is the default.
TEST_F(ResourcesTest, MnemonicsAndDefaultButton) {
  for (const DialogEntry &d : kDialogs) {
    HWND w = Make(d.id);
    ASSERT_NE(nullptr, w);
    std::vector<Shown> all = ShownControls(w);
    std::string seen;  // the letters taken, and who took them
    std::vector<int> owners;
    int defaults = 0;
    for (size_t i = 0; i < all.size(); i++) {
      const Shown &s = all[i];
      bool button = !lstrcmpiA(s.cls.c_str(), "Button"), label = !lstrcmpiA(s.cls.c_str(), "Static");
      if (button && (s.style & 0xF) == BS_DEFPUSHBUTTON) defaults++;
      if (!(button || label) || (label && (s.style & SS_NOPREFIX))) continue;
      const char *m = nullptr;
      for (const char *p = s.text.c_str(); *p; p++) {
        if ((unsigned char)*p >= 0x80 && p[1]) {  // a Shift-JIS pair: its trail is no '&'
          p++;
          continue;
        }
        if (*p == '&' && p[1] == '&') {
          p++;
          continue;
        }
        if (*p == '&' && p[1]) {
          m = p + 1;
          break;
        }
      }
      if (!m) continue;
      char letter = (*m >= 'a' && *m <= 'z') ? (char)(*m - 'a' + 'A') : *m;
      size_t at = seen.find(letter);
      EXPECT_EQ(std::string::npos, at)
          << d.id << ": &" << letter << " of " << Describe(s) << " is also control "
          << (at == std::string::npos ? 0 : owners[at]) << "'s";
      seen += letter;
      owners.push_back(s.id);
      if (label && (s.style & SS_TYPEMASK) <= SS_SIMPLE) {
        bool reaches = i + 1 < all.size() && lstrcmpiA(all[i + 1].cls.c_str(), "Static") &&
                       (all[i + 1].style & WS_TABSTOP);
        EXPECT_TRUE(reaches) << d.id << ": " << Describe(s)
                             << " is not followed by the control it names";
      }
    }
    EXPECT_LE(defaults, 1) << d.id;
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
    RECT r;  // the dialog alone, frame and caption with it
    GetWindowRect(w, &r);
    char crop[64];
    snprintf(crop, sizeof crop, " -crop %ldx%ld+%ld+%ld ", r.right - r.left, r.bottom - r.top,
             r.left, r.top);
    std::string png = dir + "/dialog" + std::to_string(d.id) + ".png";
    EXPECT_EQ(0, E2eRunUnix(("/usr/bin/import -window root -silent png:- | /usr/bin/convert png:-" +
                             std::string(crop) + "+repage " + E2eSh("png:" + png)).c_str(),
                            30000));
    DestroyWindow(w);
  }
}

}  // namespace
