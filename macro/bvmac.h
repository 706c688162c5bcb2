// bvmac -- what the editor and the macro library BVWMAC32.DLL agree on: the
// calling convention of the eight entry points, the symbol table the editor
// hands over, the callback, the two string forms, the run context and the
// word lists.  Both sides include this one header.
#ifndef BV_MACRO_BVMAC_H
#define BV_MACRO_BVMAC_H

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#define BVMAC_CALL __stdcall
#else
#define BVMAC_CALL
#endif

// A number or an address crossing the boundary (32 bits in the product).
typedef intptr_t MacroValue;

// Symbol-table flags.
enum : uint32_t {
  MSYM_SET_NUMBER = 0x1,
  MSYM_SET_STRING = 0x2,
  MSYM_GET_NUMBER = 0x4,
  MSYM_GET_STRING = 0x8,
  MSYM_CALL = 0x10,         // a procedure or command: called, not read
  MSYM_NUMBER_ARG = 0x20,   // takes a number argument (an index)
  MSYM_STRING_ARG = 0x40,   // takes a string argument
  MSYM_IN_AUTOOPEN = 0x400,
  MSYM_IN_AUTOCLOSED = 0x1000,
  MSYM_IN_AUTOEXIT = 0x2000,
  MSYM_NOT_IN_AUTO = 0x4000,
};

// One symbol: handler is a routine int(int op) of the editor, or for a
// command a command id below 0x10000.  The table ends with an all-zero entry.
struct MacroSymbol {
  const char *name;
  uintptr_t handler;
  uint32_t flags;
};
enum { MACRO_COMMAND_ID_LIMIT = 0x10000 };

// The callback: code is the symbol's index (bit 15 set for names beginning
// with "@"), or -1 (pointer and pop-up), -2 (status text in value), -3
// (debug text in value); op 0 read or call, 1 assign.
typedef MacroValue(BVMAC_CALL *MacroCallbackFn)(int code, int op, MacroValue value,
                                                MacroValue argument);
enum { MACRO_CODE_NO_DOCUMENT = 0x8000 };

#pragma pack(push, 1)
// A string a handler returns: its address is the handler's result.
struct MacroStringResult {
  uint16_t length;
  const char *text;
};
// A string argument the library makes: the low 14 bits of lengthBits are the
// length; given back with MacroFunction(MACRO_FN_FREE_STRING, value, 0).
struct MacroStringArg {
  uint8_t kind;
  uint16_t lengthBits;
  const char *text;
};
#pragma pack(pop)
static_assert(sizeof(MacroStringResult) == 2 + sizeof(char *), "result form: u16 length, text");
static_assert(sizeof(MacroStringArg) == 3 + sizeof(char *), "argument form: kind, u16, text");
static_assert(offsetof(MacroStringArg, text) == 3, "argument form packed");
enum { MACRO_STRING_LENGTH_MASK = 0x3FFF, MACRO_STRING_MAX = MACRO_STRING_LENGTH_MASK };

// The run context: 144 bytes owned by the caller; the 32-bit word at byte 24
// is the execution pointer (0 no procedure, MACRO_EXEC_DONE finished).
struct MacroContext {
  uint32_t word[36];
};
static_assert(sizeof(MacroContext) == 144, "run context is 144 bytes");
enum { MACRO_CONTEXT_EXEC_WORD = 6 };
static_assert(MACRO_CONTEXT_EXEC_WORD * sizeof(uint32_t) == 24, "execution pointer at byte 24");
inline uint32_t *MacroExecPointer(MacroContext *c) { return &c->word[MACRO_CONTEXT_EXEC_WORD]; }
enum : uint32_t { MACRO_EXEC_DONE = 0xFFFFFFFFu };

// Argument types of MacroCalc.
enum { MACRO_TYPE_NUMBER = 1, MACRO_TYPE_STRING = 2 };

// MacroCompile steps, MacroExec steps, MacroFunction requests.
enum { MACRO_START = 1, MACRO_RESET = 2, MACRO_SHUTDOWN = 3, MACRO_START_SINGLE_BYTE = 5 };
enum { MACRO_RUN_BEGIN = 1, MACRO_RUN_END = 2, MACRO_RELEASE = 4 };
enum {
  MACRO_FN_FREE_STRING = 1,
  MACRO_FN_STATEMENT_WORDS = 2,  // a: address of const char *const *, b: address of int
  MACRO_FN_FUNCTION_WORDS = 3,   // likewise
  MACRO_FN_RAISE = 4,            // a: the editor's error code
  MACRO_FN_VERSION = 6,          // a: null or a MACRO_VERSION_TEXT_SIZE buffer
};
enum { MACRO_VERSION = 450, MACRO_VERSION_TEXT_SIZE = 64 };

// The editor's error codes (MACRO_FN_RAISE).
enum {
  MACRO_ERR_TYPE = 9,
  MACRO_ERR_NO_ROOM = 12,
  MACRO_ERR_COMMA = 14,
  MACRO_ERR_RANGE = 16,
  MACRO_ERR_TOO_LONG = 18,
  MACRO_ERR_NOT_READABLE = 25,
  MACRO_ERR_NOT_ASSIGNABLE = 26,
  MACRO_ERR_NOT_IN_AUTO = 31,
  MACRO_ERR_NO_DOCUMENT = 35,
  MACRO_ERR_READ_ONLY = 36,
  MACRO_ERR_KEYWORD_FILE = 46,
  MACRO_ERR_STOPPED = 60,        // the user stopped the run (Escape)
  MACRO_ERR_NOT_AVAILABLE = 61,  // an item this editor does not serve yet
};

// The eight entry points, exported undecorated by BVWMAC32.DLL.
extern "C" {
typedef int(BVMAC_CALL *InitMacroFn)(void *frame, MacroCallbackFn callback, const MacroSymbol *table);
typedef int(BVMAC_CALL *MacroCompileFn)(int step);
typedef int(BVMAC_CALL *ToicmainFn)(const char *file, const char *proc, MacroContext *context);
typedef int(BVMAC_CALL *MacroGetExecPtrFn)(const char *name, uint32_t *entry);
typedef int(BVMAC_CALL *MacroExecFn)(int step, MacroContext *context);
typedef int(BVMAC_CALL *ExecMacro1Fn)(uint32_t *pointer, int mode);
typedef MacroValue(BVMAC_CALL *MacroCalcFn)(const char **source, int *type);
typedef MacroValue(BVMAC_CALL *MacroFunctionFn)(int request, MacroValue a, MacroValue b);

int BVMAC_CALL InitMacro(void *frame, MacroCallbackFn callback, const MacroSymbol *table);
int BVMAC_CALL MacroCompile(int step);
int BVMAC_CALL toicmain(const char *file, const char *proc, MacroContext *context);
int BVMAC_CALL MacroGetExecPtr(const char *name, uint32_t *entry);
int BVMAC_CALL MacroExec(int step, MacroContext *context);
int BVMAC_CALL ExecMacro1(uint32_t *pointer, int mode);
MacroValue BVMAC_CALL MacroCalc(const char **source, int *type);
MacroValue BVMAC_CALL MacroFunction(int request, MacroValue a, MacroValue b);
}

#endif
