#pragma once
// Audio files: read any format libsndfile knows, write WAV. Float files of one or two channels get the plain
// IEEE-float header (format 3 with its fact chunk and nothing else), more channels the extensible one, so that
// every reader takes them without a warning. Whole files in memory for the short ones (the demo, the session),
// and a reader and a writer that stream block by block for the rest. Only regular files are read, and a file
// written replaces its target only once it is complete (FileSafety.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AudioData {
  int sampleRate = 0;
  std::vector<std::vector<double>> channels;  // one vector per channel, all of the same length

  int Frames() const { return channels.empty() ? 0 : static_cast<int>(channels[0].size()); }
};

// Sample formats of the files the host writes.
enum class SampleFormat { kFloat32, kFloat64, kInt16, kInt24 };

// "f32", "f64", "s16", "s24"; false for anything else.
bool ParseSampleFormat(const std::string& text, SampleFormat* format);
// "32-bit float WAV" and the like.
const char* SampleFormatText(SampleFormat format);

bool ReadAudioFile(const std::string& path, AudioData* audio, std::string* error);
bool WriteAudioFile(const std::string& path, const AudioData& audio, SampleFormat format, std::string* error);

// Reads a file a block at a time.
class AudioReader {
public:
  // Null with `error` set when the file cannot be read or its length is unknown. A WAV file whose data ends before
  // its header says is read as far as it goes, with a warning on standard error.
  static std::unique_ptr<AudioReader> Open(const std::string& path, std::string* error);
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  int Channels() const { return mChannels; }
  int SampleRate() const { return mRate; }
  int64_t Frames() const { return mFrames; }
  // Up to `frames` frames into channels[0 .. Channels()-1]; the count read, 0 at the end. Every buffer is sized by
  // the first call of a size.
  int Read(double* const* channels, int frames);

private:
  AudioReader() = default;
  void* mFile = nullptr;  // SNDFILE
  int mChannels = 0;
  int mRate = 0;
  int64_t mFrames = 0;
  std::vector<double> mInterleaved;
};

class FileReplacement;

// Writes a file a block at a time, under a temporary name beside `path` until Close puts it in place. Integer
// formats are clipped at full scale instead of wrapping.
class AudioWriter {
public:
  static std::unique_ptr<AudioWriter> Open(const std::string& path, int sampleRate, int channels, SampleFormat format,
                                           std::string* error);
  // Without Close the file is not written: its temporary file is removed and the target left as it was.
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  bool Write(const double* const* channels, int frames);
  // Completes the file and renames it over the target; false with `error` set when anything went wrong since it
  // was opened (the target is then left as it was).
  bool Close(std::string* error);

private:
  AudioWriter();
  bool WriteFloat(const double* const* channels, int frames);

  std::unique_ptr<FileReplacement> mFile;  // holds whether and why the writing failed
  void* mSndfile = nullptr;  // SNDFILE, for the formats written through libsndfile
  int mRate = 0;
  int mChannels = 0;
  int mFloatBytes = 0;       // 4 or 8 for the plain float header written here, 0 otherwise
  int64_t mFrames = 0;
  std::vector<double> mInterleaved;
  std::vector<uint8_t> mBytes;
};
