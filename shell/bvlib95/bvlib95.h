// bvlib95 -- the shell-helper library the editor (and the installer) load at
// run time by full path from their own folder: shortcut files, the recycle
// bin, the notification-area icon, and for the installer the shell's
// folders and its folder browser.  Every entry point is optional for its
// callers; each is __stdcall and exported by its plain name.
#ifndef BV_SHELL_BVLIB95_H
#define BV_SHELL_BVLIB95_H

#include <windows.h>

enum {
  BVLIB95_NAME_SIZE = 272,  // the result buffer of GetShortCutName when size is 0
};

// The target of shortcut file link into result (size bytes; 0 means
// BVLIB95_NAME_SIZE): 1, or 0 with result empty when it cannot be resolved.
typedef int(WINAPI *GetShortCutNameFn)(const char *link, char *result, int size);
// Moves the file to the recycle bin without asking: 1 done, 0 not.
typedef int(WINAPI *DeleteFileToRecycleBinFn)(const char *name);
// The notification-area icon of window owner: 1 done, 0 not.
typedef int(WINAPI *TaskBarAddIconFn)(HWND owner, UINT id, HICON icon, const char *tip,
                                      UINT callbackMessage);
typedef int(WINAPI *TaskBarDeleteIconFn)(HWND owner, UINT id);
// A shortcut file link that starts target (the installer's): 1 done, 0 not.
typedef int(WINAPI *CreateShortCutFn)(const char *link, const char *target, const char *args,
                                      const char *workDir, const char *description);

// The path of a shell folder by its folder number (9 the Send To folder, 16
// the desktop folder) into out (MAX_PATH bytes): 1, or 0 with out empty.
typedef int(WINAPI *GetSpecialDirectoryFn)(int folder, char *out);
// The shell's folder browser titled title: 1 with the chosen folder's path in
// out (MAX_PATH bytes), 0 with out unchanged when none was chosen.
typedef int(WINAPI *BrowseForFolderFn)(HWND owner, const char *title, char *out);

#endif
