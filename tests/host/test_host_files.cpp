// The files the host program reads and writes, run as a user runs it: no command writes over one of its own
// inputs, a file is replaced only once its new content is complete, only regular files are read, and a WAV file cut
// short is read as far as it goes.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>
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

  // `script` run by sh in the scratch folder; "$H" is the host program.
  HostRun InScratch(const std::string& script) const {
    std::string quoted = "cd '" + mScratch.string() + "' && H='" + VAROMINDEL_HOST_BIN + "' && " + script;
    std::string escaped;
    for (char c : quoted) escaped += c == '\'' ? std::string("'\\''") : std::string(1, c);
    escaped.insert(escaped.begin(), '\'');
    escaped.push_back('\'');
    return RunHost("/bin/sh", "-c " + escaped);
  }

  // The names in the scratch folder, the plug-in's data folder aside.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(mScratch)) names.insert(entry.path().filename().string());
    names.erase("appdata");
    return names;
  }
};

TEST_F(HostFilesTest, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsTouched) {
  ASSERT_EQ(InScratch("$H save-state --out state.bin && ln -s in.wav link.wav && ln in.wav hard.wav").status, 0);
  WriteText("events.txt", "frames 1\n");
  WriteText("session.json", R"({"instances": [{"name": "a", "input": "in.wav", "output": "link.wav"}]})");
  const struct {
    const char* command;
    const char* victim;
  } kCases[] = {
      {"$H process in.wav in.wav", "in.wav"},
      {"$H process ./in.wav in.wav", "in.wav"},
      {"$H process in.wav link.wav", "in.wav"},
      {"$H process hard.wav \"$PWD/in.wav\"", "in.wav"},
      {"$H process --save-state in.wav in.wav out.wav", "in.wav"},
      {"$H process --state state.bin --save-state ./state.bin in.wav out.wav", "state.bin"},
      {"$H save-state --state state.bin --out state.bin", "state.bin"},
      {"$H render-editor --events events.txt --out events.txt", "events.txt"},
      {"$H render-editor --in in.wav --controls link.wav --out out.png", "in.wav"},
      {"$H session session.json", "in.wav"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command);
    const std::vector<uint8_t> before = ReadBytes(Path(c.victim));
    const std::set<std::string> names = Names();
    const HostRun run = InScratch(c.command);
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(Has(run, "writing it would destroy it")) << run.out;
    EXPECT_EQ(ReadBytes(Path(c.victim)), before);
    EXPECT_EQ(Names(), names) << "a file was written";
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

}  // namespace
