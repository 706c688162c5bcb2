// The input rules of the checked edit fields: kind by control id, and the
// characters each kind lets through.
#include <gtest/gtest.h>

#include "lib/ydlgedt.h"

namespace {

// The rows fit a kind chosen by id % 100 with C's sign-keeping remainder: 1099 and 99 both give
// 99, -100 gives 0 like 1000, and -1055 gives -55.
TEST(ExEditRules, KindByControlId) {
  // Neighbouring ids such as 1049/1050 and 1069/1070 pin the edges where one kind gives way to the
  // next.
  static const struct { int id, kind, restricted; } cases[] = {
    {1000, EXEDIT_PLAIN, 0},       {1049, EXEDIT_PLAIN, 0},     {1050, EXEDIT_NUMBER, 1},
    {1055, EXEDIT_NUMBER, 1},      {1069, EXEDIT_NUMBER, 1},    {1070, EXEDIT_FILENAME, 0},
    {1075, EXEDIT_FILENAME, 0},    {1089, EXEDIT_FILENAME, 0},  {1090, EXEDIT_LETTERS, 1},
    {1098, EXEDIT_LETTERS, 1},     {1099, EXEDIT_SIGNED, 1},    {99, EXEDIT_SIGNED, 1},
    {-1055, EXEDIT_RESTRICTED, 1}, {-1, EXEDIT_RESTRICTED, 1},  {-100, EXEDIT_PLAIN, 0},
  };
  for (const auto &k : cases) {
    EXPECT_EQ(k.kind, ExEditKind(k.id)) << k.id;
    // The flag is taken from the computed kind, so a wrong kind can fail both checks.
    EXPECT_EQ(k.restricted, ExEditIsRestricted(ExEditKind(k.id))) << k.id;
  }
}

TEST(ExEditRules, AcceptedCharacters) {
  // An empty string runs its loop zero times, so that row makes no claim on that side.
  static const struct { const char *id; int kind; const char *pass, *refuse; } cases[] = {
    {"plain",      EXEDIT_PLAIN,      "a1 +-/?~", ""},
    {"file name",  EXEDIT_FILENAME,   "a1 :\\.", ""},
    {"number",     EXEDIT_NUMBER,     "0123456789", "a -+Z."},
    {"letters",    EXEDIT_LETTERS,    "azAZ", "09 -_"},
    {"signed",     EXEDIT_SIGNED,     "0189+-", "aZ .,"},
    {"restricted", EXEDIT_RESTRICTED, "", "a0 +~"},
  };
  for (const auto &k : cases) {
    // The samples are ASCII, so *p is never negative even where char is signed; bytes from 0x80 up
    // are passed as ints below.
    for (const char *p = k.pass; *p; p++) EXPECT_EQ(1, ExEditAccepts(k.kind, *p)) << k.id << " " << *p;
    for (const char *p = k.refuse; *p; p++) EXPECT_EQ(0, ExEditAccepts(k.kind, *p)) << k.id << " " << *p;
    // controls, half-width kana and double-byte bytes pass in every kind
    for (int c : {0x08, 0x0D, 0x1B, 0x80, 0xA1, 0xB1, 0xDF, 0x88, 0xFC, 0xFF})
      EXPECT_EQ(1, ExEditAccepts(k.kind, c)) << k.id << " " << c;
  }
}

}  // namespace
