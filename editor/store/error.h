// error -- message boxes, the own message dialog, and the error log.
//
// Every text is Shift-JIS.  Message boxes reach the user through AskUser
// (lib/ask.h), so host tests script the answers; the own message dialog is a
// real dialog in the Windows build unless a test has installed an ask sink.
#ifndef BV_STORE_ERROR_H
#define BV_STORE_ERROR_H

#include <cstdint>

#include "lib/bvcore.h"

// Message-dialog flags.
enum {
  MD_OK = 0x1,          // button id 1
  MD_CANCEL = 0x2,      // id 2
  MD_YES = 0x4,         // id 6
  MD_NO = 0x8,          // id 7
  MD_HELP = 0x10,       // id 7501; set when a help topic is given
  MD_ESCAPE = 0x20,     // Escape (id 2) closes even without Cancel
  MD_ICON = 0x40,       // exclamation icon
};

// "%s : %s" of the product caption and the title (empty when null); out
// needs room for the title + 9 bytes.  Returns out.
char *MessageCaption(const char *title, char *out);

int MessageBoxPrintf(const char *title, unsigned style, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
int MessageBoxPrintfOwner(WindowRef owner, const char *title, unsigned style,
                          const char *format, ...) __attribute__((format(printf, 4, 5)));
int MessageDialogPrintf(const char *title, unsigned flags, int helpTopic,
                        const char *format, ...) __attribute__((format(printf, 4, 5)));
int MessageDialogPrintfOwner(WindowRef owner, const char *title, unsigned flags,
                             int helpTopic, const char *format, ...)
    __attribute__((format(printf, 5, 6)));

// Appends "%2u/%2u/%2u %02u:%02u:%02u <module id> <line> <last error>\r\n" and,
// with a format, the text and "\r\n" to BVWERROR.LOG in the program directory.
void ErrorTrace(const char *moduleId, unsigned line, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// ErrorTrace with this module's id and line.
#define TRACE(...) ErrorTrace(ModuleId, __LINE__, __VA_ARGS__)
#define TRACE0() ErrorTrace(ModuleId, __LINE__, nullptr)

// The button id that ended the last message dialog.
extern int MessageDialogLastAnswer;

// Registers the window class ExStatic (selectable text that never keeps the
// focus); with onlyFetch 1 it only fetches the EDIT class's procedure.
int ExStaticRegister(int onlyFetch);

// The AskUser style that stands for a dialog's buttons and icon, where the
// dialog is answered through the ask sink (host, scripted tests).
unsigned MessageDialogAskStyle(unsigned flags);
// 1 when the dialog may end with button id (Escape is id 2).
int MessageDialogAnswerAllowed(unsigned flags, int id);

// The platform's side of the messages (error/<platform>/msgbox.cpp).
int PlatformMessageBox(WindowRef owner, const char *caption, const char *text,
                       unsigned style);
int PlatformMessageDialog(WindowRef owner, const char *caption, const char *text,
                          unsigned flags, int helpTopic);
// PlatformLastError and PlatformSetLastError: lib/wsys.h.

// Address above the outermost frame, recorded at start-up; 0: debug mode
// writes no stack dump after a trace.
extern uintptr_t StackTop;
// Tests: the next trace counts as the first of the run again.
void ErrorTraceReset();

#endif
