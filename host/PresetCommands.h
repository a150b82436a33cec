#pragma once
// The host commands that look into the plug-in's preset store: "presets list" shows what the preset folder
// holds, "presets show" what one slot, preset or quick-preset file holds.
#include <string>

bool IsPresetCommand(const char* command);
// argv[1] is "presets", argv[2] the sub-command; `defaultPlugin` is used without --plugin. Returns the exit
// status.
int RunPresetCommand(int argc, char** argv, const std::string& defaultPlugin);

// Why there is no preset folder: the application-data folder is unknown, or what stops the folder being made in it.
std::string WhyNoPresetFolder();
