// memswap -- a swap layer in memory for the benchmarks: the pool evicts into
// plain heap blocks, reused last-freed first, so a benchmark measures the
// store and not a disk.  A slot moves the bytes the swap file would
// (SwapSlotBytes of the image), and a read keeps its slot, as the file's do.
// Header-only; install with SetSwapLayer(&MemSwap).
#ifndef BV_BENCH_MEMSWAP_H
#define BV_BENCH_MEMSWAP_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "editor/store/swapfile.h"

inline std::vector<std::unique_ptr<uint8_t[]>> memSwapSlots;
inline std::vector<int> memSwapBytes;  // per slot: the bytes it holds
inline std::vector<int> memSwapFree;
inline long memSwapInUse;
inline long memSwapTransfers;  // blocks written and read, for the cost beyond the copies
inline long long memSwapMoved;  // their bytes
inline long memSwapPatches;     // changed bytes rewritten in place
inline long long memSwapPatched;  // their bytes

inline int MemSwapWrite(const void *buffer, int bytes) {
  int slot;
  if (!memSwapFree.empty()) {
    slot = memSwapFree.back();
    memSwapFree.pop_back();
  } else {
    slot = (int)memSwapSlots.size();
    if (slot >= SWAP_NO_SLOT) return -1;
    memSwapSlots.emplace_back(new uint8_t[SWAP_SLOT_SIZE]);
    memSwapBytes.push_back(0);
  }
  int n = SwapSlotBytes(bytes);
  std::memcpy(memSwapSlots[(size_t)slot].get(), buffer, (size_t)n);
  memSwapBytes[(size_t)slot] = n;
  memSwapInUse++;
  memSwapTransfers++;
  memSwapMoved += n;
  return slot;
}

inline int MemSwapRead(void *buffer, int slot) {
  if (slot < 0 || (size_t)slot >= memSwapSlots.size()) return 0;
  int n = memSwapBytes[(size_t)slot];
  std::memcpy(buffer, memSwapSlots[(size_t)slot].get(), (size_t)n);
  memSwapTransfers++;
  memSwapMoved += n;
  return 1;
}

inline void MemSwapFree(int slot) {
  if (slot >= 0 && (size_t)slot < memSwapSlots.size()) {
    memSwapFree.push_back(slot);
    memSwapInUse--;
  }
}

inline int MemSwapPeek(void *buffer, int slot, int count) {
  if (slot < 0 || (size_t)slot + (size_t)count > memSwapSlots.size()) return 0;
  for (int i = 0; i < count; i++)
    std::memcpy((uint8_t *)buffer + (size_t)i * SWAP_SLOT_SIZE, memSwapSlots[(size_t)slot + i].get(),
                (size_t)memSwapBytes[(size_t)slot + i]);
  return 1;
}

inline int MemSwapInUse() { return (int)memSwapInUse; }

// Whole steps around the changed bytes, as the swap file writes them.
inline int MemSwapPatch(const void *buffer, int slot, int from, int to) {
  if (slot < 0 || (size_t)slot >= memSwapSlots.size() || from < 0 || from >= to ||
      to > SWAP_SLOT_SIZE)
    return 0;
  int start = from / SWAP_GRAIN * SWAP_GRAIN, end = SwapSlotBytes(to);
  std::memcpy(memSwapSlots[(size_t)slot].get() + start, (const uint8_t *)buffer + start,
              (size_t)(end - start));
  if (end > memSwapBytes[(size_t)slot]) memSwapBytes[(size_t)slot] = end;
  memSwapPatches++;
  memSwapPatched += end - start;
  return 1;
}

inline const SwapLayer MemSwap = {MemSwapWrite, MemSwapRead,  MemSwapFree, nullptr,
                                  nullptr,      MemSwapPeek, MemSwapInUse, MemSwapPatch};

#endif
