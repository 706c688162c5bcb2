// filesys, POSIX side of the file commands: no shell, no windows.
#include "editor/store/file.h"

void FileHooksInstallSystem() {}
