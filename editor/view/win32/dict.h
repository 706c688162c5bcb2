// dict (window side) -- BVDIC.DLL loaded from the program directory, the
// hover look-up on the frame timer, DictionaryOnCursor and the dialog 298
// of Dictionary.
#ifndef BV_VIEW_WIN32_DICT_H
#define BV_VIEW_WIN32_DICT_H

#include <cstdint>

#include "lib/bvcore.h"

void DicLoad();     // at start-up: a missing library or entry point leaves it off
void DicUnload();   // at exit
int DicAvailable(); // the library's pop-up is known
int DicGetVersion(uint32_t *out);
// The index file of a dictionary asked of the library; 0 without it or
// for a ".BVI" file.
int DicBuildIndex(const char *dictionary, int flag);
// Dialog 235 over the settings page for dictionary n (0..4) named file:
// the kind of index chosen, kept as that dictionary's DicType, and the
// index built; 1 when it was built.
int DicIndexDialog(WindowRef page, int n, const char *file);
void DicHoverTrack(int ticks);   // at the pointer's screen position
void DicHoverHide(int ticks);    // ticks -1: only hidden
void DicHoverLookup();           // each frame timer tick
void DictionaryBind();           // Dictionary, DictionaryOnCursor

#endif
