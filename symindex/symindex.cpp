// symindex -- the tag-file builder: reads the command line, walks the files
// each argument names and runs the C or the assembler scanner over every file
// found, printing one tag line per function definition, macro, struct or class
// and assembler procedure (or, in prototype mode, the definition lines).
//
// State:
//   Opt  -- the options, set once from the command line;
//   Scan -- the file being scanned: its bytes, line number, tag count, the
//           block-comment state, the current function and its called names.
// Invariants:
//   (1) a line buffer holds at most LINE_PIECE bytes and its terminator: lines
//       are read in pieces, and a longer line counts as several lines;
//   (2) Scan.called holds at most CALLED_MAX names of at most CALLED_LEN bytes;
//   (3) Scan.func is empty outside a function.
// The rules are textual: a scanner looks at one line at a time (and, for a
// definition candidate, at the next lines for its '{'); it does not parse C.
// Where the bytes go is the caller's (SymOutput); the system side is symio.
#include "symindex/symindex.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wstr.h"
#include "symindex/symio.h"

MODULE_ID("symindex", 3);

enum {
  LINE_PIECE = 511,    // longest piece of a line read at once
  MAX_OPTIONS = 50,    // options beyond these are not read
  CALLED_MAX = 500,    // called-name list of -F
  CALLED_LEN = 29,     // bytes kept of a called name
  LOOKAHEAD = 20,      // lines searched for the '{' of a definition
  COMMENT_HIDES = 15,  // lines an unclosed block comment hides
  COLOR_DEFINITION = 35,
  COLOR_MACRO = 32,    // also call lines
};

static struct {
  bool allDefines;   // -D
  bool structs;      // -S
  bool forceC;       // -C
  bool forceAsm;     // -A
  bool echoErr;      // -E
  bool calls;        // -F
  bool listing;      // -L
  bool bareName;     // -P
  bool lowerName;    // -U
  bool prototypes;   // -;
  bool noLookAhead;  // -{
} Opt;

static struct {
  std::string text;     // the whole file, read at once
  size_t at;            // where the next piece starts
  std::string locName;  // file name of the location
  int line;             // 1-based number of the last piece read
  int count;            // tags counted for the count line
  bool inComment;       // a block comment is open
  int commentLines;     // lines hidden since it opened
  char func[LINE_PIECE + 1];  // current function, "" outside one (3)
  char called[CALLED_MAX][CALLED_LEN + 1];
  int nCalled;
} Scan;

static const SymOutput *Out;

static const char *const Keywords[] = {"for", "if", "return", "sizeof", "switch", "while", "else"};

// --- output ------------------------------------------------------------------

static void Put(int stream, const char *p, size_t n) { Out->write(stream, p, n); }
static void PutStr(int stream, const char *s) { Put(stream, s, strlen(s)); }

static void PutColor(int color) {
  char buf[16];
  int n = snprintf(buf, sizeof buf, "\033[%dm\r", color);
  Put(SYM_STDOUT, buf, (size_t)n);
}

// A tag line is built whole, then goes to standard output and, with -E, to
// standard error as well.
static std::string TagBuf;

static void TagBegin() {
  TagBuf.clear();
  if (Opt.prototypes) return;
  TagBuf += Scan.locName;
  TagBuf += ' ';
  TagBuf += std::to_string(Scan.line);
  TagBuf += ":\t";
}

static void TagEnd() {
  Put(SYM_STDOUT, TagBuf.data(), TagBuf.size());
  if (Opt.echoErr) Put(SYM_STDERR, TagBuf.data(), TagBuf.size());
}

// "<open><name><close>" into the tag line.
static void TagName(const char *open, const char *name, const char *close) {
  TagBuf += open;
  TagBuf += name;
  TagBuf += close;
}

// --- character classes ---------------------------------------------------------

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
static bool IsLineEnd(char c) { return c == '\0' || c == '\r' || c == '\n'; }
static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes of 0x80 and above never belong to a name: they are not letters here.
static bool IsIdentStart(char c) { return IsLetter(c) || c == '_'; }
static bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }
static bool IsAsmStart(char c) { return IsIdentStart(c) || c == '@' || c == '?' || c == '$'; }
static bool IsAsmChar(char c) { return IsAsmStart(c) || IsDigit(c); }

static const char *SkipBlanks(const char *p) {
  while (IsBlank(*p)) p++;
  return p;
}

// Up to 4 leading spaces (not tabs) are indentation.
static const char *SkipIndent(const char *p) {
  for (int i = 0; i < 4 && *p == ' '; i++) p++;
  return p;
}

static bool IsKeyword(const char *name) {
  for (const char *k : Keywords)
    if (strcmp(name, k) == 0) return true;
  return false;
}

// Copies the n bytes at p as a name into out (LINE_PIECE + 1 bytes).
static void CopyName(char *out, const char *p, size_t n) {
  memcpy(out, p, n);
  out[n] = '\0';
}

// --- C scanner: comments and strings --------------------------------------------

// Removes comments and blanks string contents in place (step 2 of the rules).
// Returns false when the line lies inside a block comment and is skipped.
static bool CleanLine(char *s) {
  if (Scan.inComment) {
    char *end = strstr(s, "*/");
    if (end) {
      memmove(s, end + 2, strlen(end + 2) + 1);
      Scan.inComment = false;
    } else if (Scan.commentLines < COMMENT_HIDES) {
      Scan.commentLines++;
      return false;
    } else {
      Scan.inComment = false;  // open too long: taken as closed, line is text
    }
  }
  // '/', '*' and '"' are never trail bytes, so a byte walk is safe here; it
  // skips straight to the next '/' or '"'.
  for (size_t i = strcspn(s, "/\""); s[i]; i += strcspn(s + i, "/\"")) {
    if (s[i] == '/' && s[i + 1] == '*') {
      char *end = strstr(s + i + 2, "*/");
      if (!end) {
        s[i] = '\0';
        Scan.inComment = true;
        Scan.commentLines = 0;
        break;
      }
      memmove(s + i, end + 2, strlen(end + 2) + 1);  // look again at i
    } else if (s[i] == '"') {
      char *close = strchr(s + i + 1, '"');
      if (!close) {
        s[i + 1] = '\0';
        break;
      }
      memset(s + i + 1, ' ', (size_t)(close - s - i - 1));
      i = (size_t)(close - s) + 1;
    } else {
      i++;
    }
  }
  return true;
}

// --- C scanner: the lines that are tags by their first words ---------------------

// With -S: "class" or "struct", blanks, a name, blanks, then '{' or ':'.
static bool StructTag(const char *t) {
  size_t k;
  if (strncmp(t, "class", 5) == 0) k = 5;
  else if (strncmp(t, "struct", 6) == 0) k = 6;
  else return false;
  if (!IsBlank(t[k])) return false;
  const char *name = SkipBlanks(t + k);
  if (!IsIdentStart(*name)) return false;
  const char *end = name;
  while (IsIdentChar(*end)) end++;
  const char *after = SkipBlanks(end);
  if (*after != '{' && *after != ':') return false;
  char buf[LINE_PIECE + 1];
  CopyName(buf, name, (size_t)(end - name));
  TagBegin();
  TagName("s[", buf, "]\r\n");
  TagEnd();
  return true;
}

// A line holding only '}' (trailing blanks allowed) ends the current function.
static bool IsClosingBrace(const char *t) {
  if (*t != '}') return false;
  t = SkipBlanks(t + 1);
  return IsLineEnd(*t) || (t[0] == '/' && t[1] == '*');
}

// "#define name": with -D, or when '(' follows the name directly, a macro tag.
// Returns true when the line is done.
static bool MacroTag(const char *s) {
  const char *p = SkipBlanks(s);
  if (*p != '#') return false;
  p = SkipBlanks(p + 1);
  if (strncmp(p, "define", 6) != 0 || !IsBlank(p[6])) return false;
  const char *name = SkipBlanks(p + 6);
  const char *end = name;
  while (IsIdentChar(*end)) end++;
  if (end == name || IsDigit(*name)) return false;
  if (!Opt.allDefines && *end != '(') return false;
  if (!Opt.prototypes) {
    char buf[LINE_PIECE + 1];
    CopyName(buf, name, (size_t)(end - name));
    if (Opt.listing) PutColor(COLOR_MACRO);
    TagBegin();
    TagName("d[", buf, "]\r\n");
    TagEnd();
    Scan.count++;
  }
  return true;
}

// --- C scanner: functions ------------------------------------------------------

// The name that the '(' at paren belongs to, and its class when it was written
// "Class::name".  The inner forms "(*name(", "(*name)(" and "(name)(" give the
// inner name.  False for no name or a keyword.
static bool NameOfParen(const char *s, const char *paren, char *name, char *cls) {
  cls[0] = '\0';
  const char *inner = paren + 1 + (paren[1] == '*');
  if (IsIdentStart(*inner)) {
    const char *end = inner;
    while (IsIdentChar(*end)) end++;
    bool pointer = paren[1] == '*';
    if ((pointer && *end == '(') || (end[0] == ')' && end[1] == '(')) {
      CopyName(name, inner, (size_t)(end - inner));
      return !IsKeyword(name);
    }
  }
  const char *end = paren;
  while (end > s && IsBlank(end[-1])) end--;
  const char *start = end;
  while (start > s && IsIdentChar(start[-1])) start--;
  if (start == end || IsDigit(*start)) return false;
  CopyName(name, start, (size_t)(end - start));
  if (IsKeyword(name)) return false;
  if (start - s >= 2 && start[-1] == ':' && start[-2] == ':') {
    const char *ce = start - 2, *cs = ce;
    while (cs > s && IsIdentChar(cs[-1])) cs--;
    if (cs < ce && !IsDigit(*cs)) CopyName(cls, cs, (size_t)(ce - cs));
  }
  return true;
}

// End of the line as the definition rules see it: just after its first '{'.
static const char *CutEnd(const char *s) {
  const char *brace = SjisStrChr(s, '{');
  return brace ? brace + 1 : s + strlen(s);
}

// A line whose last ')' (before the cut) is followed by ';' or ',' holds calls
// or a prototype.  A line with no ')' has its parameter list going on in the
// next line: that is a definition candidate, not a call.
static bool LooksLikeCall(const char *s) {
  const char *end = CutEnd(s);
  const char *close = nullptr;
  for (const char *p = s; p < end; p++)
    if (*p == ')') close = p;
  if (!close) return false;
  const char *after = close + 1;
  while (after < end && IsBlank(*after)) after++;
  return after < end && (*after == ';' || *after == ',');
}

// The next piece of the file into buf (size bytes), as fgets reads it: up to
// and including a LF, at most size - 1 bytes, terminated; false at the end.
static bool ReadPiece(char *buf, size_t size) {
  size_t left = Scan.text.size() - Scan.at;
  if (left == 0) return false;
  size_t n = left < size - 1 ? left : size - 1;
  const char *p = Scan.text.data() + Scan.at;
  const void *lf = memchr(p, '\n', n);
  if (lf) n = (size_t)((const char *)lf - p) + 1;
  memcpy(buf, p, n);
  buf[n] = '\0';
  Scan.at += n;
  return true;
}

// Reads up to LOOKAHEAD lines for a line holding '{' alone (after up to 4
// spaces; then only blanks before the line end, a '}' or a "/*").  The file
// position is restored in every case.
static bool BraceLineFollows() {
  size_t pos = Scan.at;
  bool found = false;
  char buf[LINE_PIECE + 1];
  for (int i = 0; i < LOOKAHEAD && ReadPiece(buf, sizeof buf); i++) {
    const char *t = SkipIndent(buf);
    if (*t != '{') continue;
    t = SkipBlanks(t + 1);
    if (IsLineEnd(*t) || *t == '}' || (t[0] == '/' && t[1] == '*')) {
      found = true;
      break;
    }
  }
  Scan.at = pos;
  return found;
}

// The definition test of a candidate line.
enum { NOT_DEFINITION, DEFINITION, DIRECTIVE };

static int DefinitionTest(const char *s) {
  // A '#' line is never a definition ("#define" was step 6); its scan ends.
  if (*SkipBlanks(s) == '#') return DIRECTIVE;
  const char *word = s;
  while (*word == ' ') word++;
  if (word - s > 3 || *word == '\t' || !IsIdentChar(*word)) return NOT_DEFINITION;
  const char *end = word;
  while (IsIdentChar(*end)) end++;
  if (word == s) {  // a label "name:" at the line start ("::" is fine)
    const char *after = SkipBlanks(end);
    if (after[0] == ':' && after[1] != ':') return NOT_DEFINITION;
  }
  char first[LINE_PIECE + 1];
  CopyName(first, word, (size_t)(end - word));
  if (IsKeyword(first)) return NOT_DEFINITION;
  if (SjisStrChr(end, '{') || Opt.noLookAhead || BraceLineFollows()) return DEFINITION;
  return NOT_DEFINITION;
}

// Prototype mode: the line (cut after its first '{') without its trailing line
// end and blanks; a final ')' becomes ")" or "void)" and ";" follows.
static void PrototypeLine(const char *s) {
  std::string t(s, (size_t)(CutEnd(s) - s));
  while (!t.empty() && (t.back() == '\r' || t.back() == '\n' || IsBlank(t.back()))) t.pop_back();
  if (!t.empty() && t.back() == ')') {
    t.pop_back();
    while (!t.empty() && IsBlank(t.back())) t.pop_back();
    t += (!t.empty() && t.back() == '(') ? "void)" : ")";
    t += ';';
  }
  t += "\r\n";
  TagBuf += t;
}

static void Definition(const char *s, const char *name, const char *cls) {
  strcpy(Scan.func, name);
  Scan.nCalled = 0;
  if (Opt.listing) PutColor(COLOR_DEFINITION);
  TagBegin();
  if (Opt.prototypes) {
    PrototypeLine(s);
  } else {
    TagName("[", name, "]");
    if (cls[0]) TagName(" ", cls, "::");
    TagBuf += "\r\n";
  }
  TagEnd();
  Scan.count++;
}

// -F: a call is listed once per function and name.
static void Call(const char *name) {
  for (int i = 0; i < Scan.nCalled; i++)
    if (strncmp(Scan.called[i], name, CALLED_LEN) == 0) return;
  int slot = Scan.nCalled < CALLED_MAX ? Scan.nCalled++ : CALLED_MAX - 1;  // full: overwrite the last
  snprintf(Scan.called[slot], sizeof Scan.called[slot], "%.*s", (int)CALLED_LEN, name);
  if (Opt.listing) PutColor(COLOR_MACRO);
  TagBegin();
  TagName("\t(", name, ")\r\n");
  TagEnd();
}

// Step 7: every '(' of the line, from left to right.
static void FunctionTags(const char *s, const char *t) {
  bool candidate = IsIdentStart(*t) || *SkipBlanks(s) == '#';
  int test = -1;  // the line's definition test, run at most once
  char name[LINE_PIECE + 1], cls[LINE_PIECE + 1];
  for (const char *p = strchr(s, '('); p; p = strchr(p + 1, '(')) {
    if (!NameOfParen(s, p, name, cls)) continue;
    if (candidate && test < 0) test = LooksLikeCall(s) ? NOT_DEFINITION : DefinitionTest(s);
    if (test == DIRECTIVE) return;
    if (test == DEFINITION) {
      Definition(s, name, cls);
      return;
    }
    if (!Opt.calls || !Scan.func[0]) return;
    Call(name);
  }
}

static void ScanCLine(char *s) {
  if (Opt.listing) {
    PutStr(SYM_STDOUT, "\033[m\r");
    PutStr(SYM_STDOUT, s);
  }
  if (!CleanLine(s)) return;
  const char *t = SkipIndent(s);
  if (Opt.structs && StructTag(t)) return;
  if (IsClosingBrace(t)) {
    Scan.func[0] = '\0';
    Scan.nCalled = 0;
    return;
  }
  if (MacroTag(s)) return;
  FunctionTags(s, t);
}

// --- assembler scanner ------------------------------------------------------------

// The first "proc" in s that stands alone as a word: not at the line start,
// no name-start character before it, no name character after it.
static const char *FindProcWord(const char *s, const char *word) {
  for (const char *p = strstr(s, word); p; p = strstr(p + 1, word))
    if (p > s && !IsAsmStart(p[-1]) && !IsAsmChar(p[4])) return p;
  return nullptr;
}

static void ScanAsmLine(char *s) {
  char *semi = strchr(s, ';');
  if (semi) *semi = '\0';
  const char *word = FindProcWord(s, "proc");
  if (!word) word = FindProcWord(s, "PROC");
  if (!word) return;
  const char *end = word;
  while (end > s && IsBlank(end[-1])) end--;
  const char *start = end;
  while (start > s && IsAsmChar(start[-1])) start--;
  if (start == end || !IsAsmStart(*start)) return;
  char name[LINE_PIECE + 1];
  CopyName(name, start, (size_t)(end - start));
  TagBegin();
  if (Opt.prototypes) {
    TagBuf += s;
    if (semi) TagBuf += "\r\n";
  } else {
    TagBuf += 'a';
    if (name[0] == '_') TagName("[", name + 1, "]");
    TagName("[", name, "]\r\n");
  }
  TagEnd();
  Scan.count++;
}

// --- files --------------------------------------------------------------------------

// Assembler with -A, or by extension: the name's first '.' starts ".AS" or is
// exactly ".INC" (any case), unless -C is given.
static bool IsAssemblerFile(const char *name) {
  if (Opt.forceAsm) return true;
  if (Opt.forceC) return false;
  const char *dot = SjisStrChr(name, '.');
  if (!dot) return false;
  char ext[5] = {0};
  strncpy(ext, dot, 4);
  SjisStrUpr(ext);
  if (strncmp(ext, ".AS", 3) == 0) return true;
  return strlen(dot) == 4 && strcmp(ext, ".INC") == 0;
}

// The whole file into Scan.text (a read error ends it where it happened, as
// it ends a line-by-line read).
static void ReadWhole(FILE *fp) {
  Scan.text.clear();
  Scan.at = 0;
  setvbuf(fp, nullptr, _IONBF, 0);  // the chunks go straight in: no second copy, no size query
  char chunk[65536];
  for (size_t n = sizeof chunk; n == sizeof chunk;) {  // a short read is the end
    n = fread(chunk, 1, sizeof chunk, fp);
    Scan.text.append(chunk, n);
  }
}

static void ResetScan() {
  Scan.line = 0;
  Scan.count = 0;
  Scan.inComment = false;
  Scan.commentLines = 0;
  Scan.func[0] = '\0';
  Scan.nCalled = 0;
}

// One file found: header, scan, count line.  Returns 1 when it cannot be opened.
static int ScanFile(const std::string &dir, const char *name) {
  TagBuf = std::string("/****** ") + name + " ******/\r\n";
  TagEnd();
  std::string path = dir + name;
  FILE *fp = fopen(path.c_str(), "rb");
  if (!fp) {
    std::string msg = "エラー " + path + "\r\n";
    PutStr(SYM_STDERR, msg.c_str());
    return 1;
  }
  Scan.locName = Opt.bareName ? name : path;
  if (Opt.lowerName) SjisStrLwr(&Scan.locName[0]);
  ResetScan();
  ReadWhole(fp);
  fclose(fp);
  bool assembler = IsAssemblerFile(name);
  char line[LINE_PIECE + 1];
  bool lineStart = true;  // the piece begins a line: a long line's later pieces keep its number
  while (ReadPiece(line, sizeof line)) {
    if (lineStart) Scan.line++;
    lineStart = Scan.text[Scan.at - 1] == '\n';
    if (assembler) ScanAsmLine(line);
    else ScanCLine(line);
  }
  char msg[WPATH_BUF + 32];
  snprintf(msg, sizeof msg, "[ %-12s ]%3d個\r\n", name, Scan.count);
  PutStr(SYM_STDERR, msg);
  return 0;
}

// The directory part of a file argument: up to and including its last '/' or
// '\' (never a trail byte), else its drive "X:", else nothing.
static std::string DirectoryPart(const char *arg) {
  const char *slash = SjisStrRChr(arg, '/');
  const char *back = SjisStrRChr(arg, '\\');
  const char *sep = slash > back ? slash : back;
  if (sep) return std::string(arg, (size_t)(sep + 1 - arg));
  if (arg[0] && arg[1] == ':') return std::string(arg, 2);
  return std::string();
}

// Only ordinary and read-only files count as matches.
static bool IsPlainFile(const FindRecord *rec) {
  return (rec->attributes & (FATTR_DIRECTORY | FATTR_HIDDEN | FATTR_SYSTEM)) == 0;
}

// Every file a wildcard argument matches.  Returns 1 when the run must stop.
static int ScanArgument(const char *arg) {
  std::string dir = DirectoryPart(arg);
  FindRecord rec;
  bool any = false;
  int rc = 0;
  for (int more = FindFirst(arg, &rec) == 0; more && rc == 0; more = FindNext(&rec) == 0) {
    if (!IsPlainFile(&rec)) continue;
    any = true;
    rc = ScanFile(dir, rec.name);
  }
  FindEnd();
  if (!any) {
    std::string msg = std::string("ファイルが見つかりません[") + arg + "]\r\n";
    PutStr(SYM_STDERR, msg.c_str());
  }
  return rc;
}

// --- command line ----------------------------------------------------------------

static void Usage() {
  PutStr(SYM_STDOUT, "使い方：symindex [オプション] ファイル...\n");
  PutStr(SYM_STDOUT,
         "オプション:\n\t-D  #define をすべて出力\n\t-S  struct も出力\n"
         "\t-C  ファイルを強制的にｃ言語とみなす\n\t-A  ファイルを強制的にアセンブラとみなす\n");
  PutStr(SYM_STDOUT, "\nファイルは複数記述可、またワイルドカードも可\n");
}

// Sets the option of one letter; false for a letter not in the table.
static bool SetOption(char letter) {
  switch (letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter) {
    case 'D': Opt.allDefines = true; return true;
    case 'S': Opt.structs = true; return true;
    case 'C': Opt.forceC = true; return true;
    case 'A': Opt.forceAsm = true; return true;
    case 'E': Opt.echoErr = true; return true;
    case 'F': Opt.calls = true; return true;
    case 'L': Opt.listing = true; return true;
    case 'P': Opt.bareName = true; return true;
    case 'U': Opt.lowerName = true; return true;
    case ';': Opt.prototypes = true; return true;
    case '{': Opt.noLookAhead = true; return true;
    default: return false;
  }
}

static bool IsOption(const char *arg) {
  if (arg[0] == '-') return true;
  return arg[0] == '/' && !SymArgIsPath(arg);
}

int SymIndexRun(int argc, char **argv, const SymOutput *out) {
  Out = out;
  Opt = {};
  std::vector<const char *> options, files;
  for (int i = 1; i < argc; i++) {
    if (!IsOption(argv[i])) files.push_back(argv[i]);
    else if (options.size() < MAX_OPTIONS) options.push_back(argv[i]);
  }
  if (files.empty()) {
    Usage();
    return 0;
  }
  for (const char *o : options) {
    if (SetOption(o[1])) continue;
    Put(SYM_STDERR, &o[1], 1);
    PutStr(SYM_STDERR, " 使えないオプションがあります\n");
    return 1;
  }
  if (Out->binaryMode) Out->binaryMode();
  for (const char *f : files)
    if (ScanArgument(f)) return 1;
  if (Opt.listing) PutStr(SYM_STDOUT, "\033[m\r");
  return 0;
}
