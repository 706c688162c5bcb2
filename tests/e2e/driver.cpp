// driver -- see driver.h.
#include "tests/e2e/driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// With BV_BINARY_DIR=/b and "x/y.exe" the result is Z:\b\x\y.exe. Without the variable it is
// .\x\y.exe, relative to the current folder, and no drive is added.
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

std::string E2eArg(const std::string &argument) { return "\"" + argument + "\""; }

std::string E2eSh(const std::string &word) {
  std::string out = "'";
  // The shell has no escape inside single quotes, so each quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Passed through the LPARAM of EnumWindows: pid and cls go in, found comes back and stays null
// when nothing matched.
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
    // FALSE ends the enumeration at the first match. EnumWindows then returns FALSE as well, so
    // the caller reads found and not that result.
    return FALSE;
  }
  return TRUE;
}

// Looks at least once, even with a timeout of 0. A hidden window counts too; E2eStart waits for
// visibility itself.
HWND E2eWaitWindow(DWORD pid, const char *windowClass, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    FindArgs a = {pid, windowClass, nullptr};
    EnumWindows(FindTopLevel, (LPARAM)&a);
    if (a.found) return a.found;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    if (GetTickCount() - start > timeoutMs) return nullptr;
    Sleep(50);
  }
}

namespace {
struct Described {
  DWORD pid;
  std::string text;
};

// For a window of another process GetWindowTextA reads the stored caption and sends no message, so
// a hung program cannot block the description.
BOOL CALLBACK DescribeStatic(HWND w, LPARAM lp) {
  char cls[64] = "", text[256] = "";
  GetClassNameA(w, cls, sizeof cls);
  if (lstrcmpiA(cls, "Static") == 0 && GetWindowTextA(w, text, sizeof text) > 0)
    ((std::string *)lp)->append(std::string("  \"") + text + "\"\n");
  return TRUE;
}

BOOL CALLBACK DescribeTopLevel(HWND w, LPARAM lp) {
  Described *d = (Described *)lp;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != d->pid || !IsWindowVisible(w)) return TRUE;
  char cls[64] = "", title[256] = "";
  GetClassNameA(w, cls, sizeof cls);
  GetWindowTextA(w, title, sizeof title);
  // A window that stands behind a modal box is usually disabled, so the mark helps to tell which
  // window was waiting for an answer.
  d->text += std::string(cls) + " \"" + title + "\"" + (IsWindowEnabled(w) ? "" : " (disabled)") + "\n";
  EnumChildWindows(w, DescribeStatic, (LPARAM)&d->text);
  return TRUE;
}
}  // namespace

std::string E2eDescribeWindows(DWORD pid) {
  Described d = {pid, ""};
  EnumWindows(DescribeTopLevel, (LPARAM)&d);
  return d.text.empty() ? "no visible window\n" : d.text;
}

HWND E2eFindChild(HWND parent, const char *windowClass) {
  return FindWindowExA(parent, nullptr, windowClass, nullptr);
}

bool E2eXClick(int x, int y) {
  char cmd[160];
  std::snprintf(cmd, sizeof cmd, "/usr/bin/xdotool mousemove %d %d click 1", x, y);
  return E2eRunUnix(cmd, 10000) == 0;
}

bool E2eXDrag(int x0, int y0, int x1, int y1) {
  char cmd[256];
  // The pauses and the stop halfway let the program see the press, a move and the release as
  // separate steps. From (10,20) to (110,60) the pointer passes (60,40). The sleeps alone take 1.4
  // s of the 15 s allowed.
  std::snprintf(cmd, sizeof cmd,
                "/usr/bin/xdotool mousemove %d %d sleep 0.3 mousedown 1 sleep 0.3 "
                "mousemove %d %d sleep 0.3 mousemove %d %d sleep 0.5 mouseup 1",
                x0, y0, (x0 + x1) / 2, (y0 + y1) / 2, x1, y1);
  return E2eRunUnix(cmd, 15000) == 0;
}

std::vector<HWND> E2eDocumentWindows(HWND frame) {
  std::vector<HWND> out;
  HWND client = E2eFindChild(frame, "MDIClient");
  // GW_CHILD is the top of the Z order and GW_HWNDNEXT goes down, so element 0 is the topmost
  // document. A frame without an MDI client gives an empty list.
  for (HWND c = client ? GetWindow(client, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[64] = "";
    GetClassNameA(c, cls, sizeof cls);
    if (std::strcmp(cls, "BVWclasschild32") == 0) out.push_back(c);
  }
  return out;
}

// Waits for exactly n, so it can also wait for windows to close. After the timeout it returns the
// last list whatever its size: callers must check the size.
std::vector<HWND> E2eWaitDocumentWindows(HWND frame, size_t n, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  std::vector<HWND> w;
  while ((w = E2eDocumentWindows(frame)).size() != n && GetTickCount() - start < timeoutMs)
    Sleep(100);
  return w;
}

struct DialogArgs {
  DWORD pid;
  const char *title;
  HWND found;
};

// The title needs only to contain the wanted text, so an empty text accepts any visible dialog of
// the process.
static BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lp) {
  DialogArgs *a = (DialogArgs *)lp;
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  char cls[64] = "", title[300] = "";
  GetClassNameA(hwnd, cls, sizeof cls);
  GetWindowTextA(hwnd, title, sizeof title);
  if (pid == a->pid && !std::strcmp(cls, "#32770") && IsWindowVisible(hwnd) &&
      std::strstr(title, a->title)) {
    a->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND E2eWaitDialog(DWORD pid, const char *title, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    DialogArgs a = {pid, title, nullptr};
    EnumWindows(FindDialog, (LPARAM)&a);
    if (a.found) return a.found;
    if (GetTickCount() - start > timeoutMs) return nullptr;
    Sleep(50);
  }
}

bool E2eClickButton(HWND dialog, const char *text) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[64] = "", label[128] = "", plain[128];
    GetClassNameA(c, cls, sizeof cls);
    if (_stricmp(cls, "Button")) continue;
    GetWindowTextA(c, label, sizeof label);
    size_t n = 0;
    // Drops every '&', so "&Yes" is compared as "Yes". The bound keeps one byte free for the
    // terminator.
    for (const char *p = label; *p && n + 1 < sizeof plain; p++)
      if (*p != '&') plain[n++] = *p;
    plain[n] = 0;
    if (std::strcmp(plain, text)) continue;
    // A box just made may not stand where it will be drawn yet, or stand
    // under another window: the click waits until the button is what the
    // pointer would hit.
    RECT r;
    POINT mid = {};
    // The position is read again on each pass because the box may still move. After 10 s the click
    // goes to the last centre found, even if the button never became reachable.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(50)) {
      GetWindowRect(c, &r);
      mid = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      if (IsWindowVisible(c) && IsWindowEnabled(c) && WindowFromPoint(mid) == c) break;
    }
    // The result says that xdotool ran, not that the dialog reacted; a caller that depends on the
    // reaction has to wait for it.
    return E2eXClick(mid.x, mid.y);
  }
  return false;
}

std::vector<unsigned char> E2eCaptureScreen(int x, int y, int width, int height) {
  POINT p = {x, y};
  // Starts as zeros, so a failed CreateDIBSection gives a black picture of the right size. Pixel
  // (x, y) of the rectangle begins at byte (y * width + x) * 4.
  std::vector<unsigned char> px((size_t)width * height * 4);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down. Rows of 32-bit pixels need no padding, so one
  // memcpy takes the whole picture.
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib) {
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, width, height, screen, p.x, p.y, SRCCOPY);
    // GDI may batch its drawing; the flush makes sure the BitBlt is done before the bits are read
    // directly.
    GdiFlush();
    std::memcpy(px.data(), bits, px.size());
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(mem, old);
    DeleteObject(dib);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return px;
}

// y1 is not included: rows 10 to 26 give 16 rows, each as wide as the client area. The pixels come
// from the screen, so a window lying on top is captured too.
std::vector<unsigned char> E2eCaptureRows(HWND w, int y0, int y1) {
  RECT r;
  GetClientRect(w, &r);
  POINT p = {0, y0};
  ClientToScreen(w, &p);
  int width = r.right, height = y1 - y0;
  std::vector<unsigned char> px = E2eCaptureScreen(p.x, p.y, width, height);
  return px;
}

bool E2eWriteFile(const std::string &path, const std::string &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  return std::fclose(f) == 0;
}

// A missing file and an empty one both give an empty string; callers can poll with it until
// something has been written.
std::string E2eReadFile(const std::string &path) {
  std::string s;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

std::string E2eTestDir(const char *suite, const char *name, const std::string &profile) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string unix = std::string(bin ? bin : "/tmp") + "/testtmp/" + suite + "/" + name;
  // Removing the folder first keeps results of an earlier run, such as an output file a test waits
  // for, from being taken for new ones. Two tests must not share suite and name.
  E2eRunUnix(("/bin/rm -rf " + E2eSh(unix) + "; /bin/mkdir -p " + E2eSh(unix)).c_str(), 10000);
  std::string dir = "Z:" + unix;
  E2eWriteFile(dir + "/BVW.INI", profile);
  return dir;
}

// WaitForInputIdle waits only for the first idle state after a start. Later on it returns at once,
// and the fixed pause is what gives the program its time.
void E2eSettle(const E2eApp &app) {
  WaitForInputIdle(app.pi.hProcess, 5000);
  Sleep(400);
}

// The stock font is not ours to delete, only to select out again. A failed query leaves zeros, for
// which the two callers use 16 and 8.
static TEXTMETRICA FixedFontMetrics() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm;
}

int E2eFixedFontHeight() {
  int h = (int)FixedFontMetrics().tmHeight;
  return h > 0 ? h : 16;
}

int E2eFixedFontWidth() {
  int w = (int)FixedFontMetrics().tmAveCharWidth;
  return w > 0 ? w : 8;
}

bool E2eStart(E2eApp *app, const std::string &exe, const std::string &args,
              const char *windowClass, DWORD timeoutMs, const char *dir) {
  // Cleared first, so that after a failed CreateProcess the process handle is null and E2eKill has
  // nothing to do.
  std::memset(app, 0, sizeof *app);
  std::string cmd = "\"" + exe + "\"";
  if (!args.empty()) cmd += " " + args;
  // CreateProcess wants a writable command line that ends in a null, hence the copy.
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
  // On false the program may still be running. Its handles stay in app, so E2eKill or the guard
  // can end it.
  return app->frame != nullptr && IsWindowVisible(app->frame);
}

// SendMessage returns only when the target has handled the message, so bytes need to live no
// longer than this call. There is no timeout.
LRESULT E2eSendCopyData(HWND target, ULONG_PTR dwData, const void *bytes, DWORD n) {
  COPYDATASTRUCT cds = {dwData, n, (PVOID)bytes};
  return SendMessageA(target, WM_COPYDATA, 0, (LPARAM)&cds);
}

// The low word of lParam is the repeat count, the scan code starts at bit 16, and bits 30 and 31
// mark a release. Return (scan code 0x1C) gives 0x001C0001 down and 0xC01C0001 up.
void E2ePostKey(HWND target, UINT vk) {
  UINT scan = MapVirtualKeyA(vk, 0);
  PostMessageA(target, WM_KEYDOWN, vk, 1 | (scan << 16));
  PostMessageA(target, WM_KEYUP, vk, 1 | (scan << 16) | (3u << 30));
}

void E2ePostChars(HWND target, const char *text) {
  // Read as unsigned, so that a byte such as 0x82 is posted as 0x82 and not sign-extended.
  for (const unsigned char *p = (const unsigned char *)text; *p; p++)
    PostMessageA(target, WM_CHAR, *p, 1);
}

bool E2eWaitFile(const char *path, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  // No real size equals -1, so the first sight of the file starts the clock, even at 0 bytes. Each
  // change of size restarts it; a timeout under 200 ms therefore cannot succeed.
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
  // Posted and not sent: a program that answers with a question box would otherwise block us here,
  // past timeoutMs.
  if (app->frame) PostMessageA(app->frame, WM_CLOSE, 0, 0);
  bool ended = WaitForSingleObject(app->pi.hProcess, timeoutMs) == WAIT_OBJECT_0;
  if (!ended) {
    // Must come before E2eKill, which takes the windows away and clears the process id.
    std::fprintf(stderr, "the program did not end; on the screen:\n%s",
                 E2eDescribeWindows(app->pi.dwProcessId).c_str());
    E2eKill(app);
    return false;
  }
  DWORD code = 0;
  GetExitCodeProcess(app->pi.hProcess, &code);
  if (exitCode) *exitCode = code;
  CloseHandle(app->pi.hProcess);
  CloseHandle(app->pi.hThread);
  // With the handle cleared, a later E2eKill from the guard does nothing.
  std::memset(app, 0, sizeof *app);
  return true;
}

E2eAppGuard::~E2eAppGuard() { E2eKill(app); }

void E2eKill(E2eApp *app) {
  if (!app->pi.hProcess) return;
  TerminateProcess(app->pi.hProcess, 255);
  // TerminateProcess only starts the end; the wait lets the process really go before its handles
  // are closed.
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
    // BMP rows are padded to a multiple of 4 bytes: 1366 pixels take 4098 bytes and a stride of
    // 4100.
    DWORD stride = ((DWORD)w * 3 + 3) & ~3u, size = stride * (DWORD)h;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + size;
    if (FILE *f = std::fopen(bmpPath, "wb")) {
      ok = std::fwrite(&fh, sizeof fh, 1, f) == 1 &&
           std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 &&
           std::fwrite(bits, 1, size, f) == size;
      // fclose stands first in the expression so that the file is closed even when a write failed.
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
  // Process id and counter together give each call its own result file. A leftover of an earlier
  // process with the same id is deleted before the start.
  static unsigned counter;
  char unixRc[MAX_PATH], winRc[MAX_PATH];
  std::snprintf(unixRc, sizeof unixRc, "/tmp/bve2e-%lu-%u.rc",
                (unsigned long)GetCurrentProcessId(), counter++);
  std::snprintf(winRc, sizeof winRc, "Z:%s", unixRc);
  DeleteFileA(winRc);
  // The code is written to a .tmp file and then renamed, so the poll never reads a half-written
  // one. $? belongs to the last command: for "rm ...; mkdir ..." it is the code of mkdir.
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
    // Giving up does not stop the command, which may still finish later.
    if (GetTickCount() - start > timeoutMs) return -1;
    Sleep(20);
  }
}

// The keys are left unquoted on purpose: the shell splits "ctrl+s Return" into two keys. They go
// to whatever has the X focus, so wait with E2eWaitFocus first.
bool E2eXKeys(const char *keys) {
  std::string cmd = std::string("/usr/bin/xdotool key --delay 30 ") + keys;
  return E2eRunUnix(cmd.c_str(), 10000) == 0;
}

bool E2eScreenshotPng(const char *pngPath) {
  std::string cmd =
      std::string("/usr/bin/import -window root -silent ") + E2eSh(std::string("png:") + pngPath);
  return E2eRunUnix(cmd.c_str(), 30000) == 0;
}

// *rect and *owner are written only on success.
bool E2eCaret(HWND w, RECT *rect, HWND *owner) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  DWORD thread = GetWindowThreadProcessId(w, nullptr);
  if (!thread || !GetGUIThreadInfo(thread, &info) || !info.hwndCaret) return false;
  *rect = info.rcCaret;
  if (owner) *owner = info.hwndCaret;
  return true;
}

static bool ThreadInfo(HWND w, GUITHREADINFO *info) {
  *info = {};
  info->cbSize = sizeof *info;
  DWORD thread = GetWindowThreadProcessId(w, nullptr);
  // Thread 0 must be caught here, because GetGUIThreadInfo would take it as the foreground thread
  // and report on a foreign window.
  return thread && GetGUIThreadInfo(thread, info);
}

HWND E2eFocus(HWND w) {
  GUITHREADINFO info;
  return ThreadInfo(w, &info) ? info.hwndFocus : nullptr;
}

HWND E2eCapture(HWND w) {
  GUITHREADINFO info;
  return ThreadInfo(w, &info) ? info.hwndCapture : nullptr;
}

HWND E2eWaitFocus(HWND w, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  // The foreground window is always a top-level one, so a document window has to be compared
  // through its root, the frame.
  HWND top = GetAncestor(w, GA_ROOT);
  for (;;) {
    HWND focus = E2eFocus(w);
    if (focus && (focus == w || IsChild(w, focus)) && GetForegroundWindow() == top) return focus;
    if (GetTickCount() - start > timeoutMs) return nullptr;
    Sleep(50);
  }
}

std::string E2eDocTitle(HWND w) {
  char text[600] = "";
  GetWindowTextA(w, text, sizeof text);
  // The name starts after the last folder separator; a trail byte of a
  // double-byte character may be 0x5C, so the title is walked by characters.
  const char *name = text;
  for (const char *p = text; *p; p++) {
    // The character 0x95 0x5C is skipped whole, so its second byte is not taken for a backslash.
    // The p[1] test keeps a lead byte cut off at the end from carrying the walk past the
    // terminator.
    if (IsDBCSLeadByteEx(932, (BYTE)*p) && p[1]) {
      p++;
      continue;
    }
    if (*p == '\\' || *p == '/') name = p + 1;
  }
  return name;
}

HWND E2eChildTitled(HWND frame, const std::string &title, DWORD ms) {
  // The look comes before the time check: 0 ms gives one look, 250 ms gives four, at 0, 100, 200
  // and 300. Of equal titles the topmost window wins.
  for (DWORD waited = 0;; waited += 100) {
    for (HWND w : E2eDocumentWindows(frame))
      if (E2eDocTitle(w) == title) return w;
    if (waited >= ms) return nullptr;
    Sleep(100);
  }
}

// The texts of a window's children, a line each (asked by message: the
// window may belong to another process).
static std::string ChildTexts(HWND w) {
  std::string all;
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char text[512] = "";
    // A child that hangs costs at most about 2 s and leaves an empty line.
    SendMessageTimeoutA(c, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, nullptr);
    all += text;
    all += "\n";
  }
  return all;
}

bool E2eHelpViewerMissing(const char *text, DWORD timeoutMs) {
  HWND box = nullptr;
  for (DWORD waited = 0; !box; waited += 200) {
    // Searches all top-level windows from the top down, with no process check, since the viewer's
    // process id is not known here.
    for (HWND w = GetTopWindow(nullptr); w && !box; w = GetWindow(w, GW_HWNDNEXT)) {
      char cls[64] = "";
      GetClassNameA(w, cls, sizeof cls);
      if (IsWindowVisible(w) && !std::strcmp(cls, "#32770") &&
          ChildTexts(w).find(text) != std::string::npos)
        box = w;
    }
    if (box || waited >= timeoutMs) break;
    Sleep(200);
  }
  if (!box) return false;
  PostMessageA(box, WM_COMMAND, IDNO, 0);
  // The viewer's window may come late, so its absence ends the loop only after 11 passes, about
  // 2.2 s. With a window that keeps standing it gives up after 50 passes, about 10 s.
  for (int i = 0; i < 50; i++) {  // the viewer's own window, when it stays
    HWND w = FindWindowA("MS_WINHELP", nullptr);
    if (!w && i > 10) break;
    if (w) PostMessageA(w, WM_CLOSE, 0, 0);
    Sleep(200);
  }
  return true;
}
