#pragma once
// varomindel-host analyse: an audio file through the plug-in offline, with the plug-in's analyser run without a
// window, printed as the levels of the last frame per column of the view.
#include <string>

#include "host/InstanceSetup.h"

struct AnalyseRequest {
  InstanceOptions instance;
  std::string defaultPlugin;
  std::string input;
  int width = 1000;  // pixels of the view: width + 1 columns
  int frames = 0;    // the last N frame steps only; 0: a step every 40 ms through the whole file
  int block = 512;
  bool json = false;
};

// The instance is set up by the route every command shares, processing offline. Returns the exit status.
int RunAnalyse(const AnalyseRequest& request);
