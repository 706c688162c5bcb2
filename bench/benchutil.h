// benchutil -- what the benchmark programs share: a clock in seconds and the
// store brought up over the in-memory swap layer with the file reader.
// Header-only.
#ifndef BV_BENCH_BENCHUTIL_H
#define BV_BENCH_BENCHUTIL_H

#include <chrono>

#include "bench/memswap.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"

inline double BenchNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The pool (2 MB) over the memory swap, the scratch and document buffers and
// the reader, asking nothing about binary files.
inline void BenchStoreUp() {
  SetSwapLayer(&MemSwap);
  InitWorkBuffers();
  InitPathBuffers();
  AllocDocumentBuffers();
  TextPoolCreate(2048);
  AllocReadBuffers();
  LoaderInstallHooks();
  QueryOpenBinary = 0;
}

#endif
