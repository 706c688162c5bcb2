// bench_keypaint -- keystroke to paint in the running editor under Wine:
// bvw32.exe (with its tool bar, status bar, status line and line numbers on)
// opens a 100 MB document; 200 characters are posted one at a time to its
// window, and each one is timed from the post of WM_CHAR until the editor has
// handled it and painted what it changed.  Prints "name: value unit" lines.
//
// The wait: a message sent to the editor's thread is handled before the
// posted messages of the same wake-up, so the first WM_NULL returns before
// the character is taken and a second one only once the editor asks for its
// next message, with the character handled; the window's update region is
// then polled until no paint is due.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kChars = 200;
const size_t kDocBytes = 100u << 20;

std::string BinaryDir() {
  const char *bin = std::getenv("BV_BINARY_DIR");
  return std::string("Z:") + (bin ? bin : ".");
}

bool WriteDocument(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::string block;
  for (int i = 0; block.size() < (1u << 20); i++)
    block += "この行は " + std::to_string(i) + " 番目の行です, the line of a long document\r\n";
  block.resize(1u << 20);
  block.back() = '\n';
  block[block.size() - 2] = '\r';
  for (size_t n = 0; n < kDocBytes; n += block.size()) std::fwrite(block.data(), 1, block.size(), f);
  return std::fclose(f) == 0;
}

struct Found {
  DWORD pid;
  const char *cls;
  HWND w;
};

BOOL CALLBACK FindTop(HWND w, LPARAM lp) {
  Found *f = (Found *)lp;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[64] = "";
  GetClassNameA(w, cls, sizeof cls);
  if (pid == f->pid && !lstrcmpA(cls, f->cls) && IsWindowVisible(w)) {
    f->w = w;
    return FALSE;
  }
  return TRUE;
}

HWND DocumentWindow(HWND frame) {
  HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
  return client ? FindWindowExA(client, nullptr, "BVWclasschild32", nullptr) : nullptr;
}

double Now() {
  static LARGE_INTEGER freq = {};
  if (!freq.QuadPart) QueryPerformanceFrequency(&freq);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart / (double)freq.QuadPart;
}

bool Ping(HWND w) {
  DWORD_PTR r;
  return SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &r) != 0;
}

}  // namespace

int main() {
  std::string dir = BinaryDir() + "/bench/win32/keypaint";
  CreateDirectoryA(dir.c_str(), nullptr);
  std::string doc = dir + "/big.txt", profile = dir + "/BVW.INI";
  FILE *p = std::fopen(profile.c_str(), "wb");
  if (p) std::fclose(p);
  if (!WriteDocument(doc)) {
    std::fprintf(stderr, "bench_keypaint: cannot write %s\n", doc.c_str());
    return 1;
  }
  std::string exe = BinaryDir() + "/editor/view/bvw32.exe";
  std::string keys = BinaryDir() + "/editor/view/BVWKEY.INI";
  std::string line = "\"" + exe + "\" \"-P" + profile + "\" \"-K" + keys + "\" \"" + doc + "\"";
  std::vector<char> cmd(line.begin(), line.end());
  cmd.push_back(0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "bench_keypaint: cannot start %s\n", exe.c_str());
    return 1;
  }
  Found f = {pi.dwProcessId, "BVWclassframe32", nullptr};
  HWND w = nullptr;
  for (DWORD start = GetTickCount(); !w && GetTickCount() - start < 120000; Sleep(100)) {
    if (!f.w) EnumWindows(FindTop, (LPARAM)&f);
    if (f.w) w = DocumentWindow(f.w);
  }
  int rc = 1;
  if (w) {
    SetForegroundWindow(f.w);
    WaitForInputIdle(pi.hProcess, 30000);
    Sleep(1000);
    std::vector<double> ms;
    for (int i = 0; i < kChars; i++) {
      double t0 = Now();
      PostMessageA(w, WM_CHAR, (WPARAM)('a' + i % 26), 1);
      if (!Ping(w) || !Ping(w)) break;
      for (int k = 0; k < 1000 && GetUpdateRect(w, nullptr, FALSE); k++) Ping(w);
      ms.push_back((Now() - t0) * 1000.0);
    }
    if (ms.size() == (size_t)kChars) {
      std::sort(ms.begin(), ms.end());
      std::printf("keypaint_median_100mb: %.2f ms\n", ms[ms.size() / 2]);
      std::printf("keypaint_p90_100mb: %.2f ms\n", ms[ms.size() * 9 / 10]);
      std::printf("keypaint_max_100mb: %.2f ms\n", ms.back());
      rc = 0;
    }
  } else {
    std::fprintf(stderr, "bench_keypaint: no document window\n");
  }
  TerminateProcess(pi.hProcess, 0);  // the typed document is not kept
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  DeleteFileA(doc.c_str());
  return rc;
}
