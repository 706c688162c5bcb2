// driver -- drives a Windows program end to end from a test under Wine:
// start it, find its windows, send it messages and keys, wait for the files
// it writes, take a screenshot, end it.
#ifndef BV_E2E_DRIVER_H
#define BV_E2E_DRIVER_H

#include <windows.h>

#include <string>
#include <vector>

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

// One argument of a Windows command line, whole in double quotes: the
// program takes it as one even when the path in it holds a blank
// ("-PZ:\\some where\\BVW.INI").  The argument holds no double quote.
std::string E2eArg(const std::string &argument);

// One word of the shell script of E2eRunUnix, in single quotes: a path with
// blanks (or any other sign the shell reads) stays one word.
std::string E2eSh(const std::string &word);

// Starts exe with the command-line arguments args (may be empty) in the
// folder dir (null: the current one) and waits up to timeoutMs for a visible
// top-level window of class windowClass owned by the new process.
bool E2eStart(E2eApp *app, const std::string &exe, const std::string &args,
              const char *windowClass, DWORD timeoutMs, const char *dir = nullptr);

// A top-level window of the class owned by the process, or null after timeoutMs.
HWND E2eWaitWindow(DWORD pid, const char *windowClass, DWORD timeoutMs);

// The visible top-level windows of the process, one a line: class, title
// and the texts of their static controls (a message box's question) -- for
// a failure message that says what stood on the screen.
std::string E2eDescribeWindows(DWORD pid);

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

// The window with the keyboard focus in the thread that owns w, and that
// thread's window with the mouse capture (null: none).
HWND E2eFocus(HWND w);
HWND E2eCapture(HWND w);

// Waits until the keyboard focus is on w or a window inside it and w's
// top-level window is the foreground one: keys typed through X (E2eXKeys)
// then go there.  The window with the focus, or null after timeoutMs.
HWND E2eWaitFocus(HWND w, DWORD timeoutMs);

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

// Real mouse actions through X at screen coordinates: a click, and a drag
// with the left button from one point to another.
bool E2eXClick(int x, int y);
bool E2eXDrag(int x0, int y0, int x1, int y1);

// The document windows (class BVWclasschild32) of the frame's MDI client in
// Z order, and a wait until there are n of them.
std::vector<HWND> E2eDocumentWindows(HWND frame);
std::vector<HWND> E2eWaitDocumentWindows(HWND frame, size_t n, DWORD timeoutMs);
// The title of a document window without the folder the editor shows
// before the name (setting TitlePath): tests name documents plainly.
std::string E2eDocTitle(HWND w);
// The document window of `frame` whose E2eDocTitle is `title`, waiting up
// to `ms` for it (0: one look), or null.
HWND E2eChildTitled(HWND frame, const std::string &title, DWORD ms = 0);

// A visible dialog (class #32770) of the process whose title contains
// `title`, or null after timeoutMs.
HWND E2eWaitDialog(DWORD pid, const char *title, DWORD timeoutMs);
// Clicks the dialog's button with this text (mnemonic '&' ignored) with the
// real mouse; false when there is none.
bool E2eClickButton(HWND dialog, const char *text);

// The pixels (B, G, R, 0) of client rows y0..y1 of a window as the screen
// shows them.
// 32-bit pixels (BGRA, top row first) of a rectangle of the screen.
std::vector<unsigned char> E2eCaptureScreen(int x, int y, int width, int height);
std::vector<unsigned char> E2eCaptureRows(HWND w, int y0, int y1);

// A fresh folder testtmp/<suite>/<name> under the build tree holding a
// profile BVW.INI with `profile`, as a Windows path.
std::string E2eTestDir(const char *suite, const char *name, const std::string &profile = "");

// Lets the program take what was posted to it and paint.
void E2eSettle(const E2eApp &app);

// The system fixed font's cell (the documents' font until one is chosen).
int E2eFixedFontHeight();
int E2eFixedFontWidth();

// Whole files, byte for byte (a Windows path).
bool E2eWriteFile(const std::string &path, const std::string &bytes);
std::string E2eReadFile(const std::string &path);

// The help viewer (the system's, another process) says it cannot find
// `text` (the help file, not installed for the tests): waits up to
// timeoutMs for that question, declines it and closes the viewer's windows.
// false when the question never came.
bool E2eHelpViewerMissing(const char *text, DWORD timeoutMs);

#endif
