// relcap -- the capture program of the external commands: runs the rest of
// its own command line with the standard output and error going to
// RELCAP.LOG in the current directory, and ends when that program ends.
#include <windows.h>

#include "lib/modid.h"

MODULE_ID("relcap", 1);

// The command line after the program's own name (quoted or not).
static char *restOfLine(char *line) {
  char *p = line;
  if (*p == '"') {
    for (p++; *p && *p != '"'; p++) {
    }
    if (*p) p++;
  } else {
    while (*p && *p != ' ' && *p != '\t') p++;
  }
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

int main() {
  char *rest = restOfLine(GetCommandLineA());
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE log = CreateFileA("RELCAP.LOG", GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) return 2;
  if (!*rest) {
    CloseHandle(log);
    return 1;
  }
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = log;
  si.hStdError = log;
  PROCESS_INFORMATION pi = {};
  DWORD code = 1;
  if (CreateProcessA(nullptr, rest, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(log);
  return (int)code;
}
