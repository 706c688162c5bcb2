// settingspages -- what the settings dialogs' end-to-end tests share: the
// page a host shows, the check that a page and its controls lie inside the
// host, and the wait for a dialog to go.
#ifndef BV_TESTS_E2E_SETTINGSPAGES_H
#define BV_TESTS_E2E_SETTINGSPAGES_H

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

// A control's text, asked of the control itself (it lives in another
// process).
inline std::string ControlText(HWND w) {
  char text[300] = "";
  SendMessageA(w, WM_GETTEXT, sizeof text, (LPARAM)text);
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
        << what << ": control " << GetDlgCtrlID(c) << " \"" << ControlText(c) << "\" is clipped";
  }
  return shown;
}

// Waits (20 s at most) until the window is gone.
inline bool Closed(HWND d) {
  for (int i = 0; i < 200 && IsWindow(d); i++) Sleep(100);
  return !IsWindow(d);
}

#endif
