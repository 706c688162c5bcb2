// The clipboard, the line marks, the ruled lines and the character dialogs
// of bvw32.exe end to end: a selection made by keys and copied to the
// clipboard is read by this process as CF_TEXT; a text this process puts on
// the clipboard pastes and is saved; MarkSet and MarkSearchDown move between
// marked lines; CharRuleRight joins a light vertical above; the control-code
// list types a tab; the jump list moves back to a line left by a jump.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
const char kChild[] = "BVWclasschild32";

enum {
  CMD_CLIP_COPY = 1135,
  CMD_CLIP_PASTE = 1137,
  CMD_MARK_SET = 2103,
  CMD_MARK_DOWN = 2109,
  CMD_RULE_RIGHT = 2015,
  CMD_CONTROL = 2009,
  CMD_JUMP_LIST = 1511,
  CONTROL_LIST = 22000,
  JUMP_LIST = 21500,
};

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

struct Editor {
  E2eApp app;
  E2eAppGuard guard{&app};
  HWND doc = nullptr;
  std::string dir, file;

  // Starts the editor on one file with the given content and profile.
  bool start(const char *name, const std::string &text, const std::string &profile = "") {
    dir = E2eTestDir("e2e_clip", name, profile);
    file = dir + "/t.txt";
    if (!E2eWriteFile(file, text)) return false;
    if (!E2eStart(&app, Exe(), E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg(file), kFrame,
                  30000))
      return false;
    HWND client = E2eFindChild(app.frame, "MDIClient");
    for (DWORD t0 = GetTickCount(); !doc && GetTickCount() - t0 < 15000; Sleep(100))
      doc = client ? E2eFindChild(client, kChild) : nullptr;
    E2eSettle(app);
    return doc != nullptr;
  }
  void command(int id) { PostMessageA(app.frame, WM_COMMAND, (WPARAM)id, 0); }
  void key(UINT vk, int times = 1) {
    for (int i = 0; i < times; i++) E2ePostKey(doc, vk);
  }
  // Saves (Ctrl+K S) and waits until the file holds want.
  std::string saveAndRead(const std::string &want) {
    E2eSettle(app);
    E2ePostChars(doc, "\x0bs");
    std::string text;
    for (int i = 0; i < 100 && (text = E2eReadFile(file)) != want; i++) Sleep(200);
    return text;
  }
  void close() {
    DWORD code = 99;
    EXPECT_TRUE(E2eClose(&app, 20000, &code));
    EXPECT_EQ(0u, code);
  }
};

// The clipboard's CF_TEXT as this process reads it ("" when there is none).
std::string ClipboardText() {
  std::string s;
  if (!OpenClipboard(nullptr)) return "<busy>";
  HANDLE h = GetClipboardData(CF_TEXT);
  const char *p = h ? (const char *)GlobalLock(h) : nullptr;
  if (p) {
    SIZE_T n = GlobalSize(h);
    s.assign(p, strnlen(p, n));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return s;
}

bool PutClipboardText(const std::string &text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  char *p = h ? (char *)GlobalLock(h) : nullptr;
  if (p) {
    memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(h);
  }
  bool ok = p && SetClipboardData(CF_TEXT, h);
  CloseClipboard();
  return ok;
}

std::string Shot(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string path = std::string(bin ? bin : "/tmp") + "/testtmp/e2e_clip/" + name + ".png";
  E2eScreenshotPng(path.c_str());
  return path;
}

// F6 starts a selection, Down and three Rights extend it over a Japanese
// line; the clipboard copy reaches this process with CR LF line ends.
TEST(Clipboard, CopiedSelectionIsReadAsText) {
  Editor e;
  ASSERT_TRUE(e.start("copy", "abc\r\n漢字def\r\n"));
  PutClipboardText("old");
  e.key(VK_F6);
  e.key(VK_DOWN);
  e.key(VK_RIGHT, 3);
  e.command(CMD_CLIP_COPY);
  std::string got;
  for (int i = 0; i < 100 && (got = ClipboardText()) != "abc\r\n漢字d"; i++) Sleep(200);
  EXPECT_EQ(got, "abc\r\n漢字d");
  e.close();
}

// A text put on the clipboard by this process (one line end LF, a last line
// without an end) pastes at the cursor and is saved.
TEST(Clipboard, TextFromAnotherProgramPastes) {
  Editor e;
  ASSERT_TRUE(e.start("paste", "abc\r\n"));
  ASSERT_TRUE(PutClipboardText("xy\r\n全角\nz"));
  e.key(VK_RIGHT);
  e.command(CMD_CLIP_PASTE);
  const std::string want = "axy\r\n全角\r\nzbc\r\n";
  EXPECT_EQ(e.saveAndRead(want), want);
  e.close();
}

// -C opens a new document holding the clipboard's text: copied back whole
// (BlockSelectAll, then the clipboard copy) it is the text put there before
// the start.
TEST(Clipboard, OptionCOpensTheClipboardText) {
  std::string dir = E2eTestDir("e2e_clip", "option_c");
  const std::string text = "first\r\n二行目\r\nlast";
  ASSERT_TRUE(PutClipboardText(text));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), E2eArg("-P" + dir + "/BVW.INI") + " -K -C", kFrame, 30000));
  HWND client = E2eFindChild(app.frame, "MDIClient");
  HWND doc = nullptr;
  for (DWORD t0 = GetTickCount(); !doc && GetTickCount() - t0 < 15000; Sleep(100))
    doc = client ? E2eFindChild(client, kChild) : nullptr;
  ASSERT_TRUE(doc);
  E2eSettle(app);
  ASSERT_TRUE(PutClipboardText("other"));
  PostMessageA(app.frame, WM_COMMAND, 1143, 0);  // BlockSelectAll
  PostMessageA(app.frame, WM_COMMAND, CMD_CLIP_COPY, 0);
  std::string got;
  for (int i = 0; i < 100 && (got = ClipboardText()) != text; i++) Sleep(200);
  EXPECT_EQ(got, text);
  DWORD code = 99;
  EXPECT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// Marks on lines 1 and 3; from the top MarkSearchDown (Ctrl+^) goes to
// each in turn, keeping the cursor's column: what is typed there shows
// where the cursor went.
TEST(Marks, SearchDownMovesBetweenMarkedLines) {
  Editor e;
  ASSERT_TRUE(e.start("marks", "l0\r\nl1\r\nl2\r\nl3\r\nl4\r\n"));
  e.key(VK_DOWN);
  e.command(CMD_MARK_SET);
  e.key(VK_DOWN, 2);
  e.command(CMD_MARK_SET);
  e.key(VK_UP, 3);
  E2ePostChars(e.doc, "\x1e");  // Ctrl+^
  E2ePostChars(e.doc, "X");
  e.command(CMD_MARK_DOWN);
  E2ePostChars(e.doc, "Y");
  const std::string want = "l0\r\nXl1\r\nl2\r\nlY3\r\nl4\r\n";
  EXPECT_EQ(e.saveAndRead(want), want);
  E2eSettle(e.app);
  Shot("marks");
  e.close();
}

// In the light style a horizontal drawn under a "│" turns the corner "└"
// and goes on with "─".
TEST(Rules, RuleRightJoinsTheVerticalAbove) {
  Editor e;
  ASSERT_TRUE(e.start("rule", "│\r\n\r\n", "[Mode]\r\nRule=1\r\n"));
  e.key(VK_DOWN);
  e.command(CMD_RULE_RIGHT);
  e.command(CMD_RULE_RIGHT);
  const std::string want = "│\r\n└─\r\n";
  EXPECT_EQ(e.saveAndRead(want), want);
  e.close();
}

// WM_IME_CHAR: a double-byte code (lead byte high) and a single byte are
// inserted at the cursor as typed text.
TEST(CharDialogs, ImeCharactersAreInserted) {
  Editor e;
  ASSERT_TRUE(e.start("imechar", "ab\r\n"));
  e.key(VK_RIGHT);
  PostMessageA(e.doc, WM_IME_CHAR, 0x8ABF, 0);  // 漢
  PostMessageA(e.doc, WM_IME_CHAR, 'x', 0);
  const std::string want = "a漢xb\r\n";
  EXPECT_EQ(e.saveAndRead(want), want);
  e.close();
}

// The control-code list (Ctrl+P): nine rows down is the tab, OK types it.
TEST(CharDialogs, ControlCodeListTypesATab) {
  Editor e;
  ASSERT_TRUE(e.start("control", "ab\r\n"));
  e.key(VK_RIGHT);
  e.command(CMD_CONTROL);
  HWND d = E2eWaitDialog(e.app.pi.dwProcessId, "コントロールコードの入力", 15000);
  ASSERT_TRUE(d);
  HWND list = GetDlgItem(d, CONTROL_LIST);
  ASSERT_TRUE(list);
  for (int i = 0; i < 9; i++) E2ePostKey(list, VK_DOWN);
  E2eSettle(e.app);
  Shot("control");
  PostMessageA(d, WM_COMMAND, IDOK, 0);
  const std::string want = "a\tb\r\n";
  EXPECT_EQ(e.saveAndRead(want), want);
  e.close();
}

// A jump to the end (Ctrl+Q C) leaves line 1 in the jump list; the list's
// dialog shows it, and OK moves the cursor back there.
TEST(CharDialogs, JumpListMovesBack) {
  Editor e;
  ASSERT_TRUE(e.start("jump", "l0\r\nl1\r\nl2\r\nl3\r\n"));
  e.key(VK_DOWN);
  E2ePostChars(e.doc, "\x11" "c");  // Ctrl+Q C: the end of the file
  e.command(CMD_JUMP_LIST);
  HWND d = E2eWaitDialog(e.app.pi.dwProcessId, "ジャンプ前の位置へ移動", 15000);
  ASSERT_TRUE(d);
  HWND list = GetDlgItem(d, JUMP_LIST);
  EXPECT_GE(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
  // the text itself is not handed across processes; its length is
  EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 0, 0), (LRESULT)std::string("    2行 l1").size());
  E2eSettle(e.app);
  Shot("jumplist");
  PostMessageA(d, WM_COMMAND, IDOK, 0);
  E2ePostChars(e.doc, "J");
  const std::string want = "l0\r\nJl1\r\nl2\r\nl3\r\n";
  EXPECT_EQ(e.saveAndRead(want), want);
  e.close();
}

}  // namespace
