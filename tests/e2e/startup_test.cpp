// bvw32.exe start-up and shutdown end to end: options, the profile written
// at exit, the notices of missing files and registry sets, BVINIERR.LOG, the
// frame's answer to message 3039 and its command routing.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

// A fresh folder for one test, as a Windows path (Z: is the Unix root).
std::string TestDir(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string unix = std::string(bin ? bin : "/tmp") + "/testtmp/e2e_startup/" + name;
  E2eRunUnix(("/bin/rm -rf " + E2eSh(unix) + "; /bin/mkdir -p " + E2eSh(unix)).c_str(), 10000);
  return "Z:" + unix;
}

std::string ProgramDir() {
  std::string exe = Exe();
  for (char &c : exe) if (c == '\\') c = '/';
  return exe.substr(0, exe.rfind('/'));
}

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The caption and the text of every child of a dialog, a line each.
std::string DialogText(HWND dialog) {
  char caption[256];
  GetWindowTextA(dialog, caption, sizeof caption);
  std::string all = std::string(caption) + "\n";
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char text[1024] = "";
    // GetWindowText does not ask a window of another process for its text.
    SendMessageA(c, WM_GETTEXT, sizeof text, (LPARAM)text);
    all += text;
    all += "\n";
  }
  return all;
}

// Waits for a dialog of the program, returns its text and presses OK.
std::string AnswerDialog(E2eApp *app, DWORD timeoutMs) {
  HWND box = E2eWaitWindow(app->pi.dwProcessId, "#32770", timeoutMs);
  if (!box) return "";
  Sleep(300);  // let the dialog fill its texts
  std::string text = DialogText(box);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  // Wait until it is gone, so the next wait does not find it again.
  for (int i = 0; i < 100 && IsWindow(box); i++) Sleep(50);
  return text;
}

// Starts without waiting for the frame (a notice may come first).
bool Launch(E2eApp *app, const std::string &args) {
  std::string line = "\"" + Exe() + "\" " + args;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  app->frame = nullptr;
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &app->pi))
    return false;
  CloseHandle(app->pi.hThread);
  return true;
}

DWORD WaitExit(E2eApp *app, DWORD timeoutMs) {
  if (WaitForSingleObject(app->pi.hProcess, timeoutMs) != WAIT_OBJECT_0) return 99;
  DWORD code = 99;
  GetExitCodeProcess(app->pi.hProcess, &code);
  CloseHandle(app->pi.hProcess);
  app->pi.hProcess = nullptr;
  return code;
}

const char kRegRoot[] = "Software\\tovelu\\BV\\";

// A set's keys are one level deep: its sections below the set's own key.
void DeleteSet(int n) {
  std::string key = kRegRoot + std::to_string(n);
  HKEY k;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
  char name[256];
  DWORD size = sizeof name;
  while (RegEnumKeyExA(k, 0, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    if (RegDeleteKeyA(k, name) != ERROR_SUCCESS) break;
    size = sizeof name;
  }
  RegCloseKey(k);
  RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
}

void CreateSet(int n) {
  std::string key = kRegRoot + std::to_string(n) + "\\System";
  HKEY k;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                      nullptr) == ERROR_SUCCESS)
    RegCloseKey(k);
}

std::string SetValue(int n, const char *section, const char *name) {
  std::string key = kRegRoot + std::to_string(n) + "\\" + section;
  char value[256] = "";
  DWORD size = sizeof value, type = 0;
  HKEY k;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "";
  if (RegQueryValueExA(k, name, nullptr, &type, (BYTE *)value, &size) != ERROR_SUCCESS) value[0] = 0;
  RegCloseKey(k);
  return value;
}

// A profile named with -P is read, kept and written back at exit with the
// settings and the time of the save; the old one stays as .BAK; the exit
// code is 0.
TEST(Startup, ProfileWrittenAtExit) {
  std::string dir = TestDir("profile");
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", "[Mode]\r\nTabSize=4\r\n"));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), E2eArg("-P" + dir + "/BVW.INI") + " -K", kFrame, 30000));
  EXPECT_EQ(0, SendMessageA(app.frame, 3039, 0, 0));  // the profile files: set 0
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
  std::string text = E2eReadFile(dir + "/BVW.INI");
  // Untouched keys stay where they were; the settings tables write the rest of
  // section Mode after them, and the save time goes to section System.
  EXPECT_EQ(0u, text.find("[Mode]\r\nTabSize=4\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\r\nToolBar=TRUE\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\r\n[System]\r\ntime=")) << text;
  EXPECT_EQ("[Mode]\r\nTabSize=4\r\n", E2eReadFile(dir + "/BVW.BAK"));
}

// A profile that does not exist yet: a notice, then the file at exit.
TEST(Startup, MissingProfileIsANotice) {
  std::string dir = TestDir("missing");
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Launch(&app, E2eArg("-p" + dir + "/new.ini") + " -K"));
  std::string text = AnswerDialog(&app, 30000);
  EXPECT_NE(std::string::npos, text.find("指定されたプロファイルがありません")) << text;
  app.frame = E2eWaitWindow(app.pi.dwProcessId, kFrame, 30000);
  ASSERT_NE(nullptr, app.frame);
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
  EXPECT_EQ(0u, E2eReadFile(dir + "/new.ini").find("[System]\r\ntime="));
}

// Errors in the key-definition file go to BVINIERR.LOG in the program
// directory; the next start without errors deletes the log.
TEST(Startup, KeyFileErrorsGoToTheLog) {
  std::string dir = TestDir("keys");
  std::string log = ProgramDir() + "/BVINIERR.LOG";
  DeleteFileA(log.c_str());
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", ""));
  ASSERT_TRUE(E2eWriteFile(dir + "/KEYS.INI", "[Key]\r\nCTRL B = NoSuchCommand\r\nCTRL A = Undo\r\n"));
  {
    E2eApp app;
    E2eAppGuard guard{&app};
    ASSERT_TRUE(E2eStart(&app, Exe(),
                         E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-K" + dir + "/KEYS.INI"),
                         kFrame, 30000));
    DWORD code = 99;
    ASSERT_TRUE(E2eClose(&app, 20000, &code));
    EXPECT_EQ(0u, code);
  }
  std::string text = E2eReadFile(log);
  EXPECT_NE(std::string::npos, text.find("/KEYS.INI 2:CTRL B = NoSuchCommand\r\n")) << text;
  EXPECT_EQ(std::string::npos, text.find("Undo"));
  {
    E2eApp app;
    E2eAppGuard guard{&app};
    ASSERT_TRUE(E2eStart(&app, Exe(), E2eArg("-P" + dir + "/BVW.INI") + " -K", kFrame, 30000));
    DWORD code = 99;
    ASSERT_TRUE(E2eClose(&app, 20000, &code));
  }
  EXPECT_FALSE(Exists(log));
}

// The title of the one document window the frame shows within timeoutMs,
// or "" when there is none or more than one.
std::string OnlyDocument(HWND frame, DWORD timeoutMs) {
  std::vector<HWND> docs = E2eWaitDocumentWindows(frame, 1, timeoutMs);
  Sleep(500);  // a second window would come with the first
  docs = E2eDocumentWindows(frame);
  return docs.size() == 1 ? E2eDocTitle(docs[0]) : "";
}

// Types text at the cursor of the one document window and saves it: the
// file once it holds want, else what it held last.
std::string TypeAndSave(HWND frame, const std::string &file, const char *text, const std::string &want) {
  std::vector<HWND> docs = E2eDocumentWindows(frame);
  if (docs.size() != 1) return "";
  E2ePostChars(docs[0], text);
  PostMessageA(frame, WM_COMMAND, 1003, 0);  // FileSave
  std::string got;
  for (int i = 0; i < 100 && (got = E2eReadFile(file)) != want; i++) Sleep(200);
  return got;
}

// A start with no file to open reopens the file edited last (the default of
// LoadLastFile) with its cursor where it was left; the error log that a start
// with key-file errors showed is passed over for the file before it.
TEST(Startup, ReopensTheLastEditedFile) {
  std::string dir = TestDir("lastfile");
  std::string log = ProgramDir() + "/BVINIERR.LOG";
  DeleteFileA(log.c_str());
  std::string file = dir + "/a.txt";
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", ""));
  ASSERT_TRUE(E2eWriteFile(file, "one\r\ntwo\r\nthree\r\nfour\r\n"));
  ASSERT_TRUE(E2eWriteFile(dir + "/KEYS.INI", "[Key]\r\nCTRL B = NoSuchCommand\r\n"));
  std::string profile = E2eArg("-P" + dir + "/BVW.INI");
  DWORD code = 99;
  {
    E2eApp app;
    E2eAppGuard guard{&app};
    ASSERT_TRUE(E2eStart(&app, Exe(), profile + " -K " + E2eArg(file + ",3"), kFrame, 30000));
    ASSERT_EQ("a.txt", OnlyDocument(app.frame, 15000));
    ASSERT_EQ("one\r\ntwo\r\nXthree\r\nfour\r\n",
              TypeAndSave(app.frame, file, "X", "one\r\ntwo\r\nXthree\r\nfour\r\n"));
    ASSERT_TRUE(E2eClose(&app, 20000, &code));
  }
  {  // line 3, after the X
    E2eApp app;
    E2eAppGuard guard{&app};
    ASSERT_TRUE(E2eStart(&app, Exe(), profile + " -K", kFrame, 30000));
    ASSERT_EQ("a.txt", OnlyDocument(app.frame, 15000));
    EXPECT_EQ("one\r\ntwo\r\nXYthree\r\nfour\r\n",
              TypeAndSave(app.frame, file, "Y", "one\r\ntwo\r\nXYthree\r\nfour\r\n"));
    ASSERT_TRUE(E2eClose(&app, 20000, &code));
  }
  {  // key-file errors: the log instead of the last file
    E2eApp app;
    E2eAppGuard guard{&app};
    ASSERT_TRUE(E2eStart(&app, Exe(), profile + " " + E2eArg("-K" + dir + "/KEYS.INI"), kFrame, 30000));
    ASSERT_EQ("BVINIERR.LOG", OnlyDocument(app.frame, 15000));
    ASSERT_TRUE(E2eClose(&app, 20000, &code));
  }
  {  // the log was the last document: the file before it
    E2eApp app;
    E2eAppGuard guard{&app};
    ASSERT_TRUE(E2eStart(&app, Exe(), profile + " -K", kFrame, 30000));
    EXPECT_EQ("a.txt", OnlyDocument(app.frame, 15000));
    ASSERT_TRUE(E2eClose(&app, 20000, &code));
    EXPECT_EQ(0u, code);
  }
  EXPECT_FALSE(Exists(log));
}

// A key-definition file the reader cannot take says why in BVINIERR.LOG:
// random bytes (no section of a key file), a line too long for the reader.
TEST(Startup, UnreadableKeyFileIsExplainedInTheLog) {
  std::string dir = TestDir("badkeys");
  std::string log = ProgramDir() + "/BVINIERR.LOG";
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", ""));
  std::string noise;
  for (int i = 0; i < 2000; i++) noise += (char)((i * 7919 + 13) % 251 + 1);
  static const struct { const char *text; const char *want; } cases[] = {
      {nullptr, "/NOISE.INI 0:キー定義のセクション"},
      {"[Key]\r\nCTRL A = Undo\r\n", "/LONG.INI 3:行が長すぎます"},
  };
  for (const auto &c : cases) {
    std::string name = c.text ? "LONG.INI" : "NOISE.INI";
    std::string text = c.text ? std::string(c.text) + std::string(600, 'x') + "\r\n" : noise;
    ASSERT_TRUE(E2eWriteFile(dir + "/" + name, text));
    DeleteFileA(log.c_str());
    E2eApp app;
    E2eAppGuard guard{&app};
    ASSERT_TRUE(E2eStart(&app, Exe(),
                         E2eArg("-P" + dir + "/BVW.INI") + " " + E2eArg("-K" + dir + "/" + name),
                         kFrame, 30000));
    DWORD code = 99;
    ASSERT_TRUE(E2eClose(&app, 20000, &code));
    EXPECT_EQ(0u, code);
    std::string logged = E2eReadFile(log);
    EXPECT_NE(std::string::npos, logged.find(c.want)) << logged;
  }
  DeleteFileA(log.c_str());
}

// A file argument whose path is too long for the system is not opened, and
// the user is told which one and why; a file named after it still opens.
TEST(Startup, OverlongPathArgumentIsReported) {
  std::string dir = TestDir("longpath");
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", ""));
  ASSERT_TRUE(E2eWriteFile(dir + "/ok.txt", "ok\r\n"));
  std::string longPath = dir + "/" + std::string(300 - dir.size(), 'n') + ".txt";
  for (const std::string &path : {longPath, dir + "/" + std::string(262 - dir.size(), 'm')}) {
    E2eApp app;
    E2eAppGuard guard{&app};
    ASSERT_TRUE(Launch(&app, E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg(path) + " " +
                                 E2eArg(dir + "/ok.txt")));
    std::string text = AnswerDialog(&app, 30000);
    EXPECT_NE(std::string::npos, text.find("このファイルは開けません")) << text;
    EXPECT_NE(std::string::npos, text.find(path.substr(0, 200))) << text;
    app.frame = E2eWaitWindow(app.pi.dwProcessId, kFrame, 30000);
    ASSERT_NE(nullptr, app.frame);
    Sleep(500);
    HWND client = E2eFindChild(app.frame, "MDIClient");
    ASSERT_NE(nullptr, client);
    EXPECT_NE(nullptr, FindWindowExA(client, nullptr, "BVWclasschild32", nullptr)) << "ok.txt opened";
    DWORD code = 99;
    ASSERT_TRUE(E2eClose(&app, 20000, &code));
    EXPECT_EQ(0u, code);
  }
}

// -7 while set 7 does not exist: the profile files are read (a notice for
// the missing profile), the registry notice follows, and set 7 is written at
// exit; the next start with -7 reads the set and says nothing.
TEST(Startup, MissingRegistrySet) {
  DeleteSet(7);
  std::string profile = ProgramDir() + "/BVW.INI";
  // The default profile the build put there is put back afterwards.
  struct Restore {
    std::string path, text;
    bool had;
    ~Restore() {
      if (had) E2eWriteFile(path, text);
    }
  } restore{profile, E2eReadFile(profile), Exists(profile)};
  DeleteFileA(profile.c_str());
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Launch(&app, "-7 -K"));
  std::string first = AnswerDialog(&app, 30000);
  EXPECT_NE(std::string::npos, first.find("指定されたプロファイルがありません")) << first;
  std::string second = AnswerDialog(&app, 30000);
  EXPECT_NE(std::string::npos, second.find("レジストリ番号7がありませんので")) << second;
  app.frame = E2eWaitWindow(app.pi.dwProcessId, kFrame, 30000);
  ASSERT_NE(nullptr, app.frame);
  EXPECT_EQ(7, SendMessageA(app.frame, 3039, 0, 0));
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
  EXPECT_EQ(17u, SetValue(7, "System", "time").size());
  EXPECT_FALSE(Exists(profile));  // written to the set, not to the file

  E2eApp again;
  E2eAppGuard guard2{&again};
  ASSERT_TRUE(E2eStart(&again, Exe(), "-7 -K", kFrame, 30000));
  EXPECT_EQ(7, SendMessageA(again.frame, 3039, 0, 0));
  ASSERT_TRUE(E2eClose(&again, 20000, &code));
  EXPECT_EQ(0u, code);
  DeleteSet(7);
}

// A start without a set number takes the set of the running editor; -Q
// starts it as a second editor.
TEST(Startup, SecondStartTakesTheRunningSet) {
  CreateSet(4);
  E2eApp first;
  E2eAppGuard guard{&first};
  ASSERT_TRUE(E2eStart(&first, Exe(), "-4 -K", kFrame, 30000));
  E2eApp second;
  E2eAppGuard guard2{&second};
  ASSERT_TRUE(E2eStart(&second, Exe(), "-K -Q", kFrame, 30000));
  EXPECT_EQ(4, SendMessageA(second.frame, 3039, 0, 0));
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&second, 20000, &code));
  EXPECT_EQ(0u, code);
  ASSERT_TRUE(E2eClose(&first, 20000, &code));
  EXPECT_EQ(0u, code);
  DeleteSet(4);
}

// Menu commands reach the dispatcher without a document window (a command
// that cannot run is refused, the frame stays), and id 1033 ends the editor.
TEST(Startup, CommandsAndEndResident) {
  std::string dir = TestDir("commands");
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", ""));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, Exe(), E2eArg("-P" + dir + "/BVW.INI") + " -K", kFrame, 30000));
  for (int id : {1003, 2731, 6001, 7000, 7801, 999})
    SendMessageA(app.frame, WM_COMMAND, id, 0);
  EXPECT_EQ(0, SendMessageA(app.frame, 3039, 0, 0));  // still answering
  PostMessageA(app.frame, WM_COMMAND, 1033, 0);
  EXPECT_EQ(0u, WaitExit(&app, 20000));
  EXPECT_EQ(0u, E2eReadFile(dir + "/BVW.INI").find("[System]\r\ntime="));
}

// The frame of class kFrame owned by pid, shown or hidden; null after ms.
HWND FindFrame(DWORD pid, DWORD ms) {
  for (DWORD t = 0; t < ms; t += 100) {
    for (HWND w = FindWindowExA(nullptr, nullptr, kFrame, nullptr); w;
         w = FindWindowExA(nullptr, w, kFrame, nullptr)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == pid) return w;
    }
    Sleep(100);
  }
  return nullptr;
}

// -Z starts resident and opens nothing: with the notification-area icon of
// the shell helper library the frame hides (it answers 3040 with 1), the
// close box keeps it running, and id 1033 ends it.
TEST(Startup, ResidentStartHidesBehindTheIcon) {
  std::string dir = TestDir("resident");
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", ""));
  E2eApp app;
  E2eAppGuard guard{&app};
  E2eStart(&app, Exe(), "-Z " + E2eArg("-P" + dir + "/BVW.INI") + " -K", kFrame,
           5000);  // never shown for long
  ASSERT_NE(nullptr, app.pi.hProcess);
  app.frame = FindFrame(app.pi.dwProcessId, 30000);
  ASSERT_NE(nullptr, app.frame);
  LRESULT icon = 0;
  for (int i = 0; i < 100 && !(icon = SendMessageA(app.frame, 3040, 0, 0)); i++) Sleep(100);
  EXPECT_EQ(1, icon);
  for (int i = 0; i < 100 && IsWindowVisible(app.frame); i++) Sleep(100);
  EXPECT_FALSE(IsWindowVisible(app.frame));
  EXPECT_TRUE(E2eDocumentWindows(app.frame).empty());
  PostMessageA(app.frame, WM_CLOSE, 0, 0);
  E2eSettle(app);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(app.pi.hProcess, 1000));  // still resident
  PostMessageA(app.frame, WM_COMMAND, 1033, 0);
  EXPECT_EQ(0u, WaitExit(&app, 20000));
}

// -V traces every start-up and shutdown step to BVWERROR.LOG; the end of a
// Windows session writes the settings at once.
TEST(Startup, VerboseStepsAndEndOfSession) {
  std::string dir = TestDir("verbose");
  std::string log = ProgramDir() + "/BVWERROR.LOG";
  DeleteFileA(log.c_str());
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", ""));
  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(
      E2eStart(&app, Exe(), "-V " + E2eArg("-P" + dir + "/BVW.INI") + " -K", kFrame, 30000));
  EXPECT_NE(0, SendMessageA(app.frame, WM_QUERYENDSESSION, 0, 0));
  SendMessageA(app.frame, WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(0u, E2eReadFile(dir + "/BVW.INI").find("[System]\r\ntime="));
  DWORD code = 99;
  ASSERT_TRUE(E2eClose(&app, 20000, &code));
  EXPECT_EQ(0u, code);
  std::string trace = E2eReadFile(log);
  for (const char *step : {"options", "store", "frame", "ready", "write settings", "free"})
    EXPECT_NE(std::string::npos, trace.find(std::string("\r\n") + step + "\r\n")) << step;
  EXPECT_NE(std::string::npos, trace.find("@(#)medit version=1"));
}

// A small disk of its own (a tmpfs mounted for the test; skipped where the
// test may not mount): a file opened beside the leftover of an unfinished
// save names that leftover first; a save that fills the disk then fails
// with the reason, "保存できませんでした" and the system's text for error
// 112, and the file keeps its old text whole.
struct SmallDisk {
  std::string unix;
  bool mounted = false;
  ~SmallDisk() {
    if (mounted) E2eRunUnix(("/bin/umount " + E2eSh(unix)).c_str(), 10000);
  }
};

TEST(Startup, FullDiskSaveSaysWhyAndLeftoversAreNamed) {
  std::string dir = TestDir("fulldisk");
  SmallDisk disk;
  disk.unix = dir.substr(2) + "/small";
  if (E2eRunUnix(("/bin/mkdir -p " + E2eSh(disk.unix) +
                  " && /bin/mount -t tmpfs -o size=96k tmpfs " + E2eSh(disk.unix))
                     .c_str(),
                 10000) != 0)
    GTEST_SKIP() << "no tmpfs may be mounted here";
  disk.mounted = true;
  std::string small = "Z:" + disk.unix;
  std::string text;
  for (int i = 0; text.size() < 60000; i++) text += "line " + std::to_string(i) + " of the text\r\n";
  ASSERT_TRUE(E2eWriteFile(dir + "/BVW.INI", ""));
  ASSERT_TRUE(E2eWriteFile(small + "/f.txt", text));
  ASSERT_TRUE(E2eWriteFile(small + "/~~BVW0AA.$$$", "half of a save"));

  E2eApp app;
  E2eAppGuard guard{&app};
  ASSERT_TRUE(Launch(&app, E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg(small + "/f.txt")));
  HWND box = E2eWaitWindow(app.pi.dwProcessId, "#32770", 30000);
  ASSERT_NE(nullptr, box);
  Sleep(300);
  std::string notice = DialogText(box);
  E2eScreenshotPng((dir.substr(2) + "/leftover.png").c_str());  // for a look by eye
  EXPECT_NE(std::string::npos, notice.find("~~BVW0AA.$$$")) << notice;
  EXPECT_NE(std::string::npos, notice.find("前に終わらなかった保存")) << notice;
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 100 && IsWindow(box); i++) Sleep(50);

  app.frame = E2eWaitWindow(app.pi.dwProcessId, kFrame, 30000);
  ASSERT_NE(nullptr, app.frame);
  HWND client = E2eFindChild(app.frame, "MDIClient"), doc = nullptr;
  for (int i = 0; i < 100 && !(doc = client ? GetWindow(client, GW_CHILD) : nullptr); i++) Sleep(100);
  ASSERT_NE(nullptr, doc);
  WaitForInputIdle(app.pi.hProcess, 5000);
  E2ePostChars(doc, "z\x0bs");  // a letter, then Ctrl+K S
  std::string failure;
  for (int tries = 0; tries < 3 && failure.empty(); tries++) {
    box = E2eWaitWindow(app.pi.dwProcessId, "#32770", 20000);
    ASSERT_NE(nullptr, box);
    Sleep(300);
    std::string t = DialogText(box);
    if (t.find("強行") != std::string::npos) {  // the free-space question: go on
      PostMessageA(box, WM_COMMAND, IDYES, 0);
    } else {
      failure = t;
      E2eScreenshotPng((dir.substr(2) + "/failed.png").c_str());
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    for (int i = 0; i < 100 && IsWindow(box); i++) Sleep(50);
  }
  EXPECT_NE(std::string::npos, failure.find("保存できませんでした")) << failure;
  EXPECT_NE(std::string::npos, failure.find("(112)")) << failure;
  EXPECT_EQ(text, E2eReadFile(small + "/f.txt"));
  E2eKill(&app);
}

}  // namespace
