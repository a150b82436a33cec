/*
 * Checks how the settings folder is chosen from environment variables and how a chain of folders
 * is created on disk. The first test swaps the variables through a scoped guard, so each case
 * starts from known values and the old ones return afterwards. The second works under a scratch
 * folder that it clears before and after.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/AppData.h"

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : mName(name) {
    // Copied into a string before the variable changes, because the pointer from getenv may not
    // survive setenv. An empty optional records that the variable was unset, which differs from
    // set but empty.
    if (const char* old = std::getenv(name)) mOld = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (mOld) {
      setenv(mName.c_str(), mOld->c_str(), 1);
    } else {
      unsetenv(mName.c_str());
    }
  }

private:
  std::string mName;
  std::optional<std::string> mOld;
};

std::string Scratch() {
  const char* dir = std::getenv("VAROMINDEL_TEST_TMP");
  return dir ? dir : (std::filesystem::temp_directory_path() / "varomindel_platform_test").string();
}

// An empty override counts as absent, a relative XDG path is passed over for HOME, and with
// nothing set the result is empty.
TEST(AppDataTest, OverrideThenXdgThenHome) {
  const struct {
    const char* override_;
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/tmp/redirected", "/xdg", "/home/u", "/tmp/redirected"},
      {"", "/xdg", "/home/u", "/xdg"},
      {nullptr, "relative/xdg", "/home/u", "/home/u/.config"},
      {nullptr, nullptr, "/home/u", "/home/u/.config"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    ScopedEnv a("VAROMINDEL_APPDATA", c.override_), b("XDG_CONFIG_HOME", c.xdg), h("HOME", c.home);
    EXPECT_EQ(AppDataFolder(), c.expected);
  }
}

TEST(AppDataTest, CreatesEveryMissingLevel) {
  const std::filesystem::path root = std::filesystem::path(Scratch()) / "levels";
  std::filesystem::remove_all(root);
  const std::string deep = (root / "TolvaAudio" / "Varomindel" / "Presets").string();
  EXPECT_TRUE(CreateFolderLevels(deep));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  EXPECT_TRUE(CreateFolderLevels(deep));  // already there
  const std::string file = (root / "plain").string();
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_FALSE(CreateFolderLevels(file + "/below"));  // a file stands in the way
  EXPECT_FALSE(CreateFolderLevels(""));
  std::filesystem::remove_all(root);
}

}  // namespace
