// bench_symindex -- the symindex program against universal-ctags over a real C
// tree (the GNU C library's sources, unpacked by fetch_ctree.sh under the
// build folder): `symindex -D -S` over every .c and .h file, given as one
// "dir/*.c" and "dir/*.h" pattern per folder, and `ctags -x --c-kinds=fp` over
// the same files, in the same run.  Prints both times, their ratio, and how
// many of ctags' function definitions symindex also tags (same file, same name).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
extern char **environ;

static std::string Env(const char *name, const char *fallback) {
  const char *v = std::getenv(name);
  return v ? v : fallback;
}

// The tree's path, from the fetch script's last line of output.
static std::string FetchTree(const std::string &src, const std::string &bin) {
  std::string cmd = src + "/bench/fetch_ctree.sh " + bin + "/ctree";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return "";
  char line[4096];
  std::string last;
  while (fgets(line, sizeof line, p)) last = line;
  pclose(p);
  while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
  return last;
}

static bool IsCOrH(const fs::path &p) {
  std::string e = p.extension().string();
  return e == ".c" || e == ".C" || e == ".h" || e == ".H";
}

// Runs argv with standard output into outFile (in the current folder);
// returns the wall time in seconds, or -1 when it could not run.
static double TimedRun(const std::vector<std::string> &args, const std::string &outFile) {
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(t1 - t0).count();
}

int main() {
  std::string src = Env("BV_SOURCE_DIR", "."), bin = Env("BV_BINARY_DIR", ".");
  std::string program = fs::absolute(bin + "/symindex/symindex").string();
  std::string tree = FetchTree(src, bin);
  if (tree.empty() || !fs::is_directory(tree)) {
    std::printf("symindex_bench: skipped (no C tree)\n");
    return 0;
  }
  fs::current_path(tree);

  // Every .c and .h file, and the folders that hold them, relative to the tree.
  std::vector<std::string> files;
  std::map<std::string, std::pair<bool, bool>> folders;  // folder -> has .c, has .h
  for (const auto &e : fs::recursive_directory_iterator(".")) {
    if (!e.is_regular_file() || !IsCOrH(e.path())) continue;
    std::string rel = e.path().lexically_relative(".").generic_string();
    files.push_back(rel);
    size_t slash = rel.rfind('/');
    auto &f = folders[slash == std::string::npos ? "" : rel.substr(0, slash + 1)];
    (e.path().extension() == ".c" || e.path().extension() == ".C" ? f.first : f.second) = true;
  }
  std::string list = bin + "/ctree-files.txt";
  {
    std::ofstream out(list);
    for (const std::string &f : files) out << f << "\n";
  }

  std::vector<std::string> symArgs{program, "-D", "-S"};
  for (const auto &[dir, has] : folders) {
    if (has.first) symArgs.push_back(dir + "*.c");
    if (has.second) symArgs.push_back(dir + "*.h");
  }
  std::string symOut = bin + "/ctree-symindex.txt", ctagsOut = bin + "/ctree-ctags.txt";
  double tSym = TimedRun(symArgs, symOut);
  double tCtags = TimedRun({"ctags", "-x", "--c-kinds=fp", "-L", list}, ctagsOut);
  if (tSym < 0) {
    std::printf("symindex_bench: symindex failed (%s)\n", program.c_str());
    return 1;
  }
  if (tCtags < 0) {  // no comparison, but the other benchmarks still run
    std::printf("symindex_time: %.3f s\n", tSym);
    std::printf("symindex_bench: ctags failed or missing (Debian package universal-ctags)\n");
    return 0;
  }

  // symindex: definition tags "file n:\t[name]..."; headers count the files.
  std::set<std::pair<std::string, std::string>> tagged;
  size_t symFiles = 0;
  {
    std::ifstream in(symOut);
    for (std::string line; std::getline(in, line);) {
      if (line.compare(0, 8, "/****** ") == 0) symFiles++;
      size_t tab = line.find(":\t[");
      size_t close = line.find(']', tab == std::string::npos ? 0 : tab);
      size_t blank = line.rfind(' ', tab);
      if (tab == std::string::npos || close == std::string::npos || blank == std::string::npos) continue;
      tagged.insert({line.substr(0, blank), line.substr(tab + 3, close - tab - 3)});
    }
  }
  // ctags -x: "name kind line file pattern"; kind "function" are definitions.
  size_t functions = 0, found = 0;
  {
    std::ifstream in(ctagsOut);
    for (std::string line; std::getline(in, line);) {
      std::istringstream w(line);
      std::string name, kind, number, file;
      if (!(w >> name >> kind >> number >> file) || kind != "function") continue;
      functions++;
      found += tagged.count({file, name});
    }
  }

  std::printf("symindex_files: %zu files\n", symFiles);
  std::printf("ctags_files: %zu files\n", files.size());
  std::printf("symindex_time: %.3f s\n", tSym);
  std::printf("ctags_time: %.3f s\n", tCtags);
  std::printf("ctags_over_symindex: %.2f x\n", tSym > 0 ? tCtags / tSym : 0.0);
  std::printf("ctags_functions: %zu functions\n", functions);
  std::printf("functions_also_tagged: %zu functions\n", found);
  std::printf("functions_also_tagged_share: %.1f %%\n", functions ? 100.0 * (double)found / (double)functions : 0.0);
  return 0;
}
