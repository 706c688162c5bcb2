// settings -- the settings store: every settings section of the editor is
// read and written here, either in a profile file (lib/yprofile.h) or in a
// numbered registry set HKEY_CURRENT_USER\Software\tovelu\BV\<n>, one key per
// section and one REG_SZ value per settings key.  RegistryLoadNum chooses:
// 0 the profile files, else the set of that number.
//
// An empty section name means the section of the previous call on the same
// handle: callers name the section with its first key and pass "" after.
#ifndef BV_SETTINGS_H
#define BV_SETTINGS_H

#include <cstdint>

#include "lib/wstr.h"
#include "lib/yprofile.h"

// The registry set the settings are read from (and, at exit, written to once
// the writer has made it the set to save); 0 = profile files.  Set by the
// start-up code before the first open.
extern int RegistryLoadNum;

// Profile mode: the loaded profile, null when it does not exist or cannot be
// read (the caller keeps its defaults).  Registry mode: a new empty handle.
ProfileHandle *SettingsOpenRead(const char *profileName);

// As SettingsOpenRead, except that a profile that does not exist yet gives a
// handle, so that closing it with SettingsCloseSave creates the file.
ProfileHandle *SettingsOpenWrite(const char *profileName);

// out = the value, or "" when it is absent or anything fails.
void SettingsReadString(ProfileHandle *h, const char *section, const char *key, char *out,
                        int size);

// Stores the value; a write that cannot be made is dropped.
void SettingsWriteString(ProfileHandle *h, const char *section, const char *key,
                         const char *value);

// Profile mode: saves the profile to profileName (a ".BAK" keeps the old
// one); registry mode: closes the open key.  The handle is freed either way.
// 1 success, 0 failure.
int SettingsCloseSave(ProfileHandle *h, const char *profileName);

// Frees the handle without writing anything.
void SettingsClose(ProfileHandle *h);

// 1 when registry set n exists, that is when its key "System" can be opened.
int RegistrySetExists(int n);

// Writes the local date and time as value "time" of section "System".
void WriteSystemTime(ProfileHandle *h);

// out (at least SETTINGS_TIME_SIZE bytes) = "yy/mm/dd hh:mm:ss" with year
// modulo 100 and blank-padded month and day, e.g. "97/ 6/ 3 09:05:07".
enum { SETTINGS_TIME_SIZE = 32 };
void SettingsTimeText(const LocalDate *date, const LocalTime *time, char *out);

// The registry's side (win32/settings.cpp; posix/settings.cpp has no
// registry).  A key is an opaque nonzero value, 0 for none.
// Opens (create: creates when missing) the key of section in set n; section
// "" is the set's own key.  0 on failure.
uintptr_t RegistryOpenSection(int n, const char *section, int create);
void RegistryCloseKey(uintptr_t key);
// 0 and out = the REG_SZ value (terminated, at most size - 1 bytes), else -1.
int RegistryQueryString(uintptr_t key, const char *name, char *out, int size);
// Sets name to value as REG_SZ of strlen(value) + 1 bytes: 0, or -1.
int RegistrySetString(uintptr_t key, const char *name, const char *value);

#endif
