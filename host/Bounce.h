#pragma once
// An offline run of one instance over an input, as an audio workstation bounces a track: silence before the input
// (the pre-roll) lets the plug-in's fades from its start settle outside the file, and the output is taken from the
// latency the plug-in reports on, with the input's tail processed, so that it has the input's length and lines up
// with it sample for sample unless the plug-in delays the audio by more than it reports (the report tells). A tail
// of silence after the input keeps what comes out late, or a filter's ring-out. Raw, neither pre-roll nor
// compensation happens: the output is the plug-in's from its first block on.
//
// Everything streams block by block: memory stays the same whatever the input's length.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/AudioFile.h"
#include "host/MidiFile.h"
#include "host/PluginHost.h"
#include "host/ProtectionReport.h"

// Where the audio comes from, a block at a time.
class AudioSource {
public:
  virtual ~AudioSource() = default;
  virtual int Channels() const = 0;
  virtual int64_t Frames() const = 0;
  // Up to `frames` frames into channels[0 .. Channels()-1]; the count read, 0 at the end. Fewer than Frames() still
  // holds, without a Failure(), means that the source ended there: Frames() was an estimate, and now tells.
  virtual int Read(double* const* channels, int frames) = 0;
  // Why a read gave fewer frames than the source holds; empty while none did.
  virtual std::string Failure() const { return {}; }
};

// Where it goes.
class AudioSink {
public:
  virtual ~AudioSink() = default;
  virtual bool Write(const double* const* channels, int frames) = 0;
};

class FileSource : public AudioSource {
public:
  explicit FileSource(std::unique_ptr<AudioReader> reader) : mReader(std::move(reader)) {}
  int Channels() const override { return mReader->Channels(); }
  int64_t Frames() const override { return mReader->Frames(); }
  int Read(double* const* channels, int frames) override { return mReader->Read(channels, frames); }
  std::string Failure() const override { return mReader->Failure(); }

private:
  std::unique_ptr<AudioReader> mReader;
};

class MemorySource : public AudioSource {
public:
  explicit MemorySource(const AudioData& audio) : mAudio(audio) {}
  int Channels() const override { return static_cast<int>(mAudio.channels.size()); }
  int64_t Frames() const override { return mAudio.Frames(); }
  int Read(double* const* channels, int frames) override;

private:
  const AudioData& mAudio;
  int64_t mPos = 0;
};

class FileSink : public AudioSink {
public:
  explicit FileSink(AudioWriter& writer) : mWriter(writer) {}
  bool Write(const double* const* channels, int frames) override { return mWriter.Write(channels, frames); }

private:
  AudioWriter& mWriter;
};

// Appends to `audio`, whose channel count is set.
class MemorySink : public AudioSink {
public:
  explicit MemorySink(AudioData& audio) : mAudio(audio) {}
  bool Write(const double* const* channels, int frames) override;

private:
  AudioData& mAudio;
};

struct BounceOptions {
  int block = 512;
  bool raw = false;       // no pre-roll, no latency compensation
  int64_t tail = 0;       // frames of silence processed after the input, and written
  bool progress = false;  // percent and speed on standard error while it runs
  // Timed messages, their times counted from the input's first sample; null for none.
  const std::vector<TimedMidi>* midi = nullptr;
};

struct BounceReport {
  int64_t frames = 0;    // written
  int64_t preRoll = 0;   // frames of silence before the input
  int latency = 0;       // reported by the plug-in
  int delay = 0;         // by which the plug-in's output follows its input, reported or not
  bool compensated = false;
  int64_t tail = 0;      // frames of silence after the input

  // Samples by which the written output follows the input: what the compensation left of the delay.
  int64_t Offset() const { return delay - (compensated ? latency : 0); }
  int64_t midiDelivered = 0;  // messages handed to the plug-in
  ProtectionReport protection;  // what the gain protection did, pre-roll and compensation included
};

// Frames of pre-roll the instance needs at `rate`: its filter engine's "Transition time" and "Transition hold", and
// at least the output stage's fade-in and hold (55 ms), as the plug-in's parameters hold them now.
int64_t PreRollFrames(const PluginHost& host, double rate);

// Runs `main` (and the side chain, fitted to `sideChainChannels`: a mono file feeds each, more channels into one are
// averaged, shorter ones are followed by silence) through the set-up instance at `rate` into `out`, which gets as
// many frames as `main` turns out to have and the tail. False with `error` set when a source fails before its end or
// the output cannot be written.
bool Bounce(PluginHost& host, double rate, const BounceOptions& options, AudioSource& main, AudioSource* side,
            int sideChainChannels, AudioSink& out, BounceReport* report, std::string* error);
