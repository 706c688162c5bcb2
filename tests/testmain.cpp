// The main of every test program of both builds.
//
// Under Wine a program's end kills its other threads, and one killed while
// Wine is still starting it crashes the whole process after every test has
// passed (now and then, with many test programs at once).  GoogleTest makes
// such a thread itself: the first trace or thread-local result of a thread
// starts a watcher thread for it.  So a Windows test program ends only once
// every other thread of it has run for a while, and then at once with the
// tests' result: TerminateProcess on the program itself, after its output
// is written, leaves without the C library's exit, which under Wine is
// another place a starting thread breaks.  Nothing of the tests waits on
// the static destructors skipped so.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>

namespace {

const ULONGLONG kSettledMs = 2000;  // a thread this old has long been started

// Milliseconds until the youngest other running thread of the program is
// kSettledMs old (0: none is younger).
DWORD UntilThreadsSettled() {
  FILETIME nowTime;
  GetSystemTimeAsFileTime(&nowTime);
  ULARGE_INTEGER now = {{nowTime.dwLowDateTime, nowTime.dwHighDateTime}};
  DWORD wait = 0;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return 0;
  THREADENTRY32 te = {};
  te.dwSize = sizeof te;
  for (BOOL more = Thread32First(snap, &te); more; more = Thread32Next(snap, &te)) {
    if (te.th32OwnerProcessID != GetCurrentProcessId() || te.th32ThreadID == GetCurrentThreadId())
      continue;
    HANDLE t = OpenThread(THREAD_QUERY_INFORMATION, FALSE, te.th32ThreadID);
    if (!t) continue;
    FILETIME created, exited, kernel, user;
    DWORD code = 0;
    if (GetThreadTimes(t, &created, &exited, &kernel, &user) && GetExitCodeThread(t, &code) &&
        code == STILL_ACTIVE) {
      ULARGE_INTEGER born = {{created.dwLowDateTime, created.dwHighDateTime}};
      ULONGLONG ageMs = now.QuadPart > born.QuadPart ? (now.QuadPart - born.QuadPart) / 10000 : 0;
      if (ageMs < kSettledMs && kSettledMs - ageMs > wait) wait = (DWORD)(kSettledMs - ageMs);
    }
    CloseHandle(t);
  }
  CloseHandle(snap);
  return wait;
}

}  // namespace
#endif

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
#ifdef _WIN32
  for (DWORD wait; (wait = UntilThreadsSettled()) != 0;) Sleep(wait);
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), (UINT)rc);
#endif
  return rc;
}
