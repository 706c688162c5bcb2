// The layers reach only downwards: the document store includes nothing of
// the command, window or search layers, and the command layer nothing of
// the window layer (what it needs from windows comes through its host
// records).  A scan of the sources' includes.  The same scan checks that
// the own message dialog is given its own flags, never a message box's
// style constants (ASK_ICONEXCLAMATION there means Help and Escape).
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Root() {
  std::string f = __FILE__;  // <root>/tests/host/layers_test.cpp
  for (int i = 0; i < 3; i++) f = f.substr(0, f.rfind('/'));
  return f;
}

void Walk(const std::string &dir, std::vector<std::string> *out) {
  DIR *d = opendir(dir.c_str());
  if (!d) return;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    if (e->d_type == DT_DIR) Walk(path, out);
    else if (name.size() > 2 && (name.substr(name.size() - 2) == ".h" ||
                                 (name.size() > 4 && name.substr(name.size() - 4) == ".cpp")))
      out->push_back(path);
  }
  closedir(d);
}

std::string Slurp(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(LayersTest, EachLayerIncludesOnlyTheLayersBelowIt) {
  const struct {
    const char *layer;
    const char *refused;  // include paths the layer may not name
  } rules[] = {
      {"editor/store", R"(#include\s+"editor/(commands|view|search)/)"},
      {"editor/commands", R"(#include\s+"editor/view/)"},
  };
  for (const auto &rule : rules) {
    std::vector<std::string> files;
    Walk(Root() + "/" + rule.layer, &files);
    EXPECT_GT(files.size(), 10u) << rule.layer;
    std::regex refused(rule.refused);
    for (const std::string &path : files) {
      std::string s = Slurp(path);
      std::smatch m;
      EXPECT_FALSE(std::regex_search(s, m, refused)) << path << " reaches up: " << m.str();
    }
  }
}

TEST(LayersTest, TheMessageDialogTakesItsOwnFlags) {
  std::vector<std::string> files;
  Walk(Root() + "/editor", &files);
  std::regex wrong(R"(MessageDialogPrintf(Owner)?\([^;]*\bASK_[A-Z0-9]+)");
  for (const std::string &path : files) {
    std::string s = Slurp(path);
    std::smatch m;
    EXPECT_FALSE(std::regex_search(s, m, wrong)) << path << ": " << m.str();
  }
}

}  // namespace
