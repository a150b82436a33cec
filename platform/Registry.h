#pragma once
// The local machine's registry, read only. This platform has none: every key is missing, so callers fall
// through to their other sources. Callers that need a value in tests inject their own reader.
#include <cstddef>
#include <optional>
#include <string>

// The string value `valueName` of the local-machine key `subKey` (backslash-separated), cut at its first
// NUL and at `maxBytes` bytes; nullopt when the key or the value is missing.
std::optional<std::string> ReadMachineRegistryString(const std::string& subKey, const std::string& valueName,
                                                     std::size_t maxBytes);
