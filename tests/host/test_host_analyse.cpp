// varomindel-host analyse run as a user runs it: a generated file's spectrum as numbers.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "HostProgram.h"

namespace {

struct Column {
  double frequency, level;
};

// The lanes of analyse's JSON, in order: name/spectrum and the columns.
struct Lane {
  std::string name, spectrum;
  std::vector<Column> columns;
};

// What a test needs of the JSON, read by its keys.
std::vector<Lane> Lanes(const std::string& json) {
  std::vector<Lane> lanes;
  for (size_t at = json.find("{\"name\":"); at != std::string::npos; at = json.find("{\"name\":", at + 1)) {
    Lane lane;
    const size_t name = at + 9;
    lane.name = json.substr(name, json.find('"', name) - name);
    const size_t spectrum = json.find("\"spectrum\":\"", at) + 12;
    lane.spectrum = json.substr(spectrum, json.find('"', spectrum) - spectrum);
    const size_t end = json.find(']', at);
    for (size_t c = json.find("{\"frequency\":", at); c < end; c = json.find("{\"frequency\":", c + 1)) {
      char* next = nullptr;
      const double frequency = std::strtod(json.c_str() + c + 13, &next);
      const double level = std::strtod(std::strchr(next, ':') + 1, nullptr);
      lane.columns.push_back({frequency, level});
    }
    lanes.push_back(lane);
  }
  return lanes;
}

const Column& Loudest(const Lane& lane) {
  const Column* best = &lane.columns.front();
  for (const Column& c : lane.columns) {
    if (c.level > best->level) best = &c;
  }
  return *best;
}

class HostAnalyseTest : public HostProgramTest {
protected:
  HostAnalyseTest() : HostProgramTest("host_analyse") {}

  // One second of a sine in both channels (the right one times rightSign).
  std::string Sine(const std::string& name, int rate, double frequency, double amplitude, double seconds = 1.0,
                   double rightSign = 1.0) {
    const std::string path = Path(name);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr);
    const int frames = static_cast<int>(rate * seconds);
    std::vector<double> samples(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      samples[2 * i] = amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate);
      samples[2 * i + 1] = rightSign * samples[2 * i];
    }
    sf_writef_double(file, samples.data(), frames);
    sf_close(file);
    return path;
  }
};

TEST_F(HostAnalyseTest, TheSpectrumOfASineAsNumbers) {
  const std::string in = Sine("sine.wav", 44100, 371.0 * 44100 / 16384, 1.0);
  HostRun run = Host("analyse --json '" + in + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  for (const char* field : {"\"analysisRate\":44100", "\"fftSize\":16384", "\"window\":\"HANNING\"",
                            "\"view\":[10,100]", "\"frames\":25"}) {
    EXPECT_NE(run.out.find(field), std::string::npos) << field << "\n" << run.out.substr(0, 200);
  }
  std::vector<Lane> lanes = Lanes(run.out);
  ASSERT_EQ(lanes.size(), 2u);
  EXPECT_EQ(lanes[0].name, "main");
  EXPECT_EQ(lanes[0].spectrum, "input");
  EXPECT_EQ(lanes[1].spectrum, "output");
  for (const Lane& lane : lanes) {
    ASSERT_EQ(lane.columns.size(), 1001u);
    EXPECT_NEAR(lane.columns.front().frequency, 21.3847, 1e-3);
    EXPECT_NEAR(lane.columns.back().frequency, 20000, 1e-3);
    // The default smoothing spreads the sine's few columns over eleven and lowers its peak.
    const Column& peak = Loudest(lane);
    EXPECT_NEAR(peak.frequency, 998.6, 10.0) << lane.spectrum;
    EXPECT_GT(peak.level, 0.4) << lane.spectrum;
    EXPECT_LT(peak.level, 0.933104) << lane.spectrum;
  }
  // The last frame alone, unaveraged, unsmoothed, through the rectangle: the exact bin lights one column.
  run = Host("analyse --json --frames 1 --set Window=RECTANG --set 'Smooth width=0' --set 'FFT Average=1' '" + in + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\"frames\":1,"), std::string::npos);
  lanes = Lanes(run.out);
  ASSERT_EQ(lanes.size(), 2u);
  for (const Lane& lane : lanes) {
    int lit = 0;
    for (const Column& c : lane.columns) lit += c.level > 0.0;
    EXPECT_EQ(lit, 1) << lane.spectrum;
    EXPECT_NEAR(Loudest(lane).level, 0.933104, 1e-4) << lane.spectrum;
  }
}

TEST_F(HostAnalyseTest, WidthFramesAndRate) {
  const std::string in = Sine("sine48.wav", 48000, 1000.0, 0.5, 0.5);
  // One frame step: the average starts from zero and has taken 1/4.5 of the sine.
  const std::string settings = "--set 'Spectrum horizontal left=0' --set 'Smooth width=0' ";
  HostRun run = Host("analyse --json --width 100 --frames 1 " + settings + "'" + in + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\"analysisRate\":48000"), std::string::npos);
  EXPECT_NE(run.out.find("\"frames\":1,"), std::string::npos);
  std::vector<Lane> lanes = Lanes(run.out);
  ASSERT_EQ(lanes.size(), 2u);
  ASSERT_EQ(lanes[0].columns.size(), 101u);
  EXPECT_NEAR(lanes[0].columns.front().frequency, 10.0, 1e-9);
  const double once = Loudest(lanes[0]).level;
  EXPECT_NEAR(once, (20 * std::log10(0.25 / 4.5) + 90) / 90, 0.02);
  // More steps than the file has 40 ms for: the 13 that it holds run.
  run = Host("analyse --json --width 100 --frames 40 " + settings + "'" + in + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\"frames\":13,"), std::string::npos);
  EXPECT_GT(Loudest(Lanes(run.out)[0]).level, once);

  // A rate below 44.1 kHz is analysed at 44.1 kHz; the text form names what ran.
  const std::string low = Sine("sine22.wav", 22050, 1000.0, 0.5, 0.2);
  run = Host("analyse --width 10 '" + low + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  for (const char* line : {"FFT size 16384, window HANNING, analysis rate 44100 Hz", "5 frame step(s)", "11 columns",
                           "main, input:", "main, output:"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

// A frame step runs after each 40 ms the file holds and after its end; --frames asks for the last ones of those,
// and no more run (nor are counted) than the file holds.
TEST_F(HostAnalyseTest, OnlyTheFrameStepsTheFileHoldsRunAndAreCounted) {
  const std::string second = Sine("second.wav", 44100, 1000.0, 0.5);
  const std::string blip = Sine("blip.wav", 44100, 1000.0, 0.5, 0.01);
  const struct {
    std::string args;
    int steps;
  } kCases[] = {
      {"'" + second + "'", 25},
      {"--frames 1000 '" + second + "'", 25},
      {"--frames 25 '" + second + "'", 25},
      {"--frames 3 '" + second + "'", 3},
      {"--frames 1000 '" + blip + "'", 1},
  };
  for (const auto& c : kCases) {
    const HostRun text = Host("analyse --width 10 " + c.args);
    ASSERT_EQ(text.status, 0) << c.args << "\n" << text.out;
    EXPECT_NE(text.out.find(", " + std::to_string(c.steps) + " frame step(s) of 40 ms"), std::string::npos)
        << c.args << "\n" << text.out.substr(0, 300);
    const HostRun json = Host("analyse --json --width 10 " + c.args);
    EXPECT_NE(json.out.find("\"frames\":" + std::to_string(c.steps) + ","), std::string::npos) << c.args;
  }
}

// The "correlation" of every lane entry in the JSON, in order.
std::vector<double> Correlations(const std::string& json) {
  std::vector<double> values;
  for (size_t at = json.find("\"correlation\":"); at != std::string::npos; at = json.find("\"correlation\":", at + 1)) {
    values.push_back(std::strtod(json.c_str() + at + 14, nullptr));
  }
  return values;
}

TEST_F(HostAnalyseTest, EachLaneReportsItsCorrelation) {
  struct Case {
    double rightSign, low, high;
  };
  for (const Case& c : {Case{1.0, 0.99, 1.0}, Case{-1.0, -1.0, -0.99}, Case{0.0, -0.01, 0.01}}) {
    const std::string in = Sine("pair.wav", 44100, 440.0, 0.5, 1.0, c.rightSign);
    const HostRun run = Host("analyse --json --set 'Hide SC on/off=off' '" + in + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    // The side chain (silent: 0) first, then the main lane's input and output, both with the lane's reading.
    const std::vector<double> r = Correlations(run.out);
    ASSERT_EQ(r.size(), 3u) << run.out.substr(0, 400);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], r[2]);
    EXPECT_GE(r[1], c.low) << c.rightSign;
    EXPECT_LE(r[1], c.high) << c.rightSign;
  }
  const HostRun text = Host("analyse --width 10 '" + Sine("same.wav", 44100, 440.0, 0.5) + "'");
  EXPECT_NE(text.out.find("Correlation of left and right: main 1.000"), std::string::npos) << text.out;
}

TEST_F(HostAnalyseTest, RenderEditorRunsAudioBeforeThePicture) {
  const std::string silence = Sine("silence.wav", 44100, 1000.0, 0.0), sine = Sine("loud.wav", 44100, 1000.0, 0.9);
  const auto render = [&](const std::string& in, const std::string& png) {
    return Host("render-editor " + (in.empty() ? "" : "--in '" + in + "' ") + "--out '" + Path(png) + "'");
  };
  ASSERT_EQ(render("", "none.png").status, 0);
  const HostRun quiet = render(silence, "silence.png");
  ASSERT_EQ(quiet.status, 0) << quiet.out;
  // A second of audio is 25 frames of the editor.
  EXPECT_NE(quiet.out.find("44100 frames at 44100 Hz, 25 editor frames"), std::string::npos) << quiet.out;
  const HostRun loud = render(sine, "sine.png");
  ASSERT_EQ(loud.status, 0) << loud.out;
  // Silence leaves the picture as it is without audio; a sine shows.
  EXPECT_EQ(ReadBytes(Path("silence.png")), ReadBytes(Path("none.png")));
  EXPECT_NE(ReadBytes(Path("sine.png")), ReadBytes(Path("none.png")));
  EXPECT_EQ(Host("render-editor --in '" + Path("missing.wav") + "' --out '" + Path("x.png") + "'").status, 1);
  EXPECT_EQ(Host("render-editor --in").status, 2);
}

TEST_F(HostAnalyseTest, WrongUseAndBadFiles) {
  const std::string in = Sine("short.wav", 44100, 100.0, 0.5, 0.1);
  for (const std::string args : {"analyse", "analyse --width 0 x.wav", "analyse --width 5121 x.wav",
                                 "analyse --frames 0 x.wav", "analyse --frames 2x x.wav", "analyse --sidechain a b",
                                 "analyse a.wav b.wav"}) {
    EXPECT_EQ(Host(args).status, 2) << args;
  }
  EXPECT_EQ(Host("analyse '" + Path("missing.wav") + "'").status, 1);
  EXPECT_EQ(Host("analyse --set 'No such=1' '" + in + "'").status, 2);
  EXPECT_EQ(Host("analyse --plugin '" + Path("missing.so") + "' '" + in + "'").status, 1);
  // Bypassed: the analyser shows nothing, and says so.
  const HostRun run = Host("analyse --set 'Bypass on/off=on' '" + in + "'");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("No spectra"), std::string::npos) << run.out;
}

}  // namespace
