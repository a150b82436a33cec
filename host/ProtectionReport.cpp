/*
 * Turns the plug-in's own count of its gain protection into a line for a report: Of flips the sign
 * of the lowest gain to get a positive reduction, and Text divides the lowered frames by the rate
 * for seconds.
 */
#include "host/ProtectionReport.h"

#include <cstdio>

ProtectionReport ProtectionReport::Of(const PluginHost& host) {
  VmdProtectionReport got{};
  ProtectionReport report;
  if (!host.ProtectionReport(&got)) return report;
  report.deepestDb = -got.lowestGain;
  report.loweredFrames = got.loweredFrames;
  return report;
}

std::string ProtectionReport::Text(double rate) const {
  char text[96];
  // A reduction under 0.1 dB would read 0.0 at one decimal.
  std::snprintf(text, sizeof text, deepestDb >= 0.1 ? "%.1f" : "%.2g", deepestDb);
  std::string line = std::string("lowered the output by up to ") + text + " dB for ";
  std::snprintf(text, sizeof text, "%.2f s of the audio", static_cast<double>(loweredFrames) / rate);
  return line + text;
}
