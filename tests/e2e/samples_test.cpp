// The sample macros end to end, as the installed defaults ship them: the
// editor starts with the key file beside the built program, the ">>" button
// switches to the second tool-bar row, three macro buttons found by their
// tooltips are clicked with the real pointer, one entry of the macro menu is
// chosen with the keyboard, and the saved file shows what each did.  A
// screenshot of the second row is left for a look by eye.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
enum { IDM_FILE_SAVE = 1003 };

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

// The upper of the frame's visible BVToolBar children.
HWND ToolBar(HWND frame) {
  HWND top = nullptr;
  RECT best = {};
  for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = "";
    GetClassNameA(c, cls, sizeof cls);
    if (std::strcmp(cls, "BVToolBar") || !IsWindowVisible(c)) continue;
    RECT r;
    GetWindowRect(c, &r);
    if (!top || r.top < best.top) {
      top = c;
      best = r;
    }
  }
  return top;
}

// The editor's tooltip: a visible pop-up static of its thread, with its text
// and its left edge (the button's left edge on the screen).
bool Tooltip(HWND frame, std::string *text, int *left) {
  DWORD thread = GetWindowThreadProcessId(frame, nullptr);
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char cls[16] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (!IsWindowVisible(w) || lstrcmpiA(cls, "Static") || GetWindowThreadProcessId(w, nullptr) != thread)
      continue;
    char buf[256] = "";
    GetWindowTextA(w, buf, sizeof buf);
    RECT r;
    GetWindowRect(w, &r);
    *text = buf;
    *left = r.left;
    return true;
  }
  return false;
}

// Sweeps the pointer along the bar's middle and notes where each wanted
// tooltip shows: the middle of the button is a few pixels right of the
// tooltip's left edge.  Stops when all are found.
std::map<std::string, int> FindButtons(HWND frame, HWND bar, const std::vector<std::string> &tips) {
  std::map<std::string, int> found;
  RECT r;
  GetWindowRect(bar, &r);
  int y = (r.top + r.bottom) / 2;
  for (int x = r.left + 3; x < r.right && found.size() < tips.size(); x += 4) {
    char move[96];
    std::snprintf(move, sizeof move, "/usr/bin/xdotool mousemove %d %d", x, y);
    E2eRunUnix(move, 10000);
    for (int wait = 0; wait < 6; wait++) {
      DWORD_PTR answer;
      SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
      std::string text;
      int left = 0;
      if (Tooltip(frame, &text, &left)) {
        for (const std::string &t : tips)
          if (text.compare(0, t.size(), t) == 0 && !found.count(t)) found[t] = left + 6;
        break;
      }
      Sleep(50);
    }
  }
  return found;
}

// Saves until the file holds want (the clicks come through X and may be
// taken after a posted save).
bool SavedAs(const E2eApp &app, const std::string &path, const std::string &want) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(300)) {
    PostMessageA(app.frame, WM_COMMAND, IDM_FILE_SAVE, 0);
    Sleep(200);
    if (E2eReadFile(path) == want) return true;
  }
  return false;
}

TEST(Samples, SecondToolBarButtonsAndTheMacroMenuRunTheSamples) {
  std::string dir = E2eTestDir("e2e_samples", "bar");
  std::string doc = dir + "/t.txt";
  ASSERT_TRUE(E2eWriteFile(doc, "one \t\x81\x40\r\ntwo\x81\x41three\x81\x42\r\n"));
  E2eApp app = {};
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(),
                       E2eArg("-P" + dir + "/BVW.INI") + " " +
                           E2eArg("-K" + E2eBuildPath("editor/view/BVWKEY.INI")) + " " + E2eArg(doc),
                       kFrame, 30000));
  ASSERT_EQ(E2eWaitDocumentWindows(app.frame, 1, 15000).size(), 1u);
  SetForegroundWindow(app.frame);
  E2eSettle(app);
  HWND bar = ToolBar(app.frame);
  ASSERT_TRUE(bar);
  RECT r;
  GetWindowRect(bar, &r);
  // ">>" is the first button of every row.
  ASSERT_TRUE(E2eXClick(r.left + 9, (r.top + r.bottom) / 2));
  E2eSettle(app);
  const std::vector<std::string> tips = {"行末の空白", "選択した行の先頭に「> 」を付ける", "カーソル行を複写"};
  std::map<std::string, int> at = FindButtons(app.frame, bar, tips);
  ASSERT_EQ(at.size(), tips.size()) << "the second row's macro buttons were not found";
  E2eScreenshotPng((dir.substr(2) + "/toolbar2.png").c_str());  // for a look by eye
  int y = (r.top + r.bottom) / 2;

  ASSERT_TRUE(E2eXClick(at[tips[0]], y));  // trailing blanks, tab and full-width blank
  EXPECT_TRUE(SavedAs(app, doc, "one\r\ntwo\x81\x41three\x81\x42\r\n")) << E2eReadFile(doc);
  ASSERT_TRUE(E2eXClick(at[tips[1]], y));  // the cursor line quoted
  EXPECT_TRUE(SavedAs(app, doc, "> one\r\ntwo\x81\x41three\x81\x42\r\n")) << E2eReadFile(doc);
  ASSERT_TRUE(E2eXClick(at[tips[2]], y));  // and duplicated
  EXPECT_TRUE(SavedAs(app, doc, "> one\r\n> one\r\ntwo\x81\x41three\x81\x42\r\n")) << E2eReadFile(doc);

  // The macro menu with the keyboard: its "句読点を「，．」に(&K)".
  SetForegroundWindow(app.frame);
  E2eSettle(app);
  ASSERT_TRUE(E2eXKeys("alt+c"));
  E2eSettle(app);
  ASSERT_TRUE(E2eXKeys("k"));
  EXPECT_TRUE(SavedAs(app, doc, "> one\r\n> one\r\ntwo\x81\x43three\x81\x44\r\n")) << E2eReadFile(doc);
  DWORD code = 99;
  EXPECT_TRUE(E2eClose(&app, 30000, &code));
  EXPECT_EQ(code, 0u);
}

}  // namespace
