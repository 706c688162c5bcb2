// Fuzz target for the string and path helpers over text from settings files
// and other programs: quoted words are taken apart inside their buffer, tab
// escapes round-trip, separators round-trip, normal paths stay within 269
// bytes with no separator left as '\', and wildcard matching ends.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/store/paths.h"
#include "editor/store/strutil.h"
#include "lib/wfnsplit.h"
#include "lib/wstr.h"

static void quotedWords(const std::string &text) {
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back(0);
  char *cursor = buf.data(), *end = buf.data() + buf.size();
  for (int step = 0; step <= (int)text.size(); step++) {
    char *before = cursor;
    char *word = ParseQuoted(&cursor);
    if (cursor < buf.data() || cursor >= end) abort();
    if (!word) return;
    if (word < buf.data() || word + strlen(word) >= end) abort();
    if (cursor == before) return;  // no closing quote: the word ran to the end
  }
  abort();  // every word moves the cursor forward
}

static void tabEscapes(const std::string &text) {
  std::vector<char> escaped(2 * text.size() + 1), back(text.size() + 1);
  EscapeTabs(escaped.data(), (int)escaped.size(), text.c_str());
  UnescapeTabs(back.data(), (int)back.size(), escaped.data());
  if (text != back.data()) abort();
}

// 1 when some '\' of p is a character of its own.
static bool hasBackslash(const char *p) {
  for (; *p; p++) {
    if (IsSjisLead((unsigned char)*p) && p[1]) {
      p++;
      continue;
    }
    if (*p == '\\') return true;
  }
  return false;
}

static void paths(const std::string &text) {
  char p[WPATH_BUF + 64];
  std::string cut = text.substr(0, WPATH_MAX - 1);
  strcpy(p, cut.c_str());
  if (!hasBackslash(p)) {
    ToBackslashes(p);
    if (cut != ToSlashes(p)) abort();
  }
  strcpy(p, cut.c_str());
  if (NormalizePath(p) == 0) {
    if (strlen(p) >= WPATH_MAX || hasBackslash(p)) abort();
  } else if (cut != p) {
    abort();  // a refused path stays as it was
  }
  strcpy(p, cut.c_str());
  AddTrailingSlash(p);
  if (strlen(p) >= WPATH_MAX) abort();
  size_t half = cut.size() / 2;
  MatchFileName(cut.substr(half).c_str(), cut.substr(0, half / 2).c_str(),
                cut.substr(half / 2, half - half / 2).c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text((const char *)data, size);
  text = text.substr(0, text.find('\0'));
  quotedWords(text);
  tabEscapes(text);
  paths(text);
  return 0;
}
