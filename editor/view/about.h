// about -- the about box (dialog 261, command VersionDialog) and the build
// number: the sum of the revision numbers of the module id strings
// ("@(#)<module> version=N", lib/modid.h) linked into the program.
#ifndef BV_VIEW_ABOUT_H
#define BV_VIEW_ABOUT_H

#include <cstddef>
#include <cstdint>

// Calls each (may be null) with every module id string in the bytes
// [data, data + size) -- "@(#)", a name without blanks, " version=" and
// decimal digits, ended by a zero byte -- and its revision; returns their
// count.  *sum (may be null) gets the sum of the revisions.
int ScanModuleIds(const char *data, size_t size, void (*each)(const char *id, uint32_t revision),
                  uint32_t *sum);
// The build number of the running program (the platform's side finds the
// program's image).
uint32_t BuildNumber();

// "Version 4.50 (Build N)".
void VersionLine(char *out, int size, uint32_t build);

// The dictionary library's version text ("" while it is not there).
extern const char *DictionaryLibraryVersion;
// The second version line: the macro library's version text, "　" after it
// when there is one, and the dictionary library's (either may be "" or null).
void LibraryVersionLine(const char *macro, const char *dictionary, char *out, int size);

// Binds VersionDialog.
void AboutBind();
void PlatformAboutDialog();

#endif
