// Every dialog the code opens has a template: each DoDialog call names its
// dialog by a DLG_ id of editor/resources/dlgids.h, each id is in the
// header's DIALOG_IDS list, each listed dialog has exactly one template in
// the scripts that bvw32.rc includes, and the controls listed for a dialog
// follow the id rule (dialog * 100 + n).  A scan of the sources, so a new
// dialog cannot be opened without its template.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Root() {
  std::string f = __FILE__;  // <root>/tests/host/dialogids_test.cpp
  for (int i = 0; i < 3; i++) f = f.substr(0, f.rfind('/'));
  return f;
}

std::string Read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Walk(const std::string &dir, const std::string &ext, std::vector<std::string> *out) {
  DIR *d = opendir(dir.c_str());
  if (!d) return;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    if (e->d_type == DT_DIR) Walk(path, ext, out);
    else if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
      out->push_back(path);
  }
  closedir(d);
}

struct Ids {
  std::map<std::string, int> value;                      // #define NAME number
  std::map<std::string, std::vector<std::string>> lists;  // DIALOG_IDS: dialog -> controls
};

Ids ReadHeader() {
  Ids ids;
  std::string h = Read(Root() + "/editor/resources/dlgids.h");
  std::regex def(R"(#define (\w+) (\d+))");
  for (std::sregex_iterator i(h.begin(), h.end(), def), end; i != end; ++i)
    ids.value[(*i)[1]] = std::stoi((*i)[2]);
  // DIALOG_IDS and the lists it takes in (MODEALL_DIALOG_IDS ...).
  std::regex head(R"(#define \w*DIALOG_IDS\(X\))");
  for (std::sregex_iterator d(h.begin(), h.end(), head), end; d != end; ++d) {
    size_t at = (size_t)d->position();
    std::string list = h.substr(at, h.find("\n\n", at) - at);
    std::regex entry(R"(X\((DLG_\w+),([^)]*)\))");
    for (std::sregex_iterator i(list.begin(), list.end(), entry); i != end; ++i) {
      std::vector<std::string> controls;
      std::string rest = (*i)[2];
      std::regex word(R"(\w+)");
      // A number is an offset from the control before it ("IDC_X + 3").
      for (std::sregex_iterator w(rest.begin(), rest.end(), word); w != end; ++w)
        if (!std::isdigit((unsigned char)(*w)[0].str()[0])) controls.push_back((*w)[0]);
      ids.lists[(*i)[1]] = controls;
    }
  }
  return ids;
}

TEST(DialogIdsTest, EveryDialogTheCodeOpensIsListed) {
  Ids ids = ReadHeader();
  ASSERT_GE(ids.lists.size(), 11u);
  std::vector<std::string> sources;
  Walk(Root() + "/editor", ".cpp", &sources);
  std::regex call(R"(\bDoDialog(Param)?\()");
  std::regex name(R"(\bDLG_\w+)");
  int calls = 0;
  for (const std::string &path : sources) {
    if (path.find("/editor/commands/dialog.cpp") != std::string::npos) continue;  // the road itself
    std::string text = Read(path);
    for (std::sregex_iterator i(text.begin(), text.end(), call), end; i != end; ++i) {
      size_t open = (size_t)(i->position() + i->length()), p = open;
      for (int depth = 1; p < text.size() && depth; p++)
        depth += text[p] == '(' ? 1 : text[p] == ')' ? -1 : 0;
      std::string args = text.substr(open, p - open);
      int named = 0;
      for (std::sregex_iterator n(args.begin(), args.end(), name); n != end; ++n, named++)
        EXPECT_TRUE(ids.lists.count((*n)[0])) << path << ": " << (*n)[0] << " has no template";
      EXPECT_GT(named, 0) << path << ": a DoDialog call without a DLG_ id: " << args;
      calls++;
    }
  }
  EXPECT_GE(calls, 8);
}

// The dialogs that do not go through DoDialog (the message dialog, the
// modeless ones) name their template by a listed DLG_ id too: none is
// built in memory out of the resource test's sight.
TEST(DialogIdsTest, DialogsOpenedDirectlyNameAListedTemplate) {
  Ids ids = ReadHeader();
  std::vector<std::string> sources;
  Walk(Root() + "/editor", ".cpp", &sources);
  std::regex call(R"(\b(DialogBox|CreateDialog)(Indirect)?ParamA?\()");
  std::regex named(R"(\bDLG_\w+)");
  int calls = 0;
  for (const std::string &path : sources) {
    if (path.find("/editor/commands/win32/dialogsys.cpp") != std::string::npos) continue;  // DoDialog's own
    std::string text = Read(path);
    for (std::sregex_iterator i(text.begin(), text.end(), call), end; i != end; ++i) {
      std::string rest = text.substr((size_t)(i->position() + i->length()), 200);
      std::smatch m;
      bool indirect = (*i)[2].matched;
      bool found = std::regex_search(rest, m, named) && rest.find(';') > (size_t)m.position();
      // A modeless page copied from its loaded template is the one indirect use.
      if (indirect && (*i)[1] == "CreateDialog") continue;
      EXPECT_TRUE(found && !indirect) << path << ": a dialog without a listed template: "
                                      << rest.substr(0, rest.find(';'));
      if (found) EXPECT_TRUE(ids.lists.count(m[0])) << path << ": " << m[0] << " is not listed";
      calls++;
    }
  }
  EXPECT_GE(calls, 3);
}

TEST(DialogIdsTest, EveryListedDialogHasOneTemplateInTheProgram) {
  Ids ids = ReadHeader();
  std::string main = Read(Root() + "/editor/resources/bvw32.rc");
  std::vector<std::string> scripts;
  Walk(Root() + "/editor/resources", ".rc", &scripts);
  std::map<std::string, int> templates;
  std::regex tmpl(R"((^|\n)(DLG_\w+) DIALOGEX)");
  for (const std::string &path : scripts) {
    std::string file = path.substr(path.rfind('/') + 1);
    std::string text = Read(path);
    bool has = false;
    for (std::sregex_iterator i(text.begin(), text.end(), tmpl), end; i != end; ++i, has = true)
      templates[(*i)[2]]++;
    if (has) {
      EXPECT_NE(std::string::npos, main.find("editor/resources/" + file)) << file;
    }
  }
  for (const auto &d : ids.lists) EXPECT_EQ(1, templates[d.first]) << d.first;
  for (const auto &t : templates) EXPECT_TRUE(ids.lists.count(t.first)) << t.first << " unlisted";
}

TEST(DialogIdsTest, ControlIdsFollowTheRule) {
  Ids ids = ReadHeader();
  // Kinds of a dialog that borrow its controls (and keep their own topics);
  // the resident list's preview has the file selector preview's controls;
  // the format list's save mode is its load mode.
  std::map<int, int> borrows = {{296, 213}, {297, 213}, {295, 277}, {274, 273}};
  // Dialogs that have controls of their own and share another's besides
  // (the replace dialog: the find dialog's field and boxes; the editor-wide
  // settings host: the format host's page list; the editor-wide pages of
  // short-cut files, the input method and dictionaries: the help page's
  // file-manager button; the format text page: the format help page's; one
  // tool-bar button: the binding's command choice).
  std::map<int, int> shares = {{207, 205}, {209, 208}, {227, 282}, {251, 236},
                               {252, 236}, {253, 236}, {243, 246}};
  std::set<std::string> shared = {"IDOK", "IDCANCEL", "IDYES", "IDNO", "IDC_DLG_HELP",
                                  "IDC_DLG_STATUS"};
  EXPECT_EQ(7501, ids.value["IDC_DLG_HELP"]);
  EXPECT_EQ(500, ids.value["IDC_DLG_STATUS"]);
  for (const auto &d : ids.lists) {
    ASSERT_TRUE(ids.value.count(d.first)) << d.first;
    int dialog = ids.value[d.first];
    int owner = borrows.count(dialog) ? borrows[dialog] : dialog;
    for (const std::string &c : d.second) {
      if (shared.count(c)) continue;
      ASSERT_TRUE(ids.value.count(c)) << c;
      int of = ids.value[c] / 100;
      if (shares.count(dialog) && shares[dialog] == of) continue;
      EXPECT_EQ(owner, of) << d.first << " " << c;
    }
  }
}

}  // namespace
