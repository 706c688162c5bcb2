// The binding engines over a table of every kind: load shows the variables,
// a change in the controls stores back into them; numbers that do not fit
// their range (or are no numbers) are refused with the control and the
// reason and never wrapped; texts are limited and cut on whole characters;
// the help text of a control.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "editor/commands/dlgbind.h"
#include "editor/commands/formatset.h"
#include "editor/commands/mode.h"
#include "editor/store/save.h"
#include "tests/support/pagecontrols.h"

namespace {

int32_t Flag, Choice, Pick, Plain;
char Name[8];

const DialogBinding WideTable[] = {
    {10, &Flag, BIND_CHECK, "a check"},
    {11, &Choice, BIND_RADIO + 1, "choice one"},
    {12, &Choice, BIND_RADIO + 2, "choice two"},
    {13, &Name, BIND_TEXT + sizeof Name, "a name"},
    {14, &Pick, BIND_COMBO, "a pick"},
    {15, &Plain, 3, "three digits"},
    {16, nullptr, 0, "a button"},
    {0, nullptr, 0, nullptr},
};

TEST(DialogBinding, EveryKindLoadsAndStoresItsVariable) {
  Flag = 1, Choice = 2, Pick = 4, Plain = 123;
  std::strcpy(Name, "abc");
  PageControls p;
  DlgLoadItems(WideTable, &p, 1);
  EXPECT_EQ(p.checked[10], 1);
  EXPECT_EQ(p.checked[11], 0);
  EXPECT_EQ(p.checked[12], 1);
  EXPECT_EQ(p.text[13], "abc");
  EXPECT_EQ(p.limit[13], 7);  // size - 1
  EXPECT_EQ(p.selection[14], 4);
  EXPECT_EQ(p.text[15], "123");
  EXPECT_EQ(p.limit[15], 3);
  EXPECT_EQ(p.spin[15], std::make_pair(0, 999));  // outside the Mode table: by digits

  p.checked[10] = 0;
  p.checked[11] = 1, p.checked[12] = 0;
  p.text[13] = "xyz";
  p.selection[14] = 1;
  p.text[15] = " 42 ";
  BindingRefusal why = {};
  ASSERT_EQ(DlgStoreItems(WideTable, &p, &why), 1);
  EXPECT_EQ(Flag, 0);
  EXPECT_EQ(Choice, 1);
  EXPECT_STREQ(Name, "xyz");
  EXPECT_EQ(Pick, 1);
  EXPECT_EQ(Plain, 42);

  // Unchecked radio buttons and an empty combo store nothing.
  p.checked[11] = 0;
  p.selection.erase(14);
  ASSERT_EQ(DlgStoreItems(WideTable, &p, &why), 1);
  EXPECT_EQ(Choice, 1);
  EXPECT_EQ(Pick, 1);
}

TEST(DialogBinding, TooLongTextsAreCutOnWholeCharacters) {
  PageControls p;
  DlgLoadItems(WideTable, &p, 0);
  p.text[15] = "1";
  p.text[13] = "abcdefghij";
  ASSERT_EQ(DlgStoreItems(WideTable, &p, nullptr), 1);
  EXPECT_STREQ(Name, "abcdefg");
  p.text[13] = "abcdef\x82\xa0";  // the double-byte character would be cut after byte 7
  ASSERT_EQ(DlgStoreItems(WideTable, &p, nullptr), 1);
  EXPECT_STREQ(Name, "abcdef");
}

// The format form: 8-bit and 16-bit fields, ranges of the format keys.
TEST(DialogBinding, FormatNumbersOutsideTheirRangeAreRefusedNotWrapped) {
  const DialogBinding table[] = {
      {1, &FormatTemplate.showTabs, BIND_CHECK, nullptr},
      {2, &FormatTemplate.foldWidth, 3, nullptr},
      {3, &FormatTemplate.vertColumns, 2, nullptr},
      {4, &FormatTemplate.cntTopKinsoku, 1, nullptr},
      {0, nullptr, 0, nullptr},
  };
  struct {
    int id;
    const char *typed;
    const char *why;  // null: stored
  } cases[] = {
      {2, "254", nullptr},
      {2, "300", "20～254 の数値を入力してください"},  // 300 & 0xFF would be 44
      {2, "19", "20～254 の数値を入力してください"},
      {2, "1000", "20～254 の数値を入力してください"},  // more digits than the field
      {2, "", "20～254 の数値を入力してください"},
      {2, "8x", "20～254 の数値を入力してください"},
      {3, "80", nullptr},
      {3, "81", "2～80 の数値を入力してください"},
      {4, "3", nullptr},
      {4, "4", "0～3 の数値を入力してください"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.typed);
    FormatTemplate.showTabs = 0;
    FormatTemplate.foldWidth = 80;
    FormatTemplate.vertColumns = 8;
    FormatTemplate.cntTopKinsoku = 1;
    PageControls p;
    FormatLoadItems(table, &p);
    EXPECT_EQ(p.text[2], "80");
    EXPECT_TRUE(p.spin.empty());  // the format form makes none itself
    p.checked[1] = 1;
    p.text[k.id] = k.typed;
    BindingRefusal why = {};
    int stored = FormatStoreItems(table, &p, &why);
    EXPECT_EQ(FormatTemplate.showTabs, 1);  // rows before the refused one are stored
    if (!k.why) {
      EXPECT_EQ(stored, 1);
      int value = std::atoi(k.typed);
      int got = k.id == 2 ? FormatTemplate.foldWidth
                : k.id == 3 ? FormatTemplate.vertColumns : FormatTemplate.cntTopKinsoku;
      EXPECT_EQ(got, value);
    } else {
      EXPECT_EQ(stored, 0);
      EXPECT_EQ(why.id, (uint32_t)k.id);
      EXPECT_STREQ(why.text, k.why);
      EXPECT_EQ(FormatTemplate.foldWidth, 80);
      EXPECT_EQ(FormatTemplate.vertColumns, 8);
      EXPECT_EQ(FormatTemplate.cntTopKinsoku, 1);
    }
  }
}

TEST(DialogBinding, ModeRowsTakeTheirRangeFromTheModeTable) {
  int32_t saved = Backupn;
  const DialogBinding table[] = {{5, &Backupn, 1, nullptr}, {0, nullptr, 0, nullptr}};
  PageControls p;
  DlgLoadItems(table, &p, 1);
  EXPECT_EQ(p.spin[5], std::make_pair(0, 9));
  p.text[5] = "9";
  EXPECT_EQ(DlgStoreItems(table, &p, nullptr), 1);
  EXPECT_EQ(Backupn, 9);
  Backupn = saved;
}

// OpenWidth's default 0 (no width of its own) lies below its range 20..999:
// the default is stored, other numbers outside the range are refused.
TEST(DialogBinding, AModeDefaultOutsideTheRangeIsStored) {
  int32_t saved = OpenWidth;
  const DialogBinding table[] = {{6, &OpenWidth, 3, nullptr}, {0, nullptr, 0, nullptr}};
  struct {
    const char *typed;
    int stored;  // -1: refused
  } cases[] = {{"0", 0}, {"20", 20}, {"999", 999}, {"19", -1}, {"1", -1}, {"", -1}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.typed);
    OpenWidth = 80;
    PageControls p;
    p.text[6] = k.typed;
    BindingRefusal why = {};
    EXPECT_EQ(DlgStoreItems(table, &p, &why), k.stored >= 0 ? 1 : 0);
    EXPECT_EQ(OpenWidth, k.stored >= 0 ? k.stored : 80);
    if (k.stored < 0) {
      EXPECT_STREQ(why.text, "20～999 の数値を入力してください");
    }
  }
  OpenWidth = saved;
}

TEST(DialogBinding, HelpTextOfAControl) {
  EXPECT_STREQ(BindingHelp(WideTable, 12), "choice two");
  EXPECT_STREQ(BindingHelp(WideTable, 16), "a button");  // a row without a variable
  EXPECT_STREQ(BindingHelp(WideTable, 99), "");
}

}  // namespace
