// The main of every test program of both builds.
//
// Under Wine a program that ends through exit() (ExitProcess, or returning
// from main) runs the C library's exit on the Linux side while Wine may be
// starting a thread of its own in the same process; now and then, with
// many test programs at once, that exit crashes after every test has
// passed.  The Windows test programs therefore write out what they
// printed and end at once with the tests' result: TerminateProcess on the
// program itself leaves without that exit.  Nothing of the tests waits on
// the static destructors skipped so.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
#ifdef _WIN32
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), (UINT)rc);
#endif
  return rc;
}
