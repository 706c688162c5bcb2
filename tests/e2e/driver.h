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

// The whole screen as a 24-bit BMP file.
bool E2eScreenshot(const char *bmpPath);

#endif
