// driver -- see driver.h.
#include "tests/e2e/driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

std::string E2eBuildPath(const char *relative) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string p = bin ? bin : ".";
  if (!p.empty() && p[0] == '/') p = "Z:" + p;
  p += "/";
  p += relative;
  for (char &c : p)
    if (c == '/') c = '\\';
  return p;
}

struct FindArgs {
  DWORD pid;
  const char *cls;
  HWND found;
};

static BOOL CALLBACK FindTopLevel(HWND hwnd, LPARAM lp) {
  FindArgs *a = (FindArgs *)lp;
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  char cls[256] = "";
  GetClassNameA(hwnd, cls, sizeof cls);
  if (pid == a->pid && std::strcmp(cls, a->cls) == 0) {
    a->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND E2eWaitWindow(DWORD pid, const char *windowClass, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    FindArgs a = {pid, windowClass, nullptr};
    EnumWindows(FindTopLevel, (LPARAM)&a);
    if (a.found) return a.found;
    if (GetTickCount() - start > timeoutMs) return nullptr;
    Sleep(50);
  }
}

HWND E2eFindChild(HWND parent, const char *windowClass) {
  return FindWindowExA(parent, nullptr, windowClass, nullptr);
}

bool E2eStart(E2eApp *app, const std::string &exe, const std::string &args,
              const char *windowClass, DWORD timeoutMs, const char *dir) {
  std::memset(app, 0, sizeof *app);
  std::string cmd = "\"" + exe + "\"";
  if (!args.empty()) cmd += " " + args;
  std::vector<char> line(cmd.begin(), cmd.end());
  line.push_back(0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  if (!CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      dir, &si, &app->pi))
    return false;
  DWORD start = GetTickCount();
  WaitForInputIdle(app->pi.hProcess, timeoutMs);
  app->frame = E2eWaitWindow(app->pi.dwProcessId, windowClass, timeoutMs);
  // The window exists before the program shows it at the end of its start.
  while (app->frame && !IsWindowVisible(app->frame) && GetTickCount() - start < timeoutMs) Sleep(50);
  return app->frame != nullptr && IsWindowVisible(app->frame);
}

LRESULT E2eSendCopyData(HWND target, ULONG_PTR dwData, const void *bytes, DWORD n) {
  COPYDATASTRUCT cds = {dwData, n, (PVOID)bytes};
  return SendMessageA(target, WM_COPYDATA, 0, (LPARAM)&cds);
}

void E2ePostKey(HWND target, UINT vk) {
  UINT scan = MapVirtualKeyA(vk, 0);
  PostMessageA(target, WM_KEYDOWN, vk, 1 | (scan << 16));
  PostMessageA(target, WM_KEYUP, vk, 1 | (scan << 16) | (3u << 30));
}

void E2ePostChars(HWND target, const char *text) {
  for (const unsigned char *p = (const unsigned char *)text; *p; p++)
    PostMessageA(target, WM_CHAR, *p, 1);
}

bool E2eWaitFile(const char *path, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  LONGLONG last = -1;
  DWORD stableSince = 0;
  for (;;) {
    WIN32_FILE_ATTRIBUTE_DATA fa;
    if (GetFileAttributesExA(path, GetFileExInfoStandard, &fa)) {
      LONGLONG size = ((LONGLONG)fa.nFileSizeHigh << 32) | fa.nFileSizeLow;
      if (size != last) {
        last = size;
        stableSince = GetTickCount();
      } else if (GetTickCount() - stableSince >= 200) {
        return true;
      }
    }
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(50);
  }
}

bool E2eClose(E2eApp *app, DWORD timeoutMs, DWORD *exitCode) {
  if (!app->pi.hProcess) return false;
  if (app->frame) PostMessageA(app->frame, WM_CLOSE, 0, 0);
  bool ended = WaitForSingleObject(app->pi.hProcess, timeoutMs) == WAIT_OBJECT_0;
  if (!ended) {
    E2eKill(app);
    return false;
  }
  DWORD code = 0;
  GetExitCodeProcess(app->pi.hProcess, &code);
  if (exitCode) *exitCode = code;
  CloseHandle(app->pi.hProcess);
  CloseHandle(app->pi.hThread);
  std::memset(app, 0, sizeof *app);
  return true;
}

E2eAppGuard::~E2eAppGuard() { E2eKill(app); }

void E2eKill(E2eApp *app) {
  if (!app->pi.hProcess) return;
  TerminateProcess(app->pi.hProcess, 255);
  WaitForSingleObject(app->pi.hProcess, 5000);
  CloseHandle(app->pi.hProcess);
  CloseHandle(app->pi.hThread);
  std::memset(app, 0, sizeof *app);
}

bool E2eScreenshot(const char *bmpPath) {
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;  // bottom-up, as BMP files store it
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (dib) {
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    GdiFlush();
    DWORD stride = ((DWORD)w * 3 + 3) & ~3u, size = stride * (DWORD)h;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + size;
    if (FILE *f = std::fopen(bmpPath, "wb")) {
      ok = std::fwrite(&fh, sizeof fh, 1, f) == 1 &&
           std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 &&
           std::fwrite(bits, 1, size, f) == size;
      ok = (std::fclose(f) == 0) && ok;
    }
    DeleteObject(dib);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return ok;
}

// Wine starts a Linux program from CreateProcess but gives no handle to wait
// on, so the program runs under /bin/sh, which writes its exit code to a file
// that we poll.  Wine splits the command line by the Windows rules: the
// shell's script is one double-quoted argument, and commandLine must hold no
// double quote.
int E2eRunUnix(const char *commandLine, DWORD timeoutMs) {
  static unsigned counter;
  char unixRc[MAX_PATH], winRc[MAX_PATH];
  std::snprintf(unixRc, sizeof unixRc, "/tmp/bve2e-%lu-%u.rc",
                (unsigned long)GetCurrentProcessId(), counter++);
  std::snprintf(winRc, sizeof winRc, "Z:%s", unixRc);
  DeleteFileA(winRc);
  std::string cmd = std::string("/bin/sh -c \"") + commandLine + "; echo $? >" + unixRc +
                    ".tmp && mv " + unixRc + ".tmp " + unixRc + "\"";
  std::vector<char> line(cmd.begin(), cmd.end());
  line.push_back(0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi))
    return -1;
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
  DWORD start = GetTickCount();
  for (;;) {
    if (FILE *f = std::fopen(winRc, "rb")) {
      int rc = -1;
      if (std::fscanf(f, "%d", &rc) != 1) rc = -1;
      std::fclose(f);
      DeleteFileA(winRc);
      return rc;
    }
    if (GetTickCount() - start > timeoutMs) return -1;
    Sleep(20);
  }
}

bool E2eXKeys(const char *keys) {
  std::string cmd = std::string("/usr/bin/xdotool key --delay 30 ") + keys;
  return E2eRunUnix(cmd.c_str(), 10000) == 0;
}

bool E2eScreenshotPng(const char *pngPath) {
  std::string cmd = std::string("/usr/bin/import -window root -silent png:") +
                    pngPath;
  return E2eRunUnix(cmd.c_str(), 30000) == 0;
}

bool E2eCaret(HWND w, RECT *rect, HWND *owner) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  DWORD thread = GetWindowThreadProcessId(w, nullptr);
  if (!thread || !GetGUIThreadInfo(thread, &info) || !info.hwndCaret) return false;
  *rect = info.rcCaret;
  if (owner) *owner = info.hwndCaret;
  return true;
}
