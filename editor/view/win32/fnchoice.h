// fnchoice -- the choice of a command shared by the binding's function (282)
// and one tool-bar button (227): the category list 28200, the command list
// 28201 of that category's rows, and the line 28210 with the chosen command's
// keys and where it appears.  The dialog keeps the record.
#ifndef BV_VIEW_WIN32_FNCHOICE_H
#define BV_VIEW_WIN32_FNCHOICE_H

#include <windows.h>

#include "editor/commands/commands.h"

struct FunctionChoice {
  int rows[COMMAND_COUNT];  // command rows of the shown category
  int count;
};

// Fills both lists with the category of `row` (the first one when -1) and
// selects `row` in it.
void FunctionChoiceInit(HWND d, FunctionChoice *f, int row);
// The category list's selection changed: its commands, the first selected.
void FunctionChoiceCategoryChanged(HWND d, FunctionChoice *f);
// The selected command's row, -1 none.
int FunctionChoiceRow(HWND d, const FunctionChoice *f);
// The line of the selected command's keys and usage.
void FunctionChoiceShowBound(HWND d, const FunctionChoice *f);
// The macro file button: the macro list chooses a file and procedure, which
// go into the macro field 28206.
void FunctionChoiceBrowseMacro(HWND d);

#endif
