/*
 * Prepares scratch folders, builds paths, reads and writes whole files, and answers questions in
 * place of a user. Paths start from BV_BINARY_DIR or BV_SOURCE_DIR, falling back to the current
 * folder. ScriptAnswers loads a shared queue and installs ScriptedSink, which logs each question
 * and takes one answer for it, until ClearAskScript empties both and removes the sink.
 */
#include "tests/support/testutil.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lib/ask.h"

namespace fs = std::filesystem;

std::string TestTempDir(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  // Absolute also outside ctest, where the folder is the current one: tests
  // build drive and root paths from it.
  fs::path dir = (bin ? fs::path(bin) : fs::current_path()) / "testtmp" / name;
  std::error_code ec;
  // The error code keeps a failed removal from throwing; create_directories has none, so its
  // failure throws and ends the test.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  std::string s = dir.generic_string();
  return s;
}

std::string ShortTempDir(const char *name) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string tree = bin ? bin : ".";
  uint32_t h = 2166136261u;  // FNV-1a of the build tree: two trees never share a root
  for (unsigned char c : tree) h = (h ^ c) * 16777619u;
  char root[32];
#ifdef _WIN32
  std::snprintf(root, sizeof root, "C:/bv%06x", (unsigned)(h & 0xFFFFFF));
#else
  std::snprintf(root, sizeof root, "/tmp/bv%06x", (unsigned)(h & 0xFFFFFF));
#endif
  fs::path dir = fs::path(root) / name;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir.generic_string();
}

std::string SourcePath(const char *relative) {
  const char *src = std::getenv("BV_SOURCE_DIR");
  return (fs::path(src ? src : ".") / relative).generic_string();
}

std::string BuildPath(const char *relative) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string p = bin ? bin : ".";
  // An absolute Unix tree /b with "icons/x.dll" ends as Z:\b\icons\x.dll; a relative or
  // drive-letter tree gets no prefix.
  if (!p.empty() && p[0] == '/') p = "Z:" + p;
  p += "/";
  p += relative;
  for (char &c : p)
    if (c == '/') c = '\\';
  return p;
}

// Binary mode keeps CR LF pairs as stored; a file that can't be opened reads as an empty string.
std::string ReadWholeFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteWholeFile(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), (std::streamsize)bytes.size());
}

static std::deque<int> answers;
static std::vector<std::string> asked;

// The question is logged before the queue is checked, so one beyond the script still shows up in
// the log and gets ANSWER_CANCEL.
static int ScriptedSink(void *, const char *caption, const char *text, unsigned) {
  asked.push_back(std::string(caption ? caption : "") + "|" + (text ? text : ""));
  if (answers.empty()) return ANSWER_CANCEL;
  int a = answers.front();
  answers.pop_front();
  return a;
}

void ScriptAnswers(const std::vector<int> &list) {
  answers.assign(list.begin(), list.end());
  asked.clear();
  SetAskSink(ScriptedSink);
}

const std::vector<std::string> &AskedQuestions() { return asked; }

// Counts questions, not occurrences: a question holding the part twice adds one.
int AskedCount(const char *part) {
  int n = 0;
  for (const std::string &q : asked)
    if (q.find(part) != std::string::npos) n++;
  return n;
}

void ClearAskScript() {
  answers.clear();
  asked.clear();
  SetAskSink(nullptr);
}
