#include "host/AudioFile.h"

#include <sndfile.h>

#include <climits>

namespace {

SNDFILE* File(void* file) { return static_cast<SNDFILE*>(file); }

struct FormatInfo {
  SampleFormat format;
  const char* name;
  const char* text;
  int sndfile;
};
// Float data in a plain WAV header is an old form some readers warn about; the extensible header names it exactly.
constexpr FormatInfo kFormats[] = {
    {SampleFormat::kFloat32, "f32", "32-bit float WAV", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT},
    {SampleFormat::kFloat64, "f64", "64-bit float WAV", SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE},
    {SampleFormat::kInt16, "s16", "16-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {SampleFormat::kInt24, "s24", "24-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
};

const FormatInfo& InfoOf(SampleFormat format) {
  for (const FormatInfo& info : kFormats) {
    if (info.format == format) return info;
  }
  return kFormats[0];
}

void Deinterleave(const double* interleaved, int frames, int count, double* const* channels) {
  for (int i = 0; i < frames; ++i) {
    for (int ch = 0; ch < count; ++ch) channels[ch][i] = interleaved[static_cast<size_t>(i) * count + ch];
  }
}

void Interleave(const double* const* channels, int frames, int count, double* interleaved) {
  for (int i = 0; i < frames; ++i) {
    for (int ch = 0; ch < count; ++ch) interleaved[static_cast<size_t>(i) * count + ch] = channels[ch][i];
  }
}

}  // namespace

bool ParseSampleFormat(const std::string& text, SampleFormat* format) {
  for (const FormatInfo& info : kFormats) {
    if (text == info.name) {
      *format = info.format;
      return true;
    }
  }
  return false;
}

const char* SampleFormatText(SampleFormat format) { return InfoOf(format).text; }

// ---- Whole files ------------------------------------------------------------------------------------------

bool ReadAudioFile(const std::string& path, AudioData* audio, std::string* error) {
  auto reader = AudioReader::Open(path, error);
  if (!reader) return false;
  if (reader->Frames() > INT_MAX / 2) {
    *error = path + ": too long to read at once";
    return false;
  }
  const int frames = static_cast<int>(reader->Frames());
  audio->sampleRate = reader->SampleRate();
  audio->channels.assign(reader->Channels(), std::vector<double>(static_cast<size_t>(frames)));
  std::vector<double*> pointers;
  for (auto& channel : audio->channels) pointers.push_back(channel.data());
  const int got = frames > 0 ? reader->Read(pointers.data(), frames) : 0;
  for (auto& channel : audio->channels) channel.resize(static_cast<size_t>(got));
  return true;
}

bool WriteAudioFile(const std::string& path, const AudioData& audio, SampleFormat format, std::string* error) {
  auto writer = AudioWriter::Open(path, audio.sampleRate, static_cast<int>(audio.channels.size()), format, error);
  if (!writer) return false;
  std::vector<const double*> pointers;
  for (const auto& channel : audio.channels) pointers.push_back(channel.data());
  const bool ok = writer->Write(pointers.data(), audio.Frames()) && writer->Close();
  if (!ok) *error = "cannot write " + path;
  return ok;
}

// ---- Reader -----------------------------------------------------------------------------------------------

std::unique_ptr<AudioReader> AudioReader::Open(const std::string& path, std::string* error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    *error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  if (info.channels <= 0 || info.frames < 0 || info.frames == SF_COUNT_MAX || info.samplerate <= 0) {
    sf_close(file);
    *error = path + ": unsupported length, rate or channel count";
    return nullptr;
  }
  std::unique_ptr<AudioReader> reader(new AudioReader());
  reader->mFile = file;
  reader->mChannels = info.channels;
  reader->mRate = info.samplerate;
  reader->mFrames = info.frames;
  return reader;
}

AudioReader::~AudioReader() {
  if (mFile) sf_close(File(mFile));
}

int AudioReader::Read(double* const* channels, int frames) {
  if (frames <= 0) return 0;
  const size_t size = static_cast<size_t>(frames) * mChannels;
  if (mInterleaved.size() < size) mInterleaved.resize(size);
  const sf_count_t got = sf_readf_double(File(mFile), mInterleaved.data(), frames);
  if (got <= 0) return 0;
  Deinterleave(mInterleaved.data(), static_cast<int>(got), mChannels, channels);
  return static_cast<int>(got);
}

// ---- Writer -----------------------------------------------------------------------------------------------

std::unique_ptr<AudioWriter> AudioWriter::Open(const std::string& path, int sampleRate, int channels,
                                               SampleFormat format, std::string* error) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = InfoOf(format).sndfile;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    *error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  // The peak chunk would carry the time of writing: without it the same audio gives the same file.
  sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  std::unique_ptr<AudioWriter> writer(new AudioWriter());
  writer->mFile = file;
  writer->mChannels = channels;
  return writer;
}

AudioWriter::~AudioWriter() { Close(); }

bool AudioWriter::Write(const double* const* channels, int frames) {
  if (!mFile || frames <= 0) return mFile != nullptr;
  const size_t size = static_cast<size_t>(frames) * mChannels;
  if (mInterleaved.size() < size) mInterleaved.resize(size);
  Interleave(channels, frames, mChannels, mInterleaved.data());
  if (sf_writef_double(File(mFile), mInterleaved.data(), frames) != frames) mFailed = true;
  return !mFailed;
}

bool AudioWriter::Close() {
  if (!mFile) return !mFailed;
  if (sf_close(File(mFile)) != 0) mFailed = true;
  mFile = nullptr;
  return !mFailed;
}
