// Code detection and decoding against glibc's iconv: a corpus of Japanese
// text is written in Shift-JIS and in EUC-JP by iconv; DetectCode must name
// the code each file was written in, and loading the EUC-JP file must give
// the very bytes iconv writes for Shift-JIS.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/saveload.h"
#include "lib/wopen.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

// Japanese text of several kinds: prose, kana only, kanji-heavy, with
// half-width kana and ASCII mixed in.
const char *const paragraphs[] = {
    u8"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。",
    u8"何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。",
    u8"ひらがなだけのぶんしょうもきちんとよめるはずです。",
    u8"カタカナダケノブンショウモアリマス。",
    u8"東京都千代田区霞が関一丁目、国会議事堂前駅徒歩五分。",
    u8"設定ファイル（ＢＶＷ．ＩＮＩ）を編集して、再起動してください。",
    u8"半角ｶﾀｶﾅも混ざった文章です。ﾃｽﾄ、ﾃｽﾄ。",
    u8"printf(\"%d\\n\", count); // 件数を表示する",
    u8"「こんにちは」と彼女は言った。『さようなら』と僕は答えた。",
    u8"第１章　概要\n第２章　詳細設計\n第３章　試験項目",
    u8"漢字仮名交じり文の判定が正しく行われることを確かめる。",
    u8"メール：foo@example.jp　電話：０３（１２３４）５６７８",
};

std::string convert(const std::string &utf8, const char *to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  if (cd == (iconv_t)-1) return std::string();
  std::string out(utf8.size() * 2 + 16, '\0');
  char *in = const_cast<char *>(utf8.data());
  char *o = &out[0];
  size_t nin = utf8.size(), nout = out.size();
  size_t rc = iconv(cd, &in, &nin, &o, &nout);
  iconv_close(cd);
  if (rc == (size_t)-1 || nin != 0) return std::string();
  out.resize(out.size() - nout);
  return out;
}

struct Sample {
  std::string id;
  std::string utf8;
};

std::vector<Sample> corpus() {
  std::vector<Sample> out;
  std::string all;
  for (size_t i = 0; i < sizeof paragraphs / sizeof *paragraphs; i++) {
    out.push_back({"paragraph " + std::to_string(i), std::string(paragraphs[i]) + "\n"});
    all += std::string(paragraphs[i]) + "\n";
  }
  out.push_back({"all", all});
  std::string big;
  while (big.size() < 20000) big += all;  // the detection window ends inside
  out.push_back({"long", big});
  return out;
}

class DetectIconv : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestTempDir("detect_iconv");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
    StoreTestUp(1024);
    LoaderInstallHooks();
    AllocReadBuffers();
    QueryOpenBinary = 0;
    AutoKanjiCode = 1;
  }
  void TearDown() override {
    StoreTestDown();
    FreeReadBuffers();
  }
  int detect(const std::string &bytes) {
    std::string path = dir + "/d.txt";
    WriteWholeFile(path, bytes);
    FileHandle h = WOpen(path.c_str(), WOPEN_READ);
    int code = DetectCode(path.c_str(), h, DOC_CODE_DETECT);
    WClose(h);
    return code;
  }
  std::string dir;
};

TEST_F(DetectIconv, DetectionAgreesWithTheWriter) {
  int checked = 0;
  for (const Sample &s : corpus()) {
    SCOPED_TRACE(s.id);
    std::string sjis = convert(s.utf8, "SHIFT_JIS");
    std::string euc = convert(s.utf8, "EUC-JP");
    ASSERT_FALSE(sjis.empty()) << "iconv has no Shift-JIS for this text";
    ASSERT_FALSE(euc.empty());
    EXPECT_EQ(DOC_CODE_SJIS, detect(sjis));
    EXPECT_EQ(DOC_CODE_EUC, detect(euc));
    // Shift-JIS with CR LF: the CR settles it.
    std::string crlf;
    for (char c : sjis) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(DOC_CODE_SJIS, detect(crlf));
    checked++;
  }
  EXPECT_GE(checked, 14);
}

// Loading the EUC-JP file gives what iconv writes for Shift-JIS.
TEST_F(DetectIconv, EucLoadsAsIconvConverts) {
  for (const Sample &s : corpus()) {
    SCOPED_TRACE(s.id);
    std::string sjis = convert(s.utf8, "SHIFT_JIS");
    std::string path = dir + "/e.txt";
    WriteWholeFile(path, convert(s.utf8, "EUC-JP"));
    Document *doc = &DocumentTable[0];
    doc->code = DOC_CODE_DETECT;
    ASSERT_EQ(1, LoadDocFile(path.c_str(), doc));
    ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_ALL));
    EXPECT_EQ(DOC_CODE_EUC, doc->code);
    std::string got;
    for (const StoreTestLine &l : StoreTestLines(doc))
      got += l.text + ((l.flags & LINE_END_MASK) == LINE_END_LF ? "\n" : "");
    EXPECT_EQ(sjis, got);
    WClose(doc->fileHandle);
    doc->fileHandle = BV_NO_FILE;
    BlockTableFree(doc);
  }
}

}  // namespace
