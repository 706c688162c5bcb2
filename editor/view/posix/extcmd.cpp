// extcmd (POSIX side): no processes and no dialogs; a command is never started.
#include "editor/view/extcmd.h"

#include "lib/modid.h"

MODULE_ID("extcmdposix", 1);

int PlatformExecAskArgs(const char *, const char *, char *args, int) {
  args[0] = 0;
  return 0;
}
uint32_t PlatformExecStart(const char *, int, uintptr_t *process) {
  *process = 0;
  return 1;
}
int PlatformExecEnded(uintptr_t) { return -1; }
void PlatformExecClose(uintptr_t) {}
void PlatformExecCommandSet() {}
void PlatformExecFileManager() {}
