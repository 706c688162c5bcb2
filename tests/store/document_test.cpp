// Tests of the Document record: what InitDocument keeps, clears and sets,
// the choice of a format setting by file pattern, what ApplyFileType copies,
// the buffer slots, and that a record re-initialised while it still owns a
// block table or an undo history gives them back.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/hooks.h"
#include "editor/store/sub.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

// A stand-in for the path helpers' matcher: '*' and '?' without case, on the
// base name and the extension separately ("" counts as ".").
bool wild(const char *p, const char *s) {
  // A '*' accepts the rest at once and ignores any pattern after it. That is enough here because
  // testMatch passes base and extension separately.
  for (; *p; p++, s++) {
    if (*p == '*') return true;
    if (!*s) return false;
    if (*p != '?' && std::toupper((unsigned char)*p) != std::toupper((unsigned char)*s))
      return false;
  }
  // The pattern is used up, so it matches only if the name is too.
  return !*s;
}
int testMatch(const char *name, const char *base, const char *ext) {
  // Splits at the last dot: "a.b.c" gives "a.b" and ".c".
  const char *dot = std::strrchr(name, '.');
  std::string nb = dot ? std::string(name, dot) : name;
  // A name without a dot gets the extension ".", so "*.*" matches it while "*.txt" does not.
  std::string ne = dot ? dot : ".";
  std::string pe = ext[0] ? ext : ".";
  return wild(base, nb.c_str()) && wild(pe.c_str(), ne.c_str());
}

int bandCalls;
void testBand(Document *doc) {
  bandCalls++;
  // An arbitrary value that the tests look for to see that InitDocument called the hook.
  doc->bandHeight = 7;
}

class DocumentTest : public ::testing::Test {
 protected:
  std::vector<FormatSetting> formats;
  void SetUp() override {
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("document").c_str());
    StoreTestUp(160);
    formats.assign(FORMAT_SETTINGS, FormatSetting());
    // Points into the fixture's vector, which must not be resized while the global refers to it.
    FormatSettings = formats.data();
    StoreHook.matchFileName = testMatch;
    StoreHook.computeBandHeight = testBand;
    // These globals influence readOnly in InitDocument, so a known start keeps ordinary documents
    // writable.
    OpenReadOnly = OpenReadOnlyMode = 0;
  }
  void TearDown() override {
    // The vector dies with the fixture, and the global would otherwise point to freed memory.
    FormatSettings = nullptr;
    StoreTestDown();
  }
  // Writes into the record's own buffer. InitDocument picks the format by the name already there,
  // so this has to come first.
  void name(Document *doc, const char *n) { std::snprintf(doc->name, DOC_PATH_SIZE, "%s", n); }
};

TEST_F(DocumentTest, BuffersAreSetOnceAndKept) {
  for (int i = 0; i < DOC_SLOTS; i++) {
    Document *d = &DocumentTable[i];
    ASSERT_NE(d->path, nullptr);
    ASSERT_NE(d->name, nullptr);
    ASSERT_NE(d->fontName, nullptr);
    for (char *h : d->helpFiles) ASSERT_NE(h, nullptr);
    for (char *c : d->captions) ASSERT_NE(c, nullptr);
    EXPECT_EQ(DocAt(DocSlot(d)), d);
  }
  // The path buffers of neighbouring slots lie at a fixed distance of twice DOC_PATH_SIZE.
  EXPECT_EQ(DocumentTable[1].path - DocumentTable[0].path, 2 * DOC_PATH_SIZE);
  EXPECT_EQ(DocAt(DOC_SLOTS), nullptr);
  EXPECT_EQ(DocAt(-1), nullptr);
}

TEST_F(DocumentTest, ReinitialisingKeepsWindowStateAndClearsTheRest) {
  Document *doc = &DocumentTable[3];
  // A shallow copy, enough to show later that the record still has the same buffer pointers.
  Document before = *doc;
  // Made-up handle, used only for comparison.
  doc->firstWindow = (WindowRef)(intptr_t)0x1234;
  doc->windowRows = 30;
  doc->partialWindowRows = 31;
  doc->windowColumns = 90;
  doc->iconic = 1;
  doc->activationNumber = 17;
  // From here on the values are ones InitDocument must clear; they are non-zero so that the
  // clearing shows.
  doc->cursorRow = 55;
  doc->modified = 1;
  doc->secondWindow = (WindowRef)(intptr_t)0x99;
  doc->windowVar = 4;
  InitDocument(doc);
  EXPECT_EQ(doc->firstWindow, (WindowRef)(intptr_t)0x1234);
  EXPECT_EQ(doc->windowRows, 30);
  EXPECT_EQ(doc->partialWindowRows, 31);
  EXPECT_EQ(doc->windowColumns, 90);
  EXPECT_EQ(doc->iconic, 1);
  EXPECT_EQ(doc->activationNumber, 17);
  EXPECT_EQ(doc->path, before.path);
  EXPECT_EQ(doc->fontName, before.fontName);
  EXPECT_EQ(doc->cursorRow, 0);
  EXPECT_EQ(doc->modified, 0);
  EXPECT_EQ(doc->secondWindow, nullptr);
  EXPECT_EQ(doc->windowVar, 0);
  // Always set:
  EXPECT_EQ(doc->lastEditLine, -1);
  EXPECT_EQ(doc->vScrollCache, -1);
  EXPECT_EQ(doc->hScrollCache, -1);
  EXPECT_EQ(doc->colorLastRow, -1);
  EXPECT_EQ(doc->fileHandle, BV_NO_FILE);
  EXPECT_EQ(doc->blockCapacity, 1000);
  EXPECT_EQ(doc->rulerCursorColumn, -1);
  EXPECT_EQ(doc->fixedCells, 1);
  for (int32_t j : doc->jumpList) EXPECT_EQ(j, -1);
  EXPECT_EQ(doc->bandHeight, 7);
  EXPECT_EQ(doc->code, DOC_CODE_SJIS);
}

TEST_F(DocumentTest, DefaultsWithoutAMatchingFormat) {
  // Set before InitDocument, which takes them over: 16 comes back as font size and row height, 8
  // as cell width.
  DefaultFontHeight = 16;
  DefaultCellWidth = 8;
  Document *doc = &DocumentTable[0];
  name(doc, "x.zzz");
  InitDocument(doc);
  EXPECT_EQ(doc->formatIndex, -1);
  // The sum of 4 stands for four flags that are each 1.
  EXPECT_EQ(doc->showTabs + doc->showLineEnds + doc->showFoldMarks + doc->showEofMark, 4);
  EXPECT_EQ(doc->lineNumberWidth, 6);
  EXPECT_EQ(doc->showVScroll, 1);
  EXPECT_EQ(doc->showHScroll, 0);
  EXPECT_EQ(doc->foldWidth, 80);
  EXPECT_EQ(doc->tabWidth, 8);
  EXPECT_EQ(doc->pageLines, 60);
  EXPECT_EQ(doc->queryChangeSave, 1);
  EXPECT_EQ(doc->cntTopKinsoku, 1);
  EXPECT_EQ(doc->cntBottomKinsoku, 1);
  EXPECT_EQ(doc->vertColumns, 8);
  EXPECT_EQ(doc->showStatusLine, 1);
  EXPECT_EQ(doc->showCaptions, 1);
  EXPECT_STREQ(doc->fontName, "FixedSys");
  EXPECT_EQ(doc->fontSize, 16);
  EXPECT_EQ(doc->rowHeight, 16);
  EXPECT_EQ(doc->cellWidth, 8);
  EXPECT_EQ(doc->language, 0);
  EXPECT_EQ(doc->saveConverts, 0);
  // The global outlives this test, so later ones find 18 here.
  DefaultFontHeight = 18;
}

TEST_F(DocumentTest, FormatChosenByPattern) {
  // The lowest matching index wins: main.c fits both entry 2 and the catch-all at 5 and gets 2.
  std::snprintf(formats[2].patterns, sizeof formats[2].patterns, "*.c;*.h");
  formats[2].settings.tabWidth = 4;
  formats[2].settings.language = 1;
  std::snprintf(formats[5].patterns, sizeof formats[5].patterns, "*.*");
  formats[5].settings.tabWidth = 6;
  std::snprintf(formats[1].patterns, sizeof formats[1].patterns, "(無題)");
  formats[1].settings.foldWidth = 120;
  static const struct { const char *id; const char *name; int want; } cases[] = {
      {"first of two patterns", "main.c", 2},
      {"second of two patterns", "MAIN.H", 2},
      {"later catch-all", "notes.txt", 5},
      {"untitled matches its own pattern", "(無題)", 1},
      {"empty name takes no format", "", -1},
  };
  // The empty name would pass testMatch against "*.*", so the -1 shows that InitDocument itself
  // leaves such a name without a format.
  for (const auto &c : cases) {
    Document *doc = &DocumentTable[0];
    name(doc, c.name);
    InitDocument(doc);
    EXPECT_EQ(doc->formatIndex, c.want) << c.id;
  }
  EXPECT_EQ(DocumentTable[0].formatIndex, -1);
  name(&DocumentTable[0], "a.c");
  InitDocument(&DocumentTable[0]);
  EXPECT_EQ(DocumentTable[0].tabWidth, 4);
  EXPECT_EQ(DocumentTable[0].language, 1);
}

TEST_F(DocumentTest, UntitledAndEmptyPatternListsTakeNoFormat) {
  std::snprintf(formats[0].patterns, sizeof formats[0].patterns, "*.txt");
  // formats[1..9] have empty pattern lists: never a match.
  Document *doc = &DocumentTable[0];
  // No entry names the untitled document here, and without a dot its extension counts as ".",
  // which "*.txt" does not match.
  name(doc, "(無題)");
  InitDocument(doc);
  EXPECT_EQ(doc->formatIndex, -1);
  name(doc, "plain");
  InitDocument(doc);
  EXPECT_EQ(doc->formatIndex, -1);
}

TEST_F(DocumentTest, ApplyFileTypeCopiesTextsAndMendsTheFont) {
  FormatSetting &f = formats[4];
  f.settings.foldWidth = 100;
  f.settings.fontSize = 8;
  f.settings.showStatusLine = 0;
  // With this option on, saveConverts is expected to be 1; without a format it is 0.
  f.settings.delLastSp = 1;
  f.settings.useDictionary[3] = 1;
  f.settings.cursorRow = 99;  // not a format field
  std::snprintf(f.help[2], sizeof f.help[2], "C:/help/x.hlp");
  std::snprintf(f.captions[0], sizeof f.captions[0], "■");
  std::snprintf(f.patterns, sizeof f.patterns, "*.doc");
  Document *doc = &DocumentTable[0];
  name(doc, "a.doc");
  InitDocument(doc);
  EXPECT_EQ(doc->formatIndex, 4);
  EXPECT_EQ(doc->foldWidth, 100);
  EXPECT_EQ(doc->fontSize, 10) << "a font size of 8 becomes 10";
  EXPECT_STREQ(doc->fontName, "FixedSys") << "an empty font name gives FixedSys";
  EXPECT_EQ(doc->showStatusLine, 0);
  EXPECT_EQ(doc->useDictionary[3], 1);
  EXPECT_EQ(doc->cursorRow, 0);
  EXPECT_STREQ(doc->helpFiles[2], "C:/help/x.hlp");
  EXPECT_STREQ(doc->captions[0], "■");
  EXPECT_EQ(doc->saveConverts, 1);
  std::snprintf(f.fontName, sizeof f.fontName, "ＭＳ ゴシック");
  // Changing the format does not reach a record already set up. The call copies it again, this
  // time with a font name that replaces the fallback.
  ApplyFileType(doc, &f, 4);
  EXPECT_STREQ(doc->fontName, "ＭＳ ゴシック");
}

TEST_F(DocumentTest, BufferSlotsAreReadOnlyWithoutUndo) {
  // The casts give the list one common type.
  for (int slot : {(int)DOC_CUT_SLOT, (int)DOC_BOX_CUT_SLOT, (int)DOC_LINE_DEL_SLOT}) {
    Document *doc = &DocumentTable[slot];
    InitDocument(doc);
    EXPECT_EQ(doc->readOnly, 1) << slot;
    EXPECT_EQ(doc->undo, nullptr) << slot;
    EXPECT_EQ(doc->undoCapacity, 0) << slot;
    EXPECT_EQ(doc->kind, slot == DOC_LINE_DEL_SLOT ? DOC_KIND_LINE_DEL : DOC_KIND_CUT) << slot;
  }
  // An ordinary slot for contrast: writable, with an undo table of 1000 entries.
  Document *doc = &DocumentTable[39];
  InitDocument(doc);
  EXPECT_EQ(doc->readOnly, 0);
  ASSERT_NE(doc->undo, nullptr);
  EXPECT_EQ(doc->undoCapacity, 1000);
  EXPECT_EQ(doc->kind, DOC_KIND_FILE);
}

TEST_F(DocumentTest, ReadOnlyOpening) {
  // Mode 0 follows the option, mode 1 forces read-only, and mode 2 forces writable even with the
  // option on.
  static const struct { int mode, option, want; } cases[] = {
      {0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {2, 1, 0},
  };
  for (const auto &c : cases) {
    OpenReadOnlyMode = c.mode;
    OpenReadOnly = c.option;
    InitDocument(&DocumentTable[0]);
    EXPECT_EQ(DocumentTable[0].readOnly, c.want) << c.mode << " " << c.option;
  }
  OpenReadOnlyMode = OpenReadOnly = 0;
}

// A record that still owns a block table and an undo history gives both back
// (the pool slot and the entries' data); the sanitizer's leak check and the
// pool show it.
TEST_F(DocumentTest, ReinitialisingFreesWhatTheRecordStillOwns) {
  Document *doc = &DocumentTable[2];
  ASSERT_TRUE(StoreTestFill(doc, {"one", "two"}));
  // The mask leaves the pool index. It has to be read now, because InitDocument drops the block
  // table.
  int slot = doc->blocks[0].slot & BLOCK_SLOT_MASK;
  ASSERT_NE(TextPoolState.slots[slot], nullptr);
  ASSERT_NE(doc->undo, nullptr);
  // Ownership passes to the undo entry: InitDocument must free it, and the test does not.
  doc->undo[0].data = (uint8_t *)AllocZero(40);
  doc->undo[0].size = 40;
  doc->undoUsed = 1;
  std::string log = std::string(ProgramDir) + "/BVWERROR.LOG";
  // Remembers the log's length so that only what InitDocument adds is searched.
  size_t logBefore = ReadWholeFile(log).size();

  InitDocument(doc);
  EXPECT_EQ(doc->blocks, nullptr);
  EXPECT_EQ(doc->blocksUsed, 0);
  EXPECT_EQ(TextPoolState.slots[slot], nullptr) << "the block's buffer is freed";
  // The record gets a usable undo table again, with its first entry empty.
  ASSERT_NE(doc->undo, nullptr);
  EXPECT_EQ(doc->undo[0].data, nullptr);
  EXPECT_EQ(doc->undoUsed, 0);
  std::string after = ReadWholeFile(log).substr(logBefore);
  EXPECT_NE(after.find("document"), std::string::npos) << "the forgotten table is traced";
  // The document is slot 2, and the trace writes that number on a line of its own.
  EXPECT_NE(after.find("\r\n2\r\n"), std::string::npos) << "with the slot";
}

void upperCase(char *path) {
  for (char *p = path; *p; p++) *p = (char)std::toupper((unsigned char)*p);
}

TEST_F(DocumentTest, SetDocPathSetsPathAndName) {
  Document *doc = &DocumentTable[0];
  SetDocPath("C:/work/dir/readme.txt", doc);
  EXPECT_STREQ(doc->path, "C:/work/dir/readme.txt");
  EXPECT_STREQ(doc->name, "readme.txt");
  // The name must come from the path after the hook has changed it, hence "X" for a file given as
  // "x".
  StoreHook.canonicalPathCase = upperCase;
  SetDocPath("C:/work/表/x", doc);
  EXPECT_STREQ(doc->name, "X");
  // The path is 407 characters long; the cut one fills the buffer up to its terminating zero.
  std::string longPath = "C:/" + std::string(400, 'a') + ".txt";
  SetDocPath(longPath.c_str(), doc);
  EXPECT_EQ(std::strlen(doc->path), (size_t)DOC_PATH_SIZE - 1) << "cut to the buffer";
}

TEST_F(DocumentTest, NullRecordIsTracedAndIgnored) {
  // The call must return without touching a record and leave only a trace in the log.
  InitDocument(nullptr);
  EXPECT_NE(ReadWholeFile(std::string(ProgramDir) + "/BVWERROR.LOG").find("document"),
            std::string::npos);
}

}  // namespace
