// lang -- the macro language of BVWMAC32.DLL: a small BASIC.  A file is read
// whole, cut into tokens and compiled into a flat list of statements (one
// statement per ExecMacro1) whose expressions are trees of typed nodes; the
// editor's names come from the symbol table given to InitMacro.
//
// The language:
//   ' comment to the end of the line; statements end at a line end or ':'
//   proc Name ... endproc          a procedure (no parameters; variables are
//                                  shared by every procedure of the run)
//   if e then ... [else ...] endif, or on one line: if e then s: s [else s]
//   while e ... wend;  end (the run);  return (the procedure)
//   name = e, name$ = e, Sys = e, Sys(i) = e   assignments
//   Name [arg, arg...]             a procedure of the file, an editor
//                                  procedure (arguments read by the editor
//                                  through MacroCalc) or a command
//   numbers: 32-bit, decimal or &H; "strings" with "" for a quote (0x5C is a
//   trail byte, never an escape); + - * / mod, = <> < > <= >= giving -1/0,
//   and or not (bitwise), + joins strings; Len Str$ Val Chr$ Asc Mid$ Left$
//   Right$ (positions in bytes, never cutting a double-byte character)
//
// Invariants:
//  1. A compiled Program never changes; the run state (Run) holds all that
//     a step changes, and a step that fails leaves the run finished.
//  2. Every node's type is fixed at compile time: a program that compiles
//     never meets a type mismatch except in editor procedure arguments.
//  3. Every string handed to the editor (MacroCalc) is in Run.given until
//     MacroFunction(MACRO_FN_FREE_STRING) or the run's end frees it.
#include "macro/lang.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lib/modid.h"

// Turns macro text into a Program and runs it one statement at a time for the editor. toicmain
// reads the file and MacroCompileSource has the Compiler tokenise and parse it, then leaves the
// Program's address and the entry statement in the caller's MacroContext. InitMacro must come
// before a compile, which looks editor names up in Lib.symbols, and MACRO_RUN_BEGIN before
// ExecMacro1, because Step works on the one shared Run, R. Editor names are reached through the
// callback, and an editor procedure fetches its arguments by calling MacroCalc from inside it.
// Compile errors travel as exceptions, run errors as the flag R.failed, which is tested after each
// callback.
MODULE_ID("lang", 1);

namespace {

const char VersionText[] = "BVWMAC32 macro library version 4.50";
// Most return addresses held at once: with 256 calls pending, the next S_CALL ends the run with a
// message, so endless recursion in a macro cannot grow the stack without bound.
const int CallDepthMax = 256;
const long FileMax = 1 << 20;

// Handed to the editor by MacroFunction as they stand. The parser does not read these lists: it
// compares against its own literals, so a new keyword has to be added in Statement and in
// Primary's Reserved as well.
const char *const StatementWords[] = {"proc", "endproc", "if",  "then",   "else",
                                      "endif", "while", "wend", "end", "return"};
const char *const FunctionWords[] = {"Len",  "Str$",  "Val", "Chr$", "Asc", "Mid$",
                                     "Left$", "Right$", "mod", "and", "or",  "not"};

// Lead and trail ranges of Shift_JIS. Single-byte katakana, 0xA1 to 0xDF, fall between the two
// lead ranges and so count as one character each.
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
// Setting bit 0x20 folds ASCII upper case onto lower case, so one range test covers both. Bytes
// from 0x80 up stay above 'z' and fail, which keeps double-byte characters out of names.
bool IsIdStart(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsIdChar(unsigned char c) { return IsIdStart(c) || (c >= '0' && c <= '9') || c == '_'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Changes ASCII letters only. Symbol keys, procedure names and T_NAME tokens all pass through
// here, which is what makes names case-blind; a lookup with text that was not lowered would miss.
std::string Lower(const std::string &s) {
  std::string r = s;
  for (char &c : r)
    if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
  return r;
}

// ---- tokens ---------------------------------------------------------------

enum TokKind { T_EOF, T_EOL, T_COLON, T_NUM, T_STR, T_NAME, T_OP };
struct Token {
  TokKind kind;
  // Both point into Program.text, so that text must not be changed or moved once it has been
  // tokenised. S_CALLSYS and Program.args keep such pointers for the whole life of the program.
  const char *pos, *end;  // in the program's text
  int line;
  int32_t number;
  std::string text;  // T_STR: the value; T_NAME: lower case; T_OP: the operator
};

// ---- the compiled program ---------------------------------------------------

enum NodeKind { N_NUM, N_STR, N_VAR, N_SYS, N_FUNC, N_NEG, N_NOT, N_BIN };
// The order must match the rows of Funcs in Compiler::Function, because the row number is stored
// in the node and switched on by Eval.
enum Func { F_LEN, F_STR, F_VAL, F_CHR, F_ASC, F_MID, F_LEFT, F_RIGHT };
// O_EQ to O_GE must stay together and in the order of the Ops table in Compiler::Compare, which
// computes the operator as O_EQ + k; Eval also recognises comparisons by that range.
enum Op { O_ADD, O_SUB, O_MUL, O_DIV, O_MOD, O_EQ, O_NE, O_LT, O_GT, O_LE, O_GE, O_AND, O_OR };
struct Node {
  Node() = default;
  Node(NodeKind k, bool str, int32_t n) : kind(k), isString(str), number(n) {}
  NodeKind kind = N_NUM;
  bool isString = false;
  // One number with a meaning set by kind: for N_BIN it is an Op, for N_VAR an index into
  // Run.numbers or Run.strings, depending on isString.
  int32_t number = 0;  // N_NUM; N_VAR slot; N_SYS symbol; N_FUNC function; N_BIN op
  std::string text;    // N_STR
  // Indexes rather than pointers, since Program.nodes may move its elements while the tree is
  // still being built. -1 marks an operand that is absent, such as the count of Mid$ when it is
  // left out.
  int a = -1, b = -1, c = -1;  // operands (node indexes); N_SYS a: index argument
};

enum StmtKind { S_NOP, S_LET, S_SETSYS, S_CALLSYS, S_CALL, S_IF, S_JUMP, S_RETURN, S_END };
struct Stmt {
  StmtKind kind;
  int line;
  // Jump targets are statement numbers. They are filled in late: S_IF and forward S_JUMP when the
  // block closes, S_CALL after the whole file has been parsed.
  int target = 0;     // S_LET slot, S_SETSYS/S_CALLSYS symbol, S_CALL/S_IF/S_JUMP statement
  int expr = -1;      // S_LET/S_SETSYS value, S_IF condition
  int index = -1;     // S_SETSYS index argument
  bool isString = false;
  const char *args = nullptr, *argsEnd = nullptr;  // S_CALLSYS argument text
};

struct ArgInfo {
  // Root of the argument's expression tree; its isString tells MacroCalc which form of result to
  // hand out.
  int node;
  // Where the argument's last token ends. MacroCalc moves the editor's pointer here, which is
  // before a following comma, so the editor has to step over the comma itself.
  const char *end;
};

struct Program {
  std::string name;
  std::string text;
  // Entry 0 is a filler, so an execution pointer of 0 can mean "no procedure" and a 0 in procs can
  // mean "declared but not compiled yet".
  std::vector<Stmt> stmts;  // from 1; 0 is never an entry
  std::vector<Node> nodes;
  std::map<std::string, uint32_t> procs;
  std::map<std::string, int> vars;  // lower-case name with its "$"
  std::vector<bool> varIsString;
  // Keyed by the address in text at which an argument's first token starts. This lets MacroCalc
  // find the compiled expression from nothing but the pointer the editor passes back.
  std::map<const char *, ArgInfo> args;
};

// ---- library state ------------------------------------------------------------

struct Symbol {
  // Position in the table given to InitMacro. Compiled statements and nodes keep this number, so a
  // program compiled against one table does not fit a different one.
  int index;
  uint32_t flags;
  bool command;  // an editor command: called without arguments
};

struct {
  MacroCallbackFn callback;
  std::map<std::string, Symbol> symbols;
  // Filled for each table entry, even one whose name is a duplicate, so that indexes stay in step
  // with the table.
  std::vector<int> codes;  // the callback code of each table index
  bool started;
  // Not owned: the program belongs to the context that holds it, and MACRO_RELEASE clears this
  // pointer before deleting.
  Program *last;  // the program compiled last (MacroGetExecPtr)
} Lib;

struct Run {
  Program *prog = nullptr;
  // Both arrays have an element for each variable slot, whatever its type, so a slot number
  // indexes either of them; varIsString tells which one is in use.
  std::vector<int32_t> numbers;
  std::vector<std::string> strings;
  // Statement numbers to go on from after a return. Only procedure calls push here; blocks are
  // plain jumps and need no stack.
  std::vector<uint32_t> stack;
  // Also serves as the check on what MacroFunction may free: a pointer not in this set is refused.
  std::set<MacroStringArg *> given;
  bool failed = false;
  int line = 0;
  int leaked = 0;  // strings the editor never gave back, freed at a run's end
} R;

// After MACRO_SHUTDOWN the callback is null; reads then give 0 or an empty string and reports go
// nowhere.
MacroValue Callback(int code, int op, MacroValue value, MacroValue arg) {
  return Lib.callback ? Lib.callback(code, op, value, arg) : 0;
}

// Sends the same line twice, once as status text and once as debug text. The message lives on this
// stack frame, so the receiver has to use or copy it during the call. The name is cut at 300
// bytes, which leaves room for the line and the reason.
void Report(const std::string &name, int line, const char *text) {
  char msg[600];
  std::snprintf(msg, sizeof msg, "%.300s(%d): %s", name.c_str(), line, text);
  Callback(-2, 0, (MacroValue)msg, 0);
  Callback(-3, 0, (MacroValue)msg, 0);
}

const char *EditorErrorText(int code) {
  switch (code) {
    case MACRO_ERR_TYPE: return "引数の型が違います";
    case MACRO_ERR_NO_ROOM: return "これ以上マクロを登録できません";
    case MACRO_ERR_COMMA: return "引数の間に , が必要です";
    case MACRO_ERR_RANGE: return "値が範囲外です";
    case MACRO_ERR_TOO_LONG: return "文字列が長すぎます";
    case MACRO_ERR_NOT_READABLE: return "読み出せない名前です";
    case MACRO_ERR_NOT_ASSIGNABLE: return "代入できない名前です";
    case MACRO_ERR_NOT_IN_AUTO: return "この自動マクロでは使えません";
    case MACRO_ERR_NO_DOCUMENT: return "編集ウィンドウがありません";
    case MACRO_ERR_READ_ONLY: return "この文書は編集できません";
    case MACRO_ERR_KEYWORD_FILE: return "キーワードファイルを読めません";
    case MACRO_ERR_STOPPED: return "マクロを中断しました";
    case MACRO_ERR_NOT_AVAILABLE: return "この名前はまだ使えません";
    default: return "実行エラー";
  }
}

// Only the first failure of a run is reported. Later ones, raised while Eval and Step back out,
// are dropped so that the message the user sees names the cause. It stops nothing by itself:
// callers must return or test R.failed.
void RunFail(const char *text) {
  if (R.failed) return;
  R.failed = true;
  Report(R.prog ? R.prog->name : std::string("macro"), R.line, text);
}

// ---- the compiler ---------------------------------------------------------------

struct CompileError {
  // Thrown by Fail and Tokenize and caught in MacroCompileSource, which discards the half-built
  // program.
  int line;
  std::string text;
};

class Compiler {
 public:
  explicit Compiler(Program *p) : p_(p) {}
  void Compile();

 private:
  Program *p_;
  std::vector<Token> toks_;
  size_t at_ = 0;
  struct Block {
    int kind;  // 0 proc, 1 if, 2 while
    // start is the statement a wend jumps back to. jump is the one statement whose target is still
    // open: the S_IF at first, and after an else the S_JUMP that skips the else part.
    int start, jump;
    int line;
    bool elseSeen;
  };
  std::vector<Block> blocks_;
  // Kept as pairs of statement number and name because a procedure may be called above its own
  // definition, when its statement number is not known yet.
  std::vector<std::pair<int, std::string>> calls_;  // S_CALL statements to resolve

  // Without a line it blames the next unread token. Callers pass the line explicitly when that
  // token may already be on a later line, as after an expression that ends its line.
  [[noreturn]] void Fail(const std::string &text, int line = -1) {
    throw CompileError{line >= 0 ? line : Peek().line, text};
  }
  // Reading past the end yields the last token, which is T_EOF, so the parser can look ahead
  // freely. Tokenize must have run first, as the clamp needs at least one token.
  const Token &Peek(size_t k = 0) const { return toks_[at_ + k < toks_.size() ? at_ + k : toks_.size() - 1]; }
  const Token &Next() {
    const Token &t = Peek();
    // T_EOF is not consumed, so a loop waiting for it will find it. The returned reference stays
    // valid because toks_ does not change after Tokenize.
    if (at_ < toks_.size() - 1) at_++;
    return t;
  }
  bool IsWord(const Token &t, const char *w) const { return t.kind == T_NAME && t.text == w; }
  bool IsOp(const Token &t, const char *op) const { return t.kind == T_OP && t.text == op; }
  bool AtStatementEnd() const {
    const Token &t = Peek();
    // "else" counts as an end because in a one-line if it may follow a statement with no colon
    // between them.
    return t.kind == T_EOL || t.kind == T_COLON || t.kind == T_EOF || IsWord(t, "else");
  }
  void Tokenize();
  int AddStmt(StmtKind kind, int line) {
    Stmt s;
    s.kind = kind;
    s.line = line;
    p_->stmts.push_back(s);
    return (int)p_->stmts.size() - 1;
  }
  int AddNode(Node n) {
    p_->nodes.push_back(n);
    return (int)p_->nodes.size() - 1;
  }
  int Var(const std::string &name) {
    // Gives a name its slot on first sight, whether it is assigned or only read, so variables need
    // no declaration. One read before any assignment gives 0 or an empty string, as
    // MACRO_RUN_BEGIN fills the slots so.
    auto it = p_->vars.find(name);
    if (it != p_->vars.end()) return it->second;
    int slot = (int)p_->varIsString.size();
    p_->vars[name] = slot;
    p_->varIsString.push_back(name.back() == '$');
    return slot;
  }
  void Statement(bool singleLineIf);
  void Line();
  void If(int line, bool singleLine);
  void Assignment(const Token &name);
  void CallStatement(const Token &name);
  int Expr();
  int OrExpr();
  int AndExpr();
  int NotExpr();
  int Compare();
  int Sum();
  int Term();
  int Unary();
  int Primary();
  int Function(const Token &name);
  int SysRead(const Token &name, const Symbol &s);
  void NeedNumber(int node, int line) {
    if (p_->nodes[node].isString) Fail("数値が必要です", line);
  }
  void NeedString(int node, int line) {
    if (!p_->nodes[node].isString) Fail("文字列が必要です", line);
  }
};

// Cuts the whole text into tokens before any parsing. Blanks and comments leave no token, but the
// line end after a comment does, so a comment still ends its statement. Each token starts after
// the blanks in front of it, the same rule MacroCalc uses to find an argument.
void Compiler::Tokenize() {
  const char *s = p_->text.c_str();
  int line = 1;
  while (true) {
    while (IsBlank(*s)) s++;
    Token t;
    t.pos = s;
    t.line = line;
    t.number = 0;
    unsigned char c = (unsigned char)*s;
    if (c == 0) {
      t.kind = T_EOF;
      t.end = s;
      toks_.push_back(t);
      return;
    }
    if (c == '\'') {
      while (*s && *s != '\n' && *s != '\r') s++;
      continue;
    }
    if (c == '\r' || c == '\n') {
      // CR LF, a lone CR and a lone LF each count as one line end. The token keeps the number of
      // the line it closes, as line is raised after it was copied.
      s += (c == '\r' && s[1] == '\n') ? 2 : 1;
      t.kind = T_EOL;
      line++;
    } else if (c == ':') {
      s++;
      t.kind = T_COLON;
    } else if (c == '"') {
      s++;
      t.kind = T_STR;
      while (true) {
        if (*s == 0 || *s == '\r' || *s == '\n') throw CompileError{line, "文字列が \" で閉じていません"};
        // A doubled quote stands for one: the first is stepped over and the second copied, so
        // "a""b" gives a"b. A single quote ends the string.
        if (*s == '"') {
          if (s[1] != '"') {
            s++;
            break;
          }
          s++;
        } else if (IsLead((unsigned char)*s) && IsTrail((unsigned char)s[1])) {
          t.text += *s++;
        }
        t.text += *s++;
      }
      // The length has to fit the 14 bits that lengthBits gives it when a string is handed to the
      // editor: 16383 bytes at most.
      if (t.text.size() > MACRO_STRING_MAX) throw CompileError{line, "文字列が長すぎます"};
    } else if (c >= '0' && c <= '9') {
      uint64_t v = 0;
      while (*s >= '0' && *s <= '9') {
        v = v * 10 + (uint64_t)(*s++ - '0');
        // Tested after each digit, so v cannot overflow however long the digit run is. The largest
        // decimal is 2147483647; the sign is a separate operator, so -2147483648 has to be written
        // &H80000000.
        if (v > 0x7FFFFFFF) throw CompileError{line, "数値が大きすぎます"};
      }
      t.kind = T_NUM;
      t.number = (int32_t)v;
    } else if (c == '&' && (s[1] == 'h' || s[1] == 'H')) {
      s += 2;
      uint64_t v = 0;
      int digits = 0;
      for (;; digits++, s++) {
        char d = *s;
        int x = d >= '0' && d <= '9' ? d - '0' : (d | 0x20) >= 'a' && (d | 0x20) <= 'f' ? (d | 0x20) - 'a' + 10 : -1;
        if (x < 0) break;
        v = v * 16 + (uint64_t)x;
        if (v > 0xFFFFFFFFu) throw CompileError{line, "数値が大きすぎます"};
      }
      if (!digits) throw CompileError{line, "&H の後に 16 進数が必要です"};
      t.kind = T_NUM;
      // Hexadecimal uses all 32 bits, and the top bit makes the number negative: &HFFFFFFFF is -1.
      t.number = (int32_t)(uint32_t)v;
    } else if (IsIdStart(c) || (c == '@' && IsIdStart((unsigned char)s[1]))) {
      const char *b = s++;
      while (IsIdChar((unsigned char)*s)) s++;
      // The "$" is part of the name, so a and a$ are two different variables.
      if (*s == '$') s++;
      t.kind = T_NAME;
      t.text = Lower(std::string(b, s));
    } else {
      // The two-character operators come first; otherwise "<=" would be cut into "<" and "=".
      static const char *const Ops[] = {"<>", "<=", ">=", "<", ">", "=", "+", "-", "*", "/", "(", ")", ","};
      t.kind = T_OP;
      for (const char *op : Ops)
        if (!std::strncmp(s, op, std::strlen(op))) {
          t.text = op;
          break;
        }
      if (t.text.empty()) {
        char msg[48];
        std::snprintf(msg, sizeof msg, "使えない文字があります (0x%02X)", c);
        throw CompileError{line, msg};
      }
      s += t.text.size();
    }
    t.end = s;
    toks_.push_back(t);
  }
}

// Works in three steps: collect the names of all procedures, parse line by line while emitting
// statements, then fill in the call targets. The names have to be known beforehand because
// CallStatement and Primary treat a procedure's name differently from a variable or an editor
// name.
void Compiler::Compile() {
  p_->stmts.resize(1);
  Tokenize();
  // The file's procedures first: a call may come before its procedure.
  for (size_t i = 0; i + 1 < toks_.size(); i++)
    if (IsWord(toks_[i], "proc") && (i == 0 || toks_[i - 1].kind == T_EOL || toks_[i - 1].kind == T_COLON) &&
        toks_[i + 1].kind == T_NAME)
      p_->procs[toks_[i + 1].text] = 0;
  while (Peek().kind != T_EOF) Line();
  if (!blocks_.empty()) {
    static const char *const Missing[] = {"endproc がありません", "endif がありません", "wend がありません"};
    // Names what is missing for the innermost open block, at the line where that block began; the
    // table is indexed by Block.kind.
    Fail(Missing[blocks_.back().kind], blocks_.back().line);
  }
  for (auto &c : calls_) p_->stmts[c.first].target = (int)p_->procs[c.second];
}

void Compiler::Line() {
  while (Peek().kind == T_EOL || Peek().kind == T_COLON) Next();
  if (Peek().kind == T_EOF) return;
  Statement(false);
  const Token &t = Peek();
  if (t.kind == T_EOL || t.kind == T_COLON || t.kind == T_EOF) return;
  Fail("文の終わりに余分なものがあります");
}

// Parses one statement and emits its code. With singleLineIf set, the words that open or close a
// block over several lines are refused, because the surrounding one-line if ends with its line and
// has no entry in blocks_.
void Compiler::Statement(bool singleLineIf) {
  const Token &t = Next();
  int line = t.line;
  // An if or while can only be opened inside a proc, so a non-empty blocks_ means a proc lies at
  // the bottom. Past the check on inProc, blocks_.back() therefore exists.
  bool inProc = !blocks_.empty();
  if (t.kind != T_NAME) Fail("文が必要です", line);
  if (t.text == "proc") {
    if (singleLineIf || inProc) Fail("proc は手続きの外に書きます", line);
    const Token &name = Next();
    if (name.kind != T_NAME || name.text[0] == '@') Fail("proc の後に名前が必要です", line);
    // The first pass stored 0 for each name; a nonzero value means that a body with this name was
    // already compiled.
    if (p_->procs[name.text]) Fail("同じ名前の proc がもうあります", line);
    p_->procs[name.text] = (uint32_t)p_->stmts.size();
    blocks_.push_back({0, AddStmt(S_NOP, line), 0, line, false});
    return;
  }
  if (!inProc) Fail("文は proc と endproc の間に書きます", line);
  if (t.text == "endproc") {
    if (singleLineIf || blocks_.back().kind != 0) Fail("endproc の前に閉じていないブロックがあります", line);
    blocks_.pop_back();
    // Returns even without a return statement, so a run does not fall into the next procedure. It
    // also ensures that a jump to the end of the last block lands on a real statement.
    AddStmt(S_RETURN, line);
    return;
  }
  if (t.text == "if") return If(line, singleLineIf);
  if (t.text == "else") {
    Block &b = blocks_.back();
    if (b.kind != 1 || b.elseSeen) Fail("else に対応する if がありません", line);
    // Ends the then part by jumping over the else part. With the S_IF at 5, a body at 6 and this
    // jump at 7, the S_IF now goes to 8 when false, and the jump waits for endif to get its
    // target.
    int jump = AddStmt(S_JUMP, line);
    p_->stmts[b.jump].target = (int)p_->stmts.size();
    b.jump = jump;
    b.elseSeen = true;
    return;
  }
  if (t.text == "endif") {
    if (singleLineIf || blocks_.back().kind != 1) Fail("endif に対応する if がありません", line);
    p_->stmts[blocks_.back().jump].target = (int)p_->stmts.size();
    blocks_.pop_back();
    return;
  }
  if (t.text == "while") {
    if (singleLineIf) Fail("while は 1 行の if に書けません", line);
    // Parsing the condition emits nodes but no statements, so start is the number of the S_IF
    // itself and each round tests the condition anew. With the S_IF at 5, a body at 6 and 7 and
    // wend's jump at 8, the jump goes to 5 and the S_IF leaves to 9.
    int start = (int)p_->stmts.size();
    int cond = Expr();
    NeedNumber(cond, line);
    int s = AddStmt(S_IF, line);
    p_->stmts[s].expr = cond;
    blocks_.push_back({2, start, s, line, false});
    return;
  }
  if (t.text == "wend") {
    if (singleLineIf || blocks_.back().kind != 2) Fail("wend に対応する while がありません", line);
    int s = AddStmt(S_JUMP, line);
    p_->stmts[s].target = blocks_.back().start;
    p_->stmts[blocks_.back().jump].target = (int)p_->stmts.size();
    blocks_.pop_back();
    return;
  }
  if (t.text == "end" || t.text == "return") {
    AddStmt(t.text == "end" ? S_END : S_RETURN, line);
    return;
  }
  if (IsWord(t, "then") || IsWord(t, "mod") || IsWord(t, "and") || IsWord(t, "or") || IsWord(t, "not"))
    Fail("文が必要です", line);
  const Token &after = Peek();
  bool hasIndex = IsOp(after, "(");
  auto sym = Lib.symbols.find(t.text);
  // "Sys(i) = e" is an assignment; "Proc (e)" a call with a bracketed argument.
  if (IsOp(after, "=") || (hasIndex && sym != Lib.symbols.end() && !(sym->second.flags & MSYM_CALL)))
    return Assignment(t);
  CallStatement(t);
}

// Handles both forms, told apart by whether a line end follows then. The block form only opens a
// Block and leaves the rest to else and endif; the one-line form is parsed to its end here and
// patches its own jumps, so it does not touch blocks_.
void Compiler::If(int line, bool singleLine) {
  int cond = Expr();
  NeedNumber(cond, line);
  if (!IsWord(Next(), "then")) Fail("if の後に then が必要です", line);
  int s = AddStmt(S_IF, line);
  p_->stmts[s].expr = cond;
  if (Peek().kind == T_EOL || Peek().kind == T_EOF) {  // the block form
    if (singleLine) Fail("1 行の if の中にブロックの if は書けません", line);
    blocks_.push_back({1, s, s, line, false});
    return;
  }
  // One line: statements up to the line end, perhaps an else part.
  int jump = s;
  bool elsePart = false;
  while (true) {
    Statement(true);
    if (Peek().kind == T_COLON) {
      Next();
      // A colon may also stand at the end of the line or right before else; in those cases no
      // further statement is parsed.
      if (Peek().kind != T_EOL && Peek().kind != T_EOF && !IsWord(Peek(), "else")) continue;
    }
    if (IsWord(Peek(), "else") && !elsePart) {
      Next();
      // For "if x then a: b else c" with the S_IF at 5, a is 6, b is 7, this jump 8 and c 9. The
      // S_IF gets target 9 here, and the jump gets 10 after the loop.
      int j = AddStmt(S_JUMP, line);
      p_->stmts[jump].target = (int)p_->stmts.size();
      jump = j;
      elsePart = true;
      continue;
    }
    break;
  }
  // A second else ends up here as surplus text, because elsePart lets only one through.
  if (Peek().kind != T_EOL && Peek().kind != T_EOF) Fail("文の終わりに余分なものがあります");
  p_->stmts[jump].target = (int)p_->stmts.size();
}

// Editor names are looked up first, so a macro cannot have a variable with the same name as an
// editor symbol. Types are settled here, so Step needs no check when it stores the value.
void Compiler::Assignment(const Token &name) {
  int line = name.line;
  auto sym = Lib.symbols.find(name.text);
  if (sym != Lib.symbols.end()) {
    const Symbol &s = sym->second;
    if (s.flags & MSYM_CALL) Fail("手続きには代入できません: " + name.text, line);
    int s_ = AddStmt(S_SETSYS, line);
    int index = -1;
    if (s.flags & (MSYM_NUMBER_ARG | MSYM_STRING_ARG)) {
      if (!IsOp(Next(), "(")) Fail("( が必要です", line);
      index = Expr();
      if (s.flags & MSYM_NUMBER_ARG) NeedNumber(index, line);
      else NeedString(index, line);
      if (!IsOp(Next(), ")")) Fail(") が必要です", line);
    }
    if (!IsOp(Next(), "=")) Fail("= が必要です", line);
    int value = Expr();
    bool str = p_->nodes[value].isString;
    // Whether the symbol takes a number or a string is read from its flags. The message
    // distinguishes a symbol that accepts only the other type from one that cannot be assigned at
    // all.
    if (!(s.flags & (str ? MSYM_SET_STRING : MSYM_SET_NUMBER)))
      Fail((s.flags & (MSYM_SET_STRING | MSYM_SET_NUMBER)) ? "型が合いません" : "代入できない名前です", line);
    Stmt &st = p_->stmts[s_];
    st.target = s.index;
    st.index = index;
    st.expr = value;
    st.isString = str;
    return;
  }
  if (name.text[0] == '@') Fail("名前が定義されていません: " + name.text, line);
  if (p_->procs.count(name.text)) Fail("proc の名前には代入できません: " + name.text, line);
  Next();  // "="
  int value = Expr();
  bool str = name.text.back() == '$';
  // The "$" at the end of the name alone decides the variable's type; numbers and strings are not
  // converted into each other, that takes Str$ or Val.
  if (p_->nodes[value].isString != str) Fail("型が合いません", line);
  int s = AddStmt(S_LET, line);
  p_->stmts[s].target = Var(name.text);
  p_->stmts[s].expr = value;
  p_->stmts[s].isString = str;
}

// A procedure of the file wins over an editor procedure or command of the same name. Its call is
// only recorded here and resolved at the end of Compile.
void Compiler::CallStatement(const Token &name) {
  int line = name.line;
  if (p_->procs.count(name.text)) {
    if (!AtStatementEnd()) Fail("proc には引数を渡せません", line);
    int s = AddStmt(S_CALL, line);
    calls_.push_back({s, name.text});
    return;
  }
  auto sym = Lib.symbols.find(name.text);
  if (sym == Lib.symbols.end()) Fail("名前が定義されていません: " + name.text, line);
  const Symbol &s = sym->second;
  if (!(s.flags & MSYM_CALL)) Fail("手続きではありません: " + name.text, line);
  int st = AddStmt(S_CALLSYS, line);
  p_->stmts[st].target = s.index;
  // Taken before a leading comma is skipped, so the editor sees that comma and can tell that the
  // first argument was left out. Without arguments both pointers stay on the token that ends the
  // statement.
  p_->stmts[st].args = Peek().pos;
  p_->stmts[st].argsEnd = Peek().pos;
  if (AtStatementEnd()) return;
  if (s.command) Fail("コマンドには引数を渡せません: " + name.text, line);
  // The arguments are compiled now and evaluated when the editor asks.  A
  // leading "," leaves the first one out (FontNameSize , size).
  if (IsOp(Peek(), ",")) Next();
  while (true) {
    const char *pos = Peek().pos;
    int node = Expr();
    // The token consumed last, which is the final one of the expression; blanks after it are not
    // included.
    const char *end = toks_[at_ - 1].end;
    p_->args[pos] = {node, end};
    p_->stmts[st].argsEnd = end;
    if (!IsOp(Peek(), ",")) break;
    Next();
  }
}

int Compiler::Expr() { return OrExpr(); }

// Lowest level of precedence. From here down the order is or, and, not, comparison, sum, term,
// sign, primary; each level calls the next tighter one and loops to group from the left. Both
// operands are evaluated at run time, with no short cut.
int Compiler::OrExpr() {
  int a = AndExpr();
  while (IsWord(Peek(), "or")) {
    int line = Next().line;
    int b = AndExpr();
    NeedNumber(a, line);
    NeedNumber(b, line);
    Node n{N_BIN, false, O_OR};
    n.a = a;
    n.b = b;
    a = AddNode(n);
  }
  return a;
}

int Compiler::AndExpr() {
  int a = NotExpr();
  while (IsWord(Peek(), "and")) {
    int line = Next().line;
    int b = NotExpr();
    NeedNumber(a, line);
    NeedNumber(b, line);
    Node n{N_BIN, false, O_AND};
    n.a = a;
    n.b = b;
    a = AddNode(n);
  }
  return a;
}

// Binds looser than a comparison, so not a = b means not (a = b). It calls itself to allow a
// repeated not.
int Compiler::NotExpr() {
  if (IsWord(Peek(), "not")) {
    int line = Next().line;
    int a = NotExpr();
    NeedNumber(a, line);
    Node n{N_NOT, false, 0};
    n.a = a;
    return AddNode(n);
  }
  return Compare();
}

int Compiler::Compare() {
  int a = Sum();
  static const char *const Ops[] = {"=", "<>", "<", ">", "<=", ">="};
  for (int k = 0; k < 6; k++)
    if (IsOp(Peek(), Ops[k])) {
      int line = Next().line;
      int b = Sum();
      // Two numbers or two strings may be compared, and the result is a number either way. Only
      // one comparison is taken, so in a < b < c the second "<" is left over and reported as an
      // error.
      if (p_->nodes[a].isString != p_->nodes[b].isString) Fail("型が合いません", line);
      Node n{N_BIN, false, O_EQ + k};
      n.a = a;
      n.b = b;
      return AddNode(n);
    }
  return a;
}

int Compiler::Sum() {
  int a = Term();
  while (IsOp(Peek(), "+") || IsOp(Peek(), "-")) {
    bool plus = Peek().text == "+";
    int line = Next().line;
    int b = Term();
    bool str = p_->nodes[a].isString;
    // "+" takes two numbers or two strings, "-" only numbers. The result has the operands' type,
    // which lets a$ + b$ + c$ chain.
    if (str != p_->nodes[b].isString || (str && !plus)) Fail("型が合いません", line);
    Node n{N_BIN, str, plus ? O_ADD : O_SUB};
    n.a = a;
    n.b = b;
    a = AddNode(n);
  }
  return a;
}

int Compiler::Term() {
  int a = Unary();
  while (IsOp(Peek(), "*") || IsOp(Peek(), "/") || IsWord(Peek(), "mod")) {
    int op = IsOp(Peek(), "*") ? O_MUL : IsOp(Peek(), "/") ? O_DIV : O_MOD;
    int line = Next().line;
    int b = Unary();
    NeedNumber(a, line);
    NeedNumber(b, line);
    Node n{N_BIN, false, op};
    n.a = a;
    n.b = b;
    a = AddNode(n);
  }
  return a;
}

// The sign binds tighter than "*", so -a * b is (-a) * b. A plus emits no node; it only insists on
// a number.
int Compiler::Unary() {
  if (IsOp(Peek(), "-") || IsOp(Peek(), "+")) {
    bool minus = Peek().text == "-";
    int line = Next().line;
    int a = Unary();
    NeedNumber(a, line);
    if (!minus) return a;
    Node n{N_NEG, false, 0};
    n.a = a;
    return AddNode(n);
  }
  return Primary();
}

// Resolves a name in a fixed order: reserved word, built-in function, editor symbol, procedure,
// and last a variable. The last case accepts what is left, so a misspelt name reads as a new
// variable with 0 or an empty string.
int Compiler::Primary() {
  const Token &t = Next();
  switch (t.kind) {
    case T_NUM: return AddNode(Node{N_NUM, false, t.number});
    case T_STR: {
      Node n{N_STR, true, 0};
      n.text = t.text;
      return AddNode(n);
    }
    case T_OP:
      if (t.text == "(") {
        int a = Expr();
        if (!IsOp(Next(), ")")) Fail(") が必要です", t.line);
        return a;
      }
      break;
    case T_NAME: {
      static const char *const Reserved[] = {"proc", "endproc", "if", "then", "else", "endif", "while",
                                             "wend", "end", "return", "mod", "and", "or", "not"};
      for (const char *w : Reserved)
        if (t.text == w) Fail("式が必要です", t.line);
      // An editor symbol wins over a built-in function of the same name. Any other name before "("
      // is taken as a function, since the language has no arrays.
      if (IsOp(Peek(), "(") && !Lib.symbols.count(t.text)) return Function(t);
      auto sym = Lib.symbols.find(t.text);
      if (sym != Lib.symbols.end()) return SysRead(t, sym->second);
      if (t.text[0] == '@') Fail("名前が定義されていません: " + t.text, t.line);
      if (p_->procs.count(t.text)) Fail("proc は式に書けません: " + t.text, t.line);
      Node n{N_VAR, t.text.back() == '$', Var(t.text)};
      return AddNode(n);
    }
    default: break;
  }
  Fail("式が必要です", t.line);
}

// Checks the arguments against the letters in Funcs: "snN" for Mid$ means a string, a number and a
// number that may be left out. An argument left out keeps its operand at -1.
int Compiler::Function(const Token &name) {
  static const struct {
    const char *name;
    bool result;  // string result
    const char *args;  // 'n' number, 's' string; upper case optional
  } Funcs[] = {{"len", false, "s"},     {"str$", true, "n"},  {"val", false, "s"},
               {"chr$", true, "n"},     {"asc", false, "s"},  {"mid$", true, "snN"},
               {"left$", true, "sn"},   {"right$", true, "sn"}};
  int f = -1;
  for (int k = 0; k < 8; k++)
    if (name.text == Funcs[k].name) f = k;
  if (f < 0) Fail("関数が定義されていません: " + name.text, name.line);
  Next();  // "("
  Node n{N_FUNC, Funcs[f].result, f};
  // The pointers go into the local node, which stays put while the Expr calls below append to
  // Program.nodes; pointers into that vector could dangle.
  int *slots[3] = {&n.a, &n.b, &n.c};
  const char *kinds = Funcs[f].args;
  for (int k = 0; kinds[k]; k++) {
    bool optional = kinds[k] == 'N';
    if (k > 0) {
      if (optional && IsOp(Peek(), ")")) break;
      if (!IsOp(Next(), ",")) Fail("引数の間に , が必要です", name.line);
    }
    int a = Expr();
    if (kinds[k] == 's') NeedString(a, name.line);
    else NeedNumber(a, name.line);
    *slots[k] = a;
  }
  if (!IsOp(Next(), ")")) Fail(") が必要です", name.line);
  return AddNode(n);
}

int Compiler::SysRead(const Token &name, const Symbol &s) {
  if (s.flags & MSYM_CALL) Fail("手続きは式に書けません: " + name.text, name.line);
  if (!(s.flags & (MSYM_GET_NUMBER | MSYM_GET_STRING))) Fail("読み出せない名前です: " + name.text, name.line);
  // A symbol flagged as readable both ways is read as a string, and Eval then takes the callback's
  // result for the address of a MacroStringResult.
  Node n{N_SYS, (s.flags & MSYM_GET_STRING) != 0, s.index};
  if (s.flags & (MSYM_NUMBER_ARG | MSYM_STRING_ARG)) {
    if (!IsOp(Next(), "(")) Fail("( が必要です", name.line);
    n.a = Expr();
    if (s.flags & MSYM_NUMBER_ARG) NeedNumber(n.a, name.line);
    else NeedString(n.a, name.line);
    if (!IsOp(Next(), ")")) Fail(") が必要です", name.line);
  }
  return AddNode(n);
}

// ---- the interpreter -----------------------------------------------------------

struct Value {
  // Only the member that fits the node's type is meaningful. Eval is handed fresh Values, and Chr$
  // relies on it, as it appends to s.
  int32_t n = 0;
  std::string s;
};

// Keeps the low 32 bits, so results too large for the language wrap: 2147483647 + 1 becomes
// -2147483648. Arithmetic is done in 64 bits first because signed overflow in C++ is undefined.
int32_t Wrap(int64_t v) { return (int32_t)(uint32_t)(uint64_t)v; }

// Byte positions that start a character of s, and its end.
std::vector<size_t> Starts(const std::string &s) {
  // The end is included, so the list is not empty even for an empty string. For A, a double-byte
  // character and B the starts are 0, 1, 3 and 4. A lead byte without a valid trail byte counts as
  // one character.
  std::vector<size_t> r;
  for (size_t i = 0; i < s.size();
       i += (IsLead((unsigned char)s[i]) && i + 1 < s.size() && IsTrail((unsigned char)s[i + 1])) ? 2 : 1)
    r.push_back(i);
  r.push_back(s.size());
  return r;
}
size_t StartAtOrAfter(const std::vector<size_t> &st, size_t pos) {
  for (size_t p : st)
    if (p >= pos) return p;
  return st.back();
}
size_t StartAtOrBefore(const std::vector<size_t> &st, size_t pos) {
  size_t best = 0;
  for (size_t p : st)
    if (p <= pos) best = p;
  return best;
}

bool Eval(int node, Value *out);

// Evaluates the index of an editor symbol and puts it in callback form: the number itself or the
// address of arg. Both idx and arg belong to the caller and must live until the callback returns,
// since arg points into idx. A result of 0 can be a real index, no index or a failure, so callers
// test R.failed.
MacroValue SysIndexArg(const Node &n, Value *idx, MacroStringArg *arg) {
  if (n.a < 0) return 0;
  if (!Eval(n.a, idx)) return 0;
  if (!R.prog->nodes[n.a].isString) return idx->n;
  arg->kind = MACRO_TYPE_STRING;
  arg->lengthBits = (uint16_t)(idx->s.size() & MACRO_STRING_LENGTH_MASK);
  arg->text = idx->s.c_str();
  return (MacroValue)arg;
}

int SymbolCode(int index) { return index < (int)Lib.codes.size() ? Lib.codes[index] : index; }

// Walks the tree recursively and writes the result to out; false means that the run has failed and
// out must not be used. Types were checked by the compiler, so each case reads only the member it
// needs.
bool Eval(int node, Value *out) {
  const Node &n = R.prog->nodes[node];
  switch (n.kind) {
    case N_NUM: out->n = n.number; return true;
    case N_STR: out->s = n.text; return true;
    case N_VAR:
      if (n.isString) out->s = R.strings[n.number];
      else out->n = R.numbers[n.number];
      return true;
    case N_SYS: {
      Value idx;
      MacroStringArg arg;
      MacroValue a = SysIndexArg(n, &idx, &arg);
      if (R.failed) return false;
      MacroValue v = Callback(SymbolCode(n.number), 0, 0, a);
      // The editor may have raised an error through MacroFunction during the callback, in which
      // case its result is not used.
      if (R.failed) return false;
      if (!n.isString) {
        out->n = (int32_t)v;
      } else {
        const MacroStringResult *r = (const MacroStringResult *)v;
        // Copied at once, by length and not up to a NUL. A null result or null text gives an empty
        // string.
        out->s = r && r->text ? std::string(r->text, r->length) : std::string();
      }
      return true;
    }
    case N_NEG: {
      Value a;
      if (!Eval(n.a, &a)) return false;
      out->n = Wrap(-(int64_t)a.n);
      return true;
    }
    case N_NOT: {
      Value a;
      if (!Eval(n.a, &a)) return false;
      out->n = ~a.n;
      return true;
    }
    case N_BIN: {
      Value a, b;
      if (!Eval(n.a, &a) || !Eval(n.b, &b)) return false;
      bool str = R.prog->nodes[n.a].isString;
      if (str && n.number == O_ADD) {
        if (a.s.size() + b.s.size() > MACRO_STRING_MAX) {
          RunFail("文字列が長すぎます");
          return false;
        }
        out->s = a.s + b.s;
        return true;
      }
      if (n.number >= O_EQ && n.number <= O_GE) {
        // Strings compare byte by byte as unsigned values, so upper case sorts before lower case.
        int c = str ? a.s.compare(b.s) : (a.n < b.n ? -1 : a.n > b.n ? 1 : 0);
        bool t = false;
        switch (n.number) {
          case O_EQ: t = c == 0; break;
          case O_NE: t = c != 0; break;
          case O_LT: t = c < 0; break;
          case O_GT: t = c > 0; break;
          case O_LE: t = c <= 0; break;
          default: t = c >= 0; break;
        }
        // True has all bits set, so the bitwise operators also work as logical ones: not -1 is 0
        // and not 0 is -1.
        out->n = t ? -1 : 0;
        return true;
      }
      switch (n.number) {
        case O_ADD: out->n = Wrap((int64_t)a.n + b.n); return true;
        case O_SUB: out->n = Wrap((int64_t)a.n - b.n); return true;
        case O_MUL: out->n = Wrap((int64_t)a.n * b.n); return true;
        case O_AND: out->n = a.n & b.n; return true;
        case O_OR: out->n = a.n | b.n; return true;
        default:
          if (b.n == 0) {
            RunFail("0 で割りました");
            return false;
          }
          // Done in 64 bits because -2147483648 / -1 does not fit in 32; it wraps back to
          // -2147483648. Division truncates toward zero and mod takes the sign of the left
          // operand, so -7 / 3 is -2 and -7 mod 3 is -1.
          out->n = Wrap(n.number == O_DIV ? (int64_t)a.n / b.n : (int64_t)a.n % b.n);
          return true;
      }
    }
    case N_FUNC: {
      Value a, b, c;
      if (!Eval(n.a, &a)) return false;
      if (n.b >= 0 && !Eval(n.b, &b)) return false;
      if (n.c >= 0 && !Eval(n.c, &c)) return false;
      switch (n.number) {
        case F_LEN: out->n = (int32_t)a.s.size(); return true;
        case F_STR: out->s = std::to_string(a.n); return true;
        case F_VAL: {
          // Reads an optional sign and then decimal or &H digits, stopping at the first other
          // character: " -12abc" gives -12 and text without digits gives 0. The mask keeps v
          // within 32 bits, so long digit runs wrap instead of failing.
          const char *p = a.s.c_str();
          while (IsBlank(*p)) p++;
          bool neg = *p == '-';
          if (*p == '-' || *p == '+') p++;
          int64_t v = 0;
          if (p[0] == '&' && (p[1] | 0x20) == 'h') {
            for (p += 2;; p++) {
              char d = *p;
              int x = d >= '0' && d <= '9' ? d - '0' : (d | 0x20) >= 'a' && (d | 0x20) <= 'f' ? (d | 0x20) - 'a' + 10 : -1;
              if (x < 0) break;
              v = (v * 16 + x) & 0xFFFFFFFF;
            }
          } else {
            for (; *p >= '0' && *p <= '9'; p++) v = (v * 10 + (*p - '0')) & 0xFFFFFFFF;
          }
          out->n = Wrap(neg ? -v : v);
          return true;
        }
        case F_CHR:
          if (a.n < 1 || a.n > 0xFFFF) {
            RunFail("Chr$ の値が範囲外です");
            return false;
          }
          // A value above 255 is a double-byte character with the lead byte on top: &H82A0 gives
          // the bytes 0x82 and 0xA0, and Asc turns them back into &H82A0.
          if (a.n > 0xFF) out->s += (char)(a.n >> 8);
          out->s += (char)(a.n & 0xFF);
          return true;
        case F_ASC: {
          const unsigned char *p = (const unsigned char *)a.s.c_str();
          // An empty string gives 0, the NUL that c_str ends with.
          out->n = a.s.size() >= 2 && IsLead(p[0]) ? p[0] * 256 + p[1] : p[0];
          return true;
        }
        default: {  // Mid$, Left$, Right$
          int32_t start = 1, count = b.n;
          if (n.number == F_MID) {
            start = b.n;
            // Without a count Mid$ runs to the end of the string or to 16383 bytes, whichever is
            // less.
            count = n.c >= 0 ? c.n : (int32_t)MACRO_STRING_MAX;
            if (start < 1) {
              RunFail("Mid$ の位置は 1 から数えます");
              return false;
            }
          }
          if (count < 0) {
            RunFail("文字数が負です");
            return false;
          }
          // Positions that fall inside a character are moved inward: the start goes forward, the
          // end back. With A, a double-byte character and B, Left$(s, 2) is A, Right$(s, 2) is B
          // and Mid$(s, 3, 1) is B. As from is itself a start and want is not below it, to cannot
          // come before from.
          std::vector<size_t> st = Starts(a.s);
          size_t len = a.s.size(), from, to;
          if (n.number == F_RIGHT) {
            from = StartAtOrAfter(st, (size_t)count >= len ? 0 : len - (size_t)count);
            to = len;
          } else {
            from = StartAtOrAfter(st, (size_t)start - 1 > len ? len : (size_t)start - 1);
            size_t want = from + (size_t)count > len ? len : from + (size_t)count;
            to = StartAtOrBefore(st, want);
          }
          out->s = a.s.substr(from, to - from);
          return true;
        }
      }
    }
  }
  return false;
}

void Finish(uint32_t *pointer) {
  *pointer = MACRO_EXEC_DONE;
  R.stack.clear();
}

void FreeGiven() {
  for (MacroStringArg *a : R.given) {
    delete[] a->text;
    delete a;
  }
  R.given.clear();
}

// The editor's argument pointer checked after an editor procedure returned.
bool ArgumentsUsed(const Stmt &s, const char *rest) {
  if (!rest) return false;  // reported by MacroCalc or the editor
  while (IsBlank(*rest)) rest++;
  // Blanks are skipped on both sides, so a pointer left right after the last argument compares
  // equal to the end. Anything less means the editor did not read all the arguments the macro
  // gave.
  const char *end = s.argsEnd;
  while (IsBlank(*end)) end++;
  if (rest < end) {
    RunFail("引数が多すぎます");
    return false;
  }
  return true;
}

// Runs the statement at *pointer and moves the pointer on: 0 means there is more to do, -1 that
// the run is over. A finished pointer is 0xFFFFFFFF, which the range test catches, so a further
// call just returns -1 again.
int Step(uint32_t *pointer) {
  Program *p = R.prog;
  if (!p || R.failed || *pointer == 0 || *pointer >= p->stmts.size()) {
    Finish(pointer);
    return -1;
  }
  const Stmt &s = p->stmts[*pointer];
  R.line = s.line;
  // The default successor; jumps, calls and returns replace it. It is stored only after the check
  // for failure at the end.
  uint32_t next = *pointer + 1;
  Value v;
  switch (s.kind) {
    case S_NOP: break;
    case S_LET:
      if (!Eval(s.expr, &v)) break;
      if (s.isString) R.strings[s.target] = v.s;
      else R.numbers[s.target] = v.n;
      break;
    case S_SETSYS: {
      Node n{N_SYS, false, s.target};
      n.a = s.index;
      Value idx;
      MacroStringArg arg;
      MacroValue a = SysIndexArg(n, &idx, &arg);
      if (R.failed || !Eval(s.expr, &v)) break;
      // A string value goes over as a plain NUL-terminated pointer into v, valid only during the
      // call.
      Callback(SymbolCode(s.target), 1, s.isString ? (MacroValue)v.s.c_str() : (MacroValue)v.n, a);
      break;
    }
    case S_CALLSYS: {
      // The editor advances this local pointer through MacroCalc; ArgumentsUsed then checks how
      // far it got.
      const char *src = s.args;
      Callback(SymbolCode(s.target), 0, 0, (MacroValue)&src);
      if (!R.failed) ArgumentsUsed(s, src);
      break;
    }
    case S_CALL:
      if (R.stack.size() >= (size_t)CallDepthMax) {
        RunFail("proc の呼び出しが深すぎます");
        break;
      }
      R.stack.push_back(next);
      next = (uint32_t)s.target;
      break;
    case S_IF:
      if (!Eval(s.expr, &v)) break;
      if (!v.n) next = (uint32_t)s.target;
      break;
    case S_JUMP: next = (uint32_t)s.target; break;
    case S_RETURN:
      // With no call pending this is the return of the entry procedure, which ends the run.
      if (R.stack.empty()) {
        Finish(pointer);
        return -1;
      }
      next = R.stack.back();
      R.stack.pop_back();
      break;
    case S_END: Finish(pointer); return -1;
  }
  if (R.failed) {
    Finish(pointer);
    return -1;
  }
  *pointer = next;
  return 0;
}

// The program's address is kept in the context from word 8 on. memcpy is used because it may take
// two words and the array is only aligned for 32-bit ones.
Program *ProgramOf(MacroContext *c) {
  Program *p = nullptr;
  std::memcpy(&p, &c->word[8], sizeof p);
  return p;
}
void SetProgram(MacroContext *c, Program *p) { std::memcpy(&c->word[8], &p, sizeof p); }

}  // namespace

// ---- the entry points -----------------------------------------------------------

int MacroCompileSource(const char *name, const char *text, size_t length, const char *proc,
                       MacroContext *context) {
  // Whatever the context held is overwritten without being freed, so a context that still owns a
  // program has to go through MACRO_RELEASE first.
  std::memset(context, 0, sizeof *context);
  Program *p = new Program;
  p->name = name ? name : "";
  p->text.assign(text, length);
  p->text = p->text.c_str();  // a NUL ends the text
  try {
    Compiler(p).Compile();
  } catch (const CompileError &e) {
    Report(p->name, e.line, e.text.c_str());
    if (Lib.last == p) Lib.last = nullptr;
    delete p;
    return 0;
  }
  SetProgram(context, p);
  Lib.last = p;
  // Without a procedure name the entry is main. If the procedure is not there, the compile still
  // succeeds, with an execution pointer of 0; callers have to look at both.
  auto it = p->procs.find(Lower(proc && *proc ? proc : "main"));
  *MacroExecPointer(context) = it == p->procs.end() ? 0 : it->second;
  return 1;
}

int MacroStringsOutstanding() { return (int)R.given.size(); }
int MacroStringsLeaked() { return R.leaked; }

int BVMAC_CALL InitMacro(void *frame, MacroCallbackFn callback, const MacroSymbol *table) {
  (void)frame;
  Lib.callback = callback;
  Lib.symbols.clear();
  Lib.codes.clear();
  // The table ends at the entry with a null name. Its names are copied, but the flags and indexes
  // kept here describe this table only.
  for (int i = 0; table && table[i].name; i++) {
    // For example, a name beginning with "@" at index 5 is reported to the callback as 0x8005.
    Lib.codes.push_back(i | (table[i].name[0] == '@' ? MACRO_CODE_NO_DOCUMENT : 0));
    std::string key = Lower(table[i].name);
    if (Lib.symbols.count(key)) continue;  // the first of two equal names wins
    // Command ids and routine addresses share the handler field and are told apart by value.
    bool command = (table[i].flags & MSYM_CALL) && table[i].handler < MACRO_COMMAND_ID_LIMIT;
    Lib.symbols[key] = Symbol{i, table[i].flags, command};
  }
  return 1;
}

int BVMAC_CALL MacroCompile(int step) {
  switch (step) {
    case MACRO_START: Lib.started = true; return 1;
    case MACRO_START_SINGLE_BYTE: return 1;
    case MACRO_RESET: FreeGiven(); return 1;
    case MACRO_SHUTDOWN:
      FreeGiven();
      Lib.started = false;
      Lib.callback = nullptr;
      Lib.last = nullptr;
      return 1;
    default: return 0;
  }
}

int BVMAC_CALL toicmain(const char *file, const char *proc, MacroContext *context) {
  std::memset(context, 0, sizeof *context);
  FILE *f = file ? std::fopen(file, "rb") : nullptr;
  if (!f) {
    Report(file ? file : "", 0, "マクロファイルを開けません");
    return 0;
  }
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && (long)text.size() <= FileMax) text.append(buf, n);
  std::fclose(f);
  // The read loop stops soon after the limit is passed, so a huge file is not read whole. A file
  // of exactly 1048576 bytes is still accepted.
  if ((long)text.size() > FileMax) {
    Report(file, 0, "マクロファイルが大きすぎます");
    return 0;
  }
  return MacroCompileSource(file, text.data(), text.size(), proc, context);
}

// Looks in the program compiled last, not in the one that is running.
int BVMAC_CALL MacroGetExecPtr(const char *name, uint32_t *entry) {
  *entry = 0;
  if (!Lib.last || !name) return 0;
  auto it = Lib.last->procs.find(Lower(name));
  if (it != Lib.last->procs.end()) *entry = it->second;
  return *entry != 0;
}

int BVMAC_CALL MacroExec(int step, MacroContext *context) {
  Program *p = context ? ProgramOf(context) : nullptr;
  switch (step) {
    case MACRO_RUN_BEGIN:
      // Starts afresh: variables are cleared, so nothing carries over from an earlier run. There
      // is one Run for the library, so beginning another run replaces the current one.
      R.prog = p;
      R.numbers.assign(p ? p->varIsString.size() : 0, 0);
      R.strings.assign(p ? p->varIsString.size() : 0, std::string());
      R.stack.clear();
      R.failed = false;
      R.line = 0;
      return p != nullptr;
    case MACRO_RUN_END:
      // Counts the strings the editor still holds before they are freed; after this its pointers
      // to them are dead.
      R.leaked += (int)R.given.size();
      FreeGiven();
      R.prog = nullptr;
      R.stack.clear();
      return 1;
    case MACRO_RELEASE:
      // Drops the shared pointers to the program before deleting it, and clears the context's copy
      // afterwards so that a second release deletes nothing.
      if (R.prog == p) R.prog = nullptr;
      if (Lib.last == p) Lib.last = nullptr;
      delete p;
      if (context) SetProgram(context, nullptr);
      return 1;
    default: return 0;
  }
}

int BVMAC_CALL ExecMacro1(uint32_t *pointer, int mode) {
  (void)mode;
  return Step(pointer);
}

// Called by an editor procedure while its S_CALLSYS is in progress: evaluates the argument at
// *source and moves *source to its end. On failure *source becomes null, and type is left
// unwritten.
MacroValue BVMAC_CALL MacroCalc(const char **source, int *type) {
  if (!source || !*source || !R.prog || R.failed) {
    if (source) *source = nullptr;
    return 0;
  }
  const char *s = *source;
  while (IsBlank(*s)) s++;
  // Matches only the exact start of an argument. A pointer left on a comma or at the end of the
  // statement finds nothing and is reported as too few arguments.
  auto it = R.prog->args.find(s);
  if (it == R.prog->args.end()) {
    RunFail("引数が足りません");
    *source = nullptr;
    return 0;
  }
  Value v;
  if (!Eval(it->second.node, &v)) {
    *source = nullptr;
    return 0;
  }
  *source = it->second.end;
  if (!R.prog->nodes[it->second.node].isString) {
    *type = MACRO_TYPE_NUMBER;
    return v.n;
  }
  *type = MACRO_TYPE_STRING;
  // A separate copy, since v goes away on return. The editor owns its use until it gives it back;
  // the set R.given keeps track of it until then.
  char *text = new char[v.s.size() + 1];
  std::memcpy(text, v.s.c_str(), v.s.size() + 1);
  MacroStringArg *a = new MacroStringArg;
  a->kind = MACRO_TYPE_STRING;
  a->lengthBits = (uint16_t)(v.s.size() & MACRO_STRING_LENGTH_MASK);
  a->text = text;
  R.given.insert(a);
  return (MacroValue)a;
}

MacroValue BVMAC_CALL MacroFunction(int request, MacroValue a, MacroValue b) {
  switch (request) {
    case MACRO_FN_FREE_STRING: {
      MacroStringArg *arg = (MacroStringArg *)a;
      // Looks the address up before touching what it points to, so a foreign or already freed
      // pointer is not dereferenced.
      if (!R.given.erase(arg)) return 0;  // not ours, or given back before
      delete[] arg->text;
      delete arg;
      return 1;
    }
    case MACRO_FN_STATEMENT_WORDS:
    case MACRO_FN_FUNCTION_WORDS: {
      bool st = request == MACRO_FN_STATEMENT_WORDS;
      if (a) *(const char *const **)a = st ? StatementWords : FunctionWords;
      if (b) *(int *)b = st ? (int)(sizeof StatementWords / sizeof *StatementWords)
                            : (int)(sizeof FunctionWords / sizeof *FunctionWords);
      return 1;
    }
    case MACRO_FN_RAISE: {
      char text[96];
      std::snprintf(text, sizeof text, "%s (%d)", EditorErrorText((int)a), (int)a);
      // Only marks the run as failed and returns to the editor. The run stops when the callback
      // has returned and Eval or Step sees the flag.
      RunFail(text);
      return 1;
    }
    case MACRO_FN_VERSION:
      if (a) std::snprintf((char *)a, MACRO_VERSION_TEXT_SIZE, "%s", VersionText);
      return Lib.started ? MACRO_VERSION : MACRO_VERSION;
    default: return 0;
  }
}
