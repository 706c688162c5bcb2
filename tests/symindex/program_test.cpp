// The symindex program itself (symindex on the host, symindex.exe under
// Wine) over some of the fixtures: the same bytes as the library gives
// in-process, so the streams really are binary (no CR added before a LF) and
// the exit code reaches the caller.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
extern char **environ;
#endif

#include "tests/support/testutil.h"

namespace fs = std::filesystem;

static std::string ProgramPath() {
  const char *bin = std::getenv("BV_BINARY_DIR");
#ifdef _WIN32
  const char *name = "/symindex/symindex.exe";
#else
  const char *name = "/symindex/symindex";
#endif
  return fs::absolute(std::string(bin ? bin : ".") + name).string();
}

// Runs the program in the fixture folder with standard output and error going
// to files; returns its exit code, or -1 when it could not be started.
static int RunProgram(const std::vector<std::string> &args, const std::string &outFile,
                      const std::string &errFile) {
  std::string prog = ProgramPath();
#ifdef _WIN32
  // _spawnv joins the arguments with blanks as they stand: the program's
  // own name, from a build tree whose path may hold a blank, goes quoted.
  std::string name = "\"" + prog + "\"";
#else
  std::string name = prog;
#endif
  std::vector<char *> argv{const_cast<char *>(name.c_str())};
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  fs::path old = fs::current_path();
  fs::current_path(SourcePath("tests/data/symindex"));
  int rc = -1;
#ifdef _WIN32
  fflush(stdout);
  fflush(stderr);
  int savedOut = _dup(1), savedErr = _dup(2);
  // Text mode, as a console or a redirection hands the streams over: the
  // child inherits the mode with the descriptors and must switch itself.
  int fo = _open(outFile.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, 0644);
  int fe = _open(errFile.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, 0644);
  _dup2(fo, 1);
  _dup2(fe, 2);
  rc = (int)_spawnv(_P_WAIT, prog.c_str(), argv.data());
  _dup2(savedOut, 1);
  _dup2(savedErr, 2);
  _close(fo);
  _close(fe);
  _close(savedOut);
  _close(savedErr);
#else
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  if (posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
#endif
  fs::current_path(old);
  return rc;
}

TEST(SymIndexProgram, SameBytesAsTheLibrary) {
  if (!fs::exists(ProgramPath())) GTEST_SKIP() << "program not built: " << ProgramPath();
  // After the options are read both streams are binary; these cases print
  // only then (the usage and the option message come before, in text mode).
  static const struct {
    const char *id;
    std::vector<std::string> args;
  } cases[] = {
      {"same_line", {"src/same_line.c"}},
      {"listing", {"-L", "-F", "src/listing.c"}},      // echoed LF-only lines
      {"asm_proto", {"-;", "src/START.ASM"}},          // CR LF lines as read
      {"lower_dir", {"-u", "src/Sub/*.c"}},            // the pattern reaches the program
      {"no_match", {"src/none*.c", "src/same_line.c"}},
      {"echo_err", {"-E", "src/same_line.c"}},
  };
  std::string tmp = TestTempDir("symindex_program");
  std::string out = tmp + "/out", err = tmp + "/err";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    std::string base = SourcePath("tests/data/symindex/expect/") + c.id;
    ASSERT_EQ(RunProgram(c.args, out, err), 0);
    EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(base + ".out"));
    EXPECT_EQ(ReadWholeFile(err), ReadWholeFile(base + ".err"));
  }
  EXPECT_EQ(RunProgram({"-Q", "src/same_line.c"}, out, err), 1);
  EXPECT_EQ(ReadWholeFile(out), "");
}
