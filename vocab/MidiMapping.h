#pragma once
// One learned binding of a MIDI controller to a filter property. Plain records; the plug-in guards its table with
// the framework lock.
#include <cstdint>

#include "platform/Guid.h"
#include "vocab/FilterId.h"

struct MidiMapping {
  uint8_t inUse = 0;
  int32_t reserved = 0;  // unused; kept as a restored state carried it, so that a state saved again keeps its bytes
  Guid filterId{};
  int32_t property = 0;    // 1 frequency, 2 gain, 4 quality
  int32_t controller = 0;  // control-change number 0..127
};

inline constexpr int kNumMidiMappings = 50;

// A controller value for a received filter, kept while the channel's record lock was taken by another thread.
struct PendingMidiEdit {
  bool waiting = false;
  FilterId filterId;
  int32_t property = 0;
  double value = 0.0;  // the controller's value, 0..1
};
