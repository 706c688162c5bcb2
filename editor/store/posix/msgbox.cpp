// msgbox, POSIX side: no windows on the host.  Message boxes and the own
// message dialog both become questions through AskUser, which tests script.
#include "editor/store/error.h"
#include "lib/ask.h"
#include "lib/wfile.h"

int PlatformMessageBox(WindowRef owner, const char *caption, const char *text,
                       unsigned style) {
  return AskUser(owner, caption, text, style);
}

int PlatformMessageDialog(WindowRef owner, const char *caption, const char *text,
                          unsigned flags, int helpTopic) {
  return AskUser(owner, caption, text, MessageDialogAskStyle(flags));
}


int ExStaticRegister(int onlyFetch) { return 1; }
