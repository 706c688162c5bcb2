// ask -- the replaceable sink behind AskUser (see ask.h).
#include "lib/ask.h"

#include "lib/modid.h"

MODULE_ID("ask", 1);

int PlatformAsk(void *owner, const char *caption, const char *text, unsigned flags);

static AskSink currentSink = nullptr;  // null: the platform's own

int AskUser(void *owner, const char *caption, const char *text, unsigned flags) {
  AskSink sink = currentSink ? currentSink : PlatformAsk;
  return sink(owner, caption, text, flags);
}

AskSink SetAskSink(AskSink sink) {
  AskSink old = currentSink;
  currentSink = sink;
  return old;
}
