// bench_symindex -- the symindex program against universal-ctags over a real C
// tree (the GNU C library's sources, unpacked by fetch_ctree.sh under the
// build folder): `symindex -D -S` over every .c and .h file given as an
// explicit file list and as one "dir/*.c" and "dir/*.h" pattern per folder,
// and over the largest folder alone both ways, each against
// `ctags -x --c-kinds=fp` over the same files (`-L` list).  The two programs
// run in turn and the figures are medians.  Checked: symindex scans every
// file (one header each), the list and the patterns give the same tag lines,
// and how many of ctags' function definitions symindex also tags (same file,
// same name) is printed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

#include "bench/benchutil.h"

namespace fs = std::filesystem;
extern char **environ;

static std::string Env(const char *name, const char *fallback) {
  const char *v = std::getenv(name);
  return v ? v : fallback;
}

// The tree's path, from the fetch script's last line of output.
static std::string FetchTree(const std::string &src, const std::string &bin) {
  std::string cmd = "'" + src + "/bench/fetch_ctree.sh' '" + bin + "/ctree'";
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

// The tag lines of a symindex output, sorted (the order of the files differs
// between a list and patterns), and the number of file headers.
static std::vector<std::string> TagLines(const std::string &path, size_t *headers) {
  std::vector<std::string> v;
  std::ifstream in(path);
  *headers = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 8, "/****** ") == 0) (*headers)++;
    else v.push_back(line);
  }
  std::sort(v.begin(), v.end());
  return v;
}

static const int RUNS = 5;

// symindex with symArgs against ctags over the list file; false when a run
// failed or symindex did not scan `files` files.
static bool Compare(const std::string &name, const std::vector<std::string> &symArgs,
                    const std::string &list, size_t files, const std::string &symOut,
                    const std::string &ctagsOut) {
  BenchFigures f;
  bool ok = BenchPaired(
      RUNS, [&] { return TimedRun(symArgs, symOut); },
      [&] { return TimedRun({"ctags", "-x", "--c-kinds=fp", "-L", list}, ctagsOut); }, &f);
  if (!ok) {
    std::printf("symindex_%s: symindex or ctags failed (ctags: Debian package universal-ctags)\n",
                name.c_str());
    return false;
  }
  size_t headers = 0;
  TagLines(symOut, &headers);
  if (headers != files) {
    std::printf("symindex_%s: scanned %zu of %zu files\n", name.c_str(), headers, files);
    return false;
  }
  BenchReport("symindex_" + name, "ctags_" + name, f);
  std::printf("symindex_%s_files: %zu files\n", name.c_str(), files);
  double e = BenchMedian(f.engine), p = BenchMedian(f.peer);
  std::printf("ctags_over_symindex_%s: %.2f x\n", name.c_str(), e > 0 ? p / e : 0.0);
  return true;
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
  std::map<std::string, std::vector<std::string>> byFolder;
  for (const auto &e : fs::recursive_directory_iterator(".")) {
    if (!e.is_regular_file() || !IsCOrH(e.path())) continue;
    std::string rel = e.path().lexically_relative(".").generic_string();
    files.push_back(rel);
    size_t slash = rel.rfind('/');
    std::string folder = slash == std::string::npos ? "" : rel.substr(0, slash + 1);
    auto &f = folders[folder];
    (e.path().extension() == ".c" || e.path().extension() == ".C" ? f.first : f.second) = true;
    byFolder[folder].push_back(rel);
  }
  auto writeList = [&](const std::string &path, const std::vector<std::string> &v) {
    std::ofstream out(path);
    for (const std::string &f : v) out << f << "\n";
  };
  std::string list = bin + "/ctree-files.txt";
  writeList(list, files);

  std::vector<std::string> listArgs{program, "-D", "-S"}, patternArgs{program, "-D", "-S"};
  listArgs.insert(listArgs.end(), files.begin(), files.end());
  for (const auto &[dir, has] : folders) {
    if (has.first) patternArgs.push_back(dir + "*.c");
    if (has.second) patternArgs.push_back(dir + "*.h");
  }
  std::string listOut = bin + "/ctree-symindex-list.txt", symOut = bin + "/ctree-symindex.txt";
  std::string ctagsOut = bin + "/ctree-ctags.txt";
  if (!Compare("list", listArgs, list, files.size(), listOut, ctagsOut) ||
      !Compare("patterns", patternArgs, list, files.size(), symOut, ctagsOut))
    return 1;
  size_t h1, h2;
  if (TagLines(listOut, &h1) != TagLines(symOut, &h2)) {
    std::printf("symindex_bench: the file list and the patterns gave different tags\n");
    return 1;
  }
  std::printf("symindex_list_and_patterns_agree: 1 yes\n");

  // the largest folder alone
  std::string big;
  for (const auto &[dir, v] : byFolder)
    if (big.empty() || v.size() > byFolder[big].size()) big = dir;
  const std::vector<std::string> &bigFiles = byFolder[big];
  std::string bigList = bin + "/ctree-folder.txt";
  writeList(bigList, bigFiles);
  std::vector<std::string> bigListArgs{program, "-D", "-S"}, bigPatternArgs{program, "-D", "-S"};
  bigListArgs.insert(bigListArgs.end(), bigFiles.begin(), bigFiles.end());
  if (folders[big].first) bigPatternArgs.push_back(big + "*.c");
  if (folders[big].second) bigPatternArgs.push_back(big + "*.h");
  std::printf("symindex_folder: %s\n", big.c_str());
  if (!Compare("folder_list", bigListArgs, bigList, bigFiles.size(), listOut, ctagsOut) ||
      !Compare("folder_patterns", bigPatternArgs, bigList, bigFiles.size(), symOut,
               ctagsOut))
    return 1;

  // how much of ctags' function list symindex finds (over the whole tree)
  TimedRun({"ctags", "-x", "--c-kinds=fp", "-L", list}, ctagsOut);
  std::set<std::pair<std::string, std::string>> tagged;
  TimedRun(patternArgs, symOut);
  {
    std::ifstream in(symOut);
    for (std::string line; std::getline(in, line);) {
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
  std::printf("ctags_functions: %zu functions\n", functions);
  std::printf("functions_also_tagged: %zu functions\n", found);
  std::printf("functions_also_tagged_share: %.1f %%\n", functions ? 100.0 * (double)found / (double)functions : 0.0);
  return 0;
}
