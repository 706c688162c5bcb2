// instance -- one editor per settings set: the hand-over of a second start's
// command line to the running frame, and the checking of every text that
// reaches the frame from another process (WM_COPYDATA 3032, 3034, 3035 and
// the 3044 it posts itself).  The mutex, the search for the running frame,
// the sending and the frame's handling are in win32/instance.cpp.
#ifndef BV_VIEW_INSTANCE_H
#define BV_VIEW_INSTANCE_H

#include <cstddef>
#include <cstdint>

#include "editor/view/medit.h"

enum {
  HANDOVER_BUFFER = 4000,     // the sender's text buffer; longer data is refused
  HANDOVER_NAME_MAX = 64,     // a settings page or command-list name
};

// CopyHandOverText results.
enum {
  HANDOVER_TEXT = 0,       // out holds the text
  HANDOVER_NO_TEXT = 1,    // no data (cbData 0 or no pointer): out is ""
  HANDOVER_REFUSED = 2,    // a length without data, or more than fits: out is ""
};

// The text of a WM_COPYDATA record (cbData bytes at data), which comes from
// another process: at most cbData bytes are read, the text ends at the first
// zero byte or at the end of the data, and out (size bytes) is terminated
// here.  A text longer than out holds is refused whole, so that it is never
// cut short into another meaning.
int CopyHandOverText(const void *data, uint32_t cbData, char *out, uint32_t size);

// The text of message 3032, "path[,line[,column]]" as the command line
// writes it: 0 and out filled (line 0-based, -1 none; column 1-based, 0
// none; pattern set for '*' or '?'); BVERR_INVALID_DATA for an empty path or
// one of WPATH_MAX bytes or more, BVERR_INVALID_NAME for a path that does not
// normalise.
uint32_t ParseOpenFileText(const char *text, FileArgument *out);

// The text that tells the user that a file (a path of n bytes) is not
// opened, and why (too long, or the system's reason it is not a valid
// path), its parts joined by `separator`: the one text for every place that
// skips such a path.  out holds UNUSABLE_PATH_TEXT bytes.
enum { UNUSABLE_PATH_TEXT = 600 };
void UnusablePathText(const char *path, size_t n, const char *separator, char *out);
// The same as a message box: for a path of the user's own command line.
void ReportUnusablePath(const char *path, size_t n);

// What a help request (3035) or its posted command (3044) asks for.
enum {
  HELPREQ_NOTHING = 0,        // refused, or a name that is no command
  HELPREQ_SETTINGS_PAGE = 1,  // "IDD_...": the settings dialog on that page (name)
  HELPREQ_COMMAND = 2,        // "IDM_<name>" or "<name>": the table's command (command)
  HELPREQ_MACRO = 3,          // "$<file>,<procedure>": a macro call (macro points into the text)
  HELPREQ_COMMAND_LIST = 4,   // "#<name>": the command list with a command selected (name)
};
struct HelpRequest {
  int kind;
  uint32_t command;              // HELPREQ_COMMAND: an id of the command table
  const char *macro;             // HELPREQ_MACRO: the call, inside the parsed text
  char name[HANDOVER_NAME_MAX];  // HELPREQ_SETTINGS_PAGE, HELPREQ_COMMAND_LIST
};
// Reads a help text.  Only names of the command table ever give
// HELPREQ_COMMAND; a name too long for out->name gives HELPREQ_NOTHING.
void ParseHelpText(const char *text, HelpRequest *out);

// What handing over needs of the windows.
struct HandOverPort {
  int (*frameEnabled)();                    // the running frame takes input
  void (*beep)();
  int (*send)(int number, const char *text); // WM_COPYDATA; text null: none
  // Resolves a shortcut in place (path of WPATH_BUF bytes).  Null: nothing.
  void (*resolveShortcut)(char *path);
};

// HandOverArguments results.
enum {
  HANDOVER_DONE = 1,       // handed over: this editor ends
  HANDOVER_START = 0,      // -Q: this editor starts anyway
};

// Walks ArgVector from index 1 and sends the running frame one 3032 per
// file argument (with its line and column, -J, and the ',' arguments after
// it) or for -C, and a 3034 for -M; -D switches debug output on here.
// buffer (HANDOVER_BUFFER bytes) holds each text while it is sent.  *sent
// says whether anything was sent.
int HandOverArguments(const HandOverPort *port, char *buffer, int *sent);

#endif
