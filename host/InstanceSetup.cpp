#include "host/InstanceSetup.h"

#include <algorithm>
#include <cstddef>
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
                     otherwise (clamped to its range, rounded to its step) is reported, and so is,
                     read back once all is set, a change that did not take, with the way that
                     takes it
  --filter KEYS      places a filter in the plug-in's own list (after the state's filters), e.g.
                     --filter type=BAND,freq=1000,gain=-12,q=1 (keys below); repeatable
)";

namespace {

// A host change as it was asked: the parameter and the value it should hold (clamped and rounded as reported).
struct AskedSet {
  int index = -1;
  std::string value;  // as written
  double expected = 0.0;
};

// A warning about the instance, named when it is one of a session's.
void WarnAbout(const InstanceOptions& options, const std::string& message) {
  Warn(options.sessionName.empty() ? message : "instance " + options.sessionName + ": " + message);
}

int ApplySet(PluginHost& host, const InstanceOptions& options, const std::string& set, AskedSet* asked,
             std::string* error) {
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
  asked->index = index;
  asked->value = set.substr(eq + 1);
  if (!host.SetParamFromText(index, asked->value, error, &warning, &asked->expected)) return 2;
  if (!warning.empty()) WarnAbout(options, warning);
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

// Why a host change did not take, read back once the set-up is done: the parameter reads another value, or the
// plug-in keeps the value without applying it (its flags say so), with the way it does take one. Empty when it took.
std::string NotTaken(const PluginHost& host, const InstanceOptions& options, const AskedSet& asked) {
  VmdParamInfo info;
  if (!host.Ops().getParamInfo(host.Plugin(), asked.index, &info)) return {};
  const std::string change = std::string("\"") + info.name + "\" " + asked.value + " did not take: ";
  if (!host.Holds(asked.index, asked.expected)) {
    return change + "it reads " + host.ParamDisplay(asked.index) + " once the set-up is done";
  }
  if (!(info.flags & VMD_PARAM_FLAG_NOT_FROM_HOST)) return {};
  // The state written holds the value, and restoring it applies it.
  if (options.savesState && !(info.flags & VMD_PARAM_FLAG_NOT_RESTORED)) return {};
  const bool session = !options.sessionName.empty();
  if (info.flags & VMD_PARAM_FLAG_NOT_RESTORED) {
    return change + "the plug-in applies this parameter only from its editor" +
           (session ? "; \"editor\" in place of \"set\" applies it" : "");
  }
  const std::string set = std::string(info.name) + "=" + asked.value;
  return change + "the plug-in keeps a host's change of this parameter but applies it only from its editor or a " +
         "restored state; " +
         (session ? "\"editor\" in place of \"set\" applies it"
                  : "save-state --set '" + set + "' --out s.bin, then --state s.bin, applies it");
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
      return 2;
    }
    if (!host.SetProcessLevel(layout->offline ? VMD_PROCESS_OFFLINE : VMD_PROCESS_REALTIME) && layout->offline) {
      Warn(host.Path() + " cannot be told it is processing offline; its output may differ from run to run");
    }
  }
  // A state the plug-in refuses is a file it cannot decode, as a damaged audio file is: a failure, not wrong use.
  if (!options.state.empty() && !host.LoadStateFile(options.state, error)) return 1;
  std::vector<AskedSet> asked(options.sets.size());
  for (size_t i = 0; i < options.sets.size(); ++i) {
    if (const int status = ApplySet(host, options, options.sets[i], &asked[i], error)) return status;
  }
  for (const std::string& description : options.filters) {
    std::vector<std::string> notes;
    if (const int status = PlaceFilterDescription(host, description, &notes, error)) return status;
    for (const std::string& note : notes) WarnAbout(options, note);
  }
  // Of several changes to one parameter the last is the one asked for.
  for (size_t i = 0; i < asked.size(); ++i) {
    const auto later = [&](const AskedSet& other) { return other.index == asked[i].index; };
    if (std::any_of(asked.begin() + static_cast<std::ptrdiff_t>(i) + 1, asked.end(), later)) continue;
    if (const std::string why = NotTaken(host, options, asked[i]); !why.empty()) WarnAbout(options, why);
  }
  return 0;
}
