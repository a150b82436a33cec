#include "host/Bounce.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// The output stage fades in from silence over 50 ms after construction and holds for 5 ms.
constexpr double kOutputStageSettleMs = 55.0;

// A block of `channels` buffers of `frames` samples and the pointers to them.
struct BlockBuffers {
  BlockBuffers(int channels, int frames) : data(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames))) {
    for (auto& channel : data) pointers.push_back(channel.data());
  }
  void Clear(int frames) {
    for (auto& channel : data) std::fill_n(channel.begin(), frames, 0.0);
  }
  // The pointers moved on by `offset` frames.
  std::vector<double*> At(int offset) const {
    std::vector<double*> moved = pointers;
    for (double*& p : moved) p += offset;
    return moved;
  }
  std::vector<std::vector<double>> data;
  std::vector<double*> pointers;
};

// Progress on standard error, at most four times a second and only once a run has taken a second.
class Progress {
public:
  Progress(bool on, double rate, int64_t total) : mOn(on), mRate(rate), mTotal(total), mStart(Clock::now()) {}
  ~Progress() {
    if (mShown) std::fprintf(stderr, "\r%40s\r", "");
  }
  void Update(int64_t done, int64_t processed) {
    if (!mOn || mTotal <= 0) return;
    const auto now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - mStart).count();
    if (elapsed < 1.0 || now < mNext) return;
    mNext = now + std::chrono::milliseconds(250);
    mShown = true;
    std::fprintf(stderr, "\r%5.1f %%  %.1f x real time ", 100.0 * static_cast<double>(done) / static_cast<double>(mTotal),
                 static_cast<double>(processed) / mRate / elapsed);
    std::fflush(stderr);
  }

private:
  using Clock = std::chrono::steady_clock;
  bool mOn;
  double mRate;
  int64_t mTotal;
  Clock::time_point mStart, mNext{};
  bool mShown = false;
};

}  // namespace

int MemorySource::Read(double* const* channels, int frames) {
  const int n = static_cast<int>(std::clamp<int64_t>(Frames() - mPos, 0, frames));
  for (int ch = 0; ch < Channels(); ++ch) std::copy_n(mAudio.channels[ch].begin() + mPos, n, channels[ch]);
  mPos += n;
  return n;
}

bool MemorySink::Write(const double* const* channels, int frames) {
  for (size_t ch = 0; ch < mAudio.channels.size(); ++ch) {
    mAudio.channels[ch].insert(mAudio.channels[ch].end(), channels[ch], channels[ch] + frames);
  }
  return true;
}

int64_t PreRollFrames(const PluginHost& host, double rate) {
  double ms = 0.0;
  for (const char* name : {"Transition time", "Transition hold"}) {
    const int index = host.FindParam(name);
    if (index >= 0) ms += host.ParamValue(index);
  }
  return static_cast<int64_t>(std::ceil(std::max(ms, kOutputStageSettleMs) * 0.001 * rate));
}

bool Bounce(PluginHost& host, double rate, const BounceOptions& options, AudioSource& main, AudioSource* side,
            int sideChainChannels, AudioSink& out, BounceReport* report, std::string* error) {
  VmdPlugin* plugin = host.Plugin();
  const VmdPluginOps& ops = host.Ops();
  const int block = std::max(1, options.block);
  const int mainChannels = main.Channels();
  const int sideFileChannels = side ? side->Channels() : 0;
  int64_t inputLength = main.Frames();
  int64_t length = inputLength + std::max<int64_t>(0, options.tail);
  *report = BounceReport{};
  report->tail = length - inputLength;
  report->preRoll = options.raw ? 0 : PreRollFrames(host, rate);
  report->compensated = !options.raw;

  BlockBuffers in(mainChannels, block), output(mainChannels, block);
  BlockBuffers sideFile(sideFileChannels, block), sideChain(sideChainChannels, block);
  std::vector<const double*> inputs(static_cast<size_t>(mainChannels + sideChainChannels));
  for (int ch = 0; ch < mainChannels; ++ch) inputs[ch] = in.pointers[ch];
  for (int ch = 0; ch < sideChainChannels; ++ch) inputs[mainChannels + ch] = sideChain.pointers[ch];

  // Stream positions: the pre-roll, the input from report->preRoll on, then silence. The output is the stream's
  // from `first` on, as long as the input and its tail; `first` takes the latency once the first block has
  // reported it.
  const int64_t inputStart = report->preRoll;
  int64_t first = report->preRoll;
  bool latencyKnown = false;
  int64_t pos = 0, written = 0;
  Progress progress(options.progress, rate, length);
  MidiSchedule midi(options.midi ? *options.midi : std::vector<TimedMidi>{}, rate, 0, inputStart);
  host.StartTransport(rate);
  while (written < length) {
    const int64_t end = latencyKnown ? first + length : inputStart + length;
    const int n = static_cast<int>(std::min<int64_t>(block, end - pos));
    in.Clear(n);
    sideFile.Clear(n);
    // The part of this block that the input covers.
    const int64_t from = std::max(pos, inputStart), to = std::min(pos + n, inputStart + inputLength);
    if (to > from) {
      const int offset = static_cast<int>(from - pos), count = static_cast<int>(to - from);
      const int got = main.Read(in.At(offset).data(), count);
      if (side) side->Read(sideFile.At(offset).data(), count);
      // What a source failed to give would go on as silence.
      for (const AudioSource* source : {&main, side}) {
        if (source && !source->Failure().empty()) {
          *error = source->Failure();
          host.StopTransport();
          return false;
        }
      }
      // The input ended before its estimated length: the output follows it, tail and all.
      if (got < count) {
        inputLength = from - inputStart + got;
        length = inputLength + report->tail;
      }
    }
    for (int ch = 0; ch < sideChainChannels; ++ch) {
      double* dest = sideChain.pointers[ch];
      if (sideFileChannels == 1) {
        std::copy_n(sideFile.pointers[0], n, dest);
      } else if (sideChainChannels == 1 && sideFileChannels > 1) {
        for (int i = 0; i < n; ++i) {
          double sum = 0.0;
          for (int k = 0; k < sideFileChannels; ++k) sum += sideFile.pointers[k][i];
          dest[i] = sum / sideFileChannels;
        }
      } else if (sideFileChannels > 1) {
        std::copy_n(sideFile.pointers[std::min(ch, sideFileChannels - 1)], n, dest);
      } else {
        std::fill_n(dest, n, 0.0);
      }
    }
    ProcessWithMidi(ops, plugin, &midi, inputs.data(), static_cast<int>(inputs.size()), output.pointers.data(),
                    mainChannels, n);
    host.AdvanceTransport(n);
    if (!latencyKnown) {
      // The plug-in reports a latency set up before processing at the start of its first block.
      report->latency = ops.getLatency(plugin);
      report->delay = host.AudioDelay();
      if (report->compensated) first += std::max(0, report->latency);
      latencyKnown = true;
    }
    const int64_t keepFrom = std::max(pos, first), keepTo = std::min(pos + n, first + length);
    if (keepTo > keepFrom) {
      const std::vector<double*> kept = output.At(static_cast<int>(keepFrom - pos));
      if (!out.Write(kept.data(), static_cast<int>(keepTo - keepFrom))) {
        *error = "cannot write the output";
        host.StopTransport();
        return false;
      }
      written += keepTo - keepFrom;
    }
    pos += n;
    progress.Update(written, pos);
  }
  host.StopTransport();
  report->frames = written;
  report->midiDelivered = midi.Delivered();
  report->protection = ProtectionReport::Of(host);
  return true;
}
