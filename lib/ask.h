// ask -- the one road by which platform-free code asks the user something.
//
// A question has a caption, a text and a button set; the answer is a button id.
// The values are those of MessageBox, so the Win32 side passes them straight on.
// Tests replace the sink with a script (see tests/support/askscript.h).
#ifndef BV_ASK_H
#define BV_ASK_H

// Button sets (MB_OK ... MB_RETRYCANCEL) and icon bits.
enum {
  ASK_OK = 0x0,
  ASK_OKCANCEL = 0x1,
  ASK_ABORTRETRYIGNORE = 0x2,
  ASK_YESNOCANCEL = 0x3,
  ASK_YESNO = 0x4,
  ASK_RETRYCANCEL = 0x5,
  ASK_ICONSTOP = 0x10,
  ASK_ICONQUESTION = 0x20,
  ASK_ICONEXCLAMATION = 0x30,
  ASK_ICONINFORMATION = 0x40,
  ASK_DEFBUTTON2 = 0x100,
};

// Answers (IDOK ... IDNO).
enum {
  ANSWER_OK = 1,
  ANSWER_CANCEL = 2,
  ANSWER_ABORT = 3,
  ANSWER_RETRY = 4,
  ANSWER_IGNORE = 5,
  ANSWER_YES = 6,
  ANSWER_NO = 7,
};

// owner: a WindowRef or null; caption and text are Shift-JIS.
typedef int (*AskSink)(void *owner, const char *caption, const char *text,
                       unsigned flags);

// Shows the question through the current sink and returns the answer.
int AskUser(void *owner, const char *caption, const char *text, unsigned flags);

// Installs a sink (null restores the platform's own) and returns the old one.
AskSink SetAskSink(AskSink sink);

#endif
