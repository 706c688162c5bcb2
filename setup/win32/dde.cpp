// dde -- the program manager's DDE conversation: the program group of the
// editor is made on installation and removed on uninstallation.
//
// Invariants:
//  1. Every wait for an acknowledgement ends: after DDE_WAIT_MS without one
//     the conversation counts as failed and is terminated.
//  2. The acknowledgements arrive at a hidden window of this module's own,
//     whichever dialog runs the conversation.
#include <windows.h>
#include <dde.h>

#include <cstdio>
#include <cstring>

#include "editor/store/paths.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wwindow.h"
#include "setup/win32/setupsys.h"

MODULE_ID("dde", 1);

enum { DDE_WAIT_MS = 5000, DDE_COMMAND = 1024 };

// Conversation states.
enum { DDE_IDLE = 0, DDE_INITIATING = 2, DDE_WAIT_TEST = 3, DDE_WAIT_COMMAND = 4,
       DDE_ANSWERED = 6 };

static int State;
static int Positive;     // the last acknowledgement was positive
static HWND Client, Server;

static LRESULT CALLBACK ClientProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_DDE_ACK:
      if (State == DDE_INITIATING) {
        // The first server to answer is taken; any other is sent away.
        if (!Server)
          Server = (HWND)wp;
        else
          PostMessageA((HWND)wp, WM_DDE_TERMINATE, (WPARAM)w, 0);
        GlobalDeleteAtom(LOWORD(lp));
        GlobalDeleteAtom(HIWORD(lp));
        return 0;
      }
      if ((HWND)wp == Server && (State == DDE_WAIT_TEST || State == DDE_WAIT_COMMAND)) {
        UINT_PTR status = 0, commands = 0;
        UnpackDDElParam(WM_DDE_ACK, lp, &status, &commands);
        FreeDDElParam(WM_DDE_ACK, lp);
        if (commands) GlobalFree((HGLOBAL)commands);
        Positive = (status & 0x8000) != 0;
        State = DDE_ANSWERED;
      }
      return 0;
    case WM_DDE_TERMINATE:
      if ((HWND)wp == Server) Server = nullptr;
      return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

static int Start(void) {
  static ATOM registered;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ClientProc;
    wc.hInstance = SetupInstance;
    wc.lpszClassName = "BVSetupDde";
    registered = RegisterClassA(&wc);
  }
  Client = CreateWindowA("BVSetupDde", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                         SetupInstance, nullptr);
  if (!Client) return 0;
  Server = nullptr;
  State = DDE_INITIATING;
  ATOM progman = GlobalAddAtomA("PROGMAN");
  DWORD_PTR ignored;
  SendMessageTimeoutA(HWND_BROADCAST, WM_DDE_INITIATE, (WPARAM)Client,
                      MAKELPARAM(progman, progman), SMTO_ABORTIFHUNG, DDE_WAIT_MS, &ignored);
  GlobalDeleteAtom(progman);
  State = DDE_IDLE;
  if (!Server) {
    DestroyWindow(Client);
    Client = nullptr;
  }
  return Server != nullptr;
}

static void End(void) {
  if (Server) PostMessageA(Server, WM_DDE_TERMINATE, (WPARAM)Client, 0);
  if (Client) DestroyWindow(Client);
  Server = Client = nullptr;
  State = DDE_IDLE;
}

// Posts a command and waits for its acknowledgement: 1 positive, 0 negative,
// -1 no answer in time (or the server went away).
static int Execute(const char *command, int waitState) {
  DebugPrint("dde %s", command);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DDE_COMMAND);
  if (!h) return -1;
  char *p = (char *)GlobalLock(h);
  snprintf(p, DDE_COMMAND, "%s", command);
  GlobalUnlock(h);
  State = waitState;
  if (!Server || !PostMessageA(Server, WM_DDE_EXECUTE, (WPARAM)Client, (LPARAM)h)) {
    GlobalFree(h);
    State = DDE_IDLE;
    return -1;
  }
  DWORD start = GetTickCount();
  while (State != DDE_ANSWERED && Server && GetTickCount() - start < DDE_WAIT_MS) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    Sleep(1);
  }
  int answered = State == DDE_ANSWERED;
  State = DDE_IDLE;
  return answered ? Positive : -1;
}

int CreateProgramGroup(HWND owner, int *readmeFailed) {
  *readmeFailed = 0;
  if (!Start()) return 0;
  char editor[WPATH_BUF], folder[WPATH_BUF], readme[WPATH_BUF], command[DDE_COMMAND];
  snprintf(editor, sizeof editor, "%s", Paths.editor);
  snprintf(folder, sizeof folder, "%s", Paths.folder);
  ToBackslashes(editor);
  ToBackslashes(folder);
  snprintf(command, sizeof command,
           "[CreateGroup(\"ZA ROREVO\",0)][AddItem(\"%s\",ＢＶｴﾃﾞｨﾀ,,,,,)]", editor);
  int ok = Execute(command, DDE_WAIT_COMMAND) == 1;
  // The readme item only for a readme that is there: an item for a missing
  // file would open nothing.  The group is made with the editor's item; a
  // readme item the server refused is reported on its own.
  snprintf(readme, sizeof readme, "%s\\readme.txt", folder);
  if (ok && GetFileAttributesA(readme) != INVALID_FILE_ATTRIBUTES) {
    if (IsWindows4())
      snprintf(command, sizeof command,
               "[CreateGroup(\"ZA ROREVO\",0)][AddItem(\"%s\" \"%s\",ＢＶ readme,,,,,)]", editor,
               readme);
    else
      snprintf(command, sizeof command,
               "[CreateGroup(\"ZA ROREVO\",0)][AddItem(%s %s,ＢＶ readme,,,,,)]", editor, readme);
    *readmeFailed = Execute(command, DDE_WAIT_COMMAND) != 1;
  }
  End();
  return ok;
}

int RemoveProgramGroup(HWND owner) {
  if (!Start()) return 1;
  if (Execute("[ShowGroup(\"ZA ROREVO\",1)]", DDE_WAIT_TEST) != 1) {
    End();
    return 1;  // no such group
  }
  char question[512];
  snprintf(question, sizeof question, "%s%s%s",
           IsWindows4() ? "スタートメニューの ZA ROREVO フォルダ内のファイルをすべて削除します\n"
                        : "プログラムマネージャの ZA ROREVO グループ内のアイコンをすべて削除します\n",
           "削除したくないファイルがあるときは「いいえ」を選んでください\n",
           "\n削除します。よろしいですか？");
  if (!AskYes(owner, UninstallTitle, "%s", question)) {
    End();
    return 0;
  }
  Execute("[DeleteGroup(\"ZA ROREVO\",0)]", DDE_WAIT_COMMAND);
  End();
  return 1;
}
