#pragma once
// The send/receive channels that instances of this plug-in file share, as the controls see them: a channel's
// name and colour, and the owner's name input. The plug-in installs its channel table here when it is
// created; every call takes the channel's record lock itself. Editor thread.
#include <cstdint>

inline constexpr int kSharedChannelNameSize = 40;  // 39 characters and the terminator

class SharedChannels {
 public:
  virtual ~SharedChannels() = default;
  // Channel 1 .. 255 while it is in use: its name, always terminated. False for a free channel or a number
  // outside the table.
  virtual bool ReadName(int channel, char (&name)[kSharedChannelNameSize]) = 0;
  // The colour (red in the low byte) of a channel in use.
  virtual bool ReadColour(int channel, int32_t* colour) = 0;
  // Replaces the name of a channel in use (cut to 39 characters); false, changing nothing, otherwise.
  virtual bool WriteName(int channel, const char* name) = 0;
};

// The installed table; null before one is installed (then no channel is in use).
SharedChannels* InstalledSharedChannels();
// Installs a table for this plug-in file (null removes it). The plug-in does this once, before any editor.
void InstallSharedChannels(SharedChannels* channels);
