/*
 * Keeps the filter descriptions as text in one list, built on the first call.
 */
#include "host/DemoFilters.h"

const std::vector<std::string>& DemoFilterDescriptions() {
  static const std::vector<std::string> kSpecs = {
      "type=LOW CUT,freq=80,model=BUTTER,order=4",
      "type=BAND,freq=1000,gain=-9,q=2",
      "type=HIGH SHELF,freq=8000,gain=4",
  };
  return kSpecs;
}
