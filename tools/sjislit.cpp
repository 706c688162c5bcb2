// sjislit -- copies a UTF-8 C++ source with the text of its plain string and
// character literals turned into Shift-JIS octal escapes.
//
// The g++ builds turn "保存" into Shift-JIS bytes through -fexec-charset=CP932;
// clang has no such option, so its build (the coverage-guided fuzz targets)
// compiles copies made by this tool.  The copy holds the very bytes g++ would
// emit: the same iconv conversion (UTF-8 to CP932), written as \ooo.  Octal
// escapes end after three digits, so a digit that follows in the literal
// stays a character of its own (a hex escape would swallow it).
//
// Only literals without a prefix change: u8"" stays UTF-8 and L"" wide, as
// under g++; comments, raw strings and digit separators (1'000) are copied as
// they are.  Line numbers stay, and a #line names the original file, so
// diagnostics and sanitizer reports point into the real tree.
//
//   sjislit <in> <out>    writes <out> only when its content changes
#include <iconv.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

static int ReadFile(const std::string &path, std::string *out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 1;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return 0;
}

// UTF-8 run -> Shift-JIS bytes, each as \ooo.  1 when iconv cannot convert.
static int AppendEscaped(iconv_t cd, const std::string &utf8, std::string *out) {
  std::string sjis(utf8.size() * 2 + 8, '\0');
  char *in = const_cast<char *>(utf8.data()), *to = &sjis[0];
  size_t inLeft = utf8.size(), toLeft = sjis.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &to, &toLeft) == (size_t)-1) return 1;
  sjis.resize(sjis.size() - toLeft);
  for (unsigned char c : sjis) {
    char esc[5];
    std::snprintf(esc, sizeof esc, "\\%03o", c);
    *out += esc;
  }
  return 0;
}

static bool IsIdent(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// The literal body from src[i] (just past the opening quote) to the closing
// quote, converted; i ends past the closing quote.
static int CopyLiteral(iconv_t cd, const std::string &src, size_t &i, char quote, bool convert,
                       std::string *out) {
  while (i < src.size() && src[i] != quote && src[i] != '\n') {
    unsigned char c = (unsigned char)src[i];
    if (c == '\\' && i + 1 < src.size()) {  // an escape: its value is not converted
      *out += src.substr(i, 2);
      i += 2;
    } else if (c >= 0x80 && convert) {
      size_t j = i;
      while (j < src.size() && (unsigned char)src[j] >= 0x80) j++;
      if (AppendEscaped(cd, src.substr(i, j - i), out)) return 1;
      i = j;
    } else {
      *out += (char)c;
      i++;
    }
  }
  if (i < src.size() && src[i] == quote) *out += src[i++];
  return 0;
}

// R"delim( ... )delim": copied whole.
static void CopyRaw(const std::string &src, size_t &i, std::string *out) {
  size_t open = src.find('(', i);
  if (open == std::string::npos) return;
  std::string end = ")" + src.substr(i, open - i) + "\"";
  size_t close = src.find(end, open);
  size_t stop = close == std::string::npos ? src.size() : close + end.size();
  *out += src.substr(i, stop - i);
  i = stop;
}

static int Convert(iconv_t cd, const std::string &src, std::string *out) {
  size_t i = 0;
  while (i < src.size()) {
    char c = src[i];
    if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
      size_t e = src.find('\n', i);
      e = e == std::string::npos ? src.size() : e;
      *out += src.substr(i, e - i);
      i = e;
    } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
      size_t e = src.find("*/", i + 2);
      e = e == std::string::npos ? src.size() : e + 2;
      *out += src.substr(i, e - i);
      i = e;
    } else if (std::isdigit((unsigned char)c) ||
               (c == '.' && i + 1 < src.size() && std::isdigit((unsigned char)src[i + 1]))) {
      // A number, with its digit separators and exponent signs.
      size_t s = i++;
      while (i < src.size()) {
        char d = src[i];
        if ((d == '+' || d == '-') && std::strchr("eEpP", src[i - 1])) i++;
        else if (d == '\'' && i + 1 < src.size() && std::isalnum((unsigned char)src[i + 1])) i += 2;
        else if (IsIdent((unsigned char)d) || d == '.') i++;
        else break;
      }
      *out += src.substr(s, i - s);
    } else if (IsIdent((unsigned char)c)) {
      size_t s = i;
      while (i < src.size() && IsIdent((unsigned char)src[i])) i++;
      std::string word = src.substr(s, i - s);
      *out += word;
      if (i < src.size() && (src[i] == '"' || src[i] == '\'')) {
        // A prefixed literal: u8, u, U, L (kept as they are), R (raw).
        bool raw = !word.empty() && word.back() == 'R' && src[i] == '"';
        bool prefix = word == "u8" || word == "u" || word == "U" || word == "L" || word == "R" ||
                      word == "u8R" || word == "uR" || word == "UR" || word == "LR";
        if (prefix && raw) {
          *out += src[i++];
          CopyRaw(src, i, out);
        } else if (prefix) {
          char q = src[i];
          *out += src[i++];
          if (CopyLiteral(cd, src, i, q, false, out)) return 1;
        }
      }
    } else if (c == '"' || c == '\'') {
      *out += src[i++];
      if (CopyLiteral(cd, src, i, c, true, out)) return 1;
    } else {
      *out += c;
      i++;
    }
  }
  return 0;
}

static int ConvertFile(iconv_t cd, const std::string &inPath, const std::string &outPath) {
  std::string src, out, old;
  if (ReadFile(inPath, &src)) {
    std::fprintf(stderr, "sjislit: cannot read %s\n", inPath.c_str());
    return 1;
  }
  out = "#line 1 \"" + inPath + "\"\n";
  if (Convert(cd, src, &out)) {
    std::fprintf(stderr, "sjislit: %s: a literal has no Shift-JIS form\n", inPath.c_str());
    return 1;
  }
  if (ReadFile(outPath, &old) == 0 && old == out) return 0;  // keep its time: no rebuild
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(outPath).parent_path(), ec);
  std::ofstream f(outPath, std::ios::binary | std::ios::trunc);
  f << out;
  if (!f.flush()) {
    std::fprintf(stderr, "sjislit: cannot write %s\n", outPath.c_str());
    return 1;
  }
  return 0;
}

int main(int argc, char **argv) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == (iconv_t)-1) {
    std::fprintf(stderr, "sjislit: no UTF-8 to CP932 conversion\n");
    return 1;
  }
  int rc = 0;
  if (argc == 3) {
    rc = ConvertFile(cd, argv[1], argv[2]);
  } else {
    std::fprintf(stderr, "usage: sjislit <in> <out>\n");
    rc = 2;
  }
  iconv_close(cd);
  return rc;
}
