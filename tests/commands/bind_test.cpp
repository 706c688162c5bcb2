// The store's commands bound to their rows: every editing and file command the
// store builds is reachable, and a file command's failure is the command's
// error ("@Err") while its success clears it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/commands/commands.h"
#include "editor/store/change.h"
#include "editor/store/selection.h"
#include "lib/wfault.h"
#include "lib/wopen.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

TEST(Bind, StoreCommandsHaveHandlers) {
  CommandBindBuiltins();
  int bound = 0;
  for (const StoreCommand *r = EditingCommands; r->name; r++) {
    int row = CommandIndexByName(r->name);
    ASSERT_GE(row, 0) << r->name;
    EXPECT_EQ(r->handler, CommandHandlerOf(row)) << r->name;
    bound++;
  }
  EXPECT_GT(bound, 10);
  for (int row : {CMD_Undo, CMD_UndoUndo, CMD_UndoClear, CMD_UndoClearAll, CMD_TextCompare,
                  CMD_FileSave, CMD_FileSaveQuit, CMD_FileOriginal, CMD_FileAllSave,
                  CMD_FileAllSaveEnd, CMD_FileBVEnd, CMD_FileClose, CMD_FileBackup,
                  CMD_FileBackupAll})
    EXPECT_NE(nullptr, CommandHandlerOf(row)) << CommandName(row);
}

TEST(Bind, FileSaveSetsAndClearsCommandError) {
  std::string dir = TestTempDir("bind");
  std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
  StoreTestUp(160);
  StoreTestLoaderUp();
  CommandBindBuiltins();
  ScriptAnswers({});
  std::string path = dir + "/a.txt";
  WriteWholeFile(path, "line\r\n");
  Document *doc = &DocumentTable[0];
  ASSERT_TRUE(LoadDocFile(path.c_str(), doc));
  ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_ALL));
  ASSERT_EQ(1, ReplaceInLine(doc, 0, 0, 0, (const uint8_t *)"x", 1, LINE_FLAGS_KEEP));

  CommandHandler save = CommandHandlerOf(CMD_FileSave);
  FaultInject(FAULT_OPEN, 1, 5, -1);  // every open fails: nothing can be written
  CommandError = 0;
  save(doc);
  FaultReset();
  EXPECT_EQ(1, CommandError);
  EXPECT_EQ("line\r\n", ReadWholeFile(path));

  save(doc);
  EXPECT_EQ(0, CommandError);
  EXPECT_EQ("xline\r\n", ReadWholeFile(path));

  // Undo and redo run as commands too.
  CommandHandlerOf(CMD_Undo)(doc);
  EXPECT_EQ("line", StoreTestLines(doc)[0].text);
  CommandHandlerOf(CMD_UndoUndo)(doc);
  EXPECT_EQ("xline", StoreTestLines(doc)[0].text);

  if (doc->fileHandle > 0) WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  StoreTestDown();
  FreeReadBuffers();
  ClearAskScript();
}
