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
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "host/FileSafety.h"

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

  // Whether a file whose name begins with `prefix` is in the scratch folder (or `folder` in it), with at least
  // `bytes` bytes.
  bool HasFile(const std::string& prefix, uintmax_t bytes = 0, const std::string& folder = "") const {
    for (const auto& entry : fs::directory_iterator(mScratch / folder)) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0 && entry.file_size() >= bytes) return true;
    }
    return false;
  }

  // Removes every file of the scratch folder whose name begins with `prefix`.
  void RemoveFiles(const std::string& prefix) const {
    for (const auto& entry : fs::directory_iterator(mScratch)) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0) fs::remove(entry.path());
    }
  }

  // The host program with `args` (file names relative to the scratch folder), running while the caller goes on,
  // with what it prints in Log(), or into `output` when that is given (a descriptor the child takes as its standard
  // output and error). Each signal that ends a program takes its default action in it, whatever this process
  // ignores (a background job ignores SIGINT), and a signal's core is not written.
  pid_t Spawn(const std::vector<std::string>& args, int output = -1) const {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : EndingSignals()) sigaddset(&signals, signal);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0) {
      posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, LogPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, mScratch.c_str());
    std::vector<std::string> all = {VAROMINDEL_HOST_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    pid_t pid = -1;
    if (posix_spawn(&pid, VAROMINDEL_HOST_BIN, &actions, &attributes, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
  }

  // Waits until a file whose name begins with `prefix` has `bytes` bytes, while `pid` runs: false when it ended.
  bool WhileRunning(pid_t pid, const std::string& prefix, uintmax_t bytes = 0, const std::string& folder = "") const {
    int status = 0;
    while (!HasFile(prefix, bytes, folder)) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::string LogPath() const { return mScratch.string() + ".log"; }
  std::string Log() const {
    const std::vector<uint8_t> bytes = ReadBytes(LogPath());
    return std::string(bytes.begin(), bytes.end());
  }

  // Every signal whose default action ends a program and that a program can catch, but those of a programming
  // fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), which the host leaves alone.
  static std::vector<int> EndingSignals() {
    std::vector<int> signals = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGSTKFLT,
                                SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
    return signals;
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

// Every signal that ends the program and can be caught (Ctrl-C, a kill, a hang-up, a closed pipe, a timer, a limit)
// ends it during a bounce as the signal does, and takes the temporary files with it, and the second names that
// keep the old files of a command with two outputs: the targets stay as they were.
TEST_F(HostFilesTest, ASignalDuringABounceLeavesTheTargetAsItWasAndNoTemporaryFile) {
  WriteText("out.wav", "old");
  WriteText("st.bin", "old");
  // The real-time signals are handled as one range: its ends stand for it.
  std::vector<int> signals = EndingSignals();
  signals.erase(std::remove_if(signals.begin(), signals.end(),
                               [](int signal) { return signal > SIGRTMIN && signal < SIGRTMAX; }),
                signals.end());
  for (const int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    const std::map<std::string, std::string> before = Entries();
    // An hour of silence after the input: the bounce is still running long after its output has begun.
    const pid_t pid = Spawn({"process", "--tail", "3600", "--save-state", "st.bin", "in.wav", "out.wav"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WhileRunning(pid, ".out.wav.tmp", 65536)) << "the bounce ended before it could be interrupted";
    ASSERT_EQ(::kill(pid, signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(ChangedSince(before), std::set<std::string>{});
    // What a fault left would be taken for the next run's file.
    RemoveFiles(".out.wav.");
    RemoveFiles(".st.bin.");
  }
}

// A warning written into a pipe whose reader is gone ends the program by SIGPIPE, which takes the temporary file
// with it; closed standard streams are no files the program writes into, so its output is as with them open.
TEST_F(HostFilesTest, AClosedStandardStreamLeavesNothingBehindAndNothingInTheOutput) {
  const std::map<std::string, std::string> before = Entries();
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  ::close(pipe[0]);
  const pid_t pid = Spawn({"process", "--set", "Gain=99", "in.wav", "out.wav"}, pipe[1]);
  ::close(pipe[1]);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
  EXPECT_EQ(ChangedSince(before), std::set<std::string>{});

  ASSERT_EQ(InScratch("$H process --set Gain=99 in.wav open.wav").status, 0);
  const HostRun closed = InScratch("$H process --set Gain=99 in.wav closed.wav >&- 2>&-");
  EXPECT_EQ(closed.status, 0);
  EXPECT_EQ(ReadBytes(Path("closed.wav")), ReadBytes(Path("open.wav")));
  EXPECT_EQ(Names(), (std::set<std::string>{"in.wav", "open.wav", "closed.wav"}));
}

// A run ended by SIGKILL leaves its temporary file; a later run that gets the same process number takes another name.
TEST_F(HostFilesTest, ATemporaryNameAnEarlierRunLeftIsPassedOver) {
  const HostRun run = InScratch("echo stale >.out.wav.tmp$$-0 && echo stale >.out.wav.tmp$$-1 && "
                                "exec $H process in.wav out.wav");
  EXPECT_EQ(run.status, 0) << run.out;
  SF_INFO info;
  EXPECT_EQ(ReadWav(Path("out.wav"), &info).size(), 44100u);
  EXPECT_EQ(Names().size(), 4u);
  for (const std::string& name : Names()) {
    if (name.rfind(".out.wav.tmp", 0) == 0) {
      EXPECT_EQ(ReadBytes(Path(name)).size(), 6u) << name;
    }
  }
}

// An empty name names no file, wherever a file is named: wrong use, with nothing touched (before, the output's empty
// name crashed the program, and an empty optional one wrote nothing and said nothing).
TEST_F(HostFilesTest, AnEmptyFileNameIsWrongUseAndTouchesNothing) {
  WriteText("st.bin", "old");
  WriteText("empty.json", R"({"instances": [{"input": "in.wav", "output": ""}]})");
  const struct {
    const char* command;
    const char* message;
  } kCases[] = {
      {"$H process in.wav ''", "an empty file name for OUT"},
      {"$H process --save-state st.bin in.wav ''", "an empty file name for OUT"},
      {"$H process '' o.wav", "an empty file name for IN"},
      {"$H process --save-state '' in.wav o.wav", "an empty file name for --save-state"},
      {"$H process --sidechain '' in.wav o.wav", "an empty file name for --sidechain"},
      {"$H process --midi '' in.wav o.wav", "an empty file name for --midi"},
      {"$H process --plugin '' in.wav o.wav", "an empty file name for --plugin"},
      {"$H process --state '' in.wav o.wav", "an empty file name for --state"},
      {"$H save-state --out ''", "an empty file name for --out"},
      {"$H demo --out ''", "an empty file name for --out"},
      {"$H render-editor --out ''", "an empty file name for --out"},
      {"$H render-editor --out o.png --controls ''", "an empty file name for --controls"},
      {"$H render-editor --out o.png --save-state ''", "an empty file name for --save-state"},
      {"$H render-editor --out o.png --events ''", "an empty file name for --events"},
      {"$H render-editor --out o.png --in ''", "an empty file name for --in"},
      {"$H analyse ''", "an empty file name for IN"},
      {"$H session ''", "an empty file name for FILE"},
      {"$H session --midi '' empty.json", "an empty file name for --midi"},
      {"$H session empty.json", "output: wants a non-empty text"},
      {"$H presets show ''", "an empty file name for FILE"},
      {"$H presets show --plugin '' st.bin", "an empty file name for --plugin"},
      // The bound only keeps a fault that opens the window from holding the test.
      {"timeout 60 $H run ''", "an empty file name for IN"},
      {"timeout 60 $H run --midi ''", "an empty file name for --midi"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command);
    const std::map<std::string, std::string> before = Entries();
    const HostRun run = InScratch(c.command);
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(Has(run, c.message)) << run.out;
    EXPECT_EQ(ChangedSince(before), std::set<std::string>{});
  }
}

// A command's targets are replaced all or none: when a rename fails after others succeeded (here its temporary
// file is taken away while the command is stopped before its renames; as root also an append-only target, which
// no rename may replace), the targets renamed before it get their old files back, or none there was. What cannot
// be put back (its old file's second name taken away too) is named as new.
TEST_F(HostFilesTest, ATargetThatCannotBeReplacedLeavesEveryTargetOfItsCommandAsItWas) {
  const bool root = ::geteuid() == 0;
  const struct {
    const char* name;
    bool oldOut, oldState;
    std::vector<std::string> takenAway;  // files whose names begin so, taken away while the command is stopped
    bool appendOnlyState;
    const char* message;
    std::set<std::string> changed;
  } kCases[] = {
      {"both there", true, true, {".st.bin.tmp"}, false,
       "cannot write st.bin: No such file or directory; what was there is left as it was", {}},
      {"neither there", false, false, {".st.bin.tmp"}, false, "what was there is left as it was", {}},
      {"only the state there", false, true, {".st.bin.tmp"}, false, "what was there is left as it was", {}},
      {"append-only state", true, true, {}, true,
       "cannot write st.bin: Operation not permitted; what was there is left as it was", {}},
      {"the old output's second name taken away", true, true, {".out.wav.old", ".st.bin.tmp"}, false,
       "cannot write st.bin: No such file or directory; out.wav is new all the same: its old file could not be put "
       "back (No such file or directory); every other target is left as it was",
       {"out.wav"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path("out.wav"));
    fs::remove(Path("st.bin"));
    if (c.oldOut) WriteText("out.wav", "old out.wav");
    if (c.oldState) WriteText("st.bin", "old st.bin");
    if (c.appendOnlyState && (!root || InScratch("chattr +a st.bin").status != 0)) {
      std::printf("skipped: an append-only file needs root and a file system with the attribute\n");
      continue;
    }
    const std::map<std::string, std::string> before = Entries();
    const pid_t pid = Spawn({"process", "--tail", "30", "--save-state", "st.bin", "in.wav", "out.wav"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WhileRunning(pid, ".st.bin.tmp")) << Log();
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_TRUE(HasFile(".out.wav.tmp")) << "the command was stopped too late";
    for (const std::string& prefix : c.takenAway) RemoveFiles(prefix);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (c.appendOnlyState) InScratch("chattr -a st.bin");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(Log().find(c.message), std::string::npos) << Log();
    EXPECT_EQ(ChangedSince(before), c.changed);
  }
}

// A file its user could not write in place is not replaced either (before, the rename replaced it, and the user
// who may not write it then owned it), nor another user's in a sticky folder such as /tmp; an output folder that
// cannot be written is named as what cannot be. As root the cases run as the user nobody, who owns the files
// called its own; as another user only those that need no second user run.
TEST_F(HostFilesTest, AFileItsUserMayNotWriteIsNotReplaced) {
  const bool root = ::geteuid() == 0;
  std::string as;
  if (root) {
    fs::create_directories(Path("../nobody-appdata"));
    ASSERT_EQ(::chown(Path("../nobody-appdata").c_str(), 65534, 65534), 0);
    as = "setpriv --reuid=65534 --regid=65534 --clear-groups env VAROMINDEL_APPDATA=\"$PWD/../nobody-appdata\" ";
    if (InScratch(as + "$H --help >/dev/null").status != 0) {
      GTEST_SKIP() << "the user nobody cannot run the host program from the scratch folder";
    }
  }
  const auto own = [&](const std::string& name) {
    if (root) {
      ASSERT_EQ(::chown(Path(name).c_str(), 65534, 65534), 0);
    }
  };
  for (const char* folder : {"open", "sticky", "closed"}) fs::create_directories(Path(folder));
  fs::permissions(Path("open"), fs::perms(0777));
  fs::permissions(Path("sticky"), fs::perms(01777));
  fs::permissions(Path("closed"), fs::perms(root ? 0755 : 0555));
  WriteText("open/own-read-only.wav", "old");
  own("open/own-read-only.wav");
  fs::permissions(Path("open/own-read-only.wav"), fs::perms(0444));
  WriteText("open/others.wav", "old");
  WriteText("sticky/others.bin", "old");
  fs::permissions(Path("sticky/others.bin"), fs::perms(0666));
  WriteText("sticky/own.wav", "old");
  own("sticky/own.wav");
  const bool immutable = root && InScratch("touch open/immutable.bin && chattr +i open/immutable.bin").status == 0;
  const struct {
    const char* command;
    bool needsSecondUser;
    int status;
    const char* message;
  } kCases[] = {
      {"process in.wav open/own-read-only.wav", false, 1,
       "cannot write open/own-read-only.wav: the file is not writable (Permission denied)"},
      {"process in.wav open/others.wav", true, 1, "cannot write open/others.wav: the file is not writable"},
      {"save-state --out sticky/others.bin", true, 1,
       "cannot write sticky/others.bin: it belongs to another user, in a sticky folder"},
      {"process --save-state sticky/others.bin in.wav sticky/own.wav", true, 1,
       "cannot write sticky/others.bin: it belongs to another user"},
      {"process in.wav closed/new.wav", false, 1, "cannot write closed/new.wav: its folder closed: Permission denied"},
      {"render-editor --out open/o.png --controls closed/c.json", false, 1, "its folder closed: Permission denied"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command);
    if (c.needsSecondUser && !root) continue;
    const std::map<std::string, std::string> before = Entries();
    // A file made and removed again would show there: what can be checked is, before any file is made.
    const auto folderTimes = [&] {
      std::map<std::string, fs::file_time_type> times;
      for (const char* folder : {"open", "sticky", "closed"}) times[folder] = fs::last_write_time(Path(folder));
      return times;
    };
    const auto timesBefore = folderTimes();
    const HostRun run = InScratch(as + "$H " + c.command);
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_TRUE(Has(run, c.message)) << run.out;
    for (const char* folder : {"", "open", "sticky", "closed"}) {
      for (const auto& entry : fs::directory_iterator(mScratch / folder)) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
      }
    }
    EXPECT_EQ(ChangedSince(before), std::set<std::string>{});
    EXPECT_TRUE(folderTimes() == timesBefore);
    for (const char* file : {"open/own-read-only.wav", "open/others.wav", "sticky/others.bin", "sticky/own.wav"}) {
      EXPECT_EQ(ReadBytes(Path(file)), std::vector<uint8_t>({'o', 'l', 'd'})) << file;
    }
  }
  // One's own file in a sticky folder is one's to replace; so is, for root, any file that is not immutable.
  EXPECT_EQ(InScratch(as + "$H process in.wav sticky/own.wav").status, 0);
  if (immutable) {
    const HostRun run = InScratch("$H save-state --out open/immutable.bin");
    InScratch("chattr -i open/immutable.bin");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run, "cannot write open/immutable.bin: the file is not writable (Operation not permitted)"))
        << run.out;
  } else if (root) {
    std::printf("skipped: an immutable file needs a file system with the attribute\n");
  }
  EXPECT_EQ(InScratch("$H process in.wav open/own-read-only.wav").status, root ? 0 : 1);
  fs::permissions(Path("closed"), fs::perms(0755));
}

// Temporary files that cannot be removed (their folder made immutable, or unwritable, during the run) are named,
// whether a signal ends the program or its renames fail.
TEST_F(HostFilesTest, TemporaryFilesThatCannotBeRemovedAreNamed) {
  const bool root = ::geteuid() == 0;
  fs::create_directories(Path("locked"));
  const auto lock = [&](bool locked) {
    if (root) return InScratch(std::string("chattr ") + (locked ? "+i" : "-i") + " locked").status == 0;
    fs::permissions(Path("locked"), fs::perms(locked ? 0555 : 0755));
    return true;
  };
  if (!lock(true) || !lock(false)) GTEST_SKIP() << "an immutable folder needs a file system with the attribute";
  const struct {
    int signal;       // 0: the command runs to its end
    bool twoOutputs;  // both there before: each old file has a second name until both are replaced
    std::vector<std::string> messages;
  } kCases[] = {
      {SIGTERM, false, {"the temporary file locked/.out.wav.tmp"}},
      {0, false, {"cannot write locked/out.wav: "}},
      {SIGTERM, true, {"locked/.st.bin.old", ", a second name of an output's old file, could not be removed"}},
      {0, true,
       {"; what was there is left as it was, and so is every other target",
        "locked/.st.bin.old", ", a second name of locked/st.bin as it was, could not be removed"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.signal << (c.twoOutputs ? ", two outputs" : ""));
    std::vector<std::string> args = {"process", "--tail", c.signal ? "3600" : "30", "in.wav", "locked/out.wav"};
    if (c.twoOutputs) {
      WriteText("locked/out.wav", "old");
      WriteText("locked/st.bin", "old");
      args.insert(args.begin() + 1, {"--save-state", "locked/st.bin"});
    }
    const pid_t pid = Spawn(args);
    ASSERT_GT(pid, 0);
    // The last of the files made before the bounce.
    ASSERT_TRUE(WhileRunning(pid, c.twoOutputs ? ".st.bin.old" : ".out.wav.tmp", 0, "locked")) << Log();
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(lock(true));
    ASSERT_EQ(::kill(pid, c.signal ? c.signal : SIGCONT), 0);
    if (c.signal) ::kill(pid, SIGCONT);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(lock(false));
    if (c.signal) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    }
    for (const std::string& message : c.messages) EXPECT_NE(Log().find(message), std::string::npos) << Log();
    EXPECT_NE(Log().find("locked/.out.wav.tmp"), std::string::npos) << Log();
    EXPECT_NE(Log().find("could not be removed"), std::string::npos) << Log();
    EXPECT_TRUE(HasFile(".out.wav.tmp", 0, "locked"));
    fs::remove_all(Path("locked"));
    fs::create_directories(Path("locked"));
  }
}

// The preset folder's factory bank is the plug-in's own, and every command that writes a file runs an instance,
// which installs the factory presets it finds missing: an output there is wrong use, as two outputs on one file are
// (before, the instance put back a deleted preset, and the output replaced it for good).
TEST_F(HostFilesTest, AFactoryPresetFileIsNoOutput) {
  ASSERT_EQ(Host("info").status, 0);
  const fs::path presets = mScratch / "appdata" / "TolvaAudio" / "Varomindel" / "Presets";
  ASSERT_TRUE(fs::remove(presets / "FAA.pre"));
  const std::string folder = presets.string();
  fs::create_directory_symlink(presets, Path("presets"));
  WriteText("session.json", R"({"instances": [{"output": ")" + folder + R"(/FAA.pre"}]})");
  const auto presetFiles = [&presets] {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(presets)) files[entry.path().filename()] = ReadBytes(entry.path());
    return files;
  };
  const auto installed = presetFiles();
  for (const std::string& command : std::vector<std::string>{
           "process in.wav '" + folder + "/FAA.pre'", "process --save-state '" + folder + "/FAA.pre' in.wav o.wav",
        "save-state --out '" + folder + "/FB.slo'", "render-editor --out o.png --controls presets/FZZ.pre",
        "demo --out presets/FAA.pre", "session session.json"}) {
    SCOPED_TRACE(command);
    const std::map<std::string, std::string> before = Entries();
    const HostRun run = InScratch("$H " + command);
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(Has(run, "is a factory preset file of the preset folder")) << run.out;
    EXPECT_EQ(ChangedSince(before), std::set<std::string>{});
    EXPECT_EQ(presetFiles(), installed);
  }
}

// The signal handler knows the files of one set of outputs: a second set in one run would go unseen.
TEST(CommandOutputsDeathTest, ASecondSetInOneRunEndsTheProgram) {
  EXPECT_DEATH(
      {
        CommandOutputs first;
        CommandOutputs second;
      },
      "a second CommandOutputs in one run");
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
  // A plain sine packs into short frames: the decoder that loses sync on a few damaged bytes skips to the next frame
  // it finds and still fills the read, so the damage shows only as an error beside a whole block.
  std::vector<double> sine(2 * 44100);
  for (size_t i = 0; i < sine.size(); ++i) sine[i] = 0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * (i / 2) / 44100.0);
  WriteWav(Path("sine.flac"), 44100, 2, sine, kFlac);
  bytes = ReadBytes(Path("sine.flac"));
  for (size_t i = 0; i < 200; ++i) bytes[bytes.size() * 15 / 100 + i] = static_cast<uint8_t>(i * 37 + 11);
  WriteBytes(Path("early.flac"), bytes);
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
      // Damaged at about 0.15 s: where reading failed, not where the skipped frames made the file come up short.
      {"$H process early.flac out.wav", "cannot read early.flac at 0.0"},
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
