// bvw32.exe as one editor per settings set, end to end: a second start hands
// its files to the running editor and ends; WM_COPYDATA 3032 opens a file;
// data that does not hold together (no terminator, an embedded zero, too
// long, a foreign message number, pointers that are not the frame's own) is
// refused or read only within its length, and the editor stays up.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
const char kChild[] = "BVWclasschild32";

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

// A fresh folder for one test with a profile, as a Windows path.
std::string TestDir(const char *name, const char *profile = "") {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string unix = std::string(bin ? bin : "/tmp") + "/testtmp/e2e_instance/" + name;
  E2eRunUnix(("/bin/rm -rf " + E2eSh(unix) + "; /bin/mkdir -p " + E2eSh(unix)).c_str(), 10000);
  std::string dir = "Z:" + unix;
  FILE *f = fopen((dir + "/BVW.INI").c_str(), "wb");
  if (f) {
    fputs(profile, f);
    fclose(f);
  }
  return dir;
}

std::string ProfileArgs(const std::string &dir) { return E2eArg("-P" + dir + "/BVW.INI") + " -K"; }

void WriteText(const std::string &path, const char *text) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return;
  fputs(text, f);
  fclose(f);
}

std::vector<std::string> DocumentTitles(HWND frame) {
  std::vector<std::string> out;
  HWND client = E2eFindChild(frame, "MDIClient");
  for (HWND c = client ? GetWindow(client, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[64] = "", title[300] = "";
    GetClassNameA(c, cls, sizeof cls);
    if (std::string(cls) != kChild) continue;
    GetWindowTextA(c, title, sizeof title);
    out.push_back(title);
  }
  return out;
}

std::vector<std::string> WaitTitles(HWND frame, size_t n, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  std::vector<std::string> t;
  while ((t = DocumentTitles(frame)).size() < n && GetTickCount() - start < timeoutMs) Sleep(100);
  return t;
}

bool HasTitle(const std::vector<std::string> &titles, const std::string &name) {
  for (const auto &t : titles)
    if (t.find(name) != std::string::npos) return true;
  return false;
}

DWORD RunToEnd(const std::string &args, DWORD timeoutMs) {
  std::string line = "\"" + Exe() + "\" " + args;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return 98;
  CloseHandle(pi.hThread);
  DWORD code = 99;
  if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0)
    GetExitCodeProcess(pi.hProcess, &code);
  else
    TerminateProcess(pi.hProcess, 99);
  CloseHandle(pi.hProcess);
  return code;
}

// A second start with a file argument: the running editor opens the file,
// the second one ends at once and leaves no frame of its own.
TEST(Instance, SecondStartHandsItsFileOver) {
  std::string dir = TestDir("second");
  WriteText(dir + "/handed.txt", "one\r\ntwo\r\nthree\r\n");
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), ProfileArgs(dir), kFrame, 30000));
  EXPECT_TRUE(DocumentTitles(app.frame).empty());
  EXPECT_EQ(0u, RunToEnd(ProfileArgs(dir) + " " + E2eArg(dir + "/handed.txt") + " ,2", 30000));
  std::vector<std::string> titles = WaitTitles(app.frame, 1, 10000);
  ASSERT_EQ(1u, titles.size());
  EXPECT_TRUE(HasTitle(titles, "handed.txt")) << titles[0];
  EXPECT_EQ(app.frame, FindWindowA(kFrame, nullptr));  // still the only frame
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// -Q after a file argument: the running editor opens that file and a second
// editor starts as well.
TEST(Instance, QAfterAFileStartsASecondEditor) {
  std::string dir = TestDir("q");
  WriteText(dir + "/first.txt", "1\r\n");
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), ProfileArgs(dir), kFrame, 30000));
  E2eApp second;
  E2eAppGuard guard2{&second};
  ASSERT_TRUE(E2eStart(&second, Exe(), ProfileArgs(dir) + " " + E2eArg(dir + "/first.txt") + " -Q",
                       kFrame, 30000));
  EXPECT_NE(app.frame, second.frame);
  std::vector<std::string> titles = WaitTitles(app.frame, 1, 10000);
  ASSERT_EQ(1u, titles.size());
  EXPECT_TRUE(HasTitle(titles, "first.txt"));
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&second, 20000, &code));
  EXPECT_EQ(0u, code);
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// A second start with nothing to hand over makes the running editor reopen:
// with LoadLastFile=1 a new untitled document.
TEST(Instance, SecondStartWithoutFilesReopens) {
  std::string dir = TestDir("reopen", "[Mode]\r\nLoadLastFile=1\r\n");
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), ProfileArgs(dir), kFrame, 30000));
  std::vector<std::string> first = WaitTitles(app.frame, 1, 10000);  // its own start-up document
  ASSERT_EQ(1u, first.size());
  // A window is open: 3042 does nothing.
  EXPECT_EQ(0, SendMessageA(app.frame, 3042, 0, 0));
  EXPECT_EQ(1u, DocumentTitles(app.frame).size());
  SendMessageA(GetWindow(E2eFindChild(app.frame, "MDIClient"), GW_CHILD), WM_CLOSE, 0, 0);
  for (int i = 0; i < 50 && !DocumentTitles(app.frame).empty(); i++) Sleep(100);
  ASSERT_TRUE(DocumentTitles(app.frame).empty());
  EXPECT_EQ(0u, RunToEnd(ProfileArgs(dir), 30000));
  EXPECT_EQ(1u, WaitTitles(app.frame, 1, 10000).size());
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

// WM_COPYDATA 3032 with a file and line opens it; malformed records are
// refused or read only within their length.
TEST(Instance, CopyDataOpensAndMalformedIsRefused) {
  std::string dir = TestDir("copydata");
  WriteText(dir + "/a.txt", "a1\r\na2\r\na3\r\n");
  WriteText(dir + "/b.txt", "b\r\n");
  WriteText(dir + "/c.txt", "c\r\n");
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), ProfileArgs(dir), kFrame, 30000));

  std::string a = dir + "/a.txt,3,2";  // line 3, column 2
  EXPECT_EQ(1, E2eSendCopyData(app.frame, 3032, a.c_str(), (DWORD)a.size() + 1));
  std::vector<std::string> titles = WaitTitles(app.frame, 1, 10000);
  ASSERT_EQ(1u, titles.size());
  EXPECT_TRUE(HasTitle(titles, "a.txt"));

  // Refused: a text longer than any hand-over, a path past the limit, a
  // message number that is not a hand-over, a length without data.
  std::string huge(5000, 'x');
  EXPECT_EQ(0, E2eSendCopyData(app.frame, 3032, huge.data(), (DWORD)huge.size()));
  std::string longPath = dir + "/" + std::string(300, 'p') + ".txt";
  E2eSendCopyData(app.frame, 3032, longPath.c_str(), (DWORD)longPath.size() + 1);
  std::string close = "x";
  EXPECT_EQ(0, E2eSendCopyData(app.frame, WM_CLOSE, close.c_str(), 2));
  EXPECT_EQ(0, E2eSendCopyData(app.frame, WM_COMMAND, close.c_str(), 2));
  // No terminator: only the stated bytes are the path ("b.txt", not "b.txtXYZ").
  std::string b = dir + "/b.txtXYZ";
  EXPECT_EQ(1, E2eSendCopyData(app.frame, 3032, b.data(), (DWORD)b.size() - 3));
  // An embedded zero ends the text.
  std::string c = dir + "/c.txt";
  c.push_back('\0');
  c += "garbage.txt";
  EXPECT_EQ(1, E2eSendCopyData(app.frame, 3032, c.data(), (DWORD)c.size() + 1));
  titles = WaitTitles(app.frame, 3, 10000);
  EXPECT_EQ(3u, titles.size());
  EXPECT_TRUE(HasTitle(titles, "b.txt"));
  EXPECT_TRUE(HasTitle(titles, "c.txt"));
  EXPECT_FALSE(HasTitle(titles, "XYZ"));
  EXPECT_FALSE(HasTitle(titles, "garbage"));

  // Pointers that are not the frame's own copies are never read or freed.
  SendMessageA(app.frame, 3032, 0, (LPARAM)0x12345678);
  SendMessageA(app.frame, 3035, 0, (LPARAM)0x12345678);
  SendMessageA(app.frame, 3034, 0, (LPARAM)0x12345678);
  PostMessageA(app.frame, 3044, 0, (LPARAM)0x12345678);
  // Help texts that name nothing runnable, and 3035 without data.
  for (const char *t : {"IDM_NoSuchCommand", "$SAMPLE.MAC,Main", "#IDD_MODE2", "IDD_MODE2", ""})
    E2eSendCopyData(app.frame, 3035, t, (DWORD)strlen(t) + 1);
  E2eSendCopyData(app.frame, 3035, nullptr, 0);
  E2eSendCopyData(app.frame, 3034, "x.mac,Main", 11);
  Sleep(500);
  EXPECT_EQ(3u, DocumentTitles(app.frame).size());
  EXPECT_EQ(0, SendMessageA(app.frame, 3039, 0, 0));  // still answering
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
}

}  // namespace
