// The host program as a bounce tool, run as a user runs it: the same output on every run and at every block size,
// pre-roll and latency compensation, output formats, filters and settings from the command line, the state after a
// run, and events played into the editor.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "HostProgram.h"

namespace {

class HostBounceTest : public HostProgramTest {
protected:
  HostBounceTest() : HostProgramTest("host_bounce") {}

  // Stereo noise at -12 dBFS, interleaved.
  std::string WriteNoise(const std::string& name, int frames, int rate = 48000) const {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> d(-0.25, 0.25);
    std::vector<double> samples(static_cast<size_t>(frames) * 2);
    for (double& s : samples) s = d(gen);
    WriteWav(Path(name), rate, 2, samples);
    return Quoted(Path(name));
  }

  // Mono, one sample of 0.5 at `at`.
  std::string WriteImpulse(const std::string& name, int frames, int at) const {
    std::vector<double> samples(static_cast<size_t>(frames), 0.0);
    samples[static_cast<size_t>(at)] = 0.5;
    WriteWav(Path(name), 48000, 1, samples);
    return Quoted(Path(name));
  }

  // Quoted for the shell (built step by step: GCC 12 misreads "'" + string + "'" under -Wrestrict).
  static std::string Quoted(std::string path) {
    path.insert(path.begin(), '\'');
    path.push_back('\'');
    return path;
  }

  static std::vector<double> Samples(const std::string& path) {
    SF_INFO info;
    return ReadWav(path, &info);
  }
};

// A FIR bank built by a worker thread used to switch in whenever the worker happened to finish: the output differed
// from run to run and with the block size. A bounce waits for the build, so the output is a function of the input.
TEST_F(HostBounceTest, EveryRunAndEveryBlockSizeGiveTheSameFile) {
  const std::string in = WriteNoise("noise.wav", 14400);
  for (const char* mode : {"LINEAR PHASE LOW", "ZERO PHASE HIGH"}) {
    SCOPED_TRACE(mode);
    std::vector<uint8_t> first;
    for (const int block : {4096, 1, 64, 511, 4096}) {
      SCOPED_TRACE(block);
      const HostRun run = Host(std::string("process --set 'Filter mode=") + mode +
                               "' --filter type=BAND,freq=2000,gain=-9,q=2 --filter 'type=LOW CUT,freq=200,order=6' "
                               "--block " + std::to_string(block) + " " + in + " '" + Path("out.wav") + "'");
      ASSERT_EQ(run.status, 0) << run.out;
      const std::vector<uint8_t> bytes = ReadBytes(Path("out.wav"));
      ASSERT_GT(bytes.size(), 14400u * 8);
      if (first.empty()) {
        first = bytes;
      } else {
        EXPECT_TRUE(bytes == first) << "the file differs";
      }
    }
  }
}

TEST_F(HostBounceTest, AnImpulseComesOutWhereItWentInUnlessRaw) {
  constexpr int kAt = 10000;
  const std::string in = WriteImpulse("impulse.wav", 24000, kAt);
  const struct {
    const char* mode;
    bool raw;
    int index;          // where the impulse comes out
    const char* report;
  } kCases[] = {
      {"ZERO PHASE HIGH", false, kAt, "Latency: 9216 samples, compensated"},
      {"ZERO PHASE HIGH", true, kAt + 9216, "Latency: 9216 samples, not compensated"},
      {"ZERO PHASE LOW", false, kAt, "Latency: 3072 samples, compensated"},
      // The linear-phase modes delay the audio by their length and report no latency: the bounce says so, in one
      // line that claims no compensation of what it did not compensate.
      {"LINEAR PHASE LOW", false, kAt + 3072,
       "\nLatency: none reported; the plug-in delays the audio by 3072 samples (64.0 ms), not compensated: the output "
       "comes out 3072 samples (64.0 ms) after the input\n"},
      {"LINEAR PHASE HIGH", true, kAt + 9216,
       "\nLatency: none reported; the plug-in delays the audio by 9216 samples (192.0 ms), not compensated: the output "
       "comes out 9216 samples (192.0 ms) after the input\n"},
      {"ZERO LATENCY", true, kAt, "Raw: no pre-roll"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.mode) + (c.raw ? " raw" : ""));
    const HostRun run = Host(std::string("process ") + (c.raw ? "--raw " : "") + "--set 'Filter mode=" + c.mode + "' " +
                             in + " '" + Path("out.wav") + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Has(run, c.report)) << run.out;
    EXPECT_EQ(Has(run, "Pre-roll: "), !c.raw) << run.out;
    // The bounce claims alignment only where the impulse lands on its own sample.
    EXPECT_EQ(Has(run, "lines up"), !c.raw && c.index == kAt) << run.out;
    const std::vector<double> out = Samples(Path("out.wav"));
    ASSERT_EQ(out.size(), 24000u);
    const auto peak = std::max_element(out.begin(), out.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_EQ(peak - out.begin(), c.index);
    EXPECT_NEAR(*peak, 0.5, 0.001);
  }
}

// The linear-phase modes delay the audio without reporting it, so the input's end comes out past the output's end
// unless a tail of silence is processed after it.
TEST_F(HostBounceTest, ATailKeepsTheEndThatComesOutLate) {
  constexpr int kRate = 44100, kFrames = 44100;
  std::vector<double> tone(kFrames, 0.0);
  for (int i = kFrames - kRate / 10; i < kFrames; ++i) tone[i] = 0.25 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / kRate);
  WriteWav(Path("late.wav"), kRate, 1, tone, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
  double energyIn = 0.0;
  for (double v : tone) energyIn += v * v;
  const struct {
    const char* options;
    int frames;        // of the output
    bool kept;         // the tone's energy is all there
    const char* note;  // printed
  } kCases[] = {
      {"--set 'Filter mode=LINEAR PHASE HIGH'", kFrames, false, "lie past the output's end; --tail 0.418 keeps them"},
      {"--set 'Filter mode=LINEAR PHASE HIGH' --tail 0.5", kFrames + kRate / 2, true, "Tail: 22050 samples (500.0 ms)"},
      {"--set 'Filter mode=ZERO PHASE HIGH' --tail 0.25", kFrames + kRate / 4, true, "lines up"},
      {"--raw --set 'Filter mode=LINEAR PHASE LOW' --tail 1e-1", kFrames + kRate / 10, true, "Tail: 4410 samples"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    const HostRun run = Host(std::string("process --format f64 ") + c.options + " '" + Path("late.wav") + "' '" +
                             Path("out.wav") + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Has(run, c.note)) << run.out;
    const std::vector<double> out = Samples(Path("out.wav"));
    ASSERT_EQ(out.size(), static_cast<size_t>(c.frames));
    double energyOut = 0.0;
    for (double v : out) energyOut += v * v;
    if (c.kept) {
      EXPECT_NEAR(energyOut / energyIn, 1.0, 0.01);
    } else {
      EXPECT_LT(energyOut / energyIn, 0.01);
    }
  }
  // A count of one reads in the singular, in every command that counts.
  const std::string one = WriteImpulse("one.wav", 1, 0);
  const std::string out = " " + one + " '" + Path("out.wav") + "'";
  WriteText("one.json", "{\"rate\": 48000, \"seconds\": 0.00002, \"instances\": [{}]}");
  const struct {
    std::string args;
    const char* printed;
  } kOne[] = {
      {"process" + out, "Processed 1 frame, "},
      {"process --set 'Filter mode=ZERO PHASE LOW' --tail 0.00002" + out, "Tail: 1 sample (0.0 ms) of silence"},
      {"process --set 'Filter mode=LINEAR PHASE LOW' --tail 0.06398" + out,
       "The last 1 sample (0.0 ms) of the processed input lies past the output's end; --tail 0.128 keeps it and its "
       "ring-out\n"},
      {"session '" + Path("one.json") + "'", "Session: 1 instance(s), 48000 Hz, 1 frame in blocks of 512\n"},
      {"analyse --width 1 " + one, ", 1 pixel: 2 columns from "},
      {"render-editor --in " + one + " --out '" + Path("o.png") + "'", "(1 frame at 48000 Hz, 0 editor frames)\n"},
  };
  for (const auto& c : kOne) {
    const HostRun run = Host(c.args);
    ASSERT_EQ(run.status, 0) << c.args << "\n" << run.out;
    EXPECT_TRUE(Has(run, c.printed)) << c.args << "\n" << run.out;
  }
  for (const char* tail : {"-1", "x", "3601", "nan"}) {
    EXPECT_EQ(Host(std::string("process --tail ") + tail + " '" + Path("late.wav") + "' '" + Path("out.wav") + "'").status, 2)
        << tail;
  }
}

// A linear-phase kernel rings after the input's last sample as long again as it delays: the tail process suggests
// keeps that ring-out too, where a tail of the delay alone cuts some of it.
TEST_F(HostBounceTest, TheSuggestedTailKeepsTheRingOutOfTheInputsEnd) {
  constexpr int kRate = 44100, kFrames = 44100;
  for (const auto& [name, at] : {std::pair{"end.wav", kFrames - 1}, std::pair{"middle.wav", kFrames / 2}}) {
    std::vector<double> samples(kFrames, 0.0);
    samples[static_cast<size_t>(at)] = 0.5;
    WriteWav(Path(name), kRate, 1, samples, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
  }
  const auto energy = [&](const std::string& options, const char* in, HostRun* run) {
    *run = Host("process --format f64 --filter type=BAND,freq=1000,gain=12,q=4 " + options + " '" + Path(in) + "' '" +
                Path("out.wav") + "'");
    EXPECT_EQ(run->status, 0) << options << "\n" << run->out;
    double sum = 0.0;
    for (double v : Samples(Path("out.wav"))) sum += v * v;
    return sum;
  };
  const struct {
    const char* mode;
    int delay;  // samples
  } kModes[] = {{"LINEAR PHASE LOW", 3072}, {"LINEAR PHASE MEDIUM", 5120}, {"LINEAR PHASE HIGH", 9216}};
  for (const auto& m : kModes) {
    SCOPED_TRACE(m.mode);
    const std::string mode = std::string("--set 'Filter mode=") + m.mode + "' ";
    HostRun run;
    // The whole response, from an impulse with room after it.
    const double whole = energy(mode + "--tail 1", "middle.wav", &run);
    energy(mode, "end.wav", &run);
    const size_t at = run.out.find("--tail ");
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string suggested = run.out.substr(at + 7, run.out.find(' ', at + 7) - at - 7);
    // Twice the delay, up to the next millisecond.
    EXPECT_NEAR(std::stod(suggested), 2.0 * m.delay / kRate + 0.0005, 0.0005) << suggested;
    EXPECT_NEAR(energy(mode + "--tail " + suggested, "end.wav", &run) / whole, 1.0, 1e-4);
    EXPECT_FALSE(Has(run, "past the output's end")) << run.out;
    // A tail of the delay keeps the impulse but cuts its ring-out, and says so.
    const std::string delay = std::to_string(static_cast<double>(m.delay) / kRate);
    EXPECT_LT(energy(mode + "--tail " + delay, "end.wav", &run) / whole, 0.99);
    const std::string ringOut = "The ring-out of the input's end lies past the output's end; --tail " + suggested;
    EXPECT_TRUE(Has(run, ringOut + " keeps it"))
        << run.out;
  }
}

// The output stage fades in from silence over its first 50 ms: without a pre-roll that fade lands on the file.
TEST_F(HostBounceTest, ThePreRollKeepsTheStartOfTheFile) {
  std::vector<double> tone(4800);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * i / 48000.0 + 1.0);
  WriteWav(Path("tone.wav"), 48000, 1, tone, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
  for (const bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw" : "bounce");
    const HostRun run = Host(std::string("process --format f64 ") + (raw ? "--raw '" : "'") + Path("tone.wav") + "' '" +
                             Path("out.wav") + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<double> out = Samples(Path("out.wav"));
    ASSERT_EQ(out.size(), tone.size());
    if (raw) {
      EXPECT_EQ(out[0], 0.0);
      EXPECT_LT(std::fabs(out[240]), 0.5 * std::fabs(tone[240]));
    } else {
      for (size_t i = 0; i < tone.size(); ++i) ASSERT_NEAR(out[i], tone[i], 1e-12) << i;
    }
  }
}

// The chunks of a RIFF WAVE file in order, with the fmt chunk's size and format tag.
struct WaveLayout {
  std::vector<std::string> chunks;
  uint32_t fmtSize = 0;
  uint16_t formatTag = 0;
  uint32_t riffSize = 0;
  size_t end = 0;  // where the last chunk and its pad byte end
};

WaveLayout ReadWaveLayout(const std::vector<uint8_t>& bytes) {
  WaveLayout layout;
  const auto le = [&](size_t at, int count) {
    uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = v << 8 | bytes[at + i];
    return v;
  };
  layout.riffSize = le(4, 4);
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const std::string id(bytes.begin() + pos, bytes.begin() + pos + 4);
    const uint32_t size = le(pos + 4, 4);
    layout.chunks.push_back(id);
    if (id == "fmt ") {
      layout.fmtSize = size;
      layout.formatTag = static_cast<uint16_t>(le(pos + 8, 2));
    }
    pos += 8 + size + (size & 1);
  }
  layout.end = pos;
  return layout;
}

// Some readers warn about a float fmt chunk without its size field, others about chunks they do not know (PAD):
// float files carry the plain IEEE-float header, its fact chunk and their data, nothing else.
TEST_F(HostBounceTest, EachFormatHasTheHeaderReadersExpect) {
  // 1.5 with the gain protection off reaches the output as it is; an integer file holds it at full scale.
  std::vector<double> samples = {0.25, -0.5, 1.5, -1.5};
  // An odd number of frames: a 24-bit mono data chunk of an odd size takes a pad byte.
  samples.resize(4801, 0.125);
  const struct {
    const char* format;
    int sndfile;
    double tolerance;
    const char* text;
    uint32_t fmtSize;
    uint16_t formatTag;
    std::vector<std::string> chunks;
  } kCases[] = {
      {"f32", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1e-7, "32-bit float WAV", 18, 3, {"fmt ", "fact", "data"}},
      {"f64", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1e-15, "64-bit float WAV", 18, 3, {"fmt ", "fact", "data"}},
      {"s16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0 / 32768, "16-bit WAV", 16, 1, {"fmt ", "data"}},
      {"s24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1.0 / 8388608, "24-bit WAV", 16, 1, {"fmt ", "data"}},
  };
  for (const int channels : {1, 2}) {
    std::vector<double> interleaved;
    for (double v : samples) interleaved.insert(interleaved.end(), static_cast<size_t>(channels), v);
    WriteWav(Path("in.wav"), 48000, channels, interleaved, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.format) + " x " + std::to_string(channels));
      const HostRun run = Host(std::string("process --set 'Gain protection on/off=off' --format ") + c.format + " '" +
                               Path("in.wav") + "' '" + Path("out.wav") + "'");
      ASSERT_EQ(run.status, 0) << run.out;
      EXPECT_TRUE(Has(run, c.text)) << run.out;
      SF_INFO info;
      const std::vector<double> out = ReadWav(Path("out.wav"), &info);
      EXPECT_EQ(info.format, c.sndfile);
      EXPECT_EQ(info.channels, channels);
      ASSERT_EQ(out.size(), interleaved.size());
      const bool integer = c.format[0] == 's';
      for (size_t i = 0; i < 8 * static_cast<size_t>(channels); ++i) {
        const double expected = integer ? std::clamp(interleaved[i], -1.0, 1.0) : interleaved[i];
        EXPECT_NEAR(out[i], expected, 2 * c.tolerance) << i;
      }
      // No chunk that carries the time of writing (the same audio is the same file), and none a reader skips.
      const std::vector<uint8_t> bytes = ReadBytes(Path("out.wav"));
      const WaveLayout layout = ReadWaveLayout(bytes);
      EXPECT_EQ(layout.chunks, c.chunks);
      EXPECT_EQ(layout.fmtSize, c.fmtSize);
      EXPECT_EQ(layout.formatTag, c.formatTag);
      // Every chunk starts on an even byte, and the RIFF size counts the rest of the file, pad bytes too.
      EXPECT_EQ(layout.end, bytes.size());
      EXPECT_EQ(layout.riffSize + size_t{8}, bytes.size());
    }
  }
}

// An integer file holds each sample at its nearest step, halves away from zero, and full scale at its end codes:
// rounding down instead would put an offset of half a step on every sample.
TEST_F(HostBounceTest, IntegerOutputRoundsToTheNearestStepAndClipsAtFullScale) {
  const struct {
    double steps;  // the input, in steps of the format
    double code;   // what the file holds
  } kSteps[] = {
      {0.3, 0}, {0.7, 1}, {-0.3, 0}, {-0.7, -1}, {1.3, 1}, {-1.3, -1}, {100.6, 101}, {-100.6, -101},
      // Halves.
      {0.5, 1}, {-0.5, -1}, {2.5, 3}, {-2.5, -3},
  };
  constexpr int kHold = 64;  // frames each value lasts; the middle one is read
  for (const auto& [format, bits] : {std::pair{"s16", 16}, std::pair{"s24", 24}}) {
    SCOPED_TRACE(format);
    const double scale = std::ldexp(1.0, bits - 1);
    std::vector<std::pair<double, double>> cases;
    for (const auto& c : kSteps) cases.emplace_back(c.steps, c.code);
    // Full scale: -1.0 is the lowest code, +1.0 and beyond clip to the highest.
    cases.insert(cases.end(), {{scale, scale - 1}, {-scale, -scale}, {1.5 * scale, scale - 1}, {-1.5 * scale, -scale}});
    std::vector<double> in;
    for (const auto& [steps, code] : cases) in.insert(in.end(), kHold, steps / scale);
    WriteWav(Path("steps.wav"), 48000, 1, in, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
    const HostRun run = Host(std::string("process --set 'Gain protection on/off=off' --format ") + format + " '" +
                             Path("steps.wav") + "' '" + Path("out.wav") + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<double> out = Samples(Path("out.wav"));
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < cases.size(); ++i) {
      EXPECT_EQ(out[i * kHold + kHold / 2] * scale, cases[i].second) << cases[i].first << " steps";
    }
  }
}

TEST_F(HostBounceTest, FiltersFromTheCommandLineWorkAndAreInTheState) {
  std::vector<double> tone(9600);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.25 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 48000.0);
  WriteWav(Path("tone.wav"), 48000, 1, tone);
  const std::string filter = "--filter type=BAND,freq=1000,gain=-12,q=1 ";
  const HostRun run = Host("process " + filter + "--save-state '" + Path("after.bin") + "' '" + Path("tone.wav") +
                           "' '" + Path("out.wav") + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run, "Wrote the state after the run")) << run.out;
  const std::vector<double> out = Samples(Path("out.wav"));
  ASSERT_EQ(out.size(), tone.size());
  double in = 0, filtered = 0;
  for (size_t i = 4800; i < tone.size(); ++i) {
    in += tone[i] * tone[i];
    filtered += out[i] * out[i];
  }
  EXPECT_NEAR(10.0 * std::log10(filtered / in), -12.0, 0.2);
  // The state holds the filter: save-state with the same set-up writes the same bytes (the identifier aside), and
  // a state with one filter more than the default.
  ASSERT_EQ(Host("save-state " + filter + "--out '" + Path("direct.bin") + "'").status, 0);
  ASSERT_EQ(Host("save-state --out '" + Path("default.bin") + "'").status, 0);
  const std::vector<uint8_t> after = ReadBytes(Path("after.bin")), direct = ReadBytes(Path("direct.bin"));
  ASSERT_EQ(after.size(), ReadBytes(Path("default.bin")).size() + 94);
  ASSERT_EQ(after.size(), direct.size());
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 16 + 78, direct.begin()));
  EXPECT_TRUE(std::equal(after.begin() + 16 + 94, after.end(), direct.begin() + 16 + 94));
  // The same filter through the state it was saved in.
  ASSERT_EQ(Host("process --state '" + Path("after.bin") + "' '" + Path("tone.wav") + "' '" + Path("again.wav") + "'").status, 0);
  EXPECT_EQ(Samples(Path("again.wav")), out);
}

// The gain protection lowers a bounce only with a word: by how much at most and for how long, figures the audio
// bears out against the same bounce with the protection off. A bounce it leaves alone says nothing of it.
TEST_F(HostBounceTest, ABounceTheGainProtectionLowersSaysByHowMuchAndForHowLong) {
  constexpr int kRate = 44100;
  // A 1 kHz sine, 1 s at -3 dBFS and 2 s at -20 dBFS: a +6 dB BAND at 1 kHz lifts the first second to +3 dBFS.
  std::vector<double> sine(3 * kRate);
  for (size_t i = 0; i < sine.size(); ++i) {
    const double amplitude = std::pow(10.0, (i < kRate ? -3.0 : -20.0) / 20.0);
    sine[i] = amplitude * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / kRate);
  }
  WriteWav(Path("sine.wav"), kRate, 1, sine);
  const std::string band = "--filter type=BAND,freq=1000,gain=6 ";
  const auto bounce = [&](const std::string& settings, const std::string& out, HostRun* run) {
    *run = Host("process " + settings + "'" + Path("sine.wav") + "' '" + Path(out) + "'");
    EXPECT_EQ(run->status, 0) << settings << "\n" << run->out;
    return Samples(Path(out));
  };
  HostRun run;
  const std::vector<double> free = bounce(band + "--set 'Gain protection on/off=off' ", "free.wav", &run);
  EXPECT_FALSE(Has(run, "Gain protection")) << run.out;
  bounce("--filter type=BAND,freq=1000,gain=-6 ", "cut.wav", &run);
  EXPECT_FALSE(Has(run, "Gain protection")) << run.out;

  const struct {
    const char* settings;
    double reduction;  // dB
  } kLowered[] = {{"", 3.0}, {"--set 'Gain protection at=-3' ", 6.0}, {"--block 100000 ", 3.0}};
  for (const auto& c : kLowered) {
    SCOPED_TRACE(c.settings);
    const std::vector<double> held = bounce(band + c.settings, "held.wav", &run);
    ASSERT_EQ(held.size(), free.size());
    char amount[64];
    std::snprintf(amount, sizeof amount, "Gain protection: lowered the output by up to %.1f dB for ", c.reduction);
    const size_t at = run.out.find(amount);
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_TRUE(Has(run, "of the audio (\"Gain protection on/off\" turns it off)\n")) << run.out;
    const double seconds = std::stod(run.out.substr(at + std::strlen(amount)));
    // The output is lowered by that much in the loud second, and differs from the free one for that long, to the
    // printed hundredth of a second.
    double heldEnergy = 0.0, freeEnergy = 0.0;
    for (size_t i = kRate / 2; i < kRate; ++i) {
      heldEnergy += held[i] * held[i];
      freeEnergy += free[i] * free[i];
    }
    EXPECT_NEAR(10.0 * std::log10(freeEnergy / heldEnergy), c.reduction, 0.05);
    size_t first = held.size(), last = 0;
    for (size_t i = 0; i < held.size(); ++i) {
      if (held[i] == free[i]) continue;
      first = std::min(first, i);
      last = i;
    }
    ASSERT_LT(first, last);
    EXPECT_NEAR(seconds, static_cast<double>(last + 1 - first) / kRate, 0.005 + 1.0 / kRate);
  }
}

// A --set text that is none of the parameter's is refused with the texts it takes, as a filter's is; a long list
// is cut to its ends.
TEST_F(HostBounceTest, ARefusedTextNamesTheTextsThatAreTaken) {
  const struct {
    const char* set;
    const char* message;
  } kCases[] = {
      {"Filter mode=LINEAR PHASE MID",
       "\"LINEAR PHASE MID\" is neither a number nor a text of \"Filter mode\" (\"ZERO LATENCY\", \"LINEAR PHASE LOW\", "
       "\"LINEAR PHASE MEDIUM\", \"LINEAR PHASE HIGH\", \"ZERO PHASE LOW\", \"ZERO PHASE MEDIUM\", \"ZERO PHASE HIGH\")\n"},
      {"Channel send=seven", "\"seven\" is neither a number nor a text of \"Channel send\" (\"NONE\", \"1\", ..., \"255\")\n"},
      // A parameter without texts takes numbers only.
      {"Gain=loud", "\"loud\" is neither a number nor a text of \"Gain\"\n"},
  };
  for (const auto& c : kCases) {
    const HostRun run = Host(std::string("save-state --set '") + c.set + "' --out '" + Path("o.bin") + "'");
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(Has(run, c.message)) << run.out;
  }
}

TEST_F(HostBounceTest, BadFiltersAreRefusedAndOddOnesReported) {
  const std::string in = WriteNoise("in.wav", 480, 44100);
  const std::string out = " '" + Path("out.wav") + "'";
  const struct {
    const char* description;
    const char* message;
  } kBad[] = {
      {"type=BAND", "needs freq"},
      {"type=band,freq=100", "type \"band\" is none of \"LOW CUT\", \"HIGH CUT\""},
      {"type=BAND,freq=loud", "freq wants a number"},
      {"type=BAND,freq=100,colour=red", "unknown key \"colour\""},
      {"type=BAND,freq=100,order=2.5", "order wants a whole number"},
      {"type=BAND,freq=100,freq=200", "freq is given twice"},
      {"type=BAND,freq=100,enabled=maybe", "enabled wants on or off"},
      {"type=BAND,,freq=100", "wants KEY=VALUE"},
  };
  for (const auto& c : kBad) {
    const HostRun run = Host(std::string("save-state --filter '") + c.description + "'" + " --out '" + Path("o.bin") + "'");
    EXPECT_EQ(run.status, 2) << c.description << "\n" << run.out;
    EXPECT_TRUE(Has(run, c.message)) << c.description << "\n" << run.out;
  }
  // Numbers for the texts, and settings the plug-in holds or does not use, reported with what it took.
  const HostRun odd = Host("process --filter 'type=0,freq=30000,gain=3,model=CHEBY I,ripple=2' --filter "
                           "'type=HIGH SHELF,freq=5,q=4,ripple=1' " + in + out);
  ASSERT_EQ(odd.status, 0) << odd.out;
  for (const char* note : {"filter 1: freq=30000 is held at 22049 Hz", "filter 1: LOW CUT has no gain",
                           "filter 2: freq=5 is held at 10 Hz", "filter 2: HIGH SHELF has no q",
                           "filter 2: BUTTER has no ripple"}) {
    EXPECT_TRUE(Has(odd, note)) << note << "\n" << odd.out;
  }
  EXPECT_FALSE(Has(odd, "filter 1: CHEBY I has no ripple")) << odd.out;
}

TEST_F(HostBounceTest, SettingsThePlugInHoldsOtherwiseAreReported) {
  const std::string in = WriteNoise("in.wav", 480, 44100);
  const HostRun run = Host("process --set Gain=10 --set FPS=30.4 --set 'Transition time=80' --set 'Filter type 1=BAND' " +
                           in + " '" + Path("out.wav") + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run, "warning: \"Gain\" 10 is clamped to 6.0 dB")) << run.out;
  EXPECT_TRUE(Has(run, "warning: \"FPS\" 30.4 is rounded to 30")) << run.out;
  EXPECT_FALSE(Has(run, "Transition time\" 80")) << run.out;
  EXPECT_TRUE(Has(run, "\"Filter type 1\" changes only filters set to automation channel 1; --filter places")) << run.out;
  // A longer transition takes a longer pre-roll: 80 ms and the 5 ms hold.
  EXPECT_TRUE(Has(run, "Pre-roll: 3749 samples (85.0 ms)")) << run.out;
  // The host does not resample.
  const HostRun other = Host("process --rate 48000 " + in + " '" + Path("out.wav") + "'");
  EXPECT_EQ(other.status, 2);
  EXPECT_TRUE(Has(other, "the host does not resample")) << other.out;
  EXPECT_EQ(Host("process --rate 44100 " + in + " '" + Path("out.wav") + "'").status, 0);
}

// Every number option and value reads decimal numbers alike: no blanks around them, no hexadecimal, no "inf". The
// one exception is --menu-mask, a set of bits, which takes 0x hex as well. A number too small for a double's normal
// range is still a number; one beyond its range is none.
TEST_F(HostBounceTest, EveryNumberOptionReadsDecimalNumbersAlike) {
  const std::string in = WriteNoise("in.wav", 4410, 44100);
  const std::string files = " " + in + " '" + Path("out.wav") + "'";
  const std::string state = " --out '" + Path("s.bin") + "'";
  const std::string picture = " --out '" + Path("o.png") + "'";
  const struct {
    std::string args;
    int status;
    const char* message;  // of a refusal: it names the number, which a misspelt option would not
  } kCases[] = {
      {"process --tail 0x1" + files, 2, "--tail wants seconds"},
      {"process --tail ' 1'" + files, 2, "--tail wants seconds"},
      {"process --tail '1 '" + files, 2, "--tail wants seconds"},
      {"process --tail 1e-1" + files, 0, ""},
      {"process --block ' 16'" + files, 2, "--block wants a whole number"},
      {"process --block +16" + files, 0, ""},
      {"process --rate 0xAC44" + files, 2, "--rate wants a sample rate"},
      {"process --rate 44.1e3" + files, 0, ""},
      {"process --set Gain=4.94e-324" + files, 0, ""},
      {"process --set Gain=-1e-400" + files, 0, ""},
      {"process --filter type=BAND,freq=1000,gain=2.2e-310" + files, 0, ""},
      {"process --set Gain=1e400" + files, 2, "\"1e400\" is neither a number nor a text of \"Gain\""},
      {"process --filter type=BAND,freq=1e999" + files, 2, "freq wants a number, not \"1e999\""},
      {"analyse --width ' 100' " + in, 2, "--width wants a whole number"},
      {"analyse --frames 0x2 " + in, 2, "--frames wants a whole number"},
      {"save-state --set 'Gain=0x2'" + state, 2, "\"0x2\" is neither a number nor a text of \"Gain\""},
      {"save-state --set 'Gain= -6'" + state, 2, "\" -6\" is neither a number nor a text of \"Gain\""},
      {"save-state --set Gain=inf" + state, 2, "\"inf\" is neither a number nor a text of \"Gain\""},
      {"save-state --set Gain=-6" + state, 0, ""},
      {"save-state --filter 'type=BAND,freq=0x100'" + state, 2, "freq wants a number, not \"0x100\""},
      {"save-state --filter 'type=BAND,freq=inf'" + state, 2, "freq wants a number, not \"inf\""},
      {"save-state --filter 'type=BAND,freq=100,order= 2'" + state, 2, "order wants a whole number, not \" 2\""},
      {"render-editor --frames ' 3'" + picture, 2, "--frames wants a whole number"},
      {"render-editor --scroll 0x1" + picture, 2, "--scroll wants a whole number"},
      {"render-editor --menu-mask '0x 7F'" + picture, 2, "--menu-mask wants a number"},
      {"render-editor --menu-mask 0x7F" + picture, 0, ""},
  };
  for (const auto& c : kCases) {
    const HostRun run = Host(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
    EXPECT_TRUE(Has(run, c.message)) << c.args << "\n" << run.out;
  }
}

// Some parameters the plug-in keeps from a host without applying them; once the set-up is done every --set is read
// back, and one that did not take is reported with the way that takes it.
TEST_F(HostBounceTest, AHostChangeThatDidNotTakeIsReportedWithTheWayThatTakesIt) {
  const std::string in = WriteNoise("in.wav", 4410, 44100);
  const std::string state = " --out '" + Path("s.bin") + "'";
  const std::string kept = " did not take: the plug-in keeps a host's change of this parameter but applies it only "
                           "from its editor or a restored state; ";
  const struct {
    std::string args;
    std::string report;  // empty: none
  } kCases[] = {
      {"analyse --width 10 --set 'FFT Size=128' " + in,
       "\"FFT Size\" 128" + kept + "save-state --set 'FFT Size=128' --out s.bin, then --state s.bin, applies it"},
      {"process --set 'Channel send=5' " + in + " '" + Path("out.wav") + "'",
       "\"Channel send\" 5" + kept + "save-state --set 'Channel send=5' --out s.bin, then --state s.bin, applies it"},
      {"save-state --set 'Filter nr.=3'" + state,
       "\"Filter nr.\" 3 did not take: the plug-in applies this parameter only from its editor"},
      // Choosing the interface's preset restores it over what was set before.
      {"save-state --set Gain=-6 --set Preset=0" + state,
       "\"Gain\" -6 did not take: it reads 0.0 dB once the set-up is done"},
      // The state written keeps the value, and restoring it applies it.
      {"save-state --set 'FFT Size=128' --set 'Channel send=5'" + state, ""},
      {"process --set Gain=-6 --set 'FFT Average=8' --set Gain=-3 " + in + " '" + Path("out.wav") + "'", ""},
      // The editor opens at the display resolution the parameters hold.
      {"render-editor --set 'Display resolution width=800' --out '" + Path("o.png") + "'", ""},
  };
  for (const auto& c : kCases) {
    const HostRun run = Host(c.args);
    ASSERT_EQ(run.status, 0) << c.args << "\n" << run.out;
    if (c.report.empty()) {
      EXPECT_FALSE(Has(run, "did not take")) << c.args << "\n" << run.out;
    } else {
      EXPECT_TRUE(Has(run, "warning: " + c.report)) << c.args << "\n" << run.out;
    }
  }
  // The way it names takes: the state of the last save-state brings both.
  const HostRun analysed = Host("analyse --width 10 --state '" + Path("s.bin") + "' " + in);
  EXPECT_TRUE(Has(analysed, "FFT size 128,")) << analysed.out;
  WriteText("session.json", R"({"seconds": 0.1, "instances": [{"state": ")" + Path("s.bin") + R"("}]})");
  const HostRun session = Host("session '" + Path("session.json") + "'");
  EXPECT_TRUE(Has(session, "sends on channel 5")) << session.out;
}

TEST_F(HostBounceTest, ABareFileNameIsAPlugInFileInTheWorkingFolder) {
  const HostRun run = RunHost("sh", "-c \"cd '" + kPluginDir + "' && '" + std::string(VAROMINDEL_HOST_BIN) +
                                        "' info --plugin Varomindel-vst2.so\"");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run, "Interface:          VST2")) << run.out;
  const HostRun missing = InScratch("$H info --plugin Varomindel-vst2.so");
  EXPECT_EQ(missing.status, 1);
}

TEST_F(HostBounceTest, EditorEventsArePlayedAndTheStateSavedAfterwards) {
  WriteText("events.txt",
            "# a gesture on the empty editor\n"
            "move 10 10\n"
            "press 20 20 shift   # pressed\n"
            "drag 40 25\n"
            "release 40 25\n"
            "double 100 100 right ctrl\n"
            "wheel 5 5 -2 alt   # beside the analyser, which would zoom\n"
            "key A shift\n"
            "key enter\n"
            "text 12.5 # not a comment\n"
            "frames 3\n");
  const HostRun run = Host("render-editor --set Gain=-4 --filter type=NOTCH,freq=60 --events '" + Path("events.txt") +
                           "' --save-state '" + Path("after.bin") + "' --out '" + Path("editor.png") + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run, "10 events")) << run.out;
  ASSERT_EQ(Host("save-state --set Gain=-4 --filter type=NOTCH,freq=60 --out '" + Path("direct.bin") + "'").status, 0);
  const std::vector<uint8_t> after = ReadBytes(Path("after.bin")), direct = ReadBytes(Path("direct.bin"));
  ASSERT_EQ(after.size(), direct.size());
  // The filter's identifier aside, the same state.
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 16 + 78, direct.begin()));
  EXPECT_TRUE(std::equal(after.begin() + 16 + 94, after.end(), direct.begin() + 16 + 94));

  const struct {
    const char* line;
    const char* message;
  } kBad[] = {
      {"press 10", "2: press wants X Y"},
      {"key F13", "2: no key \"F13\""},
      {"wheel 1 2", "2: wheel wants X Y NOTCHES"},
      {"press 1 2 middle", "2: unexpected \"middle\""},
      {"frames -1", "2: frames wants a whole number"},
      {"hover 1 2", "2: unknown event \"hover\""},
  };
  for (const auto& c : kBad) {
    WriteText("bad.txt", std::string("frames 1\n") + c.line + "\n");
    const HostRun bad = Host("render-editor --events '" + Path("bad.txt") + "' --out '" + Path("editor.png") + "'");
    EXPECT_EQ(bad.status, 2) << c.line;
    EXPECT_TRUE(Has(bad, "bad.txt:" + std::string(c.message))) << bad.out;
  }
}

}  // namespace
