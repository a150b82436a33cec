#include "gui/ManualOpener.h"

#include <algorithm>
#include <string_view>

#include "platform/Environment.h"
#include "platform/Registry.h"
#include "platform/ShellOpen.h"

namespace {

// Path parts are written with '\' in the candidate table; this platform separates with '/'.
constexpr char kSeparator = '/';
constexpr std::size_t kInstallPathBytes = 512;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Appends a separator (unless the path already ends in one, as a bare root does) and the part, whose own
// separators become this platform's.
void AppendPart(std::string& path, std::string_view part) {
  if (path.empty() || !IsSeparator(path.back())) path += kSeparator;
  for (const char c : part) path += IsSeparator(c) ? kSeparator : c;
}

bool OpenIfExists(const std::string& path, const ManualServices& services) {
  return services.exists(path) && services.open(path);
}

// The candidate's path, or nullopt when its variable is unset. An empty value counts as unset: it would
// otherwise become a path from the root of the file system.
std::optional<std::string> EnvFolderPath(const char* file, const char* variable, std::string_view part1,
                                         std::string_view part2, const ManualServices& services) {
  const std::optional<std::string> value = services.environment(variable);
  if (!value || value->empty()) return std::nullopt;
  std::string path = CleanFolderValue(*value);
  if (!part1.empty()) AppendPart(path, part1);
  if (!part2.empty()) AppendPart(path, part2);
  AppendPart(path, file ? file : "");
  return path;
}

struct Candidate {
  const char* variable;
  const char* part1;  // nullptr: the product name
  const char* part2;  // nullptr: the product name
};

constexpr Candidate kCandidates[] = {
    {"PROGRAMFILES", nullptr, ""},
    {"PROGRAMFILES(X86)", nullptr, ""},
    {"ProgramW6432", nullptr, ""},
    {"VST_PATH", "", ""},
    {"VST_32_PATH", "", ""},
    {"VST_64_PATH", "", ""},
    {"VST3_PATH", "", ""},
    {"VST3_32_PATH", "", ""},
    {"VST3_64_PATH", "", ""},
    {"PROGRAMFILES", "Vstplugins", ""},
    {"PROGRAMFILES(X86)", "Vstplugins", ""},
    {"PROGRAMFILES", "Steinberg\\Vstplugins", ""},
    {"PROGRAMFILES(X86)", "Steinberg\\Vstplugins", ""},
    {"COMMONPROGRAMFILES", "VST3", ""},
    {"COMMONPROGRAMFILES(X86)", "VST3", ""},
    {"COMMONPROGRAMFILES", "Avid\\Audio\\Plug-Ins", ""},
    {"COMMONPROGRAMFILES(X86)", "Avid\\Audio\\Plug-Ins", ""},
    {"USERPROFILE", "Desktop", ""},
    {"public", "Desktop", ""},
    {"APPDATA", "TolvaAudio", nullptr},
};

}  // namespace

ManualServices ManualServices::System() {
  ManualServices s;
  s.readRegistry = ReadMachineRegistryString;
  s.environment = EnvironmentValue;
  s.exists = PathExists;
  s.open = [](const std::string& path) { return ShellOpen(path); };
  return s;
}

std::string CleanFolderValue(std::string value) {
  while (value.size() > 1 && IsSeparator(value.back())) value.pop_back();
  return value;
}

bool OpenManual(const char* product, const char* file, const ManualServices& services) {
  const std::string productName = product ? product : "";
  const char* fileName = file ? file : "";
  if (const std::optional<std::string> install =
          services.readRegistry("SOFTWARE\\Tolva Audio\\" + productName, "InstallPath", kInstallPathBytes)) {
    // A value without its terminator ends at the byte limit.
    std::string path = CleanFolderValue(install->substr(0, std::min(install->find('\0'), kInstallPathBytes)));
    if (!path.empty()) {
      AppendPart(path, fileName);
      if (OpenIfExists(path, services)) return true;
    }
  }
  for (const Candidate& c : kCandidates) {
    const std::optional<std::string> path = EnvFolderPath(fileName, c.variable, c.part1 ? c.part1 : productName,
                                                          c.part2 ? c.part2 : productName, services);
    if (path && services.exists(*path)) return services.open(*path);
  }
  return false;
}
