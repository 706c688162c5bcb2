// driver -- drives a Windows program end to end from a test under Wine:
// start it, find its windows, send it messages and keys, wait for the files
// it writes, take a screenshot, end it.
#ifndef BV_E2E_DRIVER_H
#define BV_E2E_DRIVER_H

#include <windows.h>

#include <string>

struct E2eApp {
  PROCESS_INFORMATION pi;  // hProcess null: not running
  HWND frame;              // the top-level window waited for
};

// Ends the program when a test leaves early (a failed ASSERT): a program
// left running would hold the test's output open and stall CTest.
struct E2eAppGuard {
  E2eApp *app;
  ~E2eAppGuard();
};

// Path of a program of the Windows build: BV_BINARY_DIR/<relative>, as a
// Windows path (the Unix build tree is reached through drive Z:).
std::string E2eBuildPath(const char *relative);

// Starts exe with the command-line arguments args (may be empty) in the
// folder dir (null: the current one) and waits up to timeoutMs for a visible
// top-level window of class windowClass owned by the new process.
bool E2eStart(E2eApp *app, const std::string &exe, const std::string &args,
              const char *windowClass, DWORD timeoutMs, const char *dir = nullptr);

// A top-level window of the class owned by the process, or null after timeoutMs.
HWND E2eWaitWindow(DWORD pid, const char *windowClass, DWORD timeoutMs);

// Child window of a class (direct children only), or null.
HWND E2eFindChild(HWND parent, const char *windowClass);

// WM_COPYDATA with dwData and bytes; the result of SendMessage.
LRESULT E2eSendCopyData(HWND target, ULONG_PTR dwData, const void *bytes, DWORD n);

// Posted key (WM_KEYDOWN + WM_KEYUP) and characters (one WM_CHAR per byte,
// so a Shift-JIS character arrives as lead then trail byte, as from an IME).
void E2ePostKey(HWND target, UINT vk);
void E2ePostChars(HWND target, const char *text);

// Waits until the file exists and its size has stayed the same for 200 ms.
bool E2eWaitFile(const char *path, DWORD timeoutMs);

// Posts WM_CLOSE to the frame and waits for the process to end; the exit code
// goes to *exitCode.  false: still running after timeoutMs (it is then killed).
bool E2eClose(E2eApp *app, DWORD timeoutMs, DWORD *exitCode);

// Ends the process at once (for clean-up after a failed test).
void E2eKill(E2eApp *app);

// The caret of the thread that owns w, as GetGUIThreadInfo reports it: true
// with its rectangle in the client coordinates of *owner (may be null) when
// the thread has one.
bool E2eCaret(HWND w, RECT *rect, HWND *owner);

// The whole screen as a 24-bit BMP file.
bool E2eScreenshot(const char *bmpPath);

// Runs a Linux shell command (Wine starts ELF binaries too) and returns its
// exit code, or -1 when it could not be started or did not end within
// timeoutMs.  The command may use pipes but no double quote.
int E2eRunUnix(const char *commandLine, DWORD timeoutMs);

// Real key strokes through X (xdotool key names, e.g. "ctrl+s Return"), for
// the cases where the program asks GetKeyState and posted keys do not do.
bool E2eXKeys(const char *keys);

// The whole X screen as a PNG file (a Linux path), through ImageMagick's import.
bool E2eScreenshotPng(const char *pngPath);

#endif
