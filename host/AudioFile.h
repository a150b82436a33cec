#pragma once
// Audio files: read any format libsndfile knows, write WAV. Integer files get the plain PCM header, float files of
// one or two channels the plain IEEE-float header (format 3 with its fact chunk and nothing else), both written
// here, and float files of more channels libsndfile's extensible one, so that every reader takes them without a
// warning. Whole files in memory for the short ones (the demo, the session), and a reader and a writer that stream
// block by block for the rest. Only regular files are read, and a file is written into an output's temporary file,
// which replaces its target only once every output of the command is complete (FileSafety.h).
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

class FileReplacement;

bool ReadAudioFile(const std::string& path, AudioData* audio, std::string* error);
// The whole of `audio` into `file` through an AudioWriter.
bool WriteAudioFile(FileReplacement& file, const AudioData& audio, SampleFormat format, std::string* error);

class DecoderLines;

// Reads a file a block at a time. What a decoder prints on standard error by itself stays off it: the first such
// line becomes the reason of a failure, or one warning when reading goes on.
class AudioReader {
public:
  // Null with `error` set when the file is missing or no regular file ("cannot read"), cannot be decoded ("cannot
  // decode", with the reason), or its length is unknown. A WAV file whose data ends before its header says is read
  // as far as it goes, with a warning on standard error. The length of an MPEG stream without a frame count in its
  // first frame is an estimate: should the stream end before it, cleanly, that is its length (with a note).
  static std::unique_ptr<AudioReader> Open(const std::string& path, std::string* error);
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  int Channels() const { return mChannels; }
  int SampleRate() const { return mRate; }
  // The length, an estimate's replaced by the frames read once the stream has ended before it.
  int64_t Frames() const { return mFrames; }
  // Up to `frames` frames into channels[0 .. Channels()-1]; the count read, 0 at the end. Fewer than the file still
  // holds by Frames() means that reading failed: Failure() says where and why, and every later call returns 0;
  // without a Failure() the stream ended before its estimated length, which Frames() now gives.
  // Every buffer is sized by the first call of a size.
  int Read(double* const* channels, int frames);
  // "cannot read PATH at 2.415 s (frame 106496 of 220500): why"; empty while every read gave what the file holds.
  const std::string& Failure() const { return mFailure; }

private:
  AudioReader();
  // One warning with the decoder's first line, when it gave one and reading goes on.
  void ReportDecoder(const std::string& said);
  void* mFile = nullptr;  // SNDFILE
  std::string mPath;
  int mChannels = 0;
  int mRate = 0;
  int64_t mFrames = 0;
  int64_t mPos = 0;  // frames read so far
  bool mEstimated = false;  // mFrames is an estimate
  std::string mFailure;
  bool mDecoderReported = false;  // a decoder's line was warned about
  std::unique_ptr<DecoderLines> mLines;
  std::vector<double> mInterleaved;
};

// Writes a WAV file a block at a time into an output's temporary file. Integer samples are rounded to the nearest
// step, halves away from zero, and clipped at full scale, without dither: full scale is 2^(bits-1) steps, so -1.0
// is the smallest code and +1.0 clips to the largest.
class AudioWriter {
public:
  // Writes the header of a file that is to hold `frames` frames (its sizes are filled in at Finish). Null with
  // `error` set when that many would take the file past the 4 GiB a WAV file's 32-bit sizes can count: refused
  // before any audio is made.
  static std::unique_ptr<AudioWriter> Open(FileReplacement& file, int sampleRate, int channels, SampleFormat format,
                                           int64_t frames, std::string* error);
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  bool Write(const double* const* channels, int frames);
  // Writes all of `audio` and finishes the file.
  bool WriteWhole(const AudioData& audio, std::string* error);
  // Completes the file; false with `error` set when anything went wrong since it was opened (the command's
  // outputs then leave their targets as they were).
  bool Finish(std::string* error);

private:
  explicit AudioWriter(FileReplacement& file) : mFile(file) {}
  bool WriteHere(const double* const* channels, int frames);

  FileReplacement& mFile;    // holds whether and why the writing failed
  void* mSndfile = nullptr;  // SNDFILE, for float files of more than two channels
  int mRate = 0;
  int mChannels = 0;
  SampleFormat mFormat = SampleFormat::kFloat32;
  int64_t mHeaderBytes = 0;
  int64_t mFrames = 0;
  std::vector<double> mInterleaved;
  std::vector<uint8_t> mBytes;
};
