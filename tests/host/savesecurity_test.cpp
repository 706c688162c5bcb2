// Host test of where a save takes the access list of its file from: a save
// under another name onto a new file takes none (the directory's own then
// applies); one that replaces an existing file takes the source's; a save
// under the same name takes the replaced file's own.  The list goes onto the
// new file while it still has its temporary name, so the name never stands
// for a file without it.  The POSIX side records the copies it was asked for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "editor/store/swapfile.h"
#include "lib/wfnsplit.h"
#include "lib/wopen.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

extern int PlatformSecurityCopyCount;
extern char PlatformSecurityCopyFrom[WPATH_BUF], PlatformSecurityCopyTo[WPATH_BUF];

TEST(SaveSecurity, CopiedOnlyOntoAReplacedFile) {
  std::string dir = TestTempDir("savesecurity");
  std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
  StoreTestUp(160);
  LoaderInstallHooks();
  AllocReadBuffers();
  QueryOpenBinary = 0;
  FileUsedOtherApp = 0;
  Backupn = 1;
  std::string src = dir + "/src.txt", fresh = dir + "/new.txt", old = dir + "/old.txt";
  WriteWholeFile(src, "text\n");
  WriteWholeFile(old, "other\n");
  Document *doc = &DocumentTable[0];
  ASSERT_TRUE(LoadDocFile(src.c_str(), doc));
  ASSERT_EQ(EnsureLinesLoaded(doc, LOAD_ALL), 1);

  PlatformSecurityCopyCount = 0;
  ASSERT_EQ(SaveDocument(doc, fresh.c_str()), SAVE_OK);
  EXPECT_EQ(PlatformSecurityCopyCount, 0);
  EXPECT_EQ(ReadWholeFile(fresh), "text\n");

  ASSERT_EQ(SaveDocument(doc, old.c_str()), SAVE_OK);
  EXPECT_EQ(PlatformSecurityCopyCount, 1);
  EXPECT_STREQ(PlatformSecurityCopyFrom, src.c_str());
  std::string temp = dir + "/~~BVW";
  EXPECT_EQ(std::string(PlatformSecurityCopyTo).substr(0, temp.size()), temp);
  EXPECT_EQ(ReadWholeFile(old), "text\n");

  ASSERT_EQ(SaveDocument(doc, nullptr), SAVE_OK);
  EXPECT_EQ(PlatformSecurityCopyCount, 2);
  EXPECT_STREQ(PlatformSecurityCopyFrom, src.c_str());
  EXPECT_EQ(std::string(PlatformSecurityCopyTo).substr(0, temp.size()), temp);
  EXPECT_EQ(ReadWholeFile(dir + "/src.BAK"), "text\n");

  if (doc->fileHandle != BV_NO_FILE) WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  StoreTestDown();
  FreeReadBuffers();
}
