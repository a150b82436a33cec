#pragma once
// The 46 factory files the plug-in carries: six slot files (FA.slo … FF.slo) and 40 preset files, whose state
// chunks (version 1.2.1) hold the declared parameter defaults with each preset's own changes, and filters in
// slots D, E and F. The plug-in's constructor installs them (the host's thread that creates the instance); they
// touch the disk, so never the audio thread.
#include <cstdint>
#include <string>
#include <vector>

// The chunk version of every factory preset.
inline constexpr uint32_t kFactoryChunkVersion = 0x00010201;

struct FactoryPresetFile {
  std::string fileName;         // "FA.slo", "FAA.pre", …
  std::vector<uint8_t> stored;  // a 4-byte big-endian length, then the file's bytes
};

// In the order of installation: each slot file before the presets of its slot. Made once, on the first call
// (any thread; later calls return the same files).
const std::vector<FactoryPresetFile>& FactoryPresetFiles();
