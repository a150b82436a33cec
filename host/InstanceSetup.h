#pragma once
// How every command that drives an instance chooses and prepares it, one route for all of them: the plug-in file
// (--plugin), then, once the rate, block size, buses and process level are set, a state (--state), host changes
// (--set) and filters (--filter), in this order.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/PluginHost.h"

struct InstanceOptions {
  std::string plugin;                // empty: the default plug-in file
  std::string state;                 // state file, empty for none
  std::vector<std::string> sets;     // NAME_OR_INDEX=VALUE, in order
  std::vector<std::string> filters;  // filter descriptions (FilterDescription.h), in order
  std::string sessionName;           // the instance's name in a session; empty on the command line
  bool savesState = false;           // save-state: what counts is the state written, which keeps every host change
};

// Help lines for the four options.
extern const char* const kInstanceOptionsHelp;

// True when `option` is --plugin, --state, --set or --filter.
bool IsInstanceOption(const std::string& option);
// Takes the value of such an option.
void TakeInstanceOption(const std::string& option, const std::string& value, InstanceOptions* options);

// What setting up the instance reads, as (what it is, its path) for CommandOutputs::Open: the plug-in file
// (`defaultPlugin` without --plugin) and the state. `of` ends each name ("the state of instance a").
std::vector<std::pair<std::string, std::string>> InstanceInputs(const InstanceOptions& options,
                                                                const std::string& defaultPlugin,
                                                                const std::string& of = "");

// What the instance is to process. Without a layout (render-editor, save-state) only the settings are applied.
struct ProcessLayout {
  double rate = 44100.0;
  int block = 512;
  int mainChannels = 2;
  int sideChainChannels = 0;
  bool offline = true;  // a bounce (VMD_PROCESS_OFFLINE); false for playing to a device
};

// Loads the plug-in file (`defaultPlugin` without --plugin). Null with `error` set when it cannot be loaded.
std::unique_ptr<PluginHost> OpenInstance(const InstanceOptions& options, const std::string& defaultPlugin,
                                         std::string* error);

// Sets up an opened instance: the layout (when given), then the state, the host changes and the filters. Warnings
// (a value the plug-in held or rounded, a filter setting it did not use, and, read back once all is set, a host
// change the parameter does not hold or the plug-in does not apply) go to standard error. Returns the exit
// status: 0 done, 1 failure (a state file that cannot be read or that the plug-in refuses, a plug-in file that
// takes no filters), 2 wrong use (channels the plug-in does not take, no such parameter, a value that is none, a bad
// filter description, more filters than its list holds).
int PrepareInstance(PluginHost& host, const InstanceOptions& options, const ProcessLayout* layout,
                    std::string* error);
