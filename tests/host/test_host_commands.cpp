// The host program run as a user runs it: commands, exit codes, files written.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "HostProgram.h"
#include "tests/common/FileBytes.h"

namespace {

// The three paths go into shell-style command strings, where each use puts them in single quotes.
const std::string kVst3 = kPluginDir + "/Varomindel-vst3.so";
const std::string kVst2 = kPluginDir + "/Varomindel-vst2.so";
const std::string kAax = kPluginDir + "/Varomindel-aax.so";

// Each test writes its own input files and starts the program anew for each command, so a state, a
// preset or audio reaches the next run through a file.
class HostCommandsTest : public HostProgramTest {
protected:
  HostCommandsTest() : HostProgramTest("host_commands") {}
};

// Each plug-in file is asked twice, once for text and once for JSON. The expected pieces are
// looked up as separate substrings, so their order and the lines between them may change, but
// spacing inside a piece such as "Latency:            0 samples" may not.
TEST_F(HostCommandsTest, InfoPerPluginFile) {
  const struct {
    std::string file;
    std::vector<std::string> text;
    std::vector<std::string> json;
  } cases[] = {
      {kVst3,
       {"Interface:          VST3 (VS3)", "Class id:           0DE7AEF2DE004E4F4B77507478717574", "Fx|EQ",
        "1  Side chain input (auxiliary, 2 channels)", "MIDI Input", "2385 reported to the host", "Latency:            0 samples"},
       {"\"parameters\":2385", "\"sdkVersion\":\"VST 3.6.12\"", "\"channelConfigurations\":\"1-1 2-2 4-2\""}},
      {kVst2,
       {"Interface:          VST2 (VS2)", "Input channels:", "3  Side chain input right", "1  Output right",
        "264 reported to the host"},
       {"\"busesArePerChannel\":true", "\"chunkId\":null"}},
      {kAax,
       {"Interface:          AAX (AAX)", "Channel configs:    2-1 3-2", "Side chain input (auxiliary, 1 channel)",
        "State chunk id:     xqut"},
       {"\"chunkId\":\"xqut\"", "\"parameters\":264", "\"maxInputs\":3"}},
  };
  // The status checks are ASSERTs because the pieces below would then be searched for in an error
  // message; the searches are EXPECTs, so one missing piece does not hide the others.
  for (const auto& c : cases) {
    const HostRun text = Host("info --plugin '" + c.file + "'");
    ASSERT_EQ(text.status, 0) << text.out;
    for (const std::string& piece : c.text) EXPECT_NE(text.out.find(piece), std::string::npos) << c.file << ": " << piece;
    const HostRun json = Host("info --json --plugin '" + c.file + "'");
    ASSERT_EQ(json.status, 0) << json.out;
    EXPECT_EQ(json.out.front(), '{');
    for (const std::string& piece : c.json) EXPECT_NE(json.out.find(piece), std::string::npos) << c.file << ": " << piece;
  }
  // Without --plugin the VST3 file beside the program is loaded.
  EXPECT_NE(Host("info").out.find("VST3"), std::string::npos);
}

// The same parameter set is seen through two interfaces: the VST2 file lists 264 entries as text,
// the VST3 file, loaded by default, lists 2385 as JSON.
TEST_F(HostCommandsTest, ParamsListsWhatTheHostSees) {
  const HostRun vst2 = Host("params --plugin '" + kVst2 + "'");
  ASSERT_EQ(vst2.status, 0);
  int lines = 0;
  // The comparison adds 1 for each newline, so the count equals the number of parameters only
  // while the list has one line per parameter, a newline after the last one, and no heading.
  for (char c : vst2.out) lines += c == '\n';
  EXPECT_EQ(lines, 264);
  EXPECT_NE(vst2.out.find(" 116  Filter mode"), std::string::npos);
  EXPECT_NE(vst2.out.find("6=\"ZERO PHASE HIGH\""), std::string::npos);
  EXPECT_EQ(vst2.out.find("Midi learn on/off"), std::string::npos);  // beyond the first 264

  const HostRun vst3 = Host("params --json");
  ASSERT_EQ(vst3.status, 0);
  size_t entries = 0;
  // The condition stores each match in pos, and ++pos moves one character past its start so that
  // the next search cannot find the same entry again. The loop ends when find returns npos.
  for (size_t pos = 0; (pos = vst3.out.find("\"index\":", pos)) != std::string::npos; ++pos) ++entries;
  EXPECT_EQ(entries, 2385u);
  // This is one unbroken piece, so it also fixes the order of the JSON keys and the way numbers
  // are written: 10 rather than 10.0, for example.
  EXPECT_NE(vst3.out.find("{\"index\":272,\"name\":\"Direct frequency\",\"kind\":\"double\",\"min\":10,\"max\":47999,"
                          "\"default\":440,\"step\":0.01,\"shape\":6"),
            std::string::npos);
  EXPECT_NE(vst3.out.find("\"name\":\"Bypass\",\"kind\":\"bool\""), std::string::npos);
}

TEST_F(HostCommandsTest, ProcessWritesAWavOfTheSameShape) {
  // Samples are interleaved, left then right: 3000 frames make 6000 values. The channels differ in
  // level, sign and frequency.
  std::vector<double> stereo;
  for (int i = 0; i < 3000; ++i) {
    stereo.push_back(0.5 * std::sin(i * 0.05));
    stereo.push_back(-0.25 * std::sin(i * 0.01));
  }
  WriteWav(Path("in.wav"), 44100, 2, stereo);
  std::vector<double> mono(1000, 0.125);
  WriteWav(Path("mono.wav"), 44100, 1, mono);

  // 3000 frames in blocks of 333 make nine full blocks (2997 frames) and a last one of 3, so the
  // frame count below also covers a short final block. One parameter is set by name, quoted for
  // its spaces, and one by number.
  const HostRun run = Host("process --block 333 --format f64 --set 'Filter mode=ZERO PHASE LOW' --set 121=-3 '" +
                           Path("in.wav") + "' '" + Path("out.wav") + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Latency: "), std::string::npos);
  SF_INFO info;
  const std::vector<double> out = ReadWav(Path("out.wav"), &info);
  EXPECT_EQ(info.frames, 3000);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.samplerate, 44100);
  // The sample format must be the one asked for with --format f64, not that of the input file or a
  // default.
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
  ASSERT_EQ(out.size(), stereo.size());

  // Mono through each interface; with a side chain through the AAX file (one side-chain channel).
  for (const std::string& file : {kVst3, kVst2, kAax}) {
    // No --format or --block is given here, so these runs also cover the defaults.
    const HostRun monoRun = Host("process --plugin '" + file + "' '" + Path("mono.wav") + "' '" + Path("mono-out.wav") + "'");
    EXPECT_EQ(monoRun.status, 0) << file << monoRun.out;
    // 1000 samples from 1000 mono frames means the output stayed mono; a stereo file would give
    // 2000.
    EXPECT_EQ(ReadWav(Path("mono-out.wav"), &info).size(), 1000u);
  }
  // The side chain file has two channels and 3000 frames against a mono main input of 1000 frames,
  // so a side chain that is wider and longer than the main input has to be accepted.
  const HostRun side = Host("process --plugin '" + kAax + "' --sidechain '" + Path("in.wav") + "' '" + Path("mono.wav") +
                        "' '" + Path("side-out.wav") + "'");
  EXPECT_EQ(side.status, 0) << side.out;
  // A mono main input takes no side chain in the VST3 file's configurations: an input the plug-in cannot take.
  const HostRun refused = Host("process --sidechain '" + Path("in.wav") + "' '" + Path("mono.wav") + "' '" + Path("x.wav") + "'");
  EXPECT_EQ(refused.status, 2) << refused.out;
}

// Two exit codes are kept apart: 2 when the request or what the user wrote is wrong or does not
// suit the plug-in, 1 when something named in the command cannot be read, written or decoded. A
// new case belongs in the group whose meaning it shares.
TEST_F(HostCommandsTest, BadInputFailsCleanly) {
  std::vector<double> mono(100, 0.1);
  WriteWav(Path("in.wav"), 48000, 1, mono);
  // 600 samples over 6 channels make 100 frames, the same length as the mono file, so the channel
  // count is what sets this file apart.
  WriteWav(Path("six.wav"), 48000, 6, std::vector<double>(600, 0.1));
  WriteWav(Path("44k.wav"), 44100, 1, mono);
  // 0xB0 is a MIDI control change, which takes two data bytes; this line gives one.
  WriteText("midi.txt", "0.1 0xB0 7\n");
  // The help text gives this event as press X Y, so one coordinate is missing.
  WriteText("events.txt", "press 10\n");
  WriteText("not-audio.wav", "not audio\n");
  WriteText("not-state.bin", "not a state\n");
  // Writes the session file and returns the command that opens it. The calls run while the table
  // below is being built, so the files exist before the first case starts. Pass the members of one
  // instance without their braces; the braces are added here.
  const auto session = [&](const std::string& name, const std::string& instance) {
    WriteText(name, "{\"rate\": 48000, \"instances\": [{" + instance + "}]}");
    return "session '" + Path(name) + "'";
  };
  // 101 filters at frequencies 100 to 200, all different, so that the number of filters, and not a
  // repeated one, is the reason for refusal.
  std::string tooManyFilters = "process";
  for (int i = 0; i < 101; ++i) tooManyFilters += " --filter type=BAND,freq=" + std::to_string(100 + i);
  tooManyFilters += " '" + Path("in.wav") + "' '" + Path("o.wav") + "'";
  // Output names in the table are valid paths except in the no-such-folder case, so a failure
  // elsewhere comes from the argument under test. A missing MIDI file named in a session gives 1
  // and a malformed one gives 2, which shows that the second was found and parsed.
  const struct {
    std::string args;
    int status;
  } cases[] = {
      // The command line asks for what the plug-in does not have: wrong use.
      {"process --set Nope=1 '" + Path("in.wav") + "' '" + Path("o.wav") + "'", 2},
      {"process --set Gain=loud '" + Path("in.wav") + "' '" + Path("o.wav") + "'", 2},
      {"process --set Gain '" + Path("in.wav") + "' '" + Path("o.wav") + "'", 2},
      {"save-state --set Nope=1 --out '" + Path("o.bin") + "'", 2},
      {"render-editor --set Nope=1 --out '" + Path("o.png") + "'", 2},
      {"process --rate 44100 '" + Path("in.wav") + "' '" + Path("o.wav") + "'", 2},
      {"process --format f24 '" + Path("in.wav") + "' '" + Path("o.wav") + "'", 2},
      {"process --raw", 2},
      {"process --block 0 a b", 2},
      {"process only-one", 2},
      {"save-state", 2},
      {"info --out x", 2},
      {"demo --raw", 2},
      {"render-editor --events", 2},
      {"run --frames 3", 2},
      {"session", 2},
      {"frobnicate", 2},
      {"", 2},
      // So is what the user writes in a file, and an input the plug-in cannot take.
      {"process --midi '" + Path("midi.txt") + "' '" + Path("in.wav") + "' '" + Path("o.wav") + "'", 2},
      {"run --midi '" + Path("midi.txt") + "' '" + Path("in.wav") + "'", 2},
      {session("midi.json", "\"midi\": \"midi.txt\""), 2},
      {"render-editor --events '" + Path("events.txt") + "' --out '" + Path("o.png") + "'", 2},
      {"process '" + Path("six.wav") + "' '" + Path("o.wav") + "'", 2},
      {"analyse '" + Path("six.wav") + "'", 2},
      {"render-editor --in '" + Path("six.wav") + "' --out '" + Path("o.png") + "'", 2},
      {"run '" + Path("six.wav") + "'", 2},
      {session("six.json", "\"input\": \"six.wav\""), 2},
      {session("rate.json", "\"input\": \"44k.wav\""), 2},
      {"process --sidechain '" + Path("44k.wav") + "' '" + Path("in.wav") + "' '" + Path("o.wav") + "'", 2},
      {tooManyFilters, 2},
      // What the command was given cannot be read or used: failure.
      {"process '" + Path("missing.wav") + "' '" + Path("o.wav") + "'", 1},
      {"process --state '" + Path("missing.bin") + "' '" + Path("in.wav") + "' '" + Path("o.wav") + "'", 1},
      {"process '" + Path("in.wav") + "' '" + Path("no-such-folder/o.wav") + "'", 1},
      {"info --plugin '" + Path("in.wav") + "'", 1},
      {"render-editor --events '" + Path("missing.txt") + "' --out '" + Path("o.png") + "'", 1},
      {"session '" + Path("missing.json") + "'", 1},
      {session("no-midi.json", "\"midi\": \"missing.txt\""), 1},
      {"process '" + Path("not-audio.wav") + "' '" + Path("o.wav") + "'", 1},
      // A state the plug-in refuses cannot be decoded, as audio that is not audio cannot.
      {"process --state '" + Path("not-state.bin") + "' '" + Path("in.wav") + "' '" + Path("o.wav") + "'", 1},
  };
  // EXPECT lets the remaining cases run after one fails. The program's own message prefix is
  // required as well as the status, so that an exit code from a shell or a crash does not pass for
  // a proper refusal.
  for (const auto& c : cases) {
    const HostRun run = Host(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find("varomindel-host: "), std::string::npos) << c.args;
  }
  // Asking for help succeeds with 0, while an empty command line, in the table above, ends with 2.
  const HostRun help = Host("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"info", "params", "process", "save-state", "demo", "--sidechain", "--rate", "--filter",
                              "--raw", "--format", "--events", "--save-state", "press X Y", "--tail SECONDS",
                              "drag X Y [MODS]", "release X Y [MODS]", "choose N"}) {
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
  }
}

// One state is carried from file to file: saved by the VST3 plug-in, loaded and saved by the VST2
// one, then read by the AAX one in three forms. Each step needs the file written by the step
// before, hence the ASSERTs.
TEST_F(HostCommandsTest, SaveStateInEachFormAndReadEveryForm) {
  ASSERT_EQ(Host("save-state --set Gain=-6.5 --set 'Filter mode=LINEAR PHASE HIGH' --out '" + Path("vst3.bin") + "'").status, 0);
  ASSERT_EQ(Host("save-state --plugin '" + kVst2 + "' --state '" + Path("vst3.bin") + "' --out '" + Path("vst2.bin") + "'").status, 0);
  const std::vector<uint8_t> bare = ReadFileBytes(Path("vst3.bin"));
  const std::vector<uint8_t> wrapped = ReadFileBytes(Path("vst2.bin"));
  ASSERT_FALSE(bare.empty());
  // The VST2 form is the bare state behind an 8-byte header. This check must come before the
  // comparisons below, because std::equal with three iterators reads as many bytes from wrapped as
  // the first range holds.
  ASSERT_EQ(wrapped.size(), bare.size() + 8);
  const std::vector<uint8_t> header = {'p', 'f', 'f', 't', 0x00, 0x00, 0x01, 0x00};
  EXPECT_TRUE(std::equal(header.begin(), header.end(), wrapped.begin()));
  EXPECT_TRUE(std::equal(bare.begin(), bare.end(), wrapped.begin() + 8));

  // A preset file: a 256-byte record, then the chunk.
  std::vector<uint8_t> preset(256, 0);
  // Copying 4 characters leaves out the terminating null of the literal. The rest of the record
  // stays zero, and the chunk starts at offset 256.
  std::copy_n("PRSP", 4, preset.begin());
  preset.insert(preset.end(), bare.begin(), bare.end());
  WriteFileBytes(Path("preset.pre"), preset);
  // Whatever form was read, the AAX file must save the bare state byte for byte: the VST2 header
  // and the preset record are dropped and no value changes on the way.
  for (const std::string& form : {Path("vst3.bin"), Path("vst2.bin"), Path("preset.pre")}) {
    const HostRun run = Host("save-state --plugin '" + kAax + "' --state '" + form + "' --out '" + Path("again.bin") + "'");
    ASSERT_EQ(run.status, 0) << form << run.out;
    EXPECT_EQ(ReadFileBytes(Path("again.bin")), bare) << form;
  }
  // A state cut short is refused.
  WriteFileBytes(Path("short.bin"), std::vector<uint8_t>(bare.begin(), bare.begin() + 12));
  EXPECT_EQ(Host("save-state --state '" + Path("short.bin") + "' --out '" + Path("o.bin") + "'").status, 1);
}

// Without --plugin the VST3 file is used, and without --format the output is 32-bit float.
TEST_F(HostCommandsTest, DemoNeedsNoInput) {
  const HostRun run = Host("demo --out '" + Path("demo.wav") + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Varomindel 1.6.0 (VST3)"), std::string::npos);
  EXPECT_NE(run.out.find("Wrote"), std::string::npos);
  SF_INFO info;
  const std::vector<double> out = ReadWav(Path("demo.wav"), &info);
  // Three seconds at 48000 frames per second make 144000 frames.
  EXPECT_EQ(info.frames, 3 * 48000);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  // The signal is generated at -12 dBFS, a peak of about 0.25, so a limit of 0.1 tells sound from
  // silence and leaves room for what the filters change.
  double peak = 0;
  for (double s : out) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.1);
}

// The demo loads a LOW CUT at 80 Hz (order 4), a BAND at 1 kHz (-9 dB, Q 2) and a HIGH SHELF at 8 kHz (+4 dB) and
// sweeps the right channel from 20 Hz to 20 kHz in 3 s at -12 dBFS: its output shows each filter where the sweep
// passes it, through every interface.
TEST_F(HostCommandsTest, DemoOutputShowsItsFiltersAtWork) {
  constexpr int kRate = 48000;
  // A sine with peak 0.25 (-12 dBFS) has an RMS of about 0.177, the 0 dB reference for the levels
  // measured below.
  const double sineRms = 0.25 / std::sqrt(2.0);
  // Frame at which the sweep passes `frequency`.
  const auto sweepFrame = [&](double frequency) {
    // The sweep is logarithmic, so time is proportional to the logarithm of frequency: 20 Hz gives
    // frame 0, 20 kHz gives 144000, and 1000 Hz gives log(50) / log(1000) = 0.566 of the way,
    // frame 81550.
    return static_cast<size_t>(3.0 * std::log(frequency / 20.0) / std::log(1000.0) * kRate);
  };
  // 40 Hz is an octave below the LOW CUT, where a fourth-order Butterworth filter is about 24 dB
  // down, the middle of its range. 250 Hz lies between the filters and should pass unchanged, 1000
  // Hz takes the -9 dB of the BAND, and 16000 Hz, an octave above the shelf frequency, is close to
  // the full +4 dB.
  const struct {
    double frequency, low, high;  // dB against the input
  } bands[] = {{40, -30, -18}, {250, -1, 1}, {1000, -10.5, -7.5}, {16000, 2.5, 5}};
  for (const std::string& file : {kVst3, kVst2, kAax}) {
    const HostRun run = Host("demo --plugin '" + file + "' --out '" + Path("demo.wav") + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    // The newline ends each piece so that "order 1" cannot match a longer number such as "order
    // 12", and the leading number fixes the filter's place in the list.
    for (const char* filter :
         {"1  LOW CUT 80 Hz, BUTTER, order 4\n", "2  BAND 1000 Hz, -9.0 dB, Q 2, BUTTER, order 1\n",
          "3  HIGH SHELF 8000 Hz, +4.0 dB, BUTTER, order 1\n"}) {
      EXPECT_NE(run.out.find(filter), std::string::npos) << file << ": " << filter << "\n" << run.out;
    }
    SF_INFO info;
    const std::vector<double> out = ReadWav(Path("demo.wav"), &info);
    // 288000 values, two per frame. The sums below index without a bounds check and rely on this:
    // the highest band ends near 17.6 kHz, before the sweep and the file end.
    ASSERT_EQ(out.size(), 2u * 3 * kRate) << file;
    for (const auto& band : bands) {
      // A twelfth of a decade around the frequency, right channel.
      const size_t first = sweepFrame(band.frequency / std::pow(10.0, 1.0 / 24)),
                   last = sweepFrame(band.frequency * std::pow(10.0, 1.0 / 24));
      double sum = 0;
      // Odd positions hold the right channel, the one that carries the sweep.
      for (size_t i = first; i < last; ++i) sum += out[2 * i + 1] * out[2 * i + 1];
      // RMS of the window over RMS of the input sine, as an amplitude ratio in dB: half the level
      // gives about -6.
      const double db = 20.0 * std::log10(std::sqrt(sum / static_cast<double>(last - first)) / sineRms);
      EXPECT_GT(db, band.low) << file << " at " << band.frequency << " Hz";
      EXPECT_LT(db, band.high) << file << " at " << band.frequency << " Hz";
    }
  }
}

// Two filter records as the plug-in writes them (gain and quality only where the type uses them, ripple 0.1 for
// models without one): a HIGH CUT at 1 kHz, order 8, and a BAND at 2 kHz.
std::vector<uint8_t> FilterRecords() {
  std::vector<uint8_t> out;
  // Low byte first, whatever the byte order of the machine: 8 becomes 08 00 00 00.
  const auto u32 = [&](uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
  };
  // memcpy takes the bit pattern of the double, which a cast to an integer would not, and the
  // eight bytes then go out low byte first as well.
  const auto f64 = [&](double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int s = 0; s < 64; s += 8) out.push_back(static_cast<uint8_t>(bits >> s));
  };
  // The members stand in the order in which they are written. The letters, the zero doubles and
  // the 16 closing bytes are not in the table; the loop adds them.
  const struct {
    double frequency, gain;
    int32_t channel;
    double quality, ripple;
    int32_t type, model, order, automation;
  } filters[] = {{1000.0, 0.0, 2, 0.0, 0.1, 1, 0, 8, 0}, {2000.0, 6.0, 0, 2.0, 1.0, 5, 1, 2, 3}};
  // The order and width of these writes are the file layout. One field moved or resized shifts all
  // that follows, the second record and the rest of the state included.
  for (const auto& f : filters) {
    out.push_back('Y');
    out.push_back('N');
    f64(f.frequency);
    f64(f.gain);
    u32(f.channel);
    f64(f.quality);
    f64(f.ripple);
    u32(f.type);
    u32(f.model);
    u32(f.order);
    f64(0.0);
    u32(f.automation);
    f64(0.0);
    f64(0.0);
    // The 16 bytes count up from a start that depends on the type: 0x42 to 0x51 for type 1, 0xC6
    // to 0xD5 for type 5. The two runs share no value, so records that were swapped or mixed up
    // would show in the byte comparison.
    for (int i = 0; i < 16; ++i) out.push_back(static_cast<uint8_t>(0x21 * (f.type + 1) + i));
  }
  return out;
}

// The state is spliced together by hand, sent through the three plug-in files and compared byte
// for byte, then used on a tone to show that the filters were not merely stored but act on the
// audio.
TEST_F(HostCommandsTest, StateWithFiltersIsSavedAgainByteForByteAndFiltersTheAudio) {
  // The plug-in's own default state, with two filters put in front of its channel names.
  ASSERT_EQ(Host("save-state --set Gain=-2.5 --out '" + Path("default.bin") + "'").status, 0);
  const std::vector<uint8_t> defaults = ReadFileBytes(Path("default.bin"));
  // The splice below uses the fixed offsets 12 and 16. A different size means that the layout has
  // changed and the offsets need checking again.
  ASSERT_EQ(defaults.size(), 2736u);
  // The first 12 bytes stay as they are; the filter count that follows is written anew as 2, low
  // byte first, and must agree with the number of records from FilterRecords.
  std::vector<uint8_t> state(defaults.begin(), defaults.begin() + 12);
  for (const uint8_t byte : {2, 0, 0, 0}) state.push_back(byte);  // GCC 12 misreads an initialiser-list insert
  const std::vector<uint8_t> records = FilterRecords();
  state.insert(state.end(), records.begin(), records.end());
  // Copying resumes at 16, behind the old count. The new state has 12 + 4 + 188 + 2720 = 2924
  // bytes.
  state.insert(state.end(), defaults.begin() + 16, defaults.end());
  WriteFileBytes(Path("filters.bin"), state);

  for (const std::string& file : {kVst3, kAax}) {
    ASSERT_EQ(Host("save-state --plugin '" + file + "' --state '" + Path("filters.bin") + "' --out '" + Path("again.bin") + "'").status, 0);
    EXPECT_EQ(ReadFileBytes(Path("again.bin")), state) << file;
  }
  ASSERT_EQ(Host("save-state --plugin '" + kVst2 + "' --state '" + Path("filters.bin") + "' --out '" + Path("vst2.bin") + "'").status, 0);
  const std::vector<uint8_t> wrapped = ReadFileBytes(Path("vst2.bin"));
  // The VST2 file puts its 8-byte header in front, so the comparison starts at offset 8.
  ASSERT_EQ(wrapped.size(), state.size() + 8);
  EXPECT_TRUE(std::equal(state.begin(), state.end(), wrapped.begin() + 8));

  // A 5 kHz tone through the 1 kHz HIGH CUT loses most of its level once the filters have faded in.
  std::vector<double> tone;
  for (int i = 0; i < 44100; ++i) {
    const double s = 0.5 * std::sin(2.0 * std::numbers::pi * 5000.0 * i / 44100.0);
    tone.push_back(s);
    tone.push_back(s);
  }
  WriteWav(Path("tone.wav"), 44100, 2, tone);
  // The reference is the same tone through the plug-in without the state, so whatever the default
  // settings do to it is in both files. The state also carries Gain=-2.5, which is small beside
  // the 40 dB asked for below.
  ASSERT_EQ(Host("process '" + Path("tone.wav") + "' '" + Path("plain.wav") + "'").status, 0);
  const HostRun filtered = Host("process --state '" + Path("filters.bin") + "' '" + Path("tone.wav") + "' '" + Path("cut.wav") + "'");
  ASSERT_EQ(filtered.status, 0) << filtered.out;
  SF_INFO info;
  const std::vector<double> plain = ReadWav(Path("plain.wav"), &info);
  const std::vector<double> cut = ReadWav(Path("cut.wav"), &info);
  ASSERT_EQ(plain.size(), tone.size());
  ASSERT_EQ(cut.size(), tone.size());
  double plainEnergy = 0, cutEnergy = 0;
  // The tone lasts one second; starting at half the samples skips the first 22050 frames, which
  // include the fade-in.
  for (size_t i = tone.size() / 2; i < tone.size(); ++i) {
    plainEnergy += plain[i] * plain[i];
    cutEnergy += cut[i] * cut[i];
  }
  // An unchanged tone would give about 44100 * 0.125 = 5512. The lower limit shows that the
  // reference is not silent, without which the ratio below would prove nothing.
  EXPECT_GT(plainEnergy, 1000.0);
  EXPECT_LT(cutEnergy, plainEnergy * 1e-4);  // more than 40 dB down
}

TEST_F(HostCommandsTest, ProcessGivesTheSameAudioForAnyBlockSizeAndReportsTheLatency) {
  ASSERT_EQ(Host("demo --out '" + Path("demo.wav") + "'").status, 0);
  // ZERO LATENCY with a filter, a gain and the gain protection at work: the block size changes nothing.
  const std::string settings = "--set 'Filter frequency 1=1000' --set Gain=6 --set 'Gain protection at=-6' ";
  std::vector<double> first;
  // The demo has 144000 frames: 1 is the smallest block, 7 and 333 do not match the usual powers
  // of two, and 100000 gives one large block and a rest of 44000.
  for (int block : {1, 7, 333, 512, 100000}) {
    const std::string out = Path("block" + std::to_string(block) + ".wav");
    const HostRun run = Host("process --block " + std::to_string(block) + " " + settings + "'" + Path("demo.wav") +
                             "' '" + out + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Latency: 0 samples"), std::string::npos) << run.out;
    // Samples, not bytes: the file's peak chunk carries the time it was written.
    SF_INFO info;
    const std::vector<double> samples = ReadWav(out, &info);
    ASSERT_FALSE(samples.empty());
    // An empty first means that this is the first pass. The ASSERT above guarantees that it is
    // filled then, so later passes do compare, and they compare exactly, with no tolerance.
    if (first.empty()) {
      first = samples;
    } else {
      EXPECT_EQ(samples, first) << block;
    }
  }
  const struct {
    const char* mode;
    const char* latency;
  } modes[] = {{"ZERO PHASE LOW", "Latency: 3072 samples"}, {"ZERO PHASE HIGH", "Latency: 9216 samples"},
               {"LINEAR PHASE MEDIUM", "Latency: none reported"}};
  for (const auto& m : modes) {
    // These modes run with a block of one sample, far shorter than the latencies they report. The
    // std::string in front is needed because a literal and a char pointer cannot be joined with +.
    const HostRun run = Host(std::string("process --block 1 --set 'Filter mode=") + m.mode + "' '" +
                             Path("demo.wav") + "' '" + Path("fir.wav") + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(m.latency), std::string::npos) << run.out;
  }
}

TEST_F(HostCommandsTest, InfoShowsTheAaxDescriptionAsTheHostReadsIt) {
  const HostRun text = Host("info --plugin '" + kAax + "'");
  ASSERT_EQ(text.status, 0) << text.out;
  // The two components match the configurations 2-1 and 3-2 from the first test: the side chain
  // channel counts as an input, so mono in plus side chain is 2 and stereo in plus side chain is
  // 3.
  for (const char* piece : {"AAX registration:   described (0)", "AAX effect 1:       Varomindel, Vrmd",
                            "Category:         1 (equaliser)", "Bundle id:        example.tolvaaudio.aax.Varomindel",
                            "Component 1:      mono in, mono out, 1-channel side chain",
                            "native EFN1 (0x45464E31), AudioSuite EFA1 (0x45464131)",
                            "Component 2:      stereo in, stereo out, 1-channel side chain",
                            "native EFN2 (0x45464E32), AudioSuite EFA2 (0x45464132)",
                            "manufacturer KwPt, product xqut",
                            "input \"Varomindel Midi\" (on), global \"GlobalMIDI\" channels 0xFFFF; transport \"Transport\"",
                            "Procedures:       create effect, create editor",
                            "AAX manufacturer:   Tolva Audio, Tolva Audio, KwPt", "AAX package:        version 1.6.0"}) {
    EXPECT_NE(text.out.find(piece), std::string::npos) << piece << "\n" << text.out;
  }
  EXPECT_EQ(text.out.find("Component 3"), std::string::npos);
  const HostRun json = Host("info --json --plugin '" + kAax + "'");
  ASSERT_EQ(json.status, 0) << json.out;
  // JSON gives the type ids in decimal, text in hexadecimal: 1162235441 is 0x45464E31 and
  // 1162232113 is 0x45464131, both of the first component.
  for (const char* piece : {"\"aaxDescription\":{\"result\":0,\"effects\":[{\"names\":[\"Varomindel\",\"Vrmd\"]",
                            "\"inputStem\":\"mono\",\"outputStem\":\"mono\",\"sideChain\":true",
                            "\"nativeTypeId\":1162235441,\"audioSuiteTypeId\":1162232113",
                            "\"packageVersion\":\"1.6.0\""}) {
    EXPECT_NE(json.out.find(piece), std::string::npos) << piece << "\n" << json.out;
  }
  // Only the AAX file registers a description.
  EXPECT_EQ(Host("info --plugin '" + kVst3 + "'").out.find("AAX"), std::string::npos);
}

}  // namespace
