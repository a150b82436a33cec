// The host program's MIDI files, run as a user runs them: a bound controller moves its filter at the sample the
// file names, in a bounce and in a session where a receiver moves the filter of the instance it receives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "HostProgram.h"
#include "vocab/StateChunk.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 13230;  // 0.3 s
constexpr int kController = 7;

class HostMidiTest : public HostProgramTest {
protected:
  HostMidiTest() : HostProgramTest("host_midi") {}

  // Stereo noise from a fixed seed at -12 dBFS.
  void WriteNoise(const std::string& name) const {
    std::vector<double> samples(static_cast<size_t>(kFrames) * 2);
    uint32_t seed = 12345;
    for (double& s : samples) {
      seed = seed * 1664525u + 1013904223u;
      s = 0.25 * (static_cast<double>(seed >> 8) / (1u << 24) * 2.0 - 1.0);
    }
    WriteWav(Path(name), kRate, 2, samples);
  }

  std::vector<double> ReadOutput(const std::string& name) const {
    SF_INFO info;
    return ReadWav(Path(name), &info);
  }

  // A BAND at 1 kHz whose identifier is `idByte` in every byte.
  static StateFilterRecord Band(double gain, double quality, uint8_t idByte) {
    StateFilterRecord band;
    band.type = 5;  // BAND
    band.frequency = 1000.0;
    band.gain = gain;
    band.quality = quality;
    band.ripple = 0.1;
    band.id.fill(idByte);
    band.hasId = true;
    return band;
  }

  // The plug-in's default state as `change` leaves it.
  void WriteChangedState(const std::string& name, const std::function<void(StateChunk&)>& change) const {
    if (!std::filesystem::exists(Path("default.bin"))) {
      ASSERT_EQ(Host("save-state --out '" + Path("default.bin") + "'").status, 0);
    }
    const std::vector<uint8_t> defaults = ReadBytes(Path("default.bin"));
    StateChunk state;
    const int values = ReadStateChunk(defaults, 0, state);
    ASSERT_GT(values, 0);
    change(state);
    std::vector<uint8_t> bytes;
    WriteStateChunk(state, bytes);
    bytes.insert(bytes.end(), defaults.begin() + values, defaults.end());
    WriteBytes(Path(name), bytes);
  }

  // The plug-in's default state, with one BAND filter (1 kHz, +12 dB, Q 1) when `withFilter`, and controller 7
  // bound to that filter's frequency when `withBinding`.
  void WriteState(const std::string& name, bool withFilter, bool withBinding) const {
    WriteChangedState(name, [&](StateChunk& state) {
      const StateFilterRecord band = Band(12.0, 1.0, 0x5A);
      if (withFilter) state.filters = {band};
      if (withBinding) state.midiMappings[0] = StateMidiMapping{true, 0, band.id, 1, kController};
    });
  }

  // The first frame at which two interleaved stereo outputs differ; -1 when they do not.
  static long FirstDifference(const std::vector<double>& a, const std::vector<double>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if (a[i] != b[i]) return static_cast<long>(i / 2);
    }
    return -1;
  }
};

TEST_F(HostMidiTest, ProcessMovesTheBoundFilterAtTheNamedSampleAtAnyBlockSize) {
  WriteNoise("in.wav");
  WriteState("bound.bin", true, true);
  // 0.2 s is sample 8820; the other two lie after the input's end.
  WriteText("cues.txt", "# the band to 85 % of its range\n0.2 0xB0 7 127\n0.5 0xB0 7 0\n9 0xB0 7 0\n");
  const std::string state = " --state '" + Path("bound.bin") + "' --set 'Midi on/off=on' ";
  const std::string in = " '" + Path("in.wav") + "' ";
  ASSERT_EQ(Host("process" + state + in + "'" + Path("plain.wav") + "'").status, 0);
  const HostRun run = Host("process" + state + "--midi '" + Path("cues.txt") + "' --save-state '" + Path("after.bin") +
                           "'" + in + "'" + Path("a.wav") + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("MIDI: 3 message(s) from " + Path("cues.txt") + ", 1 delivered"), std::string::npos)
      << run.out;
  StateChunk after;
  ASSERT_GT(ReadStateChunk(ReadBytes(Path("after.bin")), 0, after), 0);
  ASSERT_EQ(after.filters.size(), 1u);
  EXPECT_NEAR(after.filters[0].frequency, 18109.028, 1e-3);
  ASSERT_EQ(Host("process" + state + "--block 100 --midi '" + Path("cues.txt") + "'" + in + "'" + Path("b.wav") + "'")
                .status,
            0);

  const std::vector<double> plain = ReadOutput("plain.wav"), a = ReadOutput("a.wav"), b = ReadOutput("b.wav");
  ASSERT_EQ(a.size(), plain.size());
  // The switch to the new design follows the frame the message arrives at.
  const long first = FirstDifference(plain, a);
  EXPECT_GE(first, 8820);
  EXPECT_LE(first, 8821);
  EXPECT_EQ(FirstDifference(a, b), -1);
}

TEST_F(HostMidiTest, ABadMidiFileIsRefusedWithItsLine) {
  WriteNoise("in.wav");
  WriteText("bad.txt", "0 0xB0 7 1\n0.1 0xB0 7\n");
  const HostRun bad = Host("process --midi '" + Path("bad.txt") + "' '" + Path("in.wav") + "' '" + Path("out.wav") + "'");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.out.find(Path("bad.txt") + ":2: wants SECONDS STATUS DATA1 DATA2"), std::string::npos) << bad.out;
  const HostRun missing =
      Host("process --midi '" + Path("none.txt") + "' '" + Path("in.wav") + "' '" + Path("out.wav") + "'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("cannot read " + Path("none.txt")), std::string::npos) << missing.out;
}

TEST_F(HostMidiTest, AReceiversControllerMovesTheFilterOfTheInstanceItReceives) {
  WriteNoise("in.wav");
  WriteState("owner.bin", true, false);
  WriteState("receiver.bin", false, true);
  WriteText("cues.txt", "0.1 0xB0 7 127\n");
  const auto session = [&](const std::string& name, bool midi) {
    WriteText(name + ".json", R"({"rate": 44100, "block": 256, "instances": [
      {"name": "owner", "state": "owner.bin", "editor": {"Channel send": 9}, "input": "in.wav",
       "output": ")" + name + R"(-owner.wav"},
      {"name": "receiver", "state": "receiver.bin", "set": {"Channel receive": 9, "Midi on/off": "on"})" +
                                      (midi ? R"(, "midi": "cues.txt")" : "") + R"(}]})");
    return Host("session '" + Path(name + ".json") + "'");
  };
  ASSERT_EQ(session("plain", false).status, 0);
  const HostRun run = session("moved", true);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("MIDI: 1 message(s) from " + Path("cues.txt") + ", 1 delivered"), std::string::npos)
      << run.out;
  // The receiver asks at sample 4410; the owner takes the request at the top of its next block.
  const long first = FirstDifference(ReadOutput("plain-owner.wav"), ReadOutput("moved-owner.wav"));
  EXPECT_GT(first, 4410);
  EXPECT_LE(first, 4608 + 1);
}

// One learned controller moves every filter of its automation channel at once: a hundred bands at 1 kHz jump to
// their top gain and ask for thousands of dB. However large the samples that brings, none that leaves the plug-in
// is infinite or not a number, nor turns infinite in the 32-bit float file the bounce writes, with the gain
// protection off and on.
TEST_F(HostMidiTest, AControllerThatAsksForThousandsOfDecibelsNeverGivesANonFiniteSample) {
  WriteNoise("in.wav");
  WriteChangedState("burst.bin", [](StateChunk& state) {
    for (int i = 0; i < 100; ++i) {
      StateFilterRecord band = Band(0.0, 2.0, static_cast<uint8_t>(i + 1));
      band.order = 1;
      band.automationChannel = 1;
      state.filters.push_back(band);
    }
    state.midiMappings[0] = StateMidiMapping{true, 0, state.filters[0].id, 2, kController};
  });
  WriteText("cues.txt", "0.1 0xB0 7 127\n");
  for (const char* protection : {"off", "on"}) {
    SCOPED_TRACE(std::string("gain protection ") + protection);
    const HostRun run = Host("process --state '" + Path("burst.bin") + "' --set 'Midi on/off=on' " +
                             "--set 'Gain protection on/off=" + protection + "' --midi '" + Path("cues.txt") + "' '" +
                             Path("in.wav") + "' '" + Path("out.wav") + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_NE(run.out.find("1 delivered"), std::string::npos) << run.out;
    const std::vector<double> out = ReadOutput("out.wav");
    ASSERT_EQ(out.size(), static_cast<size_t>(kFrames) * 2);
    long nonFinite = 0;
    for (double x : out) nonFinite += std::isfinite(x) ? 0 : 1;
    EXPECT_EQ(nonFinite, 0);
  }
}

}  // namespace
