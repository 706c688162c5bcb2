// bvw32.exe on a swap drive too small for the document, end to end: the
// swap directory is a 1 MB RAM disk mounted for the test and mapped as drive
// S: of the test's Wine prefix, the pool is the smallest one (TextBuffer=160,
// ten 16 KB blocks), and a 3 MB Shift-JIS file is opened.  One character is
// typed, MoveFileBottom reads the whole file, every notice or question that
// comes up is answered (OK, or No to the retry question), and FileSave must
// write exactly the text: the typed character and every line of the file,
// none moved, doubled or lost.  The editor runs in debug mode (-D), so the
// pool and every block table are checked after each eviction and each
// edit; a failed check leaves a "[...]" line in BVWERROR.LOG.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
const char kChild[] = "BVWclasschild32";
const UINT kMoveFileBottom = 1505, kFileSave = 1003;

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

// The lines of the file: numbered, some with Japanese text, of varied
// length: Shift-JIS with CR LF, or EUC-JP with LF (as such files come, and
// as the code detection takes them).
std::string DocumentText(bool euc = false) {
  std::string s;
  char head[32];
  for (int i = 0; s.size() < 3u * 1024 * 1024; i++) {
    std::snprintf(head, sizeof head, "%06d ", i);
    s += head;
    if (i % 5 == 0)
      s += euc ? "\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xb9\xd4"
               : "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x8d\x73";
    s += std::string((size_t)(i * 29 % 90), (char)('a' + i % 26));
    s += euc ? "\n" : "\r\n";
  }
  return s;
}

struct BoxWalk {
  DWORD pid;
  HWND box;
};

BOOL CALLBACK FindBox(HWND w, LPARAM p) {
  BoxWalk *walk = (BoxWalk *)p;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[32] = "";
  GetClassNameA(w, cls, sizeof cls);
  if (pid == walk->pid && IsWindowVisible(w) && !strcmp(cls, "#32770")) {
    walk->box = w;
    return FALSE;
  }
  return TRUE;
}

// Answers one message box of the program, if one shows: No where there is
// a No (the retry question), else OK.  The text of each is kept.
bool AnswerBox(DWORD pid, std::vector<std::string> *texts) {
  BoxWalk walk = {pid, nullptr};
  EnumWindows(FindBox, (LPARAM)&walk);
  if (!walk.box) return false;
  char text[512] = "";
  HWND label = FindWindowExA(walk.box, nullptr, "Static", nullptr);
  while (label && !GetWindowTextA(label, text, sizeof text))
    label = FindWindowExA(walk.box, label, "Static", nullptr);
  texts->push_back(text);
  HWND button = GetDlgItem(walk.box, IDNO);
  if (!button) button = GetDlgItem(walk.box, IDOK);
  if (!button) button = GetDlgItem(walk.box, IDCANCEL);
  if (button) SendMessageA(button, BM_CLICK, 0, 0);
  return true;
}

// Waits until the program has gone quiet: no message box for `quietMs`,
// answering the boxes that come meanwhile.
void AnswerUntilQuiet(E2eApp &app, std::vector<std::string> *texts, DWORD quietMs,
                      DWORD limitMs) {
  DWORD start = GetTickCount(), last = start;
  while (GetTickCount() - start < limitMs) {
    if (AnswerBox(app.pi.dwProcessId, texts)) last = GetTickCount();
    if (GetTickCount() - last > quietMs) return;
    Sleep(100);
  }
}

// The RAM disk behind drive S: of the prefix; false when it cannot be made
// here (mounting needs the rights to do so).
struct SmallDrive {
  std::string dir;
  // The prefix's link that makes drive S:, for the shell.
  static std::string DriveLink() {
    const char *prefix = std::getenv("WINEPREFIX");
    return E2eSh(std::string(prefix ? prefix : "") + "/dosdevices/s:");
  }
  bool up = false;
  bool Mount(const std::string &at, int kilobytes) {
    dir = at;
    std::string cmd = "/bin/mkdir -p " + E2eSh(dir) +
                      " && /bin/mount -t tmpfs -o size=" + std::to_string(kilobytes) + "k tmpfs " +
                      E2eSh(dir) + " && /bin/ln -sfn " + E2eSh(dir) + " " + DriveLink();
    up = E2eRunUnix(cmd.c_str(), 20000) == 0;
    return up;
  }
  ~SmallDrive() {
    if (!up) return;
    E2eRunUnix(("/bin/rm -f " + DriveLink() + "; /bin/umount -l " + E2eSh(dir) + "; /bin/rmdir " +
                E2eSh(dir))
                   .c_str(),
               20000);
  }
};

// Starts the editor in debug mode on dir/big.txt with the settings of
// dir/BVW.INI, its error log emptied first; the document window, or null.
HWND StartOnBigFile(E2eApp *app, const std::string &dir, const std::string &log) {
  E2eRunUnix(("/bin/rm -f " + E2eSh(log)).c_str(), 10000);
  if (!E2eStart(app, Exe(),
                "-D " + E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg(dir + "/big.txt"), kFrame,
                30000))
    return nullptr;
  HWND client = E2eFindChild(app->frame, "MDIClient");
  HWND w = nullptr;
  for (int i = 0; i < 150 && !w; i++, Sleep(100))
    w = client ? FindWindowExA(client, nullptr, kChild, nullptr) : nullptr;
  return w;
}

TEST(SwapDrive, FullSwapDriveKeepsTheTextWhole) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string unix = std::string(bin ? bin : "/tmp") + "/testtmp/e2e_swapdrive";
  E2eRunUnix(("/bin/rm -rf " + E2eSh(unix) + "; /bin/mkdir -p " + E2eSh(unix)).c_str(), 10000);
  std::string dir = "Z:" + unix;
  SmallDrive drive;
  if (!drive.Mount("/tmp/bve2e-swapdrive-" + std::to_string(GetCurrentProcessId()), 1024))
    GTEST_SKIP() << "no RAM disk can be mounted here";
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", "[Mode]\r\nSwapDir=S:/\r\nTextBuffer=160\r\n"));
  const std::string original = DocumentText();
  ASSERT_TRUE(E2eWriteFile(dir + "/big.txt", original));

  std::string log = std::string(bin ? bin : ".") + "/editor/view/BVWERROR.LOG";
  E2eApp app;
  E2eAppGuard guard{&app};
  HWND w = StartOnBigFile(&app, dir, log);
  ASSERT_NE(w, nullptr);
  std::vector<std::string> texts;
  // A character typed while a disk message is on screen is dropped, as it
  // should be: the marker waits until the start's questions have settled.
  E2eSettle(app);
  AnswerUntilQuiet(app, &texts, 3000, 30000);

  E2ePostChars(w, "Q");
  PostMessageA(app.frame, WM_COMMAND, kMoveFileBottom, 0);
  AnswerUntilQuiet(app, &texts, 4000, 120000);
  E2eScreenshotPng((unix + "/bottom.png").c_str());  // for a look by eye
  if (IsIconic(app.frame)) SendMessageA(app.frame, WM_SYSCOMMAND, SC_RESTORE, 0);
  AnswerUntilQuiet(app, &texts, 1500, 20000);

  PostMessageA(app.frame, WM_COMMAND, kFileSave, 0);
  const std::string want = "Q" + original;
  std::string saved;
  for (int i = 0; i < 600 && (saved = E2eReadFile(dir + "/big.txt")).size() != want.size(); i++) {
    AnswerBox(app.pi.dwProcessId, &texts);
    Sleep(100);
  }
  AnswerUntilQuiet(app, &texts, 1500, 20000);
  saved = E2eReadFile(dir + "/big.txt");
  for (const std::string &t : texts) std::printf("asked: %s\n", t.c_str());
  size_t at = 0;
  while (at < saved.size() && at < want.size() && saved[at] == want[at]) at++;
  EXPECT_EQ(saved.size(), want.size());
  EXPECT_TRUE(saved == want) << "the saved file differs from byte " << at << ": \""
                             << saved.substr(at > 20 ? at - 20 : 0, 60) << "\" against \""
                             << want.substr(at > 20 ? at - 20 : 0, 60) << "\"";
  E2eKill(&app);
  std::string trace = E2eReadFile("Z:" + log);
  size_t bad = trace.find("\n[");
  EXPECT_EQ(bad, std::string::npos)
      << "a check failed: " << trace.substr(bad == std::string::npos ? 0 : bad, 200);
}

// The bytes of the editor's swap file in dir (0 when there is none).
unsigned long SwapFileBytes(const std::string &dir) {
  WIN32_FIND_DATAA f;
  HANDLE h = FindFirstFileA((dir + "/~~BVW*.$$$").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return 0;
  unsigned long n = f.nFileSizeLow;
  FindClose(h);
  return n;
}

// A document three times the smallest pool, with the default sharing (other
// programs may write the file): reading it to the end and back, its unedited
// blocks go back to the file, not to the swap file, and come back from it
// whole; after one character is typed and the file saved, the file holds
// exactly the text, in the file's code: a Shift-JIS file (whose unedited
// blocks the save copies from the file, checked by their bytes' hash) and
// an EUC-JP one (converted line by line).  Debug mode checks the pool and
// the block tables after each eviction.
void ReadWholeEditAndSave(bool euc) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string unix = std::string(bin ? bin : "/tmp") + "/testtmp/e2e_fileblocks" + (euc ? "_euc" : "");
  E2eRunUnix(("/bin/rm -rf " + E2eSh(unix) + "; /bin/mkdir -p " + E2eSh(unix + "/swap")).c_str(),
             10000);
  std::string dir = "Z:" + unix;
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", "[Mode]\r\nSwapDir=" + dir +
                                                 "/swap/\r\nTextBuffer=160\r\n"));
  const std::string original = DocumentText(euc);
  ASSERT_TRUE(E2eWriteFile(dir + "/big.txt", original));
  std::string log = std::string(bin ? bin : ".") + "/editor/view/BVWERROR.LOG";
  E2eApp app;
  E2eAppGuard guard{&app};
  HWND w = StartOnBigFile(&app, dir, log);
  ASSERT_NE(w, nullptr);
  E2eSettle(app);
  std::vector<std::string> texts;
  AnswerUntilQuiet(app, &texts, 2000, 30000);

  const UINT kMoveFileTop = 1501;
  PostMessageA(app.frame, WM_COMMAND, kMoveFileBottom, 0);
  PostMessageA(app.frame, WM_COMMAND, kMoveFileTop, 0);
  E2ePostChars(w, "Q");
  E2eSettle(app);
  AnswerUntilQuiet(app, &texts, 2000, 60000);
  unsigned long swapBytes = SwapFileBytes(dir + "/swap");
  PostMessageA(app.frame, WM_COMMAND, kFileSave, 0);
  const std::string want = "Q" + original;
  // The file is read only once it has the saved size and no temporary file
  // of the save is left: an open handle of ours would make the save's
  // replacing rename fail (as any program holding the file open would).
  std::string saved;
  for (int i = 0; i < 300; i++, Sleep(100)) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExA((dir + "/big.txt").c_str(), GetFileExInfoStandard, &a) ||
        a.nFileSizeLow != want.size() || a.nFileSizeHigh)
      continue;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir + "/~~BVW*.$$$").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      FindClose(h);
      continue;
    }
    if ((saved = E2eReadFile(dir + "/big.txt")) == want) break;
  }
  AnswerUntilQuiet(app, &texts, 1000, 10000);
  E2eScreenshotPng((unix + "/saved.png").c_str());  // for a look by eye
  for (const std::string &t : texts) std::printf("asked: %s\n", t.c_str());
  EXPECT_TRUE(texts.empty());
  size_t at = 0;
  while (at < saved.size() && at < want.size() && saved[at] == want[at]) at++;
  EXPECT_EQ(saved.size(), want.size());
  EXPECT_TRUE(saved == want) << "the saved file differs from byte " << at;
  // Only the block with the typed character may have gone to the swap file
  // (the whole document would be 190 of its 16 KB slots).
  EXPECT_LE(swapBytes, 4ul * 16384) << "unedited blocks were written to the swap file";
  E2eKill(&app);
  std::string trace = E2eReadFile("Z:" + log);
  size_t bad = trace.find("\n[");
  EXPECT_EQ(bad, std::string::npos)
      << "a check failed: " << trace.substr(bad == std::string::npos ? 0 : bad, 200);
}

TEST(SwapDrive, UneditedBlocksComeBackFromTheFileNotTheSwapFile) {
  for (bool euc : {false, true}) {
    SCOPED_TRACE(euc ? "EUC-JP" : "Shift-JIS");
    ReadWholeEditAndSave(euc);
  }
}

}  // namespace
