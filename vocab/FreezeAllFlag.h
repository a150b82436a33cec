#pragma once
// The freeze-all switch shared by every instance of this plug-in file in the process: while set, meters and
// analyser updates stand still everywhere. Each plug-in file keeps its own (its symbols are hidden). Any thread:
// one atomic, never a lock.
#include <atomic>
#include <cstdint>

class FreezeAllFlag {
public:
  static bool IsSet() { return sFlag.load(std::memory_order_relaxed) != 0; }
  // One atomic exclusive-or, so two editors flipping at once never lose a flip.
  static void Toggle() { sFlag.fetch_xor(1, std::memory_order_relaxed); }

private:
  static inline std::atomic<uint8_t> sFlag{0};
};
