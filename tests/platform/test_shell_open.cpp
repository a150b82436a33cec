// Starting the desktop's opener: the path arrives as one argument whatever it holds, no shell reads it, and
// the result says whether the program really started.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/ShellOpen.h"

namespace {

namespace fs = std::filesystem;

fs::path ScratchPath() {
  const char* dir = std::getenv("VAROMINDEL_TEST_TMP");
  fs::path p = dir ? fs::path(dir) : fs::temp_directory_path() / "varomindel_shell_open_test";
  fs::create_directories(p);
  return p;
}

// A stand-in opener that writes its argument count and arguments, one per line, to the file named by its
// first line. The file appears once the detached program ran.
class RecordingOpener {
 public:
  explicit RecordingOpener(const std::string& name) : script_(ScratchPath() / name), record_(ScratchPath() / (name + ".out")) {
    fs::remove(record_);
    std::ofstream(script_) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '"
                           << (record_.string() + ".tmp") << "'\nmv '" << record_.string() << ".tmp' '"
                           << record_.string() << "'\n";
    fs::permissions(script_, fs::perms::owner_all);
  }
  std::string Path() const { return script_.string(); }
  // What the opener was given; "" when it did not run within two seconds.
  std::string Record() const {
    for (int i = 0; i < 200 && !fs::exists(record_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  fs::path script_, record_;
};

TEST(ShellOpen, PathReachesTheOpenerAsOneArgumentUntouched) {
  RecordingOpener opener("opener_one_argument");
  const fs::path marker = ScratchPath() / "must_not_exist";
  fs::remove(marker);
  const std::string path = "/tmp/a b;touch " + marker.string() + " $(touch " + marker.string() + ") 'q\"";
  ASSERT_TRUE(ShellOpen(path, opener.Path()));
  EXPECT_EQ(opener.Record(), "1\n" + path + "\n");
  EXPECT_FALSE(fs::exists(marker));
}

TEST(ShellOpen, APathLikeAnOptionIsMadeRelative) {
  RecordingOpener opener("opener_dash");
  ASSERT_TRUE(ShellOpen("--manual.pdf", opener.Path()));
  EXPECT_EQ(opener.Record(), "1\n./--manual.pdf\n");
}

TEST(ShellOpen, AnOpenerThatCannotStartIsNoSuccess) {
  EXPECT_FALSE(ShellOpen("/tmp/x.pdf", (ScratchPath() / "no_such_opener").string()));
  EXPECT_FALSE(SpawnDetached("varomindel-no-such-program-on-path", "x"));
  // A file that exists but cannot be executed.
  const fs::path text = ScratchPath() / "not_a_program.txt";
  std::ofstream(text) << "text\n";
  fs::permissions(text, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(SpawnDetached(text.string(), "x"));
  EXPECT_FALSE(ShellOpen("", "/bin/true"));
}

TEST(ShellOpen, ProgramsAreFoundOnThePath) { EXPECT_TRUE(SpawnDetached("true", "x")); }

}  // namespace
