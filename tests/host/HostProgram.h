#pragma once
// The host program run as a user runs it, from a test. Each test gets a scratch folder, which is also the
// plug-in's data folder for every child process.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/HostRunner.h"

// The folder the plug-in files were built into.
inline const std::string kPluginDir = VAROMINDEL_PLUGIN_DIR;

class HostProgramTest : public ::testing::Test {
protected:
  explicit HostProgramTest(std::string folder) : mFolder(std::move(folder)) {}

  void SetUp() override { mScratch = HostScratch(mFolder); }

  std::string Path(const std::string& name) const { return (mScratch / name).string(); }

  // `args` as a shell would split them.
  static HostRun Host(const std::string& args) { return RunHost(VAROMINDEL_HOST_BIN, args); }

  // `script` run by sh in the scratch folder; "$H" is the host program.
  HostRun InScratch(const std::string& script) const {
    std::string quoted = "cd '" + mScratch.string() + "' && H='" + VAROMINDEL_HOST_BIN + "' && " + script;
    std::string escaped;
    for (char c : quoted) escaped += c == '\'' ? std::string("'\\''") : std::string(1, c);
    escaped.insert(escaped.begin(), '\'');
    escaped.push_back('\'');
    return RunHost("/bin/sh", "-c " + escaped);
  }

  // Whether the run printed `text` (on either stream).
  static bool Has(const HostRun& run, const std::string& text) { return run.out.find(text) != std::string::npos; }

  static std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // `text` as the whole of the scratch folder's file `name`.
  void WriteText(const std::string& name, const std::string& text) const {
    WriteBytes(Path(name), std::vector<uint8_t>(text.begin(), text.end()));
  }

  // Interleaved samples, as 32-bit float WAV unless another libsndfile format is given.
  static void WriteWav(const std::string& path, int rate, int channels, const std::vector<double>& samples,
                       int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_double(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(file);
  }

  // Interleaved samples; empty when the file cannot be read.
  static std::vector<double> ReadWav(const std::string& path, SF_INFO* info) {
    *info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, info);
    if (!file) return {};
    std::vector<double> samples(static_cast<size_t>(info->frames * info->channels));
    sf_readf_double(file, samples.data(), info->frames);
    sf_close(file);
    return samples;
  }

  std::filesystem::path mScratch;

private:
  std::string mFolder;
};
