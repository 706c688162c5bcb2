// formatset -- reading, writing, storing and loading the ten format settings.
// Owns FormatSettings' block (made by ReadFormatSettings, freed by
// FreeFormatSettings), FormatTemplate and SelectedFormat.
// Invariants:
//   (1) a record is in use exactly when its patterns are not empty; the
//       comment and patterns of a record not in use are empty;
//   (2) every text of a record is terminated within its field;
//   (3) a record's TabStop is 4 or 8 and its line-number width 0 or 6 once
//       read from the store.
// Section "MODE<n>": File, Comment, the flag and integer keys, Help0..Help4,
// Caption0..Caption4, Fontname; a section whose File is empty is skipped, and
// deleting a setting writes only File and Comment (older keys stay unread).
#include "editor/commands/formatset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/commands.h"
#include "editor/commands/cmdhost.h"
#include "editor/store/change.h"
#include "editor/store/error.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/store/sub.h"
#include "lib/ask.h"
#include "lib/modid.h"
#include "lib/wstr.h"

// Moves format settings between a document's fields, the array of records in memory and the
// sections of the settings store. Both directions of the store pass through FormatTemplate,
// because the key tables hold pointers to its fields: reading fills the template and copies it
// into a record, writing copies a record into the template first. Storing a setting takes the
// active document into a record and writes that one section; loading applies a record to a
// document and refolds it. ReadFormatSettings has to run first, since without the array nothing is
// written, stored or loaded.
MODULE_ID("formatset", 2);

Document FormatTemplate;
int32_t SelectedFormat = -1;
const char *FormatStoreName;
HOST_RECORD_DEFINE(FormatSettingHooks, FormatHook, FORMAT_HOOK_ROWS)

enum {
  // The longest stored form has DOC_CAPTION_SIZE - 1 characters that each gain a backslash, then
  // the ',' and the terminator: 2 * DOC_CAPTION_SIZE bytes, so two remain spare.
  CAPTION_STORED_SIZE = 2 * DOC_CAPTION_SIZE + 2,  // escaped, with the ','
  SECTION_SIZE = 16,
};

// Columns: key, field of the template, default.
#define T(field) &FormatTemplate.field
// PrintNumber is a flag in the store although its field is a width in cells; ReadSetting turns the
// 1 into FORMAT_LINE_NUMBER_CELLS after the table has been read. The row with the null field ends
// the table.
const FormatFlagKey FormatFlagKeys[] = {
    {"PrintTab", T(showTabs), 1},          {"PrintReturn", T(showLineEnds), 1},
    {"PrintFold", T(showFoldMarks), 1},    {"PrintEOF", T(showEofMark), 1},
    {"PrintUnderEOF", T(showBelowEof), 1}, {"PrintModify", T(showModified), 1},
    {"PrintNumber", T(lineNumberWidth), 0}, {"PrintStatusLine", T(showStatusLine), 1},
    {"PrintRuler", T(showRuler), 0},       {"PrintVScroll", T(showVScroll), 1},
    {"PrintHScroll", T(showHScroll), 0},   {"Wordwrap", T(wordWrap), 0},
    {"PrintPage", T(showPageBreaks), 0},   {"LineScr", T(scrollByLines), 0},
    {"FreeCursor", T(freeCursor), 0},      {"ColorString", T(colorStrings), 0},
    {"ColorComment", T(colorComments), 0}, {"ColorKeyword", T(colorKeywords), 0},
    {"DelLastSp", T(delLastSp), 0},        {"DelLastZsp", T(delLastZsp), 0},
    {"DelLastTab", T(delLastTab), 0},      {"NoLoadNoChange", T(noLoadNoChange), 0},
    {"QueryChangeSave", T(queryChangeSave), 1}, {"PrintCaption", T(showCaptions), 0},
    {"ColumnScr", T(columnScroll), 0},     {"TopKinsoku", T(topKinsoku), 0},
    {"BottomKinsoku", T(bottomKinsoku), 0}, {"ReturnKinsoku", T(returnKinsoku), 0},
    {"PrintWidthRule", T(showWidthRule), 1}, {"AutoIndentZen", T(autoIndentZen), 0},
    {"PrintZenSpace", T(showZenSpace), 0}, {"PrVertRule", T(vertRules), 0},
    {"IgnoreSpCaption", T(ignoreSpCaption), 0}, {"FreeCursorZen", T(freeCursorZen), 0},
    {"UseDictionary", T(useDictionary[0]), 0}, {"UseDic1", T(useDictionary[1]), 0},
    {"UseDic2", T(useDictionary[2]), 0},   {"UseDic3", T(useDictionary[3]), 0},
    {"UseDic4", T(useDictionary[4]), 0},   {"UseDic5", T(useDictionary[5]), 0},
    {"", nullptr, 0},
};
// A row added or removed without changing this number stops the build; the 1 is the end row.
static_assert(sizeof FormatFlagKeys / sizeof FormatFlagKeys[0] == 40 + 1, "40 flags and the end");

// Columns: key, byte field, 16-bit field, minimum, maximum, default.
const FormatIntKey FormatIntKeys[] = {
    {"PageLine", nullptr, T(pageLines), 1, 999, 60},
    {"Width", nullptr, T(foldWidth), 20, 254, 80},
    {"AutoIndent", T(autoIndent), nullptr, 0, 2, 0},
    {"TabStop", T(tabWidth), nullptr, 4, 8, 8},
    {"Language", T(language), nullptr, 0, 8, 0},
    {"KeywordNum", T(keywordSet), nullptr, 0, 2, 0},
    {"TabToSpace", T(tabToSpace), nullptr, 0, 2, 0},
    {"OpenImeMode", T(openImeMode), nullptr, 0, 2, 0},
    {"InterLine", T(lineSpacing), nullptr, 0, 9, 0},
    {"Fontsize", T(fontSize), nullptr, 10, 99, 18},
    {"cntTopKinsoku", T(cntTopKinsoku), nullptr, 0, 3, 1},
    {"cntBottomKinsoku", T(cntBottomKinsoku), nullptr, 0, 3, 1},
    {"VertKeta", T(vertColumns), nullptr, 2, 80, 8},
    {"xDotSpace", T(xDotSpace), nullptr, 0, 9, 0},
    {"", nullptr, nullptr, 0, 0, 0},
};
#undef T
static_assert(sizeof FormatIntKeys / sizeof FormatIntKeys[0] == 14 + 1, "14 integers and the end");

// Returns at the first broken rule: 1 an empty key, 2 a flag default above 1, 3 a minimum above
// its maximum, 4 a field of the wrong width.
int FormatTablesCheck() {
  for (const FormatFlagKey *r = FormatFlagKeys; r->var; r++)
    if (!r->key[0]) return 1;
    else if (r->def > 1) return 2;
  // A row with neither field counts as the end row, so rows behind it are not checked.
  for (const FormatIntKey *r = FormatIntKeys; r->var8 || r->var16; r++) {
    if (!r->key[0]) return 1;
    if (r->min > r->max) return 3;
    // The maximum decides the field's width: Width, up to 254, would fit a byte but must use the
    // 16-bit field because it is not below 100.
    if ((r->var8 != nullptr) != (r->max < 100) || (r->var8 && r->var16)) return 4;
  }
  return 0;
}

// ---- captions -------------------------------------------------------------------

void EscapeCaption(const char *text, char *out) {
  // For example "a", TAB, "b" becomes a\tb, with the closing comma.
  char *o = out;
  for (const char *p = text; *p; p++) {
    // A lead byte at the very end of the text has no trail byte and is copied alone by the last
    // branch, so p does not step over the terminator.
    if (IsSjisLead((unsigned char)*p) && p[1]) {  // a trail byte may be '\\'
      *o++ = *p++;
      *o++ = *p;
    } else if (*p == '\t') {
      *o++ = '\\';
      *o++ = 't';
    } else if (*p == '\\') {
      *o++ = '\\';
      *o++ = '\\';
    } else {
      *o++ = *p;
    }
  }
  *o++ = ',';
  *o = 0;
}

void UnescapeCaption(char *text) {
  size_t n = strlen(text);
  // Just one comma goes: a prefix that itself ends in a comma is stored with two and keeps its
  // own.
  if (n > 0 && text[n - 1] == ',') text[--n] = 0;
  char *o = text;
  for (const char *p = text; *p; p++) {
    // A double-byte character is taken whole, or a trail byte equal to a backslash would be read
    // as the start of an escape.
    if (IsSjisLead((unsigned char)*p) && p[1]) {
      *o++ = *p++;
      *o++ = *p;
    } else if (*p == '\\' && (p[1] == '\\' || p[1] == 't')) {
      *o++ = p[1] == 't' ? '\t' : '\\';
      // Steps over the second character of the pair, so a stored \\t gives a backslash and a t,
      // not a backslash and a TAB.
      p++;
    } else {
      *o++ = *p;
    }
  }
  *o = 0;
}

// ---- the store ------------------------------------------------------------------

static const char *StoreName(char *buf, size_t size) {
  // The result may be the caller's buf, which therefore has to live as long as the name is used.
  if (FormatStoreName) return FormatStoreName;
  std::snprintf(buf, size, "%s/BVWMODE.INI", ProgramDir);
  return buf;
}

// Settings count from 0 and sections from 1: setting 0 is "MODE1", setting 9 is "MODE10".
static void SectionName(int i, char *out) { std::snprintf(out, SECTION_SIZE, "MODE%u", (unsigned)(i + 1)); }

static void Read(ProfileHandle *h, const char *section, const char *key, char *out, int size) {
  char buf[300];
  ReadTextSetting(h, section, key, out, size, StoreName(buf, sizeof buf));
}

static void ReadCaptions(ProfileHandle *h, FormatSetting *rec) {
  for (int k = 0; k < DOC_CAPTIONS; k++) {
    char key[16], value[CAPTION_STORED_SIZE];
    std::snprintf(key, sizeof key, "Caption%u", (unsigned)k);
    // Read whole before unescaping: the stored form of a full prefix with
    // escapes is longer than the prefix itself.
    Read(h, "", key, value, (int)sizeof value);
    // Unescaping comes before the cut: the limit counts the characters of the prefix itself, and a
    // cut in the stored form could part a backslash from its letter.
    UnescapeCaption(value);
    SjisTruncate(value, DOC_CAPTION_SIZE - 1);
    std::memcpy(rec->captions[k], value, strlen(value) + 1);
  }
}

// Reads one section into rec through the template (see the module's head).
static void ReadSetting(ProfileHandle *h, int i, FormatSetting *rec) {
  char section[SECTION_SIZE];
  SectionName(i, section);
  Read(h, section, "File", rec->patterns, (int)sizeof rec->patterns);
  // The record was allocated zero-filled, so leaving here keeps its comment and other texts empty
  // as well.
  if (!rec->patterns[0]) return;
  Read(h, "", "Comment", rec->comment, (int)sizeof rec->comment);
  ReadFormatTables(h, section, FormatFlagKeys, FormatIntKeys);
  FormatTemplate.lineNumberWidth = FormatTemplate.lineNumberWidth ? FORMAT_LINE_NUMBER_CELLS : 0;
  // Works on the template before it is copied into the record at the end, like the other
  // adjustments here.
  StoreHook.computeBandHeight(&FormatTemplate);
  // The table's range admits 4 to 8, but only the two ends are kept: a stored 6 becomes 8.
  if (FormatTemplate.tabWidth != 4) FormatTemplate.tabWidth = 8;
  for (int k = 0; k < DOC_HELP_FILES; k++) {
    char key[8];
    std::snprintf(key, sizeof key, "Help%u", (unsigned)k);
    Read(h, "", key, rec->help[k], (int)sizeof rec->help[k]);
  }
  ReadCaptions(h, rec);
  Read(h, "", "Fontname", rec->fontName, (int)sizeof rec->fontName);
  // The hook gets the template's font size too, so it may replace the value read from Fontsize;
  // the copy into the record has to come after it.
  if (!rec->fontName[0])
    FormatHook.textFont(rec->fontName, (int)sizeof rec->fontName, &FormatTemplate.fontSize);
  rec->settings = FormatTemplate;
}

// Clearing the pointer makes a second call harmless and lets FormatSettingInUse answer 0 from then
// on.
void FreeFormatSettings() {
  std::free(FormatSettings);
  FormatSettings = nullptr;
}

int ReadFormatSettings() {
  FreeFormatSettings();
  FormatSettings = (FormatSetting *)AllocZero(FORMAT_SETTINGS * sizeof(FormatSetting));
  if (!FormatSettings) {
    TRACE0();
    return 0;
  }
  char buf[300];
  const char *name = StoreName(buf, sizeof buf);
  ProfileHandle *h = SettingsStore.openRead(name);
  if (!h) return 1;  // no store: ten empty settings
  for (int i = 0; i < FORMAT_SETTINGS; i++) ReadSetting(h, i, &FormatSettings[i]);
  SettingsStore.close(h);
  return 1;
}

// Takes any number, including the -1 of SelectedFormat, and may be asked before the records are
// read.
int FormatSettingInUse(int i) {
  return FormatSettings && i >= 0 && i < FORMAT_SETTINGS && FormatSettings[i].patterns[0];
}

static void WriteSetting(ProfileHandle *h, int i, const FormatSetting *rec) {
  char section[SECTION_SIZE];
  SectionName(i, section);
  SettingsStore.writeString(h, section, "File", rec->patterns);
  SettingsStore.writeString(h, "", "Comment", rec->comment);
  if (!rec->patterns[0]) return;  // a deleted setting: the old keys stay, unread
  // The tables write from the template's fields, so the record has to be copied there first; what
  // the template held before is lost.
  FormatTemplate = rec->settings;
  WriteFormatTables(h, section, FormatFlagKeys, FormatIntKeys);
  for (int k = 0; k < DOC_HELP_FILES; k++) {
    char key[8];
    std::snprintf(key, sizeof key, "Help%u", (unsigned)k);
    SettingsStore.writeString(h, "", key, rec->help[k]);
  }
  for (int k = 0; k < DOC_CAPTIONS; k++) {
    char key[16], value[CAPTION_STORED_SIZE];
    std::snprintf(key, sizeof key, "Caption%u", (unsigned)k);
    EscapeCaption(rec->captions[k], value);
    SettingsStore.writeString(h, "", key, value);
  }
  SettingsStore.writeString(h, "", "Fontname", rec->fontName);
}

// Opens and saves the store for this one section; the record in memory is not changed, whether or
// not the save succeeds.
int WriteFormatSetting(int i) {
  if (!FormatSettings || i < 0 || i >= FORMAT_SETTINGS) return 0;
  char buf[300];
  const char *name = StoreName(buf, sizeof buf);
  ProfileHandle *h = SettingsStore.openWrite(name);
  if (!h) {
    TRACE("%s", name);
    return 0;
  }
  WriteSetting(h, i, &FormatSettings[i]);
  if (!SettingsStore.closeSave(h, name)) {
    TRACE("%s", name);
    return 0;
  }
  return 1;
}

// Each setting is opened and saved by itself, so one that fails does not keep the following ones
// from being written.
void WriteFormatSettings() {
  for (int i = 0; i < FORMAT_SETTINGS; i++) WriteFormatSetting(i);
}

// ---- storing and loading -----------------------------------------------------------

// Copies a text into a field of `size` bytes, cut without splitting a
// double-byte character.
static void CopyField(char *to, const char *from, int size) {
  // The detour through buf also lets `from` be the field that is being filled.
  char buf[DOC_PATH_SIZE + 1];
  std::snprintf(buf, sizeof buf, "%s", from ? from : "");
  SjisTruncate(buf, size - 1);
  std::memcpy(to, buf, strlen(buf) + 1);
}

int StoreFormatSetting(WindowRef owner, const char *comment, const char *patterns, int i) {
  if (!FormatSettings || i < 0 || i >= FORMAT_SETTINGS) return 0;
  // One missing text is enough to clear both, which turns the call into a deletion.
  if (!comment || !patterns) comment = patterns = "";
  WindowRef active = Host.activeDocWindow();
  if (!active || Host.isFrameOrClient(active)) return 0;
  // Has to come before CurrentDocument is read, so that the fields are taken from the active
  // window's document.
  DispatchInput(active, 0, INPUT_MAKE_CURRENT);
  Document *doc = CurrentDocument;
  if (!doc) return 0;
  FormatSetting *rec = &FormatSettings[i];
  // No question is asked when the document already belongs to setting i, when setting i is empty,
  // or when the call deletes it.
  if (doc->formatIndex != i && patterns[0] && rec->patterns[0]) {
    int answer = MessageDialogPrintfOwner(
        owner, "設定の保存", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 404,
        "書式設定 %u に上書き保存します\n以前の内容は失われます\nよろしいですか？",
        (unsigned)(i + 1));
    if (answer != ANSWER_YES) return 0;
  }
  doc->formatIndex = i;
  rec->settings = Document{};  // the image holds the format fields only
  CopyFormatFields(&rec->settings, doc);
  CopyField(rec->patterns, patterns, (int)sizeof rec->patterns);
  CopyField(rec->comment, comment, (int)sizeof rec->comment);
  for (int k = 0; k < DOC_HELP_FILES; k++)
    CopyField(rec->help[k], doc->helpFiles[k], (int)sizeof rec->help[k]);
  for (int k = 0; k < DOC_CAPTIONS; k++)
    CopyField(rec->captions[k], doc->captions[k], (int)sizeof rec->captions[k]);
  CopyField(rec->fontName, doc->fontName, (int)sizeof rec->fontName);
  // A failed save is traced there and does not change the result: 1 tells that the record in
  // memory was replaced.
  WriteFormatSetting(i);
  return 1;
}

int LoadFormatSetting(Document *doc, int i) {
  if (!doc || !FormatSettingInUse(i)) return 0;
  // Paired with RestoreCursorLine, which has to wait until RefoldDocument has rebuilt the lines.
  SaveCursorLine(doc);
  ApplyFileType(doc, &FormatSettings[i], i);
  FormatHook.viewFontSet(doc);
  StoreHook.computeBandHeight(doc);
  // Comes after the font and the band height, because the window size depends on both.
  FormatHook.recalcWindowSize(doc);
  RefoldDocument(doc);
  RestoreCursorLine(doc);
  FormatHook.listInvalidate();
  FormatHook.rescanCommentState(doc);
  return 1;
}
