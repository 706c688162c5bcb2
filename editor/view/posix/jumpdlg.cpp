// jumpdlg (POSIX) -- no dialogs here: the go-to-line commands stay unbound.
#include "editor/view/jump.h"
#include "lib/modid.h"

MODULE_ID("jumpdlg", 1);

void JumpDialogBind() {}
