// instance (window side) -- owns the instance mutex "MUTEXBV32#<set>" (made
// by the editor that starts for real, kept until the process ends or the
// set it saves to changes, which takes the new set's mutex), the
// sending of a second start's command line, and the frame's handling of the
// hand-over messages.  Texts from other processes are checked by
// ../instance.cpp.
//
// Invariants:
//   (1) 3032, 3034 and 3035 take a text only while WM_COPYDATA handles it:
//       their lParam must be that call's own copy (or 0), so a plain message
//       from outside never makes the frame read foreign memory;
//   (2) 3044 frees only a copy that 3035 made and still lists as pending;
//       anything else in its lParam is left alone;
//   (3) 3032, 3034 and 3035 act at all only as the one message that
//       WM_COPYDATA sends this frame (Inst.expected): the same numbers sent
//       or posted plainly by another process do nothing.
#include "editor/view/win32/shellib.h"
#include "editor/commands/setdlg.h"
#include "editor/view/win32/instance.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "editor/commands/bmac.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/keydef.h"
#include "editor/commands/mode.h"
#include "editor/store/document.h"
#include "editor/store/openfile.h"
#include "editor/store/recent.h"
#include "editor/store/sub.h"
#include "editor/view/frame.h"
#include "editor/view/instance.h"
#include "lib/wstr.h"
#include "editor/view/jump.h"
#include "editor/view/medit.h"
#include "editor/view/win32/filedlg.h"
#include "editor/view/win32/view.h"
#include "lib/modid.h"

MODULE_ID("instance", 3);

enum {
  FIND_PASSES = 31,        // about 3.1 seconds
  FIND_WINDOWS_MAX = 1001, // top-level windows looked at per pass
  FIND_PAUSE_MS = 100,
  ENDING_PAUSE_MS = 500,   // the other editor is ending: let it go
  PENDING_MAX = 16,        // help copies posted with 3044 and not yet taken
};

static struct {
  HANDLE mutex;                  // this editor's claim, null until made
  HWND target;                   // the frame a hand-over goes to
  const char *copyText;          // the text of the WM_COPYDATA being handled
  UINT expected;                 // the number WM_COPYDATA is sending itself, see (3)
  char *pending[PENDING_MAX];    // heap copies posted with 3044
} Inst;

// ---- the claim and the search -------------------------------------------------------

static void MutexName(int n, char *out, size_t size) {
  snprintf(out, size, "MUTEXBV32#%u", (unsigned)n);
}

static HWND ClaimMutex(const char *name) {
  if (!Inst.mutex) Inst.mutex = CreateMutexA(nullptr, FALSE, name);
  return nullptr;
}

static bool MutexExists(const char *name) {
  HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, name);
  if (!m) return false;
  CloseHandle(m);
  return true;
}

// One pass over the top-level windows in Z order.
static HWND FindFrameOfSet(int n) {
  HWND w = GetWindow(GetDesktopWindow(), GW_CHILD);
  for (int i = 0; w && i < FIND_WINDOWS_MAX; i++, w = GetWindow(w, GW_HWNDNEXT)) {
    char cls[100];
    if (!GetClassNameA(w, cls, sizeof cls) || strcmp(cls, FrameClassName) != 0) continue;
    DWORD_PTR answer = 0;
    // A hung editor must not hold this one: no answer is no frame.
    if (SendMessageTimeoutA(w, WMU_GETREGNUMBER, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) &&
        (int)answer == n)
      return w;
  }
  return nullptr;
}

HWND FindRunningInstance(int n) {
  char name[32];
  MutexName(n, name, sizeof name);
  if (!MutexExists(name)) return ClaimMutex(name);
  for (int pass = 0; pass < FIND_PASSES; pass++) {
    HWND w = FindFrameOfSet(n);
    if (w) return w;
    Sleep(FIND_PAUSE_MS);
    if (!MutexExists(name)) {
      Sleep(ENDING_PAUSE_MS);
      return ClaimMutex(name);
    }
  }
  return ClaimMutex(name);
}

// The set this editor saves to changed while it runs (the settings page of
// the settings store, the macro variable): it answers 3039 with the new set
// from now on, so it holds that set's mutex, where a second start of that
// set looks first, and lets the old one go (a start with the old set then
// starts at once instead of searching for a frame that no longer answers).
// A mutex that cannot be made leaves the old claim.
void InstanceSetChanged(int n) {
  if (!Inst.mutex) return;  // this editor made no claim
  char name[32];
  MutexName(n, name, sizeof name);
  HANDLE m = CreateMutexA(nullptr, FALSE, name);
  if (!m) return;
  CloseHandle(Inst.mutex);
  Inst.mutex = m;
}

// ---- sending ------------------------------------------------------------------------

LRESULT SendCopyData(HWND frame, int number, const char *text) {
  COPYDATASTRUCT cd;
  cd.dwData = (ULONG_PTR)number;
  cd.cbData = text ? (DWORD)strlen(text) + 1 : 0;
  cd.lpData = (PVOID)text;
  return SendMessageA(frame, WM_COPYDATA, (WPARAM)FrameWindow, (LPARAM)&cd);
}

static int TargetEnabled() { return IsWindowEnabled(Inst.target) ? 1 : 0; }
static int SendToTarget(int number, const char *text) {
  return (int)SendCopyData(Inst.target, number, text);
}

int HandOverCommandLine(HWND frame) {
  char *buffer = (char *)calloc(HANDOVER_BUFFER, 1);
  if (!buffer) {
    ModeAllSave = 0;
    return 0;
  }
  Inst.target = frame;
  // Shortcuts are resolved with the shell library, loaded for the hand-over.
  LoadShellLibrary();
  HandOverPort port = {TargetEnabled, Beep, SendToTarget, ResolveShortcutName};
  int sent = 0;
  int rc = HandOverArguments(&port, buffer, &sent);
  FreeShellLibrary();
  free(buffer);
  if (rc == HANDOVER_START) return 0;
  if (!sent) {
    SetForegroundWindow(GetLastActivePopup(frame));
    if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
    SendMessageA(frame, WMU_REOPENLAST, 0, 0);
  }
  return 1;
}

// ---- running what a request names ---------------------------------------------------

void HelpRunCommand(uint32_t id) {
  if (!FrameWindow || !IsWindowEnabled(FrameWindow)) {
    Beep();
    return;
  }
  SetForegroundWindow(FrameWindow);
  HWND w = ActiveDocumentWindow ? ActiveDocumentWindow : MdiClientWindow;
  DispatchInput(AsWindowRef(w), (int)id, INPUT_COMMAND);
}

// A macro text "file,procedure" handed over (a copy: the data lives only
// during the message).
static void RunMacroCallText(const char *call) {
  char text[MACRO_SPEC_MAX + 1];
  std::snprintf(text, sizeof text, "%s", call ? call : "");
  RunMacroSpec(text);
}

void HelpRunMacro(const char *call) {
  if (!FrameWindow || !IsWindowEnabled(FrameWindow)) {
    Beep();
    return;
  }
  SetForegroundWindow(FrameWindow);
  RunMacroCallText(call);
}

int EndModalDialog() {
  if (!FrameWindow || IsWindowEnabled(FrameWindow)) return 1;
  HWND dialog = GetLastActivePopup(FrameWindow);
  char cls[16];
  // Only a dialog has the user word the question is answered in.
  if (!dialog || dialog == FrameWindow || !GetClassNameA(dialog, cls, sizeof cls) ||
      strcmp(cls, "#32770") != 0)
    return 0;
  LONG_PTR old = GetWindowLongPtrA(dialog, DWLP_USER);
  SetWindowLongPtrA(dialog, DWLP_USER, 0);
  SendMessageA(dialog, WMU_CANCELQUERY, 0, 0);
  if (!GetWindowLongPtrA(dialog, DWLP_USER)) {
    SetWindowLongPtrA(dialog, DWLP_USER, old);  // a dialog that did not answer keeps its word
    return 0;
  }
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage((int)m.wParam);
      break;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return 1;
}

// ---- opening ------------------------------------------------------------------------

void OpenClipboardDocument() {
  if (OpenDocWindow(UntitledName, OPENDOC_SJIS, 0) != OPENDOC_OK || !ActiveDocumentWindow) return;
  HWND w = ActiveDocumentWindow;
  SendMessageA(w, WM_SETREDRAW, FALSE, 0);
  for (int id : {IDM_BlockClipboardPaste, IDM_MoveFileTop, IDM_ModifyResetAll, IDM_UndoClear})
    DispatchInput(AsWindowRef(w), id, INPUT_COMMAND);
  if (!IsWindow(w)) return;
  Document *doc = ViewWindow(w);
  if (doc) doc->modified = 0;
  SendMessageA(w, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(w, nullptr, TRUE);
}

// 3032 with a text: the file at its line and column; a pattern opens the
// file selector once this message has returned.
static void OpenFileArgument(HWND hwnd, const char *text) {
  FileArgument arg;
  if (ParseOpenFileText(text, &arg)) {
    // Said in the status line with a beep: a message box here would hold
    // the sender, which waits for this message to return.
    const char *comma = SjisStrChr(text, ',');
    size_t n = comma ? (size_t)(comma - text) : strlen(text);
    if (!n) return;
    char notice[UNUSABLE_PATH_TEXT];
    UnusablePathText(text, n, " ", notice);
    Beep();
    Host.statusSet(notice);
    Host.statusShow(1);
    return;
  }
  SetForegroundWindow(hwnd);
  if (arg.pattern) {
    OpenSelectorLater(arg.path);
    return;
  }
  if (OpenDocWindow(arg.path, OPENDOC_FILE, arg.line) != OPENDOC_OK) return;
  JumpToFileArgument(ActiveDocumentWindow, &arg);  // a line with or without a column
}

static void OnOpenFile(HWND hwnd, const char *text) {
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  if (text) {
    OpenFileArgument(hwnd, text);
    return;
  }
  OpenClipboardDocument();
  SetForegroundWindow(hwnd);
}

static void OnReopenLast() {
  if (CountOpenWindows()) return;
  if (LoadLastFile == 0 && RecentFiles && RecentFiles[0].path[0])
    OpenDocWindow(RecentFiles[0].path, OPENDOC_FILE, -1);
  else if (LoadLastFile == 1)
    OpenDocWindow(UntitledName, OPENDOC_SJIS, 0);
}

// ---- help requests ------------------------------------------------------------------

static bool AddPending(char *copy) {
  for (char *&p : Inst.pending)
    if (!p) {
      p = copy;
      return true;
    }
  return false;
}

static bool TakePending(const char *copy) {
  for (char *&p : Inst.pending)
    if (p && p == copy) {
      p = nullptr;
      return true;
    }
  return false;
}

static void OnHelpRequest(HWND hwnd, const char *text) {
  if (!text) return;
  ReplyMessage(0);  // the sender goes on; the text is this frame's own copy
  HelpRequest r;
  ParseHelpText(text, &r);
  if (r.kind == HELPREQ_SETTINGS_PAGE) {
    SetForegroundWindow(hwnd);
    OpenSettingsPage(r.name);
    return;
  }
  if (!EndModalDialog()) {
    Beep();
    return;
  }
  // The two empty posts let a cancelled dialog finish closing first.
  char *copy = (char *)malloc(strlen(text) + 1);
  if (!copy || !AddPending(copy)) {
    free(copy);
    Beep();
    return;
  }
  strcpy(copy, text);
  PostMessageA(hwnd, WMU_HELPCOMMAND, 0, 0);
  PostMessageA(hwnd, WMU_HELPCOMMAND, 0, 0);
  if (!PostMessageA(hwnd, WMU_HELPCOMMAND, 0, (LPARAM)copy)) {
    TakePending(copy);
    free(copy);
  }
}

static void OnHelpCommand(HWND hwnd, char *copy) {
  if (!copy || !TakePending(copy)) return;
  if (IsWindowEnabled(hwnd)) {
    HelpRequest r;
    ParseHelpText(copy, &r);
    switch (r.kind) {
      case HELPREQ_COMMAND: HelpRunCommand(r.command); break;
      case HELPREQ_MACRO: HelpRunMacro(r.macro); break;
      case HELPREQ_COMMAND_LIST:
        SetForegroundWindow(hwnd);
        ListEditSelect(r.name);
        break;
      default: break;  // a settings page or no command: nothing
    }
  }
  free(copy);
}

// ---- the messages ---------------------------------------------------------------------

static LRESULT OnCopyData(HWND hwnd, const COPYDATASTRUCT *cd) {
  if (!cd) return 0;
  // Only the hand-over numbers: another process never picks the message.
  if (cd->dwData != WMU_OPENFILE && cd->dwData != WMU_RUNMACRO && cd->dwData != WMU_HELPREQUEST)
    return 0;
  char *text = (char *)malloc(HANDOVER_BUFFER);
  if (!text) return 0;
  int rc = CopyHandOverText(cd->lpData, cd->cbData, text, HANDOVER_BUFFER);
  if (rc == HANDOVER_REFUSED) {
    free(text);
    return 0;
  }
  // A help request releases its sender at once: the text is copied, and the
  // 3035 below, sent within this thread, cannot reply for it.
  if (cd->dwData == WMU_HELPREQUEST && rc == HANDOVER_TEXT) ReplyMessage(1);
  const char *outer = Inst.copyText;  // a nested hand-over (a message box pumps)
  Inst.copyText = rc == HANDOVER_TEXT ? text : nullptr;
  Inst.expected = (UINT)cd->dwData;
  SendMessageA(hwnd, (UINT)cd->dwData, 0, (LPARAM)Inst.copyText);
  Inst.expected = 0;
  Inst.copyText = outer;
  free(text);
  return 1;
}

// Restores (1) and (3): msg is the one WM_COPYDATA sent, and its lParam the
// text of that call, or null.
static bool HandOverText(UINT msg, LPARAM lp, const char **text) {
  bool expected = Inst.expected == msg;
  Inst.expected = 0;  // once: a message box inside must not let another through
  *text = (const char *)lp;
  return expected && (!lp || (Inst.copyText && *text == Inst.copyText));
}

LRESULT InstanceMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  (void)wp;
  const char *text;
  switch (msg) {
    case WM_COPYDATA: return OnCopyData(hwnd, (const COPYDATASTRUCT *)lp);
    case WMU_OPENFILE:
      if (HandOverText(msg, lp, &text)) OnOpenFile(hwnd, text);
      return 0;
    case WMU_RUNMACRO:
      if (HandOverText(msg, lp, &text) && text) RunMacroCallText(text);
      return 0;
    case WMU_HELPREQUEST:
      if (HandOverText(msg, lp, &text)) OnHelpRequest(hwnd, text);
      return 0;
    case WMU_REOPENLAST: OnReopenLast(); return 0;
    case WMU_HELPCOMMAND: OnHelpCommand(hwnd, (char *)lp); return 0;
    default: return 0;
  }
}
