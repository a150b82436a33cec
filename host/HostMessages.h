#pragma once
// How every command of the host program reports: a failure (exit status 1), wrong use (exit status 2), and a
// warning or a note that does not stop it. One rule tells the two statuses apart: 2 for anything wrong in what the
// user gave (the command line, the session, the events and MIDI files they write, an input the plug-in cannot take),
// 1 for what failed while doing it (a file that cannot be read, decoded or written, a full disk).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Prints the message with a pointer to --help and exits with status 2.
[[noreturn]] inline void UsageError(const std::string& message) {
  std::fprintf(stderr, "varomindel-host: %s\nTry 'varomindel-host --help'.\n", message.c_str());
  std::exit(2);
}

// An empty name where the user names a file names none: wrong use. `what` is the option or the place ("OUT").
inline void RequireFileName(const std::string& name, const std::string& what) {
  if (name.empty()) UsageError("an empty file name for " + what + ": name a file");
}

// The same for an option's value, when the option names a file.
inline void RequireFileNameOf(std::string_view option, const std::string& value) {
  constexpr std::string_view kFileOptions[] = {"--plugin", "--state", "--sidechain", "--midi", "--out",
                                               "--save-state", "--events", "--controls", "--in"};
  for (const std::string_view fileOption : kFileOptions) {
    if (option == fileOption) RequireFileName(value, std::string(option));
  }
}

// Prints the message; returns the exit status 1 for the command to return.
inline int Fail(const std::string& message) {
  std::fprintf(stderr, "varomindel-host: %s\n", message.c_str());
  return 1;
}

inline void Warn(const std::string& message) {
  std::fprintf(stderr, "varomindel-host: warning: %s\n", message.c_str());
}

// Something the user may want to know that is not wrong.
inline void Note(const std::string& message) { std::fprintf(stderr, "varomindel-host: note: %s\n", message.c_str()); }

// A status from a step that tells wrong use (2) from failure (1): reported and exited as UsageError for 2, returned
// as Fail for any other.
inline int FailWith(int status, const std::string& message) {
  if (status == 2) UsageError(message);
  return Fail(message);
}

// An audio input for the plug-in's main bus, which takes one or two channels: any other count is wrong use.
inline void RequireMonoOrStereo(const std::string& path, int channels) {
  if (channels < 1 || channels > 2) UsageError(path + ": only mono or stereo input");
}

// A count with its noun, which takes an "s" unless the count is one: "1 frame", "0 frames", "3072 samples".
inline std::string Counted(long long count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}
