// macro_fuzz -- macro source through the language: compile any bytes as a
// file, and when "main" is there run it with a step cap against a callback
// that answers every symbol (numbers, strings, a procedure that reads its
// arguments and gives strings back).  Checks: no crash, no string left
// handed out after the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "macro/lang.h"

namespace {

MacroStringResult Result{0, nullptr};
std::string Held;

MacroValue BVMAC_CALL Callback(int code, int op, MacroValue value, MacroValue arg) {
  if (code < 0) return 0;
  switch (code & 0x7FFF) {
    case 0: return op ? 0 : 7;
    case 1:
      if (op) Held = (const char *)value;
      Result = {(uint16_t)Held.size(), Held.c_str()};
      return (MacroValue)&Result;
    case 2: {  // reads up to three arguments of any type
      const char **src = (const char **)arg;
      for (int i = 0; i < 3 && *src; i++) {
        int type = 0;
        MacroValue v = MacroCalc(src, &type);
        if (!*src) return 0;
        if (type == MACRO_TYPE_STRING) MacroFunction(MACRO_FN_FREE_STRING, v, 0);
        while (**src == ' ') (*src)++;
        if (**src != ',') break;
        (*src)++;
      }
      return 0;
    }
    case 3:
      if (arg & 1) MacroFunction(MACRO_FN_RAISE, MACRO_ERR_RANGE, 0);
      return 0;
    default: return 0;
  }
}

const MacroSymbol Table[] = {
    {"Num", 1, MSYM_SET_NUMBER | MSYM_GET_NUMBER},
    {"Text$", 2, MSYM_SET_STRING | MSYM_GET_STRING},
    {"Put", 3, MSYM_CALL},
    {"@Slot", 4, MSYM_SET_NUMBER | MSYM_GET_NUMBER | MSYM_NUMBER_ARG},
    {"Beep", 2701, MSYM_CALL},
    {nullptr, 0, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 8192) return 0;
  InitMacro(nullptr, Callback, Table);
  MacroCompile(MACRO_START);
  MacroContext c;
  if (MacroCompileSource("f.mac", (const char *)data, size, "main", &c)) {
    MacroExec(MACRO_RUN_BEGIN, &c);
    uint32_t p = *MacroExecPointer(&c);
    for (int steps = 0; p != MACRO_EXEC_DONE && p != 0 && steps < 20000; steps++) ExecMacro1(&p, 0);
    MacroExec(MACRO_RUN_END, &c);
    if (MacroStringsOutstanding()) std::abort();
    MacroExec(MACRO_RELEASE, &c);
  }
  MacroCompile(MACRO_RESET);
  return 0;
}
