// swapdouble -- an in-memory stand-in for the swap file, for tests of the text
// pool: slots are kept in a map (each the bytes written to it), freed slots
// are reused lowest first, a read keeps its slot, and any write or read can
// be made to fail.
//
//   SwapDoubleReset();  SetSwapLayer(&SwapDouble);
//   SwapDoubleFailWrite(3);   // the 3rd write from now fails
#ifndef BV_TESTS_SWAPDOUBLE_H
#define BV_TESTS_SWAPDOUBLE_H

#include <cstring>
#include <map>
#include <string>

#include "editor/store/swapfile.h"

struct SwapDoubleState {
  std::map<int, std::string> slots;  // slot -> the bytes written
  int writes = 0, reads = 0, frees = 0, peeks = 0, patches = 0;
  int failWriteAt = 0;   // the write with this number (1-based, from the arming) fails
  int failReadAt = 0;
  bool failAllWrites = false;
  bool failAllReads = false;  // also every peek
  bool failAllPeeks = false;
  bool failAllPatches = false;  // failAllWrites fails them too
  int writeBase = 0, readBase = 0;
};
inline SwapDoubleState swapDouble;

inline void SwapDoubleReset() { swapDouble = SwapDoubleState(); }
inline void SwapDoubleFailWrite(int nth) {
  swapDouble.failWriteAt = nth;
  swapDouble.writeBase = swapDouble.writes;
}
inline void SwapDoubleFailRead(int nth) {
  swapDouble.failReadAt = nth;
  swapDouble.readBase = swapDouble.reads;
}

inline int SwapDoubleWrite(const void *buffer, int bytes) {
  swapDouble.writes++;
  if (swapDouble.failAllWrites ||
      (swapDouble.failWriteAt &&
       swapDouble.writes - swapDouble.writeBase == swapDouble.failWriteAt))
    return -1;
  int slot = 0;
  while (swapDouble.slots.count(slot)) slot++;
  swapDouble.slots[slot] = std::string((const char *)buffer, (size_t)bytes);
  return slot;
}

inline int SwapDoubleRead(void *buffer, int slot) {
  swapDouble.reads++;
  if (slot == SWAP_NO_SLOT) return 0;
  auto it = swapDouble.slots.find(slot);
  if (it == swapDouble.slots.end()) return 0;
  if (swapDouble.failAllReads ||
      (swapDouble.failReadAt &&
       swapDouble.reads - swapDouble.readBase == swapDouble.failReadAt))
    return 0;  // the slot stays taken, as a failed read leaves it
  std::memcpy(buffer, it->second.data(), it->second.size());
  return 1;
}

inline void SwapDoubleFree(int slot) {
  swapDouble.frees++;
  swapDouble.slots.erase(slot);
}

// A peek reads slots without freeing them.
inline int SwapDoublePeek(void *buffer, int slot, int count) {
  swapDouble.peeks++;
  if (swapDouble.failAllReads || swapDouble.failAllPeeks) return 0;
  for (int i = 0; i < count; i++)
    if (!swapDouble.slots.count(slot + i)) return 0;
  for (int i = 0; i < count; i++)
    std::memcpy((char *)buffer + (size_t)i * SWAP_SLOT_SIZE, swapDouble.slots[slot + i].data(),
                swapDouble.slots[slot + i].size());
  return 1;
}

inline int SwapDoubleInUse() { return (int)swapDouble.slots.size(); }

// A patch rewrites bytes of a slot in place, the slot growing to hold them.
inline int SwapDoublePatch(const void *buffer, int slot, int from, int to) {
  swapDouble.patches++;
  auto it = swapDouble.slots.find(slot);
  if (swapDouble.failAllWrites || swapDouble.failAllPatches || it == swapDouble.slots.end() ||
      from < 0 || from >= to || to > SWAP_SLOT_SIZE)
    return 0;
  if (it->second.size() < (size_t)to) it->second.resize((size_t)to);
  it->second.replace((size_t)from, (size_t)(to - from), (const char *)buffer + from,
                     (size_t)(to - from));
  return 1;
}

inline const SwapLayer SwapDouble = {SwapDoubleWrite, SwapDoubleRead,  SwapDoubleFree,
                                     nullptr,         nullptr,         SwapDoublePeek,
                                     SwapDoubleInUse, SwapDoublePatch};

#endif
