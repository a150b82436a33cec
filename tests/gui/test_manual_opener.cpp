// Finding the manual: the registry's install folder first, then the environment's candidate folders in
// their order; only the first existing path is opened, and the result says whether an open started.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/ManualOpener.h"

namespace {

// A machine made of a registry value, some variables and some files; opening records the path.
struct FakeMachine {
  std::map<std::string, std::string> registry;  // "subkey|value" -> text
  std::map<std::string, std::string> env;
  std::set<std::string> files;
  std::vector<std::string> opened;
  std::vector<std::string> looked;  // every path asked about, in order
  bool openerStarts = true;

  ManualServices Services() {
    ManualServices s;
    // Hands back the whole value, as a reader that ignores the limit would.
    s.readRegistry = [this](const std::string& key, const std::string& value, size_t) -> std::optional<std::string> {
      const auto it = registry.find(key + "|" + value);
      if (it == registry.end()) return std::nullopt;
      return it->second;
    };
    s.environment = [this](const char* name) -> std::optional<std::string> {
      const auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
    s.exists = [this](const std::string& path) {
      looked.push_back(path);
      return files.count(path) > 0;
    };
    s.open = [this](const std::string& path) {
      opened.push_back(path);
      return openerStarts;
    };
    return s;
  }
  bool Open() { return OpenManual("Varomindel", "VaromindelManual.pdf", Services()); }
};

const char* const kRegistryKey = "SOFTWARE\\Tolva Audio\\Varomindel|InstallPath";

TEST(ManualOpener, TheInstallFolderWinsAndIsOpenedOnce) {
  FakeMachine m;
  m.registry[kRegistryKey] = "/opt/varo";
  m.env["PROGRAMFILES"] = "/programs";
  m.files = {"/opt/varo/VaromindelManual.pdf", "/programs/Varomindel/VaromindelManual.pdf"};
  EXPECT_TRUE(m.Open());
  EXPECT_EQ(m.opened, std::vector<std::string>{"/opt/varo/VaromindelManual.pdf"});
}

TEST(ManualOpener, FolderValuesGetExactlyOneSeparatorBeforeTheFile) {
  const struct {
    const char* installPath;
    const char* expected;
  } cases[] = {
      {"/opt/varo", "/opt/varo/VaromindelManual.pdf"},
      {"/opt/varo/", "/opt/varo/VaromindelManual.pdf"},
      {"/opt/varo\\", "/opt/varo/VaromindelManual.pdf"},
      {"/opt/varo//\\/", "/opt/varo/VaromindelManual.pdf"},
      // The first character stays: a bare root is still the root.
      {"/", "/VaromindelManual.pdf"},
      {"///", "/VaromindelManual.pdf"},
  };
  for (const auto& c : cases) {
    FakeMachine m;
    m.registry[kRegistryKey] = c.installPath;
    m.files = {c.expected};
    EXPECT_TRUE(m.Open()) << c.installPath;
    EXPECT_EQ(m.opened, std::vector<std::string>{c.expected}) << c.installPath;
  }
  EXPECT_EQ(CleanFolderValue("\\"), "\\");
  EXPECT_EQ(CleanFolderValue("C:\\Program Files\\"), "C:\\Program Files");
  EXPECT_EQ(CleanFolderValue(""), "");
}

TEST(ManualOpener, CandidatesAreTriedInTheirFixedOrder) {
  // Every variable set to its own folder and no file anywhere: the paths asked about are the order.
  FakeMachine m;
  for (const char* v : {"PROGRAMFILES", "PROGRAMFILES(X86)", "ProgramW6432", "VST_PATH", "VST_32_PATH", "VST_64_PATH",
                        "VST3_PATH", "VST3_32_PATH", "VST3_64_PATH", "COMMONPROGRAMFILES", "COMMONPROGRAMFILES(X86)",
                        "USERPROFILE", "public", "APPDATA"}) {
    m.env[v] = std::string("/") + v;
  }
  EXPECT_FALSE(m.Open());
  EXPECT_TRUE(m.opened.empty());
  const std::vector<std::string> expected = {
      "/PROGRAMFILES/Varomindel/VaromindelManual.pdf",
      "/PROGRAMFILES(X86)/Varomindel/VaromindelManual.pdf",
      "/ProgramW6432/Varomindel/VaromindelManual.pdf",
      "/VST_PATH/VaromindelManual.pdf",
      "/VST_32_PATH/VaromindelManual.pdf",
      "/VST_64_PATH/VaromindelManual.pdf",
      "/VST3_PATH/VaromindelManual.pdf",
      "/VST3_32_PATH/VaromindelManual.pdf",
      "/VST3_64_PATH/VaromindelManual.pdf",
      "/PROGRAMFILES/Vstplugins/VaromindelManual.pdf",
      "/PROGRAMFILES(X86)/Vstplugins/VaromindelManual.pdf",
      "/PROGRAMFILES/Steinberg/Vstplugins/VaromindelManual.pdf",
      "/PROGRAMFILES(X86)/Steinberg/Vstplugins/VaromindelManual.pdf",
      "/COMMONPROGRAMFILES/VST3/VaromindelManual.pdf",
      "/COMMONPROGRAMFILES(X86)/VST3/VaromindelManual.pdf",
      "/COMMONPROGRAMFILES/Avid/Audio/Plug-Ins/VaromindelManual.pdf",
      "/COMMONPROGRAMFILES(X86)/Avid/Audio/Plug-Ins/VaromindelManual.pdf",
      "/USERPROFILE/Desktop/VaromindelManual.pdf",
      "/public/Desktop/VaromindelManual.pdf",
      "/APPDATA/TolvaAudio/Varomindel/VaromindelManual.pdf",
  };
  EXPECT_EQ(m.looked, expected);
}

TEST(ManualOpener, TheFirstExistingCandidateEndsTheSearch) {
  FakeMachine m;
  m.env = {{"USERPROFILE", "/home/u"}, {"APPDATA", "/home/u/.config"}, {"VST3_PATH", "/vst3"}};
  m.files = {"/home/u/Desktop/VaromindelManual.pdf", "/home/u/.config/TolvaAudio/Varomindel/VaromindelManual.pdf"};
  EXPECT_TRUE(m.Open());
  EXPECT_EQ(m.opened, std::vector<std::string>{"/home/u/Desktop/VaromindelManual.pdf"});
  EXPECT_EQ(m.looked.size(), 2u);  // VST3_PATH, then the desktop
}

TEST(ManualOpener, UnsetOrEmptyVariablesAndAMissingRegistryMoveOn) {
  FakeMachine m;
  m.registry[kRegistryKey] = "/gone";
  m.env = {{"PROGRAMFILES", ""}, {"public", "/users/public"}};
  m.files = {"/users/public/Desktop/VaromindelManual.pdf"};
  EXPECT_TRUE(m.Open());
  EXPECT_EQ(m.opened, std::vector<std::string>{"/users/public/Desktop/VaromindelManual.pdf"});
  // An empty variable never becomes a path from the root.
  for (const std::string& p : m.looked) EXPECT_NE(p.rfind("/Varomindel/", 0), 0u) << p;
}

TEST(ManualOpener, NothingFoundOrAnOpenerThatDoesNotStartIsNoSuccess) {
  FakeMachine none;
  EXPECT_FALSE(none.Open());
  EXPECT_TRUE(none.opened.empty());

  FakeMachine failing;
  failing.openerStarts = false;
  failing.env["VST_PATH"] = "/vst";
  failing.files = {"/vst/VaromindelManual.pdf"};
  EXPECT_FALSE(failing.Open());
  EXPECT_EQ(failing.opened.size(), 1u);
}

TEST(ManualOpener, ARegistryValueIsCutAtItsTerminatorAndItsSize) {
  FakeMachine m;
  m.registry[kRegistryKey] = std::string("/opt/varo\0garbage", 17);
  m.files = {"/opt/varo/VaromindelManual.pdf"};
  EXPECT_TRUE(m.Open());
  // A value that fills all 512 bytes without a terminator is still a bounded folder.
  FakeMachine full;
  full.registry[kRegistryKey] = "/" + std::string(600, 'x');
  EXPECT_FALSE(full.Open());
  ASSERT_FALSE(full.looked.empty());
  EXPECT_EQ(full.looked[0], "/" + std::string(511, 'x') + "/VaromindelManual.pdf");
}

}  // namespace
