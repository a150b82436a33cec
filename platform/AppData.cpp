/*
 * Picks the settings folder from the environment, where an unset variable and an empty one both
 * fall through to the next source.
 */
#include "platform/AppData.h"

#include <cstdlib>
#include <system_error>
#include <filesystem>

namespace {
std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}
}  // namespace

std::string AppDataFolder() {
  std::string folder = EnvOrEmpty("VAROMINDEL_APPDATA");
  if (!folder.empty()) return folder;
  folder = EnvOrEmpty("XDG_CONFIG_HOME");
  // A relative XDG path is invalid by its own rules and is ignored.
  if (!folder.empty() && folder.front() == '/') return folder;
  const std::string home = EnvOrEmpty("HOME");
  if (home.empty()) return {};
  return home + "/.config";
}

bool CreateFolderLevels(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  // The call returns false for a folder that already exists, so its result is ignored and the
  // check below decides; the error_code forms keep file-system failures from throwing.
  std::filesystem::create_directories(path, error);
  return std::filesystem::is_directory(path, error);
}
