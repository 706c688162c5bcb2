// ask, POSIX side: nobody to ask on the host.  The question goes to stderr and
// the answer is the safe one: Cancel where there is one, else No, else OK.
#include <cstdio>

#include "lib/ask.h"

int PlatformAsk(void *, const char *caption, const char *text, unsigned flags) {
  std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
  switch (flags & 0xF) {
    case ASK_OKCANCEL:
    case ASK_YESNOCANCEL:
    case ASK_RETRYCANCEL: return ANSWER_CANCEL;
    case ASK_ABORTRETRYIGNORE: return ANSWER_ABORT;
    case ASK_YESNO: return ANSWER_NO;
    default: return ANSWER_OK;
  }
}
