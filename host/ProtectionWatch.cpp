#include "host/ProtectionWatch.h"

#include <algorithm>
#include <cstdio>

void ProtectionWatch::AfterBlock(const PluginHost& host, int frames) {
  const double reduction = -host.ProtectionGain();
  if (!(reduction > 0.0)) return;
  deepestDb = std::max(deepestDb, reduction);
  // How long: a block counts whole when the output is still lowered at its end, so the time is exact to a block.
  loweredFrames += frames;
}

std::string ProtectionWatch::Text(double rate) const {
  char text[96];
  // A reduction under 0.1 dB would read 0.0 at one decimal.
  std::snprintf(text, sizeof text, deepestDb >= 0.1 ? "%.1f" : "%.2g", deepestDb);
  std::string line = std::string("lowered the output by up to ") + text + " dB for ";
  std::snprintf(text, sizeof text, "%.2f s of the audio", static_cast<double>(loweredFrames) / rate);
  return line + text;
}
