#include "host/AudioFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/FileSafety.h"
#include "host/HostMessages.h"

namespace {

SNDFILE* File(void* file) { return static_cast<SNDFILE*>(file); }

struct FormatInfo {
  SampleFormat format;
  const char* name;
  const char* text;
  int sndfile;     // the sample format as libsndfile names it; it writes float files of more than two channels only
  int bytes;       // per sample
  bool isFloat;
};
constexpr FormatInfo kFormats[] = {
    {SampleFormat::kFloat32, "f32", "32-bit float WAV", SF_FORMAT_FLOAT, 4, true},
    {SampleFormat::kFloat64, "f64", "64-bit float WAV", SF_FORMAT_DOUBLE, 8, true},
    {SampleFormat::kInt16, "s16", "16-bit WAV", SF_FORMAT_PCM_16, 2, false},
    {SampleFormat::kInt24, "s24", "24-bit WAV", SF_FORMAT_PCM_24, 3, false},
};

// Float files of one or two channels get the plain header written here: libsndfile's carries a PAD chunk and a fmt
// chunk without its size field, which readers warn about. More channels need the extensible header's channel mask.
// Integer files get the plain PCM header whatever their channels, as libsndfile writes it.
constexpr int kMostPlainFloatChannels = 2;
// RIFF and WAVE, a fmt chunk of 16 bytes, then the data chunk's head.
constexpr int kPcmHeaderBytes = 12 + 8 + 16 + 8;
// RIFF and WAVE, a fmt chunk of 18 bytes, a fact chunk of 4, then the data chunk's head.
constexpr int kFloatHeaderBytes = 12 + 8 + 18 + 8 + 4 + 8;
constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatIeeeFloat = 3;

void PutLe(uint8_t* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLe32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

// RIFF chunks start on even bytes: a data chunk of an odd size (24-bit mono, an odd number of frames) is followed by
// a pad byte, which the RIFF size counts and the chunk's own size does not.
uint64_t PadBytes(uint64_t chunkBytes) { return chunkBytes & 1; }

std::vector<uint8_t> PlainWavHeader(const FormatInfo& format, int rate, int channels, int64_t frames) {
  std::vector<uint8_t> h(format.isFloat ? kFloatHeaderBytes : kPcmHeaderBytes);
  const uint64_t blockBytes = static_cast<uint64_t>(channels) * format.bytes;
  const uint64_t dataBytes = static_cast<uint64_t>(frames) * blockBytes;
  std::memcpy(&h[0], "RIFF", 4);
  PutLe(&h[4], h.size() - 8 + dataBytes + PadBytes(dataBytes), 4);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  PutLe(&h[16], format.isFloat ? 18 : 16, 4);
  PutLe(&h[20], format.isFloat ? kWaveFormatIeeeFloat : kWaveFormatPcm, 2);
  PutLe(&h[22], static_cast<uint64_t>(channels), 2);
  PutLe(&h[24], static_cast<uint64_t>(rate), 4);
  PutLe(&h[28], static_cast<uint64_t>(rate) * blockBytes, 4);
  PutLe(&h[32], blockBytes, 2);
  PutLe(&h[34], static_cast<uint64_t>(8 * format.bytes), 2);
  size_t data = 36;
  if (format.isFloat) {
    PutLe(&h[36], 0, 2);  // no extension
    std::memcpy(&h[38], "fact", 4);
    PutLe(&h[42], 4, 4);
    PutLe(&h[46], static_cast<uint64_t>(frames), 4);
    data = 50;
  }
  std::memcpy(&h[data], "data", 4);
  PutLe(&h[data + 4], dataBytes, 4);
  return h;
}

uint64_t WavFileBytes(int64_t headerBytes, int channels, const FormatInfo& format, int64_t frames) {
  const uint64_t dataBytes = static_cast<uint64_t>(frames) * channels * format.bytes;
  return static_cast<uint64_t>(headerBytes) + dataBytes + PadBytes(dataBytes);
}

// The integer code nearest to `sample` at full scale `scale` (2^(bits-1) steps, as libsndfile scales), std::round
// taking halves away from zero: -1.0 is the smallest code and +1.0 clips to the largest. NaN, which no code stands
// for, is silence.
int32_t IntegerStep(double sample, double scale) {
  if (std::isnan(sample)) return 0;
  return static_cast<int32_t>(std::clamp(std::round(sample * scale), -scale, scale - 1.0));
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

// Whether an MPEG stream's first frame counts the stream's frames (a Xing or Info tag, as the decoder reads it):
// without one its length is an estimate from the file's size and the first frame's bit rate.
bool MpegFramesCounted(int fd) {
  uint64_t pos = 0;
  uint8_t head[10];
  // ID3v2 tags before the first frame: "ID3", version, flags, a size of 7-bit bytes, and a footer when flagged.
  while (::pread(fd, head, sizeof head, static_cast<off_t>(pos)) == sizeof head && std::memcmp(head, "ID3", 3) == 0) {
    uint64_t bytes = 0;
    for (int i = 6; i < 10; ++i) bytes = bytes << 7 | (head[i] & 0x7F);
    pos += sizeof head + bytes + ((head[5] & 0x10) ? 10 : 0);
  }
  // The frame head, side information and the tag's name, flags and frame count.
  uint8_t frame[4 + 32 + 12];
  if (::pread(fd, frame, sizeof frame, static_cast<off_t>(pos)) != sizeof frame) return false;
  const bool sync = frame[0] == 0xFF && (frame[1] & 0xE0) == 0xE0;
  const bool layer3 = ((frame[1] >> 1) & 3) == 1;
  if (!sync || !layer3) return false;
  const bool mpeg1 = ((frame[1] >> 3) & 3) == 3, mono = (frame[3] >> 6) == 3;
  const int tag = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
  // The decoder takes the tag only where the side information before it is empty (a checksum aside).
  if (std::any_of(frame + 6, frame + tag, [](uint8_t b) { return b != 0; })) return false;
  if (std::memcmp(frame + tag, "Xing", 4) != 0 && std::memcmp(frame + tag, "Info", 4) != 0) return false;
  const auto be32 = [&](int at) {
    return static_cast<uint32_t>(frame[at]) << 24 | static_cast<uint32_t>(frame[at + 1]) << 16 |
           static_cast<uint32_t>(frame[at + 2]) << 8 | frame[at + 3];
  };
  return (be32(tag + 4) & 1) != 0 && be32(tag + 8) > 0;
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

// libsndfile's own texts, without the "Error : " some of them start with.
std::string LibraryText(const char* text) {
  std::string_view view(text);
  if (view.rfind("Error : ", 0) == 0) view.remove_prefix(8);
  return std::string(view);
}

// A decoder's line as a reason: "[src/libmpg123/parse.c:do_readahead():1140] warning: Cannot read next header" and
// "Note: Skipped 182 bytes in input." without the place in its source and the label.
std::string DecoderReason(std::string_view line) {
  if (!line.empty() && line.front() == '[') {
    if (const size_t close = line.find("] "); close != std::string_view::npos) line.remove_prefix(close + 2);
  }
  for (const std::string_view label : {"error: ", "warning: ", "Note: "}) {
    if (line.rfind(label, 0) == 0) line.remove_prefix(label.size());
  }
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
  return std::string(line);
}

}  // namespace

// libmpg123, one of libsndfile's decoders, prints what it finds wrong in a file straight to standard error, and
// libsndfile has no switch to quiet it. While a call into libsndfile runs, descriptor 2 is a file of this reader's
// own instead: the host's own lines found there (another thread may write one) are passed on, and the first other
// line is the decoder's. Every signal that can wait is blocked on this thread meanwhile, so that a handler does not
// run with standard error away; one that arrives on another thread ends the program as it would anyway.
class DecoderLines {
public:
  // `input` is the file libsndfile reads: should it be descriptor 2 (standard error closed at the start), it is left
  // in place and nothing is caught.
  explicit DecoderLines(int input)
      : mFile(input == STDERR_FILENO ? -1 : ::memfd_create("varomindel-decoder-lines", MFD_CLOEXEC)) {}
  ~DecoderLines() {
    if (mFile >= 0) ::close(mFile);
  }
  DecoderLines(const DecoderLines&) = delete;
  DecoderLines& operator=(const DecoderLines&) = delete;

  // From here on calls run as they are (a file whose decoder prints nothing: the detour costs system calls).
  void Stop() {
    if (mFile >= 0) ::close(mFile);
    mFile = -1;
  }

  // Runs `call` with standard error caught; the decoder's first line, as a reason, or empty.
  template <typename Call>
  std::string Around(Call call) {
    const int saved = mFile >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
    if (saved < 0) {
      // Nowhere to catch it, or no standard error to keep it from.
      call();
      return {};
    }
    sigset_t all, old;
    sigfillset(&all);
    // A fault's signal cannot wait: blocked, it would end the program without its handler.
    for (const int fault : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP}) sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    std::fflush(stderr);
    ::dup2(mFile, STDERR_FILENO);
    call();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(saved);
    return Collect();
  }

private:
  std::string Collect() {
    const off_t size = ::lseek(mFile, 0, SEEK_CUR);
    if (size <= 0) return {};
    std::string text(static_cast<size_t>(size), '\0');
    const ssize_t got = ::pread(mFile, text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    if (::ftruncate(mFile, 0) != 0 || ::lseek(mFile, 0, SEEK_SET) != 0) Stop();
    std::string reason;
    for (size_t start = 0; start < text.size();) {
      const size_t end = std::min(text.find('\n', start), text.size());
      const std::string_view line(text.data() + start, end - start);
      // The prefix of every message the host prints (HostMessages.h).
      if (line.rfind("varomindel-host: ", 0) == 0) {
        const std::string whole = std::string(line) + "\n";
        std::fputs(whole.c_str(), stderr);
      } else if (reason.empty()) {
        reason = DecoderReason(line);
      }
      start = end + 1;
    }
    return reason;
  }

  int mFile;
};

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
  if (frames > 0) reader->Read(pointers.data(), frames);
  // An estimated length may have been more than the stream holds.
  for (auto& channel : audio->channels) channel.resize(static_cast<size_t>(reader->Frames()));
  if (reader->Failure().empty()) return true;
  *error = reader->Failure();
  return false;
}

bool WriteAudioFile(FileReplacement& file, const AudioData& audio, SampleFormat format, std::string* error) {
  auto writer = AudioWriter::Open(file, audio.sampleRate, static_cast<int>(audio.channels.size()), format,
                                  audio.Frames(), error);
  return writer && writer->WriteWhole(audio, error);
}

// ---- Reader -----------------------------------------------------------------------------------------------

AudioReader::AudioReader() = default;

std::unique_ptr<AudioReader> AudioReader::Open(const std::string& path, std::string* error) {
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return nullptr;
  uint64_t declared = 0, present = 0;
  const bool cut = WavDataBytes(fd, &declared, &present) && declared > present;
  std::unique_ptr<AudioReader> reader(new AudioReader());
  reader->mPath = path;
  reader->mLines = std::make_unique<DecoderLines>(fd);
  SF_INFO info{};
  SNDFILE* file = nullptr;
  // libsndfile closes the descriptor with the file, also when the open fails.
  const std::string said = reader->mLines->Around([&] { file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE); });
  if (!file) {
    // The decoder's own reason where it gave one: libsndfile then tells only that the file is none it can open.
    *error = "cannot decode " + path + ": " + (said.empty() ? LibraryText(sf_strerror(nullptr)) : said);
    return nullptr;
  }
  reader->mFile = file;
  if (info.channels <= 0 || info.frames < 0 || info.frames == SF_COUNT_MAX || info.samplerate <= 0) {
    *error = path + ": unsupported length, rate or channel count";
    return nullptr;
  }
  if (cut) {
    Warn(path + ": the header promises " + std::to_string(declared) + " bytes of audio, the file holds " +
         std::to_string(present) + "; reading the " + std::to_string(info.frames) + " frames there are");
  }
  const bool mpeg = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
  // Of libsndfile's decoders only libmpg123 prints.
  if (!mpeg) reader->mLines->Stop();
  // libsndfile still holds the descriptor; reading it at an offset leaves its position alone.
  reader->mEstimated = mpeg && !MpegFramesCounted(fd);
  reader->mChannels = info.channels;
  reader->mRate = info.samplerate;
  reader->mFrames = info.frames;
  reader->ReportDecoder(said);
  return reader;
}

AudioReader::~AudioReader() {
  if (mFile) mLines->Around([this] { sf_close(File(mFile)); });
}

int AudioReader::Read(double* const* channels, int frames) {
  if (frames <= 0 || !mFailure.empty()) return 0;
  const size_t size = static_cast<size_t>(frames) * mChannels;
  if (mInterleaved.size() < size) mInterleaved.resize(size);
  sf_count_t got = 0;
  const std::string said =
      mLines->Around([&] { got = sf_readf_double(File(mFile), mInterleaved.data(), frames); });
  got = std::max<sf_count_t>(got, 0);
  const bool shortRead = got < std::clamp<int64_t>(mFrames - mPos, 0, frames);
  // A decoder may report an error and still give every frame asked for (a FLAC decoder that lost sync skips to the
  // next frame it finds): what follows the damage would come out shifted.
  const int code = sf_error(File(mFile));
  if (shortRead && mEstimated && code == SF_ERR_NO_ERROR && said.empty() && !mDecoderReported) {
    // A clean end before an estimated length is the stream's own (the decoder's delay and padding, for one).
    Note(mPath + " holds " + std::to_string(mPos + got) + " frames, fewer than the " + std::to_string(mFrames) +
         " estimated from its size and bit rate");
    mFrames = mPos + got;
  } else if (shortRead || code != SF_ERR_NO_ERROR) {
    // Silence in place of what the file holds would pass for its audio. A block read whole but with an error is
    // suspect from its start.
    const std::string why = code != SF_ERR_NO_ERROR ? LibraryText(sf_strerror(File(mFile)))
                            : !said.empty()          ? said
                                                     : "the file ends there, before the length its header gives";
    const int64_t at = shortRead ? mPos + got : mPos;
    char where[96];
    std::snprintf(where, sizeof where, " at %.3f s (frame %lld of %lld): ", static_cast<double>(at) / mRate,
                  static_cast<long long>(at), static_cast<long long>(mFrames));
    mFailure = "cannot read " + mPath + where + why;
    got = at - mPos;
  } else {
    ReportDecoder(said);
  }
  mPos += got;
  Deinterleave(mInterleaved.data(), static_cast<int>(got), mChannels, channels);
  return static_cast<int>(got);
}

void AudioReader::ReportDecoder(const std::string& said) {
  if (said.empty() || mDecoderReported) return;
  mDecoderReported = true;
  Warn(mPath + ": the decoder reports: " + said);
}

// ---- Writer -----------------------------------------------------------------------------------------------

std::unique_ptr<AudioWriter> AudioWriter::Open(FileReplacement& file, int sampleRate, int channels,
                                               SampleFormat format, int64_t frames, std::string* error) {
  std::unique_ptr<AudioWriter> writer(new AudioWriter(file));
  writer->mRate = sampleRate;
  writer->mChannels = channels;
  writer->mFormat = format;
  const FormatInfo& info = InfoOf(format);
  const bool plain = !info.isFloat || channels <= kMostPlainFloatChannels;
  if (plain) {
    writer->mHeaderBytes = info.isFloat ? kFloatHeaderBytes : kPcmHeaderBytes;
  } else {
    SF_INFO sf{};
    sf.samplerate = sampleRate;
    sf.channels = channels;
    sf.format = SF_FORMAT_WAVEX | info.sndfile;
    SNDFILE* sndfile = sf_open_fd(file.Fd(), SFM_WRITE, &sf, SF_FALSE);
    if (!sndfile) {
      *error = "cannot write " + file.Shown() + ": " + sf_strerror(nullptr);
      return nullptr;
    }
    // The peak chunk would carry the time of writing: without it the same audio gives the same file.
    sf_command(sndfile, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    writer->mSndfile = sndfile;
    // libsndfile writes its header as it opens the file.
    writer->mHeaderBytes = ::lseek(file.Fd(), 0, SEEK_CUR);
  }
  // The RIFF header counts a file's bytes in 32 bits: past 4 GiB its sizes would wrap.
  if (const uint64_t bytes = WavFileBytes(writer->mHeaderBytes, channels, info, frames); bytes > UINT32_MAX) {
    *error = "cannot write " + file.Shown() + ": " + std::to_string(frames) + " frames of " +
             std::to_string(channels) + " channel(s) as " + info.text + " would make " + std::to_string(bytes) +
             " bytes, more than the 4 GiB a WAV file can hold";
    return nullptr;
  }
  if (plain) {
    // Its sizes are filled in at the end.
    const std::vector<uint8_t> header = PlainWavHeader(info, sampleRate, channels, 0);
    file.Write(header.data(), header.size());
  }
  return writer;
}

AudioWriter::~AudioWriter() {
  if (mSndfile) sf_close(File(mSndfile));
}

bool AudioWriter::Write(const double* const* channels, int frames) {
  if (mFile.Failed() || frames <= 0) return !mFile.Failed();
  const FormatInfo& info = InfoOf(mFormat);
  if (WavFileBytes(mHeaderBytes, mChannels, info, mFrames + frames) > UINT32_MAX) {
    mFile.Fail("more than a WAV file's 4 GiB");
    return false;
  }
  mFrames += frames;
  if (!mSndfile) return WriteHere(channels, frames);
  const size_t size = static_cast<size_t>(frames) * mChannels;
  if (mInterleaved.size() < size) mInterleaved.resize(size);
  Interleave(channels, frames, mChannels, mInterleaved.data());
  if (sf_writef_double(File(mSndfile), mInterleaved.data(), frames) != frames) mFile.Fail(sf_strerror(File(mSndfile)));
  return !mFile.Failed();
}

bool AudioWriter::WriteHere(const double* const* channels, int frames) {
  const FormatInfo& info = InfoOf(mFormat);
  const int bytes = info.bytes;
  const double scale = std::ldexp(1.0, 8 * bytes - 1);
  mBytes.resize(static_cast<size_t>(frames) * mChannels * bytes);
  uint8_t* at = mBytes.data();
  for (int i = 0; i < frames; ++i) {
    for (int ch = 0; ch < mChannels; ++ch, at += bytes) {
      const double sample = channels[ch][i];
      if (!info.isFloat) {
        PutLe(at, static_cast<uint32_t>(IntegerStep(sample, scale)), bytes);
      } else if (bytes == 4) {
        PutLe(at, std::bit_cast<uint32_t>(static_cast<float>(sample)), 4);
      } else {
        PutLe(at, std::bit_cast<uint64_t>(sample), 8);
      }
    }
  }
  return mFile.Write(mBytes.data(), mBytes.size());
}

bool AudioWriter::WriteWhole(const AudioData& audio, std::string* error) {
  std::vector<const double*> pointers;
  for (const auto& channel : audio.channels) pointers.push_back(channel.data());
  Write(pointers.data(), audio.Frames());
  return Finish(error);
}

bool AudioWriter::Finish(std::string* error) {
  if (mSndfile) {
    if (sf_close(File(mSndfile)) != 0) mFile.Fail(sf_strerror(nullptr));
    mSndfile = nullptr;
  } else if (!mFile.Failed()) {
    const FormatInfo& info = InfoOf(mFormat);
    const std::vector<uint8_t> pad(PadBytes(static_cast<uint64_t>(mFrames) * mChannels * info.bytes), 0);
    const std::vector<uint8_t> header = PlainWavHeader(info, mRate, mChannels, mFrames);
    if (mFile.Write(pad.data(), pad.size()) &&
        ::pwrite(mFile.Fd(), header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) {
      mFile.Fail(std::strerror(errno));
    }
  }
  if (!mFile.Failed()) return true;
  *error = mFile.FailureText();
  return false;
}
