// formatset -- the ten format settings: per-file-type document settings with
// the file patterns they apply to, kept in sections "MODE1".."MODE10" of the
// format store ("BVWMODE.INI", or the registry set the settings come from).
// The record (FormatSetting) and its application to a document by pattern
// (InitDocument, ApplyFileType) are the store's; this module reads, writes,
// stores and loads the records.
#ifndef BV_COMMANDS_FORMATSET_H
#define BV_COMMANDS_FORMATSET_H

#include <cstdint>
#include "editor/store/waits.h"
#include "lib/hostrec.h"

#include "editor/commands/mode.h"
#include "editor/store/document.h"

enum {
  FORMAT_PATTERNS_SIZE = 65,   // File: at most 64 characters
  FORMAT_COMMENT_SIZE = 21,
  FORMAT_HELP_SIZE = 128,
  FORMAT_FONT_NAME_SIZE = 63,
  FORMAT_LINE_NUMBER_CELLS = 6,  // PrintNumber on
};

// The Document image through which the format keys are read and written;
// a working copy, never a setting of its own.  Fields no key sets pass from
// one setting read to the next.
extern Document FormatTemplate;
// The setting last chosen on the save page, 0..9, or -1.
extern int32_t SelectedFormat;
// The format store's file; null: "BVWMODE.INI" in ProgramDir.  Start-up
// points it at the name it chose.
extern const char *FormatStoreName;

extern const FormatFlagKey FormatFlagKeys[];  // 40 rows and the end row
extern const FormatIntKey FormatIntKeys[];    // 14 rows and the end row

// What the format settings need from the window layer; each entry is filled
// by its owner, and the module works with every entry null, doing what is
// written beside it.
struct FormatSettingHooks {
  // Fonts: face and height of the text-window font setting.  Default: an empty
  // Fontname stays empty (the store then uses its default face).
  void (*textFont)(char *face, int size, uint8_t *height) = DoesNothing;
  // Fonts: gives the document's window the document's font.  Default: nothing.
  void (*viewFontSet)(Document *doc) = DoesNothing;
  // Window geometry: the window size after a font or band change.
  void (*recalcWindowSize)(Document *doc) = DoesNothing;
  // Outline lists: drops the cached list.
  void (*listInvalidate)() = DoesNothing;
  // Colours: recomputes the comment state of the whole document.
  void (*rescanCommentState)(Document *doc) = DoesNothing;
};
#define FORMAT_HOOK_ROWS(X) \
  X(textFont, nullptr) \
  X(viewFontSet, nullptr) \
  X(recalcWindowSize, nullptr) \
  X(listInvalidate, nullptr) \
  X(rescanCommentState, nullptr)
HOST_RECORD_DECLARE(FormatSettingHooks, FormatHook)

// Allocates the ten records zero-filled and reads them: 1, or 0 only when the
// memory cannot be had (traced).  A store that cannot be opened leaves all
// ten empty.  Records read before are freed first.
int ReadFormatSettings();
void FreeFormatSettings();
// Writes record i (0..9) to section "MODE<i + 1>": 1, or 0 (traced when the
// store cannot be saved; the record keeps its values).
int WriteFormatSetting(int i);
// All ten, for an exit that writes every section.
void WriteFormatSettings();
// Stores the active document's format fields as setting i with the comment
// and patterns given; null texts delete setting i.  Asks before replacing
// another setting in use.  1 stored, 0 not (no active document, the answer).
int StoreFormatSetting(WindowRef owner, const char *comment, const char *patterns, int i);
// Applies setting i to the document and refolds it: 1, or 0 when setting i is
// not in use.
int LoadFormatSetting(Document *doc, int i);
// 1 when setting i exists and has patterns.
int FormatSettingInUse(int i);

// 0 when the format tables are well formed (non-empty keys, flag defaults 0
// or 1, min <= max, default within a byte where the field is one, var8 set
// exactly when the maximum is below 100); else the number of the rule broken.
int FormatTablesCheck();

// Caption values as stored: TAB as "\t", backslash as "\\", then a ',' that
// keeps trailing blanks alive.  out holds 2 * strlen(text) + 2 bytes.
void EscapeCaption(const char *text, char *out);
// The reverse: one trailing ',' removed, "\\" and "\t" turned back; a
// backslash before anything else stays.  In place.
void UnescapeCaption(char *text);

#endif
