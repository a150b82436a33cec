#pragma once
// The session command: several plug-in instances in one process, run in lockstep block by block.
#include <string>

// Runs the session that the JSON file `path` describes and prints what each instance owns and receives.
// `midi` (may be empty) is the MIDI file of every instance that names none. Plug-in files named by interface
// ("vst3", "vst2", "aax") are looked for in `pluginDir`. Returns the exit status: 0 success, 1 failure.
int RunSession(const std::string& path, bool json, const std::string& midi, const std::string& pluginDir);

// The format of the session file, for the help text.
extern const char* const kSessionFormatHelp;
