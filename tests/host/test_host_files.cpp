// The files the host program reads and writes, run as a user runs it: no command writes over one of its own
// inputs or one output over another, outputs are files and are replaced only once all of them are complete (a
// failure or a signal leaves every old file and nothing else), only regular files are read, a WAV file cut short
// is read as far as it goes, an input that cannot be decoded, or read to the end its header gives, ends the
// command, and an MP3 whose length is only estimated is as long as its stream.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostProgram.h"

namespace {

namespace fs = std::filesystem;

class HostFilesTest : public HostProgramTest {
protected:
  HostFilesTest() : HostProgramTest("host_files") {}

  void SetUp() override {
    HostProgramTest::SetUp();
    for (const auto& entry : fs::directory_iterator(mScratch)) {
      if (entry.path().filename() != "appdata") fs::remove_all(entry.path());
    }
    // A stereo sine, half a second at 44.1 kHz.
    std::vector<double> samples;
    for (int i = 0; i < 22050; ++i) samples.insert(samples.end(), 2, 0.25 * std::sin(2.0 * std::numbers::pi * 440.0 * i / 44100.0));
    WriteWav(Path("in.wav"), 44100, 2, samples);
  }

  // A second of a mono sine with a little noise, so that a compressed file is not small.
  static std::vector<double> Second() {
    std::vector<double> samples(44100);
    uint32_t noise = 1;
    for (size_t i = 0; i < samples.size(); ++i) {
      noise = noise * 1664525u + 1013904223u;
      samples[i] = 0.4 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / 44100.0) +
                   0.05 * (static_cast<double>(noise) / 4294967296.0 - 0.5);
    }
    return samples;
  }

  // Second() in `format`.
  void WriteSecond(const std::string& name, int format) const { WriteWav(Path(name), 44100, 1, Second(), format); }

  // Second() as an MP3 at a constant bit rate; false when libsndfile here cannot write MP3.
  bool WriteConstantMp3(const std::string& name) const {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(Path(name).c_str(), SFM_WRITE, &info);
    if (!file) return false;
    int mode = SF_BITRATE_MODE_CONSTANT;
    sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    const std::vector<double> samples = Second();
    sf_writef_double(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return true;
  }

  // `tagged` without its first frame, an MPEG-1 layer III frame at 44.1 kHz holding the Info tag that counts the
  // stream's frames, as `untagged`: libsndfile then estimates the length from the file's size and the next frame.
  void CutFirstFrame(const std::string& tagged, const std::string& untagged) const {
    const std::vector<uint8_t> bytes = ReadBytes(Path(tagged));
    ASSERT_GT(bytes.size(), 4u);
    ASSERT_TRUE(bytes[0] == 0xFF && (bytes[1] & 0xFE) == 0xFA) << "no MPEG-1 layer III frame first";
    constexpr int kKbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    ASSERT_TRUE(bytes[2] >> 4 < 15 && (bytes[2] >> 2 & 3) == 0) << "not 44.1 kHz at a listed bit rate";
    const size_t frameBytes = 144 * 1000 * kKbps[bytes[2] >> 4] / 44100 + (bytes[2] >> 1 & 1);
    ASSERT_LT(frameBytes, bytes.size());
    ASSERT_NE(std::string(bytes.begin(), bytes.begin() + frameBytes).find("Info"), std::string::npos);
    WriteBytes(Path(untagged), std::vector<uint8_t>(bytes.begin() + frameBytes, bytes.end()));
  }

  // The first line of a run that is no message of the host's (a decoder's, which prints by itself); empty for none.
  static std::string ForeignLine(const HostRun& run) {
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("varomindel-host: ", 0) != 0) return line;
    }
    return "";
  }

  // The names in the scratch folder, the plug-in's data folder aside.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(mScratch)) names.insert(entry.path().filename().string());
    names.erase("appdata");
    return names;
  }

  // Each entry of the scratch folder (the plug-in's data folder aside) with what it holds: a regular file's bytes, a
  // link's target or the kind of the rest. A FIFO is not opened.
  std::map<std::string, std::string> Entries() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(mScratch)) {
      const fs::file_status status = entry.symlink_status();
      std::string& what = entries[entry.path().filename().string()];
      if (fs::is_symlink(status)) {
        what = "link to " + fs::read_symlink(entry.path()).string();
      } else if (fs::is_regular_file(status)) {
        const std::vector<uint8_t> bytes = ReadBytes(entry.path().string());
        what.assign(bytes.begin(), bytes.end());
      } else {
        what = "kind " + std::to_string(static_cast<int>(status.type()));
      }
    }
    entries.erase("appdata");
    return entries;
  }

  // The names whose entry was added, removed or changed since `before`.
  std::set<std::string> ChangedSince(const std::map<std::string, std::string>& before) const {
    const std::map<std::string, std::string> now = Entries();
    std::set<std::string> changed;
    for (const auto& [name, what] : before) {
      if (!now.count(name) || now.at(name) != what) changed.insert(name);
    }
    for (const auto& entry : now) {
      if (!before.count(entry.first)) changed.insert(entry.first);
    }
    return changed;
  }
};

// Every output is checked before anything is written, against the inputs and against the other outputs, and is
// refused unless it is a file in a folder that can be written: the host replaces an output by renaming a new file
// over it, which would turn a device or a FIFO into a plain file, and a descriptor path names whatever the host
// itself has open there when it writes (by then descriptor 3 reads the input).
TEST_F(HostFilesTest, OutputsAreCheckedTogetherBeforeAnythingIsWritten) {
  ASSERT_EQ(InScratch("cp in.wav o.wav && cp in.wav side.wav && ln -s o.wav link.wav && ln o.wav hard.wav && "
                      "ln -s in.wav in-link.wav && ln in.wav in-hard.wav && mkdir sub && mkfifo fifo && "
                      "$H save-state --out state.bin").status, 0);
  // A device of its own where this test may make one (as root), so that a fault replaces no real one.
  const bool device = ::mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  WriteText("events.txt", "frames 1\n");
  WriteText("input.json", R"({"instances": [{"name": "a", "input": "in.wav", "output": "in-link.wav"}]})");
  WriteText("same.json", R"({"instances": [{"name": "a", "output": "o.wav"}, {"name": "b", "output": "link.wav"}]})");
  WriteText("fifo.json", R"({"instances": [{"name": "a", "output": "a.wav"}, {"name": "b", "output": "fifo"}]})");
  WriteText("nodir.json",
            R"({"instances": [{"name": "a", "output": "a.wav"}, {"name": "b", "output": "nodir/b.wav"}]})");
  const struct {
    const char* command;
    int status;
    const char* message;
  } kCases[] = {
      // An output that is an input, by one name or another.
      {"$H process in.wav in.wav", 2, "writing it would destroy it"},
      {"$H process ./in.wav in.wav", 2, "writing it would destroy it"},
      {"$H process in.wav in-link.wav", 2, "writing it would destroy it"},
      {"$H process in-hard.wav \"$PWD/in.wav\"", 2, "writing it would destroy it"},
      {"$H process --save-state in.wav in.wav out.wav", 2, "writing it would destroy it"},
      {"$H process --state state.bin --save-state ./state.bin in.wav out.wav", 2, "writing it would destroy it"},
      {"$H save-state --state state.bin --out state.bin", 2, "writing it would destroy it"},
      {"$H render-editor --events events.txt --out events.txt", 2, "writing it would destroy it"},
      {"$H render-editor --in in.wav --controls in-link.wav --out out.png", 2, "writing it would destroy it"},
      {"$H session input.json", 2, "writing it would destroy it"},
      // Two outputs on one file, by one name or two, existing or not.
      {"$H process --save-state o.wav in.wav o.wav", 2, "o.wav is both the output and the state afterwards"},
      {"$H process --save-state link.wav in.wav o.wav", 2, "link.wav is the same file as the output o.wav"},
      {"$H process --save-state hard.wav in.wav o.wav", 2, "hard.wav is the same file as the output o.wav"},
      {"$H process --save-state sub/../new.wav in.wav new.wav", 2, "the one would overwrite the other"},
      {"$H render-editor --out c.png --controls c.png", 2, "c.png is both the picture and the controls"},
      {"$H render-editor --out c.png --save-state ./c.png", 2, "the one would overwrite the other"},
      {"$H render-editor --out o.png --controls c.json --save-state \"$PWD/c.json\"", 2, "the one would overwrite"},
      {"$H session same.json", 2, "the same file as the output of instance a"},
      // Descriptor paths, whatever the descriptor is: the input's or the side chain's by the time of writing (wrong
      // use); a standard stream is the caller's, and refused for what it is.
      {"$H process --set Gain=-20 in.wav /proc/self/fd/3", 2, "it is descriptor 3"},
      {"$H process in.wav /dev/fd/3", 2, "it is descriptor 3"},
      {"exec $H process in.wav /proc/$$/fd/3", 2, "it is descriptor 3"},
      {"$H process --save-state /proc/self/fd/3 in.wav o.wav", 2, "it is descriptor 3"},
      {"$H process --save-state /dev/fd/3 in.wav o.wav", 2, "it is descriptor 3"},
      {"$H process --sidechain side.wav in.wav /proc/self/fd/4", 2, "it is descriptor 4"},
      {"$H process --sidechain side.wav in.wav /dev/fd/4", 2, "it is descriptor 4"},
      {"$H process in.wav /dev/stdout", 1, "it is descriptor 1 (standard output), a FIFO"},
      // No regular file, and no file at all. The bound only keeps a fault that opens the FIFO from hanging the test.
      {"timeout 300 $H process in.wav fifo", 1, "cannot write fifo: it is a FIFO, not a regular file"},
      {"timeout 300 $H save-state --out fifo", 1, "it is a FIFO"},
      {"timeout 300 $H process --save-state fifo in.wav o.wav", 1, "it is a FIFO"},
      {"timeout 300 $H render-editor --out o.png --controls fifo", 1, "it is a FIFO"},
      {"timeout 300 $H demo --out fifo", 1, "it is a FIFO"},
      {"timeout 300 $H session fifo.json", 1, "it is a FIFO"},
      {"$H save-state --out null", 1, "cannot write null: it is a device, not a regular file"},
      {"$H process in.wav null", 1, "it is a device"},
      {"$H render-editor --out null", 1, "it is a device"},
      {"$H process in.wav sub", 1, "cannot write sub: it is a folder"},
      {"$H process in.wav -", 2, "'-' for the output would be standard output"},
      {"$H save-state --out -", 2, "would be standard output"},
      {"$H render-editor --out o.png --save-state -", 2, "would be standard output"},
      // A second output that cannot be written, found before the first is.
      {"$H process --save-state nodir/s.bin in.wav o.wav", 1, "cannot write nodir/s.bin: its folder nodir: No such"},
      {"$H process --save-state in.wav/s.bin in.wav o.wav", 1, "its folder in.wav: Not a directory"},
      {"$H render-editor --out o.png --controls nodir/c.json", 1, "cannot write nodir/c.json"},
      {"$H render-editor --out o.png --save-state nodir/s.bin", 1, "cannot write nodir/s.bin"},
      {"$H session nodir.json", 1, "nodir/b.wav: its folder"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command);
    if (!device && std::strstr(c.command, "null")) continue;
    const std::map<std::string, std::string> before = Entries();
    const HostRun run = InScratch(c.command);
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_TRUE(Has(run, c.message)) << run.out;
    EXPECT_EQ(ChangedSince(before), std::set<std::string>{});
  }
}

// A write that fails half-way (a full disk; here a file-size limit) leaves the old file as it was and no
// temporary file behind.
TEST_F(HostFilesTest, AFailedWriteLeavesTheOldFileWholeAndNothingBehind) {
  ASSERT_EQ(Host("info").status, 0);  // the plug-in's factory presets are in place before the limit
  WriteText("session.json", R"({"instances": [{"name": "a", "input": "in.wav", "output": "old"}]})");
  const std::vector<uint8_t> old(3000, 0x5A);
  for (const char* command : {"$H save-state --set Gain=-3 --out old", "$H process in.wav old",
                              "$H process --format s16 in.wav old", "$H render-editor --out old",
                              "$H demo --out old", "$H session session.json"}) {
    SCOPED_TRACE(command);
    WriteBytes(Path("old"), old);
    const std::set<std::string> names = Names();
    // 1 KiB at most per file, and a write past it an error instead of the signal that would end the program.
    const HostRun run = InScratch(std::string("trap '' XFSZ; ulimit -f 2; ") + command);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(Has(run, "cannot write")) << run.out;
    EXPECT_EQ(ReadBytes(Path("old")), old);
    EXPECT_EQ(Names(), names);
  }
  // Without the limit the file is replaced, and keeps its permissions.
  ASSERT_EQ(::chmod(Path("old").c_str(), 0640), 0);
  ASSERT_EQ(InScratch("$H save-state --out old").status, 0);
  EXPECT_NE(ReadBytes(Path("old")), old);
  EXPECT_EQ(fs::status(Path("old")).permissions(), fs::perms(0640));
}

// The outputs of one command replace their targets together, once all of them are complete: one that fails (here
// at a file-size limit that the others fit under) leaves the others' old files too.
TEST_F(HostFilesTest, AnOutputThatFailsLeavesEveryOutputOfItsCommandAsItWas) {
  ASSERT_EQ(Host("info").status, 0);  // the plug-in's factory presets are in place before the limit
  WriteWav(Path("short.wav"), 44100, 1, std::vector<double>(200, 0.125));
  WriteText("two.json", R"({"instances": [{"name": "a", "input": "short.wav", "output": "a.wav"},
                                            {"name": "b", "output": "b.wav"}]})");
  const struct {
    const char* command;
    std::vector<std::string> outputs;  // the one that fails last
  } kCases[] = {
      {"$H process --save-state state.bin short.wav out.wav", {"out.wav", "state.bin"}},
      {"$H render-editor --size 320x240 --out out.png --controls controls.json", {"out.png", "controls.json"}},
      {"$H render-editor --size 320x240 --out out.png --save-state state.bin --controls controls.json",
       {"out.png", "state.bin", "controls.json"}},
      {"$H session two.json", {"a.wav", "b.wav"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command);
    // A limit, in the shell's blocks of 512 bytes, that every output but the last fits under.
    ASSERT_EQ(InScratch(c.command).status, 0);
    uintmax_t most = 0;
    for (size_t i = 0; i + 1 < c.outputs.size(); ++i) most = std::max(most, fs::file_size(Path(c.outputs[i])));
    const uintmax_t blocks = most / 512 + 1;
    ASSERT_GT(fs::file_size(Path(c.outputs.back())), blocks * 512);
    for (const std::string& output : c.outputs) WriteText(output, "old " + output);
    const std::map<std::string, std::string> before = Entries();
    // A write past the limit an error instead of the signal that would end the program.
    const HostRun run = InScratch("trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; " + c.command);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(Has(run, "cannot write " + c.outputs.back() + ": File too large")) << run.out;
    EXPECT_EQ(ChangedSince(before), std::set<std::string>{});
  }
}

// Ctrl-C, a kill or a hang-up during a bounce ends the program as the signal does, and takes the temporary file
// with it; the target stays as it was.
TEST_F(HostFilesTest, ASignalDuringABounceLeavesTheTargetAsItWasAndNoTemporaryFile) {
  WriteText("out.wav", "old");
  const auto temporaryBytes = [this]() -> uintmax_t {
    for (const auto& entry : fs::directory_iterator(mScratch)) {
      if (entry.path().filename().string().rfind(".out.wav.tmp", 0) == 0) return entry.file_size();
    }
    return 0;
  };
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const std::map<std::string, std::string> before = Entries();
    // The child takes each signal's default action whatever this process ignores (a background job ignores
    // SIGINT), and prints nothing here.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // An hour of silence after the input: the bounce is still running long after its output has begun.
    const std::string in = Path("in.wav"), out = Path("out.wav");
    const char* argv[] = {VAROMINDEL_HOST_BIN, "process", "--tail", "3600", in.c_str(), out.c_str(), nullptr};
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, VAROMINDEL_HOST_BIN, &actions, &attributes, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    bool ended = false;
    while (!ended && temporaryBytes() < 65536) {
      ended = ::waitpid(pid, &status, WNOHANG) == pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(ended) << "the bounce ended before it could be interrupted";
    ASSERT_EQ(::kill(pid, signal), 0);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(ChangedSince(before), std::set<std::string>{});
    // What a fault left would be taken for the next run's file.
    for (const std::string& name : Names()) {
      if (name != "in.wav" && name != "out.wav") fs::remove(Path(name));
    }
  }
}

// The temporary file's name is made from the target's, cut where the target's name is long: every name the folder
// takes can be written.
TEST_F(HostFilesTest, NamesAsLongAsTheFolderTakesAreWritten) {
  std::string accented;
  for (int i = 0; i < 125; ++i) accented += "\u00e9";
  const std::string kNames[] = {std::string(246, 'a') + ".wav", std::string(251, 'b') + ".wav", accented + ".wav"};
  for (const std::string& name : kNames) {
    for (const std::string command : {"process in.wav ", "save-state --out "}) {
      SCOPED_TRACE(std::to_string(name.size()) + " bytes, " + command);
      const HostRun run = InScratch("$H " + command + name);
      EXPECT_EQ(run.status, 0) << run.out;
      EXPECT_EQ(Names(), (std::set<std::string>{"in.wav", name}));
      fs::remove(Path(name));
    }
  }
}

// The sizes in a WAV file's header count 32 bits: an output longer than 4 GiB is refused before the bounce, in every
// format, instead of a file whose header is wrapped (integer) or a failure after the bounce (float).
TEST_F(HostFilesTest, AnOutputPastTheFourGibibytesOfAWavFileIsRefusedBeforeTheBounce) {
  WriteWav(Path("fast.wav"), 384000, 2, std::vector<double>(2000, 0.0));
  // So long that its frame count would be negative as a 32-bit number.
  WriteText("long.json", R"({"rate": 1536000, "seconds": 2000, "instances": [{"output": "out.wav"}]})");
  WriteText("out.wav", "old");
  for (const char* command : {"$H process --format s16 --tail 3600 fast.wav out.wav",
                              "$H process --format s24 --tail 1900 fast.wav out.wav",
                              "$H process --format f32 --tail 1500 fast.wav out.wav",
                              "$H process --format f64 --tail 700 fast.wav out.wav", "$H session long.json"}) {
    SCOPED_TRACE(command);
    const std::map<std::string, std::string> before = Entries();
    // The limit (8 MiB) only ends a run that does not refuse soon, instead of gigabytes later.
    const HostRun run = InScratch(std::string("trap '' XFSZ; ulimit -f 16384; ") + command);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(Has(run, "more than the 4 GiB a WAV file can hold")) << run.out;
    EXPECT_FALSE(Has(run, "Processed")) << run.out;
    EXPECT_EQ(ChangedSince(before), std::set<std::string>{});
  }
}

// A FIFO in a file's place would block the open for ever: it is refused at once, as a device or a folder is.
TEST_F(HostFilesTest, OnlyRegularFilesAreRead) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directories(Path("folder"));
  for (const char* command : {"$H process --state fifo in.wav out.wav", "$H process fifo out.wav",
                              "$H process --sidechain fifo in.wav out.wav", "$H process --midi fifo in.wav out.wav",
                              "$H process --state /dev/zero in.wav out.wav", "$H process folder out.wav",
                              "$H info --plugin fifo", "$H analyse fifo", "$H session fifo",
                              "$H render-editor --events fifo --out out.png", "$H render-editor --in fifo --out out.png"}) {
    SCOPED_TRACE(command);
    // The bound only keeps a fault from hanging the test; a refusal is immediate.
    const HostRun run = InScratch(std::string("timeout 300 ") + command);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(Has(run, "not a regular file")) << run.out;
  }
}

TEST_F(HostFilesTest, AWavFileCutShortIsReadAsFarAsItGoesWithAWarning) {
  std::vector<double> mono(4800, 0.125);
  WriteWav(Path("whole.wav"), 48000, 1, mono, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  std::vector<uint8_t> bytes = ReadBytes(Path("whole.wav"));
  const size_t header = bytes.size() - 2 * mono.size();
  bytes.resize(header + 2 * 1000);
  WriteBytes(Path("cut.wav"), bytes);
  const struct {
    const char* file;
    int frames;
    bool warned;
  } kCases[] = {{"whole.wav", 4800, false}, {"cut.wav", 1000, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const HostRun run = Host("process '" + Path(c.file) + "' '" + Path("out.wav") + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Has(run, "warning: " + Path(c.file) +
                                ": the header promises 9600 bytes of audio, the file holds 2000; reading the 1000 "
                                "frames there are"),
              c.warned)
        << run.out;
    SF_INFO info;
    EXPECT_EQ(ReadWav(Path("out.wav"), &info).size(), static_cast<size_t>(c.frames));
  }
}

// An input that stops before the length its header gives (damaged in the middle, cut short, or with a header that
// promises more) ends every command that reads it, naming the file and where reading stopped, with every target as
// it was: reading on in silence would hand out a file that only sounds whole.
TEST_F(HostFilesTest, AnInputThatStopsBeforeItsEndEndsTheCommandAndLeavesTheTargets) {
  constexpr int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  WriteSecond("whole.flac", kFlac);
  const std::vector<uint8_t> flac = ReadBytes(Path("whole.flac"));
  std::vector<uint8_t> bytes = flac;
  for (size_t i = 0; i < 4000; ++i) bytes[bytes.size() / 3 + i] = static_cast<uint8_t>(i * 37 + 11);
  WriteBytes(Path("garbage.flac"), bytes);
  WriteBytes(Path("cut.flac"), std::vector<uint8_t>(flac.begin(), flac.begin() + flac.size() * 6 / 10));
  // Twice the frames in the stream information: its 36-bit sample count ends the block's 18th byte, after "fLaC"
  // and the block's head.
  bytes = flac;
  uint64_t field = 0;
  for (int i = 0; i < 5; ++i) field = field << 8 | bytes[8 + 13 + i];
  ASSERT_EQ(field & 0xFFFFFFFFFull, 44100u);
  field += 44100;
  for (int i = 4; i >= 0; --i, field >>= 8) bytes[8 + 13 + i] = static_cast<uint8_t>(field);
  WriteBytes(Path("long.flac"), bytes);
  // The MP3 decoder skips a damaged frame and finds the next one: the file decodes shorter than it is.
  WriteSecond("whole.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
  bytes = ReadBytes(Path("whole.mp3"));
  for (size_t i = 0; i < 200; ++i) bytes[bytes.size() / 2 + i] = static_cast<uint8_t>(i * 37 + 11);
  WriteBytes(Path("broken.mp3"), bytes);
  // A stream whose length is counted, cut in its last frame: by less than the 1% at which the decoder warns of the
  // count. Its length is exact, so the decoder's end before it is no end.
  ASSERT_TRUE(WriteConstantMp3("tagged.mp3"));
  bytes = ReadBytes(Path("tagged.mp3"));
  bytes.resize(bytes.size() - 50);
  WriteBytes(Path("cut.mp3"), bytes);
  // The same after an ID3v2 tag of 20 bytes of padding.
  const uint8_t kId3[] = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 20};
  bytes.insert(bytes.begin(), 20, 0);
  bytes.insert(bytes.begin(), std::begin(kId3), std::end(kId3));
  WriteBytes(Path("cut-id3.mp3"), bytes);
  // A stream whose length is only estimated, damaged: the decoder's end, after its complaint, is no end either.
  ASSERT_NO_FATAL_FAILURE(CutFirstFrame("tagged.mp3", "untagged.mp3"));
  bytes = ReadBytes(Path("untagged.mp3"));
  for (size_t i = 0; i < 200; ++i) bytes[bytes.size() / 2 + i] = static_cast<uint8_t>(i * 37 + 11);
  WriteBytes(Path("broken-untagged.mp3"), bytes);
  WriteWav(Path("main.wav"), 44100, 2, std::vector<double>(2 * 44100, 0.0));
  WriteText("session.json", R"({"instances": [{"input": "garbage.flac", "output": "out.wav"}]})");
  WriteText("out.wav", "old");
  WriteText("out.png", "old");
  const struct {
    const char* command;
    const char* message;
  } kCases[] = {
      {"$H process garbage.flac out.wav", "cannot read garbage.flac at "},
      {"$H process --save-state state.bin garbage.flac out.wav", "cannot read garbage.flac at "},
      {"$H process --sidechain garbage.flac main.wav out.wav", "cannot read garbage.flac at "},
      {"$H analyse garbage.flac", "cannot read garbage.flac at "},
      {"$H session session.json", "cannot read garbage.flac at "},
      {"$H render-editor --in garbage.flac --out out.png", "cannot read garbage.flac at "},
      // The bound only keeps a fault that opens a window from hanging the test.
      {"timeout 60 $H run garbage.flac", "cannot read garbage.flac at "},
      {"$H process cut.flac out.wav", "cannot read cut.flac at "},
      {"$H process long.flac out.wav",
       "cannot read long.flac at 1.000 s (frame 44100 of 88200): the file ends there, before the length its header "
       "gives"},
      {"$H process broken.mp3 out.wav", "cannot read broken.mp3 at "},
      {"$H process cut.mp3 out.wav", "cannot read cut.mp3 at "},
      {"$H process cut-id3.mp3 out.wav", "cannot read cut-id3.mp3 at "},
      {"$H process broken-untagged.mp3 out.wav", "cannot read broken-untagged.mp3 at "},
      {"$H analyse broken-untagged.mp3", "cannot read broken-untagged.mp3 at "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command);
    const std::map<std::string, std::string> before = Entries();
    const HostRun run = InScratch(c.command);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(Has(run, c.message)) << run.out;
    EXPECT_FALSE(Has(run, "Processed")) << run.out;
    EXPECT_EQ(ForeignLine(run), "");
    EXPECT_EQ(ChangedSince(before), std::set<std::string>{});
  }
  // The same files whole go through.
  EXPECT_EQ(InScratch("$H process whole.flac out.wav").status, 0);
  EXPECT_EQ(InScratch("$H process whole.mp3 out.wav").status, 0);
  EXPECT_EQ(InScratch("$H process tagged.mp3 out.wav").status, 0);
}

// An MP3 stream whose first frame does not count its frames has a length libsndfile estimates from the file's size
// and that frame's bit rate, and a constant-rate one decodes to a little less (the encoder's delay and padding are
// not cut). Where it ends cleanly is its end: every command reads it as that long, with a note, and a bounce lines up
// with it as with the same audio in a WAV file.
TEST_F(HostFilesTest, AnMp3WhoseLengthIsEstimatedIsAsLongAsItsStream) {
  if (!WriteConstantMp3("tagged.mp3")) GTEST_SKIP() << "libsndfile here writes no MP3: " << sf_strerror(nullptr);
  ASSERT_NO_FATAL_FAILURE(CutFirstFrame("tagged.mp3", "untagged.mp3"));

  // What libsndfile decodes, against the length it gives, and the same audio as a WAV file.
  SF_INFO info{};
  SNDFILE* file = sf_open(Path("untagged.mp3").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  std::vector<double> decoded(static_cast<size_t>(info.frames));
  decoded.resize(static_cast<size_t>(sf_readf_double(file, decoded.data(), info.frames)));
  sf_close(file);
  const long long frames = static_cast<long long>(decoded.size());
  ASSERT_LT(frames, info.frames) << "the estimate is not longer than the stream";
  WriteWav(Path("decoded.wav"), 44100, 1, decoded, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
  WriteWav(Path("long.wav"), 44100, 2, std::vector<double>(2 * 88200, 0.1));
  WriteText("session.json", R"({"instances": [{"input": "untagged.mp3", "output": "out.wav"}]})");
  const std::string note = "note: untagged.mp3 holds " + std::to_string(frames) + " frames, fewer than the " +
                           std::to_string(info.frames) + " estimated from its size and bit rate";

  const struct {
    const char* options;
    long long tail;  // frames after the input
  } kBounces[] = {
      {"", 0},
      {"--set 'Filter mode=ZERO PHASE LOW' --tail 0.1", 4410},
      {"--raw --block 333", 0},
  };
  for (const auto& c : kBounces) {
    SCOPED_TRACE(c.options);
    const std::string process = std::string("$H process --format f64 ") + c.options + " ";
    const HostRun run = InScratch(process + "untagged.mp3 out.wav");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Has(run, note)) << run.out;
    EXPECT_TRUE(Has(run, "Processed " + std::to_string(frames + c.tail) + " frames")) << run.out;
    ASSERT_EQ(InScratch(process + "decoded.wav wav-out.wav").status, 0);
    const std::vector<double> out = ReadWav(Path("out.wav"), &info);
    EXPECT_EQ(static_cast<long long>(out.size()), frames + c.tail);
    EXPECT_TRUE(out == ReadWav(Path("wav-out.wav"), &info)) << "the bounce differs from the WAV file's";
  }

  const auto seconds = [](long long count) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(count) / 44100.0);
    return std::string(text);
  };
  const struct {
    const char* command;
    std::string says;
  } kReaders[] = {
      // The side chain ends before the main input does.
      {"$H process --sidechain untagged.mp3 long.wav out.wav", "Processed 88200 frames"},
      {"$H analyse untagged.mp3", "1 channel(s) at 44100 Hz, " + seconds(frames)},
      {"$H session session.json", std::to_string(frames) + " frames in blocks"},
      {"$H render-editor --in untagged.mp3 --out out.png", "(" + std::to_string(frames) + " frames at 44100 Hz"},
  };
  for (const auto& c : kReaders) {
    SCOPED_TRACE(c.command);
    const HostRun run = InScratch(c.command);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Has(run, note)) << run.out;
    EXPECT_TRUE(Has(run, c.says)) << run.out;
  }
}

// A file that is there but is no audio libsndfile can decode says so, with the reason; the MP3 decoder's own lines
// (it prints them itself) stay off the terminal, and libsndfile's "File does not exist" for a file it could not
// decode is not passed on.
TEST_F(HostFilesTest, AFileThatCannotBeDecodedSaysWhyAndTheDecodersOwnLinesStayOff) {
  WriteText("text.wav", "no audio here\n");
  WriteText("empty.wav", "");
  WriteSecond("whole.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
  // Part of the first frame.
  std::vector<uint8_t> bytes = ReadBytes(Path("whole.mp3"));
  bytes.resize(300);
  WriteBytes(Path("song.wav"), bytes);
  const struct {
    const char* command;
    const char* message;
  } kCases[] = {
      {"$H process missing.wav out.wav", "cannot read missing.wav: No such file or directory\n"},
      {"$H process text.wav out.wav", "cannot decode text.wav: Format not recognised.\n"},
      {"$H process empty.wav out.wav", "cannot decode empty.wav: Format not recognised.\n"},
      {"$H process song.wav out.wav", "cannot decode song.wav: "},
      {"$H analyse song.wav", "cannot decode song.wav: "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command);
    const HostRun run = InScratch(c.command);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(Has(run, c.message)) << run.out;
    EXPECT_FALSE(Has(run, "does not exist")) << run.out;
    EXPECT_EQ(ForeignLine(run), "");
  }
}

}  // namespace
