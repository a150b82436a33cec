#pragma once
// The equaliser setting the demo command shows: a few filters put into the plug-in's own state.
#include <string>
#include <vector>

#include "host/PluginHost.h"

struct DemoFilter {
  int type, model, order;  // EFilterType, EFilterModel
  double frequency, gain, quality;
};

// LOW CUT at 80 Hz (BUTTER, order 4), BAND at 1 kHz -9 dB (Q 2), HIGH SHELF at 8 kHz +4 dB.
const std::vector<DemoFilter>& DemoFilters();

// The filter in the plug-in's words, with the settings its type uses: "BAND 1000 Hz, -9.0 dB, Q 2".
std::string DemoFilterText(const PluginHost& host, const DemoFilter& filter);

// Replaces the plug-in's filters with DemoFilters() through its state, keeping the rest of that state (the
// parameter values included).
bool LoadDemoFilters(PluginHost& host, std::string* error);
