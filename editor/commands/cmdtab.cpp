// cmdtab -- the static command table, its category table, the name-sum index
// and the lookups by name, id and row.
// Invariants (checked by CommandTableCheck):
//   (1) rows 0..COMMAND_COUNT-1 have odd, unique ids in 1001..2731 and unique
//       names; the end row has id 0 and empty texts;
//   (2) each row carries at most one category bit (flags & 0xF0FF);
//   (3) CommandNameIndex[i], once made, is the byte sum of row i's name.
// The handlers are not here: edit.cpp binds them by row.
#include <cstdlib>
#include <cstring>

#include "editor/commands/commands.h"
#include "lib/modid.h"

MODULE_ID("cmdtab", 1);

const CommandEntry CommandTable[COMMAND_COUNT + 1] = {
#define CMDROW(name, id, flags, label, desc) {flags, id, #name, label, desc},
#include "editor/commands/cmdrows.h"
#undef CMDROW
    {0, 0, "", "", ""},
};
static_assert(sizeof(CommandTable) / sizeof(CommandTable[0]) == 280,
              "279 rows and the end row");

const CommandCategoryRow CommandCategory[COMMAND_CATEGORY_COUNT] = {
    {0x4, "ファイル"},        {0x10, "ブロック"},       {0x2, "削除"},
    {0x8, "検索/ﾀｸﾞｼﾞｬﾝﾌﾟ"}, {0x40, "文字入力/undo"}, {0x1, "移動"},
    {0x4000, "モード設定"},   {0x8000, "一覧"},         {0x1000, "ｺﾏﾝﾄﾞ/ﾒﾆｭｰ"},
    {0x20, "ウィンドウ"},     {0x2000, "ヘルプ"},       {0, "その他"},
};

unsigned char *CommandNameIndex;

unsigned char CommandNameSum(const char *name) {
  unsigned sum = 0;
  for (const unsigned char *p = (const unsigned char *)name; *p; p++) sum += *p;
  return (unsigned char)sum;
}

int CommandNameIndexCreate() {
  if (!CommandNameIndex) {
    CommandNameIndex = (unsigned char *)std::malloc(COMMAND_COUNT + 1);
    if (!CommandNameIndex) return 0;
  }
  for (int i = 0; i <= COMMAND_COUNT; i++)
    CommandNameIndex[i] = CommandNameSum(CommandTable[i].name);
  return 1;
}

void CommandNameIndexFree() {
  std::free(CommandNameIndex);
  CommandNameIndex = nullptr;
}

static int AsciiLower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// First byte exact, the rest case-blind for ASCII letters.
static bool NameMatches(const char *row, const char *name) {
  if (*row != *name) return false;
  for (const char *p = row + 1, *q = name + 1;; p++, q++) {
    if (AsciiLower((unsigned char)*p) != AsciiLower((unsigned char)*q)) return false;
    if (!*p) return true;
  }
}

int CommandIndexByName(const char *name) {
  if (!name || !*name) return -1;
  for (int i = 0; i < COMMAND_COUNT; i++)
    if (NameMatches(CommandTable[i].name, name)) return i;
  return -1;
}

uint32_t CommandIdByName(const char *name) {
  int row = CommandIndexByName(name);
  return row < 0 ? 0 : CommandTable[row].id;
}

int CommandIndexById(uint32_t id) {
  if (id == 0) return -1;
  for (int i = 0; i < COMMAND_COUNT; i++)
    if (CommandTable[i].id == id) return i;
  return -1;
}

const char *CommandName(int row) {
  return row >= 0 && row < COMMAND_COUNT ? CommandTable[row].name : "";
}

static bool OneBitAtMost(uint32_t v) { return (v & (v - 1)) == 0; }

int CommandTableCheck() {
  for (int i = 0; i < COMMAND_COUNT; i++) {
    const CommandEntry &e = CommandTable[i];
    if (e.id < 1001 || e.id > 2731 || (e.id & 1) == 0) return i + 1;
    if (!OneBitAtMost(e.flags & CMDF_CATEGORY)) return i + 1;
    if (!e.name[0] || std::strlen(e.label) > 6) return i + 1;
    for (int j = 0; j < i; j++)
      if (CommandTable[j].id == e.id || std::strcmp(CommandTable[j].name, e.name) == 0)
        return i + 1;
  }
  const CommandEntry &end = CommandTable[COMMAND_COUNT];
  if (end.id || end.flags || end.name[0] || end.label[0] || end.description[0])
    return COMMAND_COUNT + 1;
  if (CommandNameIndex)
    for (int i = 0; i <= COMMAND_COUNT; i++)
      if (CommandNameIndex[i] != CommandNameSum(CommandTable[i].name)) return i + 1;
  return 0;
}
