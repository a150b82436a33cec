#include "host/DemoFilters.h"

#include <cstdio>
#include <utility>

#include "dsp/Filter.h"
#include "plugin/StateChunk.h"

namespace {

bool UsesGain(int type) { return type >= kLowShelf && type <= kBand; }
bool UsesQuality(int type) { return type >= kBand; }
bool IsCut(int type) { return type == kLowCut || type == kHighCut; }

// The plug-in's text for `value` of its enumerated parameter `name` (one every interface shows); the number
// where it has none.
std::string EnumText(const PluginHost& host, const char* name, int value) {
  const int index = host.FindParam(name);
  VmdParamInfo info;
  if (index >= 0 && host.Ops().getParamInfo(host.Plugin(), index, &info)) {
    for (int t = 0; t < info.numTexts; ++t) {
      double textValue = 0;
      char text[256];
      if (host.Ops().getParamText(host.Plugin(), index, t, &textValue, text, sizeof text) && textValue == value) {
        return text;
      }
    }
  }
  return std::to_string(value);
}

}  // namespace

const std::vector<DemoFilter>& DemoFilters() {
  static const std::vector<DemoFilter> kFilters = {
      {kLowCut, kButterworth, 4, 80.0, 0.0, 0.0},
      {kBand, kButterworth, 2, 1000.0, -9.0, 2.0},
      {kHighShelf, kButterworth, 2, 8000.0, 4.0, 0.0},
  };
  return kFilters;
}

std::string DemoFilterText(const PluginHost& host, const DemoFilter& filter) {
  char text[160];
  std::snprintf(text, sizeof text, "%s %g Hz", EnumText(host, "Filter type 1", filter.type).c_str(), filter.frequency);
  std::string line = text;
  if (IsCut(filter.type)) {
    std::snprintf(text, sizeof text, ", %s, order %d", EnumText(host, "Filter model 1", filter.model).c_str(),
                  filter.order);
    line += text;
  }
  if (UsesGain(filter.type)) {
    std::snprintf(text, sizeof text, ", %+.1f dB", filter.gain);
    line += text;
  }
  if (UsesQuality(filter.type)) {
    std::snprintf(text, sizeof text, ", Q %g", filter.quality);
    line += text;
  }
  return line;
}

bool LoadDemoFilters(PluginHost& host, std::string* error) {
  // The plug-in's current state, read back so that only its filter list changes.
  const std::vector<uint8_t> current = host.BareState();
  StateChunk state;
  StateParamValues values{};
  int numRead = 0;
  const int pos = ReadStateChunk(current, 0, state);
  if (pos <= 0 || ReadStateParamValues(current, pos, values, numRead) < 0 || numRead != kStateNumParamValues) {
    *error = "the plug-in's state is not one the demo can read";
    return false;
  }
  state.filters.clear();
  for (const DemoFilter& f : DemoFilters()) {
    StateFilterRecord record;
    record.type = f.type;
    record.model = f.model;
    record.order = f.order;
    record.frequency = f.frequency;
    record.gain = f.gain;
    record.quality = f.quality;
    record.ripple = kMinRipple;  // what the plug-in keeps for models without a ripple
    record.channel = kBothChannels;
    // Fixed, distinct identifiers: the demo's state is the same on every run.
    record.id.fill(0xD0);
    record.id.back() = static_cast<uint8_t>(state.filters.size() + 1);
    record.hasId = true;
    state.filters.push_back(record);
  }
  std::vector<uint8_t> bytes;
  WriteStateChunk(state, bytes);
  WriteStateParamValues(values, bytes);
  return host.LoadState(std::move(bytes), "the demo's filters", error);
}
