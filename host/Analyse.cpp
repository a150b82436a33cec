/*
 * Plays an audio file through a plug-in and prints what its analyser shows at the end. RunAnalyse
 * reads the file, opens and prepares an instance, then turns the file's length into a list of
 * frame positions. Between positions it feeds audio in blocks and moves the transport along; at
 * each position it runs one analyser frame. The same frame record is reused for each step, so
 * PrintJson or PrintText gets only the final one, together with the number of steps.
 */
#include "host/Analyse.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "host/AudioFile.h"
#include "host/HostMessages.h"
#include "host/Json.h"
#include "host/PluginHost.h"

namespace {

// The editor's frame timer runs 25 times a second; here it runs in audio time.
constexpr double kFrameSeconds = 0.04;

// Sample positions after which a frame step runs, in order; the last is the file's end. The last `lastSteps` steps
// are only those the file holds: none before its start.
std::vector<long long> FramePositions(long long frames, double rate, int lastSteps) {
  // Each position is rounded from k itself, so rounding errors do not add up. At 44100 Hz a step
  // is 1764 samples.
  const auto step = [rate](long long k) { return std::llround(static_cast<double>(k) * rate * kFrameSeconds); };
  std::vector<long long> positions;
  // Counts back from the end: 3 steps over 44100 samples at 44100 Hz give 40572, 42336 and 44100.
  // With only 3000 samples the first would fall at -528 and is dropped, leaving 1236 and 3000. The
  // m == 0 case keeps the end itself, even for a length of 0.
  if (lastSteps > 0) {
    for (int m = lastSteps - 1; m >= 0; --m) {
      if (frames - step(m) > 0 || m == 0) positions.push_back(frames - step(m));
    }
    return positions;
  }
  // Stays strictly below the end, which is pushed once afterwards: 44100 samples at 44100 Hz give
  // 24 positions here and 25 in all.
  for (long long k = 1; step(k) < frames; ++k) positions.push_back(step(k));
  positions.push_back(frames);
  return positions;
}

std::string BandName(const VmdAnalyserSpectrum& spectrum, bool midSide) {
  switch (spectrum.band) {
    case 0: return midSide ? "mid" : "left";
    case 1: return midSide ? "side" : "right";
    // An empty name makes both printers leave the band out.
    default: return "";
  }
}

// The correlation reading of the lane a spectrum belongs to, or null when its meter did not run.
const VmdAnalyserCorrelation* CorrelationOf(const VmdAnalyserFrame& frame, const VmdAnalyserSpectrum& spectrum) {
  for (int i = 0; i < frame.numCorrelations; ++i) {
    const VmdAnalyserCorrelation& c = frame.correlations[i];
    // The channel and the lane name must both match; the first match wins.
    if (c.channel == spectrum.channel && FieldText(c.lane, sizeof c.lane) == FieldText(spectrum.lane, sizeof spectrum.lane)) {
      return &c;
    }
  }
  return nullptr;
}

void PrintJson(const VmdAnalyserFrame& frame, int steps) {
  JsonWriter json;
  json.BeginObject();
  json.Key("analysisRate").Number(frame.analysisRate);
  json.Key("fftSize").Number(frame.fftSize);
  json.Key("window").String(FieldText(frame.window, sizeof frame.window));
  json.Key("view").BeginArray().Number(frame.viewStart).Number(frame.viewEnd).EndArray();
  json.Key("frames").Number(steps);
  json.Key("lanes").BeginArray();
  for (int s = 0; s < frame.numSpectra; ++s) {
    const VmdAnalyserSpectrum& spectrum = frame.spectra[s];
    json.BeginObject();
    json.Key("name").String(FieldText(spectrum.lane, sizeof spectrum.lane));
    // The channel, band and correlation keys are left out when there is nothing to report, so a
    // reader of the JSON must treat them as optional.
    if (spectrum.channel > 0) json.Key("channel").Number(spectrum.channel);
    json.Key("spectrum").String(spectrum.output ? "output" : "input");
    const std::string band = BandName(spectrum, frame.midSide != 0);
    if (!band.empty()) json.Key("band").String(band);
    if (const VmdAnalyserCorrelation* c = CorrelationOf(frame, spectrum)) json.Key("correlation").Number(c->value);
    json.Key("columns").BeginArray();
    for (int c = 0; c < frame.columns; ++c) {
      json.BeginObject();
      json.Key("frequency").Number(frame.frequencies[c]);
      json.Key("level").Number(spectrum.levels[c]);
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  std::printf("%s\n", json.Text().c_str());
}

void PrintText(const VmdAnalyserFrame& frame, const AnalyseRequest& request, const AudioData& in, int steps) {
  std::printf("Analysed %s: %zu channel(s) at %d Hz, %.3f s, %d frame step(s) of 40 ms\n", request.input.c_str(),
              in.channels.size(), in.sampleRate, static_cast<double>(in.Frames()) / in.sampleRate, steps);
  std::printf("FFT size %d, window %s, analysis rate %d Hz\n", frame.fftSize,
              FieldText(frame.window, sizeof frame.window).c_str(), frame.analysisRate);
  // The last frequency is read at columns - 1, so this line needs at least one column.
  if (frame.columns > 0) {
    std::printf("View %.2f %% to %.2f %% of the axis, %s: %s from %.2f Hz to %.2f Hz\n", frame.viewStart,
                frame.viewEnd, Counted(request.width, "pixel").c_str(), Counted(frame.columns, "column").c_str(),
                frame.frequencies[0], frame.frequencies[frame.columns - 1]);
  }
  if (frame.numSpectra == 0) std::printf("No spectra: the analyser shows none (bypassed, or not the spectrum)\n");
  if (frame.numCorrelations > 0) {
    std::printf("Correlation of left and right:");
    for (int i = 0; i < frame.numCorrelations; ++i) {
      const VmdAnalyserCorrelation& c = frame.correlations[i];
      std::printf("%s %s", i > 0 ? "," : "", FieldText(c.lane, sizeof c.lane).c_str());
      if (c.channel > 0) std::printf(" (channel %d)", c.channel);
      std::printf(" %.3f", c.value);
    }
    std::printf("\n");
  }
  for (int s = 0; s < frame.numSpectra; ++s) {
    const VmdAnalyserSpectrum& spectrum = frame.spectra[s];
    std::string title = FieldText(spectrum.lane, sizeof spectrum.lane);
    if (spectrum.channel > 0) title += " (channel " + std::to_string(spectrum.channel) + ")";
    title += spectrum.output ? ", output" : ", input";
    const std::string band = BandName(spectrum, frame.midSide != 0);
    if (!band.empty()) title += ", " + band;
    std::printf("\n%s:\n  %14s  %9s  %8s\n", title.c_str(), "frequency (Hz)", "level", "dB");
    for (int c = 0; c < frame.columns; ++c) {
      const double level = spectrum.levels[c];
      // The level is linear in decibels over a 90 dB range: 1 gives 0 dB, 0.5 gives -45 dB and 0
      // gives -90 dB.
      std::printf("  %14.2f  %9.6f  %8.2f\n", frame.frequencies[c], level, level * 90.0 - 90.0);
    }
  }
}

}  // namespace

int RunAnalyse(const AnalyseRequest& request) {
  std::string error;
  AudioData in;
  if (!ReadAudioFile(request.input, &in, &error)) return Fail(error);
  RequireMonoOrStereo(request.input, static_cast<int>(in.channels.size()));
  auto host = OpenInstance(request.instance, request.defaultPlugin, &error);
  if (!host) return Fail(error);
  VmdPlugin* plugin = host->Plugin();
  const VmdPluginOps& ops = host->Ops();
  // HasOp is asked first, with the entry's offset and size, so the pointer is read only from a
  // table that reaches that far; an entry that is there may still be null.
  if (!host->HasOp(offsetof(VmdPluginOps, analyserFrame), sizeof ops.analyserFrame) || !ops.analyserFrame) {
    return Fail(host->Path() + " has no analyser a host can run");
  }
  const double rate = in.sampleRate;
  const int channels = static_cast<int>(in.channels.size());
  ProcessLayout layout;
  layout.rate = rate;
  layout.block = request.block;
  layout.mainChannels = channels;
  if (const int status = PrepareInstance(*host, request.instance, &layout, &error)) return FailWith(status, error);

  // The plug-in's output from its first block on, as process --raw gives it; the output itself is not kept.
  const long long frames = in.Frames();
  const std::vector<long long> positions = FramePositions(frames, rate, request.frames);
  // One block per channel, overwritten by each process call. No call asks for more than
  // request.block samples, so this is enough.
  std::vector<std::vector<double>> out(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(request.block)));
  std::vector<const double*> inputs(static_cast<size_t>(channels));
  std::vector<double*> outputs(static_cast<size_t>(channels));
  VmdAnalyserFrame frame{};
  long long pos = 0;
  host->StartTransport(rate);
  for (size_t step = 0; step < positions.size(); ++step) {
    // Audio runs from the start of the file even when only the last few steps are wanted, so the
    // plug-in has processed all that precedes the first frame.
    while (pos < positions[step]) {
      // A block is cut short at a frame position so that the frame runs exactly there: with blocks
      // of 512 and a position at 1764, the sizes are 512, 512, 512 and 228.
      const int n = static_cast<int>(std::min<long long>(request.block, positions[step] - pos));
      for (int ch = 0; ch < channels; ++ch) {
        inputs[static_cast<size_t>(ch)] = in.channels[static_cast<size_t>(ch)].data() + pos;
        outputs[static_cast<size_t>(ch)] = out[static_cast<size_t>(ch)].data();
      }
      ops.process(plugin, nullptr, 0, inputs.data(), outputs.data(), n);
      // The transport and pos advance by the same n, after the block, so both name the first
      // sample of the next one.
      host->AdvanceTransport(n);
      pos += n;
    }
    // Only the first frame asks for a restart; repeating the flag would begin the analyser anew at
    // each step.
    const int flags = step == 0 ? VMD_ANALYSER_RESTART : 0;
    if (!ops.analyserFrame(plugin, request.width, flags, &frame)) return Fail("the analyser did not run");
  }
  host->StopTransport();
  // The number of steps run, which for a short file can be lower than request.frames.
  const int steps = static_cast<int>(positions.size());
  if (request.json) {
    PrintJson(frame, steps);
  } else {
    PrintText(frame, request, in, steps);
  }
  return 0;
}
