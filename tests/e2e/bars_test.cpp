// The frame's tool bar and status bar end to end: the bars of the default
// key file with their icons beside a document (a screenshot for a look by
// eye), a button's tooltip and its command, the function-key buttons'
// labels while Shift is held, and the help line of a highlighted menu item.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

// The key file beside the built program (the installed defaults), or one
// written for the test.
std::string DefaultKeyFile() { return E2eBuildPath("editor/view/BVWKEY.INI"); }

std::string Args(const std::string &dir, const std::string &keyFile, const std::string &files) {
  return E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-K" + keyFile) + " " + E2eArg(files);
}

// The two bars: the tool bar is the upper one.
struct BarWindows {
  HWND top = nullptr, bottom = nullptr;
};

BarWindows FindBars(HWND frame) {
  BarWindows b;
  for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = "";
    GetClassNameA(c, cls, sizeof cls);
    if (std::strcmp(cls, "BVToolBar") || !IsWindowVisible(c)) continue;
    RECT r;
    GetWindowRect(c, &r);
    if (!b.top) {
      b.top = c;
    } else {
      RECT t;
      GetWindowRect(b.top, &t);
      if (r.top < t.top) {
        b.bottom = b.top;
        b.top = c;
      } else {
        b.bottom = c;
      }
    }
  }
  return b;
}

std::vector<unsigned char> CaptureWindow(HWND w, RECT *out) {
  RECT r;
  GetWindowRect(w, &r);
  *out = r;
  return E2eCaptureScreen(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Pixels whose colour is not a grey (icons are drawn in the 16 colours;
// labels and frames are black, white and greys).
int ColourfulPixels(const std::vector<unsigned char> &px) {
  int n = 0;
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    int b = px[i], g = px[i + 1], r = px[i + 2];
    if (std::abs(r - g) > 40 || std::abs(g - b) > 40 || std::abs(r - b) > 40) n++;
  }
  return n;
}

std::string WindowText(HWND w) {
  char text[512] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; i++) text += "line " + std::to_string(i) + " of the bars' document\r\n";
  return text;
}

// The editor with the default definitions and a document: the tool bar
// shows icons from the icon library (colour inside the bar), the status bar
// its panes and function-key buttons, the document its status line, ruler
// and line numbers.
TEST(Bars, DefaultBarsBesideADocument) {
  std::string dir = E2eTestDir("e2e_bars", "default");
  ASSERT_TRUE(E2eWriteFile(dir + "/doc.txt", Lines(300)));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), Args(dir, DefaultKeyFile(), dir + "/doc.txt,120"), kFrame, 30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  PostMessageA(app.frame, WM_COMMAND, 2237, 0);  // the ruler (ModePrintRuler)
  E2eSettle(app);
  BarWindows bars = FindBars(app.frame);
  ASSERT_TRUE(bars.top && bars.bottom);
  RECT top, bottom, frame;
  std::vector<unsigned char> toolPx = CaptureWindow(bars.top, &top);
  CaptureWindow(bars.bottom, &bottom);
  GetClientRect(app.frame, &frame);
  MapWindowPoints(app.frame, nullptr, (POINT *)&frame, 2);
  EXPECT_EQ(frame.top, top.top);
  EXPECT_EQ(frame.bottom, bottom.bottom);
  EXPECT_EQ(frame.right - frame.left, top.right - top.left);
  // Each of the many icons has more than a few coloured pixels.
  EXPECT_GT(ColourfulPixels(toolPx), 600);
  // The MDI client lies between the bars.
  HWND client = E2eFindChild(app.frame, "MDIClient");
  RECT c;
  GetWindowRect(client, &c);
  EXPECT_GE(c.top, top.bottom);
  EXPECT_LE(c.bottom, bottom.top);
  E2eScreenshotPng((dir.substr(2) + "/bars.png").c_str());  // for a look by eye
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// A key file whose first tool-bar button closes the document: hovering it
// shows its tooltip (the icon library's text) and its help line, clicking it
// closes the document.
TEST(Bars, ButtonTooltipAndCommand) {
  std::string dir = E2eTestDir("e2e_bars", "button");
  ASSERT_TRUE(E2eWriteFile(dir + "/doc.txt", Lines(5)));
  ASSERT_TRUE(E2eWriteFile(dir + "/KEY.INI", "[ToolBar]\r\n*\t\tFileClose\r\n*\t\tFileOpen\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), Args(dir, dir + "/KEY.INI", dir + "/doc.txt"), kFrame, 30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  SetForegroundWindow(app.frame);
  E2eSettle(app);
  BarWindows bars = FindBars(app.frame);
  ASSERT_TRUE(bars.top);
  RECT top;
  GetWindowRect(bars.top, &top);
  int x = top.left + 5 + 11, y = top.top + 3 + 11;  // the middle of the first icon
  char move[96];
  std::snprintf(move, sizeof move, "/usr/bin/xdotool mousemove %d %d sleep 0.2 mousemove %d %d", x - 2,
                y, x, y);
  ASSERT_EQ(0, E2eRunUnix(move, 10000));

  // The tooltip: a visible pop-up of the editor's thread above the bar.
  HWND tip = nullptr;
  DWORD thread = GetWindowThreadProcessId(app.frame, nullptr);
  for (DWORD start = GetTickCount(); !tip && GetTickCount() - start < 15000; Sleep(100)) {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
      char cls[16] = "";
      GetClassNameA(w, cls, sizeof cls);
      if (IsWindowVisible(w) && !lstrcmpiA(cls, "Static") &&
          GetWindowThreadProcessId(w, nullptr) == thread)
        tip = w;
    }
  }
  ASSERT_TRUE(tip) << "no tooltip";
  EXPECT_EQ(0u, WindowText(tip).find("閉じる")) << WindowText(tip);
  RECT t;
  GetWindowRect(tip, &t);
  EXPECT_LE(t.bottom, y);
  // The status bar shows the command's help line meanwhile.
  ASSERT_TRUE(bars.bottom);
  EXPECT_EQ(0u, WindowText(bars.bottom).find("文書を閉じる")) << WindowText(bars.bottom);

  ASSERT_TRUE(E2eXClick(x, y));
  bool closed = false;
  for (DWORD start = GetTickCount(); !closed && GetTickCount() - start < 15000; Sleep(100))
    closed = E2eDocumentWindows(app.frame).empty();
  EXPECT_TRUE(closed) << "the button's command did not run";
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// The status bar's function-key buttons show the keys' labels for the
// modifiers held: holding Shift changes what they show, letting go brings
// the plain labels back.
TEST(Bars, FunctionKeyLabelsFollowShift) {
  std::string dir = E2eTestDir("e2e_bars", "fkeys");
  ASSERT_TRUE(E2eWriteFile(dir + "/doc.txt", Lines(5)));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), Args(dir, DefaultKeyFile(), dir + "/doc.txt"), kFrame, 30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  SetForegroundWindow(app.frame);
  E2eSettle(app);
  BarWindows bars = FindBars(app.frame);
  ASSERT_TRUE(bars.bottom);
  RECT r;
  // The buttons' row is the status bar's upper half.
  auto buttons = [&]() {
    std::vector<unsigned char> px = CaptureWindow(bars.bottom, &r);
    px.resize(px.size() / 2);
    return px;
  };
  std::vector<unsigned char> plain = buttons();
  ASSERT_EQ(0, E2eRunUnix("/usr/bin/xdotool keydown shift", 10000));
  bool changed = false;
  for (DWORD start = GetTickCount(); !changed && GetTickCount() - start < 15000; Sleep(100))
    changed = buttons() != plain;
  ASSERT_EQ(0, E2eRunUnix("/usr/bin/xdotool keyup shift", 10000));
  EXPECT_TRUE(changed) << "the labels stayed while Shift was held";
  bool back = false;
  for (DWORD start = GetTickCount(); !back && GetTickCount() - start < 15000; Sleep(100))
    back = buttons() == plain;
  EXPECT_TRUE(back) << "the plain labels did not come back";
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// F1 (MenuBar1) opens the file menu below the bar, and so does Alt+F (the
// menu's mnemonic, bound to nothing in the default keys) typed on the
// keyboard; Down highlights its first item, "新規作成" (FileNew): the status
// bar's message pane shows that command's help line (the status bar window
// carries the pane's text), and closing the menu empties it.
TEST(Bars, MenuItemHelpLine) {
  for (const char *opener : {"F1", "alt+f"}) {
    SCOPED_TRACE(opener);
    std::string dir = E2eTestDir("e2e_bars", "help");
    ASSERT_TRUE(E2eWriteFile(dir + "/doc.txt", Lines(5)));
    E2eApp app;
    E2eAppGuard guard{&app};
    ASSERT_TRUE(E2eStart(&app, Exe(), Args(dir, DefaultKeyFile(), dir + "/doc.txt"), kFrame, 30000));
    std::vector<HWND> docs = E2eWaitDocumentWindows(app.frame, 1, 15000);
    ASSERT_EQ(1u, docs.size());
    SetForegroundWindow(app.frame);
    E2eSettle(app);
    BarWindows bars = FindBars(app.frame);
    ASSERT_TRUE(bars.bottom);
    if (std::string(opener) == "F1")
      E2ePostKey(docs[0], VK_F1);
    else
      ASSERT_TRUE(E2eXKeys(opener));
    E2eSettle(app);
    // A menu opened from the keyboard highlights its first item itself.
    bool byKeyboard = std::string(opener) != "F1";
    std::string text;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 15000; Sleep(300)) {
      if (!byKeyboard) ASSERT_TRUE(E2eXKeys("Down"));
      if ((text = WindowText(bars.bottom)).find("新しい文書を作成") == 0) break;
      if (!byKeyboard) ASSERT_TRUE(E2eXKeys("Up"));
    }
    EXPECT_EQ(0u, text.find("新しい文書を作成")) << text;
    // Out of the menu (and, opened by its mnemonic, out of the menu bar).
    ASSERT_TRUE(E2eXKeys(byKeyboard ? "Escape Escape" : "Escape"));
    for (DWORD start = GetTickCount(); GetTickCount() - start < 15000; Sleep(100))
      if ((text = WindowText(bars.bottom)).empty()) break;
    EXPECT_EQ("", text) << "the help line stayed after the menu closed";
    DWORD code = 99;
    ASSERT_TRUE(E2eClose(&app, 20000, &code));
    EXPECT_EQ(0u, code);
  }
}

// The help line names what an item works on: the function jumps and list in
// the words of the document's language (a plain text: headings), the
// resident list's own buttons, and an external command's comment.
TEST(Bars, HelpLineNamesWhatTheItemWorksOn) {
  std::string dir = E2eTestDir("e2e_bars", "helpwords",
                               "[Command]\r\nCommand1=cmd /c echo\r\nComment1=echo it\r\n");
  ASSERT_TRUE(E2eWriteFile(dir + "/doc.txt", Lines(5)));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), Args(dir, DefaultKeyFile(), dir + "/doc.txt"), kFrame, 30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  E2eSettle(app);
  BarWindows bars = FindBars(app.frame);
  ASSERT_TRUE(bars.bottom);
  const struct {
    int id;
    const char *starts;  // the help line begins so
    const char *holds;   // and holds this ("" nothing more to check)
  } items[] = {
      {1701, "見出し一覧", ""},               // ListFunction
      {1413, "↓方向へ 見出し を検索", ""},    // SearchBracketDown
      {1415, "↑方向へ 見出し を検索", ""},    // SearchBracketUp
      {2801, "常駐リストを非表示にする", ""},
      {2831, "強調位置のファイルの先頭部分を自動的に表示します", ""},
      {2445, "外部コマンド１を実行", "[echo it]"},  // ExecCommand1
  };
  for (const auto &item : items) {
    SCOPED_TRACE(item.id);
    SendMessageA(app.frame, WM_MENUSELECT, MAKEWPARAM(item.id, 0), (LPARAM)GetMenu(app.frame));
    std::string text;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(100))
      if ((text = WindowText(bars.bottom)).find(item.starts) == 0) break;
    EXPECT_EQ(0u, text.find(item.starts)) << text;
    EXPECT_NE(std::string::npos, text.find(item.holds)) << text;
  }
  SendMessageA(app.frame, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// Entry i of a combo box of the editor, as Shift-JIS (read in UTF-16: the
// system hands the list's text to another process in its own form).
void ComboEntry(HWND combo, int i, char *out, int size) {
  wchar_t w[128] = L"";
  if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < 127) SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)w);
  WideCharToMultiByte(932, 0, w, -1, out, size, nullptr, nullptr);
}

// The search combo of the default tool bar: a text typed into it and Enter
// put it at the front of its list (the find history) and search for it; the
// history is kept in the profile at exit.
TEST(Bars, SearchComboKeepsItsHistory) {
  std::string dir = E2eTestDir("e2e_bars", "combo");
  ASSERT_TRUE(E2eWriteFile(dir + "/doc.txt", Lines(5)));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), Args(dir, DefaultKeyFile(), dir + "/doc.txt"), kFrame, 30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  E2eSettle(app);
  BarWindows bars = FindBars(app.frame);
  ASSERT_TRUE(bars.top);
  HWND combo = FindWindowExA(bars.top, nullptr, "ComboBox", nullptr);
  ASSERT_TRUE(combo);
  EXPECT_EQ(209, GetDlgCtrlID(combo));
  HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr);
  ASSERT_TRUE(edit);
  for (const char *word : {"first", "検索語"}) {
    SetWindowTextA(combo, "");
    E2ePostChars(edit, word);
    E2ePostKey(edit, VK_RETURN);
    char top[128] = "";
    for (DWORD start = GetTickCount(); GetTickCount() - start < 15000; Sleep(100)) {
      top[0] = 0;
      if (SendMessageA(combo, CB_GETCOUNT, 0, 0) > 0) ComboEntry(combo, 0, top, sizeof top);
      if (!std::strcmp(top, word)) break;
    }
    EXPECT_STREQ(word, top);
  }
  EXPECT_EQ(2, SendMessageA(combo, CB_GETCOUNT, 0, 0));

  // Enter searches for the text: the cursor goes down to the line holding it.
  std::vector<HWND> docs = E2eDocumentWindows(app.frame);
  ASSERT_EQ(1u, docs.size());
  RECT before, now;
  HWND owner;
  ASSERT_TRUE(E2eCaret(docs[0], &before, &owner));
  SetWindowTextA(combo, "");
  E2ePostChars(edit, "line 4");
  E2ePostKey(edit, VK_RETURN);
  bool moved = false;
  for (DWORD start = GetTickCount(); !moved && GetTickCount() - start < 15000; Sleep(100))
    moved = E2eCaret(docs[0], &now, &owner) && now.top > before.top;
  EXPECT_TRUE(moved) << "the combo's Enter did not search";
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
  std::string profile = E2eReadFile(dir + "/BVW.INI");
  EXPECT_NE(std::string::npos, profile.find("検索語")) << profile;
  EXPECT_NE(std::string::npos, profile.find("first")) << profile;
}

// The focused window of the thread that owns w (0 when there is none).
HWND ThreadFocus(HWND w) {
  GUITHREADINFO gti = {};
  gti.cbSize = sizeof gti;
  return GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &gti) ? gti.hwndFocus : nullptr;
}

// A click into the document while the search combo's list is open closes
// the list; the document window takes the focus and the click does nothing
// more (it is eaten).
TEST(Bars, AClickIntoTheDocumentClosesTheSearchCombosList) {
  std::string dir = E2eTestDir("e2e_bars", "combodrop");
  ASSERT_TRUE(E2eWriteFile(dir + "/doc.txt", Lines(5)));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), Args(dir, DefaultKeyFile(), dir + "/doc.txt"), kFrame, 30000));
  std::vector<HWND> docs = E2eWaitDocumentWindows(app.frame, 1, 15000);
  ASSERT_EQ(1u, docs.size());
  E2eSettle(app);
  BarWindows bars = FindBars(app.frame);
  ASSERT_TRUE(bars.top);
  HWND combo = FindWindowExA(bars.top, nullptr, "ComboBox", nullptr);
  ASSERT_TRUE(combo);
  SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_EQ(TRUE, SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(MA_ACTIVATEANDEAT, SendMessageA(docs[0], WM_MOUSEACTIVATE, (WPARAM)app.frame,
                                            MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
  EXPECT_EQ(FALSE, SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(docs[0], ThreadFocus(docs[0]));
  DWORD code = 99;
  EXPECT_TRUE(E2eClose(&app, 20000, &code));
}

// The bars' commands change what the frame shows: the next tool-bar row
// (ModeSwitchToolBar), the panes' order (ModeStatusBarPos), the tool bar
// hidden and shown again (ModePrintToolBar), the MDI client taking its room;
// the bars' message from another program runs nothing.
TEST(Bars, CommandsOfTheBars) {
  std::string dir = E2eTestDir("e2e_bars", "commands");
  ASSERT_TRUE(E2eWriteFile(dir + "/doc.txt", Lines(5)));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), Args(dir, DefaultKeyFile(), dir + "/doc.txt"), kFrame, 30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app.frame, 1, 15000).size());
  E2eSettle(app);
  BarWindows bars = FindBars(app.frame);
  ASSERT_TRUE(bars.top && bars.bottom);
  RECT r;
  auto changes = [&](HWND bar, UINT command) {
    std::vector<unsigned char> before = CaptureWindow(bar, &r);
    PostMessageA(app.frame, WM_COMMAND, command, 0);
    for (DWORD start = GetTickCount(); GetTickCount() - start < 15000; Sleep(100))
      if (CaptureWindow(bar, &r) != before) return true;
    return false;
  };
  EXPECT_TRUE(changes(bars.top, 2239)) << "ModeSwitchToolBar showed no other row";
  EXPECT_TRUE(changes(bars.bottom, 2721)) << "ModeStatusBarPos moved no pane";
  HWND client = E2eFindChild(app.frame, "MDIClient");
  RECT shown, hidden;
  GetWindowRect(client, &shown);
  PostMessageA(app.frame, WM_COMMAND, 2229, 0);  // ModePrintToolBar
  for (DWORD start = GetTickCount(); GetTickCount() - start < 15000; Sleep(100))
    if (!IsWindowVisible(bars.top)) break;
  EXPECT_FALSE(IsWindowVisible(bars.top));
  GetWindowRect(client, &hidden);
  EXPECT_LT(hidden.top, shown.top);
  PostMessageA(app.frame, WM_COMMAND, 2229, 0);
  for (DWORD start = GetTickCount(); GetTickCount() - start < 15000; Sleep(100))
    if (IsWindowVisible(bars.top)) break;
  EXPECT_TRUE(IsWindowVisible(bars.top));

  // The bars' message is registered, so any program may send it: a routine
  // or a hover record that is not the editor's own is not followed.
  UINT bar = RegisterWindowMessageA("toolbar_command");
  PostMessageA(app.frame, bar, 1011, (LPARAM)0x12345678);   // FileClose with a stranger's routine
  DWORD_PTR answer;
  SendMessageTimeoutA(app.frame, bar, 0xFFF9, (LPARAM)0x10, SMTO_NORMAL, 10000, &answer);  // a hover
  PostMessageA(app.frame, bar, 0xFFF7, (LPARAM)0x20);        // Enter in no combo
  E2eSettle(app);
  DWORD running = 0;
  EXPECT_TRUE(GetExitCodeProcess(app.pi.hProcess, &running) && running == STILL_ACTIVE);
  EXPECT_EQ(1u, E2eDocumentWindows(app.frame).size()) << "a stranger's request closed the document";
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// A modal dialog or message box of the editor, once shown; its button
// clicked and its end waited for.
struct BoxSearch {
  DWORD pid;
  const char *title;
  HWND except, found;
};

BOOL CALLBACK FindBox(HWND w, LPARAM lp) {
  BoxSearch *s = (BoxSearch *)lp;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char title[128] = "";
  GetWindowTextA(w, title, sizeof title);
  // Message boxes carry the program's name before their own title.
  size_t n = std::strlen(title), k = std::strlen(s->title);
  bool named = n >= k && !std::strcmp(title + n - k, s->title);
  if (pid != s->pid || w == s->except || !IsWindowVisible(w) || !named) return TRUE;
  s->found = w;
  return FALSE;
}

void ClickIn(const E2eApp &app, const char *title, const char *button, HWND except = nullptr) {
  BoxSearch s = {app.pi.dwProcessId, title, except, nullptr};
  for (DWORD start = GetTickCount(); !s.found && GetTickCount() - start < 15000; Sleep(50))
    EnumWindows(FindBox, (LPARAM)&s);
  HWND d = s.found;
  ASSERT_TRUE(d) << title;
  ASSERT_TRUE(E2eClickButton(d, button)) << button;
  for (int i = 0; i < 100 && IsWindow(d) && IsWindowVisible(d); i++) Sleep(100);
  ASSERT_FALSE(IsWindow(d) && IsWindowVisible(d)) << title << " stays after " << button;
}

// The settings dialog (ToolBarSet): the second button is deleted and the
// bars saved; the key file then holds the other bars' lines, its other
// sections in their order, and the old file stays as ".BAK".
// The editor on dir's doc.txt with dir's KEY.INI, and its tool-bar settings
// dialog opened.
void OpenToolBarSettings(E2eApp *app, const std::string &dir, HWND *d) {
  ASSERT_TRUE(E2eStart(app, Exe(), Args(dir, dir + "/KEY.INI", dir + "/doc.txt"), kFrame, 30000));
  ASSERT_EQ(1u, E2eWaitDocumentWindows(app->frame, 1, 15000).size());
  SetForegroundWindow(app->frame);
  E2eSettle(*app);
  PostMessageA(app->frame, WM_COMMAND, 2717, 0);  // ToolBarSet
  *d = E2eWaitDialog(app->pi.dwProcessId, "ツールバーの設定", 15000);
  ASSERT_TRUE(*d);
}

TEST(Bars, SettingsDialogWritesTheKeyFile) {
  std::string dir = E2eTestDir("e2e_bars", "dialog");
  ASSERT_TRUE(E2eWriteFile(dir + "/doc.txt", Lines(5)));
  const std::string before = "[Key]\r\n\t\tF2\t= FileList\r\n";
  const std::string old = before + "[ToolBar]\r\n\"A\"\tUndo\r\n\"B\"\tUndoUndo\r\n"
                                   "[ToolBar2]\r\n\"C\"\t\"tip\"\tFileClose\r\n";
  ASSERT_TRUE(E2eWriteFile(dir + "/KEY.INI", old));
  E2eApp app;
  E2eAppGuard guard{&app};
  HWND d = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenToolBarSettings(&app, dir, &d));
  HWND list = GetDlgItem(d, 22600);
  ASSERT_TRUE(list);
  EXPECT_EQ(7, SendMessageA(list, LB_GETCOUNT, 0, 0));  // 4 markers, 3 buttons
  SendMessageA(list, LB_SETCURSEL, 2, 0);               // "B"
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(22600, LBN_SELCHANGE), (LPARAM)list);
  ASSERT_TRUE(E2eClickButton(d, "削除(D)"));
  ClickIn(app, "ツールバーの削除", "はい(Y)");
  E2eScreenshotPng((dir.substr(2) + "/dialog.png").c_str());  // for a look by eye
  ASSERT_TRUE(E2eClickButton(d, "保存終了(S)"));
  ClickIn(app, "ツールバーの設定", "はい(Y)", d);
  ClickIn(app, "ツールバーの設定", "OK", d);  // "ツールバー定義を保存しました"
  const std::string want = before + "[ToolBar]\r\n\"A\"\t\tUndo\r\n[ToolBar2]\r\n"
                                    "\"C\"\t\t\"tip\"\t\tFileClose\r\n";
  std::string text;
  for (int i = 0; i < 50 && (text = E2eReadFile(dir + "/KEY.INI")) != want; i++) Sleep(200);
  EXPECT_EQ(want, text);
  EXPECT_EQ(old, E2eReadFile(dir + "/KEY.BAK"));
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// The text of a list's current line (Shift-JIS through UTF-16, as for combos).
std::string CurrentLine(HWND list) {
  int i = (int)SendMessageW(list, LB_GETCURSEL, 0, 0);
  wchar_t w[300] = L"";
  if (i < 0 || SendMessageW(list, LB_GETTEXTLEN, i, 0) >= 299) return "";
  SendMessageW(list, LB_GETTEXT, i, (LPARAM)w);
  char out[600] = "";
  WideCharToMultiByte(932, 0, w, -1, out, sizeof out, nullptr, nullptr);
  return out;
}

// Line `line` of the settings list chosen and `button` pressed: the button
// dialog that opens.
HWND OpenButtonDialog(const E2eApp &app, HWND d, int line, const char *button, const char *title) {
  HWND list = GetDlgItem(d, 22600);
  SendMessageA(list, LB_SETCURSEL, line, 0);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(22600, LBN_SELCHANGE), (LPARAM)list);
  if (!E2eClickButton(d, button)) return nullptr;
  return E2eWaitDialog(app.pi.dwProcessId, title, 15000);
}

// A radio button of a dialog clicked, and waited for until it is checked.
bool ClickRadio(HWND d, int id) {
  PostMessageA(GetDlgItem(d, id), BM_CLICK, 0, 0);
  for (int i = 0; i < 100; i++, Sleep(100))
    if (SendDlgItemMessageA(d, id, BM_GETCHECK, 0, 0) == BST_CHECKED) return true;
  return false;
}

// OK pressed; waits up to `ms` for the dialog to close.
void CloseWithOk(HWND b, int ms = 10000) {
  SendMessageA(b, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(b, IDOK));
  for (int i = 0; i < ms / 100 && IsWindow(b); i++) Sleep(100);
}

// An edit control's text in another process (WM_GETTEXT, not the caption).
std::string EditText(HWND edit) {
  char text[256] = "";
  SendMessageA(edit, WM_GETTEXT, sizeof text, (LPARAM)text);
  return text;
}

// One button's dialog chooses its function among the commands (the
// button's own selected), a function key, nothing and a macro; a function
// key takes the text appearance; the bar is written back with the choices.
TEST(Bars, ButtonDialogChoosesTheFunction) {
  std::string dir = E2eTestDir("e2e_bars", "button");
  ASSERT_TRUE(E2eWriteFile(dir + "/doc.txt", Lines(5)));
  const std::string before = "[Key]\r\n\t\tF2\t= FileList\r\n";
  ASSERT_TRUE(E2eWriteFile(dir + "/KEY.INI", before + "[ToolBar]\r\n\"A\"\tUndo\r\n\"B\"\tUndoUndo\r\n"
                                                     "*\tFileClose\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  HWND d = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenToolBarSettings(&app, dir, &d));

  // A line is as high as its text, or 33 pixels with an icon.
  HWND lines = GetDlgItem(d, 22600);
  int textLine = (int)SendMessageA(lines, LB_GETITEMHEIGHT, 1, 0);
  EXPECT_GT(textLine, 8);
  EXPECT_LT(textLine, 33);
  EXPECT_EQ(33, SendMessageA(lines, LB_GETITEMHEIGHT, 3, 0));

  // "A": its command is the one chosen; made function key 3.
  HWND b = OpenButtonDialog(app, d, 1, "機能変更...", "ツールバー設定（機能変更）");
  ASSERT_TRUE(b) << E2eDescribeWindows(app.pi.dwProcessId);
  EXPECT_EQ(BST_CHECKED, SendDlgItemMessageA(b, 28202, BM_GETCHECK, 0, 0));
  EXPECT_EQ(0u, CurrentLine(GetDlgItem(b, 28201)).find("Undo ")) << CurrentLine(GetDlgItem(b, 28201));
  EXPECT_EQ("A", EditText(GetDlgItem(b, 22704)));
  E2eScreenshotPng((dir.substr(2) + "/button.png").c_str());  // for a look by eye
  ASSERT_TRUE(ClickRadio(b, 22705));
  EXPECT_EQ(BST_CHECKED, SendDlgItemMessageA(b, 22701, BM_GETCHECK, 0, 0));  // text
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(b, 22700)));
  SendDlgItemMessageA(b, 22707, CB_SETCURSEL, 2, 0);
  SendDlgItemMessageA(b, 22704, WM_SETTEXT, 0, (LPARAM) "F3");
  CloseWithOk(b);
  ASSERT_FALSE(IsWindow(b));

  // "B": no function.
  b = OpenButtonDialog(app, d, 2, "機能変更...", "ツールバー設定（機能変更）");
  ASSERT_TRUE(b);
  ASSERT_TRUE(ClickRadio(b, 22706));
  CloseWithOk(b);
  ASSERT_FALSE(IsWindow(b));

  // A new button after "B": a macro, refused while its macro text is empty.
  b = OpenButtonDialog(app, d, 2, "追加(A)...", "ツールバー設定（追加）");
  ASSERT_TRUE(b) << E2eDescribeWindows(app.pi.dwProcessId);
  ASSERT_TRUE(ClickRadio(b, 22701));
  SendDlgItemMessageA(b, 22704, WM_SETTEXT, 0, (LPARAM) "M");
  ASSERT_TRUE(ClickRadio(b, 28205));
  CloseWithOk(b, 2000);
  EXPECT_TRUE(IsWindow(b)) << "a macro without its text was taken";
  SendDlgItemMessageA(b, 28206, WM_SETTEXT, 0, (LPARAM) "TEST.MAC,main");
  CloseWithOk(b);
  ASSERT_FALSE(IsWindow(b));

  ASSERT_TRUE(E2eClickButton(d, "保存終了(S)"));
  ClickIn(app, "ツールバーの設定", "はい(Y)", d);
  ClickIn(app, "ツールバーの設定", "OK", d);  // "ツールバー定義を保存しました"
  const std::string want = before + "[ToolBar]\r\n\"F3\"\t\t3\r\n\"B\"\t\r\n"
                                    "\"M\"\t\t$TEST.MAC,main\r\n*\t\tFileClose\r\n";
  std::string text;
  for (int i = 0; i < 50 && (text = E2eReadFile(dir + "/KEY.INI")) != want; i++) Sleep(200);
  EXPECT_EQ(want, text);
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

}  // namespace
