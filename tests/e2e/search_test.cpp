// Finding and replacing end to end, as a user does it: the find dialog
// (typed with real keys) finds the second match and shows it selected; the
// replace dialog with "全置換" in its question puts ";" at every line end,
// which is saved, and one Undo takes it all back; a whole-word search for
// "A" passes over the text behind a double-byte character.  The dialogs are
// photographed (testtmp/e2e_search); in the question Space passes over a
// match.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
enum {
  IDM_SEARCH_STRING = 1401,
  IDM_REPLACE_STRING = 1403,
  IDM_FILE_SAVE = 1003,
  IDM_UNDO = 1301,
  IDC_FIND_TEXT = 20500,
  IDC_FIND_WORD = 20502,
  IDC_CONFIRM_ALL = 21101,
};

std::string UnixDir(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  return std::string(bin ? bin : "/tmp") + "/testtmp/e2e_search/" + name;
}

std::string Photo(const char *dir, const char *name) {
  std::string path = UnixDir(dir) + "/" + name + ".png";
  E2eScreenshotPng(path.c_str());
  return path;
}

// A dialog of the editor with this title, made the foreground window so
// that real keys reach it.
HWND WaitDialog(const E2eApp &app, const char *title) {
  HWND d = E2eWaitDialog(app.pi.dwProcessId, title, 20000);
  if (!d) return nullptr;
  E2eSettle(app);
  SetForegroundWindow(d);
  E2eSettle(app);
  return d;
}

// The dialog's field once it shows `want` (the keys typed have arrived).
std::string FieldOnce(HWND d, int id, const char *want) {
  char text[64] = "";
  for (int i = 0; i < 150 && std::string(text) != want; i++) {
    Sleep(100);
    GetDlgItemTextA(d, id, text, sizeof text);
  }
  return text;
}

bool Gone(HWND d) {
  for (int i = 0; i < 200 && IsWindow(d); i++) Sleep(100);
  return !IsWindow(d);
}

// Waits until no dialog of the replace run ("置換確認", "置換中") has stood
// on the screen for a second (the question hands over to replace-all
// without a pause); false after two minutes.
bool ReplaceRunOver(const E2eApp &app) {
  int quiet = 0;
  for (int i = 0; i < 600 && quiet < 5; i++) {
    if (E2eWaitDialog(app.pi.dwProcessId, "置換", 0))
      quiet = 0;
    else
      quiet++;
    Sleep(200);
  }
  return quiet >= 5;
}

// The file once it holds `want` (saved by FileSave), or what it held last.
std::string SavedAs(const E2eApp &app, const std::string &path, const std::string &want) {
  PostMessageA(app.frame, WM_COMMAND, IDM_FILE_SAVE, 0);
  std::string got;
  for (int i = 0; i < 150 && (got = E2eReadFile(path)) != want; i++) Sleep(200);
  return got;
}

struct Editor {
  E2eApp app;
  E2eAppGuard guard{&app};
  std::string dir, file;
  bool Start(const char *name, const std::string &text, const std::string &profile = "") {
    dir = E2eTestDir("e2e_search", name, profile);
    file = dir + "/t.txt";
    if (!E2eWriteFile(file, text)) return false;
    if (!E2eStart(&app, E2eBuildPath("editor/view/bvw32.exe"),
                  E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg(file), kFrame, 30000))
      return false;
    E2eWaitDocumentWindows(app.frame, 1, 20000);
    E2eSettle(app);
    return true;
  }
  void Close() {
    DWORD code = 99;
    EXPECT_TRUE(E2eClose(&app, 30000, &code));
    EXPECT_EQ(0u, code);
  }
};

// ReplaceString as a user: the find text and the replacement typed with
// these keys (the find field then shows `find`), OK, and "全置換" in the
// question.  photos: the folder the two dialogs are photographed in, or null.
bool ReplaceAll(Editor &e, const char *keys, const char *find, const char *photos) {
  PostMessageA(e.app.frame, WM_COMMAND, IDM_REPLACE_STRING, 0);
  HWND d = WaitDialog(e.app, "文字列置換");
  if (!d || !E2eXKeys(keys) || FieldOnce(d, IDC_FIND_TEXT, find) != find) return false;
  if (photos) Photo(photos, "dialog207");
  if (!E2eXKeys("Return")) return false;
  HWND q = WaitDialog(e.app, "置換確認");
  if (!q) return false;
  if (photos) Photo(photos, "dialog211");
  return E2eClickButton(q, "全置換(A)");
}

TEST(Search, FindDialogSelectsTheSecondMatch) {
  Editor e;
  std::string text = "cat one\r\nthe cat two\r\nend\r\n";
  ASSERT_TRUE(e.Start("find", text));
  PostMessageA(e.app.frame, WM_COMMAND, IDM_SEARCH_STRING, 0);
  HWND d = WaitDialog(e.app, "文字列検索");
  ASSERT_NE(nullptr, d);
  ASSERT_TRUE(E2eXKeys("c a t"));
  ASSERT_EQ("cat", FieldOnce(d, IDC_FIND_TEXT, "cat"));
  Photo("find", "dialog205");
  ASSERT_TRUE(E2eXKeys("Return"));
  ASSERT_TRUE(Gone(d));
  E2eSettle(e.app);
  Photo("find", "found");
  // The cursor stands at the start of the second "cat": a letter typed goes there.
  ASSERT_TRUE(E2eXKeys("X"));
  std::string want = "cat one\r\nthe Xcat two\r\nend\r\n";
  EXPECT_EQ(want, SavedAs(e.app, e.file, want));
  e.Close();
}

TEST(Search, ReplaceAllAtLineEndsAndOneUndo) {
  Editor e;
  std::string text = "a\r\nb\r\nc\r\n";
  ASSERT_TRUE(e.Start("replace", text));
  ASSERT_TRUE(ReplaceAll(e, "dollar Tab semicolon", "$", "replace"));
  ASSERT_TRUE(ReplaceRunOver(e.app));
  std::string want = "a;\r\nb;\r\nc;\r\n";
  EXPECT_EQ(want, SavedAs(e.app, e.file, want));
  PostMessageA(e.app.frame, WM_COMMAND, IDM_UNDO, 0);
  EXPECT_EQ(text, SavedAs(e.app, e.file, text));
  e.Close();
}

// Replace-all over a long document runs in passes under its box "置換中"
// (photographed when it is still up), and every line is replaced once.
TEST(Search, ReplaceAllOverALongDocument) {
  Editor e;
  std::string text, want;
  for (int i = 0; i < 40000; i++) {
    text += "x " + std::to_string(i) + "\r\n";
    want += "yy " + std::to_string(i) + "\r\n";
  }
  ASSERT_TRUE(e.Start("long", text));
  ASSERT_TRUE(ReplaceAll(e, "x Tab y y", "x", nullptr));
  if (E2eWaitDialog(e.app.pi.dwProcessId, "置換中", 3000)) Photo("long", "dialog212");
  ASSERT_TRUE(ReplaceRunOver(e.app));
  EXPECT_TRUE(want == SavedAs(e.app, e.file, want));
  e.Close();
}

// In the question Space passes over a match when ReplaceSpaceSkip is set,
// else it presses the focused button "置換+次検索" as in any dialog; then
// "置換" replaces the one shown and ends the run.
TEST(Search, QuestionSpaceAndReplaceOne) {
  struct Case {
    const char *name, *profile, *want;
  } cases[] = {
      {"question", "[Mode]\r\nReplaceSpaceSkip=TRUE\r\n", "a b a\r\n"},
      {"questionspace", "[Mode]\r\nReplaceSpaceSkip=FALSE\r\n", "b b a\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    ASSERT_TRUE(e.Start(c.name, "a a a\r\n", c.profile));
    PostMessageA(e.app.frame, WM_COMMAND, IDM_REPLACE_STRING, 0);
    HWND d = WaitDialog(e.app, "文字列置換");
    ASSERT_NE(nullptr, d);
    ASSERT_TRUE(E2eXKeys("a Tab b"));
    ASSERT_EQ("a", FieldOnce(d, IDC_FIND_TEXT, "a"));
    ASSERT_TRUE(E2eXKeys("Return"));
    HWND q = WaitDialog(e.app, "置換確認");
    ASSERT_NE(nullptr, q);
    ASSERT_TRUE(E2eXKeys("space"));
    E2eSettle(e.app);
    Photo(c.name, "space");
    ASSERT_TRUE(E2eClickButton(q, "置換(R)"));
    ASSERT_TRUE(ReplaceRunOver(e.app));
    EXPECT_EQ(c.want, SavedAs(e.app, e.file, c.want));
    e.Close();
  }
}

TEST(Search, WholeWordPassesOverADoubleByteCharacter) {
  Editor e;
  // 88 9F is one character; the "A" after it belongs to the word "AA".
  std::string text = "\x88\x9F" "AA\r\nx A\r\n";
  ASSERT_TRUE(e.Start("word", text));
  PostMessageA(e.app.frame, WM_COMMAND, IDM_SEARCH_STRING, 0);
  HWND d = WaitDialog(e.app, "文字列検索");
  ASSERT_NE(nullptr, d);
  if (IsDlgButtonChecked(d, IDC_FIND_WORD) != BST_CHECKED) {
    ASSERT_TRUE(E2eXKeys("alt+w"));
  }
  for (int i = 0; i < 100 && IsDlgButtonChecked(d, IDC_FIND_WORD) != BST_CHECKED; i++) Sleep(100);
  ASSERT_EQ(BST_CHECKED, (int)IsDlgButtonChecked(d, IDC_FIND_WORD));
  ASSERT_TRUE(E2eXKeys("alt+s A"));  // back into the find field, then the text
  ASSERT_EQ("A", FieldOnce(d, IDC_FIND_TEXT, "A"));
  Photo("word", "dialog205");
  ASSERT_TRUE(E2eXKeys("Return"));
  ASSERT_TRUE(Gone(d));
  E2eSettle(e.app);
  ASSERT_TRUE(E2eXKeys("Z"));  // at the whole word "A" of the second line
  std::string want = "\x88\x9F" "AA\r\nx ZA\r\n";
  EXPECT_EQ(want, SavedAs(e.app, e.file, want));
  e.Close();
}

}  // namespace
