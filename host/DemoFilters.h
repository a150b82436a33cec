#pragma once
// The equaliser setting the demo command shows: a few filters, placed through the same route as --filter.
#include <string>
#include <vector>

// LOW CUT at 80 Hz (BUTTER, order 4), BAND at 1 kHz -9 dB (Q 2), HIGH SHELF at 8 kHz +4 dB, as --filter descriptions.
const std::vector<std::string>& DemoFilterDescriptions();
