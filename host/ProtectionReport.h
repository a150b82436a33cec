#pragma once
// What the plug-in's gain protection did to a run, as the plug-in counts it frame by frame. A run it never lowered
// reads as not acted.
#include <cstdint>
#include <string>

#include "host/PluginHost.h"

struct ProtectionReport {
  double deepestDb = 0.0;     // the largest reduction, dB (0 or more)
  int64_t loweredFrames = 0;  // frames it lowered the output

  // What `host`'s instance did since it was made; nothing for a plug-in file without the call.
  static ProtectionReport Of(const PluginHost& host);
  bool Acted() const { return loweredFrames > 0; }
  // "lowered the output by up to 5.0 dB for 2.01 s of the audio" at `rate`.
  std::string Text(double rate) const;
};
