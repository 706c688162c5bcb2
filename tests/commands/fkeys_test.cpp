// Function-key buttons: the label and command of the binding for the held
// modifiers, an unbound key empty and disabled, labels of the key file over
// the command's own, macro and text rows, and the cache forgotten on
// FKeyButtonsInvalidate.
#include <gtest/gtest.h>

#include <string>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/fkeys.h"
#include "editor/commands/keyset.h"

namespace {

int Query(int what, const Document *) { return what == Q_FIND_STRING || what == Q_FREE_DOC_SLOT; }
int Register(const char *) { return 6001; }

class FKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    CommandHost h = {};
    h.query = Query;
    h.registerMacroCommand = Register;
    SetCommandHost(&h);
    ASSERT_EQ(KeyTablesCreate(), 1);
    FKeyButtonsInvalidate();
  }
  void TearDown() override {
    KeyTablesDestroy();
    SetCommandHost(nullptr);
  }
  FKeyButtonState Look(int n, int mods) {
    FKeyButtonState s;
    EXPECT_EQ(FKeyButtonLookup(n, mods, nullptr, &s), 1);
    return s;
  }
};

TEST_F(FKeys, DefaultBindings) {
  FKeyButtonState f5 = Look(5, 0), shiftF5 = Look(5, KEY_SHIFT), f7 = Look(7, 0);
  EXPECT_EQ(f5.command, (int32_t)IDM_SearchRepeatDown);
  EXPECT_STREQ(f5.label, CommandTable[CMD_SearchRepeatDown].label);
  EXPECT_EQ(shiftF5.command, (int32_t)IDM_SearchRepeatUp);
  EXPECT_EQ(f7.command, (int32_t)IDM_BlockCut);
  EXPECT_EQ(f7.enabled, 0);  // needs a document
  FKeyButtonState none = Look(5, KEY_CTRL | KEY_ALT);
  EXPECT_EQ(none.command, 0);
  EXPECT_STREQ(none.label, "");
  EXPECT_EQ(none.enabled, 0);
  FKeyButtonState s;
  EXPECT_EQ(FKeyButtonLookup(0, 0, nullptr, &s), 0);
  EXPECT_EQ(FKeyButtonLookup(21, 0, nullptr, &s), 0);
}

// Rows from the key file: a label of its own, a macro, a text; the cache
// keeps the old rows until it is invalidated.
TEST_F(FKeys, KeyFileRowsAndTheCache) {
  EXPECT_EQ(Look(3, KEY_CTRL).command, 0);  // cached as unbound
  FKeyButtonsSetCode(KEY_CTRL);              // the buttons were labelled
  ASSERT_EQ(KeyLineStore("CTRL F3 = FileOpen \"ひらく\""), KEYLINE_OK);
  ASSERT_EQ(KeyLineStore("CTRL F4 = $M.MAC,go \"まくろ\""), KEYLINE_OK);
  ASSERT_EQ(KeyLineStore("CTRL F6 = \"text\""), KEYLINE_OK);
  KeyTablesResolve();
  EXPECT_EQ(Look(3, KEY_CTRL).command, 0);
  FKeyButtonsInvalidate();
  EXPECT_EQ(FKeyButtonsCode(), -1);
  FKeyButtonState open = Look(3, KEY_CTRL), macro = Look(4, KEY_CTRL), text = Look(6, KEY_CTRL);
  EXPECT_EQ(open.command, (int32_t)IDM_FileOpen);
  EXPECT_STREQ(open.label, "ひらく");
  EXPECT_EQ(open.enabled, 1);
  EXPECT_EQ(macro.command, -6001);
  EXPECT_STREQ(macro.label, "まくろ");
  EXPECT_EQ(macro.enabled, 1);
  EXPECT_EQ(text.command, 0);
  EXPECT_EQ(text.enabled, 0);  // no document to type into
}

}  // namespace
