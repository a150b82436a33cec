#include "host/AudioFile.h"

#include <sndfile.h>

#include <climits>

bool ReadAudioFile(const std::string& path, AudioData* audio, std::string* error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    *error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  if (info.channels <= 0 || info.frames < 0 || info.frames > INT_MAX / 2) {
    sf_close(file);
    *error = path + ": unsupported length or channel count";
    return false;
  }
  const int frames = static_cast<int>(info.frames);
  std::vector<double> interleaved(static_cast<size_t>(frames) * info.channels);
  const sf_count_t got = sf_readf_double(file, interleaved.data(), frames);
  sf_close(file);
  audio->sampleRate = info.samplerate;
  audio->channels.assign(info.channels, std::vector<double>(static_cast<size_t>(got)));
  for (sf_count_t i = 0; i < got; ++i) {
    for (int ch = 0; ch < info.channels; ++ch) audio->channels[ch][i] = interleaved[i * info.channels + ch];
  }
  return true;
}

bool WriteAudioFile(const std::string& path, const AudioData& audio, std::string* error) {
  SF_INFO info{};
  info.samplerate = audio.sampleRate;
  info.channels = static_cast<int>(audio.channels.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    *error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  const int frames = audio.Frames();
  std::vector<double> interleaved(static_cast<size_t>(frames) * info.channels);
  for (int i = 0; i < frames; ++i) {
    for (int ch = 0; ch < info.channels; ++ch) interleaved[static_cast<size_t>(i) * info.channels + ch] = audio.channels[ch][i];
  }
  const sf_count_t written = sf_writef_double(file, interleaved.data(), frames);
  const bool closed = sf_close(file) == 0;
  const bool ok = written == frames && closed;
  if (!ok) *error = "cannot write " + path;
  return ok;
}
