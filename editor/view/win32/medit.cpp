// medit -- the editor's entry: start-up in order, the main loop, shutdown.
// Start-up steps that later modules need are added here in the order the
// program brings its parts up; the loop is the one message loop of the run.
#include <windows.h>

#include "editor/view/win32/view.h"
#include "lib/modid.h"

MODULE_ID("medit", 1);

HINSTANCE AppInstance;

static int RunMessageLoop() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (MdiClientWindow && TranslateMDISysAccel(MdiClientWindow, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return (int)msg.wParam;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  AppInstance = instance;
  if (!FrameRegisterClass(instance)) return 1;
  if (!FrameCreate(showCommand)) return 1;
  return RunMessageLoop();
}
