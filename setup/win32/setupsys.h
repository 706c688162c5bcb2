// setupsys -- what the installer's Windows modules share: the paths and
// choices of this run, the message helpers, and the services of the file,
// registry, DDE, wizard and uninstaller modules.
#ifndef BV_SETUP_WIN32_SETUPSYS_H
#define BV_SETUP_WIN32_SETUPSYS_H

#include <windows.h>

#include "setup/bvwinst.h"
#include "shell/bvlib95/bvlib95.h"

// The titles of the installer's and the uninstaller's messages.
extern const char InstallTitle[];
extern const char UninstallTitle[];

// The choices of the wizard's pages, read when the summary is prepared.
struct InstallOptions {
  int forced;              // page 0: reinstall forced
  char folder[WPATH_BUF];  // page 1: the folder field
  int inPlace;             // page 1: install where setup is
  int layout;              // IDC_LAYOUT_*
  int fkeys;               // IDC_FKEYS_*
  int background;          // IDC_BACK_*
  int display;             // IDC_DISPLAY_*
  int startMenu, sendTo, contextMenu, desktop;
  char extensions[256];    // page 5
  int toolbar;             // IDC_TOOL_*
};

// setup.cpp: the run's state.
extern HINSTANCE SetupInstance;
extern InstallPaths Paths;           // the paths installed to
extern char SourceFolder[WPATH_BUF]; // the setup program's own folder, '/'
extern InstallOptions Options;
extern int Reinstall;                // an App Paths entry of the editor was found
// A message box with the installer's title; returns its answer.
int Tell(HWND owner, UINT type, const char *format, ...) __attribute__((format(printf, 3, 4)));
// 1 when the user answers yes.
int AskYes(HWND owner, const char *title, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// The shortcut's path in a folder (Send To, desktop): "" for "".
void ShortcutLink(const char *dir, char *out);
// The settings-only reinstall: an installed editor whose settings alone change.
int SettingsOnly(void);

// instfile.cpp
int MakeFolders(const char *path);
int CopyInstallFiles(HWND owner);
// The profile's colour and mode defaults and the format settings; 0, or 1
// when a file could not be written.
int WriteProfileDefaults(void);
// The key-definition file; 0, or 1 when it could not be written.
int WriteKeyFile(HWND owner);
// 0 when valid (path replaced by its full form, '\' separators), else the
// system error.
DWORD CheckPath(char *path);

// instreg.cpp
int ReadKeyDefault(HKEY root, const char *subkey, char *buf, DWORD size);
// Each 0 when every entry was written, else the count of failed entries.
int RegisterAssociations(HWND owner, const char *list);
int RegisterAppPath(void);
int RegisterUninstall(void);
int RegisterContextMenu(void);  // 1 when all written (as the shell needs it)
// The installed folder from the App Paths entry ('/' separators): 1, or 0.
int InstalledFolder(char *folder);
int RemoveRegistry(HWND owner);
extern int RegistryErrors;

// dde.cpp: the program manager's conversation.
// 1 when the group was made with the editor's item; *readmeFailed is set
// when the readme's item could not be added to it.
int CreateProgramGroup(HWND owner, int *readmeFailed);
// 1 when the group is gone or none was there, 0 when the user kept it.
int RemoveProgramGroup(HWND owner);

// wizard.cpp
void RunWizard(void);

// uninst.cpp
void RunUninstall(void);

#endif
