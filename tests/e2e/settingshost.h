// settingshost -- the settings dialogs' host as the end-to-end tests see it:
// the page it shows, turning to a page by its list line, the focus of the
// program's thread, a window's end, and the check that a page and its
// controls lie inside the host.
#ifndef BV_TESTS_E2E_SETTINGSHOST_H
#define BV_TESTS_E2E_SETTINGSHOST_H

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace settingshost {

enum { LIST = 20801, STATUS = 500 };

inline std::string Text(HWND w) {
  char text[300] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

// The page shown in the host: its dialog child.
inline HWND PageOf(HWND host) {
  for (HWND c = GetWindow(host, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = "";
    GetClassNameA(c, cls, sizeof cls);
    if (!lstrcmpA(cls, "#32770") && IsWindowVisible(c)) return c;
  }
  return nullptr;
}

// Selects page line i in the host's list as a click would, and waits for it.
inline HWND ShowPage(HWND host, int i) {
  HWND list = GetDlgItem(host, LIST);
  SendMessageA(list, LB_SETCURSEL, (WPARAM)i, 0);
  SendMessageA(host, WM_COMMAND, MAKEWPARAM(LIST, LBN_SELCHANGE), (LPARAM)list);
  for (int k = 0; k < 100; k++) {
    HWND page = PageOf(host);
    if (page && SendMessageA(list, LB_GETCURSEL, 0, 0) == i) return page;
    Sleep(100);
  }
  return nullptr;
}

// Every visible control lies inside the page, the page inside the host; the
// count of visible controls.
inline int CheckInside(HWND host, HWND page, const std::string &what) {
  RECT hostClient, pageRect, pageClient;
  GetClientRect(host, &hostClient);
  MapWindowPoints(host, nullptr, (POINT *)&hostClient, 2);
  GetWindowRect(page, &pageRect);
  EXPECT_TRUE(pageRect.left >= hostClient.left && pageRect.top >= hostClient.top &&
              pageRect.right <= hostClient.right && pageRect.bottom <= hostClient.bottom)
      << what << ": the page leaves the host";
  GetClientRect(page, &pageClient);
  MapWindowPoints(page, nullptr, (POINT *)&pageClient, 2);
  int shown = 0;
  for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    shown++;
    RECT r;
    GetWindowRect(c, &r);
    EXPECT_TRUE(r.left >= pageClient.left && r.top >= pageClient.top &&
                r.right <= pageClient.right && r.bottom <= pageClient.bottom)
        << what << ": control " << GetDlgCtrlID(c) << " \"" << Text(c) << "\" is clipped";
  }
  return shown;
}

inline HWND FocusOf(HWND w) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info);
  return info.hwndFocus;
}

inline bool Closed(HWND d) {
  for (int i = 0; i < 200 && IsWindow(d); i++) Sleep(100);
  return !IsWindow(d);
}

}  // namespace settingshost

#endif
