#pragma once
// Audio files through libsndfile: read any format it knows, write 64-bit float WAV.
#include <string>
#include <vector>

struct AudioData {
  int sampleRate = 0;
  std::vector<std::vector<double>> channels;  // one vector per channel, all of the same length

  int Frames() const { return channels.empty() ? 0 : static_cast<int>(channels[0].size()); }
};

bool ReadAudioFile(const std::string& path, AudioData* audio, std::string* error);
bool WriteAudioFile(const std::string& path, const AudioData& audio, std::string* error);
