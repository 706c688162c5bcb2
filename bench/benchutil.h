// benchutil -- what the benchmark programs share: a clock in seconds, the
// store brought up over the in-memory swap layer or the real swap file with
// the file reader, a text generator with the shape of real Japanese files,
// and paired runs of the engine and an outside tool reported as medians.
// Header-only.
#ifndef BV_BENCH_BENCHUTIL_H
#define BV_BENCH_BENCHUTIL_H

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/memswap.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"

inline double BenchNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The pool (the product's 2 MB unless poolKb says otherwise) over the memory
// swap, or over the real swap file in `swapDir`, the scratch and document
// buffers and the reader, asking nothing about binary files.  False when the
// swap file cannot be made.
inline bool BenchStoreUp(const char *swapDir = nullptr, int poolKb = 2048) {
  if (swapDir) {
    std::snprintf(SwapDir, sizeof SwapDir, "%s", swapDir);
  } else {
    SetSwapLayer(&MemSwap);
  }
  InitWorkBuffers();
  InitPathBuffers();
  AllocDocumentBuffers();
  TextPoolCreate(poolKb);
  AllocReadBuffers();
  LoaderInstallHooks();
  QueryOpenBinary = 0;
  return !swapDir || SwapOpen();
}

// ---- text with the shape of real files -------------------------------------
// Lines of Japanese prose and of program text mixed: Japanese lines are mostly
// kana and kanji (the kana lead byte 0x82 stands in nearly every line, and
// trail bytes equal to '\', '@' and letters are common), ASCII lines are
// mostly words and punctuation; 8 % of the lines are empty, and a quarter are
// longer than the fold width of 80 columns (up to 400 bytes).  Shift-JIS with
// CR LF.  The same `start` gives the same text.

struct BenchRandom {
  uint64_t s;
  uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(s >> 33);
  }
  uint32_t below(uint32_t n) { return next() % n; }
};

inline const char *const BenchJapaneseWords[] = {
    "吾輩", "猫", "名前", "見当", "人間", "書生", "種族", "記憶", "当時", "感じ", "東京",
    "大学", "研究", "文字列", "検索", "編集", "表示", "機能", "設定", "ファイル", "データ",
    "コンピュータ", "ソフト", "表", "能力", "十分", "予定", "は", "が", "を", "に", "の",
    "で", "と", "から", "まで", "。", "、", "「", "」", "ある", "いる", "する", "なる",
    "という", "こと", "もの", "ところ", "ように", "ません", "でした", "ください", "　",
    "（", "）", "第", "章", "年", "月", "日", "ＡＢＣ", "１２３", "ｶﾀｶﾅ", "漢字", "変換",
};
inline const char *const BenchAsciiWords[] = {
    "the", "of", "and", "int", "return", "printf", "value", "buffer", "search", "(void)",
    "{", "}", "0x1F", "2024", "http://example.jp/", "size_t", ";", "if", "for", "i++",
    "=", "==", "->", "NULL", "char", "*p", "struct", "line", "file", "count", "//", "#",
    "Text", "Editor", "KB", "\"ok\"", "a", "b", "x", "y", "10", "256",
};

// One line of text (without its end) for line i.
inline std::string BenchLine(BenchRandom &r) {
  std::string s;
  uint32_t kind = r.below(100);
  if (kind < 8) return s;
  size_t target = kind < 83 ? 10 + r.below(70) : 81 + r.below(320);
  bool japanese = r.below(10) < 7;
  const size_t nj = sizeof BenchJapaneseWords / sizeof *BenchJapaneseWords;
  const size_t na = sizeof BenchAsciiWords / sizeof *BenchAsciiWords;
  while (s.size() < target) {
    bool j = r.below(100) < (japanese ? 85u : 15u);
    std::string w = j ? BenchJapaneseWords[r.below((uint32_t)nj)] : BenchAsciiWords[r.below((uint32_t)na)];
    if (!j && !s.empty()) s += ' ';
    if (kind < 83 && s.size() + w.size() > 79) break;  // short lines stay within the fold width
    s += w;
  }
  if (kind >= 83 && s.size() <= 80) s += std::string(81 - s.size(), '-');
  return s;
}

// About `bytes` of text; `mark(i, line)` may change line i (plant a needle).
// *lines gets the number of lines.
inline std::string BenchText(size_t bytes, uint64_t start,
                             const std::function<void(size_t, std::string &)> &mark,
                             size_t *lines) {
  BenchRandom r{start};
  std::string out;
  out.reserve(bytes + 512);
  size_t i = 0;
  for (; out.size() < bytes; i++) {
    std::string s = BenchLine(r);
    if (mark) mark(i, s);
    out += s;
    out += "\r\n";
  }
  if (lines) *lines = i;
  return out;
}

inline bool BenchWriteFile(const std::string &path, const std::string &bytes) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// ---- paired runs ---------------------------------------------------------------
// The machine is shared: the engine and the outside tool run in turn, so a
// busy spell slows both, and each figure is the median of its runs.  The
// spread (slowest less fastest, over the median) tells how noisy it was.

struct BenchFigures {
  std::vector<double> engine, peer;
};

inline double BenchMedian(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double BenchSpread(const std::vector<double> &v) {
  if (v.empty()) return 0;
  double m = BenchMedian(v);
  return m > 0 ? 100.0 * (*std::max_element(v.begin(), v.end()) -
                          *std::min_element(v.begin(), v.end())) / m
               : 0;
}

// Runs engine() and peer() in turn `runs` times; each returns its seconds,
// or a negative value when its result was wrong (the run then stops).
inline bool BenchPaired(int runs, const std::function<double()> &engine,
                        const std::function<double()> &peer, BenchFigures *f) {
  for (int i = 0; i < runs; i++) {
    double e = engine();
    if (e < 0) return false;
    double p = peer ? peer() : 0;
    if (p < 0) return false;
    f->engine.push_back(e);
    if (peer) f->peer.push_back(p);
  }
  return true;
}

// The lines of a pair: the engine's median, the peer's, their ratio and the
// spreads, each "name: value unit".
inline void BenchReport(const std::string &name, const std::string &peerName,
                        const BenchFigures &f) {
  double e = BenchMedian(f.engine), p = BenchMedian(f.peer);
  std::printf("%s_time: %.4f s\n", name.c_str(), e);
  std::printf("%s_time: %.4f s\n", peerName.c_str(), p);
  std::printf("%s_to_%s: %.2f x\n", name.c_str(), peerName.c_str(), p > 0 ? e / p : 0.0);
  std::printf("%s_spread: %.0f %%\n", name.c_str(), BenchSpread(f.engine));
  std::printf("%s_spread: %.0f %%\n", peerName.c_str(), BenchSpread(f.peer));
}

// Runs a shell command; its seconds, or -1 when it failed.  *out (when
// given) gets its first line of output.
inline double BenchShell(const std::string &command, std::string *out = nullptr) {
  double t = BenchNow();
  std::FILE *p = popen(command.c_str(), "r");
  if (!p) return -1;
  char line[256];
  std::string first;
  if (std::fgets(line, sizeof line, p)) first = line;
  while (std::fgets(line, sizeof line, p)) {
  }
  int rc = pclose(p);
  double s = BenchNow() - t;
  while (!first.empty() && (first.back() == '\n' || first.back() == '\r')) first.pop_back();
  if (out) *out = first;
  return rc == -1 ? -1 : s;
}

#endif
