// The system helpers on the real Win32 side: version tests, the debug
// channel to a viewer window, the IME switch, the 3-D dialog loader.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ctl3d.h"
#include "lib/debug.h"
#include "lib/wwindow.h"
#include "lib/yime.h"

namespace {

// Wine reports an NT of version 6: every "Windows 4" test holds.
TEST(SysHelp, VersionUnderWine) {
  DWORD v = GetVersion();
  EXPECT_EQ(6u, v & 0xFF);
  EXPECT_EQ(1, IsWindows4());
  EXPECT_EQ(1, IsWindowsNT());
  EXPECT_EQ(1, IsWindowsNT4());
  EXPECT_EQ(0, IsWindowsNT351());
}

// What the stand-in viewer received: dwData, cbData and the bytes.
struct Received {
  ULONG_PTR data;
  DWORD size;
  std::string bytes;
};
std::vector<Received> received;

LRESULT CALLBACK ViewerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    const COPYDATASTRUCT *cd = (const COPYDATASTRUCT *)lp;
    received.push_back({cd->dwData, cd->cbData, std::string((const char *)cd->lpData, cd->cbData)});
    return 1;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

// Lines reach a window of class "PemoDebugWClass" as WM_COPYDATA with the
// terminator counted, only while the flag is on; a long line is cut.
TEST(SysHelp, DebugChannel) {
  DebugPrint("before any viewer\n");  // nothing kept yet: silent

  WNDCLASSA wc = {};
  wc.lpfnWndProc = ViewerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "PemoDebugWClass";
  ASSERT_NE(0, RegisterClassA(&wc));
  HWND viewer = CreateWindowA("PemoDebugWClass", "viewer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(nullptr, viewer);

  EXPECT_EQ(0, DebugFlag(-1));
  EXPECT_EQ(1, DebugFindWindow());
  DebugPrint("flag off %d\n", 1);
  EXPECT_TRUE(received.empty());

  EXPECT_EQ(1, DebugFlag(1));
  EXPECT_EQ(1, DebugFlag(-1));  // -1 only reads
  DebugPrint("line %d %s\n", 42, "漢字");
  DebugPrintError("error %u", 7u);
  DebugPrint("%s", std::string(3000, 'x').c_str());
  ASSERT_EQ(3u, received.size());
  EXPECT_EQ(0u, received[0].data);
  EXPECT_EQ(std::string("line 42 漢字\n") + '\0', received[0].bytes);
  EXPECT_EQ(received[0].bytes.size(), received[0].size);
  EXPECT_EQ(std::string("error 7") + '\0', received[1].bytes);
  EXPECT_EQ((DWORD)DEBUG_LINE_MAX + 1, received[2].size);

  // A closed viewer simply stops receiving.
  DestroyWindow(viewer);
  DebugPrint("after close\n");
  EXPECT_EQ(3u, received.size());
  DebugFlag(0);
}

// The IME switch goes through the old IME interface without faults and
// gives a state to restore.
TEST(SysHelp, SetImeOpen) {
  HWND w = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, w);
  int previous = SetImeOpen((WindowRef)w, 1);
  SetImeOpen((WindowRef)w, previous ? 1 : 0);
  DestroyWindow(w);
}

// Wine ships a CTL3D32.DLL with the three entry points: loading registers
// and keeps it until Ctl3dFree, which lets it go again.  Without the library
// dialogs stay flat and freeing is harmless.
TEST(SysHelp, Ctl3dLoadAndFree) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  HMODULE present = LoadLibraryA("CTL3D32.DLL");
  if (present) FreeLibrary(present);
  EXPECT_EQ(present ? 1 : 0, Ctl3dLoad(self));
  EXPECT_EQ(present != nullptr, GetModuleHandleA("CTL3D32.DLL") != nullptr);
  Ctl3dFree(self);
  EXPECT_EQ(nullptr, GetModuleHandleA("CTL3D32.DLL"));
  Ctl3dFree(self);  // a second free does nothing
}

}  // namespace
