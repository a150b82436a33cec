// The host program's session command: several instances in one process sharing the channels of their plug-in
// file, run as a user runs it.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "HostProgram.h"

namespace {

class HostSessionTest : public HostProgramTest {
protected:
  HostSessionTest() : HostProgramTest("host_session") {}

  void WriteText(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }

  // A stereo sine of `amplitude` at 1 kHz.
  void WriteTone(const std::string& name, int frames, double amplitude) const {
    std::vector<double> samples(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
      samples[2 * i] = samples[2 * i + 1] = amplitude * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 44100.0);
    }
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
    SNDFILE* file = sf_open(Path(name).c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_double(file, samples.data(), frames);
    sf_close(file);
  }

  // The plug-in's default state with a LOW CUT at 20 Hz and a HIGH CUT at 20 kHz in front of its channel names.
  void WriteStateWithTwoFilters(const std::string& name) const {
    ASSERT_EQ(Host("save-state --out '" + Path("default.bin") + "'").status, 0);
    std::ifstream file(Path("default.bin"), std::ios::binary);
    const std::vector<uint8_t> defaults((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(defaults.size(), 16u);
    std::vector<uint8_t> state(defaults.begin(), defaults.begin() + 12);
    // The filter count, 2 (one byte at a time: GCC 12 misreads an initialiser-list insert).
    for (const uint8_t byte : {2, 0, 0, 0}) state.push_back(byte);
    for (const auto& [type, frequency] : {std::pair{0, 20.0}, std::pair{1, 20000.0}}) {
      uint8_t record[94] = {'Y', 'N'};
      const auto put = [&record](int at, const auto& value) { std::memcpy(record + at, &value, sizeof value); };
      put(2, frequency);
      put(18, int32_t{2});   // both channels
      put(30, 0.1);          // ripple
      put(38, int32_t(type));
      put(46, int32_t{2});   // order
      for (int i = 0; i < 16; ++i) record[78 + i] = static_cast<uint8_t>(0x40 + 16 * type + i);
      state.insert(state.end(), record, record + sizeof record);
    }
    state.insert(state.end(), defaults.begin() + 16, defaults.end());
    std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(state.data()),
                                                     static_cast<std::streamsize>(state.size()));
  }

  // The JSON object of the instance named `name` in a session report, up to the next instance.
  static std::string InstanceOf(const std::string& report, const std::string& name) {
    const size_t start = report.find("{\"name\":\"" + name + "\"");
    if (start == std::string::npos) return "";
    const size_t end = report.find("{\"name\":\"", start + 1);
    return report.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
};

TEST_F(HostSessionTest, InstancesOfOneFileShareChannelsAndOtherFilesDoNot) {
  WriteTone("tone.wav", 22050, 0.5);
  WriteStateWithTwoFilters("two-filters.bin");
  WriteText("session.json", R"({
    "block": 300,
    "instances": [
      {"name": "sender", "state": "two-filters.bin", "input": "tone.wav", "output": "sent.wav",
       "editor": {"Channel send": 5}},
      {"name": "thief", "editor": {"Channel send": "5"}},
      {"name": "receiver", "set": {"Channel receive": 5, "Channel receive 2": 6}},
      {"name": "host choice", "set": {"Channel send": 6}},
      {"name": "other file", "plugin": "vst2", "set": {"Channel receive": 5}},
      {"name": "other sender", "plugin": "vst2", "editor": {"Channel send": 5}},
      {"name": "placed", "filters": ["type=BAND,freq=200,gain=3", "type=NOTCH,freq=50"], "editor": {"Channel send": 7}}
    ]
  })");
  const HostRun run = Host("session --json '" + Path("session.json") + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\"rate\":44100,\"block\":300,\"frames\":22050"), std::string::npos) << run.out;

  const std::string sender = InstanceOf(run.out, "sender");
  EXPECT_NE(sender.find("\"channelSend\":5,\"owns\":{\"channel\":5,\"inUse\":true,\"name\":\"-\",\"filters\":2"),
            std::string::npos)
      << sender;
  // The second claimant of channel 5 was refused: its "Channel send" went back to none.
  EXPECT_NE(InstanceOf(run.out, "thief").find("\"channelSend\":0,\"owns\":null"), std::string::npos) << run.out;
  // The host cannot choose a channel: the value stays in the parameter and nothing is owned.
  EXPECT_NE(InstanceOf(run.out, "host choice").find("\"channelSend\":6,\"owns\":null"), std::string::npos);

  const std::string receiver = InstanceOf(run.out, "receiver");
  EXPECT_NE(receiver.find("{\"slot\":1,\"channel\":5,\"inUse\":true,\"name\":\"-\",\"filters\":2,\"audioRingFrames\":74752"),
            std::string::npos)
      << receiver;
  EXPECT_NE(receiver.find("{\"slot\":2,\"channel\":6,\"inUse\":false"), std::string::npos) << receiver;
  const size_t peakAt = receiver.find("\"peak\":");
  ASSERT_NE(peakAt, std::string::npos);
  const double peak = std::strtod(receiver.c_str() + peakAt + 7, nullptr);
  EXPECT_GT(peak, 0.4);
  EXPECT_LT(peak, 0.6);

  // The VST2 file has a table of its own: its instance takes channel 5 there, and the VST2 receiver hears that
  // silent instance, not the VST3 sender.
  EXPECT_NE(InstanceOf(run.out, "other sender").find("\"owns\":{\"channel\":5,\"inUse\":true,\"name\":\"-\",\"filters\":0"),
            std::string::npos);
  EXPECT_NE(InstanceOf(run.out, "other file").find("{\"slot\":1,\"channel\":5,\"inUse\":true,\"name\":\"-\",\"filters\":0,"
                                                   "\"audioRingFrames\":74752,\"peak\":0}"),
            std::string::npos)
      << run.out;

  // Filters placed as --filter places them, published once the first block has switched them in.
  EXPECT_NE(InstanceOf(run.out, "placed").find("\"owns\":{\"channel\":7,\"inUse\":true,\"name\":\"-\",\"filters\":2"),
            std::string::npos)
      << run.out;

  SF_INFO info{};
  SNDFILE* out = sf_open(Path("sent.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(info.frames, 22050);
  sf_close(out);

  const HostRun text = Host("session '" + Path("session.json") + "'");
  ASSERT_EQ(text.status, 0) << text.out;
  EXPECT_NE(text.out.find("sends on channel 5 \"-\": 2 filter(s) published"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("receive slot 1: channel 5 \"-\", 2 filter(s) published"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\"Channel send\" shows 6, which this instance does not own"), std::string::npos);
}

// An instance whose output the gain protection lowered says by how much and for how long; one it left alone says
// nothing of it, in text and in JSON.
TEST_F(HostSessionTest, AnInstanceTheGainProtectionLoweredSaysSo) {
  // 0.5 s at -3 dBFS: the +6 dB BAND lifts it to +3 dBFS, and the protection brings it back to 0 dB.
  WriteTone("loud.wav", 22050, std::pow(10.0, -3.0 / 20.0));
  WriteText("session.json", R"({
    "instances": [
      {"name": "lifted", "input": "loud.wav", "filters": ["type=BAND,freq=1000,gain=6"]},
      {"name": "lowered", "input": "loud.wav", "filters": ["type=BAND,freq=1000,gain=-6"]}
    ]
  })");
  const HostRun text = Host("session '" + Path("session.json") + "'");
  ASSERT_EQ(text.status, 0) << text.out;
  const size_t line = text.out.find("  gain protection: lowered the output by up to 3.0 dB for ");
  ASSERT_NE(line, std::string::npos) << text.out;
  EXPECT_LT(line, text.out.find("lowered: ")) << text.out;
  EXPECT_EQ(text.out.find("gain protection", line + 3), std::string::npos) << text.out;

  const HostRun json = Host("session --json '" + Path("session.json") + "'");
  ASSERT_EQ(json.status, 0) << json.out;
  const std::string lifted = InstanceOf(json.out, "lifted");
  const auto number = [&lifted](const std::string& key) {
    const size_t at = lifted.find(key);
    return at == std::string::npos ? -1.0 : std::strtod(lifted.c_str() + at + key.size(), nullptr);
  };
  EXPECT_NEAR(number("\"gainProtection\":{\"reductionDb\":"), 3.0, 0.05) << lifted;
  // Lowered from the first blocks, once the output has faded in, to the end: the hold outlasts the file.
  const double seconds = number(",\"seconds\":");
  EXPECT_GT(seconds, 0.4) << lifted;
  EXPECT_LE(seconds, 0.5) << lifted;
  EXPECT_EQ(InstanceOf(json.out, "lowered").find("gainProtection"), std::string::npos) << json.out;
}

// What a session file says wrongly is wrong use (2), as on the command line; a file it names that cannot be read is a
// failure (1).
TEST_F(HostSessionTest, BadSessionFilesAreRefusedWithTheirPlace) {
  const struct {
    const char* text;
    const char* message;
    int status;
  } kCases[] = {
      {"{\"instances\": [{\"name\": \"a\",}]}", "line 1, column 29: expected a key", 2},
      {"{\"instances\": []}", "\"instances\" wants a non-empty array", 2},
      {"{\"instances\": [{\"plug\": \"vst3\"}]}", "instances[0]: unknown key \"plug\"", 2},
      {"{\"instances\": [{\"set\": {\"No such parameter\": 1}}]}", "no parameter 'No such parameter'", 2},
      {"{\"instances\": [{\"set\": {\"Gain\": \"loud\"}}]}", "\"loud\" is neither a number nor a text", 2},
      {"{\"instances\": [{\"editor\": {\"Gian\": 1}}]}", "no parameter 'Gian'", 2},
      {"{\"instances\": [{\"editor\": {\"Channel send\": \"seven\"}}]}", "\"seven\" is neither a number nor a text", 2},
      {"{\"block\": 0, \"instances\": [{}]}", "block: wants a number from 1 to 1048576", 2},
      {"{\"instances\": [{\"input\": \"missing.wav\"}]}", "missing.wav", 1},
      {"{\"instances\": [{\"state\": \"missing.bin\"}]}", "missing.bin", 1},
      {"{\"instances\": [{\"filters\": \"type=BAND\"}]}", "instances[0].filters: wants an array of filter texts", 2},
      {"{\"instances\": [{\"filters\": [\"type=NOPE,freq=1\"]}]}", "type \"NOPE\" is none of", 2},
      {"[1, 2", "line 1, column 6: unterminated array", 2},
      // A name is UTF-8: half of a UTF-16 pair makes no character, and a NUL would end a file name early.
      {R"({"instances": [{"output": "a\ud83c.wav"}]})", "column 29: \\u escape of half a UTF-16 pair", 2},
      {R"({"instances": [{"output": "a\udfb5.wav"}]})", "column 29: \\u escape of half a UTF-16 pair", 2},
      {R"({"instances": [{"output": "a\ud83c\u0041.wav"}]})", "column 29: \\u escape of half a UTF-16 pair", 2},
      {R"({"instances": [{"output": "a\u0000b.wav"}]})", "column 29: \\u0000: no text here can hold a NUL", 2},
  };
  for (const auto& c : kCases) {
    WriteText("bad.json", c.text);
    const HostRun run = Host("session '" + Path("bad.json") + "'");
    EXPECT_EQ(run.status, c.status) << c.text;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.text << "\n" << run.out;
  }
  EXPECT_EQ(Host("session").status, 2);
  EXPECT_EQ(Host("session '" + Path("nothing-here.json") + "'").status, 1);
}

// A session names the files the command line would: a relative name is joined to the session file's folder and
// the system resolves it, so "lnk/.." is the folder above where the link leads, not the link's own folder. A
// character past the basic plane, escaped as a UTF-16 pair, is that character.
TEST_F(HostSessionTest, RelativeNamesAreResolvedFromTheSessionsFolderAsTheSystemDoes) {
  namespace fs = std::filesystem;
  fs::remove_all(Path("sessions"));
  fs::create_directories(Path("sessions/deep/inner"));
  fs::create_symlink("deep/inner", Path("sessions/lnk"));
  WriteTone("sessions/deep/tone.wav", 4410, 0.5);
  ASSERT_EQ(Host("save-state --set Gain=-6 --out '" + Path("sessions/deep/state.bin") + "'").status, 0);
  WriteText("sessions/deep/midi.txt", "0 0xB0 7 100\n");
  fs::create_symlink(kPluginDir + "/Varomindel-vst3.so", Path("sessions/deep/plugin.so"));
  // What tidying the names as text would write over.
  WriteText("sessions/out.wav", "old");
  WriteText("sessions/session.json", R"({"instances": [{
    "name": "\ud83c\udfb5", "plugin": "lnk/../plugin.so", "state": "lnk/../state.bin", "input": "lnk/../tone.wav",
    "midi": "lnk/../midi.txt", "output": "lnk/../out-\ud83c\udfb5.wav"}]})");
  const HostRun run = Host("session '" + Path("sessions/session.json") + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run, "\xF0\x9F\x8E\xB5: " + Path("sessions/lnk/../plugin.so"))) << run.out;
  EXPECT_TRUE(Has(run, "1 message(s) from " + Path("sessions/lnk/../midi.txt"))) << run.out;
  SF_INFO info{};
  SNDFILE* out = sf_open(Path("sessions/deep/out-\xF0\x9F\x8E\xB5.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(info.frames, 4410);
  sf_close(out);
  std::ifstream old(Path("sessions/out.wav"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()), "old");
}

// What the plug-in held or refused of an instance's changes is reported as --set reports it, and a send channel
// that is taken is refused with the instance that owns it named.
TEST_F(HostSessionTest, ChangesAnInstanceDidNotGetAsAskedAreReported) {
  WriteText("session.json", R"({
    "seconds": 0.1,
    "instances": [
      {"name": "owner", "editor": {"Channel send": 5}},
      {"name": "latecomer", "editor": {"Channel send": "5"}},
      {"name": "high", "editor": {"Channel send": 300}, "set": {"Gain": 10}},
      {"name": "host", "set": {"Channel send": 7}},
      {"name": "other file", "plugin": "vst2", "editor": {"Channel send": 5}}
    ]
  })");
  const HostRun run = Host("session '" + Path("session.json") + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  for (const char* report :
       {"warning: instance latecomer: \"Channel send\" 5 was refused: channel 5 is taken by instance owner\n",
        "warning: instance high: \"Channel send\" 300 is clamped to 255\n",
        "warning: instance high: \"Gain\" 10 is clamped to 6.0 dB\n",
        "warning: instance host: \"Channel send\" 7 did not take: the plug-in keeps a host's change of this parameter "
        "but applies it only from its editor or a restored state; \"editor\" in place of \"set\" applies it\n"}) {
    EXPECT_TRUE(Has(run, report)) << report << "\n" << run.out;
  }
  // The other plug-in file has a table of its own: its channel 5 was free.
  EXPECT_FALSE(Has(run, "instance other file:")) << run.out;
  EXPECT_FALSE(Has(run, "instance owner:")) << run.out;
}

}  // namespace
