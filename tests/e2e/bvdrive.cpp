// bvdrive -- the end-to-end driver as a console command, for scripts:
//   bvdrive start <exe> <class> [args]   start, wait for the window, print its pid
//   bvdrive close <class>                WM_CLOSE to that window, wait, exit with its code
//   bvdrive copydata <class> <n> <text>  WM_COPYDATA with dwData n and the text's bytes
//   bvdrive keys <class> <text>          WM_CHAR for every byte of text
//   bvdrive shot <file.bmp>              screenshot of the whole screen
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/e2e/driver.h"

static int Usage() {
  std::fprintf(stderr, "usage: bvdrive start|close|copydata|keys|shot ...\n");
  return 2;
}

static HWND FindByClass(const char *cls) { return FindWindowA(cls, nullptr); }

int main(int argc, char **argv) {
  if (argc < 3) return Usage();
  const char *verb = argv[1];
  if (!std::strcmp(verb, "start") && argc >= 4) {
    E2eApp app;
    if (!E2eStart(&app, argv[2], argc > 4 ? argv[4] : "", argv[3], 20000)) return 1;
    std::printf("%lu\n", (unsigned long)app.pi.dwProcessId);
    return 0;
  }
  if (!std::strcmp(verb, "close")) {
    HWND w = FindByClass(argv[2]);
    if (!w) return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    PostMessageA(w, WM_CLOSE, 0, 0);
    if (!p || WaitForSingleObject(p, 20000) != WAIT_OBJECT_0) return 1;
    DWORD code = 1;
    GetExitCodeProcess(p, &code);
    return (int)code;
  }
  if (!std::strcmp(verb, "copydata") && argc >= 5) {
    HWND w = FindByClass(argv[2]);
    if (!w) return 1;
    E2eSendCopyData(w, std::strtoul(argv[3], nullptr, 10), argv[4],
                    (DWORD)std::strlen(argv[4]) + 1);
    return 0;
  }
  if (!std::strcmp(verb, "keys") && argc >= 4) {
    HWND w = FindByClass(argv[2]);
    if (!w) return 1;
    E2ePostChars(w, argv[3]);
    return 0;
  }
  if (!std::strcmp(verb, "shot")) return E2eScreenshot(argv[2]) ? 0 : 1;
  return Usage();
}
