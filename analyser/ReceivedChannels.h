#pragma once
// What the analyser view reads of the send/receive channels that other instances own. The plug-in answers it
// from its channel table; tests answer it with fakes. Editor thread; each call reads a channel once, without
// waiting for its owner's audio thread longer than one copy.
#include <cstdint>

#include "vocab/SendChannel.h"

struct ReceivedChannelState {
  uint32_t claimCount = 0;  // changes whenever another owner claims the channel
  int32_t writeIndex = 0;   // just behind the newest sample of the sent audio
  double shift = 0.0;       // the owner's "Shift", dB
  // What the lane's picture shows of the owner, read with the above as one consistent copy.
  int32_t colour = 0;       // the owner's "Color", 0x00BBGGRR
  char name[kChannelNameSize] = {};
  double gain = 0.0;        // the owner's output gain, dB
  double pan = 0.0;         // -100 … 100
  bool mute = false;
  bool phase = false;
  bool mono = false;
  bool swap = false;
};

class ReceivedChannels {
public:
  virtual ~ReceivedChannels() = default;
  // Channel 1 … 255 while an instance owns it: fills `state` and returns true. False for any other.
  virtual bool Peek(int channel, ReceivedChannelState& state) = 0;
  // The n samples per side of the channel's sent audio that end just before ring index `end` (wrapping, in both
  // directions). False, copying nothing, when it sends none or its ring is shorter than n.
  virtual bool ReadAudio(int channel, int32_t end, int32_t n, double* left, double* right) = 0;
  // The channel's published filters, only when their version differs from `seen` (which then takes the new one;
  // another owner's list always counts as new). False, leaving `out` alone, when nothing changed or the channel
  // is not in use.
  virtual bool ReadFiltersIfChanged(int channel, ChannelListVersion& seen, ChannelFilterList& out) {
    (void)channel, (void)seen, (void)out;
    return false;
  }
};
