#include "host/InstanceSetup.h"

#include <cstdio>

#include "host/FilterDescription.h"
#include "host/HostMessages.h"

const char* const kInstanceOptionsHelp = R"(  --plugin FILE      plug-in file to load (default: Varomindel-vst3.so next to this program; a bare
                     file name is a file in the working folder)
  --state FILE       state to load before anything else is set: the plug-in's bare state chunk,
                     the chunk as an interface wraps it, or a preset file (256-byte header, then
                     the chunk)
  --set P=V          sets parameter P (its exact name, or its index) to V, a value in the
                     parameter's own units or one of its display texts, as host automation does;
                     repeatable, applied in order after the state. A value the parameter holds
                     otherwise (clamped to its range, rounded to its step) is reported
  --filter KEYS      places a filter in the plug-in's own list (after the state's filters), e.g.
                     --filter type=BAND,freq=1000,gain=-12,q=1 (keys below); repeatable
)";

namespace {

int ApplySet(PluginHost& host, const std::string& set, std::string* error) {
  const size_t eq = set.find('=');
  if (eq == std::string::npos || eq == 0) {
    *error = "--set wants NAME_OR_INDEX=VALUE, not '" + set + "'";
    return 2;
  }
  const std::string name = set.substr(0, eq);
  const int index = host.FindParam(name);
  if (index < 0) {
    *error = "no parameter '" + name + "'";
    return 2;
  }
  std::string warning;
  if (!host.SetParamFromText(index, set.substr(eq + 1), error, &warning)) return 2;
  if (!warning.empty()) Warn(warning);
  VmdParamInfo info;
  // Only the automation blocks have a group: their parameters move filters on that automation channel, and
  // place none.
  if (host.Ops().getParamInfo(host.Plugin(), index, &info) && info.group[0]) {
    const std::string group = info.group;
    const std::string channel = group.substr(group.find_last_not_of("0123456789") + 1);
    std::fprintf(stderr,
                 "varomindel-host: note: \"%s\" changes only filters set to automation channel %s; --filter places "
                 "a filter\n",
                 info.name, channel.c_str());
  }
  return 0;
}

}  // namespace

bool IsInstanceOption(const std::string& option) {
  return option == "--plugin" || option == "--state" || option == "--set" || option == "--filter";
}

void TakeInstanceOption(const std::string& option, const std::string& value, InstanceOptions* options) {
  if (option == "--plugin") options->plugin = value;
  if (option == "--state") options->state = value;
  if (option == "--set") options->sets.push_back(value);
  if (option == "--filter") options->filters.push_back(value);
}

std::vector<std::pair<std::string, std::string>> InstanceInputs(const InstanceOptions& options,
                                                                const std::string& defaultPlugin,
                                                                const std::string& of) {
  return {{"the plug-in file" + of, options.plugin.empty() ? defaultPlugin : options.plugin},
          {"the state" + of, options.state}};
}

std::unique_ptr<PluginHost> OpenInstance(const InstanceOptions& options, const std::string& defaultPlugin,
                                         std::string* error) {
  return PluginHost::Load(options.plugin.empty() ? defaultPlugin : options.plugin, error);
}

int PrepareInstance(PluginHost& host, const InstanceOptions& options, const ProcessLayout* layout,
                    std::string* error) {
  if (layout) {
    VmdPlugin* plugin = host.Plugin();
    const VmdPluginOps& ops = host.Ops();
    ops.setSampleRate(plugin, layout->rate);
    ops.setMaxBlockSize(plugin, layout->block);
    if (!ops.setBusArrangement(plugin, layout->mainChannels, layout->sideChainChannels)) {
      *error = "the plug-in does not take " + std::to_string(layout->mainChannels) + " main channel(s) with " +
               std::to_string(layout->sideChainChannels) + " side-chain channel(s)";
      return 1;
    }
    if (!host.SetProcessLevel(layout->offline ? VMD_PROCESS_OFFLINE : VMD_PROCESS_REALTIME) && layout->offline) {
      Warn(host.Path() + " cannot be told it is processing offline; its output may differ from run to run");
    }
  }
  if (!options.state.empty() && !host.LoadStateFile(options.state, error)) return 1;
  for (const std::string& set : options.sets) {
    if (const int status = ApplySet(host, set, error)) return status;
  }
  for (const std::string& description : options.filters) {
    std::vector<std::string> notes;
    if (const int status = PlaceFilterDescription(host, description, &notes, error)) return status;
    for (const std::string& note : notes) Warn(note);
  }
  return 0;
}
