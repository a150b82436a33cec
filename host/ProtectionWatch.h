#pragma once
// What the plug-in's gain protection did to a run, as the host can tell: the reduction the editor's level meter
// shows, read after every block. A run it never lowered reads as not acted.
#include <cstdint>
#include <string>

#include "host/PluginHost.h"

struct ProtectionWatch {
  double deepestDb = 0.0;     // the largest reduction read, dB (0 or more)
  int64_t loweredFrames = 0;  // frames of the blocks at whose end the output was lowered

  // After a block of `frames` frames through `host`'s instance.
  void AfterBlock(const PluginHost& host, int frames);
  bool Acted() const { return loweredFrames > 0; }
  // "lowered the output by up to 5.0 dB for 2.01 s of the audio" at `rate`.
  std::string Text(double rate) const;
};
