/*
 * Looks up environment variables and paths afresh on each call, reporting file-system errors as
 * false.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::optional<std::string> EnvironmentValue(const char* name) {
  if (!name) return std::nullopt;
  const char* value = std::getenv(name);
  // A variable set to nothing yields an empty string instead.
  if (!value) return std::nullopt;
  return std::string(value);
}

bool PathExists(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}
