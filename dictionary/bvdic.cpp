// bvdic -- the dictionary library the editor loads when it is present
// (BVDIC.DLL beside the program).  It looks a word up in a small English
// word list of its own and in up to five dictionary files named by the
// editor (text files of "word<TAB>entry" lines, words compared without
// regard to case), can take English inflections off a word ("-s", "-es",
// "-ed", "-ing"), also lists idioms that begin with the word, and shows the
// result in its own pop-up window or writes it into the editor's buffer.
// DicMakeIndex writes an index of a dictionary file: one "word<TAB>offset"
// line per entry, sorted.
//
// Invariants:
//   (1) a result written into the caller's buffer never passes
//       RESULT_SIZE bytes and is always terminated;
//   (2) the pop-up's text (its window text) is the last result shown.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum { RESULT_SIZE = 0xFC00, DICTIONARIES = 5, VERSION = 0x0100 };

struct Options {  // the editor's record, 96 bytes
  HWND owner;
  const char *names[DICTIONARIES];
  int english[DICTIONARIES];
  int use[DICTIONARIES];
  COLORREF text, back;
  int cellWidth;
  int keep;
  int idioms;
  HFONT font;
  int found;
  int fuzzy;
};
static_assert(sizeof(Options) == 96, "the editor's record");

struct Entry {
  const char *word, *text;
};
const Entry OwnWords[] = {
    {"apple", "名詞 りんご"},
    {"book", "名詞 本; 動詞 予約する"},
    {"dictionary", "名詞 辞書"},
    {"editor", "名詞 編集者; エディタ"},
    {"mail", "名詞 郵便; 動詞 郵送する"},
    {"e-mail", "名詞 電子メール"},
    {"take", "動詞 取る"},
    {"take off", "熟語 離陸する; 脱ぐ"},
    {"take over", "熟語 引き継ぐ"},
    {"text", "名詞 本文; テキスト"},
    {"window", "名詞 窓; ウィンドウ"},
    {"word", "名詞 単語"},
};

HWND Popup;
HINSTANCE Module;
std::string Shown;
const char PopupClass[] = "BVDICPOPUP";

bool sameWord(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return true;
}

bool startsWith(const std::string &text, const std::string &head) {
  return text.size() > head.size() && sameWord(text.substr(0, head.size()), head) &&
         text[head.size()] == ' ';
}

// The entries of one dictionary file, read whole (a stand-in needs no index).
std::vector<std::pair<std::string, std::string>> readFile(const char *name) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!name || !name[0]) return out;
  FILE *f = std::fopen(name, "rb");
  if (!f) return out;
  char line[1024];
  while (std::fgets(line, sizeof line, f)) {
    size_t n = std::strlen(line);
    while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    char *tab = std::strchr(line, '\t');
    if (!tab) continue;
    *tab = 0;
    out.push_back({line, tab + 1});
  }
  std::fclose(f);
  return out;
}

// The forms to look for: the word, and with English forms on its stems.
std::vector<std::string> forms(const std::string &word, bool english) {
  std::vector<std::string> f = {word};
  if (!english) return f;
  static const char *const endings[] = {"ing", "ed", "es", "s"};
  for (const char *e : endings) {
    size_t n = std::strlen(e);
    if (word.size() > n + 1 && sameWord(word.substr(word.size() - n), e))
      f.push_back(word.substr(0, word.size() - n));
  }
  return f;
}

void addMatches(const std::string &word, const std::string &entryWord, const std::string &text,
                const Options *o, bool english, std::vector<std::string> *lines) {
  for (const std::string &form : forms(word, english)) {
    if (sameWord(entryWord, form) || (o->idioms && startsWith(entryWord, form))) {
      lines->push_back(entryWord + "\t" + text);
      return;
    }
  }
}

std::vector<std::string> lookUp(const char *word, const Options *o, int max) {
  std::vector<std::string> lines;
  std::string w = word ? word : "";
  if (w.empty()) return lines;
  for (const Entry &e : OwnWords) addMatches(w, e.word, e.text, o, true, &lines);
  for (int i = 0; i < DICTIONARIES; i++) {
    if (!o->use[i] || !o->names[i]) continue;
    for (auto &entry : readFile(o->names[i]))
      addMatches(w, entry.first, entry.second, o, o->english[i] != 0, &lines);
  }
  if ((int)lines.size() > max) lines.resize(max);
  return lines;
}

LRESULT CALLBACK PopupProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      RECT r;
      GetClientRect(w, &r);
      HBRUSH b = CreateSolidBrush((COLORREF)GetWindowLongPtrA(w, GWLP_USERDATA));
      FillRect(dc, &r, b);
      DeleteObject(b);
      SetBkMode(dc, TRANSPARENT);
      HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
      InflateRect(&r, -3, -2);
      DrawTextA(dc, Shown.c_str(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS);
      SelectObject(dc, old);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: ShowWindow(w, SW_HIDE); return 0;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

void showPopup(const std::string &text, int x, int y, const Options *o) {
  if (!Popup) return;
  Shown = text;
  SetWindowTextA(Popup, text.c_str());
  SetWindowLongPtrA(Popup, GWLP_USERDATA, (LONG_PTR)(o->back ? o->back : RGB(255, 255, 225)));
  HDC dc = GetDC(Popup);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  RECT r = {0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(Popup, dc);
  SetWindowPos(Popup, HWND_TOPMOST, x, y + 4, r.right + 8, r.bottom + 6, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(Popup, nullptr, TRUE);
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Module = instance;
  return TRUE;
}

__declspec(dllexport) HWND InitDictionary() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PopupProc;
  wc.hInstance = Module;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = PopupClass;
  RegisterClassA(&wc);
  Popup = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, PopupClass, "", WS_POPUP | WS_BORDER, 0, 0,
                          10, 10, nullptr, nullptr, Module, nullptr);
  return Popup;
}

__declspec(dllexport) void EndDictionary() {
  if (Popup) DestroyWindow(Popup);
  Popup = nullptr;
  UnregisterClassA(PopupClass, Module);
}

// Looks word up; show 1: into the pop-up at (x, y), else into result
// (RESULT_SIZE bytes, lines separated by line feeds).  Nonzero when found.
__declspec(dllexport) int WINAPI DicStart(const char *word, const char *second, int x, int y, int show,
                                          int max, char *result, Options *o) {
  (void)second;
  if (!o) return 0;
  o->keep = 1;
  std::vector<std::string> lines = lookUp(word, o, max > 0 ? max : 1);
  o->found = lines.empty() ? 0 : 1;
  if (lines.empty()) return 0;
  std::string text;
  for (size_t i = 0; i < lines.size(); i++) text += (i ? "\n" : "") + lines[i];
  if (result) {
    size_t n = text.size() < RESULT_SIZE - 1 ? text.size() : RESULT_SIZE - 1;
    std::memcpy(result, text.data(), n);
    result[n] = 0;
  }
  if (show) showPopup(text, x, y, o);
  return 1;
}

__declspec(dllexport) int DicVersion(unsigned long *version) {
  if (version) *version = VERSION;
  return 1;
}

// The index of dictionary: its words, sorted, each with the entry's byte
// offset.  1 written, 0 not.
__declspec(dllexport) int DicMakeIndex(HWND owner, const char *dictionary, const char *index, int flag) {
  (void)owner;
  (void)flag;
  FILE *in = dictionary ? std::fopen(dictionary, "rb") : nullptr;
  if (!in) return 0;
  std::vector<std::pair<std::string, long>> words;
  char line[1024];
  long at = 0;
  while (std::fgets(line, sizeof line, in)) {
    char *tab = std::strchr(line, '\t');
    if (tab) words.push_back({std::string(line, tab), at});
    at = std::ftell(in);
  }
  std::fclose(in);
  std::sort(words.begin(), words.end());
  FILE *out = index ? std::fopen(index, "wb") : nullptr;
  if (!out) return 0;
  for (auto &w : words) std::fprintf(out, "%s\t%ld\r\n", w.first.c_str(), w.second);
  return std::fclose(out) == 0 ? 1 : 0;
}

}  // extern "C"
