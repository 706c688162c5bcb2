// memswap -- a swap layer in memory for the benchmarks: the pool evicts into
// plain heap blocks, reused last-freed first, so a benchmark measures the
// store and not a disk.  Header-only; install with SetSwapLayer(&MemSwap).
#ifndef BV_BENCH_MEMSWAP_H
#define BV_BENCH_MEMSWAP_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "editor/store/swapfile.h"

inline std::vector<std::unique_ptr<uint8_t[]>> memSwapSlots;
inline std::vector<int> memSwapFree;
inline long memSwapTransfers;  // blocks written and read, for the cost beyond the copies

inline int MemSwapWrite(const void *buffer) {
  int slot;
  if (!memSwapFree.empty()) {
    slot = memSwapFree.back();
    memSwapFree.pop_back();
  } else {
    slot = (int)memSwapSlots.size();
    if (slot >= SWAP_NO_SLOT) return -1;
    memSwapSlots.emplace_back(new uint8_t[SWAP_SLOT_SIZE]);
  }
  std::memcpy(memSwapSlots[(size_t)slot].get(), buffer, SWAP_SLOT_SIZE);
  memSwapTransfers++;
  return slot;
}

inline int MemSwapRead(void *buffer, int slot) {
  if (slot < 0 || (size_t)slot >= memSwapSlots.size()) return 0;
  std::memcpy(buffer, memSwapSlots[(size_t)slot].get(), SWAP_SLOT_SIZE);
  memSwapFree.push_back(slot);
  memSwapTransfers++;
  return 1;
}

inline void MemSwapFree(int slot) {
  if (slot >= 0 && (size_t)slot < memSwapSlots.size()) memSwapFree.push_back(slot);
}

inline int MemSwapPeek(void *buffer, int slot, int count) {
  if (slot < 0 || (size_t)slot + (size_t)count > memSwapSlots.size()) return 0;
  for (int i = 0; i < count; i++)
    std::memcpy((uint8_t *)buffer + (size_t)i * SWAP_SLOT_SIZE, memSwapSlots[(size_t)slot + i].get(),
                SWAP_SLOT_SIZE);
  return 1;
}

inline const SwapLayer MemSwap = {MemSwapWrite, MemSwapRead, MemSwapFree, nullptr, nullptr,
                                  MemSwapPeek};

#endif
