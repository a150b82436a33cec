#pragma once
// varomindel-host analyse: an audio file through the plug-in offline, with the plug-in's analyser run without a
// window, printed as the levels of the last frame per column of the view.
#include <functional>
#include <string>

class PluginHost;

struct AnalyseRequest {
  std::string plugin;
  std::string input;
  int width = 1000;  // pixels of the view: width + 1 columns
  int frames = 0;    // the last N frame steps only; 0: a step every 40 ms through the whole file
  int block = 512;
  bool json = false;
};

// Sets the instance up (state, parameters) once its rate and buses are set; false with `error` on failure.
using HostSetUp = std::function<bool(PluginHost& host, std::string* error)>;

// Returns the exit status.
int RunAnalyse(const AnalyseRequest& request, const HostSetUp& setUp);
