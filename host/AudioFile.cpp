#include "host/AudioFile.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>

#include "host/FileSafety.h"
#include "host/HostMessages.h"

namespace {

SNDFILE* File(void* file) { return static_cast<SNDFILE*>(file); }

struct FormatInfo {
  SampleFormat format;
  const char* name;
  const char* text;
  int sndfile;     // the sample format as libsndfile names it
  int floatBytes;  // bytes per float sample, 0 for the integer formats
};
constexpr FormatInfo kFormats[] = {
    {SampleFormat::kFloat32, "f32", "32-bit float WAV", SF_FORMAT_FLOAT, 4},
    {SampleFormat::kFloat64, "f64", "64-bit float WAV", SF_FORMAT_DOUBLE, 8},
    {SampleFormat::kInt16, "s16", "16-bit WAV", SF_FORMAT_PCM_16, 0},
    {SampleFormat::kInt24, "s24", "24-bit WAV", SF_FORMAT_PCM_24, 0},
};

// Float files of one or two channels get the plain header written here: libsndfile's carries a PAD chunk and a fmt
// chunk without its size field, which readers warn about. More channels need the extensible header's channel mask.
constexpr int kMostPlainFloatChannels = 2;
// RIFF, WAVE, a fmt chunk of 18 bytes, a fact chunk of 4, then the data chunk's head.
constexpr int kFloatHeaderBytes = 12 + 8 + 18 + 8 + 4 + 8;
constexpr uint16_t kWaveFormatIeeeFloat = 3;

void PutLe(uint8_t* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLe32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

std::array<uint8_t, kFloatHeaderBytes> FloatWavHeader(int rate, int channels, int sampleBytes, int64_t frames) {
  std::array<uint8_t, kFloatHeaderBytes> h{};
  const uint64_t dataBytes = static_cast<uint64_t>(frames) * channels * sampleBytes;
  std::memcpy(&h[0], "RIFF", 4);
  PutLe(&h[4], kFloatHeaderBytes - 8 + dataBytes, 4);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  PutLe(&h[16], 18, 4);
  PutLe(&h[20], kWaveFormatIeeeFloat, 2);
  PutLe(&h[22], static_cast<uint64_t>(channels), 2);
  PutLe(&h[24], static_cast<uint64_t>(rate), 4);
  PutLe(&h[28], static_cast<uint64_t>(rate) * channels * sampleBytes, 4);
  PutLe(&h[32], static_cast<uint64_t>(channels) * sampleBytes, 2);
  PutLe(&h[34], static_cast<uint64_t>(8 * sampleBytes), 2);
  PutLe(&h[36], 0, 2);  // no extension
  std::memcpy(&h[38], "fact", 4);
  PutLe(&h[42], 4, 4);
  PutLe(&h[46], static_cast<uint64_t>(frames), 4);
  std::memcpy(&h[50], "data", 4);
  PutLe(&h[54], dataBytes, 4);
  return h;
}

// How many bytes of data a WAV file's header promises and how many follow its data chunk's head; false when the
// file is no RIFF WAVE file or has no data chunk.
bool WavDataBytes(int fd, uint64_t* declared, uint64_t* present) {
  struct stat st;
  uint8_t head[12];
  if (::fstat(fd, &st) != 0 || ::pread(fd, head, sizeof head, 0) != sizeof head ||
      std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  for (uint64_t pos = 12; pos + 8 <= size;) {
    uint8_t chunk[8];
    if (::pread(fd, chunk, sizeof chunk, static_cast<off_t>(pos)) != sizeof chunk) return false;
    const uint64_t bytes = GetLe32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      *declared = bytes;
      *present = size - (pos + 8);
      return true;
    }
    pos += 8 + bytes + (bytes & 1);
  }
  return false;
}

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
  writer->Write(pointers.data(), audio.Frames());
  return writer->Close(error);
}

// ---- Reader -----------------------------------------------------------------------------------------------

std::unique_ptr<AudioReader> AudioReader::Open(const std::string& path, std::string* error) {
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return nullptr;
  uint64_t declared = 0, present = 0;
  const bool cut = WavDataBytes(fd, &declared, &present) && declared > present;
  SF_INFO info{};
  // libsndfile closes the descriptor with the file, also when the open fails.
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!file) {
    *error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  if (info.channels <= 0 || info.frames < 0 || info.frames == SF_COUNT_MAX || info.samplerate <= 0) {
    sf_close(file);
    *error = path + ": unsupported length, rate or channel count";
    return nullptr;
  }
  if (cut) {
    Warn(path + ": the header promises " + std::to_string(declared) + " bytes of audio, the file holds " +
         std::to_string(present) + "; reading the " + std::to_string(info.frames) + " frames there are");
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

AudioWriter::AudioWriter() = default;

std::unique_ptr<AudioWriter> AudioWriter::Open(const std::string& path, int sampleRate, int channels,
                                               SampleFormat format, std::string* error) {
  std::unique_ptr<AudioWriter> writer(new AudioWriter());
  writer->mRate = sampleRate;
  writer->mChannels = channels;
  writer->mFile = std::make_unique<FileReplacement>(path);
  if (writer->mFile->Fd() < 0) {
    *error = writer->mFile->Error();
    return nullptr;
  }
  const FormatInfo& formatInfo = InfoOf(format);
  if (formatInfo.floatBytes > 0 && channels <= kMostPlainFloatChannels) {
    writer->mFloatBytes = formatInfo.floatBytes;
    // The sizes are filled in at the close.
    const auto header = FloatWavHeader(sampleRate, channels, formatInfo.floatBytes, 0);
    writer->mFile->Write(header.data(), header.size());
    return writer;
  }
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = (formatInfo.floatBytes > 0 ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) | formatInfo.sndfile;
  SNDFILE* file = sf_open_fd(writer->mFile->Fd(), SFM_WRITE, &info, SF_FALSE);
  if (!file) {
    *error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  // The peak chunk would carry the time of writing: without it the same audio gives the same file.
  sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  writer->mSndfile = file;
  return writer;
}

AudioWriter::~AudioWriter() {
  if (mSndfile) sf_close(File(mSndfile));
}

bool AudioWriter::Write(const double* const* channels, int frames) {
  if (mFile->Failed() || frames <= 0) return !mFile->Failed();
  if (mFloatBytes > 0) return WriteFloat(channels, frames);
  const size_t size = static_cast<size_t>(frames) * mChannels;
  if (mInterleaved.size() < size) mInterleaved.resize(size);
  Interleave(channels, frames, mChannels, mInterleaved.data());
  if (sf_writef_double(File(mSndfile), mInterleaved.data(), frames) != frames) {
    mFile->Fail(sf_strerror(File(mSndfile)));
  }
  mFrames += frames;
  return !mFile->Failed();
}

bool AudioWriter::WriteFloat(const double* const* channels, int frames) {
  // The 32-bit sizes of the RIFF header end the file at 4 GiB.
  const uint64_t limit = UINT32_MAX - kFloatHeaderBytes;
  if (static_cast<uint64_t>(mFrames + frames) * mChannels * mFloatBytes > limit) {
    mFile->Fail("more than a WAV file's 4 GiB");
    return false;
  }
  mBytes.resize(static_cast<size_t>(frames) * mChannels * mFloatBytes);
  uint8_t* at = mBytes.data();
  for (int i = 0; i < frames; ++i) {
    for (int ch = 0; ch < mChannels; ++ch, at += mFloatBytes) {
      if (mFloatBytes == 4) {
        PutLe(at, std::bit_cast<uint32_t>(static_cast<float>(channels[ch][i])), 4);
      } else {
        PutLe(at, std::bit_cast<uint64_t>(channels[ch][i]), 8);
      }
    }
  }
  mFrames += frames;
  return mFile->Write(mBytes.data(), mBytes.size());
}

bool AudioWriter::Close(std::string* error) {
  if (mSndfile) {
    if (sf_close(File(mSndfile)) != 0) mFile->Fail(sf_strerror(nullptr));
    mSndfile = nullptr;
  } else if (mFloatBytes > 0 && !mFile->Failed()) {
    const auto header = FloatWavHeader(mRate, mChannels, mFloatBytes, mFrames);
    if (::pwrite(mFile->Fd(), header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) {
      mFile->Fail(std::strerror(errno));
    }
  }
  // After a failure the temporary file is removed and the target stays as it was.
  return mFile->Commit(error);
}
